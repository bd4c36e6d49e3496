#version 420 compatibility
// Screen passes: a quad with its texture coordinate.
out vec2 vTexCoord;

void main()
{
  vTexCoord = gl_MultiTexCoord0.xy;
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
