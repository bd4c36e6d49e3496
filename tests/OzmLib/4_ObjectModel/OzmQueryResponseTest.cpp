// Query-response descriptors: the data-flow example declared, committed, looked up and run through the
// descriptor interfaces with its members bound by name.

#include "OzmObjSpaceTestSupport.h"

#include <gmock/gmock.h>

#include <cstddef>
#include <map>
#include <string>

#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmQueryResponse.h"
#include "4_ObjectModel/OzmSubObjType.h"

// Member offsets of engine classes: single inheritance without virtual bases, laid out predictably.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

using testing::HasSubstr;

namespace {

class TestDataFlowQuery_c : public OzmECQueryResponse_tc<TestDataFlowQuery_c>
{
public:
  OzmString_c cName;
  int64_t oInput = -1;
  int32_t isSetInputQBX = 0;
};

// An owner with named inputs, answering through its handler of the query's event.
class TestDataFlow_c : public OzmObj_tc<TestDataFlow_c>
{
public:
  static void OnQuery(OzmObj_c *pObj, OzmEC_c *pContext)
  {
    TestDataFlow_c *pThis = static_cast<TestDataFlow_c *>(pObj);
    TestDataFlowQuery_c *pQuery = static_cast<TestDataFlowQuery_c *>(pContext);
    const std::string sName = pQuery->cName.GetNonNullBuffer();
    if (pQuery->isSetInputQBX) {
      pThis->mInputs[sName] = pQuery->oInput;
      pQuery->isSetInputQBX = 0;
      return;
    }
    const auto it = pThis->mInputs.find(sName);
    pQuery->oInput = it == pThis->mInputs.end() ? -1 : it->second;
  }
  std::map<std::string, int64_t> mInputs;
};

} // namespace

class OzmQueryResponseTest : public OzmObjSpaceTest
{
protected:
  void SetUp() override
  {
    OzmObjSpaceTest::SetUp();
    RegisterValueStandIns();
    Value("OzmObjRef", 8);
    OzmObjType_Register("ActionBOOL", "BOOL", 4, "", "", "", nullptr, nullptr);
    OzmECQueryResponse_RegisterClass();
    uOwner = OzmObj_RegisterClass<TestDataFlow_c, OzmObj_c>("OzmDataFlowObject", "OzmObj", "Data flow",
                                                            "Data flows", "", nullptr);
    TestDataFlowQuery_c::RegisterClass("DataFlowObjectQueryResponse", "Get and set inputs by name");
    OzmObjType_SetEventHandlerByID(uOwner, TestDataFlowQuery_c::GetEventType(), &TestDataFlow_c::OnQuery);
  }
  void TearDown() override
  {
    OzmObjList_DestroyThreadTable();
    TestDataFlowQuery_c::UnregisterClass();
    OzmECQueryResponse_UnregisterClass();
    OzmObjSpaceTest::TearDown();
  }

  // The example's declaration; fields shared by both functions.
  static void Declare(QueryResponseFunctions_c &r)
  {
    const int64_t nName = offsetof(TestDataFlowQuery_c, cName);
    const int64_t nInput = offsetof(TestDataFlowQuery_c, oInput);
    r.AddFunction("GetInputQBX", "Get the input of that name");
    r.AddArgument("OzmString", nName, "Name", "The input's name", 0x20E00, nullptr);
    r.SetResult("OzmObjRef", nInput, "Input", "The input", 0x20000, nullptr);
    r.AddFunction("SetInputQBX", "Set the input of that name");
    r.AddArgument("OzmString", nName, "Name", "", 0x20E00, nullptr);
    r.AddArgument("OzmObjRef", nInput, "Input", "", 0x20000, nullptr);
    r.SetResult("void", offsetof(TestDataFlowQuery_c, isSetInputQBX), "SetInputQBX", "", 0x20000, nullptr);
  }
  const QueryResponseFunctionsBase_c *DeclareAndCommit()
  {
    {
      QueryResponseFunctions_c oBuilder("DataFlowObjectQueryResponse", "OzmDataFlowObject");
      Declare(oBuilder);
    }
    return OzmQueryResponse_FindByOwnerType(uOwner);
  }
  // The value of a member found through its descriptor.
  template <typename V>
  static V *At(Ozm::KavraLib::IOzmObj *pContext, const Ozm::KavraLib::IPropertyDescriptor *p)
  {
    return reinterpret_cast<V *>(reinterpret_cast<char *>(pContext) + p->GetOffset());
  }

  uint16_t uOwner = 0;
};

TEST_F(OzmQueryResponseTest, CommitRegistersEveryArgumentAndResultByName)
{
  const OzmObjType_c *pBase = OzmObjType_GetObjTypeByName("OzmECQueryResponse");
  EXPECT_STREQ(pBase->GetCategoryName(), "Abstract");
  EXPECT_STREQ(pBase->GetDescription(), "This event is triggered on an object to perform a query operation.");
  const OzmSubObjType_c *pTarget = pBase->FindSubObjByName("oTargetObject");
  ASSERT_NE(pTarget, nullptr);
  EXPECT_EQ(pTarget->GetFlags(), 0x124E00u);
  EXPECT_EQ(pTarget->GetOffset(), (int64_t)offsetof(OzmECQueryResponse_c, oTargetObject));
  EXPECT_NE(OzmEventType_FindIDByName("QueryResponse", 1), 0);

  const QueryResponseFunctionsBase_c *pSet = DeclareAndCommit();
  ASSERT_NE(pSet, nullptr);
  const OzmObjType_c *pContextType = OzmObjType_GetObjTypeByName("OzmECDataFlowObjectQueryResponse");
  EXPECT_EQ(pContextType->GetBaseTypeID(), pBase->GetTypeID());
  EXPECT_EQ(OzmObjType_GetObjType(uOwner)->GetQueryResponseDescriptor(), pSet);
  EXPECT_EQ(pSet->GetQueryResponseType(), pContextType);
  EXPECT_EQ(pSet->GetObjectType(), OzmObjType_GetObjType(uOwner));
  struct Case
  {
    const char *szMember, *szValueType;
    int64_t nOffset;
    uint32_t uFlags;
  };
  const int64_t nName = offsetof(TestDataFlowQuery_c, cName), nInput = offsetof(TestDataFlowQuery_c, oInput);
  const Case aCases[] = {
      {"GetInputQBX_0_Name", "OzmString", nName, 0x20E02},
      {"GetInputQBX_0_Input", "OzmObjRef", nInput, 0x20001},
      {"SetInputQBX_1_Name", "OzmString", nName, 0x20E02},
      {"SetInputQBX_1_Input", "OzmObjRef", nInput, 0x20002},
      {"SetInputQBX_1_SetInputQBX", "ActionBOOL", (int64_t)offsetof(TestDataFlowQuery_c, isSetInputQBX),
       0x20001},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.szMember);
    const OzmSubObjType_c *pMember = pContextType->FindSubObjByName(c.szMember);
    ASSERT_NE(pMember, nullptr);
    EXPECT_EQ(pMember->GetTypeID(), OzmObjType_FindIDByName(c.szValueType, 0));
    EXPECT_EQ(pMember->GetOffset(), c.nOffset);
    EXPECT_EQ(pMember->GetFlags(), c.uFlags);
  }

  // The descriptors read as the interfaces do; results describe their function.
  ASSERT_EQ(pSet->GetFunctionCount(), 2);
  const Ozm::KavraLib::IQueryResponseFunctionDescriptor *pGet = pSet->GetFunction(0);
  EXPECT_STREQ(pGet->GetName(), "GetInputQBX");
  ASSERT_EQ(pGet->GetArgumentCount(), 1);
  EXPECT_STREQ(pGet->GetArgument(0)->GetName(), "Name");
  EXPECT_EQ(pGet->GetArgument(0)->GetSubObjType(), pContextType->FindSubObjByName("GetInputQBX_0_Name"));
  EXPECT_EQ(pGet->GetArgument(1), nullptr);
  EXPECT_STREQ(pGet->GetResult()->GetName(), "Input");
  EXPECT_STREQ(pContextType->FindSubObjByName("GetInputQBX_0_Input")->GetDescription(),
               "Get the input of that name RETURNS:The input");
  EXPECT_STREQ(pContextType->FindSubObjByName("SetInputQBX_1_SetInputQBX")->GetDescription(),
               "Set the input of that name")
      << "a void result without description: exactly the function's";
  EXPECT_EQ(pSet->GetFunction(2), nullptr);
  EXPECT_EQ(pSet->GetFunction(-1), nullptr);

  // Not inherited; a second set for the owner is not kept; empty names read as the interface says.
  EXPECT_EQ(OzmObjType_GetObjType(Type("DerivedDataFlow", "OzmDataFlowObject"))->GetQueryResponseDescriptor(),
            nullptr);
  {
    QueryResponseFunctions_c oSecond("DataFlowObjectQueryResponse", "OzmDataFlowObject");
    oSecond.AddFunction("", "");
    oSecond.AddArgument("N32", (int64_t)offsetof(TestDataFlowQuery_c, isSetInputQBX), "", "", 0, nullptr);
    oSecond.SetResult("void", (int64_t)offsetof(TestDataFlowQuery_c, isSetInputQBX), "", "", 0, nullptr);
    EXPECT_EQ(oSecond.GetFunction(0)->GetName(), nullptr);
    EXPECT_EQ(oSecond.GetFunction(0)->GetDescription(), nullptr);
    EXPECT_STREQ(oSecond.GetFunction(0)->GetArgument(0)->GetName(), "");
    EXPECT_EQ(oSecond.GetFunction(0)->GetArgument(0)->GetSubObjType(), nullptr) << "not committed yet";
  }
  EXPECT_EQ(OzmQueryResponse_FindByOwnerType(uOwner), pSet);
  EXPECT_NE(pContextType->FindSubObjByName("_0_"), nullptr) << "its members were registered all the same";
}

TEST_F(OzmQueryResponseTest, QueriesRunOnTheTargetThroughTheDescriptors)
{
  DeclareAndCommit();
  const Ozm::KavraLib::IObjectTypeQueryResponseDescriptor *pSet =
      OzmObjType_GetObjType(uOwner)->GetQueryResponseDescriptor();
  OzmObj_c *pFlow = Create(uOwner);
  const Ozm::KavraLib::IQueryResponseFunctionDescriptor *pSetInput = pSet->GetFunction(1);
  const Ozm::KavraLib::IQueryResponseFunctionDescriptor *pGetInput = pSet->GetFunction(0);
  const Ozm::KavraLib::IPropertyDescriptor *pTarget =
      pSet->GetQueryResponseType()->FindProperty("TargetObject");

  Ozm::KavraLib::IOzmObj *pQuery = pSet->CreateQueryResponse();
  ASSERT_NE(pQuery, nullptr);
  EXPECT_EQ(*At<int64_t>(pQuery, pTarget), -1);
  *At<int64_t>(pQuery, pTarget) = pFlow->GetScopedID();
  At<OzmString_c>(pQuery, pSetInput->GetArgument(0)->GetSubObjType())->Assign("Seismic");
  *At<int64_t>(pQuery, pSetInput->GetArgument(1)->GetSubObjType()) = 4711;
  *At<int32_t>(pQuery, pSetInput->GetResult()->GetSubObjType()) = 1; // request the action
  EXPECT_EQ(pSet->ExecuteQueryResponse(pQuery, pFlow), 0);
  EXPECT_EQ(static_cast<TestDataFlow_c *>(pFlow)->mInputs["Seismic"], 4711);

  *At<int64_t>(pQuery, pGetInput->GetResult()->GetSubObjType()) = 0;
  EXPECT_EQ(pSet->ExecuteQueryResponse(pQuery, pFlow), 0);
  EXPECT_EQ(*At<int64_t>(pQuery, pGetInput->GetResult()->GetSubObjType()), 4711);
  At<OzmString_c>(pQuery, pGetInput->GetArgument(0)->GetSubObjType())->Assign("Unknown");
  EXPECT_EQ(pSet->ExecuteQueryResponse(pQuery, pFlow), 0);
  EXPECT_EQ(*At<int64_t>(pQuery, pGetInput->GetResult()->GetSubObjType()), -1);

  // A target without a handler leaves the answers; what is no query of this kind is refused.
  OzmObj_c *pOther = Create(uBase);
  *At<int64_t>(pQuery, pGetInput->GetResult()->GetSubObjType()) = 5;
  EXPECT_EQ(pSet->ExecuteQueryResponse(pQuery, pOther), 0);
  EXPECT_EQ(*At<int64_t>(pQuery, pGetInput->GetResult()->GetSubObjType()), 5);
  EXPECT_EQ(pSet->ExecuteQueryResponse(pQuery, nullptr), -1);
  EXPECT_EQ(pSet->ExecuteQueryResponse(nullptr, pFlow), -1);
  EXPECT_EQ(pSet->ExecuteQueryResponse(pOther, pFlow), -1);
  pSet->DeleteQueryResponse(pOther); // not a query: left alone
  EXPECT_EQ(OzmObj_GetOzmObjByID(pOther->GetScopedID()), pOther);
  const int64_t nQueryID = pQuery->GetScopedID();
  pSet->DeleteQueryResponse(pQuery);
  EXPECT_EQ(OzmObj_GetOzmObjByID(nQueryID), nullptr);
}

TEST_F(OzmQueryResponseTest, DeclarationsThatWouldWriteOutsideTheirFieldsAreFatal)
{
  struct Case
  {
    const char *szName;
    int64_t nOffset;
    bool isResult;
    const char *szText;
  };
  const Case aCases[] = {
      {"no result", -1, false, "function Get declares no result"},
      {"inside the object header", 0, true, "Get_0_Answer at offset 0 is no field"},
      {"past the end", (int64_t)sizeof(TestDataFlowQuery_c), true,
       "is no field of OzmECDataFlowObjectQueryResponse"},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.szName);
    QueryResponseFunctions_c oBuilder("DataFlowObjectQueryResponse", "OzmDataFlowObject");
    oBuilder.AddFunction("Get", "");
    if (c.isResult) oBuilder.SetResult("N32", c.nOffset, "Answer", "", 0, nullptr);
    const std::string sText = FatalText([&] { oBuilder.Commit(); });
    EXPECT_THAT(sText, HasSubstr("Error occured at 4_ObjectModel\\OzmQueryResponse:"));
    EXPECT_THAT(sText, HasSubstr(c.szText));
  }
  EXPECT_EQ(OzmQueryResponse_FindByOwnerType(uOwner), nullptr);
  EXPECT_THAT(FatalText([] { QueryResponseFunctions_c oBuilder("NoQuery", "NoSuchOwner"); }),
              HasSubstr("OzmObjType NoSuchOwner not found"));
}
