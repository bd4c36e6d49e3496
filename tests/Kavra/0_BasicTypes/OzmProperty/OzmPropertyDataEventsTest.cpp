// The property data events: their context types, events and published members, their removal, the fields
// of fresh contexts, clone and object-text round trips of the published fields, and the per-thread slots
// of the contents-hash computation.

#include "0_BasicTypes/OzmProperty/OzmPropertyDataEvents.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmBaseLibraryTypes.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjCategory.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjStore.h"
#include "4_ObjectModel/OzmObjStoreParser.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "OzmLib/4_ObjectModel/OzmObjModelTestSupport.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

class OzmPropertyDataEventsTest : public OzmObjModelTest
{
protected:
  void SetUp() override
  {
    OzmObjModelTest::SetUp();
    OzmObjList_CreateThreadTable(4711);
    OzmObjModel_RegisterBaseLibraryTypes();
    OzmPropertyDataEvents_RegisterTypes();
  }
  void TearDown() override
  {
    OzmObjList_DestroyThreadTable();
    OzmObjModelTest::TearDown();
  }

  template <typename EC> static EC *Create()
  {
    return dynamic_cast<EC *>(OzmObj_Create(nullptr, EC::GetStaticOzmObjType(), {.isNotify = false}));
  }
};

struct Member_s
{
  const char *szName, *szValueType, *szDisplayName, *szDescription;
  int64_t nOffset;
};

struct EventCase_s
{
  const char *szEvent, *szBase;
  uint16_t uType, uEvent;
  uint32_t uSize;
  std::vector<Member_s> vMembers;
};

std::vector<EventCase_s> EventCases()
{
  typedef OzmECDeliverPropertyData_c Deliver;
  typedef OzmECUpdatePropertyBasePercentageComplete_c Progress;
  return {
      {"ContentsHashChanged",
       "OzmEC",
       OzmECContentsHashChanged_c::GetStaticOzmObjType(),
       OzmECContentsHashChanged_c::GetEventType(),
       sizeof(OzmECContentsHashChanged_c),
       {}},
      {"CalculateContentsHash",
       "OzmEC",
       OzmECCalculateContentsHash_c::GetStaticOzmObjType(),
       OzmECCalculateContentsHash_c::GetEventType(),
       sizeof(OzmECCalculateContentsHash_c),
       {}},
      {"NotifyPropertyBaseDataInvalidated",
       "OzmEC",
       OzmECNotifyPropertyBaseDataInvalidated_c::GetStaticOzmObjType(),
       OzmECNotifyPropertyBaseDataInvalidated_c::GetEventType(),
       sizeof(OzmECNotifyPropertyBaseDataInvalidated_c),
       {}},
      {"PropertyMetaDataDeliveredToSelf",
       "OzmEC",
       OzmECPropertyMetaDataDeliveredToSelf_c::GetStaticOzmObjType(),
       OzmECPropertyMetaDataDeliveredToSelf_c::GetEventType(),
       sizeof(OzmECPropertyMetaDataDeliveredToSelf_c),
       {}},
      {"RequestPropertyData",
       "OzmECTwoWay",
       OzmECRequestPropertyData_c::GetStaticOzmObjType(),
       OzmECRequestPropertyData_c::GetEventType(),
       sizeof(OzmECRequestPropertyData_c),
       {{"uContentsHash", "U64", "Property hash",
         "This property defines the hash value of the property data which should be produced",
         (int64_t)offsetof(OzmECRequestPropertyData_c, uContentsHash)}}},
      {"DeliverPropertyData",
       "OzmEC",
       Deliver::GetStaticOzmObjType(),
       Deliver::GetEventType(),
       sizeof(Deliver),
       {{"gFrom", "OzmFullObjID", "From", "This property describes who the property data was sent from",
         (int64_t)offsetof(Deliver, gFrom)},
        {"uContentsHash", "U64", "Hash value",
         "This property contains the property data hash value which corresponds to the  data",
         (int64_t)offsetof(Deliver, uContentsHash)},
        {"iPart", "I32", "Part", "This property contains the property part that is delivered",
         (int64_t)offsetof(Deliver, iPart)}}},
      {"NotifyPropertyMetaDataChanged",
       "OzmEC",
       OzmECNotifyPropertyMetaDataChanged_c::GetStaticOzmObjType(),
       OzmECNotifyPropertyMetaDataChanged_c::GetEventType(),
       sizeof(OzmECNotifyPropertyMetaDataChanged_c),
       {}},
      {"UpdatePropertyBasePercentageComplete",
       "OzmEC",
       Progress::GetStaticOzmObjType(),
       Progress::GetEventType(),
       sizeof(Progress),
       {{"uContentsHash", "U64", "Hash value",
         "This property contains the hash value of the data whose progress is updated",
         (int64_t)offsetof(Progress, uContentsHash)},
        {"rCompleteFactor", "R32", "Percentage complete",
         "This property contains the updated percentage complete for the data production",
         (int64_t)offsetof(Progress, rCompleteFactor)}}},
  };
}

} // namespace

TEST_F(OzmPropertyDataEventsTest, RegistersContextTypesEventsAndMembersInOrder)
{
  const int32_t nBehavior = OzmSubObjType_FindOzmSubObjCategory("Behavior");
  ASSERT_GT(nBehavior, 0);
  uint16_t uPreviousType = 0, uPreviousEvent = 0;
  for (const EventCase_s &c : EventCases()) {
    SCOPED_TRACE(c.szEvent);
    const std::string sType = std::string("OzmEC") + c.szEvent;
    ASSERT_NE(c.uType, 0);
    EXPECT_GT(c.uType, uPreviousType) << "registered in the fixed order";
    EXPECT_GT(c.uEvent, uPreviousEvent);
    uPreviousType = c.uType;
    uPreviousEvent = c.uEvent;
    EXPECT_EQ(OzmObjType_FindIDByName(sType.c_str(), 1), c.uType);
    const OzmObjType_c *pType = OzmObjType_GetObjType(c.uType);
    EXPECT_STREQ(pType->GetBaseType()->GetName(), c.szBase);
    EXPECT_STREQ(pType->GetDisplayName(), sType.c_str());
    EXPECT_STREQ(pType->GetPluralDisplayName(), sType.c_str());
    EXPECT_STREQ(pType->GetDescription(), "");
    EXPECT_STREQ(pType->GetCategoryName(), "ProxyLib");
    EXPECT_EQ(pType->GetObjectSize(), c.uSize);

    const OzmEventType_c *pEvent = OzmEventType_GetRecord(c.uEvent);
    ASSERT_NE(pEvent, nullptr);
    EXPECT_EQ(OzmEventType_FindIDByName(c.szEvent, 1), c.uEvent);
    EXPECT_EQ(pEvent->uContextTypeID, c.uType);
    const uint16_t uTwin = OzmEventType_GetRelayEventType(c.uEvent);
    ASSERT_NE(uTwin, 0);
    EXPECT_EQ(OzmEventType_FindIDByName((std::string("Relay") + c.szEvent).c_str(), 1), uTwin);
    EXPECT_EQ(OzmEventType_GetRecord(uTwin)->uContextTypeID, c.uType);

    // The class's own members follow in registration order with their texts.
    int32_t nPreviousIndex = -1;
    for (const Member_s &m : c.vMembers) {
      SCOPED_TRACE(m.szName);
      const int32_t nIndex = pType->FindSubObjIndex(m.szName);
      ASSERT_GE(nIndex, 0);
      EXPECT_GT(nIndex, nPreviousIndex);
      nPreviousIndex = nIndex;
      const OzmSubObjType_c *pMember = pType->GetSubObj(nIndex);
      EXPECT_STREQ(OzmObjType_GetObjType(pMember->GetTypeID())->GetName(), m.szValueType);
      EXPECT_STREQ(pMember->GetDisplayName(), m.szDisplayName);
      EXPECT_STREQ(pMember->GetDescription(), m.szDescription);
      EXPECT_EQ(pMember->GetOffset(), m.nOffset);
      EXPECT_EQ(pMember->GetFlags(), 0u);
      EXPECT_EQ(pMember->GetCategory(), nBehavior);
    }
    // The "Alloc" handler makes an object of the class.
    OzmObj_c *pObj = OzmObj_Create(nullptr, c.uType, {.isNotify = false});
    ASSERT_NE(pObj, nullptr);
    EXPECT_EQ(pObj->GetOzmObjType(), c.uType);
    OzmObj_DeleteOzmObj(pObj, 0);
  }
  // The three slots exist from the registration on, even on a thread that never computed a hash.
  const char *aNames[] = {
      OzmECCalculateContentsHash_GetOzmTLSOzmEC()->GetName(),
      OzmECContentsHashChanged_GetOzmTLSOzmECStack()->GetName(),
      OzmECContentsHashChanged_GetOzmTLSStackTop()->GetName(),
  };
  EXPECT_STREQ(aNames[0], "OzmECThreadGuard_tc GetOzmTLSOzmEC(): OzmECCalculateContentsHash");
  EXPECT_STREQ(aNames[1], "OzmECStackThreadGuard_tc GetOzmTLSOzmECStack(): OzmECContentsHashChanged");
  EXPECT_STREQ(aNames[2], "OzmECStackThreadGuard_tc GetOzmTLSStackTop(): OzmECContentsHashChanged");
  void *apOther[3] = {};
  std::thread([&] {
    apOther[0] = OzmECCalculateContentsHash_GetOzmTLSOzmEC()->Get();
    apOther[1] = OzmECContentsHashChanged_GetOzmTLSOzmECStack()->Get();
    apOther[2] = OzmECContentsHashChanged_GetOzmTLSStackTop()->Get();
  }).join();
  EXPECT_EQ(apOther[0], nullptr);
  EXPECT_EQ(apOther[1], nullptr);
  EXPECT_EQ(apOther[2], nullptr);

  // Removal takes the context types, the events and their twins.
  OzmPropertyDataEvents_UnregisterTypes();
  for (const EventCase_s &c : EventCases()) {
    SCOPED_TRACE(c.szEvent);
    EXPECT_EQ(c.uType, 0) << "the class forgot its type";
    EXPECT_EQ(c.uEvent, 0);
    EXPECT_EQ(OzmObj_FindRegisteredTypeID((std::string("OzmEC") + c.szEvent).c_str()), 0);
    EXPECT_EQ(OzmEventType_FindIDByName(c.szEvent, 1), 0);
    EXPECT_EQ(OzmEventType_FindIDByName((std::string("Relay") + c.szEvent).c_str(), 1), 0);
  }
}

TEST_F(OzmPropertyDataEventsTest, FreshContextsHoldTheirInitialFields)
{
  OzmECDeliverPropertyData_c oDeliver;
  EXPECT_EQ(oDeliver.uContentsHash, 0u);
  EXPECT_EQ(oDeliver.gFrom.nThreadID, -1);
  EXPECT_EQ(oDeliver.gFrom.nObjID, -1);
  EXPECT_EQ(oDeliver.iPart, 0);
  EXPECT_EQ(oDeliver.cPropertyData.GetType(), eOzmPropertyTypeUInt8);
  EXPECT_EQ(oDeliver.cPropertyData.GetCount(), 0);
  EXPECT_EQ(oDeliver.cPropertyData.GetComponentCount(), 1);
  EXPECT_EQ(oDeliver.cPropertyData.GetGeometricInterpretation(), eOzmGeometricInterpretationNone);
  EXPECT_EQ(oDeliver.cPropertyData.GetOwningProperty(), nullptr);
  EXPECT_EQ(oDeliver.cPropertyData.GetList().GetOwnerRecord(), &oDeliver.cPropertyData);
  EXPECT_EQ(oDeliver.cPropertyData.GetFlag(0), 0);
  EXPECT_EQ(oDeliver.cPropertyData.GetFlag(1), 0);
  EXPECT_EQ(oDeliver.eOriginalEventType, OzmECDeliverPropertyData_c::GetEventType());

  OzmECRequestPropertyData_c oRequest;
  EXPECT_EQ(oRequest.uContentsHash, 0u);
  EXPECT_TRUE(oRequest.gReplyTo.IsNull());
  EXPECT_TRUE(oRequest.cText.IsEmpty());
  const OzmInputPropertyDescriptor_c &d = oRequest.oRequestedData;
  EXPECT_TRUE(d.cName.IsEmpty() && d.cVisibleName.IsEmpty() && d.cDescription.IsEmpty());
  EXPECT_EQ(d.isOptionalInput, 0);
  EXPECT_EQ(d.isRequiresMetadataForConfiguration, 0) << "a request needs no metadata";
  EXPECT_EQ(d.eProcessorPreference, 0);
  EXPECT_EQ(d.ePropertyType, 0);
  EXPECT_EQ(d.isAllowConversion, 1);
  EXPECT_EQ(d.isUnrollActiveElementSet, 1);
  EXPECT_EQ(OzmInputPropertyDescriptor_c().isRequiresMetadataForConfiguration, 1)
      << "the descriptor's own default";

  OzmECNotifyPropertyBaseDataInvalidated_c oInvalidated;
  EXPECT_EQ(oInvalidated.uContentsHash, 0u);
  EXPECT_TRUE(oInvalidated.gObject.IsNull());
  EXPECT_EQ(oInvalidated.gObject.nThreadID, -1);
  EXPECT_TRUE(oInvalidated.uFlags & OZMOBJ_SYSTEM_ONLY);
  EXPECT_FALSE(oDeliver.uFlags & OZMOBJ_SYSTEM_ONLY);

  EXPECT_EQ(OzmECContentsHashChanged_c().uContentsHash, 0u);
  EXPECT_EQ(OzmECCalculateContentsHash_c().puContentsHash, nullptr);
  OzmECUpdatePropertyBasePercentageComplete_c oProgress;
  EXPECT_EQ(oProgress.uContentsHash, 0u);
  EXPECT_EQ(oProgress.rCompleteFactor, 0.0f);

  // A copy of a delivery holds its own copy of the record.
  oDeliver.cPropertyData.Initialize(eOzmPropertyTypeFloat, eOzmGeometricInterpretationVertex, 3, 1, 0, 0,
                                    true);
  oDeliver.cPropertyData.SetValueR64(nullptr, 1, 2.5);
  oDeliver.uContentsHash = 77;
  oDeliver.iPart = 2;
  OzmECDeliverPropertyData_c oCopy(oDeliver);
  oDeliver.cPropertyData.SetValueR64(nullptr, 1, 9.0);
  bool isUndefined = false;
  EXPECT_EQ(oCopy.cPropertyData.GetValueAsDouble(&isUndefined, nullptr, 1), 2.5);
  EXPECT_EQ(oCopy.cPropertyData.GetCount(), 3);
  EXPECT_EQ(oCopy.uContentsHash, 77u);
  EXPECT_EQ(oCopy.iPart, 2);
  EXPECT_EQ(oCopy.cPropertyData.GetList().GetOwnerRecord(), &oCopy.cPropertyData);
}

// The published fields reach the members through the object text and survive cloning and a written text
// read back.
TEST_F(OzmPropertyDataEventsTest, PublishedFieldsSurviveTextAndClone)
{
  struct Case
  {
    const char *szName;
    uint16_t uType;
    const char *szText; // assigns every published member
    std::function<std::vector<std::string>(OzmObj_c *)> fnFields;
  };
  auto Deliver = [](OzmObj_c *p) {
    auto *e = dynamic_cast<OzmECDeliverPropertyData_c *>(p);
    return std::vector<std::string>{std::to_string(e->gFrom.nThreadID), std::to_string(e->gFrom.nObjID),
                                    std::to_string(e->uContentsHash), std::to_string(e->iPart)};
  };
  auto Request = [](OzmObj_c *p) {
    auto *e = dynamic_cast<OzmECRequestPropertyData_c *>(p);
    return std::vector<std::string>{std::to_string(e->uContentsHash)};
  };
  auto Progress = [](OzmObj_c *p) {
    auto *e = dynamic_cast<OzmECUpdatePropertyBasePercentageComplete_c *>(p);
    return std::vector<std::string>{std::to_string(e->uContentsHash), std::to_string(e->rCompleteFactor)};
  };
  const Case lCases[] = {
      {"delivery", OzmECDeliverPropertyData_c::GetStaticOzmObjType(), nullptr, Deliver},
      {"request", OzmECRequestPropertyData_c::GetStaticOzmObjType(), "uContentsHash = 18446744073709551615;",
       Request},
      {"progress", OzmECUpdatePropertyBasePercentageComplete_c::GetStaticOzmObjType(),
       "uContentsHash = 12345678901234; rCompleteFactor = 0.25;", Progress},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    OzmObj_c *pSource = OzmObj_Create(nullptr, c.uType, {.isNotify = false});
    ASSERT_NE(pSource, nullptr);
    std::vector<std::string> vExpected;
    if (c.szText) {
      std::string sText = c.szText;
      OzmObjStore_ParseText(pSource, sText.data(), "test.txt", true, 0, true, false, nullptr, nullptr);
    } else {
      // The full id is written by the object text in its own form; set it directly.
      auto *e = dynamic_cast<OzmECDeliverPropertyData_c *>(pSource);
      e->gFrom.Set(OzmObj_GetCurrentThreadID(), 4321);
      e->uContentsHash = 0x8000000000000001ull;
      e->iPart = -3;
    }
    vExpected = c.fnFields(pSource);
    EXPECT_NE(vExpected, c.fnFields(OzmObj_Create(nullptr, c.uType, {.isNotify = false})))
        << "the text set every field";

    OzmObj_c *pClone = OzmObj_CloneOzmObj(nullptr, nullptr, pSource, false, 0, 0);
    ASSERT_NE(pClone, nullptr);
    EXPECT_EQ(c.fnFields(pClone), vExpected) << "clone";

    OzmString_c cText;
    OzmObjStore_WriteObjText(&cText, "", pSource, "Children", true);
    std::string sWritten(cText.GetNonNullBuffer(), (size_t)cText.GetSize());
    OzmObj_c *pRead = OzmObj_Create(nullptr, c.uType, {.isNotify = false});
    // Only the member lines of the written text go into the fresh object.
    const size_t nOpen = sWritten.find('{'), nClose = sWritten.rfind('}');
    ASSERT_NE(nOpen, std::string::npos);
    std::string sMembers = sWritten.substr(nOpen + 1, nClose - nOpen - 1);
    OzmObjStore_ParseText(pRead, sMembers.data(), "test.txt", true, 0, true, false, nullptr, nullptr);
    EXPECT_EQ(c.fnFields(pRead), vExpected) << sWritten;
  }
}

TEST_F(OzmPropertyDataEventsTest, HashCalculationsReuseOneEventPerThreadAndNestSafely)
{
  uint64_t uOuter = 0, uInner = 0;
  OzmECCalculateContentsHash_c *pFirst = nullptr;
  {
    OzmECCalculateContentsHashScope oOuter;
    pFirst = oOuter.Get();
    EXPECT_FALSE(oOuter.IsNested());
    EXPECT_EQ(OzmECCalculateContentsHash_GetOzmTLSOzmEC()->Get() != nullptr, true);
    oOuter.Get()->puContentsHash = &uOuter;
    {
      // A calculation started by a handler of the outer one.
      OzmECCalculateContentsHashScope oInner;
      EXPECT_TRUE(oInner.IsNested());
      EXPECT_NE(oInner.Get(), pFirst);
      oInner.Get()->puContentsHash = &uInner;
      oInner.Get()->SetContentsHash(22);
    }
    oOuter.Get()->SetContentsHash(11);
    EXPECT_EQ(pFirst->puContentsHash, &uOuter) << "the nested calculation left the outer event alone";
  }
  EXPECT_EQ(uOuter, 11u);
  EXPECT_EQ(uInner, 22u);
  EXPECT_EQ(pFirst->puContentsHash, nullptr) << "reset after use";
  pFirst->SetContentsHash(5); // no target: nothing written
  {
    OzmECCalculateContentsHashScope oAgain;
    EXPECT_EQ(oAgain.Get(), pFirst) << "the thread's event is reused";
    EXPECT_FALSE(oAgain.IsNested());
  }
  OzmECCalculateContentsHash_c *pOtherThread = nullptr;
  std::thread([&] {
    OzmECCalculateContentsHashScope oScope;
    pOtherThread = oScope.Get();
  }).join();
  EXPECT_NE(pOtherThread, pFirst) << "each thread has its own";
}

TEST_F(OzmPropertyDataEventsTest, HashChangedEventsStackByNestingDepth)
{
  EXPECT_EQ(OzmECContentsHashChanged_GetStackLength(), 0);
  OzmECContentsHashChanged_c *apFirst[3] = {};
  {
    OzmECContentsHashChangedScope o0;
    o0.Get()->uContentsHash = 100;
    {
      OzmECContentsHashChangedScope o1;
      o1.Get()->uContentsHash = 200;
      {
        OzmECContentsHashChangedScope o2;
        apFirst[2] = o2.Get();
        EXPECT_EQ(OzmECContentsHashChanged_GetStackTop(), 3);
      }
      apFirst[1] = o1.Get();
      EXPECT_EQ(o1.Get()->uContentsHash, 200u);
      EXPECT_EQ(OzmECContentsHashChanged_GetStackTop(), 2);
    }
    apFirst[0] = o0.Get();
    EXPECT_EQ(o0.Get()->uContentsHash, 100u) << "nested sends use distinct events";
  }
  EXPECT_NE(apFirst[0], apFirst[1]);
  EXPECT_NE(apFirst[1], apFirst[2]);
  EXPECT_EQ(OzmECContentsHashChanged_GetStackTop(), 0);
  EXPECT_EQ(OzmECContentsHashChanged_GetStackLength(), 3);
  EXPECT_EQ(apFirst[0]->uContentsHash, 0u) << "reset after the send";
  {
    OzmECContentsHashChangedScope o0;
    OzmECContentsHashChangedScope o1;
    EXPECT_EQ(o0.Get(), apFirst[0]) << "the same depth reuses its event";
    EXPECT_EQ(o1.Get(), apFirst[1]);
  }
  EXPECT_EQ(OzmECContentsHashChanged_GetStackLength(), 3) << "no deeper nesting, no new event";
}
