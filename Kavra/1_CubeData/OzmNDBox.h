#pragma once
// Six-dimensional integer boxes and positions, and regular IJK grids in space: the values through which
// regions and points of a volume are addressed. A box covers, along each dimension, the voxel indices
// from its minimum (inclusive) up to its maximum (exclusive); n in the operations is the number of leading
// dimensions that count (0 to 6).
//
// Voxel counts are 64-bit and saturate at INT64_MAX: six extents of a valid box can overflow 32 bits long
// before they overflow 64, and a count that does not fit is reported as the largest one, never wrapped.
//
// The value types are registered by OzmVC_RegisterTypes (OzmVC.h), after the enumerators.

#include <cstdint>

struct OzmNDBox
{
  int32_t aiMin[6]; // published "Min0" to "Min5"
  int32_t aiMax[6]; // published "Max0" to "Max5"
};
static_assert(sizeof(OzmNDBox) == 48);

struct OzmNDPos
{
  float arPos[6]; // published "Pos0" to "Pos5"
};
static_assert(sizeof(OzmNDPos) == 24);

struct OzmIJKGridDefinition
{
  double cOrigin[3];    // the XYZ position of IJK (0, 0, 0)
  double cIUnitStep[3]; // XYZ spacing of one step in I
  double cJUnitStep[3];
  double cKUnitStep[3];
};
static_assert(sizeof(OzmIJKGridDefinition) == 96);

// Voxels of the box at level-of-detail shift s over the first n dimensions: each extent shifted right by s
// (rounding toward minus infinity), a non-empty extent counting at least one voxel; 0 as soon as one of
// the dimensions is empty; 1 for n = 0.
int64_t OzmNDBox_GetVoxelCountAtLOD(const OzmNDBox &rBox, int32_t nShift, int32_t n);
// Product of the positive extents over all six dimensions; 0 when none is positive.
int64_t OzmNDBox_GetVolume(const OzmNDBox &rBox);
// True when n is below 1 or one of the first n dimensions has a maximum not above its minimum.
bool OzmNDBox_IsEmpty(const OzmNDBox &rBox, int32_t n);
// Larger minimum and smaller maximum of a and b over the first n dimensions; the further dimensions of
// the result run from 0 to 1. The output may be one of the inputs.
void OzmNDBox_Intersect(OzmNDBox *pOut, const OzmNDBox &rA, const OzmNDBox &rB, int32_t n);
// Grows the box over the first n dimensions to include the other box's extent.
void OzmNDBox_Expand(OzmNDBox *pBox, const OzmNDBox &rOther, int32_t n);
// Adds offset i to minimum and maximum i, for all six dimensions.
void OzmNDBox_Translate(OzmNDBox *pBox, const int32_t aiOffset[6]);

// "OzmNDBox", "OzmNDPos", "OzmNDBoxGrowingList", "OzmNDPosGrowingList", "OzmIJKGridDefinition" with their
// members, in this order; unregistration in the reverse order.
void OzmNDBox_RegisterTypes();
void OzmNDBox_UnregisterTypes();
