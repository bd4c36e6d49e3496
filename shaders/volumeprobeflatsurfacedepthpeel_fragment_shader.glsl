#version 420 compatibility
// Depth peeling: keeps only what lies behind the previous layer's depth.
uniform sampler2D depthTexture;
in vec3 vViewPosition;

void main()
{
  if (gl_FragCoord.z <= texelFetch(depthTexture, ivec2(gl_FragCoord.xy), 0).r)
    discard;
  gl_FragColor = vec4(1.0);
}
