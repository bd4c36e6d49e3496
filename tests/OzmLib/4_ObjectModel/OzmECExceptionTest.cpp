// Exception contexts ("KIND" or "KIND:text" causes, the offending object, the thread's error text turned
// into one) and status-message contexts.

#include "OzmObjSpaceTestSupport.h"

#include <gmock/gmock.h>

#include <functional>

#include "4_ObjectModel/OzmObjType.h"

class OzmECExceptionTest : public OzmObjSpaceTest
{
protected:
  void SetUp() override
  {
    OzmObjSpaceTest::SetUp();
    RegisterValueStandIns();
    OzmECException_RegisterClasses();
  }
  // The cause and the offending object of a result, which is released.
  static std::pair<std::string, int64_t> Take(OzmECException_c *p)
  {
    if (!p) return {"(null)", -1};
    EXPECT_TRUE(OzmObj_IsKindOf(p, OzmECException_c::GetStaticOzmObjType()));
    std::pair<std::string, int64_t> o(p->cCause.GetNonNullBuffer(), p->oOffendingObject);
    p->Release();
    return o;
  }
};

TEST_F(OzmECExceptionTest, CausesStartWithTheirKindWord)
{
  struct Case
  {
    const char *szName;
    std::function<OzmECException_c *()> fnCreate;
    const char *szCause;
    int64_t nOffending;
  };
  const Case lCases[] = {
      {"plain", [] { return OzmECException_c::Create("anything", 5); }, "anything", 5},
      {"plain without text", [] { return OzmECException_c::Create(nullptr, -1); }, "", -1},
      {"not implemented", [] { return OzmECException_c::CreateNotImplemented("Clone"); },
       "NOTIMPLEMENTED:Clone", -1},
      {"read-only", [] { return OzmECException_c::CreateReadOnly("Attempting to modify read-only object."); },
       "READONLY:Attempting to modify read-only object.", -1},
      {"serialization", [] { return OzmECException_c::CreateSerialization("disk"); }, "SERIALIZATION:disk",
       -1},
      {"deserialization", [] { return OzmECException_c::CreateDeserialization("no parent", 42); },
       "DESERIALIZATION:no parent", 42},
      {"canceled", [] { return OzmECException_c::CreateOperationCanceled("EnterAccessMode canceled"); },
       "OPERATIONCANCELED:EnterAccessMode canceled", -1},
      {"invalid argument", [] { return OzmECException_c::CreateInvalidArgument("x"); }, "INVALIDARGUMENT:x",
       -1},
      {"invalid argument without text", [] { return OzmECException_c::CreateInvalidArgument(""); },
       "INVALIDARGUMENT", -1},
      {"null argument", [] { return OzmECException_c::CreateArgumentNull("pObj"); },
       "INVALIDARGUMENT:Argument cannot be NULL: pObj", -1},
      {"null argument without text", [] { return OzmECException_c::CreateArgumentNull(""); },
       "INVALIDARGUMENT:Argument cannot be NULL: ", -1},
      {"out of range", [] { return OzmECException_c::CreateArgumentOutOfRange("7"); },
       "INVALIDARGUMENT:Argument out of range: 7", -1},
      {"invalid operation", [] { return OzmECException_c::CreateInvalidOperation(nullptr); },
       "INVALIDOPERATION", -1},
      {"already exists", [] { return OzmECException_c::CreateObjectAlreadyExists("1000001", 1000001); },
       "OBJECTALREADYEXISTS:1000001", 1000001},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    EXPECT_EQ(Take(c.fnCreate()), std::make_pair(std::string(c.szCause), c.nOffending));
  }
  EXPECT_EQ(OzmObj_GetThreadObjCount(), 0) << "released contexts are gone";
  const OzmObjType_c *pType = OzmObjType_GetObjTypeByName("OzmECException");
  EXPECT_STREQ(pType->GetCategoryName(), "ProxyLib");
  EXPECT_STREQ(pType->GetDescription(), "This event is triggered when a Kavra exception has occured.");
  EXPECT_STREQ(pType->GetSubObj(0)->GetName(), "Cause");
  EXPECT_STREQ(pType->GetSubObj(1)->GetName(), "OffendingObject");
}

TEST_F(OzmECExceptionTest, TheThreadErrorBecomesAnExceptionOnce)
{
  EXPECT_EQ(Take(OzmECException_c::CreateFromThreadError()).first, "(null)");
  struct Case
  {
    int32_t nLevel;
    const char *szCause;
  };
  const Case lCases[] = {{1, "INVALIDOPERATION:oops"},
                         {2, "INVALIDOPERATION:oops"},
                         {3, "INVALIDARGUMENT:oops"},
                         {4, "INVALIDARGUMENT:Argument cannot be NULL: oops"},
                         {5, "INVALIDARGUMENT:Argument out of range: oops"},
                         {6, "INVALIDOPERATION:oops"}};
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.nLevel);
    OzmObj_AddErrorMessage(c.nLevel, "oops");
    EXPECT_EQ(Take(OzmECException_c::CreateFromThreadError()).first, c.szCause);
    EXPECT_EQ(OzmObj_GetErrorMessage(), nullptr) << "cleared";
    EXPECT_EQ(Take(OzmECException_c::CreateFromThreadError()).first, "(null)");
  }

  // An update that leaves an error text answers with it.
  OzmObjType_SetEventHandler(uBase, "UpdateInternalData",
                             [](OzmObj_c *, OzmEC_c *) { OzmObj_AddErrorMessage(3, "input missing"); });
  OzmObj_c *pObj = OzmObj_Create(nullptr, uBase, {.isRunUpdate = false, .isNotify = false});
  EXPECT_EQ(Take(static_cast<OzmECException_c *>(pObj->UpdateInternalDataIfNeeded())).first, "(null)");
  pObj->uFlags |= OZMOBJ_UPDATE_PENDING;
  EXPECT_EQ(Take(static_cast<OzmECException_c *>(pObj->UpdateInternalDataIfNeeded())).first,
            "INVALIDARGUMENT:input missing");
  EXPECT_EQ(pObj->uFlags & OZMOBJ_UPDATE_PENDING, 0u);
}

TEST_F(OzmECExceptionTest, StatusMessagesStartAsInfo)
{
  OzmObj_c *pObj = Create(OzmECStatusMessage_c::GetStaticOzmObjType());
  auto *pStatus = dynamic_cast<OzmECStatusMessage_c *>(pObj);
  ASSERT_NE(pStatus, nullptr);
  EXPECT_EQ(pStatus->eStatusMessageType, eOzmStatusMessageInfo);
  EXPECT_TRUE(pStatus->cStatusMessage.IsEmpty());
  EXPECT_EQ(pStatus->eOriginalEventType, OzmEventType_FindIDByName("StatusMessage", 0));
  const OzmObjType_c *pEnum = OzmObjType_GetObjTypeByName("StatusMessageType");
  EXPECT_EQ(pEnum->GetBaseTypeID(), OzmObjType_FindIDByName("OzmEnum32", 0));
  EXPECT_STREQ(pEnum->GetPluralDisplayName(), "Status message types");
  int32_t nCount = 0;
  const OzmStatusMessageTypeValue_s *pValues = OzmStatusMessageType_GetValues(&nCount);
  ASSERT_EQ(nCount, 3);
  EXPECT_STREQ(pValues[1].szDescription, "Warning message ");
  EXPECT_STREQ(pValues[2].szName, "Error");
  const OzmObjType_c *pType = OzmObjType_GetObjTypeByName("OzmECStatusMessage");
  EXPECT_STREQ(pType->GetSubObj(0)->GetName(), "StatusMessageType");
  EXPECT_EQ(pType->GetSubObj(0)->GetFlags(), 1u);
  pObj->Release();

  OzmECException_UnregisterClasses();
  EXPECT_EQ(OzmECException_c::GetStaticOzmObjType(), 0);
  EXPECT_THAT(FatalText([] { OzmECException_c::CreateInvalidArgument("x"); }),
              testing::HasSubstr("the type \"OzmECException\" is not registered"));
}
