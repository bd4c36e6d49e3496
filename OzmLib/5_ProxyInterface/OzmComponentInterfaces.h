#pragma once
// The library's front door, shared by the engine, the proxy library and the plug-ins: the interface
// enumerator that hands out every engine interface by name, the library interface "KavraLib", the BLOB
// and string factories, the type enumerator and the registry description writer, and the two volume
// interfaces. Clients call these operations only by their position in the table of virtual operations,
// so the declaration order below is a binary contract: append, never insert or reorder. The objects
// handed out stay owned by the engine (strings: until their Release) and live until the process ends.

#include <cstdint>

namespace Ozm::KavraLib {

class ProxyBLOB;

// The result of the library's initialisation and de-initialisation: whether a fatal error has happened
// in this process (its text is then the library's last error).
enum APIResult : int32_t
{
  eAPIResultOK = 0,
  eAPIResultFatalError = 1,
};

// The names served by the enumerator, compared exactly.
constexpr const char *kInterfaceProxyConnection = "ProxyConnectionInterface";
constexpr const char *kInterfaceObjTypeEnumerator = "OzmObjTypeEnumerator";
constexpr const char *kInterfaceBLOBFactory = "ProxyBLOBFactory";
constexpr const char *kInterfaceStringFactory = "ProxyConnectionStringFactory";
constexpr const char *kInterfacePluginRegistry = "PluginRegistry";
constexpr const char *kInterfaceKavraLib = "KavraLib";
constexpr const char *kInterfaceObjectModelMetaData = "ObjectModelMetaData";
constexpr const char *kInterfaceObjectModel = "ObjectModelInterface";
constexpr const char *kInterfaceVolumeDataAccess = "VolumeDataAccessInterface";
constexpr const char *kInterfaceDataStoreFormatter = "DataStoreFormatter";
constexpr const char *kInterfaceVolumeDataStorePrefetchInfo = "VolumeDataStorePrefetchInfo";

class OzmInterfaceEnumerator
{
public:
  virtual ~OzmInterfaceEnumerator() {}
  // The interface of that name, or null. "ProxyConnectionInterface" and "ObjectModelInterface" answer the
  // calling thread's own object; the others are process-wide. The caller never deletes what it gets.
  virtual void *GetInterface(const char *szName) = 0;
};

// "KavraLib": the library's three entry functions for clients that hold only the enumerator.
class Kavra2
{
public:
  virtual ~Kavra2() {}
  virtual APIResult Init() = 0; // with the default start-up flags
  virtual APIResult DeInit() = 0;
  virtual const char *GetLastError() = 0;
};

// "ProxyBLOBFactory": engine BLOBs for clients. Every BLOB it makes is listed until DeleteBLOB; the ones
// still listed are released when the engine de-initialises. Callable from any thread.
class ProxyBLOBFactory
{
public:
  typedef void (*Deleter_t)(void *pData);

  virtual ~ProxyBLOBFactory() {}
  virtual ProxyBLOB *CreateBLOB(void *pData, int64_t nSize) = 0; // over the caller's buffer, not copied
  // Over the caller's memory; the BLOB calls the deleter with the data when it lets the memory go.
  virtual ProxyBLOB *CreateBLOBWithDeleter(void *pData, int64_t nSize, Deleter_t pfnDeleter) = 0;
  virtual ProxyBLOB *CloneBLOB(const ProxyBLOB *pBLOB) = 0;
  virtual ProxyBLOB *CreateEmptyBLOB() = 0;
  // Unlocks a BLOB still locked for writing, then releases it. Only BLOBs of this factory.
  virtual void DeleteBLOB(ProxyBLOB *pBLOB) = 0;
};

// An 8-bit engine text owned by the client until Release.
class ProxyConnectionString
{
public:
  virtual ~ProxyConnectionString() {}
  virtual void Clear() = 0;
  virtual bool IsEmpty() = 0;
  virtual int32_t GetLength() = 0;       // bytes
  virtual const char *GetContents() = 0; // never null
  // Every byte widened as a signed value (0xE9 gives 0xFFE9); valid until the next call or the release.
  virtual const char16_t *GetContentsW() = 0;
  virtual void SetContentsW(const char16_t *wszText) = 0; // the low byte of every unit
  virtual void SetContents(const char *szText) = 0;
  virtual void Release() = 0; // deletes the string
};

// "ProxyConnectionStringFactory".
class ProxyConnectionStringFactory
{
public:
  virtual ~ProxyConnectionStringFactory() {}
  virtual ProxyConnectionString *CreateString() = 0; // empty
};

// "OzmObjTypeEnumerator": the type registry by index and name.
class OzmObjTypeEnumerator
{
public:
  virtual ~OzmObjTypeEnumerator() {}
  virtual int32_t GetObjectTypeCount() = 0;
  // Both outputs are cleared; for an index below the count they get the type's name and its base's.
  virtual void GetObjectTypeNames(ProxyConnectionString *pName, ProxyConnectionString *pBaseName,
                                  int32_t nIndex) = 0;
  // False for names that are not registered.
  virtual bool IsKindOf(const char *szTypeName, const char *szBaseTypeName) = 0;
  virtual int64_t HashName(const char *szName) = 0; // the engine's name hash, 63 bits; 0 for null
};

// "ObjectModelMetaData".
class ObjectModelMetaData
{
public:
  virtual ~ObjectModelMetaData() {}
  virtual bool SaveObjectModelXML(const char *szFileName) = 0; // the registry as XML; false when not written
};

// "VolumeDataAccessInterface" and "VolumeDataStorePrefetchInfo": their operations come with the volume
// subsystems and are appended here.
class VolumeDataAccessInterface
{
public:
  virtual ~VolumeDataAccessInterface() {}
};

class VolumeDataStorePrefetchInfo
{
public:
  virtual ~VolumeDataStorePrefetchInfo() {}
};

// The library's five exports: GetOzmInterfaceEnumerator and GetBuildNumber under their bare names, Init,
// DeInit and GetLastError in this namespace. A loader finds them by these symbol names.
typedef APIResult (*Init_t)(uint32_t uFlags); // 0 and 1 stand for the default flags 0x883
typedef APIResult (*DeInit_t)();
typedef const char *(*GetLastError_t)();
constexpr const char *kExportInit = "_ZN3Ozm8KavraLib4InitEj";
constexpr const char *kExportDeInit = "_ZN3Ozm8KavraLib6DeInitEv";
constexpr const char *kExportGetLastError = "_ZN3Ozm8KavraLib12GetLastErrorEv";
constexpr const char *kExportGetOzmInterfaceEnumerator = "GetOzmInterfaceEnumerator";
constexpr const char *kExportGetBuildNumber = "GetBuildNumber";

} // namespace Ozm::KavraLib

extern "C" {
typedef Ozm::KavraLib::OzmInterfaceEnumerator *(*GetOzmInterfaceEnumerator_t)();
typedef int32_t (*GetBuildNumber_t)();
}
