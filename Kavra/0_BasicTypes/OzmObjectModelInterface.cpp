#include "0_BasicTypes/OzmObjectModelInterface.h"

#include <memory>
#include <vector>

#include "0_BasicTypes/KavraHooks.h"
#include "0_BasicTypes/OzmWeakReferenceListObj.h"
#include "2_OzmVFS/OzmVFSMessageThread.h"
#include "4_ObjectModel/OzmECException.h"
#include "4_ObjectModel/OzmECObjModel.h"
#include "4_ObjectModel/OzmECStrongObjRefList.h"
#include "4_ObjectModel/OzmECSubObjChanged.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmMessageBox.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmObjTypeTable.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmSubObjType.h"

#define OZM_SOURCE "0_BasicTypes\\OzmObjectModelInterface"

using namespace Ozm::KavraLib;

namespace {

// Flags of member descriptors read by the write bracket.
constexpr uint32_t c_uMemberWritableWhenReadOnly = 0x100000;
constexpr uint32_t c_uMemberSuspendMainThread = 0x40000;
constexpr uint32_t c_uMemberNoProxyCacheInvalidation = 0x20000;
constexpr uint32_t c_uMemberNotModifying = 0x200;

ObjectModelInterfaceHooks_s g_oHooks;

// The thread's object, deleted with the thread.
thread_local std::unique_ptr<ObjectModelInterfaceImpl> t_pInstance;

OzmObj_c *AsObj(IOzmObj *p)
{
  return static_cast<OzmObj_c *>(p);
}

const OzmObjType_c *AsType(const IObjectTypeDescriptor *p)
{
  return static_cast<const OzmObjType_c *>(p);
}

const OzmSubObjType_c *AsMember(const IPropertyDescriptor *p)
{
  return static_cast<const OzmSubObjType_c *>(p);
}

bool IsObjRefMember(const IPropertyDescriptor *pMember)
{
  return pMember->GetContainedObjectType() != nullptr;
}

void OnObjDeleted(int64_t nObjID)
{
  ObjectModelInterfaceImpl *p = t_pInstance.get();
  if (p && p->GetDestroyedCallbackCount()) p->CallDestroyedCallbacks(OzmObj_GetOzmObjByID(nObjID));
}

// The list events of an update whose object has gone or was made through the proxy are not delivered.
bool KeepListEvent(IOzmObj *pItem, void *)
{
  const OzmObj_c *pContext = AsObj(pItem);
  if (!OzmObj_IsKindOf(pContext, OzmECStrongObjRefList_c::GetStaticOzmObjType())) return true;
  const OzmObj_c *pObj = OzmObj_GetOzmObjByID(static_cast<const OzmECStrongObjRefList_c *>(pContext)->Obj);
  return pObj && !(pObj->uFlags & OZMOBJ_CREATED_BY_PROXY);
}

IOzmObj *InvalidArgumentFromThreadError()
{
  const char *szError = OzmObj_GetErrorMessage();
  if (!szError) return nullptr;
  const OzmString_c sError(szError);
  OzmObj_ClearErrorMessage();
  return OzmECException_c::CreateWithKind("INVALIDARGUMENT", sError.GetNonNullBuffer(), -1);
}

struct FindState_s
{
  uint16_t uType;
  OzmObj_c *pMask;
  bool isRecursive;
  OzmWeakReferenceListObj_c *pResult;
};

bool Accepts(const FindState_s &r, OzmObj_c *pObj)
{
  if (!OzmObj_IsKindOf(pObj, r.uType)) return false;
  return !r.pMask || KAVRA_HOOK(g_oHooks, pfnMaskAccepts, OZM_SOURCE)(r.pMask, pObj);
}

void VisitHeld(const FindState_s &r, OzmObj_c *pObj);

void Visit(const FindState_s &r, OzmObj_c *pObj)
{
  if (!pObj) return;
  if (Accepts(r, pObj)) r.pResult->Add(pObj);
  if (r.isRecursive) VisitHeld(r, pObj);
}

// Every object the object's containers hold: containers from the last to the first, objects in order.
void VisitHeld(const FindState_s &r, OzmObj_c *pObj)
{
  for (int32_t i = pObj->GetObjRefContainerCount() - 1; i >= 0; --i) {
    OzmStrongObjRefContainer_c *pContainer = pObj->GetObjRefContainer(i);
    if (!pContainer) continue;
    for (int32_t j = 0; j < pContainer->GetCount(); ++j)
      Visit(r, AsObj(pContainer->GetObj(j)));
  }
}

} // namespace

void ObjectModelInterface_SetHooks(const ObjectModelInterfaceHooks_s &rHooks)
{
  g_oHooks = rHooks;
}

ObjectModelInterfaceImpl *ObjectModelInterfaceImpl::GetThreadInstance()
{
  if (!t_pInstance) t_pInstance = std::make_unique<ObjectModelInterfaceImpl>();
  return t_pInstance.get();
}

ObjectModelInterfaceImpl::~ObjectModelInterfaceImpl() = default;

// --- Objects ---------------------------------------------------------------------------------------------

int32_t ObjectModelInterfaceImpl::GetThreadObjectCount()
{
  return OzmObj_HasObjTable() ? OzmObj_GetThreadObjCount() : 0;
}

IOzmObj *ObjectModelInterfaceImpl::GetThreadObject(int32_t nIndex)
{
  if (nIndex < 0 || nIndex >= GetThreadObjectCount()) return nullptr;
  return OzmObj_GetThreadObj(nIndex);
}

IOzmObj *ObjectModelInterfaceImpl::GetObjectByPersistentID(IOzmObj *pScope, int64_t nPersistentID)
{
  if (pScope && !OzmVFS_IsShuttingDown())
    return KAVRA_HOOK(g_oHooks, pfnFindByPersistentID, OZM_SOURCE)(AsObj(pScope), nPersistentID);
  return GetObjectByID(nPersistentID);
}

IOzmObj *ObjectModelInterfaceImpl::GetObjectByID(int64_t nObjectID)
{
  if (OzmVFS_IsShuttingDown() || nObjectID < 0) return nullptr;
  return OzmObj_GetOzmObjByID(nObjectID);
}

IOzmObj *ObjectModelInterfaceImpl::CreateObject(const IObjectTypeDescriptor *pType, IOzmObjList *pContainer,
                                                int64_t nObjectID, int32_t nFlags)
{
  if (!pType) return nullptr;
  OzmStrongObjRefContainer_c *pList = static_cast<OzmStrongObjRefContainer_c *>(pContainer);
  OzmObj_c *pParent = pList ? AsObj(pList->GetOwner()) : nullptr;
  if (!pParent) pList = nullptr;
  OzmObj_ClearErrorMessage();
  OzmObj_c *pObj = OzmObj_Create(pParent, AsType(pType)->GetTypeID(),
                                 {.pContainer = pList,
                                  .isRunUpdate = !(nFlags & eObjectModelCreateNoEndCreate),
                                  .nObjectID = nObjectID});
  if (OzmObj_GetErrorMessage()) {
    if (pObj) OzmObj_DeleteOzmObj(pObj, 1);
    return InvalidArgumentFromThreadError();
  }
  if (!pObj) return nullptr;
  if (!(nFlags & eObjectModelCreateNoDefaultName)) KAVRA_HOOK(g_oHooks, pfnGiveDefaultName, OZM_SOURCE)(pObj);
  if (nFlags & eObjectModelCreateByProxy) pObj->uFlags |= OZMOBJ_CREATED_BY_PROXY;
  return pObj;
}

IOzmObj *ObjectModelInterfaceImpl::CreateChildObject(const IObjectTypeDescriptor *pType, IOzmObj *pParent,
                                                     int64_t nObjectID, int32_t nFlags)
{
  if (!pType) return nullptr;
  if (!pParent) return CreateObject(pType, nullptr, nObjectID, nFlags);
  return CreateObject(pType, &AsObj(pParent)->GetChildren(), nObjectID, nFlags);
}

IOzmObj *ObjectModelInterfaceImpl::FindObjects(const IObjectTypeDescriptor *pType, IOzmObj *pStart,
                                               IOzmObj *pList, bool isRecursive, IOzmObj *pMask)
{
  const uint16_t uListType = OzmWeakReferenceListObj_GetTypeID();
  if (!uListType) return nullptr;
  auto *pResult = static_cast<OzmWeakReferenceListObj_c *>(OzmObj_Create(nullptr, uListType));
  if (!pResult) return nullptr;
  const FindState_s r = {pType ? AsType(pType)->GetTypeID() : OzmObjType_GetRootTypeID(), AsObj(pMask),
                         isRecursive, pResult};
  if (pList) {
    // A list's ids are taken first: the result may be the list itself.
    const auto *pIDs = static_cast<const OzmWeakReferenceListObj_c *>(AsObj(pList));
    OzmGrowingList_tc<int64_t> loIDs{"ObjectModelInterfaceImpl::FindObjects"};
    if (OzmObj_IsKindOf(pIDs, uListType))
      for (int32_t i = 0; i < pIDs->Objects.GetCount(); ++i)
        loIDs.Append(pIDs->Objects[i]);
    for (int32_t i = 0; i < loIDs.GetCount(); ++i)
      Visit(r, OzmObj_GetOzmObjByID(loIDs[i]));
  } else if (pStart) {
    VisitHeld(r, AsObj(pStart));
  } else {
    const int32_t nCount = OzmObj_GetObjCountOfKind(r.uType);
    OzmGrowingList_tc<OzmObj_c *> lpFound{"ObjectModelInterfaceImpl::FindObjects"};
    for (int32_t i = 0; i < nCount; ++i)
      lpFound.Append(OzmObj_GetObjOfKind(r.uType, i));
    for (int32_t i = 0; i < lpFound.GetCount(); ++i)
      if (lpFound[i] != pResult && (!r.pMask || Accepts(r, lpFound[i]))) pResult->Add(lpFound[i]);
  }
  return pResult;
}

// --- Types -----------------------------------------------------------------------------------------------

int32_t ObjectModelInterfaceImpl::GetObjectTypeCount()
{
  return OzmObjModel_GetRegistry() ? OzmObjType_GetCount() : 0;
}

const IObjectTypeDescriptor *ObjectModelInterfaceImpl::GetObjectTypeDescriptor(int32_t nIndex)
{
  if (nIndex < 0 || nIndex >= GetObjectTypeCount()) return nullptr;
  return OzmObjType_GetObjType((uint16_t)nIndex);
}

const IObjectTypeDescriptor *ObjectModelInterfaceImpl::FindObjectTypeDescriptorW(const char16_t *wszName)
{
  if (!wszName) return nullptr;
  char szName[OZMOBJECTMODEL_WIDE_NAME_SIZE];
  int32_t n = 0;
  for (; wszName[n]; ++n) {
    if (n == OZMOBJECTMODEL_WIDE_NAME_SIZE - 1) return nullptr; // longer than any type name can be
    szName[n] = (char)(wszName[n] & 0xFF);
  }
  szName[n] = 0;
  return FindObjectTypeDescriptor(szName);
}

const IObjectTypeDescriptor *ObjectModelInterfaceImpl::FindObjectTypeDescriptor(const char *szName)
{
  if (!szName || !OzmObjModel_GetRegistry()) return nullptr;
  const uint16_t uType = OzmObjType_FindIDByName(szName, 1);
  return uType ? OzmObjType_GetObjType(uType) : nullptr;
}

// --- Property write bracket ------------------------------------------------------------------------------

IOzmObj *ObjectModelInterfaceImpl::CheckSubObjWrite(IOzmObj *pObjArg, const IPropertyDescriptor *pMember)
{
  OzmObj_c *pObj = AsObj(pObjArg);
  if (!pObj || !pMember) return OzmECException_c::CreateInvalidArgument("Invalid object");
  if (pObj->IsReadOnly() && !(pMember->GetFlags() & c_uMemberWritableWhenReadOnly))
    return OzmECException_c::CreateReadOnly("Attempting to modify read-only object.");
  if (!IsObjRefMember(pMember) && !(pObj->uFlags & OZMOBJ_CREATED_BY_PROXY)) {
    m_lpChangeContexts.push_back(std::make_unique<OzmECSubObjChanged_c>());
    OzmECSubObjChanged_c::CaptureOldValue(m_lpChangeContexts.back().get(), pObj, AsMember(pMember));
  }
  return nullptr;
}

IOzmObj *ObjectModelInterfaceImpl::NotifySubObjChanged(IOzmObj *pObjArg,
                                                       const IPropertyDescriptor *pMemberArg, bool isQuiet)
{
  OzmObj_c *pObj = AsObj(pObjArg);
  if (!pObj || !pMemberArg) return OzmECException_c::CreateInvalidArgument("Invalid object");
  if (pObj->uFlags & OZMOBJ_CREATED_BY_PROXY) return nullptr;
  const OzmSubObjType_c *pMember = AsMember(pMemberArg);
  const uint32_t uMemberFlags = pMember->GetFlags();
  const bool isSuspended =
      (uMemberFlags & c_uMemberSuspendMainThread) && OzmObj_EnterMainThreadWriteSection();
  const int64_t nID = pObj->oSelf;
  const bool isEditMode = pObj->GetEditModeCounter() > 0;
  // Only a context pushed for this kind of member belongs to this write.
  std::unique_ptr<OzmECSubObjChanged_c> pContext;
  if (!IsObjRefMember(pMember) && !m_lpChangeContexts.empty()) {
    pContext = std::move(m_lpChangeContexts.back());
    m_lpChangeContexts.pop_back();
  }

  OzmObj_ClearErrorMessage();
  if (isEditMode) {
    OzmObj_UpdateInternalDataWhileEditMode(pObj);
  } else {
    BeginUpdate();
    BeginChangeBatch();
    OzmECUpdateInternalData_c oUpdate;
    OzmObj_UpdateInternalData(pObj, &oUpdate);
    EndChangeBatch();
    EndUpdate();
  }
  const bool isError = OzmObj_GetErrorMessage() != nullptr;
  IOzmObj *pResult = InvalidArgumentFromThreadError();

  pObj = OzmObj_GetOzmObjByID(nID); // handlers may have deleted it
  if (!isQuiet && pObj) {
    if (!(uMemberFlags & c_uMemberNotModifying)) pObj->SetModified(true);
    void *pValue = (char *)pObj + pMember->GetOffset();
    if (IsObjRefMember(pMember)) {
      pObj->NotifySubObjChanged(pValue, pMember, 1);
    } else if (pContext) {
      if (isEditMode) {
        if (isError) {
          OzmECSubObjChanged_c::RestoreOldValue(pContext.get(), pObj, pMember);
          OzmObj_UpdateInternalDataWhileEditMode(pObj);
        } else
          pObj->SetChangedDuringEditMode(true);
      } else if (isError) {
        OzmECSubObjChanged_c::RestoreOldValue(pContext.get(), pObj, pMember);
        OzmECUpdateInternalData_c oUpdate;
        OzmObj_UpdateInternalData(pObj, &oUpdate);
      } else if (!(uMemberFlags & c_uMemberNoProxyCacheInvalidation)) {
        OzmObj_InvalidateProxyLibCachedSubObjects(pObj);
        OzmECSubObjChanged_c::CaptureNewValue(pContext.get(), pObj, pMember);
        pObj->ReportSubObjChanged(pMember, pContext->GetNewValue(), pContext->GetOldValue());
        if ((pObj = OzmObj_GetOzmObjByID(nID)) != nullptr) OzmObj_NotifyChange(pObj, 1);
      }
    }
  }
  if (isSuspended) OzmObj_LeaveMainThreadWriteSection();
  return pResult;
}

// --- Update and change batch -----------------------------------------------------------------------------

IMessageBox *ObjectModelInterfaceImpl::BeginUpdate()
{
  if (!m_pUpdateBox) {
    const char *aszTypes[] = {OzmECOzmObjWillBeAdded_c::GetTypeName(), OzmECOzmObjAdded_c::GetTypeName(),
                              OzmECOzmObjWillBeRemoved_c::GetTypeName(), OzmECOzmObjRemoved_c::GetTypeName(),
                              nullptr};
    m_pUpdateBox = static_cast<OzmMessageBox_c *>(OzmMessageBox_GetManager()->CreateMessageBox(aszTypes));
    m_nUpdateNesting = 0;
  }
  ++m_nUpdateNesting;
  return m_pUpdateBox;
}

void ObjectModelInterfaceImpl::EndUpdate()
{
  if (!m_pUpdateBox || --m_nUpdateNesting > 0) return;
  OzmMessageBox_c *pBox = m_pUpdateBox;
  m_pUpdateBox = nullptr; // deliveries may open a new update
  pBox->Filter(&KeepListEvent, nullptr);
  pBox->Flush();
  OzmMessageBox_GetManager()->DestroyMessageBox(pBox);
}

IMessageBox *ObjectModelInterfaceImpl::BeginChangeBatch()
{
  if (!m_pChangeBatchBox) {
    const char *aszTypes[] = {OzmECSubObjChanged_c::GetTypeName(), OzmECCollectionChanged_c::GetTypeName(),
                              nullptr};
    m_pChangeBatchBox =
        static_cast<OzmMessageBox_c *>(OzmMessageBox_GetManager()->CreateMessageBox(aszTypes));
    m_nChangeBatchNesting = 0;
  }
  ++m_nChangeBatchNesting;
  return m_pChangeBatchBox;
}

void ObjectModelInterfaceImpl::EndChangeBatch()
{
  if (!m_pChangeBatchBox || --m_nChangeBatchNesting > 0) return;
  OzmMessageBox_c *pBox = m_pChangeBatchBox;
  m_pChangeBatchBox = nullptr;
  pBox->Flush();
  OzmMessageBox_GetManager()->DestroyMessageBox(pBox);
}

// --- Threads, posting, services --------------------------------------------------------------------------

int64_t ObjectModelInterfaceImpl::GetCurrentThreadID()
{
  return OzmObj_GetCurrentThreadID();
}

int64_t ObjectModelInterfaceImpl::GetMainThreadID()
{
  return OzmObj_GetMainThreadID();
}

IOzmObj *ObjectModelInterfaceImpl::PostObjects(int64_t nObjectID, int64_t nTargetThreadID,
                                               int64_t nTargetObjectID, int64_t nTargetMemberID,
                                               bool isContentsOnly)
{
  OzmObj_c *pObj = nObjectID >= 0 ? OzmObj_GetOzmObjByID(nObjectID) : nullptr;
  if (!pObj) return OzmECException_c::CreateInvalidArgument("Invalid object");
  const OzmSubObjType_c *pMember =
      nTargetMemberID > 0 ? OzmObjType_GetSubObjBySubObjID((uint32_t)nTargetMemberID) : nullptr;
  return pObj->Post(nTargetThreadID, nTargetObjectID, pMember, isContentsOnly);
}

ISerializableSessionManager *ObjectModelInterfaceImpl::GetSerializableSessionManager()
{
  return KAVRA_HOOK(g_oHooks, pfnGetSessionManager, OZM_SOURCE)();
}

ISerializableManager *ObjectModelInterfaceImpl::GetSerializableManager()
{
  return KAVRA_HOOK(g_oHooks, pfnGetManager, OZM_SOURCE)();
}

ISerializableObject *ObjectModelInterfaceImpl::GetSerializableObjectInterface()
{
  return KAVRA_HOOK(g_oHooks, pfnGetObjectInterface, OZM_SOURCE)();
}

IStandAloneSerializableObject *ObjectModelInterfaceImpl::GetStandAloneSerializableObjectInterface()
{
  return KAVRA_HOOK(g_oHooks, pfnGetStandAloneInterface, OZM_SOURCE)();
}

IMessageBoxManager *ObjectModelInterfaceImpl::GetMessageBoxManager()
{
  return OzmMessageBox_GetManager();
}

// --- Object-destroyed callbacks --------------------------------------------------------------------------

void ObjectModelInterfaceImpl::AddObjectDestroyedCallback(ObjectDestroyedCallback_t pfnCallback,
                                                          void *pUserData)
{
  m_lcCallbacks.Append(Callback_s{pfnCallback, pUserData});
  OzmObj_SetObjDeletedCallback(&OnObjDeleted);
}

void ObjectModelInterfaceImpl::RemoveObjectDestroyedCallback(ObjectDestroyedCallback_t pfnCallback,
                                                             void *pUserData)
{
  for (int32_t i = 0; i < m_lcCallbacks.GetCount(); ++i)
    if (m_lcCallbacks[i].pfnCallback == pfnCallback && m_lcCallbacks[i].pUserData == pUserData) {
      m_lcCallbacks.RemoveAt(i);
      return;
    }
}

void ObjectModelInterfaceImpl::CallDestroyedCallbacks(IOzmObj *pObj)
{
  // A callback may remove entries: walk a copy.
  const std::vector<Callback_s> lCallbacks(m_lcCallbacks.GetData(),
                                           m_lcCallbacks.GetData() + m_lcCallbacks.GetCount());
  for (const Callback_s &r : lCallbacks)
    if (r.pfnCallback) r.pfnCallback(pObj, r.pUserData);
}

Ozm::KavraLib::IObjectModel *OzmComponentInterfaces_GetObjectModelInterface()
{
  return ObjectModelInterfaceImpl::GetThreadInstance();
}
