#include "0_BasicTypes/OzmShapeDataUVW.h"

#include "0_BasicTypes/OzmShapeData.h"
#include "2_Misc/OzmLog.h"
#include "3_Collections/OzmBLOB.h"
#include "4_ObjectModel/OzmEnumValue.h"
#include "4_ObjectModel/OzmObjType.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr const char *c_szSource = "0_BasicTypes\\OzmShapeData";
constexpr double c_r2Pi = 6.283185307179586;

// u, v, w of one normalised position (0 to 1 per axis).
template <int METHOD> inline void Project(double *o, double x, double y, double z)
{
  switch (METHOD) {
  case 1:
    o[0] = x, o[1] = y, o[2] = 0;
    break;
  case 2:
    o[0] = x, o[1] = z, o[2] = 0;
    break;
  case 3:
    o[0] = y, o[1] = z, o[2] = 0;
    break;
  case 4:
    o[0] = y, o[1] = x, o[2] = 0;
    break;
  case 5:
    o[0] = z, o[1] = x, o[2] = 0;
    break;
  case 6:
    o[0] = z, o[1] = y, o[2] = 0;
    break;
  // The angle around the box centre: the whole turn maps to [0, 1].
  case 7:
    o[0] = std::atan2(y - 0.5, z - 0.5) / c_r2Pi + 0.5, o[1] = x, o[2] = 0;
    break;
  case 8:
    o[0] = std::atan2(x - 0.5, z - 0.5) / c_r2Pi + 0.5, o[1] = y, o[2] = 0;
    break;
  case 9:
    o[0] = std::atan2(x - 0.5, y - 0.5) / c_r2Pi + 0.5, o[1] = z, o[2] = 0;
    break;
  default:
    o[0] = x, o[1] = y, o[2] = z;
    break;
  }
}

template <int METHOD>
void Kernel(const double *__restrict prIn, double *__restrict prOut, int64_t n, const double *prMin,
            const double *prR, const double *prScale, const double *prOffset)
{
  // The frame in locals: the loop reads nothing but the positions (the planar methods vectorise).
  const double m0 = prMin[0], m1 = prMin[1], m2 = prMin[2], r0 = prR[0], r1 = prR[1], r2 = prR[2];
  const double s0 = prScale[0], s1 = prScale[1], s2 = prScale[2];
  const double f0 = prOffset[0], f1 = prOffset[1], f2 = prOffset[2];
  for (int64_t i = 0; i < n; ++i) {
    double o[3];
    Project<METHOD>(o, (prIn[3 * i] - m0) * r0, (prIn[3 * i + 1] - m1) * r1, (prIn[3 * i + 2] - m2) * r2);
    prOut[3 * i] = o[0] * s0 + f0;
    prOut[3 * i + 1] = o[1] * s1 + f1;
    prOut[3 * i + 2] = o[2] * s2 + f2;
  }
}

using Kernel_t = void (*)(const double *, double *, int64_t, const double *, const double *, const double *,
                          const double *);
const Kernel_t c_apfnKernels[10] = {&Kernel<1>, &Kernel<2>, &Kernel<3>, &Kernel<4>, &Kernel<5>,
                                    &Kernel<6>, &Kernel<7>, &Kernel<8>, &Kernel<9>, &Kernel<10>};

} // namespace

void OzmUVWGeneration_Run(int32_t eMethod, OzmPropertyData_c *pcVertex, OzmPropertyData_c *pcUVW,
                          const float *prScale, const float *prOffset)
{
  if (eMethod < 1 || eMethod > 10) return;
  const int32_t n = pcVertex->GetCount();
  pcUVW->Initialize(eOzmPropertyTypeDouble, eOzmGeometricInterpretationNone, n, 3, 1, 1, true);
  pcUVW->SetCount(n);
  if (n <= 0 || pcVertex->GetType() != eOzmPropertyTypeDouble || pcVertex->GetComponentCount() != 3) {
    pcUVW->SetValueRangesValid(false);
    return;
  }
  OzmPropertyData_c::UpdateValueRanges(pcVertex);
  double arMin[3], arR[3], arScale[3], arOffset[3];
  for (int a = 0; a < 3; ++a) {
    arMin[a] = pcVertex->GetActualMin(a);
    const double rExtent = pcVertex->GetActualMax(a) - arMin[a];
    arR[a] = rExtent != 0.0 ? 1.0 / rExtent : 1.0;
    arScale[a] = prScale ? prScale[a] : 1.0;
    arOffset[a] = prOffset ? prOffset[a] : 0.0;
  }
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  const double *prIn = static_cast<const double *>(OzmPropertyData_c::LockData(pcVertex, lcPins));
  const int64_t nStored = pcVertex->GetList().GetBLOB().GetSize() / (3 * (int64_t)sizeof(double));
  double *prOut = static_cast<double *>(pcUVW->GetList().GetBLOB().LockBuffer(c_szSource));
  if (prIn && prOut)
    c_apfnKernels[eMethod - 1](prIn, prOut, std::min<int64_t>(n, nStored), arMin, arR, arScale, arOffset);
  pcUVW->GetList().GetBLOB().UnlockBuffer();
  pcUVW->SetValueRangesValid(false);
}

bool OzmShapeData_GenerateUVW(OzmShapeDataBase_c *pData, int32_t eMethod, const float *prScale,
                              const float *prOffset)
{
  if (eMethod < 0 || eMethod > 10) {
    OzmLog_c::Message(4, c_szSource, "Illegal UVWGenerationMethod %d: no texture coordinates generated",
                      eMethod);
    return false;
  }
  if (eMethod == eOzmUVWGenerationMethodNone) return true; // nothing generated, no record made
  OzmPropertyData_c *pcVertex = pData->GetOrCreatePropertyData("Vertex", 1);
  OzmPropertyData_c *pcUVW = pData->GetOrCreatePropertyData("VertexUVW", 1);
  OzmUVWGeneration_Run(eMethod, pcVertex, pcUVW, prScale, prOffset);
  return true;
}

// ---------------------------------------------------------------------------------------------------
// Registration

namespace {

uint16_t g_uUVWMethodID = 0, g_uSupplementaryID = 0, g_uRangeModeID = 0, g_uRangeModeVolumeID = 0;

OzmEnumValueListOzmObjTypeContext_c *UVWMethodContext()
{
  static OzmEnumValueListOzmObjTypeContext_c s_oContext;
  static const bool s_isBuilt = [] {
    static const char *const aszValues[11][3] = {
        {"None", "None", "(None)"},
        {"UV from XY", "UVFromXY", "UV coordinates from XY"},
        {"UV from XZ", "UVFromXZ", "UV coordinates from XZ"},
        {"UV from YZ", "UVFromYZ", "UV coordinates from YZ"},
        {"UV from YX", "UVFromYX", "UV coordinates from YX"},
        {"UV from ZX", "UVFromZX", "UV coordinates from ZX"},
        {"UV from ZY", "UVFromZY", "UV coordinates from ZY"},
        {"UV from cylinder (X)", "UVFromCylinderX", "UV coordinates from cylinder (X)"},
        {"UV from cylinder (Y)", "UVFromCylinderY", "UV coordinates from cylinder (Y)"},
        {"UV from cylinder (Z)", "UVFromCylinderZ", "UV coordinates from cylinder (Z)"},
        {"UVW from XYZ", "UVWFromXYZ", "UVW coordinates from XYZ (directly)"},
    };
    for (int32_t i = 0; i < 11; ++i)
      s_oContext.AddEnumValue(nullptr, i, aszValues[i][0], aszValues[i][1], aszValues[i][2], 0, nullptr);
    return true;
  }();
  (void)s_isBuilt;
  return &s_oContext;
}

OzmEnumValueListOzmObjTypeContext_c *SupplementaryContext()
{
  static OzmEnumValueListOzmObjTypeContext_c s_oContext;
  static const bool s_isBuilt = [] {
    static const char *const aszBVH[10][3] = {
        {"BVHPoint", "Point", "points"},
        {"BVHLine", "Line", "lines"},
        {"BVHPolyline", "Polyline", "polylines"},
        {"BVHTriangle", "Triangle", "triangles"},
        {"BVHPolygon", "Polygon", "polygons"},
        {"BVHTetrahedron", "Tetrahedron", "tetrahedra"},
        {"BVHCell", "Cell", "polyhedra/cells"},
        {"BVHCellConnection", "CellConnection", "cell connections"},
        {"BVHCellCentroids", "Cell centroid", "cell centroids"},
    };
    s_oContext.AddEnumValue(nullptr, 0, "Cell centroids", "CellCentroids", "Cell centroids", 0, nullptr);
    for (int32_t i = 0; i < 9; ++i) {
      const std::string sDisplay = std::string("Bounding volume hierarchy: ") + aszBVH[i][1];
      const std::string sText = std::string("The bounding volume hierarchy for the ") + aszBVH[i][2];
      s_oContext.AddEnumValue(nullptr, i + 1, sDisplay.c_str(), aszBVH[i][0], sText.c_str(), 0, nullptr);
    }
    s_oContext.AddEnumValue(nullptr, 10, "Relativized float vertices", "RelativizedFloatVertices",
                            "Float representation of vertices relativized using bounding box min", 0,
                            nullptr);
    s_oContext.AddEnumValue(
        nullptr, 11, "Cell polygon structure", "CellPolygonStructure",
        "Data related to the polygons that make up each cell; used primarily in rendering", 0, nullptr);
    // The associated element lists: (internal name, display pair, description).
    static const char *const aszLists[27][3] = {
        {"VertexToPoint", "Vertex to Point", "For each vertex, the points that reference that vertex"},
        {"VertexToLine", "Vertex to Line", "For each vertex, the lines that reference that vertex"},
        {"VertexToPolyline", "Vertex to Polyline",
         "For each vertex, the polylines that reference that vertex"},
        {"VertexToTriangle", "Vertex to Triangle",
         "For each vertex, the triangles that reference that vertex"},
        {"VertexToPolygon", "Vertex to Polygon", "For each vertex, the polygons that reference that vertex"},
        {"VertexToTetrahedron", "Vertex to Tetrahedron",
         "For each vertex, the tetrahedra that reference that vertex"},
        {"VertexToPolyhedron", "Vertex to Polyhedron",
         "For each vertex, the polyhedra that reference that vertex"},
        {"PointToVertex", "Point to Vertex",
         "For each point, the vertex that it references; just a presentation of the Point topology in the "
         "associated element format"},
        {"LineToVertex", "Line to Vertex",
         "For each line, the vertices that it references; just a presentation of the Line topology in the "
         "associated element format"},
        {"PolylineToVertex", "Polyline to Vertex",
         "For each polyline, the vertices that it references; just a presentation of the Polyline topology "
         "in "
         "the associated element format"},
        {"TriangleToVertex", "Triangle to Vertex",
         "For each triangle, the vertices that it references; just a presentation of the Triangle topology "
         "in "
         "the associated element format"},
        {"PolygonToVertex", "Polygon to Vertex",
         "For each polygon, the vertices that it references; just a presentation of the Polygon topology in "
         "the "
         "associated element format"},
        {"TetrahedronToVertex", "Tetrahedron to Vertex",
         "For each tetrahedron, the vertices that it references; just a presentation of the Tetrahedron "
         "topology in the associated element format"},
        {"PolyhedronToVertex", "Polyhedron to Vertex",
         "For each polyhedron, the vertices that it references; just a presentation of the Polyhedron "
         "topology "
         "in the associated element format"},
        {"VertexToVertex", "Vertex to Vertex",
         "For each vertex, the vertices it is connected to through primitive topology"},
        {"LineToLine", "Line to Line",
         "For each line, the lines it is connected to (i.e. shares a vertex with)"},
        {"PolylineToPolyline", "Polyline to Polyline",
         "For each polyline, the polylines it is connected to (i.e. shares a vertex with)"},
        {"TriangleToTriangle", "Triangle to Triangle",
         "For each triangle, the triangles it is connected to (i.e. shares a vertex with)"},
        {"PolygonToPolygon", "Polygon to Polygon",
         "For each polygon, the polygons it is connected to (i.e. shares a vertex with)"},
        {"TetrahedronToTetrahedron", "Tetrahedron to Tetrahedron",
         "For each tetrahedron, the tetrahedra it is connected to (i.e. shares a vertex with)"},
        {"PolyhedronToPolyhedron", "Polyhedron to Polyhedron",
         "For each polyhedron, the polyhedra it is connected to (i.e. shares a polygon with)"},
        {"PolyhedronToPolygon", "Polyhedron to Polygon",
         "For each polyhedron, the polygons that it references; just a presentation of the Polyhedron "
         "topology "
         "in the associated element format"},
        {"PolygonToPolyhedron", "Polygon to Polyhedron",
         "For each polygon, the polyhedra that reference that polygon"},
        {"PolygonToConnection", "Polygon to Connection",
         "For each polygon, the connections that reference that polygon"},
        {"ConnectionToPolygon", "Connection to Polygon",
         "For each connection, the polygons that reference that connection"},
        {"PolyhedronToConnection", "Polyhedron to Connection",
         "For each polyhedron, the connections that reference that polyhedron"},
        {"ConnectionToPolyhedron", "Connection to Polyhedron",
         "For each connection, the polyhedra that reference that connection"},
    };
    for (int32_t k = 0; k < 27; ++k) {
      const std::string sDisplay = std::string("Associated elements: ") + aszLists[k][1];
      s_oContext.AddEnumValue(nullptr, 12 + k, sDisplay.c_str(), aszLists[k][0], aszLists[k][2], 0, nullptr);
    }
    return true;
  }();
  (void)s_isBuilt;
  return &s_oContext;
}

OzmEnumValueListOzmObjTypeContext_c *RangeModeContext(bool isWithVolume)
{
  static OzmEnumValueListOzmObjTypeContext_c s_aoContext[2];
  static const bool s_isBuilt = [] {
    static const struct
    {
      int32_t n;
      const char *szInternal, *szDisplay, *szDescription;
    } aValues[] = {{0, "IMinus", "I-", "I- face of cell"}, {3, "IPlus", "I+", "I+ face of cell"},
                   {1, "JMinus", "J-", "J- face of cell"}, {4, "JPlus", "J+", "J+ face of cell"},
                   {2, "KMinus", "K-", "K- face of cell"}, {5, "KPlus", "K+", "K+ face of cell"}};
    for (OzmEnumValueListOzmObjTypeContext_c &r : s_aoContext)
      for (const auto &v : aValues)
        r.AddEnumValue(nullptr, v.n, v.szDisplay, v.szInternal, v.szDescription, 0, nullptr);
    s_aoContext[1].AddEnumValue(nullptr, 6, "Subvolume", "Subvolume", "Cell Subvolume", 0, nullptr);
    return true;
  }();
  (void)s_isBuilt;
  return &s_aoContext[isWithVolume ? 1 : 0];
}

} // namespace

void OzmShapeData_RegisterTypes()
{
  g_uUVWMethodID = OzmObjType_Register(
      "OzmUVWGenerationMethod", "OzmEnum32", 4, "UVW generation method enumerator",
      "UVW generation method enumerators",
      "This enumerator lists the different ways in which UVW coordinates can be generated for this shape.",
      "", UVWMethodContext());
  g_uSupplementaryID = OzmObjType_Register(
      "OzmShapeSupplementaryData", "OzmEnum32", 4, "Ozm shape supplementary data enumerator",
      "Ozm shape supplementary data enumerators",
      "This enumerator lists the supplementary data that may be created for a shape", "",
      SupplementaryContext());
  g_uRangeModeID = OzmObjType_Register("OzmIJKRangeMode", "OzmEnum32", 4, "IJK range mode", "IJK range modes",
                                       "This enumerator list ways in which an IJK range can be defined", "",
                                       RangeModeContext(false));
  g_uRangeModeVolumeID = OzmObjType_Register(
      "OzmIJKRangeModeInclVolume", "OzmEnum32", 4, "IJK range mode with volume",
      "IJK range mode with volume enumerator",
      "This enumerator list ways in which an IJK range can be defined, with Volume included as an option", "",
      RangeModeContext(true));
  if (OzmObjType_c *p = OzmObjType_GetObjType(g_uRangeModeID)) p->AddAlias("OzmCubeGridSubsetMode");
  if (OzmObjType_c *p = OzmObjType_GetObjType(g_uRangeModeVolumeID))
    p->AddAlias("OzmCubeGridSubsetModeInclVolume");
}

void OzmShapeData_UnregisterTypes()
{
  for (uint16_t *p : {&g_uSupplementaryID, &g_uRangeModeID, &g_uRangeModeVolumeID, &g_uUVWMethodID})
    if (*p) OzmObjType_Unregister(p, 0);
}
