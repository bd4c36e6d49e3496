#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapeFixedSizeElement.h"

#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapeElementAccess.h"
#include "0_BasicTypes/OzmShapeData.h"

using namespace OzmShapeElementAccess;

template <int32_t N> const char *OzmShapeFixedSizeElement_tc<N>::GetRoleName()
{
  static const char *const s_aszNames[] = {"Point", "Line", "Triangle", "Tetrahedron"};
  return s_aszNames[N - 1];
}

template <int32_t N> int32_t OzmShapeFixedSizeElement_tc<N>::StaticGetCount(OzmShapeDataBase_c *pData)
{
  switch (N) {
  case 1:
    return pData->GetPointCount();
  case 2:
    return pData->GetLineCount();
  case 3:
    return pData->GetTriangleCount();
  default:
    return pData->GetTetrahedronCount();
  }
}

template <int32_t N>
bool OzmShapeFixedSizeElement_tc<N>::StaticGetVertexIndices(int32_t *pnOut, OzmShapeDataBase_c *pData,
                                                            int32_t nElement)
{
  if (nElement < 0 || nElement >= StaticGetCount(pData)) return false;
  if (N == 1 && pData->eImplicitTopology == eOzmImplicitTopologyPoints) {
    pnOut[0] = nElement;
    return true;
  }
  const OzmShapePrimitiveCache_s &c = pData->GetPrimitives();
  const int32_t *pn = N == 1 ? c.pnPoint : N == 2 ? c.pnLine : N == 3 ? c.pnTriangle : c.pnTetrahedron;
  const int32_t nCount = N == 1 ? c.nPoint : N == 2 ? c.nLine : N == 3 ? c.nTriangle : c.nTetrahedron;
  if (!pn || nElement >= nCount) return false;
  for (int32_t i = 0; i < N; ++i)
    pnOut[i] = pn[(int64_t)nElement * N + i];
  return true;
}

template <int32_t N>
void OzmShapeFixedSizeElement_tc<N>::StaticGetBoundingBox(OzmBB_c *pBox, OzmShapeDataBase_c *pData,
                                                          int32_t nElement)
{
  pBox->SetEmpty();
  int32_t an[N];
  if (!StaticGetVertexIndices(an, pData, nElement)) return;
  for (int32_t i = 0; i < N; ++i)
    AddVertex(pBox, pData, an[i]);
}

template <int32_t N>
void OzmShapeFixedSizeElement_tc<N>::StaticMarkUsedVertices(uint8_t *pBits, int32_t nBits,
                                                            OzmShapeDataBase_c *pData, int32_t nElement)
{
  if (N == 1 && pData->eImplicitTopology == eOzmImplicitTopologyPoints) {
    const int32_t nCount = pData->GetVertexCount();
    for (int32_t v = nElement < 0 ? 0 : nElement; v < (nElement < 0 ? nCount : nElement + 1) && v < nCount;
         ++v)
      SetBit(pBits, nBits, v);
    return;
  }
  int64_t nValues = 0;
  const int32_t *pn = ReadInt32(pData, GetRoleName(), &nValues);
  if (!pn) return;
  const int64_t nFirst = nElement < 0 ? 0 : (int64_t)nElement * N;
  const int64_t nEnd = nElement < 0 ? nValues : nFirst + N;
  for (int64_t i = nFirst; i < nEnd && i < nValues; ++i)
    SetBit(pBits, nBits, pn[i]);
}

template <int32_t N>
void OzmShapeFixedSizeElement_tc<N>::StaticRemapVertices(OzmShapeDataBase_c *pData, const int32_t *pnTable,
                                                         int32_t nTable)
{
  RemapInt32(pData, GetRoleName(), pnTable, nTable);
}

template class OzmShapeFixedSizeElement_tc<1>;
template class OzmShapeFixedSizeElement_tc<2>;
template class OzmShapeFixedSizeElement_tc<3>;
template class OzmShapeFixedSizeElement_tc<4>;

int32_t OzmShapeTriangle_lc::StaticGetVertices(double *prOut, OzmShapeDataBase_c *pData, int32_t nTriangle,
                                               int32_t *pnIndices)
{
  int32_t an[3];
  if (!StaticGetVertexIndices(an, pData, nTriangle)) return 0;
  const OzmShapePrimitiveCache_s &c = pData->GetPrimitives();
  for (int32_t k = 0; k < 3; ++k) {
    if (pnIndices) pnIndices[k] = an[k];
    if (!c.prVertex || an[k] < 0 || an[k] >= c.nVertex) return 0;
    for (int32_t d = 0; d < 3; ++d)
      prOut[3 * k + d] = c.prVertex[3 * (int64_t)an[k] + d];
  }
  return 3;
}

namespace {

// n = (P1 - P0) x (P2 - P0); false when |n|^2 is below 1e-5 x 1e-5.
bool TrianglePlane(double *prNormal, const double *p)
{
  const double e1[3] = {p[3] - p[0], p[4] - p[1], p[5] - p[2]};
  const double e2[3] = {p[6] - p[0], p[7] - p[1], p[8] - p[2]};
  prNormal[0] = e1[1] * e2[2] - e1[2] * e2[1];
  prNormal[1] = e1[2] * e2[0] - e1[0] * e2[2];
  prNormal[2] = e1[0] * e2[1] - e1[1] * e2[0];
  return !(prNormal[0] * prNormal[0] + prNormal[1] * prNormal[1] + prNormal[2] * prNormal[2] < 1e-5 * 1e-5);
}

// Whether some corner of pCorners lies below (nSide -1) or above (+1) the plane through pPlane[0..2].
bool AnyOnSide(const double *pCorners, const double *pPlane, const double *prNormal, int nSide)
{
  for (int k = 0; k < 3; ++k) {
    const double r = (pCorners[3 * k] - pPlane[0]) * prNormal[0] +
                     (pCorners[3 * k + 1] - pPlane[1]) * prNormal[1] +
                     (pCorners[3 * k + 2] - pPlane[2]) * prNormal[2];
    if (nSide < 0 ? r < -1e-8 : r > 1e-8) return true;
  }
  return false;
}

} // namespace

void OzmShapeTriangle_lc::StaticComparePlaneSides(bool *pisA, bool *pisB, OzmShapeDataBase_c *pData,
                                                  int32_t nA, int32_t nB)
{
  double arA[9], arB[9], arNA[3], arNB[3];
  const bool isA = StaticGetVertices(arA, pData, nA) == 3 && TrianglePlane(arNA, arA);
  const bool isB = StaticGetVertices(arB, pData, nB) == 3 && TrianglePlane(arNB, arB);
  if (!isA || !isB) {
    *pisA = *pisB = true;
    return;
  }
  *pisA = !(AnyOnSide(arB, arA, arNA, -1) && AnyOnSide(arA, arB, arNB, +1));
  *pisB = !AnyOnSide(arA, arB, arNB, -1) || !AnyOnSide(arB, arA, arNA, +1);
}
