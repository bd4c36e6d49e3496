#include "0_BasicTypes/OzmProperty/OzmPropertyDataDeviceCopy.h"

#include "0_BasicTypes/KavraHooks.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyData.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmHash.h"
#include "2_Misc/OzmProcessing.h"

namespace {

const char *const c_szSource = "0_BasicTypes\\OzmInputData";

OzmPropertyDataDeviceMemory_s g_oMemory;

int32_t CurrentUnit()
{
  const int32_t nUnit = OzmProcessing_c::GetCurrentProcessingUnit();
  return nUnit >= 0 && nUnit < OzmCUDAPropertyDataManager_c::c_nUnitSlots ? nUnit
                                                                          : OzmProcessing_c::c_nMainUnit;
}

} // namespace

class OzmCUDAPropertyDataManager_c::ManagerItem_c : public OzmBulkDataUser_c
{
public:
  explicit ManagerItem_c(OzmCUDAPropertyDataManager_c *pOwner, uint64_t uNewKey)
      : pManager(pOwner), uKey(uNewKey)
  {}
  virtual ~ManagerItem_c() = default;
  // The bulk data manager gives the copy up.
  void ReleaseItem(OzmBulkDataItem_c *pItem) override
  {
    pManager->OnEvicted(this, static_cast<OzmCUDAPropertyData_c *>(pItem));
  }
  bool IsEmpty() const
  {
    for (int32_t i = 0; i < c_nUnitSlots; ++i)
      if (apCopies[i] || apNodes[i] || anCounters[i]) return false;
    return true;
  }

  OzmCUDAPropertyDataManager_c *pManager;
  std::unique_ptr<ManagerItem_c> pNextInChain;
  uint64_t uKey;
  std::unique_ptr<OzmCUDAPropertyData_c> apCopies[c_nUnitSlots];
  std::unique_ptr<OzmCUDAPropertyData_c::UserNode_s> apNodes[c_nUnitSlots];
  int32_t anCounters[c_nUnitSlots] = {};
};

OzmCUDAPropertyDataManager_c::OzmCUDAPropertyDataManager_c()
    : m_cOzmMutex("OzmCUDAPropertyDataManager_c::_cOzmMutex")
{}

OzmCUDAPropertyDataManager_c::~OzmCUDAPropertyDataManager_c()
{
  // At exit the bulk data managers are gone: only the records go. Chains are taken apart one item at a
  // time, so that a long one does not recurse.
  for (std::unique_ptr<ManagerItem_c> &rpHead : m_apBuckets)
    while (rpHead)
      rpHead = std::move(rpHead->pNextInChain);
}

OzmCUDAPropertyDataManager_c *OzmCUDAPropertyDataManager_c::GetInstance()
{
  static OzmCUDAPropertyDataManager_c s_oManager;
  return &s_oManager;
}

void OzmCUDAPropertyDataManager_c::SetDeviceMemory(const OzmPropertyDataDeviceMemory_s &rMemory)
{
  g_oMemory = rMemory;
}

std::unique_ptr<OzmCUDAPropertyDataManager_c::ManagerItem_c> *
OzmCUDAPropertyDataManager_c::Bucket(uint64_t uKey)
{
  return &m_apBuckets[(uint64_t)(c_nBucketCount - 1) & OzmHash_MixU64(uKey)];
}

OzmCUDAPropertyData_c *OzmCUDAPropertyDataManager_c::GetDeviceCopy(const OzmPropertyData_c &rData,
                                                                   uint64_t uKey)
{
  // Unit lock before the manager's: the unit's trimming evicts under its lock and then takes the
  // manager's, so the other order could deadlock.
  const int32_t nUnit = CurrentUnit();
  OzmBulkDataManager_c *pBulk = OzmProcessing_c::GetBulkDataManager(nUnit);
  OZM_ASSERT(pBulk, c_szSource);
  OzmScopedLock oSlotLock(pBulk->oMutex, c_szSource, __LINE__);
  OzmScopedLock oLock(m_cOzmMutex, c_szSource, __LINE__);
  std::unique_ptr<ManagerItem_c> *pp = Bucket(uKey);
  while (*pp && (*pp)->uKey != uKey)
    pp = &(*pp)->pNextInChain;
  if (!*pp) {
    *pp = std::make_unique<ManagerItem_c>(this, uKey);
    ++m_nItemCount;
  }
  ManagerItem_c *pItem = pp->get();

  bool isNew = false;
  if (!pItem->apCopies[nUnit]) {
    const int64_t nSize = rData.GetByteSize();
    OzmPropertyDataDeviceAllocation_s oAllocation;
    if (!KAVRA_HOOK(g_oMemory, pfnAllocate, c_szSource)(nUnit, nSize, &oAllocation))
      OzmDebug_CheckFailed(OZM_KIND_ERROR, c_szSource, 135, "", "Could not allocate CUDA memory");
    OzmBLOBDataPinList cPins(c_szSource, __LINE__);
    if (const void *pValues = OzmPropertyData_c::LockData(&rData, cPins))
      KAVRA_HOOK(g_oMemory, pfnCopyToDevice, c_szSource)(nUnit, oAllocation, pValues, nSize);
    auto pCopy = std::make_unique<OzmCUDAPropertyData_c>();
    pCopy->oAllocation = oAllocation;
    pCopy->nSize = oAllocation.nSize;
    auto pNode = std::make_unique<OzmCUDAPropertyData_c::UserNode_s>();
    pNode->oLink.pUser = pItem;
    pNode->pData = pCopy.get();
    pNode->pItem = pItem;
    pNode->pNext = pCopy->pFirstUser;
    pNode->oLink.pNext = pCopy->pFirstUser ? &pCopy->pFirstUser->oLink : nullptr;
    if (pCopy->pFirstUser) pCopy->pFirstUser->pPrev = pNode.get();
    pCopy->pFirstUser = pNode.get();
    if (!pCopy->pLastUser) pCopy->pLastUser = pNode.get();
    pCopy->pUsers = &pNode->oLink;
    pItem->apCopies[nUnit] = std::move(pCopy);
    pItem->apNodes[nUnit] = std::move(pNode);
    isNew = true;
  }
  OzmCUDAPropertyData_c *pCopy = pItem->apCopies[nUnit].get();
  if (isNew) pBulk->AddToList(pCopy);
  pBulk->Pin(pCopy);
  return pCopy;
}

void OzmCUDAPropertyDataManager_c::ReleaseDeviceCopy(OzmCUDAPropertyData_c *pCopy)
{
  if (!pCopy) return;
  int32_t nUnit = CurrentUnit();
  {
    // The copy's own unit, also when another thread gives it back. A pinned copy is not evicted, so the
    // unit stays right once the manager's lock is left (taken again below only after the unit's).
    OzmScopedLock oLock(m_cOzmMutex, c_szSource, __LINE__);
    if (pCopy->pFirstUser)
      for (int32_t i = 0; i < c_nUnitSlots; ++i)
        if (static_cast<ManagerItem_c *>(pCopy->pFirstUser->pItem)->apCopies[i].get() == pCopy) nUnit = i;
  }
  OzmBulkDataManager_c *pBulk = OzmProcessing_c::GetBulkDataManager(nUnit);
  OZM_ASSERT(pBulk, c_szSource);
  OzmScopedLock oSlotLock(pBulk->oMutex, c_szSource, __LINE__);
  OzmScopedLock oLock(m_cOzmMutex, c_szSource, __LINE__);
  const uint32_t uDeadline = (uint32_t)ozm::GetTimeMs() + c_uKeepAliveMs;
  if (uDeadline > pCopy->uStamp) pCopy->uStamp = uDeadline;
  pBulk->Unpin(pCopy);
}

void OzmCUDAPropertyDataManager_c::OnEvicted(ManagerItem_c *pItem, OzmCUDAPropertyData_c *pCopy)
{
  OzmScopedLock oLock(m_cOzmMutex, c_szSource, __LINE__);
  int32_t nUnit = -1;
  for (int32_t i = 0; i < c_nUnitSlots; ++i)
    if (pItem->apCopies[i].get() == pCopy) nUnit = i;
  if (nUnit < 0) return;
  std::unique_ptr<OzmCUDAPropertyData_c> pOwnedCopy = std::move(pItem->apCopies[nUnit]);
  if (const std::unique_ptr<OzmCUDAPropertyData_c::UserNode_s> pNode = std::move(pItem->apNodes[nUnit])) {
    if (pNode->pPrev)
      pNode->pPrev->pNext = pNode->pNext;
    else
      pCopy->pFirstUser = pNode->pNext;
    if (pNode->pNext)
      pNode->pNext->pPrev = pNode->pPrev;
    else
      pCopy->pLastUser = pNode->pPrev;
    pCopy->pUsers = pCopy->pFirstUser ? &pCopy->pFirstUser->oLink : nullptr;
    if (pNode->pPrev) pNode->pPrev->oLink.pNext = pNode->pNext ? &pNode->pNext->oLink : nullptr;
  }
  if (pCopy->pFirstUser) {
    (void)pOwnedCopy.release(); // still listed with other users: it stays theirs
  } else {
    KAVRA_HOOK(g_oMemory, pfnFree, c_szSource)(nUnit, pCopy->oAllocation);
    if (OzmBulkDataManager_c *pBulk = OzmProcessing_c::GetBulkDataManager(nUnit)) {
      OzmScopedLock oSlotLock(pBulk->oMutex, c_szSource, __LINE__);
      pBulk->Evict(pCopy);
    }
  }
  pOwnedCopy.reset();
  if (pItem->IsEmpty()) {
    for (std::unique_ptr<ManagerItem_c> *pp = Bucket(pItem->uKey); *pp; pp = &(*pp)->pNextInChain)
      if (pp->get() == pItem) {
        *pp = std::move(pItem->pNextInChain); // the item goes
        --m_nItemCount;
        break;
      }
  }
}
