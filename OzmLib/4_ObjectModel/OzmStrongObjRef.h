#pragma once
// Strong references: the only way an object owns other objects. A container is a member of its owner
// (every object's child list lpcChildren is one, and engine classes add object-reference members of their
// own); it holds one reference on every object in it, keeps each object's back link (container and
// position) current, marks its owner modified when its contents change, and tells the owner and the
// moved object of every insertion and removal: through hooks always, and outside edit mode through the
// events "OzmObjAdding", "OzmObjAdded", "OzmObjRemoving" and "OzmObjRemoved", which go to the calling
// thread's message-box manager. Two kinds exist: a list (any number of objects in order) and a singleton
// (at most one object).
//
// Moving, creating and deleting objects are driven from the object factory, which calls the container
// operations here in a fixed pattern. A container belongs to its owner's thread and takes no locks.

#include <cstdint>

#include "3_Collections/OzmGrowingList.h"
#include "5_ProxyInterface/OzmObjListInterfaces.h"

class OzmObj_c;
class OzmSubObjType_c;
class OzmSubObjTypeContext_c;

// Reference helpers, out of line so that the template below works with the object class declared only.
void OzmStrongObjRef_AddRef(OzmObj_c *pObj);
void OzmStrongObjRef_Release(OzmObj_c *pObj);

// One strong reference. Storing another pointer adds a reference to the new object and releases the old
// one; storing the same pointer does nothing; destroying releases.
template <typename OBJ> class OzmStrongObjRef_tc
{
public:
  OzmStrongObjRef_tc() = default;
  explicit OzmStrongObjRef_tc(OBJ *pObj) { Set(pObj); }
  OzmStrongObjRef_tc(const OzmStrongObjRef_tc &rOther) { Set(rOther.m_pObj); }
  OzmStrongObjRef_tc &operator=(const OzmStrongObjRef_tc &rOther)
  {
    Set(rOther.m_pObj);
    return *this;
  }
  ~OzmStrongObjRef_tc() { Clear(); }

  void Set(OBJ *pObj)
  {
    if (pObj == m_pObj) return;
    OBJ *pOld = m_pObj;
    if (pObj) OzmStrongObjRef_AddRef(pObj);
    m_pObj = pObj;
    if (pOld) OzmStrongObjRef_Release(pOld);
  }
  void Clear() { Set(nullptr); }
  OBJ *Get() const { return m_pObj; }
  // Gives the reference to the caller without releasing it.
  OBJ *Detach()
  {
    OBJ *pObj = m_pObj;
    m_pObj = nullptr;
    return pObj;
  }

private:
  OBJ *m_pObj = nullptr;
};

class OzmStrongObjRefContainer_c : public Ozm::KavraLib::IOzmObjList
{
public:
  OzmStrongObjRefContainer_c() = default;
  ~OzmStrongObjRefContainer_c() override = default;
  OzmStrongObjRefContainer_c(const OzmStrongObjRefContainer_c &) = delete;
  OzmStrongObjRefContainer_c &operator=(const OzmStrongObjRefContainer_c &) = delete;

  // --- ICollectionBaseOzmSubObj: the changed mark --------------------------------------------------
  void SetExternallyChanged(bool isChanged) override { m_isChanged = isChanged ? 1 : 0; }
  bool IsExternallyChanged() const override { return m_isChanged != 0; }

  // --- IOzmObjList ------------------------------------------------------------------------------------
  int32_t GetCount() const override { return GetNumObjs(); }
  Ozm::KavraLib::IOzmObj *GetObj(int32_t nIndex) const override;
  Ozm::KavraLib::IOzmObj *GetOwner() const override;
  void InsertObj(int32_t nIndex, Ozm::KavraLib::IOzmObj *pObj) override;
  void DeleteObjAt(int32_t nIndex) override;
  int32_t IndexOf(const Ozm::KavraLib::IOzmObj *pObj) const override;
  void DeleteObj(Ozm::KavraLib::IOzmObj *pObj) override;
  const Ozm::KavraLib::IObjectTypeDescriptor *ObjectType() const override;
  int32_t GetEditModeCounter() const override { return m_nEditModeCounter; }
  void EnterEditMode() override;
  Ozm::KavraLib::IOzmObj *ExitEditMode() override;

  // --- Operations of the containers, in their order ---------------------------------------------------
  // Raise the four events on the owner outside edit mode and call the object's container hooks.
  // OnObjAdding answers false to veto the insertion (also when a handler deleted the object).
  virtual bool OnObjAdding(OzmObj_c *pObj);
  virtual void OnObjAdded(OzmObj_c *pObj);
  virtual void OnObjRemoving(OzmObj_c *pObj);
  virtual void OnObjRemoved(OzmObj_c *pObj);
  virtual void RemoveObj(OzmObj_c *pObj); // BeginRemoveObj, then EndRemoveObj
  // Announce the removal ("removing"), then carry it out: the container's reference is given up, then
  // "removed". The caller holds a reference of its own across the pair. Nothing for an object this
  // container does not hold.
  virtual void BeginRemoveObj(OzmObj_c *pObj) = 0;
  virtual void EndRemoveObj(OzmObj_c *pObj) = 0;
  virtual int32_t GetNumObjs() const = 0;
  virtual OzmObj_c *GetObjAt(int32_t nIndex) const = 0; // no range check
  virtual void SwapObjs(int32_t nA, int32_t nB) = 0;
  virtual void InsertFirst(OzmObj_c *pObj) = 0;
  virtual void Append(OzmObj_c *pObj) = 0;
  virtual void InsertAt(int32_t nIndex, OzmObj_c *pObj) = 0; // nothing outside 0 to count
  virtual bool IsSingleton() const = 0;

  // --- Engine side ------------------------------------------------------------------------------------
  void SetOwner(OzmObj_c *pOwner) { m_pOwner = pOwner; }
  OzmObj_c *GetOwnerObj() const { return m_pOwner; }
  void SetChanged(bool isChanged) { m_isChanged = isChanged ? 1 : 0; }
  bool IsChanged() const { return m_isChanged != 0; }
  OzmObj_c *GetAt(int32_t nIndex) const // null outside the container
  {
    return nIndex >= 0 && nIndex < GetNumObjs() ? GetObjAt(nIndex) : nullptr;
  }
  OzmObj_c *GetFirst() const { return GetNumObjs() > 0 ? GetObjAt(0) : nullptr; }
  OzmObj_c *GetLast() const;
  // The position of the object in this container found by looking, -1 when it is not held.
  int32_t FindObj(const OzmObj_c *pObj) const;
  // The owner's descriptor of this container (null when the member is not registered).
  const OzmSubObjType_c *GetDescriptor() const;
  void MarkOwnerModified();
  // Whether this container, described by the descriptor, takes objects of the type.
  bool AcceptsType(uint16_t uTypeID, const OzmSubObjType_c *pDescriptor) const;
  // Gives up every object without notification (destruction and ReleaseAll): each object is taken out
  // before it is released, and an object that survives loses its back link to this container.
  void DropAllSilently();
  // The object is being destroyed while this container still names it: its element goes without the
  // reference being released.
  void DropDestroyedObj(OzmObj_c *pObj);
  // Position of an object this container holds: its back link when that is right, else found by looking.
  int32_t PositionOf(const OzmObj_c *pObj) const;
  // Gives up the element at the index without notification; the object loses its back link to this
  // container.
  void ReleaseObjAt(int32_t nIndex);
  // Raises "OzmObjRemoving" and "OzmObjRemoved" for the object outside edit mode, without removing it
  // and without the object's hooks (an object leaving for another thread).
  void NotifyRemoval(OzmObj_c *pObj);
  // The depth a new object takes from the container it is created in.
  void SetEditModeCounter(int32_t nCounter) { m_nEditModeCounter = nCounter; }

protected:
  // Takes the element at the index out, keeping the order of the others and their positions current;
  // the container's reference goes to the caller.
  virtual OzmObj_c *TakeObj(int32_t nIndex) = 0;

  // Raises one of the four events on the owner; false when a handler deleted the object.
  bool RaiseListEvent(uint16_t uEventType, uint16_t uContextType, OzmObj_c *pObj);
  bool DispatchListEvent(uint16_t uContextType, OzmObj_c *pObj); // RaiseListEvent for a subscribed owner
  // Clears the object's back link when it names this container.
  void ForgetObj(OzmObj_c *pObj);

  OzmObj_c *m_pOwner = nullptr;
  int32_t m_nEditModeCounter = 0;
  uint8_t m_isChanged = 0;
};

class OzmStrongObjRefList_c : public OzmStrongObjRefContainer_c
{
public:
  typedef int32_t (*CompareFn_t)(const OzmStrongObjRef_tc<OzmObj_c> *pA,
                                 const OzmStrongObjRef_tc<OzmObj_c> *pB, void *pContext);

  OzmStrongObjRefList_c();
  explicit OzmStrongObjRefList_c(OzmObj_c *pOwner);
  ~OzmStrongObjRefList_c() override;

  void ReleaseAll() override;
  void BeginRemoveObj(OzmObj_c *pObj) override;
  void EndRemoveObj(OzmObj_c *pObj) override;
  int32_t GetNumObjs() const override { return m_lcItems.GetCount(); }
  OzmObj_c *GetObjAt(int32_t nIndex) const override { return m_lcItems[nIndex].Get(); }
  void SwapObjs(int32_t nA, int32_t nB) override;
  void InsertFirst(OzmObj_c *pObj) override;
  void Append(OzmObj_c *pObj) override;
  void InsertAt(int32_t nIndex, OzmObj_c *pObj) override;
  bool IsSingleton() const override { return false; }

  // Positions and containers of the items made current; whether anything changed.
  bool RenumberItems();
  // Stores the object at the index by the reference rule; no notification, no back links.
  void SetAt(int32_t nIndex, OzmObj_c *pObj);
  // Cocktail-shaker sort by the compare function (a positive answer puts a after b); always true.
  bool Sort(CompareFn_t pCompare, void *pContext);
  // The sort itself: false without a compare function or when nMaxRounds (0x40000000 below 1) run out.
  bool SortItems(CompareFn_t pCompare, void *pContext, int32_t nMaxRounds);
  int32_t GetChangeCounter() const { return m_lcItems.GetChangeCounter(); }

protected:
  OzmObj_c *TakeObj(int32_t nIndex) override;

private:
  void SwapItems(int32_t nA, int32_t nB);

  OzmGrowingList_tc<OzmStrongObjRef_tc<OzmObj_c>> m_lcItems{"_lcOzmStrongObjRef"};
  CompareFn_t m_pCompare = nullptr;
};

class OzmStrongObjRefSingleton_c : public OzmStrongObjRefContainer_c
{
public:
  OzmStrongObjRefSingleton_c() = default;
  explicit OzmStrongObjRefSingleton_c(OzmObj_c *pOwner) { SetOwner(pOwner); }
  ~OzmStrongObjRefSingleton_c() override;

  void ReleaseAll() override;
  void BeginRemoveObj(OzmObj_c *pObj) override;
  void EndRemoveObj(OzmObj_c *pObj) override;
  int32_t GetNumObjs() const override { return m_pHeld ? 1 : 0; }
  OzmObj_c *GetObjAt(int32_t) const override { return m_pHeld; }
  void SwapObjs(int32_t, int32_t) override {}
  void InsertFirst(OzmObj_c *pObj) override;
  void Append(OzmObj_c *pObj) override { InsertFirst(pObj); }
  void InsertAt(int32_t nIndex, OzmObj_c *pObj) override;
  bool IsSingleton() const override { return true; }

  void FixHeldPosition();

protected:
  OzmObj_c *TakeObj(int32_t nIndex) override;

private:
  void Store(OzmObj_c *pObj);
  OzmObj_c *m_pHeld = nullptr;
};

// The member kinds of strong references: "OzmStrongObjRef" (singletons) and "OzmStrongObjRefGrowingList"
// (lists); 0 while not registered.
uint16_t OzmStrongObjRef_GetTypeID();
uint16_t OzmStrongObjRefGrowingList_GetTypeID();
// Whether a value type is one of the two kinds (or derives from one).
bool OzmStrongObjRef_IsContainerType(uint16_t uValueTypeID);

// The strong-reference step (id 146): the kind "OzmStrongObjRef" of single-object containers with its
// handlers: "EndCreate" empties the container without notification; "ReadASCII", "WriteASCII" and
// "CopySubObject" do nothing (the objects are written, read and cloned as children, not as a value);
// "Validate" lets a held object prepare its structure; two containers compare equal when they hold the same
// object, and a container adds nothing to a hash. The reverse unregisters the kind.
uint16_t OzmStrongObjRef_RegisterKind();
void OzmStrongObjRef_UnregisterKind();

// The strong-reference list step (id 183): "OzmStrongObjRefGrowingList" (base "OzmGrowingList", which must be
// registered; nothing is done without it) with its handlers, the member "lpcChildren" of "OzmObj" and its
// alias "Child". The list's value is a container, not a growing list: the list handlers it would inherit
// are cut off, element addressing answers no element, and the collection interface is the container's. The
// children context may be null. Returns the list kind's id, 0 when it could not be registered.
uint16_t OzmStrongObjRef_RegisterTypes(OzmSubObjTypeContext_c *pChildrenContext);
void OzmStrongObjRef_UnregisterTypes();
