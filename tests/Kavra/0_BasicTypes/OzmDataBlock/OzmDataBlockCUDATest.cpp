// Data blocks in device memory, against the host-memory CUDA double: the access protocol, pin scopes, GPU
// memory defragmentation and the device paths of the block operations.

#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "0_BasicTypes/OzmDataBlock/OzmDataBlockFactory.h"
#include "0_BasicTypes/OzmDataBlock/OzmDataBlockMinMax.h"
#include "0_BasicTypes/OzmDataBlock/OzmDataBlockUnitTable.h"
#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmLogStream.h"
#include "OzmDataBlockCUDADouble.h"
#include "OzmDataBlockTestSupport.h"

using Ozm::KavraLib::DataBlock;
using OzmDataBlockTest::At;
using OzmDataBlockTest::FatalText;
using OzmDataBlockTest::Fill;
using OzmDataBlockTest::OnUnit;
using testing::HasSubstr;

namespace {

constexpr int64_t c_nMiB = 1 << 20;
constexpr int32_t c_nUnit = 0; // owns the device

int CountOf(const std::vector<std::string> &l, const std::string &s)
{
  return (int)std::count(l.begin(), l.end(), s);
}

class OzmDataBlockCUDATest : public testing::Test
{
protected:
  // Starts the processing units with one device of nArenaSize bytes, owned by unit 0.
  void Start(int64_t nArenaSize)
  {
    OzmDebug_SetErrorFileFolder(OzmTest::MakeTempFolder("datablock-cuda").c_str());
    OzmLog_Enable();
    OzmLogStream_Init(OzmLogStream_GetLogFileName());
    OzmProcessing_c::Init();
    pCUDA = std::make_unique<OzmDataBlockCUDADouble>(nArenaSize);
    pCUDA->lDevices = {{0, nArenaSize, 512, 384}};
    OzmProcessing_c::InitCUDA(pCUDA.get());
  }

  // Cached device memory goes back while the double lives; then the processing units forget the device.
  void TearDown() override
  {
    if (!pCUDA) return;
    OnUnit(c_nUnit, [] { OzmProcessing_c::FlushCurrentUnit(false); });
    EXPECT_EQ(pCUDA->GetUsedBytes(), 0) << "device memory left behind";
    EXPECT_EQ(pCUDA->GetLiveEventCount(), 0u) << "events left behind";
    EXPECT_EQ(OzmDataBlockUnitTable::Get(c_nUnit).GetBlockCount(), 0);
    static OzmCUDATestDouble s_oNoDevices;
    OzmProcessing_c::InitCUDA(&s_oNoDevices);
    OzmProcessing_c::SetPluginDestroyer([](const char *, OzmCUDAInterface *) { return true; });
    OzmProcessing_c::ReleaseCUDAPlugin();
    OzmProcessing_c::SetPluginDestroyer(nullptr);
    OzmProcessing_c::DeInit();
  }

  static std::string LogText() { return OzmTest::ReadFile(OzmLogStream_GetFilePath()); }

  std::unique_ptr<OzmDataBlockCUDADouble> pCUDA;
};

OzmCUDAStream_t Stream(int i)
{
  return OzmCUDATestDouble::Stream(c_nUnit, i);
}

} // namespace

TEST_F(OzmDataBlockCUDATest, AccessesMoveTheDataAndOrderDeviceWorkThroughTheStream)
{
  Start(64 * c_nMiB);
  OnUnit(c_nUnit, [&] {
    // First access: storage on the device, nothing copied.
    auto pFresh = OzmDataBlock_c::Create2D(DataBlock::FORMAT_U16, 1, 5, 5, DataBlock::MEMORY_CPU);
    pCUDA->TakeCalls();
    uint16_t *pDevice = pFresh->GetWriteCUDABufferU16(Stream(1));
    EXPECT_TRUE(pCUDA->IsDevice(pDevice));
    EXPECT_EQ(pFresh->GetResidence(), DataBlock::MEMORY_CUDA);
    EXPECT_EQ(pFresh->GetCUDAStream(), Stream(1));
    EXPECT_EQ(CountOf(pCUDA->TakeCalls(), "MemcpyHostToDeviceAsync"), 0);

    // CPU data goes over with its margin replicated on the device, and comes back.
    auto p = OzmDataBlock_c::Create3D(DataBlock::FORMAT_R32, 1, 3, 3, 3, DataBlock::MEMORY_GL_TEXTURE);
    Fill<float>(*p, [](int64_t x, int64_t y, int64_t z, int64_t, int) { return x + 10 * y + 100 * z; });
    const float *pRead = p->GetReadCUDABufferR32(Stream(1));
    std::vector<std::string> lCalls = pCUDA->TakeCalls();
    EXPECT_EQ(CountOf(lCalls, "MemcpyHostToDeviceAsync"), 1);
    EXPECT_EQ(CountOf(lCalls, "StreamSynchronize"), 1);
    EXPECT_EQ(CountOf(lCalls, "DataBlockExtendEdges"), 1);
    EXPECT_TRUE(p->AreEdgesValid());
    EXPECT_EQ(pRead[3 + 4 * 3 + 16 * 3], 222.0f) << "margin replicated on the device";

    // Another stream waits for the buffer's recorded use.
    p->GetWriteCUDABufferR32(Stream(2));
    EXPECT_FALSE(p->AreEdgesValid());
    ASSERT_FALSE(pCUDA->lStreamWaits.empty());
    EXPECT_EQ(pCUDA->lStreamWaits.back().first, Stream(2));
    const float *pBack = p->GetReadBufferR32();
    EXPECT_EQ(p->GetResidence(), DataBlock::MEMORY_CPU);
    EXPECT_EQ(p->GetCUDAStream(), nullptr);
    EXPECT_EQ(pBack[1 + 4 * 2 + 16 * 2], 221.0f);
    EXPECT_EQ(CountOf(pCUDA->TakeCalls(), "MemcpyDeviceToHostAsync"), 1);

    // 1-bit data replicates its margin on the CPU before it goes over.
    auto pBits = OzmDataBlock_c::Create1D(DataBlock::FORMAT_1BIT, 1, 10, DataBlock::MEMORY_CPU);
    pBits->GetWriteBuffer1Bit()[1] = 0x02;
    const uint8_t *pDeviceBits = pBits->GetReadCUDABuffer1Bit(Stream(3));
    EXPECT_EQ(pDeviceBits[1], 0xFE);
    EXPECT_EQ(CountOf(pCUDA->TakeCalls(), "DataBlockExtendEdges"), 0);
  });
}

TEST_F(OzmDataBlockCUDATest, PinScopesKeepDeviceBlocksPinnedUntilTheOutermostScopeCloses)
{
  Start(64 * c_nMiB);
  OnUnit(c_nUnit, [&] {
    OzmDataBlockUnitTable &rTable = OzmDataBlockUnitTable::Get(c_nUnit);
    auto pA = OzmDataBlock_c::Create1D(DataBlock::FORMAT_U8, 1, 64, 0);
    auto pB = OzmDataBlock_c::Create1D(DataBlock::FORMAT_U8, 1, 64, 0);
    auto pC = OzmDataBlock_c::Create1D(DataBlock::FORMAT_U8, 1, 64, 0);
    pA->GetWriteCUDABufferU8(Stream(1)); // outside a scope: not pinned
    EXPECT_FALSE(pA->IsPinned());

    OzmDataBlock_c::PushDeferredRelease();
    pA->GetReadCUDABufferU8(Stream(1));
    pB->GetWriteCUDABufferU8(Stream(2));
    pC->GetWriteBufferU8(); // CPU accesses never pin
    EXPECT_TRUE(pA->IsPinned());
    EXPECT_TRUE(pB->IsPinned());
    EXPECT_FALSE(pC->IsPinned());
    EXPECT_EQ(rTable.GetPinnedHead(), pB.get()) << "newest first";
    OzmDataBlock_c::PushDeferredRelease();
    OzmDataBlock_c::PopDeferredRelease();
    EXPECT_TRUE(pA->IsPinned() && pB->IsPinned()) << "only the outermost close unpins";

    // A block leaving the unit leaves the pinned list too.
    OzmDataBlock_c::Detach(pA.get());
    EXPECT_FALSE(pA->IsPinned());
    EXPECT_EQ(rTable.GetPinnedHead(), pB.get());
    OzmDataBlock_c::Attach(pA.get());

    OzmDataBlock_c::PopDeferredRelease();
    EXPECT_FALSE(pB->IsPinned());
    EXPECT_EQ(rTable.GetPinnedHead(), nullptr);
    EXPECT_EQ(rTable.GetPinDepth(), 0);
    EXPECT_EQ(pCUDA->GetLiveEventCount(), 2u) << "unpinning records each device buffer's use";
  });
}

// Three 12 MiB device blocks back to back; a 24 MiB block does not fit: the quick pass moves the first two
// (the run reaches 24 MiB at the second) and the allocation succeeds in their place.
TEST_F(OzmDataBlockCUDATest, QuickDefragmentationMovesTheFirstRunThatSpansTheNeed)
{
  Start(40 * c_nMiB);
  OnUnit(c_nUnit, [&] {
    const int32_t n = (int32_t)(12 * c_nMiB / 4);
    std::unique_ptr<OzmDataBlock_c> ap[3];
    for (int i = 0; i < 3; ++i) {
      ap[i] = OzmDataBlock_c::Create1D(DataBlock::FORMAT_R32, 1, n, 0);
      Fill<float>(*ap[i], [i](int64_t x, int64_t, int64_t, int64_t, int) { return (float)(x % 1000 + i); });
      ap[i]->GetReadCUDABufferR32(Stream(1));
    }
    auto pBig = OzmDataBlock_c::Create1D(DataBlock::FORMAT_R32, 1, 2 * n, 0);
    EXPECT_TRUE(pCUDA->IsDevice(pBig->GetWriteCUDABufferR32(Stream(2))));
    EXPECT_EQ(ap[0]->GetResidence(), DataBlock::MEMORY_CPU);
    EXPECT_EQ(ap[1]->GetResidence(), DataBlock::MEMORY_CPU);
    EXPECT_EQ(ap[2]->GetResidence(), DataBlock::MEMORY_CUDA);
    EXPECT_EQ(At<float>(*ap[1], 999), 1000.0f) << "moved with its data";
    const std::string sLog = LogText();
    EXPECT_THAT(sLog, HasSubstr("Failed to allocate 25165824 bytes of CUDA memory, defragmenting."));
    EXPECT_THAT(sLog,
                HasSubstr("Defragmenting GPU memory started, found 3 CUDA items (37748736 bytes), 0 OpenGL "
                          "items (0 bytes), 0 pinned items (0 bytes)."));
    EXPECT_THAT(sLog,
                HasSubstr("Quick defragmentation of GPU memory finished, moved 2 items (25165824 bytes) "
                          "to CPU memory."));
    EXPECT_EQ(OzmDataBlockUnitTable::Get(c_nUnit).GetGranularity(), 512);
  });
}

// Same, with the middle block pinned: no run spans the need, the full pass moves every unpinned device
// block, and the allocation still fails.
TEST_F(OzmDataBlockCUDATest, PinnedBlocksStayWhereTheyAreAndAFullPassMovesTheRest)
{
  Start(40 * c_nMiB);
  OnUnit(c_nUnit, [&] {
    const int32_t n = (int32_t)(12 * c_nMiB / 4);
    std::unique_ptr<OzmDataBlock_c> ap[3];
    for (int i = 0; i < 3; ++i)
      ap[i] = OzmDataBlock_c::Create1D(DataBlock::FORMAT_R32, 1, n, 0);
    ap[0]->GetWriteCUDABufferR32(Stream(1));
    OzmDataBlock_c::PushDeferredRelease();
    ap[1]->GetWriteCUDABufferR32(Stream(1));
    OzmDataBlock_c::PopDeferredRelease();
    OzmDataBlock_c::PushDeferredRelease();
    ap[1]->GetWriteCUDABufferR32(Stream(1)); // pinned now, in the middle
    ap[2]->GetWriteCUDABufferR32(Stream(1));
    ap[2]->Unpin();
    auto pBig = OzmDataBlock_c::Create1D(DataBlock::FORMAT_R32, 1, 2 * n, 0);
    EXPECT_THAT(FatalText([&] { pBig->GetWriteCUDABufferR32(Stream(2)); }),
                HasSubstr("Could not allocate CUDA memory"));
    EXPECT_EQ(ap[0]->GetResidence(), DataBlock::MEMORY_CPU);
    EXPECT_EQ(ap[1]->GetResidence(), DataBlock::MEMORY_CUDA);
    EXPECT_EQ(ap[2]->GetResidence(), DataBlock::MEMORY_CPU);
    EXPECT_THAT(LogText(),
                HasSubstr("Full defragmentation of GPU memory finished, moved 2 items (25165824 bytes) to "
                          "CPU memory."));
    OzmDataBlock_c::PopDeferredRelease();
  });
}

// Blocks small enough for the recycler's ring: the full pass puts their buffers there, and only handing the
// ring back to the device before the last attempt frees the slab that the large allocation needs.
TEST_F(OzmDataBlockCUDATest, AfterTheFullPassTheRingGoesBackBeforeTheLastAttempt)
{
  Start(16 * c_nMiB);
  OnUnit(c_nUnit, [&] {
    std::unique_ptr<OzmDataBlock_c> ap[3];
    for (auto &p : ap) {
      p = OzmDataBlock_c::Create1D(DataBlock::FORMAT_U8, 1, (int32_t)c_nMiB, 0);
      p->GetWriteCUDABufferU8(Stream(1));
    }
    EXPECT_EQ(pCUDA->GetUsedBytes(), 8 * c_nMiB) << "one slab of eight items";
    auto pBig = OzmDataBlock_c::Create1D(DataBlock::FORMAT_U8, 1, (int32_t)(12 * c_nMiB), 0);
    EXPECT_THAT(FatalText([&] { pBig->GetWriteCUDABufferU8(Stream(2)); }), HasSubstr("no fatal error"));
    EXPECT_EQ(pBig->GetResidence(), DataBlock::MEMORY_CUDA);
    for (auto &p : ap)
      EXPECT_EQ(p->GetResidence(), DataBlock::MEMORY_CPU);
  });
}

TEST_F(OzmDataBlockCUDATest, OperationsRunOnTheDeviceWhereTheDataLives)
{
  Start(64 * c_nMiB);
  OnUnit(c_nUnit, [&] {
    // Conversion: the copy ends on the device, made by the conversion kernel.
    auto pSource = OzmDataBlock_c::Create2D(DataBlock::FORMAT_R32, 1, 6, 4, DataBlock::MEMORY_CPU);
    Fill<float>(*pSource, [](int64_t x, int64_t y, int64_t, int64_t, int) { return 0.1f * (x + y); });
    pSource->GetReadCUDABufferR32(Stream(1));
    const float aRange[2] = {0.0f, 1.0f};
    pCUDA->TakeCalls();
    auto pCodes = OzmDataBlock_c::CreateForRequest(pSource.get(), DataBlock::FORMAT_U8, aRange, false, 0, 0);
    EXPECT_EQ(CountOf(pCUDA->TakeCalls(), "DataBlockConvert"), 1);
    EXPECT_EQ(pCodes->GetResidence(), DataBlock::MEMORY_CUDA);
    EXPECT_EQ(pCodes->GetReadBufferU8()[2 + 6 * 3], (uint8_t)(0.5f * 255.0f + 0.5f));

    // Clamp and range tests.
    float aNarrow[2] = {0.1f, 0.3f};
    EXPECT_TRUE(pSource->HasValuesOutsideRange(aNarrow, -1));
    pSource->Clamp(aNarrow);
    EXPECT_FALSE(pSource->HasValuesOutsideRange(aNarrow, -1));
    std::vector<std::string> lCalls = pCUDA->TakeCalls();
    EXPECT_EQ(CountOf(lCalls, "DataBlockClamp"), 1);
    EXPECT_EQ(CountOf(lCalls, "DataBlockHasValuesOutsideRange"), 2);
    EXPECT_EQ(pSource->GetResidence(), DataBlock::MEMORY_CUDA);
    EXPECT_FLOAT_EQ(pSource->GetReadBufferR32()[5 + 6 * 3], 0.3f);

    // Box copy from a device block.
    auto pBox = OzmDataBlock_c::Create2D(DataBlock::FORMAT_R32, 1, 3, 3, DataBlock::MEMORY_CPU);
    pSource->GetReadCUDABufferR32(Stream(2));
    const int32_t anMap[4] = {0, 1, -1, -1}, anTo[6] = {}, anFrom[6] = {1, 1},
                  anCount[6] = {3, 3, 1, 1, 1, 1};
    OzmDataBlock_c::CopyBox(pBox.get(), pSource.get(), anTo, anFrom, anCount, anMap, anMap);
    EXPECT_EQ(CountOf(pCUDA->TakeCalls(), "DataBlockCopyBox"), 1);
    EXPECT_FLOAT_EQ(At<float>(*pBox, 2, 2), 0.3f);
    EXPECT_FLOAT_EQ(pBox->GetReadBufferR32()[0], 0.2f);

    // Border fix-up on the device gives what the CPU gives.
    auto pBorder = OzmDataBlock_c::Create2D(DataBlock::FORMAT_U16, 1, 7, 5, DataBlock::MEMORY_CPU);
    Fill<uint16_t>(*pBorder, [](int64_t x, int64_t y, int64_t, int64_t, int) { return 100 + x + 10 * y; });
    auto pOnCPU = OzmDataBlock_c::CreateForRequest(DataBlock::MEMORY_CPU, pBorder.get(),
                                                   DataBlock::FORMAT_U16, aRange, false, 0, 0);
    pBorder->GetReadCUDABufferU16(Stream(1));
    const int32_t anStart[6] = {-2, -1}, anVolume[6] = {4, 3, 1, 1, 1, 1};
    OzmDataBlock_c::cudaFixupBorder(pBorder.get(), 2, anStart, anVolume, anMap);
    OzmDataBlock_c::cudaFixupBorder(pOnCPU.get(), 2, anStart, anVolume, anMap);
    EXPECT_GT(CountOf(pCUDA->TakeCalls(), "DataBlockFillBorder"), 0);
    EXPECT_EQ(pBorder->GetResidence(), DataBlock::MEMORY_CUDA);
    const uint16_t *pDeviceResult = pBorder->GetReadBufferU16(), *pCPUResult = pOnCPU->GetReadBufferU16();
    EXPECT_EQ(std::vector<uint16_t>(pDeviceResult, pDeviceResult + 35),
              std::vector<uint16_t>(pCPUResult, pCPUResult + 35));

    // Device memory straight from the factory.
    OzmDataBlockFactory_c *pFactory = OzmDataBlockFactory_c::GetInstance(c_nUnit);
    EXPECT_TRUE(pFactory->IsCUDAAvailable());
    EXPECT_EQ(pFactory->GetCUDADeviceInfo(), 384);
    void *pMemory = pFactory->AllocateCUDAMemory(4096);
    EXPECT_TRUE(pCUDA->IsDevice(pMemory));
    EXPECT_TRUE(pFactory->FreeCUDAMemory(pMemory));
  });
}

// With large bricks the device halves the data first and only the reduced arrays come over.
TEST_F(OzmDataBlockCUDATest, MinMaxPyramidsOfDeviceBlocksMatchTheCPU)
{
  Start(64 * c_nMiB);
  OnUnit(c_nUnit, [&] {
    for (int32_t nBrick : {16, 8}) {
      SCOPED_TRACE(nBrick);
      auto pCPU = OzmDataBlock_c::Create3D(DataBlock::FORMAT_R32, 1, 32, 32, 32, DataBlock::MEMORY_CPU);
      Fill<float>(*pCPU, [](int64_t x, int64_t y, int64_t z, int64_t, int) {
        return (float)((x * 37 + y * 11 + z * 5) % 97) - 3.0f;
      });
      const float aRange[2] = {0.0f, 1.0f};
      auto pDevice = OzmDataBlock_c::CreateForRequest(DataBlock::MEMORY_CUDA, pCPU.get(),
                                                      DataBlock::FORMAT_R32, aRange, false, 0, 0);
      ASSERT_EQ(pDevice->GetResidence(), DataBlock::MEMORY_CUDA);
      const int32_t anBrick[3] = {nBrick, nBrick, nBrick},
                    anCube[3] = {32 / nBrick, 32 / nBrick, 32 / nBrick};
      const int64_t n = OzmDataBlock_MinMaxCubeEntryCount(anCube);
      for (bool isBelow : {false, true}) {
        std::vector<float> vMin(n), vMax(n), vMinDevice(n), vMaxDevice(n);
        std::vector<uint32_t> vFlag(n), vFlagDevice(n);
        pCUDA->TakeCalls();
        pDevice->BuildMinMaxCube(vMinDevice.data(), vMaxDevice.data(), vFlagDevice.data(), 0.0f, isBelow,
                                 anBrick);
        EXPECT_EQ(CountOf(pCUDA->TakeCalls(), "DataBlockMinMaxReduce"), nBrick == 16 ? 1 : 0);
        pCPU->GetReadBufferR32(); // the device copy took the source along; bring it back
        pCPU->BuildMinMaxCube(vMin.data(), vMax.data(), vFlag.data(), 0.0f, isBelow, anBrick);
        EXPECT_EQ(vMinDevice, vMin);
        EXPECT_EQ(vMaxDevice, vMax);
        EXPECT_EQ(vFlagDevice, vFlag);
        EXPECT_EQ(pDevice->GetResidence(), DataBlock::MEMORY_CUDA);
      }
    }
  });
}
