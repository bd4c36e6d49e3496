// The voxel-cube vocabulary: dimension groups and their conversions, voxel formats, and the enumerator
// registration at the engine start.
#include "1_CubeData/OzmVC.h"

#include "0_BasicTypes/KavraModule.h"
#include "4_ObjectModel/OzmEnumValue.h"
#include "4_ObjectModel/OzmObjType.h"
#include "5_ProxyInterface/OzmFatalException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

typedef OzmDimensionGroup_e G;

std::string Members(G eGroup)
{
  std::string s;
  for (int32_t n = 0; n < OzmDimensionGroup_GetDimensionCount(eGroup); ++n)
    s += (char)('0' + OzmDimensionGroup_GetDimension(eGroup, n));
  return s;
}

OzmDimensionGroup_e FromMembers(const std::string &s)
{
  int32_t a[6] = {-1, -1, -1, -1, -1, -1};
  for (size_t i = 0; i < s.size(); ++i)
    a[i] = s[i] - '0';
  switch (s.size()) {
  case 1:
    return OzmDimensionGroup_FromDimensions1(a[0]);
  case 2:
    return OzmDimensionGroup_FromDimensions2(a[0], a[1]);
  case 3:
    return OzmDimensionGroup_FromDimensions3(a[0], a[1], a[2]);
  case 4:
    return OzmDimensionGroup_FromDimensions4(a[0], a[1], a[2], a[3]);
  case 5:
    return OzmDimensionGroup_FromDimensions5(a[0], a[1], a[2], a[3], a[4]);
  default:
    return OzmDimensionGroup_FromDimensions6(a[0], a[1], a[2], a[3], a[4], a[5]);
  }
}

// The whole numbering: by size, each size in lexicographic order; names, texts and the inverse forms.
TEST(OzmDimensionGroup, NumberingIsBySizeThenLexicographic)
{
  const char *const aszExpected[OZMDIMENSIONGROUP_COUNT] = {
      "0",    "1",     "2",     "3",     "4",     "5",     "01",    "02",    "03",   "04",   "05",
      "12",   "13",    "14",    "15",    "23",    "24",    "25",    "34",    "35",   "45",   "012",
      "013",  "014",   "015",   "023",   "024",   "025",   "034",   "035",   "045",  "123",  "124",
      "125",  "134",   "135",   "145",   "234",   "235",   "245",   "345",   "0123", "0124", "0125",
      "0134", "0135",  "0145",  "0234",  "0235",  "0245",  "0345",  "1234",  "1235", "1245", "1345",
      "2345", "01234", "01235", "01245", "01345", "02345", "12345", "012345"};
  for (int32_t g = 0; g < OZMDIMENSIONGROUP_COUNT; ++g) {
    SCOPED_TRACE(g);
    const G eGroup = (G)g;
    const std::string sMembers = aszExpected[g];
    EXPECT_EQ(Members(eGroup), sMembers);
    EXPECT_EQ(std::string(OzmDimensionGroup_GetName(eGroup)), "Dimensions_" + sMembers);
    std::string sDisplay;
    for (char c : sMembers)
      sDisplay += (sDisplay.empty() ? "" : "/") + std::string(1, c);
    EXPECT_EQ(std::string(OzmDimensionGroup_GetDisplayText(eGroup)), sDisplay);
    EXPECT_EQ(FromMembers(sMembers), eGroup) << "the n-argument form inverts the members";
    EXPECT_EQ(OzmDimensionGroup_GetDimension(eGroup, (int32_t)sMembers.size()), -1);
    EXPECT_EQ(OzmDimensionGroup_Union(eGroup, eGroup), eGroup);
    for (int32_t d = -1; d <= 6; ++d)
      EXPECT_EQ(OzmDimensionGroup_ContainsDimension(eGroup, d),
                sMembers.find((char)('0' + d)) != std::string::npos);
  }
  EXPECT_EQ(G::Dimensions_03, (G)8);
  EXPECT_EQ(G::Dimensions_045, (G)30);
  EXPECT_EQ(G::Dimensions_0234, (G)47);
  EXPECT_EQ(G::Dimensions_01345, (G)59);
}

TEST(OzmDimensionGroup, ConversionsAnswerInvalidInputWithTheirInvalidResult)
{
  struct Count_s
  {
    int32_t nGroup, nCount;
  };
  for (const Count_s &r : {Count_s{5, 1},
                           {6, 2},
                           {20, 2},
                           {21, 3},
                           {40, 3},
                           {41, 4},
                           {55, 4},
                           {56, 5},
                           {61, 5},
                           {62, 6},
                           {63, 0},
                           {-1, 0},
                           {64, 0}})
    EXPECT_EQ(OzmDimensionGroup_GetDimensionCount((G)r.nGroup), r.nCount) << r.nGroup;

  EXPECT_EQ(OzmDimensionGroup_GetDimension(G::Dimensions_012345, 5), 5);
  EXPECT_EQ(OzmDimensionGroup_GetDimension(G::Dimensions_012345, 6), -1);
  EXPECT_EQ(OzmDimensionGroup_GetDimension(G::Dimensions_0234, 1), 2);
  EXPECT_EQ(OzmDimensionGroup_GetDimension(G::Dimensions_5, 1), -1);
  EXPECT_EQ(OzmDimensionGroup_GetDimension(G::Dimensions_5, -1), -1);
  EXPECT_EQ(OzmDimensionGroup_GetDimension(G::None, 0), -1);

  struct Four_s
  {
    int32_t a, b, c, d;
    G eExpected;
  };
  const Four_s aFour[] = {
      {0, 2, 3, 4, (G)47},   {0, 2, 3, 5, (G)48},   {0, 2, 4, 5, (G)49},    {0, 3, 4, 5, (G)50},
      {0, 1, 5, 2, G::None}, {0, 1, 6, 7, G::None}, {0, 1, -1, 3, G::None}, {0, 1, 2, -1, (G)21},
  };
  for (const Four_s &r : aFour)
    EXPECT_EQ(OzmDimensionGroup_FromDimensions4(r.a, r.b, r.c, r.d), r.eExpected) << r.a << r.b << r.c << r.d;
  EXPECT_EQ(OzmDimensionGroup_FromDimensions3(2, 1, 0), G::None) << "not increasing";
  EXPECT_EQ(OzmDimensionGroup_FromDimensions3(1, 1, 2), G::None) << "repeated";
  EXPECT_EQ(OzmDimensionGroup_FromDimensions2(3, -1), (G)3);
  EXPECT_EQ(OzmDimensionGroup_FromDimensions1(6), G::None);
  EXPECT_EQ(OzmDimensionGroup_FromDimensions1(-1), G::None);
  EXPECT_EQ(OzmDimensionGroup_FromDimensions6(0, 2, -1, -1, -1, -1), (G)7);
  EXPECT_EQ(OzmDimensionGroup_FromDimensions6(-1, -1, -1, -1, -1, -1), G::None);
  EXPECT_STREQ(OzmDimensionGroup_GetName(G::None), "");
}

TEST(OzmDimensionGroup, UnionAndExtensionByOne)
{
  EXPECT_EQ(OzmDimensionGroup_Union(G::Dimensions_0, G::Dimensions_234), G::Dimensions_0234);
  EXPECT_EQ(OzmDimensionGroup_Union(G::None, G::None), G::None);
  EXPECT_EQ(OzmDimensionGroup_Union(G::None, G::Dimensions_35), G::Dimensions_35);
  EXPECT_EQ(OzmDimensionGroup_Union(G::Dimensions_01234, G::Dimensions_5), G::Dimensions_012345);

  struct Case_s
  {
    G a, b;
    bool isExpected;
  };
  const Case_s aCases[] = {
      {G::Dimensions_01, G::Dimensions_012, true},
      {G::Dimensions_012, G::Dimensions_01, true},
      {G::Dimensions_01, G::Dimensions_02, false},
      {G::Dimensions_01, G::Dimensions_0123, false},
      {G::None, G::Dimensions_0, true},
      {G::Dimensions_0, G::None, true},
      {G::Dimensions_13, G::Dimensions_13, true},
      {G::Dimensions_13, G::Dimensions_024, false},
      {G::Dimensions_24, G::Dimensions_124, true},
      {G::Dimensions_0245, G::Dimensions_02345, true},
      {G::None, G::Dimensions_01, false},
  };
  for (const Case_s &r : aCases)
    EXPECT_EQ(OzmDimensionGroup_IsSameOrExtendedByOne(r.a, r.b), r.isExpected)
        << OzmDimensionGroup_GetName(r.a) << " " << OzmDimensionGroup_GetName(r.b);
}

TEST(OzmDimensionGroup, DimensionsNDIsItsOwnNumbering)
{
  for (int32_t v = 0; v < OZMDIMENSIONSND_COUNT; ++v) {
    const G eGroup = OzmDimensionsND_ToDimensionGroup((OzmDimensionsND_e)v);
    EXPECT_EQ(OzmDimensionGroup_ToDimensionsND(eGroup), (OzmDimensionsND_e)v);
    EXPECT_EQ((int32_t)eGroup, v < 20 ? v + 21 : v - 14) << v;
  }
  EXPECT_EQ(OzmDimensionsND_ToDimensionGroup(OzmDimensionsND_e::DimensionGroup01), G::Dimensions_01);
  EXPECT_EQ(OzmDimensionsND_ToDimensionGroup(OzmDimensionsND_e::DimensionGroup345), G::Dimensions_345);
  EXPECT_THROW(OzmDimensionsND_ToDimensionGroup((OzmDimensionsND_e)35), Ozm::KavraLib::FatalException);
  EXPECT_THROW(OzmDimensionsND_ToDimensionGroup((OzmDimensionsND_e)-1), Ozm::KavraLib::FatalException);
  EXPECT_THROW(OzmDimensionGroup_ToDimensionsND(G::Dimensions_5), Ozm::KavraLib::FatalException);
  EXPECT_THROW(OzmDimensionGroup_ToDimensionsND(G::Dimensions_0123), Ozm::KavraLib::FatalException);
}

TEST(OzmVC, VoxelFormatsComponentsAndSizes)
{
  struct Format_s
  {
    OzmVCVoxelFormat_e eFormat;
    int32_t nBytes;
    const char *szName, *szShort;
  };
  const Format_s aFormats[] = {
      {OZMVOXELFORMAT_1BIT, 1, "1-bit integer", "1BIT"},
      {OZMVOXELFORMAT_U8, 1, "8-bit integer", "U8"},
      {OZMVOXELFORMAT_U16, 2, "16-bit integer", "U16"},
      {OZMVOXELFORMAT_R32, 4, "32-bit floating point", "R32"},
      {OZMVOXELFORMAT_U32, 4, "32-bit integer", "U32"},
      {OZMVOXELFORMAT_R64, 8, "64-bit floating point", "R64"},
      {OZMVOXELFORMAT_U64, 8, "64-bit integer", "U64"},
  };
  for (const Format_s &r : aFormats) {
    EXPECT_EQ(OzmVC_GetVoxelFormatByteSize(r.eFormat), r.nBytes);
    EXPECT_STREQ(OzmVC_GetVoxelFormatName(r.eFormat), r.szName);
    EXPECT_STREQ(OzmVC_GetVoxelFormatShortName(r.eFormat), r.szShort);
  }
  for (int32_t e : {-1, 7}) {
    EXPECT_THROW(OzmVC_GetVoxelFormatByteSize((OzmVCVoxelFormat_e)e), Ozm::KavraLib::FatalException);
    EXPECT_THROW(OzmVC_GetVoxelFormatName((OzmVCVoxelFormat_e)e), Ozm::KavraLib::FatalException);
  }
  EXPECT_EQ(OzmVC_GetComponentCount(OZMVOXELCOMPONENTS_4), 4);
  EXPECT_EQ(OzmVC_GetComponentsEnum(2), OZMVOXELCOMPONENTS_2);
  EXPECT_THROW(OzmVC_GetComponentsEnum(3), Ozm::KavraLib::FatalException);
  EXPECT_THROW(OzmVC_GetComponentCount((OzmVCVoxelComponents_e)3), Ozm::KavraLib::FatalException);
  EXPECT_EQ(OzmVCSize_GetSize(OZMVCSIZE_128), 128);
  EXPECT_EQ(OzmLODGroupSize_GetSize(OZMLODGROUPSIZE_8), 8);
  EXPECT_STREQ(OzmVC_GetAxisName(3), "T");
  EXPECT_STREQ(OzmVC_GetAxisName(6), "");
  EXPECT_EQ(*OzmInterpolationMode_GetDefaultValue(), 0);
}

struct Value_s
{
  int64_t nValue;
  std::string sName, sVisible, sDescription;
};

std::vector<Value_s> ValuesOf(const char *szType)
{
  std::vector<Value_s> v;
  const OzmEnumValueList_c *pList = OzmObjType_GetObjTypeByName(szType)->GetEnumValueList();
  if (!pList) return v;
  for (int32_t i = 0; i < pList->GetCount(); ++i) {
    const OzmEnumValue_c *p = pList->GetValue(i);
    v.push_back({p->iInternalValue, p->cInternalValueString.GetNonNullBuffer(),
                 p->cVisibleValue.GetNonNullBuffer(), p->cDescription.GetNonNullBuffer()});
  }
  return v;
}

// The engine start registers the ten enumerators and the N-D value types at ids 331 to 345.
TEST(OzmVC, EngineStartRegistersTheEnumeratorsAtTheirIds)
{
  KavraModule_c::Start(0, "user", "group");
  const char *const aszTypes[] = {"OzmVCSize",
                                  "OzmLODGroupSize",
                                  "OzmVCVoxelFormat",
                                  "OzmVCVoxelComponents",
                                  "OzmLODMethod",
                                  "OzmCompressionMethod",
                                  "OzmReadoutMethod",
                                  "OzmDimensionality",
                                  "OzmDimensionsND",
                                  "OzmLODLevels",
                                  "OzmNDBox",
                                  "OzmNDPos",
                                  "OzmNDBoxGrowingList",
                                  "OzmNDPosGrowingList",
                                  "OzmIJKGridDefinition"};
  for (int32_t i = 0; i < 15; ++i)
    EXPECT_EQ(OzmObjType_FindIDByName(aszTypes[i], 1), 331 + i) << aszTypes[i];

  const OzmObjType_c *pSize = OzmObjType_GetObjTypeByName("OzmVCSize");
  EXPECT_STREQ(pSize->GetDisplayName(), "Voxel cube size enumerator");
  EXPECT_STREQ(pSize->GetPluralDisplayName(), "Voxel cube size enumerators");
  EXPECT_EQ(ValuesOf("OzmVCSize").size(), 11u);
  EXPECT_EQ(ValuesOf("OzmVCSize")[2].sVisible, "128x128x128");

  const std::vector<Value_s> vReadout = ValuesOf("OzmReadoutMethod");
  ASSERT_EQ(vReadout.size(), 4u);
  const char *const aszReadout[] = {"Linear", "Discrete", "Cubic", "Angular"};
  const int64_t anReadout[] = {1, 2, 0, 3};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(vReadout[i].sName, aszReadout[i]);
    EXPECT_EQ(vReadout[i].nValue, anReadout[i]);
  }

  const std::vector<Value_s> vND = ValuesOf("OzmDimensionsND");
  ASSERT_EQ(vND.size(), 35u);
  EXPECT_EQ(vND[0].sName, "DimensionGroup012");
  EXPECT_EQ(vND[0].sVisible, "0/1/2");
  EXPECT_EQ(vND[0].sDescription, "Dimensions 0,1,2");
  EXPECT_EQ(vND[20].sName, "DimensionGroup01");
  EXPECT_EQ(vND[20].sVisible, "0/1");
  EXPECT_EQ(vND[34].sDescription, "Dimensions 4,5");
  EXPECT_STREQ(OzmObjType_GetObjTypeByName("OzmDimensionsND")->GetPluralDisplayName(),
               "Dimension group enumerators");

  // Built anew for every question: two questions, thirteen values each.
  for (int32_t nAsk = 0; nAsk < 2; ++nAsk) {
    const std::vector<Value_s> vLevels = ValuesOf("OzmLODLevels");
    ASSERT_EQ(vLevels.size(), 13u);
    EXPECT_EQ(vLevels[0].sName, "LODLevelNone");
    EXPECT_EQ(vLevels[0].sVisible, "(None)");
    EXPECT_EQ(vLevels[12].sName, "LODLevel12");
    EXPECT_EQ(vLevels[12].sVisible, "12");
  }

  const OzmObjType_c *pBox = OzmObjType_GetObjTypeByName("OzmNDBox");
  ASSERT_EQ(pBox->GetPropertyCount(), 12);
  EXPECT_STREQ(pBox->GetProperty(0)->GetName(), "Min0");
  EXPECT_STREQ(pBox->GetProperty(11)->GetName(), "Max5");
  EXPECT_STREQ(OzmObjType_GetObjTypeByName("OzmNDPos")->GetProperty(5)->GetName(), "Pos5");
  EXPECT_STREQ(OzmObjType_GetObjTypeByName("OzmIJKGridDefinition")->GetProperty(1)->GetName(), "IUnitStep");
  KavraModule_c::Stop();
}

} // namespace
