#version 420 compatibility
// Edge replication into the margin: along y, one component.
uniform sampler3D SampleTex;
uniform vec3 ValidSize; // texels holding data along x, y and z
in vec3 vTexCoord;

void main()
{
  vec3 vSize = vec3(textureSize(SampleTex, 0));
  vec3 vLast = (ValidSize - 0.5) / vSize;
  vec3 vCoord = vTexCoord;
  vCoord = mix(vCoord, min(vCoord, vLast), vec3(0.0, 1.0, 0.0));
  gl_FragColor = texture(SampleTex, vCoord).rrrr;
}
