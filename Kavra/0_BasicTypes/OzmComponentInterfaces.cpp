#include "0_BasicTypes/OzmComponentInterfaces.h"

#include <cstring>

#include "0_BasicTypes/KavraLib.h"
#include "0_BasicTypes/OzmPluginRegistry.h"
#include "3_DataStore/OzmDataStoreFormatter.h"
#include "4_ObjectModel/OzmObjModelDescriptionXML.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmObjTypeTable.h"

#define OZM_SOURCE "OzmComponentInterfaces"

namespace {

using namespace Ozm::KavraLib;

// Which interface a name stands for, in the order names are compared.
enum Interface_e
{
  eProxyConnection,
  eObjTypeEnumerator,
  eBLOBFactory,
  eStringFactory,
  ePluginRegistry,
  eKavraLib,
  eObjectModelMetaData,
  eObjectModel,
  eVolumeDataAccess,
  eDataStoreFormatter,
  eVolumeDataStorePrefetchInfo,
};

struct InterfaceName_s
{
  const char *szName;
  Interface_e eInterface;
};

const InterfaceName_s c_aNames[] = {
    {kInterfaceProxyConnection, eProxyConnection},
    {kInterfaceObjTypeEnumerator, eObjTypeEnumerator},
    {kInterfaceBLOBFactory, eBLOBFactory},
    {kInterfaceStringFactory, eStringFactory},
    {kInterfacePluginRegistry, ePluginRegistry},
    {kInterfaceKavraLib, eKavraLib},
    {kInterfaceObjectModelMetaData, eObjectModelMetaData},
    {kInterfaceObjectModel, eObjectModel},
    {kInterfaceVolumeDataAccess, eVolumeDataAccess},
    {kInterfaceDataStoreFormatter, eDataStoreFormatter},
    {kInterfaceVolumeDataStorePrefetchInfo, eVolumeDataStorePrefetchInfo},
};

const char16_t c_wszEmpty[1] = {0};

} // namespace

// --- Enumerator ------------------------------------------------------------------------------------------

OzmInterfaceEnumeratorImpl_c &OzmInterfaceEnumeratorImpl_c::GetInstance()
{
  static OzmInterfaceEnumeratorImpl_c s_oEnumerator;
  return s_oEnumerator;
}

void *OzmInterfaceEnumeratorImpl_c::GetInterface(const char *szName)
{
  if (!szName) return nullptr;
  for (const InterfaceName_s &r : c_aNames) {
    if (strcmp(szName, r.szName) != 0) continue;
    switch (r.eInterface) {
    case eProxyConnection:
      return OzmComponentInterfaces_GetProxyConnectionInterface();
    case eObjTypeEnumerator:
      return static_cast<OzmObjTypeEnumerator *>(&OzmObjTypeEnumeratorImpl_c::GetInstance());
    case eBLOBFactory:
      return static_cast<ProxyBLOBFactory *>(&OzmBLOBFactory_c::GetInstance());
    case eStringFactory:
      return static_cast<ProxyConnectionStringFactory *>(&OzmStringFactory_c::GetInstance());
    case ePluginRegistry:
      return static_cast<PluginRegistry *>(&OzmPluginRegistry_c::GetInstance());
    case eKavraLib:
      return KavraLib_GetKavra2();
    case eObjectModelMetaData:
      return static_cast<ObjectModelMetaData *>(&ObjectModelMetaDataImpl::GetInstance());
    case eObjectModel:
      return OzmComponentInterfaces_GetObjectModelInterface();
    case eVolumeDataAccess:
      return static_cast<VolumeDataAccessInterface *>(&OzmVolumeDataAccessInterfaceImpl_c::GetInstance());
    case eDataStoreFormatter:
      return static_cast<DataStoreFormatter *>(&OzmDataStoreFormatter_c::GetInstance());
    case eVolumeDataStorePrefetchInfo:
      return static_cast<VolumeDataStorePrefetchInfo *>(&OzmVolumeDataStorePrefetchInfo_c::GetInstance());
    }
  }
  return nullptr;
}

// --- BLOB factory ----------------------------------------------------------------------------------------

OzmBLOBFactory_c &OzmBLOBFactory_c::GetInstance()
{
  static OzmBLOBFactory_c s_oFactory;
  return s_oFactory;
}

OzmBLOB_c *OzmBLOBFactory_c::Link(OzmBLOB_c *pBLOB)
{
  pBLOB->pPrevious = m_pTail;
  pBLOB->pNext = nullptr;
  if (m_pTail)
    m_pTail->pNext = pBLOB;
  else
    m_pHead = pBLOB;
  m_pTail = pBLOB;
  return pBLOB;
}

void OzmBLOBFactory_c::Unlink(OzmBLOB_c *pBLOB)
{
  if (pBLOB->pPrevious)
    pBLOB->pPrevious->pNext = pBLOB->pNext;
  else
    m_pHead = pBLOB->pNext;
  if (pBLOB->pNext)
    pBLOB->pNext->pPrevious = pBLOB->pPrevious;
  else
    m_pTail = pBLOB->pPrevious;
  pBLOB->pNext = pBLOB->pPrevious = nullptr;
}

ProxyBLOB *OzmBLOBFactory_c::CreateBLOB(void *pData, int64_t nSize)
{
  OzmScopedLock oLock(m_oMutex, OZM_SOURCE, __LINE__);
  return Link(new OzmBLOB_c("OzmBLOBFactory_c", pData, nSize, nullptr));
}

ProxyBLOB *OzmBLOBFactory_c::CreateBLOBWithDeleter(void *pData, int64_t nSize, Deleter_t pfnDeleter)
{
  OzmScopedLock oLock(m_oMutex, OZM_SOURCE, __LINE__);
  return Link(new OzmBLOB_c("OzmBLOBFactory_c", pData, nSize, pfnDeleter));
}

ProxyBLOB *OzmBLOBFactory_c::CloneBLOB(const ProxyBLOB *pBLOB)
{
  OzmScopedLock oLock(m_oMutex, OZM_SOURCE, __LINE__);
  OzmBLOB_c *pClone = new OzmBLOB_c();
  pClone->Assign(pBLOB);
  return Link(pClone);
}

ProxyBLOB *OzmBLOBFactory_c::CreateEmptyBLOB()
{
  OzmScopedLock oLock(m_oMutex, OZM_SOURCE, __LINE__);
  return Link(new OzmBLOB_c());
}

void OzmBLOBFactory_c::DeleteBLOB(ProxyBLOB *pBLOB)
{
  if (!pBLOB) return;
  OzmScopedLock oLock(m_oMutex, OZM_SOURCE, __LINE__);
  OzmBLOB_c *p = static_cast<OzmBLOB_c *>(pBLOB);
  Unlink(p);
  if (p->GetData() && p->GetData()->IsWriteLocked()) p->UnlockBufferAndSetSize();
  p->Release();
}

void OzmBLOBFactory_c::ReleaseAll()
{
  OzmScopedLock oLock(m_oMutex, OZM_SOURCE, __LINE__);
  while (OzmBLOB_c *p = m_pHead) {
    Unlink(p);
    if (p->GetData() && p->GetData()->IsWriteLocked()) p->UnlockBufferAndSetSize();
    p->Release();
  }
}

int32_t OzmBLOBFactory_c::GetCount()
{
  OzmScopedLock oLock(m_oMutex, OZM_SOURCE, __LINE__);
  int32_t n = 0;
  for (OzmBLOB_c *p = m_pHead; p; p = p->pNext)
    ++n;
  return n;
}

// --- Strings ---------------------------------------------------------------------------------------------

void OzmProxyString_c::Clear()
{
  m_cText.Clear();
}

bool OzmProxyString_c::IsEmpty()
{
  return m_cText.GetNonNullBuffer()[0] == 0;
}

int32_t OzmProxyString_c::GetLength()
{
  return (int32_t)strlen(m_cText.GetNonNullBuffer());
}

const char *OzmProxyString_c::GetContents()
{
  return m_cText.GetNonNullBuffer();
}

const char16_t *OzmProxyString_c::GetContentsW()
{
  const char *sz = m_cText.GetNonNullBuffer();
  const int64_t nLength = (int64_t)strlen(sz);
  if (nLength == 0) return c_wszEmpty;
  m_cWideString.Resize((nLength + 1) * (int64_t)sizeof(char16_t));
  char16_t *pWide = (char16_t *)m_cWideString.LockBuffer();
  if (!pWide) {
    m_cWideString.UnlockBufferAndSetSize();
    return c_wszEmpty;
  }
  for (int64_t i = 0; i < nLength; ++i)
    pWide[i] = (char16_t)(int16_t)(signed char)sz[i];
  pWide[nLength] = 0;
  m_cWideString.UnlockBufferAndSetSize();
  return (const char16_t *)m_cWideString.GetBuffer();
}

void OzmProxyString_c::SetContentsW(const char16_t *wszText)
{
  m_cText.Clear();
  if (!wszText) return;
  size_t nLength = 0;
  while (wszText[nLength])
    ++nLength;
  if (!nLength) return;
  char *sz = m_cText.Reserve((int)nLength);
  for (size_t i = 0; i < nLength; ++i)
    sz[i] = (char)(wszText[i] & 0xFF);
  m_cText.SetSize((int64_t)nLength);
  m_cText.UnlockBuffer();
}

void OzmProxyString_c::SetContents(const char *szText)
{
  m_cText.Assign(szText ? szText : "");
}

void OzmProxyString_c::Release()
{
  delete this;
}

OzmStringFactory_c &OzmStringFactory_c::GetInstance()
{
  static OzmStringFactory_c s_oFactory;
  return s_oFactory;
}

ProxyConnectionString *OzmStringFactory_c::CreateString()
{
  return new OzmProxyString_c();
}

// --- Type enumerator -------------------------------------------------------------------------------------

OzmObjTypeEnumeratorImpl_c &OzmObjTypeEnumeratorImpl_c::GetInstance()
{
  static OzmObjTypeEnumeratorImpl_c s_oEnumerator;
  return s_oEnumerator;
}

int32_t OzmObjTypeEnumeratorImpl_c::GetObjectTypeCount()
{
  return OzmObjModel_GetRegistry() ? OzmObjType_GetCount() : 0;
}

void OzmObjTypeEnumeratorImpl_c::GetObjectTypeNames(ProxyConnectionString *pName,
                                                    ProxyConnectionString *pBaseName, int32_t nIndex)
{
  if (pName) pName->Clear();
  if (pBaseName) pBaseName->Clear();
  if (nIndex < 0 || nIndex >= GetObjectTypeCount()) return;
  const OzmObjType_c *pType = OzmObjType_GetObjType((uint16_t)nIndex);
  if (!pType) return; // a free slot
  if (pName) pName->SetContents(pType->GetName());
  if (pBaseName)
    if (const IObjectTypeDescriptor *pBase = pType->GetBaseType()) pBaseName->SetContents(pBase->GetName());
}

bool OzmObjTypeEnumeratorImpl_c::IsKindOf(const char *szTypeName, const char *szBaseTypeName)
{
  if (!szTypeName || !szBaseTypeName || !OzmObjModel_GetRegistry()) return false;
  const uint16_t uType = OzmObjType_FindIDByName(szTypeName, 1);
  const uint16_t uBase = OzmObjType_FindIDByName(szBaseTypeName, 1);
  return uType && uBase && OzmObjType_IsKindOf(uType, uBase);
}

int64_t OzmObjTypeEnumeratorImpl_c::HashName(const char *szName)
{
  return szName ? (int64_t)OzmObjType_HashName(szName) : 0;
}

// --- Registry description, volume interfaces -------------------------------------------------------------

ObjectModelMetaDataImpl &ObjectModelMetaDataImpl::GetInstance()
{
  static ObjectModelMetaDataImpl s_oMetaData;
  return s_oMetaData;
}

bool ObjectModelMetaDataImpl::SaveObjectModelXML(const char *szFileName)
{
  return szFileName && OzmObjModel_GetRegistry() && OzmObjModel_SaveDescriptionXML(szFileName);
}

OzmVolumeDataAccessInterfaceImpl_c &OzmVolumeDataAccessInterfaceImpl_c::GetInstance()
{
  static OzmVolumeDataAccessInterfaceImpl_c s_oInterface;
  return s_oInterface;
}

OzmVolumeDataStorePrefetchInfo_c &OzmVolumeDataStorePrefetchInfo_c::GetInstance()
{
  static OzmVolumeDataStorePrefetchInfo_c s_oInterface;
  return s_oInterface;
}

void OzmComponentInterfaces_Release()
{
  OzmBLOBFactory_c::GetInstance().ReleaseAll();
}
