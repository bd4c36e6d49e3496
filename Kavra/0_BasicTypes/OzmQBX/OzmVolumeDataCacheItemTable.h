#pragma once
// A cache's items by chunk identity: 10000 chained buckets, newest item first in its chain, and one walk
// cursor. The table owns its items. Two chunks are the same when their layout ids, layer indexes and chunk
// indexes are equal (the layer pointer is not compared). Every operation runs with the owning cache's
// _cCacheItemMutex held by the caller; none locks.
//
// Item_t provides: a public chunk value "cChunk" (OzmVolumeDataChunk_c) and a bucket link "pBucketNext".

#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunk.h"

#include <cstdint>

// The bucket hash of a chunk (wrapping 64-bit arithmetic).
inline uint64_t OzmVolumeDataChunk_Hash(const OzmVolumeDataChunk_c &rChunk)
{
  return rChunk.gLayoutKey.Hash() + (uint64_t)(int64_t)rChunk.nLayerIndex * 3476899332661ull +
         (uint64_t)rChunk.nChunkIndex * 0x9837549237509ull;
}

inline bool OzmVolumeDataChunk_IsSame(const OzmVolumeDataChunk_c &a, const OzmVolumeDataChunk_c &b)
{
  return a.gLayoutKey.nObjID == b.gLayoutKey.nObjID && a.gLayoutKey.nThreadID == b.gLayoutKey.nThreadID &&
         a.nLayerIndex == b.nLayerIndex && a.nChunkIndex == b.nChunkIndex;
}

template <typename Item_t> class OzmVolumeDataCacheItemTable_tc
{
public:
  static constexpr int32_t c_nBuckets = 10000;

  OzmVolumeDataCacheItemTable_tc() = default;
  OzmVolumeDataCacheItemTable_tc(const OzmVolumeDataCacheItemTable_tc &) = delete;
  OzmVolumeDataCacheItemTable_tc &operator=(const OzmVolumeDataCacheItemTable_tc &) = delete;
  ~OzmVolumeDataCacheItemTable_tc() { DeleteAllItems(); }

  static int32_t BucketOf(const OzmVolumeDataChunk_c &rChunk)
  {
    return (int32_t)(OzmVolumeDataChunk_Hash(rChunk) % (uint64_t)c_nBuckets);
  }

  // The chunk's item; when there is none, null, or with fnCreate() a new item at the head of its bucket.
  template <typename Create_t> Item_t *LookupItem(const OzmVolumeDataChunk_c &rChunk, Create_t fnCreate)
  {
    Item_t *&pHead = m_apBuckets[BucketOf(rChunk)];
    for (Item_t *p = pHead; p; p = p->pBucketNext)
      if (OzmVolumeDataChunk_IsSame(p->cChunk, rChunk)) return p;
    Item_t *pNew = fnCreate();
    if (pNew) {
      pNew->pBucketNext = pHead;
      pHead = pNew;
    }
    return pNew;
  }
  Item_t *LookupItem(const OzmVolumeDataChunk_c &rChunk)
  {
    return LookupItem(rChunk, [] { return (Item_t *)nullptr; });
  }

  // Unlinks and destroys the item; a walk positioned at it moves on to its successor.
  void RemoveItem(Item_t *pItem)
  {
    Item_t **pp = &m_apBuckets[BucketOf(pItem->cChunk)];
    while (*pp && *pp != pItem)
      pp = &(*pp)->pBucketNext;
    if (!*pp) return;
    *pp = pItem->pBucketNext;
    if (m_pCursor == pItem) m_pCursor = pItem->pBucketNext;
    delete pItem;
  }

  // Visits buckets 0 to 9999, each chain from its head; the visit may remove the current item.
  template <typename Visit_t> void Walk(Visit_t fnVisit)
  {
    for (int32_t i = 0; i < c_nBuckets; ++i) {
      m_pCursor = m_apBuckets[i];
      while (Item_t *p = m_pCursor) {
        m_pCursor = p->pBucketNext;
        fnVisit(p);
      }
    }
    m_pCursor = nullptr;
  }

  void DeleteAllItems()
  {
    for (Item_t *&pHead : m_apBuckets)
      while (Item_t *p = pHead) {
        pHead = p->pBucketNext;
        delete p;
      }
    m_pCursor = nullptr;
  }

  bool IsEmpty() const
  {
    for (Item_t *p : m_apBuckets)
      if (p) return false;
    return true;
  }

private:
  Item_t *m_apBuckets[c_nBuckets] = {};
  Item_t *m_pCursor = nullptr;
};
