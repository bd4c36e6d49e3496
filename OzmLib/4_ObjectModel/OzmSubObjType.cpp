#include "4_ObjectModel/OzmSubObjType.h"

#include <cstdio>
#include <cstring>

#include "1_AtomicTypes/OzmASCII.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmMem.h"
#include "4_ObjectModel/OzmGrowingListSubObj.h"
#include "4_ObjectModel/OzmObjCategory.h"
#include "4_ObjectModel/OzmObjTypeTable.h"

static const char *const c_szSource = "4_ObjectModel\\OzmSubObjType";

using Access = OzmObjTypeRegistryAccess;

namespace {

// Room for registration names; they come from the engine's own registration code.
constexpr size_t c_nNameBuffer = 1024;

const char *NonNull(const char *szText)
{
  return szText ? szText : "";
}

template <typename... ARGS>
void FormatName(char (&aBuffer)[c_nNameBuffer], const char *szFormat, ARGS... args)
{
  const int n = snprintf(aBuffer, sizeof(aBuffer), szFormat, args...);
  if (n < 0 || (size_t)n >= sizeof(aBuffer)) OZM_ERROR(c_szSource, "member name too long (%d characters)", n);
}

// Every occurrence of szFind in szText replaced by szReplacement.
void ReplaceAll(char (&aBuffer)[c_nNameBuffer], const char *szText, const char *szFind,
                const char *szReplacement)
{
  const size_t nFind = strlen(szFind), nReplacement = strlen(szReplacement);
  size_t nOut = 0;
  for (const char *p = szText; *p;) {
    const bool isMatch = strncmp(p, szFind, nFind) == 0;
    const size_t nAdd = isMatch ? nReplacement : 1;
    if (nOut + nAdd >= sizeof(aBuffer)) OZM_ERROR(c_szSource, "member alias too long: %s", szText);
    memcpy(aBuffer + nOut, isMatch ? szReplacement : p, nAdd);
    nOut += nAdd;
    p += isMatch ? nFind : 1;
  }
  aBuffer[nOut] = 0;
}

bool IsLowerLetter(char c)
{
  return c >= 'a' && c <= 'z';
}

int32_t IndexOfPointer(const OzmGrowingList_tc<OzmSubObjType_c *> &rList, const OzmSubObjType_c *pSubObj)
{
  for (int32_t i = 0; i < rList.GetCount(); ++i)
    if (rList[i] == pSubObj) return i;
  return -1;
}

// The first member whose internal name equals the (prefix-free) name, ignoring case.
int32_t IndexOfName(const OzmGrowingList_tc<OzmSubObjType_c *> &rList, const char *szInternalName)
{
  const uint64_t uHash = OzmSubObjType_HashMemberName(szInternalName);
  for (int32_t i = 0; i < rList.GetCount(); ++i)
    if (rList[i]->GetNameHash() == uHash &&
        OzmASCII_IsEqualNoCase(rList[i]->GetInternalName(), szInternalName))
      return i;
  return -1;
}

bool IsTypeOrDerived(const OzmObjModelRegistry &rRegistry, int32_t i, uint16_t uType)
{
  return i != 0 && rRegistry.aTypeInUse[i] && (i == uType || OzmObjType_IsKindOf((uint16_t)i, uType));
}

} // namespace

const char *OzmSubObjType_SkipPrefix(const char *szName)
{
  if (!szName) return "";
  while (IsLowerLetter(*szName))
    ++szName;
  return szName;
}

bool OzmSubObjType_IsSameName(const char *szA, const char *szB)
{
  return OzmASCII_IsEqualNoCase(OzmSubObjType_SkipPrefix(szA), OzmSubObjType_SkipPrefix(szB)) != 0;
}

uint64_t OzmSubObjType_HashMemberName(const char *szName)
{
  const char *szStripped = OzmSubObjType_SkipPrefix(szName);
  const size_t nLength = strlen(szStripped);
  char aLocal[256];
  char *pUpper = nLength < sizeof(aLocal) ? aLocal : (char *)OzmMem_MallocFn(nLength + 1);
  for (size_t i = 0; i <= nLength; ++i)
    pUpper[i] = OzmASCII_ToUpperChar(szStripped[i]);
  const uint64_t uHash = OzmObjType_HashName(pUpper);
  if (pUpper != aLocal) OzmMem_FreeFn(pUpper);
  return uHash;
}

// ---------------------------------------------------------------------------------------------------
// OzmSubObjType_c

const Ozm::KavraLib::IObjectTypeDescriptor *OzmSubObjType_c::GetObjectType() const
{
  return OzmObjType_GetObjType(m_uTypeID);
}

bool OzmSubObjType_c::IsCollection() const
{
  return OzmObjType_IsCollectionType(m_uTypeID);
}

// The element type of a collection is answered by the collection kinds themselves.
const Ozm::KavraLib::IObjectTypeDescriptor *OzmSubObjType_c::GetElementObjectType() const
{
  if (!IsCollection()) return nullptr;
  const uint16_t uItem = OzmGrowingList_GetListItemObjType(this);
  return uItem ? OzmObjType_GetObjType(uItem) : nullptr;
}

// An object reference without a context that names the required type accepts any object.
const Ozm::KavraLib::IObjectTypeDescriptor *OzmSubObjType_c::GetContainedObjectType() const
{
  static const char *const c_aszReferences[] = {"OzmObjRef", "OzmStrongObjRef"};
  for (const char *szName : c_aszReferences) {
    const uint16_t uReference = OzmObjType_FindIDByName(szName, 1);
    if (uReference && OzmObjType_IsKindOf(m_uTypeID, uReference)) {
      const uint16_t uRequired = m_pTypeContext ? m_pTypeContext->GetRequiredObjType() : 0;
      return OzmObjType_GetObjType(uRequired ? uRequired : OzmObjType_GetRootTypeID());
    }
  }
  return nullptr;
}

void OzmSubObjType_c::SetInternalName(const char *szName)
{
  m_sInternalName.Assign(szName);
  m_uNameHash = OzmSubObjType_HashMemberName(GetInternalName());
}

void OzmSubObjType_c::SetCategory(const char *szCategory)
{
  m_nCategory = (szCategory && *szCategory) ? OzmSubObjType_FindOzmSubObjCategory(szCategory) : 0;
}

const char *OzmSubObjType_c::GetNameWithoutPrefix() const
{
  const char *szName = GetInternalName();
  if (szName[0] == 'i' && szName[1] == 's') return szName + 2;
  return OzmSubObjType_SkipPrefix(szName);
}

bool OzmSubObjType_c::IsNamed(const char *szName) const
{
  const char *szStripped = OzmSubObjType_SkipPrefix(szName);
  return OzmSubObjType_HashMemberName(szStripped) == m_uNameHash &&
         OzmASCII_IsEqualNoCase(szStripped, GetInternalName());
}

int32_t OzmSubObjType_c::GetArrayIndex(const char *szBaseName) const
{
  const char *szBase = OzmSubObjType_SkipPrefix(szBaseName);
  if (!OzmASCII_StartsWithNoCase(GetInternalName(), szBase)) return -1;
  return OzmASCII_ParseInt(GetInternalName() + strlen(szBase), nullptr, 0);
}

bool OzmSubObjType_c::IsSameMember(const OzmSubObjType_c &rOther) const
{
  return m_uNameHash == rOther.m_uNameHash && m_nOffset == rOther.m_nOffset &&
         m_uTypeID == rOther.m_uTypeID && m_sInternalName == rOther.m_sInternalName;
}

// ---------------------------------------------------------------------------------------------------
// OzmPropertyDescriptorHash_c

OzmPropertyDescriptorHash_c::OzmPropertyDescriptorHash_c() : m_lcEntries("_lcOzmPropertyDescriptorHashEntry")
{
  for (int32_t &nHead : m_aBucket)
    nHead = -1;
}

void OzmPropertyDescriptorHash_c::Add(uint64_t uNameHash, int32_t nIndex)
{
  const int32_t nBucket = (int32_t)(uNameHash & 63);
  m_lcEntries.Append({uNameHash, nIndex, m_aBucket[nBucket]});
  m_aBucket[nBucket] = m_lcEntries.GetCount() - 1;
}

int32_t OzmPropertyDescriptorHash_c::Find(uint64_t uNameHash) const
{
  for (int32_t i = m_aBucket[uNameHash & 63]; i >= 0; i = m_lcEntries[i].nNext)
    if (m_lcEntries[i].uNameHash == uNameHash) return m_lcEntries[i].nIndex;
  return -1;
}

void OzmPropertyDescriptorHash_c::Assign(const OzmPropertyDescriptorHash_c &rOther)
{
  memcpy(m_aBucket, rOther.m_aBucket, sizeof(m_aBucket));
  m_lcEntries.Assign(rOther.m_lcEntries);
}

// ---------------------------------------------------------------------------------------------------
// Members of OzmObjType_c that deal with sub-objects

int32_t OzmObjType_c::FindSubObjIndex(const char *szName) const
{
  return IndexOfName(m_lcOzmSubObjType, OzmSubObjType_SkipPrefix(szName));
}

const OzmSubObjType_c *OzmObjType_c::FindSubObjByName(const char *szName) const
{
  const int32_t nIndex = FindSubObjIndex(szName);
  return nIndex >= 0 ? m_lcOzmSubObjType[nIndex] : nullptr;
}

const char *OzmObjType_c::ResolveSubObjName(const char *szName) const
{
  if (const OzmSubObjType_c *pSubObj = FindSubObjByName(szName)) return pSubObj->GetInternalName();
  for (int32_t i = 0; i < m_lcSubObjAlias.GetCount(); ++i)
    if (OzmASCII_IsEqualNoCase(m_lcSubObjAlias[i].sAliasName.GetNonNullBuffer(), NonNull(szName)))
      return m_lcSubObjAlias[i].sCurrentName.GetNonNullBuffer();
  return szName;
}

// ---------------------------------------------------------------------------------------------------
// Registration

void OzmObjType_AddSubObjs(const char *szOwnerType, const OzmSubObjRegistration_s *pRows, int32_t nRows)
{
  for (int32_t i = 0; i < nRows; ++i) {
    const OzmSubObjRegistration_s &r = pRows[i];
    OzmObjType_AddSubObj(szOwnerType, r.szValueType, r.nOffset, r.szInternalName, r.szDisplayName,
                         r.szDescription, r.nFlags, r.szCategory, r.pContext, r.pDefaultValue);
  }
}

void OzmObjType_AddSubObj(const char *szOwnerType, const char *szValueType, int32_t nOffset,
                          const char *szInternalName, const char *szDisplayName, const char *szDescription,
                          int32_t nFlags, const char *szCategory, OzmSubObjTypeContext_c *pContext,
                          const void *pDefaultValue)
{
  OzmObjType_AddOrderedSubObj(-1, szOwnerType, szValueType, nOffset, szInternalName, szDisplayName,
                              szDescription, nFlags, szCategory, pContext, pDefaultValue);
}

void OzmObjType_AddOrderedSubObj(int32_t nCtorPriority, const char *szOwnerType, const char *szValueType,
                                 int32_t nOffset, const char *szInternalName, const char *szDisplayName,
                                 const char *szDescription, int32_t nFlags, const char *szCategory,
                                 OzmSubObjTypeContext_c *pContext, const void *pDefaultValue)
{
  const uint16_t uValueType = OzmObjType_FindIDByName(szValueType, 0);
  const uint16_t uOwnerType = OzmObjType_FindIDByName(szOwnerType, 0);
  OzmObjType_AddSubObjByTypeID(nCtorPriority, uOwnerType, uValueType, nOffset, szInternalName, szDisplayName,
                               szDescription, nFlags, szCategory, pContext, pDefaultValue);
}

void OzmObjType_AddSubObjByIDs(uint16_t uOwnerType, uint16_t uValueType, int32_t nOffset,
                               const char *szInternalName, const char *szDisplayName,
                               const char *szDescription, int32_t nFlags, const char *szCategory,
                               OzmSubObjTypeContext_c *pContext, const void *pDefaultValue)
{
  OzmObjType_AddSubObjByTypeID(-1, uOwnerType, uValueType, nOffset, szInternalName, szDisplayName,
                               szDescription, nFlags, szCategory, pContext, pDefaultValue);
}

void OzmObjType_AddSubObjByTypeID(int32_t nCtorPriority, uint16_t uOwnerType, uint16_t uValueType,
                                  int32_t nOffset, const char *szInternalName, const char *szDisplayName,
                                  const char *szDescription, int32_t nFlags, const char *szCategory,
                                  OzmSubObjTypeContext_c *pContext, const void *pDefaultValue)
{
  OzmObjModelRegistry &rRegistry = OzmObjModel_Registry();
  OZM_ASSERT_MSG(uOwnerType != 0 && uOwnerType < rRegistry.nTypeCount && rRegistry.aTypeInUse[uOwnerType],
                 c_szSource, "OzmObjType_AddSubObj: %s on a type that is not registered (%u)",
                 NonNull(szInternalName), (unsigned)uOwnerType);
  OZM_ASSERT_MSG(uValueType < rRegistry.nTypeCount, c_szSource,
                 "OzmObjType_AddSubObj: %s has value type id %u", NonNull(szInternalName),
                 (unsigned)uValueType);
  if ((!szCategory || !*szCategory) && (nFlags & OZMSUBOBJ_SYSTEM)) szCategory = "System";

  // A compound registered with the expand bit stands for its fields.
  if ((nFlags & OZMSUBOBJ_EXPAND) && rRegistry.aTypes[uValueType].GetSubObjCount() > 0) {
    // A value type derived from the owner would receive the fields it is being expanded into.
    OZM_ASSERT_MSG(!OzmObjType_IsKindOf(uValueType, uOwnerType), c_szSource,
                   "OzmObjType_AddSubObj: %s expands a type derived from its owner", NonNull(szInternalName));
    const OzmObjType_c &rValue = rRegistry.aTypes[uValueType];
    for (int32_t i = 0; i < rValue.GetSubObjCount(); ++i) {
      const OzmSubObjType_c *pField = rValue.GetSubObj(i);
      char aName[c_nNameBuffer];
      FormatName(aName, "%s%s", NonNull(szInternalName), pField->GetNameWithoutPrefix());
      OzmObjType_AddSubObjByTypeID(nCtorPriority, uOwnerType, pField->GetTypeID(),
                                   nOffset + (int32_t)pField->GetOffset(), aName, pField->GetDisplayName(),
                                   pField->GetDescription(),
                                   (nFlags & ~OZMSUBOBJ_EXPAND) | (int32_t)pField->GetFlags(), szCategory,
                                   pField->GetTypeContext(), pField->GetUserData());
    }
    return;
  }

  const char *szName = OzmSubObjType_SkipPrefix(szInternalName);
  OzmSubObjType_c *pSubObj = rRegistry.lcSubObjStore.AddNew();
  pSubObj->SetUserData(pDefaultValue);
  pSubObj->SetTypeID(uValueType);
  pSubObj->SetOffset(nOffset);
  pSubObj->SetInternalName(szName);
  pSubObj->SetDisplayName(szDisplayName);
  pSubObj->SetDescription(szDescription);
  pSubObj->SetFlags(nFlags);
  pSubObj->SetCategory(szCategory);
  pSubObj->SetTypeContext(pContext);
  pSubObj->SetConstructorPriority(nCtorPriority);
  if (pSubObj->GetCategory() == 0 && (nFlags & OZMSUBOBJ_SYSTEM)) pSubObj->SetCategory("System");
  pSubObj->SetOwnerTypeID(uOwnerType);

  // The owner and every type derived from it get the member at the end of their lists.
  for (int32_t i = uOwnerType; i < rRegistry.nTypeCount; ++i) {
    if (!IsTypeOrDerived(rRegistry, i, uOwnerType)) continue;
    OzmObjType_c &rType = rRegistry.aTypes[i];
    OzmGrowingList_tc<OzmSubObjType_c *> &rList = Access::SubObjs(rType);
    if (rList.GetCount() > OZMSUBOBJ_MAX_INDEX)
      OZM_ERROR(c_szSource,
                "OzmObjType_AddSubObj: type %s already has %d members, the most a sub-object id can address",
                rType.GetName(), rList.GetCount());
    rList.Append(pSubObj);
    Access::PropertyHash(rType).Add(pSubObj->GetNameHash(), rList.GetCount() - 1);
  }
  // Caches of a type's member list (creation plans, container positions) are made again.
  OzmObjModel_IncrementGeneration();

  // Colour members are also found under their plain colour names.
  char aAlias[c_nNameBuffer];
  if (strstr(szName, "RGBAColor")) {
    ReplaceAll(aAlias, szName, "RGBAColor", "ColorWithAlpha");
    OzmObjType_AddSubObjAliasByTypeID(uOwnerType, szName, aAlias);
  } else if (strstr(szName, "RGBColor")) {
    ReplaceAll(aAlias, szName, "RGBColor", "Color");
    OzmObjType_AddSubObjAliasByTypeID(uOwnerType, szName, aAlias);
  }
}

void OzmObjType_AddSubObjArray(const char *szOwnerType, const char *szValueType, int32_t nFirstOffset,
                               int32_t nStride, int32_t nCount, const char *szName, const char *szDisplayName,
                               const char *szDescription, int32_t nFlags, const char *szCategory,
                               OzmSubObjTypeContext_c *pContext, const void *pDefaultValue)
{
  const uint16_t uValueType = OzmObjType_FindIDByName(szValueType, 0);
  const uint16_t uOwnerType = OzmObjType_FindIDByName(szOwnerType, 0);
  OzmObjType_AddSubObjArrayByTypeID(uOwnerType, uValueType, nFirstOffset, nStride, nCount, szName,
                                    szDisplayName, szDescription, nFlags, szCategory, pContext,
                                    pDefaultValue);
}

void OzmObjType_AddSubObjArrayByTypeID(uint16_t uOwnerType, uint16_t uValueType, int32_t nFirstOffset,
                                       int32_t nStride, int32_t nCount, const char *szName,
                                       const char *szDisplayName, const char *szDescription, int32_t nFlags,
                                       const char *szCategory, OzmSubObjTypeContext_c *pContext,
                                       const void *pDefaultValue)
{
  const char *szBase = NonNull(szName);
  const size_t nLength = strlen(szBase);
  const char *szSeparator = (nLength && szBase[nLength - 1] >= '0' && szBase[nLength - 1] <= '9') ? "_" : "";
  for (int32_t i = 0; i < nCount; ++i) {
    char aName[c_nNameBuffer], aDisplayName[c_nNameBuffer];
    FormatName(aName, "%s%s%d", szBase, szSeparator, i);
    FormatName(aDisplayName, "%s %d", NonNull(szDisplayName), i);
    OzmObjType_AddSubObjByTypeID(-1, uOwnerType, uValueType, nFirstOffset + i * nStride, aName, aDisplayName,
                                 szDescription, nFlags | OZMSUBOBJ_ARRAY_ELEMENT, szCategory, pContext,
                                 pDefaultValue);
  }
}

void OzmObjType_AddSubObjAlias(const char *szType, const char *szCurrentName, const char *szAlias)
{
  OzmObjType_AddSubObjAliasByTypeID(OzmObjType_FindIDByName(szType, 0), szCurrentName, szAlias);
}

void OzmObjType_AddSubObjAliasByTypeID(uint16_t uType, const char *szCurrentName, const char *szAlias)
{
  OzmObjModelRegistry &rRegistry = OzmObjModel_Registry();
  OZM_ASSERT_MSG(uType != 0 && uType < rRegistry.nTypeCount && rRegistry.aTypeInUse[uType], c_szSource,
                 "OzmObjType_AddSubObjAlias: %s on a type that is not registered (%u)", NonNull(szAlias),
                 (unsigned)uType);
  const char *szCurrent = OzmSubObjType_SkipPrefix(szCurrentName);
  const char *szAliasName = OzmSubObjType_SkipPrefix(szAlias);
  const uint64_t uAliasHash = OzmSubObjType_HashMemberName(szAliasName);
  const int32_t nFirstIndex = IndexOfName(Access::SubObjs(rRegistry.aTypes[uType]), szCurrent);
  const OzmSubObjType_c *pMember =
      nFirstIndex >= 0 ? Access::SubObjs(rRegistry.aTypes[uType])[nFirstIndex] : nullptr;
  for (int32_t i = uType; i < rRegistry.nTypeCount; ++i) {
    if (!IsTypeOrDerived(rRegistry, i, uType)) continue;
    OzmObjType_c &rType = rRegistry.aTypes[i];
    OzmSubObjAlias_c *pAlias = Access::SubObjAliases(rType).AddNew();
    pAlias->sCurrentName.Assign(szCurrent);
    pAlias->sAliasName.Assign(szAliasName);
    if (!pMember) continue; // the alias is kept for name resolution only
    // The member's position in this type: where its descriptor is, or where this type's own edit of it is.
    int32_t nIndex = IndexOfPointer(Access::SubObjs(rType), pMember);
    if (nIndex < 0) nIndex = IndexOfName(Access::SubObjs(rType), szCurrent);
    if (nIndex >= 0) Access::PropertyHash(rType).Add(uAliasHash, nIndex);
  }
}

// ---------------------------------------------------------------------------------------------------
// Look-ups

const char *OzmObjType_ResolveSubObjName(uint16_t uType, const char *szName)
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(uType);
  return pType ? pType->ResolveSubObjName(szName) : szName;
}

const OzmSubObjType_c *OzmObjType_FindSubObj(uint16_t uType, const char *szName)
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(uType);
  if (!pType || !szName) return nullptr;
  if (const OzmSubObjType_c *pSubObj = pType->FindSubObjByName(szName)) return pSubObj;
  const char *szResolved = pType->ResolveSubObjName(szName);
  return szResolved != szName ? pType->FindSubObjByName(szResolved) : nullptr;
}

void *OzmObjType_FindSubObjOfValue(void *pValue, uint16_t uValueType, const char *szName,
                                   const OzmSubObjType_c **ppSubObj)
{
  const OzmSubObjType_c *pSubObj = OzmObjType_FindSubObj(uValueType, szName);
  if (ppSubObj) *ppSubObj = pSubObj;
  return pSubObj && pValue ? (char *)pValue + pSubObj->GetOffset() : nullptr;
}

const OzmSubObjType_c *OzmObjType_GetSubObjBySubObjID(uint32_t uSubObjID)
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(OzmSubObjID_GetTypeID(uSubObjID));
  return pType ? pType->GetSubObj(OzmSubObjID_GetIndex(uSubObjID)) : nullptr;
}
