#include "3_Collections/OzmSplineCurve.h"

OzmSplineCurve_c::OzmSplineCurve_c(const Ozm::KavraLib::ISplineCurve &rOther)
{
  *this = rOther;
}

OzmSplineCurve_c::OzmSplineCurve_c(const OzmSplineCurve_c &rOther) : ISplineCurve()
{
  *this = static_cast<const Ozm::KavraLib::ISplineCurve &>(rOther);
}

OzmSplineCurve_c &OzmSplineCurve_c::operator=(const OzmSplineCurve_c &rOther)
{
  return *this = static_cast<const Ozm::KavraLib::ISplineCurve &>(rOther);
}

OzmSplineCurve_c &OzmSplineCurve_c::operator=(const Ozm::KavraLib::ISplineCurve &rOther)
{
  if (&rOther == this) return *this;
  SetVertexData(rOther.VertexCount(), rOther.VertexIndex(), rOther.VertexWeight());
  SetDegree(rOther.Degree());
  // A source whose degree changed after its knots were set holds a different number of knots than
  // its counts require: take the knots it has rather than read past them.
  if (rOther.KnotVectorCount() == GetRequiredKnotCount())
    SetKnotVectorData(rOther.KnotVector());
  else
    m_aKnots.Assign(rOther.KnotVectorCount(), rOther.KnotVector());
  SetIsClosed(rOther.IsClosed());
  SetInterpolateEnds(rOther.IsInterpolateEnds());
  SetSplineType(rOther.SplineType());
  return *this;
}

OzmSplineCurve_c::~OzmSplineCurve_c() = default;

void OzmSplineCurve_c::Destroy()
{
  delete this;
}

int64_t OzmSplineCurve_c::GetRequiredKnotCount() const
{
  if (m_nVertexCount <= 0) return 0;
  const int64_t nKnots = m_nVertexCount + (int64_t)m_nDegree + 1;
  return nKnots > 0 ? nKnots : 0;
}

void OzmSplineCurve_c::SetKnotVectorData(const double *pKnots)
{
  m_aKnots.Assign(GetRequiredKnotCount(), pKnots);
}

void OzmSplineCurve_c::SetVertexData(int64_t nCount, const int32_t *pIndices, const double *pWeights)
{
  if (nCount <= 0 || !pIndices || !pWeights) {
    m_aIndices.Clear();
    m_aWeights.Clear();
    m_nVertexCount = 0;
    return;
  }
  m_aIndices.Assign(nCount, pIndices);
  m_aWeights.Assign(nCount, pWeights);
  m_nVertexCount = nCount;
}

void OzmSplineCurve_OnCopySubObject(void *pDestinationMember, const void *pSourceMember)
{
  *static_cast<OzmSplineCurve_c *>(pDestinationMember) =
      *static_cast<const OzmSplineCurve_c *>(pSourceMember);
}
