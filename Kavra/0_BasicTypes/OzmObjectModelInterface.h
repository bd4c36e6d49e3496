#pragma once
// The engine's "ObjectModelInterface": one object per thread, made on the thread's first request and
// deleted when the thread ends. It holds the thread's open update and change-batch boxes, the stack of
// change contexts of the property writes in progress and the object-destroyed callbacks. Everything runs
// on the owning thread; nothing is shared except the process-wide object-destroyed hook, which calls the
// callbacks of the thread that destroys the object.

#include <cstdint>
#include <memory>
#include <vector>

#include "3_Collections/OzmGrowingList.h"
#include "5_ProxyInterface/OzmObjectModelInterfaces.h"

class OzmECSubObjChanged_c;
class OzmObj_c;
class OzmMessageBox_c;

// Buffer of the 16-bit name conversion: names of up to 263 units.
constexpr int32_t OZMOBJECTMODEL_WIDE_NAME_SIZE = 264;

class ObjectModelInterfaceImpl final : public Ozm::KavraLib::IObjectModel
{
public:
  ObjectModelInterfaceImpl() = default;
  ~ObjectModelInterfaceImpl() override; // boxes still open are destroyed undelivered
  ObjectModelInterfaceImpl(const ObjectModelInterfaceImpl &) = delete;
  ObjectModelInterfaceImpl &operator=(const ObjectModelInterfaceImpl &) = delete;

  static ObjectModelInterfaceImpl *GetThreadInstance();

  int32_t GetThreadObjectCount() override;
  Ozm::KavraLib::IOzmObj *GetThreadObject(int32_t nIndex) override;
  Ozm::KavraLib::IOzmObj *GetObjectByPersistentID(Ozm::KavraLib::IOzmObj *pScope,
                                                  int64_t nPersistentID) override;
  Ozm::KavraLib::IOzmObj *GetObjectByID(int64_t nObjectID) override;
  Ozm::KavraLib::IOzmObj *CreateObject(const Ozm::KavraLib::IObjectTypeDescriptor *pType,
                                       Ozm::KavraLib::IOzmObjList *pContainer, int64_t nObjectID,
                                       int32_t nFlags) override;
  Ozm::KavraLib::IOzmObj *CreateChildObject(const Ozm::KavraLib::IObjectTypeDescriptor *pType,
                                            Ozm::KavraLib::IOzmObj *pParent, int64_t nObjectID,
                                            int32_t nFlags) override;
  Ozm::KavraLib::IOzmObj *FindObjects(const Ozm::KavraLib::IObjectTypeDescriptor *pType,
                                      Ozm::KavraLib::IOzmObj *pStart, Ozm::KavraLib::IOzmObj *pList,
                                      bool isRecursive, Ozm::KavraLib::IOzmObj *pMask) override;
  int32_t GetObjectTypeCount() override;
  const Ozm::KavraLib::IObjectTypeDescriptor *GetObjectTypeDescriptor(int32_t nIndex) override;
  const Ozm::KavraLib::IObjectTypeDescriptor *FindObjectTypeDescriptorW(const char16_t *wszName) override;
  const Ozm::KavraLib::IObjectTypeDescriptor *FindObjectTypeDescriptor(const char *szName) override;
  Ozm::KavraLib::IOzmObj *CheckSubObjWrite(Ozm::KavraLib::IOzmObj *pObj,
                                           const Ozm::KavraLib::IPropertyDescriptor *pMember) override;
  Ozm::KavraLib::IOzmObj *NotifySubObjChanged(Ozm::KavraLib::IOzmObj *pObj,
                                              const Ozm::KavraLib::IPropertyDescriptor *pMember,
                                              bool isQuiet) override;
  Ozm::KavraLib::IMessageBox *BeginUpdate() override;
  void EndUpdate() override;
  Ozm::KavraLib::IMessageBox *BeginChangeBatch() override;
  void EndChangeBatch() override;
  int64_t GetCurrentThreadID() override;
  int64_t GetMainThreadID() override;
  Ozm::KavraLib::IOzmObj *PostObjects(int64_t nObjectID, int64_t nTargetThreadID, int64_t nTargetObjectID,
                                      int64_t nTargetMemberID, bool isContentsOnly) override;
  Ozm::KavraLib::ISerializableSessionManager *GetSerializableSessionManager() override;
  Ozm::KavraLib::ISerializableManager *GetSerializableManager() override;
  Ozm::KavraLib::ISerializableObject *GetSerializableObjectInterface() override;
  Ozm::KavraLib::IStandAloneSerializableObject *GetStandAloneSerializableObjectInterface() override;
  Ozm::KavraLib::IMessageBoxManager *GetMessageBoxManager() override;
  void AddObjectDestroyedCallback(ObjectDestroyedCallback_t pfnCallback, void *pUserData) override;
  void RemoveObjectDestroyedCallback(ObjectDestroyedCallback_t pfnCallback, void *pUserData) override;

  int32_t GetChangeContextDepth() const { return (int32_t)m_lpChangeContexts.size(); }
  int32_t GetDestroyedCallbackCount() const { return m_lcCallbacks.GetCount(); }
  void CallDestroyedCallbacks(Ozm::KavraLib::IOzmObj *pObj);

private:
  struct Callback_s
  {
    ObjectDestroyedCallback_t pfnCallback;
    void *pUserData;
  };

  OzmMessageBox_c *m_pUpdateBox = nullptr;
  OzmMessageBox_c *m_pChangeBatchBox = nullptr;
  int32_t m_nUpdateNesting = 0;
  int32_t m_nChangeBatchNesting = 0;
  OzmGrowingList_tc<Callback_s> m_lcCallbacks{"ObjectModelInterfaceImpl callbacks"};
  std::vector<std::unique_ptr<OzmECSubObjChanged_c>> m_lpChangeContexts;
};

// What the interface needs of subsystems built elsewhere. Installed by the engine start
// (KavraModule_InstallHooks); a missing entry is fatal. Until their owners exist the fallbacks answer null,
// accept every object for the mask, find a persistent id as an object id and give no default name.
struct ObjectModelInterfaceHooks_s
{
  // The object mask's test of an object (the operation the mask class adds after the scene objects').
  bool (*pfnMaskAccepts)(OzmObj_c *pMask, OzmObj_c *pObj) = nullptr;
  // The persistent-id lookup through the nearest ancestor that keeps a persistent-id map.
  OzmObj_c *(*pfnFindByPersistentID)(OzmObj_c *pScope, int64_t nPersistentID) = nullptr;
  // Unique default names of new objects (create flag 4 clear).
  void (*pfnGiveDefaultName)(OzmObj_c *pObj) = nullptr;
  // The process-wide serializable-object interfaces.
  Ozm::KavraLib::ISerializableSessionManager *(*pfnGetSessionManager)() = nullptr;
  Ozm::KavraLib::ISerializableManager *(*pfnGetManager)() = nullptr;
  Ozm::KavraLib::ISerializableObject *(*pfnGetObjectInterface)() = nullptr;
  Ozm::KavraLib::IStandAloneSerializableObject *(*pfnGetStandAloneInterface)() = nullptr;
};
void ObjectModelInterface_SetHooks(const ObjectModelInterfaceHooks_s &rHooks);
