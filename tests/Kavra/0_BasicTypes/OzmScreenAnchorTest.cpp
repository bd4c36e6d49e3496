// 4x4 matrices and screen-anchored placement, against values computed by hand for a camera at the origin
// looking down -z with a 90 degree perspective (near 1, far 100) into a 100 x 100 viewport.
#include "0_BasicTypes/OzmScreenAnchor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const double c_aIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const int32_t c_anViewport[4] = {0, 0, 100, 100};

// gluPerspective(90, 1, 1, 100) in OpenGL order.
void Perspective(double *P)
{
  const double n = 1, f = 100;
  for (int i = 0; i < 16; ++i)
    P[i] = 0;
  P[0] = 1;
  P[5] = 1;
  P[10] = (f + n) / (n - f);
  P[11] = -1;
  P[14] = 2 * f * n / (n - f);
}

void ExpectMatrix(const double *pActual, const double *pExpected, double rTolerance = 1e-9)
{
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(pActual[i], pExpected[i], rTolerance) << "element " << i;
}

TEST(OzmMatrix4x4Test, InverseMultipliesToIdentityAndSingularGivesZeros)
{
  const double a[16] = {2, 0, 1, 0, 1, 3, 0, 0, 0, 1, 4, 0, 5, -2, 7, 1};
  double aInverse[16], aProduct[16];
  OzmMatrix4x4_c::Invert(aInverse, a);
  OzmMatrix4x4_c::Multiply(aProduct, aInverse, a);
  ExpectMatrix(aProduct, c_aIdentity);
  double b[16];
  for (int i = 0; i < 16; ++i)
    b[i] = a[i];
  OzmMatrix4x4_c::InvertInPlace(b);
  ExpectMatrix(b, aInverse);

  // Multiply(out, a, b) is b times a: a translation row of b is moved by a.
  const double aTranslate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
  const double aScale[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
  double c[16];
  OzmMatrix4x4_c::Multiply(c, aScale, aTranslate);
  EXPECT_DOUBLE_EQ(c[12], 20);
  EXPECT_DOUBLE_EQ(c[14], 60);
  const double v[4] = {1, 1, 1, 1};
  double w[4];
  OzmMatrix4x4_c::TransformVector4(w, aTranslate, v);
  EXPECT_DOUBLE_EQ(w[1], 21);

  const double aSingular[16] = {1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1};
  OzmMatrix4x4_c::Invert(aInverse, aSingular);
  for (double r : aInverse)
    EXPECT_EQ(r, 0.0);
}

TEST(OzmScreenAnchorTest, UnitsBecomeFractionsOfTheViewportHeight)
{
  OzmScreenAnchor_SetDisplay({144, 5.0f});
  EXPECT_FLOAT_EQ(OzmScreenUnits_ToViewportHeightFraction(0, c_anViewport, 0.25f), 0.25f);
  EXPECT_FLOAT_EQ(OzmScreenUnits_ToViewportHeightFraction(1, c_anViewport, 0.25f), 0.25f);
  EXPECT_FLOAT_EQ(OzmScreenUnits_ToViewportHeightFraction(2, c_anViewport, 10.0f), 144.0f / 7200.0f * 10.0f);
  EXPECT_FLOAT_EQ(OzmScreenUnits_ToViewportHeightFraction(3, c_anViewport, 10.0f), 0.1f);
  EXPECT_FLOAT_EQ(OzmScreenUnits_ToViewportHeightFraction(4, c_anViewport, 2.0f), 0.1f);
  EXPECT_FLOAT_EQ(OzmScreenUnits_ToViewportHeightFraction(9, c_anViewport, 2.0f), 0.0f);
  OzmScreenAnchor_SetDisplay(OzmScreenDisplay_s());
  EXPECT_EQ(*OzmRenderCoordinateSystem_GetDefault(), 0);
}

TEST(OzmScreenAnchorTest, PixelPositionsLieOnTheLineOfSightAtTheClampedDepth)
{
  double P[16];
  Perspective(P);
  struct Case
  {
    double rDepth;
    double rExpected; // every coordinate of the position
  };
  // Requested depth 10: (-10, -10, -10); beyond the far plane t > 1 is kept; below 2/10000 of the far depth
  // the depth is clamped to 0.02.
  const Case aCases[] = {{10, -10}, {200, -200}, {0.001, -0.02}};
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.rDepth);
    double M[16];
    for (int i = 0; i < 16; ++i)
      M[i] = c_aIdentity[i];
    M[14] = c.rDepth;
    OzmScreenAnchor_ToWorldWithViewport(M, true, false, eOzmScreenUnitsPixel, 0, false, c_aIdentity, P, 1.0f,
                                        c_anViewport);
    EXPECT_NEAR(M[12], c.rExpected, 1e-9);
    EXPECT_NEAR(M[13], c.rExpected, 1e-9);
    EXPECT_NEAR(M[14], c.rExpected, 1e-9);
  }
}

TEST(OzmScreenAnchorTest, ScreenSizesSpanTheRequestedPartOfTheViewport)
{
  double P[16];
  Perspective(P);
  for (double rDistance : {10.0, 50.0}) {
    SCOPED_TRACE(rDistance);
    // Axis 0.5 in viewport-height units: half the viewport height, which is 2 x distance at 90 degrees.
    double M[16] = {0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, -rDistance, 1};
    OzmScreenAnchor_ToWorldWithViewport(M, false, true, 0, 0, false, c_aIdentity, P, 1.0f, c_anViewport);
    EXPECT_NEAR(M[0], rDistance, 1e-9);
    EXPECT_NEAR(M[5], rDistance, 1e-9);
    EXPECT_NEAR(M[14], -rDistance, 1e-12) << "the position stays";
    // Axis 10 in pixels: 10 of the 100 pixels, so a tenth of the world height 2 x distance.
    double N[16] = {10, 0, 0, 0, 0, 10, 0, 0, 0, 0, 10, 0, 0, 0, -rDistance, 1};
    OzmScreenAnchor_ToWorldWithViewport(N, false, true, 0, eOzmScreenUnitsPixel, false, c_aIdentity, P, 1.0f,
                                        c_anViewport);
    EXPECT_NEAR(N[0], 2 * rDistance / 10, 1e-6) << "the pixel fraction is a float";
  }
}

TEST(OzmScreenAnchorTest, FacingTheViewerUndoesTheViewRotationOnly)
{
  double P[16];
  Perspective(P);
  // A view turned 90 degrees about z and moved; the item keeps its scene position and size.
  const double MV[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 3, 4, -5, 1};
  double M[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 7, 8, 9, 1};
  OzmScreenAnchor_ToWorldWithViewport(M, false, false, 0, 0, true, MV, P, 1.0f, c_anViewport);
  const double aExpected[16] = {0, -2, 0, 0, 2, 0, 0, 0, 0, 0, 2, 0, 7, 8, 9, 1};
  ExpectMatrix(M, aExpected);
  // The item times the view is the item's scaling alone: it faces the viewer.
  double aOnScreen[16];
  OzmMatrix4x4_c::Multiply(aOnScreen, MV, M);
  EXPECT_NEAR(aOnScreen[0], 2, 1e-12);
  EXPECT_NEAR(aOnScreen[5], 2, 1e-12);

  // Nothing to do, or a projection that is not finite: unchanged.
  const double aUnchanged[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 7, 8, 9, 1};
  double N[16];
  for (int i = 0; i < 16; ++i)
    N[i] = aUnchanged[i];
  OzmScreenAnchor_ToWorldWithViewport(N, false, false, 0, 0, false, MV, P, 1.0f, c_anViewport);
  P[0] = std::numeric_limits<double>::quiet_NaN();
  OzmScreenAnchor_ToWorldWithViewport(N, true, true, 0, 0, true, MV, P, 1.0f, c_anViewport);
  ExpectMatrix(N, aUnchanged);
}

TEST(OzmScreenAnchorTest, TheViewRecordFormTakesWidthAndHeight)
{
  double P[16];
  Perspective(P);
  OzmScreenAnchorView_s oView = {{0, 0, 100, 100}, {}, {}};
  for (int i = 0; i < 16; ++i) {
    oView.adModelview[i] = c_aIdentity[i];
    oView.adProjection[i] = P[i];
  }
  double M[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1};
  OzmScreenAnchor_ToWorld(M, true, false, eOzmScreenUnitsPixel, 0, false, oView);
  EXPECT_NEAR(M[12], -10, 1e-9);
}

} // namespace
