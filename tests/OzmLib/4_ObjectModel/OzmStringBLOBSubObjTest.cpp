#include "OzmValueTextTestSupport.h"

#include <thread>

#include "1_AtomicTypes/OzmASCII.h"
#include "4_ObjectModel/OzmEvent.h"

namespace {

OzmString_c &Str(RawValue_s &r)
{
  return *reinterpret_cast<OzmString_c *>(r.a);
}

OzmBLOB_c &Blob(RawValue_s &r)
{
  return *reinterpret_cast<OzmBLOB_c *>(r.a);
}

std::string Contents(const OzmBLOB_c &rBLOB)
{
  const char *p = static_cast<const char *>(rBLOB.GetBuffer());
  return p ? std::string(p, (size_t)rBLOB.GetSize()) : std::string();
}

// Turns passing by reference on for one test and back off.
struct PassByReference_s
{
  PassByReference_s() { OzmEvent_SetAllowPassByReference(1); }
  ~PassByReference_s() { OzmEvent_SetAllowPassByReference(0); }
};

} // namespace

class OzmStringBLOBTest_c : public OzmValueTextTest_c
{
protected:
  void SetUp() override
  {
    OzmValueTextTest_c::SetUp();
    RegisterAllValueKinds();
    uString = Kind("OzmString");
    uBLOB = Kind("OzmBLOB");
  }

  static uint64_t Hash(void *pValue, uint16_t uKind)
  {
    OzmECCalculateHash_c oHash;
    OzmObj_TriggerSubObjEvent(pValue, uKind, nullptr, nullptr, OzmECCalculateHash_c::GetEventType(), &oHash);
    return oHash.uHash;
  }
  static void Copy(void *pTo, const void *pFrom, uint16_t uKind, bool isConstruct)
  {
    OzmECCopySubObj_c oCopy;
    oCopy.pSource = pFrom;
    oCopy.isConstruct = isConstruct ? 1 : 0;
    OzmObj_TriggerSubObjEvent(pTo, uKind, nullptr, nullptr, OzmECCopySubObj_c::GetEventType(), &oCopy);
  }

  uint16_t uString = 0, uBLOB = 0;
};

TEST_F(OzmStringBLOBTest_c, KindsRegisterWithTheirNamesAndWidths)
{
  struct Row_s
  {
    const char *szName, *szBase, *szDisplay, *szPlural, *szDescription;
    uint32_t uSize;
  };
  const Row_s aRows[] = {
      {"OzmString", "OzmSubObject", "String", "Strings", "String", (uint32_t)sizeof(OzmString_c)},
      {"OzmBLOB", "OzmSubObject", "BLOB", "BLOBs", "BLOB", (uint32_t)sizeof(OzmBLOB_c)},
      {"OzmFileName", "OzmString", "File name", "File names", "Name of a file",
       (uint32_t)sizeof(OzmString_c)},
      {"OzmInputFileName", "OzmFileName", "Input file name", "Input file names", "Name of an input file",
       (uint32_t)sizeof(OzmString_c)},
      {"OzmOutputFileName", "OzmFileName", "Output file name", "Output file names", "Name of an output file",
       (uint32_t)sizeof(OzmString_c)},
  };
  for (const Row_s &r : aRows) {
    SCOPED_TRACE(r.szName);
    const OzmObjType_c *pType = Registered(r.szName);
    ASSERT_NE(pType, nullptr);
    EXPECT_EQ(pType->GetBaseTypeID(), Kind(r.szBase));
    EXPECT_STREQ(pType->GetDisplayName(), r.szDisplay);
    EXPECT_STREQ(pType->GetPluralDisplayName(), r.szPlural);
    EXPECT_STREQ(pType->GetDescription(), r.szDescription);
    EXPECT_EQ(pType->GetObjectSize(), r.uSize);
  }
  EXPECT_EQ(Kind("OzmFileName") + 1, Kind("OzmInputFileName"));
  EXPECT_EQ(Kind("OzmInputFileName") + 1, Kind("OzmOutputFileName"));
  const OzmEventType_c *pEvent = OzmEventType_FindRecordByName("GetWantedFileSelectorProperties", 0);
  ASSERT_NE(pEvent, nullptr);
  EXPECT_EQ(pEvent->uContextTypeID, OzmEC_c::GetStaticOzmObjType());
  EXPECT_NE(OzmEventType_FindRecordByName("RelayGetWantedFileSelectorProperties", 1), nullptr);

  // The reverse steps leave no kind and no event behind.
  OzmFileNameSubObj_UnregisterTypes();
  OzmBLOBSubObj_UnregisterTypes();
  OzmGeologicTime_UnregisterTypes();
  OzmEnum_UnregisterTypes();
  OzmStringSubObj_UnregisterTypes();
  for (const Row_s &r : aRows)
    EXPECT_EQ(Registered(r.szName), nullptr) << r.szName;
  EXPECT_EQ(OzmEventType_FindRecordByName("GetWantedFileSelectorProperties", 1), nullptr);
  EXPECT_EQ(OzmString_GetTypeID(), 0);
  EXPECT_EQ(OzmBLOB_GetTypeID(), 0);
}

// Copies share or copy the text and never the handle; compare and hash go by the text, case included.
TEST_F(OzmStringBLOBTest_c, StringsCopyCompareAndHashByText)
{
  RawValue_s oA, oB, oC;
  Construct(oA.a, uString);
  Str(oA) = "abc";
  Copy(oB.a, oA.a, uString, true); // raw memory gets a handle first
  EXPECT_EQ(Compare(oB.a, oA.a, uString), 0);
  EXPECT_EQ(Hash(oB.a, uString), Hash(oA.a, uString));
  Str(oB).Add("d");
  EXPECT_STREQ(Str(oA).GetNonNullBuffer(), "abc");
  EXPECT_NE(Compare(oB.a, oA.a, uString), 0);

  Construct(oC.a, uString);
  Str(oC) = "ABC";
  EXPECT_NE(Compare(oC.a, oA.a, uString), 0);
  Copy(oC.a, oA.a, uString, false); // a live handle releases its old text
  EXPECT_EQ(Compare(oC.a, oA.a, uString), 0);

  const uint64_t h = OzmASCII_Hash64("abc");
  EXPECT_EQ(Hash(oA.a, uString), (h << 17) | (h >> 15));
  Release(oC.a, uString);
  EXPECT_TRUE(Str(oC).IsEmpty());
  EXPECT_EQ(Hash(oC.a, uString), 0u);
  Release(oA.a, uString);
  Release(oB.a, uString);
  EXPECT_TRUE(OzmString_GetEmptyString().IsEmpty());
  EXPECT_EQ(&OzmString_GetEmptyString(), &OzmString_GetEmptyString());
}

TEST_F(OzmStringBLOBTest_c, StringTextForms)
{
  RawValue_s oValue;
  Construct(oValue.a, uString);
  Str(oValue).Assign("a\"b\\c");
  EXPECT_EQ(WriteText(oValue.a, uString, TextMode::Nested), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(WriteText(oValue.a, uString, TextMode::Plain), "a\"b\\c");
  EXPECT_EQ(WriteText(oValue.a, uString, TextMode::Binary), std::string("\x05\x00\x00\x00"
                                                                        "a\"b\\c",
                                                                        9));

  // Indented by depth in pretty texts, unless positional or written on the member's own line.
  struct Indent_s
  {
    uint8_t isCompact, isCurrentValueAtomic;
    const char *szText;
  };
  for (const Indent_s &r : {Indent_s{0, 0, "    \"a\\\"b\\\\c\""}, Indent_s{1, 0, "\"a\\\"b\\\\c\""},
                            Indent_s{0, 1, "\"a\\\"b\\\\c\""}}) {
    OzmECTextWriter_c oWriter(1, 1, 1, 2, 0);
    oWriter.nIndentationDepth = 2;
    oWriter.isCompact = r.isCompact;
    oWriter.isCurrentValueAtomic = r.isCurrentValueAtomic;
    OzmSubObjText_Write(&oWriter, oValue.a, uString, nullptr, nullptr);
    EXPECT_STREQ(oWriter.cText.GetNonNullBuffer(), r.szText);
  }
  RawValue_s oBool;
  const int32_t isTrue = 1;
  memcpy(oBool.a, &isTrue, 4);
  OzmECTextWriter_c oEnumWriter(1, 1, 1, 2, 0);
  oEnumWriter.nIndentationDepth = 1;
  OzmSubObjText_Write(&oEnumWriter, oBool.a, Kind("BOOL"), nullptr, nullptr);
  EXPECT_STREQ(oEnumWriter.cText.GetNonNullBuffer(), "  \"TRUE\"");

  // With the constructor flag one token: quoted ones unquoted, words as they are; without it the rest.
  struct Case_s
  {
    std::string sText;
    TextMode eMode;
    const char *szValue;
    int64_t nConsumed;
  };
  const Case_s aCases[] = {
      {"\"a\\\"b\\\\c\" next", TextMode::Nested, "a\"b\\c", 9},
      {"  word;", TextMode::Nested, "word", 6},
      {"   ", TextMode::Nested, "", 0},
      {"\"never closed", TextMode::Nested, "", 0},
      {" all of it; \"really\"", TextMode::Plain, " all of it; \"really\"", 20},
      {std::string("\x02\x00\x00\x00hiX", 7), TextMode::Binary, "hi", 6},
      {std::string("\x00\x00\x00\x00", 4), TextMode::Binary, "", 4},
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(c.sText);
    Str(oValue) = "old";
    int64_t nConsumed = -1;
    EXPECT_TRUE(ReadText(oValue.a, uString, c.sText, c.eMode, &nConsumed));
    EXPECT_STREQ(Str(oValue).GetNonNullBuffer(), c.szValue);
    EXPECT_EQ(nConsumed, c.nConsumed);
  }

  // A count larger than what follows is refused before anything is copied.
  for (const std::string &sBad : {std::string("\x64\x00\x00\x00"
                                              "abc",
                                              7),
                                  std::string("\xff\xff\xff\xff", 4), std::string("\x01\x00", 2)}) {
    Str(oValue) = "kept";
    int64_t nConsumed = -1;
    EXPECT_FALSE(ReadText(oValue.a, uString, sBad, TextMode::Binary, &nConsumed));
    EXPECT_STREQ(Str(oValue).GetNonNullBuffer(), "kept");
    EXPECT_EQ(nConsumed, (int64_t)sBad.size());
  }
  // A known end shorter than the text bounds the rest of it.
  std::string sLonger = "visible|hidden";
  OzmECTextReader_c oReader(0);
  const char *pCursor = sLonger.c_str();
  oReader.SetInput(&pCursor, 7);
  EXPECT_TRUE(OzmSubObjText_Read(&oReader, oValue.a, uString, nullptr, nullptr));
  EXPECT_STREQ(Str(oValue).GetNonNullBuffer(), "visible");
  OzmObj_ClearErrorMessage();
  Release(oValue.a, uString);
}

// Two BLOBs are equal only while they share a block; equal bytes hash equally.
TEST_F(OzmStringBLOBTest_c, BLOBsCompareByBlockAndHashByContents)
{
  RawValue_s oA, oB, oC, oEmpty1, oEmpty2;
  for (RawValue_s *p : {&oA, &oB, &oEmpty1, &oEmpty2})
    Construct(p->a, uBLOB);
  Blob(oA).Add("\x01\x02\x03", 3);
  Blob(oB).Add("\x01\x02\x03", 3);
  EXPECT_NE(Compare(oA.a, oB.a, uBLOB), 0);
  EXPECT_EQ(Hash(oA.a, uBLOB), Hash(oB.a, uBLOB));
  const uint64_t h = Blob(oA).GetHash();
  EXPECT_EQ(Hash(oA.a, uBLOB), (h << 17) | (h >> 15));
  Copy(oC.a, oA.a, uBLOB, true);
  EXPECT_EQ(Compare(oC.a, oA.a, uBLOB), 0);
  EXPECT_EQ(Compare(oEmpty1.a, oEmpty2.a, uBLOB), 0);
  Release(oC.a, uBLOB);
  EXPECT_TRUE(Blob(oC).IsEmpty());
  EXPECT_EQ(Hash(oC.a, uBLOB), 0u);
  for (RawValue_s *p : {&oA, &oB, &oEmpty1, &oEmpty2})
    Release(p->a, uBLOB);
}

TEST_F(OzmStringBLOBTest_c, BLOBContentForms)
{
  RawValue_s oValue;
  Construct(oValue.a, uBLOB);
  EXPECT_EQ(WriteText(oValue.a, uBLOB, TextMode::Nested), "N:0:");
  EXPECT_EQ(WriteText(oValue.a, uBLOB, TextMode::Binary), std::string("N\0\0\0\0", 5));
  Blob(oValue).Add("\x00\x7f\xff", 3);
  EXPECT_EQ(WriteText(oValue.a, uBLOB, TextMode::Nested), "N:3:007fff");
  EXPECT_EQ(WriteText(oValue.a, uBLOB, TextMode::Binary), std::string("N\x03\0\0\0\x00\x7f\xff", 8));
  {
    // Never indented, even deep inside an indented text.
    OzmECTextWriter_c oWriter(1, 1, 1, 2, 1);
    oWriter.nIndentationDepth = 3;
    OzmSubObjText_Write(&oWriter, oValue.a, uBLOB, nullptr, nullptr);
    EXPECT_STREQ(oWriter.cText.GetNonNullBuffer(), "N:3:007fff");
  }

  struct Case_s
  {
    std::string sText;
    TextMode eMode;
    std::string sBytes;
    int64_t nConsumed;
  };
  const Case_s aCases[] = {
      {"N:3:007fff;", TextMode::Nested, std::string("\x00\x7f\xff", 3), 10},
      {"N:3:007FFF", TextMode::Nested, std::string("\x00\x7f\xff", 3), 10}, // upper-case digits are digits
      {" N:0:", TextMode::Nested, "", 5},
      {"X:1:41", TextMode::Nested, "A", 6}, // any letter but R and P names the contents form
      {std::string("N\x02\0\0\0hiZ", 8), TextMode::Binary, "hi", 7},
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(c.sText);
    Blob(oValue).Clear();
    Blob(oValue).Add("old", 3);
    int64_t nConsumed = -1;
    EXPECT_TRUE(ReadText(oValue.a, uBLOB, c.sText, c.eMode, &nConsumed));
    EXPECT_EQ(Contents(Blob(oValue)), c.sBytes);
    EXPECT_EQ(nConsumed, c.nConsumed);
  }
  Release(oValue.a, uBLOB);
}

// Counts larger than the digits or bytes that follow, missing colons, bad digits and addresses the engine
// did not hand out are refused; the BLOB keeps its bytes and nothing is read past the input.
TEST_F(OzmStringBLOBTest_c, BLOBTextsThatDoNotHoldTogetherAreRefused)
{
  RawValue_s oValue;
  Construct(oValue.a, uBLOB);
  RawValue_s oOther;
  Construct(oOther.a, uBLOB);
  Blob(oOther).Add("x", 1);
  const std::string sForeign = "R:" + std::to_string((uint64_t)(uintptr_t)Blob(oOther).GetData());
  const std::string aText[] = {"N:5:00ff",
                               "N:3",
                               "N3:000000",
                               "N:2:0g11",
                               "N:-1:",
                               "N:99999999999999999999:",
                               "N:4611686018427387904:00",
                               "",
                               "N",
                               ":",
                               sForeign,
                               "R:",
                               "P:12345"};
  for (const std::string &s : aText) {
    SCOPED_TRACE(s);
    Blob(oValue).Clear();
    Blob(oValue).Add("kept", 4);
    int64_t nConsumed = -1;
    EXPECT_FALSE(ReadText(oValue.a, uBLOB, s, TextMode::Nested, &nConsumed));
    EXPECT_EQ(Contents(Blob(oValue)), "kept");
    EXPECT_LE(nConsumed, (int64_t)s.size());
  }
  uint64_t uForeign = (uint64_t)(uintptr_t)Blob(oOther).GetData();
  const std::string aBinary[] = {
      std::string("N\xe8\x03\0\0ab", 7), std::string("N\x01\0", 3), std::string("R", 1),
      std::string("R") + std::string((const char *)&uForeign, 8), std::string("P")};
  for (const std::string &s : aBinary) {
    SCOPED_TRACE(s.size());
    Blob(oValue).Clear();
    Blob(oValue).Add("kept", 4);
    int64_t nConsumed = -1;
    EXPECT_FALSE(ReadText(oValue.a, uBLOB, s, TextMode::Binary, &nConsumed));
    EXPECT_EQ(Contents(Blob(oValue)), "kept");
    EXPECT_LE(nConsumed, (int64_t)s.size());
  }
  OzmObj_ClearErrorMessage();
  Release(oValue.a, uBLOB);
  Release(oOther.a, uBLOB);
}

// Between threads of one process the block itself travels: the reader shares it, the text keeps it alive
// while it exists, and the table lets go of it once nothing else holds it.
TEST_F(OzmStringBLOBTest_c, BLOBsPassedByReferenceShareTheirBlock)
{
  PassByReference_s oSwitch;
  RawValue_s oSource, oTarget;
  Construct(oSource.a, uBLOB);
  Construct(oTarget.a, uBLOB);
  Blob(oSource).Add("shared bytes", 12);
  OzmBLOBData_c *pBlock = Blob(oSource).GetData();

  for (TextMode eMode : {TextMode::Nested, TextMode::Binary}) {
    SCOPED_TRACE(TextModeName(eMode));
    std::string sText;
    {
      OzmECTextWriter_c oWriter;
      SetUpWriter(oWriter, eMode);
      OzmSubObjText_Write(&oWriter, oSource.a, uBLOB, nullptr, nullptr);
      EXPECT_EQ(oWriter.cText.GetNonNullBuffer()[0], 'N') << "contents unless the writer passes by reference";
      oWriter.isPassByReference = 1;
      oWriter.cText.Clear();
      OzmSubObjText_Write(&oWriter, oSource.a, uBLOB, nullptr, nullptr);
      sText.assign(oWriter.cText.GetNonNullBuffer(), (size_t)oWriter.cText.GetSize());
      EXPECT_TRUE(oWriter.cText.GetData()->HasDependent(pBlock));
      if (eMode == TextMode::Nested) {
        EXPECT_EQ(sText, "R:" + std::to_string((uint64_t)(uintptr_t)pBlock));
      }
      EXPECT_EQ(sText[0], 'R');
      Blob(oTarget).Clear();
      EXPECT_TRUE(ReadText(oTarget.a, uBLOB, sText, eMode));
      EXPECT_EQ(Compare(oTarget.a, oSource.a, uBLOB), 0);
      EXPECT_EQ(Blob(oTarget).GetData(), pBlock);
    }
    EXPECT_EQ(OzmBLOBSubObj_GetPassedBlockCount(), 1);
  }
  // Once only the table holds the block, a sweep gives it up and its address no longer reads.
  const std::string sText = WriteText(oSource.a, uBLOB, TextMode::Nested);
  Release(oTarget.a, uBLOB);
  OzmBLOBSubObj_SweepPassedBlocks();
  EXPECT_EQ(OzmBLOBSubObj_GetPassedBlockCount(), 1) << "the source still holds the block";
  Release(oSource.a, uBLOB);
  OzmBLOBSubObj_SweepPassedBlocks();
  EXPECT_EQ(OzmBLOBSubObj_GetPassedBlockCount(), 0);
  EXPECT_FALSE(
      ReadText(oTarget.a, uBLOB, "R:" + std::to_string((uint64_t)(uintptr_t)pBlock), TextMode::Nested));
  OzmObj_ClearErrorMessage();
  (void)sText;
}

// Writers on several threads hand out blocks and readers adopt them while the table sweeps.
TEST_F(OzmStringBLOBTest_c, PassedBlocksAreSharedSafelyBetweenThreads)
{
  PassByReference_s oSwitch;
  const uint16_t uKind = uBLOB;
  auto Work = [uKind](int nSeed) {
    for (int i = 0; i < 200; ++i) {
      OzmBLOB_c cSource, cTarget;
      const int n = nSeed * 1000 + i;
      cSource.Add(&n, (int64_t)sizeof(n));
      OzmECTextWriter_c oWriter;
      oWriter.isNested = 1;
      oWriter.isPassByReference = 1;
      OzmObj_TriggerSubObjEvent(&cSource, uKind, nullptr, nullptr, OzmECWriteASCII_c::GetEventType(),
                                &oWriter);
      OzmECTextReader_c oReader(1);
      const char *pCursor = oWriter.cText.GetNonNullBuffer();
      oReader.SetInput(&pCursor, oWriter.cText.GetSize());
      OzmObj_TriggerSubObjEvent(&cTarget, uKind, nullptr, nullptr, OzmECReadASCII_c::GetEventType(),
                                &oReader);
      if (cTarget.GetData() != cSource.GetData()) ADD_FAILURE() << "not shared";
    }
  };
  Work(0); // the handler rows are brought up to date on this thread first
  std::thread oFirst(Work, 1), oSecond(Work, 2);
  Work(3);
  oFirst.join();
  oSecond.join();
  OzmBLOBSubObj_SweepPassedBlocks();
  EXPECT_EQ(OzmBLOBSubObj_GetPassedBlockCount(), 0);
}

TEST_F(OzmStringBLOBTest_c, FileNamesTravelRelativeToTheFolderOfTheText)
{
  const uint16_t uFileName = Kind("OzmFileName"), uInput = Kind("OzmInputFileName");
  RawValue_s oValue;
  Construct(oValue.a, uInput);
  struct Write_s
  {
    const char *szName;
    const char *szBaseFolder;
    const char *szText;
  };
  const Write_s aWrites[] = {
      {"C:/data/well.las", "C:/data/", "\"(serialization_path)well.las\""},
      {"C:/data/well.las", "C:/data", "\"(serialization_path)well.las\""},
      {"C:/database.txt", "C:/data", "\"C:/database.txt\""},
      {"C:/data/sub/C:/data/x", "C:/data/", "\"(serialization_path)sub/(serialization_path)x\""},
      {"D:/other/well.las", "C:/data/", "\"D:/other/well.las\""},
      {"C:/data/well.las", "", "\"C:/data/well.las\""},
      {"C:/data/well.las", nullptr, "\"C:/data/well.las\""},
  };
  for (const Write_s &w : aWrites) {
    SCOPED_TRACE(w.szText);
    Str(oValue) = w.szName;
    EXPECT_EQ(WriteText(oValue.a, uInput, TextMode::Nested, w.szBaseFolder), w.szText);
    EXPECT_STREQ(Str(oValue).GetNonNullBuffer(), w.szName) << "the value is left as it was";
  }
  struct Read_s
  {
    const char *szText;
    const char *szPath;
    const char *szName;
  };
  const Read_s aReads[] = {
      {"\"(serialization_path)well.las\"", "D:\\proj\\scene.osf", "D:/proj/well.las"},
      {"\"(serialization_path)well.las\"", "/home/u/scene.osf", "/home/u/well.las"},
      {"\"(serialization_path)well.las\"", nullptr, "well.las"},
      {"\"(serialization_path)well.las\"", "scene.osf", "well.las"},
      {"\"a(serialization_path)b\"", "/p/s.osf", "a(serialization_path)b"},
      {"\"(serialization_path)a/(serialization_path)b\"", "/p/s.osf", "/p/a//p/b"},
  };
  for (const Read_s &r : aReads) {
    SCOPED_TRACE(r.szText);
    EXPECT_TRUE(ReadText(oValue.a, uFileName, r.szText, TextMode::Nested, nullptr, r.szPath));
    EXPECT_STREQ(Str(oValue).GetNonNullBuffer(), r.szName);
  }
  // A saved folder moves as a whole.
  Str(oValue) = "/old/place/data/well.las";
  const std::string sText = WriteText(oValue.a, uInput, TextMode::Nested, "/old/place/");
  EXPECT_TRUE(ReadText(oValue.a, uInput, sText, TextMode::Nested, nullptr, "/new/place/scene.osf"));
  EXPECT_STREQ(Str(oValue).GetNonNullBuffer(), "/new/place/data/well.las");
  Release(oValue.a, uInput);
}

TEST_F(OzmStringBLOBTest_c, FileNamesDescribeTheirSelector)
{
  struct Case_s
  {
    const char *szKind;
    int32_t isInput;
  };
  for (const Case_s &c :
       {Case_s{"OzmFileName", 0}, Case_s{"OzmInputFileName", 1}, Case_s{"OzmOutputFileName", 0}}) {
    SCOPED_TRACE(c.szKind);
    RawValue_s oValue;
    Construct(oValue.a, Kind(c.szKind));
    OzmECGetWantedFileSelectorProperties_c oAsk;
    EXPECT_EQ(oAsk.nFilterCount, 0);
    oAsk.AddFilter("*.old", "Old");
    oAsk.isInput = 5;
    OzmObj_TriggerSubObjEvent(oValue.a, Kind(c.szKind), nullptr, nullptr,
                              OzmECGetWantedFileSelectorProperties_c::GetEventType(), &oAsk);
    EXPECT_EQ(oAsk.nFilterCount, 1);
    EXPECT_STREQ(oAsk.acFilterPattern[0].GetNonNullBuffer(), "*.*");
    EXPECT_STREQ(oAsk.acFilterName[0].GetNonNullBuffer(), "All files (*.*)");
    EXPECT_STREQ(oAsk.cTitle.GetNonNullBuffer(), "Select file");
    EXPECT_EQ(oAsk.isInput, c.isInput);
    EXPECT_EQ(oAsk.isMultiple, 0);
    Release(oValue.a, Kind(c.szKind));
  }
  OzmECGetWantedFileSelectorProperties_c oFull;
  for (int i = 0; i < 40; ++i)
    oFull.AddFilter("*.x", "x");
  EXPECT_EQ(oFull.nFilterCount, OZMFILESELECTOR_MAX_FILTERS);
}
