#include "0_BasicTypes/OzmGeometry/OzmConvexHull.h"

#include <gtest/gtest.h>

#ifdef KAVRA3_HAVE_QHULL
extern "C" {
#include <libqhull_r/qhull_ra.h>
}
#endif

#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

struct Hull_s
{
  int32_t nTriangles = 0;
  std::unique_ptr<int32_t[]> anIndex;
};

Hull_s ComputeHull(const std::vector<double> &arPoints)
{
  Hull_s h;
  int32_t *pIndex = nullptr;
  h.nTriangles = OzmComputeConvexHull(arPoints.data(), (int32_t)(arPoints.size() / 3), &pIndex);
  h.anIndex.reset(pIndex);
  EXPECT_EQ(h.nTriangles == 0, pIndex == nullptr);
  return h;
}

// Every triangle clockwise seen from outside: all points on the inner side of (p2 - p0) x (p1 - p0).
void ExpectOutwardAndClosed(const Hull_s &h, const std::vector<double> &arPoints)
{
  int32_t n = (int32_t)(arPoints.size() / 3);
  std::set<std::pair<int32_t, int32_t>> aEdges;
  for (int32_t t = 0; t < h.nTriangles; t++) {
    const int32_t *v = &h.anIndex[3 * t];
    const double *p0 = &arPoints[3 * v[0]], *p1 = &arPoints[3 * v[1]], *p2 = &arPoints[3 * v[2]];
    double a[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]},
           b[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    double nn[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    for (int32_t i = 0; i < n; i++) {
      const double *q = &arPoints[3 * i];
      EXPECT_LE(nn[0] * (q[0] - p0[0]) + nn[1] * (q[1] - p0[1]) + nn[2] * (q[2] - p0[2]), 1e-9) << t;
    }
    for (int j = 0; j < 3; j++)
      EXPECT_TRUE(aEdges.insert({v[j], v[(j + 1) % 3]}).second) << "a directed edge twice";
  }
  for (const auto &e : aEdges)
    EXPECT_TRUE(aEdges.count({e.second, e.first})) << "an open edge";
}

std::vector<double> SpherePoints(int n, uint32_t uSeed)
{
  std::mt19937 cRandom(uSeed);
  std::normal_distribution<double> cN;
  std::vector<double> a;
  for (int i = 0; i < n; i++) {
    double x = cN(cRandom), y = cN(cRandom), z = cN(cRandom), r = std::sqrt(x * x + y * y + z * z);
    a.insert(a.end(), {x / r, y / r, z / r});
  }
  return a;
}

#ifdef KAVRA3_HAVE_QHULL
// Qhull's triangulated hull: its facet count and its vertex ids.
int32_t QhullFacets(std::vector<double> arPoints, std::set<int32_t> &aVertices)
{
  qhT cQh;
  qhT *qh = &cQh;
  qh_zero(qh, stderr);
  int nExit = qh_new_qhull(qh, 3, (int)(arPoints.size() / 3), arPoints.data(), False, (char *)"qhull Qt",
                           nullptr, stderr);
  int32_t nFacets = 0;
  if (!nExit) {
    facetT *facet;
    vertexT *vertex;
    FORALLfacets nFacets++;
    FORALLvertices aVertices.insert(qh_pointid(qh, vertex->point));
  }
  int nLong, nTotal;
  qh_freeqhull(qh, !qh_ALL);
  qh_memfreeshort(qh, &nLong, &nTotal);
  return nFacets;
}
#endif

} // namespace

TEST(OzmConvexHull, CubeSphereAndDegenerateInput)
{
  std::vector<double> arCube;
  for (int i = 0; i < 8; i++)
    arCube.insert(arCube.end(), {double(i & 1), double((i >> 1) & 1), double(i >> 2)});
  Hull_s h = ComputeHull(arCube);
  EXPECT_EQ(h.nTriangles, 12);
  ExpectOutwardAndClosed(h, arCube);
  // Inner points, duplicates within the tolerance, and a point on a face change nothing.
  std::vector<double> arMore = arCube;
  arMore.insert(arMore.end(), {0.5, 0.5, 0.5, 1, 1, 1 + 1e-7, 0.5, 0.5, 1, 0.25, 0.5, 0.75});
  Hull_s h2 = ComputeHull(arMore);
  ASSERT_EQ(h2.nTriangles, 12);
  for (int i = 0; i < 36; i++)
    EXPECT_LT(h2.anIndex[i], 8);
  // Float and double input give the same triangles.
  std::vector<float> arFloat(arCube.begin(), arCube.end());
  int32_t *pIndex = nullptr;
  ASSERT_EQ(OzmComputeConvexHull(arFloat.data(), 8, &pIndex), 12);
  std::unique_ptr<int32_t[]> anFloat(pIndex);
  for (int i = 0; i < 36; i++)
    EXPECT_EQ(anFloat[i], h.anIndex[i]);

  std::vector<double> arSphere = SpherePoints(100, 1);
  Hull_s hs = ComputeHull(arSphere);
  EXPECT_EQ(hs.nTriangles, 196);
  ExpectOutwardAndClosed(hs, arSphere);

  EXPECT_EQ(ComputeHull({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}).nTriangles, 0); // four points in a plane
  EXPECT_EQ(ComputeHull({0, 0, 0, 1, 0, 0, 0, 1, 0}).nTriangles, 0);          // three points
  EXPECT_EQ(ComputeHull({2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}).nTriangles,
            0); // one point, five times
  int32_t *pUntouched = (int32_t *)&arCube;
  EXPECT_EQ(OzmComputeConvexHull((const double *)nullptr, 0, &pUntouched), 0);
  EXPECT_EQ(pUntouched, (int32_t *)&arCube);
}

TEST(OzmConvexHull, AgreesWithQhull)
{
#ifndef KAVRA3_HAVE_QHULL
  GTEST_SKIP() << "Qhull (libqhull-dev) is not installed: oracle comparison skipped";
#else
  std::mt19937 cRandom(9);
  std::uniform_real_distribution<double> cU(-1, 1);
  for (int nCase = 0; nCase < 60; nCase++) {
    std::vector<double> arPoints = nCase % 2 ? SpherePoints(20 + nCase, nCase) : std::vector<double>();
    for (int i = 0; i < 50 + 10 * nCase && nCase % 2 == 0; i++)
      arPoints.insert(arPoints.end(), {cU(cRandom), cU(cRandom), cU(cRandom)});
    std::set<int32_t> aExpected;
    int32_t nExpected = QhullFacets(arPoints, aExpected);
    Hull_s h = ComputeHull(arPoints);
    EXPECT_EQ(h.nTriangles, nExpected) << nCase;
    std::set<int32_t> aVertices(h.anIndex.get(), h.anIndex.get() + 3 * h.nTriangles);
    EXPECT_EQ(aVertices, aExpected) << nCase;
    ExpectOutwardAndClosed(h, arPoints);
  }
#endif
}
