#include "2_OzmVFS/OzmVFSSocket.h"

#include <gtest/gtest.h>

#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "OzmVFSSocketTestSupport.h"
#include "linux/OzmLinuxSockets.h"

using OzmTest::LoopbackPair;
using OzmTest::PortOf;
using OzmTest::WaitReady;

namespace {

std::string ErrorText(const OzmVFSThreadErrorHelper_c &r)
{
  return r.GetErrorText() ? r.GetErrorText() : "";
}

// A loopback port with nobody listening: bound once, then released.
int32_t ClosedPort()
{
  OzmVFSSocket_c oProbe(NetworkAddress(nullptr, 0, "127.0.0.1"));
  EXPECT_TRUE(oProbe.Listen(1));
  const int32_t nPort = PortOf(oProbe);
  oProbe.Close();
  return nPort;
}

// Reads until nLength bytes came, the socket failed or the deadline ended a hung test.
std::string ReadAll(OzmVFSSocket_c &rSocket, size_t nLength)
{
  std::string s(nLength, '\0');
  size_t nRead = 0;
  for (const OzmTest::Deadline oDeadline; nRead < nLength && !oDeadline.IsOver();) {
    if (!WaitReady(rSocket.GetHandle(), false, 100)) continue;
    const int64_t n = rSocket.Receive(&s[nRead], (int64_t)(nLength - nRead));
    if (n < 0) break;
    nRead += (size_t)n;
  }
  s.resize(nRead);
  return s;
}

} // namespace

TEST(OzmVFSSocket, ErrnoBecomesTheWinsockNumber)
{
  struct Case
  {
    int nErrno;
    int32_t nCode;
  };
  const Case lCases[] = {
      {0, 0},         {EAGAIN, 10035},       {EWOULDBLOCK, 10035}, {EINPROGRESS, 10036}, {ECONNRESET, 10054},
      {EPIPE, 10054}, {ECONNREFUSED, 10061}, {ETIMEDOUT, 10060},   {EADDRINUSE, 10048},  {ENOTCONN, 10057},
      {EBADF, 10038}, {EMSGSIZE, 10040},     {EHOSTUNREACH, 10065}};
  for (const Case &c : lCases)
    EXPECT_EQ(ozm::SocketErrorFromErrno(c.nErrno), c.nCode) << strerror(c.nErrno);
  EXPECT_EQ(ozm::SocketErrorFromAddrInfo(EAI_NONAME), 11001);
  EXPECT_EQ(ozm::SocketErrorFromAddrInfo(EAI_AGAIN), 11002);
  EXPECT_EQ(ozm::SocketErrorFromAddrInfo(EAI_FAIL), 11003);
  EXPECT_TRUE(OzmVFSNetwork_Startup());
}

TEST(OzmVFSSocket, ListenOnPortZeroStoresTheChosenPort)
{
  OzmVFSSocket_c oListener(NetworkAddress(nullptr, 0, "127.0.0.1"));
  EXPECT_EQ(oListener.GetState(), OzmVFSSocket_c::eState_Unusable);
  EXPECT_EQ(oListener.GetHandle(), OzmVFSSocket_c::kNoHandle);
  ASSERT_TRUE(oListener.Listen(5)) << ErrorText(oListener);
  EXPECT_EQ(oListener.GetState(), OzmVFSSocket_c::eState_Connected);
  EXPECT_FALSE(oListener.HasError());
  const int32_t nPort = PortOf(oListener);
  EXPECT_GT(nPort, 0);
  EXPECT_EQ(oListener.GetLocalAddress().GetPort(), 0); // the texts follow only when asked
  oListener.GetLocalAddress().CompleteFromSocketAddress();
  EXPECT_EQ(oListener.GetLocalAddress().GetPort(), nPort);

  // A second listener on the same port is refused with the Winsock code.
  OzmVFSSocket_c oSecond(NetworkAddress(nullptr, nPort, "127.0.0.1"));
  EXPECT_FALSE(oSecond.Listen(5));
  EXPECT_EQ(oSecond.GetErrorCode(), 10048);
  EXPECT_EQ(ErrorText(oSecond), "Unable to bind socket:10048: Address already in use.");
  EXPECT_EQ(oSecond.GetSerial(), oListener.GetSerial() + 1);
}

TEST(OzmVFSSocket, ConnectAcceptSendReceiveOverLoopback)
{
  LoopbackPair o;
  ASSERT_EQ(o.pClient->GetState(), OzmVFSSocket_c::eState_Connected);
  ASSERT_EQ(o.pServer->GetState(), OzmVFSSocket_c::eState_Connected);
  EXPECT_FALSE(o.pServer->HasError()) << ErrorText(*o.pServer);
  EXPECT_STREQ(o.pServer->GetRemoteAddress().GetAddressText(), "127.0.0.1");
  EXPECT_GT(o.pServer->GetRemoteAddress().GetPort(), 0);

  // Nothing there yet: a non-blocking read gives 0 bytes and no error.
  char cByte = 0;
  EXPECT_EQ(o.pServer->Receive(&cByte, 1), 0);
  EXPECT_FALSE(o.pServer->HasError());
  EXPECT_EQ(o.pServer->Receive(nullptr, 5), 0);
  EXPECT_EQ(o.pServer->Receive(&cByte, 0), 0);

  const std::string sMessage = "hello over loopback";
  EXPECT_EQ(o.pClient->SendAll(sMessage.data(), (int64_t)sMessage.size(), 1), (int64_t)sMessage.size());
  ASSERT_TRUE(WaitReady(o.pServer->GetHandle(), false));
  EXPECT_EQ(o.pServer->GetBytesAvailable(), (int64_t)sMessage.size());
  EXPECT_EQ(ReadAll(*o.pServer, sMessage.size()), sMessage);

  int32_t nCode = -1;
  EXPECT_EQ(o.pServer->Send("ok", 2, &nCode), 2);
  EXPECT_EQ(nCode, 0);
  EXPECT_EQ(ReadAll(*o.pClient, 2), "ok");
  EXPECT_EQ(o.pClient->GetPendingError(), 0);

  // More than the socket buffers hold: SendAll waits for the reader in slices and gets it all out.
  std::vector<char> vBig(8 << 20, 'x');
  std::string sReceived;
  std::thread oReader([&] { sReceived = ReadAll(*o.pServer, vBig.size()); });
  EXPECT_EQ(o.pClient->SendAll(vBig.data(), (int64_t)vBig.size(), 30), (int64_t)vBig.size());
  oReader.join();
  EXPECT_EQ(sReceived.size(), vBig.size());
}

TEST(OzmVFSSocket, RefusedConnectIsRecordedWithItsCode)
{
  const int32_t nPort = ClosedPort();
  OzmVFSSocket_c oClient(NetworkAddress(nullptr, nPort, "127.0.0.1"));
  EXPECT_EQ(oClient.Connect(2, false), -1);
  EXPECT_EQ(oClient.GetErrorCode(), 10061);
  EXPECT_EQ(ErrorText(oClient), "Unable to connect:10061: Connection refused.");
  EXPECT_EQ(oClient.GetState(), OzmVFSSocket_c::eState_Unusable);

  // Asynchronously the failure shows in the exception set, never as writable, and as the pending error.
  OzmVFSSocket_c oAsync(NetworkAddress(nullptr, nPort, "127.0.0.1"));
  const int32_t nResult = oAsync.ConnectAsync(false);
  if (nResult == -1) { // refused before connect returned
    EXPECT_EQ(oAsync.GetErrorCode(), 10061);
    GTEST_SKIP() << "connect was refused at once";
  }
  ASSERT_EQ(nResult, 1);
  EXPECT_EQ(oAsync.GetState(), OzmVFSSocket_c::eState_Connecting);
  OzmVFSSocketSet_s oWrite, oExcept;
  oWrite.Add(oAsync.GetHandle());
  oExcept.Add(oAsync.GetHandle());
  int32_t nCode = 0;
  EXPECT_EQ(OzmVFSSocket_Select(nullptr, &oWrite, &oExcept, 2000, &nCode), 1);
  EXPECT_EQ(oWrite.nCount, 0);
  EXPECT_EQ(oExcept.nCount, 1);
  EXPECT_EQ(oAsync.GetPendingError(), 10061);
}

TEST(OzmVFSSocket, PeerCloseAndResetAreErrors)
{
  {
    LoopbackPair o;
    o.pServer->Close();
    ASSERT_TRUE(WaitReady(o.pClient->GetHandle(), false));
    char aBuffer[16];
    EXPECT_EQ(o.pClient->Receive(aBuffer, sizeof aBuffer), -1);
    EXPECT_EQ(ErrorText(*o.pClient).rfind("Connection reset by other side", 0), 0u) << ErrorText(*o.pClient);
  }
  {
    LoopbackPair o;
    // Lingering on with a time of 0 makes the close of a blocking socket send a reset.
    ASSERT_TRUE(o.pServer->SetNonBlocking(false));
    linger oAbort{1, 0};
    ASSERT_EQ(setsockopt(o.pServer->GetHandle(), SOL_SOCKET, SO_LINGER, &oAbort, sizeof oAbort), 0);
    o.pServer->SetState(OzmVFSSocket_c::eState_Unusable); // no shutdown first: close alone resets
    o.pServer->Close();
    ASSERT_TRUE(WaitReady(o.pClient->GetHandle(), false));
    char aBuffer[16];
    EXPECT_EQ(o.pClient->Receive(aBuffer, sizeof aBuffer), -1);
    EXPECT_EQ(o.pClient->GetErrorCode(), 10054);
    EXPECT_EQ(ErrorText(*o.pClient), "Unknown error, socket invalid:10054: Connection reset by peer.");
    // Writing to the dead connection is an error result, not a signal that ends the process.
    int32_t nCode = 0;
    EXPECT_EQ(o.pClient->Send("x", 1, &nCode), -1);
    EXPECT_EQ(nCode, 10054);
    EXPECT_EQ(o.pClient->SendAll("x", 1, 1), 0);
  }
}

TEST(OzmVFSSocket, DatagramsAreTakenOnlyWhole)
{
  OzmVFSSocket_c oReceiver(NetworkAddress(nullptr, 0, "127.0.0.1"));
  OzmVFSSocket_c oSender(NetworkAddress(nullptr, 0, "127.0.0.1"));
  ASSERT_TRUE(oReceiver.OpenDatagram()) << ErrorText(oReceiver);
  ASSERT_TRUE(oSender.OpenDatagram()) << ErrorText(oSender);
  int nBroadcast = 0;
  socklen_t nLength = sizeof nBroadcast;
  ASSERT_EQ(getsockopt(oReceiver.GetHandle(), SOL_SOCKET, SO_BROADCAST, &nBroadcast, &nLength), 0);
  EXPECT_EQ(nBroadcast, 1);
  // The receiver blocks; a lost datagram must not hang the test.
  timeval oTimeout{2, 0};
  setsockopt(oReceiver.GetHandle(), SOL_SOCKET, SO_RCVTIMEO, &oTimeout, sizeof oTimeout);

  sockaddr_in oBound{};
  socklen_t nBoundLength = sizeof oBound;
  ASSERT_EQ(getsockname(oReceiver.GetHandle(), reinterpret_cast<sockaddr *>(&oBound), &nBoundLength), 0);
  NetworkAddress oTarget(nullptr, ntohs(oBound.sin_port), "127.0.0.1");

  struct Case
  {
    const char *szName;
    size_t nSent;
    int64_t nExpected;
  };
  const Case lCases[] = {
      {"exactly the size", 192, 192},
      {"shorter than the buffer", 100, -1},
      {"longer than the buffer", 300, -1},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    std::vector<uint8_t> vSent(c.nSent);
    for (size_t i = 0; i < vSent.size(); ++i)
      vSent[i] = uint8_t(i * 7 + 1);
    EXPECT_EQ(oSender.SendTo(oTarget, vSent.data(), (int64_t)vSent.size(), 0), (int64_t)vSent.size());
    std::vector<uint8_t> vBuffer(192);
    EXPECT_EQ(oReceiver.ReceiveFrom(vBuffer.data(), 192), c.nExpected);
    if (c.nExpected == 192) {
      EXPECT_EQ(vBuffer, vSent);
    }
  }
}

TEST(OzmVFSSocket, HandleLessAndClosedSocketsAnswerSafely)
{
  OzmVFSSocket_c o(NetworkAddress(nullptr, 0, "127.0.0.1"));
  EXPECT_EQ(o.GetPendingError(), 1);
  EXPECT_EQ(o.GetBytesAvailable(), 0);
  EXPECT_EQ(o.SendAll("x", 1, 1), 0);
  int32_t nCode = 0;
  EXPECT_EQ(o.Send("x", 1, &nCode), -1);
  EXPECT_EQ(nCode, 10038);
  ASSERT_TRUE(o.Listen(1));
  o.Close();
  EXPECT_EQ(o.GetHandle(), OzmVFSSocket_c::kNoHandle);
  EXPECT_EQ(o.GetState(), OzmVFSSocket_c::eState_Unusable);

  // A socket adopted from a bad handle records its failure and is unusable.
  OzmVFSSocket_c oAdopted(NetworkAddress(nullptr, 0, "127.0.0.1"), NetworkAddress(nullptr, 0, "127.0.0.1"),
                          1000000);
  EXPECT_EQ(oAdopted.GetState(), OzmVFSSocket_c::eState_Unusable);
  EXPECT_EQ(ErrorText(oAdopted), "Unable to set nodelay:10038: Socket operation on nonsocket.");
  oAdopted.SetState(OzmVFSSocket_c::eState_Unusable);
}

TEST(OzmVFSSocket, SelectSetsHoldAtMost64DistinctHandles)
{
  OzmVFSSocketSet_s oSet;
  EXPECT_FALSE(oSet.Add(OzmVFSSocket_c::kNoHandle));
  for (int32_t h = 0; h < OzmVFSSocketSet_s::kMaxSockets; ++h)
    EXPECT_TRUE(oSet.Add(1000 + h));
  EXPECT_FALSE(oSet.Add(2000));
  oSet.Clear();
  EXPECT_TRUE(oSet.Add(5));
  EXPECT_FALSE(oSet.Add(5));

  // Readiness: an empty connection is writable, not readable; a time-out answers 0.
  LoopbackPair o;
  OzmVFSSocketSet_s oRead, oWrite;
  oRead.Add(o.pServer->GetHandle());
  oWrite.Add(o.pServer->GetHandle());
  int32_t nCode = 0;
  EXPECT_EQ(OzmVFSSocket_Select(&oRead, &oWrite, nullptr, 1000, &nCode), 1);
  EXPECT_EQ(oRead.nCount, 0);
  EXPECT_EQ(oWrite.nCount, 1);
  oRead.Clear();
  oRead.Add(o.pServer->GetHandle());
  EXPECT_EQ(OzmVFSSocket_Select(&oRead, nullptr, nullptr, 0, &nCode), 0);
  // A listener with a connection waiting is readable.
  OzmVFSSocket_c oLate(NetworkAddress(nullptr, PortOf(*o.pListener), "127.0.0.1"));
  EXPECT_GE(oLate.Connect(2, false), 0);
  EXPECT_TRUE(WaitReady(o.pListener->GetHandle(), false));
}
