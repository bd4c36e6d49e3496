#include "0_BasicTypes/OzmDataBlock/OzmDataBlockReduceHalf.h"

namespace {

// Source start of target index i along an axis, and its +1 neighbour kept inside the extent.
struct Axis_s
{
  int64_t nStep; // 1 along the full-resolution dimension, else 2
  int64_t nLast; // last source index available

  int64_t Start(int64_t i) const { return Clamp(i * nStep); }
  int64_t Next(int64_t i) const { return Clamp(i * nStep + 1); }
  int64_t Clamp(int64_t n) const { return n > nLast ? nLast : n; }
};

inline Axis_s MakeAxis(const OzmReduceHalfBox_s &rBox, int nAxis)
{
  return {rBox.eFullResolutionDimension == nAxis ? 1 : 2, (int64_t)rBox.anSourceExtent[nAxis] - 1};
}

inline bool BitAt(const uint8_t *pRow, int64_t nBit)
{
  return (pRow[nBit >> 3] >> (nBit & 7)) & 1;
}

} // namespace

template <bool is3D>
void OzmDataBlock_ReduceHalfBits(uint8_t *pTarget, const uint8_t *pSource, const OzmReduceHalfBox_s &rBox,
                                 int32_t nTargetBitOffset, int32_t nSourceBitOffset)
{
  const Axis_s ax = MakeAxis(rBox, 0), ay = MakeAxis(rBox, 1), az = MakeAxis(rBox, 2);
  for (int64_t z = 0; z < rBox.anCount[2]; ++z)
    for (int64_t y = 0; y < rBox.anCount[1]; ++y) {
      uint8_t *pOut = pTarget + z * rBox.nTargetSlicePitch + y * rBox.nTargetRowPitch;
      const int64_t aRows[4] = {az.Start(z) * rBox.nSourceSlicePitch + ay.Start(y) * rBox.nSourceRowPitch,
                                az.Start(z) * rBox.nSourceSlicePitch + ay.Next(y) * rBox.nSourceRowPitch,
                                az.Next(z) * rBox.nSourceSlicePitch + ay.Start(y) * rBox.nSourceRowPitch,
                                az.Next(z) * rBox.nSourceSlicePitch + ay.Next(y) * rBox.nSourceRowPitch};
      for (int64_t x = 0; x < rBox.anCount[0]; ++x) {
        const int64_t b0 = nSourceBitOffset + ax.Start(x), b1 = nSourceBitOffset + ax.Next(x);
        bool isSet = false;
        for (int r = 0; r < (is3D ? 4 : 2); ++r)
          isSet |= BitAt(pSource + aRows[r], b0) | BitAt(pSource + aRows[r], b1);
        const int64_t nBit = nTargetBitOffset + x;
        const uint8_t uMask = (uint8_t)(1u << (nBit & 7));
        pOut[nBit >> 3] = isSet ? (uint8_t)(pOut[nBit >> 3] | uMask) : (uint8_t)(pOut[nBit >> 3] & ~uMask);
      }
    }
}

template <typename Unit_t, bool is3D>
void OzmDataBlock_ReduceHalfFirstNonZero(Unit_t *pTarget, const Unit_t *pSource,
                                         const OzmReduceHalfBox_s &rBox)
{
  const Axis_s ax = MakeAxis(rBox, 0), ay = MakeAxis(rBox, 1), az = MakeAxis(rBox, 2);
  for (int64_t z = 0; z < rBox.anCount[2]; ++z)
    for (int64_t y = 0; y < rBox.anCount[1]; ++y) {
      Unit_t *pOut = pTarget + z * rBox.nTargetSlicePitch + y * rBox.nTargetRowPitch;
      // Rows in the visiting order: (y, z), (y + 1, z), then slice z + 1.
      const Unit_t *aRows[4] = {
          pSource + az.Start(z) * rBox.nSourceSlicePitch + ay.Start(y) * rBox.nSourceRowPitch,
          pSource + az.Start(z) * rBox.nSourceSlicePitch + ay.Next(y) * rBox.nSourceRowPitch,
          pSource + az.Next(z) * rBox.nSourceSlicePitch + ay.Start(y) * rBox.nSourceRowPitch,
          pSource + az.Next(z) * rBox.nSourceSlicePitch + ay.Next(y) * rBox.nSourceRowPitch};
      for (int64_t x = 0; x < rBox.anCount[0]; ++x) {
        const int64_t x0 = ax.Start(x), x1 = ax.Next(x);
        Unit_t v = 0;
        for (int r = 0; r < (is3D ? 4 : 2) && v == 0; ++r) {
          v = aRows[r][x0];
          if (v == 0) v = aRows[r][x1];
        }
        pOut[x] = v;
      }
    }
}

template <typename Unit_t>
void OzmDataBlock_ReduceHalfPoint(Unit_t *pTarget, const Unit_t *pSource, const OzmReduceHalfBox_s &rBox)
{
  const Axis_s ax = MakeAxis(rBox, 0), ay = MakeAxis(rBox, 1), az = MakeAxis(rBox, 2);
  for (int64_t z = 0; z < rBox.anCount[2]; ++z)
    for (int64_t y = 0; y < rBox.anCount[1]; ++y) {
      Unit_t *pOut = pTarget + z * rBox.nTargetSlicePitch + y * rBox.nTargetRowPitch;
      const Unit_t *pIn = pSource + az.Start(z) * rBox.nSourceSlicePitch + ay.Start(y) * rBox.nSourceRowPitch;
      for (int64_t x = 0; x < rBox.anCount[0]; ++x)
        pOut[x] = pIn[ax.Start(x)];
    }
}

template void OzmDataBlock_ReduceHalfBits<false>(uint8_t *, const uint8_t *, const OzmReduceHalfBox_s &,
                                                 int32_t, int32_t);
template void OzmDataBlock_ReduceHalfBits<true>(uint8_t *, const uint8_t *, const OzmReduceHalfBox_s &,
                                                int32_t, int32_t);
template void OzmDataBlock_ReduceHalfFirstNonZero<uint8_t, false>(uint8_t *, const uint8_t *,
                                                                  const OzmReduceHalfBox_s &);
template void OzmDataBlock_ReduceHalfFirstNonZero<uint8_t, true>(uint8_t *, const uint8_t *,
                                                                 const OzmReduceHalfBox_s &);
template void OzmDataBlock_ReduceHalfFirstNonZero<uint16_t, false>(uint16_t *, const uint16_t *,
                                                                   const OzmReduceHalfBox_s &);
template void OzmDataBlock_ReduceHalfFirstNonZero<uint16_t, true>(uint16_t *, const uint16_t *,
                                                                  const OzmReduceHalfBox_s &);
template void OzmDataBlock_ReduceHalfPoint<uint16_t>(uint16_t *, const uint16_t *,
                                                     const OzmReduceHalfBox_s &);
template void OzmDataBlock_ReduceHalfPoint<uint32_t>(uint32_t *, const uint32_t *,
                                                     const OzmReduceHalfBox_s &);
template void OzmDataBlock_ReduceHalfPoint<uint64_t>(uint64_t *, const uint64_t *,
                                                     const OzmReduceHalfBox_s &);
