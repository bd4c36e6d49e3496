#include "0_BasicTypes/OzmShapeDataHelpers.h"

#include "0_BasicTypes/OzmGeometry/OzmTx.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyConnection.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyData.h"
#include "0_BasicTypes/OzmShapeData.h"
#include "0_BasicTypes/OzmShapeDataBVH.h"
#include "2_Misc/OzmMem.h"
#include "3_Collections/OzmGrowingListBLOB.h"

#include <cmath>
#include <cstring>

void OzmTriangleNormal(double *prOut, const double *p0, const double *p1, const double *p2, bool isNormalize)
{
  const double e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  const double e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
  constexpr double rMinEdge2 = 1e-5 * 1e-5;
  if (e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2] < rMinEdge2 ||
      e2[0] * e2[0] + e2[1] * e2[1] + e2[2] * e2[2] < rMinEdge2) {
    prOut[0] = prOut[1] = prOut[2] = 0.0;
    return;
  }
  prOut[0] = e1[1] * e2[2] - e1[2] * e2[1];
  prOut[1] = e1[2] * e2[0] - e1[0] * e2[2];
  prOut[2] = e1[0] * e2[1] - e1[1] * e2[0];
  if (prOut[0] * prOut[0] + prOut[1] * prOut[1] + prOut[2] * prOut[2] < 1e-40) {
    prOut[0] = prOut[1] = prOut[2] = 0.0;
    return;
  }
  if (isNormalize) OzmVector3d_Normalize(prOut);
}

void OzmVector3f_Normalize(float *pVector)
{
  const float rLength =
      std::sqrt(pVector[0] * pVector[0] + pVector[1] * pVector[1] + pVector[2] * pVector[2]);
  if (rLength > 0) {
    const float rInverse = 1.0f / rLength;
    pVector[0] *= rInverse;
    pVector[1] *= rInverse;
    pVector[2] *= rInverse;
  } else {
    pVector[0] = 1;
    pVector[1] = 0;
    pVector[2] = 0;
  }
}

bool OzmMatrix4_Invert(double *prOut, const double *m)
{
  double a[16];
  a[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
         m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  a[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
         m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  a[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
         m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  a[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
          m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  a[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
         m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  a[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
         m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  a[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
         m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  a[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
          m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  a[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
         m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  a[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
         m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  a[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
          m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  a[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
          m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  a[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
         m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  a[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
         m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  a[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
          m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  a[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
          m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  const double rDeterminant = m[0] * a[0] + m[1] * a[4] + m[2] * a[8] + m[3] * a[12];
  if (!(std::fabs(rDeterminant) > 1e-60)) {
    for (int i = 0; i < 16; ++i)
      prOut[i] = 0.0;
    return false;
  }
  const double rInverse = 1.0 / rDeterminant;
  for (int i = 0; i < 16; ++i)
    prOut[i] = a[i] * rInverse;
  return true;
}

void OzmMatrix4_InverseTransformPointInPlace(double *p, const double *prMatrix)
{
  double m[16];
  OzmMatrix4_Invert(m, prMatrix);
  const double x = p[0], y = p[1], z = p[2];
  p[0] = x * m[0] + y * m[4] + z * m[8] + m[12];
  p[1] = x * m[1] + y * m[5] + z * m[9] + m[13];
  p[2] = x * m[2] + y * m[6] + z * m[10] + m[14];
}

bool OzmVector3d_IsWithinTolerance(const double *a, const double *b, double rTolerance)
{
  for (int c = 0; c < 3; ++c)
    if (!(b[c] >= a[c] - rTolerance && b[c] <= a[c] + rTolerance)) return false;
  return true;
}

// ---------------------------------------------------------------------------------------------------
// Growing-list read lock

OzmGrowingListBLOBLock_c::OzmGrowingListBLOBLock_c(OzmGrowingListBool_c *pList, int64_t nIndex,
                                                   int64_t nCount)
    : m_pList(pList)
{
  if (m_pList) m_pData = m_pList->GetReadLock(nIndex, nCount);
}

void OzmGrowingListBLOBLock_c::Release()
{
  if (!m_pData) return;
  m_pData = nullptr;
  m_pList->Unlock();
}

// ---------------------------------------------------------------------------------------------------
// Shape input summary

void OzmInputShape_GetShapeInputInfo(OzmInputShape_c *pInput, OzmShapeInputInfo_s *pOut, int32_t nPart)
{
  std::memset(pOut, 0, sizeof(*pOut));
  pOut->iPart = nPart;
  const OzmBB_c &rEmpty = OzmBB_c::GetEmptyBox();
  for (int a = 0; a < 3; ++a) {
    pOut->arBoundingBox[a] = rEmpty.arMin[a];
    pOut->arBoundingBox[3 + a] = rEmpty.arMax[a];
  }
  if (!pInput || nPart < 0 || nPart >= pInput->GetPartCount() || !pInput->IsDataCurrent()) return;
  OzmShapeDataBinary_c *pData = pInput->GetShapeData(nPart);
  if (!pData) return;
  pOut->nVertices = pData->GetVertexCount();
  pOut->nPoints = pData->GetPointCount();
  pOut->nLines = pData->GetLineCount();
  pOut->nPolylines = pData->GetPolylineCount();
  pOut->nTriangles = pData->GetTriangleCount();
  pOut->nPolygons = pData->GetPolygonCount();
  pOut->nGisPolygons = pData->GetGisPolygonCount();
  pOut->nTetrahedra = pData->GetTetrahedronCount();
  pOut->nPolyhedra = pData->GetPolyhedronCount();
  pOut->nCellConnections = pData->GetCellConnectionCount();
  pOut->nSplineCurves = pData->GetSplineCurveCount();
  pOut->nSplineSurfaces = pData->GetSplineSurfaceCount();
  for (int a = 0; a < 3; ++a) {
    pOut->arBoundingBox[a] = pData->cBoundingBox.arMin[a];
    pOut->arBoundingBox[3 + a] = pData->cBoundingBox.arMax[a];
  }
  double arMax[3], arPad[3];
  OzmShapeData_GetPaddedVertexBoundingBox(pData, pOut->arOrigin, arMax, arPad);
  pOut->isValid = 1;
}

// ---------------------------------------------------------------------------------------------------
// Three-double view

OzmR64x3PropertyView_c::OzmR64x3PropertyView_c(const OzmPropertyData_c *pRecord)
{
  if (pRecord && pRecord->GetType() == eOzmPropertyTypeDouble) {
    m_prData = static_cast<const double *>(OzmPropertyData_c::LockData(pRecord, m_lcPins));
    return;
  }
  m_isOwnsCopy = true;
  const int64_t n = OzmPropertyData_c::GetCount(pRecord);
  if (n <= 0) return;
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  const void *pValues = OzmPropertyData_c::LockData(pRecord, lcPins);
  m_pCopy.reset(static_cast<double *>(OzmMem_MallocFn((uint64_t)n * 3 * sizeof(double))));
  for (int64_t i = 0; i < 3 * n; ++i)
    m_pCopy.get()[i] = pRecord->GetValueR64(nullptr, pValues, i);
  m_prData = m_pCopy.get();
}

OzmR64x3PropertyView_c::~OzmR64x3PropertyView_c()
{
  m_pCopy.reset();
  m_lcPins.UnpinAll();
}

namespace {

// Adds 2 pi until the angle is not negative, or until adding no longer changes it.
float PositiveAngle(float rAngle)
{
  while (rAngle < 0.0f) {
    const float rNext = rAngle + 6.2831855f;
    if (rNext == rAngle) break;
    rAngle = rNext;
  }
  return rAngle;
}

} // namespace

float OzmAngle_Cos(float rAngle)
{
  rAngle = PositiveAngle(rAngle);
  return std::cos(rAngle);
}

float OzmAngle_Sin(float rAngle)
{
  rAngle = PositiveAngle(rAngle);
  return std::sin(rAngle);
}
