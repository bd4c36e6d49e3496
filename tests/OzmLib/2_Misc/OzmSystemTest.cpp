#include "2_Misc/OzmSystem.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "2_Misc/OzmRandom.h"

TEST(OzmSystem, IntegerFunctions)
{
  struct Pow2
  {
    uint32_t uIn, uOut;
  };
  for (const Pow2 &c : {Pow2{0, 0},
                        {1, 1},
                        {2, 2},
                        {3, 4},
                        {5, 8},
                        {1024, 1024},
                        {1025, 2048},
                        {1u << 30, 1u << 30},
                        {(1u << 30) + 1, 1u << 31},
                        {1u << 31, 1u << 31},
                        {(1u << 31) + 1, 0}})
    EXPECT_EQ(OzmMath_NextPowerOfTwo(c.uIn), c.uOut) << c.uIn;

  EXPECT_EQ(OzmMath_ByteSwap32(0x11223344u), 0x44332211u);

  struct Digits
  {
    uint64_t uIn, uOut;
  };
  for (const Digits &c : {Digits{123, 987},
                          {100, 900},
                          {0, 0},
                          {1, 9},
                          {9, 1},
                          {5, 5},
                          {1234567890, 9876543210},
                          {9999999999999999999ull, 1111111111111111111ull},
                          // the top digit 1 would need 9 x 10^19: the conversion stops below it
                          {18446744073709551615ull, 2664366037301559495ull}})
    EXPECT_EQ(OzmMath_ComplementDecimalDigits(c.uIn), c.uOut) << c.uIn;
}

TEST(OzmSystem, ObfuscationIsAnInvolutionThatKeepsTheSign)
{
  int nFirstDraw = 0;
  std::thread([&] {
    OzmID_Obfuscate(1, 1);
    nFirstDraw = OzmRandom_Rand();
  }).join();
  EXPECT_EQ(nFirstDraw, 41) << "building the table leaves the thread's generator alone";
  std::mt19937_64 oRandom(9);
  int nChanged = 0;
  for (int i = 0; i < 100000; ++i) {
    const int64_t nKey = (int64_t)(oRandom() >> 1), nValue = (int64_t)(oRandom() >> (i % 63 + 1));
    const int64_t nScrambled = OzmID_Obfuscate(nKey, nValue);
    ASSERT_GE(nScrambled, 0);
    ASSERT_EQ(OzmID_Obfuscate(nKey, nScrambled), nValue);
    nChanged += nScrambled != nValue;
  }
  EXPECT_GT(nChanged, 99000);
  EXPECT_EQ(OzmID_Obfuscate(-1, 12345), 12345);
  EXPECT_EQ(OzmID_Obfuscate(7, -5), -5);
  EXPECT_NE(OzmID_Obfuscate(1, 1000), OzmID_Obfuscate(2, 1000)) << "the key matters";
}

TEST(OzmSystem, Clocks)
{
  const uint32_t uFirst = OzmTime_GetMilliseconds();
  EXPECT_LT(uFirst, 1000u) << "counted from the first call";
  EXPECT_GE(OzmTime_GetMilliseconds(), uFirst);
  const uint64_t uCounter = OzmTime_GetPerformanceCounter();
  EXPECT_GE(OzmTime_GetPerformanceCounter(), uCounter);
  EXPECT_GT(OzmTime_Now(), 1600000000);

  EXPECT_EQ(OzmTime_CounterToMicroseconds(OZMTIME_PERFORMANCE_FREQUENCY), 1000000u);
  EXPECT_EQ(OzmTime_CounterToMicroseconds(1500), 1u);
  EXPECT_EQ(OzmTime_CounterToMicroseconds(UINT64_MAX), UINT64_MAX / 1000) << "no overflow";
}

TEST(OzmSystem, RandomIDsDifferAndReseedTheGenerator)
{
  std::set<uint64_t> sIDs;
  for (int i = 0; i < 2000; ++i)
    sIDs.insert(OzmVFS_GenerateRandomID());
  EXPECT_EQ(sIDs.size(), 2000u);
  OzmRandom_Seed(1);
  OzmVFS_GenerateRandomID();
  const int n1 = OzmRandom_Rand(), n2 = OzmRandom_Rand();
  EXPECT_FALSE(n1 == 6334 && n2 == 26500) << "the generator was reseeded";
}

TEST(OzmSystem, MachineQueries)
{
  EXPECT_GT(OzmSystem_GetPhysicalMemoryMB(), 0u);
  char sHost[256] = {};
  ASSERT_EQ(gethostname(sHost, sizeof(sHost) - 1), 0);
  char sName[300];
  ASSERT_TRUE(OzmSystem_GetComputerName(sName, sizeof(sName)));
  EXPECT_STREQ(sName, sHost);
  char sShort[4] = {'x', 'x', 'x', 'x'};
  ASSERT_TRUE(OzmSystem_GetComputerName(sShort, 3));
  EXPECT_EQ(std::string(sShort), std::string(sHost).substr(0, 2));
  EXPECT_EQ(sShort[3], 'x');
  EXPECT_FALSE(OzmSystem_GetComputerName(sShort, 0));
}

TEST(OzmSystem, SocketErrorTexts)
{
  struct Case
  {
    int32_t nCode;
    const char *szText;
  };
  const Case lCases[] = {{10054, "Connection reset by peer."},
                         {10059, "Unknown system error"},
                         {10101, "Graceful shutdown in progress.Graceful shutdown in progress."},
                         {10004, "Interrupted function call."},
                         {11003, "This is a nonrecoverable error."},
                         {0, "Unknown system error"}};
  for (const Case &c : lCases) {
    char sBuffer[128];
    EXPECT_EQ(OzmVFS_GetSocketErrorText(c.nCode, sBuffer, sizeof(sBuffer)), sBuffer);
    EXPECT_STREQ(sBuffer, c.szText) << c.nCode;
  }
  char sSmall[8];
  memset(sSmall, 'x', sizeof(sSmall));
  OzmVFS_GetSocketErrorText(10054, sSmall, 6);
  EXPECT_STREQ(sSmall, "Conne") << "cut to fit the given size";
  EXPECT_EQ(sSmall[6], 'x') << "nothing written past it";
}
