#include "ProxyObjectList.h"

#include <algorithm>
#include <stdexcept>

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

} // namespace Ozm::ProxyLib
