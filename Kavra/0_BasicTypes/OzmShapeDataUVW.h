#pragma once
// Texture coordinates per vertex from the vertex positions: every position is normalised through the
// value range of all vertices into [0, 1] per axis (a flat axis gives 0), then projected by the method,
// scaled and offset. The cylinder methods take the angle around the centre of the normalised box, so u
// spans the whole [0, 1] x scale + offset.
//
// Also here: the registration of the shape data enumerators (UVW generation method, supplementary data,
// IJK range modes).

#include <cstdint>

class OzmPropertyData_c;
class OzmShapeDataBase_c;

enum OzmUVWGenerationMethod : int32_t
{
  eOzmUVWGenerationMethodNone = 0,
  eOzmUVWGenerationMethodUVFromXY = 1,
  eOzmUVWGenerationMethodUVFromXZ = 2,
  eOzmUVWGenerationMethodUVFromYZ = 3,
  eOzmUVWGenerationMethodUVFromYX = 4,
  eOzmUVWGenerationMethodUVFromZX = 5,
  eOzmUVWGenerationMethodUVFromZY = 6,
  eOzmUVWGenerationMethodUVFromCylinderX = 7,
  eOzmUVWGenerationMethodUVFromCylinderY = 8,
  eOzmUVWGenerationMethodUVFromCylinderZ = 9,
  eOzmUVWGenerationMethodUVWFromXYZ = 10,
};

// The kernel of one method (1 to 10) from "Vertex" into "VertexUVW" (Double x3, one per vertex).
void OzmUVWGeneration_Run(int32_t eMethod, OzmPropertyData_c *pcVertex, OzmPropertyData_c *pcUVW,
                          const float *prScale, const float *prOffset);
// Gets or creates "Vertex" and "VertexUVW" and runs the method's kernel; method 0 does nothing. A method
// outside 0 to 10 (it comes from a shape's settings) changes nothing, is logged and answers false.
bool OzmShapeData_GenerateUVW(OzmShapeDataBase_c *pData, int32_t eMethod, const float *prScale,
                              const float *prOffset);

void OzmShapeData_RegisterTypes();
void OzmShapeData_UnregisterTypes();
