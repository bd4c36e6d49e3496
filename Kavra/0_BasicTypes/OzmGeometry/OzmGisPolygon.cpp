#include "0_BasicTypes/OzmGeometry/OzmGisPolygon.h"

#include <algorithm>
#include <memory>
#include <vector>

using Ozm::KavraLib::IGisPolygon;
using Ozm::KavraLib::IGisPolygonOuterRing;

OzmGisPolygonOuterRing_c::OzmGisPolygonOuterRing_c(const IGisPolygonOuterRing &rOther)
{
  SetData(rOther.Size(), rOther.Data());
  m_nContourPolylineID = rOther.ContourPolylineID();
}

OzmGisPolygonOuterRing_c &OzmGisPolygonOuterRing_c::operator=(const OzmGisPolygonOuterRing_c &rOther)
{
  SetData(rOther.Size(), rOther.Data());
  m_nContourPolylineID = rOther.m_nContourPolylineID;
  return *this;
}

void OzmGisPolygonOuterRing_c::SetData(int64_t nCount, const int32_t *pValues)
{
  // Copied before the old entries go, so that a ring may be given its own entries.
  std::unique_ptr<int32_t[]> anNew;
  if (nCount > 0 && pValues) {
    anNew.reset(new int32_t[nCount]);
    std::copy(pValues, pValues + nCount, anNew.get());
  } else {
    nCount = 0;
  }
  m_anInnerRing = std::move(anNew);
  m_nInnerRingCount = nCount;
}

OzmGisPolygon_c::OzmGisPolygon_c(const IGisPolygon &rOther)
{
  SetData(rOther.Size(), rOther.Data());
}

OzmGisPolygon_c &OzmGisPolygon_c::operator=(const IGisPolygon &rOther)
{
  SetData(rOther.Size(), rOther.Data());
  return *this;
}

OzmGisPolygon_c::~OzmGisPolygon_c()
{
  DestroyRings();
}

void OzmGisPolygon_c::DestroyRings()
{
  for (int64_t i = 0; i < m_nRingCount; i++)
    m_apRing[i]->Destroy();
  m_apRing.reset();
  m_nRingCount = 0;
}

void OzmGisPolygon_c::SetData(int64_t nCount, IGisPolygonOuterRing *const *ppRings)
{
  // The copies are made before the old rings go: the given rings may be this polygon's own.
  // A copy that throws leaves the polygon as it was and frees the copies made so far.
  std::unique_ptr<IGisPolygonOuterRing *[]> apNew;
  if (nCount > 0 && ppRings) {
    std::vector<std::unique_ptr<OzmGisPolygonOuterRing_c>> vCopies;
    vCopies.reserve(size_t(nCount));
    for (int64_t i = 0; i < nCount; i++)
      vCopies.push_back(std::make_unique<OzmGisPolygonOuterRing_c>(*ppRings[i]));
    apNew.reset(new IGisPolygonOuterRing *[nCount]);
    for (int64_t i = 0; i < nCount; i++)
      apNew[i] = vCopies[size_t(i)].release();
  } else {
    nCount = 0;
  }
  DestroyRings();
  m_apRing = std::move(apNew);
  m_nRingCount = nCount;
}
