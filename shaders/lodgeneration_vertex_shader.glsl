#version 420 compatibility
// Full-screen pass over one slice of the target level; the texture coordinate addresses the source.
out vec3 vTexCoord;

void main()
{
  vTexCoord = gl_MultiTexCoord0.xyz;
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
