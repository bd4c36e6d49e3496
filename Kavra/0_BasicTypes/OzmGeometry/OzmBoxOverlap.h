#pragma once
// Separating-axis tests in single precision of a triangle, a tetrahedron and a parallelepiped against an
// axis-aligned box centred at the origin (half extents h); callers pass points relative to the box
// centre. Result: 0 separated, 2 the primitive lies entirely inside the box, 1 they overlap otherwise.
// Touching counts as overlap.

#include "0_BasicTypes/OzmGeometry/OzmTx.h"

int OzmTriangleBoxOverlap(const OzmTx3f &rHalf, const OzmTx3f *pTriangle);
int OzmTetrahedronBoxOverlap(const OzmTx3f &rHalf, const OzmTx3f *pTetrahedron);
// Points O + s E1 + t E2 + u E3 with s, t, u in [0, 1].
int OzmParallelepipedBoxOverlap(const OzmTx3f &rHalf, const OzmTx3f &rOrigin, const OzmTx3f *pEdges);
