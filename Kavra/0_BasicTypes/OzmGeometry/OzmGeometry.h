#pragma once
// Small geometric predicates and constructions shared across the engine, in double precision: lines,
// planes, orientation, barycentric coordinates, containment, areas and volumes. Together with the
// intersection routines they share one tolerance, OzmGeometry_rEpsilon. No state, no allocation.
//
// A segment is two consecutive points, a triangle three, a tetrahedron four. Tetrahedron faces always
// come from OzmGeometry_anTetrahedronFace, in its order.

#include "0_BasicTypes/OzmGeometry/OzmTx.h"

#include <cstdint>

inline constexpr double OzmGeometry_rEpsilon = 5e-6;
inline constexpr double OzmGeometry_rEpsilon2 = OzmGeometry_rEpsilon * OzmGeometry_rEpsilon; // 2.5e-11

inline constexpr int32_t OzmGeometry_anTetrahedronFace[4][3] = {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}};

// a*x + b*y + c = 0
class OzmLine2D_c
{
public:
  double a = 0, b = 0, c = 0;

  void SetFromSegment(const OzmTx2d &p0, const OzmTx2d &p1);
  void SetFromSegment(const OzmTx3d &p0, const OzmTx3d &p1); // x and y only
  double Evaluate(double x, double y) const { return a * x + b * y + c; }
};

// a*x + b*y + c*z + d = 0; the normal (a, b, c) keeps the length it was built with.
class OzmPlane_c
{
public:
  double a = 0, b = 0, c = 0, d = 0;

  // n = (V1 - V0) x (V2 - V0), d = -n.V0; |n| is twice the triangle's area.
  void SetFromTriangle(const OzmTx3d *pTriangle);
  double Evaluate(const OzmTx3d &p) const { return a * p.x + b * p.y + c * p.z + d; }
};

// -1, 0 (|det| <= epsilon) or +1 (P1, P2, P3 counter-clockwise).
int OzmOrient2D(const OzmTx2d &p1, const OzmTx2d &p2, const OzmTx2d &p3);
// (P1 - P4) . ((P2 - P4) x (P3 - P4))
double OzmOrient3D(const OzmTx3d &p1, const OzmTx3d &p2, const OzmTx3d &p3, const OzmTx3d &p4);
double OzmTetrahedronVolume(const OzmTx3d *pTetrahedron);
// (l1, l2, l3) with p = V0 + l1 (V1 - V0) + l2 (V2 - V0) + l3 (V3 - V0); (0, 0, 0) for a flat tetrahedron.
OzmTx3d OzmTetrahedronBarycentric(const OzmTx3d *pTetrahedron, const OzmTx3d &p);
// (u, v, 0) of p's projection into the triangle's plane; not clamped, no guard against degenerate input.
OzmTx3d OzmTriangleBarycentric(const OzmTx3d *pTriangle, const OzmTx3d &p);
// t of p's projection on the segment's line, not clamped; 0 for a segment shorter than epsilon.
double OzmSegment_ProjectParameter(const OzmTx3d &rP, const OzmTx3d &rQ, const OzmTx3d &p);
// Points on the boundary, or within epsilon outside it, count as inside; either orientation.
bool OzmPointInTetrahedron(const OzmTx3d *pTetrahedron, const OzmTx3d &p);
// Even-odd rule.
bool OzmPointInPolygon2D(const OzmTx2d *pPolygon, int32_t nCount, const OzmTx2d &p);
bool OzmPointInPolygon2D(const OzmTx3d *pPolygon, int32_t nCount, const OzmTx3d &p); // x and y only
// Positive for counter-clockwise polygons.
double OzmPolygonSignedArea(const OzmTx2d *pPolygon, int32_t nCount);
double OzmPolygonSignedArea(const OzmTx3d *pPolygon, int32_t nCount); // x and y only
// +1 or -1 (also for a zero area); x and y only.
int OzmPolygonOrientation(const OzmTx3d *pPolygon, int32_t nCount);
// Whether the triangle (t0, t1, t2) holds the directed edge a -> b.
bool OzmTriangleHasDirectedEdge(int32_t t0, int32_t t1, int32_t t2, int32_t a, int32_t b);

// Value-range filters. The mode's bits 0-1 give the lower test (0 none, 1 >, 2 >=), bits 2-3 the upper
// test (0 none, 1 <, 2 <=), bit 4 inverts. A classifier looks at the minimum and maximum of a set of
// values: 1 every value passes, 0 none does, 2 the set must be split.
struct OzmValueRangeFilter_s
{
  float rLow;
  float rHigh;
  int32_t nMode;
};
typedef int (*OzmValueRangeClassifier_t)(float rMinimum, float rMaximum, float rLow, float rHigh);
// Null for a mode without a classifier (a bound mode of 3, or outside 0 .. 31).
OzmValueRangeClassifier_t OzmValueRangeFilter_GetClassifier(const OzmValueRangeFilter_s &rFilter);

// Colours: not premultiplied.
struct OzmColor_s
{
  float r, g, b, a;
};
void OzmColor_CompositeOver(OzmColor_s &rOut, const OzmColor_s &rFront, const OzmColor_s &rBack);
void OzmColor_CompositeUnder(OzmColor_s &rOut, const OzmColor_s &rBack, const OzmColor_s &rFront);
void OzmColor_SRGBToLinear(float &r, float &g, float &b);
void OzmColor_LinearToSRGB(float &r, float &g, float &b);
