#include "CollectionBase.h"

#include "5_ProxyInterface/OzmCollectionInterfaces.h"
#include "5_ProxyInterface/OzmObjectInterfaces.h"
#include "ProxyInterface.h"
#include "ProxyObject.h"

#include <exception>

using Ozm::KavraLib::ICollectionBaseOzmSubObj;
using Ozm::KavraLib::IOzmObj;
using Ozm::KavraLib::IPODCollectionOzmSubObj;
using Ozm::KavraLib::IPropertyDescriptor;

namespace Ozm::ProxyLib {

CollectionBase::CollectionBase(IOzmObj *pObj, const IPropertyDescriptor *pDescriptor,
                               ICollectionBaseOzmSubObj *pCollection, bool isReadOnly)
    : m_pObj(pObj), m_pDescriptor(pDescriptor), m_pCollection(pCollection), m_isReadOnly(isReadOnly)
{
  if (!pCollection) ArgumentNullException("pICollectionBase").Raise();
  if (pDescriptor) {
    m_isAccessMode = (pDescriptor->GetFlags() & kCollectionAccessModeFlag) != 0;
    m_isEnsure = (pDescriptor->GetFlags() & kCollectionEnsureFlag) != 0;
  }
}

CollectionBase::~CollectionBase() = default;

bool CollectionBase::IsAllowResize() const
{
  return !m_isReadOnly;
}

int32_t CollectionBase::Count() const
{
  return 0;
}

void CollectionBase::Create(int32_t) {}

void CollectionBase::Clear() {}

IPODCollectionOzmSubObj *CollectionBase::GetIPODCollection() const
{
  return nullptr;
}

ProxyObject *CollectionBase::Owner() const
{
  if (!m_pOwner && m_pObj) m_pOwner = ProxyObject::StaticFind(m_pObj);
  return m_pOwner;
}

void CollectionBase::VerifyIndexAndCount(uint64_t nSize, int32_t nIndex, uint64_t nCount,
                                         const char *szIndexName, const char *szCountName)
{
  if (nCount == 0) return;
  if (nIndex < 0) ArgumentOutOfRangeException(szIndexName).Raise();
  if ((uint64_t)nIndex >= nSize) ArgumentException(szIndexName).Raise();
  if ((uint64_t)nIndex + nCount > nSize) ArgumentException(szCountName).Raise();
}

void CollectionBase::VerifyWritable() const
{
  if (m_isReadOnly) NotSupportedException("Attempting to modify read-only collection").Raise();
}

void CollectionBase::VerifyResizable() const
{
  if (m_isReadOnly || !IsAllowResize())
    NotSupportedException("Attempting to resize fixed-size collection").Raise();
}

void CollectionBase::EnsureBeforeRead() const
{
  if (!m_isEnsure) return;
  if (ProxyObject *pOwner = Owner()) pOwner->EnsureSubObject(m_pDescriptor);
}

CollectionBase::ReadModeGuard::ReadModeGuard(const CollectionBase *pCollection, bool isFlag)
    : m_pCollection(pCollection)
{
  pCollection->EnsureBeforeRead();
  if (!pCollection->m_isAccessMode || pCollection->m_nWriteModeDepth != 0) return;
  ProxyObject *pOwner = pCollection->Owner();
  if (!pOwner) return;
  pOwner->BeginRead(isFlag);
  ++pCollection->m_nReadModeDepth;
  m_isEntered = true;
}

CollectionBase::ReadModeGuard::~ReadModeGuard()
{
  if (!m_isEntered) return;
  --m_pCollection->m_nReadModeDepth;
  m_pCollection->Owner()->EndRead();
}

CollectionBase::WriteModeGuard::WriteModeGuard(CollectionBase *pCollection, bool isFlag)
    : m_pCollection(pCollection)
{
  if (!pCollection->m_isAccessMode || pCollection->m_nWriteModeDepth != 0) return;
  ProxyObject *pOwner = pCollection->Owner();
  if (!pOwner) return;
  pOwner->BeginWrite(isFlag);
  pCollection->m_nWriteModeDepth = 1;
  m_isEntered = true;
}

void CollectionBase::WriteModeGuard::Cancel()
{
  if (m_isEntered && !m_isCancelled) {
    --m_pCollection->m_nWriteModeDepth;
    m_pCollection->Owner()->EndWrite();
  }
  m_isCancelled = true;
}

CollectionBase::WriteModeGuard::~WriteModeGuard()
{
  if (!m_isEntered || m_isCancelled) return;
  --m_pCollection->m_nWriteModeDepth;
  m_pCollection->Owner()->EndWrite();
}

CollectionBase::CollectionChangedGuard::CollectionChangedGuard(const CollectionBase *pCollection)
    : m_pCollection(pCollection)
{
  const CollectionBase &c = *pCollection;
  if (c.m_nChangeDepth == 0 && c.m_pObj && c.m_pDescriptor)
    ProxyInterface::Instance()->CheckSubObjWrite(c.m_pObj, c.m_pDescriptor, 0);
  ++c.m_nChangeDepth;
}

CollectionBase::CollectionChangedGuard::~CollectionChangedGuard() noexcept(false)
{
  const CollectionBase &c = *m_pCollection;
  if (!m_isCancelled) {
    if (--c.m_nChangeDepth != 0 || !c.m_pObj || !c.m_pDescriptor) return;
    c.m_pCollection->SetExternallyChanged(true);
    ProxyInterface::Instance()->NotifySubObjChanged(c.m_pObj, c.m_pDescriptor);
    return;
  }
  if (c.m_nChangeDepth <= 0) return;
  c.m_nChangeDepth = 0;
  if (!c.m_pObj || !c.m_pDescriptor) return;
  // The failure in flight wins over a refusal of the close.
  try {
    ProxyInterface::Instance()->FinishSubObjWrite(c.m_pObj, c.m_pDescriptor);
  } catch (...) {
    if (std::uncaught_exceptions() == 0) throw;
  }
}

const unsigned char *ReadLockBase::BytePointer()
{
  if (m_pBytes) return m_pBytes;
  m_pCollection->EnsureBeforeRead();
  IPODCollectionOzmSubObj *pPOD = m_pCollection->GetIPODCollection();
  if (!pPOD) return nullptr;
  m_pBytes = static_cast<const unsigned char *>(pPOD->GetReadLock(0, m_pCollection->Count()));
  return m_pBytes;
}

ReadLockBase::~ReadLockBase()
{
  if (!m_pCollection || !m_pBytes) return;
  m_pBytes = nullptr;
  if (IPODCollectionOzmSubObj *pPOD = m_pCollection->GetIPODCollection()) pPOD->Unlock();
}

unsigned char *WriteLockBase::BytePointer()
{
  if (m_pBytes) return m_pBytes;
  IPODCollectionOzmSubObj *pPOD = m_pCollection->GetIPODCollection();
  if (!pPOD) return nullptr;
  m_pBytes = static_cast<unsigned char *>(pPOD->GetWriteLock(0, m_pCollection->Count()));
  return m_pBytes;
}

WriteLockBase::~WriteLockBase()
{
  if (!m_pCollection || !m_pBytes) return;
  m_pBytes = nullptr;
  if (IPODCollectionOzmSubObj *pPOD = m_pCollection->GetIPODCollection()) pPOD->Unlock();
}

} // namespace Ozm::ProxyLib
