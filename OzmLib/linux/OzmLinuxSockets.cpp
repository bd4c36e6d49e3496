#include "linux/OzmLinuxSockets.h"

#include <netdb.h>

#include <cerrno>

namespace ozm {

int32_t SocketErrorFromErrno(int nErrno)
{
  switch (nErrno) {
  case 0:
    return 0;
  case EINTR:
    return kOzmWSAEINTR;
  case EPERM:
  case EACCES:
    return 10013;
  case EFAULT:
    return 10014;
  case EINVAL:
    return kOzmWSAEINVAL;
  case EMFILE:
  case ENFILE:
    return 10024;
#if EWOULDBLOCK != EAGAIN
  case EWOULDBLOCK:
#endif
  case EAGAIN:
    return kOzmWSAEWOULDBLOCK;
  case EINPROGRESS:
    return kOzmWSAEINPROGRESS;
  case EALREADY:
    return 10037;
  case EBADF:
  case ENOTSOCK:
    return kOzmWSAENOTSOCK;
  case EDESTADDRREQ:
    return 10039;
  case EMSGSIZE:
    return kOzmWSAEMSGSIZE;
  case EPROTOTYPE:
    return 10041;
  case ENOPROTOOPT:
    return 10042;
  case EPROTONOSUPPORT:
    return 10043;
  case ESOCKTNOSUPPORT:
    return 10044;
  case EOPNOTSUPP:
    return 10045;
  case EPFNOSUPPORT:
    return 10046;
  case EAFNOSUPPORT:
    return 10047;
  case EADDRINUSE:
    return kOzmWSAEADDRINUSE;
  case EADDRNOTAVAIL:
    return 10049;
  case ENETDOWN:
    return 10050;
  case ENETUNREACH:
    return 10051;
  case ENETRESET:
    return 10052;
  case ECONNABORTED:
    return kOzmWSAECONNABORTED;
  case ECONNRESET:
  case EPIPE: // writing to a connection the peer has closed: Winsock reports a reset there
    return kOzmWSAECONNRESET;
  case ENOBUFS:
  case ENOMEM:
    return 10055;
  case EISCONN:
    return 10056;
  case ENOTCONN:
    return kOzmWSAENOTCONN;
  case ESHUTDOWN:
    return 10058;
  case ETIMEDOUT:
    return kOzmWSAETIMEDOUT;
  case ECONNREFUSED:
    return kOzmWSAECONNREFUSED;
  case EHOSTDOWN:
    return 10064;
  case EHOSTUNREACH:
    return 10065;
  default:
    return nErrno;
  }
}

int32_t SocketErrorFromAddrInfo(int nResult)
{
  switch (nResult) {
  case 0:
    return 0;
  case EAI_NONAME:
    return kOzmWSAHOST_NOT_FOUND;
  case EAI_AGAIN:
    return kOzmWSATRY_AGAIN;
  case EAI_NODATA:
    return kOzmWSANO_DATA;
  case EAI_FAMILY:
    return 10047;
  case EAI_SOCKTYPE:
    return 10044;
  case EAI_MEMORY:
    return 10055;
  case EAI_SYSTEM:
    return SocketErrorFromErrno(errno);
  default:
    return kOzmWSANO_RECOVERY;
  }
}

int32_t GetLastSocketError()
{
  return SocketErrorFromErrno(errno);
}

} // namespace ozm
