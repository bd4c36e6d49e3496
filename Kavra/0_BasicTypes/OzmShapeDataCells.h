#pragma once
// Cell-level derived data of shape data: the temporary tetrahedra of a polyhedron (a cube-grid cell's six,
// or a fan of a general polyhedron's face triangles towards its pivot or first vertex), pivot vertices,
// polyhedron centres, the cell centre records, the used-vertex marks and the box of the used vertices.

#include <cstdint>
#include <vector>

class OzmBB_c;
class OzmShapeDataBase_c;
class OzmTraceContext_c;

struct OzmTempTetrahedron_s
{
  double arCorner[12]; // four corners, x y z each
  int32_t anVertex[4]; // vertex indices; -1 for a pivot that is no vertex
};

// The tetrahedra of one polyhedron, kept for the polyhedron last asked for: asking again for the same one
// answers the list untouched, so code that changes the primitives calls Reset first.
class OzmTempTetrahedronList_c
{
public:
  void Reset()
  {
    m_nPolyhedron = -1;
    m_lTetrahedra.clear();
  }
  // Needs the locked primitive data. Every tetrahedron has a non-negative signed volume.
  const std::vector<OzmTempTetrahedron_s> &Get(OzmShapeDataBase_c *pData, int32_t nPolyhedron);

private:
  int32_t m_nPolyhedron = -1;
  std::vector<OzmTempTetrahedron_s> m_lTetrahedra;
};

// Signed volume: ((c1 - c0) x (c2 - c0)) . (c3 - c0) / 6.
double OzmTempTetrahedron_GetSignedVolume(const OzmTempTetrahedron_s &rTetrahedron);

// The first corner of triangle 0 of the first face that has a triangle; false and (0, 0, 0), -1 when none
// (needs the locked primitive data). pnVertex may be null.
bool OzmShapeData_GetPolyhedronFirstVertex(OzmShapeDataBase_c *pData, int32_t nPolyhedron, double *prOut,
                                           int32_t *pnVertex);
// "PolyhedronPivotVertex": one first vertex per polyhedron (zero when it has none); removed for layouts
// without polyhedra.
void OzmShapeData_CreatePolyhedronPivotVertices(OzmShapeDataBase_c *pData);

// The volume-weighted centre of the polyhedron's temporary tetrahedra, or the mean of their distinct corners
// (5e-6 per axis) when the volume vanishes; false without tetrahedra (needs the locked primitive data).
bool OzmShapeData_GetPolyhedronCenter(OzmShapeDataBase_c *pData, int32_t nPolyhedron, double *prOut,
                                      OzmTempTetrahedronList_c *pList);

// "CellCenterVertex" (Double x3, one per polyhedron) and "CellCenterPoint" (Int32, the polyhedra whose
// centre exists).
bool OzmShapeData_HasCellCenterData(OzmShapeDataBase_c *pData);
void OzmShapeData_CreateCellCenterData(OzmShapeDataBase_c *pData);
void OzmShapeData_RemoveCellCenterData(OzmShapeDataBase_c *pData);

// Marks (one bit per vertex, cleared first) the vertices of the most complex primitive kind present only.
void OzmShapeData_MarkUsedVertices(OzmShapeDataBase_c *pData, std::vector<uint8_t> *pBits);
// The box of the vertices in use ("VertexUVW" positions when isUVW). Heightmaps: the grid corners at the
// minimum and maximum heights with the raw height range as z extent, (-1, -1, 0) to (1, 1, 0) when every
// height is undefined, unchanged without heights.
void OzmShapeData_GetUsedVertexBB(OzmShapeDataBase_c *pData, OzmBB_c *pBox, bool isUVW);

// The eight corners of cube-grid cell nCell moved towards the trace's regular lattice by its blend factor t
// (corner P becomes P + t (L - P), L the lattice point of the corner); they widen the box. False for a cell
// without vertices (needs the locked primitive data). prCorners (24 doubles) may be null.
bool OzmCubeGridCell_GetBlendedCorners(OzmShapeDataBase_c *pData, const OzmTraceContext_c &rTrace,
                                       int64_t nCell, double *prCorners, OzmBB_c *pBox);
