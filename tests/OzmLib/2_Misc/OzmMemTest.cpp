#include "2_Misc/OzmMem.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "2_Misc/OzmDebug.h"
#include "common/OzmTestSupport.h"

TEST(OzmMem, GrowCapacityGivesExactFirstThenHeadRoom)
{
  struct Case
  {
    int64_t nCapacity, nUsed, nExtra, nExpected;
  };
  const Case lCases[] = {{10, 0, 12, 12}, {10, 8, 4, 15}, {16, 8, 4, 16},
                         {0, 0, 0, 0},    {0, 3, 0, 3},   {12, 10, 3, 16}};
  for (const Case &c : lCases)
    EXPECT_EQ(OzmMem_GrowCapacity(c.nCapacity, c.nUsed, c.nExtra), c.nExpected)
        << c.nCapacity << "," << c.nUsed << "," << c.nExtra;
}

TEST(OzmMem, FillsStoreExactlyCountValues)
{
  struct Case
  {
    const char *szName;
    int64_t nCount;
  };
  const Case lCases[] = {{"zero", 0}, {"negative", -1}, {"one", 1}, {"odd length past vector width", 37}};
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    const int64_t nStored = c.nCount > 0 ? c.nCount : 0;
    std::vector<uint16_t> v16(40, 0x5555);
    OzmMem_Fill16(v16.data(), 0xBEEF, c.nCount);
    std::vector<uint32_t> v32(40, 0x55555555);
    OzmMem_Fill32(v32.data(), 0xDEADBEEF, c.nCount);
    for (int64_t i = 0; i < 40; ++i) {
      EXPECT_EQ(v16[i], i < nStored ? 0xBEEF : 0x5555) << i;
      EXPECT_EQ(v32[i], i < nStored ? 0xDEADBEEFu : 0x55555555u) << i;
    }
  }
}

TEST(OzmMem, CopySetZeroIgnoreEmptyRangesAndSameAddress)
{
  char lBuffer[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 0};
  OzmMem_Copy(lBuffer, lBuffer, 7); // same address: nothing to do, no overlap fault
  OzmMem_Copy(lBuffer, "XYZ", 0);
  OzmMem_Copy(lBuffer, "XYZ", -5);
  OzmMem_Set(lBuffer, 'Q', -1);
  OzmMem_Zero(lBuffer, 0);
  EXPECT_STREQ(lBuffer, "abcdefg");

  OzmMem_Copy(lBuffer + 1, "XYZ", 3);
  OzmMem_Set(lBuffer + 4, '-', 2);
  EXPECT_STREQ(lBuffer, "aXYZ--g");
  OzmMem_Zero(lBuffer + 3, 1);
  EXPECT_STREQ(lBuffer, "aXY");
  EXPECT_EQ(OzmMem_AlignUp(0, 16), 0u);
  EXPECT_EQ(OzmMem_AlignUp(17, 16), 32u);
  EXPECT_EQ(OzmMem_AlignUp(4096, 4096), 4096u);
}

TEST(OzmMem, ReAllocKeepsContentsAndZeroSizesGiveBlocks)
{
  char *p = (char *)OzmMem_MallocFn(0);
  ASSERT_NE(p, nullptr);
  p = (char *)OzmMem_ReAllocFn(p, 4);
  memcpy(p, "abc", 4);
  p = (char *)OzmMem_ReAllocFn(p, 1 << 20);
  EXPECT_STREQ(p, "abc");
  OzmMem_FreeFn(p);
  OzmMem_FreeFn(nullptr);
  p = (char *)OzmMem_ReAllocFn(nullptr, 16); // null block: a fresh one
  ASSERT_NE(p, nullptr);
  OzmMem_FreeFn(p);
}

TEST(OzmMem, OutOfMemoryIsFatal)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers abort on impossible allocations";
#endif
  OzmDebug_SetErrorFileFolder(OzmTest::MakeTempFolder("oom").c_str());
  const uint64_t uHuge = ~0ull; // beyond any address space; reported as (int) -1
  try {
    OzmMem_MallocFn(uHuge);
    FAIL() << "no exception";
  } catch (const Ozm::KavraLib::FatalException &e) {
    EXPECT_THAT(e.GetText(), testing::HasSubstr("Error occured at 2_Misc\\OzmMem:"));
    EXPECT_THAT(e.GetText(), testing::HasSubstr(":\n\n  OzmMem_MallocFn(-1): unable to allocate memory\n"));
  }
  void *pBlock = OzmMem_MallocFn(64);
  try {
    OzmMem_ReAllocFn(pBlock, uHuge);
    FAIL() << "no exception";
  } catch (const Ozm::KavraLib::FatalException &e) {
    // Second fatal error of the process: only its own text.
    EXPECT_THAT(e.GetText(), testing::MatchesRegex("Error occured at 2_Misc\\\\OzmMem:[0-9]+:\n\n  "
                                                   "OzmMem_ReAllocFn\\(\\): unable to allocate memory\n"));
  }
  OzmMem_FreeFn(pBlock); // a failed reallocation leaves the block alone
}

namespace {

// Reference values computed by a separate implementation of the three algorithms.
std::string HashInput(int nIndex)
{
  switch (nIndex) {
  case 0:
    return "";
  case 1:
    return "a";
  case 2:
    return "abc";
  case 3:
    return "12345678";
  case 4:
    return "The quick brown fox jumps over the lazy dog";
  default: {
    std::string s;
    for (int n = 0; n < 4; ++n)
      for (int i = 0; i < 256; ++i)
        s += (char)i;
    return s + "\xFF\x80\x7F";
  }
  }
}

} // namespace

TEST(OzmMem, HashBytesAndHash32MatchReferenceVectors)
{
  struct Case
  {
    int nInput;
    uint32_t uHashBytes, uHash32;
  };
  const Case lCases[] = {
      {0, 0x12345689, 0xF2BA5698}, {1, 0x31829D1D, 0xBB252630}, {2, 0xC6E4F153, 0xCB9C5BDA},
      {3, 0x2F9327D3, 0x5126C855}, {4, 0xCC29CFD9, 0xA2DD70B3}, {5, 0x69EA87CF, 0xA8FC9E56},
  };
  for (const Case &c : lCases) {
    std::string s = HashInput(c.nInput);
    SCOPED_TRACE(s.size());
    EXPECT_EQ(OzmMem_HashBytes(s.data(), s.size()), c.uHashBytes);
    EXPECT_EQ(OzmMem_Hash32(s.data(), s.size()), c.uHash32);
    // Words are read unaligned: the hash depends on the bytes only.
    std::vector<char> vShifted(s.size() + 1);
    memcpy(vShifted.data() + 1, s.data(), s.size());
    EXPECT_EQ(OzmMem_Hash32(vShifted.data() + 1, s.size()), c.uHash32);
  }
  EXPECT_EQ(OzmMem_HashBytes("abc", -3), 0x12345689u);
  EXPECT_EQ(OzmMem_Hash32("abc", -3), 0xF2BA5698u);
}

TEST(OzmMem, Hash128IsMurmurHash3x64)
{
  struct Case
  {
    std::string sInput;
    uint32_t uSeed;
    uint64_t uH1, uH2;
  };
  std::string sBytes31;
  for (int i = 0; i < 31; ++i)
    sBytes31 += (char)i;
  const Case lCases[] = {
      {"", 0, 0, 0},
      {"", 1, 0x4610ABE56EFF5CB5ull, 0x51622DAA78F83583ull},
      {"hello", 0, 0xCBD8A7B341BD9B02ull, 0x5B1E906A48AE1D19ull},
      {"hello, world", 123, 0x2FED885FCCFE9DC1ull, 0xDB99C2AA78F193E5ull},
      {"The quick brown fox jumps over the lazy dog", 0, 0xE34BBC7BBC071B6Cull, 0x7A433CA9C49A9347ull},
      {sBytes31, 0xDEADBEEF, 0x66D8216004035F10ull, 0xB5DD98904E84C30Dull},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.sInput.size());
    uint64_t lOut[2] = {1, 1};
    uint64_t uResult = OzmMem_Hash128(c.sInput.data(), c.sInput.size(), c.uSeed, lOut);
    EXPECT_EQ(lOut[0], c.uH1);
    EXPECT_EQ(lOut[1], c.uH2);
    EXPECT_EQ(uResult, c.uH1 ^ c.uH2);
  }

  // The published self-check of the algorithm: keys 0..i-1 hashed with seed 256 - i, the
  // concatenated results hashed with seed 0; the first four bytes give 0x6384BA69.
  uint8_t lKey[256];
  std::vector<uint8_t> vHashes(16 * 256);
  for (int i = 0; i < 256; ++i) {
    lKey[i] = (uint8_t)i;
    uint64_t lOut[2];
    OzmMem_Hash128(lKey, i, 256 - i, lOut);
    memcpy(&vHashes[16 * i], lOut, 16);
  }
  uint64_t lFinal[2];
  OzmMem_Hash128(vHashes.data(), vHashes.size(), 0, lFinal);
  EXPECT_EQ((uint32_t)lFinal[0], 0x6384BA69u);
}
