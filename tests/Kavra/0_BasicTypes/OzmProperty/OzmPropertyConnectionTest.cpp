// Connections between an owner and the property or shape it takes data from: following part count and
// hash, one request per hash for all parts, accepting deliveries, dropping stale parts, the copy-data
// records and value ranges, the shape type requirement and detached deep copies.

#include <gtest/gtest.h>

#include "Kavra/0_BasicTypes/OzmProperty/OzmDataFlowChainTestSupport.h"
#include "0_BasicTypes/KavraModule.h"

using namespace OzmChainTest;

namespace {

// The connection the test consumer's handlers feed.
OzmCopyDataPropertyConnection_c *g_pConnection = nullptr;
int32_t g_nDeliveries = 0;

// A shape data stand-in for the shape hooks: a type code and a value.
struct TestShapeData_s
{
  int32_t nType = 0;
  int32_t nValue = 0;
};
TestShapeData_s *Data(OzmShapeDataBinary_c *p)
{
  return reinterpret_cast<TestShapeData_s *>(p);
}
const OzmShapeDataBinary_c *Binary(const TestShapeData_s *p)
{
  return reinterpret_cast<const OzmShapeDataBinary_c *>(p);
}

} // namespace

class OzmPropertyConnectionTest : public OzmDataFlowChainFixture
{
protected:
  void SetUp() override
  {
    OzmDataFlowChainFixture::SetUp();
    uConsumer = OzmObj_RegisterClass<OzmNamedObj_c, OzmSceneObj_c>("TestConsumer", "OzmNamedObject", "C",
                                                                   "Cs", "", nullptr);
    OzmObjType_SetEventHandlerByID(
        uConsumer, OzmECDeliverPropertyData_c::GetEventType(), +[](OzmObj_c *, OzmEC_c *e) {
          ++g_nDeliveries;
          if (g_pConnection)
            g_pConnection->OnDeliverPropertyData(static_cast<OzmECDeliverPropertyData_c *>(e));
        });
    OzmObjType_SetEventHandlerByID(
        uConsumer, OzmEventType_GetRelayEventType(OzmECContentsHashChanged_c::GetEventType()),
        +[](OzmObj_c *, OzmEC_c *e) {
          if (g_pConnection) g_pConnection->HandleContentsChanged(e);
        });
    g_pConnection = nullptr;
    g_nDeliveries = 0;
    OzmShapeConnectionHooks_s o = OzmShapeConnection_GetHooks();
    o.pfnCreate = [](const char *) { return reinterpret_cast<OzmShapeDataBinary_c *>(new TestShapeData_s); };
    o.pfnDelete = [](OzmShapeDataBinary_c *p) { delete Data(p); };
    o.pfnCopy = [](OzmShapeDataBinary_c *pTo, const OzmShapeDataBinary_c *pFrom) {
      *Data(pTo) = *reinterpret_cast<const TestShapeData_s *>(pFrom);
    };
    o.pfnMeetsRequirement = [](const OzmShapeDataBinary_c *p, int32_t nType, uint8_t isAllow) {
      const int32_t nHas = reinterpret_cast<const TestShapeData_s *>(p)->nType;
      return nType == 0 || nHas == nType || (isAllow && nHas != 0);
    };
    OzmShapeConnection_SetHooks(o);
  }
  void TearDown() override
  {
    g_pConnection = nullptr;
    KavraModule_InstallHooks();
    OzmDataFlowChainFixture::TearDown();
  }

  TestSource_c *SourceWithParts(uint64_t uHash, int32_t nParts, double rValue = 1.0)
  {
    TestSource_c *p = Source(0, rValue);
    p->SetPartCount(nParts);
    p->SetParam(uHash);
    return p;
  }

  uint16_t uConsumer = 0;
};

TEST_F(OzmPropertyConnectionTest, RequestsOncePerHashForAllParts)
{
  OzmObj_c *pOwner = Create(uConsumer);
  TestSource_c *pSource = SourceWithParts(0x10, 3, 2.0);
  OzmCopyDataPropertyConnection_c oConnection(pOwner, OzmInputPropertyDescriptor_c(), 1, 0, 0);
  g_pConnection = &oConnection;
  oConnection.SetConnectedID(pSource->oSelf);
  EXPECT_TRUE(oConnection.UpdateAndRequest());
  EXPECT_EQ(oConnection.GetPartCount(), 3);
  EXPECT_EQ(pSource->nProduced, 3) << "one request per part";
  EXPECT_EQ(g_nDeliveries, 3);
  EXPECT_EQ(oConnection.GetDeliveredHash(), 0x10u);
  EXPECT_EQ(oConnection.GetPendingRequestHash(), 0u);
  EXPECT_DOUBLE_EQ(FirstValue(oConnection.GetPropertyData(2)), 2.0);
  EXPECT_FALSE(oConnection.UpdateAndRequest());
  EXPECT_EQ(pSource->nProduced, 3) << "nothing new: nothing sent";
  EXPECT_EQ(Relay().vLabels.front(), "OzmPropertyBaseConnection_c::SubscribeOzmPropertyBase(1)");

  // A new hash reaches the connection through the relay and is requested at once.
  pSource->rValue = 5.0;
  pSource->SetParam(0x11);
  EXPECT_EQ(oConnection.GetDeliveredHash(), 0x11u);
  EXPECT_DOUBLE_EQ(FirstValue(oConnection.GetPropertyData(0)), 5.0);
  g_pConnection = nullptr;
}

TEST_F(OzmPropertyConnectionTest, AcceptsDeliveriesOfTheCurrentHashOnly)
{
  TestSource_c *pSource = SourceWithParts(0x10, 3);
  OzmPropertyConnection_c oConnection(nullptr, OzmInputPropertyDescriptor_c(), 0, 1, 0);
  oConnection.SetConnectedID(pSource->oSelf);
  oConnection.Update();
  ASSERT_TRUE(oConnection.RequestDataIfStale());
  EXPECT_EQ(oConnection.GetPendingRequestHash(), 0x10u);
  struct Case
  {
    const char *szName;
    int64_t nSource;
    uint64_t uHash;
    int32_t nPart;
    bool isAccepted;
    uint64_t uPendingAfter;
  };
  const Case aCases[] = {
      {"another object", pSource->oSelf + 1000, 0x10, 1, false, 0x10},
      {"another hash", pSource->oSelf, 0x0f, 1, false, 0x10},
      {"part 1", pSource->oSelf, 0x10, 1, true, 0x10},
      {"part out of range", pSource->oSelf, 0x10, 3, false, 0x10},
      {"part 0", pSource->oSelf, 0x10, 0, true, 0x10},
      {"the last part", pSource->oSelf, 0x10, 2, true, 0},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.szName);
    EXPECT_EQ(oConnection.AcceptDeliveredPart(c.nSource, c.uHash, c.nPart), c.isAccepted);
    EXPECT_EQ(oConnection.GetPendingRequestHash(), c.uPendingAfter);
  }
  EXPECT_FALSE(oConnection.RequestDataIfStale()) << "all parts current";

  // The source moves on: a late answer for the old hash is refused.
  pSource->SetParam(0x20);
  oConnection.Update();
  EXPECT_FALSE(oConnection.AcceptDeliveredPart(pSource->oSelf, 0x10, 0));
  EXPECT_EQ(oConnection.GetPartHash(1), 0x10u) << "without drop-stale the old parts stay";
  EXPECT_EQ(oConnection.GetDeliveredHash(), 0x10u);
  EXPECT_NE(oConnection.GetDeliveredHash(), oConnection.GetCurrentHash());

  // A new part count releases every part, valid or not.
  pSource->SetPartCount(2);
  EXPECT_TRUE(oConnection.Update());
  EXPECT_EQ(oConnection.GetPartCount(), 2);
  EXPECT_EQ(oConnection.GetDeliveredHash(), 0u);

  // Deleting the connected object returns the connection to unconnected.
  OzmObj_DeleteOzmObj(pSource, 1);
  oConnection.Update();
  EXPECT_EQ(oConnection.GetPartCount(), 2) << "an id whose object is gone counts as hash 0";
  EXPECT_EQ(oConnection.GetCurrentHash(), 0u);
}

TEST_F(OzmPropertyConnectionTest, CopyDataKeepsRecordsPerPartAndReportsValueRanges)
{
  OzmObj_c *pOwner = Create(uConsumer);
  TestSource_c *pSource = SourceWithParts(0x10, 2, 3.5);
  OzmCopyDataPropertyConnection_c oConnection(pOwner, OzmInputPropertyDescriptor_c(), 1, 0, 1);
  g_pConnection = &oConnection;
  oConnection.SetConnectedID(pSource->oSelf);
  oConnection.UpdateAndRequest();
  ASSERT_EQ(oConnection.GetDeliveredHash(), 0x10u);

  OzmPropertyConnectionValueRange_s oRange;
  memset(&oRange, 0x7f, sizeof(oRange));
  oConnection.GetValueRange(1, &oRange);
  EXPECT_EQ(oRange.isValid, 1);
  EXPECT_EQ(oRange.iPart, 1);
  EXPECT_EQ(oRange.nCount, 3);
  EXPECT_DOUBLE_EQ(oRange.arMin[0], 3.5);
  EXPECT_DOUBLE_EQ(oRange.arMax[0], 3.5);
  EXPECT_EQ(oRange.arMin[1], oRange.arMax[1]) << "a missing component: the undefined value";
  EXPECT_EQ(oRange.aReserved[0], 0x7f) << "left as it was";

  // Past the part count: one shared empty record.
  OzmPropertyData_c *pEmpty = oConnection.GetPropertyData(2);
  EXPECT_EQ(oConnection.GetPropertyData(2), pEmpty);
  EXPECT_EQ(oConnection.GetPropertyData(-1), pEmpty);
  EXPECT_EQ(pEmpty->GetCount(), 0);

  // The snapshot keeps the data; with drop-stale the live connection lets the old parts go.
  OzmCopyDataPropertyConnection_c oSnapshot(nullptr, OzmInputPropertyDescriptor_c(), 0, 0, 0);
  oSnapshot.CopyFrom(oConnection);
  g_pConnection = nullptr;
  pSource->SetParam(0x11);
  oConnection.Update();
  EXPECT_EQ(oConnection.GetPartHash(0), 0u) << "dropped at once";
  oConnection.GetValueRange(0, &oRange);
  EXPECT_EQ(oRange.isValid, 0);
  EXPECT_EQ(oRange.nCount, 0);
  EXPECT_EQ(oRange.arMin[3], 1.0);
  EXPECT_EQ(oRange.arMax[3], 0.0);
  EXPECT_EQ(oSnapshot.GetDeliveredHash(), 0x10u);
  EXPECT_EQ(oSnapshot.GetSubscribedID(), -1);
  EXPECT_DOUBLE_EQ(FirstValue(oSnapshot.GetPropertyData(1)), 3.5);
}

TEST_F(OzmPropertyConnectionTest, ShapeConnectionsCheckTheRequestedType)
{
  OzmObj_c *pOwner = Create(uConsumer);
  TestShape_c *pShape = Shape(0);
  pShape->SetPartCount(2);
  pShape->uParam = 0x30;
  OzmObj_UpdateInternalData(pShape, nullptr);
  OzmInputShapeDescriptor_c oDescriptor;
  OzmInputShape_c oConnection(pOwner, oDescriptor, 0, 0, 0);
  oConnection.SetConnectedID(pShape->oSelf);
  oConnection.Update();
  EXPECT_EQ(SubscriptionCount(pShape->oSelf), 5) << "the supplementary-data event is not registered here";

  const TestShapeData_s oTriangles{4, 7}, oPoints{1, 9};
  const OzmFullObjID_g gFrom(-1, pShape->oSelf);
  EXPECT_TRUE(oConnection.OnDeliverShapeData(0x30, gFrom, 0, Binary(&oTriangles)));
  EXPECT_TRUE(oConnection.OnDeliverShapeData(0x30, gFrom, 1, Binary(&oPoints)));
  EXPECT_TRUE(oConnection.IsDataCurrent());
  EXPECT_EQ(Data(oConnection.GetShapeData(1))->nValue, 9);

  // Asking for triangles without conversion drops the part holding points; the same again does nothing.
  oConnection.SetRequestedShapeType(4, 0);
  EXPECT_EQ(oConnection.GetPartHash(0), 0x30u);
  EXPECT_EQ(oConnection.GetPartHash(1), 0u);
  EXPECT_EQ(oConnection.GetDescriptor().nRequestedShapeType, 4);
  EXPECT_FALSE(oConnection.IsDataCurrent());
  EXPECT_TRUE(oConnection.OnDeliverShapeData(0x30, gFrom, 1, Binary(&oTriangles)));
  oConnection.SetRequestedShapeType(4, 0);
  EXPECT_TRUE(oConnection.IsDataCurrent());
  EXPECT_FALSE(oConnection.StorePart(Binary(&oPoints), true, 1)) << "a checked delivery that does not fit";
  EXPECT_EQ(Data(oConnection.GetShapeData(1))->nValue, 7);

  // The base class sends no requests of its own.
  OzmPropertyBaseConnection_c oBase(nullptr, 0, 0, 0);
  EXPECT_THROW(oBase.CreateRequest(), Ozm::KavraLib::FatalException);
}
