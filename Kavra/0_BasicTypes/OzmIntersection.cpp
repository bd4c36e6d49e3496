#include "0_BasicTypes/OzmIntersection.h"

#include "0_BasicTypes/OzmGeometry/OzmGeometry.h"
#include "2_Misc/OzmLog.h"
#include "4_ObjectModel/OzmEnum.h"
#include "4_ObjectModel/OzmEnumValue.h"
#include "4_ObjectModel/OzmGrowingListSubObj.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjCategory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "4_ObjectModel/OzmSubObjTypeContext.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

OzmEnumValueList_c g_lcTypes;
OzmEnumValueList_c g_lcPolicies;
OzmSubObjTypeContextObjRef_c g_oSceneObjects(0, 1);
OzmSubObjTypeContextObjRef_c g_oViewInstances(0, 1);
constexpr double c_rKeyTolerance = 1e-7;

void OnGetTypeList(void *, uint16_t, OzmEC_c *pContext)
{
  if (pContext) static_cast<OzmECGetEnumList_c *>(pContext)->pEnumValueList = &g_lcTypes;
}
void OnGetPolicyList(void *, uint16_t, OzmEC_c *pContext)
{
  if (pContext) static_cast<OzmECGetEnumList_c *>(pContext)->pEnumValueList = &g_lcPolicies;
}

template <typename RECORD> void OnCopyRecord(void *pValue, uint16_t, OzmEC_c *pContext)
{
  const auto *pCopy = static_cast<const OzmECCopySubObj_c *>(pContext);
  if (!pCopy) return;
  if (pCopy->isConstruct) new (pValue) RECORD();
  if (pCopy->pSource == pValue) return;
  *static_cast<RECORD *>(pValue) = pCopy->pSource ? *static_cast<const RECORD *>(pCopy->pSource) : RECORD();
}

struct Element_s
{
  const char *szName;
  const char *szDisplay;
  const char *szPlural;
  uint32_t uSize;
  const char *szList;
  const char *szListDisplay;
  const char *szListPlural;
  const char *szListDescription;
  OzmSubObjEventHandler_t pfnCopy;
};

const Element_s c_aElements[] = {
    {"OzmRenderStateResult", "Render state result", "Render state results", sizeof(OzmRenderStateResult_s),
     "OzmRenderStateResultGrowingList", "Render state result list", "Render state result lists",
     "List of all render state results at a given point", &OnCopyRecord<OzmRenderStateResult_s>},
    {"OzmProbeTestResult", "Probe test result", "Probe test results", sizeof(OzmProbeTestResult_s),
     "OzmProbeTestResultGrowingList", "Probe test result list", "Probe test result lists",
     "List of all probe test results at a given point", &OnCopyRecord<OzmProbeTestResult_s>},
    {"OzmMaterialLookupResult", "Material lookup result", "Material lookup results",
     sizeof(OzmMaterialLookupResult_s), "OzmMaterialLookupResultGrowingList", "Material lookup result list",
     "Material lookup result lists", "List of all material lookups at a given point",
     &OnCopyRecord<OzmMaterialLookupResult_s>},
    {"OzmTransferFunctionLookupResult", "Transfer function lookup result", "Transfer function lookup results",
     sizeof(OzmTransferFunctionLookupResult_s), "OzmTransferFunctionLookupResultGrowingList",
     "Transfer function lookup result list", "Transfer function lookup result lists",
     "List of all transfer function lookups at a given point",
     &OnCopyRecord<OzmTransferFunctionLookupResult_s>},
    {"OzmPropertyLookupResult", "Property lookup result", "Property lookup results",
     sizeof(OzmPropertyLookupResult_s), "OzmPropertyLookupResultGrowingList", "Property lookup result list",
     "Property lookup result lists", "List of all property lookups at a given point",
     &OnCopyRecord<OzmPropertyLookupResult_s>},
    {"OzmVolumeIntersection", "Volume intersection info", "Volume intersection info",
     sizeof(OzmVolumeIntersection_s), "OzmVolumeIntersectionGrowingList", "Volume intersection list",
     "Volume intersection lists", "List of all volume intersections at a given point",
     &OnCopyRecord<OzmVolumeIntersection_s>},
};

struct EnumValue_s
{
  int32_t nValue;
  const char *szDisplay;
  const char *szInternal;
  const char *szDescription;
};

const EnumValue_s c_aTypes[] = {
    {0, "None", "None", "No intersection has taken place"},
    {1, "Volume", "Volume", "A volume point is intersected"},
    {2, "Point", "Point", "A point is intersected"},
    {3, "Line", "Line", "A line is intersected"},
    {4, "Polyline", "Polyline", "A polyline is intersected"},
    {5, "Triangle", "Triangle", "A triangle is intersected"},
    {6, "Polygon", "Polygon", "A polygon is intersected"},
    {7, "Spline", "Spline", "A spline is intersected"},
    {8, "GIS polygon", "GisPolygon", "A GIS polygon is intersected"},
    {12, "Text", "Text", "A text string is intersected"},
    {9, "Tetrahedron", "Tetrahedron", "A tetrahedron is intersected"},
    {10, "Polyhedron", "Polyhedron", "A polyhedron is intersected"},
    {11, "Cell connection", "CellConnection", "A cell connection is intersected"},
    {13, "(Not performed)", "NotPerformed", "(No intersection test has been performed)"},
};

struct Member_s
{
  const char *szValueType;
  int32_t nOffset;
  const char *szName;
  const char *szDisplay;
  const char *szCategory;
  OzmSubObjTypeContext_c *pContext;
  const char *szDescription;
};

#define OZMI_OFFSET(m) (int32_t) offsetof(OzmIntersection_c, m)
const char *const c_sz3D = "3DIntersectionInfo";
const char *const c_szInfo = "IntersectionInfo";
const char *const c_szObj = "3DObjIntersectionInfo";

const Member_s c_aMembers[] = {
    {"R64x3", OZMI_OFFSET(cRayGlobalStartPosition), "cRayGlobalStartPosition", "Ray global start position",
     c_sz3D, nullptr,
     "This property contains the global 3D position of the starting point of the traced ray"},
    {"R64x3", OZMI_OFFSET(cRayGlobalEndPosition), "cRayGlobalEndPosition", "Ray global end position", c_sz3D,
     nullptr, "This property contains the global 3D position of the ending point of the traced ray"},
    {"OzmIntersectionType", OZMI_OFFSET(eIntersectionType), "eIntersectionType", "Intersection type",
     c_szInfo, nullptr, "This property describes what kind of intersection has happened"},
    {"OzmObjRef", OZMI_OFFSET(oObjectHit), "oObjectHit", "Object hit", c_szInfo, &g_oSceneObjects,
     "This property describes what scene object was hit"},
    {"OzmObjType", OZMI_OFFSET(eObjectTypeHit), "eObjectTypeHit", "Object type hit", c_szInfo, nullptr,
     "This property contains the type of the object that was hit"},
    {"OzmObjRef", OZMI_OFFSET(oViewInstanceHit), "oViewInstanceHit", "View instance hit", c_szInfo,
     &g_oViewInstances, "This property describes which View instance object was hit"},
    {"BOOL", OZMI_OFFSET(isFrontfaceHit), "isFrontfaceHit", "Front face hit", c_szInfo, nullptr,
     "This property describes whether it was a front face which was hit or not. For lines, points and volume "
     "rendering this will always be true, and only in the case of forced backface rendering of "
     "triangles/polygons will it every be false"},
    {"R32x4", OZMI_OFFSET(cHitRGBAColor), "cHitRGBAColor", "Intersection color", c_szInfo, nullptr,
     "This property contains the color at the exact point of intersection"},
    {"R32x4", OZMI_OFFSET(cAccumulatedRGBAColor), "cAccumulatedRGBAColor", "Accumulated color", c_szInfo,
     nullptr, "This property contains the final color accumulated along the entire trace ray"},
    {"R32", OZMI_OFFSET(rLastAlphaHitChange), "rLastAlphaHitChange", "Alpha difference at hit", c_szInfo,
     nullptr,
     "This value makes it possible to combine multiple intersections by seeing which has the greatest alpha "
     "change"},
    {"I32", OZMI_OFFSET(iPoint), "iPoint", "Shape point hit", c_sz3D, nullptr,
     "This property contains the ID of the shape point that was hit, with a negative value indicating "
     "'none'"},
    {"I32", OZMI_OFFSET(iLine), "iLine", "Shape line hit", c_sz3D, nullptr,
     "This property contains the ID of the shape line that was hit, with a negative value indicating 'none'"},
    {"I32", OZMI_OFFSET(iPolyline), "iPolyline", "Shape polyline hit", c_sz3D, nullptr,
     "This property contains the ID of the shape polyline that was hit, with a negative value indicating "
     "'none'"},
    {"I32", OZMI_OFFSET(iTriangle), "iTriangle", "Shape triangle hit", c_sz3D, nullptr,
     "This property contains the ID of the shape triangle that was hit, with a negative value indicating "
     "'none'"},
    {"I32", OZMI_OFFSET(iPolygon), "iPolygon", "Shape polygon hit", c_sz3D, nullptr,
     "This property contains the ID of the shape polygon that was hit, with a negative value indicating "
     "'none'"},
    {"I32", OZMI_OFFSET(iGisPolygon), "iGisPolygon", "Shape GIS polygon hit", c_sz3D, nullptr,
     "This property contains the ID of the shape GIS polygon that was hit, with a negative value indicating "
     "'none'"},
    {"I32", OZMI_OFFSET(iTetrahedron), "iTetrahedron", "Shape tetrahedron hit", c_sz3D, nullptr,
     "This property contains the ID of the shape tetrahedron that was hit, with a negative value indicating "
     "'none'"},
    {"I32", OZMI_OFFSET(iPolyhedron), "iPolyhedron", "Shape polyhedron hit", c_sz3D, nullptr,
     "This property contains the ID of the shape polyhedron that was hit, with a negative value indicating "
     "'none'"},
    {"I32", OZMI_OFFSET(iShapeCellConnection), "iShapeCellConnection", "Shape cell connection hit", c_sz3D,
     nullptr,
     "This property contains the ID of the shape cell connection that was hit, with a negative value "
     "indicating "
     "'none'"},
    {"I32", OZMI_OFFSET(iShapeSpline), "iShapeSpline", "Shape spline hit", c_sz3D, nullptr,
     "This property contains the ID of the shape spline object that was hit, with a negative value "
     "indicating "
     "'none'"},
    {"I32", OZMI_OFFSET(iVertex), "iVertex", "Vertex hit", c_sz3D, nullptr,
     "This property contains the ID of the vertex that was hit, with a negative value indicating 'none'"},
    {"I32", OZMI_OFFSET(iAtomicElement), "iAtomicElement", "Atomic element hit", c_sz3D, nullptr,
     "This property contains the ID of the atomic element that was hit, with a negative value indicating "
     "'none'. "
     "Atomic elements are triangles within polygons, line segments within polylines and tetrahedra within "
     "polyhedra"},
    {"R64", OZMI_OFFSET(rPrimitiveValue), "rPrimitiveValue", "Primitive value", c_sz3D, nullptr,
     "This property contains the scalar value read from the intersected primitive (if any)"},
    {"R64", OZMI_OFFSET(rVertexValue), "rVertexValue", "Vertex value", c_sz3D, nullptr,
     "This property contains the interpolated scalar vertex value (if any)"},
    {"BOOL", OZMI_OFFSET(isShapePathLogMDDefined), "isShapePathLogMDDefined", "Path log MD defined?", c_sz3D,
     nullptr, "This property contains whether or not the PathLogMD value is defined"},
    {"R64", OZMI_OFFSET(rPathLogMD), "rPathLogMD", "Path log MD", c_sz3D, nullptr,
     "This property contains the closest path measured depth (if any)"},
    {"I32", OZMI_OFFSET(iLOD), "iLOD", "LOD", c_sz3D, nullptr,
     "This property describes which level-of-detail version of the object was hit"},
    {"R64x3", OZMI_OFFSET(cGlobalPosition), "cGlobalPosition", "Global position", c_sz3D, nullptr,
     "This property contains the global 3D position of the intersection"},
    {"R64x3", OZMI_OFFSET(cLogicalGlobalPosition), "cLogicalGlobalPosition", "Global position (logical)",
     c_sz3D, nullptr,
     "This property contains the logical global 3D position of the intersection. The difference is that this "
     "refers to the data-carrying position, not the rendered one (e.g. the center line of a well path as "
     "opposed "
     "to the surface of a rendered well log)"},
    {"R64x3", OZMI_OFFSET(cGlobalPositionBeforeUnwrap), "cGlobalPositionBeforeUnwrap",
     "Global position before unwrap", c_sz3D, nullptr,
     "This property contains the original global 3D position of the intersection when using the unwrap "
     "system "
     "to display an object as a flat surface."},
    {"R32x3", OZMI_OFFSET(cGlobalNormal), "cGlobalNormal", "Global normal", c_sz3D, nullptr,
     "This property contains the surface normal of the of the intersection in global coordinates. This "
     "parameter is zero if the hit is not a surface"},
    {"R64x3", OZMI_OFFSET(cLocalPosition), "cLocalPosition", "Local position", c_szObj, nullptr,
     "This property contains the local 3D position of the intersection in the hit object's coordinate "
     "system."},
    {"R64x3", OZMI_OFFSET(cLogicalLocalPosition), "cLogicalLocalPosition", "Local position (logical)",
     c_szObj, nullptr,
     "This property contains the logical local 3D position of the intersection in the hit object's "
     "coordinate "
     "system.  The difference is that this refers to the data-carrying position, not the rendered one (e.g. "
     "the "
     "center line of a well path as opposed to the surface of a rendered well log)."},
    {"R32x3", OZMI_OFFSET(cLocalNormal), "cLocalNormal", "Local normal", c_szObj, nullptr,
     "This property contains the surface normal of the of the intersection in the hit object's coordinate "
     "system. This parameter is zero if the hit is not a surface"},
    {"OzmVolumeIntersectionGrowingList", OZMI_OFFSET(lcVolumeIntersection), "lcVolumeIntersection",
     "Volume intersections", c_szObj, nullptr,
     "This property contains a list of the current volume intersections"},
    {"OzmTransferFunctionLookupResultGrowingList", OZMI_OFFSET(lcTransferFunctionLookupResult),
     "lcTransferFunctionLookupResult", "Transfer function lookups", c_szObj, nullptr,
     "This property contains a list of the transfer function lookups performed at this point"},
    {"OzmMaterialLookupResultGrowingList", OZMI_OFFSET(lcMaterialLookupResult), "lcMaterialLookupResult",
     "Material lookups", c_szObj, nullptr,
     "This property contains a list of the material lookups performed at this point"},
    {"OzmPropertyLookupResultGrowingList", OZMI_OFFSET(lcPropertyLookupResult), "lcPropertyLookupResult",
     "Property lookups", c_szObj, nullptr,
     "This property contains a list of the property lookups performed at this point"},
    {"OzmRenderStateResultGrowingList", OZMI_OFFSET(lcRenderStateResult), "lcRenderStateResult",
     "Render state results", c_szObj, nullptr,
     "This property contains a list of the render states executed at this point"},
    {"OzmProbeTestResultGrowingList", OZMI_OFFSET(lcProbeTestResult), "lcProbeTestResult",
     "Probe test results", c_szObj, nullptr,
     "This property contains a list of the probe tests evaluated at this point"},
};
#undef OZMI_OFFSET

bool HasSubObjCategory(const char *szName)
{
  for (int32_t i = 0; i < OzmObjModel_GetOzmSubObjCategoryCount(); ++i)
    if (strcmp(OzmObjModel_GetOzmSubObjCategory(i)->szInternalName, szName) == 0) return true;
  return false;
}

int32_t HitPriority(int32_t eType)
{
  switch (eType) {
  case eOzmIntersectionText:
    return 10;
  case eOzmIntersectionPoint:
    return 9;
  case eOzmIntersectionCellConnection:
    return 8;
  case eOzmIntersectionLine:
    return 7;
  case eOzmIntersectionPolyline:
    return 6;
  case eOzmIntersectionTriangle:
    return 5;
  case eOzmIntersectionPolygon:
  case eOzmIntersectionSpline:
  case eOzmIntersectionGisPolygon:
    return 4;
  case eOzmIntersectionTetrahedron:
    return 3;
  case eOzmIntersectionPolyhedron:
    return 2;
  default:
    return 1;
  }
}

int32_t ElementIndex(const OzmIntersection_c &r)
{
  for (const int32_t n : {r.iShapeSpline, r.iPolyhedron, r.iTetrahedron, r.iShapeCellConnection,
                          r.iGisPolygon, r.iPolygon, r.iTriangle, r.iPolyline, r.iLine, r.iPoint})
    if (n >= 0) return n;
  return -1;
}

// -1, 0 or 1 for two keys that count as equal within the tolerance.
int32_t CompareKeys(double a, double b)
{
  if (std::fabs(a - b) <= c_rKeyTolerance) return 0;
  return a < b ? -1 : 1;
}

} // namespace

OzmIntersection_c::OzmIntersection_c()
{
  memset(cHitRGBAColor, 0, sizeof(cHitRGBAColor));
  memset(cAccumulatedRGBAColor, 0, sizeof(cAccumulatedRGBAColor));
  Reset(eOzmIntersectionNotPerformed);
}

void OzmIntersection_c::Reset(int32_t eType)
{
  lcVolumeIntersection.Clear();
  lcTransferFunctionLookupResult.Clear();
  lcMaterialLookupResult.Clear();
  lcPropertyLookupResult.Clear();
  lcRenderStateResult.Clear();
  lcProbeTestResult.Clear();
  eIntersectionType = eType;
  oObjectHit = -1;
  eObjectTypeHit = 0;
  oViewInstanceHit = -1;
  isFrontfaceHit = 1;
  memset(cHitRGBAColor, 0, sizeof(cHitRGBAColor));
  memset(cAccumulatedRGBAColor, 0, sizeof(cAccumulatedRGBAColor));
  rLastAlphaHitChange = 0;
  for (double *p : {cRayGlobalStartPosition, cRayGlobalEndPosition, cGlobalPosition, cLogicalGlobalPosition,
                    cGlobalPositionBeforeUnwrap, cLocalPosition, cLogicalLocalPosition})
    p[0] = p[1] = p[2] = 0;
  for (float *p : {cGlobalNormal, cLocalNormal})
    p[0] = p[1] = p[2] = 0;
  rPrimitiveValue = rVertexValue = 0;
  isShapePathLogMDDefined = 0;
  rPathLogMD = 0;
  r2DParameter = 0;
  iLOD = -1;
  for (int32_t *p : {&iPoint, &iLine, &iPolyline, &iTriangle, &iPolygon, &iShapeSpline, &iGisPolygon,
                     &iTetrahedron, &iPolyhedron, &iShapeCellConnection, &iVertex, &iAtomicElement})
    *p = -1;
  nWorkingFlag = 1;
  nWorking1 = 0;
  memset(aWorkingBlock, 0, sizeof(aWorkingBlock));
  nWorking2 = -1;
  nWorking3 = 0;
  nWorking4 = -1;
}

void OzmIntersection_c::SetObjectHit(int64_t nObjID)
{
  oObjectHit = nObjID;
  const OzmObj_c *pObj = nObjID == -1 ? nullptr : OzmObj_GetOzmObjByID(nObjID);
  eObjectTypeHit = pObj ? pObj->GetOzmObjType() : 0;
}

void OzmIntersection_c::SetGlobalPosition(const double *pPoint)
{
  for (int k = 0; k < 3; ++k)
    cGlobalPosition[k] = cLogicalGlobalPosition[k] = pPoint[k];
}

void OzmIntersection_c::SetLocalPosition(const double *pPoint)
{
  for (int k = 0; k < 3; ++k)
    cLocalPosition[k] = cLogicalLocalPosition[k] = pPoint[k];
}

double OzmIntersection_c::GetRayParameter(const double *pPoint) const
{
  double rDot = 0, rLength2 = 0;
  for (int k = 0; k < 3; ++k) {
    const double rRay = cRayGlobalEndPosition[k] - cRayGlobalStartPosition[k];
    rDot += (pPoint[k] - cRayGlobalStartPosition[k]) * rRay;
    rLength2 += rRay * rRay;
  }
  return rDot / rLength2;
}

void OzmIntersection_c::SortHits(const OzmIntersection_c *pResults, int32_t nCount,
                                 OzmGrowingList_tc<const OzmIntersection_c *> *pSorted, int32_t nMode)
{
  pSorted->Clear();
  if (!pResults || nCount <= 0) return;
  struct Key_s
  {
    int32_t nIndex;
    double r2D;
    double rDistance;
  };
  std::vector<Key_s> vKeys((size_t)nCount);
  for (int32_t i = 0; i < nCount; ++i) {
    const OzmIntersection_c &r = pResults[i];
    double rDistance2 = 0;
    for (int k = 0; k < 3; ++k) {
      const double d = r.cGlobalPosition[k] - r.cRayGlobalStartPosition[k];
      rDistance2 += d * d;
    }
    vKeys[(size_t)i] = {i, (double)r.r2DParameter, std::sqrt(rDistance2)};
  }
  auto isBefore = [&](const Key_s &a, const Key_s &b) {
    int32_t n = 0;
    if (nMode == 0 || nMode == 1) n = CompareKeys(a.r2D, b.r2D);
    if (n == 0 && (nMode == 1 || nMode == 2)) n = CompareKeys(a.rDistance, b.rDistance);
    if (n != 0) return n < 0;
    const OzmIntersection_c &ra = pResults[a.nIndex], &rb = pResults[b.nIndex];
    const int32_t nPa = HitPriority(ra.eIntersectionType), nPb = HitPriority(rb.eIntersectionType);
    if (nPa != nPb) return nPa > nPb;
    if (ra.oViewInstanceHit != rb.oViewInstanceHit) return a.nIndex > b.nIndex;
    const int32_t nEa = ElementIndex(ra), nEb = ElementIndex(rb);
    if (nEa != nEb) return nEa > nEb;
    return a.nIndex > b.nIndex;
  };
  std::stable_sort(vKeys.begin(), vKeys.end(), isBefore);
  for (const Key_s &r : vKeys)
    pSorted->Append(&pResults[r.nIndex]);
}

void OzmIntersection_c::FormatElementHit(char *pBuffer, size_t nSize, int32_t nIndent) const
{
  char aIndent[512];
  const int32_t n = std::clamp(nIndent, 0, 511);
  memset(aIndent, ' ', (size_t)n);
  aIndent[n] = 0;
  char aPos[160];
  snprintf(aPos, sizeof(aPos), "(%f, %f, %f)", cGlobalPosition[0], cGlobalPosition[1], cGlobalPosition[2]);
  const bool is2D = r2DParameter != 0;
  switch (eIntersectionType) {
  case eOzmIntersectionPoint:
    snprintf(pBuffer, nSize, "%sPoint %d, vertex %d, atomic element %d object=%lld\r\n", aIndent, iPoint,
             iVertex, iAtomicElement, (long long)oObjectHit);
    break;
  case eOzmIntersectionLine:
    if (is2D)
      snprintf(pBuffer, nSize, "%sLine %d Atomic %d Pos %s 2D %f\r\n", aIndent, iLine, iAtomicElement, aPos,
               (double)r2DParameter);
    else
      snprintf(pBuffer, nSize, "%sLine %d Atomic %d Pos %s\r\n", aIndent, iLine, iAtomicElement, aPos);
    break;
  case eOzmIntersectionPolyline:
    if (is2D)
      snprintf(pBuffer, nSize, "%sPolyline %d. Hit segment=%d. Hit vertex = %d 2D %f [%s]\r\n", aIndent,
               iPolyline, iAtomicElement, iVertex, (double)r2DParameter, aPos);
    else
      snprintf(pBuffer, nSize, "%sPolyline %d. Hit segment=%d. Hit vertex = %d [%s]\r\n", aIndent, iPolyline,
               iAtomicElement, iVertex, aPos);
    break;
  case eOzmIntersectionTriangle:
    snprintf(pBuffer, nSize, "%sTriangle %d. object=%lld\r\n", aIndent, iTriangle, (long long)oObjectHit);
    break;
  case eOzmIntersectionPolygon:
    if (is2D)
      snprintf(pBuffer, nSize, "%sPolygon %d Atomic %d Pos %s 2D %f\r\n", aIndent, iPolygon, iAtomicElement,
               aPos, (double)r2DParameter);
    else
      snprintf(pBuffer, nSize, "%sPolygon %d Atomic %d Pos %s\r\n", aIndent, iPolygon, iAtomicElement, aPos);
    break;
  default:
    snprintf(pBuffer, nSize, "%sUnhandled intersection type\r\n", aIndent);
    break;
  }
}

void OzmIntersection_c::LogElementHit(int32_t nLevel, int32_t nIndent) const
{
  char aLine[1024];
  FormatElementHit(aLine, sizeof(aLine), nIndent);
  OzmLog_c::MessageText(nLevel, "OzmIntersection", aLine);
}

void OzmIntersection_c::RegisterMembers(const char *szOwnerType, int32_t nPosition, int32_t nFlags)
{
  for (const Member_s &r : c_aMembers)
    OzmObjType_AddSubObj(szOwnerType, r.szValueType, nPosition + r.nOffset, r.szName, r.szDisplay,
                         r.szDescription, nFlags, r.szCategory, r.pContext, nullptr);
}

uint32_t OzmColor_PackARGB(const float *pRGBA)
{
  float r = pRGBA[0], g = pRGBA[1], b = pRGBA[2];
  OzmColor_LinearToSRGB(r, g, b);
  auto Byte = [](float c) { return (uint32_t)((int32_t)std::floor(c * 255.0f + 0.5f) & 0xFF); };
  return (Byte(pRGBA[3]) << 24) | (Byte(r) << 16) | (Byte(g) << 8) | Byte(b);
}

bool OzmVec3f_IsNearlyEqual(const float *pA, const float *pB, float rTolerance)
{
  for (int k = 0; k < 3; ++k)
    if (!(std::fabs(pA[k] - pB[k]) <= rTolerance)) return false;
  return true;
}

OzmObj_c *OzmRenderState_GetByID(int64_t nObjID)
{
  const uint16_t uType = OzmObjType_FindIDByName("OzmRenderState", 1);
  OzmObj_c *pObj = nObjID == -1 || !uType ? nullptr : OzmObj_GetOzmObjByID(nObjID);
  return pObj && OzmObj_IsKindOf(pObj, uType) ? pObj : nullptr;
}

void OzmIntersection_RegisterTypes()
{
  for (const char *const *p : {&c_szInfo, &c_sz3D, &c_szObj}) {
    if (HasSubObjCategory(*p)) continue;
    const char *szDisplay = *p == c_szInfo ? "Intersection info"
                            : *p == c_sz3D ? "3D intersection info"
                                           : "3DObject intersection info";
    const char *szDescription = *p == c_szInfo ? "General info about an intersection"
                                : *p == c_sz3D ? "Info about a 3D intersection"
                                               : "Info about a 3D object intersection";
    OzmObjModel_RegisterOzmSubObjCategory(*p, szDisplay, szDescription, 11);
  }
  for (const Element_s &r : c_aElements) {
    const uint16_t uType = OzmObjType_Register(r.szName, "OzmSubObject", r.uSize, r.szDisplay, r.szPlural,
                                               r.szDisplay, "", nullptr);
    OzmObjType_SetTypeEventHandlerByID(uType, OzmECCopySubObj_c::GetEventType(), r.pfnCopy);
    if (strcmp(r.szName, "OzmVolumeIntersection") == 0) {
      typedef OzmVolumeIntersection_s V;
      OzmObjType_AddSubObjArray(
          r.szName, "R32", (int32_t)offsetof(V, rVoxelPosition), 4, 6, "rVoxelPosition",
          "Voxel position (ND)",
          "This property describes the intersection point in voxel coordinates, relative to "
          "the Volume data source",
          1, "Data", nullptr, nullptr);
      const Member_s aVolume[] = {
          {"R32x3", (int32_t)offsetof(V, cVoxelPos3D), "cVoxelPos3D", "Voxel position (3D)", "Data", nullptr,
           "This property describes the intersection point in voxel coordinates, relative to the Volume box"},
          {"R32x3", (int32_t)offsetof(V, cNormal), "cNormal", "Normal", "Data", nullptr,
           "This is the local (in voxels) normal of the intersection"},
          {"I32", (int32_t)offsetof(V, iLOD), "iLOD", "LOD", "Data", nullptr,
           "This property describes the cached-in LOD level of this voxel."},
          {"OzmVCVoxelFormat", (int32_t)offsetof(V, eVoxelFormat), "eVoxelFormat", "Voxel format", "Data",
           nullptr, "This property describes which voxel format the value read was stored in"},
          {"R32", (int32_t)offsetof(V, rValue), "rValue", "Value", "Data", nullptr,
           "This property describes the value read from this voxel location"},
          {"OzmReadoutType", (int32_t)offsetof(V, eReadoutType), "eReadoutType", "Readout type", "Data",
           nullptr, "This property describes what readout type were performed"},
      };
      for (const Member_s &m : aVolume)
        OzmObjType_AddSubObj(r.szName, m.szValueType, m.nOffset, m.szName, m.szDisplay, m.szDescription, 1,
                             m.szCategory, nullptr, nullptr);
    }
    OzmGrowingList_RegisterValueListKind(r.szList, "OzmGrowingList", r.szListDisplay, r.szListPlural,
                                         r.szListDescription, r.szName);
  }

  const uint16_t uTypeEnum = OzmObjType_Register(
      "OzmIntersectionType", "OzmSystemEnum32", 4, "Intersection type enumerator",
      "Intersection type enumerators", "This enumerator lists the different types of intersection available.",
      "", nullptr);
  const uint16_t uPolicyEnum = OzmObjType_Register(
      "OzmIntersectionObjectListPolicy", "OzmEnum32", 4, "Intersection object list policy",
      "Intersection object list policys",
      "This enumerator describes how to interpret associated object(s) for intersection consideration.", "",
      nullptr);
  if (const uint16_t uEvent = OzmECGetEnumList_c::GetEventType()) {
    OzmObjType_SetTypeEventHandlerByID(uTypeEnum, uEvent, &OnGetTypeList);
    OzmObjType_SetTypeEventHandlerByID(uPolicyEnum, uEvent, &OnGetPolicyList);
  }
  if (!g_lcTypes.GetCount())
    for (const EnumValue_s &r : c_aTypes)
      OzmEnumValueListOzmObjTypeContext_c::AddEnumValue(&g_lcTypes, nullptr, r.nValue, r.szDisplay,
                                                        r.szInternal, r.szDescription, 0, nullptr);
  if (!g_lcPolicies.GetCount())
    for (const char *sz : {"Inactive", "Include", "Exclude"})
      OzmEnumValueListOzmObjTypeContext_c::AddEnumValue(&g_lcPolicies, nullptr, g_lcPolicies.GetCount(), sz,
                                                        sz, sz, 0, nullptr);

  g_oSceneObjects.uRequiredObjType = OzmObjType_FindIDByName("OzmSceneObject", 1);
  g_oViewInstances.uRequiredObjType = OzmObjType_FindIDByName("OzmViewInstance", 1);
  const uint16_t uIntersection =
      OzmObjType_Register("OzmIntersection", "OzmSubObject", sizeof(OzmIntersection_c), "Intersection info",
                          "Intersection info", "Intersection info", "", nullptr);
  OzmObjType_SetTypeEventHandlerByID(uIntersection, OzmECCopySubObj_c::GetEventType(),
                                     &OnCopyRecord<OzmIntersection_c>);
  OzmIntersection_c::RegisterMembers("OzmIntersection", 0, 1);
  OzmGrowingList_RegisterValueListKind("OzmIntersectionGrowingList", "OzmGrowingList", "Intersection list",
                                       "Intersection lists", "List of all intersections at a given point",
                                       "OzmIntersection");
}

void OzmIntersection_UnregisterTypes()
{
  const char *const aszTypes[] = {"OzmIntersectionGrowingList",
                                  "OzmIntersection",
                                  "OzmIntersectionObjectListPolicy",
                                  "OzmIntersectionType",
                                  "OzmVolumeIntersectionGrowingList",
                                  "OzmVolumeIntersection",
                                  "OzmPropertyLookupResultGrowingList",
                                  "OzmPropertyLookupResult",
                                  "OzmTransferFunctionLookupResultGrowingList",
                                  "OzmTransferFunctionLookupResult",
                                  "OzmMaterialLookupResultGrowingList",
                                  "OzmMaterialLookupResult",
                                  "OzmProbeTestResultGrowingList",
                                  "OzmProbeTestResult",
                                  "OzmRenderStateResultGrowingList",
                                  "OzmRenderStateResult"};
  for (const char *sz : aszTypes)
    if (OzmObjType_FindIDByName(sz, 1)) OzmObjType_UnregisterByName(sz, 0);
  g_lcTypes.Clear();
  g_lcPolicies.Clear();
}
