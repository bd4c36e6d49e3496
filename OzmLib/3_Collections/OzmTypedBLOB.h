#pragma once
// A BLOB that tells readers of the BLOB interface (the proxy library) how to read its bytes: it
// reports a fixed element format and component count and is otherwise a plain OzmBLOB_c.

#include <cstdint>

#include "3_Collections/OzmBLOB.h"

// Element format codes shared with the proxy library through ProxyBLOB::GetFormat.
enum OzmBLOBFormat_e : int32_t
{
  eOzmBLOBFormatU8 = 0,
  eOzmBLOBFormatU16 = 1,
  eOzmBLOBFormatU32 = 2,
  eOzmBLOBFormatU64 = 3,
  eOzmBLOBFormatN64 = 7,
  eOzmBLOBFormatR32 = 8,
  eOzmBLOBFormatR64 = 9,
  eOzmBLOBFormatBit = 10,
};

template <int32_t FORMAT, int32_t COMPONENTS> class OzmTypedBLOB_tc : public OzmBLOB_c
{
  static_assert(COMPONENTS > 0);

public:
  using OzmBLOB_c::OzmBLOB_c;

  bool GetFormat(int32_t &eElementType, int32_t &nComponentCount) const override
  {
    eElementType = FORMAT;
    nComponentCount = COMPONENTS;
    return true;
  }
  // Either output may be null.
  bool GetFormat(int32_t *peElementType, int32_t *pnComponentCount) const
  {
    if (peElementType) *peElementType = FORMAT;
    if (pnComponentCount) *pnComponentCount = COMPONENTS;
    return true;
  }
};

// Bitmap pixels (0xAARRGGBB) and 64-bit histogram bins; their code lives in OzmTypedBLOB.cpp.
extern template class OzmTypedBLOB_tc<eOzmBLOBFormatU32, 1>;
extern template class OzmTypedBLOB_tc<eOzmBLOBFormatN64, 1>;
