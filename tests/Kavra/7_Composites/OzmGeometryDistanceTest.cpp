#include "7_Composites/OzmGeometryDistance.h"

#include "0_BasicTypes/OzmGeometry/OzmGeometry.h"
#include "OzmGeometryOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace OzmGeometryOracle;

namespace {

OzmTx3d OnSegment(const OzmTx3d *p, const OzmTx3d &r)
{
  return p[0] + (p[1] - p[0]) * r.x;
}
OzmTx3d OnTriangle(const OzmTx3d *p, const OzmTx3d &r)
{
  return p[0] + (p[1] - p[0]) * r.x + (p[2] - p[0]) * r.y;
}
OzmTx3d OnTetrahedron(const OzmTx3d *p, const OzmTx3d &r)
{
  return p[0] + (p[1] - p[0]) * r.x + (p[2] - p[0]) * r.y + (p[3] - p[0]) * r.z;
}

bool IsNear(const OzmTx3d &a, const OzmTx3d &b, double rTolerance = 1e-9)
{
  return std::fabs(a.x - b.x) <= rTolerance && std::fabs(a.y - b.y) <= rTolerance &&
         std::fabs(a.z - b.z) <= rTolerance;
}

void RandomTetrahedron(std::mt19937 &rRandom, OzmTx3d *pT, double rScale = 1)
{
  do {
    for (int i = 0; i < 4; i++)
      pT[i] = RandomPoint(rRandom, rScale);
  } while (OzmTetrahedronVolume(pT) < 1e-2 * rScale * rScale * rScale);
}

} // namespace

TEST(OzmGeometryDistance, EdgeCases)
{
  OzmDistanceResult_c r;
  // Two zero-length segments.
  const OzmTx3d aS1[2] = {{1, 2, 3}, {1, 2, 3}}, aS2[2] = {{4, 5, 6}, {4, 5, 6}};
  OzmDistance_SegmentSegment(r, aS1, aS2);
  EXPECT_EQ(r._cA, aS1[0]);
  EXPECT_EQ(r._cB, aS2[0]);
  EXPECT_EQ(r._cParamA, (OzmTx3d{0, 0, 0}));
  EXPECT_EQ(r._cParamB, (OzmTx3d{0, 0, 0}));
  // A segment piercing a triangle: A = B with both parameters.
  const OzmTx3d aTriangle[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const OzmTx3d aPiercing[2] = {{0.25, 0.25, -1}, {0.25, 0.25, 3}};
  OzmDistance_SegmentTriangle(r, aPiercing, aTriangle);
  EXPECT_EQ(r._cA, r._cB);
  EXPECT_DOUBLE_EQ(r._cParamA.x, 0.25);
  EXPECT_TRUE(IsNear(OnTriangle(aTriangle, r._cParamB), r._cA));
  // A segment in the triangle's plane with its start inside: the status-0 branch.
  const OzmTx3d aInPlane[2] = {{0.2, 0.2, 0}, {3, 0.2, 0}};
  OzmDistance_SegmentTriangle(r, aInPlane, aTriangle);
  EXPECT_EQ(r._cA, aInPlane[0]);
  EXPECT_EQ(r._cB, aInPlane[0]);
  EXPECT_EQ(r._cParamA, (OzmTx3d{0, 0, 0}));
  // Closest pair on an edge: the segment parameter of A.
  const OzmTx3d aAbove[2] = {{-1, 2, 1}, {3, 2, 1}};
  OzmDistance_SegmentTriangle(r, aAbove, aTriangle);
  EXPECT_TRUE(IsNear(OnSegment(aAbove, r._cParamA), r._cA));
  EXPECT_TRUE(IsNear(OnTriangle(aTriangle, r._cParamB), r._cB));
  // Vertices from their parameters.
  OzmDistance_PointTriangle(r, aTriangle[1] + OzmTx3d{1, -1, 0}, aTriangle);
  EXPECT_EQ(r._cParamB, (OzmTx3d{1, 0, 0}));
  OzmDistance_PointTriangle(r, aTriangle[2] + OzmTx3d{-1, 1, 0}, aTriangle);
  EXPECT_EQ(r._cParamB, (OzmTx3d{0, 1, 0}));
  // The point V1 of a tetrahedron, found on face 3, has parameters (1, 0, 0).
  const OzmTx3d aT[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  OzmDistance_PointTetrahedron(r, OzmTx3d{1, 0, 0}, aT);
  EXPECT_TRUE(IsNear(r._cParamB, OzmTx3d{1, 0, 0}, 1e-12));
  OzmDistance_PointTetrahedron(r, OzmTx3d{2, 2, 2}, aT);
  EXPECT_TRUE(IsNear(OnTetrahedron(aT, r._cParamB), r._cB));
  // A tetrahedron containing a vertex of a triangle.
  const OzmTx3d aPoking[3] = {{0.1, 0.1, 0.1}, {3, 0, 0}, {0, 3, 5}};
  OzmDistance_TriangleTetrahedron(r, aPoking, aT);
  EXPECT_EQ(r._cA, aPoking[0]);
  EXPECT_EQ(r._cB, aPoking[0]);
  EXPECT_TRUE(IsNear(OnTriangle(aPoking, r._cParamA), r._cA));
  EXPECT_TRUE(IsNear(OnTetrahedron(aT, r._cParamB), r._cB));
  // A flat second tetrahedron gives the empty record.
  const OzmTx3d aFlat[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1e-17}};
  OzmDistance_PointTetrahedron(r, OzmTx3d{5, 5, 5}, aFlat);
  EXPECT_EQ(r._cB, (OzmTx3d{1e100, 1e100, 1e100}));
  EXPECT_EQ(r._cA, (OzmTx3d{5, 5, 5}));
  OzmDistance_TetrahedronTetrahedron(r, aT, aFlat);
  EXPECT_TRUE(r.IsEmpty());
  EXPECT_EQ(r._cA, aT[0]);
}

TEST(OzmGeometryDistance, DistancesAgreeWithExactKernel)
{
  OZM_REQUIRE_CGAL();
#ifdef KAVRA3_HAVE_CGAL
  std::mt19937 cRandom(31);
  auto Exact = [](const auto &a, const auto &b) {
    return std::sqrt(CGAL::to_double(CGAL::squared_distance(a, b)));
  };
  auto Ours = [](const OzmDistanceResult_c &r) { return std::sqrt(r.GetDistanceSquared()); };
  // Exact distance between a segment and a triangle: zero when they meet, else the least of the end
  // points against the triangle and the segment against the edges.
  auto ExactSegmentTriangle = [&](const OzmTx3d *s, const OzmTx3d *t) {
    if (CGAL::do_intersect(S3(s), T3(t))) return 0.0;
    double r = std::min(Exact(P3(s[0]), T3(t)), Exact(P3(s[1]), T3(t)));
    for (int i = 0; i < 3; i++)
      r = std::min(r, Exact(S3(s), K::Segment_3(P3(t[i]), P3(t[(i + 1) % 3]))));
    return r;
  };
  for (int nCase = 0; nCase < 1500; nCase++) {
    OzmTx3d p = RandomPoint(cRandom, 2);
    OzmTx3d aS[2] = {RandomPoint(cRandom), RandomPoint(cRandom)};
    OzmTx3d aS2[2] = {RandomPoint(cRandom), RandomPoint(cRandom)};
    OzmTx3d aT[3] = {RandomPoint(cRandom), RandomPoint(cRandom), RandomPoint(cRandom)};
    OzmTx3d aT2[3] = {RandomPoint(cRandom), RandomPoint(cRandom), RandomPoint(cRandom)};
    OzmTx3d aTet[4], aTet2[4];
    RandomTetrahedron(cRandom, aTet, 0.5);
    RandomTetrahedron(cRandom, aTet2, 0.5);
    for (OzmTx3d &rV : aTet2)
      rV = rV + OzmTx3d{0.6, 0, 0};
    OzmDistanceResult_c r;

    OzmDistance_PointSegment(r, p, aS);
    EXPECT_NEAR(Ours(r), Exact(P3(p), S3(aS)), 1e-9);
    EXPECT_TRUE(IsNear(OnSegment(aS, r._cParamB), r._cB));

    OzmDistance_SegmentSegment(r, aS, aS2);
    EXPECT_NEAR(Ours(r), Exact(S3(aS), S3(aS2)), 1e-9) << nCase;
    EXPECT_TRUE(IsNear(OnSegment(aS, r._cParamA), r._cA));
    EXPECT_TRUE(IsNear(OnSegment(aS2, r._cParamB), r._cB));

    OzmDistance_PointTriangle(r, p, aT);
    EXPECT_NEAR(Ours(r), Exact(P3(p), T3(aT)), 1e-9);
    EXPECT_TRUE(IsNear(OnTriangle(aT, r._cParamB), r._cB));

    OzmDistance_SegmentTriangle(r, aS, aT);
    EXPECT_NEAR(Ours(r), ExactSegmentTriangle(aS, aT), 1e-9) << nCase;
    EXPECT_TRUE(IsNear(OnSegment(aS, r._cParamA), r._cA));
    EXPECT_TRUE(IsNear(OnTriangle(aT, r._cParamB), r._cB));

    OzmDistance_TriangleTriangle(r, aT, aT2);
    EXPECT_NEAR(Ours(r), Exact(T3(aT), T3(aT2)), 1e-9) << nCase;
    EXPECT_TRUE(IsNear(OnTriangle(aT, r._cParamA), r._cA));
    EXPECT_TRUE(IsNear(OnTriangle(aT2, r._cParamB), r._cB));

    // The solid tetrahedron: zero inside, else the least distance to a face. (CGAL's own point-tetrahedron
    // distance of this release disagrees with the least of its point-triangle distances outside.)
    auto ExactPointTetrahedron = [&](const OzmTx3d &q) {
      if (Tet3(aTet).has_on_bounded_side(P3(q))) return 0.0;
      double rBest = 1e300;
      for (const auto &rFace : OzmGeometry_anTetrahedronFace)
        rBest = std::min(
            rBest, Exact(P3(q), K::Triangle_3(P3(aTet[rFace[0]]), P3(aTet[rFace[1]]), P3(aTet[rFace[2]]))));
      return rBest;
    };
    OzmDistance_PointTetrahedron(r, p, aTet);
    EXPECT_NEAR(Ours(r), ExactPointTetrahedron(p), 1e-9) << nCase;
    EXPECT_TRUE(IsNear(OnTetrahedron(aTet, r._cParamB), r._cB));

    // Against a solid tetrahedron: zero when they meet, else the least over its faces.
    auto ExactToSolid = [&](auto Fn, const auto &cPrimitive, bool isMeeting) {
      if (isMeeting) return 0.0;
      double rBest = 1e300;
      for (const auto &rFace : OzmGeometry_anTetrahedronFace) {
        const OzmTx3d aFace[3] = {aTet[rFace[0]], aTet[rFace[1]], aTet[rFace[2]]};
        rBest = std::min(rBest, Fn(cPrimitive, aFace));
      }
      return rBest;
    };
    OzmDistance_SegmentTetrahedron(r, aS, aTet);
    double rExact = ExactToSolid(ExactSegmentTriangle, aS, CGAL::do_intersect(S3(aS), Tet3(aTet)));
    EXPECT_NEAR(Ours(r), rExact, 1e-9) << nCase;
    EXPECT_TRUE(IsNear(OnSegment(aS, r._cParamA), r._cA));
    EXPECT_TRUE(IsNear(OnTetrahedron(aTet, r._cParamB), r._cB));

    auto ExactTriangleTriangle = [&](const OzmTx3d *a, const OzmTx3d *b) { return Exact(T3(a), T3(b)); };
    OzmDistance_TriangleTetrahedron(r, aT, aTet);
    rExact = ExactToSolid(ExactTriangleTriangle, aT, CGAL::do_intersect(T3(aT), Tet3(aTet)));
    EXPECT_NEAR(Ours(r), rExact, 1e-9) << nCase;
    EXPECT_TRUE(IsNear(OnTriangle(aT, r._cParamA), r._cA));
    EXPECT_TRUE(IsNear(OnTetrahedron(aTet, r._cParamB), r._cB));

    OzmDistance_TetrahedronTetrahedron(r, aTet2, aTet);
    if (CGAL::do_intersect(Tet3(aTet2), Tet3(aTet))) {
      // Meeting solids: either a face of the first reaches into the second, or the second lies inside
      // the first, which the face-by-face search does not see.
      bool isInside = true;
      for (const OzmTx3d &rV : aTet)
        isInside = isInside && OzmPointInTetrahedron(aTet2, rV);
      if (!isInside) {
        EXPECT_EQ(Ours(r), 0) << nCase;
      }
    } else {
      double rBest = 1e300;
      for (const auto &rFace : OzmGeometry_anTetrahedronFace) {
        const OzmTx3d aFace[3] = {aTet2[rFace[0]], aTet2[rFace[1]], aTet2[rFace[2]]};
        rBest = std::min(rBest, ExactToSolid(ExactTriangleTriangle, aFace, false));
      }
      EXPECT_NEAR(Ours(r), rBest, 1e-9) << nCase;
    }
    EXPECT_TRUE(IsNear(OnTetrahedron(aTet2, r._cParamA), r._cA, 1e-8));
    EXPECT_TRUE(IsNear(OnTetrahedron(aTet, r._cParamB), r._cB, 1e-8));
  }
#endif
}
