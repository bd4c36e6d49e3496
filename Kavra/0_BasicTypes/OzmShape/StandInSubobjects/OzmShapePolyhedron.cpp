#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapePolyhedron.h"

#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapeElementAccess.h"
#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapePolygon.h"
#include "0_BasicTypes/OzmShapeData.h"

#include <algorithm>

using namespace OzmShapeElementAccess;

int32_t OzmShapePolyhedron_c::StaticGetPolyhedronCount(OzmShapeDataBase_c *pData)
{
  return pData->GetPolyhedronCount();
}

int32_t OzmShapePolyhedron_c::StaticGetPolygonCount(OzmShapeDataBase_c *pData, int32_t i)
{
  const OzmShapePrimitiveCache_s &c = pData->GetPrimitives();
  if (i < 0 || i >= c.nPolyhedron) return 0;
  if (pData->eImplicitTopology == eOzmImplicitTopologyCubeGrid)
    return c.pnCubeGridIndex && i < c.nCubeGridIndex && c.pnCubeGridIndex[i] >= 0 ? 6 : 0;
  if (!c.pnPolyhedronIndexAndCount || !c.pnPolyhedronPolygon) return 0;
  // Counts come from files: no more faces than "PolyhedronPolygon" holds from the entry's start on.
  const int64_t nStart = c.pnPolyhedronIndexAndCount[2 * (int64_t)i];
  const int64_t nFaces = c.pnPolyhedronIndexAndCount[2 * (int64_t)i + 1];
  const int64_t nAvailable = pData->GetPropertyDataElementCount("PolyhedronPolygon") - nStart;
  if (nStart < 0 || nFaces <= 0 || nAvailable <= 0) return 0;
  return (int32_t)std::min(nFaces, nAvailable);
}

int32_t OzmShapePolyhedron_c::StaticGetPolygon(OzmShapeDataBase_c *pData, int32_t i, int32_t k)
{
  if (k < 0 || k >= StaticGetPolygonCount(pData, i)) return -1;
  if (pData->eImplicitTopology == eOzmImplicitTopologyCubeGrid) return 6 * i + k;
  const OzmShapePrimitiveCache_s &c = pData->GetPrimitives();
  const int64_t nPosition = (int64_t)c.pnPolyhedronIndexAndCount[2 * (int64_t)i] + k;
  if (!c.pnPolyhedronPolygon || nPosition < 0 ||
      nPosition >= pData->GetPropertyDataElementCount("PolyhedronPolygon"))
    return -1;
  return c.pnPolyhedronPolygon[nPosition];
}

void OzmShapePolyhedron_c::StaticGetBoundingBox(OzmBB_c *pBox, OzmShapeDataBase_c *pData, int32_t i)
{
  pBox->SetEmpty();
  const OzmShapePrimitiveCache_s &c = pData->GetPrimitives();
  if (pData->eImplicitTopology == eOzmImplicitTopologyCubeGrid) {
    if (StaticGetPolygonCount(pData, i) == 0 || !c.pnCubeGridVertex) return;
    const int64_t nFirst = c.pnCubeGridIndex[i];
    if (nFirst + 8 > c.nCubeGridVertex) return;
    for (int32_t k = 0; k < 8; ++k)
      AddVertex(pBox, pData, c.pnCubeGridVertex[nFirst + k]);
    return;
  }
  const int32_t nFaces = StaticGetPolygonCount(pData, i);
  for (int32_t k = 0; k < nFaces; ++k) {
    OzmBB_c oFace;
    OzmShapePolygon_c::StaticGetBoundingBox(&oFace, pData, StaticGetPolygon(pData, i, k));
    pBox->Union(&oFace);
  }
}

int32_t OzmShapeCellConnection_lc::StaticGetCount(OzmShapeDataBase_c *pData)
{
  return pData->GetCellConnectionCount();
}

void OzmShapeCellConnection_lc::StaticGetBoundingBox(OzmBB_c *pBox, OzmShapeDataBase_c *pData, int32_t i)
{
  pBox->SetEmpty();
  const OzmShapePrimitiveCache_s &c = pData->GetPrimitives();
  if (i < 0 || i >= c.nCellConnection || !c.pnCellConnection || !c.prCellCenterVertex) return;
  for (int32_t e = 0; e < 2; ++e) {
    const int64_t nCell = c.pnCellConnection[4 * (int64_t)i + e];
    if (nCell >= 0 && nCell < c.nCellCenterVertex) pBox->ExtendByPoint(c.prCellCenterVertex + 3 * nCell);
  }
}
