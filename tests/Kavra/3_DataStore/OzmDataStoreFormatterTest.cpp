#include "3_DataStore/OzmDataStoreFormatter.h"

#include "OzmDataStoreTestSupport.h"
#include "common/OzmVTableSlot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace OzmDataStoreTest;

namespace {

template <typename T> OzmBLOB_c BLOBOf(const std::vector<T> &v)
{
  OzmBLOB_c cBLOB;
  if (!v.empty()) cBLOB.Add(v.data(), (int64_t)(v.size() * sizeof(T)));
  return cBLOB;
}

std::string Bytes(const OzmBLOB_c &rBLOB)
{
  return rBLOB.IsEmpty() ? std::string()
                         : std::string((const char *)rBLOB.GetBuffer(), (size_t)rBLOB.GetSize());
}

} // namespace

TEST(OzmDataStoreFormatter, ChunkTablesAndDirectories)
{
  // Five chunks at three per page: two pages, the sixth entry zero.
  OzmBLOB_c cOut;
  OzmDataStore_FormatChunkTable(cOut, BLOBOf<int64_t>({100, 0, 300, 400, 500}),
                                BLOBOf<int32_t>({10, 0, 30, 40, 50}), BLOBOf<uint16_t>({1, 2, 3, 4, 5}), 3);
  const std::string s = Bytes(cOut);
  ASSERT_EQ(s.size(), 2u * 3 * 18);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Get<int64_t>(s, 18 * i), i == 1 ? 0 : 100 * (i + 1));
    EXPECT_EQ(Get<int32_t>(s, 18 * i + 8), i == 1 ? 0 : 10 * (i + 1));
    EXPECT_EQ(Get<uint32_t>(s, 18 * i + 12), 0u);
    EXPECT_EQ(Get<uint16_t>(s, 18 * i + 16), i + 1);
  }
  EXPECT_EQ(s.substr(5 * 18), std::string(18, '\0'));

  // No chunks: no pages (the metadata size per entry is undefined, nothing divides by it).
  OzmDataStore_FormatChunkTable(cOut, OzmBLOB_c(), OzmBLOB_c(), OzmBLOB_c(), 3);
  EXPECT_TRUE(cOut.IsEmpty());

  OzmDataStore_FormatBlockWithHeader(cOut, BLOBOf<int32_t>({7, 8, 9}), BLOBOf<int64_t>({64, 0}));
  const std::string d = Bytes(cOut);
  ASSERT_EQ(d.size(), 16u + 12 + 16);
  EXPECT_EQ(d.substr(0, 16), std::string(16, '\0'));
  EXPECT_EQ(Get<int32_t>(d, 24), 9);
  EXPECT_EQ(Get<int64_t>(d, 28), 64);

  struct Case_s
  {
    const char *szName;
    std::function<void()> fnCall;
    const char *szMessage;
  };
  const Case_s aCases[] = {
      {"lengths mismatch",
       [&] { OzmDataStore_FormatChunkTable(cOut, BLOBOf<int64_t>({64}), OzmBLOB_c(), OzmBLOB_c(), 3); },
       "offset and length arrays differ in length"},
      {"odd offsets", [&] { OzmDataStore_FormatBlockWithHeader(cOut, OzmBLOB_c(), BLOBOf<int32_t>({64})); },
       "invalid offset blob size (not divisible by 8)"},
      {"offset in the header",
       [&] {
         OzmDataStore_FormatBlockWithHeader(cOut, OzmBLOB_c(), BLOBOf<int64_t>({64, 31}));
       },
       "invalid table entry offset at index 1"},
      {"metadata not per entry",
       [&] {
         OzmDataStore_FormatChunkTable(cOut, BLOBOf<int64_t>({64, 80}), BLOBOf<int32_t>({1, 1}),
                                       BLOBOf<uint8_t>({1, 2, 3}), 3);
       },
       "metadata blob size not divisible by entry count"},
      {"metadata without chunks",
       [&] { OzmDataStore_FormatChunkTable(cOut, OzmBLOB_c(), OzmBLOB_c(), BLOBOf<uint8_t>({1}), 3); },
       "metadata blob size not divisible by entry count"},
      {"negative length",
       [&] {
         OzmDataStore_FormatChunkTable(cOut, BLOBOf<int64_t>({64}), BLOBOf<int32_t>({-1}), OzmBLOB_c(), 3);
       },
       "invalid length at table index 0"},
      {"offset without length",
       [&] {
         OzmDataStore_FormatChunkTable(cOut, BLOBOf<int64_t>({0, 64}), BLOBOf<int32_t>({0, 0}), OzmBLOB_c(),
                                       3);
       },
       "length == 0 with offset != 0 at table index 1"},
      {"no entries per page",
       [&] {
         OzmDataStore_FormatChunkTable(cOut, BLOBOf<int64_t>({64}), BLOBOf<int32_t>({1}), OzmBLOB_c(), 0);
       },
       "invalid entries per page (0)"},
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(c.szName);
    const std::string sFatal = FatalText(c.fnCall);
    EXPECT_NE(sFatal.find(c.szMessage), std::string::npos) << sFatal;
    EXPECT_NE(sFatal.find("Error occured"), std::string::npos);
  }
}

TEST(OzmDataStoreFormatter, FileTablesAndHeader)
{
  EXPECT_EQ(OzmDataStore_GetFileTableEntrySize("abc"), 40);
  EXPECT_EQ(OzmDataStore_GetFileTableEntrySize("abcdefgh"), 40);
  EXPECT_EQ(OzmDataStore_GetFileTableEntrySize("abcdefghi"), 48);
  EXPECT_EQ(OzmDataStore_GetHeaderSize(), 32);

  OzmBLOB_c cTable;
  EXPECT_EQ(OzmDataStore_AddFileTableEntry(cTable, 40, "first", 5, 3, Tag("QBX "), 8, 12, 64), 0);
  EXPECT_EQ(OzmDataStore_AddFileTableEntry(cTable, 40, "abcdefgh", 1, 1, 0, 0, 0, 128), 1);
  std::string s = Bytes(cTable);
  ASSERT_EQ(s.size(), 80u);
  EXPECT_EQ(Get<int64_t>(s, 0), 64);
  EXPECT_EQ(Get<int32_t>(s, 8), 5);
  EXPECT_EQ(Get<int32_t>(s, 12), 0);
  EXPECT_EQ(Get<int32_t>(s, 16), 3);
  EXPECT_EQ(Get<uint32_t>(s, 20), Tag("QBX "));
  EXPECT_EQ(Get<int32_t>(s, 24), 8);
  EXPECT_EQ(Get<int32_t>(s, 28), 12);
  EXPECT_EQ(s.substr(32, 8), std::string("first\0\0\0", 8));
  EXPECT_EQ(s.substr(72, 8), "abcdefgh") << "a full name field has no terminator";

  OzmDataStore_ResizeFileTableEntries(cTable, 40, 48);
  s = Bytes(cTable);
  ASSERT_EQ(s.size(), 96u);
  EXPECT_EQ(s.substr(48 + 32, 16), std::string("abcdefgh") + std::string(8, '\0'));
  OzmDataStore_AddFileTableEntry(cTable, 48, "abcdefghi", 1, 1, 0, 0, 0, 256);
  OzmDataStore_ResizeFileTableEntries(cTable, 48, 40);
  s = Bytes(cTable);
  ASSERT_EQ(s.size(), 120u);
  EXPECT_EQ(s.substr(80 + 32, 8), "abcdefgh") << "names cut to the new field";

  OzmDataStore_AppendFileTableRecord(cTable, 40, 2, 512);
  s = Bytes(cTable);
  ASSERT_EQ(s.size(), 160u);
  EXPECT_EQ(Get<int64_t>(s, 120), 512);

  OzmBLOB_c cHeader;
  OzmDataStore_FormatHeader(cHeader, 4096, 48, 3);
  s = Bytes(cHeader);
  ASSERT_EQ(s.size(), 32u);
  EXPECT_EQ(s.substr(0, 12), "OzmDataStore");
  EXPECT_EQ(Get<uint32_t>(s, 12), 0x00010000u);
  EXPECT_EQ(Get<int64_t>(s, 16), 4096);
  EXPECT_EQ(Get<int32_t>(s, 24), 3);
  EXPECT_EQ(Get<int32_t>(s, 28), 16);

  struct Case_s
  {
    const char *szName;
    std::function<void()> fnCall;
    const char *szMessage;
  };
  OzmBLOB_c cSmall;
  OzmDataStore_AddFileTableEntry(cSmall, 40, "x", 1, 1, 0, 0, 0, 64);
  const Case_s aCases[] = {
      {"name too long", [&] { OzmDataStore_AddFileTableEntry(cSmall, 40, "abcdefghi", 1, 1, 0, 0, 0, 64); },
       "file name length (9) exceeds maximum allowed (8)"},
      {"directory in the header", [&] { OzmDataStore_AddFileTableEntry(cSmall, 40, "y", 1, 1, 0, 0, 0, 31); },
       "invalid PD offset"},
      {"same name twice", [&] { OzmDataStore_AddFileTableEntry(cSmall, 40, "x", 1, 1, 0, 0, 0, 64); },
       "duplicate filename (each entry can be set only once)"},
      {"2^31 chunks",
       [&] { OzmDataStore_AddFileTableEntry(cSmall, 40, "z", (int64_t)1 << 31, 1, 0, 0, 0, 64); },
       "the current version of the file format does not support more than 2^31-1 chunks"},
      {"entry of 32", [&] { OzmDataStore_AddFileTableEntry(cSmall, 32, "", 1, 1, 0, 0, 0, 64); },
       "invalid file table entry size"},
      {"table of another size", [&] { OzmDataStore_AddFileTableEntry(cSmall, 48, "y", 1, 1, 0, 0, 0, 64); },
       "file table BLOB has invalid size (not a multiple of entry size)"},
      {"new size not a multiple of 8", [&] { OzmDataStore_ResizeFileTableEntries(cSmall, 40, 44); },
       "invalid new file table entry size"},
      {"record of no entry", [&] { OzmDataStore_AppendFileTableRecord(cSmall, 40, 1, 64); }, "invalid entry"},
      {"header over the header", [&] { OzmDataStore_FormatHeader(cHeader, 16, 40, 1); },
       "invalid file table offset"},
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(c.szName);
    const std::string sFatal = FatalText(c.fnCall);
    EXPECT_NE(sFatal.find(c.szMessage), std::string::npos) << sFatal;
  }
}

// The interface forwards in its slot order, and the built-in check passes.
TEST(OzmDataStoreFormatter, InterfaceAndBuiltInCheck)
{
  using Ozm::KavraLib::DataStoreFormatter;
  // Slots 0 and 1 are the destructor's; the eight operations follow in their order.
  EXPECT_EQ(OzmTest::SlotOf(&DataStoreFormatter::FormatChunkTable), 2);
  EXPECT_EQ(OzmTest::SlotOf(&DataStoreFormatter::FormatBlockWithHeader), 3);
  EXPECT_EQ(OzmTest::SlotOf(&DataStoreFormatter::ResizeFileTableEntries), 4);
  EXPECT_EQ(OzmTest::SlotOf(&DataStoreFormatter::AddFileTableEntry), 5);
  EXPECT_EQ(OzmTest::SlotOf(&DataStoreFormatter::AppendFileTableRecord), 6);
  EXPECT_EQ(OzmTest::SlotOf(&DataStoreFormatter::FormatHeader), 7);
  EXPECT_EQ(OzmTest::SlotOf(&DataStoreFormatter::GetFileTableEntrySize), 8);
  EXPECT_EQ(OzmTest::SlotOf(&DataStoreFormatter::GetHeaderSize), 9);
  DataStoreFormatter &rFormatter = OzmDataStoreFormatter_c::GetInstance();
  EXPECT_EQ(rFormatter.GetFileTableEntrySize("abcdefghi"), 48);
  EXPECT_EQ(rFormatter.GetHeaderSize(), 32);
  OzmBLOB_c cTable;
  EXPECT_EQ(rFormatter.AddFileTableEntry(&cTable, 40, "n", 1, 1, 0, 0, 0, 64), 0);
  EXPECT_EQ(cTable.GetSize(), 40);

  setenv("TMPDIR", OzmTest::WorkFolder().c_str(), 1);
  OzmString_c sMessage("untouched");
  EXPECT_EQ(OzmDataStore_TestStatelessFormatter(&sMessage), kOzmTestResultPassed)
      << sMessage.GetNonNullBuffer();
  EXPECT_TRUE(sMessage.IsEmpty());
  const std::string sFile = OzmTest::WorkFolder() + "/2A15A8DA-81DD-4743-AE38-06EE083902B9.BDS";
  EXPECT_EQ(OzmTest::ReadFile(sFile).substr(0, 12), "OzmDataStore") << "the file is left in place";
}
