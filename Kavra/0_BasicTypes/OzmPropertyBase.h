#pragma once
// The property base: the abstract base of every property and every shape. Its bulk data is divided into
// parts (nPartCount); each part is produced from the object's inputs by its class's produce handler, or
// edited directly (a "direct" object). The data itself lives in the shape data cache, one registered entry
// per (object, part); the property base tells the cache what it wants (part count, memory cache policy,
// contents hash) and mirrors the cache's state in read-only members.
//
// The contents hash identifies the data the object should have now (0: no data). The object's class
// computes it in its "CalculateContentsHash" handler; a new hash makes the data stale, tells the cache and
// the subscribers ("ContentsHashChanged"), and the cache produces at once under a keep-updated policy,
// else on request, on a touch or when access mode is entered.
//
// Invariants: isCachedInMemory is (cached-data hash != 0), isValidInMemory is (cached-data hash ==
// uCurrentContentsHash), isValidOnDisk is (uContentsHashOnDisk == uCurrentContentsHash). A direct object
// always shows its data as cached, valid and complete.
//
// All operations run on the object's thread; re-entry on that thread is handled by three guards (update
// step, contents hash, part count). The virtual operations keep their order.

#include <cstdint>

#include "0_BasicTypes/OzmDataFlowObject.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmStrongObjRef.h"

class OzmPropertyBaseSnapshot;

// Every part costs a registered cache entry whether it ever holds data or not, and part counts come from
// outside (object text, plug-ins): a count above this is refused.
inline constexpr int32_t kOzmPropertyBase_MaxPartCount = 65536;

class OzmPropertyBase_c : public OzmObj_tc<OzmPropertyBase_c, OzmDataFlowObject_c>
{
public:
  OzmPropertyBase_c();
  ~OzmPropertyBase_c() override;

  // --- Operations of OzmObj_c ------------------------------------------------------------------------
  IOzmObj *OnEnterAccessMode(bool isEnsureInMemory, OzmObjEnteredList_t *pEntered) override;
  void OnExitAccessMode() override;
  void OnEnsureSubObject(const Ozm::KavraLib::IPropertyDescriptor *pDescriptor) override;
  void DropSubscriptions() override;
  void RefreshSubscriptions() override;
  // A clone never shares the disk cache of its original.
  void OnCloned(OzmObj_c *pRoot) override;

  // --- Operations of OzmPropertyBase_c, in their order -----------------------------------------------------
  virtual void GetDataFileExtension(OzmString_c *pExtension) const; // empty in the base
  // True without an input record; else the record's answer.
  virtual bool CheckInputsDefined(bool isRecursive, OzmString_c *pReason);
  virtual void EnsureDataInMemory() {}
  virtual void OnCachedDataCurrent() {}
  // Inputs defined (not recursively) and not write-locked.
  virtual bool IsReadyToProduce();
  virtual void SetOzmPropertyBaseMetaData(); // fatal in the base
  virtual void OnCacheEntryUpdated() {}
  // Makes the data current: asks the cache for part 0 unless the policy keeps it updated anyway. A
  // NoCaching policy becomes KeepLastInMemoryWhileValid (without notice).
  virtual void Touch();

  // --- Operations ---------------------------------------------------------------------------------------
  // Connections, bIsInputsDefined and uCurrentContentsHash brought up to date.
  void UpdateContentsHash();
  uint64_t CalculateContentsHash();
  void SetCurrentContentsHash(uint64_t uHash);
  void UpdateCacheState(uint64_t uCachedHash, float rFactor);
  bool SetContentsHashOnDisk(uint64_t uHash);
  bool IsCurrentOnDisk() const { return uContentsHashOnDisk == uCurrentContentsHash; }
  void MakeDirect();
  bool IsDirect() const { return isDirect != 0; }
  void SetPartCount(int32_t nCount);
  // Applies nPartCount; a count above kOzmPropertyBase_MaxPartCount is put back to the applied one, with
  // an error in the thread's error text.
  void UpdatePartCount();
  void UpdateInputsDefined();
  // Produces synchronously under KeepUpdatedInMemory (kept until access mode is left); false when the wait
  // was cancelled.
  bool WaitForCurrentData();
  uint64_t GetCachedDataHash() const { return uCachedDataHash; }
  int32_t GetAnnouncedPartCount() const { return nAnnouncedPartCount; }
  int32_t GetAppliedMemoryCachePolicy() const { return eAppliedMemoryCachePolicy; }

  // The name of one part's entry in a cache container: the data name, "[part]" for parts other than 0,
  // then the class's data-file extension unless the name holds it already. False (and an empty name) for
  // an empty data name.
  bool MakeCacheFileName(OzmString_c *pName, const char *szDataName, int32_t nPart) const;

  // The 32-bit float member setter with the set-with-notify contract of the scene object's setters.
  bool SetFloatSubObjWithNotify(const OzmSubObjType_c *pDescriptor, float *pMember, float rNewValue,
                                bool isNotify, bool isCheck);

  // The fields, in their order. Member registrations take their offsets from here.
  int32_t nPartCount = 1;
  OzmStrongObjRefList_c lpcOwnedPropertyBaseObjects;
  int32_t eMemoryCachePolicy = 1;
  int32_t isAllowSerializeCacheToDisk = 1;
  float rCompleteFactor = 0.0f;
  int32_t isValidInMemory = 0;
  int32_t isCachedInMemory = 0;
  int32_t isReportsProgressEvent = 0;
  int32_t isAbleToCancelAsyncProduction = 0;
  OzmString_c cCacheFileName;
  OzmString_c cSaveSnapshotFilename;
  OzmString_c cLoadSnapshotFilename;
  OzmPropertyBaseSnapshot *pcSnapshot = nullptr; // owned; made by the snapshot operations
  uint64_t uContentsHashOnDisk = 0;
  int32_t isValidOnDisk = 0;
  int32_t isInvalidateCachedData = 0;
  int32_t isEnsureDataInMemory = 0;
  int32_t nAnnouncedPartCount = 0;
  bool isPartCountUpdating = false;
  int32_t eSavedMemoryCachePolicy = 1;
  int32_t eAppliedMemoryCachePolicy = 1;
  uint64_t uCurrentContentsHash = 0;
  uint64_t uCachedDataHash = 0;
  OzmString_c cLastCacheFileName;
  int32_t isDirect = 0;
  bool isUpdating = false;
  bool isUpdatingContentsHash = false;
  int32_t bIsInputsDefined = 1;
  int32_t isIsProducingSync = 0;
  int32_t isWillCancelAsyncProductionSucceed = 0;
};

// The property base behind an object, or null.
inline OzmPropertyBase_c *OzmPropertyBase_Cast(OzmObj_c *pObj)
{
  return dynamic_cast<OzmPropertyBase_c *>(pObj);
}
uint16_t OzmPropertyBase_GetTypeID(); // "OzmPropertyBase", 0 while not registered
uint16_t OzmCachePolicy_GetTypeID();  // "OzmCachePolicy", 0 while not registered

// What the property base needs of the snapshot store and of the thread's event processing during a
// synchronous wait. Installed by the engine start (KavraModule_InstallHooks); a missing entry is fatal.
// Until their owners exist the fallbacks save, load and close no snapshot, and the wait processes the
// cache's queued work once and ends (cancelled when the data is still stale: nothing else could deliver
// it on this thread).
struct OzmPropertyBaseHooks_s
{
  void (*pfnSaveSnapshot)(OzmPropertyBase_c *pObj) = nullptr;
  void (*pfnLoadSnapshot)(OzmPropertyBase_c *pObj) = nullptr;
  void (*pfnCloseSnapshot)(OzmPropertyBase_c *pObj) = nullptr; // closes and deletes pcSnapshot
  bool (*pfnIsProcessingInbox)() = nullptr;
  bool (*pfnIsAnySinkBusy)() = nullptr; // true: the wait is cancelled
  // One round of the thread's pending events; true when nothing more can come this way, so the wait ends
  // (cancelled unless the data became current).
  bool (*pfnProcessPendingEvents)() = nullptr;
  void (*pfnNotifyWaitBegins)() = nullptr;
  void (*pfnNotifyWaitEnds)(bool isCancelled) = nullptr;
};
void OzmPropertyBase_SetHooks(const OzmPropertyBaseHooks_s &rHooks);

// The standard handlers of a producing class with an input record: "UpdateInternalData",
// "NotifyInputDataChanged", "DeliverPropertyData", "PartCountChanged", the relayed "ContentsHashChanged",
// "InputsDefinedChanged", "PartCountChanged", "NotifyPropertyBaseDataInvalidated" and "BeginDelete", and
// the class's own produce handler of "RequestProduceAsAllInputsAvailable" (none when null).
void OzmPropertyBase_InstallInputHandlers(uint16_t uTypeID, OzmObjEventHandler_t pfnProduce);

// Engine module start, in the data-flow steps after "ContentsHashChanged" and its companions: the
// enumerator "OzmCachePolicy" and the type "OzmPropertyBase" with its members and handlers. Stop: the
// type, then the enumerator.
void OzmPropertyBase_RegisterTypes();
void OzmPropertyBase_UnregisterTypes();
