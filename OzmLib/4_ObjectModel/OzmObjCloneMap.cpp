#include "4_ObjectModel/OzmObjCloneMap.h"

#include <atomic>

#include "3_Collections/OzmGrowingList.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmECObjModel.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

namespace {

std::atomic<OzmObjScopeIDFn_t> g_pScopeID{nullptr};

int64_t ScopeIDOf(OzmObj_c *pObj)
{
  OzmObj_c *pScope = pObj ? pObj->GetPersistentIDScope() : nullptr;
  return pScope ? pScope->GetOzmObjID() : -1;
}

// The value kinds that hold object references, 0 for those not registered.
struct RefKinds_s
{
  uint16_t uObjRef, uFullID, uObjRefList, uFullIDList;
};

RefKinds_s GetRefKinds()
{
  return {OzmObj_FindRegisteredTypeID("OzmObjRef"), OzmObj_FindRegisteredTypeID("OzmFullObjID"),
          OzmObj_FindRegisteredTypeID("OzmObjRefGrowingList"),
          OzmObj_FindRegisteredTypeID("OzmFullObjIDGrowingList")};
}

bool IsKind(uint16_t uType, uint16_t uKind)
{
  return uKind && OzmObjType_IsKindOf(uType, uKind);
}

} // namespace

OzmObjScopeIDFn_t OzmObjCloneMap_SetScopeIDFunction(OzmObjScopeIDFn_t pFunction)
{
  return g_pScopeID.exchange(pFunction, std::memory_order_acq_rel);
}

OzmObjCloneMap_c::OzmObjCloneMap_c()
    : m_nSourceThreadID(OzmObj_GetCurrentThreadID()), m_nTargetThreadID(OzmObj_GetCurrentThreadID())
{}

OzmObjCloneMap_c::OzmObjCloneMap_c(int64_t nSourceThreadID, int64_t nTargetThreadID)
    : m_nSourceThreadID(nSourceThreadID), m_nTargetThreadID(nTargetThreadID)
{}

void OzmObjCloneMap_c::Add(int64_t nOldID, int64_t nNewID)
{
  m_mapIDs.emplace(nOldID, nNewID);
}

int64_t OzmObjCloneMap_c::MapID(int64_t nID) const
{
  const auto it = m_mapIDs.find(nID);
  return it == m_mapIDs.end() ? nID : it->second;
}

OzmFullObjID_g OzmObjCloneMap_c::MapFullID(const OzmFullObjID_g &gID) const
{
  const auto it = m_mapIDs.find(gID.nObjID);
  if (it == m_mapIDs.end() || !OzmObj_IsSameThread(gID.nThreadID, m_nSourceThreadID)) return gID;
  OzmFullObjID_g gMapped;
  gMapped.InitFromIDs(m_nTargetThreadID, it->second);
  return gMapped;
}

void OzmObjCloneMap_c::PlanIDsForClone(OzmObj_c *pSource, OzmObj_c *pParent, bool isWithChildren)
{
  const int64_t nSourceScope = ScopeIDOf(pSource);
  OzmObj_c *pTargetScope = pParent ? pParent->GetPersistentIDScope() : nullptr;
  PlanIDs(pSource, nSourceScope, pTargetScope ? pTargetScope->GetOzmObjID() : -1, isWithChildren, nullptr);
}

void OzmObjCloneMap_c::PlanIDs(OzmObj_c *pObj, int64_t nSourceScopeID, int64_t nTargetScopeID,
                               bool isWithChildren, OzmObjIDCollisionHandler_c *pHandler)
{
  if (!pObj) return;
  const int64_t nID = pObj->GetOzmObjID();
  int64_t nNewID = -1;
  if (nSourceScopeID != -1 && nTargetScopeID != -1) {
    int64_t nCandidate = nID;
    if (nSourceScopeID != nTargetScopeID)
      if (const OzmObjScopeIDFn_t pScope = g_pScopeID.load(std::memory_order_acquire))
        nCandidate = pScope(pScope(nID, nSourceScopeID), nTargetScopeID);
    nNewID = nCandidate;
    if (OzmObj_GetOzmObjByID(nCandidate)) nNewID = pHandler ? pHandler->Resolve(pObj, nCandidate) : -1;
  }
  if (nNewID == -1) nNewID = OzmObj_GetUniqueOzmObjID(1);
  Add(nID, nNewID);
  if (!isWithChildren) return;
  for (int32_t c = 0; c < pObj->GetObjRefContainerCount(); ++c) {
    OzmStrongObjRefContainer_c *pList = pObj->GetObjRefContainer(c);
    for (int32_t i = 0; i < pList->GetNumObjs(); ++i)
      PlanIDs(pList->GetObjAt(i), nSourceScopeID, nTargetScopeID, true, pHandler);
  }
}

OzmObj_c *OzmObjCloneMap_c::CloneObj(OzmObj_c *pParent, OzmStrongObjRefContainer_c *pContainer,
                                     OzmObj_c *pSource, bool isWithChildren, int32_t isNotify,
                                     int32_t isRunUpdate)
{
  if (!pSource || !pSource->IsClonable()) return nullptr;
  // A clone inside the source's own tree would be cloned again while its children are walked.
  if (pParent && (pParent == pSource || pParent->IsDescendantOf(pSource))) return nullptr;
  const int64_t nSourceID = pSource->GetOzmObjID();
  int64_t nPlanned = MapID(nSourceID);
  if (nPlanned == nSourceID) nPlanned = -1;
  OzmObj_Hold(pSource);
  OzmObj_c *pClone = OzmObj_Create(pParent, pSource->GetOzmObjType(),
                                   {.pContainer = pContainer,
                                    .isRunUpdate = false,
                                    .nObjectID = nPlanned,
                                    .isNotify = isNotify != 0,
                                    .nCloneSourceID = nSourceID});
  if (!pClone) {
    OzmObj_Unhold(pSource);
    return nullptr;
  }
  OzmObj_Hold(pClone);
  pClone->isPersistent = pSource->isPersistent;
  OzmObj_CopySubObjects(pClone, pSource, isRunUpdate);
  if (isWithChildren) {
    for (int32_t c = 0; c < pSource->GetObjRefContainerCount(); ++c) {
      if (pSource->uFlags & OZMOBJ_DELETING || pClone->uFlags & OZMOBJ_DELETING) break;
      OzmStrongObjRefContainer_c *pTo = pClone->GetObjRefContainer(c);
      if (!pTo) break;
      // Taken first: cloning runs handlers, which may change the source's containers.
      const OzmStrongObjRefContainer_c *pFrom = pSource->GetObjRefContainer(c);
      OzmGrowingList_tc<OzmObj_c *, int32_t, 16> lcChildren("OzmObjCloneMap_c::CloneObj");
      for (int32_t i = 0; i < pFrom->GetNumObjs(); ++i) {
        OzmObj_Hold(pFrom->GetObjAt(i));
        lcChildren.Append(pFrom->GetObjAt(i));
      }
      for (int32_t i = 0; i < lcChildren.GetCount(); ++i)
        if (!(lcChildren[i]->uFlags & OZMOBJ_DELETING) && !(pClone->uFlags & OZMOBJ_DELETING))
          CloneObj(pClone, pTo, lcChildren[i], true, isNotify, isRunUpdate);
      for (int32_t i = 0; i < lcChildren.GetCount(); ++i)
        OzmObj_Unhold(lcChildren[i]);
    }
  }
  if (pSource->GetCloneNotifyFlag() && !(pSource->uFlags & OZMOBJ_DELETING) &&
      !(pClone->uFlags & OZMOBJ_DELETING)) {
    OzmECCloneSerializationContextList_c oContext;
    oContext.oCloneTarget = pClone->GetOzmObjID();
    OzmEC_c::TriggerOnTarget(&oContext, pSource, 1);
    if (!(pSource->uFlags & OZMOBJ_DELETING)) pSource->BubbleEventToParent(pSource, &oContext);
  }
  OzmObj_Unhold(pSource);
  return OzmObj_Unhold(pClone) ? pClone : nullptr;
}

int64_t OzmObjCloneMap_c::MapReference(int64_t nThreadID, int64_t nID, OzmObj_c *pSourceScope,
                                       OzmObj_c *pTargetScope, int64_t *pNewThreadID) const
{
  *pNewThreadID = nThreadID;
  if (nID == -1) return -1;
  const OzmFullObjID_g gID(nThreadID, nID);
  if (IsMapped(nID) && OzmObj_IsSameThread(nThreadID, m_nSourceThreadID)) {
    const OzmFullObjID_g gMapped = MapFullID(gID);
    *pNewThreadID = gMapped.nThreadID;
    return gMapped.nObjID;
  }
  // An object inside the source scope that was not taken along has no counterpart in another scope.
  if (pSourceScope && pSourceScope != pTargetScope && OzmObj_IsLocalThreadID(nThreadID))
    if (const OzmObj_c *pObj = OzmObj_GetOzmObjByID(nID); pObj && pObj->IsDescendantOf(pSourceScope)) {
      *pNewThreadID = -1;
      return -1;
    }
  return nID;
}

void OzmObjCloneMap_c::RewriteReferences(OzmObj_c *pObj, bool isWithChildren, OzmObj_c *pSourceScope,
                                         OzmObj_c *pTargetScope)
{
  if (!pObj) return;
  const OzmObjType_c *pType = OzmObjType_GetObjType(pObj->GetOzmObjType());
  const RefKinds_s oKinds = GetRefKinds();
  int64_t nThread = 0;
  for (int32_t m = 0; pType && m < pType->GetSubObjCount(); ++m) {
    const OzmSubObjType_c *pMember = pType->GetSubObj(m);
    const uint16_t uType = pMember->GetTypeID();
    char *pValue = (char *)pObj + pMember->GetOffset();
    if (IsKind(uType, oKinds.uObjRef)) {
      int64_t &rID = *reinterpret_cast<int64_t *>(pValue);
      rID = MapReference(m_nSourceThreadID, rID, pSourceScope, pTargetScope, &nThread);
    } else if (IsKind(uType, oKinds.uFullID)) {
      OzmFullObjID_g &rID = *reinterpret_cast<OzmFullObjID_g *>(pValue);
      rID.nObjID = MapReference(rID.nThreadID, rID.nObjID, pSourceScope, pTargetScope, &nThread);
      rID.nThreadID = nThread;
    } else if (IsKind(uType, oKinds.uObjRefList) || IsKind(uType, oKinds.uFullIDList)) {
      auto *pList = reinterpret_cast<OzmGrowingListBase_c *>(pValue);
      const bool isFull = IsKind(uType, oKinds.uFullIDList);
      if (pList->GetElementSize() != (isFull ? (int32_t)sizeof(OzmFullObjID_g) : (int32_t)sizeof(int64_t)))
        continue;
      for (int32_t i = 0; i < pList->GetCount(); ++i) {
        if (isFull) {
          OzmFullObjID_g &rID = *static_cast<OzmFullObjID_g *>(pList->GetItemAddress(i));
          rID.nObjID = MapReference(rID.nThreadID, rID.nObjID, pSourceScope, pTargetScope, &nThread);
          rID.nThreadID = nThread;
        } else {
          int64_t &rID = *static_cast<int64_t *>(pList->GetItemAddress(i));
          rID = MapReference(m_nSourceThreadID, rID, pSourceScope, pTargetScope, &nThread);
        }
      }
    }
  }
  if (!isWithChildren) return;
  for (int32_t c = 0; c < pObj->GetObjRefContainerCount(); ++c) {
    OzmStrongObjRefContainer_c *pList = pObj->GetObjRefContainer(c);
    for (int32_t i = 0; i < pList->GetNumObjs(); ++i)
      RewriteReferences(pList->GetObjAt(i), true, pSourceScope, pTargetScope);
  }
}

void ChangeOzmObjID::Call(OzmObj_c *pObj)
{
  pObj->oSelf = m_pMap->MapID(pObj->oSelf);
}

OzmObj_c *OzmObj_LookUpOzmObj(int64_t nObjID)
{
  return OzmObj_GetOzmObjByID(nObjID);
}
