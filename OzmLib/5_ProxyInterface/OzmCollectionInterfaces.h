#pragma once
// Sub-object and collection interfaces shared by the engine, the proxy library and the plug-ins.
// Every side calls these operations by their position in the table of virtual operations, so the
// declaration order below is part of the binary contract: append, never insert or reorder.
// Indexes and counts are not checked by the implementations; callers from outside the engine check
// them before they call in.

#include <cstdint>

namespace Ozm::KavraLib {

class ProxyBLOB;
class IMapOzmSubObj;
class IByReferenceCollectionOzmSubObj;
class IOzmObjList;
class ICollectionOzmSubObj;
class IPODCollectionOzmSubObj;
class ICompositePODCollectionOzmSubObj;
class ISparsePODCollectionOzmSubObj;

// Root of every sub-object. Single-value interface objects are stateless and shared, so they get the
// address of the value they work on; a collection is the value itself and ignores the argument.
class IOzmSubObj
{
public:
  virtual ~IOzmSubObj() = default;
  virtual bool IsCollection(const void *pValue) const = 0;
};

class ICollectionBaseOzmSubObj : public IOzmSubObj
{
public:
  bool IsCollection(const void *) const override { return true; }
  // The proxy layer sets the flag when the outermost batch of its changes ends.
  virtual void SetExternallyChanged(bool isChanged) = 0;
  virtual bool IsExternallyChanged() const = 0;
  // Kind queries: the object itself when it is of that kind, else null.
  virtual ICollectionOzmSubObj *Collection() { return nullptr; }
  virtual IPODCollectionOzmSubObj *PODCollection() { return nullptr; }
  virtual IMapOzmSubObj *Map() { return nullptr; }
  virtual IByReferenceCollectionOzmSubObj *ByReferenceCollection() { return nullptr; }
  virtual IOzmObjList *OzmObjList() { return nullptr; }
  virtual bool IsSparse() const { return false; }
};

// List of engine values addressed in place. Writers call EnsureRange, write through the returned
// pointer (stride GetElementSize) and finish with MarkChanged.
class ICollectionOzmSubObj : public ICollectionBaseOzmSubObj
{
public:
  ICollectionOzmSubObj *Collection() override { return this; }
  virtual int32_t GetCount() const = 0;
  virtual int32_t GetCapacity() const = 0;
  virtual void *GetItemAddress(int32_t nIndex) = 0;
  virtual void *EnsureRange(int32_t nIndex, int32_t nCount) = 0; // grows the list to nIndex + nCount
  virtual void MarkChanged() = 0;
  virtual void Clear() = 0;
  virtual void RemoveRange(int32_t nIndex, int32_t nCount) = 0;
  virtual void Insert(int32_t nIndex, int32_t nCount) = 0;
  virtual void EnsureCapacity(int32_t nCount) = 0;
  virtual int32_t GetElementSize() const = 0;
  virtual bool IsReadOnly() const = 0;
  virtual bool IsAllowResize() const { return true; }
};

// Packed list of plain values, moved as raw memory.
class IPODCollectionOzmSubObj : public ICollectionBaseOzmSubObj
{
public:
  IPODCollectionOzmSubObj *PODCollection() override { return this; }
  virtual int64_t GetCount() const = 0;
  virtual int64_t GetCapacity() const = 0;
  virtual void Clear() = 0;
  virtual void Erase(int64_t nIndex, int64_t nCount) = 0;
  virtual void Insert(int64_t nIndex, int64_t nCount) = 0;
  virtual void SetCapacity(int64_t nCount) = 0;
  virtual int32_t GetItemSize() const = 0;
  virtual void SetItems(int64_t nIndex, int64_t nCount, const void *pValues) = 0;
  virtual void SetBLOB(const ProxyBLOB *pBLOB) = 0;
  virtual void GetItems(void *pOut, int64_t nIndex, int64_t nCount) = 0;
  virtual bool IsReadOnly() const = 0;
  virtual bool IsAllowResize() const { return true; }
  virtual int64_t LogicalSize() const { return GetCount(); }
  virtual int64_t LogicalCapacity() const { return GetCapacity(); }
  // Direct access to the packed storage, ended by Unlock; null when the list does not lend it.
  virtual void *GetWriteLock(int64_t nIndex, int64_t nCount) { return nullptr; }
  virtual const void *GetReadLock(int64_t nIndex, int64_t nCount) { return nullptr; }
  virtual void Unlock() {}
  virtual ICompositePODCollectionOzmSubObj *CompositePODCollection() { return nullptr; }
  virtual ISparsePODCollectionOzmSubObj *SparsePODCollection() { return nullptr; }
};

// A POD list whose logical elements map onto fewer stored ones; the Direct operations work on the
// stored elements.
class ISparsePODCollectionOzmSubObj : public IPODCollectionOzmSubObj
{
public:
  using IPODCollectionOzmSubObj::SetBLOB;
  ISparsePODCollectionOzmSubObj *SparsePODCollection() override { return this; }
  virtual void SetBLOB(ProxyBLOB *pBLOB) = 0; // second entry, same effect as the first
  virtual void SetItemsDirect(int64_t nStorageIndex, int64_t nCount, const void *pValues) = 0;
  virtual void GetItemsDirect(void *pOut, int64_t nStorageIndex, int64_t nCount) = 0;
};

// Value objects handed across the library boundary are released by their own side.
class IDestructible
{
public:
  virtual ~IDestructible() = default;
  virtual void Destroy() = 0;
};

class IIntArray : public IDestructible
{
public:
  virtual int64_t Size() const = 0;
  virtual const int32_t *Data() const = 0;
  virtual void SetData(int64_t nCount, const int32_t *pValues) = 0; // copies the values
  virtual bool IsReadOnly() const = 0;
};

} // namespace Ozm::KavraLib
