#include "0_BasicTypes/OzmQBX/OzmWaveletBlock.h"

#include "0_BasicTypes/OzmDataBlock/OzmVoxelConvert.h"
#include "2_Misc/OzmLog.h"
#include "9_Graphics/OzmWavelet.h"

#include <atomic>

using Ozm::KavraLib::DataBlock;

namespace {

std::atomic<bool> g_aisGPUDisabled[8];

OzmWaveletBrick_s BrickOf(OzmDataBlock_c *pBlock, float *pSamples)
{
  OzmWaveletBrick_s b;
  b.pSamples = pSamples;
  b.nDimensionality = pBlock->GetDimensionality();
  for (int a = 0; a < 3; ++a) {
    b.anSize[a] = (int32_t)pBlock->GetSize64(a);
    b.anAllocated[a] = (int32_t)pBlock->GetAllocatedSize64(a);
  }
  return b;
}

// Whether any valid sample lies outside [-L, L] (NaN counts), no-values aside.
bool HasOutside(OzmDataBlock_c *pBlock, const float *pSamples, float rBound, bool isUseNoValue,
                float rNoValue)
{
  const int64_t nPitchY = pBlock->GetPitch64(1), nPitchZ = pBlock->GetPitch64(2);
  for (int64_t z = 0; z < pBlock->GetSize64(2); ++z)
    for (int64_t y = 0; y < pBlock->GetSize64(1); ++y) {
      const float *pRow = pSamples + y * nPitchY + z * nPitchZ;
      for (int64_t x = 0; x < pBlock->GetSize64(0); ++x)
        if (!(pRow[x] >= -rBound && pRow[x] <= rBound) && !(isUseNoValue && pRow[x] == rNoValue)) return true;
    }
  return false;
}

} // namespace

bool OzmWavelet_IsCodable(OzmDataBlock_c *pBlock)
{
  if (!pBlock || pBlock->GetDimensionality() < 1 || pBlock->GetDimensionality() > 3) return false;
  if (pBlock->GetComponentCount() != 1 || pBlock->GetFormat() == DataBlock::FORMAT_1BIT) return false;
  for (int a = 0; a < 3; ++a)
    if (pBlock->GetSize64(a) < 1 || pBlock->GetSize64(a) > c_nOzmWaveletMaxSize) return false;
  return true;
}

int64_t OzmWavelet_CompressBlock(void *pOutput, int64_t nCapacity, OzmDataBlock_c *pBlock, float rTolerance,
                                 const float *pValueRange, bool isUseNoValue, float rNoValue,
                                 int32_t eBypassMode)
{
  if (!OzmWavelet_IsCodable(pBlock) || !pOutput) return -1;
  float arRange[2] = {pValueRange[0], pValueRange[1]};
  if (OzmWavelet_MakeRangeFinite(arRange[0], arRange[1]))
    OzmLog_c::MessageText(
        4, "Kavra",
        "The value range in the wavelet compression was NaN or close to Inf. Clamping value "
        "range to +-10^30.");
  const float rStep = OzmWavelet_StepOf(rTolerance, arRange[0], arRange[1]);
  if (eBypassMode & c_nOzmWaveletBypassCompression)
    return OzmWavelet_EncodeBypass(pOutput, nCapacity, (int32_t)pBlock->GetSize64(0),
                                   (int32_t)pBlock->GetSize64(1), (int32_t)pBlock->GetSize64(2),
                                   pBlock->GetDimensionality());

  const float rBound = OzmWavelet_LegalBound(arRange[0], arRange[1]);
  if (pBlock->GetFormat() == DataBlock::FORMAT_R32 &&
      HasOutside(pBlock, pBlock->GetReadBufferR32(), rBound, isUseNoValue, rNoValue)) {
    OzmWavelet_ClampBrick(BrickOf(pBlock, pBlock->GetWriteBufferR32()), rBound, isUseNoValue, rNoValue);
    OzmLog_c::MessageText(
        4, "Kavra",
        "Input values were out of range in the wavelet compression. The values were clamped "
        "to legal range.\n");
  }
  std::unique_ptr<OzmDataBlock_c> pWork = OzmDataBlock_c::CreateForRequest(
      DataBlock::MEMORY_CPU, pBlock, DataBlock::FORMAT_R32, arRange, isUseNoValue, rNoValue, rNoValue);
  const OzmWaveletBrick_s oBrick = BrickOf(pWork.get(), (float *)pWork->AccessCPU(false, true));
  // Double and integer samples may lie beyond the legal range too: the working copy is clamped alike.
  if (pBlock->GetFormat() != DataBlock::FORMAT_R32)
    OzmWavelet_ClampBrick(oBrick, rBound, isUseNoValue, rNoValue);
  OzmWaveletEncodeOptions_s oOptions;
  oOptions.rStep = rStep;
  oOptions.isUseNoValue = isUseNoValue;
  oOptions.rNoValue = rNoValue;
  return OzmWavelet_EncodeFloats(pOutput, nCapacity, oBrick, oOptions);
}

std::unique_ptr<OzmDataBlock_c> OzmWavelet_DecompressBlock(const void *pStream, int64_t nLength,
                                                           DataBlock::Format eFormat,
                                                           const float *pValueRange, bool *pIsUseNoValue,
                                                           float *pNoValue, int32_t eBypassMode)
{
  if (pIsUseNoValue) *pIsUseNoValue = false;
  if (pNoValue) *pNoValue = 0.0f;
  OzmWaveletHeader_s h;
  if (!OzmWavelet_ReadHeader(pStream, nLength, h) || OzmVoxelConvert_SampleSize(eFormat) == 0) return nullptr;
  std::unique_ptr<OzmDataBlock_c> pBlock;
  const int32_t eHome = DataBlock::MEMORY_GL_TEXTURE;
  if (h.uDimensionality == 1)
    pBlock = OzmDataBlock_c::Create1D(DataBlock::FORMAT_R32, 1, (int32_t)h.uSizeX, eHome);
  else if (h.uDimensionality == 2)
    pBlock = OzmDataBlock_c::Create2D(DataBlock::FORMAT_R32, 1, (int32_t)h.uSizeX, (int32_t)h.uSizeY, eHome);
  else
    pBlock = OzmDataBlock_c::Create3D(DataBlock::FORMAT_R32, 1, (int32_t)h.uSizeX, (int32_t)h.uSizeY,
                                      (int32_t)h.uSizeZ, eHome);
  float *pSamples = (float *)pBlock->AccessCPU(false, true);
  bool isNoValue = false;
  float rNoValue = 0.0f;
  if (!(eBypassMode & c_nOzmWaveletBypassDecompression) &&
      !OzmWavelet_DecodeFloats(pStream, nLength, BrickOf(pBlock.get(), pSamples), isNoValue, rNoValue))
    return nullptr;
  if (pIsUseNoValue) *pIsUseNoValue = isNoValue;
  if (pNoValue) *pNoValue = rNoValue;
  if (eFormat == DataBlock::FORMAT_R32) return pBlock;
  return OzmDataBlock_c::CreateForRequest(pBlock.get(), eFormat, pValueRange, isNoValue, rNoValue, rNoValue);
}

void OzmWavelet_SetGPUWaveletDisabled(int32_t nUnit, bool isDisabled)
{
  if (nUnit >= 0 && nUnit < 8) g_aisGPUDisabled[nUnit].store(isDisabled, std::memory_order_relaxed);
}

bool OzmWavelet_IsGPUWaveletDisabled(int32_t nUnit)
{
  return nUnit >= 0 && nUnit < 8 && g_aisGPUDisabled[nUnit].load(std::memory_order_relaxed);
}
