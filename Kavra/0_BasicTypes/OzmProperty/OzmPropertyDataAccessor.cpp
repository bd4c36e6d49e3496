#include "0_BasicTypes/OzmProperty/OzmPropertyDataAccessor.h"

#include "0_BasicTypes/OzmProperty/OzmPropertyData.h"
#include "2_Misc/OzmDebug.h"
#include "3_Collections/OzmBLOBData.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace {

const char *const c_szSource = "0_BasicTypes\\OzmProperty\\OzmPropertyDataAccessor";

template <typename T>
double ReadInteger(const OzmPropertyDataAccessor_c *p, int32_t nIndex, int32_t *pisUndefined)
{
  const T v = static_cast<const T *>(p->pData)[nIndex];
  T u;
  memcpy(&u, &p->uUndefinedBits, sizeof(T));
  *pisUndefined = v == u ? 1 : 0;
  return (double)v;
}

// Into the type's range, truncated toward zero; NaN stores the undefined value. (Mapping through
// (x - min) / (max - min) and back loses the low bits of 64-bit values; in-range values go directly.)
template <typename T> void WriteInteger(const OzmPropertyDataAccessor_c *p, int32_t nIndex, double rValue)
{
  T *pOut = static_cast<T *>(p->pData) + nIndex;
  if (std::isnan(rValue)) {
    memcpy(pOut, &p->uUndefinedBits, sizeof(T));
    return;
  }
  // 2^63 and 2^64 are exact doubles: at or above the top bound the maximum is stored.
  const double rTop =
      std::is_signed_v<T> ? std::ldexp(1.0, 8 * (int)sizeof(T) - 1) : std::ldexp(1.0, 8 * (int)sizeof(T));
  const double rBottom = std::is_signed_v<T> ? -rTop : 0.0;
  if (rValue >= rTop)
    *pOut = std::numeric_limits<T>::max();
  else if (rValue <= rBottom)
    *pOut = std::numeric_limits<T>::min();
  else
    *pOut = (T)std::trunc(rValue);
}

template <typename T> void CopyUndefined(const OzmPropertyDataAccessor_c *p, int32_t nIndex)
{
  memcpy(static_cast<T *>(p->pData) + nIndex, &p->uUndefinedBits, sizeof(T));
}

template <typename T>
double ReadReal(const OzmPropertyDataAccessor_c *p, int32_t nIndex, int32_t *pisUndefined)
{
  const T v = static_cast<const T *>(p->pData)[nIndex];
  *pisUndefined = v == (T)p->rUndefined ? 1 : 0;
  return (double)v;
}

template <typename T> void WriteReal(const OzmPropertyDataAccessor_c *p, int32_t nIndex, double rValue)
{
  static_cast<T *>(p->pData)[nIndex] = (T)rValue;
}

double ReadBit(const OzmPropertyDataAccessor_c *p, int32_t nIndex, int32_t *)
{
  return (static_cast<const uint8_t *>(p->pData)[nIndex >> 3] >> (nIndex & 7)) & 1 ? 1.0 : 0.0;
}

void WriteBit(const OzmPropertyDataAccessor_c *p, int32_t nIndex, double rValue)
{
  uint8_t &r = static_cast<uint8_t *>(p->pData)[nIndex >> 3];
  const uint8_t uMask = (uint8_t)(1u << (nIndex & 7));
  // A NaN counts as not 0.
  r = rValue != 0.0 ? (uint8_t)(r | uMask) : (uint8_t)(r & ~uMask);
}

void ClearBit(const OzmPropertyDataAccessor_c *p, int32_t nIndex)
{
  WriteBit(p, nIndex, 0.0);
}

template <typename T> void SelectInteger(OzmPropertyDataAccessor_c *p, T uUndefined)
{
  p->pfnGetValue = &ReadInteger<T>;
  p->pfnSetValue = &WriteInteger<T>;
  p->pfnSetUndefined = &CopyUndefined<T>;
  p->uUndefinedBits = 0;
  memcpy(&p->uUndefinedBits, &uUndefined, sizeof(T));
  p->rUndefined = (double)uUndefined;
  p->uElementByteSize = sizeof(T);
  p->uSpan = sizeof(T) == 8 ? ~0ull : (1ull << (8 * sizeof(T))) - 1;
  if constexpr (std::is_signed_v<T>) {
    p->nLow = (int64_t)std::numeric_limits<T>::min();
    p->nHigh = (int64_t)std::numeric_limits<T>::max();
  } else {
    p->nLow = 0;
    p->nHigh = 0;
  }
}

} // namespace

OzmPropertyDataAccessor_c::OzmPropertyDataAccessor_c(OzmPropertyData_c *pcData, OzmBLOBDataPinList &rPinList)
{
  AttachInLockList(pcData, rPinList);
  isConstructedLocked = true;
}

OzmPropertyDataAccessor_c::OzmPropertyDataAccessor_c(OzmPropertyData_c *pcData)
{
  AttachOwningLock(pcData);
  isConstructedLocked = true;
}

OzmPropertyDataAccessor_c::~OzmPropertyDataAccessor_c()
{
  if (isConstructedLocked && isAttached) Release();
}

void OzmPropertyDataAccessor_c::AttachInLockList(OzmPropertyData_c *pcData, OzmBLOBDataPinList &rPinList)
{
  pcRecord = pcData;
  isAttached = true;
  isOwnsLock = false;
  pData = const_cast<void *>(OzmPropertyData_c::LockData(pcData, rPinList));
  Init();
  pfnSetValue = nullptr;
  pfnSetUndefined = nullptr;
}

void OzmPropertyDataAccessor_c::AttachOwningLock(OzmPropertyData_c *pcData)
{
  pcRecord = pcData;
  isAttached = true;
  pData = pcData->GetList().GetBLOB().LockBuffer("0_BasicTypes\\OzmProperty\\OzmPropertyDataAccessor");
  isOwnsLock = true;
  Init();
}

void OzmPropertyDataAccessor_c::Release()
{
  isAttached = false;
  if (!isOwnsLock) return;
  pcRecord->GetList().GetBLOB().UnlockBuffer();
  pcRecord->SetValueRangesValid(false);
  isOwnsLock = false;
}

void OzmPropertyDataAccessor_c::Init()
{
  nElementCount = pcRecord->GetCount();
  nComponentCount = pcRecord->GetComponentCount();
  nValueCount = nElementCount * nComponentCount;
  const OzmPropertyDataUndefinedValues_s &u = pcRecord->GetUndefinedValues();
  nLow = nHigh = 0;
  uSpan = 0;
  switch (pcRecord->GetType()) {
  case eOzmPropertyTypeUInt8:
    SelectInteger<uint8_t>(this, u.uU8);
    break;
  case eOzmPropertyTypeUInt16:
    SelectInteger<uint16_t>(this, u.uU16);
    break;
  case eOzmPropertyTypeUInt32:
    SelectInteger<uint32_t>(this, u.uU32);
    break;
  case eOzmPropertyTypeUInt64:
    SelectInteger<uint64_t>(this, u.uU64);
    break;
  case eOzmPropertyTypeInt8:
    SelectInteger<int8_t>(this, u.nN8);
    break;
  case eOzmPropertyTypeInt16:
    SelectInteger<int16_t>(this, u.nN16);
    break;
  case eOzmPropertyTypeInt32:
    SelectInteger<int32_t>(this, u.nN32);
    break;
  case eOzmPropertyTypeInt64:
    SelectInteger<int64_t>(this, u.iN64);
    break;
  case eOzmPropertyTypeFloat:
    pfnGetValue = &ReadReal<float>;
    pfnSetValue = &WriteReal<float>;
    pfnSetUndefined = &CopyUndefined<float>;
    memcpy(&uUndefinedBits, &u.rR32, sizeof(float));
    rUndefined = u.rR32;
    uElementByteSize = 4;
    break;
  case eOzmPropertyTypeDouble:
    pfnGetValue = &ReadReal<double>;
    pfnSetValue = &WriteReal<double>;
    pfnSetUndefined = &CopyUndefined<double>;
    memcpy(&uUndefinedBits, &u.rR64, sizeof(double));
    rUndefined = u.rR64;
    uElementByteSize = 8;
    break;
  case eOzmPropertyTypeBool:
    pfnGetValue = &ReadBit;
    pfnSetValue = &WriteBit;
    pfnSetUndefined = &ClearBit;
    uUndefinedBits = 0;
    rUndefined = 0.0;
    uElementByteSize = 0;
    break;
  default:
    OzmDebug_TerminateApplication("Error occured", c_szSource, __LINE__, "",
                                  "unsupported property type in OzmPropertyDataAccessor_c::Init()");
  }
}

void OzmPropertyDataAccessor_c::GetElementAsDoubles(int32_t nElement, double *prOut,
                                                    int32_t *pisUndefined) const
{
  *pisUndefined = 0;
  for (int32_t c = 0; c < nComponentCount; ++c) {
    prOut[c] = GetValue(nElement * nComponentCount + c, pisUndefined);
    if (*pisUndefined) {
      const double r = prOut[c];
      prOut[0] = prOut[1] = prOut[2] = prOut[3] = r;
      return;
    }
  }
}

int32_t OzmPropertyDataAccessor_c::SetElementFromDoubles(int32_t nElement, const double *prValues) const
{
  for (int32_t c = 0; c < nComponentCount; ++c)
    SetValue(nElement * nComponentCount + c, prValues[c]);
  return nComponentCount;
}

int64_t OzmPropertyDataAccessor_c::GetAllocatedBytes() const
{
  return pcRecord ? pcRecord->GetList().GetBLOB().GetAllocatedSize() : 0;
}

void OzmPropertyDataAccessor_c::CopyFrom(const OzmPropertyDataAccessor_c &rSource) const
{
  // Undefined values compared as doubles: a NaN marker never matches, so those go value by value.
  if (pcRecord->GetType() == rSource.pcRecord->GetType() &&
      pcRecord->GetUndefinedValueAsDouble() == rSource.pcRecord->GetUndefinedValueAsDouble()) {
    const int64_t n =
        GetAllocatedBytes() < rSource.GetAllocatedBytes() ? GetAllocatedBytes() : rSource.GetAllocatedBytes();
    if (n > 0 && pData && rSource.pData) memcpy(pData, rSource.pData, (size_t)n);
    return;
  }
  for (int32_t i = 0; i < nValueCount; ++i) {
    int32_t isUndefined = 0;
    const double r = rSource.GetValue(i, &isUndefined);
    if (isUndefined)
      SetUndefined(i);
    else
      SetValue(i, r);
  }
}

void OzmPropertyDataAccessor_c::FillUndefined() const
{
  if (pData) pcRecord->FillUndefinedValues(pData, nElementCount);
}

void OzmPropertyDataAccessor_c::FillBytes(uint8_t uByte) const
{
  if (pData) memset(pData, uByte, (size_t)GetAllocatedBytes());
}

void OzmPropertyDataAccessor_c::InvertBits() const
{
  if (!pData || nElementCount == 0) return;
  uint8_t *p = static_cast<uint8_t *>(pData);
  const int64_t n = GetAllocatedBytes();
  for (int64_t i = 0; i < n; ++i)
    p[i] = (uint8_t)~p[i];
}
