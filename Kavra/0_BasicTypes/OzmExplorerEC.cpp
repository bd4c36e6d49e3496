#include "0_BasicTypes/OzmExplorerEC.h"

#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "9_Graphics/OzmBmpStock.h"

#include <atomic>
#include <cstddef>
#include <cstring>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

std::atomic<int32_t> g_nLiveRequests{0};
std::atomic<int32_t> g_nHighestRequests{0};

void CountRequest()
{
  const int32_t n = ++g_nLiveRequests;
  int32_t nHighest = g_nHighestRequests.load();
  while (n > nHighest && !g_nHighestRequests.compare_exchange_weak(nHighest, n)) {
  }
}

constexpr int32_t c_nFindEvents = 5;
const char *const c_aszFindEvents[c_nFindEvents] = {
    "FindOzmObjData", "FindOzmSubObjData", "FindOzmSubObjCategoryData", "FindFileData", "FindFolderData"};
uint16_t g_auFindEvents[c_nFindEvents] = {};
uint16_t g_uCategoryType = 0;

constexpr int32_t c_nHeadingSortPriority = 1000000;
constexpr int32_t c_nStockCheckYes = 13; // then "no", radio "yes", radio "no"

void AddMember(const char *szOwner, const char *szValueType, size_t nOffset, const char *szName,
               const char *szDisplay = nullptr, int32_t nFlags = 0)
{
  OzmObjType_AddSubObj(szOwner, szValueType, (int32_t)nOffset, szName, szDisplay ? szDisplay : szName, szName,
                       nFlags, "Behavior", nullptr, nullptr);
}

} // namespace

OzmECRequestExplorerNodeData_c::OzmECRequestExplorerNodeData_c()
{
  CountRequest();
}

OzmECRequestExplorerNodeData_c::OzmECRequestExplorerNodeData_c(const OzmECRequestExplorerNodeData_c &rOther)
    : OzmEC_tc<OzmECRequestExplorerNodeData_c, OzmECTwoWay_c>(rOther), cOzmRL(rOther.cOzmRL),
      eOzmRLContext(rOther.eOzmRLContext), uRequestNodeData(rOther.uRequestNodeData),
      nWantedBmpSize(rOther.nWantedBmpSize), uWantedTransparentColor(rOther.uWantedTransparentColor),
      isRootNode(rOther.isRootNode), isAddFullObjState(rOther.isAddFullObjState),
      eWantedObjType(rOther.eWantedObjType), uRequestID(rOther.uRequestID)
{
  CountRequest();
}

OzmECRequestExplorerNodeData_c::~OzmECRequestExplorerNodeData_c()
{
  --g_nLiveRequests;
}

int32_t OzmECRequestExplorerNodeData_c::GetLiveCount()
{
  return g_nLiveRequests.load();
}

int32_t OzmECRequestExplorerNodeData_c::GetHighestCount()
{
  return g_nHighestRequests.load();
}

void OzmECRequestExplorerNodeData_c::RegisterProperties()
{
  typedef OzmECRequestExplorerNodeData_c C;
  const char *szType = GetTypeName();
  AddMember(szType, "OzmRL", offsetof(C, cOzmRL), "cOzmRL");
  AddMember(szType, "U32", offsetof(C, uRequestNodeData), "uRequestNodeData");
  AddMember(szType, "N32", offsetof(C, nWantedBmpSize), "nWantedBmpSize");
  AddMember(szType, "U32", offsetof(C, uWantedTransparentColor), "uWantedTransparentColor");
  AddMember(szType, "N32", offsetof(C, eOzmRLContext), "eOzmRLContext");
  AddMember(szType, "BOOL", offsetof(C, isRootNode), "isRootNode");
  AddMember(szType, "BOOL", offsetof(C, isAddFullObjState), "isAddFullObjState");
  AddMember(szType, "OzmObjType", offsetof(C, eWantedObjType), "eWantedObjType");
  AddMember(szType, "U64", offsetof(C, uRequestID), "uRequestID", nullptr, 8);
}

void OzmECDeliverExplorerNodeData_c::RegisterProperties()
{
  typedef OzmECDeliverExplorerNodeData_c C;
  const char *szType = GetTypeName();
  AddMember(szType, "OzmObjType", offsetof(C, eForceObjTypeRedraw), "eForceObjTypeRedraw");
  AddMember(szType, "OzmString", offsetof(C, cName), "cName");
  AddMember(szType, "OzmString", offsetof(C, cToolTip), "cToolTip");
  AddMember(szType, "BOOL", offsetof(C, isAnyChildren), "isAnyChildren");
  AddMember(szType, "BOOL", offsetof(C, isEnabled), "isEnabled");
  AddMember(szType, "I32", offsetof(C, eOzmRLEventsCheckmark), "eOzmRLEventsCheckmark");
  AddMember(szType, "U32", offsetof(C, uRequestNodeData), "uRequestNodeData");
  AddMember(szType, "OzmString", offsetof(C, cFullObjState), "cFullObjState");
  AddMember(szType, "OzmString", offsetof(C, cBinaryContent), "cBinaryContent");
  AddMember(szType, "BOOL", offsetof(C, isForceAddFullObjState), "isForceAddFullObjState");
  AddMember(szType, "OzmRL", offsetof(C, cParent), "cParent");
  AddMember(szType, "OzmRLGrowingList", offsetof(C, lcOzmRLChild), "lcOzmRLChild", "cOzmRLGrowingListChild");
  AddMember(szType, "U64", offsetof(C, uRequestID), "uRequestID", nullptr, 8);
  AddMember(szType, "N32", offsetof(C, nUpdateOzmRLChildListInterval), "nUpdateOzmRLChildListInterval",
            "Child list timeout", 8);
  AddMember(szType, "OzmNameValuePairGrowingList", offsetof(C, lcNameValuePair), "lcNameValuePair");
}

OzmECEndFindOzmSubObjNameValueStatus_c::OzmECEndFindOzmSubObjNameValueStatus_c(
    const OzmECBeginFindOzmSubObjNameValueStatus_c &rBegin)
    : eStatus(rBegin.eStatus), pDescriptor(rBegin.pDescriptor), nAutoReloadTime(rBegin.nAutoReloadTime)
{
  cText.Assign(rBegin.cText.GetNonNullBuffer());
}

void OzmExplorerEC_RegisterTypes()
{
  g_uCategoryType = OzmObjType_Register("OzmSubObjCategory", "OzmSubObject", 0, "OzmSubObjCategory",
                                        "OzmSubObjCategories", "OzmSubObjCategories", "", nullptr);
  OzmECRequestExplorerNodeData_c::RegisterClassWithBase("RequestExplorerNodeData", "", "ProxyLib",
                                                        "OzmECTwoWay");
  OzmECDeliverExplorerNodeData_c::RegisterClass("DeliverExplorerNodeData", "");
  OzmECPrepareForFindOzmObjData_c::RegisterClass("PrepareForFindOzmObjData", "");
  OzmECGetSubObjIcon_c::RegisterClass("GetSubObjIcon", "");
  OzmECSerializeExplorerTableCell_c::RegisterClass("SerializeExplorerTableCell", "");
  OzmECBeginFindOzmSubObjNameValueStatus_c::RegisterClass("BeginFindOzmSubObjNameValueStatus", "");
  OzmECEndFindOzmSubObjNameValueStatus_c::RegisterClass("EndFindOzmSubObjNameValueStatus", "");
  OzmECFindExplorerNodeData_c::RegisterClassWithBase("FindExplorerNodeData", "", "ProxyLib", "OzmECTwoWay");
  for (int32_t i = 0; i < c_nFindEvents; ++i)
    g_auFindEvents[i] = OzmEventType_RegisterWithBaseContext(c_aszFindEvents[i]);
}

void OzmExplorerEC_UnregisterTypes()
{
  for (int32_t i = c_nFindEvents - 1; i >= 0; --i)
    if (g_auFindEvents[i]) OzmEventType_Unregister(&g_auFindEvents[i]);
  OzmECFindExplorerNodeData_c::UnregisterClass();
  OzmECEndFindOzmSubObjNameValueStatus_c::UnregisterClass();
  OzmECBeginFindOzmSubObjNameValueStatus_c::UnregisterClass();
  OzmECSerializeExplorerTableCell_c::UnregisterClass();
  OzmECGetSubObjIcon_c::UnregisterClass();
  OzmECPrepareForFindOzmObjData_c::UnregisterClass();
  OzmECDeliverExplorerNodeData_c::UnregisterClass();
  OzmECRequestExplorerNodeData_c::UnregisterClass();
  if (g_uCategoryType && OzmObjType_GetObjType(g_uCategoryType)) OzmObjType_Unregister(&g_uCategoryType, 0);
  g_uCategoryType = 0;
}

uint16_t OzmExplorerEC_GetFindOzmObjDataEvent()
{
  return g_auFindEvents[0];
}
uint16_t OzmExplorerEC_GetFindOzmSubObjDataEvent()
{
  return g_auFindEvents[1];
}
uint16_t OzmExplorerEC_GetFindOzmSubObjCategoryDataEvent()
{
  return g_auFindEvents[2];
}
uint16_t OzmExplorerEC_GetFindFileDataEvent()
{
  return g_auFindEvents[3];
}
uint16_t OzmExplorerEC_GetFindFolderDataEvent()
{
  return g_auFindEvents[4];
}

const OzmBmp_c *OzmExplorerEC_GetCheckmarkIcon(int32_t eCheckmark)
{
  if (eCheckmark < 1 || eCheckmark > 4) return nullptr;
  return OzmBmp_GetStockBitmap(c_nStockCheckYes + eCheckmark - 1);
}

void OzmExplorerEC_DeliverChildren(OzmECDeliverExplorerNodeData_c *pDelivery, OzmObj_c *pObj)
{
  if (!pDelivery || !pDelivery->pRequest || !pObj) return;
  const uint32_t uWanted = pDelivery->pRequest->uRequestNodeData;
  if (!(uWanted & (OZMEXPLORER_WANT_ANY_CHILDREN | OZMEXPLORER_WANT_CHILD_LIST))) return;
  for (int32_t c = 0; c < pObj->GetObjRefContainerCount(); ++c) {
    const OzmObjChildList_c *pList = pObj->GetObjRefContainer(c);
    for (int32_t i = 0; i < pList->GetCount(); ++i) {
      const OzmObj_c *pChild = pList->GetAt(i);
      if (!pChild || !pChild->IsUserVisible()) continue;
      if (uWanted & OZMEXPLORER_WANT_ANY_CHILDREN) pDelivery->isAnyChildren = 1;
      if (!(uWanted & OZMEXPLORER_WANT_CHILD_LIST)) return;
      pDelivery->lcOzmRLChild.Append(OzmRL_c(pChild));
    }
  }
}

void OzmExplorerEC_DeliverNameAndToolTip(OzmECDeliverExplorerNodeData_c *pDelivery, const OzmObj_c *pObj)
{
  if (!pDelivery || !pDelivery->pRequest || !pObj) return;
  const uint32_t uWanted = pDelivery->pRequest->uRequestNodeData;
  if (uWanted & OZMEXPLORER_WANT_NAME) pObj->GetTypeDisplayName(&pDelivery->cName);
  if (uWanted & OZMEXPLORER_WANT_TOOLTIP) {
    const OzmObjType_c *pType = OzmObjType_GetObjType(pObj->GetOzmObjType());
    pDelivery->cToolTip.Assign(pType ? pType->GetDescription() : "");
  }
}

int32_t OzmExplorerEC_FindOrAddHeading(OzmECDeliverExplorerNodeData_c *pDelivery, const char *szContext,
                                       const char *szVisibleName, const OzmObj_c *pObj)
{
  OzmNameValuePairGrowingList_c &rRows = pDelivery->lcNameValuePair;
  const char *szWanted = szContext ? szContext : "";
  for (int32_t i = 0; i < rRows.GetCount(); ++i)
    if (std::strcmp(rRows[i].cOzmRLContext.GetNonNullBuffer(), szWanted) == 0) return i;
  OzmNameValuePair_c *pRow = rRows.AddNew();
  pRow->InitAsHeading(szWanted, szVisibleName, pObj);
  pRow->SetSortPriority(c_nHeadingSortPriority);
  return rRows.GetCount() - 1;
}

void OzmExplorerEC_IndentRows(OzmECDeliverExplorerNodeData_c *pDelivery)
{
  OzmNameValuePairGrowingList_c &rRows = pDelivery->lcNameValuePair;
  const uint32_t eView = pDelivery->pRequest ? pDelivery->pRequest->eOzmRLContext : OZMEXPLORER_VIEW_NONE;
  const bool isAll = eView == OZMEXPLORER_VIEW_PROPERTIES || eView == OZMEXPLORER_VIEW_CUSTOM;
  const int32_t nTreated = isAll ? rRows.GetCount() : (rRows.GetCount() > 0 ? 1 : 0);
  for (int32_t i = 0; i < nTreated; ++i) {
    OzmNameValuePair_c &rRow = rRows[i];
    const int32_t iParent = rRow.iNameValuePairParentThisRL;
    // A parent index outside the list (rows may come from a client) leaves the row as it is.
    if (rRow.nIndent >= 0 || iParent < 0 || iParent >= rRows.GetCount()) continue;
    const int32_t nParentIndent = rRows[iParent].nIndent;
    rRow.nIndent = nParentIndent < 0 ? 1 : nParentIndent + 1;
  }
}
