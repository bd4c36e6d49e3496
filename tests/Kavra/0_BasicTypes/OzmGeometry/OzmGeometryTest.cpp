#include "0_BasicTypes/OzmGeometry/OzmGeometry.h"

#include "0_BasicTypes/KavraLibStartupFlags.h"
#include "0_BasicTypes/OzmGeometry/OzmMouseState.h"

#include <gtest/gtest.h>

#ifdef KAVRA3_HAVE_GEOS
#include <geos_c.h>
#endif

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

TEST(OzmGeometry, OrientationAndMeasures)
{
  EXPECT_EQ(OzmOrient2D({0, 0}, {1, 0}, {0, 1}), 1);
  EXPECT_EQ(OzmOrient2D({0, 0}, {0, 1}, {1, 0}), -1);
  EXPECT_EQ(OzmOrient2D({0, 0}, {1, 1}, {2, 2}), 0);
  EXPECT_EQ(OzmOrient2D({0, 0}, {1, 0}, {0, 5e-6}), 0); // |det| = 5e-6: within the tolerance
  EXPECT_EQ(OzmOrient2D({0, 0}, {1, 0}, {0, 6e-6}), 1);
  const OzmTx3d aT[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  EXPECT_DOUBLE_EQ(OzmTetrahedronVolume(aT), 1.0 / 6);
  EXPECT_DOUBLE_EQ(OzmOrient3D(aT[0], aT[1], aT[2], aT[3]), -1);
  EXPECT_EQ(OzmTetrahedronBarycentric(aT, aT[1]), (OzmTx3d{1, 0, 0}));
  EXPECT_EQ(OzmTetrahedronBarycentric(aT, aT[2]), (OzmTx3d{0, 1, 0}));
  EXPECT_EQ(OzmTetrahedronBarycentric(aT, aT[3]), (OzmTx3d{0, 0, 1}));
  const OzmTx3d aFlat[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  EXPECT_EQ(OzmTetrahedronBarycentric(aFlat, OzmTx3d{0.2, 0.2, 0}), (OzmTx3d{0, 0, 0}));
  OzmTx3d cUV = OzmTriangleBarycentric(aT, OzmTx3d{0.25, 0.5, 7});
  EXPECT_DOUBLE_EQ(cUV.x, 0.25);
  EXPECT_DOUBLE_EQ(cUV.y, 0.5);
  EXPECT_EQ(OzmSegment_ProjectParameter({0, 0, 0}, {2, 0, 0}, {3, 1, 0}), 1.5);
  EXPECT_EQ(OzmSegment_ProjectParameter({0, 0, 0}, {2, 0, 0}, {-1, 1, 0}), -0.5);
  EXPECT_EQ(OzmSegment_ProjectParameter({0, 0, 0}, {4e-6, 0, 0}, {1, 0, 0}), 0); // length^2 below 2.5e-11
  OzmPlane_c cPlane;
  cPlane.SetFromTriangle(aT);
  EXPECT_EQ(cPlane.c, 1);
  EXPECT_EQ(cPlane.d, 0);
  OzmLine2D_c cLine;
  cLine.SetFromSegment(OzmTx2d{1, 1}, OzmTx2d{3, 2});
  EXPECT_EQ(cLine.Evaluate(5, 3), 0);
  EXPECT_TRUE(OzmTriangleHasDirectedEdge(4, 5, 6, 6, 4));
  EXPECT_TRUE(OzmTriangleHasDirectedEdge(4, 5, 6, 5, 6));
  EXPECT_FALSE(OzmTriangleHasDirectedEdge(4, 5, 6, 5, 4));
}

TEST(OzmGeometry, PointInTetrahedronEitherOrientation)
{
  OzmTx3d aT[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int nOrientation = 0; nOrientation < 2; nOrientation++) {
    for (const OzmTx3d &rV : aT)
      EXPECT_TRUE(OzmPointInTetrahedron(aT, rV));
    EXPECT_TRUE(OzmPointInTetrahedron(aT, OzmTx3d{0.25, 0.25, 0})); // on a face
    EXPECT_TRUE(OzmPointInTetrahedron(aT, OzmTx3d{0.1, 0.1, 0.1}));
    EXPECT_FALSE(OzmPointInTetrahedron(aT, OzmTx3d{0.5, 0.5, 0.5}));
    EXPECT_FALSE(OzmPointInTetrahedron(aT, OzmTx3d{0.2, 0.2, -1e-3}));
    std::swap(aT[1], aT[2]);
  }
}

TEST(OzmGeometry, PolygonsAgreeWithGEOS)
{
  // Even-odd rule: the centre of a pentagram is outside.
  std::vector<OzmTx2d> aStar;
  for (int i = 0; i < 5; i++) {
    double a = M_PI / 2 + i * 4 * M_PI / 5;
    aStar.push_back({std::cos(a), std::sin(a)});
  }
  EXPECT_FALSE(OzmPointInPolygon2D(aStar.data(), 5, OzmTx2d{0, 0}));
  EXPECT_TRUE(OzmPointInPolygon2D(aStar.data(), 5, OzmTx2d{0, 0.8}));
  const OzmTx3d aSquare[4] = {{0, 0, 9}, {2, 0, 9}, {2, 2, 9}, {0, 2, 9}};
  EXPECT_EQ(OzmPolygonSignedArea(aSquare, 4), 4);
  EXPECT_EQ(OzmPolygonOrientation(aSquare, 4), 1);
  const OzmTx3d aLine[3] = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}};
  EXPECT_EQ(OzmPolygonOrientation(aLine, 3), -1); // a zero area counts as clockwise
#ifndef KAVRA3_HAVE_GEOS
  GTEST_SKIP() << "GEOS (libgeos-dev) is not installed: oracle comparison skipped";
#else
  GEOSContextHandle_t pContext = GEOS_init_r();
  std::mt19937 cRandom(3);
  std::uniform_real_distribution<double> cU(0, 1);
  int nCompared = 0;
  for (int nCase = 0; nCase < 200; nCase++) {
    // A star-shaped simple polygon, either orientation.
    int n = 3 + nCase % 20;
    std::vector<OzmTx2d> aPolygon;
    std::vector<OzmTx3d> aPolygon3;
    for (int i = 0; i < n; i++) {
      double a = 2 * M_PI * (i + 0.8 * cU(cRandom)) / n * (nCase % 2 ? 1 : -1), r = 0.2 + cU(cRandom);
      aPolygon.push_back({r * std::cos(a), r * std::sin(a)});
      aPolygon3.push_back({aPolygon.back().x, aPolygon.back().y, cU(cRandom)});
    }
    GEOSCoordSequence *pSequence = GEOSCoordSeq_create_r(pContext, n + 1, 2);
    for (int i = 0; i <= n; i++)
      GEOSCoordSeq_setXY_r(pContext, pSequence, i, aPolygon[i % n].x, aPolygon[i % n].y);
    char isCCW = 0;
    GEOSCoordSeq_isCCW_r(pContext, pSequence, &isCCW);
    GEOSGeometry *pShell = GEOSGeom_createLinearRing_r(pContext, pSequence);
    GEOSGeometry *pGeometry = GEOSGeom_createPolygon_r(pContext, pShell, nullptr, 0);
    double rArea = 0;
    GEOSArea_r(pContext, pGeometry, &rArea);
    double rSigned = OzmPolygonSignedArea(aPolygon.data(), n);
    EXPECT_NEAR(std::fabs(rSigned), rArea, 1e-12);
    EXPECT_EQ(rSigned > 0, isCCW != 0);
    EXPECT_EQ(OzmPolygonOrientation(aPolygon3.data(), n), isCCW ? 1 : -1);
    EXPECT_NEAR(OzmPolygonSignedArea(aPolygon3.data(), n), rSigned, 1e-15);
    GEOSGeometry *pBoundary = GEOSBoundary_r(pContext, pGeometry);
    for (int k = 0; k < 50; k++) {
      OzmTx2d p = {2.4 * cU(cRandom) - 1.2, 2.4 * cU(cRandom) - 1.2};
      GEOSGeometry *pPoint = GEOSGeom_createPointFromXY_r(pContext, p.x, p.y);
      double rDistance = 0;
      GEOSDistance_r(pContext, pBoundary, pPoint, &rDistance);
      if (rDistance > 1e-9) {
        bool isInside = GEOSContains_r(pContext, pGeometry, pPoint) == 1;
        EXPECT_EQ(OzmPointInPolygon2D(aPolygon.data(), n, p), isInside) << nCase;
        EXPECT_EQ(OzmPointInPolygon2D(aPolygon3.data(), n, OzmTx3d{p.x, p.y, 5}), isInside);
        nCompared++;
      }
      GEOSGeom_destroy_r(pContext, pPoint);
    }
    GEOSGeom_destroy_r(pContext, pBoundary);
    GEOSGeom_destroy_r(pContext, pGeometry);
  }
  GEOS_finish_r(pContext);
  EXPECT_GT(nCompared, 5000);
#endif
}

TEST(OzmGeometry, ValueRangeClassifiers)
{
  // Modes with a bound test of 3 have no classifier.
  for (int nMode : {3, 7, 11, 12, 13, 14, 15, 19, 23, 27, 28, 29, 30, 31, -1, 32})
    EXPECT_EQ(OzmValueRangeFilter_GetClassifier({0, 1, nMode}), nullptr) << nMode;
  struct Case
  {
    int nMode;
    float m, M;
    int nExpected;
  };
  // low 1, high 2
  const Case aCases[] = {
      {0, -5, 5, 1},   {1, 1.5f, 3, 1},     {1, 0, 1, 0},  {1, 1, 3, 2},     {2, 1, 3, 1},
      {2, 0, 0.9f, 0}, {4, 0, 1.9f, 1},     {4, 2, 3, 0},  {4, 1, 2, 2},     {5, 1.2f, 1.8f, 1},
      {5, 2, 3, 0},    {5, 0, 1, 0},        {5, 0, 3, 2},  {6, 1, 1.9f, 1},  {8, 0, 2, 1},
      {8, 2.1f, 3, 0}, {9, 1.1f, 2, 1},     {10, 1, 2, 1}, {10, 0, 0.5f, 0}, {10, 0.5f, 1.5f, 2},
      {16, -5, 5, 0},  {17, 1.5f, 3, 0},    {17, 0, 1, 1}, {17, 1, 3, 2},    {26, 1, 2, 0},
      {26, 3, 4, 1},   {26, 0.5f, 1.5f, 2},
  };
  for (const Case &c : aCases) {
    OzmValueRangeClassifier_t pClassify = OzmValueRangeFilter_GetClassifier({1, 2, c.nMode});
    ASSERT_NE(pClassify, nullptr) << c.nMode;
    EXPECT_EQ(pClassify(c.m, c.M, 1, 2), c.nExpected)
        << "mode " << c.nMode << " [" << c.m << ", " << c.M << "]";
  }
}

TEST(OzmGeometry, ColoursAndSmallValues)
{
  OzmColor_s cOut;
  OzmColor_CompositeOver(cOut, {0.2f, 0.4f, 0.6f, 0.5f}, {1, 1, 1, 0});
  EXPECT_FLOAT_EQ(cOut.r, 0.2f);
  EXPECT_FLOAT_EQ(cOut.b, 0.6f);
  EXPECT_FLOAT_EQ(cOut.a, 0.5f);
  OzmColor_CompositeOver(cOut, {0.2f, 0.4f, 0.6f, 0}, {1, 1, 1, 0});
  EXPECT_EQ(cOut.r, 0);
  EXPECT_EQ(cOut.a, 0);
  OzmColor_CompositeOver(cOut, {1, 0, 0, 0.5f}, {0, 0, 1, 1});
  EXPECT_FLOAT_EQ(cOut.r, 0.5f);
  EXPECT_FLOAT_EQ(cOut.b, 0.5f);
  EXPECT_FLOAT_EQ(cOut.a, 1);
  OzmColor_s cUnder;
  OzmColor_CompositeUnder(cUnder, {0, 0, 1, 1}, {1, 0, 0, 0.5f});
  EXPECT_EQ(cUnder.r, cOut.r);
  float r = 0, g = 1, b = 0.04045f;
  OzmColor_SRGBToLinear(r, g, b);
  EXPECT_EQ(r, 0);
  EXPECT_NEAR(g, 1, 1e-6f);
  EXPECT_EQ(b, 0.04045f / 12.92f); // the threshold takes the linear branch
  r = 0, g = 1, b = 0.0031308f;
  OzmColor_LinearToSRGB(r, g, b);
  EXPECT_EQ(r, 0);
  EXPECT_NEAR(g, 1, 1e-6f);
  EXPECT_EQ(b, 0.0031308f * 12.92f);
  r = 0.5f;
  g = 0.5f;
  b = 0.5f;
  OzmColor_SRGBToLinear(r, g, b);
  OzmColor_LinearToSRGB(r, g, b);
  EXPECT_NEAR(r, 0.5f, 1e-6f);

  OzmMouseState cState;
  std::memset(&cState, 0xAB, sizeof(cState));
  OzmMouseState &rCleared = OzmMouseState_Clear(cState);
  EXPECT_EQ(&rCleared, &cState);
  const unsigned char *p = (const unsigned char *)&cState;
  for (size_t i = 0; i < sizeof(cState); i++)
    ASSERT_EQ(p[i], 0) << i;
  EXPECT_NE(KavraLib_GetStartupFlags(), nullptr);
}
