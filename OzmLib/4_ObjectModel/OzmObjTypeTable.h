#pragma once
// The object-model registry record: the type table, the event table, both category lists, the
// handler slots per (type, event), the generation counter and the next unique object id. It exists
// once per process, from OzmObjTypeTable_Init to OzmObjTypeTable_DeInit; its tables have fixed
// capacities and are allocated whole, so records never move. Exceeding a capacity is fatal.
//
// The start-up registers, in this fixed order (the ids are relied on everywhere): type 0
// "OZMOBJTYPE_NONE" and event 0 "OZMEVENTTYPE_NONE"; the object categories "", "Abstract",
// "ProxyLib"; "OzmSubObject" (1) and "OzmObj" (2); the sixteen sub-object categories; "OzmObjType"
// (3), "OzmEventType" (4), "void" (5); the event-context base "OzmEC" with its category; the core
// events with their context types; the text events.

#include <cstdint>

#include "3_Collections/OzmBucketList.h"
#include "3_Collections/OzmGrowingList.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjCategory.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

struct OzmObjModelRegistry
{
  OzmObjModelRegistry();
  ~OzmObjModelRegistry();
  OzmObjModelRegistry(const OzmObjModelRegistry &) = delete;
  OzmObjModelRegistry &operator=(const OzmObjModelRegistry &) = delete;

  int32_t isAlive = 0;
  // Random, above 1,000,000; object ids are taken from it by one atomic step. On a cache line of its own:
  // every thread that creates objects writes it, and the tables next to it are read on every event.
  alignas(64) int64_t nNextUniqueObjID = 0;
  char aNextIDPadding[64 - sizeof(int64_t)] = {};
  uint8_t aEventPropagated[OZMEVENTTYPE_CAPACITY] = {}; // 0: the event's inherited slots are stale
  uint16_t uSubObjectTypeID = 0;                        // "OzmSubObject"
  uint16_t uObjTypeID = 0;                              // "OzmObj"
  uint8_t aTypeInUse[OZMOBJTYPE_CAPACITY] = {};
  OzmObjType_c aTypes[OZMOBJTYPE_CAPACITY];
  const char *szTypeTableName = "OzmObjType";
  int32_t nTypeCount = 0; // ids handed out; never decreases
  uint8_t aEventInUse[OZMEVENTTYPE_CAPACITY] = {};
  OzmEventType_c aEvents[OZMEVENTTYPE_CAPACITY];
  const char *szEventTableName = "OzmEventType";
  int32_t nEventCount = 0;
  uint16_t uAllocEventID = 0; // "Alloc", the event of every context type's allocator
  OzmGrowingList_tc<OzmSubObjCategory_c> lcOzmSubObjCategory{"_lcOzmSubObjCategory"};
  OzmGrowingList_tc<OzmObjCategory_c> lcOzmObjCategory{"_lcOzmObjCategory"};
  int32_t nAbstractCategory = -1;
  int32_t nSystemOnlyCategory = -1;
  uint16_t aHandlerSlots[OZMOBJTYPE_CAPACITY][OZMEVENTTYPE_CAPACITY] = {};
  int32_t nGeneration = 0; // raised by every change that caches of the registry depend on
  // Bit event x 3300 + type: the type set its own handler for the event (a null one too).
  uint64_t aHandlerDefined[((int64_t)OZMOBJTYPE_CAPACITY * OZMEVENTTYPE_CAPACITY + 63) / 64] = {};
  // Every member descriptor; elements never move.
  OzmBucketList_tc<OzmSubObjType_c, 256, 0> lcSubObjStore{"OzmSubObjType_c store"};
  // Dispatch cache rows, one per event (OZMOBJTYPE_CAPACITY list pointers), made on first use.
  OzmEventHandlerList_s **apDispatchCache[OZMEVENTTYPE_CAPACITY] = {};
};

// The registry, or null before the start-up and after the shut-down.
extern OzmObjModelRegistry *g_pOzmObjModelRegistry;
inline OzmObjModelRegistry *OzmObjModel_GetRegistry()
{
  return g_pOzmObjModelRegistry;
}
// The registry; fatal when the object model is not initialised.
OzmObjModelRegistry &OzmObjModel_Registry();

// Start-up and shut-down of the object model (base library initialisation). Init on a live registry
// is fatal.
void OzmObjTypeTable_Init();
void OzmObjTypeTable_DeInit();
inline void OzmObjModel_Init()
{
  OzmObjTypeTable_Init();
}
inline void OzmObjModel_DeInit()
{
  OzmObjTypeTable_DeInit();
}
bool OzmObjModel_IsAlive();
// Read by the caches of every thread; a registration may raise it while they run.
inline int32_t OzmObjModel_GetGeneration()
{
  const OzmObjModelRegistry *pRegistry = g_pOzmObjModelRegistry;
  return pRegistry ? __atomic_load_n(&pRegistry->nGeneration, __ATOMIC_RELAXED) : 0;
}
void OzmObjModel_IncrementGeneration();

// Own-handler bits. Mark answers true when the bit was clear.
bool OzmObjTypeTable_MarkEventDefined(uint16_t uType, uint16_t uEvent);
bool OzmObjTypeTable_IsEventDefined(uint16_t uType, uint16_t uEvent);

// Engine-threads-stopped flag (1 at load): the engine's start-up clears it before it starts threads.
void OzmObjTypeTable_SetThreadsStopped(int32_t isStopped);
int32_t OzmObjTypeTable_AreThreadsStopped();

// The registry's own view of the type records.
struct OzmObjTypeRegistryAccess
{
  static void SetTypeID(OzmObjType_c &rType, uint16_t uID) { rType.m_uTypeID = uID; }
  static void SetCategoryIndex(OzmObjType_c &rType, int32_t nIndex) { rType.m_nCategory = nIndex; }
  static OzmGrowingList_tc<OzmSubObjType_c *> &SubObjs(OzmObjType_c &rType)
  {
    return rType.m_lcOzmSubObjType;
  }
  static OzmGrowingList_tc<OzmSubObjAlias_c> &SubObjAliases(OzmObjType_c &rType)
  {
    return rType.m_lcSubObjAlias;
  }
  static OzmPropertyDescriptorHash_c &PropertyHash(OzmObjType_c &rType) { return rType.m_oPropertyHash; }
  static OzmGrowingList_tc<OzmPublishedEvent_c> &PublishedEvents(OzmObjType_c &rType)
  {
    return rType.m_lcPublishedEvents;
  }
  static OzmGrowingList_tc<OzmObjTypeImplementedInterface_c> &Interfaces(OzmObjType_c &rType)
  {
    return rType.m_lcImplementedInterfaces;
  }
  static OzmGrowingList_tc<OzmBasicString_c> &Aliases(OzmObjType_c &rType) { return rType.m_lcAlias; }
};
