#include "0_BasicTypes/OzmScreenAnchor.h"

#include <cmath>
#include <cstring>

namespace {

OzmScreenDisplay_s g_oDisplay;
const int32_t c_nRenderCoordinateSystemDefault = 0;

double Length4(const double *p)
{
  return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2] + p[3] * p[3]);
}

double Dot3(const double *a, const double *b)
{
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

void OzmMatrix4x4_c::Invert(double *pOut, const double *m)
{
  // Cofactors from the 2x2 sub-determinants of the upper two and the lower two rows.
  const double s0 = m[0] * m[5] - m[4] * m[1];
  const double s1 = m[0] * m[6] - m[4] * m[2];
  const double s2 = m[0] * m[7] - m[4] * m[3];
  const double s3 = m[1] * m[6] - m[5] * m[2];
  const double s4 = m[1] * m[7] - m[5] * m[3];
  const double s5 = m[2] * m[7] - m[6] * m[3];
  const double c5 = m[10] * m[15] - m[14] * m[11];
  const double c4 = m[9] * m[15] - m[13] * m[11];
  const double c3 = m[9] * m[14] - m[13] * m[10];
  const double c2 = m[8] * m[15] - m[12] * m[11];
  const double c1 = m[8] * m[14] - m[12] * m[10];
  const double c0 = m[8] * m[13] - m[12] * m[9];
  const double rDet = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  if (!(std::fabs(rDet) > 1e-60)) {
    memset(pOut, 0, 16 * sizeof(double));
    return;
  }
  const double r = 1.0 / rDet;
  pOut[0] = (m[5] * c5 - m[6] * c4 + m[7] * c3) * r;
  pOut[1] = (-m[1] * c5 + m[2] * c4 - m[3] * c3) * r;
  pOut[2] = (m[13] * s5 - m[14] * s4 + m[15] * s3) * r;
  pOut[3] = (-m[9] * s5 + m[10] * s4 - m[11] * s3) * r;
  pOut[4] = (-m[4] * c5 + m[6] * c2 - m[7] * c1) * r;
  pOut[5] = (m[0] * c5 - m[2] * c2 + m[3] * c1) * r;
  pOut[6] = (-m[12] * s5 + m[14] * s2 - m[15] * s1) * r;
  pOut[7] = (m[8] * s5 - m[10] * s2 + m[11] * s1) * r;
  pOut[8] = (m[4] * c4 - m[5] * c2 + m[7] * c0) * r;
  pOut[9] = (-m[0] * c4 + m[1] * c2 - m[3] * c0) * r;
  pOut[10] = (m[12] * s4 - m[13] * s2 + m[15] * s0) * r;
  pOut[11] = (-m[8] * s4 + m[9] * s2 - m[11] * s0) * r;
  pOut[12] = (-m[4] * c3 + m[5] * c1 - m[6] * c0) * r;
  pOut[13] = (m[0] * c3 - m[1] * c1 + m[2] * c0) * r;
  pOut[14] = (-m[12] * s3 + m[13] * s1 - m[14] * s0) * r;
  pOut[15] = (m[8] * s3 - m[9] * s1 + m[10] * s0) * r;
}

void OzmMatrix4x4_c::InvertInPlace(double *pMatrix)
{
  double a[16];
  Invert(a, pMatrix);
  memcpy(pMatrix, a, sizeof(a));
}

void OzmMatrix4x4_c::Multiply(double *pOut, const double *pA, const double *pB)
{
  double a[16];
  for (int i = 0; i < 4; ++i)
    TransformVector4(a + 4 * i, pA, pB + 4 * i);
  memcpy(pOut, a, sizeof(a));
}

void OzmMatrix4x4_c::TransformVector4(double *pOut, const double *m, const double *v)
{
  double a[4];
  for (int j = 0; j < 4; ++j)
    a[j] = v[0] * m[j] + v[1] * m[4 + j] + v[2] * m[8 + j] + v[3] * m[12 + j];
  memcpy(pOut, a, sizeof(a));
}

void OzmScreenAnchor_SetDisplay(const OzmScreenDisplay_s &rDisplay)
{
  g_oDisplay = rDisplay;
}

const OzmScreenDisplay_s &OzmScreenAnchor_GetDisplay()
{
  return g_oDisplay;
}

const int32_t *OzmRenderCoordinateSystem_GetDefault()
{
  return &c_nRenderCoordinateSystemDefault;
}

float OzmScreenUnits_ToViewportHeightFraction(int32_t eUnits, const int32_t *pnViewport, float rX)
{
  const float h = (float)pnViewport[3] - (float)pnViewport[1];
  switch (eUnits) {
  case eOzmScreenUnitsViewportAspectRatioDependent:
  case eOzmScreenUnitsViewportAspectRatioIndependent:
    return rX;
  case eOzmScreenUnitsPoint:
    return h > 0 ? (float)g_oDisplay.nDotsPerInch / (h * 72.0f) * rX : 0.0f;
  case eOzmScreenUnitsPixel:
    return h > 0 ? rX / h : 0.0f;
  case eOzmScreenUnitsMillimeters:
    return h > 0 ? g_oDisplay.rPixelsPerMillimeter / h * rX : 0.0f;
  default:
    return 0.0f;
  }
}

bool OzmScreenAnchor_UnProject(double rWindowX, double rWindowY, double rDepth, const double *pModelview,
                               const double *pProjection, const int32_t *pnViewport, double *pWorld)
{
  const double w = (double)pnViewport[2] - pnViewport[0], h = (double)pnViewport[3] - pnViewport[1];
  if (!(w > 0) || !(h > 0)) return false;
  double aCombined[16], aInverse[16];
  OzmMatrix4x4_c::Multiply(aCombined, pProjection, pModelview); // modelview, then projection
  OzmMatrix4x4_c::Invert(aInverse, aCombined);
  const double v[4] = {(rWindowX - pnViewport[0]) / w * 2.0 - 1.0, (rWindowY - pnViewport[1]) / h * 2.0 - 1.0,
                       rDepth * 2.0 - 1.0, 1.0};
  double p[4];
  OzmMatrix4x4_c::TransformVector4(p, aInverse, v);
  if (p[3] == 0.0) return false;
  for (int i = 0; i < 3; ++i)
    pWorld[i] = p[i] / p[3];
  return true;
}

void OzmScreenAnchor_ToWorldWithViewport(double *M, bool isPositionOnScreen, bool isSizeOnScreen,
                                         int32_t ePositionUnits, int32_t eSizeUnits, bool isFaceViewer,
                                         const double *MV, const double *P, float rScale,
                                         const int32_t *pnViewport)
{
  if (!isPositionOnScreen && !isSizeOnScreen && !isFaceViewer) return;
  if (!std::isfinite(P[0])) return;
  const double rHeight = (double)pnViewport[3] - pnViewport[1];
  const double rWidth = (double)pnViewport[2] - pnViewport[0];
  if (!(rHeight > 0)) return; // a viewport without height places nothing
  const double rAspect = std::fmax(0.0, rWidth) / std::fmax(0.0, rHeight);
  double aModelview[16];
  memcpy(aModelview, MV, sizeof(aModelview));

  if (isPositionOnScreen) {
    double sx = M[12], sy = M[13];
    if (ePositionUnits != eOzmScreenUnitsPixel) {
      const double f = OzmScreenUnits_ToViewportHeightFraction(ePositionUnits, pnViewport, 1.0f) * rHeight;
      sx *= f;
      sy *= f;
      if (ePositionUnits == eOzmScreenUnitsViewportAspectRatioIndependent) sx *= rAspect;
    }
    double aNear[3], aFar[3];
    const double rX = pnViewport[0] + sx, rY = pnViewport[1] + sy;
    if (OzmScreenAnchor_UnProject(rX, rY, 0.0, aModelview, P, pnViewport, aNear) &&
        OzmScreenAnchor_UnProject(rX, rY, 1.0, aModelview, P, pnViewport, aFar)) {
      double aInverse[16];
      OzmMatrix4x4_c::Invert(aInverse, aModelview);
      const double *E = aInverse + 12, *A = aInverse + 8;
      const double aNearE[3] = {aNear[0] - E[0], aNear[1] - E[1], aNear[2] - E[2]};
      const double aFarE[3] = {aFar[0] - E[0], aFar[1] - E[1], aFar[2] - E[2]};
      const double dn = -Dot3(aNearE, A), df = -Dot3(aFarE, A);
      const double rMinDepth = 2.0 * df / 10000.0;
      double aPosition[3];
      if (dn < df) {
        const double d = std::fmax(M[14], rMinDepth);
        const double t = (d - dn) / (df - dn);
        const double rRow2 = Length4(M + 8), rLimit = df / 10000.0;
        if (t > 0 && t < 1 && rRow2 < rLimit && rRow2 > 0)
          for (int i = 8; i < 12; ++i)
            M[i] *= rLimit / rRow2;
        for (int i = 0; i < 3; ++i)
          aPosition[i] = aNear[i] + (aFar[i] - aNear[i]) * t;
      } else {
        const double d = std::fmax(M[14], rMinDepth);
        for (int i = 0; i < 3; ++i)
          aPosition[i] = E[i] - A[i] * d;
      }
      M[12] = aPosition[0];
      M[13] = aPosition[1];
      M[14] = aPosition[2];
    }
  }

  // Orientation: undo the view's rotation and scaling (facing the viewer) or only its scaling.
  double R[16] = {};
  if (isSizeOnScreen && !isFaceViewer && !isPositionOnScreen) {
    R[0] = Length4(aModelview);
    R[5] = Length4(aModelview + 4);
    R[10] = Length4(aModelview + 8);
  } else
    memcpy(R, aModelview, 12 * sizeof(double));
  R[15] = 1.0;
  double aRow3[4];
  memcpy(aRow3, M + 12, sizeof(aRow3));
  memset(M + 12, 0, sizeof(aRow3));
  double aInverseR[16];
  OzmMatrix4x4_c::Invert(aInverseR, R);
  OzmMatrix4x4_c::Multiply(M, aInverseR, M);
  memcpy(M + 12, aRow3, sizeof(aRow3));

  if (!isSizeOnScreen) return;
  double e[4];
  OzmMatrix4x4_c::TransformVector4(e, aModelview, M + 12);
  const double w = e[0] * P[3] + e[1] * P[7] + e[2] * P[11] + e[3] * P[15];
  const double n = Length4(P + 4);
  const double s = n > 1e-20 ? w / n * rScale : 0.0;
  const double f = s * OzmScreenUnits_ToViewportHeightFraction(eSizeUnits, pnViewport, 1.0f) * 2.0;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      M[4 * r + c] *= f;
  if (eSizeUnits == eOzmScreenUnitsViewportAspectRatioIndependent)
    for (int c = 0; c < 4; ++c)
      M[c] *= rAspect;
}

void OzmScreenAnchor_ToWorld(double *pItemMatrix, bool isPositionOnScreen, bool isSizeOnScreen,
                             int32_t ePositionUnits, int32_t eSizeUnits, bool isFaceViewer,
                             const OzmScreenAnchorView_s &rView)
{
  const int32_t anViewport[4] = {rView.anViewport[0], rView.anViewport[1],
                                 rView.anViewport[0] + rView.anViewport[2],
                                 rView.anViewport[1] + rView.anViewport[3]};
  OzmScreenAnchor_ToWorldWithViewport(pItemMatrix, isPositionOnScreen, isSizeOnScreen, ePositionUnits,
                                      eSizeUnits, isFaceViewer, rView.adModelview, rView.adProjection, 1.0f,
                                      anViewport);
}
