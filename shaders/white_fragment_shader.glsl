#version 420 compatibility
// Occlusion pass: every covered pixel white.
in vec3 vViewPosition;

void main()
{
  gl_FragColor = vec4(1.0);
}
