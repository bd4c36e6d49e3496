// The batch command and the sub-object function command: functions called by name on an object, a member
// or a type, the error texts, the change handling, batches of commands as one step and their equivalence.
#include "0_BasicTypes/OzmCommandBatch.h"

#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmCommandStack.h"
#include "2_SceneObjects/OzmNamedObj.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmGrowingListSubObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TestTarget_c : public OzmObj_tc<TestTarget_c, OzmSceneObj_c>
{
public:
  int32_t nValue = 1;
  int32_t nUpdates = 0;
};

int32_t &Calls()
{
  static int32_t s_n = 0;
  return s_n;
}

void Double(void *pTarget, void *, void *, OzmECSubObjFunctionCall_c *pCall)
{
  ++Calls();
  if (auto *p = static_cast<TestTarget_c *>(static_cast<OzmObj_c *>(pTarget))) p->nValue *= 2;
  pCall->cResult = "doubled";
  pCall->isChanged = 1;
}

void OnFunctionCall(OzmObj_c *, OzmEC_c *pContext)
{
  auto *pList = dynamic_cast<OzmECSubObjFunctionList_c *>(pContext);
  if (!pList) return;
  OzmSubObjFunctionEntry_s o = {};
  o.szName = "Double";
  o.pImplementation = &Double;
  pList->lcFunctions.Append(o);
}

void OnUpdate(OzmObj_c *pObj, OzmEC_c *)
{
  ++static_cast<TestTarget_c *>(pObj)->nUpdates;
}

void CountMenu(void *pContext)
{
  ++*static_cast<int32_t *>(pContext);
}

class OzmCommandBatchTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    Calls() = 0;
    KavraModule_c::Start(0x80, "user", "group");
    m_uTarget = OzmObj_RegisterClass<TestTarget_c, OzmSceneObj_c>("TestFunctionTarget", "OzmSceneObject",
                                                                  "Target", "Targets", "", "");
    OzmObjType_SetEventHandlerByID(m_uTarget, OzmECSubObjFunctionCall_c::GetEventType(), &OnFunctionCall);
    OzmObjType_SetEventHandlerByID(m_uTarget, OzmECUpdateInternalData_c::GetEventType(), &OnUpdate);
    m_pTarget = static_cast<TestTarget_c *>(OzmObj_Create(nullptr, m_uTarget));
    m_pTarget->nValue = 1;
    m_pTarget->nUpdates = 0;
  }
  void TearDown() override
  {
    OzmObj_DeleteAllOfType(m_uTarget, true);
    OzmObjType_UnregisterByName("TestFunctionTarget", 0);
    KavraModule_c::Stop();
  }
  OzmCommandSubObjFunction_c *NewCall(OzmObj_c *pParent, int64_t nTarget, const char *szFunction,
                                      const char *szSubObj = "")
  {
    auto *p = static_cast<OzmCommandSubObjFunction_c *>(
        OzmObj_Create(pParent, OzmCommandSubObjFunction_c::GetObjTypeID()));
    p->Set(nTarget, szSubObj, szFunction, "");
    return p;
  }
  std::string Run(OzmCommand_c *p, OzmString_c *pError = nullptr)
  {
    OzmString_c cResult, cError;
    OzmCommandOutput_s o;
    o.pcResult = &cResult;
    o.pcError = pError ? pError : &cError;
    p->Execute(1, &o, 1);
    return cResult.GetNonNullBuffer();
  }

  uint16_t m_uTarget = 0;
  TestTarget_c *m_pTarget = nullptr;
};

TEST_F(OzmCommandBatchTest, AFunctionIsCalledByItsExactNameAndItsChangeHandled)
{
  int32_t nMenu = 0;
  OzmCommandStack_AddNotifyMenuChange(&CountMenu, &nMenu);
  OzmCommandSubObjFunction_c *p = NewCall(nullptr, OzmObj_GetOzmObjID(m_pTarget), "Double");
  EXPECT_EQ(Run(p), "doubled");
  EXPECT_EQ(m_pTarget->nValue, 2);
  EXPECT_EQ(p->isExecuted, 1);
  EXPECT_EQ(m_pTarget->nUpdates, 1) << "the changed target is updated";
  EXPECT_EQ(nMenu, 1) << "and the menus are told";

  OzmCommandSubObjFunction_c *q = NewCall(nullptr, OzmObj_GetOzmObjID(m_pTarget), "double");
  EXPECT_EQ(Run(q), "");
  EXPECT_EQ(m_pTarget->nValue, 2) << "a name in another case is not found";
  EXPECT_EQ(q->isExecuted, 1);
  OzmCommandStack_RemoveNotifyMenuChange(&CountMenu, &nMenu);
}

TEST_F(OzmCommandBatchTest, MissingTargetsAndMembersGiveErrorTexts)
{
  OzmString_c cError;
  OzmCommandSubObjFunction_c *p = NewCall(nullptr, 987654, "Double");
  Run(p, &cError);
  EXPECT_STREQ(cError.GetNonNullBuffer(), "Error: Object with ID 987654 does not exist.");
  EXPECT_EQ(p->isExecuted, 0);
  EXPECT_EQ(Calls(), 0);

  cError = "";
  OzmCommandSubObjFunction_c *q = NewCall(nullptr, OzmObj_GetOzmObjID(m_pTarget), "Double", "Missing");
  Run(q, &cError);
  EXPECT_EQ(std::string(cError.GetNonNullBuffer()),
            "Error: Object with ID " + std::to_string(OzmObj_GetOzmObjID(m_pTarget)) +
                " (TestFunctionTarget) does not have property \"Missing\"");

  // A static call on the type: no object, no stamps, no change notice, but the function runs.
  OzmCommandSubObjFunction_c *r = NewCall(nullptr, -1, "Double");
  r->cObjTypeTarget = "TestFunctionTarget";
  EXPECT_EQ(Run(r), "doubled");
  EXPECT_EQ(Calls(), 1);
  EXPECT_EQ(m_pTarget->nValue, 1);
}

TEST_F(OzmCommandBatchTest, ABatchRunsItsCommandsInOrderAsOneStep)
{
  auto *pBatch = static_cast<OzmCommandBatch_c *>(OzmObj_Create(nullptr, OzmCommandBatch_c::GetObjTypeID()));
  EXPECT_EQ(pBatch->nBatchID, -1);
  NewCall(pBatch, OzmObj_GetOzmObjID(m_pTarget), "Double");
  OzmObj_Create(pBatch, OzmNamedObj_GetTypeID()); // not a command: skipped
  NewCall(pBatch, OzmObj_GetOzmObjID(m_pTarget), "Double");
  EXPECT_FALSE(OzmCommandBatch_IsExecuting());
  Run(pBatch);
  EXPECT_EQ(m_pTarget->nValue, 4);
  EXPECT_EQ(pBatch->isExecuted, 1);
  for (OzmObj_c *p = pBatch->GetFirstChild(); p; p = p->GetNextSibling())
    if (OzmObj_IsKindOf(p, OzmCommand_c::GetObjTypeID())) {
      EXPECT_EQ(static_cast<OzmCommand_c *>(p)->isExecuted, 1);
    }

  auto *pEmpty = static_cast<OzmCommandBatch_c *>(OzmObj_Create(nullptr, OzmCommandBatch_c::GetObjTypeID()));
  Run(pEmpty);
  EXPECT_EQ(pEmpty->isExecuted, 1);

  auto *pOther = static_cast<OzmCommandBatch_c *>(OzmObj_Create(nullptr, OzmCommandBatch_c::GetObjTypeID()));
  NewCall(pOther, 1, "X");
  NewCall(pOther, 2, "Y");
  EXPECT_EQ(pBatch->IsEquivalent(pOther), 1);
  pOther->nBatchID = 5;
  EXPECT_EQ(pBatch->IsEquivalent(pOther), 0) << "another id";
  EXPECT_EQ(pBatch->IsEquivalent(pEmpty), 0) << "another count";
  for (OzmObj_c *p :
       {static_cast<OzmObj_c *>(pBatch), static_cast<OzmObj_c *>(pEmpty), static_cast<OzmObj_c *>(pOther)})
    OzmObj_DeleteOzmObj(p, 1);
}

} // namespace
