#pragma once
// Geometry elements carried by value: each class owns its arrays and implements the engine's value
// interface of its kind, so one object can be handed to the engine or be built from an engine element.
// Copies are deep; an array passed in may be the value's own (it is copied before the old one goes).
// Null arrays and negative counts count as empty; nothing here raises.

#include "5_ProxyInterface/OzmCollectionInterfaces.h"
#include "5_ProxyInterface/OzmGisPolygonInterfaces.h"
#include "5_ProxyInterface/OzmValueInterfaces.h"
#include "ProxyString.h"

#include <cstdint>
#include <memory>

namespace Ozm::ProxyLib {

// Three vertex indices; the layout of the engine's triangle elements.
struct Triangle
{
  int32_t Vertex0 = 0, Vertex1 = 0, Vertex2 = 0;
};

class OZM_PROXY_EXPORT IntArray : public Ozm::KavraLib::IIntArray
{
public:
  IntArray() = default;
  IntArray(const IntArray &r) { Assign(r.m_nCount, r.m_pData.get()); }
  IntArray(int32_t nCount, const int32_t *pValues) { Assign(nCount, pValues); }
  IntArray &operator=(const IntArray &r)
  {
    Assign(r.m_nCount, r.m_pData.get());
    return *this;
  }
  ~IntArray() override;

  void Destroy() override { delete this; }
  int64_t Size() const override { return m_nCount; }
  const int32_t *Data() const override { return m_pData.get(); }
  void SetData(int64_t nCount, const int32_t *pValues) override { Assign((int32_t)nCount, pValues); }
  bool IsReadOnly() const override { return false; }
  virtual void Assign(int32_t nCount, const int32_t *pValues);
  virtual void Clear();

  bool operator==(const IntArray &r) const;
  bool operator!=(const IntArray &r) const { return !(*this == r); }

private:
  int32_t m_nCount = 0;
  std::unique_ptr<int32_t[]> m_pData;
};

// A cell: the indices of the shape polygons that bound it.
class OZM_PROXY_EXPORT Cell : public Ozm::KavraLib::IIntArray
{
public:
  Cell() = default;
  Cell(const Cell &r) : m_oFaces(r.m_oFaces) {}
  Cell(int32_t nCount, const int32_t *pFaces) { Assign(nCount, pFaces); }
  Cell &operator=(const Cell &r)
  {
    m_oFaces = r.m_oFaces;
    return *this;
  }
  ~Cell() override;

  void Destroy() override { delete this; }
  int64_t Size() const override { return m_oFaces.Size(); }
  const int32_t *Data() const override { return m_oFaces.Data(); }
  void SetData(int64_t nCount, const int32_t *pValues) override { m_oFaces.SetData(nCount, pValues); }
  bool IsReadOnly() const override { return false; }
  virtual void Assign(int32_t nCount, const int32_t *pFaces) { m_oFaces.Assign(nCount, pFaces); }
  virtual void Clear() { m_oFaces.Clear(); }
  virtual const int32_t *Faces() const { return m_oFaces.Data(); }
  virtual void SetFaces(int64_t nCount, const int32_t *pFaces) { m_oFaces.SetData(nCount, pFaces); }

  bool operator==(const Cell &r) const { return m_oFaces == r.m_oFaces; }
  bool operator!=(const Cell &r) const { return !(*this == r); }

private:
  IntArray m_oFaces;
};

class OZM_PROXY_EXPORT GisPolygonOuterRing : public Ozm::KavraLib::IGisPolygonOuterRing
{
public:
  GisPolygonOuterRing() = default;
  explicit GisPolygonOuterRing(const Ozm::KavraLib::IGisPolygonOuterRing &r) { CopyFrom(r); }
  GisPolygonOuterRing(const GisPolygonOuterRing &r) : Ozm::KavraLib::IGisPolygonOuterRing() { CopyFrom(r); }
  GisPolygonOuterRing(int32_t nContourPolylineID, int32_t nCount, const int32_t *pIndices)
  {
    Assign(nContourPolylineID, nCount, pIndices);
  }
  GisPolygonOuterRing &operator=(const GisPolygonOuterRing &r)
  {
    CopyFrom(r);
    return *this;
  }
  ~GisPolygonOuterRing() override;

  void Destroy() override { delete this; }
  int64_t Size() const override { return m_oIndices.Size(); }
  const int32_t *Data() const override { return m_oIndices.Data(); }
  void SetData(int64_t nCount, const int32_t *pValues) override { m_oIndices.SetData(nCount, pValues); }
  bool IsReadOnly() const override { return false; }
  int32_t ContourPolylineID() const override { return m_nContourPolylineID; }
  void SetContourPolylineID(int32_t nID) override { m_nContourPolylineID = nID; }
  void Assign(int32_t nContourPolylineID, int32_t nCount, const int32_t *pIndices);
  void Clear() { m_oIndices.Clear(); }

  bool operator==(const GisPolygonOuterRing &r) const
  {
    return m_nContourPolylineID == r.m_nContourPolylineID && m_oIndices == r.m_oIndices;
  }
  bool operator!=(const GisPolygonOuterRing &r) const { return !(*this == r); }

private:
  void CopyFrom(const Ozm::KavraLib::IGisPolygonOuterRing &r);

  IntArray m_oIndices;
  int32_t m_nContourPolylineID = 0;
};

class OZM_PROXY_EXPORT GisPolygon : public Ozm::KavraLib::IGisPolygon
{
public:
  GisPolygon() = default;
  GisPolygon(const GisPolygon &r) : Ozm::KavraLib::IGisPolygon() { Assign(r.m_nCount, r.Data()); }
  GisPolygon(int32_t nCount, Ozm::KavraLib::IGisPolygonOuterRing *const *ppRings) { Assign(nCount, ppRings); }
  GisPolygon &operator=(const GisPolygon &r)
  {
    Assign(r.m_nCount, r.Data());
    return *this;
  }
  ~GisPolygon() override;

  void Destroy() override { delete this; }
  int64_t Size() const override { return m_nCount; }
  Ozm::KavraLib::IGisPolygonOuterRing *const *Data() const override;
  void SetData(int64_t nCount, Ozm::KavraLib::IGisPolygonOuterRing *const *ppRings) override
  {
    Assign((int32_t)nCount, ppRings);
  }
  bool IsReadOnly() const override { return false; }
  // A null ring in the array is taken as an empty ring.
  void Assign(int32_t nCount, Ozm::KavraLib::IGisPolygonOuterRing *const *ppRings);
  void Clear();

  bool operator==(const GisPolygon &r) const;
  bool operator!=(const GisPolygon &r) const { return !(*this == r); }

private:
  int32_t m_nCount = 0;
  std::unique_ptr<Ozm::KavraLib::IGisPolygonOuterRing *[]> m_ppRings;
};

// The combined index array holds the vertices, then the hinge vertex (when 0 or more), then three indices
// per triangle of the explicit triangulation.
class OZM_PROXY_EXPORT Polygon : public Ozm::KavraLib::IPolygon
{
public:
  Polygon() = default;
  Polygon(const Polygon &r) = default;
  Polygon(int32_t nVertexCount, const int32_t *pVertices, int32_t nHingeVertex, const Triangle *pTriangles)
  {
    Assign(nVertexCount, pVertices, nHingeVertex, pTriangles);
  }
  Polygon &operator=(const Polygon &r) = default;
  ~Polygon() override;

  void Destroy() override { delete this; }
  int64_t Size() const override { return m_oIndices.Size(); }
  const int32_t *Data() const override { return m_oIndices.Data(); }
  // Replaces the combined array only.
  void SetData(int64_t nCount, const int32_t *pValues) override { m_oIndices.SetData(nCount, pValues); }
  bool IsReadOnly() const override { return false; }
  int64_t VertexCount() const override { return m_nVertexCount; }
  const int32_t *Vertices() const override { return m_oIndices.Data(); }
  bool HasHingeVertex() const override { return m_nHingeVertex >= 0; }
  int32_t HingeVertex() const override { return m_nHingeVertex; }
  bool HasExplicitTriangulation() const override { return m_nTriangulationStart >= 0; }
  int64_t ExplicitTriangulationIndexCount() const override { return 3 * ExplicitTriangulationCount(); }
  const int32_t *ExplicitTriangulationIndex() const override;
  virtual void Clear();

  void Assign(int32_t nVertexCount, const int32_t *pVertices, int32_t nHingeVertex,
              const Triangle *pTriangles);
  int32_t TotalVertexIndexCount() const { return (int32_t)m_oIndices.Size(); }
  int64_t ExplicitTriangulationCount() const;
  const Triangle *ExplicitTriangulation() const
  {
    return reinterpret_cast<const Triangle *>(ExplicitTriangulationIndex());
  }

  bool operator==(const Polygon &r) const
  {
    return m_oIndices == r.m_oIndices && m_nVertexCount == r.m_nVertexCount &&
           m_nTriangulationStart == r.m_nTriangulationStart && m_nHingeVertex == r.m_nHingeVertex;
  }
  bool operator!=(const Polygon &r) const { return !(*this == r); }

private:
  IntArray m_oIndices;
  int32_t m_nVertexCount = 0;
  int32_t m_nTriangulationStart = -1;
  int32_t m_nHingeVertex = -1;
};

class OZM_PROXY_EXPORT Polyline : public Ozm::KavraLib::IExtendedPolyline
{
public:
  Polyline() = default;
  Polyline(const Polyline &r) : Ozm::KavraLib::IExtendedPolyline()
  {
    Assign((int32_t)r.Size(), r.Data(), r.m_pLabel.get(), r.m_isClosed);
  }
  Polyline(int32_t nCount, const int32_t *pIndices, const char *szLabel, bool isClosed)
  {
    Assign(nCount, pIndices, szLabel, isClosed);
  }
  Polyline &operator=(const Polyline &r)
  {
    Assign((int32_t)r.Size(), r.Data(), r.m_pLabel.get(), r.m_isClosed);
    return *this;
  }
  ~Polyline() override;

  void Destroy() override { delete this; }
  int64_t Size() const override { return m_oIndices.Size(); }
  const int32_t *Data() const override { return m_oIndices.Data(); }
  void SetData(int64_t nCount, const int32_t *pValues) override { m_oIndices.SetData(nCount, pValues); }
  bool IsReadOnly() const override { return false; }
  // "" without a label: the engine reads the text through the interface and never expects null.
  const char *Label() const override { return m_pLabel ? m_pLabel.get() : ""; }
  bool HasLabel() const { return m_pLabel != nullptr; }
  void SetLabel(const char *szLabel) override;
  bool IsClosed() const override { return m_isClosed; }
  void SetIsClosed(bool isClosed) override { m_isClosed = isClosed; }

  void Assign(int32_t nCount, const int32_t *pIndices, const char *szLabel, bool isClosed);
  void Clear();

  bool operator==(const Polyline &r) const;
  bool operator!=(const Polyline &r) const { return !(*this == r); }

private:
  IntArray m_oIndices;
  std::unique_ptr<char[]> m_pLabel;
  bool m_isClosed = false;
};

class OZM_PROXY_EXPORT SplineCurve : public Ozm::KavraLib::ISplineCurve
{
public:
  SplineCurve() = default;
  explicit SplineCurve(const Ozm::KavraLib::ISplineCurve &r) { CopyFrom(r); }
  SplineCurve(const SplineCurve &r) : Ozm::KavraLib::ISplineCurve() { CopyFrom(r); }
  SplineCurve &operator=(const SplineCurve &r)
  {
    CopyFrom(r);
    return *this;
  }
  ~SplineCurve() override;

  void Destroy() override { delete this; }
  const int32_t *VertexIndex() const override { return m_pIndices.get(); }
  const double *VertexWeight() const override { return m_pWeights.get(); }
  int64_t KnotVectorCount() const override { return m_nKnotCount; }
  const double *KnotVector() const override { return m_pKnots.get(); }
  void SetKnotVectorData(const double *pKnots) override;
  bool IsReadOnly() const override { return false; }
  bool IsInterpolateEnds() const override { return m_isInterpolateEnds; }
  void SetInterpolateEnds(bool is) override { m_isInterpolateEnds = is; }
  Ozm::KavraLib::SplineType SplineType() const override { return m_eType; }
  void SetSplineType(Ozm::KavraLib::SplineType e) override { m_eType = e; }
  int64_t VertexCount() const override { return m_nVertexCount; }
  // Null arrays with a count are taken as zeros.
  void SetVertexData(int64_t nCount, const int32_t *pIndices, const double *pWeights) override;
  bool IsClosed() const override { return m_isClosed; }
  void SetIsClosed(bool is) override { m_isClosed = is; }
  int32_t Degree() const override { return m_nDegree; }
  void SetDegree(int32_t n) override { m_nDegree = n; }
  void Clear();

  bool operator==(const SplineCurve &r) const;
  bool operator!=(const SplineCurve &r) const { return !(*this == r); }

private:
  void CopyFrom(const Ozm::KavraLib::ISplineCurve &r);

  bool m_isClosed = false;
  bool m_isInterpolateEnds = false;
  int32_t m_nDegree = 3;
  Ozm::KavraLib::SplineType m_eType{};
  std::unique_ptr<int32_t[]> m_pIndices;
  std::unique_ptr<double[]> m_pWeights;
  int32_t m_nVertexCount = 0;
  std::unique_ptr<double[]> m_pKnots;
  int32_t m_nKnotCount = 0;
};

class OZM_PROXY_EXPORT SplineSurface : public Ozm::KavraLib::ISplineSurface
{
public:
  SplineSurface() = default;
  explicit SplineSurface(const Ozm::KavraLib::ISplineSurface &r) { CopyFrom(r); }
  SplineSurface(const SplineSurface &r) : Ozm::KavraLib::ISplineSurface() { CopyFrom(r); }
  SplineSurface &operator=(const SplineSurface &r)
  {
    CopyFrom(r);
    return *this;
  }
  ~SplineSurface() override;

  void Destroy() override { delete this; }
  const int32_t *VertexIndex() const override { return m_pIndices.get(); }
  const double *VertexWeight() const override { return m_pWeights.get(); }
  int64_t KnotVectorCount() const override { return m_nKnotCount; }
  const double *KnotVector() const override { return m_pKnots.get(); }
  void SetKnotVectorData(const double *pKnots) override;
  bool IsReadOnly() const override { return false; }
  bool IsInterpolateEnds() const override { return m_isInterpolateEnds; }
  void SetInterpolateEnds(bool is) override { m_isInterpolateEnds = is; }
  Ozm::KavraLib::SplineType SplineType() const override { return m_eType; }
  void SetSplineType(Ozm::KavraLib::SplineType e) override { m_eType = e; }
  int64_t VertexCountU() const override { return m_nCountU; }
  int64_t VertexCountV() const override { return m_nCountV; }
  void SetVertexData(int64_t nCountU, int64_t nCountV, const int32_t *pIndices,
                     const double *pWeights) override;
  bool IsClosedU() const override { return m_isClosedU; }
  void SetIsClosedU(bool is) override { m_isClosedU = is; }
  bool IsClosedV() const override { return m_isClosedV; }
  void SetIsClosedV(bool is) override { m_isClosedV = is; }
  int32_t DegreeU() const override { return m_nDegreeU; }
  void SetDegreeU(int32_t n) override { m_nDegreeU = n; }
  int32_t DegreeV() const override { return m_nDegreeV; }
  void SetDegreeV(int32_t n) override { m_nDegreeV = n; }
  void Clear();

  bool operator==(const SplineSurface &r) const;
  bool operator!=(const SplineSurface &r) const { return !(*this == r); }

private:
  void CopyFrom(const Ozm::KavraLib::ISplineSurface &r);

  bool m_isClosedU = false;
  bool m_isClosedV = false;
  bool m_isInterpolateEnds = false;
  int32_t m_nDegreeU = 3;
  int32_t m_nDegreeV = 3;
  Ozm::KavraLib::SplineType m_eType{};
  std::unique_ptr<int32_t[]> m_pIndices;
  std::unique_ptr<double[]> m_pWeights;
  int32_t m_nCountU = 0;
  int32_t m_nCountV = 0;
  std::unique_ptr<double[]> m_pKnots;
  int32_t m_nKnotCount = 0;
};

} // namespace Ozm::ProxyLib
