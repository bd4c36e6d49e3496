#include "4_ObjectModel/OzmObjTypeTable.h"

#include <cstdio>

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmMem.h"
#include "2_Misc/OzmSystem.h"

static const char *const c_szSource = "4_ObjectModel\\OzmObjTypeTable";

using Access = OzmObjTypeRegistryAccess;

namespace {

OzmObjModelRegistry *g_pRegistry = nullptr;
int32_t g_isThreadsStopped = 1;

// Sizes of classes that the object model's next layer defines (the base object and the event
// contexts); the registrations below fix the ids, the sizes are set when the classes exist.
constexpr uint32_t c_uSizeOfObj = 0;
constexpr uint32_t c_uSizeOfEC = 0;
constexpr uint32_t c_uSizeOfECAlloc = 0;
constexpr uint32_t c_uSizeOfCoreEC = 0;

// Events of the object model with a context type of their own, in registration order.
struct CoreEvent_s
{
  const char *szEvent;
  const char *szCategory;
  const char *szDescription;
};
const CoreEvent_s c_aCoreEvents[] = {
    {"EndCreate", "SystemOnly",
     "This event context is used when triggering a notification after an object has been created (but before "
     "parameters has been deserialized)"},
    {"PrepareDelete", "SystemOnly",
     "This event context is used when notifying that an object is about to be deleted (but before any delete "
     "actions have been performed)"},
    {"BeginDelete", "SystemOnly",
     "This event context is used when notifying that object deletion is in progress"},
    {"EndDelete", "SystemOnly", ""},
    {"UpdateInternalData", "SystemOnly", ""},
    {"UpdateInternalDataWhileEditMode", "SystemOnly", ""},
    {"Run", "SystemOnly", "This event context is used when triggering run events on an object"},
    {"Validate", "SystemOnly", ""},
    {"NewChild", "SystemOnly",
     "This event context is used when notifying an object that it has gotten a new child object"},
    {"DeleteChild", "SystemOnly",
     "This event context is used when notifying an object that a child is about to be deleted"},
    {"CopySubObject", "SystemOnly", ""},
    {"CompareSubObject", "SystemOnly", ""},
    {"EvaluateSubObjIndex", "SystemOnly", ""},
    {"CalculateHash", "SystemOnly", ""},
    {"GetOzmSubObjTypeDescription", "SystemOnly", ""},
    {"NotifyChange", "ProxyLib",
     "This event context is used when notifying an object that one or more of it's persistent parameters "
     "have "
     "changed"},
    {"InvalidateProxyLibCachedSubObjects", "ProxyLib",
     "This event context is used to invalidate proxy library cached sub-objects"},
    {"NotifyChangeParent", "SystemOnly",
     "This event context is used when notifying an object that it has changed parent"},
    {"Invalidate", "ProxyLib", "This event context is used when triggering invalidate events on an object"},
    {"NotifyThreadDeleted", "SystemOnly", ""},
};

// Events whose contexts are plain "OzmEC" objects.
const char *const c_aszBaseContextCoreEvents[] = {"SubObjFunctionCall", "EvaluateProxy"};
const char *const c_aszTextEvents[] = {"ReadASCII", "WriteASCII", "IsAtomic"};

void TypeName(char (&aBuffer)[256], const char *szEvent)
{
  const int n = snprintf(aBuffer, sizeof(aBuffer), "OzmEC%s", szEvent);
  OZM_ASSERT(n > 0 && (size_t)n < sizeof(aBuffer), c_szSource);
}

uint16_t ECTypeID()
{
  return OzmObjType_FindIDByName("OzmEC", 0);
}

void ReservePlaceholders(OzmObjModelRegistry &rRegistry)
{
  rRegistry.nTypeCount = 1;
  rRegistry.aTypeInUse[0] = 1;
  Access::SetTypeID(rRegistry.aTypes[0], 0);
  rRegistry.aTypes[0].SetName("OZMOBJTYPE_NONE");
  OzmObjType_GetBaseIDArray(); // made before any reader can ask for kinds
  rRegistry.nEventCount = 1;
  rRegistry.aEventInUse[0] = 1;
  rRegistry.aEvents[0].sName.Assign("OZMEVENTTYPE_NONE");
}

// The event-context base type and its category. Context types take the base's interface list, from
// which the stand-alone serialization entry of "OzmObj" is removed.
void RegisterECBase()
{
  OzmObjModel_RegisterOzmObjCategory(
      "OzmEC", "Event context",
      "Kavra event context, i.e. an object which is used as a context for one or more specific event types");
  const uint16_t uEC =
      OzmObjType_Register("OzmEC", "OzmObj", c_uSizeOfEC, "Event context", "Event contexts",
                          "This is the base class for all event context objects", "Abstract", nullptr);
  OzmObjType_GetObjType(uEC)->RemoveImplementedInterface("IStandAloneSerializableObject");
}

// A context class with a type of its own: the type, then the event with its relay twin.
void RegisterOwnContextEvent(const CoreEvent_s &rEvent)
{
  char aType[256];
  TypeName(aType, rEvent.szEvent);
  const uint16_t uEC = ECTypeID();
  const uint16_t uType = OzmObjType_RegisterWithBaseID(aType, uEC, c_uSizeOfCoreEC, aType, aType,
                                                       rEvent.szDescription, rEvent.szCategory, nullptr);
  OzmObjType_GetObjType(uType)->SetChangeParent(OzmObjType_GetObjType(uEC)->GetChangeParent() ? 1 : 0);
  OzmEventType_Register(rEvent.szEvent, uType, 0);
}

// A context class that uses "OzmEC" itself.
void RegisterBaseContextEvent(const char *szEvent)
{
  OzmObjType_c *pEC = OzmObjType_GetObjType(ECTypeID());
  pEC->SetChangeParent(OzmObjType_GetObjType(OzmObjType_GetRootTypeID())->GetChangeParent() ? 1 : 0);
  OzmEventType_Register(szEvent, pEC->GetTypeID(), 0);
}

void OnECEndCreate(OzmObj_c *, OzmEC_c *) {}

void RegisterCoreEvents()
{
  OzmObjModel_SetSystemOnlyCategory(OzmObjModel_RegisterOzmObjCategory(
      "SystemOnly", "SystemOnly", "Objects that are not exposed in the API"));
  OzmEventType_RegisterWithContext("Alloc", c_uSizeOfECAlloc, nullptr);
  for (const CoreEvent_s &rEvent : c_aCoreEvents)
    RegisterOwnContextEvent(rEvent);
  for (const char *szEvent : c_aszBaseContextCoreEvents)
    RegisterBaseContextEvent(szEvent);
  OzmObjType_SetEventHandlerByTypeName("OzmEC", "EndCreate", &OnECEndCreate, 0);
}

void RegisterTextEvents()
{
  OzmEventType_RegisterWithBaseContext("IsSnapshot");
  for (const char *szEvent : c_aszTextEvents)
    RegisterBaseContextEvent(szEvent);
}

// What is gone already is passed over: shutting down does not depend on what was removed before.
void UnregisterEvent(const char *szEvent)
{
  uint16_t uEvent = OzmEventType_FindIDByName(szEvent, 1);
  if (uEvent) OzmEventType_Unregister(&uEvent);
}

// Unregisters a context class: its own type (not "OzmEC"), then the event with its twin.
void UnregisterContextEvent(const char *szEvent)
{
  char aType[256];
  TypeName(aType, szEvent);
  uint16_t uType = OzmObjType_FindIDByName(aType, 1);
  if (uType && OzmObjType_GetObjType(uType)) OzmObjType_Unregister(&uType, 0);
  UnregisterEvent(szEvent);
}

void UnregisterTextEvents()
{
  UnregisterContextEvent("IsAtomic");
  UnregisterContextEvent("ReadASCII");
  UnregisterContextEvent("WriteASCII");
  UnregisterEvent("IsSnapshot");
}

void UnregisterCoreEvents()
{
  UnregisterContextEvent("EvaluateProxy");
  UnregisterContextEvent("SubObjFunctionCall");
  UnregisterEvent("Alloc"); // takes its generated context type along
  static const char *const c_aszOrder[] = {"EndCreate",
                                           "PrepareDelete",
                                           "BeginDelete",
                                           "EndDelete",
                                           "UpdateInternalDataWhileEditMode",
                                           "UpdateInternalData",
                                           "Run",
                                           "Validate",
                                           "NewChild",
                                           "DeleteChild",
                                           "CopySubObject",
                                           "CompareSubObject",
                                           "EvaluateSubObjIndex",
                                           "CalculateHash",
                                           "GetOzmSubObjTypeDescription",
                                           "NotifyChange",
                                           "InvalidateProxyLibCachedSubObjects",
                                           "NotifyChangeParent",
                                           "Invalidate",
                                           "NotifyThreadDeleted"};
  for (const char *szEvent : c_aszOrder)
    UnregisterContextEvent(szEvent);
}

} // namespace

OzmObjModelRegistry::OzmObjModelRegistry()
{
  // Object ids above 1,000,000; the ids below are fixed ids of the engine's own objects.
  do
    nNextUniqueObjID = (int64_t)(OzmVFS_GenerateRandomID() & 0x7FFFFFFFFFFFFFFFull);
  while (nNextUniqueObjID <= 1000000);
}

OzmObjModelRegistry::~OzmObjModelRegistry()
{
  for (OzmEventHandlerList_s **pRow : apDispatchCache) {
    if (!pRow) continue;
    for (int32_t i = 0; i < OZMOBJTYPE_CAPACITY; ++i)
      OzmMem_FreeFn(pRow[i]);
    OzmMem_FreeFn(pRow);
  }
}

OzmObjModelRegistry *OzmObjModel_GetRegistry()
{
  return g_pRegistry;
}

OzmObjModelRegistry &OzmObjModel_Registry()
{
  if (!g_pRegistry) [[unlikely]]
    OZM_ERROR(c_szSource, "The object model is not initialised");
  return *g_pRegistry;
}

bool OzmObjModel_IsAlive()
{
  return g_pRegistry && g_pRegistry->isAlive;
}

int32_t OzmObjModel_GetGeneration()
{
  return g_pRegistry ? g_pRegistry->nGeneration : 0;
}

void OzmObjModel_IncrementGeneration()
{
  ++OzmObjModel_Registry().nGeneration;
}

void OzmObjTypeTable_Init()
{
  if (g_pRegistry) OZM_ERROR(c_szSource, "OzmObjTypeTable_Init: the object model is already initialised");
  // Names and bases of an earlier run must not answer for this one.
  OzmObjType_DestroyNameMap();
  OzmObjType_FreeBaseIDArray();
  g_pRegistry = new OzmObjModelRegistry;
  OzmObjModelRegistry &rRegistry = *g_pRegistry;
  rRegistry.isAlive = 1;
  ReservePlaceholders(rRegistry);

  OzmObjModel_RegisterOzmObjCategory("", "", "");
  OzmObjModel_RegisterOzmObjCategory("Abstract", "Abstract",
                                     "Abstract base classes. Can not be instantiated.");
  OzmObjModel_RegisterOzmObjCategory("ProxyLib", "ProxyLib",
                                     "Objects that should be output to the proxy library, but should not be "
                                     "visible in GUI or documentation.");

  rRegistry.uSubObjectTypeID = OzmObjType_RegisterWithBaseID(
      "OzmSubObject", 0, 0, "<OzmSubObj>", "<OzmSubObjs>", "<System object type>", nullptr, nullptr);
  rRegistry.uObjTypeID = OzmObjType_Register("OzmObj", "OzmSubObject", c_uSizeOfObj, "<OzmObj>", "<OzmObjs>",
                                             "<System object type>", nullptr, nullptr);
  OzmObjTypeImplementedInterface_c oSerializable;
  oSerializable.sInterfaceName.Assign("IStandAloneSerializableObject");
  oSerializable.sFamily.Assign("ISerializable");
  OzmObjType_GetObjType(rRegistry.uObjTypeID)->AddImplementedInterface(oSerializable);

  OzmObjModel_RegisterStandardSubObjCategories();

  OzmObjType_Register("OzmObjType", "OzmSubObject", 2, "<OzmObjType>", "<OzmObjTypes>",
                      "<System object type>", nullptr, nullptr);
  OzmObjType_Register("OzmEventType", "OzmSubObject", 2, "<OzmEventType>", "<OzmEventTypes>",
                      "<System event type>", nullptr, nullptr);
  OzmObjType_Register("void", "OzmSubObject", 0, "void", "void", "<System object type>", nullptr, nullptr);

  RegisterECBase();
  RegisterCoreEvents();
  RegisterTextEvents();
}

void OzmObjTypeTable_DeInit()
{
  OzmObjModelRegistry &rRegistry = OzmObjModel_Registry();
  UnregisterTextEvents();
  UnregisterCoreEvents();
  const uint16_t aBuiltIn[] = {OZMOBJTYPE_EVENTTYPE, OZMOBJTYPE_OBJTYPE, OZMOBJTYPE_VOID,
                               rRegistry.uSubObjectTypeID, rRegistry.uObjTypeID};
  for (uint16_t uID : aBuiltIn)
    if (uID && rRegistry.aTypeInUse[uID]) OzmObjType_Unregister(&uID, 0);
  for (int32_t i = rRegistry.nTypeCount - 1; i >= 1; --i)
    if (rRegistry.aTypeInUse[i]) {
      uint16_t uID = (uint16_t)i;
      OzmObjType_Unregister(&uID, 0);
    }
  rRegistry.aTypeInUse[0] = 0;
  rRegistry.lcOzmSubObjCategory.Clear();
  rRegistry.lcOzmObjCategory.Clear();
  rRegistry.isAlive = 0;
  delete g_pRegistry;
  g_pRegistry = nullptr;
  OzmObjType_DestroyNameMap();
  OzmObjType_FreeBaseIDArray();
}

bool OzmObjTypeTable_MarkEventDefined(uint16_t uType, uint16_t uEvent)
{
  OzmObjModelRegistry &rRegistry = OzmObjModel_Registry();
  OZM_ASSERT(uType < OZMOBJTYPE_CAPACITY && uEvent < OZMEVENTTYPE_CAPACITY, c_szSource);
  const int64_t nBit = (int64_t)uEvent * OZMOBJTYPE_CAPACITY + uType;
  uint64_t &rWord = rRegistry.aHandlerDefined[nBit >> 6];
  const uint64_t uMask = 1ull << (nBit & 63);
  const bool isNew = (rWord & uMask) == 0;
  rWord |= uMask;
  return isNew;
}

bool OzmObjTypeTable_IsEventDefined(uint16_t uType, uint16_t uEvent)
{
  const OzmObjModelRegistry *pRegistry = g_pRegistry;
  if (!pRegistry || uType >= OZMOBJTYPE_CAPACITY || uEvent >= OZMEVENTTYPE_CAPACITY) return false;
  const int64_t nBit = (int64_t)uEvent * OZMOBJTYPE_CAPACITY + uType;
  return (pRegistry->aHandlerDefined[nBit >> 6] >> (nBit & 63)) & 1;
}

void OzmObjTypeTable_SetThreadsStopped(int32_t isStopped)
{
  g_isThreadsStopped = isStopped;
}

int32_t OzmObjTypeTable_AreThreadsStopped()
{
  return g_isThreadsStopped;
}
