// The value interfaces' tables of virtual operations are shared with the proxy library: every
// operation must stay in its slot. A pointer to a virtual member (Itanium ABI) holds 1 + the byte
// offset of its slot; the destructor takes slots 0 and 1.

#include "5_ProxyInterface/OzmValueInterfaces.h"

#include <gtest/gtest.h>

#include "common/OzmVTableSlot.h"

#include <cstdint>
#include <cstring>

#include "5_ProxyInterface/OzmKavraLibInterfaces.h"

using namespace Ozm::KavraLib;

namespace {

template <typename M> int64_t Slot(M pMember)
{
  const int nSlot = OzmTest::SlotOf(pMember);
  EXPECT_GE(nSlot, 0) << "not a virtual operation";
  return nSlot;
}

} // namespace

TEST(OzmValueInterfaces, OperationsKeepTheirSlots)
{
  static_assert(sizeof(SplineType) == 4);
  struct Case
  {
    int64_t nSlot;
    int64_t nExpected;
    const char *szName;
  };
  const Case aCases[] = {
      {Slot(&IDestructible::Destroy), 2, "IDestructible::Destroy"},
      {Slot(&IIntArray::Size), 3, "IIntArray::Size"},
      {Slot(&IIntArray::Data), 4, "IIntArray::Data"},
      {Slot(&IIntArray::SetData), 5, "IIntArray::SetData"},
      {Slot(&IIntArray::IsReadOnly), 6, "IIntArray::IsReadOnly"},
      {Slot(&IExtendedPolyline::Label), 7, "IExtendedPolyline::Label"},
      {Slot(&IExtendedPolyline::SetLabel), 8, "IExtendedPolyline::SetLabel"},
      {Slot(&IExtendedPolyline::IsClosed), 9, "IExtendedPolyline::IsClosed"},
      {Slot(&IExtendedPolyline::SetIsClosed), 10, "IExtendedPolyline::SetIsClosed"},
      {Slot(&IPolygon::VertexCount), 7, "IPolygon::VertexCount"},
      {Slot(&IPolygon::Vertices), 8, "IPolygon::Vertices"},
      {Slot(&IPolygon::HasHingeVertex), 9, "IPolygon::HasHingeVertex"},
      {Slot(&IPolygon::HingeVertex), 10, "IPolygon::HingeVertex"},
      {Slot(&IPolygon::HasExplicitTriangulation), 11, "IPolygon::HasExplicitTriangulation"},
      {Slot(&IPolygon::ExplicitTriangulationIndexCount), 12, "IPolygon::ExplicitTriangulationIndexCount"},
      {Slot(&IPolygon::ExplicitTriangulationIndex), 13, "IPolygon::ExplicitTriangulationIndex"},
      {Slot(&ISplineBase::Destroy), 2, "ISplineBase::Destroy"},
      {Slot(&ISplineBase::VertexIndex), 3, "ISplineBase::VertexIndex"},
      {Slot(&ISplineBase::VertexWeight), 4, "ISplineBase::VertexWeight"},
      {Slot(&ISplineBase::KnotVectorCount), 5, "ISplineBase::KnotVectorCount"},
      {Slot(&ISplineBase::KnotVector), 6, "ISplineBase::KnotVector"},
      {Slot(&ISplineBase::SetKnotVectorData), 7, "ISplineBase::SetKnotVectorData"},
      {Slot(&ISplineBase::IsReadOnly), 8, "ISplineBase::IsReadOnly"},
      {Slot(&ISplineBase::IsInterpolateEnds), 9, "ISplineBase::IsInterpolateEnds"},
      {Slot(&ISplineBase::SetInterpolateEnds), 10, "ISplineBase::SetInterpolateEnds"},
      {Slot(&ISplineBase::SplineType), 11, "ISplineBase::SplineType"},
      {Slot(&ISplineBase::SetSplineType), 12, "ISplineBase::SetSplineType"},
      {Slot(&ISplineCurve::VertexCount), 13, "ISplineCurve::VertexCount"},
      {Slot(&ISplineCurve::SetVertexData), 14, "ISplineCurve::SetVertexData"},
      {Slot(&ISplineCurve::IsClosed), 15, "ISplineCurve::IsClosed"},
      {Slot(&ISplineCurve::SetIsClosed), 16, "ISplineCurve::SetIsClosed"},
      {Slot(&ISplineCurve::Degree), 17, "ISplineCurve::Degree"},
      {Slot(&ISplineCurve::SetDegree), 18, "ISplineCurve::SetDegree"},
      {Slot(&ISplineSurface::VertexCountU), 13, "ISplineSurface::VertexCountU"},
      {Slot(&ISplineSurface::VertexCountV), 14, "ISplineSurface::VertexCountV"},
      {Slot(&ISplineSurface::SetVertexData), 15, "ISplineSurface::SetVertexData"},
      {Slot(&ISplineSurface::IsClosedU), 16, "ISplineSurface::IsClosedU"},
      {Slot(&ISplineSurface::SetIsClosedU), 17, "ISplineSurface::SetIsClosedU"},
      {Slot(&ISplineSurface::IsClosedV), 18, "ISplineSurface::IsClosedV"},
      {Slot(&ISplineSurface::SetIsClosedV), 19, "ISplineSurface::SetIsClosedV"},
      {Slot(&ISplineSurface::DegreeU), 20, "ISplineSurface::DegreeU"},
      {Slot(&ISplineSurface::SetDegreeU), 21, "ISplineSurface::SetDegreeU"},
      {Slot(&ISplineSurface::DegreeV), 22, "ISplineSurface::DegreeV"},
      {Slot(&ISplineSurface::SetDegreeV), 23, "ISplineSurface::SetDegreeV"},
  };
  for (const Case &c : aCases)
    EXPECT_EQ(c.nSlot, c.nExpected) << c.szName;
}
