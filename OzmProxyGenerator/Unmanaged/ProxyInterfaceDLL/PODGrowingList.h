#pragma once
// Proxy lists over engine members that hold packed plain elements. Elements are copied bit for bit
// between the caller's memory and the engine's storage; the engine keeps the storage. Every operation
// runs its refusals first, then the guards of CollectionBase, then one engine call for the whole range.

#include "5_ProxyInterface/OzmCollectionInterfaces.h"
#include "BLOB.h"
#include "CollectionBase.h"

#include <cstring>

namespace Ozm::ProxyLib {

// The element operations shared by the plain and the non-plain lists.
template <typename T> class GrowingListBase : public CollectionBase
{
public:
  virtual void RemoveAt(int32_t nIndex) = 0;
  virtual T operator[](int32_t nIndex) const = 0;
  virtual T Item(int32_t nIndex) const = 0;
  virtual void CopyTo(T *pDestination, int32_t nIndex, int32_t nCount) const = 0;
  virtual void SetItem(int32_t nIndex, const T &rValue) = 0;
  virtual void CopyFrom(int32_t nIndex, const T *pSource, int32_t nCount) = 0;
  virtual void Insert(int32_t nIndex, const T &rValue) = 0;
  virtual void AddRange(const T *pSource, int32_t nCount) = 0;
  virtual void Add(const T &rValue) = 0;

  // Spellings other callers use.
  T At(int32_t nIndex) const { return Item(nIndex); }
  T Get(int32_t nIndex) const { return Item(nIndex); }
  T GetAt(int32_t nIndex) const { return Item(nIndex); }
  T GetItem(int32_t nIndex) const { return Item(nIndex); }
  void Set(int32_t nIndex, const T &rValue) { SetItem(nIndex, rValue); }
  void SetRange(int32_t nIndex, const T *pSource, int32_t nCount) { CopyFrom(nIndex, pSource, nCount); }

protected:
  using CollectionBase::CollectionBase;
};

// The engine's packed list, asked by the names the engine publishes.
class PODCollectionAdapter
{
public:
  explicit PODCollectionAdapter(Ozm::KavraLib::IPODCollectionOzmSubObj *p) : m_p(p) {}
  int64_t LogicalSize() const { return m_p->LogicalSize(); }
  int64_t StoredCount() const { return m_p->GetCount(); }
  int32_t GetElementSize() const { return m_p->GetItemSize(); }
  bool IsAllowResize() const { return m_p->IsAllowResize(); }
  bool IsReadOnlyFor(const void *, const void *) const { return m_p->IsReadOnly(); }
  void ReadRange(void *pOut, int64_t nIndex, int64_t nCount) const { m_p->GetItems(pOut, nIndex, nCount); }
  void WriteRange(int64_t nIndex, int64_t nCount, const void *pValues)
  {
    m_p->SetItems(nIndex, nCount, pValues);
  }
  // The engine's Insert leaves the filling of the new elements to the engine in every case.
  void InsertRange(int64_t nIndex, int64_t nCount, bool) { m_p->Insert(nIndex, nCount); }
  void RemoveRange(int64_t nIndex, int64_t nCount) { m_p->Erase(nIndex, nCount); }
  void Clear() { m_p->Clear(); }
  void AssignFromBLOB(const Ozm::KavraLib::ProxyBLOB *pBLOB) { m_p->SetBLOB(pBLOB); }

private:
  Ozm::KavraLib::IPODCollectionOzmSubObj *m_p;
};

template <typename T> class PODGrowingListBase : public GrowingListBase<T>
{
public:
  virtual Ozm::KavraLib::IPODCollectionOzmSubObj *GetPODCollection() const
  {
    return static_cast<Ozm::KavraLib::IPODCollectionOzmSubObj *>(this->GetICollection());
  }

protected:
  PODGrowingListBase(Ozm::KavraLib::IPODCollectionOzmSubObj *pCollection, Ozm::KavraLib::IOzmObj *pObj,
                     const Ozm::KavraLib::IPropertyDescriptor *pDescriptor, bool isReadOnly)
      : GrowingListBase<T>(pObj, pDescriptor, pCollection,
                           isReadOnly || (pCollection && pCollection->IsReadOnly()))
  {}
  PODCollectionAdapter Engine() const { return PODCollectionAdapter(GetPODCollection()); }
};

template <typename T> class PODGrowingList : public PODGrowingListBase<T>
{
  typedef CollectionBase::ReadModeGuard ReadGuard;
  typedef CollectionBase::WriteModeGuard WriteGuard;
  typedef CollectionBase::CollectionChangedGuard ChangeGuard;

public:
  PODGrowingList(Ozm::KavraLib::IPODCollectionOzmSubObj *pCollection, Ozm::KavraLib::IOzmObj *pObj,
                 const Ozm::KavraLib::IPropertyDescriptor *pDescriptor, bool isReadOnly)
      : PODGrowingListBase<T>(pCollection, pObj, pDescriptor, isReadOnly)
  {}

  bool IsAllowResize() const override { return this->Engine().IsAllowResize(); }
  int32_t Count() const override
  {
    ReadGuard oRead(this, false);
    return CollectionEngineCall([&] { return (int32_t)this->Engine().LogicalSize(); });
  }
  void Create(int32_t nCount) override
  {
    this->VerifyResizable();
    const int32_t nIndex = Count();
    const bool isOutermost = this->ChangeDepth() == 0;
    Change([&] { this->Engine().InsertRange(nIndex, nCount, isOutermost); });
  }
  void Clear() override
  {
    this->VerifyResizable();
    Change([&] { this->Engine().Clear(); });
  }
  void RemoveAt(int32_t nIndex) override
  {
    this->VerifyResizable();
    CollectionBase::VerifyIndexAndCount((uint64_t)Count(), nIndex, 1, "index", "");
    Change([&] { this->Engine().RemoveRange(nIndex, 1); });
  }
  T operator[](int32_t nIndex) const override
  {
    CollectionBase::VerifyIndexAndCount((uint64_t)Count(), nIndex, 1, "index", "");
    return Item(nIndex);
  }
  T Item(int32_t nIndex) const override
  {
    CollectionBase::VerifyIndexAndCount((uint64_t)Count(), nIndex, 1, "index", "");
    T value;
    memset(static_cast<void *>(&value), 0, sizeof(T));
    ReadGuard oRead(this, true);
    CollectionEngineCall([&] { this->Engine().ReadRange(&value, nIndex, 1); });
    return value;
  }
  void CopyTo(T *pDestination, int32_t nIndex, int32_t nCount) const override
  {
    CollectionBase::VerifyIndexAndCount((uint64_t)Count(), nIndex, (uint64_t)(int64_t)nCount, "index",
                                        "count");
    ReadGuard oRead(this, true);
    CollectionEngineCall([&] { this->Engine().ReadRange(pDestination, nIndex, nCount); });
  }
  void SetItem(int32_t nIndex, const T &rValue) override
  {
    this->VerifyWritable();
    CollectionBase::VerifyIndexAndCount((uint64_t)Count(), nIndex, 1, "index", "");
    Change([&] { this->Engine().WriteRange(nIndex, 1, &rValue); });
  }
  void CopyFrom(int32_t nIndex, const T *pSource, int32_t nCount) override
  {
    this->VerifyWritable();
    CollectionBase::VerifyIndexAndCount((uint64_t)Count(), nIndex, (uint64_t)(int64_t)nCount, "index",
                                        "count");
    Change([&] { this->Engine().WriteRange(nIndex, nCount, pSource); });
  }
  void Insert(int32_t nIndex, const T &rValue) override
  {
    this->VerifyResizable();
    const int32_t nCount = Count();
    if (nIndex != nCount) CollectionBase::VerifyIndexAndCount((uint64_t)nCount, nIndex, 1, "index", "");
    Change([&] {
      this->Engine().InsertRange(nIndex, 1, false);
      SetItem(nIndex, rValue);
    });
  }
  void AddRange(const T *pSource, int32_t nCount) override
  {
    this->VerifyResizable();
    const int32_t nOld = Count();
    Change([&] {
      this->Engine().InsertRange(nOld, nCount, false);
      CopyFrom(nOld, pSource, nCount);
    });
  }
  void Add(const T &rValue) override
  {
    this->VerifyResizable();
    const int32_t nOld = Count();
    Change([&] {
      this->Engine().InsertRange(nOld, 1, false);
      SetItem(nOld, rValue);
    });
  }
  virtual void CopyFromBLOB(const BLOB &rBLOB)
  {
    if ((int64_t)Count() * this->Engine().GetElementSize() != rBLOB.AllocatedSize() && !IsAllowResize())
      NotSupportedException("BLOB size in bytes must be equal to element size * element count, or the "
                            "collection must be resizable")
          .Raise();
    this->VerifyWritable();
    Change([&] { this->Engine().AssignFromBLOB(rBLOB.EngineBLOB()); });
  }

protected:
  Ozm::KavraLib::IPODCollectionOzmSubObj *GetIPODCollection() const override
  {
    return this->GetPODCollection();
  }

  // One change: write-mode guard, change guard, the engine call, then the single notification.
  template <typename F> void Change(F &&f)
  {
    WriteGuard oWrite(this, true);
    ChangeGuard oChange(this);
    CollectionEngineCall([&] { f(); });
    oWrite.Cancel();
    oChange.SetIsCancelled(false);
  }
};

// The list of typed property data: Count is the logical size, while the stored elements (fewer, when
// values repeat) are written directly.
template <typename T> class SparsePODGrowingList : public PODGrowingList<T>
{
public:
  SparsePODGrowingList(Ozm::KavraLib::IPODCollectionOzmSubObj *pCollection, Ozm::KavraLib::IOzmObj *pObj,
                       const Ozm::KavraLib::IPropertyDescriptor *pDescriptor, bool isReadOnly)
      : PODGrowingList<T>(pCollection, pObj, pDescriptor, isReadOnly)
  {}

  void CopyFromBLOB(const BLOB &rBLOB) override
  {
    if (this->Engine().StoredCount() * this->Engine().GetElementSize() != rBLOB.AllocatedSize())
      NotSupportedException("BLOB size in bytes must be equal to element size * sparse element count")
          .Raise();
    this->VerifyWritable();
    this->Change([&] { Sparse()->SetBLOB(rBLOB.EngineBLOB()); });
  }
  // Writes stored elements, counted in storage positions.
  void CopyFromDirect(int32_t nStorageIndex, const T *pSource, int32_t nCount)
  {
    this->VerifyWritable();
    CollectionBase::VerifyIndexAndCount((uint64_t)this->Engine().StoredCount(), nStorageIndex,
                                        (uint64_t)(int64_t)nCount, "index", "count");
    this->Change([&] { Sparse()->SetItemsDirect(nStorageIndex, nCount, pSource); });
  }
  void CopyToDirect(T *pDestination, int32_t nStorageIndex, int32_t nCount) const
  {
    CollectionBase::VerifyIndexAndCount((uint64_t)this->Engine().StoredCount(), nStorageIndex,
                                        (uint64_t)(int64_t)nCount, "index", "count");
    CollectionBase::ReadModeGuard oRead(this, true);
    CollectionEngineCall([&] { Sparse()->GetItemsDirect(pDestination, nStorageIndex, nCount); });
  }

private:
  // Asked through the typed query, never by a cast across the boundary.
  Ozm::KavraLib::ISparsePODCollectionOzmSubObj *Sparse() const
  {
    Ozm::KavraLib::ISparsePODCollectionOzmSubObj *p = this->GetPODCollection()->SparsePODCollection();
    if (!p) NotSupportedException("The collection is not sparse").Raise();
    return p;
  }
};

} // namespace Ozm::ProxyLib
