// Function descriptors: declaration, block layout and call types, look-up by name and index, arguments
// bound by their member names, invocation, errors as exception objects, and the argument blocks
// released with the call.

#include "OzmObjSpaceTestSupport.h"

#include <gmock/gmock.h>

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <string>

#include "4_ObjectModel/OzmObjFunctions.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

// Member offsets of engine classes: single inheritance without virtual bases, laid out predictably.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

using testing::HasSubstr;

namespace {

// Instances alive in argument blocks: every constructed block must be destroyed again.
int32_t g_nLiveCounted = 0;
struct Counted_s
{
  Counted_s() { ++g_nLiveCounted; }
  Counted_s(const Counted_s &) { ++g_nLiveCounted; }
  ~Counted_s() { --g_nLiveCounted; }
  int32_t nValue = 0;
};

struct R64x3_s
{
  double a[3];
};

} // namespace

// The test object of the worked example, with the argument structures of its functions.
class OzmTestObj_c : public OzmObj_tc<OzmTestObj_c>
{
public:
  struct RotateArgs
  {
    float aDeltaOrientation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    OzmString_c cTestString;
    int32_t nRETURN = 0;
  };
  struct Void0Args
  {
    Counted_s oUnused; // a function without arguments still has a block
  };
  struct Void3Args
  {
    int32_t nIntegerValue = 0;
    OzmString_c cStringValue;
    R64x3_s aDoubleVector3Value = {{0, 0, 0}};
  };
  struct ConvertStringArgs
  {
    int32_t nResult = 0;
    OzmString_c cInput;
  };
  struct ConvertR64Args
  {
    int32_t nResult = 0;
    double rInput = 0;
  };
  struct FailArgs
  {
    int32_t nLevel = 0;
  };

  void Rotate(RotateArgs *pArgs)
  {
    sLastString = pArgs->cTestString.GetNonNullBuffer();
    rLastDiagonal = pArgs->aDeltaOrientation[4];
    pArgs->nRETURN = 1;
  }
  void Void0() { ++nVoid0Calls; }
  void Void3(int32_t *pInteger, OzmString_c *pString, R64x3_s *pVector)
  {
    nLastInteger = *pInteger;
    sLastString = pString->GetNonNullBuffer();
    rLastDiagonal = pVector->a[2];
  }
  void ConvertString(int32_t *pResult, OzmString_c *pInput) { *pResult = atoi(pInput->GetNonNullBuffer()); }
  void ConvertR64(int32_t *pResult, double *pInput) { *pResult = (int32_t)*pInput; }
  void Fail(FailArgs *pArgs) { OzmObj_AddErrorMessage(pArgs->nLevel, "the test object refuses"); }

  std::string sLastString;
  float rLastDiagonal = 0;
  int32_t nLastInteger = 0;
  int32_t nVoid0Calls = 0;
};

class OzmObjFunctionsTest : public OzmObjSpaceTest
{
protected:
  void SetUp() override
  {
    OzmObjSpaceTest::SetUp();
    g_nLiveCounted = 0;
    RegisterValueStandIns();
    Value("R32x9", 36);
    Value("R64", 8);
    Value("R64x3", 24);
    OzmECException_RegisterClasses();
    OzmObjFunctions_RegisterCallType();
    uOwner = OzmObj_RegisterClass<OzmTestObj_c, OzmObj_c>("OzmTestObject", "OzmObj", "TestObj", "TestObjs",
                                                          "", nullptr);
  }
  void TearDown() override
  {
    OzmObjList_DestroyThreadTable();
    EXPECT_EQ(g_nLiveCounted, 0) << "argument blocks outlived their calls";
    OzmObjFunctions_UnregisterAll();
    OzmObjSpaceTest::TearDown();
  }

  // The example's declarations, in their order.
  void Declare(OzmObjFunctions_tc<OzmTestObj_c> &rSet)
  {
    typedef OzmTestObj_c T;
    rSet.AddFunctionWithArgs<T::RotateArgs>("Rotate", "Rotate!", &T::Rotate);
    rSet.AddArgument("DeltaOrientation", "Yada yada", "R32x9", offsetof(T::RotateArgs, aDeltaOrientation),
                     true, false);
    rSet.AddArgument("TestString", "Test string", "OzmString", offsetof(T::RotateArgs, cTestString), true,
                     false);
    rSet.AddArgument("RETURN", "Return value", "N32", offsetof(T::RotateArgs, nRETURN), false, true);
    rSet.AddFunction<T::Void0Args>("Void0", "A function with no arguments and no return value", &T::Void0);
    rSet.AddFunction<T::Void3Args>("Void3", "A function with 3 arguments and no return value", &T::Void3);
    rSet.AddArgument("IntegerValue", "An integer", "N32", offsetof(T::Void3Args, nIntegerValue), true, false);
    rSet.AddArgument("StringValue", "A string", "OzmString", offsetof(T::Void3Args, cStringValue), true,
                     false);
    rSet.AddArgument("DoubleVector3Value", "A double vector3", "R64x3",
                     offsetof(T::Void3Args, aDoubleVector3Value), true, false);
    rSet.AddFunction<T::ConvertStringArgs>("ConvertToInteger", "Convert input to integer", &T::ConvertString);
    rSet.AddArgument("result", "Output value", "N32", offsetof(T::ConvertStringArgs, nResult), false, true);
    rSet.AddArgument("input", "Input value", "OzmString", offsetof(T::ConvertStringArgs, cInput), true,
                     false);
    rSet.AddFunction<T::ConvertR64Args>("ConvertToInteger", "Convert input to integer", &T::ConvertR64);
    rSet.AddArgument("result", "Output value", "N32", offsetof(T::ConvertR64Args, nResult), false, true);
    rSet.AddArgument("input", "Input value", "R64", offsetof(T::ConvertR64Args, rInput), true, false);
    rSet.AddFunctionWithArgs<T::FailArgs>("Fail", "Leaves an error text", &T::Fail);
    rSet.AddArgument("Level", "Error level", "N32", offsetof(T::FailArgs, nLevel), true, false);
  }
  const OzmObjFunctionsBase_c *DeclareAndCommit()
  {
    {
      OzmObjFunctions_tc<OzmTestObj_c> oSet(uOwner);
      Declare(oSet);
    } // the destructor commits
    return OzmObjFunctions_FindByOwnerType(uOwner);
  }
  // The cause of an exception object, which is released; "(null)" for success.
  static std::string Cause(Ozm::KavraLib::IOzmObj *pResult)
  {
    if (!pResult) return "(null)";
    OzmECException_c *pException = static_cast<OzmECException_c *>(static_cast<OzmObj_c *>(pResult));
    std::string sCause = pException->cCause.GetNonNullBuffer();
    pException->Release();
    return sCause;
  }
  static OzmFunctionCall_c *AsCall(Ozm::KavraLib::IOzmObj *p)
  {
    return static_cast<OzmFunctionCall_c *>(static_cast<OzmObj_c *>(p));
  }

  uint16_t uOwner = 0;
};

TEST_F(OzmObjFunctionsTest, CommitLaysOutBlocksAndRegistersTheCallType)
{
  const OzmObjFunctionsBase_c *pSet = DeclareAndCommit();
  ASSERT_NE(pSet, nullptr);
  EXPECT_EQ(OzmObjType_GetObjType(uOwner)->GetFunctionsDescriptor(), pSet);
  const OzmObjType_c *pCallType = OzmObjType_GetObjTypeByName("OzmTestObjectFunctions");
  EXPECT_EQ(pSet->GetFunctionCallType(), pCallType);
  EXPECT_EQ(pSet->GetObjectType(), OzmObjType_GetObjType(uOwner));
  EXPECT_EQ(pCallType->GetBaseTypeID(), OzmFunctionCall_GetTypeID());
  EXPECT_STREQ(pCallType->GetCategoryName(), "ProxyLib");
  EXPECT_STREQ(pCallType->GetDisplayName(), "OzmTestObjectFunctions");
  EXPECT_TRUE(pCallType->IsExposedInAPI()) << "function contexts are always exposed";

  // Blocks follow the call's members in declaration order; Void0 has one but no member.
  typedef OzmTestObj_c T;
  const int32_t nRotate = (int32_t)sizeof(OzmFunctionCall_c);
  const int32_t nVoid0 = nRotate + (int32_t)sizeof(T::RotateArgs);
  const int32_t nVoid3 = nVoid0 + (int32_t)sizeof(T::Void0Args);
  EXPECT_EQ(pSet->GetFunctionRecord(0).nBlockOffset, nRotate);
  EXPECT_EQ(pSet->GetFunctionRecord(1).nBlockOffset, nVoid0);
  EXPECT_EQ(pSet->GetFunctionRecord(2).nBlockOffset, (nVoid3 + 7) / 8 * 8) << "at the structure's alignment";
  EXPECT_EQ(pSet->GetCallSize(), (int32_t)pCallType->GetObjectSize());
  struct Case
  {
    const char *szMember;
    const char *szValueType;
    int64_t nOffset;
  };
  const Case aCases[] = {
      {"Rotate_0_DeltaOrientation", "R32x9", nRotate + (int64_t)offsetof(T::RotateArgs, aDeltaOrientation)},
      {"Rotate_0_TestString", "OzmString", nRotate + (int64_t)offsetof(T::RotateArgs, cTestString)},
      {"Rotate_0_RETURN", "N32", nRotate + (int64_t)offsetof(T::RotateArgs, nRETURN)},
      {"Void3_2_IntegerValue", "N32", pSet->GetFunctionRecord(2).nBlockOffset},
      {"Void3_2_StringValue", "OzmString",
       pSet->GetFunctionRecord(2).nBlockOffset + (int64_t)offsetof(T::Void3Args, cStringValue)},
      {"Void3_2_DoubleVector3Value", "R64x3",
       pSet->GetFunctionRecord(2).nBlockOffset + (int64_t)offsetof(T::Void3Args, aDoubleVector3Value)},
      {"ConvertToInteger_3_input", "OzmString", -1},
      {"ConvertToInteger_4_input", "R64", -1},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.szMember);
    const OzmSubObjType_c *pMember = pCallType->FindSubObjByName(c.szMember);
    ASSERT_NE(pMember, nullptr);
    EXPECT_EQ(pMember->GetTypeID(), OzmObjType_FindIDByName(c.szValueType, 0));
    if (c.nOffset >= 0) {
      EXPECT_EQ(pMember->GetOffset(), c.nOffset);
    }
    EXPECT_EQ(pMember->GetFlags(), (uint32_t)OZMFUNCTIONARG_DEFAULT_FLAGS);
    EXPECT_EQ(pMember->GetCategory(), OzmSubObjType_FindOzmSubObjCategory("Behavior"));
    EXPECT_EQ(pCallType->FindProperty(c.szMember), pMember) << "the proxy library's look-up finds the same";
  }
  EXPECT_EQ(pCallType->FindSubObjByName("Void0_1_Unused"), nullptr);

  // The argument descriptors point at those members; the records read as the interfaces do.
  const Ozm::KavraLib::IFunctionDescriptor *pRotate = pSet->GetFunction(0);
  EXPECT_STREQ(pRotate->GetName(), "Rotate");
  EXPECT_STREQ(pRotate->GetDescription(), "Rotate!");
  ASSERT_EQ(pRotate->GetArgumentCount(), 3);
  EXPECT_EQ(pRotate->GetArgument(1)->GetSubObjType(), pCallType->FindSubObjByName("Rotate_0_TestString"));
  EXPECT_TRUE(pRotate->GetArgument(1)->IsInput());
  EXPECT_FALSE(pRotate->GetArgument(1)->IsOutput());
  EXPECT_TRUE(pRotate->GetArgument(2)->IsOutput());
  EXPECT_EQ(pRotate->GetArgument(3), nullptr);
  EXPECT_EQ(pRotate->GetArgument(-1), nullptr);
  EXPECT_EQ(pSet->GetFunction(pSet->GetFunctionCount()), nullptr);
  EXPECT_EQ(pSet->GetFunction(-1), nullptr);
  EXPECT_EQ(pSet->FindFunction("ConvertToInteger"), 3) << "the first of two";
  EXPECT_EQ(pSet->FindFunction("convertToInteger"), -1) << "names are matched exactly";
  EXPECT_EQ(pSet->FindFunction(nullptr), -1);

  // Functions are not inherited; a second set for the owner keeps the first.
  const uint16_t uDerived = Type("OzmTestObjectDerived", "OzmTestObject");
  EXPECT_EQ(OzmObjType_GetObjType(uDerived)->GetFunctionsDescriptor(), nullptr);
  EXPECT_EQ(OzmObjType_GetObjType(uBase)->GetFunctionsDescriptor(), nullptr);
  const int32_t nTypes = OzmObjType_GetCount();
  {
    OzmObjFunctions_tc<OzmTestObj_c> oAgain(uOwner);
    oAgain.AddFunction<OzmTestObj_c::Void0Args>("Void0", "", &OzmTestObj_c::Void0);
    oAgain.RegisterFunctionsType();
    oAgain.RegisterFunctionsType();
    EXPECT_EQ(OzmObjType_GetCount(), nTypes + 1) << "committing twice registers one call type";
  }
  EXPECT_EQ(OzmObjFunctions_FindByOwnerType(uOwner), pSet);
}

TEST_F(OzmObjFunctionsTest, CallsRunOnTheirTargetWithArgumentsBoundByName)
{
  const OzmObjFunctionsBase_c *pSet = DeclareAndCommit();
  const Ozm::KavraLib::IObjectTypeFunctionsDescriptor *pFunctions =
      OzmObjType_GetObjType(uOwner)->GetFunctionsDescriptor();
  OzmTestObj_c *pFirst = static_cast<OzmTestObj_c *>(Create(uOwner));
  OzmTestObj_c *pSecond = static_cast<OzmTestObj_c *>(Create(uOwner));
  EXPECT_EQ(pFirst->GetObjTypeDescriptor()->GetFunctionsDescriptor(), pFunctions) << "as a client finds them";
  const uint16_t uN32 = OzmObjType_FindIDByName("N32", 0);
  const uint16_t uString = OzmObjType_FindIDByName("OzmString", 0);

  // Rotate through the interface: every block is built, the identity matrix included.
  Ozm::KavraLib::IOzmObj *pCall = pFunctions->CreateFunctionCall(pFunctions->GetFunction(0));
  ASSERT_NE(pCall, nullptr);
  OzmFunctionCall_c *pRotate = AsCall(pCall);
  EXPECT_EQ(pRotate->nFunctionIndex, 0);
  EXPECT_EQ(pRotate->nTargetID, -1);
  const float *pMatrix = static_cast<const float *>(
      pRotate->FindArgument("Rotate_0_DeltaOrientation", OzmObjType_FindIDByName("R32x9", 0)));
  ASSERT_NE(pMatrix, nullptr);
  EXPECT_EQ(pMatrix[0] + pMatrix[4] + pMatrix[8], 3.0f) << "the identity";
  static_cast<OzmString_c *>(pRotate->FindArgument("Rotate_0_TestString", uString))->Assign("Test!");
  EXPECT_EQ(Cause(pFunctions->InvokeFunction(pCall, pFirst)), "(null)");
  EXPECT_EQ(*static_cast<int32_t *>(pRotate->FindArgument("Rotate_0_RETURN", uN32)), 1);
  EXPECT_EQ(pFirst->sLastString, "Test!");
  EXPECT_EQ(pFirst->rLastDiagonal, 1.0f) << "the initialiser built the identity";
  EXPECT_EQ(pRotate->nTargetID, pFirst->GetScopedID());
  EXPECT_EQ(Cause(pFunctions->InvokeFunction(pCall, pSecond)), "(null)");
  EXPECT_EQ(pRotate->nTargetID, pSecond->GetScopedID()) << "the last target stays";
  pFunctions->DeleteFunctionCall(pCall);

  // Void3 (three member arguments) and the two overloads, bound by name and index.
  OzmFunctionCall_c *pVoid3 = pSet->CreateFunctionCallByName("Void3");
  ASSERT_NE(pVoid3, nullptr);
  EXPECT_EQ(pVoid3->nFunctionIndex, 2);
  *static_cast<int32_t *>(pVoid3->FindArgument("Void3_2_IntegerValue", uN32)) = 100;
  static_cast<OzmString_c *>(pVoid3->FindArgument("Void3_2_StringValue", uString))->Assign("Hello!");
  static_cast<R64x3_s *>(
      pVoid3->FindArgument("Void3_2_DoubleVector3Value", OzmObjType_FindIDByName("R64x3", 0)))
      ->a[2] = 3.0;
  EXPECT_EQ(Cause(pSet->InvokeFunction(pVoid3, pFirst)), "(null)");
  EXPECT_EQ(pFirst->nLastInteger, 100);
  EXPECT_EQ(pFirst->sLastString, "Hello!");
  EXPECT_EQ(pFirst->rLastDiagonal, 3.0f);
  EXPECT_EQ(pVoid3->FindArgument("Void3_2_IntegerValue", uString), nullptr)
      << "a member of another value type";
  EXPECT_EQ(pVoid3->FindArgument("Void3_9_IntegerValue", uN32), nullptr) << "no such member";
  pSet->DeleteFunctionCall(pVoid3);

  Ozm::KavraLib::IOzmObj *pConvert = pSet->CreateFunctionCallByIndex(4);
  EXPECT_EQ(AsCall(pConvert)->GetArguments(), AsCall(pConvert)->GetArguments(4));
  *static_cast<double *>(
      AsCall(pConvert)->FindArgument("ConvertToInteger_4_input", OzmObjType_FindIDByName("R64", 0))) = -7.9;
  EXPECT_EQ(Cause(pSet->InvokeFunction(pConvert, pSecond)), "(null)");
  EXPECT_EQ(*static_cast<int32_t *>(AsCall(pConvert)->FindArgument("ConvertToInteger_4_result", uN32)), -7);
  pSet->DeleteFunctionCall(pConvert);

  OzmFunctionCall_c *pVoid0 = pSet->CreateFunctionCallByName("Void0");
  EXPECT_EQ(Cause(pSet->InvokeFunction(pVoid0, pFirst)), "(null)");
  EXPECT_EQ(pFirst->nVoid0Calls, 1);
  pSet->DeleteFunctionCall(pVoid0);
  EXPECT_EQ(pSet->CreateFunctionCallByName("NoSuchFunction"), nullptr);
  OzmObj_DeleteOzmObj(pFirst, 1);
  OzmObj_DeleteOzmObj(pSecond, 1);
}

// What would run a function on the wrong memory is refused with an exception object.
TEST_F(OzmObjFunctionsTest, BadCallsComeBackAsExceptions)
{
  const OzmObjFunctionsBase_c *pSet = DeclareAndCommit();
  OzmTestObj_c *pTarget = static_cast<OzmTestObj_c *>(Create(uOwner));
  OzmObj_c *pStranger = Create(uBase);
  OzmFunctionCall_c *pFail = pSet->CreateFunctionCallByName("Fail");
  OzmFunctionCall_c *pVoid0 = pSet->CreateFunctionCallByName("Void0");

  *static_cast<int32_t *>(pFail->GetArguments()) = 3;
  EXPECT_EQ(Cause(pSet->InvokeFunction(pFail, pTarget)), "INVALIDARGUMENT:the test object refuses");
  *static_cast<int32_t *>(pFail->GetArguments()) = 1;
  EXPECT_EQ(Cause(pSet->InvokeFunction(pFail, pTarget)), "INVALIDOPERATION:the test object refuses");
  OzmObj_AddErrorMessage(1, "left over from before");
  EXPECT_EQ(Cause(pSet->InvokeFunction(pVoid0, pTarget)), "(null)") << "an older text is not the function's";

  EXPECT_THAT(Cause(pSet->InvokeFunction(nullptr, pTarget)),
              HasSubstr("INVALIDARGUMENT:Argument cannot be NULL"));
  EXPECT_THAT(Cause(pSet->InvokeFunction(pVoid0, nullptr)),
              HasSubstr("INVALIDARGUMENT:Argument cannot be NULL"));
  EXPECT_EQ(Cause(pSet->InvokeFunction(pVoid0, pStranger)),
            "INVALIDARGUMENT:The target of OzmTestObject.Void0 is a TestBase, not a OzmTestObject");
  EXPECT_EQ(Cause(pSet->InvokeFunction(pStranger, pTarget)),
            "INVALIDARGUMENT:A TestBase object is no call of the functions of OzmTestObject");
  pVoid0->nFunctionIndex = 99;
  EXPECT_EQ(Cause(pSet->InvokeFunction(pVoid0, pTarget)),
            "INVALIDARGUMENT:Argument out of range: OzmTestObject has no function 99");
  EXPECT_EQ(pTarget->nVoid0Calls, 1) << "only the call that was not refused ran";

  EXPECT_EQ(pSet->CreateFunctionCallByIndex(-1), nullptr);
  EXPECT_EQ(pSet->CreateFunctionCallByIndex(pSet->GetFunctionCount()), nullptr);
  OzmObjFunctions_tc<OzmTestObj_c> oOther(uBase);
  oOther.AddFunction<OzmTestObj_c::Void0Args>("Void0", "", &OzmTestObj_c::Void0);
  EXPECT_EQ(pSet->CreateFunctionCall(oOther.GetFunction(0)), nullptr) << "a record of another set";
  EXPECT_EQ(pSet->CreateFunctionCall(nullptr), nullptr);
  EXPECT_EQ(oOther.CreateFunctionCallByIndex(0), nullptr) << "not committed yet";

  pSet->DeleteFunctionCall(pStranger); // not a call: left alone
  EXPECT_EQ(OzmObj_GetOzmObjByID(pStranger->GetScopedID()), pStranger);
  pSet->DeleteFunctionCall(pFail);
  pSet->DeleteFunctionCall(pVoid0);
  oOther.RegisterFunctionsType();
}

TEST_F(OzmObjFunctionsTest, ArgumentBlocksAreReleasedWithTheirCall)
{
  const OzmObjFunctionsBase_c *pSet = DeclareAndCommit();
  OzmTestObj_c *pTarget = static_cast<OzmTestObj_c *>(Create(uOwner));
  EXPECT_EQ(g_nLiveCounted, 0);
  OzmFunctionCall_c *pFirst = pSet->CreateFunctionCallByName("Rotate");
  OzmFunctionCall_c *pSecond = pSet->CreateFunctionCallByName("Void3");
  EXPECT_EQ(g_nLiveCounted, 2) << "each call builds the blocks of every function";
  EXPECT_EQ(pFirst->isArgumentsConstructed, 1);
  // Strings that own data blocks must be released with the call.
  static_cast<OzmTestObj_c::Void3Args *>(pSecond->GetArguments())
      ->cStringValue.Assign("a long text that needs a data block of its own");
  EXPECT_EQ(Cause(pSet->InvokeFunction(pSecond, pTarget)), "(null)");
  pSet->DeleteFunctionCall(pFirst);
  EXPECT_EQ(g_nLiveCounted, 1);
  pSecond->Release(); // a release deletes it the same way
  EXPECT_EQ(g_nLiveCounted, 0);

  // A plain "OzmFunctionCall" has no blocks and goes the same way.
  OzmObj_c *pPlain = Create(OzmFunctionCall_GetTypeID());
  EXPECT_EQ(static_cast<OzmFunctionCall_c *>(pPlain)->GetArguments(0), nullptr);
  OzmObj_DeleteOzmObj(pPlain, 1);
  OzmObj_DeleteOzmObj(pTarget, 1);
}

TEST_F(OzmObjFunctionsTest, BrokenDeclarationsAreFatal)
{
  typedef OzmTestObj_c T;
  struct Case
  {
    const char *szName;
    std::function<void(OzmObjFunctions_tc<T> &)> fnDeclare;
    const char *szText;
  };
  const Case aCases[] = {
      {"argument before any function",
       [](OzmObjFunctions_tc<T> &r) { r.AddArgument("x", "", "N32", 0, true, false); },
       "before any function"},
      {"argument outside the structure",
       [](OzmObjFunctions_tc<T> &r) {
         r.AddFunctionWithArgs<T::FailArgs>("Fail", "", &T::Fail);
         r.AddArgument("Level", "", "N64", 0, true, false);
       },
       "lies outside the function's argument structure"},
      {"parameter of another width",
       [](OzmObjFunctions_tc<T> &r) {
         r.AddFunction<T::ConvertR64Args>("ConvertToInteger", "", &T::ConvertR64);
         r.AddArgument("result", "", "N32", 0, false, true);
         r.AddArgument("input", "", "N32", 8, true, false);
       },
       "N32 has 4 bytes, the parameter 8"},
      {"fewer arguments than parameters",
       [](OzmObjFunctions_tc<T> &r) {
         r.AddFunction<T::Void3Args>("Void3", "", &T::Void3);
         r.AddArgument("IntegerValue", "", "N32", 0, true, false);
         r.RegisterFunctionsType();
       },
       "Function Void3 of OzmTestObject takes 3 arguments but declares 1"},
      {"unknown value type",
       [](OzmObjFunctions_tc<T> &r) {
         r.AddFunctionWithArgs<T::FailArgs>("Fail", "", &T::Fail);
         r.AddArgument("Level", "", "NoSuchKind", 0, true, false);
       },
       "OzmObjType NoSuchKind not found"},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.szName);
    OzmObjFunctions_tc<T> oSet(uOwner);
    EXPECT_THAT(FatalText([&] { c.fnDeclare(oSet); }), HasSubstr(c.szText));
    FatalText([&] { oSet.RegisterFunctionsType(); }); // a commit runs once: the destructor has nothing left
  }
}
