#include "1_CubeData/OzmAxisMapping.h"

#include "5_ProxyInterface/OzmFatalException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

TEST(OzmAxisMapping, TableIsTheFixedOrder)
{
  // The engine start builds the table too, so whether it is empty before this build depends on the tests
  // that ran earlier in the process.
  OzmAxisMapping_BuildTable();
  static const char *const s_aszNames[kOzmAxisMapping_Count] = {
      "012", "013", "014", "015", "023", "024", "025", "034", "035", "045", "123", "124", "125", "134",
      "135", "145", "234", "235", "245", "345", "01",  "02",  "03",  "04",  "05",  "12",  "13",  "14",
      "15",  "23",  "24",  "25",  "34",  "35",  "45",  "0",   "1",   "2",   "3",   "4",   "5"};
  for (int32_t i = 0; i < kOzmAxisMapping_Count; ++i) {
    SCOPED_TRACE(i);
    const OzmAxisMapping *p = OzmAxisMapping_GetByIndex((OzmAxisMappingIndex_e)i);
    ASSERT_NE(p, nullptr);
    const std::string sDigits = s_aszNames[i];
    std::string sDisplay;
    for (char c : sDigits)
      sDisplay += (sDisplay.empty() ? "" : "/") + std::string(1, c);
    EXPECT_EQ(std::string(p->szName), "AxisMapping_" + sDigits);
    EXPECT_EQ(std::string(p->szDisplayName), sDisplay);
    ASSERT_EQ(p->nDimensionCount, (int32_t)sDigits.size());
    for (int32_t d = 0; d < 3; ++d)
      EXPECT_EQ(p->anDimension[d], d < p->nDimensionCount ? sDigits[d] - '0' : -1);
    EXPECT_EQ(p->nLastDimension, sDigits.back() - '0');
    EXPECT_EQ(OzmAxisMapping_GetIndex(p), (OzmAxisMappingIndex_e)i);
    EXPECT_EQ(OzmAxisMapping_FindByName(p->szName), p);
    for (int32_t d = -1; d <= 6; ++d)
      EXPECT_EQ(OzmAxisMapping_UsesDimension(p, d), sDigits.find((char)('0' + d)) != std::string::npos) << d;
    // The texts end in zeros up to the field's end.
    EXPECT_EQ(p->szName[31], 0);
    EXPECT_EQ(p->szDisplayName[31], 0);
  }
  EXPECT_EQ(OzmAxisMapping_GetByIndex((OzmAxisMappingIndex_e)41), nullptr);
  EXPECT_EQ(OzmAxisMapping_GetByIndex(OzmAxisMappingIndex_e::None), nullptr);
}

TEST(OzmAxisMapping, LookupsRefuseWhatIsNotInTheTable)
{
  OzmAxisMapping_BuildTable();
  OzmAxisMapping aBefore[kOzmAxisMapping_Count];
  memcpy(aBefore, OzmAxisMapping_GetByIndex(OzmAxisMappingIndex_e::AxisMapping_012), sizeof aBefore);
  OzmAxisMapping_BuildTable();
  EXPECT_EQ(
      memcmp(aBefore, OzmAxisMapping_GetByIndex(OzmAxisMappingIndex_e::AxisMapping_012), sizeof aBefore), 0)
      << "a second build changes nothing";

  EXPECT_EQ(OzmAxisMapping_FindByName("AxisMapping_021"), nullptr) << "digits are always ascending";
  EXPECT_EQ(OzmAxisMapping_FindByName("axismapping_012"), nullptr);
  EXPECT_EQ(OzmAxisMapping_FindByName("AxisMapping_"), nullptr);
  EXPECT_EQ(OzmAxisMapping_FindByName(""), nullptr);
  EXPECT_EQ(OzmAxisMapping_FindByName(nullptr), nullptr);
  EXPECT_EQ(OzmAxisMapping_GetIndex(&aBefore[3]), OzmAxisMappingIndex_e::None)
      << "a copy is not a table entry";
  EXPECT_EQ(OzmAxisMapping_GetIndex(nullptr), OzmAxisMappingIndex_e::None);
}

TEST(OzmAxisMapping, IndicesAreNotDimensionGroupsAndDimensionsAreValidated)
{
  OzmAxisMapping_BuildTable();
  typedef OzmAxisMappingIndex_e I;
  EXPECT_EQ(OzmAxisMapping_FindByDimensions(0, 1, 2), I::AxisMapping_012);
  EXPECT_EQ(OzmAxisMapping_FindByDimensions(3, 4, 5), I::AxisMapping_345);
  EXPECT_EQ(OzmAxisMapping_FindByDimensions(0, 1, -1), I::AxisMapping_01);
  EXPECT_EQ(OzmAxisMapping_FindByDimensions(4, 5, -1), I::AxisMapping_45);
  EXPECT_EQ(OzmAxisMapping_FindByDimensions(0, -1, -1), I::AxisMapping_0);
  EXPECT_EQ(OzmAxisMapping_FindByDimensions(5, -1, -1), I::AxisMapping_5);
  EXPECT_EQ((int32_t)I::AxisMapping_5, 40);
  EXPECT_EQ(OzmAxisMapping_FindByDimensions(2, 1, -1), I::None);
  EXPECT_STREQ(OzmAxisMapping_GetByIndex(I::AxisMapping_35)->szName, "AxisMapping_35");
  EXPECT_STREQ(OzmAxisMapping_GetByIndex(I::AxisMapping_35)->szDisplayName, "3/5");

  EXPECT_THROW(OzmAxisMapping_Validate(2, 1, -1), Ozm::KavraLib::FatalException)
      << "dimensions must increase";
  EXPECT_THROW(OzmAxisMapping_Validate(0, 1, 6), Ozm::KavraLib::FatalException);
  EXPECT_NO_THROW(OzmAxisMapping_Validate(1, 2, -1));
}

TEST(OzmAxisMapping, MappedPositionsCompareAndHashOnlyTheirFixedDimensions)
{
  OzmAxisMapping_BuildTable();
  OzmAxisMappedPosition a = {{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f},
                             (int32_t)OzmAxisMappingIndex_e::AxisMapping_02};
  OzmAxisMappedPosition b = a;
  b.arRelativePosition[0] = 0.9f;
  b.arRelativePosition[2] = 0.8f;
  EXPECT_TRUE(a.IsEqual(b)) << "they differ only at the mapped dimensions";
  EXPECT_EQ(a.Hash(6, true), b.Hash(6, true));
  b.arRelativePosition[1] = 0.25f;
  EXPECT_FALSE(a.IsEqual(b));
  EXPECT_NE(a.Hash(6, true), b.Hash(6, true));
  EXPECT_EQ(a.Hash(6, false), b.Hash(6, false));
  EXPECT_EQ(a.Hash(6, false), (uint64_t)21 * 895435465ull);
  b = a;
  b.arRelativePosition[3] = NAN;
  OzmAxisMappedPosition c = b;
  EXPECT_FALSE(b.IsEqual(c)) << "a NaN is unequal";
  c.eAxisMapping = (int32_t)OzmAxisMappingIndex_e::AxisMapping_03;
  EXPECT_FALSE(a.IsEqual(c));

  EXPECT_EQ(a.GetDimension(0), 0);
  EXPECT_EQ(a.GetDimension(1), 2);
  EXPECT_EQ(a.GetDimension(5), 1) << "the first of 0, 1, 2 not in the mapping";
  EXPECT_TRUE(a.IsFixedDimension(1));
  EXPECT_FALSE(a.IsFixedDimension(2));
  OzmAxisMappedPosition oAll = a;
  oAll.eAxisMapping = (int32_t)OzmAxisMappingIndex_e::AxisMapping_012;
  EXPECT_EQ(oAll.GetDimension(3), 0) << "0 when all three are in the mapping";
}
