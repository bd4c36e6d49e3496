#include "4_ObjectModel/OzmObjThreadHooks.h"

#include "2_OzmVFS/OzmVFSGenericThread.h"
#include "2_OzmVFS/OzmWorkgroupInfo.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmEventRelay.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjPost.h"
#include "4_ObjectModel/OzmObjThreadInbox.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmWorkgroupTopology.h"

namespace {

OzmObj_c *CreateSpareObject(OzmObj_c *pThreadObj)
{
  return OzmObj_Create(pThreadObj, OzmObjType_GetIDByName("OzmObj", 0),
                       {.nObjectID = kOzmVFSGenericThread_SpareObjID});
}

OzmObj_c *CreateWorkerObject(OzmObj_c *pThreadObj)
{
  const uint16_t uType = OzmObjType_GetIDByName("OzmWorkerThreadObj", 1);
  return uType ? OzmObj_Create(pThreadObj, uType) : nullptr;
}

void DeleteWorkgroupObject()
{
  if (OzmObj_c *pWorkgroup = OzmObj_GetOzmObjByID(kOzmVFSGenericThread_WorkgroupObjID))
    OzmObj_DeleteOzmObj(pWorkgroup, 1);
}

void ReleaseInboxEvents(OzmObj_c *pInbox)
{
  OzmObjChildList_c &rChildren = pInbox->GetChildren();
  while (rChildren.GetCount() > 0)
    rChildren.DeleteObjAt(rChildren.GetCount() - 1);
}

void SetInWorkerHandoff(OzmEC_c *pContext, int32_t isInHandoff)
{
  pContext->isInWorkerHandoff = isInHandoff;
}

void NotifyThreadsDeleted(const uint64_t *puThreadIDs, int32_t nCount)
{
  if (!OzmObj_HasObjTable()) return;
  // Handlers may delete objects: take the ids first and look every object up again before its turn.
  OzmGrowingList_tc<int64_t> lnObjIDs("lnObjIDs");
  const int32_t nObjCount = OzmObj_GetThreadObjCount();
  lnObjIDs.Reserve(nObjCount);
  for (int32_t i = 0; i < nObjCount; ++i)
    lnObjIDs.Append(OzmObj_GetThreadObj(i)->GetOzmObjID());
  for (int32_t i = 0; i < nCount; ++i) {
    OzmECNotifyThreadDeleted_c oContext;
    oContext.nThreadID = (int64_t)puThreadIDs[i];
    for (int32_t j = 0; j < lnObjIDs.GetCount(); ++j) {
      OzmObj_c *pObj = OzmObj_GetOzmObjByID(lnObjIDs[j]);
      if (!pObj) continue;
      oContext.isEventHandled = 0; // one object consuming it does not hide it from the others
      OzmObj_TriggerEventAllLevels(pObj, OzmECNotifyThreadDeleted_c::GetEventType(), &oContext, 0);
    }
  }
}

OzmObj_c *CreateInbox(OzmVFSGenericThread_c *pThread, OzmObj_c *pThreadObj)
{
  return OzmObjThreadInbox_Create(pThread, pThreadObj);
}

void QueueText(OzmObj_c *pInbox, const char *szText, uint32_t uLength)
{
  if (pInbox && pInbox == OzmObjThreadInbox_Get())
    static_cast<OzmObjThreadInbox_c *>(pInbox)->QueueText(szText, uLength);
}

void TakeLocalObject(const uint8_t *pRecord, uint32_t uLength)
{
  OzmObjPost_TakeMessage(pRecord, uLength);
}

} // namespace

void OzmObjThreadHooks_FillTables(OzmVFSGenericThreadHooks_s *pHooks)
{
  pHooks->pfnCreateObjectTable = &OzmObjList_CreateThreadTable;
  pHooks->pfnDestroyObjectTable = &OzmObjList_DestroyThreadTable;
  pHooks->pfnCreateSpareObject = &CreateSpareObject;
  pHooks->pfnCreateWorkerObject = &CreateWorkerObject;
  pHooks->pfnDeleteWorkgroupObject = &DeleteWorkgroupObject;
  pHooks->pfnReleaseInboxEvents = &ReleaseInboxEvents;
  pHooks->pfnSetMainThreadID = &OzmObj_SetMainThreadID;
  pHooks->pfnIsAsyncHandlingOn = &OzmEvent_GetAllowAsyncEventHandlers;
  pHooks->pfnSetInWorkerHandoff = &SetInWorkerHandoff;
  pHooks->pfnNotifyThreadsDeleted = &NotifyThreadsDeleted;
}

void OzmObjThreadHooks_Fill(OzmVFSGenericThreadHooks_s *pHooks)
{
  OzmObjThreadHooks_FillTables(pHooks);
  pHooks->pfnCreateRelayTable = &OzmEventRelay_CreateThreadTable;
  pHooks->pfnReleaseRelayTable = &OzmEventRelay_DestroyThreadTable;
  pHooks->pfnCreateInbox = &CreateInbox;
  pHooks->pfnFlushInbox = &OzmObjThreadInbox_Flush;
  pHooks->pfnQueueText = &QueueText;
  pHooks->pfnTakeLocalObject = &TakeLocalObject;
}

void OzmObjThreadHooks_Install()
{
  OzmVFSGenericThreadHooks_s oHooks{};
  OzmObjThreadHooks_Fill(&oHooks);
  oHooks.pfnRefreshWorkgroupObjects = &OzmWorkgroupTopology_RefreshHook;
  oHooks.pfnFindThreadObject = &OzmWorkgroupTopology_FindThreadObject;
  oHooks.pfnGetAppText = &OzmWorkgroupTopology_GetAppText;
  OzmVFSGenericThread_SetHooks(&oHooks);
}

void OzmObjThreadHooks_Uninstall()
{
  OzmVFSGenericThread_SetHooks(nullptr);
}
