#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapeSpline.h"

#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapeElementAccess.h"
#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapePolyline.h"
#include "0_BasicTypes/OzmShapeData.h"

using namespace OzmShapeElementAccess;

namespace {

// Marks the nCount "SplineVertex" entries from nFirst, as far as they exist.
void MarkRun(uint8_t *pBits, int32_t nBits, const int32_t *pnVertices, int64_t nVertices, int64_t nFirst,
             int64_t nCount)
{
  for (int64_t k = 0; k < nCount; ++k)
    if (nFirst >= 0 && nFirst + k < nVertices)
      SetBit(pBits, nBits, pnVertices[nFirst + k]);
    else
      return;
}

} // namespace

int32_t OzmShapeSplineCurve_c::StaticGetCount(OzmShapeDataBase_c *pData)
{
  return pData->GetSplineCurveCount();
}

void OzmShapeSplineCurve_c::StaticMarkUsedVertices(uint8_t *pBits, int32_t nBits, OzmShapeDataBase_c *pData,
                                                   int32_t nCurve)
{
  int64_t nEntries = 0, nVertices = 0;
  const int32_t *pnEntries = ReadInt32(pData, "SplineCurveIndexAndCount", &nEntries);
  const int32_t *pnVertices = ReadInt32(pData, "SplineVertex", &nVertices);
  if (!pnEntries || !pnVertices) return;
  const int64_t n = nEntries / 2;
  for (int64_t i = nCurve < 0 ? 0 : nCurve; i < (nCurve < 0 ? n : nCurve + 1) && i < n; ++i)
    MarkRun(pBits, nBits, pnVertices, nVertices, pnEntries[2 * i], pnEntries[2 * i + 1]);
}

int32_t OzmShapeSplineSurface_c::StaticGetCount(OzmShapeDataBase_c *pData)
{
  return pData->GetSplineSurfaceCount();
}

void OzmShapeSplineSurface_c::StaticMarkUsedVertices(uint8_t *pBits, int32_t nBits, OzmShapeDataBase_c *pData,
                                                     int32_t nSurface)
{
  int64_t nEntries = 0, nVertices = 0;
  const int32_t *pnEntries = ReadInt32(pData, "SplineSurfaceIndexAndUVCount", &nEntries);
  const int32_t *pnVertices = ReadInt32(pData, "SplineVertex", &nVertices);
  if (!pnEntries || !pnVertices) return;
  const int64_t n = nEntries / 3;
  for (int64_t i = nSurface < 0 ? 0 : nSurface; i < (nSurface < 0 ? n : nSurface + 1) && i < n; ++i)
    if (pnEntries[3 * i + 1] > 0 && pnEntries[3 * i + 2] > 0)
      MarkRun(pBits, nBits, pnVertices, nVertices, pnEntries[3 * i],
              (int64_t)pnEntries[3 * i + 1] * pnEntries[3 * i + 2]);
}

int32_t OzmShapeGisPolygon_c::StaticGetGisPolygonCount(OzmShapeDataBase_c *pData)
{
  return pData->GetGisPolygonCount();
}

void OzmShapeGisPolygon_c::StaticMarkUsedVertices(uint8_t *pBits, int32_t nBits, OzmShapeDataBase_c *pData,
                                                  int32_t nPolygon)
{
  int64_t nPolygons = 0, nOuter = 0, nInner = 0;
  const int32_t *pnPolygons = ReadInt32(pData, "GisPolygonIndexAndCount", &nPolygons);
  const int32_t *pnOuter = ReadInt32(pData, "GisPolygonOuterRing", &nOuter);
  const int32_t *pnInner = ReadInt32(pData, "GisPolygonInnerRing", &nInner);
  if (!pnPolygons || !pnOuter) return;
  const int64_t n = nPolygons / 2;
  for (int64_t i = nPolygon < 0 ? 0 : nPolygon; i < (nPolygon < 0 ? n : nPolygon + 1) && i < n; ++i)
    for (int64_t o = pnPolygons[2 * i];
         o >= 0 && o < pnPolygons[2 * i] + (int64_t)pnPolygons[2 * i + 1] && 3 * o + 2 < nOuter; ++o) {
      // A negative polyline index would mean every polyline: damaged rings mark nothing.
      if (pnOuter[3 * o] >= 0)
        OzmShapePolyline_c::StaticMarkUsedVertices(pBits, nBits, pData, pnOuter[3 * o]);
      for (int64_t k = 0; k < pnOuter[3 * o + 2]; ++k) {
        const int64_t nAt = (int64_t)pnOuter[3 * o + 1] + k;
        if (!pnInner || nAt < 0 || nAt >= nInner || pnInner[nAt] < 0) break;
        OzmShapePolyline_c::StaticMarkUsedVertices(pBits, nBits, pData, pnInner[nAt]);
      }
    }
}
