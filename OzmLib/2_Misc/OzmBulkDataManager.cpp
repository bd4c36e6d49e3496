#include "2_Misc/OzmBulkDataManager.h"

#include "2_Misc/OzmDebug.h"

namespace {

const char *const g_szSource = "2_Misc\\OzmBulkDataManager";

} // namespace

OzmBulkDataManager_c::OzmBulkDataManager_c() : oMutex("OzmBulkDataManager_c") {}

void OzmBulkDataManager_c::Link(OzmBulkDataItem_c *pItem, int eState)
{
  List_s &rList = m_aLists[eState];
  OzmBulkDataItem_c *pAfter; // null: at the front
  if (eState == 0 || eState == kStatePinned) {
    pAfter = rList.pLast;
  } else if (eState == 3 || eState == 4) {
    pAfter = nullptr;
  } else {
    // Stamp order. New items mostly carry the newest stamp, so search from the back.
    pAfter = rList.pLast;
    while (pAfter && pAfter->uStamp > pItem->uStamp)
      pAfter = pAfter->pPrev;
  }
  pItem->pPrev = pAfter;
  pItem->pNext = pAfter ? pAfter->pNext : rList.pFirst;
  if (pItem->pPrev)
    pItem->pPrev->pNext = pItem;
  else
    rList.pFirst = pItem;
  if (pItem->pNext)
    pItem->pNext->pPrev = pItem;
  else
    rList.pLast = pItem;
  m_aBytes[eState] += pItem->nSize;
  m_aCounts[eState] += 1;
  pItem->eState = eState;
  pItem->isListed = true;
}

void OzmBulkDataManager_c::Unlink(OzmBulkDataItem_c *pItem)
{
  List_s &rList = m_aLists[pItem->eState];
  if (pItem->pPrev)
    pItem->pPrev->pNext = pItem->pNext;
  else
    rList.pFirst = pItem->pNext;
  if (pItem->pNext)
    pItem->pNext->pPrev = pItem->pPrev;
  else
    rList.pLast = pItem->pPrev;
  pItem->pPrev = pItem->pNext = nullptr;
  m_aBytes[pItem->eState] -= pItem->nSize;
  m_aCounts[pItem->eState] -= 1;
  pItem->isListed = false;
}

void OzmBulkDataManager_c::AddToList(OzmBulkDataItem_c *pItem)
{
  OZM_ASSERT(!pItem->isListed, g_szSource);
  pItem->uStamp = m_uStamp;
  Link(pItem, 0);
}

void OzmBulkDataManager_c::Move(OzmBulkDataItem_c *pItem, int eState)
{
  OZM_ASSERT(eState >= 0 && eState < kStateCount, g_szSource);
  if (pItem->eState == eState) return;
  OZM_ASSERT(pItem->isListed, g_szSource);
  Unlink(pItem);
  Link(pItem, eState);
}

void OzmBulkDataManager_c::Evict(OzmBulkDataItem_c *pItem)
{
  if (pItem->eState == kStatePinned)
    OZM_ERROR(g_szSource, "OzmBulkDataManager_c::Evict: cannot evict a pinned item");
  if (pItem->isListed) Unlink(pItem);
}

void OzmBulkDataManager_c::Pin(OzmBulkDataItem_c *pItem)
{
  Move(pItem, kStatePinned);
  pItem->nPinCount += 1;
}

void OzmBulkDataManager_c::Unpin(OzmBulkDataItem_c *pItem)
{
  OZM_ASSERT(pItem->nPinCount > 0, g_szSource);
  if (--pItem->nPinCount == 0) Place(pItem);
}

void OzmBulkDataManager_c::UpdateList(OzmBulkDataItem_c *pItem)
{
  if (pItem->nPinCount == 0) Place(pItem);
}

void OzmBulkDataManager_c::Place(OzmBulkDataItem_c *pItem)
{
  int eFrom = pItem->eState, eTo;
  if (pItem->nKeep != 0)
    eTo = eFrom == 1 ? 3 : 4;
  else if (m_uStamp >= pItem->uStamp)
    eTo = 0;
  else
    eTo = eFrom == 3 ? 1 : 2;
  Move(pItem, eTo);
}

void OzmBulkDataManager_c::Age(int eState)
{
  // The list is in stamp order. A pinned item is passed over rather than waited for.
  OzmBulkDataItem_c *pItem = m_aLists[eState].pFirst;
  while (pItem && pItem->uStamp <= m_uStamp) {
    OzmBulkDataItem_c *pNext = pItem->pNext;
    if (pItem->nPinCount == 0) Move(pItem, pItem->nKeep == 0 ? 0 : eState == 1 ? 3 : 4);
    pItem = pNext;
  }
}

void OzmBulkDataManager_c::SetStamp(uint32_t uStamp)
{
  if (uStamp == m_uStamp) return;
  m_uStamp = uStamp;
  Age(2);
  Age(1);
}

bool OzmBulkDataManager_c::ReleaseFirst(int eState)
{
  OzmBulkDataItem_c *pItem = m_aLists[eState].pFirst;
  // A release may free the item and its own node: take the next node first.
  for (OzmBulkDataUserNode_s *pNode = pItem->pUsers; pNode;) {
    OzmBulkDataUserNode_s *pNext = pNode->pNext;
    pNode->pUser->ReleaseItem(pItem);
    pNode = pNext;
  }
  // An item that none of its users gave up would make the trimming loop spin for ever.
  bool isReleased = m_aLists[eState].pFirst != pItem || !pItem->isListed || pItem->eState != eState;
  OZM_ASSERT_ONCE(isReleased, g_szSource);
  return isReleased;
}

bool OzmBulkDataManager_c::TrimBytes(int eState, int64_t nByteLimit)
{
  while (m_aBytes[eState] > nByteLimit && m_aLists[eState].pFirst)
    if (!ReleaseFirst(eState)) return false;
  return true;
}

bool OzmBulkDataManager_c::TrimCount(int eState, int64_t nCountLimit)
{
  while (m_aCounts[eState] > nCountLimit && m_aLists[eState].pFirst)
    if (!ReleaseFirst(eState)) return false;
  return true;
}

void OzmBulkDataManager_c::LimitSize(int nCategory, int64_t nByteLimit, int64_t nCountLimit)
{
  if (nCategory < 0 || nCategory > 4)
    OZM_ERROR(g_szSource, "OzmBulkDataManager_c::LimitSize: invalid category");
  if (nByteLimit == 0 || nCountLimit == 0) {
    TrimCount(nCategory, 0);
    return;
  }
  if (nByteLimit >= 0 && !TrimBytes(nCategory, nByteLimit)) return;
  if (nCountLimit >= 0) TrimCount(nCategory, nCountLimit);
}

void OzmBulkDataManager_c::LimitSizeWithDowngrade(int nCategory, int64_t nByteLimit)
{
  if (nCategory < 0 || nCategory > 4)
    OZM_ERROR(g_szSource, "OzmBulkDataManager_c::LimitSize: invalid category");
  const int eDowngraded = nCategory == 2 ? 1 : 3;
  while (m_aBytes[nCategory] > nByteLimit && m_aLists[nCategory].pFirst) {
    OzmBulkDataItem_c *pItem = m_aLists[nCategory].pFirst;
    // State 3 cannot be downgraded into itself: its items are released instead.
    if (eDowngraded != nCategory && pItem->CanDowngrade())
      Move(pItem, eDowngraded);
    else if (!ReleaseFirst(nCategory))
      return;
  }
}
