#pragma once
// Static access to the cells of shape data: polyhedra (a cube grid's cells with their six faces, or
// "PolyhedronIndexAndCount" entries of faces in "PolyhedronPolygon") and cell connections ("CellConnection":
// first cell, second cell, first polygon, second polygon).

#include <cstdint>

class OzmBB_c;
class OzmShapeDataBase_c;

class OzmShapePolyhedron_c
{
public:
  static int32_t StaticGetPolyhedronCount(OzmShapeDataBase_c *pData);
  // Face count: 6 for an active cube-grid cell, else 0; the entry's face count in the general layout.
  static int32_t StaticGetPolygonCount(OzmShapeDataBase_c *pData, int32_t nCell);
  // The polygon index of face k (cube grid: 6 x cell + k); -1 when it does not exist.
  static int32_t StaticGetPolygon(OzmShapeDataBase_c *pData, int32_t nCell, int32_t nFace);
  // Cube grid: the eight corners (empty for an inactive cell); general layout: the vertices of its faces.
  static void StaticGetBoundingBox(OzmBB_c *pBox, OzmShapeDataBase_c *pData, int32_t nCell);
};

class OzmShapeCellConnection_lc
{
public:
  static int32_t StaticGetCount(OzmShapeDataBase_c *pData);
  // The two cells' centres from "CellCenterVertex"; empty outside 0 to count - 1.
  static void StaticGetBoundingBox(OzmBB_c *pBox, OzmShapeDataBase_c *pData, int32_t nConnection);
};
