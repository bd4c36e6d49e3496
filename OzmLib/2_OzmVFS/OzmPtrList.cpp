#include "2_OzmVFS/OzmPtrList.h"

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmMem.h"

#include <utility>

#define OZM_SOURCE "2_OzmVFS\\OzmPtrList"

OzmPtrList::~OzmPtrList()
{
  Clear();
}

OzmPtrListNode_s *OzmPtrList::NewNode(void *pData)
{
  OzmPtrListNode_s *pNode = m_pSpare;
  if (pNode) {
    m_pSpare = pNode->pNext;
    --m_nSpare;
  } else {
    pNode = static_cast<OzmPtrListNode_s *>(OzmMem_MallocFn(sizeof(OzmPtrListNode_s)));
  }
  pNode->pData = pData;
  pNode->pPrev = nullptr;
  pNode->pNext = nullptr;
  return pNode;
}

void OzmPtrList::FreeNode(OzmPtrListNode_s *pNode)
{
  if (m_nSpare < kMaxSpare) {
    pNode->pNext = m_pSpare;
    m_pSpare = pNode;
    ++m_nSpare;
  } else {
    OzmMem_FreeFn(pNode);
  }
}

OzmPtrListNode_s *OzmPtrList::AddTail(void *pData)
{
  return InsertAfter(nullptr, pData);
}

OzmPtrListNode_s *OzmPtrList::InsertAfter(OzmPtrListNode_s *pNode, void *pData)
{
  OzmPtrListNode_s *pNew = NewNode(pData);
  if (!pNode) pNode = m_pTail;
  if (!pNode) {
    m_pHead = m_pTail = pNew;
  } else {
    pNew->pPrev = pNode;
    pNew->pNext = pNode->pNext;
    if (pNode->pNext)
      pNode->pNext->pPrev = pNew;
    else
      m_pTail = pNew;
    pNode->pNext = pNew;
  }
  SetCount(m_nCount + 1);
  return pNew;
}

OzmPtrListNode_s *OzmPtrList::Unlink(OzmPtrListNode_s *pNode)
{
  OZM_ASSERT(pNode && m_nCount > 0, OZM_SOURCE);
  OzmPtrListNode_s *pNext = pNode->pNext;
  if (pNode->pPrev)
    pNode->pPrev->pNext = pNext;
  else
    m_pHead = pNext;
  if (pNext)
    pNext->pPrev = pNode->pPrev;
  else
    m_pTail = pNode->pPrev;
  SetCount(m_nCount - 1);
  FreeNode(pNode);
  return pNext;
}

void *OzmPtrList::RemoveHead()
{
  if (!m_pHead) return nullptr;
  void *pData = m_pHead->pData;
  Unlink(m_pHead);
  return pData;
}

OzmPtrListNode_s *OzmPtrList::Find(const void *pData) const
{
  for (OzmPtrListNode_s *pNode = m_pHead; pNode; pNode = pNode->pNext)
    if (pNode->pData == pData) return pNode;
  return nullptr;
}

bool OzmPtrList::Remove(const void *pData)
{
  OzmPtrListNode_s *pNode = Find(pData);
  if (!pNode) return false;
  Unlink(pNode);
  return true;
}

void OzmPtrList::Clear()
{
  for (OzmPtrListNode_s *pNode = m_pHead; pNode;) {
    OzmPtrListNode_s *pNext = pNode->pNext;
    OzmMem_FreeFn(pNode);
    pNode = pNext;
  }
  for (OzmPtrListNode_s *pNode = m_pSpare; pNode;) {
    OzmPtrListNode_s *pNext = pNode->pNext;
    OzmMem_FreeFn(pNode);
    pNode = pNext;
  }
  m_pHead = m_pTail = m_pSpare = nullptr;
  SetCount(0);
  m_nSpare = 0;
}

void OzmPtrList::Swap(OzmPtrList &rOther)
{
  const int32_t nCount = m_nCount;
  SetCount(rOther.m_nCount);
  rOther.SetCount(nCount);
  std::swap(m_nSpare, rOther.m_nSpare);
  std::swap(m_pHead, rOther.m_pHead);
  std::swap(m_pTail, rOther.m_pTail);
  std::swap(m_pSpare, rOther.m_pSpare);
}
