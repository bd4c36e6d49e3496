#include "2_Misc/OzmProfiling.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "2_Misc/OzmDebug.h"
#include "common/OzmTestSupport.h"

using Ozm::KavraLib::FatalException;

TEST(OzmProfiling, WithoutProfilerEveryHookIsInactive)
{
  EXPECT_EQ(OzmProfiler_Get(), nullptr);
  EXPECT_EQ(OzmProfiler_GetTime(), 0);
  OzmProfilerEntry_c oEntry;
  EXPECT_EQ(OzmProfiler_GetTimeOf(&oEntry), 0);
  EXPECT_EQ(OzmProfiler_GetNameSource(), nullptr);
  OzmProfiler_BeginStep();
  OzmProfiler_EndStep();
  OzmProfiler_Release(&oEntry);

  // The profiler hooks stay inert even when handed a record.
  OzmProfiler_c oProfiler;
  OzmProfiler_Reset(&oProfiler);
  OzmProfiler_Select(&oProfiler, 3);
  OzmProfiler_Submit(&oProfiler, 4);
  EXPECT_EQ(OzmProfiler_GetEntryCount(&oProfiler), 0);
  EXPECT_EQ(OzmProfiler_GetSample(&oProfiler, 2, 1), 0);
  OzmProfiler_SetCursor(&oProfiler, 77);
  EXPECT_EQ(OzmProfiler_GetCursor(&oProfiler), 77u);
}

TEST(OzmProfiling, ColourTablePacksChannelsAndRefusesBadIndexes)
{
  for (int i = 0; i < kOzmProfiler_ColorCount; ++i)
    EXPECT_EQ(OzmProfiler_GetColor(i), 0u) << "all 0 at load, entry " << i;

  struct Case
  {
    const char *szName;
    int nIndex, nRed, nGreen, nBlue;
    uint32_t uExpected;
  };
  const Case lCases[] = {
      {"red at the first entry", 0, 255, 0, 0, 0xFF0000},
      {"each channel in its byte", 7, 0x12, 0x34, 0x56, 0x123456},
      {"white at the last entry", 15, 255, 255, 255, 0xFFFFFF},
      {"overwrite", 7, 0, 0, 1, 0x000001},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    OzmProfiler_SetColor(c.nIndex, c.nRed, c.nGreen, c.nBlue);
    EXPECT_EQ(OzmProfiler_GetColor(c.nIndex), c.uExpected);
  }
  EXPECT_EQ(OzmProfiler_GetColor(1), 0u) << "neighbours untouched";
  OzmProfiler_MarkColorsSet();
  EXPECT_EQ(OzmProfiler_GetColor(15), 1u);
  EXPECT_EQ(OzmProfiler_GetColor(7), 1u);

  OzmDebug_SetErrorFileFolder(OzmTest::MakeTempFolder("profiling").c_str());
  EXPECT_THROW(OzmProfiler_SetColor(16, 0, 0, 0), FatalException);
  EXPECT_THROW(OzmProfiler_SetColor(-1, 0, 0, 0), FatalException);
  EXPECT_THROW(OzmProfiler_SetColor(0, 256, 0, 0), FatalException) << "would spill into the next channel";
  EXPECT_THROW(OzmProfiler_GetColor(16), FatalException);
}

namespace {

int g_nCalls = 0;
void CountingCallback(OzmProfiler_c *)
{
  ++g_nCalls;
}

} // namespace

TEST(OzmProfiling, PendingCallbackRunsOnceAndOnlyWhenValid)
{
  struct Case
  {
    const char *szName;
    bool isValid;
    OzmProfiler_Callback_t pfnCallback;
    bool isExpected;
  };
  const Case lCases[] = {
      {"valid record with callback", true, &CountingCallback, true},
      {"invalid record keeps the callback", false, &CountingCallback, false},
      {"no callback", true, nullptr, false},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    g_nCalls = 0;
    OzmProfiler_c oProfiler;
    oProfiler.isPendingValid = c.isValid;
    oProfiler.pfnPendingCallback = c.pfnCallback;
    EXPECT_EQ(OzmProfiler_RunPendingCallback(&oProfiler), c.isExpected);
    EXPECT_EQ(g_nCalls, c.isExpected ? 1 : 0);
    EXPECT_EQ(oProfiler.pfnPendingCallback, c.isExpected ? nullptr : c.pfnCallback);
    EXPECT_FALSE(c.isExpected && OzmProfiler_RunPendingCallback(&oProfiler)) << "one-shot";
  }
}

TEST(OzmProfiling, HasEntryLooksForOwnerAndIdTogether)
{
  int nOwnerA = 0, nOwnerB = 0;
  OzmProfiler_c oProfiler;
  oProfiler.aRing[0] = {&nOwnerA, 1};
  oProfiler.aRing[1] = {&nOwnerB, 2};
  oProfiler.nRingCount = 2;
  struct Case
  {
    const char *szName;
    const void *pOwner;
    uint32_t uID;
    bool isExpected;
  };
  const Case lCases[] = {
      {"first record", &nOwnerA, 1, true},
      {"last record", &nOwnerB, 2, true},
      {"owner of another id", &nOwnerA, 2, false},
      {"unknown owner", nullptr, 0, false},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    oProfiler.pCurrentOwner = c.pOwner;
    oProfiler.uCurrentID = c.uID;
    EXPECT_EQ(OzmProfiler_HasEntry(&oProfiler), c.isExpected);
  }
  oProfiler.pCurrentOwner = &nOwnerB;
  oProfiler.uCurrentID = 2;
  oProfiler.nRingCount = 1;
  EXPECT_FALSE(OzmProfiler_HasEntry(&oProfiler)) << "records past the count are not in use";
}

TEST(OzmProfiling, FormatEntryNameAppendsMissingDetailWithinCapacity)
{
  struct Case
  {
    const char *szName;
    const char *szEntryName, *szDetail;
    size_t nCapacity;
    const char *szExpected;
  };
  const Case lCases[] = {
      {"detail appended", "Render", " (view 2)", 64, "Render (view 2)"},
      {"detail already in the name", "Render (view 2)", "view 2", 64, "Render (view 2)"},
      {"no detail", "Load", "", 64, "Load"},
      {"cut to the capacity", "Render", " (view 2)", 10, "Render (v"},
      {"name alone overflows", "LongerName", "x", 5, "Long"},
      {"room for the terminator only", "Name", "x", 1, ""},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    OzmProfilerEntry_c oEntry;
    oEntry.szName = c.szEntryName;
    oEntry.szDetail = c.szDetail;
    std::string sBuffer(c.nCapacity + 8, '#'); // guard bytes after the capacity
    EXPECT_TRUE(
        OzmProfiler_FormatEntryName(OzmProfiler_GetNameSource(), sBuffer.data(), c.nCapacity, &oEntry));
    EXPECT_STREQ(sBuffer.c_str(), c.szExpected);
    EXPECT_EQ(sBuffer.substr(c.nCapacity), std::string(8, '#')) << "wrote past the capacity";
  }
}
