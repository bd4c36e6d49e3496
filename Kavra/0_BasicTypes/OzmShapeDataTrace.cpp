#include "0_BasicTypes/OzmShapeDataTrace.h"

#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapePolygon.h"
#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapePolyhedron.h"
#include "0_BasicTypes/OzmShape/StandInSubobjects/OzmShapePolyline.h"
#include "0_BasicTypes/OzmShapeData.h"
#include "0_BasicTypes/OzmShapeDataBVH.h"
#include "0_BasicTypes/OzmShapeDataCells.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

OzmIntersection_c *OzmResultList_AppendLimited(OzmIntersectionList_c *pList)
{
  if (!OzmIntersectionList_HasRoom(*pList)) return nullptr;
  pList->emplace_back();
  return &pList->back();
}

// ---------------------------------------------------------------------------------------------------
// Trace context

void OzmTraceContext_c::SetRay(const double *prStart, const double *prEnd)
{
  for (int a = 0; a < 3; ++a) {
    arStart[a] = prStart[a];
    arEnd[a] = prEnd[a];
    m_arDir[a] = prEnd[a] - prStart[a];
    cBounds.arMin[a] = -HUGE_VAL;
    cBounds.arMax[a] = HUGE_VAL;
  }
  for (int a = 0; a < 3; ++a)
    aarPlanes[4][a] = m_arDir[a];
  aarPlanes[4][3] = -(m_arDir[0] * arStart[0] + m_arDir[1] * arStart[1] + m_arDir[2] * arStart[2]);
  // Signs M (negative), O (zero), P (positive) of x, y, z to the class number.
  static const int8_t s_anClass[27] = {// x = M: y = M (z M O P), y = O, y = P
                                       0, 22, 1, 18, 9, 19, 2, 23, 3,
                                       // x = O
                                       14, 11, 15, 13, 12, 12, 16, 10, 17,
                                       // x = P
                                       4, 24, 5, 20, 8, 21, 6, 25, 7};
  static const int s_aanPairs[3][2] = {{0, 1}, {2, 1}, {0, 2}};
  for (int p = 0; p < 3; ++p) {
    Pair_s &r = m_aPairs[p];
    r.a = s_aanPairs[p][0];
    r.b = s_aanPairs[p][1];
    r.isUsed = m_arDir[r.a] != 0 && m_arDir[r.b] != 0;
    if (!r.isUsed) continue;
    r.sab = m_arDir[r.b] / m_arDir[r.a];
    r.cab = arStart[r.b] - r.sab * arStart[r.a];
    r.sba = m_arDir[r.a] / m_arDir[r.b];
    r.cba = arStart[r.a] - r.sba * arStart[r.b];
  }
  auto Sign = [](double v) { return v < 0 ? 0 : v == 0 ? 1 : 2; };
  m_nClass = s_anClass[Sign(m_arDir[0]) * 9 + Sign(m_arDir[1]) * 3 + Sign(m_arDir[2])];
}

bool OzmTraceContext_c::MayHitBox(const double *prMin, const double *prMax) const
{
  for (int a = 0; a < 3; ++a)
    if (prMax[a] < cBounds.arMin[a] || prMin[a] > cBounds.arMax[a]) return false;
  for (const double *q : aarPlanes) {
    bool isAny = false;
    for (int c = 0; c < 8 && !isAny; ++c) {
      const double x = c & 1 ? prMax[0] : prMin[0], y = c & 2 ? prMax[1] : prMin[1],
                   z = c & 4 ? prMax[2] : prMin[2];
      isAny = q[0] * x + q[1] * y + q[2] * z + q[3] >= 0.0;
    }
    if (!isAny) return false;
  }
  return true;
}

bool OzmTraceContext_c::RayHitsBox(const double *lo, const double *hi) const
{
  if (m_nClass < 0 || m_nClass > 25) return false;
  const double *o = arStart, *d = m_arDir;
  for (int a = 0; a < 3; ++a) {
    if (d[a] < 0 ? o[a] < lo[a] : d[a] > 0 ? o[a] > hi[a] : (o[a] < lo[a] || o[a] > hi[a])) return false;
  }
  // The slope tests of the pairs (x, y), (z, y), (x, z) whose components are both non-zero: the line of
  // b over a passes above the box, or below it (tested through the line of a over b).
  for (int p = 0; p < 3; ++p) {
    const Pair_s &r = m_aPairs[p];
    if (!r.isUsed) continue;
    const int a = r.a, b = r.b;
    if (r.sab > 0) {
      if (r.sab * lo[a] - hi[b] + r.cab > 0 || r.sba * lo[b] - hi[a] + r.cba > 0) return false;
    } else {
      if (r.sab * hi[a] - hi[b] + r.cab > 0 || r.sba * lo[b] - lo[a] + r.cba < 0) return false;
    }
  }
  return true;
}

double OzmTraceContext_c::GetScreenDistance(const double *p, double rWidth) const
{
  if (!isHasViewport) return 1000.0;
  double c[4];
  for (int r = 0; r < 4; ++r)
    c[r] = aarProjection[r][0] * p[0] + aarProjection[r][1] * p[1] + aarProjection[r][2] * p[2] +
           aarProjection[r][3];
  if (!(c[3] > 0.0)) return 1000.0;
  const double x = (c[0] / c[3] * 0.5 + 0.5) * arViewportSize[0] - arPickPosition[0];
  const double y = (c[1] / c[3] * 0.5 + 0.5) * arViewportSize[1] - arPickPosition[1];
  return std::max(0.0, std::sqrt(x * x + y * y) - 0.5 * rWidth);
}

// ---------------------------------------------------------------------------------------------------
// Element tests

namespace {

struct TraceElements_s
{
  OzmShapeDataBase_c *pData;
  const OzmTraceContext_c *pTrace;
  OzmIntersectionList_c *pList;
  int32_t eKind;
  const double *prVertex; // the positions traced against: world, or UVW in UVW mode
  int32_t nVertex;
  double arDir[3];
  const OzmShapeTraceArguments_s *pArguments;
  bool isUVW;
  // The ray origin the geometric tests use: the trace's start less the offset being tried.
  double arOrigin[3];

  const double *Vertex(int32_t v) const
  {
    return v >= 0 && v < nVertex ? prVertex + (int64_t)v * 3 : nullptr;
  }

  void Append(int32_t eType, int32_t nElement, int32_t nSub, double t)
  {
    OzmIntersection_c *p = OzmResultList_AppendLimited(pList);
    if (!p) return;
    p->eIntersectionType = eType;
    p->nElement = nElement;
    p->nSubElement = nSub;
    p->rT = t;
    for (int a = 0; a < 3; ++a)
      p->arPoint[a] = pTrace->arStart[a] + t * arDir[a];
  }

  // Ray parameter of the hit of the triangle (t >= 0, edges included), or -1.
  double HitTriangle(const double *p0, const double *p1, const double *p2) const
  {
    if (!p0 || !p1 || !p2) return -1.0;
    double e1[3], e2[3], s[3], h[3], q[3];
    for (int a = 0; a < 3; ++a) {
      e1[a] = p1[a] - p0[a];
      e2[a] = p2[a] - p0[a];
      s[a] = arOrigin[a] - p0[a];
    }
    h[0] = arDir[1] * e2[2] - arDir[2] * e2[1];
    h[1] = arDir[2] * e2[0] - arDir[0] * e2[2];
    h[2] = arDir[0] * e2[1] - arDir[1] * e2[0];
    const double det = e1[0] * h[0] + e1[1] * h[1] + e1[2] * h[2];
    if (det == 0.0 || !std::isfinite(det)) return -1.0;
    const double f = 1.0 / det;
    const double u = f * (s[0] * h[0] + s[1] * h[1] + s[2] * h[2]);
    if (u < 0.0 || u > 1.0) return -1.0;
    q[0] = s[1] * e1[2] - s[2] * e1[1];
    q[1] = s[2] * e1[0] - s[0] * e1[2];
    q[2] = s[0] * e1[1] - s[1] * e1[0];
    const double v = f * (arDir[0] * q[0] + arDir[1] * q[1] + arDir[2] * q[2]);
    if (v < 0.0 || u + v > 1.0) return -1.0;
    const double t = f * (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]);
    return t >= 0.0 ? t : -1.0;
  }

  // Ray parameter of the closest approach to the segment when within the pick distance, else -1.
  double NearSegment(const double *a, const double *b) const
  {
    if (!a || !b) return -1.0;
    const double *o = arOrigin;
    double u[3], w[3];
    for (int k = 0; k < 3; ++k) {
      u[k] = b[k] - a[k];
      w[k] = o[k] - a[k];
    }
    const double aa = arDir[0] * arDir[0] + arDir[1] * arDir[1] + arDir[2] * arDir[2];
    const double bb = arDir[0] * u[0] + arDir[1] * u[1] + arDir[2] * u[2];
    const double cc = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
    const double dd = arDir[0] * w[0] + arDir[1] * w[1] + arDir[2] * w[2];
    const double ee = u[0] * w[0] + u[1] * w[1] + u[2] * w[2];
    if (aa == 0.0) return -1.0;
    const double den = aa * cc - bb * bb;
    double s = (cc == 0.0 || den <= 0.0) ? 0.0 : std::clamp((aa * ee - bb * dd) / den, 0.0, 1.0);
    double t = std::max(0.0, (bb * s - dd) / aa);
    if (cc > 0.0) s = std::clamp((bb * t + ee) / cc, 0.0, 1.0); // the segment point nearest the ray point
    double r2 = 0.0;
    for (int k = 0; k < 3; ++k) {
      const double e = o[k] + t * arDir[k] - (a[k] + s * u[k]);
      r2 += e * e;
    }
    return r2 <= pTrace->rPickDistance * pTrace->rPickDistance ? t : -1.0;
  }

  void TestPolygonTriangles(int32_t eType, int32_t nElement, int32_t nPolygon, int32_t nSub)
  {
    const int32_t n = OzmShapePolygon_c::StaticGetTriangleCount(pData, nPolygon);
    int32_t an[3];
    double ar[9];
    for (int32_t k = 0; k < n; ++k) {
      if (OzmShapePolygon_c::StaticGetTriangle(ar, pData, nPolygon, k, an) != 3) continue;
      // In UVW mode the corners are looked up again by vertex (a polygon centre has no UVW value).
      const double t =
          isUVW ? HitTriangle(Vertex(an[0]), Vertex(an[1]), Vertex(an[2])) : HitTriangle(ar, ar + 3, ar + 6);
      if (t >= 0.0) Append(eType, nElement, nSub >= 0 ? nSub : k, t);
    }
  }

  // A cube-grid cell with its corners blended towards the lattice: two triangles per face.
  void TestBlendedCell(int32_t e)
  {
    static const int s_aanFace[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 4, 5, 1},
                                        {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 6, 7, 5}};
    double ar[24];
    if (!OzmCubeGridCell_GetBlendedCorners(pData, *pTrace, e, ar, nullptr)) return;
    for (int32_t f = 0; f < 6; ++f) {
      const double *p[4];
      for (int q = 0; q < 4; ++q)
        p[q] = ar + 3 * s_aanFace[f][q];
      double t = HitTriangle(p[0], p[1], p[2]);
      if (t < 0.0) t = HitTriangle(p[0], p[2], p[3]);
      if (t >= 0.0) Append(eOzmIntersectionTypePolyhedron, e, f, t);
    }
  }

  // The element where it is, then displaced by each non-zero offset.
  void Test(int32_t e)
  {
    for (int a = 0; a < 3; ++a)
      arOrigin[a] = pTrace->arStart[a];
    TestAt(e);
    if (!pArguments || !pArguments->plcOffsets) return;
    for (const OzmTraceOffset_s &r : *pArguments->plcOffsets) {
      if (r.arOffset[0] == 0.0 && r.arOffset[1] == 0.0 && r.arOffset[2] == 0.0) continue;
      for (int a = 0; a < 3; ++a)
        arOrigin[a] = pTrace->arStart[a] - r.arOffset[a];
      TestAt(e);
    }
  }

  void TestAt(int32_t e)
  {
    const OzmShapePrimitiveCache_s &c = pData->GetPrimitives();
    switch (eKind) {
    case eOzmGeometricInterpretationPoint: {
      const int32_t v = pData->eImplicitTopology == eOzmImplicitTopologyPoints ? e
                        : (c.pnPoint && e < c.nPoint)                          ? c.pnPoint[e]
                                                                               : -1;
      const double t = NearSegment(Vertex(v), Vertex(v));
      if (t >= 0.0) Append(eOzmIntersectionTypePoint, e, -1, t);
      break;
    }
    case eOzmGeometricInterpretationLine: {
      if (!c.pnLine || e >= c.nLine) break;
      const double t = NearSegment(Vertex(c.pnLine[2 * (int64_t)e]), Vertex(c.pnLine[2 * (int64_t)e + 1]));
      if (t >= 0.0) Append(eOzmIntersectionTypeLine, e, -1, t);
      break;
    }
    case eOzmGeometricInterpretationPolyline: {
      const int32_t n = OzmShapePolyline_c::StaticGetSegmentCount(pData, e);
      double ar[6];
      for (int32_t k = 0; k < n; ++k) {
        if (!OzmShapePolyline_c::StaticGetSegment(ar, pData, e, k)) continue;
        if (isUVW) {
          // The segment was read (its entry is sound): its two vertices in UVW space.
          const int64_t nFirst = c.pnPolylineIndexAndCount[2 * (int64_t)e];
          const int32_t nCount = c.pnPolylineIndexAndCount[2 * (int64_t)e + 1] & OZMSHAPE_POLYLINE_COUNT_MASK;
          const double *p0 = Vertex(c.pnPolylineVertex[nFirst + k]);
          const double *p1 = Vertex(c.pnPolylineVertex[nFirst + (k + 1) % nCount]);
          if (!p0 || !p1) continue;
          memcpy(ar, p0, 3 * sizeof(double));
          memcpy(ar + 3, p1, 3 * sizeof(double));
        }
        const double t = NearSegment(ar, ar + 3);
        if (t >= 0.0) Append(eOzmIntersectionTypePolyline, e, k, t);
      }
      break;
    }
    case eOzmGeometricInterpretationTriangle: {
      if (!c.pnTriangle || e >= c.nTriangle) break;
      const int32_t *pn = c.pnTriangle + 3 * (int64_t)e;
      const double t = HitTriangle(Vertex(pn[0]), Vertex(pn[1]), Vertex(pn[2]));
      if (t >= 0.0) Append(eOzmIntersectionTypeTriangle, e, -1, t);
      break;
    }
    case eOzmGeometricInterpretationPolygon:
      TestPolygonTriangles(eOzmIntersectionTypePolygon, e, e, -1);
      break;
    case eOzmGeometricInterpretationTetrahedron: {
      if (!c.pnTetrahedron || e >= c.nTetrahedron) break;
      const int32_t *pn = c.pnTetrahedron + 4 * (int64_t)e;
      static const int s_aanFace[4][3] = {{0, 1, 2}, {0, 3, 1}, {1, 3, 2}, {0, 2, 3}};
      for (int f = 0; f < 4; ++f) {
        const double t = HitTriangle(Vertex(pn[s_aanFace[f][0]]), Vertex(pn[s_aanFace[f][1]]),
                                     Vertex(pn[s_aanFace[f][2]]));
        if (t >= 0.0) Append(eOzmIntersectionTypeTetrahedron, e, f, t);
      }
      break;
    }
    case eOzmGeometricInterpretationPolyhedron: {
      if (pTrace->rCubeGridBlendFactor != 0.0 && pData->eImplicitTopology == eOzmImplicitTopologyCubeGrid) {
        TestBlendedCell(e);
        break;
      }
      const int32_t n = OzmShapeBVH_GetCellFaceCount(pData, e);
      for (int32_t k = 0; k < n; ++k) {
        const int32_t nPolygon = OzmShapePolyhedron_c::StaticGetPolygon(pData, e, k);
        if (nPolygon >= 0) TestPolygonTriangles(eOzmIntersectionTypePolyhedron, e, nPolygon, k);
      }
      break;
    }
    case eOzmGeometricInterpretationCellConnection: {
      // The segment between the two cells' centres.
      if (!c.pnCellConnection || !c.prCellCenterVertex || e >= c.nCellConnection) break;
      const int32_t a = c.pnCellConnection[4 * (int64_t)e], b = c.pnCellConnection[4 * (int64_t)e + 1];
      if (a < 0 || b < 0 || a >= c.nCellCenterVertex || b >= c.nCellCenterVertex) break;
      const double t =
          NearSegment(c.prCellCenterVertex + 3 * (int64_t)a, c.prCellCenterVertex + 3 * (int64_t)b);
      if (t >= 0.0) Append(eOzmIntersectionTypeCellConnection, e, -1, t);
      break;
    }
    default:
      break;
    }
  }
};

} // namespace

// ---------------------------------------------------------------------------------------------------
// Query

OzmShapeDataTraceSession_c::OzmShapeDataTraceSession_c(OzmShapeDataBase_c *pData, int32_t eKind,
                                                       bool isUseHierarchy)
    : m_pData(pData), m_eKind(eKind), m_nElements(OzmShapeBVH_GetElementCount(pData, eKind)),
      m_plcPins(std::make_unique<OzmBLOBDataPinList>(__FILE__, __LINE__))
{
  m_pData->LockPrimitiveData(nullptr);
  // The hierarchy is looked up, never created, and used only when its records are well formed.
  OzmShapeDataPrimitiveAccess_c cAccess;
  if (isUseHierarchy && cAccess.Find(pData, eKind) && cAccess.HasElements())
    m_cView = cAccess.Lock(*m_plcPins);
  // UVW values, as far as the record really holds them.
  const OzmPropertyData_c *pcUVW = pData->GetPropertyData("VertexUVW");
  if (pcUVW && pcUVW->GetType() == eOzmPropertyTypeDouble && pcUVW->GetComponentCount() == 3 &&
      pcUVW->GetCount() > 0) {
    const int64_t nStored = pcUVW->GetList().GetBLOB().GetSize() / (3 * (int64_t)sizeof(double));
    m_prUVW = static_cast<const double *>(pcUVW->GetData());
    m_nUVW = m_prUVW ? (int32_t)std::min<int64_t>(pcUVW->GetCount(), nStored) : 0;
  }
}

OzmShapeDataTraceSession_c::~OzmShapeDataTraceSession_c()
{
  m_pData->UnlockPrimitiveData();
}

void OzmShapeDataTraceSession_c::Trace(OzmIntersectionList_c *pList, const OzmTraceContext_c &rTrace,
                                       int32_t nBoxTest, const OzmShapeTraceArguments_s *pArguments)
{
  const bool isAlongRay = nBoxTest == 1;
  auto BoxTest = [&](const OzmBB_c &b) {
    return isAlongRay ? rTrace.RayHitsBox(b.arMin, b.arMax) : rTrace.MayHitBox(b.arMin, b.arMax);
  };
  const OzmShapePrimitiveCache_s &c = m_pData->GetPrimitives();
  const bool isUVW = rTrace.isUVW && m_prUVW;
  TraceElements_s s{m_pData,
                    &rTrace,
                    pList,
                    m_eKind,
                    isUVW ? m_prUVW : c.prVertex,
                    isUVW ? m_nUVW : (c.prVertex ? c.nVertex : 0),
                    {},
                    pArguments,
                    isUVW,
                    {}};
  for (int a = 0; a < 3; ++a)
    s.arDir[a] = rTrace.arEnd[a] - rTrace.arStart[a];
  const bool isBlend = rTrace.rCubeGridBlendFactor != 0.0;
  bool isOffsets = false;
  if (pArguments && pArguments->plcOffsets)
    for (const OzmTraceOffset_s &r : *pArguments->plcOffsets)
      isOffsets = isOffsets || r.arOffset[0] != 0.0 || r.arOffset[1] != 0.0 || r.arOffset[2] != 0.0;

  if (nBoxTest >= 0 && !isUVW && !isBlend && !isOffsets && m_cView.IsValid()) {
    const int32_t nElements = m_nElements;
    OzmShapeBVH_Traverse(m_cView, m_lnStack, BoxTest, [&](int32_t e) {
      if (e >= 0 && e < nElements) s.Test(e);
      return OzmIntersectionList_HasRoom(*pList);
    });
    return;
  }
  if (nBoxTest >= 0 && (isBlend || isOffsets)) {
    for (int32_t e = 0; e < m_nElements && OzmIntersectionList_HasRoom(*pList); ++e) {
      OzmBB_c cBox;
      if (!isBlend)
        OzmShapeBVH_GetElementBox(&cBox, m_pData, m_eKind, e);
      else if (!OzmCubeGridCell_GetBlendedCorners(m_pData, rTrace, e, nullptr, &cBox))
        continue;
      const bool isBox = cBox.arMax[0] >= cBox.arMin[0];
      if (isBox && BoxTest(cBox)) {
        s.Test(e);
        continue;
      }
      if (!isOffsets || !isBox) continue;
      // Tested once, at the first offset whose shifted box passes.
      for (const OzmTraceOffset_s &r : *pArguments->plcOffsets) {
        if (r.arOffset[0] == 0.0 && r.arOffset[1] == 0.0 && r.arOffset[2] == 0.0) continue;
        OzmBB_c cShifted = cBox;
        for (int a = 0; a < 3; ++a) {
          cShifted.arMin[a] += r.arOffset[a];
          cShifted.arMax[a] += r.arOffset[a];
        }
        if (BoxTest(cShifted)) {
          s.Test(e);
          break;
        }
      }
    }
    return;
  }
  // UVW mode: element boxes are in world space, the trace in UVW space: no prefilter.
  const bool isEvery = nBoxTest < 0 || isUVW;
  for (int32_t e = 0; e < m_nElements && OzmIntersectionList_HasRoom(*pList); ++e) {
    OzmBB_c cBox;
    if (!isEvery) OzmShapeBVH_GetElementBox(&cBox, m_pData, m_eKind, e);
    if (isEvery || (cBox.arMax[0] >= cBox.arMin[0] && BoxTest(cBox))) s.Test(e);
  }
}

void OzmShapeData_Trace(OzmShapeDataBase_c *pData, int32_t eKind, bool isAlongRay,
                        OzmIntersectionList_c *pList, const OzmTraceContext_c &rTrace,
                        const OzmShapeTraceArguments_s *pArguments)
{
  OzmShapeDataTraceSession_c cSession(pData, eKind, true);
  cSession.Trace(pList, rTrace, isAlongRay ? 1 : 0, pArguments);
}

void OzmShapeData_TraceEveryElement(OzmShapeDataBase_c *pData, int32_t eKind, OzmIntersectionList_c *pList,
                                    const OzmTraceContext_c &rTrace)
{
  OzmShapeDataTraceSession_c cSession(pData, eKind, false);
  cSession.Trace(pList, rTrace, -1);
}
