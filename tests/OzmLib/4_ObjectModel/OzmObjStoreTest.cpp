#include "OzmObjStoreTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "2_Misc/OzmFile.h"
#include "common/OzmTestSupport.h"

namespace {

std::string Bytes(const void *p, size_t n)
{
  return std::string(static_cast<const char *>(p), n);
}

template <typename T> std::string Raw(T value)
{
  return Bytes(&value, sizeof(T));
}

// What the handlers of "UpdateInternalData" saw, in call order: the id and the count the object held.
std::vector<std::pair<int64_t, int32_t>> &Updates()
{
  static std::vector<std::pair<int64_t, int32_t>> s_v;
  return s_v;
}

void OnNodeUpdate(OzmObj_c *pObj, OzmEC_c *)
{
  Updates().emplace_back(pObj->oSelf, static_cast<TestNode_c *>(pObj)->nCount);
}

int32_t g_nParseSeen = 0;
void OnNodeUpdateAsksParse(OzmObj_c *, OzmEC_c *)
{
  g_nParseSeen += OzmObjStore_IsParseStringInProgress() ? 1 : 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Tokens, statements and header words

TEST(OzmObjStoreStatements, SkipStatementStopsAtItsEnd)
{
  struct Case_s
  {
    const char *szText;
    const char *szRest;
  };
  const Case_s aCases[] = {
      {"a b; rest", " rest"},           // ';' outside braces ends it
      {"a { b; } c; rest", " c; rest"}, // the block the statement opened ends it
      {"a } rest", "} rest"},           // the enclosing block's brace is left for it
      {"{ { } } x", " x"},              // nested braces
      {"a \"; }\" ; x", " x"},          // quoted text is one token
      {"a b c", ""},                    // the end of the text
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(c.szText);
    const char *pCursor = c.szText;
    OzmObjStore_SkipStatement(&pCursor);
    EXPECT_STREQ(pCursor, c.szRest);
  }
  const char *pCursor = "x { y } } z";
  OzmObjStore_SkipBlock(&pCursor);
  EXPECT_STREQ(pCursor, " z");

  OzmObjStoreToken oToken;
  pCursor = "( word";
  EXPECT_TRUE(OzmObjStore_NextTokenIsChar(&oToken, &pCursor, '('));
  EXPECT_FALSE(OzmObjStore_NextTokenIs(&oToken, &pCursor, "Word")); // consumed all the same
  EXPECT_TRUE(oToken.IsWord("word"));
  EXPECT_STREQ(pCursor, "");
}

TEST(OzmObjStoreStatements, HeaderWordsAreReadAtTheStartOnly)
{
  struct Case_s
  {
    const char *szText;
    bool isNonCompatible, isBinary;
    int nResume; // where the cursor stays
  };
  const Case_s aCases[] = {
      {"NONCOMPATIBLE\nBINARY\nCreateObj", true, true, 20},
      {"NONCOMPATIBLE\r\nBINARY", false, false, 0}, // the carriage return stops the scan
      {"NONCOMPATIBLE\nx", true, false, 13},
      {"  \tBINARY", false, true, 9},
      {"// note\n/* a **/ b */ BINARY x", false, true, 28}, // "**/" does not close the comment
      {"NONCOMPATIBLEX", false, false, 0},
      {"NONCOMPATIBLE;", false, false, 0},
      {"{NONCOMPATIBLE", false, false, 0},
      {"/* open", false, false, 0},
      {"binary", false, false, 0},
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(c.szText);
    OzmObjStoreHeader_s oHeader;
    const char *pCursor = c.szText;
    OzmObjStore_ReadHeaderWords(&oHeader, &pCursor);
    EXPECT_EQ(oHeader.isNonCompatible, c.isNonCompatible);
    EXPECT_EQ(oHeader.isBinary, c.isBinary);
    EXPECT_EQ(pCursor - c.szText, c.nResume);
  }
}

TEST(OzmObjStoreStatements, ReadLineTakesEveryKindOfLineEnd)
{
  struct Case_s
  {
    const char *szText;
    const char *szLine;
    const char *szRest;
  };
  const Case_s aCases[] = {
      {"a\r\nb", "a", "b"},   {"a\rb", "a", "b"},     {"a\nb", "a", "b"},
      {"a\n\rb", "a", "b"},   {"a\r\n\nb", "a", "b"}, {"a\r\n\n\rb", "a", "b"},
      {"a\n\nb", "a", "\nb"}, {"abc", "abc", ""},     {"\nb", "", "b"},
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(c.szText);
    OzmString_c cLine("old");
    const char *pCursor = c.szText;
    OzmString_ReadLine(&cLine, &pCursor);
    EXPECT_STREQ(cLine.GetNonNullBuffer(), c.szLine);
    EXPECT_STREQ(pCursor, c.szRest);
  }
}

// Reals read back bit for bit as the runtime's conversion reads them, short ones included.
TEST(OzmObjStoreStatements, DecimalsReadAsTheRuntimeReadsThem)
{
  std::vector<std::string> vTexts = {"0",
                                     "-0",
                                     "0.0",
                                     ".5",
                                     "5.",
                                     " 7 ",
                                     "1e22",
                                     "1e23",
                                     "-1e-22",
                                     "123456789012345e-22",
                                     "1234567890123456",
                                     "0.1",
                                     "4.9e-324",
                                     "1.7976931348623157e308",
                                     "000000000000000000001.5"};
  uint64_t uState = 99;
  for (int i = 0; i < 3000; ++i) {
    uState = uState * 6364136223846793005ull + 1442695040888963407ull;
    const int nDigits = 1 + (int)((uState >> 40) % 17);
    std::string sDigits = std::to_string((uState >> 3) % 1000000000000000000ull).substr(0, (size_t)nDigits);
    const size_t nPoint = (size_t)((uState >> 20) % (sDigits.size() + 1));
    std::string sText = (uState & 1 ? "-" : "") + sDigits.substr(0, nPoint) + "." + sDigits.substr(nPoint);
    if (uState & 2) sText += "e" + std::to_string((int)((uState >> 50) % 61) - 30);
    vTexts.push_back(sText);
  }
  for (const std::string &sText : vTexts) {
    double dValue = 12345;
    ASSERT_TRUE(OzmSubObjText_ParseDouble(sText.c_str(), &dValue)) << sText;
    const double dExpected = strtod(sText.c_str(), nullptr);
    EXPECT_EQ(memcmp(&dValue, &dExpected, sizeof(double)), 0) << sText << " " << dValue << " " << dExpected;
  }
}

// ---------------------------------------------------------------------------------------------------
// The writer

TEST_F(OzmObjStoreTest_c, WorkedExampleComesOutByteForByte)
{
  TestT_c *pT = static_cast<TestT_c *>(OzmObj_Create(nullptr, uT, {.nObjectID = 100, .isNotify = false}));
  ASSERT_NE(pT, nullptr);
  ASSERT_EQ(pT->oSelf, 100);
  pT->cName = "abc";
  pT->cRange = {0, 10};
  TestU_c *pU = static_cast<TestU_c *>(OzmObj_Create(pT, uU, {.nObjectID = 101, .isNotify = false}));
  ASSERT_NE(pU, nullptr);
  pU->nValue = 7;

  EXPECT_EQ(Write(pT, TextForm::File), "CreateObj(\"T\", \"Children\", 100)\n"
                                       "{\n"
                                       "Name=\"abc\";\n"
                                       "Range:\n"
                                       "{\n"
                                       "  Min=0;\n"
                                       "  Max=10;\n"
                                       "}\n"
                                       "CreateObj(\"U\", \"Children\", 101)\n"
                                       "{\n"
                                       "  Value=7;\n"
                                       "}\n"
                                       "\n"
                                       "}\n"
                                       "\r\n");

  // Posted: the header lines, the values in member order without separators, the children unindented.
  const std::string sPosted = "NONCOMPATIBLE\nBINARY\n"
                              "CreateObj(\"T\", \"\", 100)\n{\n{" +
                              Raw<uint32_t>(3) + "abc" + Raw<double>(0) + Raw<double>(10) +
                              "}"
                              "CreateObj(\"U\", \"Children\", 101)\n{\n{" +
                              Raw<int32_t>(7) + "}}\n\n}\n";
  EXPECT_EQ(Write(pT, TextForm::Binary), sPosted);
  EXPECT_EQ(Write(pT, TextForm::Compact), "NONCOMPATIBLE\n"
                                          "CreateObj(\"T\", \"\", 100)\n{\n{\"abc\",0,10}"
                                          "CreateObj(\"U\", \"Children\", 101)\n{\n{7}}\n\n}\n");

  // One value on its own, and the "CreateObj" line alone.
  OzmString_c cValue("old");
  OzmString_SetToSubObjText(&cValue, &pT->cName, Kind("OzmString"), 1, 0);
  EXPECT_EQ(Text(cValue), "abc");
  OzmString_c cLine;
  OzmString_AddCreateObjLine(&cLine, pU, "Parts");
  EXPECT_EQ(Text(cLine), "CreateObj(\"U\", \"Parts\", 101)\n");
  OzmObj_DeleteOzmObj(pT, 0);
}

// Flags 0x100 and 0x2 keep a member out of an object; inside a compound value only 0x100 does. Omit leaves
// out 0x200 and members at their default unless defaults are saved; children not saved as children are
// left out with their subtree.
TEST_F(OzmObjStoreTest_c, WriterLeavesOutWhatFlagsAndDefaultsSay)
{
  OzmSubObjOverrideCache oCache;
  OzmObjType_OverrideSubObj(&oCache, uNode, "Name", OZMSUBOBJ_NOT_READABLE, 0, nullptr, 0);
  OzmSubObjOverrideCache oCache2;
  OzmObjType_OverrideSubObj(&oCache2, uNode, "Scale", OZMSUBOBJ_NOT_MODIFYING, 0, nullptr, 0);
  OzmSubObjOverrideCache oCache3;
  OzmObjType_OverrideSubObj(&oCache3, uRange, "Min", OZMSUBOBJ_NOT_READABLE, 0, nullptr, 0);
  OzmObjType_GetObjType(uNode)->EditSubObjByName("Count")->SetUserData(OzmObjModel_GetDefaultN32());

  TestNode_c *pNode = CreateNode();
  pNode->cName = "hidden";
  pNode->cRange = {1, 2};
  TestNode_c *pKept = CreateNode(pNode);
  TestNode_c *pInternal = CreateNode(pNode);
  pInternal->MarkAsInternalChild();
  CreateNode(pInternal); // goes with its parent

  const std::string sFile = Write(pNode, TextForm::File);
  EXPECT_EQ(sFile.find("Name="), std::string::npos);
  EXPECT_EQ(sFile.find("Scale="), std::string::npos);
  EXPECT_EQ(sFile.find("Count="), std::string::npos) << "default left out";
  EXPECT_NE(sFile.find("  Min=1;\n  Max=2;\n"), std::string::npos) << sFile;
  EXPECT_NE(sFile.find("\", " + std::to_string(pKept->oSelf) + ")"), std::string::npos);
  EXPECT_EQ(sFile.find("\", " + std::to_string(pInternal->oSelf) + ")"), std::string::npos);
  size_t nLines = 0;
  for (size_t n = sFile.find("CreateObj"); n != std::string::npos; n = sFile.find("CreateObj", n + 1))
    ++nLines;
  EXPECT_EQ(nLines, 2u) << sFile;

  OzmObjStore_SetSaveDefaultSubObjects(true);
  EXPECT_NE(Write(pNode, TextForm::File).find("Count=0;"), std::string::npos);
  OzmObjStore_SetSaveDefaultSubObjects(false);
  // Posting keeps every member but the unreadable one.
  EXPECT_NE(Write(pNode, TextForm::Compact).find("{1,2,0,0,0,N:0:,0}"), std::string::npos)
      << Write(pNode, TextForm::Compact);
  OzmObj_DeleteOzmObj(pNode, 0);
}

// ---------------------------------------------------------------------------------------------------
// Round trips into a fresh object space

TEST_F(OzmObjStoreTest_c, ObjectsWithChildrenRoundTripInEveryForm)
{
  TestNode_c *pRoot = CreateNode(nullptr, 7000);
  pRoot->cName.Assign("quote \" and \\ { } ; = :");
  pRoot->cRange = {-1.5, 1e20};
  pRoot->nCount = -42;
  pRoot->isOn = 1;
  pRoot->rScale = 0.1f;
  pRoot->cData.Add("\x00\x7f\xff", 3);
  pRoot->iBig = INT64_MIN;
  TestNode_c *pChild = CreateNode(pRoot, 7001);
  pChild->nCount = 1;
  TestNode_c *pPart = CreateNode(pRoot, 7002, &pRoot->lpcParts);
  pPart->cName = "part";
  TestNode_c *pGrandChild = CreateNode(pPart, 7003);
  pGrandChild->nCount = 3;
  TestU_c *pU = static_cast<TestU_c *>(OzmObj_Create(pChild, uU, {.nObjectID = 7004, .isNotify = false}));
  pU->nValue = 99;

  for (TextForm eForm : {TextForm::File, TextForm::Compact, TextForm::Binary}) {
    SCOPED_TRACE((int)eForm);
    const std::string sText = Write(pRoot, eForm);
    std::string sBack;
    int32_t nObjects = 0;
    int64_t nPartParent = -1;
    // Another thread: an object space of its own, where the ids of the text are free.
    std::thread oThread([&]() {
      OzmObjList_CreateThreadTable(c_nThreadID + 1);
      TestNode_c *pHolder = CreateNode();
      OzmGrowingList_tc<int64_t> lCreated("loNewlyCreated");
      Parse(pHolder, sText, false, &lCreated);
      if (OzmObj_c *pCopy = OzmObj_GetOzmObjByID(7000)) {
        sBack = Write(pCopy, eForm);
        if (OzmObj_c *pCopyPart = OzmObj_GetOzmObjByID(7002)) {
          nPartParent = OzmObj_GetOzmObjID(pCopyPart->GetParentObj());
          nPartParent =
              pCopyPart->GetContainerList() == &static_cast<TestNode_c *>(pCopy)->lpcParts ? nPartParent : -2;
        }
      }
      nObjects = OzmObj_GetThreadObjCount();
      OzmObj_DeleteOzmObj(pHolder, 0);
      OzmObjList_DestroyThreadTable();
    });
    oThread.join();
    EXPECT_EQ(sBack, sText);
    EXPECT_EQ(nObjects, 6); // the holder and the five objects of the text
    EXPECT_EQ(nPartParent, 7000) << "the part went to its own container";
  }
  OzmObj_DeleteOzmObj(pRoot, 0);
}

// ---------------------------------------------------------------------------------------------------
// The parser

TEST_F(OzmObjStoreTest_c, PropertyStatementsFollowTheTable)
{
  struct Case_s
  {
    const char *szText;
    int32_t nCount;
    const char *szName;
    double rMin, rMax;
  };
  const Case_s aCases[] = {
      {"Count = 5;", 5, "", 0, 0},
      {"nCount=5", 5, "", 0, 0},                         // prefix passed over, ';' not needed at the end
      {"COUNT = 5;", 5, "", 0, 0},                       // case ignored
      {"count = 5;", 0, "", 0, 0},                       // all lower case: no member
      {"Count 5; Name = \"x\";", 0, "x", 0, 0},          // no '=' or ':': the statement is skipped
      {"} Count = 5;", 0, "", 0, 0},                     // a closing brace ends the body
      {"Count = 5; } Count = 6;", 5, "", 0, 0},          //
      {"{ Count = 5; } Count = 6;", 6, "", 0, 0},        // braces nest
      {"Range:\n{\n  Min=1;\n  Max=2;\n}", 0, "", 1, 2}, // a compound value by name
      {"Range = 5; Count = 3;", 3, "", 0, 0},            // no braces: no compound value
      {"Range: Min=1; Max=2; Count=4;", 4, "", 1, 2},    // without braces: its own members only
      {"Range: { Min=1; Bogus=3; Max=2; } Count=4;", 4, "", 1, 2},
      {"Unknown = { Count = 9; }; Count = 1;", 1, "", 0, 0},
      {"Name = \"a\\\"b\"; Count = 2;", 2, "a\"b", 0, 0},
      {"/* Count = 8; */ Count = 4; // Count = 9;\n", 4, "", 0, 0},
      {"Name = word.with[1]_x;", 0, "word.with[1]_x", 0, 0},
      {"BINARY\nCount = 3;", 3, "", 0, 0}, // the word alone changes nothing
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(c.szText);
    TestNode_c *pNode = CreateNode();
    Parse(pNode, c.szText);
    EXPECT_EQ(pNode->nCount, c.nCount);
    EXPECT_EQ(Text(pNode->cName), c.szName);
    EXPECT_EQ(pNode->cRange.rMin, c.rMin);
    EXPECT_EQ(pNode->cRange.rMax, c.rMax);
    OzmObj_DeleteOzmObj(pNode, 0);
  }
  OzmObj_ClearErrorMessage();
}

TEST_F(OzmObjStoreTest_c, CreateStatementsFollowTheTable)
{
  // A type registered without a class of its own: its allocator makes plain objects, too small for its
  // member.
  const uint16_t uBare = OzmObjType_Register("TestBare", "OzmObj", (uint32_t)sizeof(OzmObj_c) + 64, "", "",
                                             "", nullptr, nullptr);
  OzmObjType_GetObjType(uBare)->SetTextCreatableBase(true);
  OzmObjType_AddSubObj("TestBare", "N32", (int32_t)sizeof(OzmObj_c) + 8, "nFar", "Far", "", 0, "", nullptr,
                       nullptr);
  struct Case_s
  {
    const char *szText;
    int32_t nChildren, nParts, nCount;
  };
  const Case_s aCases[] = {
      {"CreateObj(\"TestNode\", \"Parts\", 5000) { Count = 1; }", 0, 1, 0},
      {"CreateObj(TestNode, \"lpcParts\", 5000) { }", 0, 1, 0}, // unquoted; the prefix passed over
      {"CreateObj(\"TestNode\", \"\", 5000) { }", 1, 0, 0},
      {"CreateObj(\"TestNode\", \"Nowhere\", 5000) { }", 1, 0, 0},
      {"NewObj(\"TestNode\") { Count = 2; } Count = 3;", 1, 0, 3},
      {"CreateObj(\"NoSuchType\", \"\", 5000) { CreateObj(\"TestNode\", \"\", 5001) {} } Count = 7;", 0, 0,
       7},
      {"CreateObj(\"TestNode\" \"\", 5000) { Count = 3; } Count = 8;", 0, 0, 8},
      {"CreateObj(\"N32\", \"\", 5000) { } Count = 9;", 0, 0, 9}, // a value kind is no object type
      {"CreateObj(\"TestBare\", \"\", 5000) { Far = 1; } Count = 9;", 0, 0, 9},
      {"CreateObj(\"OzmSubObject\", \"\", 5000) { } Count = 9;", 0, 0, 9},
      {"CreateObj(\"TestNode\", \"\", 5000) Count = 4;", 0, 0, 0},
      {"CreateObj(\"TestNode\", \"\", 0) { } CreateObj(\"TestNode\", \"\", -3) { }", 2, 0, 0},
      {"CreateObj(\"TestNode\", \"\", 5000) { CreateObj(\"TestNode\", \"Parts\", 5001) { Count = 5; } }", 1,
       0, 0},
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(c.szText);
    TestNode_c *pNode = CreateNode();
    Parse(pNode, c.szText);
    EXPECT_EQ(pNode->GetChildCount(), c.nChildren);
    EXPECT_EQ(pNode->lpcParts.GetNumObjs(), c.nParts);
    EXPECT_EQ(pNode->nCount, c.nCount);
    if (OzmObj_c *p5000 = OzmObj_GetOzmObjByID(5000)) {
      EXPECT_EQ(p5000->GetParentObj(), pNode);
    }
    OzmObj_DeleteOzmObj(pNode, 0);
  }
  // The nested part of the last case landed in its own container.
  TestNode_c *pNode = CreateNode();
  Parse(pNode, aCases[12].szText);
  TestNode_c *pInner = static_cast<TestNode_c *>(OzmObj_GetOzmObjByID(5001));
  ASSERT_NE(pInner, nullptr);
  EXPECT_EQ(pInner->nCount, 5);
  EXPECT_EQ(pInner->GetParentObj(), OzmObj_GetOzmObjByID(5000));
  OzmObj_DeleteOzmObj(pNode, 0);
  OzmObj_ClearErrorMessage();
}

// All objects of a text are filled before any is updated; then each gets "UpdateInternalData", parents
// before children, and the list names what the top level created. A parse is in progress while bodies are
// read, not when it is over.
TEST_F(OzmObjStoreTest_c, ObjectsAreUpdatedOnlyWhenTheTextIsRead)
{
  OzmObjType_SetEventHandlerByID(uNode, OzmECUpdateInternalData_c::GetEventType(), &OnNodeUpdate);
  TestNode_c *pTarget = CreateNode();
  const int64_t nTarget = pTarget->oSelf;
  Updates().clear();
  OzmGrowingList_tc<int64_t> lCreated("loNewlyCreated");
  lCreated.Append(12345); // emptied first
  Parse(pTarget,
        "CreateObj(\"TestNode\", \"\", 6000) { Count = 1;\n"
        "  CreateObj(\"TestNode\", \"Parts\", 6001) { Count = 2;\n"
        "    CreateObj(\"TestNode\", \"\", 6002) { Count = 3; } }\n"
        "  CreateObj(\"TestNode\", \"\", 6003) { Count = 4; } }\n"
        "CreateObj(\"TestNode\", \"\", 6004) { Count = 5; }\n"
        "Count = 6;",
        false, &lCreated);
  // Each object's containers in member order: the child list first, then the parts.
  const std::vector<std::pair<int64_t, int32_t>> vExpected = {{nTarget, 6}, {6000, 1}, {6003, 4},
                                                              {6001, 2},    {6002, 3}, {6004, 5}};
  EXPECT_EQ(Updates(), vExpected);
  EXPECT_EQ(lCreated.GetCount(), 0) << "the list is emptied when the parse is finished";
  EXPECT_FALSE(OzmObjStore_IsParseStringInProgress());

  OzmObjType_SetEventHandlerByID(uNode, OzmECUpdateInternalData_c::GetEventType(), &OnNodeUpdateAsksParse);
  g_nParseSeen = 0;
  // Finishing belongs to the parse: the target and the new object are updated while it is in progress.
  Parse(pTarget, "CreateObj(\"TestNode\", \"\", 6005) { }");
  EXPECT_EQ(g_nParseSeen, 2);
  OzmObj_DeleteOzmObj(pTarget, 0);
}

// Merging keeps objects whose ids exist: a "CreateObj" of such an id is passed over with its whole body.
// Without merging the second object gets a fresh id: the table never holds an id twice.
TEST_F(OzmObjStoreTest_c, ExistingIDsAreMergedOrNeverEnteredTwice)
{
  TestNode_c *pTarget = CreateNode();
  TestNode_c *pExisting = CreateNode(nullptr, 8000);
  pExisting->nCount = 1;
  const std::string sText = "CreateObj(\"TestNode\", \"\", 8000) { Count = 2;"
                            " CreateObj(\"TestNode\", \"\", 8001) { } }";
  const int32_t nBefore = OzmObj_GetThreadObjCount();
  Parse(pTarget, sText, true);
  EXPECT_EQ(pExisting->nCount, 1);
  EXPECT_EQ(OzmObj_GetOzmObjByID(8001), nullptr);
  EXPECT_EQ(OzmObj_GetThreadObjCount(), nBefore);

  OzmObj_ClearErrorMessage();
  Parse(pTarget, sText, false);
  ASSERT_EQ(pTarget->GetChildCount(), 1);
  TestNode_c *pSecond = static_cast<TestNode_c *>(pTarget->GetChildObj(0));
  EXPECT_NE(pSecond->oSelf, 8000);
  EXPECT_EQ(pSecond->nCount, 2);
  EXPECT_EQ(OzmObj_GetOzmObjByID(8000), pExisting);
  EXPECT_EQ(OzmObj_GetOzmObjByID(pSecond->oSelf), pSecond);
  ASSERT_NE(OzmObj_GetErrorMessage(), nullptr);
  EXPECT_NE(std::string(OzmObj_GetErrorMessage()).find("8000 is already in use"), std::string::npos);

  // An id member naming another object is refused the same way.
  OzmObj_ClearErrorMessage();
  TestNode_c *pThird = CreateNode(pTarget);
  const int64_t nThird = pThird->oSelf;
  Parse(pThird, "Self = 8000; Count = 5;", false);
  EXPECT_EQ(pThird->oSelf, nThird);
  EXPECT_EQ(pThird->nCount, 5);
  EXPECT_EQ(OzmObj_GetOzmObjByID(8000), pExisting);
  EXPECT_NE(OzmObj_GetErrorMessage(), nullptr);
  // A free id is taken.
  Parse(pThird, "Self = 8100;", false);
  EXPECT_EQ(pThird->oSelf, 8100);
  EXPECT_EQ(OzmObj_GetOzmObjByID(8100), pThird);
  OzmObj_ClearErrorMessage();
  OzmObj_DeleteOzmObj(pTarget, 0);
  OzmObj_DeleteOzmObj(pExisting, 0);
}

// A body whose id names an existing object goes on in that object, read with merging; the object created
// for the statement is deleted and the list names the existing object. The caller's own target stays.
TEST_F(OzmObjStoreTest_c, BodyWithAnExistingIDContinuesInThatObject)
{
  OzmObjType_SetEventHandlerByID(uNode, OzmECUpdateInternalData_c::GetEventType(), &OnNodeUpdate);
  TestNode_c *pTarget = CreateNode();
  TestNode_c *pExisting = CreateNode(nullptr, 9000);
  pExisting->nCount = 1;
  const int32_t nBefore = OzmObj_GetThreadObjCount();
  Updates().clear();
  Parse(pTarget, "NewObj(\"TestNode\") { Count = 2; Self = 9000; Count = 3; NewObj(\"TestNode\") { } }",
        true);
  EXPECT_EQ(pTarget->GetChildCount(), 0);
  EXPECT_EQ(pExisting->nCount, 3);
  EXPECT_EQ(pExisting->GetChildCount(), 1);
  EXPECT_EQ(OzmObj_GetThreadObjCount(), nBefore + 1);
  ASSERT_EQ(Updates().size(), 3u);
  EXPECT_EQ(Updates()[1], std::make_pair((int64_t)9000, 3)) << "finished in place of the deleted one";

  // The id of a child of the created object: deleting the created object takes the child with it, and the
  // rest of the body has nowhere to go.
  const int32_t nNow = OzmObj_GetThreadObjCount();
  Parse(pTarget,
        "NewObj(\"TestNode\") { NewObj(\"TestNode\") { Self = 9100; } Self = 9100; Count = 4; }"
        " Count = 5;",
        true);
  EXPECT_EQ(pTarget->GetChildCount(), 0);
  EXPECT_EQ(pTarget->nCount, 5);
  EXPECT_EQ(OzmObj_GetOzmObjByID(9100), nullptr);
  EXPECT_EQ(OzmObj_GetThreadObjCount(), nNow);

  // The caller's target is never deleted, whatever its text says.
  Parse(pTarget, "Self = 9000; Count = 6;", true);
  EXPECT_EQ(pTarget->nCount, 6);
  EXPECT_EQ(pExisting->nCount, 3);
  OzmObj_DeleteOzmObj(pTarget, 0);
  OzmObj_DeleteOzmObj(pExisting, 0);
  OzmObj_ClearErrorMessage();
}

// Unknown types are an error of their object: plain texts pass the statement over, positional texts
// too, and binary texts, whose raw values cannot be skipped, give up what follows.
// Text creates only types below a base marked text-creatable; event contexts only in event text (what an
// inbox reads). Whatever else it names is refused with an error and its statement passed over.
TEST_F(OzmObjStoreTest_c, OnlyTextCreatableTypesAndInEventTextContextsAreCreated)
{
  OzmObj_RegisterClass<TestU_c, OzmObj_c>("TestInternal", "OzmObj", "I", "Is", "", nullptr);
  OzmObj_RegisterClass<TestNode_c, OzmObj_c>("TestDerived", "TestNode", "D", "Ds", "", nullptr);
  const std::string sContext = OzmObjType_GetObjType(OzmECException_c::GetStaticOzmObjType())->GetName();
  struct Case_s
  {
    std::string sType;
    bool isEventText;
    bool isCreated;
  };
  const Case_s aCases[] = {
      {"TestNode", false, true},     {"TestDerived", false, true}, {"TestInternal", false, false},
      {"TestInternal", true, false}, {sContext, false, false},     {sContext, true, true},
      {"TestNode", true, true},
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(c.sType + (c.isEventText ? " in event text" : ""));
    TestNode_c *pNode = CreateNode();
    OzmObj_ClearErrorMessage();
    {
      std::optional<OzmObjStore_EventTextScope_c> oEventText;
      if (c.isEventText) oEventText.emplace();
      Parse(pNode, "CreateObj(\"" + c.sType + "\", \"\", 5000) { } Count = 3;");
    }
    const OzmObj_c *pMade = OzmObj_GetOzmObjByID(5000);
    EXPECT_EQ(pMade != nullptr, c.isCreated);
    EXPECT_EQ(pNode->nCount, 3) << "the statement after a refused one is read";
    const char *szError = OzmObj_GetErrorMessage();
    EXPECT_EQ(szError && strstr(szError, "may not be created from object text"), !c.isCreated);
    OzmObj_DeleteOzmObj(pNode, 0);
  }
  OzmObj_ClearErrorMessage();
}

TEST_F(OzmObjStoreTest_c, UnknownTypesAreNoFatalError)
{
  TestNode_c *pNode = CreateNode();
  pNode->nCount = 11;
  TestNode_c *pChild = CreateNode(pNode, 9500);
  pChild->nCount = 12;
  CreateNode(pNode, 9501)->nCount = 13;
  for (TextForm eForm : {TextForm::File, TextForm::Compact, TextForm::Binary}) {
    SCOPED_TRACE((int)eForm);
    std::string sText = Write(pNode, eForm);
    const size_t nAt = sText.find("\"TestNode\", \"Children\", 9500");
    ASSERT_NE(nAt, std::string::npos);
    sText.replace(nAt + 1, 8, "NotAType"); // the same length
    OzmObj_ClearErrorMessage();
    std::thread oThread([&]() {
      OzmObjList_CreateThreadTable(c_nThreadID + 1);
      TestNode_c *pHolder = CreateNode();
      Parse(pHolder, sText);
      TestNode_c *pCopy = static_cast<TestNode_c *>(OzmObj_GetOzmObjByID(pNode->oSelf));
      ASSERT_NE(pCopy, nullptr);
      EXPECT_EQ(pCopy->nCount, 11);
      EXPECT_EQ(OzmObj_GetOzmObjByID(9500), nullptr);
      // The statement after the unknown one is read unless raw values made that impossible.
      EXPECT_EQ(OzmObj_GetOzmObjByID(9501) != nullptr, eForm != TextForm::Binary);
      EXPECT_EQ(OzmObj_GetErrorMessage() != nullptr, eForm != TextForm::File);
      OzmObj_ClearErrorMessage();
      OzmObj_DeleteOzmObj(pHolder, 0);
      OzmObjList_DestroyThreadTable();
    });
    oThread.join();
  }
  OzmObj_DeleteOzmObj(pNode, 0);
}

// Counts and lengths of binary values are checked against the text before anything is copied; a
// separator is never passed over the end.
TEST_F(OzmObjStoreTest_c, BinaryLengthsAreCheckedAgainstTheText)
{
  TestNode_c *pNode = CreateNode(nullptr, 9600);
  pNode->cName = "abc";
  pNode->nCount = 5;
  const std::string sText = Write(pNode, TextForm::Binary);
  OzmObj_DeleteOzmObj(pNode, 0);
  const size_t nLength = sText.find(Raw<uint32_t>(3) + "abc");
  ASSERT_NE(nLength, std::string::npos);
  const uint32_t uJustTooLong = (uint32_t)(sText.size() - nLength - 4 + 1);
  for (uint32_t uBad : {uJustTooLong, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    SCOPED_TRACE(uBad);
    std::string sBad = sText;
    memcpy(&sBad[nLength], &uBad, 4);
    TestNode_c *pHolder = CreateNode();
    OzmObj_ClearErrorMessage();
    Parse(pHolder, sBad);
    TestNode_c *pCopy = static_cast<TestNode_c *>(OzmObj_GetOzmObjByID(9600));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(Text(pCopy->cName), "") << "refused";
    EXPECT_NE(OzmObj_GetErrorMessage(), nullptr);
    OzmObj_DeleteOzmObj(pHolder, 0);
  }
  // Cut anywhere, the text still parses without reading past its end.
  for (size_t n = 0; n < sText.size(); ++n) {
    TestNode_c *pHolder = CreateNode();
    Parse(pHolder, sText.substr(0, n));
    OzmObj_DeleteOzmObj(pHolder, 0);
  }
  OzmObj_ClearErrorMessage();
}

TEST_F(OzmObjStoreTest_c, CreateObjFromTextAnswersWithExceptions)
{
  TestNode_c *pParent = CreateNode();
  OzmECException_c *pException = OzmObjStore_CreateObjFromText(pParent, "Count = 1;", "/data/a.txt", true);
  ASSERT_NE(pException, nullptr);
  EXPECT_EQ(Text(pException->cCause),
            "DESERIALIZATION:File '/data/a.txt' failed to load and parse correctly. It may be corrupt.");
  EXPECT_EQ(pException->oOffendingObject, -1);
  OzmObj_DeleteOzmObj(pException, 0);
  EXPECT_EQ(pParent->GetChildCount(), 0);

  EXPECT_EQ(OzmObjStore_CreateObjFromText(pParent, "CreateObj(\"TestNode\", \"\", 9700) { Count = 2; }",
                                          "/data/a.txt", true),
            nullptr);
  TestNode_c *pMade = static_cast<TestNode_c *>(OzmObj_GetOzmObjByID(9700));
  ASSERT_NE(pMade, nullptr);
  EXPECT_EQ(pMade->GetParentObj(), pParent);
  EXPECT_EQ(pMade->nCount, 2);

  pException =
      OzmObjStore_CreateObjFromText(pParent, "CreateObj(\"TestNode\", \"\", 9700) { }", "b.txt", true);
  ASSERT_NE(pException, nullptr);
  EXPECT_EQ(Text(pException->cCause),
            "OBJECTALREADYEXISTS:Object being deserialized from file 'b.txt' has ID "
            "that already exists in scope.");
  EXPECT_EQ(pException->oOffendingObject, 9700);
  OzmObj_DeleteOzmObj(pException, 0);

  pException = OzmObjStore_CreateObjFromText(pParent, "CreateObj(\"NoType\", \"\", 9701) { }", "c.txt", true);
  ASSERT_NE(pException, nullptr);
  EXPECT_EQ(Text(pException->cCause).rfind("DESERIALIZATION:", 0), 0u);
  OzmObj_DeleteOzmObj(pException, 0);
  EXPECT_EQ(pParent->GetChildCount(), 1);
  OzmObj_DeleteOzmObj(pParent, 0);
}

// Included files are read below the home folder; a path that would leave it, and a file that includes
// itself, are refused. What an included file creates at the top level is created, not finished.
TEST_F(OzmObjStoreTest_c, IncludesStayBelowTheHomeFolder)
{
  const std::string sHome = OzmTest::MakeTempFolder("home");
  setenv("KAVRA3_HOME", sHome.c_str(), 1);
  ASSERT_EQ(std::string(OzmFile_GetOzmHome()), sHome);
  OzmTest::WriteFile(sHome + "/part.txt", "Count = 3; // comment\nCreateObj(\"TestNode\", \"\", 9800) { }\n");
  OzmTest::WriteFile(sHome + "/self.txt", "Include(\"self.txt\"); Include(\"self.txt\"); Name = \"s\";\n");
  const std::string sOutside = OzmTest::MakeTempFolder("outside");
  OzmTest::WriteFile(sOutside + "/secret.txt", "Count = 66;");

  OzmObjType_SetEventHandlerByID(uNode, OzmECUpdateInternalData_c::GetEventType(), &OnNodeUpdate);
  TestNode_c *pNode = CreateNode();
  Updates().clear();
  Parse(pNode, "Include(\"part.txt\"); Name = \"after\";");
  EXPECT_EQ(pNode->nCount, 3);
  EXPECT_EQ(Text(pNode->cName), "after");
  ASSERT_NE(OzmObj_GetOzmObjByID(9800), nullptr);
  ASSERT_EQ(Updates().size(), 1u) << "only the target is finished";
  EXPECT_EQ(Updates()[0].first, pNode->oSelf);

  const std::string aszRefused[] = {
      "Include(\"../outside/secret.txt\")",
      "Include(\"" + sOutside + "/secret.txt\")",
      "Include(\"sub/../../outside/secret.txt\")",
      "Include(\"..\\\\outside\\\\secret.txt\")",
      "Include(\"C:secret.txt\")",
      "Include(\"missing.txt\")",
  };
  for (const std::string &sText : aszRefused) {
    SCOPED_TRACE(sText);
    Parse(pNode, sText + " Count = 4;");
    EXPECT_EQ(pNode->nCount, 3) << "the rest of the statement is skipped";
    Parse(pNode, sText + "; Count = 4;");
    EXPECT_EQ(pNode->nCount, 4);
    pNode->nCount = 3;
  }
  Parse(pNode, "Include(\"self.txt\");");
  EXPECT_EQ(Text(pNode->cName), "s");
  OzmObj_DeleteOzmObj(pNode, 0);
  OzmObj_DeleteOzmObj(OzmObj_GetOzmObjByID(9800), 0);
}

// Bodies nest only so deep; deeper statements are passed over instead of exhausting the stack.
TEST_F(OzmObjStoreTest_c, DeepNestingIsBounded)
{
  std::string sText;
  for (int i = 0; i < 5000; ++i)
    sText += "NewObj(\"TestNode\") {";
  sText += std::string(5000, '}');
  TestNode_c *pNode = CreateNode();
  Parse(pNode, sText);
  int32_t nDepth = 0;
  for (OzmObj_c *p = pNode->GetFirstChild(); p; p = p->GetFirstChild())
    ++nDepth;
  EXPECT_EQ(nDepth, OZMOBJSTORE_MAX_NESTING);
  OzmObj_DeleteOzmObj(pNode, 0);
  OzmObj_ClearErrorMessage();
}
