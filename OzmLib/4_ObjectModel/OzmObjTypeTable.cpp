#include "4_ObjectModel/OzmObjTypeTable.h"

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmMem.h"
#include "2_Misc/OzmSystem.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjFunctions.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmEnumValueLayer.h"
#include "4_ObjectModel/OzmQueryResponse.h"
#include "4_ObjectModel/OzmSubObjectHandlers.h"

static const char *const c_szSource = "4_ObjectModel\\OzmObjTypeTable";

using Access = OzmObjTypeRegistryAccess;

OzmObjModelRegistry *g_pOzmObjModelRegistry = nullptr;

namespace {

int32_t g_nNextGeneration = 0; // the generation the next registry starts from
int32_t g_isThreadsStopped = 1;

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

OzmObjModelRegistry &OzmObjModel_Registry()
{
  if (!g_pOzmObjModelRegistry) [[unlikely]]
    OZM_ERROR(c_szSource, "The object model is not initialised");
  return *g_pOzmObjModelRegistry;
}

bool OzmObjModel_IsAlive()
{
  return g_pOzmObjModelRegistry && g_pOzmObjModelRegistry->isAlive;
}

void OzmObjModel_IncrementGeneration()
{
  __atomic_fetch_add(&OzmObjModel_Registry().nGeneration, 1, __ATOMIC_RELAXED);
}

void OzmObjTypeTable_Init()
{
  if (g_pOzmObjModelRegistry) OZM_ERROR(c_szSource, "OzmObjTypeTable_Init: the object model is already initialised");
  // Names and bases of an earlier run must not answer for this one.
  OzmObjType_DestroyNameMap();
  OzmObjType_FreeBaseIDArray();
  OzmObjType_ResetEnumValueCache();
  g_pOzmObjModelRegistry = new OzmObjModelRegistry;
  OzmObjModelRegistry &rRegistry = *g_pOzmObjModelRegistry;
  // Generations go on from the last registry's: a cache stamped under an earlier registry (which may have
  // had the same address) never passes for current.
  rRegistry.nGeneration = g_nNextGeneration;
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
  rRegistry.uObjTypeID = OzmObjType_Register("OzmObj", "OzmSubObject", (uint32_t)sizeof(OzmObj_c), "<OzmObj>",
                                             "<OzmObjs>", "<System object type>", nullptr, nullptr);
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

  OzmEC_RegisterType();
  OzmObjModel_RegisterCoreEvents();
  OzmObjType_SetEventHandlerByID(rRegistry.uObjTypeID, OzmECAlloc_c::GetEventType(), &OzmObj_c::Alloc);
  OzmObjStore_RegisterEvents();
  OzmSubObject_InstallDefaultHandlers();
  OzmEnumValueLayer_Install();
}

void OzmObjTypeTable_DeInit()
{
  OzmObjModelRegistry &rRegistry = OzmObjModel_Registry();
  // Objects still in the calling thread's table go while the events of their deletion exist; the type-wide
  // unregistration below would reach them only after those events.
  if (rRegistry.uObjTypeID) OzmObj_DeleteAllOfType(rRegistry.uObjTypeID, true, 1);
  OzmEnumValueLayer_Remove();
  // Descriptor sets that the shut-down of their layers left behind would outlive their types.
  OzmObjFunctions_UnregisterAll();
  OzmQueryResponse_DeleteAll();
  OzmObjType_ResetEnumValueCache();
  OzmObjStore_UnregisterEvents();
  OzmObjModel_UnregisterCoreEvents();
  OzmEC_UnregisterType();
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
  g_nNextGeneration = __atomic_load_n(&g_pOzmObjModelRegistry->nGeneration, __ATOMIC_RELAXED) + 1;
  delete g_pOzmObjModelRegistry;
  g_pOzmObjModelRegistry = nullptr;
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
  const OzmObjModelRegistry *pRegistry = g_pOzmObjModelRegistry;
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
