#include "0_BasicTypes/OzmGeometry/OzmGeometry.h"

#include <array>
#include <cmath>
#include <utility>

void OzmVector3d_Normalize(double *pVector)
{
  double rLength = std::sqrt(pVector[0] * pVector[0] + pVector[1] * pVector[1] + pVector[2] * pVector[2]);
  if (rLength > 0) {
    double rInverse = 1.0 / rLength;
    pVector[0] *= rInverse;
    pVector[1] *= rInverse;
    pVector[2] *= rInverse;
  } else {
    pVector[0] = 1;
    pVector[1] = 0;
    pVector[2] = 0;
  }
}

double OzmTriangleArea(const double *p0, const double *p1, const double *p2)
{
  OzmTx3d e1 = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  OzmTx3d e2 = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
  return 0.5 * std::sqrt(e1.Cross(e2).LengthSquared());
}

void OzmLine2D_c::SetFromSegment(const OzmTx2d &p0, const OzmTx2d &p1)
{
  a = p1.y - p0.y;
  b = -(p1.x - p0.x);
  c = p0.y * (p1.x - p0.x) - p0.x * (p1.y - p0.y);
}

void OzmLine2D_c::SetFromSegment(const OzmTx3d &p0, const OzmTx3d &p1)
{
  SetFromSegment(OzmTx2d{p0.x, p0.y}, OzmTx2d{p1.x, p1.y});
}

void OzmPlane_c::SetFromTriangle(const OzmTx3d *pTriangle)
{
  OzmTx3d n = (pTriangle[1] - pTriangle[0]).Cross(pTriangle[2] - pTriangle[0]);
  a = n.x;
  b = n.y;
  c = n.z;
  d = -(a * pTriangle[0].x + b * pTriangle[0].y + c * pTriangle[0].z);
}

int OzmOrient2D(const OzmTx2d &p1, const OzmTx2d &p2, const OzmTx2d &p3)
{
  double x = (p1.x - p3.x) * (p2.y - p3.y) - (p1.y - p3.y) * (p2.x - p3.x);
  if (std::fabs(x) <= OzmGeometry_rEpsilon) return 0;
  return x < 0 ? -1 : 1;
}

double OzmOrient3D(const OzmTx3d &p1, const OzmTx3d &p2, const OzmTx3d &p3, const OzmTx3d &p4)
{
  return (p1 - p4).Dot((p2 - p4).Cross(p3 - p4));
}

double OzmTetrahedronVolume(const OzmTx3d *pT)
{
  return std::fabs(OzmOrient3D(pT[0], pT[1], pT[2], pT[3])) / 6;
}

OzmTx3d OzmTetrahedronBarycentric(const OzmTx3d *pT, const OzmTx3d &p)
{
  double d = OzmOrient3D(pT[0], pT[1], pT[2], pT[3]);
  if (std::fabs(d) < OzmGeometry_rEpsilon2) return {0, 0, 0};
  double l1 = OzmOrient3D(pT[0], p, pT[2], pT[3]) / d;
  double l2 = OzmOrient3D(pT[0], pT[1], p, pT[3]) / d;
  double l3 = 1 - OzmOrient3D(p, pT[1], pT[2], pT[3]) / d - l1 - l2;
  return {l1, l2, l3};
}

OzmTx3d OzmTriangleBarycentric(const OzmTx3d *pT, const OzmTx3d &p)
{
  OzmTx3d ab = pT[1] - pT[0], ac = pT[2] - pT[0];
  OzmTx3d p0 = p - pT[0], p1 = p - pT[1], p2 = p - pT[2];
  double d1 = ab.Dot(p0), d2 = ac.Dot(p0);
  double d3 = ab.Dot(p1), d4 = ac.Dot(p1);
  double d5 = ab.Dot(p2), d6 = ac.Dot(p2);
  double va = d3 * d6 - d5 * d4;
  double vb = d5 * d2 - d1 * d6;
  double vc = d1 * d4 - d3 * d2;
  double rSum = va + vb + vc;
  return {vb / rSum, vc / rSum, 0};
}

double OzmSegment_ProjectParameter(const OzmTx3d &rP, const OzmTx3d &rQ, const OzmTx3d &p)
{
  OzmTx3d d = rQ - rP;
  double rLength2 = d.LengthSquared();
  if (rLength2 > OzmGeometry_rEpsilon2) return (p - rP).Dot(d) / rLength2;
  return 0;
}

bool OzmPointInTetrahedron(const OzmTx3d *pTetrahedron, const OzmTx3d &p)
{
  OzmTx3d aV[4] = {pTetrahedron[0], pTetrahedron[1], pTetrahedron[2], pTetrahedron[3]};
  if (OzmOrient3D(aV[0], aV[1], aV[2], aV[3]) < 0) {
    OzmTx3d cSwap = aV[0];
    aV[0] = aV[1];
    aV[1] = cSwap;
  }
  for (const auto &rFace : OzmGeometry_anTetrahedronFace) {
    const OzmTx3d &vi = aV[rFace[0]], &vj = aV[rFace[1]], &vk = aV[rFace[2]];
    OzmTx3d n = (vj - vi).Cross(vk - vi);
    double d = -n.Dot(vi);
    double rLength = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z + d * d);
    n = OzmTx3d{n.x / rLength, n.y / rLength, n.z / rLength};
    d = d / rLength;
    if (n.Dot(p) + d > OzmGeometry_rEpsilon) return false;
  }
  return true;
}

template <typename POINT>
static bool PointInPolygon(const POINT *pPolygon, int32_t nCount, double px, double py)
{
  bool isInside = false;
  for (int32_t i = 0, j = nCount - 1; i < nCount; j = i++) {
    double xi = pPolygon[i].x, yi = pPolygon[i].y, xj = pPolygon[j].x, yj = pPolygon[j].y;
    if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) isInside = !isInside;
  }
  return isInside;
}

bool OzmPointInPolygon2D(const OzmTx2d *pPolygon, int32_t nCount, const OzmTx2d &p)
{
  return PointInPolygon(pPolygon, nCount, p.x, p.y);
}

bool OzmPointInPolygon2D(const OzmTx3d *pPolygon, int32_t nCount, const OzmTx3d &p)
{
  return PointInPolygon(pPolygon, nCount, p.x, p.y);
}

template <typename POINT> static double SignedArea(const POINT *pPolygon, int32_t nCount)
{
  double rSum = 0;
  for (int32_t i = 0; i < nCount; i++) {
    const POINT &a = pPolygon[i], &b = pPolygon[i + 1 == nCount ? 0 : i + 1];
    rSum += a.x * b.y - a.y * b.x;
  }
  return rSum / 2;
}

double OzmPolygonSignedArea(const OzmTx2d *pPolygon, int32_t nCount)
{
  return SignedArea(pPolygon, nCount);
}
double OzmPolygonSignedArea(const OzmTx3d *pPolygon, int32_t nCount)
{
  return SignedArea(pPolygon, nCount);
}

int OzmPolygonOrientation(const OzmTx3d *pPolygon, int32_t nCount)
{
  double rSum = 0;
  for (int32_t i = 0; i < nCount; i++) {
    const OzmTx3d &rPrevious = pPolygon[i == 0 ? nCount - 1 : i - 1], &rPoint = pPolygon[i];
    rSum += rPrevious.x * rPoint.y - rPrevious.y * rPoint.x;
  }
  return rSum > 0 ? 1 : -1;
}

bool OzmTriangleHasDirectedEdge(int32_t t0, int32_t t1, int32_t t2, int32_t a, int32_t b)
{
  return (a == t2 && b == t0) || (a == t0 && b == t1) || (a == t1 && b == t2);
}

// Value-range classifiers, one per valid mode: LOWER and UPPER are the bound tests, INVERT bit 4.
template <int LOWER, int UPPER, bool INVERT>
static int ClassifyRange(float m, float M, float rLow, float rHigh)
{
  bool isAll = true, isNone = false;
  if (LOWER == 1) {
    isAll = isAll && m > rLow;
    isNone = isNone || M <= rLow;
  } else if (LOWER == 2) {
    isAll = isAll && m >= rLow;
    isNone = isNone || M < rLow;
  }
  if (UPPER == 1) {
    isAll = isAll && M < rHigh;
    isNone = isNone || m >= rHigh;
  } else if (UPPER == 2) {
    isAll = isAll && M <= rHigh;
    isNone = isNone || m > rHigh;
  }
  int nResult = isAll ? 1 : (isNone ? 0 : 2);
  if (INVERT && nResult != 2) nResult = 1 - nResult;
  return nResult;
}

template <int MODE> static constexpr OzmValueRangeClassifier_t ClassifierOf()
{
  constexpr int nLower = MODE & 3, nUpper = (MODE >> 2) & 3;
  if constexpr (nLower == 3 || nUpper == 3)
    return nullptr;
  else
    return &ClassifyRange<nLower, nUpper, (MODE & 16) != 0>;
}

template <int... MODES> static constexpr auto MakeClassifierTable(std::integer_sequence<int, MODES...>)
{
  return std::array<OzmValueRangeClassifier_t, sizeof...(MODES)>{ClassifierOf<MODES>()...};
}

static constexpr auto s_aClassifier = MakeClassifierTable(std::make_integer_sequence<int, 32>());

OzmValueRangeClassifier_t OzmValueRangeFilter_GetClassifier(const OzmValueRangeFilter_s &rFilter)
{
  if (rFilter.nMode < 0 || rFilter.nMode >= 32) return nullptr;
  return s_aClassifier[rFilter.nMode];
}

void OzmColor_CompositeOver(OzmColor_s &rOut, const OzmColor_s &rFront, const OzmColor_s &rBack)
{
  float wB = (1 - rFront.a) * rBack.a;
  float a = rFront.a + wB;
  if (a < 1e-10f) {
    rOut = {0, 0, 0, a};
    return;
  }
  float k = 1 / a;
  float kF = rFront.a * k, kB = wB * k;
  rOut = {kF * rFront.r + kB * rBack.r, kF * rFront.g + kB * rBack.g, kF * rFront.b + kB * rBack.b, a};
}

void OzmColor_CompositeUnder(OzmColor_s &rOut, const OzmColor_s &rBack, const OzmColor_s &rFront)
{
  OzmColor_CompositeOver(rOut, rFront, rBack);
}

static float SRGBToLinear(float x)
{
  return x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
}
static float LinearToSRGB(float x)
{
  return x <= 0.0031308f ? x * 12.92f : 1.055f * std::pow(x, 1.0f / 2.4f) - 0.055f;
}

void OzmColor_SRGBToLinear(float &r, float &g, float &b)
{
  r = SRGBToLinear(r);
  g = SRGBToLinear(g);
  b = SRGBToLinear(b);
}

void OzmColor_LinearToSRGB(float &r, float &g, float &b)
{
  r = LinearToSRGB(r);
  g = LinearToSRGB(g);
  b = LinearToSRGB(b);
}
