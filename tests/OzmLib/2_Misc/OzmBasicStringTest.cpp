#include "2_Misc/OzmBasicString.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "2_Misc/OzmMem.h"

TEST(OzmBasicString, NullAndEmptyTexts)
{
  OzmBasicString_c oNull(nullptr), oDefault, oEmpty("");
  for (const OzmBasicString_c *p : {&oNull, &oDefault}) {
    EXPECT_EQ(p->GetBuffer(), nullptr);
    EXPECT_STREQ(p->GetNonNullBuffer(), "");
    EXPECT_EQ(p->GetLength(), 0);
    EXPECT_EQ(p->GetShareCount(), 0) << "no block";
    EXPECT_EQ(p->GetHash(), 0u);
    EXPECT_TRUE(*p == OzmBasicStringKey(nullptr));
    EXPECT_TRUE(OzmBasicStringKey(nullptr) == *p);
    EXPECT_TRUE(*p == "");
    EXPECT_TRUE(*p == oEmpty);
  }
  // An empty text still gets its own block.
  EXPECT_STREQ(oEmpty.GetBuffer(), "");
  EXPECT_EQ(oEmpty.GetShareCount(), 1);
  EXPECT_EQ(oEmpty.GetHash(), 0u);
  EXPECT_TRUE(oEmpty == OzmBasicStringKey(""));
}

TEST(OzmBasicString, ShortTextsComeFromThePool)
{
  const std::string s48(48, 'p'), s49(49, 'h');
  OzmBasicString_c o48(s48.c_str()), o49(s49.c_str()), oOne("x");
  EXPECT_TRUE(o48.IsPoolBlock());
  EXPECT_TRUE(oOne.IsPoolBlock());
  EXPECT_FALSE(o49.IsPoolBlock());
  EXPECT_EQ(o48.GetNonNullBuffer(), s48);
  EXPECT_EQ(o49.GetNonNullBuffer(), s49);
  EXPECT_EQ(o49.GetLength(), 49);
  // The text sits 12 bytes into the block, right after the pool mark and the share count.
  EXPECT_NE(o48.GetBuffer(), s48.c_str()) << "a copy, not the caller's text";
}

TEST(OzmBasicString, PoolGrowsByWholeChunksAndReusesFreedBlocks)
{
  OzmBasicStringPoolStats_s oStart = OzmBasicString_GetPoolStats();
  std::vector<std::unique_ptr<OzmBasicString_c>> vStrings;
  // Use up the free list, then one more: exactly one new chunk of 2048 blocks.
  for (int64_t i = 0; i <= oStart.nFreeBlocks; ++i)
    vStrings.push_back(std::make_unique<OzmBasicString_c>("0123456789"));
  OzmBasicStringPoolStats_s oFull = OzmBasicString_GetPoolStats();
  EXPECT_EQ(oFull.nChunks, oStart.nChunks + 1);
  EXPECT_EQ(oFull.nFreeBlocks, 2047);
  EXPECT_EQ(oFull.nBlocksInUse, oStart.nBlocksInUse + oStart.nFreeBlocks + 1);

  const char *pLast = vStrings.back()->GetBuffer();
  vStrings.pop_back();
  OzmBasicString_c oReused("abc");
  EXPECT_EQ(oReused.GetBuffer(), pLast) << "last freed, first reused";

  vStrings.clear();
  OzmBasicStringPoolStats_s oEnd = OzmBasicString_GetPoolStats();
  EXPECT_EQ(oEnd.nChunks, oFull.nChunks) << "chunks are kept";
  EXPECT_EQ(oEnd.nBlocksInUse, oStart.nBlocksInUse + 1);
}

TEST(OzmBasicString, CopiesShareOneBlock)
{
  const std::string sLong(100, 'L');
  for (const char *szText : {"short", sLong.c_str()}) {
    SCOPED_TRACE(szText);
    auto pSource = std::make_unique<OzmBasicString_c>(szText);
    OzmBasicString_c oCopy(*pSource), oAssigned;
    EXPECT_EQ(oCopy.GetBuffer(), pSource->GetBuffer());
    oAssigned = oCopy;
    EXPECT_EQ(pSource->GetShareCount(), 3);
    pSource.reset();
    EXPECT_EQ(oCopy.GetShareCount(), 2);
    EXPECT_STREQ(oCopy.GetBuffer(), szText);
    oAssigned = OzmBasicString_c("other");
    EXPECT_EQ(oCopy.GetShareCount(), 1);
    EXPECT_STREQ(oCopy.GetBuffer(), szText);
    EXPECT_STREQ(oAssigned.GetBuffer(), "other");
  }
}

TEST(OzmBasicString, AssignmentsFromItselfKeepTheText)
{
  const std::string sLong(80, 's');
  for (const char *szText : {"self", sLong.c_str()}) {
    SCOPED_TRACE(szText);
    OzmBasicString_c oString(szText);
    OzmBasicString_c &rSame = oString;
    oString = rSame;
    EXPECT_STREQ(oString.GetBuffer(), szText);
    EXPECT_EQ(oString.GetShareCount(), 1);
    oString.Assign(oString.GetBuffer() + 1); // the text lies in the block being replaced
    EXPECT_STREQ(oString.GetBuffer(), szText + 1);
    oString.Assign(nullptr);
    EXPECT_EQ(oString.GetBuffer(), nullptr);
    EXPECT_EQ(oString.GetLength(), 0);
  }
}

TEST(OzmBasicString, ComparesWithTextsKeysAndStrings)
{
  OzmBasicString_c oName("N32Slider1_500");
  const char *szSame = oName.GetBuffer();
  struct Case
  {
    const char *szOther;
    bool isEqual;
  };
  const Case lCases[] = {{"N32Slider1_500", true},
                         {"N32slider1_500", false},
                         {"N32Slider1_50", false},
                         {"N32Slider1_5000", false},
                         {"", false},
                         {szSame, true}};
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szOther);
    OzmBasicStringKey oKey(c.szOther);
    EXPECT_EQ(oName == c.szOther, c.isEqual);
    EXPECT_EQ(oName == oKey, c.isEqual);
    EXPECT_EQ(oKey == oName, c.isEqual);
    EXPECT_EQ(oName == OzmBasicString_c(c.szOther), c.isEqual);
  }
  EXPECT_FALSE(oName == nullptr) << "null counts as an empty text";
  EXPECT_TRUE(OzmBasicString_c() == nullptr);

  struct ContainsCase
  {
    const char *szKey;
    bool isContained;
  };
  const ContainsCase lContains[] = {{"Slider", true}, {"Wheel", false},         {"", true},
                                    {nullptr, true},  {"N32Slider1_500", true}, {"N32Slider1_5000", false},
                                    {"0", true}};
  for (const ContainsCase &c : lContains)
    EXPECT_EQ(oName.Contains(OzmBasicStringKey(c.szKey)), c.isContained) << (c.szKey ? c.szKey : "(null)");
  EXPECT_FALSE(OzmBasicString_c().Contains(OzmBasicStringKey("a")));
  EXPECT_TRUE(OzmBasicString_c().Contains(OzmBasicStringKey("")));
}

TEST(OzmBasicString, HashIsTheMemoryHashOfTheText)
{
  for (const char *szText :
       {"a", "OzmObj", "<OzmObjs>", "A longer description text of more than 48 characters."}) {
    OzmBasicString_c oString(szText);
    EXPECT_EQ(oString.GetHash(), OzmMem_Hash32(szText, (int64_t)strlen(szText))) << szText;
    EXPECT_EQ(OzmBasicString_c(oString).GetHash(), oString.GetHash());
  }
}

// Eight threads copy, assign and drop strings that share blocks with the other threads, and make and
// free their own, so the share counts and the pool are changed from all threads at once.
TEST(OzmBasicString, ThreadsShareBlocksSafely)
{
  const std::string sLong(70, 'z');
  const char *lTexts[] = {"alpha", "beta", "gamma", sLong.c_str()};
  std::vector<OzmBasicString_c> vShared;
  for (const char *szText : lTexts)
    vShared.emplace_back(szText);
  const OzmBasicStringPoolStats_s oStart = OzmBasicString_GetPoolStats();

  const int nThreads = 8, nRounds = 20000;
  std::vector<int> vFailures(nThreads, 0);
  std::atomic<int> nReady{0};
  std::vector<std::thread> vThreads;
  for (int t = 0; t < nThreads; ++t)
    vThreads.emplace_back([&, t] {
      std::vector<OzmBasicString_c> vLocal(8);
      nReady.fetch_add(1);
      while (nReady.load() < nThreads)
        std::this_thread::yield(); // start together
      char szOwn[32];
      for (int i = 0; i < nRounds; ++i) {
        int nSlot = (i * 7 + t) % 8, nText = (i + t) % 4;
        if (i % 3 == 0) {
          snprintf(szOwn, sizeof(szOwn), "t%d-%d", t, i);
          vLocal[nSlot].Assign(szOwn);
          if (!(vLocal[nSlot] == szOwn)) ++vFailures[t];
        } else {
          vLocal[nSlot] = vShared[nText];
          OzmBasicString_c oCopy(vLocal[nSlot]);
          if (!(oCopy == lTexts[nText])) ++vFailures[t];
        }
      }
    });
  for (std::thread &oThread : vThreads)
    oThread.join();

  for (int t = 0; t < nThreads; ++t)
    EXPECT_EQ(vFailures[t], 0) << "thread " << t;
  for (size_t i = 0; i < vShared.size(); ++i) {
    EXPECT_EQ(vShared[i].GetShareCount(), 1) << lTexts[i];
    EXPECT_STREQ(vShared[i].GetBuffer(), lTexts[i]);
  }
  OzmBasicStringPoolStats_s oEnd = OzmBasicString_GetPoolStats();
  EXPECT_EQ(oEnd.nBlocksInUse, oStart.nBlocksInUse) << "every pool block came back exactly once";
  EXPECT_EQ(oEnd.nFreeBlocks + oEnd.nBlocksInUse, oEnd.nChunks * 2048);
}
