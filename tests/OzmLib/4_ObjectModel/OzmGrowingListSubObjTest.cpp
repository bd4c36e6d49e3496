// List members: their text in each layout, reads that refuse what cannot be true, copy, comparison, hash,
// element addressing and the functions a client calls on a list by name.

#include "OzmListKindsTestSupport.h"

#include <cmath>

namespace {

std::string BinaryOf(const std::vector<int32_t> &vWords)
{
  return std::string(reinterpret_cast<const char *>(vWords.data()), vWords.size() * sizeof(int32_t));
}

std::vector<int32_t> ValuesOf(const OzmGrowingList_tc<int32_t> &rList)
{
  return std::vector<int32_t>(rList.GetData(), rList.GetData() + rList.GetCount());
}

} // namespace

class OzmGrowingListSubObjTest : public OzmListKindsTest_c
{
protected:
  void SetUp() override
  {
    OzmListKindsTest_c::SetUp();
    uHolder = RegisterListHolder();
    pHolder = CreateHolder(uHolder);
    uN32List = Kind("N32GrowingList");
  }
  void TearDown() override
  {
    OzmObj_DeleteOzmObj(pHolder, 0);
    OzmListKindsTest_c::TearDown();
  }
  const OzmSubObjType_c *MemberOf(const char *szName) { return Member(pHolder, szName); }
  void SetValues(std::initializer_list<int32_t> l)
  {
    pHolder->lnValues.Clear();
    for (int32_t n : l)
      pHolder->lnValues.Append(n);
  }

  uint16_t uHolder = 0, uN32List = 0;
  ListHolder_c *pHolder = nullptr;
};

TEST_F(OzmGrowingListSubObjTest, TextsAreExactInEveryLayout)
{
  struct Case
  {
    const char *szName;
    std::vector<int32_t> vValues;
    TextMode eMode;
    std::string sText;
  };
  const Case lCases[] = {
      {"normal layout, one element a line", {4, 5, 6}, TextMode::Nested, "3,\n4,\n5,\n6\n"},
      {"empty in normal layout", {}, TextMode::Nested, "0\n"},
      {"compact run", {4, 5, 6}, TextMode::Compact, "3,4,5,6"},
      {"empty compact", {}, TextMode::Compact, "0"},
      {"binary: count and elements as stored", {4, -5}, TextMode::Binary, BinaryOf({2, 4, -5})},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    pHolder->lnValues.Clear();
    for (int32_t n : c.vValues)
      pHolder->lnValues.Append(n);
    const std::string sText =
        WriteText(&pHolder->lnValues, uN32List, c.eMode, nullptr, MemberOf("lnValues"), pHolder);
    EXPECT_EQ(sText, c.sText);
    SetValues({99, 98, 97, 96});
    int64_t nConsumed = 0;
    EXPECT_TRUE(ReadText(&pHolder->lnValues, uN32List, sText, c.eMode, &nConsumed, nullptr, true,
                         MemberOf("lnValues"), pHolder));
    EXPECT_EQ(sText.find_first_not_of(" \n", (size_t)nConsumed), std::string::npos)
        << "only the line end is left";
    EXPECT_EQ(ValuesOf(pHolder->lnValues), c.vValues);
  }

  // Items with members are written as blocks, indented with the depth.
  pHolder->lcPoints.Append({1, 2, 3});
  OzmECTextWriter_c oWriter(1, 1, 0, 0, 0);
  oWriter.nIndentationDepth = 1;
  OzmSubObjText_Write(&oWriter, &pHolder->lcPoints, Kind("OzmR64x3GrowingList"), pHolder,
                      MemberOf("lcPoints"));
  const std::string sBlock = oWriter.cText.GetNonNullBuffer();
  EXPECT_EQ(sBlock.substr(0, 9), "  1,\n  {\n") << sBlock;
  EXPECT_EQ(sBlock.substr(sBlock.size() - 4), "  }\n") << sBlock;
}

// A refused read leaves the list as it was; what the layout allows of a broken list is kept.
TEST_F(OzmGrowingListSubObjTest, ReadsRefuseCountsTheTextCannotHold)
{
  struct Case
  {
    const char *szName;
    std::string sText;
    TextMode eMode;
    bool isAccepted;
    std::vector<int32_t> vAfter;
    int64_t nConsumed; // -1: not checked
  };
  const Case lCases[] = {
      {"braced", "{ 2, 7, 8 }", TextMode::Nested, true, {7, 8}, 11},
      {"zero", "0", TextMode::Nested, true, {}, 1},
      {"missing comma: the rest created, the statement skipped",
       "3, 1, 2 9; x",
       TextMode::Nested,
       true,
       {1, 2, 0},
       10},
      {"negative compact count empties and skips one character", "-1,5", TextMode::Compact, true, {}, 3},
      {"compact count beyond the text", "1000000,1", TextMode::Compact, false, {9}, -1},
      {"binary count beyond the input", BinaryOf({0x7fffffff, 1}), TextMode::Binary, false, {9}, -1},
      {"binary count cut off", std::string("\x02\x00", 2), TextMode::Binary, false, {9}, -1},
      {"count that is no number", "x, 1;", TextMode::Nested, false, {9}, 5},
      {"count beyond the text in normal layout", "2000000000, 1", TextMode::Nested, false, {9}, -1},
      {"element that is no number", "2,3,y", TextMode::Compact, false, {3, 0}, -1},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    SetValues({9});
    int64_t nConsumed = 0;
    EXPECT_EQ(ReadText(&pHolder->lnValues, uN32List, c.sText, c.eMode, &nConsumed, nullptr, true,
                       MemberOf("lnValues"), pHolder),
              c.isAccepted);
    EXPECT_EQ(ValuesOf(pHolder->lnValues), c.vAfter);
    if (c.nConsumed >= 0) {
      EXPECT_EQ(nConsumed, c.nConsumed);
    }
  }
  OzmObj_ClearErrorMessage();
}

TEST_F(OzmGrowingListSubObjTest, CopyCompareAndHashFollowTheElements)
{
  const uint16_t uNames = Kind("OzmStringGrowingList"), uPoints = Kind("OzmR64x3GrowingList");
  ListHolder_c *pOther = CreateHolder(uHolder);
  for (const char *sz : {"a", "bb", "ccc"})
    pHolder->lcNames.Append(OzmString_c(sz));
  CopyValue(&pOther->lcNames, &pHolder->lcNames, uNames);
  ASSERT_EQ(pOther->lcNames.GetCount(), 3);
  EXPECT_STREQ(pOther->lcNames[2].GetNonNullBuffer(), "ccc");
  EXPECT_EQ(Compare(&pOther->lcNames, &pHolder->lcNames, uNames), 0);
  EXPECT_EQ(Hash(&pOther->lcNames, uNames), Hash(&pHolder->lcNames, uNames));
  pHolder->lcNames[1] = "bX";
  EXPECT_NE(Compare(&pOther->lcNames, &pHolder->lcNames, uNames), 0);
  EXPECT_NE(Hash(&pOther->lcNames, uNames), Hash(&pHolder->lcNames, uNames));
  pHolder->lcNames.RemoveAt(2);
  EXPECT_EQ(Compare(&pOther->lcNames, &pHolder->lcNames, uNames), 1) << "lengths differ";
  EXPECT_EQ(Compare(&pOther->lcNames, &pOther->lcNames, uNames), 0);
  CopyValue(&pOther->lcNames, &pOther->lcNames, uNames);
  EXPECT_EQ(pOther->lcNames.GetCount(), 3) << "a copy onto itself changes nothing";
  pHolder->lcNames.Clear();
  CopyValue(&pOther->lcNames, &pHolder->lcNames, uNames);
  EXPECT_EQ(pOther->lcNames.GetCount(), 0) << "copying an empty list empties";

  // Reals compare by their bytes.
  pHolder->lcPoints.Append({0.0, 1.0, 2.0});
  pOther->lcPoints.Append({-0.0, 1.0, 2.0});
  EXPECT_NE(Compare(&pOther->lcPoints, &pHolder->lcPoints, uPoints), 0);
  EXPECT_NE(Hash(&pOther->lcPoints, uPoints), Hash(&pHolder->lcPoints, uPoints));
  pOther->lcPoints[0].rX = 0.0;
  EXPECT_EQ(Compare(&pOther->lcPoints, &pHolder->lcPoints, uPoints), 0);
  OzmObj_DeleteOzmObj(pOther, 0);
}

// "Points[3]": an index outside the list answers no element, never memory next to it.
TEST_F(OzmGrowingListSubObjTest, ElementAddressingStaysInsideTheList)
{
  SetValues({10, 20, 30});
  struct Case
  {
    void *pList;
    const char *szKind;
    int32_t nIndex;
    int32_t nExpected; // element index, -1 for none
    const char *szItem;
  };
  const Case lCases[] = {
      {&pHolder->lnValues, "N32GrowingList", 0, 0, "N32"},
      {&pHolder->lnValues, "N32GrowingList", 2, 2, "N32"},
      {&pHolder->lnValues, "N32GrowingList", 3, -1, "N32"},
      {&pHolder->lnValues, "N32GrowingList", -1, -1, "N32"},
      {&pHolder->lnValues, "N32GrowingList", 0x7fffffff, -1, "N32"},
      {&pHolder->lcNames, "OzmStringGrowingList", 0, -1, "OzmString"},
      {&pHolder->lrSamples, "OzmGrowingListBLOBR32x3", 0, -1, "R32x3"},
      {&pHolder->lpcChildren, "OzmStrongObjRefGrowingList", 0, -1, "OzmStrongObjRef"},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(std::string(c.szKind) + "[" + std::to_string(c.nIndex) + "]");
    OzmECEvaluateSubObjIndex_c oIndex;
    oIndex.nIndex = c.nIndex;
    oIndex.pResult = &oIndex;
    OzmObj_TriggerSubObjEvent(c.pList, Kind(c.szKind), pHolder, nullptr,
                              OzmECEvaluateSubObjIndex_c::GetEventType(), &oIndex);
    EXPECT_EQ(oIndex.pResult, c.nExpected < 0 ? nullptr : (void *)&pHolder->lnValues[c.nExpected]);
    EXPECT_EQ(oIndex.uResultType, Kind(c.szItem));
  }
}

TEST_F(OzmGrowingListSubObjTest, FunctionsCalledByName)
{
  const OzmSubObjType_c *pMember = MemberOf("lnValues");
  // The seven functions every list offers, with what a client lists of them.
  OzmECSubObjFunctionList_c oList;
  OzmObj_TriggerSubObjEvent(&pHolder->lnValues, uN32List, pHolder, pMember,
                            OzmECSubObjFunctionCall_c::GetEventType(), &oList);
  ASSERT_EQ(oList.lcFunctions.GetCount(), 7);
  const char *const aszNames[] = {"Clear", "Delete", "DeleteMaintainSortOrder", "GetCount", "Add",
                                  "Lock",  "Unlock"};
  for (int32_t i = 0; i < 7; ++i)
    EXPECT_STREQ(oList.lcFunctions[i].szName, aszNames[i]);
  EXPECT_STREQ(oList.Find("Clear")->szDisplayPattern, "Clear<SubObj/>List");
  EXPECT_STREQ(oList.Find("GetCount")->szDisplayPattern, "Get<SubObj/>Count");
  EXPECT_EQ(oList.Find("GetCount")->aFlags[3], 1);
  EXPECT_EQ(oList.Find("Lock")->aFlags[1], 1);
  EXPECT_STREQ(oList.Find("Lock")->szResultType, "__int64");
  EXPECT_STREQ(oList.Find("Add")->aszArgumentDefaults[0], "1");
  EXPECT_EQ(oList.Find("Delete")->nArgumentCount, 1);

  struct Case
  {
    const char *szName;
    const char *szArgument;
    bool isOffered;
    const char *szResult; // null: not checked
    int32_t isChanged;
    std::vector<int32_t> vAfter;
  };
  const Case lCases[] = {
      {"GetCount", "", true, "4", 0, {1, 2, 3, 4}},
      {"Add", "", true, "4", 1, {1, 2, 3, 4, 0}},
      {"Add", "2", true, "4", 1, {1, 2, 3, 4, 0, 0}},
      {"Add", "0", true, "", 0, {1, 2, 3, 4}},
      {"Add", "-3", true, "", 0, {1, 2, 3, 4}},
      {"Add", "2147483647", true, "", 0, {1, 2, 3, 4}},
      {"Delete", "1", true, "", 1, {1, 4, 3}},
      {"Delete", "3", true, "", 1, {1, 2, 3}},
      {"Delete", "4", true, "", 0, {1, 2, 3, 4}},
      {"Delete", "-1", true, "", 0, {1, 2, 3, 4}},
      {"Delete", "", true, "", 0, {1, 2, 3, 4}},
      {"DeleteMaintainSortOrder", "1", true, "", 1, {1, 3, 4}},
      {"DeleteMaintainSortOrder", "4", true, "", 0, {1, 2, 3, 4}},
      {"Unlock", "", true, "", 0, {1, 2, 3, 4}},
      {"Clear", "", true, "0", 1, {}},
      {"Sort", "", false, nullptr, 0, {1, 2, 3, 4}},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(std::string(c.szName) + "(" + c.szArgument + ")");
    SetValues({1, 2, 3, 4});
    pHolder->isModified = 0;
    OzmString_c cResult;
    int32_t isChanged = -1;
    EXPECT_EQ(OzmSubObjFunction_Call(&pHolder->lnValues, uN32List, pHolder, pMember, c.szName, c.szArgument,
                                     &cResult, &isChanged),
              c.isOffered);
    if (c.szResult) {
      EXPECT_STREQ(cResult.GetNonNullBuffer(), c.szResult);
    }
    if (c.isOffered) {
      EXPECT_EQ(isChanged, c.isChanged);
    }
    EXPECT_EQ(ValuesOf(pHolder->lnValues), c.vAfter);
    EXPECT_EQ(pHolder->isModified, c.isChanged) << "a change runs the owner's change handling";
  }
  OzmObj_ClearErrorMessage();

  // Lock answers the first element's address, 0 for an empty list.
  SetValues({5});
  OzmString_c cAddress;
  ASSERT_TRUE(
      OzmSubObjFunction_Call(&pHolder->lnValues, uN32List, pHolder, pMember, "Lock", "", &cAddress, nullptr));
  EXPECT_EQ(cAddress.ToInt64(), (int64_t)(intptr_t)pHolder->lnValues.GetData());
  SetValues({});
  ASSERT_TRUE(
      OzmSubObjFunction_Call(&pHolder->lnValues, uN32List, pHolder, pMember, "Lock", "", &cAddress, nullptr));
  EXPECT_STREQ(cAddress.GetNonNullBuffer(), "0");

  // Elements that functions add hold their kind's creation values; an unordered delete moves the last one.
  ASSERT_TRUE(OzmSubObjFunction_Call(&pHolder->lcNames, Kind("OzmStringGrowingList"), pHolder,
                                     MemberOf("lcNames"), "Add", "3", nullptr, nullptr));
  pHolder->lcNames[2] = "last";
  ASSERT_TRUE(OzmSubObjFunction_Call(&pHolder->lcNames, Kind("OzmStringGrowingList"), pHolder,
                                     MemberOf("lcNames"), "Delete", "0", nullptr, nullptr));
  ASSERT_EQ(pHolder->lcNames.GetCount(), 2);
  EXPECT_STREQ(pHolder->lcNames[0].GetNonNullBuffer(), "last");
  EXPECT_EQ(pHolder->lcNames[1].GetSize(), 0);
}

TEST_F(OzmGrowingListSubObjTest, ReadIntTokenTakesTheLeadingNumber)
{
  struct Case
  {
    const char *szText;
    int32_t nValue;
  };
  const Case lCases[] = {{" 42, 1", 42}, {"-7", -7}, {"x", 0}, {"", 0}, {"3.9", 3}};
  for (const Case &c : lCases) {
    const char *p = c.szText;
    int32_t n = -1;
    OzmObjStore_ReadIntToken(&n, &p);
    EXPECT_EQ(n, c.nValue) << c.szText;
  }
}
