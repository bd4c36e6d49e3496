#pragma once
// One TCP stream or UDP datagram socket of the communication thread: creation, bind, listen, connects
// (asynchronous or with a time-out) and reads and writes that never block. Every failure is recorded
// in the socket's own error record (message, code and the code's text, Winsock numbering) and the
// owner looks there; nothing throws. A socket whose error text is set counts as broken.
//
// Also the process's socket-library start-up and clean-up, a readiness wait over sets of at most 64
// sockets, and accept. Writes never raise SIGPIPE.
//
// A socket belongs to the communication thread; only the loopback wake-up client is written from
// other threads. The serial counter is the only state shared between sockets.

#include <cstdint>

#include "2_OzmVFS/OzmVFSAddress.h"
#include "2_OzmVFS/OzmVFSThread.h"

class OzmVFSSocket_c : public OzmVFSThreadErrorHelper_c
{
public:
  static constexpr int32_t kNoHandle = -1;

  enum State_e : uint8_t
  {
    eState_Unusable = 0,
    eState_Connecting = 1,
    eState_Connected = 2, // connected or listening
  };

  // No handle; the local address is shared from rLocal, and so is the remote one.
  explicit OzmVFSSocket_c(const NetworkAddress &rLocal);
  // Adopts an accepted connection: no delay, non-blocking, lingering 1 s. Any failure leaves state 0
  // with the error recorded; a handle of kNoHandle gives state 0.
  OzmVFSSocket_c(const NetworkAddress &rLocal, const NetworkAddress &rRemote, int32_t hSocket);
  ~OzmVFSSocket_c() override; // shuts a connected or listening socket down, then closes it

  // Stream socket bound to the local address. A local port of 0 gets the system's choice, stored in
  // the local socket address (CompleteFromSocketAddress then reports it).
  bool Listen(int32_t nBacklog);
  // 0 connected at once (state 2), 1 in progress (state 1), -1 failure.
  int32_t ConnectAsync(bool isBindFirst);
  // ConnectAsync, then waits in 100 ms slices while fewer than nTimeoutSeconds whole seconds have
  // passed: 0 or 1 once connected (state 2), -1 on failure or time-out.
  int32_t Connect(int32_t nTimeoutSeconds, bool isBindFirst);
  // Sends until every byte is out, waiting for writability in 100 ms slices; stops on another error
  // or once more than nTimeoutSeconds have passed. Answers the bytes sent.
  int64_t SendAll(const void *pBytes, int64_t nLength, int32_t nTimeoutSeconds);
  // One send; *pErrorCode gets the error code (0 on success). Answers send's result. The packet caches
  // move their bytes through this and ReceiveOnce only, so a subclass can stand for a connection (tests
  // and fuzz drivers feed them bytes without a network).
  virtual int64_t Send(const void *pBytes, int64_t nLength, int32_t *pErrorCode);
  // One recv, for callers that record their own failures; *pErrorCode as for Send.
  virtual int64_t ReceiveOnce(void *pBuffer, int64_t nLength, int32_t *pErrorCode);
  // Reads until the buffer is full or the socket would block: the bytes read, -1 on error or when
  // the peer has closed. A null buffer or a length of 0 gives 0.
  int64_t Receive(void *pBuffer, int64_t nLength);
  // Datagram socket bound to the local address, broadcast allowed, blocking.
  bool OpenDatagram();
  // Sends to rRemote until every byte is out, waiting for writability up to nTimeoutSeconds (10 when
  // 0 or less). Answers the bytes sent.
  int64_t SendTo(const NetworkAddress &rRemote, const void *pBytes, int64_t nLength, int32_t nTimeoutSeconds);
  // One datagram: nSize when exactly nSize bytes came (a shorter or longer one is -1), 0 on a
  // connection-reset error, -1 otherwise. pFrom (may be null) gets the sender's socket address.
  int64_t ReceiveFrom(void *pBuffer, int64_t nSize, sockaddr_in *pFrom = nullptr);
  // The pending error (0 none); 1 without a handle, -1 when it cannot be read.
  int32_t GetPendingError();
  int64_t GetBytesAvailable(); // 0 on failure
  bool SetNoDelay(bool isOn);
  bool SetNonBlocking(bool isOn);
  void Close(); // as the destructor; the socket is then without handle and unusable

  // accept on a listening socket: the new handle and the peer's socket address in rPeer, or
  // kNoHandle with the error code in *pErrorCode. Nothing is recorded on this socket.
  int32_t Accept(NetworkAddressRecord &rPeer, int32_t *pErrorCode);

  int32_t GetHandle() const { return m_hSocket; }
  uint8_t GetState() const { return m_uState; }
  void SetState(uint8_t uState) { m_uState = uState; } // the owner marks a completed async connect
  uint32_t GetSerial() const { return m_uSerial; }
  NetworkAddress &GetLocalAddress() { return m_oLocal; }
  NetworkAddress &GetRemoteAddress() { return m_oRemote; }

private:
  bool CreateHandle(int nType, const char *szContext);
  bool Bind(); // to the local address
  bool SetLinger(int32_t nSeconds);
  bool PrepareStream(); // no delay, non-blocking, lingering 1 s
  void CloseHandle();
  void Fail(const char *szContext); // SetError with the calling thread's last socket error

  int32_t m_hSocket = kNoHandle;
  NetworkAddress m_oLocal;
  NetworkAddress m_oRemote;
  uint8_t m_uState = eState_Unusable;
  uint32_t m_uSerial;
};

// A socket set of the readiness wait: at most 64 handles, each once.
struct OzmVFSSocketSet_s
{
  static constexpr int32_t kMaxSockets = 64;

  bool Add(int32_t hSocket); // false when full, already there, or kNoHandle
  bool Contains(int32_t hSocket) const;
  void Clear() { nCount = 0; }

  int32_t nCount = 0;
  int32_t ahSocket[kMaxSockets] = {};
};

// Waits until a socket of the sets is ready, or nTimeoutMilliseconds (negative: no limit). The sets
// (any may be null) keep only their ready sockets: readable (data, a closed or reset connection, or a
// connection to accept), writable, or with a pending error in the exception set (a failed
// asynchronous connect shows there). A socket with a pending error is never writable. Answers the
// count of ready entries, 0 on time-out, -1 on failure with the code in *pErrorCode.
int32_t OzmVFSSocket_Select(OzmVFSSocketSet_s *pRead, OzmVFSSocketSet_s *pWrite, OzmVFSSocketSet_s *pExcept,
                            int32_t nTimeoutMilliseconds, int32_t *pErrorCode);

// Socket-library start-up and clean-up; nothing to do on this platform.
bool OzmVFSNetwork_Startup();
void OzmVFSNetwork_Cleanup();
