#pragma once
// The proxy API's byte buffer: one engine BLOB handle of its own (null while empty), made and given back
// through the engine's BLOB factory. Copies take a second handle that shares the contents until one side
// writes. A buffer lock guards against nested locks and against replacing a locked BLOB.

#include "ProxyString.h"

#include <cstdint>

namespace Ozm::KavraLib {
class ProxyBLOB;
}

namespace Ozm::ProxyLib {

class OZM_PROXY_EXPORT BLOB
{
public:
  BLOB() = default;
  explicit BLOB(int64_t nSize);
  // isCopy false: the BLOB refers to the caller's memory, which must outlive every BLOB sharing it.
  BLOB(const void *pData, int64_t nSize, bool isCopy);
  BLOB(const BLOB &rOther);
  explicit BLOB(const Ozm::KavraLib::ProxyBLOB &rEngineBLOB);
  ~BLOB();
  BLOB &operator=(const BLOB &rOther);
  BLOB &operator=(const Ozm::KavraLib::ProxyBLOB &rEngineBLOB);

  void Clear();
  void ReAlloc(int64_t nSize);
  int64_t AllocatedSize() const;
  int64_t Size() const { return AllocatedSize(); }
  const void *Data() const;
  void *LockBuffer();
  void UnlockBuffer();
  void CopyData(const void *pSource);
  void CopyData(const void *pSource, int64_t nSize);

  bool IsLocked() const { return m_isLocked; }
  // The engine handle, null while empty.
  Ozm::KavraLib::ProxyBLOB *EngineBLOB() const { return m_pBLOB; }

private:
  void TakeClone(const Ozm::KavraLib::ProxyBLOB *pSource);
  void CreateEmpty();

  Ozm::KavraLib::ProxyBLOB *m_pBLOB = nullptr;
  bool m_isLocked = false;
};

} // namespace Ozm::ProxyLib
