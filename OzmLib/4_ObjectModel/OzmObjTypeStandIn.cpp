#include "4_ObjectModel/OzmObjTypeStandIn.h"

#include <new>

#include "1_AtomicTypes/OzmASCII.h"
#include "2_Misc/OzmDebug.h"
#include "3_Collections/OzmBLOB.h"
#include "3_Collections/OzmGrowingListBLOB.h"
#include "3_Collections/OzmIntArray.h"
#include "3_Collections/OzmPolyline.h"
#include "3_Collections/OzmSplineCurve.h"
#include "3_Collections/OzmSplineSurface.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmEnumValue.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjCategory.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmObjTypeTable.h"

static const char *const c_szSource = "4_ObjectModel\\OzmObjTypeStandIn";

namespace {

// Object and context stand-ins are created as plain OzmObj_c and OzmEC_c objects and registered with those
// sizes, unless a type's size is fixed by number ("OzmBmpObj"); value types take the width of the value
// where it is known, else 0.
constexpr uint32_t c_uObj = (uint32_t)sizeof(OzmObj_c);
constexpr uint32_t c_uContext = (uint32_t)sizeof(OzmEC_c);
constexpr uint32_t c_uString = (uint32_t)sizeof(OzmString_c);
constexpr uint32_t c_uEnumValue = (uint32_t)sizeof(OzmEnumValue_c);
constexpr uint32_t c_uBLOB = (uint32_t)sizeof(OzmBLOB_c);
constexpr uint32_t c_uIntArray = (uint32_t)sizeof(OzmIntArray);
constexpr uint32_t c_uPolyline = (uint32_t)sizeof(OzmPolyline_c);
constexpr uint32_t c_uSplineCurve = (uint32_t)sizeof(OzmSplineCurve_c);
constexpr uint32_t c_uSplineSurface = (uint32_t)sizeof(OzmSplineSurface_c);
constexpr uint32_t c_uBLOBList = (uint32_t)sizeof(OzmGrowingListBLOB_c);

// One entry of a map from strings to strings: key hash, key, value.
struct StringPairLayout_s
{
  int64_t nKeyHash;
  OzmString_c cKey;
  OzmString_c cValue;
};
constexpr uint32_t c_uStringPair = (uint32_t)sizeof(StringPairLayout_s);

constexpr uint32_t EC = OZMSTANDIN_EVENT_CONTEXT;
constexpr uint32_t CTX = OZMSTANDIN_CONTEXT;
constexpr uint32_t ENUM = OZMSTANDIN_ENUM;
constexpr uint32_t LIST = OZMSTANDIN_LIST;
constexpr uint32_t RESERVED = OZMSTANDIN_RESERVED;

// Categories "MiscObjects", "Containers", "Config" and "VMObject" are registered by the steps of their
// types; until then those stand-ins take the empty category.
const OzmObjTypeStandIn_s c_aTable[] = {
    // Proxy event object, profiling and worker objects, function calls
    {28, "OzmProxyEventObj", "OzmObj", c_uObj, "", 0},
    {29, "OzmECProxySubscriptionChange", "OzmEC", c_uContext, "SystemOnly", EC},
    {30, "OzmProfileObj", "OzmObj", c_uObj, "ProxyLib", 0},
    {31, "OzmProfileItemObj", "OzmObj", c_uObj, "", 0},
    {32, "OzmWorkerThreadObj", "OzmObj", c_uObj, "", 0},
    {33, "OzmFunctionCall", "OzmEC", c_uContext, "ProxyLib", CTX},
    // Strings and the atomic value types with their user-interface variants
    {34, "OzmString", "OzmSubObject", c_uString, nullptr, 0},
    {35, "B8", "OzmSubObject", 1, "", 0},
    {36, "B16", "OzmSubObject", 2, "", 0},
    {37, "B32", "OzmSubObject", 4, "", 0},
    {38, "B64", "OzmSubObject", 8, "", 0},
    {39, "N8", "OzmSubObject", 1, "", 0},
    {40, "N16", "OzmSubObject", 2, "", 0},
    {41, "N32", "OzmSubObject", 4, "", 0},
    {42, "N64", "OzmSubObject", 8, "", 0},
    {43, "I8", "N8", 1, "", 0},
    {44, "I16", "N16", 2, "", 0},
    {45, "I32", "N32", 4, "", 0},
    {46, "I64", "N64", 8, "", 0},
    {47, "U8", "N8", 1, "", 0},
    {48, "U16", "N16", 2, "", 0},
    {49, "U32", "N32", 4, "", 0},
    {50, "U64", "N64", 8, "", 0},
    {51, "N64AsByteString", "N64", 8, "", 0},
    {52, "N64AsVoxelCount", "N64", 8, "", 0},
    {53, "OzmEnum32", "I32", 4, "", ENUM},
    {54, "OzmEnum64", "I64", 8, "", ENUM},
    {55, "OzmObjRef", "OzmEnum64", 8, "", 0},
    {56, "OzmThreadRef", "OzmEnum64", 8, "", 0},
    {57, "BOOL", "OzmEnum32", 4, "", ENUM},
    {58, "ActionBOOL", "BOOL", 4, "", ENUM},
    {59, "OzmSystemEnum32", "OzmEnum32", 4, "", ENUM},
    {60, "N32Slider", "N32", 4, "", 0},
    {61, "N32Slider0_3", "N32Slider", 4, "", 0},
    {62, "N32Slider0_4", "N32Slider", 4, "", 0},
    {63, "N32Slider0_5", "N32Slider", 4, "", 0},
    {64, "N32Slider0_7", "N32Slider", 4, "", 0},
    {65, "N32Slider0_10", "N32Slider", 4, "", 0},
    {66, "N32Slider0_100", "N32Slider", 4, "", 0},
    {67, "N32Slider1_4", "N32Slider", 4, "", 0},
    {68, "N32Slider1_5", "N32Slider", 4, "", 0},
    {69, "N32Slider1_16", "N32Slider", 4, "", 0},
    {70, "N32Slider1_10", "N32Slider", 4, "", 0},
    {71, "N32Slider1_100", "N32Slider", 4, "", 0},
    {72, "N32Slider1_500", "N32Slider", 4, "", 0},
    {73, "N32Slider0_255", "N32Slider", 4, "", 0},
    {74, "N32Slider0_500", "N32Slider", 4, "", 0},
    {75, "N32Slider0_511", "N32Slider", 4, "", 0},
    {76, "N32Slider0_1000", "N32Slider", 4, "", 0},
    {77, "N32Slider0_1023", "N32Slider", 4, "", 0},
    {78, "N32Slider0_2047", "N32Slider", 4, "", 0},
    {79, "N32Slider0_4095", "N32Slider", 4, "", 0},
    {80, "N32Slider1_4096", "N32Slider", 4, "", 0},
    {81, "N32Slider2_20000", "N32Slider", 4, "", 0},
    {82, "N32Slider0_10000", "N32Slider", 4, "", 0},
    {83, "N32Slider0_30000", "N32Slider", 4, "", 0},
    {84, "N32Slider16_48", "N32Slider", 4, "", 0},
    {85, "N32Slider3_50", "N32Slider", 4, "", 0},
    {86, "OzmObjID", "I64", 8, "", 0},
    {87, "R32", "OzmSubObject", 4, "", 0},
    {88, "R32Slider", "R32", 4, "", 0},
    {89, "R32Slider0_1", "R32Slider", 4, "", 0},
    {90, "R32Slider0_3", "R32Slider", 4, "", 0},
    {91, "R32Slider0_PI", "R32Slider", 4, "", 0},
    {92, "R32Slider0_2PI", "R32Slider", 4, "", 0},
    {93, "R32Slider0_1PINoWrap", "R32Slider", 4, "", 0},
    {94, "R32Slider0_2PINoWrap", "R32Slider", 4, "", 0},
    {95, "R32Slider0_5", "R32Slider", 4, "", 0},
    {96, "R32Slider0_10", "R32Slider", 4, "", 0},
    {97, "R32Slider0_25", "R32Slider", 4, "", 0},
    {98, "R32Slider1_25", "R32Slider", 4, "", 0},
    {99, "R32Slider1_10", "R32Slider", 4, "", 0},
    {100, "R32Slider1_4", "R32Slider", 4, "", 0},
    {101, "R32Slider4_25", "R32Slider", 4, "", 0},
    {102, "R32Slider4_40", "R32Slider", 4, "", 0},
    {103, "R32Slider4_50", "R32Slider", 4, "", 0},
    {104, "R32Slider0_24", "R32Slider", 4, "", 0},
    {105, "R32Slider0_50", "R32Slider", 4, "", 0},
    {106, "R32Slider0_60", "R32Slider", 4, "", 0},
    {107, "R32Slider0_90", "R32Slider", 4, "", 0},
    {108, "R32Slider0_100", "R32Slider", 4, "", 0},
    {109, "R32Slider0_180", "R32Slider", 4, "", 0},
    {110, "R32Slider0_250", "R32Slider", 4, "", 0},
    {111, "R32Slider0_360", "R32Slider", 4, "", 0},
    {112, "R32Slider0_500", "R32Slider", 4, "", 0},
    {113, "R32Slider0_1000", "R32Slider", 4, "", 0},
    {114, "R32Slider0_5000", "R32Slider", 4, "", 0},
    {115, "R32SliderMinus1_1", "R32Slider", 4, "", 0},
    {116, "R32SliderMinus20_20", "R32Slider", 4, "", 0},
    {117, "R32SliderMinus100_100", "R32Slider", 4, "", 0},
    {118, "R32SliderMinus1000_1000", "R32Slider", 4, "", 0},
    {119, "R32Wheel", "R32", 4, "", 0},
    {120, "R32Wheel1", "R32Wheel", 4, "", 0},
    {121, "R32Wheel10", "R32Wheel", 4, "", 0},
    {122, "R32Wheel100", "R32Wheel", 4, "", 0},
    {123, "R32Wheel1000", "R32Wheel", 4, "", 0},
    {124, "R32Wheel2PI", "R32Wheel", 4, "", 0},
    {125, "R64", "OzmSubObject", 8, "", 0},
    {126, "R64Wheel", "R64", 8, "", 0},
    // Collection, identity, enumerator, log and status events and values
    {127, "OzmECOzmObjAdding", "OzmEC", c_uContext, "ProxyLib", EC},
    {128, "OzmECOzmObjAdded", "OzmEC", c_uContext, "ProxyLib", EC},
    {129, "OzmECOzmObjRemoving", "OzmEC", c_uContext, "ProxyLib", EC},
    {130, "OzmECOzmObjRemoved", "OzmEC", c_uContext, "ProxyLib", EC},
    {131, "OzmResolveIDConflictMethod", "OzmEnum32", 4, "", ENUM},
    {132, "OzmECResolveIDConflict", "OzmEC", c_uContext, "ProxyLib", EC},
    {133, "OzmECObjectsPosted", "OzmEC", c_uContext, "ProxyLib", EC},
    {134, "OzmTime", "N64", 8, nullptr, 0},
    {135, "OzmFullObjIDBase", "OzmSubObject", 16, nullptr, 0},
    {136, "OzmFullObjID", "OzmFullObjIDBase", 16, nullptr, 0},
    {137, "OzmECTwoWay", "OzmEC", c_uContext, "ProxyLib", EC},
    {138, "OzmECGenericMessage", "OzmECTwoWay", c_uContext, "ProxyLib", EC},
    {139, "OzmECEvaluateOzmEnumItem", "OzmEC", c_uContext, "ProxyLib", EC},
    {140, "OzmEnumValue", "OzmSubObject", c_uEnumValue, "", 0},
    {141, "OzmLogGroup", "OzmEnum32", 4, "", ENUM},
    {142, "OzmProfileRegionString", "OzmString", c_uString, "", 0},
    {143, "OzmThreadProfileInfoString", "OzmString", c_uString, "", 0},
    {144, "OzmECNotifyOzmObjIDWillChange", "OzmEC", c_uContext, "ProxyLib", EC},
    {145, "OzmECNotifyOzmObjIDHasChanged", "OzmEC", c_uContext, "ProxyLib", EC},
    {146, "OzmStrongObjRef", "OzmSubObject", 8, nullptr, 0},
    {147, "OzmECGetOzmSubObjInterface", "OzmEC", c_uContext, "ProxyLib", EC},
    {148, "OzmECNotifyChangeInChild", "OzmEC", c_uContext, "ProxyLib", EC},
    {149, "OzmECSubObjChanged", "OzmEC", c_uContext, "ProxyLib", EC},
    {150, "OzmECCollectionChanged", "OzmEC", c_uContext, "ProxyLib", EC},
    {151, "OzmECCloneSerializationContextList", "OzmEC", c_uContext, "ProxyLib", EC},
    {152, "OzmECException", "OzmEC", c_uContext, "ProxyLib", EC},
    {153, "StatusMessageType", "OzmEnum32", 4, "", ENUM},
    {154, "OzmECStatusMessage", "OzmEC", c_uContext, "ProxyLib", EC},
    // Growing lists, BLOBs, polylines, splines, file names and the BLOB-backed growing lists
    {155, "OzmGrowingListBase", "OzmSubObject", 0, "", LIST},
    {156, "OzmGrowingListPOD", "OzmSubObject", 0, "", LIST},
    {157, "OzmGrowingListByRef", "OzmSubObject", 0, "", LIST},
    {158, "OzmGrowingListIntArray", "OzmGrowingListByRef", 0, "", LIST},
    {159, "OzmGrowingListLabeledPolyline", "OzmGrowingListByRef", 0, "", LIST},
    {160, "OzmGrowingListSplineCurve", "OzmGrowingListByRef", 0, "", LIST},
    {161, "OzmGrowingListSplineSurface", "OzmGrowingListByRef", 0, "", LIST},
    {162, "OzmGrowingListPolygon", "OzmGrowingListByRef", 0, "", LIST},
    {163, "OzmGrowingList", "OzmGrowingListBase", 0, "", LIST},
    {164, "OzmObjRefGrowingList", "OzmGrowingList", 0, "", LIST},
    {165, "OzmFullObjIDGrowingList", "OzmGrowingList", 0, "", LIST},
    {166, "OzmEnumValueGrowingList", "OzmGrowingList", 0, "", LIST},
    {167, "OzmBLOB", "OzmSubObject", c_uBLOB, nullptr, 0},
    {168, "OzmBLOBGrowingList", "OzmGrowingList", 0, nullptr, LIST},
    {169, "OzmIntArray", "OzmSubObject", c_uIntArray, nullptr, 0},
    {170, "OzmLabeledPolyline", "OzmSubObject", c_uPolyline, nullptr, 0},
    {171, "OzmSplineCurve", "OzmSubObject", c_uSplineCurve, nullptr, 0},
    {172, "OzmSplineSurface", "OzmSubObject", c_uSplineSurface, nullptr, 0},
    {173, "OzmFileName", "OzmString", c_uString, nullptr, 0},
    {174, "OzmInputFileName", "OzmFileName", c_uString, nullptr, 0},
    {175, "OzmOutputFileName", "OzmFileName", c_uString, nullptr, 0},
    {176, "OzmStringGrowingList", "OzmGrowingList", 0, "", LIST},
    {177, "N32GrowingList", "OzmGrowingList", 0, nullptr, LIST},
    {178, "N64GrowingList", "OzmGrowingList", 0, nullptr, LIST},
    {179, "I32GrowingList", "N32GrowingList", 0, nullptr, LIST},
    {180, "I64GrowingList", "N64GrowingList", 0, nullptr, LIST},
    {181, "OzmR32GrowingList", "OzmGrowingList", 0, nullptr, LIST},
    {182, "OzmR64GrowingList", "OzmGrowingList", 0, nullptr, LIST},
    {183, "OzmStrongObjRefGrowingList", "OzmGrowingList", 0, "", LIST},
    {184, "OzmGrowingListBLOB", "OzmGrowingListPOD", c_uBLOBList, nullptr, LIST},
    {185, "OzmGrowingListBLOBBOOL", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {186, "OzmGrowingListBLOBBOOLx2", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {187, "OzmGrowingListBLOBBOOLx3", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {188, "OzmGrowingListBLOBBOOLx4", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {189, "OzmGrowingListBLOBU8", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {190, "OzmGrowingListBLOBU8x2", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {191, "OzmGrowingListBLOBU8x3", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {192, "OzmGrowingListBLOBU8x4", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {193, "OzmGrowingListBLOBU16", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {194, "OzmGrowingListBLOBU16x2", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {195, "OzmGrowingListBLOBU16x3", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {196, "OzmGrowingListBLOBU16x4", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {197, "OzmGrowingListBLOBU32", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {198, "OzmGrowingListBLOBU32x2", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {199, "OzmGrowingListBLOBU32x3", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {200, "OzmGrowingListBLOBU32x4", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {201, "OzmGrowingListBLOBU64", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {202, "OzmGrowingListBLOBU64x2", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {203, "OzmGrowingListBLOBU64x3", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {204, "OzmGrowingListBLOBU64x4", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {205, "OzmGrowingListBLOBN8", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {206, "OzmGrowingListBLOBN8x2", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {207, "OzmGrowingListBLOBN8x3", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {208, "OzmGrowingListBLOBN8x4", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {209, "OzmGrowingListBLOBN16", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {210, "OzmGrowingListBLOBN16x2", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {211, "OzmGrowingListBLOBN16x3", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {212, "OzmGrowingListBLOBN16x4", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {213, "OzmGrowingListBLOBN32", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {214, "OzmGrowingListBLOBN32x2", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {215, "OzmGrowingListBLOBN32x3", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {216, "OzmGrowingListBLOBN32x4", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {217, "OzmGrowingListBLOBN64", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {218, "OzmGrowingListBLOBN64x2", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {219, "OzmGrowingListBLOBN64x3", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {220, "OzmGrowingListBLOBN64x4", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {221, "OzmGrowingListBLOBR32", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {222, "OzmGrowingListBLOBR32x2", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {223, "OzmGrowingListBLOBR32x3", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {224, "OzmGrowingListBLOBR32x4", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {225, "OzmGrowingListBLOBR64", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {226, "OzmGrowingListBLOBR64x2", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {227, "OzmGrowingListBLOBR64x3", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {228, "OzmGrowingListBLOBR64x4", "OzmGrowingListBLOB", c_uBLOBList, nullptr, LIST},
    {229, "OzmECEnteringEditMode", "OzmEC", c_uContext, "ProxyLib", EC},
    {230, "OzmECExitingEditMode", "OzmEC", c_uContext, "ProxyLib", EC},
    // Compound value types and their lists
    {231, "N32x2", "OzmSubObject", 8, nullptr, 0},
    {232, "R32x2", "OzmSubObject", 8, nullptr, 0},
    {233, "N32x3", "OzmSubObject", 12, nullptr, 0},
    {234, "R32x3", "OzmSubObject", 12, nullptr, 0},
    {235, "R64x2", "OzmSubObject", 16, nullptr, 0},
    {236, "R64x3", "OzmSubObject", 24, nullptr, 0},
    {237, "R32x3Slider0_1", "OzmSubObject", 12, nullptr, 0},
    {238, "R32x3SliderMinus1_1", "OzmSubObject", 12, nullptr, 0},
    {239, "N32x4", "OzmSubObject", 16, nullptr, 0},
    {240, "R32x4", "OzmSubObject", 16, nullptr, 0},
    {241, "R64x4", "OzmSubObject", 32, nullptr, 0},
    {242, "R32x9", "OzmSubObject", 36, nullptr, 0},
    {243, "R32x16", "OzmSubObject", 64, nullptr, 0},
    {244, "R64x9", "OzmSubObject", 72, nullptr, 0},
    {245, "R64x16", "OzmSubObject", 128, nullptr, 0},
    {246, "N32Rectangle", "OzmSubObject", 16, nullptr, 0},
    {247, "R32Rectangle", "OzmSubObject", 16, nullptr, 0},
    {248, "R64Rectangle", "OzmSubObject", 32, nullptr, 0},
    {249, "U64x2", "OzmSubObject", 16, nullptr, 0},
    {250, "N64x2", "OzmSubObject", 16, nullptr, 0},
    {251, "U32x2", "OzmSubObject", 8, nullptr, 0},
    {252, "U16x2", "OzmSubObject", 4, nullptr, 0},
    {253, "U8x2", "OzmSubObject", 2, nullptr, 0},
    {254, "N16x2", "OzmSubObject", 4, nullptr, 0},
    {255, "N8x2", "OzmSubObject", 2, nullptr, 0},
    {256, "BOOLx2", "OzmSubObject", 8, nullptr, 0},
    {257, "U64x3", "OzmSubObject", 24, nullptr, 0},
    {258, "N64x3", "OzmSubObject", 24, nullptr, 0},
    {259, "U32x3", "OzmSubObject", 12, nullptr, 0},
    {260, "U16x3", "OzmSubObject", 6, nullptr, 0},
    {261, "U8x3", "OzmSubObject", 3, nullptr, 0},
    {262, "N16x3", "OzmSubObject", 6, nullptr, 0},
    {263, "N8x3", "OzmSubObject", 3, nullptr, 0},
    {264, "BOOLx3", "OzmSubObject", 12, nullptr, 0},
    {265, "U64x4", "OzmSubObject", 32, nullptr, 0},
    {266, "N64x4", "OzmSubObject", 32, nullptr, 0},
    {267, "U32x4", "OzmSubObject", 16, nullptr, 0},
    {268, "U16x4", "OzmSubObject", 8, nullptr, 0},
    {269, "U8x4", "OzmSubObject", 4, nullptr, 0},
    {270, "N16x4", "OzmSubObject", 8, nullptr, 0},
    {271, "N8x4", "OzmSubObject", 4, nullptr, 0},
    {272, "BOOLx4", "OzmSubObject", 16, nullptr, 0},
    {273, "R32Range", "OzmSubObject", 8, nullptr, 0},
    {274, "R64Range", "OzmSubObject", 16, nullptr, 0},
    {275, "N32Range", "OzmSubObject", 8, nullptr, 0},
    {276, "OzmGeologicDateTime", "OzmSubObject", 8, nullptr, 0},
    {277, "OzmGeologicTimeSpan", "OzmSubObject", 8, nullptr, 0},
    {278, "OzmRGBColor", "OzmSubObject", 12, nullptr, 0},
    {279, "N32SliderRed", "N32Slider0_255", 4, nullptr, 0},
    {280, "N32SliderGreen", "N32Slider0_255", 4, nullptr, 0},
    {281, "N32SliderBlue", "N32Slider0_255", 4, nullptr, 0},
    {282, "OzmRGBColorGrowingList", "OzmGrowingList", 0, nullptr, LIST},
    {283, "OzmRGBAColor", "OzmSubObject", 16, nullptr, 0},
    {284, "N32SliderAlpha", "N32Slider0_255", 4, nullptr, 0},
    {285, "OzmRGBAColorGrowingList", "OzmGrowingList", 0, nullptr, LIST},
    {286, "OzmR32x3GrowingList", "OzmGrowingList", 0, nullptr, LIST},
    {287, "OzmN32x3GrowingList", "OzmGrowingList", 0, nullptr, LIST},
    {288, "OzmR64x4GrowingList", "OzmGrowingList", 0, nullptr, LIST},
    {289, "OzmR64x3GrowingList", "OzmGrowingList", 0, nullptr, LIST},
    {290, "OzmR64x2GrowingList", "OzmGrowingList", 0, nullptr, LIST},
    {291, "OzmR32x2GrowingList", "OzmGrowingList", 0, nullptr, LIST},
    // Map sub-object and the serialization events
    {292, "OzmMapSubObject", "OzmSubObject", 0, "", LIST},
    {293, "OzmECRequestSerializationInfo", "OzmEC", c_uContext, "SystemOnly", EC},
    {294, "OzmStringOzmStringPair", "OzmSubObject", c_uStringPair, "", 0},
    {295, "OzmECSerializeObject", "OzmEC", c_uContext, "ProxyLib", EC},
    {296, "OzmECDeSerializeObject", "OzmEC", c_uContext, "ProxyLib", EC},
    {297, "OzmECSerializeObjectInternal", "OzmEC", c_uContext, "SystemOnly", EC},
    {298, "OzmECDeSerializeManagerInfo", "OzmEC", c_uContext, "SystemOnly", EC},
    {299, "OzmECDeSerializeObjectInternalBegin", "OzmEC", c_uContext, "SystemOnly", EC},
    {300, "OzmECDeSerializeObjectInternal", "OzmEC", c_uContext, "SystemOnly", EC},
    {301, "OzmECDeSerializeObjectInternalPreUpdate", "OzmEC", c_uContext, "SystemOnly", EC},
    {302, "OzmECDeSerializeObjectInternalEnd", "OzmEC", c_uContext, "SystemOnly", EC},
    {303, "OzmECSerializeSubObject", "OzmEC", c_uContext, "SystemOnly", EC},
    {304, "OzmECDeSerializeSubObject", "OzmEC", c_uContext, "SystemOnly", EC},
    {305, "OzmECSerializationProgress", "OzmEC", c_uContext, "ProxyLib", EC},
    {306, "OzmECDeSerializationProgress", "OzmEC", c_uContext, "ProxyLib", EC},
    {307, "OzmECDeSerializationError", "OzmEC", c_uContext, "ProxyLib", EC},
    {308, "OzmECSerializationFileWillBeDeleted", "OzmEC", c_uContext, "ProxyLib", EC},
    // Workgroup topology objects and subscriptions
    {309, "OzmObjComputerPolicyWithName", "OzmSubObject", 88, nullptr, 0},
    {310, "OzmObjComputer", "OzmObj", c_uObj, nullptr, 0},
    {311, "OzmObjThreadInbox", "OzmObj", c_uObj, nullptr, 0},
    {312, "OzmObjApp", "OzmObj", c_uObj, nullptr, 0},
    {313, "OzmObjSharedFolders", "OzmObj", c_uObj, nullptr, 0},
    {314, "OzmObjSharedFolder", "OzmObj", c_uObj, nullptr, 0},
    {315, "OzmObjWorkgroup", "OzmObj", c_uObj, nullptr, 0},
    {316, "OzmObjThread", "OzmObj", c_uObj, nullptr, 0},
    {317, "OzmECSubscribe", "OzmEC", c_uContext, "ProxyLib", EC},
    {318, "OzmECUnSubscribe", "OzmEC", c_uContext, "ProxyLib", EC},
    // Test objects, bitmaps, readout type, menu items
    {319, "OzmTestResult", "OzmEnum32", 4, "", ENUM},
    {320, "OzmTest", "OzmObj", c_uObj, "ProxyLib", 0},
    {321, "OzmBenchmarkTest", "OzmTest", c_uObj, "ProxyLib", 0},
    {322, "OzmTestRunner", "OzmObj", c_uObj, "ProxyLib", 0},
    {323, "OzmBmp", "OzmSubObject", 96, "", 0},
    {324, "OzmBmpObj", "OzmObj", 248, "", 0},
    {325, "OzmWorkgroupTopologyObj", "OzmObj", c_uObj, nullptr, 0},
    {326, "OzmReadoutType", "OzmEnum32", 4, "", ENUM},
    {327, "OzmBmpGrowingList", "OzmGrowingList", 0, "", LIST},
    {328, "OzmMenuAction", "OzmObj", c_uObj, "", 0},
    {329, "OzmMenuSeparator", "OzmObj", c_uObj, "", 0},
    {330, "OzmMenuContainer", "OzmObj", c_uObj, "", 0},
    // Volume layout value types
    {331, "OzmVCSize", "OzmEnum32", 4, "", ENUM},
    {332, "OzmLODGroupSize", "OzmEnum32", 4, "", ENUM},
    {333, "OzmVCVoxelFormat", "OzmEnum32", 4, "", ENUM},
    {334, "OzmVCVoxelComponents", "OzmEnum32", 4, "", ENUM},
    {335, "OzmLODMethod", "OzmEnum32", 4, "", ENUM},
    {336, "OzmCompressionMethod", "OzmEnum32", 4, "", ENUM},
    {337, "OzmReadoutMethod", "OzmEnum32", 4, "", ENUM},
    {338, "OzmDimensionality", "OzmEnum32", 4, "", ENUM},
    {339, "OzmDimensionsND", "OzmEnum32", 4, "", ENUM},
    {340, "OzmLODLevels", "OzmEnum32", 4, "", ENUM},
    {341, "OzmNDBox", "OzmSubObject", 48, "", 0},
    {342, "OzmNDPos", "OzmSubObject", 24, "", 0},
    {343, "OzmNDBoxGrowingList", "OzmGrowingList", 0, nullptr, LIST},
    {344, "OzmNDPosGrowingList", "OzmGrowingList", 0, nullptr, LIST},
    {345, "OzmIJKGridDefinition", "OzmSubObject", 96, "", 0},
    {346, "OzmDimension", "OzmSubObject", 0, "", 0},
    {347, "OzmVolumeDataChannelDescriptor", "OzmSubObject", 0, "", 0},
    {348, "OzmVolumeDataChannelDescriptorGrowingList", "OzmGrowingList", 0, nullptr, LIST},
    // Object lists, scene object, bounding box, named object, profiling objects
    {349, "OzmWeakReferenceListObj", "OzmObj", c_uObj, "ProxyLib", 0},
    {350, "OzmSceneObject", "OzmObj", c_uObj, "Abstract", 0},
    {351, "OzmBoundingBox", "OzmSubObject", 48, "", 0},
    {352, "OzmNamedObject", "OzmSceneObject", c_uObj, "MiscObjects", 0},
    {353, "OzmSerializableProfileItem", "OzmSceneObject", c_uObj, "", 0},
    {354, "OzmSerializableProfileObj", "OzmNamedObject", c_uObj, "ProxyLib", 0},
    // Application objects up to the VM program
    {355, "OzmComment", "OzmNamedObject", c_uObj, "MiscObjects", 0},
    {356, "OzmContainer", "OzmNamedObject", c_uObj, "Containers", 0},
    {357, "OzmObjReferenceAlias", "OzmSceneObject", c_uObj, "", 0},
    {358, "OzmNameValuePair", "OzmSubObject", 0, "", 0},
    {359, "OzmNameValuePairGrowingList", "OzmGrowingList", 0, nullptr, LIST},
    {360, "OzmRLType", "OzmSystemEnum32", 4, "", ENUM},
    {361, "OzmRL", "OzmSubObject", 0, "", 0},
    {362, "OzmRLGrowingList", "OzmGrowingList", 0, nullptr, LIST},
    {363, "OzmSubObjCategory", "OzmSubObject", 0, nullptr, 0},
    {364, "OzmECRequestExplorerNodeData", "OzmECTwoWay", c_uContext, "ProxyLib", EC},
    {365, "OzmECDeliverExplorerNodeData", "OzmEC", c_uContext, "ProxyLib", EC},
    {366, "OzmECPrepareForFindOzmObjData", "OzmEC", c_uContext, "ProxyLib", EC},
    {367, "OzmECGetSubObjIcon", "OzmEC", c_uContext, "ProxyLib", EC},
    {368, "OzmECSerializeExplorerTableCell", "OzmEC", c_uContext, "ProxyLib", EC},
    {369, "OzmECBeginFindOzmSubObjNameValueStatus", "OzmEC", c_uContext, "ProxyLib", EC},
    {370, "OzmECEndFindOzmSubObjNameValueStatus", "OzmEC", c_uContext, "ProxyLib", EC},
    {371, "OzmECFindExplorerNodeData", "OzmECTwoWay", c_uContext, "ProxyLib", EC},
    {372, "OzmRLSelectionState", "OzmSubObject", 0, "", 0},
    {373, "OzmRLSelectionStateGrowingList", "OzmGrowingList", 0, nullptr, LIST},
    {374, "OzmObjRL", "OzmSceneObject", c_uObj, "", 0},
    {375, "OzmViewInstance", "OzmSceneObject", c_uObj, "Abstract", 0},
    {376, "OzmViewContextRenderingMode", "OzmEnum32", 4, nullptr, ENUM},
    {377, "OzmCaveViewportRenderMode", "OzmEnum32", 4, nullptr, ENUM},
    {378, "OzmECNotifyTimesViewContextVisibleChangedRecursive", "OzmEC", c_uContext, "ProxyLib", EC},
    {379, "OzmECNotifyViewContextParametersChangedRecursive", "OzmEC", c_uContext, "ProxyLib", EC},
    {380, "OzmViewContext", "OzmViewInstance", c_uObj, "Abstract", 0},
    {381, "OzmViewContextBloomCategory", "OzmEnum32", 4, nullptr, ENUM},
    {382, "OzmPrimaryViewContext", "OzmViewContext", c_uObj, "Abstract", 0},
    {383, "OzmRenderStateResult", "OzmSubObject", 0, nullptr, 0},
    {384, "OzmRenderStateResultGrowingList", "OzmGrowingList", 0, nullptr, LIST},
    {385, "OzmProbeTestResult", "OzmSubObject", 0, nullptr, 0},
    {386, "OzmProbeTestResultGrowingList", "OzmGrowingList", 0, nullptr, LIST},
    {387, "OzmMaterialLookupResult", "OzmSubObject", 0, nullptr, 0},
    {388, "OzmMaterialLookupResultGrowingList", "OzmGrowingList", 0, nullptr, LIST},
    {389, "OzmTransferFunctionLookupResult", "OzmSubObject", 0, nullptr, 0},
    {390, "OzmTransferFunctionLookupResultGrowingList", "OzmGrowingList", 0, nullptr, LIST},
    {391, "OzmPropertyLookupResult", "OzmSubObject", 0, nullptr, 0},
    {392, "OzmPropertyLookupResultGrowingList", "OzmGrowingList", 0, nullptr, LIST},
    {393, "OzmVolumeIntersection", "OzmSubObject", 0, nullptr, 0},
    {394, "OzmVolumeIntersectionGrowingList", "OzmGrowingList", 0, nullptr, LIST},
    {395, "OzmIntersectionType", "OzmSystemEnum32", 4, nullptr, ENUM},
    {396, "OzmIntersectionObjectListPolicy", "OzmEnum32", 4, nullptr, ENUM},
    {397, "OzmIntersection", "OzmSubObject", 0, nullptr, 0},
    {398, "OzmIntersectionGrowingList", "OzmGrowingList", 0, nullptr, LIST},
    {399, "OzmMouseState", "OzmSubObject", 84, "", 0},
    {400, "OzmECGUI", "OzmEC", c_uContext, "Abstract", CTX},
    {401, "OzmECLButtonDown", "OzmECGUI", c_uContext, "ProxyLib", EC},
    {402, "OzmECLButtonUp", "OzmECGUI", c_uContext, "ProxyLib", EC},
    {403, "OzmECLButtonDoubleClick", "OzmECGUI", c_uContext, "ProxyLib", EC},
    {404, "OzmECLButtonDrag", "OzmECGUI", c_uContext, "ProxyLib", EC},
    {405, "OzmECMButtonDown", "OzmECGUI", c_uContext, "ProxyLib", EC},
    {406, "OzmECMButtonUp", "OzmECGUI", c_uContext, "ProxyLib", EC},
    {407, "OzmECMButtonDoubleClick", "OzmECGUI", c_uContext, "ProxyLib", EC},
    {408, "OzmECMButtonDrag", "OzmECGUI", c_uContext, "ProxyLib", EC},
    {409, "OzmECRButtonDown", "OzmECGUI", c_uContext, "ProxyLib", EC},
    {410, "OzmECRButtonUp", "OzmECGUI", c_uContext, "ProxyLib", EC},
    {411, "OzmECRButtonDoubleClick", "OzmECGUI", c_uContext, "ProxyLib", EC},
    {412, "OzmECRButtonDrag", "OzmECGUI", c_uContext, "ProxyLib", EC},
    {413, "OzmECMouseWheel", "OzmECGUI", c_uContext, "ProxyLib", EC},
    {414, "OzmECKeyDown", "OzmECGUI", c_uContext, "ProxyLib", EC},
    {415, "OzmECKeyUp", "OzmECGUI", c_uContext, "ProxyLib", EC},
    {416, "OzmECMouseOver", "OzmEC", c_uContext, "ProxyLib", EC},
    {417, "OzmECMouseOut", "OzmEC", c_uContext, "ProxyLib", EC},
    {418, "OzmECMouseMove", "OzmECGUI", c_uContext, "ProxyLib", EC},
    {419, "OzmGUIIntersection", "OzmSceneObject", c_uObj, "MiscObjects", 0},
    {420, "OzmConfigObject", "OzmSceneObject", c_uObj, "Abstract", 0},
    {421, "OzmOverallPerformanceVsQuality", "OzmSystemEnum32", 4, nullptr, ENUM},
    {422, "OzmTransferFunctionResolution", "OzmEnum32", 4, nullptr, ENUM},
    {423, "OzmSliceMethod", "OzmEnum32", 4, nullptr, ENUM},
    {424, "OzmDitheringMethod", "OzmEnum32", 4, nullptr, ENUM},
    {425, "OzmPreIntegrationMethod", "OzmEnum32", 4, nullptr, ENUM},
    {426, "OzmVMSupersamplingMethod", "OzmEnum32", 4, nullptr, ENUM},
    {427, "OzmSpaceLeapingMethod", "OzmEnum32", 4, nullptr, ENUM},
    {428, "OzmConfigRendering", "OzmConfigObject", c_uObj, "Config", 0},
    {429, "OzmConfigVersion", "OzmConfigObject", c_uObj, "Config", 0},
    {430, "OzmObjComputerPolicyWithNameGrowingList", "OzmGrowingList", 0, "", LIST},
    {431, "OzmConfigNetwork", "OzmConfigObject", c_uObj, "Config", 0},
    {432, "OzmConfigThreads", "OzmConfigObject", c_uObj, "Config", 0},
    {433, "OzmConfigMemoryManagement", "OzmConfigObject", c_uObj, "Config", 0},
    {434, "OzmPrefetchStatusTimeFormat", "OzmEnum32", 4, nullptr, ENUM},
    {435, "OzmBypassCompressionMode", "OzmEnum32", 4, nullptr, ENUM},
    {436, "OzmConfigGeometryEngine", "OzmConfigObject", c_uObj, "Config", 0},
    {437, "OzmConfigGUI", "OzmConfigObject", c_uObj, "Config", 0},
    {438, "OzmCameraMode", "OzmSystemEnum32", 4, nullptr, ENUM},
    {439, "OzmManipulationMode", "OzmSystemEnum32", 4, nullptr, ENUM},
    {440, "OzmToolTipMode", "OzmSystemEnum32", 4, nullptr, ENUM},
    {441, "OzmCombineOperation", "OzmEnum32", 4, "", ENUM},
    {442, "OzmLogicalCombineOp", "OzmEnum32", 4, "", ENUM},
    {443, "OzmCommand", "OzmSceneObject", c_uObj, nullptr, 0},
    {444, "OzmReservedType444", "OzmSubObject", 0, "SystemOnly", RESERVED},
    {445, "OzmWorkspace", "OzmNamedObject", c_uObj, nullptr, 0},
    {446, "OzmOutputFilenameWorkspace", "OzmOutputFileName", c_uString, nullptr, 0},
    {447, "OzmSelectedNodeGrowingList", "OzmGrowingList", 0, nullptr, LIST},
    {448, "OzmCommandStack", "OzmSceneObject", c_uObj, "", 0},
    {449, "OzmECRequestMenu", "OzmEC", c_uContext, "ProxyLib", EC},
    {450, "OzmECDeliverMenu", "OzmEC", c_uContext, "ProxyLib", EC},
    {451, "OzmECCreateSubObjMenuItem", "OzmEC", c_uContext, "ProxyLib", EC},
    {452, "OzmECCreateAdditionalMenuItems", "OzmEC", c_uContext, "ProxyLib", EC},
    {453, "OzmECTriggerMenuItem", "OzmEC", c_uContext, "ProxyLib", EC},
    {454, "OzmVMCommand", "OzmSceneObject", c_uObj, "Abstract", 0},
    {455, "VMCommandNOP", "OzmVMCommand", c_uObj, "VMObject", 0},
    {456, "OzmTransferFunctionValueRangeSource", "OzmEnum32", 4, nullptr, ENUM},
    {457, "OzmVMProgram", "OzmNamedObject", c_uObj, "ProxyLib", 0},
};
static_assert(sizeof(c_aTable) / sizeof(c_aTable[0]) == OZMSTANDIN_COUNT);

void AllocContext(OzmObj_c *, OzmEC_c *pContext)
{
  OzmObj_StoreAllocated(pContext, new (std::nothrow) OzmEC_c());
}

// The category to register a row with: null keeps the base type's; a name that is not registered yet
// gives the empty category.
const char *ResolveCategory(const char *szCategory)
{
  if (!szCategory) return nullptr;
  const int32_t nCount = OzmObjModel_GetOzmObjCategoryCount();
  for (int32_t i = 0; i < nCount; ++i)
    if (OzmASCII_IsEqual(OzmObjModel_GetOzmObjCategory(i)->sName.GetNonNullBuffer(), szCategory))
      return szCategory;
  return "";
}

void CheckPrevious(int32_t nFirstID)
{
  const OzmObjTypeStandIn_s *pRow = OzmObjTypeStandIn_Find(nFirstID - 1);
  if (!pRow || (pRow->uFlags & OZMSTANDIN_RESERVED)) return;
  const OzmObjType_c *pType = OzmObjType_GetObjType((uint16_t)pRow->nID);
  if (pType && !OzmASCII_IsEqual(pType->GetName(), pRow->szName))
    OZM_ERROR(c_szSource,
              "OzmObjTypeStandIn_RegisterRange: type id %d belongs to \"%s\" but is registered as \"%s\"",
              (int)pRow->nID, pRow->szName, pType->GetName());
}

void Register(const OzmObjTypeStandIn_s &rRow)
{
  const int32_t nNextID = OzmObjType_GetCount();
  if (nNextID != rRow.nID)
    OZM_ERROR(c_szSource,
              "OzmObjTypeStandIn_RegisterRange: type id %d belongs to \"%s\" but the registry would hand "
              "out id %d: a registration before it is %s",
              (int)rRow.nID, rRow.szName, (int)nNextID, nNextID < rRow.nID ? "missing" : "extra");
  const uint16_t uBase = OzmObjType_FindIDByName(rRow.szBaseName, 1);
  if (!uBase || !OzmObjType_GetObjType(uBase))
    OZM_ERROR(c_szSource, "OzmObjTypeStandIn_RegisterRange: base type \"%s\" of \"%s\" is not registered",
              rRow.szBaseName, rRow.szName);

  const char *szCategory = ResolveCategory(rRow.szCategory);
  uint16_t uType = 0;
  if (rRow.uFlags & (OZMSTANDIN_EVENT_CONTEXT | OZMSTANDIN_CONTEXT)) {
    uType = OzmEC_RegisterContextType(rRow.szName, rRow.szBaseName, rRow.uObjectSize, rRow.szName,
                                      rRow.szName, "", szCategory, &AllocContext);
  } else {
    uType = OzmObjType_RegisterWithBaseID(rRow.szName, uBase, rRow.uObjectSize, rRow.szName, rRow.szName, "",
                                          szCategory, nullptr);
    OzmObjType_GetObjType(uType)->SetChangeParent(OzmObjType_GetObjType(uBase)->GetChangeParent() ? 1 : 0);
  }
  if (uType != rRow.nID)
    OZM_ERROR(c_szSource, "OzmObjTypeStandIn_RegisterRange: \"%s\" got type id %d instead of %d", rRow.szName,
              (int)uType, (int)rRow.nID);
  if (rRow.uFlags & OZMSTANDIN_EVENT_CONTEXT)
    OzmEventType_Register(OzmObjTypeStandIn_GetEventName(rRow), uType, 0);
}

} // namespace

const OzmObjTypeStandIn_s *OzmObjTypeStandIn_GetTable()
{
  return c_aTable;
}

const OzmObjTypeStandIn_s *OzmObjTypeStandIn_Find(int32_t nID)
{
  if (nID < OZMSTANDIN_FIRST_ID || nID > OZMSTANDIN_LAST_ID) return nullptr;
  return &c_aTable[nID - OZMSTANDIN_FIRST_ID];
}

const char *OzmObjTypeStandIn_GetEventName(const OzmObjTypeStandIn_s &rRow)
{
  return (rRow.uFlags & OZMSTANDIN_EVENT_CONTEXT) ? rRow.szName + 5 : nullptr; // after "OzmEC"
}

void OzmObjTypeStandIn_RegisterRange(int32_t nFirstID, int32_t nLastID)
{
  OzmObjModel_Registry(); // fatal before the object model's start-up
  if (nFirstID < OZMSTANDIN_FIRST_ID || nLastID > OZMSTANDIN_LAST_ID || nFirstID > nLastID)
    OZM_ERROR(c_szSource, "OzmObjTypeStandIn_RegisterRange: %d to %d is not a range of the ids %d to %d",
              (int)nFirstID, (int)nLastID, (int)OZMSTANDIN_FIRST_ID, (int)OZMSTANDIN_LAST_ID);
  CheckPrevious(nFirstID);
  for (int32_t nID = nFirstID; nID <= nLastID; ++nID)
    Register(c_aTable[nID - OZMSTANDIN_FIRST_ID]);
}
