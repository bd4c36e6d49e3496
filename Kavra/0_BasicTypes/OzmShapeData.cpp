#include "0_BasicTypes/OzmShapeData.h"

#include "0_BasicTypes/OzmProperty/OzmKnownShapePropertyDataRoles.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyDataSerialization.h"
#include "0_BasicTypes/OzmShapeDataTopology.h"
#include "2_Misc/OzmFile.h"
#include "3_Collections/OzmBLOB.h"

#include <cstdlib>
#include <cstring>

namespace {

template <typename T> void Put(uint8_t *p, int64_t nOffset, T v)
{
  memcpy(p + nOffset, &v, sizeof(T));
}

template <typename T> T Get(const uint8_t *p, int64_t nOffset)
{
  T v;
  memcpy(&v, p + nOffset, sizeof(T));
  return v;
}

bool Matches(int32_t x, int32_t nMin, int32_t nMax)
{
  return x < 0 || (nMin <= x && x < nMax);
}

int32_t AtLeastZero(int64_t n)
{
  return n > 0 ? (int32_t)n : 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Cube-grid subsets

bool OzmIJKRange::ContainsCell(int32_t i, int32_t j, int32_t k) const
{
  return Matches(i, anMin[0], anMax[0]) && Matches(j, anMin[1], anMax[1]) && Matches(k, anMin[2], anMax[2]);
}

bool OzmIJKRange::ContainsCellFace(int32_t i, int32_t j, int32_t k, int32_t nFace) const
{
  if (eMode == 6) return ContainsCell(i, j, k);
  switch (nFace) {
  case 0:
  case 1:
    if (eMode != (nFace == 0 ? 0 : 3) || i != anMin[0]) return false;
    break;
  case 2:
  case 3:
    if (eMode != (nFace == 2 ? 1 : 4) || j != anMin[1]) return false;
    break;
  case 4:
  case 5:
    if (eMode != (nFace == 4 ? 2 : 5) || k != anMin[2]) return false;
    break;
  default:
    break;
  }
  return ContainsCell(i, j, k);
}

bool OzmIJKRange::Intersect(OzmIJKRange *pOut, const OzmIJKRange &a, const OzmIJKRange &b)
{
  for (int n = 0; n < 3; ++n) {
    pOut->anMin[n] = a.anMin[n] > b.anMin[n] ? a.anMin[n] : b.anMin[n];
    pOut->anMax[n] = a.anMax[n] < b.anMax[n] ? a.anMax[n] : b.anMax[n];
  }
  const int32_t *m = pOut->anMin, *x = pOut->anMax;
  return a.ContainsCell(m[0], m[1], m[2]) && b.ContainsCell(m[0], m[1], m[2]) &&
         a.ContainsCell(x[0] - 1, x[1] - 1, x[2] - 1) && b.ContainsCell(x[0] - 1, x[1] - 1, x[2] - 1);
}

bool OzmIJKRange::HasSameExtent(const OzmIJKRange &rOther) const
{
  for (int n = 0; n < 3; ++n)
    if (anMin[n] != rOther.anMin[n] || anMax[n] != rOther.anMax[n]) return false;
  return true;
}

// ---------------------------------------------------------------------------------------------------
// Construction and copy

OzmShapeDataBase_c::OzmShapeDataBase_c() = default;

OzmShapeDataBase_c::~OzmShapeDataBase_c()
{
  ClearDerivedData(false);
  ClearPrimitiveDataPointers();
  lcLocks.UnpinAll();
}

bool OzmShapeDataBase_c::IsEmpty()
{
  return OzmPropertyDataSetBase_c::IsEmpty();
}

void OzmShapeDataBase_c::Clear()
{
  ClearPrimitiveDataPointers();
  ClearDerivedData(true);
  OzmPropertyDataSetBase_c::Clear();
  AccessHook();
}

void OzmShapeDataBase_c::GetDefaultPropertyDataFormat(int32_t *peType, int32_t *pnComponents,
                                                      const char *szName)
{
  OzmKnownShapePropertyDataRoles_c::GetRoleTypeAndCountByName(szName, peType, pnComponents);
}

void OzmShapeDataBase_c::ClearDerivedData(bool)
{
  for (std::unique_ptr<OzmAssociatedElementList_c> &p : m_apAssociatedLists)
    p.reset();
  lcGisPolygonToTriangleIC.clear();
  lnGisPolygonToTriangleData.clear();
  lnTriangleToGisOuterRing.clear();
}

void OzmShapeDataBase_c::CopyFrom(OzmShapeDataBase_c *pOther, int32_t nFlags)
{
  AccessHook();
  pOther->AccessHook();
  if (pOther == this) return;
  eImplicitTopology = pOther->eImplicitTopology;
  memcpy(cHeightmapSize, pOther->cHeightmapSize, sizeof cHeightmapSize);
  memcpy(cCubeGridSize, pOther->cCubeGridSize, sizeof cCubeGridSize);
  memcpy(cHeightmapOrigin, pOther->cHeightmapOrigin, sizeof cHeightmapOrigin);
  memcpy(cHeightmapUnitStepI, pOther->cHeightmapUnitStepI, sizeof cHeightmapUnitStepI);
  memcpy(cHeightmapUnitStepJ, pOther->cHeightmapUnitStepJ, sizeof cHeightmapUnitStepJ);
  memcpy(cHeightmapUnitStepK, pOther->cHeightmapUnitStepK, sizeof cHeightmapUnitStepK);
  aoPropertyTexture0 = pOther->aoPropertyTexture0;
  CopyPropertyDataFrom(pOther, nFlags);
  isAssumeAllVerticesUsed = pOther->isAssumeAllVerticesUsed;
  cBoundingBox.Assign(&pOther->cBoundingBox);
  lcGisPolygonToTriangleIC = pOther->lcGisPolygonToTriangleIC;
  lnGisPolygonToTriangleData = pOther->lnGisPolygonToTriangleData;
  lnTriangleToGisOuterRing = pOther->lnTriangleToGisOuterRing;
  AccessHook();
}

// ---------------------------------------------------------------------------------------------------
// Counts

int32_t OzmShapeDataBase_c::GetElementCount(int32_t e)
{
  switch (e) {
  case 0:
    return GetVertexCount();
  case 1:
    return GetPointCount();
  case 2:
    return GetLineCount();
  case 3:
    return GetPolylineCount();
  case 4:
    return GetTriangleCount();
  case 5:
    return GetPolygonCount();
  case 6:
    return GetGisPolygonCount();
  case 7:
    return GetTetrahedronCount();
  case 8:
    return GetPolyhedronCount();
  case 9:
    return GetCellConnectionCount();
  case 10:
    return GetSplineCurveCount();
  case 11:
    return GetSplineSurfaceCount();
  default:
    return 0;
  }
}

int32_t OzmShapeDataBase_c::GetVertexCount()
{
  if (eImplicitTopology == eOzmImplicitTopologyHeightmap) {
    const int64_t n = (int64_t)cHeightmapSize[0] * cHeightmapSize[1];
    return n > 0 && n <= INT32_MAX ? (int32_t)n : 0;
  }
  return CountOf("Vertex");
}

int32_t OzmShapeDataBase_c::GetPointCount()
{
  switch (eImplicitTopology) {
  case eOzmImplicitTopologyPoints:
    return GetVertexCount();
  case eOzmImplicitTopologyHeightmap:
    return 0;
  default:
    return CountOf("Point");
  }
}

int32_t OzmShapeDataBase_c::GetLineCount()
{
  return eImplicitTopology <= eOzmImplicitTopologyPoints ? CountOf("Line") : 0;
}

int32_t OzmShapeDataBase_c::GetPolylineCount()
{
  return eImplicitTopology <= eOzmImplicitTopologyPoints ? CountOf("PolylineIndexAndCount") : 0;
}

int32_t OzmShapeDataBase_c::GetTriangleCount()
{
  return eImplicitTopology <= eOzmImplicitTopologyPoints ? CountOf("Triangle") : 0;
}

bool OzmShapeDataBase_c::IsAllHeightsUndefined()
{
  OzmPropertyData_c *p = GetPropertyData("Height");
  if (!p || p->GetCount() == 0) return true;
  p->UpdateValueRanges();
  const double u = p->GetUndefinedValueAsDouble();
  return p->GetActualMin(0) == u && p->GetActualMax(0) == u;
}

int32_t OzmShapeDataBase_c::GetPolygonCount()
{
  switch (eImplicitTopology) {
  case eOzmImplicitTopologyHeightmap: {
    const int32_t I = cHeightmapSize[0], J = cHeightmapSize[1];
    if (I <= 1 || J <= 1 || IsAllHeightsUndefined()) return 0;
    const int64_t n = (int64_t)(I - 1) * (J - 1);
    return n <= INT32_MAX ? (int32_t)n : 0;
  }
  case eOzmImplicitTopologyCubeGrid: {
    const int64_t n = 6 * (int64_t)GetPolyhedronCount();
    return n <= INT32_MAX ? (int32_t)n : 0;
  }
  default:
    return CountOf("PolygonIndexAndCount");
  }
}

int32_t OzmShapeDataBase_c::GetGisPolygonCount()
{
  return eImplicitTopology <= eOzmImplicitTopologyPoints ? CountOf("GisPolygonIndexAndCount") : 0;
}

int32_t OzmShapeDataBase_c::GetTetrahedronCount()
{
  return eImplicitTopology == eOzmImplicitTopologyNone ? CountOf("Tetrahedron") : 0;
}

int32_t OzmShapeDataBase_c::GetPolyhedronCount()
{
  if (eImplicitTopology == eOzmImplicitTopologyCubeGrid) {
    // A grid whose cell count does not fit 32 bits has no cells.
    int64_t n = std::llabs((int64_t)cCubeGridSize[0] * cCubeGridSize[1]);
    if (n > INT32_MAX) return 0;
    n = std::llabs(n * cCubeGridSize[2]);
    return n <= INT32_MAX ? (int32_t)n : 0;
  }
  return eImplicitTopology == eOzmImplicitTopologyNone ? CountOf("PolyhedronIndexAndCount") : 0;
}

int32_t OzmShapeDataBase_c::GetCellConnectionCount()
{
  return eImplicitTopology == eOzmImplicitTopologyNone ? CountOf("CellConnection") : 0;
}

int32_t OzmShapeDataBase_c::GetSplineCurveCount()
{
  return eImplicitTopology <= eOzmImplicitTopologyPoints ? CountOf("SplineCurveIndexAndCount") : 0;
}

int32_t OzmShapeDataBase_c::GetSplineSurfaceCount()
{
  return eImplicitTopology <= eOzmImplicitTopologyPoints ? CountOf("SplineSurfaceIndexAndUVCount") : 0;
}

int32_t OzmShapeDataBase_c::GetHeightCount()
{
  return eImplicitTopology == eOzmImplicitTopologyHeightmap ? CountOf("Height") : 0;
}

int32_t OzmShapeDataBase_c::GetVertexUVWCount()
{
  return CountOf("VertexUVW");
}

int32_t OzmShapeDataBase_c::GetPolylineSegmentCount()
{
  if (eImplicitTopology > eOzmImplicitTopologyPoints) return 0;
  return AtLeastZero((int64_t)CountOf("PolylineVertex") - CountOf("PolylineIndexAndCount"));
}

int32_t OzmShapeDataBase_c::GetPolygonTriangleCount()
{
  if (eImplicitTopology <= eOzmImplicitTopologyPoints)
    return AtLeastZero((int64_t)CountOf("PolygonVertex") - 2 * (int64_t)CountOf("PolygonIndexAndCount"));
  if (eImplicitTopology == eOzmImplicitTopologyHeightmap && cHeightmapSize[0] > 1 && cHeightmapSize[1] > 1) {
    const int64_t n = 2 * (int64_t)(cHeightmapSize[0] - 1) * (cHeightmapSize[1] - 1);
    return n <= INT32_MAX ? (int32_t)n : 0;
  }
  return 0;
}

int32_t OzmShapeDataBase_c::GetHighestPrimitiveKind(bool isIgnore)
{
  if (isIgnore) return 0;
  if (GetPolyhedronCount() > 0) return 8;
  if (eImplicitTopology == eOzmImplicitTopologyNone && CountOf("Tetrahedron") > 0) return 7;
  if (GetSplineSurfaceCount() > 0) return 11;
  if (GetPolygonCount() > 0) return 5;
  if (GetGisPolygonCount() > 0) return 6;
  if (GetTriangleCount() > 0) return 4;
  if (GetSplineCurveCount() > 0) return 10;
  if (GetPolylineCount() > 0) return 3;
  if (GetLineCount() > 0) return 2;
  if (GetPointCount() > 0) return 1;
  return 0;
}

void OzmShapeDataBase_c::GetDefaultPropertyDataFormatByRole(int32_t *peType, int32_t *pnComponents,
                                                            int32_t nRole)
{
  OzmKnownShapePropertyDataRoles_c::GetRoleTypeAndCount(nRole, peType, pnComponents);
}

void OzmShapeDataBase_c::InitializePropertyDataByRole(OzmPropertyData_c *pcRecord, int32_t nRole)
{
  InitializePropertyData(pcRecord, OzmKnownShapePropertyDataRoles_c::GetRoleName(nRole));
}

bool OzmShapeDataBase_c::HasPolyhedronFaceData()
{
  if (GetVertexCount() == 0) return true;
  if (eImplicitTopology == eOzmImplicitTopologyCubeGrid) {
    if (GetPolyhedronCount() == 0) return true;
    return GetPropertyData("CubeGridFaceFaults") && GetPropertyData("CubeGridFaceWindings");
  }
  if (CountOf("PolyhedronIndexAndCount") == 0) return true;
  return GetPropertyData("PolyhedronPerPolygon") != nullptr;
}

void OzmShapeDataBase_c::RemovePolyhedronFaceData()
{
  for (int32_t nRole = 164; nRole <= 168; ++nRole)
    RemovePropertyDataByRole(nRole);
}

// ---------------------------------------------------------------------------------------------------
// Primitive cache

void OzmShapeDataBase_c::LockPrimitiveData(const OzmPropertyData_c *pcFilter)
{
  OzmShapePrimitiveCache_s &c = oPrimitives;
  c = OzmShapePrimitiveCache_s();
  auto Pin = [this](const char *szName, int32_t *pnCount) -> const void * {
    const OzmPropertyData_c *p = GetPropertyData(szName);
    if (pnCount) *pnCount = OzmPropertyData_c::GetCount(p);
    return p ? OzmPropertyData_c::LockData(p, lcLocks) : nullptr;
  };
  c.prPathLogMD = (const double *)Pin("PathLogMD", &c.nPathLogMD);
  c.prVertex = (const double *)Pin("Vertex", &c.nVertex);
  c.prCellCenterVertex = (const double *)Pin("CellCenterVertex", &c.nCellCenterVertex);
  c.prVertexRGBAColor = (const float *)Pin("VertexRGBAColor", &c.nVertexRGBAColor);
  c.pnPoint = (const int32_t *)Pin("Point", &c.nPoint);
  c.pnLine = (const int32_t *)Pin("Line", &c.nLine);
  c.prLineRGBAColor = (const float *)Pin("LineRGBAColor", &c.nLineRGBAColor);
  c.pnPolylineIndexAndCount = (const int32_t *)Pin("PolylineIndexAndCount", &c.nPolylineIndexAndCount);
  c.pnTriangle = (const int32_t *)Pin("Triangle", &c.nTriangle);
  c.pnTetrahedron = (const int32_t *)Pin("Tetrahedron", &c.nTetrahedron);
  c.pnCellConnection = (const int32_t *)Pin("CellConnection", &c.nCellConnection);
  c.prTriangleRGBAColor = (const float *)Pin("TriangleRGBAColor", &c.nTriangleRGBAColor);
  c.pnPolygonIndexAndCount = (const int32_t *)Pin("PolygonIndexAndCount", &c.nPolygonIndexAndCount);
  c.pnPolygonVertex = (const int32_t *)Pin("PolygonVertex", &c.nPolygonVertex);
  c.pnCubeGridIndex = (const int32_t *)Pin("CubeGridIndex", &c.nCubeGridIndex);
  c.pnCubeGridVertex = (const int32_t *)Pin("CubeGridVertex", &c.nCubeGridVertex);
  c.pnGisPolygonIndexAndCount = (const int32_t *)Pin("GisPolygonIndexAndCount", &c.nGisPolygonIndexAndCount);
  c.pnPolylineVertex = (const int32_t *)Pin("PolylineVertex", nullptr);
  c.pnPolyhedronIndexAndCount = (const int32_t *)Pin("PolyhedronIndexAndCount", nullptr);
  c.pnPolyhedronPolygon = (const int32_t *)Pin("PolyhedronPolygon", nullptr);
  c.pnPolyhedronI = (const int32_t *)Pin("PolyhedronI", nullptr);
  c.pnPolyhedronJ = (const int32_t *)Pin("PolyhedronJ", nullptr);
  c.pnPolyhedronK = (const int32_t *)Pin("PolyhedronK", nullptr);
  c.pnGisPolygonOuterRing = (const int32_t *)Pin("GisPolygonOuterRing", nullptr);
  c.pnGisPolygonInnerRing = (const int32_t *)Pin("GisPolygonInnerRing", nullptr);
  if (CountOf("PolyhedronPivotVertex") > 0)
    c.prPolyhedronPivotVertex = (const double *)Pin("PolyhedronPivotVertex", nullptr);
  if (const OzmPropertyData_c *pHeight = GetPropertyData("Height")) {
    c.prHeight = (const double *)OzmPropertyData_c::LockData(pHeight, lcLocks);
    c.rHeightUndefined = pHeight->GetUndefinedValueAsDouble();
  }
  if (eImplicitTopology == eOzmImplicitTopologyCubeGrid)
    c.nPolyhedron = GetPolyhedronCount();
  else if (eImplicitTopology == eOzmImplicitTopologyNone)
    c.nPolyhedron = CountOf("PolyhedronIndexAndCount");
  if (pcFilter) {
    c.pcFilter = pcFilter;
    c.pFilter = OzmPropertyData_c::LockData(pcFilter, lcLocks);
  }
}

void OzmShapeDataBase_c::UnlockPrimitiveData()
{
  ClearPrimitiveDataPointers();
  lcLocks.UnpinAll();
}

// ---------------------------------------------------------------------------------------------------
// Serialization

void OzmShapeDataBase_c::WriteShapeHeaderToBLOB(OzmBLOB_c *pcBLOB, uint64_t uTag)
{
  uint8_t a[OZMSHAPEDATA_HEADER_SIZE] = {};
  Put<uint32_t>(a, 0, OZMSHAPEDATA_SET_VERSION);
  Put<uint64_t>(a, 4, uTag);
  Put<int32_t>(a, 12, eImplicitTopology);
  Put<int32_t>(a, 16, cHeightmapSize[0]);
  Put<int32_t>(a, 20, cHeightmapSize[1]);
  const double *apGrid[4] = {cHeightmapOrigin, cHeightmapUnitStepI, cHeightmapUnitStepJ, cHeightmapUnitStepK};
  for (int n = 0; n < 4; ++n)
    memcpy(a + 24 + 24 * n, apGrid[n], 24);
  for (int n = 0; n < 3; ++n)
    Put<int32_t>(a, 120 + 4 * n, cCubeGridSize[n]);
  pcBLOB->Clear();
  pcBLOB->Add(a, sizeof a);
}

bool OzmShapeDataBase_c::ApplyHeader(const uint8_t *p)
{
  const int32_t eTopology = Get<int32_t>(p, 12);
  const int32_t I = Get<int32_t>(p, 16), J = Get<int32_t>(p, 20);
  int32_t anCube[3];
  for (int n = 0; n < 3; ++n)
    anCube[n] = Get<int32_t>(p, 120 + 4 * n);
  // Sizes from a file: no negative ones, and counts that fit the 32-bit element indexes.
  if (eTopology < 0 || eTopology > 3 || I < 0 || J < 0) return false;
  if ((int64_t)I * J > INT32_MAX) return false;
  for (int n = 0; n < 3; ++n)
    if (anCube[n] < 0) return false;
  const int64_t nCells = (int64_t)anCube[0] * anCube[1];
  if (nCells > INT32_MAX || 6 * nCells * anCube[2] > INT32_MAX) return false;
  eImplicitTopology = eTopology;
  cHeightmapSize[0] = I;
  cHeightmapSize[1] = J;
  double *apGrid[4] = {cHeightmapOrigin, cHeightmapUnitStepI, cHeightmapUnitStepJ, cHeightmapUnitStepK};
  for (int n = 0; n < 4; ++n)
    memcpy(apGrid[n], p + 24 + 24 * n, 24);
  memcpy(cCubeGridSize, anCube, sizeof anCube);
  return true;
}

int64_t OzmShapeDataBase_c::ReadShapeHeader(uint32_t *puVersion, uint64_t *puTag, const uint8_t *pBuffer,
                                            int64_t nLength)
{
  if (nLength < OZMSHAPEDATA_HEADER_SIZE) return 0;
  const uint32_t uVersion = Get<uint32_t>(pBuffer, 0);
  if (puVersion) *puVersion = uVersion;
  if (uVersion > OZMSHAPEDATA_SET_VERSION) return 0;
  if (puTag) *puTag = Get<uint64_t>(pBuffer, 4);
  return ApplyHeader(pBuffer) ? OZMSHAPEDATA_HEADER_SIZE : 0;
}

void OzmShapeDataBase_c::SerializeToBLOB(OzmBLOB_c *pcBLOB, uint64_t uTag)
{
  WriteShapeHeaderToBLOB(pcBLOB, uTag);
  WriteSerializedRecordsToBLOB(pcBLOB);
}

bool OzmShapeDataBase_c::SerializeToFile(OzmFile_c *pFile, uint64_t uTag)
{
  OzmBLOB_c cHeader;
  WriteShapeHeaderToBLOB(&cHeader, uTag);
  if (!cHeader.WriteToFile(pFile)) return false;
  return WriteSerializedRecords(pFile);
}

bool OzmShapeDataBase_c::DeserializeFromBLOB(uint64_t *puTag, const OzmBLOB_c &rBLOB, bool isReadNow,
                                             uint16_t uOwnerTypeID)
{
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  const uint8_t *p = static_cast<const uint8_t *>(rBLOB.GetPinnedBuffer(lcPins));
  return DeserializeFromMemory(puTag, p, p ? rBLOB.GetSize() : 0, isReadNow, uOwnerTypeID);
}

bool OzmShapeDataBase_c::DeserializeFromMemory(uint64_t *puTag, const uint8_t *pBytes, int64_t nLength,
                                               bool isReadNow, uint16_t uOwnerTypeID)
{
  uint32_t uVersion = 0;
  uint64_t uTag = 0;
  if (!pBytes || ReadShapeHeader(&uVersion, &uTag, pBytes, nLength) == 0) return false;
  if (puTag) *puTag = uTag;
  if (ReadSerializedRecordsFromMemory(pBytes + OZMSHAPEDATA_HEADER_SIZE, nLength - OZMSHAPEDATA_HEADER_SIZE,
                                      isReadNow, uVersion, uOwnerTypeID))
    return true;
  if (puTag) *puTag = 0;
  return false;
}

bool OzmShapeDataBase_c::DeserializeFromFile(uint64_t *puTag, OzmFile_c *pFile, bool isReadNow,
                                             uint16_t uOwnerTypeID)
{
  uint8_t a[OZMSHAPEDATA_HEADER_SIZE];
  OzmSerializedFileSource_c oSource(pFile);
  if (!oSource.ReadAt(0, a, sizeof a)) return false;
  uint32_t uVersion = 0;
  uint64_t uTag = 0;
  if (ReadShapeHeader(&uVersion, &uTag, a, sizeof a) == 0) return false;
  if (puTag) *puTag = uTag;
  if (ReadSerializedRecords(oSource, OZMSHAPEDATA_HEADER_SIZE, isReadNow, uVersion, uOwnerTypeID))
    return true;
  if (puTag) *puTag = 0;
  return false;
}

OzmShapeDataBinary_c::~OzmShapeDataBinary_c()
{
  // The records go with the storage, before the base lets its pins go.
  ClearPrimitiveDataPointers();
  lcLocks.UnpinAll();
}

OzmShapeDataDirectProperties_c::~OzmShapeDataDirectProperties_c()
{
  // The records belong to the shape's child objects: they stay with them.
  ClearPrimitiveDataPointers();
  lcLocks.UnpinAll();
}

void OzmShapeDataDirectProperties_c::GetDefaultPropertyDataFormat(int32_t *peType, int32_t *pnComponents,
                                                                  const char *szName)
{
  if (m_pFormats)
    for (const FormatDescriptor_s &r : *m_pFormats)
      if (szName && strcmp(r.szName, szName) == 0) {
        *peType = r.eType;
        *pnComponents = r.nComponents;
        return;
      }
  OzmShapeDataBase_c::GetDefaultPropertyDataFormat(peType, pnComponents, szName);
}

OzmProperty_c *OzmShapeDataDirectProperties_c::FindOzmPropertyByRole(int32_t nRole)
{
  return FindOzmProperty(OzmKnownShapePropertyDataRoles_c::GetRoleName(nRole));
}

OzmProperty_c *OzmShapeDataDirectProperties_c::GetOrCreateOzmPropertyByRole(int32_t nRole, int32_t nFlags)
{
  return GetOrCreateOzmProperty(OzmKnownShapePropertyDataRoles_c::GetRoleName(nRole), nFlags);
}
