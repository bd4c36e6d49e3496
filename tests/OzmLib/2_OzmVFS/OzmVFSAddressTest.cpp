#include "2_OzmVFS/OzmVFSAddress.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string ErrorText(const NetworkAddress &r)
{
  return r.GetErrorText() ? r.GetErrorText() : "";
}

} // namespace

TEST(OzmVFSAddress, ResolvesNumericAndNamedInputWithoutSurprises)
{
  struct Case
  {
    const char *szName;
    const char *szHost;
    int32_t nPort;
    const char *szAddress;
    const char *szExpectedHost;
    const char *szExpectedAddress;
  };
  const Case lCases[] = {
      {"dotted host is its own address text", "192.168.1.7", 5850, nullptr, "192.168.1.7", "192.168.1.7"},
      {"address text alone: no host name", nullptr, 5850, "127.0.0.1", "", "127.0.0.1"},
      {"empty host counts as none", "", 5851, "10.1.2.3", "", "10.1.2.3"},
      {"a name with an address text is not looked up", "render-node", 5852, "10.0.0.9", "render-node",
       "10.0.0.9"},
      {"dotted host wins over the address text", "10.9.9.9", 1, "10.0.0.1", "10.9.9.9", "10.9.9.9"},
      {"short inet_addr form is taken as given", nullptr, 0, "127.1", "", "127.1"},
      {"localhost from the hosts file", "localhost", 80, nullptr, "localhost", "127.0.0.1"},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    NetworkAddress o(c.szHost, c.nPort, c.szAddress);
    EXPECT_FALSE(o.HasError()) << ErrorText(o);
    EXPECT_EQ(o.GetErrorCode(), 0);
    EXPECT_STREQ(o.GetHostName(), c.szExpectedHost);
    EXPECT_STREQ(o.GetAddressText(), c.szExpectedAddress);
    EXPECT_EQ(o.GetPort(), c.nPort);
    EXPECT_EQ(o.GetSocketAddress().sin_family, AF_INET);
    EXPECT_EQ(ntohs(o.GetSocketAddress().sin_port), c.nPort);
    EXPECT_EQ(o.GetSocketAddress().sin_addr.s_addr, inet_addr(c.szExpectedAddress));
  }
}

TEST(OzmVFSAddress, RefusesBadInputWithPortMinusOne)
{
  struct Case
  {
    const char *szName;
    const char *szHost;
    int32_t nPort;
    const char *szAddress;
    int32_t nCode;
    const char *szTextStart;
  };
  const std::string sLongName(300, 'a');
  const Case lCases[] = {
      {"five parts", nullptr, 5850, "1.2.3.4.5", 11, "Unable to resolve from HostAddress:11: "},
      {"part above 255 as host", "300.1.1.1", 5850, nullptr, 11, "Unable to resolve from HostAddress:11: "},
      {"trailing text after a blank", nullptr, 5850, "127.0.0.1 evil", 11,
       "Unable to resolve from HostAddress"},
      {"address text too long for the record", nullptr, 5850, "127.000000000000000.1", 11,
       "Unable to resolve from HostAddress"},
      {"broadcast is not an address here", nullptr, 5850, "255.255.255.255", 11,
       "Unable to resolve from HostAddress"},
      {"host name too long for the record", sLongName.c_str(), 5850, nullptr, 11,
       "Unable to resolve hostname into ipaddress:11: "},
      {"port above 16 bits", nullptr, 70000, "127.0.0.1", 10022,
       "Invalid port number:10022: Invalid argument."},
      {"negative port", nullptr, -1, "127.0.0.1", 10022, "Invalid port number"},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    NetworkAddress o(c.szHost, c.nPort, c.szAddress);
    EXPECT_TRUE(o.HasError());
    EXPECT_EQ(o.GetErrorCode(), c.nCode);
    EXPECT_EQ(ErrorText(o).rfind(c.szTextStart, 0), 0u) << ErrorText(o);
    EXPECT_EQ(o.GetPort(), -1);
    EXPECT_EQ(o.GetSocketAddress().sin_port, 0);
  }
}

TEST(OzmVFSAddress, UnresolvableNameIsCode11)
{
  // One short attempt: the name does not exist whether or not a name server answers.
  setenv("RES_OPTIONS", "timeout:1 attempts:1", 1);
  NetworkAddress o("no-such-host.invalid", 5850, nullptr);
  EXPECT_EQ(o.GetErrorCode(), 11);
  EXPECT_EQ(ErrorText(o).rfind("Unable to resolve hostname into ipaddress", 0), 0u) << ErrorText(o);
  EXPECT_EQ(o.GetPort(), -1);
  EXPECT_STREQ(o.GetAddressText(), "");
}

TEST(OzmVFSAddress, NoHostMeansTheLocalHostName)
{
  char szName[256] = {};
  ASSERT_EQ(gethostname(szName, sizeof szName - 1), 0);
  NetworkAddress o(nullptr, 0, nullptr);
  EXPECT_STREQ(o.GetHostName(), szName);
  if (o.HasError()) { // a machine whose own name does not resolve
    EXPECT_EQ(o.GetErrorCode(), 11);
    EXPECT_EQ(o.GetPort(), -1);
  } else {
    EXPECT_EQ(o.GetPort(), 0);
    EXPECT_NE(inet_addr(o.GetAddressText()), INADDR_NONE);
  }
}

TEST(OzmVFSAddress, EqualsComparesPortThenNamesElseAddressTexts)
{
  struct Case
  {
    const char *szName;
    NetworkAddress a, b;
    bool isEqual;
  };
  const Case lCases[] = {
      {"other names, same text and port", {"alpha", 5850, "10.0.0.1"}, {"beta", 5850, "10.0.0.1"}, true},
      {"same name, other ports", {"alpha", 5850, "10.0.0.1"}, {"alpha", 5851, "10.0.0.1"}, false},
      {"same name, other texts", {"alpha", 5850, "10.0.0.1"}, {"alpha", 5850, "10.0.0.2"}, true},
      {"one name empty, same text", {nullptr, 5850, "10.0.0.1"}, {"alpha", 5850, "10.0.0.1"}, true},
      {"other names and texts", {"alpha", 5850, "10.0.0.1"}, {"beta", 5850, "10.0.0.2"}, false},
      {"case matters", {"Alpha", 5850, "10.0.0.1"}, {"alpha", 5850, "10.0.0.2"}, false},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    EXPECT_EQ(c.a.Equals(c.b), c.isEqual);
    EXPECT_EQ(c.b.Equals(c.a), c.isEqual);
  }
}

TEST(OzmVFSAddress, CopiesShareOneRecord)
{
  NetworkAddress *pFirst = new NetworkAddress(nullptr, 5850, "127.0.0.1");
  NetworkAddress oCopy(*pFirst);
  EXPECT_EQ(&oCopy.GetRecord(), &pFirst->GetRecord());
  pFirst->GetRecord().oSocketAddress.sin_port = htons(4242);
  delete pFirst; // the copy keeps the record alive
  EXPECT_EQ(ntohs(oCopy.GetSocketAddress().sin_port), 4242);
  EXPECT_STREQ(oCopy.GetAddressText(), "127.0.0.1");

  NetworkAddressRecord oRecord;
  oRecord.oSocketAddress.sin_port = htons(7);
  NetworkAddress oOwn(oRecord);
  EXPECT_NE(&oOwn.GetRecord(), &oRecord);
  EXPECT_EQ(oOwn.GetPort(), -1);
}

TEST(OzmVFSAddress, CompletesRecordsFromTheSystem)
{
  NetworkAddressRecord oRecord;
  oRecord.oSocketAddress.sin_family = AF_INET;
  oRecord.oSocketAddress.sin_port = htons(40001);
  oRecord.oSocketAddress.sin_addr.s_addr = inet_addr("127.0.0.2");
  {
    NetworkAddress o(oRecord);
    o.CompleteFromSocketAddress();
    EXPECT_STREQ(o.GetAddressText(), "127.0.0.2");
    EXPECT_STREQ(o.GetHostName(), "127.0.0.2");
    EXPECT_EQ(o.GetPort(), 40001);
  }
  strcpy(oRecord.szHostName, "peer");
  {
    NetworkAddress o(oRecord);
    o.CompleteFromSocketAddress();
    EXPECT_STREQ(o.GetHostName(), "peer");
    EXPECT_STREQ(o.GetAddressText(), "127.0.0.2");
  }
  strcpy(oRecord.szAddress, "10.0.0.1"); // texts already there stay; the port still follows
  {
    NetworkAddress o(oRecord);
    o.CompleteFromSocketAddress();
    EXPECT_STREQ(o.GetAddressText(), "10.0.0.1");
    EXPECT_EQ(o.GetPort(), 40001);
  }
}

TEST(OzmVFSAddress, NumericHostAndBroadcast)
{
  EXPECT_TRUE(NetworkAddress::IsNumericHost(nullptr));
  EXPECT_TRUE(NetworkAddress::IsNumericHost(""));
  EXPECT_TRUE(NetworkAddress::IsNumericHost("1.2"));
  EXPECT_TRUE(NetworkAddress::IsNumericHost("..."));
  EXPECT_FALSE(NetworkAddress::IsNumericHost("a1"));
  EXPECT_FALSE(NetworkAddress::IsNumericHost("1.2.3.4 "));

  NetworkAddressRecord oRecord;
  NetworkAddress::MakeBroadcastAddress(oRecord, 5800);
  EXPECT_STREQ(oRecord.szHostName, "255.255.255.255");
  EXPECT_STREQ(oRecord.szAddress, "255.255.255.255");
  EXPECT_EQ(oRecord.nPort, 5800);
  EXPECT_EQ(oRecord.oSocketAddress.sin_family, AF_INET);
  EXPECT_EQ(oRecord.oSocketAddress.sin_port, htons(5800));
  EXPECT_EQ(oRecord.oSocketAddress.sin_addr.s_addr, 0xFFFFFFFFu);
}
