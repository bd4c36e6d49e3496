#include "4_ObjectModel/OzmObjType.h"

#include <cstring>

#include "1_AtomicTypes/OzmASCII.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmHashTable.h"
#include "2_Misc/OzmMem.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjFunctions.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjTypeTable.h"
#include "4_ObjectModel/OzmQueryResponse.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "9_Graphics/OzmBmp.h"

static const char *const c_szSource = "4_ObjectModel\\OzmObjType";

using Access = OzmObjTypeRegistryAccess;

namespace {

// Name -> type id. The key is the name hash; a hit is confirmed against the type's name and aliases,
// so a hash shared by two names can never answer the wrong type (registering such a pair is fatal).
OzmHashTable_tc<uint64_t, uint16_t> *g_pNameMap = nullptr;
constexpr uint32_t c_uNameMapFirstSlots = 3853; // the prime table's entry for 3300 types

// Entry i: base type id of type i. Written by registration only.
uint16_t *g_pBaseIDs = nullptr;

// The enumerator layer and the main thread's cache of the list asked last (main thread only).
OzmEnumValueLayer_c *g_pEnumLayer = nullptr;
struct EnumValueCache_s
{
  uint16_t uTypeID = 0;
  const OzmEnumValueList_t *pList = nullptr;
} g_oEnumCache;

// The one type that lists built-in instances.
struct DefaultInstances_s
{
  OzmBasicString_c sTypeName;
  const Ozm::KavraLib::DefaultInstanceInfo *pTable = nullptr;
  int32_t nCount = 0;
} g_oDefaultInstances;

bool IsNamedAs(const OzmObjType_c &rType, const char *szName)
{
  return OzmASCII_IsEqual(rType.GetName(), szName) || rType.HasAlias(szName);
}

const char *NonNull(const char *szText)
{
  return szText ? szText : "(null)";
}

const char *NonNullText(const char *szText)
{
  return szText ? szText : "";
}

void NameMap_Insert(const char *szName, uint16_t uTypeID)
{
  if (!g_pNameMap) {
    g_pNameMap = new OzmHashTable_tc<uint64_t, uint16_t>();
    g_pNameMap->Reset(c_uNameMapFirstSlots);
  }
  OzmHashTable_tc<uint64_t, uint16_t>::Entry_s *pEntry = nullptr;
  if (g_pNameMap->Insert({OzmObjType_HashName(szName), uTypeID}, &pEntry)) return;
  // Present: the first type under a name keeps it. A different name with the same hash is refused.
  const OzmObjModelRegistry &rRegistry = OzmObjModel_Registry();
  if (!IsNamedAs(rRegistry.aTypes[pEntry->value], szName))
    OZM_ERROR(c_szSource, "OzmObjType name \"%s\" has the same hash as the name of type %u (%s)", szName,
              (unsigned)pEntry->value, rRegistry.aTypes[pEntry->value].GetName());
}

uint16_t *BaseIDs()
{
  if (!g_pBaseIDs) {
    g_pBaseIDs = (uint16_t *)OzmMem_MallocFn(sizeof(uint16_t) * OZMOBJTYPE_CAPACITY);
    OzmMem_Zero(g_pBaseIDs, sizeof(uint16_t) * OZMOBJTYPE_CAPACITY);
  }
  return g_pBaseIDs;
}

[[noreturn]] void FailNotFound(const char *szName)
{
  OZM_ERROR(c_szSource, "OzmObjType %s not found", NonNull(szName));
}

} // namespace

uint64_t OzmObjType_HashName(const char *szText)
{
  return OzmASCII_Hash64(szText);
}

// ---------------------------------------------------------------------------------------------------
// OzmObjType_c

OzmObjType_c::OzmObjType_c()
    : m_lcOzmSubObjType("_lcOzmSubObjType"), m_lcAlias("_lcAlias"), m_lcSubObjAlias("_lcSubObjAlias"),
      m_lcPublishedEvents("_lcPublishedEvents"), m_lcImplementedInterfaces("_lcImplementedInterfaces"),
      m_lcForwardedProperties("_lcForwardedProperties")
{}

OzmObjType_c::~OzmObjType_c() = default;

void OzmObjType_c::SetName(const char *szName)
{
  m_sName.Assign(szName);
  NameMap_Insert(GetName(), m_uTypeID);
  // Value types with a user-interface variant ("N32Slider1_500", "R32Wheel10") are written by their
  // plain name.
  char aPlain[512];
  const size_t nLength = strlen(GetName());
  if (nLength >= sizeof(aPlain)) OZM_ERROR(c_szSource, "OzmObjType name too long: %s", GetName());
  memcpy(aPlain, GetName(), nLength + 1);
  if (char *p = strstr(aPlain, "Slider")) *p = 0;
  if (char *p = strstr(aPlain, "Wheel")) *p = 0;
  m_sPlainName.Assign(aPlain);
}

void OzmObjType_c::AddAlias(const char *szAlias)
{
  m_lcAlias.AddNew()->Assign(szAlias);
  NameMap_Insert(m_lcAlias.GetLast()->GetNonNullBuffer(), m_uTypeID);
}

bool OzmObjType_c::HasAlias(const char *szName) const
{
  for (int32_t i = 0; i < m_lcAlias.GetCount(); ++i)
    if (m_lcAlias[i] == OzmBasicStringKey(szName)) return true;
  return false;
}

int32_t OzmObjType_c::SetCategory(const char *szCategory)
{
  m_nCategory = OzmObjModel_FindOzmObjCategory(szCategory);
  return m_nCategory;
}

void OzmObjType_c::SetIcons(OzmBmp_c *pIcon, OzmBmp_c *pDisabledIcon)
{
  m_pIcon = pIcon;
  m_pDisabledIcon = pDisabledIcon ? pDisabledIcon : pIcon;
}

const char *OzmObjType_c::GetCategoryName() const
{
  const OzmObjModelRegistry *pRegistry = OzmObjModel_GetRegistry();
  if (!pRegistry || m_nCategory < 0 || m_nCategory >= pRegistry->lcOzmObjCategory.GetCount()) return "";
  return pRegistry->lcOzmObjCategory[m_nCategory].sName.GetNonNullBuffer();
}

const Ozm::KavraLib::IObjectTypeDescriptor *OzmObjType_c::GetBaseType() const
{
  return m_uBaseTypeID ? OzmObjType_GetObjType(m_uBaseTypeID) : nullptr;
}

bool OzmObjType_c::IsAbstract() const
{
  return OzmObjModel_IsAbstractCategory(m_nCategory);
}

bool OzmObjType_c::IsEnum() const
{
  const uint16_t uEnum32 = OzmObjType_FindIDByName("OzmEnum32", 1);
  const uint16_t uEnum64 = OzmObjType_FindIDByName("OzmEnum64", 1);
  if (!(uEnum32 && OzmObjType_IsKindOf(m_uTypeID, uEnum32)) &&
      !(uEnum64 && OzmObjType_IsKindOf(m_uTypeID, uEnum64)))
    return false;
  const uint16_t uObjRef = OzmObjType_FindIDByName("OzmObjRef", 1);
  const uint16_t uBool = OzmObjType_FindIDByName("BOOL", 1);
  return !(uObjRef && OzmObjType_IsKindOf(m_uTypeID, uObjRef)) &&
         !(uBool && OzmObjType_IsKindOf(m_uTypeID, uBool));
}

const Ozm::KavraLib::IPropertyDescriptor *OzmObjType_c::FindProperty(const char *szName) const
{
  if (!szName) return nullptr;
  const int32_t nIndex = m_oPropertyHash.Find(OzmSubObjType_HashMemberName(szName));
  return nIndex >= 0 ? m_lcOzmSubObjType[nIndex] : nullptr;
}

const Ozm::KavraLib::IPropertyDescriptor *OzmObjType_c::GetProperty(int32_t nIndex) const
{
  return GetSubObj(nIndex);
}

const OzmSubObjType_c *OzmObjType_c::GetSubObj(int32_t nIndex) const
{
  return nIndex >= 0 && nIndex < m_lcOzmSubObjType.GetCount() ? m_lcOzmSubObjType[nIndex] : nullptr;
}

const OzmEnumValueList_t *OzmObjType_c::GetEnumValueList() const
{
  if (!g_pEnumLayer || !IsEnum()) return nullptr;
  const bool isMainThread = OzmObj_IsInMainThread() != 0;
  if (isMainThread && g_oEnumCache.pList && g_oEnumCache.uTypeID == m_uTypeID) return g_oEnumCache.pList;
  const OzmEnumValueList_t *pList = m_pTypeContext ? g_pEnumLayer->GetContextList(m_pTypeContext) : nullptr;
  if (!pList) pList = g_pEnumLayer->AskList(m_uTypeID, isMainThread);
  if (isMainThread && pList) g_oEnumCache = {m_uTypeID, pList};
  return pList;
}

int32_t OzmObjType_c::GetEnumValueCount() const
{
  const OzmEnumValueList_t *pList = GetEnumValueList();
  return pList ? g_pEnumLayer->GetCount(pList) : 0;
}

Ozm::KavraLib::EnumValueInfo OzmObjType_c::GetEnumValue(int32_t nIndex) const
{
  const OzmEnumValueList_t *pList = GetEnumValueList();
  if (!pList || nIndex < 0 || nIndex >= g_pEnumLayer->GetCount(pList)) return {nullptr, nullptr, 0};
  return g_pEnumLayer->GetValue(pList, nIndex);
}

bool OzmObjType_c::IsFlagsEnum() const
{
  return g_pEnumLayer && m_pTypeContext && IsEnum() && g_pEnumLayer->IsFlagsContext(m_pTypeContext);
}

Ozm::KavraLib::ImplementedInterfaceInfo OzmObjType_c::GetImplementedInterface(int32_t nIndex) const
{
  if (nIndex < 0 || nIndex >= m_lcImplementedInterfaces.GetCount()) return {"", ""};
  const OzmObjTypeImplementedInterface_c &r = m_lcImplementedInterfaces[nIndex];
  return {r.sInterfaceName.GetNonNullBuffer(), r.sFamily.GetNonNullBuffer()};
}

// An event context is exposed when it is a function-call context, when it is not system-only and
// has a description, or when a type derived from it is exposed.
static bool IsEventContextExposed(const OzmObjType_c &rType)
{
  const char *szName = rType.GetName();
  const size_t nLength = strlen(szName);
  if (nLength >= 10 && OzmASCII_EndsWith(szName, "Functions")) return true;
  const int32_t nSystemOnly = OzmObjModel_GetSystemOnlyCategory();
  if (nSystemOnly >= 0 && rType.GetCategory() == nSystemOnly) return false;
  if (rType.GetDescription()[0]) return true;
  const int32_t nCount = OzmObjType_GetCount();
  for (int32_t i = 2; i < nCount; ++i) {
    const OzmObjType_c *pDerived = OzmObjType_GetObjType((uint16_t)i);
    if (pDerived && pDerived->GetBaseTypeID() == rType.GetTypeID() && IsEventContextExposed(*pDerived))
      return true;
  }
  return false;
}

// Object types are exposed in "ProxyLib" or when their "EvaluateProxy" handler says so.
bool OzmObjType_c::IsExposedInAPI() const
{
  const uint16_t uEC = OzmObjType_FindIDByName("OzmEC", 1);
  if (uEC && OzmObjType_IsKindOf(m_uTypeID, uEC)) return IsEventContextExposed(*this);
  if (!OzmObjType_IsKindOf(m_uTypeID, OzmObjType_GetRootTypeID())) return true;
  int32_t nAnswer = 0;
  const uint16_t uEvent = OzmECEvaluateProxy_c::GetEventType();
  if (uEvent && OzmObjType_GetEventHandler(m_uTypeID, uEvent)) {
    OzmReusableEC_tc<OzmECEvaluateProxy_c> oContext;
    oContext->uTypeID = m_uTypeID;
    oContext->nAnswer = 0;
    OzmObj_TriggerTypeEvent(m_uTypeID, uEvent, oContext.Get(), 0);
    nAnswer = oContext->nAnswer;
    oContext->nAnswer = 0;
  }
  return OzmASCII_IsEqual(GetCategoryName(), "ProxyLib") || nAnswer == 1;
}

int32_t OzmObjType_c::GetForwardedPropertyCount() const
{
  return m_lcForwardedProperties.GetCount();
}

Ozm::KavraLib::ForwardedPropertyInfo OzmObjType_c::GetForwardedProperty(int32_t nIndex) const
{
  if (nIndex < 0 || nIndex >= m_lcForwardedProperties.GetCount())
    return {"", nullptr, nullptr, nullptr, {0, 0, 0}};
  const OzmForwardedProperty_c &r = m_lcForwardedProperties[nIndex];
  return {r.sForwardedName.GetNonNullBuffer(),
          r.pReference,
          r.pTargetType,
          r.pTarget,
          {r.aOptions[0], r.aOptions[1], r.aOptions[2]}};
}

void OzmObjType_c::AddForwardedProperty(const char *szForwardedName, const char *szReferenceName,
                                        const char *szTargetTypeName, const char *szTargetName,
                                        int32_t nOption1, int32_t nOption2, int32_t nOption3)
{
  const OzmSubObjType_c *pReference = FindSubObjByName(szReferenceName);
  // Without its reference member the record would lead nowhere.
  if (!pReference)
    OZM_ERROR(c_szSource, "Unknown forwarded property reference '%s'", NonNull(szReferenceName));
  const OzmObjType_c *pTargetType = nullptr;
  if (szTargetTypeName && *szTargetTypeName)
    pTargetType = OzmObjType_GetObjTypeByName(szTargetTypeName);
  else {
    const OzmSubObjTypeContext_c *pContext = pReference->GetTypeContext();
    const uint16_t uRequired = pContext ? pContext->GetRequiredObjType() : 0;
    pTargetType = OzmObjType_GetObjType(uRequired ? uRequired : OzmObjType_GetRootTypeID());
  }
  const OzmSubObjType_c *pTarget = pTargetType ? pTargetType->FindSubObjByName(szTargetName) : nullptr;
  if (!pTarget) OZM_ERROR(c_szSource, "Unknown forwarded property '%s'", NonNull(szTargetName));
  OzmForwardedProperty_c *pRecord = m_lcForwardedProperties.AddNew();
  pRecord->sForwardedName.Assign(szForwardedName);
  pRecord->pReference = pReference;
  pRecord->pTargetType = pTargetType;
  pRecord->pTarget = pTarget;
  pRecord->aOptions[0] = (uint8_t)nOption1;
  pRecord->aOptions[1] = (uint8_t)nOption2;
  pRecord->aOptions[2] = (uint8_t)nOption3;
}

Ozm::KavraLib::PublishedEventInfo OzmObjType_c::GetPublishedEvent(int32_t nIndex) const
{
  if (nIndex < 0 || nIndex >= m_lcPublishedEvents.GetCount()) return {nullptr, ""};
  const OzmPublishedEvent_c &rEvent = m_lcPublishedEvents[nIndex];
  const OzmEventType_c *pRecord = OzmEventType_GetRecord(rEvent.uEventType);
  return {pRecord ? OzmObjType_GetObjType(pRecord->uContextTypeID) : nullptr,
          rEvent.sDescription.GetNonNullBuffer()};
}

const Ozm::KavraLib::IObjectTypeQueryResponseDescriptor *OzmObjType_c::GetQueryResponseDescriptor() const
{
  return OzmQueryResponse_FindByOwnerType(m_uTypeID);
}

const Ozm::KavraLib::IObjectTypeFunctionsDescriptor *OzmObjType_c::GetFunctionsDescriptor() const
{
  return OzmObjFunctions_FindByOwnerType(m_uTypeID);
}

int32_t OzmObjType_c::GetDefaultInstanceCount() const
{
  return g_oDefaultInstances.pTable && g_oDefaultInstances.sTypeName == m_sName ? g_oDefaultInstances.nCount
                                                                                : 0;
}

Ozm::KavraLib::DefaultInstanceInfo OzmObjType_c::GetDefaultInstance(int32_t nIndex) const
{
  if (nIndex < 0 || nIndex >= GetDefaultInstanceCount()) return {"", "", ""};
  const Ozm::KavraLib::DefaultInstanceInfo &r = g_oDefaultInstances.pTable[nIndex];
  return {NonNullText(r.szName), NonNullText(r.szVisibleName), NonNullText(r.szDescription)};
}

void OzmObjType_c::AddImplementedInterface(const OzmObjTypeImplementedInterface_c &rEntry)
{
  m_lcImplementedInterfaces.Append(rEntry);
}

void OzmObjType_c::RemoveImplementedInterface(const char *szInterfaceName)
{
  for (int32_t i = 0; i < m_lcImplementedInterfaces.GetCount(); ++i)
    if (m_lcImplementedInterfaces[i].sInterfaceName == OzmBasicStringKey(szInterfaceName)) {
      m_lcImplementedInterfaces.RemoveAt(i);
      return;
    }
}

void OzmObjType_c::UpdateImplementedInterface(const OzmObjTypeImplementedInterface_c &rEntry,
                                              const OzmObjTypeImplementedInterface_c &rNewEntry)
{
  for (int32_t i = 0; i < m_lcImplementedInterfaces.GetCount(); ++i)
    if (m_lcImplementedInterfaces[i].sInterfaceName == rEntry.sInterfaceName) {
      m_lcImplementedInterfaces[i] = rNewEntry;
      return;
    }
}

bool OzmObjType_c::ImplementsInterface(const char *szInterfaceName) const
{
  for (int32_t i = 0; i < m_lcImplementedInterfaces.GetCount(); ++i)
    if (m_lcImplementedInterfaces[i].sInterfaceName == OzmBasicStringKey(szInterfaceName)) return true;
  return false;
}

bool OzmObjType_c::IsSerializable() const
{
  return ImplementsInterface("ISaveCopySerializableObject") ||
         ImplementsInterface("IStandAloneSerializableObject");
}

OzmSubObjType_c *OzmObjType_c::EditSubObj(int32_t nIndex)
{
  OZM_ASSERT_MSG(nIndex >= 0 && nIndex < m_lcOzmSubObjType.GetCount(), c_szSource,
                 "OzmObjType %s has no member %d", GetName(), nIndex);
  OzmSubObjType_c *pShared = m_lcOzmSubObjType[nIndex];
  if (pShared->GetOwnerTypeID() == m_uTypeID) return pShared;
  OzmObjModelRegistry &rRegistry = OzmObjModel_Registry();
  OzmSubObjType_c *pOwn = rRegistry.lcSubObjStore.AddNew();
  *pOwn = *pShared;
  pOwn->SetOwnerTypeID(m_uTypeID);
  m_lcOzmSubObjType[nIndex] = pOwn;
  for (int32_t i = m_uTypeID + 1; i < rRegistry.nTypeCount; ++i) {
    if (!rRegistry.aTypeInUse[i] || !OzmObjType_IsKindOf((uint16_t)i, m_uTypeID)) continue;
    OzmGrowingList_tc<OzmSubObjType_c *> &rList = Access::SubObjs(rRegistry.aTypes[i]);
    for (int32_t j = 0; j < rList.GetCount(); ++j)
      if (rList[j] == pShared) rList[j] = pOwn;
  }
  OzmObjModel_IncrementGeneration();
  return pOwn;
}

OzmSubObjType_c *OzmObjType_c::EditSubObjByName(const char *szName)
{
  const int32_t nIndex = FindSubObjIndex(szName);
  OZM_ASSERT_MSG(nIndex >= 0, c_szSource, "OzmObjType %s has no member %s", GetName(), NonNull(szName));
  return EditSubObj(nIndex);
}

// ---------------------------------------------------------------------------------------------------
// Registration

uint16_t OzmObjType_Register(const char *szName, const char *szBaseName, uint32_t uObjectSize,
                             const char *szDisplayName, const char *szPluralDisplayName,
                             const char *szDescription, const char *szCategory,
                             OzmObjTypeContext_c *pTypeContext)
{
  const uint16_t uBaseID = OzmObjType_FindIDByName(szBaseName, 0);
  return OzmObjType_RegisterWithBaseID(szName, uBaseID, uObjectSize, szDisplayName, szPluralDisplayName,
                                       szDescription, szCategory, pTypeContext);
}

uint16_t OzmObjType_RegisterWithBaseID(const char *szName, uint16_t uBaseID, uint32_t uObjectSize,
                                       const char *szDisplayName, const char *szPluralDisplayName,
                                       const char *szDescription, const char *szCategory,
                                       OzmObjTypeContext_c *pTypeContext)
{
  OzmObjModelRegistry &rRegistry = OzmObjModel_Registry();
  if (rRegistry.nTypeCount >= OZMOBJTYPE_CAPACITY)
    OZM_ERROR(c_szSource, "OzmObjType_Register: the type table is full (%d types), cannot register %s",
              OZMOBJTYPE_CAPACITY, NonNull(szName));
  OZM_ASSERT_MSG(uBaseID < rRegistry.nTypeCount, c_szSource, "OzmObjType_Register: %s has base type id %u",
                 NonNull(szName), (unsigned)uBaseID);
  OzmObjModel_IncrementGeneration();
  const uint16_t uID = (uint16_t)rRegistry.nTypeCount++;
  rRegistry.aTypeInUse[uID] = 1;
  OzmObjType_c &rType = rRegistry.aTypes[uID];

  if (uBaseID) {
    OzmObjType_c &rBase = rRegistry.aTypes[uBaseID];
    // The same descriptors as the base: one address per member across the hierarchy.
    Access::SubObjs(rType).Assign(Access::SubObjs(rBase));
    Access::PublishedEvents(rType).Assign(Access::PublishedEvents(rBase));
    Access::Interfaces(rType).Assign(Access::Interfaces(rBase));
    Access::SubObjAliases(rType).Assign(Access::SubObjAliases(rBase));
    memcpy(rRegistry.aHandlerSlots[uID], rRegistry.aHandlerSlots[uBaseID],
           sizeof(rRegistry.aHandlerSlots[0]));
    // Entries name positions in the list, which starts as a copy of the base's.
    Access::PropertyHash(rType).Assign(Access::PropertyHash(rBase));
    rType.SetObjTypeContext(rBase.GetObjTypeContext());
  }

  Access::SetTypeID(rType, uID);
  rType.SetName(szName);
  rType.SetDisplayName(szDisplayName);
  rType.SetPluralDisplayName(szPluralDisplayName);
  rType.SetDescription(szDescription);
  rType.SetBaseTypeID(uBaseID);
  rType.SetObjectSize(uObjectSize);
  if (szCategory || !uBaseID)
    rType.SetCategory(szCategory); // a null name is the empty category
  else
    Access::SetCategoryIndex(rType, rRegistry.aTypes[uBaseID].GetCategory());
  if (pTypeContext) rType.SetObjTypeContext(pTypeContext);
  BaseIDs()[uID] = uBaseID;
  return uID;
}

void OzmObjType_Unregister(uint16_t *pTypeID, int32_t isRecursive)
{
  OzmObjModelRegistry &rRegistry = OzmObjModel_Registry();
  const uint16_t uID = *pTypeID;
  OZM_ASSERT_MSG(uID < rRegistry.nTypeCount, c_szSource, "OzmObjType_Unregister: no type %u", (unsigned)uID);
  if (isRecursive)
    for (int32_t i = rRegistry.nTypeCount - 1; i >= 1; --i)
      if (i != uID && rRegistry.aTypeInUse[i] && OzmObjType_IsKindOf((uint16_t)i, uID)) {
        uint16_t uDerived = (uint16_t)i;
        OzmObjType_Unregister(&uDerived, 1);
      }
  // No object outlives its type: the calling thread's objects of the type and of the types derived from it
  // go first. Other threads delete theirs when they end.
  OzmObj_DeleteAllOfType(uID, true, 1);
  OzmObjModel_IncrementGeneration();
  Access::SubObjAliases(rRegistry.aTypes[uID]).Clear();
  rRegistry.aTypeInUse[uID] = 0;
  *pTypeID = 0;
}

void OzmObjType_UnregisterByName(const char *szName, int32_t isRecursive)
{
  OzmObjModel_IncrementGeneration();
  uint16_t uID = OzmObjType_FindIDByName(szName, 0);
  OzmObjType_Unregister(&uID, isRecursive);
}

void OzmObjType_AddAlias(const char *szTypeName, const char *szAlias)
{
  OzmObjType_AddAliasByTypeID(OzmObjType_FindIDByName(szTypeName, 0), szAlias);
}

void OzmObjType_AddAliasByTypeID(uint16_t uTypeID, const char *szAlias)
{
  OzmObjType_c *pType = OzmObjType_GetObjType(uTypeID);
  OZM_ASSERT_MSG(pType, c_szSource, "OzmObjType_AddAlias: no type %u", (unsigned)uTypeID);
  pType->AddAlias(szAlias);
}

// ---------------------------------------------------------------------------------------------------
// Look-ups

uint16_t OzmObjType_FindIDByName(const char *szName, int32_t isAllowMissing)
{
  const OzmObjModelRegistry *pRegistry = OzmObjModel_GetRegistry();
  if (isAllowMissing && (!pRegistry || !pRegistry->isAlive)) return 0;
  if (szName && pRegistry) {
    if (g_pNameMap) {
      const auto *pEntry = g_pNameMap->Find(OzmObjType_HashName(szName));
      if (pEntry && IsNamedAs(pRegistry->aTypes[pEntry->value], szName)) return pEntry->value;
    } else {
      for (int32_t i = pRegistry->nTypeCount - 1; i >= 0; --i)
        if (pRegistry->aTypeInUse[i] && OzmASCII_IsEqual(pRegistry->aTypes[i].GetName(), szName))
          return (uint16_t)i;
      for (int32_t i = pRegistry->nTypeCount - 1; i >= 0; --i)
        if (pRegistry->aTypeInUse[i] && pRegistry->aTypes[i].HasAlias(szName)) return (uint16_t)i;
    }
  }
  if (isAllowMissing) return 0;
  FailNotFound(szName);
}

uint16_t OzmObjType_GetIDByName(const char *szName, int32_t isAllowMissing)
{
  return OzmObjType_FindIDByName(szName, isAllowMissing);
}

OzmObjType_c *OzmObjType_GetObjType(uint16_t uTypeID)
{
  OzmObjModelRegistry *pRegistry = OzmObjModel_GetRegistry();
  if (!pRegistry || uTypeID >= OZMOBJTYPE_CAPACITY || !pRegistry->aTypeInUse[uTypeID]) return nullptr;
  return &pRegistry->aTypes[uTypeID];
}

OzmObjType_c *OzmObjType_GetObjTypeByName(const char *szName)
{
  OzmObjType_c *pType = OzmObjType_GetObjType(OzmObjType_FindIDByName(szName, 0));
  if (!pType) FailNotFound(szName); // the name stayed behind an unregistered type
  return pType;
}

int32_t OzmObjType_GetCount()
{
  const OzmObjModelRegistry *pRegistry = OzmObjModel_GetRegistry();
  return pRegistry ? pRegistry->nTypeCount : 0;
}

uint16_t OzmObjType_GetRootTypeID()
{
  const OzmObjModelRegistry *pRegistry = OzmObjModel_GetRegistry();
  return pRegistry ? pRegistry->uObjTypeID : 0;
}

uint16_t OzmObjType_GetSubObjectRootTypeID()
{
  const OzmObjModelRegistry *pRegistry = OzmObjModel_GetRegistry();
  return pRegistry ? pRegistry->uSubObjectTypeID : 0;
}

bool OzmObjType_IsKindOf(uint16_t uTypeID, uint16_t uBaseTypeID)
{
  if (uTypeID == uBaseTypeID) return true;
  if (!g_pBaseIDs || uTypeID >= OZMOBJTYPE_CAPACITY) return false;
  // Base ids are always lower than their types' ids, so the walk ends.
  while (uTypeID != 0) {
    uTypeID = g_pBaseIDs[uTypeID];
    if (uTypeID == uBaseTypeID) return uTypeID != 0;
  }
  return false;
}

bool OzmObjType_IsTextCreatable(uint16_t uTypeID)
{
  if (!g_pBaseIDs || uTypeID >= OZMOBJTYPE_CAPACITY) return false;
  for (uint16_t u = uTypeID; u != 0; u = g_pBaseIDs[u]) {
    const OzmObjType_c *pType = OzmObjType_GetObjType(u);
    if (pType && pType->IsTextCreatableBase()) return true;
  }
  return false;
}

uint16_t OzmObjType_GetCommonBaseTypeID(uint16_t uTypeID, uint16_t uOtherTypeID)
{
  const uint16_t uSubObject = OzmObjType_GetSubObjectRootTypeID();
  if (uTypeID >= OZMOBJTYPE_CAPACITY || !g_pBaseIDs) return uSubObject;
  for (uint16_t u = uTypeID; u != 0; u = g_pBaseIDs[u]) {
    if (u == uSubObject) return uSubObject;
    if (OzmObjType_IsKindOf(uOtherTypeID, u)) return u;
  }
  return uSubObject;
}

bool OzmObjType_IsCollectionType(uint16_t uTypeID)
{
  static const char *const c_aszCollections[] = {"OzmGrowingListBase", "OzmGrowingListPOD", "OzmMapSubObject",
                                                 "OzmGrowingListByRef"};
  for (const char *szName : c_aszCollections) {
    const uint16_t uCollection = OzmObjType_FindIDByName(szName, 1);
    if (uCollection && OzmObjType_IsKindOf(uTypeID, uCollection)) return true;
  }
  return false;
}

static void GetIconOnChain(const OzmObjType_c *pType, OzmBmp_c *pOut, bool isDisabled)
{
  const OzmObjModelRegistry *pRegistry = OzmObjModel_GetRegistry();
  if (!pRegistry || !pType || !pOut) return;
  for (const OzmObjType_c *p = pType;; p = &pRegistry->aTypes[p->GetBaseTypeID()]) {
    if (p->GetOwnIcon() || p->GetOwnDisabledIcon()) {
      const OzmBmp_c *pIcon = isDisabled ? p->GetOwnDisabledIcon() : p->GetOwnIcon();
      *pOut = pIcon; // an empty bitmap when the type has only the other icon
      return;
    }
    if (p->GetBaseTypeID() == 0) return;
  }
}

void OzmObjType_GetIcon(const OzmObjType_c *pType, OzmBmp_c *pIcon)
{
  GetIconOnChain(pType, pIcon, false);
}

void OzmObjType_GetDisabledIcon(const OzmObjType_c *pType, OzmBmp_c *pIcon)
{
  GetIconOnChain(pType, pIcon, true);
}

const uint16_t *OzmObjType_GetBaseIDArray()
{
  return BaseIDs();
}

void OzmObjType_FreeBaseIDArray()
{
  OzmMem_FreeFn(g_pBaseIDs);
  g_pBaseIDs = nullptr;
}

void OzmObjType_DestroyNameMap()
{
  delete g_pNameMap;
  g_pNameMap = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Forwarded properties, nested member status, descriptor overrides

void OzmObjType_AddForwardedProperty(const char *szTypeName, const char *szForwardedName,
                                     const char *szReferenceName, const char *szTargetTypeName,
                                     const char *szTargetName, int32_t nOption1, int32_t nOption2,
                                     int32_t nOption3)
{
  const uint16_t uTypeID = OzmObjType_FindIDByName(szTypeName, 1);
  OzmObjType_c *pType = uTypeID ? OzmObjType_GetObjType(uTypeID) : nullptr;
  if (!pType) return;
  pType->AddForwardedProperty(szForwardedName, szReferenceName, szTargetTypeName, szTargetName, nOption1,
                              nOption2, nOption3);
}

static uint32_t RecursiveSubObjStatus(uint16_t uTypeID, uint16_t uValueTypeID, int64_t nOffset,
                                      int32_t nDepth)
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(uTypeID);
  // Compounds nest a few levels at most; a deeper chain can only be a member that contains itself.
  if (pType && nDepth < 64)
    for (int32_t i = 0; i < pType->GetSubObjCount(); ++i) {
      const OzmSubObjType_c *pMember = pType->GetSubObj(i);
      const OzmObjType_c *pValueType = OzmObjType_GetObjType(pMember->GetTypeID());
      const int64_t nSize = pValueType && pValueType->GetObjectSize() ? pValueType->GetObjectSize() : 1;
      const int64_t nStart = pMember->GetOffset();
      if (nOffset < nStart || nOffset >= nStart + nSize) continue;
      if (pMember->GetTypeID() == uValueTypeID) return pMember->GetFlags();
      return pMember->GetFlags() |
             RecursiveSubObjStatus(pMember->GetTypeID(), uValueTypeID, nOffset - nStart, nDepth + 1);
    }
  OZM_ERROR(c_szSource, "OzmObjType_GetRecursiveSubObjStatus(): Illegal input");
}

uint32_t OzmObjType_GetRecursiveSubObjStatus(uint16_t uTypeID, uint16_t uValueTypeID, int64_t nOffset)
{
  return RecursiveSubObjStatus(uTypeID, uValueTypeID, nOffset, 0);
}

namespace {

// The type's descriptor of member nIndex, made its own and shared with no other type, so that a change
// reaches this type only.
OzmSubObjType_c *OwnDescriptorForTypeOnly(OzmObjType_c &rType, int32_t nIndex)
{
  OzmObjModelRegistry &rRegistry = OzmObjModel_Registry();
  OzmSubObjType_c *pCurrent = Access::SubObjs(rType)[nIndex];
  bool isShared = pCurrent->GetOwnerTypeID() != rType.GetTypeID();
  for (int32_t i = 1; !isShared && i < rRegistry.nTypeCount; ++i) {
    if (i == rType.GetTypeID() || !rRegistry.aTypeInUse[i]) continue;
    const OzmGrowingList_tc<OzmSubObjType_c *> &rList = Access::SubObjs(rRegistry.aTypes[i]);
    for (int32_t j = 0; j < rList.GetCount() && !isShared; ++j)
      isShared = rList[j] == pCurrent;
  }
  if (!isShared) return pCurrent;
  OzmSubObjType_c *pOwn = rRegistry.lcSubObjStore.AddNew();
  *pOwn = *pCurrent;
  pOwn->SetOwnerTypeID(rType.GetTypeID());
  Access::SubObjs(rType)[nIndex] = pOwn;
  OzmObjModel_IncrementGeneration();
  return pOwn;
}

int32_t FindNamedSubObj(const OzmObjType_c &rType, const char *szName)
{
  const char *szResolved = rType.ResolveSubObjName(szName);
  for (int32_t i = 0; i < rType.GetSubObjCount(); ++i)
    if (rType.GetSubObj(i)->IsNamed(szResolved)) return i;
  return -1;
}

void CacheDescriptor(OzmSubObjOverrideCache &rCache, OzmSubObjType_c *pDescriptor)
{
  for (int32_t i = 0; i < rCache.nCount; ++i)
    if (rCache.apDescriptors[i] == pDescriptor) return;
  if (rCache.nCount >= OzmSubObjOverrideCache::c_nMaxDescriptors)
    OZM_ERROR(c_szSource, "Descriptor override of %s: more than %d descriptors", pDescriptor->GetName(),
              OzmSubObjOverrideCache::c_nMaxDescriptors);
  rCache.apDescriptors[rCache.nCount++] = pDescriptor;
}

// The types derived from uBase, directly or not, depth first in id order.
void CacheDerived(OzmSubObjOverrideCache &rCache, uint16_t uBase, const char *szName)
{
  OzmObjModelRegistry &rRegistry = OzmObjModel_Registry();
  for (int32_t i = uBase + 1; i < rRegistry.nTypeCount; ++i) {
    if (!rRegistry.aTypeInUse[i] || rRegistry.aTypes[i].GetBaseTypeID() != uBase) continue;
    OzmObjType_c &rType = rRegistry.aTypes[i];
    const int32_t nIndex = FindNamedSubObj(rType, szName);
    if (nIndex >= 0) {
      OzmSubObjType_c *pShared = Access::SubObjs(rType)[nIndex];
      bool isCached = false;
      for (int32_t j = 0; j < rCache.nCount && !isCached; ++j)
        isCached = rCache.apDescriptors[j] == pShared;
      // A descriptor of its own, or one a type between it and the base made its own, stays as it is.
      if (!isCached) CacheDescriptor(rCache, rType.EditSubObj(nIndex));
    }
    CacheDerived(rCache, (uint16_t)i, szName);
  }
}

// Brings the cache up to date for (type, name, recursion).
void FillOverrideCache(OzmSubObjOverrideCache &rCache, uint16_t uTypeID, const char *szName,
                       int32_t isRecursive)
{
  OzmObjType_c *pType = OzmObjType_GetObjType(uTypeID);
  if (!pType)
    OZM_ERROR(c_szSource, "Descriptor override on type %u, which is not registered", (unsigned)uTypeID);
  const char *szResolved = pType->ResolveSubObjName(NonNullText(szName));
  const size_t nLength = strlen(szResolved);
  const bool isSameRequest = nLength <= (size_t)OzmSubObjOverrideCache::c_nMaxName &&
                             rCache.uTypeID == uTypeID && rCache.isRecursive == (isRecursive != 0) &&
                             strcmp(rCache.aName, szResolved) == 0;
  if (isSameRequest && rCache.nGeneration >= OzmObjModel_GetGeneration()) return;
  // A longer name is not kept: such a cache is filled again on every call.
  const size_t nKept = nLength <= (size_t)OzmSubObjOverrideCache::c_nMaxName ? nLength : 0;
  memcpy(rCache.aName, szResolved, nKept);
  rCache.aName[nKept] = 0;
  rCache.uTypeID = uTypeID;
  rCache.isRecursive = isRecursive != 0;
  rCache.nCount = 0;
  const int32_t nIndex = FindNamedSubObj(*pType, szResolved);
  if (nIndex >= 0)
    CacheDescriptor(rCache,
                    isRecursive ? pType->EditSubObj(nIndex) : OwnDescriptorForTypeOnly(*pType, nIndex));
  if (isRecursive) CacheDerived(rCache, uTypeID, szResolved);
  rCache.nGeneration = nKept == nLength ? OzmObjModel_GetGeneration() : -1;
}

} // namespace

void OzmObjType_SetSubObjReadOnly(OzmSubObjOverrideCache *pCache, uint16_t uTypeID, const char *szName,
                                  int32_t isReadOnly, int32_t isRecursive)
{
  FillOverrideCache(*pCache, uTypeID, szName, isRecursive);
  for (int32_t i = 0; i < pCache->nCount; ++i) {
    OzmSubObjType_c *p = pCache->apDescriptors[i];
    p->SetFlags(isReadOnly ? (int32_t)(p->GetFlags() | OZMSUBOBJ_READONLY)
                           : (int32_t)(p->GetFlags() & ~(uint32_t)OZMSUBOBJ_READONLY));
  }
  OzmObjModel_IncrementGeneration(); // the descriptors changed after the cache handed them out
}

void OzmObjType_OverrideSubObj(OzmSubObjOverrideCache *pCache, uint16_t uTypeID, const char *szName,
                               int32_t nFlags, int32_t isRecursive, const char *szDisplayName,
                               uint16_t uValueTypeID)
{
  FillOverrideCache(*pCache, uTypeID, szName, isRecursive);
  for (int32_t i = 0; i < pCache->nCount; ++i) {
    OzmSubObjType_c *p = pCache->apDescriptors[i];
    p->SetFlags(nFlags);
    if (uValueTypeID) p->SetTypeID(uValueTypeID);
    if (szDisplayName) p->SetDisplayName(szDisplayName);
  }
  OzmObjModel_IncrementGeneration(); // the descriptors changed after the cache handed them out
}

// ---------------------------------------------------------------------------------------------------
// Enumerator layer, built-in instances

void OzmObjType_SetEnumValueLayer(OzmEnumValueLayer_c *pLayer)
{
  g_pEnumLayer = pLayer;
  g_oEnumCache = {};
}

void OzmObjType_ResetEnumValueCache()
{
  g_oEnumCache = {};
}

void OzmObjType_SetDefaultInstances(const char *szTypeName, const Ozm::KavraLib::DefaultInstanceInfo *pTable,
                                    int32_t nCount)
{
  g_oDefaultInstances.sTypeName.Assign(szTypeName);
  g_oDefaultInstances.pTable = pTable;
  g_oDefaultInstances.nCount = pTable && nCount > 0 ? nCount : 0;
}
