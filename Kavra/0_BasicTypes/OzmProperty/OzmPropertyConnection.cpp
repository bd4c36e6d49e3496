#include "0_BasicTypes/OzmProperty/OzmPropertyConnection.h"

#include "0_BasicTypes/KavraHooks.h"
#include "0_BasicTypes/OzmDataFlowInputEvents.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyData.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyDataEvents.h"
#include "0_BasicTypes/OzmPropertyBase.h"
#include "0_BasicTypes/OzmShape/OzmShapeDataCache.h"
#include "2_Misc/OzmDebug.h"
#include "4_ObjectModel/OzmEventRelay.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"

namespace {

// The event relay of the calling thread, with relaying to the subscriber's own thread.
OzmPropertyBaseConnectionRelay_s EventRelay()
{
  OzmPropertyBaseConnectionRelay_s oRelay;
  oRelay.pfnSubscribe = [](int64_t nObserved, uint16_t uEvent, int64_t nSubscriber, const char *szLabel) {
    OzmEventRelay_SubscribeIDToObjID(nObserved, uEvent, 0, nSubscriber, szLabel, 0);
  };
  oRelay.pfnUnsubscribe = [](int64_t nObserved, uint16_t uEvent, int64_t nSubscriber) {
    OzmEventRelay_UnsubscribeIDFromObjID(nObserved, uEvent, 0, nSubscriber, 0);
  };
  return oRelay;
}

// Fatal reports name the file the connections were written in.
const char *const c_szSource = "0_BasicTypes\\OzmPropertyBase";

OzmPropertyBaseConnectionRelay_s g_oRelay = EventRelay();
OzmShapeConnectionHooks_s g_oShapeHooks;

// What a connection reads of the object it follows: its part count and current contents hash; any other
// object reads as (0 parts, hash 0).
struct ConnectedState_s
{
  int32_t nPartCount = 0;
  uint64_t uCurrentContentsHash = 0;
};

ConnectedState_s ReadState(OzmObj_c *pObj)
{
  ConnectedState_s oState;
  if (const OzmPropertyBase_c *p = OzmPropertyBase_Cast(pObj)) {
    oState.nPartCount = p->nPartCount;
    oState.uCurrentContentsHash = p->uCurrentContentsHash;
  }
  return oState;
}

void Subscribe(int64_t nObserved, uint16_t uEvent, int64_t nSubscriber, const char *szLabel)
{
  if (uEvent && g_oRelay.pfnSubscribe) g_oRelay.pfnSubscribe(nObserved, uEvent, nSubscriber, szLabel);
}

void Unsubscribe(int64_t nObserved, uint16_t uEvent, int64_t nSubscriber)
{
  if (uEvent && g_oRelay.pfnUnsubscribe) g_oRelay.pfnUnsubscribe(nObserved, uEvent, nSubscriber);
}

struct Subscription_s
{
  uint16_t (*pfnEvent)();
  const char *szLabel;
};
const Subscription_s c_aSubscriptions[] = {
    {&OzmECContentsHashChanged_c::GetEventType, "OzmPropertyBaseConnection_c::SubscribeOzmPropertyBase(1)"},
    {&OzmECInputsDefinedChanged_c::GetEventType, "OzmPropertyBaseConnection_c::SubscribeOzmPropertyBase(2)"},
    {&OzmECPartCountChanged_c::GetEventType, "OzmPropertyBaseConnection_c::SubscribeOzmPropertyBase(3)"},
    {&OzmECNotifyPropertyBaseDataInvalidated_c::GetEventType,
     "OzmPropertyBaseConnection_c::SubscribeOzmPropertyBase(4)"},
    {&OzmECBeginDelete_c::GetEventType, "OzmPropertyBaseConnection_c::SubscribeOzmPropertyBase(5)"},
};

uint16_t SupplementaryDataEvent()
{
  return OzmEventType_FindIDByName("NotifyShapeDataSupplementaryDataChanged", 1);
}

OzmFullObjID_g LocalKey(int64_t nObjID)
{
  return OzmFullObjID_g(OzmObj_GetCurrentThreadID(), nObjID);
}

OzmShapeDataBinary_c *CreateShapeData(const char *szDebugName)
{
  return KAVRA_HOOK(g_oShapeHooks, pfnCreate, c_szSource)(szDebugName);
}

void DeleteShapeData(OzmShapeDataBinary_c *p)
{
  if (p) KAVRA_HOOK(g_oShapeHooks, pfnDelete, c_szSource)(p);
}

void CopyShapeData(OzmShapeDataBinary_c *pTo, const OzmShapeDataBinary_c *pFrom)
{
  if (pTo && pFrom) KAVRA_HOOK(g_oShapeHooks, pfnCopy, c_szSource)(pTo, pFrom);
}

bool MeetsRequirement(const OzmShapeDataBinary_c *p, int32_t nType, uint8_t isAllow)
{
  return !p || KAVRA_HOOK(g_oShapeHooks, pfnMeetsRequirement, c_szSource)(p, nType, isAllow);
}

// Plain elements come uninitialised from the list: append zeros.
template <typename T> void AppendZeros(OzmGrowingList_tc<T> &rList, int32_t nCount)
{
  for (int32_t i = 0; i < nCount; ++i)
    rList.Append(T());
}

} // namespace

void OzmPropertyBaseConnection_SetRelay(const OzmPropertyBaseConnectionRelay_s &rRelay)
{
  g_oRelay = rRelay;
}

void OzmShapeConnection_SetHooks(const OzmShapeConnectionHooks_s &rHooks)
{
  g_oShapeHooks = rHooks;
}

const OzmShapeConnectionHooks_s &OzmShapeConnection_GetHooks()
{
  return g_oShapeHooks;
}

// ---------------------------------------------------------------------------------------------------
// OzmPropertyBaseConnection_c

OzmPropertyBaseConnection_c::OzmPropertyBaseConnection_c(OzmObj_c *pNewOwner, int32_t isNewAutoRequest,
                                                         int32_t isNewPostRequests, int32_t isNewDropStale)
    : isDropStale(isNewDropStale), isAutoRequest(isNewAutoRequest), isPostRequests(isNewPostRequests),
      pOwner(pNewOwner)
{}

OzmPropertyBaseConnection_c::OzmPropertyBaseConnection_c(const OzmPropertyBaseConnection_c &rOther)
    : nSubscribedID(rOther.nSubscribedID), uCurrentHash(rOther.uCurrentHash),
      uPendingRequestHash(rOther.uPendingRequestHash), luDeliveredHashes(rOther.luDeliveredHashes),
      isDropStale(rOther.isDropStale), isAutoRequest(rOther.isAutoRequest),
      isPostRequests(rOther.isPostRequests), nPartCount(rOther.nPartCount), pOwner(rOther.pOwner),
      nConnectedID(rOther.nConnectedID)
{}

OzmPropertyBaseConnection_c::~OzmPropertyBaseConnection_c()
{
  // The kinds' own table is gone here: the base's unsubscription is all that can run.
  OzmPropertyBaseConnection_c::UnsubscribeOzmPropertyBase(nSubscribedID);
}

void OzmPropertyBaseConnection_c::SubscribeOzmPropertyBase(int64_t nObjID)
{
  if (nObjID == -1 || !pOwner) return;
  for (const Subscription_s &r : c_aSubscriptions)
    Subscribe(nObjID, r.pfnEvent(), OzmObj_GetOzmObjID(pOwner), r.szLabel);
}

void OzmPropertyBaseConnection_c::UnsubscribeOzmPropertyBase(int64_t nObjID)
{
  if (nObjID == -1 || !pOwner) return;
  for (const Subscription_s &r : c_aSubscriptions)
    Unsubscribe(nObjID, r.pfnEvent(), OzmObj_GetOzmObjID(pOwner));
}

uint64_t OzmPropertyBaseConnection_c::CreateRequest()
{
  // The kinds send their own requests; the base has none to send.
  OzmDebug_CheckFailed(OZM_KIND_ERROR, "0_BasicTypes/OzmPropertyBase.h", 123, "", "Must be overridden");
}

bool OzmPropertyBaseConnection_c::Update()
{
  if (nConnectedID != nSubscribedID) {
    if (nPartCount != 0) {
      ReleaseParts();
      luDeliveredHashes.RemoveAll();
      OnPartCountChanged(0);
      nPartCount = 0;
    }
    UnsubscribeOzmPropertyBase(nSubscribedID);
    nSubscribedID = nConnectedID;
    SubscribeOzmPropertyBase(nSubscribedID);
  }
  bool isChanged = false;
  uint64_t uSeen = 0;
  if (OzmObj_c *pConnected = GetConnectedObject()) {
    const ConnectedState_s oState = ReadState(pConnected);
    if (oState.nPartCount != nPartCount) {
      ReleaseParts();
      luDeliveredHashes.RemoveAll();
      if (oState.nPartCount > 0) AppendZeros(luDeliveredHashes, oState.nPartCount);
      OnPartCountChanged(oState.nPartCount);
      nPartCount = oState.nPartCount;
      isChanged = true;
    }
    uSeen = oState.uCurrentContentsHash;
  }
  if (uSeen != uCurrentHash) {
    uCurrentHash = uSeen;
    isChanged = true;
  }
  if (isDropStale == 1)
    for (int32_t i = 0; i < luDeliveredHashes.GetCount(); ++i)
      if (luDeliveredHashes[i] != 0 && luDeliveredHashes[i] != uSeen) {
        DropPart(i);
        isChanged = true;
      }
  // An obsolete request: its late answers are refused by AcceptDeliveredPart.
  if (uPendingRequestHash != 0 && uPendingRequestHash != uSeen) uPendingRequestHash = 0;
  return isChanged;
}

bool OzmPropertyBaseConnection_c::RequestDataIfStale()
{
  if (uCurrentHash == 0) return false;
  if (GetDeliveredHash() == uCurrentHash) return false;
  if (uPendingRequestHash != uCurrentHash) {
    uPendingRequestHash = uCurrentHash;
    CreateRequest();
  }
  return true;
}

bool OzmPropertyBaseConnection_c::UpdateAndRequest()
{
  const bool isChanged = Update();
  if (isAutoRequest == 1) RequestDataIfStale();
  return isChanged;
}

int64_t OzmPropertyBaseConnection_c::EventObjectID(const OzmEC_c *pEvent)
{
  if (!pEvent) return -1;
  if (pEvent->GetOzmObjType() &&
      pEvent->GetOzmObjType() == OzmECNotifyPropertyBaseDataInvalidated_c::GetStaticOzmObjType())
    return static_cast<const OzmECNotifyPropertyBaseDataInvalidated_c *>(pEvent)->gObject.nObjID;
  if (pEvent->gNonPropagatedTarget.nObjID != -1) return pEvent->gNonPropagatedTarget.nObjID;
  return pEvent->gCurrentTarget.nObjID;
}

bool OzmPropertyBaseConnection_c::HandleContentsChanged(const OzmEC_c *pEvent)
{
  if (nConnectedID == -1 || EventObjectID(pEvent) != nConnectedID) return false;
  Update();
  if (isAutoRequest == 1) RequestDataIfStale();
  return true;
}

bool OzmPropertyBaseConnection_c::HandleDataInvalidated(const OzmEC_c *pEvent)
{
  if (nConnectedID == -1 || EventObjectID(pEvent) != nConnectedID) return false;
  ReleaseParts();
  Update();
  if (isAutoRequest == 1) RequestDataIfStale();
  return true;
}

bool OzmPropertyBaseConnection_c::HandleObjectDeleted(const OzmEC_c *pEvent)
{
  if (nConnectedID == -1 || EventObjectID(pEvent) != nConnectedID) return false;
  ReleaseParts();
  nConnectedID = -1;
  Update();
  return true;
}

bool OzmPropertyBaseConnection_c::SetPartCount(int32_t nCount)
{
  if (nCount < 0) nCount = 0;
  if (nCount == nPartCount) return false;
  ReleaseParts();
  luDeliveredHashes.RemoveAll();
  if (nCount > 0) AppendZeros(luDeliveredHashes, nCount);
  OnPartCountChanged(nCount);
  nPartCount = nCount;
  return true;
}

void OzmPropertyBaseConnection_c::ReleaseParts()
{
  for (int32_t i = 0; i < luDeliveredHashes.GetCount(); ++i)
    if (luDeliveredHashes[i] != 0) {
      luDeliveredHashes[i] = 0;
      ReleasePart(i);
    }
  uPendingRequestHash = 0;
}

bool OzmPropertyBaseConnection_c::DropPart(int32_t nIndex)
{
  if (nIndex < 0 || nIndex >= luDeliveredHashes.GetCount()) return false;
  const bool isHeld = luDeliveredHashes[nIndex] != 0;
  luDeliveredHashes[nIndex] = 0;
  ReleasePart(nIndex);
  return isHeld;
}

uint64_t OzmPropertyBaseConnection_c::GetDeliveredHash() const
{
  if (luDeliveredHashes.GetCount() == 0) return 0;
  const uint64_t uFirst = luDeliveredHashes[0];
  for (int32_t i = 1; i < luDeliveredHashes.GetCount(); ++i)
    if (luDeliveredHashes[i] != uFirst) return 0;
  return uFirst;
}

uint64_t OzmPropertyBaseConnection_c::GetPartHash(int32_t nPart) const
{
  return nPart >= 0 && nPart < luDeliveredHashes.GetCount() ? luDeliveredHashes[nPart] : 0;
}

OzmObj_c *OzmPropertyBaseConnection_c::GetConnectedObject() const
{
  return nConnectedID == -1 ? nullptr : OzmObj_GetOzmObjByID(nConnectedID);
}

bool OzmPropertyBaseConnection_c::AcceptDeliveredPart(int64_t nSourceID, uint64_t uHash, int32_t nPart)
{
  if (nSourceID != nConnectedID || nConnectedID == -1 || uHash != uCurrentHash || uHash == 0) return false;
  if (nPart < 0 || nPart >= luDeliveredHashes.GetCount()) return false;
  luDeliveredHashes[nPart] = uHash;
  if (GetDeliveredHash() == uCurrentHash) uPendingRequestHash = 0;
  return true;
}

void OzmPropertyBaseConnection_c::TakeStateFrom(const OzmPropertyBaseConnection_c &rOther)
{
  nConnectedID = rOther.nConnectedID;
  nSubscribedID = -1;
  pOwner = nullptr;
  nPartCount = rOther.nPartCount;
  uCurrentHash = rOther.uCurrentHash;
  luDeliveredHashes = rOther.luDeliveredHashes;
  uPendingRequestHash = rOther.uPendingRequestHash;
  isDropStale = rOther.isDropStale;
  isAutoRequest = rOther.isAutoRequest;
  isPostRequests = rOther.isPostRequests;
}

// ---------------------------------------------------------------------------------------------------
// Property connections

OzmPropertyConnection_c::OzmPropertyConnection_c(OzmObj_c *pNewOwner,
                                                 const OzmInputPropertyDescriptor_c &rDescriptor,
                                                 int32_t isNewAutoRequest, int32_t isNewPostRequests,
                                                 int32_t isNewDropStale)
    : OzmPropertyBaseConnection_c(pNewOwner, isNewAutoRequest, isNewPostRequests, isNewDropStale),
      oDescriptor(rDescriptor)
{}

uint64_t OzmPropertyConnection_c::CreateRequest()
{
  OzmObj_c *pConnected = GetConnectedObject();
  OZM_ASSERT(pConnected, "0_BasicTypes\\OzmPropertyBase");
  const ConnectedState_s oState = ReadState(pConnected);
  OzmECRequestPropertyData_c oRequest;
  oRequest.oRequestedData = oDescriptor;
  oRequest.gReplyTo.SetFromObj(pOwner);
  oRequest.uContentsHash = oState.uCurrentContentsHash;
  oRequest.cText.Assign("OzmPropertyConnection_c::CreateRequest");
  const OzmFullObjID_g gKey = LocalKey(nConnectedID);
  for (int32_t i = 0; i < oState.nPartCount; ++i)
    OzmShapeDataCache_c::GetInstance()->RequestPropertyData(gKey, i, oRequest, isPostRequests == 0);
  return oState.uCurrentContentsHash;
}

bool OzmPropertyConnection_c::OnDeliverPropertyData(const OzmECDeliverPropertyData_c *pEvent)
{
  if (!pEvent || !AcceptDeliveredPart(pEvent->gFrom.nObjID, pEvent->uContentsHash, pEvent->iPart))
    return false;
  return StorePart(pEvent->cPropertyData, pEvent->iPart, pEvent->iPart);
}

bool OzmCopyDataPropertyConnection_c::StorePart(const OzmPropertyData_c &rData, int32_t nPart, int32_t)
{
  if (OzmPropertyData_c *p = GetPropertyData(nPart); p && nPart < (int32_t)lpcCopies.size()) p->Assign(rData);
  return true;
}

void OzmCopyDataPropertyConnection_c::GetValueRange(int32_t nPart, OzmPropertyConnectionValueRange_s *pRange)
{
  if (!pRange) return;
  const bool isCurrent =
      nPart >= 0 && nPart < nPartCount && uCurrentHash != 0 && GetDeliveredHash() == uCurrentHash;
  if (!isCurrent) {
    pRange->isValid = 0;
    pRange->iPart = nPart;
    pRange->nCount = 0;
    for (int32_t c = 0; c < 4; ++c) {
      pRange->arMin[c] = 1.0;
      pRange->arMax[c] = 0.0;
    }
    return;
  }
  OzmPropertyData_c *pData = GetPropertyData(nPart);
  pData->UpdateValueRanges();
  pRange->isValid = 1;
  pRange->iPart = nPart;
  pRange->nCount = pData->GetCount();
  const double rUndefined = pData->GetUndefinedValueAsDouble();
  for (int32_t c = 0; c < 4; ++c) {
    const bool isKnown = pData->IsValueRangesValid() && c < pData->GetComponentCount();
    pRange->arMin[c] = isKnown ? pData->GetActualMin(c) : rUndefined;
    pRange->arMax[c] = isKnown ? pData->GetActualMax(c) : rUndefined;
  }
}

// ---------------------------------------------------------------------------------------------------
// Shape connections

OzmShapeConnection_c::OzmShapeConnection_c(OzmObj_c *pNewOwner, const OzmInputShapeDescriptor_c &rDescriptor,
                                           int32_t isNewAutoRequest, int32_t isNewPostRequests,
                                           int32_t isNewDropStale)
    : OzmPropertyBaseConnection_c(pNewOwner, isNewAutoRequest, isNewPostRequests, isNewDropStale),
      oDescriptor(rDescriptor)
{}

void OzmShapeConnection_c::SubscribeOzmPropertyBase(int64_t nObjID)
{
  if (nObjID == -1 || !pOwner) return;
  OzmPropertyBaseConnection_c::SubscribeOzmPropertyBase(nObjID);
  Subscribe(nObjID, SupplementaryDataEvent(), OzmObj_GetOzmObjID(pOwner),
            "OzmShapeConnection_c::SubscribeOzmPropertyBase(1)");
}

void OzmShapeConnection_c::UnsubscribeOzmPropertyBase(int64_t nObjID)
{
  if (nObjID == -1 || !pOwner) return;
  OzmPropertyBaseConnection_c::UnsubscribeOzmPropertyBase(nObjID);
  Unsubscribe(nObjID, SupplementaryDataEvent(), OzmObj_GetOzmObjID(pOwner));
}

uint64_t OzmShapeConnection_c::CreateRequest()
{
  OzmObj_c *pConnected = GetConnectedObject();
  OZM_ASSERT(pConnected, "0_BasicTypes\\OzmPropertyBase");
  const ConnectedState_s oState = ReadState(pConnected);
  OzmFullObjID_g gFrom;
  gFrom.SetFromObj(pOwner);
  const OzmFullObjID_g gKey = LocalKey(nConnectedID);
  const auto pfnRequest = KAVRA_HOOK(g_oShapeHooks, pfnRequestShapeData, c_szSource);
  for (int32_t i = 0; i < oState.nPartCount; ++i)
    pfnRequest(gKey, i, oDescriptor, gFrom, oState.uCurrentContentsHash,
               "OzmShapeConnection_c::CreateRequest", isPostRequests == 0);
  return oState.uCurrentContentsHash;
}

void OzmShapeConnection_c::SetRequestedShapeType(int32_t nTypeCode, uint8_t isAllowConversion)
{
  oDescriptor.nRequestedShapeType = nTypeCode;
  oDescriptor.isAllowShapeConversion = isAllowConversion;
}

bool OzmShapeConnection_c::OnDeliverShapeData(uint64_t uHash, const OzmFullObjID_g &gFrom, int32_t nPart,
                                              const OzmShapeDataBinary_c *pData)
{
  if (!AcceptDeliveredPart(gFrom.nObjID, uHash, nPart)) return false;
  return StorePart(pData, false, nPart);
}

OzmCopyDataShapeConnection_c::~OzmCopyDataShapeConnection_c()
{
  // The shape's extra subscription; the base destructor removes the others.
  if (nSubscribedID != -1 && pOwner)
    Unsubscribe(nSubscribedID, SupplementaryDataEvent(), OzmObj_GetOzmObjID(pOwner));
}

bool OzmCopyDataShapeConnection_c::StorePart(const OzmShapeDataBinary_c *pData, bool isCheck, int32_t nPart)
{
  if (nPart < 0 || nPart >= (int32_t)lpcCopies.size()) return true;
  if (isCheck &&
      !MeetsRequirement(pData, oDescriptor.nRequestedShapeType, oDescriptor.isAllowShapeConversion))
    return false;
  CopyShapeData(GetShapeData(nPart), pData);
  return true;
}

void OzmCopyDataShapeConnection_c::SetRequestedShapeType(int32_t nTypeCode, uint8_t isAllowConversion)
{
  if (oDescriptor.nRequestedShapeType == nTypeCode && oDescriptor.isAllowShapeConversion == isAllowConversion)
    return;
  OzmShapeConnection_c::SetRequestedShapeType(nTypeCode, isAllowConversion);
  if (GetDeliveredHash() == 0 || nPartCount == 0) return;
  bool isDropped = false;
  for (int32_t i = 0; i < nPartCount && i < (int32_t)lpcCopies.size(); ++i)
    if (!MeetsRequirement(lpcCopies[i].get(), nTypeCode, isAllowConversion))
      isDropped = DropPart(i) || isDropped;
  if (isDropped && isAutoRequest == 1) RequestDataIfStale();
}

// ---------------------------------------------------------------------------------------------------
// The copy-data kinds

OzmPropertyData_c *OzmPropertyDataCopyOps_s::Create(const char *szDebugName)
{
  return new OzmPropertyData_c(szDebugName);
}

void OzmPropertyDataCopyOps_s::Copy(OzmPropertyData_c *pTo, const OzmPropertyData_c *pFrom)
{
  pTo->Assign(*pFrom);
}

void OzmPropertyDataCopyOps_s::Deleter_s::operator()(OzmPropertyData_c *pData) const
{
  delete pData;
}

OzmShapeDataBinary_c *OzmShapeDataCopyOps_s::Create(const char *szDebugName)
{
  return CreateShapeData(szDebugName);
}

void OzmShapeDataCopyOps_s::Copy(OzmShapeDataBinary_c *pTo, const OzmShapeDataBinary_c *pFrom)
{
  CopyShapeData(pTo, pFrom);
}

void OzmShapeDataCopyOps_s::Deleter_s::operator()(OzmShapeDataBinary_c *pData) const
{
  DeleteShapeData(pData);
}

template <typename BASE, typename DATA, typename OPS>
OzmCopyDataConnection_tc<BASE, DATA, OPS>::OzmCopyDataConnection_tc(const OzmCopyDataConnection_tc &rOther)
    : BASE(rOther)
{
  // Only connections without part data are copied this way (their copies are all null).
  for (const Copy_t &p : rOther.lpcCopies)
    OZM_ASSERT(!p, "0_BasicTypes\\OzmPropertyBase");
  if (this->nPartCount > 0) lpcCopies.resize(this->nPartCount);
}

template <typename BASE, typename DATA, typename OPS>
OzmCopyDataConnection_tc<BASE, DATA, OPS>::~OzmCopyDataConnection_tc() = default;

template <typename BASE, typename DATA, typename OPS>
void OzmCopyDataConnection_tc<BASE, DATA, OPS>::FreeCopies()
{
  for (Copy_t &p : lpcCopies)
    p.reset();
}

template <typename BASE, typename DATA, typename OPS>
void OzmCopyDataConnection_tc<BASE, DATA, OPS>::ReleasePart(int32_t nPart)
{
  if (nPart >= 0 && nPart < (int32_t)lpcCopies.size()) lpcCopies[nPart].reset();
}

template <typename BASE, typename DATA, typename OPS>
void OzmCopyDataConnection_tc<BASE, DATA, OPS>::OnPartCountChanged(int32_t nCount)
{
  FreeCopies();
  lpcCopies.clear();
  if (nCount > 0) lpcCopies.resize(nCount);
}

template <typename BASE, typename DATA, typename OPS>
DATA *OzmCopyDataConnection_tc<BASE, DATA, OPS>::GetPartData(int32_t nPart)
{
  if (nPart < 0 || nPart >= this->nPartCount || nPart >= (int32_t)lpcCopies.size()) {
    if (!pcEmpty) pcEmpty.reset(OPS::Create(OPS::c_szEmptyName));
    return pcEmpty.get();
  }
  if (!lpcCopies[nPart]) lpcCopies[nPart].reset(OPS::Create(OPS::c_szPartName));
  return lpcCopies[nPart].get();
}

template <typename BASE, typename DATA, typename OPS>
void OzmCopyDataConnection_tc<BASE, DATA, OPS>::CopyFrom(const OzmCopyDataConnection_tc &rOther)
{
  if (&rOther == this) return;
  this->ReleaseParts();
  this->UnsubscribeOzmPropertyBase(this->nSubscribedID);
  FreeCopies();
  lpcCopies.clear();
  this->TakeStateFrom(rOther);
  this->oDescriptor = rOther.oDescriptor;
  if (this->nPartCount > 0) lpcCopies.resize(this->nPartCount);
  for (int32_t i = 0; i < this->nPartCount && i < (int32_t)rOther.lpcCopies.size(); ++i)
    if (rOther.lpcCopies[i]) OPS::Copy(GetPartData(i), rOther.lpcCopies[i].get());
}

template class OzmCopyDataConnection_tc<OzmPropertyConnection_c, OzmPropertyData_c, OzmPropertyDataCopyOps_s>;
template class OzmCopyDataConnection_tc<OzmShapeConnection_c, OzmShapeDataBinary_c, OzmShapeDataCopyOps_s>;
