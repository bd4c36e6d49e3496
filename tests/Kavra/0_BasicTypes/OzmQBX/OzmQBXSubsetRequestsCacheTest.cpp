// Subsets through the volume data cache: a layout whose chunks a synthetic producer fills with analytic
// values, a subset split by processing unit and run by the unit caches, compared with direct evaluation.
#include "0_BasicTypes/OzmQBX/OzmQBXSubsetRequests.h"

#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"
#include "0_BasicTypes/OzmQBX/OzmQBXEvents.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheLevel1.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheStandIn.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayer.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmJobIDList.h"
#include "4_ObjectModel/OzmObjFactory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

// The deliveries a receiver saw.
std::vector<OzmQBXSubsetDelivery_s> g_vDelivered;
void CollectDelivery(OzmObj_c *, OzmEC_c *pContext)
{
  if (auto *p = dynamic_cast<OzmECDeliverVolumeSubset_c *>(pContext)) g_vDelivered.push_back(p->d);
}

float Analytic(const int32_t p[3])
{
  return (float)((p[0] * 7 + p[1] * 13 + p[2] * 29 + 3) % 97);
}

// Writes the analytic value of every voxel of its output chunks, margins included.
class AnalyticProducer_c : public OzmVolumeDataRequest_c
{
public:
  void Process(OzmVolumeDataCacheItem_c **ppWrite, int32_t nWrite, OzmVolumeDataCacheItem_c **, int32_t,
               OzmVolumeDataProcessingContext_c *) override
  {
    for (int32_t n = 0; n < nWrite; ++n) {
      auto *pItem = static_cast<OzmLevel1CacheItem_c *>(ppWrite[n]);
      auto *pBlock = static_cast<OzmDataBlock_c *>(pItem->GetDataBlockForWrite());
      int32_t anMin[6], anMax[6], anSize[4], anPitch[4];
      pItem->cChunk.GetMinMax(anMin, anMax);
      const int32_t nLOD = pItem->cChunk.GetLOD();
      pBlock->GetSize(anSize[0], anSize[1], anSize[2], anSize[3]);
      pBlock->GetPitch(anPitch[0], anPitch[1], anPitch[2], anPitch[3]);
      float *pData = pBlock->GetWriteBufferR32();
      for (int32_t k = 0; k < anSize[2]; ++k)
        for (int32_t j = 0; j < anSize[1]; ++j)
          for (int32_t i = 0; i < anSize[0]; ++i) {
            const int32_t p[3] = {anMin[0] + (i << nLOD), anMin[1] + (j << nLOD), anMin[2] + (k << nLOD)};
            pData[i + j * anPitch[1] + k * anPitch[2]] = Analytic(p);
          }
    }
  }
};

class AnalyticFactory_c : public OzmVolumeDataRequestFactory_c
{
public:
  std::unique_ptr<OzmVolumeDataRequest_c> CreateRequest(const OzmPendingChunkList_t &,
                                                        OzmPendingChunkList_t &, int32_t) override
  {
    return std::make_unique<AnalyticProducer_c>();
  }
};

class OzmQBXSubsetCacheTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    KavraModule_c::Start(0, "user", "group");
    OzmVolumeDataChannelDescriptorList_t lcChannels;
    OzmVolumeDataChannelDescriptor_c *p = lcChannels.AddNew();
    p->eFormat = OZMVOXELFORMAT_R32;
    p->cName = "A";
    p->cValueRange = {0, 100};
    OzmVolumeDataLayout_c::Setup_s o;
    static int64_t s_nStoreID = 91000;
    o.gStoreID = OzmFullObjID_g(-1, ++s_nStoreID);
    o.anDimensionSize[0] = 40, o.anDimensionSize[1] = 27, o.anDimensionSize[2] = 19;
    o.nNegativeMargin = o.nPositiveMargin = 2;
    o.pChannels = &lcChannels;
    pLayout = OzmVolumeDataLayout_c::Create(o);
    ASSERT_TRUE(pLayout->BuildLODLayers(OzmDimensionGroup_e::Dimensions_012, 8, 2));
    apLayer[0] = pLayout->FindLayer(OzmDimensionGroup_e::Dimensions_012, 0);
    ASSERT_NE(apLayer[0], nullptr);
    apLayer[1] = apLayer[0]->GetCoarser();
    ASSERT_NE(apLayer[1], nullptr);
    ASSERT_EQ(apLayer[1]->nLOD, 1);
    for (OzmVolumeDataLayer_c *p1 : apLayer)
      p1->SetProduceStatus(eOzmQBXProduceStatusNormal, 1.0f);
    pLayout->SetRequestFactories(std::make_unique<AnalyticFactory_c>(), nullptr, nullptr);
    pCache = OzmVolumeDataCacheImpl_c::GetInstance();
  }
  void TearDown() override
  {
    pCache->RemoveLayout(pLayout, true);
    pLayout->SetStoreInfo(eOzmCompressionMethodNone, 0, nullptr, false);
    KavraModule_c::Stop();
  }
  // Runs the unit caches' steps as their threads would, until none does anything.
  void RunAll()
  {
    for (int32_t nGuard = 0; nGuard < 10000; ++nGuard) {
      bool isAny = false;
      for (int32_t i = 0; i < 8; ++i)
        isAny = pCache->RunUnitStep(i) || isAny;
      if (!isAny) return;
    }
    ADD_FAILURE() << "the unit caches never went idle";
  }

  OzmVolumeDataCacheImpl_c *pCache = nullptr;
  OzmVolumeDataLayout_c *pLayout = nullptr;
  OzmVolumeDataLayer_c *apLayer[2] = {};
};

// Regions across chunk edges at LOD 0 and 1, in R32 and converted to R64 by the cache: every cell holds
// the analytic value of its LOD 0 voxel and the job ends done.
TEST_F(OzmQBXSubsetCacheTest, SubsetsThroughTheCacheMatchDirectEvaluation)
{
  struct
  {
    int32_t nLOD, eFormat;
    int32_t anMin[3], anMax[3];
  } const aCases[] = {
      {0, OZMVOXELFORMAT_R32, {3, 5, 1}, {37, 26, 18}},
      {0, OZMVOXELFORMAT_R64, {0, 0, 0}, {40, 27, 19}},
      {1, OZMVOXELFORMAT_R32, {2, 4, 0}, {38, 26, 18}},
  };
  for (const auto &c : aCases) {
    SCOPED_TRACE(testing::Message() << "LOD " << c.nLOD << " format " << c.eFormat);
    OzmQBXSubsetRequest_s r;
    int32_t anSize[6];
    for (int d = 0; d < 3; ++d)
      r.anMin[d] = c.anMin[d], r.anMax[d] = c.anMax[d];
    OzmQBXSubset_GetSizeThisLOD(r.anMin, r.anMax, c.nLOD, -1, anSize);
    const int64_t nCells = (int64_t)anSize[0] * anSize[1] * anSize[2];
    std::vector<double> vR64((size_t)nCells, -1.0);
    std::vector<float> vR32((size_t)nCells, -1.0f);
    r.eFormat = c.eFormat;
    r.pBuffer = c.eFormat == OZMVOXELFORMAT_R64 ? (void *)vR64.data() : (void *)vR32.data();
    r.nJob = OzmJobIDList_c::GetGlobal()->CreateJob(true, 8);
    ASSERT_TRUE(OzmQBXSubset_Request(apLayer[c.nLOD], r));
    RunAll();
    EXPECT_EQ(OzmJobIDList_c::GetGlobal()->GetState(r.nJob), 2);
    int64_t nWrong = 0;
    for (int32_t z = 0; z < anSize[2]; ++z)
      for (int32_t y = 0; y < anSize[1]; ++y)
        for (int32_t x = 0; x < anSize[0]; ++x) {
          const int32_t p[3] = {r.anMin[0] + (x << c.nLOD), r.anMin[1] + (y << c.nLOD),
                                r.anMin[2] + (z << c.nLOD)};
          const int64_t i = x + (int64_t)anSize[0] * (y + (int64_t)anSize[1] * z);
          const double v = c.eFormat == OZMVOXELFORMAT_R64 ? vR64[(size_t)i] : (double)vR32[(size_t)i];
          nWrong += v != (double)Analytic(p);
        }
    EXPECT_EQ(nWrong, 0);
  }
}

// The event path: the box is clamped to the layer and delivered to the reply target with the request's
// id, size and effective NoValue; requests the store cannot serve are answered with empty deliveries.
TEST_F(OzmQBXSubsetCacheTest, EventRequestsAreDeliveredOrRefusedByReply)
{
  g_vDelivered.clear();
  // Any object may receive deliveries: a request context stands in for the requester.
  OzmObj_c *pReceiver = OzmObj_Create(nullptr, OzmECRequestVolumeSubset_c::GetStaticOzmObjType());
  ASSERT_NE(pReceiver, nullptr);
  OzmObjType_SetEventHandlerByID(OzmECRequestVolumeSubset_c::GetStaticOzmObjType(),
                                 OzmECDeliverVolumeSubset_c::GetEventType(), &CollectDelivery);
  auto Request = [&](int32_t eGroup, const char *szChannel, int32_t nLOD, int32_t nMin0, uint64_t uID) {
    OzmNDBox oBox = {{nMin0, 1, 2, 0, 0, 0}, {60, 9, 6, 1, 1, 1}};
    OzmECRequestVolumeSubset_c oEvent(oBox, nLOD, OZMVOXELFORMAT_R32, eGroup, szChannel, uID, false, 0.0f);
    oEvent.gReplyTo = OzmFullObjID_g(-1, pReceiver->GetOzmObjID());
    const bool isQueued = OzmQBXSubset_HandleRequestEvent(pLayout, &oEvent);
    RunAll();
    return isQueued;
  };
  const int32_t e012 = (int32_t)OzmDimensionGroup_e::Dimensions_012;
  EXPECT_TRUE(Request(e012, "", 0, 30, 11));
  EXPECT_FALSE(Request(e012, "B", 0, 30, 12)) << "unknown channel";
  EXPECT_FALSE(Request(e012, "", 5, 30, 13)) << "LOD beyond the layers";
  EXPECT_FALSE(Request(e012, "", -1, 30, 14)) << "illegal LOD";
  EXPECT_FALSE(Request(e012, "", 0, 45, 15)) << "box beyond the layer";
  ASSERT_EQ(g_vDelivered.size(), 5u);
  const OzmQBXSubsetDelivery_s &d = g_vDelivered[0];
  EXPECT_EQ(d.uRequestID, 11u);
  EXPECT_EQ(d.cNDBox.aiMax[0], 40) << "clamped to the layer";
  const int32_t anSize[3] = {10, 8, 4};
  for (int a = 0; a < 3; ++a)
    EXPECT_EQ(d.anSizeThisLOD[a], anSize[a]);
  EXPECT_EQ(d.isNonEmptySubset, 0);
  ASSERT_EQ(d.cBLOB.GetSize(), 10 * 8 * 4 * 4);
  const float *pValues = static_cast<const float *>(d.cBLOB.GetBuffer());
  int64_t nWrong = 0;
  for (int32_t z = 0; z < 4; ++z)
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < 10; ++x) {
        const int32_t p[3] = {30 + x, 1 + y, 2 + z};
        nWrong += pValues[x + 10 * (y + 8 * z)] != Analytic(p);
      }
  EXPECT_EQ(nWrong, 0);
  for (size_t i = 1; i < g_vDelivered.size(); ++i) {
    EXPECT_EQ(g_vDelivered[i].uRequestID, 11u + i);
    EXPECT_EQ(g_vDelivered[i].cBLOB.GetSize(), 0) << "a refusal carries no contents";
  }
  g_vDelivered.clear();
  OzmObj_DeleteOzmObj(pReceiver, 1);
}

// A box outside the layer or empty, or a format the copy does not know, queues nothing and answers false.
TEST_F(OzmQBXSubsetCacheTest, RefusedRequestsQueueNothing)
{
  const OzmVolumeDataLayer_c *pLayer = apLayer[0];
  OzmQBXSubsetRequest_s r;
  r.anMin[0] = 100, r.anMax[0] = 120, r.anMax[1] = r.anMax[2] = 4;
  EXPECT_FALSE(OzmQBXSubset_Request(pLayer, r));
  r.anMin[0] = 0, r.anMax[0] = 4, r.eFormat = 9;
  EXPECT_FALSE(OzmQBXSubset_Request(pLayer, r));
  r.eFormat = OZMVOXELFORMAT_R32, r.anMin[1] = 3, r.anMax[1] = 3; // an empty box
  EXPECT_FALSE(OzmQBXSubset_Request(pLayer, r));
  r.anMin[1] = -9, r.anMax[1] = 0; // before the layer
  EXPECT_FALSE(OzmQBXSubset_Request(pLayer, r));
  EXPECT_FALSE(OzmQBXSubset_Request(nullptr, r));
  for (int32_t i = 0; i < 8; ++i)
    EXPECT_TRUE(pCache->GetLevel1Cache(i)->GetQueueSnapshot().empty());
}

} // namespace
