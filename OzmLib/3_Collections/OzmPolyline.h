#pragma once
// The labeled polyline value: vertex indices with a label and a closed flag. Shapes hand it to
// clients and take it back as Ozm::KavraLib::IExtendedPolyline; the shape element class derives from
// it. The object model registers it as the sub-object value type "OzmLabeledPolyline"
// (4_ObjectModel/OzmBaseLibraryTypes.h).

#include <cstdint>

#include "3_Collections/OzmString.h"
#include "3_Collections/OzmValueArray.h"
#include "5_ProxyInterface/OzmValueInterfaces.h"

class OzmPolyline_c : public Ozm::KavraLib::IExtendedPolyline
{
public:
  OzmPolyline_c() = default;
  // Both read everything through the source's interface: data, label, closed flag.
  OzmPolyline_c(const Ozm::KavraLib::IExtendedPolyline &rOther);
  OzmPolyline_c(const OzmPolyline_c &rOther);
  OzmPolyline_c &operator=(const Ozm::KavraLib::IExtendedPolyline &rOther);
  OzmPolyline_c &operator=(const OzmPolyline_c &rOther);
  ~OzmPolyline_c() override;

  // Ozm::KavraLib::IIntArray
  void Destroy() override;
  int64_t Size() const override { return m_aValues.GetCount(); }
  const int32_t *Data() const override { return m_aValues.Get(); }
  void SetData(int64_t nCount, const int32_t *pnValues) override; // a count of 0 or less empties
  bool IsReadOnly() const override { return false; }

  // Ozm::KavraLib::IExtendedPolyline
  const char *Label() const override { return m_sLabel.GetNonNullBuffer(); }
  void SetLabel(const char *szLabel) override;
  bool IsClosed() const override { return m_isClosed != 0; }
  void SetIsClosed(bool isClosed) override { m_isClosed = isClosed ? 1 : 0; }

private:
  int32_t m_isClosed = 0;
  OzmValueArray_tc<int32_t> m_aValues;
  OzmString_c m_sLabel;
};

// Body of the type's "CopySubObject" handler: assigns the destination member from the source member.
void OzmLabeledPolyline_OnCopySubObject(void *pDestinationMember, const void *pSourceMember);
