#pragma once
// Face data of polyhedra: per-cell fault and winding bytes of cube grids, the polyhedra of each polygon, the
// substitute outward flags of polyhedron faces and the zero-area flags of polygons, all kept as supplementary
// records of the shape data. Also the small topology helpers around them: cell connections from shared
// polygons, the boundary-vertex test, the primitive index of an interpretation.
//
// Index records are read as they are: indices outside their records are passed over.

#include <cstdint>
#include <vector>

class OzmAssociatedElementList_c;
class OzmShapeDataBase_c;

// The records face data is built from, read once with the primitive data locked (unlocked on destruction).
class OzmShapeHelperData
{
public:
  explicit OzmShapeHelperData(OzmShapeDataBase_c *pData);
  ~OzmShapeHelperData();
  OzmShapeHelperData(const OzmShapeHelperData &) = delete;
  OzmShapeHelperData &operator=(const OzmShapeHelperData &) = delete;

  OzmShapeDataBase_c *pData;
  const int32_t *pnCubeGridIndex = nullptr, *pnCubeGridVertex = nullptr;
  const int32_t *pnPolygonIndexAndCount = nullptr, *pnPolyhedronIndexAndCount = nullptr;
  const int32_t *pnPolygonVertex = nullptr, *pnPolyhedronPolygon = nullptr;
  const double *prVertex = nullptr;
  int64_t nCubeGridIndex = 0, nCubeGridVertex = 0, nPolygonVertex = 0, nPolyhedronPolygon = 0;
  int32_t nVertex = 0;
  int32_t nPolygon = 0;
  int32_t nPolyhedron = 0;
  // 0 without "PolyhedronPolygon"; else one more than its largest value, or its element count when larger.
  int32_t nFaceSlots = 0;

  // The vertex at a corner (0-7, bit 0 = +i, bit 1 = +j, bit 2 = +k) of a cube-grid cell; -1 for an
  // inactive cell or an entry outside the records.
  int32_t GetCornerVertex(int64_t nCell, int32_t nCorner) const;
};

// Face f = 0 ... 5 is -i, +i, -j, +j, -k, +k; its corners in order.
extern const int32_t c_aanOzmCubeGridFaceCorners[6][4];

// "CubeGridFaceFaults" (one byte per cell): bit f set when face f is not glued to an active neighbour with
// the same four corner vertices.
void OzmShapeData_CubeGridFindFaults(OzmShapeHelperData &h);
// "CubeGridFaceWindings": bit f set when corners 0 and 2 of face f lie on the same side of the midpoint of
// the diagonal through corners 1 and 3.
void OzmShapeData_CubeGridWindFaces(OzmShapeHelperData &h);
// "PolyhedronPerPolygon": per face slot (polygon) the first and second polyhedron using it, -1 for none.
void OzmShapeData_BuildPolyhedronPerPolygon(OzmShapeHelperData &h);
// "PolyhedronPolygonIsOutwardsFake": per face slot of "PolyhedronPolygon", false when its polyhedron is
// the polygon's first polyhedron. Needs "PolyhedronPerPolygon".
void OzmShapeData_BuildPolyhedronPolygonIsOutwardsFake(OzmShapeHelperData &h);
// "PolygonIsZeroVolume": polygons of fewer than three vertices or of (nearly) zero area.
void OzmShapeData_BuildPolygonIsZeroVolume(OzmShapeHelperData &h);

// Builds the face records the layout needs unless HasPolyhedronFaceData says there is nothing to build.
void OzmShapeData_EnsurePolyhedronFaceData(OzmShapeDataBase_c *pData);

// Rebuilds "CellConnection" (four Int32 per connection: first polyhedron, second polyhedron, polygon,
// polygon) from polyhedra that share a polygon: every later user of a polygon is connected to its first.
void OzmShapeData_CreateCellConnectionsFromSharedPolygons(OzmShapeDataBase_c *pData);

// Triangle chains of a vertex -> triangle list over triangles of three vertex indices (nTriangles of them).
// 1 when some edge from the vertex along a triangle's winding has no opposite edge.
int32_t OzmShapeData_IsBoundaryVertex(const OzmAssociatedElementList_c *pList, const int32_t *pnTriangles,
                                      int32_t nTriangles, int32_t nVertex);
// 1 when a triangle in the chain of nFrom has the directed edge nFrom -> nTo.
int32_t OzmShapeData_HasDirectedTriangleEdge(const OzmAssociatedElementList_c *pList,
                                             const int32_t *pnTriangles, int32_t nTriangles, int32_t nFrom,
                                             int32_t nTo);

// Point 1, Line 2, Polyline 3, Triangle 4, Polygon 5, Tetrahedron 6, Polyhedron 7, CellConnection 8; -1
// for every other interpretation.
int32_t OzmGeometricInterpretation_ToPrimitiveIndex(int32_t eInterpretation);
