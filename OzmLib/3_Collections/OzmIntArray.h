#pragma once
// A small value array of 32-bit integers in one BLOB, shared on copy. Base of the shape polyline and
// polyhedron element classes; handed to the proxy library as Ozm::KavraLib::IIntArray.

#include <cstdint>

#include "3_Collections/OzmBLOB.h"
#include "5_ProxyInterface/OzmCollectionInterfaces.h"

class OzmIntArray : public Ozm::KavraLib::IIntArray
{
public:
  OzmIntArray();
  OzmIntArray(int64_t nCount, const int32_t *pnValues);
  explicit OzmIntArray(const Ozm::KavraLib::IIntArray &rOther);
  OzmIntArray(const OzmIntArray &rOther); // shares the other's BLOB
  OzmIntArray &operator=(const OzmIntArray &rOther);
  ~OzmIntArray() override;

  // Copies the other's integers (read from a shared copy of its block, so the other may be this one).
  void Assign(const Ozm::KavraLib::IIntArray &rOther);

  int64_t GetCount() const { return Size(); }
  const int32_t *GetData() const { return Data(); }
  const OzmBLOB_c &GetBLOB() const { return m_cBLOB; }

  // Ozm::KavraLib::IIntArray
  void Destroy() override;
  int64_t Size() const override;
  const int32_t *Data() const override;                           // null when empty
  void SetData(int64_t nCount, const int32_t *pnValues) override; // a count of 0 or less empties
  bool IsReadOnly() const override { return false; }

private:
  OzmBLOB_c m_cBLOB;
};
