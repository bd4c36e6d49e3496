// The object-model notification contexts: their registered types, events and members, the defaults their
// "EndCreate" handlers set, the reusable edit-mode contexts, and the worker-thread object.

#include "OzmLifecycleTestSupport.h"

#include <gmock/gmock.h>

#include "3_Collections/OzmString.h"

TEST_F(OzmLifecycleTest, ContextTypesAndEventsAreRegisteredInOrder)
{
  const char *aszEvents[] = {"OzmObjAdding",      "OzmObjAdded",
                             "OzmObjRemoving",    "OzmObjRemoved",
                             "ResolveIDConflict", "ObjectsPosted",
                             "GenericMessage",    "NotifyChangeInChild",
                             "CollectionChanged", "CloneSerializationContextList",
                             "EnteringEditMode",  "ExitingEditMode"};
  uint16_t uPrevious = 0;
  for (const char *szEvent : aszEvents) {
    SCOPED_TRACE(szEvent);
    const OzmEventType_c *pEvent = OzmEventType_FindRecordByName(szEvent, 0);
    const OzmObjType_c *pType = OzmObjType_GetObjType(pEvent->uContextTypeID);
    ASSERT_NE(pType, nullptr);
    EXPECT_EQ(std::string(pType->GetName()), std::string("OzmEC") + szEvent);
    EXPECT_STREQ(pType->GetCategoryName(), "ProxyLib");
    EXPECT_GT(pType->GetTypeID(), uPrevious) << "ids follow the registration order";
    uPrevious = pType->GetTypeID();
    EXPECT_NE(OzmEventType_FindIDByName((std::string("Relay") + szEvent).c_str(), 1), 0)
        << "with its relay twin";
  }
  EXPECT_STREQ(OzmObjType_GetObjType(OzmECOzmObjWillBeAdded_c::GetStaticOzmObjType())->GetName(),
               "OzmECOzmObjAdding");
  EXPECT_STREQ(OzmObjType_GetObjType(OzmECGenericMessage_c::GetStaticOzmObjType())->GetBaseType()->GetName(),
               "OzmECTwoWay");
  EXPECT_NE(OzmObjType_FindSubObj(OzmECGenericMessage_c::GetStaticOzmObjType(), "ReplyTo"), nullptr)
      << "the reply target comes from the two-way base";
  EXPECT_EQ(
      OzmObjType_GetObjType(OzmECGenericMessage_c::GetStaticOzmObjType())
          ->GetSubObj(
              OzmObjType_GetObjType(OzmECGenericMessage_c::GetStaticOzmObjType())->FindSubObjIndex("Subject"))
          ->GetConstructorPriority(),
      1);
  const OzmObjType_c *pEnum = OzmObjType_GetObjTypeByName("OzmResolveIDConflictMethod");
  ASSERT_NE(pEnum, nullptr);
  EXPECT_STREQ(pEnum->GetDisplayName(), "Resolve id conflict method enumerator");
  int32_t nValues = 0;
  const OzmResolveIDConflictMethodValue_s *pValues = OzmResolveIDConflictMethod_GetValues(&nValues);
  ASSERT_EQ(nValues, 3);
  EXPECT_STREQ(pValues[2].szName, "DiscardNewObject");
  // "GetListItemObjType" has no context type of its own.
  EXPECT_EQ(OzmEventType_FindRecordByName("GetListItemObjType", 0)->uContextTypeID,
            OzmEC_c::GetStaticOzmObjType());
  const OzmECGetListItemObjType_c oAsk;
  EXPECT_EQ(oAsk.GetOzmObjType(), OzmEC_c::GetStaticOzmObjType());
  EXPECT_EQ(oAsk.uResult, 0);
  // Members of kinds that are not registered are left out; the rest are there.
  EXPECT_NE(OzmObjType_FindSubObj(OzmECOzmObjAdded_c::GetStaticOzmObjType(), "Obj"), nullptr);
  EXPECT_NE(OzmObjType_FindSubObj(OzmECExitingEditMode_c::GetStaticOzmObjType(), "ChangedObjects"), nullptr);
}

TEST_F(OzmLifecycleTest, FactoryMadeContextsStartFromTheirDefaults)
{
  auto *pConflict =
      static_cast<OzmECResolveIDConflict_c *>(Create(OzmECResolveIDConflict_c::GetStaticOzmObjType()));
  EXPECT_EQ(pConflict->eResolveMethod, eOzmResolveIDConflictUseNewID);
  EXPECT_EQ(pConflict->oConflictingScopedID, -1);
  EXPECT_GT(pConflict->oNewScopedID, pConflict->GetOzmObjID()) << "a fresh id";
  auto *pPosted = OzmECObjectsPosted_c::Create(77);
  EXPECT_EQ(pPosted->oPostObjectsID, 77);
  auto *pFresh = static_cast<OzmECObjectsPosted_c *>(Create(OzmECObjectsPosted_c::GetStaticOzmObjType()));
  EXPECT_GT(pFresh->oPostObjectsID, 1000000);
  const std::pair<uint16_t, const char *> aNoReference[] = {
      {OzmECNotifyChangeInChild_c::GetStaticOzmObjType(), "ObjectChanged"},
      {OzmECCloneSerializationContextList_c::GetStaticOzmObjType(), "CloneTarget"},
      {OzmECOzmObjRemoved_c::GetStaticOzmObjType(), "Obj"}};
  for (const auto &r : aNoReference) {
    SCOPED_TRACE(r.second);
    OzmObj_c *p = Create(r.first);
    const OzmSubObjType_c *pMember = OzmObjType_FindSubObj(r.first, r.second);
    ASSERT_NE(pMember, nullptr);
    EXPECT_EQ(*reinterpret_cast<int64_t *>((char *)p + pMember->GetOffset()), -1);
    p->Release();
  }
  auto *pMessage = static_cast<OzmECGenericMessage_c *>(Create(OzmECGenericMessage_c::GetStaticOzmObjType()));
  EXPECT_TRUE(pMessage->cSubject.IsEmpty());
  EXPECT_TRUE(pMessage->gReplyTo.IsNull());
  for (OzmObj_c *p : {(OzmObj_c *)pConflict, (OzmObj_c *)pPosted, (OzmObj_c *)pFresh, (OzmObj_c *)pMessage})
    p->Release();
  EXPECT_EQ(OzmObj_GetThreadObjCount(), 0);
}

TEST_F(OzmLifecycleTest, ReusableExitingEditModeContextComesBackEmpty)
{
  TestHolder_c *pOwner = CreateHolder();
  OzmObj_c *pChild = Create(uBase, pOwner);
  static int32_t s_nSeen = -1;
  OzmObjType_SetEventHandler(uHolder, "ExitingEditMode", [](OzmObj_c *, OzmEC_c *p) {
    if (p->PropertyDescriptor) s_nSeen = static_cast<OzmECExitingEditMode_c *>(p)->ChangedObjects.GetCount();
  });
  pOwner->EnterEditMode();
  pChild->SetChangedDuringEditMode(true);
  pOwner->ExitEditMode();
  EXPECT_EQ(s_nSeen, 1);
  OzmECExitingEditMode_c *pReused = OzmECStackThreadGuard_tc<OzmECExitingEditMode_c>::GetStackEntry(0);
  EXPECT_EQ(pReused->ChangedObjects.GetCount(), 0);
  EXPECT_EQ(pReused->PropertyDescriptor, nullptr);
  EXPECT_EQ(OzmECStackThreadGuard_tc<OzmECExitingEditMode_c>::GetStackTop(), 0);
}

TEST_F(OzmLifecycleTest, WorkerThreadObject)
{
  const uint16_t uWorker = OzmObjType_FindIDByName("OzmWorkerThreadObj", 0);
  EXPECT_STREQ(OzmObjType_GetObjType(uWorker)->GetDescription(), "This object is for async eventhandling");
  OzmObj_c *pWorker = Create(uWorker);
  ASSERT_NE(dynamic_cast<OzmWorkerThreadObj_c *>(pWorker), nullptr);
  OzmString_c sName;
  pWorker->GetTypeDisplayName(&sName);
  EXPECT_STREQ(sName.GetNonNullBuffer(), "Worker Thread");
  OzmObj_DeleteOzmObj(pWorker, 1);
}
