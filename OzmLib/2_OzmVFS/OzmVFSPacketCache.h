#pragma once
// One connection to another instance with its queues: the outbox in sending order, replies held
// until their receipt is queued and receipts held until their reply is, and the packet being
// received. Reading and writing move as many bytes as the non-blocking socket takes and never block.
//
// Everything that arrives is checked before it is used: the 88-byte header as soon as it is in (the
// body is only allocated, and read, for a header that passed, so a size field never asks for more
// than the type's record or the payload limit), and the whole packet when it is complete. A refused
// packet breaks the connection, since the stream cannot be trusted past it. A data payload's buffer
// grows with the bytes that have arrived, not with the size the header announces: a peer that announces
// the largest payload and sends little makes this instance hold little. The buffers of payloads still
// arriving share one process-wide budget: growth that would go past it, or that the heap refuses,
// refuses the packet and breaks its connection (never the process).
//
// Every cache lives in the global packet-cache list (OzmVFSPacketCacheList), which owns it. Caches,
// the list and the packets they hold belong to the communication thread: nothing here is locked.

#include <cstdint>
#include <memory>

#include "2_OzmVFS/OzmPtrList.h"
#include "2_OzmVFS/OzmVFSPtrArray.h"

class OzmVFSPacketWrapper_c;
class OzmVFSSocket_c;

// _uFlags bit of a packet whose source connection was dropped before it had fully arrived: the cache
// that forwards it drops it (or its connection, once part of it went out) instead of waiting for ever.
constexpr uint32_t kOzmVFSPacket_Abandoned = 2;

class OzmVFSPacketCache
{
public:
  static constexpr uint32_t kClosing = 1;       // uState
  static constexpr uint32_t kMaxOutbox = 10000; // beyond it a line goes to standard output
  // Hard caps: a packet that would go past one is refused (released, counted, logged once a burst),
  // so a peer that never reads cannot make the process grow without end.
  static constexpr uint32_t kHardMaxOutbox = 65536;
  static constexpr uint32_t kHardMaxHeld = 65536; // each of the held reply and receipt lists
  // The first buffer of an incoming data payload (or the whole payload, when smaller). It then grows to
  // at least twice its size, or to what the socket holds already, up to the payload's size.
  static constexpr uint32_t kFirstPayloadBuffer = 64u << 10;
  static constexpr int64_t kDefaultReceiveBudget = 1ll << 30;

  // Bytes that the payload buffers of packets still arriving may hold together, over every cache of the
  // process (a buffer's first kFirstPayloadBuffer bytes are not drawn from it: the connection caps bound
  // those). Set by the communication thread from its settings.
  static void SetReceiveBudget(int64_t nBytes);
  static int64_t GetReceiveBudget();
  static int64_t GetReceiveCharged(); // drawn from the budget now

  OzmVFSPacketCache(int64_t nOpenerID, int64_t nPeerID); // use OzmVFSPacketCacheList::Create
  ~OzmVFSPacketCache(); // releases every queued packet; the socket goes with the cache
  OzmVFSPacketCache(const OzmVFSPacketCache &) = delete;
  OzmVFSPacketCache &operator=(const OzmVFSPacketCache &) = delete;

  // Takes the socket (and its handle copy); a socket bound earlier is deleted.
  void BindSocket(OzmVFSSocket_c *pNewSocket);

  // Queues a packet; the caller's reference passes to the cache. isRelaying is false when this
  // instance is the packet's target or result application: then a reply (data, sub-type 5) sends its
  // receipt at once and waits for a receipt of the same _nArg0, and a receipt (system, sub-type 5)
  // releases the held reply it matches or waits for it. Other packets get the next sequence number
  // when they have none. False when a cap refused the packet (its reference is released).
  bool Enqueue(OzmVFSPacketWrapper_c *pPacket, bool isRelaying);

  // 0: a packet is complete and waiting; 1: more to read later (also after a data packet carrying a
  // local object record was refused whole); -1: failure, recorded on the socket.
  int32_t ReadStep();
  // 0: the head packet was finished, or nothing to write; 1: more to write later; -1: failure.
  int32_t WriteStep();
  // Writes packet after packet: 0 when the outbox is empty, 1 when blocked, -1 on failure.
  int32_t Flush();
  // ReadStep and WriteStep in turn for a socket that is readable and writable, until the write
  // finishes a packet or has nothing to write (the read's result), a packet is complete (0), or
  // neither makes progress (1); -1 on failure.
  int32_t ReadWrite();
  // The received packet with its reference when it is complete; the slot is then empty.
  OzmVFSPacketWrapper_c *TakeReceivedPacket();
  bool HasCompletePacket() const;
  void MarkClosing() { uState = kClosing; }
  // Bytes of the payload buffer of the incoming data packet (its payload size once complete); 0 before
  // its header is in and for the other types.
  uint32_t GetIncomingPayloadBuffer() const;
  // Local time in ms when the first byte of the packet now arriving came; 0 when none is arriving.
  int64_t GetIncomingSince() const;
  // Releases held replies and receipts queued at or before nOldestSecond (local time, seconds): a peer
  // that never answers them would keep them for ever. Answers how many went.
  int32_t ExpireHeld(int64_t nOldestSecond);

  OzmPtrList lOutbox;       // OzmVFSPacketWrapper_c *; the head is being written
  OzmPtrList lHeldReplies;  // replies waiting for their receipt
  OzmPtrList lHeldReceipts; // receipts waiting for their reply
  OzmVFSPacketWrapper_c *pIncoming = nullptr;
  std::unique_ptr<OzmVFSSocket_c> pSocket; // set by BindSocket
  int32_t hSocket = -1;                    // copy of the socket's handle; -1 when none
  int64_t nOpenerID;                       // application id of the instance that opened the connection
  int64_t nPeerID;                         // application id of the other side
  int64_t nLastActivity = 0;               // local time in ms of the last byte read or written
  int64_t nBoundAt = 0;                    // local time in ms when the socket was bound
  uint32_t uState = 0;                     // kClosing
  uint32_t uSequence = 1;                  // next _uSequence; its low 16 bits are used, never 0
  uint64_t nRefusedPackets = 0;            // refused by a cap
  uint64_t nRefusedLocalObjects = 0;       // received data packets refused for carrying a local object

private:
  bool IsIncomingComplete() const;
  int32_t ReadFailed(const char *szContext, int32_t nCode); // records, drops the incoming packet, -1
  int32_t FinishIncoming();                                 // checks the complete packet
  bool GrowIncomingPayload();          // the incoming payload's buffer is full; false when refused (recorded)
  void DropIncoming(bool isAbandoned); // releases the incoming packet and its budget
  void Charge(int64_t nBytes);         // budget drawn (or given back) by the incoming payload's buffer
  uint16_t NextSequence();
  bool Refuse(OzmVFSPacketWrapper_c *pPacket, const char *szList); // releases, counts, logs once a burst

  uint64_t m_uBytesMoved = 0;            // read and written; ReadWrite's measure of progress
  uint32_t m_uIncomingPayloadBuffer = 0; // bytes of the incoming data payload's buffer
  int64_t m_nCharged = 0;                // of it, drawn from the receive budget
  int64_t m_nIncomingSince = 0;          // ms; first byte of the incoming packet
  bool m_isRefusing = false;             // within a burst of refusals; cleared by the next packet taken
};

// The global list of packet caches (communication thread only). The process's static clean-up deletes
// every cache still in it.
class OzmVFSPacketCacheList
{
public:
  static OzmVFSPacketCache *Create(int64_t nOpenerID, int64_t nPeerID); // appended to the list
  static void Delete(OzmVFSPacketCache *pCache); // unlinks and deletes; null does nothing
  static int32_t GetCount();
  static OzmVFSPacketCache *Get(int32_t i);
  static bool Contains(const OzmVFSPacketCache *pCache);
  static void DeleteAll();
};
