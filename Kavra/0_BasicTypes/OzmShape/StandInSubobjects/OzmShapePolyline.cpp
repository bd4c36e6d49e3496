#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapePolyline.h"

#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapeElementAccess.h"
#include "0_BasicTypes/OzmShapeData.h"

using namespace OzmShapeElementAccess;

namespace {

// First position and vertex count of a polyline whose positions lie inside "PolylineVertex".
bool Entry(OzmShapeDataBase_c *pData, int32_t i, int64_t *pnFirst, int32_t *pnCount, bool *pisClosed)
{
  const OzmShapePrimitiveCache_s &c = pData->GetPrimitives();
  if (i < 0 || i >= c.nPolylineIndexAndCount || !c.pnPolylineIndexAndCount || !c.pnPolylineVertex)
    return false;
  *pnFirst = c.pnPolylineIndexAndCount[2 * (int64_t)i];
  const int32_t nWord = c.pnPolylineIndexAndCount[2 * (int64_t)i + 1];
  *pnCount = nWord & OZMSHAPE_POLYLINE_COUNT_MASK;
  *pisClosed = (nWord & OZMSHAPE_POLYLINE_CLOSED_BIT) != 0;
  return *pnFirst >= 0 && *pnFirst + *pnCount <= pData->GetPropertyDataElementCount("PolylineVertex");
}

} // namespace

int32_t OzmShapePolyline_c::StaticGetPolylineCount(OzmShapeDataBase_c *pData)
{
  return pData->GetPolylineCount();
}

int32_t OzmShapePolyline_c::StaticGetSegmentCount(OzmShapeDataBase_c *pData, int32_t i)
{
  int64_t nFirst;
  int32_t n;
  bool isClosed;
  if (!Entry(pData, i, &nFirst, &n, &isClosed) || n < 2) return 0;
  return isClosed ? n : n - 1;
}

bool OzmShapePolyline_c::StaticGetSegment(double *prOut, OzmShapeDataBase_c *pData, int32_t i, int32_t k)
{
  int64_t nFirst;
  int32_t n;
  bool isClosed;
  if (!Entry(pData, i, &nFirst, &n, &isClosed) || k < 0 || k >= StaticGetSegmentCount(pData, i)) return false;
  const OzmShapePrimitiveCache_s &c = pData->GetPrimitives();
  const int64_t av[2] = {c.pnPolylineVertex[nFirst + k], c.pnPolylineVertex[nFirst + (k + 1) % n]};
  for (int32_t e = 0; e < 2; ++e) {
    if (!c.prVertex || av[e] < 0 || av[e] >= c.nVertex) return false;
    for (int32_t d = 0; d < 3; ++d)
      prOut[3 * e + d] = c.prVertex[3 * av[e] + d];
  }
  return true;
}

void OzmShapePolyline_c::StaticGetBoundingBox(OzmBB_c *pBox, OzmShapeDataBase_c *pData, int32_t i)
{
  pBox->SetEmpty();
  int64_t nFirst;
  int32_t n;
  bool isClosed;
  if (!Entry(pData, i, &nFirst, &n, &isClosed)) return;
  for (int32_t k = 0; k < n; ++k)
    AddVertex(pBox, pData, pData->GetPrimitives().pnPolylineVertex[nFirst + k]);
}

void OzmShapePolyline_c::StaticMarkUsedVertices(uint8_t *pBits, int32_t nBits, OzmShapeDataBase_c *pData,
                                                int32_t nPolyline)
{
  int64_t nEntries = 0, nPositions = 0;
  const int32_t *pnEntries = ReadInt32(pData, "PolylineIndexAndCount", &nEntries);
  const int32_t *pnPositions = ReadInt32(pData, "PolylineVertex", &nPositions);
  if (!pnEntries || !pnPositions) return;
  const int64_t nPolylines = nEntries / 2;
  for (int64_t i = nPolyline < 0 ? 0 : nPolyline;
       i < (nPolyline < 0 ? nPolylines : nPolyline + 1) && i < nPolylines; ++i) {
    const int64_t nFirst = pnEntries[2 * i], n = pnEntries[2 * i + 1] & OZMSHAPE_POLYLINE_COUNT_MASK;
    for (int64_t k = 0; k < n; ++k)
      if (nFirst >= 0 && nFirst + k < nPositions) SetBit(pBits, nBits, pnPositions[nFirst + k]);
  }
}

void OzmShapePolyline_c::StaticRemapVertices(OzmShapeDataBase_c *pData, const int32_t *pnTable,
                                             int32_t nTable)
{
  RemapInt32(pData, "PolylineVertex", pnTable, nTable);
}
