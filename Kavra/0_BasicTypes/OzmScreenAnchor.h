#pragma once
// Double-precision 4x4 matrices and the placement of items anchored to the screen (labels, icons, legends,
// manipulators): a position in screen units from the viewport corner at a depth, a size in screen units,
// and optionally facing the viewer, turned into an ordinary world transform once per view and frame.
//
// Matrices are 16 doubles in OpenGL order; a point is the row vector (x, y, z, w) transformed as vector
// times matrix, so elements 12 to 14 hold the translation and 0-3, 4-7, 8-11 are the three axis rows.
// Viewports are x0, y0, x1, y1 in window pixels with the origin at the bottom left.
//
// Pure functions; the display constants are one process-wide record set on the main thread.

#include <cstdint>

class OzmMatrix4x4_c
{
public:
  // out := inverse of in (out must not be in); all zeros when |determinant| <= 1e-60.
  static void Invert(double *pOut, const double *pIn);
  static void InvertInPlace(double *pMatrix);
  // out := b times a (each row of b transformed by a); out may be a or b.
  static void Multiply(double *pOut, const double *pA, const double *pB);
  // out := v times m for a 4-component row vector; out may be v.
  static void TransformVector4(double *pOut, const double *pMatrix, const double *pVector);
};

// The values of OzmScreenUnits.
enum : int32_t
{
  eOzmScreenUnitsViewportAspectRatioDependent = 0,
  eOzmScreenUnitsViewportAspectRatioIndependent = 1,
  eOzmScreenUnitsPoint = 2,
  eOzmScreenUnitsPixel = 3,
  eOzmScreenUnitsMillimeters = 4,
};

// The display constants of the rendering configuration. Until it exists they are those of a 96 dpi screen;
// the rendering configuration sets them.
struct OzmScreenDisplay_s
{
  int32_t nDotsPerInch = 96;
  float rPixelsPerMillimeter = 96.0f / 25.4f;
};
void OzmScreenAnchor_SetDisplay(const OzmScreenDisplay_s &rDisplay);
const OzmScreenDisplay_s &OzmScreenAnchor_GetDisplay();

// x in the units as a fraction of the viewport height (0 for unknown units or a viewport without height).
float OzmScreenUnits_ToViewportHeightFraction(int32_t eUnits, const int32_t *pnViewport, float rX);

// The default of every member of kind OzmRenderCoordinateSystem: 0 (scene).
const int32_t *OzmRenderCoordinateSystem_GetDefault();

// Turns the item matrix (in and out) into a world transform for one view. Nothing happens when none of
// the three switches is set, when the projection's first element is not finite, or when the viewport has
// no height.
void OzmScreenAnchor_ToWorldWithViewport(double *pItemMatrix, bool isPositionOnScreen, bool isSizeOnScreen,
                                         int32_t ePositionUnits, int32_t eSizeUnits, bool isFaceViewer,
                                         const double *pModelview, const double *pProjection, float rScale,
                                         const int32_t *pnViewport);

// What a view hands to the placement: its viewport (x, y, width, height) and its two matrices.
struct OzmScreenAnchorView_s
{
  int32_t anViewport[4];
  double adModelview[16];
  double adProjection[16];
};
void OzmScreenAnchor_ToWorld(double *pItemMatrix, bool isPositionOnScreen, bool isSizeOnScreen,
                             int32_t ePositionUnits, int32_t eSizeUnits, bool isFaceViewer,
                             const OzmScreenAnchorView_s &rView);

// The window point (x, y, depth 0 to 1) back in world coordinates, as gluUnProject does; false when the
// combined matrix cannot be inverted or the point lies at infinity.
bool OzmScreenAnchor_UnProject(double rWindowX, double rWindowY, double rDepth, const double *pModelview,
                               const double *pProjection, const int32_t *pnViewport, double *pWorld);
