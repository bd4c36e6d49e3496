#pragma once
// Shape data: the geometry of a shape as a property data set whose records are named after the known
// shape property data roles ("Vertex", "Triangle", "PolygonIndexAndCount" ...), with a layout (a general
// mesh, a point set, a heightmap grid or a cube grid) and its grid parameters, a bounding box, a texture
// reference and a cache of data pointers for fast per-element access.
//
// Code that reads primitives through the cached pointers calls LockPrimitiveData first and
// UnlockPrimitiveData at the end; the pins keep the buffers in memory meanwhile. Counts of missing records
// are 0 and their cached pointers null.
//
// Serialized shape data begins with a 132-byte header (set version, a 64-bit tag, layout, heightmap size,
// twelve grid doubles, cube-grid cell counts), then the record stream. Headers come from files: sizes that
// are negative or whose products overflow 32 bits are refused, like versions above 1009010.
//
// Shape data has no lock of its own: it is used by one thread at a time.

#include "0_BasicTypes/OzmBB.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyDataSet.h"
#include "3_Collections/OzmBLOBData.h"

#include <cstdint>
#include <memory>
#include <vector>

class OzmAssociatedElementList_c;
class OzmBLOB_c;
class OzmFile_c;

// "OzmImplicitTopology": the layout of shape data.
enum OzmImplicitTopology : int32_t
{
  eOzmImplicitTopologyNone = 0,
  eOzmImplicitTopologyPoints = 1,
  eOzmImplicitTopologyHeightmap = 2,
  eOzmImplicitTopologyCubeGrid = 3,
};

// Count words of the index-and-count records.
constexpr int32_t OZMSHAPE_POLYLINE_COUNT_MASK = 0x3FFFFFFF;
constexpr int32_t OZMSHAPE_POLYLINE_CLOSED_BIT = 0x40000000;
constexpr int32_t OZMSHAPE_POLYGON_COUNT_MASK = 0x1FFFFFFF;
constexpr int32_t OZMSHAPE_POLYGON_CENTER_BIT = 0x20000000;
constexpr int32_t OZMSHAPE_POLYGON_TRIANGLES_BIT = 0x40000000;

constexpr uint32_t OZMSHAPEDATA_SET_VERSION = 1009010;
constexpr uint32_t OZMSHAPEDATA_SET_VERSION_TAGGED = 1009009;
constexpr int64_t OZMSHAPEDATA_HEADER_SIZE = 132;

// A cube-grid subset: a mode (IMinus 0, JMinus 1, KMinus 2, IPlus 3, JPlus 4, KPlus 5, Subvolume 6) and
// an extent, maximum exclusive. A negative query coordinate matches any value.
struct OzmIJKRange
{
  int32_t eMode = 6;
  int32_t anMin[3] = {0, 0, 0};
  int32_t anMax[3] = {0, 0, 0};

  bool ContainsCell(int32_t i, int32_t j, int32_t k) const;
  bool ContainsCellFace(int32_t i, int32_t j, int32_t k, int32_t nFace) const;
  static bool Intersect(OzmIJKRange *pOut, const OzmIJKRange &a, const OzmIJKRange &b);
  bool HasSameExtent(const OzmIJKRange &rOther) const;
};
static_assert(sizeof(OzmIJKRange) == 28);

// Data pointers and counts captured by LockPrimitiveData; all null and 0 otherwise.
struct OzmShapePrimitiveCache_s
{
  const double *prPathLogMD = nullptr;
  const double *prVertex = nullptr;
  const double *prCellCenterVertex = nullptr;
  const float *prVertexRGBAColor = nullptr;
  const int32_t *pnPoint = nullptr;
  const int32_t *pnLine = nullptr;
  const float *prLineRGBAColor = nullptr;
  const int32_t *pnPolylineIndexAndCount = nullptr;
  const int32_t *pnTriangle = nullptr;
  const int32_t *pnTetrahedron = nullptr;
  const int32_t *pnCellConnection = nullptr;
  const float *prTriangleRGBAColor = nullptr;
  const int32_t *pnPolygonIndexAndCount = nullptr;
  const int32_t *pnPolygonVertex = nullptr;
  const int32_t *pnCubeGridIndex = nullptr;
  const int32_t *pnCubeGridVertex = nullptr;
  const int32_t *pnGisPolygonIndexAndCount = nullptr;
  const int32_t *pnPolylineVertex = nullptr;
  const int32_t *pnPolyhedronIndexAndCount = nullptr;
  const int32_t *pnPolyhedronPolygon = nullptr;
  const int32_t *pnPolyhedronI = nullptr;
  const int32_t *pnPolyhedronJ = nullptr;
  const int32_t *pnPolyhedronK = nullptr;
  const int32_t *pnGisPolygonOuterRing = nullptr;
  const int32_t *pnGisPolygonInnerRing = nullptr;
  const double *prPolyhedronPivotVertex = nullptr;
  const double *prHeight = nullptr;
  double rHeightUndefined = 0.0;
  const OzmPropertyData_c *pcFilter = nullptr;
  const void *pFilter = nullptr;

  int32_t nPathLogMD = 0, nVertex = 0, nCellCenterVertex = 0, nVertexRGBAColor = 0, nPoint = 0, nLine = 0;
  int32_t nLineRGBAColor = 0, nPolylineIndexAndCount = 0, nTriangle = 0, nTetrahedron = 0;
  int32_t nCellConnection = 0, nTriangleRGBAColor = 0, nPolygonIndexAndCount = 0, nPolygonVertex = 0;
  int32_t nCubeGridIndex = 0, nCubeGridVertex = 0, nGisPolygonIndexAndCount = 0;
  int32_t nPolyhedron = 0;
};

class OzmShapeDataBase_c : public OzmPropertyDataSetBase_c
{
public:
  OzmShapeDataBase_c();
  ~OzmShapeDataBase_c() override;

  // --- Overrides ------------------------------------------------------------------------------------
  bool IsEmpty() override;
  void Clear() override; // records go; layout, grid, texture reference and box stay
  void GetDefaultPropertyDataFormat(int32_t *peType, int32_t *pnComponents, const char *szName) override;

  // --- Copy -----------------------------------------------------------------------------------------
  void CopyFrom(OzmShapeDataBase_c *pOther, int32_t nFlags);
  void ClearDerivedData(bool isRemoveStored);
  void ClearDerivedDataAll() { ClearDerivedData(true); }

  // --- Counts (0 for missing records) -------------------------------------------------------------------
  int32_t GetElementCount(int32_t eInterpretation);
  int32_t GetVertexCount();
  int32_t GetPointCount();
  int32_t GetLineCount();
  int32_t GetPolylineCount();
  int32_t GetTriangleCount();
  int32_t GetPolygonCount();
  int32_t GetGisPolygonCount();
  int32_t GetTetrahedronCount();
  int32_t GetPolyhedronCount(); // cube grid: |I x J x K|, 0 when that does not fit 32 bits
  int32_t GetCellConnectionCount();
  int32_t GetSplineCurveCount();
  int32_t GetSplineSurfaceCount();
  int32_t GetHeightCount();
  int32_t GetVertexUVWCount();
  int32_t GetPolylineSegmentCount();
  int32_t GetPolygonTriangleCount();
  int32_t GetHighestPrimitiveKind(bool isIgnore);
  // The "Height" record is missing or empty, or all its values are undefined.
  bool IsAllHeightsUndefined();

  // --- Formats by role ------------------------------------------------------------------------------
  static void GetDefaultPropertyDataFormatByRole(int32_t *peType, int32_t *pnComponents, int32_t nRole);
  void InitializePropertyDataByRole(OzmPropertyData_c *pcRecord, int32_t nRole);

  // --- Associated element lists (kinds 0-26): built on first use, owned here until released or until the
  // derived data is cleared; the pointer is borrowed. Null outside 0-26.
  OzmAssociatedElementList_c *GetAssociatedElementList(int32_t nKind);
  // The cached list of the kind, or null; builds nothing.
  OzmAssociatedElementList_c *FindAssociatedElementList(int32_t nKind)
  {
    return nKind >= 0 && nKind < 27 ? m_apAssociatedLists[nKind].get() : nullptr;
  }
  // Deletes the kind's list when there is one, first removing its stored records when asked.
  void ReleaseAssociatedElementList(int32_t nKind, bool isRemoveStored);

  // --- Polyhedron face data -------------------------------------------------------------------------
  bool HasPolyhedronFaceData();
  void RemovePolyhedronFaceData();

  // --- Primitive cache ------------------------------------------------------------------------------
  void LockPrimitiveData(const OzmPropertyData_c *pcFilter);
  void UnlockPrimitiveData();
  void ClearPrimitiveDataPointers() { oPrimitives = OzmShapePrimitiveCache_s(); }
  const OzmShapePrimitiveCache_s &GetPrimitives() const { return oPrimitives; }

  // --- Serialization --------------------------------------------------------------------------------
  void WriteShapeHeaderToBLOB(OzmBLOB_c *pcBLOB, uint64_t uTag);
  // 132, or 0 for a refused header (nothing is set then).
  int64_t ReadShapeHeader(uint32_t *puVersion, uint64_t *puTag, const uint8_t *pBuffer, int64_t nLength);
  void SerializeToBLOB(OzmBLOB_c *pcBLOB, uint64_t uTag);
  bool SerializeToFile(OzmFile_c *pFile, uint64_t uTag);
  bool DeserializeFromBLOB(uint64_t *puTag, const OzmBLOB_c &rBLOB, bool isReadNow, uint16_t uOwnerTypeID);
  bool DeserializeFromMemory(uint64_t *puTag, const uint8_t *pBytes, int64_t nLength, bool isReadNow,
                             uint16_t uOwnerTypeID);
  bool DeserializeFromFile(uint64_t *puTag, OzmFile_c *pFile, bool isReadNow, uint16_t uOwnerTypeID);

  // --- Fields ---------------------------------------------------------------------------------------
  std::vector<int32_t> lcGisPolygonToTriangleIC; // 2 per GIS polygon: first entry, entry count
  std::vector<int32_t> lnGisPolygonToTriangleData;
  std::vector<int32_t> lnTriangleToGisOuterRing;
  int32_t isAssumeAllVerticesUsed = 0;
  OzmBB_c cBoundingBox;
  int32_t eImplicitTopology = eOzmImplicitTopologyNone;
  int32_t cHeightmapSize[2] = {0, 0};
  double cHeightmapOrigin[3] = {0.0, 0.0, 0.0};
  double cHeightmapUnitStepI[3] = {1.0, 0.0, 0.0};
  double cHeightmapUnitStepJ[3] = {0.0, 1.0, 0.0};
  double cHeightmapUnitStepK[3] = {0.0, 0.0, 1.0};
  int32_t cCubeGridSize[3] = {0, 0, 0};
  int64_t aoPropertyTexture0 = -1;

protected:
  // The count of the record of a name (0 when missing).
  int32_t CountOf(const char *szName) { return GetPropertyDataElementCount(szName); }
  // Header fields read from a buffer, checked; false leaves the shape data untouched.
  bool ApplyHeader(const uint8_t *pHeader);

  OzmShapePrimitiveCache_s oPrimitives;
  OzmBLOBDataPinList lcLocks{"0_BasicTypes\\OzmShapeData", 0};
  std::unique_ptr<OzmAssociatedElementList_c> m_apAssociatedLists[27];
};

// Produced and cached shape data: records in a list of its own.
class OzmShapeDataBinary_c : public OzmShapeDataBase_c
{
public:
  OzmShapeDataBinary_c() : m_oStorage(this) {}
  explicit OzmShapeDataBinary_c(OzmShapeDataBase_c *pFrom) : m_oStorage(this) { CopyFrom(pFrom, 1); }
  ~OzmShapeDataBinary_c() override;
  OzmPropertyDataSetStorageStrategy_c *GetStorageStrategy(const char *) override { return &m_oStorage; }

private:
  OzmPropertyDataSetListStorageStrategy_c m_oStorage;
};

// A shape's own data: its records are the data of the shape's child direct properties. A new record's
// format comes from the format descriptors when one names it, else from the known roles.
class OzmShapeDataDirectProperties_c : public OzmShapeDataBase_c
{
public:
  struct FormatDescriptor_s
  {
    const char *szName;
    int32_t eType;
    int32_t nComponents;
  };

  OzmShapeDataDirectProperties_c() : m_oStorage(this) {}
  ~OzmShapeDataDirectProperties_c() override;
  OzmPropertyDataSetStorageStrategy_c *GetStorageStrategy(const char *) override { return &m_oStorage; }
  void GetDefaultPropertyDataFormat(int32_t *peType, int32_t *pnComponents, const char *szName) override;

  // The shape attaches its own data to itself and its direct-property list, and detaches it when deleted.
  void Attach(OzmObj_c *pShape, OzmStrongObjRefList_c *pList) { m_oStorage.Attach(pShape, pList); }
  void Detach() { m_oStorage.Detach(); }
  void SetFormatDescriptors(const std::vector<FormatDescriptor_s> *pDescriptors)
  {
    m_pFormats = pDescriptors;
  }

  OzmProperty_c *GetOzmProperty(int32_t nIndex) { return m_oStorage.GetOzmProperty(nIndex); }
  OzmProperty_c *FindOzmProperty(const char *szName) { return m_oStorage.FindOzmProperty(szName); }
  OzmProperty_c *FindOzmPropertyByRole(int32_t nRole);
  OzmProperty_c *GetOrCreateOzmProperty(const char *szName, int32_t nFlags)
  {
    return m_oStorage.GetOrCreateOzmProperty(szName, nFlags);
  }
  OzmProperty_c *GetOrCreateOzmPropertyByRole(int32_t nRole, int32_t nFlags);

private:
  OzmPropertyDataSetDirectPropertiesStorageStrategy_c m_oStorage;
  const std::vector<FormatDescriptor_s> *m_pFormats = nullptr;
};
