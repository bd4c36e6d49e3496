#version 420 compatibility
// The engine's common uniform block (binding point 0, std140, 1632 bytes).
struct OzmLight
{
  vec4 ambient;
  vec4 diffuse;
  vec4 specular;
  vec4 position;
  vec4 spotDirection;
  vec4 spot;
  vec4 attenuation;
  vec4 reserved;
};
layout(std140, binding = 0) uniform OzmCommonBlock
{
  OzmLight lights[8];
  vec4 lightModelAmbient;
  vec4 material[12];
  vec4 clipPlanes[6];
  mat4 P;
  mat4 MV;
  mat4 MVP;
  mat4 MVI;
  vec4 N0;
  vec4 N1;
  float N2;
};

// Positions through the engine's matrices (row-vector storage read as column-major: MVP * p).
out vec3 vViewPosition;

void main()
{
  vViewPosition = (MV * gl_Vertex).xyz;
  gl_Position = MVP * gl_Vertex;
}
