#include "4_ObjectModel/OzmStringAccessor.h"

#include "3_Collections/OzmString.h"
#include "5_ProxyInterface/OzmStringInterfaces.h"

namespace {

const OzmString_c *AsString(const void *pField)
{
  return static_cast<const OzmString_c *>(pField);
}

OzmString_c *AsString(void *pField)
{
  return static_cast<OzmString_c *>(pField);
}

class OzmStringAccessor_c final : public Ozm::KavraLib::IOzmString
{
public:
  bool IsCollection(const void *) const override { return false; }
  const void *Data(const void *pField) const override { return GetText(pField); }
  int32_t DataSize(const void *pField) const override
  {
    return pField ? (int32_t)AsString(pField)->GetSize() : 0;
  }
  void SetData(void *pField, const void *pText, int32_t nLength) const override
  {
    SetText(pField, static_cast<const char *>(pText), nLength);
  }

  const char *GetText(const void *pField) const override
  {
    return pField ? AsString(pField)->GetNonNullBuffer() : "";
  }
  const char16_t *GetTextW(const void *pField) const override
  {
    return pField ? AsString(pField)->GetNonNullBufferW() : u"";
  }
  void SetText(void *pField, const char *szText, int32_t nLength) const override
  {
    // Null text, "" and a negative length clear the string.
    if (pField) AsString(pField)->Assign(szText, (int)nLength);
  }
  void SetTextW(void *pField, const char16_t *wszText, int32_t nLength) const override
  {
    if (pField) AsString(pField)->Assign(wszText, (int)nLength);
  }
};

} // namespace

Ozm::KavraLib::IOzmString *OzmString_GetAccessor()
{
  static OzmStringAccessor_c s_oAccessor;
  return &s_oAccessor;
}
