#version 420 compatibility
// Copies a texture.
uniform sampler2D myTexture;
in vec2 vTexCoord;

void main()
{
  gl_FragColor = texture(myTexture, vTexCoord);
}
