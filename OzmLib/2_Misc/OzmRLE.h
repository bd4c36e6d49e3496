#pragma once
// Run-length coding of buffers of 1-, 2-, 4- or 8-byte elements into repeat runs and literal runs.
// Single passes without allocation; the caller provides both buffers. Decoding never trusts the stream:
// every run is checked against the encoded and the decoded buffer.

#include <cstdint>

// Written before the runs, little-endian.
struct OzmRLEHeader_s
{
  int32_t nEncodedSize; // this header included
  int32_t nDecodedSize;
  int32_t nElementSize; // 1, 2, 4 or 8
};
static_assert(sizeof(OzmRLEHeader_s) == 12);

// A run header is one byte, or two when bit 7 is set: bit 6 marks a literal run, bits 0-5 and the
// second byte hold (element count - 1).
constexpr int OZMRLE_MAX_RUN = 16384;

// Encodes nInputSize bytes as whole elements. An element size other than 1, 2, 4 or 8 is fatal.
// Returns the encoded size, or -1 when the input is not a whole number of elements, is too large for the
// format, or the output does not fit nOutputCapacity (2 x input size + 12 always fits). Output bytes past the
// returned size, within the capacity, may be overwritten.
int64_t OzmRLE_Encode(void *pOutput, int64_t nOutputCapacity, const void *pInput, int64_t nInputSize,
                      int32_t nElementSize);

// Decodes a stream of nEncodedSize bytes (the header's size may be smaller). Returns the decoded size, or
// -1 when the stream is damaged, truncated or does not fit nOutputCapacity.
int64_t OzmRLE_Decode(void *pOutput, int64_t nOutputCapacity, const void *pEncoded, int64_t nEncodedSize);
