#pragma once
// Half-resolution reduction of a block region: target element (x, y, z) reads the source block starting at
// (2x, 2y, 2z), or at x, y or z along the full-resolution dimension (0, 1 or 2; any other value halves all
// three), and its +1 neighbours along each axis (2D members: x and y only). Rules: 1-bit data ORs the
// bits, single-component U8 and U16 data take the first non-zero value in the order (x, y, z),
// (x+1, y, z), (x, y+1, z), (x+1, y+1, z), then the same in slice z+1; everything else takes the block's
// first element.
//
// Pitches are per row and per slice, in units (1-bit members: bytes); elements within a row are
// contiguous. anSourceExtent bounds the source reads (elements, or bits along x, available from the region
// start per axis): a neighbour beyond it reads the last element inside instead, so that the overlapping
// read along the full-resolution dimension never leaves the source buffer. Runs on the calling thread.

#include <cstdint>

struct OzmReduceHalfBox_s
{
  int64_t nTargetRowPitch, nTargetSlicePitch;
  int64_t nSourceRowPitch, nSourceSlicePitch;
  int32_t anCount[3];        // target elements per axis
  int32_t anSourceExtent[3]; // source elements (bits along x for 1-bit data) from the region start
  int32_t eFullResolutionDimension;
};

// OR of 2 x 2 (2D) or 2 x 2 x 2 (3D) bits; bit offsets of the first element within the first byte of
// the target and source rows.
template <bool is3D>
void OzmDataBlock_ReduceHalfBits(uint8_t *pTarget, const uint8_t *pSource, const OzmReduceHalfBox_s &rBox,
                                 int32_t nTargetBitOffset, int32_t nSourceBitOffset);

// First non-zero value (Unit_t uint8_t or uint16_t).
template <typename Unit_t, bool is3D>
void OzmDataBlock_ReduceHalfFirstNonZero(Unit_t *pTarget, const Unit_t *pSource,
                                         const OzmReduceHalfBox_s &rBox);

// Point sampling of units of 2, 4 or 8 bytes (uint16_t, uint32_t, uint64_t).
template <typename Unit_t>
void OzmDataBlock_ReduceHalfPoint(Unit_t *pTarget, const Unit_t *pSource, const OzmReduceHalfBox_s &rBox);
