#include "4_ObjectModel/OzmECObjModel.h"

#include <cstddef>

#include "2_Misc/OzmDebug.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"

// Member offsets of engine classes: single inheritance without virtual bases, laid out predictably.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

static const char *const c_szSource = "4_ObjectModel\\OzmECObjModel";

namespace {

const OzmResolveIDConflictMethodValue_s c_aResolveMethods[] = {
    {eOzmResolveIDConflictUseNewID, "UseNewID", "Use new ID",
     "Use the new ScopedID for the offending object"},
    {eOzmResolveIDConflictDiscardExistingObject, "DiscardExistingObject", "Discard existing object",
     "Discard the object that has this ScopedID"},
    {eOzmResolveIDConflictDiscardNewObject, "DiscardNewObject", "Discard new object",
     "Discard the offending object"},
};

void OnResolveIDConflictEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  auto *pContext = static_cast<OzmECResolveIDConflict_c *>(pObj);
  pContext->eResolveMethod = eOzmResolveIDConflictUseNewID;
  pContext->oConflictingScopedID = -1;
  pContext->oNewScopedID = OzmObj_GetUniqueOzmObjID(1);
}

void OnObjectsPostedEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  static_cast<OzmECObjectsPosted_c *>(pObj)->oPostObjectsID = OzmObj_GetUniqueOzmObjID(1);
}

void OnNotifyChangeInChildEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  static_cast<OzmECNotifyChangeInChild_c *>(pObj)->ObjectChanged = -1;
}

void OnCloneSerializationEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  static_cast<OzmECCloneSerializationContextList_c *>(pObj)->oCloneTarget = -1;
}

template <typename EC> void SetEndCreate(OzmObjEventHandler_t pHandler)
{
  OzmObjType_SetEventHandlerByID(EC::GetStaticOzmObjType(), OzmECEndCreate_c::GetEventType(), pHandler);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Id conflicts

const OzmResolveIDConflictMethodValue_s *OzmResolveIDConflictMethod_GetValues(int32_t *pCount)
{
  *pCount = (int32_t)(sizeof(c_aResolveMethods) / sizeof(c_aResolveMethods[0]));
  return c_aResolveMethods;
}

uint16_t OzmResolveIDConflictMethod_Register()
{
  return OzmObjType_Register("OzmResolveIDConflictMethod", "OzmEnum32", 4,
                             "Resolve id conflict method enumerator",
                             "Resolve id conflict method enumerators",
                             "The ways of resolving a ScopedID conflict of posted objects", nullptr, nullptr);
}

void OzmECResolveIDConflict_c::RegisterProperties()
{
  OzmEC_AddPropertyIfKnown(
      GetTypeName(), "OzmResolveIDConflictMethod",
      (int32_t)offsetof(OzmECResolveIDConflict_c, eResolveMethod), "eResolveMethod", "Resolve method",
      "This property determines the way a ScopedID conflict is resolved.", 0, "Parameters", nullptr);
  OzmEC_AddPropertyIfKnown(GetTypeName(), "N64",
                           (int32_t)offsetof(OzmECResolveIDConflict_c, oConflictingScopedID),
                           "oConflictingScopedID", "Conflicting scoped ID",
                           "This is the ScopedID causing the conflict.", 1, "Parameters", nullptr);
  OzmEC_AddPropertyIfKnown(GetTypeName(), "N64", (int32_t)offsetof(OzmECResolveIDConflict_c, oNewScopedID),
                           "oNewScopedID", "New scoped ID",
                           "This is the ScopedID the offending object will get if ResolveMethod is UseNewID.",
                           0, "Parameters", nullptr);
  SetEndCreate<OzmECResolveIDConflict_c>(&OnResolveIDConflictEndCreate);
}

void OzmECResolveIDConflict_RegisterClasses()
{
  if (OzmObj_FindRegisteredTypeID("OzmEnum32")) OzmResolveIDConflictMethod_Register();
  OzmECResolveIDConflict_c::RegisterClass(
      "ResolveIDConflict", "This event is triggered on a container object when an attempt is made "
                           "to add an object with an ID that is already in use.");
}

// ---------------------------------------------------------------------------------------------------
// Posts

void OzmECObjectsPosted_c::RegisterProperties()
{
  OzmEC_AddPropertyIfKnown(GetTypeName(), "N64", (int32_t)offsetof(OzmECObjectsPosted_c, oPostObjectsID),
                           "oPostObjectsID", "Post Objects ID",
                           "This is the ID of the transaction used to post objects.", 0x801, "Parameters",
                           nullptr);
  SetEndCreate<OzmECObjectsPosted_c>(&OnObjectsPostedEndCreate);
}

OzmECObjectsPosted_c *OzmECObjectsPosted_c::Create(int64_t nPostObjectsID)
{
  const uint16_t uType = GetStaticOzmObjType();
  if (!uType || !OzmObjType_GetObjType(uType))
    OZM_ERROR(c_szSource, "OzmECObjectsPosted_c::Create: the type \"OzmECObjectsPosted\" is not registered");
  auto *pContext = static_cast<OzmECObjectsPosted_c *>(OzmObj_Create(nullptr, uType));
  if (pContext) pContext->oPostObjectsID = nPostObjectsID;
  return pContext;
}

void OzmECObjectsPosted_RegisterClass()
{
  OzmECObjectsPosted_c::RegisterClass(
      "ObjectsPosted", "This event is triggered on a container object after objects are posted "
                       "inside it.");
}

// ---------------------------------------------------------------------------------------------------
// Messages and changes

void OzmECGenericMessage_c::RegisterProperties()
{
  if (!OzmObj_FindRegisteredTypeID("OzmString")) return;
  OzmObjType_AddOrderedSubObj(1, GetTypeName(), "OzmString",
                              (int32_t)offsetof(OzmECGenericMessage_c, cSubject), "cSubject", "Subject",
                              "Subject", 0, "Parameters", nullptr, nullptr);
  OzmObjType_AddOrderedSubObj(2, GetTypeName(), "OzmString",
                              (int32_t)offsetof(OzmECGenericMessage_c, cMessage), "cMessage", "Message",
                              "Message", 0, "Parameters", nullptr, nullptr);
}

void OzmECGenericMessage_RegisterClass()
{
  OzmECGenericMessage_c::RegisterClassWithBase("GenericMessage",
                                               "Generic event for passing messages between objects/threads",
                                               "ProxyLib", "OzmECTwoWay");
}

void OzmECNotifyChangeInChild_c::Set(const OzmSubObjType_c *pContainerDescriptor, const OzmObj_c *pChild)
{
  PropertyDescriptor = pContainerDescriptor;
  ObjectChanged = OzmObj_GetOzmObjID(pChild);
}

void OzmECNotifyChangeInChild_c::RegisterProperties()
{
  OzmEC_AddPropertyIfKnown(GetTypeName(), "OzmObjRef",
                           (int32_t)offsetof(OzmECNotifyChangeInChild_c, ObjectChanged), "ObjectChanged",
                           "ObjectChanged", "ObjectChanged", 0x100, "Data", nullptr);
  SetEndCreate<OzmECNotifyChangeInChild_c>(&OnNotifyChangeInChildEndCreate);
}

void OzmECNotifyChangeInChild_RegisterClass()
{
  OzmECNotifyChangeInChild_c::RegisterClass(
      "NotifyChangeInChild", "This event is triggered on a manager after a child has changed.");
}

void OzmECCollectionChanged_RegisterClass()
{
  OzmECCollectionChanged_c::RegisterClass(
      "CollectionChanged", "This event is triggered on an object after a collection has changed.");
}

void OzmECCloneSerializationContextList_c::RegisterProperties()
{
  OzmEC_AddPropertyIfKnown(GetTypeName(), "OzmObjRef",
                           (int32_t)offsetof(OzmECCloneSerializationContextList_c, oCloneTarget),
                           "oCloneTarget", "Clone target", "The clone target object", 0x100, "Data", nullptr);
  SetEndCreate<OzmECCloneSerializationContextList_c>(&OnCloneSerializationEndCreate);
}

void OzmECCloneSerializationContextList_RegisterClass()
{
  OzmECCloneSerializationContextList_c::RegisterClass(
      "CloneSerializationContextList",
      "This event is triggered on objects that have been cloned to clone their serialization context lists.");
}

void OzmECGetListItemObjType_RegisterClass()
{
  OzmECGetListItemObjType_c::RegisterWithBaseContext("GetListItemObjType");
}

void OzmECObjModel_UnregisterClasses()
{
  OzmECGetListItemObjType_c::UnregisterClass();
  OzmECCloneSerializationContextList_c::UnregisterClass();
  OzmECCollectionChanged_c::UnregisterClass();
  OzmECNotifyChangeInChild_c::UnregisterClass();
  OzmECGenericMessage_c::UnregisterClass();
  OzmECObjectsPosted_c::UnregisterClass();
  OzmECResolveIDConflict_c::UnregisterClass();
  if (const uint16_t uEnum = OzmObj_FindRegisteredTypeID("OzmResolveIDConflictMethod"))
    if (OzmObjType_GetObjType(uEnum)) OzmObjType_UnregisterByName("OzmResolveIDConflictMethod", 0);
}
