// The display state's transform update: recomputation only on a change (any element, the origin, NaN),
// the composed matrix (origin first, then M3, then M2) and the derived winding sign.
#include "9_Graphics/OzmDisplayOGL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

struct Transforms_s
{
  double adM1[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  double adM2[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}; // translation (1, 2, 3)
  double adM3[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}; // scale 2
  double adOrigin[3] = {10, 0, 0};

  void Set(OzmDisplayOGL_c::ContextState_c &r) const
  {
    OzmDisplayOGL_c::SetTransforms(r, adM1, adM2, adM3, adOrigin);
  }
};

// Row vector p x M.
void Transform(double *pResult, const double *p, const double *m)
{
  for (int j = 0; j < 4; ++j)
    pResult[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + p[3] * m[12 + j];
}

} // namespace

TEST(OzmDisplayOGLTransforms, ComposedMatrixMovesByTheOriginThenAppliesM3ThenM2)
{
  OzmDisplayOGL_c::ContextState_c oState;
  Transforms_s o;
  o.Set(oState);
  EXPECT_TRUE(oState.isTransformValid);
  EXPECT_TRUE(oState.isDerivedValid);
  const double adPoint[4] = {1, 0, 0, 1};
  double adResult[4];
  Transform(adResult, adPoint, oState.adComposed);
  EXPECT_DOUBLE_EQ(adResult[0], 23.0); // (1 + 10) x 2 + 1
  EXPECT_DOUBLE_EQ(adResult[1], 2.0);
  EXPECT_DOUBLE_EQ(adResult[2], 3.0);
  EXPECT_EQ(memcmp(oState.adM3, o.adM3, sizeof o.adM3), 0);
  EXPECT_EQ(oState.nWindingSign, 1);
  EXPECT_FLOAT_EQ(oState.arComposed[12], 21.0f);

  o.adM3[0] = -2; // a mirror turns the winding
  o.Set(oState);
  EXPECT_EQ(oState.nWindingSign, -1);
}

TEST(OzmDisplayOGLTransforms, OnlyAChangeRecomputes)
{
  OzmDisplayOGL_c::ContextState_c oState;
  Transforms_s o;
  o.Set(oState);
  const int64_t nAfterFirst = oState.nDerivedUpdates;
  o.Set(oState);
  EXPECT_EQ(oState.nDerivedUpdates, nAfterFirst) << "same matrices and origin";

  // Every single element of each matrix, and each origin coordinate.
  double *apValues[4] = {o.adM1, o.adM2, o.adM3, o.adOrigin};
  const int anCounts[4] = {16, 16, 16, 3};
  int64_t nExpected = nAfterFirst;
  for (int m = 0; m < 4; ++m)
    for (int i = 0; i < anCounts[m]; ++i) {
      apValues[m][i] += 0.5;
      o.Set(oState);
      EXPECT_EQ(oState.nDerivedUpdates, ++nExpected) << "matrix " << m << " element " << i;
    }

  // A cleared flag forces the next update.
  oState.isDerivedValid = false;
  o.Set(oState);
  EXPECT_EQ(oState.nDerivedUpdates, ++nExpected);

  // A NaN never compares equal.
  o.adM2[5] = std::nan("");
  o.Set(oState);
  o.Set(oState);
  EXPECT_EQ(oState.nDerivedUpdates, nExpected + 2);
}

TEST(OzmDisplayOGLTransforms, ContextStatesExistPerIndex)
{
  OzmDisplayOGL_c::ContextState_c *p = OzmDisplayOGL_c::GetContextState(0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(OzmDisplayOGL_c::GetContextState(0), p);
  EXPECT_NE(OzmDisplayOGL_c::GetContextState(7), p);
  EXPECT_EQ(OzmDisplayOGL_c::GetContextState(8), nullptr);
  EXPECT_EQ(OzmDisplayOGL_c::GetContextState(-1), nullptr);
}

// A point O + aX + bY + cZ comes back as (a, b, c) through the stored inverse and negated origin; the
// handedness follows X . (Y x Z).
TEST(OzmDisplayOGLTransforms, ViewFrameMapsWorldPointsIntoFrameCoordinates)
{
  struct Case_s
  {
    double adFrame[16];
    bool isRightHanded;
  };
  const Case_s aCases[] = {
      {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, -6, 7, 1}, true},
      {{0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 0.5, 0, 1, 2, 3, 1}, true}, // rotated and scaled
      {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, -4, 0, 9, 1}, false}, // mirrored
      {{1, 1, 0, 0, -1, 1, 0, 0, 0.2, 0, 1, 0, 0, 0, 0, 1}, true}, // sheared
      {{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 2, 2, 2, 1}, false},   // x and z swapped
  };
  const double adLocal[3] = {0.5, -2, 3.25};
  for (const Case_s &c : aCases) {
    OzmGLViewFrame_s o;
    OzmGL_SetViewFrame(o, c.adFrame);
    EXPECT_EQ(o.isRightHanded, c.isRightHanded);
    EXPECT_EQ(memcmp(o.adOrigin, c.adFrame + 12, sizeof o.adOrigin), 0);
    double adWorld[3];
    for (int j = 0; j < 3; ++j)
      adWorld[j] = c.adFrame[12 + j] + adLocal[0] * c.adFrame[j] + adLocal[1] * c.adFrame[4 + j] +
                   adLocal[2] * c.adFrame[8 + j];
    for (int j = 0; j < 3; ++j) {
      const double d = adWorld[0] * o.adInverse[j] + adWorld[1] * o.adInverse[3 + j] +
                       adWorld[2] * o.adInverse[6 + j] + o.adNegatedOrigin[j];
      EXPECT_NEAR(d, adLocal[j], 1e-12) << "axis " << j << " of frame with x " << c.adFrame[0];
    }
  }
}
