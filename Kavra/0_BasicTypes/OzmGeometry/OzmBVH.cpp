#include "0_BasicTypes/OzmGeometry/OzmBVH.h"

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmMem.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>

static const char *const g_szSource = "0_BasicTypes\\OzmGeometry\\OzmBVH";

namespace {

constexpr float c_rCt = 1.0f; // cost of visiting an inner node per unit of area
constexpr float c_rCi = 1.2f; // cost of testing a primitive per unit of area
constexpr int32_t c_nComparisonSortLimit = 8191;
constexpr int c_nTreeletLeaves = 7;
constexpr int c_nSubsets = 1 << c_nTreeletLeaves;
constexpr int c_nRounds = 3;
// Below this many primitives a build runs on the calling thread alone: starting the team costs more.
constexpr int32_t c_nParallelMin = 4096;

struct OzmMemDeleter_s
{
  void operator()(void *p) const { OzmMem_FreeFn(p); }
};
template <typename T> using Buffer_t = std::unique_ptr<T[], OzmMemDeleter_s>;
template <typename T> Buffer_t<T> Allocate(int64_t nCount)
{
  return Buffer_t<T>((T *)OzmMem_MallocFn((uint64_t)std::max<int64_t>(nCount, 1) * sizeof(T)));
}

struct Box_s
{
  float aMin[3];
  float aMax[3];

  void Union(const Box_s &r)
  {
    for (int k = 0; k < 3; k++) {
      aMin[k] = std::min(aMin[k], r.aMin[k]);
      aMax[k] = std::max(aMax[k], r.aMax[k]);
    }
  }
  float Area() const
  {
    float dx = aMax[0] - aMin[0], dy = aMax[1] - aMin[1], dz = aMax[2] - aMin[2];
    return 2.0f * (dx * dy + dy * dz + dx * dz);
  }
};

inline Box_s Union(const Box_s &a, const Box_s &b)
{
  Box_s c = a;
  c.Union(b);
  return c;
}

// The subsets of the seven treelet leaves grouped by size (2 .. 7), each with its partitions (P, S ^ P)
// as the list of P; the lowest bit of S always lies in S ^ P.
struct SubsetTables_s
{
  int32_t anSubset[c_nSubsets];
  int32_t nSubsets = 0;
  int32_t anPartitionStart[c_nSubsets + 1];
  uint8_t auPartition[1200];
};

// The working tree of one build.
struct Tree_s
{
  int32_t n = 0;
  int32_t *pLeft = nullptr, *pRight = nullptr, *pCount = nullptr, *pParent = nullptr;
  Box_s *pBox = nullptr;
  float *pCost = nullptr;
  // Per sorted position.
  uint64_t *pCode = nullptr;
  int32_t *pPrimitive = nullptr;
  Box_s *pPrimitiveBox = nullptr;
  // The level lists: nodes of level k are aLevel[aLevelStart[k]] .. aLevel[aLevelStart[k + 1] - 1].
  int32_t *pLevel = nullptr;
  int32_t aLevelStart[40];
  int32_t nLevels = 0;

  const Box_s &ChildBox(int32_t c) const { return c > 0 ? pBox[c] : pPrimitiveBox[-c]; }
  float ChildCost(int32_t c) const { return c > 0 ? pCost[c] : c_rCi * pPrimitiveBox[-c].Area(); }
  int32_t ChildCount(int32_t c) const { return c > 0 ? pCount[c] : 1; }
};

// Spreads the ten bits of v so that bit i lands at bit 3i.
inline uint32_t Spread10(uint32_t v)
{
  v = (v * 0x10001u) & 0xFF0000FFu;
  v = (v * 0x101u) & 0x0F00F00Fu;
  v = (v * 0x11u) & 0xC30C30C3u;
  v = (v * 5u) & 0x49249249u;
  return v;
}

inline uint32_t Quantize(float rCentre, float rMin, float rScale)
{
  if (std::isinf(rScale)) return 0;
  float x = (rCentre - rMin) * rScale;
  if (!(x > -9.2e18f && x < 9.2e18f)) return 0; // NaN or beyond 64 bits: outside the scene box
  return (uint32_t)(uint64_t)(int64_t)x;
}

int Delta(const uint64_t *pCode, int32_t a, int32_t b)
{
  uint64_t x = pCode[a] ^ pCode[b];
  return x ? __builtin_clzll(x) : 64;
}

int32_t FindSplit(const uint64_t *pCode, int32_t nFirst, int32_t nLast)
{
  if (pCode[nFirst] == pCode[nLast]) return (nFirst + nLast) / 2;
  int nCommon = Delta(pCode, nFirst, nLast);
  int32_t s = nFirst, nStep = nLast - nFirst;
  do {
    nStep = (nStep + 1) / 2;
    if (s + nStep < nLast && Delta(pCode, nFirst, s + nStep) > nCommon) s += nStep;
  } while (nStep > 1);
  return s;
}

// One node covering nFirst .. nLast: sets its children and counts; inner children that are still to be
// built are returned through the pending list, or built here when pPending is null.
void BuildRadixNode(Tree_s &t, int32_t nNode, int32_t nFirst, int32_t nLast, int32_t *pPending,
                    int32_t &nPending, int32_t *pPendingRange)
{
  t.pCount[nNode] = nLast - nFirst + 1;
  if (nLast == nFirst + 1) {
    t.pLeft[nNode] = -nFirst;
    t.pRight[nNode] = -nLast;
    return;
  }
  int32_t s = FindSplit(t.pCode, nFirst, nLast);
  int32_t aChild[2], aRange[2][2] = {{nFirst, s}, {s + 1, nLast}};
  aChild[0] = s == nFirst ? -nFirst : s;
  aChild[1] = s + 1 == nLast ? -(s + 1) : s + 1;
  t.pLeft[nNode] = aChild[0];
  t.pRight[nNode] = aChild[1];
  for (int i = 0; i < 2; i++) {
    if (aChild[i] <= 0) continue;
    t.pParent[aChild[i]] = nNode;
    if (pPending) {
      pPending[nPending] = aChild[i];
      pPendingRange[2 * nPending] = aRange[i][0];
      pPendingRange[2 * nPending + 1] = aRange[i][1];
      nPending++;
    } else {
      BuildRadixNode(t, aChild[i], aRange[i][0], aRange[i][1], nullptr, nPending, nullptr);
    }
  }
}

// The smallest d >= 1 with 2^d at least the number of threads, when 2^d < n; else 2.
int ScheduleDepth(int32_t n)
{
  int nThreads = omp_get_max_threads(), d = 1;
  while ((1 << d) < nThreads)
    d++;
  return (int64_t(1) << d) < n ? d : 2;
}

void BuildRadixTree(Tree_s &t)
{
  int32_t n = t.n;
  t.pParent[0] = -1;
  int nDepth = ScheduleDepth(n);
  Buffer_t<int32_t> aPending = Allocate<int32_t>(2 << nDepth), aRange = Allocate<int32_t>(4 << nDepth);
  Buffer_t<int32_t> aNext = Allocate<int32_t>(2 << nDepth), aNextRange = Allocate<int32_t>(4 << nDepth);
  int32_t nPending = 1;
  aPending[0] = 0;
  aRange[0] = 0;
  aRange[1] = n - 1;
  for (int d = 0; d < nDepth && nPending > 0; d++) {
    int32_t nNext = 0;
    for (int32_t i = 0; i < nPending; i++)
      BuildRadixNode(t, aPending[i], aRange[2 * i], aRange[2 * i + 1], aNext.get(), nNext, aNextRange.get());
    std::swap(aPending, aNext);
    std::swap(aRange, aNextRange);
    nPending = nNext;
  }
#pragma omp parallel for schedule(dynamic, 1) if (n >= c_nParallelMin)
  for (int32_t i = 0; i < nPending; i++) {
    int32_t nUnused = 0;
    BuildRadixNode(t, aPending[i], aRange[2 * i], aRange[2 * i + 1], nullptr, nUnused, nullptr);
  }
}

// Breadth-first from the root over inner children with a positive count, levels 0 .. nDepth.
void ListLevels(Tree_s &t, int nDepth)
{
  int32_t nCount = 1;
  t.pLevel[0] = 0;
  t.aLevelStart[0] = 0;
  t.aLevelStart[1] = 1;
  t.nLevels = 1;
  for (int k = 1; k <= nDepth; k++) {
    int32_t nStart = t.aLevelStart[k - 1], nEnd = t.aLevelStart[k];
    for (int32_t i = nStart; i < nEnd; i++) {
      int32_t nNode = t.pLevel[i];
      for (int32_t c : {t.pLeft[nNode], t.pRight[nNode]})
        if (c > 0 && t.pCount[c] > 0) t.pLevel[nCount++] = c;
    }
    if (nCount == nEnd) break;
    t.aLevelStart[k + 1] = nCount;
    t.nLevels = k + 1;
  }
}

void ComputeNode(Tree_s &t, int32_t nNode)
{
  int32_t l = t.pLeft[nNode], r = t.pRight[nNode];
  t.pBox[nNode] = Union(t.ChildBox(l), t.ChildBox(r));
  float rArea = t.pBox[nNode].Area();
  if (t.pCount[nNode] < 0)
    t.pCost[nNode] = c_rCi * (float)-t.pCount[nNode] * rArea;
  else
    t.pCost[nNode] = c_rCt * rArea + t.ChildCost(l) + t.ChildCost(r);
}

void ComputeSubtree(Tree_s &t, int32_t nNode)
{
  if (t.pLeft[nNode] > 0) ComputeSubtree(t, t.pLeft[nNode]);
  if (t.pRight[nNode] > 0) ComputeSubtree(t, t.pRight[nNode]);
  ComputeNode(t, nNode);
}

void ComputeCosts(Tree_s &t)
{
  int k = t.nLevels - 1;
  int32_t nStart = t.aLevelStart[k], nEnd = t.aLevelStart[k + 1];
#pragma omp parallel for schedule(dynamic, 1) if (t.n >= c_nParallelMin)
  for (int32_t i = nStart; i < nEnd; i++)
    ComputeSubtree(t, t.pLevel[i]);
  for (k--; k >= 0; k--) {
    nStart = t.aLevelStart[k];
    nEnd = t.aLevelStart[k + 1];
#pragma omp parallel for schedule(static) if (t.n >= c_nParallelMin)
    for (int32_t i = nStart; i < nEnd; i++)
      ComputeNode(t, t.pLevel[i]);
  }
}

void BuildSubsetTables(SubsetTables_s &rTables)
{
  int32_t nPartitions = 0;
  rTables.nSubsets = 0;
  for (int k = 2; k <= c_nTreeletLeaves; k++) {
    for (uint32_t s = (1u << k) - 1; s < (uint32_t)c_nSubsets;) {
      rTables.anPartitionStart[rTables.nSubsets] = nPartitions;
      rTables.anSubset[rTables.nSubsets++] = (int32_t)s;
      uint32_t m = s & (s - 1);
      for (uint32_t p = (0 - m) & m; p != 0; p = (p - m) & m)
        rTables.auPartition[nPartitions++] = (uint8_t)p;
      // Next bit permutation of the same size.
      uint32_t u = s | (s - 1);
      s = (u + 1) | (((~u & (0 - ~u)) - 1) >> (__builtin_ctz(s) + 1));
    }
  }
  rTables.anPartitionStart[rTables.nSubsets] = nPartitions;
  OZM_ASSERT(nPartitions <= (int32_t)sizeof(rTables.auPartition), g_szSource);
}

void RestructureTreelet(Tree_s &t, const SubsetTables_s &rTables, int32_t nRoot)
{
  int32_t anInner[6], anLeaf[c_nTreeletLeaves];
  int nInner = 1, nLeaves = 0;
  anInner[0] = nRoot;
  int32_t nBudget = t.pCount[nRoot] - c_nTreeletLeaves;
  for (int32_t c : {t.pLeft[nRoot], t.pRight[nRoot]}) {
    if (c > 0)
      anInner[nInner++] = c;
    else
      anLeaf[nLeaves++] = c;
  }
  for (int i = 1; i <= 5; i++) {
    OZM_ASSERT(i < nInner, g_szSource);
    int32_t g = t.pLeft[anInner[i]], h = t.pRight[anInner[i]];
    if ((g <= 0 && h <= 0) || nInner == 6) {
      anLeaf[nLeaves++] = g;
      anLeaf[nLeaves++] = h;
    } else if (g <= 0 || h <= 0) {
      anInner[nInner++] = g > 0 ? g : h;
      anLeaf[nLeaves++] = g > 0 ? h : g;
    } else {
      float rWeightG = t.pBox[g].Area() * (float)t.pCount[g],
            rWeightH = t.pBox[h].Area() * (float)t.pCount[h];
      int32_t nHeavy = rWeightG > rWeightH ? g : h, nLight = rWeightG > rWeightH ? h : g;
      anInner[nInner++] = nHeavy;
      if (t.pCount[nLight] - 1 <= nBudget) {
        anLeaf[nLeaves++] = nLight;
        nBudget -= t.pCount[nLight] - 1;
      } else if (nInner < 6) {
        anInner[nInner++] = nLight;
      } else {
        anLeaf[nLeaves++] = nLight;
      }
    }
  }
  OZM_ASSERT(nInner == 6 && nLeaves == c_nTreeletLeaves, g_szSource);

  Box_s aBox[c_nSubsets];
  float aCost[c_nSubsets], aArea[c_nSubsets];
  int32_t anCount[c_nSubsets];
  uint8_t auBest[c_nSubsets];
  for (int i = 0; i < c_nTreeletLeaves; i++) {
    int32_t c = anLeaf[i];
    aBox[1 << i] = t.ChildBox(c);
    anCount[1 << i] = t.ChildCount(c);
    aCost[1 << i] = t.ChildCost(c);
    aArea[1 << i] = aBox[1 << i].Area();
  }
  for (int32_t i = 0; i < rTables.nSubsets; i++) {
    int32_t s = rTables.anSubset[i];
    int32_t p = rTables.auPartition[rTables.anPartitionStart[i]];
    aBox[s] = Union(aBox[p], aBox[s ^ p]);
    anCount[s] = anCount[p] + anCount[s ^ p];
    aArea[s] = aBox[s].Area();
    // The first partition reaching the least cost; written as selects, which the compiler keeps free of
    // branches (this loop is most of the build's time).
    int32_t j = rTables.anPartitionStart[i];
    float rBest = aCost[p] + aCost[s ^ p];
    int32_t nBest = p;
    for (j++; j < rTables.anPartitionStart[i + 1]; j++) {
      int32_t q = rTables.auPartition[j];
      float rCost = aCost[q] + aCost[s ^ q];
      bool isLess = rCost < rBest;
      rBest = isLess ? rCost : rBest;
      nBest = isLess ? q : nBest;
    }
    aCost[s] = c_rCt * aArea[s] + rBest;
    auBest[s] = (uint8_t)nBest;
  }
  const int32_t nAll = c_nSubsets - 1;
  if (!(aCost[nAll] < t.pCost[nRoot])) return;

  t.pCost[nRoot] = aCost[nAll];
  int32_t anQueue[6], anQueueNode[6];
  int nHead = 0, nTail = 1, nGiven = 1;
  anQueue[0] = nAll;
  anQueueNode[0] = nRoot;
  while (nHead < nTail) {
    int32_t s = anQueue[nHead], nNode = anQueueNode[nHead];
    nHead++;
    int32_t p = auBest[s], q = s ^ p;
    float rWeightP = (float)anCount[p] * aArea[p], rWeightQ = (float)anCount[q] * aArea[q];
    int32_t aPart[2] = {p, q};
    if (rWeightQ > rWeightP) std::swap(aPart[0], aPart[1]);
    t.pCount[nNode] = anCount[s];
    t.pBox[nNode] = aBox[s];
    int32_t aChild[2];
    for (int i = 0; i < 2; i++) {
      int32_t nPart = aPart[i];
      if ((nPart & (nPart - 1)) == 0) {
        aChild[i] = anLeaf[__builtin_ctz(nPart)];
        if (aChild[i] > 0) t.pParent[aChild[i]] = nNode;
      } else {
        int32_t nChild = anInner[nGiven++];
        anQueue[nTail] = nPart;
        anQueueNode[nTail] = nChild;
        nTail++;
        aChild[i] = nChild;
        t.pParent[nChild] = nNode;
        t.pCost[nChild] = aCost[nPart];
        t.pBox[nChild] = aBox[nPart];
      }
    }
    t.pLeft[nNode] = aChild[0];
    t.pRight[nNode] = aChild[1];
  }
}

// Post-order over a subtree, skipping nodes with fewer than nGamma primitives (and so their subtrees).
void RestructureSubtree(Tree_s &t, const SubsetTables_s &rTables, int32_t nNode, int32_t nGamma)
{
  if (t.pCount[nNode] < nGamma) return;
  if (t.pLeft[nNode] > 0) RestructureSubtree(t, rTables, t.pLeft[nNode], nGamma);
  if (t.pRight[nNode] > 0) RestructureSubtree(t, rTables, t.pRight[nNode], nGamma);
  RestructureTreelet(t, rTables, nNode);
}

// Renumbers the primitives in depth-first leaf order (left first).
void OrderLeaves(Tree_s &t)
{
  int32_t n = t.n;
  Buffer_t<int32_t> aNewPosition = Allocate<int32_t>(n);
  int32_t nNext = 0;
  // Depth-first, left first, with primitive children in their places.
  struct Item_s
  {
    int32_t nValue;
    bool isPrimitive;
  };
  Buffer_t<Item_s> aWalk = Allocate<Item_s>(2 * n + 64);
  int32_t nWalk = 0;
  aWalk[nWalk++] = {0, false};
  while (nWalk > 0) {
    Item_s cItem = aWalk[--nWalk];
    if (cItem.isPrimitive) {
      aNewPosition[cItem.nValue] = nNext++;
      continue;
    }
    int32_t l = t.pLeft[cItem.nValue], r = t.pRight[cItem.nValue];
    aWalk[nWalk++] = r > 0 ? Item_s{r, false} : Item_s{-r, true};
    aWalk[nWalk++] = l > 0 ? Item_s{l, false} : Item_s{-l, true};
  }
  OZM_ASSERT(nNext == n, g_szSource);
  Buffer_t<int32_t> aPrimitive = Allocate<int32_t>(n);
  Buffer_t<Box_s> aBox = Allocate<Box_s>(n);
  Buffer_t<uint64_t> aCode = Allocate<uint64_t>(n);
#pragma omp parallel for schedule(static) if (n >= c_nParallelMin)
  for (int32_t p = 0; p < n; p++) {
    aPrimitive[aNewPosition[p]] = t.pPrimitive[p];
    aBox[aNewPosition[p]] = t.pPrimitiveBox[p];
    aCode[aNewPosition[p]] = t.pCode[p];
  }
  std::memcpy(t.pPrimitive, aPrimitive.get(), sizeof(int32_t) * n);
  std::memcpy(t.pPrimitiveBox, aBox.get(), sizeof(Box_s) * n);
  std::memcpy(t.pCode, aCode.get(), sizeof(uint64_t) * n);
#pragma omp parallel for schedule(static) if (n >= c_nParallelMin)
  for (int32_t i = 0; i < n - 1; i++) {
    if (t.pLeft[i] <= 0) t.pLeft[i] = -aNewPosition[-t.pLeft[i]];
    if (t.pRight[i] <= 0) t.pRight[i] = -aNewPosition[-t.pRight[i]];
  }
}

void OptimizeTreelets(Tree_s &t)
{
  int nDepth = ScheduleDepth(t.n);
  ListLevels(t, nDepth);
  ComputeCosts(t);
  SubsetTables_s cTables;
  BuildSubsetTables(cTables);
  int32_t nGamma = c_nTreeletLeaves;
  for (int nRound = 0; nRound < c_nRounds; nRound++) {
    int k = t.nLevels - 1;
    int32_t nStart = t.aLevelStart[k], nEnd = t.aLevelStart[k + 1];
#pragma omp parallel for schedule(dynamic, 1) if (t.n >= c_nParallelMin)
    for (int32_t i = nStart; i < nEnd; i++)
      RestructureSubtree(t, cTables, t.pLevel[i], nGamma);
    for (k--; k >= 0; k--) {
      nStart = t.aLevelStart[k];
      nEnd = t.aLevelStart[k + 1];
#pragma omp parallel for schedule(static) if (t.n >= c_nParallelMin)
      for (int32_t i = nStart; i < nEnd; i++)
        if (t.pCount[t.pLevel[i]] >= nGamma) RestructureTreelet(t, cTables, t.pLevel[i]);
    }
    nGamma *= 2;
    ListLevels(t, nDepth);
  }
  OrderLeaves(t);
}

// Rebuilds node nNode over the positions nA .. nE - 1 by the exact sweep.
void SweepSAH(Tree_s &t, int32_t nNode, int32_t nA, int32_t nE)
{
  int32_t nRun = nE - nA;
  t.pCount[nNode] = nRun;
  if (nRun == 2) {
    t.pLeft[nNode] = -nA;
    t.pRight[nNode] = -(nA + 1);
    return;
  }
  Box_s cParent = t.pPrimitiveBox[nA];
  for (int32_t i = nA + 1; i < nE; i++)
    cParent.Union(t.pPrimitiveBox[i]);
  float rParentArea = cParent.Area();
  if (rParentArea == 0) rParentArea = 1;
  int32_t anOrder[8];
  Box_s aRunBox[8], aRight[8];
  int32_t anRunPrimitive[8];
  uint64_t auRunCode[8];
  auto SortRun = [&](int nAxis) {
    for (int32_t i = 0; i < nRun; i++)
      anOrder[i] = nA + i;
    std::stable_sort(anOrder, anOrder + nRun, [&](int32_t a, int32_t b) {
      return t.pPrimitiveBox[a].aMin[nAxis] < t.pPrimitiveBox[b].aMin[nAxis];
    });
    for (int32_t i = 0; i < nRun; i++) {
      aRunBox[i] = t.pPrimitiveBox[anOrder[i]];
      anRunPrimitive[i] = t.pPrimitive[anOrder[i]];
      auRunCode[i] = t.pCode[anOrder[i]];
    }
    for (int32_t i = 0; i < nRun; i++) {
      t.pPrimitiveBox[nA + i] = aRunBox[i];
      t.pPrimitive[nA + i] = anRunPrimitive[i];
      t.pCode[nA + i] = auRunCode[i];
    }
  };
  float rBest = 0;
  int nBestAxis = -1;
  int32_t nBestSplit = nA + 1;
  for (int nAxis = 0; nAxis < 3; nAxis++) {
    SortRun(nAxis);
    aRight[nRun - 1] = t.pPrimitiveBox[nE - 1];
    for (int32_t i = nRun - 2; i >= 0; i--)
      aRight[i] = Union(aRight[i + 1], t.pPrimitiveBox[nA + i]);
    Box_s cLeft = t.pPrimitiveBox[nA];
    for (int32_t j = nA + 1; j < nE; j++) {
      float rCost = (cLeft.Area() / rParentArea * (float)(j - nA) +
                     aRight[j - nA].Area() / rParentArea * (float)(nE - j)) *
                        c_rCi +
                    c_rCt;
      if (nBestAxis < 0 || rCost < rBest) {
        rBest = rCost;
        nBestAxis = nAxis;
        nBestSplit = j;
      }
      cLeft.Union(t.pPrimitiveBox[j]);
    }
  }
  SortRun(nBestAxis);
  int32_t s = nBestSplit;
  if (s == nE - 1) {
    t.pRight[nNode] = -(nE - 1);
    t.pLeft[nNode] = s - 1;
    t.pParent[s - 1] = nNode;
    SweepSAH(t, s - 1, nA, s);
    return;
  }
  t.pRight[nNode] = s;
  t.pParent[s] = nNode;
  SweepSAH(t, s, s, nE);
  if (s == nA + 1) {
    t.pLeft[nNode] = -nA;
  } else {
    t.pLeft[nNode] = s - 1;
    t.pParent[s - 1] = nNode;
    SweepSAH(t, s - 1, nA, s);
  }
}

int32_t LeftmostPosition(const Tree_s &t, int32_t c)
{
  while (c > 0)
    c = t.pLeft[c];
  return -c;
}
int32_t RightmostPosition(const Tree_s &t, int32_t c)
{
  while (c > 0)
    c = t.pRight[c];
  return -c;
}

void OptimizeSmall(Tree_s &t)
{
  ListLevels(t, 1);
  int32_t nStart = t.aLevelStart[1], nEnd = t.nLevels > 1 ? t.aLevelStart[2] : nStart;
#pragma omp parallel for schedule(dynamic, 1) if (t.n >= c_nParallelMin)
  for (int32_t i = nStart; i < nEnd; i++) {
    int32_t nNode = t.pLevel[i];
    SweepSAH(t, nNode, LeftmostPosition(t, nNode), RightmostPosition(t, nNode) + 1);
  }
  ListLevels(t, 1);
  ComputeCosts(t);
}

void Collapse(Tree_s &t)
{
#pragma omp parallel for schedule(dynamic, 40) if (t.n >= c_nParallelMin)
  for (int32_t i = 1; i < t.n - 1; i++) {
    if (t.pCount[i] != 2) continue;
    float rLeafCost = 2 * c_rCi * t.pBox[i].Area();
    if (t.pCost[i] > rLeafCost) {
      t.pCost[i] = rLeafCost;
      t.pCount[i] = -2;
    }
  }
}

template <typename T> T *Trim(Buffer_t<T> &aBuffer, int64_t nCount)
{
  return (T *)OzmMem_ReAllocFn(aBuffer.release(), (uint64_t)std::max<int64_t>(nCount, 1) * sizeof(T));
}

// The working arrays of one build and the initial tree: Morton codes, sorted, and the radix tree over them.
struct Work_s
{
  Tree_s t;
  Buffer_t<uint64_t> aCode;
  Buffer_t<int32_t> aPrimitive;
  Buffer_t<Box_s> aPrimitiveBox;
  Buffer_t<int32_t> aLeft, aRight, aCount, aParent, aLevel;
  Buffer_t<Box_s> aBox;
  Buffer_t<float> aCost;

  Work_s(int32_t n, const int32_t *pPrimitives, const float *pPrimitiveMin, const float *pPrimitiveMax,
         const double *pSceneMin, const double *pSceneMax)
  {
    t.n = n;
    float aSceneMin[3], aScale[3];
    OzmBVH_MortonFrame(pSceneMin, pSceneMax, aSceneMin, aScale);

    Buffer_t<OzmBVHSortRecord_s> aRecord = Allocate<OzmBVHSortRecord_s>(n);
    {
      Buffer_t<OzmBVHSortRecord_s> aScratch =
          Allocate<OzmBVHSortRecord_s>(n > c_nComparisonSortLimit ? n : 1);
#pragma omp parallel for schedule(static) if (n >= c_nParallelMin)
      for (int32_t i = 0; i < n; i++) {
        int32_t nId = pPrimitives[i];
        aRecord[i].uCode = OzmBVH_MortonCode(pPrimitiveMin + 3 * (int64_t)nId,
                                             pPrimitiveMax + 3 * (int64_t)nId, aSceneMin, aScale);
        aRecord[i].nPrimitive = nId;
      }
      OzmBVH_SortByCode(aRecord.get(), aScratch.get(), n);
    }
    aCode = Allocate<uint64_t>(n);
    aPrimitive = Allocate<int32_t>(n);
    aPrimitiveBox = Allocate<Box_s>(n);
#pragma omp parallel for schedule(static) if (n >= c_nParallelMin)
    for (int32_t i = 0; i < n; i++) {
      int64_t nId = aRecord[i].nPrimitive;
      aCode[i] = aRecord[i].uCode;
      aPrimitive[i] = (int32_t)nId;
      for (int k = 0; k < 3; k++) {
        aPrimitiveBox[i].aMin[k] = pPrimitiveMin[3 * nId + k];
        aPrimitiveBox[i].aMax[k] = pPrimitiveMax[3 * nId + k];
      }
    }
    aRecord.reset();
    t.pCode = aCode.get();
    t.pPrimitive = aPrimitive.get();
    t.pPrimitiveBox = aPrimitiveBox.get();

    int32_t nInner = std::max(n - 1, 1);
    aLeft = Allocate<int32_t>(nInner);
    aRight = Allocate<int32_t>(nInner);
    aCount = Allocate<int32_t>(nInner);
    aParent = Allocate<int32_t>(nInner);
    aBox = Allocate<Box_s>(nInner);
    aCost = Allocate<float>(nInner);
    aLevel = Allocate<int32_t>(nInner);
    t.pLeft = aLeft.get();
    t.pRight = aRight.get();
    t.pCount = aCount.get();
    t.pParent = aParent.get();
    t.pBox = aBox.get();
    t.pCost = aCost.get();
    t.pLevel = aLevel.get();

    if (n >= 2) BuildRadixTree(t);
  }
};

} // namespace

void OzmBVH_MortonFrame(const double *pSceneMin, const double *pSceneMax, float *pSceneMinF, float *pScale)
{
  for (int k = 0; k < 3; k++) {
    pScale[k] = (float)(1048575.0 / (pSceneMax[k] - pSceneMin[k]));
    pSceneMinF[k] = (float)pSceneMin[k];
  }
}

uint64_t OzmBVH_MortonCode(const float *pMin, const float *pMax, const float *pSceneMin, const float *pScale)
{
  uint32_t aHigh[3], aLow[3];
  for (int k = 0; k < 3; k++) {
    float rCentre = (pMin[k] + pMax[k]) * 0.5f;
    uint32_t q = Quantize(rCentre, pSceneMin[k], pScale[k]);
    aHigh[k] = Spread10(q >> 10);
    aLow[k] = Spread10(q & 0x3FF);
  }
  uint64_t uHigh = 4 * (uint64_t)aHigh[0] + 2 * (uint64_t)aHigh[1] + aHigh[2];
  uint64_t uLow = 4 * (uint64_t)aLow[0] + 2 * (uint64_t)aLow[1] + aLow[2];
  return (uHigh << 30) | uLow;
}

void OzmBVH_SortByCode(OzmBVHSortRecord_s *pRecords, OzmBVHSortRecord_s *pScratch, int32_t n)
{
  if (n <= c_nComparisonSortLimit) {
    std::stable_sort(pRecords, pRecords + n, [](const OzmBVHSortRecord_s &a, const OzmBVHSortRecord_s &b) {
      return a.uCode < b.uCode;
    });
    return;
  }
  int nThreads = omp_get_max_threads();
  Buffer_t<int32_t> aCount = Allocate<int32_t>((int64_t)nThreads * 256);
  OzmBVHSortRecord_s *pFrom = pRecords, *pTo = pScratch;
  for (int nShift = 0; nShift < 64; nShift += 8) {
    bool isSkipped = false;
#pragma omp parallel num_threads(nThreads)
    {
      int T = omp_get_num_threads(), nThread = omp_get_thread_num();
      int32_t nBase = n / T, nExtra = n % T;
      int32_t nBegin = nThread * nBase + std::min(nThread, nExtra);
      int32_t nEnd = nBegin + nBase + (nThread < nExtra ? 1 : 0);
      int32_t *pCount = aCount.get() + nThread * 256;
      std::fill(pCount, pCount + 256, 0);
      for (int32_t i = nBegin; i < nEnd; i++)
        pCount[(pFrom[i].uCode >> nShift) & 0xFF]++;
#pragma omp barrier
#pragma omp single
      {
        // Running sums: bucket by bucket, thread by thread, so that each thread's records of a bucket
        // follow those of the lower-numbered threads. A pass whose records all share one digit is skipped.
        int32_t nSum = 0;
        for (int b = 0; b < 256; b++) {
          int32_t nBucket = 0;
          for (int i = 0; i < T; i++) {
            int32_t c = aCount[i * 256 + b];
            aCount[i * 256 + b] = nSum;
            nSum += c;
            nBucket += c;
          }
          if (nBucket == n) isSkipped = true;
        }
      }
      if (!isSkipped) {
        for (int32_t i = nBegin; i < nEnd; i++)
          pTo[pCount[(pFrom[i].uCode >> nShift) & 0xFF]++] = pFrom[i];
      }
    }
    if (!isSkipped) std::swap(pFrom, pTo);
  }
  if (pFrom != pRecords) std::memcpy(pRecords, pFrom, sizeof(OzmBVHSortRecord_s) * (size_t)n);
}

int32_t OzmBVH_Build(int32_t **ppNodes, int32_t **ppLeafTable, int32_t *pLeafCount,
                     int32_t **ppPrimitiveOrder, float **ppNodeMin, float **ppNodeMax, int32_t n,
                     const int32_t *pPrimitives, const float *pPrimitiveMin, const float *pPrimitiveMax,
                     const double *pSceneMin, const double *pSceneMax)
{
  OZM_ASSERT(n >= 1, g_szSource);
  Work_s cWork(n, pPrimitives, pPrimitiveMin, pPrimitiveMax, pSceneMin, pSceneMax);
  Tree_s &t = cWork.t;
  if (n >= 2) {
    if (n >= c_nTreeletLeaves) {
      OptimizeTreelets(t);
    } else if (n >= 3) {
      OptimizeSmall(t);
    } else {
      ListLevels(t, 0);
      ComputeCosts(t);
    }
    Collapse(t);
  }

  // Depth-first output: right pushed before left.
  int32_t nMaxNodes = 2 * n - 1;
  Buffer_t<int32_t> aNodes = Allocate<int32_t>(nMaxNodes), aLeafTable = Allocate<int32_t>(n + 1);
  Buffer_t<int32_t> aSource = Allocate<int32_t>(nMaxNodes); // inner id (> 0), or -(position) - 1 for leaves
  Buffer_t<int32_t> aRightIndex = Allocate<int32_t>(nMaxNodes);
  int32_t nNodes = 0, nLeaves = 0;
  if (n == 1) {
    aNodes[0] = 0;
    aLeafTable[0] = 0;
    aSource[0] = -1;
    nNodes = 1;
    nLeaves = 1;
  } else {
    struct Item_s
    {
      int32_t nValue; // inner id, or -position
      int32_t nParentIndex;
      bool isInner;
    };
    Buffer_t<Item_s> aStack = Allocate<Item_s>(2 * n + 64);
    int32_t nStack = 0;
    aStack[nStack++] = {0, -1, true};
    while (nStack > 0) {
      Item_s cItem = aStack[--nStack];
      int32_t k = nNodes++;
      if (cItem.nParentIndex >= 0) aRightIndex[cItem.nParentIndex] = k;
      if (!cItem.isInner || t.pCount[cItem.nValue] < 0) {
        int32_t nPosition = cItem.isInner ? LeftmostPosition(t, cItem.nValue) : -cItem.nValue;
        aNodes[k] = -nLeaves;
        aLeafTable[nLeaves++] = nPosition;
        aSource[k] = cItem.isInner ? cItem.nValue : -nPosition - 1; // a collapsed node keeps its own box
        continue;
      }
      aSource[k] = cItem.nValue;
      aNodes[k] = 1; // an inner node; its offset is filled in below
      int32_t l = t.pLeft[cItem.nValue], r = t.pRight[cItem.nValue];
      aStack[nStack++] = r > 0 ? Item_s{r, k, true} : Item_s{r, k, false};
      aStack[nStack++] = l > 0 ? Item_s{l, -1, true} : Item_s{l, -1, false};
    }
  }
  aLeafTable[nLeaves] = n;
  OZM_ASSERT(nNodes == 2 * nLeaves - 1, g_szSource);

  Buffer_t<float> aNodeMin = Allocate<float>(3 * ((int64_t)nNodes + 2)),
                  aNodeMax = Allocate<float>(3 * (int64_t)nNodes);
  std::memset(aNodeMin.get(), 0, 24);
#pragma omp parallel for schedule(dynamic, 40) if (n >= c_nParallelMin)
  for (int32_t k = 0; k < nNodes; k++) {
    int32_t nSource = aSource[k];
    // Inner and collapsed nodes have their node id as source (the root 0), primitive leaves -position - 1.
    bool isNode = nSource >= 0 && n >= 2;
    const Box_s &rBox = isNode ? t.pBox[nSource] : t.pPrimitiveBox[nSource >= 0 ? 0 : -nSource - 1];
    if (aNodes[k] > 0) aNodes[k] = aRightIndex[k] - k;
    for (int c = 0; c < 3; c++) {
      aNodeMin[3 * (k + 2) + c] = rBox.aMin[c];
      aNodeMax[3 * k + c] = rBox.aMax[c];
    }
  }

  *ppNodes = Trim(aNodes, nNodes);
  *ppLeafTable = Trim(aLeafTable, nLeaves + 1);
  *pLeafCount = nLeaves;
  *ppNodeMin = Trim(aNodeMin, 3 * ((int64_t)nNodes + 2));
  *ppNodeMax = Trim(aNodeMax, 3 * (int64_t)nNodes);
  *ppPrimitiveOrder = cWork.aPrimitive.release();
  return nNodes;
}

int32_t OzmBVH_BuildInitialTree(int32_t n, const int32_t *pPrimitives, const float *pPrimitiveMin,
                                const float *pPrimitiveMax, const double *pSceneMin, const double *pSceneMax)
{
  OZM_ASSERT(n >= 1, g_szSource);
  Work_s cWork(n, pPrimitives, pPrimitiveMin, pPrimitiveMax, pSceneMin, pSceneMax);
  return n >= 2 ? cWork.t.pCount[0] : 1;
}
