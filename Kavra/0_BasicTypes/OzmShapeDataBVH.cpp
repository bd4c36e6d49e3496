#include "0_BasicTypes/OzmShapeDataBVH.h"

#include "0_BasicTypes/OzmGeometry/OzmBVH.h"
#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapeFixedSizeElement.h"
#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapePolygon.h"
#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapePolyhedron.h"
#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapePolyline.h"
#include "0_BasicTypes/OzmShapeData.h"
#include "0_BasicTypes/OzmShapeDataCells.h"
#include "0_BasicTypes/OzmShapeDataFaces.h"
#include "0_BasicTypes/OzmShapeDataTopology.h"
#include "2_Misc/OzmMem.h"
#include "3_Collections/OzmBLOB.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct Free_s
{
  void operator()(void *p) const { OzmMem_FreeFn(p); }
};
template <typename T> using Owned = std::unique_ptr<T[], Free_s>;
template <typename T> Owned<T> Allocate(int64_t n)
{
  return Owned<T>(static_cast<T *>(OzmMem_MallocFn((uint64_t)std::max<int64_t>(n, 1) * sizeof(T))));
}

const char *const kNames[10][5] = {
    {"BVHPointNode", "BVHPointLeafNode", "BVHPointPrimitiveList", "BVHPointBBMin", "BVHPointBBMax"},
    {"BVHLineNode", "BVHLineLeafNode", "BVHLinePrimitiveList", "BVHLineBBMin", "BVHLineBBMax"},
    {"BVHPolylineNode", "BVHPolylineLeafNode", "BVHPolylinePrimitiveList", "BVHPolyLineBBMin",
     "BVHPolyLineBBMax"},
    {"BVHTriangleNode", "BVHTriangleLeafNode", "BVHTrianglePrimitiveList", "BVHTriangleBBMin",
     "BVHTriangleBBMax"},
    {"BVHPolygonNode", "BVHPolygonLeafNode", "BVHPolygonPrimitiveList", "BVHPolygonBBMin", "BVHPolygonBBMax"},
    {"BVHTetrahedronNode", "BVHTetrahedronLeafNode", "BVHTetrahedronPrimitiveList", "BVHTetrahedronBBMin",
     "BVHTetrahedronBBMax"},
    {"BVHCellNode", "BVHCellLeafNode", "BVHCellPrimitiveList", "BVHCellBBMin", "BVHCellBBMax"},
    {"BVHCellConnectionNode", "BVHCellConnectionLeafNode", "BVHCellConnectionPrimitiveList",
     "BVHCellConnectionBBMin", "BVHCellConnectionBBMax"},
    {"BVHCellCenterNode", "BVHCellCenterLeafNode", "BVHCellCenterPrimitiveList", "BVHCellCenterBBMin",
     "BVHCellCenterBBMax"},
};

// The row of the name table of a kind.
int32_t NameRow(int32_t eKind)
{
  switch (eKind) {
  case eOzmGeometricInterpretationLine:
    return 1;
  case eOzmGeometricInterpretationPolyline:
    return 2;
  case eOzmGeometricInterpretationTriangle:
  case eOzmGeometricInterpretationGisPolygon:
    return 3;
  case eOzmGeometricInterpretationPolygon:
    return 4;
  case eOzmGeometricInterpretationTetrahedron:
    return 5;
  case eOzmGeometricInterpretationPolyhedron:
    return 6;
  case eOzmGeometricInterpretationCellConnection:
    return 7;
  case c_eOzmShapeBVHCellCenter:
    return 8;
  default:
    return 0;
  }
}

// Writes a whole record: format, count and bytes.
void WriteRecord(OzmPropertyData_c *pcRecord, int32_t eType, int32_t nComponents, int32_t nCount,
                 const void *pBytes, size_t nBytes)
{
  pcRecord->Initialize(eType, eOzmGeometricInterpretationNone, nCount, nComponents, 1, 1, true);
  pcRecord->SetCount(nCount);
  if (nBytes) {
    void *p = pcRecord->GetList().GetBLOB().LockBuffer("0_BasicTypes\\OzmShapeDataBVH");
    memcpy(p, pBytes, nBytes);
    pcRecord->GetList().GetBLOB().UnlockBuffer();
  }
  pcRecord->SetValueRangesValid(false);
}

bool RangeOf(OzmPropertyData_c *pcRecord, double *prMin, double *prMax)
{
  if (!pcRecord || pcRecord->GetCount() <= 0) return false;
  OzmPropertyData_c::UpdateValueRanges(pcRecord);
  for (int a = 0; a < 3; ++a) {
    prMin[a] = pcRecord->GetActualMin(a);
    prMax[a] = pcRecord->GetActualMax(a);
  }
  return true;
}

// Elements of N vertex indices read straight from the locked arrays; indices outside the vertices are
// skipped, as the element functions do.
struct FixedKind_s
{
  const int32_t *pnIndices = nullptr; // null: element e is vertex e (point sets)
  int32_t nPerElement = 1;
  int32_t nElements = 0;
  const double *prVertex = nullptr;
  int32_t nVertex = 0;

  void GetBox(OzmBB_c *pBox, int32_t e) const
  {
    pBox->SetEmpty();
    if (e >= nElements) return;
    bool isFirst = true;
    for (int32_t k = 0; k < nPerElement; ++k) {
      const int32_t v = pnIndices ? pnIndices[(int64_t)e * nPerElement + k] : e;
      if (v < 0 || v >= nVertex) continue;
      if (isFirst)
        pBox->SetPoint(prVertex + (int64_t)v * 3);
      else
        pBox->ExtendByPoint(prVertex + (int64_t)v * 3);
      isFirst = false;
    }
  }
};

bool GetFixedKind(FixedKind_s *p, OzmShapeDataBase_c *pData, int32_t eKind, int32_t n)
{
  const OzmShapePrimitiveCache_s &c = pData->GetPrimitives();
  p->prVertex = c.prVertex;
  p->nVertex = c.prVertex ? c.nVertex : 0;
  switch (eKind) {
  case eOzmGeometricInterpretationPoint:
    if (pData->eImplicitTopology == eOzmImplicitTopologyPoints) {
      p->nElements = n;
      return true;
    }
    p->pnIndices = c.pnPoint, p->nPerElement = 1, p->nElements = c.nPoint;
    break;
  case eOzmGeometricInterpretationLine:
    p->pnIndices = c.pnLine, p->nPerElement = 2, p->nElements = c.nLine;
    break;
  case eOzmGeometricInterpretationTriangle:
    p->pnIndices = c.pnTriangle, p->nPerElement = 3, p->nElements = c.nTriangle;
    break;
  case eOzmGeometricInterpretationTetrahedron:
    p->pnIndices = c.pnTetrahedron, p->nPerElement = 4, p->nElements = c.nTetrahedron;
    break;
  default:
    return false;
  }
  if (!p->pnIndices) p->nElements = 0;
  return true;
}

// Builds the hierarchy over the m valid elements (boxes relative to the origin) and writes its five records;
// with no valid element only the records this build emptied go (other empty records are their users').
bool BuildAndStore(OzmShapeDataBase_c *pData, OzmShapeDataPrimitiveAccess_c &cAccess, int32_t eKind, int32_t m,
                   const int32_t *pnValid, const float *prMin, const float *prMax, const double arOrigin[3],
                   const double arExtent[3])
{
  if (m == 0) {
    const char *const *pszNames = OzmShapeBVH_GetRecordNames(eKind);
    for (int i = 0; i < 5; ++i)
      pData->RemovePropertyData(pszNames[i]);
    return true;
  }
  int32_t *pnNodes = nullptr, *pnLeaves = nullptr, *pnOrder = nullptr, nLeaves = 0;
  float *prNodeMin = nullptr, *prNodeMax = nullptr;
  const double arZero[3] = {0.0, 0.0, 0.0};
  const int32_t nNodes = OzmBVH_Build(&pnNodes, &pnLeaves, &nLeaves, &pnOrder, &prNodeMin, &prNodeMax, m, pnValid,
                                      prMin, prMax, arZero, arExtent);
  Owned<int32_t> cNodes(pnNodes), cLeaves(pnLeaves), cOrder(pnOrder);
  Owned<float> cNodeMin(prNodeMin), cNodeMax(prNodeMax);
  memcpy(prNodeMin, arOrigin, 3 * sizeof(double));
  WriteRecord(cAccess.apcRecord[0], eOzmPropertyTypeInt32, 1, nNodes, pnNodes, sizeof(int32_t) * nNodes);
  WriteRecord(cAccess.apcRecord[1], eOzmPropertyTypeInt32, 1, nLeaves + 1, pnLeaves,
              sizeof(int32_t) * (nLeaves + 1));
  WriteRecord(cAccess.apcRecord[2], eOzmPropertyTypeInt32, 1, m, pnOrder, sizeof(int32_t) * m);
  WriteRecord(cAccess.apcRecord[3], eOzmPropertyTypeFloat, 3, nNodes + 2, prNodeMin,
              sizeof(float) * 3 * (nNodes + 2));
  WriteRecord(cAccess.apcRecord[4], eOzmPropertyTypeFloat, 3, nNodes, prNodeMax, sizeof(float) * 3 * nNodes);
  for (OzmPropertyData_c *p : cAccess.apcRecord)
    p->SetFlag(1, 1);
  return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Supplementary-data set

bool OzmShapeSupplementaryDataSet::IsSubsetOf(const OzmShapeSupplementaryDataSet &r) const
{
  for (int i = 0; i < 5; ++i)
    if (au[i] & ~r.au[i]) return false;
  return true;
}

OzmShapeSupplementaryDataSet
OzmShapeSupplementaryDataSet::operator&(const OzmShapeSupplementaryDataSet &r) const
{
  OzmShapeSupplementaryDataSet o;
  for (int i = 0; i < 5; ++i)
    o.au[i] = au[i] & r.au[i];
  return o;
}

const OzmShapeSupplementaryDataSet &OzmShapeSupplementaryDataSet::AllBVH()
{
  static const OzmShapeSupplementaryDataSet s = {{0xFE, 0x03, 0, 0, 0}};
  return s;
}

const OzmShapeSupplementaryDataSet &OzmShapeSupplementaryDataSet::Standard()
{
  static const OzmShapeSupplementaryDataSet s = {{0xFF, 0x0F, 0, 0, 0}};
  return s;
}

// ---------------------------------------------------------------------------------------------------
// Bounds

void OzmShapeData_GetHeightmapBoundingBox(OzmShapeDataBase_c *pData, OzmBB_c *pBox)
{
  double rLo = 0.0, rHi = 0.0;
  OzmPropertyData_c *pcHeight = pData->GetPropertyData("Height");
  if (pcHeight && pcHeight->GetCount() > 0) {
    OzmPropertyData_c::UpdateValueRanges(pcHeight);
    rLo = pcHeight->GetActualMin(0);
    rHi = pcHeight->GetActualMax(0);
    const double rUndefined = pcHeight->GetUndefinedValueAsDouble();
    if (rLo == rUndefined && rHi == rUndefined) rLo = rHi = 0.0;
  }
  const double rC = std::max(pData->cHeightmapSize[0] - 1, 0), rR = std::max(pData->cHeightmapSize[1] - 1, 0);
  for (int q = 0; q < 8; ++q) {
    const double c = (q & 1) ? rC : 0.0, r = (q & 2) ? rR : 0.0, h = (q & 4) ? rHi : rLo;
    double p[3];
    for (int a = 0; a < 3; ++a)
      p[a] = pData->cHeightmapOrigin[a] + c * pData->cHeightmapUnitStepI[a] +
             r * pData->cHeightmapUnitStepJ[a] + h * pData->cHeightmapUnitStepK[a];
    if (q == 0)
      pBox->SetPoint(p);
    else
      pBox->ExtendByPoint(p);
  }
}

void OzmShapeData_GetPaddedVertexBoundingBox(OzmShapeDataBase_c *pData, double *prMin, double *prMax,
                                             double *prPad)
{
  OzmBB_c cBox;
  const bool isHeightmap = pData->eImplicitTopology == eOzmImplicitTopologyHeightmap;
  if (isHeightmap) {
    OzmShapeData_GetHeightmapBoundingBox(pData, &cBox);
  } else {
    OzmPropertyData_c *pcPath = pData->GetPropertyData("PathLogPosition");
    if (!RangeOf(pcPath, cBox.arMin, cBox.arMax))
      RangeOf(pData->GetPropertyData("Vertex"), cBox.arMin, cBox.arMax);
  }
  if (!isHeightmap && !cBox.IsEmpty()) {
    double rDiagonal = cBox.GetDiagonalLength();
    if (rDiagonal == 0.0) rDiagonal = 1.0;
    const double g = 0.1 * rDiagonal;
    for (int a = 0; a < 3; ++a)
      if (cBox.arMin[a] == cBox.arMax[a]) {
        cBox.arMin[a] -= g;
        cBox.arMax[a] += g;
      }
  }
  for (int a = 0; a < 3; ++a) {
    const double p = cBox.IsEmpty() ? 0.0 : std::max((cBox.arMax[a] - cBox.arMin[a]) * 0x1p-22, 5e-6);
    prMin[a] = cBox.IsEmpty() ? cBox.arMin[a] : cBox.arMin[a] - p;
    prMax[a] = cBox.IsEmpty() ? cBox.arMax[a] : cBox.arMax[a] + p;
    prPad[a] = p;
  }
}

// ---------------------------------------------------------------------------------------------------
// Records and view

int32_t OzmShapeBVH_GetSupplementaryValue(int32_t eKind)
{
  switch (eKind) {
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
  case c_eOzmShapeBVHCellCenter:
    return 9;
  default:
    return -1;
  }
}

const char *const *OzmShapeBVH_GetRecordNames(int32_t eKind)
{
  return kNames[NameRow(eKind)];
}

OzmBB_c OzmBVHView_c::GetNodeBoundingBox(int32_t i) const
{
  OzmBB_c c;
  for (int a = 0; a < 3; ++a) {
    c.arMin[a] = arOrigin[a] + (double)prBBMin[(int64_t)i * 3 + a];
    c.arMax[a] = arOrigin[a] + (double)prBBMax[(int64_t)i * 3 + a];
  }
  return c;
}

void OzmShapeDataPrimitiveAccess_c::Initialize(OzmShapeDataBase_c *pData, int32_t eKind)
{
  pShapeData = pData;
  const char *const *pszNames = OzmShapeBVH_GetRecordNames(eKind);
  static const int32_t aeType[5] = {eOzmPropertyTypeInt32, eOzmPropertyTypeInt32, eOzmPropertyTypeInt32,
                                    eOzmPropertyTypeFloat, eOzmPropertyTypeFloat};
  for (int i = 0; i < 5; ++i) {
    apcRecord[i] = pData->GetOrCreatePropertyData(pszNames[i], 1);
    if (apcRecord[i]->GetCount() == 0 &&
        (apcRecord[i]->GetType() != aeType[i] || apcRecord[i]->GetComponentCount() != (i < 3 ? 1 : 3)))
      apcRecord[i]->Initialize(aeType[i], eOzmGeometricInterpretationNone, 0, i < 3 ? 1 : 3, 1, 1, true);
  }
}

bool OzmShapeDataPrimitiveAccess_c::Find(OzmShapeDataBase_c *pData, int32_t eKind)
{
  pShapeData = pData;
  const char *const *pszNames = OzmShapeBVH_GetRecordNames(eKind);
  bool isAll = true;
  for (int i = 0; i < 5; ++i) {
    apcRecord[i] = pData->FindPropertyData(pszNames[i]);
    isAll = isAll && apcRecord[i];
  }
  return isAll;
}

int32_t OzmShapeDataPrimitiveAccess_c::GetNodeCount() const
{
  return OzmPropertyData_c::GetCount(apcRecord[0]);
}

OzmBVHView_c OzmShapeDataPrimitiveAccess_c::Lock(OzmBLOBDataPinList &rPins) const
{
  OzmBVHView_c v;
  for (OzmPropertyData_c *p : apcRecord)
    if (!p) return v;
  // Records read from files are checked here: the descent trusts every index below.
  const int32_t nNodes = apcRecord[0]->GetCount(), nLeafNodes = apcRecord[1]->GetCount();
  const int32_t nPrims = apcRecord[2]->GetCount();
  static const int32_t aeType[5] = {eOzmPropertyTypeInt32, eOzmPropertyTypeInt32, eOzmPropertyTypeInt32,
                                    eOzmPropertyTypeFloat, eOzmPropertyTypeFloat};
  for (int i = 0; i < 5; ++i)
    if (apcRecord[i]->GetType() != aeType[i] || apcRecord[i]->GetComponentCount() != (i < 3 ? 1 : 3))
      return v;
  if (nNodes <= 0 || nLeafNodes < 2 || apcRecord[3]->GetCount() != nNodes + 2 ||
      apcRecord[4]->GetCount() != nNodes)
    return v;
  const int32_t *pnNode = static_cast<const int32_t *>(OzmPropertyData_c::LockData(apcRecord[0], rPins));
  const int32_t *pnLeaf = static_cast<const int32_t *>(OzmPropertyData_c::LockData(apcRecord[1], rPins));
  const int32_t *pnPrim = static_cast<const int32_t *>(OzmPropertyData_c::LockData(apcRecord[2], rPins));
  const float *prMin = static_cast<const float *>(OzmPropertyData_c::LockData(apcRecord[3], rPins));
  const float *prMax = static_cast<const float *>(OzmPropertyData_c::LockData(apcRecord[4], rPins));
  if (!pnNode || !pnLeaf || !pnPrim || !prMin || !prMax) return v;
  const int32_t nLeaves = nLeafNodes - 1;
  // A well-formed tree: inner nodes point forward inside the array, leaves name existing leaves, leaf
  // ranges ascend inside the primitive list.
  std::vector<uint8_t> lnParents((size_t)nNodes, 0);
  for (int32_t i = 0; i < nNodes; ++i) {
    const int32_t n = pnNode[i];
    if (n >= 1 ? (n < 2 || (int64_t)i + n >= nNodes) : (-(int64_t)n >= nLeaves)) return v;
    if (n >= 1 && (lnParents[i + 1]++ || lnParents[i + n]++)) return v;
  }
  if (pnLeaf[0] != 0 || pnLeaf[nLeaves] > nPrims) return v;
  for (int32_t l = 0; l < nLeaves; ++l)
    if (pnLeaf[l + 1] < pnLeaf[l]) return v;
  v.pnNode = pnNode;
  v.pnLeafNode = pnLeaf;
  v.pnPrimitiveList = pnPrim;
  memcpy(v.arOrigin, prMin, sizeof(v.arOrigin));
  v.prBBMin = prMin + 6;
  v.prBBMax = prMax;
  v.nNodes = nNodes;
  v.nLeaves = nLeaves;
  v.nPrimitives = nPrims;
  return v;
}

// ---------------------------------------------------------------------------------------------------
// Build

int32_t OzmShapeBVH_GetElementCount(OzmShapeDataBase_c *pData, int32_t eKind)
{
  if (eKind < eOzmGeometricInterpretationPoint || eKind > eOzmGeometricInterpretationCellConnection ||
      eKind == eOzmGeometricInterpretationGisPolygon)
    return 0;
  const int32_t n = pData->GetElementCount(eKind);
  // Grid sizes come from headers: cells past the grid records have no corners, so they are not counted
  // (a header of two billion cells over a few records would otherwise cost that much memory and time).
  if (pData->eImplicitTopology == eOzmImplicitTopologyCubeGrid &&
      (eKind == eOzmGeometricInterpretationPolyhedron || eKind == eOzmGeometricInterpretationPolygon)) {
    const int64_t nCells = pData->GetPropertyDataElementCount("CubeGridIndex");
    return (int32_t)std::min<int64_t>(n, eKind == eOzmGeometricInterpretationPolygon ? 6 * nCells : nCells);
  }
  if (pData->eImplicitTopology == eOzmImplicitTopologyHeightmap &&
      eKind == eOzmGeometricInterpretationPolygon)
    return std::min(n, pData->GetPropertyDataElementCount("Height"));
  return n;
}

int32_t OzmShapeBVH_GetCellFaceCount(OzmShapeDataBase_c *pData, int32_t nCell)
{
  const int32_t n = OzmShapePolyhedron_c::StaticGetPolygonCount(pData, nCell);
  if (pData->eImplicitTopology == eOzmImplicitTopologyCubeGrid || n == 0) return n;
  const OzmShapePrimitiveCache_s &c = pData->GetPrimitives();
  const int64_t nFirst = c.pnPolyhedronIndexAndCount[2 * (int64_t)nCell];
  const int64_t nFaces = pData->GetPropertyDataElementCount("PolyhedronPolygon");
  return nFirst < 0 || nFirst >= nFaces ? 0 : (int32_t)std::min<int64_t>(n, nFaces - nFirst);
}

void OzmShapeBVH_GetElementBox(OzmBB_c *pBox, OzmShapeDataBase_c *pData, int32_t eKind, int32_t e)
{
  pBox->SetEmpty();
  switch (eKind) {
  case eOzmGeometricInterpretationPoint:
    OzmShapePoint_lc::StaticGetBoundingBox(pBox, pData, e);
    break;
  case eOzmGeometricInterpretationLine:
    OzmShapeLine_lc::StaticGetBoundingBox(pBox, pData, e);
    break;
  case eOzmGeometricInterpretationPolyline:
    OzmShapePolyline_c::StaticGetBoundingBox(pBox, pData, e);
    break;
  case eOzmGeometricInterpretationTriangle:
    OzmShapeTriangle_lc::StaticGetBoundingBox(pBox, pData, e);
    break;
  case eOzmGeometricInterpretationPolygon:
    OzmShapePolygon_c::StaticGetBoundingBox(pBox, pData, e);
    break;
  case eOzmGeometricInterpretationTetrahedron:
    OzmShapeTetrahedron_lc::StaticGetBoundingBox(pBox, pData, e);
    break;
  case eOzmGeometricInterpretationPolyhedron:
    if (pData->eImplicitTopology == eOzmImplicitTopologyCubeGrid) {
      OzmShapePolyhedron_c::StaticGetBoundingBox(pBox, pData, e);
      break;
    }
    // Face by face, as many as the face records hold (a face count from a file may say more).
    for (int32_t k = 0, n = OzmShapeBVH_GetCellFaceCount(pData, e); k < n; ++k) {
      OzmBB_c cFace;
      OzmShapePolygon_c::StaticGetBoundingBox(&cFace, pData,
                                              OzmShapePolyhedron_c::StaticGetPolygon(pData, e, k));
      pBox->Union(&cFace);
    }
    break;
  case eOzmGeometricInterpretationCellConnection:
    OzmShapeCellConnection_lc::StaticGetBoundingBox(pBox, pData, e);
    break;
  default:
    break;
  }
}

void OzmShapeData_DeleteBVH(OzmShapeDataBase_c *pData, int32_t eKind)
{
  const char *const *pszNames = OzmShapeBVH_GetRecordNames(eKind);
  for (int i = 0; i < 5; ++i)
    pData->RemovePropertyData(pszNames[i]);
}

bool OzmShapeData_CreateBVH(OzmShapeDataBase_c *pData, int32_t eKind)
{
  const int32_t n = OzmShapeBVH_GetElementCount(pData, eKind);
  if (n <= 0) return false;
  OzmShapeDataPrimitiveAccess_c cAccess;
  cAccess.Initialize(pData, eKind);
  if (cAccess.HasElements()) return false;
  if (pData->eImplicitTopology != eOzmImplicitTopologyHeightmap &&
      pData->GetPropertyDataElementCount("Vertex") <= 0)
    return false;
  for (OzmPropertyData_c *p : cAccess.apcRecord)
    p->SetCount(0);

  double arOrigin[3], arMax[3], arPad[3];
  OzmShapeData_GetPaddedVertexBoundingBox(pData, arOrigin, arMax, arPad);
  const float arPadF[3] = {(float)arPad[0], (float)arPad[1], (float)arPad[2]};

  pData->LockPrimitiveData(nullptr);
  Owned<float> prMin = Allocate<float>(((int64_t)n + 1) * 3), prMax = Allocate<float>(((int64_t)n + 1) * 3);
  Owned<int32_t> pnValid = Allocate<int32_t>(n);
  auto Store = [&](int32_t e, const OzmBB_c &cBox) {
    for (int a = 0; a < 3; ++a) {
      prMin[(int64_t)e * 3 + a] = (float)(cBox.arMin[a] - arOrigin[a]) - arPadF[a];
      prMax[(int64_t)e * 3 + a] = (float)(cBox.arMax[a] - arOrigin[a]) + arPadF[a];
    }
  };
  FixedKind_s cFixed;
  if (GetFixedKind(&cFixed, pData, eKind, n)) {
    // Plain arrays only inside the parallel region: no engine calls there.
    float *pMin = prMin.get(), *pMax = prMax.get();
#pragma omp parallel for schedule(static)
    for (int32_t e = 0; e < n; ++e) {
      OzmBB_c cBox;
      cFixed.GetBox(&cBox, e);
      for (int a = 0; a < 3; ++a) {
        pMin[(int64_t)e * 3 + a] = (float)(cBox.arMin[a] - arOrigin[a]) - arPadF[a];
        pMax[(int64_t)e * 3 + a] = (float)(cBox.arMax[a] - arOrigin[a]) + arPadF[a];
      }
    }
  } else {
    for (int32_t e = 0; e < n; ++e) {
      OzmBB_c cBox;
      OzmShapeBVH_GetElementBox(&cBox, pData, eKind, e);
      Store(e, cBox);
    }
  }
  int32_t m = 0;
  for (int32_t e = 0; e < n; ++e)
    if (prMax[(int64_t)e * 3] >= prMin[(int64_t)e * 3]) pnValid[m++] = e;
  pData->UnlockPrimitiveData();

  const double arExtent[3] = {arMax[0] - arOrigin[0], arMax[1] - arOrigin[1], arMax[2] - arOrigin[2]};
  return BuildAndStore(pData, cAccess, eKind, m, pnValid.get(), prMin.get(), prMax.get(), arOrigin, arExtent);
}

bool OzmShapeData_CreateCellCenterBVH(OzmShapeDataBase_c *pData)
{
  OzmPropertyData_c *pcPoint = pData->GetPropertyData("CellCenterPoint");
  OzmPropertyData_c *pcCenter = pData->GetPropertyData("CellCenterVertex");
  const int32_t nPoints = OzmPropertyData_c::GetCount(pcPoint);
  const int32_t nCells = OzmPropertyData_c::GetCount(pcCenter);
  if (nPoints <= 0 || nCells <= 0) return false;
  OzmShapeDataPrimitiveAccess_c cAccess;
  cAccess.Initialize(pData, c_eOzmShapeBVHCellCenter);
  if (cAccess.HasElements()) return false;
  for (OzmPropertyData_c *p : cAccess.apcRecord)
    p->SetCount(0);

  // Positions are relative to the unpadded range of the centres.
  double arOrigin[3], arExtent[3];
  OzmPropertyData_c::UpdateValueRanges(pcCenter);
  for (int a = 0; a < 3; ++a) {
    arOrigin[a] = pcCenter->GetActualMin(a);
    arExtent[a] = pcCenter->GetActualMax(a) - arOrigin[a];
  }
  Owned<float> prMin = Allocate<float>(((int64_t)nCells + 1) * 3),
               prMax = Allocate<float>(((int64_t)nCells + 1) * 3);
  Owned<int32_t> pnCells = Allocate<int32_t>(nPoints);
  int32_t m = 0;
  for (int32_t e = 0; e < nPoints; ++e) {
    const double r = pcPoint->GetValueAsDouble(nullptr, nullptr, e);
    if (!(r >= 0 && r < nCells)) continue; // centre lists from files name only existing cells
    const int32_t nCell = (int32_t)r;
    for (int a = 0; a < 3; ++a) {
      const float f =
          (float)(pcCenter->GetValueAsDouble(nullptr, nullptr, 3 * (int64_t)nCell + a) - arOrigin[a]);
      prMin[(int64_t)nCell * 3 + a] = prMax[(int64_t)nCell * 3 + a] = f;
    }
    pnCells[m++] = nCell;
  }
  return BuildAndStore(pData, cAccess, c_eOzmShapeBVHCellCenter, m, pnCells.get(), prMin.get(), prMax.get(),
                       arOrigin, arExtent);
}

// ---------------------------------------------------------------------------------------------------
// Relativized vertices

bool OzmShapeData_HasRelativizedFloatVertices(OzmShapeDataBase_c *pData)
{
  OzmPropertyData_c *pcVertex = pData->GetPropertyData("Vertex");
  if (!pcVertex) return true;
  const int32_t n = pcVertex->GetCount();
  return n == 0 || pData->GetPropertyDataElementCount("VertexRelativizedFloat") == n;
}

void OzmShapeData_CreateRelativizedFloatVertices(OzmShapeDataBase_c *pData)
{
  OzmPropertyData_c *pcVertex = pData->GetPropertyData("Vertex");
  if (!pcVertex || pcVertex->GetType() != eOzmPropertyTypeDouble || pcVertex->GetComponentCount() != 3)
    return;
  const int32_t n = pcVertex->GetCount();
  double arMin[3], arMax[3], arPad[3];
  OzmShapeData_GetPaddedVertexBoundingBox(pData, arMin, arMax, arPad);
  OzmPropertyData_c *pcOut = pData->GetOrCreatePropertyData("VertexRelativizedFloat", 1);
  pcOut->Initialize(eOzmPropertyTypeFloat, eOzmGeometricInterpretationNone, n, 3, 1, 1, true);
  pcOut->SetCount(n);
  pcOut->SetFlag(1, 1);
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  const double *prIn = static_cast<const double *>(OzmPropertyData_c::LockData(pcVertex, lcPins));
  const int64_t nValues = std::min<int64_t>(3 * (int64_t)n, pcVertex->GetList().GetBLOB().GetSize() / 8);
  float *prOut =
      n > 0 ? static_cast<float *>(pcOut->GetList().GetBLOB().LockBuffer("0_BasicTypes\\OzmShapeDataBVH"))
            : nullptr;
  if (prIn && prOut) {
    const double m0 = arMin[0], m1 = arMin[1], m2 = arMin[2];
#pragma omp parallel for schedule(static)
    for (int64_t i = 0; i < nValues / 3; ++i) {
      prOut[3 * i] = (float)(prIn[3 * i] - m0);
      prOut[3 * i + 1] = (float)(prIn[3 * i + 1] - m1);
      prOut[3 * i + 2] = (float)(prIn[3 * i + 2] - m2);
    }
  }
  if (prOut) pcOut->GetList().GetBLOB().UnlockBuffer();
  pcOut->SetValueRangesValid(false);
  OzmPropertyData_c::UpdateValueRanges(pcOut);
}

void OzmShapeData_EnsureRelativizedFloatVertices(OzmShapeDataBase_c *pData)
{
  if (!OzmShapeData_HasRelativizedFloatVertices(pData)) OzmShapeData_CreateRelativizedFloatVertices(pData);
}

// ---------------------------------------------------------------------------------------------------
// Supplementary data

namespace {

const int32_t c_aeBVHKinds[8] = {1, 2, 3, 4, 5, 7, 8, 9}; // values 1 to 8

bool HasPolyhedra(OzmShapeDataBase_c *pData)
{
  return OzmShapeBVH_GetElementCount(pData, eOzmGeometricInterpretationPolyhedron) > 0;
}

bool IsListBuildable(OzmShapeDataBase_c *pData, int32_t k)
{
  int32_t eSource, eTarget;
  OzmShapeData_GetAssociatedElementListKinds(k, &eSource, &eTarget);
  auto Count = [&](int32_t e) {
    return e == eOzmGeometricInterpretationVertex ? pData->GetVertexCount()
                                                  : OzmShapeBVH_GetElementCount(pData, e);
  };
  return Count(eSource) > 0 && Count(eTarget) > 0;
}

} // namespace

OzmShapeSupplementaryDataSet OzmShapeData_GetPresentSupplementaryData(OzmShapeDataBase_c *pData)
{
  OzmShapeSupplementaryDataSet s;
  if (!HasPolyhedra(pData)) {
    s.Set(eOzmShapeSupplementaryDataCellCentroids);
    s.Set(eOzmShapeSupplementaryDataBVHCellCentroids);
    s.Set(eOzmShapeSupplementaryDataCellPolygonStructure);
  } else {
    if (OzmShapeData_HasCellCenterData(pData)) s.Set(eOzmShapeSupplementaryDataCellCentroids);
    if (pData->GetPropertyDataElementCount("CellCenterVertex") > 0 &&
        pData->GetPropertyData(OzmShapeBVH_GetRecordNames(c_eOzmShapeBVHCellCenter)[0]))
      s.Set(eOzmShapeSupplementaryDataBVHCellCentroids);
    if (pData->HasPolyhedronFaceData()) s.Set(eOzmShapeSupplementaryDataCellPolygonStructure);
  }
  for (int32_t i = 0; i < 8; ++i) {
    const int32_t eKind = c_aeBVHKinds[i];
    if (OzmShapeBVH_GetElementCount(pData, eKind) == 0 ||
        pData->GetPropertyDataElementCount(OzmShapeBVH_GetRecordNames(eKind)[0]) > 0)
      s.Set(1 + i);
  }
  if (OzmShapeData_HasRelativizedFloatVertices(pData))
    s.Set(eOzmShapeSupplementaryDataRelativizedFloatVertices);
  for (int32_t k = 0; k < c_nOzmAssociatedElementListKinds; ++k)
    if (!IsListBuildable(pData, k) || OzmShapeData_HasStoredAssociatedElementList(pData, k)) s.Set(12 + k);
  return s;
}

bool OzmShapeData_HasSupplementaryData(OzmShapeDataBase_c *pData, const OzmShapeSupplementaryDataSet &rSet)
{
  OzmShapeSupplementaryDataSet cWanted = rSet;
  cWanted.au[4] &= 0x7F; // bit 39 has no meaning
  return cWanted.IsSubsetOf(OzmShapeData_GetPresentSupplementaryData(pData));
}

void OzmShapeData_ProduceSupplementaryData(OzmShapeDataBase_c *pData,
                                           const OzmShapeSupplementaryDataSet &rSet)
{
  if (rSet.Test(eOzmShapeSupplementaryDataCellCentroids)) OzmShapeData_CreateCellCenterData(pData);
  // The cell-connection hierarchy stands at the connected cells' centres.
  if (rSet.Test(eOzmShapeSupplementaryDataBVHCellConnection) && pData->GetCellConnectionCount() > 0)
    OzmShapeData_CreateCellCenterData(pData);
  for (int32_t i = 0; i < 8; ++i)
    if (rSet.Test(1 + i)) OzmShapeData_CreateBVH(pData, c_aeBVHKinds[i]);
  if (rSet.Test(eOzmShapeSupplementaryDataBVHCellCentroids) && HasPolyhedra(pData))
    OzmShapeData_CreateCellCenterBVH(pData);
  if (rSet.Test(eOzmShapeSupplementaryDataRelativizedFloatVertices))
    OzmShapeData_EnsureRelativizedFloatVertices(pData);
  if (rSet.Test(eOzmShapeSupplementaryDataCellPolygonStructure)) OzmShapeData_EnsurePolyhedronFaceData(pData);
  for (int32_t k = 0; k < c_nOzmAssociatedElementListKinds; ++k)
    if (rSet.Test(12 + k) && IsListBuildable(pData, k) &&
        !OzmShapeData_HasStoredAssociatedElementList(pData, k))
      OzmShapeData_StoreAssociatedElementList(pData, k);
}

void OzmShapeData_RemoveSupplementaryData(OzmShapeDataBase_c *pData, const OzmShapeSupplementaryDataSet &rSet)
{
  if (rSet.Test(eOzmShapeSupplementaryDataCellCentroids)) {
    pData->RemovePropertyData("CellCenterVertex");
    pData->RemovePropertyData("CellCenterPoint");
  }
  for (int32_t i = 0; i < 8; ++i)
    if (rSet.Test(1 + i)) OzmShapeData_DeleteBVH(pData, c_aeBVHKinds[i]);
  if (rSet.Test(eOzmShapeSupplementaryDataCellCentroids) ||
      rSet.Test(eOzmShapeSupplementaryDataBVHCellCentroids))
    OzmShapeData_DeleteBVH(pData, c_eOzmShapeBVHCellCenter);
  if (rSet.Test(eOzmShapeSupplementaryDataRelativizedFloatVertices))
    pData->RemovePropertyData("VertexRelativizedFloat");
  // The face records this data builds; the shape's own "PolyhedronPolygonIsOutwards" stays.
  if (rSet.Test(eOzmShapeSupplementaryDataCellPolygonStructure)) pData->RemovePolyhedronFaceData();
  for (int32_t k = 0; k < c_nOzmAssociatedElementListKinds; ++k)
    if (rSet.Test(12 + k)) OzmShapeData_RemoveStoredAssociatedElementList(pData, k);
}
