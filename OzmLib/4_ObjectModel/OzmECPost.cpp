#include "4_ObjectModel/OzmECPost.h"

#include "2_Misc/OzmDebug.h"
#include "2_OzmVFS/OzmVFSMessageThread.h"
#include "3_Collections/OzmBLOBData.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjStore.h"
#include "4_ObjectModel/OzmObjThreadInbox.h"

static const char *const c_szSource = "4_ObjectModel\\OzmECPost";

namespace {

void SetTargets(OzmEC_c *pContext, int64_t nThreadID, int64_t nObjID)
{
  pContext->gCurrentTarget.Set(nThreadID, nObjID);
  if (pContext->gNonPropagatedTarget.nObjID == -1) pContext->gNonPropagatedTarget = pContext->gCurrentTarget;
}

bool IsCallingThread(int64_t nThreadID)
{
  return nThreadID == -1 || nThreadID == OzmObj_GetCurrentThreadID();
}

int32_t SendText(int64_t nThreadID, int64_t nObjID, OzmEC_c *pContext, const void *pReplyTo)
{
  OzmECWriteASCII_c oWriter(1, 0, 0, 1, 0);
  OzmEvent_WritePostText(pContext, &oWriter, nThreadID);
  OzmBLOBData_c *pBlock = oWriter.pcOutput->GetData();
  OZM_ASSERT_MSG(pBlock, c_szSource, "Trying to send a message without any content.");
  // The message takes its own reference on the block; the writer's text drops its own afterwards.
  return OzmVFS_SendMessage(nThreadID == -1 ? OzmObj_GetCurrentThreadID() : nThreadID, nObjID, pBlock,
                            pReplyTo)
             ? 1
             : 0;
}

} // namespace

bool OzmEC_IsDisposable(const OzmEC_c *pContext)
{
  return pContext && !(pContext->uFlags & OZMOBJ_UNMANAGED) && pContext->nKeepCount <= 0;
}

void OzmEC_DisposeIfUnkept(OzmEC_c *pContext)
{
  if (OzmEC_IsDisposable(pContext)) OzmObj_DeleteOzmObj(pContext, 0);
}

void OzmEvent_WritePostText(OzmEC_c *pContext, OzmECWriteASCII_c *pWriter, int64_t nThreadID)
{
  if (OzmEvent_GetCompactPostFormat()) {
    pWriter->isCompact = 1;
    pWriter->pcOutput->Add("NONCOMPATIBLE\n");
    pWriter->isBinary = 1;
    pWriter->pcOutput->Add("BINARY\n");
  }
  if (OzmEvent_GetAllowPassByReference() && (IsCallingThread(nThreadID) || OzmVFS_IsLocalThread(nThreadID)))
    pWriter->isPassByReference = 1;
  OzmObjStore_WriteObj(pContext, pWriter, true, true, nullptr);
}

int32_t OzmEvent_PostTo(int64_t nThreadID, int64_t nObjID, uint16_t uEventType, OzmEC_c *pContext,
                        int32_t isAllowLocal, const void *pReplyTo)
{
  OZM_ASSERT(pContext, c_szSource);
  SetTargets(pContext, nThreadID, nObjID);
  return OzmEvent_Post(nThreadID, nObjID, uEventType, pContext, isAllowLocal, pReplyTo);
}

int32_t OzmEvent_Post(int64_t nThreadID, int64_t nObjID, uint16_t uEventType, OzmEC_c *pContext,
                      int32_t isAllowLocal, const void *pReplyTo)
{
  OZM_ASSERT(pContext, c_szSource);
  if (OzmVFS_IsShuttingDown()) {
    OzmEC_DisposeIfUnkept(pContext);
    return 0;
  }
  if (isAllowLocal && IsCallingThread(nThreadID)) {
    if (OzmObjThreadInbox_PostLocal(pContext, uEventType)) return 1;
    // No inbox on this thread: nothing would ever deliver it.
    OzmEC_DisposeIfUnkept(pContext);
    return 0;
  }
  // By reference: the context object itself moves to the target thread's inbox.
  if (OzmEvent_GetAllowFastEventPassing() &&
      OzmObj_PostObject(pContext, nThreadID == -1 ? OzmObj_GetCurrentThreadID() : nThreadID, nObjID, nullptr,
                        false) != -1)
    return 1;
  const int32_t nResult = SendText(nThreadID, nObjID, pContext, pReplyTo);
  OzmEC_DisposeIfUnkept(pContext);
  return nResult;
}

int32_t OzmEvent_PostAsText(int64_t nThreadID, int64_t nObjID, uint16_t, OzmEC_c *pContext,
                            const void *pReplyTo)
{
  OZM_ASSERT(pContext, c_szSource);
  if (OzmVFS_IsShuttingDown()) return 0;
  return SendText(nThreadID, nObjID, pContext, pReplyTo);
}

int32_t OzmEvent_Send(int64_t nThreadID, int64_t nObjID, uint16_t uEventType, OzmEC_c *pContext)
{
  OZM_ASSERT(pContext, c_szSource);
  if (!IsCallingThread(nThreadID)) {
    SetTargets(pContext, nThreadID, nObjID);
    return OzmEvent_Post(nThreadID, nObjID, uEventType, pContext, 1, nullptr);
  }
  if (OzmObj_c *pObj = OzmObj_GetOzmObjByID(nObjID)) {
    SetTargets(pContext, nThreadID, nObjID);
    OzmObj_TriggerEvent(pObj, uEventType, pContext, 1);
  }
  OzmEC_DisposeIfUnkept(pContext);
  return 1;
}

int32_t OzmFullObjID_PostEvent(const OzmFullObjID_g &gTarget, uint16_t uEventType, OzmEC_c *pContext,
                               int32_t isAllowLocal, const void *pReplyTo)
{
  return OzmEvent_PostTo(gTarget.nThreadID, gTarget.nObjID, uEventType, pContext, isAllowLocal, pReplyTo);
}

int32_t OzmFullObjID_SendEvent(const OzmFullObjID_g &gTarget, uint16_t uEventType, OzmEC_c *pContext)
{
  return OzmEvent_Send(gTarget.nThreadID, gTarget.nObjID, uEventType, pContext);
}
