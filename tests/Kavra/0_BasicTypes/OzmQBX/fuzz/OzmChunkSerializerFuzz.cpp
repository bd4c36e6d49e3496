// Serialized chunks from outside (a damaged store or cache file): reading never leaves the BLOB or the
// block, and what it accepts has the header's shape. The first input byte chooses the method (bits 0-1) and
// the requested format (bits 2-4), the rest is the BLOB.
#include "0_BasicTypes/OzmQBX/OzmChunkSerializer.h"

#include "3_Collections/OzmBLOB.h"
#include "common/OzmFuzz.h"

#include <cstring>

using Ozm::KavraLib::DataBlock;

namespace {

std::vector<std::vector<uint8_t>> MakeChunkSeeds()
{
  struct Shape
  {
    int nDimensionality;
    DataBlock::Format e;
    int nComponents;
  };
  std::vector<std::vector<uint8_t>> vSeeds;
  OzmChunkCodingSettings_s oSettings;
  oSettings.arValueRange[1] = 50.0f;
  for (const Shape &s : {Shape{3, DataBlock::FORMAT_R32, 1}, Shape{2, DataBlock::FORMAT_U8, 2},
                         Shape{1, DataBlock::FORMAT_1BIT, 1}, Shape{3, DataBlock::FORMAT_U16, 4}})
    for (int eMethod = 0; eMethod < 4; ++eMethod) {
      if (eMethod == eOzmCompressionWavelet && s.nComponents != 1) continue;
      if (eMethod == eOzmCompressionWavelet && s.e == DataBlock::FORMAT_1BIT) continue;
      std::unique_ptr<OzmDataBlock_c> p =
          s.nDimensionality == 1 ? OzmDataBlock_c::Create1D(s.e, s.nComponents, 37, DataBlock::MEMORY_CPU)
          : s.nDimensionality == 2
              ? OzmDataBlock_c::Create2D(s.e, s.nComponents, 12, 9, DataBlock::MEMORY_CPU)
              : OzmDataBlock_c::Create3D(s.e, s.nComponents, 10, 6, 5, DataBlock::MEMORY_CPU);
      std::vector<uint8_t> vPacked((size_t)p->GetByteSize());
      for (size_t i = 0; i < vPacked.size(); ++i)
        vPacked[i] = (uint8_t)(i / 7 * 13);
      if (s.e == DataBlock::FORMAT_R32)
        for (size_t i = 0; i + 4 <= vPacked.size(); i += 4) {
          const float r = (float)(i % 200) * 0.25f;
          memcpy(vPacked.data() + i, &r, 4);
        }
      OzmChunkSerializer_c::UnpackDataBlock(vPacked.data(), p.get());
      OzmBLOB_c oBlob;
      OzmChunkSerializer_c::Serialize(p.get(), oBlob, eMethod, oSettings);
      std::vector<uint8_t> v(1, (uint8_t)(eMethod | s.e << 2));
      const uint8_t *pBytes = (const uint8_t *)oBlob.GetBuffer();
      v.insert(v.end(), pBytes, pBytes + oBlob.GetSize());
      vSeeds.push_back(v);
    }
  return vSeeds;
}

} // namespace

OZM_FUZZ_TARGET(ChunkSerializer, MakeChunkSeeds)
{
  if (nSize < 1) return;
  const int eMethod = pData[0] & 3, eFormat = pData[0] >> 2 & 7;
  // The header's sizes allow blocks of up to 512^3 elements: keep the runs quick.
  if (nSize >= 25 && eMethod != eOzmCompressionWavelet) {
    int32_t an[4];
    memcpy(an, pData + 1 + 4, 12);
    memcpy(an + 3, pData + 1 + 20, 4);
    if ((uint64_t)(uint32_t)an[0] * (uint32_t)an[1] * (uint32_t)an[2] * (uint32_t)an[3] > 200000) return;
  }
  if (nSize >= 21 && eMethod == eOzmCompressionWavelet) {
    uint32_t au[3];
    memcpy(au, pData + 1 + 8, 12);
    if ((uint64_t)au[0] * au[1] * au[2] > 200000) return;
  }
  OzmBLOB_c oBlob("fuzz", pData + 1, (int64_t)nSize - 1);
  OzmChunkCodingSettings_s oSettings;
  oSettings.arValueRange[1] = 50.0f;
  std::unique_ptr<OzmDataBlock_c> p =
      OzmChunkSerializer_c::DeSerialize(oBlob, eFormat, eMethod, eFormat & 1, oSettings);
  if (!p) return;
  OZM_FUZZ_CHECK(p->GetFormat() == eFormat);
  OZM_FUZZ_CHECK(p->GetDimensionality() >= 1 && p->GetDimensionality() <= 3);
  std::vector<uint8_t> vPacked((size_t)p->GetByteSize());
  OzmChunkSerializer_c::PackDataBlock(p.get(), vPacked.data());
}
