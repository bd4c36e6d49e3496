#pragma once
// The IPv4 endpoint of the networking code: host name, dotted address text, port and the ready-made
// socket address, resolved once when the object is built. Copies share one counted record. Nothing
// throws: a failure is kept in the address's own error record, and a failed address keeps port -1.

#include <netinet/in.h>

#include <cstdint>
#include <memory>

#include "2_OzmVFS/OzmVFSThread.h"

// Fields in this order; the socket-address part is what accept and getsockname fill.
struct NetworkAddressRecord
{
  char szHostName[256]; // NUL-terminated; empty until filled
  char szAddress[20];   // dotted IPv4 text, NUL-terminated; empty until filled
  int32_t nPort;        // host byte order; -1 until resolution succeeds
  sockaddr_in oSocketAddress;

  NetworkAddressRecord(); // empty texts, port -1, zero socket address
};
static_assert(sizeof(sockaddr_in) == 16);
static_assert(sizeof(NetworkAddressRecord) == 296);

class NetworkAddress : public OzmVFSThreadErrorHelper_c
{
public:
  // Resolves at once; GetErrorCode() == 0 and no error text when it worked. A host of digits and dots
  // is its own address text; a null or empty host without an address text is the local host name; a
  // known address text is converted without any name lookup.
  NetworkAddress(const char *szHost, int32_t nPort, const char *szAddress);
  NetworkAddress(const NetworkAddress &rOther); // shares the record; the error record starts empty
  explicit NetworkAddress(const NetworkAddressRecord &rRecord); // a copy in a record of its own
  ~NetworkAddress() override;
  NetworkAddress &operator=(const NetworkAddress &) = delete;

  // For a record that came from the system: an empty address text becomes the dotted form of the
  // socket address ("UNKNOWN" when that fails), an empty host name then the address text; the port
  // always becomes the socket address's port.
  void CompleteFromSocketAddress();

  // Every character a digit or '.'; an empty or null text counts as numeric.
  static bool IsNumericHost(const char *szText);
  // Same port, and either the same non-empty host names or else the same address texts (exact).
  bool Equals(const NetworkAddress &rOther) const;
  static void MakeBroadcastAddress(NetworkAddressRecord &rRecord, int32_t nPort);

  // The shared record: a change through one copy is seen by all of them.
  NetworkAddressRecord &GetRecord() const { return *m_pRecord; }
  const char *GetHostName() const { return m_pRecord->szHostName; }
  const char *GetAddressText() const { return m_pRecord->szAddress; }
  int32_t GetPort() const { return m_pRecord->nPort; }
  const sockaddr_in &GetSocketAddress() const { return m_pRecord->oSocketAddress; }

private:
  void Resolve(const char *szHost, int32_t nPort, const char *szAddress);

  std::shared_ptr<NetworkAddressRecord> m_pRecord; // never null; the last copy frees it
};
