// Produce replies: delivery at the end of life for the hash the reply was made for, cancellation through
// the job list, the value-range flag, progress reports, and the shape reply's finishing steps.

#include <gtest/gtest.h>

#include "Kavra/0_BasicTypes/OzmProperty/OzmDataFlowChainTestSupport.h"
#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmProperty/OzmProduceReply.h"
#include "4_ObjectModel/OzmJobIDList.h"

using namespace OzmChainTest;

namespace {

std::vector<float> g_vProgress;

struct ShapeLog_s
{
  std::vector<std::string> vSteps;
  std::vector<std::pair<int32_t, uint64_t>> vDelivered;
};
ShapeLog_s g_oShapeLog;

} // namespace

class OzmProduceReplyTest : public OzmDataFlowChainFixture
{
protected:
  void SetUp() override
  {
    OzmDataFlowChainFixture::SetUp();
    g_vProgress.clear();
    g_oShapeLog = ShapeLog_s();
    OzmProgressReporter_c::SetReportTimeout(1000000);
    // Progress is seen by the object's own handler, after the property base's.
    OzmObjType_SetEventHandlerByID(
        uSource, OzmECUpdatePropertyBasePercentageComplete_c::GetEventType(),
        +[](OzmObj_c *pObj, OzmEC_c *e) {
          g_vProgress.push_back(
              static_cast<OzmECUpdatePropertyBasePercentageComplete_c *>(e)->rCompleteFactor);
          OzmObj_CallBaseEventHandler(pObj, pObj->GetOzmObjType(), e->eOriginalEventType, e);
        });
  }
  void TearDown() override
  {
    KavraModule_InstallHooks();
    OzmProgressReporter_c::SetReportTimeout(500);
    OzmDataFlowChainFixture::TearDown();
  }
};

TEST_F(OzmProduceReplyTest, DeliversTheHashItWasMadeFor)
{
  TestSource_c *p = Source(0x42, 2.0);
  p->fnProduce = [](TestSource_c *pObj, OzmECRequestProduceAsAllInputsAvailable_c *q) {
    OzmProducePropertyReply_c oReply(pObj, q, false);
    EXPECT_EQ(oReply.uContentsHash, 0x42u);
    EXPECT_EQ(q->uJobID, 0u) << "no job without registration";
    FillRecord(oReply.cOzmPropertyData, pObj->rValue);
    // The object moves on while the production runs; the reply keeps its hash.
    pObj->uCurrentContentsHash = 0x43;
  };
  p->Touch();
  EXPECT_EQ(Cache().GetCachedHash(p, 0), 0x42u);
  EXPECT_DOUBLE_EQ(FirstValue(Cache().GetCachedPropertyData(p, 0)), 2.0);
}

TEST_F(OzmProduceReplyTest, ValueRangesAreUpdatedUnlessTheProducerSaysNo)
{
  for (uint8_t isUpdate : {1, 0}) {
    SCOPED_TRACE(isUpdate);
    TestSource_c *p = Source(0x42, 2.0);
    p->fnProduce = [isUpdate](TestSource_c *pObj, OzmECRequestProduceAsAllInputsAvailable_c *q) {
      OzmProducePropertyReply_c oReply(pObj, q, false);
      oReply.isUpdateValueRanges = isUpdate;
      FillRecord(oReply.cOzmPropertyData, 2.0);
      oReply.cOzmPropertyData.SetValueRangesValid(false);
    };
    p->Touch();
    const OzmPropertyData_c *pData = Cache().GetCachedPropertyData(p, 0);
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(pData->IsValueRangesValid(), isUpdate != 0);
    if (isUpdate) {
      EXPECT_DOUBLE_EQ(pData->GetActualMax(0), 2.0);
    }
  }
}

TEST_F(OzmProduceReplyTest, ACancelledJobDeliversNothing)
{
  TestSource_c *p = Source(0x42);
  int64_t nJob = 0;
  bool isCancel = true;
  p->fnProduce = [&](TestSource_c *pObj, OzmECRequestProduceAsAllInputsAvailable_c *q) {
    OzmProducePropertyReply_c oReply(pObj, q, true);
    nJob = (int64_t)q->uJobID;
    EXPECT_NE(nJob, 0);
    FillRecord(oReply.cOzmPropertyData, 1.0);
    oReply.GetProgressReporter().SetProgress(0.5f);
    if (isCancel) OzmJobIDList_c::GetGlobal()->Cancel(nJob);
    EXPECT_EQ(oReply.GetProgressReporter().IsCancelled(), isCancel);
  };
  p->Touch();
  EXPECT_EQ(Cache().GetCachedHash(p, 0), 0u);
  EXPECT_FALSE(p->isValidInMemory);
  EXPECT_EQ(g_vProgress, std::vector<float>{0.0f}) << "only the cancellation is reported";
  EXPECT_TRUE(OzmJobIDList_c::GetGlobal()->IsUnknown(nJob)) << "the job is forgotten";

  // Not cancelled: the job ends and the data arrives.
  isCancel = false;
  p->SetParam(0x43);
  p->Touch();
  EXPECT_EQ(Cache().GetCachedHash(p, 0), 0x43u);
  EXPECT_TRUE(OzmJobIDList_c::GetGlobal()->IsUnknown(nJob));
}

TEST_F(OzmProduceReplyTest, ProgressIsReportedPerIntervalAndAtTheEnd)
{
  TestSource_c *p = Source(0x42);
  struct Case
  {
    const char *szName;
    uint32_t uTimeout;
    float rFactor;
    bool isSent;
  };
  const Case aCases[] = {
      {"within the interval", 1000000, 0.5f, false},
      {"complete", 1000000, 1.0f, true},
      {"interval over", 0, 0.25f, true},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.szName);
    g_vProgress.clear();
    OzmProgressReporter_c::SetReportTimeout(c.uTimeout);
    OzmProducePropertyReply_c oReply(p, KeyOf(p), 0);
    oReply.GetProgressReporter().SetProgress(c.rFactor);
    EXPECT_EQ(g_vProgress.size(), c.isSent ? 1u : 0u);
    EXPECT_FALSE(oReply.GetProgressReporter().IsCancelled());
  }
  EXPECT_EQ(p->rCompleteFactor, 0.25f) << "the property base shows progress of its current hash";
}

TEST_F(OzmProduceReplyTest, ShapeRepliesFinishTheirDataBeforeDelivery)
{
  OzmProduceShapeReplyHooks_s o;
  o.pfnGetSettings = [](OzmObj_c *, OzmShapeGenerationSettings_s *pSettings) {
    pSettings->eUVWGenerationMethod = 3;
    pSettings->cUVWGenerationScale[2] = 2.0f;
  };
  o.pfnCreate = []() { return reinterpret_cast<OzmShapeDataBinary_c *>(new int(0)); };
  o.pfnDelete = [](OzmShapeDataBinary_c *pData) { delete reinterpret_cast<int *>(pData); };
  o.pfnFinish = [](OzmShapeDataBinary_c *) { g_oShapeLog.vSteps.push_back("finish"); };
  o.pfnGenerateUVW = [](OzmShapeDataBinary_c *, int32_t eMethod, const float *pScale, const float *) {
    g_oShapeLog.vSteps.push_back("uvw " + std::to_string(eMethod) + " " + std::to_string((int)pScale[2]));
  };
  o.pfnComputeBoundingBox = [](OzmShapeDataBinary_c *) { g_oShapeLog.vSteps.push_back("box"); };
  o.pfnDeliver = [](const OzmFullObjID_g &, int32_t nPart, uint64_t uHash, OzmShapeDataBinary_c *) {
    g_oShapeLog.vDelivered.push_back({nPart, uHash});
  };
  OzmProduceShapeReply_SetHooks(o);
  struct Case
  {
    const char *szName;
    bool isDirect;
    std::vector<std::string> vSteps;
  };
  const Case aCases[] = {
      {"produced shape", false, {"finish", "uvw 3 2", "box"}},
      {"direct shape: no bounding box", true, {"finish", "uvw 3 2"}},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.szName);
    g_oShapeLog = ShapeLog_s();
    TestShape_c *p = Shape(0x30);
    if (c.isDirect) p->MakeDirect();
    {
      OzmProduceShapeReply_c oReply(p, KeyOf(p), 1);
      EXPECT_EQ(oReply.isComputeBoundingBox, c.isDirect ? 0 : 1);
      EXPECT_EQ(oReply.oSettings.eUVWGenerationMethod, 3);
    }
    EXPECT_EQ(g_oShapeLog.vSteps, c.vSteps);
    EXPECT_EQ(g_oShapeLog.vDelivered, (std::vector<std::pair<int32_t, uint64_t>>{{1, 0x30}}));
  }
}
