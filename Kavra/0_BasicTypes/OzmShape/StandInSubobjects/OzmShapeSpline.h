#pragma once
// Static access to the splines of shape data: curves ("SplineCurveIndexAndCount": first entry in
// "SplineVertex", vertex count) and surfaces ("SplineSurfaceIndexAndUVCount": first entry, U count,
// V count; U x V vertices), and the GIS polygons, whose vertices are those of their ring polylines.

#include <cstdint>

class OzmShapeDataBase_c;

class OzmShapeSplineCurve_c
{
public:
  static int32_t StaticGetCount(OzmShapeDataBase_c *pData);
  static void StaticMarkUsedVertices(uint8_t *pBits, int32_t nBits, OzmShapeDataBase_c *pData,
                                     int32_t nCurve);
};

class OzmShapeSplineSurface_c
{
public:
  static int32_t StaticGetCount(OzmShapeDataBase_c *pData);
  static void StaticMarkUsedVertices(uint8_t *pBits, int32_t nBits, OzmShapeDataBase_c *pData,
                                     int32_t nSurface);
};

class OzmShapeGisPolygon_c
{
public:
  static int32_t StaticGetGisPolygonCount(OzmShapeDataBase_c *pData);
  // Every vertex of the contour and inner-ring polylines of GIS polygon i, or of all for -1.
  static void StaticMarkUsedVertices(uint8_t *pBits, int32_t nBits, OzmShapeDataBase_c *pData,
                                     int32_t nPolygon);
};
