#include "2_Misc/OzmProcessing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "2_Misc/OzmBulkDataManager.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmLogStream.h"
#include "OzmCUDATestDouble.h"
#include "common/OzmTestSupport.h"

using Ozm::KavraLib::FatalException;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

void StartLog()
{
  OzmLog_Enable();
  OzmLogStream_Init(OzmLogStream_GetLogFileName());
}

// The log file with every time stamp replaced by "T".
std::string LogText()
{
  static const std::regex s_oStamp("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\[");
  return std::regex_replace(OzmTest::ReadFile(OzmTest::WorkFolder() + "/Kavra3.log"), s_oStamp, "T[");
}

std::string FatalText(void (*pCall)())
{
  try {
    pCall();
  } catch (const FatalException &e) {
    return e.GetText();
  }
  return "no fatal error";
}

// Runs a call on a new thread bound to nUnit.
template <typename Call_t> void OnUnit(int32_t nUnit, Call_t fnCall)
{
  std::thread([&] {
    OzmProcessing_c::BindThreadToUnit(nUnit);
    fnCall();
  }).join();
}

class TestItem_c final : public OzmBulkDataItem_c
{
};

class EvictingUser_c final : public OzmBulkDataUser_c
{
public:
  explicit EvictingUser_c(OzmBulkDataManager_c &rManagerArg) : rManager(rManagerArg) {}
  void ReleaseItem(OzmBulkDataItem_c *pItem) override { rManager.Evict(pItem); }
  OzmBulkDataManager_c &rManager;
};

class OzmProcessingTest : public testing::Test
{
protected:
  void SetUp() override
  {
    OzmDebug_SetErrorFileFolder(OzmTest::MakeTempFolder("processing").c_str());
    unsetenv("KAVRA3_EXTERNAL_CUDA_CONTEXT");
    OzmProcessing_c::Init();
  }
  void TearDown() override { OzmProcessing_c::DeInit(); }

  // Reports the devices to the processing units as the plug-in registry does.
  void StartCUDA(std::vector<OzmCUDATestDouble::Device_s> lDevices)
  {
    pCUDA->lDevices = std::move(lDevices);
    OzmProcessing_c::InitCUDA(pCUDA);
  }

  OzmCUDATestDouble *NewDouble()
  {
    m_lDoubles.push_back(std::make_unique<OzmCUDATestDouble>());
    return m_lDoubles.back().get();
  }

  std::vector<std::unique_ptr<OzmCUDATestDouble>> m_lDoubles; // outlive every call of the test
  OzmCUDATestDouble *pCUDA = NewDouble();
};

const std::vector<OzmCUDATestDouble::Device_s> g_lTwoDevices = {{0, 4LL << 30, 512, 2000},
                                                                {1, 2LL << 30, 256, 600}};

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Without the plug-in

TEST_F(OzmProcessingTest, WithoutPluginEveryUnitIsACPUUnit)
{
  EXPECT_EQ(OzmProcessing_c::GetCUDAInterface(), nullptr);
  EXPECT_FALSE(OzmProcessing_c::IsCUDAAvailable());
  EXPECT_EQ(OzmProcessing_c::GetCUDAUnitCount(), 0);
  EXPECT_EQ(OzmProcessing_c::GetCUDATextureAlignment(), 0);
  EXPECT_EQ(OzmProcessing_c::FindGLDevice(), -1);
  for (int32_t nUnit = 0; nUnit <= 8; ++nUnit) {
    SCOPED_TRACE(nUnit);
    EXPECT_EQ(OzmProcessing_c::GetCUDADeviceIndex(nUnit), -1);
    EXPECT_EQ(OzmProcessing_c::GetCUDAMemory(nUnit), 0);
    EXPECT_EQ(OzmProcessing_c::GetCUDACores(nUnit), 0);
    EXPECT_EQ(OzmProcessing_c::NextCUDAStreamIndex(nUnit), -1);
    EXPECT_EQ(OzmProcessing_c::GetNextCUDAStream(nUnit), nullptr);
    EXPECT_EQ(OzmProcessing_c::GetCUDAStreamIndex(OzmCUDATestDouble::Stream(nUnit, 1), nUnit), -1);
    ASSERT_NE(OzmProcessing_c::GetBulkDataManager(nUnit), nullptr);
    for (int32_t nOther = 0; nOther < nUnit; ++nOther)
      EXPECT_NE(OzmProcessing_c::GetBulkDataManager(nUnit), OzmProcessing_c::GetBulkDataManager(nOther));
    EXPECT_EQ(OzmProcessing_c::GetCUDABufferRecycler(nUnit) != nullptr, nUnit < 8);
  }

  // Stopping a unit, releasing and flushing need no plug-in either.
  OzmProcessing_c::ReleaseCUDAPlugin();
  OnUnit(2, [] {
    OzmProcessing_c::FlushCurrentUnit(false);
    OzmProcessing_c::ReleaseUnit(2, true);
    EXPECT_THAT(FatalText([] { OzmProcessing_c::AllocateCUDABuffer(64); }),
                HasSubstr("Trying to allocate a CUDA buffer in a thread where no CUDA device is set"));
  });
  EXPECT_THAT(FatalText([] { OzmProcessing_c::AllocateCUDABuffer(64); }),
              HasSubstr("Trying to allocate a CUDA buffer in a thread where no CUDA device is set"));

  OzmProcessing_c::DeInit();
  EXPECT_EQ(OzmProcessing_c::GetBulkDataManager(0), nullptr);
}

TEST_F(OzmProcessingTest, TheUnitIsPerThreadAndUnboundThreadsAreTheMainUnit)
{
  EXPECT_EQ(OzmProcessing_c::GetCurrentProcessingUnit(), 8);
  std::atomic<int> nBound{0};
  std::vector<int32_t> lSeen(8, -1);
  std::vector<std::thread> lThreads;
  for (int32_t nUnit = 0; nUnit < 8; ++nUnit)
    lThreads.emplace_back([&, nUnit] {
      EXPECT_EQ(OzmProcessing_c::GetCurrentProcessingUnit(), 8) << "a new thread is unbound";
      OzmProcessing_c::BindThreadToUnit(nUnit);
      ++nBound;
      while (nBound.load() < 8) // every thread bound before any reads back
        std::this_thread::yield();
      lSeen[nUnit] = OzmProcessing_c::GetCurrentProcessingUnit();
    });
  for (std::thread &t : lThreads)
    t.join();
  EXPECT_THAT(lSeen, ElementsAre(0, 1, 2, 3, 4, 5, 6, 7));
  EXPECT_EQ(OzmProcessing_c::GetCurrentProcessingUnit(), 8);
  EXPECT_EQ(OzmProcessing_c::GetCurrentCUDADevice(), -1);

  OzmProcessing_c::BindThreadToUnit(3);
  OzmProcessing_c::BindThreadToUnit(8);
  EXPECT_EQ(OzmProcessing_c::GetCurrentProcessingUnit(), 8);
  EXPECT_THROW(OzmProcessing_c::BindThreadToUnit(9), FatalException);
  EXPECT_THROW(OzmProcessing_c::BindThreadToUnit(-1), FatalException);
}

TEST_F(OzmProcessingTest, ReleaseUnitEmptiesTheUnitsBulkData)
{
  OzmBulkDataManager_c &rManager = *OzmProcessing_c::GetBulkDataManager(3);
  OzmBulkDataManager_c &rOther = *OzmProcessing_c::GetBulkDataManager(4);
  EvictingUser_c oUser(rManager), oOtherUser(rOther);
  std::vector<TestItem_c> lItems(7), lOtherItems(1);
  std::vector<OzmBulkDataUserNode_s> lNodes(8);
  for (int i = 0; i < 7; ++i) {
    lNodes[i] = {nullptr, &oUser};
    lItems[i].pUsers = &lNodes[i];
    lItems[i].nSize = 100;
    rManager.AddToList(&lItems[i]);
    rManager.Move(&lItems[i], i % 5);
  }
  rManager.Pin(&lItems[6]);
  lNodes[7] = {nullptr, &oOtherUser};
  lOtherItems[0].pUsers = &lNodes[7];
  rOther.AddToList(&lOtherItems[0]);

  OzmProcessing_c::ReleaseUnit(3, true);
  for (int eState = 0; eState <= 4; ++eState)
    EXPECT_EQ(rManager.GetItemCount(eState), 0) << "state " << eState;
  EXPECT_EQ(rManager.GetItemCount(OzmBulkDataManager_c::kStatePinned), 1) << "pinned items stay";
  EXPECT_EQ(rOther.GetItemCount(0), 1) << "other units keep theirs";
  rManager.Unpin(&lItems[6]);
  rManager.Evict(&lItems[6]);
  rOther.Evict(&lOtherItems[0]);
}

// ---------------------------------------------------------------------------------------------------------------
// With the plug-in

TEST_F(OzmProcessingTest, DevicesThatInitialiseBecomeUnitsInOrder)
{
  StartLog();
  pCUDA->nUnsupported = 1;
  StartCUDA({{0, 4LL << 30, 512, 2000}, {1, 3LL << 30, 256, 900, false}, {2, 2LL << 30, 256, 600}});

  EXPECT_EQ(OzmProcessing_c::GetCUDAInterface(), pCUDA);
  EXPECT_TRUE(OzmProcessing_c::IsCUDAAvailable());
  EXPECT_EQ(OzmProcessing_c::GetCUDAUnitCount(), 2);
  EXPECT_EQ(OzmProcessing_c::GetCUDATextureAlignment(), 512);
  struct Case
  {
    int32_t nUnit, nDevice;
    int64_t nMemory;
    int32_t nCores;
  };
  const Case lCases[] = {{0, 0, 4LL << 30, 2000}, {1, 2, 2LL << 30, 600}, {2, -1, 0, 0}, {8, -1, 0, 0}};
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.nUnit);
    EXPECT_EQ(OzmProcessing_c::GetCUDADeviceIndex(c.nUnit), c.nDevice);
    EXPECT_EQ(OzmProcessing_c::GetCUDAMemory(c.nUnit), c.nMemory);
    EXPECT_EQ(OzmProcessing_c::GetCUDACores(c.nUnit), c.nCores);
  }
  EXPECT_THAT(pCUDA->TakeCalls(),
              ElementsAre("SetErrorCallback", "InitDevice 0", "InitDevice 1", "InitDevice 2"));

  pCUDA->pErrorCallback({"kernel.cu", 42, 2, "cudaMalloc", "out of memory"});
  const std::string sLog = LogText();
  EXPECT_THAT(
      sLog, HasSubstr("T[Info]   OzmLib: CUDA is supported. Driver version: 12040, runtime version: 12030 \n"
                      "T[Info]   OzmLib: Found 3 supported devices:\n"
                      "T[Info]   OzmLib: CUDA device 0: 4096 MB total global memory, 512 texture alignment\n"
                      "T[Info]   OzmLib: CUDA device 1: 3072 MB total global memory, 256 texture alignment\n"
                      "T[Info]   OzmLib: CUDA device 2: 2048 MB total global memory, 256 texture alignment\n"
                      "T[Info]   OzmLib: Found 1 unsupported CUDA devices with compute capability less "
                      "than 2.0\n"
                      "T[Error]   Kavra: Failed to initialize CUDA device 1\n"
                      "T[Error]   OzmProcessing: CUDA Error when calling cudaMalloc (kernel.cu:42), returned "
                      "CUDA Error Code: 2, CUDA Error Message: out of memory\n"));
}

TEST_F(OzmProcessingTest, DeviceListsBeyondTheTablesAreCut)
{
  StartLog();
  // Device numbers index the stream counters, so a number of 8 or more cannot serve a unit.
  StartCUDA({{3, 1LL << 30, 256, 100}, {9, 1LL << 30, 256, 100}, {0, 1LL << 30, 256, 100}});
  EXPECT_EQ(OzmProcessing_c::GetCUDAUnitCount(), 2);
  EXPECT_EQ(OzmProcessing_c::GetCUDADeviceIndex(0), 3);
  EXPECT_EQ(OzmProcessing_c::GetCUDADeviceIndex(1), 0);
  EXPECT_EQ(OzmProcessing_c::NextCUDAStreamIndex(0), 1);
  EXPECT_THAT(LogText(), HasSubstr("Kavra: Failed to initialize CUDA device 9\n"));

  OzmCUDATestDouble *pNine = NewDouble();
  for (int32_t i = 0; i < 9; ++i)
    pNine->lDevices.push_back({i, 1LL << 30, 256, 100});
  OzmProcessing_c::InitCUDA(pNine);
  EXPECT_EQ(OzmProcessing_c::GetCUDAUnitCount(), 8) << "at most eight devices";
}

TEST_F(OzmProcessingTest, StreamsRotatePerDevice)
{
  StartCUDA(g_lTwoDevices);
  std::vector<int32_t> lIndexes;
  for (int i = 0; i < 5; ++i)
    lIndexes.push_back(OzmProcessing_c::NextCUDAStreamIndex(0));
  EXPECT_THAT(lIndexes, ElementsAre(1, 2, 3, 0, 1));
  EXPECT_EQ(OzmProcessing_c::NextCUDAStreamIndex(1), 1) << "each device has its own counter";

  OzmCUDAStream_t pStream = OzmProcessing_c::GetNextCUDAStream(1);
  EXPECT_EQ(pStream, OzmCUDATestDouble::Stream(1, 2));
  EXPECT_EQ(OzmProcessing_c::GetCUDAStreamIndex(pStream, 1), 2);
  EXPECT_EQ(OzmProcessing_c::GetCUDAStreamIndex(nullptr, 1), -1);
  EXPECT_EQ(OzmProcessing_c::NextCUDAStreamIndex(2), -1);
  EXPECT_EQ(OzmProcessing_c::GetNextCUDAStream(2), nullptr);

  struct Case
  {
    int32_t nSetting, nStreams;
  };
  for (const Case &c : {Case{6, 4}, Case{2, 2}, Case{1, 1}, Case{0, 1}}) {
    OzmProcessing_c::SetStreamsPerDevice(c.nSetting);
    EXPECT_EQ(OzmProcessing_c::GetStreamsPerDevice(), c.nStreams) << c.nSetting;
    for (int i = 0; i < 6; ++i) {
      const int32_t nIndex = OzmProcessing_c::NextCUDAStreamIndex(0);
      EXPECT_TRUE(nIndex >= 0 && nIndex < c.nStreams) << c.nSetting << ": " << nIndex;
    }
  }
}

TEST_F(OzmProcessingTest, UnitsOfOneDeviceShareItsStreamCounterAcrossThreads)
{
  StartCUDA({{0, 1LL << 30, 256, 100}, {0, 1LL << 30, 256, 100}});
  ASSERT_EQ(OzmProcessing_c::GetCUDAUnitCount(), 2);
  std::vector<int32_t> lCounts(4, 0);
  std::vector<std::thread> lThreads;
  std::mutex oMutex;
  for (int32_t nUnit = 0; nUnit < 2; ++nUnit)
    lThreads.emplace_back([&, nUnit] {
      for (int i = 0; i < 1000; ++i) {
        const int32_t nIndex = OzmProcessing_c::NextCUDAStreamIndex(nUnit);
        std::lock_guard oLock(oMutex);
        ++lCounts[nIndex];
      }
    });
  for (std::thread &t : lThreads)
    t.join();
  EXPECT_THAT(lCounts, ElementsAre(500, 500, 500, 500)) << "one counter, never skipped or repeated";
}

TEST_F(OzmProcessingTest, DisablingCUDAHidesTheDevicesWithoutUndoingThem)
{
  StartCUDA(g_lTwoDevices);
  OzmProcessing_c::SetCUDADisabled(true);
  EXPECT_FALSE(OzmProcessing_c::IsCUDAAvailable());
  EXPECT_EQ(OzmProcessing_c::GetCUDAUnitCount(), 2);
  EXPECT_EQ(OzmProcessing_c::GetCUDADeviceIndexUnchecked(1), 1);
  for (int32_t nUnit = 0; nUnit < 2; ++nUnit) {
    EXPECT_EQ(OzmProcessing_c::GetCUDADeviceIndex(nUnit), -1);
    EXPECT_EQ(OzmProcessing_c::GetCUDAMemory(nUnit), 0);
    EXPECT_EQ(OzmProcessing_c::GetCUDACores(nUnit), 0);
    EXPECT_EQ(OzmProcessing_c::NextCUDAStreamIndex(nUnit), -1);
  }
  pCUDA->TakeCalls();
  OnUnit(1, [] {
    EXPECT_EQ(OzmProcessing_c::GetCurrentCUDADevice(), -1);
    EXPECT_THAT(FatalText([] { OzmProcessing_c::AllocateCUDABuffer(64); }),
                HasSubstr("Trying to allocate a CUDA buffer in a thread where no CUDA device is set"));
    OzmProcessing_c::ReleaseUnit(1, true);
  });
  EXPECT_THAT(pCUDA->TakeCalls(), ElementsAre("SetDevice 1", "ReleaseUnit 1")) << "bound, but never reset";

  OzmProcessing_c::SetCUDADisabled(false);
  EXPECT_TRUE(OzmProcessing_c::IsCUDAAvailable());
  EXPECT_EQ(OzmProcessing_c::GetCUDADeviceIndex(1), 1);
  EXPECT_EQ(OzmProcessing_c::GetCUDAMemory(0), 4LL << 30);
}

TEST_F(OzmProcessingTest, StoppingAUnitResetsItsDeviceUnlessTheContextIsExternal)
{
  struct Case
  {
    const char *szExternal; // null: unset
    const char *szInit;
    bool isReset;
  };
  const std::string sLong(300, 'x'); // longer than the engine reads, still not empty
  const Case lCases[] = {{nullptr, "InitDevice 0", true},
                         {"", "InitDevice 0", true},
                         {"1", "InitDevice 0 external", false},
                         {sLong.c_str(), "InitDevice 0 external", false}};
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szExternal ? c.szExternal : "(unset)");
    if (c.szExternal)
      setenv("KAVRA3_EXTERNAL_CUDA_CONTEXT", c.szExternal, 1);
    else
      unsetenv("KAVRA3_EXTERNAL_CUDA_CONTEXT");
    OzmCUDATestDouble *pDouble = NewDouble();
    pDouble->lDevices = {{0, 1LL << 30, 256, 100}};
    OzmProcessing_c::InitCUDA(pDouble);
    EXPECT_THAT(pDouble->TakeCalls(), ElementsAre("SetErrorCallback", c.szInit));

    // The unit's cache thread stops; the buffer it left in the ring goes back to the device.
    OnUnit(0, [&] {
      OzmProcessing_c::ReleaseCUDABuffer(OzmProcessing_c::AllocateCUDABuffer(1000));
      EXPECT_EQ(pDouble->GetLiveBlockCount(), 1u);
      pDouble->TakeCalls();
      OzmProcessing_c::ReleaseUnit(0, false);
      EXPECT_EQ(pDouble->GetLiveBlockCount(), 0u);
    });
    if (c.isReset)
      EXPECT_THAT(pDouble->TakeCalls(), ElementsAre("ReleaseUnit 0", "ResetDevice 0"));
    else
      EXPECT_THAT(pDouble->TakeCalls(), ElementsAre("ReleaseUnit 0"));
  }
}

TEST_F(OzmProcessingTest, ReleasingThePluginGoesThroughItsFactory)
{
  static std::vector<std::pair<std::string, OzmCUDAInterface *>> s_lDestroyed;
  static bool s_isRegistered = true;
  OzmProcessing_c::SetPluginDestroyer([](const char *szName, OzmCUDAInterface *pInstance) {
    if (!s_isRegistered) return false;
    s_lDestroyed.push_back({szName, pInstance});
    return true;
  });
  StartCUDA(g_lTwoDevices);
  OzmProcessing_c::ReleaseCUDAPlugin();
  EXPECT_THAT(s_lDestroyed,
              ElementsAre(std::make_pair(std::string("CUDA_PLUGIN"), (OzmCUDAInterface *)pCUDA)));
  EXPECT_EQ(OzmProcessing_c::GetCUDAInterface(), nullptr);
  OzmProcessing_c::ReleaseCUDAPlugin();
  EXPECT_EQ(s_lDestroyed.size(), 1u) << "nothing held, nothing released";

  s_isRegistered = false;
  OzmProcessing_c::InitCUDA(NewDouble());
  EXPECT_THAT(FatalText([] { OzmProcessing_c::ReleaseCUDAPlugin(); }),
              HasSubstr("Should have found plugin, since it was loaded"));
  OzmProcessing_c::SetPluginDestroyer(nullptr);
  EXPECT_THROW(OzmProcessing_c::ReleaseCUDAPlugin(), FatalException) << "no registry at all";
}

TEST_F(OzmProcessingTest, StreamErrorChecksLogFailedLaunches)
{
  StartLog();
  StartCUDA(g_lTwoDevices);
  const OzmCUDAStream_t aStreams[2] = {OzmCUDATestDouble::Stream(0, 1), OzmCUDATestDouble::Stream(0, 2)};
  {
    const std::string sVolume = "Seismic 3D", sPlugin = "QBXFilter"; // copied: gone before the checks run
    OzmProcessing_c::RegisterStreamErrorChecks(aStreams, 2, sVolume.c_str(), sPlugin.c_str(), "brick.cpp", 7);
    OzmProcessing_c::RegisterStreamErrorChecks(nullptr, 0, sVolume.c_str(), sPlugin.c_str(), "brick.cpp", 8);
  }
  ASSERT_EQ(pCUDA->lStreamCallbacks.size(), 3u);
  EXPECT_EQ(pCUDA->lStreamCallbacks[0].pStream, aStreams[0]);
  EXPECT_EQ(pCUDA->lStreamCallbacks[1].pStream, aStreams[1]);
  EXPECT_EQ(pCUDA->lStreamCallbacks[2].pStream, nullptr) << "an empty list checks the default stream";
  pCUDA->RunStreamCallbacks(719);

  OzmProcessing_c::RegisterStreamErrorChecks(aStreams, 1, "quiet", "none", "brick.cpp", 9);
  pCUDA->RunStreamCallbacks(0);

  OzmProcessing_c::SetRegisterErrorChecks(false);
  OzmProcessing_c::RegisterStreamErrorChecks(aStreams, 2, "a", "b", "c", 1);
  OzmProcessing_c::SetRegisterErrorChecks(true);
  pCUDA->isErrorCheckAvailable = false;
  OzmProcessing_c::RegisterStreamErrorChecks(aStreams, 2, "a", "b", "c", 1);
  EXPECT_TRUE(pCUDA->lStreamCallbacks.empty());
  EXPECT_EQ(pCUDA->nBadEventCalls, 0) << "flags 0";

  const std::string sLine = "T[Error]   OzmProcessing: CUDA launch from QBX Seismic 3D, Plugin: QBXFilter, "
                            "returned CUDA Error Code: 719.\n";
  EXPECT_THAT(LogText(), HasSubstr(sLine + sLine + sLine));
  EXPECT_THAT(LogText(), testing::Not(HasSubstr("quiet")));
}

TEST_F(OzmProcessingTest, GLDeviceAndPeerAccess)
{
  StartCUDA({{0, 1LL << 30, 256, 100}, {1, 1LL << 30, 256, 100}, {2, 1LL << 30, 256, 100}});
  pCUDA->lGLDevices = {5, 2, 1};
  EXPECT_EQ(OzmProcessing_c::FindGLDevice(), 1) << "unit order, not the GL list's order";
  pCUDA->lGLDevices = {7};
  EXPECT_EQ(OzmProcessing_c::FindGLDevice(), -1);

  pCUDA->lPeerPairs = {{0, 2}, {2, 2}};
  OzmProcessing_c::BindThreadToUnit(1);
  pCUDA->TakeCalls();
  OzmProcessing_c::EnablePeerAccessTo(2);
  EXPECT_THAT(pCUDA->TakeCalls(), ElementsAre("SetDevice 0", "EnablePeerAccess 0->2", "SetDevice 1"));
  EXPECT_EQ(OzmProcessing_c::GetCurrentCUDADevice(), 1);
}

TEST_F(OzmProcessingTest, BindingMakesTheUnitsDeviceCurrent)
{
  StartCUDA(g_lTwoDevices);
  pCUDA->TakeCalls();
  OnUnit(1, [] { EXPECT_EQ(OzmProcessing_c::GetCurrentCUDADevice(), 1); });
  OnUnit(5, [] { EXPECT_EQ(OzmProcessing_c::GetCurrentCUDADevice(), -1); });
  OnUnit(8, [] { EXPECT_EQ(OzmProcessing_c::GetCurrentCUDADevice(), -1); });
  EXPECT_THAT(pCUDA->TakeCalls(), ElementsAre("SetDevice 1"));
}
