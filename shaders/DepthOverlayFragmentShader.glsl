#version 420 compatibility
// Composites a colour image with its depth.
uniform sampler2D SampleTexColor;
uniform sampler2D SampleTexDepth;
in vec2 vTexCoord;

void main()
{
  gl_FragColor = texture(SampleTexColor, vTexCoord);
  gl_FragDepth = texture(SampleTexDepth, vTexCoord).r;
}
