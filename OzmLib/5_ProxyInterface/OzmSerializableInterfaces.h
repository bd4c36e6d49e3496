#pragma once
// The serializable-object interfaces that the object-model interface hands out: process-wide, stateless,
// every operation takes the engine object it works on first. Saves and loads answer null on success (the
// loads: the loaded object) or an engine exception object ("OzmECException") that the caller releases.
// Operations are called by position: the declaration order is a binary contract.

#include <cstdint>

namespace Ozm::KavraLib {

class IOzmObj;
class IOzmObjList;

class ISerializableObject
{
public:
  virtual ~ISerializableObject() {}
  // False unless the object and every ancestor are persisted; then its modified flag or that of an
  // object held in its object-reference members (all but the first). True for no object.
  virtual bool IsModified(IOzmObj *pObj) = 0;
  // The flag of the object and, recursively, of the objects held in its object-reference members.
  virtual void SetModified(IOzmObj *pObj, bool isModified) = 0;
  virtual bool IsPersistedRecursive(IOzmObj *pObj) = 0; // true for no object
  virtual void SetIsPersisted(IOzmObj *pObj, bool isPersisted) = 0;
  virtual bool IsPersistenceDisabledInternally(IOzmObj *pObj) = 0; // false for no object
  virtual bool GetAuxiliaryFlag(IOzmObj *pObj) = 0;                // true for no object
  virtual void SetAuxiliaryFlag(IOzmObj *pObj, bool isFlag) = 0;
};

class IStandAloneSerializableObject : public ISerializableObject
{
public:
  virtual const char *GetSerializationName(IOzmObj *pObj) = 0; // "" when none
  virtual void SetSerializationNameW(IOzmObj *pObj, const char16_t *wszName) = 0;
  virtual void SetSerializationName(IOzmObj *pObj, const char *szName) = 0;
  virtual const char *GetSerializationDirectory(IOzmObj *pObj) = 0; // '/' separators; "" when none
  virtual IOzmObj *SaveToDirectoryW(IOzmObj *pObj, const char16_t *wszFolder, bool isWriteAll) = 0;
  virtual IOzmObj *SaveToDirectory(IOzmObj *pObj, const char *szFolder, bool isWriteAll) = 0;
  virtual IOzmObj *SaveCopyToDirectoryW(IOzmObj *pObj, const char16_t *wszFolder, bool isForceMembers) = 0;
  virtual IOzmObj *SaveCopyToDirectory(IOzmObj *pObj, const char *szFolder, bool isForceMembers) = 0;
  virtual IOzmObj *Save(IOzmObj *pObj) = 0;
  // Reload from the stored path; the second also searches the search directories.
  virtual IOzmObj *SaveWithModeFalse(IOzmObj *pObj) = 0;
  virtual IOzmObj *SaveWithModeTrue(IOzmObj *pObj) = 0;
  virtual IOzmObj *LoadW(IOzmObj *pObj, const char16_t *wszPath) = 0;
  virtual IOzmObj *Load(IOzmObj *pObj, const char *szPath) = 0;
  virtual IOzmObj *ReloadFromW(IOzmObj *pObj, const char16_t *wszPath) = 0;
  virtual IOzmObj *ReloadFrom(IOzmObj *pObj, const char *szPath) = 0;
};

class ISerializableManager
{
public:
  virtual ~ISerializableManager() {}
  // Loads the file as a new child into the container; marks the container's owner modified on success.
  virtual IOzmObj *LoadChildW(IOzmObjList *pContainer, const char16_t *wszPath, bool isPurgeTemporaries) = 0;
  virtual IOzmObj *LoadChild(IOzmObjList *pContainer, const char *szPath, bool isPurgeTemporaries) = 0;
};

class ISerializableSessionManager
{
public:
  virtual ~ISerializableSessionManager() {}
  virtual IOzmObj *LoadW(IOzmObj *pParent, const char16_t *wszPath, bool isPurgeTemporaries) = 0;
  virtual IOzmObj *Load(IOzmObj *pParent, const char *szPath, bool isPurgeTemporaries) = 0;
};

} // namespace Ozm::KavraLib
