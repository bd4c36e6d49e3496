// The input connections record of a data-flow object: connecting and disconnecting inputs, the notices to
// the owner, inputs defined and current, the inputs' part of the contents hash, deletion of inputs, the
// deep copy a producer reads, and the five input events.

#include <gtest/gtest.h>

#include <memory>

#include "Kavra/0_BasicTypes/OzmProperty/OzmDataFlowChainTestSupport.h"

using namespace OzmChainTest;

class OzmDataFlowInputsTest : public OzmDataFlowChainFixture
{
};

TEST_F(OzmDataFlowInputsTest, RegistersTheFiveEventsInOrder)
{
  struct Case
  {
    const char *szEvent;
    const char *szContext;
    const char *szBase;
  };
  const Case aCases[] = {
      {"NotifyInputDataChanged", "OzmECNotifyInputDataChanged", "OzmEC"},
      {"InputsDefinedChanged", "OzmECInputsDefinedChanged", "OzmEC"},
      {"PartCountChanged", "OzmECPartCountChanged", "OzmEC"},
      {"PrepareProduceAsAllInputsAvailable", "OzmECPrepareProduceAsAllInputsAvailable", "OzmECTwoWay"},
      {"RequestProduceAsAllInputsAvailable", "OzmECRequestProduceAsAllInputsAvailable", "OzmEC"},
  };
  uint16_t uPrevious = 0;
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.szEvent);
    const uint16_t uEvent = OzmEventType_FindIDByName(c.szEvent, 1);
    ASSERT_NE(uEvent, 0);
    EXPECT_GT(uEvent, uPrevious);
    uPrevious = uEvent;
    EXPECT_NE(OzmEventType_GetRelayEventType(uEvent), 0);
    const OzmObjType_c *pType = Type(c.szContext);
    ASSERT_NE(pType, nullptr);
    EXPECT_STREQ(OzmObjType_GetObjType(pType->GetBaseTypeID())->GetName(), c.szBase);
  }
  EXPECT_STREQ(OzmECPrepareProduceAsAllInputsAvailable_GetOzmTLSOzmECStack()->GetName(),
               "OzmECStackThreadGuard_tc GetOzmTLSOzmECStack(): OzmECPrepareProduceAsAllInputsAvailable");

  // The produce event owns its payload; a copy carries its own.
  OzmECRequestProduceAsAllInputsAvailable_c oEvent;
  oEvent.SetPayload(std::make_unique<OzmRequestProduceContext_c>());
  OzmECRequestProduceAsAllInputsAvailable_c oCopy(oEvent);
  ASSERT_NE(oCopy.pPayload, nullptr);
  EXPECT_NE(oCopy.pPayload, oEvent.pPayload);
}

TEST_F(OzmDataFlowInputsTest, ConnectsFollowsAndTellsTheOwnerOnce)
{
  TestFlowProperty_c *p = Flow();
  OzmDataFlowInputs_c &r = Inputs(p);
  ASSERT_EQ(r.GetShapeInputCount(), 1);
  ASSERT_EQ(r.GetPropertyInputCount(), 2);
  EXPECT_EQ(p->nNotices, 1) << "initialising sends one forced notice";
  TestSource_c *pA = Source(0x10, 2.0);
  TestShape_c *pShape = Shape(0x20);

  p->nNotices = 0;
  SetInput(p, &r.aoInputProperty[0], pA);
  EXPECT_EQ(p->nNotices, 1);
  EXPECT_EQ(r.GetConnectedProperty(0), pA->oSelf);
  EXPECT_EQ(r.GetPropertyConnection(0)->GetCurrentHash(), 0x10u);
  EXPECT_EQ(SubscriptionCount(pA->oSelf), 5) << "hash, inputs defined, part count, invalidation, deletion";
  SetInput(p, &r.aoInputProperty[0], pA);
  r.UpdateConnections(false);
  EXPECT_EQ(p->nNotices, 1) << "the same id again finds no change";

  // Defined: the optional input may stay unset, the shape input needs a hash.
  OzmString_c cReason;
  EXPECT_FALSE(r.CheckInputsDefined(false, &cReason));
  EXPECT_EQ(Str(cReason), "Required input not defined.");
  EXPECT_FALSE(p->bIsInputsDefined);
  TestShape_c *pEmptyShape = Shape(0);
  SetInput(p, &r.aoInputShape[0], pEmptyShape);
  EXPECT_FALSE(r.CheckInputsDefined(false, nullptr)) << "a shape without data yet";
  SetInput(p, &r.aoInputShape[0], pShape);
  EXPECT_TRUE(r.CheckInputsDefined(true, nullptr));
  EXPECT_TRUE(p->bIsInputsDefined);
  const uint64_t uHash = p->uCurrentContentsHash;
  EXPECT_NE(uHash, 0u);
  EXPECT_EQ(uHash, r.CalculateInputsHash() ^ p->uParam);

  // A change of an input's hash reaches the owner through the relay, before any data arrives.
  pA->SetParam(0x11);
  EXPECT_EQ(r.GetPropertyConnection(0)->GetCurrentHash(), 0x11u);
  EXPECT_EQ(r.GetPropertyConnection(0)->GetDeliveredHash(), 0u);
  EXPECT_NE(p->uCurrentContentsHash, uHash);

  // Disconnecting unsubscribes.
  SetInput(p, &r.aoInputProperty[0], nullptr);
  EXPECT_EQ(SubscriptionCount(pA->oSelf), 0);
  EXPECT_EQ(r.GetConnectedProperty(0), -1);
  EXPECT_FALSE(p->bIsInputsDefined);
}

TEST_F(OzmDataFlowInputsTest, InputsHashMixesTheCurrentHashesInOrder)
{
  OzmDataFlowInputs_c oEmpty;
  EXPECT_EQ(oEmpty.CalculateInputsHash(), 0xff51afd7ed558ccdull);
  EXPECT_FALSE(oEmpty.UpdateConnections(true)) << "no owner, no inputs: nothing to tell";

  // The mix of one connection with hash v, written out.
  auto Rotl = [](uint64_t u, int n) { return (u << n) | (u >> (64 - n)); };
  auto MixOne = [&](uint64_t h, uint64_t v) {
    const uint64_t k = Rotl(v * 0x87c37b91114253d5ull, 31) * 0x4cf5ad432745937full;
    return Rotl(h ^ k, 27) * 5 + 0x52dce729ull;
  };
  TestFlowProperty_c *p = Flow();
  OzmDataFlowInputs_c &r = Inputs(p);
  TestSource_c *pA = Source(0x1234);
  TestShape_c *pShape = Shape(0x99);
  SetInput(p, &r.aoInputShape[0], pShape);
  SetInput(p, &r.aoInputProperty[0], pA);
  const uint64_t uExpected = MixOne(MixOne(MixOne(0xff51afd7ed558ccdull, 0x99), 0x1234), 0);
  EXPECT_EQ(r.CalculateInputsHash(), uExpected) << "shapes first, then properties, unset inputs as 0";
}

TEST_F(OzmDataFlowInputsTest, RequestsStaleInputsAndReportsWhenAllAreCurrent)
{
  TestFlowProperty_c *p = Flow();
  OzmDataFlowInputs_c &r = Inputs(p);
  TestSource_c *pA = Source(0x10, 2.5);
  TestShape_c *pShape = Shape(0x20);
  int32_t isOk = 1;
  EXPECT_EQ(r.RequestInputData(&isOk), 0);
  EXPECT_EQ(isOk, 0) << "required inputs missing";

  SetInput(p, &r.aoInputShape[0], pShape);
  SetInput(p, &r.aoInputProperty[0], pA);
  EXPECT_FALSE(r.AreAllInputsCurrent());
  // Requests go out; the synchronous cache produces and delivers at once.
  EXPECT_EQ(r.RequestInputData(&isOk), 2);
  EXPECT_EQ(isOk, 1);
  EXPECT_EQ(pA->nProduced, 1);
  EXPECT_EQ(pShape->nProduced, 1) << "shape requests reach the cache too";
  EXPECT_EQ(r.GetPropertyConnection(0)->GetDeliveredHash(), 0x10u);
  EXPECT_DOUBLE_EQ(FirstValue(r.GetPropertyConnection(0)->GetPropertyData(0)), 2.5);

  // Delivered shape data makes every required input current; then nothing more is requested.
  ASSERT_TRUE(r.GetShapeConnection(0)->AcceptDeliveredPart(pShape->oSelf, 0x20, 0));
  EXPECT_TRUE(r.GetShapeConnection(0)->IsDataCurrent());
  EXPECT_TRUE(r.AreAllInputsCurrent());
  EXPECT_EQ(r.RequestInputData(&isOk), 0);
  EXPECT_EQ(pA->nProduced, 1);

  // Past the counts: the shared empty connections.
  EXPECT_EQ(r.GetPropertyConnection(2), r.GetPropertyConnection(7));
  EXPECT_EQ(r.GetPropertyConnection(2)->GetConnectedID(), -1);
  EXPECT_EQ(r.GetPropertyConnection(2)->GetPropertyData(0)->GetCount(), 0);
}

TEST_F(OzmDataFlowInputsTest, DeletingAnInputClearsEveryReferenceWithOneNotice)
{
  TestFlowProperty_c *p = Flow();
  OzmDataFlowInputs_c &r = Inputs(p);
  TestSource_c *pA = Source(0x10);
  SetInput(p, &r.aoInputProperty[0], pA);
  SetInput(p, &r.aoInputProperty[1], pA);
  p->nNotices = 0;
  OzmObj_DeleteOzmObj(pA, 1);
  EXPECT_EQ(r.aoInputProperty[0], -1);
  EXPECT_EQ(r.aoInputProperty[1], -1);
  EXPECT_EQ(r.GetConnectedProperty(0), -1);
  EXPECT_EQ(r.GetConnectedProperty(1), -1);
  EXPECT_EQ(p->nNotices, 1);
  EXPECT_FALSE(p->bIsInputsDefined);
}

TEST_F(OzmDataFlowInputsTest, ACopyIsAStableSnapshotOfTheInputData)
{
  TestFlowProperty_c *p = Flow();
  OzmDataFlowInputs_c &r = Inputs(p);
  TestSource_c *pA = Source(0x10, 4.0);
  SetInput(p, &r.aoInputShape[0], Shape(0x20));
  SetInput(p, &r.aoInputProperty[0], pA);
  int32_t isOk = 0;
  r.RequestInputData(&isOk);
  ASSERT_DOUBLE_EQ(FirstValue(r.GetPropertyConnection(0)->GetPropertyData(0)), 4.0);

  OzmDataFlowInputs_c oCopy;
  oCopy.CopyConstruct(r);
  EXPECT_EQ(oCopy.aoInputProperty[0], pA->oSelf);
  EXPECT_EQ(oCopy.GetPropertyConnection(0)->GetOwner(), nullptr) << "detached";
  const int32_t nSubscriptions = SubscriptionCount(pA->oSelf);
  pA->rValue = 8.0;
  pA->SetParam(0x11);
  r.RequestInputData(&isOk);
  EXPECT_DOUBLE_EQ(FirstValue(r.GetPropertyConnection(0)->GetPropertyData(0)), 8.0);
  EXPECT_DOUBLE_EQ(FirstValue(oCopy.GetPropertyConnection(0)->GetPropertyData(0)), 4.0);
  EXPECT_EQ(oCopy.GetPropertyConnection(0)->GetDeliveredHash(), 0x10u);
  EXPECT_EQ(SubscriptionCount(pA->oSelf), nSubscriptions) << "the copy subscribes nothing";
  r.ReleaseAllParts();
  EXPECT_EQ(r.GetPropertyConnection(0)->GetDeliveredHash(), 0u);
}

TEST_F(OzmDataFlowInputsTest, PublishesTheStandardInputReferences)
{
  const OzmObjType_c *pType = Type("TestFlowProperty");
  ASSERT_NE(pType, nullptr);
  const OzmSubObjType_c *pShape7 = OzmObjType_FindSubObj(TypeID("TestFlowProperty"), "oInputShape7");
  const OzmSubObjType_c *pProperty0 = OzmObjType_FindSubObj(TypeID("TestFlowProperty"), "oInputProperty0");
  ASSERT_NE(pShape7, nullptr);
  ASSERT_NE(pProperty0, nullptr);
  EXPECT_STREQ(pShape7->GetDescription(), "This property refers to input shape 7");
  TestFlowProperty_c *p = Flow();
  EXPECT_EQ(p->GetOzmSubObjTypeFromPtr(&Inputs(p).aoInputProperty[0]), pProperty0);
  EXPECT_EQ(p->GetOzmSubObjTypeFromPtr(&Inputs(p).aoInputShape[7]), pShape7);
}
