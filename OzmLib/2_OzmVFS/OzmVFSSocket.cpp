#include "2_OzmVFS/OzmVFSSocket.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "2_Misc/OzmSystem.h"
#include "linux/OzmLinuxSockets.h"

namespace {

std::atomic<uint32_t> g_uSocketSerial{0};

constexpr int32_t kWaitSliceMs = 100;

// Milliseconds since an arbitrary origin; only differences are used.
int64_t NowMs()
{
  return (int64_t)(OzmTime_GetPerformanceCounter() / 1000000);
}

// Waits up to nMilliseconds for the events; the returned events, 0 on time-out, -1 on failure (errno).
int WaitFor(int hSocket, short nEvents, int nMilliseconds)
{
  pollfd oPoll{hSocket, nEvents, 0};
  const int nResult = poll(&oPoll, 1, nMilliseconds);
  if (nResult <= 0) return nResult;
  return oPoll.revents;
}

bool IsWouldBlock(int nErrno)
{
  return nErrno == EAGAIN || nErrno == EWOULDBLOCK;
}

} // namespace

OzmVFSSocket_c::OzmVFSSocket_c(const NetworkAddress &rLocal)
    : m_oLocal(rLocal), m_oRemote(rLocal), m_uSerial(g_uSocketSerial.fetch_add(1) + 1)
{}

OzmVFSSocket_c::OzmVFSSocket_c(const NetworkAddress &rLocal, const NetworkAddress &rRemote, int32_t hSocket)
    : m_hSocket(hSocket < 0 ? kNoHandle : hSocket), m_oLocal(rLocal), m_oRemote(rRemote),
      m_uSerial(g_uSocketSerial.fetch_add(1) + 1)
{
  if (m_hSocket == kNoHandle) return;
  m_uState = eState_Connected;
  if (!PrepareStream()) m_uState = eState_Unusable;
}

OzmVFSSocket_c::~OzmVFSSocket_c()
{
  CloseHandle();
}

void OzmVFSSocket_c::Fail(const char *szContext)
{
  SetError(szContext, ozm::GetLastSocketError());
}

void OzmVFSSocket_c::CloseHandle()
{
  if (m_hSocket == kNoHandle) return;
  if (m_uState & eState_Connected) shutdown(m_hSocket, SHUT_RDWR);
  // Winsock never blocks a non-blocking socket's close for its linger time; Linux would, until the peer
  // acknowledged. Without lingering the close returns at once and the rest still goes out.
  const int nFlags = fcntl(m_hSocket, F_GETFL);
  if (nFlags >= 0 && (nFlags & O_NONBLOCK)) {
    linger oOff{0, 0};
    setsockopt(m_hSocket, SOL_SOCKET, SO_LINGER, &oOff, sizeof oOff);
  }
  close(m_hSocket);
  m_hSocket = kNoHandle;
}

bool OzmVFSSocket_c::CreateHandle(int nType, const char *szContext)
{
  CloseHandle(); // a second set-up never leaks the first handle
  m_uState = eState_Unusable;
  m_hSocket = socket(AF_INET, nType | SOCK_CLOEXEC, 0);
  if (m_hSocket < 0) {
    m_hSocket = kNoHandle;
    Fail(szContext);
    return false;
  }
  return true;
}

bool OzmVFSSocket_c::Bind()
{
  const sockaddr_in &rAddress = m_oLocal.GetSocketAddress();
  if (bind(m_hSocket, reinterpret_cast<const sockaddr *>(&rAddress), sizeof rAddress) != 0) {
    Fail("Unable to bind socket");
    return false;
  }
  return true;
}

bool OzmVFSSocket_c::SetLinger(int32_t nSeconds)
{
  linger oLinger{nSeconds > 0 ? 1 : 0, nSeconds};
  if (setsockopt(m_hSocket, SOL_SOCKET, SO_LINGER, &oLinger, sizeof oLinger) != 0) {
    Fail("Unable to enable/disable lingering");
    return false;
  }
  return true;
}

bool OzmVFSSocket_c::PrepareStream()
{
  return SetNoDelay(true) && SetNonBlocking(true) && SetLinger(1);
}

bool OzmVFSSocket_c::SetNoDelay(bool isOn)
{
  const int nValue = isOn ? 1 : 0;
  if (setsockopt(m_hSocket, IPPROTO_TCP, TCP_NODELAY, &nValue, sizeof nValue) != 0) {
    Fail("Unable to set nodelay");
    return false;
  }
  return true;
}

bool OzmVFSSocket_c::SetNonBlocking(bool isOn)
{
  const int nFlags = fcntl(m_hSocket, F_GETFL);
  if (nFlags < 0 || fcntl(m_hSocket, F_SETFL, isOn ? (nFlags | O_NONBLOCK) : (nFlags & ~O_NONBLOCK)) != 0) {
    Fail("Unable to set nonblocking mode");
    return false;
  }
  return true;
}

bool OzmVFSSocket_c::Listen(int32_t nBacklog)
{
  if (!CreateHandle(SOCK_STREAM, "Unable to create socket")) return false;
  // Lets a port whose earlier connections still linger in TIME_WAIT be bound again, as Winsock does; a
  // port with a live listener still refuses.
  const int nReuse = 1;
  setsockopt(m_hSocket, SOL_SOCKET, SO_REUSEADDR, &nReuse, sizeof nReuse);
  if (!Bind()) return false;
  if (m_oLocal.GetPort() == 0) {
    sockaddr_in oBound{};
    socklen_t nLength = sizeof oBound;
    if (getsockname(m_hSocket, reinterpret_cast<sockaddr *>(&oBound), &nLength) != 0) {
      Fail("Unable to query port number on bound socket");
      return false;
    }
    m_oLocal.GetRecord().oSocketAddress.sin_port = oBound.sin_port;
  }
  if (!SetNonBlocking(true) || !SetNoDelay(true) || !SetLinger(1)) return false;
  if (listen(m_hSocket, nBacklog) != 0) {
    Fail("Unable to perform listen");
    return false;
  }
  m_uState = eState_Connected;
  return true;
}

int32_t OzmVFSSocket_c::ConnectAsync(bool isBindFirst)
{
  if (!CreateHandle(SOCK_STREAM, "Unable to create socket")) return -1;
  if (isBindFirst && !Bind()) return -1;
  if (!PrepareStream()) return -1;
  m_uState = eState_Connecting;
  const sockaddr_in &rRemote = m_oRemote.GetSocketAddress();
  int nResult;
  do
    nResult = connect(m_hSocket, reinterpret_cast<const sockaddr *>(&rRemote), sizeof rRemote);
  while (nResult != 0 && errno == EINTR);
  if (nResult == 0) {
    m_uState = eState_Connected;
    return 0;
  }
  if (errno == EINPROGRESS || IsWouldBlock(errno)) return 1;
  Fail("Unable to connect");
  m_uState = eState_Unusable;
  return -1;
}

int32_t OzmVFSSocket_c::Connect(int32_t nTimeoutSeconds, bool isBindFirst)
{
  const int32_t nResult = ConnectAsync(isBindFirst);
  if (nResult != 1) return nResult;
  const int64_t nStart = NowMs();
  for (;;) {
    const int nEvents = WaitFor(m_hSocket, POLLOUT, kWaitSliceMs);
    if (nEvents < 0) {
      if (errno == EINTR) continue;
      Fail("Unable to connect, select() returned an error");
      m_uState = eState_Unusable;
      return -1;
    }
    if (nEvents > 0) {
      // A refused or failed connect shows as writable with an error pending (the exception set of
      // Winsock): the pending error decides.
      int nError = 0;
      socklen_t nLength = sizeof nError;
      if (getsockopt(m_hSocket, SOL_SOCKET, SO_ERROR, &nError, &nLength) != 0) {
        Fail("Unable to connect. getsockopt() returned error, unable to determine cause");
        m_uState = eState_Unusable;
        return -1;
      }
      if (nError != 0 || !(nEvents & POLLOUT)) {
        SetError("Unable to connect", nError ? ozm::SocketErrorFromErrno(nError) : kOzmWSAENOTCONN);
        m_uState = eState_Unusable;
        return -1;
      }
      m_uState = eState_Connected;
      return 1;
    }
    if ((NowMs() - nStart) / 1000 >= nTimeoutSeconds) {
      SetError("Unable to connect, timeout", kOzmWSAEWOULDBLOCK);
      m_uState = eState_Unusable;
      return -1;
    }
  }
}

int64_t OzmVFSSocket_c::SendAll(const void *pBytes, int64_t nLength, int32_t nTimeoutSeconds)
{
  if (!pBytes || nLength <= 0 || m_hSocket == kNoHandle) return 0;
  const uint8_t *p = static_cast<const uint8_t *>(pBytes);
  const int64_t nStart = NowMs();
  int64_t nSent = 0;
  while (nSent < nLength) {
    const ssize_t n = send(m_hSocket, p + nSent, (size_t)(nLength - nSent), MSG_NOSIGNAL);
    if (n > 0) {
      nSent += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || !IsWouldBlock(errno)) break;
    if (NowMs() - nStart > (int64_t)nTimeoutSeconds * 1000) break;
    WaitFor(m_hSocket, POLLOUT, kWaitSliceMs);
  }
  return nSent;
}

int64_t OzmVFSSocket_c::Send(const void *pBytes, int64_t nLength, int32_t *pErrorCode)
{
  ssize_t n;
  do
    n = send(m_hSocket, pBytes, nLength > 0 ? (size_t)nLength : 0, MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
  if (pErrorCode) *pErrorCode = n < 0 ? ozm::GetLastSocketError() : 0;
  return n;
}

int64_t OzmVFSSocket_c::ReceiveOnce(void *pBuffer, int64_t nLength, int32_t *pErrorCode)
{
  ssize_t n;
  do
    n = recv(m_hSocket, pBuffer, nLength > 0 ? (size_t)nLength : 0, 0);
  while (n < 0 && errno == EINTR);
  if (pErrorCode) *pErrorCode = n < 0 ? ozm::GetLastSocketError() : 0;
  return n;
}

int64_t OzmVFSSocket_c::Receive(void *pBuffer, int64_t nLength)
{
  if (!pBuffer || nLength <= 0) return 0;
  uint8_t *p = static_cast<uint8_t *>(pBuffer);
  int64_t nRead = 0;
  while (nRead < nLength) {
    const ssize_t n = recv(m_hSocket, p + nRead, (size_t)(nLength - nRead), 0);
    if (n > 0) {
      nRead += n;
      continue;
    }
    if (n == 0) {
      SetError("Connection reset by other side", 0);
      return -1;
    }
    if (errno == EINTR) continue;
    if (IsWouldBlock(errno)) break;
    Fail("Unknown error, socket invalid");
    return -1;
  }
  return nRead;
}

bool OzmVFSSocket_c::OpenDatagram()
{
  if (!CreateHandle(SOCK_DGRAM, "Unable to create DGRAM socket")) return false;
  int nOn = 1;
  int nRead = 0;
  socklen_t nLength = sizeof nRead;
  if (setsockopt(m_hSocket, SOL_SOCKET, SO_BROADCAST, &nOn, sizeof nOn) != 0 ||
      getsockopt(m_hSocket, SOL_SOCKET, SO_BROADCAST, &nRead, &nLength) != 0 || nRead == 0) {
    Fail("Unable to enable broadcast");
    return false;
  }
  return Bind();
}

int64_t OzmVFSSocket_c::SendTo(const NetworkAddress &rRemote, const void *pBytes, int64_t nLength,
                               int32_t nTimeoutSeconds)
{
  if (!pBytes || nLength <= 0 || m_hSocket == kNoHandle) return 0;
  if (nTimeoutSeconds <= 0) nTimeoutSeconds = 10;
  const sockaddr_in &rTarget = rRemote.GetSocketAddress();
  const uint8_t *p = static_cast<const uint8_t *>(pBytes);
  const int64_t nStart = NowMs();
  int64_t nSent = 0;
  while (nSent < nLength) {
    const ssize_t n = sendto(m_hSocket, p + nSent, (size_t)(nLength - nSent), MSG_NOSIGNAL,
                             reinterpret_cast<const sockaddr *>(&rTarget), sizeof rTarget);
    if (n > 0) {
      nSent += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || !IsWouldBlock(errno)) break;
    if (NowMs() - nStart > (int64_t)nTimeoutSeconds * 1000) break;
    WaitFor(m_hSocket, POLLOUT, kWaitSliceMs);
  }
  return nSent;
}

int64_t OzmVFSSocket_c::ReceiveFrom(void *pBuffer, int64_t nSize, sockaddr_in *pFrom)
{
  if (!pBuffer || nSize <= 0) return -1;
  sockaddr_in oFrom{};
  socklen_t nFromLength = sizeof oFrom;
  // MSG_TRUNC answers a longer datagram's real length, so it is refused instead of taken cut.
  ssize_t n;
  do
    n = recvfrom(m_hSocket, pBuffer, (size_t)nSize, MSG_TRUNC, reinterpret_cast<sockaddr *>(&oFrom),
                 &nFromLength);
  while (n < 0 && errno == EINTR);
  if (n < 0) return ozm::GetLastSocketError() == kOzmWSAECONNRESET ? 0 : -1;
  if (pFrom) *pFrom = oFrom;
  return n == nSize ? nSize : -1;
}

int32_t OzmVFSSocket_c::GetPendingError()
{
  if (m_hSocket == kNoHandle) return 1;
  int nError = 0;
  socklen_t nLength = sizeof nError;
  if (getsockopt(m_hSocket, SOL_SOCKET, SO_ERROR, &nError, &nLength) != 0) return -1;
  return ozm::SocketErrorFromErrno(nError);
}

int64_t OzmVFSSocket_c::GetBytesAvailable()
{
  int nCount = 0;
  if (m_hSocket == kNoHandle || ioctl(m_hSocket, FIONREAD, &nCount) != 0) return 0;
  return nCount;
}

void OzmVFSSocket_c::Close()
{
  CloseHandle();
  m_uState = eState_Unusable;
}

int32_t OzmVFSSocket_c::Accept(NetworkAddressRecord &rPeer, int32_t *pErrorCode)
{
  sockaddr_in oPeer{};
  socklen_t nLength = sizeof oPeer;
  int hSocket;
  do
    hSocket = accept4(m_hSocket, reinterpret_cast<sockaddr *>(&oPeer), &nLength, SOCK_CLOEXEC);
  while (hSocket < 0 && errno == EINTR);
  if (hSocket < 0) {
    if (pErrorCode) *pErrorCode = ozm::GetLastSocketError();
    return kNoHandle;
  }
  if (pErrorCode) *pErrorCode = 0;
  rPeer = NetworkAddressRecord();
  rPeer.oSocketAddress = oPeer;
  return hSocket;
}

// ---------------------------------------------------------------------------------------------------------------
// Readiness wait

bool OzmVFSSocketSet_s::Add(int32_t hSocket)
{
  if (hSocket < 0 || nCount >= kMaxSockets || Contains(hSocket)) return false;
  ahSocket[nCount++] = hSocket;
  return true;
}

bool OzmVFSSocketSet_s::Contains(int32_t hSocket) const
{
  for (int32_t i = 0; i < nCount; ++i)
    if (ahSocket[i] == hSocket) return true;
  return false;
}

int32_t OzmVFSSocket_Select(OzmVFSSocketSet_s *pRead, OzmVFSSocketSet_s *pWrite, OzmVFSSocketSet_s *pExcept,
                            int32_t nTimeoutMilliseconds, int32_t *pErrorCode)
{
  if (pErrorCode) *pErrorCode = 0;
  OzmVFSSocketSet_s *const apSets[3] = {pRead, pWrite, pExcept};
  const short anEvents[3] = {POLLIN, POLLOUT, POLLPRI};
  pollfd aPoll[3 * OzmVFSSocketSet_s::kMaxSockets];
  int nPoll = 0;
  for (int s = 0; s < 3; ++s) {
    if (!apSets[s]) continue;
    for (int32_t i = 0; i < apSets[s]->nCount; ++i) {
      const int32_t h = apSets[s]->ahSocket[i];
      int j = 0;
      while (j < nPoll && aPoll[j].fd != h)
        ++j;
      if (j == nPoll) aPoll[nPoll++] = pollfd{h, 0, 0};
      aPoll[j].events |= anEvents[s];
    }
  }

  const int nResult = poll(aPoll, (nfds_t)nPoll, nTimeoutMilliseconds < 0 ? -1 : nTimeoutMilliseconds);
  if (nResult < 0) {
    if (errno == EINTR)
      nPoll = 0; // counts as a time-out: the caller looks again
    else {
      if (pErrorCode) *pErrorCode = ozm::GetLastSocketError();
      return -1;
    }
  }
  for (int j = 0; j < nPoll; ++j)
    if (aPoll[j].revents & POLLNVAL) { // as Winsock: a set with a non-socket fails the whole wait
      if (pErrorCode) *pErrorCode = kOzmWSAENOTSOCK;
      return -1;
    }

  int32_t nReady = 0;
  for (int s = 0; s < 3; ++s) {
    OzmVFSSocketSet_s *pSet = apSets[s];
    if (!pSet) continue;
    int32_t nKept = 0;
    for (int32_t i = 0; i < pSet->nCount; ++i) {
      const int32_t h = pSet->ahSocket[i];
      short nEvents = 0;
      for (int j = 0; j < nPoll; ++j)
        if (aPoll[j].fd == h) nEvents = aPoll[j].revents;
      bool isReady;
      if (s == 0)
        isReady = (nEvents & (POLLIN | POLLHUP | POLLERR)) != 0;
      else if (s == 1)
        isReady = (nEvents & POLLOUT) && !(nEvents & POLLERR);
      else
        isReady = (nEvents & (POLLERR | POLLPRI)) != 0;
      if (isReady) pSet->ahSocket[nKept++] = h;
    }
    pSet->nCount = nKept;
    nReady += nKept;
  }
  return nReady;
}

bool OzmVFSNetwork_Startup()
{
  return true;
}

void OzmVFSNetwork_Cleanup() {}
