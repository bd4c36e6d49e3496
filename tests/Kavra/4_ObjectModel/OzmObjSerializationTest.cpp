// The object serialization driver on a started engine: object graphs written to object files and read back
// (ids, members, lists, compound values, manager order), the replacement of the file through a temporary,
// the refusal of damaged files, and the roll-back of a failed load that leaves existing objects alone.

#include "4_ObjectModel/OzmObjSerialization.h"

#include "0_BasicTypes/KavraModule.h"
#include "3_Collections/OzmGrowingList.h"
#include "4_ObjectModel/OzmCompoundSubObj.h"
#include "4_ObjectModel/OzmECException.h"
#include "4_ObjectModel/OzmECSerialization.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjStore.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmStrongObjRef.h"
#include "common/OzmTestSupport.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

class TestPart_c : public OzmObj_tc<TestPart_c, OzmObj_c>
{
public:
  int32_t nValue = 0;
  OzmString_c cLabel;
  OzmR32Range_s oRange = {0.0f, 0.0f};
  OzmGrowingList_tc<OzmString_c> lcTags{"TestPart tags"};
};

class TestHolder_c : public OzmObj_tc<TestHolder_c, OzmObj_c>
{
public:
  TestHolder_c() { lpcParts.SetOwner(this); }
  OzmString_c cTitle;
  OzmStrongObjRefList_c lpcParts;
};

// An object whose member has a registered default.
class TestLevel_c : public OzmObj_tc<TestLevel_c, OzmObj_c>
{
public:
  int32_t nLevel = 7;
};

std::string ReadFile(const std::string &sPath)
{
  std::ifstream oIn(sPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(oIn), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string &sPath, const std::string &sText)
{
  std::ofstream(sPath, std::ios::binary) << sText;
}

std::string Cause(OzmEC_c *pResult)
{
  if (!pResult) return "";
  std::string s = static_cast<OzmECException_c *>(pResult)->cCause.GetNonNullBuffer();
  pResult->Release();
  return s;
}

int g_nCancelOnError = 0;
std::vector<std::string> g_vErrors;

void OnError(OzmObj_c *, OzmEC_c *pContext)
{
  auto *pError = static_cast<OzmECDeSerializationError_c *>(pContext);
  g_vErrors.push_back(pError->cMessage.GetNonNullBuffer());
  if (g_nCancelOnError) pError->IsCancel = 1;
  pError->isEventHandled = 1;
}

class OzmObjSerializationTest : public testing::Test
{
protected:
  void SetUp() override
  {
    KavraModule_c::Start(0, "user", "group");
    uPart = OzmObj_RegisterClass<TestPart_c, OzmObj_c>("SerTestPart", "OzmObj", "Part", "Parts", "", nullptr);
    OzmObjType_AddSubObj("SerTestPart", "N32", (int32_t)offsetof(TestPart_c, nValue), "nValue", "Value", "",
                         0, "Parameters", nullptr, nullptr);
    OzmObjType_AddSubObj("SerTestPart", "OzmString", (int32_t)offsetof(TestPart_c, cLabel), "cLabel", "Label",
                         "", 0, "Parameters", nullptr, nullptr);
    OzmObjType_AddSubObj("SerTestPart", "R32Range", (int32_t)offsetof(TestPart_c, oRange), "oRange", "Range",
                         "", 0, "Parameters", nullptr, nullptr);
    OzmObjType_AddSubObj("SerTestPart", "OzmStringGrowingList", (int32_t)offsetof(TestPart_c, lcTags),
                         "lcTags", "Tags", "", 0, "Parameters", nullptr, nullptr);
    uHolder = OzmObj_RegisterClass<TestHolder_c, TestPart_c>("SerTestHolder", "OzmObj", "Holder", "Holders",
                                                             "", nullptr);
    OzmObjType_AddSubObj("SerTestHolder", "OzmString", (int32_t)offsetof(TestHolder_c, cTitle), "cTitle",
                         "Title", "", 0, "Parameters", nullptr, nullptr);
    OzmObjType_AddSubObj("SerTestHolder", "OzmStrongObjRefGrowingList",
                         (int32_t)offsetof(TestHolder_c, lpcParts), "lpcParts", "Parts", "", 0x100,
                         "Parameters", nullptr, nullptr);
    OzmObjType_SetEventHandlerByID(uHolder, OzmECDeSerializationError_c::GetEventType(), &OnError);
    // The test types stand for scene objects, the kinds object files may create.
    for (uint16_t u : {uPart, uHolder})
      OzmObjType_GetObjType(u)->SetTextCreatableBase(true);
    g_nCancelOnError = 0;
    g_vErrors.clear();
    sFolder = OzmTest::MakeTempFolder("ObjSerialization");
    pRoot = Holder(nullptr, 9000);
  }
  void TearDown() override
  {
    OzmObj_DeleteOzmObjByID(9000, 0);
    OzmObjType_UnregisterByName("SerTestHolder", 0);
    OzmObjType_UnregisterByName("SerTestPart", 0);
    KavraModule_c::Stop();
  }

  TestHolder_c *Holder(TestHolder_c *pParent, int64_t nID)
  {
    auto *p = static_cast<TestHolder_c *>(OzmObj_Create(
        pParent, uHolder,
        {.pContainer = pParent ? &pParent->lpcParts : nullptr, .nObjectID = nID, .isNotify = false}));
    return p;
  }
  TestPart_c *Part(TestHolder_c *pParent, int64_t nID, int32_t nValue, const char *szLabel)
  {
    auto *p = static_cast<TestPart_c *>(OzmObj_Create(
        pParent, uPart, {.pContainer = &pParent->lpcParts, .nObjectID = nID, .isNotify = false}));
    p->nValue = nValue;
    p->cLabel.Assign(szLabel);
    return p;
  }
  // A holder with three parts and a nested holder.
  TestHolder_c *MakeScene(int64_t nID)
  {
    TestHolder_c *pScene = Holder(pRoot, nID);
    pScene->cTitle.Assign("Scene <\"one\"> & more");
    TestPart_c *pA = Part(pScene, nID + 1, 7, "alpha");
    pA->oRange = {1.5f, 2.25f};
    pA->lcTags.Append(OzmString_c("x"));
    pA->lcTags.Append(OzmString_c("y ")); // leading blanks of an item are not kept by the format
    Part(pScene, nID + 2, -3, "");
    TestHolder_c *pInner = Holder(pScene, nID + 3);
    pInner->cTitle.Assign("inner");
    Part(pInner, nID + 4, 99, "deep");
    return pScene;
  }
  // The tree as text: ids, types and members in container order.
  std::string Describe(OzmObj_c *pObj)
  {
    std::string s = std::to_string(pObj->GetOzmObjID());
    if (pObj->GetOzmObjType() == uHolder) {
      auto *p = static_cast<TestHolder_c *>(pObj);
      s += " holder '" + std::string(p->cTitle.GetNonNullBuffer()) + "' [";
      for (int32_t i = 0; i < p->lpcParts.GetNumObjs(); ++i)
        s += Describe(p->lpcParts.GetObjAt(i)) + ";";
      return s + "]";
    }
    auto *p = static_cast<TestPart_c *>(pObj);
    s += " part " + std::to_string(p->nValue) + " '" + p->cLabel.GetNonNullBuffer() + "' " +
         std::to_string(p->oRange.rMin) + ".." + std::to_string(p->oRange.rMax) + " {";
    for (int32_t i = 0; i < p->lcTags.GetCount(); ++i)
      s += std::string("'") + p->lcTags[i].GetNonNullBuffer() + "'";
    return s + "}";
  }

  uint16_t uPart = 0, uHolder = 0;
  std::string sFolder;
  TestHolder_c *pRoot = nullptr;
};

TEST_F(OzmObjSerializationTest, FileNamesFromIDsUseBase53LeastSignificantFirst)
{
  const std::pair<int64_t, const char *> aCases[] = {
      {1, "#!!!!!!!!!!"}, {53, "!#!!!!!!!!!"}, {52, "~!!!!!!!!!!"}, {0, "!!!!!!!!!!!"}};
  for (const auto &[nID, szName] : aCases) {
    OzmString_c cName;
    OzmObj_MakeFileNameFromID(nID, &cName);
    EXPECT_STREQ(cName.GetNonNullBuffer(), szName) << nID;
  }
}

TEST_F(OzmObjSerializationTest, ContextsClampProgressAndComposeErrorInfo)
{
  OzmECSerializationProgress_c oProgress;
  oProgress.SetProgress(1.5f);
  EXPECT_EQ(oProgress.fProgress, 1.0f);
  oProgress.SetProgress(-0.2f);
  EXPECT_EQ(oProgress.fProgress, 0.0f);
  OzmECDeSerializationError_c oError;
  oError.Fill(nullptr, "", "", nullptr, false, false);
  EXPECT_STREQ(oError.cInfo.GetNonNullBuffer(), "Error deserializing:\n");
  oError.Fill(pRoot, "/d", "/d/f.osf", "bad", true, true);
  const std::string sInfo = oError.cInfo.GetNonNullBuffer();
  EXPECT_EQ(sInfo.rfind("Error deserializing the following object:\n  Type:                    Holder\n", 0),
            0u)
      << sInfo;
  EXPECT_NE(sInfo.find("  Persisted ID:            9000\n"), std::string::npos);
  EXPECT_NE(sInfo.find("  Deleted:                 Yes\n  Serialization Directory: /d\n"
                       "  Serialization File:      /d/f.osf\n  Error:                   bad\n"),
            std::string::npos)
      << sInfo;
  EXPECT_EQ(oError.nDeleteObjID, 9000);
}

// Save, delete, load: the same tree with the same ids, members and order; the file is plain XML.
TEST_F(OzmObjSerializationTest, SavedTreeLoadsBackWithIdsMembersAndOrder)
{
  TestHolder_c *pScene = MakeScene(100);
  const std::string sBefore = Describe(pScene);
  const std::string sPath = sFolder + "/scene.osf";
  ASSERT_EQ(Cause(OzmObjSerialization_SaveObjectFile(pScene, sPath.c_str())), "");
  const std::string sText = ReadFile(sPath);
  EXPECT_EQ(sText.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Objects VERSION=\"11\"", 0), 0u);
  EXPECT_NE(
      sText.find("<Property TYPE=\"OzmString\" NAME=\"Title\" VALUE=\"Scene &lt;&quot;one&quot;&gt; &amp; "
                 "more\" />"),
      std::string::npos)
      << sText;
  EXPECT_NE(sText.find("<Manager TYPE="), std::string::npos) << sText;
  EXPECT_NE(sText.find("<Composite TYPE=\"R32Range\">"), std::string::npos) << sText;
  EXPECT_FALSE(access((sPath + ".htmp").c_str(), F_OK) == 0) << "the temporary is gone";

  OzmObj_DeleteOzmObj(pScene, 0);
  ASSERT_EQ(OzmObj_GetOzmObjByID(101), nullptr);
  OzmObj_c *pLoaded = nullptr;
  ASSERT_EQ(Cause(OzmObjSerialization_LoadObjectFile(&pRoot->lpcParts, sPath.c_str(), &pLoaded)), "");
  ASSERT_NE(pLoaded, nullptr);
  EXPECT_EQ(Describe(pLoaded), sBefore);
  EXPECT_EQ(pLoaded->GetParentObj(), pRoot);
}

// Reading a list replaces its items; a member the type does not have is passed over.
TEST_F(OzmObjSerializationTest, ListsAreReplacedAndUnknownPropertiesIgnored)
{
  const std::string sPath = sFolder + "/list.osf";
  WriteFile(sPath,
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Objects VERSION=\"11\" OBJCOUNTHINT=\"1\">\n"
            "\t<Object TYPE=\"SerTestPart\" ID=\"300\">\n"
            "\t\t<Property TYPE=\"N32\" NAME=\"Nothing\" VALUE=\"5\" />\n"
            "\t\t<Property TYPE=\"N32\" NAME=\"Value\" VALUE=\"12\" />\n"
            "\t\t<Property TYPE=\"OzmStringGrowingList\" NAME=\"Tags\">\n"
            "\t\t\t<Value>a</Value>\n\t\t\t<Value>b</Value>\n\t\t\t<Value>c</Value>\n"
            "\t\t</Property>\n\t</Object>\n</Objects>\n");
  OzmObj_c *pLoaded = nullptr;
  ASSERT_EQ(Cause(OzmObjSerialization_LoadObjectFile(&pRoot->lpcParts, sPath.c_str(), &pLoaded)), "");
  ASSERT_NE(pLoaded, nullptr);
  EXPECT_EQ(Describe(pLoaded), "300 part 12 '' 0.000000..0.000000 {'a''b''c'}");
}

// An unchanged object is not written again: the file keeps its inode and contents.
TEST_F(OzmObjSerializationTest, UnchangedSaveLeavesTheFileAlone)
{
  TestHolder_c *pScene = MakeScene(400);
  const std::string sPath = sFolder + "/same.osf";
  ASSERT_EQ(Cause(OzmObjSerialization_SaveObjectFile(pScene, sPath.c_str())), "");
  struct stat oFirst, oSecond;
  ASSERT_EQ(stat(sPath.c_str(), &oFirst), 0);
  ASSERT_EQ(Cause(OzmObjSerialization_SaveObjectFile(pScene, sPath.c_str())), "");
  ASSERT_EQ(stat(sPath.c_str(), &oSecond), 0);
  EXPECT_EQ(oFirst.st_ino, oSecond.st_ino);
  pScene->cTitle.Assign("changed");
  ASSERT_EQ(Cause(OzmObjSerialization_SaveObjectFile(pScene, sPath.c_str())), "");
  EXPECT_NE(ReadFile(sPath).find("VALUE=\"changed\""), std::string::npos);
}

// A load that ends in an error removes what it created and leaves objects that existed before untouched,
// also when it was filling them (reload).
TEST_F(OzmObjSerializationTest, FailedLoadRemovesOnlyWhatItCreated)
{
  TestHolder_c *pScene = MakeScene(500);
  const std::string sPath = sFolder + "/fail.osf";
  ASSERT_EQ(Cause(OzmObjSerialization_SaveObjectFile(pScene, sPath.c_str())), "");
  // The stored scene holds 501..504; 502 is moved out of the way so that the load creates it anew, the
  // others exist: the id conflict is reported, and the handler cancels.
  OzmObj_DeleteOzmObjByID(502, 0);
  g_nCancelOnError = 1;
  const std::string sBefore = Describe(pScene);
  {
    OzmString_c cPath(sPath.c_str()), cDirectory;
    OzmString_c::GetDirectory(cDirectory, cPath);
    OzmObjSerialization_c cLoader(1000, cDirectory.GetNonNullBuffer(), pScene);
    cLoader.isReload = true;
    // 500 is filled (reload), 501 too, 502 is created; then the handler of a reported error cancels.
    OzmEC_c *pResult =
        cLoader.LoadXMLFile(&pRoot->lpcParts, cDirectory.GetNonNullBuffer(), sPath.c_str(), false, false);
    EXPECT_EQ(Cause(pResult), "");
    EXPECT_EQ(Cause(cLoader.ReportError("", "", "stop", pScene, false, false)),
              "OPERATIONCANCELED:DeSerialization canceled");
    EXPECT_NE(OzmObj_GetOzmObjByID(502), nullptr) << "created by the load";
  }
  EXPECT_EQ(OzmObj_GetOzmObjByID(502), nullptr) << "the unfinished load removes what it created";
  ASSERT_EQ(OzmObj_GetOzmObjByID(500), pScene) << "objects that existed before stay";
  EXPECT_EQ(Describe(pScene), sBefore);
}

// Without reload an existing id is reported and the existing object is not touched.
TEST_F(OzmObjSerializationTest, ExistingIdIsReportedAndLeftAlone)
{
  TestHolder_c *pScene = MakeScene(600);
  const std::string sPath = sFolder + "/conflict.osf";
  ASSERT_EQ(Cause(OzmObjSerialization_SaveObjectFile(pScene, sPath.c_str())), "");
  pScene->cTitle.Assign("live");
  OzmObj_c *pLoaded = nullptr;
  EXPECT_EQ(Cause(OzmObjSerialization_LoadObjectFile(&pRoot->lpcParts, sPath.c_str(), &pLoaded)), "");
  EXPECT_EQ(pLoaded, nullptr);
  ASSERT_EQ(g_vErrors.size(), 1u);
  EXPECT_EQ(g_vErrors[0],
            "Object being deserialized has ID that already exists in scope (Persisted ID: 600 Scoped "
            "ID: 600)");
  EXPECT_STREQ(pScene->cTitle.GetNonNullBuffer(), "live");
}

// Damaged, foreign and hostile files: never fatal, nothing left behind.
TEST_F(OzmObjSerializationTest, DamagedFilesFailCleanly)
{
  const std::string sHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Objects VERSION=\"11\">\n";
  const std::pair<const char *, std::string> aCases[] = {
      {"empty", ""},
      {"no declaration", "<Objects></Objects>"},
      {"truncated", sHeader + "\t<Object TYPE=\"SerTestHolder\" ID=\"700\">\n\t\t<Property"},
      {"unknown type", sHeader + "\t<Object TYPE=\"NoSuchType\" ID=\"701\" />\n</Objects>\n"},
      {"negative id", sHeader + "\t<Object TYPE=\"SerTestPart\" ID=\"-5\" />\n</Objects>\n"},
      {"no id", sHeader + "\t<Object TYPE=\"SerTestPart\" />\n</Objects>\n"},
      {"engine type outside the container",
       sHeader + "\t<Object TYPE=\"OzmECException\" ID=\"702\" />\n</Objects>\n"},
      {"engine-internal type", sHeader + "\t<Object TYPE=\"OzmObjThreadInbox\" ID=\"706\" />\n</Objects>\n"},
      {"manager of a non-container",
       sHeader +
           "\t<Object TYPE=\"SerTestHolder\" ID=\"703\">\n\t\t<Manager TYPE=\"OzmObj\" NAME=\"Title\" "
           "INLINE=\"1\">\n\t\t\t<Object TYPE=\"SerTestPart\" ID=\"704\" />\n\t\t</Manager>\n\t</Object>\n"
           "</Objects>\n"},
      {"bad composite", sHeader +
                            "\t<Object TYPE=\"SerTestPart\" ID=\"705\">\n\t\t<Property TYPE=\"R32Range\" "
                            "NAME=\"Range\" VALUE=\"zz\" />\n\t</Object>\n</Objects>\n"},
  };
  for (const auto &[szName, sText] : aCases) {
    const std::string sPath = sFolder + "/damaged.osf";
    WriteFile(sPath, sText);
    OzmObj_c *pLoaded = nullptr;
    Cause(OzmObjSerialization_LoadObjectFile(&pRoot->lpcParts, sPath.c_str(), &pLoaded));
    if (pLoaded) OzmObj_DeleteOzmObj(pLoaded, 0);
    EXPECT_EQ(OzmObj_GetOzmObjByID(704), nullptr) << szName;
    EXPECT_EQ(OzmObj_GetOzmObjByID(702), nullptr) << szName;
    EXPECT_EQ(OzmObj_GetOzmObjByID(706), nullptr) << szName;
  }
  EXPECT_EQ(Cause(OzmObjSerialization_LoadObjectFile(&pRoot->lpcParts, (sFolder + "/missing.osf").c_str(),
                                                     nullptr)),
            "DESERIALIZATION:File '" + sFolder + "/missing.osf' does not exist");
}

// Paths that differ only in case are two files on Linux: both load in one loader.
TEST_F(OzmObjSerializationTest, PathsDifferingInCaseAreDifferentFiles)
{
  const std::string sHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Objects VERSION=\"11\">\n";
  WriteFile(sFolder + "/Foo.osf", sHeader + "\t<Object TYPE=\"SerTestPart\" ID=\"801\" />\n</Objects>\n");
  WriteFile(sFolder + "/foo.osf", sHeader + "\t<Object TYPE=\"SerTestPart\" ID=\"802\" />\n</Objects>\n");
  OzmObjSerialization_c cLoader(1000, sFolder.c_str(), pRoot);
  EXPECT_EQ(Cause(cLoader.LoadXMLFile(&pRoot->lpcParts, sFolder.c_str(), (sFolder + "/Foo.osf").c_str(),
                                      false, false)),
            "");
  EXPECT_EQ(Cause(cLoader.LoadXMLFile(&pRoot->lpcParts, sFolder.c_str(), (sFolder + "/foo.osf").c_str(),
                                      false, false)),
            "");
  EXPECT_EQ(Cause(cLoader.Finish()), "");
  EXPECT_NE(OzmObj_GetOzmObjByID(801), nullptr);
  EXPECT_NE(OzmObj_GetOzmObjByID(802), nullptr);
}

// A save killed at any moment leaves a loadable file: the previous save or the new one, never a torn one.
TEST_F(OzmObjSerializationTest, KilledSaveLeavesAPreviousSaveLoadable)
{
  TestHolder_c *pScene = MakeScene(900);
  for (int32_t i = 0; i < 200; ++i)
    Part(pScene, 1000 + i, i, "filler");
  const std::string sPath = sFolder + "/killed.osf";
  ASSERT_EQ(Cause(OzmObjSerialization_SaveObjectFile(pScene, sPath.c_str())), "");
  fflush(nullptr);
  const pid_t nChild = fork();
  ASSERT_GE(nChild, 0);
  if (nChild == 0) {
    for (int32_t n = 0;; ++n) {
      pScene->cTitle.Assign(std::to_string(n).c_str());
      OzmEC_c *pResult = OzmObjSerialization_SaveObjectFile(pScene, sPath.c_str());
      if (pResult) _exit(3);
    }
  }
  usleep(30000);
  kill(nChild, SIGKILL);
  int nStatus = 0;
  waitpid(nChild, &nStatus, 0);
  OzmObj_DeleteOzmObj(pScene, 0);
  OzmObj_c *pLoaded = nullptr;
  ASSERT_EQ(Cause(OzmObjSerialization_LoadObjectFile(&pRoot->lpcParts, sPath.c_str(), &pLoaded)), "");
  ASSERT_NE(pLoaded, nullptr);
  EXPECT_EQ(static_cast<TestHolder_c *>(pLoaded)->lpcParts.GetNumObjs(), 203);
}

} // namespace

// Members holding their registered default are left out of the file unless the option asks for them; a
// loaded object starts with the default.
TEST_F(OzmObjSerializationTest, MembersHoldingTheirDefaultAreLeftOut)
{
  static const int32_t c_nDefault = 7;
  const uint16_t uLevel =
      OzmObj_RegisterClass<TestLevel_c, OzmObj_c>("SerTestLevel", "OzmObj", "", "", "", nullptr);
  OzmObjType_AddSubObj("SerTestLevel", "N32", (int32_t)offsetof(TestLevel_c, nLevel), "nLevel", "Level", "",
                       0, "Parameters", nullptr, &c_nDefault);
  OzmObjType_GetObjType(uLevel)->SetTextCreatableBase(true);
  auto count = [](const std::string &s) {
    size_t n = 0;
    for (size_t i = s.find("NAME=\"Level\""); i != std::string::npos; i = s.find("NAME=\"Level\"", i + 1))
      ++n;
    return n;
  };
  const std::string sPath = sFolder + "/levels.osf";
  for (const bool isSaveDefaults : {false, true}) {
    OzmObjStore_SetSaveDefaultSubObjects(isSaveDefaults);
    TestHolder_c *pScene = Holder(pRoot, 9100);
    OzmObj_Create(pScene, uLevel, {.pContainer = &pScene->lpcParts, .nObjectID = 9101, .isNotify = false});
    static_cast<TestLevel_c *>(
        OzmObj_Create(pScene, uLevel,
                      {.pContainer = &pScene->lpcParts, .nObjectID = 9102, .isNotify = false}))
        ->nLevel = 9;
    EXPECT_EQ(Cause(OzmObjSerialization_SaveObjectFile(pScene, sPath.c_str())), "");
    OzmObjStore_SetSaveDefaultSubObjects(false);
    EXPECT_EQ(count(ReadFile(sPath)), isSaveDefaults ? 2u : 1u) << isSaveDefaults;
    OzmObj_DeleteOzmObj(pScene, 0);
    OzmObj_c *pLoaded = nullptr;
    ASSERT_EQ(Cause(OzmObjSerialization_LoadObjectFile(&pRoot->lpcParts, sPath.c_str(), &pLoaded)), "");
    ASSERT_NE(pLoaded, nullptr);
    EXPECT_EQ(static_cast<TestLevel_c *>(OzmObj_GetOzmObjByID(9101))->nLevel, 7);
    EXPECT_EQ(static_cast<TestLevel_c *>(OzmObj_GetOzmObjByID(9102))->nLevel, 9);
    OzmObj_DeleteOzmObj(pLoaded, 0);
    unlink(sPath.c_str());
  }
  OzmObjType_UnregisterByName("SerTestLevel", 0);
}

double g_rMinimumVersion = 0;

void CheckPartVersion(OzmObj_c *, OzmEC_c *pContext)
{
  OzmObjSerialization_CheckVersion(static_cast<OzmECDeSerializeObjectInternalBegin_c *>(pContext),
                                   g_rMinimumVersion, "SerTestPart");
}

// A handler that needs a newer file than the one read stops the load with a message naming both versions;
// the failed load leaves nothing.
TEST_F(OzmObjSerializationTest, CheckVersionRefusesFilesOlderThanTheMinimum)
{
  const std::string sPath = sFolder + "/version.osf";
  TestHolder_c *pScene = Holder(pRoot, 9200);
  Part(pScene, 9201, 1, "p");
  ASSERT_EQ(Cause(OzmObjSerialization_SaveObjectFile(pScene, sPath.c_str())), "");
  OzmObj_DeleteOzmObj(pScene, 0);
  OzmObjType_SetEventHandlerByID(uPart, OzmECDeSerializeObjectInternalBegin_c::GetEventType(),
                                 &CheckPartVersion);
  const std::pair<double, std::string> aCases[] = {
      {11, ""},
      {12, "DESERIALIZATION:Serialization version not supported for SerTestPart.\n  Stored version:  11.00\n"
           "  Minimum version: 12.00\n  File:            " +
               sPath},
  };
  for (const auto &[rMinimum, sExpected] : aCases) {
    g_rMinimumVersion = rMinimum;
    OzmObj_c *pLoaded = nullptr;
    EXPECT_EQ(Cause(OzmObjSerialization_LoadObjectFile(&pRoot->lpcParts, sPath.c_str(), &pLoaded)),
              sExpected);
    EXPECT_EQ(OzmObj_GetOzmObjByID(9201) != nullptr, sExpected.empty()) << rMinimum;
    OzmObj_DeleteOzmObjByID(9200, 0);
  }
}
