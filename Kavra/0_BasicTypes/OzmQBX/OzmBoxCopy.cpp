#include "0_BasicTypes/OzmQBX/OzmBoxCopy.h"

#include "0_BasicTypes/OzmDataBlock/OzmDataBlockCopyStrided.h"

#include <atomic>
#include <cstring>

namespace {

template <int nWidth> struct Unit_tc;
template <> struct Unit_tc<1>
{
  using Type = uint8_t;
};
template <> struct Unit_tc<2>
{
  using Type = uint16_t;
};
template <> struct Unit_tc<4>
{
  using Type = uint32_t;
};
template <> struct Unit_tc<8>
{
  using Type = uint64_t;
};

// Sets the bits of mask in *pByte to those of uValue; the byte may be shared with another call.
inline void ApplyBits(uint8_t *pByte, unsigned uMask, unsigned uValue)
{
  std::atomic_ref<uint8_t> oByte(*pByte);
  const unsigned uClear = uMask & ~uValue, uSet = uMask & uValue;
  if (uClear) oByte.fetch_and((uint8_t)~uClear, std::memory_order_relaxed);
  if (uSet) oByte.fetch_or((uint8_t)uSet, std::memory_order_relaxed);
}

inline unsigned Bit(const uint8_t *p, int32_t i)
{
  return (p[i >> 3] >> (i & 7)) & 1u;
}

// Eight bits of a contiguous run from bit index i on.
inline unsigned Byte(const uint8_t *p, int32_t i)
{
  const int32_t nShift = i & 7;
  const uint8_t *q = p + (i >> 3);
  return nShift == 0 ? q[0] : ((unsigned)q[0] >> nShift | (unsigned)q[1] << (8 - nShift)) & 0xFFu;
}

// One row of n bits into a contiguous destination run starting at bit nDst.
template <bool isSourceStrided>
void BitRowToContiguous(uint8_t *pDst, int32_t nDst, const uint8_t *pSrc, int32_t nSrc, int32_t nSrcStep,
                        int32_t n)
{
  const auto fnSource = [&](int32_t k) {
    return Bit(pSrc, isSourceStrided ? nSrc + k * nSrcStep : nSrc + k);
  };
  int32_t k = 0;
  // Head: the bits before the first whole destination byte.
  if (nDst & 7) {
    const int32_t nFirst = nDst & 7, nCount = n < 8 - nFirst ? n : 8 - nFirst;
    unsigned uMask = 0, uValue = 0;
    for (; k < nCount; ++k)
      uMask |= 1u << (nFirst + k), uValue |= fnSource(k) << (nFirst + k);
    ApplyBits(pDst + (nDst >> 3), uMask, uValue);
  }
  // Whole destination bytes belong to this row alone.
  if constexpr (!isSourceStrided) {
    if (((nSrc + k) & 7) == 0 && n - k >= 8) {
      const int32_t nBytes = (n - k) >> 3;
      memcpy(pDst + ((nDst + k) >> 3), pSrc + ((nSrc + k) >> 3), (size_t)nBytes);
      k += nBytes * 8;
    }
  }
  for (; n - k >= 8; k += 8) {
    unsigned uByte;
    if constexpr (isSourceStrided) {
      uByte = 0;
      for (int b = 0; b < 8; ++b)
        uByte |= fnSource(k + b) << b;
    } else {
      uByte = Byte(pSrc, nSrc + k);
    }
    pDst[(nDst + k) >> 3] = (uint8_t)uByte;
  }
  // Tail: the bits of the last, partial byte.
  if (k < n) {
    unsigned uMask = 0, uValue = 0;
    for (int b = 0; k + b < n; ++b)
      uMask |= 1u << b, uValue |= fnSource(k + b) << b;
    ApplyBits(pDst + ((nDst + k) >> 3), uMask, uValue);
  }
}

template <int eLayout>
void BitBox(uint8_t *pDst, const uint8_t *pSrc, int32_t nDstOffset, int32_t nSrcOffset,
            const int32_t *anDstPitch, const int32_t *anSrcPitch, const int32_t *anSize)
{
  constexpr bool isSrcStrided = eLayout == eOzmBoxCopySrcStrided || eLayout == eOzmBoxCopyBothStrided;
  constexpr bool isDstStrided = eLayout == eOzmBoxCopyDstStrided || eLayout == eOzmBoxCopyBothStrided;
  const int32_t n = anSize[0];
  const int32_t nSrcStep = isSrcStrided ? anSrcPitch[0] : 1, nDstStep = isDstStrided ? anDstPitch[0] : 1;
  for (int32_t i3 = 0; i3 < anSize[3]; ++i3)
    for (int32_t i2 = 0; i2 < anSize[2]; ++i2)
      for (int32_t i1 = 0; i1 < anSize[1]; ++i1) {
        const int32_t nDst = nDstOffset + i1 * anDstPitch[1] + i2 * anDstPitch[2] + i3 * anDstPitch[3];
        const int32_t nSrc = nSrcOffset + i1 * anSrcPitch[1] + i2 * anSrcPitch[2] + i3 * anSrcPitch[3];
        if constexpr (isDstStrided) {
          for (int32_t k = 0; k < n; ++k) {
            const int32_t d = nDst + k * nDstStep;
            ApplyBits(pDst + (d >> 3), 1u << (d & 7), Bit(pSrc, nSrc + k * nSrcStep) << (d & 7));
          }
        } else {
          BitRowToContiguous<isSrcStrided>(pDst, nDst, pSrc, nSrc, nSrcStep, n);
        }
      }
}

} // namespace

template <int nWidth, int eLayout>
void OzmBoxCopy(void *pDestination, const void *pSource, int32_t nDestinationOffset, int32_t nSourceOffset,
                const int32_t *anDestinationPitch, const int32_t *anSourcePitch, const int32_t *anSize)
{
  for (int a = 0; a < 4; ++a)
    if (anSize[a] <= 0) return;
  if constexpr (nWidth == 0) {
    BitBox<eLayout>((uint8_t *)pDestination, (const uint8_t *)pSource, nDestinationOffset, nSourceOffset,
                    anDestinationPitch, anSourcePitch, anSize);
  } else {
    // The data blocks' strided copy moves the elements; the layout only fixes the axis-0 steps.
    using Unit = typename Unit_tc<nWidth>::Type;
    const bool isSrcStrided = eLayout == eOzmBoxCopySrcStrided || eLayout == eOzmBoxCopyBothStrided;
    const bool isDstStrided = eLayout == eOzmBoxCopyDstStrided || eLayout == eOzmBoxCopyBothStrided;
    const int64_t anDst[4] = {isDstStrided ? anDestinationPitch[0] : 1, anDestinationPitch[1],
                              anDestinationPitch[2], anDestinationPitch[3]};
    const int64_t anSrc[4] = {isSrcStrided ? anSourcePitch[0] : 1, anSourcePitch[1], anSourcePitch[2],
                              anSourcePitch[3]};
    OzmDataBlock_CopyStrided<Unit>((Unit *)pDestination + nDestinationOffset,
                                   (const Unit *)pSource + nSourceOffset, anDst, anSrc, anSize);
  }
}

namespace {

template <int nWidth>
constexpr OzmBoxCopy_t c_apLayouts[4] = {
    &OzmBoxCopy<nWidth, eOzmBoxCopyRows>, &OzmBoxCopy<nWidth, eOzmBoxCopySrcStrided>,
    &OzmBoxCopy<nWidth, eOzmBoxCopyDstStrided>, &OzmBoxCopy<nWidth, eOzmBoxCopyBothStrided>};

// By voxel format: 1-bit, U8, U16, R32, U32, R64, U64.
constexpr const OzmBoxCopy_t *c_apByFormat[7] = {c_apLayouts<0>, c_apLayouts<1>, c_apLayouts<2>,
                                                 c_apLayouts<4>, c_apLayouts<4>, c_apLayouts<8>,
                                                 c_apLayouts<8>};

} // namespace

OzmBoxCopy_t OzmBoxCopy_Get(int32_t eFormat, int32_t nDestinationPitch0, int32_t nSourcePitch0)
{
  if (eFormat < 0 || eFormat > 6) return nullptr;
  const int eLayout = nDestinationPitch0 == 1
                          ? (nSourcePitch0 == 1 ? eOzmBoxCopyRows : eOzmBoxCopySrcStrided)
                          : (nSourcePitch0 == 1 ? eOzmBoxCopyDstStrided : eOzmBoxCopyBothStrided);
  return c_apByFormat[eFormat][eLayout];
}

#define OZM_BOXCOPY_INSTANTIATE(width)                                                                       \
  template void OzmBoxCopy<width, eOzmBoxCopyRows>(void *, const void *, int32_t, int32_t, const int32_t *,  \
                                                   const int32_t *, const int32_t *);                        \
  template void OzmBoxCopy<width, eOzmBoxCopySrcStrided>(void *, const void *, int32_t, int32_t,             \
                                                         const int32_t *, const int32_t *, const int32_t *); \
  template void OzmBoxCopy<width, eOzmBoxCopyDstStrided>(void *, const void *, int32_t, int32_t,             \
                                                         const int32_t *, const int32_t *, const int32_t *); \
  template void OzmBoxCopy<width, eOzmBoxCopyBothStrided>(                                                   \
      void *, const void *, int32_t, int32_t, const int32_t *, const int32_t *, const int32_t *);
OZM_BOXCOPY_INSTANTIATE(0)
OZM_BOXCOPY_INSTANTIATE(1)
OZM_BOXCOPY_INSTANTIATE(2)
OZM_BOXCOPY_INSTANTIATE(4)
OZM_BOXCOPY_INSTANTIATE(8)
