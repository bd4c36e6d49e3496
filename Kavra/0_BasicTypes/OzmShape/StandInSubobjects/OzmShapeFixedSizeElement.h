#pragma once
// The element kinds of N vertex indices per element in one role record: points (1, "Point"), lines (2,
// "Line"), triangles (3, "Triangle") and tetrahedra (4, "Tetrahedron"). One template, compiled once per
// kind in OzmShapeFixedSizeElement.cpp. A point set (layout Points) has no "Point" record: point i is
// vertex i.

#include <cstdint>

class OzmBB_c;
class OzmShapeDataBase_c;

template <int32_t N> class OzmShapeFixedSizeElement_tc
{
public:
  static constexpr int32_t c_nVertices = N;
  static const char *GetRoleName();
  static int32_t StaticGetCount(OzmShapeDataBase_c *pData);
  // Empty box first, then the element's vertices (needs the locked primitive data).
  static void StaticGetBoundingBox(OzmBB_c *pBox, OzmShapeDataBase_c *pData, int32_t nElement);
  // The N vertex indices of an element; false outside the elements.
  static bool StaticGetVertexIndices(int32_t *pnOut, OzmShapeDataBase_c *pData, int32_t nElement);
  static void StaticMarkUsedVertices(uint8_t *pBits, int32_t nBits, OzmShapeDataBase_c *pData,
                                     int32_t nElement);
  static void StaticRemapVertices(OzmShapeDataBase_c *pData, const int32_t *pnTable, int32_t nTable);
};

extern template class OzmShapeFixedSizeElement_tc<1>;
extern template class OzmShapeFixedSizeElement_tc<2>;
extern template class OzmShapeFixedSizeElement_tc<3>;
extern template class OzmShapeFixedSizeElement_tc<4>;

class OzmShapePoint_lc : public OzmShapeFixedSizeElement_tc<1>
{
};
class OzmShapeLine_lc : public OzmShapeFixedSizeElement_tc<2>
{
};
class OzmShapeTriangle_lc : public OzmShapeFixedSizeElement_tc<3>
{
public:
  // The three corner positions (9 doubles) and, when asked, the vertex indices; 3, or 0 outside.
  static int32_t StaticGetVertices(double *prOut, OzmShapeDataBase_c *pData, int32_t nTriangle,
                                   int32_t *pnIndices = nullptr);
  // The presort relation of triangles a and b (a before b): both flags when either is degenerate (|n|^2
  // below 1e-10, n = (P1 - P0) x (P2 - P0)); else, with a vertex below (above) a plane when its offset
  // (v - P0) . n is below -1e-8 (above 1e-8): flag a = not (some vertex of b below a's plane and some
  // vertex of a above b's plane); flag b = no vertex of a below b's plane, or no vertex of b above a's.
  static void StaticComparePlaneSides(bool *pisA, bool *pisB, OzmShapeDataBase_c *pData, int32_t nA,
                                      int32_t nB);
};
class OzmShapeTetrahedron_lc : public OzmShapeFixedSizeElement_tc<4>
{
};
