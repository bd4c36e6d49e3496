// The type descriptor beyond the registry basics: enumerator values and their main-thread cache,
// exposure asked of "EvaluateProxy", forwarded properties, descriptor overrides, the nested member
// status, built-in instances, and the table slots of every descriptor interface.

#include "OzmObjSpaceTestSupport.h"

#include <gmock/gmock.h>

#include <map>
#include <string>
#include <vector>

#include "4_ObjectModel/OzmObjFunctions.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjTypeContext.h"
#include "4_ObjectModel/OzmQueryResponse.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "common/OzmVTableSlot.h"

using testing::HasSubstr;

namespace {

// Stand-ins of the enumerator layer: value lists of the test's own, handed through the registry as
// opaque handles.
struct TestValue_s
{
  std::string sInternal, sDescription;
  int64_t nValue;
};
struct TestList_s
{
  std::vector<TestValue_s> vValues;
};
const OzmEnumValueList_t *Handle(const TestList_s *p)
{
  return reinterpret_cast<const OzmEnumValueList_t *>(p);
}
const TestList_s *List(const OzmEnumValueList_t *p)
{
  return reinterpret_cast<const TestList_s *>(p);
}

struct TestEnumContext_c : OzmObjTypeContext_c
{
  TestList_s oList;
  bool isFlags = false;
};

class TestEnumLayer_c : public OzmEnumValueLayer_c
{
public:
  const OzmEnumValueList_t *GetContextList(const OzmObjTypeContext_c *pContext) const override
  {
    const TestEnumContext_c *p = dynamic_cast<const TestEnumContext_c *>(pContext);
    return p ? Handle(&p->oList) : nullptr;
  }
  bool IsFlagsContext(const OzmObjTypeContext_c *pContext) const override
  {
    const TestEnumContext_c *p = dynamic_cast<const TestEnumContext_c *>(pContext);
    return p && p->isFlags;
  }
  // The "GetEnumList" answers by type; valid answers are copied into the cache list or the thread's own.
  const OzmEnumValueList_t *AskList(uint16_t uTypeID, bool isMainThread) override
  {
    vAsked.push_back(uTypeID);
    const auto it = mAnswers.find(uTypeID);
    if (it == mAnswers.end() || it->second.vValues.empty()) return nullptr;
    for (const TestValue_s &v : it->second.vValues)
      if (v.sInternal.empty()) return nullptr;
    TestList_s &rStorage = isMainThread ? oCacheList : oThreadList;
    rStorage = it->second;
    return Handle(&rStorage);
  }
  int32_t GetCount(const OzmEnumValueList_t *pList) const override
  {
    return (int32_t)(List)(pList)->vValues.size();
  }
  Ozm::KavraLib::EnumValueInfo GetValue(const OzmEnumValueList_t *pList, int32_t nIndex) const override
  {
    const TestValue_s &v = (List)(pList)->vValues[nIndex];
    return {v.sInternal.c_str(), v.sDescription.c_str(), v.nValue};
  }

  std::map<uint16_t, TestList_s> mAnswers;
  std::vector<uint16_t> vAsked;
  TestList_s oCacheList, oThreadList;
};

void AnswerExposed(OzmObj_c *, OzmEC_c *pContext)
{
  static_cast<OzmECEvaluateProxy_c *>(pContext)->nAnswer = 1;
}

void AnswerNotExposed(OzmObj_c *, OzmEC_c *pContext)
{
  static_cast<OzmECEvaluateProxy_c *>(pContext)->nAnswer = 0;
}

} // namespace

class OzmObjTypeDescriptorTest : public OzmObjSpaceTest
{
protected:
  void SetUp() override
  {
    OzmObjSpaceTest::SetUp();
    RegisterValueStandIns();
    OzmObjType_SetEnumValueLayer(&oLayer);
  }
  void TearDown() override
  {
    OzmObjType_SetEnumValueLayer(nullptr);
    OzmObjSpaceTest::TearDown();
  }

  TestEnumLayer_c oLayer;
};

TEST_F(OzmObjTypeDescriptorTest, EnumeratorValuesComeFromTheContextOrGetEnumList)
{
  TestEnumContext_c oContext, oFlags;
  oContext.oList.vValues = {{"TRUE", "Yes", 1}, {"FALSE", "No", 0}};
  oFlags.isFlags = true;
  oFlags.oList.vValues = {{"Bit0", "", 1}, {"Bit1", "", 2}};
  const uint16_t uListed = OzmObjType_Register("Listed", "OzmEnum32", 4, "", "", "", nullptr, &oContext);
  const uint16_t uFlagsType = OzmObjType_Register("Flagged", "OzmEnum32", 4, "", "", "", nullptr, &oFlags);
  const uint16_t uAsked = Type("Asked", "OzmEnum32");
  const uint16_t uOtherAsked = Type("OtherAsked", "OzmEnum32");
  const uint16_t uBroken = Type("Broken", "OzmEnum32");
  const uint16_t uPlain = Type("NoEnum");
  oLayer.mAnswers[uAsked].vValues = {{"A", "First", 10}, {"B", "Second", 20}};
  oLayer.mAnswers[uOtherAsked].vValues = {{"Z", "", 99}};
  oLayer.mAnswers[uBroken].vValues = {{"Good", "", 1}, {"", "no internal string", 2}};

  const Ozm::KavraLib::IObjectTypeDescriptor *pListed = OzmObjType_GetObjType(uListed);
  ASSERT_EQ(pListed->GetEnumValueCount(), 2);
  EXPECT_STREQ(pListed->GetEnumValue(1).szInternalValueString, "FALSE");
  EXPECT_STREQ(pListed->GetEnumValue(1).szDescription, "No");
  EXPECT_EQ(pListed->GetEnumValue(0).nInternalValue, 1);
  EXPECT_EQ(pListed->GetEnumValue(2).szInternalValueString, nullptr) << "outside the list";
  EXPECT_EQ(pListed->GetEnumValue(-1).szDescription, nullptr);
  EXPECT_FALSE(pListed->IsFlagsEnum());
  EXPECT_TRUE(OzmObjType_GetObjType(uFlagsType)->IsFlagsEnum());
  EXPECT_TRUE(oLayer.vAsked.empty()) << "a type context answers without the event";

  const Ozm::KavraLib::IObjectTypeDescriptor *pAsked = OzmObjType_GetObjType(uAsked);
  EXPECT_EQ(pAsked->GetEnumValueCount(), 2);
  EXPECT_STREQ(pAsked->GetEnumValue(0).szInternalValueString, "A");
  EXPECT_EQ(pAsked->GetEnumValue(1).nInternalValue, 20);
  EXPECT_EQ(OzmObjType_GetObjType(uBroken)->GetEnumValueCount(), 0) << "a value without internal string";
  EXPECT_EQ(OzmObjType_GetObjType(uPlain)->GetEnumValueCount(), 0);
  EXPECT_EQ((const void *)OzmObjType_GetObjType(uPlain)->GetEnumValueList(), nullptr);

  // The main thread's cache: the same type again is not asked again, another type replaces it.
  oLayer.vAsked.clear();
  OzmObjType_ResetEnumValueCache();
  // (The lists are compared as addresses: their element type belongs to the enumerator layer.)
  const void *pFirst = OzmObjType_GetObjType(uAsked)->GetEnumValueList();
  EXPECT_EQ((const void *)OzmObjType_GetObjType(uAsked)->GetEnumValueList(), pFirst);
  EXPECT_EQ(oLayer.vAsked, std::vector<uint16_t>({uAsked}));
  OzmObjType_GetObjType(uOtherAsked)->GetEnumValueList();
  OzmObjType_GetObjType(uAsked)->GetEnumValueList();
  EXPECT_EQ(oLayer.vAsked, std::vector<uint16_t>({uAsked, uOtherAsked, uAsked}));

  // Elsewhere every question goes to the handler, answered in the thread's own storage.
  OzmObj_SetMainThreadID(c_nThreadID + 1);
  oLayer.vAsked.clear();
  EXPECT_EQ((const void *)OzmObjType_GetObjType(uAsked)->GetEnumValueList(),
            (const void *)&oLayer.oThreadList);
  OzmObjType_GetObjType(uAsked)->GetEnumValueList();
  EXPECT_EQ(oLayer.vAsked.size(), 2u);
  OzmObj_SetMainThreadID(-1);

  OzmObjType_SetEnumValueLayer(nullptr);
  EXPECT_EQ(pListed->GetEnumValueCount(), 0) << "no layer, no values";
}

TEST_F(OzmObjTypeDescriptorTest, ObjectTypesAreExposedByCategoryOrByTheirEvaluateProxyHandler)
{
  const uint16_t uAsks = Type("AsksProxy");
  const uint16_t uInherits = Type("InheritsAnswer", "AsksProxy");
  const uint16_t uDenies = Type("DeniesProxy", "AsksProxy");
  const uint16_t uListed = Type("ListedProxy", "OzmObj", "ProxyLib");
  const uint16_t uEvaluate = OzmECEvaluateProxy_c::GetEventType();
  OzmObjType_SetEventHandlerByID(uAsks, uEvaluate, &AnswerExposed);
  OzmObjType_SetEventHandlerByID(uDenies, uEvaluate, &AnswerNotExposed);
  OzmObjType_SetEventHandlerByID(uListed, uEvaluate, &AnswerNotExposed);
  struct Case
  {
    const char *szWhat;
    uint16_t uType;
    bool isExposed;
  };
  const Case aCases[] = {
      {"a handler that answers 1", uAsks, true},
      {"the base's handler", uInherits, true},
      {"a handler that answers 0", uDenies, false},
      {"ProxyLib whatever the handler says", uListed, true},
      {"no handler, no category", Type("Silent"), false},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.szWhat);
    EXPECT_EQ(OzmObjType_GetObjType(c.uType)->IsExposedInAPI(), c.isExposed);
  }
}

TEST_F(OzmObjTypeDescriptorTest, ForwardedPropertiesLeadThroughAReference)
{
  const uint16_t uBool = OzmObjType_FindIDByName("BOOL", 0);
  const uint16_t uRef = Value("OzmObjRef", 8);
  const uint16_t uCamera = Type("OrbitCameraController");
  Member(uCamera, uBool, 8, "isEnablePivotPoint");
  const uint16_t uViewer = Type("Viewer");
  OzmSubObjTypeContextObjRef_c oToCamera(uCamera, 1);
  OzmObjType_AddSubObjByIDs(uViewer, uRef, 8, "oOrbitCameraController", "Camera", "", 0, "Data", &oToCamera,
                            nullptr);
  const OzmObjType_c *pViewer = OzmObjType_GetObjType(uViewer);
  const OzmObjType_c *pCamera = OzmObjType_GetObjType(uCamera);
  EXPECT_EQ(pViewer->FindSubObjByName("OrbitCameraController")->GetContainedObjectType(), pCamera);

  OzmObjType_AddForwardedProperty("Viewer", "IsPivotPointVisible", "OrbitCameraController", "",
                                  "EnablePivotPoint", 1, 0, 0);
  OzmObjType_AddForwardedProperty("Viewer", "PivotAgain", "oOrbitCameraController", "OrbitCameraController",
                                  "isEnablePivotPoint", 0, 1, 255);
  OzmObjType_AddForwardedProperty("NotRegistered", "X", "Y", "", "Z", 0, 0, 0); // nothing happens
  ASSERT_EQ(pViewer->GetForwardedPropertyCount(), 2);
  const Ozm::KavraLib::ForwardedPropertyInfo oFirst = pViewer->GetForwardedProperty(0);
  EXPECT_STREQ(oFirst.szForwardedName, "IsPivotPointVisible");
  EXPECT_EQ(oFirst.pReference, pViewer->FindSubObjByName("OrbitCameraController"));
  EXPECT_EQ(oFirst.pTargetType, pCamera) << "taken from the reference's context";
  EXPECT_EQ(oFirst.pTarget, pCamera->FindSubObjByName("EnablePivotPoint"));
  EXPECT_EQ(oFirst.aOptions[0], 1);
  const Ozm::KavraLib::ForwardedPropertyInfo oSecond = pViewer->GetForwardedProperty(1);
  EXPECT_EQ(oSecond.pTarget, oFirst.pTarget);
  EXPECT_EQ(oSecond.aOptions[2], 255);
  EXPECT_STREQ(pViewer->GetForwardedProperty(2).szForwardedName, "") << "outside the list";
  EXPECT_EQ(pViewer->GetForwardedProperty(-1).pReference, nullptr);
  EXPECT_EQ(OzmObjType_GetObjType(Type("ViewerLater", "Viewer"))->GetForwardedPropertyCount(), 0)
      << "not inherited";

  const std::string sText = FatalText([] {
    OzmObjType_AddForwardedProperty("Viewer", "Bad", "OrbitCameraController", "", "NoSuchMember", 0, 0, 0);
  });
  EXPECT_THAT(sText, HasSubstr("Error occured at 4_ObjectModel\\OzmObjType:"));
  EXPECT_THAT(sText, HasSubstr("Unknown forwarded property 'NoSuchMember'"));
  EXPECT_THAT(
      FatalText([] { OzmObjType_AddForwardedProperty("Viewer", "Bad", "NoRef", "", "Name", 0, 0, 0); }),
      HasSubstr("Unknown forwarded property reference 'NoRef'"));
}

TEST_F(OzmObjTypeDescriptorTest, NestedStatusCombinesTheFlagsOfContainingMembers)
{
  const uint16_t uR32 = Value("R32", 4);
  const uint16_t uVector = Value("TestR32x3", 12);
  Member(uVector, uR32, 0, "rX", 0x10);
  Member(uVector, uR32, 4, "rY", 0x20);
  Member(uVector, uR32, 8, "rZ", 0x40);
  const uint16_t uEmpty = Value("TestEmpty", 0);
  const uint16_t uOwner = Type("Holder");
  Member(uOwner, uVector, 16, "cPosition", 0x100);
  Member(uOwner, uEmpty, 40, "Marker", 0x2000);
  struct Case
  {
    const char *szWhat;
    uint16_t uValueType;
    int64_t nOffset;
    uint32_t uFlags;
  };
  const Case aCases[] = {
      {"the compound itself", uVector, 16, 0x100},
      {"a field inside it", uR32, 20, 0x120},
      {"the last byte of the last field", uR32, 27, 0x140},
      {"a member of size 0 covers one byte", uEmpty, 40, 0x2000},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.szWhat);
    EXPECT_EQ(OzmObjType_GetRecursiveSubObjStatus(uOwner, c.uValueType, c.nOffset), c.uFlags);
  }
  for (int64_t nOffset : {15, 28, 41}) {
    SCOPED_TRACE(nOffset);
    const std::string sText = FatalText([&] { OzmObjType_GetRecursiveSubObjStatus(uOwner, uR32, nOffset); });
    EXPECT_THAT(sText, HasSubstr("Error occured at 4_ObjectModel\\OzmObjType:"));
    EXPECT_THAT(sText, HasSubstr("OzmObjType_GetRecursiveSubObjStatus(): Illegal input"));
  }
}

TEST_F(OzmObjTypeDescriptorTest, OverridesReachTheTypeOrItsWholeSubtree)
{
  const uint16_t uN32 = OzmObjType_FindIDByName("N32", 0);
  const uint16_t uN64 = OzmObjType_FindIDByName("N64", 0);
  const uint16_t uBase = Type("OvBase");
  Member(uBase, uN32, 8, "nValue", 0x200);
  Member(uBase, uN32, 12, "nOther", 0x200);
  const uint16_t uMid = Type("OvMid", "OvBase");
  const uint16_t uLeaf = Type("OvLeaf", "OvMid");
  const uint16_t uSide = Type("OvSide", "OvBase");
  OzmObjType_AddSubObjAlias("OvBase", "nValue", "OldValue");
  auto Flags = [](uint16_t uType, const char *szName) {
    return OzmObjType_GetObjType(uType)->FindSubObjByName(szName)->GetFlags();
  };

  // Without recursion only the type changes, though it shared the member with its base and subtypes.
  OzmSubObjOverrideCache oMid;
  OzmObjType_SetSubObjReadOnly(&oMid, uMid, "OldValue", 1, 0);
  EXPECT_EQ(Flags(uMid, "Value"), 0x201u);
  for (uint16_t u : {uBase, uLeaf, uSide})
    EXPECT_EQ(Flags(u, "Value"), 0x200u) << OzmObjType_GetObjType(u)->GetName();
  EXPECT_EQ(OzmObjType_GetObjType(uMid)->FindProperty("Value"),
            OzmObjType_GetObjType(uMid)->FindSubObjByName("Value"))
      << "the proxy library's look-up finds the type's own descriptor";
  OzmObjType_SetSubObjReadOnly(&oMid, uMid, "OldValue", 0, 0);
  EXPECT_EQ(Flags(uMid, "Value"), 0x200u);

  // With recursion the type and everything below it, directly or not.
  OzmSubObjOverrideCache oBase;
  OzmObjType_OverrideSubObj(&oBase, uBase, "nValue", 0x4001, 1, "Renamed", uN64);
  for (uint16_t u : {uBase, uMid, uLeaf, uSide}) {
    const OzmSubObjType_c *pMember = OzmObjType_GetObjType(u)->FindSubObjByName("Value");
    SCOPED_TRACE(OzmObjType_GetObjType(u)->GetName());
    EXPECT_EQ(pMember->GetFlags(), 0x4001u);
    EXPECT_EQ(pMember->GetTypeID(), uN64);
    EXPECT_STREQ(pMember->GetDisplayName(), "Renamed");
  }
  EXPECT_EQ(Flags(uBase, "Other"), 0x200u) << "other members stay";
  OzmObjType_OverrideSubObj(&oBase, uBase, "nValue", 0x4002, 1, nullptr, 0);
  EXPECT_EQ(Flags(uLeaf, "Value"), 0x4002u);
  EXPECT_EQ(OzmObjType_GetObjType(uLeaf)->FindSubObjByName("Value")->GetTypeID(), uN64) << "0 keeps the type";

  // A cache used for another name follows the name.
  OzmObjType_SetSubObjReadOnly(&oBase, uBase, "nOther", 1, 1);
  EXPECT_EQ(Flags(uSide, "Other"), 0x201u);
  EXPECT_EQ(Flags(uSide, "Value"), 0x4002u);
}

TEST_F(OzmObjTypeDescriptorTest, BuiltInInstancesBelongToOneType)
{
  const Ozm::KavraLib::DefaultInstanceInfo aPrograms[] = {{"Default", "Default program", "Plain"},
                                                          {"Edges", nullptr, "Edge detection"}};
  const uint16_t uProgram = Type("OzmVMVolumeProgram");
  OzmObjType_SetDefaultInstances("OzmVMVolumeProgram", aPrograms, 2);
  const Ozm::KavraLib::IObjectTypeDescriptor *pProgram = OzmObjType_GetObjType(uProgram);
  EXPECT_EQ(pProgram->GetDefaultInstanceCount(), 2);
  EXPECT_STREQ(pProgram->GetDefaultInstance(1).szName, "Edges");
  EXPECT_STREQ(pProgram->GetDefaultInstance(1).szVisibleName, "");
  EXPECT_STREQ(pProgram->GetDefaultInstance(2).szDescription, "");
  EXPECT_EQ(OzmObjType_GetObjType(Type("Other"))->GetDefaultInstanceCount(), 0);
  OzmObjType_SetDefaultInstances(nullptr, nullptr, 0);
  EXPECT_EQ(pProgram->GetDefaultInstanceCount(), 0);
}

// The proxy library and the plug-ins call these operations by position.
TEST(OzmObjTypeDescriptorSlots, EveryOperationKeepsItsSlot)
{
  using namespace Ozm::KavraLib;
  using OzmTest::SlotOf;
  struct Case
  {
    const char *szName;
    int nSlot, nExpected;
  };
  // Slots 0 and 1 are the destructor.
  const Case aCases[] = {
      {"GetName", SlotOf(&IObjectTypeDescriptor::GetName), 2},
      {"GetBaseType", SlotOf(&IObjectTypeDescriptor::GetBaseType), 5},
      {"FindProperty", SlotOf(&IObjectTypeDescriptor::FindProperty), 11},
      {"GetEnumValue", SlotOf(&IObjectTypeDescriptor::GetEnumValue), 14},
      {"IsFlagsEnum", SlotOf(&IObjectTypeDescriptor::IsFlagsEnum), 17},
      {"GetForwardedProperty", SlotOf(&IObjectTypeDescriptor::GetForwardedProperty), 21},
      {"GetQueryResponseDescriptor", SlotOf(&IObjectTypeDescriptor::GetQueryResponseDescriptor), 24},
      {"GetFunctionsDescriptor", SlotOf(&IObjectTypeDescriptor::GetFunctionsDescriptor), 25},
      {"GetDefaultInstance", SlotOf(&IObjectTypeDescriptor::GetDefaultInstance), 27},
      {"OzmObjType_c::CanChangeParent", SlotOf(&OzmObjType_c::CanChangeParent), 28},
      {"GetObjectType", SlotOf(&IObjectTypeFunctionsDescriptor::GetObjectType), 2},
      {"GetFunctionCallType", SlotOf(&IObjectTypeFunctionsDescriptor::GetFunctionCallType), 3},
      {"GetFunctionCount", SlotOf(&IObjectTypeFunctionsDescriptor::GetFunctionCount), 4},
      {"GetFunction", SlotOf(&IObjectTypeFunctionsDescriptor::GetFunction), 5},
      {"CreateFunctionCall", SlotOf(&IObjectTypeFunctionsDescriptor::CreateFunctionCall), 6},
      {"CreateFunctionCallByIndex", SlotOf(&IObjectTypeFunctionsDescriptor::CreateFunctionCallByIndex), 7},
      {"DeleteFunctionCall", SlotOf(&IObjectTypeFunctionsDescriptor::DeleteFunctionCall), 8},
      {"InvokeFunction", SlotOf(&IObjectTypeFunctionsDescriptor::InvokeFunction), 9},
      {"IFunctionDescriptor::GetName", SlotOf(&IFunctionDescriptor::GetName), 2},
      {"IFunctionDescriptor::GetDescription", SlotOf(&IFunctionDescriptor::GetDescription), 3},
      {"IFunctionDescriptor::GetArgumentCount", SlotOf(&IFunctionDescriptor::GetArgumentCount), 4},
      {"IFunctionDescriptor::GetArgument", SlotOf(&IFunctionDescriptor::GetArgument), 5},
      {"IFunctionArgDescriptor::GetName", SlotOf(&IFunctionArgDescriptor::GetName), 2},
      {"IFunctionArgDescriptor::GetSubObjType", SlotOf(&IFunctionArgDescriptor::GetSubObjType), 3},
      {"IFunctionArgDescriptor::IsInput", SlotOf(&IFunctionArgDescriptor::IsInput), 4},
      {"IFunctionArgDescriptor::IsOutput", SlotOf(&IFunctionArgDescriptor::IsOutput), 5},
      {"QR GetObjectType", SlotOf(&IObjectTypeQueryResponseDescriptor::GetObjectType), 2},
      {"GetQueryResponseType", SlotOf(&IObjectTypeQueryResponseDescriptor::GetQueryResponseType), 3},
      {"QR GetFunctionCount", SlotOf(&IObjectTypeQueryResponseDescriptor::GetFunctionCount), 4},
      {"QR GetFunction", SlotOf(&IObjectTypeQueryResponseDescriptor::GetFunction), 5},
      {"CreateQueryResponse", SlotOf(&IObjectTypeQueryResponseDescriptor::CreateQueryResponse), 6},
      {"DeleteQueryResponse", SlotOf(&IObjectTypeQueryResponseDescriptor::DeleteQueryResponse), 7},
      {"ExecuteQueryResponse", SlotOf(&IObjectTypeQueryResponseDescriptor::ExecuteQueryResponse), 8},
      {"QR function GetName", SlotOf(&IQueryResponseFunctionDescriptor::GetName), 2},
      {"QR function GetDescription", SlotOf(&IQueryResponseFunctionDescriptor::GetDescription), 3},
      {"QR function GetArgumentCount", SlotOf(&IQueryResponseFunctionDescriptor::GetArgumentCount), 4},
      {"QR function GetArgument", SlotOf(&IQueryResponseFunctionDescriptor::GetArgument), 5},
      {"QR function GetResult", SlotOf(&IQueryResponseFunctionDescriptor::GetResult), 6},
      {"QR argument GetName", SlotOf(&IQueryResponseFunctionArgDescriptor::GetName), 2},
      {"QR argument GetSubObjType", SlotOf(&IQueryResponseFunctionArgDescriptor::GetSubObjType), 3},
      {"delegate Call", SlotOf(&OzmObjFunctionsBase_c::OzmObjFunctionDelegate_c::Call), 2},
  };
  for (const Case &c : aCases)
    EXPECT_EQ(c.nSlot, c.nExpected) << c.szName;
}
