#pragma once
// The wavelet codec's entry points on data blocks: a brick of one to three dimensions (one component, any
// format but 1-bit, at most 512 samples per axis) is compressed at a tolerance in 1/255 of its value range
// into a version 669 stream (9_Graphics/OzmWavelet.h), and a stream is decoded into a new block of any
// format. Only the CPU path exists in this build: no unit has a CUDA device.
//
// The codec's working memory belongs to the calling thread's processing unit: at most one call per unit at a
// time (cache threads own one unit each; threads without a unit have their own slot each).

#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"

#include <cstdint>
#include <memory>

// Bits of the compression bypass mode (the memory-management configuration's eCompressionBypassMode).
constexpr int32_t c_nOzmWaveletBypassCompression = 1;
constexpr int32_t c_nOzmWaveletBypassDecompression = 2;

// Whether the codec takes the block: dimensionality 1 to 3, one component, format U8 to U64, sizes 1 to 512.
bool OzmWavelet_IsCodable(OzmDataBlock_c *pBlock);

// Compresses the block into pOutput (nCapacity bytes). A value range beyond +-1e30 (or NaN) is clamped with
// a warning; a float block's samples beyond the legal range (10000 range widths around it) are clamped in
// place with a warning. Returns the stream's size, or -1 when the block is not codable or the stream does
// not fit.
int64_t OzmWavelet_CompressBlock(void *pOutput, int64_t nCapacity, OzmDataBlock_c *pBlock, float rTolerance,
                                 const float *pValueRange, bool isUseNoValue, float rNoValue,
                                 int32_t eBypassMode);

// Decodes nLength bytes into a new block of the stream's sizes and dimensionality, one component, memory kind
// 1 (texture rounding), in eFormat. Reports the stream's no-value (false without a no-value section).
// Returns null for a refused or damaged stream.
std::unique_ptr<OzmDataBlock_c> OzmWavelet_DecompressBlock(const void *pStream, int64_t nLength,
                                                           Ozm::KavraLib::DataBlock::Format eFormat,
                                                           const float *pValueRange, bool *pIsUseNoValue,
                                                           float *pNoValue, int32_t eBypassMode);

// The memory-management configuration hands over, per unit 0 to 7, whether GPU compression is disabled.
// Stored only: the CPU path does not consult them.
void OzmWavelet_SetGPUWaveletDisabled(int32_t nUnit, bool isDisabled);
bool OzmWavelet_IsGPUWaveletDisabled(int32_t nUnit);
