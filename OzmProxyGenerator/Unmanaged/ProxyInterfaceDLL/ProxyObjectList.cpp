#include "ProxyObjectList.h"

#include "5_ProxyInterface/OzmKavraLibInterfaces.h"
#include "ProxyException.h"
#include "ProxyInterface.h"
#include "ProxyObject.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>

namespace Ozm::ProxyLib {

ProxyObjectListBase::~ProxyObjectListBase() = default;
ProxyObjectListBaseImpl::~ProxyObjectListBaseImpl() = default;

ProxyObjectListBase *ProxyObjectListBase::CreateProxyObjectList()
{
  return new ProxyObjectListBaseImpl;
}

ProxyObject *ProxyObjectListBaseImpl::Get(int32_t nIndex) const
{
  if (nIndex < 0 || nIndex >= (int32_t)m_lElements.size())
    throw std::out_of_range("invalid vector<T> subscript");
  return m_lElements[(size_t)nIndex];
}

void ProxyObjectListBaseImpl::Remove(ProxyObject *pProxy)
{
  auto it = std::find(m_lElements.begin(), m_lElements.end(), pProxy);
  if (it != m_lElements.end()) m_lElements.erase(it);
}

uint32_t ProxyObjectListBaseImpl::Release()
{
  if (m_uReferenceCount < 2) {
    delete this;
    return 0;
  }
  return --m_uReferenceCount;
}

ProxyObject **ProxyObjectListBaseImpl::Insert(ProxyObject **pPosition, ProxyObject *pProxy)
{
  const size_t nAt = pPosition ? (size_t)(pPosition - m_lElements.data()) : m_lElements.size();
  if (nAt > m_lElements.size()) throw std::out_of_range("invalid vector<T> iterator");
  return &*m_lElements.insert(m_lElements.begin() + (long)nAt, pProxy);
}

// --- Child lists ------------------------------------------------------------------------------------------

namespace {

ProxyObject *GetAt(const ProxyObjectChildList *pList, int32_t nIndex)
{
  return pList->Get(nIndex);
}

// The proxy's engine object, checked: a null proxy raises, a deleted one raises as EnsureValid does.
Ozm::KavraLib::IOzmObj *EngineObjectOf(ProxyObject *pProxy)
{
  if (!pProxy) ArgumentNullException("pProxy").Raise();
  pProxy->EnsureValid();
  return pProxy->GetOzmObj();
}

// One engine call with the interface's scope and guard.
template <typename F> auto CallEngine(F &&f) -> decltype(f())
{
  EngineCallScope oScope;
  if constexpr (std::is_void_v<decltype(f())>) {
    EngineCallGuard(f);
    oScope.Close();
  } else {
    auto oResult = EngineCallGuard(f);
    oScope.Close();
    return oResult;
  }
}

} // namespace

ProxyObjectChildList::~ProxyObjectChildList() = default;

ProxyObjectChildListImpl::ProxyObjectChildListImpl(Ozm::KavraLib::IOzmObjList *pChildList)
    : m_pChildList(pChildList)
{
  if (!pChildList) ArgumentNullException("pChildList").Raise();
}

ProxyObjectChildListImpl::~ProxyObjectChildListImpl() = default;

void ProxyObjectChildListImpl::CheckIndex(int32_t nIndex, int32_t nLimit) const
{
  if (nIndex < 0 || nIndex >= nLimit) ArgumentOutOfRangeException("nIndex").Raise();
}

int32_t ProxyObjectChildListImpl::Count() const
{
  return CallEngine([&] { return m_pChildList->GetCount(); });
}

int32_t ProxyObjectChildListImpl::DeleteAll()
{
  int32_t n = Count();
  while (n > 0) {
    Get(n - 1)->Delete();
    const int32_t m = Count();
    if (m >= n) return m;
    n = m;
  }
  return n;
}

ProxyObject *ProxyObjectChildListImpl::Get(int32_t nIndex) const
{
  CheckIndex(nIndex, Count());
  Ozm::KavraLib::IOzmObj *pObj = CallEngine([&] { return m_pChildList->GetObj(nIndex); });
  return ProxyObject::StaticFindOrCreate(pObj);
}

void ProxyObjectChildListImpl::Set(int32_t nIndex, ProxyObject *pProxy)
{
  Ozm::KavraLib::IOzmObj *pObj = EngineObjectOf(pProxy);
  CheckIndex(nIndex, Count());
  CallEngine([&] {
    // The object already in its place stays: deleting it first would insert a destroyed object.
    if (m_pChildList->IndexOf(pObj) == nIndex) return;
    m_pChildList->DeleteObjAt(nIndex);
    m_pChildList->InsertObj(nIndex, pObj);
  });
}

void ProxyObjectChildListImpl::Add(ProxyObject *pProxy)
{
  Ozm::KavraLib::IOzmObj *pObj = EngineObjectOf(pProxy);
  CallEngine([&] { m_pChildList->InsertObj(m_pChildList->GetCount(), pObj); });
}

ProxyObject *ProxyObjectChildListImpl::Owner() const
{
  Ozm::KavraLib::IOzmObj *pOwner = CallEngine([&] { return m_pChildList->GetOwner(); });
  return pOwner ? ProxyObject::StaticFindOrCreate(pOwner) : nullptr;
}

int32_t ProxyObjectChildListImpl::IndexOf(ProxyObject *pProxy) const
{
  if (!pProxy || !pProxy->GetOzmObj()) return -1;
  return CallEngine([&] { return m_pChildList->IndexOf(pProxy->GetOzmObj()); });
}

ProxyObjectChildList::Iterator ProxyObjectChildListImpl::Begin() const
{
  return Iterator(this, 0, Count(), &GetAt);
}

ProxyObjectChildList::Iterator ProxyObjectChildListImpl::End() const
{
  const int32_t n = Count();
  return Iterator(this, n, n, &GetAt);
}

} // namespace Ozm::ProxyLib
