#version 420 compatibility
// A 2D texture into a 2D target.
uniform sampler2D SampleTex;
in vec3 vTexCoord;

void main()
{
  gl_FragColor = texture(SampleTex, vTexCoord.xy);
}
