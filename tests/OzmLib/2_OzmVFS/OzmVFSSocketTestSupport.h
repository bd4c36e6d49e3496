#pragma once
// Loopback connections for the socket and packet-cache tests: ephemeral ports on 127.0.0.1 only, every
// wait bounded.

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <chrono>
#include <memory>

#include "2_OzmVFS/OzmVFSSocket.h"

namespace OzmTest {

inline int32_t PortOf(OzmVFSSocket_c &rSocket)
{
  return ntohs(rSocket.GetLocalAddress().GetSocketAddress().sin_port);
}

// The bound of a loop that waits for traffic: generous, so that it only ends a test that hangs, however
// slow the build (sanitizers) or the machine; never a count of rounds, which a slow reader runs out of.
class Deadline
{
public:
  explicit Deadline(int nSeconds = 30)
      : m_tEnd(std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds))
  {}
  bool IsOver() const { return std::chrono::steady_clock::now() >= m_tEnd; }

private:
  std::chrono::steady_clock::time_point m_tEnd;
};

// Waits up to nMilliseconds until the handle is readable, or writable with isWrite.
inline bool WaitReady(int32_t hSocket, bool isWrite, int32_t nMilliseconds = 2000)
{
  OzmVFSSocketSet_s oSet;
  oSet.Add(hSocket);
  int32_t nCode = 0;
  return OzmVFSSocket_Select(isWrite ? nullptr : &oSet, isWrite ? &oSet : nullptr, nullptr, nMilliseconds,
                             &nCode) == 1;
}

// A listener on an ephemeral loopback port, a client connected to it and the accepted server end, all
// non-blocking with no delay.
struct LoopbackPair
{
  LoopbackPair()
  {
    pListener = std::make_unique<OzmVFSSocket_c>(NetworkAddress(nullptr, 0, "127.0.0.1"));
    EXPECT_TRUE(pListener->Listen(5));
    NetworkAddress oTarget(nullptr, PortOf(*pListener), "127.0.0.1");
    pClient = std::make_unique<OzmVFSSocket_c>(oTarget);
    EXPECT_GE(pClient->Connect(2, false), 0) << (pClient->GetErrorText() ? pClient->GetErrorText() : "");
    EXPECT_TRUE(WaitReady(pListener->GetHandle(), false));
    NetworkAddressRecord oPeer;
    int32_t nCode = 0;
    const int32_t hServer = pListener->Accept(oPeer, &nCode);
    EXPECT_NE(hServer, OzmVFSSocket_c::kNoHandle) << nCode;
    NetworkAddress oPeerAddress(oPeer);
    oPeerAddress.CompleteFromSocketAddress();
    pServer = std::make_unique<OzmVFSSocket_c>(pListener->GetLocalAddress(), oPeerAddress, hServer);
  }

  std::unique_ptr<OzmVFSSocket_c> pListener, pClient, pServer;
};

} // namespace OzmTest
