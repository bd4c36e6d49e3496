#include "2_OzmVFS/OzmVFSPacket.h"

#include <cinttypes>
#include <cstdio>
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmLog.h"
#include "3_Collections/OzmBLOBData.h"

#define OZM_SOURCE "2_OzmVFS\\OzmVFSPacket"

namespace {

// Copies at most nFieldSize - 1 characters and clears the rest of the field.
void CopyText(char *pField, size_t nFieldSize, const char *szText)
{
  size_t nLength = szText ? strnlen(szText, nFieldSize - 1) : 0;
  if (nLength) memcpy(pField, szText, nLength);
  memset(pField + nLength, 0, nFieldSize - nLength);
}

bool IsTerminated(const char *pField, size_t nFieldSize)
{
  return memchr(pField, 0, nFieldSize) != nullptr;
}

OzmVFSPacketCheck_e CheckHeaderFields(const OzmVFSPacket &rHeader, uint32_t uMaxPayload)
{
  if (rHeader._uProtocol != kOzmVFSPacket_Protocol) return eOzmVFSPacketCheck_BadProtocol;
  const uint32_t uSize = rHeader._uPacketSize;
  switch (rHeader._uPacketType) {
  case eOzmVFSPacket_System:
    return uSize == kOzmVFSPacket_HeaderSize ? eOzmVFSPacketCheck_Ok : eOzmVFSPacketCheck_BadSize;
  case eOzmVFSPacket_Host:
    return uSize == kOzmVFSPacket_HostSize ? eOzmVFSPacketCheck_Ok : eOzmVFSPacketCheck_BadSize;
  case eOzmVFSPacket_NodeInfo:
    return uSize == kOzmVFSPacket_NodeInfoSize ? eOzmVFSPacketCheck_Ok : eOzmVFSPacketCheck_BadSize;
  case eOzmVFSPacket_Data:
    if (uSize < kOzmVFSPacket_HeaderSize) return eOzmVFSPacketCheck_BadSize;
    if (uSize - kOzmVFSPacket_HeaderSize > uMaxPayload) return eOzmVFSPacketCheck_PayloadTooLarge;
    return eOzmVFSPacketCheck_Ok;
  default:
    return eOzmVFSPacketCheck_UnknownType;
  }
}

// The texts and counts of a host or node-information record whose header passed. Only the list
// entries in use are looked at: nothing reads beyond the counts.
OzmVFSPacketCheck_e CheckBody(const OzmVFSPacket &rRecord)
{
  if (rRecord._uPacketType != eOzmVFSPacket_Host && rRecord._uPacketType != eOzmVFSPacket_NodeInfo)
    return eOzmVFSPacketCheck_Ok;
  const OzmVFSHostPacket &rHost = static_cast<const OzmVFSHostPacket &>(rRecord);
  if (!IsTerminated(rHost._azHostName, sizeof rHost._azHostName) ||
      !IsTerminated(rHost._azIPAddress, sizeof rHost._azIPAddress))
    return eOzmVFSPacketCheck_TextNotTerminated;
  if (rRecord._uPacketType == eOzmVFSPacket_Host) return eOzmVFSPacketCheck_Ok;

  const OzmVFSNodeInfoPacket &rInfo = static_cast<const OzmVFSNodeInfoPacket &>(rRecord);
  if (rInfo._nNeighbourCount > kOzmVFSPacket_MaxNeighbours ||
      rInfo._nThreadCount > kOzmVFSPacket_MaxThreads ||
      rInfo._nSharedFolderCount > kOzmVFSPacket_MaxSharedFolders)
    return eOzmVFSPacketCheck_CountOutOfRange;
  for (uint32_t i = 0; i < rInfo._nThreadCount; ++i)
    if (!IsTerminated(rInfo._azThreadName[i], kOzmVFSPacket_ThreadNameSize))
      return eOzmVFSPacketCheck_TextNotTerminated;
  for (uint32_t i = 0; i < rInfo._nSharedFolderCount; ++i)
    if (!IsTerminated(rInfo._azSharedFolderName[i], kOzmVFSPacket_SharedFolderTextSize) ||
        !IsTerminated(rInfo._azSharedFolderPath[i], kOzmVFSPacket_SharedFolderTextSize))
      return eOzmVFSPacketCheck_TextNotTerminated;
  return eOzmVFSPacketCheck_Ok;
}

// Logs a refusal (a warning: a peer sent something this instance will not use) and passes the result on.
OzmVFSPacketCheck_e Refuse(OzmVFSPacketCheck_e eCheck, const OzmVFSPacket *pHeader)
{
  if (eCheck == eOzmVFSPacketCheck_Ok) return eCheck;
  if (pHeader)
    OzmLog_c::Message(5, "OzmLib", "Packet refused: %s (protocol %u, type %u, size %u, origin %" PRId64 ")\n",
                      OzmVFSPacket_CheckText(eCheck), pHeader->_uProtocol, pHeader->_uPacketType,
                      pHeader->_uPacketSize, pHeader->_nOzmAppID);
  else
    OzmLog_c::Message(5, "OzmLib", "Packet refused: %s\n", OzmVFSPacket_CheckText(eCheck));
  return eCheck;
}

} // namespace

const char *OzmVFSPacket_CheckText(OzmVFSPacketCheck_e eCheck)
{
  switch (eCheck) {
  case eOzmVFSPacketCheck_Ok:
    return "valid packet";
  case eOzmVFSPacketCheck_ShortHeader:
    return "header shorter than 88 bytes";
  case eOzmVFSPacketCheck_BadProtocol:
    return "unknown protocol";
  case eOzmVFSPacketCheck_UnknownType:
    return "unknown packet type";
  case eOzmVFSPacketCheck_BadSize:
    return "packet size does not fit the packet type";
  case eOzmVFSPacketCheck_PayloadTooLarge:
    return "payload larger than allowed";
  case eOzmVFSPacketCheck_LengthMismatch:
    return "packet length differs from its size field";
  case eOzmVFSPacketCheck_TextNotTerminated:
    return "text field without terminator";
  case eOzmVFSPacketCheck_CountOutOfRange:
    return "list count beyond its array";
  case eOzmVFSPacketCheck_Incomplete:
    return "packet not complete";
  case eOzmVFSPacketCheck_UnexpectedType:
    return "packet type not expected here";
  }
  return "unknown check result";
}

// --- Header -------------------------------------------------------------------------------------------

void OzmVFSPacket::SetHeader(uint8_t uPacketType, uint16_t uSequence, uint32_t uPacketSize, uint16_t uSubType,
                             uint32_t uNodeInfoID)
{
  _uPacketType = uPacketType;
  _uSequence = uSequence;
  _uPacketSize = uPacketSize;
  _uSubType = uSubType;
  _uNodeInfoID = uNodeInfoID;
}

void OzmVFSPacket::SetAddresses(int64_t nOzmAppID, int64_t nSenderOzmAppID, int64_t nTargetOzmAppID,
                                int64_t nTargetOzmThreadID, int64_t nTargetOzmObjID, int64_t nResultOzmAppID,
                                int64_t nResultOzmThreadID, int64_t nArg0)
{
  _nOzmAppID = nOzmAppID;
  _nSenderOzmAppID = nSenderOzmAppID;
  _nTargetOzmAppID = nTargetOzmAppID;
  _nTargetOzmThreadID = nTargetOzmThreadID;
  _nTargetOzmObjID = nTargetOzmObjID;
  _nResultOzmAppID = nResultOzmAppID;
  _nResultOzmThreadID = nResultOzmThreadID;
  _nArg0 = nArg0;
}

void OzmVFSPacket::Dump() const
{
  printf("_uPacketType        = %u\n", _uPacketType);
  printf("_uPacketSize        = %u\n", _uPacketSize);
  printf("_nOzmAppID          = %" PRId64 "\n", _nOzmAppID);
  printf("_uNodeInfoID        = %u\n", _uNodeInfoID);
  printf("_nSenderOzmAppID    = %" PRId64 "\n", _nSenderOzmAppID);
  printf("_nTargetOzmAppID    = %" PRId64 "\n", _nTargetOzmAppID);
  printf("_nTargetOzmThreadID = %" PRId64 "\n", _nTargetOzmThreadID);
  printf("_nTargetOzmObjID    = %" PRId64 "\n", _nTargetOzmObjID);
  printf("_nResultOzmAppID    = %" PRId64 "\n", _nResultOzmAppID);
  printf("_nResultOzmThreadID = %" PRId64 "\n", _nResultOzmThreadID);
  printf("_nArg0              = %" PRId64 "\n", _nArg0);
}

void OzmVFSHostPacket::Dump() const
{
  OzmVFSPacket::Dump();
  // Bounded: a dump may be taken of a record that was never checked.
  printf("_azHostName = %.*s/%.*s:%u/%u\n", (int)strnlen(_azHostName, sizeof _azHostName), _azHostName,
         (int)strnlen(_azIPAddress, sizeof _azIPAddress), _azIPAddress, _nTCPPort, _nUDPPort);
}

// --- Node information ---------------------------------------------------------------------------------

void OzmVFSNodeInfoPacket::Init(uint8_t uInstance, uint8_t uNetworkID, int64_t nOzmAppID,
                                uint32_t uNodeInfoID, int64_t nSenderOzmAppID, int64_t nTargetOzmAppID,
                                int64_t nTargetOzmThreadID, int64_t nTargetOzmObjID, int64_t nResultOzmAppID,
                                int64_t nResultOzmThreadID, uint16_t nTCPPort, uint16_t nUDPPort,
                                const char *szHostName, const char *szIPAddress)
{
  *this = OzmVFSNodeInfoPacket();
  _uProtocol = kOzmVFSPacket_Protocol;
  _uInstance = uInstance;
  _uNetworkID = uNetworkID;
  SetHeader(eOzmVFSPacket_NodeInfo, 0, kOzmVFSPacket_NodeInfoSize, 0, uNodeInfoID);
  SetAddresses(nOzmAppID, nSenderOzmAppID, nTargetOzmAppID, nTargetOzmThreadID, nTargetOzmObjID,
               nResultOzmAppID, nResultOzmThreadID, 0);
  _nTCPPort = nTCPPort;
  _nUDPPort = nUDPPort;
  CopyText(_azHostName, sizeof _azHostName, szHostName);
  CopyText(_azIPAddress, sizeof _azIPAddress, szIPAddress);
}

void OzmVFSNodeInfoPacket::InitFromHost(const OzmVFSHostPacket &rHost)
{
  *this = OzmVFSNodeInfoPacket();
  static_cast<OzmVFSHostPacket &>(*this) = rHost;
}

bool OzmVFSNodeInfoPacket::SetNeighbour(int64_t nOzmAppID, uint32_t uNodeInfoID)
{
  OZM_ASSERT(_nNeighbourCount <= kOzmVFSPacket_MaxNeighbours, OZM_SOURCE);
  if (_nNeighbourCount >= kOzmVFSPacket_MaxNeighbours || nOzmAppID <= 0) return false;
  for (uint32_t i = 0; i < _nNeighbourCount; ++i)
    if (_anNeighbourAppID[i] == nOzmAppID) {
      if (_auNeighbourNodeInfoID[i] == uNodeInfoID) return false;
      _auNeighbourNodeInfoID[i] = uNodeInfoID;
      return true;
    }
  _anNeighbourAppID[_nNeighbourCount] = nOzmAppID;
  _auNeighbourNodeInfoID[_nNeighbourCount] = uNodeInfoID;
  ++_nNeighbourCount;
  return true;
}

void OzmVFSNodeInfoPacket::AddThread(int64_t nThreadID, const char *szName)
{
  OZM_ASSERT(_nThreadCount <= kOzmVFSPacket_MaxThreads, OZM_SOURCE);
  uint32_t i = 0;
  while (i < _nThreadCount && _anThreadID[i] != nThreadID)
    ++i;
  if (i == _nThreadCount) {
    if (_nThreadCount >= kOzmVFSPacket_MaxThreads)
      OZM_ERROR(OZM_SOURCE, "%s", "Cannot create thread: Number of threads has reached hard limit");
    _anThreadID[i] = nThreadID;
    ++_nThreadCount;
  }
  CopyText(_azThreadName[i], kOzmVFSPacket_ThreadNameSize, szName);
}

uint32_t OzmVFSNodeInfoPacket::RemoveThread(int64_t nThreadID)
{
  OZM_ASSERT(_nThreadCount <= kOzmVFSPacket_MaxThreads, OZM_SOURCE);
  uint32_t i = 0;
  while (i < _nThreadCount && _anThreadID[i] != nThreadID)
    ++i;
  if (i == _nThreadCount) return i;
  const uint32_t nMoved = _nThreadCount - i - 1;
  memmove(&_anThreadID[i], &_anThreadID[i + 1], nMoved * sizeof _anThreadID[0]);
  memmove(_azThreadName[i], _azThreadName[i + 1], nMoved * sizeof _azThreadName[0]);
  --_nThreadCount;
  _anThreadID[_nThreadCount] = 0;
  memset(_azThreadName[_nThreadCount], 0, sizeof _azThreadName[0]);
  return i;
}

void OzmVFSNodeInfoPacket::AddSharedFolder(int64_t nKey, const char *szName, const char *szPath)
{
  OZM_ASSERT(_nSharedFolderCount <= kOzmVFSPacket_MaxSharedFolders, OZM_SOURCE);
  if (!szName || !szPath || _nSharedFolderCount >= kOzmVFSPacket_MaxSharedFolders) return;
  uint32_t i = 0;
  while (i < _nSharedFolderCount && _anSharedFolderKey[i] != nKey)
    ++i;
  if (i == _nSharedFolderCount) {
    _anSharedFolderKey[i] = nKey;
    ++_nSharedFolderCount;
  }
  CopyText(_azSharedFolderName[i], kOzmVFSPacket_SharedFolderTextSize, szName);
  CopyText(_azSharedFolderPath[i], kOzmVFSPacket_SharedFolderTextSize, szPath);
}

void OzmVFSNodeInfoPacket::Dump() const
{
  OzmVFSHostPacket::Dump();
  printf("_nThreadCount    = %u\n", _nThreadCount);
  printf("_nSharedFolderCount = %u\n", _nSharedFolderCount);
}

// --- Data packet --------------------------------------------------------------------------------------

void OzmVFSDataPacket::Init(uint8_t uInstance, uint8_t uNetworkID, int64_t nOzmAppID, uint32_t uNodeInfoID,
                            int64_t nSenderOzmAppID, int64_t nTargetOzmAppID, int64_t nTargetOzmThreadID,
                            int64_t nTargetOzmObjID, int64_t nResultOzmAppID, int64_t nResultOzmThreadID,
                            void *pPayload, uint64_t nPayloadLength, OzmBLOBData_c *pPayloadBLOB)
{
  // The size field is 32 bits; a longer payload would go out with a wrapped size.
  OZM_ASSERT_MSG(nPayloadLength <= UINT32_MAX - kOzmVFSPacket_HeaderSize, OZM_SOURCE,
                 "payload of %" PRIu64 " bytes does not fit a packet", nPayloadLength);
  OZM_ASSERT(pPayload || nPayloadLength == 0, OZM_SOURCE);
  _uProtocol = kOzmVFSPacket_Protocol;
  _uInstance = uInstance;
  _uNetworkID = uNetworkID;
  SetHeader(eOzmVFSPacket_Data, 0, (uint32_t)nPayloadLength + kOzmVFSPacket_HeaderSize, 0, uNodeInfoID);
  _uReserved0 = 0;
  _uReserved1 = 0;
  SetAddresses(nOzmAppID, nSenderOzmAppID, nTargetOzmAppID, nTargetOzmThreadID, nTargetOzmObjID,
               nResultOzmAppID, nResultOzmThreadID, 0);
  _pPayload = static_cast<uint8_t *>(pPayload);
  _pPayloadBLOB = pPayloadBLOB;
}

void OzmVFSDataPacket::ReleasePayload()
{
  if (_pPayloadBLOB)
    _pPayloadBLOB->Release();
  else if (_pPayload)
    OzmMem_FreeFn(_pPayload);
  _pPayloadBLOB = nullptr;
  _pPayload = nullptr;
}

// --- Checks and records -------------------------------------------------------------------------------

OzmVFSPacketCheck_e OzmVFSPacket_CheckHeader(const void *pBytes, uint64_t nLength, uint32_t uMaxPayload)
{
  if (!pBytes || nLength < kOzmVFSPacket_HeaderSize) return Refuse(eOzmVFSPacketCheck_ShortHeader, nullptr);
  OzmVFSPacket oHeader;
  memcpy(static_cast<void *>(&oHeader), pBytes, sizeof oHeader);
  return Refuse(CheckHeaderFields(oHeader, uMaxPayload), &oHeader);
}

OzmVFSPacketCheck_e OzmVFSPacket_CheckPacket(const void *pBytes, uint64_t nLength, int32_t nExpectedType,
                                             uint32_t uMaxPayload)
{
  if (!pBytes || nLength < kOzmVFSPacket_HeaderSize) return Refuse(eOzmVFSPacketCheck_ShortHeader, nullptr);
  OzmVFSPacket oHeader;
  memcpy(static_cast<void *>(&oHeader), pBytes, sizeof oHeader);
  OzmVFSPacketCheck_e eCheck = CheckHeaderFields(oHeader, uMaxPayload);
  if (eCheck == eOzmVFSPacketCheck_Ok && nExpectedType >= 0 && oHeader._uPacketType != nExpectedType)
    eCheck = eOzmVFSPacketCheck_UnexpectedType;
  if (eCheck == eOzmVFSPacketCheck_Ok && nLength != oHeader._uPacketSize)
    eCheck = eOzmVFSPacketCheck_LengthMismatch;
  if (eCheck == eOzmVFSPacketCheck_Ok &&
      (oHeader._uPacketType == eOzmVFSPacket_Host || oHeader._uPacketType == eOzmVFSPacket_NodeInfo)) {
    // The buffer need not be aligned: look at a copy. nLength is the record's size here.
    OzmVFSNodeInfoPacket oRecord;
    memcpy(static_cast<void *>(&oRecord), pBytes, nLength);
    eCheck = CheckBody(oRecord);
  }
  return Refuse(eCheck, &oHeader);
}

OzmVFSPacketCheck_e OzmVFSPacket_CreateReceiveRecord(const OzmVFSPacket &rHeader, OzmVFSPacket **ppRecord,
                                                     uint32_t uMaxPayload, uint32_t uPayloadBuffer)
{
  *ppRecord = nullptr;
  OzmVFSPacketCheck_e eCheck = CheckHeaderFields(rHeader, uMaxPayload);
  if (eCheck != eOzmVFSPacketCheck_Ok) return Refuse(eCheck, &rHeader);
  switch (rHeader._uPacketType) {
  case eOzmVFSPacket_Host: {
    auto pHost = std::make_unique<OzmVFSHostPacket>(); // ports and texts empty
    static_cast<OzmVFSPacket &>(*pHost) = rHeader;
    *ppRecord = pHost.release();
    break;
  }
  case eOzmVFSPacket_NodeInfo: {
    auto pInfo = std::make_unique<OzmVFSNodeInfoPacket>(); // ports, texts and counts empty
    static_cast<OzmVFSPacket &>(*pInfo) = rHeader;
    *ppRecord = pInfo.release();
    break;
  }
  case eOzmVFSPacket_Data: {
    auto pData = std::make_unique<OzmVFSDataPacket>();
    static_cast<OzmVFSPacket &>(*pData) = rHeader;
    const uint32_t nBuffer = std::min(pData->GetPayloadLength(), uPayloadBuffer);
    if (nBuffer) pData->_pPayload = static_cast<uint8_t *>(OzmMem_MallocFn(nBuffer));
    *ppRecord = pData.release();
    break;
  }
  default: // a system packet is its header
    break;
  }
  return eOzmVFSPacketCheck_Ok;
}

void OzmVFSPacket_DeleteRecord(OzmVFSPacket *pRecord)
{
  if (!pRecord) return;
  if (pRecord->_uPacketType == eOzmVFSPacket_Data) static_cast<OzmVFSDataPacket *>(pRecord)->ReleasePayload();
  // Every record type is trivially destructible and allocated by OzmVFSPacket::operator new.
  OzmVFSPacket::operator delete(pRecord);
}

// --- Message blocks -----------------------------------------------------------------------------------
//
// Two sizes of block: a plain wrapper, and a wrapper with its data record. Each size has a pool: one
// allocation of kPoolBlocks blocks, made at first use and kept for the life of the process, carved as
// needed. Pool blocks are recycled, never freed: a thread keeps up to 2 * kBatch free ones in a chain of
// its own, hands kBatch of them to the size's depot when it has more, and takes a batch from there when
// it has none; only then is a lock taken. A producer that makes messages and a receiver that releases
// them thus trade whole batches. When the pool is used up, as in a burst of messages queued faster than
// they are handled, further blocks come from the heap and go back to it. The pool lies apart from those,
// so that it does not fragment the memory of a burst.

namespace {

constexpr int32_t kBatch = 64;
constexpr int32_t kPoolBlocks = 8192; // per size: 1.3 or 2.2 MB
constexpr int32_t kSizes = 2;
// Rounded up to the alignment that the heap gives, so that every block of a pool is aligned as well.
constexpr size_t kBlockSize[kSizes] = {
    (sizeof(OzmVFSPacketWrapper_c) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1),
    (kOzmVFSPacket_MessageBlockSize + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1)};

// The links of a free block lie at its end, so that the start of a released message (its table
// pointer and reference count) stays poisoned for the address sanitizer.
struct FreeBlock_s
{
  FreeBlock_s *pNext;      // next in its chain
  FreeBlock_s *pNextBatch; // in the depot, on the first block of a batch: the next batch
  int32_t nBatchCount;     // in the depot, on the first block of a batch: its blocks
};
static_assert(sizeof(FreeBlock_s) <= kBlockSize[0] && kBlockSize[0] < kBlockSize[1]);
static_assert(kBlockSize[0] % alignof(std::max_align_t) == 0 &&
              kBlockSize[1] % alignof(std::max_align_t) == 0);

// -1 for a size that goes to the heap.
inline int32_t SizeIndex(size_t nSize)
{
  return nSize <= kBlockSize[0] ? 0 : nSize <= kBlockSize[1] ? 1 : -1;
}

// Free pool blocks (but for their links), and the part of a pool not carved yet, are poisoned for the
// address sanitizer, so that a message used after its release is still caught.
inline void Poison(void *pAddress, size_t nSize)
{
#if defined(__SANITIZE_ADDRESS__)
  ASAN_POISON_MEMORY_REGION(pAddress, nSize);
#else
  (void)pAddress;
  (void)nSize;
#endif
}

inline void Unpoison(void *pAddress, size_t nSize)
{
#if defined(__SANITIZE_ADDRESS__)
  ASAN_UNPOISON_MEMORY_REGION(pAddress, nSize);
#else
  (void)pAddress;
  (void)nSize;
#endif
}

class BlockPool_c
{
public:
  constexpr explicit BlockPool_c(size_t nBlockSizeArg) : m_nBlockSize(nBlockSizeArg) {}

  FreeBlock_s *LinkOf(void *pBlock) const
  {
    return reinterpret_cast<FreeBlock_s *>(static_cast<uint8_t *>(pBlock) + m_nBlockSize -
                                           sizeof(FreeBlock_s));
  }
  void *BlockOf(FreeBlock_s *pLink) const
  {
    return reinterpret_cast<uint8_t *>(pLink) + sizeof(FreeBlock_s) - m_nBlockSize;
  }

  bool Owns(const void *pBlock) const
  {
    const uint8_t *pBase = m_pBase.load(std::memory_order_acquire);
    const uint8_t *p = static_cast<const uint8_t *>(pBlock);
    return pBase && p >= pBase && p < pBase + kPoolBlocks * m_nBlockSize;
  }

  // A batch of free blocks (its count in *pnCount), blocks carved from the pool, or null when the pool
  // is used up.
  FreeBlock_s *TakeBatch(int32_t *pnCount)
  {
    // While a burst has used up the pool every block comes from the heap: no lock for that.
    if (m_isEmpty.load(std::memory_order_relaxed)) return nullptr;
    std::lock_guard<std::mutex> oLock(m_oLock);
    if (FreeBlock_s *pBatch = m_pBatches) {
      m_pBatches = pBatch->pNextBatch;
      *pnCount = pBatch->nBatchCount;
      if (!m_pBatches && m_nCarved == kPoolBlocks) m_isEmpty.store(true, std::memory_order_relaxed);
      return pBatch;
    }
    if (m_nCarved == kPoolBlocks) return nullptr;
    uint8_t *pBase = m_pBase.load(std::memory_order_relaxed);
    if (!pBase) {
      pBase = static_cast<uint8_t *>(OzmMem_MallocFn(kPoolBlocks * m_nBlockSize));
      Poison(pBase, kPoolBlocks * m_nBlockSize);
      m_pBase.store(pBase, std::memory_order_release);
    }
    const int32_t nCount = std::min<int32_t>(kBatch, kPoolBlocks - m_nCarved);
    FreeBlock_s *pFirst = nullptr;
    for (int32_t i = nCount - 1; i >= 0; --i) {
      FreeBlock_s *pLink = LinkOf(pBase + (m_nCarved + i) * m_nBlockSize);
      Unpoison(pLink, sizeof(FreeBlock_s));
      pLink->pNext = pFirst;
      pFirst = pLink;
    }
    m_nCarved += nCount;
    if (m_nCarved == kPoolBlocks) m_isEmpty.store(true, std::memory_order_relaxed);
    *pnCount = nCount;
    return pFirst;
  }

  void PutBatch(FreeBlock_s *pBatch, int32_t nCount)
  {
    std::lock_guard<std::mutex> oLock(m_oLock);
    pBatch->pNextBatch = m_pBatches;
    pBatch->nBatchCount = nCount;
    m_pBatches = pBatch;
    m_isEmpty.store(false, std::memory_order_relaxed);
  }

  const size_t m_nBlockSize;

private:
  std::mutex m_oLock;
  std::atomic<uint8_t *> m_pBase{nullptr}; // set once, under m_oLock
  int32_t m_nCarved = 0;                   // under m_oLock
  FreeBlock_s *m_pBatches = nullptr;       // under m_oLock
  std::atomic<bool> m_isEmpty{false};      // no batch and nothing left to carve; written under m_oLock
};
static_assert(std::is_trivially_destructible_v<BlockPool_c>);

constinit BlockPool_c g_aPool[kSizes] = {BlockPool_c(kBlockSize[0]), BlockPool_c(kBlockSize[1])};

// Detaches the first kBatch blocks of a chain of more; answers the rest.
FreeBlock_s *SplitBatch(FreeBlock_s *pChain)
{
  FreeBlock_s *pLast = pChain;
  for (int32_t i = 1; i < kBatch; ++i)
    pLast = pLast->pNext;
  FreeBlock_s *pRest = pLast->pNext;
  pLast->pNext = nullptr;
  return pRest;
}

enum CacheState_e : int32_t
{
  eCache_Unused = 0, // first use registers the end of the thread
  eCache_Live = 1,
  eCache_Ended = 2, // the thread is ending: its blocks go straight to the depots
};

struct Chain_s
{
  FreeBlock_s *pFirst;
  int32_t nCount;
};

// Plain thread-local data, reached without a guard; the end of the thread is seen by CacheEnd_s.
struct ThreadCache_s
{
  Chain_s aChain[kSizes];
  int32_t eState;
};
thread_local ThreadCache_s t_oCache;

struct CacheEnd_s
{
  ~CacheEnd_s()
  {
    ThreadCache_s &rCache = t_oCache;
    for (int32_t iSize = 0; iSize < kSizes; ++iSize) {
      Chain_s &rChain = rCache.aChain[iSize];
      if (rChain.pFirst) g_aPool[iSize].PutBatch(rChain.pFirst, rChain.nCount);
      rChain = {nullptr, 0};
    }
    rCache.eState = eCache_Ended;
  }
};
thread_local CacheEnd_s t_oCacheEnd;

inline bool IsCacheLive(ThreadCache_s &rCache)
{
  if (rCache.eState == eCache_Live) [[likely]]
    return true;
  if (rCache.eState == eCache_Ended) return false;
  (void)&t_oCacheEnd; // constructs it, so that the end of the thread is seen
  rCache.eState = eCache_Live;
  return true;
}

} // namespace

void *OzmVFSPacket_NewMessageBlock(size_t nSize)
{
  const int32_t iSize = SizeIndex(nSize);
  if (iSize < 0) [[unlikely]]
    return OzmMem_MallocFn(nSize);
  BlockPool_c &rPool = g_aPool[iSize];
  ThreadCache_s &rCache = t_oCache;
  Chain_s oTaken = {nullptr, 0};
  Chain_s &rChain = IsCacheLive(rCache) ? rCache.aChain[iSize] : oTaken;
  if (!rChain.pFirst) {
    rChain.pFirst = rPool.TakeBatch(&rChain.nCount);
    if (!rChain.pFirst) return OzmMem_MallocFn(rPool.m_nBlockSize);
  }
  FreeBlock_s *pLink = rChain.pFirst;
  rChain.pFirst = pLink->pNext;
  --rChain.nCount;
  if (&rChain == &oTaken && oTaken.pFirst) rPool.PutBatch(oTaken.pFirst, oTaken.nCount); // a thread that ends
  void *pBlock = rPool.BlockOf(pLink);
  Unpoison(pBlock, rPool.m_nBlockSize);
  return pBlock;
}

void OzmVFSPacket_FreeMessageBlock(void *pBlock, size_t nSize)
{
  if (!pBlock) return;
  const int32_t iSize = SizeIndex(nSize);
  if (iSize < 0 || !g_aPool[iSize].Owns(pBlock)) {
    OzmMem_FreeFn(pBlock);
    return;
  }
  BlockPool_c &rPool = g_aPool[iSize];
  FreeBlock_s *pFree = rPool.LinkOf(pBlock);
  Poison(pBlock, rPool.m_nBlockSize - sizeof(FreeBlock_s));
  ThreadCache_s &rCache = t_oCache;
  if (!IsCacheLive(rCache)) [[unlikely]] {
    pFree->pNext = nullptr;
    rPool.PutBatch(pFree, 1);
    return;
  }
  Chain_s &rChain = rCache.aChain[iSize];
  pFree->pNext = rChain.pFirst;
  rChain.pFirst = pFree;
  if (++rChain.nCount < 2 * kBatch) return;
  FreeBlock_s *pRest = SplitBatch(rChain.pFirst);
  rPool.PutBatch(rChain.pFirst, kBatch);
  rChain.pFirst = pRest;
  rChain.nCount -= kBatch;
}

// --- Wrapper ------------------------------------------------------------------------------------------

OzmVFSPacketWrapper_c::OzmVFSPacketWrapper_c()
{
  _oHeader._uProtocol = kOzmVFSPacket_Protocol;
}

OzmVFSPacketWrapper_c::OzmVFSPacketWrapper_c(const OzmVFSPacket &rHeader, OzmVFSPacket *pBody)
{
  Adopt(rHeader, pBody);
}

void OzmVFSPacketWrapper_c::Adopt(const OzmVFSPacket &rHeader, OzmVFSPacket *pBody)
{
  _oHeader = rHeader;
  _pBody = pBody;
  _uAvailable = rHeader._uPacketSize;
  // Writers send _uPacketSize bytes from the body: a body of another size would be read past its end.
  const OzmVFSPacketCheck_e eCheck = CheckHeaderFields(rHeader, UINT32_MAX);
  OZM_ASSERT_MSG(eCheck == eOzmVFSPacketCheck_Ok, OZM_SOURCE, "%s", OzmVFSPacket_CheckText(eCheck));
  if (rHeader._uPacketType == eOzmVFSPacket_System) {
    OZM_ASSERT(pBody == nullptr, OZM_SOURCE);
  } else {
    OZM_ASSERT(pBody && pBody->_uPacketType == rHeader._uPacketType &&
                   pBody->_uPacketSize == rHeader._uPacketSize,
               OZM_SOURCE);
    if (rHeader._uPacketType == eOzmVFSPacket_Data)
      OZM_ASSERT(static_cast<OzmVFSDataPacket *>(pBody)->_pPayload ||
                     rHeader._uPacketSize == kOzmVFSPacket_HeaderSize,
                 OZM_SOURCE);
  }
}

OzmVFSPacketWrapper_c::~OzmVFSPacketWrapper_c()
{
  OzmVFSPacket_DeleteRecord(_pBody);
}

void *OzmVFSPacketWrapper_c::operator new(size_t nSize)
{
  return OzmVFSPacket_NewMessageBlock(nSize);
}

void OzmVFSPacketWrapper_c::operator delete(void *pBlock, size_t nSize)
{
  OzmVFSPacket_FreeMessageBlock(pBlock, nSize);
}

OzmVFSDataMessage_c::~OzmVFSDataMessage_c()
{
  m_oRecord.ReleasePayload();
  if (_pBody == &m_oRecord) _pBody = nullptr; // not a heap record: the base must not free it
}

OzmVFSPacketCheck_e OzmVFSPacketWrapper_c::CheckReceived() const
{
  OzmVFSPacketCheck_e eCheck = CheckHeaderFields(_oHeader, UINT32_MAX);
  if (eCheck == eOzmVFSPacketCheck_Ok && _oHeader._uPacketType != eOzmVFSPacket_System) {
    if (!_pBody || _uAvailable != _oHeader._uPacketSize || _pBody->_uPacketType != _oHeader._uPacketType ||
        _pBody->_uPacketSize != _oHeader._uPacketSize)
      eCheck = eOzmVFSPacketCheck_Incomplete;
    else
      eCheck = CheckBody(*_pBody);
  } else if (eCheck == eOzmVFSPacketCheck_Ok && _uAvailable < kOzmVFSPacket_HeaderSize) {
    eCheck = eOzmVFSPacketCheck_Incomplete;
  }
  return Refuse(eCheck, &_oHeader);
}
