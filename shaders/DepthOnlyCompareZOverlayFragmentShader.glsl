#version 420 compatibility
// Writes a depth image where it lies behind a second depth image.
uniform sampler2D SampleTexDepth;
uniform sampler2D SampleTexDepth2;
in vec2 vTexCoord;

void main()
{
  float z = texture(SampleTexDepth, vTexCoord).r;
  if (z <= texture(SampleTexDepth2, vTexCoord).r)
    discard;
  gl_FragColor = vec4(0.0);
  gl_FragDepth = z;
}
