#include "OzmValueTextTestSupport.h"

#include "common/OzmTestSupport.h"
#include <cmath>
#include <cstring>
#include <limits>

namespace {

const TextMode c_aModes[] = {TextMode::Plain, TextMode::Nested, TextMode::Omit, TextMode::Compact,
                             TextMode::Binary};

template <typename T> std::vector<uint8_t> Bytes(T value)
{
  std::vector<uint8_t> v(sizeof(T));
  memcpy(v.data(), &value, sizeof(T));
  return v;
}

} // namespace

// Every value kind: a value written in each form and read back into a slot that held something else
// compares equal through "CompareSubObject", and the reader takes exactly what the writer wrote.
TEST_F(OzmValueTextTest_c, EveryKindRoundTripsInEveryForm)
{
  RegisterAllValueKinds();
  const uint16_t uString = Kind("OzmString"), uBLOB = Kind("OzmBLOB"), uR32 = Kind("R32"), uR64 = Kind("R64");
  const uint16_t uEnum32 = Kind("OzmEnum32"), uEnum64 = Kind("OzmEnum64");
  const uint16_t aUnsigned[] = {Kind("U8"), Kind("U16"), Kind("U32"), Kind("U64")};
  const uint16_t uObjID = Kind("OzmObjID"), uEnumValue = Kind("OzmEnumValue");

  int32_t nKinds = 0, nRoundTrips = 0;
  for (int32_t nID = 6; nID < OzmObjType_GetCount(); ++nID) {
    const uint16_t uKind = (uint16_t)nID;
    const OzmObjType_c *pType = OzmObjType_GetObjType(uKind);
    if (!pType || !OzmObjType_IsKindOf(uKind, OZMOBJTYPE_SUBOBJECT) ||
        OzmObjType_IsKindOf(uKind, OZMOBJTYPE_OBJ))
      continue;
    if (uKind == uObjID || uKind == uEnumValue) continue; // the id goes to its object; the record is not mine
    SCOPED_TRACE(pType->GetName());
    ++nKinds;

    // The components of a compound kind travel one by one; the kinds here have integer components only.
    struct Part_s
    {
      uint16_t uKind;
      int64_t nOffset;
    };
    std::vector<Part_s> vParts;
    for (int32_t i = 0; i < pType->GetSubObjCount(); ++i)
      vParts.push_back({pType->GetSubObj(i)->GetTypeID(), pType->GetSubObj(i)->GetOffset()});
    if (vParts.empty()) vParts.push_back({uKind, 0});

    for (const Part_s &rPart : vParts) {
      const uint16_t k = rPart.uKind;
      const uint32_t uWidth = OzmObjType_GetObjType(k)->GetObjectSize();
      const bool isEnum = OzmObjType_IsKindOf(k, uEnum32) || OzmObjType_IsKindOf(k, uEnum64);
      bool isUnsigned = false;
      for (uint16_t u : aUnsigned)
        isUnsigned |= OzmObjType_IsKindOf(k, u);

      for (TextMode eMode : c_aModes) {
        SCOPED_TRACE(TextModeName(eMode));
        // Samples as texts for handle kinds, as bytes for the others.
        std::vector<std::string> vStrings;
        std::vector<std::vector<uint8_t>> vValues;
        if (OzmObjType_IsKindOf(k, uString)) {
          vStrings = {"", "plain", "a\"b\\c", "two words; { } = and \"quotes\"", "caf\xc3\xa9", "42"};
          if (eMode == TextMode::Plain || eMode == TextMode::Omit)
            vStrings.push_back("  leading blanks and a\nline break");
        } else if (OzmObjType_IsKindOf(k, uBLOB)) {
          std::string sLong(300, 0);
          for (size_t i = 0; i < sLong.size(); ++i)
            sLong[i] = (char)(i * 7 + 3);
          vStrings = {std::string(), std::string("\x00\x7f\xff", 3), sLong};
        } else if (OzmObjType_IsKindOf(k, uR32)) {
          for (float r : {0.1f, -0.0f, 1.0f, 0.5f, 1e-30f, 3.4e38f, -123.456f,
                          std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min()})
            vValues.push_back(Bytes(r));
        } else if (OzmObjType_IsKindOf(k, uR64)) {
          for (double r : {0.1, -0.0, 3.0, 1e20, 1e-5, 1.0 / 3, 5e-324, 1.7976931348623157e308,
                           -std::numeric_limits<double>::infinity()})
            vValues.push_back(Bytes(r));
        } else if (isEnum) {
          const OzmEnumValueList_c *pList = OzmEnum_GetTypeValueList(k);
          std::vector<int64_t> vNumbers = {7};
          for (int32_t i = 0; pList && i < pList->GetCount(); ++i)
            vNumbers.push_back(pList->GetValue(i)->iInternalValue);
          // A negative number is read back as a name unless the text is positional.
          if (eMode == TextMode::Compact || eMode == TextMode::Binary) vNumbers.push_back(-3);
          for (int64_t n : vNumbers)
            vValues.push_back(uWidth == 4 ? Bytes((int32_t)n) : Bytes(n));
        } else {
          const uint64_t uAllOnes = uWidth == 8 ? ~0ull : (1ull << (8 * uWidth)) - 1;
          const uint64_t uMax = isUnsigned ? uAllOnes : uAllOnes >> 1;
          const uint64_t uMin = isUnsigned ? 0 : ~(uAllOnes >> 1); // the lowest signed value's bits
          for (uint64_t u : std::initializer_list<uint64_t>{uMin, uMax, 1, ~0ull, 0, 100})
            vValues.push_back(std::vector<uint8_t>((const uint8_t *)&u, (const uint8_t *)&u + uWidth));
        }

        const size_t nSamples = vStrings.size() + vValues.size();
        for (size_t nSample = 0; nSample < nSamples; ++nSample) {
          SCOPED_TRACE(nSample);
          RawValue_s oA, oB;
          Construct(oA.a, k);
          Construct(oB.a, k);
          if (nSample < vStrings.size()) {
            const std::string &s = vStrings[nSample];
            if (k == uBLOB || OzmObjType_IsKindOf(k, uBLOB)) {
              if (!s.empty()) reinterpret_cast<OzmBLOB_c *>(oA.a)->Add(s.data(), (int64_t)s.size());
              reinterpret_cast<OzmBLOB_c *>(oB.a)->Add("old", 3);
            } else {
              reinterpret_cast<OzmString_c *>(oA.a)->Assign(s.data(), (int)s.size());
              reinterpret_cast<OzmString_c *>(oB.a)->Assign("old");
            }
          } else {
            const std::vector<uint8_t> &v = vValues[nSample - vStrings.size()];
            memcpy(oA.a, v.data(), v.size());
            memset(oB.a, 0x5A, uWidth);
            if (memcmp(oA.a, oB.a, uWidth) == 0) memset(oB.a, 0x33, uWidth);
          }
          const std::string sText = WriteText(oA.a, k, eMode);
          int64_t nConsumed = -1;
          EXPECT_TRUE(ReadText(oB.a, k, sText, eMode, &nConsumed)) << OzmTest::Printable(sText);
          EXPECT_EQ(nConsumed, (int64_t)sText.size()) << OzmTest::Printable(sText);
          if (OzmObjType_IsKindOf(k, uBLOB)) {
            // Separate blocks with equal bytes: the kind compares them as different.
            EXPECT_TRUE(*reinterpret_cast<OzmBLOB_c *>(oA.a) == *reinterpret_cast<OzmBLOB_c *>(oB.a));
          } else {
            EXPECT_EQ(Compare(oB.a, oA.a, k), 0) << OzmTest::Printable(sText);
          }
          Release(oA.a, k);
          Release(oB.a, k);
          ++nRoundTrips;
        }
      }
    }
  }
  EXPECT_EQ(nKinds, 100) << "value kinds of the steps";
  EXPECT_GT(nRoundTrips, 3000);
}

// The texts of single values, exactly as stored files and peers carry them.
TEST_F(OzmValueTextTest_c, NumberAndNameTextsAreExact)
{
  RegisterAllValueKinds();
  struct Case_s
  {
    const char *szKind;
    std::vector<uint8_t> vValue;
    TextMode eMode;
    const char *szText;
  };
  const Case_s aCases[] = {
      {"N8", Bytes((int8_t)-5), TextMode::Plain, "-5"},
      {"U8", Bytes((uint8_t)200), TextMode::Plain, "200"},
      {"U16", Bytes((uint16_t)65535), TextMode::Plain, "65535"},
      {"B16", Bytes((uint16_t)65535), TextMode::Plain, "-1"},
      {"U32", Bytes((uint32_t)4000000000u), TextMode::Plain, "4000000000"},
      {"N32", Bytes((int32_t)INT32_MIN), TextMode::Plain, "-2147483648"},
      {"U64", Bytes(~0ull), TextMode::Plain, "18446744073709551615"},
      {"I64", Bytes((int64_t)INT64_MIN), TextMode::Plain, "-9223372036854775808"},
      {"N64AsByteString", Bytes((int64_t)1300000), TextMode::Plain, "1300000"},
      {"OzmTime", Bytes((int64_t)0), TextMode::Plain, "0"},
      {"R32", Bytes(0.1f), TextMode::Plain, "0.10000000149011612"},
      {"R32Slider0_1", Bytes(0.5f), TextMode::Plain, "0.5"},
      {"R64", Bytes(3.0), TextMode::Plain, "3"},
      {"R64", Bytes(1.0), TextMode::Plain, "1"},
      {"R64", Bytes(0.1), TextMode::Plain, "0.10000000000000001"},
      {"R64", Bytes(1e20), TextMode::Plain, "100000000000000000000"},
      {"R64", Bytes(0.00001), TextMode::Plain, "1.0000000000000001e-005"},
      {"R64Wheel", Bytes(-0.0), TextMode::Plain, "-0"},
      {"R64", Bytes(2.5), TextMode::Binary, "\x00\x00\x00\x00\x00\x00\x04\x40"},
      {"N16", Bytes((int16_t)258), TextMode::Binary, "\x02\x01"},
      {"BOOL", Bytes((int32_t)1), TextMode::Nested, "\"TRUE\""},
      {"BOOL", Bytes((int32_t)1), TextMode::Omit, "TRUE"},
      {"BOOL", Bytes((int32_t)1), TextMode::Plain, "1"},
      {"BOOL", Bytes((int32_t)0), TextMode::Nested, "\"FALSE\""},
      {"BOOL", Bytes((int32_t)1), TextMode::Compact, "1"},
      {"BOOL", Bytes((int32_t)7), TextMode::Nested, "7"},
      {"BOOL", Bytes((int32_t)7), TextMode::Omit, "7"},
      {"BOOL", Bytes((int32_t)7), TextMode::Plain, "7"},
      {"BOOL", Bytes((int32_t)7), TextMode::Compact, "7"},
      {"ActionBOOL", Bytes((int32_t)1), TextMode::Nested, "\"TRUE\""},
      {"OzmLogGroup", Bytes((int32_t)4), TextMode::Nested, "4"}, // the log groups have no internal names
      {"OzmEnum64", Bytes((int64_t)-8), TextMode::Nested, "-8"},
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(std::string(c.szKind) + " " + TextModeName(c.eMode) + " " + OzmTest::Printable(c.szText));
    RawValue_s oValue;
    memcpy(oValue.a, c.vValue.data(), c.vValue.size());
    const size_t nLength = c.eMode == TextMode::Binary ? c.vValue.size() : strlen(c.szText);
    EXPECT_EQ(OzmTest::Printable(WriteText(oValue.a, Kind(c.szKind), c.eMode)),
              OzmTest::Printable(std::string(c.szText, nLength)));
  }
}

// Reading: blanks and a sign before the digits, saturation and low bytes as the kinds define them, and
// enumerators by number or by any of their names (case matters).
TEST_F(OzmValueTextTest_c, ReadsNumbersAndNamesAsTheKindsDefine)
{
  RegisterAllValueKinds();
  struct Case_s
  {
    const char *szKind;
    const char *szText;
    TextMode eMode;
    std::vector<uint8_t> vExpected;
  };
  const Case_s aCases[] = {
      {"N32", "  42", TextMode::Plain, Bytes((int32_t)42)},
      {"N32", "+42", TextMode::Plain, Bytes((int32_t)42)},
      {"U8", "-1", TextMode::Plain, Bytes((uint8_t)255)},
      {"U8", "300", TextMode::Plain, Bytes((uint8_t)44)},
      {"N32", "3000000000", TextMode::Plain, Bytes((int32_t)2147483647)},
      {"N32", "-3000000000", TextMode::Plain, Bytes((int32_t)INT32_MIN)},
      {"U32", "3000000000", TextMode::Plain, Bytes((uint32_t)3000000000u)},
      {"U32", "-1", TextMode::Plain, Bytes((uint32_t)4294967295u)},
      {"U32", "99999999999", TextMode::Plain, Bytes((uint32_t)4294967295u)},
      {"I64", "99999999999999999999", TextMode::Plain, Bytes((int64_t)INT64_MAX)},
      {"U64", "-1", TextMode::Plain, Bytes(~0ull)},
      {"R64", "-1.5e-3", TextMode::Plain, Bytes(-1.5e-3)},
      {"R32", "1e-005", TextMode::Plain, Bytes(1e-5f)},
      {"R64", "1e999", TextMode::Plain, Bytes(std::numeric_limits<double>::infinity())},
      {"R64", "-inf", TextMode::Plain, Bytes(-std::numeric_limits<double>::infinity())},
      {"BOOL", "Yes", TextMode::Nested, Bytes((int32_t)1)},
      {"BOOL", "TRUE", TextMode::Nested, Bytes((int32_t)1)},
      {"BOOL", "\"TRUE\"", TextMode::Nested, Bytes((int32_t)1)},
      {"BOOL", "1", TextMode::Nested, Bytes((int32_t)1)},
      {"BOOL", "\"No\"", TextMode::Plain, Bytes((int32_t)0)},
      {"BOOL", "yes", TextMode::Nested, Bytes((int32_t)-1)}, // unknown name: unchanged
      {"BOOL", "-1", TextMode::Nested, Bytes((int32_t)-1)},  // a name, unknown: unchanged
      {"BOOL", "-5", TextMode::Compact, Bytes((int32_t)-5)},
      {"OzmLogGroup", "Warning", TextMode::Plain, Bytes((int32_t)5)},
      {"OzmEnum32", "4294967297", TextMode::Nested, Bytes((int32_t)1)}, // the low 32 bits
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(std::string(c.szKind) + " " + TextModeName(c.eMode) + " " + c.szText);
    RawValue_s oValue;
    memset(oValue.a, 0xFF, sizeof(oValue.a));
    EXPECT_TRUE(ReadText(oValue.a, Kind(c.szKind), c.szText, c.eMode));
    EXPECT_EQ(std::vector<uint8_t>(oValue.a, oValue.a + c.vExpected.size()), c.vExpected);
  }
}

// Malformed texts and short binary input are refused: the value keeps what it held, the thread's error
// text names the member, and the reader never looks past the end of the input.
TEST_F(OzmValueTextTest_c, MalformedTextsAreRefused)
{
  RegisterAllValueKinds();
  const std::string sLongNumber(300, '7');
  struct Case_s
  {
    const char *szKind;
    std::string sText;
    TextMode eMode;
    bool isKnownEnd;
  };
  const Case_s aCases[] = {
      {"N32", "abc", TextMode::Plain, true},
      {"N32", "", TextMode::Plain, true},
      {"N32", "   ", TextMode::Nested, true},
      {"N32", "\"42\"", TextMode::Nested, true},
      {"N32", "-", TextMode::Plain, true},
      {"N32", sLongNumber, TextMode::Plain, true},
      {"U64", "{", TextMode::Compact, true},
      {"R64", "abc", TextMode::Plain, true},
      {"R32", "\"0x1p3\"", TextMode::Plain, true},
      {"R64", "\"1.5e\"", TextMode::Plain, true},
      {"R64", "-", TextMode::Plain, true},
      {"OzmEnum32", "\"12abc\"", TextMode::Nested, true},
      {"OzmEnum32", "x", TextMode::Compact, true},
      {"OzmEnum32", "", TextMode::Nested, true},
      {"N32", std::string("\x01\x02", 2), TextMode::Binary, true},
      {"N32", std::string("\x01\x02\x03\x04", 4), TextMode::Binary, false},
      {"R64", std::string(7, 'x'), TextMode::Binary, true},
      {"OzmEnum64", std::string(3, 'x'), TextMode::Binary, true},
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(std::string(c.szKind) + " " + TextModeName(c.eMode) + " " + OzmTest::Printable(c.sText));
    OzmObj_ClearErrorMessage();
    RawValue_s oValue;
    memset(oValue.a, 0x5A, sizeof(oValue.a));
    const int64_t nRefusals = OzmSubObjText_GetRefusalCount();
    int64_t nConsumed = -1;
    EXPECT_FALSE(ReadText(oValue.a, Kind(c.szKind), c.sText, c.eMode, &nConsumed, nullptr, c.isKnownEnd));
    EXPECT_EQ(OzmSubObjText_GetRefusalCount(), nRefusals + 1);
    EXPECT_NE(OzmObj_GetErrorMessage(), nullptr);
    EXPECT_EQ(OzmObj_GetErrorLevel(), 3);
    EXPECT_LE(nConsumed, (int64_t)c.sText.size());
    for (unsigned char u : oValue.a)
      ASSERT_EQ(u, 0x5A) << "the value changed";
  }
  OzmObj_ClearErrorMessage();
}

// Inside an object, a refusal names the member, and enumerators find their list through the member.
TEST_F(OzmValueTextTest_c, MembersOfObjectsTravelByTheirKinds)
{
  RegisterAllValueKinds();
  const uint16_t uType = RegisterTestValues();
  TestValues_c *pA = Create(uType);
  TestValues_c *pB = Create(uType);
  pA->isFlag = 0;
  pA->rAngle = -12.25f;
  pA->uShort = 65000;
  const char *aszMembers[] = {"isFlag", "rAngle", "uShort", "nSteps", "eKind", "oRef"};
  for (const char *szName : aszMembers) {
    SCOPED_TRACE(szName);
    const OzmSubObjType_c *pMember = Member(pA, szName);
    const std::string sText =
        WriteText(Address(pA, pMember), pMember->GetTypeID(), TextMode::Nested, nullptr, pMember, pA);
    EXPECT_TRUE(ReadText(Address(pB, pMember), pMember->GetTypeID(), sText, TextMode::Nested, nullptr,
                         nullptr, true, pMember, pB));
    EXPECT_EQ(CompareMember(pB, pA, pMember), 0) << sText;
  }
  EXPECT_EQ(WriteText(&pA->isFlag, Kind("BOOL"), TextMode::Nested, nullptr, Member(pA, "isFlag"), pA),
            "\"FALSE\"");

  OzmObj_ClearErrorMessage();
  const OzmSubObjType_c *pInt = Member(pB, "nInt");
  EXPECT_FALSE(
      ReadText(&pB->nInt, pInt->GetTypeID(), "oops", TextMode::Nested, nullptr, nullptr, true, pInt, pB));
  ASSERT_NE(OzmObj_GetErrorMessage(), nullptr);
  EXPECT_NE(std::string(OzmObj_GetErrorMessage()).find("Int: oops"), std::string::npos)
      << OzmObj_GetErrorMessage();
  OzmObj_ClearErrorMessage();
  OzmObj_DeleteOzmObj(pA, 0);
  OzmObj_DeleteOzmObj(pB, 0);
}

// The object id is not stored as a value: the object being read takes it, unless merging keeps an id
// that exists already. Ids that name no object are refused.
TEST_F(OzmValueTextTest_c, ObjectIDsGoToTheObjectBeingRead)
{
  RegisterAllValueKinds();
  const uint16_t uType = RegisterTestValues();
  TestValues_c *pA = Create(uType);
  TestValues_c *pB = Create(uType);
  const OzmSubObjType_c *pSelf = Member(pA, "oSelf");
  const uint16_t uObjID = Kind("OzmObjID");
  const int64_t nA = pA->oSelf, nB = pB->oSelf;

  const std::string sText = WriteText(&pA->oSelf, uObjID, TextMode::Nested, nullptr, pSelf, pA);
  EXPECT_EQ(sText, std::to_string(nA));

  // Merging: the id exists, so B keeps its own and the reader says so.
  OzmECTextReader_c oReader(1);
  oReader.isMergeExistingIDs = 1;
  const char *pCursor = sText.c_str();
  oReader.SetInput(&pCursor, (int64_t)sText.size());
  EXPECT_TRUE(OzmSubObjText_Read(&oReader, &pB->oSelf, uObjID, pB, pSelf));
  EXPECT_EQ(oReader.isIDExists, 1);
  EXPECT_EQ(pB->oSelf, nB);

  // A new id is given to B, and the list of created ids follows it.
  const int64_t nNew = nB + 1000003;
  const std::string sNew = std::to_string(nNew);
  OzmGrowingList_tc<int64_t> lIDs;
  lIDs.Append(nB);
  OzmECTextReader_c oNew(1);
  oNew.isMergeExistingIDs = 1;
  oNew.plNewlyCreatedIDs = &lIDs;
  pCursor = sNew.c_str();
  oNew.SetInput(&pCursor, (int64_t)sNew.size());
  EXPECT_TRUE(OzmSubObjText_Read(&oNew, &pB->oSelf, uObjID, pB, pSelf));
  EXPECT_EQ(oNew.isIDExists, 0);
  EXPECT_EQ(pB->oSelf, nNew);
  EXPECT_EQ(lIDs[0], nNew);
  EXPECT_EQ(OzmObj_GetOzmObjByID(nNew), pB);

  // The binary form carries the eight bytes.
  const std::string sBinary = WriteText(&pA->oSelf, uObjID, TextMode::Binary, nullptr, pSelf, pA);
  EXPECT_EQ(sBinary, std::string((const char *)&nA, 8));

  for (const char *szBad : {"0", "-5", "x"}) {
    SCOPED_TRACE(szBad);
    OzmObj_ClearErrorMessage();
    EXPECT_FALSE(ReadText(&pB->oSelf, uObjID, szBad, TextMode::Nested, nullptr, nullptr, true, pSelf, pB));
    EXPECT_EQ(pB->oSelf, nNew);
  }
  OzmObj_ClearErrorMessage();
  OzmObj_DeleteOzmObj(pA, 0);
  OzmObj_DeleteOzmObj(pB, 0);
}

TEST(OzmSubObjTextNumbers, ParsersAcceptOnlyWholeNumbers)
{
  struct Case_s
  {
    const char *szText;
    bool isInt;
    int64_t nInt64;
    bool isReal;
    double dReal;
  };
  const Case_s aCases[] = {
      {"0", true, 0, true, 0},
      {" \t-17 ", true, -17, true, -17},
      {"+9", true, 9, true, 9},
      {"9223372036854775808", true, INT64_MAX, true, 9223372036854775808.0},
      {"-9223372036854775809", true, INT64_MIN, true, -9223372036854775809.0},
      {"1.5", false, 0, true, 1.5},
      {".5", false, 0, true, 0.5},
      {"2e3", false, 0, true, 2000},
      {"42xyz", false, 0, false, 0},
      {"", false, 0, false, 0},
      {"- 1", false, 0, false, 0},
      {"--1", false, 0, false, 0},
      {"0x10", false, 0, false, 0},
      {"1 2", false, 0, false, 0},
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(c.szText);
    int64_t n = 12345;
    EXPECT_EQ(OzmSubObjText_ParseInt64(c.szText, &n), c.isInt);
    EXPECT_EQ(n, c.isInt ? c.nInt64 : 12345);
    double d = 12345;
    EXPECT_EQ(OzmSubObjText_ParseDouble(c.szText, &d), c.isReal);
    EXPECT_EQ(d, c.isReal ? c.dReal : 12345);
  }
  int32_t n32 = 0;
  EXPECT_TRUE(OzmSubObjText_ParseInt32("-2147483649", &n32));
  EXPECT_EQ(n32, INT32_MIN);
  uint64_t u64 = 0;
  EXPECT_TRUE(OzmSubObjText_ParseUInt64("18446744073709551616", &u64));
  EXPECT_EQ(u64, ~0ull);
  double d = 0;
  EXPECT_TRUE(OzmSubObjText_ParseDouble("INF", &d));
  EXPECT_TRUE(std::isinf(d));
  EXPECT_TRUE(OzmSubObjText_ParseDouble("nan", &d));
  EXPECT_TRUE(std::isnan(d));
}

// Type and event-type ids travel by name: unknown ids by the fixed texts, names read back to the first id
// with exactly that name, anything else to 0.
TEST_F(OzmValueTextTest_c, TypeAndEventTypeIdsTravelByName)
{
  const uint16_t uObjType = OzmObjType_FindIDByName("OzmObj", 0);
  const uint16_t uEvent = OzmEventType_FindIDByName("BeginDelete", 0);
  struct Case_s
  {
    uint16_t uKind;
    uint16_t uID;
    TextMode eMode;
    const char *szText;
  } const aCases[] = {
      {OZMOBJTYPE_OBJTYPE, uObjType, TextMode::Plain, "OzmObj"},
      {OZMOBJTYPE_OBJTYPE, uObjType, TextMode::Nested, "\"OzmObj\""},
      {OZMOBJTYPE_OBJTYPE, 0, TextMode::Nested, "\"(Unknown OzmObjType)\""},
      {OZMOBJTYPE_EVENTTYPE, uEvent, TextMode::Plain, "\"BeginDelete\""},
      {OZMOBJTYPE_EVENTTYPE, uEvent, TextMode::Binary, "\"BeginDelete\""},
      {OZMOBJTYPE_EVENTTYPE, 0, TextMode::Nested, "(Unknown EventType)"},
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(c.szText);
    uint16_t uValue = c.uID;
    EXPECT_EQ(WriteText(&uValue, c.uKind, c.eMode), c.szText);
    if (c.uID == 0) continue;
    uint16_t uRead = 0;
    int64_t nConsumed = 0;
    ReadText(&uRead, c.uKind, std::string(" ") + (c.eMode == TextMode::Plain && c.uKind == OZMOBJTYPE_OBJTYPE
                                                       ? "\"OzmObj\""
                                                       : c.szText) + ";",
             c.eMode, &nConsumed);
    EXPECT_EQ(uRead, c.uID);
  }
  for (const char *szText : {"\"NoSuchName\"", "\"OzmOb\"", "no quotes", "\"unterminated"}) {
    uint16_t uRead = 7;
    ReadText(&uRead, OZMOBJTYPE_OBJTYPE, szText, TextMode::Nested);
    EXPECT_EQ(uRead, 0) << szText;
  }
}
