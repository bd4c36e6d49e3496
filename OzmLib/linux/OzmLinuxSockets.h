#pragma once
// Socket error numbers. The network layer records socket failures with the Winsock numbers, for which
// OzmVFS_GetSocketErrorText has its texts; the Linux calls report errno or EAI_* values, which are
// translated here before anything is recorded.

#include <cstdint>

constexpr int32_t kOzmWSAEINTR = 10004;
constexpr int32_t kOzmWSAEINVAL = 10022;
constexpr int32_t kOzmWSAEWOULDBLOCK = 10035;
constexpr int32_t kOzmWSAEINPROGRESS = 10036;
constexpr int32_t kOzmWSAENOTSOCK = 10038;
constexpr int32_t kOzmWSAEMSGSIZE = 10040;
constexpr int32_t kOzmWSAEADDRINUSE = 10048;
constexpr int32_t kOzmWSAECONNABORTED = 10053;
constexpr int32_t kOzmWSAECONNRESET = 10054;
constexpr int32_t kOzmWSAENOTCONN = 10057;
constexpr int32_t kOzmWSAETIMEDOUT = 10060;
constexpr int32_t kOzmWSAECONNREFUSED = 10061;
constexpr int32_t kOzmWSAHOST_NOT_FOUND = 11001;
constexpr int32_t kOzmWSATRY_AGAIN = 11002;
constexpr int32_t kOzmWSANO_RECOVERY = 11003;
constexpr int32_t kOzmWSANO_DATA = 11004;

namespace ozm {

// errno to the Winsock number; 0 stays 0, a value without counterpart is passed on unchanged.
int32_t SocketErrorFromErrno(int nErrno);
// A getaddrinfo result (EAI_*) to the Winsock number; EAI_SYSTEM takes errno.
int32_t SocketErrorFromAddrInfo(int nResult);
// errno of the calling thread, translated: the counterpart of WSAGetLastError.
int32_t GetLastSocketError();

} // namespace ozm
