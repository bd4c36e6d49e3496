#pragma once
// The proxy list over an engine collection of non-plain elements (compound values, strings): each element
// is carried by a read converter (engine element address to proxy value) and a write converter.

#include "5_ProxyInterface/OzmCollectionInterfaces.h"
#include "PODGrowingList.h"

namespace Ozm::ProxyLib {

template <typename T> class GrowingList : public GrowingListBase<T>
{
  typedef CollectionBase::ReadModeGuard ReadGuard;
  typedef CollectionBase::WriteModeGuard WriteGuard;
  typedef CollectionBase::CollectionChangedGuard ChangeGuard;

public:
  typedef T &(*Getter_t)(T &rResult, const void *pElement);
  typedef void (*Setter_t)(void *pElement, const T &rValue);

  GrowingList(Ozm::KavraLib::ICollectionOzmSubObj *pCollection, Ozm::KavraLib::IOzmObj *pObj,
              const Ozm::KavraLib::IPropertyDescriptor *pDescriptor, Getter_t pfnGetter, Setter_t pfnSetter,
              bool isReadOnly)
      : GrowingListBase<T>(pObj, pDescriptor, pCollection,
                           isReadOnly || (pCollection && pCollection->IsReadOnly())),
        m_pList(pCollection), m_pfnGetter(pfnGetter), m_pfnSetter(pfnSetter)
  {
    if (!pfnGetter) ArgumentNullException("getter").Raise();
    if (!pfnSetter) ArgumentNullException("setter").Raise();
  }

  bool IsAllowResize() const override { return m_pList->IsAllowResize(); }
  int32_t Count() const override
  {
    ReadGuard oRead(this, false);
    return CollectionEngineCall([&] { return m_pList->GetCount(); });
  }
  void Clear() override
  {
    this->VerifyResizable();
    Change([&] { m_pList->Clear(); });
  }
  void RemoveAt(int32_t nIndex) override
  {
    this->VerifyResizable();
    CollectionBase::VerifyIndexAndCount((uint64_t)Count(), nIndex, 1, "index", "");
    Change([&] { m_pList->RemoveRange(nIndex, 1); });
  }
  T operator[](int32_t nIndex) const override { return Item(nIndex); }
  T Item(int32_t nIndex) const override
  {
    CollectionBase::VerifyIndexAndCount((uint64_t)Count(), nIndex, 1, "index", "");
    ReadGuard oRead(this, true);
    T value;
    CollectionEngineCall([&] { m_pfnGetter(value, m_pList->GetItemAddress(nIndex)); });
    return value;
  }
  void CopyTo(T *pDestination, int32_t nIndex, int32_t nCount) const override
  {
    CollectionBase::VerifyIndexAndCount((uint64_t)Count(), nIndex, (uint64_t)(int64_t)nCount, "index",
                                        "count");
    ReadGuard oRead(this, true);
    for (int32_t k = 0; k < nCount; ++k)
      pDestination[k] = Item(nIndex + k);
  }
  void SetItem(int32_t nIndex, const T &rValue) override
  {
    this->VerifyWritable();
    CollectionBase::VerifyIndexAndCount((uint64_t)Count(), nIndex, 1, "index", "");
    Change([&] {
      m_pfnSetter(m_pList->EnsureRange(nIndex, 1), rValue);
      m_pList->MarkChanged();
    });
  }
  void CopyFrom(int32_t nIndex, const T *pSource, int32_t nCount) override
  {
    this->VerifyWritable();
    CollectionBase::VerifyIndexAndCount((uint64_t)Count(), nIndex, (uint64_t)(int64_t)nCount, "index",
                                        "count");
    Change([&] {
      char *pElement = static_cast<char *>(m_pList->EnsureRange(nIndex, nCount));
      const int32_t nStride = m_pList->GetElementSize();
      for (int32_t k = 0; k < nCount; ++k)
        m_pfnSetter(pElement + (int64_t)k * nStride, pSource[k]);
      m_pList->MarkChanged();
    });
  }
  void Insert(int32_t nIndex, const T &rValue) override
  {
    this->VerifyResizable();
    const int32_t nCount = Count();
    if (nIndex != nCount) CollectionBase::VerifyIndexAndCount((uint64_t)nCount, nIndex, 1, "index", "");
    Change([&] {
      m_pList->Insert(nIndex, 1);
      SetItem(nIndex, rValue);
    });
  }
  void AddRange(const T *pSource, int32_t nCount) override
  {
    this->VerifyResizable();
    const int32_t nOld = Count();
    Change([&] {
      m_pList->Insert(nOld, nCount);
      CopyFrom(nOld, pSource, nCount);
    });
  }
  void Add(const T &rValue) override
  {
    this->VerifyResizable();
    const int32_t nOld = Count();
    Change([&] {
      m_pList->Insert(nOld, 1);
      SetItem(nOld, rValue);
    });
  }

private:
  template <typename F> void Change(F &&f)
  {
    WriteGuard oWrite(this, true);
    ChangeGuard oChange(this);
    CollectionEngineCall([&] { f(); });
    oWrite.Cancel();
    oChange.SetIsCancelled(false);
  }

  Ozm::KavraLib::ICollectionOzmSubObj *m_pList;
  Getter_t m_pfnGetter;
  Setter_t m_pfnSetter;
};

} // namespace Ozm::ProxyLib
