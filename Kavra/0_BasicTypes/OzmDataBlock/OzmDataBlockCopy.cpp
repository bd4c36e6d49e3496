// OzmDataBlock_c (OzmDataBlock.h): converting copies, box copies, half-resolution copies and the border
// fix-up. The per-sample loops are in OzmVoxelConvert, OzmDataBlockBitRows, OzmDataBlockCopyStrided,
// OzmDataBlockBorder and OzmDataBlockReduceHalf.

#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"

#include "0_BasicTypes/OzmDataBlock/OzmDataBlockBitRows.h"
#include "0_BasicTypes/OzmDataBlock/OzmDataBlockBorder.h"
#include "0_BasicTypes/OzmDataBlock/OzmDataBlockCopyStrided.h"
#include "0_BasicTypes/OzmDataBlock/OzmDataBlockGL.h"
#include "0_BasicTypes/OzmDataBlock/OzmDataBlockReduceHalf.h"
#include "0_BasicTypes/OzmDataBlock/OzmVoxelConvert.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmProcessing.h"

#include <algorithm>
#include <cstring>

#define OZMDATABLOCK_SRC "0_BasicTypes\\OzmDataBlock"

using Ozm::KavraLib::DataBlock;

namespace {

OzmCUDAInterface &CUDA()
{
  OzmCUDAInterface *pCUDA = OzmProcessing_c::GetCUDAInterface();
  OZM_ASSERT(pCUDA, OZMDATABLOCK_SRC);
  return *pCUDA;
}

// The stream for device work on a block: its own, else the next one of the calling thread's unit.
OzmCUDAStream_t StreamFor(OzmDataBlock_c *pBlock)
{
  OzmCUDAStream_t pStream = pBlock->GetCUDAStream();
  return pStream ? pStream : OzmProcessing_c::GetNextCUDAStream(OzmProcessing_c::GetCurrentProcessingUnit());
}

// Packing parameters by source format, with the value range divided into 255 (65535) steps, or 254
// (65534) with NoValue.
OzmBitPackParams PackParams(DataBlock::Format eSource, const float *pValueRange, bool isUseNoValue,
                            float rNoValue)
{
  const float rRange = pValueRange[1] - pValueRange[0];
  switch (eSource) {
  case DataBlock::FORMAT_U8:
    return {pValueRange[0], rRange / (isUseNoValue ? 254.0f : 255.0f), rNoValue, 255.0f};
  case DataBlock::FORMAT_U16:
    return {pValueRange[0], rRange / (isUseNoValue ? 65534.0f : 65535.0f), rNoValue, 65535.0f};
  default:
    return {0.0f, 1.0f, rNoValue, rNoValue};
  }
}

template <typename Source_t>
void PackTyped(uint8_t *pDestination, const OzmBitPackParams &rParams, const void *pSource, int64_t nPitch,
               int64_t nRowLength, int64_t nRowCount, bool isUseNoValue, float rNoValue)
{
  const Source_t *p = (const Source_t *)pSource;
  if (isUseNoValue)
    OzmDataBlock_PackBitRows<Source_t, true>(pDestination, &rParams, p, nPitch, nRowLength, nRowCount,
                                             rNoValue);
  else
    OzmDataBlock_PackBitRows<Source_t, false>(pDestination, &rParams, p, nPitch, nRowLength, nRowCount,
                                              rNoValue);
}

void PackRows(uint8_t *pDestination, const void *pSource, DataBlock::Format eSource, const float *pValueRange,
              bool isUseNoValue, float rNoValue, int64_t nPitch, int64_t nRowLength, int64_t nRowCount)
{
  const OzmBitPackParams oParams = PackParams(eSource, pValueRange, isUseNoValue, rNoValue);
  switch (eSource) {
  case DataBlock::FORMAT_U8:
    PackTyped<uint8_t>(pDestination, oParams, pSource, nPitch, nRowLength, nRowCount, isUseNoValue, rNoValue);
    break;
  case DataBlock::FORMAT_U16:
    PackTyped<uint16_t>(pDestination, oParams, pSource, nPitch, nRowLength, nRowCount, isUseNoValue,
                        rNoValue);
    break;
  case DataBlock::FORMAT_R32:
    if (isUseNoValue)
      OzmDataBlock_PackBitRows<float, true>(pDestination, nullptr, (const float *)pSource, nPitch, nRowLength,
                                            nRowCount, rNoValue);
    else
      OzmDataBlock_PackBitRows<float, false>(pDestination, nullptr, (const float *)pSource, nPitch,
                                             nRowLength, nRowCount, rNoValue);
    break;
  case DataBlock::FORMAT_U32:
    PackTyped<uint32_t>(pDestination, oParams, pSource, nPitch, nRowLength, nRowCount, isUseNoValue,
                        rNoValue);
    break;
  case DataBlock::FORMAT_R64:
    PackTyped<double>(pDestination, oParams, pSource, nPitch, nRowLength, nRowCount, isUseNoValue, rNoValue);
    break;
  case DataBlock::FORMAT_U64:
    PackTyped<uint64_t>(pDestination, oParams, pSource, nPitch, nRowLength, nRowCount, isUseNoValue,
                        rNoValue);
    break;
  default:
    OZM_ERROR(OZMDATABLOCK_SRC, "Illegal source format");
  }
}

void UnpackRows(void *pDestination, DataBlock::Format eDestination, const uint8_t *pSource,
                const float *pValueRange, int64_t nPitch, int64_t nRowLength, int64_t nRowCount)
{
  switch (eDestination) {
  case DataBlock::FORMAT_U8:
    OzmDataBlock_UnpackBitRows((uint8_t *)pDestination, pSource, pValueRange, nPitch, nRowLength, nRowCount);
    break;
  case DataBlock::FORMAT_U16:
    OzmDataBlock_UnpackBitRows((uint16_t *)pDestination, pSource, pValueRange, nPitch, nRowLength, nRowCount);
    break;
  case DataBlock::FORMAT_R32:
    OzmDataBlock_UnpackBitRows((float *)pDestination, pSource, pValueRange, nPitch, nRowLength, nRowCount);
    break;
  case DataBlock::FORMAT_U32:
    OzmDataBlock_UnpackBitRows((uint32_t *)pDestination, pSource, pValueRange, nPitch, nRowLength, nRowCount);
    break;
  case DataBlock::FORMAT_R64:
    OzmDataBlock_UnpackBitRows((double *)pDestination, pSource, pValueRange, nPitch, nRowLength, nRowCount);
    break;
  case DataBlock::FORMAT_U64:
    OzmDataBlock_UnpackBitRows((uint64_t *)pDestination, pSource, pValueRange, nPitch, nRowLength, nRowCount);
    break;
  default:
    OZM_ERROR(OZMDATABLOCK_SRC, "Illegal target format");
  }
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Converting copies

std::unique_ptr<OzmDataBlock_c>
OzmDataBlock_c::CreateForRequest(OzmDataBlock_c *pSource, Format eTargetFormat, const float *pValueRange,
                                 bool isUseNoValue, float rSourceNoValue, float rDestinationNoValue)
{
  return CreateForRequest(pSource->m_eResidence, pSource, eTargetFormat, pValueRange, isUseNoValue,
                          rSourceNoValue, rDestinationNoValue);
}

std::unique_ptr<OzmDataBlock_c>
OzmDataBlock_c::CreateForRequest(int32_t eTargetMemory, OzmDataBlock_c *pSource, Format eTargetFormat,
                                 const float *pValueRange, bool isUseNoValue, float rSourceNoValue,
                                 float rDestinationNoValue)
{
  std::unique_ptr<OzmDataBlock_c> pBlock(
      new OzmDataBlock_c(pSource->m_nDimensionality, pSource->m_eHome, eTargetFormat, pSource->m_nComponents,
                         (int32_t)pSource->m_anSize[0], (int32_t)pSource->m_anSize[1],
                         (int32_t)pSource->m_anSize[2], (int32_t)pSource->m_anSize[3]));
  pBlock->ConvertFrom(eTargetMemory, pSource, eTargetFormat, pValueRange, isUseNoValue, rSourceNoValue,
                      rDestinationNoValue);
  return pBlock;
}

void OzmDataBlock_c::CopyFrom(int32_t eTargetMemory, OzmDataBlock_c *pSource, const float *pValueRange,
                              bool isUseNoValue, float rSourceNoValue, float rDestinationNoValue)
{
  for (int i = 0; i < 4; ++i)
    if (pSource->m_anSize[i] != m_anSize[i])
      OZM_ERROR(OZMDATABLOCK_SRC, "Source DataBlock must be the same size");
  ConvertFrom(eTargetMemory, pSource, m_eFormat, pValueRange, isUseNoValue, rSourceNoValue,
              rDestinationNoValue);
}

// The whole allocated area converts in one run when both blocks lay it out alike (the source's margin then
// becomes this block's margin); otherwise only the valid rows convert, each at its block's own pitches,
// and the margin is left for the next read to replicate.
void OzmDataBlock_c::ConvertFrom(int32_t eTargetMemory, OzmDataBlock_c *pSource, Format eTargetFormat,
                                 const float *pValueRange, bool isUseNoValue, float rSourceNoValue,
                                 float rDestinationNoValue)
{
  OZM_ASSERT(eTargetFormat == m_eFormat && pSource != this && pSource->m_nComponents == m_nComponents,
             OZMDATABLOCK_SRC);
  for (int i = 0; i < 4; ++i)
    OZM_ASSERT(pSource->m_anSize[i] == m_anSize[i], OZMDATABLOCK_SRC);
  if (eTargetMemory == MEMORY_GL_TEXTURE) RequireOpenGL();
  const bool wasSourcePinned = pSource->m_isPinned;
  const Format eSource = pSource->m_eFormat;
  const bool isOneBit = m_eFormat == FORMAT_1BIT || eSource == FORMAT_1BIT;

  bool isWhole = true;
  for (int i = 1; i < 4; ++i)
    isWhole &= pSource->m_anAllocatedSize[i] == m_anAllocatedSize[i];
  if (m_eFormat == FORMAT_1BIT && eSource != FORMAT_1BIT)
    isWhole &= m_nComponents * pSource->m_anAllocatedSize[0] <= 8 * m_anAllocatedSize[0];
  else if (eSource == FORMAT_1BIT && m_eFormat != FORMAT_1BIT)
    isWhole &= m_nComponents * m_anAllocatedSize[0] <= 8 * pSource->m_anAllocatedSize[0];
  else
    isWhole &= pSource->m_anAllocatedSize[0] == m_anAllocatedSize[0];

  if (eTargetMemory == MEMORY_GL_TEXTURE && m_eFormat != FORMAT_1BIT && m_eFormat == eSource && isWhole) {
    // Same format and shape: the texture is loaded straight from the source's CPU data.
    const uint32_t uTexture = OzmDataBlockGL_Store(m_nDimensionality, m_eFormat, m_nComponents,
                                                   m_anAllocatedSize, pSource->AccessCPU(true, false));
    Release();
    m_uTexture = uTexture;
    m_eResidence = MEMORY_GL_TEXTURE;
  } else if (!isOneBit) {
    const int64_t nRowSamples = m_nComponents * m_anSize[0];
    if (eTargetMemory == MEMORY_CUDA) {
      m_pStream = pSource->m_pStream;
      const uint8_t *pFrom = (const uint8_t *)pSource->AccessCUDA(true, false, m_pStream);
      uint8_t *pTo = (uint8_t *)AccessCUDA(true, true, m_pStream);
      if (isWhole) {
        CUDA().DataBlockConvert(pTo, pFrom, m_eFormat, eSource, pValueRange, isUseNoValue,
                                rDestinationNoValue, rSourceNoValue,
                                m_nComponents * GetAllocatedElementCount(), m_pStream);
      } else {
        for (int64_t w = 0; w < m_anSize[3]; ++w)
          for (int64_t z = 0; z < m_anSize[2]; ++z)
            for (int64_t y = 0; y < m_anSize[1]; ++y)
              CUDA().DataBlockConvert(
                  pTo + (w * m_anPitch[3] + z * m_anPitch[2] + y * m_anPitch[1]) * GetElementSize(),
                  pFrom +
                      (w * pSource->m_anPitch[3] + z * pSource->m_anPitch[2] + y * pSource->m_anPitch[1]) *
                          pSource->GetElementSize(),
                  m_eFormat, eSource, pValueRange, isUseNoValue, rDestinationNoValue, rSourceNoValue,
                  nRowSamples, m_pStream);
      }
    } else {
      const uint8_t *pFrom = (const uint8_t *)pSource->AccessCPU(true, false);
      uint8_t *pTo = (uint8_t *)AccessCPU(true, true);
      if (isWhole) {
        OzmVoxelConvert_Convert(pTo, pFrom, m_eFormat, eSource, pValueRange, isUseNoValue,
                                rDestinationNoValue, rSourceNoValue,
                                m_nComponents * GetAllocatedElementCount());
      } else {
        for (int64_t w = 0; w < m_anSize[3]; ++w)
          for (int64_t z = 0; z < m_anSize[2]; ++z)
            for (int64_t y = 0; y < m_anSize[1]; ++y)
              OzmVoxelConvert_Convert(
                  pTo + (w * m_anPitch[3] + z * m_anPitch[2] + y * m_anPitch[1]) * GetElementSize(),
                  pFrom +
                      (w * pSource->m_anPitch[3] + z * pSource->m_anPitch[2] + y * pSource->m_anPitch[1]) *
                          pSource->GetElementSize(),
                  m_eFormat, eSource, pValueRange, isUseNoValue, rDestinationNoValue, rSourceNoValue,
                  nRowSamples);
      }
    }
  } else {
    // 1-bit conversions run on the CPU, row by row: a packed row is the allocated x bytes.
    const uint8_t *pFrom = (const uint8_t *)pSource->AccessCPU(true, false);
    uint8_t *pTo = (uint8_t *)AccessCPU(true, true);
    const OzmDataBlock_c &rBits = m_eFormat == FORMAT_1BIT ? *this : *pSource;
    const OzmDataBlock_c &rTyped = m_eFormat == FORMAT_1BIT ? *pSource : *this;
    // Whole: every allocated row, the typed side's allocated x wide; else each valid row on its own.
    const int64_t nRowLength = m_nComponents * (isWhole ? rTyped.m_anAllocatedSize[0] : rTyped.m_anSize[0]);
    const int64_t nRows =
        isWhole ? rTyped.m_anAllocatedSize[1] * rTyped.m_anAllocatedSize[2] * rTyped.m_anAllocatedSize[3] : 1;
    const int64_t nBitsPitch = rBits.m_anAllocatedSize[0];
    const int64_t nTypedRowBytes = rTyped.m_anAllocatedSize[0] * rTyped.GetElementSize();
    const auto fnRow = [&](int64_t nBitsOffset, int64_t nTypedOffset) {
      if (m_eFormat == FORMAT_1BIT && eSource == FORMAT_1BIT) {
        memcpy(pTo + nBitsOffset, pFrom + nBitsOffset,
               (size_t)(isWhole ? nRows * nBitsPitch : (nRowLength + 7) / 8));
      } else if (m_eFormat == FORMAT_1BIT) {
        PackRows(pTo + nBitsOffset, pFrom + nTypedOffset, eSource, pValueRange, isUseNoValue, rSourceNoValue,
                 nBitsPitch, nRowLength, nRows);
      } else {
        if (m_eFormat < FORMAT_U8 || m_eFormat > FORMAT_U64)
          OZM_ERROR(OZMDATABLOCK_SRC, "Illegal target format");
        UnpackRows(pTo + nTypedOffset, m_eFormat, pFrom + nBitsOffset, pValueRange, nBitsPitch, nRowLength,
                   nRows);
      }
    };
    if (m_eFormat == FORMAT_1BIT && eSource == FORMAT_1BIT && !isWhole) {
      // Both packed, laid out differently: the valid bytes of each row.
      for (int64_t w = 0; w < m_anSize[3]; ++w)
        for (int64_t z = 0; z < m_anSize[2]; ++z)
          for (int64_t y = 0; y < m_anSize[1]; ++y)
            memcpy(pTo + w * m_anPitch[3] + z * m_anPitch[2] + y * m_anPitch[1],
                   pFrom + w * pSource->m_anPitch[3] + z * pSource->m_anPitch[2] + y * pSource->m_anPitch[1],
                   (size_t)((nRowLength + 7) / 8));
    } else if (isWhole) {
      fnRow(0, 0);
    } else {
      for (int64_t w = 0; w < m_anSize[3]; ++w)
        for (int64_t z = 0; z < m_anSize[2]; ++z)
          for (int64_t y = 0; y < m_anSize[1]; ++y)
            fnRow(w * rBits.m_anPitch[3] + z * rBits.m_anPitch[2] + y * rBits.m_anPitch[1],
                  (w * rTyped.m_anAllocatedSize[2] * rTyped.m_anAllocatedSize[1] +
                   z * rTyped.m_anAllocatedSize[1] + y) *
                      nTypedRowBytes);
    }
  }

  if (m_isPinned) Unpin();
  m_isEdgesValid = isWhole;
  if (eTargetMemory == MEMORY_GL_TEXTURE)
    AccessGLTexture(false, false);
  else if (eTargetMemory == MEMORY_CUDA)
    AccessCUDA(false, false, m_pStream);
  else
    MoveTo(MEMORY_CPU);
  if (!wasSourcePinned && pSource->m_isPinned) pSource->Unpin();
}

// ---------------------------------------------------------------------------------------------------------------
// Box copies

void OzmDataBlock_c::CopyBox(OzmDataBlock_c *pDestination, OzmDataBlock_c *pSource,
                             const int32_t anDestinationStart[6], const int32_t anSourceStart[6],
                             const int32_t anCount[6], const int32_t anDestinationMap[4],
                             const int32_t anSourceMap[4])
{
  OzmDataBlock_c *apBlock[2] = {pDestination, pSource};
  const int32_t *apStart[2] = {anDestinationStart, anSourceStart};
  const int32_t *apMap[2] = {anDestinationMap, anSourceMap};
  int64_t aanPitch[2][4], anOffset[2] = {0, 0};
  for (int b = 0; b < 2; ++b) {
    const OzmDataBlock_c *p = apBlock[b];
    for (int i = 0; i < 4; ++i) {
      OZM_ASSERT(apMap[b][i] >= -1 && apMap[b][i] < 6, OZMDATABLOCK_SRC);
      aanPitch[b][i] = i == 0 ? 1
                              : aanPitch[b][i - 1] * p->m_anAllocatedSize[i - 1] *
                                    (i == 1 && p->m_eFormat == FORMAT_1BIT ? 8 : 1);
      if (apMap[b][i] >= 0) anOffset[b] += apStart[b][apMap[b][i]] * aanPitch[b][i];
    }
  }

  // Iterate over the map of the block with fewer dimensions.
  const int32_t *pIteration =
      pSource->m_nDimensionality < pDestination->m_nDimensionality ? anSourceMap : anDestinationMap;
  int64_t anStride[2][4];
  int32_t anBox[4];
  for (int t = 0; t < 4; ++t) {
    const int32_t nVolume = pIteration[t];
    anBox[t] = nVolume < 0 ? 1 : anCount[nVolume];
    for (int b = 0; b < 2; ++b) {
      anStride[b][t] = 1;
      if (nVolume >= 0)
        for (int i = 0; i < 4; ++i)
          if (apMap[b][i] == nVolume) anStride[b][t] = aanPitch[b][i];
    }
  }
  // The box must lie inside both blocks, dimension by dimension (x in bits for 1-bit data).
  bool isEmpty = false;
  for (int t = 0; t < 4; ++t)
    isEmpty |= anBox[t] <= 0;
  if (!isEmpty)
    for (int b = 0; b < 2; ++b)
      for (int i = 0; i < 4; ++i) {
        const int32_t nVolume = apMap[b][i];
        if (nVolume < 0) continue;
        int64_t nExtent = 1;
        for (int t = 0; t < 4; ++t)
          if (pIteration[t] == nVolume) nExtent = anBox[t];
        const OzmDataBlock_c *p = apBlock[b];
        const int64_t nSize = p->m_anAllocatedSize[i] * (i == 0 && p->m_eFormat == FORMAT_1BIT ? 8 : 1);
        OZM_ASSERT(apStart[b][nVolume] >= 0 && apStart[b][nVolume] + nExtent <= nSize, OZMDATABLOCK_SRC);
      }

  const int32_t nElementSize = pDestination->GetElementSize();
  const bool wasSourcePinned = pSource->m_isPinned;
  if (pDestination->m_eFormat != FORMAT_1BIT) {
    if (pSource->m_eResidence == MEMORY_CUDA && OzmProcessing_c::IsCUDAAvailable()) {
      const OzmCUDAStream_t pStream = StreamFor(pSource);
      const uint8_t *pFrom = (const uint8_t *)pSource->AccessCUDA(false, false, pStream);
      uint8_t *pTo = (uint8_t *)pDestination->AccessCUDA(false, false, pStream);
      pDestination->m_isEdgesValid = false;
      int32_t anDestinationStrides[4], anSourceStrides[4];
      for (int t = 0; t < 4; ++t) {
        anDestinationStrides[t] = (int32_t)anStride[0][t];
        anSourceStrides[t] = (int32_t)anStride[1][t];
      }
      CUDA().DataBlockCopyBox(pTo + anOffset[0] * nElementSize,
                              pFrom + anOffset[1] * pSource->GetElementSize(), nElementSize,
                              anDestinationStrides, anSourceStrides, anBox, pStream);
    } else {
      const uint8_t *pFrom = (const uint8_t *)pSource->AccessCPU(true, false);
      uint8_t *pTo = (uint8_t *)pDestination->AccessCPU(false, true);
      pTo += anOffset[0] * nElementSize;
      pFrom += anOffset[1] * pSource->GetElementSize();
      switch (nElementSize) {
      case 1:
        OzmDataBlock_CopyStrided((uint8_t *)pTo, (const uint8_t *)pFrom, anStride[0], anStride[1], anBox);
        break;
      case 2:
        OzmDataBlock_CopyStrided((uint16_t *)pTo, (const uint16_t *)pFrom, anStride[0], anStride[1], anBox);
        break;
      case 4:
        OzmDataBlock_CopyStrided((uint32_t *)pTo, (const uint32_t *)pFrom, anStride[0], anStride[1], anBox);
        break;
      case 8:
        OzmDataBlock_CopyStrided((uint64_t *)pTo, (const uint64_t *)pFrom, anStride[0], anStride[1], anBox);
        break;
      default:
        OZM_ERROR(OZMDATABLOCK_SRC, "Illegal nByteSize");
      }
    }
  } else {
    OZM_ASSERT(pSource->m_eFormat == FORMAT_1BIT, OZMDATABLOCK_SRC);
    const uint8_t *pFrom = (const uint8_t *)pSource->AccessCPU(true, false);
    uint8_t *pTo = (uint8_t *)pDestination->AccessCPU(false, true);
    for (int64_t d = 0; d < anBox[3]; ++d)
      for (int64_t c = 0; c < anBox[2]; ++c)
        for (int64_t b = 0; b < anBox[1]; ++b)
          for (int64_t a = 0; a < anBox[0]; ++a) {
            const int64_t nTo = anOffset[0] + a * anStride[0][0] + b * anStride[0][1] + c * anStride[0][2] +
                                d * anStride[0][3];
            const int64_t nFrom = anOffset[1] + a * anStride[1][0] + b * anStride[1][1] + c * anStride[1][2] +
                                  d * anStride[1][3];
            const uint8_t uMask = (uint8_t)(1u << (nTo & 7));
            if ((pFrom[nFrom >> 3] >> (nFrom & 7)) & 1)
              pTo[nTo >> 3] |= uMask;
            else
              pTo[nTo >> 3] &= (uint8_t)~uMask;
          }
  }
  if (!wasSourcePinned && pSource->m_isPinned) pSource->Unpin();
}

// ---------------------------------------------------------------------------------------------------------------
// Half-resolution copies

void OzmDataBlock_c::DownsampleFrom(OzmDataBlock_c *pDestination, OzmDataBlock_c *pSource,
                                    int32_t nDestinationX, int32_t nDestinationY, int32_t nDestinationZ,
                                    int32_t nCountX, int32_t nCountY, int32_t nCountZ, int32_t nSourceX,
                                    int32_t nSourceY, int32_t nSourceZ, int32_t eFullResolutionDimension)
{
  if (nCountX <= 0 || nCountY <= 0 || nCountZ <= 0) return;
  const int32_t nElementSize = pSource->GetElementSize();
  const uint8_t *pFrom = (const uint8_t *)pSource->AccessCPU(true, false);
  uint8_t *pTo = (uint8_t *)pDestination->AccessCPU(true, true);
  const bool isBits = pDestination->m_eFormat == FORMAT_1BIT;
  const int64_t *pnTo = pDestination->m_anAllocatedSize, *pnFrom = pSource->m_anAllocatedSize;

  // Both boxes inside their blocks (x in bits for 1-bit data); the source reads stay within its extent.
  const int64_t nUnitsX = isBits ? 8 : 1;
  const int64_t anTarget[3] = {nDestinationX, nDestinationY, nDestinationZ};
  const int64_t anCount[3] = {nCountX, nCountY, nCountZ};
  const int64_t anSource[3] = {nSourceX, nSourceY, nSourceZ};
  OzmReduceHalfBox_s oBox;
  for (int i = 0; i < 3; ++i) {
    const int64_t nTargetSize = pnTo[i] * (i == 0 ? nUnitsX : 1),
                  nSourceSize = pnFrom[i] * (i == 0 ? nUnitsX : 1);
    OZM_ASSERT(anTarget[i] >= 0 && anTarget[i] + anCount[i] <= nTargetSize, OZMDATABLOCK_SRC);
    OZM_ASSERT(anSource[i] >= 0 && anSource[i] < nSourceSize, OZMDATABLOCK_SRC);
    oBox.anCount[i] = (int32_t)anCount[i];
    oBox.anSourceExtent[i] = (int32_t)(nSourceSize - anSource[i]);
  }
  oBox.eFullResolutionDimension = eFullResolutionDimension;
  oBox.nTargetRowPitch = pnTo[0];
  oBox.nTargetSlicePitch = pnTo[0] * pnTo[1];
  oBox.nSourceRowPitch = pnFrom[0];
  oBox.nSourceSlicePitch = pnFrom[0] * pnFrom[1];

  if (isBits) {
    OZM_ASSERT(pSource->m_eFormat == FORMAT_1BIT, OZMDATABLOCK_SRC);
    uint8_t *pTargetRow = pTo + (pnTo[1] * nDestinationZ + nDestinationY) * pnTo[0];
    const uint8_t *pSourceRow = pFrom + (pnFrom[1] * nSourceZ + nSourceY) * pnFrom[0];
    if (pSource->m_nDimensionality == 2)
      OzmDataBlock_ReduceHalfBits<false>(pTargetRow, pSourceRow, oBox, nDestinationX, nSourceX);
    else
      OzmDataBlock_ReduceHalfBits<true>(pTargetRow, pSourceRow, oBox, nDestinationX, nSourceX);
    return;
  }
  OZM_ASSERT(pSource->m_eFormat == pDestination->m_eFormat &&
                 pSource->m_nComponents == pDestination->m_nComponents,
             OZMDATABLOCK_SRC);
  uint8_t *pTarget =
      pTo + ((pnTo[1] * nDestinationZ + nDestinationY) * pnTo[0] + nDestinationX) * nElementSize;
  const uint8_t *pIn = pFrom + ((pnFrom[1] * nSourceZ + nSourceY) * pnFrom[0] + nSourceX) * nElementSize;
  const bool is2D = pSource->m_nDimensionality == 2;
  if (pDestination->m_nComponents == 1 && pDestination->m_eFormat == FORMAT_U8) {
    if (is2D)
      OzmDataBlock_ReduceHalfFirstNonZero<uint8_t, false>(pTarget, pIn, oBox);
    else
      OzmDataBlock_ReduceHalfFirstNonZero<uint8_t, true>(pTarget, pIn, oBox);
  } else if (pDestination->m_nComponents == 1 && pDestination->m_eFormat == FORMAT_U16) {
    if (is2D)
      OzmDataBlock_ReduceHalfFirstNonZero<uint16_t, false>((uint16_t *)pTarget, (const uint16_t *)pIn, oBox);
    else
      OzmDataBlock_ReduceHalfFirstNonZero<uint16_t, true>((uint16_t *)pTarget, (const uint16_t *)pIn, oBox);
  } else {
    // Point sampling moves whole elements.
    switch (nElementSize) {
    case 2:
      OzmDataBlock_ReduceHalfPoint((uint16_t *)pTarget, (const uint16_t *)pIn, oBox);
      break;
    case 4:
      OzmDataBlock_ReduceHalfPoint((uint32_t *)pTarget, (const uint32_t *)pIn, oBox);
      break;
    case 8:
      OzmDataBlock_ReduceHalfPoint((uint64_t *)pTarget, (const uint64_t *)pIn, oBox);
      break;
    default:
      OZM_ERROR(OZMDATABLOCK_SRC, "Datablock has illegal format");
    }
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Border fix-up

void OzmDataBlock_c::cudaFixupBorder(OzmDataBlock_c *pBlock, int32_t eMode, const int32_t anVolumeStart[6],
                                     const int32_t anVolumeSize[6], const int32_t anDimensionMap[4])
{
  const bool isBits = pBlock->m_eFormat == FORMAT_1BIT;
  // Per block dimension: the volume positions [start, end) the block covers and the valid part [low, high)
  // inside the volume, kept within the block (empty when the block lies outside).
  int64_t anPitch[4], anStart[4], anEnd[4], anLow[4], anHigh[4];
  for (int i = 0; i < 4; ++i) {
    anPitch[i] = pBlock->m_anPitch[i] * (isBits && i > 0 ? 8 : 1);
    const int32_t nVolume = anDimensionMap[i];
    OZM_ASSERT(nVolume >= -1 && nVolume < 6, OZMDATABLOCK_SRC);
    anStart[i] = nVolume >= 0 ? anVolumeStart[nVolume] : 0;
    anEnd[i] = anStart[i] + pBlock->m_anSize[i];
    const int64_t nVolumeSize = nVolume >= 0 ? anVolumeSize[nVolume] : pBlock->m_anSize[i];
    anLow[i] = std::clamp<int64_t>(0, anStart[i], anEnd[i]);
    anHigh[i] = std::clamp<int64_t>(nVolumeSize, anLow[i], anEnd[i]);
  }

  // Device path: one-component blocks of 1, 2 or 4 bytes in device memory.
  const bool isDevice = !isBits && pBlock->m_nComponents == 1 && pBlock->m_eResidence == MEMORY_CUDA &&
                        OzmProcessing_c::IsCUDAAvailable();
  int32_t nDeviceElementSize = 0;
  OzmCUDAStream_t pStream = nullptr;
  uint8_t *pData = nullptr;
  if (isDevice) {
    switch (pBlock->m_eFormat) {
    case FORMAT_1BIT:
      OZM_ERROR(OZMDATABLOCK_SRC, "cudaFixupBorder() doesn't handle 1-bit data");
    case FORMAT_U8:
      nDeviceElementSize = 1;
      break;
    case FORMAT_U16:
      nDeviceElementSize = 2;
      break;
    case FORMAT_R32:
    case FORMAT_U32:
      nDeviceElementSize = 4;
      break;
    default:
      OZM_ERROR(OZMDATABLOCK_SRC, "Illegal datablock format");
    }
    pStream = StreamFor(pBlock);
    pData = (uint8_t *)pBlock->AccessCUDA(false, true, pStream);
  } else {
    if (pBlock->m_nComponents != 1 && pBlock->m_nComponents != 2 && pBlock->m_nComponents != 4)
      OZM_ERROR(OZMDATABLOCK_SRC, "Illegal number of datablock components");
    if (pBlock->m_eFormat == FORMAT_R64 || pBlock->m_eFormat == FORMAT_U64 ||
        pBlock->m_eFormat < FORMAT_1BIT || pBlock->m_eFormat > FORMAT_U64)
      OZM_ERROR(OZMDATABLOCK_SRC, "Illegal datablock format");
    if (isBits && pBlock->m_nComponents != 1) return; // packed multi-component rows are left as they are
    pData = (uint8_t *)pBlock->AccessCPU(false, true);
  }

  // Slabs along x, y, z, w; each one spans the current valid range of the other dimensions, which grows by
  // the slabs done, so later passes fill the corners. Box coordinates are given relative to the first
  // valid position, so that clamped and mirrored elements always come from the block's own valid data.
  int64_t anCurLow[4], anCurHigh[4];
  for (int i = 0; i < 4; ++i)
    anCurLow[i] = anLow[i], anCurHigh[i] = anHigh[i];
  const auto fnSlab = [&](int j, int64_t nFrom, int64_t nTo) {
    int32_t anBoxStart[4], anBoxCount[4], anValid[4];
    int64_t nBase = 0;
    for (int i = 0; i < 4; ++i) {
      const int64_t nLow = i == j ? nFrom : anCurLow[i], nHigh = i == j ? nTo : anCurHigh[i];
      anBoxStart[i] = (int32_t)(nLow - anLow[i]);
      anBoxCount[i] = (int32_t)(nHigh - nLow);
      anValid[i] = (int32_t)(anHigh[i] - anLow[i]);
      nBase += (nLow - anStart[i]) * anPitch[i];
    }
    for (int i = 0; i < 4; ++i)
      if (anBoxCount[i] <= 0) return;
    if (isDevice) {
      int32_t anDevicePitch[4];
      for (int i = 0; i < 4; ++i)
        anDevicePitch[i] = (int32_t)anPitch[i];
      CUDA().DataBlockFillBorder(pData + nBase * nDeviceElementSize, nDeviceElementSize, eMode, anDevicePitch,
                                 anBoxStart, anBoxCount, anValid, pStream);
    } else if (isBits) {
      OzmDataBlock_FillBorderBoxBits(pData, nBase, anPitch, eMode, anBoxStart, anBoxCount, anValid);
    } else {
      switch (pBlock->GetElementSize()) {
      case 1:
        OzmDataBlock_FillBorderBox<1>(pData, nBase, anPitch, eMode, anBoxStart, anBoxCount, anValid);
        break;
      case 2:
        OzmDataBlock_FillBorderBox<2>(pData, nBase, anPitch, eMode, anBoxStart, anBoxCount, anValid);
        break;
      case 4:
        OzmDataBlock_FillBorderBox<4>(pData, nBase, anPitch, eMode, anBoxStart, anBoxCount, anValid);
        break;
      case 8:
        OzmDataBlock_FillBorderBox<8>(pData, nBase, anPitch, eMode, anBoxStart, anBoxCount, anValid);
        break;
      default:
        OzmDataBlock_FillBorderBox<16>(pData, nBase, anPitch, eMode, anBoxStart, anBoxCount, anValid);
        break;
      }
    }
  };
  for (int j = 0; j < 4; ++j) {
    if (anStart[j] < anLow[j]) fnSlab(j, anStart[j], anLow[j]);
    if (anHigh[j] < anEnd[j]) fnSlab(j, anHigh[j], anEnd[j]);
    anCurLow[j] = anStart[j];
    anCurHigh[j] = anEnd[j];
  }
}
