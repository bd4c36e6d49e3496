#include "0_BasicTypes/OzmShapeDataCells.h"

#include "0_BasicTypes/OzmBB.h"
#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapeFixedSizeElement.h"
#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapePolygon.h"
#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapePolyhedron.h"
#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapePolyline.h"
#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapeSpline.h"
#include "0_BasicTypes/OzmShapeData.h"
#include "0_BasicTypes/OzmShapeDataBVH.h"
#include "0_BasicTypes/OzmShapeDataTrace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double c_rSamePosition = 5e-6;

bool IsSamePosition(const double *a, const double *b)
{
  for (int c = 0; c < 3; ++c)
    if (!(std::fabs(a[c] - b[c]) <= c_rSamePosition)) return false;
  return true;
}

// The polyhedron count of the layouts that have polyhedra; 0 for the others.
int32_t CellCount(OzmShapeDataBase_c *pData)
{
  if (pData->eImplicitTopology != eOzmImplicitTopologyNone &&
      pData->eImplicitTopology != eOzmImplicitTopologyCubeGrid)
    return 0;
  return pData->GetPolyhedronCount();
}

void Orient(OzmTempTetrahedron_s *p)
{
  if (OzmTempTetrahedron_GetSignedVolume(*p) >= 0) return;
  for (int c = 0; c < 3; ++c)
    std::swap(p->arCorner[c], p->arCorner[3 + c]);
  std::swap(p->anVertex[0], p->anVertex[1]);
}

} // namespace

double OzmTempTetrahedron_GetSignedVolume(const OzmTempTetrahedron_s &t)
{
  const double *c = t.arCorner;
  const double a[3] = {c[3] - c[0], c[4] - c[1], c[5] - c[2]};
  const double b[3] = {c[6] - c[0], c[7] - c[1], c[8] - c[2]};
  const double d[3] = {c[9] - c[0], c[10] - c[1], c[11] - c[2]};
  return ((a[1] * b[2] - a[2] * b[1]) * d[0] + (a[2] * b[0] - a[0] * b[2]) * d[1] +
          (a[0] * b[1] - a[1] * b[0]) * d[2]) /
         6.0;
}

const std::vector<OzmTempTetrahedron_s> &OzmTempTetrahedronList_c::Get(OzmShapeDataBase_c *pData,
                                                                       int32_t nPolyhedron)
{
  if (nPolyhedron == m_nPolyhedron) return m_lTetrahedra;
  m_lTetrahedra.clear();
  m_nPolyhedron = nPolyhedron;
  const OzmShapePrimitiveCache_s &c = pData->GetPrimitives();
  if (nPolyhedron < 0 || nPolyhedron >= c.nPolyhedron) return m_lTetrahedra;

  if (pData->eImplicitTopology == eOzmImplicitTopologyCubeGrid) {
    if (!c.pnCubeGridIndex || nPolyhedron >= c.nCubeGridIndex || !c.pnCubeGridVertex || !c.prVertex)
      return m_lTetrahedra;
    const int64_t nFirst = c.pnCubeGridIndex[nPolyhedron];
    if (nFirst < 0 || nFirst + 8 > c.nCubeGridVertex) return m_lTetrahedra;
    int32_t anCorner[8];
    for (int q = 0; q < 8; ++q) {
      anCorner[q] = c.pnCubeGridVertex[nFirst + q];
      if (anCorner[q] < 0 || anCorner[q] >= c.nVertex) return m_lTetrahedra;
    }
    static const int s_aanTetrahedra[6][4] = {{0, 1, 4, 2}, {1, 2, 6, 4}, {1, 6, 5, 4},
                                              {7, 5, 3, 6}, {6, 3, 1, 5}, {6, 3, 2, 1}};
    for (const auto &an : s_aanTetrahedra) {
      OzmTempTetrahedron_s t;
      for (int k = 0; k < 4; ++k) {
        t.anVertex[k] = anCorner[an[k]];
        std::memcpy(t.arCorner + 3 * k, c.prVertex + 3 * (int64_t)t.anVertex[k], 3 * sizeof(double));
      }
      Orient(&t);
      m_lTetrahedra.push_back(t);
    }
    return m_lTetrahedra;
  }

  // General layout: a fan of the face triangles towards the pivot, or towards the first vertex met.
  const bool isPivot =
      c.prPolyhedronPivotVertex && nPolyhedron < pData->GetPropertyDataElementCount("PolyhedronPivotVertex");
  double arApex[3] = {0, 0, 0};
  int32_t nApex = -1;
  bool isApexSet = false;
  if (isPivot) {
    std::memcpy(arApex, c.prPolyhedronPivotVertex + 3 * (int64_t)nPolyhedron, sizeof(arApex));
    isApexSet = true;
  }
  const int32_t nFaces = OzmShapePolyhedron_c::StaticGetPolygonCount(pData, nPolyhedron);
  for (int32_t f = 0; f < nFaces; ++f) {
    const int32_t nPolygon = OzmShapePolyhedron_c::StaticGetPolygon(pData, nPolyhedron, f);
    const int32_t nTriangles = OzmShapePolygon_c::StaticGetTriangleCount(pData, nPolygon);
    for (int32_t t = 0; t < nTriangles; ++t) {
      double ar[9];
      int32_t an[3];
      if (OzmShapePolygon_c::StaticGetTriangle(ar, pData, nPolygon, t, an) != 3) continue;
      if (!isApexSet) {
        std::memcpy(arApex, ar, sizeof(arApex));
        nApex = an[0];
        isApexSet = true;
      }
      bool isSkip = false;
      for (int k = 0; k < 3 && !isSkip; ++k)
        isSkip = isPivot ? IsSamePosition(ar + 3 * k, arApex) : an[k] == nApex;
      if (isSkip) continue;
      OzmTempTetrahedron_s o;
      std::memcpy(o.arCorner, ar, sizeof(ar));
      std::memcpy(o.arCorner + 9, arApex, sizeof(arApex));
      o.anVertex[0] = an[0];
      o.anVertex[1] = an[1];
      o.anVertex[2] = an[2];
      o.anVertex[3] = isPivot ? -1 : nApex;
      Orient(&o);
      m_lTetrahedra.push_back(o);
    }
  }
  return m_lTetrahedra;
}

bool OzmShapeData_GetPolyhedronFirstVertex(OzmShapeDataBase_c *pData, int32_t nPolyhedron, double *prOut,
                                           int32_t *pnVertex)
{
  prOut[0] = prOut[1] = prOut[2] = 0.0;
  if (pnVertex) *pnVertex = -1;
  const int32_t nFaces = OzmShapePolyhedron_c::StaticGetPolygonCount(pData, nPolyhedron);
  for (int32_t f = 0; f < nFaces; ++f) {
    const int32_t nPolygon = OzmShapePolyhedron_c::StaticGetPolygon(pData, nPolyhedron, f);
    if (OzmShapePolygon_c::StaticGetTriangleCount(pData, nPolygon) <= 0) continue;
    double ar[9];
    int32_t an[3];
    if (OzmShapePolygon_c::StaticGetTriangle(ar, pData, nPolygon, 0, an) != 3) continue;
    std::memcpy(prOut, ar, 3 * sizeof(double));
    if (pnVertex) *pnVertex = an[0];
    return true;
  }
  return false;
}

void OzmShapeData_CreatePolyhedronPivotVertices(OzmShapeDataBase_c *pData)
{
  const int32_t n = CellCount(pData);
  if (n <= 0) {
    pData->RemovePropertyData("PolyhedronPivotVertex");
    return;
  }
  OzmPropertyData_c *p = pData->GetOrCreatePropertyData("PolyhedronPivotVertex", 1);
  p->Initialize(eOzmPropertyTypeDouble, eOzmGeometricInterpretationNone, n, 3, 1, 1, true);
  p->SetCount(n);
  std::vector<double> lr((size_t)n * 3, 0.0);
  pData->LockPrimitiveData(nullptr);
  for (int32_t i = 0; i < n; ++i)
    OzmShapeData_GetPolyhedronFirstVertex(pData, i, lr.data() + 3 * (size_t)i, nullptr);
  pData->UnlockPrimitiveData();
  for (size_t k = 0; k < lr.size(); ++k)
    p->SetValueR64(nullptr, (int64_t)k, lr[k]);
}

bool OzmShapeData_GetPolyhedronCenter(OzmShapeDataBase_c *pData, int32_t nPolyhedron, double *prOut,
                                      OzmTempTetrahedronList_c *pList)
{
  const std::vector<OzmTempTetrahedron_s> &l = pList->Get(pData, nPolyhedron);
  if (l.empty()) return false;
  double arSum[3] = {0, 0, 0}, rTotal = 0.0;
  for (const OzmTempTetrahedron_s &t : l) {
    const double v = std::fabs(OzmTempTetrahedron_GetSignedVolume(t));
    if (!(v > 0)) continue;
    for (int c = 0; c < 3; ++c)
      arSum[c] += v * (t.arCorner[c] + t.arCorner[3 + c] + t.arCorner[6 + c] + t.arCorner[9 + c]);
    rTotal += v;
  }
  if (std::fabs(rTotal) > 1e-18) {
    for (int c = 0; c < 3; ++c)
      prOut[c] = arSum[c] / (4 * rTotal);
    return true;
  }
  std::vector<const double *> lpDistinct;
  for (const OzmTempTetrahedron_s &t : l)
    for (int k = 0; k < 4; ++k) {
      const double *p = t.arCorner + 3 * k;
      if (std::none_of(lpDistinct.begin(), lpDistinct.end(),
                       [p](const double *q) { return IsSamePosition(p, q); }))
        lpDistinct.push_back(p);
    }
  prOut[0] = prOut[1] = prOut[2] = 0.0;
  for (const double *p : lpDistinct)
    for (int c = 0; c < 3; ++c)
      prOut[c] += p[c];
  for (int c = 0; c < 3; ++c)
    prOut[c] /= (double)lpDistinct.size();
  return true;
}

bool OzmShapeData_HasCellCenterData(OzmShapeDataBase_c *pData)
{
  if (pData->eImplicitTopology != eOzmImplicitTopologyNone &&
      pData->eImplicitTopology != eOzmImplicitTopologyCubeGrid)
    return true;
  if (pData->eImplicitTopology == eOzmImplicitTopologyNone &&
      !pData->GetPropertyData("PolyhedronIndexAndCount"))
    return true;
  const int32_t n = CellCount(pData);
  return n == 0 || pData->GetPropertyDataElementCount("CellCenterVertex") == n;
}

void OzmShapeData_CreateCellCenterData(OzmShapeDataBase_c *pData)
{
  const int32_t n = CellCount(pData);
  if (n <= 0) return;
  OzmPropertyData_c *pcVertex = pData->GetOrCreatePropertyData("CellCenterVertex", 1);
  OzmPropertyData_c *pcPoint = pData->GetOrCreatePropertyData("CellCenterPoint", 1);
  if (pcVertex->GetCount() > 0) return;
  std::vector<double> lrCenters((size_t)n * 3, 0.0);
  std::vector<int32_t> lnPoints;
  OzmTempTetrahedronList_c oList;
  pData->LockPrimitiveData(nullptr);
  for (int32_t i = 0; i < n; ++i)
    if (OzmShapeData_GetPolyhedronCenter(pData, i, lrCenters.data() + 3 * (size_t)i, &oList))
      lnPoints.push_back(i);
  pData->UnlockPrimitiveData();
  pcVertex->Initialize(eOzmPropertyTypeDouble, eOzmGeometricInterpretationNone, n, 3, 1, 1, true);
  pcVertex->SetCount(n);
  for (size_t k = 0; k < lrCenters.size(); ++k)
    pcVertex->SetValueR64(nullptr, (int64_t)k, lrCenters[k]);
  pcPoint->Initialize(eOzmPropertyTypeInt32, eOzmGeometricInterpretationNone, (int32_t)lnPoints.size(), 1, 1,
                      1, true);
  pcPoint->SetCount((int32_t)lnPoints.size());
  for (size_t k = 0; k < lnPoints.size(); ++k)
    pcPoint->SetValueR64(nullptr, (int64_t)k, lnPoints[k]);
}

void OzmShapeData_RemoveCellCenterData(OzmShapeDataBase_c *pData)
{
  for (const char *sz : {"CellCenterVertex", "CellCenterPoint", "BVHCellCenterNode", "BVHCellCenterLeafNode",
                         "BVHCellCenterPrimitiveList", "BVHCellCenterBBMin", "BVHCellCenterBBMax"})
    pData->RemovePropertyData(sz);
}

void OzmShapeData_MarkUsedVertices(OzmShapeDataBase_c *pData, std::vector<uint8_t> *pBits)
{
  const int32_t n = pData->GetVertexCount();
  pBits->assign(((size_t)std::max(n, 0) + 7) / 8, 0);
  if (n <= 0) return;
  uint8_t *pu = pBits->data();
  switch (pData->GetHighestPrimitiveKind(false)) {
  case eOzmGeometricInterpretationPoint:
    OzmShapePoint_lc::StaticMarkUsedVertices(pu, n, pData, -1);
    break;
  case eOzmGeometricInterpretationLine:
    OzmShapeLine_lc::StaticMarkUsedVertices(pu, n, pData, -1);
    break;
  case eOzmGeometricInterpretationPolyline:
    OzmShapePolyline_c::StaticMarkUsedVertices(pu, n, pData, -1);
    break;
  case eOzmGeometricInterpretationTriangle:
    OzmShapeTriangle_lc::StaticMarkUsedVertices(pu, n, pData, -1);
    break;
  case eOzmGeometricInterpretationPolygon:
    OzmShapePolygon_c::StaticMarkUsedVertices(pu, n, pData, -1);
    break;
  case eOzmGeometricInterpretationGisPolygon:
    OzmShapeGisPolygon_c::StaticMarkUsedVertices(pu, n, pData, -1);
    break;
  case eOzmGeometricInterpretationTetrahedron:
    OzmShapeTetrahedron_lc::StaticMarkUsedVertices(pu, n, pData, -1);
    break;
  case eOzmGeometricInterpretationPolyhedron: {
    // The corners of the cells' faces.
    pData->LockPrimitiveData(nullptr);
    const int32_t nCells = pData->GetPolyhedronCount();
    for (int32_t i = 0; i < nCells; ++i) {
      const int32_t nFaces = OzmShapePolyhedron_c::StaticGetPolygonCount(pData, i);
      for (int32_t f = 0; f < nFaces; ++f) {
        const int32_t nPolygon = OzmShapePolyhedron_c::StaticGetPolygon(pData, i, f);
        const int32_t nTriangles = OzmShapePolygon_c::StaticGetTriangleCount(pData, nPolygon);
        for (int32_t t = 0; t < nTriangles; ++t) {
          int32_t an[3];
          if (OzmShapePolygon_c::StaticGetTriangle(nullptr, pData, nPolygon, t, an) != 3) continue;
          for (int32_t v : an)
            if (v >= 0 && v < n) pu[v >> 3] |= (uint8_t)(1u << (v & 7));
        }
      }
    }
    pData->UnlockPrimitiveData();
    break;
  }
  case eOzmGeometricInterpretationSplineCurve:
    OzmShapeSplineCurve_c::StaticMarkUsedVertices(pu, n, pData, -1);
    break;
  case eOzmGeometricInterpretationSplineSurface:
    OzmShapeSplineSurface_c::StaticMarkUsedVertices(pu, n, pData, -1);
    break;
  default:
    break;
  }
}

void OzmShapeData_GetUsedVertexBB(OzmShapeDataBase_c *pData, OzmBB_c *pBox, bool isUVW)
{
  if (pData->eImplicitTopology == eOzmImplicitTopologyHeightmap) {
    OzmPropertyData_c *pcHeight = pData->GetPropertyData("Height");
    if (!pcHeight) return;
    OzmPropertyData_c::UpdateValueRanges(pcHeight);
    const double rMin = pcHeight->GetActualMin(0), rMax = pcHeight->GetActualMax(0);
    if (rMin == pcHeight->GetUndefinedValueAsDouble()) {
      const double arMin[3] = {-1, -1, 0}, arMax[3] = {1, 1, 0};
      pBox->SetMinMax(arMin, arMax);
      return;
    }
    const double arFar[3] = {1e300, 1e300, 1e300}, arNear[3] = {-1e300, -1e300, -1e300};
    pBox->SetMinMax(arFar, arNear);
    const int32_t nW = pData->cHeightmapSize[0], nH = pData->cHeightmapSize[1];
    for (int q = 0; q < 8; ++q) {
      const double c = (q & 1) ? nW - 1 : 0, r = (q & 2) ? nH - 1 : 0, h = (q & 4) ? rMin : rMax;
      double p[3];
      for (int a = 0; a < 3; ++a)
        p[a] = pData->cHeightmapOrigin[a] + c * pData->cHeightmapUnitStepI[a] +
               r * pData->cHeightmapUnitStepJ[a] + h * pData->cHeightmapUnitStepK[a];
      for (int a = 0; a < 3; ++a) {
        pBox->arMin[a] = std::min(pBox->arMin[a], p[a]);
        pBox->arMax[a] = std::max(pBox->arMax[a], p[a]);
      }
    }
    pBox->arMin[2] = rMin;
    pBox->arMax[2] = rMax;
    return;
  }
  OzmPropertyData_c *pcPositions = pData->GetPropertyData(isUVW ? "VertexUVW" : "Vertex");
  if (pData->isAssumeAllVerticesUsed || pData->GetPropertyDataElementCount("PathLogPosition") > 0) {
    OzmPropertyData_c *pcSource = pData->GetPropertyDataElementCount("PathLogPosition") > 0
                                      ? pData->GetPropertyData("PathLogPosition")
                                      : pcPositions;
    pBox->SetEmpty();
    if (!pcSource || pcSource->GetCount() <= 0) return;
    OzmPropertyData_c::UpdateValueRanges(pcSource);
    for (int a = 0; a < 3; ++a) {
      pBox->arMin[a] = pcSource->GetActualMin(a);
      pBox->arMax[a] = pcSource->GetActualMax(a);
    }
    return;
  }
  pBox->SetEmpty();
  const int32_t n = OzmPropertyData_c::GetCount(pcPositions);
  if (n <= 0) return;
  std::vector<uint8_t> lu;
  OzmShapeData_MarkUsedVertices(pData, &lu);
  const int32_t nMarked = std::min<int32_t>(n, (int32_t)lu.size() * 8);
  bool isFirst = true;
  for (int32_t v = 0; v < nMarked; ++v) {
    if (!((lu[(size_t)v >> 3] >> (v & 7)) & 1)) continue;
    double p[3];
    for (int a = 0; a < 3; ++a)
      p[a] = pcPositions->GetValueAsDouble(nullptr, nullptr, 3 * (int64_t)v + a);
    if (isFirst)
      pBox->SetPoint(p);
    else
      pBox->ExtendByPoint(p);
    isFirst = false;
  }
}

bool OzmCubeGridCell_GetBlendedCorners(OzmShapeDataBase_c *pData, const OzmTraceContext_c &rTrace,
                                       int64_t nCell, double *prCorners, OzmBB_c *pBox)
{
  const OzmShapePrimitiveCache_s &c = pData->GetPrimitives();
  if (pData->eImplicitTopology != eOzmImplicitTopologyCubeGrid || !c.pnCubeGridIndex || !c.pnCubeGridVertex ||
      !c.prVertex || nCell < 0 || nCell >= c.nCubeGridIndex)
    return false;
  const int64_t nFirst = c.pnCubeGridIndex[nCell];
  if (nFirst < 0 || nFirst + 8 > c.nCubeGridVertex) return false;
  int64_t an[3], anIJK[3];
  for (int a = 0; a < 3; ++a)
    an[a] = std::max<int64_t>(1, std::abs((int64_t)pData->cCubeGridSize[a]));
  anIJK[0] = nCell % an[0];
  anIJK[1] = (nCell / an[0]) % an[1];
  anIJK[2] = nCell / (an[0] * an[1]);
  double arCorners[24];
  for (int32_t q = 0; q < 8; ++q) {
    const int32_t v = c.pnCubeGridVertex[nFirst + q];
    if (v < 0 || v >= c.nVertex) return false;
    const double *p = c.prVertex + 3 * (int64_t)v;
    double arUVW[3];
    for (int a = 0; a < 3; ++a)
      arUVW[a] = (double)(anIJK[a] + ((q >> a) & 1)) / (double)an[a];
    for (int d = 0; d < 3; ++d) {
      const double l = arUVW[0] * rTrace.aarBlendLattice[0][d] + arUVW[1] * rTrace.aarBlendLattice[1][d] +
                       arUVW[2] * rTrace.aarBlendLattice[2][d] + rTrace.aarBlendLattice[3][d];
      arCorners[3 * q + d] = p[d] + rTrace.rCubeGridBlendFactor * (l - p[d]);
    }
  }
  for (int32_t q = 0; q < 8; ++q)
    if (pBox) pBox->ExtendByPoint(arCorners + 3 * q);
  if (prCorners) memcpy(prCorners, arCorners, sizeof(arCorners));
  return true;
}
