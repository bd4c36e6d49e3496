#include "0_BasicTypes/OzmQBX/OzmMinMaxCube.h"

#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmMem.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

const char *const c_szSource = "0_BasicTypes/OzmQBX/OzmVolumeDataCache";

using Format = Ozm::KavraLib::DataBlock::Format;

bool IsEmpty(const int32_t anBox[6])
{
  return anBox[0] >= anBox[3] || anBox[1] >= anBox[4] || anBox[2] >= anBox[5];
}

bool Overlaps(const int32_t anA[6], const int32_t anB[6])
{
  for (int i = 0; i < 3; ++i)
    if (std::max(anA[i], anB[i]) >= std::min(anA[i + 3], anB[i + 3])) return false;
  return true;
}

// An empty box lies in any box; an empty box contains nothing.
bool Contains(const int32_t anOuter[6], const int32_t anInner[6])
{
  if (IsEmpty(anInner)) return true;
  if (IsEmpty(anOuter)) return false;
  for (int i = 0; i < 3; ++i)
    if (anInner[i] < anOuter[i] || anInner[i + 3] > anOuter[i + 3]) return false;
  return true;
}

void Unite(int32_t anInto[6], const int32_t anBox[6])
{
  if (IsEmpty(anBox)) return;
  if (IsEmpty(anInto)) {
    std::copy(anBox, anBox + 6, anInto);
    return;
  }
  for (int i = 0; i < 3; ++i) {
    anInto[i] = std::min(anInto[i], anBox[i]);
    anInto[i + 3] = std::max(anInto[i + 3], anBox[i + 3]);
  }
}

void IntersectFloat(float arResult[6], const float arA[6], const float arB[6])
{
  for (int i = 0; i < 3; ++i) {
    arResult[i] = std::max(arA[i], arB[i]);
    arResult[i + 3] = std::min(arA[i + 3], arB[i + 3]);
  }
}

void ToFloat(float arBox[6], const int32_t anBox[6])
{
  for (int i = 0; i < 6; ++i)
    arBox[i] = (float)anBox[i];
}

// Floor for the minima, ceil for the maxima.
void ToInteger(int32_t anBox[6], const float arBox[6])
{
  for (int i = 0; i < 3; ++i) {
    anBox[i] = (int32_t)std::floor(arBox[i]);
    anBox[i + 3] = (int32_t)std::ceil(arBox[i + 3]);
  }
}

int32_t BitLength(uint32_t u)
{
  return u ? 32 - __builtin_clz(u) : 0;
}

bool IsCubeableAxis(int32_t n)
{
  return n == 3 || (n > 0 && (n & (n - 1)) == 0);
}

} // namespace

bool OzmMinMaxCube_IsCubeableSize(const int32_t anSize[3])
{
  return IsCubeableAxis(anSize[0]) && IsCubeableAxis(anSize[1]) && IsCubeableAxis(anSize[2]);
}

// ---------------------------------------------------------------------------------------------------------------
// OzmMinMaxCube_tc

template <typename S, typename F, int U, int B> struct OzmMinMaxCube_tc<S, F, U, B>::Box_s
{
  int32_t an[6];
};

template <typename S, typename F, int U, int B> OzmMinMaxCube_tc<S, F, U, B>::~OzmMinMaxCube_tc()
{
  free(pMaxima);
}

template <typename S, typename F, int U, int B> float OzmMinMaxCube_tc<S, F, U, B>::ToValue(S v) const
{
  if constexpr (sizeof(S) == 4) {
    return v;
  } else {
    constexpr float rDivisor = (float)std::numeric_limits<S>::max() - (U ? 1.0f : 0.0f);
    return rValueRangeMin + (rValueRangeMax - rValueRangeMin) * (float)v / rDivisor;
  }
}

template <typename S, typename F, int U, int B>
int32_t OzmMinMaxCube_tc<S, F, U, B>::Count(int32_t nSize, int32_t nLevel) const
{
  return std::max(nSize >> nLevel, 1);
}

template <typename S, typename F, int U, int B>
int64_t OzmMinMaxCube_tc<S, F, U, B>::GetLevelOffset(int32_t nLevel) const
{
  int64_t nOffset = 0;
  for (int32_t L = B; L < nLevel; ++L)
    nOffset += (int64_t)Count(nSizeX, L) * Count(nSizeY, L) * Count(nSizeZ, L);
  return nOffset;
}

template <typename S, typename F, int U, int B>
int64_t OzmMinMaxCube_tc<S, F, U, B>::EntryIndex(int32_t nLevel, const int32_t anEntry[3]) const
{
  const int64_t nX = Count(nSizeX, nLevel), nY = Count(nSizeY, nLevel);
  return m_anLevelOffset[nLevel] + anEntry[0] + nX * (anEntry[1] + nY * anEntry[2]);
}

// False for an entry index beyond the level's grid.
template <typename S, typename F, int U, int B>
bool OzmMinMaxCube_tc<S, F, U, B>::EntryBox(int32_t nLevel, const int32_t anEntry[3], Box_s &rBox) const
{
  const int32_t anSize[3] = {nSizeX, nSizeY, nSizeZ};
  for (int i = 0; i < 3; ++i) {
    if (anEntry[i] >= Count(anSize[i], nLevel)) return false;
    const int32_t nExtent = std::min(1 << nLevel, anSize[i]);
    rBox.an[i] = anEntry[i] * nExtent;
    rBox.an[i + 3] = rBox.an[i] + nExtent;
  }
  return true;
}

template <typename S, typename F, int U, int B>
void OzmMinMaxCube_tc<S, F, U, B>::Build(OzmDataBlock_c *pBlock, const float *pValueRange, float rNoValueArg)
{
  int32_t anSize[3];
  pBlock->GetAllocatedSize(anSize[0], anSize[1], anSize[2]);
  OZM_ASSERT(OzmMinMaxCube_IsCubeableSize(anSize), c_szSource);
  free(pMaxima);
  pMaxima = pMinima = nullptr;
  pFlags = nullptr;
  nSizeX = anSize[0];
  nSizeY = anSize[1];
  nSizeZ = anSize[2];
  nTopLevel = B;
  rValueRangeMin = pValueRange[0];
  rValueRangeMax = pValueRange[1];
  rNoValue = rNoValueArg;
  int64_t nEntries = 0;
  for (int32_t L = B;; ++L) {
    const int64_t nLevel = (int64_t)Count(nSizeX, L) * Count(nSizeY, L) * Count(nSizeZ, L);
    nEntries += nLevel;
    if (nLevel == 1) {
      nTopLevel = L;
      break;
    }
  }
  for (int32_t L = B; L <= nTopLevel; ++L)
    m_anLevelOffset[L] = GetLevelOffset(L);
  char *pBuffer = (char *)OzmMem_MallocFn((uint64_t)nEntries * sizeof(S) * 3);
  pMaxima = (S *)pBuffer;
  pMinima = pMaxima + nEntries;
  pFlags = (F *)(pMinima + nEntries);
  const int32_t anBrick[3] = {std::min(anSize[0], 1 << B), std::min(anSize[1], 1 << B),
                              std::min(anSize[2], 1 << B)};
  if (U)
    pBlock->BuildMinMaxCube(pMinima, pMaxima, pFlags, rNoValue, false, anBrick);
  else
    pBlock->BuildMinMaxCube(pMinima, pMaxima, pFlags, rValueRangeMin, true, anBrick);
}

// The clamped integer box and the smallest entry that holds it; false when the box is empty.
template <typename S, typename F, int U, int B>
bool OzmMinMaxCube_tc<S, F, U, B>::StartEntry(const float arBox[6], Box_s &rQuery, int32_t &nLevel,
                                              int32_t anEntry[3]) const
{
  ToInteger(rQuery.an, arBox);
  const int32_t anSize[3] = {nSizeX, nSizeY, nSizeZ};
  for (int i = 0; i < 3; ++i) {
    rQuery.an[i] = std::max(rQuery.an[i], 0);
    rQuery.an[i + 3] = std::min(rQuery.an[i + 3], anSize[i]);
  }
  if (IsEmpty(rQuery.an)) return false;
  nLevel = B;
  for (int i = 0; i < 3; ++i)
    nLevel = std::max(nLevel, BitLength((uint32_t)(rQuery.an[i] ^ (rQuery.an[i + 3] - 1))));
  nLevel = std::min(nLevel, nTopLevel);
  for (int i = 0; i < 3; ++i)
    anEntry[i] = std::min(rQuery.an[i] >> nLevel, Count(anSize[i], nLevel) - 1);
  return true;
}

template <typename S, typename F, int U, int B>
void OzmMinMaxCube_tc<S, F, U, B>::RangeStep(int32_t nLevel, const int32_t anEntry[3], const Box_s &rQuery,
                                             S &rMin, S &rMax, bool &isAny) const
{
  Box_s oBox;
  if (!EntryBox(nLevel, anEntry, oBox) || !Overlaps(oBox.an, rQuery.an)) return;
  const int64_t iEntry = EntryIndex(nLevel, anEntry);
  const S vMin = pMinima[iEntry], vMax = pMaxima[iEntry];
  if (vMin > vMax) return; // every sample below is excluded
  if (nLevel == B || Contains(rQuery.an, oBox.an)) {
    if (!isAny) {
      rMin = vMin;
      rMax = vMax;
      isAny = true;
    } else {
      rMin = std::min(rMin, vMin);
      rMax = std::max(rMax, vMax);
    }
    return;
  }
  if (isAny && !(vMin < rMin || vMax > rMax)) return; // no child can widen the result
  for (int32_t c = 0; c < 8; ++c) {
    const int32_t anChild[3] = {2 * anEntry[0] + (c & 1), 2 * anEntry[1] + ((c >> 1) & 1),
                                2 * anEntry[2] + (c >> 2)};
    RangeStep(nLevel - 1, anChild, rQuery, rMin, rMax, isAny);
  }
}

template <typename S, typename F, int U, int B>
bool OzmMinMaxCube_tc<S, F, U, B>::NoValueStep(int32_t nLevel, const int32_t anEntry[3],
                                               const Box_s &rQuery) const
{
  Box_s oBox;
  if (!EntryBox(nLevel, anEntry, oBox) || !Overlaps(oBox.an, rQuery.an)) return false;
  if (pFlags[EntryIndex(nLevel, anEntry)] == 0) return false;
  if (nLevel == B || Contains(rQuery.an, oBox.an)) return true;
  for (int32_t c = 0; c < 8; ++c) {
    const int32_t anChild[3] = {2 * anEntry[0] + (c & 1), 2 * anEntry[1] + ((c >> 1) & 1),
                                2 * anEntry[2] + (c >> 2)};
    if (NoValueStep(nLevel - 1, anChild, rQuery)) return true;
  }
  return false;
}

template <typename S, typename F, int U, int B>
void OzmMinMaxCube_tc<S, F, U, B>::GetValueRange(float arRange[2], const float arBox[6],
                                                 int32_t isIgnore) const
{
  arRange[0] = 1;
  arRange[1] = 0;
  Box_s oQuery;
  int32_t nLevel, anEntry[3];
  if (!StartEntry(arBox, oQuery, nLevel, anEntry)) return;
  S vMin{}, vMax{};
  bool isAny = false;
  RangeStep(nLevel, anEntry, oQuery, vMin, vMax, isAny);
  if (isAny) {
    arRange[0] = ToValue(vMin);
    arRange[1] = ToValue(vMax);
  }
  if (isIgnore == 0 && NoValueStep(nLevel, anEntry, oQuery)) {
    if (!isAny) {
      arRange[0] = arRange[1] = rNoValue;
    } else {
      arRange[0] = std::min(arRange[0], rNoValue);
      arRange[1] = std::max(arRange[1], rNoValue);
    }
  }
}

template <typename S, typename F, int U, int B>
bool OzmMinMaxCube_tc<S, F, U, B>::HasNoValue(const float arBox[6]) const
{
  Box_s oQuery;
  int32_t nLevel, anEntry[3];
  if (!StartEntry(arBox, oQuery, nLevel, anEntry)) return false;
  return NoValueStep(nLevel, anEntry, oQuery);
}

template <typename S, typename F, int U, int B>
void OzmMinMaxCube_tc<S, F, U, B>::ClassifyStep(int32_t nLevel, const int32_t anEntry[3], const Box_s &rQuery,
                                                const OzmValueRangeClassifier &rClassifier, int32_t isIgnore,
                                                Box_s &rAccumulator) const
{
  Box_s oBox;
  if (!EntryBox(nLevel, anEntry, oBox) || !Overlaps(oBox.an, rQuery.an)) return;
  if (!IsEmpty(rAccumulator.an) && Contains(rAccumulator.an, oBox.an)) return;
  const int64_t iEntry = EntryIndex(nLevel, anEntry);
  const bool isEmptyEntry = pMinima[iEntry] > pMaxima[iEntry];
  float rMin = isEmptyEntry ? 1.0f : ToValue(pMinima[iEntry]);
  float rMax = isEmptyEntry ? 0.0f : ToValue(pMaxima[iEntry]);
  if (isIgnore == 0) {
    if (rMin > rMax) {
      rMin = rMax = rNoValue;
    } else {
      rMin = std::min(rMin, rNoValue);
      rMax = std::max(rMax, rNoValue);
    }
  }
  if (rMin > rMax) return;
  int32_t nResult = rClassifier.Classify(rMin, rMax);
  if (nResult == 1 && isIgnore == 1 && pFlags[iEntry] != 0) nResult = 2;
  if (nResult == 2 && nLevel > B) {
    static const int32_t c_anOrder[8] = {0, 7, 1, 6, 2, 5, 3, 4};
    for (int32_t c : c_anOrder) {
      const int32_t anChild[3] = {2 * anEntry[0] + (c & 1), 2 * anEntry[1] + ((c >> 1) & 1),
                                  2 * anEntry[2] + (c >> 2)};
      ClassifyStep(nLevel - 1, anChild, rQuery, rClassifier, isIgnore, rAccumulator);
    }
  } else if (nResult != 0) {
    Unite(rAccumulator.an, oBox.an);
  }
}

template <typename S, typename F, int U, int B>
void OzmMinMaxCube_tc<S, F, U, B>::GetClassifiedBounds(float arResult[6],
                                                       const OzmValueRangeClassifier &rClassifier,
                                                       const float arBox[6], int32_t isIgnore) const
{
  Box_s oQuery, oAccumulator{};
  ToInteger(oQuery.an, arBox);
  const int32_t anTop[3] = {0, 0, 0};
  ClassifyStep(nTopLevel, anTop, oQuery, rClassifier, isIgnore, oAccumulator);
  float arAccumulator[6];
  ToFloat(arAccumulator, oAccumulator.an);
  IntersectFloat(arResult, arBox, arAccumulator);
  if (IsEmpty(oAccumulator.an)) std::fill(arResult, arResult + 6, 0.0f);
}

template <typename S, typename F, int U, int B>
void OzmMinMaxCube_tc<S, F, U, B>::GetValueBounds(float arResult[6], const OzmValueRangeClassifier &rMargins,
                                                  const float arBox[6], int32_t isIgnore) const
{
  float arRange[2];
  GetValueRange(arRange, arBox, isIgnore);
  if (arRange[0] > arRange[1]) {
    std::fill(arResult, arResult + 6, 0.0f);
    return;
  }
  const float rWidth = rValueRangeMax - rValueRangeMin;
  float g = (arRange[0] - rValueRangeMin) / rWidth, h = (arRange[1] - rValueRangeMin) / rWidth;
  float arB[6];
  std::copy(arBox, arBox + 6, arB);
  if (isIgnore == 1) {
    float arValid[6], arCopy[6];
    GetClassifiedBounds(arValid, OzmValueRangeClassifier{}, arB, 1);
    std::copy(arB, arB + 6, arCopy);
    IntersectFloat(arB, arCopy, arValid);
  }
  g = (rMargins.eMode & 3) ? std::max(g + rMargins.rLow, 0.0f) : 0.0f;
  h = (rMargins.eMode & 12) ? std::min(h + rMargins.rHigh, 1.0f) : 1.0f;
  const float arLimit[6] = {0, 0, g, (float)nSizeX, (float)nSizeY, h};
  IntersectFloat(arResult, arB, arLimit);
}

template <typename S, typename F, int U, int B>
void OzmMinMaxCube_tc<S, F, U, B>::GetSize(int32_t anSize[3]) const
{
  anSize[0] = nSizeX;
  anSize[1] = nSizeY;
  anSize[2] = nSizeZ;
}

template class OzmMinMaxCube_tc<unsigned char, unsigned char, 1, 2>;
template class OzmMinMaxCube_tc<unsigned char, unsigned char, 0, 2>;
template class OzmMinMaxCube_tc<unsigned short, unsigned short, 1, 2>;
template class OzmMinMaxCube_tc<unsigned short, unsigned short, 0, 2>;
template class OzmMinMaxCube_tc<float, unsigned int, 1, 2>;
template class OzmMinMaxCube_tc<float, unsigned int, 0, 2>;

// ---------------------------------------------------------------------------------------------------------------
// OzmMinMaxCube1Bit_c

void OzmMinMaxCube1Bit_c::Build(OzmDataBlock_c *pBlock)
{
  int32_t nRowBytes, nY, nZ, nPitchX, nPitchY, nPitchZ;
  pBlock->GetAllocatedSize(nRowBytes, nY, nZ);
  pBlock->GetPitch(nPitchX, nPitchY, nPitchZ);
  nSizeX = nRowBytes * 8;
  nSizeY = nY;
  nSizeZ = nZ;
  std::fill(anZeros, anZeros + 6, 0);
  std::fill(anOnes, anOnes + 6, 0);
  const uint8_t *pData = pBlock->GetReadBuffer1Bit();
  if (!pData) return;
  for (int32_t z = 0; z < nZ; ++z)
    for (int32_t y = 0; y < nY; ++y) {
      const uint8_t *pRow = pData + (int64_t)y * nPitchY + (int64_t)z * nPitchZ;
      for (int32_t k = 0; k < 2; ++k) {
        const uint8_t uOther = k ? 0x00 : 0xff;
        int32_t iFirst = 0, iLast = nRowBytes - 1;
        while (iFirst < nRowBytes && pRow[iFirst] == uOther)
          ++iFirst;
        if (iFirst == nRowBytes) continue;
        while (pRow[iLast] == uOther)
          --iLast;
        const uint32_t uFirst = k ? pRow[iFirst] : (uint8_t)~pRow[iFirst];
        const uint32_t uLast = k ? pRow[iLast] : (uint8_t)~pRow[iLast];
        const int32_t nFirst = iFirst * 8 + __builtin_ctz(uFirst);
        const int32_t nLast = iLast * 8 + (31 - __builtin_clz(uLast)) + 1;
        const int32_t anRow[6] = {nFirst, y, z, nLast, y + 1, z + 1};
        Unite(k ? anOnes : anZeros, anRow);
      }
    }
}

void OzmMinMaxCube1Bit_c::GetClassifiedBounds(float arResult[6], const OzmValueRangeClassifier &rClassifier,
                                              const float arBox[6], int32_t) const
{
  const bool isOnes = rClassifier.Classify(1, 1) == 1, isZeros = rClassifier.Classify(0, 0) == 1;
  const int32_t anWhole[6] = {0, 0, 0, nSizeX, nSizeY, nSizeZ};
  const int32_t *pBox = isOnes && isZeros ? anWhole : isOnes ? anOnes : isZeros ? anZeros : nullptr;
  if (!pBox) {
    std::fill(arResult, arResult + 6, 0.0f);
    return;
  }
  float arLimit[6];
  ToFloat(arLimit, pBox);
  IntersectFloat(arResult, arBox, arLimit);
}

void OzmMinMaxCube1Bit_c::GetValueBounds(float arResult[6], const OzmValueRangeClassifier &,
                                         const float arBox[6], int32_t) const
{
  const float arWhole[6] = {0, 0, 0, (float)nSizeX, (float)nSizeY, (float)nSizeZ};
  IntersectFloat(arResult, arBox, arWhole);
}

void OzmMinMaxCube1Bit_c::GetValueRange(float arRange[2], const float arBox[6], int32_t) const
{
  int32_t anQuery[6];
  ToInteger(anQuery, arBox);
  arRange[0] = Overlaps(anQuery, anZeros) ? 0.0f : 1.0f;
  arRange[1] = Overlaps(anQuery, anOnes) ? 1.0f : 0.0f;
}

void OzmMinMaxCube1Bit_c::GetSize(int32_t anSize[3]) const
{
  anSize[0] = nSizeX;
  anSize[1] = nSizeY;
  anSize[2] = nSizeZ;
}

// ---------------------------------------------------------------------------------------------------------------

std::unique_ptr<OzmMinMaxCubeBase_c> OzmMinMaxCube_CreateForDataBlock(OzmDataBlock_c *pBlock,
                                                                      const float *pValueRange, float rNoValue,
                                                                      bool isUseNoValue)
{
  const Format eFormat = pBlock->GetFormat();
  if (eFormat == Format::FORMAT_1BIT) {
    auto pCube = std::make_unique<OzmMinMaxCube1Bit_c>();
    pCube->Build(pBlock);
    return pCube;
  }
  if (eFormat != Format::FORMAT_U8 && eFormat != Format::FORMAT_U16 && eFormat != Format::FORMAT_R32)
    OZM_ERROR(c_szSource, "Unhandled dataformat");
  int32_t anSize[3];
  pBlock->GetAllocatedSize(anSize[0], anSize[1], anSize[2]);
  if (!OzmMinMaxCube_IsCubeableSize(anSize)) {
    OzmLog_c::Message(
        4, "Kavra",
        "OzmMinMaxCube_CreateForDataBlock failed: allocated size %d x %d x %d is not a power of two "
        "or 3 along every axis",
        anSize[0], anSize[1], anSize[2]);
    return nullptr;
  }
  auto fnMake = [&](auto pCube) -> std::unique_ptr<OzmMinMaxCubeBase_c> {
    pCube->Build(pBlock, pValueRange, rNoValue);
    return pCube;
  };
  switch (eFormat) {
  case Format::FORMAT_U8:
    return isUseNoValue ? fnMake(std::make_unique<OzmMinMaxCube_tc<unsigned char, unsigned char, 1, 2>>())
                        : fnMake(std::make_unique<OzmMinMaxCube_tc<unsigned char, unsigned char, 0, 2>>());
  case Format::FORMAT_U16:
    return isUseNoValue ? fnMake(std::make_unique<OzmMinMaxCube_tc<unsigned short, unsigned short, 1, 2>>())
                        : fnMake(std::make_unique<OzmMinMaxCube_tc<unsigned short, unsigned short, 0, 2>>());
  default:
    return isUseNoValue ? fnMake(std::make_unique<OzmMinMaxCube_tc<float, unsigned int, 1, 2>>())
                        : fnMake(std::make_unique<OzmMinMaxCube_tc<float, unsigned int, 0, 2>>());
  }
}
