#pragma once
// The result of a trace: one record per thing a picking ray hits, with what kind of element was hit, which
// object and view instance, where (global, logical and local coordinates), with which colours, and which
// volume samples, look-ups, render states and probe tests took part at that point. The record is a
// registered value ("OzmIntersection"); event contexts and objects that carry one register its members on
// themselves at their own offset (OzmIntersection_c::RegisterMembers).
//
// A plain value: copies are independent and the lists belong to the record.

#include "3_Collections/OzmGrowingList.h"

#include <cstdint>

// The kinds of hit ("OzmIntersectionType").
enum OzmIntersectionType_e : int32_t
{
  eOzmIntersectionNone = 0,
  eOzmIntersectionVolume = 1,
  eOzmIntersectionPoint = 2,
  eOzmIntersectionLine = 3,
  eOzmIntersectionPolyline = 4,
  eOzmIntersectionTriangle = 5,
  eOzmIntersectionPolygon = 6,
  eOzmIntersectionSpline = 7,
  eOzmIntersectionGisPolygon = 8,
  eOzmIntersectionTetrahedron = 9,
  eOzmIntersectionPolyhedron = 10,
  eOzmIntersectionCellConnection = 11,
  eOzmIntersectionText = 12,
  eOzmIntersectionNotPerformed = 13,
};

// The elements of the six look-up lists.
struct OzmRenderStateResult_s
{
  int64_t oRenderState = -1;
  float cColor[4] = {0, 0, 0, 0};
};
struct OzmProbeTestResult_s
{
  int64_t oProbe = -1;
  int32_t isInside = 0;
};
struct OzmMaterialLookupResult_s
{
  int64_t oMaterial = -1;
  float cUV[2] = {0, 0};
  float cColor[4] = {0, 0, 0, 0};
};
struct OzmTransferFunctionLookupResult_s
{
  int64_t oTransferFunction = -1;
  float rValue = 0;
  float cTexelValue[4] = {0, 0, 0, 0};
};
struct OzmPropertyLookupResult_s
{
  int64_t oProperty = -1;
  int32_t iIndex = -1;
  float rPropertyValue = 0;
};
struct OzmVolumeIntersection_s
{
  int64_t oVB = -1; // published by the volume box module
  float rVoxelPosition[6] = {0, 0, 0, 0, 0, 0};
  float cVoxelPos3D[3] = {0, 0, 0};
  float cNormal[3] = {0, 0, 0};
  int32_t iLOD = -1;
  int32_t eVoxelFormat = 0;
  float rValue = 0;
  int32_t eReadoutType = 0;
};

class OzmIntersection_c
{
public:
  OzmIntersection_c();
  OzmIntersection_c(const OzmIntersection_c &rOther) = default;
  OzmIntersection_c &operator=(const OzmIntersection_c &rOther) = default;
  ~OzmIntersection_c() = default;

  // Registers the published members on a type, each at nPosition plus its place in the record.
  static void RegisterMembers(const char *szOwnerType, int32_t nPosition, int32_t nFlags);

  // Empties the lists and sets every field to its start value with the given type.
  void Reset(int32_t eType);
  // The object type becomes that of the object when it lives in the calling thread, else 0.
  void SetObjectHit(int64_t nObjID);
  int64_t GetObjectHit() const { return oObjectHit; }
  bool IsElementHit() const { return eIntersectionType >= 2 && eIntersectionType <= 12; }
  // Sets the position and its logical twin.
  void SetGlobalPosition(const double *pPoint);
  void SetLocalPosition(const double *pPoint);
  // Where the point's projection lies along the ray: 0 at the start, 1 at the end.
  double GetRayParameter(const double *pPoint) const;
  // The results ordered along the ray (modes 0: 2D parameter, 1: 2D parameter then distance, 2: distance).
  static void SortHits(const OzmIntersection_c *pResults, int32_t nCount,
                       OzmGrowingList_tc<const OzmIntersection_c *> *pSorted, int32_t nMode);
  // One log line describing the hit, at the level, indented by nIndent blanks (at most 511).
  void LogElementHit(int32_t nLevel, int32_t nIndent) const;
  // The text LogElementHit logs.
  void FormatElementHit(char *pBuffer, size_t nSize, int32_t nIndent) const;

  // The fields, in their order.
  double cRayGlobalStartPosition[3];
  double cRayGlobalEndPosition[3];
  int32_t nWorkingFlag;
  int32_t eIntersectionType;
  int64_t oObjectHit;
  uint16_t eObjectTypeHit;
  int64_t oViewInstanceHit;
  float cHitRGBAColor[4];
  float cAccumulatedRGBAColor[4];
  float rLastAlphaHitChange;
  int32_t iLOD;
  int32_t iPoint, iLine, iPolyline, iTriangle, iPolygon, iShapeSpline, iGisPolygon, iTetrahedron, iPolyhedron,
      iShapeCellConnection, iVertex, iAtomicElement;
  int32_t isFrontfaceHit;
  double rPrimitiveValue;
  double rVertexValue;
  int32_t isShapePathLogMDDefined;
  double rPathLogMD;
  double cGlobalPosition[3];
  double cLogicalGlobalPosition[3];
  double cGlobalPositionBeforeUnwrap[3];
  float cGlobalNormal[3];
  int64_t nWorking1;
  float r2DParameter; // the hit's position along the element in screen terms; not published
  double cLocalPosition[3];
  double cLogicalLocalPosition[3];
  float cLocalNormal[3];
  uint8_t aWorkingBlock[36];
  int64_t nWorking2;
  OzmGrowingList_tc<OzmVolumeIntersection_s, int32_t, 4> lcVolumeIntersection{"_lcOzmVolumeIntersection"};
  OzmGrowingList_tc<OzmTransferFunctionLookupResult_s, int32_t, 4> lcTransferFunctionLookupResult{
      "_lcOzmTransferFunctionLookupResult"};
  OzmGrowingList_tc<OzmMaterialLookupResult_s, int32_t, 4> lcMaterialLookupResult{
      "_lcOzmMaterialLookupResult"};
  OzmGrowingList_tc<OzmPropertyLookupResult_s, int32_t, 4> lcPropertyLookupResult{
      "_lcOzmPropertyLookupResult"};
  OzmGrowingList_tc<OzmRenderStateResult_s, int32_t, 4> lcRenderStateResult{"_lcOzmRenderStateResult"};
  OzmGrowingList_tc<OzmProbeTestResult_s, int32_t, 4> lcProbeTestResult{"_lcOzmProbeTestResult"};
  int32_t nWorking3;
  int64_t nWorking4;
};

// RGBA floats to a 32-bit colour: red, green and blue from linear to sRGB, each channel floor(c x 255 + 0.5),
// packed alpha, red, green, blue from the most significant byte.
uint32_t OzmColor_PackARGB(const float *pRGBA);
// Every component differs by at most the tolerance.
bool OzmVec3f_IsNearlyEqual(const float *pA, const float *pB, float rTolerance);
class OzmObj_c;
// The object of the calling thread when it is an "OzmRenderState" or derived; null otherwise and for -1.
OzmObj_c *OzmRenderState_GetByID(int64_t nObjID);

// The engine module's registration step of the fixed ids 383 to 398 (the element types with their lists,
// the two enumerators, "OzmIntersection" and its list) and its reverse.
void OzmIntersection_RegisterTypes();
void OzmIntersection_UnregisterTypes();
