#pragma once
// The engine's growable array. Every instance is a collection sub-object, so the type registry and
// the proxy layer reach any list member through ICollectionOzmSubObj without knowing its element
// type. Everything that does not depend on the element type lives once in OzmGrowingListBase_c;
// the template adds only typed element handling and the inline storage.
//
// A full list first fills its inline storage, then grows by the larger of trunc(count x 0.25) and
// the minimum growth (64). Indexes are never checked: engine code calls with known-good indexes and
// the interface's outside callers check them before calling in. A list is used by one thread at a
// time; owners that share one guard it with their own mutex.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>
#include <type_traits>

#include "2_Misc/OzmDebug.h"
#include "5_ProxyInterface/OzmCollectionInterfaces.h"

class OzmGrowingListBase_c;
template <typename TYPE, typename INDEX_TYPE, int STATIC_ITEM> class OzmGrowingList_tc;

// Called with the address of every element slot that becomes occupied by a new element.
typedef void (*OzmGrowingListElementHook_t)(OzmGrowingListBase_c *pList, void *pElement);

// How the type-independent code treats the elements of class types; a null entry means the plain
// byte-wise behaviour (no construction, no destruction, copies by memory move).
struct OzmGrowingListElementOps_s
{
  void (*pConstruct)(void *pSlot);
  void (*pDestroy)(void *pSlot);
  void (*pAssign)(void *pDestination, const void *pSource);
};

class alignas(16) OzmGrowingListBase_c : public Ozm::KavraLib::ICollectionOzmSubObj
{
public:
  static constexpr int32_t kMinGrowth = 64;
  static constexpr float kGrowthFactor = 0.25f;

  // The process-wide list that stays empty: the default value of list members.
  static const OzmGrowingList_tc<int32_t, int32_t, 4> &GetStaticN32List();

  // ICollectionOzmSubObj and its bases
  void SetExternallyChanged(bool isChanged) override { m_isExternallyChanged = isChanged; }
  bool IsExternallyChanged() const override { return m_isExternallyChanged; }
  int32_t GetCount() const override { return m_nCount; }
  int32_t GetCapacity() const override { return m_nReserved; }
  void *GetItemAddress(int32_t nIndex) override { return ItemAddress(nIndex); }
  void *EnsureRange(int32_t nIndex, int32_t nCount) override;
  void MarkChanged() override;
  void Insert(int32_t nIndex, int32_t nCount) override { InsertRange(nCount, nIndex); }
  void EnsureCapacity(int32_t nCount) override;
  int32_t GetElementSize() const override { return m_nElementSize; }
  bool IsReadOnly() const override { return m_isReadOnly; }
  bool IsAllowResize() const override { return m_isAllowResize; }

  // The list's own operations that do not need the element type.
  virtual void Reserve(int32_t nCount) = 0; // adds exactly nCount slots
  virtual void AddRange(int32_t nCount) { InsertRange(nCount, m_nCount); }
  virtual void InsertRange(int32_t nCount, int32_t nIndex) = 0;

  int32_t GetChangeCounter() const { return m_nChangeCounter; }
  const char *GetDebugName() const { return m_szDebugName; }
  bool IsWriteOpen() const { return m_isWriteOpen; }
  void SetReadOnly(bool isReadOnly) { m_isReadOnly = isReadOnly; }
  void SetAllowResize(bool isAllowResize) { m_isAllowResize = isAllowResize; }
  void SetElementHook(OzmGrowingListElementHook_t pHook) { m_pElementHook = pHook; }
  OzmGrowingListElementHook_t GetElementHook() const { return m_pElementHook; }
  void SetContext(int nWhich, void *pContext) { m_pContext[nWhich & 1] = pContext; }
  void *GetContext(int nWhich) const { return m_pContext[nWhich & 1]; }

protected:
  OzmGrowingListBase_c(int32_t nElementSize, int32_t nStaticItem, const char *szDebugName);
  // Takes the source's parameters, not its elements.
  OzmGrowingListBase_c(const OzmGrowingListBase_c &rOther);
  ~OzmGrowingListBase_c() override;
  OzmGrowingListBase_c &operator=(const OzmGrowingListBase_c &) = delete;

  // Storage rule: nothing while reserved is 0, the inline storage while reserved fits it, else the
  // heap buffer.
  char *StorageBase() const
  {
    if (m_nReserved > m_nStaticItem) return static_cast<char *>(m_pHeap);
    return m_nReserved ? InlineStorage() : nullptr;
  }
  char *InlineStorage() const { return (char *)this + kInlineOffset; }
  // No arithmetic on a null base: a list without storage gives plain numbers that are never used.
  void *ItemAddress(int32_t nIndex) const
  {
    return (void *)((uintptr_t)StorageBase() + (uintptr_t)((int64_t)nIndex * m_nElementSize));
  }
  void CountChanges(uint32_t uChanges)
  {
    m_nChangeCounter = (int32_t)((uint32_t)m_nChangeCounter + uChanges);
  }

  // Makes room for nNeeded elements by the growth rule (never less than nNeeded).
  void GrowFor(int64_t nNeeded);

  void ReserveImpl(int32_t nCount, const OzmGrowingListElementOps_s *pOps);
  void InsertRangeImpl(int32_t nCount, int32_t nIndex, const OzmGrowingListElementOps_s *pOps);
  void RemoveRangeImpl(int32_t nIndex, int32_t nCount, const OzmGrowingListElementOps_s *pOps);
  void RemoveAtUnorderedImpl(int32_t nIndex, const OzmGrowingListElementOps_s *pOps);
  void RemoveAllImpl(const OzmGrowingListElementOps_s *pOps);
  void FreeStorage(); // after the elements are gone
  [[noreturn]] static void FailNotRegistered(const char *szMessage);

  static constexpr size_t kInlineOffset = 80; // first 16-byte boundary after the heap-buffer pointer

  int32_t m_nCount = 0;
  int32_t m_nReserved = 0;
  int32_t m_nElementSize;
  int32_t m_nMinGrowth = kMinGrowth;
  int32_t m_nStaticItem;
  float m_rGrowthFactor = kGrowthFactor;
  const char *m_szDebugName;
  int32_t m_nChangeCounter = 0;
  bool m_isWriteOpen = false;
  bool m_isReadOnly = false;
  bool m_isAllowResize = true;
  bool m_isExternallyChanged = false;
  OzmGrowingListElementHook_t m_pElementHook = nullptr;
  void *m_pContext[2] = {nullptr, nullptr};
  void *m_pHeap = nullptr;
};

static_assert(sizeof(OzmGrowingListBase_c) == 80, "inline storage must start right after the heap pointer");

template <typename TYPE, typename INDEX_TYPE = int32_t, int STATIC_ITEM = 0>
class OzmGrowingList_tc : public OzmGrowingListBase_c
{
  static_assert(std::is_same_v<INDEX_TYPE, int32_t>, "list indexes are signed 32-bit");
  static_assert(STATIC_ITEM >= 0);
  static_assert(alignof(TYPE) <= 16, "elements are stored 16-byte aligned at most");

  static constexpr bool kIsPlainConstruct = std::is_trivially_default_constructible_v<TYPE>;
  static constexpr bool kIsPlainDestroy = std::is_trivially_destructible_v<TYPE>;
  static constexpr bool kIsPlainCopy = std::is_trivially_copyable_v<TYPE>;

  static void ConstructSlot(void *pSlot) { new (pSlot) TYPE(); }
  static void DestroySlot(void *pSlot) { static_cast<TYPE *>(pSlot)->~TYPE(); }
  static void AssignSlot(void *pDestination, const void *pSource)
  {
    *static_cast<TYPE *>(pDestination) = *static_cast<const TYPE *>(pSource);
  }
  static constexpr OzmGrowingListElementOps_s s_oOps = {kIsPlainConstruct ? nullptr : &ConstructSlot,
                                                        kIsPlainDestroy ? nullptr : &DestroySlot,
                                                        kIsPlainCopy ? nullptr : &AssignSlot};
  static constexpr const OzmGrowingListElementOps_s *Ops()
  {
    return kIsPlainConstruct && kIsPlainDestroy && kIsPlainCopy ? nullptr : &s_oOps;
  }

public:
  explicit OzmGrowingList_tc(const char *szDebugName = "")
      : OzmGrowingListBase_c((int32_t)sizeof(TYPE), STATIC_ITEM, szDebugName)
  {
    CheckLayout();
  }
  OzmGrowingList_tc(const OzmGrowingList_tc &rOther) : OzmGrowingListBase_c(rOther)
  {
    CheckLayout();
    Assign(rOther);
  }
  OzmGrowingList_tc &operator=(const OzmGrowingList_tc &rOther) { return Assign(rOther); }
  ~OzmGrowingList_tc() override
  {
    if (m_nCount) CountChanges(1);
    RemoveAllImpl(Ops());
    FreeStorage();
  }

  // Interface operations that touch elements
  void Clear() override
  {
    if (m_nCount) CountChanges(1);
    RemoveAll();
    FreeStorage();
  }
  void RemoveRange(INDEX_TYPE nIndex, INDEX_TYPE nCount) override { RemoveRangeImpl(nIndex, nCount, Ops()); }
  void Reserve(INDEX_TYPE nCount) override { ReserveImpl(nCount, Ops()); }
  void InsertRange(INDEX_TYPE nCount, INDEX_TYPE nIndex) override { InsertRangeImpl(nCount, nIndex, Ops()); }

  virtual TYPE *AddNewFirst()
  {
    AddNew();
    PlaceItemFirst(m_nCount - 1);
    return GetFirst();
  }
  // Copy-constructs the item at the end; the element hook is not called.
  virtual TYPE *Append(const TYPE &rItem)
  {
    if (m_nCount == m_nReserved) [[unlikely]]
      return AppendGrowing(rItem);
    CountChanges(1);
    TYPE *pItem = Items() + m_nCount;
    new (pItem) TYPE(rItem);
    ++m_nCount;
    return pItem;
  }
  virtual TYPE *Append(TYPE &rItem) { return Append(static_cast<const TYPE &>(rItem)); }
  virtual TYPE *AddNew()
  {
    if (m_nCount == m_nReserved) GrowFor((int64_t)m_nCount + 1);
    CountChanges(1);
    TYPE *pItem = Items() + m_nCount;
    if constexpr (!kIsPlainConstruct) new (pItem) TYPE();
    ++m_nCount;
    if (m_pElementHook) m_pElementHook(this, pItem);
    return pItem;
  }
  virtual void *GetItemAddressUntyped(INDEX_TYPE nIndex) { return ItemAddress(nIndex); }
  virtual TYPE *GetFirst() { return m_nCount ? Items() : nullptr; }
  virtual TYPE *GetLast()
  {
    return m_nCount ? static_cast<TYPE *>(GetItemAddressUntyped(m_nCount - 1)) : nullptr;
  }
  virtual void PlaceItemFirst(const TYPE *pItem)
  {
    CountChanges(1);
    for (INDEX_TYPE i = 0; i < m_nCount; ++i)
      if (Items() + i == pItem) {
        PlaceItemFirst(i);
        return;
      }
    FailNotRegistered(
        "OzmGrowingList_tc<TYPE, INDEX_TYPE, STATIC_ITEM>::PlaceItemFirst() - item not registered");
  }
  // Moves element nIndex to the front; the elements before it keep their order.
  virtual void PlaceItemFirst(INDEX_TYPE nIndex)
  {
    TYPE *pItems = Items();
    if (nIndex <= 0) {
      // already first
    } else if constexpr (kIsPlainCopy) {
      alignas(TYPE) unsigned char aItem[sizeof(TYPE)];
      memcpy(aItem, (const void *)(pItems + nIndex), sizeof(TYPE));
      memmove((void *)(pItems + 1), (const void *)pItems, sizeof(TYPE) * (size_t)nIndex);
      memcpy((void *)pItems, aItem, sizeof(TYPE));
    } else {
      TYPE oItem(pItems[nIndex]);
      for (INDEX_TYPE i = nIndex; i > 0; --i)
        pItems[i] = pItems[i - 1];
      pItems[0] = oItem;
    }
    CountChanges(1);
  }
  // Constant time: the last element takes the place of the removed one.
  virtual void RemoveAtUnordered(INDEX_TYPE nIndex) { RemoveAtUnorderedImpl(nIndex, Ops()); }
  virtual void RemoveAt(INDEX_TYPE nIndex) { RemoveRange(nIndex, 1); }
  virtual void RemoveAll() { RemoveAllImpl(Ops()); }
  virtual INDEX_TYPE GetNumItems() { return GetCount(); }

  OzmGrowingList_tc &Assign(const OzmGrowingList_tc &rOther)
  {
    if (&rOther == this) return *this;
    Clear();
    Reserve(rOther.m_nCount);
    const TYPE *pSource = rOther.Items();
    for (INDEX_TYPE i = 0; i < rOther.m_nCount; ++i)
      Append(pSource[i]);
    return *this;
  }
  // Removes the first element equal to the item, not keeping the order; the item must be present.
  void Remove(const TYPE &rItem)
  {
    CountChanges(1);
    for (INDEX_TYPE i = 0; i < m_nCount; ++i)
      if (Items()[i] == rItem) {
        RemoveAtUnordered(i);
        return;
      }
    FailNotRegistered("Item not registered!");
  }
  // Index of the first element equal to the item; appended when absent.
  INDEX_TYPE FindOrAppend(const TYPE &rItem)
  {
    for (INDEX_TYPE i = 0; i < m_nCount; ++i)
      if (Items()[i] == rItem) return i;
    Append(rItem);
    return m_nCount - 1;
  }
  template <int OTHER_STATIC_ITEM>
  void AppendList(const OzmGrowingList_tc<TYPE, INDEX_TYPE, OTHER_STATIC_ITEM> *pOther)
  {
    if (!pOther) return;
    const INDEX_TYPE nOther = pOther->GetCount(); // fixed first: the other list may be this one
    if (m_nReserved < (int64_t)m_nCount + nOther) Reserve((INDEX_TYPE)(m_nCount + nOther - m_nReserved));
    const TYPE *pSource = pOther->GetData();
    for (INDEX_TYPE i = 0; i < nOther; ++i)
      Append(pSource[i]);
  }

  TYPE *GetData() { return Items(); }
  const TYPE *GetData() const { return Items(); }
  TYPE &operator[](INDEX_TYPE nIndex) { return Items()[nIndex]; }
  const TYPE &operator[](INDEX_TYPE nIndex) const { return Items()[nIndex]; }

  // Range-for and a view of the items; both go stale when the list grows or shrinks.
  TYPE *begin() { return Items(); }
  TYPE *end() { return Items() + m_nCount; }
  const TYPE *begin() const { return Items(); }
  const TYPE *end() const { return Items() + m_nCount; }
  std::span<TYPE> AsSpan() { return {Items(), (size_t)m_nCount}; }
  std::span<const TYPE> AsSpan() const { return {Items(), (size_t)m_nCount}; }

private:
  TYPE *Items() const { return reinterpret_cast<TYPE *>(StorageBase()); }

  // The item may live in this list: copy it before the storage moves.
  TYPE *AppendGrowing(const TYPE &rItem)
  {
    TYPE oItem(rItem);
    GrowFor((int64_t)m_nCount + 1);
    CountChanges(1);
    TYPE *pItem = Items() + m_nCount;
    new (pItem) TYPE(static_cast<const TYPE &>(oItem));
    ++m_nCount;
    return pItem;
  }

  void CheckLayout() const
  {
    if constexpr (STATIC_ITEM > 0)
      OZM_ASSERT((const char *)m_oInline.aBytes == InlineStorage(), "3_collections\\OzmGrowingList");
  }

  struct Empty_s
  {
  };
  struct alignas(16) Inline_s
  {
    unsigned char aBytes[STATIC_ITEM ? (size_t)STATIC_ITEM * sizeof(TYPE) : 1];
  };
  [[no_unique_address]] std::conditional_t<(STATIC_ITEM > 0), Inline_s, Empty_s> m_oInline;
};
