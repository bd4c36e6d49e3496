#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "0_BasicTypes/OzmDataBlock/OzmDataBlockFactory.h"
#include "0_BasicTypes/OzmDataBlock/OzmDataBlockUnitTable.h"
#include "OzmDataBlockTestSupport.h"

using Ozm::KavraLib::DataBlock;
using Ozm::KavraLib::DataBlockFactory;
using OzmDataBlockTest::At;
using OzmDataBlockTest::FatalText;
using OzmDataBlockTest::OnUnit;
using testing::HasSubstr;

namespace {

// The position of a virtual operation in the table (Itanium ABI: the destructor takes two entries).
template <typename Member_t> int SlotOf(Member_t pMember)
{
  uintptr_t u;
  static_assert(sizeof(pMember) >= sizeof(u));
  memcpy(&u, &pMember, sizeof u);
  return (int)((u - 1) / sizeof(void *)) - 1;
}

} // namespace

TEST(OzmDataBlock, InterfaceSlotsKeepTheirOrder)
{
  using D = DataBlock;
  typedef void (D::*Size4_t)(int32_t &, int32_t &, int32_t &, int32_t &);
  typedef void (D::*Size1_t)(int32_t &);
  EXPECT_EQ(SlotOf(&D::GetFormat), 1);
  EXPECT_EQ(SlotOf(&D::GetDimensionality), 3);
  EXPECT_EQ(SlotOf(static_cast<Size4_t>(&D::GetSize)), 4);
  EXPECT_EQ(SlotOf(static_cast<Size1_t>(&D::GetSize)), 7);
  EXPECT_EQ(SlotOf(static_cast<Size4_t>(&D::GetAllocatedSize)), 8);
  EXPECT_EQ(SlotOf(static_cast<Size1_t>(&D::GetPitch)), 15);
  EXPECT_EQ(SlotOf(&D::GetWriteBuffer), 16);
  EXPECT_EQ(SlotOf(&D::GetWriteBufferU64), 23);
  EXPECT_EQ(SlotOf(&D::GetWriteCUDABuffer), 24);
  EXPECT_EQ(SlotOf(&D::GetReadBuffer), 32);
  EXPECT_EQ(SlotOf(&D::GetReadBufferR32), 36);
  EXPECT_EQ(SlotOf(&D::GetReadCUDABuffer), 40);
  EXPECT_EQ(SlotOf(&D::Unpin), 48);
  EXPECT_EQ(SlotOf(&OzmDataBlock_c::GetWriteGLTexture), 49);
  EXPECT_EQ(SlotOf(&OzmDataBlock_c::GetCUDAStream), 50);
  EXPECT_EQ(SlotOf(&OzmDataBlock_c::GetReadGLTexture), 51);
  EXPECT_EQ(SlotOf(&DataBlockFactory::IsCUDAAvailable), 1);
  EXPECT_EQ(SlotOf(&DataBlockFactory::CreateDataBlock4D), 4);
  EXPECT_EQ(SlotOf(&DataBlockFactory::DestroyDataBlock), 8);
  EXPECT_EQ(SlotOf(&DataBlockFactory::FreeCUDAMemory), 10);
}

TEST(OzmDataBlock, AllocatedSizesPitchesAndByteSizes)
{
  struct Case
  {
    const char *szName;
    std::unique_ptr<OzmDataBlock_c> pBlock;
    int32_t anAllocated[4], anPitch[4];
    int64_t nElementSize, nByteSize, nAllocatedByteSize;
    bool isEdgesValid;
  };
  Case lCases[] = {
      {"texture home rounds x",
       OzmDataBlock_c::Create1D(DataBlock::FORMAT_U8, 1, 5, DataBlock::MEMORY_GL_TEXTURE),
       {8, 1, 1, 1},
       {1, 8, 8, 8},
       1,
       5,
       8,
       false},
      {"CPU home keeps x",
       OzmDataBlock_c::Create1D(DataBlock::FORMAT_U8, 1, 5, DataBlock::MEMORY_CPU),
       {5, 1, 1, 1},
       {1, 5, 5, 5},
       1,
       5,
       5,
       true},
      {"rounding: 3 to 4, 0 to 4, only the first dimensions",
       OzmDataBlock_c::Create2D(DataBlock::FORMAT_R32, 2, 3, 0, DataBlock::MEMORY_GL_TEXTURE),
       {4, 4, 1, 1},
       {1, 4, 16, 16},
       8,
       0,
       128,
       false},
      {"1-bit rows count bytes",
       OzmDataBlock_c::Create1D(DataBlock::FORMAT_1BIT, 1, 10, DataBlock::MEMORY_CPU),
       {2, 1, 1, 1},
       {1, 2, 2, 2},
       1,
       2,
       2,
       false},
      {"1-bit, two components, no margin bits",
       OzmDataBlock_c::Create2D(DataBlock::FORMAT_1BIT, 2, 4, 3, DataBlock::MEMORY_CPU),
       {1, 3, 1, 1},
       {1, 1, 3, 3},
       1,
       3,
       3,
       false},
      {"4D",
       OzmDataBlock_c::Create4D(DataBlock::FORMAT_U64, 4, 2, 3, 4, 5),
       {2, 3, 4, 5},
       {1, 2, 6, 24},
       32,
       120 * 32,
       120 * 32,
       true},
  };
  for (Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    OzmDataBlock_c &r = *c.pBlock;
    int32_t a[4], p[4];
    r.GetAllocatedSize(a[0], a[1], a[2], a[3]);
    r.GetPitch(p[0], p[1], p[2], p[3]);
    EXPECT_EQ(std::vector<int32_t>(a, a + 4), std::vector<int32_t>(c.anAllocated, c.anAllocated + 4));
    EXPECT_EQ(std::vector<int32_t>(p, p + 4), std::vector<int32_t>(c.anPitch, c.anPitch + 4));
    EXPECT_EQ(r.GetElementSize(), c.nElementSize);
    EXPECT_EQ(r.GetByteSize(), c.nByteSize);
    EXPECT_EQ(r.GetAllocatedByteSize(), c.nAllocatedByteSize);
    EXPECT_EQ(r.AreEdgesValid(), c.isEdgesValid);
    EXPECT_EQ(r.GetResidence(), DataBlock::MEMORY_NONE);
  }
}

// The limit applies to allocated sizes, in 64-bit arithmetic: products that wrap 32 bits are refused too,
// and so are blocks whose pitches would not fit 32 bits although a size is 0.
TEST(OzmDataBlock, TooBigBlocksAreRefusedWithTheirAllocatedSizes)
{
  EXPECT_THAT(FatalText([] { OzmDataBlock_c::Create3D(DataBlock::FORMAT_R32, 1, 16384, 16384, 3, 0); }),
              HasSubstr("Datablock is too big (16384 x 16384 x 3 x 1 x 4 bytes)"));
  EXPECT_THAT(FatalText([] { OzmDataBlock_c::Create3D(DataBlock::FORMAT_U8, 1, 65536, 65536, 1, 0); }),
              HasSubstr("Datablock is too big (65536 x 65536 x 1 x 1 x 1 bytes)"));
  EXPECT_THAT(FatalText([] { OzmDataBlock_c::Create1D(DataBlock::FORMAT_U8, 1, (1 << 30) + 1, 1); }),
              HasSubstr("Datablock is too big (2147483648 x 1 x 1 x 1 x 1 bytes)"));
  EXPECT_THAT(FatalText([] { OzmDataBlock_c::Create3D(DataBlock::FORMAT_U8, 1, 65536, 65536, 0, 0); }),
              HasSubstr("Datablock is too big"));
  EXPECT_THAT(FatalText([] { OzmDataBlock_c::Create2D(DataBlock::FORMAT_U8, 1, 65535, 32768, 0); }),
              HasSubstr("no fatal error"))
      << "0x7fff8000 bytes fit";
  EXPECT_THAT(FatalText([] { OzmDataBlock_c::GetElementSizeOf((DataBlock::Format)7, 1); }),
              HasSubstr("Illegal format"));
}

TEST(OzmDataBlock, CPUReadsReplicateTheEdgesIntoTheMargin)
{
  // 1-bit, ten bits: the read sets the six margin bits of the second byte to the tenth bit, nothing else.
  auto pBits = OzmDataBlock_c::Create1D(DataBlock::FORMAT_1BIT, 1, 10, DataBlock::MEMORY_CPU);
  uint8_t *p = pBits->GetWriteBuffer1Bit();
  p[0] = 0x5A;
  p[1] = 0x02; // bit 9 set, bit 8 clear
  EXPECT_EQ(pBits->GetReadBuffer1Bit()[1], 0xFE);
  EXPECT_EQ(pBits->GetReadBuffer1Bit()[0], 0x5A);
  EXPECT_TRUE(pBits->AreEdgesValid());
  pBits->GetWriteBuffer1Bit()[1] = 0xFD; // bit 9 clear now
  EXPECT_EQ(pBits->GetReadBuffer1Bit()[1], 0x01);

  // 3 x 3 x 3 in a texture home (4 x 4 x 4): element 3, row 3 and slice 3 repeat their neighbours.
  auto pCube = OzmDataBlock_c::Create3D(DataBlock::FORMAT_R32, 1, 3, 3, 3, DataBlock::MEMORY_GL_TEXTURE);
  OzmDataBlockTest::Fill<float>(
      *pCube, [](int64_t x, int64_t y, int64_t z, int64_t, int) { return x + 10 * y + 100 * z; });
  EXPECT_FALSE(pCube->AreEdgesValid());
  pCube->GetReadBufferR32();
  for (int z = 0; z < 4; ++z)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        EXPECT_EQ(At<float>(*pCube, x, y, z),
                  (float)(std::min(x, 2) + 10 * std::min(y, 2) + 100 * std::min(z, 2)));

  // Two-component 1-bit rows without margin bits need no work; 4D blocks replicate in every w.
  auto p4D = OzmDataBlock_c::Create4D(DataBlock::FORMAT_1BIT, 1, 3, 1, 1, 2);
  uint8_t *p4 = p4D->GetWriteBuffer1Bit();
  p4[0] = 0x04;
  p4[1] = 0x03;
  p4D->GetReadBuffer1Bit();
  EXPECT_EQ(p4[0], 0xFC);
  EXPECT_EQ(p4[1], 0x03);
}

TEST(OzmDataBlock, StorageComesOnFirstAccessAndTexturesNeedOpenGL)
{
  auto p = OzmDataBlock_c::Create2D(DataBlock::FORMAT_U16, 1, 7, 5, DataBlock::MEMORY_CPU);
  EXPECT_EQ(p->GetResidence(), DataBlock::MEMORY_NONE);
  const uint16_t *pRead = p->GetReadBufferU16();
  EXPECT_NE(pRead, nullptr);
  EXPECT_EQ((uintptr_t)pRead % 16, 0u);
  EXPECT_EQ(p->GetResidence(), DataBlock::MEMORY_CPU);
  EXPECT_EQ((const void *)p->GetWriteBufferU16(), (const void *)pRead) << "no move while resident";

  EXPECT_THAT(FatalText([&] { p->GetReadGLTexture(); }),
              HasSubstr("Trying to get a GL texture handle from a datablock while OpenGL is not active"));
  EXPECT_THAT(FatalText([&] { p->GetWriteGLTexture(); }), HasSubstr("while OpenGL is not active"));
  EXPECT_THAT(FatalText([&] { p->Unpin(); }), HasSubstr("Trying to unpin a buffer that wasn't pinned"));
  EXPECT_EQ(p->GetResidence(), DataBlock::MEMORY_CPU) << "the refused texture access left the data";
}

TEST(OzmDataBlock, BlocksLiveInTheTableOfTheirThreadsUnit)
{
  OnUnit(5, [] {
    OzmDataBlockUnitTable &rTable = OzmDataBlockUnitTable::Get(5);
    const int32_t nBefore = rTable.GetBlockCount();
    auto pA = OzmDataBlock_c::Create1D(DataBlock::FORMAT_U8, 1, 4, 0);
    auto pB = OzmDataBlock_c::Create1D(DataBlock::FORMAT_U8, 1, 4, 0);
    auto pC = OzmDataBlock_c::Create1D(DataBlock::FORMAT_U8, 1, 4, 0);
    EXPECT_EQ(rTable.GetBlockCount(), nBefore + 3);
    EXPECT_EQ(pA->GetUnitTable(), &rTable);
    pA.reset(); // the last entry takes its place
    EXPECT_EQ(rTable.GetBlockCount(), nBefore + 2);
    EXPECT_EQ(rTable.GetBlock(nBefore), pC.get());

    OzmDataBlock_c::Detach(pB.get());
    EXPECT_EQ(pB->GetUnitTable(), nullptr);
    EXPECT_EQ(rTable.GetBlockCount(), nBefore + 1);
    OnUnit(6, [&] { OzmDataBlock_c::Attach(pB.get()); });
    EXPECT_EQ(pB->GetUnitTable(), &OzmDataBlockUnitTable::Get(6));
    OnUnit(6, [&] { pB.reset(); });
    EXPECT_EQ(OzmDataBlockUnitTable::Get(6).GetBlockCount(), 0);
  });
  EXPECT_EQ(OzmDataBlockUnitTable::Get(5).GetBlockCount(), 0);
}

// The table holds 300,000 blocks; one more is a clear fatal error instead of a write past the table.
TEST(OzmDataBlock, AFullUnitTableIsAFatalError)
{
  OnUnit(7, [] {
    std::vector<std::unique_ptr<OzmDataBlock_c>> lBlocks;
    lBlocks.reserve(OzmDataBlockUnitTable::c_nCapacity);
    for (int32_t i = 0; i < OzmDataBlockUnitTable::c_nCapacity; ++i)
      lBlocks.push_back(OzmDataBlock_c::Create1D(DataBlock::FORMAT_U8, 1, 1, 0));
    EXPECT_THAT(FatalText([] { OzmDataBlock_c::Create1D(DataBlock::FORMAT_U8, 1, 1, 0); }),
                HasSubstr("Too many data blocks in processing unit 7 (300000)"));
    EXPECT_EQ(OzmDataBlockUnitTable::Get(7).GetBlockCount(), OzmDataBlockUnitTable::c_nCapacity);
  });
  EXPECT_EQ(OzmDataBlockUnitTable::Get(7).GetBlockCount(), 0);
}

// What plug-ins pass in is checked: no fatal error, a null answer.
TEST(OzmDataBlock, TheFactoryRefusesInvalidRequests)
{
  DataBlockFactory *pFactory = OzmDataBlockFactory_c::GetInstance(8);
  EXPECT_NE(pFactory, OzmDataBlockFactory_c::GetInstance(0));
  struct Case
  {
    const char *szName;
    int32_t eFormat, nComponents, nX, nY, eMemory;
  };
  const Case lCases[] = {
      {"format 7", 7, 1, 4, 4, 0},         {"format -1", -1, 1, 4, 4, 0},
      {"three components", 3, 3, 4, 4, 0}, {"negative size", 1, 1, -4, 4, 0},
      {"memory kind 3", 1, 1, 4, 4, 3},    {"memory kind -1", 1, 1, 4, 4, -1},
      {"4 GiB", 1, 1, 65536, 65536, 0},    {"rounded past 2 GiB", 1, 1, (1 << 30) + 1, 1, 1},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    EXPECT_EQ(pFactory->CreateDataBlock2D((DataBlock::Format)c.eFormat, c.nComponents, c.nX, c.nY, c.eMemory),
              nullptr);
  }
  EXPECT_EQ(pFactory->CreateDataBlock4D(DataBlock::FORMAT_U8, 1, 2, 2, 2, -2), nullptr);

  DataBlock *p = pFactory->CreateDataBlock3D(DataBlock::FORMAT_U16, 2, 3, 4, 5, DataBlock::MEMORY_CPU);
  ASSERT_NE(p, nullptr);
  int32_t nX, nY, nZ;
  p->GetSize(nX, nY, nZ);
  EXPECT_EQ(nX * nY * nZ, 60);
  EXPECT_EQ(p->GetComponentCount(), 2);
  pFactory->DestroyDataBlock(p);
  pFactory->DestroyDataBlock(nullptr);

  // Without a device: no CUDA, and device memory requests answer null instead of ending the process.
  EXPECT_FALSE(pFactory->IsCUDAAvailable());
  EXPECT_EQ(pFactory->GetCUDADeviceMemory(), 0);
  EXPECT_EQ(pFactory->GetCUDADeviceInfo(), 0);
  EXPECT_EQ(pFactory->AllocateCUDAMemory(1024), nullptr);
  EXPECT_FALSE(pFactory->FreeCUDAMemory(&nX));
}
