#include "0_BasicTypes/OzmPropertyBase.h"

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <thread>

#include "0_BasicTypes/KavraHooks.h"
#include "0_BasicTypes/OzmDataFlowInputEvents.h"
#include "0_BasicTypes/OzmDataFlowInputs.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyDataEvents.h"
#include "0_BasicTypes/OzmShape/OzmShapeDataCache.h"
#include "0_BasicTypes/OzmWorkspace.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmLog.h"
#include "4_ObjectModel/OzmECException.h"
#include "4_ObjectModel/OzmEnumValue.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "4_ObjectModel/OzmSubObjTypeContext.h"

// Member offsets of engine classes: single inheritance without virtual bases, laid out predictably.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

const char *const c_szSource = "0_BasicTypes\\OzmPropertyBase";
const char *const c_szUndefinedFileName = "|Undefined|";

OzmPropertyBaseHooks_s g_oHooks;
uint16_t g_uCachePolicyType = 0;

bool IsKeepUpdated(int32_t ePolicy)
{
  return ePolicy == eOzmCachePolicyKeepUpdatedInMemoryWhileValid ||
         ePolicy == eOzmCachePolicyKeepUpdatedInMemory;
}

OzmShapeDataCache_c *Cache()
{
  return OzmShapeDataCache_c::GetInstance();
}

// Parts 0 to n-1 that the cache keeps an entry for (objects of other kinds have none).
template <typename FN> void ForEachRegisteredPart(OzmPropertyBase_c *p, int32_t nParts, FN fn)
{
  for (int32_t i = 0; i < nParts; ++i)
    if (Cache()->FindEntry(p, i)) fn(i);
}

const OzmSubObjType_c *Descriptor(const OzmObj_c *p, const void *pMember)
{
  return p->GetOzmSubObjTypeFromPtr(pMember);
}

// Sends an event that subscribers of the object hear too.
void Announce(OzmEC_c *pContext, OzmObj_c *pObj)
{
  if (pContext->eOriginalEventType) OzmEC_c::TriggerOnTarget(pContext, pObj, 1);
}

OzmDataFlowInputs_c *InputsOf(OzmObj_c *pObj)
{
  OzmDataFlowObject_c *pFlow = OzmDataFlowObject_Cast(pObj);
  return pFlow ? pFlow->GetInputConnections() : nullptr;
}

// --- Handlers of "OzmPropertyBase" -------------------------------------------------------------------------

void OnEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  OzmPropertyBase_c *p = OzmPropertyBase_Cast(pObj);
  if (!p) return;
  p->lpcOwnedPropertyBaseObjects.SetOwner(p);
  p->isUpdating = false;
  p->isUpdatingContentsHash = false;
  p->isPartCountUpdating = false;
  p->isDirect = 0;
  p->isInvalidateCachedData = 0;
  p->isEnsureDataInMemory = 0;
  p->eMemoryCachePolicy = p->eSavedMemoryCachePolicy = p->eAppliedMemoryCachePolicy =
      eOzmCachePolicyKeepLastInMemoryWhileValid;
  p->isAllowSerializeCacheToDisk = 1;
  p->rCompleteFactor = 0.0f;
  p->isValidInMemory = p->isCachedInMemory = p->isReportsProgressEvent = 0;
  p->isAbleToCancelAsyncProduction = p->isValidOnDisk = 0;
  p->uCachedDataHash = p->uContentsHashOnDisk = 0;
  p->bIsInputsDefined = 1;
  p->cLastCacheFileName.Assign(c_szUndefinedFileName);
  p->nAnnouncedPartCount = 0;
  p->nPartCount = 1;
  p->UpdatePartCount();
}

void OnBeginDelete(OzmObj_c *pObj, OzmEC_c *)
{
  OzmPropertyBase_c *p = OzmPropertyBase_Cast(pObj);
  if (!p) return;
  for (int32_t i = 0; i < p->nAnnouncedPartCount; ++i)
    Cache()->UnregisterPart(p, i);
  p->nAnnouncedPartCount = 0;
}

void HandleSnapshots(OzmPropertyBase_c *p)
{
  if (p->cSaveSnapshotFilename.IsEqual("#CLOSE") || p->cLoadSnapshotFilename.IsEqual("#CLOSE")) {
    if (p->pcSnapshot) KAVRA_HOOK(g_oHooks, pfnCloseSnapshot, c_szSource)(p);
    p->cSaveSnapshotFilename.Clear();
    p->cLoadSnapshotFilename.Clear();
  }
  if (!p->cSaveSnapshotFilename.IsEmpty()) {
    if (!p->IsDirect())
      p->cSaveSnapshotFilename.Clear();
    else
      KAVRA_HOOK(g_oHooks, pfnSaveSnapshot, c_szSource)(p);
  }
  if (!p->cLoadSnapshotFilename.IsEmpty()) {
    if (!p->IsDirect())
      p->cLoadSnapshotFilename.Clear();
    else
      KAVRA_HOOK(g_oHooks, pfnLoadSnapshot, c_szSource)(p);
  }
}

void OnUpdateInternalData(OzmObj_c *pObj, OzmEC_c *)
{
  OzmPropertyBase_c *p = OzmPropertyBase_Cast(pObj);
  if (!p || p->GetEditModeCounter() != 0 || p->isUpdating) return;
  p->isUpdating = true;
  p->UpdatePartCount();
  if (p->isInvalidateCachedData) {
    p->isInvalidateCachedData = 0;
    if (!p->IsDirect())
      ForEachRegisteredPart(p, p->nPartCount, [p](int32_t i) { Cache()->InvalidateCachedData(p, i); });
  }
  if (p->isEnsureDataInMemory) {
    p->isEnsureDataInMemory = 0;
    if (p->isValidInMemory || p->isValidOnDisk) p->EnsureDataInMemory();
  }
  if (p->eMemoryCachePolicy != p->eAppliedMemoryCachePolicy) {
    ForEachRegisteredPart(p, p->nPartCount, [p](int32_t i) { Cache()->ApplyCachePolicy(p, i, false); });
    p->eAppliedMemoryCachePolicy = p->eMemoryCachePolicy;
  }
  // The first update step only takes the file name over: a name given at creation is no change.
  if (p->cLastCacheFileName.IsEqual(c_szUndefinedFileName)) p->cLastCacheFileName.Assign(p->cCacheFileName);
  if (!p->cCacheFileName.IsEqual(p->cLastCacheFileName.GetNonNullBuffer())) {
    p->uContentsHashOnDisk = 0;
    p->isValidOnDisk = p->uCurrentContentsHash == 0 ? 1 : 0;
    p->cLastCacheFileName.Assign(p->cCacheFileName);
  }
  HandleSnapshots(p);
  p->UpdateContentsHash();
  p->UpdateCacheState(p->uCachedDataHash, p->rCompleteFactor);
  p->isUpdating = false;
}

void OnProgress(OzmObj_c *pObj, OzmEC_c *pContext)
{
  OzmPropertyBase_c *p = OzmPropertyBase_Cast(pObj);
  auto *pProgress = static_cast<OzmECUpdatePropertyBasePercentageComplete_c *>(pContext);
  // Progress of an outdated production is ignored.
  if (!p || !pProgress || pProgress->uContentsHash != p->uCurrentContentsHash) return;
  p->UpdateCacheState(p->uCachedDataHash, pProgress->rCompleteFactor);
}

// --- Standard input handlers -------------------------------------------------------------------------------

void UpdateAllRegisteredParts(OzmObj_c *pObj)
{
  OzmPropertyBase_c *p = OzmPropertyBase_Cast(pObj);
  if (!p) return;
  ForEachRegisteredPart(p, p->nPartCount, [p](int32_t i) { Cache()->UpdateRegisteredData(p, i); });
}

void OnInputsUpdate(OzmObj_c *pObj, OzmEC_c *)
{
  if (OzmDataFlowInputs_c *pInputs = InputsOf(pObj)) pInputs->UpdateConnections(false);
}

void OnInputDataChanged(OzmObj_c *pObj, OzmEC_c *)
{
  if (OzmPropertyBase_c *p = OzmPropertyBase_Cast(pObj)) p->UpdateContentsHash();
}

void OnDeliverPropertyData(OzmObj_c *pObj, OzmEC_c *pContext)
{
  if (OzmDataFlowInputs_c *pInputs = InputsOf(pObj))
    pInputs->ForwardEventToPropertyConnections(static_cast<OzmECDeliverPropertyData_c *>(pContext));
  UpdateAllRegisteredParts(pObj);
}

void OnInputDataInvalidated(OzmObj_c *pObj, OzmEC_c *pContext)
{
  if (OzmDataFlowInputs_c *pInputs = InputsOf(pObj)) pInputs->HandleDataInvalidated(pContext);
}

void OnInputDeleted(OzmObj_c *pObj, OzmEC_c *pContext)
{
  if (OzmDataFlowInputs_c *pInputs = InputsOf(pObj)) pInputs->HandleObjectDeleted(pContext);
}

// --- Registration ----------------------------------------------------------------------------------------

OzmEnumValueListOzmObjTypeContext_c *CachePolicyContext()
{
  static OzmEnumValueListOzmObjTypeContext_c s_oContext;
  static const bool s_isBuilt = [] {
    struct Value_s
    {
      int32_t nValue;
      const char *szName;
      const char *szDisplay;
      const char *szDescription;
    };
    const Value_s aValues[] = {
        {0, "NoCaching", "None", "The produced shape contents are not kept in memory"},
        {1, "KeepLastInMemoryWhileValid", "Keep last in memory (while valid)",
         "The most recently produced shape data is kept in memory as long as they are up to date"},
        {2, "KeepLastInMemory", "Keep last in memory",
         "The most recently produced shape data is kept in memory"},
        {3, "KeepUpdatedInMemoryWhileValid", "Keep updated in memory (while valid)",
         "The most recently produced shape data is kept in memory as long as they are up to date, and data "
         "production is requested when necessary"},
        {4, "KeepUpdatedInMemory", "Keep updated in memory",
         "The most recently produced shape data is kept in memory, and data production is requested when "
         "necessary"},
    };
    for (const Value_s &r : aValues)
      s_oContext.AddEnumValue(nullptr, r.nValue, r.szDisplay, r.szName, r.szDescription, 0, nullptr);
    return true;
  }();
  (void)s_isBuilt;
  return &s_oContext;
}

// The owned-objects list takes property bases only; looked up whenever it is asked for.
class PropertyBaseContext_c : public OzmSubObjTypeContextObjRef_c
{
public:
  PropertyBaseContext_c() : OzmSubObjTypeContextObjRef_c(0, 1) {}
  uint16_t GetRequiredObjType() const override
  {
    const_cast<PropertyBaseContext_c *>(this)->uRequiredObjType = OzmPropertyBase_GetTypeID();
    return uRequiredObjType;
  }
};

} // namespace

// ---------------------------------------------------------------------------------------------------
// OzmPropertyBase_c

OzmPropertyBase_c::OzmPropertyBase_c()
{
  lpcOwnedPropertyBaseObjects.SetOwner(this);
  cLastCacheFileName.Assign(c_szUndefinedFileName);
}

OzmPropertyBase_c::~OzmPropertyBase_c()
{
  if (pcSnapshot) KAVRA_HOOK(g_oHooks, pfnCloseSnapshot, c_szSource)(this);
}

void OzmPropertyBase_c::GetDataFileExtension(OzmString_c *pExtension) const
{
  if (pExtension) pExtension->Clear();
}

bool OzmPropertyBase_c::MakeCacheFileName(OzmString_c *pName, const char *szDataName, int32_t nPart) const
{
  pName->Clear();
  if (!szDataName || !*szDataName) return false;
  pName->Assign(szDataName);
  if (nPart != 0) {
    pName->Add("[", 1);
    pName->Add(nPart);
    pName->Add("]", 1);
  }
  OzmString_c cExtension;
  GetDataFileExtension(&cExtension);
  if (!cExtension.IsEmpty() && !pName->Contains(cExtension)) pName->Add(cExtension);
  return true;
}

bool OzmPropertyBase_c::CheckInputsDefined(bool isRecursive, OzmString_c *pReason)
{
  OzmDataFlowInputs_c *pInputs = GetInputConnections();
  return !pInputs || pInputs->CheckInputsDefined(isRecursive, pReason);
}

bool OzmPropertyBase_c::IsReadyToProduce()
{
  return CheckInputsDefined(false, nullptr) && !IsWriteLocked();
}

void OzmPropertyBase_c::SetOzmPropertyBaseMetaData()
{
  OZM_ERROR(c_szSource, "OzmPropertyBase_c::SetOzmPropertyBaseMetaData(): should never be called!");
}

void OzmPropertyBase_c::Touch()
{
  if (IsKeepUpdated(eMemoryCachePolicy)) return;
  const bool isWasCurrent = isValidInMemory != 0;
  if (eMemoryCachePolicy == eOzmCachePolicyNoCaching)
    eMemoryCachePolicy = eOzmCachePolicyKeepLastInMemoryWhileValid;
  if (Cache()->FindEntry(this, 0)) Cache()->TouchPart(this, 0);
  if (!isWasCurrent && isValidInMemory) OnCachedDataCurrent();
}

void OzmPropertyBase_c::UpdateContentsHash()
{
  if (isUpdatingContentsHash) return;
  isUpdatingContentsHash = true;
  OzmObj_Hold(this);
  if (OzmDataFlowInputs_c *pInputs = GetInputConnections()) pInputs->UpdateConnections(false);
  UpdateInputsDefined();
  const uint64_t uHash = CalculateContentsHash();
  if (uHash != uCurrentContentsHash && !(uFlags & OZMOBJ_DELETING)) {
    SetCurrentContentsHash(uHash);
    if (OzmECContentsHashChanged_c::GetEventType()) {
      OzmECContentsHashChangedScope oScope;
      oScope.Get()->uContentsHash = uHash;
      Announce(oScope.Get(), this);
    }
  }
  isUpdatingContentsHash = false;
  OzmObj_Unhold(this);
}

uint64_t OzmPropertyBase_c::CalculateContentsHash()
{
  if (!OzmECCalculateContentsHash_c::GetEventType()) return 0;
  uint64_t uHash = 0;
  OzmECCalculateContentsHashScope oScope;
  oScope.Get()->puContentsHash = &uHash;
  OzmEC_c::TriggerOnTarget(oScope.Get(), this, 0);
  return uHash;
}

void OzmPropertyBase_c::SetCurrentContentsHash(uint64_t uHash)
{
  if (uHash == uCurrentContentsHash) return;
  SetInt64SubObjWithNotify(Descriptor(this, &uCurrentContentsHash), (int64_t *)&uCurrentContentsHash,
                           (int64_t)uHash, false, false);
  isValidOnDisk = uContentsHashOnDisk == uHash ? 1 : 0;
  if (IsDirect())
    uCachedDataHash = uHash;
  else
    UpdateCacheState(uCachedDataHash, 0.0f);
  ForEachRegisteredPart(this, nPartCount, [this](int32_t i) { Cache()->UpdateRegisteredData(this, i); });
}

void OzmPropertyBase_c::UpdateCacheState(uint64_t uCachedHash, float rFactor)
{
  if (IsDirect()) return;
  uCachedDataHash = uCachedHash;
  const bool isValid = uCachedHash == uCurrentContentsHash;
  SetInt32SubObjWithNotify(Descriptor(this, &isValidInMemory), &isValidInMemory, isValid ? 1 : 0, true,
                           false);
  float rShown;
  if (eMemoryCachePolicy != eOzmCachePolicyNoCaching)
    rShown = isValid ? 1.0f : rFactor;
  else
    rShown = rFactor >= 1.0f ? 0.0f : rFactor;
  SetFloatSubObjWithNotify(Descriptor(this, &rCompleteFactor), &rCompleteFactor, rShown, true, false);
  SetInt32SubObjWithNotify(Descriptor(this, &isCachedInMemory), &isCachedInMemory,
                           uCachedDataHash != 0 ? 1 : 0, true, false);
}

bool OzmPropertyBase_c::SetContentsHashOnDisk(uint64_t uHash)
{
  uContentsHashOnDisk = uHash;
  isValidOnDisk = uHash == uCurrentContentsHash ? 1 : 0;
  return isValidOnDisk != 0;
}

void OzmPropertyBase_c::MakeDirect()
{
  isDirect = 1;
  rCompleteFactor = 1.0f;
  isCachedInMemory = 1;
  isValidInMemory = 1;
  uCachedDataHash = uCurrentContentsHash;
}

void OzmPropertyBase_c::SetPartCount(int32_t nCount)
{
  SetInt32SubObjWithNotify(Descriptor(this, &nPartCount), &nPartCount, nCount, true, false);
  UpdatePartCount();
}

void OzmPropertyBase_c::UpdatePartCount()
{
  if (isPartCountUpdating || nAnnouncedPartCount == nPartCount) return;
  if (nPartCount > kOzmPropertyBase_MaxPartCount) {
    char acText[160];
    snprintf(acText, sizeof(acText), "Object %lld: part count %d refused (at most %d parts)",
             (long long)oSelf, nPartCount, kOzmPropertyBase_MaxPartCount);
    OzmObj_AddErrorMessage(3, acText);
    nPartCount = nAnnouncedPartCount;
    return;
  }
  isPartCountUpdating = true;
  for (int32_t i = 0; i < nAnnouncedPartCount; ++i)
    Cache()->UnregisterPart(this, i);
  // A negative count registers nothing.
  for (int32_t i = 0; i < nPartCount; ++i)
    Cache()->RegisterPart(this, i);
  nAnnouncedPartCount = nPartCount;
  isPartCountUpdating = false;
  if (OzmECPartCountChanged_c::GetEventType()) {
    OzmECPartCountChanged_c oNotice;
    Announce(&oNotice, this);
  }
}

void OzmPropertyBase_c::UpdateInputsDefined()
{
  const int32_t isDefined = CheckInputsDefined(true, nullptr) ? 1 : 0;
  if (isDefined == bIsInputsDefined) return;
  SetInt32SubObjWithNotify(Descriptor(this, &bIsInputsDefined), &bIsInputsDefined, isDefined, true, false);
  if (OzmECInputsDefinedChanged_c::GetEventType()) {
    OzmECInputsDefinedChanged_c oNotice;
    Announce(&oNotice, this);
  }
}

bool OzmPropertyBase_c::WaitForCurrentData()
{
  // A wait inside the thread's inbox processing tells the workspace for its length.
  OzmWorkspace_c *pWorkspace =
      KAVRA_HOOK(g_oHooks, pfnIsProcessingInbox, c_szSource)() ? OzmWorkspace_c::GetInstance() : nullptr;
  struct WorkspaceFlag_s
  {
    bool isSet;
    int32_t isOld;
    ~WorkspaceFlag_s()
    {
      if (isSet) OzmWorkspace_c::SetWaitingSynchronously(isOld);
    }
  } oFlag{pWorkspace != nullptr, pWorkspace ? OzmWorkspace_c::IsWaitingSynchronously() : 0};
  if (pWorkspace) OzmWorkspace_c::SetWaitingSynchronously(1);

  eMemoryCachePolicy = eOzmCachePolicyKeepUpdatedInMemory;
  if (eMemoryCachePolicy != eSavedMemoryCachePolicy) {
    if (Cache()->FindEntry(this, 0)) Cache()->ApplyCachePolicy(this, 0, true);
    eAppliedMemoryCachePolicy = eOzmCachePolicyKeepUpdatedInMemory;
  }
  if (uCachedDataHash == uCurrentContentsHash) return true;

  const int64_t nID = OzmObj_GetOzmObjID(this);
  OzmObj_Hold(this);
  KAVRA_HOOK(g_oHooks, pfnNotifyWaitBegins, c_szSource)();
  bool isCancelled = false;
  while (uCachedDataHash != uCurrentContentsHash && !isCancelled && !(uFlags & OZMOBJ_DELETING)) {
    if (KAVRA_HOOK(g_oHooks, pfnIsAnySinkBusy, c_szSource)()) {
      isCancelled = true;
      break;
    }
    const bool isLastRound = KAVRA_HOOK(g_oHooks, pfnProcessPendingEvents, c_szSource)();
    if (uCachedDataHash == uCurrentContentsHash) break;
    if (isLastRound) {
      isCancelled = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  KAVRA_HOOK(g_oHooks, pfnNotifyWaitEnds, c_szSource)(isCancelled);
  const bool isAlive = OzmObj_Unhold(this) && OzmObj_GetOzmObjByID(nID) == this;
  if (isAlive) OzmObj_UpdateInternalData(this, nullptr);
  return !isCancelled;
}

bool OzmPropertyBase_c::SetFloatSubObjWithNotify(const OzmSubObjType_c *pDescriptor, float *pMember,
                                                 float rNewValue, bool isNotify, bool isCheck)
{
  if (!pMember) return false;
  if (*pMember == rNewValue) return true;
  const float rOld = *pMember;
  *pMember = rNewValue;
  OzmObj_Hold(this);
  if (isNotify) {
    if (isCheck) OzmObj_ClearErrorMessage();
    if (GetEditModeCounter())
      OzmObj_UpdateInternalDataWhileEditMode(this);
    else {
      OzmReusableEC_tc<OzmECUpdateInternalData_c> oContext;
      OzmObj_UpdateInternalData(this, oContext.Get());
    }
    if (uFlags & OZMOBJ_DELETING) {
      OzmObj_Unhold(this);
      return false;
    }
    if (isCheck)
      if (const char *szError = OzmObj_GetErrorMessage()) {
        *pMember = rOld;
        OzmLog_c::Message(4, "Kavra", "%s\n", szError);
        OzmObj_Unhold(this);
        return false;
      }
  }
  if (pDescriptor && !(pDescriptor->GetFlags() & OZMSUBOBJ_NOT_MODIFYING)) SetModified(true);
  if (GetEditModeCounter())
    SetChangedDuringEditMode(true);
  else {
    OzmObj_NotifyChange(this, 1);
    if (!(uFlags & OZMOBJ_DELETING)) ReportSubObjChanged(pDescriptor, pMember, &rOld);
  }
  OzmObj_Unhold(this);
  return true;
}

Ozm::KavraLib::IOzmObj *OzmPropertyBase_c::OnEnterAccessMode(bool isEnsureInMemory, OzmObjEnteredList_t *)
{
  eSavedMemoryCachePolicy = eMemoryCachePolicy;
  if (isValidInMemory || isValidOnDisk) {
    if (isEnsureInMemory) EnsureDataInMemory();
    return nullptr;
  }
  OzmString_c cReason;
  if (!CheckInputsDefined(true, &cReason)) {
    OzmString_c cText("Error entering access mode: ");
    cText.Add(cReason);
    return OzmECException_c::CreateInvalidArgument(cText.GetNonNullBuffer());
  }
  const bool isWasStale = uCachedDataHash != uCurrentContentsHash;
  const bool isOk = WaitForCurrentData();
  // The hook says the data has just become current: a cancelled wait brought none.
  if (isWasStale && isOk) OnCachedDataCurrent();
  if (!isOk) return OzmECException_c::CreateOperationCanceled("EnterAccessMode canceled");
  if (isEnsureInMemory) EnsureDataInMemory();
  return nullptr;
}

void OzmPropertyBase_c::OnExitAccessMode()
{
  if (eMemoryCachePolicy == eSavedMemoryCachePolicy) return;
  eMemoryCachePolicy = eSavedMemoryCachePolicy;
  OzmObj_UpdateInternalData(this, nullptr);
}

void OzmPropertyBase_c::OnEnsureSubObject(const Ozm::KavraLib::IPropertyDescriptor *pDescriptor)
{
  OzmObj_tc<OzmPropertyBase_c, OzmDataFlowObject_c>::OnEnsureSubObject(pDescriptor);
  if (!pDescriptor) return;
  if (pDescriptor == Descriptor(this, &isIsProducingSync))
    isIsProducingSync = GetAccessModeCounter() > 0 ? 1 : 0;
  else if (pDescriptor == Descriptor(this, &isWillCancelAsyncProductionSucceed))
    isWillCancelAsyncProductionSucceed = isAbleToCancelAsyncProduction && GetAccessModeCounter() <= 0 ? 1 : 0;
}

void OzmPropertyBase_c::DropSubscriptions()
{
  OzmObj_tc<OzmPropertyBase_c, OzmDataFlowObject_c>::DropSubscriptions();
  if (OzmShapeDataCache_c::GetInstance()) Cache()->DropObjectSubscriptions(this);
}

void OzmPropertyBase_c::RefreshSubscriptions()
{
  Cache()->RefreshObjectSubscriptions(this);
  OzmObj_tc<OzmPropertyBase_c, OzmDataFlowObject_c>::RefreshSubscriptions();
}

void OzmPropertyBase_c::OnCloned(OzmObj_c *pRoot)
{
  OzmObj_tc<OzmPropertyBase_c, OzmDataFlowObject_c>::OnCloned(pRoot);
  uContentsHashOnDisk = 0;
  isValidOnDisk = 0;
}

// ---------------------------------------------------------------------------------------------------
// Free functions

uint16_t OzmPropertyBase_GetTypeID()
{
  return OzmPropertyBase_c::GetStaticOzmObjType();
}

uint16_t OzmCachePolicy_GetTypeID()
{
  return g_uCachePolicyType;
}

void OzmPropertyBase_SetHooks(const OzmPropertyBaseHooks_s &rHooks)
{
  g_oHooks = rHooks;
}

void OzmPropertyBase_InstallInputHandlers(uint16_t uTypeID, OzmObjEventHandler_t pfnProduce)
{
  struct Handler_s
  {
    uint16_t uEvent;
    bool isRelayed;
    OzmObjEventHandler_t pfn;
  };
  const Handler_s aHandlers[] = {
      {OzmECUpdateInternalData_c::GetEventType(), false, &OnInputsUpdate},
      {OzmECNotifyInputDataChanged_c::GetEventType(), false, &OnInputDataChanged},
      {OzmECDeliverPropertyData_c::GetEventType(), false, &OnDeliverPropertyData},
      {OzmECPartCountChanged_c::GetEventType(), false, &OnInputsUpdate},
      {OzmECContentsHashChanged_c::GetEventType(), true, &OnInputsUpdate},
      {OzmECInputsDefinedChanged_c::GetEventType(), true, &OnInputDataChanged},
      {OzmECPartCountChanged_c::GetEventType(), true, &OnInputsUpdate},
      {OzmECNotifyPropertyBaseDataInvalidated_c::GetEventType(), true, &OnInputDataInvalidated},
      {OzmECBeginDelete_c::GetEventType(), true, &OnInputDeleted},
      {OzmECRequestProduceAsAllInputsAvailable_c::GetEventType(), false, pfnProduce},
  };
  for (const Handler_s &r : aHandlers) {
    const uint16_t uEvent = r.isRelayed ? OzmEventType_GetRelayEventType(r.uEvent) : r.uEvent;
    if (uEvent && r.pfn) OzmObjType_SetEventHandlerByID(uTypeID, uEvent, r.pfn);
  }
}

void OzmPropertyBase_RegisterTypes()
{
  g_uCachePolicyType = OzmObjType_Register(
      "OzmCachePolicy", "OzmEnum32", 4, "Data cache policy", "Data cache policy enums",
      "This enumerator list the different policies that an object can adopt for caching shape data in memory",
      "", CachePolicyContext());

  const uint16_t uType = OzmObj_RegisterClass<OzmPropertyBase_c, OzmDataFlowObject_c>(
      "OzmPropertyBase", "OzmDataFlowObject", "Property base", "Property base objects",
      "This object type serves as the abstract base class for Property and Shape objects", "Abstract");

  typedef OzmPropertyBase_c P;
  static const int32_t s_isTrue = 1, s_isFalse = 0;
  static const uint64_t s_uZero = 0;
  static PropertyBaseContext_c s_oOwnedContext;
  s_oOwnedContext.GetRequiredObjType();
  static const OzmString_c s_cEmpty;
  const OzmString_c *pEmpty = &s_cEmpty;
  const OzmSubObjRegistration_s aMembers[] = {
      {"N32", (int32_t)offsetof(P, nPartCount), "nPartCount", "Part count", 0x1, "Behavior", nullptr, nullptr,
       "This parameter defines the number of parts in an object"},
      {"OzmCachePolicy", (int32_t)offsetof(P, eMemoryCachePolicy), "eMemoryCachePolicy",
       "Memory cache policy", 0x0, "MemoryCacheBehavior", nullptr, nullptr,
       "This parameter controls the policy used for caching produced data in memory"},
      {"OzmFileName", (int32_t)offsetof(P, cCacheFileName), "cCacheFileName", "Cache filename", 0x0,
       "DiskCacheBehavior", pEmpty, nullptr,
       "This parameter specifies which file to cache the produced data to (if any)"},
      {"OzmFileName", (int32_t)offsetof(P, cSaveSnapshotFilename), "cSaveSnapshotFilename",
       "Save snapshot filename", 0x0, "DiskCacheBehavior", pEmpty, nullptr,
       "When this parameter is set, it triggers saving of the snapshot to the specified file.  Supported "
       "only "
       "for direct properties/shapes."},
      {"OzmFileName", (int32_t)offsetof(P, cLoadSnapshotFilename), "cLoadSnapshotFilename",
       "Load snapshot filename", 0x0, "DiskCacheBehavior", pEmpty, nullptr,
       "When this parameter is set, it triggers loading of the snapshot to the specified file.  Supported "
       "only "
       "for direct properties/shapes."},
      {"U64", (int32_t)offsetof(P, uCurrentContentsHash), "uCurrentContentsHash", "Current contents hash",
       0x1, "DiskCacheBehavior", nullptr, nullptr,
       "This parameter contains the current hash value of the object"},
      {"ActionBOOL", (int32_t)offsetof(P, isInvalidateCachedData), "isInvalidateCachedData",
       "Invalidate cached data", 0x200, "Behavior", nullptr, nullptr, "Invalidate/delete cached data"},
      {"ActionBOOL", (int32_t)offsetof(P, isEnsureDataInMemory), "isEnsureDataInMemory",
       "Ensure data in memory", 0x200, "Behavior", nullptr, nullptr,
       "Ensure data is actually loaded into in memory (and not just cached / swapped out to disk) if it has "
       "already been produced"},
      {"OzmStrongObjRefGrowingList", (int32_t)offsetof(P, lpcOwnedPropertyBaseObjects),
       "lpcOwnedPropertyBaseObjects", "Owned property base objects", 0x128, "Bookkeeping", nullptr,
       &s_oOwnedContext,
       "This parameter is a list containing the property base objects that this one holds on to. Note that "
       "these are in no way automatically assumed to be inputs to this object"},
      {"BOOL", (int32_t)offsetof(P, isAllowSerializeCacheToDisk), "isAllowSerializeCacheToDisk",
       "Allow serialize to disk?", 0x809, "Behavior", &s_isTrue, nullptr,
       "This property indicates whether saving cached data to disk (when otherwise requested) will be "
       "allowed"},
      {"BOOL", (int32_t)offsetof(P, isReportsProgressEvent), "isReportsProgressEvent",
       "Reports progress events", 0xa01, "Behavior", nullptr, nullptr,
       "This read-only parameter indicates whether or not this object will report progress events during "
       "procedural data generation"},
      {"BOOL", (int32_t)offsetof(P, isAbleToCancelAsyncProduction), "isAbleToCancelAsyncProduction",
       "Cancelable", 0xa01, "Behavior", nullptr, nullptr,
       "This read-only parameter indicates whether or not this object will cancel data production when the "
       "cache policy is changed so as not to require data to be kept updated in memory"},
      {"R32Slider0_1", (int32_t)offsetof(P, rCompleteFactor), "rCompleteFactor", "Complete factor", 0x201,
       "MemoryCacheBehavior", nullptr, nullptr,
       "For algorithms that take a significant time to run, this read-only property reports how complete the "
       "data production is (in the range [0..1]). Note that this will only change if actual production of "
       "the "
       "data is requested, e.g. by setting the MemoryCachePolicy property to KeepUpdatedInMemory"},
      {"BOOL", (int32_t)offsetof(P, isCachedInMemory), "isCachedInMemory", "Cached in memory", 0x201,
       "MemoryCacheBehavior", nullptr, nullptr,
       "This read-only parameter reports whether the object has a cached version of the binary data in "
       "memory. "
       "If it has, the 'ValidInMemory' property reflects whether the data is up-to-date or is already known "
       "to "
       "be obsolete"},
      {"BOOL", (int32_t)offsetof(P, isValidInMemory), "isValidInMemory", "Valid in memory", 0x201,
       "MemoryCacheBehavior", nullptr, nullptr,
       "This read-only parameter reports whether the object has an up-to-date version of its data cached in "
       "memory"},
      {"BOOL", (int32_t)offsetof(P, isValidOnDisk), "isValidOnDisk", "Valid on disk", 0x20001,
       "DiskCacheBehavior", &s_isFalse, nullptr,
       "This read-only parameter reports whether the object has an up-to-date version of its data cached on "
       "disk"},
      {"U64", (int32_t)offsetof(P, uContentsHashOnDisk), "uContentsHashOnDisk", "Contents hash on disk",
       0x20001, "DiskCacheBehavior", &s_uZero, nullptr,
       "This system parameter contains the hash value of the object as it is stored on disk"},
      {"BOOL", (int32_t)offsetof(P, bIsInputsDefined), "bIsInputsDefined", "Inputs defined", 0x201,
       "Behavior", nullptr, nullptr,
       "Whether or not the inputs required for producing this object's data are defined. This value is "
       "always "
       "true for objects with 0 inputs (e.g. direct objects)."},
      {"BOOL", (int32_t)offsetof(P, isIsProducingSync), "isIsProducingSync", "IsProducingSync", 0x10a01,
       "Behavior", nullptr, nullptr,
       "This read-only parameter indicates whether or not data is being produced synchronously and is "
       "therefore not cancelable. This generally happens when a client is waiting synchronously on data "
       "production, such as when using TouchSync accessing a sub-object that requires data to be up to date "
       "(e.g. count, min, max, etc.)"},
      {"BOOL", (int32_t)offsetof(P, isWillCancelAsyncProductionSucceed), "isWillCancelAsyncProductionSucceed",
       "WillCancelAsyncProductionSucceed", 0x10a01, "Behavior", nullptr, nullptr,
       "Determine whether or not a call to CancelAsyncProduction will succeed"},
  };
  OzmObjType_AddSubObjs("OzmPropertyBase", aMembers, (int32_t)(sizeof(aMembers) / sizeof(aMembers[0])));
  OzmObjType_AddSubObjAlias("OzmPropertyBase", "uCurrentContentsHash", "uPropertyBaseHash");

  OzmObjType_SetEventHandlerByID(uType, OzmECEndCreate_c::GetEventType(), &OnEndCreate);
  OzmObjType_SetEventHandlerByID(uType, OzmECBeginDelete_c::GetEventType(), &OnBeginDelete);
  OzmObjType_SetEventHandlerByID(uType, OzmECUpdateInternalData_c::GetEventType(), &OnUpdateInternalData);
  if (const uint16_t uProgress = OzmECUpdatePropertyBasePercentageComplete_c::GetEventType())
    OzmObjType_SetEventHandlerByID(uType, uProgress, &OnProgress);
}

void OzmPropertyBase_UnregisterTypes()
{
  uint16_t *pSlot = OzmPropertyBase_c::GetStaticOzmObjTypeSlot();
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 0);
  *pSlot = 0;
  if (g_uCachePolicyType && OzmObjType_GetObjType(g_uCachePolicyType))
    OzmObjType_Unregister(&g_uCachePolicyType, 0);
  g_uCachePolicyType = 0;
}
