#include "0_BasicTypes/OzmProperty/OzmProperty.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <utility>

#include "0_BasicTypes/KavraHooks.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyDataEvents.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyValueRange.h"
#include "0_BasicTypes/OzmProperty/OzmTypedProperty.h"
#include "0_BasicTypes/OzmEngineHeap.h"
#include "0_BasicTypes/OzmMersenneTwister.h"
#include "0_BasicTypes/OzmShape/OzmShapeDataCache.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmMem.h"
#include "2_OzmVFS/OzmMutex.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmEventRelay.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjCategory.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjTypeContext.h"
#include "9_Graphics/OzmTexture.h"

// Member offsets of engine classes: single inheritance without virtual bases, laid out predictably.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

constexpr const char *c_szSource = "0_BasicTypes\\OzmProperty\\OzmProperty";

OzmActiveElementSetAccess_s g_oSetAccess;
OzmPropertySerializationHooks_s g_oSerialization;
uint16_t g_uSerializeEvent = 0;
uint16_t g_uDeserializeEvent = 0;

const OzmSubObjType_c *Descriptor(const OzmObj_c *p, const void *pMember)
{
  return p->GetOzmSubObjTypeFromPtr(pMember);
}

bool IsInEditMode(const OzmObj_c *p)
{
  return p->GetEditModeCounter() != 0;
}

void NotifyMetaDataChanged(OzmProperty_c *p)
{
  if (!OzmECNotifyPropertyMetaDataChanged_c::GetEventType()) return;
  OzmECNotifyPropertyMetaDataChanged_c oNotice;
  OzmEC_c::TriggerOnTarget(&oNotice, p, 0);
}

// --- Handlers of "OzmProperty" --------------------------------------------------------------------------

// Object text writes the record's type and component count directly: a format the record cannot hold, or
// other than the class's own, is put back before anything reads it, with an error for the text's reader.
void PutBackInvalidFormat(OzmProperty_c *p)
{
  if (p->cPropertyData.RestoreValidFormat(p->eElementType, p->nComponentCount)) return;
  char acText[160];
  snprintf(acText, sizeof(acText),
           "Property %lld: invalid data format (vector count or property type) refused", (long long)p->oSelf);
  OzmObj_AddErrorMessage(3, acText);
}

void RefreshDerivedMembers(OzmProperty_c *p)
{
  OzmPropertyData_c &r = p->cPropertyData;
  double *prNoValue = p->NoValueAsDoubleMember();
  OzmNamedObj_SetDoubleSubObjWithNotify(p, Descriptor(p, prNoValue), prNoValue,
                                        r.GetUndefinedValues().GetAsDouble(r.GetType()), true, false);
  p->UpdateActiveElementSetSubscription();
  OzmObj_c *pParent = p->GetParentObj();
  const uint16_t uShape = OzmObjType_FindIDByName("OzmShape", 1);
  if (pParent && uShape && OzmObj_IsKindOf(pParent, uShape)) p->MarkAsInternalChild();
}

void OnEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  OzmProperty_c *p = OzmProperty_Cast(pObj);
  if (!p) return;
  p->oActiveElementSet = -1;
  p->oSubscribedActiveElementSet = -1;
  p->oCopyFromProperty = -1;
  p->uCopyFromHash = 0;
  p->isCopyFromInProgress = 0;
  p->uDirectContentsHash = 0;
  p->isPublishingRanges = 0;
  p->isUndefinedSnapshotValid = 0;
  OzmPropertyData_c &r = p->cPropertyData;
  r.Clear(false);
  p->isMaintainActualValueRange = 0;
  // A kind created without a format keeps the record's default type.
  if (p->eElementType >= 0 && p->eElementType < kOzmPropertyTypeCount && p->nComponentCount >= 1 &&
      p->nComponentCount <= 4)
    r.Initialize(p->eElementType, r.GetGeometricInterpretation(), 0, p->nComponentCount, 1, 1, false);
  p->nLogicalSize = 0;
  p->isWritable = 0;
  p->nInternalElementCount = 0;
  p->isIsNoValueReadOnly = 1;
  OzmPropertyDataUndefinedValues_s oUndefined;
  oUndefined.SetDefaults();
  oUndefined.rGeneric = oUndefined.GetAsDouble(r.GetType());
  r.SetUndefinedValues(oUndefined);
  r.UpdateListLayout(false);
  r.SetOwningProperty(p);
  r.RefreshUndefinedAndRanges();
}

void OnBeginDelete(OzmObj_c *pObj, OzmEC_c *)
{
  OzmProperty_c *p = OzmProperty_Cast(pObj);
  if (!p) return;
  p->pcTextureCache.reset();
  p->oActiveElementSet = -1;
  p->UpdateActiveElementSetSubscription();
}

void OnUpdateInternalData(OzmObj_c *pObj, OzmEC_c *)
{
  OzmProperty_c *p = OzmProperty_Cast(pObj);
  if (!p || p->isPublishingRanges) return;
  PutBackInvalidFormat(p);
  RefreshDerivedMembers(p);
  OzmPropertyData_c &r = p->cPropertyData;
  r.ConvertTypedRanges();
  p->UpdateInternalElementCount();
  p->GetElementCount();
  if (p->isMaintainActualValueRange && !IsInEditMode(p) && p->UpdateActualValueRanges())
    NotifyMetaDataChanged(p);

  // A computed property whose undefined values a client changed gets a new contents hash; the first pass
  // only takes the snapshot.
  if (p->IsDirect() || p->isIsNoValueReadOnly) return;
  const OzmPropertyDataUndefinedValues_s &rUndefined = r.GetUndefinedValues();
  if (p->isUndefinedSnapshotValid && p->oUndefinedSnapshot == rUndefined) return;
  const bool wasValid = p->isUndefinedSnapshotValid != 0;
  p->oUndefinedSnapshot = rUndefined;
  if (wasValid)
    p->UpdateContentsHash();
  else
    p->isUndefinedSnapshotValid = 1;
}

void OnUpdateInternalDataWhileEditMode(OzmObj_c *pObj, OzmEC_c *)
{
  OzmProperty_c *p = OzmProperty_Cast(pObj);
  if (!p || p->isPublishingRanges) return;
  PutBackInvalidFormat(p);
  RefreshDerivedMembers(p);
}

void OnCalculateContentsHash(OzmObj_c *pObj, OzmEC_c *pContext)
{
  OzmProperty_c *p = OzmProperty_Cast(pObj);
  if (p && pContext)
    static_cast<OzmECCalculateContentsHash_c *>(pContext)->SetContentsHash(
        p->cPropertyData.CalculateHeaderHash(false));
}

// The active element set's contents changed: the internal count follows its number of active elements.
void OnActiveSetContentsChanged(OzmObj_c *pObj, OzmEC_c *pContext)
{
  OzmProperty_c *p = OzmProperty_Cast(pObj);
  if (!p || !pContext || p->oActiveElementSet == -1) return;
  if (pContext->gOriginalTarget.nObjID != p->oActiveElementSet) return;
  OzmObj_c *pSet = OzmObj_GetOzmObjByID(p->oActiveElementSet);
  if (!pSet || !KAVRA_HOOK(g_oSetAccess, pfnHasIndexTable, c_szSource)(pSet) || IsInEditMode(p)) return;
  if (p->GetActiveElementCount() != p->nInternalElementCount) {
    p->UpdateInternalElementCount();
    p->GetElementCount();
  }
}

void OnSerialize(OzmObj_c *pObj, OzmEC_c *pContext)
{
  OzmProperty_c *p = OzmProperty_Cast(pObj);
  if (!p) return;
  const OzmObjType_c *pType = OzmObjType_GetObjType(p->GetOzmObjType());
  const OzmSubObjType_c *pData = pType ? pType->FindSubObjByName("cData") : nullptr;
  if (pData) KAVRA_HOOK(g_oSerialization, pfnSkipSubObj, c_szSource)(pContext, pData);
  if (!p->isAllowSerializeCacheToDisk) return;
  for (int32_t i = 0; i < p->nPartCount; ++i)
    KAVRA_HOOK(g_oSerialization, pfnSerializePart, c_szSource)(p, i, pContext);
}

void OnDeserialize(OzmObj_c *pObj, OzmEC_c *pContext)
{
  OzmProperty_c *p = OzmProperty_Cast(pObj);
  if (!p) return;
  if (p->nPartCount > 1) p->UpdatePartCount();
  for (int32_t i = 0; i < p->nPartCount; ++i)
    KAVRA_HOOK(g_oSerialization, pfnDeserializePart, c_szSource)(p, i, pContext);
}

// The published members of "OzmProperty".
void RegisterPropertyMembers()
{
  typedef OzmProperty_c P;
  const OzmPropertyData_c::Layout_s oLayout = OzmPropertyData_c::GetLayout();
  const int32_t nRecord = (int32_t)offsetof(P, cPropertyData);
  static const int32_t s_nOne = 1, s_nZero = 0;
  // The context of the vector count names the integer scalar kind; the member is a plain integer otherwise.
  static OzmSubObjTypeContextObjRef_c s_oVectorCountContext(0, 1);
  s_oVectorCountContext.uRequiredObjType = OzmObjType_FindIDByName("OzmIntScalarProperty", 1);
  const OzmSubObjRegistration_s aMembers[] = {
      {"OzmPropertyType", nRecord + oLayout.nType, "ePropertyType", "Property type", 0x1, "Data", nullptr,
       nullptr, "This read-only parameter reports the data type of the property"},
      {"N32", nRecord + oLayout.nComponents, "nVectorCount", "Vector count", 0x1, "Behavior", nullptr,
       &s_oVectorCountContext,
       "This read-only parameter reports the number of vector component for each property"},
      {"N32", nRecord + oLayout.nWidth, "nSizeX", "Size (X)", 0x0, "Data", &s_nOne, nullptr,
       "When operating on 2D or 3D data, this property defines the size (pitch) of the X dimension, i.e. the "
       "dimension which loops the fastest."},
      {"N32", nRecord + oLayout.nHeight, "nSizeY", "Size (Y)", 0x0, "Data", &s_nOne, nullptr,
       "When operating on 3D data, this property defines the size (pitch) of the Y dimension, i.e. the "
       "dimension which loops the second fastest."},
      {"N32", (int32_t)offsetof(P, nInternalElementCount), "nInternalElementCount", "Internal element count",
       0x84001, "Data", &s_nZero, nullptr,
       "This read-only parameter reports the number of elements maintained internally. This will be the same "
       "as the actual element count unless one is using an active element set; in this case it will "
       "correspond to the number of active elements in the set"},
      {"N32", (int32_t)offsetof(P, nLogicalSize), "nLogicalSize", "Logical size", 0x84001, "Data", &s_nZero,
       nullptr,
       "This read-only parameter reports the number of 'virtual' elements in the property. This will be the "
       "same as the internal element count unless one is using an active element set"},
      {"BOOL", (int32_t)offsetof(P, isWritable), "isWritable", "Writable", 0xa01, "Behavior", nullptr,
       nullptr, "This read-only parameter reports whether the Property object is writable or not"},
      {"R64",
       nRecord + oLayout.nUndefinedValues + (int32_t)offsetof(OzmPropertyDataUndefinedValues_s, rGeneric),
       "rNoValueAsDouble", "No value (as double)", 0x80001, "UndefinedValues", nullptr, nullptr,
       "This read-only property specifies the sentinel value that indicates that a particular property value "
       "is undefined (represented as a double given the active potential value range)"},
      {"BOOL", (int32_t)offsetof(P, isIsNoValueReadOnly), "isIsNoValueReadOnly", "Is NoValue read-only?",
       0xa0a01, "UndefinedValues", nullptr, nullptr,
       "This property determines whether or not the NoValue is read-only; if not, it is possible to change "
       "the NoValue"},
      {"BOOL", nRecord + oLayout.nRangesValid, "isActualValueRangesValid", "Actual value ranges valid?", 0x8,
       "Behavior", nullptr, nullptr, ""},
      {"BOOL", (int32_t)offsetof(P, isMaintainActualValueRange), "isMaintainActualValueRange",
       "Maintain actual value ranges?", 0x8, "Behavior", nullptr, nullptr, ""},
  };
  OzmObjType_AddSubObjs("OzmProperty", aMembers, (int32_t)(sizeof(aMembers) / sizeof(aMembers[0])));
}

// A lookup result: the property looked up, the index and the value read.
struct LookupResult_s
{
  int64_t oProperty;
  int32_t iIndex;
  float rPropertyValue;
};
static_assert(sizeof(LookupResult_s) == 16);

void RegisterLookupResultMembers()
{
  const uint16_t uLookupType = OzmObjType_FindIDByName("OzmPropertyLookupResult", 1);
  if (!uLookupType) return;
  // The type may have been reserved without a size: element lists of it need the record's.
  if (OzmObjType_c *pType = OzmObjType_GetObjType(uLookupType);
      pType && pType->GetObjectSize() < sizeof(LookupResult_s))
    pType->SetObjectSize((uint32_t)sizeof(LookupResult_s));
  static OzmSubObjTypeContextObjRef_c s_oPropertyContext(0, 1);
  s_oPropertyContext.uRequiredObjType = OzmProperty_GetTypeID();
  OzmObjType_AddSubObj("OzmPropertyLookupResult", "OzmObjRef", (int32_t)offsetof(LookupResult_s, oProperty),
                       "oProperty", "Property",
                       "This property describes the property from which the lookup took place", 0, "Data",
                       &s_oPropertyContext, nullptr);
  OzmObjType_AddSubObj("OzmPropertyLookupResult", "I32", (int32_t)offsetof(LookupResult_s, iIndex), "iIndex",
                       "Index", "This property is the index which was looked up", 0, "Data", nullptr,
                       nullptr);
  OzmObjType_AddSubObj("OzmPropertyLookupResult", "R32", (int32_t)offsetof(LookupResult_s, rPropertyValue),
                       "rPropertyValue", "Property value",
                       "This property describes the value read from the property data", 0, "Data", nullptr,
                       nullptr);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// OzmPropertyTextureCache_s

OzmPropertyTextureCache_s::~OzmPropertyTextureCache_s()
{
  ReleaseTexture();
}

void OzmPropertyTextureCache_s::ReleaseTexture()
{
  if (pcTexture) OzmTexture_c::Release(pcTexture);
  pcTexture = nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// OzmProperty_c

OzmProperty_c::OzmProperty_c() = default;

OzmProperty_c::~OzmProperty_c()
{
  // The list must not call back into a property being destroyed.
  cPropertyData.SetOwningProperty(nullptr);
}

bool OzmProperty_c::IsReadLocked() const
{
  return cPropertyData.GetList().GetReadLockCount() > 0;
}

bool OzmProperty_c::IsWriteLocked() const
{
  return IsDirect() && cPropertyData.GetList().IsWriteLocked();
}

void OzmProperty_c::GetDataFileExtension(OzmString_c *pExtension) const
{
  if (pExtension) pExtension->Assign(".opd");
}

void OzmProperty_c::EnsureDataInMemory()
{
  cPropertyData.EnsureDataInMemory();
}

void OzmProperty_c::OnCachedDataCurrent()
{
  NotifySubObjChanged(&cPropertyData.GetList(), nullptr, 0);
}

void OzmProperty_c::OnCacheEntryUpdated()
{
  const OzmPropertyData_c *pcData = OzmShapeDataCache_c::GetInstance()->GetCachedPropertyData(this, 0);
  if (pcData) AcceptDeliveredData(*pcData, nullptr, nullptr);
}

void OzmProperty_c::SetInputBlockAndFormat(OzmDataFlowInputBlock_c *pcInputs, int32_t nComponents,
                                           int32_t eType)
{
  OZM_ASSERT_MSG(nComponents >= 1 && nComponents <= 4 && eType >= 0 && eType < kOzmPropertyTypeCount,
                 c_szSource, "Bad property format: %d components of type %d", nComponents, eType);
  pcInputBlock = pcInputs;
  nComponentCount = nComponents;
  eElementType = eType;
}

double *OzmProperty_c::NoValueAsDoubleMember()
{
  const OzmPropertyData_c::Layout_s oLayout = OzmPropertyData_c::GetLayout();
  return (double *)((char *)&cPropertyData + oLayout.nUndefinedValues +
                    offsetof(OzmPropertyDataUndefinedValues_s, rGeneric));
}

// --- Counts -----------------------------------------------------------------------------------------------

int32_t OzmProperty_c::UpdateInternalElementCount()
{
  int32_t n = cPropertyData.GetCount();
  if (HasActiveElementSet()) n = GetActiveElementCount();
  if (n == nInternalElementCount) return n;
  if (n != cPropertyData.GetCount()) {
    // The old values are not carried over: every element becomes undefined.
    cPropertyData.SetCount(n);
    cPropertyData.SetNoValue(0, n, false, nullptr);
    cPropertyData.SetValueRangesValid(false);
  }
  SetInt32SubObjWithNotify(Descriptor(this, &nInternalElementCount), &nInternalElementCount, n, true, false);
  return n;
}

int32_t OzmProperty_c::GetElementCount()
{
  const int32_t n = cPropertyData.GetCount();
  if (n == nLogicalSize || HasActiveElementSet()) return n;
  // The update step that the setter runs leaves the ranges alone.
  const int32_t isMaintain = isMaintainActualValueRange;
  isMaintainActualValueRange = 0;
  SetInt32SubObjWithNotify(Descriptor(this, &nLogicalSize), &nLogicalSize, n, true, false);
  isMaintainActualValueRange = isMaintain;
  return n;
}

void OzmProperty_c::SetElementCount(int32_t nCount)
{
  OnValuesChanged();
  if (HasActiveElementSet()) return;
  int32_t *pnCount = RecordField(OzmPropertyData_c::GetLayout().nCount);
  SetInt32SubObjWithNotify(Descriptor(this, pnCount), pnCount, nCount, true, false);
  UpdateInternalElementCount();
  GetElementCount();
}

void OzmProperty_c::MoveLogicalSize(int64_t nDelta)
{
  const int64_t nNew = (int64_t)nLogicalSize + nDelta;
  SetInt32SubObjWithNotify(Descriptor(this, &nLogicalSize), &nLogicalSize, (int32_t)(nNew < 0 ? 0 : nNew),
                           true, false);
}

// --- Value edits ------------------------------------------------------------------------------------------

void OzmProperty_c::OnValuesChanged()
{
  cPropertyData.SetValueRangesValid(false);
  if (IsInEditMode(this) || !IsDirect()) return;
  uDirectContentsHash = OzmNewUniqueHashValue();
  UpdateContentsHash();
  if (UpdateActualValueRanges()) NotifyMetaDataChanged(this);
}

void OzmProperty_c::MarkDataChanged()
{
  uDirectContentsHash = OzmNewUniqueHashValue();
  cPropertyData.SetValueRangesValid(false);
  UpdateContentsHash();
}

// --- Active element set
// -------------------------------------------------------------------------------------

namespace {
OzmObj_c *ActiveSet(const OzmProperty_c *p)
{
  return p->oActiveElementSet == -1 ? nullptr : OzmObj_GetOzmObjByID(p->oActiveElementSet);
}
} // namespace

bool OzmProperty_c::HasActiveElementSet() const
{
  return ActiveSet(this) != nullptr;
}

int32_t OzmProperty_c::GetActiveElementCount() const
{
  const OzmProperty_c *pSet = OzmProperty_Cast(ActiveSet(this));
  return pSet ? pSet->cPropertyData.GetCount() : 0;
}

const uint32_t *OzmProperty_c::GetActiveElementIndices() const
{
  OzmObj_c *pSet = ActiveSet(this);
  return pSet ? KAVRA_HOOK(g_oSetAccess, pfnGetIndices, c_szSource)(pSet) : nullptr;
}

const int32_t *OzmProperty_c::GetActiveElementInverseMap() const
{
  OzmObj_c *pSet = ActiveSet(this);
  return pSet ? KAVRA_HOOK(g_oSetAccess, pfnGetInverseMap, c_szSource)(pSet) : nullptr;
}

int32_t OzmProperty_c::GetActiveElementInverseMapSize() const
{
  OzmObj_c *pSet = ActiveSet(this);
  return pSet ? KAVRA_HOOK(g_oSetAccess, pfnGetInverseMapSize, c_szSource)(pSet) : 0;
}

void OzmProperty_c::UpdateActiveElementSetSubscription()
{
  if (oSubscribedActiveElementSet == oActiveElementSet) return;
  const uint16_t uEvent = OzmECContentsHashChanged_c::GetEventType();
  if (oSubscribedActiveElementSet != -1 && uEvent)
    OzmEventRelay_UnsubscribeFromObjID(oSubscribedActiveElementSet, uEvent, OZMEVENTRELAY_PHASE_AFTER, this,
                                       0);
  if (oActiveElementSet != -1 && uEvent)
    OzmEventRelay_SubscribeToObjID(oActiveElementSet, uEvent, OZMEVENTRELAY_PHASE_AFTER, this,
                                   "OzmProperty_c::UpdateActiveElementSetSubscription()", 0);
  oSubscribedActiveElementSet = oActiveElementSet;
}

// --- Delivered data ---------------------------------------------------------------------------------------

void OzmProperty_c::AcceptDeliveredData(const OzmPropertyData_c &rDelivered, const OzmPropertyData_c *,
                                        const OzmBLOB_c *)
{
  if (eMemoryCachePolicy == eOzmCachePolicyNoCaching) return;
  const bool isMaintained = isMaintainActualValueRange && !IsInEditMode(this);
  const bool isPublished = isMaintained || !IsDirect();
  bool isRangesDiffer = false;
  OzmPropertyDataValueRanges_s oRemembered = cPropertyData.GetValueRanges();
  if (isPublished) {
    const OzmPropertyDataValueRanges_s &rNew = rDelivered.GetValueRanges();
    for (int32_t c = 0; c < 4; ++c) // NaNs never compare equal
      isRangesDiffer = isRangesDiffer || !(rNew.arMin[c] == oRemembered.arMin[c]) ||
                       !(rNew.arMax[c] == oRemembered.arMax[c]);
  }
  // The delivered header, ranges and undefined values; the values come with the assignment below.
  cPropertyData.Assign(rDelivered);
  if ((isRangesDiffer && isMaintained) || !IsDirect()) {
    const OzmPropertyDataValueRanges_s oDelivered = cPropertyData.GetValueRanges();
    cPropertyData.SetValueRanges(oRemembered);
    SetActualValueRanges(oDelivered);
  }
  UpdateInternalElementCount();
  GetElementCount();
  if (isRangesDiffer) NotifyMetaDataChanged(this);
}

// --- Texture and magnitude
// ----------------------------------------------------------------------------------

OzmTexture_c *OzmProperty_c::GetTexture()
{
  if (!pcTextureCache) pcTextureCache = std::make_unique<OzmPropertyTextureCache_s>();
  const uint64_t uHash = GetCachedDataHash();
  if (uHash == pcTextureCache->uHash) return uHash ? pcTextureCache->pcTexture : nullptr;
  pcTextureCache->ReleaseTexture();
  pcTextureCache->uHash = uHash;
  if (!uHash) return nullptr;

  const OzmPropertyData_c &r = cPropertyData;
  const int32_t nWidth = r.GetWidth(), nHeight = r.GetHeight(), nComponents = r.GetComponentCount();
  const int32_t nTexelBytes = nComponents == 1 ? 1 : 4;
  const int64_t nTexels = (int64_t)nWidth * nHeight;
  if (nWidth <= 0 || nHeight <= 0) return nullptr;
  const OzmEngineHeapPtr_t<uint8_t> puTexels(
      (uint8_t *)OzmMem_MallocFn((uint64_t)(nTexels * nTexelBytes + 16)));
  double rMin = 0.0, rMax = 1.0;
  r.GetTypeValueRange(&rMin, &rMax);
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  const void *pData = OzmPropertyData_c::LockData(&r, lcPins);
  for (int64_t i = 0; i < nTexels; ++i) {
    uint8_t *pu = puTexels.get() + i * nTexelBytes;
    for (int32_t j = 0; j < nTexelBytes; ++j) {
      if (j >= nComponents) {
        pu[j] = 255;
        continue;
      }
      bool isUndefined = false;
      float rValue = pData ? r.GetValueAsFloat(&isUndefined, pData, i * nComponents + j) : 0.0f;
      float rScaled = rMax != 0.0 ? (float)(rValue / rMax) : 0.0f;
      rScaled = rScaled < 0.0f ? 0.0f : (rScaled > 1.0f ? 1.0f : rScaled);
      pu[j] = (uint8_t)(rScaled * 255.0f);
    }
    if (nTexelBytes == 4) std::swap(pu[0], pu[2]);
  }
  pcTextureCache->pcTexture = OzmTexture_c::Create(
      nWidth, nHeight, 1, nWidth, (int32_t)nTexels, puTexels.get(), 1,
      nTexelBytes == 1 ? eOzmTextureFormat2DAlpha : eOzmTextureFormat2D, eOzmTextureElementU8, 1, 1, nullptr);
  return pcTextureCache->pcTexture;
}

double OzmProperty_c::GetMaxMagnitude()
{
  UpdateActualValueRanges();
  double rSum = 0.0;
  for (int32_t c = 0; c < cPropertyData.GetComponentCount(); ++c) {
    const double rLargest =
        std::max(std::fabs(cPropertyData.GetActualMin(c)), std::fabs(cPropertyData.GetActualMax(c)));
    rSum += rLargest * rLargest;
  }
  return std::sqrt(rSum);
}

// ---------------------------------------------------------------------------------------------------------

OzmProperty_c *OzmProperty_Cast(OzmObj_c *pObj)
{
  return dynamic_cast<OzmProperty_c *>(pObj);
}

const OzmProperty_c *OzmProperty_Cast(const OzmObj_c *pObj)
{
  return dynamic_cast<const OzmProperty_c *>(pObj);
}

uint16_t OzmProperty_GetTypeID()
{
  return OzmProperty_c::GetStaticOzmObjType();
}

uint64_t OzmNewUniqueHashValue()
{
  static OzmMutex *s_pMutex = new OzmMutex("GetUniqueHash");
  OzmScopedLock oLock(*s_pMutex, __FILE__, __LINE__);
  // The engine's own generator (files and hashes depend on its sequence), seeded from random ids.
  static OzmMersenneTwister_c s_oFirst, s_oSecond;
  static bool s_isReseeded = false;
  if (!s_isReseeded) {
    s_oFirst.Reseed();
    s_oSecond.Reseed();
    s_isReseeded = true;
  }
  const uint64_t uHigh = s_oFirst.NextUInt32();
  const uint64_t uLow = s_oSecond.NextUInt32();
  return (uHigh << 32) | uLow;
}

void OzmProperty_SetActiveElementSetAccess(const OzmActiveElementSetAccess_s &rAccess)
{
  g_oSetAccess = rAccess;
}

void OzmProperty_SetSerializationHooks(const OzmPropertySerializationHooks_s &rHooks)
{
  g_oSerialization = rHooks;
}

void OzmProperty_RegisterTypes()
{
  OzmObjModel_RegisterOzmObjCategory("PropertyObjects", "Property objects", "");
  const uint16_t uType = OzmObj_RegisterClass<OzmProperty_c, OzmPropertyBase_c>(
      "OzmProperty", "OzmPropertyBase", "Property", "Property object",
      "This is the abstract base class for all Ozm property objects", "Abstract");

  OzmObjType_SetEventHandlerByID(uType, OzmECEndCreate_c::GetEventType(), &OnEndCreate);
  OzmObjType_SetEventHandlerByID(uType, OzmECBeginDelete_c::GetEventType(), &OnBeginDelete);
  OzmObjType_SetEventHandlerByID(uType, OzmECUpdateInternalData_c::GetEventType(), &OnUpdateInternalData);
  OzmObjType_SetEventHandlerByID(uType, OzmECUpdateInternalDataWhileEditMode_c::GetEventType(),
                                 &OnUpdateInternalDataWhileEditMode);
  if (const uint16_t uEvent = OzmECCalculateContentsHash_c::GetEventType())
    OzmObjType_SetEventHandlerByID(uType, uEvent, &OnCalculateContentsHash);
  if (const uint16_t uRelay = OzmEventType_GetRelayEventType(OzmECContentsHashChanged_c::GetEventType()))
    OzmObjType_SetEventHandlerByID(uType, uRelay, &OnActiveSetContentsChanged);
  g_uSerializeEvent = OzmEventType_FindIDByName("SerializeObjectInternal", 1);
  g_uDeserializeEvent = OzmEventType_FindIDByName("DeSerializeObjectInternal", 1);
  if (g_uSerializeEvent) OzmObjType_SetEventHandlerByID(uType, g_uSerializeEvent, &OnSerialize);
  if (g_uDeserializeEvent) OzmObjType_SetEventHandlerByID(uType, g_uDeserializeEvent, &OnDeserialize);

  OzmTypedProperty_RegisterTypes();
  RegisterPropertyMembers();
  RegisterLookupResultMembers();
}

void OzmProperty_UnregisterTypes()
{
  OzmTypedProperty_UnregisterTypes();
  uint16_t *pSlot = OzmProperty_c::GetStaticOzmObjTypeSlot();
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 0);
  *pSlot = 0;
}
