#include "0_BasicTypes/OzmDataBlock/OzmDataBlockCopyStrided.h"

#include <cstring>

template <typename Unit_t>
void OzmDataBlock_CopyStrided(Unit_t *pDestination, const Unit_t *pSource,
                              const int64_t anDestinationPitch[4], const int64_t anSourcePitch[4],
                              const int32_t anCount[4])
{
  for (int i = 0; i < 4; ++i)
    if (anCount[i] <= 0) return;
  const int64_t dp0 = anDestinationPitch[0], sp0 = anSourcePitch[0], n0 = anCount[0];
  const bool isRows = dp0 == 1 && sp0 == 1;
  for (int64_t d = 0; d < anCount[3]; ++d)
    for (int64_t c = 0; c < anCount[2]; ++c)
      for (int64_t b = 0; b < anCount[1]; ++b) {
        Unit_t *pOut =
            pDestination + b * anDestinationPitch[1] + c * anDestinationPitch[2] + d * anDestinationPitch[3];
        const Unit_t *pIn = pSource + b * anSourcePitch[1] + c * anSourcePitch[2] + d * anSourcePitch[3];
        if (isRows) {
          memmove(pOut, pIn, (size_t)n0 * sizeof(Unit_t));
        } else {
          for (int64_t a = 0; a < n0; ++a)
            pOut[a * dp0] = pIn[a * sp0];
        }
      }
}

template void OzmDataBlock_CopyStrided<uint8_t>(uint8_t *, const uint8_t *, const int64_t[4],
                                                const int64_t[4], const int32_t[4]);
template void OzmDataBlock_CopyStrided<uint16_t>(uint16_t *, const uint16_t *, const int64_t[4],
                                                 const int64_t[4], const int32_t[4]);
template void OzmDataBlock_CopyStrided<uint32_t>(uint32_t *, const uint32_t *, const int64_t[4],
                                                 const int64_t[4], const int32_t[4]);
template void OzmDataBlock_CopyStrided<uint64_t>(uint64_t *, const uint64_t *, const int64_t[4],
                                                 const int64_t[4], const int32_t[4]);
