#include "3_Rendering/OzmGLSLRender.h"

#include <GL/glew.h>

#include <cfloat>
#include <cstring>

namespace {

void Line(OzmGLSLShaderSource_c &r, const char *szText)
{
  static const char c_szSpaces[] =
      "                                                                                ";
  int32_t n = r.nIndentation;
  if (n > 80) n = 80;
  if (n > 0) r.Add(c_szSpaces, n);
  r.Add(szText);
}

bool AnyNonZero(const float *ar, int n)
{
  for (int i = 0; i < n; ++i)
    if (ar[i] != 0) return true;
  return false;
}

} // namespace

uint64_t OzmGLSL_AppendLightingTerms(OzmGLSLShaderSource_c &r, const OzmLightInfo_c *pLights, int32_t nLights,
                                     bool isDisableSpecular)
{
  Line(r, "vec4 ambient = vec4(0.0);\n");
  Line(r, "vec4 diffuse = vec4(0.0);\n");
  Line(r, "vec4 specular = vec4(0.0);\n");
  Line(r, "vec3 eye = normalize(-v);\n");
  uint64_t uKey = 0x4346851265342315ull;
  for (int32_t i = 0; i < nLights; ++i) {
    const OzmLightInfo_c &o = pLights[i];
    const bool isDirectional = o.adPosition[3] == 0;
    const bool isSpot = !isDirectional && o.rSpotCutoff <= 90;
    const bool isAmbient = AnyNonZero(o.arAmbient, 4);
    const bool isDiffuse = AnyNonZero(o.arDiffuse, 4);
    const bool isSpecular = AnyNonZero(o.arSpecular, 4) && !isDisableSpecular;
    if (!isAmbient && !isDiffuse && !isSpecular) continue;
    uKey = (uKey ^ 0x235097429357ull) * 0x214973209571ull;
    Line(r, "{\n");
    r.nIndentation += 2;
    char szLine[64];
    snprintf(szLine, sizeof szLine, "const int i =%d;\n", i);
    Line(r, szLine);
    if (isDiffuse || isSpecular) {
      if (!isDirectional) {
        Line(r, "vec3 VP = gl_LightSource[i].position.xyz - v;\n");
        Line(r, "float dd = dot(VP, VP);\n");
        Line(r, "float d = sqrt(dd);\n");
        Line(r, "VP = VP / d;\n");
        Line(r, "vec3 halfVector = normalize(VP + eye);\n");
        uKey ^= 0x9576093867ull;
      } else {
        Line(r, "vec3 VP = normalize(gl_LightSource[i].position.xyz);\n");
        Line(r, "vec3 halfVector = normalize(gl_LightSource[i].halfVector.xyz);\n");
        Line(r, "float d = 0.0, dd = 0.0;\n");
        uKey ^= 0x7803494234ull;
      }
    }
    if (isAmbient) uKey ^= 0x85745624725ull;
    if (isDiffuse || isSpecular) {
      Line(r, "float nDotVP = max(0.0, dot(N, VP));\n");
      uKey ^= 0x12948794235ull;
      if (isSpecular) {
        Line(r, "float nDotHV = max(0.0, dot(N, halfVector));\n");
        Line(r, "float pf = 0.0;\n");
        Line(r, "if(nDotVP > 0.0) pf = pow(nDotHV, materialShininess);\n");
        uKey ^= 0x435750665ull;
      }
    }
    if (o.rConstantAttenuation == 1 && o.rLinearAttenuation == 0 && o.rQuadraticAttenuation == 0) {
      Line(r, "float attenuation = 1.0;\n");
      uKey ^= 0x9728346554ull;
    } else {
      Line(r, "vec3 lightAttenuation = vec3(gl_LightSource[i].constantAttenuation, "
              "gl_LightSource[i].linearAttenuation, gl_LightSource[i].quadraticAttenuation);\n");
      Line(r, "float attenuation = dot(lightAttenuation, vec3(1.0, d, dd));\n");
      Line(r, "attenuation = 1.0 / attenuation;\n");
      uKey ^= 0x3409670945ull;
    }
    if (isSpot && (isDiffuse || isSpecular)) {
      Line(r, "float spotDot = dot(-VP, normalize(gl_LightSource[i].spotDirection));\n");
      Line(r, "float spotAttenuation = 0.0;\n");
      Line(r, "if(spotDot >= gl_LightSource[i].spotCosCutoff) spotAttenuation = pow(spotDot, "
              "gl_LightSource[i].spotExponent);\n");
      Line(r, "attenuation *= spotAttenuation;\n");
      uKey ^= 0x119548609458ull;
    }
    if (isAmbient) Line(r, "ambient  += gl_LightSource[i].ambient;\n");
    if (isDiffuse) Line(r, "diffuse  += gl_LightSource[i].diffuse * (nDotVP * attenuation);\n");
    if (isSpecular) Line(r, "specular += gl_LightSource[i].specular * (pf * attenuation);\n");
    r.nIndentation -= 2;
    Line(r, "}\n");
  }
  return uKey;
}

void OzmGL_GetValueScaleOffset(int32_t eFormat, const float arRange[2], bool hasNoValue, float rNoValue,
                               float &rScale, float &rOffset, float arNoValuePair[2],
                               float arNormalisedRange[2])
{
  arNoValuePair[0] = arNoValuePair[1] = rNoValue;
  rScale = 1;
  rOffset = 0;
  if (eFormat != 3) {
    rScale = arRange[1] - arRange[0];
    rOffset = arRange[0];
    if (hasNoValue && (eFormat == 1 || eFormat == 2)) {
      rScale *= eFormat == 1 ? 255.0f / 254.0f : 65535.0f / 65534.0f;
      arNoValuePair[1] = 1;
    }
  }
  arNormalisedRange[0] = (arRange[0] - rOffset) / rScale;
  arNormalisedRange[1] = (arRange[1] - rOffset) / rScale;
}

void OzmGL_SetDepthLayer(int32_t nLayer)
{
  const float e = FLT_EPSILON;
  switch (nLayer) {
  case 1:
    glDepthRange(e, 1);
    glPolygonOffset(0.5f, 0);
    break;
  case -1:
    glDepthRange(0, 1.0f - e);
    glPolygonOffset(0, 0);
    break;
  case 0:
    glDepthRange(0, 1);
    glPolygonOffset(0, 0);
    break;
  default:
    break;
  }
}

void OzmGLSL_MakeDitherTexels(uint8_t au[64])
{
  static const int c_an[4] = {0, 2, 3, 1};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      int nValue = 0;
      for (int b = 0; b < 3; ++b)
        nValue = 4 * nValue + c_an[2 * ((x >> b) & 1) + ((y >> b) & 1)];
      au[8 * y + x] = (uint8_t)(4 * nValue);
    }
}

void OzmGLSL_MakeBitLookupTexels(uint8_t au[256 * 8])
{
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 256; ++i)
      au[256 * j + i] = (i >> j) & 1 ? 255 : 0;
}
