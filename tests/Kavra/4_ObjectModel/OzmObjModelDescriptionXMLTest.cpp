// The XML description of the type registry: a fixed registry (start-up, value kinds, enumerators and a few
// test types) written and compared byte for byte with a committed file, the rules that name enumerators,
// and the refusal of paths that cannot be written.
//
// After an intended change of the registrations or of the writer, regenerate the committed file with
//   KAVRA3_UPDATE_GOLDEN=1 build/tests/test_Kavra_4_ObjectModel --gtest_filter='*Golden*'
// and review the difference before committing it.

#include "4_ObjectModel/OzmObjModelDescriptionXML.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmLogStream.h"
#include "4_ObjectModel/OzmEnum.h"
#include "4_ObjectModel/OzmEnumValue.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmSubObjTypeContext.h"
#include "OzmLib/4_ObjectModel/OzmValueKindTestSupport.h"
#include "common/OzmTestSupport.h"

namespace {

std::string Attribute(const TiXmlElement *pElement, const char *szName)
{
  const char *sz = pElement ? pElement->Attribute(szName) : nullptr;
  return sz ? sz : "<absent>";
}

const TiXmlElement *FindNamed(const TiXmlElement *pParent, const char *szElement, const std::string &sName)
{
  for (const TiXmlElement *p = pParent->FirstChildElement(szElement); p; p = p->NextSiblingElement(szElement))
    if (Attribute(p, "NAME") == sName) return p;
  return nullptr;
}

int CountChildren(const TiXmlElement *pParent, const char *szElement)
{
  int n = 0;
  for (const TiXmlElement *p = pParent->FirstChildElement(szElement); p; p = p->NextSiblingElement(szElement))
    ++n;
  return n;
}

} // namespace

class OzmObjModelDescriptionXMLTest : public OzmValueKindTest_c
{
protected:
  void SetUp() override
  {
    OzmValueKindTest_c::SetUp();
    OzmValueKindTest::RegisterStringKindIfMissing();
    RegisterValueKinds();
    OzmEnum_RegisterTypes();
    RegisterTestTypes();
  }
  void TearDown() override
  {
    OzmObjModelDescriptionXML_UnregisterDefaultInstances();
    OzmValueKindTest_c::TearDown();
  }

  // Enumerators with and without named values, an object type with members of many kinds and flags, an
  // interface and an event, a singleton type derived from it, and the type that lists default instances.
  static void RegisterTestTypes()
  {
    static OzmEnumValueListOzmObjTypeContext_c s_oShapes, s_oBig, s_oNoAlias, s_oEmpty;
    static OzmSubObjTypeContext_c s_oOtherMemberContext;
    s_oShapes.cValueList.Clear();
    s_oShapes.AddEnumValue(nullptr, 0, "Box", "Box", "A rectangular box", 0, nullptr);
    s_oShapes.AddEnumValue(nullptr, 1, "Round ball", "Ball", "Quoted \"text\" <with> & marks", 0, nullptr);
    s_oShapes.AddEnumValue(nullptr, 7, "Cone", "Cone", "", 0, nullptr);
    OzmObjType_Register("TestShape", "OzmEnum32", 4, "Shape", "Shapes", "The shape of a test object", "",
                        &s_oShapes);
    s_oBig.cValueList.Clear();
    s_oBig.isFlagsEnum = 1;
    s_oBig.AddEnumValue(nullptr, 5, "Five", "Five", "five", 0, nullptr);
    s_oBig.AddEnumValue(nullptr, -3, "Minus three", "MinusThree", "", 0, nullptr);
    OzmObjType_Register("TestBig", "OzmEnum64", 8, "Big", "Bigs", "Wide flags", "", &s_oBig);
    s_oNoAlias.cValueList.Clear();
    s_oNoAlias.AddEnumValue(nullptr, 1, "One", "One", "", 0, nullptr);
    s_oNoAlias.AddEnumValue(nullptr, 2, "Two", "", "", 0, nullptr);
    OzmObjType_Register("TestNoAlias", "OzmEnum32", 4, "No alias", "No aliases", "", "", &s_oNoAlias);
    s_oEmpty.cValueList.Clear();
    OzmObjType_Register("TestEmpty", "OzmEnum64", 8, "Empty", "Empties", "", "", &s_oEmpty);

    const uint16_t uDescribed = OzmObjType_Register("TestDescribed", "OzmObj", 256, "Described", "Described",
                                                    "A type to describe", nullptr, nullptr);
    static OzmSubObjTypeContextObjRef_c s_oTargetContext(uDescribed, 1);
    struct Member_s
    {
      const char *szKind;
      const char *szName;
      int32_t nFlags;
      const char *szCategory;
      OzmSubObjTypeContext_c *pContext;
    };
    const Member_s aMembers[] = {
        {"TestShape", "eShape", 0, "Parameters", nullptr},
        {"TestShape", "eOtherShape", 0, "Behavior", nullptr},
        {"TestShape", "eLimitedShape", 0, "Parameters", &s_oOtherMemberContext},
        {"TestBig", "eBig", OZMSUBOBJ_CONSTANT, "Parameters", nullptr},
        {"TestNoAlias", "eNoAlias", 0, "Parameters", nullptr},
        {"TestEmpty", "eEmpty", 0, "Parameters", nullptr},
        {"OzmSystemEnum32", "eSystemKind", 0, "Parameters", nullptr},
        {"BOOL", "isEnabled", 0, "Parameters", nullptr},
        {"N32", "nCount", OZMSUBOBJ_READONLY | OZMSUBOBJ_ACCESSMODE, "Status", nullptr},
        {"N32", "nHidden", OZMSUBOBJ_HIDDEN, "Parameters", nullptr},
        {"N32", "nSystem", OZMSUBOBJ_SYSTEM, nullptr, nullptr},
        {"N32", "nShownSystem", OZMSUBOBJ_SYSTEM | OZMSUBOBJ_SHOW_SYSTEM, nullptr, nullptr},
        {"N32", "nLocked", OZMSUBOBJ_SYSTEM | OZMSUBOBJ_SHOW_SYSTEM_READONLY, nullptr, nullptr},
        {"I64", "iSecret", OZMSUBOBJ_NOT_READABLE | OZMSUBOBJ_PRIVATE, "Private", nullptr},
        {"R64", "rScale", OZMSUBOBJ_NOT_CLONABLE | OZMSUBOBJ_VOLATILE | OZMSUBOBJ_PROXYLIB_CACHED, "Data",
         nullptr},
        {"OzmObjRef", "oTarget", 0, "Parameters", &s_oTargetContext},
        {"OzmObjRef", "oAny", 0, "Parameters", nullptr},
    };
    int32_t nOffset = 64;
    for (const Member_s &r : aMembers) {
      OzmObjType_AddSubObj("TestDescribed", r.szKind, nOffset, r.szName, r.szName, "Member of the test",
                           r.nFlags, r.szCategory, r.pContext, nullptr);
      nOffset += 8;
    }
    OzmObjType_AddOrderedSubObj(5, "TestDescribed", "N32", nOffset, "nFirst", "First", "Built first", 0,
                                "Parameters", nullptr, nullptr);
    OzmObjType_c *pDescribed = OzmObjType_GetObjType(uDescribed);
    OzmObjTypeImplementedInterface_c oInterface;
    oInterface.sInterfaceName.Assign("ISaveCopySerializableObject");
    oInterface.sFamily.Assign("ISerializable");
    pDescribed->AddImplementedInterface(oInterface);
    OzmPublishedEvent_c oEvent;
    oEvent.uEventType = OzmEventType_RegisterWithBaseContext("TestShapeChanged");
    oEvent.sDescription.Assign("Sent when the shape changes");
    pDescribed->AddPublishedEvent(oEvent);

    OzmObjType_c *pDerived = OzmObjType_GetObjType(OzmObjType_Register(
        "TestDerived", "TestDescribed", 264, "Derived", "Derived", "One of a kind", "ProxyLib", nullptr));
    pDerived->SetSingleton(1);
    pDerived->SetChangeParent(0);

    OzmObjType_Register("OzmVMVolumeProgram", "OzmObj", 128, "Volume program", "Volume programs",
                        "Stands in for the volume programs", nullptr, nullptr);
    OzmObjModelDescriptionXML_RegisterDefaultInstances();
  }

  static std::string Save(const char *szName)
  {
    const std::string sPath = OzmTest::WorkFolder() + "/" + szName;
    EXPECT_TRUE(OzmObjModel_SaveDescriptionXML(sPath.c_str()));
    return OzmTest::ReadFile(sPath);
  }
};

TEST_F(OzmObjModelDescriptionXMLTest, MatchesGoldenFile)
{
  const std::string sPath = OzmTest::DataPath("4_ObjectModel/ObjModelDescription.xml");
  const std::string sWritten = Save("Description.xml");
  const char *szUpdate = getenv("KAVRA3_UPDATE_GOLDEN");
  if (szUpdate && *szUpdate == '1') {
    std::filesystem::create_directories(std::filesystem::path(sPath).parent_path());
    OzmTest::WriteFile(sPath, sWritten);
    GTEST_SKIP() << "golden file written to " << sPath;
  }
  ASSERT_TRUE(std::filesystem::exists(sPath)) << "no golden file; see the comment at the top of this file";
  const std::string sGolden = OzmTest::ReadFile(sPath);
  if (sWritten == sGolden) return;
  size_t nAt = 0;
  while (nAt < sWritten.size() && nAt < sGolden.size() && sWritten[nAt] == sGolden[nAt])
    ++nAt;
  const size_t nLine = (size_t)std::count(sGolden.begin(), sGolden.begin() + (long)nAt, '\n') + 1;
  const size_t nFrom = sGolden.rfind('\n', nAt == 0 ? 0 : nAt - 1);
  const size_t nStart = nFrom == std::string::npos ? 0 : nFrom + 1;
  ADD_FAILURE() << "description differs from the golden file at line " << nLine
                << "\n  golden: " << sGolden.substr(nStart, sGolden.find('\n', nStart) - nStart)
                << "\n  actual: " << sWritten.substr(nStart, sWritten.find('\n', nStart) - nStart);
}

// The naming rules of enumerators and the optional parts, read back through the parser.
TEST_F(OzmObjModelDescriptionXMLTest, NamesEnumeratorsAndLeavesOutWhatIsAbsent)
{
  const std::string sText = Save("Rules.xml");
  TiXmlDocument oDocument;
  oDocument.Parse(sText.c_str());
  ASSERT_FALSE(oDocument.Error()) << oDocument.ErrorDesc();
  const TiXmlElement *pRoot = oDocument.RootElement();
  ASSERT_NE(pRoot, nullptr);

  const TiXmlElement *pFirst = pRoot->FirstChildElement("ObjectType");
  EXPECT_EQ(Attribute(pFirst, "NAME"), "OzmSubObject");
  EXPECT_EQ(Attribute(pFirst, "BASE"), "<absent>") << "a type without base";
  EXPECT_EQ(pFirst->FirstChildElement("Interfaces"), nullptr);
  EXPECT_EQ(pFirst->FirstChildElement("Events"), nullptr);
  EXPECT_EQ(FindNamed(pRoot, "ObjectType", "OzmECAlloc"), nullptr);
  EXPECT_NE(FindNamed(pRoot, "ObjectType", "OzmECEndCreate"), nullptr);

  struct Case
  {
    const char *szType;
    const char *szMember;
    const char *szObjectType;
  };
  const Case lCases[] = {
      {"TestDescribed", "Shape", "TestShape"},
      {"TestDescribed", "OtherShape", "TestShape"},    // same value type and contexts: shared
      {"TestDescribed", "LimitedShape", "TestShape1"}, // another member context
      {"TestDerived", "LimitedShape", "TestShape1"},   // inherited members find their records
      {"TestDescribed", "Big", "TestBig"},
      {"TestDescribed", "NoAlias", "I32"}, // a value without internal value string
      {"TestDescribed", "Empty", "I64"},   // no values
      {"TestDescribed", "Enabled", "BOOL"},
      {"TestDescribed", "Target", "OzmObjRef"},
  };
  const TiXmlElement *pDescribed = FindNamed(pRoot, "ObjectType", "TestDescribed");
  ASSERT_NE(pDescribed, nullptr);
  EXPECT_EQ(Attribute(FindNamed(pDescribed, "Property", "Target"), "CONTAINEDOBJECTTYPE"), "TestDescribed");
  EXPECT_EQ(Attribute(FindNamed(pDescribed, "Property", "Any"), "CONTAINEDOBJECTTYPE"), "OzmObj");
  EXPECT_EQ(Attribute(FindNamed(pDescribed, "Property", "Shape"), "CONTAINEDOBJECTTYPE"), "<absent>");
  for (const Case &c : lCases) {
    SCOPED_TRACE(std::string(c.szType) + "." + c.szMember);
    const TiXmlElement *pType = FindNamed(pRoot, "ObjectType", c.szType);
    ASSERT_NE(pType, nullptr);
    EXPECT_EQ(Attribute(FindNamed(pType, "Property", c.szMember), "OBJECTTYPE"), c.szObjectType);
  }

  std::map<std::string, int> mEnumTypes;
  for (const TiXmlElement *p = pRoot->FirstChildElement("EnumType"); p; p = p->NextSiblingElement("EnumType"))
    ++mEnumTypes[Attribute(p, "NAME")];
  EXPECT_EQ(mEnumTypes["TestShape"], 1);
  EXPECT_EQ(mEnumTypes["TestShape1"], 1);
  EXPECT_EQ(mEnumTypes.count("I32") + mEnumTypes.count("I64") + mEnumTypes.count("TestNoAlias") +
                mEnumTypes.count("TestEmpty"),
            0u);
  const TiXmlElement *pBig = FindNamed(pRoot, "EnumType", "TestBig");
  ASSERT_NE(pBig, nullptr);
  EXPECT_EQ(Attribute(pBig, "ISFLAGS"), "1");
  EXPECT_EQ(Attribute(pBig, "BASE"), "OzmEnum64");
  std::vector<std::string> vValues;
  for (const TiXmlElement *p = pBig->FirstChildElement("EnumValue"); p;
       p = p->NextSiblingElement("EnumValue"))
    vValues.push_back(Attribute(p, "VALUE"));
  EXPECT_EQ(vValues, (std::vector<std::string>{"5LL", "-3LL"}));
  EXPECT_EQ(Attribute(FindNamed(pRoot, "EnumType", "TestShape")->FirstChildElement("EnumValue"), "VALUE"),
            "0");

  EXPECT_EQ(CountChildren(pRoot, "DefaultInstance"), 35);
  EXPECT_EQ(Attribute(pRoot->LastChild("DefaultInstance")->ToElement(), "NAME"), "1D4P4S_MUL_COLORS");
}

// Enumerator names are kept for the process: a second description is the same, byte for byte, and a type
// registered in between does not rename what was named before.
TEST_F(OzmObjModelDescriptionXMLTest, RepeatedDescriptionsKeepTheirNames)
{
  const std::string sFirst = Save("First.xml");
  EXPECT_EQ(Save("Second.xml"), sFirst);
  static OzmSubObjTypeContext_c s_oThirdContext;
  OzmObjType_Register("TestLater", "OzmObj", 64, "Later", "Later", "", nullptr, nullptr);
  OzmObjType_AddSubObj("TestLater", "TestShape", 32, "eShape", "Shape", "", 0, "Parameters", &s_oThirdContext,
                       nullptr);
  const std::string sThird = Save("Third.xml");
  EXPECT_NE(sThird.find("OBJECTTYPE=\"TestShape2\""), std::string::npos);
  EXPECT_EQ(sThird.find("NAME=\"TestShape3\""), std::string::npos);
}

TEST_F(OzmObjModelDescriptionXMLTest, RefusesPathsThatCannotBeWritten)
{
  OzmLog_Enable();
  OzmLogStream_Init(OzmLogStream_GetLogFileName());
  const std::string sFolder = OzmTest::MakeTempFolder("unwritable");
  const std::string sLong = sFolder + "/" + std::string(300, 'x') + ".xml";
  struct Case
  {
    const char *szName;
    const char *szPath;
    const char *szCreated; // must not exist afterwards
  };
  const std::string sMissing = sFolder + "/no-such-folder/Description.xml";
  std::vector<Case> lCases = {
      {"missing folder", sMissing.c_str(), sMissing.c_str()},
      {"a folder", sFolder.c_str(), nullptr},
      {"too long", sLong.c_str(), nullptr},
      {"empty", "", nullptr},
      {"null", nullptr, nullptr},
  };
  // Created, but every write fails: not reported as saved.
  if (std::filesystem::exists("/dev/full")) lCases.push_back({"device full", "/dev/full", nullptr});
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    EXPECT_FALSE(OzmObjModel_SaveDescriptionXML(c.szPath));
    if (c.szCreated) {
      EXPECT_FALSE(std::filesystem::exists(c.szCreated));
    }
  }
  EXPECT_TRUE(std::filesystem::is_directory(sFolder));
  OzmLogStream_DeInit();
  const std::string sLog = OzmTest::ReadFile(OzmTest::WorkFolder() + "/Kavra3.log");
  size_t nLines = 0;
  for (size_t n = sLog.find("Object model description:"); n != std::string::npos;
       n = sLog.find("Object model description:", n + 1))
    ++nLines;
  EXPECT_EQ(nLines, lCases.size()) << sLog;
  EXPECT_NE(sLog.find("cannot create \"" + sMissing + "\""), std::string::npos) << sLog;
}
