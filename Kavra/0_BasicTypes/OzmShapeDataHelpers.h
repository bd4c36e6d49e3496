#pragma once
// Small helpers that the shape data code, renderers and algorithms share: triangle normals, single
// precision normalising, inverse point transforms, tolerance tests, a scoped read lock on a growing-list
// BLOB, the summary of one part of a shape input, a three-double view of a property record and the angle
// functions of the tessellators.

#include "0_BasicTypes/OzmEngineHeap.h"
#include "3_Collections/OzmBLOBData.h"

#include <cstddef>
#include <cstdint>

class OzmGrowingListBool_c;
class OzmInputShape_c;
class OzmPropertyData_c;

// The normal (p1 - p0) x (p2 - p0), normalised on request; (0, 0, 0) when an edge from p0 has a squared
// length below 1e-5 x 1e-5 or the cross product's squared length is below 1e-40.
void OzmTriangleNormal(double *prOut, const double *p0, const double *p1, const double *p2, bool isNormalize);
// Normalises in place; a zero vector (or a NaN length) becomes (1, 0, 0).
void OzmVector3f_Normalize(float *pVector);
// The point (row vector, translation in elements 12-14) mapped by the inverse of the row-major matrix; a
// singular matrix (|determinant| <= 1e-60) maps every point to (0, 0, 0).
void OzmMatrix4_InverseTransformPointInPlace(double *prPoint, const double *prMatrix);
// The cofactor inverse; false and all zeros when |determinant| <= 1e-60.
bool OzmMatrix4_Invert(double *prOut, const double *prMatrix);
// b lies in [a - tolerance, a + tolerance] on every axis; NaN fails.
bool OzmVector3d_IsWithinTolerance(const double *a, const double *b, double rTolerance);

// A read lock on a growing list, released once: by Release or when the holder goes out of scope.
class OzmGrowingListBLOBLock_c
{
public:
  OzmGrowingListBLOBLock_c(OzmGrowingListBool_c *pList, int64_t nIndex, int64_t nCount);
  ~OzmGrowingListBLOBLock_c() { Release(); }
  OzmGrowingListBLOBLock_c(const OzmGrowingListBLOBLock_c &) = delete;
  OzmGrowingListBLOBLock_c &operator=(const OzmGrowingListBLOBLock_c &) = delete;

  const void *GetData() const { return m_pData; }
  void Release();

private:
  OzmGrowingListBool_c *m_pList = nullptr;
  const void *m_pData = nullptr;
};

// The summary of one part of a shape input, handed to plug-ins: fixed layout of 128 bytes.
struct OzmShapeInputInfo_s
{
  uint8_t isValid;
  uint8_t auReserved[3];
  int32_t iPart;
  int32_t nVertices, nPoints, nLines, nPolylines, nTriangles, nPolygons, nGisPolygons, nTetrahedra;
  int32_t nPolyhedra, nCellConnections, nSplineCurves, nSplineSurfaces;
  double arBoundingBox[6]; // the shape data's stored box: minimum x, y, z, maximum x, y, z
  double arOrigin[3];      // the padded minimum of the vertex box ("VertexRelativizedFloat" origin)
};
static_assert(sizeof(OzmShapeInputInfo_s) == 128);
static_assert(offsetof(OzmShapeInputInfo_s, nVertices) == 8 &&
              offsetof(OzmShapeInputInfo_s, arBoundingBox) == 56 &&
              offsetof(OzmShapeInputInfo_s, arOrigin) == 104);

// Fills the summary of a part: valid when the part exists and every part holds the connection's current
// data; otherwise zero counts, the empty box (1, 1, 1, 0, 0, 0) and the origin (0, 0, 0).
void OzmInputShape_GetShapeInputInfo(OzmInputShape_c *pInput, OzmShapeInputInfo_s *pOut, int32_t nPart);

// Three doubles per element of a property record: a Double record is read in place (pinned), any other
// through an owned converted copy of the values at 3i, 3i + 1, 3i + 2. Null for a missing or empty record.
class OzmR64x3PropertyView_c
{
public:
  explicit OzmR64x3PropertyView_c(const OzmPropertyData_c *pRecord);
  ~OzmR64x3PropertyView_c();
  OzmR64x3PropertyView_c(const OzmR64x3PropertyView_c &) = delete;
  OzmR64x3PropertyView_c &operator=(const OzmR64x3PropertyView_c &) = delete;

  const double *GetData() const { return m_prData; }
  bool IsOwnedCopy() const { return m_isOwnsCopy; }

private:
  OzmBLOBDataPinList m_lcPins{__FILE__, __LINE__};
  OzmEngineHeapPtr_t<double> m_pCopy;
  const double *m_prData = nullptr;
  bool m_isOwnsCopy = false;
};

// Cosine and sine of an angle brought into the positive range by adding 2 pi (as a float).
float OzmAngle_Cos(float rAngle);
float OzmAngle_Sin(float rAngle);
