#include "0_BasicTypes/OzmShapeDataNormals.h"

#include "0_BasicTypes/OzmGeometry/OzmTx.h"
#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapeFixedSizeElement.h"
#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapePolygon.h"
#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapePolyhedron.h"
#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapePolyline.h"
#include "0_BasicTypes/OzmShapeData.h"
#include "0_BasicTypes/OzmShapeDataHashedLists.h"
#include "0_BasicTypes/OzmShapeDataHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

bool IsSamePosition(const double *a, const double *b)
{
  for (int c = 0; c < 3; ++c)
    if (!(std::fabs(a[c] - b[c]) <= 5e-6)) return false;
  return true;
}

int32_t ExplicitTriangleCount(OzmShapeDataBase_c *pData)
{
  return pData->eImplicitTopology == eOzmImplicitTopologyNone ||
                 pData->eImplicitTopology == eOzmImplicitTopologyPoints
             ? pData->GetPropertyDataElementCount("Triangle")
             : 0;
}

// Float x3 with n elements, contents kept; answers the record.
OzmPropertyData_c *PrepareNormals(OzmShapeDataBase_c *pData, const char *szName, int32_t eInterpretation,
                                  int32_t n)
{
  OzmPropertyData_c *p = pData->GetOrCreatePropertyData(szName, 1);
  p->Initialize(eOzmPropertyTypeFloat, eInterpretation, n, 3, 1, 1, true);
  p->SetCount(n);
  return p;
}

void Store(OzmPropertyData_c *p, const std::vector<float> &lr)
{
  for (size_t k = 0; k < lr.size(); ++k)
    p->SetValueR64(nullptr, (int64_t)k, lr[k]);
  p->SetValueRangesValid(false);
}

} // namespace

void OzmShapeData_ComputeVertexNormals(OzmShapeDataBase_c *pData, bool isOnlyIfMissing)
{
  pData->UnlockAllPropertyData();
  const int32_t nVertices =
      pData->eImplicitTopology == eOzmImplicitTopologyHeightmap
          ? std::max(0, pData->cHeightmapSize[0]) * std::max(0, pData->cHeightmapSize[1])
          : pData->GetPropertyDataElementCount("Vertex");
  if (nVertices <= 0) return;
  OzmPropertyData_c *pcNormal = pData->GetOrCreatePropertyData("VertexNormal", 1);
  if (isOnlyIfMissing && pcNormal->GetCount() > 0) return;
  pcNormal = PrepareNormals(pData, "VertexNormal", eOzmGeometricInterpretationNone, nVertices);
  std::vector<float> lr((size_t)nVertices * 3, 0.0f);
  OzmR64x3PropertyView_c oPositions(pData->GetPropertyData("Vertex"));
  const int32_t nPositions = pData->GetPropertyDataElementCount("Vertex");
  const double *prV = oPositions.GetData();
  auto Add = [&](const int32_t *an) {
    for (int k = 0; k < 3; ++k)
      if (an[k] < 0 || an[k] >= nPositions || an[k] >= nVertices || !prV) return;
    double n[3];
    OzmTriangleNormal(n, prV + 3 * (int64_t)an[0], prV + 3 * (int64_t)an[1], prV + 3 * (int64_t)an[2], false);
    for (int k = 0; k < 3; ++k)
      for (int c = 0; c < 3; ++c)
        lr[3 * (size_t)an[k] + c] += (float)n[c];
  };
  pData->LockPrimitiveData(nullptr);
  const int32_t nTriangles = ExplicitTriangleCount(pData);
  for (int32_t t = 0; t < nTriangles; ++t) {
    int32_t an[3];
    if (OzmShapeTriangle_lc::StaticGetVertexIndices(an, pData, t)) Add(an);
  }
  const int32_t nPolygons = pData->GetPolygonCount();
  for (int32_t p = 0; p < nPolygons; ++p) {
    const int32_t nT = OzmShapePolygon_c::StaticGetTriangleCount(pData, p);
    for (int32_t t = 0; t < nT; ++t) {
      int32_t an[3];
      if (OzmShapePolygon_c::StaticGetTriangle(nullptr, pData, p, t, an) == 3) Add(an);
    }
  }
  pData->UnlockPrimitiveData();
  for (int32_t v = 0; v < nVertices; ++v)
    OzmVector3f_Normalize(lr.data() + 3 * (size_t)v);
  Store(pcNormal, lr);
}

void OzmShapeData_ComputeTriangleNormals(OzmShapeDataBase_c *pData, bool isOnlyIfMissing)
{
  pData->AccessHook();
  const int32_t n = ExplicitTriangleCount(pData);
  if (n <= 0) return;
  OzmPropertyData_c *pcNormal = pData->GetOrCreatePropertyData("TriangleNormal", 1);
  if (isOnlyIfMissing && pcNormal->GetCount() > 0) return;
  pcNormal = PrepareNormals(pData, "TriangleNormal", eOzmGeometricInterpretationTriangle, n);
  std::vector<float> lr((size_t)n * 3, 0.0f);
  pData->LockPrimitiveData(nullptr);
  for (int32_t t = 0; t < n; ++t) {
    double ar[9], arN[3];
    if (OzmShapeTriangle_lc::StaticGetVertices(ar, pData, t) != 3) continue;
    OzmTriangleNormal(arN, ar, ar + 3, ar + 6, true);
    for (int c = 0; c < 3; ++c)
      lr[3 * (size_t)t + c] = (float)arN[c];
  }
  pData->UnlockPrimitiveData();
  Store(pcNormal, lr);
}

void OzmShapeData_ComputePolygonNormals(OzmShapeDataBase_c *pData, bool isOnlyIfMissing)
{
  const int32_t n = pData->GetPolygonCount();
  if (n <= 0) return;
  OzmPropertyData_c *pcNormal = pData->GetOrCreatePropertyData("PolygonNormal", 1);
  if (isOnlyIfMissing && pcNormal->GetCount() == n) return;
  pcNormal = PrepareNormals(pData, "PolygonNormal", eOzmGeometricInterpretationPolygon, n);
  std::vector<float> lr((size_t)n * 3, 0.0f);
  pData->LockPrimitiveData(nullptr);
  for (int32_t p = 0; p < n; ++p) {
    double ar[3] = {0, 0, 0};
    if (!OzmShapeData_GetPolygonNormal(pData, ar, p)) continue;
    for (int c = 0; c < 3; ++c)
      lr[3 * (size_t)p + c] = (float)ar[c];
  }
  pData->UnlockPrimitiveData();
  Store(pcNormal, lr);
}

void OzmShapeData_RemoveNormals(OzmShapeDataBase_c *pData)
{
  pData->RemovePropertyData("VertexNormal");
  pData->RemovePropertyData("TriangleNormal");
  pData->RemovePropertyData("PolygonNormal");
}

bool OzmShapeData_GetPolygonNormal(OzmShapeDataBase_c *pData, double *prOut, int32_t nPolygon)
{
  const int32_t nT = OzmShapePolygon_c::StaticGetTriangleCount(pData, nPolygon);
  if (nT <= 0) return false;
  double arSum[3] = {0, 0, 0};
  for (int32_t t = 0; t < nT; ++t) {
    double ar[9], arN[3];
    if (OzmShapePolygon_c::StaticGetTriangle(ar, pData, nPolygon, t, nullptr) != 3) continue;
    OzmTriangleNormal(arN, ar, ar + 3, ar + 6, false);
    if (arN[0] * arN[0] + arN[1] * arN[1] + arN[2] * arN[2] < 1e-36) continue;
    for (int c = 0; c < 3; ++c)
      arSum[c] += arN[c];
  }
  OzmVector3d_Normalize(arSum);
  std::memcpy(prOut, arSum, sizeof(arSum));
  return true;
}

namespace {
// The area-weighted centre of nT triangles that fGet (triangle, out 9 doubles) -> bool delivers.
template <typename F> bool TriangleCenter(int32_t nT, double *prOut, F fGet)
{
  if (nT <= 0) return false;
  double arSum[3] = {0, 0, 0}, rArea = 0.0;
  std::vector<double> lrCorners;
  for (int32_t t = 0; t < nT; ++t) {
    double ar[9];
    if (!fGet(t, ar)) continue;
    lrCorners.insert(lrCorners.end(), ar, ar + 9);
    const double a = OzmTriangleArea(ar, ar + 3, ar + 6);
    if (!(a > 0)) continue;
    for (int c = 0; c < 3; ++c)
      arSum[c] += a * (ar[c] + ar[3 + c] + ar[6 + c]);
    rArea += a;
  }
  if (lrCorners.empty()) return false; // no triangle could be read
  if (std::fabs(rArea) > 1e-12) {
    for (int c = 0; c < 3; ++c)
      prOut[c] = arSum[c] / (3 * rArea);
    return true;
  }
  std::vector<const double *> lpDistinct;
  for (size_t k = 0; k < lrCorners.size(); k += 3) {
    const double *p = lrCorners.data() + k;
    if (std::none_of(lpDistinct.begin(), lpDistinct.end(),
                     [p](const double *q) { return IsSamePosition(p, q); }))
      lpDistinct.push_back(p);
  }
  double ar[3] = {0, 0, 0};
  for (const double *p : lpDistinct)
    for (int c = 0; c < 3; ++c)
      ar[c] += p[c];
  for (int c = 0; c < 3; ++c)
    prOut[c] = lpDistinct.empty() ? 0.0 : ar[c] / (double)lpDistinct.size();
  return true;
}
} // namespace

bool OzmShapeData_GetPolygonCenter(OzmShapeDataBase_c *pData, double *prOut, int32_t nPolygon)
{
  return TriangleCenter(OzmShapePolygon_c::StaticGetTriangleCount(pData, nPolygon), prOut,
                        [&](int32_t t, double *ar) {
                          return OzmShapePolygon_c::StaticGetTriangle(ar, pData, nPolygon, t, nullptr) == 3;
                        });
}

bool OzmShapeData_GetGisPolygonCenter(OzmShapeDataBase_c *pData, double *prOut, int32_t nGisPolygon)
{
  const std::vector<int32_t> &lnIC = pData->lcGisPolygonToTriangleIC;
  const std::vector<int32_t> &lnData = pData->lnGisPolygonToTriangleData;
  if (nGisPolygon < 0 || 2 * (size_t)nGisPolygon + 1 >= lnIC.size()) return false;
  const int64_t nFirst = lnIC[2 * (size_t)nGisPolygon], nCount = lnIC[2 * (size_t)nGisPolygon + 1];
  if (nFirst < 0 || nCount <= 0 || nFirst + nCount > (int64_t)lnData.size()) return false;
  const OzmShapePrimitiveCache_s &c = pData->GetPrimitives();
  return TriangleCenter((int32_t)nCount, prOut, [&](int32_t t, double *ar) {
    const int32_t nTriangle = lnData[(size_t)(nFirst + t)];
    if (!c.pnTriangle || !c.prVertex || nTriangle < 0 || nTriangle >= c.nTriangle) return false;
    for (int k = 0; k < 3; ++k) {
      const int32_t v = c.pnTriangle[3 * (int64_t)nTriangle + k];
      if (v < 0 || v >= c.nVertex) return false;
      memcpy(ar + 3 * k, c.prVertex + 3 * (int64_t)v, 3 * sizeof(double));
    }
    return true;
  });
}

void OzmShapeData_GetPolylineCenter(OzmShapeDataBase_c *pData, double *prOut, int32_t nPolyline)
{
  double arSum[3] = {0, 0, 0}, rLength = 0.0;
  const int32_t nS = OzmShapePolyline_c::StaticGetSegmentCount(pData, nPolyline);
  for (int32_t s = 0; s < nS; ++s) {
    double ar[6];
    if (!OzmShapePolyline_c::StaticGetSegment(ar, pData, nPolyline, s)) continue;
    const double d[3] = {ar[3] - ar[0], ar[4] - ar[1], ar[5] - ar[2]};
    const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(l > 0)) continue;
    for (int c = 0; c < 3; ++c)
      arSum[c] += l * (ar[c] + ar[3 + c]);
    rLength += l;
  }
  for (int c = 0; c < 3; ++c)
    prOut[c] = rLength != 0 ? arSum[c] / (2 * rLength) : 0.0;
}

bool OzmShapeData_GetPolyhedronVertexCenter(OzmShapeDataBase_c *pData, double *prOut, int32_t nPolyhedron)
{
  prOut[0] = prOut[1] = prOut[2] = 0.0;
  std::vector<int32_t> lnRegisteredVertex;
  double arSum[3] = {0, 0, 0};
  const int32_t nFaces = OzmShapePolyhedron_c::StaticGetPolygonCount(pData, nPolyhedron);
  for (int32_t f = 0; f < nFaces; ++f) {
    const int32_t nPolygon = OzmShapePolyhedron_c::StaticGetPolygon(pData, nPolyhedron, f);
    const int32_t nT = OzmShapePolygon_c::StaticGetTriangleCount(pData, nPolygon);
    for (int32_t t = 0; t < nT; ++t) {
      double ar[9];
      int32_t an[3];
      if (OzmShapePolygon_c::StaticGetTriangle(ar, pData, nPolygon, t, an) != 3) continue;
      for (int k = 0; k < 3; ++k) {
        if (std::find(lnRegisteredVertex.begin(), lnRegisteredVertex.end(), an[k]) !=
            lnRegisteredVertex.end())
          continue;
        lnRegisteredVertex.push_back(an[k]);
        for (int c = 0; c < 3; ++c)
          arSum[c] += ar[3 * k + c];
      }
    }
  }
  if (lnRegisteredVertex.empty()) return false;
  for (int c = 0; c < 3; ++c)
    prOut[c] = arSum[c] / (double)lnRegisteredVertex.size();
  return true;
}

int32_t OzmShapeData_DuplicateVertices(OzmShapeDataBase_c *pData)
{
  OzmPropertyData_c *pcVertex = pData->GetPropertyData("Vertex");
  const int32_t n = OzmPropertyData_c::GetCount(pcVertex);
  if (n <= 0 || (int64_t)n * 2 > INT32_MAX) return 0;
  for (OzmPropertyData_c *p : {pcVertex, pData->GetPropertyData("VertexUVW")}) {
    const int32_t m = OzmPropertyData_c::GetCount(p);
    if (m <= 0) continue;
    const int64_t nValues = p->GetValueCount();
    p->SetCount(2 * m);
    for (int64_t k = 0; k < nValues; ++k)
      p->SetValueR64(nullptr, nValues + k, p->GetValueAsDouble(nullptr, nullptr, k));
    p->SetValueRangesValid(false);
  }
  return n;
}

void OzmShapeData_AddValueOccurrence(std::vector<std::pair<double, int32_t>> *pList, const double *prValues,
                                     int32_t nIndex)
{
  if (!prValues) return;
  const double v = prValues[nIndex];
  for (std::pair<double, int32_t> &r : *pList)
    if (r.first == v) {
      ++r.second;
      return;
    }
  pList->push_back({v, 1});
}

void OzmShapeData_UpdateNearestVertex(const OzmTraceContext_c &rContext, const double *prVertices,
                                      int32_t nVertices, OzmIntersection_c *pIntersection, int32_t nVertex,
                                      const double *prPosition)
{
  if (!prVertices || !prPosition) return;
  const double d = rContext.GetScreenDistance(prPosition, 1.0);
  if (!(d < rContext.rPickDistance)) return;
  const int32_t nCurrent = pIntersection->nNearestVertex;
  if (nCurrent >= 0 && nCurrent < nVertices &&
      d > rContext.GetScreenDistance(prVertices + 3 * (int64_t)nCurrent, 1.0))
    return;
  pIntersection->nNearestVertex = nVertex;
}

void OzmShapeData_SweepRing(OzmShapeDataBase_c *pData, const OzmPathFrame_s *pFrames, int32_t nFrames,
                            float rSides, float rStartAngle, bool isCaps, float rTwist, bool isTriangles,
                            bool isLines, const double *prScale)
{
  OzmHashedVertexList_c cVertices(pData, nullptr);
  OzmHashedTriList_c cTriangles(pData);
  OzmHashedLineList_c cLines(pData);
  cVertices.Begin(0);
  cTriangles.Begin(0);
  cLines.Begin(0);
  const int32_t n = std::max(0, (int32_t)(rSides + 0.999999f));
  const int32_t s = rSides == 2.0f ? 2 * std::max(nFrames, 0) : 0;
  std::vector<double> lrWritten; // positions in order, for the ribbon's second side
  auto AddVertex = [&](const double *p) {
    lrWritten.insert(lrWritten.end(), p, p + 3);
    return cVertices.AddVertex(p, false);
  };
  std::vector<int32_t> lnPrevious, lnRing((size_t)n + 1);
  std::vector<double> lrRing(3 * ((size_t)n + 1));
  for (int32_t f = 0; f < nFrames && n > 0; ++f) {
    const OzmPathFrame_s &r = pFrames[f];
    const double c = (double)rStartAngle + (double)f * rTwist, rRadius = r.rRadius;
    const double rT2 = r.arT[0] * r.arT[0] + r.arT[1] * r.arT[1] + r.arT[2] * r.arT[2];
    const double arN[3] = {r.arA[1] * r.arB[2] - r.arA[2] * r.arB[1],
                           r.arA[2] * r.arB[0] - r.arA[0] * r.arB[2],
                           r.arA[0] * r.arB[1] - r.arA[1] * r.arB[0]};
    const double rNT = arN[0] * r.arT[0] + arN[1] * r.arT[1] + arN[2] * r.arT[2];
    for (int32_t i = 0; i <= n; ++i) {
      if (i == n) {
        lnRing[(size_t)n] = lnRing[0]; // the ring closes on its first vertex
        continue;
      }
      const double a = std::min((double)i / rSides, 1.0) * 2.0 * M_PI + c;
      double ar[3];
      if (rT2 < 1e-10) {
        memcpy(ar, r.arP, sizeof(ar));
      } else {
        double o[3];
        for (int d = 0; d < 3; ++d)
          o[d] = rRadius * (std::cos(a) * r.arU[d] + std::sin(a) * r.arV[d]);
        if (rNT != 0.0) {
          // Along T onto the plane through P with normal N (not further than five radii).
          double rR = -(o[0] * arN[0] + o[1] * arN[1] + o[2] * arN[2]) / rNT;
          if (std::fabs(rR) > 5.0 * rRadius) rR = 0.0;
          for (int d = 0; d < 3; ++d)
            o[d] += rR * r.arT[d];
        }
        for (int d = 0; d < 3; ++d)
          ar[d] = r.arP[d] + o[d];
      }
      for (int d = 0; d < 3; ++d)
        ar[d] *= prScale ? prScale[d] : 1.0;
      memcpy(&lrRing[3 * (size_t)i], ar, sizeof(ar));
      lnRing[(size_t)i] = AddVertex(ar);
    }
    if (isCaps && (f == 0 || f == nFrames - 1)) {
      int32_t u = -1;
      for (int32_t i = 0; i < n; ++i) {
        const int32_t v = AddVertex(&lrRing[3 * (size_t)i]);
        if (i == 0) u = v;
      }
      for (int32_t i = 2; isTriangles && i < n; ++i) {
        if (f == 0) cTriangles.AddTriangle(u, u + i, u + i - 1);
        if (f == nFrames - 1) cTriangles.AddTriangle(u, u + i - 1, u + i);
      }
    }
    if (f > 0) {
      int32_t o = 0;
      for (int32_t k = 1; k <= n; ++k, o += s) {
        const int32_t q0 = o + lnPrevious[(size_t)k - 1], q1 = o + lnPrevious[(size_t)k];
        const int32_t r0 = o + lnRing[(size_t)k - 1], r1 = o + lnRing[(size_t)k];
        if (isTriangles) {
          cTriangles.AddTriangle(q0, q1, r1);
          cTriangles.AddTriangle(q0, r1, r0);
        }
        if (isLines) {
          if (n == 2)
            cLines.AddLine(true, q1, r1, true);
          else
            cLines.AddLine(false, q0, q1, true);
        }
      }
    }
    lnPrevious = lnRing;
  }
  if (s > 0) {
    const size_t nWritten = lrWritten.size() / 3;
    cVertices.Reserve((int32_t)(2 * nWritten), true);
    for (size_t i = 0; i < nWritten; ++i)
      cVertices.AddVertex(&lrWritten[3 * i], false);
  }
  cVertices.End();
  cTriangles.End();
  cLines.End();
}
