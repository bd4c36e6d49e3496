#include "2_OzmVFS/OzmVFSAddress.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "linux/OzmLinuxSockets.h"

namespace {

constexpr int32_t kResolveError = 11; // the code every failed resolution is recorded with

// Copies a text that is known to fit, with its terminator.
void CopyFitting(char *pField, const char *szText)
{
  memcpy(pField, szText, strlen(szText) + 1);
}

// The characters inet_addr takes in its dotted, octal and hexadecimal forms. Anything else (glibc
// also accepts a blank and whatever follows it) would end up in the address text unchecked.
bool HasAddressCharactersOnly(const char *szText)
{
  for (const char *p = szText; *p; ++p) {
    const char c = *p;
    const bool isHex = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!(c >= '0' && c <= '9') && c != '.' && c != 'x' && c != 'X' && !isHex) return false;
  }
  return true;
}

} // namespace

NetworkAddressRecord::NetworkAddressRecord() : szHostName{}, szAddress{}, nPort(-1), oSocketAddress{} {}

NetworkAddress::NetworkAddress(const char *szHost, int32_t nPort, const char *szAddress)
    : m_pRecord(std::make_shared<NetworkAddressRecord>())
{
  Resolve(szHost, nPort, szAddress);
}

NetworkAddress::NetworkAddress(const NetworkAddress &rOther)
    : OzmVFSThreadErrorHelper_c(), m_pRecord(rOther.m_pRecord)
{}

NetworkAddress::NetworkAddress(const NetworkAddressRecord &rRecord)
    : m_pRecord(std::make_shared<NetworkAddressRecord>(rRecord))
{
  // A record filled by the system may lack terminators.
  m_pRecord->szHostName[sizeof rRecord.szHostName - 1] = 0;
  m_pRecord->szAddress[sizeof rRecord.szAddress - 1] = 0;
}

NetworkAddress::~NetworkAddress() = default;

void NetworkAddress::Resolve(const char *szHost, int32_t nPort, const char *szAddress)
{
  NetworkAddressRecord &r = *m_pRecord;
  // The socket address holds 16 bits: a larger port would silently become another one.
  if (nPort < 0 || nPort > 65535) {
    SetError("Invalid port number", kOzmWSAEINVAL);
    return;
  }

  const bool hasHost = szHost && *szHost;
  bool hasAddress = szAddress && *szAddress;
  if (hasHost) {
    if (IsNumericHost(szHost)) {
      szAddress = szHost;
      hasAddress = true;
    }
    // A longer name would be cut into another name.
    if (strlen(szHost) >= sizeof r.szHostName) {
      SetError("Unable to resolve hostname into ipaddress", kResolveError);
      return;
    }
    CopyFitting(r.szHostName, szHost);
  } else if (!hasAddress) {
    if (gethostname(r.szHostName, sizeof r.szHostName) != 0) {
      const int32_t nCode = ozm::GetLastSocketError();
      r.szHostName[0] = 0;
      SetError("Unable to get local hostname", nCode);
      return;
    }
    r.szHostName[sizeof r.szHostName - 1] = 0;
  }

  if (r.szHostName[0] == 0 || hasAddress) {
    const char *szText = hasAddress ? szAddress : "";
    if (strlen(szText) >= sizeof r.szAddress || !HasAddressCharactersOnly(szText)) {
      SetError("Unable to resolve from HostAddress", kResolveError);
      return;
    }
    CopyFitting(r.szAddress, szText);
    const in_addr_t uAddress = inet_addr(r.szAddress);
    if (uAddress == INADDR_NONE) {
      SetError("Unable to resolve from HostAddress", kResolveError);
      return;
    }
    r.oSocketAddress.sin_addr.s_addr = uAddress;
  } else {
    addrinfo oHints{};
    oHints.ai_family = AF_INET;
    oHints.ai_socktype = SOCK_STREAM;
    addrinfo *pList = nullptr;
    bool isFound = false;
    if (getaddrinfo(r.szHostName, nullptr, &oHints, &pList) == 0) {
      for (const addrinfo *p = pList; p && !isFound; p = p->ai_next) {
        if (p->ai_family != AF_INET || p->ai_addrlen < sizeof(sockaddr_in)) continue;
        const sockaddr_in *pEntry = reinterpret_cast<const sockaddr_in *>(p->ai_addr);
        const uint8_t *pBytes = reinterpret_cast<const uint8_t *>(&pEntry->sin_addr.s_addr);
        char szText[sizeof r.szAddress];
        snprintf(szText, sizeof szText, "%d.%d.%d.%d", pBytes[0], pBytes[1], pBytes[2], pBytes[3]);
        const in_addr_t uAddress = inet_addr(szText);
        if (uAddress == INADDR_NONE) continue;
        CopyFitting(r.szAddress, szText);
        r.oSocketAddress.sin_addr.s_addr = uAddress;
        isFound = true;
      }
      freeaddrinfo(pList);
    }
    if (!isFound) {
      SetError("Unable to resolve hostname into ipaddress", kResolveError);
      return;
    }
  }

  r.nPort = nPort;
  r.oSocketAddress.sin_family = AF_INET;
  r.oSocketAddress.sin_port = htons((uint16_t)nPort);
}

void NetworkAddress::CompleteFromSocketAddress()
{
  NetworkAddressRecord &r = *m_pRecord;
  if (r.szAddress[0] == 0) {
    if (!inet_ntop(AF_INET, &r.oSocketAddress.sin_addr, r.szAddress, sizeof r.szAddress))
      CopyFitting(r.szAddress, "UNKNOWN");
    if (r.szHostName[0] == 0) CopyFitting(r.szHostName, r.szAddress);
  }
  r.nPort = ntohs(r.oSocketAddress.sin_port);
}

bool NetworkAddress::IsNumericHost(const char *szText)
{
  if (!szText) return true;
  for (const char *p = szText; *p; ++p)
    if (!(*p >= '0' && *p <= '9') && *p != '.') return false;
  return true;
}

bool NetworkAddress::Equals(const NetworkAddress &rOther) const
{
  const NetworkAddressRecord &a = GetRecord();
  const NetworkAddressRecord &b = rOther.GetRecord();
  if (a.nPort != b.nPort) return false;
  if (a.szHostName[0] && b.szHostName[0] && strcmp(a.szHostName, b.szHostName) == 0) return true;
  return strcmp(a.szAddress, b.szAddress) == 0;
}

void NetworkAddress::MakeBroadcastAddress(NetworkAddressRecord &rRecord, int32_t nPort)
{
  CopyFitting(rRecord.szHostName, "255.255.255.255");
  CopyFitting(rRecord.szAddress, "255.255.255.255");
  rRecord.nPort = nPort;
  rRecord.oSocketAddress = sockaddr_in{};
  rRecord.oSocketAddress.sin_family = AF_INET;
  rRecord.oSocketAddress.sin_port = htons((uint16_t)nPort);
  rRecord.oSocketAddress.sin_addr.s_addr = INADDR_BROADCAST;
}
