#include "0_BasicTypes/OzmDataBlock/OzmWaveletBrickContext.h"

#include "2_Misc/OzmMem.h"

#include <omp.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

struct HeapDeleter_s
{
  void operator()(void *p) const { OzmMem_FreeFn(p); }
};
typedef std::unique_ptr<uint8_t, HeapDeleter_s> HeapBuffer_t;

struct UnitBuffers_s
{
  HeapBuffer_t pFirstList, pSecondList, pCode, pMapA, pMapB;
  int64_t nCodeWords = 0; // capacities
  int64_t nCells = 0;
};

UnitBuffers_s g_aoUnits[8];
thread_local UnitBuffers_s t_oOwn; // threads without a unit

uint8_t *Allocate(int64_t nBytes)
{
  return (uint8_t *)OzmMem_MallocFn((uint64_t)std::max<int64_t>(nBytes, 1));
}

} // namespace

void OzmWavelet_GetUnitWorkBuffers(int32_t nUnit, int32_t nAllocatedX, int32_t nAllocatedY,
                                   int32_t nAllocatedZ, int32_t nGridX, int32_t nGridY, int32_t nGridZ,
                                   void *&rpFirstList, void *&rpSecondList, uint32_t *&rpCodeBuffer,
                                   float *&rprMapA, float *&rprMapB)
{
  UnitBuffers_s &r = nUnit >= 0 && nUnit < 8 ? g_aoUnits[nUnit] : t_oOwn;
  const int64_t nCodeWords =
      (int64_t)nAllocatedX * nAllocatedY * nAllocatedZ + OzmWaveletBrickContext_c::c_nCodeBufferExtraWords;
  const int64_t nCells = std::max<int64_t>((int64_t)nGridX * nGridY * nGridZ, 0);
  if (!r.pFirstList || nCodeWords > r.nCodeWords || nCells > r.nCells) {
    r = UnitBuffers_s();
    r.pFirstList.reset(Allocate(OzmWaveletBrickContext_c::c_nFirstListBytes));
    r.pSecondList.reset(Allocate(OzmWaveletBrickContext_c::c_nSecondListBytes));
    r.pCode.reset(Allocate(nCodeWords * 4));
    r.pMapA.reset(Allocate(nCells * 4));
    r.pMapB.reset(Allocate(nCells * 4));
    r.nCodeWords = nCodeWords;
    r.nCells = nCells;
  }
  rpFirstList = r.pFirstList.get();
  rpSecondList = r.pSecondList.get();
  rpCodeBuffer = (uint32_t *)r.pCode.get();
  rprMapA = (float *)r.pMapA.get();
  rprMapB = (float *)r.pMapB.get();
}

void OzmWavelet_ReleaseCaches()
{
  for (UnitBuffers_s &r : g_aoUnits)
    r = UnitBuffers_s();
  t_oOwn = UnitBuffers_s();
}

void OzmWaveletBrickContext_c::Init(int32_t eHardware, void *pStream, OzmDataBlock_c *pBrick, int32_t nSizeX,
                                    int32_t nSizeY, int32_t nSizeZ, int32_t nAllocatedX, int32_t nAllocatedY,
                                    int32_t nAllocatedZ, int32_t nDimension, int32_t nUnitIndex,
                                    int32_t iStreamIndex, int32_t nVersion)
{
  eHardwareFormat = eHardware;
  nUnit = nUnitIndex;
  iStream = iStreamIndex;
  nDimensionality = nDimension;
  nFormatVersion = nVersion;
  anSize[0] = nSizeX;
  anSize[1] = nSizeY;
  anSize[2] = nSizeZ;
  pNoValueSection = nullptr;

  const int32_t anAlloc[3] = {nAllocatedX, nAllocatedY, nAllocatedZ};
  for (int a = 0; a < 3; ++a)
    anExtent[a] = nVersion == 666 ? OzmWavelet_LegacyEffectiveSize(anSize[a], anAlloc[a]) : anSize[a];

  pStreamStart = pStreamCursor = (uint8_t *)pStream;
  pBlock = pBrick;
  for (int a = 0; a < 3; ++a)
    anAllocated[a] = anAlloc[a];
  nSlicePitch = nAllocatedX * nAllocatedY;

  OzmWaveletLevels_s oLevels;
  nLevels =
      OzmWavelet_PlanTransformLevels(oLevels, anExtent[0], anExtent[1], anExtent[2], (uint32_t)nVersion);
  memcpy(aanLevelGrid, oLevels.aanSize, sizeof aanLevelGrid);
  memcpy(anLevelSplit, oLevels.anSplit, sizeof anLevelSplit);
  for (int a = 0; a < 3; ++a)
    anLevel1Grid[a] = aanLevelGrid[1][a];

  OzmWavelet_GetUnitWorkBuffers(nUnit, nAllocatedX, nAllocatedY, nAllocatedZ, anLevel1Grid[0],
                                anLevel1Grid[1], anLevel1Grid[2], pFirstList, pSecondList, puCodeBuffer,
                                prMaximumMapA, prMaximumMapB);
  nFirstListCount = 0;
  nSecondListCount = 0;
}

void OzmWaveletBrickContext_c::ApplyNoValueMask(const uint32_t *pMask, float rValue)
{
  int64_t i = 0;
  for (int32_t z = 0; z < anExtent[2]; ++z)
    for (int32_t y = 0; y < anExtent[1]; ++y) {
      float *pRow = prSamples + (int64_t)z * nSlicePitch + (int64_t)y * anAllocated[0];
      for (int32_t g = 0; 32 * g < anExtent[0]; ++g) {
        uint32_t uWord = pMask[i++];
        const int32_t nCount = std::min(32, anExtent[0] - 32 * g);
        if (nCount < 32) uWord &= (1u << nCount) - 1;
        // Only set bits are visited; the value is copied bit for bit (a NaN stays that NaN).
        for (; uWord; uWord &= uWord - 1)
          memcpy(&pRow[32 * g + __builtin_ctz(uWord)], &rValue, sizeof rValue);
      }
    }
}

void OzmWaveletBrickContext_c::ClearMaximumMaps()
{
  const int32_t nCells = anLevel1Grid[0] * anLevel1Grid[1] * anLevel1Grid[2];
  if (nCells <= 0) return;
  float *pA = prMaximumMapA, *pB = prMaximumMapB;
#pragma omp parallel for schedule(static) num_threads(4) if (omp_get_level() == 0)
  for (int32_t i = 0; i < nCells; ++i) {
    pA[i] = 0.0f;
    pB[i] = 0.0f;
  }
}
