#include "4_ObjectModel/OzmObjModelEC.h"

#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjCategory.h"
#include "4_ObjectModel/OzmObjStore.h"
#include "4_ObjectModel/OzmObjStoreParser.h"
#include "4_ObjectModel/OzmObjType.h"

namespace {

void OnECEndCreate(OzmObj_c *, OzmEC_c *) {}

uint16_t g_uIsSnapshotEvent = 0;

} // namespace

void OzmObjModel_RegisterCoreEvents()
{
  OzmObjModel_SetSystemOnlyCategory(OzmObjModel_RegisterOzmObjCategory(
      "SystemOnly", "SystemOnly", "Objects that are not exposed in the API"));
  OzmECAlloc_c::RegisterClass();
  OzmECEndCreate_c::RegisterClass(
      "EndCreate",
      "This event context is used when triggering a notification after an object has "
      "been created (but before parameters has been deserialized)",
      "SystemOnly");
  OzmECPrepareDelete_c::RegisterClass(
      "PrepareDelete",
      "This event context is used when notifying that an object is about to be "
      "deleted (but before any delete actions have been performed)",
      "SystemOnly");
  OzmECBeginDelete_c::RegisterClass(
      "BeginDelete", "This event context is used when notifying that object deletion is in progress",
      "SystemOnly");
  OzmECEndDelete_c::RegisterClass("EndDelete", "", "SystemOnly");
  OzmECUpdateInternalData_c::RegisterClass("UpdateInternalData", "", "SystemOnly");
  OzmECUpdateInternalDataWhileEditMode_c::RegisterClass("UpdateInternalDataWhileEditMode", "", "SystemOnly");
  OzmECRun_c::RegisterClass("Run", "This event context is used when triggering run events on an object",
                            "SystemOnly");
  OzmECValidate_c::RegisterClass("Validate", "", "SystemOnly");
  OzmECNewChild_c::RegisterClass(
      "NewChild", "This event context is used when notifying an object that it has gotten a new child object",
      "SystemOnly");
  OzmECDeleteChild_c::RegisterClass(
      "DeleteChild",
      "This event context is used when notifying an object that a child is about to be deleted",
      "SystemOnly");
  OzmECCopySubObj_c::RegisterClass("CopySubObject", "", "SystemOnly");
  OzmECCompareSubObj_c::RegisterClass("CompareSubObject", "", "SystemOnly");
  OzmECEvaluateSubObjIndex_c::RegisterClass("EvaluateSubObjIndex", "", "SystemOnly");
  OzmECCalculateHash_c::RegisterClass("CalculateHash", "", "SystemOnly");
  OzmECGetOzmSubObjTypeDescription_c::RegisterClass("GetOzmSubObjTypeDescription", "", "SystemOnly");
  OzmECNotifyChange_c::RegisterClass(
      "NotifyChange",
      "This event context is used when notifying an object that one or more of it's "
      "persistent parameters have changed",
      "ProxyLib");
  OzmECInvalidateProxyLibCachedSubObjects_c::RegisterClass(
      "InvalidateProxyLibCachedSubObjects",
      "This event context is used to invalidate proxy library cached sub-objects", "ProxyLib");
  OzmECNotifyChangeParent_c::RegisterClass(
      "NotifyChangeParent", "This event context is used when notifying an object that it has changed parent",
      "SystemOnly");
  OzmECInvalidate_c::RegisterClass(
      "Invalidate", "This event context is used when triggering invalidate events on an object", "ProxyLib");
  OzmECNotifyThreadDeleted_c::RegisterClass("NotifyThreadDeleted", "", "SystemOnly");
  OzmECSubObjFunctionCall_c::RegisterWithBaseContext("SubObjFunctionCall");
  OzmECEvaluateProxy_c::RegisterWithBaseContext("EvaluateProxy");
  // The per-thread pools of the reusable contexts are thread-local objects that each thread makes on first
  // use; nothing has to be reserved for them here.
  OzmObjType_SetEventHandlerByTypeName("OzmEC", "EndCreate", &OnECEndCreate, 0);
}

void OzmObjModel_UnregisterCoreEvents()
{
  OzmECEvaluateProxy_c::UnregisterClass();
  OzmECSubObjFunctionCall_c::UnregisterClass();
  OzmECAlloc_c::UnregisterClass();
  OzmECEndCreate_c::UnregisterClass();
  OzmECPrepareDelete_c::UnregisterClass();
  OzmECBeginDelete_c::UnregisterClass();
  OzmECEndDelete_c::UnregisterClass();
  OzmECUpdateInternalDataWhileEditMode_c::UnregisterClass();
  OzmECUpdateInternalData_c::UnregisterClass();
  OzmECRun_c::UnregisterClass();
  OzmECValidate_c::UnregisterClass();
  OzmECNewChild_c::UnregisterClass();
  OzmECDeleteChild_c::UnregisterClass();
  OzmECCopySubObj_c::UnregisterClass();
  OzmECCompareSubObj_c::UnregisterClass();
  OzmECEvaluateSubObjIndex_c::UnregisterClass();
  OzmECCalculateHash_c::UnregisterClass();
  OzmECGetOzmSubObjTypeDescription_c::UnregisterClass();
  OzmECNotifyChange_c::UnregisterClass();
  OzmECInvalidateProxyLibCachedSubObjects_c::UnregisterClass();
  OzmECNotifyChangeParent_c::UnregisterClass();
  OzmECInvalidate_c::UnregisterClass();
  OzmECNotifyThreadDeleted_c::UnregisterClass();
}

void OzmObjStore_RegisterEvents()
{
  g_uIsSnapshotEvent = OzmEventType_RegisterWithBaseContext("IsSnapshot");
  OzmECReadASCII_c::RegisterWithBaseContext("ReadASCII");
  OzmECWriteASCII_c::RegisterWithBaseContext("WriteASCII");
  OzmECIsAtomic_c::RegisterWithBaseContext("IsAtomic");
  // The object text of every type that has no text handlers of its own: object bodies and compound values.
  const uint16_t uSubObject = OzmObjType_GetSubObjectRootTypeID();
  OzmObjType_SetTypeEventHandlerByID(uSubObject, OzmECReadASCII_c::GetEventType(),
                                     &OzmObjStore_OnSubObjReadASCII);
  OzmObjType_SetTypeEventHandlerByID(uSubObject, OzmECWriteASCII_c::GetEventType(),
                                     &OzmObjStore_OnSubObjWriteASCII);
  const uint16_t uRoot = OzmObjType_GetRootTypeID();
  OzmObjType_SetEventHandlerByID(uRoot, OzmECReadASCII_c::GetEventType(), &OzmObjStore_OnObjReadASCII);
  OzmObjType_SetEventHandlerByID(uRoot, OzmECWriteASCII_c::GetEventType(), &OzmObjStore_OnObjWriteASCII);
}

void OzmObjStore_UnregisterEvents()
{
  OzmECIsAtomic_c::UnregisterClass();
  OzmECReadASCII_c::UnregisterClass();
  OzmECWriteASCII_c::UnregisterClass();
  if (g_uIsSnapshotEvent && OzmEventType_GetRecord(g_uIsSnapshotEvent))
    OzmEventType_Unregister(&g_uIsSnapshotEvent);
  g_uIsSnapshotEvent = 0;
}
