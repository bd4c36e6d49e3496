#include "0_BasicTypes/OzmGeometry/OzmBoxOverlap.h"

#include <gtest/gtest.h>

#ifdef KAVRA3_HAVE_CGAL
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/intersections.h>
#endif

#include <random>

TEST(OzmBoxOverlap, Cases)
{
  const OzmTx3f h = {1, 1, 1};
  // Touching the box only at its corner (1, 1, 1): overlap, not separation.
  const OzmTx3f aCorner[3] = {{1, 1, 1}, {3, 1, 5}, {1, 4, 2}};
  EXPECT_EQ(OzmTriangleBoxOverlap(h, aCorner), 1);
  const OzmTx3f aDegenerate[3] = {{0.1f, 0.1f, 0.1f}, {0.2f, 0.2f, 0.2f}, {0.3f, 0.3f, 0.3f}};
  EXPECT_EQ(OzmTriangleBoxOverlap(h, aDegenerate), 2);
  const OzmTx3f aAway[3] = {{2, 2, 0}, {3, 1.5f, 0}, {1.5f, 3, 0}}; // beyond the box edge x + y = 2
  EXPECT_EQ(OzmTriangleBoxOverlap(h, aAway), 0);
  const OzmTx3f aEnclosing[4] = {{-10, -10, -10}, {30, -10, -10}, {-10, 30, -10}, {-10, -10, 30}};
  EXPECT_EQ(OzmTetrahedronBoxOverlap(h, aEnclosing), 1);
  const OzmTx3f aSmall[4] = {{0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f}};
  EXPECT_EQ(OzmTetrahedronBoxOverlap(h, aSmall), 2);
  // A zero edge vector: the parallelogram of the other two.
  const OzmTx3f aEdges[3] = {{4, 0, 0}, {0, 0, 0}, {0, 4, 0}};
  EXPECT_EQ(OzmParallelepipedBoxOverlap(h, OzmTx3f{-2, -2, 0.5f}, aEdges), 1);
  EXPECT_EQ(OzmParallelepipedBoxOverlap(h, OzmTx3f{-2, -2, 1.5f}, aEdges), 0);
  const OzmTx3f aInner[3] = {{0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f}};
  EXPECT_EQ(OzmParallelepipedBoxOverlap(h, OzmTx3f{0, 0, 0}, aInner), 2);
}

TEST(OzmBoxOverlap, AgreesWithExactKernel)
{
#ifndef KAVRA3_HAVE_CGAL
  GTEST_SKIP() << "CGAL (libcgal-dev) is not installed: oracle comparison skipped";
#else
  typedef CGAL::Exact_predicates_exact_constructions_kernel K;
  std::mt19937 cRandom(41);
  std::uniform_real_distribution<float> cU(-2.5f, 2.5f), cH(0.2f, 1.5f);
  auto P = [](const OzmTx3f &p) { return K::Point_3(p.x, p.y, p.z); };
  int anCount[3] = {0, 0, 0};
  for (int nCase = 0; nCase < 3000; nCase++) {
    OzmTx3f h = {cH(cRandom), cH(cRandom), cH(cRandom)};
    OzmTx3f aV[4];
    for (OzmTx3f &v : aV)
      v = {cU(cRandom), cU(cRandom), cU(cRandom)};
    OzmTx3f aE[3] = {aV[1] - aV[0], aV[2] - aV[0], aV[3] - aV[0]};
    // Only cases that a slightly smaller and a slightly larger box decide alike are compared.
    auto Box = [&](double s) {
      return K::Iso_cuboid_3(K::Point_3(-h.x * s, -h.y * s, -h.z * s), K::Point_3(h.x * s, h.y * s, h.z * s));
    };
    auto IsInside = [&](const OzmTx3f *p, int n) {
      for (int i = 0; i < n; i++)
        if (std::fabs(p[i].x) > h.x || std::fabs(p[i].y) > h.y || std::fabs(p[i].z) > h.z) return false;
      return true;
    };
    K::Triangle_3 cTriangle(P(aV[0]), P(aV[1]), P(aV[2]));
    bool isSmall = CGAL::do_intersect(cTriangle, Box(1 - 1e-4)),
         isLarge = CGAL::do_intersect(cTriangle, Box(1 + 1e-4));
    if (isSmall == isLarge && !cTriangle.is_degenerate()) {
      int nResult = OzmTriangleBoxOverlap(h, aV);
      EXPECT_EQ(nResult != 0, isSmall) << nCase;
      EXPECT_EQ(nResult == 2, isSmall && IsInside(aV, 3)) << nCase;
      anCount[nResult]++;
    }
    K::Tetrahedron_3 cTet(P(aV[0]), P(aV[1]), P(aV[2]), P(aV[3]));
    if (cTet.is_degenerate()) continue;
    isSmall = CGAL::do_intersect(cTet, Box(1 - 1e-4));
    isLarge = CGAL::do_intersect(cTet, Box(1 + 1e-4));
    if (isSmall == isLarge) {
      int nResult = OzmTetrahedronBoxOverlap(h, aV);
      EXPECT_EQ(nResult != 0, isSmall) << nCase;
      EXPECT_EQ(nResult == 2, isSmall && IsInside(aV, 4)) << nCase;
    }
    // The parallelepiped as six tetrahedra (the cube's Kuhn split).
    auto Corner = [&](int s, int t, int u) {
      return P(aV[0] + aE[0] * (float)s + aE[1] * (float)t + aE[2] * (float)u);
    };
    const int aPath[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    auto Meets = [&](double s) {
      for (const auto &rPath : aPath) {
        int c[3] = {0, 0, 0};
        K::Point_3 aCorner[4];
        aCorner[0] = Corner(0, 0, 0);
        for (int i = 0; i < 3; i++) {
          c[rPath[i]] = 1;
          aCorner[i + 1] = Corner(c[0], c[1], c[2]);
        }
        if (CGAL::do_intersect(K::Tetrahedron_3(aCorner[0], aCorner[1], aCorner[2], aCorner[3]), Box(s)))
          return true;
      }
      return false;
    };
    isSmall = Meets(1 - 1e-4);
    isLarge = Meets(1 + 1e-4);
    if (isSmall == isLarge) {
      EXPECT_EQ(OzmParallelepipedBoxOverlap(h, aV[0], aE) != 0, isSmall) << nCase;
    }
  }
  EXPECT_GT(anCount[0], 100);
  EXPECT_GT(anCount[1], 100);
  EXPECT_GT(anCount[2], 0);
#endif
}
