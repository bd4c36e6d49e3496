#include "2_SceneObjects/OzmRemoteObjRef.h"

#include "2_Misc/OzmSystem.h"
#include "2_OzmVFS/OzmWorkgroupInfo.h"
#include "2_SceneObjects/OzmSceneObjInfo.h"
#include "4_ObjectModel/OzmECPost.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmEventRelay.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmGrowingListSubObj.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjStoreParser.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmSubObjType.h"

#include <cstddef>
#include <cstring>
#include <string>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

constexpr int64_t c_nThreadObjID = 1000003; // each thread's own thread object
constexpr uint32_t c_uStaleMs = 3000;
uint16_t g_uRefType = 0;

int64_t LocalThread(int64_t nThreadID)
{
  return nThreadID == -1 ? OzmObj_GetCurrentThreadID() : nThreadID;
}

bool IsSameFullID(const OzmFullObjID_g &a, const OzmFullObjID_g &b)
{
  return a.nObjID == b.nObjID && LocalThread(a.nThreadID) == LocalThread(b.nThreadID);
}

OzmRemoteObjRef_c *RefOfValue(void *pValue)
{
  return reinterpret_cast<OzmRemoteObjRef_c *>(static_cast<char *>(pValue) -
                                               offsetof(OzmRemoteObjRef_c, gObj));
}

// The remote reference member of the object's type whose value lies at the displacement; null when none.
const OzmSubObjType_c *FindRefMember(const OzmObj_c *pObj, int64_t nDisplacement)
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(pObj->GetOzmObjType());
  for (int32_t i = 0; pType && i < pType->GetPropertyCount(); ++i) {
    const auto *p = dynamic_cast<const OzmSubObjType_c *>(pType->GetProperty(i));
    if (p && p->GetOffset() == nDisplacement && p->GetTypeID() == g_uRefType) return p;
  }
  return nullptr;
}

void SubscribeOwner(OzmObj_c *pOwner, const OzmFullObjID_g &g, bool isSubscribe)
{
  for (const uint16_t uEvent :
       {OzmECBeginDelete_c::GetEventType(), OzmECNotifyOzmObjIDHasChanged_c::GetEventType()}) {
    if (OzmObj_IsLocalThreadID(g.nThreadID)) {
      if (isSubscribe)
        OzmEventRelay_SubscribeToObjID(g.nObjID, uEvent, OZMEVENTRELAY_PHASE_AFTER, pOwner, "OzmRemoteObjRef",
                                       0);
      else
        OzmEventRelay_UnsubscribeFromObjID(g.nObjID, uEvent, OZMEVENTRELAY_PHASE_AFTER, pOwner, 0);
    } else if (isSubscribe) {
      OzmFullObjID_SendSubscribe(g, uEvent, OZMEVENTRELAY_PHASE_AFTER, pOwner);
    } else {
      OzmFullObjID_SendUnSubscribe(g, uEvent, OZMEVENTRELAY_PHASE_AFTER, pOwner);
    }
  }
}

void OnValueEndCreate(void *pValue, uint16_t, OzmEC_c *)
{
  RefOfValue(pValue)->Reset();
}

void UpdateAndNotify(OzmObj_c *pObj)
{
  OzmReusableEC_tc<OzmECUpdateInternalData_c> oUpdate;
  OzmObj_UpdateInternalData(pObj, oUpdate.Get());
  if (OzmObj_GetOzmObjByID(OzmObj_GetOzmObjID(pObj)) == pObj) OzmObj_NotifyChange(pObj, 1);
}

void OnRequestList(OzmObj_c *, OzmEC_c *pContext)
{
  auto *pRequest = dynamic_cast<OzmECRequestRemoteObjDescList_c *>(pContext);
  if (!pRequest) return;
  const uint16_t uBase = OzmObjType_FindIDByName(pRequest->cBaseObjType.GetNonNullBuffer(), 1);
  if (!uBase) return;
  OzmECDeliverRemoteObjDescList_c oDelivery;
  oDelivery.iReplyToDisplacement = pRequest->iReplyToDisplacement;
  OzmString_c cPrefix;
  const int64_t nThread = OzmObj_GetCurrentThreadID();
  if (pRequest->gReplyTo.nThreadID != -1 && !OzmObj_IsLocalThreadID(pRequest->gReplyTo.nThreadID)) {
    OzmWorkgroupInfo_AppendThreadPath((uint64_t)nThread, cPrefix);
    cPrefix.Add("/");
  }
  for (int32_t i = 0; i < OzmObj_GetObjCountOfKind(uBase); ++i) {
    OzmObj_c *pCandidate = OzmObj_GetObjOfKind(uBase, i);
    if (!pCandidate || OzmObj_GetOzmObjID(pCandidate) == pRequest->gReplyTo.nObjID) continue;
    OzmRemoteObjDesc_c *pDesc = oDelivery.lcRemoteObjDesc.AddNew();
    pDesc->gObj.Set(nThread, OzmObj_GetOzmObjID(pCandidate));
    OzmString_c cName;
    pCandidate->GetTypeDisplayName(&cName);
    pDesc->cVisibleName = cPrefix;
    pDesc->cVisibleName.Add(cName.GetNonNullBuffer());
  }
  if (oDelivery.lcRemoteObjDesc.GetCount())
    OzmFullObjID_SendEvent(pRequest->gReplyTo, OzmECDeliverRemoteObjDescList_c::GetEventType(), &oDelivery);
}

void OnDeliverList(OzmObj_c *pObj, OzmEC_c *pContext)
{
  auto *pDelivery = dynamic_cast<OzmECDeliverRemoteObjDescList_c *>(pContext);
  if (!pDelivery || !pDelivery->lcRemoteObjDesc.GetCount()) return;
  if (!FindRefMember(pObj, pDelivery->iReplyToDisplacement)) return; // not a member of this object
  OzmRemoteObjRef_c *pRef = RefOfValue(reinterpret_cast<char *>(pObj) + pDelivery->iReplyToDisplacement);
  bool isChanged = false;
  for (int32_t i = 0; i < pDelivery->lcRemoteObjDesc.GetCount(); ++i) {
    OzmRemoteObjDesc_c oDesc = pDelivery->lcRemoteObjDesc[i];
    if (OzmObj_IsLocalThreadID(oDesc.gObj.nThreadID)) oDesc.gObj.nThreadID = -1;
    OzmRemoteObjDesc_c *pKnown = nullptr;
    for (int32_t k = 0; k < pRef->lcCandidates.GetCount() && !pKnown; ++k)
      if (IsSameFullID(pRef->lcCandidates[k].gObj, oDesc.gObj)) pKnown = &pRef->lcCandidates[k];
    if (!pKnown) {
      pRef->lcCandidates.Append(oDesc);
      pRef->Subscribe(oDesc);
      isChanged = true;
    } else if (!pKnown->cVisibleName.IsEqual(oDesc.cVisibleName)) {
      pKnown->cVisibleName = oDesc.cVisibleName;
      isChanged = true;
    }
  }
  if (!isChanged) return;
  if (OzmObj_c *pOwner = pRef->GetOwner()) UpdateAndNotify(pOwner);
}

void OnChangeRefCount(OzmObj_c *pObj, OzmEC_c *)
{
  UpdateAndNotify(pObj);
}

} // namespace

// --- The member ------------------------------------------------------------------------------------------

OzmRemoteObjRef_c::OzmRemoteObjRef_c() = default;
OzmRemoteObjRef_c::~OzmRemoteObjRef_c() = default;

void OzmRemoteObjRef_c::RegisterMember(const char *szOwnerType, int32_t nPosition, const char *szInternalName,
                                       const char *szDisplayName, const char *szDescription, int32_t nFlags,
                                       const char *szCategory, OzmRemoteObjRefSubObjContext_c *pContext)
{
  OzmObjType_AddSubObj(szOwnerType, "OzmRemoteObjRef", nPosition + (int32_t)offsetof(OzmRemoteObjRef_c, gObj),
                       szInternalName, szDisplayName, szDescription, nFlags, szCategory, pContext, nullptr);
  const std::string sName = std::string(szInternalName) + "Present";
  const std::string sDisplay = std::string(szDisplayName) + " (available)";
  const std::string sDescription =
      std::string("This is a list of the available object references currently available for the '") +
      szDisplayName + "' parameter";
  OzmObjType_AddSubObj(szOwnerType, "OzmRemoteObjDescGrowingList",
                       nPosition + (int32_t)offsetof(OzmRemoteObjRef_c, lcCandidates), sName.c_str(),
                       sDisplay.c_str(), sDescription.c_str(), 516, szCategory, nullptr, nullptr);
}

void OzmRemoteObjRef_c::Reset()
{
  gObj.Set(-1, -1);
  gPrevious.Set(-1, -1);
  nOwnerID = -1;
  nDisplacement = -1;
  pMemberContext = nullptr;
  uLastRequestMs = 0;
  isInUpdate = 0;
}

void OzmRemoteObjRef_c::ResolveOwner()
{
  if (nOwnerID != -1 && nDisplacement > 0) return;
  int64_t nOffset = 0;
  OzmObj_c *pOwner = OzmObjList_FindOwnerOfAddress(&gObj, &nOffset); // fatal when none: an engine fault
  nOwnerID = OzmObj_GetOzmObjID(pOwner);
  nDisplacement = (int32_t)nOffset;
  const OzmSubObjType_c *pMember = FindRefMember(pOwner, nOffset);
  pMemberContext =
      pMember ? dynamic_cast<const OzmRemoteObjRefSubObjContext_c *>(pMember->GetTypeContext()) : nullptr;
}

OzmObj_c *OzmRemoteObjRef_c::GetOwner()
{
  ResolveOwner();
  return OzmObj_GetOzmObjByID(nOwnerID);
}

void OzmRemoteObjRef_c::RequestList()
{
  ResolveOwner();
  uLastRequestMs = OzmTime_GetMilliseconds();
  if (!uLastRequestMs) uLastRequestMs = 1; // 0 means never
  OzmWorkgroupThreadInfoPtrList_t lpcThreads;
  OzmWorkgroupInfo_CollectThreads(lpcThreads);
  const int64_t nThread = OzmObj_GetCurrentThreadID();
  for (int32_t i = 0; i < lpcThreads.GetCount(); ++i) {
    const OzmWorkgroupThreadInfo_c *pThread = lpcThreads[i];
    if (!pThread || strcmp(pThread->cName.GetNonNullBuffer(), "Main thread") != 0) continue;
    OzmECRequestRemoteObjDescList_c oRequest;
    oRequest.cBaseObjType.Assign(
        pMemberContext && pMemberContext->szBaseObjType ? pMemberContext->szBaseObjType : "");
    oRequest.gReplyTo.Set(nThread, nOwnerID);
    oRequest.iReplyToDisplacement = nDisplacement;
    const OzmFullObjID_g gTarget((int64_t)pThread->uThreadID, c_nThreadObjID);
    if (OzmObj_IsLocalThreadID(gTarget.nThreadID))
      OzmEC_c::TriggerOnObjID(&oRequest, c_nThreadObjID, 1);
    else
      OzmFullObjID_PostEvent(gTarget, OzmECRequestRemoteObjDescList_c::GetEventType(), &oRequest, 1, nullptr);
  }
}

void OzmRemoteObjRef_c::RequestListIfStale()
{
  if (OzmObjStore_IsParseStringInProgress()) return; // objects being read from text ask later
  if (uLastRequestMs == 0 || (uint32_t)(OzmTime_GetMilliseconds() - uLastRequestMs) > c_uStaleMs)
    RequestList();
}

void OzmRemoteObjRef_c::Update()
{
  if (isInUpdate) return;
  isInUpdate = 1;
  SyncRefCounts();
  RequestListIfStale();
  isInUpdate = 0;
}

void OzmRemoteObjRef_c::SyncRefCounts()
{
  if (IsSameFullID(gObj, gPrevious)) return;
  ResolveOwner();
  const OzmFullObjID_g gUser(OzmObj_GetCurrentThreadID(), nOwnerID);
  for (const bool isIncrement : {false, true}) {
    const OzmFullObjID_g &gTarget = isIncrement ? gObj : gPrevious;
    if (gTarget.nObjID == -1) continue;
    OzmECChangeRemoteObjRefCount_c oChange;
    oChange.gUser = gUser;
    oChange.iUserDisplacement = nDisplacement;
    oChange.isIncRefCount = isIncrement ? 1 : 0;
    const OzmFullObjID_g gTo(LocalThread(gTarget.nThreadID), gTarget.nObjID);
    OzmFullObjID_PostEvent(gTo, OzmECChangeRemoteObjRefCount_c::GetEventType(), &oChange, 1, nullptr);
  }
  gPrevious = gObj;
}

void OzmRemoteObjRef_c::Subscribe(const OzmRemoteObjDesc_c &rCandidate)
{
  const OzmFullObjID_g g(LocalThread(rCandidate.gObj.nThreadID), rCandidate.gObj.nObjID);
  for (int32_t i = 0; i < lgSubscribe.GetCount(); ++i)
    if (IsSameFullID(lgSubscribe[i], g)) return;
  OzmObj_c *pOwner = GetOwner();
  if (!pOwner) return;
  SubscribeOwner(pOwner, g, true);
  lgSubscribe.Append(g);
}

void OzmRemoteObjRef_c::UnsubscribeAll()
{
  OzmObj_c *pOwner = GetOwner();
  for (int32_t i = 0; pOwner && i < lgSubscribe.GetCount(); ++i)
    SubscribeOwner(pOwner, lgSubscribe[i], false);
  lgSubscribe.Clear();
}

void OzmRemoteObjRef_c::RemoveCandidate(const OzmFullObjID_g &gObject)
{
  for (int32_t i = 0; i < lcCandidates.GetCount(); ++i)
    if (IsSameFullID(lcCandidates[i].gObj, gObject)) {
      lcCandidates.RemoveAt(i);
      break;
    }
  for (int32_t i = 0; i < lgSubscribe.GetCount(); ++i)
    if (IsSameFullID(lgSubscribe[i], gObject)) {
      if (OzmObj_c *pOwner = GetOwner()) SubscribeOwner(pOwner, lgSubscribe[i], false);
      lgSubscribe.RemoveAt(i);
      break;
    }
}

// --- Contexts ----------------------------------------------------------------------------------------------

void OzmECRequestRemoteObjDescList_c::RegisterProperties()
{
  typedef OzmECRequestRemoteObjDescList_c C;
  OzmObjType_AddSubObj(GetTypeName(), "OzmString", (int32_t)offsetof(C, cBaseObjType), "cBaseObjType",
                       "Base object type",
                       "This property describes the base object type that any potential object must be of", 0,
                       "Behavior", nullptr, nullptr);
  OzmObjType_AddSubObj(GetTypeName(), "I32", (int32_t)offsetof(C, iReplyToDisplacement),
                       "iReplyToDisplacement", "iReplyToDisplacement", "iReplyToDisplacement", 0, "Behavior",
                       nullptr, nullptr);
}

void OzmECDeliverRemoteObjDescList_c::RegisterProperties()
{
  typedef OzmECDeliverRemoteObjDescList_c C;
  OzmObjType_AddSubObj(GetTypeName(), "I32", (int32_t)offsetof(C, iReplyToDisplacement),
                       "iReplyToDisplacement", "iReplyToDisplacement", "iReplyToDisplacement", 0, "Behavior",
                       nullptr, nullptr);
  OzmObjType_AddSubObj(GetTypeName(), "OzmRemoteObjDescGrowingList", (int32_t)offsetof(C, lcRemoteObjDesc),
                       "lcRemoteObjDesc", "lcOzmRemoteObjDesc", "lcOzmRemoteObjDesc", 0, "Behavior", nullptr,
                       nullptr);
}

void OzmECChangeRemoteObjRefCount_c::RegisterProperties()
{
  typedef OzmECChangeRemoteObjRefCount_c C;
  OzmObjType_AddSubObj(GetTypeName(), "OzmFullObjID", (int32_t)offsetof(C, gUser), "gUser", "gUser", "gUser",
                       0, "Behavior", nullptr, nullptr);
  OzmObjType_AddSubObj(GetTypeName(), "I32", (int32_t)offsetof(C, iUserDisplacement), "iUserDisplacement",
                       "iUserDisplacement", "iUserDisplacement", 0, "Behavior", nullptr, nullptr);
  OzmObjType_AddSubObj(GetTypeName(), "BOOL", (int32_t)offsetof(C, isIncRefCount), "isIncRefCount",
                       "isIncRefCount", "isIncRefCount", 0, "Behavior", nullptr, nullptr);
}

// --- Registration ------------------------------------------------------------------------------------------

namespace {

void OnCopyDesc(void *pValue, uint16_t, OzmEC_c *pContext)
{
  const auto *pCopy = static_cast<const OzmECCopySubObj_c *>(pContext);
  if (!pCopy) return;
  if (pCopy->isConstruct) new (pValue) OzmRemoteObjDesc_c();
  if (pCopy->pSource == pValue) return;
  *static_cast<OzmRemoteObjDesc_c *>(pValue) =
      pCopy->pSource ? *static_cast<const OzmRemoteObjDesc_c *>(pCopy->pSource) : OzmRemoteObjDesc_c();
}

} // namespace

void OzmRemoteObjRef_RegisterTypes()
{
  typedef OzmRemoteObjDesc_c D;
  const uint16_t uDesc = OzmObjType_Register("OzmRemoteObjDesc", "OzmSubObject", (uint32_t)sizeof(D),
                                             "Remote object description", "Remote object descriptions",
                                             "A description of a remote object", "MiscObjects", nullptr);
  OzmObjType_SetTypeEventHandlerByID(uDesc, OzmECCopySubObj_c::GetEventType(), &OnCopyDesc);
  OzmObjType_AddSubObj("OzmRemoteObjDesc", "OzmFullObjID", (int32_t)offsetof(D, gObj), "gObj", "Object ID",
                       "This property defines the thread ID/object ID of the remote object", 0, "Behavior",
                       nullptr, nullptr);
  OzmObjType_AddSubObj(
      "OzmRemoteObjDesc", "OzmString", (int32_t)offsetof(D, cVisibleName), "cVisibleName", "Name",
      "This property contains the visible name of the remote object, i.e. the one used in e.g. the "
      "application GUI",
      0, "Behavior", nullptr, nullptr);
  OzmGrowingList_RegisterValueListKind("OzmRemoteObjDescGrowingList", "OzmGrowingList",
                                       "Remote object description list", "Remote object description lists",
                                       "List of remote object descriptions", "OzmRemoteObjDesc");
  OzmECRequestRemoteObjDescList_c::RegisterClassWithBase("RequestRemoteObjDescList", "", "ProxyLib",
                                                         "OzmECTwoWay");
  OzmECDeliverRemoteObjDescList_c::RegisterClass("DeliverRemoteObjDescList", "", "ProxyLib");
  OzmECChangeRemoteObjRefCount_c::RegisterClass("ChangeRemoteObjRefCount", "", "ProxyLib");
  g_uRefType = OzmObjType_Register("OzmRemoteObjRef", "OzmFullObjID", (uint32_t)sizeof(OzmFullObjID_g),
                                   "Remote object reference", "Remote object references",
                                   "Remote object reference", "", nullptr);
  OzmObjType_SetTypeEventHandlerByID(g_uRefType, OzmECEndCreate_c::GetEventType(), &OnValueEndCreate);
  const uint16_t uRoot = OzmObjType_FindIDByName("OzmObj", 0);
  OzmObjType_SetEventHandlerByID(uRoot, OzmECRequestRemoteObjDescList_c::GetEventType(), &OnRequestList);
  OzmObjType_SetEventHandlerByID(uRoot, OzmECDeliverRemoteObjDescList_c::GetEventType(), &OnDeliverList);
  OzmObjType_SetEventHandlerByID(uRoot, OzmECChangeRemoteObjRefCount_c::GetEventType(), &OnChangeRefCount);
  if (OzmBmp_c *pIcon = OzmSceneObj_GetStockIcon(22))
    OzmObjType_GetObjType(g_uRefType)->SetIcons(pIcon, nullptr);
}

void OzmRemoteObjRef_UnregisterTypes()
{
  if (const uint16_t uRoot = OzmObjType_FindIDByName("OzmObj", 1))
    for (const uint16_t uEvent :
         {OzmECRequestRemoteObjDescList_c::GetEventType(), OzmECDeliverRemoteObjDescList_c::GetEventType(),
          OzmECChangeRemoteObjRefCount_c::GetEventType()})
      if (uEvent) OzmObjType_SetEventHandlerByID(uRoot, uEvent, nullptr);
  if (g_uRefType && OzmObjType_GetObjType(g_uRefType)) OzmObjType_Unregister(&g_uRefType, 0);
  g_uRefType = 0;
  OzmECRequestRemoteObjDescList_c::UnregisterClass();
  OzmECDeliverRemoteObjDescList_c::UnregisterClass();
  OzmECChangeRemoteObjRefCount_c::UnregisterClass();
  for (const char *szType : {"OzmRemoteObjDescGrowingList", "OzmRemoteObjDesc"})
    if (OzmObjType_FindIDByName(szType, 1)) OzmObjType_UnregisterByName(szType, 0);
}
