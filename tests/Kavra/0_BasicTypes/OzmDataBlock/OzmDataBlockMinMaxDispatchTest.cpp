// The per-brick minimum/maximum of a block goes to the worker of its sample size: U8, U16 and R32 compute,
// every other format (1-bit, U32, R64, U64) computes nothing; the caller's brick size stays as it was.

#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

using Ozm::KavraLib::DataBlock;

TEST(OzmDataBlockMinMaxDispatch, OnlyU8U16AndR32Compute)
{
  const DataBlock::Format aeFormat[] = {DataBlock::FORMAT_1BIT, DataBlock::FORMAT_U8,  DataBlock::FORMAT_U16,
                                        DataBlock::FORMAT_R32,  DataBlock::FORMAT_U32, DataBlock::FORMAT_R64,
                                        DataBlock::FORMAT_U64};
  for (const DataBlock::Format eFormat : aeFormat)
    for (const bool isBelow : {false, true}) {
      SCOPED_TRACE("format " + std::to_string(eFormat) +
                   (isBelow ? ", excluding below" : ", excluding NoValue"));
      auto p = OzmDataBlock_c::Create3D(eFormat, 1, 8, 8, 8, DataBlock::MEMORY_CPU);
      memset(p->GetWriteBuffer(eFormat), 0x11, (size_t)p->GetAllocatedByteSize());
      const int32_t anBrick[3] = {4, 4, 4};
      // 8 bricks and the one entry above them, entries of the sample size (4 bytes at most); a sentinel fills
      // them first.
      std::vector<uint8_t> vMin(36, 0xA5), vMax(36, 0xA5), vFlag(36, 0xA5);
      p->BuildMinMaxCube(vMin.data(), vMax.data(), vFlag.data(), -1.0f, isBelow, anBrick);
      const bool isComputed = eFormat == DataBlock::FORMAT_U8 || eFormat == DataBlock::FORMAT_U16 ||
                              eFormat == DataBlock::FORMAT_R32;
      const size_t nLast = 8 * (eFormat == DataBlock::FORMAT_R32   ? 4
                                : eFormat == DataBlock::FORMAT_U16 ? 2
                                                                   : 1);
      EXPECT_EQ(vMin[0] != 0xA5 && vMax[0] != 0xA5 && vFlag[0] != 0xA5, isComputed);
      EXPECT_EQ(vMax[nLast] != 0xA5, isComputed);
      EXPECT_EQ(std::vector<uint8_t>(vMin.begin() + nLast + 4, vMin.end()),
                std::vector<uint8_t>(32 - nLast, 0xA5));
      EXPECT_EQ((std::array<int32_t, 3>{anBrick[0], anBrick[1], anBrick[2]}),
                (std::array<int32_t, 3>{4, 4, 4}));
    }
}
