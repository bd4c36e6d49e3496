// The render context's shared pieces: lighting code and its key, value scale and offset of volume
// textures, and the texels of the dither and bit-lookup textures.
#include "3_Rendering/OzmGLSLRender.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

constexpr uint64_t c_uEmptyKey = 0x4346851265342315ull;
const std::string c_sOpening =
    "vec4 ambient = vec4(0.0);\nvec4 diffuse = vec4(0.0);\nvec4 specular = vec4(0.0);\n"
    "vec3 eye = normalize(-v);\n";

OzmLightInfo_c Light(double dW, float rCutoff, float rAmbient, float rDiffuse, float rSpecular)
{
  OzmLightInfo_c o = {};
  for (int k = 0; k < 4; ++k) {
    o.arAmbient[k] = rAmbient;
    o.arDiffuse[k] = rDiffuse;
    o.arSpecular[k] = rSpecular;
  }
  o.adPosition[2] = 1;
  o.adPosition[3] = dW;
  o.rSpotCutoff = rCutoff;
  o.rConstantAttenuation = 1;
  return o;
}

uint64_t Terms(std::string &rText, const std::vector<OzmLightInfo_c> &l, bool isDisableSpecular = false)
{
  OzmGLSLShaderSource_c o;
  const uint64_t u = OzmGLSL_AppendLightingTerms(o, l.data(), (int32_t)l.size(), isDisableSpecular);
  rText = o.GetNonNullBuffer();
  return u;
}

TEST(OzmGLSLLighting, EmptyListsAndSilentLightsEmitTheOpeningOnlyAndKeepTheStartKey)
{
  std::string s;
  EXPECT_EQ(Terms(s, {}), c_uEmptyKey);
  EXPECT_EQ(s, c_sOpening);
  EXPECT_EQ(Terms(s, {Light(1, 180, 0, 0, 0)}), c_uEmptyKey);
  EXPECT_EQ(s, c_sOpening);
  // Specular only, with specular reflections off: silent too.
  EXPECT_EQ(Terms(s, {Light(1, 180, 0, 0, 1)}, true), c_uEmptyKey);
}

TEST(OzmGLSLLighting, DirectionalAmbientAndDiffuseLightGivesTheGoldenTextAndKey)
{
  std::string s;
  OzmGLSLShaderSource_c o;
  o.nIndentation = 2;
  const OzmLightInfo_c l = Light(0, 180, 0.5f, 1, 0);
  const uint64_t u = OzmGLSL_AppendLightingTerms(o, &l, 1, false);
  EXPECT_EQ(std::string(o.GetNonNullBuffer()),
            "  vec4 ambient = vec4(0.0);\n  vec4 diffuse = vec4(0.0);\n  vec4 specular = vec4(0.0);\n"
            "  vec3 eye = normalize(-v);\n"
            "  {\n"
            "    const int i =0;\n"
            "    vec3 VP = normalize(gl_LightSource[i].position.xyz);\n"
            "    vec3 halfVector = normalize(gl_LightSource[i].halfVector.xyz);\n"
            "    float d = 0.0, dd = 0.0;\n"
            "    float nDotVP = max(0.0, dot(N, VP));\n"
            "    float attenuation = 1.0;\n"
            "    ambient  += gl_LightSource[i].ambient;\n"
            "    diffuse  += gl_LightSource[i].diffuse * (nDotVP * attenuation);\n"
            "  }\n");
  const uint64_t uExpected = ((c_uEmptyKey ^ 0x235097429357ull) * 0x214973209571ull) ^ 0x7803494234ull ^
                             0x85745624725ull ^ 0x12948794235ull ^ 0x9728346554ull;
  EXPECT_EQ(u, uExpected);
}

TEST(OzmGLSLLighting, CutOff90IsASpotLightAnd90Point5APointLight)
{
  std::string sSpot, sPoint;
  const uint64_t uSpot = Terms(sSpot, {Light(1, 90, 0, 1, 0)});
  const uint64_t uPoint = Terms(sPoint, {Light(1, 90.5f, 0, 1, 0)});
  EXPECT_NE(sSpot.find("spotAttenuation"), std::string::npos);
  EXPECT_EQ(sPoint.find("spotAttenuation"), std::string::npos);
  EXPECT_NE(sPoint.find("vec3 VP = gl_LightSource[i].position.xyz - v;\n"), std::string::npos);
  EXPECT_EQ(uSpot, uPoint ^ 0x119548609458ull);
}

TEST(OzmGLSLLighting, SpecularOffDropsTheSpecularLinesAndChangesTheKey)
{
  std::string sOn, sOff;
  const uint64_t uOn = Terms(sOn, {Light(1, 180, 0, 1, 1)});
  const uint64_t uOff = Terms(sOff, {Light(1, 180, 0, 1, 1)}, true);
  EXPECT_NE(sOn.find("specular += gl_LightSource[i].specular * (pf * attenuation);\n"), std::string::npos);
  EXPECT_EQ(sOff.find("specular +="), std::string::npos);
  EXPECT_EQ(sOff.find("pow(nDotHV"), std::string::npos);
  EXPECT_EQ(uOn, uOff ^ 0x435750665ull);
}

struct ScaleOffsetCase_s
{
  int32_t eFormat;
  float arRange[2];
  bool hasNoValue;
  float rScale, rOffset, rPairSecond;
};

TEST(OzmGLValueScaleOffset, RowsPerFormatAndNoValue)
{
  const ScaleOffsetCase_s aCases[] = {
      {1, {0, 254}, true, 255.0f, 0, 1},
      {1, {0, 254}, false, 254, 0, -7},
      {2, {10, 65544}, true, 65534.0f * (65535.0f / 65534.0f), 10, 1},
      {3, {-5, 5}, true, 1, 0, -7},
      {1, {2, 6}, false, 4, 2, -7},
  };
  for (const ScaleOffsetCase_s &c : aCases) {
    float rScale = 0, rOffset = 0, arPair[2], arRange[2];
    OzmGL_GetValueScaleOffset(c.eFormat, c.arRange, c.hasNoValue, -7, rScale, rOffset, arPair, arRange);
    EXPECT_EQ(rScale, c.rScale) << "format " << c.eFormat;
    EXPECT_EQ(rOffset, c.rOffset) << "format " << c.eFormat;
    EXPECT_EQ(arPair[0], -7);
    EXPECT_EQ(arPair[1], c.rPairSecond) << "format " << c.eFormat;
    EXPECT_EQ(arRange[0], (c.arRange[0] - c.rOffset) / c.rScale);
    EXPECT_EQ(arRange[1], (c.arRange[1] - c.rOffset) / c.rScale);
  }
  // 8-bit with a no-value: code 255 maps just above the range.
  float rScale, rOffset, arPair[2], arRange[2];
  const float arIn[2] = {0, 254};
  OzmGL_GetValueScaleOffset(1, arIn, true, 0, rScale, rOffset, arPair, arRange);
  EXPECT_EQ(1.0f * rScale + rOffset, 255.0f);
}

TEST(OzmGLSLTextures, DitherTexelsAreTheOrderedDitherTimesFour)
{
  uint8_t au[64];
  OzmGLSL_MakeDitherTexels(au);
  EXPECT_EQ(au[0], 0);
  EXPECT_EQ(au[1], 192); // t(2) = 3 in the top digit
  EXPECT_EQ(au[8], 128); // t(1) = 2
  EXPECT_EQ(au[9], 64);  // t(3) = 1
  EXPECT_EQ(au[2], 48);  // bit 1 of x: t(2) = 3 in the middle digit
  std::set<int> lValues(au, au + 64);
  EXPECT_EQ(lValues.size(), 64u);
  EXPECT_EQ(*lValues.rbegin(), 252);
}

TEST(OzmGLSLTextures, BitLookupTexelsMarkEachBitOfEachByte)
{
  static uint8_t au[256 * 8];
  OzmGLSL_MakeBitLookupTexels(au);
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 256; ++i)
      ASSERT_EQ(au[256 * j + i], (i >> j) & 1 ? 255 : 0) << i << ", " << j;
}

} // namespace
