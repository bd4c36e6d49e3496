#include "0_BasicTypes/OzmAxisMapping.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(OzmAxisMapping, TableIsTheFixedOrder)
{
  EXPECT_EQ(OzmAxisMapping_GetByIndex(0), nullptr) << "nothing before the build";
  OzmAxisMapping_BuildTable();
  static const char *const s_aszNames[kOzmAxisMapping_Count] = {
      "012", "013", "014", "015", "023", "024", "025", "034", "035", "045", "123", "124", "125", "134",
      "135", "145", "234", "235", "245", "345", "01",  "02",  "03",  "04",  "05",  "12",  "13",  "14",
      "15",  "23",  "24",  "25",  "34",  "35",  "45",  "0",   "1",   "2",   "3",   "4",   "5"};
  for (int32_t i = 0; i < kOzmAxisMapping_Count; ++i) {
    SCOPED_TRACE(i);
    const OzmAxisMapping *p = OzmAxisMapping_GetByIndex(i);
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
    EXPECT_EQ(OzmAxisMapping_GetIndex(p), i);
    EXPECT_EQ(OzmAxisMapping_FindByName(p->szName), p);
    for (int32_t d = -1; d <= 6; ++d)
      EXPECT_EQ(OzmAxisMapping_UsesDimension(p, d), sDigits.find((char)('0' + d)) != std::string::npos) << d;
    // The texts end in zeros up to the field's end.
    EXPECT_EQ(p->szName[31], 0);
    EXPECT_EQ(p->szDisplayName[31], 0);
  }
  EXPECT_EQ(OzmAxisMapping_GetByIndex(41), nullptr);
  EXPECT_EQ(OzmAxisMapping_GetByIndex(-1), nullptr);
}

TEST(OzmAxisMapping, LookupsRefuseWhatIsNotInTheTable)
{
  OzmAxisMapping_BuildTable();
  OzmAxisMapping aBefore[kOzmAxisMapping_Count];
  memcpy(aBefore, OzmAxisMapping_GetByIndex(0), sizeof aBefore);
  OzmAxisMapping_BuildTable();
  EXPECT_EQ(memcmp(aBefore, OzmAxisMapping_GetByIndex(0), sizeof aBefore), 0)
      << "a second build changes nothing";

  EXPECT_EQ(OzmAxisMapping_FindByName("AxisMapping_021"), nullptr) << "digits are always ascending";
  EXPECT_EQ(OzmAxisMapping_FindByName("axismapping_012"), nullptr);
  EXPECT_EQ(OzmAxisMapping_FindByName("AxisMapping_"), nullptr);
  EXPECT_EQ(OzmAxisMapping_FindByName(""), nullptr);
  EXPECT_EQ(OzmAxisMapping_FindByName(nullptr), nullptr);
  EXPECT_EQ(OzmAxisMapping_GetIndex(&aBefore[3]), -1) << "a copy is not a table entry";
  EXPECT_EQ(OzmAxisMapping_GetIndex(nullptr), -1);
}
