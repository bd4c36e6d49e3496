// Packets as they arrive from a peer. The input is what one connection brings: a packet cache reads it (in
// pieces of varying size, as a socket delivers them) and every packet it completes goes where a cycle of
// the communication thread sends it, into the instance protocol, which makes and changes nodes and queues
// answers. The first 192 bytes arrive as a datagram as well. Nothing may crash, reach a fatal check or
// leak; every packet the reader completes passes the whole-packet check; the payload buffer follows the
// bytes that arrived, never the size a header announces.
//
// No network: the connection is a socket object that serves the input and swallows what is written. The
// host names, addresses and ports that packets publish become 127.0.0.1 and a port of this driver that
// refuses connections before the protocol sees them: the nodes it makes resolve no name and reach nothing
// but that port.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "2_OzmVFS/OzmBootConfig.h"
#include "2_OzmVFS/OzmVFSCommThread.h"
#include "2_OzmVFS/OzmVFSNetwork.h"
#include "2_OzmVFS/OzmVFSPacket.h"
#include "2_OzmVFS/OzmVFSPacketCache.h"
#include "2_OzmVFS/OzmVFSSocket.h"
#include "2_OzmVFS/OzmVFSThread.h"
#include "common/OzmFuzz.h"
#include "linux/OzmLinuxSockets.h"

namespace {

constexpr int64_t kWriterAppID = 4711; // the instance whose packets make the seeds
constexpr int64_t kReaderAppID = 900;  // the instance that receives them
constexpr int kNetworkID = 7;

// A connection without a network: serves its bytes in pieces, then would block, then reads as closed once
// Close was called; keeps what is written when asked to.
class MemoryConnection_c final : public OzmVFSSocket_c
{
public:
  MemoryConnection_c(const uint8_t *pData, size_t nSize, bool *pisGone)
      : OzmVFSSocket_c(NetworkAddress(nullptr, 0, "127.0.0.1")), m_pData(pData), m_nSize(nSize),
        m_uPiece((uint32_t)nSize), m_pisGone(pisGone)
  {
    SetState(eState_Connected);
  }
  ~MemoryConnection_c() override
  {
    if (m_pisGone) *m_pisGone = true;
  }

  int64_t ReceiveOnce(void *pBuffer, int64_t nLength, int32_t *pErrorCode) override
  {
    *pErrorCode = 0;
    if (m_nRead == m_nSize) {
      if (m_isClosed) return 0;
      *pErrorCode = kOzmWSAEWOULDBLOCK;
      return -1;
    }
    // 1 to 4096 bytes a piece, in a sequence that depends on the input's size only.
    m_uPiece = m_uPiece * 1103515245u + 12345u;
    const size_t nPiece = std::min(
        {(size_t)std::max<int64_t>(nLength, 0), m_nSize - m_nRead, (size_t)1 + (m_uPiece >> 16) % 4096});
    memcpy(pBuffer, m_pData + m_nRead, nPiece);
    m_nRead += nPiece;
    return (int64_t)nPiece;
  }
  int64_t Send(const void *pBytes, int64_t nLength, int32_t *pErrorCode) override
  {
    *pErrorCode = 0;
    if (m_pvWritten && nLength > 0)
      m_pvWritten->insert(m_pvWritten->end(), static_cast<const uint8_t *>(pBytes),
                          static_cast<const uint8_t *>(pBytes) + nLength);
    return nLength;
  }

  size_t GetRead() const { return m_nRead; }
  bool IsDrained() const { return m_nRead == m_nSize; }
  void CloseInput() { m_isClosed = true; }
  void KeepWritten(std::vector<uint8_t> *pvWritten) { m_pvWritten = pvWritten; }

private:
  const uint8_t *m_pData;
  size_t m_nSize;
  size_t m_nRead = 0;
  uint32_t m_uPiece;
  bool m_isClosed = false;
  bool *m_pisGone;
  std::vector<uint8_t> *m_pvWritten = nullptr;
};

void LoadBoot(const std::string &sLines)
{
  FILE *pStream = fmemopen(const_cast<char *>(sLines.data()), sLines.size(), "r");
  OzmBootConfig_LoadStream(pStream);
  fclose(pStream);
}

// An instance with its communication thread built, networking off and never started, and a loopback port
// that refuses every connection (bound, not listening) for the nodes its peers publish.
struct Instance_s
{
  explicit Instance_s(int64_t nAppID) : oContext("OzmVFSCommThreadMutex")
  {
    // A key of the environment overrides the boot lines: networking must stay off.
    unsetenv("Kavra_EnableNetworking");
    LoadBoot("Kavra_EnableNetworking=0\nKavra_NetworkID=" + std::to_string(kNetworkID) +
             "\nKavra_0_AppID=" + std::to_string(nAppID) + "\n");
    pComm = std::make_unique<OzmVFSCommThread_c>(&oContext);
    OZM_FUZZ_CHECK(!pComm->IsNetworkingOn() && pComm->GetAppID() == nAppID);

    hRefusing = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in oAddress{};
    oAddress.sin_family = AF_INET;
    oAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t nLength = sizeof oAddress;
    OZM_FUZZ_CHECK(hRefusing >= 0 && bind(hRefusing, reinterpret_cast<sockaddr *>(&oAddress), nLength) == 0 &&
                   getsockname(hRefusing, reinterpret_cast<sockaddr *>(&oAddress), &nLength) == 0);
    uRefusingPort = ntohs(oAddress.sin_port);
  }
  ~Instance_s()
  {
    pComm.reset();
    OzmVFSNetwork_c::Shutdown();
    OzmVFSPacketCacheList::DeleteAll();
    OzmBootConfig_LoadStream(nullptr); // back to the table of a process without a boot file
    if (hRefusing >= 0) close(hRefusing);
  }

  // The host block of a host or node-information record names this driver's refusing port on 127.0.0.1.
  void Confine(OzmVFSHostPacket &rHost) const
  {
    memset(rHost._azHostName, 0, sizeof rHost._azHostName);
    memset(rHost._azIPAddress, 0, sizeof rHost._azIPAddress);
    strcpy(rHost._azHostName, "127.0.0.1");
    strcpy(rHost._azIPAddress, "127.0.0.1");
    rHost._nTCPPort = rHost._nUDPPort = uRefusingPort;
  }

  OzmVFSThreadContext oContext;
  std::unique_ptr<OzmVFSCommThread_c> pComm;
  int hRefusing = -1;
  uint16_t uRefusingPort = 0;
};

OzmVFSHostPacket PeerHostPacket(uint16_t uSubType, uint32_t uNodeInfoID)
{
  OzmVFSHostPacket o;
  o._uProtocol = kOzmVFSPacket_Protocol;
  o._uNetworkID = kNetworkID;
  o.SetHeader(eOzmVFSPacket_Host, 0, kOzmVFSPacket_HostSize, uSubType, uNodeInfoID);
  o.SetAddresses(kReaderAppID, kReaderAppID, kWriterAppID, OzmVFSCommThread_c::kThreadID, 0, kReaderAppID,
                 OzmVFSCommThread_c::kThreadID, 0);
  strcpy(o._azHostName, "127.0.0.1");
  strcpy(o._azIPAddress, "127.0.0.1");
  return o;
}

OzmVFSPacketWrapper_c *Wrapped(const OzmVFSPacket &rHeader, OzmVFSPacket *pBody)
{
  OzmVFSPacketWrapper_c *p = new OzmVFSPacketWrapper_c(rHeader, pBody);
  p->AddRef();
  return p;
}

// What an instance writes to a peer that talks to it: its node information and a request for the peer's,
// a receipt, and data packets (one with a payload beyond the reader's first buffer). Each packet alone,
// and the whole conversation.
std::vector<std::vector<uint8_t>> MakePacketSeeds()
{
  std::vector<std::vector<uint8_t>> vSeeds;
  {
    Instance_s oWriter(kWriterAppID);
    OzmVFSCommThread_c &rComm = *oWriter.pComm;
    OzmVFSNodeInfoPacket oPeer;
    oPeer.Init(1, kNetworkID, kReaderAppID, 3, kReaderAppID, 0, 0, 0, kReaderAppID, 100,
               oWriter.uRefusingPort, 0, "127.0.0.1", "127.0.0.1");
    oPeer.AddThread(5001, "Recorder");
    OzmVFSNetworkNode *pNode = new OzmVFSNetworkNode(oPeer, OzmVFSNetworkNode::TCP);
    std::vector<uint8_t> vWritten;
    MemoryConnection_c *pConnection = new MemoryConnection_c(nullptr, 0, nullptr);
    pConnection->KeepWritten(&vWritten);
    pNode->pPacketCache = OzmVFSPacketCacheList::Create(kWriterAppID, kReaderAppID);
    pNode->pPacketCache->BindSocket(pConnection);
    {
      OzmVFSNetworkWriteLock oLock(__FILE__, __LINE__);
      rComm.GetLocalhostNode()->AddChild(pNode);
    }
    OzmVFSPacketCache *pCache = pNode->pPacketCache;
    auto take = [&] {
      OZM_FUZZ_CHECK(pCache->Flush() == 0);
      if (!vWritten.empty()) vSeeds.push_back(vWritten);
      vWritten.clear();
    };

    // Asked for its node information, it sends it; told of newer information, it asks for it.
    OzmVFSHostPacket oRequest = PeerHostPacket(eOzmVFSSubType_RequestNodeInfo, 3);
    rComm.Dispatch(Wrapped(oRequest, new OzmVFSHostPacket(oRequest)), pCache);
    take();
    OzmVFSHostPacket oAnnouncement = PeerHostPacket(eOzmVFSSubType_Announcement, 9);
    rComm.Dispatch(Wrapped(oAnnouncement, new OzmVFSHostPacket(oAnnouncement)), pCache);
    take();
    // The receipt of a reply goes back to the instance that holds the reply.
    OzmVFSPacket oReceipt = oRequest;
    oReceipt.SetHeader(eOzmVFSPacket_System, 0, kOzmVFSPacket_HeaderSize, eOzmVFSSubType_Reply, 3);
    oReceipt._nArg0 = 77;
    rComm.Dispatch(Wrapped(oReceipt, nullptr), pCache);
    take();
    // Data for a thread of the peer, as OzmVFS_SendMessage makes it: a text, and a larger block.
    for (uint32_t nPayload : {6u, OzmVFSPacketCache::kFirstPayloadBuffer + 1000}) {
      OzmVFSDataMessage_c *pMessage = new OzmVFSDataMessage_c;
      uint8_t *pBytes = static_cast<uint8_t *>(OzmMem_MallocFn(nPayload));
      for (uint32_t i = 0; i < nPayload; ++i)
        pBytes[i] = (uint8_t)('a' + i % 26);
      pBytes[nPayload - 1] = 0;
      pMessage->Record().Init(0, kNetworkID, kWriterAppID, 3, kWriterAppID, kReaderAppID, 5001, 12,
                              kWriterAppID, 0, pBytes, nPayload, nullptr);
      pMessage->Seal();
      pMessage->AddRef();
      rComm.HandleMessage(pMessage);
      take();
    }
  }
  std::vector<uint8_t> vAll;
  for (const std::vector<uint8_t> &v : vSeeds)
    vAll.insert(vAll.end(), v.begin(), v.end());
  vSeeds.push_back(vAll);
  return vSeeds;
}

} // namespace

OZM_FUZZ_TARGET(ArrivingPackets, MakePacketSeeds)
{
  Instance_s oReader(kReaderAppID);
  OzmVFSCommThread_c &rComm = *oReader.pComm;

  alignas(8) uint8_t aDatagram[kOzmVFSPacket_HostSize];
  const size_t nDatagram = std::min(nSize, sizeof aDatagram);
  if (nDatagram) memcpy(aDatagram, pData, nDatagram);
  if (nDatagram == sizeof aDatagram) {
    OzmVFSHostPacket oHost;
    memcpy(static_cast<void *>(&oHost), aDatagram, sizeof oHost);
    oReader.Confine(oHost);
    memcpy(aDatagram, static_cast<const void *>(&oHost), sizeof oHost);
  }
  rComm.TakeDatagram(aDatagram, (int64_t)nDatagram);

  // A connection that was just accepted: nobody knows yet who is on the other side.
  bool isGone = false;
  MemoryConnection_c *pConnection = new MemoryConnection_c(pData, nSize, &isGone);
  OzmVFSPacketCache *pCache = OzmVFSPacketCacheList::Create(0, 0);
  pCache->BindSocket(pConnection);
  const uint64_t uFirst = OzmVFSPacketCache::kFirstPayloadBuffer;
  // Every step reads at least a byte, completes a packet or ends the input.
  for (size_t nSteps = 0; !isGone && nSteps < 2 * nSize + 16; ++nSteps) {
    const int32_t nRead = pCache->ReadStep();
    OZM_FUZZ_CHECK(pCache->GetIncomingPayloadBuffer() <=
                   std::max<uint64_t>(uFirst, 2 * pConnection->GetRead()));
    if (nRead < 0) break;
    if (nRead == 1) {
      if (pConnection->IsDrained()) pConnection->CloseInput(); // the peer goes: the next read fails
      continue;
    }
    OzmVFSPacketWrapper_c *pPacket = pCache->TakeReceivedPacket();
    OZM_FUZZ_CHECK(pPacket && pPacket->CheckReceived() == eOzmVFSPacketCheck_Ok);
    const uint8_t uType = pPacket->_oHeader._uPacketType;
    if (uType == eOzmVFSPacket_Host || uType == eOzmVFSPacket_NodeInfo)
      oReader.Confine(*static_cast<OzmVFSHostPacket *>(pPacket->_pBody));
    rComm.TakeArrivedPacket(pPacket, pCache);
  }
}
