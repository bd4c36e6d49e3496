#include "7_Composites/OzmGeometryIntersection.h"

#include "OzmGeometryOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace OzmGeometryOracle;

namespace {

double TriangleArea3(const OzmTx3d &a, const OzmTx3d &b, const OzmTx3d &c)
{
  return 0.5 * std::sqrt((b - a).Cross(c - a).LengthSquared());
}

bool IsNear(const OzmTx3d &a, const OzmTx3d &b, double rTolerance = 1e-9)
{
  return std::fabs(a.x - b.x) <= rTolerance && std::fabs(a.y - b.y) <= rTolerance &&
         std::fabs(a.z - b.z) <= rTolerance;
}

// The orientation the clippers expect: det(V1 - V0, V2 - V0, V3 - V0) negative, so that the face
// normals point out (OzmOrient3D of the four vertices is minus that determinant).
void OrientForClipping(OzmTx3d *pT)
{
  if (OzmOrient3D(pT[0], pT[1], pT[2], pT[3]) < 0) std::swap(pT[1], pT[2]);
}

void RandomTetrahedron(std::mt19937 &rRandom, OzmTx3d *pT)
{
  do {
    for (int i = 0; i < 4; i++)
      pT[i] = RandomPoint(rRandom);
  } while (OzmTetrahedronVolume(pT) < 1e-2);
  OrientForClipping(pT);
}

} // namespace

TEST(OzmGeometryIntersection, SegmentTriangleCases)
{
  const OzmTx3d aTriangle[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  struct Case
  {
    OzmTx3d aSegment[2];
    int nStatus;
    int nSide;
    OzmTx3d cXYZ;
    double u, v;
  };
  const Case aCases[] = {
      {{{0.25, 0.25, 1}, {0.25, 0.25, -1}}, 1, 1, {0.25, 0.25, 0}, 0.25, 0.25},  // through the interior
      {{{0.25, 0.25, -1}, {0.25, 0.25, 1}}, 1, -1, {0.25, 0.25, 0}, 0.25, 0.25}, // along the normal
      {{{1, 0, 1}, {1, 0, 0}}, 1, 1, {1, 0, 0}, 1, 0},                           // ends on V1
      {{{1e-7, 1 - 1e-7, 1}, {1e-7, 1 - 1e-7, -1}}, 1, 1, {0, 1, 0}, 0, 1},      // snapped onto V2
      {{{0.25, 0.25, 3}, {0.25, 0.25, 1}}, -1, 1, {0.25, 0.25, 0}, 0.25, 0.25},  // beyond the end
      {{{2, 2, 1}, {2, 2, -1}}, -1, 1, {2, 2, 0}, 2, 2},                         // outside the triangle
  };
  for (const Case &c : aCases) {
    OzmIntersectionInfo_c cInfo;
    OzmSegmentTriangleIntersection(cInfo, c.aSegment, aTriangle);
    EXPECT_EQ(cInfo._nStatus, c.nStatus);
    EXPECT_EQ(cInfo._nSide, c.nSide);
    EXPECT_TRUE(IsNear(cInfo._cXYZ, c.cXYZ)) << cInfo._cXYZ.x << " " << cInfo._cXYZ.y;
    if (c.nStatus == 1 && (c.u == 0 || c.u == 1) && (c.v == 0 || c.v == 1)) {
      EXPECT_EQ(cInfo._cXYZ, c.cXYZ); // a vertex exactly
      EXPECT_EQ(cInfo._cParam2.x, c.u);
      EXPECT_EQ(cInfo._cParam2.y, c.v);
    }
  }
  // Parallel: nothing computed.
  const OzmTx3d aParallel[2] = {{0, 0, 1}, {1, 1, 1}};
  OzmIntersectionInfo_c cInfo;
  OzmSegmentTriangleIntersection(cInfo, aParallel, aTriangle);
  EXPECT_EQ(cInfo._nStatus, 0);
  EXPECT_EQ(cInfo._nSide, 0);
}

TEST(OzmGeometryIntersection, SegmentTriangleAgreesWithExactKernel)
{
  OZM_REQUIRE_CGAL();
#ifdef KAVRA3_HAVE_CGAL
  std::mt19937 cRandom(11);
  int nHits = 0, nCompared = 0;
  for (int nCase = 0; nCase < 4000; nCase++) {
    OzmTx3d aSegment[2] = {RandomPoint(cRandom), RandomPoint(cRandom)};
    OzmTx3d aTriangle[3] = {RandomPoint(cRandom), RandomPoint(cRandom), RandomPoint(cRandom)};
    if (TriangleArea3(aTriangle[0], aTriangle[1], aTriangle[2]) < 1e-2) continue;
    OzmIntersectionInfo_c cInfo;
    OzmSegmentTriangleIntersection(cInfo, aSegment, aTriangle);
    if (cInfo._nStatus == 0) continue;
    double t = cInfo._cParam1.x, u = cInfo._cParam2.x, v = cInfo._cParam2.y;
    auto IsClose = [](double x) { return std::fabs(x) < 1e-4 || std::fabs(x - 1) < 1e-4; };
    if (IsClose(t) || IsClose(u) || IsClose(v) || IsClose(u + v)) continue; // decided by the tolerance
    nCompared++;
    bool isExact = CGAL::do_intersect(S3(aSegment), T3(aTriangle));
    ASSERT_EQ(cInfo._nStatus == 1, isExact) << "case " << nCase;
    if (!isExact) continue;
    nHits++;
    auto cResult = CGAL::intersection(S3(aSegment), T3(aTriangle));
    const K::Point_3 *pPoint = boost::get<K::Point_3>(&*cResult);
    ASSERT_NE(pPoint, nullptr);
    EXPECT_TRUE(IsNear(cInfo._cXYZ, FromP3(*pPoint), 1e-12));
  }
  EXPECT_GT(nHits, 100);
  EXPECT_GT(nCompared, 1000);
#endif
}

TEST(OzmGeometryIntersection, SegmentPlaneAndVerticalProbe)
{
  const double aPlane[4] = {0, 0, 2, -1}; // z = 0.5
  const OzmTx3d aSegment[2] = {{0, 0, 0}, {0, 0, 2}};
  OzmIntersectionInfo_c cInfo;
  OzmSegmentPlaneIntersection(cInfo, aSegment, aPlane);
  EXPECT_EQ(cInfo._nStatus, 1);
  EXPECT_EQ(cInfo._nSide, -1);
  EXPECT_DOUBLE_EQ(cInfo._cParam1.x, 0.25);
  EXPECT_EQ(cInfo._cParam2, (OzmTx3d{0, 0, 0}));
  const OzmTx3d aShort[2] = {{0, 0, 0}, {0, 0, 0.25}};
  OzmSegmentPlaneIntersection(cInfo, aShort, aPlane);
  EXPECT_EQ(cInfo._nStatus, -1);
  EXPECT_DOUBLE_EQ(cInfo._cXYZ.z, 0.5);
  const OzmTx3d aParallel[2] = {{0, 0, 0}, {1, 0, 0}};
  OzmSegmentPlaneIntersection(cInfo, aParallel, aPlane);
  EXPECT_EQ(cInfo._nStatus, 0);

  const OzmTx3d aTriangle[3] = {{0, 0, 1}, {1, 0, 2}, {0, 1, 3}};
  OzmVerticalTriangleIntersection(cInfo, OzmTx3d{0.25, 0.25, -5}, aTriangle, 1);
  EXPECT_EQ(cInfo._nStatus, 1);
  EXPECT_DOUBLE_EQ(cInfo._cXYZ.z, 1 + 0.25 + 0.5);
  double z = 0;
  ASSERT_TRUE(OzmTrianglePlaneHeight(aTriangle, 0.25, 0.25, z));
  EXPECT_DOUBLE_EQ(z, 1.75);
  const OzmTx3d aEdgeOn[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 1}};
  EXPECT_FALSE(OzmTrianglePlaneHeight(aEdgeOn, 0.5, 0.5, z));
}

TEST(OzmGeometryIntersection, LineBoxClip)
{
  const OzmTx3d cMin = {0, 0, 0}, cMax = {1, 1, 1};
  OzmTx3d aPoints[2];
  double rLo = 0, rHi = 0;
  const OzmTx3d aOutside[2] = {{-1, 2, 0.5}, {2, 2, 0.5}}; // parallel to y faces, outside the slab
  EXPECT_EQ(OzmLineBoxClip(aOutside, cMin, cMax, aPoints, rLo, rHi), 0);
  const OzmTx3d aTouching[2] = {{-1, 1, 2}, {1, 1, 0}}; // touches the edge x = 0..1, y = 1 at (0, 1, 1)
  ASSERT_EQ(OzmLineBoxClip(aTouching, cMin, cMax, aPoints, rLo, rHi), 2);
  EXPECT_DOUBLE_EQ(rLo, 0.5);
  EXPECT_DOUBLE_EQ(rHi, 1.0);
  const OzmTx3d aFace[2] = {{0.5, 1, -1}, {0.5, 1, 3}}; // runs in the face y = 1
  ASSERT_EQ(OzmLineBoxClip(aFace, cMin, cMax, aPoints, rLo, rHi), 2);
  EXPECT_DOUBLE_EQ(rLo, 0.25);
  EXPECT_DOUBLE_EQ(rHi, 0.5);
  const OzmTx3d aCorner[2] = {{-1, -1, 0}, {0, 0, 1}}; // only the corner (0, 0, 1): t min = t max
  ASSERT_EQ(OzmLineBoxClip(aCorner, cMin, cMax, aPoints, rLo, rHi), 2);
  EXPECT_EQ(rLo, rHi);
  EXPECT_EQ(aPoints[0], (OzmTx3d{0, 0, 1}));
#ifdef KAVRA3_HAVE_CGAL
  std::mt19937 cRandom(5);
  K::Iso_cuboid_3 cBox(K::Point_3(0, 0, 0), K::Point_3(1, 1, 1));
  int nHits = 0;
  for (int nCase = 0; nCase < 2000; nCase++) {
    OzmTx3d aLine[2] = {RandomPoint(cRandom, 2), RandomPoint(cRandom, 2)};
    int nResult = OzmLineBoxClip(aLine, cMin, cMax, aPoints, rLo, rHi);
    auto cResult = CGAL::intersection(K::Line_3(P3(aLine[0]), P3(aLine[1])), cBox);
    if (!cResult) {
      EXPECT_EQ(nResult, 0);
      continue;
    }
    if (const K::Segment_3 *pSegment = boost::get<K::Segment_3>(&*cResult)) {
      ASSERT_EQ(nResult, 2);
      OzmTx3d a = FromP3(pSegment->source()), b = FromP3(pSegment->target());
      EXPECT_TRUE((IsNear(aPoints[0], a) && IsNear(aPoints[1], b)) ||
                  (IsNear(aPoints[0], b) && IsNear(aPoints[1], a)));
      nHits++;
    }
  }
  EXPECT_GT(nHits, 200);
#endif
}

TEST(OzmGeometryIntersection, SegmentTetrahedron)
{
  const OzmTx3d aT[4] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
  OzmTx3d aPoints[2];
  const OzmTx3d aInside[2] = {{0.1, 0.1, 0.1}, {0.2, 0.1, 0.1}};
  EXPECT_EQ(OzmSegmentTetrahedronIntersection(aInside, aT, aPoints), 2);
  EXPECT_EQ(aPoints[0], aInside[0]);
  // Through the edge V0 - V3 (x = y = 0): the same point lies on two faces and is reported once.
  const OzmTx3d aThroughEdge[2] = {{-1, -1, 0.5}, {0.2, 0.2, 0.5}};
  ASSERT_EQ(OzmSegmentTetrahedronIntersection(aThroughEdge, aT, aPoints), 2);
  EXPECT_TRUE(IsNear(aPoints[0], OzmTx3d{0.2, 0.2, 0.5}));
  EXPECT_TRUE(IsNear(aPoints[1], OzmTx3d{0, 0, 0.5}));
#ifdef KAVRA3_HAVE_CGAL
  std::mt19937 cRandom(7);
  int nCompared = 0;
  for (int nCase = 0; nCase < 2000; nCase++) {
    OzmTx3d aTet[4], aSegment[2] = {RandomPoint(cRandom), RandomPoint(cRandom)};
    RandomTetrahedron(cRandom, aTet);
    int nResult = OzmSegmentTetrahedronIntersection(aSegment, aTet, aPoints);
    auto cResult = CGAL::intersection(S3(aSegment), Tet3(aTet));
    if (!cResult) {
      EXPECT_EQ(nResult, 0) << nCase;
      continue;
    }
    const K::Segment_3 *pSegment = boost::get<K::Segment_3>(&*cResult);
    if (!pSegment || CGAL::to_double(pSegment->squared_length()) < 1e-6) continue;
    nCompared++;
    ASSERT_EQ(nResult, 2) << nCase;
    OzmTx3d a = FromP3(pSegment->source()), b = FromP3(pSegment->target());
    EXPECT_TRUE((IsNear(aPoints[0], a, 1e-9) && IsNear(aPoints[1], b, 1e-9)) ||
                (IsNear(aPoints[0], b, 1e-9) && IsNear(aPoints[1], a, 1e-9)))
        << nCase;
  }
  EXPECT_GT(nCompared, 200);
#endif
}

TEST(OzmGeometryIntersection, TriangleTriangle)
{
  const OzmTx3d aA[3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
  const OzmTx3d aB[3] = {{0.5, 0.5, -1}, {0.5, 0.5, 1}, {1.5, -1, 0}}; // crosses A along a line
  OzmIntersectionInfo_c aInfo[6];
  int n = OzmTriangleTriangleIntersection(aA, aB, aInfo);
  ASSERT_EQ(n, 2);
  for (int i = 0; i < n; i++) {
    EXPECT_EQ(aInfo[i]._nStatus, 1);
    // The first parameters locate the point in A, the second in B.
    OzmTx3d cInA = aA[0] + (aA[1] - aA[0]) * aInfo[i]._cParam1.x + (aA[2] - aA[0]) * aInfo[i]._cParam1.y;
    OzmTx3d cInB = aB[0] + (aB[1] - aB[0]) * aInfo[i]._cParam2.x + (aB[2] - aB[0]) * aInfo[i]._cParam2.y;
    EXPECT_TRUE(IsNear(cInA, aInfo[i]._cXYZ));
    EXPECT_TRUE(IsNear(cInB, aInfo[i]._cXYZ));
  }
  // Coplanar overlap: contacts with (u, v, 0) points and parameters -1.
  const OzmTx3d aC[3] = {{0.5, -1, 0}, {0.5, 3, 0}, {-1, 0.5, 0}};
  n = OzmTriangleTriangleIntersection(aA, aC, aInfo);
  ASSERT_GT(n, 0);
  for (int i = 0; i < n; i++) {
    EXPECT_EQ(aInfo[i]._nStatus, 0);
    EXPECT_EQ(aInfo[i]._cParam1, (OzmTx3d{-1, -1, -1}));
    EXPECT_EQ(aInfo[i]._cXYZ.z, 0);
  }
#ifdef KAVRA3_HAVE_CGAL
  std::mt19937 cRandom(13);
  int nCompared = 0;
  for (int nCase = 0; nCase < 3000; nCase++) {
    OzmTx3d aT1[3] = {RandomPoint(cRandom), RandomPoint(cRandom), RandomPoint(cRandom)};
    OzmTx3d aT2[3] = {RandomPoint(cRandom), RandomPoint(cRandom), RandomPoint(cRandom)};
    if (TriangleArea3(aT1[0], aT1[1], aT1[2]) < 1e-2 || TriangleArea3(aT2[0], aT2[1], aT2[2]) < 1e-2)
      continue;
    n = OzmTriangleTriangleIntersection(aT1, aT2, aInfo);
    auto cResult = CGAL::intersection(T3(aT1), T3(aT2));
    if (!cResult) {
      EXPECT_EQ(n, 0) << nCase;
      continue;
    }
    const K::Segment_3 *pSegment = boost::get<K::Segment_3>(&*cResult);
    if (!pSegment || CGAL::to_double(pSegment->squared_length()) < 1e-6) continue;
    nCompared++;
    ASSERT_EQ(n, 2) << nCase;
    OzmTx3d a = FromP3(pSegment->source()), b = FromP3(pSegment->target());
    EXPECT_TRUE((IsNear(aInfo[0]._cXYZ, a) && IsNear(aInfo[1]._cXYZ, b)) ||
                (IsNear(aInfo[0]._cXYZ, b) && IsNear(aInfo[1]._cXYZ, a)))
        << nCase;
  }
  EXPECT_GT(nCompared, 200);
#endif
}

TEST(OzmGeometryIntersection, TrianglePlaneSplit)
{
  const OzmTx3d aTriangle[3] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}};
  OzmTx3d aOut[9];
  int nPositive = -1, nNegative = -1;
  const double aThroughVertex[4] = {1, -1, 0, 0}; // x = y passes V0
  EXPECT_EQ(OzmTrianglePlaneSplit(aTriangle, aThroughVertex, aOut, nPositive, nNegative), 1);
  EXPECT_EQ(nPositive, 1);
  EXPECT_EQ(nNegative, 1);
  const double aCut[4] = {1, 0, 0, -1}; // x = 1 cuts V1 off on the positive side
  EXPECT_EQ(OzmTrianglePlaneSplit(aTriangle, aCut, aOut, nPositive, nNegative), 2);
  EXPECT_EQ(nPositive, 1);
  EXPECT_EQ(nNegative, 2);
  double rTotal = 0;
  for (int i = 0; i < 3; i++) {
    const OzmTx3d *pT = aOut + 3 * i;
    // Every piece keeps the input's orientation and lies on its side.
    EXPECT_GT((pT[1] - pT[0]).Cross(pT[2] - pT[0]).z, 0);
    double rSide = (pT[0].x + pT[1].x + pT[2].x) / 3 - 1;
    EXPECT_EQ(rSide > 0, i < nPositive);
    rTotal += TriangleArea3(pT[0], pT[1], pT[2]);
  }
  EXPECT_NEAR(rTotal, 8, 1e-12);
  const double aAway[4] = {1, 0, 0, 10};
  EXPECT_EQ(OzmTrianglePlaneSplit(aTriangle, aAway, aOut, nPositive, nNegative), 0);
  EXPECT_EQ(nPositive, 1);
  EXPECT_EQ(nNegative, 0);
}

TEST(OzmGeometryIntersection, TriangleTetrahedronClippers)
{
  OzmTx3d aT[4] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 0, 4}};
  OrientForClipping(aT);
  const OzmTx3d aInside[3] = {{0.5, 0.5, 0.5}, {1, 0.5, 0.5}, {0.5, 1, 0.5}};
  OzmTx3dList_c lcPoints("test::_lcPoints"), lcParams("test::_lcParams");
  OzmInt32List_c lnFaces("test::_lnFaces");
  int32_t nFirst = OzmTriangleTetrahedronClip(aInside, aT, lcPoints);
  ASSERT_EQ(lcPoints.GetCount() - nFirst, 3);
  for (int i = 0; i < 3; i++)
    EXPECT_EQ(lcPoints[nFirst + i], aInside[i]);
  OzmTriangleTetrahedronPolygonWork_s cWork;
  lcPoints.RemoveAll();
  ASSERT_EQ(OzmTriangleTetrahedronPolygon(aInside, aT, lcPoints, lcParams, lnFaces, cWork), 3);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(lcPoints[i], aInside[i]);
    EXPECT_EQ(lnFaces[i], -1);
  }
#ifdef KAVRA3_HAVE_CGAL
  std::mt19937 cRandom(17);
  int nCompared = 0;
  for (int nCase = 0; nCase < 1500; nCase++) {
    OzmTx3d aTet[4], aTriangle[3] = {RandomPoint(cRandom), RandomPoint(cRandom), RandomPoint(cRandom)};
    RandomTetrahedron(cRandom, aTet);
    double rExact = 0;
    auto cResult = CGAL::intersection(T3(aTriangle), Tet3(aTet));
    if (cResult) {
      if (const K::Triangle_3 *pT = boost::get<K::Triangle_3>(&*cResult))
        rExact = std::sqrt(CGAL::to_double(pT->squared_area()));
      else if (const std::vector<K::Point_3> *pPolygon = boost::get<std::vector<K::Point_3>>(&*cResult))
        for (size_t i = 2; i < pPolygon->size(); i++)
          rExact += TriangleArea3(FromP3((*pPolygon)[0]), FromP3((*pPolygon)[i - 1]), FromP3((*pPolygon)[i]));
    }
    lcPoints.RemoveAll();
    nFirst = OzmTriangleTetrahedronClip(aTriangle, aTet, lcPoints);
    double rSoup = 0;
    for (int32_t i = nFirst; i + 2 < lcPoints.GetCount(); i += 3)
      rSoup += TriangleArea3(lcPoints[i], lcPoints[i + 1], lcPoints[i + 2]);
    EXPECT_NEAR(rSoup, rExact, 1e-9) << nCase;
    lcPoints.RemoveAll();
    lcParams.RemoveAll();
    lnFaces.RemoveAll();
    int32_t nPolygon = OzmTriangleTetrahedronPolygon(aTriangle, aTet, lcPoints, lcParams, lnFaces, cWork);
    double rPolygon = 0;
    for (int32_t i = 2; i < nPolygon; i++)
      rPolygon += TriangleArea3(lcPoints[0], lcPoints[i - 1], lcPoints[i]);
    EXPECT_NEAR(rPolygon, rExact, 1e-9) << nCase;
    // The parameters locate each polygon vertex in the triangle.
    for (int32_t i = 0; i < nPolygon; i++) {
      OzmTx3d cAt = aTriangle[0] + (aTriangle[1] - aTriangle[0]) * lcParams[i].x +
                    (aTriangle[2] - aTriangle[0]) * lcParams[i].y;
      EXPECT_TRUE(IsNear(cAt, lcPoints[i], 1e-9));
    }
    nCompared += rExact > 0;
  }
  EXPECT_GT(nCompared, 100);
#endif
}

TEST(OzmGeometryIntersection, SegmentSegment2D)
{
  struct Case
  {
    OzmTx2d aP[2], aQ[2];
    int nResult;
    OzmTx2d aPoint[2];
    double s, t;
  };
  const Case aCases[] = {
      {{{0, 0}, {2, 2}}, {{0, 2}, {2, 0}}, 1, {{1, 1}, {}}, 0.5, 0.5}, // crossing
      {{{0, 0}, {1, 0}}, {{2, 1}, {2, -1}}, -1, {{2, 0}, {}}, 2, 0.5}, // lines meet outside
      {{{0, 0}, {1, 0}}, {{0, 1}, {1, 1}}, 0, {}, 0, 0},               // parallel
      {{{0, 0}, {4, 0}}, {{1, 0}, {2, 0}}, 2, {{1, 0}, {2, 0}}, 0, 0}, // collinear overlap
      {{{0, 0}, {4, 0}}, {{3, 0}, {6, 0}}, 2, {{3, 0}, {4, 0}}, 0, 0}, // collinear overlap
      {{{0, 0}, {1, 0}}, {{1, 0}, {3, 0}}, 1, {{1, 0}, {1, 0}}, 1, 0}, // end to end
      {{{1, 0}, {0, 0}}, {{3, 0}, {1, 0}}, 1, {{1, 0}, {1, 0}}, 0, 1}, // end to end, reversed
      {{{0, 0}, {1, 0}}, {{2, 0}, {3, 0}}, 0, {}, 0, 0},               // collinear, disjoint
  };
  for (const Case &c : aCases) {
    double s = -9, t = -9;
    OzmTx2d aPoints[2];
    int nResult = OzmSegmentSegmentIntersection2D(c.aP, c.aQ, true, s, t, aPoints);
    ASSERT_EQ(nResult, c.nResult);
    if (nResult == 1 || nResult == -1) {
      EXPECT_DOUBLE_EQ(s, c.s);
      EXPECT_DOUBLE_EQ(t, c.t);
    }
    for (int i = 0; i < (nResult > 0 ? nResult : 0); i++)
      EXPECT_EQ(aPoints[i], c.aPoint[i]);
  }
#ifdef KAVRA3_HAVE_CGAL
  std::mt19937 cRandom(23);
  std::uniform_real_distribution<double> cU(-1, 1);
  int nHits = 0;
  for (int nCase = 0; nCase < 3000; nCase++) {
    OzmTx2d aP[2] = {{cU(cRandom), cU(cRandom)}, {cU(cRandom), cU(cRandom)}};
    OzmTx2d aQ[2] = {{cU(cRandom), cU(cRandom)}, {cU(cRandom), cU(cRandom)}};
    double s, t;
    OzmTx2d aPoints[2];
    int nResult = OzmSegmentSegmentIntersection2D(aP, aQ, false, s, t, aPoints);
    if (nResult == 0) continue;
    auto IsClose = [](double x) { return std::fabs(x) < 1e-4 || std::fabs(x - 1) < 1e-4; };
    if (IsClose(s) || IsClose(t)) continue;
    bool isExact = CGAL::do_intersect(K::Segment_2(P2(aP[0]), P2(aP[1])), K::Segment_2(P2(aQ[0]), P2(aQ[1])));
    ASSERT_EQ(nResult == 1, isExact) << nCase;
    nHits += isExact;
  }
  EXPECT_GT(nHits, 200);
#endif
}

TEST(OzmGeometryIntersection, TriangleClip2D)
{
  const OzmTx2d aClip[3] = {{0, 0}, {4, 0}, {0, 4}};
  const OzmTx2d aInside[3] = {{1, 1}, {2, 1}, {1, 2}};
  OzmTx2d aOut[16];
  ASSERT_EQ(OzmTriangleClip2D(aClip, aInside, 3, aOut), 3);
  for (int i = 0; i < 3; i++)
    EXPECT_EQ(aOut[i], aInside[i]);
  const OzmTx2d aSegment[2] = {{-1, 1}, {5, 1}};
  ASSERT_EQ(OzmTriangleClip2D(aClip, aSegment, 2, aOut), 2);
  EXPECT_EQ(aOut[0], (OzmTx2d{0, 1}));
  EXPECT_EQ(aOut[1], (OzmTx2d{3, 1}));
  const OzmTx3d aClip3[3] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}};
  const OzmTx3d aInside3[3] = {{1, 1, 7}, {2, 1, 7}, {1, 2, 7}};
  OzmTx3d aOut3[16];
  ASSERT_EQ(OzmTriangleClipXY(aClip3, aInside3, 3, aOut3), 3);
  EXPECT_EQ(aOut3[0].z, 7); // input points keep their z
#ifdef KAVRA3_HAVE_CGAL
  std::mt19937 cRandom(29);
  std::uniform_real_distribution<double> cU(-1, 1);
  int nCompared = 0;
  for (int nCase = 0; nCase < 2000; nCase++) {
    OzmTx2d aC[3], aT[3];
    for (int i = 0; i < 3; i++) {
      aC[i] = {cU(cRandom), cU(cRandom)};
      aT[i] = {cU(cRandom), cU(cRandom)};
    }
    if (std::fabs(OzmPolygonSignedArea(aC, 3)) < 1e-2 || std::fabs(OzmPolygonSignedArea(aT, 3)) < 1e-2)
      continue;
    if (OzmPolygonSignedArea(aC, 3) < 0) std::swap(aC[1], aC[2]);
    int n = OzmTriangleClip2D(aC, aT, 3, aOut);
    double rOurs = n >= 3 ? std::fabs(OzmPolygonSignedArea(aOut, n)) : 0;
    double rExact = 0;
    auto cResult = CGAL::intersection(K::Triangle_2(P2(aC[0]), P2(aC[1]), P2(aC[2])),
                                      K::Triangle_2(P2(aT[0]), P2(aT[1]), P2(aT[2])));
    if (cResult) {
      if (const K::Triangle_2 *pT = boost::get<K::Triangle_2>(&*cResult))
        rExact = std::fabs(CGAL::to_double(pT->area()));
      else if (const std::vector<K::Point_2> *pPolygon = boost::get<std::vector<K::Point_2>>(&*cResult)) {
        std::vector<OzmTx2d> aPolygon;
        for (const K::Point_2 &p : *pPolygon)
          aPolygon.push_back({CGAL::to_double(p.x()), CGAL::to_double(p.y())});
        rExact = std::fabs(OzmPolygonSignedArea(aPolygon.data(), (int32_t)aPolygon.size()));
      }
    }
    EXPECT_NEAR(rOurs, rExact, 1e-9) << nCase;
    nCompared += rExact > 0;
  }
  EXPECT_GT(nCompared, 200);
#endif
}

TEST(OzmGeometryIntersection, SmallHelpers)
{
  EXPECT_EQ(OzmSnapUnitParameter(4e-6), 0);
  EXPECT_EQ(OzmSnapUnitParameter(1 - 4e-6), 1);
  EXPECT_EQ(OzmSnapUnitParameter(0.5), 0.5);
  EXPECT_TRUE(OzmIsUnitParameter(-4e-6));
  EXPECT_FALSE(OzmIsUnitParameter(1 + 6e-6));
  EXPECT_TRUE(OzmIsBetween(2, 1, 1.5));
  EXPECT_TRUE(OzmIsBetween(2, 1, 1));
  OzmIntersectionInfo_c aInfo[1];
  aInfo[0]._cXYZ = {1, 1, 1};
  EXPECT_TRUE(OzmIntersectionInfoContains(aInfo, 1, OzmTx3d{1 + 4e-6, 1, 1 - 4e-6}));
  EXPECT_FALSE(OzmIntersectionInfoContains(aInfo, 1, OzmTx3d{1 + 6e-6, 1, 1}));
  EXPECT_FALSE(OzmIntersectionInfoContains(aInfo, 0, OzmTx3d{1, 1, 1}));
}
