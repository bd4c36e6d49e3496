#include "2_OzmVFS/OzmVFSPacketCache.h"

#include "2_OzmVFS/OzmVFSPacket.h"
#include "2_OzmVFS/OzmVFSTime.h"
#include "OzmVFSSocketTestSupport.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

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
  std::vector<uint8_t> v(88 + vPayload.size());
  std::memcpy(v.data(), &h, 88);
  std::copy(vPayload.begin(), vPayload.end(), v.begin() + 88);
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

// Receipts for replies that never come, and replies whose receipt never comes, are given up once they are
// older than the time-out; younger ones and the pairing stay as they were.
TEST(OzmVFSPacketCacheLimits, HeldReceiptsAndRepliesExpire)
{
  OzmVFSPacketCache *pCache = OzmVFSPacketCacheList::Create(kAppA, kAppB);
  for (int64_t i = 1; i <= 3; ++i)
    ASSERT_TRUE(pCache->Enqueue(SystemPacket(eOzmVFSSubType_Reply, i), false));
  OzmVFSDataPacket *pData = new OzmVFSDataPacket;
  pData->Init(1, 2, kAppA, 17, kAppA, kAppB, 321, 0, kAppA, 0, nullptr, 0, nullptr);
  pData->_uSubType = eOzmVFSSubType_Reply;
  pData->_nArg0 = 99;
  OzmVFSPacketWrapper_c *pReply = new OzmVFSPacketWrapper_c(*pData, pData);
  pReply->AddRef();
  ASSERT_TRUE(pCache->Enqueue(pReply, false));
  ASSERT_EQ(pCache->lHeldReceipts.GetCount(), 3);
  ASSERT_EQ(pCache->lHeldReplies.GetCount(), 1);

  const int64_t nNow = OzmTime_NowLocal() / OZMTIME_MS_PER_SECOND;
  EXPECT_EQ(pCache->ExpireHeld(nNow - 60), 0) << "held for less than a minute";
  static_cast<OzmVFSPacketWrapper_c *>(pCache->lHeldReceipts.GetHead()->pData)->_nQueuedAt = nNow - 120;
  EXPECT_EQ(pCache->ExpireHeld(nNow - 60), 1) << "the oldest receipt";
  EXPECT_EQ(pCache->lHeldReceipts.GetCount(), 2);
  EXPECT_EQ(pCache->ExpireHeld(nNow), 3) << "every one held up to now";
  EXPECT_TRUE(pCache->lHeldReceipts.IsEmpty());
  EXPECT_TRUE(pCache->lHeldReplies.IsEmpty());
  // A receipt for an expired reply is held again, as any other.
  ASSERT_TRUE(pCache->Enqueue(SystemPacket(eOzmVFSSubType_Reply, 99), false));
  EXPECT_EQ(pCache->lHeldReceipts.GetCount(), 1);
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

// What a peer announces decides no allocation: the payload's buffer follows the bytes that arrived (the
// allocator's own size of the block, not only the cache's count), and a payload that really comes in
// whole still arrives whole, however large.
TEST(OzmVFSPacketCacheLimits, PayloadBufferGrowsWithWhatArrivedNotWithWhatWasAnnounced)
{
  const uint32_t kFirst = OzmVFSPacketCache::kFirstPayloadBuffer;
  struct Case_s
  {
    const char *szName;
    uint32_t uAnnounced; // payload bytes the header announces
    uint32_t uSent;      // payload bytes that really come
  } const aCases[] = {
      {"largest payload announced, ten bytes sent", kOzmVFSPacket_MaxPayloadSize, 10},
      {"largest payload announced, a megabyte sent", kOzmVFSPacket_MaxPayloadSize, 1u << 20},
      {"one byte less than the first buffer", kFirst - 1, kFirst - 1},
      {"exactly the first buffer", kFirst, kFirst},
      {"one byte more than the first buffer", kFirst + 1, kFirst + 1},
      {"forty megabytes", 40u << 20, 40u << 20},
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(c.szName);
    std::vector<uint8_t> vPayload(c.uSent);
    for (size_t i = 0; i < vPayload.size(); ++i)
      vPayload[i] = uint8_t(i * 131 + (i >> 16));
    std::vector<uint8_t> vWire = DataWire(vPayload);
    OzmVFSPacket oHeader;
    memcpy(static_cast<void *>(&oHeader), vWire.data(), sizeof oHeader);
    oHeader._uPacketSize = 88 + c.uAnnounced;
    memcpy(vWire.data(), &oHeader, sizeof oHeader);

    LoopbackPair oPair;
    OzmVFSPacketCache *pB = OzmVFSPacketCacheList::Create(0, 0);
    pB->BindSocket(oPair.pServer.release());
    size_t nSent = 0;
    uint64_t uLargestBuffer = 0;
    OzmVFSPacketWrapper_c *pGot = nullptr;
    for (const OzmTest::Deadline oDeadline; !oDeadline.IsOver();) {
      int32_t nCode = 0;
      if (nSent < vWire.size()) {
        const int64_t n = oPair.pClient->Send(vWire.data() + nSent, (int64_t)(vWire.size() - nSent), &nCode);
        if (n > 0) nSent += (size_t)n;
      }
      const int32_t nRead = pB->ReadStep();
      ASSERT_GE(nRead, 0) << pB->pSocket->GetErrorText();
      if (pB->pIncoming && pB->pIncoming->_pBody) {
        const uint8_t *pBuffer = static_cast<const OzmVFSDataPacket *>(pB->pIncoming->_pBody)->_pPayload;
        const uint64_t uBuffer = pBuffer ? malloc_usable_size(const_cast<uint8_t *>(pBuffer)) : 0;
        ASSERT_GE(uBuffer, pB->GetIncomingPayloadBuffer());
        // Twice what was sent, with the allocator's rounding of a block.
        ASSERT_LE(uBuffer, std::max<uint64_t>(kFirst, 2 * (uint64_t)nSent) + 4096) << nSent << " bytes sent";
        uLargestBuffer = std::max(uLargestBuffer, uBuffer);
      }
      if (nRead == 0) {
        pGot = pB->TakeReceivedPacket();
        break;
      }
      if (nSent == vWire.size() && pB->pIncoming && pB->pIncoming->_uAvailable == vWire.size()) break;
      if (nSent == vWire.size()) WaitReady(pB->hSocket, false, 100);
    }
    ASSERT_EQ(nSent, vWire.size());
    EXPECT_GT(uLargestBuffer, 0u);
    if (c.uAnnounced > c.uSent) {
      // All that came is in; the rest never comes.
      ASSERT_EQ(pGot, nullptr);
      ASSERT_NE(pB->pIncoming, nullptr);
      EXPECT_EQ(pB->pIncoming->_uAvailable, vWire.size());
      EXPECT_FALSE(pB->HasCompletePacket());
    } else {
      ASSERT_NE(pGot, nullptr);
      EXPECT_EQ(pGot->CheckReceived(), eOzmVFSPacketCheck_Ok);
      const OzmVFSDataPacket *pData = static_cast<const OzmVFSDataPacket *>(pGot->_pBody);
      ASSERT_EQ(pData->GetPayloadLength(), c.uSent);
      EXPECT_EQ(memcmp(pData->_pPayload, vPayload.data(), c.uSent), 0);
      pGot->Release();
    }
    OzmVFSPacketCacheList::Delete(pB);
  }
}
