#include "4_ObjectModel/OzmMapSubObject.h"

#include "1_AtomicTypes/OzmASCII.h"
#include "2_Misc/OzmDebug.h"
#include "4_ObjectModel/OzmECObjModel.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmGrowingListSubObj.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjCloneMap.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmStringSubObj.h"
#include "4_ObjectModel/OzmSubObjType.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

// Member offsets of engine classes: single inheritance without virtual bases, laid out predictably.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

static const char *const c_szSource = "4_ObjectModel\\OzmMapSubObject";

namespace {

struct PairType_s
{
  uint16_t uPairType;
  uint16_t uKeyType;
  uint16_t uValueType;
  OzmString_c cName;
};

typedef std::vector<PairType_s, OzmMemAllocator_tc<PairType_s>> PairTypeList_t;

// Made on first use, destroyed at exit.
PairTypeList_t &PairTypes()
{
  static PairTypeList_t s_vPairTypes;
  return s_vPairTypes;
}

OzmMapSubObject_c *AsMap(void *pValue)
{
  return static_cast<OzmMapSubObject_c *>(pValue);
}

// The pair kind of a map member: the list-item answer for the member, else the map's own.
uint16_t PairTypeOf(const OzmMapSubObject_c *pMap, const OzmEC_c *pContext)
{
  const uint16_t uPair = pContext ? OzmGrowingList_GetListItemObjType(pContext->PropertyDescriptor) : 0;
  return uPair ? uPair : pMap->GetPairTypeID();
}

bool HasPairs(const OzmMapSubObject_c *pMap, uint16_t uPair)
{
  const OzmObjType_c *pType = uPair ? OzmObjType_GetObjType(uPair) : nullptr;
  if (!pType) return false;
  if ((int32_t)pType->GetObjectSize() != pMap->GetEntries().GetElementSize())
    OZM_ERROR(c_szSource, "Map entries of %d bytes do not hold pairs of type %s (%u bytes)",
              pMap->GetEntries().GetElementSize(), pType->GetName(), pType->GetObjectSize());
  return true;
}

void *Entry(const OzmMapSubObject_c *pMap, int32_t nIndex)
{
  return const_cast<OzmGrowingListBase_c &>(pMap->GetEntries()).GetItemAddress(nIndex);
}

void DoNothing(void *, uint16_t, OzmEC_c *) {}

void OnCopySubObject(void *pValue, uint16_t, OzmEC_c *pContext)
{
  auto *pCopy = static_cast<OzmECCopySubObj_c *>(pContext);
  if (!pCopy) return;
  const auto *pSource = static_cast<const OzmMapSubObject_c *>(pCopy->pSource);
  // Raw memory gets an empty map of the source's class; without a source there is no class to make.
  if (pCopy->isConstruct) {
    if (!pSource) return;
    pSource->ConstructEmptyAt(pValue);
  }
  if (!pSource || pSource == pValue) return;
  OzmMapSubObject_c *pMap = AsMap(pValue);
  const uint16_t uPair = PairTypeOf(pSource, pContext);
  const int32_t nCount = pSource->GetCount();
  OzmGrowingListBase_c &rEntries = pMap->GetEntries();
  rEntries.Clear();
  if (nCount == 0 || !HasPairs(pMap, uPair) || !HasPairs(pSource, uPair)) return;
  rEntries.EnsureCapacity(nCount);
  OzmECCopySubObj_c oPairCopy; // system-only, no source, no construct flag
  for (int32_t i = 0; i < nCount; ++i) {
    rEntries.InsertRange(1, i);
    OzmSubObjValue_EndCreate(Entry(pMap, i), uPair, pContext->pcSubObjOwner);
    oPairCopy.pSource = Entry(pSource, i);
    OzmObj_TriggerSubObjEvent(Entry(pMap, i), uPair, pContext->pcSubObjOwner, nullptr,
                              OzmECCopySubObj_c::GetEventType(), &oPairCopy);
  }
}

// Entries in order, each compared as its pair type.
void OnCompareSubObject(void *pValue, uint16_t, OzmEC_c *pContext)
{
  auto *pCompare = static_cast<OzmECCompareSubObj_c *>(pContext);
  if (!pCompare) return;
  pCompare->nResult = 0;
  const auto *pOther = static_cast<const OzmMapSubObject_c *>(pCompare->pOther);
  const OzmMapSubObject_c *pMap = AsMap(pValue);
  if (!pOther || pOther == pMap) return;
  if (pOther->GetCount() != pMap->GetCount()) {
    pCompare->nResult = 1;
    return;
  }
  const uint16_t uPair = PairTypeOf(pMap, pContext);
  if (pMap->GetCount() == 0 || !HasPairs(pMap, uPair) || !HasPairs(pOther, uPair)) return;
  OzmReusableEC_tc<OzmECCompareSubObj_c> oPair;
  for (int32_t i = 0; i < pMap->GetCount() && pCompare->nResult == 0; ++i) {
    oPair->nResult = 0;
    oPair->pOther = Entry(pOther, i);
    OzmObj_TriggerSubObjEvent(Entry(pMap, i), uPair, pContext->pcSubObjOwner, nullptr,
                              OzmECCompareSubObj_c::GetEventType(), oPair.Get());
    pCompare->nResult = oPair->nResult;
  }
}

void OnCalculateHash(void *pValue, uint16_t, OzmEC_c *pContext)
{
  if (!pContext) return;
  const OzmMapSubObject_c *pMap = AsMap(pValue);
  const uint16_t uPair = PairTypeOf(pMap, pContext);
  if (pMap->GetCount() == 0 || !HasPairs(pMap, uPair)) return;
  for (int32_t i = 0; i < pMap->GetCount(); ++i)
    OzmObj_TriggerSubObjEvent(Entry(pMap, i), uPair, pContext->pcSubObjOwner, nullptr,
                              OzmECCalculateHash_c::GetEventType(), pContext);
}

void OnBeginDelete(void *pValue, uint16_t, OzmEC_c *pContext)
{
  if (pContext) AsMap(pValue)->GetEntries().Clear();
}

// A type registered under the entry's name with the entry's id is still the one the entry made.
bool IsLive(const PairType_s &r)
{
  return OzmObj_FindRegisteredTypeID(r.cName.GetNonNullBuffer()) == r.uPairType;
}

void AppendTypeName(OzmString_c *pName, uint16_t uType)
{
  OzmString_c cPart(OzmObjType_GetObjType(uType)->GetName());
  cPart.TruncateEverythingUpToAndIncludingLast('_', false);
  pName->Add(cPart);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// The string map

int64_t OzmStringOzmStringMap_c::HashKey(const char *szKey)
{
  return (int64_t)OzmASCII_Hash64(szKey ? szKey : "");
}

uint16_t OzmStringOzmStringMap_c::GetPairTypeID() const
{
  return OzmStringOzmStringMap_RegisterPairType();
}

OzmMapSubObject_c *OzmStringOzmStringMap_c::ConstructEmptyAt(void *pMemory) const
{
  return new (pMemory) OzmStringOzmStringMap_c();
}

const OzmString_c *OzmStringOzmStringMap_c::Find(const char *szKey) const
{
  const int64_t nHash = HashKey(szKey);
  for (int32_t i = 0; i < m_lcEntries.GetCount(); ++i)
    if (m_lcEntries[i].nKeyHash == nHash && m_lcEntries[i].cKey.IsEqual(szKey)) return &m_lcEntries[i].cValue;
  return nullptr;
}

void OzmStringOzmStringMap_c::Set(const char *szKey, const char *szValue)
{
  const int64_t nHash = HashKey(szKey);
  for (int32_t i = 0; i < m_lcEntries.GetCount(); ++i)
    if (m_lcEntries[i].nKeyHash == nHash && m_lcEntries[i].cKey.IsEqual(szKey)) {
      m_lcEntries[i].cValue = szValue;
      return;
    }
  OzmStringOzmStringPair_s *pEntry = m_lcEntries.AddNew();
  pEntry->nKeyHash = nHash;
  pEntry->cKey = szKey;
  pEntry->cValue = szValue;
}

bool OzmStringOzmStringMap_c::Remove(const char *szKey)
{
  const int64_t nHash = HashKey(szKey);
  for (int32_t i = 0; i < m_lcEntries.GetCount(); ++i)
    if (m_lcEntries[i].nKeyHash == nHash && m_lcEntries[i].cKey.IsEqual(szKey)) {
      m_lcEntries.RemoveAt(i);
      return true;
    }
  return false;
}

uint16_t OzmStringOzmStringMap_RegisterPairType()
{
  const uint16_t uString = OzmObj_FindRegisteredTypeID("OzmString");
  if (!uString) return 0;
  return OzmMapSubObj_GetPairType(uString, uString, (int32_t)offsetof(OzmStringOzmStringPair_s, cKey),
                                  (int32_t)offsetof(OzmStringOzmStringPair_s, cValue),
                                  (uint32_t)sizeof(OzmStringOzmStringPair_s));
}

// ---------------------------------------------------------------------------------------------------
// Pair types

uint16_t OzmMapSubObj_GetPairType(uint16_t uKeyType, uint16_t uValueType, int32_t nKeyOffset,
                                  int32_t nValueOffset, uint32_t uPairSize)
{
  PairTypeList_t &rTypes = PairTypes();
  for (const PairType_s &r : rTypes)
    if (r.uKeyType == uKeyType && r.uValueType == uValueType && IsLive(r)) return r.uPairType;
  if (!OzmObjType_GetObjType(uKeyType) || !OzmObjType_GetObjType(uValueType))
    OZM_ERROR(c_szSource, "OzmMapSubObj_GetPairType: key type %u or value type %u is not registered",
              uKeyType, uValueType);
  OzmString_c cName;
  AppendTypeName(&cName, uKeyType);
  AppendTypeName(&cName, uValueType);
  cName.Add("Pair");
  const char *szName = cName.GetNonNullBuffer();
  const uint16_t uPair =
      OzmObjType_Register(szName, "OzmSubObject", uPairSize, szName, szName, szName, "", nullptr);
  OzmObjType_AddSubObjByIDs(uPair, OzmObjType_FindIDByName("N64", 0), 0, "nKeyHash", "KeyHash",
                            "Hash value for key", 0, "Parameters", nullptr, nullptr);
  OzmObjType_AddSubObjByIDs(uPair, uKeyType, nKeyOffset, "cKey", "Key", "Key", 0, "Parameters", nullptr,
                            nullptr);
  OzmObjType_AddSubObjByIDs(uPair, uValueType, nValueOffset, "cValue", "Value", "Value", 0, "Parameters",
                            nullptr, nullptr);
  PairType_s &rEntry = rTypes.emplace_back();
  rEntry.uPairType = uPair;
  rEntry.uKeyType = uKeyType;
  rEntry.uValueType = uValueType;
  rEntry.cName = cName;
  return uPair;
}

int32_t OzmMapSubObj_GetPairTypeCount()
{
  return (int32_t)PairTypes().size();
}

// ---------------------------------------------------------------------------------------------------
// The kind

void OzmMapSubObject_RegisterType()
{
  const uint16_t uKind =
      OzmObjType_Register("OzmMapSubObject", "OzmSubObject", (uint32_t)sizeof(OzmStringOzmStringMap_c), "Map",
                          "Maps", "Associative container", "", nullptr);
  OzmObjType_SetTypeEventHandlerByID(uKind, OzmECReadASCII_c::GetEventType(), &DoNothing);
  OzmObjType_SetTypeEventHandlerByID(uKind, OzmECWriteASCII_c::GetEventType(), &DoNothing);
  OzmObjType_SetTypeEventHandlerByID(uKind, OzmECCopySubObj_c::GetEventType(), &OnCopySubObject);
  // The map's own bytes (links, the entry list's storage) say nothing about its entries.
  OzmObjType_SetTypeEventHandlerByID(uKind, OzmECCompareSubObj_c::GetEventType(), &OnCompareSubObject);
  OzmObjType_SetTypeEventHandlerByID(uKind, OzmECCalculateHash_c::GetEventType(), &OnCalculateHash);
  OzmObjType_SetTypeEventHandlerByID(uKind, OzmECBeginDelete_c::GetEventType(), &OnBeginDelete);
}

void OzmMapSubObject_UnregisterType()
{
  PairTypeList_t &rTypes = PairTypes();
  for (size_t i = 0; i < rTypes.size(); ++i) // unregistration runs handlers: no iterator is kept
    if (IsLive(rTypes[i])) {
      uint16_t uPair = rTypes[i].uPairType;
      OzmObjType_Unregister(&uPair, 0);
    }
  rTypes.clear();
  if (OzmMapSubObject_GetTypeID()) OzmObjType_UnregisterByName("OzmMapSubObject", 0);
}

uint16_t OzmMapSubObject_GetTypeID()
{
  return OzmObj_FindRegisteredTypeID("OzmMapSubObject");
}
