// The bounding-volume hierarchy builder on random boxes, leaves of at most two primitives, beside
// Embree's own builders over the same boxes (its Morton build and its binned surface-area build,
// measured in the same run when Embree is installed).
// Goals: codes + sort + tree of 1 M boxes in 40 ms or less on 8 threads; the full build of 1 M boxes in
// 250 ms or less on 8 threads and 1.3 s on 1; 10 M boxes in 3 s or less on 8 threads; a surface-area cost
// at most 1.03 times that of Embree's binned build. The counter "SAHCost" is the tree's cost (inner nodes
// 1 x area, leaves 1.2 x primitives x area), "SAHRatio" that cost over Embree's binned build's.
#include "0_BasicTypes/OzmGeometry/OzmBVH.h"

#include "2_Misc/OzmMem.h"
#include "4_ObjectModel/OzmTest.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#ifdef KAVRA3_HAVE_EMBREE
#include <embree3/rtcore.h>
#endif

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr float c_rCt = 1.0f, c_rCi = 1.2f;

struct Boxes_s
{
  std::vector<float> arMin, arMax;
  std::vector<int32_t> anList;
};

// n random boxes in the unit cube, edges up to 1 / cbrt(n) (a mesh-like density).
const Boxes_s &RandomBoxes(int32_t n)
{
  static std::vector<std::pair<int32_t, std::unique_ptr<Boxes_s>>> s_aCache;
  for (auto &r : s_aCache)
    if (r.first == n) return *r.second;
  auto pBoxes = std::make_unique<Boxes_s>();
  std::mt19937 cRandom(n);
  float rSize = 2.0f / std::cbrt((float)n);
  std::uniform_real_distribution<float> cU(0, 1 - rSize), cS(0, rSize);
  pBoxes->arMin.resize(3 * (size_t)n);
  pBoxes->arMax.resize(3 * (size_t)n);
  pBoxes->anList.resize(n);
  for (int32_t i = 0; i < n; i++) {
    for (int k = 0; k < 3; k++) {
      pBoxes->arMin[3 * i + k] = cU(cRandom);
      pBoxes->arMax[3 * i + k] = pBoxes->arMin[3 * i + k] + cS(cRandom);
    }
    pBoxes->anList[i] = i;
  }
  s_aCache.emplace_back(n, std::move(pBoxes));
  return *s_aCache.back().second;
}

float Area(const float *pMin, const float *pMax)
{
  float dx = pMax[0] - pMin[0], dy = pMax[1] - pMin[1], dz = pMax[2] - pMin[2];
  return 2.0f * (dx * dy + dy * dz + dx * dz);
}

const double c_aSceneMin[3] = {0, 0, 0}, c_aSceneMax[3] = {1, 1, 1};

double BuildCost(int32_t n, double *pTime = nullptr)
{
  const Boxes_s &b = RandomBoxes(n);
  int32_t *pNodes, *pLeafTable, *pOrder, nLeaves;
  float *pMin, *pMax;
  int32_t nNodes = OzmBVH_Build(&pNodes, &pLeafTable, &nLeaves, &pOrder, &pMin, &pMax, n, b.anList.data(),
                                b.arMin.data(), b.arMax.data(), c_aSceneMin, c_aSceneMax);
  double rCost = 0;
  for (int32_t k = 0; k < nNodes; k++) {
    float rArea = Area(pMin + 3 * (k + 2), pMax + 3 * k);
    if (pNodes[k] > 0)
      rCost += c_rCt * rArea;
    else
      rCost += c_rCi * (pLeafTable[-pNodes[k] + 1] - pLeafTable[-pNodes[k]]) * rArea;
  }
  for (void *p : {(void *)pNodes, (void *)pLeafTable, (void *)pOrder, (void *)pMin, (void *)pMax})
    OzmMem_FreeFn(p);
  return rCost;
}

#ifdef KAVRA3_HAVE_EMBREE
// Embree's tree as built through its callbacks.
struct EmbreeNode_s
{
  bool isLeaf;
  int32_t nCount;
  EmbreeNode_s *apChild[2];
  RTCBounds aBounds[2];
};

void *CreateNode(RTCThreadLocalAllocator pAlloc, unsigned int, void *)
{
  auto *p = (EmbreeNode_s *)rtcThreadLocalAlloc(pAlloc, sizeof(EmbreeNode_s), 16);
  p->isLeaf = false;
  p->nCount = 0;
  return p;
}
void SetChildren(void *pNode, void **ppChildren, unsigned int nCount, void *)
{
  for (unsigned i = 0; i < nCount; i++)
    ((EmbreeNode_s *)pNode)->apChild[i] = (EmbreeNode_s *)ppChildren[i];
}
void SetBounds(void *pNode, const RTCBounds **ppBounds, unsigned int nCount, void *)
{
  for (unsigned i = 0; i < nCount; i++)
    ((EmbreeNode_s *)pNode)->aBounds[i] = *ppBounds[i];
}
void *CreateLeaf(RTCThreadLocalAllocator pAlloc, const RTCBuildPrimitive *, size_t nCount, void *)
{
  auto *p = (EmbreeNode_s *)rtcThreadLocalAlloc(pAlloc, sizeof(EmbreeNode_s), 16);
  p->isLeaf = true;
  p->nCount = (int32_t)nCount;
  return p;
}

double EmbreeCost(const EmbreeNode_s *p, const float *pMin, const float *pMax)
{
  float rArea = Area(pMin, pMax);
  if (p->isLeaf) return c_rCi * p->nCount * rArea;
  double rCost = c_rCt * rArea;
  for (int i = 0; i < 2; i++) {
    const RTCBounds &r = p->aBounds[i];
    const float aMin[3] = {r.lower_x, r.lower_y, r.lower_z}, aMax[3] = {r.upper_x, r.upper_y, r.upper_z};
    rCost += EmbreeCost(p->apChild[i], aMin, aMax);
  }
  return rCost;
}

// One Embree build of the boxes; returns the tree's cost.
double EmbreeBuild(RTCDevice pDevice, RTCBuildQuality eQuality, int32_t n,
                   std::vector<RTCBuildPrimitive> &aPrimitives)
{
  const Boxes_s &b = RandomBoxes(n);
  aPrimitives.resize(n);
  for (int32_t i = 0; i < n; i++)
    aPrimitives[i] = {b.arMin[3 * i], b.arMin[3 * i + 1], b.arMin[3 * i + 2], 0,
                      b.arMax[3 * i], b.arMax[3 * i + 1], b.arMax[3 * i + 2], (unsigned)i};
  RTCBVH pBVH = rtcNewBVH(pDevice);
  RTCBuildArguments cArgs = rtcDefaultBuildArguments();
  cArgs.buildQuality = eQuality;
  cArgs.maxBranchingFactor = 2;
  cArgs.maxDepth = 1024;
  cArgs.sahBlockSize = 1;
  cArgs.minLeafSize = 1;
  cArgs.maxLeafSize = 2;
  cArgs.traversalCost = c_rCt;
  cArgs.intersectionCost = c_rCi;
  cArgs.bvh = pBVH;
  cArgs.primitives = aPrimitives.data();
  cArgs.primitiveCount = n;
  cArgs.primitiveArrayCapacity = n;
  cArgs.createNode = CreateNode;
  cArgs.setNodeChildren = SetChildren;
  cArgs.setNodeBounds = SetBounds;
  cArgs.createLeaf = CreateLeaf;
  auto *pRoot = (EmbreeNode_s *)rtcBuildBVH(&cArgs);
  const float aMin[3] = {0, 0, 0}, aMax[3] = {1, 1, 1};
  double rCost = 0;
  if (pRoot) {
    // The root's own box is the union of its children's.
    float aRootMin[3] = {1e30f, 1e30f, 1e30f}, aRootMax[3] = {-1e30f, -1e30f, -1e30f};
    if (!pRoot->isLeaf)
      for (const RTCBounds &r : pRoot->aBounds) {
        aRootMin[0] = std::min(aRootMin[0], r.lower_x), aRootMax[0] = std::max(aRootMax[0], r.upper_x);
        aRootMin[1] = std::min(aRootMin[1], r.lower_y), aRootMax[1] = std::max(aRootMax[1], r.upper_y);
        aRootMin[2] = std::min(aRootMin[2], r.lower_z), aRootMax[2] = std::max(aRootMax[2], r.upper_z);
      }
    rCost = pRoot->isLeaf ? EmbreeCost(pRoot, aMin, aMax) : EmbreeCost(pRoot, aRootMin, aRootMax);
  }
  rtcReleaseBVH(pBVH);
  return rCost;
}

RTCDevice Device(int nThreads)
{
  static RTCDevice s_apDevice[64] = {};
  if (!s_apDevice[nThreads]) {
    std::string sConfig = "threads=" + std::to_string(nThreads);
    s_apDevice[nThreads] = rtcNewDevice(sConfig.c_str());
  }
  return s_apDevice[nThreads];
}
#endif

// The build information of this program, in the report's context.
void AddBuildInfo()
{
  static bool s_isAdded = false;
  if (s_isAdded) return;
  s_isAdded = true;
  OzmBuildInfo_c cInfo;
#ifdef NDEBUG
  const int32_t isDebug = 0;
#else
  const int32_t isDebug = 1;
#endif
#ifdef __AVX__
  const int32_t c_isAVX = 1;
#else
  const int32_t c_isAVX = 0;
#endif
#ifdef __AVX2__
  const int32_t c_isAVX2 = 1;
#else
  const int32_t c_isAVX2 = 0;
#endif
  cInfo.Set("g++", __GNUC__ * 10000 + __GNUC_MINOR__ * 100 + __GNUC_PATCHLEVEL__, __FILE__, __TIME__,
            __DATE__, sizeof(void *) == 8, c_isAVX, c_isAVX2, isDebug);
  OzmTestRunRecord cRecord;
  cRecord.SetBuildInfo(cInfo);
  for (int32_t i = 0; i < cRecord.GetPropertyCount(); i++)
    benchmark::AddCustomContext(cRecord.GetProperty(i).cName.GetNonNullBuffer(),
                                cRecord.GetProperty(i).cValue.GetNonNullBuffer());
}

// Arguments: primitive count, threads.
void BM_BVHCodesSortTree(benchmark::State &rState)
{
  int32_t n = (int32_t)rState.range(0);
  const Boxes_s &b = RandomBoxes(n);
  omp_set_num_threads((int)rState.range(1));
  for (auto _ : rState)
    benchmark::DoNotOptimize(OzmBVH_BuildInitialTree(n, b.anList.data(), b.arMin.data(), b.arMax.data(),
                                                     c_aSceneMin, c_aSceneMax));
  rState.SetItemsProcessed(rState.iterations() * n);
}

void BM_BVHBuild(benchmark::State &rState)
{
  AddBuildInfo();
  int32_t n = (int32_t)rState.range(0);
  RandomBoxes(n);
  omp_set_num_threads((int)rState.range(1));
  double rCost = 0;
  for (auto _ : rState)
    rCost = BuildCost(n);
  rState.counters["SAHCost"] = rCost;
#ifdef KAVRA3_HAVE_EMBREE
  std::vector<RTCBuildPrimitive> aPrimitives;
  double rEmbree = EmbreeBuild(Device((int)rState.range(1)), RTC_BUILD_QUALITY_MEDIUM, n, aPrimitives);
  rState.counters["SAHRatio"] = rCost / rEmbree;
#endif
  rState.SetItemsProcessed(rState.iterations() * n);
}

#ifdef KAVRA3_HAVE_EMBREE
template <RTCBuildQuality QUALITY> void BM_EmbreeBuild(benchmark::State &rState)
{
  int32_t n = (int32_t)rState.range(0);
  RandomBoxes(n);
  RTCDevice pDevice = Device((int)rState.range(1));
  std::vector<RTCBuildPrimitive> aPrimitives;
  double rCost = 0;
  for (auto _ : rState)
    rCost = EmbreeBuild(pDevice, QUALITY, n, aPrimitives);
  rState.counters["SAHCost"] = rCost;
  rState.SetItemsProcessed(rState.iterations() * n);
}
BENCHMARK_TEMPLATE(BM_EmbreeBuild, RTC_BUILD_QUALITY_LOW)
    ->Name("BM_EmbreeMortonBuild")
    ->Args({1 << 20, 8})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_TEMPLATE(BM_EmbreeBuild, RTC_BUILD_QUALITY_MEDIUM)
    ->Name("BM_EmbreeBinnedSAHBuild")
    ->Args({1 << 20, 8})
    ->Args({1 << 20, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif

} // namespace

BENCHMARK(BM_BVHCodesSortTree)
    ->Args({1 << 20, 8})
    ->Args({1 << 20, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BVHBuild)
    ->Args({1 << 20, 8})
    ->Args({1 << 20, 1})
    ->Args({10 << 20, 8})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
