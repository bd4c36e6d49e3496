#pragma once
// Doubly linked list of pointers: the thread inboxes and the thread registry's lists. The list owns
// its nodes, never the objects they point to. Not locked: every list names the lock that guards it.
//
// Inboxes take and drop a node per message from different threads, so unlinked nodes are kept on a
// spare chain of the list (under the list's own lock) instead of going back to the heap; a drain that
// swaps the inbox with its own list hands the spare nodes back the same way. The chain is long enough
// for the bursts of several busy posters (a node is 24 bytes), so that posting does not call the heap
// while it holds the registry's lock.

#include <cstdint>

struct OzmPtrListNode_s
{
  void *pData;
  OzmPtrListNode_s *pPrev;
  OzmPtrListNode_s *pNext;
};

class OzmPtrList
{
public:
  OzmPtrList() = default;
  ~OzmPtrList();
  OzmPtrList(const OzmPtrList &) = delete;
  OzmPtrList &operator=(const OzmPtrList &) = delete;

  int32_t GetCount() const { return m_nCount; }
  bool IsEmpty() const { return m_nCount == 0; }
  // The count read without the list's lock, by a thread that only wants a hint (an inbox's owner that
  // looks whether anything came). The count is always stored whole for it.
  int32_t GetCountUnlocked() const { return __atomic_load_n(&m_nCount, __ATOMIC_RELAXED); }
  OzmPtrListNode_s *GetHead() const { return m_pHead; }
  OzmPtrListNode_s *GetTail() const { return m_pTail; }

  OzmPtrListNode_s *AddTail(void *pData);
  // After pNode; at the end when pNode is null or the last node.
  OzmPtrListNode_s *InsertAfter(OzmPtrListNode_s *pNode, void *pData);
  // Unlinks the node and answers the one after it.
  OzmPtrListNode_s *Unlink(OzmPtrListNode_s *pNode);
  // Unlinks the first node and answers its pointer; null for an empty list.
  void *RemoveHead();
  OzmPtrListNode_s *Find(const void *pData) const; // first match
  bool Remove(const void *pData);                  // unlinks the first match
  // Frees the nodes (and the spare ones), never the objects.
  void Clear();
  // Exchanges the contents (and the spare nodes) of the two lists.
  void Swap(OzmPtrList &rOther);

private:
  static constexpr int32_t kMaxSpare = 4096;

  OzmPtrListNode_s *NewNode(void *pData);
  void FreeNode(OzmPtrListNode_s *pNode);
  void SetCount(int32_t nCount) { __atomic_store_n(&m_nCount, nCount, __ATOMIC_RELAXED); }

  int32_t m_nCount = 0;
  int32_t m_nSpare = 0;
  OzmPtrListNode_s *m_pHead = nullptr;
  OzmPtrListNode_s *m_pTail = nullptr;
  OzmPtrListNode_s *m_pSpare = nullptr; // chained through pNext
};
