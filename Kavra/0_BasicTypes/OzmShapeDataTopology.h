#pragma once
// Topology of shape data: associated element lists (for every element of a source kind, the associated
// elements of a target kind: the triangles of a vertex, the neighbours of a tetrahedron ...), their stored
// form as two Int32 records, and the conversion of tetrahedra into polyhedra with shared faces.
//
// Builders read the records as they are; vertex and element indices outside their records are skipped.

#include <cstdint>
#include <memory>
#include <vector>

class OzmPropertyData_c;
class OzmShapeDataBase_c;

// Chains of values per element, newest first. Removed entries are reused (last freed first) through a stack
// of at most 1000 slots. Element indices are not checked.
class OzmAssociatedElementList_c
{
public:
  struct Entry_s
  {
    int32_t nValue;
    int32_t nNext;
  };
  static constexpr int32_t c_nFreedSlots = 1000;

  OzmAssociatedElementList_c(int32_t nElements, const char *szName);

  void Reserve(int64_t nEntries) { m_lcEntries.reserve((size_t)nEntries); }
  void Add(int32_t nElement, int32_t nValue);
  // 1 when an entry was removed and the element keeps at least one; 0 otherwise.
  int32_t Remove(int32_t nElement, int32_t nValue);
  void Replace(int32_t nElement, int32_t nOld, int32_t nNew);
  int32_t Contains(int32_t nElement, int32_t nValue) const;
  void AddChecked(int32_t nElement, int32_t nValue)
  {
    if (!Contains(nElement, nValue)) Add(nElement, nValue);
  }
  // (first, count) per element and the chains' values back to back, element after element.
  void ExportCompact(std::vector<int32_t> *plnIndexAndCount, std::vector<int32_t> *plnValues) const;
  std::unique_ptr<OzmAssociatedElementList_c> Copy() const;
  void Clear();

  int32_t GetElementCount() const { return m_nElements; }
  int32_t GetHead(int32_t nElement) const { return m_lnHeads.empty() ? -1 : m_lnHeads[(size_t)nElement]; }
  const Entry_s &GetEntry(int32_t n) const { return m_lcEntries[(size_t)n]; }
  // The values of an element's chain, in chain order.
  std::vector<int32_t> GetValues(int32_t nElement) const;
  const char *GetName() const { return m_szName; }

private:
  std::vector<int32_t> m_lnHeads;
  int32_t m_nElements = 0;
  std::vector<Entry_s> m_lcEntries;
  int32_t m_anFreed[c_nFreedSlots];
  int32_t m_nFreed = 0;
  const char *m_szName;
};

constexpr int32_t c_nOzmAssociatedElementListKinds = 27;

// The kind (0-26) of a pair of geometric interpretations, 27 for pairs without a list.
int32_t OzmShapeData_FindAssociatedElementListKind(int32_t eSource, int32_t eTarget);
// (source, target) interpretations of a kind; (12, 12) outside 0-26.
void OzmShapeData_GetAssociatedElementListKinds(int32_t nKind, int32_t *peSource, int32_t *peTarget);
// 110 + 2k for the index-and-count record, 111 + 2k for the values record; -1 outside 0-26.
int32_t OzmShapeData_GetAssociatedElementListRole(int32_t nKind, bool isIndexAndCount);
// The record names: the kind's name, and the name followed by "IndexAndCount".
const char *OzmShapeData_GetAssociatedElementListName(int32_t nKind);

// A new list of a kind built from the records; null outside 0-26.
std::unique_ptr<OzmAssociatedElementList_c>
OzmShapeData_CreateAssociatedElementList(OzmShapeDataBase_c *pData, int32_t nKind);
// Builds the kind's list and writes it as its two records (with the supplementary mark).
void OzmShapeData_StoreAssociatedElementList(OzmShapeDataBase_c *pData, int32_t nKind);
bool OzmShapeData_HasStoredAssociatedElementList(OzmShapeDataBase_c *pData, int32_t nKind);
void OzmShapeData_RemoveStoredAssociatedElementList(OzmShapeDataBase_c *pData, int32_t nKind);

// Tetrahedra become polyhedra of four polygons each; a face shared by two tetrahedra is one polygon,
// oriented as in the first tetrahedron that has it. The "Tetrahedron" record is emptied; the polygon and
// polyhedron records emptied here (no tetrahedra) are removed, other empty records stay.
void OzmShapeData_ConvertTetrahedraToPolyhedra(OzmShapeDataBase_c *pData);

// Vertices used by no point, line, polyline, triangle, polygon, tetrahedron, spline curve or spline surface
// (GIS polygons use their ring polylines' vertices) are removed and every reference renumbered, splines
// included. "VertexOriginalID" maps each kept vertex to its old index, or to the old vertex's value in
// pcSourceIDs when given; prPerVertex (one value per old vertex, or null) is compacted alike. Nothing for
// a heightmap grid or without vertices. Answers the kept vertex count.
int32_t OzmShapeData_RemoveUnusedVerticesAndCreateRemapTable(OzmShapeDataBase_c *pData,
                                                             const OzmPropertyData_c *pcSourceIDs,
                                                             double *prPerVertex);

// Removes the vertices whose mask byte is not 0 and renumbers points, lines, triangles, polylines, polygons
// and spline curves: elements that lose a vertex go (polylines keep 2 or more, polygons 3 or more vertices,
// a vertex equal to the one kept before it is dropped); "VertexValue" and "VertexUVW" of one value per vertex
// follow. The derived data is dropped.
void OzmShapeData_RemoveVertices(OzmShapeDataBase_c *pData, const uint8_t *puMask);

// --- Surface presort --------------------------------------------------------------------------------------
// Reorders the triangles (polygons) and every record of the main role and of the roles first to last that
// has one element per triangle (polygon): elements related to more others by the plane-side relation come
// first, equal counts keep their index order. Polygons have no relation: their order stays while their
// records are rewritten. The pair loop is quadratic in the element count.
void OzmShapeData_PresortTriangles(OzmShapeDataBase_c *pData, int32_t nMainRole, int32_t nFirstRole,
                                   int32_t nLastRole);
void OzmShapeData_PresortPolygons(OzmShapeDataBase_c *pData, int32_t nMainRole, int32_t nFirstRole,
                                  int32_t nLastRole);

// Presorts the triangles with "Triangle" and roles 186-189 ("TriangleValue" to "TriangleRGBAColor"), then
// the polygons with "PolygonIndexAndCount" and roles 190-193. A kind with more than nMaxElements elements
// keeps its order (the pair loop is quadratic).
constexpr int32_t c_nOzmPresortElementLimit = 50000;
void OzmShapeData_ReorderTrianglesAndPolygons(OzmShapeDataBase_c *pData,
                                              int32_t nMaxElements = c_nOzmPresortElementLimit);
