// Every value kind of the list, compound, colour and full-id steps: a value made in raw memory, copied,
// compared (reals by their bytes), hashed, written in each layout and read back into a value that held
// something else compares equal.

#include "OzmListKindsTestSupport.h"
#include "common/OzmTestSupport.h"

namespace {

const TextMode c_aModes[] = {TextMode::Nested, TextMode::Compact, TextMode::Binary};

} // namespace

static_assert(sizeof(OzmGrowingListBLOB_c) <= sizeof(RawValue_s) &&
              sizeof(OzmGrowingListValue_c) <= sizeof(RawValue_s));

class OzmValueKindsRoundTripTest : public OzmListKindsTest_c
{
protected:
  // A value of the kind holding samples of the seed: compound values in every leaf, lists three elements
  // of them, BLOB-backed lists bytes of them.
  void MakeSample(void *pValue, uint16_t uKind, int32_t nSeed)
  {
    OzmSubObjValue_Construct(pValue, uKind);
    if (OzmGrowingListBLOB_GetFormat(uKind)) {
      auto *pList = static_cast<OzmGrowingListBLOB_c *>(pValue);
      const int64_t nCount = 5;
      pList->SetCapacity(nCount);
      std::vector<uint8_t> vBytes((size_t)(nCount * pList->GetElementSize())); // a byte per unit
      for (size_t i = 0; i < vBytes.size(); ++i)
        vBytes[i] = (uint8_t)(i * 13 + (size_t)nSeed);
      pList->Insert(0, nCount);
      if (pList->GetUnitBits() == 8) {
        pList->SetItems(0, nCount, vBytes.data());
      } else {
        std::vector<uint8_t> vBits((size_t)(nCount * pList->GetElementSize()));
        for (size_t i = 0; i < vBits.size(); ++i)
          vBits[i] = (uint8_t)((vBytes[i] >> 2) & 1);
        pList->SetItems(0, nCount, vBits.data());
      }
    } else if (OzmObjType_IsKindOf(uKind, Kind("OzmGrowingList"))) {
      auto *pList = static_cast<OzmGrowingListBase_c *>(pValue);
      ASSERT_TRUE(OzmSubObjFunction_Call(pValue, uKind, nullptr, nullptr, "Add", "3", nullptr, nullptr));
      const uint16_t uItem = OzmGrowingList_AskItemType(uKind, nullptr, nullptr);
      for (int32_t i = 0; i < pList->GetCount(); ++i)
        Fill(pList->GetItemAddress(i), uItem, nSeed * 3 + i);
    } else {
      Fill(pValue, uKind, nSeed);
    }
  }
};

TEST_F(OzmValueKindsRoundTripTest, EveryKindCopiesComparesHashesAndRoundTrips)
{
  // The kinds of these steps whose values travel as values. Left out: the kinds of containers and maps,
  // which have no text of their own; lists without items of their own; the empty base of the full id; the
  // BLOB kinds, whose values compare equal only when they share a block (their own tests cover them).
  const char *const aszSkipped[] = {"OzmStrongObjRef",
                                    "OzmGrowingListBase",
                                    "OzmGrowingListPOD",
                                    "OzmGrowingListByRef",
                                    "OzmGrowingListIntArray",
                                    "OzmGrowingListPolygon",
                                    "OzmGrowingList",
                                    "OzmGrowingListLabeledPolyline",
                                    "OzmGrowingListSplineCurve",
                                    "OzmGrowingListSplineSurface",
                                    "OzmFullObjIDBase",
                                    "OzmEnumValueGrowingList",
                                    "OzmBLOBGrowingList",
                                    "OzmIntArray",
                                    "OzmStrongObjRefGrowingList",
                                    "OzmGrowingListBLOB",
                                    "OzmMapSubObject",
                                    "OzmStringOzmStringPair"};
  const std::vector<std::pair<int32_t, int32_t>> vRanges = {{135, 136}, {146, 146}, {155, 166}, {168, 169},
                                                            {176, 228}, {231, 275}, {278, 292}, {294, 294}};
  int32_t nKinds = 0, nRoundTrips = 0;
  for (const auto &rRange : vRanges)
    for (int32_t nID = rRange.first; nID <= rRange.second; ++nID) {
      const uint16_t uKind = (uint16_t)nID;
      const std::string sName = OzmObjType_GetObjType(uKind)->GetName();
      bool isSkipped = false;
      for (const char *sz : aszSkipped)
        isSkipped |= sName == sz;
      if (isSkipped) continue;
      SCOPED_TRACE(sName);
      ++nKinds;

      RawValue_s oA, oB, oCopy;
      MakeSample(oA.a, uKind, 1);
      MakeSample(oB.a, uKind, 2);
      EXPECT_NE(Compare(oB.a, oA.a, uKind), 0) << "the samples differ";
      EXPECT_NE(Hash(oA.a, uKind), Hash(oB.a, uKind));
      CopyValue(oCopy.a, oA.a, uKind, 1);
      EXPECT_EQ(Compare(oCopy.a, oA.a, uKind), 0) << "a copy into raw memory";
      EXPECT_EQ(Hash(oCopy.a, uKind), Hash(oA.a, uKind));
      OzmSubObjValue_Destroy(oCopy.a, uKind);

      for (TextMode eMode : c_aModes) {
        SCOPED_TRACE(TextModeName(eMode));
        RawValue_s oRead;
        MakeSample(oRead.a, uKind, 3);
        const std::string sText = WriteText(oA.a, uKind, eMode);
        int64_t nConsumed = -1;
        EXPECT_TRUE(ReadText(oRead.a, uKind, sText, eMode, &nConsumed)) << OzmTest::Printable(sText);
        EXPECT_LE(nConsumed, (int64_t)sText.size());
        if (eMode != TextMode::Nested) {
          EXPECT_EQ(nConsumed, (int64_t)sText.size()) << OzmTest::Printable(sText);
        } else {
          EXPECT_EQ(sText.find_first_not_of(" \n", (size_t)nConsumed), std::string::npos)
              << OzmTest::Printable(sText);
        }
        EXPECT_EQ(Compare(oRead.a, oA.a, uKind), 0) << OzmTest::Printable(sText);
        EXPECT_EQ(Hash(oRead.a, uKind), Hash(oA.a, uKind));
        OzmSubObjValue_Destroy(oRead.a, uKind);
        ++nRoundTrips;
      }
      OzmSubObjValue_Destroy(oA.a, uKind);
      OzmSubObjValue_Destroy(oB.a, uKind);
    }
  EXPECT_EQ(nKinds, 113);
  EXPECT_EQ(nRoundTrips, 3 * nKinds);
  EXPECT_EQ(OzmObj_GetErrorMessage(), nullptr) << OzmObj_GetErrorMessage();
}

// Values whose handles share blocks: copies share them, texts carry the bytes.
TEST_F(OzmValueKindsRoundTripTest, BLOBValuesTravelByTheirBytes)
{
  const uint16_t uArray = Kind("OzmIntArray"), uList = Kind("OzmBLOBGrowingList");
  RawValue_s oA, oB;
  OzmSubObjValue_Construct(oA.a, uArray);
  OzmSubObjValue_Construct(oB.a, uArray);
  const int32_t aValues[] = {3, -4, 70000};
  reinterpret_cast<OzmIntArray *>(oA.a)->SetData(3, aValues);
  CopyValue(oB.a, oA.a, uArray);
  EXPECT_EQ(Compare(oB.a, oA.a, uArray), 0) << "the copy shares the block";
  for (TextMode eMode : c_aModes) {
    SCOPED_TRACE(TextModeName(eMode));
    RawValue_s oRead;
    OzmSubObjValue_Construct(oRead.a, uArray);
    EXPECT_TRUE(ReadText(oRead.a, uArray, WriteText(oA.a, uArray, eMode), eMode));
    const OzmIntArray *pRead = reinterpret_cast<const OzmIntArray *>(oRead.a);
    ASSERT_EQ(pRead->GetCount(), 3);
    EXPECT_EQ(memcmp(pRead->GetData(), aValues, sizeof(aValues)), 0);
    OzmSubObjValue_Destroy(oRead.a, uArray);
  }
  OzmSubObjValue_Destroy(oA.a, uArray);
  OzmSubObjValue_Destroy(oB.a, uArray);

  OzmSubObjValue_Construct(oA.a, uList);
  ASSERT_TRUE(OzmSubObjFunction_Call(oA.a, uList, nullptr, nullptr, "Add", "2", nullptr, nullptr));
  auto *pList = reinterpret_cast<OzmGrowingListBase_c *>(oA.a);
  static_cast<OzmBLOB_c *>(pList->GetItemAddress(1))->Add("xyz", 3);
  for (TextMode eMode : c_aModes) {
    SCOPED_TRACE(TextModeName(eMode));
    RawValue_s oRead;
    OzmSubObjValue_Construct(oRead.a, uList);
    EXPECT_TRUE(ReadText(oRead.a, uList, WriteText(oA.a, uList, eMode), eMode));
    auto *pRead = reinterpret_cast<OzmGrowingListBase_c *>(oRead.a);
    ASSERT_EQ(pRead->GetCount(), 2);
    EXPECT_TRUE(*static_cast<OzmBLOB_c *>(pRead->GetItemAddress(1)) ==
                *static_cast<OzmBLOB_c *>(pList->GetItemAddress(1)));
    EXPECT_EQ(static_cast<OzmBLOB_c *>(pRead->GetItemAddress(0))->GetSize(), 0);
    OzmSubObjValue_Destroy(oRead.a, uList);
  }
  OzmSubObjValue_Destroy(oA.a, uList);
}

// A BLOB-backed list reads only bytes that make up whole elements of its format.
TEST_F(OzmValueKindsRoundTripTest, BLOBBackedListsRefuseBytesThatAreNotTheirElements)
{
  const uint16_t uKind = Kind("OzmGrowingListBLOBU16x3");
  RawValue_s oList;
  MakeSample(oList.a, uKind, 1);
  auto *pList = reinterpret_cast<OzmGrowingListBLOB_c *>(oList.a);
  ASSERT_EQ(pList->GetCount(), 5);
  struct Case
  {
    const char *szName;
    std::string sText;
  };
  const Case lCases[] = {
      {"bytes of 1.5 elements", "2,N:9:000102030405060708"},
      {"more elements than bytes", "3,N:6:000102030405"},
      {"negative count", "-1,N:0:"},
      {"count without elements", "1"},
      {"malformed bytes", "1,N:6:00zz"},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    EXPECT_FALSE(ReadText(oList.a, uKind, c.sText, TextMode::Nested));
    EXPECT_EQ(pList->GetCount(), 5) << "the list keeps its elements";
  }
  OzmObj_ClearErrorMessage();
  EXPECT_TRUE(ReadText(oList.a, uKind, "1,N:6:0100ff7f0000", TextMode::Nested));
  ASSERT_EQ(pList->GetCount(), 1);
  uint16_t aRead[3] = {};
  pList->GetItems(aRead, 0, 1);
  EXPECT_EQ(aRead[0], 1);
  EXPECT_EQ(aRead[1], 0x7fff);
  EXPECT_TRUE(ReadText(oList.a, uKind, "0", TextMode::Nested));
  EXPECT_EQ(pList->GetCount(), 0);
  OzmSubObjValue_Destroy(oList.a, uKind);
}
