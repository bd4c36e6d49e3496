#include "0_BasicTypes/OzmProperty/OzmPropertyData.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <omp.h>
#include <type_traits>

#include "0_BasicTypes/OzmProperty/OzmProperty.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmHash.h"
#include "2_Misc/OzmMem.h"
#include "4_ObjectModel/OzmEnumValue.h"
#include "4_ObjectModel/OzmObjCategory.h"
#include "4_ObjectModel/OzmObjType.h"

// Field offsets of the record for member registration: single inheritance, laid out predictably.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559,
              "doubles beyond the float range are stored as infinities");

namespace {

const char *const kSource = "0_BasicTypes\\OzmProperty\\OzmPropertyData";

constexpr int32_t kBits[kOzmPropertyTypeCount] = {8, 16, 32, 64, 8, 16, 32, 64, 32, 64, 1};

bool IsKnownType(int32_t eType)
{
  return eType >= 0 && eType < kOzmPropertyTypeCount;
}

// ---------------------------------------------------------------------------------------------------
// Per-type fields of the undefined-values and value-ranges blocks

template <typename T> struct Fields;

#define OZM_PROPERTY_FIELDS(T, UNDEFINED, MIN, MAX)                                                          \
  template <> struct Fields<T>                                                                               \
  {                                                                                                          \
    static T &Undefined(OzmPropertyDataUndefinedValues_s &r) { return r.UNDEFINED; }                         \
    static T Undefined(const OzmPropertyDataUndefinedValues_s &r) { return r.UNDEFINED; }                    \
    static T *Min(OzmPropertyDataValueRanges_s &r) { return r.MIN; }                                         \
    static T *Max(OzmPropertyDataValueRanges_s &r) { return r.MAX; }                                         \
    static const T *Min(const OzmPropertyDataValueRanges_s &r) { return r.MIN; }                             \
    static const T *Max(const OzmPropertyDataValueRanges_s &r) { return r.MAX; }                             \
  };
OZM_PROPERTY_FIELDS(double, rR64, arMinR64, arMaxR64)
OZM_PROPERTY_FIELDS(float, rR32, arMinR32, arMaxR32)
OZM_PROPERTY_FIELDS(int64_t, iN64, aiMinN64, aiMaxN64)
OZM_PROPERTY_FIELDS(int32_t, nN32, anMinN32, anMaxN32)
OZM_PROPERTY_FIELDS(int16_t, nN16, anMinN16, anMaxN16)
OZM_PROPERTY_FIELDS(int8_t, nN8, anMinN8, anMaxN8)
OZM_PROPERTY_FIELDS(uint64_t, uU64, auMinU64, auMaxU64)
OZM_PROPERTY_FIELDS(uint32_t, uU32, auMinU32, auMaxU32)
OZM_PROPERTY_FIELDS(uint16_t, uU16, auMinU16, auMaxU16)
OZM_PROPERTY_FIELDS(uint8_t, uU8, auMinU8, auMaxU8)
#undef OZM_PROPERTY_FIELDS

// Calls f with a value of the C++ type of an element type (Bool excluded); answers false for Bool and
// unknown types without calling.
template <typename F> __attribute__((always_inline)) inline bool WithValueType(int32_t eType, F &&f)
{
  switch (eType) {
  case eOzmPropertyTypeUInt8:
    f(uint8_t());
    return true;
  case eOzmPropertyTypeUInt16:
    f(uint16_t());
    return true;
  case eOzmPropertyTypeUInt32:
    f(uint32_t());
    return true;
  case eOzmPropertyTypeUInt64:
    f(uint64_t());
    return true;
  case eOzmPropertyTypeInt8:
    f(int8_t());
    return true;
  case eOzmPropertyTypeInt16:
    f(int16_t());
    return true;
  case eOzmPropertyTypeInt32:
    f(int32_t());
    return true;
  case eOzmPropertyTypeInt64:
    f(int64_t());
    return true;
  case eOzmPropertyTypeFloat:
    f(float());
    return true;
  case eOzmPropertyTypeDouble:
    f(double());
    return true;
  default:
    return false;
  }
}

// Every type with a marker, in the order of the blocks.
template <typename F> void ForEachValueType(F &&f)
{
  f(double());
  f(float());
  f(int64_t());
  f(int32_t());
  f(int16_t());
  f(int8_t());
  f(uint64_t());
  f(uint32_t());
  f(uint16_t());
  f(uint8_t());
}

// Conversion of a double into a stored value of type T. Clamping to the type's range and truncation toward
// zero is what the representable-range formulas amount to for the types' own ranges; doing it directly
// keeps integers exact (the formulas lose the low bits of 64-bit values and can land one below an integer
// of the smaller types). tUndefined is the result for NaN into an integer type.
template <typename T> inline T FromR64(double x, T tUndefined)
{
  if constexpr (std::is_floating_point_v<T>) {
    return (T)x; // beyond the float range: an infinity (IEEE)
  } else if constexpr (std::is_same_v<T, int64_t>) {
    if (x != x) return tUndefined;
    if (x >= -0x1p63 && x < 0x1p63) return (int64_t)x;
    return std::numeric_limits<int64_t>::min(); // outside the range, 2^63 itself included
  } else if constexpr (std::is_same_v<T, uint64_t>) {
    if (x != x) return tUndefined;
    if (x <= 0.0) return 0;
    if (x >= 0x1p64) return std::numeric_limits<uint64_t>::max();
    return (uint64_t)x;
  } else {
    constexpr double rLow = (double)std::numeric_limits<T>::min();
    constexpr double rHigh = (double)std::numeric_limits<T>::max();
    if (x != x) return tUndefined;
    if (x <= rLow) return std::numeric_limits<T>::min();
    if (x >= rHigh) return std::numeric_limits<T>::max();
    return (T)x;
  }
}

template <typename T> inline void Store(void *pData, int64_t nIndex, double rValue, T tUndefined)
{
  static_cast<T *>(pData)[nIndex] = FromR64<T>(rValue, tUndefined);
}

template <typename T> inline double Load(const void *pData, int64_t nIndex, bool *pisUndefined, T tUndefined)
{
  const T v = static_cast<const T *>(pData)[nIndex];
  *pisUndefined = v == tUndefined; // floats numerically: a NaN is never "no value"
  return (double)v;
}

[[noreturn]] void FailUnknownType(int nLine)
{
  OzmDebug_CheckFailed(OZM_KIND_ERROR, kSource, nLine, "",
                       "OzmPropertyData_c::GetValueR64(): Not implemented!");
}

// One value of a type, inlined into the value operations: a branch on the type, no call per value.
__attribute__((always_inline)) inline void StoreValue(int32_t eType, void *pData, int64_t nIndex,
                                                      double rValue,
                                                      const OzmPropertyDataUndefinedValues_s &u)
{
  switch (eType) {
  case eOzmPropertyTypeUInt8:
    return Store<uint8_t>(pData, nIndex, rValue, u.uU8);
  case eOzmPropertyTypeUInt16:
    return Store<uint16_t>(pData, nIndex, rValue, u.uU16);
  case eOzmPropertyTypeUInt32:
    return Store<uint32_t>(pData, nIndex, rValue, u.uU32);
  case eOzmPropertyTypeUInt64:
    return Store<uint64_t>(pData, nIndex, rValue, u.uU64);
  case eOzmPropertyTypeInt8:
    return Store<int8_t>(pData, nIndex, rValue, u.nN8);
  case eOzmPropertyTypeInt16:
    return Store<int16_t>(pData, nIndex, rValue, u.nN16);
  case eOzmPropertyTypeInt32:
    return Store<int32_t>(pData, nIndex, rValue, u.nN32);
  case eOzmPropertyTypeInt64:
    return Store<int64_t>(pData, nIndex, rValue, u.iN64);
  case eOzmPropertyTypeFloat:
    return Store<float>(pData, nIndex, rValue, u.rR32);
  case eOzmPropertyTypeDouble:
    return Store<double>(pData, nIndex, rValue, u.rR64);
  case eOzmPropertyTypeBool:
    return OzmGrowingListBool_c::SetBit(pData, nIndex, rValue == 1.0);
  default:
    FailUnknownType(__LINE__);
  }
}

__attribute__((always_inline)) inline double LoadValue(int32_t eType, const void *pData, int64_t nIndex,
                                                       bool *pisUndefined,
                                                       const OzmPropertyDataUndefinedValues_s &u)
{
  switch (eType) {
  case eOzmPropertyTypeUInt8:
    return Load<uint8_t>(pData, nIndex, pisUndefined, u.uU8);
  case eOzmPropertyTypeUInt16:
    return Load<uint16_t>(pData, nIndex, pisUndefined, u.uU16);
  case eOzmPropertyTypeUInt32:
    return Load<uint32_t>(pData, nIndex, pisUndefined, u.uU32);
  case eOzmPropertyTypeUInt64:
    return Load<uint64_t>(pData, nIndex, pisUndefined, u.uU64);
  case eOzmPropertyTypeInt8:
    return Load<int8_t>(pData, nIndex, pisUndefined, u.nN8);
  case eOzmPropertyTypeInt16:
    return Load<int16_t>(pData, nIndex, pisUndefined, u.nN16);
  case eOzmPropertyTypeInt32:
    return Load<int32_t>(pData, nIndex, pisUndefined, u.nN32);
  case eOzmPropertyTypeInt64:
    return Load<int64_t>(pData, nIndex, pisUndefined, u.iN64);
  case eOzmPropertyTypeFloat:
    return Load<float>(pData, nIndex, pisUndefined, u.rR32);
  case eOzmPropertyTypeDouble:
    return Load<double>(pData, nIndex, pisUndefined, u.rR64);
  case eOzmPropertyTypeBool:
    *pisUndefined = false; // Bool has no marker
    return OzmGrowingListBool_c::TestBit(pData, nIndex) ? 1.0 : 0.0;
  default:
    FailUnknownType(__LINE__);
  }
}

// ---------------------------------------------------------------------------------------------------
// Bits

void WriteBits(uint8_t *puData, int64_t nFirst, int64_t nCount, bool isSet)
{
  int64_t i = nFirst;
  const int64_t nEnd = nFirst + nCount;
  for (; i < nEnd && (i & 7); ++i)
    OzmGrowingListBool_c::SetBit(puData, i, isSet);
  const int64_t nWhole = (nEnd - i) >> 3;
  if (nWhole > 0) {
    memset(puData + (i >> 3), isSet ? 0xff : 0, (size_t)nWhole);
    i += nWhole << 3;
  }
  for (; i < nEnd; ++i)
    OzmGrowingListBool_c::SetBit(puData, i, isSet);
}

// ---------------------------------------------------------------------------------------------------
// Typed kernels

template <typename T> void FillRun(T *p, int64_t n, T v)
{
#pragma omp simd
  for (int64_t i = 0; i < n; ++i)
    p[i] = v;
}

// Parallel above the threshold; the threads write disjoint values.
template <typename T> void FillRunParallel(T *p, int64_t n, T v)
{
  if (n <= OzmPropertyData_c::c_nParallelFillThreshold) return FillRun(p, n, v);
#pragma omp parallel for simd schedule(static)
  for (int64_t i = 0; i < n; ++i)
    p[i] = v;
}

template <typename T> void RemapRunParallel(T *p, int64_t n, T tOld, T tNew)
{
  if (n <= OzmPropertyData_c::c_nParallelFillThreshold) {
#pragma omp simd
    for (int64_t i = 0; i < n; ++i)
      p[i] = p[i] == tOld ? tNew : p[i];
    return;
  }
#pragma omp parallel for simd schedule(static)
  for (int64_t i = 0; i < n; ++i)
    p[i] = p[i] == tOld ? tNew : p[i];
}

// Values that count toward a range: not the marker and, for floats, not NaN (a NaN would freeze a range).
template <typename T> inline bool IsRanged(T v, T tUndefined)
{
  if constexpr (std::is_floating_point_v<T>)
    return (v == v) & (v != tUndefined);
  else
    return v != tUndefined;
}

template <typename T> constexpr T RangeStart()
{
  if constexpr (std::is_floating_point_v<T>)
    return std::numeric_limits<T>::infinity();
  else
    return std::numeric_limits<T>::max();
}
template <typename T> constexpr T RangeStartMax()
{
  if constexpr (std::is_floating_point_v<T>)
    return -std::numeric_limits<T>::infinity();
  else
    return std::numeric_limits<T>::lowest();
}

// Minimum and maximum of the ranged values of each component; a component without one ends with
// minimum > maximum.
template <typename T, int C> void ScanRanges(const T *p, int64_t nElements, T tUndefined, T *pMin, T *pMax)
{
  // Lanes of a block a multiple of C values wide, lane j tracking component j mod C: one contiguous loop
  // whatever the component count, which the compiler vectorises.
  constexpr int B = C == 3 ? 24 : 16;
  T atMin[B], atMax[B];
  for (int j = 0; j < B; ++j) {
    atMin[j] = RangeStart<T>();
    atMax[j] = RangeStartMax<T>();
  }
  const int64_t nValues = nElements * C;
  int64_t i = 0;
  for (; i + B <= nValues; i += B) {
#pragma omp simd
    for (int j = 0; j < B; ++j) {
      const T v = p[i + j];
      const bool isRanged = IsRanged(v, tUndefined);
      atMin[j] = (isRanged & (v < atMin[j])) ? v : atMin[j];
      atMax[j] = (isRanged & (v > atMax[j])) ? v : atMax[j];
    }
  }
  for (int j = 0; i < nValues; ++i, ++j) {
    const T v = p[i];
    const bool isRanged = IsRanged(v, tUndefined);
    atMin[j] = (isRanged & (v < atMin[j])) ? v : atMin[j];
    atMax[j] = (isRanged & (v > atMax[j])) ? v : atMax[j];
  }
  for (int c = 0; c < C; ++c) {
    pMin[c] = RangeStart<T>();
    pMax[c] = RangeStartMax<T>();
  }
  for (int j = 0; j < B; ++j) {
    const int c = j % C;
    pMin[c] = atMin[j] < pMin[c] ? atMin[j] : pMin[c];
    pMax[c] = atMax[j] > pMax[c] ? atMax[j] : pMax[c];
  }
}

template <typename T, int C> void ScanRangesOf(const T *p, int64_t nElements, T tUndefined, T *pMin, T *pMax)
{
  // Large arrays are split among the OpenMP threads, each scanning a contiguous block; the blocks' ranges
  // are merged after. A block without a ranged value keeps minimum > maximum and changes nothing.
  constexpr int64_t c_nParallelScanValues = 1 << 16;
  if (nElements * C <= c_nParallelScanValues) return ScanRanges<T, C>(p, nElements, tUndefined, pMin, pMax);
  for (int c = 0; c < C; ++c) {
    pMin[c] = RangeStart<T>();
    pMax[c] = RangeStartMax<T>();
  }
#pragma omp parallel
  {
    const int64_t nThreads = omp_get_num_threads(), nThread = omp_get_thread_num();
    const int64_t nBegin = nElements * nThread / nThreads, nEnd = nElements * (nThread + 1) / nThreads;
    T atMin[4], atMax[4];
    ScanRanges<T, C>(p + nBegin * C, nEnd - nBegin, tUndefined, atMin, atMax);
#pragma omp critical(OzmPropertyData_ScanRanges)
    for (int c = 0; c < C; ++c) {
      pMin[c] = atMin[c] < pMin[c] ? atMin[c] : pMin[c];
      pMax[c] = atMax[c] > pMax[c] ? atMax[c] : pMax[c];
    }
  }
}

template <typename T>
void ScanRangesInto(const void *pData, int64_t nElements, int32_t nComponents,
                    const OzmPropertyDataUndefinedValues_s &rUndefined, OzmPropertyDataValueRanges_s &rRanges)
{
  const T *p = static_cast<const T *>(pData);
  const T tUndefined = Fields<T>::Undefined(rUndefined);
  T atMin[4], atMax[4];
  switch (nComponents) {
  case 1:
    ScanRangesOf<T, 1>(p, nElements, tUndefined, atMin, atMax);
    break;
  case 2:
    ScanRangesOf<T, 2>(p, nElements, tUndefined, atMin, atMax);
    break;
  case 3:
    ScanRangesOf<T, 3>(p, nElements, tUndefined, atMin, atMax);
    break;
  default:
    ScanRangesOf<T, 4>(p, nElements, tUndefined, atMin, atMax);
    break;
  }
  for (int32_t c = 0; c < nComponents; ++c) {
    if (atMin[c] > atMax[c]) continue; // nothing ranged: the marker stays
    Fields<T>::Min(rRanges)[c] = atMin[c];
    Fields<T>::Max(rRanges)[c] = atMax[c];
  }
}

// ---------------------------------------------------------------------------------------------------
// Hashes: the key mixing of MurmurHash3 x64, chained.

inline uint64_t Chain(uint64_t h)
{
  return std::rotl(h, 27) * 5 + 0x52dce729;
}

class KeyHash_c
{
public:
  void Add(uint64_t k)
  {
    m_uHash = m_isFirst ? OzmHash_MixU64(k) ^ 0xff51afd7ed558ccdull : OzmHash_MixU64(k) ^ Chain(m_uHash);
    m_isFirst = false;
  }
  uint64_t Final() const { return Chain(m_uHash); }

private:
  uint64_t m_uHash = 0;
  bool m_isFirst = true;
};

inline uint64_t Key32(uint32_t u)
{
  return u;
}
inline uint64_t KeySigned(int64_t i)
{
  return (uint64_t)i;
}

// ---------------------------------------------------------------------------------------------------
// Enumerators

OzmEnumValueListOzmObjTypeContext_c *PropertyTypeContext()
{
  static OzmEnumValueListOzmObjTypeContext_c s_oContext;
  static const bool s_isBuilt = [] {
    struct Value_s
    {
      const char *szVisible, *szInternal, *szDescription;
    };
    static const Value_s aValues[kOzmPropertyTypeCount] = {
        {"U8", "UInt8", "Unsigned int (8-bit)"},
        {"U16", "UInt16", "Unsigned int (16-bit)"},
        {"U32", "UInt32", "Unsigned int (32-bit)"},
        {"U64", "UInt64", "Unsigned int (64-bit)"},
        {"N8", "Int8", "Signed int (8-bit)"},
        {"N16", "Int16", "Signed int (16-bit)"},
        {"N32", "Int32", "Signed int (32-bit)"},
        {"N64", "Int64", "Signed int (64-bit)"},
        {"R32", "Float", "Floating point number (32-bit)"},
        {"R64", "Double", "Floating point number (64-bit)"},
        {"BOOL", "Bool", "Boolean value (1-bit)"},
    };
    for (int32_t i = 0; i < kOzmPropertyTypeCount; ++i)
      s_oContext.AddEnumValue(nullptr, i, aValues[i].szVisible, aValues[i].szInternal,
                              aValues[i].szDescription, 0, nullptr);
    return true;
  }();
  (void)s_isBuilt;
  return &s_oContext;
}

OzmEnumValueListOzmObjTypeContext_c *GeometricInterpretationContext()
{
  static OzmEnumValueListOzmObjTypeContext_c s_oContext;
  static const bool s_isBuilt = [] {
    static const char *const aszNames[][2] = {
        {"Vertex", "Vertex"},
        {"Point", "Point"},
        {"Line", "Line"},
        {"Polyline", "Polyline"},
        {"Triangle", "Triangle"},
        {"Polygon", "Polygon"},
        {"GIS polygon", "GisPolygon"},
        {"Tetrahedron", "Tetrahedron"},
        {"Polyhedron", "Polyhedron"},
        {"Cell connection", "CellConnection"},
        {"Spline curve", "SplineCurve"},
        {"Spline surface", "SplineSurface"},
        {"(None)", "None"},
        {"(Custom 0)", "Custom0"},
    };
    for (int32_t i = 0; i < (int32_t)(sizeof(aszNames) / sizeof(aszNames[0])); ++i)
      s_oContext.AddEnumValue(nullptr, i, aszNames[i][0], aszNames[i][1], "", 0, nullptr);
    return true;
  }();
  (void)s_isBuilt;
  return &s_oContext;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Types

int32_t OzmPropertyType_GetBits(int32_t eType)
{
  return IsKnownType(eType) ? kBits[eType] : 0;
}

void OzmPropertyType_GetValueRange(int32_t eType, double *prMin, double *prMax)
{
  static const double aRanges[kOzmPropertyTypeCount][2] = {
      {0.0, 255.0},
      {0.0, 65535.0},
      {0.0, 4294967295.0},
      {0.0, 0x1p64},
      {-128.0, 127.0},
      {-32768.0, 32767.0},
      {-2147483648.0, 2147483647.0},
      {-0x1p63, 0x1p63},
      {0.0, 1.0},
      {0.0, 1.0},
      {0.0, 1.0},
  };
  const bool isKnown = IsKnownType(eType);
  *prMin = isKnown ? aRanges[eType][0] : 0.0;
  *prMax = isKnown ? aRanges[eType][1] : 0.0;
}

void OzmPropertyDataUndefinedValues_s::SetDefaults()
{
  rR64 = -1e10;
  rR32 = -1e10f;
  iN64 = std::numeric_limits<int64_t>::min();
  nN32 = std::numeric_limits<int32_t>::min();
  nN16 = std::numeric_limits<int16_t>::min();
  nN8 = std::numeric_limits<int8_t>::min();
  uU64 = std::numeric_limits<uint64_t>::max();
  uU32 = std::numeric_limits<uint32_t>::max();
  uU16 = std::numeric_limits<uint16_t>::max();
  uU8 = std::numeric_limits<uint8_t>::max();
}

double OzmPropertyDataUndefinedValues_s::GetAsDouble(int32_t eType) const
{
  double r = -1.0; // Bool and unknown types
  WithValueType(eType, [&](auto t) { r = (double)Fields<decltype(t)>::Undefined(*this); });
  return r;
}

bool OzmPropertyDataUndefinedValues_s::operator==(const OzmPropertyDataUndefinedValues_s &rOther) const
{
  bool isEqual = rGeneric == rOther.rGeneric;
  ForEachValueType([&](auto t) {
    using T = decltype(t);
    isEqual = isEqual && Fields<T>::Undefined(*this) == Fields<T>::Undefined(rOther);
  });
  return isEqual;
}

void OzmPropertyDataValueRanges_s::Reset(double rGeneric, const OzmPropertyDataUndefinedValues_s &rUndefined)
{
  for (int32_t c = 0; c < 4; ++c) {
    arMin[c] = rGeneric;
    arMax[c] = rGeneric;
  }
  ForEachValueType([&](auto t) {
    using T = decltype(t);
    const T tUndefined = Fields<T>::Undefined(rUndefined);
    for (int32_t c = 0; c < 4; ++c) {
      Fields<T>::Min(*this)[c] = tUndefined;
      Fields<T>::Max(*this)[c] = tUndefined;
    }
  });
}

bool OzmPropertyDataValueRanges_s::operator==(const OzmPropertyDataValueRanges_s &rOther) const
{
  bool isEqual = true;
  for (int32_t c = 0; c < 4; ++c)
    isEqual = isEqual && arMin[c] == rOther.arMin[c] && arMax[c] == rOther.arMax[c];
  ForEachValueType([&](auto t) {
    using T = decltype(t);
    for (int32_t c = 0; c < 4; ++c)
      isEqual = isEqual && Fields<T>::Min(*this)[c] == Fields<T>::Min(rOther)[c] &&
                Fields<T>::Max(*this)[c] == Fields<T>::Max(rOther)[c];
  });
  return isEqual;
}

// ---------------------------------------------------------------------------------------------------
// Value list and adapter

OzmPropertyDataGrowingListBLOB_c::OzmPropertyDataGrowingListBLOB_c(const char *szAllocationName,
                                                                   OzmPropertyData_c *pcOwnerRecord)
    : OzmGrowingListBLOB_c(szAllocationName), m_pcOwnerRecord(pcOwnerRecord)
{}

// A property's elements without storage read as "no value"; a list without a property stays plain (zeros).
// Bit lists hand out one byte per bit: zeros.
void OzmPropertyDataGrowingListBLOB_c::FillDefault(void *pOut, int64_t nCount)
{
  if (!m_pcOwningProperty || !m_pcOwnerRecord || !IsByteElements() ||
      m_pcOwnerRecord->GetType() == eOzmPropertyTypeBool)
    return OzmGrowingListBLOB_c::FillDefault(pOut, nCount);
  m_pcOwnerRecord->FillUndefinedValues(pOut, nCount);
}

void OzmPropertyDataGrowingListBLOB_c::OnDataChanged()
{
  if (m_pcOwningProperty) m_pcOwningProperty->OnValuesChanged();
}

void OzmPropertyDataGrowingListBLOB_c::ReportCount()
{
  if (!m_pcOwningProperty || !m_pcOwnerRecord) return;
  const int64_t nCount = GetCount();
  if (nCount != m_pcOwnerRecord->GetCount()) m_pcOwningProperty->SetElementCount((int32_t)nCount);
}

// With an active element set the stored elements stay as they are: only the logical size moves.
void OzmPropertyDataGrowingListBLOB_c::Erase(int64_t nIndex, int64_t nCount)
{
  if (m_pcOwningProperty && m_pcOwningProperty->HasActiveElementSet()) {
    if (nCount > 0) m_pcOwningProperty->MoveLogicalSize(-nCount);
    return;
  }
  OzmGrowingListBLOB_c::Erase(nIndex, nCount);
  ReportCount();
}

void OzmPropertyDataGrowingListBLOB_c::Insert(int64_t nIndex, int64_t nCount)
{
  if (m_pcOwningProperty && m_pcOwningProperty->HasActiveElementSet()) {
    if (nCount > 0) m_pcOwningProperty->MoveLogicalSize(nCount);
    return;
  }
  OzmGrowingListBLOB_c::Insert(nIndex, nCount);
  ReportCount();
}

void OzmPropertyDataGrowingListBLOB_c::SetBLOB(const Ozm::KavraLib::ProxyBLOB *pBLOB)
{
  OzmGrowingListBLOB_c::SetBLOB(pBLOB);
  ReportCount();
  OnDataChanged();
}

namespace {
[[noreturn]] void FailNonConst(int nLine)
{
  OzmDebug_CheckFailed(OZM_KIND_ERROR, kSource, nLine, "",
                       "This class should not be used anywhere non-const");
}
} // namespace

void OzmBLOBConstProxyBLOBAdapter_c::Release()
{
  FailNonConst(__LINE__);
}
Ozm::KavraLib::ProxyBLOB &OzmBLOBConstProxyBLOBAdapter_c::Assign(const ProxyBLOB &)
{
  FailNonConst(__LINE__);
}
void OzmBLOBConstProxyBLOBAdapter_c::Clear()
{
  FailNonConst(__LINE__);
}
void OzmBLOBConstProxyBLOBAdapter_c::Resize(int64_t)
{
  FailNonConst(__LINE__);
}
void *OzmBLOBConstProxyBLOBAdapter_c::LockBuffer()
{
  FailNonConst(__LINE__);
}
void OzmBLOBConstProxyBLOBAdapter_c::UnlockBufferAndSetSize()
{
  FailNonConst(__LINE__);
}
void OzmBLOBConstProxyBLOBAdapter_c::CopyFrom(const void *)
{
  FailNonConst(__LINE__);
}
int64_t OzmBLOBConstProxyBLOBAdapter_c::GetAllocatedSize() const
{
  return m_pcOzmBLOB->GetAllocatedSize();
}
const void *OzmBLOBConstProxyBLOBAdapter_c::GetBuffer() const
{
  return m_pcOzmBLOB->GetBuffer();
}
bool OzmBLOBConstProxyBLOBAdapter_c::GetFormat(int32_t &eElementType, int32_t &nComponentCount) const
{
  return m_pcOzmBLOB->GetFormat(eElementType, nComponentCount);
}
const void *OzmBLOBConstProxyBLOBAdapter_c::GetPinnedBuffer(OzmBLOBDataPinList &rPinList) const
{
  return m_pcOzmBLOB->GetPinnedBuffer(rPinList);
}

// ---------------------------------------------------------------------------------------------------
// Construction

std::atomic<const char *> OzmPropertyData_c::s_szBLOBAllocationName{"OzmPropertyData_c::_cOzmBLOB"};

const char *OzmPropertyData_c::GetBLOBAllocationName()
{
  return s_szBLOBAllocationName.load(std::memory_order_relaxed);
}

void OzmPropertyData_c::SetBLOBAllocationName(const char *szName)
{
  s_szBLOBAllocationName.store(szName, std::memory_order_relaxed);
}

OzmPropertyData_c::OzmPropertyData_c() : OzmPropertyData_c(GetBLOBAllocationName()) {}

OzmPropertyData_c::OzmPropertyData_c(const char *szAllocationName) : m_cData(szAllocationName, this)
{
  InitHeader();
  Clear(false);
}

OzmPropertyData_c::~OzmPropertyData_c() = default;

// ---------------------------------------------------------------------------------------------------
// Header and sizing

void OzmPropertyData_c::InitHeader()
{
  ResetHeader(true);
}

void OzmPropertyData_c::ResetHeader(bool isClearName)
{
  m_ePropertyType = eOzmPropertyTypeUInt8;
  m_nCount = 0;
  m_nComponentCount = 1;
  m_nWidth = 1;
  m_nHeight = 1;
  m_isValueRangesValid = 0;
  m_oUndefinedValues.SetDefaults();
  m_oUndefinedValues.rGeneric = m_oUndefinedValues.GetAsDouble(m_ePropertyType);
  ResetValueRanges();
  m_eGeometricInterpretation = eOzmGeometricInterpretationNone;
  if (isClearName) m_cName.Clear();
}

void OzmPropertyData_c::Initialize(int32_t eType, int32_t eGeometricInterpretation, int32_t nCount,
                                   int32_t nComponents, int32_t nWidth, int32_t nHeight, bool isAllocate)
{
  OZM_ASSERT_MSG(IsKnownType(eType) && nComponents >= 1 && nComponents <= 4 && nCount >= 0, kSource,
                 "Bad format: type %d, %d components, count %d", eType, nComponents, nCount);
  m_ePropertyType = eType;
  m_eGeometricInterpretation = eGeometricInterpretation;
  m_nComponentCount = nComponents;
  m_nWidth = nWidth ? nWidth : 1;
  m_nHeight = nHeight ? nHeight : 1;
  // The values are read another way from now on: the ranges must be computed again.
  m_oUndefinedValues.rGeneric = m_oUndefinedValues.GetAsDouble(eType);
  m_isValueRangesValid = 0;
  if (!isAllocate) {
    m_nCount = 0;
    m_cData.Clear();
    m_nCount = nCount;
    UpdateListLayout(false);
    return;
  }
  m_nCount = nCount;
  UpdateListLayout(false);
  if (m_cData.GetCapacity() < nCount) m_cData.SetCapacity(nCount);
  m_cData.SetCount(nCount);
}

void OzmPropertyData_c::InitializeLike(const OzmPropertyData_c &rOther, bool isAllocate)
{
  Initialize(rOther.m_ePropertyType, rOther.m_eGeometricInterpretation, rOther.m_nCount,
             rOther.m_nComponentCount, rOther.m_nWidth, rOther.m_nHeight, isAllocate);
  if (&rOther != this) m_cName = rOther.m_cName;
}

void OzmPropertyData_c::UpdateListLayout(bool isForce)
{
  if (m_ePropertyType == eOzmPropertyTypeBool)
    m_cData.SetElementSize(m_nComponentCount, 1);
  else
    m_cData.SetElementSize(kBits[m_ePropertyType] / 8 * m_nComponentCount, 8);
  if (isForce || (m_cData.GetBLOB().GetData() && m_cData.GetSizeInBits() == 0))
    m_cData.SetSizeInBits((int64_t)m_nCount * kBits[m_ePropertyType] * m_nComponentCount);
}

void OzmPropertyData_c::SetCountInternal(int32_t nCount)
{
  if (nCount == m_nCount) return;
  m_nCount = nCount;
  m_isValueRangesValid = 0;
}

void OzmPropertyData_c::SetCount(int32_t nCount)
{
  OZM_ASSERT(nCount >= 0, kSource);
  UpdateListLayout(false);
  SetCountInternal(nCount);
  const int64_t nCapacity = m_cData.GetCapacity();
  if (nCapacity < nCount) m_cData.SetCapacity(nCapacity > 0 ? (int64_t)nCount * 5 / 4 : nCount);
  m_cData.SetCount(nCount);
}

int64_t OzmPropertyData_c::Reserve(int32_t nCount, bool isExact)
{
  UpdateListLayout(false);
  if (m_cData.GetCapacity() < nCount) m_cData.SetCapacity(isExact ? nCount : (int64_t)nCount * 5 / 4);
  return m_cData.GetCapacity();
}

void OzmPropertyData_c::ShrinkToFit(int32_t nCount)
{
  OZM_ASSERT(nCount >= 0, kSource);
  if (nCount == m_nCount) return;
  OzmBLOB_c cOld(m_cData.GetBLOB()); // keeps the block while the list lets it go
  m_cData.Clear();
  SetCountInternal(nCount);
  UpdateListLayout(false);
  if (nCount > 0) m_cData.SetCapacity(nCount);
  m_cData.SetCount(nCount);
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  const void *pOld = cOld.GetPinnedBuffer(lcPins);
  const int64_t nCopy = std::min<int64_t>(cOld.GetSize(), m_cData.GetBLOB().GetSize());
  if (!pOld || nCopy <= 0) return;
  void *pNew = m_cData.GetBLOB().LockBuffer("OzmPropertyData_c::ShrinkToFit");
  if (pNew) memcpy(pNew, pOld, (size_t)nCopy);
  UnlockOwnValues();
}

void OzmPropertyData_c::GrowAndFill(int32_t nCount, double rValue)
{
  if (nCount <= m_nCount) return;
  const int64_t nOldValues = GetValueCount();
  OzmBLOB_c cOld(m_cData.GetBLOB());
  m_cData.Clear();
  UpdateListLayout(false);
  SetCountInternal(nCount);
  m_cData.SetCapacity(nCount);
  m_cData.SetCount(nCount);
  void *pNew = m_cData.GetBLOB().LockBuffer("OzmPropertyData_c::ShrinkToFit");
  if (!pNew) return;
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  const void *pOld = cOld.GetPinnedBuffer(lcPins);
  const int64_t nCopy = std::min<int64_t>(cOld.GetSize(), m_cData.GetBLOB().GetSize());
  if (pOld && nCopy > 0) memcpy(pNew, pOld, (size_t)nCopy);
  FillValueR64(pNew, nOldValues, GetValueCount() - nOldValues, rValue);
  UnlockOwnValues();
}

void OzmPropertyData_c::Clear(bool isClearName)
{
  ResetHeader(isClearName);
  m_cData.Clear();
  UpdateListLayout(false);
}

void OzmPropertyData_c::Clear(OzmPropertyData_c *pcRecord, bool isClearName)
{
  if (pcRecord) pcRecord->Clear(isClearName);
}

void OzmPropertyData_c::ClearValues()
{
  m_cData.Clear();
}

void OzmPropertyData_c::Assign(const OzmPropertyData_c &rOther)
{
  if (&rOther == this) return;
  OzmProperty_c *pcOwningProperty = GetOwningProperty();
  ResetHeader(true);
  m_cData.Clear();
  m_ePropertyType = rOther.m_ePropertyType;
  m_nCount = rOther.m_nCount;
  m_nComponentCount = rOther.m_nComponentCount;
  m_nWidth = rOther.m_nWidth;
  m_nHeight = rOther.m_nHeight;
  m_isValueRangesValid = rOther.m_isValueRangesValid;
  m_oValueRanges = rOther.m_oValueRanges;
  m_oUndefinedValues = rOther.m_oUndefinedValues;
  m_eGeometricInterpretation = rOther.m_eGeometricInterpretation;
  m_cName = rOther.m_cName;
  m_cData = rOther.m_cData; // shares the block; the first write copies it
  m_auFlags[0] = rOther.m_auFlags[0];
  m_auFlags[1] = rOther.m_auFlags[1];
  SetOwningProperty(pcOwningProperty);
}

// ---------------------------------------------------------------------------------------------------
// Accessors

int64_t OzmPropertyData_c::GetByteSize() const
{
  return ((int64_t)kBits[m_ePropertyType] * m_nComponentCount * m_nCount + 7) / 8;
}

void OzmPropertyData_c::SetUndefinedValues(const OzmPropertyDataUndefinedValues_s &rUndefined)
{
  m_oUndefinedValues = rUndefined;
}

void OzmPropertyData_c::GetTypeValueRange(double *prMin, double *prMax) const
{
  OzmPropertyType_GetValueRange(m_ePropertyType, prMin, prMax);
}

void OzmPropertyData_c::GetValueRange(const OzmPropertyData_c *pcRecord, int32_t nComponent, double *prMin,
                                      double *prMax)
{
  const bool isKnown = pcRecord && nComponent >= 0 && nComponent < 4;
  *prMin = isKnown ? pcRecord->m_oValueRanges.arMin[nComponent] : 0.0;
  *prMax = isKnown ? pcRecord->m_oValueRanges.arMax[nComponent] : 0.0;
}

// ---------------------------------------------------------------------------------------------------
// Raw data

void OzmPropertyData_c::SetRawData(const void *pBytes, int64_t nLength)
{
  OzmBLOB_c &rBLOB = m_cData.GetBLOB();
  if (!pBytes || nLength <= 0) {
    rBLOB.Clear();
  } else {
    rBLOB.Allocate(nLength);
    void *p = rBLOB.LockBuffer("OzmPropertyData_c::SetRawData");
    memcpy(p, pBytes, (size_t)nLength);
    rBLOB.SetSize(nLength);
    rBLOB.UnlockBuffer();
  }
  UpdateListLayout(true);
}

bool OzmPropertyData_c::Reorder(const int32_t *pnOrder, int32_t nCount)
{
  if (nCount != m_nCount || nCount <= 0 || !pnOrder) return false;
  for (int32_t i = 0; i < nCount; ++i)
    if (pnOrder[i] < 0 || pnOrder[i] >= nCount) return false;
  if (StoredValueCount() < GetValueCount()) return false;
  const int64_t nBytes = GetByteSize();
  uint8_t *puCopy = (uint8_t *)OzmMem_MallocFn((uint64_t)nBytes);
  int64_t nStored = 0;
  uint8_t *puData = (uint8_t *)LockOwnValues("OzmPropertyData_c::Reorder", &nStored);
  if (!puData) {
    OzmMem_FreeFn(puCopy);
    return false;
  }
  memcpy(puCopy, puData, (size_t)nBytes);
  if (m_ePropertyType == eOzmPropertyTypeBool) {
    // Bit elements do not start on bytes: value by value.
    const int64_t nComponents = m_nComponentCount;
    for (int64_t i = 0; i < nCount; ++i)
      for (int64_t c = 0; c < nComponents; ++c)
        OzmGrowingListBool_c::SetBit(puData, i * nComponents + c,
                                     OzmGrowingListBool_c::TestBit(puCopy, pnOrder[i] * nComponents + c));
  } else {
    const int64_t nElementSize = nBytes / nCount;
    for (int64_t i = 0; i < nCount; ++i)
      memcpy(puData + i * nElementSize, puCopy + pnOrder[i] * nElementSize, (size_t)nElementSize);
  }
  OzmMem_FreeFn(puCopy);
  UnlockOwnValues();
  return true;
}

const void *OzmPropertyData_c::LockData(const OzmPropertyData_c *pcRecord, OzmBLOBDataPinList &rPinList)
{
  return pcRecord ? pcRecord->m_cData.GetBLOB().GetPinnedBuffer(rPinList) : nullptr;
}

void OzmPropertyData_c::UnlockData(OzmPropertyData_c *pcRecord)
{
  if (!pcRecord) return;
  if (pcRecord->m_cData.IsWriteLocked())
    pcRecord->m_cData.Unlock();
  else
    pcRecord->m_cData.GetBLOB().UnlockBuffer();
}

void OzmPropertyData_c::UnlockDataIfLocked()
{
  const OzmBLOBData_c *pBlock = m_cData.GetBLOB().GetData();
  if (m_cData.IsWriteLocked() || (pBlock && pBlock->IsWriteLocked())) UnlockData(this);
}

void OzmPropertyData_c::EnsureDataInMemory() const
{
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  m_cData.GetBLOB().GetPinnedBuffer(lcPins);
}

Ozm::KavraLib::ProxyBLOB *OzmPropertyData_c::GetConstProxyBLOB()
{
  if (!m_pcConstProxyBLOB)
    m_pcConstProxyBLOB = std::make_unique<OzmBLOBConstProxyBLOBAdapter_c>(&m_cData.GetBLOB());
  return m_pcConstProxyBLOB.get();
}

int64_t OzmPropertyData_c::StoredValueCount() const
{
  const int64_t nBytes = m_cData.GetBLOB().GetSize();
  return std::min<int64_t>(GetValueCount(), nBytes * 8 / kBits[m_ePropertyType]);
}

void *OzmPropertyData_c::LockOwnValues(const char *szLockName, int64_t *pnStored)
{
  *pnStored = StoredValueCount();
  void *p = *pnStored > 0 ? m_cData.GetBLOB().LockBuffer(szLockName) : nullptr;
  if (!p) *pnStored = 0;
  return p;
}

// Ends the write unless the list lent the buffer to a writer of its own, then tells the list.
void OzmPropertyData_c::UnlockOwnValues()
{
  if (!m_cData.IsWriteLocked()) m_cData.GetBLOB().UnlockBuffer();
  m_cData.OnDataChanged();
}

OzmPropertyData_c::Layout_s OzmPropertyData_c::GetLayout()
{
  Layout_s o;
  o.nType = (int32_t)offsetof(OzmPropertyData_c, m_ePropertyType);
  o.nCount = (int32_t)offsetof(OzmPropertyData_c, m_nCount);
  o.nComponents = (int32_t)offsetof(OzmPropertyData_c, m_nComponentCount);
  o.nWidth = (int32_t)offsetof(OzmPropertyData_c, m_nWidth);
  o.nHeight = (int32_t)offsetof(OzmPropertyData_c, m_nHeight);
  o.nRangesValid = (int32_t)offsetof(OzmPropertyData_c, m_isValueRangesValid);
  o.nValueRanges = (int32_t)offsetof(OzmPropertyData_c, m_oValueRanges);
  o.nUndefinedValues = (int32_t)offsetof(OzmPropertyData_c, m_oUndefinedValues);
  o.nList = (int32_t)offsetof(OzmPropertyData_c, m_cData);
  return o;
}

void OzmPropertyData_c::CopyValueRanges(OzmPropertyData_c *pcDestination, const OzmPropertyData_c &rSource)
{
  if (pcDestination) pcDestination->m_oValueRanges = rSource.m_oValueRanges;
}

// ---------------------------------------------------------------------------------------------------
// Hashes

uint64_t OzmPropertyData_c::CalculateHeaderHash(bool isWithName) const
{
  KeyHash_c oHash;
  oHash.Add(Key32((uint32_t)m_ePropertyType));
  oHash.Add(Key32((uint32_t)m_nCount));
  oHash.Add(Key32((uint32_t)m_nComponentCount));
  oHash.Add(Key32((uint32_t)m_nWidth));
  oHash.Add(Key32((uint32_t)m_nHeight));
  oHash.Add(Key32((uint32_t)m_eGeometricInterpretation));
  uint64_t uHash = oHash.Final();
  if (isWithName) uHash = Chain(uHash ^ OzmHash_MixU64(Key32(m_cName.GetHash())));
  return uHash;
}

uint64_t OzmPropertyData_c::CalculateUndefinedValuesHash(const OzmPropertyDataUndefinedValues_s &rUndefined)
{
  KeyHash_c oHash;
  oHash.Add(std::bit_cast<uint64_t>(rUndefined.rR64));
  oHash.Add(Key32(std::bit_cast<uint32_t>(rUndefined.rR32)));
  oHash.Add((uint64_t)rUndefined.iN64);
  oHash.Add(Key32((uint32_t)rUndefined.nN32));
  oHash.Add(KeySigned(rUndefined.nN16));
  oHash.Add(KeySigned(rUndefined.nN8));
  oHash.Add(rUndefined.uU64);
  oHash.Add(Key32(rUndefined.uU32));
  oHash.Add(rUndefined.uU16);
  oHash.Add(rUndefined.uU8);
  return oHash.Final();
}

void OzmPropertyData_c::RefreshUndefinedAndRanges()
{
  m_oUndefinedValues.rGeneric = m_oUndefinedValues.GetAsDouble(m_ePropertyType);
  ResetValueRanges();
}

void OzmPropertyData_c::ConvertTypedRanges()
{
  // The arrays hold four components, whatever the count says.
  for (int32_t c = 0; c < m_nComponentCount && c < 4; ++c) {
    if (m_ePropertyType == eOzmPropertyTypeBool) {
      m_oValueRanges.arMin[c] = 0.0;
      m_oValueRanges.arMax[c] = 1.0;
      continue;
    }
    WithValueType(m_ePropertyType, [&](auto t) {
      using T = decltype(t);
      m_oValueRanges.arMin[c] = (double)Fields<T>::Min(m_oValueRanges)[c];
      m_oValueRanges.arMax[c] = (double)Fields<T>::Max(m_oValueRanges)[c];
    });
  }
}

bool OzmPropertyData_c::RestoreValidFormat(int32_t eFixedType, int32_t nFixedComponents)
{
  const bool isTypeFixed = IsKnownType(eFixedType);
  const bool isCountFixed = nFixedComponents >= 1 && nFixedComponents <= 4;
  const bool isTypeValid = isTypeFixed ? m_ePropertyType == eFixedType : IsKnownType(m_ePropertyType);
  const bool isCountValid =
      isCountFixed ? m_nComponentCount == nFixedComponents : m_nComponentCount >= 1 && m_nComponentCount <= 4;
  if (isTypeValid && isCountValid) return true;
  if (!isTypeValid) m_ePropertyType = isTypeFixed ? eFixedType : eOzmPropertyTypeUInt8;
  if (!isCountValid) m_nComponentCount = isCountFixed ? nFixedComponents : 1;
  UpdateListLayout(false);
  RefreshUndefinedAndRanges();
  m_isValueRangesValid = 0;
  return false;
}

// ---------------------------------------------------------------------------------------------------
// Values

void OzmPropertyData_c::StoreR64(int32_t eType, void *pData, int64_t nIndex, double rValue,
                                 const OzmPropertyDataUndefinedValues_s &rUndefined)
{
  StoreValue(eType, pData, nIndex, rValue, rUndefined);
}

double OzmPropertyData_c::LoadR64(int32_t eType, const void *pData, int64_t nIndex, bool *pisUndefined,
                                  const OzmPropertyDataUndefinedValues_s &rUndefined)
{
  return LoadValue(eType, pData, nIndex, pisUndefined, rUndefined);
}

bool OzmPropertyData_c::MapIndex(int64_t *pnIndex, const int32_t *pnMap, int64_t nMap, int64_t nLimit)
{
  int64_t n = *pnIndex;
  if (pnMap) {
    if (n < 0 || n >= nMap) return false;
    n = pnMap[n];
  }
  if (n < 0 || n >= nLimit) return false;
  *pnIndex = n;
  return true;
}

double OzmPropertyData_c::GetValueR64(bool *pisUndefined, const void *pData, int64_t nIndex,
                                      const int32_t *pnMap, int64_t nMap) const
{
  bool isUndefined = true;
  double r = m_oUndefinedValues.rGeneric;
  if (pData && MapIndex(&nIndex, pnMap, nMap, GetValueCount()))
    r = LoadValue(m_ePropertyType, pData, nIndex, &isUndefined, m_oUndefinedValues);
  if (pisUndefined) *pisUndefined = isUndefined;
  return r;
}

double OzmPropertyData_c::GetValueAsDouble(bool *pisUndefined, const void *pData, int64_t nIndex,
                                           const int32_t *pnMap, int64_t nMap) const
{
  if (pData) return GetValueR64(pisUndefined, pData, nIndex, pnMap, nMap);
  bool isUndefined = true;
  double r = m_oUndefinedValues.rGeneric;
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  const void *pOwn = m_cData.GetBLOB().GetPinnedBuffer(lcPins);
  if (pOwn && MapIndex(&nIndex, pnMap, nMap, StoredValueCount()))
    r = LoadValue(m_ePropertyType, pOwn, nIndex, &isUndefined, m_oUndefinedValues);
  if (pisUndefined) *pisUndefined = isUndefined;
  return r;
}

float OzmPropertyData_c::GetValueAsFloat(bool *pisUndefined, const void *pData, int64_t nIndex,
                                         const int32_t *pnMap, int64_t nMap) const
{
  return (float)GetValueAsDouble(pisUndefined, pData, nIndex, pnMap, nMap);
}

void OzmPropertyData_c::SetValueR64(void *pData, int64_t nIndex, double rValue, const int32_t *pnMap,
                                    int64_t nMap)
{
  if (pData) {
    if (MapIndex(&nIndex, pnMap, nMap, GetValueCount()))
      StoreValue(m_ePropertyType, pData, nIndex, rValue, m_oUndefinedValues);
    return;
  }
  if (!MapIndex(&nIndex, pnMap, nMap, StoredValueCount())) return;
  int64_t nStored = 0;
  void *pOwn = LockOwnValues("OzmPropertyData_c::SetValueR64", &nStored);
  if (!pOwn) return;
  StoreValue(m_ePropertyType, pOwn, nIndex, rValue, m_oUndefinedValues);
  UnlockOwnValues();
}

void OzmPropertyData_c::FillValueR64(void *pData, int64_t nFirst, int64_t nLength, double rValue,
                                     const int32_t *pnMap, int64_t nMap)
{
  void *pTarget = pData;
  int64_t nLimit = GetValueCount();
  if (!pData) {
    pTarget = LockOwnValues("OzmPropertyData_c::FillValueR64", &nLimit);
    if (!pTarget) return;
  }
  if (pnMap) {
    for (int64_t i = nFirst; i < nFirst + nLength; ++i) {
      int64_t n = i;
      if (MapIndex(&n, pnMap, nMap, nLimit))
        StoreValue(m_ePropertyType, pTarget, n, rValue, m_oUndefinedValues);
    }
  } else {
    const int64_t nBegin = std::max<int64_t>(nFirst, 0);
    const int64_t nEnd = std::min<int64_t>(nFirst + nLength, nLimit);
    if (nEnd > nBegin) {
      if (m_ePropertyType == eOzmPropertyTypeBool) {
        WriteBits(static_cast<uint8_t *>(pTarget), nBegin, nEnd - nBegin, rValue == 1.0);
      } else {
        WithValueType(m_ePropertyType, [&](auto t) {
          using T = decltype(t);
          const T v = FromR64<T>(rValue, Fields<T>::Undefined(m_oUndefinedValues));
          FillRun(static_cast<T *>(pTarget) + nBegin, nEnd - nBegin, v);
        });
      }
    }
  }
  if (!pData) UnlockOwnValues();
}

// A copied "no value" stays one: the source's marker would convert into a plain number of this type.
void OzmPropertyData_c::CopyValue(void *pData, int64_t nIndex, const OzmPropertyData_c &rSource,
                                  int64_t nSourceIndex)
{
  bool isUndefined = false;
  const double rValue = rSource.GetValueAsDouble(&isUndefined, nullptr, nSourceIndex);
  SetValueR64(pData, nIndex,
              isUndefined && m_ePropertyType != eOzmPropertyTypeBool
                  ? m_oUndefinedValues.GetAsDouble(m_ePropertyType)
                  : rValue);
}

void OzmPropertyData_c::FillWithIndices(void *pData)
{
  void *pTarget = pData;
  int64_t nLimit = GetValueCount();
  if (!pData) {
    pTarget = LockOwnValues("OzmPropertyData_c::SetValueR64", &nLimit);
    if (!pTarget) return;
  }
  const int64_t nEnd = std::min<int64_t>(m_nCount, nLimit);
  for (int64_t i = 0; i < nEnd; ++i)
    StoreValue(m_ePropertyType, pTarget, i, (double)i, m_oUndefinedValues);
  if (!pData) UnlockOwnValues();
}

void OzmPropertyData_c::SetNoValue(int32_t nFirst, int32_t nLast, bool isRemap,
                                   const OzmPropertyDataUndefinedValues_s *pOldUndefined)
{
  OZM_ASSERT(!isRemap || pOldUndefined, kSource);
  if (isRemap && m_ePropertyType == eOzmPropertyTypeBool) return; // no Bool value is a marker
  int64_t nStored = 0;
  void *pOwn = LockOwnValues("OzmPropertyData_c::SetNoValue", &nStored);
  if (!pOwn) return;
  const int64_t nBegin = std::max<int64_t>((int64_t)nFirst * m_nComponentCount, 0);
  const int64_t nEnd = std::min<int64_t>((int64_t)nLast * m_nComponentCount, nStored);
  if (nEnd > nBegin) {
    if (m_ePropertyType == eOzmPropertyTypeBool) {
      WriteBits(static_cast<uint8_t *>(pOwn), nBegin, nEnd - nBegin, false);
    } else {
      WithValueType(m_ePropertyType, [&](auto t) {
        using T = decltype(t);
        T *p = static_cast<T *>(pOwn) + nBegin;
        const T tUndefined = Fields<T>::Undefined(m_oUndefinedValues);
        if (isRemap)
          RemapRunParallel(p, nEnd - nBegin, Fields<T>::Undefined(*pOldUndefined), tUndefined);
        else
          FillRunParallel(p, nEnd - nBegin, tUndefined);
      });
    }
  }
  UnlockOwnValues();
}

void OzmPropertyData_c::FillUndefinedValues(void *pData, int64_t nCount) const
{
  if (!pData || nCount <= 0) return;
  const int64_t nValues = nCount * m_nComponentCount;
  if (m_ePropertyType == eOzmPropertyTypeBool)
    return WriteBits(static_cast<uint8_t *>(pData), 0, nValues, false);
  WithValueType(m_ePropertyType, [&](auto t) {
    using T = decltype(t);
    FillRunParallel(static_cast<T *>(pData), nValues, Fields<T>::Undefined(m_oUndefinedValues));
  });
}

int32_t OzmPropertyData_c::UpdateValueRanges(OzmPropertyData_c *pcRecord)
{
  if (!pcRecord) return 1;
  OzmPropertyData_c &r = *pcRecord;
  if (r.m_isValueRangesValid) return 0;
  // A format written from outside is scanned only once the owner has put it right (RestoreValidFormat).
  if (!IsKnownType(r.m_ePropertyType) || r.m_nComponentCount < 1 || r.m_nComponentCount > 4) return 0;
  const OzmPropertyDataValueRanges_s oPrevious = r.m_oValueRanges;
  r.RefreshUndefinedAndRanges();
  if (r.m_ePropertyType == eOzmPropertyTypeBool) {
    r.m_isValueRangesValid = 1;
    return 0;
  }
  if (r.m_nCount != 0) {
    OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
    const void *pData = r.m_cData.GetBLOB().GetPinnedBuffer(lcPins);
    // Only whole stored elements are scanned.
    const int64_t nElements = r.StoredValueCount() / r.m_nComponentCount;
    if (pData && nElements > 0) {
      WithValueType(r.m_ePropertyType, [&](auto t) {
        ScanRangesInto<decltype(t)>(pData, nElements, r.m_nComponentCount, r.m_oUndefinedValues,
                                    r.m_oValueRanges);
      });
    }
  }
  r.ConvertTypedRanges();
  r.m_isValueRangesValid = 1;
  return r.m_oValueRanges != oPrevious ? 1 : 0;
}

void OzmPropertyData_c::MergeValueRanges(OzmPropertyDataValueRanges_s *pTarget,
                                         const OzmPropertyDataValueRanges_s &rSource,
                                         const OzmPropertyDataUndefinedValues_s &rUndefined)
{
  ForEachValueType([&](auto t) {
    using T = decltype(t);
    const T tUndefined = Fields<T>::Undefined(rUndefined);
    T *pMin = Fields<T>::Min(*pTarget);
    T *pMax = Fields<T>::Max(*pTarget);
    for (int32_t c = 0; c < 4; ++c) {
      const T tMin = Fields<T>::Min(rSource)[c];
      const T tMax = Fields<T>::Max(rSource)[c];
      if (tMin != tUndefined && (pMin[c] == tUndefined || tMin < pMin[c])) pMin[c] = tMin;
      if (tMax != tUndefined && (pMax[c] == tUndefined || tMax > pMax[c])) pMax[c] = tMax;
    }
  });
}

// ---------------------------------------------------------------------------------------------------
// Registration

namespace {
uint16_t g_uGeometricInterpretationTypeID = 0;
uint16_t g_uPropertyTypeTypeID = 0;
} // namespace

void OzmPropertyData_RegisterTypes()
{
  g_uGeometricInterpretationTypeID = OzmObjType_Register(
      "OzmGeometricInterpretation", "OzmEnum32", 4, "Geometrical interpretation (incl. none)",
      "Geometrical interpretation (incl. none)",
      "This enumerator list the potential geometrical interpretations of a property (including 'none')", "",
      GeometricInterpretationContext());
  g_uPropertyTypeTypeID = OzmObjType_Register(
      "OzmPropertyType", "OzmEnum32", 4, "Property type", "Property atomic type",
      "This enumerator lists the available atomic property types", "", PropertyTypeContext());
  OzmObjModel_RegisterOzmSubObjCategory("UndefinedValues", "Undefined values",
                                        "These parameters define the undefined values of the Property object",
                                        15);
  OzmObjModel_RegisterOzmSubObjCategory(
      "ValueRanges", "Value ranges",
      "These parameters define the potential as well as the actual value ranges of the Property object", 15);
}

void OzmPropertyData_UnregisterTypes()
{
  if (g_uPropertyTypeTypeID) OzmObjType_Unregister(&g_uPropertyTypeTypeID, 0);
  if (g_uGeometricInterpretationTypeID) OzmObjType_Unregister(&g_uGeometricInterpretationTypeID, 0);
}
