#pragma once
// Packets between application instances. A packet travels on the wire as exactly the bytes of its
// in-memory record, so the structures below are the wire layout: little-endian, no implicit padding
// (every gap is a named member and kept 0, so no stale memory ever leaves the process).
//
// Nothing that arrives from a peer is used before it has been checked: OzmVFSPacket_CheckHeader for a
// header as soon as its 88 bytes are in (before a body is allocated or read), OzmVFSPacket_CheckPacket
// for a whole packet in one buffer (datagrams), OzmVFSPacketWrapper_c::CheckReceived for a packet
// received into a wrapper. OzmVFSPacket_CreateReceiveRecord checks the header itself, so a size field
// never decides an allocation unchecked. Refusals are results, never fatal, and are logged.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "2_Misc/OzmMem.h"
#include "2_Misc/OzmRefCount.h"

class OzmBLOBData_c;

static_assert(std::endian::native == std::endian::little, "packets go on the wire as their memory bytes");

constexpr uint8_t kOzmVFSPacket_Protocol = 4;
constexpr uint32_t kOzmVFSPacket_HeaderSize = 88;
constexpr uint32_t kOzmVFSPacket_HostSize = 192;
constexpr uint32_t kOzmVFSPacket_NodeInfoSize = 5192;
// Largest data payload taken from a peer; a bigger size field is refused before anything is allocated.
constexpr uint32_t kOzmVFSPacket_MaxPayloadSize = 256u << 20;

constexpr uint32_t kOzmVFSPacket_HostNameSize = 84;
constexpr uint32_t kOzmVFSPacket_IPAddressSize = 16;
constexpr uint32_t kOzmVFSPacket_MaxNeighbours = 254;
constexpr uint32_t kOzmVFSPacket_MaxThreads = 30;
constexpr uint32_t kOzmVFSPacket_ThreadNameSize = 21;
constexpr uint32_t kOzmVFSPacket_MaxSharedFolders = 5;
constexpr uint32_t kOzmVFSPacket_SharedFolderTextSize = 101;

enum OzmVFSPacketType_e : uint8_t
{
  eOzmVFSPacket_System = 0,   // the header alone
  eOzmVFSPacket_Host = 1,     // OzmVFSHostPacket
  eOzmVFSPacket_NodeInfo = 2, // OzmVFSNodeInfoPacket
  eOzmVFSPacket_Data = 3,     // OzmVFSDataPacket: header and payload
};

// _uSubType values; their meaning depends on the packet type.
enum OzmVFSPacketSubType_e : uint16_t
{
  eOzmVFSSubType_Announcement = 1,    // host packet
  eOzmVFSSubType_RequestNodeInfo = 2, // host packet
  eOzmVFSSubType_PingRequest = 3,     // system packet
  eOzmVFSSubType_PingAnswer = 4,      // system packet
  eOzmVFSSubType_Reply = 5,           // data packet: a reply; system packet: its receipt
};

// Why a packet was refused.
enum OzmVFSPacketCheck_e : int32_t
{
  eOzmVFSPacketCheck_Ok = 0,
  eOzmVFSPacketCheck_ShortHeader = 1,       // fewer than 88 bytes
  eOzmVFSPacketCheck_BadProtocol = 2,       // first byte not 4
  eOzmVFSPacketCheck_UnknownType = 3,       // type not 0 to 3
  eOzmVFSPacketCheck_BadSize = 4,           // size field does not fit the type's record
  eOzmVFSPacketCheck_PayloadTooLarge = 5,   // data payload above the limit
  eOzmVFSPacketCheck_LengthMismatch = 6,    // the bytes at hand are not the size field's count
  eOzmVFSPacketCheck_TextNotTerminated = 7, // a text field without its NUL
  eOzmVFSPacketCheck_CountOutOfRange = 8,   // a list count beyond its array
  eOzmVFSPacketCheck_Incomplete = 9,        // a wrapper whose body has not fully arrived
  eOzmVFSPacketCheck_UnexpectedType = 10,   // a valid type that is not taken here
};

const char *OzmVFSPacket_CheckText(OzmVFSPacketCheck_e eCheck);

// Header of every packet (88 bytes), and the whole of a system packet.
struct OzmVFSPacket
{
  uint8_t _uProtocol = 0;   // always 4
  uint8_t _uPacketType = 0; // OzmVFSPacketType_e
  uint8_t _uInstance = 0;   // port slot of the instance that first built the header
  uint8_t _uNetworkID = 0;
  uint16_t _uSequence = 0; // per connection, 0 until queued
  uint16_t _uSubType = 0;
  uint32_t _uNodeInfoID = 0; // sender's node-information change counter
  uint32_t _uPacketSize = 0; // header included
  uint32_t _uReserved0 = 0;
  uint32_t _uReserved1 = 0;
  int64_t _nOzmAppID = 0;          // origin
  int64_t _nSenderOzmAppID = 0;    // last hop
  int64_t _nTargetOzmAppID = 0;    // 0 or negative: the receiver itself
  int64_t _nTargetOzmThreadID = 0; // 100 is the communication thread
  int64_t _nTargetOzmObjID = 0;
  int64_t _nResultOzmAppID = 0;
  int64_t _nResultOzmThreadID = 0;
  int64_t _nArg0 = 0; // ping send time in ms, reply context, else 0

  void SetHeader(uint8_t uPacketType, uint16_t uSequence, uint32_t uPacketSize, uint16_t uSubType,
                 uint32_t uNodeInfoID);
  void SetAddresses(int64_t nOzmAppID, int64_t nSenderOzmAppID, int64_t nTargetOzmAppID,
                    int64_t nTargetOzmThreadID, int64_t nTargetOzmObjID, int64_t nResultOzmAppID,
                    int64_t nResultOzmThreadID, int64_t nArg0);
  void Dump() const; // standard output, one field a line

  // Records live on the engine heap; they are trivially destructible, so any record is freed by its
  // storage alone (OzmVFSPacket_DeleteRecord).
  static void *operator new(size_t nSize) { return OzmMem_MallocFn(nSize); }
  static void operator delete(void *pRecord) { OzmMem_FreeFn(pRecord); }
};

// Host packet (192 bytes): the header and the host block.
struct OzmVFSHostPacket : public OzmVFSPacket
{
  uint16_t _nTCPPort = 0;
  uint16_t _nUDPPort = 0;
  char _azHostName[kOzmVFSPacket_HostNameSize] = {};   // NUL-terminated
  char _azIPAddress[kOzmVFSPacket_IPAddressSize] = {}; // dotted IPv4, NUL-terminated

  void Dump() const; // the header dump and the host line
};

// Node information (5192 bytes): what an instance publishes about itself.
struct OzmVFSNodeInfoPacket : public OzmVFSHostPacket
{
  uint32_t _nNeighbourCount = 0;
  uint32_t _uPad0 = 0;
  int64_t _anNeighbourAppID[kOzmVFSPacket_MaxNeighbours] = {};
  uint32_t _auNeighbourNodeInfoID[kOzmVFSPacket_MaxNeighbours] = {};
  uint32_t _nThreadCount = 0;
  uint32_t _uPad1 = 0;
  int64_t _anThreadID[kOzmVFSPacket_MaxThreads] = {};
  char _azThreadName[kOzmVFSPacket_MaxThreads][kOzmVFSPacket_ThreadNameSize] = {};
  uint8_t _auPad2[2] = {};
  uint32_t _nSharedFolderCount = 0; // never filled by the engine
  uint32_t _uPad3 = 0;
  int64_t _anSharedFolderKey[kOzmVFSPacket_MaxSharedFolders] = {};
  char _azSharedFolderName[kOzmVFSPacket_MaxSharedFolders][kOzmVFSPacket_SharedFolderTextSize] = {};
  char _azSharedFolderPath[kOzmVFSPacket_MaxSharedFolders][kOzmVFSPacket_SharedFolderTextSize] = {};
  uint8_t _auPad4[6] = {};

  // A type-2 packet of 5192 bytes with empty lists; texts are cut to their fields, null is empty.
  void Init(uint8_t uInstance, uint8_t uNetworkID, int64_t nOzmAppID, uint32_t uNodeInfoID,
            int64_t nSenderOzmAppID, int64_t nTargetOzmAppID, int64_t nTargetOzmThreadID,
            int64_t nTargetOzmObjID, int64_t nResultOzmAppID, int64_t nResultOzmThreadID, uint16_t nTCPPort,
            uint16_t nUDPPort, const char *szHostName, const char *szIPAddress);
  // The first 192 bytes of the host packet, empty lists.
  void InitFromHost(const OzmVFSHostPacket &rHost);

  // Updates or appends the entry of the id; answers whether anything changed. A full list and ids
  // that are not positive are refused.
  bool SetNeighbour(int64_t nOzmAppID, uint32_t uNodeInfoID);
  // Updates the name of the id's entry or appends one; the name is cut to 20 characters. A 31st
  // thread is fatal.
  void AddThread(int64_t nThreadID, const char *szName);
  // Answers the index the entry had, or the count when the id is not listed.
  uint32_t RemoveThread(int64_t nThreadID);
  // Ignored for null texts and when five entries exist; texts are cut to 100 characters.
  void AddSharedFolder(int64_t nKey, const char *szName, const char *szPath);

  void Dump() const; // the host dump and the two counts
};

// Data packet record: the header, then the payload (not on the wire beyond the header; the wire
// carries _uPacketSize - 88 payload bytes after it). When the BLOB is set it owns the payload bytes,
// else the payload is engine heap memory owned by the record.
struct OzmVFSDataPacket : public OzmVFSPacket
{
  uint8_t *_pPayload = nullptr;
  OzmBLOBData_c *_pPayloadBLOB = nullptr;

  OzmVFSDataPacket() = default;
  OzmVFSDataPacket(const OzmVFSDataPacket &) = delete; // one owner of the payload
  OzmVFSDataPacket &operator=(const OzmVFSDataPacket &) = delete;

  // A type-3 record of nPayloadLength + 88 bytes; takes over the payload (or the BLOB's reference).
  void Init(uint8_t uInstance, uint8_t uNetworkID, int64_t nOzmAppID, uint32_t uNodeInfoID,
            int64_t nSenderOzmAppID, int64_t nTargetOzmAppID, int64_t nTargetOzmThreadID,
            int64_t nTargetOzmObjID, int64_t nResultOzmAppID, int64_t nResultOzmThreadID, void *pPayload,
            uint64_t nPayloadLength, OzmBLOBData_c *pPayloadBLOB);
  uint32_t GetPayloadLength() const
  {
    return _uPacketSize > kOzmVFSPacket_HeaderSize ? _uPacketSize - kOzmVFSPacket_HeaderSize : 0;
  }
  void ReleasePayload(); // releases the BLOB, or frees the bytes
};

// Checks the header at the start of a received buffer: protocol, type, size field against the type
// (system 88, host 192, node information 5192, data at least 88 with a payload of at most uMaxPayload).
OzmVFSPacketCheck_e OzmVFSPacket_CheckHeader(const void *pBytes, uint64_t nLength,
                                             uint32_t uMaxPayload = kOzmVFSPacket_MaxPayloadSize);
// Checks a whole packet held in one buffer (a datagram): the header, the type when nExpectedType is not -1
// (a datagram is only ever taken as a host packet), the length against the size field, and for host and
// node information the NUL of every text in use and the list counts.
OzmVFSPacketCheck_e OzmVFSPacket_CheckPacket(const void *pBytes, uint64_t nLength, int32_t nExpectedType = -1,
                                             uint32_t uMaxPayload = kOzmVFSPacket_MaxPayloadSize);
// The empty record a received packet is read into: checks the header, then makes a host or node
// information record with the header and cleared ports, texts and counts, or a data record with a
// payload buffer of _uPacketSize - 88 bytes, or of uPayloadBuffer bytes when that is less (the receiver
// then grows the buffer as the rest arrives). *ppRecord is null for a system packet and on every refusal.
OzmVFSPacketCheck_e OzmVFSPacket_CreateReceiveRecord(const OzmVFSPacket &rHeader, OzmVFSPacket **ppRecord,
                                                     uint32_t uMaxPayload = kOzmVFSPacket_MaxPayloadSize,
                                                     uint32_t uPayloadBuffer = UINT32_MAX);
// Frees a record by its own type (a data record releases its payload first), so a record's _uPacketType
// must stay the type it was made as. Null is ignored.
void OzmVFSPacket_DeleteRecord(OzmVFSPacket *pRecord);

// A packet on its way through inboxes, packet caches and the communication thread. Reference counted:
// created at 0, the creator adds the first reference, the last Release deletes it and its body. The
// count is atomic; every other field belongs to the one thread that holds the wrapper at the time.
//
// Wrappers are made on one thread and released on another, many thousand a second: their blocks are
// recycled (OzmVFSPacket_NewMessageBlock), so that a message costs no heap call once traffic runs.
class OzmVFSPacketWrapper_c : public OzmRefCountNew_c
{
public:
  // Recycled blocks (OzmVFSPacket_NewMessageBlock).
  static void *operator new(size_t nSize);
  static void operator delete(void *pBlock, size_t nSize);

  static constexpr uint32_t kForwarded = 1; // _uFlags: handed on to another instance

  OzmVFSPacketWrapper_c(); // for receiving: protocol 4, no body
  // Copies the header and takes over the body (null for a system packet), everything available.
  // Header and body must agree on type and size: a local mistake here is fatal, so packets from a
  // peer are checked before they are wrapped.
  OzmVFSPacketWrapper_c(const OzmVFSPacket &rHeader, OzmVFSPacket *pBody);
  ~OzmVFSPacketWrapper_c() override;

  // For a wrapper that has been received: the header, the complete body, and the texts and counts of
  // a host or node information body.
  OzmVFSPacketCheck_e CheckReceived() const;
  bool IsForwarded() const { return (_uFlags & kForwarded) != 0; }

  OzmVFSPacket _oHeader;           // for a system packet, the packet itself
  OzmVFSPacket *_pBody = nullptr;  // the full record; null for type 0 and before the header is in
  uint32_t _uAvailable = 0;        // built: the packet size; receiving: bytes received so far
  uint32_t _uSent = 0;             // bytes written to the socket
  uint32_t _uFlags = 0;            // kForwarded
  int64_t _nQueuedAt = 0;          // seconds; first parked for lack of a route or held, 0 when never
  uint32_t _uHeaderRecvCalls = 0;  // statistics only
  uint32_t _uBodyRecvCalls = 0;    // statistics only
  uint32_t _uPayloadSendCalls = 0; // statistics only

protected:
  // What the constructor from a header and a body does, for a subclass whose body is a member.
  void Adopt(const OzmVFSPacket &rHeader, OzmVFSPacket *pBody);
};

// A data packet built in this process (OzmVFS_SendMessage): the wrapper and its record in one block.
// Fill Record() (OzmVFSDataPacket::Init and the reply fields), then Seal() it: the header is copied
// and the record becomes the body. The body belongs to the message; it is never freed on its own.
class OzmVFSDataMessage_c final : public OzmVFSPacketWrapper_c
{
public:
  OzmVFSDataMessage_c() = default;
  ~OzmVFSDataMessage_c() override; // releases the payload

  OzmVFSDataPacket &Record() { return m_oRecord; }
  void Seal() { Adopt(m_oRecord, &m_oRecord); }

private:
  OzmVFSDataPacket m_oRecord;
};

// Blocks for message records that a thread makes and another frees: the sizes of a plain wrapper and of
// OzmVFSDataMessage_c are kept per thread and moved between threads in batches under one short lock;
// larger ones come from the heap. A block is freed with the size it was asked for.
constexpr size_t kOzmVFSPacket_MessageBlockSize = sizeof(OzmVFSDataMessage_c);
void *OzmVFSPacket_NewMessageBlock(size_t nSize);
void OzmVFSPacket_FreeMessageBlock(void *pBlock, size_t nSize);

// The wire layout.
static_assert(std::is_trivially_copyable_v<OzmVFSNodeInfoPacket>);
static_assert(std::is_trivially_destructible_v<OzmVFSNodeInfoPacket>);
static_assert(std::is_trivially_destructible_v<OzmVFSDataPacket>);
static_assert(sizeof(OzmVFSPacket) == 88);
static_assert(sizeof(OzmVFSHostPacket) == 192);
static_assert(sizeof(OzmVFSNodeInfoPacket) == 5192);
static_assert(sizeof(OzmVFSDataPacket) == 104);
// The records derive from each other, which makes offsetof conditionally supported; g++ lays out
// single non-virtual inheritance as a plain prefix, which is what these asserts pin down.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(OzmVFSPacket, _uProtocol) == 0);
static_assert(offsetof(OzmVFSPacket, _uPacketType) == 1);
static_assert(offsetof(OzmVFSPacket, _uInstance) == 2);
static_assert(offsetof(OzmVFSPacket, _uNetworkID) == 3);
static_assert(offsetof(OzmVFSPacket, _uSequence) == 4);
static_assert(offsetof(OzmVFSPacket, _uSubType) == 6);
static_assert(offsetof(OzmVFSPacket, _uNodeInfoID) == 8);
static_assert(offsetof(OzmVFSPacket, _uPacketSize) == 12);
static_assert(offsetof(OzmVFSPacket, _uReserved0) == 16);
static_assert(offsetof(OzmVFSPacket, _uReserved1) == 20);
static_assert(offsetof(OzmVFSPacket, _nOzmAppID) == 24);
static_assert(offsetof(OzmVFSPacket, _nSenderOzmAppID) == 32);
static_assert(offsetof(OzmVFSPacket, _nTargetOzmAppID) == 40);
static_assert(offsetof(OzmVFSPacket, _nTargetOzmThreadID) == 48);
static_assert(offsetof(OzmVFSPacket, _nTargetOzmObjID) == 56);
static_assert(offsetof(OzmVFSPacket, _nResultOzmAppID) == 64);
static_assert(offsetof(OzmVFSPacket, _nResultOzmThreadID) == 72);
static_assert(offsetof(OzmVFSPacket, _nArg0) == 80);
static_assert(offsetof(OzmVFSHostPacket, _nTCPPort) == 88);
static_assert(offsetof(OzmVFSHostPacket, _nUDPPort) == 90);
static_assert(offsetof(OzmVFSHostPacket, _azHostName) == 92);
static_assert(offsetof(OzmVFSHostPacket, _azIPAddress) == 176);
static_assert(offsetof(OzmVFSNodeInfoPacket, _nNeighbourCount) == 192);
static_assert(offsetof(OzmVFSNodeInfoPacket, _anNeighbourAppID) == 200);
static_assert(offsetof(OzmVFSNodeInfoPacket, _auNeighbourNodeInfoID) == 2232);
static_assert(offsetof(OzmVFSNodeInfoPacket, _nThreadCount) == 3248);
static_assert(offsetof(OzmVFSNodeInfoPacket, _anThreadID) == 3256);
static_assert(offsetof(OzmVFSNodeInfoPacket, _azThreadName) == 3496);
static_assert(offsetof(OzmVFSNodeInfoPacket, _nSharedFolderCount) == 4128);
static_assert(offsetof(OzmVFSNodeInfoPacket, _anSharedFolderKey) == 4136);
static_assert(offsetof(OzmVFSNodeInfoPacket, _azSharedFolderName) == 4176);
static_assert(offsetof(OzmVFSNodeInfoPacket, _azSharedFolderPath) == 4681);
static_assert(offsetof(OzmVFSNodeInfoPacket, _auPad4) == 5186);
static_assert(offsetof(OzmVFSDataPacket, _pPayload) == 88);
#pragma GCC diagnostic pop
