#pragma once
// The convex hull of a 3D point set as triangles over the input's point indices: an initial tetrahedron
// of four extreme points, then each further point removes the triangles it sees and closes the hole
// with a fan over the horizon. Tolerances scale with the extent of the input.
//
// Returns the triangle count m and a new array of 3 m indices through ppIndices (the caller frees it
// with delete[]); each triangle is clockwise seen from outside, (p2 - p0) x (p1 - p0) pointing out.
// Returns 0 with a null array when no hull can be built (fewer than four usable points, all points in
// one plane, inconsistent topology); n = 0 returns 0 and leaves ppIndices untouched.

#include <cstdint>

int32_t OzmComputeConvexHull(const float *pPoints, int32_t nPoints, int32_t **ppIndices);
int32_t OzmComputeConvexHull(const double *pPoints, int32_t nPoints, int32_t **ppIndices);
