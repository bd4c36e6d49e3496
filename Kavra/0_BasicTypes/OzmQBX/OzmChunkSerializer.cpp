#include "0_BasicTypes/OzmQBX/OzmChunkSerializer.h"

#include "0_BasicTypes/OzmDataBlock/OzmVoxelConvert.h"
#include "0_BasicTypes/OzmQBX/OzmWaveletBlock.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmMem.h"
#include "2_Misc/OzmRLE.h"
#include "3_Collections/OzmBLOB.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#define OZMVOLUMEDATASTORE_SRC "0_BasicTypes/OzmQBX/OzmVolumeDataStore"

using Ozm::KavraLib::DataBlock;

namespace {

constexpr int64_t c_nHeaderSize = sizeof(OzmSerializedDataBlockHeader_c);

struct HeapFree_s
{
  void operator()(void *p) const { OzmMem_FreeFn(p); }
};
using HeapBuffer_t = std::unique_ptr<uint8_t, HeapFree_s>;

HeapBuffer_t Allocate(int64_t nSize)
{
  return HeapBuffer_t((uint8_t *)OzmMem_MallocFn((uint64_t)std::max<int64_t>(nSize, 1)));
}

// Replaces the BLOB by nSize bytes from pData.
void Store(OzmBLOB_c &rOutput, const void *pData, int64_t nSize, const char *szName)
{
  rOutput.Allocate(nSize);
  void *p = rOutput.LockBuffer(szName);
  if (nSize > 0) memcpy(p, pData, (size_t)nSize);
  rOutput.UnlockBuffer();
  rOutput.SetSize(nSize);
}

// Row geometry of packing: bytes per packed row, pitches of the block in bytes.
struct Rows_s
{
  int64_t nRowBytes, nY, nZ, nPitchY, nPitchZ;
};

Rows_s RowsOf(OzmDataBlock_c *pBlock)
{
  const int64_t e = pBlock->GetElementSize();
  int64_t nX = pBlock->GetSize64(0);
  if (pBlock->GetFormat() == DataBlock::FORMAT_1BIT) nX = (pBlock->GetComponentCount() * nX + 7) / 8;
  const int64_t ax = pBlock->GetAllocatedSize64(0), ay = pBlock->GetAllocatedSize64(1);
  return Rows_s{nX * e, pBlock->GetSize64(1), pBlock->GetSize64(2), ax * e, ax * ay * e};
}

} // namespace

void OzmSerializedDataBlockHeader_c::Set(OzmDataBlock_c *pBlock)
{
  nDimensionality = pBlock->GetDimensionality();
  nSizeX = (int32_t)pBlock->GetSize64(0);
  nSizeY = (int32_t)pBlock->GetSize64(1);
  nSizeZ = (int32_t)pBlock->GetSize64(2);
  eFormat = pBlock->GetFormat();
  nComponents = pBlock->GetComponentCount();
}

bool OzmSerializedDataBlockHeader_c::IsValid() const
{
  return nDimensionality >= 1 && nDimensionality <= 3 && (uint32_t)nSizeX <= 512 && (uint32_t)nSizeY <= 512 &&
         (uint32_t)nSizeZ <= 512 && (uint32_t)eFormat <= 6 &&
         (nComponents == 1 || nComponents == 2 || nComponents == 4);
}

std::unique_ptr<OzmDataBlock_c> OzmSerializedDataBlockHeader_c::CreateDataBlock(bool isPadded) const
{
  const int32_t eHome = isPadded ? DataBlock::MEMORY_GL_TEXTURE : DataBlock::MEMORY_CPU;
  const DataBlock::Format e = (DataBlock::Format)eFormat;
  switch (nDimensionality) {
  case 1:
    return OzmDataBlock_c::Create1D(e, nComponents, nSizeX, eHome);
  case 2:
    return OzmDataBlock_c::Create2D(e, nComponents, nSizeX, nSizeY, eHome);
  case 3:
    return OzmDataBlock_c::Create3D(e, nComponents, nSizeX, nSizeY, nSizeZ, eHome);
  default:
    OZM_ERROR(OZMVOLUMEDATASTORE_SRC, "Serialized datablock has illegal dimensionality");
  }
}

int32_t OzmChunkSerializer_c::RunLengthUnit(DataBlock::Format eFormat, int32_t nComponents)
{
  const int32_t e = OzmDataBlock_c::GetElementSizeOf(eFormat, nComponents);
  return e == 1 || e == 2 || e == 4 || e == 8 ? e : e / nComponents;
}

void OzmChunkSerializer_c::PackDataBlock(OzmDataBlock_c *pBlock, void *pDestination)
{
  const Rows_s r = RowsOf(pBlock);
  if (r.nRowBytes * r.nY * r.nZ == 0) return; // a block of no samples has no buffer
  const uint8_t *pSource = (const uint8_t *)pBlock->GetReadBuffer(pBlock->GetFormat());
  uint8_t *pOut = (uint8_t *)pDestination;
  for (int64_t z = 0; z < r.nZ; ++z)
    for (int64_t y = 0; y < r.nY; ++y)
      memcpy(pOut + (z * r.nY + y) * r.nRowBytes, pSource + z * r.nPitchZ + y * r.nPitchY,
             (size_t)r.nRowBytes);
}

void OzmChunkSerializer_c::UnpackDataBlock(const void *pSource, OzmDataBlock_c *pBlock)
{
  const Rows_s r = RowsOf(pBlock);
  if (r.nRowBytes * r.nY * r.nZ == 0) return;
  uint8_t *pOut = (uint8_t *)pBlock->GetWriteBuffer(pBlock->GetFormat());
  const uint8_t *pIn = (const uint8_t *)pSource;
  for (int64_t z = 0; z < r.nZ; ++z)
    for (int64_t y = 0; y < r.nY; ++y)
      memcpy(pOut + z * r.nPitchZ + y * r.nPitchY, pIn + (z * r.nY + y) * r.nRowBytes, (size_t)r.nRowBytes);
}

int64_t OzmChunkSerializer_c::Serialize(OzmDataBlock_c *pBlock, OzmBLOB_c &rOutput, int32_t eMethod,
                                        const OzmChunkCodingSettings_s &rSettings)
{
  OzmSerializedDataBlockHeader_c oHeader;
  const int64_t n = pBlock->GetByteSize();
  switch (eMethod) {
  case eOzmCompressionWavelet: {
    if (!OzmWavelet_IsCodable(pBlock)) return -1;
    const int64_t nCapacity = 2 * std::max<int64_t>(pBlock->GetAllocatedByteSize() + 24, 4194304);
    HeapBuffer_t pScratch = Allocate(nCapacity);
    const int64_t nSize = OzmWavelet_CompressBlock(pScratch.get(), nCapacity, pBlock, rSettings.rTolerance,
                                                   rSettings.arValueRange, rSettings.isUseNoValue,
                                                   rSettings.rNoValue, rSettings.eBypassMode);
    if (nSize < 0 || nSize > nCapacity) OZM_ERROR(OZMVOLUMEDATASTORE_SRC, "should NOT happen!");
    Store(rOutput, pScratch.get(), nSize, "");
    return 0;
  }
  case eOzmCompressionRLE: {
    HeapBuffer_t pPacked = Allocate(n), pStaging = Allocate(2 * n + 36);
    PackDataBlock(pBlock, pPacked.get());
    oHeader.Set(pBlock);
    memcpy(pStaging.get(), &oHeader, c_nHeaderSize);
    const int64_t L = OzmRLE_Encode(pStaging.get() + c_nHeaderSize, 2 * n + 12, pPacked.get(), n,
                                    RunLengthUnit(pBlock->GetFormat(), pBlock->GetComponentCount()));
    if (L < 0) return -1;
    Store(rOutput, pStaging.get(), L + c_nHeaderSize, "");
    return 0;
  }
  case eOzmCompressionZip: {
    HeapBuffer_t pPacked = Allocate(n);
    PackDataBlock(pBlock, pPacked.get());
    uLongf nCompressed = compressBound((uLong)n);
    rOutput.Allocate((int64_t)nCompressed + c_nHeaderSize);
    uint8_t *p = (uint8_t *)rOutput.LockBuffer("OzmVolumeDataStore_c::Serialize");
    oHeader.Set(pBlock);
    memcpy(p, &oHeader, c_nHeaderSize);
    const int nStatus = compress(p + c_nHeaderSize, &nCompressed, pPacked.get(), (uLong)n);
    rOutput.UnlockBuffer();
    if (nStatus != Z_OK) OZM_ERROR(OZMVOLUMEDATASTORE_SRC, "zlib compression failed (status %d).\n", nStatus);
    rOutput.SetSize((int64_t)nCompressed + c_nHeaderSize);
    return 0;
  }
  case eOzmCompressionNone: {
    rOutput.Allocate(n + c_nHeaderSize);
    uint8_t *p = (uint8_t *)rOutput.LockBuffer("OzmVolumeDataLevel2Cache_c::WriteBack");
    oHeader.Set(pBlock);
    memcpy(p, &oHeader, c_nHeaderSize);
    PackDataBlock(pBlock, p + c_nHeaderSize);
    rOutput.UnlockBuffer();
    rOutput.SetSize(n + c_nHeaderSize);
    return 0;
  }
  default:
    return 0;
  }
}

std::unique_ptr<OzmDataBlock_c> OzmChunkSerializer_c::DeSerialize(const OzmBLOB_c &rInput, int32_t eFormat,
                                                                  int32_t eMethod, bool isPadded,
                                                                  const OzmChunkCodingSettings_s &rSettings)
{
  const uint8_t *pBytes = (const uint8_t *)rInput.GetBuffer();
  const int64_t nSize = rInput.GetSize();
  if (OzmVoxelConvert_SampleSize(eFormat) == 0 && eFormat != DataBlock::FORMAT_1BIT) return nullptr;
  std::unique_ptr<OzmDataBlock_c> pBlock;
  if (eMethod == eOzmCompressionWavelet) {
    bool isNoValue = false;
    float rNoValue = 0.0f;
    if (eFormat == DataBlock::FORMAT_1BIT || !pBytes) return nullptr;
    pBlock = OzmWavelet_DecompressBlock(pBytes, nSize, (DataBlock::Format)eFormat, rSettings.arValueRange,
                                        &isNoValue, &rNoValue, rSettings.eBypassMode);
  } else if (eMethod == eOzmCompressionNone || eMethod == eOzmCompressionRLE ||
             eMethod == eOzmCompressionZip) {
    OzmSerializedDataBlockHeader_c oHeader;
    if (!pBytes || nSize < c_nHeaderSize) return nullptr;
    memcpy(&oHeader, pBytes, c_nHeaderSize);
    if (!oHeader.IsValid()) {
      if (OzmDebug_AreChecksEnabled() && OzmDebug_IsDebuggerPresent()) OzmDebug_Break();
      return nullptr;
    }
    pBlock = oHeader.CreateDataBlock(isPadded);
    const int64_t n = pBlock->GetByteSize();
    const uint8_t *pPayload = pBytes + c_nHeaderSize;
    const int64_t nPayload = nSize - c_nHeaderSize;
    if (eMethod == eOzmCompressionNone) {
      if (nPayload < n) return nullptr;
      UnpackDataBlock(pPayload, pBlock.get());
    } else if (eMethod == eOzmCompressionRLE) {
      HeapBuffer_t pScratch = Allocate(n);
      if (OzmRLE_Decode(pScratch.get(), n, pPayload, nPayload) != n) return nullptr;
      UnpackDataBlock(pScratch.get(), pBlock.get());
    } else {
      HeapBuffer_t pScratch = Allocate(n);
      uLongf nDecoded = (uLongf)n;
      const int nStatus = uncompress(pScratch.get(), &nDecoded, pPayload, (uLong)nPayload);
      if (nStatus != Z_OK) {
        OzmLog_c::Message(
            4, "Kavra", "zlib uncompress failed (status %d) in OzmVolumeDataStore_c::DeSerialize\n", nStatus);
        return nullptr;
      }
      if ((int64_t)nDecoded != n) return nullptr;
      UnpackDataBlock(pScratch.get(), pBlock.get());
    }
  } else {
    return nullptr;
  }
  if (pBlock && pBlock->GetFormat() != eFormat) {
    // 1-bit rows have no value conversion.
    if (eFormat == DataBlock::FORMAT_1BIT || pBlock->GetFormat() == DataBlock::FORMAT_1BIT) return nullptr;
    pBlock =
        OzmDataBlock_c::CreateForRequest(pBlock.get(), (DataBlock::Format)eFormat, rSettings.arValueRange,
                                         rSettings.isUseNoValue, rSettings.rNoValue, rSettings.rNoValue);
  }
  return pBlock;
}
