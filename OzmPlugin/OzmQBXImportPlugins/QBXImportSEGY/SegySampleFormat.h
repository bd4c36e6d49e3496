#pragma once
// SEG-Y sample formats as the importer takes them: the standard codes 1 (IBM float), 2 (int32), 3 (int16),
// 5 (IEEE float) and 8 (int8), and the importer's own codes 256, 257 and 258 for unsigned integers of one,
// two and four bytes. One- and two-byte integers stay codes (U8, U16: the sign bit of signed samples
// inverted); everything else becomes 32-bit floats. Either byte order: "Endianness" 0 is big-endian (the
// standard's), 1 little-endian.

#include <cstdint>

namespace OzmSegy {

constexpr int32_t c_nBigEndian = 0;
constexpr int32_t c_nLittleEndian = 1;

// True for 1, 2, 3, 5, 8, 256, 257 and 258.
bool IsSupportedFormat(int32_t nCode);
// Bytes per sample in the file: 1 for codes 8 and 256, 2 for 3 and 257, 4 for the others.
int32_t BytesPerSample(int32_t nCode);
// Element format of the data block (DataBlock::Format): U8 for 8 and 256, U16 for 3 and 257, else R32.
int32_t ElementFormat(int32_t nCode);

// The IBM System/360 single-precision word w (already in machine order) as an IEEE float: exact where the
// value fits, the largest finite float of the sign above, +0.0 below the normal range and for a zero
// fraction.
float IbmToIeee(uint32_t w);

// Converts samples nFirst to nEnd - 1 of one trace's sample data into consecutive elements from pDestination
// (nothing when nFirst >= nEnd). rScale and rOffset apply to codes 2 and 258 only.
typedef void (*SampleConverter_t)(void *pDestination, const uint8_t *pTraceData, int32_t nFirst, int32_t nEnd,
                                  float rScale, float rOffset);

// The converter for a supported code and byte order; null for any other code.
SampleConverter_t SelectConverter(int32_t nCode, int32_t nEndianness);

// The family behind SelectConverter, one member per code and byte order.
template <bool isLittleEndian>
void ConvertIbmFloat(float *pDestination, const uint8_t *pTraceData, int32_t nFirst, int32_t nEnd);
template <bool isLittleEndian>
void ConvertScaledInt32(float *pDestination, const uint8_t *pTraceData, int32_t nFirst, int32_t nEnd,
                        float rScale, float rOffset);
template <bool isLittleEndian>
void ConvertScaledUInt32(float *pDestination, const uint8_t *pTraceData, int32_t nFirst, int32_t nEnd,
                         float rScale, float rOffset);
// Codes 3, 5, 8, 256, 257: TSample of the file's width, its bits XOR uFlip (the sign bit for signed codes)
// stored as TElement.
template <typename TElement, bool isLittleEndian, uint32_t uFlip>
void ConvertPlain(TElement *pDestination, const uint8_t *pTraceData, int32_t nFirst, int32_t nEnd);

// One sample of a 4-byte code as a float value (codes 1, 2, 5, 258), the rule of ReadTraceData.
float SampleValue(int32_t nCode, int32_t nEndianness, const uint8_t *pSample, float rScale, float rOffset);

} // namespace OzmSegy
