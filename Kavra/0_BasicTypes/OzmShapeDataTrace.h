#pragma once
// Trace queries over the elements of shape data: a pick or a ray is run against one element kind; the
// kind's hierarchy (when built and well formed) or a box prefilter over every element decides which
// elements reach the exact element test, which appends intersections to the caller's list (at most 1000).
//
// OzmTraceContext_c here is the data the queries need of a trace (ray, bounds, pick frustum, viewport);
// the viewer fills it. The element tests are the geometric ones: surfaces (triangles, polygons, faces of
// tetrahedra and cells) are hit by the ray; points, lines, polylines and cell connections count when they
// pass within the pick distance of the ray.

#include "0_BasicTypes/OzmBB.h"
#include "0_BasicTypes/OzmShapeDataBVH.h"

#include <cstdint>
#include <memory>
#include <vector>

class OzmShapeDataBase_c;

// Kinds of intersections, numbered as the element kinds of picks are.
enum OzmIntersectionType : int32_t
{
  eOzmIntersectionTypePoint = 2,
  eOzmIntersectionTypeLine = 3,
  eOzmIntersectionTypePolyline = 4,
  eOzmIntersectionTypeTriangle = 5,
  eOzmIntersectionTypePolygon = 6,
  eOzmIntersectionTypeTetrahedron = 9,
  eOzmIntersectionTypePolyhedron = 10,
  eOzmIntersectionTypeCellConnection = 11,
};

struct OzmIntersection_c
{
  int32_t eIntersectionType = 0;
  int32_t nElement = -1;
  int32_t nSubElement = -1; // triangle of a polygon, face of a cell or tetrahedron, segment of a polyline
  int32_t nNearestVertex = -1;
  double rT = 0.0; // along the ray, in units of end - start
  double arPoint[3] = {0.0, 0.0, 0.0};
};

constexpr int32_t c_nOzmIntersectionListLimit = 1000;
using OzmIntersectionList_c = std::vector<OzmIntersection_c>;

inline bool OzmIntersectionList_HasRoom(const OzmIntersectionList_c &r)
{
  return (int32_t)r.size() < c_nOzmIntersectionListLimit;
}
// A new record at the end, or null when the list is full.
OzmIntersection_c *OzmResultList_AppendLimited(OzmIntersectionList_c *pList);

class OzmTraceContext_c
{
public:
  // A ray from start through end (half-infinite); the bounds are everything and there is no frustum.
  void SetRay(const double *prStart, const double *prEnd);

  double arStart[3] = {0.0, 0.0, 0.0};
  double arEnd[3] = {0.0, 0.0, 1.0};
  OzmBB_c cBounds; // set by SetRay to the whole space
  // Four side planes of the pick frustum (a, b, c, d; inside when a x + b y + c z + d >= 0), all zero
  // without a frustum; the fifth plane, through the start facing along the ray, is made by SetRay.
  double aarPlanes[5][4] = {};
  double rPickDistance = 0.0; // world distance from the ray within which points and lines count
  // Viewport: world to clip (row-major, column vectors), pick position in pixels, viewport size in pixels.
  bool isHasViewport = false;
  double aarProjection[4][4] = {};
  double arPickPosition[2] = {0.0, 0.0};
  double arViewportSize[2] = {0.0, 0.0};
  // Trace in UVW space: "VertexUVW" values stand for the positions (when the shape has them).
  bool isUVW = false;
  // Cube-grid cells are traced with their corners moved this far (0 none, 1 all the way) towards a regular
  // lattice of axes X, Y, Z and origin O (rows 0-3); the grid's cells divide it evenly.
  double rCubeGridBlendFactor = 0.0;
  double aarBlendLattice[4][3] = {};

  // False when the box lies outside the bounds on some axis, or wholly on the negative side of one of the
  // five planes (a plane of zeros passes every box).
  bool MayHitBox(const double *prMin, const double *prMax) const;
  // The ray-slope test: the half-infinite ray meets the box (touching counts).
  bool RayHitsBox(const double *prMin, const double *prMax) const;
  // Pixels between the projected point and the pick position, less half the width (0 when within); 1000
  // behind the eye or without a viewport.
  double GetScreenDistance(const double *p, double rWidth) const;
  // The ray class: 0 MMM ... 25 PPO, by the signs of the direction's components.
  int32_t GetRayClass() const { return m_nClass; }

private:
  // Slopes and intercepts of one pair of axes (a, b): b over a, and a over b.
  struct Pair_s
  {
    int a = 0, b = 0;
    bool isUsed = false;
    double sab = 0, cab = 0, sba = 0, cba = 0;
  };
  int32_t m_nClass = 12;
  double m_arDir[3] = {0.0, 0.0, 1.0};
  Pair_s m_aPairs[3];
};

// Displacements an element is also tested at (zero ones are passed over).
struct OzmTraceOffset_s
{
  double arOffset[3];
};
using OzmTraceOffsetList_c = std::vector<OzmTraceOffset_s>;

// What the caller of a query hands to the element tests: carried through unchanged, apart from the offset
// list, which the query and the element tests apply.
struct OzmShapeTraceArguments_s
{
  double aarInstanceTransform[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  int32_t nViewInstanceID = -1;
  const void *pObjectReference = nullptr;
  int32_t anFlags[3] = {0, 0, 0};
  const void *pShapeInstance = nullptr;
  int64_t nObjectID = -1;
  const void *pOpaque = nullptr;
  const OzmTraceOffsetList_c *plcOffsets = nullptr;
};

// One kind of one shape data made ready for many traces: the primitive data locked and the hierarchy
// checked once. The shape data must not change while the session lives.
class OzmShapeDataTraceSession_c
{
public:
  OzmShapeDataTraceSession_c(OzmShapeDataBase_c *pData, int32_t eKind, bool isUseHierarchy);
  ~OzmShapeDataTraceSession_c();
  OzmShapeDataTraceSession_c(const OzmShapeDataTraceSession_c &) = delete;
  OzmShapeDataTraceSession_c &operator=(const OzmShapeDataTraceSession_c &) = delete;

  // nBoxTest: 1 the ray test, 0 the pick test, -1 every element without hierarchy or box test. The
  // hierarchy is passed over in UVW mode (when the shape has UVW values: every element is tested), with a
  // cube-grid blend factor (boxes of the blended cells) and with a non-zero offset (each element box is
  // tried unshifted, then at each offset until one passes).
  void Trace(OzmIntersectionList_c *pList, const OzmTraceContext_c &rTrace, int32_t nBoxTest,
             const OzmShapeTraceArguments_s *pArguments = nullptr);
  bool HasHierarchy() const { return m_cView.IsValid(); }

private:
  OzmShapeDataBase_c *m_pData;
  int32_t m_eKind;
  int32_t m_nElements;
  std::unique_ptr<OzmBLOBDataPinList> m_plcPins;
  OzmBVHView_c m_cView;
  std::vector<int32_t> m_lnStack;
  const double *m_prUVW = nullptr; // "VertexUVW", three doubles per vertex
  int32_t m_nUVW = 0;
};

// The twelve queries: the element kind (OzmGeometricInterpretation) and whether boxes are tested against
// the ray (RayHitsBox) or the pick (MayHitBox).
void OzmShapeData_Trace(OzmShapeDataBase_c *pData, int32_t eKind, bool isAlongRay,
                        OzmIntersectionList_c *pList, const OzmTraceContext_c &rTrace,
                        const OzmShapeTraceArguments_s *pArguments = nullptr);
// Every element of the kind through the element test, no hierarchy and no box test.
void OzmShapeData_TraceEveryElement(OzmShapeDataBase_c *pData, int32_t eKind, OzmIntersectionList_c *pList,
                                    const OzmTraceContext_c &rTrace);
