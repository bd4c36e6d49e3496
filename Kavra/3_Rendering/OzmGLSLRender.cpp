#include "3_Rendering/OzmGLSLRender.h"

#include "0_BasicTypes/ConfigObjTypes/OzmConfigGUI.h"
#include "0_BasicTypes/ConfigObjTypes/OzmConfigRendering.h"
#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"
#include "0_BasicTypes/OzmGeometry/OzmGeometry.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmLog.h"
#include "9_Graphics/OzmTexture.h"

#include <GL/glew.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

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

// ---------------------------------------------------------------------------------------------------------
// The render context.

namespace {

const char *const c_szRenderSource = "3_Rendering\\OzmGLSLRender";

bool g_isWarnedTexture2D = false, g_isWarnedTexture1D = false, g_isWarnedDataBlock = false;

bool IsDisableSpecular()
{
  const OzmConfigRendering_c *p = OzmConfigRendering_c::GetInstance();
  return p && p->cSettings.isDisableSpecularReflections;
}

} // namespace

void OzmGLSLRenderContext_Shaders_c::ReleaseGL()
{
  if (OzmDisplayOGL_c::IsOpenGLInitialized()) {
    for (int32_t nSlot = 1; nSlot < eDitherTexture; ++nSlot)
      if (Name(nSlot)) glDeleteObjectARB(Name(nSlot));
    for (int32_t nSlot = eDitherTexture; nSlot <= eBitLookupTexture; ++nSlot)
      if (Name(nSlot)) glDeleteTextures(1, &Name(nSlot));
  }
  memset(auNames, 0, sizeof auNames);
  uKey = 0;
}

void OzmRenderLayerContext_GLSLRenderContext_c::ResetGLState()
{
  glDepthRange(0, 1);
  glPolygonOffset(0, 0);
  const OzmConfigRendering_c *pConfig = OzmConfigRendering_c::GetInstance();
  eDataBlockMinFilter = pConfig && pConfig->cSettings.isMipmap ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_TEXTURE_1D);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_TEXTURE_3D);
  glDisable(GL_STENCIL_TEST);
  glFrontFace(GL_CW);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glEnable(GL_POLYGON_OFFSET_LINE);
  glEnable(GL_POLYGON_OFFSET_POINT);
  ApplyDepthAndBlendState(true);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glEnable(GL_POINT_SMOOTH);
  glDisable(GL_LINE_SMOOTH);
  InvalidateState();
}

void OzmRenderLayerContext_GLSLRenderContext_c::InvalidateState()
{
  nProgramKey = eKeyNone;
  memset(auBoundTextures, 0, sizeof auBoundTextures);
  isInsideBegin = 0;
  nLODColorIndex = -1;
}

void OzmRenderLayerContext_GLSLRenderContext_c::FinishPass()
{
  glDepthRange(0, 1);
  EndPrimitives();
  glUseProgramObjectARB(0);
  auto fnDisableUnit = [](int32_t nUnit) {
    glActiveTexture(GL_TEXTURE0 + nUnit);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_3D);
  };
  for (int32_t i = 0; i < c_nMaxTextureUnits; ++i)
    if (auBoundTextures[i]) fnDisableUnit(i);
  for (int32_t i = 0; i < 4; ++i)
    fnDisableUnit(i);
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_LIGHTING);
  glBlendFunc(GL_ONE, GL_ZERO);
  glDepthRange(0, 1);
  glPolygonOffset(0, 0);
}

void OzmRenderLayerContext_GLSLRenderContext_c::ApplyDepthAndBlendState(bool isAlphaTest)
{
  if (isNoDepth) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
  } else {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    if (isDepthPeeling && nPeelLayer >= 0) {
      glEnable(GL_BLEND);
      glBlendFuncSeparateEXT(GL_SRC_ALPHA, GL_ZERO, GL_ONE, GL_ZERO);
    } else if (isOpaque) {
      glDisable(GL_BLEND);
      glBlendFunc(GL_ONE, GL_ZERO);
    } else {
      glEnable(GL_BLEND);
      glBlendFuncSeparateEXT(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
  }
  if (isAlphaTest) {
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.000390625f);
  } else {
    glDisable(GL_ALPHA_TEST);
  }
}

void OzmRenderLayerContext_GLSLRenderContext_c::EndPrimitives()
{
  if (isInsideBegin) glEnd();
  isInsideBegin = 0;
}

void OzmRenderLayerContext_GLSLRenderContext_c::BeginTriangles()
{
  if (!isInsideBegin) glBegin(GL_TRIANGLES);
  isInsideBegin = 1;
}

void OzmRenderLayerContext_GLSLRenderContext_c::SetLights(const OzmLightInfo_c *pLights, int32_t nLights)
{
  OzmGLSLShaderSource_c oTerms;
  oTerms.nIndentation = 2;
  uLightingKey = OzmGLSL_AppendLightingTerms(oTerms, pLights, nLights, IsDisableSpecular());
  oLightingSource.Clear();
  if (uLightingKey == 0x4346851265342315ull) return; // no light emits anything: lighting off
  OzmGLSLShaderSource_c oWrapper;
  oWrapper.LoadShaderFile("LightFragment.glsl");
  std::string sText = oWrapper.GetNonNullBuffer();
  const char *const szMarker = "// OzmLightingTerms\n";
  const size_t nMarker = sText.find(szMarker);
  if (nMarker != std::string::npos) sText.replace(nMarker, strlen(szMarker), oTerms.GetNonNullBuffer());
  oLightingSource.Add(sText.c_str());
}

void OzmRenderLayerContext_GLSLRenderContext_c::ApplyFixedFunctionLights(int32_t iLightContext,
                                                                         const OzmLightInfo_c *pLights,
                                                                         int32_t nLights,
                                                                         const float arAmbient[4],
                                                                         const double adView[16])
{
  OzmDisplayOGL_c::ContextState_c *pState = OzmDisplayOGL_c::GetContextState(iLightContext);
  double aadPosition[8][4] = {}, aadDirection[8][3] = {};
  for (int32_t i = 0; i < nLights && i < 8; ++i) {
    const OzmLightInfo_c &o = pLights[i];
    for (int j = 0; j < 4; ++j)
      aadPosition[i][j] = o.adPosition[0] * adView[j] + o.adPosition[1] * adView[4 + j] +
                          o.adPosition[2] * adView[8 + j] + o.adPosition[3] * adView[12 + j];
    for (int j = 0; j < 3; ++j)
      aadDirection[i][j] = o.arSpotDirection[0] * adView[j] + o.arSpotDirection[1] * adView[4 + j] +
                           o.arSpotDirection[2] * adView[8 + j];
  }
  if (pState) {
    memcpy(pState->oUniforms.arLightModelAmbient, arAmbient, 4 * sizeof(float));
    for (int32_t i = 0; i < nLights && i < 8; ++i) {
      const OzmLightInfo_c &o = pLights[i];
      float *pr = reinterpret_cast<float *>(pState->oUniforms.aLights + 128 * i);
      memcpy(pr, o.arAmbient, 16);
      memcpy(pr + 4, o.arDiffuse, 16);
      memcpy(pr + 8, o.arSpecular, 16);
      double adHalf[4], dLength = 0;
      for (int j = 0; j < 4; ++j) {
        pr[12 + j] = (float)aadPosition[i][j];
        dLength += aadPosition[i][j] * aadPosition[i][j];
      }
      for (int j = 0; j < 4; ++j)
        adHalf[j] = dLength > 0 ? aadPosition[i][j] / std::sqrt(dLength) : 0;
      adHalf[2] += 1;
      dLength = adHalf[0] * adHalf[0] + adHalf[1] * adHalf[1] + adHalf[2] * adHalf[2] + adHalf[3] * adHalf[3];
      for (int j = 0; j < 4; ++j)
        pr[16 + j] = dLength > 0 ? (float)(adHalf[j] / std::sqrt(dLength)) : (j == 0 ? 1.0f : 0.0f);
      for (int j = 0; j < 3; ++j)
        pr[20 + j] = (float)aadDirection[i][j];
      const double dCutoff = o.rSpotCutoff * M_PI / 180.0;
      pr[24] = o.rSpotExponent;
      pr[25] = (float)dCutoff;
      pr[26] = (float)std::cos(dCutoff);
      pr[27] = o.rConstantAttenuation;
      pr[28] = o.rLinearAttenuation;
      pr[29] = o.rQuadraticAttenuation;
    }
    if (pState->uUniformBuffer) OzmDisplayOGL_c::UploadUniformBlockHead(*pState);
  }
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, arAmbient);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  for (int32_t i = 0; i < 8; ++i) {
    const GLenum eLight = GL_LIGHT0 + i;
    if (i >= nLights) {
      glDisable(eLight);
      continue;
    }
    const OzmLightInfo_c &o = pLights[i];
    glEnable(eLight);
    glLightf(eLight, GL_CONSTANT_ATTENUATION, o.rConstantAttenuation);
    glLightf(eLight, GL_LINEAR_ATTENUATION, o.rLinearAttenuation);
    glLightf(eLight, GL_QUADRATIC_ATTENUATION, o.rQuadraticAttenuation);
    glLightf(eLight, GL_SPOT_CUTOFF, o.rSpotCutoff);
    glLightf(eLight, GL_SPOT_EXPONENT, o.rSpotExponent);
    glLightfv(eLight, GL_AMBIENT, o.arAmbient);
    glLightfv(eLight, GL_DIFFUSE, o.arDiffuse);
    glLightfv(eLight, GL_SPECULAR, o.arSpecular);
    const float arPosition[4] = {(float)aadPosition[i][0], (float)aadPosition[i][1], (float)aadPosition[i][2],
                                 (float)aadPosition[i][3]};
    glLightfv(eLight, GL_POSITION, arPosition);
    const float arDirection[3] = {(float)aadDirection[i][0], (float)aadDirection[i][1],
                                  (float)aadDirection[i][2]};
    glLightfv(eLight, GL_SPOT_DIRECTION, arDirection);
  }
  glPopMatrix();
}

void OzmRenderLayerContext_GLSLRenderContext_c::BuildBuiltinPrograms()
{
  typedef OzmGLSLRenderContext_Shaders_c S;
  if (!pShaders || pShaders->uKey != 0) return;
  pShaders->uKey = uLightingKey;
  isBuiltinTexturesCreated = false;
  GenerateBuiltinProgram(nullptr, S::eUnlitUntextured, 0, false, false, false);
  GenerateBuiltinProgram(nullptr, S::eUnlit1D, 1, false, false, false);
  GenerateBuiltinProgram(nullptr, S::eUnlitUntexturedPeeling, 0, false, true, false);
  GenerateBuiltinProgram(nullptr, S::eUnlit1DPeeling, 1, false, true, false);
  GenerateBuiltinProgram(nullptr, S::eUnlit2D, 2, false, false, false);
  GenerateBuiltinProgram(nullptr, S::eUnlit2DPeeling, 2, false, true, false);
  GenerateBuiltinProgram(nullptr, S::eUnlit2DAlpha, 2, false, false, true);
  GenerateBuiltinProgram(nullptr, S::eUnlit2DAlphaPeeling, 2, false, true, true);
  if (*oLightingSource.GetNonNullBuffer()) {
    const char *sz = oLightingSource.GetNonNullBuffer();
    GenerateBuiltinProgram(sz, S::eLitUntextured, 0, false, false, false);
    GenerateBuiltinProgram(sz, S::eLit1D, 1, false, false, false);
    GenerateBuiltinProgram(sz, S::eLitUntexturedDepthFromAlpha, 0, true, false, false);
    GenerateBuiltinProgram(sz, S::eLit2DDepthFromAlpha, 2, true, false, false);
    GenerateBuiltinProgram(sz, S::eLitUntexturedPeeling, 0, false, true, false);
    GenerateBuiltinProgram(sz, S::eLit1DPeeling, 1, false, true, false);
    GenerateBuiltinProgram(sz, S::eLit2D, 2, false, false, false);
    GenerateBuiltinProgram(sz, S::eLit2DPeeling, 2, false, true, false);
    GenerateBuiltinProgram(sz, S::eLit2DAlpha, 2, false, false, true);
    GenerateBuiltinProgram(sz, S::eLit2DAlphaPeeling, 2, false, true, true);
  }
  glUseProgramObjectARB(0);
}

void OzmRenderLayerContext_GLSLRenderContext_c::GenerateBuiltinProgram(const char *szLighting, int32_t nSlot,
                                                                       int32_t eTextureKind,
                                                                       bool isDepthFromAlpha, bool isPeeling,
                                                                       bool isAlphaTexture)
{
  if (!isBuiltinTexturesCreated) CreateBuiltinTextures();
  OzmGLSLShaderSource_c oVertex;
  oVertex.Add(
      "varying vec3 Normal;\nvarying vec3 v;\nvoid main()\n{\n  v = vec3(gl_ModelViewMatrix * gl_Vertex);\n"
      "  Normal = gl_NormalMatrix * gl_Normal;\n  gl_FrontColor = gl_Color * gl_MultiTexCoord1;\n");
  if (eTextureKind) oVertex.Add("  gl_TexCoord[0] = gl_MultiTexCoord0;\n");
  oVertex.Add("  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
              "  gl_ClipVertex = gl_ModelViewMatrix * gl_Vertex;\n}\n");

  OzmGLSLShaderSource_c f;
  if (eTextureKind == 1) Line(f, "uniform sampler1D myTexture;\n");
  if (eTextureKind == 2) Line(f, "uniform sampler2D myTexture;\n");
  if (isPeeling) {
    Line(f, "uniform sampler2D myDepthPeelingZTexture;\n");
    Line(f, "uniform vec2 cViewportSize;\n");
  }
  if (szLighting) f.Add(szLighting);
  Line(f, "varying vec3 Normal;\n");
  Line(f, "varying vec3 v;\n");
  Line(f, "void main()\n");
  Line(f, "{\n");
  f.nIndentation += 2;
  if (isPeeling) {
    Line(f, "float rDepthZ = texture2D(myDepthPeelingZTexture, (gl_FragCoord.xy + vec2(0.0)) * "
            "cViewportSize).r;\n");
    Line(f, "if (rDepthZ >= gl_FragCoord.z) discard; \n");
  }
  Line(f, "vec3 N = normalize(Normal);\n");
  Line(f, "if (!gl_FrontFacing) N = -N;\n");
  if (eTextureKind == 1)
    Line(f, "vec4 cColor = gl_Color * texture1D(myTexture, gl_TexCoord[0].x).rgba;\n");
  else if (eTextureKind == 0)
    Line(f, "vec4 cColor = gl_Color;\n");
  else if (isAlphaTexture)
    Line(f, "vec4 cColor = gl_Color * vec4(vec3(1.0), texture2D(myTexture, vec2(gl_TexCoord[0])).a);\n");
  else
    Line(f, "vec4 cColor = gl_Color * texture2D(myTexture, vec2(gl_TexCoord[0])).rgba;\n");
  if (szLighting)
    Line(f, "gl_FragColor = LightFragment(v, N, cColor, gl_FrontLightModelProduct.sceneColor.rgb, "
            "gl_FrontMaterial.ambient.rgb, gl_FrontMaterial.diffuse.rgb, gl_FrontMaterial.specular.rgb, "
            "gl_FrontMaterial.shininess);\n");
  else
    Line(f, "gl_FragColor = cColor;\n");
  if (isDepthFromAlpha) {
    Line(f, "gl_FragDepth = 1.0 - gl_FragColor.a;\n");
    Line(f, "gl_FragColor *= vec4(vec3(1.0 / gl_FragColor.a), 1.0);\n");
  }
  f.nIndentation -= 2;
  Line(f, "}\n");

  uint32_t &rName = pShaders->Name(nSlot);
  if (rName) glDeleteObjectARB(rName);
  const char *szVertex = oVertex.GetNonNullBuffer(), *szFragment = f.GetNonNullBuffer();
  rName = OzmGLSL_BuildProgram(1, &szVertex, 1, &szFragment, nullptr);
  if (!rName) return;
  if (eTextureKind) {
    glUseProgramObjectARB(rName);
    glUniform1iARB(glGetUniformLocationARB(rName, "myTexture"), 0);
    glUseProgramObjectARB(0);
  }
  if (isPeeling) {
    glUseProgramObjectARB(rName);
    glUniform1iARB(glGetUniformLocationARB(rName, "myDepthPeelingZTexture"), 7);
    glUseProgramObjectARB(0);
  }
}

void OzmRenderLayerContext_GLSLRenderContext_c::CreateBuiltinTextures()
{
  typedef OzmGLSLRenderContext_Shaders_c S;
  isBuiltinTexturesCreated = true;
  const char *szVertex = "void main()                                          \n{  \n"
                         "  gl_FrontColor = gl_Color;                         \n"
                         "  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; \n"
                         "  gl_ClipVertex = gl_ModelViewMatrix * gl_Vertex; \n"
                         "}                                                        \n";
  const char *szFragment =
      "void main ()                                                             \n{ \n"
      "  gl_FragColor = gl_Color; \n}                                                   \n";
  uint32_t &rPlain = pShaders->Name(S::ePlainColor);
  if (rPlain) glDeleteObjectARB(rPlain);
  rPlain = OzmGLSL_BuildProgram(1, &szVertex, 1, &szFragment, nullptr);
  OzmDisplayOGL_c::ApplyPixelTransferDefaults();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glActiveTexture(GL_TEXTURE2);
  glDisable(GL_TEXTURE_1D);
  glDisable(GL_TEXTURE_3D);
  glEnable(GL_TEXTURE_2D);
  auto fnMake = [](uint32_t &rName, int32_t nWidth, int32_t nHeight, const uint8_t *pTexels, GLint eWrapS) {
    if (rName) glDeleteTextures(1, &rName);
    glGenTextures(1, &rName);
    glBindTexture(GL_TEXTURE_2D, rName);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, nWidth, nHeight, 0, GL_ALPHA, GL_UNSIGNED_BYTE, pTexels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, eWrapS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  };
  uint8_t auDither[64], auBits[256 * 8];
  OzmGLSL_MakeDitherTexels(auDither);
  OzmGLSL_MakeBitLookupTexels(auBits);
  fnMake(pShaders->Name(S::eDitherTexture), 8, 8, auDither, GL_REPEAT);
  fnMake(pShaders->Name(S::eBitLookupTexture), 256, 8, auBits, GL_CLAMP_TO_EDGE);
}

void OzmRenderLayerContext_GLSLRenderContext_c::UseBuiltinProgram(int32_t nSlot)
{
  glUseProgramObjectARB(pShaders ? pShaders->Name(nSlot) : 0);
}

void OzmRenderLayerContext_GLSLRenderContext_c::SetViewportSize(int32_t nSlot)
{
  const uint32_t uProgram = pShaders ? pShaders->Name(nSlot) : 0;
  if (!uProgram) return;
  glUniform2fARB(glGetUniformLocationARB(uProgram, "cViewportSize"), arViewportReciprocal[0],
                 arViewportReciprocal[1]);
}

void OzmRenderLayerContext_GLSLRenderContext_c::BeginPlainTriangles()
{
  if (nProgramKey != eKeyPlainColor) {
    EndPrimitives();
    glMultiTexCoord4f(GL_TEXTURE1, 1, 1, 1, 1);
    nProgramKey = eKeyPlainColor;
    SetMaterialLODColor(0);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    UseBuiltinProgram(OzmGLSLRenderContext_Shaders_c::ePlainColor);
  }
  BeginTriangles();
}

void OzmRenderLayerContext_GLSLRenderContext_c::SelectUntexturedProgram(bool isDepthFromAlpha, bool isLit,
                                                                        bool isPeeling)
{
  typedef OzmGLSLRenderContext_Shaders_c S;
  const int32_t nKey = isPeeling          ? (isLit ? eKeyUntexturedLitPeeling : eKeyUntexturedUnlitPeeling)
                       : !isLit           ? eKeyUntexturedUnlit
                       : isDepthFromAlpha ? eKeyUntexturedDepthFromAlpha
                                          : eKeyUntexturedLit;
  if (nKey == nProgramKey) return;
  EndPrimitives();
  glMultiTexCoord4f(GL_TEXTURE1, 1, 1, 1, 1);
  SetMaterialLODColor(0);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  const int32_t nSlot = isDepthFromAlpha ? S::eLitUntexturedDepthFromAlpha
                        : isLit          ? (isPeeling ? S::eLitUntexturedPeeling : S::eLitUntextured)
                                         : (isPeeling ? S::eUnlitUntexturedPeeling : S::eUnlitUntextured);
  UseBuiltinProgram(nSlot);
  if (isPeeling) SetViewportSize(nSlot);
  nProgramKey = nKey;
}

void OzmRenderLayerContext_GLSLRenderContext_c::SelectTexturedProgram(OzmTexture_c *pTexture,
                                                                      bool isDepthFromAlpha, bool isLit,
                                                                      bool isPeeling)
{
  typedef OzmGLSLRenderContext_Shaders_c S;
  EndPrimitives();
  glMultiTexCoord4f(GL_TEXTURE1, 1, 1, 1, 1);
  pTexture->GetData();
  const int32_t eTarget = pTexture->GetGPUTarget();
  const bool is1D = eTarget == GL_TEXTURE_1D;
  if (eTarget == GL_TEXTURE_2D)
    SetTexture2D(0, pTexture);
  else if (is1D)
    SetTexture1D(0, pTexture);
  else
    OzmDebug_CheckFailed(OZM_KIND_ERROR, c_szRenderSource, 776, "", "Illegal texture format");
  const bool isAlpha = !is1D && pTexture->GetFormat() == eOzmTextureFormat2DAlpha;
  int32_t nKey;
  if (is1D)
    nKey = isPeeling          ? (isLit ? eKey1DLitPeeling : eKey1DUnlitPeeling)
           : !isLit           ? eKey1DUnlit
           : isDepthFromAlpha ? eKey1DDepthFromAlpha
                              : eKey1DLit;
  else if (isAlpha)
    nKey = isPeeling          ? (isLit ? eKey2DAlphaLitPeeling : eKey2DAlphaUnlitPeeling)
           : !isLit           ? eKey2DAlphaUnlit
           : isDepthFromAlpha ? eKey2DDepthFromAlpha
                              : eKey2DAlphaLit;
  else
    nKey = isPeeling          ? (isLit ? eKey2DLitPeeling : eKey2DUnlitPeeling)
           : !isLit           ? eKey2DUnlit
           : isDepthFromAlpha ? eKey2DDepthFromAlpha
                              : eKey2DLit;
  if (nKey == nProgramKey) return;
  EndPrimitives();
  SetMaterialLODColor(0);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  nProgramKey = nKey;
  int32_t nSlot;
  if (isDepthFromAlpha)
    nSlot = S::eLit2DDepthFromAlpha;
  else if (is1D)
    nSlot =
        isLit ? (isPeeling ? S::eLit1DPeeling : S::eLit1D) : (isPeeling ? S::eUnlit1DPeeling : S::eUnlit1D);
  else if (isLit)
    nSlot = isAlpha ? (isPeeling ? S::eLit2DAlphaPeeling : S::eLit2DAlpha)
                    : (isPeeling ? S::eLit2DPeeling : S::eLit2D);
  else
    nSlot = isAlpha ? (isPeeling ? S::eUnlit2DAlphaPeeling : S::eUnlit2DAlpha)
                    : (isPeeling ? S::eUnlit2DPeeling : S::eUnlit2D);
  UseBuiltinProgram(nSlot);
  if (isPeeling) SetViewportSize(nSlot);
}

void OzmRenderLayerContext_GLSLRenderContext_c::SetTexture2D(int32_t nUnit, OzmTexture_c *pTexture)
{
  EndPrimitives();
  if (!pTexture) return;
  if (nUnit >= c_nMaxTextureUnits || nUnit < 0) {
    if (!g_isWarnedTexture2D)
      OzmLog_c::MessageText(4, "OzmOpenGL", "Trying to bind texture higher than OZMGLSLRENDER_MAX_TEXTURE");
    g_isWarnedTexture2D = true;
    return;
  }
  const uint32_t *puName = pTexture->GetData();
  const uint32_t uName = puName ? *puName : 0;
  if (uName == auBoundTextures[nUnit]) return;
  auBoundTextures[nUnit] = uName;
  glActiveTexture(GL_TEXTURE0 + nUnit);
  glDisable(GL_TEXTURE_1D);
  glDisable(GL_TEXTURE_3D);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, uName);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  const bool isLinear = pTexture->GetFilter() != 0, isMipmap = pTexture->GetMipmaps() > 1;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  isLinear ? (isMipmap ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR)
                           : (isMipmap ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, isLinear ? GL_LINEAR : GL_NEAREST);
}

void OzmRenderLayerContext_GLSLRenderContext_c::SetTexture1D(int32_t nUnit, OzmTexture_c *pTexture)
{
  EndPrimitives();
  if (!pTexture) return;
  if (nUnit >= c_nMaxTextureUnits || nUnit < 0) {
    if (!g_isWarnedTexture1D)
      OzmLog_c::MessageText(4, "OzmOpenGL", "Trying to bind texture higher than OZMGLSLRENDER_MAX_TEXTURE");
    g_isWarnedTexture1D = true;
    return;
  }
  const uint32_t *puName = pTexture->GetData();
  const uint32_t uName = puName ? *puName : 0;
  if (uName == auBoundTextures[nUnit]) return;
  auBoundTextures[nUnit] = uName;
  glActiveTexture(GL_TEXTURE0 + nUnit);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_TEXTURE_3D);
  glEnable(GL_TEXTURE_1D);
  glBindTexture(GL_TEXTURE_1D, uName);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  const GLint eFilter = pTexture->GetFilter() != 0 ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, eFilter);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, eFilter);
}

void OzmRenderLayerContext_GLSLRenderContext_c::SetDataBlock(int32_t nUnit, OzmDataBlock_c *pBlock,
                                                             bool isForceNearest)
{
  EndPrimitives();
  if (nUnit >= c_nMaxTextureUnits || nUnit < 0) {
    if (!g_isWarnedDataBlock)
      OzmLog_c::MessageText(4, "OzmOpenGL",
                            "Trying to bind texture higher than OZMGLSLRENDER_MAX_TEXTURE in "
                            "OzmRenderLayerContext_GLSLRenderContext_c::SetDataBlock()");
    g_isWarnedDataBlock = true;
    return;
  }
  const uint32_t uName = pBlock->GetReadGLTexture();
  if (uName == auBoundTextures[nUnit]) return;
  auBoundTextures[nUnit] = uName;
  glActiveTexture(GL_TEXTURE0 + nUnit);
  GLenum eTarget = 0;
  switch (pBlock->GetDimensionality()) {
  case 1:
    eTarget = GL_TEXTURE_1D;
    break;
  case 2:
    eTarget = GL_TEXTURE_2D;
    break;
  case 3:
    eTarget = GL_TEXTURE_3D;
    break;
  default:
    OzmDebug_CheckFailed(OZM_KIND_ERROR, c_szRenderSource, 271, "", "invalid datablock dimensionality");
  }
  glDisable(GL_TEXTURE_1D);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_TEXTURE_3D);
  glEnable(eTarget);
  glBindTexture(eTarget, uName);
  if (isForceNearest || pBlock->GetFormat() == Ozm::KavraLib::DataBlock::Format::FORMAT_1BIT) {
    glTexParameteri(eTarget, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(eTarget, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  } else {
    glTexParameteri(eTarget, GL_TEXTURE_MIN_FILTER, eDataBlockMinFilter ? eDataBlockMinFilter : GL_LINEAR);
    glTexParameteri(eTarget, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  }
  glTexParameteri(eTarget, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(eTarget, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(eTarget, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
}

namespace {

// The material part of the uniform block: front material (emission 0, ambient, diffuse, specular grey
// values with alpha 0, shininess, three floats kept), back material (the same, its three floats copied
// from the front's), front and back scene colours (global ambient x ambient grey, alpha 0).
void WriteMaterialBlock(int32_t iContext, float rAmbient, float rDiffuse, float rSpecular, float rShininess)
{
  OzmDisplayOGL_c::ContextState_c *pState = OzmDisplayOGL_c::GetContextState(iContext);
  if (!pState) return;
  float *pr = reinterpret_cast<float *>(pState->oUniforms.aMaterial);
  for (int m = 0; m < 2; ++m) {
    float *p = pr + 20 * m;
    const float arGrey[3] = {rAmbient, rDiffuse, rSpecular};
    for (int k = 0; k < 4; ++k)
      p[k] = 0;
    for (int c = 0; c < 3; ++c) {
      p[4 + 4 * c] = p[5 + 4 * c] = p[6 + 4 * c] = arGrey[c];
      p[7 + 4 * c] = 0;
    }
    p[16] = rShininess;
  }
  memcpy(pr + 37, pr + 17, 3 * sizeof(float));
  for (int m = 0; m < 2; ++m) {
    float *p = pr + 40 + 4 * m;
    for (int c = 0; c < 3; ++c)
      p[c] = pState->oUniforms.arLightModelAmbient[c] * rAmbient;
    p[3] = 0;
  }
  if (pState->uUniformBuffer && OzmDisplayOGL_c::IsOpenGLInitialized()) {
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, pState->uUniformBuffer);
    glBufferSubData(GL_UNIFORM_BUFFER, 1040, 192, pState->oUniforms.aMaterial);
  }
}

} // namespace

void OzmRenderLayerContext_GLSLRenderContext_c::SetMaterial(float rAmbient, float rDiffuse, float rSpecular,
                                                            float rShininess)
{
  const float arAmbient[4] = {rAmbient, rAmbient, rAmbient, 0},
              arDiffuse[4] = {rDiffuse, rDiffuse, rDiffuse, 0};
  const float arSpecular[4] = {rSpecular, rSpecular, rSpecular, 0}, arEmission[4] = {0, 0, 0, 0};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, arAmbient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, arDiffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, arSpecular);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, arEmission);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, rShininess);
  rMaterialAmbient = rAmbient;
  rMaterialDiffuse = rDiffuse;
  WriteMaterialBlock(iContext, rAmbient, rDiffuse, rSpecular, rShininess);
}

void OzmRenderLayerContext_GLSLRenderContext_c::SetMaterialLODColor(int32_t nLevel)
{
  if (nLevel == nLODColorIndex) return;
  nLODColorIndex = nLevel;
  float arAmbient[4] = {rMaterialAmbient, rMaterialAmbient, rMaterialAmbient, 0};
  float arDiffuse[4] = {rMaterialDiffuse, rMaterialDiffuse, rMaterialDiffuse, 0};
  const OzmConfigGUI_c *pGUI = OzmConfigGUI_c::GetInstance();
  if (nLevel > 0 && pGUI && pGUI->cSettings.isShowVoxelLODColoring) {
    const uint32_t u = pGUI->GetLODColor(nLevel);
    float r = (float)((u >> 16) & 0xFF) / 255.0f, g = (float)((u >> 8) & 0xFF) / 255.0f,
          b = (float)(u & 0xFF) / 255.0f;
    OzmColor_SRGBToLinear(r, g, b);
    const float arColor[3] = {r, g, b};
    for (int c = 0; c < 3; ++c) {
      arAmbient[c] *= arColor[c];
      arDiffuse[c] *= arColor[c];
    }
  }
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, arAmbient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, arDiffuse);
  WriteMaterialBlock(iContext, rMaterialAmbient, rMaterialDiffuse, 0, 0);
}
