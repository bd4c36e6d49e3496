// The foundation's start-up and shut-down: what runs and is registered in between, the seams it installs
// and requires, and that a stop leaves nothing behind (no type, no engine thread, no socket, no open file,
// no swap file), twice in one process. Networking stays off here: the boot file says so and the
// environment does not override it.
#include "OzmFoundation.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmMemRecycler.h"
#include "2_Misc/OzmProcessing.h"
#include "2_OzmVFS/OzmVFSCacheThread.h"
#include "2_OzmVFS/OzmVFSCommThread.h"
#include "2_OzmVFS/OzmVFSEventThread.h"
#include "2_OzmVFS/OzmVFSGenericThread.h"
#include "2_OzmVFS/OzmVFSMainThread.h"
#include "2_OzmVFS/OzmVFSNetwork.h"
#include "2_OzmVFS/OzmVFSThreadManager.h"
#include "2_OzmVFS/OzmWorkgroupInfo.h"
#include "3_Collections/OzmBLOB.h"
#include "3_Collections/OzmBLOBData.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmObjTypeTable.h"
#include "9_Graphics/OzmBmp.h"
#include "9_Graphics/OzmBmpStock.h"
#include "9_Graphics/OzmTexture.h"
#include "OzmLib/2_OzmVFS/OzmVFSCommThreadTestSupport.h"
#include "OzmLib/2_OzmVFS/OzmVFSTestThreads.h"
#include "common/OzmTestSupport.h"

namespace {

namespace fs = std::filesystem;

// The thread sanitizer starts a thread of its own when the process starts its first thread; it may come
// between two counts of a test.
#if defined(__SANITIZE_THREAD__)
constexpr int c_nSanitizerThreads = 1;
#else
constexpr int c_nSanitizerThreads = 0;
#endif

struct Process_s
{
  int nFiles = 0;   // open descriptors
  int nSockets = 0; // of which sockets
  int nThreads = 0; // platform threads
};

Process_s Snapshot()
{
  Process_s o;
  for (const fs::directory_entry &e : fs::directory_iterator("/proc/self/fd")) {
    ++o.nFiles;
    std::error_code oError;
    o.nSockets += fs::read_symlink(e.path(), oError).string().rfind("socket:", 0) == 0;
  }
  for ([[maybe_unused]] const fs::directory_entry &e : fs::directory_iterator("/proc/self/task"))
    ++o.nThreads;
  return o;
}

int32_t RegisteredThreadCount()
{
  OzmVFSThreadManager_c &rManager = OzmVFSThreadManager_c::Get();
  OzmScopedLock oLock(rManager.GetMutex(), __FILE__, __LINE__);
  return rManager.GetThreadList().GetCount();
}

class OzmFoundationTest : public testing::Test
{
protected:
  void SetUp() override
  {
    unsetenv("Kavra_EnableNetworking");
    OzmTest::WriteFile(OzmTest::WorkFolder() + "/Kavra3Boot.cfg", "Kavra_EnableNetworking = 0\n");
    oBefore = Snapshot();
  }
  void TearDown() override { OzmVFS_DeInit(); }

  // Everything that OzmVFS_Init brings up, checked while it runs.
  static void ExpectRunning(const char *szUser, const char *szGroup)
  {
    EXPECT_EQ(OzmVFS_GetState(), eOzmVFSState_Running);
    EXPECT_EQ(OzmVFS_GetStartupBitmap(), nullptr);

    OzmVFSMainThread_c *pMain = OzmVFSMainThread_c::Get();
    ASSERT_NE(pMain, nullptr);
    EXPECT_EQ(OzmVFSThreadManager_c::Get().FindCurrentThread(), pMain) << "the caller is the main thread";
    EXPECT_EQ(pMain->GetStopLevel(), 0);
    EXPECT_EQ(OzmObj_IsInMainThread(), 1);
    ASSERT_NE(OzmWorkgroupInfo_Get(), nullptr);

    OzmVFSCommThread_c *pComm = OzmVFSCommThread_Get();
    ASSERT_NE(pComm, nullptr);
    EXPECT_EQ(OzmVFS_GetCommThread(), pComm);
    EXPECT_TRUE(OzmVFS_IsLocalThread((int64_t)OzmVFSCommThread_c::kThreadID)) << "registered";
    EXPECT_FALSE(pComm->IsNetworkingOn());
    EXPECT_EQ(RegisteredThreadCount(), 2);

    // Every registration step ran, in the engine's fixed order.
    const std::vector<std::string> vNames = OzmTest::EngineTypeNames();
    ASSERT_GE(vNames.size(), 331u);
    ASSERT_EQ(OzmObjType_GetCount(), 331);
    for (uint16_t u = 0; u <= 330; ++u) {
      const OzmObjType_c *pType = OzmObjType_GetObjType(u);
      ASSERT_NE(pType, nullptr) << u;
      EXPECT_EQ(pType->GetName(), vNames[u]) << "id " << u;
    }

    const OzmWorkgroupUserInfo *pUser = OzmWorkgroupInfo_GetUser();
    ASSERT_NE(pUser, nullptr);
    EXPECT_STREQ(pUser->cUserName.GetNonNullBuffer(), szUser);
    EXPECT_STREQ(pUser->cUserGroup.GetNonNullBuffer(), szGroup);

    ASSERT_NE(OzmBmp_GetStockBitmap(eOzmBmpWorkgroup), nullptr);
    EXPECT_EQ(OzmBmp_GetStockBitmap(eOzmBmpWorkgroup)->GetWidth(), 48);
    ASSERT_NE(OzmProcessing_c::GetBulkDataManager(OzmProcessing_c::c_nMainUnit), nullptr);
    EXPECT_TRUE(OzmLog_IsEnabled());
    EXPECT_NE(OzmTest::ReadFile(OzmTest::WorkFolder() + "/Kavra3.log").find("Starting Network thread"),
              std::string::npos);
  }

  // Nothing of the foundation is left, and the process is back to what it had before the start.
  void ExpectDown() const
  {
    EXPECT_EQ(OzmVFS_GetState(), eOzmVFSState_Down);
    EXPECT_EQ(OzmVFS_GetStartupBitmap(), nullptr);
    EXPECT_EQ(OzmObjModel_GetRegistry(), nullptr) << "no type stays registered";
    EXPECT_FALSE(OzmObjModel_IsAlive());
    EXPECT_EQ(RegisteredThreadCount(), 0);
    EXPECT_EQ(OzmVFSMainThread_c::Get(), nullptr);
    EXPECT_EQ(OzmVFSThreadManager_c::Get().FindCurrentThread(), nullptr);
    EXPECT_FALSE(OzmObj_HasObjTable());
    EXPECT_EQ(OzmVFSCommThread_Get(), nullptr);
    EXPECT_EQ(OzmVFS_GetCommThread(), nullptr);
    EXPECT_EQ(OzmVFSNetwork_c::GetLocalhostNode(), nullptr);
    EXPECT_EQ(OzmWorkgroupInfo_GetUser(), nullptr);
    EXPECT_EQ(OzmBmp_GetStockBitmap(eOzmBmpWorkgroup), nullptr);
    EXPECT_EQ(OzmProcessing_c::GetBulkDataManager(OzmProcessing_c::c_nMainUnit), nullptr);
    EXPECT_EQ(OzmMemRecycler_c::GetKeptCount(), 0);
    EXPECT_EQ(OzmBLOBData_c::GetSwapListCount(), 0);
    EXPECT_FALSE(OzmLog_IsEnabled());
    EXPECT_EQ(OzmVFSGenericThread_c::GetLiveCount(), 0);
    // Threads that unregistered end a moment later.
    EXPECT_TRUE(OzmVFSTest::WaitFor(
        [&] {
          const int nThreads = Snapshot().nThreads;
          return nThreads >= oBefore.nThreads && nThreads <= oBefore.nThreads + c_nSanitizerThreads;
        },
        5))
        << Snapshot().nThreads << " threads instead of " << oBefore.nThreads;
    const Process_s oAfter = Snapshot();
    EXPECT_EQ(oAfter.nFiles, oBefore.nFiles) << "no file stays open";
    EXPECT_EQ(oAfter.nSockets, oBefore.nSockets);
  }

  Process_s oBefore;
};

} // namespace

TEST_F(OzmFoundationTest, StartsAndStopsTwiceInOneProcessLeavingNothingBehind)
{
  const char *const lszUsers[][2] = {{"kavra", "seismic"}, {"second", ""}};
  for (const auto &rUser : lszUsers) {
    SCOPED_TRACE(rUser[0]);
    EXPECT_EQ(OzmVFS_GetStartupBitmap(), nullptr);
    OzmVFS_Init(rUser[0], rUser[1]);
    ExpectRunning(rUser[0], rUser[1]);
    EXPECT_EQ(Snapshot().nSockets, oBefore.nSockets) << "networking is off: the network thread has no socket";
    OzmVFS_DeInit();
    ExpectDown();
  }
}

TEST_F(OzmFoundationTest, StartingTwiceIsFatalAndStoppingWhileDownDoesNothing)
{
  OzmVFS_DeInit();
  EXPECT_EQ(OzmVFS_GetState(), eOzmVFSState_Down);

  OzmVFS_Init("kavra", "seismic");
  OzmVFSMainThread_c *pMain = OzmVFSMainThread_c::Get();
  try {
    OzmVFS_Init("kavra", "seismic");
    ADD_FAILURE() << "a second start went through";
  } catch (const Ozm::KavraLib::FatalException &e) {
    EXPECT_NE(std::string(e.GetText()).find("OzmFoundation"), std::string::npos)
        << "the check names its own file: " << e.GetText();
  }
  EXPECT_EQ(OzmVFS_GetState(), eOzmVFSState_Running) << "the running foundation is untouched";
  EXPECT_EQ(OzmVFSMainThread_c::Get(), pMain);
  OzmVFS_DeInit();
  ExpectDown();
}

// Messages of a start carry the instance's ids of that start, even before the network thread's first
// look at the topology: the stop forgets the routes of the previous start.
TEST_F(OzmFoundationTest, MessagesCarryTheIdsOfTheCurrentStart)
{
  int64_t nPreviousAppID = 0;
  for (int nRound = 0; nRound < 2; ++nRound) {
    SCOPED_TRACE(nRound);
    OzmVFS_Init("kavra", "seismic");
    const int64_t nAppID = OzmVFSCommThread_Get()->GetAppID();
    EXPECT_NE(nAppID, nPreviousAppID) << "every start draws a fresh id";
    nPreviousAppID = nAppID;
    {
      OzmCommTest::Recorder_s oRecorder(5001);
      OzmCommTest::SendText(5001, 7, "hello");
      ASSERT_TRUE(oRecorder.WaitForCount(1, 5));
      const OzmVFSPacket rHeader = oRecorder.Seen()[0].oHeader; // a copy: Seen() returns a snapshot
      EXPECT_EQ(rHeader._nOzmAppID, nAppID);
      EXPECT_EQ(rHeader._nTargetOzmAppID, nAppID) << "a route to the local thread";
    }
    OzmVFS_DeInit();
    ExpectDown();
  }
}

// Blocks may outlive the foundation; their swap files do not, and they keep their bytes.
TEST_F(OzmFoundationTest, NoSwapFileOutlivesTheStop)
{
  OzmVFS_Init("kavra", "seismic");
  const std::string sFolder = OzmTest::MakeTempFolder("swap");
  ASSERT_TRUE(OzmFile_SetCacheFolder(sFolder.c_str()));
  auto CountSwapFiles = [&] {
    int n = 0;
    for (const fs::directory_entry &e : fs::directory_iterator(sFolder))
      n += e.path().extension() == ".swp";
    return n;
  };

  std::vector<std::unique_ptr<OzmBLOB_c>> lcBLOBs;
  for (int i = 0; i < 3; ++i) {
    lcBLOBs.push_back(std::make_unique<OzmBLOB_c>("OzmVFSInitTest", 5000));
    memset(lcBLOBs.back()->LockBuffer(), 'a' + i, 5000);
    lcBLOBs.back()->SetSize(5000);
    lcBLOBs.back()->UnlockBuffer();
  }
  // A budget of one byte sends every block that can go to disk there, and keeps trying during the stop.
  OzmBLOBData_c::SetMemoryLimit(1);
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(lcBLOBs[i]->GetData()->IsSwappedOut()) << i;
  ASSERT_GE(CountSwapFiles(), 3);

  OzmVFS_DeInit();
  EXPECT_EQ(CountSwapFiles(), 0);
  EXPECT_EQ(OzmBLOBData_c::GetMemoryLimit(), 0u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(lcBLOBs[i]->GetData()->IsSwappedOut()) << i;
    EXPECT_EQ(std::string((const char *)lcBLOBs[i]->GetBuffer(), 5000), std::string(5000, (char)('a' + i)));
  }
  lcBLOBs.clear();
  ExpectDown();
}

// The engine starts the worker pool and the cache threads after the start-up. The stop takes them down
// whether or not the engine stopped them first; the engine's own stop sets the shutting-down switch,
// which stays set, so it comes last.
TEST_F(OzmFoundationTest, StopEndsEveryEngineThreadTheEngineStarted)
{
  OzmVFSCacheThread_c::SetIdleTime(50);
  for (const bool isEngineStop : {false, true}) {
    SCOPED_TRACE(isEngineStop ? "after the engine's stop" : "stop alone");
    OzmVFS_Init("kavra", "seismic");
    OzmVFSEventThreadManager_c::SetWorkerCount(2);
    OzmVFSEventThreadManager_c::Enable();
    OzmVFSCacheThread_c::StartAll();
    EXPECT_EQ(RegisteredThreadCount(), 2 + 2 + OzmVFSCacheThread_c::kThreadCount);
    if (isEngineStop) {
      OzmVFS_SetShuttingDown();
      for (int32_t nLevel : {4, 3, 2})
        OzmVFSThreadManager_c::Get().StopThreadsAtLevel(nLevel);
      OzmVFSMainThread_c::Get()->ReleasePendingEvents();
      EXPECT_EQ(RegisteredThreadCount(), 1) << "the main thread";
    }
    OzmVFS_DeInit();
    EXPECT_TRUE(OzmVFSTest::WaitFor([] { return OzmVFSGenericThread_c::GetLiveCount() == 0; }, 5));
    ExpectDown();
  }
  OzmVFSCacheThread_c::SetIdleTime(1);
}

// Once the start-up is done every seam of OzmLib is in place and required: the object layer's thread
// table is complete, the cache threads and the textures run on their named stand-ins until the data caches
// and a display exist, and taking a seam away (or installing one with an entry missing) is a fatal internal
// check that leaves the installed one as it was. A display's hooks replace the stand-in. The stop lets go
// of the seams and takes the stand-ins out.
TEST_F(OzmFoundationTest, EverySeamIsInPlaceAndRequiredWhileTheFoundationRuns)
{
  EXPECT_FALSE(OzmVFSCacheThread_HasNoCacheHooks());
  EXPECT_FALSE(OzmTexture_HasNoGPUHooks());
  OzmVFS_Init("kavra", "seismic");
  const OzmVFSGenericThreadHooks_s oThreadHooks = OzmVFSGenericThread_GetHooks();
  EXPECT_TRUE(OzmVFSGenericThread_IsComplete(oThreadHooks));
  EXPECT_TRUE(OzmVFSCacheThread_HasNoCacheHooks());
  EXPECT_TRUE(OzmTexture_HasNoGPUHooks());

  OzmVFSGenericThreadHooks_s oPartial = oThreadHooks;
  oPartial.pfnNotifyThreadsDeleted = nullptr;
  const OzmVFSCacheThreadHooks_s oNoStep = {nullptr,
                                            [](int32_t, int32_t, const OzmVFSCacheCommandArg_s *) {}};
  const OzmBmpObjHooks_s oNoFind = {[](int64_t, OzmBmp_c *) { return false; }, [](int64_t, OzmBmp_c *) {},
                                    nullptr};
  struct Case_s
  {
    const char *szName;
    std::function<void()> fnTakeAway;
  } const lCases[] = {
      {"thread table removed", [] { OzmVFSGenericThread_SetHooks(nullptr); }},
      {"thread table without an entry", [&] { OzmVFSGenericThread_SetHooks(&oPartial); }},
      {"cache hooks removed", [] { OzmVFSCacheThread_SetHooks(nullptr); }},
      {"cache hooks without the step", [&] { OzmVFSCacheThread_SetHooks(&oNoStep); }},
      {"bitmap hooks removed", [] { OzmBmp_SetObjHooks(nullptr); }},
      {"bitmap hooks without the look-up", [&] { OzmBmp_SetObjHooks(&oNoFind); }},
      {"texture hooks removed", [] { OzmTexture_SetGPUHooks(nullptr, nullptr, nullptr); }},
  };
  for (const Case_s &c : lCases) {
    SCOPED_TRACE(c.szName);
    EXPECT_THROW(c.fnTakeAway(), Ozm::KavraLib::FatalException);
  }
  EXPECT_EQ(OzmVFSGenericThread_GetHooks().pfnNotifyThreadsDeleted, oThreadHooks.pfnNotifyThreadsDeleted)
      << "nothing was taken away";
  EXPECT_TRUE(OzmVFSCacheThread_HasNoCacheHooks());
  EXPECT_TRUE(OzmTexture_HasNoGPUHooks());
  // A named bitmap is still published as an object of this thread.
  {
    OzmBmp_c cNamed(4, 4, 0x123456, "OzmFoundationTest");
    EXPECT_NE(OzmObj_GetOzmObjByID(OzmBmp_HashName("OzmFoundationTest")), nullptr);
  }

  OzmTexture_SetGPUHooks([](OzmTexture_c *, const void *) {}, [](OzmTexture_c *) {},
                         [](OzmTexture_c *) -> void * { return nullptr; });
  EXPECT_FALSE(OzmTexture_HasNoGPUHooks());
  OzmTexture_InstallNoGPUHooks();

  OzmVFS_DeInit();
  EXPECT_FALSE(OzmVFSCacheThread_HasNoCacheHooks());
  EXPECT_FALSE(OzmTexture_HasNoGPUHooks());
  EXPECT_EQ(OzmVFSGenericThread_GetHooks().pfnCreateObjectTable, nullptr);
  OzmVFSGenericThread_SetHooks(&oPartial); // nothing is required any more
  OzmVFSGenericThread_SetHooks(nullptr);
  ExpectDown();
}
