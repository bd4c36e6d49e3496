// Boxes: emptiness, union and intersection rules, the asymmetric overlap, tolerances, flat axes, and
// distances that treat empty or NaN boxes as infinitely far instead of stopping the engine.

#include "0_BasicTypes/OzmBB.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

OzmBB_c Box(double x0, double y0, double z0, double x1, double y1, double z1)
{
  const double a[3] = {x0, y0, z0}, b[3] = {x1, y1, z1};
  return OzmBB_c(a, b);
}

bool IsCanonicalEmpty(const OzmBB_c &r)
{
  return r.IsEqual(Box(1, 1, 1, 0, 0, 0));
}

} // namespace

TEST(OzmBB, EmptyBoxesUnionAndPoints)
{
  OzmBB_c o;
  EXPECT_TRUE(o.IsEmpty());
  EXPECT_TRUE(IsCanonicalEmpty(OzmBB_c::GetEmptyBox()));
  const OzmBB_c a = Box(0, 0, 0, 1, 2, 3);
  o.Union(&a);
  EXPECT_TRUE(o.IsEqual(a)) << "an empty box becomes the other";
  const OzmBB_c oEmpty;
  o.Union(&oEmpty);
  o.Union(nullptr);
  EXPECT_TRUE(o.IsEqual(a)) << "empty or absent others change nothing";
  OzmBB_c p;
  const double q[3] = {5, 6, 7};
  p.ExtendByPoint(q);
  EXPECT_FALSE(p.IsEmpty()) << "a point is a box";
  EXPECT_TRUE(p.IsEqual(Box(5, 6, 7, 5, 6, 7)));
  OzmBB_c e;
  e.Expand(1.0);
  EXPECT_TRUE(IsCanonicalEmpty(e));
  OzmBB_c s = a;
  s.ScaleAboutCenter(1.0);
  EXPECT_TRUE(s.IsEqual(a));
  const double aNaN[3] = {NAN, 0, 0};
  OzmBB_c n;
  n.SetMinMax(aNaN, aNaN);
  EXPECT_FALSE(n.IsEmpty()) << "NaN never makes a box empty";
}

TEST(OzmBB, IntersectionsOverlapsAndTolerances)
{
  struct Case
  {
    const char *szName;
    OzmBB_c a, b;
    bool isEmptyAfter;
  };
  const Case aCases[] = {
      {"shared face only", Box(0, 0, 0, 1, 1, 1), Box(1, 0, 0, 2, 1, 1), true},
      {"itself", Box(0, 0, 0, 1, 1, 1), Box(0, 0, 0, 1, 1, 1), false},
      {"flat box", Box(0, 0, 0, 1, 1, 0), Box(-5, -5, -5, 5, 5, 5), true},
      {"with an empty box", Box(0, 0, 0, 1, 1, 1), OzmBB_c(), true},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.szName);
    OzmBB_c r = c.a;
    r.Intersect(c.b);
    EXPECT_EQ(r.IsEmpty(), c.isEmptyAfter);
    EXPECT_TRUE(c.isEmptyAfter ? IsCanonicalEmpty(r) : r.IsEqual(c.a));
  }
  const OzmBB_c a = Box(0, 0, 0, 1, 1, 1), b = Box(1, 0, 0, 2, 1, 1);
  EXPECT_TRUE(a.Overlaps(b));
  EXPECT_FALSE(b.Overlaps(a)) << "not symmetric";
  EXPECT_TRUE(a.IntersectsWithTolerance(Box(1 + 4e-6, 0, 0, 2, 1, 1)));
  EXPECT_FALSE(a.IntersectsWithTolerance(Box(1 + 6e-6, 0, 0, 2, 1, 1)));
  const double aPlanes[6][4] = {{1, 0, 0, 10},  {-1, 0, 0, 10}, {0, 1, 0, 10},
                                {0, -1, 0, 10}, {0, 0, 1, 10},  {0, 0, -1, -20}};
  EXPECT_FALSE(a.IntersectsFrustum(aPlanes)) << "wholly outside the last plane";
}

TEST(OzmBB, FlatAxesAndDistances)
{
  EXPECT_EQ(Box(0, 0, 5, 1, 1, 5).GetFlatAxis(), 2);
  EXPECT_EQ(Box(0, 5, 5, 1, 5, 5).GetFlatAxis(), -1);
  OzmBB_c f = Box(-2, -3, 1, 2, 3, 1);
  EXPECT_EQ(f.InflateFlatAxes(0.1), 1);
  EXPECT_DOUBLE_EQ(f.arMin[2], 0.8);
  EXPECT_DOUBLE_EQ(f.arMax[2], 1.2);
  EXPECT_EQ(OzmBB_c().InflateFlatAxes(0.1), -1);

  EXPECT_EQ(Box(0, 0, 0, 2, 2, 2).GetDistance(Box(1, 1, 1, 3, 3, 3)), 0.0);
  EXPECT_DOUBLE_EQ(Box(0, 0, 0, 1, 1, 1).GetDistance(Box(4, 5, 0, 6, 6, 1)), 5.0);
  EXPECT_DOUBLE_EQ(Box(0, 0, 0, 1, 1, 1).GetSquaredDistanceIgnoringAxes(Box(4, 5, 0, 6, 6, 1), 1, 0, 0),
                   16.0);
  // Empty or NaN boxes are infinitely far: no fatal check on distances between them.
  const double rInf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(OzmBB_c().GetDistance(Box(0, 0, 0, 1, 1, 1)), rInf);
  EXPECT_EQ(Box(NAN, 0, 0, 1, 1, 1).GetSquaredDistance(Box(0, 0, 0, 1, 1, 1)), rInf);
  EXPECT_EQ(OzmBB_c::GetIntervalGap(2, 1, 0, 1), rInf);
  EXPECT_EQ(OzmBB_c().GetSquaredDistanceIgnoringAxes(Box(0, 0, 0, 1, 1, 1), 1, 1, 1), 0.0);
}
