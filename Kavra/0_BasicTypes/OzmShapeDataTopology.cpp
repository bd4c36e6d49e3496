#include "0_BasicTypes/OzmShapeDataTopology.h"

#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapeElementAccess.h"
#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapeFixedSizeElement.h"
#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapePolygon.h"
#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapePolyhedron.h"
#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapePolyline.h"
#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapeSpline.h"
#include "0_BasicTypes/OzmShapeData.h"
#include "0_BasicTypes/OzmShapeDataBVH.h"
#include "3_Collections/OzmBLOB.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

// ---------------------------------------------------------------------------------------------------
// List

OzmAssociatedElementList_c::OzmAssociatedElementList_c(int32_t nElements, const char *szName)
    : m_nElements(std::max(nElements, 0)), m_szName(szName)
{
  if (nElements > 0) m_lnHeads.assign((size_t)nElements, -1);
}

void OzmAssociatedElementList_c::Add(int32_t e, int32_t nValue)
{
  int32_t n;
  if (m_nFreed > 0) {
    n = m_anFreed[--m_nFreed];
  } else {
    n = (int32_t)m_lcEntries.size();
    m_lcEntries.push_back({});
  }
  m_lcEntries[(size_t)n] = {nValue, m_lnHeads[(size_t)e]};
  m_lnHeads[(size_t)e] = n;
}

int32_t OzmAssociatedElementList_c::Remove(int32_t e, int32_t nValue)
{
  if (m_lnHeads.empty()) return 0;
  for (int32_t nPrev = -1, n = m_lnHeads[(size_t)e]; n >= 0; nPrev = n, n = m_lcEntries[(size_t)n].nNext) {
    if (m_lcEntries[(size_t)n].nValue != nValue) continue;
    if (m_nFreed < c_nFreedSlots) m_anFreed[m_nFreed++] = n;
    const int32_t nNext = m_lcEntries[(size_t)n].nNext;
    if (nPrev >= 0) {
      m_lcEntries[(size_t)nPrev].nNext = nNext;
      return 1;
    }
    m_lnHeads[(size_t)e] = nNext;
    return nNext >= 0 ? 1 : 0;
  }
  return 0;
}

void OzmAssociatedElementList_c::Replace(int32_t e, int32_t nOld, int32_t nNew)
{
  if (m_lnHeads.empty()) return;
  for (int32_t n = m_lnHeads[(size_t)e]; n >= 0; n = m_lcEntries[(size_t)n].nNext)
    if (m_lcEntries[(size_t)n].nValue == nOld) {
      m_lcEntries[(size_t)n].nValue = nNew;
      return;
    }
}

int32_t OzmAssociatedElementList_c::Contains(int32_t e, int32_t nValue) const
{
  if (m_lnHeads.empty()) return 0;
  for (int32_t n = m_lnHeads[(size_t)e]; n >= 0; n = m_lcEntries[(size_t)n].nNext)
    if (m_lcEntries[(size_t)n].nValue == nValue) return 1;
  return 0;
}

std::vector<int32_t> OzmAssociatedElementList_c::GetValues(int32_t e) const
{
  std::vector<int32_t> ln;
  for (int32_t n = GetHead(e); n >= 0; n = m_lcEntries[(size_t)n].nNext)
    ln.push_back(m_lcEntries[(size_t)n].nValue);
  return ln;
}

void OzmAssociatedElementList_c::ExportCompact(std::vector<int32_t> *plnPairs,
                                               std::vector<int32_t> *plnValues) const
{
  plnPairs->assign((size_t)m_nElements * 2, 0);
  plnValues->clear();
  int64_t nTotal = 0;
  for (int32_t e = 0; e < m_nElements; ++e) {
    int32_t nCount = 0;
    for (int32_t n = GetHead(e); n >= 0; n = m_lcEntries[(size_t)n].nNext)
      ++nCount;
    (*plnPairs)[2 * (size_t)e + 1] = nCount;
    nTotal += nCount;
  }
  plnValues->reserve((size_t)nTotal);
  for (int32_t e = 0; e < m_nElements; ++e) {
    (*plnPairs)[2 * (size_t)e] = (int32_t)plnValues->size();
    for (int32_t n = GetHead(e); n >= 0; n = m_lcEntries[(size_t)n].nNext)
      plnValues->push_back(m_lcEntries[(size_t)n].nValue);
  }
}

std::unique_ptr<OzmAssociatedElementList_c> OzmAssociatedElementList_c::Copy() const
{
  auto p = std::make_unique<OzmAssociatedElementList_c>(0, "OzmAssociatedElementList_c::Copy");
  p->m_nElements = m_nElements;
  p->m_lnHeads = m_lnHeads;
  p->m_lcEntries = m_lcEntries;
  return p;
}

void OzmAssociatedElementList_c::Clear()
{
  m_lnHeads.clear();
  m_lnHeads.shrink_to_fit();
  m_lcEntries.clear();
  m_nElements = 0;
  m_nFreed = 0;
}

// ---------------------------------------------------------------------------------------------------
// Kinds

namespace {

const char *const kNames[c_nOzmAssociatedElementListKinds] = {
    "VertexToPoint",          "VertexToLine",           "VertexToPolyline",      "VertexToTriangle",
    "VertexToPolygon",        "VertexToTetrahedron",    "VertexToPolyhedron",    "PointToVertex",
    "LineToVertex",           "PolylineToVertex",       "TriangleToVertex",      "PolygonToVertex",
    "TetrahedronToVertex",    "PolyhedronToVertex",     "VertexToVertex",        "LineToLine",
    "PolylineToPolyline",     "TriangleToTriangle",     "PolygonToPolygon",      "TetrahedronToTetrahedron",
    "PolyhedronToPolyhedron", "PolyhedronToPolygon",    "PolygonToPolyhedron",   "PolygonToConnection",
    "ConnectionToPolygon",    "PolyhedronToConnection", "ConnectionToPolyhedron"};

// The element kinds with vertex lists, in kind order 0-6 (and 7-13).
const int32_t kVertexKinds[7] = {1, 2, 3, 4, 5, 7, 8};

struct Int32Record_s
{
  const int32_t *pn = nullptr;
  int64_t nValues = 0;
  int32_t nComponents = 1;
  int32_t Count() const { return pn ? (int32_t)(nValues / nComponents) : 0; }
  int32_t At(int64_t i) const { return pn[i]; }
};

struct Reader_s
{
  OzmShapeDataBase_c *pData;
  OzmBLOBDataPinList lcPins{__FILE__, __LINE__};

  explicit Reader_s(OzmShapeDataBase_c *p) : pData(p) {}
  Int32Record_s Read(const char *szName)
  {
    Int32Record_s r;
    OzmPropertyData_c *pc = pData->GetPropertyData(szName);
    if (!pc || pc->GetType() != eOzmPropertyTypeInt32 || pc->GetCount() <= 0) return r;
    r.pn = static_cast<const int32_t *>(OzmPropertyData_c::LockData(pc, lcPins));
    r.nComponents = pc->GetComponentCount();
    r.nValues = r.pn ? pc->GetValueCount() : 0;
    // Values beyond the stored bytes are not read.
    if (r.pn) r.nValues = std::min<int64_t>(r.nValues, pc->GetList().GetBLOB().GetSize() / 4);
    return r;
  }
};

int32_t VertexCount(OzmShapeDataBase_c *pData)
{
  if (pData->eImplicitTopology == eOzmImplicitTopologyHeightmap)
    return (int32_t)std::min<int64_t>((int64_t)pData->cHeightmapSize[0] * pData->cHeightmapSize[1],
                                      INT32_MAX);
  return pData->GetVertexCount();
}

// Calls f(element, vertex) for the vertices of every element of a kind, in the builders' order; vertex
// indices outside 0 to nVertex - 1 are skipped. Answers the element count.
template <typename F>
int32_t ForEachElementVertex(OzmShapeDataBase_c *pData, int32_t eKind, int32_t nVertex, F f)
{
  Reader_s r(pData);
  auto Visit = [&](int32_t e, int32_t v) {
    if (v >= 0 && v < nVertex) f(e, v);
  };
  const int32_t nFixed = eKind == 1 ? 1 : eKind == 2 ? 2 : eKind == 4 ? 3 : eKind == 7 ? 4 : 0;
  if (nFixed) {
    if (eKind == 1 && pData->eImplicitTopology == eOzmImplicitTopologyPoints) {
      for (int32_t e = 0; e < nVertex; ++e)
        Visit(e, e);
      return nVertex;
    }
    const char *szName = eKind == 1 ? "Point" : eKind == 2 ? "Line" : eKind == 4 ? "Triangle" : "Tetrahedron";
    const int32_t n = OzmShapeBVH_GetElementCount(pData, eKind);
    Int32Record_s c = r.Read(szName);
    const int32_t nStored = (int32_t)std::min<int64_t>(n, c.nValues / nFixed);
    for (int32_t e = 0; e < nStored; ++e)
      for (int32_t k = 0; k < nFixed; ++k)
        Visit(e, c.At((int64_t)e * nFixed + k));
    return n;
  }
  if (eKind == eOzmGeometricInterpretationPolyline) {
    Int32Record_s ic = r.Read("PolylineIndexAndCount"), pv = r.Read("PolylineVertex");
    const int32_t n = ic.nValues / 2 > INT32_MAX ? 0 : (int32_t)(ic.nValues / 2);
    for (int32_t e = 0; e < n; ++e) {
      const int64_t nFirst = ic.At(2 * (int64_t)e),
                    nCount = ic.At(2 * (int64_t)e + 1) & OZMSHAPE_POLYLINE_COUNT_MASK;
      for (int64_t k = 0; k < nCount; ++k)
        if (nFirst >= 0 && nFirst + k < pv.nValues) Visit(e, pv.At(nFirst + k));
    }
    return n;
  }
  if (eKind == eOzmGeometricInterpretationPolygon) {
    const int32_t n = OzmShapeBVH_GetElementCount(pData, eOzmGeometricInterpretationPolygon);
    int32_t an[3];
    for (int32_t e = 0; e < n; ++e) {
      const int32_t nTri = OzmShapePolygon_c::StaticGetTriangleCount(pData, e);
      for (int32_t t = 0; t < nTri; ++t)
        if (OzmShapePolygon_c::StaticGetTriangle(nullptr, pData, e, t, an) == 3)
          for (int32_t v : an)
            Visit(e, v);
    }
    return n;
  }
  if (eKind == eOzmGeometricInterpretationPolyhedron) {
    const int32_t n = OzmShapeBVH_GetElementCount(pData, eOzmGeometricInterpretationPolyhedron);
    if (pData->eImplicitTopology == eOzmImplicitTopologyCubeGrid) {
      Int32Record_s gi = r.Read("CubeGridIndex"), gv = r.Read("CubeGridVertex");
      for (int32_t e = 0; e < n && e < gi.nValues; ++e) {
        const int64_t nFirst = gi.At(e);
        if (nFirst < 0) continue;
        for (int64_t k = 0; k < 8; ++k)
          if (nFirst + k < gv.nValues) Visit(e, gv.At(nFirst + k));
      }
      return n;
    }
    Int32Record_s hic = r.Read("PolyhedronIndexAndCount"), hp = r.Read("PolyhedronPolygon");
    Int32Record_s pic = r.Read("PolygonIndexAndCount"), pv = r.Read("PolygonVertex");
    const int64_t nPolygons = pic.nValues / 2;
    for (int32_t e = 0; e < n && 2 * (int64_t)e + 1 < hic.nValues; ++e) {
      const int64_t nFirst = hic.At(2 * (int64_t)e), nFaces = hic.At(2 * (int64_t)e + 1);
      for (int64_t k = 0; k < nFaces; ++k) {
        if (nFirst < 0 || nFirst + k >= hp.nValues) break;
        const int64_t p = hp.At(nFirst + k);
        if (p < 0 || p >= nPolygons) continue;
        const int64_t nV = pic.At(2 * p), nC = pic.At(2 * p + 1) & OZMSHAPE_POLYGON_COUNT_MASK;
        for (int64_t j = 0; j < nC; ++j)
          if (nV >= 0 && nV + j < pv.nValues) Visit(e, pv.At(nV + j));
      }
    }
    return n;
  }
  return 0;
}

bool IsCheckedKind(int32_t eKind)
{
  return eKind == 3 || eKind == 5 || eKind == 8;
}

using List_t = std::unique_ptr<OzmAssociatedElementList_c>;

List_t CreateVertexElement(OzmShapeDataBase_c *pData, int32_t eKind, bool isVertexSide, const char *szName)
{
  const int32_t nVertex = VertexCount(pData);
  const int32_t nElements = OzmShapeBVH_GetElementCount(pData, eKind);
  List_t p = std::make_unique<OzmAssociatedElementList_c>(isVertexSide ? nVertex : nElements, szName);
  const bool isCheck = IsCheckedKind(eKind);
  const int32_t nFixed = eKind == 1 ? 1 : eKind == 2 ? 2 : eKind == 4 ? 3 : eKind == 7 ? 4 : 0;
  if (nFixed) p->Reserve((int64_t)nElements * nFixed);
  pData->LockPrimitiveData(nullptr);
  ForEachElementVertex(pData, eKind, nVertex, [&](int32_t e, int32_t v) {
    if (e >= nElements) return;
    const int32_t a = isVertexSide ? v : e, b = isVertexSide ? e : v;
    if (isCheck)
      p->AddChecked(a, b);
    else
      p->Add(a, b);
  });
  pData->UnlockPrimitiveData();
  return p;
}

// Pairs b < d of elements in each vertex's chain of the vertex-to-element list.
template <typename F> void ForEachPairAtVertex(const OzmAssociatedElementList_c &rList, F f)
{
  std::vector<int32_t> ln;
  for (int32_t v = 0; v < rList.GetElementCount(); ++v) {
    ln = rList.GetValues(v);
    for (size_t i = 0; i < ln.size(); ++i)
      for (size_t j = 0; j < ln.size(); ++j)
        if (ln[i] < ln[j]) f(v, ln[i], ln[j]);
  }
}

// Heightmap cells (column + row x (width - 1)) are neighbours when a triangle edge of one is, position by
// position, the reversed edge of a triangle of the other. Candidates: left, right, next row, previous row;
// each cell links its own side only.
void BuildHeightmapCellNeighbours(OzmShapeDataBase_c *pData, OzmAssociatedElementList_c *p)
{
  const int32_t W = pData->cHeightmapSize[0], H = pData->cHeightmapSize[1];
  if (W < 2 || H < 2 || p->GetElementCount() <= 0) return;
  const int32_t nCells = (int32_t)std::min<int64_t>(p->GetElementCount(), (int64_t)(W - 1) * (H - 1));
  pData->LockPrimitiveData(nullptr);
  auto SharesEdge = [&](const double *a, int32_t na, const double *b, int32_t nb) {
    auto Same = [](const double *x, const double *y) { return x[0] == y[0] && x[1] == y[1] && x[2] == y[2]; };
    for (int32_t s = 0; s < na; ++s)
      for (int32_t e = 0; e < 3; ++e) {
        const double *p0 = a + 9 * s + 3 * e, *p1 = a + 9 * s + 3 * ((e + 1) % 3);
        for (int32_t t = 0; t < nb; ++t)
          for (int32_t f = 0; f < 3; ++f) {
            const double *q0 = b + 9 * t + 3 * f, *q1 = b + 9 * t + 3 * ((f + 1) % 3);
            if (Same(p0, q1) && Same(p1, q0)) return true;
          }
      }
    return false;
  };
  double arCell[18], arOther[18];
  for (int32_t d = 0; d < nCells; ++d) {
    const int32_t n = OzmShapePolygon_c::StaticGetHeightmapCellTriangles(arCell, nullptr, pData, d);
    if (n == 0) continue;
    const int32_t col = d % (W - 1), row = d / (W - 1);
    int64_t anCandidates[4], nCandidates = 0;
    if (col > 0) anCandidates[nCandidates++] = (int64_t)d - 1;
    if (col + 1 < W - 1) anCandidates[nCandidates++] = (int64_t)d + 1;
    if (row + 1 < H - 1) anCandidates[nCandidates++] = (int64_t)d + (W - 1);
    if (row > 0) anCandidates[nCandidates++] = (int64_t)d - (W - 1);
    for (int64_t i = 0; i < nCandidates; ++i) {
      if (anCandidates[i] < 0 || anCandidates[i] >= nCells) continue;
      const int32_t nOther = (int32_t)anCandidates[i];
      const int32_t m = OzmShapePolygon_c::StaticGetHeightmapCellTriangles(arOther, nullptr, pData, nOther);
      if (m > 0 && SharesEdge(arCell, n, arOther, m)) p->Add(d, nOther);
    }
  }
  pData->UnlockPrimitiveData();
}

// Cube-grid cells (visited k, j, i; i fastest) and the first active cell along +i, +j and +k: neighbours
// when the four corner vertices of the shared face agree.
void BuildCubeGridCellNeighbours(OzmShapeDataBase_c *pData, OzmAssociatedElementList_c *p)
{
  Reader_s r(pData);
  Int32Record_s gi = r.Read("CubeGridIndex"), gv = r.Read("CubeGridVertex");
  int64_t an[3];
  for (int a = 0; a < 3; ++a)
    an[a] = std::abs((int64_t)pData->cCubeGridSize[a]);
  const int64_t nCells = std::min<int64_t>({an[0] * an[1] * an[2], gi.nValues, p->GetElementCount()});
  if (nCells <= 0) return;
  auto First = [&](int64_t c) -> int64_t {
    const int64_t n = gi.At(c);
    return n >= 0 && n + 8 <= gv.nValues ? n : -1;
  };
  static const int s_aanFace[3][4] = {{1, 3, 7, 5}, {2, 6, 7, 3}, {4, 6, 7, 5}};
  const int64_t anStride[3] = {1, an[0], an[0] * an[1]};
  for (int64_t c = 0; c < nCells; ++c) {
    const int64_t nFirst = First(c);
    if (nFirst < 0) continue;
    const int64_t anIJK[3] = {c % an[0], (c / an[0]) % an[1], c / (an[0] * an[1])};
    for (int a = 0; a < 3; ++a) {
      int64_t nOther = -1, nOtherFirst = -1;
      for (int64_t x = anIJK[a] + 1; x < an[a]; ++x) {
        const int64_t o = c + (x - anIJK[a]) * anStride[a];
        if (o >= nCells) break;
        nOtherFirst = First(o);
        if (nOtherFirst >= 0) {
          nOther = o;
          break;
        }
      }
      if (nOther < 0) continue;
      bool isSame = true;
      for (int q = 0; q < 4 && isSame; ++q) {
        const int nCorner = s_aanFace[a][q];
        isSame = gv.At(nFirst + nCorner) == gv.At(nOtherFirst + nCorner - (1 << a));
      }
      if (!isSame) continue;
      p->AddChecked((int32_t)c, (int32_t)nOther);
      p->AddChecked((int32_t)nOther, (int32_t)c);
    }
  }
}

} // namespace

int32_t OzmShapeData_FindAssociatedElementListKind(int32_t eSource, int32_t eTarget)
{
  for (int32_t k = 0; k < c_nOzmAssociatedElementListKinds; ++k) {
    int32_t s, t;
    OzmShapeData_GetAssociatedElementListKinds(k, &s, &t);
    if (s == eSource && t == eTarget) return k;
  }
  return c_nOzmAssociatedElementListKinds;
}

void OzmShapeData_GetAssociatedElementListKinds(int32_t k, int32_t *peSource, int32_t *peTarget)
{
  static const int32_t s_aanPairs[c_nOzmAssociatedElementListKinds][2] = {
      {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 7}, {0, 8}, {1, 0}, {2, 0},
      {3, 0}, {4, 0}, {5, 0}, {7, 0}, {8, 0}, {0, 0}, {2, 2}, {3, 3}, {4, 4},
      {5, 5}, {7, 7}, {8, 8}, {8, 5}, {5, 8}, {5, 9}, {9, 5}, {8, 9}, {9, 8}};
  const bool isKnown = k >= 0 && k < c_nOzmAssociatedElementListKinds;
  *peSource = isKnown ? s_aanPairs[k][0] : 12;
  *peTarget = isKnown ? s_aanPairs[k][1] : 12;
}

int32_t OzmShapeData_GetAssociatedElementListRole(int32_t k, bool isIndexAndCount)
{
  if (k < 0 || k >= c_nOzmAssociatedElementListKinds) return -1;
  return 110 + 2 * k + (isIndexAndCount ? 0 : 1);
}

const char *OzmShapeData_GetAssociatedElementListName(int32_t k)
{
  return k >= 0 && k < c_nOzmAssociatedElementListKinds ? kNames[k] : nullptr;
}

std::unique_ptr<OzmAssociatedElementList_c>
OzmShapeData_CreateAssociatedElementList(OzmShapeDataBase_c *pData, int32_t k)
{
  if (k < 0 || k >= c_nOzmAssociatedElementListKinds) return nullptr;
  const char *szName = kNames[k];
  if (k < 7) return CreateVertexElement(pData, kVertexKinds[k], true, szName);
  if (k < 14) return CreateVertexElement(pData, kVertexKinds[k - 7], false, szName);
  if (k == 14) {
    const int32_t nVertex = VertexCount(pData);
    List_t p = std::make_unique<OzmAssociatedElementList_c>(nVertex, szName);
    auto Link = [&](int32_t a, int32_t b) {
      if (a < 0 || b < 0 || a >= nVertex || b >= nVertex) return;
      p->AddChecked(a, b);
      p->AddChecked(b, a);
    };
    Reader_s r(pData);
    Int32Record_s ln = r.Read("Line");
    for (int64_t i = 0; i + 1 < ln.nValues; i += 2)
      Link(ln.At(i), ln.At(i + 1));
    Int32Record_s ic = r.Read("PolylineIndexAndCount"), pv = r.Read("PolylineVertex");
    for (int64_t e = 0; 2 * e + 1 < ic.nValues; ++e) {
      const int64_t nFirst = ic.At(2 * e), nWord = ic.At(2 * e + 1), n = nWord & OZMSHAPE_POLYLINE_COUNT_MASK;
      if (n < 2 || nFirst < 0 || nFirst + n > pv.nValues) continue;
      for (int64_t j = 0; j + 1 < n; ++j)
        Link(pv.At(nFirst + j), pv.At(nFirst + j + 1));
      if (nWord & OZMSHAPE_POLYLINE_CLOSED_BIT) Link(pv.At(nFirst + n - 1), pv.At(nFirst));
    }
    Int32Record_s tr = r.Read("Triangle");
    for (int64_t i = 0; i + 2 < tr.nValues; i += 3) {
      Link(tr.At(i), tr.At(i + 1));
      Link(tr.At(i + 1), tr.At(i + 2));
      Link(tr.At(i + 2), tr.At(i));
    }
    if (pData->eImplicitTopology == eOzmImplicitTopologyNone) {
      Int32Record_s gic = r.Read("PolygonIndexAndCount"), gv = r.Read("PolygonVertex");
      for (int64_t e = 0; 2 * e + 1 < gic.nValues; ++e) {
        const int64_t nFirst = gic.At(2 * e), nWord = gic.At(2 * e + 1),
                      n = nWord & OZMSHAPE_POLYGON_COUNT_MASK;
        if (n < 1 || nFirst < 0 || nFirst + n > gv.nValues) continue;
        for (int64_t j = 0; j < n; ++j)
          Link(gv.At(nFirst + j), gv.At(nFirst + (j + 1) % n));
        if ((nWord & OZMSHAPE_POLYGON_CENTER_BIT) && nFirst + n < gv.nValues && gv.At(nFirst + n) >= 0)
          for (int64_t j = 0; j < n; ++j)
            Link(gv.At(nFirst + n), gv.At(nFirst + j));
      }
    }
    if (pData->eImplicitTopology == eOzmImplicitTopologyCubeGrid) {
      Int32Record_s gi = r.Read("CubeGridIndex"), gv = r.Read("CubeGridVertex");
      for (int64_t e = 0; e < gi.nValues; ++e) {
        const int64_t nFirst = gi.At(e);
        if (nFirst < 0 || nFirst + 8 > gv.nValues) continue;
        for (int c : {0, 3, 5, 6})
          for (int d : {1, 2, 4})
            Link(gv.At(nFirst + c), gv.At(nFirst + (c ^ d)));
      }
    }
    if (pData->eImplicitTopology == eOzmImplicitTopologyHeightmap) {
      // Grid neighbours with defined heights, one direction per visit.
      const OzmPropertyData_c *pcHeight = pData->GetPropertyData("Height");
      const int32_t W = pData->cHeightmapSize[0], H = pData->cHeightmapSize[1];
      // Only nodes with a stored height can be defined.
      const int32_t nHeights = W > 0 && H > 0 ? std::min(OzmPropertyData_c::GetCount(pcHeight), nVertex) : 0;
      std::vector<uint8_t> luDefined((size_t)std::max(nHeights, 0), 0);
      for (int32_t i = 0; i < nHeights; ++i) {
        bool isUndefined = false;
        pcHeight->GetValueAsDouble(&isUndefined, nullptr, i);
        luDefined[(size_t)i] = isUndefined ? 0 : 1;
      }
      for (int32_t v = 0; v < nHeights; ++v) {
        if (!luDefined[(size_t)v]) continue;
        const int32_t col = v % W, row = v / W;
        auto LinkTo = [&](int64_t w) {
          if (w >= 0 && w < nHeights && luDefined[(size_t)w]) p->AddChecked(v, (int32_t)w);
        };
        if (col > 0) LinkTo((int64_t)v - 1);
        if (col + 1 < W) LinkTo((int64_t)v + 1);
        if (row > 0) LinkTo((int64_t)v - W);
        if (row + 1 < H) LinkTo((int64_t)v + W);
      }
    }
    return p;
  }
  if (k == 15 || k == 16 || k == 17 || k == 19) {
    const int32_t eKind = k == 15 ? 2 : k == 16 ? 3 : k == 17 ? 4 : 7;
    const OzmAssociatedElementList_c *pVertex = pData->GetAssociatedElementList(k == 15   ? 1
                                                                                : k == 16 ? 2
                                                                                : k == 17 ? 3
                                                                                          : 5);
    List_t pElement = OzmShapeData_CreateAssociatedElementList(pData, k == 15   ? 8
                                                                      : k == 16 ? 9
                                                                      : k == 17 ? 10
                                                                                : 12);
    List_t p =
        std::make_unique<OzmAssociatedElementList_c>(OzmShapeBVH_GetElementCount(pData, eKind), szName);
    ForEachPairAtVertex(*pVertex, [&](int32_t v, int32_t b, int32_t d) {
      if (k == 17 || k == 19) {
        // Triangles sharing an edge (handled at its lower vertex), tetrahedra sharing a face.
        std::vector<int32_t> la = pElement->GetValues(b), lb = pElement->GetValues(d);
        int32_t nShared = 0;
        bool isAllAbove = true;
        for (int32_t x : la)
          if (std::find(lb.begin(), lb.end(), x) != lb.end()) {
            ++nShared;
            isAllAbove = isAllAbove && x >= v;
          }
        if (k == 17 && !(nShared == 2 && isAllAbove)) return;
        if (k == 19 && nShared < 3) return;
      }
      if (k == 17) {
        p->Add(b, d);
        p->Add(d, b);
      } else {
        p->AddChecked(b, d);
        p->AddChecked(d, b);
      }
    });
    return p;
  }
  if (k == 21 || k == 22) {
    const int32_t nPolyhedra = OzmShapeBVH_GetElementCount(pData, eOzmGeometricInterpretationPolyhedron);
    const int32_t nPolygons = OzmShapeBVH_GetElementCount(pData, eOzmGeometricInterpretationPolygon);
    List_t p = std::make_unique<OzmAssociatedElementList_c>(k == 21 ? nPolyhedra : nPolygons, szName);
    if (nPolyhedra <= 0 || nPolygons <= 0) return p;
    pData->LockPrimitiveData(nullptr);
    for (int32_t i = 0; i < nPolyhedra; ++i) {
      const int32_t nFaces = OzmShapeBVH_GetCellFaceCount(pData, i);
      for (int32_t f = 0; f < nFaces; ++f) {
        const int32_t g = OzmShapePolyhedron_c::StaticGetPolygon(pData, i, f);
        if (g < 0 || g >= nPolygons) continue;
        if (k == 21)
          p->AddChecked(i, g);
        else
          p->AddChecked(g, i);
      }
    }
    pData->UnlockPrimitiveData();
    return p;
  }
  if (k >= 23) {
    const bool isPolygon = k == 23 || k == 24, isConnectionSide = k == 24 || k == 26;
    const int32_t nConnections = pData->GetCellConnectionCount();
    const int32_t nOther = OzmShapeBVH_GetElementCount(pData, isPolygon ? 5 : 8);
    List_t p = std::make_unique<OzmAssociatedElementList_c>(isConnectionSide ? nConnections : nOther, szName);
    if (VertexCount(pData) <= 0 || pData->GetPolyhedronCount() <= 0 || pData->GetPolygonCount() <= 0)
      return p;
    Reader_s r(pData);
    Int32Record_s cc = r.Read("CellConnection");
    for (int32_t i = 0; i < nConnections && 4 * (int64_t)i + 3 < cc.nValues; ++i) {
      const int32_t a = cc.At(4 * (int64_t)i + (isPolygon ? 2 : 0)),
                    b = cc.At(4 * (int64_t)i + (isPolygon ? 3 : 1));
      for (int32_t x : {a, b}) {
        if (isPolygon && x == b && b == a) continue;
        if (x < 0 || x >= nOther) continue;
        if (isConnectionSide)
          p->Add(i, x);
        else
          p->Add(x, i);
      }
    }
    return p;
  }
  if (k == 18 || k == 20) {
    // Polygons sharing an edge, polyhedra sharing a polygon (general layouts).
    const int32_t eKind = k == 18 ? 5 : 8;
    List_t p =
        std::make_unique<OzmAssociatedElementList_c>(OzmShapeBVH_GetElementCount(pData, eKind), szName);
    if (k == 18 && pData->eImplicitTopology == eOzmImplicitTopologyHeightmap) {
      BuildHeightmapCellNeighbours(pData, p.get());
      return p;
    }
    if (k == 20 && pData->eImplicitTopology == eOzmImplicitTopologyCubeGrid) {
      BuildCubeGridCellNeighbours(pData, p.get());
      return p;
    }
    if (pData->eImplicitTopology == eOzmImplicitTopologyHeightmap ||
        pData->eImplicitTopology == eOzmImplicitTopologyCubeGrid)
      return p; // polygons of a cube grid, cells of a heightmap: none
    const OzmAssociatedElementList_c *pVertex = pData->GetAssociatedElementList(k == 18 ? 4 : 6);
    Reader_s r(pData);
    Int32Record_s ic = r.Read(k == 18 ? "PolygonIndexAndCount" : "PolyhedronIndexAndCount");
    Int32Record_s iv = r.Read(k == 18 ? "PolygonVertex" : "PolyhedronPolygon");
    auto Ring = [&](int32_t e) {
      std::vector<int32_t> ln;
      if (2 * (int64_t)e + 1 >= ic.nValues) return ln;
      const int64_t nFirst = ic.At(2 * (int64_t)e);
      const int64_t n = ic.At(2 * (int64_t)e + 1) & (k == 18 ? OZMSHAPE_POLYGON_COUNT_MASK : INT32_MAX);
      for (int64_t j = 0; j < n && nFirst >= 0 && nFirst + j < iv.nValues; ++j)
        ln.push_back(iv.At(nFirst + j));
      return ln;
    };
    ForEachPairAtVertex(*pVertex, [&](int32_t v, int32_t f, int32_t h) {
      const std::vector<int32_t> a = Ring(f), b = Ring(h);
      if (k == 20) {
        for (int32_t x : a)
          if (std::find(b.begin(), b.end(), x) != b.end()) {
            p->AddChecked(f, h);
            p->AddChecked(h, f);
            return;
          }
        return;
      }
      for (size_t i = 0; i < a.size(); ++i) {
        const int32_t a0 = a[i], a1 = a[(i + 1) % a.size()];
        for (size_t j = 0; j < b.size(); ++j) {
          const int32_t b0 = b[j], b1 = b[(j + 1) % b.size()];
          if ((a0 == b0 && a1 == b1) || (a0 == b1 && a1 == b0)) {
            if (a0 >= v && a1 >= v) {
              p->Add(f, h);
              p->Add(h, f);
            }
            return;
          }
        }
      }
    });
    return p;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Stored form

namespace {
std::string IndexAndCountName(int32_t k)
{
  return std::string(kNames[k]) + "IndexAndCount";
}

void WriteInt32Record(OzmPropertyData_c *pc, int32_t nComponents, const std::vector<int32_t> &ln)
{
  const int32_t nCount = (int32_t)(ln.size() / (size_t)nComponents);
  pc->Initialize(eOzmPropertyTypeInt32, eOzmGeometricInterpretationNone, nCount, nComponents, 1, 1, true);
  pc->SetCount(nCount);
  if (!ln.empty()) {
    void *p = pc->GetList().GetBLOB().LockBuffer("OzmShapeDataAssociatedElementListAccessor_c");
    memcpy(p, ln.data(), ln.size() * sizeof(int32_t));
    pc->GetList().GetBLOB().UnlockBuffer();
  }
  pc->SetValueRangesValid(false);
  pc->SetFlag(1, 1);
}
} // namespace

OzmAssociatedElementList_c *OzmShapeDataBase_c::GetAssociatedElementList(int32_t k)
{
  if (k < 0 || k >= c_nOzmAssociatedElementListKinds) return nullptr;
  if (!m_apAssociatedLists[k]) m_apAssociatedLists[k] = OzmShapeData_CreateAssociatedElementList(this, k);
  return m_apAssociatedLists[k].get();
}

void OzmShapeDataBase_c::ReleaseAssociatedElementList(int32_t k, bool isRemoveStored)
{
  if (k < 0 || k >= c_nOzmAssociatedElementListKinds || !m_apAssociatedLists[k]) return;
  if (isRemoveStored) OzmShapeData_RemoveStoredAssociatedElementList(this, k);
  m_apAssociatedLists[k].reset();
}

void OzmShapeData_StoreAssociatedElementList(OzmShapeDataBase_c *pData, int32_t k)
{
  // A cached list is stored as it is; otherwise one is built for the records as they are now and not
  // kept (records written through the data set do not clear the cache).
  if (k < 0 || k >= c_nOzmAssociatedElementListKinds) return;
  std::unique_ptr<OzmAssociatedElementList_c> pBuilt;
  const OzmAssociatedElementList_c *p = pData->FindAssociatedElementList(k);
  if (!p) {
    pBuilt = OzmShapeData_CreateAssociatedElementList(pData, k);
    p = pBuilt.get();
  }
  if (!p) return;
  OzmPropertyData_c *pcValues = pData->GetOrCreatePropertyData(kNames[k], 1);
  OzmPropertyData_c *pcPairs = pData->GetOrCreatePropertyData(IndexAndCountName(k).c_str(), 1);
  std::vector<int32_t> lnPairs, lnValues;
  p->ExportCompact(&lnPairs, &lnValues);
  WriteInt32Record(pcValues, 1, lnValues);
  WriteInt32Record(pcPairs, 2, lnPairs);
}

bool OzmShapeData_HasStoredAssociatedElementList(OzmShapeDataBase_c *pData, int32_t k)
{
  if (k < 0 || k >= c_nOzmAssociatedElementListKinds) return false;
  OzmPropertyData_c *pcPairs = pData->GetPropertyData(IndexAndCountName(k).c_str());
  return pcPairs && pData->GetPropertyData(kNames[k]);
}

void OzmShapeData_RemoveStoredAssociatedElementList(OzmShapeDataBase_c *pData, int32_t k)
{
  if (k < 0 || k >= c_nOzmAssociatedElementListKinds) return;
  pData->RemovePropertyData(kNames[k]);
  pData->RemovePropertyData(IndexAndCountName(k).c_str());
}

// ---------------------------------------------------------------------------------------------------
// Tetrahedra to polyhedra

void OzmShapeData_ConvertTetrahedraToPolyhedra(OzmShapeDataBase_c *pData)
{
  static const char *const s_aszRecords[4] = {"PolygonVertex", "PolygonIndexAndCount", "PolyhedronPolygon",
                                              "PolyhedronIndexAndCount"};
  OzmPropertyData_c *apc[4];
  for (int i = 0; i < 4; ++i)
    apc[i] = pData->GetOrCreatePropertyData(s_aszRecords[i], 1);
  OzmPropertyData_c *pcTetra = pData->GetOrCreatePropertyData("Tetrahedron", 1);
  std::vector<int32_t> lnTetra;
  {
    Reader_s r(pData);
    Int32Record_s t = r.Read("Tetrahedron");
    lnTetra.assign(t.pn, t.pn + (t.nValues / 4) * 4);
  }
  const int32_t n = (int32_t)(lnTetra.size() / 4);
  std::vector<int32_t> lnPolyhedronPolygon((size_t)n * 4), lnPolyhedronIC((size_t)n * 2), lnFaces;
  // Normalised face (smallest first, cyclic order kept) to its index; equal faces match with their last two
  // indices in either order.
  std::map<std::tuple<int32_t, int32_t, int32_t>, int32_t> lcIndex;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t a = lnTetra[4 * (size_t)i], b = lnTetra[4 * (size_t)i + 1], c = lnTetra[4 * (size_t)i + 2],
                  d = lnTetra[4 * (size_t)i + 3];
    const int32_t aan[4][3] = {{a, b, c}, {d, a, c}, {d, b, a}, {d, c, b}};
    lnPolyhedronIC[2 * (size_t)i] = 4 * i;
    lnPolyhedronIC[2 * (size_t)i + 1] = 4;
    for (int f = 0; f < 4; ++f) {
      int32_t p = aan[f][0], q = aan[f][1], s = aan[f][2];
      if (p < q && p < s) {
      } else if (q < s) {
        std::tie(p, q, s) = std::make_tuple(q, s, p);
      } else {
        std::tie(p, q, s) = std::make_tuple(s, p, q);
      }
      const auto key = std::make_tuple(p, std::min(q, s), std::max(q, s));
      auto it = lcIndex.find(key);
      int32_t nFace;
      if (it != lcIndex.end()) {
        nFace = it->second;
      } else {
        nFace = (int32_t)(lnFaces.size() / 3);
        lcIndex.emplace(key, nFace);
        lnFaces.insert(lnFaces.end(), {p, q, s});
      }
      lnPolyhedronPolygon[4 * (size_t)i + f] = nFace;
    }
  }
  const int32_t nFaces = (int32_t)(lnFaces.size() / 3);
  std::vector<int32_t> lnPolygonIC((size_t)nFaces * 2);
  for (int32_t k = 0; k < nFaces; ++k) {
    lnPolygonIC[2 * (size_t)k] = 3 * k;
    lnPolygonIC[2 * (size_t)k + 1] = 3;
  }
  const std::vector<int32_t> *aln[4] = {&lnFaces, &lnPolygonIC, &lnPolyhedronPolygon, &lnPolyhedronIC};
  for (int i = 0; i < 4; ++i) {
    WriteInt32Record(apc[i], i % 2 ? 2 : 1, *aln[i]);
    apc[i]->SetFlag(1, 0);
  }
  pcTetra->ResetHeader(false);
  pcTetra->SetCount(0);
  // Only records this conversion emptied go; other empty records are their users'.
  if (n == 0)
    for (const char *sz : s_aszRecords)
      pData->RemovePropertyData(sz);
  pData->RemovePropertyData("Tetrahedron");
  pData->ClearDerivedData(false);
}

// ---------------------------------------------------------------------------------------------------
// Vertex removal

namespace {

std::vector<double> ReadAll(OzmPropertyData_c *pc)
{
  std::vector<double> l;
  if (!pc) return l;
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  const void *p = OzmPropertyData_c::LockData(pc, lcPins);
  const int64_t nStored =
      pc->GetType() == eOzmPropertyTypeBool
          ? 0
          : std::min<int64_t>(
                pc->GetValueCount(),
                pc->GetList().GetBLOB().GetSize() /
                    std::max<int64_t>(1, pc->GetByteSize() / std::max<int64_t>(1, pc->GetValueCount())));
  l.reserve((size_t)std::max<int64_t>(nStored, 0));
  for (int64_t i = 0; p && i < nStored; ++i)
    l.push_back(pc->GetValueR64(nullptr, p, i));
  return l;
}

// The values as they are (type, components and flags kept), the element count from their number.
void WriteAll(OzmPropertyData_c *pc, const std::vector<double> &l)
{
  const int32_t nComponents = pc->GetComponentCount();
  pc->SetCount((int32_t)(l.size() / (size_t)nComponents));
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  void *p = l.empty() ? nullptr : pc->GetList().GetBLOB().LockBuffer("0_BasicTypes\\OzmShapeDataTopology");
  for (size_t i = 0; p && i < l.size(); ++i)
    pc->SetValueR64(p, (int64_t)i, l[i]);
  if (p) pc->GetList().GetBLOB().UnlockBuffer();
  pc->SetValueRangesValid(false);
}

// Keeps the elements i with anNew[i] >= 0 (one element per vertex), in order.
void CompactPerVertex(OzmPropertyData_c *pc, const std::vector<int32_t> &anNew)
{
  if (!pc || pc->GetCount() != (int32_t)anNew.size()) return;
  const std::vector<double> l = ReadAll(pc);
  const size_t c = (size_t)pc->GetComponentCount();
  if (l.size() != anNew.size() * c) return;
  std::vector<double> lOut;
  for (size_t v = 0; v < anNew.size(); ++v)
    if (anNew[v] >= 0)
      lOut.insert(lOut.end(), l.begin() + (int64_t)(v * c), l.begin() + (int64_t)((v + 1) * c));
  WriteAll(pc, lOut);
}

int32_t NewIndex(const std::vector<int32_t> &anNew, double v)
{
  return v >= 0 && v < (double)anNew.size() ? anNew[(size_t)v] : -1;
}

// Runs of vertex indices (index-and-count entries into a vertex list): the kept vertices of each run,
// renumbered, without a vertex equal to the one kept before it; runs with fewer than nMinimum go. The
// count word keeps the bits above nMask when isKeepFlags.
void CompactRuns(OzmShapeDataBase_c *pData, const char *szEntries, const char *szVertices,
                 const std::vector<int32_t> &anNew, int32_t nMask, bool isKeepFlags, int32_t nMinimum)
{
  OzmPropertyData_c *pcEntries = pData->GetPropertyData(szEntries),
                    *pcVertices = pData->GetPropertyData(szVertices);
  if (!pcEntries || !pcVertices) return;
  const std::vector<double> lE = ReadAll(pcEntries), lV = ReadAll(pcVertices);
  std::vector<double> lEOut, lVOut;
  for (size_t e = 0; e + 1 < lE.size(); e += 2) {
    const int64_t nFirst = (int64_t)lE[e];
    const int32_t nWord = (int32_t)lE[e + 1], n = nWord & nMask;
    if (n == 0) continue;
    const size_t nStart = lVOut.size();
    for (int64_t k = 0; k < n; ++k) {
      if (nFirst < 0 || nFirst + k >= (int64_t)lV.size()) break;
      const int32_t v = NewIndex(anNew, lV[(size_t)(nFirst + k)]);
      if (v < 0 || (lVOut.size() > nStart && lVOut.back() == v)) continue;
      lVOut.push_back(v);
    }
    const int32_t nKept = (int32_t)(lVOut.size() - nStart);
    if (nKept < nMinimum) {
      lVOut.resize(nStart);
      continue;
    }
    lEOut.push_back((double)nStart);
    lEOut.push_back((double)(nKept | (isKeepFlags ? (nWord & ~nMask) : 0)));
  }
  WriteAll(pcEntries, lEOut);
  WriteAll(pcVertices, lVOut);
}

} // namespace

void OzmShapeData_RemoveVertices(OzmShapeDataBase_c *pData, const uint8_t *puMask)
{
  OzmPropertyData_c *pcVertex = pData->GetPropertyData("Vertex");
  if (!pcVertex || !puMask) return;
  pData->UnlockAllPropertyData();
  const int32_t nVertex = pcVertex->GetCount();
  std::vector<int32_t> anNew((size_t)nVertex);
  int32_t nKept = 0;
  for (int32_t v = 0; v < nVertex; ++v)
    anNew[(size_t)v] = puMask[v] ? -1 : nKept++;
  const int32_t eLayout = pData->eImplicitTopology;
  // Fixed-size elements: kept when every vertex survives.
  struct Fixed_s
  {
    const char *szName;
    int32_t nPer;
    bool isLayout;
  } aFixed[] = {
      {"Point", 1, eLayout == eOzmImplicitTopologyNone || eLayout == eOzmImplicitTopologyCubeGrid},
      {"Line", 2, eLayout == eOzmImplicitTopologyNone || eLayout == eOzmImplicitTopologyPoints},
      {"Triangle", 3, eLayout == eOzmImplicitTopologyNone || eLayout == eOzmImplicitTopologyPoints}};
  for (const Fixed_s &r : aFixed) {
    OzmPropertyData_c *pc = pData->GetPropertyData(r.szName);
    if (!pc || !r.isLayout) continue;
    const std::vector<double> l = ReadAll(pc);
    std::vector<double> lOut;
    for (size_t e = 0; e + (size_t)r.nPer <= l.size(); e += (size_t)r.nPer) {
      double ar[4];
      bool isKept = true;
      for (int32_t k = 0; k < r.nPer; ++k)
        isKept = isKept && (ar[k] = NewIndex(anNew, l[e + (size_t)k])) >= 0;
      if (isKept) lOut.insert(lOut.end(), ar, ar + r.nPer);
    }
    WriteAll(pc, lOut);
  }
  CompactRuns(pData, "PolylineIndexAndCount", "PolylineVertex", anNew, OZMSHAPE_POLYLINE_COUNT_MASK, true, 2);
  CompactRuns(pData, "PolygonIndexAndCount", "PolygonVertex", anNew, OZMSHAPE_POLYGON_COUNT_MASK, false, 3);

  // Spline curves: surviving vertices with their weights and configuration; knots only for curves that
  // lost no vertex.
  OzmPropertyData_c *pcCurves = pData->GetPropertyData("SplineCurveIndexAndCount");
  OzmPropertyData_c *pcSplineVertex = pData->GetPropertyData("SplineVertex");
  if (pcCurves && pcSplineVertex &&
      (eLayout == eOzmImplicitTopologyNone || eLayout == eOzmImplicitTopologyPoints)) {
    OzmPropertyData_c *pcConfig = pData->GetPropertyData("SplineConfiguration");
    OzmPropertyData_c *pcWeight = pData->GetPropertyData("SplineWeight");
    OzmPropertyData_c *pcKnotIndex = pData->GetPropertyData("SplineKnotIndex");
    OzmPropertyData_c *pcKnots = pData->GetPropertyData("SplineKnotVector");
    const std::vector<double> lC = ReadAll(pcCurves), lV = ReadAll(pcSplineVertex), lCfg = ReadAll(pcConfig);
    const std::vector<double> lW = ReadAll(pcWeight), lKI = ReadAll(pcKnotIndex), lK = ReadAll(pcKnots);
    const bool isWeights = !lW.empty() && lW.size() == lV.size();
    const bool isKnots = !lKI.empty() && lKI.size() == lC.size() / 2;
    std::vector<double> lCOut, lVOut, lCfgOut, lWOut, lKIOut, lKOut;
    for (size_t e = 0; 2 * e + 1 < lC.size(); ++e) {
      const int64_t nFirst = (int64_t)lC[2 * e], n = (int64_t)lC[2 * e + 1];
      const size_t nStart = lVOut.size();
      bool isLost = false;
      for (int64_t k = 0; k < n; ++k) {
        if (nFirst < 0 || nFirst + k >= (int64_t)lV.size()) {
          isLost = true;
          break;
        }
        const int32_t v = NewIndex(anNew, lV[(size_t)(nFirst + k)]);
        if (v < 0 || (lVOut.size() > nStart && lVOut.back() == v)) {
          isLost = true;
          continue;
        }
        lVOut.push_back(v);
        if (isWeights) lWOut.push_back(lW[(size_t)(nFirst + k)]);
      }
      const int64_t nKept = (int64_t)(lVOut.size() - nStart);
      if (nKept == 0) continue;
      lCOut.insert(lCOut.end(), {(double)nStart, (double)nKept});
      const double rConfig = e < lCfg.size() ? lCfg[e] : 0.0;
      lCfgOut.push_back(rConfig);
      if (!isKnots) continue;
      const int64_t nDegree = ((int64_t)rConfig >> 4) & 15, nKnotFirst = (int64_t)lKI[e];
      const int64_t nKnots = nDegree + 1 + nKept;
      if (isLost || nKnotFirst < 0 || nKnotFirst + nKnots > (int64_t)lK.size()) {
        lKIOut.push_back(-1);
        continue;
      }
      lKIOut.push_back((double)lKOut.size());
      lKOut.insert(lKOut.end(), lK.begin() + nKnotFirst, lK.begin() + nKnotFirst + nKnots);
    }
    WriteAll(pcCurves, lCOut);
    WriteAll(pcSplineVertex, lVOut);
    if (pcConfig) WriteAll(pcConfig, lCfgOut);
    if (isWeights) WriteAll(pcWeight, lWOut);
    if (isKnots) {
      WriteAll(pcKnotIndex, lKIOut);
      if (pcKnots) WriteAll(pcKnots, lKOut);
    }
  }
  CompactPerVertex(pData->GetPropertyData("VertexValue"), anNew);
  CompactPerVertex(pData->GetPropertyData("VertexUVW"), anNew);
  CompactPerVertex(pcVertex, anNew);
  pData->ClearDerivedDataAll();
}

int32_t OzmShapeData_RemoveUnusedVerticesAndCreateRemapTable(OzmShapeDataBase_c *pData,
                                                             const OzmPropertyData_c *pcSourceIDs,
                                                             double *prPerVertex)
{
  if (pData->eImplicitTopology == eOzmImplicitTopologyHeightmap) return 0;
  OzmPropertyData_c *pcVertex = pData->GetPropertyData("Vertex");
  const int32_t n = OzmPropertyData_c::GetCount(pcVertex);
  if (n <= 0) return 0;
  std::vector<uint8_t> luBits(((size_t)n + 7) / 8, 0);
  uint8_t *pu = luBits.data();
  OzmShapePoint_lc::StaticMarkUsedVertices(pu, n, pData, -1);
  OzmShapeLine_lc::StaticMarkUsedVertices(pu, n, pData, -1);
  OzmShapePolyline_c::StaticMarkUsedVertices(pu, n, pData, -1);
  OzmShapeTriangle_lc::StaticMarkUsedVertices(pu, n, pData, -1);
  OzmShapePolygon_c::StaticMarkUsedVertices(pu, n, pData, -1);
  OzmShapeTetrahedron_lc::StaticMarkUsedVertices(pu, n, pData, -1);
  // Splines and GIS polygons refer to vertices too: they keep theirs and are renumbered with the rest.
  OzmShapeSplineCurve_c::StaticMarkUsedVertices(pu, n, pData, -1);
  OzmShapeSplineSurface_c::StaticMarkUsedVertices(pu, n, pData, -1);
  OzmShapeGisPolygon_c::StaticMarkUsedVertices(pu, n, pData, -1);
  // Cube-grid cells reach their corners through "CubeGridVertex" alone, with or without polygons.
  int64_t nCorners = 0;
  if (const int32_t *pnCorner = OzmShapeElementAccess::ReadInt32(pData, "CubeGridVertex", &nCorners))
    for (int64_t i = 0; i < nCorners; ++i)
      OzmShapeElementAccess::SetBit(pu, n, pnCorner[i]);
  std::vector<int32_t> anNew((size_t)n), anKept;
  for (int32_t j = 0; j < n; ++j) {
    const bool isUsed = (pu[j >> 3] >> (j & 7)) & 1;
    anNew[(size_t)j] = isUsed ? (int32_t)anKept.size() : -1;
    if (isUsed) anKept.push_back(j);
  }
  OzmShapePoint_lc::StaticRemapVertices(pData, anNew.data(), n);
  OzmShapeLine_lc::StaticRemapVertices(pData, anNew.data(), n);
  OzmShapePolyline_c::StaticRemapVertices(pData, anNew.data(), n);
  OzmShapeTriangle_lc::StaticRemapVertices(pData, anNew.data(), n);
  OzmShapePolygon_c::StaticRemapVertices(pData, anNew.data(), n);
  OzmShapeTetrahedron_lc::StaticRemapVertices(pData, anNew.data(), n);
  OzmShapeElementAccess::RemapInt32(pData, "SplineVertex", anNew.data(), n);
  OzmShapeElementAccess::RemapInt32(pData, "CubeGridVertex", anNew.data(), n);

  const std::vector<double> lV = ReadAll(pcVertex);
  const std::vector<double> lIDs = ReadAll(const_cast<OzmPropertyData_c *>(pcSourceIDs));
  std::vector<double> lVOut, lRemap;
  for (size_t i = 0; i < anKept.size(); ++i) {
    const size_t j = (size_t)anKept[i];
    if (3 * j + 2 < lV.size()) lVOut.insert(lVOut.end(), {lV[3 * j], lV[3 * j + 1], lV[3 * j + 2]});
    if (prPerVertex) prPerVertex[i] = prPerVertex[j];
    lRemap.push_back(pcSourceIDs ? (j < lIDs.size() ? lIDs[j] : -1.0) : (double)j);
  }
  WriteAll(pcVertex, lVOut);
  OzmPropertyData_c *pcRemap = pData->GetOrCreatePropertyData("VertexOriginalID", 1);
  pcRemap->Initialize(eOzmPropertyTypeInt32, eOzmGeometricInterpretationNone, 0, 1, 1, 1, true);
  WriteAll(pcRemap, lRemap);
  // Lists built over the old numbering would name vertices that moved.
  pData->ClearDerivedData(false);
  return (int32_t)anKept.size();
}

// ---------------------------------------------------------------------------------------------------
// Surface presort

namespace {

template <typename COMPARE>
void Presort(OzmShapeDataBase_c *pData, int32_t n, int32_t nMainRole, int32_t nFirstRole, int32_t nLastRole,
             COMPARE fCompare)
{
  if (n <= 0) return;
  pData->LockPrimitiveData(nullptr);
  std::vector<int32_t> vnCount((size_t)n, 0);
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = i + 1; j < n; ++j) {
      bool isI = false, isJ = false;
      fCompare(&isI, &isJ, pData, i, j);
      vnCount[(size_t)i] += isI ? 1 : 0;
      vnCount[(size_t)j] += isJ ? 1 : 0;
    }
  // Rounds: the largest remaining count first, in index order.
  std::vector<int32_t> vnOrder;
  vnOrder.reserve((size_t)n);
  while ((int32_t)vnOrder.size() < n) {
    const int32_t nMax = *std::max_element(vnCount.begin(), vnCount.end());
    for (int32_t i = 0; i < n; ++i)
      if (vnCount[(size_t)i] == nMax) {
        vnOrder.push_back(i);
        vnCount[(size_t)i] = -1;
      }
  }
  auto Permute = [&](int32_t nRole) {
    OzmPropertyData_c *p = pData->GetPropertyDataByRole(nRole);
    if (p && p->GetCount() == n) p->Reorder(vnOrder.data(), n);
  };
  Permute(nMainRole);
  for (int32_t nRole = nFirstRole; nRole <= nLastRole; ++nRole)
    if (nRole != nMainRole) Permute(nRole);
  pData->UnlockPrimitiveData();
}

} // namespace

void OzmShapeData_PresortTriangles(OzmShapeDataBase_c *pData, int32_t nMainRole, int32_t nFirstRole,
                                   int32_t nLastRole)
{
  Presort(pData, pData->GetTriangleCount(), nMainRole, nFirstRole, nLastRole,
          OzmShapeTriangle_lc::StaticComparePlaneSides);
}

void OzmShapeData_PresortPolygons(OzmShapeDataBase_c *pData, int32_t nMainRole, int32_t nFirstRole,
                                  int32_t nLastRole)
{
  Presort(pData, pData->GetPolygonCount(), nMainRole, nFirstRole, nLastRole,
          OzmShapePolygon_c::StaticComparePlaneSides);
}

void OzmShapeData_ReorderTrianglesAndPolygons(OzmShapeDataBase_c *pData, int32_t nMaxElements)
{
  if (pData->GetTriangleCount() <= nMaxElements) OzmShapeData_PresortTriangles(pData, 9, 186, 189);
  if (pData->GetPolygonCount() <= nMaxElements) OzmShapeData_PresortPolygons(pData, 12, 190, 193);
}
