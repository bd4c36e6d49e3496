#include "4_ObjectModel/OzmObjThreadHooks.h"

#include "2_OzmVFS/OzmVFSGenericThread.h"
#include "2_OzmVFS/OzmWorkgroupInfo.h"
#include "4_ObjectModel/OzmEventRelay.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjPost.h"
#include "4_ObjectModel/OzmObjThreadInbox.h"
#include "4_ObjectModel/OzmWorkgroupTopology.h"

namespace {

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

void OzmObjThreadHooks_Fill(OzmVFSGenericThreadHooks_s *pHooks)
{
  pHooks->pfnCreateRelayTable = &OzmEventRelay_CreateThreadTable;
  pHooks->pfnReleaseRelayTable = &OzmEventRelay_DestroyThreadTable;
  pHooks->pfnCreateInbox = &CreateInbox;
  pHooks->pfnFlushInbox = &OzmObjThreadInbox_Flush;
  pHooks->pfnQueueText = &QueueText;
  pHooks->pfnTakeLocalObject = &TakeLocalObject;
}

void OzmObjThreadHooks_Install()
{
  OzmVFSGenericThreadHooks_s oHooks = OzmVFSGenericThread_GetHooks();
  OzmObjThreadHooks_Fill(&oHooks);
  oHooks.pfnRefreshWorkgroupObjects = &OzmWorkgroupTopology_RefreshHook;
  oHooks.pfnFindThreadObject = &OzmWorkgroupTopology_FindThreadObject;
  OzmVFSGenericThread_SetHooks(&oHooks);
  OzmWorkgroupInfo_SetAppTextHook(&OzmWorkgroupTopology_GetAppText);
  OzmObjPostHooks_s oPost = OzmObj_GetPostHooks();
  oPost.pfnDetachRelay = &OzmEventRelay_DetachPosted;
  oPost.pfnDeliver = &OzmObjPost_Deliver;
  oPost.pfnIsThread = &OzmObjPost_IsThread;
  OzmObj_SetPostHooks(oPost);
}

void OzmObjThreadHooks_Uninstall()
{
  OzmVFSGenericThreadHooks_s oHooks = OzmVFSGenericThread_GetHooks();
  oHooks.pfnCreateRelayTable = nullptr;
  oHooks.pfnReleaseRelayTable = nullptr;
  oHooks.pfnCreateInbox = nullptr;
  oHooks.pfnFlushInbox = nullptr;
  oHooks.pfnQueueText = nullptr;
  oHooks.pfnTakeLocalObject = nullptr;
  oHooks.pfnRefreshWorkgroupObjects = nullptr;
  oHooks.pfnFindThreadObject = nullptr;
  OzmVFSGenericThread_SetHooks(&oHooks);
  OzmWorkgroupInfo_SetAppTextHook(nullptr);
  OzmObjPostHooks_s oPost = OzmObj_GetPostHooks();
  oPost.pfnDetachRelay = nullptr;
  oPost.pfnDeliver = nullptr;
  oPost.pfnIsThread = nullptr;
  OzmObj_SetPostHooks(oPost);
}
