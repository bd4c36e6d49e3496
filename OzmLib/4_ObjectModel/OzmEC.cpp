#include "4_ObjectModel/OzmEC.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "1_AtomicTypes/OzmASCII.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmMem.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObjCategory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

// Member offsets of engine classes: single inheritance without virtual bases, laid out predictably.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

static const char *const c_szSource = "4_ObjectModel\\OzmEC";

// ---------------------------------------------------------------------------------------------------
// OzmEC_c

OzmEC_c::OzmEC_c()
{
  SetOzmObjType(s_uTypeID);
  uFlags = OZMOBJ_UNMANAGED;
}

OzmEC_c::OzmEC_c(const OzmEC_c &rOther)
    : OzmObj_c(rOther), isEventHandled(rOther.isEventHandled), isPostCopy(rOther.isPostCopy),
      isInWorkerHandoff(rOther.isInWorkerHandoff), isCausedProxyLibError(rOther.isCausedProxyLibError),
      eOriginalEventType(rOther.eOriginalEventType), gOriginalTarget(rOther.gOriginalTarget),
      gCurrentTarget(rOther.gCurrentTarget), gNonPropagatedTarget(rOther.gNonPropagatedTarget),
      nRelayLevel(rOther.nRelayLevel), PropertyDescriptor(rOther.PropertyDescriptor),
      pcSubObjOwner(rOther.pcSubObjOwner), nKeepCount(rOther.nKeepCount)
{}

void OzmEC_c::TriggerOnTarget(OzmEC_c *pContext, OzmObj_c *pObj, int32_t isNotify)
{
  if (!pObj) return;
  OZM_ASSERT(pContext, c_szSource);
  pContext->gCurrentTarget.Set(-1, pObj->oSelf);
  if (pContext->gNonPropagatedTarget.nObjID == -1) pContext->gNonPropagatedTarget = pContext->gCurrentTarget;
  OzmObj_TriggerEvent(pObj, pContext->eOriginalEventType, pContext, isNotify);
}

void OzmEC_c::TriggerOnObjID(OzmEC_c *pContext, int64_t nObjID, int32_t isNotify)
{
  if (OzmObj_c *pObj = OzmObj_GetOzmObjByID(nObjID)) TriggerOnTarget(pContext, pObj, isNotify);
}

void OzmEC_c::Retrigger(OzmEC_c *pContext, int32_t isNotify)
{
  OzmObj_c *pObj = OzmObj_GetOzmObjByID(pContext->gCurrentTarget.nObjID);
  if (!pObj) return;
  uint16_t uEvent = pContext->eOriginalEventType;
  if (pContext->nRelayLevel != 0) uEvent = OzmEventType_GetRelayEventType(uEvent);
  OzmObj_TriggerEvent(pObj, uEvent, pContext, isNotify);
}

// The thread's time budget belongs to the thread inbox; without one it is never used up.
int32_t OzmEC_c::RetriggerUnlessWaiting(OzmEC_c *pContext, int32_t isNotify)
{
  Retrigger(pContext, isNotify);
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// Context blocks

namespace {

constexpr bool c_isPooled = !c_isOzmMemSanitized;

constexpr std::size_t c_uGrain = 16;
constexpr int32_t c_nSizeClasses = 64;      // blocks up to 1 KiB; larger contexts use the heap directly
constexpr int32_t c_nBatch = 64;            // blocks a thread trades with the shared pool at a time
constexpr int32_t c_nSharedBatchLimit = 64; // per size; batches beyond go back to the heap
// Contexts are made on one thread and used and deleted on another at the same time as their neighbours:
// every block starts a cache line and ends on one, so no two contexts share a line.
constexpr std::align_val_t c_eBlockAlign{64};

std::size_t BlockBytes(std::size_t uSize)
{
  return (uSize + 63) & ~(std::size_t)63;
}

// A free block links the next one of its batch; the first block of a batch links the next batch.
struct FreeBlock_s
{
  FreeBlock_s *pNext;
  FreeBlock_s *pNextBatch;
  int32_t nCount; // of the batch, on its first block
};

struct Batch_s
{
  FreeBlock_s *pHead;
  int32_t nCount;
};

struct SharedPool_s
{
  std::mutex oMutex;
  FreeBlock_s *apBatches[c_nSizeClasses] = {};
  int32_t anBatches[c_nSizeClasses] = {};
  std::atomic<int64_t> nHeld{0};
  std::atomic<int64_t> nShared{0};
};

// Never destroyed: threads that end after the static destructors still give their blocks back.
SharedPool_s &Shared()
{
  static SharedPool_s *s_pPool = new SharedPool_s;
  return *s_pPool;
}

// Per size an active batch and a full spare one: a thread goes to the shared pool at most once per
// c_nBatch contexts in either direction, however it alternates between making and deleting them.
struct ThreadCache_s
{
  Batch_s aActive[c_nSizeClasses];
  Batch_s aSpare[c_nSizeClasses];
  bool isArmed; // the thread's end gives the blocks back
  bool isEnded; // since then the heap serves the thread
};
thread_local ThreadCache_s t_oCache;

struct ThreadCacheFlusher_s
{
  ~ThreadCacheFlusher_s();
  volatile bool isTouched = false;
};
thread_local ThreadCacheFlusher_s t_oFlusher;

void FreeToHeap(FreeBlock_s *pHead)
{
  int64_t n = 0;
  while (pHead) {
    FreeBlock_s *pNext = pHead->pNext;
    ::operator delete(pHead, c_eBlockAlign);
    pHead = pNext;
    ++n;
  }
  Shared().nHeld.fetch_sub(n, std::memory_order_relaxed);
}

void GiveBatch(int32_t nClass, Batch_s &rBatch)
{
  if (!rBatch.pHead) return;
  SharedPool_s &rShared = Shared();
  {
    std::lock_guard<std::mutex> oLock(rShared.oMutex);
    if (rShared.anBatches[nClass] < c_nSharedBatchLimit) {
      rBatch.pHead->nCount = rBatch.nCount;
      rBatch.pHead->pNextBatch = rShared.apBatches[nClass];
      rShared.apBatches[nClass] = rBatch.pHead;
      ++rShared.anBatches[nClass];
      rShared.nShared.fetch_add(rBatch.nCount, std::memory_order_relaxed);
      rBatch = {};
      return;
    }
  }
  FreeToHeap(rBatch.pHead);
  rBatch = {};
}

bool TakeBatch(int32_t nClass, Batch_s &rBatch)
{
  SharedPool_s &rShared = Shared();
  std::lock_guard<std::mutex> oLock(rShared.oMutex);
  FreeBlock_s *pHead = rShared.apBatches[nClass];
  if (!pHead) return false;
  rShared.apBatches[nClass] = pHead->pNextBatch;
  --rShared.anBatches[nClass];
  rShared.nShared.fetch_sub(pHead->nCount, std::memory_order_relaxed);
  rBatch = {pHead, pHead->nCount};
  return true;
}

ThreadCacheFlusher_s::~ThreadCacheFlusher_s()
{
  ThreadCache_s &rCache = t_oCache;
  for (int32_t i = 0; i < c_nSizeClasses; ++i) {
    GiveBatch(i, rCache.aActive[i]);
    GiveBatch(i, rCache.aSpare[i]);
  }
  rCache.isEnded = true;
}

void Arm(ThreadCache_s &rCache)
{
  t_oFlusher.isTouched = true; // registers the flusher's destructor for the thread's end
  rCache.isArmed = true;
}

int32_t SizeClass(std::size_t uSize)
{
  return uSize ? (int32_t)std::min<std::size_t>((uSize - 1) / c_uGrain, c_nSizeClasses) : 0;
}

void *HeapBlock(int32_t nClass)
{
  void *p = ::operator new(BlockBytes((std::size_t)(nClass + 1) * c_uGrain), c_eBlockAlign);
  Shared().nHeld.fetch_add(1, std::memory_order_relaxed);
  return p;
}

void *PoolAlloc(std::size_t uSize)
{
  const int32_t nClass = SizeClass(uSize);
  if (!c_isPooled || nClass == c_nSizeClasses) return ::operator new(BlockBytes(uSize), c_eBlockAlign);
  ThreadCache_s &rCache = t_oCache;
  Batch_s &rActive = rCache.aActive[nClass];
  if (!rActive.pHead) [[unlikely]] {
    Batch_s &rSpare = rCache.aSpare[nClass];
    if (rSpare.pHead)
      std::swap(rActive, rSpare);
    else if (rCache.isEnded || !TakeBatch(nClass, rActive))
      return HeapBlock(nClass);
    if (!rCache.isArmed) Arm(rCache);
  }
  FreeBlock_s *p = rActive.pHead;
  rActive.pHead = p->pNext;
  --rActive.nCount;
  // Blocks come back from the threads that deleted their contexts: the next one is fetched for writing
  // while this one is constructed.
  if (const char *pNext = reinterpret_cast<const char *>(rActive.pHead))
    for (std::size_t uAt = 0; uAt < uSize; uAt += 64)
      __builtin_prefetch(pNext + uAt, 1);
  return p;
}

void PoolFree(void *pBlock, std::size_t uSize)
{
  if (!pBlock) return;
  const int32_t nClass = SizeClass(uSize);
  if (!c_isPooled || nClass == c_nSizeClasses) {
    ::operator delete(pBlock, c_eBlockAlign);
    return;
  }
  ThreadCache_s &rCache = t_oCache;
  FreeBlock_s *p = static_cast<FreeBlock_s *>(pBlock);
  if (rCache.isEnded) [[unlikely]] {
    p->pNext = nullptr;
    FreeToHeap(p);
    return;
  }
  if (!rCache.isArmed) [[unlikely]]
    Arm(rCache);
  Batch_s &rActive = rCache.aActive[nClass];
  if (rActive.nCount == c_nBatch) [[unlikely]] {
    Batch_s &rSpare = rCache.aSpare[nClass];
    GiveBatch(nClass, rSpare);
    rSpare = rActive;
    rActive = {};
  }
  p->pNext = rActive.pHead;
  rActive.pHead = p;
  ++rActive.nCount;
}

} // namespace

static_assert(sizeof(OzmEC_c) >= sizeof(FreeBlock_s));

void *OzmEC_c::operator new(std::size_t uSize)
{
  return PoolAlloc(uSize);
}

// Straight from the heap, in the pool's block size: the block joins the pool when the context is deleted.
void *OzmEC_c::operator new(std::size_t uSize, const std::nothrow_t &) noexcept
{
  const int32_t nClass = SizeClass(uSize);
  if (!c_isPooled || nClass == c_nSizeClasses)
    return ::operator new(BlockBytes(uSize), c_eBlockAlign, std::nothrow);
  void *p = ::operator new(BlockBytes((std::size_t)(nClass + 1) * c_uGrain), c_eBlockAlign, std::nothrow);
  if (p) Shared().nHeld.fetch_add(1, std::memory_order_relaxed);
  return p;
}

// The block came from the heap in the nothrow form above (the compiler cannot see that through it).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void OzmEC_c::operator delete(void *p, const std::nothrow_t &) noexcept
{
  if (!p) return;
  if (c_isPooled) Shared().nHeld.fetch_sub(1, std::memory_order_relaxed);
  ::operator delete(p, c_eBlockAlign, std::nothrow);
}
#pragma GCC diagnostic pop

void *OzmEC_c::operator new(std::size_t uSize, std::align_val_t eAlign)
{
  return ::operator new(uSize, eAlign);
}

void OzmEC_c::operator delete(void *p, std::size_t uSize) noexcept
{
  PoolFree(p, uSize);
}

void OzmEC_c::operator delete(void *p, std::size_t, std::align_val_t eAlign) noexcept
{
  ::operator delete(p, eAlign);
}

OzmECPoolStats_s OzmEC_GetPoolStats()
{
  OzmECPoolStats_s oStats;
  if (!c_isPooled) return oStats;
  SharedPool_s &rShared = Shared();
  oStats.nHeld = rShared.nHeld.load(std::memory_order_relaxed);
  oStats.nShared = rShared.nShared.load(std::memory_order_relaxed);
  const ThreadCache_s &rCache = t_oCache;
  for (int32_t i = 0; i < c_nSizeClasses; ++i)
    oStats.nThisThread += rCache.aActive[i].nCount + rCache.aSpare[i].nCount;
  return oStats;
}

// ---------------------------------------------------------------------------------------------------
// OzmECAlloc_c

OzmECAlloc_c::OzmECAlloc_c()
{
  SetOzmObjType(s_uTypeID);
  eOriginalEventType = s_uEventType;
  uFlags |= OZMOBJ_NOTIFY_ON_CREATE;
  SetSystemOnly(1);
}

void OzmECAlloc_c::Alloc(OzmObj_c *, OzmEC_c *pContext)
{
  OzmObj_StoreAllocated(pContext, new (std::nothrow) OzmECAlloc_c());
}

void OzmECAlloc_c::ResetForReuse()
{
  pCreatedObj = nullptr;
  uRequestedType = 0;
}

void OzmECAlloc_c::RegisterClass()
{
  s_uEventType =
      OzmEventType_RegisterWithContext("Alloc", (uint32_t)sizeof(OzmECAlloc_c), &OzmECAlloc_c::Alloc);
  s_uTypeID = OzmObjType_FindIDByName("OzmECAlloc", 0);
}

void OzmECAlloc_c::UnregisterClass()
{
  // The event takes its generated context type along.
  if (s_uEventType && OzmEventType_GetRecord(s_uEventType)) OzmEventType_Unregister(&s_uEventType);
  s_uEventType = 0;
  s_uTypeID = 0;
}

// ---------------------------------------------------------------------------------------------------
// Registration of context classes

void OzmEC_FillNames(OzmECRegistration_s &rNames, const char *szEvent)
{
  if (!szEvent) szEvent = "";
  const int nEvent = snprintf(rNames.aEventName, sizeof(rNames.aEventName), "%s", szEvent);
  if (nEvent < 0 || (size_t)nEvent >= sizeof(rNames.aEventName))
    OZM_ERROR(c_szSource, "event name too long: %s", szEvent);
  snprintf(rNames.aTypeName, sizeof(rNames.aTypeName), "OzmEC%s", rNames.aEventName);
}

uint16_t OzmEC_RegisterContextType(const char *szTypeName, const char *szBaseName, uint32_t uObjectSize,
                                   const char *szDisplayName, const char *szPluralDisplayName,
                                   const char *szDescription, const char *szCategory,
                                   OzmObjEventHandler_t pAlloc)
{
  const uint16_t uBase = OzmObjType_FindIDByName(szBaseName, 0);
  uint16_t uType = 0;
  if (!OzmASCII_IsEqual(szTypeName, "OzmEC")) {
    uType = OzmObjType_RegisterWithBaseID(szTypeName, uBase, uObjectSize, szDisplayName, szPluralDisplayName,
                                          szDescription, szCategory, nullptr);
    OzmObjType_SetEventHandlerByID(uType, OzmECAlloc_c::GetEventType(), pAlloc);
  } else
    uType = OzmObjType_FindIDByName("OzmEC", 0);
  OzmObjType_GetObjType(uType)->SetChangeParent(OzmObjType_GetObjType(uBase)->GetChangeParent() ? 1 : 0);
  return uType;
}

void OzmEC_UnregisterContextClass(uint16_t *pTypeID, uint16_t *pEventType)
{
  // What is gone already is passed over: shutting down does not depend on what was removed before.
  if (*pTypeID && *pTypeID != OzmEC_c::GetStaticOzmObjType() && OzmObjType_GetObjType(*pTypeID))
    OzmObjType_Unregister(pTypeID, 0);
  *pTypeID = 0;
  if (*pEventType && OzmEventType_GetRecord(*pEventType)) OzmEventType_Unregister(pEventType);
  *pEventType = 0;
}

bool OzmEC_AddPropertyIfKnown(const char *szOwnerType, const char *szValueType, int32_t nOffset,
                              const char *szInternalName, const char *szDisplayName,
                              const char *szDescription, int32_t nFlags, const char *szCategory,
                              OzmSubObjTypeContext_c *pContext)
{
  if (!OzmObj_FindRegisteredTypeID(szValueType)) return false;
  OzmObjType_AddSubObj(szOwnerType, szValueType, nOffset, szInternalName, szDisplayName, szDescription,
                       nFlags, szCategory, pContext, nullptr);
  return true;
}

// ---------------------------------------------------------------------------------------------------
// The base type and the base library's context classes

void OzmEC_RegisterType()
{
  OzmObjModel_RegisterOzmObjCategory(
      "OzmEC", "Event context",
      "Kavra event context, i.e. an object which is used as a context for one or more specific event types");
  const uint16_t uEC =
      OzmObjType_Register("OzmEC", "OzmObj", (uint32_t)sizeof(OzmEC_c), "Event context", "Event contexts",
                          "This is the base class for all event context objects", "Abstract", nullptr);
  *OzmEC_c::GetStaticOzmObjTypeSlot() = uEC;
  // Context types take this shortened list: no event context reports stand-alone serialization.
  OzmObjType_GetObjType(uEC)->RemoveImplementedInterface("IStandAloneSerializableObject");
}

void OzmEC_RegisterProperties()
{
  OzmObjType_AddSubObj("OzmECUpdateInternalData", "BOOL",
                       (int32_t)offsetof(OzmECUpdateInternalData_c, isFullUpdate), "isFullUpdate",
                       "Full update",
                       "This property determines whether the receiver of the event should perform a full "
                       "update or not. When true, "
                       "the receiver should consider all data that it is dependent on as invalidated.",
                       0, "Parameters", nullptr, nullptr);
  struct Property_s
  {
    const char *szValueType;
    int32_t nOffset;
    const char *szName;
    const char *szDisplayName;
    int32_t nFlags;
    const char *szCategory;
    const char *szDescription;
  };
  const Property_s aProperties[] = {
      {"OzmEventType", (int32_t)offsetof(OzmEC_c, eOriginalEventType), "eOriginalEventType",
       "Original event type", 1, "Parameters",
       "This read-only parameter contains the event type that was originally triggered, e.g. "
       "UpdateInternalData."},
      {"OzmFullObjID", (int32_t)offsetof(OzmEC_c, gCurrentTarget), "gCurrentTarget", "Current target", 0,
       "Parameters",
       "This read-only parameter contains the thread/object ID of the thread containing the current target "
       "object"},
      {"OzmFullObjID", (int32_t)offsetof(OzmEC_c, gOriginalTarget), "gOriginalTarget", "Original target", 0,
       "Parameters",
       "This read-only parameter contains the thread/object ID of the thread containing the original target "
       "object"},
      {"OzmFullObjID", (int32_t)offsetof(OzmEC_c, gNonPropagatedTarget), "gNonPropagatedTarget",
       "Non-propagated Original target", 0, "Parameters",
       "This read-only parameter contains the thread/object ID of the thread containing the original target "
       "object before the event was propagated to a parent object"},
      {"N32", (int32_t)offsetof(OzmEC_c, nRelayLevel), "nRelayLevel", "Relay level", 1, "Parameters",
       "This read-only parameter describes the number of times that the event has been relayed before "
       "reaching "
       "the current target object. The normal value is zero (event has not been relayed); a value of one "
       "means "
       "that the original event has been relayed to another object. Higher values are more exotic and "
       "corresponds "
       "to multi-level relays - this can only come about when some object is subscribing to events that "
       "another "
       "object is subscribing to (and, possibly, on and on)."},
      {"BOOL", (int32_t)offsetof(OzmEC_c, isEventHandled), "isEventHandled", "Is event handled", 0,
       "Parameters",
       "This property is used to stop propagation of events when they have already been handled."},
      {"N64", (int32_t)offsetof(OzmEC_c, PropertyDescriptor), "PropertyDescriptor", "PropertyDescriptor", 256,
       "Data", "PropertyDescriptor"},
      {"BOOL", (int32_t)offsetof(OzmEC_c, isCausedProxyLibError), "isCausedProxyLibError",
       "Is caused proxy-lib error", 0, "Parameters",
       "This property is used to indicate that raising an event in the proxy-lib resulted in an error"},
  };
  for (const Property_s &r : aProperties)
    OzmObjType_AddSubObj("OzmEC", r.szValueType, r.nOffset, r.szName, r.szDisplayName, r.szDescription,
                         r.nFlags, r.szCategory, nullptr, nullptr);
}

void OzmEC_UnregisterType()
{
  uint16_t *pType = OzmEC_c::GetStaticOzmObjTypeSlot();
  if (*pType && OzmObjType_GetObjType(*pType)) OzmObjType_Unregister(pType, 0);
  *pType = 0;
}

void OzmECTwoWay_c::RegisterProperties()
{
  OzmObjType_AddSubObj(GetTypeName(), "OzmFullObjID", (int32_t)offsetof(OzmECTwoWay_c, gReplyTo), "gReplyTo",
                       "Event Reply Target",
                       "This property specifies which object is to receive the reply event when the original "
                       "request has completed.",
                       0, "Parameters", nullptr, nullptr);
}

// Only the object-id halves of the two full ids are published.
template <typename EC> static void RegisterIDChangeProperties()
{
  OzmObjType_AddSubObj(EC::GetTypeName(), "N64",
                       (int32_t)(offsetof(EC, gOldID) + offsetof(OzmFullObjID_g, nObjID)), "oOriginalHandle",
                       "Original Object ID", "Original Object ID", 0, "Parameters", nullptr, nullptr);
  OzmObjType_AddSubObj(EC::GetTypeName(), "N64",
                       (int32_t)(offsetof(EC, gNewID) + offsetof(OzmFullObjID_g, nObjID)), "oNewHandle",
                       "New Object ID", "New Object ID", 0, "Parameters", nullptr, nullptr);
}

void OzmECNotifyOzmObjIDWillChange_c::RegisterProperties()
{
  RegisterIDChangeProperties<OzmECNotifyOzmObjIDWillChange_c>();
}

void OzmECNotifyOzmObjIDHasChanged_c::RegisterProperties()
{
  RegisterIDChangeProperties<OzmECNotifyOzmObjIDHasChanged_c>();
}

void OzmECTwoWay_RegisterClass()
{
  OzmECTwoWay_c::RegisterClass("TwoWay", "");
}

void OzmECNotifyOzmObjIDChange_RegisterClasses()
{
  OzmECNotifyOzmObjIDWillChange_c::RegisterClass("NotifyOzmObjIDWillChange", "");
  OzmECNotifyOzmObjIDHasChanged_c::RegisterClass(
      "NotifyOzmObjIDHasChanged",
      "This event context is used when triggering notifications that object IDs have changed");
}

void OzmEC_RegisterBaseClasses()
{
  OzmECTwoWay_RegisterClass();
  OzmECNotifyOzmObjIDChange_RegisterClasses();
}

void OzmEC_UnregisterBaseClasses()
{
  OzmECNotifyOzmObjIDHasChanged_c::UnregisterClass();
  OzmECNotifyOzmObjIDWillChange_c::UnregisterClass();
  OzmECTwoWay_c::UnregisterClass();
}
