// The shape data cache across threads and requests: deliveries from a producer's own thread and to a
// requester on another thread travel through the owners' queues; equal requests share one production;
// stale deliveries give the production up so that it can start again; property requests for another
// element type are answered with converted copies, made once; the request log empties when every request
// has been answered.

#include "0_BasicTypes/OzmShape/OzmShapeDataCache.h"

#include "0_BasicTypes/OzmDataFlowInputEvents.h"
#include "0_BasicTypes/OzmInputDescriptors.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyDataEvents.h"
#include "0_BasicTypes/OzmPropertyBase.h"
#include "4_ObjectModel/OzmBaseLibraryTypes.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjType.h"
#include "OzmLib/4_ObjectModel/OzmObjModelTestSupport.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

namespace {

constexpr int64_t c_nMainThread = 5353;
constexpr int64_t c_nOtherThread = 5354;

// A property whose production the test decides.
class TestProperty_c : public OzmObj_tc<TestProperty_c, OzmPropertyBase_c>
{
public:
  bool IsReadyToProduce() override { return true; }
  int32_t nProduced = 0;
  std::vector<int32_t> lnAskedTypes; // from the produce context
  bool isDeliverAtOnce = true;
  double rValue = 1.5;
  std::vector<uint64_t> vJobHashes; // productions left to a job
};

class TestConsumer_c : public OzmObj_tc<TestConsumer_c>
{
};

struct Delivered_s
{
  int64_t nConsumer;
  uint64_t uHash;
  int32_t eType;
  double rFirst;
};
std::vector<Delivered_s> g_vDelivered; // written on the consumers' threads, one at a time

OzmShapeDataCache_c &Cache()
{
  return *OzmShapeDataCache_c::GetInstance();
}

OzmFullObjID_g KeyOf(OzmObj_c *p)
{
  return OzmFullObjID_g(OzmObj_GetCurrentThreadID(), p->oSelf);
}

void MakeRecord(OzmPropertyData_c &r, double rValue)
{
  r.Initialize(eOzmPropertyTypeFloat, eOzmGeometricInterpretationVertex, 3, 1, 0, 0, true);
  r.FillValueR64(nullptr, 0, 3, rValue);
}

void OnProduce(OzmObj_c *pObj, OzmEC_c *pContext)
{
  auto *p = static_cast<TestProperty_c *>(pObj);
  auto *e = static_cast<OzmECRequestProduceAsAllInputsAvailable_c *>(pContext);
  ++p->nProduced;
  if (auto *pContext = dynamic_cast<const OzmRequestProducePropertyContext_c *>(e->pPayload.get()))
    p->lnAskedTypes = pContext->lnTypes;
  if (!p->isDeliverAtOnce) {
    p->vJobHashes.push_back(e->uContentsHash);
    e->uJobID = 0;
    return;
  }
  OzmPropertyData_c cData("test");
  MakeRecord(cData, p->rValue);
  Cache().DeliverPropertyData(KeyOf(p), e->iPart, e->uContentsHash, cData);
}

void OnDelivered(OzmObj_c *pObj, OzmEC_c *pContext)
{
  auto *e = static_cast<OzmECDeliverPropertyData_c *>(pContext);
  bool isUndefined = false;
  g_vDelivered.push_back({pObj->oSelf, e->uContentsHash, e->cPropertyData.GetType(),
                          e->cPropertyData.GetValueAsDouble(&isUndefined, nullptr, 0)});
}

class OzmShapeDataCacheThreadTest : public OzmObjModelTest
{
protected:
  void SetUp() override
  {
    OzmObjModelTest::SetUp();
    OzmObjList_CreateThreadTable(c_nMainThread);
    OzmObjModel_RegisterBaseLibraryTypes();
    OzmPropertyDataEvents_RegisterTypes();
    OzmDataFlowInputEvents_RegisterTypes();
    uProperty = OzmObj_RegisterClass<TestProperty_c, OzmPropertyBase_c>("OzmProperty", "OzmObj", "P", "Ps",
                                                                        "", nullptr);
    uConsumer =
        OzmObj_RegisterClass<TestConsumer_c, OzmObj_c>("TestConsumer", "OzmObj", "C", "Cs", "", nullptr);
    OzmShapeDataCache_RegisterTypes();
    OzmObjType_SetEventHandlerByID(uProperty, OzmECRequestProduceAsAllInputsAvailable_c::GetEventType(),
                                   &OnProduce);
    OzmObjType_SetEventHandlerByID(uConsumer, OzmECDeliverPropertyData_c::GetEventType(), &OnDelivered);
    g_vDelivered.clear();
    OzmShapeDataRequestLog_c::Clear();
  }
  void TearDown() override
  {
    Cache().Shutdown();
    OzmObjList_DestroyThreadTable();
    OzmShapeDataCache_UnregisterTypes();
    OzmObjModelTest::TearDown();
  }

  TestProperty_c *Target(uint64_t uHash, int32_t ePolicy = eOzmCachePolicyKeepLastInMemory)
  {
    auto *p = static_cast<TestProperty_c *>(OzmObj_Create(nullptr, uProperty, {.isNotify = false}));
    p->eMemoryCachePolicy = ePolicy;
    p->uCurrentContentsHash = uHash;
    Cache().RegisterPart(p, 0);
    return p;
  }
  OzmObj_c *Consumer() const { return OzmObj_Create(nullptr, uConsumer, {.isNotify = false}); }
  static OzmPropertyRequest_c Request(OzmObj_c *pConsumer, uint64_t uHash, int32_t eInputType = 0)
  {
    OzmPropertyRequest_c o;
    o.gRequester = KeyOf(pConsumer);
    o.uHash = uHash;
    o.cName.Assign("test request");
    o.ePropertyTypeRequirement = eInputType;
    return o;
  }

  uint16_t uProperty = 0, uConsumer = 0;
};

} // namespace

TEST_F(OzmShapeDataCacheThreadTest, DeliveryToARequesterOnAnotherThread)
{
  TestProperty_c *pTarget = Target(0x77);
  const OzmFullObjID_g gTarget = KeyOf(pTarget);
  std::promise<void> oRequested, oServed;
  std::future<void> fServed = oServed.get_future();
  std::vector<Delivered_s> vSeen;
  int64_t nConsumer = -1;
  std::thread oOther([&] {
    OzmObjList_CreateThreadTable(c_nOtherThread);
    OzmObj_c *pConsumer = Consumer();
    nConsumer = pConsumer->oSelf;
    EXPECT_TRUE(Cache().RequestPropertyData(gTarget, 0, Request(pConsumer, 0x77), false)) << "queued there";
    oRequested.set_value();
    fServed.wait();
    EXPECT_GT(Cache().GetQueuedCount(), 0) << "the answer waits for this thread's step";
    Cache().ProcessQueued();
    vSeen = g_vDelivered;
    Cache().Shutdown();
    OzmObjList_DestroyThreadTable();
  });
  oRequested.get_future().wait();
  EXPECT_EQ(pTarget->nProduced, 0) << "nothing before the owner's step";
  EXPECT_EQ(Cache().GetQueuedCount(), 1);
  Cache().ProcessQueued();
  EXPECT_EQ(pTarget->nProduced, 1);
  EXPECT_EQ(Cache().GetCachedHash(pTarget, 0), 0x77u);
  EXPECT_TRUE(g_vDelivered.empty()) << "not on this thread";
  oServed.set_value();
  oOther.join();
  ASSERT_EQ(vSeen.size(), 1u);
  EXPECT_EQ(vSeen[0].nConsumer, nConsumer);
  EXPECT_EQ(vSeen[0].uHash, 0x77u);
  EXPECT_EQ(vSeen[0].rFirst, 1.5);
  EXPECT_TRUE(OzmShapeDataRequestLog_c::IsRenderingEquilibrium());
}

TEST_F(OzmShapeDataCacheThreadTest, AJobOnAnotherThreadDeliversThroughTheQueue)
{
  TestProperty_c *pTarget = Target(0x31);
  pTarget->isDeliverAtOnce = false;
  OzmObj_c *pA = Consumer(), *pB = Consumer();
  ASSERT_TRUE(Cache().RequestPropertyData(KeyOf(pTarget), 0, Request(pA, 0x31), true));
  // The same request again, and another requester's: one production serves them.
  ASSERT_TRUE(Cache().RequestPropertyData(KeyOf(pTarget), 0, Request(pA, 0x31), true));
  ASSERT_TRUE(Cache().RequestPropertyData(KeyOf(pTarget), 0, Request(pB, 0x31), true));
  EXPECT_EQ(pTarget->nProduced, 1);
  EXPECT_EQ(Cache().FindEntry(pTarget, 0)->GetProcessedRequestCount(), 2);
  EXPECT_EQ(OzmShapeDataRequestLog_c::GetLineCount(0x31), 1) << "logged when its production started";

  const OzmFullObjID_g gTarget = KeyOf(pTarget);
  std::thread oJob([&] {
    OzmPropertyData_c cData("job");
    MakeRecord(cData, 4.0);
    EXPECT_TRUE(Cache().DeliverPropertyData(gTarget, 0, 0x31, cData));
  });
  oJob.join();
  EXPECT_EQ(Cache().GetCachedHash(pTarget, 0), 0u) << "waits for the owner's step";
  Cache().ProcessQueued();
  EXPECT_EQ(Cache().GetCachedHash(pTarget, 0), 0x31u);
  ASSERT_EQ(g_vDelivered.size(), 2u);
  EXPECT_EQ(g_vDelivered[0].rFirst, 4.0);
  EXPECT_EQ(pTarget->nProduced, 1);
  EXPECT_TRUE(OzmShapeDataRequestLog_c::IsRenderingEquilibrium());
}

TEST_F(OzmShapeDataCacheThreadTest, AStaleDeliveryIsDroppedAndTheNextRequestProducesAgain)
{
  TestProperty_c *pTarget = Target(0x10);
  pTarget->isDeliverAtOnce = false;
  OzmObj_c *pA = Consumer();
  Cache().RequestPropertyData(KeyOf(pTarget), 0, Request(pA, 0x10), true);
  RegisteredPropertyBaseData_c *pEntry = Cache().FindEntry(pTarget, 0);
  EXPECT_EQ(pEntry->uProductionHash, 0x10u);
  // A job of the owning thread answers with another hash after the dispatch: dropped, production cleared.
  OzmPropertyData_c cData("job");
  MakeRecord(cData, 2.0);
  EXPECT_FALSE(Cache().DeliverPropertyData(KeyOf(pTarget), 0, 0x0F, cData));
  EXPECT_EQ(pEntry->uProductionHash, 0u);
  pTarget->isDeliverAtOnce = true;
  Cache().UpdateRegisteredData(pTarget, 0);
  EXPECT_EQ(pTarget->nProduced, 2) << "produced again for the accepted request";
  EXPECT_EQ(Cache().GetCachedHash(pTarget, 0), 0x10u);
  ASSERT_EQ(g_vDelivered.size(), 1u);

  // From another thread: the older hash arrives while a newer one is in production.
  pTarget->isDeliverAtOnce = false;
  pTarget->uCurrentContentsHash = 0x20;
  Cache().RequestPropertyData(KeyOf(pTarget), 0, Request(pA, 0x20), true);
  EXPECT_EQ(pEntry->uProductionHash, 0x20u);
  const OzmFullObjID_g gTarget = KeyOf(pTarget);
  std::thread([&] { Cache().DeliverPropertyData(gTarget, 0, 0x10, cData); }).join();
  Cache().ProcessQueued();
  EXPECT_EQ(Cache().GetCachedHash(pTarget, 0), 0x10u) << "the old data is not replaced";
  EXPECT_EQ(pTarget->nProduced, 4) << "production given up and started again at the step";
}

TEST_F(OzmShapeDataCacheThreadTest, RequestsForAnotherElementTypeGetConvertedCopies)
{
  TestProperty_c *pTarget = Target(0x55);
  OzmObj_c *pA = Consumer();
  const int32_t eDoubleInput = eOzmInputPropertyTypeDoubleScalarProperty,
                eIntInput = eOzmInputPropertyTypeIntScalarProperty;
  ASSERT_TRUE(Cache().RequestPropertyData(KeyOf(pTarget), 0, Request(pA, 0x55, eDoubleInput), true));
  ASSERT_EQ(g_vDelivered.size(), 1u);
  EXPECT_EQ(pTarget->lnAskedTypes, std::vector<int32_t>{eOzmPropertyTypeDouble}) << "the producer is told";
  EXPECT_EQ(g_vDelivered[0].eType, eOzmPropertyTypeDouble);
  EXPECT_EQ(g_vDelivered[0].rFirst, 1.5);
  EXPECT_EQ(pTarget->nProduced, 1);
  auto *pEntry = static_cast<RegisteredPropertyData_c *>(Cache().FindEntry(pTarget, 0));
  EXPECT_NE(pEntry->GetConvertedCopies().FindPropertyData("R64"), nullptr);
  EXPECT_EQ(pTarget->uContentsHashOnDisk, 0u);

  // The same requester asking for Int32 makes another request (the element type counts); the R64 copy
  // is served from the cache.
  ASSERT_TRUE(Cache().RequestPropertyData(KeyOf(pTarget), 0, Request(pA, 0x55, eIntInput), true));
  ASSERT_TRUE(Cache().RequestPropertyData(KeyOf(pTarget), 0, Request(pA, 0x55, eDoubleInput), true));
  ASSERT_EQ(g_vDelivered.size(), 3u);
  EXPECT_EQ(g_vDelivered[1].eType, eOzmPropertyTypeInt32);
  EXPECT_EQ(g_vDelivered[1].rFirst, 1.0);
  EXPECT_EQ(g_vDelivered[2].eType, eOzmPropertyTypeDouble);
  EXPECT_EQ(pTarget->nProduced, 1);
  EXPECT_TRUE(OzmShapeDataRequestLog_c::IsRenderingEquilibrium());

  // Conversions in the cache itself, for the types a set names.
  Cache().ProduceSupplementaryDataInCache(pTarget, 0, 1u << eOzmPropertyTypeUInt8);
  EXPECT_NE(pEntry->GetConvertedCopies().FindPropertyData("U8"), nullptr);
}

TEST_F(OzmShapeDataCacheThreadTest, PostedObjectsTakeTheirEntriesAlongAndSuspensionQueuesWork)
{
  TestProperty_c *pTarget = Target(0x66);
  Cache().TouchPart(pTarget, 0);
  ASSERT_EQ(Cache().GetCachedHash(pTarget, 0), 0x66u);
  const int64_t nPostedID = 424242;
  Cache().DetachForPost(pTarget, nPostedID);
  EXPECT_EQ(Cache().GetEntryCount(), 0) << "in transit";
  uint64_t uCachedThere = 0;
  int32_t nEntriesThere = 0;
  std::thread oOther([&] {
    OzmObjList_CreateThreadTable(c_nOtherThread);
    auto *pArrived = static_cast<TestProperty_c *>(OzmObj_Create(nullptr, uProperty, {.isNotify = false}));
    pArrived->uCurrentContentsHash = 0x66;
    Cache().AttachAfterPost(pArrived, c_nMainThread, nPostedID);
    nEntriesThere = Cache().GetEntryCount();
    uCachedThere = Cache().GetCachedHash(pArrived, 0);
    Cache().Shutdown();
    OzmObjList_DestroyThreadTable();
  });
  oOther.join();
  EXPECT_EQ(nEntriesThere, 1);
  EXPECT_EQ(uCachedThere, 0x66u) << "the data came along, under the new id";

  TestProperty_c *p = Target(0x70, eOzmCachePolicyKeepUpdatedInMemory);
  Cache().Suspend();
  Cache().UpdateRegisteredData(p, 0);
  EXPECT_EQ(p->nProduced, 0) << "queued while suspended";
  EXPECT_EQ(Cache().GetQueuedCount(), 1);
  Cache().Resume();
  EXPECT_EQ(p->nProduced, 1);
  EXPECT_EQ(Cache().GetCachedHash(p, 0), 0x70u);
}
