#include "0_BasicTypes/OzmCommandBatch.h"

#include "0_BasicTypes/OzmCommandStack.h"
#include "0_BasicTypes/OzmWorkspace.h"
#include "2_Misc/OzmLog.h"
#include "2_SceneObjects/OzmSceneObjInfo.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmGrowingListSubObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

#include <cstddef>
#include <cstring>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

int32_t g_nBatchDepth = 0;

void OnBatchEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  static_cast<OzmCommandBatch_c *>(pObj)->nBatchID = -1;
}

void OnBatchInfo(OzmObj_c *pObj, OzmEC_c *pContext)
{
  OzmObj_CallBaseEventHandler(pObj, OzmCommandBatch_c::GetObjTypeID(), OzmSceneObj_GetSceneObjInfoEventID(),
                              pContext);
}

void OnFunctionEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = static_cast<OzmCommandSubObjFunction_c *>(pObj);
  p->oObjTarget = -1;
  p->isNotifyWorkspaceChange = 1;
}

void OnFunctionInfo(OzmObj_c *pObj, OzmEC_c *pContext)
{
  OzmObj_CallBaseEventHandler(pObj, OzmCommandSubObjFunction_c::GetObjTypeID(),
                              OzmSceneObj_GetSceneObjInfoEventID(), pContext);
  if (auto *pInfo = dynamic_cast<OzmECGetSceneObjInfo_c *>(pContext)) pInfo->cText = "SubObj function call";
}

template <typename T> void Unregister()
{
  uint16_t *pSlot = T::GetStaticOzmObjTypeSlot();
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 0);
  *pSlot = 0;
}

void AddError(OzmCommandOutput_s *pOutput, const OzmString_c &rText)
{
  if (pOutput && pOutput->pcError) pOutput->pcError->Add(rText);
}

} // namespace

bool OzmCommandBatch_IsExecuting()
{
  return g_nBatchDepth != 0;
}

void OzmCommandBatch_c::Execute(int32_t, OzmCommandOutput_s *pOutput, int32_t isNotifyByID)
{
  ++g_nBatchDepth;
  OzmLog_c::MessageText(3, "Kavra", "Initiating batch command...\n");
  const uint16_t uCommand = OzmCommand_c::GetObjTypeID();
  // The children by id: a command may change the tree while it runs.
  OzmGrowingList_tc<int64_t> loChildren("OzmCommandBatch children");
  for (OzmObj_c *p = GetFirstChild(); p; p = p->GetNextSibling())
    loChildren.Append(OzmObj_GetOzmObjID(p));
  for (int32_t i = 0; i < loChildren.GetCount(); ++i) {
    OzmObj_c *pChild = OzmObj_GetOzmObjByID(loChildren[i]);
    if (pChild && OzmObj_IsKindOf(pChild, uCommand))
      static_cast<OzmCommand_c *>(pChild)->Execute(0, pOutput, isNotifyByID);
  }
  OzmLog_c::MessageText(3, "Kavra", "... batch command complete\n");
  isExecuted = 1;
  --g_nBatchDepth;
  if (isDeleteAfterExecution) OzmObj_DeleteOzmObj(this, 1);
}

int32_t OzmCommandBatch_c::IsEquivalent(const OzmCommand_c *pOther) const
{
  auto *pBatch = dynamic_cast<const OzmCommandBatch_c *>(pOther);
  if (!pBatch || pBatch->nBatchID != nBatchID) return 0;
  const uint16_t uCommand = OzmCommand_c::GetObjTypeID();
  auto Next = [uCommand](OzmObj_c *p) {
    while (p && !OzmObj_IsKindOf(p, uCommand))
      p = p->GetNextSibling();
    return p;
  };
  OzmObj_c *a = Next(GetFirstChild()), *b = Next(pBatch->GetFirstChild());
  for (; a && b; a = Next(a->GetNextSibling()), b = Next(b->GetNextSibling()))
    if (!static_cast<OzmCommand_c *>(a)->IsEquivalent(static_cast<OzmCommand_c *>(b))) return 0;
  return !a && !b ? 1 : 0;
}

void OzmCommandSubObjFunction_c::Set(int64_t nTarget, const char *szSubObjName, const char *szFunctionName,
                                     const char *szParameters)
{
  oObjTarget = nTarget;
  cSubObjName = szSubObjName ? szSubObjName : "";
  cFunctionName = szFunctionName ? szFunctionName : "";
  cFunctionParameters = szParameters ? szParameters : "";
}

void OzmCommandSubObjFunction_c::Execute(int32_t isNotifyMenuNow, OzmCommandOutput_s *pOutput,
                                         int32_t isNotifyByID)
{
  OzmObj_c *pTarget = OzmObj_GetOzmObjByID(oObjTarget);
  const char *szTypeTarget = cObjTypeTarget.GetNonNullBuffer();
  const uint16_t uStaticType = szTypeTarget[0] ? OzmObjType_FindIDByName(szTypeTarget, 1) : 0;
  const char *szSubObj = cSubObjName.GetNonNullBuffer();
  const uint16_t uCallEvent = OzmECSubObjFunctionCall_c::GetEventType();
  bool isDone = false;
  OzmString_c cError;

  if (!pTarget && !uStaticType) {
    cError = "Error: Object with ID ";
    cError.Add(oObjTarget);
    cError.Add(" does not exist.");
    AddError(pOutput, cError);
    isDone = true;
  }
  OzmString_c cCall;
  const OzmSubObjType_c *pMember = nullptr;
  if (!isDone) {
    if (pTarget)
      pTarget->GetTypeDisplayName(&cCall);
    else
      cCall = szTypeTarget;
    if (szSubObj[0]) {
      cCall.Add(".");
      cCall.Add(szSubObj);
    }
    if (szSubObj[0] && !uStaticType) {
      const OzmObjType_c *pType = OzmObjType_GetObjType(pTarget->GetOzmObjType());
      pMember = pType ? static_cast<const OzmSubObjType_c *>(pType->FindProperty(szSubObj)) : nullptr;
      if (!pMember) {
        cError = "Error: Object with ID ";
        cError.Add(oObjTarget);
        cError.Add(" (");
        cError.Add(pType ? pType->GetName() : "");
        cError.Add(") does not have property \"");
        cError.Add(szSubObj);
        cError.Add("\"");
        AddError(pOutput, cError);
        isDone = true;
      }
    }
  }
  if (!isDone) {
    if (isNotifyWorkspaceChange && pTarget)
      if (OzmWorkspace_c *pWorkspace = OzmWorkspace_c::GetInstance()) pWorkspace->SetUnsavedChanges(1);
    OzmECSubObjFunctionList_c oCall;
    oCall.cFunctionName = cFunctionName;
    oCall.cParameters = cFunctionParameters;
    void *pValue = pMember ? (char *)pTarget + pMember->GetOffset() : nullptr;
    if (uCallEvent) {
      if (pMember)
        OzmObj_TriggerSubObjEvent(pValue, pMember->GetTypeID(), pTarget, pMember, uCallEvent, &oCall);
      else if (pTarget)
        OzmObj_TriggerEvent(pTarget, uCallEvent, &oCall, 1);
      else
        OzmObj_TriggerTypeEvent(uStaticType, uCallEvent, &oCall, 1);
    }
    const OzmSubObjFunctionEntry_s *pEntry = nullptr;
    for (int32_t i = 0; i < oCall.lcFunctions.GetCount() && !pEntry; ++i)
      if (oCall.lcFunctions[i].szName &&
          strcmp(oCall.lcFunctions[i].szName, cFunctionName.GetNonNullBuffer()) == 0)
        pEntry = &oCall.lcFunctions[i];
    if (pEntry && pEntry->pImplementation) pEntry->pImplementation(pTarget, pValue, nullptr, &oCall);
    if (pOutput && pOutput->pcResult) *pOutput->pcResult = oCall.cResult;
    isExecuted = 1;
    if (!pEntry)
      OzmLog_c::Message(3, "Kavra", "Function \"%s\" is not implemented for %s\n",
                        cFunctionName.GetNonNullBuffer(), cCall.GetNonNullBuffer());
    else if (oCall.isChanged) {
      if (pTarget) {
        OzmObj_TouchStamps(pTarget);
        for (OzmObj_c *p = pTarget->GetParentObj(); p; p = p->GetParentObj())
          OzmObj_TouchStamps(p);
        OzmECUpdateInternalData_c oUpdate;
        if (pMember)
          OzmObj_TriggerSubObjEvent(pValue, pMember->GetTypeID(), pTarget, pMember,
                                    OzmECUpdateInternalData_c::GetEventType(), &oUpdate);
        else
          OzmObj_UpdateInternalData(pTarget, &oUpdate);
        OzmObj_c *pNotified = isNotifyByID ? OzmObj_GetOzmObjByID(oObjTarget) : pTarget;
        if (pNotified) OzmObj_NotifyChange(pNotified, 1);
      }
      if (isNotifyMenuNow) OzmCommandStack_NotifyMenuChange();
      if (isNotifyMenuChangeOnLButtonUp) OzmCommandStack_RequestDeferredMenuRefresh();
    }
  }
  if (isDeleteAfterExecution) OzmObj_DeleteOzmObj(this, 1);
}

void OzmCommandSubObjFunction_RegisterType()
{
  const uint16_t uType = OzmObj_RegisterClass<OzmCommandSubObjFunction_c, OzmCommand_c>(
      "OzmCommandSubObjFunction", "OzmCommand", "Modify Texture command", "Modify Texture commands",
      "Command that modifies a Texture", "Commands");
  typedef OzmCommandSubObjFunction_c F;
  struct Row_s
  {
    const char *szValueType;
    size_t nOffset;
    const char *szName, *szDisplayName, *szDescription;
    int32_t nFlags;
    const char *szCategory;
  };
  const Row_s aRows[] = {
      {"OzmObjRef", offsetof(F, oObjTarget), "oObjTarget", "Target ID", "", 1, "Parameters"},
      {"OzmString", offsetof(F, cSubObjName), "cSubObjName", "Property name", "", 1, "Parameters"},
      {"OzmString", offsetof(F, cFunctionName), "cFunctionName", "Function name", "", 1, "Parameters"},
      {"OzmString", offsetof(F, cFunctionParameters), "cFunctionParameters", "Function parameters",
       "This property contains a comma-separated list of arguments for the function call", 1, "Parameters"},
      {"OzmString", offsetof(F, cObjTypeTarget), "cObjTypeTarget", "Target object type",
       "This property specifies the object type for a static function call", 1, "Parameters"},
      {"BOOL", offsetof(F, isNotifyWorkspaceChange), "isNotifyWorkspaceChange", "Notify workspace change", "",
       8, ""},
      {"BOOL", offsetof(F, isNotifyMenuChangeOnLButtonUp), "isNotifyMenuChangeOnLButtonUp",
       "Notify menu change", "", 9, "Parameters"},
  };
  for (const Row_s &r : aRows)
    OzmObjType_AddSubObj("OzmCommandSubObjFunction", r.szValueType, (int32_t)r.nOffset, r.szName,
                         r.szDisplayName, r.szDescription, r.nFlags, r.szCategory, nullptr, nullptr);
  OzmObjType_SetEventHandlerByID(uType, OzmECEndCreate_c::GetEventType(), &OnFunctionEndCreate);
  if (const uint16_t uInfo = OzmSceneObj_GetSceneObjInfoEventID())
    OzmObjType_SetEventHandlerByID(uType, uInfo, &OnFunctionInfo);
}

void OzmCommandSubObjFunction_UnregisterType()
{
  Unregister<OzmCommandSubObjFunction_c>();
}

void OzmCommandBatch_RegisterType()
{
  const uint16_t uType = OzmObj_RegisterClass<OzmCommandBatch_c, OzmCommand_c>(
      "OzmCommandBatch", "OzmCommand", "Batch command", "Batch commands",
      "Container command that encapsulates a number of commands that must be executed in sequence",
      "Commands");
  OzmObjType_SetEventHandlerByID(uType, OzmECEndCreate_c::GetEventType(), &OnBatchEndCreate);
  if (const uint16_t uInfo = OzmSceneObj_GetSceneObjInfoEventID())
    OzmObjType_SetEventHandlerByID(uType, uInfo, &OnBatchInfo);
}

void OzmCommandBatch_UnregisterType()
{
  Unregister<OzmCommandBatch_c>();
  g_nBatchDepth = 0;
}
