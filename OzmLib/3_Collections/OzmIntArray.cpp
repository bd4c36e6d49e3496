#include "3_Collections/OzmIntArray.h"

#include <cstring>

#include "2_Misc/OzmDebug.h"

namespace {

const char *const kSource = "3_Collections\\OzmIntArray";

} // namespace

OzmIntArray::OzmIntArray() : m_cBLOB("OzmIntArray", eOzmBLOBManaged) {}

OzmIntArray::OzmIntArray(int64_t nCount, const int32_t *pnValues) : OzmIntArray()
{
  SetData(nCount, pnValues);
}

OzmIntArray::OzmIntArray(const Ozm::KavraLib::IIntArray &rOther) : OzmIntArray()
{
  Assign(rOther);
}

OzmIntArray::OzmIntArray(const OzmIntArray &rOther) : IIntArray(rOther), m_cBLOB(rOther.m_cBLOB) {}

OzmIntArray &OzmIntArray::operator=(const OzmIntArray &rOther)
{
  m_cBLOB.Assign(rOther.m_cBLOB);
  return *this;
}

OzmIntArray::~OzmIntArray() = default;

void OzmIntArray::Destroy()
{
  delete this;
}

int64_t OzmIntArray::Size() const
{
  return m_cBLOB.GetSize() / (int64_t)sizeof(int32_t);
}

const int32_t *OzmIntArray::Data() const
{
  return m_cBLOB.IsEmpty() ? nullptr : static_cast<const int32_t *>(m_cBLOB.GetBuffer());
}

void OzmIntArray::SetData(int64_t nCount, const int32_t *pnValues)
{
  m_cBLOB.Clear();
  if (nCount <= 0) return;
  if (nCount > INT64_MAX / (int64_t)sizeof(int32_t))
    OzmDebug_CheckFailed(OZM_KIND_OUT_OF_MEMORY, kSource, __LINE__, "",
                         OzmDebug_FormatMessage("%lld integers do not fit in a BLOB", (long long)nCount));
  OZM_ASSERT(pnValues, kSource);
  const int64_t nBytes = nCount * (int64_t)sizeof(int32_t);
  m_cBLOB.Allocate(nBytes);
  memcpy(m_cBLOB.LockBuffer("OzmIntArray::SetData"), pnValues, (size_t)nBytes);
  m_cBLOB.SetSize(nBytes);
  m_cBLOB.UnlockBuffer();
}

void OzmIntArray::Assign(const Ozm::KavraLib::IIntArray &rOther)
{
  if (const OzmIntArray *pOther = dynamic_cast<const OzmIntArray *>(&rOther)) {
    if (pOther->m_cBLOB.IsEmpty()) {
      m_cBLOB.Clear();
      return;
    }
    const OzmBLOB_c cSource(pOther->m_cBLOB); // keeps the bytes alive while this array is rewritten
    OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
    SetData(cSource.GetSize() / (int64_t)sizeof(int32_t),
            static_cast<const int32_t *>(cSource.GetPinnedBuffer(lcPins)));
    return;
  }
  SetData(rOther.Size(), rOther.Data());
}
