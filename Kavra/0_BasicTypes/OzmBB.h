#pragma once
// The engine's axis-aligned box in double precision: the local box of shape data, the boxes of single
// primitives and of hierarchy nodes, culling and distance boxes. A plain value of six doubles (minimum x,
// y, z, then maximum x, y, z), the layout of the registered value type "OzmBoundingBox".
//
// A box is empty when on some axis its minimum lies above its maximum; every operation that empties a box
// writes the canonical empty box, minimum (1, 1, 1) and maximum (0, 0, 0). A point or a flat box is not
// empty. NaN coordinates never make a box empty (comparisons with NaN are false).
//
// Distances between boxes are only defined for boxes that are not empty on a measured axis: an empty box
// or a NaN bound is infinitely far from everything (callers searching for the nearest box skip it).

#include <cstdint>

class OzmBB_c
{
public:
  OzmBB_c() { SetEmpty(); }
  OzmBB_c(const double *pMin, const double *pMax) { SetMinMax(pMin, pMax); }

  // --- Setting -------------------------------------------------------------------------------------
  void SetEmpty();
  void SetMinMax(const double *pMin, const double *pMax); // taken as they are: no reordering
  void SetFromMinAndMax(const double *pMin, const double *pMax) { SetMinMax(pMin, pMax); }
  void Assign(const OzmBB_c *pOther); // the canonical empty box for null
  void SetPoint(const double *p);
  void SetFromTwoPoints(const double *a, const double *b);
  void SetFromThreePoints(const double *a, const double *b, const double *c);
  void SetFromFourPoints(const double *a, const double *b, const double *c, const double *d);
  static const OzmBB_c &GetEmptyBox();

  // --- Growing and changing ------------------------------------------------------------------------
  // An empty box takes the other (null: the canonical empty box); an empty or null other changes nothing.
  void Union(const OzmBB_c *pOther);
  // Only min x > max x counts as empty here: the box then becomes the point.
  void ExtendByPoint(const double *p);
  void Expand(double rMargin); // an empty box stays unchanged
  void ScaleAboutCenter(double rFactor);
  void Scale(const double *s);
  // Gives flat axes (half size within the float 1e-6) thickness; the number of flat axes, -1 when empty.
  int32_t InflateFlatAxes(double rFactor);
  // Empty unless both overlap with positive thickness on all three axes.
  void Intersect(const OzmBB_c &rOther);

  // --- Queries -------------------------------------------------------------------------------------
  bool IsEmpty() const;
  bool IsEqual(const OzmBB_c &rOther) const;
  bool ContainsPoint(const double *p) const;
  bool ContainsBox(const OzmBB_c &rOther) const;
  // Not symmetric: a maximum touching the other's minimum overlaps, a minimum touching its maximum not.
  bool Overlaps(const OzmBB_c &rOther) const;
  bool IntersectsWithTolerance(const OzmBB_c &rOther) const; // 5e-6 absolute on every axis
  // Six planes (a, b, c, d); a corner is inside when a x + b y + c z + d > 0. False when some plane has
  // no corner inside. No emptiness test.
  bool IntersectsFrustum(const double (*pPlanes)[4]) const;
  bool IsPointWithin(double rTolerance) const;
  int32_t GetFlatAxis() const; // the one flat axis, else -1 (also when empty)
  void GetCenter(double *p) const;
  void GetHalfSize(double *v) const;
  void GetHalfSizeFloat(float *v) const;
  double GetVolume() const;
  double GetDiagonalLength() const;
  // Infinity when either box is empty on a measured axis or has a NaN bound there.
  double GetSquaredDistance(const OzmBB_c &rOther) const;
  double GetDistance(const OzmBB_c &rOther) const;
  double GetSquaredDistanceIgnoringAxes(const OzmBB_c &rOther, int32_t isIgnoreX, int32_t isIgnoreY,
                                        int32_t isIgnoreZ) const;
  static double GetUnionDiagonalLength(const OzmBB_c *pA, const OzmBB_c &rB);
  // The gap between [rMin1, rMax1] and [rMin2, rMax2], 0 when they overlap or touch; infinity for a
  // reversed interval or a NaN bound.
  static double GetIntervalGap(double rMin1, double rMax1, double rMin2, double rMax2);

  double arMin[3];
  double arMax[3];
};
static_assert(sizeof(OzmBB_c) == 48);
