// Resource locators: registration at the fixed ids, kinds read from the context, equality, hash, the
// display text, the object operations, copies through the value kind and the object-store text.

#include "Kavra/0_BasicTypes/OzmRLTestSupport.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

#include <string>

#include "1_AtomicTypes/OzmASCII.h"
#include "4_ObjectModel/OzmECException.h"
#include "4_ObjectModel/OzmEnumValue.h"
#include "4_ObjectModel/OzmGrowingListSubObj.h"
#include "4_ObjectModel/OzmObjStore.h"
#include "4_ObjectModel/OzmObjStoreParser.h"

using OzmRLTest::MakeRL;
using OzmRLTest::Marked;

namespace {

class OzmRLTest_c : public OzmRLFixture
{
};

TEST_F(OzmRLTest_c, RegistersTheEnumeratorTheValueAndItsListAtTheFixedIds)
{
  EXPECT_EQ(OzmRLType_GetTypeID(), 360);
  EXPECT_EQ(OzmRL_c::GetTypeID(), 361);
  EXPECT_EQ(OzmRLGrowingList_GetTypeID(), 362);
  EXPECT_STREQ(Type("OzmRLType")->GetDisplayName(), "Resource locator type enumerator");
  EXPECT_STREQ(Type("OzmRLType")->GetPluralDisplayName(), "Resource locator type enumerators");
  EXPECT_EQ(Type("OzmRL")->GetObjectSize(), sizeof(OzmRL_c));
  EXPECT_STREQ(Type("OzmRLGrowingList")->GetDisplayName(), "Node ID list");
  EXPECT_EQ(OzmGrowingList_AskItemType(362, nullptr, nullptr), 361);

  struct Value
  {
    int64_t iValue;
    const char *szInternal, *szVisible, *szDescription;
  };
  const Value lValues[] = {
      {0, "OZMRL_TYPE_NONE", "(None)", "No resource specified"},
      {1, "OZMRL_TYPE_OZMOBJ", "Object", "Object reference"},
      {2, "OZMRL_TYPE_OZMSUBOBJCATEGORY", "Subobject category", "Subobject category reference"},
      {3, "OZMRL_TYPE_OZMSUBOBJ", "Subobject", "Subobject reference"},
  };
  const OzmEnumValueList_c *pList = Type("OzmRLType")->GetEnumValueList();
  ASSERT_NE(pList, nullptr);
  ASSERT_EQ(pList->GetCount(), 4);
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pList->GetValue(i)->iInternalValue, lValues[i].iValue);
    EXPECT_EQ(Str(pList->GetValue(i)->cInternalValueString), lValues[i].szInternal);
    EXPECT_EQ(Str(pList->GetValue(i)->cVisibleValue), lValues[i].szVisible);
    EXPECT_EQ(Str(pList->GetValue(i)->cDescription), lValues[i].szDescription);
  }

  struct Member
  {
    const char *szName, *szValueType, *szDisplay;
    uint32_t uFlags;
    size_t nOffset;
  };
  const Member lMembers[] = {
      {"Thread", "OzmThreadRef", "Thread", 4, offsetof(OzmRL_c, oThread)},
      {"Obj", "OzmObjRef", "Object", 0, offsetof(OzmRL_c, oObj)},
      {"OzmRLContext", "OzmString", "Context string", 8, offsetof(OzmRL_c, cOzmRLContext)},
      {"OzmRLObjType", "OzmObjType", "Object type", 8, offsetof(OzmRL_c, eOzmRLObjType)},
  };
  const OzmObjType_c *pRL = Type("OzmRL");
  ASSERT_EQ(pRL->GetSubObjCount(), 4);
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(lMembers[i].szName);
    const OzmSubObjType_c *p = pRL->GetSubObj(i);
    EXPECT_STREQ(p->GetInternalName(), lMembers[i].szName);
    EXPECT_STREQ(OzmObjType_GetObjType(p->GetTypeID())->GetName(), lMembers[i].szValueType);
    EXPECT_STREQ(p->GetDisplayName(), lMembers[i].szDisplay);
    EXPECT_EQ(p->GetFlags() & 0xFFFF, lMembers[i].uFlags);
    EXPECT_EQ(p->GetOffset(), (int64_t)lMembers[i].nOffset);
  }

  OzmRL_c::UnregisterTypes();
  EXPECT_EQ(OzmRL_c::GetTypeID(), 0);
  EXPECT_EQ(OzmRLType_GetTypeID(), 0);
  EXPECT_EQ(OzmRLGrowingList_GetTypeID(), 0);
}

TEST_F(OzmRLTest_c, KindAndNameComeFromTheMarkerOfTheLastSegment)
{
  struct Case
  {
    const char *szName;
    std::string sContext;
    int32_t eKind;
    std::string sContextName;
  };
  const Case lCases[] = {
      {"empty", "", 1, ""},
      {"no marker", "Wells", 1, "Wells"},
      {"sub-object", Marked("Points", "OzmSubObject"), 3, "Points"},
      {"category", Marked("Data", "OzmSubObjCategory"), 2, "Data"},
      {"object word", Marked("Obj", "OzmObj"), 1, "Obj"},
      {"empty word", Marked("Obj", ""), 1, "Obj"},
      {"other word", Marked("Obj", "File"), 1, "Obj"},
      {"marker in an earlier segment", Marked("A", "OzmSubObject") + "/B", 1,
       Marked("A", "OzmSubObject") + "/B"},
      {"marker in the last segment", "a=1/" + Marked("B", "OzmSubObject"), 3, "a=1/B"},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    const OzmRL_c cRL = MakeRL(-1, 42, c.sContext.c_str());
    EXPECT_EQ(cRL.GetKind(), c.eKind);
    OzmString_c cName;
    EXPECT_EQ(cRL.GetContextNameAndKind(&cName), c.eKind);
    EXPECT_EQ(Str(cName), c.sContextName);
  }
}

TEST_F(OzmRLTest_c, EqualityComparesIdsKindsNamesAndContextNumbers)
{
  const int64_t nSelf = OzmObj_GetCurrentThreadID();
  OzmRL_c cNumbered = MakeRL(5, 42, "x");
  cNumbered.nContextNumber2 = 1;
  struct Case
  {
    const char *szName;
    OzmRL_c cA, cB;
    bool isEqualIgnoringThreads, isEqual;
  };
  const Case lCases[] = {
      {"same", MakeRL(5, 42, "x"), MakeRL(5, 42, "x"), true, true},
      {"other thread", MakeRL(5, 42, "x"), MakeRL(6, 42, "x"), true, false},
      {"-1 is the calling thread", MakeRL(-1, 42, "x"), MakeRL(nSelf, 42, "x"), true, true},
      {"other object", MakeRL(5, 42, "x"), MakeRL(5, 43, "x"), false, false},
      {"other kind", MakeRL(5, 42, Marked("N", "OzmSubObject").c_str()),
       MakeRL(5, 42, Marked("N", "OzmSubObjCategory").c_str()), false, false},
      {"same kind, other word", MakeRL(5, 42, Marked("N", "OzmObj").c_str()), MakeRL(5, 42, "N"), true, true},
      {"names by case", MakeRL(5, 42, "abc"), MakeRL(5, 42, "ABC"), false, false},
      {"context number", MakeRL(5, 42, "x"), cNumbered, false, false},
      {"object type is not compared", MakeRL(5, 42, "x", 3), MakeRL(5, 42, "x", 7), true, true},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    EXPECT_EQ(c.cA.IsEqual(c.cB, false), c.isEqualIgnoringThreads);
    EXPECT_EQ(c.cB.IsEqual(c.cA, false), c.isEqualIgnoringThreads);
    EXPECT_EQ(c.cA == c.cB, c.isEqual);
  }
}

TEST_F(OzmRLTest_c, TextAndHash)
{
  OzmString_c cText;
  MakeRL(-1, 42, "x").ToText(&cText);
  EXPECT_EQ(Str(cText), "(Current thread):42 (\"x\")");
  MakeRL(7, -1).ToText(&cText);
  EXPECT_EQ(Str(cText), "7:-1 (\"\")");

  const OzmRL_c cRL = MakeRL(7, 42, "Wells");
  EXPECT_EQ(cRL.Hash(),
            OzmASCII_Hash64("Wells") * 348794543ull + OzmFullObjID_g(7, 42).Hash() * 894354355ull);
  EXPECT_NE(cRL.Hash(), MakeRL(7, 42, "Well").Hash());
  EXPECT_EQ(OzmRL_c().Hash(), OzmFullObjID_g(-1, -1).Hash() * 894354355ull) << "empty context hashes to 0";
}

TEST_F(OzmRLTest_c, ObjectOperations)
{
  OzmObj_c *pObj = Create(OzmObjRL_c::GetObjTypeID());
  const int64_t nID = OzmObj_GetOzmObjID(pObj);
  const int64_t nSelf = OzmObj_GetCurrentThreadID();

  OzmRL_c cRL(nID);
  EXPECT_EQ(cRL.oThread, nSelf);
  EXPECT_EQ(cRL.oObj, nID);
  EXPECT_EQ(cRL.eOzmRLObjType, OzmObjRL_c::GetObjTypeID());
  EXPECT_EQ(cRL.GetLocalObject(), pObj);
  EXPECT_TRUE(OzmRL_c(nID + 1000).IsNull()) << "no such object: none";

  const char *szFirst = Type("OzmObjRL")->GetSubObj(0)->GetInternalName();
  cRL.SetSubObjectByNumber(-1, nID, 0);
  EXPECT_EQ(Str(cRL.cOzmRLContext), Marked(szFirst, "OzmSubObject"));
  EXPECT_EQ(cRL.GetKind(), 3);
  EXPECT_EQ(cRL.GetLocalObject(), nullptr) << "a sub-object locator names no object";
  EXPECT_EQ(cRL.ResolveObjectType(), 3);
  EXPECT_EQ(cRL.eOzmRLObjType, 0);

  cRL.SetSubObjectByNumber(-1, nID + 1000, 0);
  EXPECT_TRUE(cRL.IsNull()) << "missing object clears";
  EXPECT_EQ(Str(cRL.cOzmRLContext), "");

  cRL.Set(-1, nID, 0);
  EXPECT_EQ(cRL.ResolveObjectType(), OzmObjRL_c::GetObjTypeID());
  cRL.ResolveLocalThread();
  EXPECT_EQ(cRL.oThread, nSelf);
  cRL.SetObject(nullptr);
  EXPECT_EQ(cRL, OzmRL_c());
}

// The context numbers are not registered, yet copies keep them; the text carries the registered members.
TEST_F(OzmRLTest_c, CopiesKeepEverythingAndTheObjectTextRoundTrips)
{
  auto *pLink = CreateAs<OzmObjRL_c>(OzmObjRL_c::GetObjTypeID());
  ASSERT_NE(pLink, nullptr);
  EXPECT_TRUE(pLink->cOzmRL.IsNull());
  pLink->cOzmRL = MakeRL(77, 42, Marked("Points", "OzmSubObject").c_str(), 12);
  pLink->cOzmRL.nContextNumber1 = 5;
  pLink->cOzmRL.nContextNumber2 = 6;

  auto *pClone = dynamic_cast<OzmObjRL_c *>(OzmObj_CloneOzmObj(nullptr, nullptr, pLink, false, 1, 1));
  ASSERT_NE(pClone, nullptr);
  EXPECT_EQ(pClone->cOzmRL, pLink->cOzmRL);
  EXPECT_EQ(pClone->cOzmRL.nContextNumber1, 5);
  EXPECT_EQ(pClone->cOzmRL.eOzmRLObjType, 12);

  OzmString_c cText;
  OzmObjStore_WriteObjText(&cText, nullptr, pLink, "", true);
  const std::string sText = Str(cText);
  EXPECT_NE(sText.find("Thread=77;"), std::string::npos) << sText;
  EXPECT_NE(sText.find("Obj=42;"), std::string::npos) << sText;

  OzmObj_c *pParent = Create(OzmObjRL_c::GetObjTypeID());
  OzmObj_DeleteOzmObj(pLink, 1);
  OzmECException_c *pError = OzmObjStore_CreateObjFromText(pParent, sText.c_str(), nullptr, false);
  ASSERT_EQ(pError, nullptr);
  auto *pRead =
      dynamic_cast<OzmObjRL_c *>(OzmObj_FindChildOfType(pParent, OzmObjRL_c::GetObjTypeID(), false));
  ASSERT_NE(pRead, nullptr);
  OzmRL_c cExpected = pClone->cOzmRL;
  cExpected.nContextNumber1 = cExpected.nContextNumber2 = 0;
  EXPECT_EQ(pRead->cOzmRL, cExpected);
  EXPECT_EQ(Str(pRead->cOzmRL.cOzmRLContext), Marked("Points", "OzmSubObject"));
}

} // namespace
