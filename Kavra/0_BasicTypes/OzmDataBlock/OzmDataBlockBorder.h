#pragma once
// Fills a box of a block that lies outside its valid extent: mode 0 writes zeros, mode 1 copies the
// nearest valid element (clamp to edge), mode 2 the element mirrored back into the valid extent (about
// coordinate 0 without repeating it, -1 -> 1; about the upper edge with the edge repeated, n -> n - 1).
// Each dimension is mapped on its own, so corners take the element clamped or mirrored in all of them.
//
// Coordinates are those in which the valid elements are 0 to n - 1 per dimension; the box starts at anStart
// and its first element has index nBase in the buffer. Indices and pitches count elements (bits for
// 1-bit data: bit x mod 8 of byte x div 8; other bits of the bytes are kept). A valid extent of 0 or less
// in a dimension leaves nothing to copy from: the box is zero-filled. Runs on the calling thread.

#include <cstdint>

enum OzmBorderMode_e : int32_t
{
  eBorderZero = 0,
  eBorderClamp = 1,
  eBorderMirror = 2,
};

// One member per element size in bytes (1, 2, 4, 8 and 16: components x component size; float and
// integer elements of one size are copied alike).
template <int nElementSize>
void OzmDataBlock_FillBorderBox(void *pBuffer, int64_t nBase, const int64_t anPitch[4], int32_t eMode,
                                const int32_t anStart[4], const int32_t anSize[4],
                                const int32_t anValidSize[4]);

void OzmDataBlock_FillBorderBoxBits(void *pBuffer, int64_t nBase, const int64_t anPitch[4], int32_t eMode,
                                    const int32_t anStart[4], const int32_t anSize[4],
                                    const int32_t anValidSize[4]);
