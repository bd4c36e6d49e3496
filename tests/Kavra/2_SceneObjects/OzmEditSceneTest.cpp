// The edit-scene command in the started engine: its description, the menu-action records, and applying a
// command with creation, deletion, moves, member values and the roll-back of an object that refuses.
#include "2_SceneObjects/OzmEditScene.h"

#include "0_BasicTypes/KavraModule.h"
#include "2_SceneObjects/OzmContainer.h"
#include "2_SceneObjects/OzmNamedObj.h"
#include "2_SceneObjects/OzmScene.h"
#include "4_ObjectModel/OzmECSubObjChanged.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjThreadInbox.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmSubObjType.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

// An object with three members: one that refuses values above 100 in its update, one that edits may not
// touch (0x100) and one whose changes are not announced (0x20000).
class TestEditable_c : public OzmObj_tc<TestEditable_c, OzmNamedObj_c>
{
public:
  int32_t nLimited = 1;
  int32_t nLocked = 2;
  int32_t nQuiet = 3;
};

std::vector<std::string> g_vLog;

void OnUpdate(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = dynamic_cast<TestEditable_c *>(pObj);
  if (p && p->nLimited > 100) OzmObj_AddErrorMessage(1, "value too large");
}

void OnSubObjChanged(OzmObj_c *pObj, OzmEC_c *pContext)
{
  auto *pChange = dynamic_cast<OzmECSubObjChanged_c *>(pContext);
  auto *p = dynamic_cast<TestEditable_c *>(pObj);
  if (!pChange || !p) return;
  g_vLog.push_back("changed " + std::string(p->GetName().GetNonNullBuffer()));
}

std::vector<int64_t> g_vEditedOn;
void OnSceneEdit(OzmObj_c *pObj, OzmEC_c *pContext)
{
  g_vEditedOn.push_back(OzmObj_GetOzmObjID(pObj));
  OzmObj_CallBaseEventHandler(pObj, OzmScene_c::GetObjTypeID(), OzmECEditScene_GetEventType(), pContext);
}

class OzmEditSceneTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    KavraModule_c::Start(0, "user", "group");
    uEditable = OzmObj_RegisterClass<TestEditable_c, OzmNamedObj_c>("TestEditable", "OzmNamedObject",
                                                                    "Editable", "Editables", "", "");
    typedef TestEditable_c T;
    OzmObjType_AddSubObj("TestEditable", "I32", (int32_t)offsetof(T, nLimited), "nLimited", "Limited", "", 0,
                         "", nullptr, nullptr);
    OzmObjType_AddSubObj("TestEditable", "I32", (int32_t)offsetof(T, nLocked), "nLocked", "Locked", "", 0x100,
                         "", nullptr, nullptr);
    OzmObjType_AddSubObj("TestEditable", "I32", (int32_t)offsetof(T, nQuiet), "nQuiet", "Quiet", "", 0x20000,
                         "", nullptr, nullptr);
    OzmObjType_SetEventHandlerByID(uEditable, OzmECUpdateInternalData_c::GetEventType(), &OnUpdate);
    OzmObjType_SetEventHandlerByID(uEditable, OzmECSubObjChanged_c::GetEventType(), &OnSubObjChanged);
    g_vLog.clear();
    g_vEditedOn.clear();
  }
  void TearDown() override
  {
    for (int64_t nID : vCreated)
      if (OzmObj_c *p = OzmObj_GetOzmObjByID(nID)) OzmObj_DeleteOzmObj(p, 0);
    OzmObjType_Unregister(TestEditable_c::GetStaticOzmObjTypeSlot(), 0);
    KavraModule_c::Stop();
  }

  TestEditable_c *NewEditable(const char *szName, OzmObj_c *pParent = nullptr)
  {
    auto *p = static_cast<TestEditable_c *>(OzmObj_Create(pParent, uEditable));
    p->SetName(szName);
    p->nLimited = 1; // members start from their registered defaults: the test's own values
    p->nLocked = 2;
    p->nQuiet = 3;
    if (!pParent) vCreated.push_back(OzmObj_GetOzmObjID(p));
    return p;
  }
  OzmObj_c *NewTop(const char *szType)
  {
    OzmObj_c *p = OzmObj_Create(nullptr, OzmObjType_FindIDByName(szType, 1));
    vCreated.push_back(OzmObj_GetOzmObjID(p));
    return p;
  }
  static OzmFullObjID_g Full(OzmObj_c *p) { return {OzmObj_GetCurrentThreadID(), OzmObj_GetOzmObjID(p)}; }
  static void AddValue(OzmECEditScene_c *pCommand, OzmObj_c *p, const char *szMember, const char *szValue)
  {
    OzmSetSubObjValueInfo_c *pRecord = pCommand->lcSetSubObjValueInfo.AddNew();
    pRecord->gObjTarget = Full(p);
    pRecord->cSubObj.Assign(szMember);
    pRecord->cInternalValue.Assign(szValue);
  }
  static std::string Text(const OzmECEditScene_c &rCommand)
  {
    OzmString_c cText;
    rCommand.GetTypeDisplayName(&cText);
    return cText.GetNonNullBuffer();
  }

  uint16_t uEditable = 0;
  std::vector<int64_t> vCreated;
};

TEST_F(OzmEditSceneTest, DescriptionCountsTheRecordsByKind)
{
  struct Case_s
  {
    int32_t nValuesOnA, nValuesOnB, nCreates, nMovesOfA, nTexts;
    const char *szExpected;
  };
  const Case_s aCases[] = {
      {0, 0, 0, 0, 0, "(Inactive edit command)"},
      {2, 1, 0, 0, 0, "Edit 2 objects"},
      {1, 0, 0, 0, 0, "Edit 1 object"},
      {1, 0, 0, 1, 0, "Relocate 1 object"}, // an object that is moved is not counted as edited
      {0, 1, 1, 0, 0, "Create 1 object, edit 1 object"},
      // b, the new parent of a, is named by the move: its value does not count as an edit either.
      {1, 1, 2, 1, 1, "Create 2 objects, relocate 1 object, deserialize 1 object"},
      {0, 0, 0, 0, 3, "Deserialize 3 objects"},
  };
  OzmObj_c *pA = NewEditable("a");
  OzmObj_c *pB = NewEditable("b");
  for (const Case_s &r : aCases) {
    OzmECEditScene_c oCommand;
    for (int i = 0; i < r.nValuesOnA; ++i)
      AddValue(&oCommand, pA, "nLimited", "4");
    for (int i = 0; i < r.nValuesOnB; ++i)
      AddValue(&oCommand, pB, "nLimited", "4");
    for (int i = 0; i < r.nCreates; ++i) {
      OzmCreateObjInfo_c *p = oCommand.lcCreateObjInfo.AddNew();
      p->oParent = OzmObj_GetOzmObjID(pB);
      p->oNewObjID = 9000 + i;
    }
    for (int i = 0; i < r.nMovesOfA; ++i) {
      OzmSetParentInfo_c *p = oCommand.lcSetParentInfo.AddNew();
      p->oObjTarget = OzmObj_GetOzmObjID(pA);
      p->oNewParent = OzmObj_GetOzmObjID(pB);
    }
    for (int i = 0; i < r.nTexts; ++i)
      oCommand.lcDeserializeObjInfo.AddNew()->oParent = OzmObj_GetOzmObjID(pB);
    EXPECT_EQ(Text(oCommand), r.szExpected);
  }
}

TEST_F(OzmEditSceneTest, MenuActionRecordsBecomeRecordsOfTheirKind)
{
  OzmObj_c *pA = NewEditable("a");
  OzmECEditScene_c oCommand;
  AddValue(&oCommand, pA, "nLimited", "7");
  AddValue(&oCommand, pA, "<DeleteObj>", "");
  AddValue(&oCommand, pA, "<CreateObj>", "OzmPrjObjContainer:lpcMovableObjects");
  oCommand.lcSetSubObjValueInfo[2].cVisibleValue.Assign("4711");
  AddValue(&oCommand, pA, "<CreateObj>", "NoSuchType:lpcShapes");
  AddValue(&oCommand, pA, "<SetParent>", "12, 13 14");
  AddValue(&oCommand, pA, "nQuiet", "8");
  oCommand.ResolveMenuActionRecords();

  ASSERT_EQ(oCommand.lcSetSubObjValueInfo.GetCount(), 2);
  EXPECT_STREQ(oCommand.lcSetSubObjValueInfo[0].cSubObj.GetNonNullBuffer(), "nLimited");
  EXPECT_STREQ(oCommand.lcSetSubObjValueInfo[1].cSubObj.GetNonNullBuffer(), "nQuiet");
  ASSERT_EQ(oCommand.lcDeleteObjInfo.GetCount(), 1);
  EXPECT_EQ(oCommand.lcDeleteObjInfo[0].gObjTarget.nObjID, OzmObj_GetOzmObjID(pA));
  ASSERT_EQ(oCommand.lcCreateObjInfo.GetCount(), 1) << "an unknown type makes no record";
  EXPECT_EQ(oCommand.lcCreateObjInfo[0].eObjType, OzmContainer_c::GetObjTypeID());
  EXPECT_EQ(oCommand.lcCreateObjInfo[0].oNewObjID, 4711);
  EXPECT_EQ(oCommand.lcCreateObjInfo[0].oParent, OzmObj_GetOzmObjID(pA));
  EXPECT_STREQ(oCommand.lcCreateObjInfo[0].cStrongObjRefContainer.GetNonNullBuffer(), "lpcMovableObjects");
  ASSERT_EQ(oCommand.lcSetParentInfo.GetCount(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(oCommand.lcSetParentInfo[i].oObjTarget, 12 + i);
    EXPECT_EQ(oCommand.lcSetParentInfo[i].oNewParent, OzmObj_GetOzmObjID(pA));
  }
}

TEST_F(OzmEditSceneTest, ARefusingObjectGetsItsEditedMembersBackAndTheOtherChangesStay)
{
  TestEditable_c *pGood = NewEditable("good");
  TestEditable_c *pBad = NewEditable("bad");
  OzmObj_c *pDoomed = NewEditable("doomed");
  OzmObj_c *pHome = NewTop("OzmContainer");
  OzmObj_c *pMoved = NewEditable("moved");
  const int64_t nDoomed = OzmObj_GetOzmObjID(pDoomed);

  OzmECEditScene_c oCommand;
  AddValue(&oCommand, pGood, "nLimited", "50");
  AddValue(&oCommand, pGood, "Locked", "60"); // flag 0x100: left alone
  AddValue(&oCommand, pGood, "nQuiet", "70"); // set without announcement
  AddValue(&oCommand, pBad, "nLimited", "500");
  AddValue(&oCommand, pBad, "nQuiet", "80");
  OzmCreateObjInfo_c *pCreate = oCommand.lcCreateObjInfo.AddNew();
  pCreate->oParent = OzmObj_GetOzmObjID(pBad);
  pCreate->oNewObjID = 123456;
  pCreate->eObjType = OzmNamedObj_GetTypeID();
  oCommand.lcDeleteObjInfo.AddNew()->gObjTarget = Full(pDoomed);
  OzmSetParentInfo_c *pMove = oCommand.lcSetParentInfo.AddNew();
  pMove->oObjTarget = OzmObj_GetOzmObjID(pMoved);
  pMove->oNewParent = OzmObj_GetOzmObjID(pHome);
  // Records about objects that do not exist are skipped.
  oCommand.lcDeleteObjInfo.AddNew()->gObjTarget = {OzmObj_GetCurrentThreadID(), 987654};
  AddValue(&oCommand, pGood, "NoSuchMember", "1");

  OzmObj_TriggerEvent(pGood, OzmECEditScene_GetEventType(), &oCommand, 1);

  EXPECT_EQ(pGood->nLimited, 50);
  EXPECT_EQ(pGood->nLocked, 2);
  EXPECT_EQ(pGood->nQuiet, 70);
  EXPECT_EQ(pBad->nLimited, 1) << "rolled back";
  EXPECT_EQ(pBad->nQuiet, 80) << "a member without a change record is not restored";
  OzmObj_c *pNew = OzmObj_GetOzmObjByID(123456);
  ASSERT_NE(pNew, nullptr);
  EXPECT_EQ(pNew->GetParentObj(), pBad);
  EXPECT_EQ(OzmObj_GetOzmObjByID(nDoomed), nullptr);
  EXPECT_EQ(pMoved->GetParentObj(), pHome);
  EXPECT_EQ(g_vLog, (std::vector<std::string>{"changed good"})) << "only accepted, announced changes";
  EXPECT_EQ(OzmECEditScene_GetEditDepth(), 0);
}

TEST_F(OzmEditSceneTest, CreateRecordsOfKindsClientsMayNotMakeAreSkipped)
{
  OzmObj_c *pParent = NewTop("OzmContainer");
  OzmECEditScene_c oCommand;
  for (const char *szType : {"", "I32", "OzmSubObject", "OzmEC", "OzmRootObject", "OzmNamedObject"}) {
    OzmCreateObjInfo_c *p = oCommand.lcCreateObjInfo.AddNew();
    p->oParent = OzmObj_GetOzmObjID(pParent);
    p->eObjType = OzmObjType_FindIDByName(szType, 1);
  }
  OzmObj_TriggerEvent(pParent, OzmECEditScene_GetEventType(), &oCommand, 1);
  ASSERT_EQ(pParent->GetChildCount(), 1) << "only the named object";
  EXPECT_EQ(pParent->GetChildObj(0)->GetOzmObjType(), OzmNamedObj_GetTypeID());
}

TEST_F(OzmEditSceneTest, ForcedCommandsAreCarriedOutByTheScene)
{
  OzmObjType_SetEventHandlerByID(OzmScene_c::GetObjTypeID(), OzmECEditScene_GetEventType(), &OnSceneEdit);
  OzmObj_c *pScene = NewTop("OzmScene");
  OzmObj_c *pInner = OzmObj_Create(pScene, OzmContainer_c::GetObjTypeID());
  TestEditable_c *pItem = NewEditable("item", pInner);

  OzmECEditScene_c oCommand(0, 1);
  AddValue(&oCommand, pItem, "nLimited", "9");
  OzmObj_TriggerEvent(pItem, OzmECEditScene_GetEventType(), &oCommand, 1);
  EXPECT_EQ(g_vEditedOn, (std::vector<int64_t>{OzmObj_GetOzmObjID(pScene)}));
  EXPECT_EQ(pItem->nLimited, 9);

  // Without a full-id root above, a forced command does nothing.
  TestEditable_c *pLoose = NewEditable("loose");
  OzmECEditScene_c oLoose(0, 1);
  AddValue(&oLoose, pLoose, "nLimited", "9");
  OzmObj_TriggerEvent(pLoose, OzmECEditScene_GetEventType(), &oLoose, 1);
  EXPECT_EQ(pLoose->nLimited, 1);
  OzmObjType_SetEventHandlerByID(OzmScene_c::GetObjTypeID(), OzmECEditScene_GetEventType(), nullptr);
}

TEST_F(OzmEditSceneTest, PostedCommandsSetValuesDeleteAndMove)
{
  TestEditable_c *pItem = NewEditable("item");
  const int32_t nValue = 42;
  ASSERT_TRUE(OzmEditScene_SetValue(Full(pItem), "nLimited", &nValue, OzmObjType_FindIDByName("I32", 0), 0));
  OzmObjThreadInbox_Flush(1);
  EXPECT_EQ(pItem->nLimited, 42);

  OzmObj_c *pScene = NewTop("OzmScene");
  OzmObj_c *pTarget = OzmObj_Create(pScene, OzmContainer_c::GetObjTypeID());
  const int64_t aIDs[] = {OzmObj_GetOzmObjID(pItem), 31337};
  ASSERT_TRUE(OzmEditScene_MoveObjects(pTarget, aIDs, 2));
  OzmObjThreadInbox_Flush(1);
  EXPECT_EQ(pItem->GetParentObj(), pTarget);
  EXPECT_FALSE(OzmEditScene_MoveObjects(pTarget, aIDs + 1, 1)) << "no object to move";

  const int64_t nItem = OzmObj_GetOzmObjID(pItem);
  ASSERT_TRUE(OzmEditScene_DeleteObj(Full(pItem)));
  OzmObjThreadInbox_Flush(1);
  EXPECT_EQ(OzmObj_GetOzmObjByID(nItem), nullptr);
}

} // namespace
