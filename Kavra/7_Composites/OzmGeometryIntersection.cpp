#include "7_Composites/OzmGeometryIntersection.h"

#include "2_Misc/OzmDebug.h"

#include <algorithm>
#include <cmath>

static const char *const g_szSource = "7_Composites\\OzmGeometryIntersection";

// A one-shot check whose report names the site's fixed line and expression text.
#define OZM_GEOMETRY_ONCE(cond, line, text)                                                                  \
  do {                                                                                                       \
    if (!(cond)) [[unlikely]] {                                                                              \
      static bool s_isFailed = false;                                                                        \
      if (!__atomic_exchange_n(&s_isFailed, true, __ATOMIC_RELAXED))                                         \
        OzmDebug_OneShotFailed(g_szSource, line, text);                                                      \
    }                                                                                                        \
  } while (0)

static constexpr double c_rEps = OzmGeometry_rEpsilon;

static inline bool IsUsable(double x)
{
  return std::fabs(x) < OzmGeometry_rInverseEpsilon;
}

static inline void SnapSum(double &u, double &v)
{
  if (std::fabs(u + v - 1) < c_rEps) {
    if (u > v)
      v = 1 - u;
    else
      u = 1 - v;
  }
}

static inline bool IsWithin(const OzmTx3d &a, const OzmTx3d &b)
{
  return std::fabs(a.x - b.x) <= c_rEps && std::fabs(a.y - b.y) <= c_rEps && std::fabs(a.z - b.z) <= c_rEps;
}

double OzmGeometry_EvaluatePlane(const double *pPlane, const OzmTx3d *pPoint)
{
  return pPlane[0] * pPoint->x + pPlane[1] * pPoint->y + pPlane[2] * pPoint->z + pPlane[3];
}

double OzmSnapUnitParameter(double x)
{
  if (std::fabs(x) < c_rEps) x = 0;
  if (std::fabs(x - 1) < c_rEps) x = 1;
  return x;
}

bool OzmIsUnitParameter(double x)
{
  return -c_rEps < x && x < 1 + c_rEps;
}

bool OzmIsBetween(double a, double b, double x)
{
  return std::min(a, b) <= x && x <= std::max(a, b);
}

bool OzmIntersectionInfoContains(const OzmIntersectionInfo_c *pInfos, int32_t nCount, const OzmTx3d &rPoint)
{
  for (int32_t i = 0; i < nCount; i++)
    if (IsWithin(pInfos[i]._cXYZ, rPoint)) return true;
  return false;
}

static inline void SetNone(OzmIntersectionInfo_c &rInfo)
{
  rInfo._nStatus = 0;
  rInfo._nSide = 0;
}

void OzmSegmentTriangleIntersection(OzmIntersectionInfo_c &rInfo, const OzmTx3d *pSegment,
                                    const OzmTx3d *pTriangle)
{
  const OzmTx3d &P = pSegment[0], &Q = pSegment[1];
  const OzmTx3d &V0 = pTriangle[0], &V1 = pTriangle[1], &V2 = pTriangle[2];
  OzmTx3d e1 = V1 - V0, e2 = V2 - V0;
  OzmTx3d N = e1.Cross(e2);
  OzmTx3d PQ = P - Q;
  double D = N.Dot(PQ);
  int nStatus = 1;
  int nSide = D < 0 ? -1 : 1;

  double t = N.Dot(P - V0) / D;
  if (!IsUsable(t)) return SetNone(rInfo);
  t = OzmSnapUnitParameter(t);
  if (t != 1 && (t < 0 || t > 1)) nStatus = -1;

  OzmTx3d m = PQ.Cross(P - V0);
  double u = m.Dot(e2) / D;
  if (!IsUsable(u)) return SetNone(rInfo);
  u = OzmSnapUnitParameter(u);
  if (u < 0 || u > 1) nStatus = -1;

  double v = -m.Dot(e1) / D;
  if (!IsUsable(v)) return SetNone(rInfo);
  v = OzmSnapUnitParameter(v);
  if (v < 0 || u + v > 1 + c_rEps)
    nStatus = -1;
  else
    SnapSum(u, v);

  rInfo._cParam1 = {t, 0, 0};
  rInfo._cParam2 = {u, v, 0};
  if (u == 0 && v == 0)
    rInfo._cXYZ = V0;
  else if (u == 1 && v == 0)
    rInfo._cXYZ = V1;
  else if (u == 0 && v == 1)
    rInfo._cXYZ = V2;
  else
    rInfo._cXYZ = P + (Q - P) * t;
  rInfo._nStatus = nStatus;
  rInfo._nSide = nSide;
}

void OzmVerticalTriangleIntersection(OzmIntersectionInfo_c &rInfo, const OzmTx3d &rPoint,
                                     const OzmTx3d *pTriangle, int nDirection)
{
  double s = nDirection, h = rPoint.z;
  for (int i = 0; i < 3; i++)
    if (s * pTriangle[i].z > s * h) h = pTriangle[i].z;
  OzmTx3d aSegment[2] = {rPoint, {rPoint.x, rPoint.y, h + s}};
  OzmSegmentTriangleIntersection(rInfo, aSegment, pTriangle);
}

void OzmSegmentPlaneIntersection(OzmIntersectionInfo_c &rInfo, const OzmTx3d *pSegment, const double *pPlane)
{
  const OzmTx3d &P = pSegment[0], &Q = pSegment[1];
  rInfo._cParam2 = {0, 0, 0};
  OzmTx3d d = Q - P;
  double rDen = pPlane[0] * d.x + pPlane[1] * d.y + pPlane[2] * d.z;
  double t = -OzmGeometry_EvaluatePlane(pPlane, &P) / rDen;
  if (!IsUsable(t)) return SetNone(rInfo);
  if (std::fabs(t) < c_rEps) t = 0;
  int nStatus;
  if (std::fabs(t - 1) < c_rEps) {
    t = 1;
    nStatus = 1;
  } else {
    nStatus = (t >= 0 && t <= 1) ? 1 : -1;
  }
  rInfo._nStatus = nStatus;
  rInfo._nSide = rDen > 0 ? -1 : 1;
  rInfo._cParam1 = {t, 0, 0};
  rInfo._cXYZ = P + d * t;
  OZM_GEOMETRY_ONCE(std::fabs(OzmGeometry_EvaluatePlane(pPlane, &rInfo._cXYZ)) < OzmGeometry_rEpsilon, 330,
                    "fabs(OzmGeometry_EvaluatePlane(pcPlane1, &cOzmIntersectionInfo._cXYZ)) < "
                    "OzmGeometry_rEpsilon");
}

int OzmLineBoxClip(const OzmTx3d *pSegment, const OzmTx3d &rBoxMin, const OzmTx3d &rBoxMax, OzmTx3d *pPoints,
                   double &rTMin, double &rTMax)
{
  const OzmTx3d &P = pSegment[0];
  OzmTx3d d = pSegment[1] - P;
  double rLo = -1e300, rHi = 1e300;
  for (int k = 0; k < 3; k++) {
    if (std::fabs(d[k]) >= c_rEps) {
      double t0 = (rBoxMin[k] - P[k]) / d[k], t1 = (rBoxMax[k] - P[k]) / d[k];
      if (t0 > t1) std::swap(t0, t1);
      if (t0 > rLo) rLo = t0;
      if (t1 < rHi) rHi = t1;
    } else if (!(P[k] >= rBoxMin[k] && P[k] <= rBoxMax[k])) {
      return 0;
    }
    if (!(rLo <= rHi)) return 0;
  }
  rTMin = rLo;
  rTMax = rHi;
  pPoints[0] = P + d * rLo;
  pPoints[1] = P + d * rHi;
  return 2;
}

bool OzmTrianglePlaneHeight(const OzmTx3d *pTriangle, double x, double y, double &rZ)
{
  const OzmTx3d &V2 = pTriangle[2];
  OzmTx3d a = pTriangle[0] - V2, b = pTriangle[1] - V2;
  double dx = x - V2.x, dy = y - V2.y;
  double rDet = a.x * b.y - a.y * b.x;
  double s = (dx * b.y - dy * b.x) / rDet;
  double t = (a.x * dy - a.y * dx) / rDet;
  double rOffset = s * a.z + t * b.z;
  if (!IsUsable(rOffset)) return false;
  rZ = V2.z + rOffset;
  return true;
}

static inline void FaceTriangle(const OzmTx3d *pTetrahedron, int nFace, OzmTx3d *pTriangle)
{
  for (int i = 0; i < 3; i++)
    pTriangle[i] = pTetrahedron[OzmGeometry_anTetrahedronFace[nFace][i]];
}

int OzmSegmentTetrahedronIntersection(const OzmTx3d *pSegment, const OzmTx3d *pTetrahedron, OzmTx3d *pPoints)
{
  int nSegment1 = 0;
  for (int i = 0; i < 2; i++)
    if (OzmPointInTetrahedron(pTetrahedron, pSegment[i])) pPoints[nSegment1++] = pSegment[i];
  if (nSegment1 == 2) return 2;
  for (int nFace = 0; nFace < 4; nFace++) {
    OzmTx3d aTriangle[3];
    FaceTriangle(pTetrahedron, nFace, aTriangle);
    OzmIntersectionInfo_c cInfo;
    OzmSegmentTriangleIntersection(cInfo, pSegment, aTriangle);
    if (cInfo._nStatus != 1) continue;
    bool isKnown = false;
    for (int i = 0; i < nSegment1; i++)
      isKnown = isKnown || IsWithin(pPoints[i], cInfo._cXYZ);
    if (isKnown) continue;
    OZM_GEOMETRY_ONCE(nSegment1 < 2, 498, "nSegment1 < 2");
    if (nSegment1 < 2) pPoints[nSegment1++] = cInfo._cXYZ;
  }
  return nSegment1;
}

static bool NormalizedPlane(const OzmTx3d *pTriangle, double *pPlane)
{
  OzmPlane_c cPlane;
  cPlane.SetFromTriangle(pTriangle);
  double rLength = std::sqrt(cPlane.a * cPlane.a + cPlane.b * cPlane.b + cPlane.c * cPlane.c);
  if (rLength < OzmGeometry_rEpsilon2) return false;
  pPlane[0] = cPlane.a / rLength;
  pPlane[1] = cPlane.b / rLength;
  pPlane[2] = cPlane.c / rLength;
  pPlane[3] = cPlane.d / rLength;
  return true;
}

int OzmTriangleTriangleIntersection(const OzmTx3d *pTriangle1, const OzmTx3d *pTriangle2,
                                    OzmIntersectionInfo_c *pInfos)
{
  double aPlane1[4], aPlane2[4];
  if (!NormalizedPlane(pTriangle1, aPlane1) || !NormalizedPlane(pTriangle2, aPlane2)) return 0;
  int nCount = OzmTriangleEdgeIntersection(pTriangle1, pTriangle2, aPlane2, pInfos, 0);
  if (nCount < 6) {
    int nFirst = nCount;
    nCount = OzmTriangleEdgeIntersection(pTriangle2, pTriangle1, aPlane1, pInfos, nCount);
    for (int i = nFirst; i < nCount; i++)
      std::swap(pInfos[i]._cParam1, pInfos[i]._cParam2);
  }
  return nCount;
}

int OzmTriangleEdgeIntersection(const OzmTx3d *pE, const OzmTx3d *pF, const double *pPlaneF,
                                OzmIntersectionInfo_c *pInfos, int nCount)
{
  static const int c_anEdge[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  static const OzmTx3d c_aEdgeUV[3][2] = {
      {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}}};
  const OzmTx3d &B0 = pF[0], &B1 = pF[1], &B2 = pF[2];
  bool isBarycentricDone = false;
  OzmTx3d aUV[3];
  for (int nEdge = 0; nEdge < 3; nEdge++) {
    const OzmTx3d &S = pE[c_anEdge[nEdge][0]], &T = pE[c_anEdge[nEdge][1]];
    if (std::fabs(OzmGeometry_EvaluatePlane(pPlaneF, &S)) < c_rEps &&
        std::fabs(OzmGeometry_EvaluatePlane(pPlaneF, &T)) < c_rEps) {
      OzmPlane_c cPlaneE;
      cPlaneE.SetFromTriangle(pE);
      OzmTx3d cCentroid = (B0 + B1 + B2) * (1.0 / 3);
      double rNormal = std::sqrt(cPlaneE.a * cPlaneE.a + cPlaneE.b * cPlaneE.b + cPlaneE.c * cPlaneE.c);
      if (!(std::fabs(cPlaneE.Evaluate(cCentroid)) / rNormal <= c_rEps)) continue;
      if (!isBarycentricDone) {
        for (int i = 0; i < 3; i++)
          aUV[i] = OzmTriangleBarycentric(pE, pF[i]);
        isBarycentricDone = true;
      }
      static const int c_anFEdge[3][2] = {{0, 1}, {0, 2}, {1, 2}};
      for (const auto &rFEdge : c_anFEdge) {
        OzmTx3d aFSegment[2] = {aUV[rFEdge[0]], aUV[rFEdge[1]]};
        double s, t;
        OzmTx3d aPoints[2];
        int nResult = OzmSegmentSegmentIntersectionXY(c_aEdgeUV[nEdge], aFSegment, true, s, t, aPoints);
        for (int i = 0; i < (nResult > 0 ? nResult : 0); i++) {
          if (nCount >= 6 || OzmIntersectionInfoContains(pInfos, nCount, aPoints[i])) continue;
          OzmIntersectionInfo_c &rInfo = pInfos[nCount++];
          rInfo._cXYZ = aPoints[i];
          rInfo._cParam1 = {-1, -1, -1};
          rInfo._cParam2 = {-1, -1, -1};
          SetNone(rInfo);
        }
      }
      continue;
    }
    OzmTx3d N = (B1 - B0).Cross(B2 - B0);
    OzmTx3d W = T - S, SB = S - B0;
    double rDen = W.Dot(N);
    double R = OzmSnapUnitParameter(-SB.Dot(N) / rDen);
    if (R < 0 || R > 1) continue;
    double uF = OzmSnapUnitParameter((B2 - B0).Dot(W.Cross(SB)) / rDen);
    double vF = OzmSnapUnitParameter((B1 - B0).Dot(SB.Cross(W)) / rDen);
    SnapSum(uF, vF);
    if (!(uF > -c_rEps && uF < 1 + c_rEps && vF > -c_rEps && uF + vF < 1 + c_rEps)) continue;
    OzmTx3d cPoint, cParamE;
    if (nEdge == 0) {
      cPoint = pE[0] + (pE[1] - pE[0]) * R;
      cParamE = {R, 0, 0};
    } else if (nEdge == 1) {
      cPoint = pE[0] + (pE[2] - pE[0]) * R;
      cParamE = {0, R, 0};
    } else {
      cPoint = pE[1] + (pE[2] - pE[1]) * R;
      cParamE = {1 - R, R, 0};
    }
    if (nCount >= 6 || OzmIntersectionInfoContains(pInfos, nCount, cPoint)) continue;
    OzmIntersectionInfo_c &rInfo = pInfos[nCount++];
    rInfo._cXYZ = cPoint;
    rInfo._cParam1 = cParamE;
    rInfo._cParam2 = {uF, vF, 0};
    rInfo._nStatus = 1;
  }
  return nCount;
}

static inline void PutTriangle(OzmTx3d *pOut, const OzmTx3d &a, const OzmTx3d &b, const OzmTx3d &c)
{
  pOut[0] = a;
  pOut[1] = b;
  pOut[2] = c;
}

int OzmTrianglePlaneSplit(const OzmTx3d *pTriangle, const double *pPlane, OzmTx3d *pTriangles, int &rPositive,
                          int &rNegative)
{
  double rLength = std::sqrt(pPlane[0] * pPlane[0] + pPlane[1] * pPlane[1] + pPlane[2] * pPlane[2] +
                             pPlane[3] * pPlane[3]);
  double aPlane[4] = {pPlane[0] / rLength, pPlane[1] / rLength, pPlane[2] / rLength, pPlane[3] / rLength};
  const OzmTx3d *V = pTriangle;
  double ad[3];
  bool isAbove = false, isBelow = false;
  for (int i = 0; i < 3; i++) {
    ad[i] = OzmGeometry_EvaluatePlane(aPlane, &V[i]);
    isAbove = isAbove || ad[i] > c_rEps;
    isBelow = isBelow || ad[i] < -c_rEps;
  }
  if (!isAbove || !isBelow) {
    PutTriangle(pTriangles, V[0], V[1], V[2]);
    rPositive = isAbove ? 1 : 0;
    rNegative = isAbove ? 0 : 1;
    return 0;
  }
  OzmIntersectionInfo_c aX[3];
  for (int i = 0; i < 3; i++) {
    OzmTx3d aEdge[2] = {V[i], V[(i + 1) % 3]};
    OzmSegmentPlaneIntersection(aX[i], aEdge, aPlane);
  }
  // A vertex on the plane: its opposite edge is cut.
  for (int i = 0; i < 3; i++) {
    int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    if (std::fabs(ad[i2]) > c_rEps) continue;
    const OzmTx3d &X = aX[i]._cXYZ;
    OzmTx3d *pFirst = pTriangles, *pSecond = pTriangles + 3;
    if (aX[i]._nSide == -1) std::swap(pFirst, pSecond);
    PutTriangle(pFirst, X, V[i2], V[i]);
    PutTriangle(pSecond, X, V[i1], V[i2]);
    rPositive = 1;
    rNegative = 1;
    return 1;
  }
  for (int i = 0; i < 3; i++) {
    int j = (i + 2) % 3, i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    if (aX[i]._nStatus != 1 || aX[j]._nStatus != 1 || aX[i]._nSide == aX[j]._nSide) continue;
    const OzmTx3d &Xi = aX[i]._cXYZ, &Xj = aX[j]._cXYZ;
    OzmTx3d aT1[3] = {Xi, Xj, V[i]}, aT2[3], aT3[3];
    if ((V[i2] - Xi).LengthSquared() <= (V[i1] - Xj).LengthSquared()) {
      PutTriangle(aT2, Xj, Xi, V[i2]);
      PutTriangle(aT3, Xi, V[i1], V[i2]);
    } else {
      PutTriangle(aT2, Xj, Xi, V[i1]);
      PutTriangle(aT3, Xj, V[i1], V[i2]);
    }
    const OzmTx3d *apOrder[3] = {aT1, aT2, aT3};
    if (aX[i]._nSide == 1) {
      rPositive = 1;
      rNegative = 2;
    } else {
      apOrder[0] = aT2;
      apOrder[1] = aT3;
      apOrder[2] = aT1;
      rPositive = 2;
      rNegative = 1;
    }
    for (int k = 0; k < 3; k++)
      PutTriangle(pTriangles + 3 * k, apOrder[k][0], apOrder[k][1], apOrder[k][2]);
    return 2;
  }
  rPositive = 0;
  rNegative = 0;
  return 0;
}

static bool FacePlane(const OzmTx3d *pTetrahedron, int nFace, double *pPlane)
{
  OzmTx3d aFace[3];
  FaceTriangle(pTetrahedron, nFace, aFace);
  OzmPlane_c cPlane;
  cPlane.SetFromTriangle(aFace);
  pPlane[0] = cPlane.a;
  pPlane[1] = cPlane.b;
  pPlane[2] = cPlane.c;
  pPlane[3] = cPlane.d;
  double rNormal2 = cPlane.a * cPlane.a + cPlane.b * cPlane.b + cPlane.c * cPlane.c;
  return !(rNormal2 < OzmGeometry_rEpsilon2 * OzmGeometry_rEpsilon2);
}

int32_t OzmTriangleTetrahedronClip(const OzmTx3d *pTriangle, const OzmTx3d *pTetrahedron,
                                   OzmTx3dList_c &rPoints)
{
  if (OzmTetrahedronVolume(pTetrahedron) < OzmGeometry_rEpsilon3) return 0;
  int32_t nBatch = rPoints.GetCount();
  for (int i = 0; i < 3; i++)
    rPoints.Append(pTriangle[i]);
  for (int nFace = 0; nFace < 4; nFace++) {
    double aPlane[4];
    if (!FacePlane(pTetrahedron, nFace, aPlane)) return 0;
    int32_t nEnd = rPoints.GetCount(), nNext = nEnd;
    for (int32_t k = nBatch; k < nEnd; k += 3) {
      OzmTx3d aInput[3] = {rPoints[k], rPoints[k + 1], rPoints[k + 2]}, aOut[9];
      int nPositive, nNegative;
      OzmTrianglePlaneSplit(aInput, aPlane, aOut, nPositive, nNegative);
      if (nNegative == 1) {
        for (int i = 0; i < 3; i++)
          rPoints.Append(aOut[3 * nPositive + i]);
      } else if (nNegative == 2) {
        for (int i = 0; i < 3; i++)
          rPoints.Append(aOut[3 * (nPositive + 1) + i]);
        for (int i = 0; i < 3; i++)
          rPoints.Append(aOut[3 * nPositive + i]);
      }
    }
    nBatch = nNext;
    if (rPoints.GetCount() == nBatch) break;
  }
  return nBatch;
}

int32_t OzmTriangleTetrahedronPolygon(const OzmTx3d *pTriangle, const OzmTx3d *pTetrahedron,
                                      OzmTx3dList_c &rPoints, OzmTx3dList_c &rParams, OzmInt32List_c &rFaces,
                                      OzmTriangleTetrahedronPolygonWork_s &rWork)
{
  if (OzmTetrahedronVolume(pTetrahedron) < OzmGeometry_rEpsilon) return 0;
  OzmTx3dList_c &lcPointA = rWork.lcPointA, &lcParamA = rWork.lcParamA, &lcPointB = rWork.lcPointB,
                &lcParamB = rWork.lcParamB;
  OzmInt32List_c &lnFaceA = rWork.lnFaceA, &lnFaceB = rWork.lnFaceB;
  lcPointA.RemoveAll();
  lcParamA.RemoveAll();
  lnFaceA.RemoveAll();
  static const OzmTx3d c_aCorner[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  for (int i = 0; i < 3; i++) {
    lcPointA.Append(pTriangle[i]);
    lcParamA.Append(c_aCorner[i]);
    lnFaceA.Append(-1);
  }
  for (int nFace = 0; nFace < 4; nFace++) {
    double aPlane[4];
    if (!FacePlane(pTetrahedron, nFace, aPlane)) return 0;
    lcPointB.RemoveAll();
    lcParamB.RemoveAll();
    lnFaceB.RemoveAll();
    int32_t n = lcPointA.GetCount();
    auto AppendB = [&](const OzmTx3d &rPoint, const OzmTx3d &rParam, int32_t nFaceOf) {
      lcPointB.Append(rPoint);
      lcParamB.Append(rParam);
      lnFaceB.Append(nFaceOf);
    };
    for (int32_t i = 0; i < n; i++) {
      int32_t j = (i + 1) % n;
      OzmTx3d P = lcPointA[i], Q = lcPointA[j], cParamP = lcParamA[i], cParamQ = lcParamA[j];
      int32_t nFaceP = lnFaceA[i], nFaceQ = lnFaceA[j];
      double dP = OzmGeometry_EvaluatePlane(aPlane, &P), dQ = OzmGeometry_EvaluatePlane(aPlane, &Q);
      if (dP > c_rEps && dQ > c_rEps) continue;
      if (!(dP > c_rEps) && !(dQ > c_rEps)) {
        AppendB(P, cParamP, std::fabs(dP) <= c_rEps ? nFace : nFaceP);
        AppendB(Q, cParamQ, std::fabs(dQ) <= c_rEps ? nFace : nFaceQ);
        continue;
      }
      OzmTx3d aEdge[2] = {P, Q};
      OzmIntersectionInfo_c cIsectInfo;
      OzmSegmentPlaneIntersection(cIsectInfo, aEdge, aPlane);
      OZM_GEOMETRY_ONCE(cIsectInfo._nStatus == 1, 1187, "cIsectInfo._nStatus == 1");
      if (cIsectInfo._nStatus != 1) continue;
      double t = cIsectInfo._cParam1.x;
      OzmTx3d cParamX = cParamP + (cParamQ - cParamP) * t;
      if (dP < -c_rEps && dQ > c_rEps) {
        AppendB(P, cParamP, nFaceP);
        AppendB(cIsectInfo._cXYZ, cParamX, nFace);
      } else if (dP > c_rEps && dQ < -c_rEps) {
        AppendB(cIsectInfo._cXYZ, cParamX, nFace);
        AppendB(Q, cParamQ, nFaceQ);
      }
    }
    lcPointA.RemoveAll();
    lcParamA.RemoveAll();
    lnFaceA.RemoveAll();
    for (int32_t k = 0; k < lcPointB.GetCount(); k++) {
      if (k > 0 && lcPointB[k] == *lcPointA.GetLast()) continue;
      lcPointA.Append(lcPointB[k]);
      lcParamA.Append(lcParamB[k]);
      lnFaceA.Append(lnFaceB[k]);
    }
    int32_t nA = lcPointA.GetCount();
    if (nA > 1 && lcPointA[0] == lcPointA[nA - 1]) {
      lcPointA.RemoveAt(nA - 1);
      lcParamA.RemoveAt(nA - 1);
      lnFaceA.RemoveAt(nA - 1);
    }
  }
  int32_t nA = lcPointA.GetCount();
  if (nA < 3) return 0;
  for (int32_t k = 0; k < nA; k++) {
    rPoints.Append(lcPointA[k]);
    rParams.Append(lcParamA[k]);
    rFaces.Append(lnFaceA[k]);
  }
  return nA;
}

// The shared body of the two segment-segment variants; POINT is OzmTx2d or OzmTx3d.
template <typename POINT>
static int SegmentSegment(const POINT *pSegment1, const POINT *pSegment2, bool isSnap, double &rS, double &rT,
                          POINT *pPoints)
{
  const POINT &P0 = pSegment1[0], &P1 = pSegment1[1], &Q0 = pSegment2[0], &Q1 = pSegment2[1];
  POINT cU = P1 - P0, cV = Q1 - Q0, cW = Q0 - P0;
  auto Cross = [](const POINT &p, const POINT &q) { return p.x * q.y - p.y * q.x; };
  POINT cMinusV = cV * -1.0;
  double rDen = Cross(cU, cMinusV);
  if (std::fabs(rDen) < c_rEps) rDen = 0;
  double rNumS = Cross(cW, cMinusV), rNumT = Cross(cU, cW);
  if (isSnap) {
    if (std::fabs(rNumS) < c_rEps) rNumS = 0;
    if (std::fabs(rNumT) < c_rEps) rNumT = 0;
  }
  rS = OzmSnapUnitParameter(rNumS / rDen);
  rT = OzmSnapUnitParameter(rNumT / rDen);
  if (std::fabs(rS) <= OzmGeometry_rInverseEpsilon && std::fabs(rT) <= OzmGeometry_rInverseEpsilon) {
    pPoints[0] = cU.LengthSquared() > cV.LengthSquared() ? P0 + cU * rS : Q0 + cV * rT;
    return (OzmIsUnitParameter(rS) && OzmIsUnitParameter(rT)) ? 1 : -1;
  }
  if (std::fabs(rS) > OzmGeometry_rInverseEpsilon || std::fabs(rT) > OzmGeometry_rInverseEpsilon) return 0;
  OZM_GEOMETRY_ONCE(rS != rS || rT != rT, 1352, "rS != rS || rT != rT");
  OZM_GEOMETRY_ONCE((std::fabs(cU.GetX()) >= std::fabs(cU.GetY())) ==
                        (std::fabs(cV.GetX()) >= std::fabs(cV.GetY())),
                    1353, "(fabs(cU.GetX()) >= fabs(cU.GetY())) == (fabs(cV.GetX()) >= fabs(cV.GetY()))");
  bool isY = std::fabs(cU.y) > std::fabs(cU.x);
  double p0 = isY ? P0.y : P0.x, p1 = isY ? P1.y : P1.x, q0 = isY ? Q0.y : Q0.x, q1 = isY ? Q1.y : Q1.x;
  // The lower and upper end of each segment on the axis, with their parameters.
  double rPLo = std::min(p0, p1), rPHi = std::max(p0, p1), rQLo = std::min(q0, q1), rQHi = std::max(q0, q1);
  double rPLoParam = p0 <= p1 ? 0 : 1, rQLoParam = q0 <= q1 ? 0 : 1;
  const POINT &cPLo = p0 <= p1 ? P0 : P1, &cPHi = p0 <= p1 ? P1 : P0;
  const POINT &cQLo = q0 <= q1 ? Q0 : Q1, &cQHi = q0 <= q1 ? Q1 : Q0;
  if (rPHi < rQLo || rQHi < rPLo) return 0;
  if (rQLo >= rPLo) {
    pPoints[0] = cQLo;
    pPoints[1] = rPHi > rQHi ? cQHi : cPHi;
    if (std::fabs(rPHi - rQLo) < c_rEps) {
      rS = 1 - rPLoParam;
      rT = rQLoParam;
      return 1;
    }
    return 2;
  }
  pPoints[0] = cPLo;
  pPoints[1] = rQHi > rPHi ? cPHi : cQHi;
  if (std::fabs(rQHi - rPLo) < c_rEps) {
    rS = rPLoParam;
    rT = 1 - rQLoParam;
    return 1;
  }
  return 2;
}

int OzmSegmentSegmentIntersection2D(const OzmTx2d *pSegment1, const OzmTx2d *pSegment2, bool isSnap,
                                    double &rS, double &rT, OzmTx2d *pPoints)
{
  return SegmentSegment(pSegment1, pSegment2, isSnap, rS, rT, pPoints);
}

int OzmSegmentSegmentIntersectionXY(const OzmTx3d *pSegment1, const OzmTx3d *pSegment2, bool isSnap,
                                    double &rS, double &rT, OzmTx3d *pPoints)
{
  int nResult = SegmentSegment(pSegment1, pSegment2, isSnap, rS, rT, pPoints);
  for (int i = 0; i < (nResult > 0 ? nResult : 0); i++)
    pPoints[i].z = 0;
  return nResult;
}

static inline OzmTx2d MakePoint(const OzmTx2d &, double x, double y)
{
  return {x, y};
}
static inline OzmTx3d MakePoint(const OzmTx3d &, double x, double y)
{
  return {x, y, 0};
}

template <typename POINT>
static int TriangleClip(const POINT *pClip, const POINT *pInput, int nInput, POINT *pOut)
{
  constexpr int c_nWork = 16;
  POINT aWork[c_nWork], aOut[2 * c_nWork];
  int nWork = std::min(nInput, c_nWork);
  for (int i = 0; i < nWork; i++)
    aWork[i] = pInput[i];
  for (int k = 0; k < 3; k++) {
    OzmLine2D_c cL;
    cL.SetFromSegment(OzmTx2d{pClip[k].x, pClip[k].y}, OzmTx2d{pClip[(k + 1) % 3].x, pClip[(k + 1) % 3].y});
    int nOut = 0, nEdges = nInput == 3 ? nWork : std::min(nWork - 1, 1);
    for (int e = 0; e < nEdges; e++) {
      const POINT &P = aWork[e], &Q = aWork[(e + 1) % nWork];
      double dP = cL.Evaluate(P.x, P.y), dQ = cL.Evaluate(Q.x, Q.y);
      if (dP > c_rEps && dQ > c_rEps) continue;
      if (!(dP > c_rEps) && !(dQ > c_rEps)) {
        aOut[nOut++] = P;
        aOut[nOut++] = Q;
        continue;
      }
      OzmLine2D_c cPQ;
      cPQ.SetFromSegment(OzmTx2d{P.x, P.y}, OzmTx2d{Q.x, Q.y});
      double rD = cPQ.b * cL.a - cPQ.a * cL.b;
      OZM_GEOMETRY_ONCE(std::fabs(rD) >= OzmGeometry_rEpsilon, 1532, "fabs(rD) >= OzmGeometry_rEpsilon");
      POINT X = MakePoint(P, (cL.b * cPQ.c - cPQ.b * cL.c) / rD, (cPQ.a * cL.c - cL.a * cPQ.c) / rD);
      bool isOnEdge =
          std::fabs(P.x - Q.x) <= c_rEps ? OzmIsBetween(P.y, Q.y, X.y) : OzmIsBetween(P.x, Q.x, X.x);
      if (!isOnEdge) continue;
      if (dP < -c_rEps && dQ > c_rEps) {
        aOut[nOut++] = P;
        aOut[nOut++] = X;
      } else if (dP > c_rEps && dQ < -c_rEps) {
        aOut[nOut++] = X;
        aOut[nOut++] = Q;
      }
    }
    if (nOut > 1 && aOut[0] == aOut[nOut - 1]) nOut--;
    nWork = 0;
    for (int i = 0; i < nOut && nWork < c_nWork; i++)
      if (nWork == 0 || !(aOut[i] == aWork[nWork - 1])) aWork[nWork++] = aOut[i];
  }
  for (int i = 0; i < nWork; i++)
    pOut[i] = aWork[i];
  return nWork;
}

int OzmTriangleClip2D(const OzmTx2d *pClip, const OzmTx2d *pInput, int nInput, OzmTx2d *pOut)
{
  return TriangleClip(pClip, pInput, nInput, pOut);
}

int OzmTriangleClipXY(const OzmTx3d *pClip, const OzmTx3d *pInput, int nInput, OzmTx3d *pOut)
{
  return TriangleClip(pClip, pInput, nInput, pOut);
}
