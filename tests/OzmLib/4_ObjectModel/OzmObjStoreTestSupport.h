#pragma once
// Shared by the object-text tests: the value kinds and strong references registered, test types with
// members of several kinds, a compound value and a second object-reference member, and the three forms in
// which objects are written (file text, positional text, positional binary text) and parsed back.

#include "OzmValueTextTestSupport.h"

#include <string>
#include <vector>

#include "4_ObjectModel/OzmECException.h"
#include "4_ObjectModel/OzmObjStore.h"
#include "4_ObjectModel/OzmObjStoreParser.h"
#include "4_ObjectModel/OzmObjStoreToken.h"
#include "4_ObjectModel/OzmStrongObjRef.h"

// A compound value of two reals.
struct TestRange_s
{
  double rMin;
  double rMax;
};

// The two types of the worked example of the writer: T with a string and a range, U with a number.
class TestT_c : public OzmObj_tc<TestT_c>
{
public:
  OzmString_c cName;
  TestRange_s cRange = {0, 0};
};

class TestU_c : public OzmObj_tc<TestU_c>
{
public:
  int32_t nValue = 0;
};

// A node with members of several kinds and a second container.
class TestNode_c : public OzmObj_tc<TestNode_c>
{
public:
  TestNode_c() { lpcParts.SetOwner(this); }
  OzmString_c cName;
  TestRange_s cRange = {0, 0};
  int32_t nCount = 0;
  int32_t isOn = 0;
  float rScale = 0;
  OzmBLOB_c cData;
  int64_t iBig = 0;
  OzmStrongObjRefList_c lpcParts;
};

enum class TextForm
{
  File,    // indented, by name, with the "CreateObj" envelope and the final CR LF
  Compact, // "NONCOMPATIBLE": values by position, separated by commas
  Binary,  // "NONCOMPATIBLE" and "BINARY": raw values
};

class OzmObjStoreTest_c : public OzmValueTextTest_c
{
protected:
  void SetUp() override
  {
    OzmValueTextTest_c::SetUp();
    RegisterAllValueKinds();
    if (!OzmObjType_FindIDByName("OzmGrowingList", 1)) {
      const uint16_t uListBase = Value("OzmGrowingListBase", 0);
      OzmObjType_RegisterWithBaseID("OzmGrowingList", uListBase, 0, "", "", "", nullptr, nullptr);
    }
    OzmStrongObjRef_RegisterTypes(nullptr);
    OzmECException_RegisterClasses();

    uRange = OzmObjType_Register("TestRange", "OzmSubObject", (uint32_t)sizeof(TestRange_s), "Range",
                                 "Ranges", "", nullptr, nullptr);
    OzmObjType_AddSubObj("TestRange", "R64", (int32_t)offsetof(TestRange_s, rMin), "rMin", "Min", "", 0, "",
                         nullptr, nullptr);
    OzmObjType_AddSubObj("TestRange", "R64", (int32_t)offsetof(TestRange_s, rMax), "rMax", "Max", "", 0, "",
                         nullptr, nullptr);

    uT = OzmObj_RegisterClass<TestT_c, OzmObj_c>("T", "OzmObj", "T", "Ts", "", nullptr);
    OzmObjType_AddSubObj("T", "OzmString", (int32_t)offsetof(TestT_c, cName), "cName", "Name", "", 0,
                         "Parameters", nullptr, nullptr);
    OzmObjType_AddSubObj("T", "TestRange", (int32_t)offsetof(TestT_c, cRange), "cRange", "Range", "", 0,
                         "Parameters", nullptr, nullptr);
    uU = OzmObj_RegisterClass<TestU_c, OzmObj_c>("U", "OzmObj", "U", "Us", "", nullptr);
    OzmObjType_AddSubObj("U", "N32", (int32_t)offsetof(TestU_c, nValue), "nValue", "Value", "", 0,
                         "Parameters", nullptr, nullptr);

    uNode = OzmObj_RegisterClass<TestNode_c, OzmObj_c>("TestNode", "OzmObj", "Node", "Nodes", "", nullptr);
    struct Member_s
    {
      const char *szKind;
      int32_t nOffset;
      const char *szName;
      int32_t nFlags;
    };
    const Member_s aMembers[] = {
        {"OzmString", (int32_t)offsetof(TestNode_c, cName), "cName", 0},
        {"TestRange", (int32_t)offsetof(TestNode_c, cRange), "cRange", 0},
        {"N32", (int32_t)offsetof(TestNode_c, nCount), "nCount", 0},
        {"BOOL", (int32_t)offsetof(TestNode_c, isOn), "isOn", 0},
        {"R32", (int32_t)offsetof(TestNode_c, rScale), "rScale", 0},
        {"OzmBLOB", (int32_t)offsetof(TestNode_c, cData), "cData", 0},
        {"I64", (int32_t)offsetof(TestNode_c, iBig), "iBig", 0},
        {"OzmStrongObjRefGrowingList", (int32_t)offsetof(TestNode_c, lpcParts), "lpcParts",
         OZMSUBOBJ_NO_TEXT},
    };
    for (const Member_s &r : aMembers)
      OzmObjType_AddSubObj("TestNode", r.szKind, r.nOffset, r.szName, r.szName, "", r.nFlags, "Parameters",
                           nullptr, nullptr);
    // The test's own object types stand for the engine's scene objects: texts may create them.
    for (uint16_t u : {uT, uU, uNode})
      OzmObjType_GetObjType(u)->SetTextCreatableBase(true);
  }

  static TestNode_c *CreateNode(OzmObj_c *pParent = nullptr, int64_t nID = -1,
                                OzmStrongObjRefContainer_c *pContainer = nullptr)
  {
    return static_cast<TestNode_c *>(
        OzmObj_Create(pParent, OzmObj_tc<TestNode_c, OzmObj_c>::GetStaticOzmObjType(),
                      {.pContainer = pContainer, .nObjectID = nID, .isNotify = false}));
  }
  static std::string Text(const OzmString_c &c)
  {
    return std::string(c.GetNonNullBuffer(), (size_t)c.GetSize());
  }

  // The object with its children in one of the three forms.
  static std::string Write(OzmObj_c *pObj, TextForm eForm)
  {
    if (eForm == TextForm::File) {
      OzmString_c cText;
      OzmObjStore_WriteObjText(&cText, "", pObj, "Children", true);
      return Text(cText);
    }
    OzmECWriteASCII_c oWriter(1, 0, 0, 1, 0);
    oWriter.isCompact = 1;
    oWriter.cText.Add("NONCOMPATIBLE\n");
    if (eForm == TextForm::Binary) {
      oWriter.isBinary = 1;
      oWriter.cText.Add("BINARY\n");
    }
    OzmObjStore_WriteObj(pObj, &oWriter, true, true, "");
    return Text(oWriter.cText);
  }

  // Parses a copy of the text (with its terminator) into the target.
  static void Parse(OzmObj_c *pTarget, const std::string &sText, bool isMerge = false,
                    OzmGrowingList_tc<int64_t> *pList = nullptr, const char *szPath = "test.txt")
  {
    std::vector<char> vText(sText.begin(), sText.end());
    vText.push_back(0);
    OzmGrowingList_tc<int64_t> lOwn("loNewlyCreated");
    OzmObjStore_ParseText(pTarget, vText.data(), szPath, true, 0, isMerge, true, nullptr,
                          pList ? pList : &lOwn, (int64_t)sText.size());
  }

  uint16_t uRange = 0, uT = 0, uU = 0, uNode = 0;
};
