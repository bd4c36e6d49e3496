#include "0_BasicTypes/OzmBB.h"

#include <cmath>
#include <limits>

namespace {

// The single-precision 1e-6 as a double, the flatness tolerance of the half sizes.
const double c_rFlat = (double)1e-6f;
const double c_rTolerance = 5e-6;

bool IsFlat(double rHalf)
{
  return rHalf >= -c_rFlat && rHalf <= c_rFlat;
}

} // namespace

void OzmBB_c::SetEmpty()
{
  arMin[0] = arMin[1] = arMin[2] = 1.0;
  arMax[0] = arMax[1] = arMax[2] = 0.0;
}

void OzmBB_c::SetMinMax(const double *pMin, const double *pMax)
{
  for (int i = 0; i < 3; ++i) {
    arMin[i] = pMin[i];
    arMax[i] = pMax[i];
  }
}

void OzmBB_c::Assign(const OzmBB_c *pOther)
{
  if (pOther)
    *this = *pOther;
  else
    SetEmpty();
}

void OzmBB_c::SetPoint(const double *p)
{
  SetMinMax(p, p);
}

void OzmBB_c::SetFromTwoPoints(const double *a, const double *b)
{
  for (int i = 0; i < 3; ++i) {
    arMin[i] = a[i] < b[i] ? a[i] : b[i];
    arMax[i] = a[i] < b[i] ? b[i] : a[i];
  }
}

void OzmBB_c::SetFromThreePoints(const double *a, const double *b, const double *c)
{
  SetFromTwoPoints(a, b);
  ExtendByPoint(c);
}

void OzmBB_c::SetFromFourPoints(const double *a, const double *b, const double *c, const double *d)
{
  SetFromTwoPoints(a, b);
  ExtendByPoint(c);
  ExtendByPoint(d);
}

const OzmBB_c &OzmBB_c::GetEmptyBox()
{
  static const OzmBB_c s_oEmpty;
  return s_oEmpty;
}

void OzmBB_c::Union(const OzmBB_c *pOther)
{
  if (IsEmpty()) {
    Assign(pOther);
    return;
  }
  if (!pOther || pOther->IsEmpty()) return;
  for (int i = 0; i < 3; ++i)
    if (pOther->arMin[i] < arMin[i]) arMin[i] = pOther->arMin[i];
  for (int i = 0; i < 3; ++i)
    if (pOther->arMax[i] > arMax[i]) arMax[i] = pOther->arMax[i];
}

void OzmBB_c::ExtendByPoint(const double *p)
{
  if (arMin[0] > arMax[0]) {
    SetPoint(p);
    return;
  }
  for (int i = 0; i < 3; ++i) {
    if (p[i] < arMin[i]) arMin[i] = p[i];
    if (p[i] > arMax[i]) arMax[i] = p[i];
  }
}

void OzmBB_c::Expand(double rMargin)
{
  if (IsEmpty()) return;
  for (int i = 0; i < 3; ++i) {
    arMin[i] -= rMargin;
    arMax[i] += rMargin;
  }
}

void OzmBB_c::ScaleAboutCenter(double rFactor)
{
  for (int i = 0; i < 3; ++i) {
    const double d = (rFactor - 1.0) * 0.5 * (arMax[i] - arMin[i]);
    arMin[i] -= d;
    arMax[i] += d;
  }
}

void OzmBB_c::Scale(const double *s)
{
  for (int i = 0; i < 3; ++i) {
    arMin[i] *= s[i];
    arMax[i] *= s[i];
  }
}

int32_t OzmBB_c::InflateFlatAxes(double rFactor)
{
  if (IsEmpty()) return -1;
  double arHalf[3];
  GetHalfSize(arHalf);
  bool aisFlat[3];
  int32_t nFlat = 0;
  for (int i = 0; i < 3; ++i)
    nFlat += (aisFlat[i] = IsFlat(arHalf[i])) ? 1 : 0;
  double d = 0.0;
  if (nFlat == 1) {
    double rSmaller = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 3; ++i)
      if (!aisFlat[i] && arHalf[i] < rSmaller) rSmaller = arHalf[i];
    d = rFactor * rSmaller;
  } else if (nFlat == 2) {
    for (int i = 0; i < 3; ++i)
      if (!aisFlat[i]) d = rFactor * arHalf[i];
  } else if (nFlat == 3) {
    d = rFactor;
  }
  for (int i = 0; i < 3; ++i)
    if (aisFlat[i]) {
      arMin[i] -= d;
      arMax[i] += d;
    }
  return nFlat;
}

void OzmBB_c::Intersect(const OzmBB_c &rOther)
{
  if (IsEmpty()) return;
  for (int i = 0; i < 3; ++i) {
    const double lo1 = arMin[i], hi1 = arMax[i], lo2 = rOther.arMin[i], hi2 = rOther.arMax[i];
    if (lo1 == hi1) continue;
    const double rLaterStart = lo1 <= lo2 ? lo2 : lo1;
    const double rEarlierEnd = lo1 <= lo2 ? hi1 : hi2;
    if (rEarlierEnd < rLaterStart) {
      arMin[i] = arMax[i] = 0.0;
      continue;
    }
    arMin[i] = rLaterStart;
    arMax[i] = hi1 < hi2 ? hi1 : hi2;
  }
  for (int i = 0; i < 3; ++i)
    if (arMin[i] == arMax[i]) {
      SetEmpty();
      return;
    }
}

bool OzmBB_c::IsEmpty() const
{
  return arMin[0] > arMax[0] || arMin[1] > arMax[1] || arMin[2] > arMax[2];
}

bool OzmBB_c::IsEqual(const OzmBB_c &rOther) const
{
  for (int i = 0; i < 3; ++i)
    if (arMin[i] != rOther.arMin[i] || arMax[i] != rOther.arMax[i]) return false;
  return true;
}

bool OzmBB_c::ContainsPoint(const double *p) const
{
  for (int i = 0; i < 3; ++i)
    if (!(arMin[i] <= p[i] && p[i] <= arMax[i])) return false;
  return true;
}

bool OzmBB_c::ContainsBox(const OzmBB_c &rOther) const
{
  for (int i = 0; i < 3; ++i)
    if (!(rOther.arMax[i] <= arMax[i] && arMin[i] <= rOther.arMin[i])) return false;
  return true;
}

bool OzmBB_c::Overlaps(const OzmBB_c &rOther) const
{
  for (int i = 0; i < 3; ++i)
    if (arMin[i] >= rOther.arMax[i] || rOther.arMin[i] > arMax[i]) return false;
  return true;
}

bool OzmBB_c::IntersectsWithTolerance(const OzmBB_c &rOther) const
{
  for (int i = 0; i < 3; ++i)
    if (rOther.arMin[i] - c_rTolerance > arMax[i] || arMin[i] > rOther.arMax[i] + c_rTolerance) return false;
  return true;
}

bool OzmBB_c::IntersectsFrustum(const double (*pPlanes)[4]) const
{
  for (int nPlane = 0; nPlane < 6; ++nPlane) {
    const double *q = pPlanes[nPlane];
    bool isAnyInside = false;
    for (int nCorner = 0; nCorner < 8 && !isAnyInside; ++nCorner) {
      const double x = nCorner & 1 ? arMax[0] : arMin[0];
      const double y = nCorner & 2 ? arMax[1] : arMin[1];
      const double z = nCorner & 4 ? arMax[2] : arMin[2];
      isAnyInside = q[0] * x + q[1] * y + q[2] * z + q[3] > 0.0;
    }
    if (!isAnyInside) return false;
  }
  return true;
}

bool OzmBB_c::IsPointWithin(double rTolerance) const
{
  double arHalf[3];
  GetHalfSize(arHalf);
  for (int i = 0; i < 3; ++i)
    if (!(arHalf[i] >= -rTolerance && arHalf[i] <= rTolerance)) return false;
  return true;
}

int32_t OzmBB_c::GetFlatAxis() const
{
  if (IsEmpty()) return -1;
  double arHalf[3];
  GetHalfSize(arHalf);
  int32_t nFlat = 0, nAxis = -1;
  for (int i = 0; i < 3; ++i)
    if (IsFlat(arHalf[i])) {
      ++nFlat;
      nAxis = i;
    }
  return nFlat == 1 ? nAxis : -1;
}

void OzmBB_c::GetCenter(double *p) const
{
  for (int i = 0; i < 3; ++i)
    p[i] = (arMin[i] + arMax[i]) * 0.5;
}

void OzmBB_c::GetHalfSize(double *v) const
{
  for (int i = 0; i < 3; ++i)
    v[i] = (arMax[i] - arMin[i]) * 0.5;
}

void OzmBB_c::GetHalfSizeFloat(float *v) const
{
  for (int i = 0; i < 3; ++i)
    v[i] = (float)((arMax[i] - arMin[i]) * 0.5);
}

double OzmBB_c::GetVolume() const
{
  return (arMax[0] - arMin[0]) * (arMax[1] - arMin[1]) * (arMax[2] - arMin[2]);
}

double OzmBB_c::GetDiagonalLength() const
{
  double r = 0.0;
  for (int i = 0; i < 3; ++i)
    r += (arMax[i] - arMin[i]) * (arMax[i] - arMin[i]);
  return std::sqrt(r);
}

double OzmBB_c::GetSquaredDistance(const OzmBB_c &rOther) const
{
  return GetSquaredDistanceIgnoringAxes(rOther, 0, 0, 0);
}

double OzmBB_c::GetDistance(const OzmBB_c &rOther) const
{
  return std::sqrt(GetSquaredDistance(rOther));
}

double OzmBB_c::GetSquaredDistanceIgnoringAxes(const OzmBB_c &rOther, int32_t isIgnoreX, int32_t isIgnoreY,
                                               int32_t isIgnoreZ) const
{
  const int32_t aisIgnore[3] = {isIgnoreX, isIgnoreY, isIgnoreZ};
  double r = 0.0;
  for (int i = 0; i < 3; ++i) {
    if (aisIgnore[i]) continue;
    const double rGap = GetIntervalGap(arMin[i], arMax[i], rOther.arMin[i], rOther.arMax[i]);
    r += rGap * rGap;
  }
  return r;
}

double OzmBB_c::GetUnionDiagonalLength(const OzmBB_c *pA, const OzmBB_c &rB)
{
  OzmBB_c oUnion;
  oUnion.Assign(pA);
  oUnion.Union(&rB);
  return oUnion.GetDiagonalLength();
}

double OzmBB_c::GetIntervalGap(double rMin1, double rMax1, double rMin2, double rMax2)
{
  // Written so that a NaN bound fails the test too.
  if (!(rMin1 <= rMax1 && rMin2 <= rMax2)) return std::numeric_limits<double>::infinity();
  if (rMax1 < rMin2) return rMin2 - rMax1;
  if (rMin1 > rMax2) return rMin1 - rMax2;
  return 0.0;
}
