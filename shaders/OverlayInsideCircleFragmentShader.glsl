#version 420 compatibility
// The magnifier's lens: the image inside a circle (centre xy and radius z in pixels), nothing outside.
uniform sampler2D SampleTexColor;
uniform vec3 cCircle;
in vec3 vTexCoord;

void main()
{
  if (distance(gl_FragCoord.xy, cCircle.xy) > cCircle.z)
    discard;
  gl_FragColor = texture(SampleTexColor, vTexCoord.xy);
}
