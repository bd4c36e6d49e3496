#include "2_OzmVFS/OzmVFSPacketCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "2_OzmVFS/OzmVFSPacket.h"
#include "OzmVFSSocketTestSupport.h"

using OzmTest::LoopbackPair;
using OzmTest::WaitReady;

namespace {

const int64_t kAppA = 0x0A0A0A0A;
const int64_t kAppB = 0x0B0B0B0B;

OzmVFSPacketWrapper_c *SystemPacket(uint16_t uSubType, int64_t nArg0)
{
  OzmVFSPacket h;
  h._uProtocol = kOzmVFSPacket_Protocol;
  h.SetHeader(eOzmVFSPacket_System, 0, 88, uSubType, 17);
  h.SetAddresses(kAppA, kAppA, kAppB, 100, 0, kAppA, 100, nArg0);
  OzmVFSPacketWrapper_c *p = new OzmVFSPacketWrapper_c(h, nullptr);
  p->AddRef();
  return p;
}

// The wire bytes of a data packet: its header, then the payload.
std::vector<uint8_t> DataWire(const std::vector<uint8_t> &vPayload)
{
  OzmVFSPacket h;
  h._uProtocol = kOzmVFSPacket_Protocol;
  h.SetHeader(eOzmVFSPacket_Data, 9, uint32_t(88 + vPayload.size()), 0, 17);
  h.SetAddresses(kAppA, kAppA, kAppB, 321, 0, kAppA, 0, 0);
  std::vector<uint8_t> v(reinterpret_cast<const uint8_t *>(&h), reinterpret_cast<const uint8_t *>(&h) + 88);
  v.insert(v.end(), vPayload.begin(), vPayload.end());
  return v;
}

// Reads on the cache until a packet is complete (or the read fails, or the deadline ends a hung test); the
// packet or null.
OzmVFSPacketWrapper_c *ReadPacket(OzmVFSPacketCache *pCache)
{
  for (const OzmTest::Deadline oDeadline; !oDeadline.IsOver();) {
    const int32_t nRead = pCache->ReadStep();
    if (nRead < 0) return nullptr;
    if (nRead == 0) return pCache->TakeReceivedPacket();
    WaitReady(pCache->hSocket, false, 100);
  }
  return nullptr;
}

} // namespace

// The peer never reads: once the socket is full the outbox takes packets up to its cap, then refuses them.
TEST(OzmVFSPacketCacheLimits, OutboxOfAPeerThatNeverReadsStopsAtItsCap)
{
  LoopbackPair oPair;
  OzmVFSPacketCache *pCache = OzmVFSPacketCacheList::Create(kAppA, kAppB);
  pCache->BindSocket(oPair.pClient.release());
  // Fill the socket until a flush blocks (bounded).
  for (int i = 0; i < 10000 && pCache->lOutbox.IsEmpty(); ++i) {
    for (int j = 0; j < 1024; ++j)
      ASSERT_TRUE(pCache->Enqueue(SystemPacket(3, 0), true));
    ASSERT_GE(pCache->Flush(), 0);
  }
  ASSERT_FALSE(pCache->lOutbox.IsEmpty());
  const uint32_t nExtra = 100;
  testing::internal::CaptureStdout(); // the "Outbox is full!" lines past 10000
  uint32_t nAccepted = 0;
  for (uint32_t i = 0; i < OzmVFSPacketCache::kHardMaxOutbox + nExtra; ++i)
    nAccepted += pCache->Enqueue(SystemPacket(3, 0), true) ? 1 : 0;
  testing::internal::GetCapturedStdout();
  EXPECT_LE((uint32_t)pCache->lOutbox.GetCount(), OzmVFSPacketCache::kHardMaxOutbox);
  EXPECT_GE((uint32_t)pCache->lOutbox.GetCount(), OzmVFSPacketCache::kHardMaxOutbox - 2);
  EXPECT_EQ(pCache->nRefusedPackets, OzmVFSPacketCache::kHardMaxOutbox + nExtra - nAccepted);
  EXPECT_GE(pCache->nRefusedPackets, nExtra);
  EXPECT_FALSE(pCache->Enqueue(SystemPacket(3, 0), true));
  OzmVFSPacketCacheList::Delete(pCache);
}

TEST(OzmVFSPacketCacheLimits, HeldReceiptsStopAtTheirCapAndAMatchingReplyStillPasses)
{
  OzmVFSPacketCache *pCache = OzmVFSPacketCacheList::Create(kAppA, kAppB);
  for (uint32_t i = 0; i < OzmVFSPacketCache::kHardMaxHeld; ++i)
    ASSERT_TRUE(pCache->Enqueue(SystemPacket(eOzmVFSSubType_Reply, int64_t(i) + 1), false));
  EXPECT_FALSE(pCache->Enqueue(SystemPacket(eOzmVFSSubType_Reply, -5), false));
  EXPECT_EQ((uint32_t)pCache->lHeldReceipts.GetCount(), OzmVFSPacketCache::kHardMaxHeld);
  EXPECT_EQ(pCache->nRefusedPackets, 1u);
  EXPECT_TRUE(pCache->lOutbox.IsEmpty());
  OzmVFSPacketCacheList::Delete(pCache);
}

// A data packet whose payload is a local object record never reaches a reader; the stream goes on.
TEST(OzmVFSPacketCacheLimits, LocalObjectRecordsFromThePeerAreRefusedBeforeDelivery)
{
  const uint8_t aMarker[8] = {0x4A, 0x42, 0x4F, 0x4C, 0x41, 0x43, 0x4F, 0x4C}; // 0x4C4F43414C4F424A
  struct Case_s
  {
    const char *szName;
    size_t nOffset; // where the marker goes in a 64-byte payload
    size_t nPayload;
    bool isRefused;
  } aCases[] = {
      {"record", 0, 64, true},
      {"bare marker", 0, 8, true},
      {"marker later in the payload", 8, 64, false},
      {"seven bytes of it", 0, 7, false},
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(c.szName);
    LoopbackPair oPair;
    OzmVFSPacketCache *pB = OzmVFSPacketCacheList::Create(0, 0);
    pB->BindSocket(oPair.pServer.release());
    std::vector<uint8_t> vPayload(64, 0xEE);
    memcpy(vPayload.data() + c.nOffset, aMarker, 8);
    vPayload.resize(c.nPayload);
    std::vector<uint8_t> vWire = DataWire(vPayload);
    const std::vector<uint8_t> vAfter = DataWire(std::vector<uint8_t>(16, 0x11));
    vWire.insert(vWire.end(), vAfter.begin(), vAfter.end());
    ASSERT_EQ(oPair.pClient->SendAll(vWire.data(), (int64_t)vWire.size(), 2), (int64_t)vWire.size());

    OzmVFSPacketWrapper_c *pFirst = ReadPacket(pB);
    ASSERT_NE(pFirst, nullptr);
    const OzmVFSDataPacket *pData = static_cast<const OzmVFSDataPacket *>(pFirst->_pBody);
    EXPECT_EQ(pData->_pPayloadBLOB, nullptr);
    if (c.isRefused) {
      EXPECT_EQ(pB->nRefusedLocalObjects, 1u);
      EXPECT_EQ(pData->GetPayloadLength(), 16u); // the next packet arrived whole
      EXPECT_EQ(pData->_pPayload[0], 0x11);
    } else {
      EXPECT_EQ(pB->nRefusedLocalObjects, 0u);
      ASSERT_EQ(pData->GetPayloadLength(), c.nPayload);
      EXPECT_EQ(memcmp(pData->_pPayload, vPayload.data(), c.nPayload), 0);
    }
    pFirst->Release();
    OzmVFSPacketCacheList::Delete(pB);
  }
}
