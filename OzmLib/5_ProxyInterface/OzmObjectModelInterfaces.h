#pragma once
// The interface "ObjectModelInterface": the proxy library's door into the object model of the calling
// thread. Every thread gets its own object. Operations that can fail answer an engine exception object
// ("OzmECException", cause "KEYWORD:text") in place of the expected object; the caller tells them apart by
// the answer's type and releases the exception. Operations are called by position: the declaration order
// is a binary contract, append, never insert or reorder.

#include <cstdint>

namespace Ozm::KavraLib {

class IOzmObj;
class IOzmObjList;
class IObjectTypeDescriptor;
class IPropertyDescriptor;
class IMessageBox;
class IMessageBoxManager;
class ISerializableSessionManager;
class ISerializableManager;
class ISerializableObject;
class IStandAloneSerializableObject;

// Flags of CreateObject and CreateChildObject.
enum : int32_t
{
  eObjectModelCreateNoEndCreate = 2,   // the caller triggers "EndCreate" itself
  eObjectModelCreateNoDefaultName = 4, // no unique default name
  eObjectModelCreateByProxy = 8,       // made through the proxy: writes skip change tracking
};

class IObjectModel
{
public:
  // Called for every object of the thread that is destroyed, with the object (null when it has left the
  // thread's table already) and the registered user data.
  typedef void (*ObjectDestroyedCallback_t)(IOzmObj *pObj, void *pUserData);

  virtual ~IObjectModel() {}
  virtual int32_t GetThreadObjectCount() = 0;
  virtual IOzmObj *GetThreadObject(int32_t nIndex) = 0; // null outside 0 .. count - 1
  virtual IOzmObj *GetObjectByPersistentID(IOzmObj *pScope, int64_t nPersistentID) = 0;
  // Null for a negative or unknown id, and once the engine is shutting down.
  virtual IOzmObj *GetObjectByID(int64_t nObjectID) = 0;
  // The container's owner becomes the parent (no container: no parent). Id -1 makes a new one.
  virtual IOzmObj *CreateObject(const IObjectTypeDescriptor *pType, IOzmObjList *pContainer,
                                int64_t nObjectID, int32_t nFlags) = 0;
  virtual IOzmObj *CreateChildObject(const IObjectTypeDescriptor *pType, IOzmObj *pParent, int64_t nObjectID,
                                     int32_t nFlags) = 0;
  // A new weak-reference list object (no parent) with the objects found; the caller deletes it.
  virtual IOzmObj *FindObjects(const IObjectTypeDescriptor *pType, IOzmObj *pStart, IOzmObj *pList,
                               bool isRecursive, IOzmObj *pMask) = 0;
  virtual int32_t GetObjectTypeCount() = 0;
  virtual const IObjectTypeDescriptor *GetObjectTypeDescriptor(int32_t nIndex) = 0;
  // Names of up to 263 units; a longer name finds nothing.
  virtual const IObjectTypeDescriptor *FindObjectTypeDescriptorW(const char16_t *wszName) = 0;
  virtual const IObjectTypeDescriptor *FindObjectTypeDescriptor(const char *szName) = 0;
  // The bracket around every property write: before it, null or a "READONLY" exception; after it, null or
  // the exception of a failed update.
  virtual IOzmObj *CheckSubObjWrite(IOzmObj *pObj, const IPropertyDescriptor *pMember) = 0;
  virtual IOzmObj *NotifySubObjChanged(IOzmObj *pObj, const IPropertyDescriptor *pMember, bool isQuiet) = 0;
  // Nesting brackets that collect object-list and change notifications; the outermost end delivers them.
  virtual IMessageBox *BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  virtual IMessageBox *BeginChangeBatch() = 0;
  virtual void EndChangeBatch() = 0;
  virtual int64_t GetCurrentThreadID() = 0;
  virtual int64_t GetMainThreadID() = 0;
  // Posts the object (or with isContentsOnly what its containers hold) to a member of an object of
  // another thread: the "OzmECObjectsPosted" context, or an exception.
  virtual IOzmObj *PostObjects(int64_t nObjectID, int64_t nTargetThreadID, int64_t nTargetObjectID,
                               int64_t nTargetMemberID, bool isContentsOnly) = 0;
  virtual ISerializableSessionManager *GetSerializableSessionManager() = 0;
  virtual ISerializableManager *GetSerializableManager() = 0;
  virtual ISerializableObject *GetSerializableObjectInterface() = 0;
  virtual IStandAloneSerializableObject *GetStandAloneSerializableObjectInterface() = 0;
  virtual IMessageBoxManager *GetMessageBoxManager() = 0;
  virtual void AddObjectDestroyedCallback(ObjectDestroyedCallback_t pfnCallback, void *pUserData) = 0;
  // Removes the first entry with both values; nothing when there is none.
  virtual void RemoveObjectDestroyedCallback(ObjectDestroyedCallback_t pfnCallback, void *pUserData) = 0;
};

} // namespace Ozm::KavraLib
