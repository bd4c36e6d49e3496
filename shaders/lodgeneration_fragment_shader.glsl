#version 420 compatibility
// One texel of the next level: the mean of the 2 x 2 x 2 source texels it covers.
uniform sampler3D SampleTex;
in vec3 vTexCoord;

void main()
{
  vec3 vTexel = 1.0 / vec3(textureSize(SampleTex, 0));
  vec4 vSum = vec4(0.0);
  for (int i = 0; i < 8; ++i) {
    vec3 vOffset = (vec3(i & 1, (i >> 1) & 1, (i >> 2) & 1) - 0.5) * vTexel;
    vSum += texture(SampleTex, vTexCoord + vOffset);
  }
  gl_FragColor = vSum * 0.125;
}
