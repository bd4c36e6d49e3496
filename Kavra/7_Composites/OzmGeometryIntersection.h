#pragma once
// Intersection and clipping of segments, triangles, planes, boxes and tetrahedra in double precision,
// under the one tolerance OzmGeometry_rEpsilon. Neighbouring calls must agree on snapped points, so every
// routine follows the same snapping rule: a parameter within epsilon of 0 becomes 0, then one within
// epsilon of 1 becomes 1; two barycentric parameters whose sum is within epsilon of 1 sum to exactly 1.
//
// Nothing here allocates, except the two tetrahedron clippers, which append to the caller's lists. The
// only shared state is one flag per one-shot check site.

#include "0_BasicTypes/OzmGeometry/OzmGeometry.h"
#include "3_Collections/OzmGrowingList.h"

#include <cstdint>

typedef OzmGrowingList_tc<OzmTx3d, int32_t, 0> OzmTx3dList_c;
typedef OzmGrowingList_tc<int32_t, int32_t, 0> OzmInt32List_c;

inline constexpr double OzmGeometry_rEpsilon3 = OzmGeometry_rEpsilon2 * OzmGeometry_rEpsilon; // 1.25e-16
inline constexpr double OzmGeometry_rInverseEpsilon = 1 / OzmGeometry_rEpsilon;

// One intersection. _nStatus: 1 inside both primitives, -1 on a carrier line or plane outside a primitive,
// 0 none computed (or, for triangle pairs, a contact of coplanar triangles). _nSide: -1 when the segment
// runs along the normal, +1 otherwise, 0 with status 0.
class OzmIntersectionInfo_c
{
public:
  OzmTx3d _cXYZ;
  OzmTx3d _cParam1; // on the first primitive
  OzmTx3d _cParam2; // on the second primitive
  int32_t _nStatus : 4;
  int32_t _nSide : 4;
};

double OzmGeometry_EvaluatePlane(const double *pPlane, const OzmTx3d *pPoint);

double OzmSnapUnitParameter(double x);
bool OzmIsUnitParameter(double x); // -eps < x < 1 + eps
bool OzmIsBetween(double a, double b, double x);
bool OzmIntersectionInfoContains(const OzmIntersectionInfo_c *pInfos, int32_t nCount, const OzmTx3d &rPoint);

// Segment P, Q against triangle V0, V1, V2: first parameters (t, 0, 0), second (u, v, 0).
void OzmSegmentTriangleIntersection(OzmIntersectionInfo_c &rInfo, const OzmTx3d *pSegment,
                                    const OzmTx3d *pTriangle);
// The vertical segment from the point past the triangle's highest (+1) or lowest (-1) vertex.
void OzmVerticalTriangleIntersection(OzmIntersectionInfo_c &rInfo, const OzmTx3d &rPoint,
                                     const OzmTx3d *pTriangle, int nDirection);
// Plane (a, b, c, d): first parameters (t, 0, 0), second zero.
void OzmSegmentPlaneIntersection(OzmIntersectionInfo_c &rInfo, const OzmTx3d *pSegment, const double *pPlane);
// The whole line through P and Q against the box: 2 with both points and the range, else 0.
int OzmLineBoxClip(const OzmTx3d *pSegment, const OzmTx3d &rBoxMin, const OzmTx3d &rBoxMax, OzmTx3d *pPoints,
                   double &rTMin, double &rTMax);
bool OzmTrianglePlaneHeight(const OzmTx3d *pTriangle, double x, double y, double &rZ);
// Up to two points; returns their count.
int OzmSegmentTetrahedronIntersection(const OzmTx3d *pSegment, const OzmTx3d *pTetrahedron, OzmTx3d *pPoints);
// Up to six records (the array must hold six); returns their count.
int OzmTriangleTriangleIntersection(const OzmTx3d *pTriangle1, const OzmTx3d *pTriangle2,
                                    OzmIntersectionInfo_c *pInfos);
// One pass of the above: edges of E against the normalised plane of F, appended after nCount records.
int OzmTriangleEdgeIntersection(const OzmTx3d *pE, const OzmTx3d *pF, const double *pPlaneF,
                                OzmIntersectionInfo_c *pInfos, int nCount);
// Up to three triangles (nine points), the positive side first; 0, 1 or 2 splits made.
int OzmTrianglePlaneSplit(const OzmTx3d *pTriangle, const double *pPlane, OzmTx3d *pTriangles, int &rPositive,
                          int &rNegative);
// Appends the clipped triangles; returns the index of the first point of the result.
int32_t OzmTriangleTetrahedronClip(const OzmTx3d *pTriangle, const OzmTx3d *pTetrahedron,
                                   OzmTx3dList_c &rPoints);

// The working lists of the polygon clipper, kept by the caller between calls.
struct OzmTriangleTetrahedronPolygonWork_s
{
  OzmTx3dList_c lcPointA{"OzmTriangleTetrahedronPolygon::_lcPointA"};
  OzmTx3dList_c lcParamA{"OzmTriangleTetrahedronPolygon::_lcParamA"};
  OzmInt32List_c lnFaceA{"OzmTriangleTetrahedronPolygon::_lnFaceA"};
  OzmTx3dList_c lcPointB{"OzmTriangleTetrahedronPolygon::_lcPointB"};
  OzmTx3dList_c lcParamB{"OzmTriangleTetrahedronPolygon::_lcParamB"};
  OzmInt32List_c lnFaceB{"OzmTriangleTetrahedronPolygon::_lnFaceB"};
};
// Appends the polygon's points, their (u, v, 0) in the triangle and the face each lies on (-1: none);
// returns the vertex count (0 when fewer than three remain).
int32_t OzmTriangleTetrahedronPolygon(const OzmTx3d *pTriangle, const OzmTx3d *pTetrahedron,
                                      OzmTx3dList_c &rPoints, OzmTx3dList_c &rParams, OzmInt32List_c &rFaces,
                                      OzmTriangleTetrahedronPolygonWork_s &rWork);

// -1 lines meet outside a segment, 0 parallel or disjoint, 1 one point, 2 a collinear overlap.
int OzmSegmentSegmentIntersection2D(const OzmTx2d *pSegment1, const OzmTx2d *pSegment2, bool isSnap,
                                    double &rS, double &rT, OzmTx2d *pPoints);
int OzmSegmentSegmentIntersectionXY(const OzmTx3d *pSegment1, const OzmTx3d *pSegment2, bool isSnap,
                                    double &rS, double &rT, OzmTx3d *pPoints);
// Clips a segment (2 points) or a triangle (3) to the counter-clockwise clip triangle; pOut holds 16.
int OzmTriangleClip2D(const OzmTx2d *pClip, const OzmTx2d *pInput, int nInput, OzmTx2d *pOut);
int OzmTriangleClipXY(const OzmTx3d *pClip, const OzmTx3d *pInput, int nInput, OzmTx3d *pOut);
