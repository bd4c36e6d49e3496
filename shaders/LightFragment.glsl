// Lighting of one fragment: the render layer puts the generated light terms where the marker line stands
// and keeps the function with the lighting key. v is the view-space position, N the unit normal.
vec4 LightFragment(vec3 v, vec3 N, vec4 color, vec3 sceneColor, vec3 materialAmbient, vec3 materialDiffuse,
                   vec3 materialSpecular, float materialShininess)
{
// OzmLightingTerms
  vec3 rgb = sceneColor * color.rgb + ambient.rgb * materialAmbient * color.rgb +
             diffuse.rgb * materialDiffuse * color.rgb + specular.rgb * materialSpecular;
  return vec4(clamp(rgb, 0.0, 1.0), color.a);
}
