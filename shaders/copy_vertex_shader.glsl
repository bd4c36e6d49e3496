#version 420 compatibility
// Copy passes: the texture coordinate addresses the source texture.
out vec3 vTexCoord;

void main()
{
  vTexCoord = gl_MultiTexCoord0.xyz;
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
