#version 420 compatibility
// Draws a colour image over the target, blended by its alpha.
uniform sampler2D SampleTexColor;
in vec2 vTexCoord;

void main()
{
  gl_FragColor = texture(SampleTexColor, vTexCoord);
}
