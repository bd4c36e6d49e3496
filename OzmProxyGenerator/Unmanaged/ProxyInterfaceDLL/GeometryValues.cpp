#include "GeometryValues.h"

#include <algorithm>
#include <cstring>

using Ozm::KavraLib::IGisPolygonOuterRing;
using Ozm::KavraLib::ISplineCurve;
using Ozm::KavraLib::ISplineSurface;

namespace Ozm::ProxyLib {

namespace {

// A new array of n elements copied from p (zeros where p is null), null when n is not above 0. Built before
// the caller lets its old array go, so p may point into it.
template <typename T> std::unique_ptr<T[]> CopyArray(const T *p, int64_t n)
{
  if (n <= 0) return nullptr;
  std::unique_ptr<T[]> a(new T[(size_t)n]());
  if (p) memcpy(a.get(), p, (size_t)n * sizeof(T));
  return a;
}

// Copies n values where the source holds only nAvailable; the rest are zeros.
template <typename T> std::unique_ptr<T[]> CopyArrayBounded(const T *p, int64_t n, int64_t nAvailable)
{
  std::unique_ptr<T[]> a = CopyArray<T>(nullptr, n);
  if (a && p && nAvailable > 0) memcpy(a.get(), p, (size_t)std::min(n, nAvailable) * sizeof(T));
  return a;
}

int32_t NonNegative(int64_t n)
{
  return n > 0 ? (int32_t)n : 0;
}

template <typename T> bool ArraysEqual(const T *a, const T *b, int64_t n)
{
  for (int64_t i = 0; i < n; ++i)
    if (!(a[i] == b[i])) return false; // a NaN is never equal
  return true;
}

} // namespace

// --- IntArray, Cell
// ------------------------------------------------------------------------------------------

IntArray::~IntArray() = default;

void IntArray::Assign(int32_t nCount, const int32_t *pValues)
{
  std::unique_ptr<int32_t[]> pNew = pValues ? CopyArray(pValues, nCount) : nullptr;
  m_pData = std::move(pNew);
  m_nCount = m_pData ? nCount : 0;
}

void IntArray::Clear()
{
  m_pData.reset();
  m_nCount = 0;
}

bool IntArray::operator==(const IntArray &r) const
{
  return m_nCount == r.m_nCount && ArraysEqual(m_pData.get(), r.m_pData.get(), m_nCount);
}

Cell::~Cell() = default;

// --- GIS polygons
// --------------------------------------------------------------------------------------------

GisPolygonOuterRing::~GisPolygonOuterRing() = default;

void GisPolygonOuterRing::Assign(int32_t nContourPolylineID, int32_t nCount, const int32_t *pIndices)
{
  m_oIndices.Assign(nCount, pIndices);
  m_nContourPolylineID = nContourPolylineID;
}

void GisPolygonOuterRing::CopyFrom(const IGisPolygonOuterRing &r)
{
  Assign(r.ContourPolylineID(), (int32_t)r.Size(), r.Data());
}

GisPolygon::~GisPolygon()
{
  Clear();
}

IGisPolygonOuterRing *const *GisPolygon::Data() const
{
  return m_ppRings.get();
}

void GisPolygon::Assign(int32_t nCount, IGisPolygonOuterRing *const *ppRings)
{
  // The new rings are made before the old ones go: the source may be this polygon's own.
  std::unique_ptr<IGisPolygonOuterRing *[]> ppNew;
  int32_t nNew = 0;
  if (ppRings && nCount > 0) {
    ppNew.reset(new IGisPolygonOuterRing *[(size_t)nCount]());
    for (; nNew < nCount; ++nNew)
      ppNew[(size_t)nNew] =
          ppRings[nNew] ? new GisPolygonOuterRing(*ppRings[nNew]) : new GisPolygonOuterRing();
  }
  Clear();
  m_ppRings = std::move(ppNew);
  m_nCount = nNew;
}

void GisPolygon::Clear()
{
  for (int32_t i = 0; i < m_nCount; ++i)
    if (m_ppRings[(size_t)i]) m_ppRings[(size_t)i]->Destroy();
  m_ppRings.reset();
  m_nCount = 0;
}

bool GisPolygon::operator==(const GisPolygon &r) const
{
  if (m_nCount != r.m_nCount) return false;
  for (int32_t i = 0; i < m_nCount; ++i) {
    const IGisPolygonOuterRing *a = m_ppRings[(size_t)i], *b = r.m_ppRings[(size_t)i];
    if (a->ContourPolylineID() != b->ContourPolylineID() || a->Size() != b->Size() ||
        !ArraysEqual(a->Data(), b->Data(), a->Size()))
      return false;
  }
  return true;
}

// --- Polygon
// -------------------------------------------------------------------------------------------------

Polygon::~Polygon() = default;

void Polygon::Clear()
{
  m_oIndices.Clear();
  m_nVertexCount = 0;
  m_nHingeVertex = -1;
  m_nTriangulationStart = -1;
}

void Polygon::Assign(int32_t nVertexCount, const int32_t *pVertices, int32_t nHingeVertex,
                     const Triangle *pTriangles)
{
  const int32_t n = NonNegative(nVertexCount);
  const bool isHinge = nHingeVertex >= 0;
  // Fewer than two vertices without a hinge give no triangulation.
  const int32_t t = pTriangles ? NonNegative(isHinge ? n : n - 2) : 0;
  const int64_t nTotal = (int64_t)n + (isHinge ? 1 : 0) + 3 * (int64_t)t;
  std::unique_ptr<int32_t[]> pCombined = CopyArray<int32_t>(nullptr, nTotal);
  if (n && pVertices) memcpy(pCombined.get(), pVertices, (size_t)n * sizeof(int32_t));
  if (isHinge) pCombined[(size_t)n] = nHingeVertex;
  const int32_t nStart = n + (isHinge ? 1 : 0);
  for (int32_t i = 0; i < t; ++i) {
    pCombined[(size_t)(nStart + 3 * i)] = pTriangles[i].Vertex0;
    pCombined[(size_t)(nStart + 3 * i + 1)] = pTriangles[i].Vertex1;
    pCombined[(size_t)(nStart + 3 * i + 2)] = pTriangles[i].Vertex2;
  }
  Clear();
  m_oIndices.Assign((int32_t)nTotal, pCombined.get());
  m_nVertexCount = n;
  m_nHingeVertex = nHingeVertex;
  m_nTriangulationStart = t > 0 ? nStart : -1;
}

int64_t Polygon::ExplicitTriangulationCount() const
{
  if (!HasExplicitTriangulation()) return 0;
  return HasHingeVertex() ? m_nVertexCount : m_nVertexCount - 2;
}

const int32_t *Polygon::ExplicitTriangulationIndex() const
{
  if (!HasExplicitTriangulation()) return nullptr;
  return m_oIndices.Data() + m_nVertexCount + (HasHingeVertex() ? 1 : 0);
}

// --- Polyline
// ------------------------------------------------------------------------------------------------

Polyline::~Polyline() = default;

void Polyline::SetLabel(const char *szLabel)
{
  std::unique_ptr<char[]> pNew;
  if (szLabel) {
    const size_t n = strlen(szLabel) + 1;
    pNew.reset(new char[n]);
    memcpy(pNew.get(), szLabel, n);
  }
  m_pLabel = std::move(pNew);
}

void Polyline::Assign(int32_t nCount, const int32_t *pIndices, const char *szLabel, bool isClosed)
{
  m_oIndices.Assign(nCount, pIndices);
  SetLabel(szLabel);
  m_isClosed = isClosed;
}

void Polyline::Clear()
{
  m_oIndices.Clear();
  m_pLabel.reset();
}

bool Polyline::operator==(const Polyline &r) const
{
  const char *a = m_pLabel ? m_pLabel.get() : "";
  const char *b = r.m_pLabel ? r.m_pLabel.get() : "";
  return strcmp(a, b) == 0 && m_isClosed == r.m_isClosed && m_oIndices == r.m_oIndices;
}

// --- Splines
// -------------------------------------------------------------------------------------------------

SplineCurve::~SplineCurve() = default;

void SplineCurve::SetVertexData(int64_t nCount, const int32_t *pIndices, const double *pWeights)
{
  const int32_t n = NonNegative((int32_t)nCount);
  std::unique_ptr<int32_t[]> pNewIndices = CopyArray(pIndices, n);
  std::unique_ptr<double[]> pNewWeights = CopyArray(pWeights, n);
  m_pIndices = std::move(pNewIndices);
  m_pWeights = std::move(pNewWeights);
  m_nVertexCount = n;
}

void SplineCurve::SetKnotVectorData(const double *pKnots)
{
  const int64_t nKnots = (int64_t)m_nVertexCount + m_nDegree + 1;
  std::unique_ptr<double[]> pNew =
      m_nVertexCount != 0 && pKnots ? CopyArray(pKnots, nKnots) : std::unique_ptr<double[]>();
  m_pKnots = std::move(pNew);
  m_nKnotCount = m_pKnots ? (int32_t)nKnots : 0;
}

void SplineCurve::Clear()
{
  m_pIndices.reset();
  m_pWeights.reset();
  m_pKnots.reset();
  m_nVertexCount = 0;
  m_nKnotCount = 0;
  m_isClosed = true;
  m_nDegree = 0;
}

void SplineCurve::CopyFrom(const ISplineCurve &r)
{
  SetVertexData(r.VertexCount(), r.VertexIndex(), r.VertexWeight());
  SetDegree(r.Degree());
  // The knots the source holds, never more: the rest stay 0.
  const int64_t nKnots = (int64_t)m_nVertexCount + m_nDegree + 1;
  std::unique_ptr<double[]> pKnots = m_nVertexCount != 0 && r.KnotVector()
                                         ? CopyArrayBounded(r.KnotVector(), nKnots, r.KnotVectorCount())
                                         : std::unique_ptr<double[]>();
  m_pKnots = std::move(pKnots);
  m_nKnotCount = m_pKnots ? (int32_t)nKnots : 0;
  SetIsClosed(r.IsClosed());
  SetInterpolateEnds(r.IsInterpolateEnds());
  SetSplineType(r.SplineType());
}

bool SplineCurve::operator==(const SplineCurve &r) const
{
  if (m_eType != r.m_eType || m_nDegree != r.m_nDegree || m_nVertexCount != r.m_nVertexCount ||
      m_isClosed != r.m_isClosed || m_isInterpolateEnds != r.m_isInterpolateEnds)
    return false;
  if (m_pIndices == r.m_pIndices && m_pWeights == r.m_pWeights && m_pKnots == r.m_pKnots) return true;
  if (m_pIndices && r.m_pIndices && !ArraysEqual(m_pIndices.get(), r.m_pIndices.get(), m_nVertexCount))
    return false;
  if (m_pWeights && r.m_pWeights && !ArraysEqual(m_pWeights.get(), r.m_pWeights.get(), m_nVertexCount))
    return false;
  if (!m_pKnots || !r.m_pKnots) return true;
  return m_nKnotCount == r.m_nKnotCount && ArraysEqual(m_pKnots.get(), r.m_pKnots.get(), m_nKnotCount);
}

SplineSurface::~SplineSurface() = default;

void SplineSurface::SetVertexData(int64_t nCountU, int64_t nCountV, const int32_t *pIndices,
                                  const double *pWeights)
{
  const int32_t nU = NonNegative((int32_t)nCountU), nV = NonNegative((int32_t)nCountV);
  const int64_t n = nU && nV ? (int64_t)nU * nV : 0;
  std::unique_ptr<int32_t[]> pNewIndices = CopyArray(pIndices, n);
  std::unique_ptr<double[]> pNewWeights = CopyArray(pWeights, n);
  m_pIndices = std::move(pNewIndices);
  m_pWeights = std::move(pNewWeights);
  m_nCountU = nU;
  m_nCountV = nV;
}

void SplineSurface::SetKnotVectorData(const double *pKnots)
{
  const int64_t nKnots = ((int64_t)m_nCountU + m_nDegreeU + 1) + ((int64_t)m_nCountV + m_nDegreeV + 1);
  std::unique_ptr<double[]> pNew =
      m_nCountU != 0 && m_nCountV != 0 && pKnots ? CopyArray(pKnots, nKnots) : std::unique_ptr<double[]>();
  m_pKnots = std::move(pNew);
  m_nKnotCount = m_pKnots ? (int32_t)nKnots : 0;
}

void SplineSurface::Clear()
{
  m_pIndices.reset();
  m_pWeights.reset();
  m_pKnots.reset();
  m_nCountU = m_nCountV = 0;
  m_nKnotCount = 0;
  m_isClosedU = m_isClosedV = true;
  m_nDegreeU = m_nDegreeV = 0;
}

void SplineSurface::CopyFrom(const ISplineSurface &r)
{
  SetVertexData(r.VertexCountU(), r.VertexCountV(), r.VertexIndex(), r.VertexWeight());
  SetDegreeU(r.DegreeU());
  SetDegreeV(r.DegreeV());
  const int64_t nKnots = ((int64_t)m_nCountU + m_nDegreeU + 1) + ((int64_t)m_nCountV + m_nDegreeV + 1);
  std::unique_ptr<double[]> pKnots = m_nCountU != 0 && m_nCountV != 0 && r.KnotVector()
                                         ? CopyArrayBounded(r.KnotVector(), nKnots, r.KnotVectorCount())
                                         : std::unique_ptr<double[]>();
  m_pKnots = std::move(pKnots);
  m_nKnotCount = m_pKnots ? (int32_t)nKnots : 0;
  SetIsClosedU(r.IsClosedU());
  SetIsClosedV(r.IsClosedV());
  SetInterpolateEnds(r.IsInterpolateEnds());
  SetSplineType(r.SplineType());
}

bool SplineSurface::operator==(const SplineSurface &r) const
{
  if (m_eType != r.m_eType || m_nDegreeU != r.m_nDegreeU || m_nDegreeV != r.m_nDegreeV ||
      m_nCountU != r.m_nCountU || m_nCountV != r.m_nCountV || m_isClosedU != r.m_isClosedU ||
      m_isClosedV != r.m_isClosedV || m_isInterpolateEnds != r.m_isInterpolateEnds)
    return false;
  if (m_pIndices == r.m_pIndices && m_pWeights == r.m_pWeights && m_pKnots == r.m_pKnots) return true;
  const int64_t n = (int64_t)m_nCountU * m_nCountV;
  if (m_pIndices && r.m_pIndices && !ArraysEqual(m_pIndices.get(), r.m_pIndices.get(), n)) return false;
  if (m_pWeights && r.m_pWeights && !ArraysEqual(m_pWeights.get(), r.m_pWeights.get(), n)) return false;
  if (!m_pKnots || !r.m_pKnots) return true;
  return m_nKnotCount == r.m_nKnotCount && ArraysEqual(m_pKnots.get(), r.m_pKnots.get(), m_nKnotCount);
}

} // namespace Ozm::ProxyLib
