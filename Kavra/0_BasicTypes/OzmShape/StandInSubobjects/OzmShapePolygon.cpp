#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapePolygon.h"

#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapeElementAccess.h"
#include "0_BasicTypes/OzmShapeData.h"

using namespace OzmShapeElementAccess;

namespace {

// Corner numbers q0..q3 of the six faces of a cube-grid cell.
const int32_t c_aanFaceCorners[6][4] = {{2, 6, 4, 0}, {5, 7, 3, 1}, {4, 5, 1, 0},
                                        {3, 7, 6, 2}, {1, 3, 2, 0}, {6, 7, 5, 4}};

void GridPosition(double *p, OzmShapeDataBase_c *pData, double c, double r, double h)
{
  for (int32_t d = 0; d < 3; ++d)
    p[d] = pData->cHeightmapOrigin[d] + c * pData->cHeightmapUnitStepI[d] +
           r * pData->cHeightmapUnitStepJ[d] + h * pData->cHeightmapUnitStepK[d];
}

bool VertexPosition(double *p, OzmShapeDataBase_c *pData, int64_t v)
{
  const OzmShapePrimitiveCache_s &c = pData->GetPrimitives();
  if (!c.prVertex || v < 0 || v >= c.nVertex) return false;
  for (int32_t d = 0; d < 3; ++d)
    p[d] = c.prVertex[3 * v + d];
  return true;
}

// The four corner vertices of a cube-grid face; false for an inactive cell or damaged indexes.
bool CubeGridFace(int32_t *pnCorners, OzmShapeDataBase_c *pData, int32_t nPolygon)
{
  const OzmShapePrimitiveCache_s &c = pData->GetPrimitives();
  const int32_t nCell = nPolygon / 6, nFace = nPolygon % 6;
  if (nPolygon < 0 || !c.pnCubeGridIndex || nCell >= c.nCubeGridIndex || !c.pnCubeGridVertex) return false;
  const int64_t nFirst = c.pnCubeGridIndex[nCell];
  if (nFirst < 0 || nFirst + 8 > c.nCubeGridVertex) return false;
  for (int32_t k = 0; k < 4; ++k)
    pnCorners[k] = c.pnCubeGridVertex[nFirst + c_aanFaceCorners[nFace][k]];
  return true;
}

// The entry of an explicit polygon: first position and count word, with its positions inside the record.
bool Entry(OzmShapeDataBase_c *pData, int32_t nPolygon, int64_t *pnFirst, int32_t *pnWord)
{
  const OzmShapePrimitiveCache_s &c = pData->GetPrimitives();
  if (nPolygon < 0 || nPolygon >= c.nPolygonIndexAndCount || !c.pnPolygonIndexAndCount || !c.pnPolygonVertex)
    return false;
  *pnFirst = c.pnPolygonIndexAndCount[2 * (int64_t)nPolygon];
  *pnWord = c.pnPolygonIndexAndCount[2 * (int64_t)nPolygon + 1];
  const int64_t n = *pnWord & OZMSHAPE_POLYGON_COUNT_MASK,
                h = (*pnWord & OZMSHAPE_POLYGON_CENTER_BIT) ? 1 : 0;
  const int64_t nExplicit = (*pnWord & OZMSHAPE_POLYGON_TRIANGLES_BIT)
                                ? 3 * (int64_t)OzmShapePolygon_c::DecodeTriangleCount(*pnWord)
                                : 0;
  return *pnFirst >= 0 && *pnFirst + n + h + nExplicit <= c.nPolygonVertex;
}

} // namespace

int32_t OzmShapePolygon_c::StaticGetPolygonCount(OzmShapeDataBase_c *pData)
{
  return pData->GetPolygonCount();
}

int32_t OzmShapePolygon_c::DecodeTriangleCount(int32_t nCountWord)
{
  const int32_t n = nCountWord & OZMSHAPE_POLYGON_COUNT_MASK;
  if (nCountWord & OZMSHAPE_POLYGON_CENTER_BIT) return n;
  return n >= 2 ? n - 2 : 0;
}

void OzmShapePolygon_c::DecodeTriangle(int32_t *pnOut, int32_t nCountWord, int32_t k)
{
  const int32_t n = nCountWord & OZMSHAPE_POLYGON_COUNT_MASK;
  const int32_t h = (nCountWord & OZMSHAPE_POLYGON_CENTER_BIT) ? 1 : 0;
  if ((nCountWord & OZMSHAPE_POLYGON_TRIANGLES_BIT) && DecodeTriangleCount(nCountWord) != 0) {
    const int32_t b = n + h + 3 * k;
    pnOut[0] = b;
    pnOut[1] = b + 1;
    pnOut[2] = b + 2;
  } else if (h) {
    pnOut[0] = k;
    pnOut[1] = (k + 1) % n;
    pnOut[2] = n;
  } else {
    const int32_t m = k / 2;
    if (k % 2 == 0) {
      pnOut[0] = n - m - 1;
      pnOut[1] = m;
      pnOut[2] = n - m - 2;
    } else {
      pnOut[0] = n - m - 2;
      pnOut[1] = m;
      pnOut[2] = m + 1;
    }
  }
}

int32_t OzmShapePolygon_c::StaticGetHeightmapCellTriangles(double *prOut, int32_t *pnIndices,
                                                           OzmShapeDataBase_c *pData, int32_t nCell)
{
  const int32_t W = pData->cHeightmapSize[0], H = pData->cHeightmapSize[1];
  const OzmShapePrimitiveCache_s &c = pData->GetPrimitives();
  if (W < 2 || H < 2 || nCell < 0 || nCell >= (W - 1) * (H - 1) || !c.prHeight) return 0;
  const int32_t col = nCell % (W - 1), row = nCell / (W - 1);
  const int32_t anCorner[4] = {row * W + col, row * W + col + 1, (row + 1) * W + col,
                               (row + 1) * W + col + 1};
  const int64_t nHeights = pData->GetPropertyDataElementCount("Height");
  double arHeight[4];
  bool aisDefined[4];
  for (int32_t k = 0; k < 4; ++k) {
    arHeight[k] = anCorner[k] < nHeights ? c.prHeight[anCorner[k]] : c.rHeightUndefined;
    aisDefined[k] = !(arHeight[k] == c.rHeightUndefined); // a NaN height counts as defined
    if (aisDefined[k] && c.pcFilter && c.pFilter && anCorner[k] < c.pcFilter->GetCount()) {
      bool isUndefined = false;
      aisDefined[k] = c.pcFilter->GetValueAsFloat(&isUndefined, c.pFilter, anCorner[k]) != 0.0f;
    }
  }
  // Corners P00 0, P10 1, P01 2, P11 3.
  int32_t aanTriangles[2][3], nCount = 0;
  auto Emit = [&](int32_t a, int32_t b, int32_t d) {
    aanTriangles[nCount][0] = a;
    aanTriangles[nCount][1] = b;
    aanTriangles[nCount][2] = d;
    ++nCount;
  };
  if (aisDefined[0] && aisDefined[1] && aisDefined[2]) Emit(0, 1, 2);
  if (aisDefined[1] && aisDefined[3] && aisDefined[2]) Emit(1, 3, 2);
  if (nCount == 0 && aisDefined[0]) {
    if (aisDefined[3] && aisDefined[2]) Emit(0, 3, 2);
    if (aisDefined[1] && aisDefined[3]) Emit(0, 1, 3);
  }
  const double arColumn[4] = {(double)col, (double)col + 1, (double)col, (double)col + 1};
  const double arRow[4] = {(double)row, (double)row, (double)row + 1, (double)row + 1};
  for (int32_t t = 0; t < nCount; ++t)
    for (int32_t k = 0; k < 3; ++k) {
      const int32_t q = aanTriangles[t][k];
      if (pnIndices) pnIndices[3 * t + k] = anCorner[q];
      if (prOut) GridPosition(prOut + 9 * t + 3 * k, pData, arColumn[q], arRow[q], arHeight[q]);
    }
  return nCount;
}

int32_t OzmShapePolygon_c::StaticGetTriangleCount(OzmShapeDataBase_c *pData, int32_t nPolygon)
{
  switch (pData->eImplicitTopology) {
  case eOzmImplicitTopologyHeightmap:
    return StaticGetHeightmapCellTriangles(nullptr, nullptr, pData, nPolygon);
  case eOzmImplicitTopologyCubeGrid: {
    int32_t an[4];
    return CubeGridFace(an, pData, nPolygon) ? 2 : 0;
  }
  default: {
    int64_t nFirst;
    int32_t nWord;
    return Entry(pData, nPolygon, &nFirst, &nWord) ? DecodeTriangleCount(nWord) : 0;
  }
  }
}

int32_t OzmShapePolygon_c::StaticGetTriangle(double *prOut, OzmShapeDataBase_c *pData, int32_t nPolygon,
                                             int32_t nTriangle, int32_t *pnIndices)
{
  int32_t anVertex[3];
  if (pData->eImplicitTopology == eOzmImplicitTopologyHeightmap) {
    double ar[18];
    int32_t an[6];
    if (nTriangle < 0 || nTriangle >= StaticGetHeightmapCellTriangles(ar, an, pData, nPolygon)) return 0;
    for (int32_t k = 0; k < 3; ++k) {
      if (pnIndices) pnIndices[k] = an[3 * nTriangle + k];
      if (prOut)
        for (int32_t d = 0; d < 3; ++d)
          prOut[3 * k + d] = ar[9 * nTriangle + 3 * k + d];
    }
    return 3;
  }
  if (pData->eImplicitTopology == eOzmImplicitTopologyCubeGrid) {
    int32_t q[4];
    if (nTriangle < 0 || nTriangle > 1 || !CubeGridFace(q, pData, nPolygon)) return 0;
    const int64_t nCell = nPolygon / 6;
    const int32_t nFace = nPolygon % 6;
    const OzmPropertyData_c *pWindings = pData->GetPropertyData("CubeGridFaceWindings");
    bool isUndefined = false;
    const int32_t nBits = pWindings && nCell < pWindings->GetCount()
                              ? (int32_t)pWindings->GetValueAsDouble(&isUndefined, nullptr, nCell)
                              : 0;
    const int32_t s = ((nBits >> nFace) & 1) ? 1 : 0;
    anVertex[0] = q[s];
    anVertex[1] = nTriangle == 0 ? q[s + 1] : q[s + 2];
    anVertex[2] = nTriangle == 0 ? q[s + 2] : q[(s + 3) % 4];
  } else {
    int64_t nFirst;
    int32_t nWord;
    if (!Entry(pData, nPolygon, &nFirst, &nWord) || nTriangle < 0 || nTriangle >= DecodeTriangleCount(nWord))
      return 0;
    int32_t anPosition[3];
    DecodeTriangle(anPosition, nWord, nTriangle);
    for (int32_t k = 0; k < 3; ++k)
      anVertex[k] = pData->GetPrimitives().pnPolygonVertex[nFirst + anPosition[k]];
  }
  for (int32_t k = 0; k < 3; ++k) {
    if (pnIndices) pnIndices[k] = anVertex[k];
    if (prOut && !VertexPosition(prOut + 3 * k, pData, anVertex[k])) return 0;
  }
  return 3;
}

void OzmShapePolygon_c::StaticGetBoundingBox(OzmBB_c *pBox, OzmShapeDataBase_c *pData, int32_t nPolygon)
{
  pBox->SetEmpty();
  if (pData->eImplicitTopology == eOzmImplicitTopologyHeightmap ||
      pData->eImplicitTopology == eOzmImplicitTopologyCubeGrid) {
    double ar[9];
    for (int32_t t = 0; t < 2; ++t)
      if (StaticGetTriangle(ar, pData, nPolygon, t, nullptr) == 3)
        for (int32_t k = 0; k < 3; ++k)
          pBox->ExtendByPoint(ar + 3 * k);
    return;
  }
  int64_t nFirst;
  int32_t nWord;
  if (!Entry(pData, nPolygon, &nFirst, &nWord)) return;
  const int64_t n = (nWord & OZMSHAPE_POLYGON_COUNT_MASK) + ((nWord & OZMSHAPE_POLYGON_CENTER_BIT) ? 1 : 0);
  for (int64_t i = 0; i < n; ++i)
    AddVertex(pBox, pData, pData->GetPrimitives().pnPolygonVertex[nFirst + i]);
}

void OzmShapePolygon_c::StaticMarkUsedVertices(uint8_t *pBits, int32_t nBits, OzmShapeDataBase_c *pData,
                                               int32_t nPolygon)
{
  int64_t nEntries = 0, nPositions = 0;
  const int32_t *pnEntries = ReadInt32(pData, "PolygonIndexAndCount", &nEntries);
  const int32_t *pnPositions = ReadInt32(pData, "PolygonVertex", &nPositions);
  if (!pnEntries || !pnPositions) return;
  const int64_t nPolygons = nEntries / 2;
  for (int64_t i = nPolygon < 0 ? 0 : nPolygon;
       i < (nPolygon < 0 ? nPolygons : nPolygon + 1) && i < nPolygons; ++i) {
    const int64_t nFirst = pnEntries[2 * i];
    const int32_t nWord = pnEntries[2 * i + 1];
    const int64_t n = (nWord & OZMSHAPE_POLYGON_COUNT_MASK) + ((nWord & OZMSHAPE_POLYGON_CENTER_BIT) ? 1 : 0);
    for (int64_t k = 0; k < n; ++k)
      if (nFirst >= 0 && nFirst + k < nPositions) SetBit(pBits, nBits, pnPositions[nFirst + k]);
  }
}

void OzmShapePolygon_c::StaticRemapVertices(OzmShapeDataBase_c *pData, const int32_t *pnTable, int32_t nTable)
{
  RemapInt32(pData, "PolygonVertex", pnTable, nTable);
}
