#pragma once
// The engine's side of the interface enumerator: the one enumerator, and the small interfaces it hands
// out directly (the BLOB and string factories with their string, the type enumerator, the registry
// description writer, the two volume interfaces until their subsystems arrive). Each interface object is
// made on its first request and lives until the process ends, so pointers that clients keep stay valid
// (and empty) after the engine de-initialises.
//
// Threads: the enumerator and the factories may be called from any thread; the BLOB factory's list is
// guarded by its mutex "ComponentMutex". A string object belongs to the client thread that made it. The
// first request for each process-wide object is expected on the initialising thread.

#include <cstdint>

#include "3_Collections/OzmBLOB.h"
#include "3_Collections/OzmString.h"
#include "2_OzmVFS/OzmMutex.h"
#include "5_ProxyInterface/OzmComponentInterfaces.h"
#include "5_ProxyInterface/OzmObjectModelInterfaces.h"
#include "5_ProxyInterface/OzmProxyConnectionInterfaces.h"

class OzmInterfaceEnumeratorImpl_c final : public Ozm::KavraLib::OzmInterfaceEnumerator
{
public:
  static OzmInterfaceEnumeratorImpl_c &GetInstance(); // static, valid before the initialisation

  void *GetInterface(const char *szName) override;
};

class OzmBLOBFactory_c final : public Ozm::KavraLib::ProxyBLOBFactory
{
public:
  static OzmBLOBFactory_c &GetInstance();

  Ozm::KavraLib::ProxyBLOB *CreateBLOB(void *pData, int64_t nSize) override;
  Ozm::KavraLib::ProxyBLOB *CreateBLOBWithDeleter(void *pData, int64_t nSize, Deleter_t pfnDeleter) override;
  Ozm::KavraLib::ProxyBLOB *CloneBLOB(const Ozm::KavraLib::ProxyBLOB *pBLOB) override;
  Ozm::KavraLib::ProxyBLOB *CreateEmptyBLOB() override;
  void DeleteBLOB(Ozm::KavraLib::ProxyBLOB *pBLOB) override;

  // The de-initialisation's release: every BLOB still listed is unlocked when locked, then released.
  void ReleaseAll();
  int32_t GetCount(); // BLOBs made and not yet deleted

private:
  OzmBLOB_c *Link(OzmBLOB_c *pBLOB); // the caller holds the mutex
  void Unlink(OzmBLOB_c *pBLOB);     // likewise

  OzmMutex m_oMutex{"ComponentMutex"};
  OzmBLOB_c *m_pHead = nullptr; // the factory's BLOBs in creation order, guarded by m_oMutex
  OzmBLOB_c *m_pTail = nullptr;
};

// A client's 8-bit string with the 16-bit copy its wide getter hands out.
class OzmProxyString_c final : public Ozm::KavraLib::ProxyConnectionString
{
public:
  OzmProxyString_c() = default;

  void Clear() override;
  bool IsEmpty() override;
  int32_t GetLength() override;
  const char *GetContents() override;
  const char16_t *GetContentsW() override;
  void SetContentsW(const char16_t *wszText) override;
  void SetContents(const char *szText) override;
  void Release() override;

  const OzmString_c &GetText() const { return m_cText; }

private:
  OzmString_c m_cText;
  OzmBLOB_c m_cWideString{"OzmProxyString_c::_cWideString", eOzmBLOBUnmanaged};
};

class OzmStringFactory_c final : public Ozm::KavraLib::ProxyConnectionStringFactory
{
public:
  static OzmStringFactory_c &GetInstance();
  Ozm::KavraLib::ProxyConnectionString *CreateString() override;
};

class OzmObjTypeEnumeratorImpl_c final : public Ozm::KavraLib::OzmObjTypeEnumerator
{
public:
  static OzmObjTypeEnumeratorImpl_c &GetInstance();

  int32_t GetObjectTypeCount() override;
  void GetObjectTypeNames(Ozm::KavraLib::ProxyConnectionString *pName,
                          Ozm::KavraLib::ProxyConnectionString *pBaseName, int32_t nIndex) override;
  bool IsKindOf(const char *szTypeName, const char *szBaseTypeName) override;
  int64_t HashName(const char *szName) override;
};

class ObjectModelMetaDataImpl final : public Ozm::KavraLib::ObjectModelMetaData
{
public:
  static ObjectModelMetaDataImpl &GetInstance();
  bool SaveObjectModelXML(const char *szFileName) override;
};

class OzmVolumeDataAccessInterfaceImpl_c final : public Ozm::KavraLib::VolumeDataAccessInterface
{
public:
  static OzmVolumeDataAccessInterfaceImpl_c &GetInstance();
};

class OzmVolumeDataStorePrefetchInfo_c final : public Ozm::KavraLib::VolumeDataStorePrefetchInfo
{
public:
  static OzmVolumeDataStorePrefetchInfo_c &GetInstance();
};

// The per-thread interfaces live with their own components; the enumerator asks them through these.
Ozm::KavraLib::ProxyConnectionInterface *OzmComponentInterfaces_GetProxyConnectionInterface();
Ozm::KavraLib::IObjectModel *OzmComponentInterfaces_GetObjectModelInterface();

// The de-initialisation's release of the interface singletons.
void OzmComponentInterfaces_Release();
