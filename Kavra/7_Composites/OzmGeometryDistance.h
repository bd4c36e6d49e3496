#pragma once
// Closest pairs between points, segments, triangles and tetrahedra, in double precision. Each function
// fills the record with the point A on the first primitive, B on the second, and where each lies:
// a segment (t, 0, 0), a triangle (u, v, 0), a tetrahedron (l1, l2, l3) as barycentric weights of
// V1, V2, V3. Where the primitives meet, A and B are the same point. A second tetrahedron flatter than
// epsilon cubed gives the empty record: B and its parameters 1e100.

#include "0_BasicTypes/OzmGeometry/OzmTx.h"

#include <cstdint>

class OzmDistanceResult_c
{
public:
  OzmTx3d _cA;
  OzmTx3d _cB;
  OzmTx3d _cParamA;
  OzmTx3d _cParamB;

  OzmDistanceResult_c &SetFromPoints(const OzmTx3d &p, const OzmTx3d &q);
  double GetDistanceSquared() const { return (_cB - _cA).LengthSquared(); }
  bool IsEmpty() const { return _cB.x == 1e100; }
};

// The closest-pair function of a primitive (given by its first vertex) against a triangle.
typedef OzmDistanceResult_c &(*OzmDistanceFaceFn_t)(OzmDistanceResult_c &rResult, const OzmTx3d *pFirst,
                                                    const OzmTx3d *pTriangle);

OzmDistanceResult_c &OzmDistance_PointSegment(OzmDistanceResult_c &rResult, const OzmTx3d &p,
                                              const OzmTx3d *pSegment);
OzmDistanceResult_c &OzmDistance_PointTriangle(OzmDistanceResult_c &rResult, const OzmTx3d &p,
                                               const OzmTx3d *pTriangle);
OzmDistanceResult_c &OzmDistance_PointTetrahedron(OzmDistanceResult_c &rResult, const OzmTx3d &p,
                                                  const OzmTx3d *pTetrahedron);
OzmDistanceResult_c &OzmDistance_SegmentSegment(OzmDistanceResult_c &rResult, const OzmTx3d *pSegment1,
                                                const OzmTx3d *pSegment2);
OzmDistanceResult_c &OzmDistance_SegmentTriangle(OzmDistanceResult_c &rResult, const OzmTx3d *pSegment,
                                                 const OzmTx3d *pTriangle);
OzmDistanceResult_c &OzmDistance_SegmentTetrahedron(OzmDistanceResult_c &rResult, const OzmTx3d *pSegment,
                                                    const OzmTx3d *pTetrahedron);
OzmDistanceResult_c &OzmDistance_TriangleTriangle(OzmDistanceResult_c &rResult, const OzmTx3d *pTriangle1,
                                                  const OzmTx3d *pTriangle2);
OzmDistanceResult_c &OzmDistance_TriangleTetrahedron(OzmDistanceResult_c &rResult, const OzmTx3d *pTriangle,
                                                     const OzmTx3d *pTetrahedron);
OzmDistanceResult_c &OzmDistance_TetrahedronTetrahedron(OzmDistanceResult_c &rResult,
                                                        const OzmTx3d *pTetrahedron1,
                                                        const OzmTx3d *pTetrahedron2);
// The shared body of a point, segment or triangle (nCount 1 .. 3 vertices) against a tetrahedron; leaves
// the parameters of A to the caller when a vertex lies inside.
OzmDistanceResult_c &OzmDistance_ToTetrahedronFaces(OzmDistanceResult_c &rResult, const OzmTx3d *pVertices,
                                                    int32_t nCount, const OzmTx3d *pTetrahedron,
                                                    OzmDistanceFaceFn_t pFaceFn);
