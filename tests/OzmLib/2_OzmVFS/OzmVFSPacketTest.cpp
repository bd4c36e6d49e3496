#include "2_OzmVFS/OzmVFSPacket.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmLogStream.h"
#include "3_Collections/OzmBLOBData.h"
#include "5_ProxyInterface/OzmFatalException.h"
#include "common/OzmTestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes little-endian values at the layout's offsets, byte by byte, independent of the structures.
struct Wire
{
  explicit Wire(size_t nSize) : v(nSize, 0) {}
  Wire &U8(size_t o, uint8_t x)
  {
    v.at(o) = x;
    return *this;
  }
  Wire &UInt(size_t o, uint64_t x, int nBytes)
  {
    for (int i = 0; i < nBytes; ++i)
      v.at(o + i) = uint8_t(x >> (8 * i));
    return *this;
  }
  Wire &U16(size_t o, uint16_t x) { return UInt(o, x, 2); }
  Wire &U32(size_t o, uint32_t x) { return UInt(o, x, 4); }
  Wire &I64(size_t o, int64_t x) { return UInt(o, uint64_t(x), 8); }
  Wire &Text(size_t o, const std::string &s)
  {
    for (size_t i = 0; i < s.size(); ++i)
      v.at(o + i) = uint8_t(s[i]);
    return *this;
  }
  Bytes v;
};

// A ping request as it goes on the wire, written out byte by byte.
const Bytes g_vPingHeader = {
    0x04, 0x00, 0x02, 0x07,                         // protocol 4, system packet, instance 2, network 7
    0x02, 0x01, 0x03, 0x00,                         // sequence 0x0102, sub-type 3
    0x0D, 0x0C, 0x0B, 0x0A,                         // node-info id 0x0A0B0C0D
    0x58, 0x00, 0x00, 0x00,                         // size 88
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // reserved
    0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, // origin 0x1122334455667788
    0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, // sender 0x0102030405060708
    0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, // target application -2
    0x64, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // target thread 100
    0xEF, 0xBE, 0xAD, 0xDE, 0x00, 0x00, 0x00, 0x00, // target object 0xDEADBEEF
    0x99, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, // result application 0x2233445566778899
    0x65, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // result thread 101
    0x7B, 0x68, 0xE5, 0xCF, 0x8B, 0x01, 0x00, 0x00, // argument 1700000000123 (send time)
};

const int64_t kOrigin = 0x1122334455667788;
const int64_t kSender = 0x0102030405060708;

// Header fields shared by the host, node-information and data fixtures.
Wire HeaderWire(size_t nSize, uint8_t uType, uint16_t uSubType, uint32_t uPacketSize)
{
  Wire w(nSize);
  w.U8(0, 4).U8(1, uType).U8(2, 3).U8(3, 9).U16(4, 0).U16(6, uSubType).U32(8, 41).U32(12, uPacketSize);
  w.I64(24, kOrigin).I64(32, kSender).I64(40, 77).I64(48, 100).I64(56, 0).I64(64, kOrigin).I64(72, 100);
  return w;
}

// Node information of instance 3: two neighbours, two threads, one shared folder.
Bytes NodeInfoFixture()
{
  Wire w = HeaderWire(5192, 2, 0, 5192);
  w.U16(88, 5853).U16(90, 5803).Text(92, "render-host.example").Text(176, "192.168.100.200");
  w.U32(192, 2).I64(200, 0x0000000700000001).I64(208, 99).U32(2232, 5).U32(2236, 0xFFFFFFFE);
  w.U32(3248, 2).I64(3256, 100).I64(3264, 0x7FFFFFFFFFFFFFFF);
  w.Text(3496, "Network thread").Text(3517, "A name of twenty chr");
  w.U32(4128, 1).I64(4136, -5).Text(4176, "Shared").Text(4681, "/data/shared");
  return w.v;
}

OzmVFSNodeInfoPacket BuildNodeInfo()
{
  OzmVFSNodeInfoPacket oInfo;
  oInfo.Init(3, 9, kOrigin, 41, kSender, 77, 100, 0, kOrigin, 100, 5853, 5803, "render-host.example",
             "192.168.100.200");
  EXPECT_TRUE(oInfo.SetNeighbour(0x0000000700000001, 5));
  EXPECT_TRUE(oInfo.SetNeighbour(99, 0xFFFFFFFE));
  oInfo.AddThread(100, "Network thread");
  oInfo.AddThread(0x7FFFFFFFFFFFFFFF, "A name of twenty chr and more");
  oInfo.AddSharedFolder(-5, "Shared", "/data/shared");
  return oInfo;
}

Bytes BytesOf(const void *p, size_t n)
{
  return Bytes(static_cast<const uint8_t *>(p), static_cast<const uint8_t *>(p) + n);
}

template <class T> T Parse(const Bytes &v)
{
  T o;
  EXPECT_EQ(v.size(), sizeof(T));
  memcpy(static_cast<void *>(&o), v.data(), sizeof(T));
  return o;
}

uint8_t *DataPayload(const char *szText, size_t nLength)
{
  uint8_t *p = static_cast<uint8_t *>(OzmMem_MallocFn(nLength));
  memcpy(p, szText, nLength);
  return p;
}

std::string FatalText(const std::function<void()> &fnCall)
{
  OzmDebug_SetErrorFileFolder(OzmTest::MakeTempFolder("fatal").c_str());
  try {
    fnCall();
  } catch (const Ozm::KavraLib::FatalException &e) {
    return e.GetText();
  }
  return "";
}

} // namespace

// --- Wire layout: fixtures parse into the records, records serialise into the fixtures -----------------

TEST(OzmVFSPacketWire, SystemPacketMatchesItsBytes)
{
  const OzmVFSPacket oPing = Parse<OzmVFSPacket>(g_vPingHeader);
  EXPECT_EQ(oPing._uProtocol, 4);
  EXPECT_EQ(oPing._uPacketType, eOzmVFSPacket_System);
  EXPECT_EQ(oPing._uInstance, 2);
  EXPECT_EQ(oPing._uNetworkID, 7);
  EXPECT_EQ(oPing._uSequence, 0x0102);
  EXPECT_EQ(oPing._uSubType, eOzmVFSSubType_PingRequest);
  EXPECT_EQ(oPing._uNodeInfoID, 0x0A0B0C0Du);
  EXPECT_EQ(oPing._uPacketSize, 88u);
  EXPECT_EQ(oPing._nOzmAppID, kOrigin);
  EXPECT_EQ(oPing._nSenderOzmAppID, kSender);
  EXPECT_EQ(oPing._nTargetOzmAppID, -2);
  EXPECT_EQ(oPing._nTargetOzmThreadID, 100);
  EXPECT_EQ(oPing._nTargetOzmObjID, 0xDEADBEEF);
  EXPECT_EQ(oPing._nResultOzmAppID, 0x2233445566778899);
  EXPECT_EQ(oPing._nResultOzmThreadID, 101);
  EXPECT_EQ(oPing._nArg0, 1700000000123);
  EXPECT_EQ(OzmVFSPacket_CheckPacket(g_vPingHeader.data(), g_vPingHeader.size()), eOzmVFSPacketCheck_Ok);

  OzmVFSPacket oBuilt;
  oBuilt._uProtocol = 4;
  oBuilt._uInstance = 2;
  oBuilt._uNetworkID = 7;
  oBuilt.SetHeader(eOzmVFSPacket_System, 0x0102, 88, eOzmVFSSubType_PingRequest, 0x0A0B0C0D);
  oBuilt.SetAddresses(kOrigin, kSender, -2, 100, 0xDEADBEEF, 0x2233445566778899, 101, 1700000000123);
  EXPECT_EQ(BytesOf(&oBuilt, sizeof oBuilt), g_vPingHeader);

  // A header copy of a larger record takes its first 88 bytes.
  OzmVFSNodeInfoPacket oInfo = BuildNodeInfo();
  OzmVFSPacket oCopy = oInfo;
  EXPECT_EQ(BytesOf(&oCopy, 88), BytesOf(&oInfo, 88));
}

TEST(OzmVFSPacketWire, HostAndNodeInformationMatchTheirBytes)
{
  const Bytes vNodeInfo = NodeInfoFixture();
  const OzmVFSNodeInfoPacket oBuilt = BuildNodeInfo();
  EXPECT_EQ(BytesOf(&oBuilt, sizeof oBuilt), vNodeInfo) << "padding, unused entries and cut names included";
  EXPECT_EQ(OzmVFSPacket_CheckPacket(vNodeInfo.data(), vNodeInfo.size()), eOzmVFSPacketCheck_Ok);

  const OzmVFSNodeInfoPacket oInfo = Parse<OzmVFSNodeInfoPacket>(vNodeInfo);
  EXPECT_EQ(oInfo._uPacketType, eOzmVFSPacket_NodeInfo);
  EXPECT_EQ(oInfo._uInstance, 3);
  EXPECT_EQ(oInfo._uNetworkID, 9);
  EXPECT_EQ(oInfo._nArg0, 0);
  EXPECT_EQ(oInfo._nTCPPort, 5853);
  EXPECT_EQ(oInfo._nUDPPort, 5803);
  EXPECT_STREQ(oInfo._azHostName, "render-host.example");
  EXPECT_STREQ(oInfo._azIPAddress, "192.168.100.200");
  ASSERT_EQ(oInfo._nNeighbourCount, 2u);
  EXPECT_EQ(oInfo._anNeighbourAppID[0], 0x0000000700000001);
  EXPECT_EQ(oInfo._auNeighbourNodeInfoID[1], 0xFFFFFFFEu);
  ASSERT_EQ(oInfo._nThreadCount, 2u);
  EXPECT_EQ(oInfo._anThreadID[1], 0x7FFFFFFFFFFFFFFF);
  EXPECT_STREQ(oInfo._azThreadName[1], "A name of twenty chr");
  ASSERT_EQ(oInfo._nSharedFolderCount, 1u);
  EXPECT_EQ(oInfo._anSharedFolderKey[0], -5);
  EXPECT_STREQ(oInfo._azSharedFolderPath[0], "/data/shared");

  // A host announcement is the first 192 bytes of the node information with a new header.
  Wire wHost = HeaderWire(192, 1, eOzmVFSSubType_Announcement, 192);
  wHost.U32(8, 42).U16(88, 5853).U16(90, 5803).Text(92, "render-host.example").Text(176, "192.168.100.200");
  OzmVFSHostPacket oHost = oBuilt;
  oHost.SetHeader(eOzmVFSPacket_Host, 0, 192, eOzmVFSSubType_Announcement, 42);
  EXPECT_EQ(BytesOf(&oHost, sizeof oHost), wHost.v);
  EXPECT_EQ(OzmVFSPacket_CheckPacket(wHost.v.data(), wHost.v.size()), eOzmVFSPacketCheck_Ok);
  const OzmVFSHostPacket oParsed = Parse<OzmVFSHostPacket>(wHost.v);
  EXPECT_EQ(oParsed._uSubType, eOzmVFSSubType_Announcement);
  EXPECT_STREQ(oParsed._azIPAddress, "192.168.100.200");

  // Node information from a host packet: the same 192 bytes, empty lists.
  OzmVFSNodeInfoPacket oFromHost = oBuilt;
  oFromHost.InitFromHost(oHost);
  EXPECT_EQ(BytesOf(&oFromHost, 192), wHost.v);
  EXPECT_EQ(BytesOf(&oFromHost, sizeof oFromHost), [&] {
    Bytes v(5192, 0);
    std::copy(wHost.v.begin(), wHost.v.end(), v.begin());
    return v;
  }());
}

TEST(OzmVFSPacketWire, DataPacketIsItsHeaderAndPayload)
{
  Wire w = HeaderWire(98, 3, 0, 98);
  w.Text(88, "0123456789");
  OzmVFSDataPacket oData;
  oData.Init(3, 9, kOrigin, 41, kSender, 77, 100, 0, kOrigin, 100, DataPayload("0123456789", 10), 10,
             nullptr);
  EXPECT_EQ(oData._uPacketSize, 98u);
  EXPECT_EQ(oData.GetPayloadLength(), 10u);
  Bytes vWire = BytesOf(&oData, 88);
  vWire.insert(vWire.end(), oData._pPayload, oData._pPayload + oData.GetPayloadLength());
  EXPECT_EQ(vWire, w.v);
  EXPECT_EQ(OzmVFSPacket_CheckPacket(w.v.data(), w.v.size()), eOzmVFSPacketCheck_Ok);
  oData.ReleasePayload();
  EXPECT_EQ(oData._pPayload, nullptr);

  // Received: the record is made from the header alone, with room for exactly the payload.
  OzmVFSPacketWrapper_c *pWrapper = new OzmVFSPacketWrapper_c;
  pWrapper->AddRef();
  memcpy(static_cast<void *>(&pWrapper->_oHeader), w.v.data(), 88);
  ASSERT_EQ(OzmVFSPacket_CreateReceiveRecord(pWrapper->_oHeader, &pWrapper->_pBody), eOzmVFSPacketCheck_Ok);
  OzmVFSDataPacket *pRecord = static_cast<OzmVFSDataPacket *>(pWrapper->_pBody);
  ASSERT_NE(pRecord->_pPayload, nullptr);
  EXPECT_EQ(pRecord->_nOzmAppID, kOrigin);
  pWrapper->_uAvailable = 88;
  EXPECT_EQ(pWrapper->CheckReceived(), eOzmVFSPacketCheck_Incomplete);
  memcpy(pRecord->_pPayload, w.v.data() + 88, 10);
  pWrapper->_uAvailable = 98;
  EXPECT_EQ(pWrapper->CheckReceived(), eOzmVFSPacketCheck_Ok);
  EXPECT_EQ(0, memcmp(pRecord->_pPayload, "0123456789", 10));
  pWrapper->Release(); // frees record and payload (the leak checker watches)
}

// --- Peer data that is refused ---------------------------------------------------------------------

TEST(OzmVFSPacketCheck, MalformedPacketsAreRefusedWithAReason)
{
  const Bytes vHost = [] {
    Wire w = HeaderWire(192, 1, 1, 192);
    w.Text(92, "host").Text(176, "10.0.0.1");
    return w.v;
  }();
  const Bytes vInfo = NodeInfoFixture();
  const Bytes vData = HeaderWire(98, 3, 0, 98).Text(88, "0123456789").v;
  auto Edit = [](Bytes v, const std::function<void(Wire &)> &fnEdit) {
    Wire w(0);
    w.v = std::move(v);
    fnEdit(w);
    return w.v;
  };
  auto Cut = [](const Bytes &v, size_t n) { return Bytes(v.begin(), v.begin() + std::min(n, v.size())); };

  struct Case
  {
    const char *szName;
    Bytes vBytes;
    OzmVFSPacketCheck_e eWhole;  // the packet in one buffer (a datagram)
    OzmVFSPacketCheck_e eStream; // read from a stream into a receive record
  };
  const Case lCases[] = {
      {"empty", {}, eOzmVFSPacketCheck_ShortHeader, eOzmVFSPacketCheck_ShortHeader},
      {"header of 87 bytes", Cut(g_vPingHeader, 87), eOzmVFSPacketCheck_ShortHeader,
       eOzmVFSPacketCheck_ShortHeader},
      {"protocol 3", Edit(g_vPingHeader, [](Wire &w) { w.U8(0, 3); }), eOzmVFSPacketCheck_BadProtocol,
       eOzmVFSPacketCheck_BadProtocol},
      {"type 4", Edit(g_vPingHeader, [](Wire &w) { w.U8(1, 4); }), eOzmVFSPacketCheck_UnknownType,
       eOzmVFSPacketCheck_UnknownType},
      {"type 255", Edit(g_vPingHeader, [](Wire &w) { w.U8(1, 255); }), eOzmVFSPacketCheck_UnknownType,
       eOzmVFSPacketCheck_UnknownType},
      {"system packet of size 89", Edit(g_vPingHeader, [](Wire &w) { w.U32(12, 89); }),
       eOzmVFSPacketCheck_BadSize, eOzmVFSPacketCheck_BadSize},
      {"host packet of size 191", Edit(vHost, [](Wire &w) { w.U32(12, 191); }), eOzmVFSPacketCheck_BadSize,
       eOzmVFSPacketCheck_BadSize},
      {"host packet of size 5192", Edit(vHost, [](Wire &w) { w.U32(12, 5192); }), eOzmVFSPacketCheck_BadSize,
       eOzmVFSPacketCheck_BadSize},
      {"192-byte datagram claiming node information of size 192", Edit(vHost, [](Wire &w) { w.U8(1, 2); }),
       eOzmVFSPacketCheck_BadSize, eOzmVFSPacketCheck_BadSize},
      {"192-byte datagram claiming node information of size 5192",
       Edit(vHost, [](Wire &w) { w.U8(1, 2).U32(12, 5192); }), eOzmVFSPacketCheck_LengthMismatch,
       eOzmVFSPacketCheck_Incomplete},
      {"data packet of size 87", Edit(vData, [](Wire &w) { w.U32(12, 87); }), eOzmVFSPacketCheck_BadSize,
       eOzmVFSPacketCheck_BadSize},
      {"data packet of size 4 GiB - 1", Edit(vData, [](Wire &w) { w.U32(12, 0xFFFFFFFF); }),
       eOzmVFSPacketCheck_PayloadTooLarge, eOzmVFSPacketCheck_PayloadTooLarge},
      {"data payload one above the limit",
       Edit(vData, [](Wire &w) { w.U32(12, 88 + kOzmVFSPacket_MaxPayloadSize + 1); }),
       eOzmVFSPacketCheck_PayloadTooLarge, eOzmVFSPacketCheck_PayloadTooLarge},
      {"data packet one byte short", Cut(vData, 97), eOzmVFSPacketCheck_LengthMismatch,
       eOzmVFSPacketCheck_Incomplete},
      {"host packet with a byte too many", Edit(vHost, [](Wire &w) { w.v.push_back(0); }),
       eOzmVFSPacketCheck_LengthMismatch, eOzmVFSPacketCheck_Ok},
      {"host name without NUL", Edit(vHost, [](Wire &w) { w.Text(92, std::string(84, 'h')); }),
       eOzmVFSPacketCheck_TextNotTerminated, eOzmVFSPacketCheck_TextNotTerminated},
      {"IP text without NUL", Edit(vHost, [](Wire &w) { w.Text(176, "255.255.255.2555"); }),
       eOzmVFSPacketCheck_TextNotTerminated, eOzmVFSPacketCheck_TextNotTerminated},
      {"255 neighbours", Edit(vInfo, [](Wire &w) { w.U32(192, 255); }), eOzmVFSPacketCheck_CountOutOfRange,
       eOzmVFSPacketCheck_CountOutOfRange},
      {"31 threads", Edit(vInfo, [](Wire &w) { w.U32(3248, 31); }), eOzmVFSPacketCheck_CountOutOfRange,
       eOzmVFSPacketCheck_CountOutOfRange},
      {"thread count 0xFFFFFFFF", Edit(vInfo, [](Wire &w) { w.U32(3248, 0xFFFFFFFF); }),
       eOzmVFSPacketCheck_CountOutOfRange, eOzmVFSPacketCheck_CountOutOfRange},
      {"6 shared folders", Edit(vInfo, [](Wire &w) { w.U32(4128, 6); }), eOzmVFSPacketCheck_CountOutOfRange,
       eOzmVFSPacketCheck_CountOutOfRange},
      {"second thread name without NUL", Edit(vInfo, [](Wire &w) { w.Text(3517, std::string(21, 't')); }),
       eOzmVFSPacketCheck_TextNotTerminated, eOzmVFSPacketCheck_TextNotTerminated},
      {"shared folder path without NUL", Edit(vInfo, [](Wire &w) { w.Text(4681, std::string(101, 'p')); }),
       eOzmVFSPacketCheck_TextNotTerminated, eOzmVFSPacketCheck_TextNotTerminated},
      {"unused thread entry without NUL is never read",
       Edit(vInfo, [](Wire &w) { w.Text(3538, std::string(21, 'u')); }), eOzmVFSPacketCheck_Ok,
       eOzmVFSPacketCheck_Ok},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    // Exactly sized copies, so that the address checker sees any read past the packet.
    const Bytes vBytes = c.vBytes;
    const uint8_t *pBytes = vBytes.empty() ? nullptr : vBytes.data();
    EXPECT_EQ(OzmVFSPacket_CheckPacket(pBytes, vBytes.size()), c.eWhole);

    // Stream: the header is checked before a record exists, the body after it has arrived.
    OzmVFSPacketWrapper_c *pWrapper = new OzmVFSPacketWrapper_c;
    pWrapper->AddRef();
    const OzmVFSPacketCheck_e eHeader = OzmVFSPacket_CheckHeader(pBytes, vBytes.size());
    if (eHeader == eOzmVFSPacketCheck_ShortHeader) {
      EXPECT_EQ(eHeader, c.eStream);
    } else {
      memcpy(static_cast<void *>(&pWrapper->_oHeader), pBytes, 88);
      EXPECT_EQ(OzmVFSPacket_CreateReceiveRecord(pWrapper->_oHeader, &pWrapper->_pBody), eHeader);
      if (eHeader != eOzmVFSPacketCheck_Ok) {
        EXPECT_EQ(eHeader, c.eStream);
        EXPECT_EQ(pWrapper->_pBody, nullptr);
      } else {
        const uint32_t nBody =
            uint32_t(std::min<size_t>(vBytes.size(), pWrapper->_oHeader._uPacketSize) - 88);
        if (pWrapper->_oHeader._uPacketType == eOzmVFSPacket_Data)
          memcpy(static_cast<OzmVFSDataPacket *>(pWrapper->_pBody)->_pPayload, pBytes + 88, nBody);
        else if (pWrapper->_pBody)
          memcpy(reinterpret_cast<uint8_t *>(pWrapper->_pBody) + 88, pBytes + 88, nBody);
        pWrapper->_uAvailable = 88 + nBody;
        EXPECT_EQ(pWrapper->CheckReceived(), c.eStream);
      }
    }
    pWrapper->Release();
  }

  // A datagram is only ever a host packet: a valid data packet of the same length must not pass as one.
  const Bytes vData192 = HeaderWire(192, 3, 0, 192).v;
  EXPECT_EQ(OzmVFSPacket_CheckPacket(vData192.data(), 192), eOzmVFSPacketCheck_Ok);
  EXPECT_EQ(OzmVFSPacket_CheckPacket(vData192.data(), 192, eOzmVFSPacket_Host),
            eOzmVFSPacketCheck_UnexpectedType);
  EXPECT_EQ(OzmVFSPacket_CheckPacket(vHost.data(), 192, eOzmVFSPacket_Host), eOzmVFSPacketCheck_Ok);
}

TEST(OzmVFSPacketCheck, PayloadLimitIsInclusiveAndRefusalsAreLogged)
{
  Wire w = HeaderWire(88, 3, 0, 98);
  EXPECT_EQ(OzmVFSPacket_CheckHeader(w.v.data(), 88, 10), eOzmVFSPacketCheck_Ok);
  w.U32(12, 99);
  EXPECT_EQ(OzmVFSPacket_CheckHeader(w.v.data(), 88, 10), eOzmVFSPacketCheck_PayloadTooLarge);
  OzmVFSPacket *pRecord = reinterpret_cast<OzmVFSPacket *>(1);
  OzmVFSPacket oHeader = Parse<OzmVFSPacket>(w.v);
  EXPECT_EQ(OzmVFSPacket_CreateReceiveRecord(oHeader, &pRecord, 10), eOzmVFSPacketCheck_PayloadTooLarge);
  EXPECT_EQ(pRecord, nullptr);

  OzmLog_Enable();
  OzmLogStream_Init(OzmLogStream_GetLogFileName());
  Bytes vUnknown = g_vPingHeader;
  vUnknown[1] = 9;
  EXPECT_EQ(OzmVFSPacket_CheckPacket(vUnknown.data(), vUnknown.size()), eOzmVFSPacketCheck_UnknownType);
  EXPECT_EQ(OzmVFSPacket_CheckHeader(vUnknown.data(), 20), eOzmVFSPacketCheck_ShortHeader);
  OzmLogStream_DeInit();
  OzmLog_Disable();
  const std::string sLog = OzmTest::ReadFile(OzmTest::WorkFolder() + "/Kavra3.log");
  EXPECT_THAT(sLog, testing::HasSubstr("[Warning]   OzmLib: Packet refused: unknown packet type (protocol 4, "
                                       "type 9, size 88, origin 1234605616436508552)\n"));
  EXPECT_THAT(sLog, testing::HasSubstr("OzmLib: Packet refused: header shorter than 88 bytes\n"));
}

// --- Node information lists ------------------------------------------------------------------------

TEST(OzmVFSNodeInfoPacket, InitCutsTextsAndNullIsEmpty)
{
  OzmVFSNodeInfoPacket oInfo = BuildNodeInfo(); // Init must also empty the lists
  oInfo.Init(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, std::string(100, 'h').c_str(), "1234567890123456789");
  EXPECT_EQ(std::string(oInfo._azHostName), std::string(83, 'h'));
  EXPECT_STREQ(oInfo._azIPAddress, "123456789012345");
  EXPECT_EQ(oInfo._nNeighbourCount + oInfo._nThreadCount + oInfo._nSharedFolderCount, 0u);
  EXPECT_EQ(oInfo._uSubType, 0);
  EXPECT_EQ(oInfo._nArg0, 0);
  oInfo.Init(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, nullptr, nullptr);
  EXPECT_EQ(oInfo._azHostName[0], 0);
  EXPECT_EQ(oInfo._azIPAddress[0], 0);
  EXPECT_EQ(OzmVFSPacket_CheckPacket(&oInfo, sizeof oInfo), eOzmVFSPacketCheck_Ok);
}

TEST(OzmVFSNodeInfoPacket, NeighbourListReportsChangesAndRefusesWhenFull)
{
  OzmVFSNodeInfoPacket oInfo;
  EXPECT_TRUE(oInfo.SetNeighbour(7, 1));
  EXPECT_FALSE(oInfo.SetNeighbour(7, 1)) << "same counter: no change";
  EXPECT_TRUE(oInfo.SetNeighbour(7, 2));
  EXPECT_FALSE(oInfo.SetNeighbour(0, 1));
  EXPECT_FALSE(oInfo.SetNeighbour(-3, 1));
  EXPECT_EQ(oInfo._nNeighbourCount, 1u);
  EXPECT_EQ(oInfo._auNeighbourNodeInfoID[0], 2u);

  for (int64_t n = 8; oInfo._nNeighbourCount < 254; ++n)
    ASSERT_TRUE(oInfo.SetNeighbour(n, 0));
  EXPECT_FALSE(oInfo.SetNeighbour(100000, 1));
  EXPECT_FALSE(oInfo.SetNeighbour(7, 3)) << "a full list ignores known ids too";
  EXPECT_EQ(oInfo._nNeighbourCount, 254u);
  EXPECT_EQ(oInfo._auNeighbourNodeInfoID[0], 2u);
}

TEST(OzmVFSNodeInfoPacket, ThreadListKeepsIdsAndNamesTogether)
{
  OzmVFSNodeInfoPacket oInfo;
  oInfo.AddThread(10, "Main");
  oInfo.AddThread(11, "Event thread");
  oInfo.AddThread(12, "Cache thread #0");
  oInfo.AddThread(13, nullptr);
  oInfo.AddThread(11, "Renamed event thread and more");
  ASSERT_EQ(oInfo._nThreadCount, 4u);
  EXPECT_STREQ(oInfo._azThreadName[1], "Renamed event thread");

  EXPECT_EQ(oInfo.RemoveThread(11), 1u);
  ASSERT_EQ(oInfo._nThreadCount, 3u);
  const int64_t lnIDs[] = {10, 12, 13};
  const char *const lszNames[] = {"Main", "Cache thread #0", ""};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(oInfo._anThreadID[i], lnIDs[i]);
    EXPECT_STREQ(oInfo._azThreadName[i], lszNames[i]);
  }
  EXPECT_EQ(oInfo._anThreadID[3], 0) << "the freed entry is cleared";
  EXPECT_EQ(oInfo.RemoveThread(99), 3u);

  for (int64_t n = 100; oInfo._nThreadCount < 30; ++n)
    oInfo.AddThread(n, "worker");
  oInfo.AddThread(10, "Main again"); // an update still fits
  const std::string sText = FatalText([&] { oInfo.AddThread(1000, "one too many"); });
  EXPECT_THAT(sText, testing::HasSubstr("Error occured at 2_OzmVFS\\OzmVFSPacket:"));
  EXPECT_THAT(sText, testing::HasSubstr("Cannot create thread: Number of threads has reached hard limit"));
  EXPECT_EQ(oInfo._nThreadCount, 30u);
}

TEST(OzmVFSNodeInfoPacket, SharedFoldersUpdateByKeyAndStopAtFive)
{
  OzmVFSNodeInfoPacket oInfo;
  oInfo.AddSharedFolder(1, nullptr, "/p");
  oInfo.AddSharedFolder(1, "n", nullptr);
  EXPECT_EQ(oInfo._nSharedFolderCount, 0u);
  oInfo.AddSharedFolder(1, "one", "/one");
  oInfo.AddSharedFolder(1, std::string(150, 'n').c_str(), "/uno");
  ASSERT_EQ(oInfo._nSharedFolderCount, 1u);
  EXPECT_EQ(std::string(oInfo._azSharedFolderName[0]), std::string(100, 'n'));
  EXPECT_STREQ(oInfo._azSharedFolderPath[0], "/uno");
  for (int64_t n = 2; n <= 6; ++n)
    oInfo.AddSharedFolder(n, "x", "/x");
  EXPECT_EQ(oInfo._nSharedFolderCount, 5u);
  EXPECT_EQ(oInfo._anSharedFolderKey[4], 5);
}

TEST(OzmVFSNodeInfoPacket, DumpPrintsOneFieldALine)
{
  OzmVFSNodeInfoPacket oInfo = BuildNodeInfo();
  testing::internal::CaptureStdout();
  oInfo.Dump();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "_uPacketType        = 2\n"
            "_uPacketSize        = 5192\n"
            "_nOzmAppID          = 1234605616436508552\n"
            "_uNodeInfoID        = 41\n"
            "_nSenderOzmAppID    = 72623859790382856\n"
            "_nTargetOzmAppID    = 77\n"
            "_nTargetOzmThreadID = 100\n"
            "_nTargetOzmObjID    = 0\n"
            "_nResultOzmAppID    = 1234605616436508552\n"
            "_nResultOzmThreadID = 100\n"
            "_nArg0              = 0\n"
            "_azHostName = render-host.example/192.168.100.200:5853/5803\n"
            "_nThreadCount    = 2\n"
            "_nSharedFolderCount = 1\n");
}

// --- Wrapper -------------------------------------------------------------------------------------------

TEST(OzmVFSPacketWrapper, OwnsItsBodyAndReleasesThePayloadOnce)
{
  OzmVFSPacketWrapper_c *pEmpty = new OzmVFSPacketWrapper_c;
  EXPECT_EQ(pEmpty->nRefCount.load(), 0);
  EXPECT_EQ(pEmpty->_oHeader._uProtocol, 4);
  EXPECT_EQ(pEmpty->_pBody, nullptr);
  EXPECT_EQ(pEmpty->_uAvailable + pEmpty->_uSent + pEmpty->_uFlags + pEmpty->_uHeaderRecvCalls, 0u);
  pEmpty->AddRef();
  pEmpty->Release();

  // A payload held by a BLOB: the wrapper gives back exactly the reference it was handed.
  OzmBLOBData_c *pBlock = new OzmBLOBData_c("OzmVFSPacketTest::Payload", 1, 11);
  memcpy(pBlock->LockBuffer(), "payload!!!", 11);
  pBlock->UnlockBuffer();
  pBlock->SetSize(10);
  pBlock->AddRef(); // the packet's reference
  OzmVFSDataPacket *pData = new OzmVFSDataPacket;
  pData->Init(0, 1, 5, 0, 5, 6, 200, 0, 5, 200, pBlock->GetBuffer(), pBlock->GetSize() + 1, pBlock);
  OzmVFSPacketWrapper_c *pWrapper = new OzmVFSPacketWrapper_c(*pData, pData);
  EXPECT_EQ(pWrapper->_uAvailable, 99u);
  EXPECT_EQ(pWrapper->_oHeader._uPacketSize, 99u);
  EXPECT_EQ(pWrapper->_uSent + pWrapper->_uFlags, 0u);
  EXPECT_EQ(pWrapper->_nQueuedAt, 0);
  pWrapper->AddRef(); // the creator's reference

  // Holders on several threads add and drop references at once; only the last release frees.
  std::vector<std::thread> vThreads;
  for (int t = 0; t < 4; ++t)
    vThreads.emplace_back([pWrapper] {
      for (int i = 0; i < 2000; ++i) {
        pWrapper->AddRef();
        pWrapper->Release();
      }
    });
  for (std::thread &th : vThreads)
    th.join();
  EXPECT_EQ(pBlock->GetRefCount(), 2);
  pWrapper->Release();
  EXPECT_EQ(pBlock->GetRefCount(), 1);
  pBlock->Release();

  // A system packet is its header.
  OzmVFSPacket oPing = Parse<OzmVFSPacket>(g_vPingHeader);
  OzmVFSPacketWrapper_c *pPing = new OzmVFSPacketWrapper_c(oPing, nullptr);
  EXPECT_EQ(pPing->_uAvailable, 88u);
  EXPECT_EQ(BytesOf(&pPing->_oHeader, 88), g_vPingHeader);
  pPing->AddRef();
  EXPECT_EQ(pPing->CheckReceived(), eOzmVFSPacketCheck_Ok);
  pPing->Release();
}

TEST(OzmVFSPacketWrapper, BodyThatDoesNotFitItsHeaderIsFatal)
{
  struct Case
  {
    const char *szName;
    std::function<OzmVFSPacket *(OzmVFSPacket &)> fnMake; // sets up the header, returns the body
  };
  const Case lCases[] = {{"host header over node information",
                          [](OzmVFSPacket &h) {
                            OzmVFSNodeInfoPacket *p = new OzmVFSNodeInfoPacket(BuildNodeInfo());
                            h = *p;
                            h.SetHeader(eOzmVFSPacket_Host, 0, 192, 1, 0);
                            return p;
                          }},
                         {"node information without a body",
                          [](OzmVFSPacket &h) {
                            h = BuildNodeInfo();
                            return nullptr;
                          }},
                         {"data packet without payload bytes",
                          [](OzmVFSPacket &h) {
                            OzmVFSDataPacket *p = new OzmVFSDataPacket;
                            p->Init(0, 1, 5, 0, 5, 6, 200, 0, 5, 200, nullptr, 0, nullptr);
                            p->_uPacketSize = 100;
                            h = *p;
                            return p;
                          }},
                         {"unknown type", [](OzmVFSPacket &h) {
                            h = Parse<OzmVFSPacket>(g_vPingHeader);
                            h._uPacketType = 7;
                            return nullptr;
                          }}};
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    OzmVFSPacket oHeader;
    OzmVFSPacket *pBody = c.fnMake(oHeader);
    EXPECT_THAT(FatalText([&] { delete new OzmVFSPacketWrapper_c(oHeader, pBody); }),
                testing::HasSubstr("2_OzmVFS\\OzmVFSPacket"));
    OzmVFSPacket_DeleteRecord(pBody);
  }
}

// Messages are made on one thread and released on another; their blocks come back to the makers through
// the recycling pools. Each round checks every message's fields and payload after the trip, so a block
// handed out twice or reused too early shows; the address sanitizer watches the blocks while they are
// kept.
TEST(OzmVFSPacketWrapper, BlocksTravelBetweenThreadsAndComeBackIntact)
{
  // Larger than any recycled size: its block comes from the heap and goes back there.
  struct BigWrapper_c : public OzmVFSPacketWrapper_c
  {
    uint8_t auExtra[512] = {};
  };
  static_assert(sizeof(BigWrapper_c) > kOzmVFSPacket_MessageBlockSize);

  OzmBLOBData_c *pBlock = new OzmBLOBData_c("OzmVFSPacketTest::Shared", 1, 8);
  memcpy(pBlock->LockBuffer(), "shared", 7);
  pBlock->UnlockBuffer();
  pBlock->SetSize(6);
  // More than a thread keeps; then more than the pools hold, so that the heap takes the rest; then the
  // pools again.
  for (const int nPerRound : {3000, 27000, 3000}) {
    std::vector<OzmVFSPacketWrapper_c *> lMessages;
    std::thread([&] {
      for (int i = 0; i < nPerRound; ++i) {
        OzmVFSPacketWrapper_c *pMessage;
        if (i % 3 == 0) {
          OzmVFSDataMessage_c *pData = new OzmVFSDataMessage_c;
          pBlock->AddRef();
          pData->Record().Init(0, 1, 5, 0, 5, 6, 200, i, 5, 200, pBlock->GetBuffer(), 7, pBlock);
          pData->Seal();
          pMessage = pData;
        } else {
          const OzmVFSPacket oHeader = Parse<OzmVFSPacket>(g_vPingHeader);
          pMessage = i % 3 == 1 ? new OzmVFSPacketWrapper_c(oHeader, nullptr) : new BigWrapper_c;
          pMessage->_oHeader._nTargetOzmObjID = i;
        }
        pMessage->AddRef();
        lMessages.push_back(pMessage);
      }
    }).join();
    EXPECT_EQ(pBlock->GetRefCount(), 1 + nPerRound / 3);
    std::thread([&] {
      for (int i = 0; i < nPerRound; ++i) {
        OzmVFSPacketWrapper_c *pMessage = lMessages[i];
        ASSERT_EQ(pMessage->_oHeader._nTargetOzmObjID, i);
        if (i % 3 == 0) {
          ASSERT_EQ(pMessage->_oHeader._uPacketSize, 95u);
          ASSERT_EQ(pMessage->_pBody, &static_cast<OzmVFSDataMessage_c *>(pMessage)->Record());
          const OzmVFSDataPacket *pData = static_cast<const OzmVFSDataPacket *>(pMessage->_pBody);
          ASSERT_STREQ(reinterpret_cast<const char *>(pData->_pPayload), "shared");
          ASSERT_EQ(pData->_pPayloadBLOB, pBlock);
        }
        pMessage->Release();
      }
    }).join();
    EXPECT_EQ(pBlock->GetRefCount(), 1) << "every data message released its payload once";
  }
  pBlock->Release();
}
