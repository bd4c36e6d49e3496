#include "0_BasicTypes/OzmPluginRegistry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "0_BasicTypes/KavraModule.h"
#include "1_AtomicTypes/OzmASCII.h"
#include "2_Misc/OzmProcessing.h"
#include "OzmLib/2_Misc/OzmCUDATestDouble.h"
#include "OzmPluginTestSupport.h"
#include "common/OzmVTableSlot.h"

using Ozm::KavraLib::PluginFactory;
using Ozm::KavraLib::PluginParameterDescriptor;
using Ozm::KavraLib::PluginRegistry;
using OzmPluginTest::LogText;
using OzmPluginTest::TheObjects;
using testing::HasSubstr;

namespace {

class TestFactory_c final : public PluginFactory
{
public:
  TestFactory_c(const char *szName, uint32_t uTagArg = Ozm::KavraLib::kPluginFactoryTag,
                uint32_t uVersionArg = Ozm::KavraLib::kPluginFactoryVersion)
      : PluginFactory("TestPlugin", nullptr, nullptr, ""), sName(szName ? szName : ""),
        sDisplay(sName + " display")
  {
    szInternalName = szName ? sName.c_str() : nullptr;
    szDisplayName = szName ? sDisplay.c_str() : nullptr;
    uTag = uTagArg;
    uVersion = uVersionArg;
  }
  void *CreatePlugin(void *pContext) override
  {
    pLastContext = pContext;
    return pInstance;
  }
  void DestroyPlugin(void *p) override { lDestroyed.push_back(p); }
  PluginParameterDescriptor *GetParameterDescriptor(PluginParameterDescriptor *pOut, int32_t nIndex) override
  {
    return pOut;
  }

  std::string sName, sDisplay;
  void *pInstance = nullptr;
  void *pLastContext = nullptr;
  std::vector<void *> lDestroyed;
};

class OzmPluginRegistryTest : public testing::Test
{
protected:
  void SetUp() override
  {
    OzmPluginTest::StartLog();
    const OzmPluginRegistryHooks_s oHooks = OzmPluginTest::RecordingHooks();
    oRegistry.SetHooks(&oHooks);
  }

  std::vector<std::string> Names()
  {
    std::vector<std::string> l;
    for (int32_t i = 0; i < oRegistry.GetPluginFactoryCount(); ++i)
      l.push_back(oRegistry.GetPluginFactory(i)->szInternalName);
    return l;
  }

  OzmPluginRegistry_c oRegistry;
};

} // namespace

// Plug-ins and the engine call these by table position: a moved declaration breaks them silently.
TEST(OzmPluginInterfaces, TableOrderAndTag)
{
  using OzmTest::SlotOf;
  // The destructor is row 0 and takes two slots here.
  EXPECT_EQ(SlotOf(&PluginRegistry::RegisterPluginFactory), 2);
  EXPECT_EQ(SlotOf(&PluginRegistry::UnregisterPluginFactory), 3);
  EXPECT_EQ(SlotOf(&PluginRegistry::FindPluginFactory), 4);
  EXPECT_EQ(SlotOf(&PluginRegistry::GetPluginFactoryCount), 5);
  EXPECT_EQ(SlotOf(&PluginRegistry::GetPluginFactory), 6);
  EXPECT_EQ(SlotOf(&PluginRegistry::GetVersion), 7);
  EXPECT_EQ(SlotOf(&PluginFactory::CreatePlugin), 2);
  EXPECT_EQ(SlotOf(&PluginFactory::DestroyPlugin), 3);
  EXPECT_EQ(SlotOf(&PluginFactory::GetParameterDescriptor), 4);

  TestFactory_c oFactory("X");
  unsigned char aBytes[4];
  memcpy(aBytes, (const char *)&oFactory + 8, 4);
  EXPECT_EQ(std::string((const char *)aBytes, 4), "!MZO") << "\"OZM!\" with 'O' in the most significant byte";
}

TEST_F(OzmPluginRegistryTest, AcceptsOnlyTheRightHeader)
{
  oRegistry.SetLoadingFileName("/p/libX.so");
  struct Case
  {
    const char *szName;
    uint32_t uTag, uVersion;
    const char *szError; // null: accepted
  };
  const Case lCases[] = {
      {"GOOD", 0x4F5A4D21, 0x00010144, nullptr},
      {"SWAPPED_TAG", 0x214D5A4F, 0x00010144, "Plugin factory header invalid"},
      {"OLD", 0x4F5A4D21, 0x00010143,
       "Plugin factory version mismatch: Plugin version is 1.143 and Kavra version is 1.144"},
      {"NEGATIVE", 0x4F5A4D21, 0xFFFE0001,
       "Plugin factory version mismatch: Plugin version is fffffffe.1 and Kavra version is 1.144"},
      {nullptr, 0x4F5A4D21, 0x00010144, "Plugin factory header invalid"},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName ? c.szName : "no internal name");
    TestFactory_c oFactory(c.szName, c.uTag, c.uVersion);
    TheObjects().lLoadErrors.clear();
    const int nCreated = TheObjects().nCreated;
    oRegistry.RegisterPluginFactory(&oFactory);
    if (!c.szError) {
      EXPECT_EQ(oRegistry.FindPluginFactory(c.szName), &oFactory);
      EXPECT_EQ(TheObjects().nCreated, nCreated + 1);
      EXPECT_THAT(LogText(), HasSubstr("[Info]   Kavra: Loaded plugin: GOOD display\n"));
      oRegistry.UnregisterPluginFactory(&oFactory);
      continue;
    }
    EXPECT_EQ(oRegistry.GetPluginFactoryCount(), 0);
    EXPECT_EQ(TheObjects().nCreated, nCreated);
    ASSERT_EQ(TheObjects().lLoadErrors.size(), 1u);
    EXPECT_EQ(TheObjects().lLoadErrors[0].second, c.szError);
    const std::string sName = c.szName ? c.szName : "";
    EXPECT_THAT(LogText(),
                HasSubstr("[Error]   Kavra: Plugin load error\n\tPlugin Name: " +
                          (c.szName ? sName + " display" : "") + "\n\tPlugin Internal Name: " + sName +
                          "\n\tPlugin File Name: /p/libX.so\n\tErrorMessage: " + c.szError + "\n"));
  }
}

TEST_F(OzmPluginRegistryTest, KeepsOrderObjectsAndTheFirstOfAName)
{
  TestFactory_c oA("A"), oB("B"), oC("C"), oSecondB("B");
  oRegistry.SetLoadingFileName("/plugins/libAB.so");
  for (TestFactory_c *p : {&oA, &oB, &oB, &oSecondB, &oC})
    oRegistry.RegisterPluginFactory(p);
  oRegistry.RegisterPluginFactory(nullptr);
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(oRegistry.FindPluginFactory("B"), &oB) << "the first registration wins";
  EXPECT_EQ(oRegistry.FindPluginFactory("b"), nullptr) << "names are compared exactly";
  EXPECT_EQ(oRegistry.GetPluginFactory(-1), nullptr);
  EXPECT_EQ(oRegistry.GetPluginFactory(3), nullptr);
  EXPECT_EQ(oRegistry.GetVersion(), 0x00010144u);

  auto &rLive = TheObjects().mLive;
  ASSERT_EQ(rLive.size(), 3u);
  const int64_t nIDofB = (int64_t)OzmASCII_Hash64("B");
  ASSERT_TRUE(rLive.count(nIDofB));
  EXPECT_EQ(rLive[nIDofB].sName, "B display");
  EXPECT_EQ(rLive[nIDofB].sFileName, "/plugins/libAB.so");

  // The ignored copy does not take the registered factory's object with it.
  oRegistry.UnregisterPluginFactory(&oSecondB);
  EXPECT_TRUE(rLive.count(nIDofB));
  oRegistry.UnregisterPluginFactory(&oB);
  EXPECT_FALSE(rLive.count(nIDofB));
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C"}));
  oRegistry.UnregisterPluginFactory(&oB); // no longer registered: nothing changes
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C"}));
}

// Libraries register while worker threads look factories up; every factory ends up registered once.
TEST_F(OzmPluginRegistryTest, ConcurrentRegistrationKeepsOneEntryPerName)
{
  constexpr int c_nFactories = 400;
  std::vector<std::unique_ptr<TestFactory_c>> lFactories;
  for (int i = 0; i < c_nFactories; ++i)
    lFactories.push_back(std::make_unique<TestFactory_c>(("F" + std::to_string(i)).c_str()));
  std::atomic<bool> isGo{false};
  std::atomic<int> nWritersDone{0};
  std::atomic<bool> isMismatch{false};
  std::vector<std::thread> lThreads;
  for (int t = 0; t < 4; ++t) {
    lThreads.emplace_back([&, t] {
      OzmLog_c::SetPaused(true); // keeps the threads from taking turns at the log
      while (!isGo)
        std::this_thread::yield();
      // Two threads register, two look up until the list is complete.
      if (t < 2) {
        for (int i = 0; i < c_nFactories; ++i)
          oRegistry.RegisterPluginFactory(lFactories[i].get());
        ++nWritersDone;
      }
      while (t >= 2 && nWritersDone < 2) {
        if (PluginFactory *p = oRegistry.GetPluginFactory(oRegistry.GetPluginFactoryCount() - 1))
          if (oRegistry.FindPluginFactory(p->szInternalName) != p) isMismatch = true;
      }
      OzmLog_c::SetPaused(false);
    });
  }
  isGo = true;
  for (std::thread &r : lThreads)
    r.join();
  EXPECT_EQ(oRegistry.GetPluginFactoryCount(), c_nFactories);
  EXPECT_EQ(TheObjects().nCreated, c_nFactories);
  for (int i = 0; i < c_nFactories; ++i)
    EXPECT_EQ(oRegistry.GetPluginFactory(i), lFactories[i].get());
  EXPECT_FALSE(isMismatch) << "a listed factory that the lookup did not find";
}

TEST(OzmPluginRegistryCUDA, SelectsDevicesByMemoryAndCores)
{
  OzmPluginTest::StartLog();
  struct Case
  {
    const char *szName;
    bool isAvailable;
    std::vector<int64_t> lMemory;
    std::vector<int32_t> lCores;
    std::vector<bool> lEnabled, lWavelet; // first entries; the rest false
  };
  const Case lCases[] = {
      // Thresholds: 0x76C00000 bytes (60 % of 8 GB, capped) and 1,200 cores.
      {"8 GB/2000 and 4 GB/600", true, {8LL << 30, 4LL << 30}, {2000, 600}, {true, false}, {true, false}},
      {"one small device", true, {2LL << 30}, {300}, {true}, {false}},
      {"memory reached, cores not", true, {4LL << 30, 4LL << 30}, {1000, 500}, {true, false}, {true, false}},
      {"no CUDA", false, {}, {}, {true, true, true}, {}},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    int64_t anMemory[8] = {};
    int32_t anCores[8] = {};
    for (size_t i = 0; i < c.lMemory.size(); ++i) {
      anMemory[i] = c.lMemory[i];
      anCores[i] = c.lCores[i];
    }
    OzmPluginCUDASelection_s o;
    OzmPluginRegistry_SelectCUDADevices(c.isAvailable, anMemory, anCores, o);
    EXPECT_EQ(o.isDeviceInfoSet, c.isAvailable);
    for (int i = 0; i < 8; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(o.aisEnableProcessingThread[i], i < (int)c.lEnabled.size() && c.lEnabled[i]);
      EXPECT_EQ(o.aisEnableGPUWaveletCompression[i], i < (int)c.lWavelet.size() && c.lWavelet[i]);
      EXPECT_EQ(o.anPhysicalCUDAMemory[i], c.isAvailable ? (int32_t)(anMemory[i] >> 20) : 0);
      EXPECT_EQ(o.anCUDACores[i], c.isAvailable ? anCores[i] : 0);
    }
  }
  const std::string sLog = LogText();
  EXPECT_EQ(
      OzmPluginTest::CountOf(sLog, "Kavra: CUDA device 0: will use Wavelet compression/decompression\n"), 2);
  EXPECT_THAT(sLog, HasSubstr("[Info]   Kavra: CUDA is not supported.\n"));
}

// The "CUDA_PLUGIN" factory hands its instance to the processing units, which give it back through the
// same factory at shut-down.
TEST(OzmPluginRegistryCUDA, RegistrationStartsTheProcessingUnits)
{
  OzmProcessing_c::Init();
  OzmPluginRegistry_c &rRegistry = OzmPluginRegistry_c::GetInstance();
  const OzmPluginRegistryHooks_s oHooks = OzmPluginTest::RecordingHooks();
  rRegistry.SetHooks(&oHooks);
  int iDataBlockFactory = 0;
  TheObjects().pDataBlockFactory = &iDataBlockFactory;

  OzmCUDATestDouble oCUDA;
  oCUDA.lDevices = {{0, 8LL << 30, 512, 2000}, {1, 4LL << 30, 512, 600}};
  TestFactory_c oFactory("CUDA_PLUGIN");
  oFactory.pInstance = static_cast<OzmCUDAInterface *>(&oCUDA);
  rRegistry.RegisterPluginFactory(&oFactory);

  EXPECT_EQ(oFactory.pLastContext, &iDataBlockFactory) << "the data-block factory of unit 0";
  EXPECT_EQ(OzmProcessing_c::GetCUDAInterface(), &oCUDA);
  ASSERT_EQ(TheObjects().lSelections.size(), 1u);
  const OzmPluginCUDASelection_s &r = TheObjects().lSelections[0];
  EXPECT_TRUE(r.aisEnableProcessingThread[0]);
  EXPECT_FALSE(r.aisEnableProcessingThread[1]);
  EXPECT_EQ(r.anPhysicalCUDAMemory[1], 4096);

  OzmProcessing_c::ReleaseCUDAPlugin();
  EXPECT_EQ(oFactory.lDestroyed, std::vector<void *>{oFactory.pInstance});
  rRegistry.UnregisterPluginFactory(&oFactory);
  KavraModule_InstallHooks();
  OzmProcessing_c::DeInit();
}
