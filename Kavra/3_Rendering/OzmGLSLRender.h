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
