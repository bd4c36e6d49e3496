#pragma once
// Normals and centres of shape data: "VertexNormal", "TriangleNormal" and "PolygonNormal" (Float x3), the
// normal and centre of a polygon, the centre of a polyline and the vertex centre of a polyhedron, and the
// doubling of the vertices for two-sided surfaces.

#include "0_BasicTypes/OzmShapeDataTrace.h"

#include <cstdint>
#include <utility>
#include <vector>

class OzmShapeDataBase_c;

// Area-weighted sums of the triangle and polygon-triangle normals per vertex, normalised (an unused vertex
// gets (1, 0, 0)). With isOnlyIfMissing a record that has elements stays.
void OzmShapeData_ComputeVertexNormals(OzmShapeDataBase_c *pData, bool isOnlyIfMissing);
// The normalised normal of every triangle (layouts None and Points), (0, 0, 0) for a degenerate one.
void OzmShapeData_ComputeTriangleNormals(OzmShapeDataBase_c *pData, bool isOnlyIfMissing);
// The polygon normal of every polygon, (0, 0, 0) without triangles; with isOnlyIfMissing a record of the
// polygon count stays.
void OzmShapeData_ComputePolygonNormals(OzmShapeDataBase_c *pData, bool isOnlyIfMissing);
void OzmShapeData_RemoveNormals(OzmShapeDataBase_c *pData);

// The following need the locked primitive data.
// The normalised sum of the polygon's triangle normals; false (output untouched) without triangles.
bool OzmShapeData_GetPolygonNormal(OzmShapeDataBase_c *pData, double *prOut, int32_t nPolygon);
// The area-weighted centre of the polygon's triangles, or the mean of its distinct corners (5e-6 per axis)
// when the area vanishes; false (output untouched) without triangles.
bool OzmShapeData_GetPolygonCenter(OzmShapeDataBase_c *pData, double *prOut, int32_t nPolygon);
// The length-weighted centre of the segments; (0, 0, 0) without length.
void OzmShapeData_GetPolylineCenter(OzmShapeDataBase_c *pData, double *prOut, int32_t nPolyline);
// The mean of the distinct vertices of the faces' triangles; false and (0, 0, 0) without any.
bool OzmShapeData_GetPolyhedronVertexCenter(OzmShapeDataBase_c *pData, double *prOut, int32_t nPolyhedron);

// The centre of GIS polygon i over the triangles its tessellation listed in the shape data (as for
// polygons); false (output untouched) without triangles.
bool OzmShapeData_GetGisPolygonCenter(OzmShapeDataBase_c *pData, double *prOut, int32_t nGisPolygon);

// One frame of a swept path: position, radial axes, direction, the two vectors whose cross product is the
// normal of the ring's plane, a keep flag, a score and the radius.
struct OzmPathFrame_s
{
  double arP[3], arU[3], arV[3], arT[3], arA[3], arB[3];
  int32_t nKeep;
  float rScore;
  float rRadius;
};
static_assert(sizeof(OzmPathFrame_s) == 160);

// A ring of ceil(rSides) sides around every frame (twisted by rTwist per frame from rStartAngle), joined
// frame to frame by triangles and/or lines, with caps on the first and last frame when asked; positions
// are multiplied by the scale. Writes "Vertex", "Triangle" and "Line" from count 0, without welding. A
// side count of exactly 2 makes a two-sided ribbon (the second side on vertices of its own).
void OzmShapeData_SweepRing(OzmShapeDataBase_c *pData, const OzmPathFrame_s *pFrames, int32_t nFrames,
                            float rSides, float rStartAngle, bool isCaps, float rTwist, bool isTriangles,
                            bool isLines, const double *prScale);

// Appends a copy of every vertex (and of "VertexUVW" when it has elements); answers the old vertex count.
int32_t OzmShapeData_DuplicateVertices(OzmShapeDataBase_c *pData);

// values[index] counted in a list of (value, count) pairs: its pair's count grows, or (value, 1) is
// appended. Nothing without values.
void OzmShapeData_AddValueOccurrence(std::vector<std::pair<double, int32_t>> *pList, const double *prValues,
                                     int32_t nIndex);
// The intersection's nearest vertex becomes nVertex when its screen distance (width 1) is below the pick
// distance and not larger than that of the current nearest vertex (ties go to the later vertex). Nothing
// without positions.
void OzmShapeData_UpdateNearestVertex(const OzmTraceContext_c &rContext, const double *prVertices,
                                      int32_t nVertices, OzmIntersection_c *pIntersection, int32_t nVertex,
                                      const double *prPosition);
