#pragma once
// Static access to the polylines of shape data: "PolylineIndexAndCount" entries of first position and count
// word (bits 0-29 vertex count, bit 30 closed) into "PolylineVertex". A polyline of n vertices has n - 1
// segments, n when closed.

#include <cstdint>

class OzmBB_c;
class OzmShapeDataBase_c;

class OzmShapePolyline_c
{
public:
  static int32_t StaticGetPolylineCount(OzmShapeDataBase_c *pData);
  static int32_t StaticGetSegmentCount(OzmShapeDataBase_c *pData, int32_t nPolyline);
  // The two end positions (6 doubles) of segment k; false when it does not exist.
  static bool StaticGetSegment(double *prOut, OzmShapeDataBase_c *pData, int32_t nPolyline, int32_t nSegment);
  static void StaticGetBoundingBox(OzmBB_c *pBox, OzmShapeDataBase_c *pData, int32_t nPolyline);
  static void StaticMarkUsedVertices(uint8_t *pBits, int32_t nBits, OzmShapeDataBase_c *pData,
                                     int32_t nPolyline);
  static void StaticRemapVertices(OzmShapeDataBase_c *pData, const int32_t *pnTable, int32_t nTable);
};
