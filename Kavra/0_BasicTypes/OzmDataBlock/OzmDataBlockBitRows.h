#pragma once
// Conversion between packed 1-bit rows and typed samples. A packed row holds bit k in bit (k mod 8) of
// byte (k div 8), least significant bit first; rows start on a byte and lie at a row pitch in bytes. The
// typed samples of all rows lie one after the other without pitch. A set bit means "not zero": unpacking
// gives 0 or 1 (codes through the value range for U8 and U16), packing sets a bit for every sample that is
// neither zero nor NoValue (NaN counts as set). Bits after a row's last bit, up to the row pitch, repeat
// the row's last bit.
//
// The loops touch only the two buffers and run on the calling thread.

#include <cstdint>

// How packing reads a typed sample: v = NoValue value when the sample (as a float) equals the source
// NoValue (NoValue members), else sample x scale + offset. R32 members use no record.
struct OzmBitPackParams
{
  float rOffset;
  float rScale;
  float rNoValueValue;
  float rSourceNoValue;
};
static_assert(sizeof(OzmBitPackParams) == 16);

// Unpacks nRowCount rows of nRowLength bits into Destination_t samples (uint8_t, uint16_t, float,
// uint32_t, double, uint64_t). U8 and U16 write the codes of 0 and 1 over pValueRange (255 and 65535
// steps, clamped, never the NoValue code); the others write 0 or 1. pValueRange may be null for them.
template <typename Destination_t>
void OzmDataBlock_UnpackBitRows(Destination_t *pDestination, const uint8_t *pSource, const float *pValueRange,
                                int64_t nSourceRowPitch, int64_t nRowLength, int64_t nRowCount);

// Packs nRowCount rows of nRowLength Source_t samples into rows at nDestinationRowPitch bytes (at least
// (nRowLength + 7) / 8). The NoValue members leave samples whose value is rNoValue out (bit 0); pParams is
// not read for float sources.
template <typename Source_t, bool isNoValue>
void OzmDataBlock_PackBitRows(uint8_t *pDestination, const OzmBitPackParams *pParams, const Source_t *pSource,
                              int64_t nDestinationRowPitch, int64_t nRowLength, int64_t nRowCount,
                              float rNoValue);
