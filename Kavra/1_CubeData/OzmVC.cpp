#include "1_CubeData/OzmVC.h"

#include "1_CubeData/OzmAxisMapping.h"
#include "1_CubeData/OzmNDBox.h"
#include "2_Misc/OzmDebug.h"
#include "4_ObjectModel/OzmEnum.h"
#include "4_ObjectModel/OzmEnumValue.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjType.h"

#include <array>
#include <cstdio>

namespace {

constexpr const char *c_szSource = "1_CubeData\\OzmVC";

// --- Dimension group tables, computed at compile time ----------------------------------------------------

struct GroupTables_s
{
  uint8_t aMask[64];        // by group; 0 for 63
  uint8_t aGroupOfMask[64]; // by mask; 63 for 0
  char aName[63][18];       // "Dimensions_" + up to six digits
  char aDisplay[63][12];    // up to six digits joined by '/'
  uint8_t aCountOfMask[64]; // members of a mask
};

constexpr GroupTables_s BuildGroupTables()
{
  GroupTables_s t{};
  int nGroup = 0;
  // By size, then lexicographically: the combinations of k out of 0..5 in increasing order.
  for (int k = 1; k <= 6; ++k) {
    int aMember[6] = {0, 1, 2, 3, 4, 5};
    for (;;) {
      uint8_t uMask = 0;
      for (int i = 0; i < k; ++i)
        uMask = (uint8_t)(uMask | (1u << aMember[i]));
      t.aMask[nGroup] = uMask;
      t.aGroupOfMask[uMask] = (uint8_t)nGroup;
      const char szPrefix[] = "Dimensions_";
      int p = 0;
      for (; szPrefix[p]; ++p)
        t.aName[nGroup][p] = szPrefix[p];
      int q = 0;
      for (int i = 0; i < k; ++i) {
        t.aName[nGroup][p++] = (char)('0' + aMember[i]);
        if (i) t.aDisplay[nGroup][q++] = '/';
        t.aDisplay[nGroup][q++] = (char)('0' + aMember[i]);
      }
      ++nGroup;
      // Next combination: the rightmost member that can move up does, the ones after it follow it.
      int i = k - 1;
      while (i >= 0 && aMember[i] == 6 - k + i)
        --i;
      if (i < 0) break;
      ++aMember[i];
      for (int j = i + 1; j < k; ++j)
        aMember[j] = aMember[j - 1] + 1;
    }
  }
  t.aMask[63] = 0;
  t.aGroupOfMask[0] = 63;
  for (int m = 0; m < 64; ++m) {
    int n = 0;
    for (int b = 0; b < 6; ++b)
      n += (m >> b) & 1;
    t.aCountOfMask[m] = (uint8_t)n;
  }
  return t;
}

constexpr GroupTables_s c_oGroups = BuildGroupTables();
static_assert(c_oGroups.aMask[8] == 0x09, "group 8 is {0, 3}");
static_assert(c_oGroups.aMask[30] == 0x31, "group 30 is {0, 4, 5}");
static_assert(c_oGroups.aMask[47] == 0x1D, "group 47 is {0, 2, 3, 4}");
static_assert(c_oGroups.aMask[59] == 0x3B, "group 59 is {0, 1, 3, 4, 5}");
static_assert(c_oGroups.aMask[62] == 0x3F);

bool IsValidGroup(OzmDimensionGroup_e eGroup)
{
  return (uint32_t)eGroup < (uint32_t)OZMDIMENSIONGROUP_COUNT;
}

// The group of the arguments when they are strictly increasing dimensions 0 to 5, trailing -1 allowed.
OzmDimensionGroup_e FromList(const int32_t *pDimension, int32_t nCount)
{
  while (nCount > 0 && pDimension[nCount - 1] == -1)
    --nCount;
  if (nCount == 0) return OzmDimensionGroup_e::None;
  uint32_t uMask = 0;
  int32_t nPrevious = -1;
  for (int32_t i = 0; i < nCount; ++i) {
    const int32_t d = pDimension[i];
    if (d < 0 || d > 5 || d <= nPrevious) return OzmDimensionGroup_e::None;
    uMask |= 1u << d;
    nPrevious = d;
  }
  return (OzmDimensionGroup_e)c_oGroups.aGroupOfMask[uMask];
}

// --- Voxel formats ----------------------------------------------------------------------------------------

struct Format_s
{
  int32_t nByteSize;
  const char *szName;
  const char *szShortName;
};
const Format_s c_aFormats[OZMVOXELFORMAT_COUNT] = {
    {1, "1-bit integer", "1BIT"},        {1, "8-bit integer", "U8"},   {2, "16-bit integer", "U16"},
    {4, "32-bit floating point", "R32"}, {4, "32-bit integer", "U32"}, {8, "64-bit floating point", "R64"},
    {8, "64-bit integer", "U64"},
};

const Format_s &FormatRow(OzmVCVoxelFormat_e eFormat, const char *szMessage)
{
  if ((uint32_t)eFormat >= (uint32_t)OZMVOXELFORMAT_COUNT) OZM_ERROR(c_szSource, "%s", szMessage);
  return c_aFormats[eFormat];
}

// --- Enumerator registration ------------------------------------------------------------------------------

struct Value_s
{
  int32_t nValue;
  const char *szName;
  const char *szVisible;
  const char *szDescription;
};

struct Enum_s
{
  const char *szType;
  const char *szDisplay;
  const char *szPlural; // null: the display name and "s"
  const char *szDescription;
  const Value_s *pValues;
  int32_t nValues;
};

const Value_s c_aVCSize[] = {
    {5, "OZMVCSIZE_32", "32x32x32", ""},
    {6, "OZMVCSIZE_64", "64x64x64", ""},
    {7, "OZMVCSIZE_128", "128x128x128", ""},
    {8, "OZMVCSIZE_256", "256x256x256", ""},
    {9, "OZMVCSIZE_512", "512x512x512", ""},
    {10, "OZMVCSIZE_1024", "1024x1024x1024", ""},
    {11, "OZMVCSIZE_2048", "2048x2048x2048", ""},
    {12, "OZMVCSIZE_4096", "4096x4096x4096", ""},
    {13, "OZMVCSIZE_8192", "8192x8192x8192", ""},
    {14, "OZMVCSIZE_16384", "16384x16384x16384", ""},
    {15, "OZMVCSIZE_32768", "32768x32768x32768", ""},
};
const Value_s c_aLODGroupSize[] = {
    {0, "OZMLODGROUPSIZE_1", "1", ""},
    {1, "OZMLODGROUPSIZE_2", "2", ""},
    {2, "OZMLODGROUPSIZE_4", "4", ""},
    {3, "OZMLODGROUPSIZE_8", "8", ""},
};
const Value_s c_aVoxelFormat[] = {
    {0, "OZMVOXELFORMAT_1BIT", "1-bit", ""},
    {1, "OZMVOXELFORMAT_U8", "8-bit", ""},
    {2, "OZMVOXELFORMAT_U16", "16-bit", ""},
    {3, "OZMVOXELFORMAT_R32", "32-bit float", ""},
    {4, "OZMVOXELFORMAT_U32", "32-bit unsigned int", ""},
    {5, "OZMVOXELFORMAT_R64", "64-bit double", ""},
    {6, "OZMVOXELFORMAT_U64", "64-bit unsigned int", ""},
};
const Value_s c_aVoxelComponents[] = {
    {0, "OZMVOXELCOMPONENTS_1", "1-Component", ""},
    {1, "OZMVOXELCOMPONENTS_2", "2-Component", ""},
    {2, "OZMVOXELCOMPONENTS_4", "4-Component", ""},
};
const Value_s c_aLODMethod[] = {
    {0, "EvenSampling", "Even sampling",
     "LOD voxels are determined by single samples taken at even intervals"},
    {1, "MonteCarloSampling", "Monte Carlo sampling",
     "LOD voxels are determined by single samples taken at a random modulo within the original voxel set"},
    {2, "Averaged", "Average", "Each LOD voxel is an average of all its constituent voxels"},
    {3, "Filtered", "Filtered", "The LOD data is filtered for optimal LOD quality"},
};
const Value_s c_aCompressionMethod[] = {
    {0, "None", "(None)", "No compression is applied; data is stored 'as is'"},
    {1, "Wavelet", "Wavelet",
     "Voxel values are compressed using a lossy wavelet compression algoritm. This usually produces "
     "excellent "
     "results for continuous data, but is not applicable when dealing with discrete values."},
    {2, "RLE", "Run-length encoding",
     "Voxel values are compressed using run-length encoding which is a fast, lossless algorithm. This gives "
     "good results when the same value is often repeated for adjacent voxels, for example classification "
     "data."},
    {3, "Zip", "Zip",
     "Voxel values are compressed using zip (zlib) which is a slower, lossless algorithm that gives fairly "
     "good "
     "compression for all types of data."},
};
const Value_s c_aReadoutMethod[] = {
    {1, "Linear", "Linear", "Voxels are read using linear interpolation"},
    {2, "Discrete", "Discrete", "Voxels are read without interpolation"},
    {0, "Cubic", "Cubic", "Voxels are read with cubic Hermite interpolation"},
    {3, "Angular", "Angular", "Voxels are read with angular interpolation"},
};
const Value_s c_aDimensionality[] = {
    {1, "OZMDIMENSION_1", "1", ""}, {2, "OZMDIMENSION_2", "2", ""}, {3, "OZMDIMENSION_3", "3", ""},
    {4, "OZMDIMENSION_4", "4", ""}, {5, "OZMDIMENSION_5", "5", ""}, {6, "OZMDIMENSION_6", "6", ""},
};

template <size_t N> constexpr int32_t Count(const Value_s (&)[N])
{
  return (int32_t)N;
}

const Enum_s c_aStoredEnums[] = {
    {"OzmVCSize", "Voxel cube size enumerator", nullptr,
     "This enumerator lists the available sizes for cube voxel sizes", c_aVCSize, Count(c_aVCSize)},
    {"OzmLODGroupSize", "LOD group size enumerator", nullptr,
     "This enumerator lists the available LOD grouping sizes", c_aLODGroupSize, Count(c_aLODGroupSize)},
    {"OzmVCVoxelFormat", "Voxel format enumerator", nullptr,
     "This enumerator lists the available voxel formats", c_aVoxelFormat, Count(c_aVoxelFormat)},
    {"OzmVCVoxelComponents", "Voxel components enumerator", nullptr,
     "This enumerator lists the number of vector components for a voxel", c_aVoxelComponents,
     Count(c_aVoxelComponents)},
    {"OzmLODMethod", "LOD method enumerator", nullptr,
     "This enumerator lists the available LOD generation methods", c_aLODMethod, Count(c_aLODMethod)},
    {"OzmCompressionMethod", "Compression method enumerator", nullptr,
     "This enumerator lists the available compression methods", c_aCompressionMethod,
     Count(c_aCompressionMethod)},
    {"OzmReadoutMethod", "Readout method", nullptr,
     "This enumerator lists the readout methods for voxel values", c_aReadoutMethod, Count(c_aReadoutMethod)},
    {"OzmDimensionality", "Dimension count enumerator", nullptr,
     "This enumerator lists the values for the number of dimensions in a dataset", c_aDimensionality,
     Count(c_aDimensionality)},
};
constexpr int32_t c_nStoredEnums = (int32_t)(sizeof(c_aStoredEnums) / sizeof(c_aStoredEnums[0]));

// The stored value lists, one per enumerator above, filled by the first registration and kept until process
// exit; the "GetEnumList" handlers hand them out without copying.
OzmEnumValueList_c g_aStoredLists[c_nStoredEnums];
OzmEnumValueListOzmObjTypeContext_c g_oDimensionsNDContext;

template <int32_t I> void OnGetStoredEnumList(void *, uint16_t, OzmEC_c *pContext)
{
  if (pContext) static_cast<OzmECGetEnumList_c *>(pContext)->pEnumValueList = &g_aStoredLists[I];
}

template <int32_t... I> constexpr std::array<OzmSubObjEventHandler_t, sizeof...(I)> MakeHandlers()
{
  return {&OnGetStoredEnumList<I>...};
}
constexpr auto c_aStoredHandlers = MakeHandlers<0, 1, 2, 3, 4, 5, 6, 7>();
static_assert(c_aStoredHandlers.size() == (size_t)c_nStoredEnums);

// Builds the levels into the asking context's own list, every time.
void OnGetLODLevelsEnumList(void *, uint16_t, OzmEC_c *pContext)
{
  if (!pContext) return;
  auto *pAsk = static_cast<OzmECGetEnumList_c *>(pContext);
  OzmEnumValueList_c *pList = &pAsk->cOwnEnumValueList;
  pList->Clear();
  OzmEnumValueListOzmObjTypeContext_c::AddEnumValue(pList, nullptr, 0, "(None)", "LODLevelNone", "", 0,
                                                    nullptr);
  for (int32_t n = 1; n <= OZMLODLEVELS_MAX; ++n) {
    char szName[16], szVisible[8];
    snprintf(szName, sizeof szName, "LODLevel%d", n);
    snprintf(szVisible, sizeof szVisible, "%d", n);
    OzmEnumValueListOzmObjTypeContext_c::AddEnumValue(pList, nullptr, n, szVisible, szName, "", 0, nullptr);
  }
  pAsk->pEnumValueList = pList;
}

uint16_t RegisterEnumType(const char *szType, const char *szDisplay, const char *szPlural,
                          const char *szDescription, OzmObjTypeContext_c *pContext)
{
  char szDefaultPlural[96];
  if (!szPlural) {
    snprintf(szDefaultPlural, sizeof szDefaultPlural, "%ss", szDisplay);
    szPlural = szDefaultPlural;
  }
  return OzmObjType_Register(szType, "OzmEnum32", 4, szDisplay, szPlural, szDescription, "", pContext);
}

void SetGetEnumList(uint16_t uType, OzmSubObjEventHandler_t pHandler)
{
  if (const uint16_t uEvent = OzmECGetEnumList_c::GetEventType())
    OzmObjType_SetTypeEventHandlerByID(uType, uEvent, pHandler);
}

} // namespace

// --- Dimension groups ------------------------------------------------------------------------------------

uint32_t OzmDimensionGroup_GetMask(OzmDimensionGroup_e eGroup)
{
  return IsValidGroup(eGroup) ? c_oGroups.aMask[(int32_t)eGroup] : 0;
}

OzmDimensionGroup_e OzmDimensionGroup_FromMask(uint32_t uMask)
{
  return uMask < 64 ? (OzmDimensionGroup_e)c_oGroups.aGroupOfMask[uMask] : OzmDimensionGroup_e::None;
}

int32_t OzmDimensionGroup_GetDimensionCount(OzmDimensionGroup_e eGroup)
{
  return c_oGroups.aCountOfMask[OzmDimensionGroup_GetMask(eGroup)];
}

bool OzmDimensionGroup_ContainsDimension(OzmDimensionGroup_e eGroup, int32_t nDimension)
{
  return nDimension >= 0 && nDimension < 6 && ((OzmDimensionGroup_GetMask(eGroup) >> nDimension) & 1);
}

int32_t OzmDimensionGroup_GetDimension(OzmDimensionGroup_e eGroup, int32_t n)
{
  uint32_t uMask = OzmDimensionGroup_GetMask(eGroup);
  if (n < 0) return -1;
  for (int32_t d = 0; d < 6; ++d)
    if ((uMask >> d) & 1)
      if (n-- == 0) return d;
  return -1;
}

OzmDimensionGroup_e OzmDimensionGroup_FromDimensions1(int32_t d0)
{
  return d0 >= 0 && d0 < 6 ? (OzmDimensionGroup_e)d0 : OzmDimensionGroup_e::None;
}

OzmDimensionGroup_e OzmDimensionGroup_FromDimensions2(int32_t d0, int32_t d1)
{
  const int32_t a[] = {d0, d1};
  return FromList(a, 2);
}

OzmDimensionGroup_e OzmDimensionGroup_FromDimensions3(int32_t d0, int32_t d1, int32_t d2)
{
  const int32_t a[] = {d0, d1, d2};
  return FromList(a, 3);
}

OzmDimensionGroup_e OzmDimensionGroup_FromDimensions4(int32_t d0, int32_t d1, int32_t d2, int32_t d3)
{
  const int32_t a[] = {d0, d1, d2, d3};
  return FromList(a, 4);
}

OzmDimensionGroup_e OzmDimensionGroup_FromDimensions5(int32_t d0, int32_t d1, int32_t d2, int32_t d3,
                                                      int32_t d4)
{
  const int32_t a[] = {d0, d1, d2, d3, d4};
  return FromList(a, 5);
}

OzmDimensionGroup_e OzmDimensionGroup_FromDimensions6(int32_t d0, int32_t d1, int32_t d2, int32_t d3,
                                                      int32_t d4, int32_t d5)
{
  const int32_t a[] = {d0, d1, d2, d3, d4, d5};
  return FromList(a, 6);
}

bool OzmDimensionGroup_IsSameOrExtendedByOne(OzmDimensionGroup_e eA, OzmDimensionGroup_e eB)
{
  uint32_t uA = OzmDimensionGroup_GetMask(eA), uB = OzmDimensionGroup_GetMask(eB);
  int32_t nA = c_oGroups.aCountOfMask[uA], nB = c_oGroups.aCountOfMask[uB];
  if (nA > nB) {
    const uint32_t u = uA;
    uA = uB;
    uB = u;
    const int32_t n = nA;
    nA = nB;
    nB = n;
  }
  if (nA == nB) return eA == eB;
  if (nB - nA != 1) return false;
  return (uA & ~uB) == 0;
}

OzmDimensionGroup_e OzmDimensionGroup_Union(OzmDimensionGroup_e eA, OzmDimensionGroup_e eB)
{
  return OzmDimensionGroup_FromMask(OzmDimensionGroup_GetMask(eA) | OzmDimensionGroup_GetMask(eB));
}

OzmDimensionGroup_e OzmDimensionsND_ToDimensionGroup(OzmDimensionsND_e eValue)
{
  const int32_t n = (int32_t)eValue;
  if (n >= 0 && n < 20) return (OzmDimensionGroup_e)(n + 21);
  if (n >= 20 && n < OZMDIMENSIONSND_COUNT) return (OzmDimensionGroup_e)(n - 14);
  OZM_ERROR(c_szSource, "Illegal dimensions ND");
}

OzmDimensionsND_e OzmDimensionGroup_ToDimensionsND(OzmDimensionGroup_e eGroup)
{
  const int32_t n = (int32_t)eGroup;
  if (n >= 21 && n <= 40) return (OzmDimensionsND_e)(n - 21);
  if (n >= 6 && n <= 20) return (OzmDimensionsND_e)(n + 14);
  OZM_ERROR(c_szSource, "Illegal dimensiongroup");
}

const char *OzmDimensionGroup_GetName(OzmDimensionGroup_e eGroup)
{
  return IsValidGroup(eGroup) ? c_oGroups.aName[(int32_t)eGroup] : "";
}

const char *OzmDimensionGroup_GetDisplayText(OzmDimensionGroup_e eGroup)
{
  return IsValidGroup(eGroup) ? c_oGroups.aDisplay[(int32_t)eGroup] : "";
}

// --- Voxel formats and sizes -----------------------------------------------------------------------------

int32_t OzmVC_GetVoxelFormatByteSize(OzmVCVoxelFormat_e eFormat)
{
  return FormatRow(eFormat, "Unknown voxel format").nByteSize;
}

const char *OzmVC_GetVoxelFormatName(OzmVCVoxelFormat_e eFormat)
{
  return FormatRow(eFormat, "Illegal format").szName;
}

const char *OzmVC_GetVoxelFormatShortName(OzmVCVoxelFormat_e eFormat)
{
  return FormatRow(eFormat, "Illegal format").szShortName;
}

int32_t OzmVC_GetComponentCount(OzmVCVoxelComponents_e eComponents)
{
  switch (eComponents) {
  case OZMVOXELCOMPONENTS_1:
    return 1;
  case OZMVOXELCOMPONENTS_2:
    return 2;
  case OZMVOXELCOMPONENTS_4:
    return 4;
  }
  OZM_ERROR(c_szSource, "Illegal components");
}

OzmVCVoxelComponents_e OzmVC_GetComponentsEnum(int32_t nComponentCount)
{
  switch (nComponentCount) {
  case 1:
    return OZMVOXELCOMPONENTS_1;
  case 2:
    return OZMVOXELCOMPONENTS_2;
  case 4:
    return OZMVOXELCOMPONENTS_4;
  }
  OZM_ERROR(c_szSource, "Illegal components");
}

int32_t OzmVCSize_GetSize(OzmVCSize_e eSize)
{
  return 1 << ((int32_t)eSize & 31);
}

int32_t OzmLODGroupSize_GetSize(OzmLODGroupSize_e eSize)
{
  return 1 << ((int32_t)eSize & 31);
}

const char *OzmVC_GetAxisName(int32_t nDimension)
{
  static const char *const s_aszNames[6] = {"X", "Y", "Z", "T", "U", "V"};
  return nDimension >= 0 && nDimension < 6 ? s_aszNames[nDimension] : "";
}

const int32_t *OzmInterpolationMode_GetDefaultValue()
{
  static const int32_t s_nDefault = 0;
  return &s_nDefault;
}

// --- Registration ----------------------------------------------------------------------------------------

void OzmVC_RegisterTypes()
{
  // The axis mappings name the availability flags of the layout parameters registered after these types.
  OzmAxisMapping_BuildTable();

  for (int32_t i = 0; i < c_nStoredEnums; ++i) {
    const Enum_s &r = c_aStoredEnums[i];
    const uint16_t uType = RegisterEnumType(r.szType, r.szDisplay, r.szPlural, r.szDescription, nullptr);
    SetGetEnumList(uType, c_aStoredHandlers[i]);
    if (g_aStoredLists[i].GetCount() == 0)
      for (int32_t v = 0; v < r.nValues; ++v)
        OzmEnumValueListOzmObjTypeContext_c::AddEnumValue(&g_aStoredLists[i], nullptr, r.pValues[v].nValue,
                                                          r.pValues[v].szVisible, r.pValues[v].szName,
                                                          r.pValues[v].szDescription, 0, nullptr);
  }

  if (g_oDimensionsNDContext.cValueList.GetCount() == 0)
    for (int32_t v = 0; v < OZMDIMENSIONSND_COUNT; ++v) {
      const OzmDimensionGroup_e eGroup = OzmDimensionsND_ToDimensionGroup((OzmDimensionsND_e)v);
      char szName[32], szDescription[32];
      const char *szDigits = OzmDimensionGroup_GetName(eGroup) + 11; // after "Dimensions_"
      snprintf(szName, sizeof szName, "DimensionGroup%s", szDigits);
      snprintf(szDescription, sizeof szDescription, "Dimensions ");
      size_t n = 11;
      for (const char *p = szDigits; *p && n + 2 < sizeof szDescription; ++p) {
        if (p != szDigits) szDescription[n++] = ',';
        szDescription[n++] = *p;
      }
      szDescription[n] = 0;
      g_oDimensionsNDContext.AddEnumValue(nullptr, v, OzmDimensionGroup_GetDisplayText(eGroup), szName,
                                          szDescription, 0, nullptr);
    }
  RegisterEnumType("OzmDimensionsND", "Dimension group enumerator", "Dimension group enumerators",
                   "Lists all the dimension groups of an N-dimensional QBX.", &g_oDimensionsNDContext);

  const uint16_t uLevels =
      RegisterEnumType("OzmLODLevels", "LOD level count enumerator", "LOD level count enumerators",
                       "Lists the different available values for LOD level count", nullptr);
  SetGetEnumList(uLevels, &OnGetLODLevelsEnumList);

  OzmNDBox_RegisterTypes();
}

void OzmVC_UnregisterTypes()
{
  OzmNDBox_UnregisterTypes();
  const char *const aszEnums[] = {
      "OzmLODGroupSize",  "OzmDimensionsND", "OzmDimensionality", "OzmVCSize",    "OzmVCVoxelComponents",
      "OzmVCVoxelFormat", "OzmLODLevels",    "OzmReadoutMethod",  "OzmLODMethod", "OzmCompressionMethod"};
  for (const char *szType : aszEnums)
    if (OzmObjType_FindIDByName(szType, 1)) OzmObjType_UnregisterByName(szType, 0);
}
