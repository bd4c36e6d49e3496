#include "4_ObjectModel/OzmObjFactory.h"

#include "2_Misc/OzmDebug.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjCategory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmSubObjType.h"

static const char *const c_szSource = "4_ObjectModel\\OzmObjFactory";

namespace {

// The targets a context gets when it is triggered on the object.
void SetTargets(OzmEC_c *pContext, int64_t nThreadID, int64_t nObjID)
{
  pContext->gCurrentTarget.Set(nThreadID, nObjID);
  if (pContext->gNonPropagatedTarget.nObjID == -1) pContext->gNonPropagatedTarget = pContext->gCurrentTarget;
}

// Handlers run during creation must not delete the object they create; a thread without an object table
// cannot tell.
OzmObj_c *StillThere(OzmObj_c *pObj, int64_t nID)
{
  if (!OzmObj_HasObjTable()) return pObj;
  OzmObj_c *pFound = OzmObj_GetOzmObjByID(nID);
  if (pFound != pObj)
    OZM_ERROR(c_szSource, "OzmObj_CreateOzmObj: object %lld was deleted while it was being created",
              (long long)nID);
  return pObj;
}

void ApplyDefaultValues(OzmObj_c *pObj, const OzmObjType_c *pType)
{
  for (int32_t i = 0; i < pType->GetSubObjCount(); ++i) {
    const OzmSubObjType_c *pMember = pType->GetSubObj(i);
    if (!pMember->GetUserData()) continue;
    OzmReusableEC_tc<OzmECCopySubObj_c> oCopy;
    oCopy->pSource = pMember->GetUserData();
    OzmObj_TriggerSubObjEvent((char *)pObj + pMember->GetOffset(), pMember->GetTypeID(), pObj, pMember,
                              OzmECCopySubObj_c::GetEventType(), oCopy.Get());
  }
}

} // namespace

OzmObj_c *OzmObj_CreateOzmObj(OzmObj_c *pParent, OzmObjChildList_c *pContainer, uint16_t uTypeID,
                              void *pCreationArg, int32_t isRunUpdate, int64_t nObjectID, int32_t isNotify,
                              OzmGrowingList_tc<int64_t> *pIDList, int64_t nCloneSourceID)
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(uTypeID);
  if (!pType) OZM_ERROR(c_szSource, "OzmObj_CreateOzmObj: type %u is not registered", (unsigned)uTypeID);
  OzmReusableEC_tc<OzmECAlloc_c> oAlloc;
  oAlloc->uRequestedType = uTypeID;
  const OzmObjEventHandler_t pAlloc = OzmObjType_GetEventHandler(uTypeID, OzmECAlloc_c::GetEventType());
  if (!pAlloc)
    OZM_ERROR(c_szSource, "OzmObj_CreateOzmObj: type %s has no \"Alloc\" handler", pType->GetName());
  pAlloc(nullptr, oAlloc.Get());
  OzmObj_c *pObj = oAlloc->pCreatedObj;
  if (!pObj)
    OZM_ERROR(c_szSource, "OzmObj_CreateOzmObj: unable to allocate an object of type %s", pType->GetName());

  const int32_t nSystemOnly = OzmObjModel_GetSystemOnlyCategory();
  if (nSystemOnly >= 0 && pType->GetCategory() == nSystemOnly) pObj->uFlags |= OZMOBJ_SYSTEM_ONLY;
  const int32_t isCallerNotify = isNotify;
  if (!(pObj->uFlags & OZMOBJ_NOTIFY_ON_CREATE)) isNotify = 0;
  if (!(pObj->uFlags & OZMOBJ_UPDATE_ON_CREATE)) isRunUpdate = 0;
  pObj->uFlags = (pObj->uFlags & ~OZMOBJ_UNMANAGED) | OZMOBJ_CREATING;
  pObj->SetOzmObjType(uTypeID);
  if (nObjectID != -1) pObj->SetOzmObjID(nObjectID, false, 0, pIDList);

  // Edit-mode depths of the container pass to the new object with the edit-mode layer.
  if (pParent) (pContainer ? pContainer : &pParent->GetChildren())->InsertObj(pObj, -1);
  OzmObjList_AddObj(pObj);
  const int64_t nID = pObj->oSelf;
  const int64_t nThread = OzmObj_GetCurrentThreadID();

  OzmReusableEC_tc<OzmECEndCreate_c> oEndCreate;
  oEndCreate->pCreationArg = pCreationArg;
  oEndCreate->isNotify = isNotify;
  oEndCreate->nCloneSourceID = nCloneSourceID;
  SetTargets(oEndCreate.Get(), nThread, nID);
  const uint16_t uEndCreate = OzmECEndCreate_c::GetEventType();
  OzmObj_TriggerSubObjEventTree(pObj, 0, nullptr, uEndCreate, oEndCreate.Get());
  ApplyDefaultValues(StillThere(pObj, nID), pType);
  OzmObj_TriggerEventAllLevels(StillThere(pObj, nID), uEndCreate, oEndCreate.Get(), isNotify);

  if (pParent && isCallerNotify) {
    OzmReusableEC_tc<OzmECNewChild_c> oNewChild;
    oNewChild->nChildID = nID;
    OzmEC_c::TriggerOnTarget(oNewChild.Get(), pParent, isNotify);
  }
  {
    OzmReusableEC_tc<OzmECNotifyChangeParent_c> oChangeParent;
    oChangeParent->oNewParent = OzmObj_GetOzmObjID(pParent);
    oChangeParent->oOldParent = -1;
    OzmEC_c::TriggerOnTarget(oChangeParent.Get(), StillThere(pObj, nID), isNotify);
  }
  if (isRunUpdate)
    OzmObj_TriggerEventAllLevels(StillThere(pObj, nID), OzmECUpdateInternalData_c::GetEventType(), nullptr,
                                 0);
  if (isNotify) OzmObj_NotifyChange(StillThere(pObj, nID), isNotify);
  StillThere(pObj, nID)->uFlags &= ~OZMOBJ_CREATING;
  return pObj;
}

int32_t OzmObj_DeleteOzmObj(OzmObj_c *pObj, int32_t isNotify)
{
  if (!pObj || (pObj->uFlags & OZMOBJ_DELETING)) return 0;
  pObj->AddRef();
  pObj->OnBeforeStructureAccess();
  // An object the thread inbox is dispatching on stays; it keeps no extra reference.
  if (pObj->nInDispatch != 0) {
    --pObj->nRefCount;
    return 0;
  }
  pObj->uFlags |= OZMOBJ_DELETING;
  const int64_t nID = pObj->oSelf;
  if (isNotify) OzmObj_NotifyChange(pObj, isNotify);
  {
    OzmReusableEC_tc<OzmECPrepareDelete_c> oPrepare;
    oPrepare->isNotify = isNotify;
    OzmEC_c::TriggerOnTarget(oPrepare.Get(), pObj, isNotify);
  }
  pObj->PrepareDelete(true);

  // Children only the container holds are deleted; others are detached and stay with their holders. A
  // child made by its constructor belongs to whoever made it and is only detached.
  for (int32_t c = pObj->GetObjRefContainerCount() - 1; c >= 0; --c) {
    OzmObjChildList_c *pList = pObj->GetObjRefContainer(c);
    for (int32_t i = pList->GetCount() - 1; i >= 0; --i) {
      if (i >= pList->GetCount()) continue;
      OzmObj_c *pChild = pList->GetAt(i);
      if (pChild->GetRefCount() == 1 && !(pChild->uFlags & OZMOBJ_UNMANAGED))
        OzmObj_DeleteOzmObj(pChild, 1);
      else
        pList->RemoveAt(i, true);
    }
  }

  {
    OzmReusableEC_tc<OzmECBeginDelete_c> oBegin;
    OzmReusableEC_tc<OzmECEndDelete_c> oEnd;
    oBegin->isNotify = isNotify;
    oEnd->isNotify = isNotify;
    SetTargets(oBegin.Get(), -1, nID);
    SetTargets(oEnd.Get(), -1, nID);
    OzmObj_TriggerEventAllLevelsReverse(pObj, OzmECBeginDelete_c::GetEventType(), oBegin.Get(), isNotify);
    if (OzmObj_c *pParent = pObj->pParent) {
      // The parent pointer stays until destruction.
      if (pObj->pContainer) pObj->pContainer->RemoveAt(pObj->nContainerIndex, false);
      if (isNotify) {
        OzmReusableEC_tc<OzmECDeleteChild_c> oDeleteChild;
        oDeleteChild->isNotify = isNotify;
        oDeleteChild->nChildID = nID;
        OzmEC_c::TriggerOnTarget(oDeleteChild.Get(), pParent, isNotify);
      }
    }
    OzmObj_TriggerEventAllLevelsReverse(pObj, OzmECEndDelete_c::GetEventType(), oEnd.Get(), isNotify);
  }
  OzmObjList_RemoveObj(pObj);
  delete pObj;
  return 0;
}

void OzmObj_DeleteOzmObjByID(int64_t nObjID, int32_t isNotify)
{
  OzmObj_DeleteOzmObj(OzmObj_GetOzmObjByID(nObjID), isNotify);
}

void OzmObj_NotifyChange(OzmObj_c *pObj, int32_t isNotify)
{
  if (!pObj) return;
  OzmObj_TouchStamps(pObj);
  const int64_t nID = pObj->oSelf;
  {
    OzmReusableEC_tc<OzmECNotifyChange_c> oContext;
    SetTargets(oContext.Get(), -1, nID);
    OzmObj_TriggerEventAllLevels(pObj, OzmECNotifyChange_c::GetEventType(), oContext.Get(), isNotify);
  }
  if (!isNotify || (OzmObj_HasObjTable() && !(pObj = OzmObj_GetOzmObjByID(nID)))) return;
  if (OzmObjChildList_c *pContainer = pObj->GetContainerList())
    for (OzmObj_c *p = pObj->GetParentObj(); p; p = p->GetParentObj())
      p->NotifyChangeInChild(pContainer, pObj);
}
