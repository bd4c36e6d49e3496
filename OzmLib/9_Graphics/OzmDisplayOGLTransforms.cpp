// The display state's transforms: the update that the well renderer calls before it draws, and the
// derived matrices it reads afterwards.

#include "9_Graphics/OzmDisplayOGL.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace {

// r = a x b, 4 x 4 row by row (r may not alias a or b).
void Multiply(double *r, const double *a, const double *b)
{
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0;
      for (int k = 0; k < 4; ++k)
        s += a[4 * i + k] * b[4 * k + j];
      r[4 * i + j] = s;
    }
}

// Gauss-Jordan with partial pivoting; a singular matrix gives zeros.
void Invert(double *r, const double *m)
{
  double a[4][8];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 8; ++j)
      a[i][j] = j < 4 ? m[4 * i + j] : (j - 4 == i ? 1.0 : 0.0);
  for (int c = 0; c < 4; ++c) {
    int p = c;
    for (int i = c + 1; i < 4; ++i)
      if (std::fabs(a[i][c]) > std::fabs(a[p][c])) p = i;
    if (a[p][c] == 0.0) {
      memset(r, 0, 16 * sizeof(double));
      return;
    }
    for (int j = 0; j < 8; ++j)
      std::swap(a[c][j], a[p][j]);
    const double d = a[c][c];
    for (int j = 0; j < 8; ++j)
      a[c][j] /= d;
    for (int i = 0; i < 4; ++i)
      if (i != c) {
        const double f = a[i][c];
        for (int j = 0; j < 8; ++j)
          a[i][j] -= f * a[c][j];
      }
  }
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r[4 * i + j] = a[i][j + 4];
}

bool Equal(const double *a, const double *b, int n)
{
  for (int i = 0; i < n; ++i)
    if (!(a[i] == b[i])) return false; // a NaN never compares equal
  return true;
}

} // namespace

void OzmDisplayOGL_c::UpdateDerivedTransforms(ContextState_c &r)
{
  Multiply(r.adComposedM1, r.adComposed, r.adM1);
  Invert(r.adInverse, r.adComposed);
  // Normal matrix: the transpose of the inverse's upper 3 x 3.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r.adNormal[3 * i + j] = r.adInverse[4 * j + i];
  const double *m = r.adComposed;
  const double dDeterminant = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
                              m[2] * (m[4] * m[9] - m[5] * m[8]);
  r.dDeterminant = dDeterminant;
  r.nWindingSign = dDeterminant < 0 ? -1 : 1;
  for (int i = 0; i < 16; ++i) {
    r.arComposed[i] = (float)r.adComposed[i];
    r.arComposedM1[i] = (float)r.adComposedM1[i];
  }
  ++r.nDerivedUpdates;
}

void OzmDisplayOGL_c::SetTransforms(ContextState_c &r, const double adM1[16], const double adM2[16],
                                    const double adM3[16], const double adOrigin[3])
{
  if (r.isTransformValid && r.isDerivedValid && Equal(adM1, r.adM1, 16) && Equal(adM2, r.adM2, 16) &&
      Equal(adM3, r.adM3, 16) && Equal(adOrigin, r.adOrigin, 3))
    return;
  r.isTransformValid = r.isDerivedValid = true;
  // T moves a point given relative to the origin by the origin; P = T x M3 x M2.
  double adT[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, adOrigin[0], adOrigin[1], adOrigin[2], 1};
  double adTM3[16], adComposed[16];
  Multiply(adTM3, adT, adM3);
  Multiply(adComposed, adTM3, adM2);
  memcpy(r.adOrigin, adOrigin, sizeof r.adOrigin);
  memcpy(r.adM2, adM2, sizeof r.adM2);
  memcpy(r.adM3, adM3, sizeof r.adM3);
  memcpy(r.adM1, adM1, sizeof r.adM1);
  memcpy(r.adComposed, adComposed, sizeof r.adComposed);
  UpdateDerivedTransforms(r);
  UpdateMatrixUniforms(r);
}

void OzmGL_Invert3x3(double m[9])
{
  const double a[9] = {m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
                       m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
                       m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3]};
  const double dDeterminant = m[0] * a[0] + m[1] * a[3] + m[2] * a[6];
  for (int i = 0; i < 9; ++i)
    m[i] = a[i] / dDeterminant;
}

void OzmGL_SetViewFrame(OzmGLViewFrame_s &r, const double adFrame[16])
{
  memcpy(r.adX, adFrame, 4 * sizeof(double));
  memcpy(r.adY, adFrame + 4, 4 * sizeof(double));
  memcpy(r.adZ, adFrame + 8, 4 * sizeof(double));
  memcpy(r.adOrigin, adFrame + 12, 4 * sizeof(double));
  const double *apRows[3] = {r.adX, r.adY, r.adZ};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r.adInverse[3 * i + j] = apRows[i][j];
  OzmGL_Invert3x3(r.adInverse);
  for (int j = 0; j < 3; ++j)
    r.adNegatedOrigin[j] = -(r.adOrigin[0] * r.adInverse[j] + r.adOrigin[1] * r.adInverse[3 + j] +
                             r.adOrigin[2] * r.adInverse[6 + j]);
  const double adCross[3] = {r.adY[1] * r.adZ[2] - r.adY[2] * r.adZ[1],
                             r.adY[2] * r.adZ[0] - r.adY[0] * r.adZ[2],
                             r.adY[0] * r.adZ[1] - r.adY[1] * r.adZ[0]};
  r.isRightHanded = r.adX[0] * adCross[0] + r.adX[1] * adCross[1] + r.adX[2] * adCross[2] > 0;
}
