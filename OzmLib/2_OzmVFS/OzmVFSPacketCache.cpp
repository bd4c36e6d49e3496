#include "2_OzmVFS/OzmVFSPacketCache.h"

#include "2_Misc/OzmLog.h"
#include "2_OzmVFS/OzmVFSPacket.h"
#include "2_OzmVFS/OzmVFSSocket.h"
#include "2_OzmVFS/OzmVFSTime.h"
#include "linux/OzmLinuxSockets.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int64_t kCommThreadID = 100;
constexpr const char *kSource = "2_OzmVFS\\OzmVFSPacketCache";
// First 8 bytes (little-endian) of a local object record: it carries pointers of the process that made it.
constexpr uint64_t kLocalObjectMarker = 0x4C4F43414C4F424AULL;

void ReleaseAll(OzmPtrList &rList)
{
  while (!rList.IsEmpty())
    static_cast<OzmVFSPacketWrapper_c *>(rList.RemoveHead())->Release();
}

// First node whose packet carries the argument, or null.
OzmPtrListNode_s *FindByArg0(const OzmPtrList &rList, int64_t nArg0)
{
  for (OzmPtrListNode_s *p = rList.GetHead(); p; p = p->pNext)
    if (static_cast<OzmVFSPacketWrapper_c *>(p->pData)->_oHeader._nArg0 == nArg0) return p;
  return nullptr;
}

// The global cache list: it owns the caches in it, and deleting it at process exit deletes the caches
// still there.
struct CacheList_s
{
  ~CacheList_s() { DeleteAll(); }
  void DeleteAll()
  {
    // The last made goes first; a cache is out of the list before its destructor runs.
    while (lCaches.GetCount() > 0) {
      std::unique_ptr<OzmVFSPacketCache> pCache(lCaches.Get(lCaches.GetCount() - 1));
      lCaches.RemoveAt(lCaches.GetCount() - 1);
    }
  }
  OzmVFSPtrArray_tc<OzmVFSPacketCache> lCaches;
};

std::atomic<int64_t> g_nReceiveBudget{OzmVFSPacketCache::kDefaultReceiveBudget};
std::atomic<int64_t> g_nReceiveCharged{0};

// Held packets at the head of the list queued at or before nOldestSecond go; the list is in holding order.
int32_t ExpireList(OzmPtrList &rList, int64_t nOldestSecond)
{
  int32_t nExpired = 0;
  while (OzmPtrListNode_s *p = rList.GetHead()) {
    OzmVFSPacketWrapper_c *pPacket = static_cast<OzmVFSPacketWrapper_c *>(p->pData);
    if (pPacket->_nQueuedAt > nOldestSecond) break;
    rList.RemoveHead();
    pPacket->Release();
    ++nExpired;
  }
  return nExpired;
}

CacheList_s &Caches()
{
  static CacheList_s s_oList;
  return s_oList;
}

} // namespace

OzmVFSPacketCache::OzmVFSPacketCache(int64_t nOpenerIDArg, int64_t nPeerIDArg)
    : nOpenerID(nOpenerIDArg), nPeerID(nPeerIDArg)
{}

void OzmVFSPacketCache::SetReceiveBudget(int64_t nBytes)
{
  g_nReceiveBudget.store(nBytes > 0 ? nBytes : kDefaultReceiveBudget, std::memory_order_relaxed);
}

int64_t OzmVFSPacketCache::GetReceiveBudget()
{
  return g_nReceiveBudget.load(std::memory_order_relaxed);
}

int64_t OzmVFSPacketCache::GetReceiveCharged()
{
  return g_nReceiveCharged.load(std::memory_order_relaxed);
}

void OzmVFSPacketCache::Charge(int64_t nBytes)
{
  if (nBytes == 0) return; // most packets fit their first buffer: no shared counter is touched
  m_nCharged += nBytes;
  g_nReceiveCharged.fetch_add(nBytes, std::memory_order_relaxed);
}

void OzmVFSPacketCache::DropIncoming(bool isAbandoned)
{
  if (pIncoming) {
    if (isAbandoned) pIncoming->_uFlags |= kOzmVFSPacket_Abandoned;
    pIncoming->Release();
    pIncoming = nullptr;
  }
  Charge(-m_nCharged);
}

OzmVFSPacketCache::~OzmVFSPacketCache()
{
  // Another cache may be forwarding it while it arrives; it will never be completed now.
  DropIncoming(pIncoming && !IsIncomingComplete());
  ReleaseAll(lOutbox);
  ReleaseAll(lHeldReplies);
  ReleaseAll(lHeldReceipts);
  pSocket.reset();
}

void OzmVFSPacketCache::BindSocket(OzmVFSSocket_c *pNewSocket)
{
  if (pSocket.get() != pNewSocket) pSocket.reset(pNewSocket);
  hSocket = pSocket ? pSocket->GetHandle() : -1;
  nBoundAt = OzmTime_NowLocal();
}

uint16_t OzmVFSPacketCache::NextSequence()
{
  // 0 marks a packet that has none yet, so the counter never hands it out.
  if ((uSequence & 0xFFFF) == 0) ++uSequence;
  return (uint16_t)(uSequence++ & 0xFFFF);
}

bool OzmVFSPacketCache::Refuse(OzmVFSPacketWrapper_c *pPacket, const char *szList)
{
  ++nRefusedPackets;
  if (!m_isRefusing) {
    m_isRefusing = true;
    OzmLog_c::Message(5, kSource, "Packet refused: %s of connection to %lld is full (%llu refused so far)\n",
                      szList, (long long)nPeerID, (unsigned long long)nRefusedPackets);
  }
  pPacket->Release();
  return false;
}

bool OzmVFSPacketCache::Enqueue(OzmVFSPacketWrapper_c *pPacket, bool isRelaying)
{
  // A reply puts its receipt in the outbox too, so it needs room for two.
  if ((uint32_t)lOutbox.GetCount() + 2 > kHardMaxOutbox) return Refuse(pPacket, "outbox");
  if ((uint32_t)lOutbox.GetCount() >= kMaxOutbox) {
    printf("Outbox is full! Number of items pending delivery=%d, ACTION: Allow it for now...\n",
           (int)lOutbox.GetCount());
    fflush(stdout);
  }
  OzmVFSPacket &rHeader = pPacket->_oHeader;
  if (!isRelaying && rHeader._uSubType == eOzmVFSSubType_Reply) {
    if (rHeader._uPacketType == eOzmVFSPacket_Data) {
      OzmVFSPacket oReceipt = rHeader;
      oReceipt._uPacketType = eOzmVFSPacket_System;
      oReceipt._uSequence = 0;
      oReceipt._uPacketSize = kOzmVFSPacket_HeaderSize;
      oReceipt._nTargetOzmThreadID = kCommThreadID;
      OzmPtrListNode_s *pHeld = FindByArg0(lHeldReceipts, rHeader._nArg0);
      if (!pHeld && (uint32_t)lHeldReplies.GetCount() >= kHardMaxHeld) return Refuse(pPacket, "held replies");
      m_isRefusing = false;
      OzmVFSPacketWrapper_c *pReceipt = new OzmVFSPacketWrapper_c(oReceipt, nullptr);
      pReceipt->AddRef();
      lOutbox.AddTail(pReceipt);
      if (pHeld) {
        static_cast<OzmVFSPacketWrapper_c *>(pHeld->pData)->Release();
        lHeldReceipts.Unlink(pHeld);
        lOutbox.AddTail(pPacket);
      } else {
        pPacket->_nQueuedAt = OzmTime_NowLocal() / OZMTIME_MS_PER_SECOND;
        lHeldReplies.AddTail(pPacket);
      }
      return true;
    }
    if (rHeader._uPacketType == eOzmVFSPacket_System) {
      OzmPtrListNode_s *pHeld = FindByArg0(lHeldReplies, rHeader._nArg0);
      if (!pHeld && (uint32_t)lHeldReceipts.GetCount() >= kHardMaxHeld)
        return Refuse(pPacket, "held receipts");
      m_isRefusing = false;
      if (pHeld) {
        lOutbox.AddTail(pHeld->pData);
        lHeldReplies.Unlink(pHeld);
        pPacket->Release();
      } else {
        pPacket->_nQueuedAt = OzmTime_NowLocal() / OZMTIME_MS_PER_SECOND;
        lHeldReceipts.AddTail(pPacket);
      }
      return true;
    }
  }
  if (rHeader._uSequence == 0) {
    rHeader._uSequence = NextSequence();
    if (pPacket->_pBody) pPacket->_pBody->_uSequence = rHeader._uSequence;
  }
  m_isRefusing = false;
  lOutbox.AddTail(pPacket);
  return true;
}

bool OzmVFSPacketCache::IsIncomingComplete() const
{
  return pIncoming && pIncoming->_uAvailable >= kOzmVFSPacket_HeaderSize &&
         pIncoming->_uAvailable == pIncoming->_oHeader._uPacketSize;
}

bool OzmVFSPacketCache::HasCompletePacket() const
{
  return IsIncomingComplete();
}

int64_t OzmVFSPacketCache::GetIncomingSince() const
{
  return pIncoming && pIncoming->_uAvailable > 0 ? m_nIncomingSince : 0;
}

int32_t OzmVFSPacketCache::ExpireHeld(int64_t nOldestSecond)
{
  return ExpireList(lHeldReceipts, nOldestSecond) + ExpireList(lHeldReplies, nOldestSecond);
}

int32_t OzmVFSPacketCache::ReadFailed(const char *szContext, int32_t nCode)
{
  pSocket->SetError(szContext, nCode);
  // Whatever came so far cannot be used; a forwarding cache must not wait for the rest.
  DropIncoming(true);
  return -1;
}

int32_t OzmVFSPacketCache::FinishIncoming()
{
  if (pIncoming->CheckReceived() != eOzmVFSPacketCheck_Ok)
    return ReadFailed("Read failed, invalid packet sequence read on socket", 0);
  // Records that hold pointers are never taken from another process. The payload pointer itself is
  // always this process's own buffer: only the 88 header bytes and the payload come off the wire.
  if (pIncoming->_oHeader._uPacketType == eOzmVFSPacket_Data &&
      pIncoming->_oHeader._uPacketSize >= kOzmVFSPacket_HeaderSize + 8) {
    uint64_t uMarker;
    memcpy(&uMarker, static_cast<const OzmVFSDataPacket *>(pIncoming->_pBody)->_pPayload, sizeof uMarker);
    if (uMarker == kLocalObjectMarker) {
      ++nRefusedLocalObjects;
      OzmLog_c::Message(
          4, kSource, "Packet refused: data from %lld carries a local object record (target thread %lld)\n",
          (long long)pIncoming->_oHeader._nOzmAppID, (long long)pIncoming->_oHeader._nTargetOzmThreadID);
      // The whole packet was read, so the stream goes on; a relay already sending it keeps its reference.
      DropIncoming(false);
      return 1;
    }
  }
  return 0;
}

uint32_t OzmVFSPacketCache::GetIncomingPayloadBuffer() const
{
  return pIncoming && pIncoming->_pBody ? m_uIncomingPayloadBuffer : 0;
}

bool OzmVFSPacketCache::GrowIncomingPayload()
{
  OzmVFSDataPacket &rData = *static_cast<OzmVFSDataPacket *>(pIncoming->_pBody);
  const uint64_t uReceived = pIncoming->_uAvailable - kOzmVFSPacket_HeaderSize;
  // Bytes the socket holds already have arrived as well: taken in one step, they cost one copy at most.
  const uint64_t uWaiting = (uint64_t)std::max<int64_t>(pSocket->GetBytesAvailable(), 0);
  uint64_t uBuffer =
      std::min<uint64_t>(std::max<uint64_t>(2 * (uint64_t)m_uIncomingPayloadBuffer, uReceived + uWaiting),
                         rData.GetPayloadLength());
  // What the budget has room for; the grown buffer must at least take one more byte.
  const int64_t nRoom = GetReceiveBudget() - GetReceiveCharged();
  const int64_t nCharge = (int64_t)uBuffer - kFirstPayloadBuffer - m_nCharged;
  if (nCharge > nRoom) uBuffer = (uint64_t)std::max<int64_t>((int64_t)uBuffer - (nCharge - nRoom), 0);
  if (uBuffer <= m_uIncomingPayloadBuffer) {
    OzmLog_c::Message(4, kSource,
                      "Packet refused: receive memory budget of %lld bytes in use (data from %lld)\n",
                      (long long)GetReceiveBudget(), (long long)pIncoming->_oHeader._nOzmAppID);
    return false;
  }
  // The heap's own call, so that a refusal comes back here instead of ending the process; the payload is
  // freed with OzmMem_FreeFn, which hands it back to the same heap.
  void *pGrown = realloc(rData._pPayload, uBuffer);
  if (!pGrown) {
    OzmLog_c::Message(4, kSource, "Packet refused: no memory for %llu bytes of data from %lld\n",
                      (unsigned long long)uBuffer, (long long)pIncoming->_oHeader._nOzmAppID);
    return false;
  }
  rData._pPayload = static_cast<uint8_t *>(pGrown);
  m_uIncomingPayloadBuffer = (uint32_t)uBuffer;
  Charge(std::max<int64_t>((int64_t)uBuffer - kFirstPayloadBuffer, 0) - m_nCharged);
  return true;
}

int32_t OzmVFSPacketCache::ReadStep()
{
  if (!pSocket) return 1;
  if (!pIncoming) {
    pIncoming = new OzmVFSPacketWrapper_c;
    pIncoming->AddRef();
  } else if (IsIncomingComplete()) {
    return 0;
  }
  OzmVFSPacketWrapper_c &rIn = *pIncoming;
  int32_t nCode = 0;

  if (rIn._uAvailable < kOzmVFSPacket_HeaderSize) {
    uint8_t *pHeader = reinterpret_cast<uint8_t *>(&rIn._oHeader);
    const int64_t n =
        pSocket->ReceiveOnce(pHeader + rIn._uAvailable, kOzmVFSPacket_HeaderSize - rIn._uAvailable, &nCode);
    ++rIn._uHeaderRecvCalls;
    if (n == 0) return ReadFailed("Read failed, connection reset by other side", nCode);
    if (n < 0) return nCode == kOzmWSAEWOULDBLOCK ? 1 : ReadFailed("Read failed", nCode);
    if (rIn._uAvailable == 0) m_nIncomingSince = OzmTime_NowLocal();
    rIn._uAvailable += (uint32_t)n;
    m_uBytesMoved += (uint64_t)n;
    nLastActivity = OzmTime_NowLocal();
    if (rIn._uAvailable < kOzmVFSPacket_HeaderSize) return 1;
    // Nothing of the header is believed before it passed: type, size against the type, payload limit.
    if (OzmVFSPacket_CheckHeader(&rIn._oHeader, kOzmVFSPacket_HeaderSize) != eOzmVFSPacketCheck_Ok)
      return ReadFailed("Read failed, invalid packet sequence read on socket", 0);
  }
  if (nOpenerID == 0) nOpenerID = nPeerID = rIn._oHeader._nSenderOzmAppID;

  const uint8_t uType = rIn._oHeader._uPacketType;
  if (uType == eOzmVFSPacket_System) return FinishIncoming();
  if (uType > eOzmVFSPacket_Data) return ReadFailed("Read failed, invalid packet sequence read on socket", 0);
  if (!rIn._pBody) {
    if (OzmVFSPacket_CreateReceiveRecord(rIn._oHeader, &rIn._pBody, kOzmVFSPacket_MaxPayloadSize,
                                         kFirstPayloadBuffer) != eOzmVFSPacketCheck_Ok)
      return ReadFailed("Read failed, invalid packet sequence read on socket", 0);
    m_uIncomingPayloadBuffer =
        uType == eOzmVFSPacket_Data
            ? std::min(static_cast<OzmVFSDataPacket *>(rIn._pBody)->GetPayloadLength(), kFirstPayloadBuffer)
            : 0;
  }

  const uint32_t uSize = rIn._oHeader._uPacketSize;
  if (rIn._uAvailable == uSize) return FinishIncoming(); // a data packet without payload
  uint8_t *pTarget;
  uint32_t uLength;
  if (uType == eOzmVFSPacket_Data) {
    const uint32_t uReceived = rIn._uAvailable - kOzmVFSPacket_HeaderSize;
    if (uReceived == m_uIncomingPayloadBuffer && !GrowIncomingPayload())
      return ReadFailed("Read failed, no memory for the packet", 0);
    pTarget = static_cast<OzmVFSDataPacket *>(rIn._pBody)->_pPayload + uReceived;
    uLength = m_uIncomingPayloadBuffer - uReceived;
  } else {
    pTarget = reinterpret_cast<uint8_t *>(rIn._pBody) + rIn._uAvailable;
    uLength = uSize - rIn._uAvailable;
  }
  const int64_t n = pSocket->ReceiveOnce(pTarget, uLength, &nCode);
  ++rIn._uBodyRecvCalls;
  if (n == 0) return ReadFailed("Read failed, connection reset by other side", nCode);
  if (n < 0) return nCode == kOzmWSAEWOULDBLOCK ? 1 : ReadFailed("Read failed", nCode);
  rIn._uAvailable += (uint32_t)n;
  m_uBytesMoved += (uint64_t)n;
  nLastActivity = OzmTime_NowLocal();
  return rIn._uAvailable == uSize ? FinishIncoming() : 1;
}

int32_t OzmVFSPacketCache::WriteStep()
{
  if (lOutbox.IsEmpty() || !pSocket) return 0;
  if (!(pSocket->GetState() & OzmVFSSocket_c::eState_Connected)) return 1;

  OzmVFSPacketWrapper_c *pPacket = static_cast<OzmVFSPacketWrapper_c *>(lOutbox.GetHead()->pData);
  const OzmVFSPacket &rHeader = pPacket->_oHeader;
  const uint32_t uSize = rHeader._uPacketSize;
  const uint32_t uAvailable = pPacket->_uAvailable < uSize ? pPacket->_uAvailable : uSize;
  if ((pPacket->_uFlags & kOzmVFSPacket_Abandoned) && uAvailable < uSize) {
    // Its source is gone: unstarted it is dropped; half sent, the stream to the peer cannot be mended.
    if (pPacket->_uSent > 0) {
      pSocket->SetError("Write failed", kOzmWSAECONNABORTED);
      return -1;
    }
    lOutbox.RemoveHead();
    pPacket->Release();
    return 0;
  }
  if (uAvailable < kOzmVFSPacket_HeaderSize || pPacket->_uSent >= uAvailable) return 1;
  if (nOpenerID == 0) {
    nOpenerID = rHeader._nSenderOzmAppID;
    nPeerID = rHeader._nTargetOzmAppID;
  }

  // At most two sends: the rest of a data packet's header, then its payload.
  for (;;) {
    const uint8_t *pSource;
    uint32_t uLength;
    const uint32_t uSent = pPacket->_uSent;
    switch (rHeader._uPacketType) {
    case eOzmVFSPacket_System:
      pSource = reinterpret_cast<const uint8_t *>(&rHeader) + uSent;
      uLength = uAvailable - uSent;
      break;
    case eOzmVFSPacket_Host:
    case eOzmVFSPacket_NodeInfo:
      if (!pPacket->_pBody) return 1;
      pSource = reinterpret_cast<const uint8_t *>(pPacket->_pBody) + uSent;
      uLength = uAvailable - uSent;
      break;
    case eOzmVFSPacket_Data:
      if (!pPacket->_pBody) return 1;
      if (uSent < kOzmVFSPacket_HeaderSize) {
        pSource = reinterpret_cast<const uint8_t *>(pPacket->_pBody) + uSent;
        uLength = kOzmVFSPacket_HeaderSize - uSent;
      } else {
        pSource = static_cast<const OzmVFSDataPacket *>(pPacket->_pBody)->_pPayload +
                  (uSent - kOzmVFSPacket_HeaderSize);
        uLength = uAvailable - uSent;
        ++pPacket->_uPayloadSendCalls;
      }
      break;
    default:
      pSocket->SetError("Write failed, invalid packet type", 0);
      return -1;
    }

    int32_t nCode = 0;
    const int64_t n = pSocket->Send(pSource, uLength, &nCode);
    if (n < 0) {
      if (nCode == kOzmWSAEWOULDBLOCK) return 1;
      pSocket->SetError("Write failed", nCode);
      return -1;
    }
    if (n == 0) return 1;
    pPacket->_uSent += (uint32_t)n;
    m_uBytesMoved += (uint64_t)n;
    nLastActivity = OzmTime_NowLocal();
    if (pPacket->_uSent == uSize) {
      lOutbox.RemoveHead();
      pPacket->Release();
      return 0;
    }
    if (pPacket->_uSent > uSize) {
      pSocket->SetError("Invalid state in send", 0);
      return -1;
    }
    // Go on with the payload once the header part went out whole; otherwise the socket is full.
    if (rHeader._uPacketType != eOzmVFSPacket_Data || uSent >= kOzmVFSPacket_HeaderSize ||
        pPacket->_uSent != kOzmVFSPacket_HeaderSize || pPacket->_uSent >= uAvailable)
      return 1;
  }
}

int32_t OzmVFSPacketCache::Flush()
{
  while (!lOutbox.IsEmpty()) {
    const int32_t nCount = lOutbox.GetCount();
    const int32_t nResult = WriteStep();
    if (nResult < 0) return -1;
    // A step that did not finish its packet is blocked (also without a socket, which writes nothing).
    if (nResult != 0 || lOutbox.GetCount() >= nCount) return 1;
  }
  return 0;
}

int32_t OzmVFSPacketCache::ReadWrite()
{
  for (;;) {
    const uint64_t uBefore = m_uBytesMoved;
    const int32_t nRead = ReadStep();
    if (nRead < 0) return -1;
    const int32_t nWrite = WriteStep();
    if (nWrite < 0) return -1;
    if (nWrite == 0) return nRead;
    if (nRead == 0) return 0;
    if (m_uBytesMoved == uBefore) return 1;
  }
}

OzmVFSPacketWrapper_c *OzmVFSPacketCache::TakeReceivedPacket()
{
  if (!IsIncomingComplete()) return nullptr;
  OzmVFSPacketWrapper_c *pPacket = pIncoming;
  pIncoming = nullptr;
  Charge(-m_nCharged); // the packet is delivered: it is no longer arriving
  return pPacket;
}

// ---------------------------------------------------------------------------------------------------------------
// Global list

OzmVFSPacketCache *OzmVFSPacketCacheList::Create(int64_t nOpenerID, int64_t nPeerID)
{
  auto pCache = std::make_unique<OzmVFSPacketCache>(nOpenerID, nPeerID);
  Caches().lCaches.Push(pCache.get());
  return pCache.release(); // the list owns it
}

void OzmVFSPacketCacheList::Delete(OzmVFSPacketCache *pCache)
{
  if (!pCache) return;
  std::unique_ptr<OzmVFSPacketCache> pOwned(pCache);
  Caches().lCaches.Remove(pCache);
}

int32_t OzmVFSPacketCacheList::GetCount()
{
  return Caches().lCaches.GetCount();
}

OzmVFSPacketCache *OzmVFSPacketCacheList::Get(int32_t i)
{
  return Caches().lCaches.Get(i);
}

bool OzmVFSPacketCacheList::Contains(const OzmVFSPacketCache *pCache)
{
  return Caches().lCaches.Find(pCache) >= 0;
}

void OzmVFSPacketCacheList::DeleteAll()
{
  Caches().DeleteAll();
}
