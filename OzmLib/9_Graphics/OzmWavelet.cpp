#include "9_Graphics/OzmWavelet.h"

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmMem.h"
#include "2_Misc/OzmProcessing.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>

#define OZMWAVELET_SRC "9_Graphics/OzmWavelet"

namespace {

constexpr float c_rSqrt2 = 1.4142135f;                  // 0x3FB504F3
constexpr float c_rInverseSqrt2 = 0.70710677f;          // 0x3F3504F3
constexpr float c_rMaxRelativeStep = 1.0f / 8388608.0f; // 2^-23: at most 24 planes
constexpr float c_rRangeLimit = 1e30f;
// Samples beyond this bound (and NaN, Inf) are clamped before the transform, so that every coefficient
// stays finite whatever the caller passes (the transform grows values by at most about 2^12).
constexpr float c_rInternalBound = 3e34f;
constexpr int c_nMaxChildren = 7 * 27;

std::atomic<int32_t> g_nThreadCap{4};

// Threads of a parallel region: none nested (the cache threads already run side by side), and one
// for small work where a team costs more than it saves.
int RegionThreads(int64_t nWork)
{
  if (omp_get_active_level() > 0 || nWork < 2) return 1;
  return (int)std::min<int64_t>(g_nThreadCap.load(std::memory_order_relaxed), nWork);
}

// Threads of tree coding and decoding: four once there are roots to share and the brick is large enough
// for a team to pay off (a small brick's trees take microseconds; waking a team can take far longer).
int TreeThreads(int64_t nRoots, const int32_t anSize[3])
{
  return RegionThreads(nRoots >= 64 && (int64_t)anSize[0] * anSize[1] * anSize[2] >= 32768 ? 4 : 1);
}

// A growable engine-heap buffer; contents are kept only by Grow.
template <typename T> class Buffer_tc
{
public:
  Buffer_tc() = default;
  Buffer_tc(const Buffer_tc &) = delete;
  Buffer_tc &operator=(const Buffer_tc &) = delete;
  ~Buffer_tc() { Free(); }
  T *Reserve(int64_t nCount)
  {
    if (nCount > m_nCapacity) {
      Free();
      m_p = (T *)OzmMem_MallocFn((uint64_t)nCount * sizeof(T));
      m_nCapacity = nCount;
    }
    return m_p;
  }
  T *Grow(int64_t nCount)
  {
    if (nCount > m_nCapacity) {
      const int64_t nNew = std::max<int64_t>(nCount, m_nCapacity * 2);
      m_p = (T *)OzmMem_ReAllocFn(m_p, (uint64_t)nNew * sizeof(T));
      m_nCapacity = nNew;
    }
    return m_p;
  }
  void Free()
  {
    if (m_p) OzmMem_FreeFn(m_p);
    m_p = nullptr;
    m_nCapacity = 0;
  }
  T *Get() const { return m_p; }
  int64_t Capacity() const { return m_nCapacity; }

private:
  T *m_p = nullptr;
  int64_t m_nCapacity = 0;
};

struct Root_s
{
  int32_t nLevel, anPos[3], nBand;
};

struct Node_s
{
  int16_t anPos[3];
  uint8_t uLevel, uPlanes, uBand, uPad;
};

// Words of one coding thread, grown on demand. Each on its own cache line: the four threads write their
// counts all the time.
struct alignas(64) WordArea_s
{
  Buffer_tc<uint32_t> oWords;
  int64_t nUsed = 0;
};

struct Scratch_s
{
  Buffer_tc<float> oMaxAll, oMaxBelow; // E and K over the S1 box
  Buffer_tc<float> oTemp;              // transform temporary
  Buffer_tc<uint32_t> oMask;
  Buffer_tc<Root_s> oRoots;
  Buffer_tc<int32_t> oCoarse; // x, y, z triples
  WordArea_s aoArea[4];
  struct alignas(64) Stack_s
  {
    Buffer_tc<Node_s> o;
  } aoStack[4]; // pending nodes of each coding thread
  void FreeAll()
  {
    oMaxAll.Free();
    oMaxBelow.Free();
    oTemp.Free();
    oMask.Free();
    oRoots.Free();
    oCoarse.Free();
    for (int i = 0; i < 4; ++i) {
      aoArea[i].oWords.Free();
      aoArea[i].nUsed = 0;
      aoStack[i].o.Free();
    }
  }
};

Scratch_s g_aoUnitScratch[OzmProcessing_c::c_nUnitCount];
thread_local Scratch_s t_oThreadScratch; // threads without a unit: one slot each

Scratch_s &CurrentScratch()
{
  const int32_t nUnit = OzmProcessing_c::GetCurrentProcessingUnit();
  if (nUnit >= 0 && nUnit < OzmProcessing_c::c_nUnitCount) return g_aoUnitScratch[nUnit];
  return t_oThreadScratch;
}

inline uint32_t LoadWord(const uint8_t *p)
{
  uint32_t u;
  memcpy(&u, p, 4);
  return u;
}
inline void StoreWord(uint8_t *p, uint32_t u)
{
  memcpy(p, &u, 4);
}
inline float WordAsFloat(uint32_t u)
{
  float r;
  memcpy(&r, &u, 4);
  return r;
}
inline uint32_t FloatAsWord(float r)
{
  uint32_t u;
  memcpy(&u, &r, 4);
  return u;
}

// ---------------------------------------------------------------------------------------------------------
// Lifting. The boundary rules are part of the format: e[-1] = e[0], d[-1] = d[0], d[-2] = d[1]; on the right
// the whole-sample symmetric extension about the last sample.

inline int EvenIndex(int i, int nEven, bool isOdd)
{
  if (i < 0) return 0;
  if (i < nEven) return i;
  // even N: e[m] = e[m-1], e[m+1] = e[m-2]; odd N (nEven = m+1): e[m+1] = e[m-1]
  return isOdd ? nEven - 2 : (i == nEven ? nEven - 1 : nEven - 2);
}

inline int DetailIndex(int i, int nDetail, bool isOdd)
{
  if (i == -1) return 0;
  if (i == -2) return 1;
  if (i < nDetail) return i;
  // even N: d[m] = d[m-2]; odd N: d[m] = d[m-1], d[m+1] = d[m-2]
  if (!isOdd) return nDetail - 2;
  return i == nDetail ? nDetail - 1 : nDetail - 2;
}

// N lines of W floats side by side: line element i at pLines + i * nStride. The result goes to pOut (N rows
// of W floats, low rows first) and is copied back.
void ForwardVectors(float *pLines, int64_t nStride, int N, int W, float *pOut)
{
  const int nEven = (N + 1) / 2, nDetail = N / 2;
  const bool isOdd = N & 1;
  for (int k = 0; k < nDetail; ++k) {
    const float *e0 = pLines + (int64_t)2 * EvenIndex(k, nEven, isOdd) * nStride;
    const float *e1 = pLines + (int64_t)2 * EvenIndex(k + 1, nEven, isOdd) * nStride;
    const float *em = pLines + (int64_t)2 * EvenIndex(k - 1, nEven, isOdd) * nStride;
    const float *e2 = pLines + (int64_t)2 * EvenIndex(k + 2, nEven, isOdd) * nStride;
    const float *o = pLines + (int64_t)(2 * k + 1) * nStride;
    float *__restrict d = pOut + (int64_t)(nEven + k) * W;
    for (int x = 0; x < W; ++x)
      d[x] = o[x] - (9.0f * (e0[x] + e1[x]) - (em[x] + e2[x])) * 0.0625f;
  }
  for (int k = 0; k < nEven; ++k) {
    const float *e = pLines + (int64_t)2 * k * nStride;
    const float *d0 = pOut + (int64_t)(nEven + DetailIndex(k, nDetail, isOdd)) * W;
    const float *dm = pOut + (int64_t)(nEven + DetailIndex(k - 1, nDetail, isOdd)) * W;
    const float *dm2 = pOut + (int64_t)(nEven + DetailIndex(k - 2, nDetail, isOdd)) * W;
    const float *d1 = pOut + (int64_t)(nEven + DetailIndex(k + 1, nDetail, isOdd)) * W;
    float *__restrict s = pOut + (int64_t)k * W;
    for (int x = 0; x < W; ++x)
      s[x] = (e[x] + (9.0f * (dm[x] + d0[x]) - (dm2[x] + d1[x])) * 0.03125f) * c_rSqrt2;
  }
  for (int i = 0; i < N; ++i)
    memcpy(pLines + (int64_t)i * nStride, pOut + (int64_t)i * W, sizeof(float) * W);
}

void InverseVectors(float *pLines, int64_t nStride, int N, int W, float *pOut)
{
  const int nEven = (N + 1) / 2, nDetail = N / 2;
  const bool isOdd = N & 1;
  for (int k = 0; k < nEven; ++k) {
    const float *s = pLines + (int64_t)k * nStride;
    const float *d0 = pLines + (int64_t)(nEven + DetailIndex(k, nDetail, isOdd)) * nStride;
    const float *dm = pLines + (int64_t)(nEven + DetailIndex(k - 1, nDetail, isOdd)) * nStride;
    const float *dm2 = pLines + (int64_t)(nEven + DetailIndex(k - 2, nDetail, isOdd)) * nStride;
    const float *d1 = pLines + (int64_t)(nEven + DetailIndex(k + 1, nDetail, isOdd)) * nStride;
    float *__restrict e = pOut + (int64_t)2 * k * W;
    for (int x = 0; x < W; ++x)
      e[x] = s[x] * c_rInverseSqrt2 + (9.0f * (dm[x] + d0[x]) - (dm2[x] + d1[x])) * -0.03125f;
  }
  for (int k = 0; k < nDetail; ++k) {
    const float *d = pLines + (int64_t)(nEven + k) * nStride;
    const float *e0 = pOut + (int64_t)2 * EvenIndex(k, nEven, isOdd) * W;
    const float *e1 = pOut + (int64_t)2 * EvenIndex(k + 1, nEven, isOdd) * W;
    const float *em = pOut + (int64_t)2 * EvenIndex(k - 1, nEven, isOdd) * W;
    const float *e2 = pOut + (int64_t)2 * EvenIndex(k + 2, nEven, isOdd) * W;
    float *__restrict o = pOut + (int64_t)(2 * k + 1) * W;
    for (int x = 0; x < W; ++x)
      o[x] = d[x] - (9.0f * (e0[x] + e1[x]) - (em[x] + e2[x])) * -0.0625f;
  }
  for (int i = 0; i < N; ++i)
    memcpy(pLines + (int64_t)i * nStride, pOut + (int64_t)i * W, sizeof(float) * W);
}

// One contiguous row: split into the temporary, lift, write back.
void ForwardRow(float *pRow, int N, float *pTemp)
{
  const int nEven = (N + 1) / 2, nDetail = N / 2;
  const bool isOdd = N & 1;
  float *e = pTemp, *d = pTemp + nEven + 2; // e has one slot in front, d two
  float *pE = e + 1;
  for (int k = 0; k < nEven; ++k)
    pE[k] = pRow[2 * k];
  pE[-1] = pE[0];
  pE[nEven] = pE[EvenIndex(nEven, nEven, isOdd)];
  pE[nEven + 1] = pE[EvenIndex(nEven + 1, nEven, isOdd)];
  float *pD = d + 2;
  for (int k = 0; k < nDetail; ++k)
    pD[k] = pRow[2 * k + 1] - (9.0f * (pE[k] + pE[k + 1]) - (pE[k - 1] + pE[k + 2])) * 0.0625f;
  pD[-1] = pD[0];
  pD[-2] = pD[1];
  pD[nDetail] = pD[DetailIndex(nDetail, nDetail, isOdd)];
  pD[nDetail + 1] = pD[DetailIndex(nDetail + 1, nDetail, isOdd)];
  for (int k = 0; k < nEven; ++k)
    pRow[k] = (pE[k] + (9.0f * (pD[k - 1] + pD[k]) - (pD[k - 2] + pD[k + 1])) * 0.03125f) * c_rSqrt2;
  memcpy(pRow + nEven, pD, sizeof(float) * nDetail);
}

void InverseRow(float *pRow, int N, float *pTemp)
{
  const int nEven = (N + 1) / 2, nDetail = N / 2;
  const bool isOdd = N & 1;
  float *pD = pTemp + 2, *pE = pTemp + nDetail + 5;
  for (int k = 0; k < nDetail; ++k)
    pD[k] = pRow[nEven + k];
  pD[-1] = pD[0];
  pD[-2] = pD[1];
  pD[nDetail] = pD[DetailIndex(nDetail, nDetail, isOdd)];
  pD[nDetail + 1] = pD[DetailIndex(nDetail + 1, nDetail, isOdd)];
  for (int k = 0; k < nEven; ++k)
    pE[k] = pRow[k] * c_rInverseSqrt2 + (9.0f * (pD[k - 1] + pD[k]) - (pD[k - 2] + pD[k + 1])) * -0.03125f;
  pE[-1] = pE[0];
  pE[nEven] = pE[EvenIndex(nEven, nEven, isOdd)];
  pE[nEven + 1] = pE[EvenIndex(nEven + 1, nEven, isOdd)];
  for (int k = 0; k < nEven; ++k)
    pRow[2 * k] = pE[k];
  for (int k = 0; k < nDetail; ++k)
    pRow[2 * k + 1] = pD[k] - (9.0f * (pE[k] + pE[k + 1]) - (pE[k - 1] + pE[k + 2])) * -0.0625f;
}

struct Geometry_s
{
  float *pSamples;
  int64_t nPitchY, nPitchZ;
};

void TransformLevel(const Geometry_s &g, const int32_t anBox[3], int32_t nSplit, bool isInverse, float *pTemp)
{
  const int nX = anBox[0], nY = anBox[1], nZ = anBox[2];
  const int64_t nSlice = (int64_t)nX * nY;
  auto passX = [&]() {
    const int nThreads = RegionThreads((int64_t)nZ * (nX * (int64_t)nY >= 4096 ? 1 : 0));
#pragma omp parallel for num_threads(nThreads) schedule(dynamic, 1) if (nThreads > 1)
    for (int z = 0; z < nZ; ++z)
      for (int y = 0; y < nY; ++y) {
        float *pRow = g.pSamples + y * g.nPitchY + z * g.nPitchZ;
        float *pT = pTemp + ((int64_t)z * nY + y) * (nX + 8);
        if (isInverse)
          InverseRow(pRow, nX, pT);
        else
          ForwardRow(pRow, nX, pT);
      }
  };
  auto passY = [&]() {
    const int nThreads = RegionThreads(nSlice >= 4096 ? nZ : 1);
#pragma omp parallel for num_threads(nThreads) schedule(dynamic, 1) if (nThreads > 1)
    for (int z = 0; z < nZ; ++z) {
      float *pBase = g.pSamples + z * g.nPitchZ;
      float *pT = pTemp + (int64_t)z * nSlice;
      if (isInverse)
        InverseVectors(pBase, g.nPitchY, nY, nX, pT);
      else
        ForwardVectors(pBase, g.nPitchY, nY, nX, pT);
    }
  };
  auto passZ = [&]() {
    const int nThreads = RegionThreads((int64_t)nX * nZ >= 4096 ? nY : 1);
#pragma omp parallel for num_threads(nThreads) schedule(dynamic, 1) if (nThreads > 1)
    for (int y = 0; y < nY; ++y) {
      float *pBase = g.pSamples + y * g.nPitchY;
      float *pT = pTemp + (int64_t)y * nX * nZ;
      if (isInverse)
        InverseVectors(pBase, g.nPitchZ, nZ, nX, pT);
      else
        ForwardVectors(pBase, g.nPitchZ, nZ, nX, pT);
    }
  };
  if (!isInverse) {
    if (nSplit & 1) passX();
    if (nSplit & 2) passY();
    if (nSplit & 4) passZ();
  } else {
    if (nSplit & 4) passZ();
    if (nSplit & 2) passY();
    if (nSplit & 1) passX();
  }
}

int64_t TransformTempSize(const int32_t anBox[3])
{
  return std::max<int64_t>((int64_t)anBox[0] * anBox[1] * anBox[2],
                           ((int64_t)anBox[0] + 8) * anBox[1] * anBox[2]) +
         64;
}

void ForwardTransform(const Geometry_s &g, const OzmWaveletLevels_s &rLevels, Scratch_s &rScratch)
{
  float *pTemp = rScratch.oTemp.Reserve(TransformTempSize(rLevels.aanSize[0]));
  for (int i = 0; i < rLevels.nLevels; ++i)
    TransformLevel(g, rLevels.aanSize[i], rLevels.anSplit[i], false, pTemp);
}

void InverseTransform(const Geometry_s &g, const OzmWaveletLevels_s &rLevels, Scratch_s &rScratch)
{
  float *pTemp = rScratch.oTemp.Reserve(TransformTempSize(rLevels.aanSize[0]));
  for (int i = rLevels.nLevels - 1; i >= 0; --i)
    TransformLevel(g, rLevels.aanSize[i], rLevels.anSplit[i], true, pTemp);
}

// ---------------------------------------------------------------------------------------------------------
// Child geometry of the tree coder (versions 667 to 669).

struct Entry_s
{
  int32_t anJ[3], anLim[3], anMarker[3], nBand;
};

struct Band_s
{
  bool isUsed = false;
  int32_t anO[3] = {}, anH[3] = {}, anM[3] = {};
  int nEntries = 0;
  Entry_s aEntries[7];
};

struct ChildTables_s
{
  Band_s aaBands[c_nOzmWaveletMaxLevels][8];
  bool aisRegular[c_nOzmWaveletMaxLevels] = {};
};

struct Child_s
{
  int32_t anPos[3];
  int32_t nBand;
};

void BuildChildTables(ChildTables_s &rTables, const OzmWaveletLevels_s &L)
{
  for (int t = 1; t < L.nLevels; ++t) {
    const int F = L.anSplit[t], G = L.anSplit[t - 1], D = G ^ F;
    const int32_t *St = L.aanSize[t], *S1 = L.aanSize[t + 1], *S0 = L.aanSize[t - 1];
    int nLowest = 0;
    for (int b = 1; b < 8 && !nLowest; ++b)
      if ((b & F) == b) nLowest = b;
    bool isRegular = D == 0;
    for (int b = 1; b < 8; ++b) {
      Band_s &B = rTables.aaBands[t][b];
      B = Band_s();
      if ((b & F) != b) continue;
      B.isUsed = true;
      int32_t anLen[3];
      for (int a = 0; a < 3; ++a) {
        const bool isIn = b >> a & 1;
        B.anM[a] = F >> a & 1 ? 2 : 1;
        B.anO[a] = isIn ? S1[a] : 0;
        B.anH[a] = isIn ? St[a] : S1[a];
        anLen[a] = B.anH[a] - B.anO[a];
      }
      auto add = [&](const int32_t anJ[3], int nBand) {
        Entry_s &E = B.aEntries[B.nEntries++];
        E.nBand = nBand;
        for (int a = 0; a < 3; ++a) {
          E.anJ[a] = anJ[a];
          E.anLim[a] = nBand >> a & 1 ? S0[a] : St[a];
          E.anMarker[a] = E.anLim[a] - anJ[a] > anLen[a] * B.anM[a] ? B.anH[a] - 1 : -1;
          if (anJ[a] != B.anO[a] * B.anM[a] || E.anMarker[a] >= 0 ||
              E.anLim[a] < anJ[a] + anLen[a] * B.anM[a])
            isRegular = false;
        }
      };
      int32_t anJ1[3];
      for (int a = 0; a < 3; ++a)
        anJ1[a] = b >> a & 1 ? St[a] : 0;
      add(anJ1, b);
      if (D) {
        for (int l = 1; l < 8; ++l) {
          if ((l & D) != l) continue;
          int32_t anJ[3];
          for (int a = 0; a < 3; ++a)
            anJ[a] = l >> a & 1 ? St[a] : anJ1[a];
          add(anJ, b + l);
        }
        if (b == nLowest)
          for (int l = 1; l < 8; ++l) {
            if ((l & D) != l) continue;
            int32_t anJ[3];
            for (int a = 0; a < 3; ++a)
              anJ[a] = (l >> a & 1) && !(b >> a & 1) ? St[a] : 0;
            add(anJ, l);
          }
      }
    }
    rTables.aisRegular[t] = isRegular;
  }
}

// The children of node p of band b at level t, entry by entry, x fastest. Returns their count.
inline int ListChildren(const ChildTables_s &rTables, int t, int b, const int32_t p[3], Child_s *pOut)
{
  const Band_s &B = rTables.aaBands[t][b];
  int nCount = 0;
  for (int e = 0; e < B.nEntries; ++e) {
    const Entry_s &E = B.aEntries[e];
    int32_t c0[3], n[3];
    for (int a = 0; a < 3; ++a) {
      c0[a] = E.anJ[a] + (p[a] - B.anO[a]) * B.anM[a];
      n[a] = B.anM[a] + (p[a] == E.anMarker[a] ? 1 : 0);
    }
    for (int z = c0[2]; z < c0[2] + n[2] && z < E.anLim[2]; ++z)
      for (int y = c0[1]; y < c0[1] + n[1] && y < E.anLim[1]; ++y)
        for (int x = c0[0]; x < c0[0] + n[0] && x < E.anLim[0]; ++x) {
          Child_s &c = pOut[nCount++];
          c.anPos[0] = x;
          c.anPos[1] = y;
          c.anPos[2] = z;
          c.nBand = E.nBand;
        }
  }
  return nCount;
}

// Roots (level n-1 details) and coarse positions of a plan.
void BandBox(const OzmWaveletLevels_s &L, int t, int b, int32_t anLo[3], int32_t anHi[3])
{
  for (int a = 0; a < 3; ++a) {
    const bool isIn = b >> a & 1;
    anLo[a] = isIn ? L.aanSize[t + 1][a] : 0;
    anHi[a] = isIn ? L.aanSize[t][a] : L.aanSize[t + 1][a];
  }
}

const int32_t *CoarseBox(const OzmWaveletLevels_s &L, uint32_t uVersion)
{
  if (L.nLevels == 0) return L.aanSize[0];
  if (L.nLevels == 1 && uVersion >= 668) return L.aanSize[0];
  return L.aanSize[L.nLevels];
}

int64_t BuildRootList(const OzmWaveletLevels_s &L, Scratch_s &rScratch)
{
  if (L.nLevels < 2) return 0;
  const int t = L.nLevels - 1;
  int64_t nCount = 0;
  for (int b = 1; b < 8; ++b)
    if ((b & L.anSplit[t]) == b) {
      int32_t lo[3], hi[3];
      BandBox(L, t, b, lo, hi);
      nCount += (int64_t)(hi[0] - lo[0]) * (hi[1] - lo[1]) * (hi[2] - lo[2]);
    }
  Root_s *pRoots = rScratch.oRoots.Reserve(std::max<int64_t>(nCount, 1));
  int64_t i = 0;
  for (int b = 1; b < 8; ++b)
    if ((b & L.anSplit[t]) == b) {
      int32_t lo[3], hi[3];
      BandBox(L, t, b, lo, hi);
      for (int z = lo[2]; z < hi[2]; ++z)
        for (int y = lo[1]; y < hi[1]; ++y)
          for (int x = lo[0]; x < hi[0]; ++x)
            pRoots[i++] = Root_s{t, {x, y, z}, b};
    }
  return nCount;
}

int64_t BuildCoarseList(const int32_t *pBox, Scratch_s &rScratch)
{
  const int64_t nCount = (int64_t)pBox[0] * pBox[1] * pBox[2];
  int32_t *p = rScratch.oCoarse.Reserve(std::max<int64_t>(nCount, 1) * 3);
  for (int z = 0; z < pBox[2]; ++z)
    for (int y = 0; y < pBox[1]; ++y)
      for (int x = 0; x < pBox[0]; ++x) {
        *p++ = x;
        *p++ = y;
        *p++ = z;
      }
  return nCount;
}

// ---------------------------------------------------------------------------------------------------------
// Bits, most significant first.

class BitWriter_c
{
public:
  explicit BitWriter_c(WordArea_s &rArea) : m_rArea(rArea) {}
  void Put(uint32_t uBits, int nCount) // nCount <= 25
  {
    m_uAccumulator = (m_uAccumulator << nCount) | uBits;
    m_nBits += nCount;
    if (m_nBits >= 32) {
      m_nBits -= 32;
      Emit((uint32_t)(m_uAccumulator >> m_nBits));
    }
  }
  void Flush()
  {
    if (m_nBits > 0) Emit((uint32_t)(m_uAccumulator << (32 - m_nBits)));
    m_nBits = 0;
    m_uAccumulator = 0;
  }

private:
  void Emit(uint32_t u)
  {
    uint32_t *p = m_rArea.oWords.Grow(m_rArea.nUsed + 1);
    p[m_rArea.nUsed++] = u;
  }
  WordArea_s &m_rArea;
  uint64_t m_uAccumulator = 0;
  int m_nBits = 0;
};

class BitReader_c
{
public:
  BitReader_c(const uint8_t *pWord, const uint8_t *pEnd) : m_p(pWord), m_pEnd(pEnd) {}
  uint32_t Get(int nCount) // nCount <= 25
  {
    while (m_nBits < nCount) {
      if (m_pEnd - m_p < 4) {
        m_isBad = true;
        return 0;
      }
      m_uBuffer = (m_uBuffer << 32) | LoadWord(m_p);
      m_p += 4;
      m_nBits += 32;
    }
    m_nBits -= nCount;
    return (uint32_t)(m_uBuffer >> m_nBits) & ((1u << nCount) - 1);
  }
  bool IsBad() const { return m_isBad; }

private:
  const uint8_t *m_p, *m_pEnd;
  uint64_t m_uBuffer = 0;
  int m_nBits = 0;
  bool m_isBad = false;
};

// A coefficient with c planes from threshold w: sign (1 when > 0), then c magnitude bits, bit i set when the
// plane w / 2^i is below what remains (which then loses it). The planes end at q whatever c is, and every
// subtraction is exact (the remainder lies within twice the plane), so the bits are the largest m with
// m q < |value|: ceil(|value| / q) - 1, exact in double precision for float operands.
inline void PutCoefficient(BitWriter_c &w, float rValue, int c, float q)
{
  const float r = fabsf(rValue);
  uint32_t m = 0;
  if (r > 0.0f) {
    const double t = std::ceil((double)r / (double)q) - 1.0;
    const uint32_t uTop = (1u << c) - 1;
    m = t >= (double)uTop ? uTop : (uint32_t)t;
  }
  w.Put((rValue > 0.0f ? 1u << c : 0u) | m, c + 1);
}

inline float GetCoefficient(BitReader_c &r, int c, float q)
{
  const uint32_t u = r.Get(c + 1);
  const uint32_t m = u & ((1u << c) - 1);
  const float v = ((float)m + 0.5f) * q;
  return u >> c ? v : -v;
}

// Version 666: magnitude first, then a sign (1: negative) only when the magnitude is not 0.
inline float GetLegacyCoefficient(BitReader_c &r, int c, float q)
{
  const uint32_t m = c ? r.Get(c) : 0;
  if (m == 0) return 0.0f;
  const float v = ((float)m + 0.5f) * q;
  return r.Get(1) ? -v : v;
}

inline int64_t Index(const Geometry_s &g, const int32_t p[3])
{
  return p[0] + p[1] * g.nPitchY + p[2] * g.nPitchZ;
}

struct TreeContext_s
{
  const OzmWaveletLevels_s *pLevels;
  const ChildTables_s *pTables;
  Geometry_s g;
  const float *pMaxAll, *pMaxBelow; // E and K, encoder only
  int32_t anS1[3];
  int P;
  float rTop, rStep;
};

inline int64_t MaxIndex(const TreeContext_s &c, const int32_t p[3])
{
  return ((int64_t)p[2] * c.anS1[1] + p[1]) * c.anS1[0] + p[0];
}

// Descendant maxima: level by level, the bands of a level in parallel (their nodes are disjoint).
float ComputeMaxMagnitude(const TreeContext_s &c, float *pE, float *pK)
{
  const OzmWaveletLevels_s &L = *c.pLevels;
  const Geometry_s &g = c.g;
  if (L.nLevels < 2) {
    float m = 0.0f;
    const int32_t *S = L.aanSize[0];
    for (int z = 0; z < S[2]; ++z)
      for (int y = 0; y < S[1]; ++y) {
        const float *pRow = g.pSamples + y * g.nPitchY + z * g.nPitchZ;
        for (int x = 0; x < S[0]; ++x)
          m = std::max(m, fabsf(pRow[x]));
      }
    return m;
  }
  const int64_t nS1 = (int64_t)c.anS1[0] * c.anS1[1] * c.anS1[2];
  memset(pE, 0, (size_t)nS1 * sizeof(float));
  memset(pK, 0, (size_t)nS1 * sizeof(float));
  // Work items are z slices of bands: the nodes of different bands and slices are disjoint.
  for (int t = 1; t < L.nLevels; ++t) {
    int anFirst[9] = {}, nItems = 0;
    for (int b = 1; b < 8; ++b) {
      anFirst[b] = nItems;
      if (!c.pTables->aaBands[t][b].isUsed) continue;
      int32_t lo[3], hi[3];
      BandBox(L, t, b, lo, hi);
      nItems += hi[2] - lo[2];
    }
    anFirst[8] = nItems;
    const int nThreads =
        RegionThreads(L.aanSize[t][0] * (int64_t)L.aanSize[t][1] * L.aanSize[t][2] >= 32768 ? nItems : 1);
#pragma omp parallel for num_threads(nThreads) schedule(dynamic, 1) if (nThreads > 1)
    for (int iItem = 0; iItem < nItems; ++iItem) {
      int b = 1;
      while (iItem >= anFirst[b + 1])
        ++b;
      Child_s aChildren[c_nMaxChildren];
      int32_t lo[3], hi[3], p[3];
      BandBox(L, t, b, lo, hi);
      p[2] = lo[2] + iItem - anFirst[b];
      for (p[1] = lo[1]; p[1] < hi[1]; ++p[1])
        for (p[0] = lo[0]; p[0] < hi[0]; ++p[0]) {
          const int n = ListChildren(*c.pTables, t, b, p, aChildren);
          float e = 0.0f, k = 0.0f;
          for (int i = 0; i < n; ++i) {
            const float a = fabsf(g.pSamples[Index(g, aChildren[i].anPos)]);
            e = std::max(e, a);
            if (t > 1) {
              const float ec = pE[MaxIndex(c, aChildren[i].anPos)];
              e = std::max(e, ec);
              k = std::max(k, ec);
            }
          }
          const int64_t iNode = MaxIndex(c, p);
          pE[iNode] = std::max(pE[iNode], e);
          pK[iNode] = std::max(pK[iNode], k);
        }
    }
  }
  float m = 0.0f;
  const int32_t *S = L.aanSize[L.nLevels - 1];
  for (int z = 0; z < S[2]; ++z)
    for (int y = 0; y < S[1]; ++y)
      for (int x = 0; x < S[0]; ++x) {
        const int32_t p[3] = {x, y, z};
        m = std::max(m, std::max(pE[MaxIndex(c, p)], fabsf(g.pSamples[Index(g, p)])));
      }
  return m;
}

inline float ThresholdOf(const TreeContext_s &c, int nPlanes)
{
  return ldexpf(c.rTop, nPlanes - c.P);
}

// The coefficients of a pending node's first children lie two rows and two slices apart: asking for them
// when the node is pushed hides part of the wait when it is taken (trees are walked depth first).
inline void PrefetchChildren(const TreeContext_s &c, int t, int b, const int32_t p[3], bool isWrite)
{
  const Band_s &B = c.pTables->aaBands[t][b];
  const Entry_s &E = B.aEntries[0];
  int32_t c0[3];
  for (int a = 0; a < 3; ++a)
    c0[a] = E.anJ[a] + (p[a] - B.anO[a]) * B.anM[a];
  const float *pFirst = c.g.pSamples + Index(c.g, c0);
  __builtin_prefetch(pFirst, isWrite);
  __builtin_prefetch(pFirst + c.g.nPitchY, isWrite);
  __builtin_prefetch(pFirst + c.g.nPitchZ, isWrite);
  __builtin_prefetch(pFirst + c.g.nPitchY + c.g.nPitchZ, isWrite);
  if (!isWrite) __builtin_prefetch(c.pMaxAll + MaxIndex(c, p));
}

inline void Push(Buffer_tc<Node_s> &rStack, int64_t &nTop, const Node_s &rNode)
{
  if (nTop >= rStack.Capacity()) rStack.Grow(nTop + 64);
  rStack.Get()[nTop++] = rNode;
}

void EncodeTree(const TreeContext_s &c, const Root_s &rRoot, BitWriter_c &w, Scratch_s &s, int k)
{
  const Geometry_s &g = c.g;
  PutCoefficient(w, g.pSamples[Index(g, rRoot.anPos)], c.P, c.rStep);
  int64_t nTop = 0;
  Buffer_tc<Node_s> &rStack = s.aoStack[k].o;
  Push(rStack, nTop,
       Node_s{{(int16_t)rRoot.anPos[0], (int16_t)rRoot.anPos[1], (int16_t)rRoot.anPos[2]},
              (uint8_t)rRoot.nLevel,
              (uint8_t)c.P,
              (uint8_t)rRoot.nBand,
              0});
  Child_s aChildren[c_nMaxChildren];
  while (nTop > 0) {
    const Node_s node = rStack.Get()[--nTop];
    const int32_t p[3] = {node.anPos[0], node.anPos[1], node.anPos[2]};
    const int t = node.uLevel;
    int nPlanes = node.uPlanes;
    float rW = ThresholdOf(c, nPlanes);
    const int64_t iNode = MaxIndex(c, p);
    const float e = c.pMaxAll[iNode];
    bool isSignificant = false;
    while (nPlanes > 0) {
      if (e > rW) {
        w.Put(1, 1);
        isSignificant = true;
        break;
      }
      w.Put(0, 1);
      --nPlanes;
      rW *= 0.5f;
    }
    if (!isSignificant) continue;
    const int n = ListChildren(*c.pTables, t, node.uBand, p, aChildren);
    for (int i = 0; i < n; ++i)
      PutCoefficient(w, g.pSamples[Index(g, aChildren[i].anPos)], nPlanes, c.rStep);
    if (t <= 1) continue;
    const float kMax = c.pMaxBelow[iNode];
    while (nPlanes > 0) {
      if (kMax > rW) {
        w.Put(1, 1);
        for (int i = 0; i < n; ++i) {
          PrefetchChildren(c, t - 1, aChildren[i].nBand, aChildren[i].anPos, false);
          Push(rStack, nTop,
               Node_s{{(int16_t)aChildren[i].anPos[0], (int16_t)aChildren[i].anPos[1],
                       (int16_t)aChildren[i].anPos[2]},
                      (uint8_t)(t - 1),
                      (uint8_t)nPlanes,
                      (uint8_t)aChildren[i].nBand,
                      0});
        }
        break;
      }
      w.Put(0, 1);
      rW *= 0.5f;
      --nPlanes;
    }
  }
  w.Flush();
}

// Decodes one tree; false when the stream runs out.
bool DecodeTree(const TreeContext_s &c, const Root_s &rRoot, BitReader_c &r, Buffer_tc<Node_s> &rStack)
{
  const Geometry_s &g = c.g;
  g.pSamples[Index(g, rRoot.anPos)] = GetCoefficient(r, c.P, c.rStep);
  int64_t nTop = 0;
  auto push = [&](const Node_s &n) { Push(rStack, nTop, n); };
  push(Node_s{{(int16_t)rRoot.anPos[0], (int16_t)rRoot.anPos[1], (int16_t)rRoot.anPos[2]},
              (uint8_t)rRoot.nLevel,
              (uint8_t)c.P,
              (uint8_t)rRoot.nBand,
              0});
  Child_s aChildren[c_nMaxChildren];
  while (nTop > 0 && !r.IsBad()) {
    const Node_s node = rStack.Get()[--nTop];
    const int32_t p[3] = {node.anPos[0], node.anPos[1], node.anPos[2]};
    const int t = node.uLevel;
    int nPlanes = node.uPlanes;
    bool isSignificant = false;
    while (nPlanes > 0) {
      if (r.Get(1)) {
        isSignificant = true;
        break;
      }
      --nPlanes;
    }
    if (!isSignificant) continue;
    const int n = ListChildren(*c.pTables, t, node.uBand, p, aChildren);
    for (int i = 0; i < n; ++i)
      g.pSamples[Index(g, aChildren[i].anPos)] = GetCoefficient(r, nPlanes, c.rStep);
    if (t <= 1) continue;
    while (nPlanes > 0) {
      if (r.Get(1)) {
        for (int i = 0; i < n; ++i) {
          PrefetchChildren(c, t - 1, aChildren[i].nBand, aChildren[i].anPos, true);
          push(Node_s{{(int16_t)aChildren[i].anPos[0], (int16_t)aChildren[i].anPos[1],
                       (int16_t)aChildren[i].anPos[2]},
                      (uint8_t)(t - 1),
                      (uint8_t)nPlanes,
                      (uint8_t)aChildren[i].nBand,
                      0});
        }
        break;
      }
      --nPlanes;
    }
  }
  return !r.IsBad();
}

// ---------------------------------------------------------------------------------------------------------
// No-value mask: rows of ceil(x / 32) words, row index z size y + y.

int64_t MaskWords(const int32_t anSize[3])
{
  return (int64_t)((anSize[0] + 31) / 32) * anSize[1] * anSize[2];
}

bool BuildNoValueMask(const OzmWaveletBrick_s &b, float rNoValue, uint32_t *pMask)
{
  const int64_t nRowWords = (b.anSize[0] + 31) / 32;
  const int64_t nPitchY = b.anAllocated[0], nPitchZ = (int64_t)b.anAllocated[0] * b.anAllocated[1];
  bool isAny = false;
  for (int z = 0; z < b.anSize[2]; ++z)
    for (int y = 0; y < b.anSize[1]; ++y) {
      float *pRow = b.pSamples + y * nPitchY + z * nPitchZ;
      uint32_t *pWords = pMask + ((int64_t)z * b.anSize[1] + y) * nRowWords;
      for (int64_t w = 0; w < nRowWords; ++w) {
        const int nFirst = (int)(w * 32), nCount = std::min(32, b.anSize[0] - nFirst);
        uint32_t u = 0;
        for (int i = 0; i < nCount; ++i)
          if (pRow[nFirst + i] == rNoValue) {
            u |= 1u << i;
            pRow[nFirst + i] = 0.0f;
          }
        if (nCount < 32 && (u >> (nCount - 1) & 1)) u |= ~0u << nCount;
        pWords[w] = u;
        isAny |= u != 0;
      }
    }
  return isAny;
}

void RestoreNoValue(const OzmWaveletBrick_s &b, float rNoValue, const uint32_t *pMask)
{
  const int64_t nRowWords = (b.anSize[0] + 31) / 32;
  const int64_t nPitchY = b.anAllocated[0], nPitchZ = (int64_t)b.anAllocated[0] * b.anAllocated[1];
  for (int z = 0; z < b.anSize[2]; ++z)
    for (int y = 0; y < b.anSize[1]; ++y) {
      float *pRow = b.pSamples + y * nPitchY + z * nPitchZ;
      const uint32_t *pWords = pMask + ((int64_t)z * b.anSize[1] + y) * nRowWords;
      for (int x = 0; x < b.anSize[0]; ++x)
        if (pWords[x >> 5] >> (x & 31) & 1) pRow[x] = rNoValue;
    }
}

bool IsValidBrick(const OzmWaveletBrick_s &b)
{
  if (!b.pSamples || b.nDimensionality < 1 || b.nDimensionality > 3) return false;
  for (int a = 0; a < 3; ++a) {
    if (b.anSize[a] < 1 || b.anSize[a] > c_nOzmWaveletMaxSize || b.anAllocated[a] < b.anSize[a]) return false;
    if (a >= b.nDimensionality && b.anSize[a] != 1) return false;
  }
  return true;
}

Geometry_s GeometryOf(const OzmWaveletBrick_s &b)
{
  return Geometry_s{b.pSamples, b.anAllocated[0], (int64_t)b.anAllocated[0] * b.anAllocated[1]};
}

class StreamWriter_c
{
public:
  StreamWriter_c(void *pOutput, int64_t nCapacity) : m_p((uint8_t *)pOutput), m_nCapacity(nCapacity) {}
  bool Word(uint32_t u)
  {
    if (m_nUsed + 4 > m_nCapacity) return m_isOverflow = true, false;
    StoreWord(m_p + m_nUsed, u);
    m_nUsed += 4;
    return true;
  }
  bool Bytes(const void *p, int64_t n)
  {
    if (m_nUsed + n > m_nCapacity) return m_isOverflow = true, false;
    if (n > 0) memcpy(m_p + m_nUsed, p, (size_t)n);
    m_nUsed += n;
    return true;
  }
  uint8_t *At(int64_t n) { return m_p + n; }
  int64_t Used() const { return m_nUsed; }
  void Rewind(int64_t n) { m_nUsed = n; }
  bool IsOverflow() const { return m_isOverflow; }

private:
  uint8_t *m_p;
  int64_t m_nCapacity, m_nUsed = 0;
  bool m_isOverflow = false;
};

int PlanesOf(float rTop, float rStep)
{
  int P = 0;
  for (float w = rTop; w >= rStep && P <= 32; w *= 0.5f)
    ++P;
  return P;
}

} // namespace

// -------------------------------------------------------------------------------------------------------------

int32_t OzmWavelet_PlanTransformLevels(OzmWaveletLevels_s &rLevels, int32_t nX, int32_t nY, int32_t nZ,
                                       uint32_t uVersion)
{
  rLevels = OzmWaveletLevels_s();
  int32_t v[3] = {nX, nY, nZ};
  for (int i = 0;; ++i) {
    for (int a = 0; a < 3; ++a)
      rLevels.aanSize[i][a] = v[a];
    if ((v[0] < 8 && v[1] < 8 && v[2] < 8) || i == c_nOzmWaveletMaxLevels) {
      if (i == 0) {
        rLevels.anSplit[0] = 0;
        for (int a = 0; a < 3; ++a)
          rLevels.aanSize[1][a] = v[a];
      }
      rLevels.nLevels = i;
      return i;
    }
    int F = (v[0] > 7 ? 1 : 0) | (v[1] > 7 ? 2 : 0) | (v[2] > 7 ? 4 : 0);
    if (uVersion >= 667) {
      for (int a = 0; a < 3; ++a)
        if (F >> a & 1) v[a] = (v[a] + 1) >> 1;
    } else {
      int32_t p[3];
      for (int a = 0; a < 3; ++a) {
        p[a] = 1;
        while (p[a] < v[a] / 2 + 1)
          p[a] <<= 1;
      }
      int nRemove = 0;
      for (int a = 0; a < 3; ++a)
        for (int o = 0; o < 3; ++o)
          if (a != o && 2 * p[a] <= p[o]) nRemove |= 1 << a;
      F &= ~nRemove;
      for (int a = 0; a < 3; ++a)
        if (F >> a & 1) v[a] >>= 1;
    }
    rLevels.anSplit[i] = F;
  }
}

int32_t OzmWavelet_LegacyEffectiveSize(int32_t nSize, int32_t nAllocated)
{
  const int64_t v = (int64_t)nSize + 1;
  int64_t nPadded;
  if (v < 32) {
    nPadded = 1;
    while (nPadded < v)
      nPadded <<= 1;
  } else {
    int k = 0;
    while (((v + ((int64_t)1 << k) - 1) >> k) > 8)
      ++k;
    nPadded = ((v + ((int64_t)1 << k) - 1) >> k) << k;
  }
  return (int32_t)std::min<int64_t>(nPadded, nAllocated);
}

void OzmWavelet_ForwardLine(float *pLine, int32_t nCount, float *pTemp)
{
  if (nCount >= 8) ForwardRow(pLine, nCount, pTemp);
}

void OzmWavelet_InverseLine(float *pLine, int32_t nCount, float *pTemp)
{
  if (nCount >= 8) InverseRow(pLine, nCount, pTemp);
}

bool OzmWavelet_MakeRangeFinite(float &rMinimum, float &rMaximum)
{
  if (rMinimum >= -c_rRangeLimit && rMaximum <= c_rRangeLimit) return false;
  if (!(rMinimum > -c_rRangeLimit)) rMinimum = -c_rRangeLimit;
  if (!(rMaximum < c_rRangeLimit)) rMaximum = c_rRangeLimit;
  return true;
}

float OzmWavelet_StepOf(float rTolerance, float rMinimum, float rMaximum)
{
  return rTolerance * (rMaximum - rMinimum) / 255.0f;
}

float OzmWavelet_LegalBound(float rMinimum, float rMaximum)
{
  if (!(rMaximum > rMinimum)) return c_rRangeLimit;
  const float d = 10000.0f * (rMaximum - rMinimum);
  return std::min(std::max(fabsf(rMinimum - d), rMaximum + d), c_rInternalBound);
}

bool OzmWavelet_ClampBrick(const OzmWaveletBrick_s &b, float rBound, bool isUseNoValue, float rNoValue)
{
  const int64_t nPitchY = b.anAllocated[0], nPitchZ = (int64_t)b.anAllocated[0] * b.anAllocated[1];
  int nChanged = 0;
  const int nThreads =
      RegionThreads((int64_t)b.anSize[0] * b.anSize[1] * b.anSize[2] >= 65536 ? b.anSize[2] : 1);
#pragma omp parallel for num_threads(nThreads) schedule(static) reduction(| : nChanged) if (nThreads > 1)
  for (int z = 0; z < b.anSize[2]; ++z)
    for (int y = 0; y < b.anSize[1]; ++y) {
      float *pRow = b.pSamples + y * nPitchY + z * nPitchZ;
      int nOutside = 0;
      for (int x = 0; x < b.anSize[0]; ++x)
        nOutside |= !(pRow[x] >= -rBound && pRow[x] <= rBound);
      if (!nOutside) continue;
      for (int x = 0; x < b.anSize[0]; ++x) {
        const float v = pRow[x];
        if (v >= -rBound && v <= rBound) continue;
        if (isUseNoValue && v == rNoValue) continue;
        pRow[x] = v < -rBound ? -rBound : rBound;
        nChanged = 1;
      }
    }
  return nChanged != 0;
}

int64_t OzmWavelet_EncodeMaskRuns(const uint32_t *pMask, int64_t nWords, uint8_t *pOutput)
{
  const int64_t nBits = nWords * 32;
  int64_t nBytes = 0, i = 0;
  while (i < nBits) {
    const uint32_t v = pMask[i >> 5] >> (i & 31) & 1;
    int64_t j = i + 1;
    while (j < nBits) {
      const uint32_t u = pMask[j >> 5];
      if ((j & 31) == 0 && u == (v ? ~0u : 0u)) { // whole words of the same bit
        j += 32;
        continue;
      }
      if ((u >> (j & 31) & 1) != v) break;
      ++j;
    }
    const int64_t L = j - i;
    const int nLength = L < 32 ? 1 : L < 8192 ? 2 : L < 2097152 ? 3 : 4;
    if (pOutput) {
      pOutput[nBytes] = (uint8_t)(v | (uint32_t)(nLength - 1) << 1 | (uint32_t)(L & 31) << 3);
      for (int k = 1; k < nLength; ++k)
        pOutput[nBytes + k] = (uint8_t)(L >> (5 + 8 * (k - 1)));
    }
    nBytes += nLength;
    i = j;
  }
  return nBytes;
}

bool OzmWavelet_DecodeMaskRuns(const uint8_t *pCodes, int64_t nBytes, uint32_t *pMask, int64_t nWords)
{
  memset(pMask, 0, (size_t)nWords * 4);
  const int64_t nBits = nWords * 32;
  int64_t i = 0, k = 0;
  while (i < nBits) {
    if (k >= nBytes) return false;
    const uint8_t b0 = pCodes[k];
    const int nLength = (b0 >> 1 & 3) + 1;
    if (k + nLength > nBytes) return false;
    int64_t L = b0 >> 3;
    for (int j = 1; j < nLength; ++j)
      L |= (int64_t)pCodes[k + j] << (5 + 8 * (j - 1));
    k += nLength;
    if (L < 1 || L > nBits - i) return false;
    if (b0 & 1)
      for (int64_t j = i; j < i + L; ++j)
        pMask[j >> 5] |= 1u << (j & 31);
    i += L;
  }
  return k == nBytes;
}

int64_t OzmWavelet_CountRoots(const OzmWaveletLevels_s &L)
{
  if (L.nLevels < 2) return 0;
  const int t = L.nLevels - 1;
  int64_t n = 0;
  for (int b = 1; b < 8; ++b)
    if ((b & L.anSplit[t]) == b) {
      int32_t lo[3], hi[3];
      BandBox(L, t, b, lo, hi);
      n += (int64_t)(hi[0] - lo[0]) * (hi[1] - lo[1]) * (hi[2] - lo[2]);
    }
  return n;
}

int64_t OzmWavelet_CountCoarse(const OzmWaveletLevels_s &L, uint32_t uVersion)
{
  const int32_t *p = CoarseBox(L, uVersion);
  return (int64_t)p[0] * p[1] * p[2];
}

void OzmWavelet_SetThreadCount(int32_t nThreads)
{
  g_nThreadCap.store(std::clamp(nThreads, 1, 4), std::memory_order_relaxed);
}

void OzmWavelet_FreeScratch()
{
  for (Scratch_s &s : g_aoUnitScratch)
    s.FreeAll();
  t_oThreadScratch.FreeAll();
}

int64_t OzmWavelet_EncodeBypass(void *pOutput, int64_t nCapacity, int32_t nX, int32_t nY, int32_t nZ,
                                int32_t nDimensionality)
{
  if (nCapacity < c_uOzmWaveletBypassSize) return -1;
  const uint32_t au[8] = {c_uOzmWaveletVersion,
                          c_uOzmWaveletBypassSize,
                          (uint32_t)nX,
                          (uint32_t)nY,
                          (uint32_t)nZ,
                          (uint32_t)nDimensionality,
                          0,
                          0};
  for (int i = 0; i < 8; ++i)
    StoreWord((uint8_t *)pOutput + 4 * i, au[i]);
  return c_uOzmWaveletBypassSize;
}

int64_t OzmWavelet_EncodeFloats(void *pOutput, int64_t nCapacity, const OzmWaveletBrick_s &rBrick,
                                const OzmWaveletEncodeOptions_s &rOptions)
{
  if (!IsValidBrick(rBrick) || !pOutput || nCapacity < 0) return -1;
  Scratch_s &s = CurrentScratch();
  OzmWaveletLevels_s L;
  OzmWavelet_PlanTransformLevels(L, rBrick.anSize[0], rBrick.anSize[1], rBrick.anSize[2],
                                 c_uOzmWaveletVersion);
  const Geometry_s g = GeometryOf(rBrick);
  StreamWriter_c out(pOutput, nCapacity);
  const uint32_t auHeader[6] = {c_uOzmWaveletVersion,       0,
                                (uint32_t)rBrick.anSize[0], (uint32_t)rBrick.anSize[1],
                                (uint32_t)rBrick.anSize[2], (uint32_t)rBrick.nDimensionality};
  for (uint32_t u : auHeader)
    if (!out.Word(u)) return -1;

  // Coefficients stay finite whatever the samples: NaN and values beyond the internal bound are clamped
  // (the caller has already clamped to the legal range where it has one).
  OzmWavelet_ClampBrick(rBrick, c_rInternalBound, rOptions.isUseNoValue, rOptions.rNoValue);

  bool isMask = false;
  if (rOptions.isUseNoValue) {
    const int64_t nWords = MaskWords(rBrick.anSize);
    uint32_t *pMask = s.oMask.Reserve(nWords);
    isMask = BuildNoValueMask(rBrick, rOptions.rNoValue, pMask);
    if (isMask) {
      const int64_t nRunBytes = OzmWavelet_EncodeMaskRuns(pMask, nWords, nullptr);
      const int64_t nStart = out.Used();
      if (nRunBytes > 0x7fffffff || !out.Word((uint32_t)nRunBytes) ||
          !out.Word(FloatAsWord(rOptions.rNoValue)) || nStart + 8 + (nRunBytes + 3) / 4 * 4 > nCapacity)
        return -1;
      uint8_t *pRuns = out.At(nStart + 8);
      OzmWavelet_EncodeMaskRuns(pMask, nWords, pRuns);
      memset(pRuns + nRunBytes, 0, (size_t)((nRunBytes + 3) / 4 * 4 - nRunBytes));
      out.Rewind(nStart + 8 + (nRunBytes + 3) / 4 * 4);
    }
  }
  if (!isMask && !out.Word(c_uOzmWaveletNoMask)) return -1;

  ForwardTransform(g, L, s);

  TreeContext_s c{};
  c.pLevels = &L;
  ChildTables_s oTables;
  BuildChildTables(oTables, L);
  c.pTables = &oTables;
  c.g = g;
  for (int a = 0; a < 3; ++a)
    c.anS1[a] = L.aanSize[1][a];
  const int64_t nS1 = (int64_t)c.anS1[0] * c.anS1[1] * c.anS1[2];
  float *pE = s.oMaxAll.Reserve(nS1), *pK = s.oMaxBelow.Reserve(nS1);
  c.pMaxAll = pE;
  c.pMaxBelow = pK;
  const float m = ComputeMaxMagnitude(c, pE, pK);

  float q = rOptions.rStep, T;
  if (std::isnan(q) || q <= 0.0f) q = std::max(m * c_rMaxRelativeStep, FLT_MIN); // finest expressible step
  if (!(q < m)) {
    if (!isMask) { // every coefficient is zero at this step: the header alone
      StoreWord(out.At(4), c_uOzmWaveletZeroSize);
      return c_uOzmWaveletZeroSize;
    }
    // All no-value (or nothing above the step): keep the mask with one plane.
    if (!std::isfinite(q)) q = FLT_MAX;
    T = q;
  } else {
    T = q;
    for (int i = 0; T < m && i < 300; ++i)
      T *= 2.0f;
    const float t = T * c_rMaxRelativeStep;
    for (int i = 0; q < t && i < 300; ++i)
      q *= 2.0f;
    if (!std::isfinite(T) || !(T >= m)) return -1;
  }
  c.rTop = T;
  c.rStep = q;
  c.P = PlanesOf(T, q);
  if (!out.Word(FloatAsWord(q)) || !out.Word(FloatAsWord(T))) return -1;

  // Trees: thread k codes roots j = k mod 4 into its own area; the table is fixed up when joining.
  const int64_t R = BuildRootList(L, s);
  const int64_t nCoarse = BuildCoarseList(CoarseBox(L, c_uOzmWaveletVersion), s);
  const int64_t nTableStart = out.Used();
  if (nTableStart + 4 * (R + 1) > nCapacity) return -1;
  uint32_t *pLocal = (uint32_t *)OzmMem_MallocFn((uint64_t)(R + 1) * 4);
  struct LocalFree_s
  {
    uint32_t *p;
    ~LocalFree_s() { OzmMem_FreeFn(p); }
  } oLocalFree{pLocal};
  for (int k = 0; k < 4; ++k)
    s.aoArea[k].nUsed = 0;
  const Root_s *pRoots = s.oRoots.Get();
  const int nThreads = TreeThreads(R, L.aanSize[0]);
#pragma omp parallel for num_threads(nThreads) schedule(static, 1) if (nThreads > 1)
  for (int k = 0; k < 4; ++k) {
    BitWriter_c w(s.aoArea[k]);
    for (int64_t j = k; j < R; j += 4) {
      pLocal[j] = (uint32_t)(s.aoArea[k].nUsed + R + 1);
      EncodeTree(c, pRoots[j], w, s, k);
    }
  }
  pLocal[R] = (uint32_t)(s.aoArea[0].nUsed + R + 1);
  {
    BitWriter_c w(s.aoArea[0]);
    const int32_t *pCoarse = s.oCoarse.Get();
    for (int64_t i = 0; i < nCoarse; ++i) {
      const int32_t p[3] = {pCoarse[3 * i], pCoarse[3 * i + 1], pCoarse[3 * i + 2]};
      PutCoefficient(w, g.pSamples[Index(g, p)], c.P, q);
    }
    w.Flush();
  }
  int64_t anBefore[4] = {0, 0, 0, 0};
  for (int k = 1; k < 4; ++k)
    anBefore[k] = anBefore[k - 1] + s.aoArea[k - 1].nUsed;
  const int64_t nTotalWords = R + 1 + anBefore[3] + s.aoArea[3].nUsed;
  if (nTableStart + 4 * nTotalWords > nCapacity || nTableStart + 4 * nTotalWords > 0xffffffffLL) return -1;
  for (int64_t j = 0; j < R; ++j)
    pLocal[j] += (uint32_t)anBefore[j & 3];
  for (int64_t j = 0; j <= R; ++j)
    if (!out.Word(pLocal[j])) return -1;
  for (int k = 0; k < 4; ++k)
    if (!out.Bytes(s.aoArea[k].oWords.Get(), s.aoArea[k].nUsed * 4)) return -1;
  StoreWord(out.At(4), (uint32_t)out.Used());
  return out.Used();
}

bool OzmWavelet_ReadHeader(const void *pStream, int64_t nLength, OzmWaveletHeader_s &rHeader)
{
  if (!pStream || nLength < (int64_t)sizeof(OzmWaveletHeader_s)) return false;
  memcpy(&rHeader, pStream, sizeof(rHeader));
  if (rHeader.uVersion < 666 || rHeader.uVersion > 669) return false;
  if (rHeader.uDimensionality < 1 || rHeader.uDimensionality > 3) return false;
  const uint32_t au[3] = {rHeader.uSizeX, rHeader.uSizeY, rHeader.uSizeZ};
  for (uint32_t a = 0; a < 3; ++a) {
    if (au[a] < 1 || au[a] > (uint32_t)c_nOzmWaveletMaxSize) return false;
    if (a >= rHeader.uDimensionality && au[a] != 1) return false;
  }
  return rHeader.uTotalSize >= c_uOzmWaveletZeroSize && rHeader.uTotalSize <= (uint64_t)nLength;
}

namespace {

// Version 666: padded index space, regular doubling trees, magnitude-then-sign codes, a table entry for every
// coarse coefficient.
struct LegacyRoot_s
{
  int32_t nLevel, anPos[3], nBand;
};

bool DecodeLegacy(const uint8_t *pTable, const uint8_t *pEnd, const OzmWaveletBrick_s &b,
                  const OzmWaveletLevels_s &L, const int32_t anEffective[3], float T, float q)
{
  // The coefficients are addressed x + Px y + Px Py z: the block's pitches must be those.
  int32_t anPadded[3];
  for (int a = 0; a < 3; ++a) {
    anPadded[a] = 1;
    while (anPadded[a] < anEffective[a])
      anPadded[a] <<= 1;
  }
  if (b.nDimensionality >= 2 && anPadded[0] != b.anAllocated[0]) return false;
  if (b.nDimensionality >= 3 && anPadded[1] != b.anAllocated[1]) return false;
  const Geometry_s g = GeometryOf(b);

  // Roots: bands that stop being split, levels above 0; coarse: the final size.
  int32_t anCur[3] = {anEffective[0], anEffective[1], anEffective[2]};
  int64_t R = 0;
  std::unique_ptr<LegacyRoot_s[]> pRoots;
  for (int nPass = 0; nPass < 2; ++nPass) {
    int64_t n = 0;
    int32_t v[3] = {anCur[0], anCur[1], anCur[2]};
    for (int i = 0; i < L.nLevels; ++i) {
      const int Fi = L.anSplit[i], Fn = i + 1 < L.nLevels ? L.anSplit[i + 1] : 0;
      int32_t h[3];
      for (int a = 0; a < 3; ++a)
        h[a] = Fi >> a & 1 ? v[a] / 2 : v[a];
      if (Fi != Fn && i > 0)
        for (int band = 1; band < 8; ++band) {
          if ((band & Fi) != band || (band & Fn) == band) continue;
          int32_t lo[3], hi[3];
          for (int a = 0; a < 3; ++a) {
            lo[a] = band >> a & 1 ? h[a] : 0;
            hi[a] = band >> a & 1 ? 2 * h[a] : h[a];
          }
          for (int z = lo[2]; z < hi[2]; ++z)
            for (int y = lo[1]; y < hi[1]; ++y)
              for (int x = lo[0]; x < hi[0]; ++x) {
                if (nPass == 1) pRoots[n] = LegacyRoot_s{i, {x, y, z}, band};
                ++n;
              }
        }
      for (int a = 0; a < 3; ++a)
        if (Fi >> a & 1) v[a] >>= 1;
    }
    if (nPass == 0) {
      R = n;
      pRoots.reset(new LegacyRoot_s[std::max<int64_t>(R, 1)]);
    } else {
      for (int a = 0; a < 3; ++a)
        anCur[a] = v[a];
    }
  }
  const int64_t nCoarse = (int64_t)anCur[0] * anCur[1] * anCur[2];
  if ((pEnd - pTable) / 4 < R + nCoarse) return false;
  const int64_t nStreamWords = (pEnd - pTable) / 4;
  const int P = PlanesOf(T, q);
  std::atomic<bool> isBad{false};

  // Decoding one tree: regular doubling on the split axes of the node's level.
  auto decodeTree = [&](const LegacyRoot_s &root, BitReader_c &r) {
    struct LegacyNode_s
    {
      int32_t anPos[3];
      int nLevel, nPlanes;
    };
    LegacyNode_s aStack[512];
    int nTop = 0;
    auto store = [&](const int32_t p[3], float v) -> bool {
      for (int a = 0; a < 3; ++a)
        if (p[a] >= anEffective[a]) return false;
      g.pSamples[Index(g, p)] = v;
      return true;
    };
    if (!store(root.anPos, GetLegacyCoefficient(r, P, q))) return false;
    aStack[nTop++] = LegacyNode_s{{root.anPos[0], root.anPos[1], root.anPos[2]}, root.nLevel, P};
    while (nTop > 0) {
      const LegacyNode_s node = aStack[--nTop];
      const int F = L.anSplit[node.nLevel];
      int c = node.nPlanes;
      bool isSignificant = false;
      while (c > 0) {
        if (r.Get(1)) {
          isSignificant = true;
          break;
        }
        --c;
      }
      if (r.IsBad()) return false;
      if (!isSignificant) continue;
      int32_t aanChild[8][3];
      int nChildren = 0;
      for (int o = 0; o < 8; ++o) {
        if ((o & F) != o) continue;
        for (int a = 0; a < 3; ++a)
          aanChild[nChildren][a] = F >> a & 1 ? 2 * node.anPos[a] + (o >> a & 1) : node.anPos[a];
        if (!store(aanChild[nChildren], GetLegacyCoefficient(r, c, q))) return false;
        ++nChildren;
      }
      if (node.nLevel <= 1) continue;
      while (c > 0) {
        if (r.Get(1)) {
          if (nTop + nChildren > 512) return false;
          for (int i = nChildren - 1; i >= 0; --i) // depth first from the highest child number
            aStack[nTop++] =
                LegacyNode_s{{aanChild[i][0], aanChild[i][1], aanChild[i][2]}, node.nLevel - 1, c};
          break;
        }
        --c;
      }
      if (r.IsBad()) return false;
    }
    return !r.IsBad();
  };

  const int nThreads = TreeThreads(R, anEffective);
#pragma omp parallel for num_threads(nThreads) schedule(static) if (nThreads > 1)
  for (int64_t j = 0; j < R; ++j) {
    if (isBad.load(std::memory_order_relaxed)) continue;
    const uint32_t uOffset = LoadWord(pTable + 4 * j);
    if (uOffset >= nStreamWords) {
      isBad = true;
      continue;
    }
    BitReader_c r(pTable + 4 * (int64_t)uOffset, pEnd);
    if (!decodeTree(pRoots[j], r)) isBad = true;
  }
  if (isBad) return false;
  int64_t i = 0;
  for (int z = 0; z < anCur[2]; ++z)
    for (int y = 0; y < anCur[1]; ++y)
      for (int x = 0; x < anCur[0]; ++x, ++i) {
        const uint64_t uOffset = (uint64_t)R + LoadWord(pTable + 4 * (R + i));
        if (uOffset >= (uint64_t)nStreamWords) return false;
        BitReader_c r(pTable + 4 * uOffset, pEnd);
        const int32_t p[3] = {x, y, z};
        g.pSamples[Index(g, p)] = GetLegacyCoefficient(r, P, q);
        if (r.IsBad()) return false;
      }
  return true;
}

} // namespace

bool OzmWavelet_DecodeFloats(const void *pStream, int64_t nLength, const OzmWaveletBrick_s &rBrick,
                             bool &rIsNoValue, float &rNoValue)
{
  rIsNoValue = false;
  rNoValue = 0.0f;
  OzmWaveletHeader_s h;
  if (!OzmWavelet_ReadHeader(pStream, nLength, h) || !IsValidBrick(rBrick)) return false;
  if ((uint32_t)rBrick.anSize[0] != h.uSizeX || (uint32_t)rBrick.anSize[1] != h.uSizeY ||
      (uint32_t)rBrick.anSize[2] != h.uSizeZ)
    return false;
  const int64_t nAllocated = (int64_t)rBrick.anAllocated[0] * rBrick.anAllocated[1] * rBrick.anAllocated[2];
  memset(rBrick.pSamples, 0, (size_t)nAllocated * sizeof(float));
  // The header alone, or a bypassed compression (which has no coded part): zeros.
  if (h.uTotalSize == c_uOzmWaveletZeroSize || h.uTotalSize == c_uOzmWaveletBypassSize) return true;

  const uint8_t *p = (const uint8_t *)pStream + 24, *pEnd = (const uint8_t *)pStream + h.uTotalSize;
  Scratch_s &s = CurrentScratch();
  const uint8_t *pMaskCodes = nullptr;
  int64_t nMaskBytes = 0;
  float rMaskNoValue = 0.0f;
  if (h.uVersion == 669) {
    if (pEnd - p < 4) return false;
    const uint32_t uWord = LoadWord(p);
    p += 4;
    if (uWord != c_uOzmWaveletNoMask) {
      nMaskBytes = uWord;
      if (pEnd - p < 4 || (pEnd - p - 4) / 4 < (nMaskBytes + 3) / 4) return false;
      rMaskNoValue = WordAsFloat(LoadWord(p));
      pMaskCodes = p + 4;
      p += 4 + (nMaskBytes + 3) / 4 * 4;
    }
  }
  if (pEnd - p < 8) return false;
  const float q = WordAsFloat(LoadWord(p)), T = WordAsFloat(LoadWord(p + 4));
  p += 8;
  // T = q 2^k with k at most 23, both positive and finite.
  if (!(q > 0.0f) || !std::isfinite(q) || !std::isfinite(T) || !(T >= q) || T > ldexpf(q, 23)) return false;
  const float rRatio = T / q;
  if (rRatio != ldexpf(1.0f, ilogbf(rRatio))) return false;

  OzmWaveletLevels_s L;
  const Geometry_s g = GeometryOf(rBrick);
  if (h.uVersion == 666) {
    int32_t anEffective[3];
    for (int a = 0; a < 3; ++a)
      anEffective[a] = OzmWavelet_LegacyEffectiveSize(rBrick.anSize[a], rBrick.anAllocated[a]);
    OzmWavelet_PlanTransformLevels(L, anEffective[0], anEffective[1], anEffective[2], 666);
    if (!DecodeLegacy(p, pEnd, rBrick, L, anEffective, T, q)) return false;
  } else {
    OzmWavelet_PlanTransformLevels(L, rBrick.anSize[0], rBrick.anSize[1], rBrick.anSize[2], h.uVersion);
    ChildTables_s oTables;
    BuildChildTables(oTables, L);
    TreeContext_s c{};
    c.pLevels = &L;
    c.pTables = &oTables;
    c.g = g;
    for (int a = 0; a < 3; ++a)
      c.anS1[a] = L.aanSize[1][a];
    c.rTop = T;
    c.rStep = q;
    c.P = PlanesOf(T, q);
    const int64_t R = BuildRootList(L, s);
    const int64_t nCoarse = BuildCoarseList(CoarseBox(L, h.uVersion), s);
    const int64_t nWords = (pEnd - p) / 4;
    if (nWords < R + 1) return false;
    std::atomic<bool> isBad{false};
    const Root_s *pRoots = s.oRoots.Get();
    const int nThreads = TreeThreads(R, L.aanSize[0]);
#pragma omp parallel num_threads(nThreads) if (nThreads > 1)
    {
      Buffer_tc<Node_s> &rStack = s.aoStack[omp_get_thread_num() & 3].o;
      // Runs of neighbouring roots per thread: their trees write neighbouring coefficients.
#pragma omp for schedule(dynamic, 4)
      for (int64_t j = 0; j < R; ++j) {
        if (isBad.load(std::memory_order_relaxed)) continue;
        const uint32_t uOffset = LoadWord(p + 4 * j);
        if (uOffset < R + 1 || uOffset >= nWords) {
          isBad = true;
          continue;
        }
        BitReader_c r(p + 4 * (int64_t)uOffset, pEnd);
        if (!DecodeTree(c, pRoots[j], r, rStack)) isBad = true;
      }
    }
    if (isBad) return false;
    const uint32_t uCoarse = LoadWord(p + 4 * R);
    if (uCoarse < R + 1 || uCoarse > nWords) return false;
    BitReader_c r(p + 4 * (int64_t)uCoarse, pEnd);
    const int32_t *pCoarse = s.oCoarse.Get();
    for (int64_t i = 0; i < nCoarse; ++i) {
      const int32_t pos[3] = {pCoarse[3 * i], pCoarse[3 * i + 1], pCoarse[3 * i + 2]};
      g.pSamples[Index(g, pos)] = GetCoefficient(r, c.P, q);
    }
    if (r.IsBad()) return false;
  }
  InverseTransform(g, L, s);

  if (pMaskCodes) {
    const int64_t nWords = MaskWords(rBrick.anSize);
    uint32_t *pMask = s.oMask.Reserve(nWords);
    if (!OzmWavelet_DecodeMaskRuns(pMaskCodes, nMaskBytes, pMask, nWords)) return false;
    RestoreNoValue(rBrick, rMaskNoValue, pMask);
    rIsNoValue = true;
    rNoValue = rMaskNoValue;
  }
  return true;
}
