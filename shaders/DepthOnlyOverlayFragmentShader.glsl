#version 420 compatibility
// Writes a depth image into the depth buffer.
uniform sampler2D SampleTexDepth;
in vec2 vTexCoord;

void main()
{
  gl_FragColor = vec4(0.0);
  gl_FragDepth = texture(SampleTexDepth, vTexCoord).r;
}
