#include "BLOB.h"

#include "5_ProxyInterface/OzmComponentInterfaces.h"
#include "5_ProxyInterface/OzmProxyBLOB.h"
#include "ProxyException.h"
#include "ProxyInterface.h"

using Ozm::KavraLib::ProxyBLOB;
using Ozm::KavraLib::ProxyBLOBFactory;

namespace Ozm::ProxyLib {

namespace {

ProxyBLOBFactory *Factory()
{
  ProxyBLOBFactory *pFactory = ProxyInterface::GetProxyBLOBFactory();
  if (!pFactory) InvalidStateException("The engine's BLOB factory is not available.").Raise();
  return pFactory;
}

} // namespace

BLOB::BLOB(int64_t nSize)
{
  CreateEmpty();
  m_pBLOB->Resize(nSize);
}

BLOB::BLOB(const void *pData, int64_t nSize, bool isCopy)
{
  if (isCopy) {
    CreateEmpty();
    m_pBLOB->Resize(nSize);
    m_pBLOB->CopyFrom(pData);
  } else {
    m_pBLOB = Factory()->CreateBLOB(const_cast<void *>(pData), nSize);
  }
}

BLOB::BLOB(const BLOB &rOther)
{
  if (rOther.m_isLocked)
    ObjectLockedException("BLOB::BLOB() - Attempting to assign from locked buffer.").Raise();
  if (rOther.m_pBLOB) TakeClone(rOther.m_pBLOB);
}

BLOB::BLOB(const ProxyBLOB &rEngineBLOB)
{
  TakeClone(&rEngineBLOB);
}

BLOB::~BLOB()
{
  m_isLocked = false;
  if (m_pBLOB) {
    // The factory unlocks a BLOB still locked for writing before it releases it.
    if (ProxyBLOBFactory *pFactory = ProxyInterface::GetProxyBLOBFactory()) pFactory->DeleteBLOB(m_pBLOB);
    m_pBLOB = nullptr;
  }
}

BLOB &BLOB::operator=(const BLOB &rOther)
{
  if (this == &rOther) return *this;
  Clear();
  if (rOther.m_pBLOB) TakeClone(rOther.m_pBLOB);
  return *this;
}

BLOB &BLOB::operator=(const ProxyBLOB &rEngineBLOB)
{
  if (&rEngineBLOB == m_pBLOB) return *this; // a handle never clears itself away
  Clear();
  TakeClone(&rEngineBLOB);
  return *this;
}

void BLOB::Clear()
{
  if (m_isLocked) ObjectLockedException("BLOB::Clear() - Attempting to clear locked buffer.").Raise();
  if (!m_pBLOB) return;
  Factory()->DeleteBLOB(m_pBLOB);
  m_pBLOB = nullptr;
}

void BLOB::ReAlloc(int64_t nSize)
{
  if (!m_pBLOB) CreateEmpty();
  m_pBLOB->Resize(nSize);
}

int64_t BLOB::AllocatedSize() const
{
  return m_pBLOB ? m_pBLOB->GetAllocatedSize() : 0;
}

const void *BLOB::Data() const
{
  return m_pBLOB ? m_pBLOB->GetBuffer() : nullptr;
}

void *BLOB::LockBuffer()
{
  if (m_isLocked) ObjectLockedException("BLOB::LockBuffer() - Recursive locks not allowed.").Raise();
  if (!m_pBLOB) return nullptr;
  m_isLocked = true;
  return m_pBLOB->LockBuffer();
}

void BLOB::UnlockBuffer()
{
  if (!m_isLocked) return;
  m_isLocked = false;
  m_pBLOB->UnlockBufferAndSetSize();
}

void BLOB::CopyData(const void *pSource)
{
  if (m_pBLOB) m_pBLOB->CopyFrom(pSource);
}

void BLOB::CopyData(const void *pSource, int64_t nSize)
{
  if (AllocatedSize() != nSize) {
    Clear();
    CreateEmpty();
    m_pBLOB->Resize(nSize);
  }
  if (m_pBLOB) m_pBLOB->CopyFrom(pSource);
}

void BLOB::TakeClone(const ProxyBLOB *pSource)
{
  m_pBLOB = Factory()->CloneBLOB(pSource);
}

void BLOB::CreateEmpty()
{
  m_pBLOB = Factory()->CreateEmptyBLOB();
}

} // namespace Ozm::ProxyLib
