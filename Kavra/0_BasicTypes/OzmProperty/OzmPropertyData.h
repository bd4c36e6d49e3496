#pragma once
// The engine's per-element data record: one packed array of values of one atomic type with 1 to 4
// components per element, the header that says how to read it, the "no value" marker of every type and
// the actual value range of each component. Properties keep their data in one record, shapes keep their
// vertex, index, colour and attribute arrays in records, and records travel between threads inside
// delivery events. The values live in a BLOB-backed list, so large arrays take part in the BLOB memory
// budget and can be swapped out.
//
// Value i x components + c is component c of element i. Every type but Bool packs its values at their
// natural width; Bool packs one bit per value, value n in byte n / 8 at bit n mod 8.
//
// Conversions between doubles and stored values clamp to the type's range and truncate toward zero; a
// value outside the Int64 range becomes -2^63. Where no stored value can stand for a double (NaN into an
// integer type) the record's undefined value of that type is stored; doubles at or above 2^64 give the
// largest UInt64.
//
// A record is used by one thread at a time. The fills of more than 512 values split one call's range
// among OpenMP worker threads, each writing its own values; range scans of large records split the values
// the same way and merge the threads' ranges.

#include <atomic>
#include <cstdint>
#include <memory>

#include "3_Collections/OzmBLOB.h"
#include "3_Collections/OzmGrowingListBLOB.h"
#include "3_Collections/OzmString.h"
#include "5_ProxyInterface/OzmProxyBLOB.h"

class OzmProperty_c;
class OzmPropertyData_c;

// Element types ("OzmPropertyType"). 11 marks a property that has not been given its format yet; it is
// not a value of the enumerator and no record holds it.
enum OzmPropertyType : int32_t
{
  eOzmPropertyTypeUInt8 = 0,
  eOzmPropertyTypeUInt16 = 1,
  eOzmPropertyTypeUInt32 = 2,
  eOzmPropertyTypeUInt64 = 3,
  eOzmPropertyTypeInt8 = 4,
  eOzmPropertyTypeInt16 = 5,
  eOzmPropertyTypeInt32 = 6,
  eOzmPropertyTypeInt64 = 7,
  eOzmPropertyTypeFloat = 8,
  eOzmPropertyTypeDouble = 9,
  eOzmPropertyTypeBool = 10,
  eOzmPropertyTypeMissing = 11,
};
inline constexpr int32_t kOzmPropertyTypeCount = 11;

// What the elements of a record are ("OzmGeometricInterpretation").
enum OzmGeometricInterpretation : int32_t
{
  eOzmGeometricInterpretationVertex = 0,
  eOzmGeometricInterpretationPoint = 1,
  eOzmGeometricInterpretationLine = 2,
  eOzmGeometricInterpretationPolyline = 3,
  eOzmGeometricInterpretationTriangle = 4,
  eOzmGeometricInterpretationPolygon = 5,
  eOzmGeometricInterpretationGisPolygon = 6,
  eOzmGeometricInterpretationTetrahedron = 7,
  eOzmGeometricInterpretationPolyhedron = 8,
  eOzmGeometricInterpretationCellConnection = 9,
  eOzmGeometricInterpretationSplineCurve = 10,
  eOzmGeometricInterpretationSplineSurface = 11,
  eOzmGeometricInterpretationNone = 12,
  eOzmGeometricInterpretationCustom0 = 13,
};

// Bits per value of a type (0 outside 0 to 10).
int32_t OzmPropertyType_GetBits(int32_t eType);
// The representable range of a type as doubles; for the 64-bit types the nearest doubles (2^64, -2^63,
// 2^63). Float, Double and Bool answer (0, 1). Outside 0 to 10: (0, 0).
void OzmPropertyType_GetValueRange(int32_t eType, double *prMin, double *prMax);

// The "no value" marker of every type: a generic value (the record type's marker as a double, -1 for
// Bool) and one marker per type at its own width.
struct OzmPropertyDataUndefinedValues_s
{
  double rGeneric;
  double rR64;
  float rR32;
  int64_t iN64;
  int32_t nN32;
  int16_t nN16;
  int8_t nN8;
  uint64_t uU64;
  uint32_t uU32;
  uint16_t uU16;
  uint8_t uU8;

  void SetDefaults(); // -1e10, -1e10, -2^63, INT32_MIN, INT16_MIN, INT8_MIN, all ones, ... 255
  // The marker of a type as a double; -1 for Bool.
  double GetAsDouble(int32_t eType) const;
  // Every field, the generic one too; doubles and floats compared numerically.
  bool operator==(const OzmPropertyDataUndefinedValues_s &rOther) const;
  bool operator!=(const OzmPropertyDataUndefinedValues_s &rOther) const { return !(*this == rOther); }
};
static_assert(sizeof(OzmPropertyDataUndefinedValues_s) == 56);

// The actual ranges per component: as doubles, then per type at its own width. A typed minimum and
// maximum equal to the type's undefined marker mean "no range yet".
struct OzmPropertyDataValueRanges_s
{
  double arMin[4];
  double arMax[4];
  double arMinR64[4];
  double arMaxR64[4];
  float arMinR32[4];
  float arMaxR32[4];
  int64_t aiMinN64[4];
  int64_t aiMaxN64[4];
  int32_t anMinN32[4];
  int32_t anMaxN32[4];
  int16_t anMinN16[4];
  int16_t anMaxN16[4];
  int8_t anMinN8[4];
  int8_t anMaxN8[4];
  uint64_t auMinU64[4];
  uint64_t auMaxU64[4];
  uint32_t auMinU32[4];
  uint32_t auMaxU32[4];
  uint16_t auMinU16[4];
  uint16_t auMaxU16[4];
  uint8_t auMinU8[4];
  uint8_t auMaxU8[4];

  // Generic minima and maxima to rGeneric, every typed one to the marker of its type.
  void Reset(double rGeneric, const OzmPropertyDataUndefinedValues_s &rUndefined);
  // Component by component; doubles and floats numerically, so a NaN never equals.
  bool operator==(const OzmPropertyDataValueRanges_s &rOther) const;
  bool operator!=(const OzmPropertyDataValueRanges_s &rOther) const { return !(*this == rOther); }
};
static_assert(sizeof(OzmPropertyDataValueRanges_s) == 400);

// The value list of a record. Without an owning property it is a plain BLOB list. A property's list reads
// elements without storage as the record's undefined values, tells the property after every change of its
// values, and after a client inserted or removed elements, the new element count (with an active element
// set only the property's logical size moves). (Redirection to another object's shared record is not
// served yet: no property class shares one.)
class OzmPropertyDataGrowingListBLOB_c : public OzmGrowingListBLOB_c
{
public:
  OzmPropertyDataGrowingListBLOB_c(const char *szAllocationName, OzmPropertyData_c *pcOwnerRecord);
  // Takes the other list's values (sharing its block); the links to the owning record and property stay,
  // so a record assigned from a short-lived one never points at it.
  OzmPropertyDataGrowingListBLOB_c &operator=(const OzmPropertyDataGrowingListBLOB_c &rOther)
  {
    OzmGrowingListBLOB_c::operator=(rOther);
    return *this;
  }

  OzmPropertyData_c *GetOwnerRecord() const { return m_pcOwnerRecord; }
  OzmProperty_c *GetOwningProperty() const { return m_pcOwningProperty; }
  void SetOwningProperty(OzmProperty_c *pcProperty) { m_pcOwningProperty = pcProperty; }

  void FillDefault(void *pOut, int64_t nCount) override;
  void OnDataChanged() override;
  void Erase(int64_t nIndex, int64_t nCount) override;
  void Insert(int64_t nIndex, int64_t nCount) override;
  using OzmGrowingListBLOB_c::SetBLOB;
  void SetBLOB(const Ozm::KavraLib::ProxyBLOB *pBLOB) override;

private:
  // After a client changed the element count: the owning property follows the list.
  void ReportCount();

  OzmPropertyData_c *m_pcOwnerRecord;
  OzmProperty_c *m_pcOwningProperty = nullptr;
};

// The read-only view of a record's values that plug-ins get as a ProxyBLOB. The write operations are
// fatal.
class OzmBLOBConstProxyBLOBAdapter_c : public Ozm::KavraLib::ProxyBLOB
{
public:
  explicit OzmBLOBConstProxyBLOBAdapter_c(const OzmBLOB_c *pcOzmBLOB) : m_pcOzmBLOB(pcOzmBLOB) {}

  void Release() override;
  ProxyBLOB &Assign(const ProxyBLOB &rOther) override;
  void Clear() override;
  void Resize(int64_t nAllocatedSize) override;
  int64_t GetAllocatedSize() const override;
  const void *GetBuffer() const override;
  void *LockBuffer() override;
  void UnlockBufferAndSetSize() override;
  void CopyFrom(const void *pSource) override;
  bool GetFormat(int32_t &eElementType, int32_t &nComponentCount) const override;
  // After the interface's operations.
  virtual const void *GetPinnedBuffer(OzmBLOBDataPinList &rPinList) const;

private:
  const OzmBLOB_c *m_pcOzmBLOB;
};

class OzmPropertyData_c
{
public:
  static constexpr int32_t c_nParallelFillThreshold = 512; // fills of more values run in parallel

  OzmPropertyData_c(); // the value list takes the process-wide allocation name
  explicit OzmPropertyData_c(const char *szAllocationName);
  ~OzmPropertyData_c();
  OzmPropertyData_c(const OzmPropertyData_c &) = delete;
  OzmPropertyData_c &operator=(const OzmPropertyData_c &) = delete;

  // The allocation name of the value lists of records made from now on. The text must outlive them.
  static const char *GetBLOBAllocationName();
  static void SetBLOBAllocationName(const char *szName);

  // -------------------------------------------------------------------------------------------------
  // Header and sizing
  void InitHeader();
  void ResetHeader(bool isClearName);
  // Width and height 0 mean 1. Without isAllocate the count is recorded but nothing is allocated.
  void Initialize(int32_t eType, int32_t eGeometricInterpretation, int32_t nCount, int32_t nComponents,
                  int32_t nWidth, int32_t nHeight, bool isAllocate);
  void InitializeLike(const OzmPropertyData_c &rOther, bool isAllocate);
  void UpdateListLayout(bool isForce);
  void SetCount(int32_t nCount);
  int64_t Reserve(int32_t nCount, bool isExact); // answers the capacity in elements
  void ShrinkToFit(int32_t nCount);
  void GrowAndFill(int32_t nCount, double rValue);
  void Clear(bool isClearName);
  static void Clear(OzmPropertyData_c *pcRecord, bool isClearName); // null-safe
  void ClearValues();
  void Assign(const OzmPropertyData_c &rOther);

  // -------------------------------------------------------------------------------------------------
  // Accessors
  int32_t GetType() const { return m_ePropertyType; }
  int32_t GetCount() const { return m_nCount; }
  static int32_t GetCount(const OzmPropertyData_c *pcRecord) { return pcRecord ? pcRecord->m_nCount : 0; }
  int32_t GetComponentCount() const { return m_nComponentCount; }
  int32_t GetWidth() const { return m_nWidth; }
  int32_t GetHeight() const { return m_nHeight; }
  int32_t GetGeometricInterpretation() const { return m_eGeometricInterpretation; }
  void SetGeometricInterpretation(int32_t e) { m_eGeometricInterpretation = e; }
  int64_t GetValueCount() const { return (int64_t)m_nCount * m_nComponentCount; }
  int64_t GetByteSize() const;
  bool IsValueRangesValid() const { return m_isValueRangesValid != 0; }
  void SetValueRangesValid(bool isValid) { m_isValueRangesValid = isValid ? 1 : 0; }
  double GetUndefinedValueAsDouble() const { return m_oUndefinedValues.rGeneric; }
  const OzmPropertyDataUndefinedValues_s &GetUndefinedValues() const { return m_oUndefinedValues; }
  // Changes the markers; the stored values and ranges are left alone (see SetNoValue with remap).
  void SetUndefinedValues(const OzmPropertyDataUndefinedValues_s &rUndefined);
  const OzmPropertyDataValueRanges_s &GetValueRanges() const { return m_oValueRanges; }
  double GetActualMin(int32_t nComponent) const { return m_oValueRanges.arMin[nComponent & 3]; }
  double GetActualMax(int32_t nComponent) const { return m_oValueRanges.arMax[nComponent & 3]; }
  void GetTypeValueRange(double *prMin, double *prMax) const;
  // (minimum, maximum) of one component; (0, 0) for a null record or a component outside 0 to 3.
  static void GetValueRange(const OzmPropertyData_c *pcRecord, int32_t nComponent, double *prMin,
                            double *prMax);
  const OzmString_c &GetName() const { return m_cName; }
  void SetName(const char *szName) { m_cName.Assign(szName); }
  uint8_t GetFlag(int32_t i) const { return m_auFlags[i & 1]; }
  void SetFlag(int32_t i, uint8_t u) { m_auFlags[i & 1] = u; }
  OzmPropertyDataGrowingListBLOB_c &GetList() { return m_cData; }
  const OzmPropertyDataGrowingListBLOB_c &GetList() const { return m_cData; }
  OzmProperty_c *GetOwningProperty() const { return m_cData.GetOwningProperty(); }
  void SetOwningProperty(OzmProperty_c *pcProperty) { m_cData.SetOwningProperty(pcProperty); }

  // Places of the fields inside a record, for the member registration of the objects that embed one.
  struct Layout_s
  {
    int32_t nType;
    int32_t nCount;
    int32_t nComponents;
    int32_t nWidth;
    int32_t nHeight;
    int32_t nRangesValid;
    int32_t nValueRanges;
    int32_t nUndefinedValues;
    int32_t nList;
  };
  static Layout_s GetLayout();
  // The value-range block of the source into the destination; the valid flag is left alone.
  static void CopyValueRanges(OzmPropertyData_c *pcDestination, const OzmPropertyData_c &rSource);
  void SetValueRanges(const OzmPropertyDataValueRanges_s &rRanges) { m_oValueRanges = rRanges; }

  // -------------------------------------------------------------------------------------------------
  // Raw data
  void SetRawData(const void *pBytes, int64_t nLength);
  // Element i takes the old element pnOrder[i]. Nothing changes (false) unless nCount equals the count
  // and every entry names an element.
  bool Reorder(const int32_t *pnOrder, int32_t nCount);
  // Read pointer pinned by the caller's list; null for a null record or no values.
  static const void *LockData(const OzmPropertyData_c *pcRecord, OzmBLOBDataPinList &rPinList);
  const void *GetData() const { return m_cData.GetBLOB().GetBuffer(); }
  static void UnlockData(OzmPropertyData_c *pcRecord); // null-safe
  void UnlockDataIfLocked();
  void EnsureDataInMemory() const;
  Ozm::KavraLib::ProxyBLOB *GetConstProxyBLOB();

  // -------------------------------------------------------------------------------------------------
  // Hashes
  uint64_t CalculateHeaderHash(bool isWithName) const;
  static uint64_t CalculateUndefinedValuesHash(const OzmPropertyDataUndefinedValues_s &rUndefined);
  void RefreshUndefinedAndRanges();
  void ConvertTypedRanges();
  // The type and the component count are members that object text writes directly. A format the range
  // arrays and element tables cannot hold (a count outside 1 to 4, an unknown type), or one that differs
  // from the fixed format of the owner (ignored where it is outside those ranges), is put back: to the
  // fixed format, else to one component and the first type. False when something was put back.
  bool RestoreValidFormat(int32_t eFixedType, int32_t nFixedComponents);

  // -------------------------------------------------------------------------------------------------
  // Values. Indexes count values (element x components + component). With an index map of nMap entries
  // index i stands for pnMap[i]; i outside the map or a negative entry is outside. Reads outside answer
  // the generic undefined value with *pisUndefined set; writes outside do nothing. Given data must hold
  // the record's values; without data the record's own values are used, as far as they are stored.
  double GetValueR64(bool *pisUndefined, const void *pData, int64_t nIndex, const int32_t *pnMap = nullptr,
                     int64_t nMap = 0) const;
  double GetValueAsDouble(bool *pisUndefined, const void *pData, int64_t nIndex,
                          const int32_t *pnMap = nullptr, int64_t nMap = 0) const;
  float GetValueAsFloat(bool *pisUndefined, const void *pData, int64_t nIndex, const int32_t *pnMap = nullptr,
                        int64_t nMap = 0) const;
  void SetValueR64(void *pData, int64_t nIndex, double rValue, const int32_t *pnMap = nullptr,
                   int64_t nMap = 0);
  void FillValueR64(void *pData, int64_t nFirst, int64_t nLength, double rValue,
                    const int32_t *pnMap = nullptr, int64_t nMap = 0);
  void CopyValue(void *pData, int64_t nIndex, const OzmPropertyData_c &rSource, int64_t nSourceIndex);
  void FillWithIndices(void *pData);
  // Elements nFirst up to nLast get the undefined value (Bool: 0). With isRemap only values equal to the
  // old marker of the type change; Bool has no marker and is left alone then.
  void SetNoValue(int32_t nFirst, int32_t nLast, bool isRemap,
                  const OzmPropertyDataUndefinedValues_s *pOldUndefined);
  // The first nCount elements of the given data get the undefined value (Bool: 0).
  void FillUndefinedValues(void *pData, int64_t nCount) const;
  // 1 for a null record, 0 when the ranges were valid; else whether the recomputed ranges differ.
  static int32_t UpdateValueRanges(OzmPropertyData_c *pcRecord);
  int32_t UpdateValueRanges() { return UpdateValueRanges(this); }
  // Widens the target's typed ranges by the source's defined ones.
  static void MergeValueRanges(OzmPropertyDataValueRanges_s *pTarget,
                               const OzmPropertyDataValueRanges_s &rSource,
                               const OzmPropertyDataUndefinedValues_s &rUndefined);

  // Conversions of one value of a type; the undefined values supply the result for NaN into integers and
  // tell which stored values are "no value".
  static void StoreR64(int32_t eType, void *pData, int64_t nIndex, double rValue,
                       const OzmPropertyDataUndefinedValues_s &rUndefined);
  static double LoadR64(int32_t eType, const void *pData, int64_t nIndex, bool *pisUndefined,
                        const OzmPropertyDataUndefinedValues_s &rUndefined);

private:
  void ResetValueRanges() { m_oValueRanges.Reset(m_oUndefinedValues.rGeneric, m_oUndefinedValues); }
  void SetCountInternal(int32_t nCount);
  // Own values for writing: the pointer (null when there are none) and the number of stored values.
  void *LockOwnValues(const char *szLockName, int64_t *pnStored);
  void UnlockOwnValues();
  int64_t StoredValueCount() const;
  static bool MapIndex(int64_t *pnIndex, const int32_t *pnMap, int64_t nMap, int64_t nLimit);

  int32_t m_ePropertyType = eOzmPropertyTypeUInt8;
  int32_t m_nCount = 0;
  int32_t m_nComponentCount = 1;
  int32_t m_nWidth = 1;
  int32_t m_nHeight = 1;
  int32_t m_isValueRangesValid = 0;
  OzmPropertyDataValueRanges_s m_oValueRanges;
  OzmPropertyDataUndefinedValues_s m_oUndefinedValues;
  int32_t m_eGeometricInterpretation = eOzmGeometricInterpretationNone;
  OzmString_c m_cName;
  OzmPropertyDataGrowingListBLOB_c m_cData;
  uint8_t m_auFlags[2] = {0, 0}; // meaning owned by the record's users; kept and copied
  std::unique_ptr<OzmBLOBConstProxyBLOBAdapter_c> m_pcConstProxyBLOB; // made on first use

  static std::atomic<const char *> s_szBLOBAllocationName;
};

// Registration with the object model: the enumerators "OzmGeometricInterpretation" and "OzmPropertyType"
// and the member categories "UndefinedValues" and "ValueRanges". Needs the value kinds ("OzmEnum32").
// Unregistration removes the two enumerators; categories stay for the life of the registry.
void OzmPropertyData_RegisterTypes();
void OzmPropertyData_UnregisterTypes();
