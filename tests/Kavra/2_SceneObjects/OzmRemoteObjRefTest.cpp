// Remote object references in the started engine: candidates requested and delivered (the requester left
// out, names updated in place), the owner subscribed to each candidate and the candidate dropped when its
// object goes, target changes told to the old and the new target, deliveries to the wrong place ignored.
#include "2_SceneObjects/OzmRemoteObjRef.h"

#include "0_BasicTypes/KavraModule.h"
#include "2_SceneObjects/OzmContainer.h"
#include "2_SceneObjects/OzmNamedObj.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjThreadInbox.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

// A container that refers to another container; it drops a candidate whose object goes.
class TestOwner_c : public OzmObj_tc<TestOwner_c, OzmContainer_c>
{
public:
  OzmRemoteObjRef_c cRef;
};

OzmRemoteObjRefSubObjContext_c g_oContainers("OzmContainer");
int32_t g_nOwnerUpdates = 0;
std::vector<std::string> g_vCounts;

void OnOwnerUpdate(OzmObj_c *, OzmEC_c *)
{
  ++g_nOwnerUpdates;
}

void OnCandidateGoes(OzmObj_c *pObj, OzmEC_c *pContext)
{
  auto *pOwner = dynamic_cast<TestOwner_c *>(pObj);
  if (!pOwner) return;
  const OzmFullObjID_g gGone(-1, pContext->gNonPropagatedTarget.nObjID);
  pOwner->cRef.RemoveCandidate(gGone);
  if (pOwner->cRef.gObj.nObjID == gGone.nObjID) pOwner->cRef.Set(-1, -1);
}

void OnCountChange(OzmObj_c *pObj, OzmEC_c *pContext)
{
  auto *pChange = dynamic_cast<OzmECChangeRemoteObjRefCount_c *>(pContext);
  OzmString_c cName;
  pObj->GetTypeDisplayName(&cName);
  if (pChange)
    g_vCounts.push_back(std::string(pChange->isIncRefCount ? "+" : "-") + cName.GetNonNullBuffer());
}

class OzmRemoteObjRefTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    KavraModule_c::Start(0, "user", "group");
    uOwner =
        OzmObj_RegisterClass<TestOwner_c, OzmContainer_c>("TestRemoteOwner", "OzmContainer", "", "", "", "");
    OzmRemoteObjRef_c::RegisterMember("TestRemoteOwner", (int32_t)offsetof(TestOwner_c, cRef), "oTarget",
                                      "Target", "The container referred to", 0, "Behavior", &g_oContainers);
    OzmObjType_SetEventHandlerByID(uOwner, OzmECUpdateInternalData_c::GetEventType(), &OnOwnerUpdate);
    OzmObjType_SetEventHandlerByID(uOwner, OzmEventType_GetRelayEventType(OzmECBeginDelete_c::GetEventType()),
                                   &OnCandidateGoes);
    OzmObjType_SetEventHandlerByID(OzmContainer_c::GetObjTypeID(),
                                   OzmECChangeRemoteObjRefCount_c::GetEventType(), &OnCountChange);
    g_nOwnerUpdates = 0;
    g_vCounts.clear();
  }
  void TearDown() override
  {
    for (int64_t nID : vCreated)
      if (OzmObj_c *p = OzmObj_GetOzmObjByID(nID)) OzmObj_DeleteOzmObj(p, 0);
    OzmObjType_SetEventHandlerByID(OzmContainer_c::GetObjTypeID(),
                                   OzmECChangeRemoteObjRefCount_c::GetEventType(), nullptr);
    OzmObjType_Unregister(TestOwner_c::GetStaticOzmObjTypeSlot(), 0);
    KavraModule_c::Stop();
  }
  OzmObj_c *New(uint16_t uType, const char *szName)
  {
    OzmObj_c *p = OzmObj_Create(nullptr, uType);
    OzmSceneObj_Cast(p)->SetName(szName);
    vCreated.push_back(OzmObj_GetOzmObjID(p));
    return p;
  }
  // The request as the main thread answers it, triggered on any object.
  static void Request(TestOwner_c *pOwner, const char *szBase)
  {
    OzmECRequestRemoteObjDescList_c oRequest;
    oRequest.cBaseObjType.Assign(szBase);
    oRequest.gReplyTo.Set(OzmObj_GetCurrentThreadID(), OzmObj_GetOzmObjID(pOwner));
    oRequest.iReplyToDisplacement =
        (int32_t)(offsetof(TestOwner_c, cRef) + offsetof(OzmRemoteObjRef_c, gObj));
    OzmObj_TriggerEvent(pOwner, OzmECRequestRemoteObjDescList_c::GetEventType(), &oRequest, 1);
  }
  static std::vector<std::string> Names(const TestOwner_c *p)
  {
    std::vector<std::string> v;
    for (int32_t i = 0; i < p->cRef.GetCandidates().GetCount(); ++i)
      v.push_back(p->cRef.GetCandidates()[i].cVisibleName.GetNonNullBuffer());
    return v;
  }

  uint16_t uOwner = 0;
  std::vector<int64_t> vCreated;
};

TEST_F(OzmRemoteObjRefTest, MembersAreRegisteredWithTheirCandidateList)
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(uOwner);
  const auto *pTarget = dynamic_cast<const OzmSubObjType_c *>(pType->FindProperty("oTarget"));
  const auto *pPresent = dynamic_cast<const OzmSubObjType_c *>(pType->FindProperty("oTargetPresent"));
  ASSERT_NE(pTarget, nullptr);
  ASSERT_NE(pPresent, nullptr);
  EXPECT_EQ(pTarget->GetOffset(), (int64_t)(offsetof(TestOwner_c, cRef) + offsetof(OzmRemoteObjRef_c, gObj)));
  EXPECT_EQ(pPresent->GetFlags(), 516u);
  EXPECT_STREQ(pPresent->GetDisplayName(), "Target (available)");
  auto *pOwner = static_cast<TestOwner_c *>(New(uOwner, "owner"));
  EXPECT_TRUE(pOwner->cRef.IsNull()) << "a new member refers to nothing";
  EXPECT_EQ(pOwner->cRef.GetOwner(), pOwner);
  EXPECT_EQ(pOwner->cRef.GetDisplacement(), pTarget->GetOffset());
}

TEST_F(OzmRemoteObjRefTest, DeliveriesListCandidatesAndAGoneObjectIsDropped)
{
  auto *pOwner = static_cast<TestOwner_c *>(New(uOwner, "owner"));
  OzmObj_c *pA = New(OzmContainer_c::GetObjTypeID(), "alpha");
  OzmObj_c *pB = New(OzmContainer_c::GetObjTypeID(), "beta");
  New(OzmNamedObj_GetTypeID(), "not a container");
  g_nOwnerUpdates = 0; // creation ran one

  Request(pOwner, "OzmContainer");
  EXPECT_EQ(Names(pOwner), (std::vector<std::string>{"alpha", "beta"}))
      << "the requester is left out, no prefix";
  EXPECT_EQ(pOwner->cRef.GetCandidates()[0].gObj.nThreadID, -1) << "local candidates";
  EXPECT_EQ(pOwner->cRef.lgSubscribe.GetCount(), 2);
  EXPECT_EQ(g_nOwnerUpdates, 1);

  // The same candidates again change nothing; a new name renames in place and updates once.
  Request(pOwner, "OzmContainer");
  EXPECT_EQ(g_nOwnerUpdates, 1);
  OzmSceneObj_Cast(pB)->SetName("gamma");
  Request(pOwner, "OzmContainer");
  EXPECT_EQ(Names(pOwner), (std::vector<std::string>{"alpha", "gamma"}));
  EXPECT_EQ(g_nOwnerUpdates, 2);
  Request(pOwner, "NoSuchType");
  EXPECT_EQ(g_nOwnerUpdates, 2) << "an unknown base type answers nothing";

  // The chosen target goes: its candidate and subscription are dropped, the reference is cleared.
  pOwner->cRef.Set(-1, OzmObj_GetOzmObjID(pA));
  OzmObj_DeleteOzmObj(pA, 1);
  EXPECT_EQ(Names(pOwner), (std::vector<std::string>{"gamma"}));
  EXPECT_EQ(pOwner->cRef.lgSubscribe.GetCount(), 1);
  EXPECT_TRUE(pOwner->cRef.IsNull());

  pOwner->cRef.UnsubscribeAll();
  EXPECT_EQ(pOwner->cRef.lgSubscribe.GetCount(), 0);
  OzmObj_DeleteOzmObj(pB, 1);
  EXPECT_EQ(Names(pOwner), (std::vector<std::string>{"gamma"})) << "no longer subscribed";
}

TEST_F(OzmRemoteObjRefTest, TargetChangesAreToldToTheOldAndTheNewTarget)
{
  auto *pOwner = static_cast<TestOwner_c *>(New(uOwner, "owner"));
  OzmObj_c *pA = New(OzmContainer_c::GetObjTypeID(), "A");
  OzmObj_c *pB = New(OzmContainer_c::GetObjTypeID(), "B");
  const int64_t nThread = OzmObj_GetCurrentThreadID();
  pOwner->cRef.Set(nThread, OzmObj_GetOzmObjID(pA));
  pOwner->cRef.SyncRefCounts();
  OzmObjThreadInbox_Flush(1);
  EXPECT_EQ(g_vCounts, (std::vector<std::string>{"+A"}));
  pOwner->cRef.Set(nThread, OzmObj_GetOzmObjID(pB));
  pOwner->cRef.SyncRefCounts();
  pOwner->cRef.SyncRefCounts(); // no change the second time
  OzmObjThreadInbox_Flush(1);
  EXPECT_EQ(g_vCounts, (std::vector<std::string>{"+A", "-A", "+B"}));
  pOwner->cRef.Set(-1, OzmObj_GetOzmObjID(pB)); // the same target, the thread given as local
  pOwner->cRef.SyncRefCounts();
  OzmObjThreadInbox_Flush(1);
  EXPECT_EQ(g_vCounts.size(), 3u);
}

TEST_F(OzmRemoteObjRefTest, DeliveriesToAPlaceThatIsNoMemberAreIgnored)
{
  auto *pOwner = static_cast<TestOwner_c *>(New(uOwner, "owner"));
  OzmObj_c *pOther = New(OzmNamedObj_GetTypeID(), "other");
  g_nOwnerUpdates = 0;
  for (const int32_t nDisplacement : {-1, 0, 8, (int32_t)offsetof(TestOwner_c, cRef), 1 << 30}) {
    OzmECDeliverRemoteObjDescList_c oDelivery;
    oDelivery.iReplyToDisplacement = nDisplacement;
    oDelivery.lcRemoteObjDesc.AddNew()->gObj.Set(-1, OzmObj_GetOzmObjID(pOther));
    OzmObj_TriggerEvent(pOwner, OzmECDeliverRemoteObjDescList_c::GetEventType(), &oDelivery, 1);
    OzmObj_TriggerEvent(pOther, OzmECDeliverRemoteObjDescList_c::GetEventType(), &oDelivery, 1);
  }
  EXPECT_EQ(pOwner->cRef.GetCandidates().GetCount(), 0);
  EXPECT_EQ(g_nOwnerUpdates, 0);
}

} // namespace
