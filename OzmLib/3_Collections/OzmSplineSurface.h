#pragma once
// The spline surface value: a U x V grid of control-vertex indices with weights, one knot vector (the
// U knots first, then the V knots) and the surface's parameters. Crosses the library boundary as
// Ozm::KavraLib::ISplineSurface; the shape element class derives from it. The object model registers
// it as the sub-object value type "OzmSplineSurface" (4_ObjectModel/OzmBaseLibraryTypes.h).
//
// The knot vector is sized by the vertex counts and the degrees in force when it is set, so the
// vertex data and the degrees come first.

#include <cstdint>

#include "3_Collections/OzmValueArray.h"
#include "5_ProxyInterface/OzmValueInterfaces.h"

class OzmSplineSurface_c : public Ozm::KavraLib::ISplineSurface
{
public:
  OzmSplineSurface_c() = default;
  // Both read the source's vertex data, degrees, knots, closed flags, interpolate-ends flag and type,
  // in that order; the copy has as many knots as the source.
  OzmSplineSurface_c(const Ozm::KavraLib::ISplineSurface &rOther);
  OzmSplineSurface_c(const OzmSplineSurface_c &rOther);
  OzmSplineSurface_c &operator=(const Ozm::KavraLib::ISplineSurface &rOther);
  OzmSplineSurface_c &operator=(const OzmSplineSurface_c &rOther);
  ~OzmSplineSurface_c() override;

  // Knots that SetKnotVectorData takes now: (countU + degreeU + 1) + (countV + degreeV + 1), or 0
  // unless both counts are above 0.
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

  // Ozm::KavraLib::ISplineSurface
  int64_t VertexCountU() const override { return m_nVertexCountU; }
  int64_t VertexCountV() const override { return m_nVertexCountV; }
  // Copies countU x countV indices and weights and stores the counts; with a count of 0 no vertices
  // are stored. Counts outside 0 to 2^31 - 1, or a missing array for a non-empty grid, store an empty
  // 0 x 0 grid.
  void SetVertexData(int64_t nCountU, int64_t nCountV, const int32_t *pIndices,
                     const double *pWeights) override;
  bool IsClosedU() const override { return m_isClosedU != 0; }
  void SetIsClosedU(bool isClosed) override { m_isClosedU = isClosed ? 1 : 0; }
  bool IsClosedV() const override { return m_isClosedV != 0; }
  void SetIsClosedV(bool isClosed) override { m_isClosedV = isClosed ? 1 : 0; }
  int32_t DegreeU() const override { return m_nDegreeU; }
  void SetDegreeU(int32_t nDegree) override { m_nDegreeU = nDegree; }
  int32_t DegreeV() const override { return m_nDegreeV; }
  void SetDegreeV(int32_t nDegree) override { m_nDegreeV = nDegree; }

private:
  int32_t m_isClosedU = 0;
  int32_t m_isClosedV = 0;
  int32_t m_isInterpolateEnds = 0;
  int32_t m_nDegreeU = 3;
  int32_t m_nDegreeV = 3;
  Ozm::KavraLib::SplineType m_eSplineType = Ozm::KavraLib::SplineType(0);
  int32_t m_nVertexCountU = 0;
  int32_t m_nVertexCountV = 0;
  OzmValueArray_tc<int32_t> m_aIndices;
  OzmValueArray_tc<double> m_aWeights;
  OzmValueArray_tc<double> m_aKnots;
};

// Body of the type's "CopySubObject" handler: assigns the destination member from the source member.
void OzmSplineSurface_OnCopySubObject(void *pDestinationMember, const void *pSourceMember);
