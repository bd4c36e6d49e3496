#include "0_BasicTypes/OzmGeometry/OzmBVH.h"

#include "2_Misc/OzmMem.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

struct Boxes_s
{
  std::vector<float> arMin, arMax;
  std::vector<int32_t> anList;
  double aSceneMin[3] = {0, 0, 0}, aSceneMax[3] = {1, 1, 1};

  int32_t Count() const { return (int32_t)anList.size(); }
  float Area(int32_t nId) const
  {
    float d[3];
    for (int k = 0; k < 3; k++)
      d[k] = arMax[3 * nId + k] - arMin[3 * nId + k];
    return 2.0f * (d[0] * d[1] + d[1] * d[2] + d[0] * d[2]);
  }
};

Boxes_s RandomBoxes(int32_t n, uint32_t uSeed, float rSize = 0.01f)
{
  Boxes_s b;
  std::mt19937 cRandom(uSeed);
  std::uniform_real_distribution<float> cU(0, 1 - rSize), cS(0, rSize);
  for (int32_t i = 0; i < n; i++) {
    for (int k = 0; k < 3; k++) {
      float x = cU(cRandom);
      b.arMin.push_back(x);
      b.arMax.push_back(x + cS(cRandom));
    }
    b.anList.push_back(i);
  }
  return b;
}

// The builder's output, freed with the engine's allocator.
struct Result_s
{
  int32_t *pNodes = nullptr, *pLeafTable = nullptr, *pOrder = nullptr;
  float *pMin = nullptr, *pMax = nullptr;
  int32_t nLeaves = 0, nNodes = 0, n = 0;

  explicit Result_s(const Boxes_s &b)
  {
    n = b.Count();
    nNodes = OzmBVH_Build(&pNodes, &pLeafTable, &nLeaves, &pOrder, &pMin, &pMax, n, b.anList.data(),
                          b.arMin.data(), b.arMax.data(), b.aSceneMin, b.aSceneMax);
  }
  ~Result_s()
  {
    for (void *p : {(void *)pNodes, (void *)pLeafTable, (void *)pOrder, (void *)pMin, (void *)pMax})
      OzmMem_FreeFn(p);
  }
  Result_s(const Result_s &) = delete;
  bool operator==(const Result_s &r) const
  {
    return nNodes == r.nNodes && nLeaves == r.nLeaves && !std::memcmp(pNodes, r.pNodes, 4 * (size_t)nNodes) &&
           !std::memcmp(pLeafTable, r.pLeafTable, 4 * (size_t)(nLeaves + 1)) &&
           !std::memcmp(pOrder, r.pOrder, 4 * (size_t)n) &&
           !std::memcmp(pMin + 6, r.pMin + 6, 12 * (size_t)nNodes) &&
           !std::memcmp(pMax, r.pMax, 12 * (size_t)nNodes);
  }
  const float *NodeMin(int32_t k) const { return pMin + 3 * (k + 2); }
  const float *NodeMax(int32_t k) const { return pMax + 3 * k; }
  int32_t LeafSize(int32_t nLeaf) const { return pLeafTable[nLeaf + 1] - pLeafTable[nLeaf]; }
};

// Walks the output and checks every invariant; returns the subtree's end index.
int32_t CheckSubtree(const Result_s &r, const Boxes_s &b, int32_t k, int32_t &nNextLeaf, int &nDepth,
                     int nLevel)
{
  nDepth = std::max(nDepth, nLevel);
  if (r.pNodes[k] <= 0) {
    int32_t nLeaf = -r.pNodes[k];
    EXPECT_EQ(nLeaf, nNextLeaf++) << "leaves in node order";
    float aMin[3] = {1e30f, 1e30f, 1e30f}, aMax[3] = {-1e30f, -1e30f, -1e30f};
    for (int32_t p = r.pLeafTable[nLeaf]; p < r.pLeafTable[nLeaf + 1]; p++)
      for (int c = 0; c < 3; c++) {
        aMin[c] = std::min(aMin[c], b.arMin[3 * r.pOrder[p] + c]);
        aMax[c] = std::max(aMax[c], b.arMax[3 * r.pOrder[p] + c]);
      }
    for (int c = 0; c < 3; c++) {
      EXPECT_EQ(r.NodeMin(k)[c], aMin[c]);
      EXPECT_EQ(r.NodeMax(k)[c], aMax[c]);
    }
    return k + 1;
  }
  int32_t nFirst = k + 1, nSecond = k + r.pNodes[k];
  int32_t nEnd = CheckSubtree(r, b, nFirst, nNextLeaf, nDepth, nLevel + 1);
  EXPECT_EQ(nEnd, nSecond) << "the second child follows the first subtree";
  nEnd = CheckSubtree(r, b, nSecond, nNextLeaf, nDepth, nLevel + 1);
  for (int c = 0; c < 3; c++) {
    EXPECT_EQ(r.NodeMin(k)[c], std::min(r.NodeMin(nFirst)[c], r.NodeMin(nSecond)[c]));
    EXPECT_EQ(r.NodeMax(k)[c], std::max(r.NodeMax(nFirst)[c], r.NodeMax(nSecond)[c]));
  }
  return nEnd;
}

int CheckInvariants(const Result_s &r, const Boxes_s &b)
{
  EXPECT_EQ(r.nNodes, 2 * r.nLeaves - 1);
  EXPECT_EQ(r.pLeafTable[0], 0);
  EXPECT_EQ(r.pLeafTable[r.nLeaves], r.n);
  for (int32_t i = 0; i < r.nLeaves; i++)
    EXPECT_LT(r.pLeafTable[i], r.pLeafTable[i + 1]);
  std::vector<int32_t> anOrder(r.pOrder, r.pOrder + r.n), anList = b.anList;
  std::sort(anOrder.begin(), anOrder.end());
  std::sort(anList.begin(), anList.end());
  EXPECT_EQ(anOrder, anList) << "the primitive order is a permutation of the list";
  int32_t nNextLeaf = 0;
  int nDepth = 0;
  EXPECT_EQ(CheckSubtree(r, b, 0, nNextLeaf, nDepth, 0), r.nNodes);
  EXPECT_EQ(nNextLeaf, r.nLeaves);
  // Two-primitive leaves exactly where a leaf is cheaper than a node over two primitives.
  for (int32_t k = 1; k < r.nNodes; k++) {
    auto Decide = [&](int32_t a, int32_t c, float rNodeArea) {
      return 2 * 1.2f * rNodeArea < 1.0f * rNodeArea + 1.2f * (b.Area(a) + b.Area(c));
    };
    float d[3];
    for (int c = 0; c < 3; c++)
      d[c] = r.NodeMax(k)[c] - r.NodeMin(k)[c];
    float rArea = 2.0f * (d[0] * d[1] + d[1] * d[2] + d[0] * d[2]);
    if (r.pNodes[k] <= 0 && r.LeafSize(-r.pNodes[k]) == 2) {
      int32_t p = r.pLeafTable[-r.pNodes[k]];
      EXPECT_TRUE(Decide(r.pOrder[p], r.pOrder[p + 1], rArea)) << "node " << k;
    } else if (r.pNodes[k] > 0 && r.pNodes[k + 1] <= 0 && r.pNodes[k + 2] <= 0 && r.pNodes[k] == 2 &&
               r.LeafSize(-r.pNodes[k + 1]) == 1 && r.LeafSize(-r.pNodes[k + 2]) == 1) {
      int32_t p = r.pLeafTable[-r.pNodes[k + 1]];
      EXPECT_FALSE(Decide(r.pOrder[p], r.pOrder[p + 1], rArea)) << "node " << k;
    }
  }
  return nDepth;
}

} // namespace

TEST(OzmBVH, OneAndTwoPrimitives)
{
  Boxes_s b = RandomBoxes(12, 1);
  b.anList = {7};
  {
    Result_s r(b);
    ASSERT_EQ(r.nNodes, 1);
    EXPECT_EQ(r.pNodes[0], 0);
    EXPECT_EQ(r.pLeafTable[0], 0);
    EXPECT_EQ(r.pLeafTable[1], 1);
    EXPECT_EQ(r.pOrder[0], 7);
    EXPECT_EQ(r.NodeMin(0)[1], b.arMin[3 * 7 + 1]);
    EXPECT_EQ(r.NodeMax(0)[2], b.arMax[3 * 7 + 2]);
  }
  b.anList = {5, 9};
  Result_s r(b);
  ASSERT_EQ(r.nNodes, 3);
  EXPECT_EQ(r.nLeaves, 2);
  EXPECT_EQ(std::vector<int32_t>(r.pNodes, r.pNodes + 3), (std::vector<int32_t>{2, 0, -1}));
  EXPECT_EQ(std::vector<int32_t>(r.pLeafTable, r.pLeafTable + 3), (std::vector<int32_t>{0, 1, 2}));
  CheckInvariants(r, b);
}

TEST(OzmBVH, SmallInputsFollowTheExactSweep)
{
  for (int32_t n = 3; n <= 6; n++) {
    for (uint32_t uSeed = 0; uSeed < 50; uSeed++) {
      Boxes_s b = RandomBoxes(n, 100 * n + uSeed, 0.3f);
      Result_s r(b);
      CheckInvariants(r, b);
      // Below the root, every split of an inner node is the cheapest of the splits of its run sorted
      // by box minimum along an axis.
      for (int32_t k = 1; k < r.nNodes; k++) {
        if (r.pNodes[k] <= 0) continue;
        int32_t nSecond = k + r.pNodes[k];
        auto FirstLeaf = [&](int32_t j) {
          while (r.pNodes[j] > 0)
            j++;
          return -r.pNodes[j];
        };
        int32_t nA = r.pLeafTable[FirstLeaf(k)], nS = r.pLeafTable[FirstLeaf(nSecond)];
        // The run of node k ends where the leaves of its second subtree end.
        int32_t nLast = nSecond;
        for (int32_t nDepth = 1; nDepth > 0; nLast++)
          nDepth += r.pNodes[nLast] > 0 ? 1 : -1;
        int32_t nE = r.pLeafTable[-r.pNodes[nLast - 1] + 1];
        std::vector<int32_t> anRun(r.pOrder + nA, r.pOrder + nE);
        if (anRun.size() < 3) continue;
        auto UnionArea = [&](const std::vector<int32_t> &anIds, size_t i0, size_t i1) {
          float aMin[3] = {1e30f, 1e30f, 1e30f}, aMax[3] = {-1e30f, -1e30f, -1e30f};
          for (size_t i = i0; i < i1; i++)
            for (int c = 0; c < 3; c++) {
              aMin[c] = std::min(aMin[c], b.arMin[3 * anIds[i] + c]);
              aMax[c] = std::max(aMax[c], b.arMax[3 * anIds[i] + c]);
            }
          float d[3] = {aMax[0] - aMin[0], aMax[1] - aMin[1], aMax[2] - aMin[2]};
          return 2.0f * (d[0] * d[1] + d[1] * d[2] + d[0] * d[2]);
        };
        size_t nSplit = (size_t)(nS - nA), nRun = anRun.size();
        float rParent = UnionArea(anRun, 0, nRun);
        auto Cost = [&](const std::vector<int32_t> &anIds, size_t j) {
          return (UnionArea(anIds, 0, j) / rParent * (float)j +
                  UnionArea(anIds, j, nRun) / rParent * (float)(nRun - j)) *
                     1.2f +
                 1.0f;
        };
        float rChosen = Cost(anRun, nSplit), rBest = 1e30f;
        for (int nAxis = 0; nAxis < 3; nAxis++) {
          std::vector<int32_t> anSorted = anRun;
          std::stable_sort(anSorted.begin(), anSorted.end(), [&](int32_t a, int32_t c) {
            return b.arMin[3 * a + nAxis] < b.arMin[3 * c + nAxis];
          });
          for (size_t j = 1; j < nRun; j++)
            rBest = std::min(rBest, Cost(anSorted, j));
        }
        EXPECT_LE(rChosen, rBest * (1 + 1e-6f)) << "n " << n << " seed " << uSeed << " node " << k;
      }
    }
  }
}

TEST(OzmBVH, TreeletSizesAndSpecialInputs)
{
  for (int32_t n : {7, 8, 13, 100, 1000}) {
    Boxes_s b = RandomBoxes(n, n);
    Result_s r(b);
    CheckInvariants(r, b);
  }
  // All boxes alike: every code equal, every radix split at the middle of its run. (Restructuring may
  // still reorder such a tree: its sums of equal costs differ only by rounding.)
  Boxes_s cSame;
  for (int32_t i = 0; i < 1000; i++) {
    cSame.arMin.insert(cSame.arMin.end(), {0.4f, 0.4f, 0.4f});
    cSame.arMax.insert(cSame.arMax.end(), {0.6f, 0.6f, 0.6f});
    cSame.anList.push_back(i);
  }
  {
    Result_s r(cSame);
    CheckInvariants(r, cSame);
  }
  // A flat input: zero extent on z, a scene box flat in z.
  Boxes_s cFlat = RandomBoxes(500, 3);
  for (int32_t i = 0; i < 500; i++)
    cFlat.arMin[3 * i + 2] = cFlat.arMax[3 * i + 2] = 0;
  cFlat.aSceneMax[2] = 0;
  Result_s r(cFlat);
  CheckInvariants(r, cFlat);
}

TEST(OzmBVH, MortonCodesAndSorting)
{
  const double aSceneMin[3] = {0, 0, 0}, aSceneMax[3] = {2, 2, 0};
  float aMin[3], aScale[3];
  OzmBVH_MortonFrame(aSceneMin, aSceneMax, aMin, aScale);
  const float aLow[3] = {0, 0, 0}, aHigh[3] = {2, 2, 0};
  EXPECT_EQ(OzmBVH_MortonCode(aLow, aLow, aMin, aScale), 0u);
  // x and y at the top of the grid, z flat: the x and y bits of every triple set.
  EXPECT_EQ(OzmBVH_MortonCode(aHigh, aHigh, aMin, aScale), 0x0FFFFFFFFFFFFFFFull & ~0x0249249249249249ull);
  const float aMid[3] = {1, 0, 0};
  // x = 1: quantised 524287 (0x7FFFF), just under the middle.
  EXPECT_EQ(OzmBVH_MortonCode(aMid, aMid, aMin, aScale),
            0x0FFFFFFFFFFFFFFFull & 0x0924924924924924ull & ~(1ull << 59));

  // The radix sort above 8191 records equals a stable comparison sort, duplicates included.
  std::mt19937_64 cRandom(5);
  for (int32_t n : {8191, 8192, 30000}) {
    std::vector<OzmBVHSortRecord_s> aRecords(n), aScratch(n);
    for (int32_t i = 0; i < n; i++)
      aRecords[i] = {cRandom() % 5000 * 0x0001000100010001ull >> 4, i};
    std::vector<OzmBVHSortRecord_s> aExpected = aRecords;
    std::stable_sort(
        aExpected.begin(), aExpected.end(),
        [](const OzmBVHSortRecord_s &a, const OzmBVHSortRecord_s &c) { return a.uCode < c.uCode; });
    OzmBVH_SortByCode(aRecords.data(), aScratch.data(), n);
    for (int32_t i = 0; i < n; i++) {
      ASSERT_EQ(aRecords[i].uCode, aExpected[i].uCode);
      ASSERT_EQ(aRecords[i].nPrimitive, aExpected[i].nPrimitive);
    }
  }
}

TEST(OzmBVH, SameArraysAtEveryThreadCount)
{
  int nThreads = omp_get_max_threads();
  for (int32_t n : {6, 500, 8191, 8192, 40000}) {
    Boxes_s b = RandomBoxes(n, 77 + n, 0.05f);
    // Equal centres in runs, so that ties are many.
    for (int32_t i = 0; i + 1 < n; i += 5)
      for (int c = 0; c < 3; c++) {
        b.arMin[3 * (i + 1) + c] = b.arMin[3 * i + c];
        b.arMax[3 * (i + 1) + c] = b.arMax[3 * i + c];
      }
    std::shuffle(b.anList.begin(), b.anList.end(), std::mt19937(n));
    omp_set_num_threads(1);
    Result_s cReference(b);
    CheckInvariants(cReference, b);
    for (int nCount : {2, 4, 16}) {
      omp_set_num_threads(nCount);
      Result_s r(b);
      EXPECT_TRUE(r == cReference) << "n " << n << ", " << nCount << " threads";
    }
  }
  omp_set_num_threads(nThreads);
}
