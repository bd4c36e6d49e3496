#include "4_ObjectModel/OzmObjList.h"

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmMem.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmSubObjType.h"

static const char *const c_szSource = "4_ObjectModel\\OzmObjList";

namespace {

constexpr uint32_t c_uFirstBucketCount = 0x40000; // 262144
constexpr uint32_t c_uMaxBucketCount = 0x80000000u;

struct ObjTable_s
{
  int64_t nThreadID = -1;
  OzmObjListSpecificType_c oAll;
  // Id hash: a power-of-two bucket count, chains through OzmObj_c::pNextInThreadTable.
  uint32_t uBucketCount = 0;
  uint32_t uEntryCount = 0;
  OzmObj_c **ppBuckets = nullptr;
  OzmObjListSpecificType_c *apExact[OZMOBJTYPE_CAPACITY] = {};
  OzmObjListSpecificType_c *apKind[OZMOBJTYPE_CAPACITY] = {};
};

thread_local ObjTable_s *t_pTable = nullptr;
thread_local uint64_t t_uRemovals = 0;

// Written once during start-up, before other threads use it.
int64_t g_nMainThreadID = -1;

OzmObj_c **AllocBuckets(uint32_t uCount)
{
  OzmObj_c **ppBuckets = (OzmObj_c **)OzmMem_MallocFn(sizeof(OzmObj_c *) * (uint64_t)uCount);
  OzmMem_Zero(ppBuckets, (int64_t)sizeof(OzmObj_c *) * uCount);
  return ppBuckets;
}

// Appends to the end of the chain; a second object under one id is an invariant broken elsewhere.
void Link(OzmObj_c **ppBucket, OzmObj_c *pObj)
{
  OzmObj_c **ppNext = ppBucket;
  while (*ppNext) {
    if ((*ppNext)->oSelf == pObj->oSelf) {
      if (*ppNext == pObj) return;
      OZM_ERROR(c_szSource, "OzmObjList_InsertID: object id %lld is in the table already",
                (long long)pObj->oSelf);
    }
    ppNext = &(*ppNext)->pNextInThreadTable;
  }
  pObj->pNextInThreadTable = nullptr;
  *ppNext = pObj;
}

void GrowHash(ObjTable_s &rTable)
{
  if (rTable.uBucketCount >= c_uMaxBucketCount)
    OZM_ERROR(c_szSource, "OzmObjList_InsertID: the id hash is full (%u entries)", rTable.uEntryCount);
  const uint32_t uNewCount = rTable.uBucketCount * 2;
  OzmObj_c **ppNew = AllocBuckets(uNewCount);
  // Chain tails of the new table, so that moving keeps each chain's order without walking it.
  OzmObj_c **ppTails = AllocBuckets(uNewCount);
  for (uint32_t b = 0; b < rTable.uBucketCount; ++b) {
    OzmObj_c *pObj = rTable.ppBuckets[b];
    while (pObj) {
      OzmObj_c *pNext = pObj->pNextInThreadTable;
      const uint32_t uBucket = (uint32_t)pObj->oSelf & (uNewCount - 1);
      pObj->pNextInThreadTable = nullptr;
      if (ppTails[uBucket])
        ppTails[uBucket]->pNextInThreadTable = pObj;
      else
        ppNew[uBucket] = pObj;
      ppTails[uBucket] = pObj;
      pObj = pNext;
    }
  }
  OzmMem_FreeFn(ppTails);
  OzmMem_FreeFn(rTable.ppBuckets);
  rTable.ppBuckets = ppNew;
  rTable.uBucketCount = uNewCount;
}

void CheckTypeID(uint16_t uTypeID)
{
  if (uTypeID >= OZMOBJTYPE_CAPACITY) [[unlikely]]
    OZM_ERROR(c_szSource, "type id %u is outside the type table (%d types)", (unsigned)uTypeID,
              OZMOBJTYPE_CAPACITY);
}

OzmObjListSpecificType_c *BuildList(ObjTable_s &rTable, uint16_t uTypeID, bool isKind)
{
  CheckTypeID(uTypeID);
  OzmObjListSpecificType_c *&rpList = isKind ? rTable.apKind[uTypeID] : rTable.apExact[uTypeID];
  if (rpList) return rpList;
  rpList = new OzmObjListSpecificType_c;
  for (uint32_t i = 0; i < rTable.oAll.GetCount(); ++i) {
    OzmObj_c *pObj = rTable.oAll.GetAt(i);
    if (isKind ? OzmObj_IsKindOf(pObj, uTypeID) : pObj->GetOzmObjType() == uTypeID) rpList->AddOzmObj(pObj);
  }
  return rpList;
}

void FreeTable(ObjTable_s *pTable)
{
  for (int32_t i = 0; i < OZMOBJTYPE_CAPACITY; ++i) {
    delete pTable->apExact[i];
    delete pTable->apKind[i];
  }
  OzmMem_FreeFn(pTable->ppBuckets);
  delete pTable;
}

uint32_t TypeSize(const OzmObj_c *pObj)
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(pObj->GetOzmObjType());
  return pType ? pType->GetObjectSize() : 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// OzmObjListSpecificType_c

OzmObjListSpecificType_c::~OzmObjListSpecificType_c()
{
  OzmMem_FreeFn(m_ppItems);
}

void OzmObjListSpecificType_c::AddOzmObj(OzmObj_c *pObj)
{
  if (m_uCount == m_uCapacity) {
    uint64_t uNew = m_uCapacity ? m_uCapacity : 32;
    if (uNew <= m_uCapacity) uNew = ((uint64_t)m_uCapacity + 1) * 125 / 100;
    // Indexes are kept in 32-bit signed members.
    if (uNew > 0x7FFFFFFF)
      OZM_ERROR(c_szSource, "OzmObjListSpecificType_c: list full (%u objects)", m_uCount);
    m_ppItems = (OzmObj_c **)OzmMem_ReAllocFn(m_ppItems, sizeof(OzmObj_c *) * uNew);
    m_uCapacity = (uint32_t)uNew;
  }
  m_ppItems[m_uCount++] = pObj;
}

void OzmObjListSpecificType_c::RemoveOzmObj(OzmObj_c *pObj)
{
  for (uint32_t i = 0; i < m_uCount; ++i)
    if (m_ppItems[i] == pObj) {
      m_ppItems[i] = m_ppItems[--m_uCount];
      return;
    }
  OZM_ERROR(c_szSource, "OzmObjListSpecificType_c::RemoveOzmObj(): Internal error");
}

// ---------------------------------------------------------------------------------------------------
// Thread start and stop

void OzmObjList_CreateThreadTable(int64_t nThreadID)
{
  if (t_pTable) OZM_ERROR(c_szSource, "OzmObjList_CreateThreadTable: the thread has an object table already");
  ObjTable_s *pTable = new ObjTable_s;
  pTable->uBucketCount = c_uFirstBucketCount;
  pTable->ppBuckets = AllocBuckets(c_uFirstBucketCount);
  t_pTable = pTable;
  pTable->nThreadID = nThreadID;
}

void OzmObjList_DestroyThreadTable()
{
  ObjTable_s *pTable = t_pTable;
  if (!pTable) return;
  while (pTable->oAll.GetCount()) {
    const uint32_t uBefore = pTable->oAll.GetCount();
    OzmObj_c *pTop = pTable->oAll.GetAt(0);
    while (pTop->GetParentObj())
      pTop = pTop->GetParentObj();
    const int64_t nTopID = pTop->oSelf;
    // An object made by its constructor is not the factory's to delete: its children are given up.
    if (pTop->uFlags & OZMOBJ_UNMANAGED)
      pTop->ReleaseAllChildren();
    else
      OzmObj_DeleteOzmObj(pTop, 0);
    // An object that refuses deletion (one in dispatch) would make this loop run for ever.
    if (pTable->oAll.GetCount() >= uBefore)
      OZM_ERROR(c_szSource, "OzmObjList_DestroyThreadTable: object %lld could not be deleted",
                (long long)nTopID);
  }
  OzmReusableECGuard_c::ReleaseThreadSlots();
  t_pTable = nullptr;
  ++t_uRemovals;
  FreeTable(pTable);
}

// ---------------------------------------------------------------------------------------------------
// Look-ups

OzmObj_c *OzmObj_GetOzmObjByID(int64_t nObjID)
{
  if (nObjID <= 0) return nullptr;
  const ObjTable_s *pTable = t_pTable;
  if (!pTable) return nullptr;
  for (OzmObj_c *pObj = pTable->ppBuckets[(uint32_t)nObjID & (pTable->uBucketCount - 1)]; pObj;
       pObj = pObj->pNextInThreadTable)
    if (pObj->oSelf == nObjID) return pObj;
  return nullptr;
}

int64_t OzmObj_GetCurrentThreadID()
{
  const ObjTable_s *pTable = t_pTable;
  return pTable ? pTable->nThreadID : 0;
}

bool OzmObj_HasObjTable()
{
  return t_pTable != nullptr;
}

bool OzmObj_IsLocalThreadID(int64_t nThreadID)
{
  if (nThreadID == -1) return true;
  const ObjTable_s *pTable = t_pTable;
  return pTable ? nThreadID == pTable->nThreadID : nThreadID == 0;
}

int32_t OzmObj_IsSameThread(int64_t nThreadA, int64_t nThreadB)
{
  if (nThreadA == nThreadB) return 1;
  if (nThreadA != -1 && nThreadB != -1) return 0;
  const int64_t nOther = nThreadA == -1 ? nThreadB : nThreadA;
  return nOther == OzmObj_GetCurrentThreadID() ? 1 : 0;
}

int64_t OzmObj_GetMainThreadID()
{
  return g_nMainThreadID;
}

void OzmObj_SetMainThreadID(int64_t nThreadID)
{
  g_nMainThreadID = nThreadID;
}

int32_t OzmObj_IsInMainThread()
{
  if (g_nMainThreadID == -1) return 1;
  const ObjTable_s *pTable = t_pTable;
  if (!pTable) return g_nMainThreadID == 0 ? 1 : 0;
  return pTable->nThreadID == g_nMainThreadID ? 1 : 0;
}

int32_t OzmObj_GetThreadObjCount()
{
  const ObjTable_s *pTable = t_pTable;
  return pTable ? (int32_t)pTable->oAll.GetCount() : 0;
}

OzmObj_c *OzmObj_GetThreadObj(int32_t nIndex)
{
  return t_pTable->oAll.GetAt((uint32_t)nIndex);
}

int32_t OzmObj_GetObjCountOfExactType(uint16_t uTypeID)
{
  ObjTable_s *pTable = t_pTable;
  return pTable ? (int32_t)BuildList(*pTable, uTypeID, false)->GetCount() : 0;
}

OzmObj_c *OzmObj_GetObjOfExactType(uint16_t uTypeID, int32_t nIndex)
{
  return BuildList(*t_pTable, uTypeID, false)->GetAt((uint32_t)nIndex);
}

int32_t OzmObj_GetObjCountOfKind(uint16_t uTypeID)
{
  ObjTable_s *pTable = t_pTable;
  return pTable ? (int32_t)BuildList(*pTable, uTypeID, true)->GetCount() : 0;
}

OzmObj_c *OzmObj_GetObjOfKind(uint16_t uTypeID, int32_t nIndex)
{
  return BuildList(*t_pTable, uTypeID, true)->GetAt((uint32_t)nIndex);
}

OzmObj_c *OzmObj_GetFirstObjOfKind(uint16_t uTypeID)
{
  ObjTable_s *pTable = t_pTable;
  if (!pTable) return nullptr;
  const OzmObjListSpecificType_c *pList = BuildList(*pTable, uTypeID, true);
  return pList->GetCount() ? pList->GetAt(0) : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Maintenance

void OzmObjList_InsertID(OzmObj_c *pObj)
{
  ObjTable_s *pTable = t_pTable;
  if (!pTable || pObj->oSelf == -1) return;
  if (pTable->uEntryCount >= pTable->uBucketCount) GrowHash(*pTable);
  Link(&pTable->ppBuckets[(uint32_t)pObj->oSelf & (pTable->uBucketCount - 1)], pObj);
  ++pTable->uEntryCount;
}

void OzmObjList_RemoveID(OzmObj_c *pObj)
{
  ObjTable_s *pTable = t_pTable;
  if (!pTable || pObj->oSelf == -1) return;
  OzmObj_c **ppNext = &pTable->ppBuckets[(uint32_t)pObj->oSelf & (pTable->uBucketCount - 1)];
  while (*ppNext && *ppNext != pObj)
    ppNext = &(*ppNext)->pNextInThreadTable;
  if (!*ppNext) return;
  *ppNext = pObj->pNextInThreadTable;
  pObj->pNextInThreadTable = nullptr;
  --pTable->uEntryCount;
  ++t_uRemovals;
}

const uint64_t *OzmObjList_GetRemovalCounter()
{
  return &t_uRemovals;
}

void OzmObjList_AddObj(OzmObj_c *pObj)
{
  ObjTable_s *pTable = t_pTable;
  if (!pTable) return;
  const uint16_t uType = pObj->GetOzmObjType();
  CheckTypeID(uType);
  pObj->nThreadListIndex = (int32_t)pTable->oAll.GetCount();
  pTable->oAll.AddOzmObj(pObj);
  if (pTable->apExact[uType]) pTable->apExact[uType]->AddOzmObj(pObj);
  const uint16_t *pBaseIDs = OzmObjType_GetBaseIDArray();
  for (uint16_t u = uType; u != 0; u = pBaseIDs[u])
    if (pTable->apKind[u]) pTable->apKind[u]->AddOzmObj(pObj);
}

void OzmObjList_RemoveObj(OzmObj_c *pObj)
{
  ObjTable_s *pTable = t_pTable;
  if (!pTable || pObj->nThreadListIndex < 0) return;
  const uint32_t uIndex = (uint32_t)pObj->nThreadListIndex;
  OzmObjListSpecificType_c &rAll = pTable->oAll;
  if (uIndex >= rAll.GetCount() || rAll.GetAt(uIndex) != pObj)
    OZM_ERROR(c_szSource, "OzmObjList_RemoveObj: object %lld is not at its list index %u",
              (long long)pObj->oSelf, uIndex);
  OzmObj_c *pLast = rAll.GetAt(rAll.GetCount() - 1);
  rAll.GetItems()[uIndex] = pLast;
  pLast->nThreadListIndex = (int32_t)uIndex;
  rAll.RemoveLast();
  pObj->nThreadListIndex = OZMOBJ_REMOVED_FROM_THREAD_LIST;
  const uint16_t uType = pObj->GetOzmObjType();
  CheckTypeID(uType);
  if (pTable->apExact[uType]) pTable->apExact[uType]->RemoveOzmObj(pObj);
  const uint16_t *pBaseIDs = OzmObjType_GetBaseIDArray();
  for (uint16_t u = uType; u != 0; u = pBaseIDs[u])
    if (pTable->apKind[u]) pTable->apKind[u]->RemoveOzmObj(pObj);
}

uint32_t OzmObjList_GetIDHashBucketCount()
{
  const ObjTable_s *pTable = t_pTable;
  return pTable ? pTable->uBucketCount : 0;
}

uint32_t OzmObjList_GetIDHashEntryCount()
{
  const ObjTable_s *pTable = t_pTable;
  return pTable ? pTable->uEntryCount : 0;
}

// ---------------------------------------------------------------------------------------------------
// Address to owner

OzmObj_c *OzmObjList_FindOwnerOfAddress(const void *pAddress, int64_t *pOffset)
{
  const ObjTable_s *pTable = t_pTable;
  const uintptr_t uAddress = (uintptr_t)pAddress;
  if (pTable)
    for (uint32_t i = pTable->oAll.GetCount(); i-- > 0;) {
      OzmObj_c *pObj = pTable->oAll.GetAt(i);
      const uintptr_t uStart = (uintptr_t)pObj;
      if (uAddress >= uStart && uAddress < uStart + TypeSize(pObj)) {
        if (pOffset) *pOffset = (int64_t)(uAddress - uStart);
        return pObj;
      }
    }
  OZM_ERROR(c_szSource, "SubObj owner not found!");
}

void OzmObjList_FindOzmSubObjOwner(const void *pAddress, uint16_t uExpectedMemberType, OzmObj_c **ppOwner,
                                   int64_t *pOffset, const OzmSubObjType_c **ppSubObj, void **ppCompound,
                                   uint16_t *pCompoundType, const OzmSubObjType_c **ppCompoundSubObj)
{
  int64_t nOffset = 0;
  OzmObj_c *pOwner = OzmObjList_FindOwnerOfAddress(pAddress, &nOffset);
  *ppOwner = pOwner;
  *pOffset = nOffset;
  auto SizeOf = [](uint16_t uType) -> int64_t {
    const OzmObjType_c *pType = OzmObjType_GetObjType(uType);
    return pType ? pType->GetObjectSize() : 0;
  };
  auto FindMember = [&](const OzmObjType_c *pType, int64_t nAt) -> const OzmSubObjType_c * {
    for (int32_t i = 0; pType && i < pType->GetSubObjCount(); ++i) {
      const OzmSubObjType_c *p = pType->GetSubObj(i);
      if (nAt >= p->GetOffset() && nAt < p->GetOffset() + SizeOf(p->GetTypeID())) return p;
    }
    return nullptr;
  };
  const OzmSubObjType_c *pMember = FindMember(OzmObjType_GetObjType(pOwner->GetOzmObjType()), nOffset);
  if (!pMember) OZM_ERROR(c_szSource, "OzmObjList_FindOzmSubObjOwner(): Subobj not found");
  const OzmObjType_c *pValueType = OzmObjType_GetObjType(pMember->GetTypeID());
  const OzmSubObjType_c *pInner = pValueType && pValueType->GetSubObjCount()
                                      ? FindMember(pValueType, nOffset - pMember->GetOffset())
                                      : nullptr;
  // An address in a compound but in none of its members stands for the compound member itself.
  if (!pInner) {
    if (ppSubObj) *ppSubObj = pMember;
    if (ppCompound) *ppCompound = nullptr;
    if (pCompoundType) *pCompoundType = 0;
    if (ppCompoundSubObj) *ppCompoundSubObj = nullptr;
    return;
  }
  if (pInner->GetTypeID() != uExpectedMemberType) OZM_ERROR(c_szSource, "Recursion not implemented");
  if (ppSubObj) *ppSubObj = pInner;
  if (ppCompound) *ppCompound = (char *)pOwner + pMember->GetOffset();
  if (pCompoundType) *pCompoundType = pMember->GetTypeID();
  if (ppCompoundSubObj) *ppCompoundSubObj = pMember;
}
