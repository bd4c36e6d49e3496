#include "3_Collections/OzmSplineSurface.h"

OzmSplineSurface_c::OzmSplineSurface_c(const Ozm::KavraLib::ISplineSurface &rOther)
{
  *this = rOther;
}

OzmSplineSurface_c::OzmSplineSurface_c(const OzmSplineSurface_c &rOther) : ISplineSurface()
{
  *this = static_cast<const Ozm::KavraLib::ISplineSurface &>(rOther);
}

OzmSplineSurface_c &OzmSplineSurface_c::operator=(const OzmSplineSurface_c &rOther)
{
  return *this = static_cast<const Ozm::KavraLib::ISplineSurface &>(rOther);
}

OzmSplineSurface_c &OzmSplineSurface_c::operator=(const Ozm::KavraLib::ISplineSurface &rOther)
{
  if (&rOther == this) return *this;
  SetVertexData(rOther.VertexCountU(), rOther.VertexCountV(), rOther.VertexIndex(), rOther.VertexWeight());
  SetDegreeU(rOther.DegreeU());
  SetDegreeV(rOther.DegreeV());
  // A source whose degrees changed after its knots were set holds a different number of knots than
  // its counts require: take the knots it has rather than read past them.
  if (rOther.KnotVectorCount() == GetRequiredKnotCount())
    SetKnotVectorData(rOther.KnotVector());
  else
    m_aKnots.Assign(rOther.KnotVectorCount(), rOther.KnotVector());
  SetIsClosedU(rOther.IsClosedU());
  SetIsClosedV(rOther.IsClosedV());
  SetInterpolateEnds(rOther.IsInterpolateEnds());
  SetSplineType(rOther.SplineType());
  return *this;
}

OzmSplineSurface_c::~OzmSplineSurface_c() = default;

void OzmSplineSurface_c::Destroy()
{
  delete this;
}

int64_t OzmSplineSurface_c::GetRequiredKnotCount() const
{
  if (m_nVertexCountU <= 0 || m_nVertexCountV <= 0) return 0;
  const int64_t nKnotsU = (int64_t)m_nVertexCountU + m_nDegreeU + 1;
  const int64_t nKnotsV = (int64_t)m_nVertexCountV + m_nDegreeV + 1;
  return nKnotsU > 0 && nKnotsV > 0 ? nKnotsU + nKnotsV : 0;
}

void OzmSplineSurface_c::SetKnotVectorData(const double *pKnots)
{
  m_aKnots.Assign(GetRequiredKnotCount(), pKnots);
}

void OzmSplineSurface_c::SetVertexData(int64_t nCountU, int64_t nCountV, const int32_t *pIndices,
                                       const double *pWeights)
{
  const bool isGrid = nCountU > 0 && nCountV > 0;
  if (nCountU < 0 || nCountV < 0 || nCountU > INT32_MAX || nCountV > INT32_MAX ||
      (isGrid && (!pIndices || !pWeights))) {
    nCountU = 0;
    nCountV = 0;
  }
  if (nCountU > 0 && nCountV > 0) {
    m_aIndices.Assign(nCountU * nCountV, pIndices);
    m_aWeights.Assign(nCountU * nCountV, pWeights);
  } else {
    m_aIndices.Clear();
    m_aWeights.Clear();
  }
  m_nVertexCountU = (int32_t)nCountU;
  m_nVertexCountV = (int32_t)nCountV;
}

void OzmSplineSurface_OnCopySubObject(void *pDestinationMember, const void *pSourceMember)
{
  *static_cast<OzmSplineSurface_c *>(pDestinationMember) =
      *static_cast<const OzmSplineSurface_c *>(pSourceMember);
}
