#pragma once
// The spline curve value: control-vertex indices with weights, a knot vector and the curve's
// parameters. Crosses the library boundary as Ozm::KavraLib::ISplineCurve; the shape element class
// derives from it. The object model registers it as the sub-object value type "OzmSplineCurve"
// (4_ObjectModel/OzmBaseLibraryTypes.h).
//
// The knot vector is sized by the vertex count and the degree in force when it is set, so the vertex
// data and the degree come first.

#include <cstdint>

#include "3_Collections/OzmValueArray.h"
#include "5_ProxyInterface/OzmValueInterfaces.h"

class OzmSplineCurve_c : public Ozm::KavraLib::ISplineCurve
{
public:
  OzmSplineCurve_c() = default;
  // Both read the source's vertex data, degree, knots, closed flag, interpolate-ends flag and type,
  // in that order; the copy has as many knots as the source.
  OzmSplineCurve_c(const Ozm::KavraLib::ISplineCurve &rOther);
  OzmSplineCurve_c(const OzmSplineCurve_c &rOther);
  OzmSplineCurve_c &operator=(const Ozm::KavraLib::ISplineCurve &rOther);
  OzmSplineCurve_c &operator=(const OzmSplineCurve_c &rOther);
  ~OzmSplineCurve_c() override;

  // Knots that SetKnotVectorData takes now: vertex count + degree + 1, or 0 without vertices.
  int64_t GetRequiredKnotCount() const;

  // Ozm::KavraLib::ISplineBase
  void Destroy() override;
  const int32_t *VertexIndex() const override { return m_aIndices.Get(); }
  const double *VertexWeight() const override { return m_aWeights.Get(); }
  int64_t KnotVectorCount() const override { return m_aKnots.GetCount(); }
  const double *KnotVector() const override { return m_aKnots.Get(); }
  void SetKnotVectorData(const double *pKnots) override; // null: no knots
  bool IsReadOnly() const override { return false; }
  bool IsInterpolateEnds() const override { return m_isInterpolateEnds != 0; }
  void SetInterpolateEnds(bool isInterpolateEnds) override
  {
    m_isInterpolateEnds = isInterpolateEnds ? 1 : 0;
  }
  Ozm::KavraLib::SplineType SplineType() const override { return m_eSplineType; }
  void SetSplineType(Ozm::KavraLib::SplineType eType) override { m_eSplineType = eType; }

  // Ozm::KavraLib::ISplineCurve
  int64_t VertexCount() const override { return m_nVertexCount; }
  // Copies nCount indices and weights; a count of 0 or less, or a missing array, stores no vertices.
  void SetVertexData(int64_t nCount, const int32_t *pIndices, const double *pWeights) override;
  bool IsClosed() const override { return m_isClosed != 0; }
  void SetIsClosed(bool isClosed) override { m_isClosed = isClosed ? 1 : 0; }
  int32_t Degree() const override { return m_nDegree; }
  void SetDegree(int32_t nDegree) override { m_nDegree = nDegree; }

private:
  int32_t m_isClosed = 0;
  int32_t m_isInterpolateEnds = 0;
  int32_t m_nDegree = 3;
  Ozm::KavraLib::SplineType m_eSplineType = Ozm::KavraLib::SplineType(0);
  int64_t m_nVertexCount = 0;
  OzmValueArray_tc<int32_t> m_aIndices;
  OzmValueArray_tc<double> m_aWeights;
  OzmValueArray_tc<double> m_aKnots;
};

// Body of the type's "CopySubObject" handler: assigns the destination member from the source member.
void OzmSplineCurve_OnCopySubObject(void *pDestinationMember, const void *pSourceMember);
