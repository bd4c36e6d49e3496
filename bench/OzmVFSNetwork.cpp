// Packets between two packet caches over one loopback connection (127.0.0.1, ephemeral port): bytes a
// second for 1 MB data packets, small packets a second, and the round trip of a ping and its answer.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>

#include <chrono>
#include <cstring>
#include <memory>

#include "2_OzmVFS/OzmVFSPacket.h"
#include "2_OzmVFS/OzmVFSPacketCache.h"
#include "2_OzmVFS/OzmVFSSocket.h"

namespace {

const int64_t kAppA = 0x0A0A0A0A;
const int64_t kAppB = 0x0B0B0B0B;

bool WaitReadable(int32_t hSocket, int32_t nMilliseconds)
{
  OzmVFSSocketSet_s oSet;
  oSet.Add(hSocket);
  int32_t nCode = 0;
  return OzmVFSSocket_Select(&oSet, nullptr, nullptr, nMilliseconds, &nCode) == 1;
}

// A connected loopback pair with a cache on each end: A on the client, B on the accepted end.
struct Link_s
{
  Link_s()
  {
    OzmVFSSocket_c oListener(NetworkAddress(nullptr, 0, "127.0.0.1"));
    if (!oListener.Listen(5)) return;
    const int32_t nPort = ntohs(oListener.GetLocalAddress().GetSocketAddress().sin_port);
    auto pClient = std::make_unique<OzmVFSSocket_c>(NetworkAddress(nullptr, nPort, "127.0.0.1"));
    if (pClient->Connect(2, false) < 0 || !WaitReadable(oListener.GetHandle(), 2000)) return;
    NetworkAddressRecord oPeer;
    int32_t nCode = 0;
    const int32_t hServer = oListener.Accept(oPeer, &nCode);
    if (hServer == OzmVFSSocket_c::kNoHandle) return;
    NetworkAddress oPeerAddress(oPeer);
    oPeerAddress.CompleteFromSocketAddress();
    pA = OzmVFSPacketCacheList::Create(kAppA, kAppB);
    pB = OzmVFSPacketCacheList::Create(kAppB, kAppA);
    pA->BindSocket(pClient.release());
    pB->BindSocket(new OzmVFSSocket_c(oListener.GetLocalAddress(), oPeerAddress, hServer));
  }
  ~Link_s()
  {
    OzmVFSPacketCacheList::Delete(pA);
    OzmVFSPacketCacheList::Delete(pB);
  }
  bool IsUp() const { return pA && pB; }

  OzmVFSPacketCache *pA = nullptr;
  OzmVFSPacketCache *pB = nullptr;
};

OzmVFSPacketWrapper_c *Wrap(const OzmVFSPacket &rHeader, OzmVFSPacket *pBody)
{
  OzmVFSPacketWrapper_c *p = new OzmVFSPacketWrapper_c(rHeader, pBody);
  p->AddRef();
  return p;
}

OzmVFSPacketWrapper_c *DataPacket(uint32_t nPayload)
{
  OzmVFSDataPacket *p = new OzmVFSDataPacket;
  uint8_t *pPayload = static_cast<uint8_t *>(OzmMem_MallocFn(nPayload));
  memset(pPayload, 0x5A, nPayload);
  p->Init(1, 2, kAppA, 17, kAppA, kAppB, 321, 0, kAppA, 0, pPayload, nPayload, nullptr);
  return Wrap(*p, p);
}

OzmVFSPacketWrapper_c *SystemPacket(uint16_t uSubType, int64_t nArg0)
{
  OzmVFSPacket h;
  h._uProtocol = kOzmVFSPacket_Protocol;
  h.SetHeader(eOzmVFSPacket_System, 0, kOzmVFSPacket_HeaderSize, uSubType, 17);
  h.SetAddresses(kAppA, kAppA, kAppB, 100, 0, kAppA, 100, nArg0);
  return Wrap(h, nullptr);
}

// Writes from one cache and reads on the other until nCount packets arrived (each released); false on a
// failure or when nothing moves for two seconds.
bool Transfer(OzmVFSPacketCache *pFrom, OzmVFSPacketCache *pTo, int64_t nCount)
{
  int64_t nReceived = 0;
  while (nReceived < nCount) {
    if (pFrom->Flush() < 0) return false;
    bool isProgress = false;
    for (;;) {
      const int32_t nRead = pTo->ReadStep();
      if (nRead < 0) return false;
      if (nRead != 0) break;
      pTo->TakeReceivedPacket()->Release();
      ++nReceived;
      isProgress = true;
    }
    if (!isProgress && nReceived < nCount && pFrom->lOutbox.IsEmpty() && !WaitReadable(pTo->hSocket, 2000))
      return false;
  }
  return true;
}

void BM_DataPackets1MB(benchmark::State &rState)
{
  Link_s oLink;
  if (!oLink.IsUp()) {
    rState.SkipWithError("no loopback connection");
    return;
  }
  const uint32_t nPayload = 1u << 20;
  for (auto _ : rState) {
    oLink.pA->Enqueue(DataPacket(nPayload), true);
    if (!Transfer(oLink.pA, oLink.pB, 1)) {
      rState.SkipWithError("transfer failed");
      break;
    }
  }
  rState.SetBytesProcessed(rState.iterations() * int64_t(nPayload + kOzmVFSPacket_HeaderSize));
}
BENCHMARK(BM_DataPackets1MB)->UseRealTime()->MinTime(0.5);

void BM_SmallPackets(benchmark::State &rState)
{
  Link_s oLink;
  if (!oLink.IsUp()) {
    rState.SkipWithError("no loopback connection");
    return;
  }
  const int64_t nBatch = 1000;
  for (auto _ : rState) {
    for (int64_t i = 0; i < nBatch; ++i)
      oLink.pA->Enqueue(rState.range(0) ? DataPacket(uint32_t(rState.range(0))) : SystemPacket(3, i), true);
    if (!Transfer(oLink.pA, oLink.pB, nBatch)) {
      rState.SkipWithError("transfer failed");
      break;
    }
  }
  rState.SetItemsProcessed(rState.iterations() * nBatch);
}
BENCHMARK(BM_SmallPackets)->Arg(0)->Arg(64)->UseRealTime()->MinTime(0.5);

// A ping from A, its answer from B, both small system packets.
void BM_PingRoundTrip(benchmark::State &rState)
{
  Link_s oLink;
  if (!oLink.IsUp()) {
    rState.SkipWithError("no loopback connection");
    return;
  }
  for (auto _ : rState) {
    oLink.pA->Enqueue(SystemPacket(eOzmVFSSubType_PingRequest, 1), true);
    oLink.pB->Enqueue(SystemPacket(eOzmVFSSubType_PingAnswer, 1), true);
    // The answer is queued up front but only written once the request arrived.
    if (!Transfer(oLink.pA, oLink.pB, 1) || !Transfer(oLink.pB, oLink.pA, 1)) {
      rState.SkipWithError("transfer failed");
      break;
    }
  }
}
BENCHMARK(BM_PingRoundTrip)->UseRealTime()->MinTime(0.5);

} // namespace
