#include "3_Collections/OzmPolyline.h"

OzmPolyline_c::OzmPolyline_c(const Ozm::KavraLib::IExtendedPolyline &rOther)
{
  *this = rOther;
}

OzmPolyline_c::OzmPolyline_c(const OzmPolyline_c &rOther) : IExtendedPolyline()
{
  *this = static_cast<const Ozm::KavraLib::IExtendedPolyline &>(rOther);
}

OzmPolyline_c &OzmPolyline_c::operator=(const OzmPolyline_c &rOther)
{
  return *this = static_cast<const Ozm::KavraLib::IExtendedPolyline &>(rOther);
}

OzmPolyline_c &OzmPolyline_c::operator=(const Ozm::KavraLib::IExtendedPolyline &rOther)
{
  if (&rOther == this) return *this;
  SetData(rOther.Size(), rOther.Data());
  SetLabel(rOther.Label());
  SetIsClosed(rOther.IsClosed());
  return *this;
}

OzmPolyline_c::~OzmPolyline_c() = default;

void OzmPolyline_c::Destroy()
{
  delete this;
}

void OzmPolyline_c::SetData(int64_t nCount, const int32_t *pnValues)
{
  m_aValues.Assign(nCount, pnValues);
}

void OzmPolyline_c::SetLabel(const char *szLabel)
{
  if (!szLabel || !*szLabel) {
    m_sLabel.Clear();
    return;
  }
  const OzmString_c sLabel(szLabel); // the text may lie in this label's own block
  m_sLabel = sLabel;
}

void OzmLabeledPolyline_OnCopySubObject(void *pDestinationMember, const void *pSourceMember)
{
  *static_cast<OzmPolyline_c *>(pDestinationMember) = *static_cast<const OzmPolyline_c *>(pSourceMember);
}
