#include "4_ObjectModel/OzmObj.h"

#include <atomic>
#include <cstddef>

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmMem.h"
#include "2_OzmVFS/OzmMutex.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmECException.h"
#include "4_ObjectModel/OzmECEditMode.h"
#include "4_ObjectModel/OzmECObjModel.h"
#include "4_ObjectModel/OzmECSubObjChanged.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmEventRelay.h"
#include "4_ObjectModel/OzmMessageBox.h"
#include "4_ObjectModel/OzmObjCategory.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjIDSubscriptionList.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmObjTypeTable.h"
#include "4_ObjectModel/OzmProxyEventObj.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmSubObjType.h"

static const char *const c_szSource = "4_ObjectModel\\OzmObj";

// Member offsets of engine classes: single inheritance without virtual bases, laid out predictably.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

std::atomic<OzmObjDeletedCallback_t> g_pDeletedCallback{nullptr};

// The counters that change all the time, each on a cache line of its own, so that threads writing them do
// not slow down the threads that read the hooks above.
struct alignas(64) PaddedStamp_s
{
  std::atomic<uint32_t> uValue{1001};
};
struct alignas(64) PaddedCount_s
{
  std::atomic<int32_t> nValue{0};
};
PaddedStamp_s g_oStampCounter;
PaddedCount_s g_oMainThreadWrites;

OzmMutex &SubObjCacheMutex()
{
  static OzmMutex s_oMutex("OzmObj_c::GetOzmSubObjTypeFromPtr::cOzmMutexSubObjType");
  return s_oMutex;
}

// Per type: member offsets, sorted, with the descriptor that declares each (null for no member there).
struct SubObjCacheEntry_s
{
  int64_t nOffset;
  const OzmSubObjType_c *pDescriptor;
};
struct SubObjCache_s
{
  int32_t nGeneration = 0;
  OzmGrowingList_tc<SubObjCacheEntry_s> lcEntries{"GetOzmSubObjTypeFromPtr cache"};
};
SubObjCache_s *g_apSubObjCache[OZMOBJTYPE_CAPACITY] = {};

// Per thread, the latest answers of the shared cache, each valid for the registry and the generation it
// came from: repeated lookups take no lock.
struct SubObjLookup_s
{
  const void *pRegistry;
  int32_t nGeneration;
  uint16_t uType;
  int64_t nOffset;
  const OzmSubObjType_c *pDescriptor;
};
constexpr uint32_t c_uSubObjLookups = 64;
thread_local SubObjLookup_s t_aSubObjLookups[c_uSubObjLookups];

const OzmSubObjType_c *FindOwnMemberAt(const OzmObjType_c *pType, int64_t nOffset)
{
  for (int32_t i = 0; i < pType->GetSubObjCount(); ++i)
    if (pType->GetSubObj(i)->GetOffset() == nOffset) return pType->GetSubObj(i);
  return nullptr;
}

bool IsOfType(const OzmObj_c *pObj, uint16_t uTypeID, bool isAllowDerived)
{
  const uint16_t uType = pObj->GetOzmObjType();
  return uType == uTypeID || (isAllowDerived && OzmObjType_IsKindOf(uType, uTypeID));
}

// Type 0 matches every object.
bool IsOfTypeOrAny(const OzmObj_c *pObj, uint16_t uTypeID, bool isAllowDerived)
{
  return uTypeID == 0 || IsOfType(pObj, uTypeID, isAllowDerived);
}

int32_t FindDescendants(OzmObj_c *pObj, uint16_t uTypeID, OzmObj_c **ppOut, int32_t nMax, bool isAllowDerived,
                        bool isIncludeSelf, bool isStopAtFirst)
{
  if (nMax <= 0) return 0;
  int32_t n = 0;
  if (isIncludeSelf && IsOfTypeOrAny(pObj, uTypeID, isAllowDerived)) {
    if (ppOut) ppOut[0] = pObj;
    n = 1;
    if (isStopAtFirst) return n;
  }
  for (int32_t c = 0; c < pObj->GetObjRefContainerCount(); ++c) {
    const OzmObjChildList_c *pList = pObj->GetObjRefContainer(c);
    for (int32_t i = 0; i < pList->GetCount() && n < nMax; ++i)
      n += FindDescendants(pList->GetAt(i), uTypeID, ppOut ? ppOut + n : nullptr, nMax - n, isAllowDerived,
                           true, isStopAtFirst);
  }
  return n;
}

int32_t CountDescendants(OzmObj_c *pObj, uint16_t uTypeID, bool isAllowDerived, bool isIncludeSelf)
{
  int32_t n = isIncludeSelf && IsOfTypeOrAny(pObj, uTypeID, isAllowDerived) ? 1 : 0;
  for (int32_t c = 0; c < pObj->GetObjRefContainerCount(); ++c) {
    const OzmObjChildList_c *pList = pObj->GetObjRefContainer(c);
    for (int32_t i = 0; i < pList->GetCount(); ++i)
      n += CountDescendants(pList->GetAt(i), uTypeID, isAllowDerived, true);
  }
  return n;
}

void CollectIDs(OzmObj_c *pObj, OzmGrowingList_tc<int64_t> &rIDs, bool isReverse)
{
  rIDs.Append(pObj->oSelf);
  for (int32_t c = 0; c < pObj->GetObjRefContainerCount(); ++c) {
    const OzmObjChildList_c *pList = pObj->GetObjRefContainer(c);
    const int32_t nCount = pList->GetCount();
    for (int32_t i = 0; i < nCount; ++i)
      CollectIDs(pList->GetAt(isReverse ? nCount - 1 - i : i), rIDs, isReverse);
  }
}

void PostOrder(OzmObj_c *pObj, OzmObjMapDelegate_c &rDelegate)
{
  OzmGrowingList_tc<int64_t, int32_t, 16> lcIDs("OzmObj_ForEachDescendantPostOrder");
  for (int32_t c = 0; c < pObj->GetObjRefContainerCount(); ++c) {
    const OzmObjChildList_c *pList = pObj->GetObjRefContainer(c);
    for (int32_t i = 0; i < pList->GetCount(); ++i)
      lcIDs.Append(pList->GetAt(i)->oSelf);
  }
  // Without an object table nothing can be found again: the children are walked as they stand.
  if (!OzmObj_HasObjTable()) {
    for (int32_t c = 0; c < pObj->GetObjRefContainerCount(); ++c) {
      const OzmObjChildList_c *pList = pObj->GetObjRefContainer(c);
      for (int32_t i = 0; i < pList->GetCount(); ++i) {
        OzmObj_c *pChild = pList->GetAt(i);
        PostOrder(pChild, rDelegate);
        rDelegate.Call(pChild);
      }
    }
    return;
  }
  for (int32_t i = 0; i < lcIDs.GetCount(); ++i) {
    OzmObj_c *pChild = OzmObj_GetOzmObjByID(lcIDs[i]);
    if (!pChild) continue;
    PostOrder(pChild, rDelegate);
    pChild = OzmObj_GetOzmObjByID(lcIDs[i]);
    if (pChild) rDelegate.Call(pChild);
  }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Construction and identity

OzmObj_c::OzmObj_c()
{
  lpcChildren.SetOwner(this);
  // A new id of a new object: no subscriptions to move, no events (SetOzmObjID without them).
  oSelf = OzmObj_GetUniqueOzmObjID(1);
  OzmObjList_InsertID(this);
}

OzmObj_c::OzmObj_c(const OzmObj_c &rOther) : IOzmObj()
{
  lpcChildren.SetOwner(this);
  nOzmObjType = rOther.nOzmObjType;
  oSelf = OzmObj_GetUniqueOzmObjID(1);
  OzmObjList_InsertID(this);
}

OzmObj_c::~OzmObj_c()
{
  // An object kept alive past its deletion was reported when its lifecycle ended.
  if (!(uFlags & (OZMOBJ_SYSTEM_ONLY | OZMOBJ_UNMANAGED | OZMOBJ_DESTROY_ON_RELEASE)))
    OzmObj_ReportDeleted(oSelf);
  // An object destroyed outside the factory leaves no entry behind in its container or thread lists.
  if (pContainer) pContainer->DropDestroyedObj(this);
  if (nThreadListIndex >= 0) OzmObjList_RemoveObj(this);
  if (oSelf != -1) OzmObjList_RemoveID(this);
  oSelf = -1;
  OzmObjIDSubscriptionList_FreeMap(this);
}

void OzmObj_c::DropSubscriptions()
{
  OzmObjIDSubscriptionList_DropAll(this);
}

void OzmObj_c::RefreshSubscriptions()
{
  OzmObjIDSubscriptionList_RefreshAll(this);
  OnParentChanged();
}

void OzmObj_ReportDeleted(int64_t nObjID)
{
  if (OzmObjDeletedCallback_t pCallback = g_pDeletedCallback.load(std::memory_order_acquire))
    pCallback(nObjID);
}

void OzmObj_c::Alloc(OzmObj_c *, OzmEC_c *pContext)
{
  OzmObj_StoreAllocated(pContext, new (std::nothrow) OzmObj_c());
}

int64_t OzmObj_GetUniqueOzmObjID(int64_t nCount)
{
  // One atomic step: the ids of concurrent callers never overlap and follow each other without gaps.
  return __atomic_fetch_add(&OzmObjModel_Registry().nNextUniqueObjID, nCount, __ATOMIC_RELAXED);
}

int64_t OzmObj_GenerateObjID(int64_t nSeed, int64_t nSalt, bool isRequireUnused)
{
  const uint64_t uMultiplier = (uint64_t)nSalt * 8543432u + 8492343665454ull;
  uint64_t uSeed = (uint64_t)nSeed;
  do
    uSeed = ((uSeed + 8954365455765ull) * uMultiplier) & 0x7FFFFFFFFFFFFFFFull;
  while (uSeed <= 1000000 || (isRequireUnused && OzmObj_GetOzmObjByID((int64_t)uSeed)));
  return (int64_t)uSeed;
}

int64_t OzmObj_c::GenerateObjIDFromThis(int64_t nSalt, bool isRequireUnused) const
{
  return OzmObj_GenerateObjID(oSelf, nSalt, isRequireUnused);
}

int32_t OzmObj_c::SetOzmObjID(int64_t nNewID, bool isRewriteSubscriptions, int32_t isRaiseEvents,
                              OzmGrowingList_tc<int64_t> *pIDList)
{
  const int64_t nOldID = oSelf;
  if (pIDList && nNewID != nOldID)
    for (int32_t i = 0; i < pIDList->GetCount(); ++i)
      if ((*pIDList)[i] == nOldID) (*pIDList)[i] = nNewID;
  const int64_t nThread = OzmObj_GetCurrentThreadID();
  if (isRaiseEvents) {
    OzmECNotifyOzmObjIDWillChange_c oWill;
    oWill.gOldID.Set(nThread, nOldID);
    oWill.gNewID.Set(nThread, nNewID);
    OzmEC_c::TriggerOnTarget(&oWill, this, isRaiseEvents);
  }
  // Subscriptions follow the object to its new id: those it holds and those held on it.
  int32_t nRewritten = 0;
  if (isRewriteSubscriptions && nNewID != nOldID && nOldID != -1 && nNewID != -1) {
    nRewritten = OzmEventRelay_ReplaceID(nNewID, nOldID);
    OzmObjIDSubscriptionList_OwnerIDChanged(this, nNewID);
  }
  if (nNewID != oSelf) {
    if (oSelf != -1) OzmObjList_RemoveID(this);
    oSelf = nNewID;
    if (oSelf != -1) OzmObjList_InsertID(this);
  }
  if (isRaiseEvents) {
    OzmECNotifyOzmObjIDHasChanged_c oHas;
    oHas.gOldID.Set(nThread, nOldID);
    oHas.gNewID.Set(nThread, nNewID);
    OzmEC_c::TriggerOnTarget(&oHas, this, isRaiseEvents);
  }
  return nRewritten;
}

void OzmObj_c::SetSystemOnly(int32_t isSystemOnly)
{
  if (isSystemOnly)
    uFlags |= OZMOBJ_SYSTEM_ONLY;
  else
    uFlags &= ~OZMOBJ_SYSTEM_ONLY;
}

OzmObjDeletedCallback_t OzmObj_SetObjDeletedCallback(OzmObjDeletedCallback_t pCallback)
{
  return g_pDeletedCallback.exchange(pCallback, std::memory_order_acq_rel);
}

uint16_t OzmObj_FindRegisteredTypeID(const char *szName)
{
  if (!OzmObjModel_GetRegistry() || !szName) return 0;
  const uint16_t uType = OzmObjType_FindIDByName(szName, 1);
  return uType && OzmObjType_GetObjType(uType) ? uType : 0;
}

uint16_t OzmObjType_GetRootTypeIDForRegistration()
{
  return OzmObjType_GetRootTypeID();
}

void OzmObj_StoreAllocated(OzmEC_c *pAllocContext, OzmObj_c *pObj)
{
  OZM_ASSERT_MSG(pAllocContext && OzmObj_IsKindOf(pAllocContext, OzmECAlloc_c::GetStaticOzmObjType()),
                 c_szSource, "an \"Alloc\" handler was called without its \"Alloc\" context");
  static_cast<OzmECAlloc_c *>(pAllocContext)->pCreatedObj = pObj;
}

uint16_t OzmObj_RegisterClass(uint16_t *pTypeIDSlot, OzmObjEventHandler_t pAlloc, const char *szName,
                              const char *szBaseName, uint32_t uObjectSize, const char *szDisplayName,
                              const char *szPluralDisplayName, const char *szDescription,
                              const char *szCategory)
{
  const uint16_t uType = OzmObjType_Register(szName, szBaseName, uObjectSize, szDisplayName,
                                             szPluralDisplayName, szDescription, szCategory, nullptr);
  *pTypeIDSlot = uType;
  OzmObjType_SetEventHandlerByID(uType, OzmECAlloc_c::GetEventType(), pAlloc);
  return uType;
}

// ---------------------------------------------------------------------------------------------------
// IOzmObj

int64_t OzmObj_c::GetThreadID() const
{
  return OzmObj_GetCurrentThreadID();
}

// Persistent-id scopes come with the serialization layer; until an ancestor has one, the id is its own
// persistent id.
int64_t OzmObj_c::GetPersistentID() const
{
  return oSelf;
}

Ozm::KavraLib::IOzmObj *OzmObj_c::ValidatePost(bool isIncludeSelf)
{
  const char *szMessage = nullptr;
  if (IsReadLockedRecursive(isIncludeSelf, true))
    szMessage = "Attempting to post an object with an outstanding read lock";
  else if (IsWriteLockedRecursive(isIncludeSelf, true))
    szMessage = "Attempting to post an object with an outstanding write lock";
  else if (IsInEditModeRecursive(isIncludeSelf, true))
    szMessage = "Attempting to post an object in edit mode";
  else if (IsInAccessModeRecursive(isIncludeSelf, true))
    szMessage = "Attempting to post an object in access mode";
  return szMessage ? OzmECException_c::CreateInvalidArgument(szMessage) : nullptr;
}

int64_t OzmObj_c::SetPostedID(int64_t nNewPostedID)
{
  nPostedID = nNewPostedID;
  nOriginatingThreadID = OzmObj_GetCurrentThreadID();
  return nPostedID;
}

int32_t OzmObj_c::Release()
{
  if (nRefCount >= 2) return --nRefCount;
  // The last reference. An object made by its constructor belongs to its maker.
  if (uFlags & OZMOBJ_UNMANAGED) {
    nRefCount = 0;
    return 0;
  }
  if (uFlags & OZMOBJ_DESTROY_ON_RELEASE) {
    nRefCount = 0;
    delete this;
    return 0;
  }
  // While a deletion runs, its own reference keeps the object; it is destroyed when that ends.
  if (uFlags & OZMOBJ_DELETING) {
    if (nRefCount > 0) --nRefCount;
    return 0;
  }
  nRefCount = 0;
  OzmObj_DeleteOzmObj(this, 1);
  return 0;
}

const Ozm::KavraLib::IObjectTypeDescriptor *OzmObj_c::GetObjTypeDescriptor() const
{
  return OzmObjType_GetObjType(nOzmObjType);
}

Ozm::KavraLib::IOzmObj *OzmObj_c::ValidateChangeParent(IOzmObj *pNewParent,
                                                       Ozm::KavraLib::ICollectionBaseOzmSubObj *pTo)
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(nOzmObjType);
  if (pType && !pType->CanChangeParent())
    return OzmECException_c::CreateInvalidArgument("Object type does not support changing parents");
  OzmString_c sMessage;
  if (CanChangeParent(static_cast<OzmObj_c *>(pNewParent), dynamic_cast<OzmObjChildList_c *>(pTo), &sMessage))
    return nullptr;
  return OzmECException_c::CreateInvalidArgument(sMessage.GetNonNullBuffer());
}

Ozm::KavraLib::IOzmObj *OzmObj_c::ValidateClone(IOzmObj *pNewParent,
                                                Ozm::KavraLib::ICollectionBaseOzmSubObj *pTo,
                                                bool isWithChildren)
{
  OzmObj_c *pParentObj = static_cast<OzmObj_c *>(pNewParent);
  if (pParentObj && (pParentObj == this || pParentObj->IsDescendantOf(this)))
    return OzmECException_c::CreateInvalidArgument(
        "Object cannot be cloned into a container that it ultimately owns");
  OzmString_c sMessage;
  if (CanCloneInto(pParentObj, dynamic_cast<OzmObjChildList_c *>(pTo), isWithChildren, &sMessage))
    return nullptr;
  return OzmECException_c::CreateInvalidArgument(sMessage.GetNonNullBuffer());
}

bool OzmObj_c::CanCloneInto(OzmObj_c *pNewParent, OzmObjChildList_c *pTo, bool, OzmString_c *pMessage)
{
  if (IsClonable()) return CanChangeParent(pNewParent, pTo, pMessage);
  if (pMessage) pMessage->Assign("Object being cloned is a system object explicitly marked as not clonable");
  return false;
}

Ozm::KavraLib::IOzmObj *OzmObj_c::ValidateDelete()
{
  if (IsReadLockedRecursive(true, true))
    return OzmECException_c::CreateInvalidArgument(
        "Attempting to delete an object with an outstanding read lock");
  if (IsWriteLockedRecursive(true, true))
    return OzmECException_c::CreateInvalidArgument(
        "Attempting to delete an object with an outstanding write lock");
  return nullptr;
}

bool OzmObj_c::IsKindOf(const Ozm::KavraLib::IObjectTypeDescriptor *pType) const
{
  return pType && OzmObj_IsKindOf(this, pType->GetTypeID());
}

// The recursive queries descend through member containers only: plain children in lpcChildren (the first
// container) are not visited.
template <typename QUERY> static bool AnyInMemberContainers(const OzmObj_c *pObj, QUERY fnQuery)
{
  for (int32_t c = 1; c < pObj->GetObjRefContainerCount(); ++c) {
    const OzmStrongObjRefContainer_c *pList = pObj->GetObjRefContainer(c);
    for (int32_t i = 0; i < pList->GetNumObjs(); ++i)
      if (fnQuery(pList->GetObjAt(i))) return true;
  }
  return false;
}

bool OzmObj_c::IsInEditModeRecursive(bool isIncludeSelf, bool isRecursive) const
{
  if (isIncludeSelf && nEditModeCounter > 0) return true;
  return isRecursive &&
         AnyInMemberContainers(this, [](const OzmObj_c *p) { return p->IsInEditModeRecursive(true, true); });
}

bool OzmObj_c::IsInAccessModeRecursive(bool isIncludeSelf, bool isRecursive) const
{
  if (isIncludeSelf && nAccessModeCounter > 0) return true;
  return isRecursive && AnyInMemberContainers(
                            this, [](const OzmObj_c *p) { return p->IsInAccessModeRecursive(true, true); });
}

bool OzmObj_c::IsReadLockedRecursive(bool isIncludeSelf, bool isRecursive) const
{
  if (isIncludeSelf && IsReadLocked()) return true;
  return isRecursive &&
         AnyInMemberContainers(this, [](const OzmObj_c *p) { return p->IsReadLockedRecursive(true, true); });
}

bool OzmObj_c::IsWriteLockedRecursive(bool isIncludeSelf, bool isRecursive) const
{
  if (isIncludeSelf && IsWriteLocked()) return true;
  return isRecursive &&
         AnyInMemberContainers(this, [](const OzmObj_c *p) { return p->IsWriteLockedRecursive(true, true); });
}

bool OzmObj_c::IsModifiedRecursive(bool isCheckAncestors) const
{
  if (!isPersistent) return false;
  if (isCheckAncestors)
    for (const OzmObj_c *p = pParent; p; p = p->pParent)
      if (!p->isPersistent) return false;
  if (isModified) return true;
  return AnyInMemberContainers(this, [](const OzmObj_c *p) { return p->IsModifiedRecursive(false); });
}

void OzmObj_c::SetModifiedRecursive(bool isNewModified)
{
  SetModified(isNewModified);
  for (int32_t c = 1; c < GetObjRefContainerCount(); ++c) {
    OzmStrongObjRefContainer_c *pList = GetObjRefContainer(c);
    for (int32_t i = 0; i < pList->GetNumObjs(); ++i)
      pList->GetObjAt(i)->SetModifiedRecursive(isNewModified);
  }
}

bool OzmObj_c::IsPersistentInTree() const
{
  for (const OzmObj_c *p = this; p; p = p->pParent)
    if (!p->isPersistent) return false;
  return true;
}

// ---------------------------------------------------------------------------------------------------
// Edit mode

void OzmObj_c::EnterEditMode()
{
  OzmObj_Hold(this);
  if (nEditModeCounter == 0) {
    OzmObjModel_MarkSceneChanged();
    isChangedDuringEditMode = 0;
    if (pParent) pParent->OnChildEnteringEditMode(this);
    OnEnteringEditMode();
  }
  if (++nEditModeCounter == 1) {
    OzmObj_InvalidateProxyLibCachedSubObjects(this);
    if (!(uFlags & OZMOBJ_DELETING)) {
      OzmReusableEC_tc<OzmECEnteringEditMode_c> oContext;
      oContext->SetPropertyDescriptor(nullptr);
      OzmEC_c::TriggerOnTarget(oContext.Get(), this, 1);
    }
  }
  for (int32_t c = 0; c < GetObjRefContainerCount() && !(uFlags & OZMOBJ_DELETING); ++c)
    GetObjRefContainer(c)->EnterEditMode();
  OzmObj_Unhold(this);
}

Ozm::KavraLib::IOzmObj *OzmObj_c::ExitEditMode()
{
  // An exit without an entry would leave the counter below 0 and every later entry unbalanced.
  if (nEditModeCounter <= 0) return nullptr;
  OzmObj_Hold(this);
  // The containers' answers are the exception contexts of objects below; the first one is handed on when
  // this object has none of its own, the others are released.
  IOzmObj *pBelow = nullptr;
  for (int32_t c = 0; c < GetObjRefContainerCount() && !(uFlags & OZMOBJ_DELETING); ++c)
    if (IOzmObj *pAnswer = GetObjRefContainer(c)->ExitEditMode()) {
      if (pBelow)
        pAnswer->Release();
      else
        pBelow = pAnswer;
    }
  IOzmObj *pResult = nullptr;
  if (--nEditModeCounter == 0 && !(uFlags & OZMOBJ_DELETING)) {
    OzmObjModel_MarkSceneChanged();
    if (pParent) pParent->OnChildExitingEditMode(this);
    OnExitingEditMode();
    {
      OzmReusableEC_tc<OzmECExitingEditMode_c> oContext;
      oContext->SetPropertyDescriptor(nullptr);
      if (isChangedDuringEditMode) oContext->AddChangedObject(oSelf);
      if (!(uFlags & OZMOBJ_DELETING)) OzmEC_c::TriggerOnTarget(oContext.Get(), this, 1);
      isChangedDuringEditMode = 0;
    }
    // Collection members changed meanwhile report now, once each.
    const OzmObjType_c *pType = OzmObjType_GetObjType(nOzmObjType);
    for (int32_t i = 0; pType && i < pType->GetSubObjCount() && !(uFlags & OZMOBJ_DELETING); ++i) {
      const OzmSubObjType_c *pMember = pType->GetSubObj(i);
      const uint16_t uValueType = pMember->GetTypeID();
      if (!OzmObjType_IsCollectionType(uValueType) || OzmStrongObjRef_IsContainerType(uValueType)) continue;
      auto *pCollection =
          reinterpret_cast<Ozm::KavraLib::ICollectionBaseOzmSubObj *>((char *)this + pMember->GetOffset());
      if (!pCollection->IsExternallyChanged()) continue;
      OzmECCollectionChanged_c oChanged;
      oChanged.SetPropertyDescriptor(pMember);
      OzmEC_c::TriggerOnTarget(&oChanged, this, 1);
      if (!(uFlags & OZMOBJ_DELETING)) pCollection->SetExternallyChanged(false);
    }
    if (!(uFlags & OZMOBJ_DELETING)) {
      OzmObj_ClearErrorMessage();
      OzmObj_UpdateInternalData(this, nullptr);
    }
    if (!(uFlags & OZMOBJ_DELETING)) OzmObj_NotifyChange(this, 1);
    if (const char *szError = OzmObj_GetErrorMessage()) {
      pResult = OzmECException_c::CreateInvalidArgument(szError);
      OzmObj_ClearErrorMessage();
    }
  }
  OzmObj_Unhold(this);
  if (pResult) {
    if (pBelow) pBelow->Release();
    return pResult;
  }
  return pBelow;
}

Ozm::KavraLib::IOzmObj *OzmObj_c::UpdateInternalDataIfNeeded()
{
  if (!(uFlags & OZMOBJ_UPDATE_PENDING)) return nullptr;
  uFlags &= ~OZMOBJ_UPDATE_PENDING;
  OzmObj_ClearErrorMessage();
  OzmObj_Hold(this);
  OzmObj_UpdateInternalData(this, nullptr);
  IOzmObj *pResult = OzmECException_c::CreateFromThreadError();
  // The update may have deleted the object.
  if (!pResult && !(uFlags & OZMOBJ_DELETING)) OzmObj_NotifyChange(this, 1);
  OzmObj_Unhold(this);
  return pResult;
}

void OzmObj_UpdateInternalDataWhileEditMode(OzmObj_c *pObj)
{
  OzmObj_TriggerEventAllLevels(pObj, OzmECUpdateInternalDataWhileEditMode_c::GetEventType(), nullptr, 0);
}

void OzmObj_InvalidateProxyLibCachedSubObjects(OzmObj_c *pObj)
{
  const uint16_t uEvent = OzmECInvalidateProxyLibCachedSubObjects_c::GetEventType();
  if (!pObj || (pObj->uFlags & OZMOBJ_DELETING) || !pObj->IsSubscribedToEvent(uEvent)) return;
  OzmECInvalidateProxyLibCachedSubObjects_c oContext;
  oContext.gOriginalTarget.Set(OzmObj_GetCurrentThreadID(), pObj->oSelf);
  oContext.gCurrentTarget = oContext.gOriginalTarget;
  if (oContext.gNonPropagatedTarget.nObjID == -1) oContext.gNonPropagatedTarget = oContext.gCurrentTarget;
  OzmEC_c::Retrigger(&oContext, 1);
}

// ---------------------------------------------------------------------------------------------------
// Change reports

void OzmObj_c::NotifySubObjChanged(void *pCollection, const OzmSubObjType_c *pDescriptor, int32_t isNotify)
{
  auto *pMark = reinterpret_cast<Ozm::KavraLib::ICollectionBaseOzmSubObj *>(pCollection);
  if (nEditModeCounter > 0) {
    if (pMark) pMark->SetExternallyChanged(true);
    return;
  }
  OzmObj_Hold(this);
  OzmObj_InvalidateProxyLibCachedSubObjects(this);
  if (!pDescriptor && pCollection) pDescriptor = GetOzmSubObjTypeFromPtr(pCollection);
  SetModified(true);
  const uint16_t uType = OzmECCollectionChanged_c::GetStaticOzmObjType();
  if (uType && OzmObjType_GetObjType(uType) && !(uFlags & OZMOBJ_DELETING)) {
    OzmObj_c *pObj = OzmObj_Create(nullptr, uType);
    if (auto *pContext = static_cast<OzmECCollectionChanged_c *>(pObj)) {
      pContext->AddRef();
      pContext->SetPropertyDescriptor(pDescriptor);
      pContext->gOriginalTarget.Set(OzmObj_GetCurrentThreadID(), oSelf);
      pContext->gCurrentTarget = pContext->gOriginalTarget;
      if (pContext->gNonPropagatedTarget.nObjID == -1)
        pContext->gNonPropagatedTarget = pContext->gCurrentTarget;
      OzmMessageBox_GetManager()->Dispatch(pContext);
      pContext->Release();
    }
  }
  if (isNotify && !(uFlags & OZMOBJ_DELETING)) OzmObj_NotifyChange(this, 1);
  if (pMark && !(uFlags & OZMOBJ_DELETING)) pMark->SetExternallyChanged(false);
  OzmObj_Unhold(this);
}

int32_t OzmObj_c::ReportSubObjChanged(const OzmSubObjType_c *pDescriptor, const void *pNewValue,
                                      const void *pOldValue)
{
  OzmObj_Hold(this);
  OzmObj_InvalidateProxyLibCachedSubObjects(this);
  int32_t isRaised = 0;
  if (pDescriptor && !(uFlags & OZMOBJ_DELETING)) {
    const uint16_t uEvent = OzmEventType_FindIDByName("SubObjChanged", 1);
    if (uEvent && IsSubscribedToEvent(uEvent))
      isRaised = OzmECSubObjChanged_Raise(this, pDescriptor, pNewValue, pOldValue);
  }
  OzmObj_Unhold(this);
  return isRaised;
}

bool OzmObj_c::IsSubscribedToEvent(uint16_t uEventType) const
{
  return uEventType && OzmProxyEventObj_IsInterested(oSelf, uEventType);
}

bool OzmObj_c::IsAncestorSubscribedToEvent(uint16_t uEventType) const
{
  for (const OzmObj_c *p = pParent; p; p = p->pParent)
    if (p->IsSubscribedToEvent(uEventType)) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------------
// Main-thread write section

bool OzmObj_EnterMainThreadWriteSection()
{
  if (!OzmObj_IsInMainThread()) return false;
  g_oMainThreadWrites.nValue.fetch_add(1, std::memory_order_relaxed);
  return true;
}

bool OzmObj_LeaveMainThreadWriteSection()
{
  if (!OzmObj_IsInMainThread()) return false;
  g_oMainThreadWrites.nValue.fetch_sub(1, std::memory_order_relaxed);
  return true;
}

bool OzmObj_IsMainThreadCounterRaised()
{
  return OzmObj_IsInMainThread() && g_oMainThreadWrites.nValue.load(std::memory_order_relaxed) != 0;
}

// ---------------------------------------------------------------------------------------------------
// Holding an object across handler calls

void OzmObj_Hold(OzmObj_c *pObj)
{
  ++pObj->nRefCount;
}

bool OzmObj_Unhold(OzmObj_c *pObj)
{
  --pObj->nRefCount;
  if ((pObj->uFlags & OZMOBJ_DESTROY_ON_RELEASE) && pObj->nRefCount <= 0) {
    delete pObj;
    return false;
  }
  return !(pObj->uFlags & OZMOBJ_DELETING);
}

Ozm::KavraLib::IOzmObj *OzmObj_c::EnterAccessMode(bool isFlag)
{
  if (++nAccessModeCounter > 1) return nullptr;
  OzmObjEnteredList_t lcEntered("OzmObj_c::EnterAccessMode");
  IOzmObj *pError = pParent ? pParent->OnChildEnterAccessMode(this, isFlag, &lcEntered) : nullptr;
  if (!pError) pError = OnEnterAccessMode(isFlag, &lcEntered);
  if (pError) {
    --nAccessModeCounter;
    for (int32_t i = lcEntered.GetCount(); i-- > 0;)
      lcEntered[i]->ExitAccessMode();
  }
  return pError;
}

int32_t OzmObj_c::ExitAccessMode()
{
  if (--nAccessModeCounter == 0) {
    if (pParent) pParent->OnChildExitAccessMode(this);
    OnExitAccessMode();
  }
  return nAccessModeCounter;
}

void OzmObj_c::EnsureSubObject(const Ozm::KavraLib::IPropertyDescriptor *pDescriptor)
{
  OnEnsureSubObject(pDescriptor);
}

// ---------------------------------------------------------------------------------------------------
// Operations of OzmObj_c

void OzmObj_c::NotifyChangeInChild(OzmStrongObjRefContainer_c *pFrom, OzmObj_c *pChild)
{
  const uint16_t uEvent = OzmECNotifyChangeInChild_c::GetEventType();
  if (!pFrom || pFrom->GetOwnerObj() != this || !IsSubscribedToEvent(uEvent)) return;
  OzmECNotifyChangeInChild_c oContext;
  oContext.Set(pFrom->GetDescriptor(), pChild);
  OzmEC_c::TriggerOnTarget(&oContext, this, 1);
}

void OzmObj_c::ForwardEventToSelf(OzmObj_c *pOrigin, OzmEC_c *pContext)
{
  if (pOrigin != this) OzmEC_c::TriggerOnTarget(pContext, this, 1);
}

void OzmObj_c::BubbleEventToParent(OzmObj_c *pOrigin, OzmEC_c *pContext)
{
  if (pParent) pParent->BubbleEventToParent(pOrigin, pContext);
}

void OzmObj_c::GetTypeDisplayName(OzmString_c *pText) const
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(nOzmObjType);
  pText->Assign(pType ? pType->GetDisplayName() : "");
}

void OzmObj_c::GetTypeDisplayNamePlural(OzmString_c *pText) const
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(nOzmObjType);
  pText->Assign(pType ? pType->GetPluralDisplayName() : "");
}

void OzmObj_c::GetIcon(OzmBmp_c *pIcon) const
{
  OzmObjType_GetIcon(OzmObjType_GetObjType(nOzmObjType), pIcon);
}

void OzmObj_c::GetDisabledIcon(OzmBmp_c *pIcon) const
{
  OzmObjType_GetDisabledIcon(OzmObjType_GetObjType(nOzmObjType), pIcon);
}

void OzmObj_c::GetRootFullObjID(OzmFullObjID_g *pOut) const
{
  pOut->Clear();
  // A class that answers IsFullObjIDRoot has its own GetRootFullObjID; this one starts above itself.
  for (const OzmObj_c *p = pParent; p; p = p->pParent)
    if (p->IsFullObjIDRoot()) {
      p->GetRootFullObjID(pOut);
      return;
    }
  pOut->Set(OzmObj_GetCurrentThreadID(), oSelf);
}

void OzmObj_c::NotifyChangeNow()
{
  OzmObj_TouchStamps(this);
  OzmReusableEC_tc<OzmECNotifyChange_c> oContext;
  OzmObj_TriggerEventAllLevels(this, OzmECNotifyChange_c::GetEventType(), oContext.Get(), 0);
}

const OzmSubObjType_c *OzmObj_c::GetOzmSubObjTypeFromPtr(const void *pAddress) const
{
  const int64_t nOffset = (int64_t)((uintptr_t)pAddress - (uintptr_t)this);
  const uint16_t uType = nOzmObjType;
  const OzmObjType_c *pType = OzmObjType_GetObjType(uType);
  if (!pType) return nullptr;
  const void *pRegistry = OzmObjModel_GetRegistry();
  const int32_t nGeneration = OzmObjModel_GetGeneration();
  SubObjLookup_s &rLookup = t_aSubObjLookups[((uint32_t)uType * 31u + (uint32_t)nOffset) % c_uSubObjLookups];
  if (rLookup.pRegistry == pRegistry && rLookup.nGeneration == nGeneration && rLookup.uType == uType &&
      rLookup.nOffset == nOffset)
    return rLookup.pDescriptor;
  OzmMutex &rMutex = SubObjCacheMutex();
  rMutex.Lock(c_szSource, 3625);
  SubObjCache_s *&rpCache = g_apSubObjCache[uType];
  if (!rpCache) rpCache = new SubObjCache_s;
  // A cache of an earlier registry (or of registrations since) is stale.
  if (rpCache->nGeneration != OzmObjModel_GetGeneration()) {
    rpCache->lcEntries.Clear();
    rpCache->nGeneration = OzmObjModel_GetGeneration();
  }
  OzmGrowingList_tc<SubObjCacheEntry_s> &rEntries = rpCache->lcEntries;
  int32_t nLow = 0, nHigh = rEntries.GetCount();
  while (nLow < nHigh) {
    const int32_t nMid = (nLow + nHigh) / 2;
    if (rEntries[nMid].nOffset < nOffset)
      nLow = nMid + 1;
    else
      nHigh = nMid;
  }
  const OzmSubObjType_c *pFound = nullptr;
  if (nLow < rEntries.GetCount() && rEntries[nLow].nOffset == nOffset)
    pFound = rEntries[nLow].pDescriptor;
  else {
    // The most basic type that declares a member at that offset wins.
    const OzmSubObjType_c *p = FindOwnMemberAt(pType, nOffset);
    while (p) {
      pFound = p;
      const OzmObjType_c *pBase = OzmObjType_GetObjType(pType->GetBaseTypeID());
      if (!pBase) break;
      pType = pBase;
      p = FindOwnMemberAt(pType, nOffset);
    }
    rEntries.InsertRange(1, nLow);
    rEntries[nLow] = {nOffset, pFound};
  }
  rMutex.Unlock();
  // Stamped with the generation read before the lookup: a registration meanwhile makes it stale.
  rLookup = {pRegistry, nGeneration, uType, nOffset, pFound};
  return pFound;
}

bool OzmObj_c::ReadOnlyIfFileReadOnly(const char *szFileName)
{
  if (szFileName && OzmFile_IsReadOnly(szFileName)) MakeReadOnly();
  return IsReadOnly();
}

// ---------------------------------------------------------------------------------------------------
// Object-reference containers of a type

namespace {

constexpr int32_t c_nMaxObjRefContainers = 32;

const int32_t c_nChildrenOffset = (int32_t)offsetof(OzmObj_c, lpcChildren);

// Offsets and member positions only: descriptors are read from the type when asked for, so a cache never
// hands out the descriptor of an earlier registry. Read without a lock: the positions of a published cache
// never change, only its stamps do (when a rebuild finds the same positions).
struct ObjRefCache_s
{
  ObjRefCache_s()
  {
    anOffset[0] = c_nChildrenOffset;
    anMember[0] = -1;
  }
  std::atomic<int32_t> nGeneration{-1};
  int32_t nCount = 1;
  int32_t anOffset[c_nMaxObjRefContainers] = {};
  int32_t anMember[c_nMaxObjRefContainers] = {}; // -1: lpcChildren not registered as a member
  // The cache this one replaced: a thread may still be reading it, so it is kept.
  const ObjRefCache_s *pReplaced = nullptr;
};

bool IsSamePositions(const ObjRefCache_s &rA, const ObjRefCache_s &rB)
{
  if (rA.nCount != rB.nCount) return false;
  for (int32_t i = 0; i < rA.nCount; ++i)
    if (rA.anOffset[i] != rB.anOffset[i] || rA.anMember[i] != rB.anMember[i]) return false;
  return true;
}

std::atomic<ObjRefCache_s *> g_apObjRefCache[OZMOBJTYPE_CAPACITY] = {};

OzmMutex &ObjRefCacheMutex()
{
  static OzmMutex s_oMutex("OzmObjType_c::GetObjRefSubObjects");
  return s_oMutex;
}

// Registrations run at start-up, before objects of the type are used on other threads. A registry change
// since the cache was made gives a new cache (other threads may be reading the old one), or only new stamps
// when the positions are the same.
// Out of line: the lookup below stays small.
[[gnu::noinline]] const ObjRefCache_s &UpdateObjRefCache(uint16_t uType)
{
  static const ObjRefCache_s s_oChildrenOnly;
  const OzmObjType_c *pType = uType < OZMOBJTYPE_CAPACITY ? OzmObjType_GetObjType(uType) : nullptr;
  if (!pType) return s_oChildrenOnly;
  const int32_t nGeneration = OzmObjModel_GetGeneration();
  OzmScopedLock oLock(ObjRefCacheMutex(), c_szSource, __LINE__);
  ObjRefCache_s *pCache = g_apObjRefCache[uType].load(std::memory_order_relaxed);
  ObjRefCache_s *pNew = new ObjRefCache_s;
  for (int32_t i = 0; i < pType->GetSubObjCount(); ++i) {
    const OzmSubObjType_c *pMember = pType->GetSubObj(i);
    if (!OzmStrongObjRef_IsContainerType(pMember->GetTypeID())) continue;
    if (pMember->GetOffset() == c_nChildrenOffset) {
      pNew->anMember[0] = i;
      continue;
    }
    if (pNew->nCount == c_nMaxObjRefContainers) {
      delete pNew;
      OZM_ERROR(c_szSource, "type %s has more than %d object-reference members", pType->GetName(),
                c_nMaxObjRefContainers);
    }
    pNew->anOffset[pNew->nCount] = (int32_t)pMember->GetOffset();
    pNew->anMember[pNew->nCount++] = i;
  }
  if (pCache && IsSamePositions(*pCache, *pNew)) {
    delete pNew;
  } else {
    pNew->pReplaced = pCache;
    pCache = pNew;
  }
  pCache->nGeneration.store(nGeneration, std::memory_order_relaxed);
  if (pCache == pNew) g_apObjRefCache[uType].store(pCache, std::memory_order_release);
  return *pCache;
}

// Member offsets are set when a member is registered and never change afterwards; every registration
// raises the registry's generation, and generations are not repeated by a later registry: a cache of the
// current generation is current.
inline const ObjRefCache_s &GetObjRefCache(uint16_t uType)
{
  const OzmObjModelRegistry *pRegistry = OzmObjModel_GetRegistry();
  if (pRegistry && uType < OZMOBJTYPE_CAPACITY) [[likely]] {
    const ObjRefCache_s *pCache = g_apObjRefCache[uType].load(std::memory_order_acquire);
    if (pCache && pCache->nGeneration.load(std::memory_order_relaxed) ==
                      __atomic_load_n(&pRegistry->nGeneration, __ATOMIC_RELAXED)) [[likely]]
      return *pCache;
  }
  return UpdateObjRefCache(uType);
}

} // namespace

int32_t OzmObj_c::GetObjRefContainerCount() const
{
  return GetObjRefCache(nOzmObjType).nCount;
}

OzmStrongObjRefContainer_c *OzmObj_c::GetObjRefContainer(int32_t nIndex)
{
  const ObjRefCache_s &rCache = GetObjRefCache(nOzmObjType);
  if (nIndex < 0 || nIndex >= rCache.nCount) return nullptr;
  return reinterpret_cast<OzmStrongObjRefContainer_c *>((char *)this + rCache.anOffset[nIndex]);
}

const OzmStrongObjRefContainer_c *OzmObj_c::GetObjRefContainer(int32_t nIndex) const
{
  return const_cast<OzmObj_c *>(this)->GetObjRefContainer(nIndex);
}

const OzmSubObjType_c *OzmObj_c::GetObjRefContainerDescriptor(int32_t nIndex) const
{
  const ObjRefCache_s &rCache = GetObjRefCache(nOzmObjType);
  if (nIndex < 0 || nIndex >= rCache.nCount || rCache.anMember[nIndex] < 0) return nullptr;
  return OzmObjType_GetObjType(nOzmObjType)->GetSubObj(rCache.anMember[nIndex]);
}

const OzmSubObjType_c *OzmObj_c::GetObjRefContainerDescriptorAt(const void *pContainer, bool *pIsContainer) const
{
  const ObjRefCache_s &rCache = GetObjRefCache(nOzmObjType);
  const intptr_t nOffset = (intptr_t)pContainer - (intptr_t)this;
  for (int32_t i = 0; i < rCache.nCount; ++i)
    if (rCache.anOffset[i] == nOffset) {
      *pIsContainer = true;
      return rCache.anMember[i] < 0 ? nullptr : OzmObjType_GetObjType(nOzmObjType)->GetSubObj(rCache.anMember[i]);
    }
  *pIsContainer = false;
  return nullptr;
}

bool OzmObj_c::HasObjRefChildren() const
{
  const ObjRefCache_s &rCache = GetObjRefCache(nOzmObjType);
  for (int32_t i = 0; i < rCache.nCount; ++i)
    if (reinterpret_cast<const OzmStrongObjRefContainer_c *>((const char *)this + rCache.anOffset[i])->GetNumObjs())
      return true;
  return false;
}

// ---------------------------------------------------------------------------------------------------
// Tree

OzmObj_c *OzmObj_c::GetNextSibling()
{
  if ((uFlags & OZMOBJ_DELETING) || !pParent) return nullptr;
  OnBeforeStructureAccess();
  return pContainer ? pContainer->GetAt(nContainerIndex + 1) : nullptr;
}

OzmObj_c *OzmObj_c::GetPrevSibling()
{
  if ((uFlags & OZMOBJ_DELETING) || !pParent || !pContainer || nContainerIndex <= 0) return nullptr;
  return pContainer->GetAt(nContainerIndex - 1);
}

int32_t OzmObj_c::GetDepth() const
{
  int32_t n = 0;
  for (const OzmObj_c *p = pParent; p; p = p->pParent)
    ++n;
  return n;
}

bool OzmObj_c::IsDescendantOf(const OzmObj_c *pOther) const
{
  if (!pOther) return false;
  for (const OzmObj_c *p = pParent; p; p = p->pParent)
    if (p == pOther) return true;
  return false;
}

bool OzmObj_c::HasChildWithID(int64_t nID) const
{
  for (int32_t i = 0; i < lpcChildren.GetCount(); ++i)
    if (lpcChildren.GetAt(i)->oSelf == nID) return true;
  return false;
}

bool OzmObj_c::ContainsKindOfAny(const uint16_t *pTypeIDs, int32_t nCount) const
{
  if (!pTypeIDs) return false;
  for (int32_t i = 0; i < nCount; ++i)
    if (OzmObjType_IsKindOf(nOzmObjType, pTypeIDs[i])) return true;
  for (int32_t i = 0; i < lpcChildren.GetCount(); ++i)
    if (lpcChildren.GetAt(i)->ContainsKindOfAny(pTypeIDs, nCount)) return true;
  return false;
}

bool OzmObj_c::ResortInParent()
{
  bool isMoved = false;
  while (pContainer && nContainerIndex > 0 && Compare(pContainer->GetAt(nContainerIndex - 1)) < 0) {
    pContainer->SwapObjs(nContainerIndex, nContainerIndex - 1);
    isMoved = true;
  }
  if (isMoved) return true;
  while (pContainer && nContainerIndex + 1 < pContainer->GetNumObjs() &&
         Compare(pContainer->GetAt(nContainerIndex + 1)) > 0) {
    pContainer->SwapObjs(nContainerIndex, nContainerIndex + 1);
    isMoved = true;
  }
  return isMoved;
}

// ---------------------------------------------------------------------------------------------------
// Change stamps

// The stamps of the object and its ancestors are taken in one step: an ancestor's stamp is later than its
// child's, and no other thread's stamp falls between them.
void OzmObj_TouchStamps(OzmObj_c *pObj)
{
  if (!pObj) return;
  uint32_t uAncestors = 0;
  for (const OzmObj_c *p = pObj->pParent; p; p = p->pParent)
    ++uAncestors;
  const uint32_t uStamp = g_oStampCounter.uValue.fetch_add(2 + uAncestors, std::memory_order_relaxed);
  pObj->uChangeStamp = uStamp;
  pObj->uSubtreeChangeStamp = uStamp + 1;
  pObj->OnStampsChanged();
  // Ancestors that a handler added meanwhile take stamps of their own.
  uint32_t uNext = uStamp + 2;
  const uint32_t uEnd = uNext + uAncestors;
  for (OzmObj_c *p = pObj->GetParentObj(); p; p = p->GetParentObj()) {
    p->uSubtreeChangeStamp =
        uNext != uEnd ? uNext++ : g_oStampCounter.uValue.fetch_add(1, std::memory_order_relaxed);
    p->OnStampsChanged();
  }
}

// ---------------------------------------------------------------------------------------------------
// Kind tests and searches

bool OzmObj_IsKindOf(const OzmObj_c *pObj, uint16_t uTypeID)
{
  return pObj && OzmObjType_IsKindOf(pObj->GetOzmObjType(), uTypeID);
}

OzmObj_c *OzmObj_FindAncestorOfType(OzmObj_c *pObj, uint16_t uTypeID, bool isIncludeSelf, bool isAllowDerived)
{
  if (!pObj) return nullptr;
  for (OzmObj_c *p = isIncludeSelf ? pObj : pObj->GetParentObj(); p; p = p->GetParentObj())
    if (IsOfType(p, uTypeID, isAllowDerived)) return p;
  return nullptr;
}

OzmObj_c *OzmObj_FindAncestorWithOwnScope(OzmObj_c *pObj)
{
  for (OzmObj_c *p = pObj ? pObj->GetParentObj() : nullptr; p; p = p->GetParentObj())
    if (p->HasOwnPersistentIDScope()) return p;
  return nullptr;
}

OzmObj_c *OzmObj_FindChildOfType(OzmObj_c *pObj, uint16_t uTypeID, bool isAllowDerived)
{
  for (int32_t c = 0; pObj && c < pObj->GetObjRefContainerCount(); ++c) {
    const OzmObjChildList_c *pList = pObj->GetObjRefContainer(c);
    for (int32_t i = 0; i < pList->GetCount(); ++i)
      if (IsOfType(pList->GetAt(i), uTypeID, isAllowDerived)) return pList->GetAt(i);
  }
  return nullptr;
}

OzmObj_c *OzmObj_GetChildOfTypeAt(OzmObj_c *pObj, int32_t n, uint16_t uTypeID, bool isAllowDerived)
{
  for (int32_t c = 0; pObj && c < pObj->GetObjRefContainerCount(); ++c) {
    const OzmObjChildList_c *pList = pObj->GetObjRefContainer(c);
    for (int32_t i = 0; i < pList->GetCount(); ++i)
      if (IsOfTypeOrAny(pList->GetAt(i), uTypeID, isAllowDerived) && n-- == 0) return pList->GetAt(i);
  }
  return nullptr;
}

int32_t OzmObj_CountChildrenOfType(OzmObj_c *pObj, uint16_t uTypeID, bool isAllowDerived)
{
  int32_t n = 0;
  for (int32_t c = 0; pObj && c < pObj->GetObjRefContainerCount(); ++c) {
    const OzmObjChildList_c *pList = pObj->GetObjRefContainer(c);
    for (int32_t i = 0; i < pList->GetCount(); ++i)
      if (IsOfType(pList->GetAt(i), uTypeID, isAllowDerived)) ++n;
  }
  return n;
}

int32_t OzmObj_GetObjRefSubObjectCount(OzmObj_c *pObj)
{
  int32_t n = 0;
  for (int32_t c = 0; pObj && c < pObj->GetObjRefContainerCount(); ++c)
    n += pObj->GetObjRefContainer(c)->GetCount();
  return n;
}

OzmObj_c *OzmObj_FindDescendantOfType(OzmObj_c *pObj, uint16_t uTypeID, bool isAllowDerived)
{
  for (int32_t c = 0; pObj && c < pObj->GetObjRefContainerCount(); ++c) {
    const OzmObjChildList_c *pList = pObj->GetObjRefContainer(c);
    for (int32_t i = 0; i < pList->GetCount(); ++i) {
      OzmObj_c *pChild = pList->GetAt(i);
      if (IsOfType(pChild, uTypeID, isAllowDerived)) return pChild;
      if (OzmObj_c *pFound = OzmObj_FindDescendantOfType(pChild, uTypeID, isAllowDerived)) return pFound;
    }
  }
  return nullptr;
}

int32_t OzmObj_FindDescendantsOfType(OzmObj_c *pObj, uint16_t uTypeID, OzmObj_c **ppOut, int32_t nMax,
                                     bool isAllowDerived, bool isIncludeSelf, bool isStopAtFirst)
{
  return pObj ? FindDescendants(pObj, uTypeID, ppOut, nMax, isAllowDerived, isIncludeSelf, isStopAtFirst) : 0;
}

OzmObj_c *OzmObj_GetDescendantOfTypeAt(OzmObj_c *pObj, int32_t n, uint16_t uTypeID, bool isAllowDerived,
                                       bool isIncludeSelf)
{
  constexpr int32_t c_nRoom = 16384;
  if (!pObj || n < 0 || n >= c_nRoom) return nullptr;
  OzmObj_c **ppFound = (OzmObj_c **)OzmMem_MallocFn(sizeof(OzmObj_c *) * c_nRoom);
  const int32_t nFound =
      FindDescendants(pObj, uTypeID, ppFound, c_nRoom, isAllowDerived, isIncludeSelf, false);
  OzmObj_c *pResult = n < nFound ? ppFound[n] : nullptr;
  OzmMem_FreeFn(ppFound);
  return pResult;
}

int32_t OzmObj_CountDescendantsOfType(OzmObj_c *pObj, uint16_t uTypeID, bool isAllowDerived,
                                      bool isIncludeSelf)
{
  return pObj ? CountDescendants(pObj, uTypeID, isAllowDerived, isIncludeSelf) : 0;
}

int32_t OzmObj_CountDescendants(OzmObj_c *pObj)
{
  return pObj ? CountDescendants(pObj, 0, false, false) : 0;
}

int32_t OzmObj_CollectDescendants(OzmObj_c *pObj, OzmObj_c **ppOut, int32_t nMax, bool isIncludeSelf)
{
  return pObj ? FindDescendants(pObj, 0, ppOut, nMax, false, isIncludeSelf, false) : 0;
}

bool OzmObj_IsSubObjAddressOf(const OzmObj_c *pObj, const void *pAddress)
{
  if (!pObj) return false;
  const OzmObjType_c *pType = OzmObjType_GetObjType(pObj->GetOzmObjType());
  const uintptr_t uStart = (uintptr_t)pObj, uAddress = (uintptr_t)pAddress;
  return pType && uAddress >= uStart && uAddress < uStart + pType->GetObjectSize();
}

// ---------------------------------------------------------------------------------------------------
// Traversals

void OzmObj_ForEachDescendantPostOrder(OzmObj_c *pObj, OzmObjMapDelegate_c &rDelegate)
{
  if (!pObj) return;
  const int64_t nID = pObj->oSelf;
  PostOrder(pObj, rDelegate);
  if (OzmObj_HasObjTable()) pObj = OzmObj_GetOzmObjByID(nID);
  if (pObj) rDelegate.Call(pObj);
}

void OzmObj_ForEachObjByID(OzmObj_c *pObj, OzmObjMapDelegate_c &rDelegate, bool isReverse)
{
  if (!pObj) return;
  OzmGrowingList_tc<int64_t> lcIDs("OzmObj_ForEachObjByID");
  CollectIDs(pObj, lcIDs, isReverse);
  for (int32_t i = 0; i < lcIDs.GetCount(); ++i)
    if (OzmObj_c *p = OzmObj_GetOzmObjByID(lcIDs[i])) rDelegate.Call(p);
}

// ---------------------------------------------------------------------------------------------------
// Ordering

bool OzmObjIDList_Sort(OzmGrowingList_tc<int64_t> &rList, OzmObjIDCompare_t pCompare, void *pUser,
                       int32_t nMaxPasses)
{
  if (nMaxPasses < 1) nMaxPasses = 0x40000000;
  const int32_t nCount = rList.GetCount();
  if (nCount < 2) return true;
  auto SwapIfNeeded = [&](int32_t i) {
    if (pCompare(rList[i - 1], rList[i], pUser) <= 0) return false;
    const int64_t n = rList[i - 1];
    rList[i - 1] = rList[i];
    rList[i] = n;
    rList.MarkChanged();
    return true;
  };
  for (int32_t nPass = 0; nPass < nMaxPasses; ++nPass) {
    bool isSwapped = false;
    if (nPass % 2 == 0)
      for (int32_t i = nCount - 1; i > 0; --i)
        isSwapped |= SwapIfNeeded(i);
    else
      for (int32_t i = 1; i < nCount; ++i)
        isSwapped |= SwapIfNeeded(i);
    if (!isSwapped) return true;
  }
  return false;
}

bool OzmObj_SortObjIDList(OzmGrowingList_tc<int64_t> &rList)
{
  auto Compare = [](int64_t nA, int64_t nB, void *) -> int32_t {
    const OzmObj_c *pA = OzmObj_GetOzmObjByID(nA), *pB = OzmObj_GetOzmObjByID(nB);
    return pA && pB ? pA->Compare(pB) : 0;
  };
  return OzmObjIDList_Sort(rList, Compare, nullptr, 0);
}
