#pragma once
// The list every find-all returns: a reference-counted, growable list of proxy pointers. It does not own
// the proxies; they stay with their thread and may become invalid after the list was filled.

#include "ProxyString.h"

#include <cstdint>
#include <vector>

namespace Ozm::KavraLib {
class IOzmObjList;
}

namespace Ozm::ProxyLib {

class ProxyObject;

class OZM_PROXY_EXPORT ProxyObjectListBase
{
public:
  ProxyObjectListBase() = default;
  ProxyObjectListBase(const ProxyObjectListBase &) = default;
  virtual int32_t Count() const = 0;
  // Throws std::out_of_range "invalid vector<T> subscript" outside 0 .. count - 1.
  virtual ProxyObject *Get(int32_t nIndex) const = 0;
  virtual void Add(ProxyObject *pProxy) = 0;
  virtual void Remove(ProxyObject *pProxy) = 0; // the first equal element
  virtual void Clear() = 0;
  virtual void AddReference() = 0;
  virtual uint32_t Release() = 0; // destroys the list when the count would go below 1
  virtual ProxyObject **Insert(ProxyObject **pPosition, ProxyObject *pProxy) = 0;
  virtual ProxyObject *const *Begin() const = 0; // null when empty
  virtual ProxyObject **Begin() = 0;
  virtual ProxyObject *const *End() const = 0;
  virtual ProxyObject **End() = 0;

  static ProxyObjectListBase *CreateProxyObjectList(); // empty, reference count 1

protected:
  virtual ~ProxyObjectListBase();
};

class OZM_PROXY_EXPORT ProxyObjectListBaseImpl final : public ProxyObjectListBase
{
public:
  int32_t Count() const override { return (int32_t)m_lElements.size(); }
  ProxyObject *Get(int32_t nIndex) const override;
  void Add(ProxyObject *pProxy) override { m_lElements.push_back(pProxy); }
  void Remove(ProxyObject *pProxy) override;
  void Clear() override { m_lElements.clear(); }
  void AddReference() override { ++m_uReferenceCount; }
  uint32_t Release() override;
  ProxyObject **Insert(ProxyObject **pPosition, ProxyObject *pProxy) override;
  ProxyObject *const *Begin() const override { return m_lElements.empty() ? nullptr : m_lElements.data(); }
  ProxyObject **Begin() override { return m_lElements.empty() ? nullptr : m_lElements.data(); }
  ProxyObject *const *End() const override
  {
    return m_lElements.empty() ? nullptr : m_lElements.data() + m_lElements.size();
  }
  ProxyObject **End() override
  {
    return m_lElements.empty() ? nullptr : m_lElements.data() + m_lElements.size();
  }
  uint32_t ReferenceCount() const { return m_uReferenceCount; }

protected:
  ~ProxyObjectListBaseImpl() override;

private:
  std::vector<ProxyObject *> m_lElements;
  uint32_t m_uReferenceCount = 1;
};

// The typed view a find-all returns: holds one reference on the shared list.
template <typename T> class ProxyObjectList
{
public:
  explicit ProxyObjectList(ProxyObjectListBase *pList) : m_pList(pList) {} // takes over one reference
  ProxyObjectList(const ProxyObjectList &rOther) : m_pList(rOther.m_pList) { m_pList->AddReference(); }
  ProxyObjectList &operator=(const ProxyObjectList &rOther)
  {
    if (m_pList != rOther.m_pList) {
      rOther.m_pList->AddReference();
      m_pList->Release();
      m_pList = rOther.m_pList;
    }
    return *this;
  }
  ~ProxyObjectList() { m_pList->Release(); }
  int32_t Count() const { return m_pList->Count(); }
  T *operator[](int32_t i) const { return static_cast<T *>(m_pList->Get(i)); }
  ProxyObjectListBase *Base() const { return m_pList; }

private:
  ProxyObjectListBase *m_pList;
};

// A manager's live view of one engine child list: reading it reads the engine list, changing it changes
// the engine's object tree. It owns neither the engine list nor the proxies it hands out. Indexes outside
// the list raise ArgumentOutOfRangeException and null proxies ArgumentNullException before the engine is
// called.
class OZM_PROXY_EXPORT ProxyObjectChildList
{
public:
  // A position in the list: the list, the index and the count when the iterator was made; dereferencing
  // reads the list at the index.
  class OZM_PROXY_EXPORT Iterator
  {
  public:
    typedef ProxyObject *(*Accessor_t)(const ProxyObjectChildList *pList, int32_t nIndex);
    Iterator(const ProxyObjectChildList *pList, int32_t nIndex, int32_t nCount, Accessor_t pfnAccessor)
        : m_pList(pList), m_nIndex(nIndex), m_nCount(nCount), m_pfnAccessor(pfnAccessor)
    {}
    ProxyObject *operator*() const { return m_pfnAccessor(m_pList, m_nIndex); }
    Iterator &operator++()
    {
      ++m_nIndex;
      return *this;
    }
    bool operator==(const Iterator &rOther) const
    {
      return m_pList == rOther.m_pList && m_nIndex == rOther.m_nIndex;
    }
    bool operator!=(const Iterator &rOther) const { return !(*this == rOther); }
    int32_t Index() const { return m_nIndex; }
    int32_t Count() const { return m_nCount; }

  private:
    const ProxyObjectChildList *m_pList;
    int32_t m_nIndex;
    int32_t m_nCount;
    Accessor_t m_pfnAccessor;
  };

  ProxyObjectChildList() = default;
  ProxyObjectChildList(const ProxyObjectChildList &) = default;
  virtual ~ProxyObjectChildList();
  virtual int32_t Count() const = 0;
  // Deletes the elements from the last one down, stopping when a deletion does not shorten the list;
  // returns the count left.
  virtual int32_t DeleteAll() = 0;
  virtual ProxyObject *Get(int32_t nIndex) const = 0; // found or created
  // The engine deletes its object at the index and puts the proxy's engine object in its place.
  virtual void Set(int32_t nIndex, ProxyObject *pProxy) = 0;
  virtual void Add(ProxyObject *pProxy) = 0; // the proxy's engine object moves to the end of the list
  virtual ProxyObject *Owner() const = 0;    // found or created
  virtual int32_t IndexOf(ProxyObject *pProxy) const = 0; // -1 for null or an object of another list
  virtual Ozm::KavraLib::IOzmObjList *EngineList() const = 0;
  virtual Iterator Begin() const = 0;
  virtual Iterator End() const = 0;
};

class OZM_PROXY_EXPORT ProxyObjectChildListImpl final : public ProxyObjectChildList
{
public:
  // A null list raises ArgumentNullException "pChildList".
  explicit ProxyObjectChildListImpl(Ozm::KavraLib::IOzmObjList *pChildList);
  ~ProxyObjectChildListImpl() override;
  int32_t Count() const override;
  int32_t DeleteAll() override;
  ProxyObject *Get(int32_t nIndex) const override;
  void Set(int32_t nIndex, ProxyObject *pProxy) override;
  void Add(ProxyObject *pProxy) override;
  ProxyObject *Owner() const override;
  int32_t IndexOf(ProxyObject *pProxy) const override;
  Ozm::KavraLib::IOzmObjList *EngineList() const override { return m_pChildList; }
  Iterator Begin() const override;
  Iterator End() const override;

private:
  void CheckIndex(int32_t nIndex, int32_t nLimit) const;

  Ozm::KavraLib::IOzmObjList *m_pChildList;
};

} // namespace Ozm::ProxyLib
