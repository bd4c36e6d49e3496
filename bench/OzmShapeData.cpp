// Shape data geometry kernels beside their references, measured in the same run:
// - welded AddVertex on 1 M triangle corners of a grid surface (true) and on 1 M random positions in a cube,
//   a tenth repeated (false), beside a bare append loop and the fixed weld table. Goal: 10 to 30 M vertices
//   per second.
// - rays against 1 M triangles of a sphere through the triangle hierarchy (one thread), beside Embree's
//   rtcIntersect1 over the same triangles (when installed). Goal: 1 to 5 M rays per second.
// - the vertex-to-triangle list of 1 M triangles, beside a bare counting build of the same table.
//   Goal: under 50 ms.
#include "0_BasicTypes/OzmShapeData.h"

#include "0_BasicTypes/OzmGeometry/OzmPointWeldTable.h"
#include "0_BasicTypes/OzmProperty/OzmKnownShapePropertyDataRoles.h"
#include "0_BasicTypes/OzmShapeDataBVH.h"
#include "0_BasicTypes/OzmShapeDataHashedLists.h"
#include "0_BasicTypes/OzmShapeDataTopology.h"
#include "0_BasicTypes/OzmShapeDataTrace.h"

#include <benchmark/benchmark.h>

#ifdef KAVRA3_HAVE_EMBREE
#include <embree3/rtcore.h>
#endif

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

struct Roles_s
{
  Roles_s() { OzmKnownShapePropertyDataRoles_c::CreateInstance(); }
};
void EnsureRoles()
{
  static Roles_s s_cRoles;
}

// 1 M positions in a 100-unit cube; every tenth repeats an earlier one exactly.
const std::vector<double> &Positions()
{
  static std::vector<double> s_ar;
  if (!s_ar.empty()) return s_ar;
  std::mt19937 g(1);
  std::uniform_real_distribution<double> u(0.0, 100.0);
  const int n = 1 << 20;
  s_ar.resize(3 * (size_t)n);
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < 3; ++a)
      s_ar[3 * (size_t)i + a] = (i % 10 == 9) ? s_ar[3 * (size_t)(i / 2) + a] : u(g);
  return s_ar;
}

// The corners of the triangles of a 420 x 400 grid surface, cell by cell (a triangle soup being welded):
// 1 M adds, about a sixth of them new vertices.
const std::vector<double> &SoupCorners()
{
  static std::vector<double> s_ar;
  if (!s_ar.empty()) return s_ar;
  const int nx = 420, ny = 400;
  auto Corner = [&](int i, int j) {
    const double x = i * 0.37, y = j * 0.41;
    s_ar.insert(s_ar.end(), {x, y, std::sin(x * 0.1) * std::cos(y * 0.1) * 5.0});
  };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      Corner(i, j), Corner(i + 1, j), Corner(i + 1, j + 1);
      Corner(i, j), Corner(i + 1, j + 1), Corner(i, j + 1);
    }
  return s_ar;
}

template <bool SOUP> void BM_WeldedAddVertex(benchmark::State &rState)
{
  EnsureRoles();
  const std::vector<double> &ar = SOUP ? SoupCorners() : Positions();
  const int32_t n = (int32_t)(ar.size() / 3);
  for (auto _ : rState) {
    OzmShapeDataBinary_c d;
    OzmHashedVertexList_c v(&d, nullptr);
    v.Begin(n);
    for (int32_t i = 0; i < n; ++i)
      v.AddVertex(&ar[3 * (size_t)i], true);
    v.End();
    benchmark::DoNotOptimize(v.GetCount());
    rState.counters["Vertices"] = v.GetCount();
  }
  rState.SetItemsProcessed(rState.iterations() * n);
}
BENCHMARK_TEMPLATE(BM_WeldedAddVertex, true)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_WeldedAddVertex, false)->Unit(benchmark::kMillisecond);

void BM_RefAppendLoop(benchmark::State &rState)
{
  const std::vector<double> &ar = Positions();
  const int32_t n = (int32_t)(ar.size() / 3);
  std::vector<double> lOut;
  for (auto _ : rState) {
    lOut.clear();
    lOut.reserve(ar.size());
    for (int32_t i = 0; i < n; ++i)
      lOut.insert(lOut.end(), &ar[3 * (size_t)i], &ar[3 * (size_t)i] + 3);
    benchmark::DoNotOptimize(lOut.data());
  }
  rState.SetItemsProcessed(rState.iterations() * n);
}
BENCHMARK(BM_RefAppendLoop)->Unit(benchmark::kMillisecond);

void BM_RefPointWeldTable(benchmark::State &rState)
{
  const std::vector<double> &ar = Positions();
  const int32_t n = (int32_t)(ar.size() / 3);
  OzmPointWeldTable_c t;
  t.Create(n);
  for (auto _ : rState) {
    t.Reset();
    for (int32_t i = 0; i < n; ++i) {
      double p[3] = {ar[3 * (size_t)i], ar[3 * (size_t)i + 1], ar[3 * (size_t)i + 2]};
      benchmark::DoNotOptimize(t.FindOrAdd(p, 1e-10));
    }
  }
  rState.SetItemsProcessed(rState.iterations() * n);
}
BENCHMARK(BM_RefPointWeldTable)->Unit(benchmark::kMillisecond);

// A sphere of radius 1 with 2 x 500 x 1000 = 1 M triangles (poles included as thin triangles).
OzmShapeDataBinary_c &Sphere()
{
  static std::unique_ptr<OzmShapeDataBinary_c> s_p;
  if (s_p) return *s_p;
  EnsureRoles();
  s_p = std::make_unique<OzmShapeDataBinary_c>();
  const int32_t nLat = 500, nLon = 1000;
  OzmHashedVertexList_c v(s_p.get(), nullptr);
  OzmHashedTriList_c t(s_p.get());
  v.Begin((nLat + 1) * nLon);
  t.Begin(2 * nLat * nLon);
  for (int32_t i = 0; i <= nLat; ++i)
    for (int32_t j = 0; j < nLon; ++j) {
      const double th = M_PI * i / nLat, ph = 2 * M_PI * j / nLon;
      const double p[3] = {std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th)};
      v.AddVertex(p, false);
    }
  for (int32_t i = 0; i < nLat; ++i)
    for (int32_t j = 0; j < nLon; ++j) {
      const int32_t a = i * nLon + j, b = i * nLon + (j + 1) % nLon, c = a + nLon, e = b + nLon;
      t.AddTriangle(a, c, b);
      t.AddTriangle(b, c, e);
    }
  v.End();
  t.End();
  OzmShapeData_CreateTriangleBVH(s_p.get());
  return *s_p;
}

// Rays from a sphere of radius 3 towards points within 0.5 of the centre: every ray hits twice.
struct Ray_s
{
  double o[3], e[3];
};
const std::vector<Ray_s> &Rays()
{
  static std::vector<Ray_s> s_l;
  if (!s_l.empty()) return s_l;
  std::mt19937 g(2);
  std::normal_distribution<double> n(0.0, 1.0);
  std::uniform_real_distribution<double> u(-0.5, 0.5);
  s_l.resize(1 << 16);
  for (Ray_s &r : s_l) {
    double p[3] = {n(g), n(g), n(g)};
    const double l = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    for (int a = 0; a < 3; ++a) {
      r.o[a] = 3 * p[a] / l;
      r.e[a] = u(g) * 0.5;
    }
  }
  return s_l;
}

void BM_TraceTrianglesAlongRay(benchmark::State &rState)
{
  OzmShapeDataBinary_c &d = Sphere();
  const std::vector<Ray_s> &l = Rays();
  OzmShapeDataTraceSession_c cSession(&d, eOzmGeometricInterpretationTriangle, true);
  if (!cSession.HasHierarchy()) rState.SkipWithError("no hierarchy");
  OzmIntersectionList_c lHits;
  OzmTraceContext_c t;
  size_t i = 0, nHits = 0;
  for (auto _ : rState) {
    const Ray_s &r = l[i++ & (l.size() - 1)];
    t.SetRay(r.o, r.e);
    lHits.clear();
    cSession.Trace(&lHits, t, 1);
    nHits += lHits.size();
  }
  rState.SetItemsProcessed(rState.iterations());
  rState.counters["HitsPerRay"] = (double)nHits / (double)rState.iterations();
}
BENCHMARK(BM_TraceTrianglesAlongRay);

// The descent alone (box tests, no element tests), with the nodes and elements reached per ray.
void BM_TraverseTriangleHierarchy(benchmark::State &rState)
{
  OzmShapeDataBinary_c &d = Sphere();
  const std::vector<Ray_s> &l = Rays();
  OzmShapeDataPrimitiveAccess_c cAccess;
  cAccess.Find(&d, eOzmGeometricInterpretationTriangle);
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  const OzmBVHView_c v = cAccess.Lock(lcPins);
  std::vector<int32_t> lnStack;
  OzmTraceContext_c t;
  size_t i = 0, nNodes = 0, nElements = 0;
  for (auto _ : rState) {
    const Ray_s &r = l[i++ & (l.size() - 1)];
    t.SetRay(r.o, r.e);
    OzmShapeBVH_Traverse(
        v, lnStack,
        [&](const OzmBB_c &b) {
          ++nNodes;
          return t.RayHitsBox(b.arMin, b.arMax);
        },
        [&](int32_t) {
          ++nElements;
          return true;
        });
  }
  rState.SetItemsProcessed(rState.iterations());
  rState.counters["NodesPerRay"] = (double)nNodes / (double)rState.iterations();
  rState.counters["ElementsPerRay"] = (double)nElements / (double)rState.iterations();
}
BENCHMARK(BM_TraverseTriangleHierarchy);

#ifdef KAVRA3_HAVE_EMBREE
void BM_RefEmbreeIntersect1(benchmark::State &rState)
{
  OzmShapeDataBinary_c &d = Sphere();
  const std::vector<Ray_s> &l = Rays();
  RTCDevice pDevice = rtcNewDevice("threads=1");
  RTCScene pScene = rtcNewScene(pDevice);
  RTCGeometry pGeometry = rtcNewGeometry(pDevice, RTC_GEOMETRY_TYPE_TRIANGLE);
  const int32_t nV = d.GetVertexCount(), nT = d.GetTriangleCount();
  float *pv = (float *)rtcSetNewGeometryBuffer(pGeometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                               3 * sizeof(float), (size_t)nV);
  unsigned *pt = (unsigned *)rtcSetNewGeometryBuffer(pGeometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                                     3 * sizeof(unsigned), (size_t)nT);
  OzmPropertyData_c *pcV = d.GetPropertyData("Vertex"), *pcT = d.GetPropertyData("Triangle");
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  const double *prV = (const double *)OzmPropertyData_c::LockData(pcV, lcPins);
  const int32_t *pnT = (const int32_t *)OzmPropertyData_c::LockData(pcT, lcPins);
  for (int64_t i = 0; i < 3 * (int64_t)nV; ++i)
    pv[i] = (float)prV[i];
  for (int64_t i = 0; i < 3 * (int64_t)nT; ++i)
    pt[i] = (unsigned)pnT[i];
  rtcCommitGeometry(pGeometry);
  rtcAttachGeometry(pScene, pGeometry);
  rtcReleaseGeometry(pGeometry);
  rtcCommitScene(pScene);
  RTCIntersectContext cContext;
  rtcInitIntersectContext(&cContext);
  size_t i = 0;
  for (auto _ : rState) {
    const Ray_s &r = l[i++ & (l.size() - 1)];
    RTCRayHit h;
    h.ray.org_x = (float)r.o[0], h.ray.org_y = (float)r.o[1], h.ray.org_z = (float)r.o[2];
    h.ray.dir_x = (float)(r.e[0] - r.o[0]), h.ray.dir_y = (float)(r.e[1] - r.o[1]),
    h.ray.dir_z = (float)(r.e[2] - r.o[2]);
    h.ray.tnear = 0, h.ray.tfar = INFINITY, h.ray.mask = ~0u, h.ray.flags = 0, h.ray.time = 0;
    h.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(pScene, &cContext, &h);
    benchmark::DoNotOptimize(h.hit.primID);
  }
  rState.SetItemsProcessed(rState.iterations());
  rtcReleaseScene(pScene);
  rtcReleaseDevice(pDevice);
}
BENCHMARK(BM_RefEmbreeIntersect1);
#endif

void BM_VertexToTriangleList(benchmark::State &rState)
{
  OzmShapeDataBinary_c &d = Sphere();
  for (auto _ : rState) {
    auto p = OzmShapeData_CreateAssociatedElementList(&d, 3);
    benchmark::DoNotOptimize(p->GetHead(0));
  }
  rState.SetItemsProcessed(rState.iterations() * d.GetTriangleCount());
}
BENCHMARK(BM_VertexToTriangleList)->Unit(benchmark::kMillisecond);

// The same table as first/count per vertex and the triangles behind it, by counting.
void BM_RefVertexToTriangleCounting(benchmark::State &rState)
{
  OzmShapeDataBinary_c &d = Sphere();
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  const int32_t *pnT = (const int32_t *)OzmPropertyData_c::LockData(d.GetPropertyData("Triangle"), lcPins);
  const int32_t nV = d.GetVertexCount(), nT = d.GetTriangleCount();
  std::vector<int32_t> lnStart, lnValues;
  for (auto _ : rState) {
    lnStart.assign((size_t)nV + 1, 0);
    for (int64_t i = 0; i < 3 * (int64_t)nT; ++i)
      ++lnStart[(size_t)pnT[i] + 1];
    for (int32_t v = 0; v < nV; ++v)
      lnStart[(size_t)v + 1] += lnStart[(size_t)v];
    lnValues.resize(3 * (size_t)nT);
    for (int64_t i = 0; i < 3 * (int64_t)nT; ++i)
      lnValues[(size_t)lnStart[(size_t)pnT[i]]++] = (int32_t)(i / 3);
    benchmark::DoNotOptimize(lnValues.data());
  }
  rState.SetItemsProcessed(rState.iterations() * nT);
}
BENCHMARK(BM_RefVertexToTriangleCounting)->Unit(benchmark::kMillisecond);

} // namespace
