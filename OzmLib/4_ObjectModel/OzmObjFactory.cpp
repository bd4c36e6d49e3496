#include "4_ObjectModel/OzmObjFactory.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmMem.h"
#include "2_OzmVFS/OzmMutex.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmECException.h"
#include "4_ObjectModel/OzmECObjModel.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmEventRelay.h"
#include "4_ObjectModel/OzmMessageBox.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjCategory.h"
#include "4_ObjectModel/OzmObjCloneMap.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjPost.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmObjTypeTable.h"
#include "4_ObjectModel/OzmProxyEventObj.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmSubObjType.h"

static const char *const c_szSource = "4_ObjectModel\\OzmObjFactory";

namespace {

// The targets a context gets when it is triggered on the object.
void SetTargets(OzmEC_c *pContext, int64_t nThreadID, int64_t nObjID)
{
  pContext->gCurrentTarget.Set(nThreadID, nObjID);
  if (pContext->gNonPropagatedTarget.nObjID == -1) pContext->gNonPropagatedTarget = pContext->gCurrentTarget;
}

inline bool IsDeleting(const OzmObj_c *pObj)
{
  return (pObj->uFlags & OZMOBJ_DELETING) != 0;
}

// The object and its subtree, children before parents, each kept in memory until the snapshot goes. The
// first objects are kept in place: most trees are one object.
class TreeSnapshot_c
{
public:
  TreeSnapshot_c(OzmObj_c *pObj, bool isChildrenFirst) { Collect(pObj, isChildrenFirst); }
  ~TreeSnapshot_c()
  {
    for (int32_t i = 0; i < m_nCount; ++i)
      OzmObj_Unhold((*this)[i]);
  }
  TreeSnapshot_c(const TreeSnapshot_c &) = delete;
  TreeSnapshot_c &operator=(const TreeSnapshot_c &) = delete;
  int32_t GetCount() const { return m_nCount; }
  OzmObj_c *operator[](int32_t i) const { return i < c_nInPlace ? m_apInPlace[i] : m_vMore[i - c_nInPlace]; }

private:
  static constexpr int32_t c_nInPlace = 8;
  void Add(OzmObj_c *pObj)
  {
    if (m_nCount < c_nInPlace)
      m_apInPlace[m_nCount] = pObj;
    else
      m_vMore.push_back(pObj);
    ++m_nCount;
  }
  void Collect(OzmObj_c *pObj, bool isChildrenFirst)
  {
    OzmObj_Hold(pObj);
    if (!isChildrenFirst) Add(pObj);
    for (int32_t c = 0, nContainers = pObj->GetObjRefContainerCount(); c < nContainers; ++c) {
      const OzmStrongObjRefContainer_c *pList = pObj->GetObjRefContainer(c);
      for (int32_t i = 0; i < pList->GetNumObjs(); ++i)
        Collect(pList->GetObjAt(i), isChildrenFirst);
    }
    if (isChildrenFirst) Add(pObj);
  }
  OzmObj_c *m_apInPlace[c_nInPlace];
  int32_t m_nCount = 0;
  std::vector<OzmObj_c *> m_vMore;
};

void ClearLinks(OzmObj_c *pObj)
{
  pObj->pParent = nullptr;
  pObj->pContainer = nullptr;
  pObj->nContainerIndex = -1;
}

// Gives up the object at the index of a container whose owner lets go of its objects: an object that only
// this container holds is deleted; any other (also one being created, deleted or made by its constructor)
// is removed and detached, and lives on with its other holders.
void GiveUpObjAt(OzmStrongObjRefContainer_c *pContainer, int32_t nIndex)
{
  OzmObj_c *pChild = pContainer->GetObjAt(nIndex);
  const int32_t nCount = pContainer->GetNumObjs();
  const bool isLinked = pChild->pContainer == pContainer && pChild->nContainerIndex == nIndex;
  if (pChild->nRefCount == 1 && !(pChild->uFlags & (OZMOBJ_CREATING | OZMOBJ_DELETING | OZMOBJ_UNMANAGED))) {
    if (isLinked)
      OzmObj_DeleteOzmObj(pChild, 1);
    else
      pContainer->ReleaseObjAt(nIndex); // held without a back link: the release deletes it
  } else {
    // A child in the middle of its creation that only this container holds goes when its creation ends.
    const bool isOnlyHeldCreating =
        pChild->nRefCount == 1 && (pChild->uFlags & OZMOBJ_CREATING) && !(pChild->uFlags & OZMOBJ_UNMANAGED);
    OzmObj_Hold(pChild);
    pContainer->RemoveObj(pChild);
    if (pChild->pContainer == pContainer)
      ClearLinks(pChild);
    else if (pChild->pParent == pContainer->GetOwnerObj())
      pChild->pParent = nullptr;
    if (isOnlyHeldCreating) pChild->uFlags |= OZMOBJ_DELETE_PENDING;
    // The removals announced for the detached tree did not happen: it can be removed again later.
    if (!(pChild->uFlags & OZMOBJ_DELETING)) {
      const TreeSnapshot_c oTree(pChild, false);
      for (int32_t i = 0; i < oTree.GetCount(); ++i)
        oTree[i]->isBeingRemoved = 0;
    }
    OzmObj_Unhold(pChild);
  }
  // Whatever handlers did, the element must go.
  if (nIndex < pContainer->GetNumObjs() && pContainer->GetNumObjs() >= nCount &&
      pContainer->GetObjAt(nIndex) == pChild)
    pContainer->ReleaseObjAt(nIndex);
}

void TriggerOwn(OzmEC_c *pContext, OzmObj_c *pObj, int32_t isNotify)
{
  OzmEC_c::TriggerOnTarget(pContext, pObj, isNotify);
}

// What the creation of an object runs on its members: the member "EndCreate" handlers in the order of
// OzmObj_TriggerSubObjEventTree's second event (the values inside a member before the member), and the
// members that may carry a default value. A plan is made once per type and registry generation (every
// registration a plan depends on raises it) and never changed once published: a stale plan is replaced and
// kept, since another thread may still be running it.
struct CreationPlan_s
{
  struct Step_s
  {
    int64_t nOffset; // from the object's start
    const OzmSubObjType_c *pDescriptor;
    OzmSubObjEventHandler_t pHandler;
    uint16_t uValueType;
  };
  const OzmObjModelRegistry *pRegistry = nullptr;
  int32_t nGeneration = 0;
  uint16_t uEvent = 0;
  std::vector<Step_s> vSteps;
  std::vector<const OzmSubObjType_c *> vMembers; // the type's own list, for the default values
  const CreationPlan_s *pReplaced = nullptr;
};

std::atomic<const CreationPlan_s *> g_apCreationPlan[OZMOBJTYPE_CAPACITY] = {};

OzmMutex &CreationPlanMutex()
{
  static OzmMutex s_oMutex("OzmObj_CreateOzmObj plans");
  return s_oMutex;
}

// Each member's handler is found as OzmObjType_GetTypeEventHandler finds it: the registry's slot of the
// value type, the event's inherited slots brought up to date first.
class CreationPlanBuilder_c
{
public:
  CreationPlanBuilder_c(const OzmObjModelRegistry &rRegistry, uint16_t uEvent, CreationPlan_s &rPlan)
      : m_rRegistry(rRegistry), m_uEvent(uEvent), m_rPlan(rPlan)
  {}
  void Build(const OzmObjType_c &rType)
  {
    if (!m_rRegistry.aEventPropagated[m_uEvent]) OzmEventType_UpdateHandlerRow(m_uEvent);
    for (int32_t i = 0, n = rType.GetSubObjCount(); i < n; ++i) {
      const OzmSubObjType_c *pMember = rType.GetSubObj(i);
      m_rPlan.vMembers.push_back(pMember);
      Add(pMember->GetOffset(), pMember, 0);
    }
  }

private:
  static constexpr int32_t c_nMaxNesting = 32;

  const OzmObjType_c *TypeOf(uint16_t uType) const
  {
    return uType < OZMOBJTYPE_CAPACITY && m_rRegistry.aTypeInUse[uType] ? &m_rRegistry.aTypes[uType] : nullptr;
  }
  OzmSubObjEventHandler_t HandlerOf(uint16_t uType) const
  {
    if (uType >= OZMOBJTYPE_CAPACITY) return nullptr;
    const uint16_t uSlot = m_rRegistry.aHandlerSlots[uType][m_uEvent];
    return OzmObjModel_GetCallbackForm(uSlot) == eOzmCallbackSubObject
               ? reinterpret_cast<OzmSubObjEventHandler_t>(OzmObjModel_GetCallback(uSlot))
               : nullptr;
  }
  void Add(int64_t nOffset, const OzmSubObjType_c *pDescriptor, int32_t nDepth)
  {
    if (nDepth > c_nMaxNesting)
      OZM_ERROR(c_szSource, "OzmObj_TriggerSubObjEventTree: members nested deeper than %d levels (member %s)",
                c_nMaxNesting, pDescriptor->GetInternalName());
    const uint16_t uValueType = pDescriptor->GetTypeID();
    if (const OzmObjType_c *pType = TypeOf(uValueType))
      for (int32_t i = 0, n = pType->GetSubObjCount(); i < n; ++i) {
        const OzmSubObjType_c *pInner = pType->GetSubObj(i);
        Add(nOffset + pInner->GetOffset(), pInner, nDepth + 1);
      }
    if (const OzmSubObjEventHandler_t pHandler = HandlerOf(uValueType))
      m_rPlan.vSteps.push_back({nOffset, pDescriptor, pHandler, uValueType});
  }

  const OzmObjModelRegistry &m_rRegistry;
  uint16_t m_uEvent;
  CreationPlan_s &m_rPlan;
};

[[gnu::noinline]] const CreationPlan_s *UpdateCreationPlan(uint16_t uType, uint16_t uEvent)
{
  const OzmObjModelRegistry *pRegistry = OzmObjModel_GetRegistry();
  if (!pRegistry || uType >= OZMOBJTYPE_CAPACITY || !pRegistry->aTypeInUse[uType] || !uEvent ||
      uEvent >= OZMEVENTTYPE_CAPACITY)
    return nullptr;
  // Stamped with the generation read before the plan is made: a registration meanwhile makes it stale.
  const int32_t nGeneration = OzmObjModel_GetGeneration();
  auto pNew = std::make_unique<CreationPlan_s>();
  pNew->pRegistry = pRegistry;
  pNew->nGeneration = nGeneration;
  pNew->uEvent = uEvent;
  CreationPlanBuilder_c(*pRegistry, uEvent, *pNew).Build(pRegistry->aTypes[uType]);
  OzmScopedLock oLock(CreationPlanMutex(), c_szSource, __LINE__);
  pNew->pReplaced = g_apCreationPlan[uType].load(std::memory_order_relaxed);
  const CreationPlan_s *pPlan = pNew.release();
  g_apCreationPlan[uType].store(pPlan, std::memory_order_release);
  return pPlan;
}

inline const CreationPlan_s *GetCreationPlan(uint16_t uType, uint16_t uEvent)
{
  const OzmObjModelRegistry *pRegistry = OzmObjModel_GetRegistry();
  if (pRegistry && uType < OZMOBJTYPE_CAPACITY) [[likely]] {
    const CreationPlan_s *pPlan = g_apCreationPlan[uType].load(std::memory_order_acquire);
    if (pPlan && pPlan->pRegistry == pRegistry && pPlan->uEvent == uEvent &&
        pPlan->nGeneration == __atomic_load_n(&pRegistry->nGeneration, __ATOMIC_RELAXED)) [[likely]]
      return pPlan;
  }
  return UpdateCreationPlan(uType, uEvent);
}

// The member "EndCreate" handlers of a new object, then its default values.
void RunCreationPlan(const CreationPlan_s *pPlan, OzmObj_c *pObj, OzmEC_c *pContext)
{
  if (!pPlan) return;
  for (const CreationPlan_s::Step_s &rStep : pPlan->vSteps) {
    OzmECSubObjScope oScope(pContext, rStep.pDescriptor, pObj);
    if (!pContext->isEventHandled) rStep.pHandler((char *)pObj + rStep.nOffset, rStep.uValueType, pContext);
  }
  for (const OzmSubObjType_c *pMember : pPlan->vMembers) {
    if (!pMember->GetUserData()) [[likely]]
      continue;
    OzmReusableEC_tc<OzmECCopySubObj_c> oCopy;
    oCopy->pSource = pMember->GetUserData();
    OzmObj_TriggerSubObjEvent((char *)pObj + pMember->GetOffset(), pMember->GetTypeID(), pObj, pMember,
                              OzmECCopySubObj_c::GetEventType(), oCopy.Get());
  }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Creation

void OzmObj_ApplyDefaultValues(OzmObj_c *pObj, const OzmObjType_c *pType)
{
  if (!pObj || !pType) return;
  for (int32_t i = 0; i < pType->GetSubObjCount(); ++i) {
    const OzmSubObjType_c *pMember = pType->GetSubObj(i);
    if (!pMember->GetUserData()) continue;
    OzmReusableEC_tc<OzmECCopySubObj_c> oCopy;
    oCopy->pSource = pMember->GetUserData();
    OzmObj_TriggerSubObjEvent((char *)pObj + pMember->GetOffset(), pMember->GetTypeID(), pObj, pMember,
                              OzmECCopySubObj_c::GetEventType(), oCopy.Get());
  }
}

OzmObj_c *OzmObj_CreateOzmObj(OzmObj_c *pParent, OzmStrongObjRefContainer_c *pContainer, uint16_t uTypeID,
                              void *pCreationArg, int32_t isRunUpdate, int64_t nObjectID, int32_t isNotify,
                              OzmGrowingList_tc<int64_t> *pIDList, int64_t nCloneSourceID)
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(uTypeID);
  if (!pType) OZM_ERROR(c_szSource, "OzmObj_CreateOzmObj: type %u is not registered", (unsigned)uTypeID);
  OzmReusableEC_tc<OzmECAlloc_c> oAlloc;
  oAlloc->uRequestedType = uTypeID;
  const OzmObjEventHandler_t pAlloc = OzmObjType_GetEventHandler(uTypeID, OzmECAlloc_c::GetEventType());
  if (!pAlloc)
    OZM_ERROR(c_szSource, "OzmObj_CreateOzmObj: type %s has no \"Alloc\" handler", pType->GetName());
  pAlloc(nullptr, oAlloc.Get());
  OzmObj_c *pObj = oAlloc->pCreatedObj;
  if (!pObj)
    OZM_ERROR(c_szSource, "OzmObj_CreateOzmObj: unable to allocate an object of type %s", pType->GetName());

  const int32_t nSystemOnly = OzmObjModel_GetSystemOnlyCategory();
  if (nSystemOnly >= 0 && pType->GetCategory() == nSystemOnly) pObj->uFlags |= OZMOBJ_SYSTEM_ONLY;
  const int32_t isCallerNotify = isNotify;
  if (!(pObj->uFlags & OZMOBJ_NOTIFY_ON_CREATE)) isNotify = 0;
  if (!(pObj->uFlags & OZMOBJ_UPDATE_ON_CREATE)) isRunUpdate = 0;
  pObj->uFlags = (pObj->uFlags & ~OZMOBJ_UNMANAGED) | OZMOBJ_CREATING;
  pObj->SetOzmObjType(uTypeID);
  if (nObjectID != -1 && nObjectID != pObj->oSelf) {
    // Two objects under one id would corrupt the thread's table: the object keeps its reserved id.
    if (OzmObj_GetOzmObjByID(nObjectID)) {
      char aText[96];
      snprintf(aText, sizeof(aText), "Object ID %lld is already in use", (long long)nObjectID);
      OzmObj_AddErrorMessage(3, aText);
    } else
      pObj->SetOzmObjID(nObjectID, false, 0, pIDList);
  }

  // A handler may delete the parent during the creation: its memory stays until the end.
  if (pParent) OzmObj_Hold(pParent);
  if (pParent && !IsDeleting(pParent)) {
    if (!pContainer) pContainer = &pParent->lpcChildren;
    pObj->pParent = pParent;
    pContainer->Append(pObj);
    if (pObj->pContainer == pContainer) {
      const int32_t nDepth = pContainer->GetEditModeCounter();
      pObj->nEditModeCounter = nDepth;
      for (int32_t c = 0, nContainers = pObj->GetObjRefContainerCount(); c < nContainers; ++c)
        pObj->GetObjRefContainer(c)->SetEditModeCounter(nDepth);
      if (nDepth != 0) isNotify = 0;
    } else
      ClearLinks(pObj); // the container refused it
  }
  OzmObjList_AddObj(pObj);
  const int64_t nID = pObj->oSelf;
  const int64_t nThread = OzmObj_GetCurrentThreadID();

  {
    OzmReusableEC_tc<OzmECEndCreate_c> oEndCreate;
    oEndCreate->pCreationArg = pCreationArg;
    oEndCreate->isNotify = isNotify;
    oEndCreate->nCloneSourceID = nCloneSourceID;
    SetTargets(oEndCreate.Get(), nThread, nID);
    const uint16_t uEndCreate = OzmECEndCreate_c::GetEventType();
    RunCreationPlan(GetCreationPlan(pObj->GetOzmObjType(), uEndCreate), pObj, oEndCreate.Get());
    OzmObj_TriggerEventAllLevels(pObj, uEndCreate, oEndCreate.Get(), isNotify);
    oEndCreate->nCloneSourceID = -1;
  }

  // The parent as it is now: a handler may have moved the object or deleted the parent meanwhile.
  OzmObj_c *pNowParent = pObj->pParent;
  if (pNowParent && isCallerNotify && !IsDeleting(pNowParent)) {
    OzmReusableEC_tc<OzmECNewChild_c> oNewChild;
    oNewChild->nChildID = nID;
    TriggerOwn(oNewChild.Get(), pNowParent, isNotify);
  }
  {
    OzmReusableEC_tc<OzmECNotifyChangeParent_c> oChangeParent;
    oChangeParent->oNewParent = OzmObj_GetOzmObjID(pObj->pParent);
    oChangeParent->oOldParent = -1;
    TriggerOwn(oChangeParent.Get(), pObj, isNotify);
  }
  if (isRunUpdate) OzmObj_TriggerEventAllLevels(pObj, OzmECUpdateInternalData_c::GetEventType(), nullptr, 0);
  if (isNotify) OzmObj_NotifyChange(pObj, isNotify);
  pObj->uFlags &= ~OZMOBJ_CREATING;
  if (pParent) OzmObj_Unhold(pParent);
  if (pObj->uFlags & OZMOBJ_DELETE_PENDING) {
    pObj->uFlags &= ~OZMOBJ_DELETE_PENDING;
    OzmObj_DeleteOzmObj(pObj, isCallerNotify);
    return nullptr;
  }
  return pObj;
}

// ---------------------------------------------------------------------------------------------------
// Deletion

void OzmObj_c::PrepareDelete(bool isRecursive)
{
  // A leaf is its own tree.
  if (!isRecursive || !HasObjRefChildren()) {
    if (pParent && pContainer) pContainer->BeginRemoveObj(this);
    return;
  }
  const TreeSnapshot_c oTree(this, false);
  for (int32_t i = 0; i < oTree.GetCount(); ++i) {
    OzmObj_c *pObj = oTree[i];
    // Objects that handlers deleted meanwhile are passed over; this object is being deleted itself.
    if (pObj != this && IsDeleting(pObj)) continue;
    if (pObj->pParent && pObj->pContainer) pObj->pContainer->BeginRemoveObj(pObj);
  }
}

void OzmObj_c::Delete()
{
  OzmMessageBox_SuspendSubObjChanged(1);
  OzmObj_DeleteOzmObj(this, 1);
  OzmMessageBox_SuspendSubObjChanged(-1);
}

void OzmObj_c::ReleaseAllChildren()
{
  for (int32_t c = GetObjRefContainerCount() - 1; c >= 0; --c) {
    OzmStrongObjRefContainer_c *pList = GetObjRefContainer(c);
    while (pList->GetNumObjs() > 0)
      GiveUpObjAt(pList, 0);
  }
}

int32_t OzmObj_DeleteOzmObj(OzmObj_c *pObj, int32_t isNotify)
{
  if (!pObj || IsDeleting(pObj)) return 0;
  // The memory of an object made by its constructor belongs to its maker.
  if (pObj->uFlags & OZMOBJ_UNMANAGED) return 0;
  // Deleting an object in the middle of its creation would pull it from under the factory: the delete
  // is carried out when the creation ends.
  if (pObj->uFlags & OZMOBJ_CREATING) {
    pObj->uFlags |= OZMOBJ_DELETE_PENDING;
    return 0;
  }
  pObj->AddRef();
  pObj->OnBeforeStructureAccess();
  // An object the thread inbox is dispatching on stays; the refused delete keeps no reference.
  if (pObj->nInDispatch != 0) {
    --pObj->nRefCount;
    return 0;
  }
  pObj->uFlags |= OZMOBJ_DELETING;
  const int64_t nID = pObj->oSelf;
  if (isNotify) OzmObj_NotifyChange(pObj, isNotify);
  {
    OzmReusableEC_tc<OzmECPrepareDelete_c> oPrepare;
    oPrepare->isNotify = isNotify;
    TriggerOwn(oPrepare.Get(), pObj, isNotify);
  }
  pObj->PrepareDelete(true);

  if (pObj->HasObjRefChildren())
    for (int32_t c = pObj->GetObjRefContainerCount() - 1; c >= 0; --c) {
      OzmStrongObjRefContainer_c *pList = pObj->GetObjRefContainer(c);
      while (const int32_t nCount = pList->GetNumObjs())
        GiveUpObjAt(pList, nCount - 1);
    }
  OzmProxyEventObj_DeleteObservers(nID);

  {
    OzmReusableEC_tc<OzmECBeginDelete_c> oBegin;
    OzmReusableEC_tc<OzmECEndDelete_c> oEnd;
    oBegin->isNotify = isNotify;
    oEnd->isNotify = isNotify;
    SetTargets(oBegin.Get(), -1, nID);
    SetTargets(oEnd.Get(), -1, nID);
    OzmObj_TriggerEventAllLevelsReverse(pObj, OzmECBeginDelete_c::GetEventType(), oBegin.Get(), isNotify);
    if (OzmObj_c *pParent = pObj->pParent) {
      OzmObj_Hold(pParent);
      // The parent pointer stays until destruction.
      if (OzmStrongObjRefContainer_c *pContainer = pObj->pContainer) pContainer->EndRemoveObj(pObj);
      pObj->pContainer = nullptr;
      pObj->nContainerIndex = -1;
      if (isNotify) {
        OzmReusableEC_tc<OzmECDeleteChild_c> oDeleteChild;
        oDeleteChild->isNotify = isNotify;
        oDeleteChild->nChildID = nID;
        TriggerOwn(oDeleteChild.Get(), pParent, isNotify);
      }
      OzmObj_Unhold(pParent);
    }
    OzmObj_TriggerEventAllLevelsReverse(pObj, OzmECEndDelete_c::GetEventType(), oEnd.Get(), isNotify);
  }
  OzmObjList_RemoveObj(pObj);
  if (--pObj->nRefCount > 0) {
    // Still held: the lifecycle has ended, the memory goes with the last reference.
    if (!(pObj->uFlags & (OZMOBJ_SYSTEM_ONLY | OZMOBJ_UNMANAGED))) OzmObj_ReportDeleted(nID);
    pObj->uFlags |= OZMOBJ_DESTROY_ON_RELEASE;
    OzmObjList_RemoveID(pObj);
    pObj->pParent = nullptr;
    return 0;
  }
  pObj->nRefCount = 0;
  delete pObj;
  return 0;
}

void OzmObj_DeleteOzmObjByID(int64_t nObjID, int32_t isNotify)
{
  OzmObj_DeleteOzmObj(OzmObj_GetOzmObjByID(nObjID), isNotify);
}

void OzmObj_DeleteOzmObjByIDRef(int64_t *pObjID, int32_t isNotify)
{
  if (!pObjID || *pObjID == -1) return;
  const int64_t nID = *pObjID;
  *pObjID = -1;
  OzmObj_DeleteOzmObjByID(nID, isNotify);
}

int32_t OzmObj_DeleteAllOfType(uint16_t uTypeID, bool isAllowDerived, int32_t isNotify)
{
  int32_t nDeleted = 0;
  // Objects that refuse deletion (in dispatch, made by their constructor) are passed over, or the scan
  // would never end.
  OzmGrowingList_tc<OzmObj_c *, int32_t, 8> lcRefused("OzmObj_DeleteAllOfType");
  // A deletion takes children and whatever its handlers delete along, and the last entry of the table moves
  // into each freed place: a pass walks down from the end, and passes repeat until one deletes nothing.
  for (bool isAnyDeleted = true; isAnyDeleted;) {
    isAnyDeleted = false;
    for (int32_t i = OzmObj_GetThreadObjCount() - 1; i >= 0;) {
      OzmObj_c *pObj = OzmObj_GetThreadObj(i);
      const uint16_t uType = pObj->GetOzmObjType();
      bool isSkipped = uType != uTypeID && !(isAllowDerived && OzmObjType_IsKindOf(uType, uTypeID));
      for (int32_t r = 0; r < lcRefused.GetCount() && !isSkipped; ++r)
        isSkipped = lcRefused[r] == pObj;
      if (isSkipped) {
        --i;
        continue;
      }
      const int64_t nID = pObj->oSelf;
      OzmObj_DeleteOzmObj(pObj, isNotify);
      if (OzmObj_GetOzmObjByID(nID) == pObj) {
        lcRefused.Append(pObj);
        --i;
        continue;
      }
      ++nDeleted;
      isAnyDeleted = true;
      i = std::min(i, OzmObj_GetThreadObjCount() - 1); // the place may hold the moved last entry now
    }
  }
  return nDeleted;
}

// ---------------------------------------------------------------------------------------------------
// Moving

int32_t OzmObj_ChangeParent(OzmObj_c *pObj, OzmObj_c *pNewParent, bool isAtFront, int32_t isNotify,
                            OzmStrongObjRefContainer_c *pContainer, int32_t nIndex)
{
  if (!pObj || IsDeleting(pObj)) return 0;
  // An object put below itself would make the tree a cycle.
  if (pNewParent && (pNewParent == pObj || pNewParent->IsDescendantOf(pObj))) return 0;
  if (pNewParent && !pContainer) pContainer = &pNewParent->lpcChildren;
  OzmObj_TouchStamps(pObj);
  OzmObj_Hold(pObj);
  if (pNewParent) OzmObj_Hold(pNewParent);
  const int64_t nID = pObj->oSelf;
  int64_t nOldParentID = -1;
  if (OzmObj_c *pOldParent = pObj->pParent) {
    nOldParentID = pOldParent->oSelf;
    OzmObj_Hold(pOldParent);
    if (OzmStrongObjRefContainer_c *pOld = pObj->pContainer) {
      for (int32_t i = pOld->GetEditModeCounter(); i > 0 && !IsDeleting(pObj); --i)
        if (Ozm::KavraLib::IOzmObj *pAnswer = pObj->ExitEditMode()) pAnswer->Release();
      if (!IsDeleting(pObj)) pOld->RemoveObj(pObj);
    }
    if (isNotify && !IsDeleting(pObj)) {
      OzmECDeleteChild_c oDeleteChild;
      oDeleteChild.isNotify = isNotify;
      oDeleteChild.nChildID = nID;
      TriggerOwn(&oDeleteChild, pOldParent, isNotify);
    }
    OzmObj_Unhold(pOldParent);
  }
  if (!IsDeleting(pObj)) {
    if (pNewParent && !IsDeleting(pNewParent)) {
      pObj->pParent = pNewParent;
      if (pContainer->IsSingleton() && pContainer->GetNumObjs() > 0 && pContainer->GetObjAt(0) != pObj)
        pContainer->DeleteObjAt(0);
      if (nIndex >= 0)
        pContainer->InsertAt(nIndex, pObj);
      else if (isAtFront)
        pContainer->InsertFirst(pObj);
      else
        pContainer->Append(pObj);
      if (pObj->pContainer == pContainer && pContainer->PositionOf(pObj) >= 0) {
        for (int32_t i = pContainer->GetEditModeCounter(); i > 0 && !IsDeleting(pObj); --i)
          pObj->EnterEditMode();
        if (isNotify && !IsDeleting(pNewParent) && !IsDeleting(pObj)) {
          OzmECNewChild_c oNewChild;
          oNewChild.nChildID = nID;
          TriggerOwn(&oNewChild, pNewParent, isNotify);
        }
      } else
        ClearLinks(pObj); // refused, or the index was outside the container
    } else
      ClearLinks(pObj);
    if (isNotify && !IsDeleting(pObj)) {
      OzmECNotifyChangeParent_c oNotify;
      oNotify.oNewParent = OzmObj_GetOzmObjID(pObj->pParent);
      oNotify.oOldParent = nOldParentID;
      TriggerOwn(&oNotify, pObj, isNotify);
    }
    if (!IsDeleting(pObj)) OzmObj_TouchStamps(pObj);
  }
  if (pNewParent) OzmObj_Unhold(pNewParent);
  OzmObj_Unhold(pObj);
  return 0;
}

void OzmObj_RemoveFromParent(OzmObj_c *pObj, int32_t isNotify)
{
  if (!pObj) return;
  pObj->AddRef();
  OzmObj_ChangeParent(pObj, nullptr, false, isNotify, nullptr, -1);
  pObj->Release();
}

Ozm::KavraLib::IOzmObj *OzmObj_c::ChangeParent(IOzmObj *pNewParent,
                                               Ozm::KavraLib::ICollectionBaseOzmSubObj *pTo)
{
  if (IOzmObj *pError = ValidateChangeParent(pNewParent, pTo)) return pError;
  auto *pTarget = dynamic_cast<OzmStrongObjRefContainer_c *>(pTo);
  OzmObj_c *pParentObj = static_cast<OzmObj_c *>(pNewParent);
  if (pTarget && pTarget->GetOwnerObj()) pParentObj = pTarget->GetOwnerObj();
  if (!pTarget && pParentObj) pTarget = &pParentObj->lpcChildren;
  if (pParentObj && (pParentObj == this || pParentObj->IsDescendantOf(this)))
    return OzmECException_c::CreateInvalidArgument(
        "Object cannot be moved into a container that it ultimately owns");
  if (pTarget != pContainer)
    OzmObj_ChangeParent(this, pParentObj, false, 1, pTarget, pTarget && pTarget->IsSingleton() ? 0 : -1);
  if (!IsDeleting(this)) OnParentChanged();
  return this;
}

void OzmObj_c::RemoveFromContainer()
{
  OzmStrongObjRefContainer_c *pFrom = pContainer;
  if (!pFrom) return;
  OzmObj_Hold(this);
  for (int32_t i = pFrom->GetEditModeCounter(); i > 0 && !IsDeleting(this); --i)
    if (IOzmObj *pAnswer = ExitEditMode()) pAnswer->Release();
  if (!IsDeleting(this)) pFrom->RemoveObj(this);
  // Out of the container, the object must not keep naming it and its owner.
  if (pContainer == pFrom) ClearLinks(this);
  OzmObj_Unhold(this);
}

static void MoveWithinContainer(OzmObj_c *pObj, bool isToFront)
{
  OzmStrongObjRefContainer_c *pList = pObj->pContainer;
  if (!pList) return;
  OzmObj_c *pParent = pObj->pParent;
  OzmObj_Hold(pObj);
  pList->RemoveObj(pObj);
  if (!IsDeleting(pObj)) {
    pObj->pParent = pParent;
    if (isToFront)
      pList->InsertFirst(pObj);
    else
      pList->Append(pObj);
    if (pObj->pContainer != pList || pList->PositionOf(pObj) < 0) ClearLinks(pObj);
  }
  OzmObj_Unhold(pObj);
}

void OzmObj_c::MoveToFront()
{
  MoveWithinContainer(this, true);
}

void OzmObj_c::MoveToBack()
{
  MoveWithinContainer(this, false);
}

// ---------------------------------------------------------------------------------------------------
// Cloning and replacing

OzmObj_c *OzmObj_CloneOzmObj(OzmObj_c *pParent, OzmStrongObjRefContainer_c *pContainer, OzmObj_c *pSource,
                             bool isWithChildren, int32_t isNotify, int32_t isRunUpdate)
{
  if (!pSource) return nullptr;
  OzmObjCloneMap_c oMap;
  oMap.PlanIDsForClone(pSource, pParent, isWithChildren);
  OzmObj_Hold(pSource);
  OzmObj_c *pClone = oMap.CloneObj(pParent, pContainer, pSource, isWithChildren, isNotify, isRunUpdate);
  if (pClone)
    oMap.RewriteReferences(pClone, isWithChildren,
                           IsDeleting(pSource) ? nullptr : pSource->GetPersistentIDScope(),
                           pClone->GetPersistentIDScope());
  OzmObj_Unhold(pSource);
  return pClone;
}

Ozm::KavraLib::IOzmObj *OzmObj_c::Clone(IOzmObj *pNewParent, Ozm::KavraLib::ICollectionBaseOzmSubObj *pTo,
                                        bool isWithChildren)
{
  if (IOzmObj *pError = ValidateClone(pNewParent, pTo, isWithChildren)) return pError;
  auto *pTarget = dynamic_cast<OzmStrongObjRefContainer_c *>(pTo);
  OzmObj_c *pParentObj = static_cast<OzmObj_c *>(pNewParent);
  if (pTarget && pTarget->GetOwnerObj()) pParentObj = pTarget->GetOwnerObj();
  OzmObj_c *pClone = OzmObj_CloneOzmObj(pParentObj, pTarget, this, isWithChildren, 1, 1);
  if (!pClone) return nullptr;
  {
    const TreeSnapshot_c oTree(pClone, true);
    for (int32_t i = 0; i < oTree.GetCount(); ++i)
      if (!IsDeleting(oTree[i]) || oTree[i] == pClone) oTree[i]->OnCloned(pClone);
  }
  if (IsDeleting(pClone)) return nullptr;
  OzmObj_NotifyChange(pClone, 0);
  return pClone;
}

void OzmObj_ReplaceObj(OzmObj_c *pTarget, OzmObj_c *pSource, int32_t isNotify, int32_t isDeleteNotify,
                       int32_t isRunUpdate, int32_t isRaiseIDEvents)
{
  // Deleting the source would take a target in its own tree along.
  if (!pTarget || !pSource || pTarget == pSource || pTarget->IsDescendantOf(pSource)) return;
  OzmObj_Hold(pTarget);
  OzmObj_Hold(pSource);
  OzmObj_ChangeParent(pSource, nullptr, false, isNotify, nullptr, -1);
  if (!IsDeleting(pSource) && !IsDeleting(pTarget)) {
    OzmObj_CopySubObjects(pTarget, pSource, isRunUpdate);
    const int64_t nOldID = pSource->oSelf;
    pSource->SetOzmObjID(OzmObj_GetUniqueOzmObjID(1), true, isRaiseIDEvents, nullptr);
    OzmObj_DeleteOzmObj(pSource, isDeleteNotify);
    if (!IsDeleting(pTarget) && !OzmObj_GetOzmObjByID(nOldID))
      pTarget->SetOzmObjID(nOldID, true, isRaiseIDEvents, nullptr);
  }
  OzmObj_Unhold(pSource);
  OzmObj_Unhold(pTarget);
}

// ---------------------------------------------------------------------------------------------------
// Members

void OzmObj_CopySubObjects(OzmObj_c *pTarget, OzmObj_c *pSource, int32_t isRunUpdate)
{
  if (!pTarget || !pSource || pTarget == pSource) return;
  const OzmObjType_c *pTargetType = OzmObjType_GetObjType(pTarget->GetOzmObjType());
  const OzmObjType_c *pSourceType = OzmObjType_GetObjType(pSource->GetOzmObjType());
  if (!pTargetType || !pSourceType) return;
  const uint16_t uCopy = OzmECCopySubObj_c::GetEventType();
  for (int32_t i = 0; i < pTargetType->GetSubObjCount() && i < pSourceType->GetSubObjCount(); ++i) {
    const OzmSubObjType_c *pMember = pTargetType->GetSubObj(i);
    const OzmSubObjType_c *pOther = pSourceType->GetSubObj(i);
    if (pOther != pMember && !pMember->IsSameMember(*pOther)) continue;
    // The base record (identity, links, counters) is never a value to copy, nor are the containers.
    if (pMember->GetOffset() < (int64_t)sizeof(OzmObj_c) ||
        OzmStrongObjRef_IsContainerType(pMember->GetTypeID()) ||
        (pMember->GetFlags() & OZMSUBOBJ_NOT_CLONABLE))
      continue;
    OzmReusableEC_tc<OzmECCopySubObj_c> oCopy;
    oCopy->pSource = (const char *)pSource + pOther->GetOffset();
    OzmObj_TriggerSubObjEvent((char *)pTarget + pMember->GetOffset(), pMember->GetTypeID(), pTarget, pMember,
                              uCopy, oCopy.Get());
  }
  if (isRunUpdate) OzmObj_UpdateInternalData(pTarget, nullptr);
}

int32_t OzmObj_IsSubObjDefault(OzmObj_c *pObj, const OzmSubObjType_c *pDescriptor)
{
  if (!pObj || !pDescriptor || !pDescriptor->GetUserData()) return 0;
  OzmReusableEC_tc<OzmECCompareSubObj_c> oCompare;
  oCompare->nResult = OzmECCompareSubObj_c::c_nNoAnswer;
  oCompare->pOther = pDescriptor->GetUserData();
  OzmObj_TriggerSubObjEvent((char *)pObj + pDescriptor->GetOffset(), pDescriptor->GetTypeID(), pObj,
                            pDescriptor, OzmECCompareSubObj_c::GetEventType(), oCompare.Get());
  return oCompare->nResult == 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------------
// Change notification

void OzmObj_NotifyChange(OzmObj_c *pObj, int32_t isNotify)
{
  if (!pObj) return;
  OzmObj_TouchStamps(pObj);
  OzmObj_Hold(pObj);
  {
    OzmReusableEC_tc<OzmECNotifyChange_c> oContext;
    SetTargets(oContext.Get(), -1, pObj->oSelf);
    OzmObj_TriggerEventAllLevels(pObj, OzmECNotifyChange_c::GetEventType(), oContext.Get(), isNotify);
  }
  if (isNotify && !IsDeleting(pObj))
    if (OzmStrongObjRefContainer_c *pContainer = pObj->pContainer)
      for (OzmObj_c *p = pObj->pParent; p && !IsDeleting(pObj); p = p->pParent)
        p->NotifyChangeInChild(pContainer, pObj);
  OzmObj_Unhold(pObj);
}

void OzmObj_NotifyChangeByID(int64_t nObjID, int32_t isNotify)
{
  OzmObj_NotifyChange(OzmObj_GetOzmObjByID(nObjID), isNotify);
}

void OzmObj_NotifyChangeRecursive(OzmObj_c *pObj)
{
  if (!pObj) return;
  OzmObj_Hold(pObj);
  pObj->NotifyChangeNow();
  if (!IsDeleting(pObj)) {
    OzmGrowingList_tc<OzmObj_c *, int32_t, 16> lcChildren("OzmObj_NotifyChangeRecursive");
    for (int32_t i = 0; i < pObj->lpcChildren.GetNumObjs(); ++i) {
      OzmObj_Hold(pObj->lpcChildren.GetObjAt(i));
      lcChildren.Append(pObj->lpcChildren.GetObjAt(i));
    }
    for (int32_t i = 0; i < lcChildren.GetCount(); ++i) {
      if (!IsDeleting(lcChildren[i])) OzmObj_NotifyChangeRecursive(lcChildren[i]);
      OzmObj_Unhold(lcChildren[i]);
    }
  }
  OzmObj_Unhold(pObj);
}

// ---------------------------------------------------------------------------------------------------
// Posting

OzmObjPostEntryList_c::~OzmObjPostEntryList_c()
{
  for (int32_t i = 0; i < m_lcEntries.GetCount(); ++i)
    delete m_lcEntries[i].pSubList;
}

void OzmObjPostEntryList_c::Add(int32_t nContainerPosition, OzmObj_c *pObj, OzmObjPostEntryList_c *pSubList)
{
  m_lcEntries.Append({nContainerPosition, pObj, pSubList});
}

namespace {

constexpr bool c_isRecordCached = !c_isOzmMemSanitized;

// Trivially destructible, so that it can be read while the thread ends; the keeper frees its blocks.
struct RecordCache_s
{
  static constexpr int32_t c_nMax = 32;
  void *apFree[c_nMax];
  int32_t nCount;
  bool isEnded; // the thread is ending: blocks go straight back to the heap
};
thread_local RecordCache_s t_oRecordCache;

struct RecordCacheKeeper_s
{
  ~RecordCacheKeeper_s()
  {
    RecordCache_s &r = t_oRecordCache;
    while (r.nCount > 0)
      ::operator delete(r.apFree[--r.nCount]);
    r.isEnded = true;
  }
  volatile bool isTouched = false;
};
thread_local RecordCacheKeeper_s t_oRecordCacheKeeper;

} // namespace

void *OzmObjPostRecord_s::operator new(std::size_t uSize)
{
  RecordCache_s &r = t_oRecordCache;
  if (c_isRecordCached && uSize == sizeof(OzmObjPostRecord_s) && r.nCount > 0) return r.apFree[--r.nCount];
  return ::operator new(uSize);
}

void OzmObjPostRecord_s::operator delete(void *p, std::size_t uSize) noexcept
{
  if (!p) return;
  RecordCache_s &r = t_oRecordCache;
  if (c_isRecordCached && uSize == sizeof(OzmObjPostRecord_s) && !r.isEnded &&
      r.nCount < RecordCache_s::c_nMax) {
    if (r.nCount == 0) t_oRecordCacheKeeper.isTouched = true; // registers the keeper for the thread's end
    r.apFree[r.nCount++] = p;
    return;
  }
  ::operator delete(p);
}

bool OzmObj_c::CanBePosted(int64_t nThreadID) const
{
  if ((uFlags & (OZMOBJ_UNMANAGED | OZMOBJ_DELETING | OZMOBJ_CREATING)) || nInDispatch != 0 || nRefCount >= 2)
    return false;
  if (nThreadID == -1 || OzmObj_IsLocalThreadID(nThreadID)) return true;
  return OzmObjPost_IsThread(nThreadID);
}

bool OzmObj_DetachForPost(OzmObj_c *pObj, OzmObjPostEntryList_c *pEntries, int32_t nContainerPosition)
{
  if (!pObj || IsDeleting(pObj)) return false;
  const TreeSnapshot_c oTree(pObj, true);
  if (pObj->pParent) {
    for (int32_t i = 0; i < oTree.GetCount(); ++i) {
      oTree[i]->nEditModeCounter = 0;
      oTree[i]->nAccessModeCounter = 0;
    }
    // Subscribers hear of the removal once; the detaching itself goes unheard.
    if (pObj->pContainer) pObj->pContainer->NotifyRemoval(pObj);
  }
  if (IsDeleting(pObj)) return false;
  {
    // The removal contexts of the detaching are discarded. An event context on its own, without parent
    // or children, is removed from no container: it raises none, and needs no box for them.
    const uint16_t uEC = OzmEC_c::GetStaticOzmObjType();
    const bool isLoneContext = !pObj->pParent && oTree.GetCount() == 1 && uEC && OzmObj_IsKindOf(pObj, uEC);
    const OzmMessageBoxScope oScope(0, isLoneContext ? nullptr : "OzmECOzmObjRemoving",
                                    isLoneContext ? nullptr : "OzmECOzmObjRemoved");
    for (int32_t i = 0; i < oTree.GetCount(); ++i)
      if (!IsDeleting(oTree[i])) oTree[i]->DropSubscriptions();
    pObj->AddRef(); // the post's reference
    if (pObj->pParent) OzmObj_ChangeParent(pObj, nullptr, false, 1, nullptr, -1);
    if (pEntries && nContainerPosition >= 0) pEntries->Add(nContainerPosition, pObj, nullptr);
  }
  if (IsDeleting(pObj)) return false; // a handler deleted it: the post's reference goes with it
  OzmProxyEventObj_DeleteObservers(pObj->oSelf);
  for (int32_t i = 0; i < oTree.GetCount(); ++i) {
    OzmObj_c *pItem = oTree[i];
    OzmObjList_RemoveObj(pItem);
    OzmObjList_RemoveID(pItem);
    if (!(pItem->uFlags & (OZMOBJ_SYSTEM_ONLY | OZMOBJ_UNMANAGED))) OzmObj_ReportDeleted(pItem->oSelf);
  }
  return true;
}

void OzmObj_DetachChildrenForPost(OzmObj_c *pObj, OzmObjPostEntryList_c *pEntries, bool isKeepSingleSlot)
{
  if (!pObj) return;
  for (int32_t c = 0; c < pObj->GetObjRefContainerCount(); ++c) {
    OzmStrongObjRefContainer_c *pList = pObj->GetObjRefContainer(c);
    if (isKeepSingleSlot && pList->IsSingleton()) {
      if (OzmObj_c *pHeld = pList->GetFirst()) {
        OzmObjPostEntryList_c *pSub = new OzmObjPostEntryList_c;
        OzmObj_DetachChildrenForPost(pHeld, pSub, false);
        if (pSub->GetCount())
          pEntries->Add(c, nullptr, pSub);
        else
          delete pSub;
      }
      continue;
    }
    while (OzmObj_c *pFirst = pList->GetFirst()) {
      OzmObj_DetachForPost(pFirst, pEntries, c);
      if (pList->GetFirst() == pFirst) break; // could not be detached
    }
  }
}

int64_t OzmObj_PostObject(OzmObj_c *pObj, int64_t nThreadID, int64_t nTargetID,
                          const OzmSubObjType_c *pTargetMember, bool isContentsOnly)
{
  if (!pObj || !pObj->CanBePosted(nThreadID)) return -1;
  OzmObjPostRecord_s *pRecord = new OzmObjPostRecord_s;
  pRecord->nPostID = OzmObj_GetUniqueOzmObjID(1);
  OzmObj_c *pScope = pObj->GetPersistentIDScope();
  pRecord->nSourceScopeID = pScope ? pScope->oSelf : -1;
  pRecord->nSourceThreadID = OzmObj_GetCurrentThreadID();
  pRecord->nTargetThreadID = nThreadID == -1 ? OzmObj_GetCurrentThreadID() : nThreadID;
  pRecord->nTargetID = nTargetID;
  pRecord->pTargetMember = pTargetMember;
  OzmEventRelay_DetachPosted(pRecord->nPostID, pObj, isContentsOnly);
  if (isContentsOnly)
    OzmObj_DetachChildrenForPost(pObj, &pRecord->lcItems, true);
  else {
    if (!OzmObj_DetachForPost(pObj, nullptr, -1)) {
      delete pRecord;
      return -1;
    }
    pRecord->pSingleObj = pObj;
  }
  const int64_t nPostID = pRecord->nPostID;
  OzmObjPost_Deliver(pRecord);
  return nPostID;
}

Ozm::KavraLib::IOzmObj *OzmObj_c::Post(int64_t nThreadID, int64_t nTargetID,
                                       const OzmSubObjType_c *pTargetMember, bool isContentsOnly)
{
  OzmObj_ClearErrorMessage();
  const int64_t nPostID = OzmObj_PostObject(this, nThreadID, nTargetID, pTargetMember, isContentsOnly);
  if (nPostID != -1) {
    const uint16_t uType = OzmECObjectsPosted_c::GetStaticOzmObjType();
    return uType && OzmObjType_GetObjType(uType) ? OzmECObjectsPosted_c::Create(nPostID) : nullptr;
  }
  const char *szError = OzmObj_GetErrorMessage();
  const OzmString_c sText(szError ? szError : "Object can not be posted");
  OzmObj_ClearErrorMessage();
  return OzmECException_c::CreateInvalidArgument(sText.GetNonNullBuffer());
}

void OzmObj_AttachPostedTree(OzmObj_c *pObj)
{
  if (!pObj) return;
  for (int32_t c = 0, nContainers = pObj->GetObjRefContainerCount(); c < nContainers; ++c) {
    OzmStrongObjRefContainer_c *pList = pObj->GetObjRefContainer(c);
    for (int32_t i = 0; i < pList->GetNumObjs(); ++i)
      OzmObj_AttachPostedTree(pList->GetObjAt(i));
  }
  if (pObj->nThreadListIndex < 0) OzmObjList_AddObj(pObj);
  if (!OzmObj_GetOzmObjByID(pObj->oSelf)) OzmObjList_InsertID(pObj);
}

static void ApplyPlannedIDs(OzmObj_c *pObj, ChangeOzmObjID &rChange)
{
  for (int32_t c = 0, nContainers = pObj->GetObjRefContainerCount(); c < nContainers; ++c) {
    OzmStrongObjRefContainer_c *pList = pObj->GetObjRefContainer(c);
    for (int32_t i = 0; i < pList->GetNumObjs(); ++i)
      ApplyPlannedIDs(pList->GetObjAt(i), rChange);
  }
  rChange.Call(pObj);
}

bool OzmObj_AdoptPostedObj(OzmObj_c *pObj, OzmStrongObjRefContainer_c *pContainer, OzmObjCloneMap_c &rMap,
                           int64_t nSourceScopeID, int64_t nTargetScopeID,
                           OzmObjIDCollisionHandler_c *pHandler)
{
  if (!pObj || !pContainer) return false;
  rMap.PlanIDs(pObj, nSourceScopeID, nTargetScopeID, true, pHandler);
  rMap.RewriteReferencesInTree(pObj, true);
  ChangeOzmObjID oChange(&rMap);
  ApplyPlannedIDs(pObj, oChange);
  OzmObj_AttachPostedTree(pObj);
  bool isInserted = false;
  OzmObjHoldScope_c oHold(pObj);
  {
    const OzmMessageBoxScope oScope(0, "OzmECOzmObjAdding", "OzmECOzmObjAdded");
    if (!(pHandler && pHandler->IsDiscarded(pObj->oSelf))) {
      pContainer->InsertObj(pContainer->GetNumObjs(), pObj);
      isInserted = pObj->pContainer == pContainer;
      pObj->Release(); // the post's reference
    }
  }
  if (!IsDeleting(pObj)) {
    const TreeSnapshot_c oTree(pObj, true);
    for (int32_t i = 0; i < oTree.GetCount(); ++i)
      if (!IsDeleting(oTree[i])) oTree[i]->RefreshSubscriptions();
    for (int32_t i = 0; i < oTree.GetCount(); ++i)
      if (!IsDeleting(oTree[i])) OzmObj_UpdateInternalData(oTree[i], nullptr);
  }
  return isInserted;
}
