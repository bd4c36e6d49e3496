#include "4_ObjectModel/OzmBaseLibraryTypes.h"

#include "2_Misc/OzmDebug.h"
#include "3_Collections/OzmPolyline.h"
#include "3_Collections/OzmSplineCurve.h"
#include "3_Collections/OzmSplineSurface.h"
#include "4_ObjectModel/OzmAtomicSubObj.h"
#include "4_ObjectModel/OzmColorSubObj.h"
#include "4_ObjectModel/OzmCompoundSubObj.h"
#include "4_ObjectModel/OzmECSubObjChanged.h"
#include "4_ObjectModel/OzmFullObjID.h"
#include "4_ObjectModel/OzmGrowingListBLOBSubObj.h"
#include "4_ObjectModel/OzmGrowingListSubObj.h"
#include "4_ObjectModel/OzmIntArraySubObj.h"
#include "4_ObjectModel/OzmECSerialization.h"
#include "4_ObjectModel/OzmMapSubObject.h"
#include "4_ObjectModel/OzmValueListSubObj.h"
#include "4_ObjectModel/OzmBLOBSubObj.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmECEditMode.h"
#include "4_ObjectModel/OzmECException.h"
#include "4_ObjectModel/OzmECGetOzmSubObjInterface.h"
#include "4_ObjectModel/OzmECObjModel.h"
#include "4_ObjectModel/OzmECProxySubscriptionChange.h"
#include "4_ObjectModel/OzmECStrongObjRefList.h"
#include "4_ObjectModel/OzmECSubscribe.h"
#include "4_ObjectModel/OzmEnum.h"
#include "4_ObjectModel/OzmEventRelay.h"
#include "4_ObjectModel/OzmFileNameSubObj.h"
#include "4_ObjectModel/OzmMenu.h"
#include "4_ObjectModel/OzmObjFunctions.h"
#include "4_ObjectModel/OzmObjThreadInbox.h"
#include "4_ObjectModel/OzmWorkgroupTopologyObj.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmObjTypeStandIn.h"
#include "4_ObjectModel/OzmProfileObj.h"
#include "4_ObjectModel/OzmProxyEventObj.h"
#include "4_ObjectModel/OzmStringSubObj.h"
#include "4_ObjectModel/OzmStrongObjRef.h"
#include "4_ObjectModel/OzmSubObjTypeContext.h"
#include "4_ObjectModel/OzmTest.h"
#include "4_ObjectModel/OzmTestRunner.h"
#include "4_ObjectModel/OzmTimeSubObj.h"
#include "4_ObjectModel/OzmWorkerThreadObj.h"
#include "9_Graphics/OzmBmpTypes.h"

static const char *const c_szSource = "4_ObjectModel\\OzmBaseLibraryTypes";

namespace {

void RegisterWorkerThreadObj()
{
  OzmWorkerThreadObj_Register();
}

void RegisterStrongObjRefKind()
{
  OzmStrongObjRef_RegisterKind();
}

void RegisterThreadInbox()
{
  OzmObjThreadInbox_RegisterType();
}

// The subscription contexts, then the object-level handlers that act on them.
void RegisterSubscribeContexts()
{
  OzmECSubscribe_RegisterClasses();
  OzmEventRelay_RegisterSubscribeHandlers();
}

void RegisterStringPair()
{
  OzmStringOzmStringMap_RegisterPairType();
}

void RegisterStrongObjRefList()
{
  OzmStrongObjRef_RegisterTypes(OzmObjModel_GetAnyObjRefContext());
}

const OzmBaseLibraryStep_s c_aSteps[] = {
    {28, 28, "OzmProxyEventObj", &OzmProxyEventObj_RegisterType, &OzmProxyEventObj_UnregisterType},
    {29, 29, "OzmECProxySubscriptionChange", &OzmECProxySubscriptionChange_RegisterType,
     &OzmECProxySubscriptionChange_UnregisterType},
    {30, 30, "OzmProfileObj", &OzmProfileObj_RegisterType, &OzmProfileObj_UnregisterType},
    {31, 31, "OzmProfileItemObj", &OzmProfileItemObj_RegisterType, &OzmProfileItemObj_UnregisterType},
    {32, 32, "OzmWorkerThreadObj", &RegisterWorkerThreadObj, &OzmWorkerThreadObj_Unregister},
    {33, 33, "OzmFunctionCall", &OzmObjFunctions_RegisterCallType, &OzmObjFunctions_UnregisterAll},
    {34, 34, "OzmString", &OzmStringSubObj_RegisterTypes, &OzmStringSubObj_UnregisterTypes},
    {35, 86, "B8", &OzmAtomicSubObj_RegisterTypes, &OzmAtomicSubObj_UnregisterTypes},
    {87, 124, "R32", &OzmAtomicSubObj_RegisterR32Types, nullptr},
    {125, 126, "R64", &OzmAtomicSubObj_RegisterR64Types, nullptr},
    {127, 130, "OzmECOzmObjAdding", &OzmECStrongObjRefList_RegisterClasses,
     &OzmECStrongObjRefList_UnregisterClasses},
    {131, 132, "OzmResolveIDConflictMethod", &OzmECResolveIDConflict_RegisterClasses, nullptr},
    {133, 133, "OzmECObjectsPosted", &OzmECObjectsPosted_RegisterClass, nullptr},
    {134, 134, "OzmTime", &OzmTimeSubObj_RegisterTypes, &OzmTimeSubObj_UnregisterTypes},
    {135, 136, "OzmFullObjIDBase", &OzmFullObjID_RegisterTypes, &OzmFullObjID_UnregisterTypes},
    {137, 137, "OzmECTwoWay", &OzmECTwoWay_RegisterClass, nullptr},
    {138, 138, "OzmECGenericMessage", &OzmECGenericMessage_RegisterClass, &OzmECObjModel_UnregisterClasses},
    {139, 141, "OzmECEvaluateOzmEnumItem", &OzmEnum_RegisterTypes, &OzmEnum_UnregisterTypes},
    {142, 142, "OzmProfileRegionString", &OzmProfileItemObj_RegisterSubObjects, nullptr},
    {143, 143, "OzmThreadProfileInfoString", &OzmProfileObj_RegisterSubObjects, nullptr},
    {144, 145, "OzmECNotifyOzmObjIDWillChange", &OzmECNotifyOzmObjIDChange_RegisterClasses,
     &OzmEC_UnregisterBaseClasses},
    {146, 146, "OzmStrongObjRef", &RegisterStrongObjRefKind, &OzmStrongObjRef_UnregisterKind},
    {147, 147, "OzmECGetOzmSubObjInterface", &OzmSubObjInterface_RegisterTypes,
     &OzmSubObjInterface_UnregisterTypes},
    {148, 148, "OzmECNotifyChangeInChild", &OzmECNotifyChangeInChild_RegisterClass, nullptr},
    {149, 149, "OzmECSubObjChanged", &OzmECSubObjChanged_RegisterClass, &OzmECSubObjChanged_UnregisterClass},
    {150, 150, "OzmECCollectionChanged", &OzmECCollectionChanged_RegisterClass, nullptr},
    {151, 151, "OzmECCloneSerializationContextList", &OzmECCloneSerializationContextList_RegisterClass,
     nullptr},
    {152, 154, "OzmECException", &OzmECException_RegisterClasses, &OzmECException_UnregisterClasses},
    {155, 166, "OzmGrowingListBase", &OzmGrowingListSubObj_RegisterTypes,
     &OzmGrowingListSubObj_UnregisterTypes},
    {167, 167, "OzmBLOB", &OzmBLOBSubObj_RegisterTypes, &OzmBLOBSubObj_UnregisterTypes},
    {168, 168, "OzmBLOBGrowingList", &OzmValueList_RegisterBLOBList, &OzmValueList_UnregisterBLOBList},
    {169, 169, "OzmIntArray", &OzmIntArraySubObj_RegisterType, &OzmIntArraySubObj_UnregisterType},
    {170, 170, "OzmLabeledPolyline", &OzmLabeledPolyline_RegisterTypes, &OzmLabeledPolyline_UnregisterTypes},
    {171, 171, "OzmSplineCurve", &OzmSplineCurve_RegisterTypes, &OzmSplineCurve_UnregisterTypes},
    {172, 172, "OzmSplineSurface", &OzmSplineSurface_RegisterTypes, &OzmSplineSurface_UnregisterTypes},
    {173, 175, "OzmFileName", &OzmFileNameSubObj_RegisterTypes, &OzmFileNameSubObj_UnregisterTypes},
    {176, 176, "OzmStringGrowingList", &OzmValueList_RegisterStringList, &OzmValueList_UnregisterStringList},
    {177, 180, "N32GrowingList", &OzmValueList_RegisterIntegerLists, &OzmValueList_UnregisterIntegerLists},
    {181, 181, "OzmR32GrowingList", &OzmValueList_RegisterR32List, &OzmValueList_UnregisterR32List},
    {182, 182, "OzmR64GrowingList", &OzmValueList_RegisterR64List, &OzmValueList_UnregisterR64List},
    {183, 183, "OzmStrongObjRefGrowingList", &RegisterStrongObjRefList, &OzmStrongObjRef_UnregisterTypes},
    {184, 228, "OzmGrowingListBLOB", &OzmGrowingListBLOBSubObj_RegisterTypes,
     &OzmGrowingListBLOBSubObj_UnregisterTypes},
    {229, 230, "OzmECEnteringEditMode", &OzmECEditMode_RegisterClasses, &OzmECEditMode_UnregisterClasses},
    {231, 272, "N32x2", &OzmCompoundSubObj_RegisterVectorTypes, &OzmCompoundSubObj_UnregisterVectorTypes},
    {273, 275, "R32Range", &OzmCompoundSubObj_RegisterRangeTypes, &OzmCompoundSubObj_UnregisterRangeTypes},
    {276, 277, "OzmGeologicDateTime", &OzmGeologicTime_RegisterTypes, &OzmGeologicTime_UnregisterTypes},
    {278, 282, "OzmRGBColor", &OzmColorSubObj_RegisterRGBTypes, &OzmColorSubObj_UnregisterRGBTypes},
    {283, 285, "OzmRGBAColor", &OzmColorSubObj_RegisterRGBATypes, &OzmColorSubObj_UnregisterRGBATypes},
    {286, 287, "OzmR32x3GrowingList", &OzmValueList_RegisterR32x3N32x3Lists,
     &OzmValueList_UnregisterR32x3N32x3Lists},
    {288, 288, "OzmR64x4GrowingList", &OzmValueList_RegisterR64x4List, &OzmValueList_UnregisterR64x4List},
    {289, 289, "OzmR64x3GrowingList", &OzmValueList_RegisterR64x3List, &OzmValueList_UnregisterR64x3List},
    {290, 290, "OzmR64x2GrowingList", &OzmValueList_RegisterR64x2List, &OzmValueList_UnregisterR64x2List},
    {291, 291, "OzmR32x2GrowingList", &OzmValueList_RegisterR32x2List, &OzmValueList_UnregisterR32x2List},
    {292, 292, "OzmMapSubObject", &OzmMapSubObject_RegisterType, &OzmMapSubObject_UnregisterType},
    {293, 293, "OzmECRequestSerializationInfo", &OzmECSerialization_RegisterRequestInfo, nullptr},
    {294, 294, "OzmStringOzmStringPair", &RegisterStringPair, nullptr},
    {295, 308, "OzmECSerializeObject", &OzmECSerialization_RegisterClasses, &OzmECSerialization_UnregisterClasses},
    {309, 310, "OzmObjComputerPolicyWithName", &OzmWorkgroupTopology_RegisterComputerTypes,
     &OzmWorkgroupTopology_UnregisterComputerTypes},
    {311, 311, "OzmObjThreadInbox", &RegisterThreadInbox, &OzmObjThreadInbox_UnregisterType},
    {312, 316, "OzmObjApp", &OzmWorkgroupTopology_RegisterTypes, &OzmWorkgroupTopology_UnregisterTypes},
    {317, 318, "OzmECSubscribe", &RegisterSubscribeContexts, &OzmECSubscribe_UnregisterClasses},
    {319, 321, "OzmTestResult", &OzmTest_RegisterTypes, &OzmTest_UnregisterTypes},
    {322, 322, "OzmTestRunner", &OzmTestRunner_RegisterType, &OzmTestRunner_UnregisterType},
    {323, 324, "OzmBmp", &OzmBmpTypes_Register, &OzmBmpTypes_Unregister},
    {325, 325, "OzmWorkgroupTopologyObj", &OzmWorkgroupTopologyObj_RegisterType,
     &OzmWorkgroupTopologyObj_UnregisterType},
    {326, 327, "OzmReadoutType", &OzmBmpTypes_RegisterReadoutAndList, &OzmBmpTypes_UnregisterReadoutAndList},
    {328, 328, "OzmMenuAction", &OzmMenuAction_RegisterType, &OzmMenuAction_UnregisterType},
    {329, 329, "OzmMenuSeparator", &OzmMenuSeparator_RegisterType, &OzmMenuSeparator_UnregisterType},
    {330, 330, "OzmMenuContainer", &OzmMenuContainer_RegisterType, &OzmMenuContainer_UnregisterType},
};

} // namespace

// ---------------------------------------------------------------------------------------------------
// The collections' value types

namespace {

uint16_t g_uLabeledPolylineTypeID = 0;
uint16_t g_uSplineCurveTypeID = 0;
uint16_t g_uSplineSurfaceTypeID = 0;

} // namespace

void OzmLabeledPolyline_RegisterTypes()
{
  g_uLabeledPolylineTypeID =
      OzmObjType_Register("OzmLabeledPolyline", "OzmSubObject", sizeof(OzmPolyline_c), "OzmPolyline",
                          "OzmPolylines", "An array of 32-bit integers and some fluff", nullptr, nullptr);
}

void OzmLabeledPolyline_UnregisterTypes()
{
  if (g_uLabeledPolylineTypeID) OzmObjType_Unregister(&g_uLabeledPolylineTypeID, 0);
}

uint16_t OzmLabeledPolyline_GetTypeID()
{
  return g_uLabeledPolylineTypeID;
}

void OzmSplineCurve_RegisterTypes()
{
  g_uSplineCurveTypeID = OzmObjType_Register(
      "OzmSplineCurve", "OzmSubObject", sizeof(OzmSplineCurve_c), "OzmSplineCurve", "OzmSplineCurves",
      "Arrays of 32-bit integers and double values and some fluff", nullptr, nullptr);
}

void OzmSplineCurve_UnregisterTypes()
{
  if (g_uSplineCurveTypeID) OzmObjType_Unregister(&g_uSplineCurveTypeID, 0);
}

uint16_t OzmSplineCurve_GetTypeID()
{
  return g_uSplineCurveTypeID;
}

void OzmSplineSurface_RegisterTypes()
{
  g_uSplineSurfaceTypeID = OzmObjType_Register(
      "OzmSplineSurface", "OzmSubObject", sizeof(OzmSplineSurface_c), "OzmSplineSurface", "OzmSplineSurfaces",
      "Arrays of 32-bit integers and double values and some fluff", nullptr, nullptr);
}

void OzmSplineSurface_UnregisterTypes()
{
  if (g_uSplineSurfaceTypeID) OzmObjType_Unregister(&g_uSplineSurfaceTypeID, 0);
}

uint16_t OzmSplineSurface_GetTypeID()
{
  return g_uSplineSurfaceTypeID;
}

// ---------------------------------------------------------------------------------------------------
// The steps

const OzmBaseLibraryStep_s *OzmObjModel_GetBaseLibrarySteps(int32_t *pnCount)
{
  if (pnCount) *pnCount = (int32_t)(sizeof(c_aSteps) / sizeof(c_aSteps[0]));
  return c_aSteps;
}

void OzmObjModel_RegisterBaseLibraryTypes()
{
  OzmObjModel_RegisterBaseLibraryTypeRange(28, 330);
}

void OzmObjModel_UnregisterBaseLibraryTypes()
{
  OzmObjModel_UnregisterBaseLibraryTypeRange(28, 330);
}

namespace {

bool IsInRange(const OzmBaseLibraryStep_s &r, int32_t nFirstID, int32_t nLastID)
{
  const bool isInside = r.nFirstID >= nFirstID && r.nLastID <= nLastID;
  const bool isOutside = r.nLastID < nFirstID || r.nFirstID > nLastID;
  if (!isInside && !isOutside)
    OZM_ERROR(c_szSource, "Type ids %d to %d split the registration step %s (%d to %d)", nFirstID, nLastID,
              r.szName, r.nFirstID, r.nLastID);
  return isInside;
}

} // namespace

void OzmObjModel_RegisterBaseLibraryTypeRange(int32_t nFirstID, int32_t nLastID)
{
  for (const OzmBaseLibraryStep_s &r : c_aSteps)
    IsInRange(r, nFirstID, nLastID); // nothing split
  for (const OzmBaseLibraryStep_s &r : c_aSteps) {
    if (!IsInRange(r, nFirstID, nLastID)) continue;
    const int32_t nBefore = OzmObjType_GetCount();
    if (nBefore != r.nFirstID)
      OZM_ERROR(c_szSource, "Type registration step %s starts at id %d instead of %d", r.szName, nBefore,
                r.nFirstID);
    if (r.pfnRegister)
      r.pfnRegister();
    else
      OzmObjTypeStandIn_RegisterRange(r.nFirstID, r.nLastID);
    const int32_t nAfter = OzmObjType_GetCount();
    if (nAfter != r.nLastID + 1)
      OZM_ERROR(c_szSource, "Type registration step %s registered ids %d to %d instead of %d to %d", r.szName,
                r.nFirstID, nAfter - 1, r.nFirstID, r.nLastID);
  }
}

void OzmObjModel_UnregisterBaseLibraryTypeRange(int32_t nFirstID, int32_t nLastID)
{
  for (int32_t i = (int32_t)(sizeof(c_aSteps) / sizeof(c_aSteps[0])) - 1; i >= 0; --i)
    if (IsInRange(c_aSteps[i], nFirstID, nLastID) && c_aSteps[i].pfnRegister && c_aSteps[i].pfnUnregister)
      c_aSteps[i].pfnUnregister();
}
