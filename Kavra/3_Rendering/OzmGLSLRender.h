#pragma once
// Pieces of the GLSL render context that other code shares: the lighting code generator and its key, the
// value scale and offset of volume textures, the depth layers and the texels of the dither and bit-lookup
// textures.

#include "9_Graphics/OzmDisplayOGL.h"
#include "9_Graphics/OzmGLSL.h"

#include <cstdint>

// Appends the light terms of the lights (declarations of ambient, diffuse, specular and eye first) and
// answers the lighting key, which identifies the text: 0x4346851265342315 when no light emits anything.
// With isDisableSpecular no specular term is emitted.
uint64_t OzmGLSL_AppendLightingTerms(OzmGLSLShaderSource_c &rSource, const OzmLightInfo_c *pLights,
                                     int32_t nLights, bool isDisableSpecular);

// Texel t in [0, 1] of a volume texture stands for t x scale + offset. Voxel formats: 1 8-bit, 2 16-bit
// unsigned, 3 float. With a no-value the top integer code lies just above the range.
void OzmGL_GetValueScaleOffset(int32_t eFormat, const float arRange[2], bool hasNoValue, float rNoValue,
                               float &rScale, float &rOffset, float arNoValuePair[2],
                               float arNormalisedRange[2]);

// Depth layer 1 (in front), 0 (plain) or -1 (behind); other values change nothing.
void OzmGL_SetDepthLayer(int32_t nLayer);

// 8 x 8 ordered-dither texels (Bayer values times 4, x fastest).
void OzmGLSL_MakeDitherTexels(uint8_t auTexels[64]);
// 256 x 8 texels: (i, j) is 255 when bit j of i is set, else 0 (i fastest).
void OzmGLSL_MakeBitLookupTexels(uint8_t auTexels[256 * 8]);

class OzmTexture_c;
class OzmDataBlock_c;

// The built-in programs of one lighting configuration in one GL context: slots 1 to 19 are programs,
// 20 the dither texture and 21 the bit-lookup texture (GL names, 0 = none).
class OzmGLSLRenderContext_Shaders_c
{
public:
  enum Slot_e
  {
    eLitUntexturedDepthFromAlpha = 1,
    eLit2DDepthFromAlpha,
    eLitUntextured,
    eLit1D,
    eLit2D,
    eLit2DAlpha,
    eUnlitUntextured,
    eUnlit1D,
    eUnlit2D,
    eUnlit2DAlpha,
    ePlainColor,
    eLitUntexturedPeeling,
    eLit1DPeeling,
    eLit2DPeeling,
    eLit2DAlphaPeeling,
    eUnlitUntexturedPeeling,
    eUnlit1DPeeling,
    eUnlit2DPeeling,
    eUnlit2DAlphaPeeling,
    eDitherTexture,
    eBitLookupTexture,
    eSlotCount = 22
  };
  uint32_t &Name(int32_t nSlot) { return auNames[nSlot - 1]; }
  // Deletes the programs and textures (while the display is initialised) and clears the names and key.
  void ReleaseGL();

  uint64_t uKey = 0; // lighting key the set was built for; 0 = not built
  uint32_t auNames[21] = {};
};

// The GLSL state of one render layer pass: puts OpenGL into the engine's state at the start of a pass and
// back at its end, chooses among the built-in programs for immediate-mode drawing, and records what is
// bound on each of 32 texture units so that nothing is bound twice. Main thread, inside the engine GL
// context scope.
class OzmRenderLayerContext_GLSLRenderContext_c
{
public:
  static constexpr int32_t c_nMaxTextureUnits = 32;

  // Program keys of the current-program field.
  enum ProgramKey_e
  {
    eKeyNone = -1,
    eKeyUntexturedLit = 0,
    eKey1DLit = 1,
    eKeyPlainColor = 2,
    eKeyUntexturedUnlit = 4,
    eKey1DUnlit = 5,
    eKey2DLit = 6,
    eKey2DUnlit = 7,
    eKeyUntexturedDepthFromAlpha = 8,
    eKey1DDepthFromAlpha = 9,
    eKey2DDepthFromAlpha = 10,
    eKeyUntexturedLitPeeling = 11,
    eKey1DLitPeeling = 12,
    eKey2DLitPeeling = 13,
    eKeyUntexturedUnlitPeeling = 14,
    eKey1DUnlitPeeling = 15,
    eKey2DUnlitPeeling = 16,
    eKey2DAlphaLit = 17,
    eKey2DAlphaUnlit = 18,
    eKey2DAlphaLitPeeling = 19,
    eKey2DAlphaUnlitPeeling = 20,
    eKeyNodeProgramBase = 100000,
  };

  // Pass state.
  void ResetGLState();
  void InvalidateState();
  void FinishPass();
  void ApplyDepthAndBlendState(bool isAlphaTest);
  void EndPrimitives();
  void BeginTriangles();

  // Lighting: builds the lighting function (the "LightFragment.glsl" wrapper around the generated terms)
  // and its key; with no light emitting anything the text is empty and lighting is off.
  void SetLights(const OzmLightInfo_c *pLights, int32_t nLights);
  // Fills the lights of the context's uniform block (uploaded when it has a buffer) and the fixed-function
  // lights 0 to 7 (those beyond the list disabled). The view matrix is 4 x 4 in row-vector storage.
  void ApplyFixedFunctionLights(int32_t iContext, const OzmLightInfo_c *pLights, int32_t nLights,
                                const float arAmbient[4], const double adView[16]);

  // Built-in programs.
  void BuildBuiltinPrograms();
  void GenerateBuiltinProgram(const char *szLighting, int32_t nSlot, int32_t eTextureKind,
                              bool isDepthFromAlpha, bool isPeeling, bool isAlphaTexture);
  void CreateBuiltinTextures();
  void BeginPlainTriangles();
  void SelectUntexturedProgram(bool isDepthFromAlpha, bool isLit, bool isPeeling);
  void SelectTexturedProgram(OzmTexture_c *pTexture, bool isDepthFromAlpha, bool isLit, bool isPeeling);

  // Textures.
  void SetTexture2D(int32_t nUnit, OzmTexture_c *pTexture);
  void SetTexture1D(int32_t nUnit, OzmTexture_c *pTexture);
  void SetDataBlock(int32_t nUnit, OzmDataBlock_c *pBlock, bool isForceNearest);

  // Materials.
  void SetMaterial(float rAmbient, float rDiffuse, float rSpecular, float rShininess);
  void SetMaterialLODColor(int32_t nLevel);

  int32_t iContext = 0;
  OzmGLSLRenderContext_Shaders_c *pShaders = nullptr;
  float arViewportReciprocal[2] = {};
  bool isDepthPeeling = false;
  int32_t nPeelLayer = 0;
  bool isNoDepth = false;
  const void *pParameterBlock = nullptr; // the render-state-tree parameter block (not read here yet)
  const void *pDrawData = nullptr;
  float arSupersampling[2] = {1, 1};
  bool isOpaque = false;
  bool isBuiltinTexturesCreated = false;
  int32_t nProgramKey = eKeyNone;
  uint32_t auBoundTextures[c_nMaxTextureUnits] = {};
  uint32_t isInsideBegin = 0;
  int32_t nLODColorIndex = -1;
  float rMaterialAmbient = 0, rMaterialDiffuse = 0;
  float arViewNormalMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  bool isUnwrap = false;
  uint32_t eDataBlockMinFilter = 0; // set by ResetGLState
  uint64_t uLightingKey = 0x4346851265342315ull;
  OzmGLSLShaderSource_c oLightingSource;

private:
  void UseBuiltinProgram(int32_t nSlot);
  void SetViewportSize(int32_t nSlot);
};

// The same class under the name the pass set-up uses.
using OzmGLSLRenderContext_c = OzmRenderLayerContext_GLSLRenderContext_c;
