// The update cycle of a volume data store with a fake plug-in: a full update from descriptor rows, channel
// and axis reports; the update's error texts; the sealed rules; refused descriptor reports; the
// invalidation loop guard; chunk writing; value range, histogram and compression statistics.
#include "0_BasicTypes/OzmQBX/OzmQBX.h"

#include "0_BasicTypes/ConfigObjTypes/OzmConfigMemoryManagement.h"
#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmDataFlowInputEvents.h"
#include "0_BasicTypes/OzmInputDescriptors.h"
#include "0_BasicTypes/OzmPlugin.h"
#include "0_BasicTypes/OzmPluginParameter.h"
#include "0_BasicTypes/OzmPluginRegistry.h"
#include "0_BasicTypes/OzmQBX/OzmQBXEvents.h"
#include "0_BasicTypes/OzmQBX/OzmQBXNonEmptyRequests.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheItem.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunk.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLODRequestFactory.h"
#include "0_BasicTypes/OzmQBXMetadata.h"
#include "0_BasicTypes/OzmQBXMetadataLookup.h"
#include "0_BasicTypes/OzmRootObj.h"
#include "0_BasicTypes/OzmShape/OzmShapeDataCache.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "5_ProxyInterface/OzmDataFlowPluginInterfaces.h"
#include "5_ProxyInterface/OzmLODPluginInterfaces.h"
#include "Kavra/0_BasicTypes/OzmQBX/OzmQBXPluginKindTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Ozm::KavraLib;
using namespace OzmQBXTest;

namespace {

// What the fake plug-in reports; tests change it between updates.
struct Report_s
{
  int32_t anSize[3] = {64, 32, 16};
  int32_t nDimensions = 3;
  std::vector<ChannelDescriptor> lChannels;
  const char *aszAxis[3] = {"Sample", "Crossline", "Inline"};
  int32_t nFullResolution = -1;
  int32_t nUpdateAnswer = 1;
  int32_t nUpdates = 0;
  int32_t nLive = 0; // instances made and not destroyed
  int32_t nMade = 0;
  std::function<void()> fnDuringQuery; // runs while the main instance reports its dimensions
};
Report_s g_oReport;

ChannelDescriptor Channel(const char *szName, int32_t eMapping = 0, int32_t uFlags = 0)
{
  ChannelDescriptor o{};
  o.eFormat = OZMVOXELFORMAT_R32;
  o.nComponents = 1;
  o.szName = szName;
  o.szUnit = "m";
  o.rValueRangeMin = -1, o.rValueRangeMax = 1;
  o.eMapping = eMapping;
  o.nMappedValueCount = eMapping ? 4 : 1;
  o.uFlags = uFlags;
  return o;
}

class FakePlugin_c final : public QBXImportPlugin
{
public:
  InputQBXDescriptor *GetInputQBXDescriptor(InputQBXDescriptor *p, int32_t) override
  {
    *p = {};
    return p;
  }
  InputShapeDescriptor *GetInputShapeDescriptor(InputShapeDescriptor *p, int32_t) override
  {
    *p = {};
    return p;
  }
  InputPropertyDescriptor *GetInputPropertyDescriptor(InputPropertyDescriptor *p, int32_t) override
  {
    *p = {};
    return p;
  }
  bool CopyInputBlock(ProxyBLOB *, const char *, const char *, const ProxyBLOB *) override { return false; }
  void ReadParameters(AccessQBXPluginParameterInterface *pAccess) override
  {
    nSize = pAccess->GetInt("Size");
  }
  int32_t Update(AccessQBXPluginParameterInterface *pAccess) override
  {
    ++g_oReport.nUpdates;
    nSize = pAccess->GetInt("Size");
    pAccess->SetInt(nSize * 2, "Twice");
    return g_oReport.nUpdateAnswer;
  }
  void OnDataInvalidated(AccessQBXPluginParameterInterface *) override {}
  int32_t GetDimensionality(AccessQBXPluginParameterInterface *) override
  {
    if (g_oReport.fnDuringQuery) g_oReport.fnDuringQuery();
    return g_oReport.nDimensions;
  }
  AxisDescriptor *GetAxisDescriptor(AxisDescriptor *p, int32_t d,
                                    AccessQBXPluginParameterInterface *) override
  {
    const int32_t n = d == 0 && nSize > 0 ? nSize : g_oReport.anSize[d];
    *p = {n, 0, g_oReport.aszAxis[d], "", 0.0f, (float)(n - 1)};
    return p;
  }
  int32_t GetChannelCount(AccessQBXPluginParameterInterface *) override
  {
    return (int32_t)g_oReport.lChannels.size();
  }
  ChannelDescriptor *GetChannelDescriptor(ChannelDescriptor *p, AccessQBXPluginParameterInterface *,
                                          int32_t n) override
  {
    *p = g_oReport.lChannels[n];
    return p;
  }
  void BeginProcessingUnit(int32_t) override {}
  void EndProcessingUnit(int32_t) override {}
  void GetChangedRegion(int32_t[6], int32_t[6]) override {}
  int32_t GetFullResolutionDimension() override { return g_oReport.nFullResolution; }
  void ProduceBrick(VolumeDataCacheItem *const *, int32_t, PluginContext *) override {}
  int32_t GetPreferredDimensionsND(AccessQBXPluginParameterInterface *) override { return 20; }

  int32_t nSize = 0;
};

class FakeFactory_c final : public PluginFactory
{
public:
  FakeFactory_c()
      : PluginFactory("QBXImportPlugin", "FakeImport", "Fake import", "Reports what the test sets")
  {}
  void *CreatePlugin(void *) override
  {
    ++g_oReport.nLive;
    ++g_oReport.nMade;
    return static_cast<QBXImportPlugin *>(new FakePlugin_c);
  }
  void DestroyPlugin(void *p) override
  {
    --g_oReport.nLive;
    delete static_cast<FakePlugin_c *>(static_cast<QBXImportPlugin *>(p));
  }
  PluginParameterDescriptor *GetParameterDescriptor(PluginParameterDescriptor *p, int32_t n) override
  {
    *p = {};
    p->eType = n == 0 ? PARAMETER_INT : n == 1 ? PARAMETER_INT : PARAMETER_END;
    p->szName = n == 0 ? "Size" : "Twice";
    p->szDisplayName = p->szName;
    p->szDescription = "";
    p->oDefault.anInt[0] = n == 0 ? 64 : 0;
    return p;
  }
};
FakeFactory_c g_oFactory;

class OzmQBXUpdateTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    g_oReport = Report_s();
    g_oReport.lChannels = {Channel("Amplitude"),
                           Channel("Gather", 1, ChannelDescriptor::FLAG_NOT_RENDERABLE)};
    KavraModule_c::Start(0, "user", "group");
    TestPluginQBX_c::Register(&g_oFactory);
    OzmObj_ClearErrorMessage();
    p = TestPluginQBX_c::Create();
    ASSERT_NE(p, nullptr);
    p->CreatePluginParameters(&g_oFactory);
    p->Update();
  }
  void TearDown() override
  {
    OzmObj_DeleteOzmObj(p, 1);
    EXPECT_EQ(g_oReport.nLive, 0) << "every instance destroyed";
    TestPluginQBX_c::Unregister();
    OzmObj_ClearErrorMessage();
    KavraModule_c::Stop();
  }
  std::string Error() const
  {
    const char *sz = OzmObj_GetErrorMessage();
    return sz ? sz : "";
  }
  OzmPluginParameter_c *Parameter(const char *szName)
  {
    return OzmPluginParameter_FindByName(&p->lpcPluginParameters, szName);
  }
  void SetSize(int32_t n)
  {
    static int32_t s_n;
    s_n = n;
    TestPluginQBX_c::SetAsUser(Parameter("Size"), [](OzmPluginParameter_c *q) { q->oValue.nInt = s_n; });
  }

  TestPluginQBX_c *p = nullptr;
};

// Descriptor rows, channels and axes become parameters, layout parameters and a registered layout; a
// user's parameter change reaches the plug-in and rebuilds the layout.
TEST_F(OzmQBXUpdateTest, FakePluginDrivesAFullUpdate)
{
  ASSERT_NE(Parameter("Size"), nullptr);
  EXPECT_EQ(Parameter("Size")->GetInt(), 64);
  OzmVolumeDataLayout_c *pLayout = p->GetLayout();
  ASSERT_NE(pLayout, nullptr);
  EXPECT_TRUE(pLayout->IsRegistered());
  EXPECT_EQ(p->cVCL.eDimensions, 3);
  EXPECT_EQ(p->GetPluginChannelCount(), 2);
  ASSERT_EQ(p->cVCL.lcVolumeDataChannelDescriptor.GetCount(), 1) << "the channels after the primary";
  EXPECT_EQ(p->cVCL.lcVolumeDataChannelDescriptor[0].oChannelMapping,
            OzmTraceVolumeDataChannelMapping_c::c_nIdentifier);
  EXPECT_EQ(p->cVCL.lcVolumeDataChannelDescriptor[0].isRenderable, 0);
  EXPECT_STREQ(p->cVCL.cValueName.GetNonNullBuffer(), "Amplitude");
  EXPECT_EQ(p->cVCL.cValueRange.rMax, 1.0f);
  EXPECT_EQ(pLayout->GetChannelCount(), 2);
  for (int32_t d = 0; d < 3; ++d) {
    EXPECT_EQ(pLayout->GetDimensionNumSamples(d), g_oReport.anSize[d]);
    EXPECT_STREQ(pLayout->GetDimensionName(d), g_oReport.aszAxis[d]);
  }
  EXPECT_EQ(p->aeProduceStatus[(int32_t)OzmDimensionGroup_e::Dimensions_012], eOzmQBXProduceStatusNormal);
  EXPECT_EQ(p->aeProduceStatus[(int32_t)OzmDimensionGroup_e::Dimensions_01], eOzmQBXProduceStatusNormal);
  EXPECT_NE(p->GetPluginInstance(8), nullptr);

  const uint64_t uHash = p->cVCL.uContentsHash;
  SetSize(100);
  EXPECT_EQ(g_oReport.nUpdates, 1) << "the main instance took the change";
  EXPECT_EQ(Parameter("Twice")->GetInt(), 200) << "the plug-in's own write";
  ASSERT_NE(p->GetLayout(), nullptr);
  EXPECT_EQ(p->GetLayout()->GetDimensionNumSamples(0), 100) << "rebuilt from the new report";
  EXPECT_NE(p->cVCL.uContentsHash, uHash) << "answer 1: all data changed";
  EXPECT_EQ(Error(), "");

  // The plug-in's own write raised no second change.
  OzmECUpdateInternalData_c oContext;
  OzmEC_c::TriggerOnTarget(&oContext, Parameter("Twice"), 1);
  EXPECT_EQ(g_oReport.nUpdates, 1);

  // Three channels, then one: the list follows from the end.
  g_oReport.lChannels.push_back(Channel("Third", 0, 0));
  p->RefreshFromInputs(false);
  EXPECT_EQ(p->cVCL.lcVolumeDataChannelDescriptor.GetCount(), 2);
  g_oReport.lChannels.resize(1);
  p->RefreshFromInputs(false);
  EXPECT_EQ(p->cVCL.lcVolumeDataChannelDescriptor.GetCount(), 0);
  g_oReport.nFullResolution = 2;
  p->RefreshFromInputs(false);
  EXPECT_EQ(p->cVCL.isForceFullResolutionDimension, 1);
}

// Mend: descriptor reports that break the contract are refused with an error message, nothing applied.
TEST_F(OzmQBXUpdateTest, BrokenDescriptorReportsAreRefused)
{
  struct Case_s
  {
    const char *szName;
    std::function<void()> fnBreak;
    const char *szError;
  };
  const Case_s aCases[] = {
      {"primary not renderable",
       [] { g_oReport.lChannels[0].uFlags = ChannelDescriptor::FLAG_NOT_RENDERABLE; },
       "The primary channel must be renderable"},
      {"primary mapped", [] { g_oReport.lChannels[0].eMapping = 1; },
       "The primary channel must be direct mapped"},
      {"mapped and renderable", [] { g_oReport.lChannels[1].uFlags = 0; },
       "A channel which is not direct mapped must be flagged as NOT_RENDERABLE"},
      {"no name", [] { g_oReport.lChannels[0].szName = nullptr; },
       "Channel Descriptor has not been been initialized"},
      {"1-bit no value",
       [] {
         g_oReport.lChannels[0].eFormat = OZMVOXELFORMAT_1BIT;
         g_oReport.lChannels[0].isUseNoValue = 1;
       },
       "1-bit channels cannot use no value"},
      {"axis without name", [] { g_oReport.aszAxis[1] = nullptr; },
       "Axis Descriptor has not been initialized"},
      {"full resolution 6", [] { g_oReport.nFullResolution = 6; },
       "Full resolution dimension must be a valid dimension or -1"},
      {"unknown mapping", [] { g_oReport.lChannels[1].eMapping = 7; }, "Unknown channel mapping"},
      {"unknown format", [] { g_oReport.lChannels[0].eFormat = 99; }, "Unknown voxel format"},
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(c.szName);
    Report_s oGood = g_oReport;
    c.fnBreak();
    g_oReport.anSize[0] = 7; // would change the layout if applied
    OzmObj_ClearErrorMessage();
    EXPECT_FALSE(p->ApplyPluginDescriptors(p->GetPluginInstance(8)));
    EXPECT_NE(Error().find(c.szError), std::string::npos) << Error();
    EXPECT_EQ(p->cVCL.acDimension[0].nSize, 64) << "nothing applied";
    const int32_t nLive = g_oReport.nLive, nUpdates = g_oReport.nUpdates;
    g_oReport = oGood;
    g_oReport.nLive = nLive, g_oReport.nUpdates = nUpdates;
  }
}

// The update's error texts; each ends the update at its step.
TEST_F(OzmQBXUpdateTest, UpdateErrorTexts)
{
  struct Case_s
  {
    const char *szName;
    std::function<void(OzmQBX_c *)> fnSet;
    const char *szError;
  };
  const Case_s aCases[] = {
      {"preview while prefetching",
       [](OzmQBX_c *q) {
         q->eCompressionPreviewMode = eOzmCompressionPreviewModeCompressed;
         q->ePrefetchMode = eOzmQBXPrefetchModeOnce;
       },
       "Cannot prefetch and be in compression preview mode at the same time"},
      {"1-bit with no value",
       [](OzmQBX_c *q) {
         q->cVCL.eVoxelFormat = OZMVOXELFORMAT_1BIT;
         q->cVCL.isUseNoValue = 1;
       },
       "Cannot use NoValue with 1-bit data channels"},
      {"multithreading while prefetching",
       [](OzmQBX_c *q) {
         q->ePrefetchMode = eOzmQBXPrefetchModeOnce;
         q->eMultiThreadingMode = eOzmQBXMultithreadingModeForceMultithreadingAlways;
       },
       "Cannot change multithreading mode while prefetching"},
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(c.szName);
    TestPluginQBX_c *q = TestPluginQBX_c::Create();
    ASSERT_NE(q, nullptr);
    OzmObj_ClearErrorMessage();
    c.fnSet(q);
    q->Update();
    EXPECT_NE(Error().find(c.szError), std::string::npos) << Error();
    std::string sName = q->cName.GetNonNullBuffer();
    EXPECT_EQ(Error().rfind(sName + ": ", 0), 0u) << "the object name first";
    OzmObj_DeleteOzmObj(q, 1);
  }
  OzmObj_ClearErrorMessage();
  p->rCompressionTolerance = 0;
  p->ClearPreviewCompressionStats = 1;
  p->rPSNR = 5;
  p->Update();
  EXPECT_EQ(p->rCompressionTolerance, 0.01f);
  EXPECT_EQ(p->ClearPreviewCompressionStats, 0);
  EXPECT_EQ(p->rPSNR, 0.0);
}

// Sealed: no instances, no input count, layout and parameter changes refused, delete-cache ignored.
TEST_F(OzmQBXUpdateTest, SealedRules)
{
  p->isSealed = 1;
  p->Update();
  EXPECT_EQ(p->GetPluginInstance(0), nullptr);
  EXPECT_EQ(p->GetPluginInstance(8), nullptr);
  EXPECT_EQ(p->cInputBlock.nInputQBXCount, 0);
  ASSERT_NE(p->GetLayout(), nullptr) << "a sealed volume keeps its layout";

  OzmObj_ClearErrorMessage();
  SetSize(32);
  EXPECT_NE(Error().find("Plugin parameter was changed while the QBX was in a sealed state"),
            std::string::npos);
  EXPECT_EQ(g_oReport.nUpdates, 0);

  OzmObj_ClearErrorMessage();
  p->cVCL.nNegativeMargin = 8;
  p->RefreshFromInputs(false);
  EXPECT_NE(Error().find("QBX layout was changed while the QBX was in a sealed state"), std::string::npos);
  OzmObj_ClearErrorMessage();
  p->RefreshFromInputs(false);
  EXPECT_NE(Error().find("QBX layout was changed while the QBX was in a sealed state"), std::string::npos)
      << "repeats until the parameters are restored";

  p->isDeleteCacheData = 1;
  p->cPrefetchStatus.Assign("kept");
  p->Update();
  EXPECT_EQ(p->isDeleteCacheData, 0);
  EXPECT_STREQ(p->cPrefetchStatus.GetNonNullBuffer(), "kept");

  p->cVCL.nNegativeMargin = 4;
  p->isSealed = 0;
  OzmObj_ClearErrorMessage();
  p->Update();
  EXPECT_EQ(Error(), "");
  EXPECT_NE(p->GetPluginInstance(8), nullptr);
}

// A notice carrying the current contents hash changes nothing (no loops between volumes); another changes
// the hash once.
TEST_F(OzmQBXUpdateTest, InvalidationLoopGuard)
{
  const int32_t anMin[6] = {0, 0, 0, 0, 0, 0}, anMax[6] = {8, 8, 8, 1, 1, 1};
  const uint64_t uCurrent = p->cVCL.uContentsHash;
  p->InvalidateRegion(anMin, anMax, &uCurrent);
  EXPECT_EQ(p->cVCL.uContentsHash, uCurrent);
  const uint64_t uOther = uCurrent + 1;
  p->InvalidateRegion(anMin, anMax, &uOther);
  EXPECT_NE(p->cVCL.uContentsHash, uCurrent);
  EXPECT_NE(p->cVCL.uContentsHash, uOther);
  EXPECT_EQ(p->GetLayout()->GetContentsHash(), p->cVCL.uContentsHash);

  const uint64_t uZero = 0;
  p->cActualValueRange = {2, 3};
  p->InvalidateData(&uZero, false);
  EXPECT_EQ(p->cActualValueRange.rMax, 0.0f);
  EXPECT_NE(p->cVCL.uContentsHash, 0u);
}

// A chunk whose changed region stays in its interior queues no margin copies but still announces the
// region; one that reaches its edge copies into the neighbours.
TEST_F(OzmQBXUpdateTest, ChunkWritingCopiesMarginsAndAnnouncesTheRegion)
{
  g_oReport.anSize[1] = 300;
  p->RefreshFromInputs(true);
  ASSERT_NE(p->GetLayout(), nullptr);
  const OzmVolumeDataLayer_c *pLayer = p->GetLayout()->FindLayer(OzmDimensionGroup_e::Dimensions_012, 0);
  ASSERT_NE(pLayer, nullptr);
  ASSERT_GT(pLayer->anChunkCount[1], 2);
  int32_t anPosition[6] = {0, 1, 0, 0, 0, 0};
  const OzmVolumeDataChunk_c oChunk(pLayer, pLayer->ChunkPositionToIndex(anPosition));
  int32_t anMin[6], anMax[6];
  oChunk.GetMinMaxExcludingMargin(anMin, anMax);
  const OzmBLOB_c cData("OzmQBXUpdateTest", 16);
  OzmVolumeDataCacheImpl_c *pCache = OzmVolumeDataCacheImpl_c::GetInstance();

  int32_t anInnerMin[6], anInnerMax[6];
  for (int32_t d = 0; d < 6; ++d) {
    anInnerMin[d] = anMin[d] + (anMax[d] - anMin[d] > 16 ? 8 : 0);
    anInnerMax[d] = anMax[d] - (anMax[d] - anMin[d] > 16 ? 8 : 0);
  }
  auto oBefore = pCache->GetWriteCounts();
  uint64_t uHash = p->cVCL.uContentsHash;
  p->WriteChunkData(oChunk, cData, anInnerMin, anInnerMax, nullptr, 0);
  auto oAfter = pCache->GetWriteCounts();
  EXPECT_EQ(oAfter.nWrites - oBefore.nWrites, 1);
  EXPECT_EQ(oAfter.nMarginCopies, oBefore.nMarginCopies);
  EXPECT_NE(p->cVCL.uContentsHash, uHash) << "announced";

  oBefore = oAfter;
  p->WriteChunkData(oChunk, cData, anMin, anMax, nullptr, 0);
  oAfter = pCache->GetWriteCounts();
  const int64_t nCopies = oAfter.nMarginCopies - oBefore.nMarginCopies;
  EXPECT_GT(nCopies, 0);

  const int64_t nSkip = pLayer->ChunkPositionToIndex(anPosition) + pLayer->anChunkStride[1];
  oBefore = oAfter;
  p->WriteChunkData(oChunk, cData, anMin, anMax, &nSkip, 1);
  EXPECT_EQ(pCache->GetWriteCounts().nMarginCopies - oBefore.nMarginCopies, nCopies - 1)
      << "a skipped neighbour gets no copy";

  const int32_t anNone[6] = {};
  uHash = p->cVCL.uContentsHash;
  p->WriteChunkData(oChunk, cData, anNone, anNone, nullptr, 0);
  EXPECT_EQ(p->cVCL.uContentsHash, uHash) << "no region: nothing announced";
}

void SendStatistics(OzmQBX_c *p, float rMin, float rMax)
{
  OzmECQBXStatistics_c oEvent;
  oEvent.cActualValueRange = {rMin, rMax};
  OzmEC_c::TriggerOnTarget(&oEvent, p, 1);
}

TEST_F(OzmQBXUpdateTest, ValueRangeStatisticsFollowTheModeRules)
{
  struct Step_s
  {
    float rMin, rMax, rExpectedMin, rExpectedMax;
  };
  // Excluding the value range minimum: a stored maximum at or below it is replaced outright.
  p->eStatisticsMode = eOzmQBXStatisticsModeMinMaxValuesExcludingValueRangeMinAndLess;
  p->cVCL.cValueRange = {0, 1};
  const Step_s aExcluding[] = {{-5, 0, -5, 0}, {0.2f, 0.7f, 0.2f, 0.7f}, {0.1f, 0.9f, 0.1f, 0.9f}};
  for (const Step_s &s : aExcluding) {
    SendStatistics(p, s.rMin, s.rMax);
    EXPECT_EQ(p->cActualValueRange.rMin, s.rExpectedMin);
    EXPECT_EQ(p->cActualValueRange.rMax, s.rExpectedMax);
  }
  // With a no value, an event of only the no value never widens the range.
  p->eStatisticsMode = eOzmQBXStatisticsModeMinMaxValues;
  p->cVCL.isUseNoValue = 1;
  p->cVCL.rNoValue = -999.25f;
  SendStatistics(p, -999.25f, -999.25f);
  EXPECT_EQ(p->cActualValueRange.rMin, 0.1f);
  SendStatistics(p, -2, 0.5f);
  EXPECT_EQ(p->cActualValueRange.rMin, -2.0f);
  EXPECT_EQ(p->cActualValueRange.rMax, 0.9f);
}

TEST_F(OzmQBXUpdateTest, HistogramsMergeOnlyAtTheBucketCount)
{
  p->nHistogramBucketCount = 256;
  std::vector<uint64_t> v(256, 2), vShort(255, 7);
  OzmECQBXStatistics_c oEvent;
  OzmECQBXStatistics_c *pEvent = &oEvent;
  pEvent->cHistogramBLOB.Assign(OzmBLOB_c("test", vShort.data(), (int64_t)vShort.size() * 8));
  OzmEC_c::TriggerOnTarget(pEvent, p, 1);
  EXPECT_TRUE(p->cHistogramBLOB.IsEmpty()) << "255 counts for 256 buckets change nothing";
  pEvent->cHistogramBLOB.Assign(OzmBLOB_c("test", v.data(), (int64_t)v.size() * 8));
  OzmEC_c::TriggerOnTarget(pEvent, p, 1);
  OzmEC_c::TriggerOnTarget(pEvent, p, 1);
  ASSERT_EQ(p->cHistogramBLOB.GetSize(), 256 * 8);
  const uint64_t *pCounts = static_cast<const uint64_t *>(p->cHistogramBLOB.GetBuffer());
  EXPECT_EQ(pCounts[0], 4u);
  EXPECT_EQ(pCounts[255], 4u);
}

TEST_F(OzmQBXUpdateTest, CompressionStatistics)
{
  // R32, value range (0, 10), mean squared error 1: PSNR 20; U8 with the same numbers: 0.
  OzmQBXCompressionSums_s o;
  o.rSquared = 100, o.rVoxels = 100, o.rAbsolute = 50, o.rLargest = 2, o.rDeviation = 100;
  o.nBytesUncompressed = 4000, o.nBytesCompressed = 400;
  OzmQBXCompressionFigures_s f = OzmQBX_ComputeCompressionFigures(o, OZMVOXELFORMAT_R32, {0, 10});
  EXPECT_NEAR(f.rPSNR, 20.0, 1e-9);
  EXPECT_FLOAT_EQ(f.rRatio, 10.0f);
  EXPECT_NEAR(f.rAverageErrorPercentage, 5.0, 1e-9);
  EXPECT_NEAR(f.rMaxErrorPercentage, 20.0, 1e-9);
  EXPECT_NEAR(f.rStandardDeviationPercentage, 10.0, 1e-9);
  EXPECT_NEAR(OzmQBX_ComputeCompressionFigures(o, OZMVOXELFORMAT_U8, {0, 10}).rPSNR, 0.0, 1e-9);

  // Mend: no error, no voxels or an empty range give no NaN; a perfect preview reads as infinite PSNR.
  OzmQBXCompressionSums_s oPerfect;
  oPerfect.rVoxels = 10;
  f = OzmQBX_ComputeCompressionFigures(oPerfect, OZMVOXELFORMAT_R32, {0, 10});
  EXPECT_TRUE(std::isinf(f.rPSNR) && f.rPSNR > 0);
  f = OzmQBX_ComputeCompressionFigures(OzmQBXCompressionSums_s(), OZMVOXELFORMAT_R32, {5, 5});
  for (double r : {(double)f.rRatio, f.rPSNR, f.rAverageErrorPercentage, f.rMaxErrorPercentage,
                   f.rStandardDeviationPercentage})
    EXPECT_FALSE(std::isnan(r));

  // Through the events: two reports of 1000 + 3000 and 100 + 300 bytes give the ratio 10.
  p->cVCL.cValueRange = {0, 10};
  p->cVCL.eVoxelFormat = OZMVOXELFORMAT_R32;
  OzmECQBXCompressionStatistics_c oEvent;
  oEvent.nBytesUncompressed = 1000, oEvent.nBytesCompressed = 100, oEvent.nVoxels = 50, oEvent.rError = 50;
  OzmEC_c::TriggerOnTarget(&oEvent, p, 1);
  oEvent.nBytesUncompressed = 3000, oEvent.nBytesCompressed = 300;
  OzmEC_c::TriggerOnTarget(&oEvent, p, 1);
  EXPECT_FLOAT_EQ(p->rCompressionPreviewRatio, 10.0f);
  EXPECT_NEAR(p->rPSNR, 20.0, 1e-9);

  // Mend: the byte sums pass 2 GiB without wrapping.
  oEvent.nBytesUncompressed = (int32_t)0xC0000000u; // 3 GiB of one report, read as unsigned
  oEvent.nBytesCompressed = 0x40000000;
  OzmEC_c::TriggerOnTarget(&oEvent, p, 1);
  EXPECT_EQ(p->nPreviewBytesUncompressed, 4000 + (int64_t)0xC0000000u);
  EXPECT_GT(p->rCompressionPreviewRatio, 0.0f);
}

// Mend: the tolerance text names the slider's range.
TEST_F(OzmQBXUpdateTest, ToleranceTextNamesTheSliderRange)
{
  const OzmObjType_c *pType = OzmObjType_GetObjTypeByName("OzmQBX");
  const OzmSubObjType_c *pMember = pType->GetSubObj(pType->FindSubObjIndex("CompressionTolerance"));
  ASSERT_NE(pMember, nullptr);
  const std::string sText = pMember->GetDescription();
  EXPECT_NE(sText.find("[1..25]"), std::string::npos) << sText;
  EXPECT_STREQ(OzmObjType_GetObjType(pMember->GetTypeID())->GetName(), "R32Slider1_25");
}

} // namespace

namespace {

TestPluginQBX_c *g_pDeleteOnRun = nullptr;
void DeleteOnRunCB(OzmObj_c *pObj, OzmEC_c *)
{
  if (pObj == g_pDeleteOnRun) {
    g_pDeleteOnRun = nullptr;
    OzmObj_DeleteOzmObj(pObj, 1);
  }
}

// Mend: a read that waits runs the engine, which may delete the volume; the wait notices and ends.
TEST_F(OzmQBXUpdateTest, ReadWaitSurvivesTheVolumesDeletion)
{
  OzmRootObj_c *pRoot = OzmRootObj_c::GetInstance();
  OzmObj_c *pOwnRoot = nullptr;
  if (!pRoot)
    pRoot = dynamic_cast<OzmRootObj_c *>(pOwnRoot = OzmObj_Create(nullptr, OzmRootObj_c::GetObjTypeID()));
  ASSERT_NE(pRoot, nullptr);
  OzmObjType_SetEventHandlerByID(OzmObj_tc<TestPluginQBX_c, OzmQBX_c>::GetStaticOzmObjType(),
                                 OzmECRun_c::GetEventType(), &DeleteOnRunCB);
  TestPluginQBX_c *q = TestPluginQBX_c::Create();
  ASSERT_NE(q, nullptr);
  q->CreatePluginParameters(&g_oFactory);
  q->Update();
  ASSERT_NE(q->GetLayout(), nullptr);
  OzmRootObj_c::AddRunObj(q);
  pRoot->ApplyPendingRunListChanges();
  const OzmVolumeDataLayer_c *pLayer = q->GetLayout()->FindLayer(OzmDimensionGroup_e::Dimensions_012, 0);
  const OzmVolumeDataChunk_c oChunk(pLayer, 0);
  const std::vector<uint8_t> vBytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const OzmBLOB_c cData("OzmQBXUpdateTest", vBytes.data(), (int64_t)vBytes.size());
  const int32_t anNone[6] = {};
  q->WriteChunkData(oChunk, cData, anNone, anNone, nullptr, 0);

  OzmVolumeDataCacheImpl_c::GetInstance()->SetReadDelay(3);
  OzmBLOB_c cBack;
  int32_t anPitch[6];
  EXPECT_TRUE(q->ReadChunkData(oChunk, &cBack, anPitch)) << "a waited read completes";
  EXPECT_EQ(cBack.GetSize(), 16);

  g_pDeleteOnRun = q;
  EXPECT_FALSE(q->ReadChunkData(oChunk, &cBack, anPitch)) << "the volume went during the wait";
  EXPECT_EQ(g_pDeleteOnRun, nullptr);
  OzmVolumeDataCacheImpl_c::GetInstance()->SetReadDelay(0);
  if (pOwnRoot) OzmObj_DeleteOzmObj(pOwnRoot, 1);
}

} // namespace

namespace {

// A level-of-detail plug-in that reports what the test sets.
struct LODReport_s
{
  bool isBorder = false;
  int32_t nMargin = 2;
  int32_t nFullDimensions = 0; // dimensions 0 .. n-1 must be whole
  int32_t nLive = 0;
};
LODReport_s g_oLOD;

class FakeLODPlugin_c final : public QBXLODPlugin
{
public:
  bool IsBorderWanted() override { return g_oLOD.isBorder; }
  int32_t GetMargin(int32_t) override { return g_oLOD.nMargin; }
  bool IsFullSizeDimension(int32_t d) override { return d < g_oLOD.nFullDimensions; }
};

class FakeLODFactory_c final : public PluginFactory
{
public:
  FakeLODFactory_c() : PluginFactory("QBXLODPlugin", "FakeLOD", "Fake LOD", "Halves what the test sets") {}
  void *CreatePlugin(void *) override
  {
    ++g_oLOD.nLive;
    return static_cast<QBXLODPlugin *>(new FakeLODPlugin_c);
  }
  void DestroyPlugin(void *p) override
  {
    --g_oLOD.nLive;
    delete static_cast<FakeLODPlugin_c *>(static_cast<QBXLODPlugin *>(p));
  }
  PluginParameterDescriptor *GetParameterDescriptor(PluginParameterDescriptor *p, int32_t) override
  {
    *p = {};
    p->eType = PARAMETER_END;
    return p;
  }
};
FakeLODFactory_c g_oLODFactory;

// The volume gets its levels of detail from the fake plug-in, registered as engine plug-ins are.
class OzmQBXLODPluginTest : public OzmQBXUpdateTest
{
protected:
  void SetUp() override
  {
    OzmQBXUpdateTest::SetUp();
    g_oLOD = LODReport_s();
    if (!OzmRootObj_c::GetInstance()) m_pOwnRoot = OzmObj_Create(nullptr, OzmRootObj_c::GetObjTypeID());
    OzmPluginRegistry_c::GetInstance().RegisterPluginFactory(&g_oLODFactory);
  }
  void TearDown() override
  {
    OzmPluginRegistry_c::GetInstance().UnregisterPluginFactory(&g_oLODFactory);
    if (m_pOwnRoot) OzmObj_DeleteOzmObj(m_pOwnRoot, 1);
    OzmQBXUpdateTest::TearDown();
    EXPECT_EQ(g_oLOD.nLive, 0) << "every level-of-detail instance destroyed";
  }
  void UseLODPlugin()
  {
    p->oQBXLODPlugin = OzmPluginRegistry_GetObjectID(&g_oLODFactory);
    p->isOverrideLODGeneration = 1;
    p->Update();
  }
  // The layer of the group at that level of detail (channel 0) and the layer it is made from.
  OzmVolumeDataLayer_c *Layer(int32_t nLOD)
  {
    OzmVolumeDataLayer_c *q = p->GetLayout()->FindLayer(OzmDimensionGroup_e::Dimensions_012, 0);
    for (int32_t i = 0; q && i < nLOD; ++i)
      q = q->GetCoarser();
    return q;
  }
  OzmVolumeDataLayer_c *Source(int32_t nLOD)
  {
    return p->GetLayout()->GetLayer(p->GetLODSource(Layer(nLOD)->GetIndex()));
  }

  OzmObj_c *m_pOwnRoot = nullptr;
};

TEST_F(OzmQBXLODPluginTest, RegistryMakesThePluginObjectAndTheVolumeFindsItsFactory)
{
  const int64_t nID = OzmPluginRegistry_GetObjectID(&g_oLODFactory);
  auto *pObject = dynamic_cast<OzmPlugin_c *>(OzmObj_GetOzmObjByID(nID));
  ASSERT_NE(pObject, nullptr);
  EXPECT_STREQ(pObject->GetName().GetNonNullBuffer(), "Fake LOD");
  EXPECT_STREQ(pObject->cPluginType.GetNonNullBuffer(), "QBXLODPlugin");
  EXPECT_STREQ(pObject->cInternalName.GetNonNullBuffer(), "FakeLOD");
  EXPECT_STREQ(pObject->GetTypeDescription(), "Halves what the test sets");
  EXPECT_TRUE(pObject->cCreatedBy.IsEmpty());
  EXPECT_EQ(OzmRootObj_c::GetInstance()->FindPluginByInternalName("FakeLOD"), nID);
  EXPECT_EQ(pObject->GetInputDescriptors(), nullptr) << "a level-of-detail plug-in has no inputs";

  EXPECT_EQ(p->GetLODPluginInstance(8), nullptr) << "no reference yet";
  UseLODPlugin();
  EXPECT_NE(p->GetLODPluginInstance(8), nullptr);
  OzmPluginRegistry_c::GetInstance().RegisterPluginFactory(&g_oFactory);
  p->oQBXLODPlugin = OzmPluginRegistry_GetObjectID(&g_oFactory);
  p->Update();
  EXPECT_EQ(g_oLOD.nLive, 0) << "a change of the reference released the instances";
  EXPECT_EQ(p->GetLODPluginInstance(8), nullptr) << "an import plug-in is not taken for levels of detail";
  const int32_t nLive = g_oReport.nLive;
  auto *pImport = dynamic_cast<OzmPlugin_c *>(OzmObj_GetOzmObjByID(p->oQBXLODPlugin));
  ASSERT_NE(pImport, nullptr);
  const OzmInputDescriptors_c *pDescriptors = pImport->GetInputDescriptors();
  ASSERT_NE(pDescriptors, nullptr) << "read from a temporary instance";
  EXPECT_EQ(g_oReport.nLive, nLive) << "and the instance destroyed";
  EXPECT_EQ(pDescriptors->lcInputQBXDescriptors.GetCount(), 0);
  const int32_t nMade = g_oReport.nMade;
  EXPECT_EQ(pImport->GetInputDescriptors(), pDescriptors);
  EXPECT_EQ(g_oReport.nMade, nMade) << "the second call makes no instance";
  OzmPluginRegistry_c::GetInstance().UnregisterPluginFactory(&g_oFactory);

  OzmPluginRegistry_c::GetInstance().UnregisterPluginFactory(&g_oLODFactory);
  EXPECT_EQ(OzmObj_GetOzmObjByID(nID), nullptr) << "unregistering deletes the object";
}

TEST_F(OzmQBXLODPluginTest, CoarserLevelsComeFromHalvedFinerLayersWithTheMargins)
{
  UseLODPlugin();
  ASSERT_NE(p->GetLayout(), nullptr);
  ASSERT_EQ(Layer(2)->nLOD, 2);
  const OzmVolumeDataLayer_c *pSource1 = Source(1), *pSource2 = Source(2);
  ASSERT_NE(pSource1, nullptr);
  ASSERT_NE(pSource2, nullptr);
  EXPECT_EQ(pSource1->nLOD, 0);
  EXPECT_EQ(pSource2->nLOD, 1);
  for (int32_t d = 0; d < 3; ++d) {
    EXPECT_EQ(pSource1->anBrickSize[d], Layer(1)->anBrickSize[d]) << "factor 1 at level 1";
    EXPECT_EQ(pSource2->anBrickSize[d], std::max(1, Layer(2)->anBrickSize[d] / 2)) << "halved at level 2";
    EXPECT_EQ(pSource1->anExtraMarginBefore[d], Layer(1)->anExtraMarginBefore[d] + 2);
    EXPECT_EQ(pSource2->anExtraMarginAfter[d], Layer(2)->anExtraMarginAfter[d] + 4) << "margin x factor";
  }
  EXPECT_EQ(p->GetLODSource(Layer(0)->GetIndex()), -1) << "the finest level is produced directly";
  EXPECT_EQ(Error(), "");
}

// The level-of-detail request factory lists the chunks of the source layer that cover the coarse chunk and
// hands the unit's instance to the request.
TEST_F(OzmQBXLODPluginTest, RequestFactoryListsTheSourceChunksOfACoarseChunk)
{
  UseLODPlugin();
  ASSERT_NE(p->GetLayout(), nullptr);
  OzmVolumeDataLODRequestFactory_c oFactory(p);
  EXPECT_EQ(oFactory.apInstance[0], p->GetLODPluginInstance(0));
  EXPECT_NE(oFactory.apInstance[0], nullptr);
  for (int32_t i = 1; i < 8; ++i)
    EXPECT_EQ(oFactory.apInstance[i], nullptr) << "unit " << i << " is not used";

  // Level 2 is its own remap source: its chunks come from the plug-in reading level 1's source layer.
  {
    const int32_t nLOD = 2;
    OzmVolumeDataLayer_c *pCoarse = Layer(nLOD);
    ASSERT_EQ(pCoarse->GetRemapSourceLayer(), pCoarse);
    OzmVolumeDataChunkList_t lWrite("write"), lRead("read");
    *lWrite.AddNew() = OzmVolumeDataChunk_c(pCoarse, pCoarse->nTotalChunkCount - 1);
    std::unique_ptr<OzmVolumeDataRequest_c> pRequest = oFactory.CreateRequest(lWrite, lRead, 0);
    auto *pGeneration = dynamic_cast<OzmPluginLODGenerationRequest_c *>(pRequest.get());
    ASSERT_NE(pGeneration, nullptr);
    EXPECT_EQ(pGeneration->pInstance, oFactory.apInstance[0]);
    ASSERT_GT(lRead.GetCount(), 0);
    // Every listed chunk is of the source layer and overlaps the coarse chunk; together they cover it.
    int32_t anMin[6], anMax[6], anLow[6], anHigh[6];
    lWrite[0].GetMinMax(anMin, anMax);
    for (int32_t d = 0; d < 6; ++d)
      anLow[d] = INT32_MAX, anHigh[d] = INT32_MIN;
    for (int32_t k = 0; k < lRead.GetCount(); ++k) {
      EXPECT_EQ(lRead[k].GetLayer(), Source(nLOD));
      int32_t anChunkMin[6], anChunkMax[6];
      lRead[k].GetMinMax(anChunkMin, anChunkMax);
      for (int32_t d = 0; d < 3; ++d) {
        EXPECT_LT(anChunkMin[d], anMax[d]);
        EXPECT_GT(anChunkMax[d], anMin[d]);
        anLow[d] = std::min(anLow[d], anChunkMin[d]);
        anHigh[d] = std::max(anHigh[d], anChunkMax[d]);
      }
    }
    for (int32_t d = 0; d < 3; ++d) {
      EXPECT_LE(anLow[d], std::max(anMin[d], 0)) << d;
      EXPECT_GE(anHigh[d], std::min(anMax[d], p->GetLayout()->GetDimensionNumSamples(d))) << d;
    }
  }

  // Nothing to write, or a unit outside 0 to 7: no request, nothing listed.
  OzmVolumeDataChunkList_t lWrite("write"), lRead("read");
  EXPECT_EQ(oFactory.CreateRequest(lWrite, lRead, 0), nullptr);
  *lWrite.AddNew() = OzmVolumeDataChunk_c(Layer(1), 0);
  EXPECT_EQ(oFactory.CreateRequest(lWrite, lRead, 8), nullptr);
  EXPECT_EQ(oFactory.CreateRequest(lWrite, lRead, -1), nullptr);
  EXPECT_EQ(lRead.GetCount(), 0);
  // A layer without a source layer (level 0 is produced directly).
  lWrite[0] = OzmVolumeDataChunk_c(Layer(0), 0);
  EXPECT_EQ(oFactory.CreateRequest(lWrite, lRead, 0), nullptr);
  EXPECT_EQ(lRead.GetCount(), 0);
}

TEST_F(OzmQBXLODPluginTest, FullSizeDimensionsWidenTheBricksAndThreeAreRefused)
{
  g_oLOD.nFullDimensions = 1;
  UseLODPlugin();
  const OzmVolumeDataLayer_c *pSource = Source(1);
  ASSERT_NE(pSource, nullptr);
  EXPECT_EQ(pSource->anBrickSize[0], p->GetLayout()->GetDimensionNumSamples(0)) << "the whole trace";
  EXPECT_EQ(Error(), "");

  g_oLOD.nFullDimensions = 3;
  p->isOverrideLODGeneration = 0;
  p->Update();
  p->isOverrideLODGeneration = 1;
  OzmObj_ClearErrorMessage();
  p->Update();
  EXPECT_NE(Error().find("You cannot have more than 2 fullsize dimensions!"), std::string::npos)
      << "a plug-in breaking its contract is refused, the engine runs on";
  ASSERT_NE(p->GetLayout(), nullptr);
  EXPECT_EQ(Layer(1)->GetProduceStatus(), eOzmQBXProduceStatusUnavailable);
}

} // namespace

namespace {

// A second volume that reads the fixture's volume through input 0.
class OzmQBXInputChannelTest : public OzmQBXUpdateTest
{
protected:
  void SetUp() override
  {
    OzmQBXUpdateTest::SetUp();
    q = TestPluginQBX_c::Create();
    ASSERT_NE(q, nullptr);
    *q->cInputBlock.GetInputQBXReference(0) = OzmObj_GetOzmObjID(p);
  }
  void TearDown() override
  {
    OzmObj_DeleteOzmObj(q, 1);
    OzmQBXUpdateTest::TearDown();
  }
  static OzmPluginInputChannelDescriptor_s Report(const char *szName, int32_t uFlags, int32_t eMapping = 0,
                                                  int32_t nComponents = 1, int32_t nInput = 0)
  {
    OzmPluginInputChannelDescriptor_s o = {};
    o.nInput = nInput;
    o.szName = szName;
    o.szUnit = "m";
    o.uFlags = uFlags;
    o.eFormat = OZMVOXELFORMAT_R32;
    o.nComponents = nComponents;
    o.eMapping = eMapping;
    return o;
  }
  static AxisDescriptor Axis(int32_t n, float a0, float a1) { return {n, 0, "Inline", "m", a0, a1}; }
  void SetDimension(int32_t d, const char *szName, int32_t nSize, float c0, float c1)
  {
    q->cVCL.acDimension[d].cName.Assign(szName);
    q->cVCL.acDimension[d].cUnit.Assign("m");
    q->cVCL.acDimension[d].nSize = nSize;
    q->cVCL.acDimension[d].cCoordinate = {c0, c1};
  }

  TestPluginQBX_c *q = nullptr;
};

TEST_F(OzmQBXInputChannelTest, PluginReportsListDescriptorsAndMakeEntriesForChannelsTheInputHas)
{
  OzmQBXChannelList oList;
  ASSERT_TRUE(q->AddInputChannelFromPlugin(&oList, Report("Amplitude", 1 | 2), 0));
  ASSERT_TRUE(q->AddInputChannelFromPlugin(&oList, Report("Missing", 1 | 4), 1));
  ASSERT_TRUE(q->AddInputChannelFromPlugin(&oList, Report("Gather", 1 | 4, 0), 2))
      << "mapping differs: no entry";
  EXPECT_EQ(q->alcInputChannelDescriptor[0].GetCount(), 3) << "every report is listed";
  EXPECT_EQ(q->alcInputChannelDescriptor[0][1].isOptional, 1);
  EXPECT_EQ(oList.GetReadCount(), 1);
  EXPECT_EQ(oList.GetForwardedCount(), 1);
  EXPECT_EQ(oList.GetEntry(0).nPluginChannel, 0);
  EXPECT_TRUE(q->ValidateInputs()) << "optional channels are not checked";
  q->alcInputChannelDescriptor[0][2].isOptional = 0;
  EXPECT_FALSE(q->ValidateInputs()) << "a required channel with another mapping";
  q->alcInputChannelDescriptor[0][2].isOptional = 1;

  OzmVolumeDataChannelDescriptorList_t &rChannels = q->cVCL.lcVolumeDataChannelDescriptor;
  const int32_t nBefore = rChannels.GetCount();
  q->AddForwardedChannels(&oList);
  ASSERT_EQ(rChannels.GetCount(), nBefore + 1);
  EXPECT_STREQ(rChannels[nBefore].cName.GetNonNullBuffer(), "Amplitude");
  EXPECT_EQ(oList.GetEntry(1).nOutputChannel, nBefore + 1) << "after the primary and the channels before";

  // A forwarded channel of an input that has no layout leaves the list.
  *q->cInputBlock.GetInputQBXReference(0) = -1;
  q->AddForwardedChannels(&oList);
  EXPECT_EQ(oList.GetForwardedCount(), 0);

  // Reports that break the contract are refused, the engine runs on.
  struct Case_s
  {
    OzmPluginInputChannelDescriptor_s oReport;
    const char *szError;
  };
  const Case_s aCases[] = {{Report("A", 1, 7), "Unknown channel mapping"},
                           {Report("A", 1, 0, 3), "Unknown components"},
                           {Report("A", 1, 0, 1, 8), "Input index out of range"}};
  for (const Case_s &r : aCases) {
    OzmObj_ClearErrorMessage();
    EXPECT_FALSE(q->AddInputChannelFromPlugin(&oList, r.oReport, 3));
    EXPECT_NE(Error().find(r.szError), std::string::npos) << r.szError;
  }
  EXPECT_EQ(q->alcInputChannelDescriptor[0].GetCount(), 3) << "nothing listed for a refused report";
}

TEST_F(OzmQBXInputChannelTest, AxesMatchOnTheGridWithTheSameStep)
{
  SetDimension(0, "Inline", 51, 10, 60);
  EXPECT_TRUE(q->IsAxisCompatible(0, Axis(101, 0, 100)));
  SetDimension(0, "Inline", 51, 10.5f, 60.5f);
  EXPECT_FALSE(q->IsAxisCompatible(0, Axis(101, 0, 100))) << "off the grid";
  SetDimension(0, "Inline", 26, 10, 60);
  EXPECT_FALSE(q->IsAxisCompatible(0, Axis(101, 0, 100))) << "another step";
  SetDimension(0, "Inline", 1, 5, 5);
  EXPECT_TRUE(q->IsAxisCompatible(0, Axis(1, 5, 5))) << "single samples compare their ranges";
  EXPECT_FALSE(q->IsAxisCompatible(0, Axis(1, 5, 6)));
  AxisDescriptor oOther = Axis(101, 0, 100);
  oOther.szUnit = "ft";
  SetDimension(0, "Inline", 51, 10, 60);
  EXPECT_FALSE(q->IsAxisCompatible(0, oOther));

  EXPECT_TRUE(q->IsAxisRangeInside(0, Axis(101, 0, 100)));
  EXPECT_FALSE(q->IsAxisRangeInside(0, Axis(101, 20, 100)));
  SetDimension(0, "Inline", 51, 60, 10);
  EXPECT_TRUE(q->IsAxisRangeInside(0, Axis(101, 100, 0))) << "a decreasing dimension";
}

TEST_F(OzmQBXInputChannelTest, SurveyTransformScalesTheUnitVectorsByTheSteps)
{
  q->cVCL.eDimensions = OZMDIMENSION_3;
  SetDimension(0, "Sample", 11, 0, 40);
  SetDimension(1, "Crossline", 5, 100, 108);
  SetDimension(2, "Inline", 3, 7, 13);
  OzmQBXSurveyTransform_s o = q->GetSurveyTransform();
  EXPECT_DOUBLE_EQ(o.adInline[0], 3);
  EXPECT_DOUBLE_EQ(o.adInline[1], 0);
  EXPECT_DOUBLE_EQ(o.adCrossline[1], 2);
  EXPECT_DOUBLE_EQ(o.adVertical[2], -4);
  EXPECT_DOUBLE_EQ(o.adOrigin[0], 7);
  EXPECT_DOUBLE_EQ(o.adOrigin[1], 100);

  const double adSpacing[2] = {0, 25};
  OzmQBXMetadata_c::SetMetadataVector(&q->lpcQBXMetadataList, eOzmQBXMetadataType_DoubleVector2,
                                      "SurveyCoordinateSystem", "InlineSpacing", adSpacing);
  o = q->GetSurveyTransform();
  EXPECT_DOUBLE_EQ(o.adInline[0], 0);
  EXPECT_DOUBLE_EQ(o.adInline[1], 75) << "the survey's spacing times the step";
}

} // namespace

namespace {

// A change of the data-flow inputs (a new input hash) invalidates the data, hands the parameters to the
// plug-in again and rebuilds; the same hash changes nothing.
TEST_F(OzmQBXUpdateTest, InputDataChangesInvalidateOnlyOnANewInputHash)
{
  const uint64_t uHash = p->cVCL.uContentsHash;
  const int32_t nUpdates = g_oReport.nUpdates;
  OzmECNotifyInputDataChanged_c oEvent;
  OzmEC_c::TriggerOnTarget(&oEvent, p, 1);
  EXPECT_EQ(p->cVCL.uContentsHash, uHash);
  EXPECT_EQ(g_oReport.nUpdates, nUpdates);

  const uint64_t uInputs = p->uInputDataHash;
  p->uInputDataHash = uInputs ^ 1;
  OzmEC_c::TriggerOnTarget(&oEvent, p, 1);
  EXPECT_NE(p->cVCL.uContentsHash, uHash);
  EXPECT_EQ(g_oReport.nUpdates, nUpdates + 1) << "the main instance took the parameters again";
  EXPECT_EQ(p->uInputDataHash, uInputs) << "the inputs' hash taken";
  ASSERT_NE(p->GetLayout(), nullptr);
  EXPECT_TRUE(p->GetLayout()->IsRegistered());
}

} // namespace

namespace {

// Setting "gCopyLayoutFrom" on B to A makes A copy its layout parameters into B; both references end empty.
TEST_F(OzmQBXUpdateTest, CopyLayoutFromAsksTheOtherVolumeToCopyItsParameters)
{
  p->cVCL.eLODLevels = 1;
  p->cVCL.nNegativeMargin = 4;
  p->cVCL.acDimension[0].cUnit.Assign("ms");
  p->Update();
  TestPluginQBX_c *b = TestPluginQBX_c::Create();
  ASSERT_NE(b, nullptr);
  b->CreatePluginParameters(&g_oFactory);
  b->Update();
  ASSERT_NE(b->cVCL.eLODLevels, 1);

  b->gCopyLayoutFrom = OzmFullObjID_g(-1, OzmObj_GetOzmObjID(p));
  b->Update();
  EXPECT_EQ(b->cVCL.eLODLevels, 1);
  EXPECT_EQ(b->cVCL.nNegativeMargin, 4);
  EXPECT_STREQ(b->cVCL.acDimension[0].cUnit.GetNonNullBuffer(), "ms");
  EXPECT_EQ(b->gCopyLayoutFrom.nObjID, -1);
  EXPECT_EQ(p->gCopyLayoutTo.nObjID, -1);
  EXPECT_EQ(Error(), "");
  ASSERT_NE(b->GetLayout(), nullptr);
  EXPECT_EQ(b->GetLayout()->GetLayerCount(), p->GetLayout()->GetLayerCount()) << "B rebuilt with A's levels";
  OzmObj_DeleteOzmObj(b, 1);
}

} // namespace

namespace {

// A parameter value read from a file becomes its shadow: the read reaches no plug-in.
TEST_F(OzmQBXUpdateTest, ParameterValuesReadFromAFileRaiseNoChange)
{
  const uint16_t uRead = OzmEventType_FindIDByName("DeSerializeObjectInternal", 1);
  ASSERT_NE(uRead, 0);
  OzmPluginParameter_c *pSize = Parameter("Size");
  const int32_t nUpdates = g_oReport.nUpdates;
  pSize->oValue.nInt = 77; // as the reader writes it
  OzmEC_c oRead;
  oRead.eOriginalEventType = uRead;
  OzmEC_c::TriggerOnTarget(&oRead, pSize, 1);
  OzmECUpdateInternalData_c oUpdate;
  OzmEC_c::TriggerOnTarget(&oUpdate, pSize, 1);
  EXPECT_EQ(g_oReport.nUpdates, nUpdates);
  EXPECT_EQ(pSize->oShadow.nInt, 77);
}

} // namespace

namespace {

// A call back into the volume while its main instance is being queried must not release that instance.
TEST_F(OzmQBXUpdateTest, InstancesAreNotReleasedWhileTheMainOneIsQueried)
{
  Ozm::KavraLib::QBXPlugin *pMain = p->GetPluginInstance(8);
  ASSERT_NE(pMain, nullptr);
  const int32_t nLive = g_oReport.nLive;
  TestPluginQBX_c *q = p;
  g_oReport.fnDuringQuery = [q] { q->ReleasePluginInstances(); };
  p->RefreshFromInputs(false);
  g_oReport.fnDuringQuery = nullptr;
  EXPECT_EQ(g_oReport.nLive, nLive) << "the queried instance lives on";
  EXPECT_EQ(p->GetPluginInstance(8), pMain);
  EXPECT_EQ(Error(), "");
}

} // namespace

namespace {

OzmConfigMemoryManagement_c *MemoryConfig()
{
  return OzmConfigMemoryManagement_c::GetInstance();
}

void NotifyChanged(OzmObj_c *pObj)
{
  OzmECNotifyChange_c oNotice;
  OzmEC_c::TriggerOnTarget(&oNotice, pObj, 1);
}

// The memory configuration's changes reach the volume: its processing units and the layout's cache keep
// time follow them; a change of another object does not count.
TEST_F(OzmQBXUpdateTest, MemoryConfigurationChangesSetUnitsAndKeepTime)
{
  OzmConfigMemoryManagement_c *pConfig = MemoryConfig();
  ASSERT_NE(pConfig, nullptr);
  ASSERT_NE(p->GetLayout(), nullptr);
  EXPECT_EQ(p->GetProcessingUnitMask(),
            OzmConfigMemoryManagement_c::GetProcessingUnitMask(pConfig->cSettings));
  EXPECT_EQ(p->GetLayout()->GetCacheKeepTime(), pConfig->cSettings.nProcessingGPUCacheTimeout * 1000);

  pConfig->cSettings.aisEnableProcessingThread[0] = 1;
  pConfig->cSettings.aisEnableProcessingThread[2] = 1;
  pConfig->cSettings.nProcessingGPUCacheTimeout = 7;
  NotifyChanged(p); // the volume's own change is not the configuration's
  EXPECT_EQ(p->GetProcessingUnitMask(), 1u);
  EXPECT_NE(p->GetLayout()->GetCacheKeepTime(), 7000);
  NotifyChanged(pConfig);
  EXPECT_EQ(p->GetProcessingUnitMask(), 5u);
  EXPECT_EQ(p->GetLayout()->GetCacheKeepTime(), 7000);
  EXPECT_EQ(p->GetPluginInstance(2) != nullptr, true) << "unit 2 now takes part";

  p->eCachePolicy = eOzmQBXCachePolicyTimeoutImmediately;
  p->Update();
  EXPECT_EQ(p->GetLayout()->GetCacheKeepTime(), 0);
  NotifyChanged(pConfig);
  EXPECT_EQ(p->GetLayout()->GetCacheKeepTime(), 0) << "the policy still holds";
  p->eCachePolicy = eOzmQBXCachePolicyNormal;
  p->Update();
  EXPECT_EQ(p->GetLayout()->GetCacheKeepTime(), 7000);

  // A new volume reads the units at its creation; a deleted one hears no more changes.
  TestPluginQBX_c *b = TestPluginQBX_c::Create();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetProcessingUnitMask(), 5u);
  OzmObj_DeleteOzmObj(b, 1);
  pConfig->cSettings.aisEnableProcessingThread[2] = 0;
  NotifyChanged(pConfig);
  EXPECT_EQ(p->GetProcessingUnitMask(), 1u);
  EXPECT_EQ(Error(), "");
}

// Switching high-memory prefetching on needs room in the larger cache limit for one chunk of the LOD 0
// source in every channel plus 32 MB.
TEST_F(OzmQBXUpdateTest, HighMemoryPrefetchingNeedsRoomForOneSourceChunk)
{
  OzmConfigMemoryManagement_c *pConfig = MemoryConfig();
  ASSERT_NE(pConfig, nullptr);
  // Big bricks so that one chunk holds more than a megabyte.
  p->cVCL.eFullVCSize = 8;
  p->Update();
  ASSERT_NE(p->GetLayout(), nullptr);
  OzmVolumeDataLayer_c *pSource = p->GetLayout()->FindLayer(p->GetDefaultDimensionGroup(), 0);
  ASSERT_NE(pSource, nullptr);
  if (pSource->GetRemapSourceLayer()) pSource = pSource->GetRemapSourceLayer();
  int64_t nBytes = 0;
  for (OzmVolumeDataLayer_c *q = pSource; q; q = q->GetNext())
    nBytes += (int64_t)q->anBrickSize[0] * q->anBrickSize[1] * q->anBrickSize[2] * 4; // R32, 1 component
  const int32_t nNeed = (int32_t)(nBytes / 1048576 + 32);
  ASSERT_GT(nNeed, 32) << "the chunk is above a megabyte";

  struct Case_s
  {
    int32_t nGPU, nCPU;
    bool isError;
  };
  const Case_s aCases[] = {
      {nNeed - 1, 0, true}, {nNeed, 0, false}, {0, nNeed, false}, {nNeed - 1, nNeed - 1, true}, {0, 0, true}};
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(testing::Message() << c.nGPU << " / " << c.nCPU);
    pConfig->cSettings.nProcessingGPUCacheMax = c.nGPU;
    pConfig->cSettings.nProcessingCPUCacheMax = c.nCPU;
    OzmObj_ClearErrorMessage();
    p->isUseHighMemoryPrefetching = 1;
    p->Update();
    EXPECT_EQ(Error().find("High Memory Prefetch Mode enabled with insufficient cache settings.") !=
                  std::string::npos,
              c.isError)
        << Error();
    p->isUseHighMemoryPrefetching = 0;
    p->Update();
  }
  // Switching it off again asks for nothing.
  OzmObj_ClearErrorMessage();
  pConfig->cSettings.nProcessingGPUCacheMax = pConfig->cSettings.nProcessingCPUCacheMax = 0;
  p->Update();
  EXPECT_EQ(Error(), "");
}

// What the non-empty run sees of the cache: chunk i's record is constant 0 for i % 3 == 0, constant 1 for
// i % 3 == 1, unknown otherwise; read requests are collected.
struct NonEmptyCache_s
{
  std::vector<std::pair<int32_t, int64_t>> lRequested; // LOD, chunk
  std::vector<std::unique_ptr<OzmVolumeDataRequest_c>> lpRequests;
};
NonEmptyCache_s g_oNonEmpty;

bool NonEmptyRecord(const OzmVolumeDataChunk_c &rChunk, uint64_t *pHash)
{
  if (rChunk.nChunkIndex % 3 == 2) return false;
  *pHash = OzmVolumeDataHash_OfConstant(rChunk.nChunkIndex % 3 == 0 ? 0.0f : 1.0f);
  return true;
}

void CollectRead(const OzmVolumeDataChunk_c &rChunk, std::unique_ptr<OzmVolumeDataRequest_c> pRequest)
{
  g_oNonEmpty.lRequested.emplace_back(rChunk.GetLOD(), rChunk.nChunkIndex);
  g_oNonEmpty.lpRequests.push_back(std::move(pRequest));
}

void RunFrame(OzmObj_c *pObj)
{
  OzmECRun_c oRun;
  OzmEC_c::TriggerOnTarget(&oRun, pObj, 1);
}

// The store's own delivery of a non-empty subset.
void DeliverNonEmpty(OzmObj_c *pObj)
{
  OzmECDeliverVolumeSubset_c oDelivery;
  oDelivery.d.isNonEmptySubset = 1;
  OzmEC_c::TriggerOnTarget(&oDelivery, pObj, 1);
}

class OzmQBXNonEmptyRunTest : public OzmQBXUpdateTest
{
protected:
  void SetUp() override
  {
    g_oNonEmpty = NonEmptyCache_s();
    OzmQBX_SetChunkRequestHooks({&NonEmptyRecord, &CollectRead});
    OzmQBXUpdateTest::SetUp();
  }
  void TearDown() override
  {
    g_oNonEmpty = NonEmptyCache_s();
    OzmQBX_SetChunkRequestHooks({});
    OzmQBXUpdateTest::TearDown();
  }
};

TEST(OzmQBXNonEmptyRun, QueueDepthAndEmptyChunkRecords)
{
  const int32_t aanDepth[][3] = {{0, 0, 16},    {10, 3, 16},    {8, 0, 16},       {20, 0, 40},
                                 {499, 0, 998}, {500, 0, 1000}, {600, 100, 1000}, {0, 5, 16}};
  for (const auto &a : aanDepth)
    EXPECT_EQ(OzmQBX_GetQueueDepthTarget(a[0], a[1]), a[2]) << a[0] << " -> " << a[1];
  EXPECT_TRUE(OzmQBX_IsEmptyChunkRecord(0x0101010100000000ull));
  EXPECT_TRUE(OzmQBX_IsEmptyChunkRecord(OzmVolumeDataHash_OfConstant(0.0f)));
  EXPECT_FALSE(OzmQBX_IsEmptyChunkRecord(0x010101013F800000ull)) << "constant 1.0";
  EXPECT_FALSE(OzmQBX_IsEmptyChunkRecord(0));
  EXPECT_FALSE(OzmQBX_IsEmptyChunkRecord(0x0101010200000000ull)) << "not the constant tag";
  EXPECT_FALSE(OzmQBX_IsEmptyChunkRecord(0x0000000001010101ull));
}

// The run requests every chunk up to the chosen LOD whose record is not constant zero, at most 16 at first,
// and ends (action cleared) when every request was answered.
TEST_F(OzmQBXNonEmptyRunTest, RunRequestsEveryChunkThatIsNotConstantZero)
{
  // Small bricks: many chunks.
  p->cVCL.eFullVCSize = 4;
  p->Update();
  ASSERT_NE(p->GetLayout(), nullptr);
  p->eRequestAllNonEmptyVolumeSubsetsLODLevelMax = 2;
  p->isRequestAllNonEmptyVolumeSubsets = 1;
  p->rRequestAllNonEmptyVolumeSubsetsProgress = 0.5f;
  p->Update();
  EXPECT_TRUE(p->IsNonEmptyRunActive());
  EXPECT_EQ(p->rRequestAllNonEmptyVolumeSubsetsProgress, 0.0f);

  std::vector<std::pair<int32_t, int64_t>> lExpected;
  int64_t nTotal = 0;
  for (OzmVolumeDataLayer_c *q = p->GetLayout()->FindLayer(OzmDimensionGroup_e::Dimensions_012, 0);
       q && q->nLOD < 2 && q->GetKind() != eOzmVolumeDataLayerKindExtraLOD; q = q->GetCoarser()) {
    nTotal += q->nTotalChunkCount;
    for (int64_t i = 0; i < q->nTotalChunkCount; ++i)
      if (i % 3 != 0) lExpected.emplace_back(q->nLOD, i);
  }
  ASSERT_GT(lExpected.size(), 16u) << "more than one frame's worth";

  RunFrame(p);
  EXPECT_EQ(g_oNonEmpty.lRequested.size(), 16u);
  EXPECT_EQ(p->GetLayout()->AddPendingSubsetCount(0), 16);
  const float rFirst = p->rRequestAllNonEmptyVolumeSubsetsProgress;
  EXPECT_LT(rFirst, 1.0f);
  // Unanswered, the run issues nothing more.
  RunFrame(p);
  EXPECT_EQ(g_oNonEmpty.lRequested.size(), 16u);

  for (int32_t nFrame = 0; nFrame < 1000 && p->isRequestAllNonEmptyVolumeSubsets; ++nFrame) {
    while (p->GetLayout()->AddPendingSubsetCount(0) > 0)
      DeliverNonEmpty(p);
    RunFrame(p);
  }
  EXPECT_EQ(g_oNonEmpty.lRequested, lExpected);
  EXPECT_EQ(p->rRequestAllNonEmptyVolumeSubsetsProgress, 1.0f);
  EXPECT_EQ(p->isRequestAllNonEmptyVolumeSubsets, 0) << "the action ends";
  EXPECT_FALSE(p->IsNonEmptyRunActive());

  // A delivery that answers nothing pending leaves the count at 0.
  DeliverNonEmpty(p);
  EXPECT_EQ(p->GetLayout()->AddPendingSubsetCount(0), 0);
}

// A volume without a layout makes no requests and ends nothing.
TEST_F(OzmQBXNonEmptyRunTest, RunWithoutLayoutWaits)
{
  g_oReport.nDimensions = 1;
  TestPluginQBX_c *b = TestPluginQBX_c::Create();
  ASSERT_NE(b, nullptr);
  b->CreatePluginParameters(&g_oFactory);
  b->Update();
  g_oReport.nDimensions = 3;
  EXPECT_EQ(b->GetLayout(), nullptr);
  b->isRequestAllNonEmptyVolumeSubsets = 1;
  RunFrame(b);
  EXPECT_TRUE(g_oNonEmpty.lRequested.empty());
  EXPECT_EQ(b->isRequestAllNonEmptyVolumeSubsets, 1);
  OzmObj_DeleteOzmObj(b, 1);
}

// Input connections whose state the test sets.
template <typename BASE> class InputState_tc : public BASE
{
public:
  using BASE::BASE;
  void Set(int64_t nID, uint64_t uPending, uint64_t uCurrent, uint64_t uDelivered)
  {
    this->SetConnectedID(nID);
    this->SetPartCount(1);
    this->luDeliveredHashes[0] = uDelivered;
    this->uPendingRequestHash = uPending;
    this->uCurrentHash = uCurrent;
  }
};
typedef InputState_tc<OzmCopyDataPropertyConnection_c> PropertyInput_c;
typedef InputState_tc<OzmInputShape_c> ShapeInput_c;

// The inputs that configure a volume decide its ready state and whether its data inputs are available.
TEST_F(OzmQBXUpdateTest, ConfiguringInputsDecideReadinessAndAvailability)
{
  OzmObj_c *pOther = OzmObj_Create(nullptr, OzmObj_FindRegisteredTypeID("TestPluginQBX"));
  ASSERT_NE(pOther, nullptr);
  const int64_t nExisting = OzmObj_GetOzmObjID(pOther);
  OzmObj_c *pGone = OzmObj_Create(nullptr, OzmObj_FindRegisteredTypeID("TestPluginQBX"));
  const int64_t nDeleted = OzmObj_GetOzmObjID(pGone);
  OzmObj_DeleteOzmObj(pGone, 1);

  struct Case_s
  {
    const char *szName;
    bool isShape, isOptional, isConfiguring;
    int64_t nID;
    uint64_t uPending, uCurrent, uDelivered;
    bool isReady, isAvailable;
  };
  const Case_s aCases[] = {
      {"required, unconnected", false, false, true, -1, 0, 0, 0, false, false},
      {"required, deleted object", false, false, true, nDeleted, 0, 0, 0, false, false},
      {"optional, unconnected", false, true, true, -1, 0, 0, 0, true, true},
      {"waiting for data", false, false, true, nExisting, 7, 7, 0, false, false},
      {"value found", false, false, true, nExisting, 0, 7, 7, true, true},
      {"value not yet found", false, false, true, nExisting, 0, 7, 0, true, false},
      {"optional, waiting", false, true, true, nExisting, 7, 7, 0, false, false},
      {"not configuring, not found", false, false, false, nExisting, 7, 7, 0, true, true},
      {"shape waiting", true, false, true, nExisting, 7, 7, 0, false, false},
      {"shape found", true, false, true, nExisting, 0, 7, 7, true, true},
  };
  OzmDataFlowInputs_c &r = p->cInputBlock.cInputs;
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(c.szName);
    OzmInputShapeDescriptorList_t lShapes("shapes");
    OzmInputPropertyDescriptorList_t lProperties("properties");
    if (c.isShape) {
      OzmInputShapeDescriptor_c *d = lShapes.AddNew();
      d->Set("Shape", "Shape", "", c.isOptional);
      d->isRequiresMetadataForConfiguration = c.isConfiguring;
    } else {
      OzmInputPropertyDescriptor_c *d = lProperties.AddNew();
      d->Set("Property", "Property", "", c.isOptional);
      d->isRequiresMetadataForConfiguration = c.isConfiguring;
    }
    r.Initialize(p, lShapes, lProperties);
    if (c.isShape) {
      auto pInput = std::make_unique<ShapeInput_c>(p, lShapes[0], 0, 1, 0);
      pInput->Set(c.nID, c.uPending, c.uCurrent, c.uDelivered);
      r.lpcShapeConnections[0] = std::move(pInput);
    } else {
      auto pInput = std::make_unique<PropertyInput_c>(p, lProperties[0], 0, 1, 0);
      pInput->Set(c.nID, c.uPending, c.uCurrent, c.uDelivered);
      r.lpcPropertyConnections[0] = std::move(pInput);
    }
    EXPECT_EQ(p->AreDataInputsAvailable(), c.isAvailable);
    p->UpdateReadyState();
    EXPECT_EQ(p->IsReady(), c.isReady);
  }

  r.Initialize(p, OzmInputShapeDescriptorList_t("shapes"), OzmInputPropertyDescriptorList_t("properties"));

  // The rise of the ready state builds the layout of a volume that has none.
  g_oReport.nDimensions = 1;
  TestPluginQBX_c *b = TestPluginQBX_c::Create();
  ASSERT_NE(b, nullptr);
  b->CreatePluginParameters(&g_oFactory);
  b->Update();
  g_oReport.nDimensions = 3;
  EXPECT_EQ(b->GetLayout(), nullptr);
  OzmInputPropertyDescriptorList_t lProperties("properties");
  lProperties.AddNew()->Set("Property", "Property", "");
  OzmDataFlowInputs_c &rB = b->cInputBlock.cInputs;
  rB.Initialize(b, OzmInputShapeDescriptorList_t("shapes"), lProperties);
  b->UpdateReadyState();
  ASSERT_FALSE(b->IsReady());
  auto pInput = std::make_unique<PropertyInput_c>(b, lProperties[0], 0, 1, 0);
  pInput->Set(nExisting, 0, 7, 7);
  rB.lpcPropertyConnections[0] = std::move(pInput);
  rB.aoInputProperty[0] = nExisting;
  b->UpdateReadyState();
  EXPECT_TRUE(b->IsReady());
  EXPECT_NE(b->GetLayout(), nullptr) << "built when the volume became ready";
  rB.Initialize(b, OzmInputShapeDescriptorList_t("shapes"), OzmInputPropertyDescriptorList_t("properties"));
  OzmObj_DeleteOzmObj(b, 1);
  OzmObj_DeleteOzmObj(pOther, 1);
}

// A shape delivery reaches the volume's shape inputs and refreshes its inputs.
TEST_F(OzmQBXUpdateTest, ShapeDeliveriesReachTheShapeInputs)
{
  OzmInputShapeDescriptorList_t lShapes("shapes");
  lShapes.AddNew()->Set("Shape", "Shape", "");
  p->cInputBlock.cInputs.Initialize(p, lShapes, OzmInputPropertyDescriptorList_t("properties"));
  OzmObj_c *pShape = OzmObj_Create(nullptr, OzmObj_FindRegisteredTypeID("TestPluginQBX"));
  ASSERT_NE(pShape, nullptr);
  auto pInput = std::make_unique<ShapeInput_c>(p, lShapes[0], 0, 1, 0);
  pInput->Set(OzmObj_GetOzmObjID(pShape), 0x77, 0x77, 0);
  ShapeInput_c *pSeen = pInput.get();
  p->cInputBlock.cInputs.lpcShapeConnections[0] = std::move(pInput);

  OzmECDeliverShapeData_c oDelivery;
  oDelivery.uContentsHash = 0x77;
  oDelivery.gFrom = OzmFullObjID_g(-1, OzmObj_GetOzmObjID(pShape));
  oDelivery.iPart = 0;
  OzmEC_c::TriggerOnTarget(&oDelivery, p, 1);
  EXPECT_EQ(pSeen->GetPartHash(0), 0x77u) << "the shape input took the part";
  p->cInputBlock.cInputs.Initialize(p, OzmInputShapeDescriptorList_t("shapes"),
                                    OzmInputPropertyDescriptorList_t("properties"));
  OzmObj_DeleteOzmObj(pShape, 1);
}

} // namespace
