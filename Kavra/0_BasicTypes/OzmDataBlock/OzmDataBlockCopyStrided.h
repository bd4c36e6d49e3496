#pragma once
// Strided copy of a four-dimensional box of elements between two buffers in CPU memory, one member per
// element size (Unit_t of 1, 2, 4 or 8 bytes; wider elements are copied as one unit by their owner).
// Element (a, b, c, d) of the box, a fastest, is read at source + a sp0 + b sp1 + c sp2 + d sp3 and written
// at destination + a dp0 + b dp1 + c dp2 + d dp3 (pitches in elements, negative ones walk backwards).
// A count of 0 or less in any dimension copies nothing. Runs on the calling thread.

#include <cstdint>

template <typename Unit_t>
void OzmDataBlock_CopyStrided(Unit_t *pDestination, const Unit_t *pSource,
                              const int64_t anDestinationPitch[4], const int64_t anSourcePitch[4],
                              const int32_t anCount[4]);
