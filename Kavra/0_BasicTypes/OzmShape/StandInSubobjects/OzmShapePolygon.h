#pragma once
// Static access to the polygons of shape data in every layout: explicit polygons ("PolygonIndexAndCount"
// entries of first position and count word into "PolygonVertex": n ring vertices, a centre vertex when
// bit 29 is set, then 3 t explicit vertex indices when bit 30 is set, t = n with a centre, else n - 2),
// heightmap cells (0 to 2 triangles by their defined corners) and the six faces of every active cube-grid
// cell. Counts, triangles and boxes read the locked primitive data; marking and remapping fetch the
// records. Entries that point outside their records give no triangles.

#include <cstdint>

class OzmBB_c;
class OzmShapeDataBase_c;

class OzmShapePolygon_c
{
public:
  static int32_t StaticGetPolygonCount(OzmShapeDataBase_c *pData);
  static int32_t StaticGetTriangleCount(OzmShapeDataBase_c *pData, int32_t nPolygon);
  // Positions (9 doubles) and vertex indices of triangle k of polygon i (either may be null); 3, or 0 when
  // the triangle does not exist.
  static int32_t StaticGetTriangle(double *prOut, OzmShapeDataBase_c *pData, int32_t nPolygon,
                                   int32_t nTriangle, int32_t *pnIndices);
  // The triangle count of one count word.
  static int32_t DecodeTriangleCount(int32_t nCountWord);
  // The three "PolygonVertex" positions of triangle k, relative to the entry's first position.
  static void DecodeTriangle(int32_t *pnOut, int32_t nCountWord, int32_t nTriangle);
  // Heightmap cell a: up to two triangles (positions 18 doubles, indices 6), answered count.
  static int32_t StaticGetHeightmapCellTriangles(double *prOut, int32_t *pnIndices, OzmShapeDataBase_c *pData,
                                                 int32_t nCell);
  static void StaticGetBoundingBox(OzmBB_c *pBox, OzmShapeDataBase_c *pData, int32_t nPolygon);
  static void StaticMarkUsedVertices(uint8_t *pBits, int32_t nBits, OzmShapeDataBase_c *pData,
                                     int32_t nPolygon);
  static void StaticRemapVertices(OzmShapeDataBase_c *pData, const int32_t *pnTable, int32_t nTable);
  // Polygons have no sides to compare: neither flag is set.
  static void StaticComparePlaneSides(bool *, bool *, OzmShapeDataBase_c *, int32_t, int32_t) {}
};
