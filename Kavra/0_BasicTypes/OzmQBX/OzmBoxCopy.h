#pragma once
// Strided box copies: a four-dimensional box of elements moved unchanged from a source into a destination
// buffer, each side with its own start offset and pitches (element index = offset + i0 p0 + i1 p1 + i2 p2
// + i3 p3, in elements; bits for 1-bit buffers, bit i being bit (i mod 8) of byte (i div 8), least
// significant first). One member per element width (1 bit, 1, 2, 4, 8 bytes) and axis-0 layout: Rows
// (contiguous on both sides, one block copy per row), SrcStrided, DstStrided, BothStrided; a contiguous
// side's pitch0 is taken as 1 and not read. A box with any size of 0 or less copies nothing.
//
// The callers keep the box inside both buffers, every index inside int32, and source and destination
// apart. Calls may run at once on disjoint boxes of one destination: 1-bit members change the bytes they
// share with a neighbouring box by atomic and/or, so two boxes may meet inside one byte.

#include <cstdint>

typedef void (*OzmBoxCopy_t)(void *pDestination, const void *pSource, int32_t nDestinationOffset,
                             int32_t nSourceOffset, const int32_t *anDestinationPitch,
                             const int32_t *anSourcePitch, const int32_t *anSize);

enum OzmBoxCopyLayout_e : int32_t
{
  eOzmBoxCopyRows = 0,
  eOzmBoxCopySrcStrided = 1,
  eOzmBoxCopyDstStrided = 2,
  eOzmBoxCopyBothStrided = 3,
};

// The generated members: nWidth 0 (1 bit), 1, 2, 4 or 8 bytes.
template <int nWidth, int eLayout>
void OzmBoxCopy(void *pDestination, const void *pSource, int32_t nDestinationOffset, int32_t nSourceOffset,
                const int32_t *anDestinationPitch, const int32_t *anSourcePitch, const int32_t *anSize);

// The member for a voxel format (0 1-bit, 1 U8, 2 U16, 3 R32, 4 U32, 5 R64, 6 U64) and the two axis-0
// pitches; null for a format outside 0 to 6.
OzmBoxCopy_t OzmBoxCopy_Get(int32_t eFormat, int32_t nDestinationPitch0, int32_t nSourcePitch0);

#define OZM_BOXCOPY_NAMES(name, width)                                                                       \
  inline constexpr OzmBoxCopy_t OzmBoxCopy_##name##_Rows = &OzmBoxCopy<width, eOzmBoxCopyRows>;              \
  inline constexpr OzmBoxCopy_t OzmBoxCopy_##name##_SrcStrided = &OzmBoxCopy<width, eOzmBoxCopySrcStrided>;  \
  inline constexpr OzmBoxCopy_t OzmBoxCopy_##name##_DstStrided = &OzmBoxCopy<width, eOzmBoxCopyDstStrided>;  \
  inline constexpr OzmBoxCopy_t OzmBoxCopy_##name##_BothStrided = &OzmBoxCopy<width, eOzmBoxCopyBothStrided>;
OZM_BOXCOPY_NAMES(1Bit, 0)
OZM_BOXCOPY_NAMES(1Byte, 1)
OZM_BOXCOPY_NAMES(2Byte, 2)
OZM_BOXCOPY_NAMES(4Byte, 4)
OZM_BOXCOPY_NAMES(8Byte, 8)
#undef OZM_BOXCOPY_NAMES
