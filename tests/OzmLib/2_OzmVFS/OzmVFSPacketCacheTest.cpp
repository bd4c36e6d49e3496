#include "2_OzmVFS/OzmVFSPacketCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "2_OzmVFS/OzmVFSPacket.h"
#include "OzmVFSSocketTestSupport.h"

using OzmTest::LoopbackPair;
using OzmTest::WaitReady;

namespace {

const int64_t kAppA = 0x0A0A0A0A;
const int64_t kAppB = 0x0B0B0B0B;

std::string ErrorText(const OzmVFSSocket_c *p)
{
  return p && p->GetErrorText() ? p->GetErrorText() : "";
}

std::string ErrorText(const std::unique_ptr<OzmVFSSocket_c> &p)
{
  return ErrorText(p.get());
}

OzmVFSPacket Header(uint8_t uType, uint32_t uSize, uint16_t uSubType, int64_t nArg0)
{
  OzmVFSPacket h;
  h._uProtocol = kOzmVFSPacket_Protocol;
  h.SetHeader(uType, 0, uSize, uSubType, 17);
  h.SetAddresses(kAppA, kAppA, kAppB, 321, 0, kAppA, 100, nArg0);
  return h;
}

OzmVFSPacketWrapper_c *Wrap(const OzmVFSPacket &rHeader, OzmVFSPacket *pBody)
{
  OzmVFSPacketWrapper_c *p = new OzmVFSPacketWrapper_c(rHeader, pBody);
  p->AddRef();
  return p;
}

OzmVFSPacketWrapper_c *SystemPacket(uint16_t uSubType = 3, int64_t nArg0 = 0)
{
  return Wrap(Header(eOzmVFSPacket_System, 88, uSubType, nArg0), nullptr);
}

OzmVFSPacketWrapper_c *HostPacket()
{
  OzmVFSHostPacket *p = new OzmVFSHostPacket;
  static_cast<OzmVFSPacket &>(*p) = Header(eOzmVFSPacket_Host, 192, 1, 0);
  p->_nTCPPort = 5851;
  p->_nUDPPort = 5801;
  strcpy(p->_azHostName, "host-b");
  strcpy(p->_azIPAddress, "127.0.0.1");
  return Wrap(*p, p);
}

OzmVFSPacketWrapper_c *NodeInfoPacket()
{
  OzmVFSNodeInfoPacket *p = new OzmVFSNodeInfoPacket;
  p->Init(1, 2, kAppA, 17, kAppA, kAppB, 100, 0, kAppA, 100, 5850, 5800, "host-a", "127.0.0.1");
  p->SetNeighbour(77, 3);
  p->AddThread(100, "Network thread");
  return Wrap(*p, p);
}

OzmVFSPacketWrapper_c *DataPacket(uint32_t nPayload, uint16_t uSubType = 0, int64_t nArg0 = 0)
{
  OzmVFSDataPacket *p = new OzmVFSDataPacket;
  uint8_t *pPayload = nullptr;
  if (nPayload) {
    pPayload = static_cast<uint8_t *>(OzmMem_MallocFn(nPayload));
    for (uint32_t i = 0; i < nPayload; ++i)
      pPayload[i] = uint8_t(i * 31 + 7);
  }
  p->Init(1, 2, kAppA, 17, kAppA, kAppB, 321, 0, kAppA, 0, pPayload, nPayload, nullptr);
  p->_uSubType = uSubType;
  p->_nArg0 = nArg0;
  return Wrap(*p, p);
}

// The bytes a packet puts on the wire.
std::vector<uint8_t> WireBytes(const OzmVFSPacketWrapper_c &r)
{
  const uint8_t *pHeader = reinterpret_cast<const uint8_t *>(r._pBody ? r._pBody : &r._oHeader);
  const uint32_t uSize = r._oHeader._uPacketSize;
  if (r._oHeader._uPacketType != eOzmVFSPacket_Data) return std::vector<uint8_t>(pHeader, pHeader + uSize);
  std::vector<uint8_t> v(pHeader, pHeader + 88);
  const uint8_t *pPayload = static_cast<const OzmVFSDataPacket *>(r._pBody)->_pPayload;
  v.insert(v.end(), pPayload, pPayload + (uSize - 88));
  return v;
}

// Two caches over one loopback connection: A on the client end, B on the accepted end.
struct CachePair
{
  CachePair()
  {
    pA = OzmVFSPacketCacheList::Create(0, 0);
    pB = OzmVFSPacketCacheList::Create(0, 0);
    pA->BindSocket(oPair.pClient.release());
    pB->BindSocket(oPair.pServer.release());
  }
  ~CachePair()
  {
    OzmVFSPacketCacheList::Delete(pA);
    OzmVFSPacketCacheList::Delete(pB);
  }

  // Writes from A and reads on B until B holds a complete packet (or the deadline ends a hung test); the
  // packet or null.
  OzmVFSPacketWrapper_c *Pump()
  {
    for (const OzmTest::Deadline oDeadline; !oDeadline.IsOver();) {
      if (pA->WriteStep() < 0) return nullptr;
      const int32_t nRead = pB->ReadStep();
      if (nRead < 0) return nullptr;
      if (nRead == 0) return pB->TakeReceivedPacket();
      WaitReady(pB->hSocket, false, 10);
    }
    return nullptr;
  }

  LoopbackPair oPair;
  OzmVFSPacketCache *pA;
  OzmVFSPacketCache *pB;
};

} // namespace

TEST(OzmVFSPacketCache, EveryPacketTypeCrossesTheConnectionWithItsSequenceNumber)
{
  CachePair o;
  std::vector<OzmVFSPacketWrapper_c *> vSent = {SystemPacket(), HostPacket(), NodeInfoPacket(),
                                                DataPacket(3 << 20), DataPacket(0)};
  for (OzmVFSPacketWrapper_c *p : vSent) {
    p->AddRef(); // kept to compare
    EXPECT_TRUE(o.pA->Enqueue(p, true));
  }
  for (size_t i = 0; i < vSent.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(vSent[i]->_oHeader._uSequence, i + 1);
    if (vSent[i]->_pBody) {
      EXPECT_EQ(vSent[i]->_pBody->_uSequence, i + 1);
    }
    OzmVFSPacketWrapper_c *pGot = o.Pump();
    ASSERT_NE(pGot, nullptr) << ErrorText(o.pB->pSocket) << ErrorText(o.pA->pSocket);
    EXPECT_EQ(pGot->CheckReceived(), eOzmVFSPacketCheck_Ok);
    EXPECT_EQ(WireBytes(*pGot), WireBytes(*vSent[i]));
    EXPECT_EQ(o.pB->TakeReceivedPacket(), nullptr); // the slot is empty now
    pGot->Release();
    vSent[i]->Release();
  }
  EXPECT_TRUE(o.pA->lOutbox.IsEmpty());
  // The first packet told each side who opened the connection.
  EXPECT_EQ(o.pA->nOpenerID, kAppA);
  EXPECT_EQ(o.pA->nPeerID, kAppB);
  EXPECT_EQ(o.pB->nOpenerID, kAppA);
  EXPECT_EQ(o.pB->nPeerID, kAppA);
  EXPECT_GT(o.pB->nLastActivity, 0);
}

TEST(OzmVFSPacketCache, HeaderArrivingInPiecesIsAssembled)
{
  CachePair o;
  OzmVFSPacketWrapper_c *pPing = SystemPacket(3, 1234);
  const std::vector<uint8_t> vBytes = WireBytes(*pPing);
  pPing->Release();
  ASSERT_EQ(o.pA->pSocket->SendAll(vBytes.data(), 40, 1), 40);
  ASSERT_TRUE(WaitReady(o.pB->hSocket, false));
  EXPECT_EQ(o.pB->ReadStep(), 1);
  EXPECT_FALSE(o.pB->HasCompletePacket());
  EXPECT_EQ(o.pB->TakeReceivedPacket(), nullptr);
  ASSERT_EQ(o.pA->pSocket->SendAll(vBytes.data() + 40, 48, 1), 48);
  ASSERT_TRUE(WaitReady(o.pB->hSocket, false));
  EXPECT_EQ(o.pB->ReadStep(), 0);
  OzmVFSPacketWrapper_c *pGot = o.pB->TakeReceivedPacket();
  ASSERT_NE(pGot, nullptr);
  EXPECT_EQ(pGot->_oHeader._nArg0, 1234);
  pGot->Release();
}

TEST(OzmVFSPacketCache, HostileBytesBreakTheConnectionBeforeAnyAllocation)
{
  auto header = [](uint8_t uProtocol, uint8_t uType, uint32_t uSize) {
    OzmVFSPacket h = Header(uType, uSize, 0, 0);
    h._uProtocol = uProtocol;
    const uint8_t *p = reinterpret_cast<const uint8_t *>(&h);
    return std::vector<uint8_t>(p, p + 88);
  };
  OzmVFSHostPacket oUnterminated;
  static_cast<OzmVFSPacket &>(oUnterminated) = Header(eOzmVFSPacket_Host, 192, 1, 0);
  memset(oUnterminated._azHostName, 'A', sizeof oUnterminated._azHostName);
  const uint8_t *pHost = reinterpret_cast<const uint8_t *>(&oUnterminated);

  struct Case
  {
    const char *szName;
    std::vector<uint8_t> vBytes;
  };
  const Case lCases[] = {
      {"other protocol", header(5, 0, 88)},
      {"unknown type", header(4, 9, 88)},
      {"payload beyond the limit", header(4, 3, 0xFFFFFFFF)},
      {"data size below the header", header(4, 3, 87)},
      {"host packet of another size", header(4, 1, 5000)},
      {"system packet with a body", header(4, 0, 200)},
      {"host name without terminator", std::vector<uint8_t>(pHost, pHost + 192)},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    CachePair o;
    ASSERT_EQ(o.pA->pSocket->SendAll(c.vBytes.data(), (int64_t)c.vBytes.size(), 1), (int64_t)c.vBytes.size());
    int32_t nResult = 1;
    for (const OzmTest::Deadline oDeadline; nResult == 1 && !oDeadline.IsOver();) {
      WaitReady(o.pB->hSocket, false, 20);
      nResult = o.pB->ReadStep();
    }
    EXPECT_EQ(nResult, -1);
    EXPECT_EQ(ErrorText(o.pB->pSocket).rfind("Read failed, invalid packet sequence read on socket:0: ", 0),
              0u)
        << ErrorText(o.pB->pSocket);
    EXPECT_EQ(o.pB->pIncoming, nullptr);
    EXPECT_EQ(o.pB->TakeReceivedPacket(), nullptr);
  }
}

TEST(OzmVFSPacketCache, PeerCloseIsAReadFailure)
{
  CachePair o;
  o.pA->pSocket->Close();
  ASSERT_TRUE(WaitReady(o.pB->hSocket, false));
  EXPECT_EQ(o.pB->ReadStep(), -1);
  EXPECT_EQ(ErrorText(o.pB->pSocket).rfind("Read failed, connection reset by other side", 0), 0u)
      << ErrorText(o.pB->pSocket);
}

TEST(OzmVFSPacketCache, RepliesWaitForTheirReceipts)
{
  OzmVFSPacketCache *pCache = OzmVFSPacketCacheList::Create(kAppA, kAppB);
  auto head = [](const OzmPtrList &l, int n) {
    OzmPtrListNode_s *p = l.GetHead();
    while (n-- > 0)
      p = p->pNext;
    return static_cast<OzmVFSPacketWrapper_c *>(p->pData);
  };

  // Reply first: its receipt goes out at once, the reply is held until a receipt of the same argument.
  OzmVFSPacketWrapper_c *pReply = DataPacket(10, eOzmVFSSubType_Reply, 7);
  EXPECT_TRUE(pCache->Enqueue(pReply, false));
  ASSERT_EQ(pCache->lOutbox.GetCount(), 1);
  const OzmVFSPacket &rReceipt = head(pCache->lOutbox, 0)->_oHeader;
  EXPECT_EQ(rReceipt._uPacketType, eOzmVFSPacket_System);
  EXPECT_EQ(rReceipt._uSubType, eOzmVFSSubType_Reply);
  EXPECT_EQ(rReceipt._uPacketSize, 88u);
  EXPECT_EQ(rReceipt._uSequence, 0);
  EXPECT_EQ(rReceipt._uNodeInfoID, 17u);
  EXPECT_EQ(rReceipt._nTargetOzmThreadID, 100);
  EXPECT_EQ(rReceipt._nArg0, 7);
  EXPECT_EQ(pCache->lHeldReplies.GetCount(), 1);

  OzmVFSPacketWrapper_c *pOther = SystemPacket(eOzmVFSSubType_Reply, 8); // matches nothing
  EXPECT_TRUE(pCache->Enqueue(pOther, false));
  EXPECT_EQ(pCache->lHeldReceipts.GetCount(), 1);
  OzmVFSPacketWrapper_c *pMatch = SystemPacket(eOzmVFSSubType_Reply, 7);
  pMatch->AddRef();
  EXPECT_TRUE(pCache->Enqueue(pMatch, false));
  EXPECT_EQ(pMatch->nRefCount.load(), 1); // released by the cache
  pMatch->Release();
  ASSERT_EQ(pCache->lOutbox.GetCount(), 2);
  EXPECT_EQ(head(pCache->lOutbox, 1), pReply);
  EXPECT_EQ(pCache->lHeldReplies.GetCount(), 0);

  // Receipt first: it is held, and the reply that matches it goes out behind its own receipt.
  OzmVFSPacketWrapper_c *pReply8 = DataPacket(0, eOzmVFSSubType_Reply, 8);
  EXPECT_TRUE(pCache->Enqueue(pReply8, false));
  ASSERT_EQ(pCache->lOutbox.GetCount(), 4);
  EXPECT_EQ(head(pCache->lOutbox, 2)->_oHeader._uPacketType, eOzmVFSPacket_System);
  EXPECT_EQ(head(pCache->lOutbox, 3), pReply8);
  EXPECT_EQ(pCache->lHeldReceipts.GetCount(), 0);

  // Relayed, a reply is an ordinary packet.
  OzmVFSPacketWrapper_c *pRelayed = DataPacket(0, eOzmVFSSubType_Reply, 9);
  EXPECT_TRUE(pCache->Enqueue(pRelayed, true));
  EXPECT_EQ(pCache->lOutbox.GetCount(), 5);
  EXPECT_EQ(pRelayed->_oHeader._uSequence, 1);
  OzmVFSPacketCacheList::Delete(pCache); // releases all of them
}

TEST(OzmVFSPacketCache, SequenceNumbersArePerConnectionAndKept)
{
  OzmVFSPacketCache *p1 = OzmVFSPacketCacheList::Create(kAppA, kAppB);
  OzmVFSPacketCache *p2 = OzmVFSPacketCacheList::Create(kAppA, kAppB);
  EXPECT_EQ(OzmVFSPacketCacheList::GetCount(), 2);
  OzmVFSPacketWrapper_c *pHost = HostPacket();
  OzmVFSPacketWrapper_c *pPing = SystemPacket();
  p1->Enqueue(pPing, true);
  pHost->AddRef();
  p1->Enqueue(pHost, true);
  EXPECT_EQ(pHost->_oHeader._uSequence, 2);
  EXPECT_EQ(pHost->_pBody->_uSequence, 2);
  p2->Enqueue(pHost, true); // forwarded on another connection: the number stays
  EXPECT_EQ(pHost->_oHeader._uSequence, 2);
  OzmVFSPacketWrapper_c *pNext = SystemPacket();
  p2->Enqueue(pNext, true);
  EXPECT_EQ(pNext->_oHeader._uSequence, 1);

  // The counter wraps in 16 bits without ever handing out 0.
  p2->uSequence = 0xFFFF;
  OzmVFSPacketWrapper_c *pLast = SystemPacket(), *pWrapped = SystemPacket();
  p2->Enqueue(pLast, true);
  p2->Enqueue(pWrapped, true);
  EXPECT_EQ(pLast->_oHeader._uSequence, 0xFFFF);
  EXPECT_EQ(pWrapped->_oHeader._uSequence, 1);
  OzmVFSPacketCacheList::DeleteAll();
  EXPECT_EQ(OzmVFSPacketCacheList::GetCount(), 0);
}

TEST(OzmVFSPacketCache, FullOutboxIsReportedOnStandardOutputAndStillQueued)
{
  OzmVFSPacketCache *pCache = OzmVFSPacketCacheList::Create(kAppA, kAppB);
  for (uint32_t i = 0; i < OzmVFSPacketCache::kMaxOutbox; ++i)
    pCache->Enqueue(SystemPacket(), true);
  testing::internal::CaptureStdout();
  pCache->Enqueue(SystemPacket(), true);
  const std::string sOut = testing::internal::GetCapturedStdout();
  EXPECT_EQ(sOut, "Outbox is full! Number of items pending delivery=10000, ACTION: Allow it for now...\n");
  EXPECT_EQ(pCache->lOutbox.GetCount(), 10001);
  OzmVFSPacketCacheList::Delete(pCache);
}

TEST(OzmVFSPacketCache, WritingWaitsForAUsableSocket)
{
  OzmVFSPacketCache *pCache = OzmVFSPacketCacheList::Create(kAppA, kAppB);
  EXPECT_EQ(pCache->Flush(), 0);
  pCache->Enqueue(SystemPacket(), true);
  EXPECT_EQ(pCache->WriteStep(), 0); // no socket: nothing to do
  EXPECT_EQ(pCache->Flush(), 1);     // and no endless loop over it
  EXPECT_EQ(pCache->ReadStep(), 1);
  OzmVFSSocket_c *pSocket = new OzmVFSSocket_c(NetworkAddress(nullptr, 0, "127.0.0.1"));
  pSocket->SetState(OzmVFSSocket_c::eState_Connecting);
  pCache->BindSocket(pSocket);
  EXPECT_EQ(pCache->WriteStep(), 1);
  EXPECT_EQ(pCache->lOutbox.GetCount(), 1);
  OzmVFSPacketCacheList::Delete(pCache);
  EXPECT_FALSE(OzmVFSPacketCacheList::Contains(pCache));
}

TEST(OzmVFSPacketCache, ReadWriteMovesBothDirections)
{
  CachePair o;
  const int kPackets = 4;
  for (int i = 0; i < kPackets; ++i) {
    o.pA->Enqueue(DataPacket(200000 + i), true);
    o.pB->Enqueue(NodeInfoPacket(), true);
  }
  int nAtA = 0, nAtB = 0;
  for (const OzmTest::Deadline oDeadline; (nAtA < kPackets || nAtB < kPackets) && !oDeadline.IsOver();) {
    for (OzmVFSPacketCache *p : {o.pA, o.pB}) {
      const int32_t nResult = p->ReadWrite();
      ASSERT_GE(nResult, 0) << ErrorText(p->pSocket);
      if (OzmVFSPacketWrapper_c *pGot = p->TakeReceivedPacket()) {
        EXPECT_EQ(pGot->CheckReceived(), eOzmVFSPacketCheck_Ok);
        if (p == o.pA) {
          EXPECT_EQ(pGot->_oHeader._uPacketType, eOzmVFSPacket_NodeInfo);
          ++nAtA;
        } else {
          EXPECT_EQ(pGot->_oHeader._uPacketSize, 88u + 200000 + nAtB);
          ++nAtB;
        }
        pGot->Release();
      }
    }
    OzmVFSSocketSet_s oRead;
    oRead.Add(o.pA->hSocket);
    oRead.Add(o.pB->hSocket);
    int32_t nCode;
    OzmVFSSocket_Select(&oRead, nullptr, nullptr, 10, &nCode);
  }
  EXPECT_EQ(nAtA, kPackets);
  EXPECT_EQ(nAtB, kPackets);
}

TEST(OzmVFSPacketCache, ForwardedPacketStreamsOnAndIsDroppedWithItsSource)
{
  // Source connection A -> B; B's incoming packet is forwarded on C -> D while it arrives.
  CachePair oIn, oOut;
  OzmVFSPacketWrapper_c *pOriginal = DataPacket(1 << 20);
  oIn.pA->Enqueue(pOriginal, true);
  const std::vector<uint8_t> vWire = WireBytes(*pOriginal); // with its sequence number
  for (const OzmTest::Deadline oDeadline;
       !(oIn.pB->pIncoming && oIn.pB->pIncoming->_uAvailable >= 88) && !oDeadline.IsOver();) {
    oIn.pA->WriteStep();
    WaitReady(oIn.pB->hSocket, false, 10);
    ASSERT_GE(oIn.pB->ReadStep(), 0);
  }
  ASSERT_NE(oIn.pB->pIncoming, nullptr);
  OzmVFSPacketWrapper_c *pForward = oIn.pB->pIncoming;
  pForward->_uFlags |= OzmVFSPacketWrapper_c::kForwarded;
  pForward->AddRef();
  oOut.pA->Enqueue(pForward, true);

  OzmVFSPacketWrapper_c *pGot = nullptr;
  for (const OzmTest::Deadline oDeadline; !pGot && !oDeadline.IsOver();) {
    oIn.pA->WriteStep();
    ASSERT_GE(oIn.pB->ReadStep(), 0);
    ASSERT_GE(oOut.pA->WriteStep(), 0);
    ASSERT_GE(oOut.pB->ReadStep(), 0);
    pGot = oOut.pB->TakeReceivedPacket();
    WaitReady(oOut.pB->hSocket, false, 5);
  }
  ASSERT_NE(pGot, nullptr);
  EXPECT_EQ(WireBytes(*pGot), vWire);
  pGot->Release();
  OzmVFSPacketWrapper_c *pDone = oIn.pB->TakeReceivedPacket();
  ASSERT_EQ(pDone, pForward);
  pDone->Release();

  // A packet whose source connection dies: unstarted it is dropped, half sent it fails the connection.
  for (bool isStarted : {false, true}) {
    SCOPED_TRACE(isStarted);
    CachePair oSrc, oDst;
    OzmVFSPacketWrapper_c *pBig = DataPacket(4 << 20);
    std::vector<uint8_t> vBytes = WireBytes(*pBig);
    pBig->Release();
    ASSERT_EQ(oSrc.pA->pSocket->SendAll(vBytes.data(), 1000, 1), 1000); // and no more
    for (const OzmTest::Deadline oDeadline;
         !(oSrc.pB->pIncoming && oSrc.pB->pIncoming->_uAvailable == 1000) && !oDeadline.IsOver();) {
      WaitReady(oSrc.pB->hSocket, false, 10);
      ASSERT_EQ(oSrc.pB->ReadStep(), 1);
    }
    OzmVFSPacketWrapper_c *pPartial = oSrc.pB->pIncoming;
    ASSERT_NE(pPartial, nullptr);
    pPartial->AddRef();
    oDst.pA->Enqueue(pPartial, true);
    if (isStarted) {
      EXPECT_EQ(oDst.pA->WriteStep(), 1);
    }
    OzmVFSPacketCacheList::Delete(oSrc.pB);
    oSrc.pB = OzmVFSPacketCacheList::Create(0, 0);
    if (isStarted) {
      EXPECT_EQ(oDst.pA->WriteStep(), -1);
      EXPECT_EQ(ErrorText(oDst.pA->pSocket), "Write failed:10053: Software caused connection abort.");
    } else {
      EXPECT_EQ(oDst.pA->WriteStep(), 0);
      EXPECT_TRUE(oDst.pA->lOutbox.IsEmpty());
    }
  }
}
