#pragma once
// The BLOB interface shared by the engine, the proxy library and the plug-ins. They hold engine
// BLOBs only through this table of operations, so its order is part of the binary contract: append,
// never insert or reorder.

#include <cstdint>

namespace Ozm::KavraLib {

class ProxyBLOB
{
public:
  virtual ~ProxyBLOB() {}
  virtual void Release() = 0;                             // deletes the handle
  virtual ProxyBLOB &Assign(const ProxyBLOB &rOther) = 0; // shares the other's bytes (or copies them)
  virtual void Clear() = 0;                               // drops the bytes; the BLOB becomes empty
  virtual void Resize(int64_t nAllocatedSize) = 0;        // keeps the bytes up to the smaller size; 0 empties
  virtual int64_t GetAllocatedSize() const = 0;           // 0 when empty
  virtual const void *GetBuffer() const = 0;              // read pointer, null when empty
  virtual void *LockBuffer() = 0;                         // write pointer until UnlockBufferAndSetSize
  virtual void UnlockBufferAndSetSize() = 0;              // the whole allocation counts as used
  virtual void CopyFrom(const void *pSource) = 0;         // GetAllocatedSize() bytes; null: nothing
  // Element format of typed contents: false (and 0, 1) for plain bytes.
  virtual bool GetFormat(int32_t &eElementType, int32_t &nComponentCount) const = 0;
};

} // namespace Ozm::KavraLib
