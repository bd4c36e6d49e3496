#include "0_BasicTypes/OzmProperty/OzmKnownShapePropertyDataRoles.h"

#include <memory>

#include "0_BasicTypes/OzmDataFlowInputs.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyData.h"
#include "1_AtomicTypes/OzmASCII.h"
#include "2_Misc/OzmHashTable.h"
#include "3_Collections/OzmGrowingList.h"
#include "4_ObjectModel/OzmEnumValue.h"
#include "4_ObjectModel/OzmObjType.h"

namespace {

struct RoleRow_s
{
  int32_t nRoleID;
  int32_t nSlot;
  const char *szName;
  const char *szTag;
  int32_t nComponentCount;
  int32_t eElementType;
};

// The fixed table, in id order.
const RoleRow_s kRoles[OzmKnownShapePropertyDataRoles_c::c_nRoleCount] = {
    {0, 0, "Vertex", "Vertex----------", 3, eOzmPropertyTypeDouble},
    {1, -1, "VertexRelativizedFloat", nullptr, 3, eOzmPropertyTypeFloat},
    {2, 172, "VertexUVW", "VertexUVW-------", 3, eOzmPropertyTypeDouble},
    {3, 2, "Point", "Point-----------", 1, eOzmPropertyTypeInt32},
    {4, 3, "Line", "Line------------", 2, eOzmPropertyTypeInt32},
    {5, 4, "PolylineVertex", "PolylineVertex--", 1, eOzmPropertyTypeInt32},
    {6, 5, "PolylineIndexAndCount", "PolylineIAndC---", 2, eOzmPropertyTypeInt32},
    {7, 365, "PolylineLabelCharacters", "PolylineLabel---", 1, eOzmPropertyTypeUInt16},
    {8, 366, "PolylineLabelIndexAndCount", "PolylineLabelI_C", 2, eOzmPropertyTypeInt32},
    {9, 6, "Triangle", "Tri-------------", 3, eOzmPropertyTypeInt32},
    {10, 114, "Height", "Height----------", 1, eOzmPropertyTypeDouble},
    {11, 7, "PolygonVertex", "PolyVertex------", 1, eOzmPropertyTypeInt32},
    {12, 8, "PolygonIndexAndCount", "PolyIAndC-------", 2, eOzmPropertyTypeInt32},
    {13, 9, "PolygonHingeVertex", "PolyHingeVertex-", 1, eOzmPropertyTypeInt32},
    {14, 362, "GisPolygonIndexAndCount", "GisPolyIAndC----", 2, eOzmPropertyTypeInt32},
    {15, 363, "GisPolygonOuterRing", "GisPolyOuterRing", 3, eOzmPropertyTypeInt32},
    {16, 364, "GisPolygonInnerRing", "GisPolyInnerRing", 1, eOzmPropertyTypeInt32},
    {17, 10, "Tetrahedron", "Tetrahedron-----", 4, eOzmPropertyTypeInt32},
    {18, 291, "TetrahedronI", "Tetrahedron1_4--", 1, eOzmPropertyTypeInt32},
    {19, 292, "TetrahedronJ", "Tetrahedron1_5--", 1, eOzmPropertyTypeInt32},
    {20, 293, "TetrahedronK", "Tetrahedron1_6--", 1, eOzmPropertyTypeInt32},
    {21, 11, "PolyhedronPolygon", "CellPoly--------", 1, eOzmPropertyTypeInt32},
    {22, 12, "PolyhedronIndexAndCount", "CellIAndC-------", 2, eOzmPropertyTypeInt32},
    {23, 310, "PolyhedronI", "Polyhedron1_4---", 1, eOzmPropertyTypeInt32},
    {24, 311, "PolyhedronJ", "Polyhedron1_5---", 1, eOzmPropertyTypeInt32},
    {25, 312, "PolyhedronK", "Polyhedron1_6---", 1, eOzmPropertyTypeInt32},
    {26, -1, "PolyhedronPivotVertex", nullptr, 3, eOzmPropertyTypeDouble},
    {27, 17, "CellConnection", "CellConnection--", 4, eOzmPropertyTypeInt32},
    {28, 13, "CubeGridVertex", "CubeVertex------", 1, eOzmPropertyTypeInt32},
    {29, 14, "CubeGridIndex", "CubeIndex-------", 1, eOzmPropertyTypeInt32},
    {30, 15, "CellCenterVertex", "CellCenter------", 3, eOzmPropertyTypeDouble},
    {31, 16, "CellCenterPoint", "CellCenterPoint-", 1, eOzmPropertyTypeInt32},
    {32, 30, "PathLogPosition", "PathLogPos------", 3, eOzmPropertyTypeDouble},
    {33, 31, "PathLogMD", "PathLogMD-------", 1, eOzmPropertyTypeDouble},
    {34, 32, "PathLogInclination", "PathLogIncl-----", 1, eOzmPropertyTypeDouble},
    {35, 33, "PathLogAzimuth", "PathLogAzimuth--", 1, eOzmPropertyTypeDouble},
    {36, 367, "SplineCurveIndexAndCount", "SplCurveIandC---", 2, eOzmPropertyTypeInt32},
    {37, 368, "SplineSurfaceIndexAndUVCount", "SplSurfUVIandC--", 3, eOzmPropertyTypeInt32},
    {38, 369, "SplineVertex", "SplVertex-------", 1, eOzmPropertyTypeInt32},
    {39, 370, "SplineConfiguration", "SplConfig-------", 1, eOzmPropertyTypeUInt16},
    {40, 371, "SplineKnotIndex", "SplKnotIndex----", 1, eOzmPropertyTypeInt32},
    {41, 372, "SplineKnotVector", "SplKnotVector---", 1, eOzmPropertyTypeDouble},
    {42, 373, "SplineWeight", "SplWeight-------", 1, eOzmPropertyTypeDouble},
    {43, 21, "String", "String----------", 1, eOzmPropertyTypeUInt16},
    {44, 22, "StringIndexAndCount", "StringIAndC-----", 2, eOzmPropertyTypeInt32},
    {45, 23, "StringPosition", "StringPos-------", 3, eOzmPropertyTypeDouble},
    {46, 24, "StringUp", "StringUp--------", 3, eOzmPropertyTypeFloat},
    {47, 25, "StringRight", "StringRight-----", 3, eOzmPropertyTypeFloat},
    {48, 26, "StringRenderProperty", "StringRendProp--", 1, eOzmPropertyTypeUInt32},
    {49, 27, "StringRGBAColor", "StringColor-----", 4, eOzmPropertyTypeFloat},
    {50, 28, "StringIcon", "StringIcon------", 1, eOzmPropertyTypeUInt64},
    {51, 29, "StringIconSize", "StringIconSize--", 1, eOzmPropertyTypeFloat},
    {52, 115, "VertexNormal", "VertexNormal----", 3, eOzmPropertyTypeFloat},
    {53, 116, "TriangleNormal", "TriNormal-------", 3, eOzmPropertyTypeFloat},
    {54, 117, "PolygonNormal", "PolyNormal------", 3, eOzmPropertyTypeFloat},
    {55, 146, "VertexOriginalID", "VertexOrigID----", 1, eOzmPropertyTypeInt32},
    {56, 147, "PointOriginalID", "PointOrigID-----", 1, eOzmPropertyTypeInt32},
    {57, 148, "LineOriginalID", "LineOrigID------", 1, eOzmPropertyTypeInt32},
    {58, 149, "PolylineOriginalID", "PolylineOrigID--", 1, eOzmPropertyTypeInt32},
    {59, 150, "TriangleOriginalID", "TriOrigID-------", 1, eOzmPropertyTypeInt32},
    {60, 151, "PolygonOriginalID", "PolyOrigID------", 1, eOzmPropertyTypeInt32},
    {61, 152, "GisPolygonOriginalID", "GisPolyOrigID---", 1, eOzmPropertyTypeInt32},
    {62, 153, "TetrahedronOriginalID", "TetrahedraOrigID", 1, eOzmPropertyTypeInt32},
    {63, 154, "PolyhedronOriginalID", "PolyhedraOrigID-", 1, eOzmPropertyTypeInt32},
    {64, 155, "CellConnectionOriginalID", "CellConnOrigID--", 1, eOzmPropertyTypeInt32},
    {65, -1, "BVHPointNode", nullptr, 1, eOzmPropertyTypeInt32},
    {66, -1, "BVHPointLeafNode", nullptr, 1, eOzmPropertyTypeInt32},
    {67, -1, "BVHPointPrimitiveList", nullptr, 1, eOzmPropertyTypeInt32},
    {68, -1, "BVHPointBBMin", nullptr, 3, eOzmPropertyTypeFloat},
    {69, -1, "BVHPointBBMax", nullptr, 3, eOzmPropertyTypeFloat},
    {70, -1, "BVHLineNode", nullptr, 1, eOzmPropertyTypeInt32},
    {71, -1, "BVHLineLeafNode", nullptr, 1, eOzmPropertyTypeInt32},
    {72, -1, "BVHLinePrimitiveList", nullptr, 1, eOzmPropertyTypeInt32},
    {73, -1, "BVHLineBBMin", nullptr, 3, eOzmPropertyTypeFloat},
    {74, -1, "BVHLineBBMax", nullptr, 3, eOzmPropertyTypeFloat},
    {75, -1, "BVHPolylineNode", nullptr, 1, eOzmPropertyTypeInt32},
    {76, -1, "BVHPolylineLeafNode", nullptr, 1, eOzmPropertyTypeInt32},
    {77, -1, "BVHPolylinePrimitiveList", nullptr, 1, eOzmPropertyTypeInt32},
    {78, -1, "BVHPolyLineBBMin", nullptr, 3, eOzmPropertyTypeFloat},
    {79, -1, "BVHPolyLineBBMax", nullptr, 3, eOzmPropertyTypeFloat},
    {80, -1, "BVHTriangleNode", nullptr, 1, eOzmPropertyTypeInt32},
    {81, -1, "BVHTriangleLeafNode", nullptr, 1, eOzmPropertyTypeInt32},
    {82, -1, "BVHTrianglePrimitiveList", nullptr, 1, eOzmPropertyTypeInt32},
    {83, -1, "BVHTriangleBBMin", nullptr, 3, eOzmPropertyTypeFloat},
    {84, -1, "BVHTriangleBBMax", nullptr, 3, eOzmPropertyTypeFloat},
    {85, -1, "BVHPolygonNode", nullptr, 1, eOzmPropertyTypeInt32},
    {86, -1, "BVHPolygonLeafNode", nullptr, 1, eOzmPropertyTypeInt32},
    {87, -1, "BVHPolygonPrimitiveList", nullptr, 1, eOzmPropertyTypeInt32},
    {88, -1, "BVHPolygonBBMin", nullptr, 3, eOzmPropertyTypeFloat},
    {89, -1, "BVHPolygonBBMax", nullptr, 3, eOzmPropertyTypeFloat},
    {90, -1, "BVHCellConnectionNode", nullptr, 1, eOzmPropertyTypeInt32},
    {91, -1, "BVHCellConnectionLeafNode", nullptr, 1, eOzmPropertyTypeInt32},
    {92, -1, "BVHCellConnectionPrimitiveList", nullptr, 1, eOzmPropertyTypeInt32},
    {93, -1, "BVHCellConnectionBBMin", nullptr, 3, eOzmPropertyTypeFloat},
    {94, -1, "BVHCellConnectionBBMax", nullptr, 3, eOzmPropertyTypeFloat},
    {95, -1, "BVHTetrahedronNode", nullptr, 1, eOzmPropertyTypeInt32},
    {96, -1, "BVHTetrahedronLeafNode", nullptr, 1, eOzmPropertyTypeInt32},
    {97, -1, "BVHTetrahedronPrimitiveList", nullptr, 1, eOzmPropertyTypeInt32},
    {98, -1, "BVHTetrahedronBBMin", nullptr, 3, eOzmPropertyTypeFloat},
    {99, -1, "BVHTetrahedronBBMax", nullptr, 3, eOzmPropertyTypeFloat},
    {100, -1, "BVHCellCenterNode", nullptr, 1, eOzmPropertyTypeInt32},
    {101, -1, "BVHCellCenterLeafNode", nullptr, 1, eOzmPropertyTypeInt32},
    {102, -1, "BVHCellCenterPrimitiveList", nullptr, 1, eOzmPropertyTypeInt32},
    {103, -1, "BVHCellCenterBBMin", nullptr, 3, eOzmPropertyTypeFloat},
    {104, -1, "BVHCellCenterBBMax", nullptr, 3, eOzmPropertyTypeFloat},
    {105, -1, "BVHCellNode", nullptr, 1, eOzmPropertyTypeInt32},
    {106, -1, "BVHCellLeafNode", nullptr, 1, eOzmPropertyTypeInt32},
    {107, -1, "BVHCellPrimitiveList", nullptr, 1, eOzmPropertyTypeInt32},
    {108, -1, "BVHCellBBMin", nullptr, 3, eOzmPropertyTypeFloat},
    {109, -1, "BVHCellBBMax", nullptr, 3, eOzmPropertyTypeFloat},
    {110, -1, "VertexToPointIndexAndCount", nullptr, 2, eOzmPropertyTypeInt32},
    {111, -1, "VertexToPoint", nullptr, 1, eOzmPropertyTypeInt32},
    {112, -1, "VertexToLineIndexAndCount", nullptr, 2, eOzmPropertyTypeInt32},
    {113, -1, "VertexToLine", nullptr, 1, eOzmPropertyTypeInt32},
    {114, -1, "VertexToPolylineIndexAndCount", nullptr, 2, eOzmPropertyTypeInt32},
    {115, -1, "VertexToPolyline", nullptr, 1, eOzmPropertyTypeInt32},
    {116, -1, "VertexToTriangleIndexAndCount", nullptr, 2, eOzmPropertyTypeInt32},
    {117, -1, "VertexToTriangle", nullptr, 1, eOzmPropertyTypeInt32},
    {118, -1, "VertexToPolygonIndexAndCount", nullptr, 2, eOzmPropertyTypeInt32},
    {119, -1, "VertexToPolygon", nullptr, 1, eOzmPropertyTypeInt32},
    {120, -1, "VertexToTetrahedronIndexAndCount", nullptr, 2, eOzmPropertyTypeInt32},
    {121, -1, "VertexToTetrahedron", nullptr, 1, eOzmPropertyTypeInt32},
    {122, -1, "VertexToPolyhedronIndexAndCount", nullptr, 2, eOzmPropertyTypeInt32},
    {123, -1, "VertexToPolyhedron", nullptr, 1, eOzmPropertyTypeInt32},
    {124, -1, "PointToVertexIndexAndCount", nullptr, 2, eOzmPropertyTypeInt32},
    {125, -1, "PointToVertex", nullptr, 1, eOzmPropertyTypeInt32},
    {126, -1, "LineToVertexIndexAndCount", nullptr, 2, eOzmPropertyTypeInt32},
    {127, -1, "LineToVertex", nullptr, 1, eOzmPropertyTypeInt32},
    {128, -1, "PolylineToVertexIndexAndCount", nullptr, 2, eOzmPropertyTypeInt32},
    {129, -1, "PolylineToVertex", nullptr, 1, eOzmPropertyTypeInt32},
    {130, -1, "TriangleToVertexIndexAndCount", nullptr, 2, eOzmPropertyTypeInt32},
    {131, -1, "TriangleToVertex", nullptr, 1, eOzmPropertyTypeInt32},
    {132, -1, "PolygonToVertexIndexAndCount", nullptr, 2, eOzmPropertyTypeInt32},
    {133, -1, "PolygonToVertex", nullptr, 1, eOzmPropertyTypeInt32},
    {134, -1, "TetrahedronToVertexIndexAndCount", nullptr, 2, eOzmPropertyTypeInt32},
    {135, -1, "TetrahedronToVertex", nullptr, 1, eOzmPropertyTypeInt32},
    {136, -1, "PolyhedronToVertexIndexAndCount", nullptr, 2, eOzmPropertyTypeInt32},
    {137, -1, "PolyhedronToVertex", nullptr, 1, eOzmPropertyTypeInt32},
    {138, -1, "VertexToVertexIndexAndCount", nullptr, 2, eOzmPropertyTypeInt32},
    {139, -1, "VertexToVertex", nullptr, 1, eOzmPropertyTypeInt32},
    {140, -1, "LineToLineIndexAndCount", nullptr, 2, eOzmPropertyTypeInt32},
    {141, -1, "LineToLine", nullptr, 1, eOzmPropertyTypeInt32},
    {142, -1, "PolylineToPolylineIndexAndCount", nullptr, 2, eOzmPropertyTypeInt32},
    {143, -1, "PolylineToPolyline", nullptr, 1, eOzmPropertyTypeInt32},
    {144, -1, "TriangleToTriangleIndexAndCount", nullptr, 2, eOzmPropertyTypeInt32},
    {145, -1, "TriangleToTriangle", nullptr, 1, eOzmPropertyTypeInt32},
    {146, -1, "PolygonToPolygonIndexAndCount", nullptr, 2, eOzmPropertyTypeInt32},
    {147, -1, "PolygonToPolygon", nullptr, 1, eOzmPropertyTypeInt32},
    {148, -1, "TetrahedronToTetrahedronIndexAndCount", nullptr, 2, eOzmPropertyTypeInt32},
    {149, -1, "TetrahedronToTetrahedron", nullptr, 1, eOzmPropertyTypeInt32},
    {150, -1, "PolyhedronToPolyhedronIndexAndCount", nullptr, 2, eOzmPropertyTypeInt32},
    {151, -1, "PolyhedronToPolyhedron", nullptr, 1, eOzmPropertyTypeInt32},
    {152, -1, "PolyhedronToPolygonIndexAndCount", nullptr, 2, eOzmPropertyTypeInt32},
    {153, -1, "PolyhedronToPolygon", nullptr, 1, eOzmPropertyTypeInt32},
    {154, -1, "PolygonToPolyhedronIndexAndCount", nullptr, 2, eOzmPropertyTypeInt32},
    {155, -1, "PolygonToPolyhedron", nullptr, 1, eOzmPropertyTypeInt32},
    {156, -1, "PolygonToConnectionIndexAndCount", nullptr, 2, eOzmPropertyTypeInt32},
    {157, -1, "PolygonToConnection", nullptr, 1, eOzmPropertyTypeInt32},
    {158, -1, "ConnectionToPolygonIndexAndCount", nullptr, 2, eOzmPropertyTypeInt32},
    {159, -1, "ConnectionToPolygon", nullptr, 1, eOzmPropertyTypeInt32},
    {160, -1, "PolyhedronToConnectionIndexAndCount", nullptr, 2, eOzmPropertyTypeInt32},
    {161, -1, "PolyhedronToConnection", nullptr, 1, eOzmPropertyTypeInt32},
    {162, -1, "ConnectionToPolyhedronIndexAndCount", nullptr, 2, eOzmPropertyTypeInt32},
    {163, -1, "ConnectionToPolyhedron", nullptr, 1, eOzmPropertyTypeInt32},
    {164, -1, "CubeGridFaceFaults", nullptr, 1, eOzmPropertyTypeUInt8},
    {165, -1, "CubeGridFaceWindings", nullptr, 1, eOzmPropertyTypeUInt8},
    {166, -1, "PolyhedronPerPolygon", nullptr, 2, eOzmPropertyTypeInt32},
    {167, -1, "PolygonIsZeroVolume", nullptr, 1, eOzmPropertyTypeBool},
    {168, -1, "PolyhedronPolygonIsOutwardsFake", nullptr, 1, eOzmPropertyTypeBool},
    {169, -1, "PolyhedronPolygonIsOutwards", nullptr, 1, eOzmPropertyTypeBool},
    {170, 157, "VertexValue", "Vertex1_0-------", 1, eOzmPropertyTypeFloat},
    {171, 158, "VertexFilter", "Vertex1_1-------", 1, eOzmPropertyTypeBool},
    {172, 167, "VertexRGBColor", "Vertex3_0-------", 3, eOzmPropertyTypeFloat},
    {173, 173, "VertexRGBAColor", "Vertex4_0-------", 4, eOzmPropertyTypeFloat},
    {174, 177, "PointValue", "Point1_0--------", 1, eOzmPropertyTypeFloat},
    {175, 178, "PointFilter", "Point1_1--------", 1, eOzmPropertyTypeBool},
    {176, 189, "PointRGBColor", "Point3_0--------", 3, eOzmPropertyTypeFloat},
    {177, 193, "PointRGBAColor", "Point4_0--------", 4, eOzmPropertyTypeFloat},
    {178, 197, "LineValue", "Line1_0---------", 1, eOzmPropertyTypeFloat},
    {179, 198, "LineFilter", "Line1_1---------", 1, eOzmPropertyTypeBool},
    {180, 207, "LineRGBColor", "Line3_0---------", 3, eOzmPropertyTypeFloat},
    {181, 211, "LineRGBAColor", "Line4_0---------", 4, eOzmPropertyTypeFloat},
    {182, 215, "PolylineValue", "Polyline1_0-----", 1, eOzmPropertyTypeFloat},
    {183, 216, "PolylineFilter", "Polyline1_1-----", 1, eOzmPropertyTypeBool},
    {184, 225, "PolylineRGBColor", "Polyline3_0-----", 3, eOzmPropertyTypeFloat},
    {185, 229, "PolylineRGBAColor", "Polyline4_0-----", 4, eOzmPropertyTypeFloat},
    {186, 233, "TriangleValue", "Tri1_0----------", 1, eOzmPropertyTypeFloat},
    {187, 234, "TriangleFilter", "Tri1_1----------", 1, eOzmPropertyTypeBool},
    {188, 243, "TriangleRGBColor", "Tri3_0----------", 3, eOzmPropertyTypeFloat},
    {189, 247, "TriangleRGBAColor", "Tri4_0----------", 4, eOzmPropertyTypeFloat},
    {190, 251, "PolygonValue", "Poly1_0---------", 1, eOzmPropertyTypeFloat},
    {191, 252, "PolygonFilter", "Poly1_1---------", 1, eOzmPropertyTypeBool},
    {192, 261, "PolygonRGBColor", "Poly3_0---------", 3, eOzmPropertyTypeFloat},
    {193, 265, "PolygonRGBAColor", "Poly4_0---------", 4, eOzmPropertyTypeFloat},
    {194, 269, "GisPolygonValue", "GisPoly1_0------", 1, eOzmPropertyTypeFloat},
    {195, 270, "GisPolygonFilter", "GisPoly1_1------", 1, eOzmPropertyTypeBool},
    {196, 279, "GisPolygonRGBColor", "GisPoly3_0------", 3, eOzmPropertyTypeFloat},
    {197, 283, "GisPolygonRGBAColor", "GisPoly4_0------", 4, eOzmPropertyTypeFloat},
    {198, 287, "TetrahedronValue", "Tetrahedron1_0--", 1, eOzmPropertyTypeFloat},
    {199, 288, "TetrahedronFilter", "Tetrahedron1_1--", 1, eOzmPropertyTypeBool},
    {200, 298, "TetrahedronRGBColor", "Tetrahedron3_0--", 3, eOzmPropertyTypeFloat},
    {201, 302, "TetrahedronRGBAColor", "Tetrahedron4_0--", 4, eOzmPropertyTypeFloat},
    {202, 306, "PolyhedronValue", "Polyhedron1_0---", 1, eOzmPropertyTypeFloat},
    {203, 307, "PolyhedronFilter", "Polyhedron1_1---", 1, eOzmPropertyTypeBool},
    {204, 313, "PolyhedronAffinityFilter", "Polyhedron1_7---", 1, eOzmPropertyTypeBool},
    {205, 318, "PolyhedronRGBColor", "Polyhedron3_0---", 3, eOzmPropertyTypeFloat},
    {206, 322, "PolyhedronRGBAColor", "Polyhedron4_0---", 4, eOzmPropertyTypeFloat},
    {207, 326, "CellConnectionLineValue", "CellConnLine1_0-", 1, eOzmPropertyTypeFloat},
    {208, 327, "CellConnectionLineFilter", "CellConnLine1_1-", 1, eOzmPropertyTypeBool},
    {209, 336, "CellConnectionLineRGBColor", "CellConnLine3_0-", 3, eOzmPropertyTypeFloat},
    {210, 340, "CellConnectionLineRGBAColor", "CellConnLine4_0-", 4, eOzmPropertyTypeFloat},
    {211, 344, "CellConnectionFaceValue", "CellConnPoly1_0-", 1, eOzmPropertyTypeFloat},
    {212, 345, "CellConnectionFaceFilter", "CellConnPoly1_1-", 1, eOzmPropertyTypeBool},
    {213, 354, "CellConnectionFaceRGBColor", "CellConnPoly3_0-", 3, eOzmPropertyTypeFloat},
    {214, 358, "CellConnectionFaceRGBAColor", "CellConnPoly4_0-", 4, eOzmPropertyTypeFloat},
    {215, -1, "SplineCurveValue", nullptr, 1, eOzmPropertyTypeFloat},
    {216, -1, "SplineCurveFilter", nullptr, 1, eOzmPropertyTypeBool},
    {217, -1, "SplineCurveRGBColor", nullptr, 3, eOzmPropertyTypeFloat},
    {218, -1, "SplineCurveRGBAColor", nullptr, 4, eOzmPropertyTypeFloat},
    {219, -1, "SplineSurfaceValue", nullptr, 1, eOzmPropertyTypeFloat},
    {220, -1, "SplineSurfaceFilter", nullptr, 1, eOzmPropertyTypeBool},
    {221, -1, "SplineSurfaceRGBColor", nullptr, 3, eOzmPropertyTypeFloat},
    {222, -1, "SplineSurfaceRGBAColor", nullptr, 4, eOzmPropertyTypeFloat},
    {223, 179, "PointShapeScalarScale", "Point1_2--------", 1, eOzmPropertyTypeFloat},
    {224, 190, "PointShapeDirection", "Point3_1--------", 3, eOzmPropertyTypeFloat},
    {225, 191, "PointShapeGlobalScale", "Point3_2--------", 3, eOzmPropertyTypeFloat},
    {226, 192, "PointShapeLocalScale", "Point3_3--------", 3, eOzmPropertyTypeFloat},
    {227, 18, "SurfaceScalarTexture", "Texture1_0------", 1, eOzmPropertyTypeUInt8},
    {228, 19, "SurfaceRGBTexture", "Texture3_0------", 3, eOzmPropertyTypeUInt8},
    {229, 20, "SurfaceRGBATexture", "Texture4_0------", 4, eOzmPropertyTypeUInt8},
};

// The roles of one shape type; the maps hold indexes into the list.
struct TypeRoles_s
{
  OzmGrowingList_tc<OzmKnownShapePropertyDataRole_s> lcRoles{"OzmKnownShapePropertyDataRoles_c type roles"};
  OzmHashTable_tc<uint64_t, int32_t> oTags;
  OzmHashTable_tc<uint32_t, int32_t> oSlots;
};

// Process-wide tables; see the header for who writes them when.
struct Tables_s
{
  Tables_s() { ClearSlots(); }
  ~Tables_s() { ClearTypes(); }

  void ClearSlots()
  {
    for (int32_t &n : anSlots)
      n = -1;
  }
  void ClearTypes()
  {
    for (std::unique_ptr<TypeRoles_s> &p : apTypes)
      p.reset();
  }

  OzmKnownShapePropertyDataRoles_c *pInstance = nullptr;
  OzmHashTable_tc<uint64_t, int32_t> oNames; // name hash -> role id
  OzmHashTable_tc<uint64_t, int32_t> oTags;  // tag hash -> role id
  int32_t anSlots[OzmKnownShapePropertyDataRoles_c::c_nSlotCount];
  std::unique_ptr<TypeRoles_s> apTypes[OZMOBJTYPE_CAPACITY];
};

Tables_s &Tables()
{
  static Tables_s s_oTables;
  return s_oTables;
}

template <typename Key_t> void Put(OzmHashTable_tc<Key_t, int32_t> &rTable, Key_t key, int32_t nValue)
{
  typename OzmHashTable_tc<Key_t, int32_t>::Entry_s *pEntry = nullptr;
  if (!rTable.Insert({key, nValue}, &pEntry)) pEntry->value = nValue;
}

template <typename Key_t> int32_t Get(const OzmHashTable_tc<Key_t, int32_t> &rTable, Key_t key)
{
  const auto *pEntry = rTable.Find(key);
  return pEntry ? pEntry->value : -1;
}

const OzmKnownShapePropertyDataRole_s *Role(int32_t nRoleID)
{
  const OzmKnownShapePropertyDataRoles_c *pInstance = Tables().pInstance;
  if (!pInstance || nRoleID < 0 || nRoleID >= OzmKnownShapePropertyDataRoles_c::c_nRoleCount) return nullptr;
  return &pInstance->GetRole(nRoleID);
}

const char *NameOf(const OzmKnownShapePropertyDataRole_s *pRole)
{
  return pRole ? pRole->cName.GetNonNullBuffer() : nullptr;
}

const OzmKnownShapePropertyDataRole_s *TypeRole(uint16_t uShapeTypeID, int32_t nIndex)
{
  const TypeRoles_s *pType =
      uShapeTypeID < OZMOBJTYPE_CAPACITY ? Tables().apTypes[uShapeTypeID].get() : nullptr;
  if (!pType || nIndex < 0) return nullptr;
  return &pType->lcRoles[nIndex];
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// The catalogue

OzmKnownShapePropertyDataRoles_c::OzmKnownShapePropertyDataRoles_c() = default;
OzmKnownShapePropertyDataRoles_c::~OzmKnownShapePropertyDataRoles_c() = default;

OzmKnownShapePropertyDataRoles_c *OzmKnownShapePropertyDataRoles_c::GetInstance()
{
  return Tables().pInstance;
}

OzmKnownShapePropertyDataRoles_c *OzmKnownShapePropertyDataRoles_c::CreateInstance()
{
  Tables_s &rTables = Tables();
  if (rTables.pInstance) return rTables.pInstance;
  OzmKnownShapePropertyDataRoles_c *pInstance = new OzmKnownShapePropertyDataRoles_c();
  rTables.pInstance = pInstance;
  pInstance->cKnownShapePropertyTypeQuery = -1;
  pInstance->RegisterAllRoles();
  return pInstance;
}

void OzmKnownShapePropertyDataRoles_c::DestroyInstance()
{
  Tables_s &rTables = Tables();
  OzmKnownShapePropertyDataRoles_c *pInstance = rTables.pInstance;
  rTables.pInstance = nullptr;
  rTables.oNames.Reset(0);
  rTables.oTags.Reset(0);
  rTables.ClearSlots();
  rTables.ClearTypes();
  delete pInstance;
}

void OzmKnownShapePropertyDataRoles_c::RegisterAllRoles()
{
  Tables_s &rTables = Tables();
  rTables.ClearSlots();
  for (const RoleRow_s &r : kRoles) {
    OzmKnownShapePropertyDataRole_s &rRole = m_acRoles[r.nRoleID];
    rRole.nRoleID = r.nRoleID;
    rRole.nSlot = r.nSlot;
    rRole.cName.Assign(r.szName);
    rRole.szTag = r.szTag;
    rRole.nComponentCount = r.nComponentCount;
    rRole.eElementType = r.eElementType;
    Put(rTables.oNames, OzmASCII_Hash64(r.szName), r.nRoleID);
    if (!r.szTag) continue;
    Put(rTables.oTags, OzmASCII_Hash64(r.szTag), r.nRoleID);
    if (r.nSlot >= 0 && r.nSlot < c_nSlotCount) rTables.anSlots[r.nSlot] = r.nRoleID;
  }
}

void OzmKnownShapePropertyDataRoles_c::UpdateInternalData()
{
  if (cKnownShapePropertyTypeQuery != -1) {
    const char *szName = GetRoleName(cKnownShapePropertyTypeQuery);
    cKnownShapePropertyDataRoleResponse.Assign(szName ? szName : "");
    cKnownShapePropertyTypeQuery = -1;
  }
  if (!cKnownShapePropertyDataRoleQuery.IsEmpty()) {
    cKnownShapePropertyTypeResponse = FindRoleByName(cKnownShapePropertyDataRoleQuery.GetNonNullBuffer());
    cKnownShapePropertyDataRoleQuery.Clear();
  }
}

// ---------------------------------------------------------------------------------------------------
// Look-ups

const char *OzmKnownShapePropertyDataRoles_c::GetRoleName(int32_t nRoleID)
{
  return NameOf(Role(nRoleID));
}

const char *OzmKnownShapePropertyDataRoles_c::GetRoleNameBySlot(int32_t nSlot)
{
  if (nSlot < 0 || nSlot >= c_nSlotCount) return nullptr;
  return NameOf(Role(Tables().anSlots[nSlot]));
}

int32_t OzmKnownShapePropertyDataRoles_c::FindRoleByName(const char *szName)
{
  const int32_t nRoleID = Get(Tables().oNames, OzmASCII_Hash64(szName));
  return nRoleID < 0 ? c_nNoRole : nRoleID;
}

int32_t OzmKnownShapePropertyDataRoles_c::FindRoleByTag(const char *szTag)
{
  const int32_t nRoleID = Get(Tables().oTags, OzmASCII_Hash64(szTag));
  return nRoleID < 0 ? c_nNoRole : nRoleID;
}

const char *OzmKnownShapePropertyDataRoles_c::GetRoleNameByTag(const char *szTag)
{
  return NameOf(Role(Get(Tables().oTags, OzmASCII_Hash64(szTag))));
}

void OzmKnownShapePropertyDataRoles_c::GetRoleTypeAndCount(int32_t nRoleID, int32_t *peElementType,
                                                           int32_t *pnComponentCount)
{
  const OzmKnownShapePropertyDataRole_s *pRole = Role(nRoleID);
  *peElementType = pRole ? pRole->eElementType : eOzmPropertyTypeFloat;
  *pnComponentCount = pRole ? pRole->nComponentCount : 1;
}

void OzmKnownShapePropertyDataRoles_c::GetRoleTypeAndCountByName(const char *szName, int32_t *peElementType,
                                                                 int32_t *pnComponentCount)
{
  GetRoleTypeAndCount(FindRoleByName(szName), peElementType, pnComponentCount);
}

void OzmKnownShapePropertyDataRoles_c::RegisterRole(uint16_t uShapeTypeID, int32_t nSlot, const char *szName,
                                                    const char *szTag, int32_t nComponentCount,
                                                    int32_t eElementType)
{
  if (uShapeTypeID >= OZMOBJTYPE_CAPACITY) return;
  std::unique_ptr<TypeRoles_s> &rpType = Tables().apTypes[uShapeTypeID];
  if (!rpType) {
    rpType = std::make_unique<TypeRoles_s>();
    rpType->lcRoles.Reserve(8);
  }
  TypeRoles_s *pType = rpType.get();
  OzmKnownShapePropertyDataRole_s *pRole = pType->lcRoles.AddNew();
  pRole->nRoleID = -1;
  pRole->nSlot = nSlot;
  pRole->cName.Assign(szName);
  pRole->szTag = szTag;
  pRole->nComponentCount = nComponentCount;
  pRole->eElementType = eElementType;
  const int32_t nIndex = pType->lcRoles.GetCount() - 1;
  if (szTag) Put(pType->oTags, OzmASCII_Hash64(szTag), nIndex);
  if (nSlot >= 0) Put(pType->oSlots, (uint32_t)nSlot, nIndex);
}

const char *OzmKnownShapePropertyDataRoles_c::GetRoleNameForTypeAndSlot(uint16_t uShapeTypeID, int32_t nSlot)
{
  const TypeRoles_s *pType =
      uShapeTypeID < OZMOBJTYPE_CAPACITY ? Tables().apTypes[uShapeTypeID].get() : nullptr;
  if (pType && nSlot >= 0) {
    if (const OzmKnownShapePropertyDataRole_s *pRole =
            TypeRole(uShapeTypeID, Get(pType->oSlots, (uint32_t)nSlot)))
      return NameOf(pRole);
  }
  return GetRoleNameBySlot(nSlot);
}

const char *OzmKnownShapePropertyDataRoles_c::GetRoleNameForTypeAndTag(uint16_t uShapeTypeID,
                                                                       const char *szTag)
{
  const TypeRoles_s *pType =
      uShapeTypeID < OZMOBJTYPE_CAPACITY ? Tables().apTypes[uShapeTypeID].get() : nullptr;
  if (pType) {
    if (const OzmKnownShapePropertyDataRole_s *pRole =
            TypeRole(uShapeTypeID, Get(pType->oTags, OzmASCII_Hash64(szTag))))
      return NameOf(pRole);
  }
  return GetRoleNameByTag(szTag);
}

// ---------------------------------------------------------------------------------------------------
// Registration

namespace {

uint16_t g_uKnownShapePropertyTypeID = 0;

// Rebuilt from the catalogue's records at each registration.
OzmEnumValueListOzmObjTypeContext_c &KnownShapePropertyTypeContext()
{
  static OzmEnumValueListOzmObjTypeContext_c s_oContext;
  return s_oContext;
}

} // namespace

void OzmKnownShapePropertyDataRoles_RegisterTypes()
{
  OzmShapePropertyTypeInclNone_Register();
  OzmKnownShapePropertyDataRoles_c *pCatalogue = OzmKnownShapePropertyDataRoles_c::CreateInstance();
  OzmEnumValueListOzmObjTypeContext_c &rContext = KnownShapePropertyTypeContext();
  rContext.cValueList.Clear();
  for (int32_t i = 0; i < OzmKnownShapePropertyDataRoles_c::c_nRoleCount; ++i) {
    if (i == OzmKnownShapePropertyDataRoles_c::c_nUnpublishedRole) continue;
    const char *szName = pCatalogue->GetRole(i).cName.GetNonNullBuffer();
    rContext.AddEnumValue(nullptr, i, szName, szName, "", 0, nullptr);
  }
  rContext.AddEnumValue(nullptr, OzmKnownShapePropertyDataRoles_c::c_nNoRole, "None", "None", "", 0, nullptr);
  g_uKnownShapePropertyTypeID = OzmObjType_Register(
      "OzmKnownShapePropertyType", "OzmEnum32", 4, "Known shape property type", "Known shape property types",
      "This enumerator lists the pre-defined known shape properties", "", &rContext);
}

void OzmKnownShapePropertyDataRoles_UnregisterTypes()
{
  if (g_uKnownShapePropertyTypeID) OzmObjType_Unregister(&g_uKnownShapePropertyTypeID, 0);
  OzmKnownShapePropertyDataRoles_c::DestroyInstance();
  OzmShapePropertyTypeInclNone_Unregister();
}
