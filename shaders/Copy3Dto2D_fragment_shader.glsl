#version 420 compatibility
// One slice of a 3D texture into a 2D target.
uniform sampler3D SampleTex;
in vec3 vTexCoord;

void main()
{
  gl_FragColor = texture(SampleTex, vTexCoord);
}
