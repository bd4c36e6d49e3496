// The data-flow query response: its registered functions and members, reading and setting inputs by name
// through the descriptors as the proxy library does, and the validation messages for unknown names and
// property objects of the wrong type.

#include "OzmDataFlowTestSupport.h"

#include <gmock/gmock.h>

#include <cstring>
#include <string>

#include "4_ObjectModel/OzmEvent.h"

using OzmSceneObjTest::TakeLog;
using testing::HasSubstr;

namespace {

template <typename V> V *At(Ozm::KavraLib::IOzmObj *pContext, const Ozm::KavraLib::IPropertyDescriptor *p)
{
  return reinterpret_cast<V *>(reinterpret_cast<char *>(pContext) + p->GetOffset());
}

} // namespace

class OzmDataFlowObjectQueryResponseTest : public OzmDataFlowFixture
{
protected:
  const Ozm::KavraLib::IObjectTypeQueryResponseDescriptor *Set()
  {
    return Type("OzmDataFlowObject")->GetQueryResponseDescriptor();
  }
  const Ozm::KavraLib::IQueryResponseFunctionDescriptor *Function(const char *szName)
  {
    for (int32_t i = 0; i < Set()->GetFunctionCount(); ++i)
      if (strcmp(Set()->GetFunction(i)->GetName(), szName) == 0) return Set()->GetFunction(i);
    return nullptr;
  }

  struct Result_s
  {
    int64_t nInput;     // Input after the call
    std::string sError; // the thread's error text after the context was filled
  };
  // One call as the proxy makes it: fill (each write followed by an update), trigger, read, delete.
  Result_s Call(OzmObj_c *pTarget, const char *szFunction, const char *szName, int64_t nInput = -1)
  {
    OzmObj_ClearErrorMessage();
    const Ozm::KavraLib::IQueryResponseFunctionDescriptor *pFunction = Function(szFunction);
    Ozm::KavraLib::IOzmObj *pQuery = Set()->CreateQueryResponse();
    auto *pObj = static_cast<OzmObj_c *>(pQuery);
    *At<int64_t>(pQuery, Set()->GetQueryResponseType()->FindProperty("TargetObject")) =
        OzmObj_GetOzmObjID(pTarget);
    At<OzmString_c>(pQuery, pFunction->GetArgument(0)->GetSubObjType())->Assign(szName);
    OzmObj_UpdateInternalData(pObj, nullptr);
    if (pFunction->GetArgumentCount() == 2) {
      *At<int64_t>(pQuery, pFunction->GetArgument(1)->GetSubObjType()) = nInput;
      OzmObj_UpdateInternalData(pObj, nullptr);
      *At<int32_t>(pQuery, pFunction->GetResult()->GetSubObjType()) = 1;
      OzmObj_UpdateInternalData(pObj, nullptr);
    }
    Result_s o;
    o.sError = TakeError();
    EXPECT_EQ(Set()->ExecuteQueryResponse(pQuery, pTarget), 0);
    o.nInput = static_cast<OzmDataFlowObjectQueryResponse_c *>(pObj)->oInput;
    Set()->DeleteQueryResponse(pQuery);
    return o;
  }
};

TEST_F(OzmDataFlowObjectQueryResponseTest, RegistersTheSixFunctionsAsMembersOfTheContext)
{
  const OzmObjType_c *pContext = Type("OzmECDataFlowObjectQueryResponse");
  ASSERT_EQ(Set()->GetQueryResponseType(), pContext);
  EXPECT_EQ(pContext->GetBaseTypeID(), TypeID("OzmECQueryResponse"));
  EXPECT_STREQ(pContext->GetCategoryName(), "ProxyLib");
  EXPECT_STREQ(pContext->GetDisplayName(), "OzmECDataFlowObjectQueryResponse");
  EXPECT_STREQ(pContext->GetDescription(),
               "This event is triggered on an object to perform a query operation.");
  EXPECT_EQ(OzmEventType_FindRecordByName("DataFlowObjectQueryResponse", 0)->uContextTypeID,
            pContext->GetTypeID());
  EXPECT_NE(OzmEventType_FindIDByName("RelayDataFlowObjectQueryResponse", 1), 0);

  const char *const aszFunctions[] = {"GetInputQBX",   "SetInputQBX",      "GetInputShape",
                                      "SetInputShape", "GetInputProperty", "SetInputProperty"};
  ASSERT_EQ(Set()->GetFunctionCount(), 6);
  for (int32_t i = 0; i < 6; ++i)
    EXPECT_STREQ(Set()->GetFunction(i)->GetName(), aszFunctions[i]);
  EXPECT_STREQ(Set()->GetFunction(3)->GetDescription(),
               "Set the input shape with the given name to the given shape.");

  typedef OzmDataFlowObjectQueryResponse_c Q;
  struct Case
  {
    const char *szMember, *szValueType;
    int64_t nOffset;
    uint32_t uFlags;
    const char *szRequired; // the type an object reference points at
  };
  const Case aCases[] = {
      {"GetInputQBX_0_Name", "OzmString", (int64_t)offsetof(Q, cQBXName), 0x20E02, nullptr},
      {"GetInputQBX_0_Input", "OzmObjRef", (int64_t)offsetof(Q, oInput), 0x20001, "OzmQBX"},
      {"SetInputQBX_1_SetInputQBX", "ActionBOOL", (int64_t)offsetof(Q, isSetInputQBX), 0x20001, nullptr},
      {"SetInputShape_3_Name", "OzmString", (int64_t)offsetof(Q, cShapeName), 0x20E02, nullptr},
      {"SetInputShape_3_Input", "OzmObjRef", (int64_t)offsetof(Q, oInput), 0x20002, "OzmShape"},
      {"GetInputProperty_4_Input", "OzmObjRef", (int64_t)offsetof(Q, oInput), 0x20001, "OzmProperty"},
      {"SetInputProperty_5_SetInputProperty", "ActionBOOL", (int64_t)offsetof(Q, isSetInputProperty), 0x20001,
       nullptr},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.szMember);
    const OzmSubObjType_c *pMember = pContext->FindSubObjByName(c.szMember);
    ASSERT_NE(pMember, nullptr);
    EXPECT_EQ(pMember->GetTypeID(), TypeID(c.szValueType));
    EXPECT_EQ(pMember->GetOffset(), c.nOffset);
    EXPECT_EQ(pMember->GetFlags(), c.uFlags);
    if (c.szRequired) {
      EXPECT_EQ(pMember->GetTypeContext()->GetRequiredObjType(), TypeID(c.szRequired));
    }
  }
  EXPECT_STREQ(pContext->FindSubObjByName("GetInputShape_2_Input")->GetDescription(),
               "Get the input shape with the given name. RETURNS:The input shape with the given name");
}

TEST_F(OzmDataFlowObjectQueryResponseTest, ReadsAndSetsInputsByName)
{
  TestFlow_c *p = Flow();
  const int64_t nShape = OzmObj_GetOzmObjID(Of("OzmShape"));
  const int64_t nProperty = OzmObj_GetOzmObjID(Of("OzmIntScalarProperty"));
  struct Case
  {
    const char *szFunction, *szName;
    int64_t nInput;
    int64_t nExpected; // Input after the call
  };
  const Case aCases[] = {
      {"GetInputShape", "InputShape0", -1, -1}, // unset
      {"SetInputQBX", "Horizon", 41, 41},
      {"GetInputQBX", "Horizon", -1, 41},
      {"SetInputShape", "InputShape1", nShape, nShape},
      {"GetInputShape", "InputShape1", -1, nShape},
      {"SetInputProperty", "InputA", nProperty, nProperty},
      {"GetInputProperty", "InputA", -1, nProperty},
      {"SetInputProperty", "InputA", -1, -1}, // unset again
      {"GetInputProperty", "InputA", -1, -1},
      {"GetInputProperty", "Nope", -1, -1},      // not found: Input keeps its value
      {"SetInputShape", "Nope", nShape, nShape}, // not found: nothing stored
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(std::string(c.szFunction) + " " + c.szName);
    EXPECT_EQ(Call(p, c.szFunction, c.szName, c.nInput).nInput, c.nExpected);
  }
  EXPECT_EQ(p->cBlock.aoInputQBX[1], 41);
  EXPECT_EQ(p->cBlock.cInputs.aoInputShape[1], nShape);
  EXPECT_EQ(p->cBlock.cInputs.aoInputShape[0], -1);

  // The same object again does not count as a change; a new one does.
  TakeLog();
  Call(p, "SetInputShape", "InputShape1", nShape);
  EXPECT_TRUE(TakeLog().empty());
  Call(p, "SetInputShape", "InputShape1", nProperty);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"update"}));

  // A query without a name validates silently and changes nothing.
  auto *pQuery = static_cast<OzmDataFlowObjectQueryResponse_c *>(Set()->CreateQueryResponse());
  pQuery->oTargetObject = OzmObj_GetOzmObjID(p);
  pQuery->isSetInputShape = 1;
  pQuery->oInput = 5;
  OzmObj_UpdateInternalData(pQuery, nullptr);
  EXPECT_EQ(TakeError(), "");
  TakeLog();
  Set()->ExecuteQueryResponse(pQuery, p);
  EXPECT_TRUE(TakeLog().empty());
  EXPECT_EQ(p->cBlock.cInputs.aoInputShape[0], -1);
  Set()->DeleteQueryResponse(pQuery);
}

TEST_F(OzmDataFlowObjectQueryResponseTest, ValidationReportsUnknownNamesAndPropertiesOfTheWrongType)
{
  TestFlow_c *p = Flow();
  TestDerivedFlow_c *pDerived = DerivedFlow();
  pDerived->cBlock.SetInputQBXCount(2);
  TestDerivedFlow_c *pDerivedOne = DerivedFlow();
  pDerivedOne->cBlock.SetInputQBXCount(1);
  OzmObj_c *pNamed = Of("OzmNamedObject");
  const int64_t nInt = OzmObj_GetOzmObjID(Of("OzmIntScalarProperty"));
  const int64_t nFloat = OzmObj_GetOzmObjID(Of("OzmFloatScalarProperty"));
  const int64_t nVector = OzmObj_GetOzmObjID(Of("OzmFloatVector3Property"));
  const std::string sPrefix = "TestFlow: Input property with name \"";
  struct Case
  {
    const char *szCase;
    OzmObj_c *pTarget;
    const char *szFunction, *szName;
    int64_t nInput;
    std::string sError; // empty: no message
  };
  const Case aCases[] = {
      {"unknown volume input", p, "SetInputQBX", "Nope", 3, "Input QBX with name \"Nope\" does not exist"},
      {"shape name in lower case", p, "GetInputShape", "inputshape0", -1,
       "Input shape with name \"inputshape0\" does not exist"},
      {"unknown property input", p, "GetInputProperty", "Nope", -1,
       "Input property with name \"Nope\" does not exist"},
      {"no data-flow object", pNamed, "GetInputShape", "InputShape0", -1,
       "Input shape with name \"InputShape0\" does not exist"},
      {"generated name with two inputs", pDerived, "GetInputQBX", "InputQBX1", -1, ""},
      {"generated name with one input", pDerivedOne, "GetInputQBX", "InputQBX1", -1,
       "Input QBX with name \"InputQBX1\" does not exist"},
      {"conversion allowed between scalars", p, "SetInputProperty", "InputA", nFloat, ""},
      {"the expected type", p, "SetInputProperty", "InputB", nInt, ""},
      {"conversion not allowed", p, "SetInputProperty", "InputB", nFloat,
       sPrefix +
           "InputB\" cannot be set to an object of type OzmFloatScalarProperty because conversion is not "
           "allowed and that input's type is OzmIntScalarProperty"},
      {"conversion allowed but unsupported", p, "SetInputProperty", "InputC", nVector,
       sPrefix +
           "InputC\" cannot be set to an object of type OzmFloatVector3Property because that input's type "
           "is OzmScalarProperty; conversion is allowed but not supported between the two types"},
      {"a get is not type-checked", p, "GetInputProperty", "InputB", -1, ""},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.szCase);
    const Result_s o = Call(c.pTarget, c.szFunction, c.szName, c.nInput);
    if (c.sError.empty())
      EXPECT_EQ(o.sError, "");
    else
      EXPECT_THAT(o.sError, HasSubstr(c.sError));
  }
  EXPECT_EQ(p->cBlock.cInputs.aoInputProperty[1], nFloat) << "reported, and still carried out";

  // A type code outside the enumerator (written by a client) is reported, not fatal.
  p->cInputDescriptors.lcInputPropertyDescriptors[1].ePropertyType = 99;
  EXPECT_THAT(Call(p, "SetInputProperty", "InputB", nInt).sError,
              HasSubstr("because conversion is not allowed and that input's type is 99"));
}
