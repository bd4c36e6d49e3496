#include "0_BasicTypes/OzmShapeDataFaces.h"

#include "0_BasicTypes/OzmProperty/OzmPropertyData.h"
#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapeElementAccess.h"
#include "0_BasicTypes/OzmShapeData.h"
#include "0_BasicTypes/OzmShapeDataTopology.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t c_nRoleCubeGridFaceFaults = 164;
constexpr int32_t c_nRoleCubeGridFaceWindings = 165;
constexpr int32_t c_nRolePolyhedronPerPolygon = 166;
constexpr int32_t c_nRolePolygonIsZeroVolume = 167;
constexpr int32_t c_nRolePolyhedronPolygonIsOutwardsFake = 168;

// Writes the values as the role's record (get or create), with the supplementary mark.
void WriteRecord(OzmShapeDataBase_c *pData, int32_t nRole, int32_t eType, int32_t nComponents, int64_t nCount,
                 const void *pValues, size_t nBytes)
{
  OzmPropertyData_c *pc = pData->GetOrCreatePropertyDataByRole(nRole, 1);
  if (!pc) return;
  pc->Initialize(eType, eOzmGeometricInterpretationNone, (int32_t)nCount, nComponents, 1, 1, true);
  pc->SetCount((int32_t)nCount);
  if (nBytes > 0) {
    OzmBLOB_c &rBLOB = pc->GetList().GetBLOB();
    void *p = rBLOB.LockBuffer("OzmShapeHelperData");
    if (p) {
      memcpy(p, pValues, std::min<size_t>(nBytes, (size_t)std::max<int64_t>(rBLOB.GetSize(), 0)));
      rBLOB.UnlockBuffer();
    }
  }
  pc->SetValueRangesValid(false);
  pc->SetFlag(1, 1);
}

// Bool records keep one bit per value (least significant first): flags built one byte each are packed.
void WriteBoolRecord(OzmShapeDataBase_c *pData, int32_t nRole, const std::vector<uint8_t> &luFlags)
{
  std::vector<uint8_t> luBits((luFlags.size() + 7) / 8, 0);
  for (size_t i = 0; i < luFlags.size(); ++i)
    if (luFlags[i]) luBits[i >> 3] |= (uint8_t)(1u << (i & 7));
  WriteRecord(pData, nRole, eOzmPropertyTypeBool, 1, (int64_t)luFlags.size(), luBits.data(), luBits.size());
}

const int32_t *ReadRole(OzmShapeDataBase_c *pData, int32_t nRole, int64_t *pnValues)
{
  const OzmPropertyData_c *p = pData->GetPropertyDataByRole(nRole);
  *pnValues = 0;
  if (!p) return nullptr;
  return OzmShapeElementAccess::ReadInt32(pData, p->GetName().GetNonNullBuffer(), pnValues);
}

// Neighbour along each face: the axis (0 i, 1 j, 2 k), the side and the corner offset in the neighbour.
struct Face_s
{
  int32_t nAxis, nSide, nCornerOffset;
};
constexpr Face_s c_acFaces[6] = {{0, -1, 1}, {0, 1, -1}, {1, -1, 2}, {1, 1, -2}, {2, -1, 4}, {2, 1, -4}};

} // namespace

const int32_t c_aanOzmCubeGridFaceCorners[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 4, 5, 1},
                                                   {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 6, 7, 5}};

// ---------------------------------------------------------------------------------------------------
// Helper data

OzmShapeHelperData::OzmShapeHelperData(OzmShapeDataBase_c *p) : pData(p)
{
  pData->LockPrimitiveData(nullptr);
  const OzmShapePrimitiveCache_s &c = pData->GetPrimitives();
  prVertex = c.prVertex;
  nVertex = c.prVertex ? c.nVertex : 0;
  int64_t n = 0;
  pnCubeGridIndex = OzmShapeElementAccess::ReadInt32(pData, "CubeGridIndex", &nCubeGridIndex);
  pnCubeGridVertex = OzmShapeElementAccess::ReadInt32(pData, "CubeGridVertex", &nCubeGridVertex);
  pnPolygonVertex = OzmShapeElementAccess::ReadInt32(pData, "PolygonVertex", &nPolygonVertex);
  pnPolyhedronPolygon = OzmShapeElementAccess::ReadInt32(pData, "PolyhedronPolygon", &nPolyhedronPolygon);
  pnPolygonIndexAndCount = OzmShapeElementAccess::ReadInt32(pData, "PolygonIndexAndCount", &n);
  nPolygon = (int32_t)(n / 2);
  pnPolyhedronIndexAndCount = OzmShapeElementAccess::ReadInt32(pData, "PolyhedronIndexAndCount", &n);
  nPolyhedron = (int32_t)(n / 2);
  if (pData->GetPropertyData("PolyhedronPolygon")) {
    int64_t nMax = -1;
    for (int64_t i = 0; i < nPolyhedronPolygon; ++i)
      nMax = std::max<int64_t>(nMax, pnPolyhedronPolygon[i]);
    nFaceSlots = (int32_t)std::min<int64_t>(std::max<int64_t>(nMax + 1, nPolyhedronPolygon), INT32_MAX);
  }
}

OzmShapeHelperData::~OzmShapeHelperData()
{
  pData->UnlockPrimitiveData();
}

int32_t OzmShapeHelperData::GetCornerVertex(int64_t nCell, int32_t nCorner) const
{
  if (!pnCubeGridIndex || !pnCubeGridVertex || nCell < 0 || nCell >= nCubeGridIndex) return -1;
  const int64_t nFirst = pnCubeGridIndex[nCell];
  if (nFirst < 0 || nFirst + 8 > nCubeGridVertex) return -1;
  return pnCubeGridVertex[nFirst + nCorner];
}

// ---------------------------------------------------------------------------------------------------
// Cube grids

namespace {
struct Grid_s
{
  int64_t an[3];
  int64_t nCells;
  // Cells past the "CubeGridIndex" record are inactive: a size read from a file allocates no more.
  explicit Grid_s(const OzmShapeHelperData &h)
  {
    for (int a = 0; a < 3; ++a)
      an[a] = std::abs((int64_t)h.pData->cCubeGridSize[a]);
    if (__builtin_mul_overflow(an[0], an[1], &nCells) || __builtin_mul_overflow(nCells, an[2], &nCells))
      nCells = 0;
    nCells = std::min(nCells, h.nCubeGridIndex);
  }
};
} // namespace

void OzmShapeData_CubeGridFindFaults(OzmShapeHelperData &h)
{
  const Grid_s g(h);
  std::vector<uint8_t> lu((size_t)g.nCells, 0);
  const int64_t anStride[3] = {1, g.an[0], g.an[0] * g.an[1]};
#pragma omp parallel for schedule(static)
  for (int64_t c = 0; c < g.nCells; ++c) {
    if (h.GetCornerVertex(c, 0) < 0) continue;
    const int64_t anIJK[3] = {c % g.an[0], (c / g.an[0]) % g.an[1], c / (g.an[0] * g.an[1])};
    uint8_t u = 0;
    for (int32_t f = 0; f < 6; ++f) {
      const Face_s &rFace = c_acFaces[f];
      const int64_t nAt = anIJK[rFace.nAxis] + rFace.nSide;
      bool isFault = nAt < 0 || nAt >= g.an[rFace.nAxis];
      const int64_t nNeighbour = c + rFace.nSide * anStride[rFace.nAxis];
      if (!isFault) isFault = h.GetCornerVertex(nNeighbour, 0) < 0;
      for (int32_t q = 0; q < 4 && !isFault; ++q) {
        const int32_t nCorner = c_aanOzmCubeGridFaceCorners[f][q];
        isFault =
            h.GetCornerVertex(c, nCorner) != h.GetCornerVertex(nNeighbour, nCorner + rFace.nCornerOffset);
      }
      if (isFault) u |= (uint8_t)(1u << f);
    }
    lu[(size_t)c] = u;
  }
  WriteRecord(h.pData, c_nRoleCubeGridFaceFaults, eOzmPropertyTypeUInt8, 1, g.nCells, lu.data(), lu.size());
}

void OzmShapeData_CubeGridWindFaces(OzmShapeHelperData &h)
{
  const Grid_s g(h);
  std::vector<uint8_t> lu((size_t)g.nCells, 0);
  auto Unit = [](double *p) {
    const double r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    if (r > 0.0) {
      for (int a = 0; a < 3; ++a)
        p[a] /= r;
    } else {
      p[0] = 1.0;
      p[1] = p[2] = 0.0;
    }
  };
#pragma omp parallel for schedule(static)
  for (int64_t c = 0; c < g.nCells; ++c) {
    if (h.GetCornerVertex(c, 0) < 0) continue;
    uint8_t u = 0;
    for (int32_t f = 0; f < 6; ++f) {
      const double *ap[4];
      bool isValid = true;
      for (int32_t q = 0; q < 4; ++q) {
        const int32_t v = h.GetCornerVertex(c, c_aanOzmCubeGridFaceCorners[f][q]);
        isValid = isValid && v >= 0 && v < h.nVertex;
        ap[q] = isValid ? h.prVertex + 3 * (int64_t)v : nullptr;
      }
      if (!isValid) continue;
      double arU[3], arW[3];
      for (int a = 0; a < 3; ++a) {
        const double m = (ap[1][a] + ap[3][a]) * 0.5;
        arU[a] = ap[0][a] - m;
        arW[a] = ap[2][a] - m;
      }
      Unit(arU);
      Unit(arW);
      if (arU[0] * arW[0] + arU[1] * arW[1] + arU[2] * arW[2] > 0.0) u |= (uint8_t)(1u << f);
    }
    lu[(size_t)c] = u;
  }
  WriteRecord(h.pData, c_nRoleCubeGridFaceWindings, eOzmPropertyTypeUInt8, 1, g.nCells, lu.data(), lu.size());
}

// ---------------------------------------------------------------------------------------------------
// General polyhedra

namespace {
// Calls f(polyhedron, face slot) for every face slot inside the "PolyhedronPolygon" record.
template <typename F> void ForEachFaceSlot(const OzmShapeHelperData &h, F f)
{
  for (int32_t i = 0; i < h.nPolyhedron; ++i) {
    const int64_t nFirst = h.pnPolyhedronIndexAndCount[2 * (int64_t)i];
    const int64_t nCount = h.pnPolyhedronIndexAndCount[2 * (int64_t)i + 1];
    if (nFirst < 0 || nCount <= 0) continue;
    const int64_t nEnd = std::min<int64_t>(nFirst + nCount, h.nPolyhedronPolygon);
    for (int64_t s = nFirst; s < nEnd; ++s)
      f(i, s);
  }
}
} // namespace

void OzmShapeData_BuildPolyhedronPerPolygon(OzmShapeHelperData &h)
{
  std::vector<int32_t> ln(2 * (size_t)h.nFaceSlots, -1);
  ForEachFaceSlot(h, [&](int32_t i, int64_t s) {
    const int32_t p = h.pnPolyhedronPolygon[s];
    if (p < 0 || p >= h.nFaceSlots) return;
    int32_t *pn = ln.data() + 2 * (int64_t)p;
    if (pn[0] == -1)
      pn[0] = i;
    else
      pn[1] = i; // a third user overwrites the second
  });
  WriteRecord(h.pData, c_nRolePolyhedronPerPolygon, eOzmPropertyTypeInt32, 2, h.nFaceSlots, ln.data(),
              ln.size() * sizeof(int32_t));
}

void OzmShapeData_BuildPolyhedronPolygonIsOutwardsFake(OzmShapeHelperData &h)
{
  std::vector<uint8_t> lu((size_t)h.nFaceSlots, 255);
  int64_t nPer = 0;
  const int32_t *pnPer = ReadRole(h.pData, c_nRolePolyhedronPerPolygon, &nPer);
  ForEachFaceSlot(h, [&](int32_t i, int64_t s) {
    const int32_t p = h.pnPolyhedronPolygon[s];
    if (pnPer && p >= 0 && 2 * (int64_t)p < nPer && pnPer[2 * (int64_t)p] == i && s < (int64_t)lu.size())
      lu[(size_t)s] = 0;
  });
  WriteBoolRecord(h.pData, c_nRolePolyhedronPolygonIsOutwardsFake, lu);
}

void OzmShapeData_BuildPolygonIsZeroVolume(OzmShapeHelperData &h)
{
  if (h.nPolygon <= 0) return;
  std::vector<uint8_t> lu((size_t)h.nPolygon, 0);
#pragma omp parallel for schedule(dynamic, 8192)
  for (int32_t p = 0; p < h.nPolygon; ++p) {
    const int64_t nFirst = h.pnPolygonIndexAndCount[2 * (int64_t)p];
    const int64_t n = h.pnPolygonIndexAndCount[2 * (int64_t)p + 1] & OZMSHAPE_POLYGON_COUNT_MASK;
    // A polygon whose vertices lie outside the records has no area to measure.
    bool isZero = n < 3 || nFirst < 0 || nFirst + n > h.nPolygonVertex;
    double rSum = 0.0;
    const double *ap[3] = {nullptr, nullptr, nullptr};
    for (int64_t k = 0; !isZero && k < n; ++k) {
      const int32_t v = h.pnPolygonVertex[nFirst + k];
      if (v < 0 || v >= h.nVertex) {
        isZero = true;
        break;
      }
      const double *pr = h.prVertex + 3 * (int64_t)v;
      if (k == 0) {
        ap[0] = pr;
        continue;
      }
      ap[1] = ap[2];
      ap[2] = pr;
      if (k < 2) continue;
      double e1[3], e2[3];
      for (int a = 0; a < 3; ++a) {
        e1[a] = ap[1][a] - ap[0][a];
        e2[a] = ap[2][a] - ap[0][a];
      }
      const double x = e1[1] * e2[2] - e1[2] * e2[1], y = e1[2] * e2[0] - e1[0] * e2[2],
                   z = e1[0] * e2[1] - e1[1] * e2[0];
      rSum += x * x + y * y + z * z;
    }
    lu[(size_t)p] = (isZero || rSum <= 1e-30) ? 1 : 0;
  }
  WriteBoolRecord(h.pData, c_nRolePolygonIsZeroVolume, lu);
}

void OzmShapeData_EnsurePolyhedronFaceData(OzmShapeDataBase_c *pData)
{
  if (pData->HasPolyhedronFaceData()) return;
  OzmShapeHelperData h(pData);
  if (pData->eImplicitTopology == eOzmImplicitTopologyCubeGrid) {
    OzmShapeData_CubeGridFindFaults(h);
    OzmShapeData_CubeGridWindFaces(h);
    return;
  }
  if (h.nPolyhedron <= 0) return;
  OzmShapeData_BuildPolyhedronPerPolygon(h);
  if (pData->GetPropertyDataElementCount("PolyhedronPolygonIsOutwards") <= 0)
    OzmShapeData_BuildPolyhedronPolygonIsOutwardsFake(h);
  OzmShapeData_BuildPolygonIsZeroVolume(h);
}

// ---------------------------------------------------------------------------------------------------
// Topology helpers

void OzmShapeData_CreateCellConnectionsFromSharedPolygons(OzmShapeDataBase_c *pData)
{
  std::vector<int32_t> ln;
  {
    OzmShapeHelperData h(pData);
    if (h.nPolyhedron > 0) {
      std::vector<int32_t> lnFirst((size_t)std::max(h.nPolygon, 0), -1);
      ForEachFaceSlot(h, [&](int32_t i, int64_t s) {
        const int32_t p = h.pnPolyhedronPolygon[s];
        if (p < 0 || p >= h.nPolygon) return;
        if (lnFirst[(size_t)p] == -1)
          lnFirst[(size_t)p] = i;
        else
          ln.insert(ln.end(), {lnFirst[(size_t)p], i, p, p});
      });
    }
  }
  WriteRecord(pData, 27, eOzmPropertyTypeInt32, 4, (int64_t)(ln.size() / 4), ln.data(),
              ln.size() * sizeof(int32_t));
  // The connections are primitives, not supplementary data.
  if (OzmPropertyData_c *pc = pData->GetPropertyDataByRole(27)) pc->SetFlag(1, 0);
}

int32_t OzmShapeData_HasDirectedTriangleEdge(const OzmAssociatedElementList_c *pList,
                                             const int32_t *pnTriangles, int32_t nTriangles, int32_t nFrom,
                                             int32_t nTo)
{
  if (!pList || !pnTriangles || nFrom < 0 || nFrom >= pList->GetElementCount()) return 0;
  for (int32_t e = pList->GetHead(nFrom); e >= 0; e = pList->GetEntry(e).nNext) {
    const int32_t t = pList->GetEntry(e).nValue;
    if (t < 0 || t >= nTriangles) continue;
    const int32_t *pn = pnTriangles + 3 * (int64_t)t;
    for (int32_t q = 0; q < 3; ++q)
      if (pn[q] == nFrom && pn[(q + 1) % 3] == nTo) return 1;
  }
  return 0;
}

int32_t OzmShapeData_IsBoundaryVertex(const OzmAssociatedElementList_c *pList, const int32_t *pnTriangles,
                                      int32_t nTriangles, int32_t nVertex)
{
  if (!pList || !pnTriangles || nVertex < 0 || nVertex >= pList->GetElementCount()) return 0;
  for (int32_t e = pList->GetHead(nVertex); e >= 0; e = pList->GetEntry(e).nNext) {
    const int32_t t = pList->GetEntry(e).nValue;
    if (t < 0 || t >= nTriangles) continue;
    const int32_t *pn = pnTriangles + 3 * (int64_t)t;
    for (int32_t q = 0; q < 3; ++q)
      if (pn[q] == nVertex) {
        // The edge x -> c along the winding is interior when some triangle has c -> x.
        const int32_t c = pn[(q + 1) % 3];
        if (!OzmShapeData_HasDirectedTriangleEdge(pList, pnTriangles, nTriangles, c, nVertex)) return 1;
        break;
      }
  }
  return 0;
}

int32_t OzmGeometricInterpretation_ToPrimitiveIndex(int32_t e)
{
  switch (e) {
  case eOzmGeometricInterpretationPoint:
    return 1;
  case eOzmGeometricInterpretationLine:
    return 2;
  case eOzmGeometricInterpretationPolyline:
    return 3;
  case eOzmGeometricInterpretationTriangle:
    return 4;
  case eOzmGeometricInterpretationPolygon:
    return 5;
  case eOzmGeometricInterpretationTetrahedron:
    return 6;
  case eOzmGeometricInterpretationPolyhedron:
    return 7;
  case eOzmGeometricInterpretationCellConnection:
    return 8;
  default:
    return -1;
  }
}
