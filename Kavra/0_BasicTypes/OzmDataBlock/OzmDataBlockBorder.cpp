#include "0_BasicTypes/OzmDataBlock/OzmDataBlockBorder.h"

#include <cstdlib>
#include <cstring>

namespace {

// The valid coordinate that a coordinate outside takes.
inline int64_t MapCoordinate(int32_t eMode, int64_t c, int64_t n)
{
  if (eMode == eBorderClamp) return c >= n ? n - 1 : c < 0 ? 0 : c;
  int64_t m = (c < 0 ? -c : c) % (2 * n);
  return m >= n ? 2 * n - 1 - m : m;
}

// Calls fnElement(target index, source index, whether to write zero) for every element of the box, x
// fastest. Indices are relative to the buffer pointer and may be negative.
template <typename Element_t>
void ForEachElement(int64_t nBase, const int64_t anPitch[4], int32_t eMode, const int32_t anStart[4],
                    const int32_t anSize[4], const int32_t anValidSize[4], Element_t fnElement)
{
  for (int i = 0; i < 4; ++i)
    if (anSize[i] <= 0) return;
  bool isZero = eMode != eBorderClamp && eMode != eBorderMirror;
  for (int i = 0; i < 4; ++i)
    isZero |= anValidSize[i] <= 0;
  int64_t c[4], m[4];
  for (int32_t l = 0; l < anSize[3]; ++l) {
    c[3] = (int64_t)anStart[3] + l;
    for (int32_t i = 0; i < anSize[2]; ++i) {
      c[2] = (int64_t)anStart[2] + i;
      for (int32_t j = 0; j < anSize[1]; ++j) {
        c[1] = (int64_t)anStart[1] + j;
        const int64_t nRow = nBase + l * anPitch[3] + i * anPitch[2] + j * anPitch[1];
        int64_t nSourceRow = 0;
        if (!isZero)
          for (int d = 1; d < 4; ++d) {
            m[d] = MapCoordinate(eMode, c[d], anValidSize[d]);
            nSourceRow += (m[d] - c[d]) * anPitch[d];
          }
        for (int32_t k = 0; k < anSize[0]; ++k) {
          const int64_t nTarget = nRow + k * anPitch[0];
          if (isZero) {
            fnElement(nTarget, nTarget, true);
            continue;
          }
          c[0] = (int64_t)anStart[0] + k;
          m[0] = MapCoordinate(eMode, c[0], anValidSize[0]);
          fnElement(nTarget, nTarget + nSourceRow + (m[0] - c[0]) * anPitch[0], false);
        }
      }
    }
  }
}

} // namespace

template <int nElementSize>
void OzmDataBlock_FillBorderBox(void *pBuffer, int64_t nBase, const int64_t anPitch[4], int32_t eMode,
                                const int32_t anStart[4], const int32_t anSize[4],
                                const int32_t anValidSize[4])
{
  uint8_t *p = (uint8_t *)pBuffer;
  ForEachElement(nBase, anPitch, eMode, anStart, anSize, anValidSize,
                 [p](int64_t nTarget, int64_t nSource, bool isZero) {
                   if (isZero)
                     memset(p + nTarget * nElementSize, 0, nElementSize);
                   else
                     memcpy(p + nTarget * nElementSize, p + nSource * nElementSize, nElementSize);
                 });
}

void OzmDataBlock_FillBorderBoxBits(void *pBuffer, int64_t nBase, const int64_t anPitch[4], int32_t eMode,
                                    const int32_t anStart[4], const int32_t anSize[4],
                                    const int32_t anValidSize[4])
{
  uint8_t *p = (uint8_t *)pBuffer;
  ForEachElement(nBase, anPitch, eMode, anStart, anSize, anValidSize,
                 [p](int64_t nTarget, int64_t nSource, bool isZero) {
                   const bool isSet = !isZero && ((p[nSource >> 3] >> (nSource & 7)) & 1);
                   const uint8_t uMask = (uint8_t)(1u << (nTarget & 7));
                   p[nTarget >> 3] =
                       isSet ? (uint8_t)(p[nTarget >> 3] | uMask) : (uint8_t)(p[nTarget >> 3] & ~uMask);
                 });
}

template void OzmDataBlock_FillBorderBox<1>(void *, int64_t, const int64_t[4], int32_t, const int32_t[4],
                                            const int32_t[4], const int32_t[4]);
template void OzmDataBlock_FillBorderBox<2>(void *, int64_t, const int64_t[4], int32_t, const int32_t[4],
                                            const int32_t[4], const int32_t[4]);
template void OzmDataBlock_FillBorderBox<4>(void *, int64_t, const int64_t[4], int32_t, const int32_t[4],
                                            const int32_t[4], const int32_t[4]);
template void OzmDataBlock_FillBorderBox<8>(void *, int64_t, const int64_t[4], int32_t, const int32_t[4],
                                            const int32_t[4], const int32_t[4]);
template void OzmDataBlock_FillBorderBox<16>(void *, int64_t, const int64_t[4], int32_t, const int32_t[4],
                                             const int32_t[4], const int32_t[4]);
