#include "7_Composites/OzmGeometryDistance.h"

#include "0_BasicTypes/OzmGeometry/OzmGeometry.h"
#include "7_Composites/OzmGeometryIntersection.h"

#include <cmath>

static constexpr double c_rEps = OzmGeometry_rEpsilon;
static constexpr double c_rNone = 1e300;

static inline double Clamp01(double x)
{
  return x < 0 ? 0 : (x > 1 ? 1 : x);
}

// Keeps the closer of the best so far and a candidate (strictly closer replaces).
class Candidates_c
{
public:
  OzmDistanceResult_c cBest;
  double rBest = c_rNone;

  bool Offer(const OzmDistanceResult_c &rCandidate)
  {
    double rDistance = rCandidate.GetDistanceSquared();
    if (rDistance < rBest) {
      rBest = rDistance;
      cBest = rCandidate;
      return true;
    }
    return false;
  }
  bool IsTouching() const { return rBest == 0; }
};

static OzmDistanceResult_c &SetEmpty(OzmDistanceResult_c &rResult, const OzmTx3d &rFirst)
{
  rResult._cA = rFirst;
  rResult._cParamA = {0, 0, 0};
  rResult._cB = {1e100, 1e100, 1e100};
  rResult._cParamB = {1e100, 1e100, 1e100};
  return rResult;
}

OzmDistanceResult_c &OzmDistanceResult_c::SetFromPoints(const OzmTx3d &p, const OzmTx3d &q)
{
  _cA = p;
  _cB = q;
  _cParamA = {0, 0, 0};
  _cParamB = {0, 0, 0};
  return *this;
}

OzmDistanceResult_c &OzmDistance_PointSegment(OzmDistanceResult_c &rResult, const OzmTx3d &p,
                                              const OzmTx3d *pSegment)
{
  double t = Clamp01(OzmSegment_ProjectParameter(pSegment[0], pSegment[1], p));
  rResult._cA = p;
  rResult._cParamA = {0, 0, 0};
  rResult._cB = pSegment[0] + (pSegment[1] - pSegment[0]) * t;
  rResult._cParamB = {t, 0, 0};
  return rResult;
}

OzmDistanceResult_c &OzmDistance_PointTriangle(OzmDistanceResult_c &rResult, const OzmTx3d &p,
                                               const OzmTx3d *pTriangle)
{
  const OzmTx3d &V0 = pTriangle[0], &V1 = pTriangle[1], &V2 = pTriangle[2];
  OzmTx3d ab = V1 - V0, ac = V2 - V0;
  rResult._cA = p;
  rResult._cParamA = {0, 0, 0};
  auto Set = [&](const OzmTx3d &rB, double u, double v) -> OzmDistanceResult_c & {
    rResult._cB = rB;
    rResult._cParamB = {u, v, 0};
    return rResult;
  };
  double d1 = ab.Dot(p - V0), d2 = ac.Dot(p - V0);
  if (d1 <= 0 && d2 <= 0) return Set(V0, 0, 0);
  double d3 = ab.Dot(p - V1), d4 = ac.Dot(p - V1);
  if (d3 >= 0 && d4 <= d3) return Set(V1, 1, 0);
  double vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) {
    double u = d1 == d3 ? 0 : d1 / (d1 - d3);
    return Set(V0 + ab * u, u, 0);
  }
  double d5 = ab.Dot(p - V2), d6 = ac.Dot(p - V2);
  if (d6 >= 0 && d5 <= d6) return Set(V2, 0, 1);
  double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) {
    double v = d2 == d6 ? 0 : d2 / (d2 - d6);
    return Set(V0 + ac * v, 0, v);
  }
  double va = d3 * d6 - d5 * d4;
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) {
    double rDen = (d4 - d3) + (d5 - d6);
    double w = rDen == 0 ? 0 : (d4 - d3) / rDen;
    return Set(V1 + (V2 - V1) * w, 1 - w, w);
  }
  double rSum = va + vb + vc;
  double u = vb / rSum, v = vc / rSum;
  return Set(V0 + ab * u + ac * v, u, v);
}

OzmDistanceResult_c &OzmDistance_SegmentSegment(OzmDistanceResult_c &rResult, const OzmTx3d *pSegment1,
                                                const OzmTx3d *pSegment2)
{
  const OzmTx3d &P1 = pSegment1[0], &P2 = pSegment2[0];
  OzmTx3d d1 = pSegment1[1] - P1, d2 = pSegment2[1] - P2, r = P1 - P2;
  double a = d1.Dot(d1), e = d2.Dot(d2), f = d2.Dot(r);
  double s, t;
  if (a <= c_rEps && e <= c_rEps) {
    s = 0;
    t = 0;
  } else if (a <= c_rEps) {
    s = 0;
    t = Clamp01(f / e);
  } else {
    double c = d1.Dot(r);
    if (e <= c_rEps) {
      t = 0;
      s = Clamp01(-c / a);
    } else {
      double b = d1.Dot(d2), rDen = a * e - b * b;
      s = std::fabs(rDen) > c_rEps ? Clamp01((b * f - c * e) / rDen) : 0;
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = Clamp01(-c / a);
      } else if (t > 1) {
        t = 1;
        s = Clamp01((b - c) / a);
      }
    }
  }
  rResult._cA = P1 + d1 * s;
  rResult._cB = P2 + d2 * t;
  rResult._cParamA = {s, 0, 0};
  rResult._cParamB = {t, 0, 0};
  return rResult;
}

// The triangle parameters of parameter s on edge k: (V0, V1), (V0, V2), (V1, V2).
static inline OzmTx3d EdgeParameters(int k, double s)
{
  if (k == 0) return {s, 0, 0};
  if (k == 1) return {0, s, 0};
  return {1 - s, s, 0};
}

static const int c_anTriangleEdge[3][2] = {{0, 1}, {0, 2}, {1, 2}};

static inline bool ProjectsInto(const OzmTx3d &rUV)
{
  return rUV.x > -c_rEps && rUV.x < 1 + c_rEps && rUV.y > -c_rEps && rUV.x + rUV.y < 1 + c_rEps;
}

OzmDistanceResult_c &OzmDistance_SegmentTriangle(OzmDistanceResult_c &rResult, const OzmTx3d *pSegment,
                                                 const OzmTx3d *pTriangle)
{
  const OzmTx3d &P = pSegment[0], &Q = pSegment[1];
  OzmIntersectionInfo_c cInfo;
  OzmSegmentTriangleIntersection(cInfo, pSegment, pTriangle);
  if (cInfo._nStatus == 1) {
    rResult._cA = rResult._cB = cInfo._cXYZ;
    rResult._cParamA = cInfo._cParam1;
    rResult._cParamB = cInfo._cParam2;
    return rResult;
  }
  OzmTx3d cUVP = OzmTriangleBarycentric(pTriangle, P), cUVQ = OzmTriangleBarycentric(pTriangle, Q);
  bool isPInto = ProjectsInto(cUVP), isQInto = ProjectsInto(cUVQ);
  if (cInfo._nStatus == 0 &&
      OzmTriangleArea(&pTriangle[0].x, &pTriangle[1].x, &pTriangle[2].x) > OzmGeometry_rEpsilon2) {
    OzmPlane_c cPlane;
    cPlane.SetFromTriangle(pTriangle);
    if (std::fabs(cPlane.a * P.x + cPlane.b * P.y + cPlane.c * P.z + cPlane.d) < OzmGeometry_rEpsilon2 &&
        isPInto) {
      rResult._cA = rResult._cB = P;
      rResult._cParamA = {0, 0, 0};
      rResult._cParamB = {cUVP.x, cUVP.y, 0};
      return rResult;
    }
    if (std::fabs(cPlane.a * Q.x + cPlane.b * Q.y + cPlane.c * Q.z + cPlane.d) < OzmGeometry_rEpsilon2 &&
        isQInto) {
      rResult._cA = rResult._cB = Q;
      rResult._cParamA = {1, 0, 0};
      rResult._cParamB = {cUVQ.x, cUVQ.y, 0};
      return rResult;
    }
  }
  Candidates_c cCandidates;
  for (int k = 0; k < 3; k++) {
    OzmTx3d aEdge[2] = {pTriangle[c_anTriangleEdge[k][0]], pTriangle[c_anTriangleEdge[k][1]]};
    OzmDistanceResult_c cEdge;
    OzmDistance_SegmentSegment(cEdge, pSegment, aEdge);
    cEdge._cParamB = EdgeParameters(k, cEdge._cParamB.x);
    cCandidates.Offer(cEdge);
    if (cCandidates.IsTouching()) return rResult = cCandidates.cBest;
  }
  const OzmTx3d &V0 = pTriangle[0];
  OzmTx3d ab = pTriangle[1] - V0, ac = pTriangle[2] - V0;
  if (isPInto) {
    OzmDistanceResult_c cEnd;
    cEnd._cA = P;
    cEnd._cB = V0 + ab * cUVP.x + ac * cUVP.y;
    cEnd._cParamA = {0, 0, 0};
    cEnd._cParamB = {cUVP.x, cUVP.y, 0};
    cCandidates.Offer(cEnd);
    if (cCandidates.IsTouching()) return rResult = cCandidates.cBest;
  }
  if (isQInto) {
    OzmDistanceResult_c cEnd;
    cEnd._cA = Q;
    cEnd._cB = V0 + ab * cUVQ.x + ac * cUVQ.y;
    cEnd._cParamA = {1, 0, 0};
    cEnd._cParamB = {cUVQ.x, cUVQ.y, 0};
    cCandidates.Offer(cEnd);
  }
  return rResult = cCandidates.cBest;
}

OzmDistanceResult_c &OzmDistance_TriangleTriangle(OzmDistanceResult_c &rResult, const OzmTx3d *pTriangle1,
                                                  const OzmTx3d *pTriangle2)
{
  Candidates_c cCandidates;
  for (int nSide = 0; nSide < 2; nSide++) {
    const OzmTx3d *pEdgeOwner = nSide == 0 ? pTriangle1 : pTriangle2;
    const OzmTx3d *pOther = nSide == 0 ? pTriangle2 : pTriangle1;
    for (int k = 0; k < 3; k++) {
      OzmTx3d aEdge[2] = {pEdgeOwner[c_anTriangleEdge[k][0]], pEdgeOwner[c_anTriangleEdge[k][1]]};
      OzmDistanceResult_c cEdge, cCandidate;
      OzmDistance_SegmentTriangle(cEdge, aEdge, pOther);
      if (nSide == 0) {
        cCandidate = cEdge;
        cCandidate._cParamA = EdgeParameters(k, cEdge._cParamA.x);
      } else {
        cCandidate._cA = cEdge._cB;
        cCandidate._cParamA = cEdge._cParamB;
        cCandidate._cB = cEdge._cA;
        cCandidate._cParamB = EdgeParameters(k, cEdge._cParamA.x);
      }
      cCandidates.Offer(cCandidate);
      if (cCandidates.IsTouching()) return rResult = cCandidates.cBest;
    }
  }
  return rResult = cCandidates.cBest;
}

OzmDistanceResult_c &OzmDistance_ToTetrahedronFaces(OzmDistanceResult_c &rResult, const OzmTx3d *pVertices,
                                                    int32_t nCount, const OzmTx3d *pTetrahedron,
                                                    OzmDistanceFaceFn_t pFaceFn)
{
  for (int32_t i = 0; i < nCount; i++) {
    if (OzmPointInTetrahedron(pTetrahedron, pVertices[i])) {
      rResult._cA = rResult._cB = pVertices[i];
      rResult._cParamB = OzmTetrahedronBarycentric(pTetrahedron, pVertices[i]);
      return rResult;
    }
  }
  Candidates_c cCandidates;
  int nBestFace = -1;
  for (int nFace = 0; nFace < 4; nFace++) {
    OzmTx3d aFace[3];
    for (int i = 0; i < 3; i++)
      aFace[i] = pTetrahedron[OzmGeometry_anTetrahedronFace[nFace][i]];
    OzmDistanceResult_c cFace;
    pFaceFn(cFace, pVertices, aFace);
    if (cCandidates.Offer(cFace)) nBestFace = nFace;
  }
  if (nBestFace < 0) return SetEmpty(rResult, pVertices[0]); // only with non-finite input
  rResult = cCandidates.cBest;
  double u = rResult._cParamB.x, v = rResult._cParamB.y;
  switch (nBestFace) {
  case 0:
    rResult._cParamB = {u, v, 0};
    break;
  case 1:
    rResult._cParamB = {v, 0, u};
    break;
  case 2:
    rResult._cParamB = {0, u, v};
    break;
  default:
    rResult._cParamB = {1 - u - v, v, u};
    break;
  }
  return rResult;
}

static OzmDistanceResult_c &PointTriangleFace(OzmDistanceResult_c &rResult, const OzmTx3d *pFirst,
                                              const OzmTx3d *pTriangle)
{
  return OzmDistance_PointTriangle(rResult, *pFirst, pTriangle);
}

static inline bool IsFlat(const OzmTx3d *pTetrahedron)
{
  return OzmTetrahedronVolume(pTetrahedron) < OzmGeometry_rEpsilon3;
}

OzmDistanceResult_c &OzmDistance_PointTetrahedron(OzmDistanceResult_c &rResult, const OzmTx3d &p,
                                                  const OzmTx3d *pTetrahedron)
{
  if (IsFlat(pTetrahedron)) return SetEmpty(rResult, p);
  OzmDistance_ToTetrahedronFaces(rResult, &p, 1, pTetrahedron, PointTriangleFace);
  rResult._cParamA = {0, 0, 0};
  return rResult;
}

OzmDistanceResult_c &OzmDistance_SegmentTetrahedron(OzmDistanceResult_c &rResult, const OzmTx3d *pSegment,
                                                    const OzmTx3d *pTetrahedron)
{
  if (IsFlat(pTetrahedron)) return SetEmpty(rResult, pSegment[0]);
  OzmDistance_ToTetrahedronFaces(rResult, pSegment, 2, pTetrahedron, OzmDistance_SegmentTriangle);
  if (rResult._cA == rResult._cB)
    rResult._cParamA = {OzmSegment_ProjectParameter(pSegment[0], pSegment[1], rResult._cA), 0, 0};
  return rResult;
}

OzmDistanceResult_c &OzmDistance_TriangleTetrahedron(OzmDistanceResult_c &rResult, const OzmTx3d *pTriangle,
                                                     const OzmTx3d *pTetrahedron)
{
  if (IsFlat(pTetrahedron)) return SetEmpty(rResult, pTriangle[0]);
  OzmDistance_ToTetrahedronFaces(rResult, pTriangle, 3, pTetrahedron, OzmDistance_TriangleTriangle);
  if (rResult._cA == rResult._cB) rResult._cParamA = OzmTriangleBarycentric(pTriangle, rResult._cA);
  return rResult;
}

OzmDistanceResult_c &OzmDistance_TetrahedronTetrahedron(OzmDistanceResult_c &rResult,
                                                        const OzmTx3d *pTetrahedron1,
                                                        const OzmTx3d *pTetrahedron2)
{
  if (IsFlat(pTetrahedron2)) return SetEmpty(rResult, pTetrahedron1[0]);
  Candidates_c cCandidates;
  for (int nFace = 0; nFace < 4; nFace++) {
    OzmTx3d aFace[3];
    for (int i = 0; i < 3; i++)
      aFace[i] = pTetrahedron1[OzmGeometry_anTetrahedronFace[nFace][i]];
    OzmDistanceResult_c cFace;
    OzmDistance_TriangleTetrahedron(cFace, aFace, pTetrahedron2);
    cCandidates.Offer(cFace);
    if (cCandidates.IsTouching()) break;
  }
  rResult = cCandidates.cBest;
  rResult._cParamA = OzmTetrahedronBarycentric(pTetrahedron1, rResult._cA);
  return rResult;
}
