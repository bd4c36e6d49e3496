// The shape data cache on its own thread: entries per (object, part), production once per contents hash, the
// memory cache policies, requests and their answers, invalidation, the delivery rules, the input and
// readiness checks, job cancellation on a policy change, and work that arrives while an entry is busy.

#include "0_BasicTypes/OzmShape/OzmShapeDataCache.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmDataFlowInputBlock.h"
#include "0_BasicTypes/OzmDataFlowInputEvents.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyConnection.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyDataEvents.h"
#include "0_BasicTypes/OzmPropertyBase.h"
#include "4_ObjectModel/OzmBaseLibraryTypes.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmJobIDList.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjType.h"
#include "OzmLib/4_ObjectModel/OzmObjModelTestSupport.h"

namespace {

// What the test objects answer and what they were told. The cache reads the hash, the policy, the part
// count and the completion of the property base itself: those members are the object's.
struct TestState_s
{
  explicit TestState_s(OzmPropertyBase_c &r)
      : uHash(r.uCurrentContentsHash), ePolicy(r.eMemoryCachePolicy), nParts(r.nPartCount),
        rFactor(r.rCompleteFactor)
  {}
  uint64_t &uHash;
  int32_t &ePolicy;
  int32_t &nParts;
  float &rFactor;
  bool isReady = true;
  bool isDeliver = true;
  uint64_t uDeliverHashDelta = 0; // deliver another hash than the one asked for
  int64_t nJob = 0;
  std::function<void(OzmObj_c *)> fnDuringProduce;

  std::vector<std::pair<uint64_t, int32_t>> vProduced; // (hash, part)
  std::vector<double> vApplied; // the first value of the part 0 data handed over; -1 for a shape
  std::vector<std::string> vEvents;
};

// The test's property bases. Their types derive from "OzmObj", so none of the property base's handlers
// run: the cache alone tells them anything.
template <typename SELF> class TestPart_tc : public OzmObj_tc<SELF, OzmPropertyBase_c>
{
public:
  TestPart_tc() : o(*this) {}
  bool IsReadyToProduce() override { return o.isReady; }
  void OnCacheEntryUpdated() override
  {
    const OzmPropertyData_c *pData = OzmShapeDataCache_c::GetInstance()->GetCachedPropertyData(this, 0);
    bool isUndefined = false;
    o.vApplied.push_back(pData ? pData->GetValueAsDouble(&isUndefined, nullptr, 0) : -1.0);
  }
  OzmDataFlowInputBlock_c *GetInputs() override { return pInputs.get(); }

  TestState_s o;
  std::unique_ptr<OzmDataFlowInputBlock_c> pInputs; // one shape input, made by ConnectInput
};

class TestProperty_c : public TestPart_tc<TestProperty_c>
{
};

class TestShape_c : public TestPart_tc<TestShape_c>
{
};

class TestOther_c : public OzmObj_tc<TestOther_c>
{
};

class TestConsumer_c : public OzmObj_tc<TestConsumer_c>
{
};

// What the consumers received.
struct Delivered_s
{
  int64_t nConsumer;
  uint64_t uHash;
  int32_t iPart;
  int64_t nFrom;
  double rFirst;
};
std::vector<Delivered_s> g_vDelivered;
int32_t g_nInputRequests = 0; // shape data requests of the inputs

void CountInputRequest(const OzmFullObjID_g &, int32_t, const OzmInputShapeDescriptor_c &,
                       const OzmFullObjID_g &, uint64_t, const char *, bool)
{
  ++g_nInputRequests;
}

TestState_s &State(OzmObj_c *p)
{
  if (auto *q = dynamic_cast<TestProperty_c *>(p)) return q->o;
  return dynamic_cast<TestShape_c *>(p)->o;
}

OzmPropertyBase_c *Base(OzmObj_c *p)
{
  return OzmPropertyBase_Cast(p);
}

OzmShapeDataCache_c &Cache()
{
  return *OzmShapeDataCache_c::GetInstance();
}

OzmFullObjID_g FullID(OzmObj_c *p)
{
  return OzmFullObjID_g(OzmObj_GetCurrentThreadID(), p->oSelf);
}

// The produced value of a hash: something a record holds exactly.
double ValueOf(uint64_t uHash)
{
  return (double)(uHash & 0xffff);
}

int64_t Produce(OzmObj_c *p, uint64_t uHash, int32_t nPart)
{
  TestState_s &s = State(p);
  s.vProduced.push_back({uHash, nPart});
  const int64_t nID = p->oSelf;
  const bool isShape = dynamic_cast<TestShape_c *>(p) != nullptr;
  if (s.fnDuringProduce) s.fnDuringProduce(p);
  if (!OzmObj_GetOzmObjByID(nID)) return 0;
  if (s.isDeliver) {
    const uint64_t uDelivered = uHash + s.uDeliverHashDelta;
    if (isShape) {
      Cache().DeliverShapeData(FullID(p), nPart, uDelivered);
    } else {
      OzmPropertyData_c cData("test");
      cData.Initialize(eOzmPropertyTypeDouble, eOzmGeometricInterpretationVertex, 2, 1, 0, 0, true);
      cData.SetValueR64(nullptr, 0, ValueOf(uDelivered));
      Cache().DeliverPropertyData(FullID(p), nPart, uDelivered, cData);
    }
  }
  return s.nJob;
}

void OnProduce(OzmObj_c *pObj, OzmEC_c *pContext)
{
  auto *e = static_cast<OzmECRequestProduceAsAllInputsAvailable_c *>(pContext);
  e->uJobID = (uint64_t)Produce(pObj, e->uContentsHash, e->iPart);
}

void OnDelivered(OzmObj_c *pObj, OzmEC_c *pContext)
{
  auto *e = static_cast<OzmECDeliverPropertyData_c *>(pContext);
  bool isUndefined = false;
  g_vDelivered.push_back({pObj->oSelf, e->uContentsHash, e->iPart, e->gFrom.nObjID,
                          e->cPropertyData.GetValueAsDouble(&isUndefined, nullptr, 0)});
}

void OnInvalidated(OzmObj_c *pObj, OzmEC_c *pContext)
{
  auto *e = static_cast<OzmECNotifyPropertyBaseDataInvalidated_c *>(pContext);
  State(pObj).vEvents.push_back("invalidated:" + std::to_string(e->gObject.nObjID) + ":" +
                                std::to_string(e->uContentsHash));
}

void OnDeliveredToSelf(OzmObj_c *pObj, OzmEC_c *)
{
  State(pObj).vEvents.push_back("delivered-to-self");
}

class OzmShapeDataCacheTest : public OzmObjModelTest
{
protected:
  void SetUp() override
  {
    OzmObjModelTest::SetUp();
    OzmObjList_CreateThreadTable(5252);
    OzmObjModel_RegisterBaseLibraryTypes();
    OzmPropertyDataEvents_RegisterTypes();
    OzmDataFlowInputEvents_RegisterTypes();
    uProperty = OzmObj_RegisterClass<TestProperty_c, OzmPropertyBase_c>("OzmProperty", "OzmObj", "P", "Ps",
                                                                        "", nullptr);
    uShape =
        OzmObj_RegisterClass<TestShape_c, OzmPropertyBase_c>("OzmShape", "OzmObj", "S", "Ss", "", nullptr);
    uOther = OzmObj_RegisterClass<TestOther_c, OzmObj_c>("TestOther", "OzmObj", "O", "Os", "", nullptr);
    uConsumer =
        OzmObj_RegisterClass<TestConsumer_c, OzmObj_c>("TestConsumer", "OzmObj", "C", "Cs", "", nullptr);
    OzmObjType_SetEventHandlerByID(uConsumer, OzmECDeliverPropertyData_c::GetEventType(), &OnDelivered);
    for (uint16_t u : {uProperty, uShape}) {
      OzmObjType_SetEventHandlerByID(u, OzmECRequestProduceAsAllInputsAvailable_c::GetEventType(),
                                     &OnProduce);
      OzmObjType_SetEventHandlerByID(u, OzmECNotifyPropertyBaseDataInvalidated_c::GetEventType(),
                                     &OnInvalidated);
      OzmObjType_SetEventHandlerByID(u, OzmECPropertyMetaDataDeliveredToSelf_c::GetEventType(),
                                     &OnDeliveredToSelf);
    }
    OzmShapeConnectionHooks_s oShapes = OzmShapeConnection_GetHooks();
    oShapes.pfnRequestShapeData = &CountInputRequest;
    OzmShapeConnection_SetHooks(oShapes);
    g_vDelivered.clear();
    g_nInputRequests = 0;
  }
  void TearDown() override
  {
    Cache().Shutdown();
    KavraModule_InstallHooks();
    OzmObjList_DestroyThreadTable();
    OzmObjModelTest::TearDown();
  }

  OzmObj_c *Create(uint16_t uType) const { return OzmObj_Create(nullptr, uType, {.isNotify = false}); }
  // A property (or shape) with its parts registered.
  OzmObj_c *CreateRegistered(uint16_t uType, int32_t ePolicy, int32_t nParts = 1)
  {
    OzmObj_c *p = Create(uType);
    State(p).ePolicy = ePolicy;
    State(p).nParts = nParts;
    for (int32_t i = 0; i < nParts; ++i)
      Cache().RegisterPart(p, i);
    return p;
  }
  static void SetHash(OzmObj_c *p, uint64_t uHash)
  {
    State(p).uHash = uHash;
    for (int32_t i = 0; i < State(p).nParts; ++i)
      Cache().UpdateRegisteredData(p, i);
  }
  // A request of the consumer for the target's data of the hash.
  static bool Request(OzmObj_c *pConsumer, OzmObj_c *pTarget, uint64_t uHash, int32_t nPart = 0,
                      int32_t isExpand = 1)
  {
    OzmECRequestPropertyData_c oRequest;
    oRequest.gReplyTo.Set(-1, pConsumer->oSelf);
    oRequest.uContentsHash = uHash;
    oRequest.cText.Assign("test request");
    oRequest.oRequestedData.isUnrollActiveElementSet = isExpand;
    return Cache().RequestPropertyData(FullID(pTarget), nPart, oRequest, true);
  }
  // One required shape input, connected to a shape whose data has not reached it yet.
  OzmInputShape_c *ConnectInput(OzmObj_c *p)
  {
    OzmObj_c *pInput = Create(uShape);
    State(pInput).uHash = 0x7;
    auto *pPart = dynamic_cast<TestProperty_c *>(p);
    pPart->pInputs = std::make_unique<OzmDataFlowInputBlock_c>();
    OzmInputShapeDescriptorList_t lShapes;
    lShapes.AddNew()->Set("Input", "Input", "");
    OzmDataFlowInputs_c &r = pPart->pInputs->cInputs;
    r.Initialize(p, lShapes, OzmInputPropertyDescriptorList_t());
    r.aoInputShape[0] = pInput->oSelf;
    r.UpdateConnections(false);
    return r.GetShapeConnection(0);
  }
  // The input's data arrives.
  static void DeliverInput(OzmInputShape_c *pInput)
  {
    pInput->OnDeliverShapeData(pInput->GetCurrentHash(), FullID(pInput->GetConnectedObject()), 0, nullptr);
  }

  uint16_t uProperty = 0, uShape = 0, uOther = 0, uConsumer = 0;
};

} // namespace

TEST_F(OzmShapeDataCacheTest, RegistersEntriesPerPartOfPropertiesAndShapesOnly)
{
  OzmObj_c *pProperty = Create(uProperty), *pShape = Create(uShape), *pOther = Create(uOther);
  Cache().RegisterPart(pProperty, 0);
  Cache().RegisterPart(pProperty, 1);
  Cache().RegisterPart(pShape, 0);
  Cache().RegisterPart(pOther, 0);
  EXPECT_EQ(Cache().GetEntryCount(), 3);
  ASSERT_NE(Cache().FindEntry(pProperty, 1), nullptr);
  EXPECT_FALSE(Cache().FindEntry(pProperty, 1)->IsShape());
  ASSERT_NE(Cache().FindEntry(pShape, 0), nullptr);
  EXPECT_TRUE(Cache().FindEntry(pShape, 0)->IsShape());
  EXPECT_EQ(Cache().FindEntry(pOther, 0), nullptr) << "neither a property nor a shape";
  EXPECT_EQ(Cache().FindEntry(pProperty, 2), nullptr);
  EXPECT_NE(FatalText([&] { Cache().RegisterPart(pProperty, 1); }).find("registered already"),
            std::string::npos);
  EXPECT_NE(FatalText([&] { Cache().UpdateRegisteredData(pOther, 0); }).find("not registered"),
            std::string::npos);

  Cache().UnregisterPart(pProperty, 0);
  Cache().UnregisterPart(pProperty, 0); // gone already: nothing
  Cache().UnregisterPart(pOther, 0);
  EXPECT_EQ(Cache().GetEntryCount(), 2);
  EXPECT_EQ(Cache().FindEntry(pProperty, 0), nullptr);
  EXPECT_NE(Cache().FindEntry(pProperty, 1), nullptr);
  // Queries without an entry answer nothing.
  EXPECT_EQ(Cache().GetCachedHash(pProperty, 0), 0u);
  EXPECT_EQ(Cache().GetCachedPropertyData(pProperty, 0), nullptr);
  Cache().InvalidateCachedData(pProperty, 0);
  Cache().RequestDataForCache(pProperty, 0);
  EXPECT_TRUE(State(pProperty).vProduced.empty());
}

// Touch, then a change of the contents hash, under every policy.
TEST_F(OzmShapeDataCacheTest, PoliciesDecideWhatIsKeptAndWhatIsProducedOnTheirOwn)
{
  struct Case
  {
    int32_t ePolicy;
    uint64_t uCachedAfterTouch;
    uint64_t uCachedAfterChange;
    size_t nProducedAfterChange;
  };
  const uint64_t h1 = 0x101, h2 = 0x202;
  const Case lCases[] = {
      {eOzmCachePolicyNoCaching, 0, 0, 1},                       // handed on, then dropped at once
      {eOzmCachePolicyKeepLastInMemoryWhileValid, h1, 0, 1},     // stale data dropped
      {eOzmCachePolicyKeepLastInMemory, h1, h1, 1},              // stale data kept
      {eOzmCachePolicyKeepUpdatedInMemoryWhileValid, h1, h2, 2}, // produced anew at once
      {eOzmCachePolicyKeepUpdatedInMemory, h1, h2, 2},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.ePolicy);
    OzmObj_c *p = CreateRegistered(uProperty, c.ePolicy);
    TestState_s &s = State(p);
    s.uHash = h1;
    Cache().TouchPart(p, 0);
    ASSERT_EQ(s.vProduced.size(), 1u);
    EXPECT_EQ(s.vProduced[0], std::make_pair(h1, 0));
    EXPECT_EQ(Cache().GetCachedHash(p, 0), c.uCachedAfterTouch);
    EXPECT_EQ(s.vApplied, std::vector<double>{ValueOf(h1)}) << "handed to the object once";
    EXPECT_EQ(s.vEvents, std::vector<std::string>{"delivered-to-self"});
    EXPECT_EQ(Base(p)->uCachedDataHash, c.uCachedAfterTouch) << "the object shows what the cache holds";
    EXPECT_EQ(Cache().IsValidInMemory(p, 0), c.uCachedAfterTouch == h1);
    if (c.uCachedAfterTouch) {
      bool isUndefined = false;
      EXPECT_EQ(Cache().GetCachedPropertyData(p, 0)->GetValueAsDouble(&isUndefined, nullptr, 0), ValueOf(h1));
    }

    Cache().TouchPart(p, 0);
    EXPECT_EQ(s.vProduced.size(), c.uCachedAfterTouch ? 1u : 2u) << "current data is not produced again";

    s.vProduced.clear();
    SetHash(p, h2);
    EXPECT_EQ(Cache().GetCachedHash(p, 0), c.uCachedAfterChange);
    EXPECT_EQ(s.vProduced.size() + 1, c.nProducedAfterChange);
    EXPECT_EQ(Cache().IsCachedInMemory(p, 0), c.uCachedAfterChange != 0);
    EXPECT_EQ(Cache().IsValidInMemory(p, 0), c.uCachedAfterChange == h2);

    // A contents hash of 0 clears whatever is held.
    SetHash(p, 0);
    EXPECT_EQ(Cache().GetCachedHash(p, 0), 0u);
    EXPECT_EQ(Base(p)->uCachedDataHash, 0u);
    EXPECT_EQ(Base(p)->isCachedInMemory, 0);
  }
}

TEST_F(OzmShapeDataCacheTest, RequestsAreAnsweredFromOneProductionPerHash)
{
  OzmObj_c *pTarget = CreateRegistered(uProperty, eOzmCachePolicyKeepLastInMemoryWhileValid, 2);
  OzmObj_c *pA = Create(uConsumer), *pB = Create(uConsumer);
  TestState_s &s = State(pTarget);
  SetHash(pTarget, 0x33);
  EXPECT_TRUE(s.vProduced.empty()) << "nobody asked";

  ASSERT_TRUE(Request(pA, pTarget, 0x33, 1));
  ASSERT_EQ(s.vProduced.size(), 1u);
  EXPECT_EQ(s.vProduced[0], std::make_pair((uint64_t)0x33, 1));
  ASSERT_EQ(g_vDelivered.size(), 1u);
  EXPECT_EQ(g_vDelivered[0].nConsumer, pA->oSelf);
  EXPECT_EQ(g_vDelivered[0].uHash, 0x33u);
  EXPECT_EQ(g_vDelivered[0].iPart, 1);
  EXPECT_EQ(g_vDelivered[0].nFrom, pTarget->oSelf);
  EXPECT_EQ(g_vDelivered[0].rFirst, ValueOf(0x33));

  // The same hash again, from another consumer and from the first: served from the cache.
  ASSERT_TRUE(Request(pB, pTarget, 0x33, 1));
  ASSERT_TRUE(Request(pA, pTarget, 0x33, 1));
  EXPECT_EQ(s.vProduced.size(), 1u);
  ASSERT_EQ(g_vDelivered.size(), 3u);
  EXPECT_EQ(g_vDelivered[1].nConsumer, pB->oSelf);
  EXPECT_EQ(g_vDelivered[2].nConsumer, pA->oSelf);

  // A hash that is neither cached nor wanted is dropped without an answer.
  ASSERT_TRUE(Request(pA, pTarget, 0x44, 1));
  EXPECT_EQ(g_vDelivered.size(), 3u);
  EXPECT_EQ(s.vProduced.size(), 1u);
  EXPECT_EQ(Cache().GetEntryCount(), 2);
  EXPECT_EQ(Cache().FindEntry(pTarget, 1)->GetProcessedRequestCount(), 0);

  // Requests the cache does not serve.
  EXPECT_FALSE(Request(pA, pTarget, 0x33, 5)) << "no such part";
  EXPECT_FALSE(Request(pA, pA, 0x33)) << "not an entry";
  // Another thread's object: the request waits in that thread's queue, not in this one's.
  OzmECRequestPropertyData_c oRemote;
  EXPECT_TRUE(Cache().RequestPropertyData(OzmFullObjID_g(987654, pTarget->oSelf), 0, oRemote, true));
  EXPECT_EQ(Cache().GetQueuedCount(), 0);
}

TEST_F(OzmShapeDataCacheTest, WithoutCachingEveryRequestProducesAgain)
{
  OzmObj_c *pTarget = CreateRegistered(uProperty, eOzmCachePolicyNoCaching);
  OzmObj_c *pA = Create(uConsumer);
  SetHash(pTarget, 0x51);
  Request(pA, pTarget, 0x51);
  EXPECT_EQ(Cache().GetCachedHash(pTarget, 0), 0u) << "dropped after delivery";
  Request(pA, pTarget, 0x51);
  EXPECT_EQ(State(pTarget).vProduced.size(), 2u);
  ASSERT_EQ(g_vDelivered.size(), 2u);
  EXPECT_EQ(g_vDelivered[1].rFirst, ValueOf(0x51));
}

TEST_F(OzmShapeDataCacheTest, InvalidationDropsTheDataAndTellsTheObject)
{
  OzmObj_c *p = CreateRegistered(uProperty, eOzmCachePolicyKeepLastInMemory);
  TestState_s &s = State(p);
  s.uHash = 0x77;
  Cache().TouchPart(p, 0);
  ASSERT_EQ(Cache().GetCachedHash(p, 0), 0x77u);
  Base(p)->SetContentsHashOnDisk(0x77);
  s.vEvents.clear();
  Cache().InvalidateCachedData(p, 0);
  EXPECT_EQ(Cache().GetCachedHash(p, 0), 0u);
  EXPECT_EQ(Cache().GetCachedPropertyData(p, 0), nullptr);
  EXPECT_EQ(Base(p)->uCachedDataHash, 0u);
  EXPECT_EQ(Base(p)->isValidInMemory, 0);
  EXPECT_EQ(s.rFactor, 1.0f) << "the factor the object showed";
  EXPECT_EQ(Base(p)->uContentsHashOnDisk, 0u);
  EXPECT_EQ(Base(p)->isValidOnDisk, 0);
  EXPECT_EQ(s.vEvents,
            std::vector<std::string>{"invalidated:" + std::to_string(p->oSelf) + ":" + std::to_string(0x77)});
  Cache().TouchPart(p, 0);
  EXPECT_EQ(s.vProduced.size(), 2u) << "produced again on demand";
  EXPECT_EQ(Cache().GetCachedHash(p, 0), 0x77u);
}

TEST_F(OzmShapeDataCacheTest, DeliveriesAreStoredOnlyForTheHashInProduction)
{
  OzmObj_c *p = CreateRegistered(uProperty, eOzmCachePolicyKeepLastInMemory);
  TestState_s &s = State(p);
  s.uHash = 0x10;
  OzmPropertyData_c cData("test");
  EXPECT_FALSE(Cache().DeliverPropertyData(FullID(p), 0, 0x10, cData)) << "outside the produce dispatch";
  EXPECT_EQ(Cache().GetCachedHash(p, 0), 0u);

  // The producer answers with an older hash: discarded, production given up, the request stays.
  s.uDeliverHashDelta = 1;
  Cache().TouchPart(p, 0);
  EXPECT_EQ(Cache().GetCachedHash(p, 0), 0u);
  RegisteredPropertyBaseData_c *pEntry = Cache().FindEntry(p, 0);
  EXPECT_EQ(pEntry->uProductionHash, 0u);
  EXPECT_TRUE(Cache().HasRequestForCurrentHash(p, 0, nullptr));
  // The next update produces for the wanted hash again.
  s.uDeliverHashDelta = 0;
  Cache().UpdateRegisteredData(p, 0);
  EXPECT_EQ(Cache().GetCachedHash(p, 0), 0x10u);
  EXPECT_EQ(s.vProduced.size(), 2u);
  EXPECT_FALSE(Cache().HasRequestForCurrentHash(p, 0, nullptr)) << "answered";

  // A shape keeps the hash of what it was given.
  OzmObj_c *pShape = CreateRegistered(uShape, eOzmCachePolicyKeepLastInMemory);
  State(pShape).uHash = 0x20;
  Cache().TouchPart(pShape, 0);
  EXPECT_EQ(Cache().GetCachedHash(pShape, 0), 0x20u);
  EXPECT_EQ(State(pShape).vApplied, std::vector<double>{-1.0});
  EXPECT_FALSE(Cache().DeliverPropertyData(FullID(pShape), 0, 0x20, cData)) << "a shape takes shape data";
}

TEST_F(OzmShapeDataCacheTest, ProductionWaitsForInputsAndReadinessAndReleasesInputsWhenAllPartsAreCurrent)
{
  OzmObj_c *p = CreateRegistered(uProperty, eOzmCachePolicyKeepUpdatedInMemory, 2);
  TestState_s &s = State(p);
  OzmInputShape_c *pInput = ConnectInput(p);
  SetHash(p, 0x99);
  EXPECT_TRUE(s.vProduced.empty());
  EXPECT_GT(g_nInputRequests, 0) << "the inputs were asked for";
  DeliverInput(pInput);
  s.isReady = false;
  SetHash(p, 0x99);
  EXPECT_TRUE(s.vProduced.empty()) << "not ready";
  s.isReady = true;
  Cache().UpdateRegisteredData(p, 0);
  EXPECT_EQ(s.vProduced.size(), 1u);
  EXPECT_NE(pInput->GetDeliveredHash(), 0u) << "part 1 is not current yet: the input keeps its data";
  Cache().UpdateRegisteredData(p, 1);
  EXPECT_EQ(s.vProduced.size(), 2u);
  EXPECT_EQ(pInput->GetDeliveredHash(), 0u) << "released";
  EXPECT_EQ(Cache().GetCachedHash(p, 0), 0x99u);
  EXPECT_EQ(Cache().GetCachedHash(p, 1), 0x99u);
}

TEST_F(OzmShapeDataCacheTest, PolicyChangeGivesUpARunningJob)
{
  OzmObj_c *p = CreateRegistered(uProperty, eOzmCachePolicyKeepUpdatedInMemory);
  TestState_s &s = State(p);
  OzmJobIDList_c *pJobs = OzmJobIDList_c::GetGlobal();
  uint8_t uCancelled = 0;
  s.nJob = pJobs->CreateJob(true, 1);
  pJobs->AddCancelFlag(s.nJob, &uCancelled);
  s.isDeliver = false; // the job would deliver later
  s.rFactor = 0.5f;
  SetHash(p, 0x42);
  RegisteredPropertyBaseData_c *pEntry = Cache().FindEntry(p, 0);
  EXPECT_EQ(pEntry->nJobID, s.nJob);
  EXPECT_EQ(pEntry->uProductionHash, 0x42u);
  Cache().UpdateRegisteredData(p, 0);
  EXPECT_EQ(s.vProduced.size(), 1u) << "no second production while one runs";
  EXPECT_EQ(s.rFactor, 0.5f);

  s.ePolicy = eOzmCachePolicyKeepLastInMemory;
  Cache().ApplyCachePolicy(p, 0, true);
  EXPECT_EQ(uCancelled, 1);
  EXPECT_EQ(pEntry->nJobID, 0);
  EXPECT_EQ(pEntry->uProductionHash, 0u);
  EXPECT_EQ(s.rFactor, 0.0f) << "data not valid: the factor goes back to 0";
  pJobs->SetState(s.nJob, OzmJobIDList_c::eStateGone);
}

// Work that arrives while an entry's update runs waits until the outermost cache operation ends.
TEST_F(OzmShapeDataCacheTest, WorkArrivingDuringAnUpdateRunsAfterIt)
{
  OzmObj_c *p = CreateRegistered(uProperty, eOzmCachePolicyKeepUpdatedInMemory);
  OzmObj_c *pA = Create(uConsumer);
  TestState_s &s = State(p);
  // The producer changes its own hash and asks for the new data while its production runs.
  s.fnDuringProduce = [&](OzmObj_c *pObj) {
    if (State(pObj).uHash != 0x1) return;
    State(pObj).uHash = 0x2;
    Cache().UpdateRegisteredData(pObj, 0);
    Request(pA, pObj, 0x2);
  };
  SetHash(p, 0x1);
  ASSERT_EQ(s.vProduced.size(), 2u);
  EXPECT_EQ(s.vProduced[1].first, 0x2u) << "the queued update produced the new hash";
  EXPECT_EQ(Cache().GetCachedHash(p, 0), 0x2u);
  ASSERT_EQ(g_vDelivered.size(), 1u);
  EXPECT_EQ(g_vDelivered[0].uHash, 0x2u);

  // An entry unregistered by its own producer is freed after the update.
  OzmObj_c *q = CreateRegistered(uProperty, eOzmCachePolicyKeepUpdatedInMemory);
  State(q).fnDuringProduce = [](OzmObj_c *pObj) { Cache().UnregisterPart(pObj, 0); };
  SetHash(q, 0x5);
  EXPECT_EQ(Cache().FindEntry(q, 0), nullptr);
  EXPECT_EQ(State(q).vProduced.size(), 1u);

  // A producer that deletes its object (which unregisters its parts on the way).
  OzmObj_c *r = CreateRegistered(uProperty, eOzmCachePolicyKeepUpdatedInMemory);
  const int64_t nID = r->oSelf;
  State(r).fnDuringProduce = [](OzmObj_c *pObj) {
    Cache().UnregisterPart(pObj, 0);
    OzmObj_DeleteOzmObj(pObj, 0);
  };
  State(r).uHash = 0x6;
  Cache().UpdateRegisteredData(r, 0);
  EXPECT_EQ(OzmObj_GetOzmObjByID(nID), nullptr);
  EXPECT_EQ(Cache().GetEntryCount(), 1) << "only the first object's entry is left";
}
