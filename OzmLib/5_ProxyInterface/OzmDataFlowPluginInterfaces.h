#pragma once
// The plug-in side of data-flow plug-ins: the input description records, the plug-in context through which
// a production reads its inputs (typed views into the engine's private copy of the input data), and the
// class chain of volume data store plug-ins, Plugin < DataFlowObjectPlugin < QBXPlugin < QBXImportPlugin.
// The engine calls a plug-in instance and the plug-in calls its context only by their positions in the
// tables of virtual operations, so the declaration order below (overloads included) and the record
// layouts are a binary contract: append, never insert or reorder.
//
// Records are returned by value into caller storage. A view whose input, part or data is missing, or whose
// data has another element type or component count, comes back empty: null pointers and zero counts.
// Views point into data the context holds for the production; they are valid until the producing call
// returns. Handles are read-only BLOBs that the engine owns (null for device data).

#include "5_ProxyInterface/OzmCUDAPluginInterface.h"
#include "5_ProxyInterface/OzmPluginParameterInterfaces.h"
#include "5_ProxyInterface/OzmProxyBLOB.h"
#include "5_ProxyInterface/OzmVolumeDataInterfaces.h"

#include <bit>
#include <cstddef>
#include <cstdint>

namespace Ozm::KavraLib {

// --- Input descriptions ------------------------------------------------------------------------------------

// Input i of a plug-in, asked for i = 0, 1, ... up to the first record without a name (texts of the plug-in).
struct InputQBXDescriptor
{
  const char *szName; // null ends the list
  const char *szVisibleName;
  const char *szDescription;
  int32_t isOptional; // exactly 1: optional
  int32_t nReserved;
};
static_assert(sizeof(InputQBXDescriptor) == 32);

struct InputShapeDescriptor
{
  const char *szName;
  const char *szVisibleName;
  const char *szDescription;
  int32_t isOptional;
  int32_t nReserved;
  int32_t isRequiresMetadata; // exactly 1: required
  int32_t eProcessorPreference;
  int32_t nShapeType;
  uint8_t isAllowConversion;
  uint8_t aPadding[3];
};
static_assert(sizeof(InputShapeDescriptor) == 48);
static_assert(offsetof(InputShapeDescriptor, isRequiresMetadata) == 32);
static_assert(offsetof(InputShapeDescriptor, isAllowConversion) == 44);

struct InputPropertyDescriptor
{
  const char *szName;
  const char *szVisibleName;
  const char *szDescription;
  int32_t isOptional;
  int32_t nReserved;
  int32_t isRequiresMetadata;
  int32_t eProcessorPreference;
  int32_t ePropertyType;
  uint32_t uFlags; // bit 0: allow conversion; bit 1: unroll the active element set
};
static_assert(sizeof(InputPropertyDescriptor) == 48);
static_assert(offsetof(InputPropertyDescriptor, ePropertyType) == 40);
static_assert(offsetof(InputPropertyDescriptor, uFlags) == 44);

// --- Views of a production's inputs ----------------------------------------------------------------------

// Processor preference of a view: 0 the input's own, 1 host memory, 2 device memory.
enum ViewProcessorPreference : int32_t
{
  VIEW_PREFERENCE_INPUT = 0,
  VIEW_PREFERENCE_HOST = 1,
  VIEW_PREFERENCE_DEVICE = 2,
};

// Typed element data of N components per element, with their value ranges and the undefined value.
template <typename T, int N> struct PropertyDataView
{
  const T *pBegin;
  const T *pEnd;
  const ProxyBLOB *pHandle;
  T aMin[N];
  T aMax[N];
  T aUndefined[N]; // the same value in every component
};
typedef PropertyDataView<int32_t, 1> PropertyDataViewInt1;
typedef PropertyDataView<float, 4> PropertyDataViewFloat4;
typedef PropertyDataView<double, 1> PropertyDataViewDouble1;
typedef PropertyDataView<double, 4> PropertyDataViewDouble4;
static_assert(offsetof(PropertyDataViewInt1, aUndefined) + sizeof(int32_t) == 36);
static_assert(offsetof(PropertyDataViewFloat4, aUndefined) + 4 * sizeof(float) == 72);
static_assert(offsetof(PropertyDataViewDouble1, aUndefined) + sizeof(double) == 48);
static_assert(offsetof(PropertyDataViewDouble4, aUndefined) + 4 * sizeof(double) == 120);

// Vertex positions (list 0, three doubles a vertex) and up to two index lists.
struct ThreeListView
{
  const ProxyBLOB *apHandle[3];
  const double *pVertices;
  const int32_t *pList1;
  const int32_t *pList2;
  int32_t nVertexCount;
  int32_t nCount1;
  int32_t nCount2;
};
static_assert(offsetof(ThreeListView, nCount2) + sizeof(int32_t) == 60);

// A bounding volume hierarchy of one primitive kind; the float boxes are relative to the origin.
struct BVHView
{
  double arOrigin[3];
  const int32_t *pNodes;
  const int32_t *pLeafNodes;
  const int32_t *pPrimitives;
  const float *pBoxMin; // three floats a box
  const float *pBoxMax;
  int32_t nNodeCount;
  int32_t nLeafNodeCount;
  int32_t nPrimitiveCount;
  int32_t nBoxMinCount;
  int32_t nBoxMaxCount;
};
static_assert(offsetof(BVHView, nNodeCount) == 64);
static_assert(offsetof(BVHView, nBoxMaxCount) + sizeof(int32_t) == 84);

// Lists in this order: vertex positions (3 doubles), spline vertex indices, curve index-and-count pairs,
// weights (doubles), knot indices, knot vector (doubles), configuration (16-bit).
struct SplineCurveSetView
{
  const ProxyBLOB *apHandle[7];
  const double *pVertices;
  const int32_t *pSplineVertices;
  const int32_t *pCurveIndexAndCount;
  const double *pWeights;
  const int32_t *pKnotIndices;
  const double *pKnotVector;
  const uint16_t *pConfiguration;
  int32_t nVertexCount;
  int32_t nCurveCount;
  int32_t nSplineVertexCount;
  int32_t nKnotCount;
};
static_assert(sizeof(SplineCurveSetView) == 128);
static_assert(offsetof(SplineCurveSetView, pVertices) == 56);
static_assert(offsetof(SplineCurveSetView, nVertexCount) == 112);

// Heights on a regular grid: node (i, j) with height h lies at origin + i I + j J + h H.
struct HeightmapSurfaceView
{
  const ProxyBLOB *pHandle;
  const double *pHeights;
  double rUndefined;
  int32_t nSizeI;
  int32_t nSizeJ;
  double arOrigin[3];
  double arIAxis[3];
  double arJAxis[3];
  double arHeightAxis[3];
};
static_assert(sizeof(HeightmapSurfaceView) == 128);
static_assert(offsetof(HeightmapSurfaceView, arOrigin) == 32);

struct CubeGridView
{
  const ProxyBLOB *apHandle[3]; // vertex positions, cube-grid vertices, cube-grid indices
  int32_t nSizeI;
  int32_t nSizeJ;
  int32_t nSizeK;
  int32_t nReserved;
  const double *pVertices;
  const int32_t *pCubeGridVertices;
  const int32_t *pCubeGridIndices;
  int32_t nVertexCount;
  int32_t nCubeGridVertexCount;
  int32_t nCubeGridIndexCount;
};
static_assert(offsetof(CubeGridView, pVertices) == 40);
static_assert(offsetof(CubeGridView, nCubeGridIndexCount) + sizeof(int32_t) == 76);

// One element-to-element relation: per source element a pair (first item, item count) into the items.
struct ElementListView
{
  const ProxyBLOB *pItemHandle;
  const ProxyBLOB *pPairHandle;
  const int32_t *pItems;
  const int32_t *pPairs;
  int32_t nPairCount;
  int32_t nItemCount;
};
static_assert(sizeof(ElementListView) == 40);

// --- The plug-in class chain ----------------------------------------------------------------------------

class Plugin
{
public:
  virtual ~Plugin() {}
};

class DataFlowObjectPlugin : public Plugin
{
public:
  // The context of one production. Shape and property arguments are input indices, parts are part
  // indices, preferences are ViewProcessorPreference values.
  class PluginContext
  {
  public:
    virtual ~PluginContext() {}
    virtual uint64_t GetInputShapeContentsHash(int32_t nShape) = 0;
    virtual uint64_t GetInputPropertyContentsHash(int32_t nProperty) = 0;
    virtual int32_t GetInputShapePartCount(int32_t nShape) = 0;
    virtual ShapePartInfo GetInputShapePartInfo(int32_t nShape, int32_t nPart) = 0;
    virtual int32_t GetInputPropertyPartCount(int32_t nProperty) = 0;
    virtual PropertyPartInfo GetInputPropertyPartInfo(int32_t nProperty, int32_t nPart) = 0;
    virtual PropertyDataView<int32_t, 1> GetInputPropertyDataInt1(int32_t nProperty, int32_t nPart,
                                                                  int32_t ePreference) = 0;
    virtual PropertyDataView<int32_t, 2> GetInputPropertyDataInt2(int32_t nProperty, int32_t nPart,
                                                                  int32_t ePreference) = 0;
    virtual PropertyDataView<int32_t, 3> GetInputPropertyDataInt3(int32_t nProperty, int32_t nPart,
                                                                  int32_t ePreference) = 0;
    virtual PropertyDataView<int32_t, 4> GetInputPropertyDataInt4(int32_t nProperty, int32_t nPart,
                                                                  int32_t ePreference) = 0;
    virtual PropertyDataView<float, 1> GetInputPropertyDataFloat1(int32_t nProperty, int32_t nPart,
                                                                  int32_t ePreference) = 0;
    virtual PropertyDataView<float, 2> GetInputPropertyDataFloat2(int32_t nProperty, int32_t nPart,
                                                                  int32_t ePreference) = 0;
    virtual PropertyDataView<float, 3> GetInputPropertyDataFloat3(int32_t nProperty, int32_t nPart,
                                                                  int32_t ePreference) = 0;
    virtual PropertyDataView<float, 4> GetInputPropertyDataFloat4(int32_t nProperty, int32_t nPart,
                                                                  int32_t ePreference) = 0;
    virtual PropertyDataView<double, 1> GetInputPropertyDataDouble1(int32_t nProperty, int32_t nPart,
                                                                    int32_t ePreference) = 0;
    virtual PropertyDataView<double, 2> GetInputPropertyDataDouble2(int32_t nProperty, int32_t nPart,
                                                                    int32_t ePreference) = 0;
    virtual PropertyDataView<double, 3> GetInputPropertyDataDouble3(int32_t nProperty, int32_t nPart,
                                                                    int32_t ePreference) = 0;
    virtual PropertyDataView<double, 4> GetInputPropertyDataDouble4(int32_t nProperty, int32_t nPart,
                                                                    int32_t ePreference) = 0;
    virtual PropertyDataView<double, 3> GetInputShapeVertices(int32_t nShape, int32_t nPart,
                                                              int32_t ePreference) = 0;
    virtual PropertyDataView<float, 3> GetInputShapeRelativizedVertices(int32_t nShape, int32_t nPart,
                                                                        int32_t ePreference) = 0;
    virtual PropertyDataView<double, 3> GetInputShapeVertexUVW(int32_t nShape, int32_t nPart,
                                                               int32_t ePreference) = 0;
    virtual PropertyDataView<double, 1> GetInputShapeVertexValues(int32_t nShape, int32_t nPart,
                                                                  int32_t ePreference) = 0;
    virtual PropertyDataView<float, 4> GetInputShapeVertexColors(int32_t nShape, int32_t nPart,
                                                                 int32_t ePreference) = 0;
    virtual ThreeListView GetInputShapePointSet(int32_t nShape, int32_t nPart, int32_t ePreference) = 0;
    virtual BVHView GetInputShapePointBVH(int32_t nShape, int32_t nPart, int32_t ePreference) = 0;
    virtual ThreeListView GetInputShapeLineSet(int32_t nShape, int32_t nPart, int32_t ePreference) = 0;
    virtual BVHView GetInputShapeLineBVH(int32_t nShape, int32_t nPart, int32_t ePreference) = 0;
    virtual ThreeListView GetInputShapePolylineSet(int32_t nShape, int32_t nPart, int32_t ePreference) = 0;
    virtual BVHView GetInputShapePolylineBVH(int32_t nShape, int32_t nPart, int32_t ePreference) = 0;
    virtual SplineCurveSetView GetInputShapeSplineCurveSet(int32_t nShape, int32_t nPart,
                                                           int32_t ePreference) = 0;
    virtual ThreeListView GetInputShapeTriangleSurface(int32_t nShape, int32_t nPart,
                                                       int32_t ePreference) = 0;
    virtual BVHView GetInputShapeTriangleBVH(int32_t nShape, int32_t nPart, int32_t ePreference) = 0;
    virtual ThreeListView GetInputShapePolygonSurface(int32_t nShape, int32_t nPart, int32_t ePreference) = 0;
    virtual BVHView GetInputShapePolygonBVH(int32_t nShape, int32_t nPart, int32_t ePreference) = 0;
    virtual PropertyDataView<double, 1> GetInputShapeHeights(int32_t nShape, int32_t nPart,
                                                             int32_t ePreference) = 0;
    virtual HeightmapSurfaceView GetInputShapeHeightmapSurface(int32_t nShape, int32_t nPart,
                                                               int32_t ePreference) = 0;
    virtual BVHView GetInputShapeHeightmapBVH(int32_t nShape, int32_t nPart, int32_t ePreference) = 0;
    virtual ThreeListView GetInputShapePolyhedronGrid(int32_t nShape, int32_t nPart, int32_t ePreference) = 0;
    virtual BVHView GetInputShapePolyhedronBVH(int32_t nShape, int32_t nPart, int32_t ePreference) = 0;
    virtual CubeGridView GetInputShapeCubeGrid(int32_t nShape, int32_t nPart, int32_t ePreference) = 0;
    virtual BVHView GetInputShapeCubeGridBVH(int32_t nShape, int32_t nPart, int32_t ePreference) = 0;
    virtual ThreeListView GetInputShapeCellCenters(int32_t nShape, int32_t nPart, int32_t ePreference) = 0;
    virtual ElementListView GetInputShapeVertexToPoint(int32_t nShape, int32_t nPart,
                                                       int32_t ePreference) = 0;
    virtual ElementListView GetInputShapeVertexToLine(int32_t nShape, int32_t nPart, int32_t ePreference) = 0;
    virtual ElementListView GetInputShapeVertexToPolyline(int32_t nShape, int32_t nPart,
                                                          int32_t ePreference) = 0;
    virtual ElementListView GetInputShapeVertexToTriangle(int32_t nShape, int32_t nPart,
                                                          int32_t ePreference) = 0;
    virtual ElementListView GetInputShapeVertexToPolygon(int32_t nShape, int32_t nPart,
                                                         int32_t ePreference) = 0;
    virtual ElementListView GetInputShapeVertexToTetrahedron(int32_t nShape, int32_t nPart,
                                                             int32_t ePreference) = 0;
    virtual ElementListView GetInputShapeVertexToPolyhedron(int32_t nShape, int32_t nPart,
                                                            int32_t ePreference) = 0;
    virtual ElementListView GetInputShapePointToVertex(int32_t nShape, int32_t nPart,
                                                       int32_t ePreference) = 0;
    virtual ElementListView GetInputShapeLineToVertex(int32_t nShape, int32_t nPart, int32_t ePreference) = 0;
    virtual ElementListView GetInputShapePolylineToVertex(int32_t nShape, int32_t nPart,
                                                          int32_t ePreference) = 0;
    virtual ElementListView GetInputShapeTriangleToVertex(int32_t nShape, int32_t nPart,
                                                          int32_t ePreference) = 0;
    virtual ElementListView GetInputShapePolygonToVertex(int32_t nShape, int32_t nPart,
                                                         int32_t ePreference) = 0;
    virtual ElementListView GetInputShapeTetrahedronToVertex(int32_t nShape, int32_t nPart,
                                                             int32_t ePreference) = 0;
    virtual ElementListView GetInputShapePolyhedronToVertex(int32_t nShape, int32_t nPart,
                                                            int32_t ePreference) = 0;
    virtual ElementListView GetInputShapeVertexToVertex(int32_t nShape, int32_t nPart,
                                                        int32_t ePreference) = 0;
    virtual ElementListView GetInputShapeLineToLine(int32_t nShape, int32_t nPart, int32_t ePreference) = 0;
    virtual ElementListView GetInputShapePolylineToPolyline(int32_t nShape, int32_t nPart,
                                                            int32_t ePreference) = 0;
    virtual ElementListView GetInputShapeTriangleToTriangle(int32_t nShape, int32_t nPart,
                                                            int32_t ePreference) = 0;
    virtual ElementListView GetInputShapePolygonToPolygon(int32_t nShape, int32_t nPart,
                                                          int32_t ePreference) = 0;
    virtual ElementListView GetInputShapeTetrahedronToTetrahedron(int32_t nShape, int32_t nPart,
                                                                  int32_t ePreference) = 0;
    virtual ElementListView GetInputShapePolyhedronToPolyhedron(int32_t nShape, int32_t nPart,
                                                                int32_t ePreference) = 0;
    virtual ElementListView GetInputShapePolyhedronToPolygon(int32_t nShape, int32_t nPart,
                                                             int32_t ePreference) = 0;
    virtual ElementListView GetInputShapePolygonToPolyhedron(int32_t nShape, int32_t nPart,
                                                             int32_t ePreference) = 0;
    virtual ElementListView GetInputShapePolygonToConnection(int32_t nShape, int32_t nPart,
                                                             int32_t ePreference) = 0;
    virtual ElementListView GetInputShapeConnectionToPolygon(int32_t nShape, int32_t nPart,
                                                             int32_t ePreference) = 0;
    virtual ElementListView GetInputShapePolyhedronToConnection(int32_t nShape, int32_t nPart,
                                                                int32_t ePreference) = 0;
    virtual ElementListView GetInputShapeConnectionToPolyhedron(int32_t nShape, int32_t nPart,
                                                                int32_t ePreference) = 0;
  };

  // The record is filled for input nIndex and returned; a record without a name ends the inputs.
  virtual InputQBXDescriptor *GetInputQBXDescriptor(InputQBXDescriptor *pOut, int32_t nIndex) = 0;
  virtual InputShapeDescriptor *GetInputShapeDescriptor(InputShapeDescriptor *pOut, int32_t nIndex) = 0;
  virtual InputPropertyDescriptor *GetInputPropertyDescriptor(InputPropertyDescriptor *pOut,
                                                              int32_t nIndex) = 0;
};

// A plug-in whose instances compute the data of a volume data store. Every operation that takes a parameter
// access interface runs on the engine's thread of the store (the main instance) or of a processing unit.
class QBXPlugin : public DataFlowObjectPlugin
{
public:
  // The context of one brick production, on the cache thread of the producing processing unit.
  class PluginContext : public DataFlowObjectPlugin::PluginContext
  {
  public:
    // A BLOB to fill with a metadata value merged into the volume when the production succeeds.
    virtual ProxyBLOB *GetMetadataBLOB(const char *szCategory, const char *szName) = 0;
    // Levels 0 information, 1 warning, 2 error; answers true for an error, which fails the production.
    virtual bool ReportStatus(int32_t nLevel, const char *szMessage) = 0;
    virtual int32_t GetProcessingUnit() = 0;
    virtual OzmCUDAStream_t GetCUDAStream() = 0; // null when the unit has no device
  };

  // Merges the metadata value pSource, produced with a brick, into the stored value pTarget of that
  // category and name. Answers whether pTarget was written.
  virtual bool CopyInputBlock(ProxyBLOB *pTarget, const char *szCategory, const char *szName,
                              const ProxyBLOB *pSource) = 0;
  // Takes up the state the parameters hold; called right after the instance is made.
  virtual void ReadParameters(AccessQBXPluginParameterInterface *pAccess) = 0;
  // After a parameter change: 0 nothing changed, 1 all data changed, 2 the region of GetChangedRegion.
  virtual int32_t Update(AccessQBXPluginParameterInterface *pAccess) = 0;
  virtual void OnDataInvalidated(AccessQBXPluginParameterInterface *pAccess) = 0;
  virtual int32_t GetDimensionality(AccessQBXPluginParameterInterface *pAccess) = 0; // 0: no data
  virtual AxisDescriptor *GetAxisDescriptor(AxisDescriptor *pOut, int32_t nDimension,
                                            AccessQBXPluginParameterInterface *pAccess) = 0;
  virtual int32_t GetChannelCount(AccessQBXPluginParameterInterface *pAccess) = 0;
  virtual ChannelDescriptor *GetChannelDescriptor(ChannelDescriptor *pOut,
                                                  AccessQBXPluginParameterInterface *pAccess,
                                                  int32_t nChannel) = 0;
  virtual void BeginProcessingUnit(int32_t nUnit) = 0;
  virtual void EndProcessingUnit(int32_t nUnit) = 0;
  virtual void GetChangedRegion(int32_t anMin[6], int32_t anMax[6]) = 0;
  virtual int32_t GetFullResolutionDimension() = 0; // a dimension never decimated, or -1
  // Fills the data block of each item, one item per channel of one chunk position.
  virtual void ProduceBrick(VolumeDataCacheItem *const *ppItems, int32_t nItemCount,
                            PluginContext *pContext) = 0;
};

// A plug-in that imports a volume from files; factories of the kind "QBXImportPlugin".
class QBXImportPlugin : public QBXPlugin
{
public:
  // The dimension group the plug-in reads best (20: dimensions 0 and 1).
  virtual int32_t GetPreferredDimensionsND(AccessQBXPluginParameterInterface *pAccess) = 0;
};

} // namespace Ozm::KavraLib
