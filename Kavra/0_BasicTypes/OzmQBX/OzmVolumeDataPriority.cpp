#include "0_BasicTypes/OzmQBX/OzmVolumeDataPriority.h"

#include "2_Misc/OzmDebug.h"

#include <utility>

OzmVolumeDataPriorityRegistry_c::~OzmVolumeDataPriorityRegistry_c()
{
  while (Entry_s *p = m_pEntries) {
    m_pEntries = p->pNext;
    delete p;
  }
}

void OzmVolumeDataPriorityRegistry_c::Register(OzmVolumeDataPriority_c *pSource)
{
  OzmScopedLock oLock(m_oMutex, __FILE__, __LINE__);
  auto pEntry = std::make_unique<Entry_s>();
  pEntry->pSource = pSource;
  pEntry->pNext = m_pEntries;
  m_pEntries = pEntry.release();
  ++m_nChangeCount;
  m_isHeapValid = false;
}

void OzmVolumeDataPriorityRegistry_c::Unregister(OzmVolumeDataPriority_c *pSource)
{
  OzmScopedLock oLock(m_oMutex, __FILE__, __LINE__);
  for (Entry_s **pp = &m_pEntries; *pp; pp = &(*pp)->pNext)
    if ((*pp)->pSource == pSource) {
      std::unique_ptr<Entry_s> pEntry(*pp);
      *pp = pEntry->pNext;
      m_pRoot = nullptr; // rebuilt at the next First
      ++m_nChangeCount;
      m_isHeapValid = false;
      return;
    }
  OZM_ERROR("0_BasicTypes/OzmQBX/OzmVolumeDataPriority",
            "Trying to remove a VolumeDataPriority which has not been registered");
}

void OzmVolumeDataPriorityRegistry_c::Balance(Entry_s *p)
{
  for (Entry_s *pCurrent = p; pCurrent->pLeft && !pCurrent->pRight;) {
    Entry_s *pLeft = pCurrent->pLeft;
    pCurrent->pRight = pLeft->pLeft;
    pLeft->pLeft = pLeft->pRight;
    pLeft->pRight = nullptr;
    if (pCurrent->pRight && pCurrent->pRight->oChunk.rPriority > pLeft->oChunk.rPriority)
      std::swap(pCurrent->pLeft, pCurrent->pRight);
    pCurrent = pLeft;
  }
}

OzmVolumeDataPriorityRegistry_c::Entry_s *OzmVolumeDataPriorityRegistry_c::Sink(Entry_s *p)
{
  const float r = p->oChunk.rPriority;
  const bool isLeft = p->pLeft && p->pLeft->oChunk.rPriority > r;
  if (!isLeft && !(p->pRight && p->pRight->oChunk.rPriority > r)) return p;
  Entry_s *pPromoted = isLeft ? p->pLeft : p->pRight;
  Entry_s *pOther = isLeft ? p->pRight : p->pLeft;
  p->pLeft = pPromoted->pLeft;
  p->pRight = pPromoted->pRight;
  Entry_s *pSunk = Sink(p);
  if (pOther && pOther->oChunk.rPriority > pSunk->oChunk.rPriority) {
    pPromoted->pLeft = pOther;
    pPromoted->pRight = pSunk;
  } else {
    pPromoted->pLeft = pSunk;
    pPromoted->pRight = pOther;
  }
  return pPromoted;
}

const OzmPrioritizedVolumeDataChunk_c *OzmVolumeDataPriorityRegistry_c::First()
{
  OzmScopedLock oLock(m_oMutex, __FILE__, __LINE__);
  if (m_isHeapValid)
    for (Entry_s *p = m_pEntries; p; p = p->pNext) {
      const int32_t n = p->pSource->GetChangeCount();
      if (n != p->nSeenChangeCount) {
        p->nSeenChangeCount = n;
        ++m_nChangeCount;
        m_isHeapValid = false;
        break;
      }
    }
  if (!m_isHeapValid) {
    m_lHandedOut.clear();
    m_pRoot = nullptr;
    for (Entry_s *p = m_pEntries; p; p = p->pNext) {
      p->pLeft = p->pRight = nullptr;
      p->oChunk.rPriority = p->pSource->GetFirst(p->oChunk, p->oChunk.nState);
      p->oChunk.isRequired = p->pSource->IsRequired();
      p->oChunk.isSecondary = p->pSource->GetSecondaryFlag();
      p->pLeft = m_pRoot;
      m_pRoot = Restore(p);
    }
    m_isHeapValid = true;
  }
  m_nCursor = 0;
  return Next();
}

const OzmPrioritizedVolumeDataChunk_c *OzmVolumeDataPriorityRegistry_c::Next()
{
  OzmScopedLock oLock(m_oMutex, __FILE__, __LINE__);
  if (m_nCursor < (int32_t)m_lHandedOut.size()) return &m_lHandedOut[m_nCursor++];
  Entry_s *p = m_pRoot;
  if (!p || p->oChunk.rPriority == 0) return nullptr;
  m_lHandedOut.push_back(p->oChunk);
  p->oChunk.rPriority = p->pSource->GetNext(p->oChunk, p->oChunk.nState);
  p->oChunk.isRequired = p->pSource->IsRequired();
  p->oChunk.isSecondary = p->pSource->GetSecondaryFlag();
  m_pRoot = Restore(p);
  ++m_nCursor;
  return &m_lHandedOut.back();
}
