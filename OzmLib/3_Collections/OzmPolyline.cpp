#include "3_Collections/OzmPolyline.h"

#include "4_ObjectModel/OzmObjType.h"

namespace {

uint16_t g_uLabeledPolylineTypeID = 0;

} // namespace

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

void OzmLabeledPolyline_RegisterTypes()
{
  g_uLabeledPolylineTypeID =
      OzmObjType_Register("OzmLabeledPolyline", "OzmSubObject", sizeof(OzmPolyline_c), "OzmPolyline",
                          "OzmPolylines", "An array of 32-bit integers and some fluff", nullptr, nullptr);
}

void OzmLabeledPolyline_UnregisterTypes()
{
  if (g_uLabeledPolylineTypeID) OzmObjType_Unregister(&g_uLabeledPolylineTypeID, 0);
}

uint16_t OzmLabeledPolyline_GetTypeID()
{
  return g_uLabeledPolylineTypeID;
}

void OzmLabeledPolyline_OnCopySubObject(void *pDestinationMember, const void *pSourceMember)
{
  *static_cast<OzmPolyline_c *>(pDestinationMember) = *static_cast<const OzmPolyline_c *>(pSourceMember);
}
