#pragma once
// Typed-once access to the values of one property data record as doubles. Attaching picks the read, write
// and set-undefined routines of the record's element type; every access afterwards is one indirect call
// without a switch on the type. The accessor takes the record's data lock: a read lock pinned through the
// caller's pin list, or a write lock of its own that Release gives back.
//
// Values are addressed by value index = element x components + component. Integer writes clamp to the
// type's range and truncate toward zero; a NaN written to an integer element stores the record's
// undefined value of that type. Bool values are never reported undefined; set-undefined clears the bit.
//
// An accessor belongs to one thread at a time. The record must not be resized while it is attached.

#include <cstdint>

class OzmBLOBDataPinList;
class OzmPropertyData_c;

class OzmPropertyDataAccessor_c
{
public:
  typedef double (*GetValue_t)(const OzmPropertyDataAccessor_c *p, int32_t nIndex, int32_t *pisUndefined);
  typedef void (*SetValue_t)(const OzmPropertyDataAccessor_c *p, int32_t nIndex, double rValue);
  typedef void (*SetUndefined_t)(const OzmPropertyDataAccessor_c *p, int32_t nIndex);

  OzmPropertyDataAccessor_c() = default;
  // Read-only: pinned through the caller's list, which keeps the values until it is released.
  OzmPropertyDataAccessor_c(OzmPropertyData_c *pcRecord, OzmBLOBDataPinList &rPinList);
  // Writable: the accessor's own write lock (a shared block is copied first).
  explicit OzmPropertyDataAccessor_c(OzmPropertyData_c *pcRecord);
  // Releases only what a locking constructor took.
  ~OzmPropertyDataAccessor_c();
  OzmPropertyDataAccessor_c(const OzmPropertyDataAccessor_c &) = delete;
  OzmPropertyDataAccessor_c &operator=(const OzmPropertyDataAccessor_c &) = delete;

  void AttachInLockList(OzmPropertyData_c *pcRecord, OzmBLOBDataPinList &rPinList);
  void AttachOwningLock(OzmPropertyData_c *pcRecord);
  // Gives the write lock back and marks the record's ranges out of date; once per attach.
  void Release();
  // Reads the format from the record and picks the routines; fatal for an unknown element type.
  void Init();

  double GetValue(int32_t nIndex, int32_t *pisUndefined) const
  {
    return pfnGetValue(this, nIndex, pisUndefined);
  }
  void SetValue(int32_t nIndex, double rValue) const { pfnSetValue(this, nIndex, rValue); }
  void SetUndefined(int32_t nIndex) const { pfnSetUndefined(this, nIndex); }
  // The components of an element; an undefined component's value goes into all four outputs.
  void GetElementAsDoubles(int32_t nElement, double *prOut, int32_t *pisUndefined) const;
  int32_t SetElementFromDoubles(int32_t nElement, const double *prValues) const;
  // Every value of the source's record into this one: raw bytes when element type and undefined value
  // match, else value by value with undefined values carried across.
  void CopyFrom(const OzmPropertyDataAccessor_c &rSource) const;
  void FillUndefined() const;
  void FillBytes(uint8_t uByte) const; // the whole allocated block
  void InvertBits() const;             // the whole allocated block

  OzmPropertyData_c *GetRecord() const { return pcRecord; }
  int32_t GetElementCount() const { return nElementCount; }
  int32_t GetComponentCount() const { return nComponentCount; }
  int32_t GetValueCount() const { return nValueCount; }
  void *GetData() const { return pData; }
  bool IsWritable() const { return pfnSetValue != nullptr; }
  bool IsAttached() const { return isAttached; }

  // The fields, in their order. The routines read them.
  OzmPropertyData_c *pcRecord = nullptr;
  GetValue_t pfnGetValue = nullptr;
  SetValue_t pfnSetValue = nullptr;
  SetUndefined_t pfnSetUndefined = nullptr;
  uint64_t uUndefinedBits = 0; // the undefined value in the element type, low bytes first
  double rUndefined = 0.0;     // the same as a double (Double and Float compare through it)
  int64_t nLow = 0;
  int64_t nHigh = 0;
  uint64_t uSpan = 0;
  int32_t nElementCount = 0;
  int32_t nComponentCount = 0;
  int32_t nValueCount = 0;
  uint32_t uElementByteSize = 0;
  void *pData = nullptr;
  bool isOwnsLock = false;
  bool isConstructedLocked = false;
  bool isAttached = false;

private:
  int64_t GetAllocatedBytes() const;
};
