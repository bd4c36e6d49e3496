// The event-context base and the object model's contexts: targets, re-triggering, copies, the
// registration of context classes and their members, and the factory's use of the "Alloc" contexts.

#include "OzmObjSpaceTestSupport.h"

#include <gmock/gmock.h>

#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

using testing::ElementsAre;

TEST_F(OzmObjSpaceTest, ContextTargetsFollowTheTriggers)
{
  OzmObjType_SetEventHandler(uBase, "Run", &LogHandler<'R'>);
  OzmObjType_SetEventHandler(uBase, "RelayRun", &LogHandler<'r'>);
  OzmObj_c *pFirst = Create(uBase), *pSecond = Create(uBase);
  OzmECRun_c oRun;
  EXPECT_EQ(oRun.eOriginalEventType, OzmEventType_FindIDByName("Run", 0));
  EXPECT_EQ(oRun.GetOzmObjType(), OzmObjType_FindIDByName("OzmECRun", 0));
  EXPECT_EQ(oRun.uFlags, (uint32_t)OZMOBJ_UNMANAGED);
  OzmEC_c::TriggerOnTarget(&oRun, pFirst, 0);
  OzmEC_c::TriggerOnObjID(&oRun, pSecond->GetOzmObjID(), 0);
  OzmEC_c::TriggerOnTarget(&oRun, nullptr, 0);
  OzmEC_c::TriggerOnObjID(&oRun, 12345, 0);
  EXPECT_EQ(oRun.gNonPropagatedTarget, OzmFullObjID_g(-1, pFirst->GetOzmObjID())) << "the first target stays";
  EXPECT_EQ(oRun.gCurrentTarget, OzmFullObjID_g(-1, pSecond->GetOzmObjID()));
  EXPECT_THAT(CallLog(), ElementsAre("R", "R"));

  // A relayed context carries the relay twin of its event.
  CallLog().clear();
  OzmEC_c::Retrigger(&oRun, 0);
  oRun.nRelayLevel = 1;
  OzmEC_c::Retrigger(&oRun, 0);
  EXPECT_EQ(OzmEC_c::RetriggerUnlessWaiting(&oRun, 0), 1);
  EXPECT_THAT(CallLog(), ElementsAre("R", "r", "r"));

  // A handled context is not delivered at all; the copy carries every field.
  CallLog().clear();
  oRun.isEventHandled = 1;
  oRun.nKeepCount = 3;
  OzmEC_c::TriggerOnTarget(&oRun, pFirst, 0);
  EXPECT_TRUE(CallLog().empty());
  EXPECT_EQ(oRun.gCurrentTarget.nObjID, pFirst->GetOzmObjID()) << "targets are set before the handled test";
  const OzmECRun_c oCopy(oRun);
  EXPECT_NE(oCopy.GetOzmObjID(), oRun.GetOzmObjID());
  EXPECT_EQ(oCopy.GetOzmObjType(), oRun.GetOzmObjType());
  EXPECT_EQ(oCopy.eOriginalEventType, oRun.eOriginalEventType);
  EXPECT_EQ(oCopy.nKeepCount, 3);
  EXPECT_EQ(oCopy.nRelayLevel, 1);
  EXPECT_EQ(oCopy.isEventHandled, 1);
  EXPECT_EQ(oCopy.gCurrentTarget, oRun.gCurrentTarget);
  EXPECT_EQ(oCopy.gNonPropagatedTarget, oRun.gNonPropagatedTarget);
}

TEST_F(OzmObjSpaceTest, CoreContextClassesAndTheirTypes)
{
  const uint16_t uEC = OzmObjType_FindIDByName("OzmEC", 0);
  struct Case
  {
    const char *szEvent;
    uint16_t uType, uEvent;
    uint32_t uSize;
  };
  const Case lCases[] = {
      {"Alloc", OzmECAlloc_c::GetStaticOzmObjType(), OzmECAlloc_c::GetEventType(), sizeof(OzmECAlloc_c)},
      {"EndCreate", OzmECEndCreate_c::GetStaticOzmObjType(), OzmECEndCreate_c::GetEventType(),
       sizeof(OzmECEndCreate_c)},
      {"UpdateInternalData", OzmECUpdateInternalData_c::GetStaticOzmObjType(),
       OzmECUpdateInternalData_c::GetEventType(), sizeof(OzmECUpdateInternalData_c)},
      {"GetOzmSubObjTypeDescription", OzmECGetOzmSubObjTypeDescription_c::GetStaticOzmObjType(),
       OzmECGetOzmSubObjTypeDescription_c::GetEventType(), sizeof(OzmECGetOzmSubObjTypeDescription_c)},
      {"NotifyThreadDeleted", OzmECNotifyThreadDeleted_c::GetStaticOzmObjType(),
       OzmECNotifyThreadDeleted_c::GetEventType(), sizeof(OzmECNotifyThreadDeleted_c)},
      // Contexts without a type of their own are plain "OzmEC" objects.
      {"SubObjFunctionCall", OzmECSubObjFunctionCall_c::GetStaticOzmObjType(),
       OzmECSubObjFunctionCall_c::GetEventType(), sizeof(OzmEC_c)},
      {"EvaluateProxy", OzmECEvaluateProxy_c::GetStaticOzmObjType(), OzmECEvaluateProxy_c::GetEventType(),
       sizeof(OzmEC_c)},
      {"WriteASCII", OzmECWriteASCII_c::GetStaticOzmObjType(), OzmECWriteASCII_c::GetEventType(),
       sizeof(OzmEC_c)},
      {"IsAtomic", OzmECIsAtomic_c::GetStaticOzmObjType(), OzmECIsAtomic_c::GetEventType(), sizeof(OzmEC_c)},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szEvent);
    const OzmEventType_c *pEvent = OzmEventType_GetRecord(c.uEvent);
    ASSERT_NE(pEvent, nullptr);
    EXPECT_STREQ(pEvent->sName.GetNonNullBuffer(), c.szEvent);
    EXPECT_EQ(pEvent->uContextTypeID, c.uType);
    EXPECT_EQ(OzmObjType_GetObjType(c.uType)->GetObjectSize(), c.uSize);
  }
  OzmECIsAtomic_c oAtomic;
  EXPECT_EQ(oAtomic.GetOzmObjType(), uEC);
  EXPECT_EQ(oAtomic.eOriginalEventType, OzmECIsAtomic_c::GetEventType());
  EXPECT_EQ(oAtomic.isAtomic, 1);
  EXPECT_TRUE(oAtomic.IsSystemOnly());
  EXPECT_TRUE(OzmECCopySubObj_c().IsSystemOnly());
  EXPECT_FALSE(OzmECRun_c().IsSystemOnly());
  const OzmECAlloc_c oAlloc;
  EXPECT_EQ(oAlloc.uFlags, (uint32_t)(OZMOBJ_UNMANAGED | OZMOBJ_NOTIFY_ON_CREATE | OZMOBJ_SYSTEM_ONLY));

  // "OzmEC"'s own empty "EndCreate" handler reaches every context type without one of its own.
  const OzmObjEventHandler_t pECEndCreate = OzmObjType_GetEventHandler(uEC, OzmECEndCreate_c::GetEventType());
  EXPECT_NE(pECEndCreate, nullptr);
  EXPECT_EQ(OzmObjType_GetEventHandler(OzmECRun_c::GetStaticOzmObjType(), OzmECEndCreate_c::GetEventType()),
            pECEndCreate);
  EXPECT_EQ(OzmObjType_GetEventHandler(uBase, OzmECEndCreate_c::GetEventType()), nullptr);

  // The factory makes a context of the registered class, managed and system-only by its category.
  OzmObj_c *pContext = Create(OzmECNewChild_c::GetStaticOzmObjType());
  auto *pNewChild = dynamic_cast<OzmECNewChild_c *>(pContext);
  ASSERT_NE(pNewChild, nullptr);
  EXPECT_EQ(pNewChild->eOriginalEventType, OzmECNewChild_c::GetEventType());
  EXPECT_EQ(pNewChild->uFlags, (uint32_t)OZMOBJ_SYSTEM_ONLY) << "category \"SystemOnly\"";
  EXPECT_EQ(OzmObj_GetThreadObjCount(), 1);
  pContext->Release();
  EXPECT_EQ(OzmObj_GetThreadObjCount(), 0);
}

TEST_F(OzmObjSpaceTest, BaseMembersReachEveryContextType)
{
  RegisterValueStandIns();
  OzmEC_RegisterBaseClasses();
  OzmEC_RegisterProperties();
  const std::vector<std::string> vBase = {"OriginalEventType",   "CurrentTarget",      "OriginalTarget",
                                          "NonPropagatedTarget", "RelayLevel",         "EventHandled",
                                          "PropertyDescriptor",  "CausedProxyLibError"};
  auto Names = [](const char *szType) {
    std::vector<std::string> v;
    const OzmObjType_c *pType = OzmObjType_GetObjTypeByName(szType);
    for (int32_t i = 0; i < pType->GetSubObjCount(); ++i)
      v.push_back(pType->GetSubObj(i)->GetName());
    return v;
  };
  EXPECT_EQ(Names("OzmEC"), vBase);
  std::vector<std::string> vTwoWay = {"ReplyTo"};
  vTwoWay.insert(vTwoWay.end(), vBase.begin(), vBase.end());
  EXPECT_EQ(Names("OzmECTwoWay"), vTwoWay) << "registered before the base's members came";
  std::vector<std::string> vUpdate = {"FullUpdate"};
  vUpdate.insert(vUpdate.end(), vBase.begin(), vBase.end());
  EXPECT_EQ(Names("OzmECUpdateInternalData"), vUpdate);
  EXPECT_EQ(Names("OzmECNotifyOzmObjIDHasChanged")[0], "OriginalHandle");
  EXPECT_EQ(Names("OzmECAlloc").size(), vBase.size());

  // Only the object half of the id-change contexts' full ids is published.
  OzmECNotifyOzmObjIDWillChange_c oWill;
  oWill.gOldID.Set(5, 1234567);
  const Ozm::KavraLib::IPropertyDescriptor *pOld =
      OzmObjType_GetObjTypeByName("OzmECNotifyOzmObjIDWillChange")->FindProperty("oOriginalHandle");
  ASSERT_NE(pOld, nullptr);
  EXPECT_EQ(*(const int64_t *)((const char *)&oWill + pOld->GetOffset()), 1234567);
  const Ozm::KavraLib::IPropertyDescriptor *pHandled =
      OzmObjType_GetObjTypeByName("OzmECRun")->FindProperty("EventHandled");
  ASSERT_NE(pHandled, nullptr);
  OzmECRun_c oRun;
  oRun.isEventHandled = 1;
  EXPECT_EQ(*(const int32_t *)((const char *)&oRun + pHandled->GetOffset()), 1)
      << "offsets count from IOzmObj";
  EXPECT_EQ(OzmObjType_GetObjTypeByName("OzmECTwoWay")->GetCategoryName(), std::string("ProxyLib"));
  EXPECT_FALSE(
      OzmObjType_GetObjTypeByName("OzmECTwoWay")->ImplementsInterface("IStandAloneSerializableObject"));

  OzmEC_UnregisterBaseClasses();
  EXPECT_EQ(OzmECTwoWay_c::GetStaticOzmObjType(), 0);
  EXPECT_EQ(OzmECTwoWay_c::GetEventType(), 0);
  EXPECT_EQ(OzmEventType_FindIDByName("TwoWay", 1), 0);
  EXPECT_EQ(OzmEventType_FindIDByName("RelayTwoWay", 1), 0) << "the twin goes too";
}

namespace {

std::vector<std::string> g_vSeen;
void On(const char *szEvent, OzmEC_c *pContext)
{
  g_vSeen.push_back(szEvent);
  if (pContext) {
    EXPECT_NE(pContext->gNonPropagatedTarget.nObjID, -1) << szEvent;
  }
}

} // namespace

TEST_F(OzmObjSpaceTest, CreationRaisesTheLifecycleEventsInOrder)
{
  std::vector<std::string> &s_vSeen = g_vSeen;
  s_vSeen.clear();
  OzmObjType_SetEventHandler(uBase, "EndCreate", [](OzmObj_c *, OzmEC_c *p) { On("EndCreate", p); });
  OzmObjType_SetEventHandler(uBase, "NewChild", [](OzmObj_c *, OzmEC_c *p) { On("NewChild", p); });
  OzmObjType_SetEventHandler(uBase, "NotifyChangeParent",
                             [](OzmObj_c *, OzmEC_c *p) { On("NotifyChangeParent", p); });
  OzmObjType_SetEventHandler(uBase, "UpdateInternalData",
                             [](OzmObj_c *, OzmEC_c *p) { On("UpdateInternalData", p); });
  OzmObjType_SetEventHandler(uBase, "NotifyChange", [](OzmObj_c *, OzmEC_c *p) { On("NotifyChange", p); });
  OzmObjType_SetEventHandler(uBase, "PrepareDelete", [](OzmObj_c *, OzmEC_c *p) { On("PrepareDelete", p); });
  OzmObjType_SetEventHandler(uBase, "BeginDelete", [](OzmObj_c *, OzmEC_c *p) { On("BeginDelete", p); });
  OzmObjType_SetEventHandler(uBase, "DeleteChild", [](OzmObj_c *, OzmEC_c *p) { On("DeleteChild", p); });
  OzmObjType_SetEventHandler(uBase, "EndDelete", [](OzmObj_c *, OzmEC_c *p) { On("EndDelete", p); });
  OzmObj_c *pParent = Create(uBase, nullptr, 0);
  EXPECT_THAT(s_vSeen, ElementsAre("EndCreate", "NotifyChangeParent", "UpdateInternalData"));
  s_vSeen.clear();
  OzmObj_c *pChild = Create(uBase, pParent, 1);
  EXPECT_THAT(s_vSeen, ElementsAre("EndCreate", "NewChild", "NotifyChangeParent", "UpdateInternalData",
                                   "NotifyChange"));
  s_vSeen.clear();
  OzmObj_DeleteOzmObj(pChild, 1);
  EXPECT_THAT(s_vSeen,
              ElementsAre("NotifyChange", "PrepareDelete", "BeginDelete", "DeleteChild", "EndDelete"));
  s_vSeen.clear();
  OzmObj_DeleteOzmObj(pParent, 0);
  EXPECT_THAT(s_vSeen, ElementsAre("PrepareDelete", "BeginDelete", "EndDelete"));
  EXPECT_EQ(OzmECStackThreadGuard_tc<OzmECEndCreate_c>::GetStackTop(), 0);
}
