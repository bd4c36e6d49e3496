#pragma once
// Bounding-volume hierarchies of shape data, one per element kind, stored as five ordinary records of the
// shape data: node (Int32: v >= 1 an inner node whose children are i + 1 and i + v, v <= 0 leaf -v), leaf
// node (Int32, leaf count + 1 primitive-list positions), primitive list (Int32 element indices), box minimum
// (Float x3, node count + 2 elements: the first 24 bytes hold the origin as three doubles) and box maximum
// (Float x3, one per node). Boxes are relative to the origin, the minimum of the padded vertex bounds.
//
// Also here: the supplementary-data set (five bytes, bit v for value v of OzmShapeSupplementaryData), the
// padded vertex bounds, the read view over the five records and the primitive access that finds them.

#include "0_BasicTypes/OzmBB.h"
#include "3_Collections/OzmBLOBData.h"

#include <cstdint>
#include <vector>

class OzmPropertyData_c;
class OzmShapeDataBase_c;

// --- Supplementary-data set ------------------------------------------------------------------------------
enum OzmShapeSupplementaryData : int32_t
{
  eOzmShapeSupplementaryDataCellCentroids = 0,
  eOzmShapeSupplementaryDataBVHPoint = 1,
  eOzmShapeSupplementaryDataBVHLine = 2,
  eOzmShapeSupplementaryDataBVHPolyline = 3,
  eOzmShapeSupplementaryDataBVHTriangle = 4,
  eOzmShapeSupplementaryDataBVHPolygon = 5,
  eOzmShapeSupplementaryDataBVHTetrahedron = 6,
  eOzmShapeSupplementaryDataBVHCell = 7,
  eOzmShapeSupplementaryDataBVHCellConnection = 8,
  eOzmShapeSupplementaryDataBVHCellCentroids = 9,
  eOzmShapeSupplementaryDataRelativizedFloatVertices = 10,
  eOzmShapeSupplementaryDataCellPolygonStructure = 11,
  eOzmShapeSupplementaryDataVertexToPoint = 12, // associated element list k is 12 + k, up to 38
  eOzmShapeSupplementaryDataConnectionToPolyhedron = 38,
};

struct OzmShapeSupplementaryDataSet
{
  uint8_t au[5] = {0, 0, 0, 0, 0};

  void Set(int32_t v) { au[v >> 3] |= (uint8_t)(1u << (v & 7)); }
  void Reset(int32_t v) { au[v >> 3] &= (uint8_t) ~(1u << (v & 7)); }
  bool Test(int32_t v) const { return v >= 0 && v < 40 && (au[v >> 3] >> (v & 7)) & 1; }
  bool IsEmpty() const { return !(au[0] | au[1] | au[2] | au[3] | au[4]); }
  // Every bit of this set is also in the other.
  bool IsSubsetOf(const OzmShapeSupplementaryDataSet &r) const;
  OzmShapeSupplementaryDataSet operator&(const OzmShapeSupplementaryDataSet &r) const;

  static const OzmShapeSupplementaryDataSet &AllBVH();   // values 1 to 9
  static const OzmShapeSupplementaryDataSet &Standard(); // values 0 to 11
};
static_assert(sizeof(OzmShapeSupplementaryDataSet) == 5);

// --- Padded bounds --------------------------------------------------------------------------------------
// The box BVHs quantise against: the value range of "PathLogPosition" when it has elements, else of
// "Vertex" (a heightmap: its grid box); flat axes widened by 0.1 x the diagonal (1 when 0) on both sides
// (not for heightmaps); then grown per axis by max(extent x 2^-22, 5e-6), the third output. Empty without
// positions.
void OzmShapeData_GetPaddedVertexBoundingBox(OzmShapeDataBase_c *pData, double *prMin, double *prMax,
                                             double *prPad);
// The eight corners of the heightmap grid at the minimum and maximum heights, through the grid transform.
void OzmShapeData_GetHeightmapBoundingBox(OzmShapeDataBase_c *pData, OzmBB_c *pBox);

// --- Records and view -----------------------------------------------------------------------------------
// The supplementary value of a kind (1 to 9 for Point .. CellConnection and 9 for cell centres), -1
// otherwise.
int32_t OzmShapeBVH_GetSupplementaryValue(int32_t eGeometricInterpretation);
// The five record names of a kind (node, leaf node, primitive list, box minimum, box maximum); the Point
// names for kinds without a hierarchy. eKind -1 names the cell-centre hierarchy.
const char *const *OzmShapeBVH_GetRecordNames(int32_t eKind);
constexpr int32_t c_eOzmShapeBVHCellCenter = -1;

class OzmBVHView_c
{
public:
  const int32_t *pnNode = nullptr;
  const int32_t *pnLeafNode = nullptr;
  const int32_t *pnPrimitiveList = nullptr;
  const float *prBBMin = nullptr; // node 0's minimum (element 2 of the record)
  const float *prBBMax = nullptr;
  double arOrigin[3] = {0.0, 0.0, 0.0};
  int32_t nNodes = 0;
  int32_t nLeaves = 0;
  int32_t nPrimitives = 0;

  bool IsValid() const { return pnNode != nullptr; }
  OzmBB_c GetNodeBoundingBox(int32_t nNode) const;
};

// The five records of one kind; Initialize gets or creates them.
class OzmShapeDataPrimitiveAccess_c
{
public:
  OzmShapeDataBase_c *pShapeData = nullptr;
  OzmPropertyData_c *apcRecord[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};

  void Initialize(OzmShapeDataBase_c *pData, int32_t eKind);
  // The records as they are, nothing created; false when one is missing.
  bool Find(OzmShapeDataBase_c *pData, int32_t eKind);
  int32_t GetNodeCount() const;
  bool HasElements() const { return GetNodeCount() > 0; }
  // A view over the pinned records; empty unless they form a tree: formats and sizes as built, inner nodes
  // pointing forward inside the array, every node but the root the child of exactly one node, leaves and
  // leaf ranges inside their arrays. Records from files are checked here, so descents trust every index.
  OzmBVHView_c Lock(OzmBLOBDataPinList &rPins) const;
};

// Depth-first descent, first child first, with a stack of its own (no recursion): a node whose box fails
// fBox(OzmBB_c) is skipped; fVisit(element) is called for the elements of the leaves reached and returns
// false to end the descent. The view must come from Lock.
template <typename BOX_TEST, typename VISIT>
void OzmShapeBVH_Traverse(const OzmBVHView_c &v, std::vector<int32_t> &lnStack, BOX_TEST fBox, VISIT fVisit)
{
  if (!v.IsValid()) return;
  lnStack.assign(1, 0);
  while (!lnStack.empty()) {
    const int32_t i = lnStack.back();
    lnStack.pop_back();
    if (!fBox(v.GetNodeBoundingBox(i))) continue;
    const int32_t n = v.pnNode[i];
    if (n >= 1) {
      // The second child waits on the stack: its boxes are fetched meanwhile.
      __builtin_prefetch(v.prBBMin + 3 * (int64_t)(i + n));
      __builtin_prefetch(v.prBBMax + 3 * (int64_t)(i + n));
      __builtin_prefetch(v.pnNode + i + n);
      lnStack.push_back(i + n);
      lnStack.push_back(i + 1);
      continue;
    }
    for (int32_t k = v.pnLeafNode[-n]; k < v.pnLeafNode[-n + 1]; ++k)
      if (!fVisit(v.pnPrimitiveList[k])) return;
  }
}
template <typename BOX_TEST, typename VISIT>
void OzmShapeBVH_Traverse(const OzmBVHView_c &v, BOX_TEST fBox, VISIT fVisit)
{
  std::vector<int32_t> lnStack;
  OzmShapeBVH_Traverse(v, lnStack, fBox, fVisit);
}

// --- Build ----------------------------------------------------------------------------------------------
// Builds the hierarchy of one kind (Point, Line, Polyline, Triangle, Polygon, Tetrahedron, Polyhedron,
// CellConnection). True when the five records were rewritten (a hierarchy, or removed because no element
// had a valid box); false when there was nothing to do (no elements, a hierarchy already present, no
// vertices).
bool OzmShapeData_CreateBVH(OzmShapeDataBase_c *pData, int32_t eKind);
// The hierarchy of the cell centres listed in "CellCenterPoint", relative to the unpadded range of
// "CellCenterVertex"; false when there is nothing to build or it exists.
bool OzmShapeData_CreateCellCenterBVH(OzmShapeDataBase_c *pData);
inline bool OzmShapeData_CreatePointBVH(OzmShapeDataBase_c *p)
{
  return OzmShapeData_CreateBVH(p, 1);
}
inline bool OzmShapeData_CreateLineBVH(OzmShapeDataBase_c *p)
{
  return OzmShapeData_CreateBVH(p, 2);
}
inline bool OzmShapeData_CreatePolylineBVH(OzmShapeDataBase_c *p)
{
  return OzmShapeData_CreateBVH(p, 3);
}
inline bool OzmShapeData_CreateTriangleBVH(OzmShapeDataBase_c *p)
{
  return OzmShapeData_CreateBVH(p, 4);
}
inline bool OzmShapeData_CreatePolygonBVH(OzmShapeDataBase_c *p)
{
  return OzmShapeData_CreateBVH(p, 5);
}
inline bool OzmShapeData_CreateTetrahedronBVH(OzmShapeDataBase_c *p)
{
  return OzmShapeData_CreateBVH(p, 7);
}
inline bool OzmShapeData_CreateCellBVH(OzmShapeDataBase_c *p)
{
  return OzmShapeData_CreateBVH(p, 8);
}
inline bool OzmShapeData_CreateCellConnectionBVH(OzmShapeDataBase_c *p)
{
  return OzmShapeData_CreateBVH(p, 9);
}
// The kind's five records removed.
void OzmShapeData_DeleteBVH(OzmShapeDataBase_c *pData, int32_t eKind);
// The element count of a kind as the hierarchy, traces and element lists see it: grid cells beyond the grid
// records ("CubeGridIndex", "Height") are not counted.
int32_t OzmShapeBVH_GetElementCount(OzmShapeDataBase_c *pData, int32_t eKind);
// The faces of a cell that its records hold: the entry's face count bounded by "PolyhedronPolygon" (needs the
// locked primitive data).
int32_t OzmShapeBVH_GetCellFaceCount(OzmShapeDataBase_c *pData, int32_t nCell);
// The double box of one element (needs the locked primitive data); empty for elements without one.
void OzmShapeBVH_GetElementBox(OzmBB_c *pBox, OzmShapeDataBase_c *pData, int32_t eKind, int32_t nElement);

// --- Relativized vertices and supplementary data ------------------------------------------------------
// "VertexRelativizedFloat": Float x3, one per vertex, each the vertex minus the padded minimum (the BVH
// origin), computed in double and stored as float; supplementary mark set.
bool OzmShapeData_HasRelativizedFloatVertices(OzmShapeDataBase_c *pData);
void OzmShapeData_CreateRelativizedFloatVertices(OzmShapeDataBase_c *pData);
void OzmShapeData_EnsureRelativizedFloatVertices(OzmShapeDataBase_c *pData);

// Every item of the set that is present or has nothing to build. Cell centroids (0), their hierarchy (9)
// and the cell polygon structure (11) are present only when the shape has no polyhedra.
OzmShapeSupplementaryDataSet OzmShapeData_GetPresentSupplementaryData(OzmShapeDataBase_c *pData);
bool OzmShapeData_HasSupplementaryData(OzmShapeDataBase_c *pData, const OzmShapeSupplementaryDataSet &rSet);
// Builds the requested hierarchies (1 to 8), relativized vertices (10) and stored element lists (12 to 38)
// that are missing.
void OzmShapeData_ProduceSupplementaryData(OzmShapeDataBase_c *pData,
                                           const OzmShapeSupplementaryDataSet &rSet);
// Removes the records of every requested item.
void OzmShapeData_RemoveSupplementaryData(OzmShapeDataBase_c *pData,
                                          const OzmShapeSupplementaryDataSet &rSet);
