#pragma once
// The object factory: every engine object is created, deleted, moved between parents, cloned and posted
// to other threads here, with its lifecycle events in the order every engine class relies on.
//
// Create: the type's "Alloc" handler constructs; "EndCreate" on the members; registered defaults copied
// ("CopySubObject"); "EndCreate" on all handler levels, base first; "NewChild" on the parent;
// "NotifyChangeParent"; "UpdateInternalData" on all levels; "NotifyChange".
// Delete: "NotifyChange"; "PrepareDelete"; children deleted, or detached when something else holds them;
// "BeginDelete" on all levels, most derived first; removal from the parent and "DeleteChild" on it;
// "EndDelete" on all levels, most derived first; destruction.
//
// Handlers may delete objects at any step: a delete of the object being created is carried out when its
// creation ends; a deleted object that other references still hold leaves its thread's tables and is
// destroyed with the last of them. Everything runs on the objects' own thread.

#include <cstdint>

#include "3_Collections/OzmGrowingList.h"

class OzmObj_c;
class OzmObjType_c;
class OzmSubObjType_c;
class OzmStrongObjRefContainer_c;
class OzmObjCloneMap_c;
class OzmObjIDCollisionHandler_c;

// --- Creation and deletion ----------------------------------------------------------------------------
// A null container means the parent's child list; nObjectID -1 keeps the id the constructor reserved (so
// does an id that an object of the thread has already; the error text says so); entries of pIDList equal
// to the reserved id are rewritten to nObjectID; nCloneSourceID is -1 except for clones. Null only when a
// handler deleted the object while it was being created.
OzmObj_c *OzmObj_CreateOzmObj(OzmObj_c *pParent, OzmStrongObjRefContainer_c *pContainer, uint16_t uTypeID,
                              void *pCreationArg, int32_t isRunUpdate, int64_t nObjectID, int32_t isNotify,
                              OzmGrowingList_tc<int64_t> *pIDList, int64_t nCloneSourceID);

// How an object is made, by name; the defaults are the common case (the parent's child list, a fresh id,
// update and notify on).
struct OzmObjCreate_s
{
  OzmStrongObjRefContainer_c *pContainer = nullptr;
  void *pCreationArg = nullptr;
  bool isRunUpdate = true;
  int64_t nObjectID = -1;
  bool isNotify = true;
  OzmGrowingList_tc<int64_t> *pIDList = nullptr;
  int64_t nCloneSourceID = -1;
};
// OzmObj_Create(pParent, uType) or OzmObj_Create(pParent, uType, {.nObjectID = n, .isNotify = false}).
inline OzmObj_c *OzmObj_Create(OzmObj_c *pParent, uint16_t uTypeID, const OzmObjCreate_s &rHow = {})
{
  return OzmObj_CreateOzmObj(pParent, rHow.pContainer, uTypeID, rHow.pCreationArg, rHow.isRunUpdate,
                             rHow.nObjectID, rHow.isNotify, rHow.pIDList, rHow.nCloneSourceID);
}

// Nothing for null, for an object already being deleted, for one in dispatch and for one made by its
// constructor. Returns 0.
int32_t OzmObj_DeleteOzmObj(OzmObj_c *pObj, int32_t isNotify);
void OzmObj_DeleteOzmObjByID(int64_t nObjID, int32_t isNotify);
void OzmObj_DeleteOzmObjByIDRef(int64_t *pObjID, int32_t isNotify); // sets the id to -1
// Deletes the calling thread's objects of the type, the newest first; returns the count.
int32_t OzmObj_DeleteAllOfType(uint16_t uTypeID, bool isAllowDerived, int32_t isNotify = 0);

// --- Moving -------------------------------------------------------------------------------------------
// Moves the object to the container of the new parent (null: its child list): at nIndex when it is 0 or
// more, else first with isAtFront, else last. A null new parent only detaches. A move into the object's
// own subtree is refused. Returns 0.
int32_t OzmObj_ChangeParent(OzmObj_c *pObj, OzmObj_c *pNewParent, bool isAtFront, int32_t isNotify,
                            OzmStrongObjRefContainer_c *pContainer, int32_t nIndex);
// Detaches the object; an object nothing else holds is deleted.
void OzmObj_RemoveFromParent(OzmObj_c *pObj, int32_t isNotify);

// --- Cloning and replacing ----------------------------------------------------------------------------
// Null when the source is not clonable or the parent lies in the source's own tree.
OzmObj_c *OzmObj_CloneOzmObj(OzmObj_c *pParent, OzmStrongObjRefContainer_c *pContainer, OzmObj_c *pSource,
                             bool isWithChildren, int32_t isNotify, int32_t isRunUpdate);
// Gives the target the source's members and, once the source is deleted, its id. Nothing when the target
// lies in the source's tree.
void OzmObj_ReplaceObj(OzmObj_c *pTarget, OzmObj_c *pSource, int32_t isNotify, int32_t isDeleteNotify,
                       int32_t isRunUpdate, int32_t isRaiseIDEvents);

// --- Members ------------------------------------------------------------------------------------------
// "CopySubObject" for every member the two types share, outside the base record and the object-reference
// containers; then "UpdateInternalData" with isRunUpdate.
void OzmObj_CopySubObjects(OzmObj_c *pTarget, OzmObj_c *pSource, int32_t isRunUpdate);
void OzmObj_ApplyDefaultValues(OzmObj_c *pObj, const OzmObjType_c *pType);
int32_t OzmObj_IsSubObjDefault(OzmObj_c *pObj, const OzmSubObjType_c *pDescriptor);

// --- Change notification ------------------------------------------------------------------------------
// Touches the stamps, triggers "NotifyChange" on all levels (base first) with the relay as notify says,
// then with notify lets the ancestors hear of the change in their child.
void OzmObj_NotifyChange(OzmObj_c *pObj, int32_t isNotify);
void OzmObj_NotifyChangeByID(int64_t nObjID, int32_t isNotify);
// NotifyChangeNow on the object and on every object below it through the child lists, depth first.
void OzmObj_NotifyChangeRecursive(OzmObj_c *pObj);

// --- Posting ------------------------------------------------------------------------------------------
// The objects detached for one post, each with the position of its holding container among the
// object-reference members of its owner's type. An entry without object carries the entries detached from
// the object of a single-slot container.
class OzmObjPostEntryList_c
{
public:
  struct Entry_s
  {
    int32_t nContainerPosition;
    OzmObj_c *pObj;
    OzmObjPostEntryList_c *pSubList; // owned
  };

  OzmObjPostEntryList_c() = default;
  ~OzmObjPostEntryList_c();
  OzmObjPostEntryList_c(const OzmObjPostEntryList_c &) = delete;
  OzmObjPostEntryList_c &operator=(const OzmObjPostEntryList_c &) = delete;

  void Add(int32_t nContainerPosition, OzmObj_c *pObj, OzmObjPostEntryList_c *pSubList);
  int32_t GetCount() const { return m_lcEntries.GetCount(); }
  const Entry_s &Get(int32_t nIndex) const { return m_lcEntries[nIndex]; }

private:
  OzmGrowingList_tc<Entry_s> m_lcEntries{"OzmObjPostEntryList_c"};
};

// One post on its way: either one object (pSingleObj) or the contents of one (lcItems). The posted
// objects belong to no thread until the receiving side adopts them.
struct OzmObjPostRecord_s
{
  int64_t nPostID = -1;
  int64_t nSourceScopeID = -1;
  int64_t nSourceThreadID = -1;
  int64_t nTargetThreadID = -1;
  int64_t nTargetID = -1;
  const OzmSubObjType_c *pTargetMember = nullptr;
  OzmObj_c *pSingleObj = nullptr;
  OzmObjPostEntryList_c lcItems;

  // A record is made and freed for every post: each thread keeps a few freed ones for its next posts.
  static void *operator new(std::size_t uSize);
  static void operator delete(void *p, std::size_t uSize) noexcept;
};

// The post id, or -1 when the object cannot be posted (nothing is detached then). The relay subscriptions
// of the posted objects move under the post id (OzmEventRelay_DetachPosted), the proxy subscription objects
// the calling thread keeps for them go (OzmProxyEventObj_DeleteObservers), and the record is delivered
// (OzmObjPost_Deliver).
int64_t OzmObj_PostObject(OzmObj_c *pObj, int64_t nThreadID, int64_t nTargetID,
                          const OzmSubObjType_c *pTargetMember, bool isContentsOnly);
// Takes the object and its subtree out of the calling thread: removal notifications delivered once, the
// detach itself silent, a reference taken for the post, the objects out of the thread's lists and table.
// Records an entry when nContainerPosition is 0 or more. False when the object was not detached (a handler
// deleted it).
bool OzmObj_DetachForPost(OzmObj_c *pObj, OzmObjPostEntryList_c *pEntries, int32_t nContainerPosition);
// The same for the objects of the object's containers. With isKeepSingleSlot a single-slot container
// keeps its object and the contents of that object are detached instead.
void OzmObj_DetachChildrenForPost(OzmObj_c *pObj, OzmObjPostEntryList_c *pEntries, bool isKeepSingleSlot);

// The adopting side in the receiving thread. The ids of the posted tree are planned in the map (between
// the scopes, collisions resolved by the handler), references rewritten, the objects entered in the
// thread's lists and table, inserted at the end of the container (unless the handler discards the id) with
// the adding notifications discarded, and the post's reference released; then the subscriptions are
// refreshed and "UpdateInternalData" runs. Answers whether the object was inserted.
bool OzmObj_AdoptPostedObj(OzmObj_c *pObj, OzmStrongObjRefContainer_c *pContainer, OzmObjCloneMap_c &rMap,
                           int64_t nSourceScopeID, int64_t nTargetScopeID,
                           OzmObjIDCollisionHandler_c *pHandler);
// Enters a detached tree in the calling thread's lists and table under the ids its objects carry.
void OzmObj_AttachPostedTree(OzmObj_c *pObj);
