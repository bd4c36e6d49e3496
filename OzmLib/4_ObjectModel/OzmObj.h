#pragma once
// The base object record of every engine object: identity (64-bit ids from one process-wide counter),
// flags, reference count, the tree that parent, container and child links form, change stamps, and
// the table of virtual operations that every engine class inherits. The first forty operations are
// Ozm::KavraLib::IOzmObj, which sits at offset 0 of every object; the proxy library calls them by
// position, so their order never changes. The operations that OzmObj_c adds keep their order too.
//
// Objects belong to the thread object space they were created in; navigation, searches and
// mutations run on that thread without locks. Process-wide state: the id counter (atomic), the
// member-descriptor cache (guarded by "OzmObj_c::GetOzmSubObjTypeFromPtr::cOzmMutexSubObjType", its
// answers kept per thread too), the object-reference members per type (built under
// "OzmObjType_c::GetObjRefSubObjects"), the change-stamp counter (atomic), the object-deleted callback
// and the hooks of the layers above.

#include <cstdint>

#include "3_Collections/OzmGrowingList.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmFullObjID.h"
#include "4_ObjectModel/OzmStrongObjRef.h"
#include "5_ProxyInterface/OzmCollectionInterfaces.h"
#include "5_ProxyInterface/OzmObjectInterfaces.h"

class OzmBmp_c;
class OzmString_c;
class OzmObjType_c;
class OzmSubObjType_c;
class OzmObj_c;

// Object flags (uFlags).
enum : uint32_t
{
  OZMOBJ_UNMANAGED = 0x01,        // not made by the object factory: Release never deletes it
  OZMOBJ_DELETING = 0x02,         // deletion has started; a second delete does nothing
  OZMOBJ_CREATING = 0x04,         // the factory runs the creation events
  OZMOBJ_NOTIFY_ON_CREATE = 0x08, // creation passes relay notifications and raises "NotifyChange"
  OZMOBJ_UPDATE_ON_CREATE = 0x10, // creation runs "UpdateInternalData"
  OZMOBJ_SYSTEM_ONLY = 0x20,      // not reported to the object-deleted callback
  OZMOBJ_UPDATE_PENDING = 0x40,   // "UpdateInternalData" was deferred
  // Kept by the factory: a delete asked for while the object is being created, carried out when the
  // creation ends; and an object whose lifecycle has ended while other references still hold it, whose
  // memory goes with the last of them.
  OZMOBJ_DELETE_PENDING = 0x80,
  OZMOBJ_DESTROY_ON_RELEASE = 0x100,
  // Made through the proxy library (create flag 8): property writes on it skip the change tracking of
  // the write bracket.
  OZMOBJ_CREATED_BY_PROXY = 0x200,
};
constexpr uint32_t OZMOBJ_INITIAL_FLAGS =
    OZMOBJ_UNMANAGED | OZMOBJ_NOTIFY_ON_CREATE | OZMOBJ_UPDATE_ON_CREATE;

// Index in the thread's all-objects list of an object that was removed from it.
constexpr int32_t OZMOBJ_REMOVED_FROM_THREAD_LIST = -1000000;

// Every container of objects is a strong-reference container; the child list is one of them.
typedef OzmStrongObjRefContainer_c OzmObjChildList_c;

// The objects that access-mode hooks put into access mode themselves, so that a refusal can undo them.
typedef OzmGrowingList_tc<OzmObj_c *, int32_t, 4> OzmObjEnteredList_t;

// A function applied to objects by the traversals.
class OzmObjMapDelegate_c
{
public:
  virtual ~OzmObjMapDelegate_c() = default;
  virtual void Call(OzmObj_c *pObj) = 0;
};

typedef OzmObjMapDelegate_c OzmObjMapDelegateBase_c;

class OzmObjMapDelegateStaticFn_c : public OzmObjMapDelegate_c
{
public:
  typedef void (*Fn_t)(OzmObj_c *pObj);
  explicit OzmObjMapDelegateStaticFn_c(Fn_t pFn) : m_pFn(pFn) {}
  void Call(OzmObj_c *pObj) override { m_pFn(pObj); }

private:
  Fn_t m_pFn;
};

class OzmObj_c : public Ozm::KavraLib::IOzmObj
{
public:
  OzmObj_c();
  // The defaults, the source's type and a fresh id; nothing else is copied.
  OzmObj_c(const OzmObj_c &rOther);
  OzmObj_c &operator=(const OzmObj_c &) = delete;
  ~OzmObj_c() override;

  // The root type's "Alloc" handler: a plain OzmObj_c.
  static void Alloc(OzmObj_c *pObj, OzmEC_c *pContext);

  // --- Ozm::KavraLib::IOzmObj, in its order -------------------------------------------------------
  int64_t GetScopedID() const override { return oSelf; }
  int64_t GetThreadID() const override;
  int64_t GetOriginatingThreadID() const override { return nOriginatingThreadID; }
  int64_t GetPostedID() const override { return nPostedID; }
  int64_t GetPersistentID() const override;
  IOzmObj *ValidatePost(bool isIncludeSelf) override;
  int64_t SetPostedID(int64_t nNewPostedID) override;
  int32_t AddRef() override { return ++nRefCount; }
  int32_t Release() override;
  const Ozm::KavraLib::IObjectTypeDescriptor *GetObjTypeDescriptor() const override;
  IOzmObj *GetParent() const override { return pParent; }
  IOzmObj *ValidateChangeParent(IOzmObj *pNewParent, Ozm::KavraLib::ICollectionBaseOzmSubObj *pTo) override;
  IOzmObj *ChangeParent(IOzmObj *pNewParent, Ozm::KavraLib::ICollectionBaseOzmSubObj *pTo) override;
  IOzmObj *ValidateClone(IOzmObj *pNewParent, Ozm::KavraLib::ICollectionBaseOzmSubObj *pTo,
                         bool isWithChildren) override;
  IOzmObj *Clone(IOzmObj *pNewParent, Ozm::KavraLib::ICollectionBaseOzmSubObj *pTo,
                 bool isWithChildren) override;
  Ozm::KavraLib::ICollectionBaseOzmSubObj *GetContainer() const override { return pContainer; }
  IOzmObj *ValidateDelete() override;
  void Delete() override;
  bool IsKindOf(const Ozm::KavraLib::IObjectTypeDescriptor *pType) const override;
  int32_t GetEditModeCounter() const override { return nEditModeCounter; }
  bool IsInEditModeRecursive(bool isIncludeSelf, bool isRecursive) const override;
  void EnterEditMode() override;
  IOzmObj *ExitEditMode() override;
  IOzmObj *UpdateInternalDataIfNeeded() override;
  bool ChangedDuringEditMode() const override { return isChangedDuringEditMode != 0; }
  void SetChangedDuringEditMode(bool isChanged) override { isChangedDuringEditMode = isChanged; }
  int32_t GetAccessModeCounter() const override { return nAccessModeCounter; }
  bool IsInAccessModeRecursive(bool isIncludeSelf, bool isRecursive) const override;
  IOzmObj *EnterAccessMode(bool isFlag) override;
  int32_t ExitAccessMode() override;
  void RequestData() override {}
  bool IsReadLocked() const override { return false; }
  bool IsReadLockedRecursive(bool isIncludeSelf, bool isRecursive) const override;
  bool IsWriteLocked() const override { return false; }
  bool IsWriteLockedRecursive(bool isIncludeSelf, bool isRecursive) const override;
  void EnsureSubObject(const Ozm::KavraLib::IPropertyDescriptor *pDescriptor) override;
  void PrepareDelete(bool isRecursive) override;
  bool IsReadOnly() const override { return isReadOnly != 0; }
  void MakeReadOnly() override { isReadOnly = 1; }

  // --- Operations of OzmObj_c, in their order -------------------------------------------------------
  virtual void OnEnteringEditMode() {}
  virtual void OnExitingEditMode() {}
  virtual void OnChildEnteringEditMode(OzmObj_c *) {}
  virtual void OnChildExitingEditMode(OzmObj_c *) {}
  // Triggers "NotifyChangeInChild" on this object when it owns the container and takes an interest.
  virtual void NotifyChangeInChild(OzmStrongObjRefContainer_c *pFrom, OzmObj_c *pChild);
  // Called by the holding container on the object it inserts or removes.
  virtual void OnAddingToContainer(OzmStrongObjRefContainer_c *, OzmObj_c *) {}
  virtual void OnAddedToContainer(OzmStrongObjRefContainer_c *, OzmObj_c *) {}
  virtual void OnRemovingFromContainer(OzmStrongObjRefContainer_c *, OzmObj_c *) {}
  virtual void OnRemovedFromContainer(OzmStrongObjRefContainer_c *, OzmObj_c *) {}
  // Triggers the context on this object with relay notification, unless this object is the origin.
  virtual void ForwardEventToSelf(OzmObj_c *pOrigin, OzmEC_c *pContext);
  virtual void BubbleEventToParent(OzmObj_c *pOrigin, OzmEC_c *pContext);
  virtual IOzmObj *OnEnterAccessMode(bool, OzmObjEnteredList_t *) { return nullptr; }
  virtual void OnExitAccessMode() {}
  virtual IOzmObj *OnChildEnterAccessMode(OzmObj_c *, bool, OzmObjEnteredList_t *) { return nullptr; }
  virtual void OnChildExitAccessMode(OzmObj_c *) {}
  virtual void OnEnsureSubObject(const Ozm::KavraLib::IPropertyDescriptor *) {}
  virtual int64_t GetOzmObjID() const { return oSelf; }
  virtual void OnStampsChanged() {}
  // Detaches every object-id subscription list of the object (its relay subscriptions go), and attaches
  // them again, then OnParentChanged.
  virtual void DropSubscriptions();
  virtual void RefreshSubscriptions();
  virtual bool IsPersistentAndModified() const { return isPersistent && isModified; }
  virtual bool IsModifiedRecursive(bool isCheckAncestors) const;
  virtual void SetModified(bool isNewModified) { isModified = isNewModified ? 1 : 0; }
  virtual void SetModifiedRecursive(bool isNewModified);
  virtual bool IsClonable() const { return true; }
  virtual bool GetCloneNotifyFlag() const { return isCloneNotify != 0; }
  virtual void SetCloneNotifyFlag(bool isFlag) { isCloneNotify = isFlag; }
  // Serialisation hooks of scene objects; the base object has nothing to write.
  virtual bool RequestSerializationInfo(void *) { return false; }
  virtual int32_t Serialize(void *) { return 0; }
  virtual void SetSerializationPath(const OzmString_c *) {}
  virtual void SetPersisted(bool) {}
  virtual void SetInlineChildren(bool) {}
  virtual int32_t ReservedOperation1() { return 0; }
  virtual int32_t ReservedOperation2() { return 0; }
  virtual bool CanChangeParent(OzmObj_c *, OzmObjChildList_c *, OzmString_c *) { return true; }
  virtual bool CanCloneInto(OzmObj_c *pNewParent, OzmObjChildList_c *pTo, bool isWithChildren,
                            OzmString_c *pMessage);
  virtual void OnParentChanged() {}
  virtual void OnCloned(OzmObj_c *) { OnParentChanged(); }
  virtual int32_t ReservedOperation3() { return 0; }
  virtual void OnTransferFunctionHook() {}
  virtual OzmObj_c *GetPersistentIDScope() const
  {
    return pParent ? pParent->GetPersistentIDScope() : nullptr;
  }
  // The container whose folder the object-file loader tries first, and the file it tries there.
  virtual OzmObjChildList_c *GetFolderContainer() { return nullptr; }
  virtual const char *GetFolderFileName() { return nullptr; }
  virtual void GetTypeDisplayName(OzmString_c *pText) const;
  virtual void GetTypeDisplayNamePlural(OzmString_c *pText) const;
  virtual void GetIcon(OzmBmp_c *pIcon) const;
  virtual void GetDisabledIcon(OzmBmp_c *pIcon) const;
  virtual void GetRootFullObjID(OzmFullObjID_g *pOut) const;
  virtual bool IsFullObjIDRoot() const { return false; }
  virtual void OnBeforeStructureAccess() {}
  virtual int32_t IsUserVisible() const { return 1; }
  virtual void On3DObjectHook() {}
  virtual void NotifyChangeNow();
  virtual bool HasOwnPersistentIDScope() const { return false; }
  virtual int32_t Compare(const OzmObj_c *) const { return 0; }
  virtual void OnCollectionChanged(void *pCollection, const OzmSubObjType_c *pDescriptor, int32_t isNotify)
  {
    NotifySubObjChanged(pCollection, pDescriptor, isNotify);
  }
  // A collection member changed: reported at once outside edit mode ("CollectionChanged" through the
  // message-box manager), else marked for the end of edit mode.
  virtual void NotifySubObjChanged(void *pCollection, const OzmSubObjType_c *pDescriptor, int32_t isNotify);
  // A member changed: a "SubObjChanged" context when the object takes an interest; whether it did.
  virtual int32_t ReportSubObjChanged(const OzmSubObjType_c *pDescriptor, const void *pNewValue,
                                      const void *pOldValue);
  virtual const OzmSubObjType_c *GetOzmSubObjTypeFromPtr(const void *pAddress) const;
  virtual bool CanBePosted(int64_t nThreadID) const;
  virtual bool ReadOnlyIfFileReadOnly(const char *szFileName);

  // --- Identity and flags ---------------------------------------------------------------------------
  uint16_t GetOzmObjType() const { return nOzmObjType; }
  void SetOzmObjType(uint16_t uTypeID) { nOzmObjType = uTypeID; }
  int32_t GetRefCount() const { return nRefCount; }
  void SetSystemOnly(int32_t isSystemOnly);
  int32_t IsSystemOnly() const { return (uFlags & OZMOBJ_SYSTEM_ONLY) ? 1 : 0; }
  // Whether a proxy event object of the calling thread observes the event on this object
  // (OzmProxyEventObj_IsInterested).
  bool IsSubscribedToEvent(uint16_t uEventType) const;
  bool IsAncestorSubscribedToEvent(uint16_t uEventType) const;
  // Replaces entries of pIDList equal to the current id, raises the id-change events when asked, moves
  // the object to its new id in the thread's table. Returns the count of rewritten subscription ids.
  int32_t SetOzmObjID(int64_t nNewID, bool isRewriteSubscriptions, int32_t isRaiseEvents,
                      OzmGrowingList_tc<int64_t> *pIDList);
  int64_t GenerateObjIDFromThis(int64_t nSalt, bool isRequireUnused) const;

  // --- Tree -------------------------------------------------------------------------------------------
  OzmObj_c *GetParentObj() const { return pParent; }
  OzmStrongObjRefContainer_c *GetContainerList() const { return pContainer; }
  int32_t GetContainerIndex() const { return nContainerIndex; }
  OzmStrongObjRefList_c &GetChildren() { return lpcChildren; }
  const OzmStrongObjRefList_c &GetChildren() const { return lpcChildren; }
  OzmObj_c *GetFirstChild() const { return lpcChildren.GetFirst(); }
  int32_t GetChildCount() const { return lpcChildren.GetCount(); }
  OzmObj_c *GetChildObj(int32_t nIndex) const { return lpcChildren.GetAt(nIndex); }
  OzmObj_c *GetNextSibling();
  OzmObj_c *GetPrevSibling();
  int32_t CountPrevSiblings() const { return pContainer ? nContainerIndex : 0; }
  int32_t GetDepth() const;
  bool IsDescendantOf(const OzmObj_c *pOther) const; // pOther is a proper ancestor
  bool HasChildWithID(int64_t nID) const;
  bool ContainsKindOfAny(const uint16_t *pTypeIDs, int32_t nCount) const;
  bool ResortInParent();
  // The object-reference containers of the object: the members of its type whose value kind is a strong
  // reference, in member order, lpcChildren first (also when it is not registered as a member).
  int32_t GetObjRefContainerCount() const;
  OzmStrongObjRefContainer_c *GetObjRefContainer(int32_t nIndex);
  const OzmStrongObjRefContainer_c *GetObjRefContainer(int32_t nIndex) const;
  // The descriptor of one of the object's containers (null when it is not registered).
  const OzmSubObjType_c *GetObjRefContainerDescriptor(int32_t nIndex) const;
  // The same for the container at an address inside the object, from one look-up; *pIsContainer tells
  // whether it is one of the object's containers.
  const OzmSubObjType_c *GetObjRefContainerDescriptorAt(const void *pContainer, bool *pIsContainer) const;
  // Whether any of the object's containers holds an object.
  bool HasObjRefChildren() const;

  // --- Lifecycle helpers ------------------------------------------------------------------------------
  // For each container from the last to the first, gives up its objects: an object that only the
  // container holds is deleted, one that something else holds is detached and lives on.
  void ReleaseAllChildren();
  // Exits edit mode once per level of the holding container's depth, then lets it remove the object.
  void RemoveFromContainer();
  void MoveToFront();
  void MoveToBack();
  // Posts the object (or with isContentsOnly the objects of its containers) to the member of an object
  // of a thread: the post context, or an exception context when it cannot be posted.
  IOzmObj *Post(int64_t nThreadID, int64_t nTargetID, const OzmSubObjType_c *pTargetMember,
                bool isContentsOnly);
  void MarkAsInternalChild()
  {
    isPersistent = 0;
    isInternalChild = 1;
  }
  bool IsPersistentInTree() const;

  // Member-wise dispatch of two events over the object and its subtree (post-order for the second).
  void TriggerEventRecursive(uint16_t uFirstEvent, OzmEC_c *pFirstContext, uint16_t uSecondEvent,
                             OzmEC_c *pSecondContext, bool isWithSubObjects, int32_t isNotify);

  // The record, in declaration order. Member registrations take their offsets from here.
  int32_t nRefCount = 0;
  int64_t oSelf = -1;
  int64_t nOriginatingThreadID = -1;
  int64_t nPostedID = -1;
  OzmObj_c *pNextInThreadTable = nullptr; // the thread table's bucket chain
  void *pSubscriptions = nullptr;         // the object's subscription lists, owned
  OzmObj_c *pParent = nullptr;            // not owning
  OzmStrongObjRefContainer_c *pContainer = nullptr;
  int32_t nContainerIndex = -1;
  uint32_t uChangeStamp = 1000;
  uint32_t uSubtreeChangeStamp = 1000;
  int32_t nThreadListIndex = -1;
  uint32_t uFlags = OZMOBJ_INITIAL_FLAGS;
  OzmStrongObjRefList_c lpcChildren;
  int16_t nInDispatch = 0;
  uint16_t nOzmObjType = 0;
  int32_t nEditModeCounter = 0;
  int32_t nAccessModeCounter = 0;
  int32_t isChangedDuringEditMode = 0;
  int32_t isModified = 1;
  int32_t isPersistent = 1;
  uint8_t isInternalChild = 0;
  uint8_t isCloneNotify = 0;
  uint8_t isReadOnly = 0;
  uint8_t isBeingRemoved = 0;
  int32_t nRunLevel = 1;
};

// Every engine class derives through OzmObj_tc<Derived, Base>: after Base's constructor the object takes
// the type id that the registration of Derived stored, so the most derived class's id is the last one
// written. Objects made by their constructor (not the factory) stay OZMOBJ_UNMANAGED.
void OzmObj_StoreAllocated(OzmEC_c *pAllocContext, OzmObj_c *pObj); // for the "Alloc" handlers

template <typename DERIVED, typename BASE = OzmObj_c> class OzmObj_tc : public BASE
{
public:
  OzmObj_tc() { this->SetOzmObjType(s_uTypeID); }
  OzmObj_tc(const OzmObj_tc &rOther) : BASE(rOther) { this->SetOzmObjType(s_uTypeID); }

  static uint16_t GetStaticOzmObjType() { return s_uTypeID; }
  static void SetStaticOzmObjType(uint16_t uTypeID) { s_uTypeID = uTypeID; }
  static uint16_t *GetStaticOzmObjTypeSlot() { return &s_uTypeID; } // unregistration zeroes it
  // The "Alloc" handler of the class's type.
  static void Alloc(OzmObj_c *, OzmEC_c *pContext) { OzmObj_StoreAllocated(pContext, new DERIVED()); }

private:
  static inline uint16_t s_uTypeID = 0;
};

// Registers an object class derived from the base type and installs its "Alloc" handler.
uint16_t OzmObj_RegisterClass(uint16_t *pTypeIDSlot, OzmObjEventHandler_t pAlloc, const char *szName,
                              const char *szBaseName, uint32_t uObjectSize, const char *szDisplayName,
                              const char *szPluralDisplayName, const char *szDescription,
                              const char *szCategory);
template <typename DERIVED, typename BASE>
uint16_t OzmObj_RegisterClass(const char *szName, const char *szBaseName, const char *szDisplayName,
                              const char *szPluralDisplayName, const char *szDescription,
                              const char *szCategory)
{
  return OzmObj_RegisterClass(OzmObj_tc<DERIVED, BASE>::GetStaticOzmObjTypeSlot(),
                              &OzmObj_tc<DERIVED, BASE>::Alloc, szName, szBaseName, (uint32_t)sizeof(DERIVED),
                              szDisplayName, szPluralDisplayName, szDescription, szCategory);
}

// --- Identity ------------------------------------------------------------------------------------------
int64_t OzmObj_GetUniqueOzmObjID(int64_t nCount); // the first of nCount new consecutive ids
int64_t OzmObj_GenerateObjID(int64_t nSeed, int64_t nSalt, bool isRequireUnused);
inline int64_t OzmObj_GetOzmObjID(const OzmObj_c *pObj)
{
  return pObj ? pObj->GetOzmObjID() : -1;
}
uint16_t OzmObjType_GetRootTypeIDForRegistration();
// The id of a type registered under the name now (0 before start-up, for an unknown name, and for a type
// that was unregistered since).
uint16_t OzmObj_FindRegisteredTypeID(const char *szName);
typedef void (*OzmObjDeletedCallback_t)(int64_t nObjID);
OzmObjDeletedCallback_t
OzmObj_SetObjDeletedCallback(OzmObjDeletedCallback_t pCallback); // returns the old one
void OzmObj_ReportDeleted(int64_t nObjID);                       // calls the callback when one is set

// Keeps an object's memory across calls that run handlers, which may delete it, without taking a
// reference that could delete it when given back. Unhold answers whether the object still lives (not
// deleted meanwhile); an object deleted meanwhile is destroyed by the last unhold.
void OzmObj_Hold(OzmObj_c *pObj);
bool OzmObj_Unhold(OzmObj_c *pObj);
// A hold for a scope, given up also when a handler throws.
class OzmObjHoldScope_c
{
public:
  explicit OzmObjHoldScope_c(OzmObj_c *pObj) : m_pObj(pObj)
  {
    if (m_pObj) OzmObj_Hold(m_pObj);
  }
  ~OzmObjHoldScope_c()
  {
    if (m_pObj) OzmObj_Unhold(m_pObj);
  }
  OzmObjHoldScope_c(const OzmObjHoldScope_c &) = delete;
  OzmObjHoldScope_c &operator=(const OzmObjHoldScope_c &) = delete;
  // Gives the hold up now: whether the object still lives.
  bool Unhold()
  {
    OzmObj_c *pObj = m_pObj;
    m_pObj = nullptr;
    return pObj && OzmObj_Unhold(pObj);
  }

private:
  OzmObj_c *m_pObj;
};

// --- Change stamps -------------------------------------------------------------------------------------
void OzmObj_TouchStamps(OzmObj_c *pObj);

// --- Edit mode and change reports ----------------------------------------------------------------------
// "UpdateInternalDataWhileEditMode" through all levels, base first, without context and relay.
void OzmObj_UpdateInternalDataWhileEditMode(OzmObj_c *pObj);
// Re-triggers "InvalidateProxyLibCachedSubObjects" on the object when it takes an interest in it.
void OzmObj_InvalidateProxyLibCachedSubObjects(OzmObj_c *pObj);
// The main-thread write section: a process-wide counter changed only on the main thread. Enter and leave
// answer whether the calling thread is the main thread.
bool OzmObj_EnterMainThreadWriteSection();
bool OzmObj_LeaveMainThreadWriteSection();
bool OzmObj_IsMainThreadCounterRaised();

// --- Kind tests and searches ---------------------------------------------------------------------------
bool OzmObj_IsKindOf(const OzmObj_c *pObj, uint16_t uTypeID);
OzmObj_c *OzmObj_FindAncestorOfType(OzmObj_c *pObj, uint16_t uTypeID, bool isIncludeSelf,
                                    bool isAllowDerived);
OzmObj_c *OzmObj_FindAncestorWithOwnScope(OzmObj_c *pObj);
OzmObj_c *OzmObj_FindChildOfType(OzmObj_c *pObj, uint16_t uTypeID, bool isAllowDerived);
OzmObj_c *OzmObj_GetChildOfTypeAt(OzmObj_c *pObj, int32_t n, uint16_t uTypeID, bool isAllowDerived);
int32_t OzmObj_CountChildrenOfType(OzmObj_c *pObj, uint16_t uTypeID, bool isAllowDerived);
int32_t OzmObj_GetObjRefSubObjectCount(OzmObj_c *pObj);
OzmObj_c *OzmObj_FindDescendantOfType(OzmObj_c *pObj, uint16_t uTypeID, bool isAllowDerived);
int32_t OzmObj_FindDescendantsOfType(OzmObj_c *pObj, uint16_t uTypeID, OzmObj_c **ppOut, int32_t nMax,
                                     bool isAllowDerived, bool isIncludeSelf, bool isStopAtFirst);
OzmObj_c *OzmObj_GetDescendantOfTypeAt(OzmObj_c *pObj, int32_t n, uint16_t uTypeID, bool isAllowDerived,
                                       bool isIncludeSelf);
int32_t OzmObj_CountDescendantsOfType(OzmObj_c *pObj, uint16_t uTypeID, bool isAllowDerived,
                                      bool isIncludeSelf);
int32_t OzmObj_CountDescendants(OzmObj_c *pObj);
int32_t OzmObj_CollectDescendants(OzmObj_c *pObj, OzmObj_c **ppOut, int32_t nMax, bool isIncludeSelf);
bool OzmObj_IsSubObjAddressOf(const OzmObj_c *pObj, const void *pAddress);

// --- Traversals ----------------------------------------------------------------------------------------
void OzmObj_ForEachDescendantPostOrder(OzmObj_c *pObj, OzmObjMapDelegate_c &rDelegate);
// Collects the ids first, then calls the delegate on every id still found: the delegate may delete.
void OzmObj_ForEachObjByID(OzmObj_c *pObj, OzmObjMapDelegate_c &rDelegate, bool isReverse);

// --- Ordering ------------------------------------------------------------------------------------------
typedef int32_t (*OzmObjIDCompare_t)(int64_t nEarlier, int64_t nLater, void *pUser);
// Cocktail-shaker sort: true when a pass made no swap within nMaxPasses (0x40000000 when below 1).
bool OzmObjIDList_Sort(OzmGrowingList_tc<int64_t> &rList, OzmObjIDCompare_t pCompare, void *pUser,
                       int32_t nMaxPasses);
bool OzmObj_SortObjIDList(OzmGrowingList_tc<int64_t> &rList);
