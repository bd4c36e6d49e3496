// Serialized chunks: the four methods over shapes and formats, golden sizes, header refusals and payloads
// that do not match their header.

#include "0_BasicTypes/OzmQBX/OzmChunkSerializer.h"

#include "../OzmDataBlock/OzmDataBlockTestSupport.h"
#include "2_Misc/OzmRLE.h"
#include "3_Collections/OzmBLOB.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using Ozm::KavraLib::DataBlock;
using OzmDataBlockTest::At;

namespace {

// Fills every valid byte of the block with a pattern of its packed position, with runs for the run-length
// coder.
void FillBytes(OzmDataBlock_c &r)
{
  std::vector<uint8_t> v((size_t)r.GetByteSize());
  for (size_t i = 0; i < v.size(); ++i)
    v[i] = (uint8_t)((i / 5) * 37 + (i % 3 == 0 ? 1 : 0));
  OzmChunkSerializer_c::UnpackDataBlock(v.data(), &r);
}

std::vector<uint8_t> Packed(OzmDataBlock_c &r)
{
  std::vector<uint8_t> v((size_t)r.GetByteSize());
  OzmChunkSerializer_c::PackDataBlock(&r, v.data());
  return v;
}

std::vector<uint8_t> Bytes(const OzmBLOB_c &r)
{
  const uint8_t *p = (const uint8_t *)r.GetBuffer();
  return std::vector<uint8_t>(p, p + r.GetSize());
}

OzmBLOB_c BlobOf(const std::vector<uint8_t> &v)
{
  OzmBLOB_c o;
  if (v.empty()) return o;
  o.Allocate((int64_t)v.size());
  memcpy(o.LockBuffer("test"), v.data(), v.size());
  o.UnlockBuffer();
  o.SetSize((int64_t)v.size());
  return o;
}

std::unique_ptr<OzmDataBlock_c> Make(int nDimensionality, DataBlock::Format e, int nComponents, int x, int y,
                                     int z, int32_t eHome)
{
  if (nDimensionality == 1) return OzmDataBlock_c::Create1D(e, nComponents, x, eHome);
  if (nDimensionality == 2) return OzmDataBlock_c::Create2D(e, nComponents, x, y, eHome);
  return OzmDataBlock_c::Create3D(e, nComponents, x, y, z, eHome);
}

} // namespace

TEST(OzmChunkSerializer, LosslessMethodsRoundTripEveryShapeAndFormat)
{
  const OzmChunkCodingSettings_s oSettings;
  for (int eMethod : {eOzmCompressionNone, eOzmCompressionRLE, eOzmCompressionZip})
    for (int nDimensionality = 1; nDimensionality <= 3; ++nDimensionality)
      for (int e = DataBlock::FORMAT_1BIT; e <= DataBlock::FORMAT_U64; ++e)
        for (int nComponents : {1, 2, 4})
          for (bool isPadded : {false, true}) {
            SCOPED_TRACE("method " + std::to_string(eMethod) + " dim " + std::to_string(nDimensionality) +
                         " format " + std::to_string(e) + " components " + std::to_string(nComponents) +
                         (isPadded ? " padded" : ""));
            const int32_t eHome = isPadded ? DataBlock::MEMORY_GL_TEXTURE : DataBlock::MEMORY_CPU;
            auto pBlock = Make(nDimensionality, (DataBlock::Format)e, nComponents, 10, 5, 3, eHome);
            FillBytes(*pBlock);
            OzmBLOB_c oBlob;
            ASSERT_EQ(OzmChunkSerializer_c::Serialize(pBlock.get(), oBlob, eMethod, oSettings), 0);
            const std::vector<uint8_t> v = Bytes(oBlob);
            int32_t anHeader[6];
            memcpy(anHeader, v.data(), 24);
            EXPECT_EQ(anHeader[0], nDimensionality);
            EXPECT_EQ(anHeader[1], 10);
            EXPECT_EQ(anHeader[2], nDimensionality >= 2 ? 5 : 1);
            EXPECT_EQ(anHeader[3], nDimensionality == 3 ? 3 : 1);
            EXPECT_EQ(anHeader[4], e);
            EXPECT_EQ(anHeader[5], nComponents);
            if (eMethod == eOzmCompressionNone) {
              EXPECT_EQ((int64_t)v.size(), 24 + pBlock->GetByteSize());
            }
            if (eMethod == eOzmCompressionRLE) {
              int32_t anInner[3];
              memcpy(anInner, v.data() + 24, 12);
              EXPECT_EQ(anInner[0], (int32_t)v.size() - 24) << "stream length";
              EXPECT_EQ(anInner[1], pBlock->GetByteSize()) << "decoded length";
              EXPECT_EQ(anInner[2], OzmChunkSerializer_c::RunLengthUnit((DataBlock::Format)e, nComponents))
                  << "unit";
            }
            auto pBack = OzmChunkSerializer_c::DeSerialize(oBlob, e, eMethod, isPadded, oSettings);
            ASSERT_TRUE(pBack);
            EXPECT_EQ(pBack->GetDimensionality(), nDimensionality);
            EXPECT_EQ(pBack->GetHomeKind(), eHome);
            EXPECT_EQ(Packed(*pBack), Packed(*pBlock));
          }
}

TEST(OzmChunkSerializer, GoldenSizesAndUnits)
{
  const OzmChunkCodingSettings_s oSettings;
  // 3 x 5 x 7 U8 in a padded allocation stores its 105 valid bytes: 129 bytes; read back padded it gets the
  // padded allocation again.
  auto pBlock = OzmDataBlock_c::Create3D(DataBlock::FORMAT_U8, 1, 3, 5, 7, DataBlock::MEMORY_GL_TEXTURE);
  FillBytes(*pBlock);
  OzmBLOB_c oBlob;
  OzmChunkSerializer_c::Serialize(pBlock.get(), oBlob, eOzmCompressionNone, oSettings);
  EXPECT_EQ(oBlob.GetSize(), 129);
  auto pBack =
      OzmChunkSerializer_c::DeSerialize(oBlob, DataBlock::FORMAT_U8, eOzmCompressionNone, true, oSettings);
  ASSERT_TRUE(pBack);
  EXPECT_EQ(pBack->GetAllocatedSize64(0), 4);
  EXPECT_EQ(pBack->GetAllocatedSize64(1), 8);
  EXPECT_EQ(pBack->GetAllocatedSize64(2), 8);
  // A 1-bit row of 10 samples takes 2 bytes.
  auto pBits = OzmDataBlock_c::Create2D(DataBlock::FORMAT_1BIT, 1, 10, 3, DataBlock::MEMORY_CPU);
  FillBytes(*pBits);
  OzmChunkSerializer_c::Serialize(pBits.get(), oBlob, eOzmCompressionNone, oSettings);
  EXPECT_EQ(oBlob.GetSize(), 24 + 2 * 3);
  // Run-length units: element size when it is 1, 2, 4 or 8, else per component.
  struct Unit
  {
    DataBlock::Format e;
    int nComponents, nUnit;
  };
  for (const Unit &u : {Unit{DataBlock::FORMAT_1BIT, 4, 1}, Unit{DataBlock::FORMAT_U8, 2, 2},
                        Unit{DataBlock::FORMAT_U8, 4, 4}, Unit{DataBlock::FORMAT_U16, 4, 8},
                        Unit{DataBlock::FORMAT_R32, 2, 8}, Unit{DataBlock::FORMAT_R32, 4, 4},
                        Unit{DataBlock::FORMAT_U64, 2, 8}, Unit{DataBlock::FORMAT_R64, 4, 8}})
    EXPECT_EQ(OzmChunkSerializer_c::RunLengthUnit(u.e, u.nComponents), u.nUnit)
        << u.e << " x " << u.nComponents;
  // Method 1 has no header of its own: the wavelet stream starts at once.
  auto pFloat = OzmDataBlock_c::Create3D(DataBlock::FORMAT_R32, 1, 8, 8, 8, DataBlock::MEMORY_CPU);
  OzmDataBlockTest::Fill<float>(*pFloat,
                                [](int64_t x, int64_t y, int64_t, int64_t, int) { return 0.1 * (x + y); });
  ASSERT_EQ(OzmChunkSerializer_c::Serialize(pFloat.get(), oBlob, eOzmCompressionWavelet, oSettings), 0);
  uint32_t uVersion;
  memcpy(&uVersion, oBlob.GetBuffer(), 4);
  EXPECT_EQ(uVersion, 669u);
  auto pWavelet = OzmChunkSerializer_c::DeSerialize(oBlob, DataBlock::FORMAT_R32, eOzmCompressionWavelet,
                                                    false, oSettings);
  ASSERT_TRUE(pWavelet);
  EXPECT_NEAR(At<float>(*pWavelet, 3, 4, 0), 0.7f, 1.5f / 255);
}

TEST(OzmChunkSerializer, FormatsConvertOnRead)
{
  OzmChunkCodingSettings_s oSettings;
  oSettings.arValueRange[0] = 0.0f;
  oSettings.arValueRange[1] = 1.0f;
  auto pBlock = OzmDataBlock_c::Create1D(DataBlock::FORMAT_R32, 1, 3, DataBlock::MEMORY_CPU);
  OzmDataBlockTest::Fill<float>(*pBlock, [](int64_t x, int64_t, int64_t, int64_t, int) { return 0.5 * x; });
  OzmBLOB_c oBlob;
  OzmChunkSerializer_c::Serialize(pBlock.get(), oBlob, eOzmCompressionZip, oSettings);
  auto pU8 =
      OzmChunkSerializer_c::DeSerialize(oBlob, DataBlock::FORMAT_U8, eOzmCompressionZip, false, oSettings);
  ASSERT_TRUE(pU8);
  EXPECT_EQ(pU8->GetFormat(), DataBlock::FORMAT_U8);
  EXPECT_EQ(At<uint8_t>(*pU8, 1), 128);
  EXPECT_EQ(At<uint8_t>(*pU8, 2), 255);
  EXPECT_FALSE(
      OzmChunkSerializer_c::DeSerialize(oBlob, DataBlock::FORMAT_1BIT, eOzmCompressionZip, false, oSettings))
      << "no value conversion into 1-bit rows";
}

TEST(OzmChunkSerializer, RefusesBadHeadersMethodsAndPayloads)
{
  const OzmChunkCodingSettings_s oSettings;
  auto pBlock = OzmDataBlock_c::Create3D(DataBlock::FORMAT_U16, 1, 6, 4, 2, DataBlock::MEMORY_CPU);
  FillBytes(*pBlock);
  for (int eMethod : {eOzmCompressionNone, eOzmCompressionRLE, eOzmCompressionZip}) {
    SCOPED_TRACE(eMethod);
    OzmBLOB_c oBlob;
    OzmChunkSerializer_c::Serialize(pBlock.get(), oBlob, eMethod, oSettings);
    const std::vector<uint8_t> v = Bytes(oBlob);
    struct Field
    {
      const char *szName;
      int iField;
      int32_t nValue;
    };
    for (const Field &f : {Field{"size 513", 1, 513}, Field{"negative size", 2, -1}, Field{"format 7", 4, 7},
                           Field{"components 3", 5, 3}, Field{"components 0", 5, 0},
                           Field{"dimensionality 0", 0, 0}, Field{"dimensionality 4", 0, 4}}) {
      SCOPED_TRACE(f.szName);
      std::vector<uint8_t> w = v;
      memcpy(w.data() + 4 * f.iField, &f.nValue, 4);
      EXPECT_FALSE(
          OzmChunkSerializer_c::DeSerialize(BlobOf(w), DataBlock::FORMAT_U16, eMethod, false, oSettings));
    }
    // Mend: payloads shorter than the block, or decoding to another length, were read past their end.
    for (size_t n : {size_t(0), size_t(10), size_t(24), v.size() - 1}) {
      std::vector<uint8_t> w(v.begin(), v.begin() + n);
      EXPECT_FALSE(
          OzmChunkSerializer_c::DeSerialize(BlobOf(w), DataBlock::FORMAT_U16, eMethod, false, oSettings))
          << "prefix " << n;
    }
    std::vector<uint8_t> w = v;
    const int32_t nBigger = 8; // same stream under a header that claims more samples
    memcpy(w.data() + 4, &nBigger, 4);
    EXPECT_FALSE(
        OzmChunkSerializer_c::DeSerialize(BlobOf(w), DataBlock::FORMAT_U16, eMethod, false, oSettings));
  }
  // Unknown methods: Serialize leaves the BLOB as it was, DeSerialize gives null.
  OzmBLOB_c oBlob = BlobOf({1, 2, 3});
  for (int eMethod : {4, -1}) {
    EXPECT_EQ(OzmChunkSerializer_c::Serialize(pBlock.get(), oBlob, eMethod, oSettings), 0);
    EXPECT_EQ(Bytes(oBlob), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(OzmChunkSerializer_c::DeSerialize(oBlob, DataBlock::FORMAT_U16, eMethod, false, oSettings));
  }
  // The wavelet method refuses blocks the codec cannot take, leaving the BLOB alone.
  auto pPair = OzmDataBlock_c::Create2D(DataBlock::FORMAT_R32, 2, 8, 8, DataBlock::MEMORY_CPU);
  EXPECT_EQ(OzmChunkSerializer_c::Serialize(pPair.get(), oBlob, eOzmCompressionWavelet, oSettings), -1);
  EXPECT_EQ(oBlob.GetSize(), 3);
}
