// Shape data from outside with stored hierarchies: whatever the records hold (indices past the vertices,
// damaged hierarchy records, grid sizes past the grid records), traces, hierarchy builds, element lists,
// UVW generation, cell centres, normals, centres, the presort, polyhedron face data, cell connections,
// vertex compaction and traces in UVW space, with offsets or with a cube-grid blend stay inside the buffers
// and reach no fatal check; a trace through a stored hierarchy finds no hit that testing every element
// does not find.

#include "0_BasicTypes/OzmProperty/OzmKnownShapePropertyDataRoles.h"
#include "0_BasicTypes/OzmShapeData.h"
#include "0_BasicTypes/OzmShapeDataBVH.h"
#include "0_BasicTypes/OzmShapeDataCells.h"
#include "0_BasicTypes/OzmShapeDataFaces.h"
#include "0_BasicTypes/OzmShapeDataHashedLists.h"
#include "0_BasicTypes/OzmShapeDataNormals.h"
#include "0_BasicTypes/OzmShapeDataTopology.h"
#include "0_BasicTypes/OzmShapeDataTrace.h"
#include "0_BasicTypes/OzmShapeDataUVW.h"
#include "3_Collections/OzmBLOB.h"
#include "3_Collections/OzmBLOBData.h"
#include "common/OzmFuzz.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(const OzmBLOB_c &r)
{
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  const uint8_t *p = static_cast<const uint8_t *>(r.GetPinnedBuffer(lcPins));
  return p ? std::vector<uint8_t>(p, p + r.GetSize()) : std::vector<uint8_t>();
}

void SetInts(OzmShapeDataBase_c &d, const char *szName, int32_t nComponents, const std::vector<int32_t> &v)
{
  OzmPropertyData_c *p = d.GetOrCreatePropertyData(szName, 1);
  p->Initialize(eOzmPropertyTypeInt32, eOzmGeometricInterpretationNone, 0, nComponents, 1, 1, true);
  p->SetCount((int32_t)v.size() / nComponents);
  for (size_t i = 0; i < v.size(); ++i)
    p->SetValueR64(nullptr, (int64_t)i, v[i]);
}

std::vector<std::vector<uint8_t>> MakeGeometrySeeds()
{
  OzmKnownShapePropertyDataRoles_c::CreateInstance();
  std::vector<std::vector<uint8_t>> vSeeds;
  OzmShapeDataBinary_c d;
  {
    OzmHashedVertexList_c v(&d, nullptr);
    v.Begin(8);
    for (int i = 0; i < 8; ++i) {
      const double p[3] = {(double)(i & 1), (double)((i >> 1) & 1), (double)(i >> 2)};
      v.AddVertex(p, false);
    }
    v.End();
  }
  SetInts(d, "Triangle", 3, {0, 1, 2, 1, 3, 2, 4, 5, 6});
  SetInts(d, "Line", 2, {0, 7, 2, 5});
  SetInts(d, "Point", 1, {3, 6});
  SetInts(d, "PolylineIndexAndCount", 2, {0, 3});
  SetInts(d, "PolylineVertex", 1, {0, 4, 6});
  SetInts(d, "PolygonIndexAndCount", 2, {0, 4});
  SetInts(d, "PolygonVertex", 1, {0, 1, 3, 2});
  SetInts(d, "Tetrahedron", 4, {0, 1, 2, 4, 1, 2, 4, 7});
  for (int32_t eKind : {1, 2, 3, 4, 5, 7})
    OzmShapeData_CreateBVH(&d, eKind);
  OzmBLOB_c c;
  d.SerializeToBLOB(&c, 3);
  vSeeds.push_back(Bytes(c));
  OzmShapeData_ConvertTetrahedraToPolyhedra(&d);
  OzmShapeData_CreateBVH(&d, eOzmGeometricInterpretationPolyhedron);
  OzmBLOB_c e;
  d.SerializeToBLOB(&e, 4);
  vSeeds.push_back(Bytes(e));
  // A cube grid of two cells sharing a face, with UVW values.
  OzmShapeDataBinary_c g;
  g.eImplicitTopology = eOzmImplicitTopologyCubeGrid;
  g.cCubeGridSize[0] = 2;
  g.cCubeGridSize[1] = g.cCubeGridSize[2] = 1;
  {
    OzmHashedVertexList_c v(&g, nullptr);
    v.Begin(12);
    for (int i = 0; i < 12; ++i) {
      const double p[3] = {(double)(i % 3), (double)((i / 3) % 2), (double)(i / 6)};
      v.AddVertex(p, false);
    }
    v.End();
  }
  SetInts(g, "CubeGridVertex", 1, {0, 1, 3, 4, 6, 7, 9, 10, 1, 2, 4, 5, 7, 8, 10, 11});
  SetInts(g, "CubeGridIndex", 1, {0, 8});
  SetInts(g, "VertexUVW", 3, std::vector<int32_t>(36, 1));
  OzmShapeData_CreateBVH(&g, eOzmGeometricInterpretationPolyhedron);
  OzmBLOB_c f;
  g.SerializeToBLOB(&f, 5);
  vSeeds.push_back(Bytes(f));
  return vSeeds;
}

std::set<std::pair<int32_t, int32_t>> Hits(const OzmIntersectionList_c &l)
{
  std::set<std::pair<int32_t, int32_t>> s;
  for (const OzmIntersection_c &i : l)
    s.insert({i.nElement, i.nSubElement});
  return s;
}

} // namespace

OZM_FUZZ_TARGET(ShapeGeometry, MakeGeometrySeeds)
{
  OzmKnownShapePropertyDataRoles_c::CreateInstance();
  OzmShapeDataBinary_c d;
  uint64_t uTag = 0;
  if (!d.DeserializeFromMemory(&uTag, pData, (int64_t)nSize, true, 0)) return;
  OzmTraceContext_c t;
  const double a[3] = {0.3, 0.2, -2.0}, b[3] = {0.35, 0.25, 3.0};
  t.SetRay(a, b);
  t.rPickDistance = 0.5;
  for (int32_t eKind = 1; eKind <= 9; ++eKind) {
    OzmIntersectionList_c lStored, lAll;
    OzmShapeData_Trace(&d, eKind, eKind >= 4, &lStored, t);
    OzmShapeData_TraceEveryElement(&d, eKind, &lAll, t);
    const std::set<std::pair<int32_t, int32_t>> sAll = Hits(lAll);
    if (lAll.size() < 1000)
      for (const auto &r : Hits(lStored))
        OZM_FUZZ_CHECK(sAll.count(r) == 1);
  }
  // UVW mode, a blend and offsets pass the hierarchy over.
  const OzmTraceOffsetList_c lcOffsets = {{{0, 0, 0}}, {{0.5, -0.25, 0}}};
  OzmShapeTraceArguments_s cArguments;
  cArguments.plcOffsets = &lcOffsets;
  t.isUVW = true;
  t.rCubeGridBlendFactor = 0.5;
  t.aarBlendLattice[0][0] = t.aarBlendLattice[1][1] = t.aarBlendLattice[2][2] = 2.0;
  for (int32_t eKind = 1; eKind <= 9; ++eKind) {
    OzmIntersectionList_c l;
    OzmShapeData_Trace(&d, eKind, eKind >= 4, &l, t, &cArguments);
  }
  t.rCubeGridBlendFactor = 0.0;
  for (int32_t eKind = 1; eKind <= 9; ++eKind) {
    OzmIntersectionList_c l;
    OzmShapeData_Trace(&d, eKind, eKind >= 4, &l, t);
  }
  OzmShapeSupplementaryDataSet cFaces;
  cFaces.Set(eOzmShapeSupplementaryDataCellPolygonStructure);
  OzmShapeData_ProduceSupplementaryData(&d, cFaces);
  for (int32_t k = 0; k < c_nOzmAssociatedElementListKinds; ++k)
    OzmShapeData_StoreAssociatedElementList(&d, k);
  for (int32_t eKind = 1; eKind <= 9; ++eKind) {
    OzmShapeData_DeleteBVH(&d, eKind);
    OzmShapeData_CreateBVH(&d, eKind);
  }
  const float s[3] = {1, 1, 1}, o[3] = {0, 0, 0};
  OzmShapeData_GenerateUVW(&d, 9, s, o);
  // Cells, normals and centres over the same records.
  OzmShapeSupplementaryDataSet cCells;
  cCells.Set(eOzmShapeSupplementaryDataCellCentroids);
  cCells.Set(eOzmShapeSupplementaryDataBVHCellCentroids);
  OzmShapeData_ProduceSupplementaryData(&d, cCells);
  OzmShapeData_CreatePolyhedronPivotVertices(&d);
  OzmBB_c cBox;
  OzmShapeData_GetUsedVertexBB(&d, &cBox, false);
  OzmShapeData_ComputeVertexNormals(&d, false);
  OzmShapeData_ComputeTriangleNormals(&d, false);
  OzmShapeData_ComputePolygonNormals(&d, false);
  if (d.GetTriangleCount() <= 200) OzmShapeData_PresortTriangles(&d, 9, 186, 189);
  d.LockPrimitiveData(nullptr);
  double ar[3];
  OzmTempTetrahedronList_c oList;
  for (int32_t i = 0; i < std::min(d.GetPolyhedronCount(), 50); ++i) {
    OzmShapeData_GetPolyhedronCenter(&d, i, ar, &oList);
    OzmShapeData_GetPolyhedronVertexCenter(&d, ar, i);
  }
  for (int32_t i = 0; i < std::min(d.GetPolygonCount(), 50); ++i)
    OzmShapeData_GetPolygonCenter(&d, ar, i);
  for (int32_t i = 0; i < std::min(d.GetPolylineCount(), 50); ++i)
    OzmShapeData_GetPolylineCenter(&d, ar, i);
  d.UnlockPrimitiveData();
  OzmShapeData_DuplicateVertices(&d);
  OzmShapeData_ConvertTetrahedraToPolyhedra(&d);
  OzmShapeData_CreateCellConnectionsFromSharedPolygons(&d);
  OzmShapeData_RemoveUnusedVerticesAndCreateRemapTable(&d, nullptr, nullptr);
  OzmShapeData_RemoveSupplementaryData(&d, cFaces);
  OzmShapeData_EnsurePolyhedronFaceData(&d);
}
