#include "3_Collections/OzmPolygon.h"

OzmPolygon_c::OzmPolygon_c(const Ozm::KavraLib::IPolygon &rOther)
{
  *this = rOther;
}

OzmPolygon_c::OzmPolygon_c(const OzmPolygon_c &rOther) : IPolygon()
{
  *this = static_cast<const Ozm::KavraLib::IPolygon &>(rOther);
}

OzmPolygon_c &OzmPolygon_c::operator=(const OzmPolygon_c &rOther)
{
  return *this = static_cast<const Ozm::KavraLib::IPolygon &>(rOther);
}

OzmPolygon_c &OzmPolygon_c::operator=(const Ozm::KavraLib::IPolygon &rOther)
{
  if (&rOther == this) return *this;
  const int64_t nVertexCount = rOther.VertexCount();
  if (nVertexCount > INT32_MAX)
    SetPolygon(0, nullptr, -1, false, false); // no layout: empties
  else
    SetPolygon(rOther.Size(), rOther.Data(), (int32_t)nVertexCount, rOther.HasHingeVertex(),
               rOther.HasExplicitTriangulation());
  return *this;
}

OzmPolygon_c::~OzmPolygon_c() = default;

void OzmPolygon_c::Destroy()
{
  delete this;
}

int64_t OzmPolygon_c::GetLayoutLength(int64_t nVertexCount, bool hasHingeVertex, bool hasTriangulation)
{
  if (nVertexCount < 0) return -1;
  int64_t nLength = nVertexCount + (hasHingeVertex ? 1 : 0);
  if (hasTriangulation) {
    const int64_t nTriangles = hasHingeVertex ? nVertexCount : nVertexCount - 2;
    if (nTriangles < 0) return -1;
    nLength += 3 * nTriangles;
  }
  return nLength;
}

bool OzmPolygon_c::SetPolygon(int64_t nTotalCount, const int32_t *pnValues, int32_t nVertexCount,
                              bool hasHingeVertex, bool hasTriangulation)
{
  const int64_t nLength = GetLayoutLength(nVertexCount, hasHingeVertex, hasTriangulation);
  if (nLength < 0 || nLength > nTotalCount || (nLength > 0 && !pnValues)) {
    m_aValues.Clear();
    m_nVertexCount = 0;
    m_hasHingeVertex = 0;
    m_hasTriangulation = 0;
    return false;
  }
  m_aValues.Assign(nLength, pnValues);
  m_nVertexCount = nVertexCount;
  m_hasHingeVertex = hasHingeVertex ? 1 : 0;
  m_hasTriangulation = hasTriangulation ? 1 : 0;
  return true;
}

void OzmPolygon_c::SetData(int64_t nCount, const int32_t *pnValues)
{
  m_aValues.Assign(nCount, pnValues);
}

int64_t OzmPolygon_c::VertexCount() const
{
  return m_nVertexCount < Size() ? m_nVertexCount : Size();
}

int32_t OzmPolygon_c::HingeVertex() const
{
  if (!m_hasHingeVertex || Size() <= m_nVertexCount) return -1;
  return Data()[m_nVertexCount];
}

int64_t OzmPolygon_c::ExplicitTriangulationIndexCount() const
{
  if (!m_hasTriangulation) return 0;
  const int64_t nLength = GetLayoutLength(m_nVertexCount, m_hasHingeVertex != 0, true);
  if (nLength < 0 || nLength > Size()) return 0;
  return nLength - m_nVertexCount - m_hasHingeVertex;
}

const int32_t *OzmPolygon_c::ExplicitTriangulationIndex() const
{
  if (ExplicitTriangulationIndexCount() == 0) return nullptr;
  return Data() + m_nVertexCount + m_hasHingeVertex;
}
