#include "3_Collections/OzmGrowingList.h"

#include <gtest/gtest.h>

#include "common/OzmVTableSlot.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "5_ProxyInterface/OzmCollectionInterfaces.h"
#include "5_ProxyInterface/OzmFatalException.h"

using namespace Ozm::KavraLib;

namespace {

// A class element that notices use of an unconstructed or destroyed object and counts live ones.
struct Tracked_c
{
  static constexpr uint32_t kAlive = 0x600DF00D;
  static inline int s_nLive = 0;
  static inline int s_nMisuse = 0;

  Tracked_c() : uMagic(kAlive), nValue(-1) { ++s_nLive; }
  Tracked_c(int n) : uMagic(kAlive), nValue(n) { ++s_nLive; }
  Tracked_c(const Tracked_c &o) : uMagic(kAlive), nValue(o.nValue)
  {
    Check(o);
    ++s_nLive;
  }
  Tracked_c &operator=(const Tracked_c &o)
  {
    Check(*this);
    Check(o);
    nValue = o.nValue;
    return *this;
  }
  virtual ~Tracked_c()
  {
    Check(*this);
    *(volatile uint32_t *)&uMagic = 0xDEAD; // a plain store to a dying object may be dropped
    --s_nLive;
  }
  bool operator==(const Tracked_c &o) const { return nValue == o.nValue; }
  static void Check(const Tracked_c &o) { s_nMisuse += o.uMagic != kAlive; }

  uint32_t uMagic;
  int nValue;
};

int ValueOf(int n)
{
  return n;
}
int ValueOf(const Tracked_c &o)
{
  return o.nValue;
}

template <typename LIST> std::vector<int> Values(LIST &l)
{
  std::vector<int> v;
  for (int i = 0; i < l.GetCount(); ++i)
    v.push_back(ValueOf(l[i]));
  return v;
}

template <typename LIST> void Fill(LIST &l, std::initializer_list<int> lValues)
{
  for (int n : lValues)
    l.Append(n);
}

bool IsInside(const void *p, const void *pObject, size_t nSize)
{
  return (const char *)p >= (const char *)pObject && (const char *)p < (const char *)pObject + nSize;
}

using OzmTest::SlotOf;

} // namespace

// The capacities a list passes through while it is filled one element at a time, whichever way.
TEST(OzmGrowingList, GrowthFillsInlineThenAddsQuarterOrMinimum)
{
  enum Way
  {
    kAppend,
    kAddNew,
    kAddRange,
    kEnsureRange
  };
  struct Case
  {
    const char *szName;
    int nStatic;
    Way eWay;
    std::vector<int> vCapacities;
  };
  const std::vector<int> v4 = {4, 68, 132, 196, 260, 325, 406, 507};
  const std::vector<int> v0 = {64, 128, 192, 256, 320, 400, 500};
  const Case lCases[] = {
      {"inline 4, Append", 4, kAppend, v4},
      {"inline 0, Append", 0, kAppend, v0},
      {"inline 4, AddNew", 4, kAddNew, v4},
      {"inline 1, Append", 1, kAppend, {1, 65, 129, 193, 257, 321, 401}},
      {"inline 4, AddRange(1)", 4, kAddRange, v4},
      {"inline 0, EnsureRange(count, 1)", 0, kEnsureRange, v0},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    OzmGrowingList_tc<int, int, 4> l4("l4");
    OzmGrowingList_tc<int, int, 0> l0("l0");
    OzmGrowingList_tc<int, int, 1> l1("l1");
    OzmGrowingListBase_c &l = c.nStatic == 4   ? (OzmGrowingListBase_c &)l4
                              : c.nStatic == 0 ? (OzmGrowingListBase_c &)l0
                                               : (OzmGrowingListBase_c &)l1;
    std::vector<int> vSeen;
    while ((int)vSeen.size() < (int)c.vCapacities.size()) {
      const int nCount = l.GetCount();
      switch (c.eWay) {
      case kAppend:
        c.nStatic == 4   ? (void)l4.Append(nCount)
        : c.nStatic == 0 ? (void)l0.Append(nCount)
                         : (void)l1.Append(nCount);
        break;
      case kAddNew:
        *l4.AddNew() = nCount;
        break;
      case kAddRange:
        l.AddRange(1);
        *(int *)l.GetItemAddress(nCount) = nCount;
        break;
      case kEnsureRange:
        *(int *)l.EnsureRange(nCount, 1) = nCount;
        l.MarkChanged();
        break;
      }
      ASSERT_EQ(l.GetCount(), nCount + 1);
      if (vSeen.empty() || vSeen.back() != l.GetCapacity()) vSeen.push_back(l.GetCapacity());
    }
    EXPECT_EQ(vSeen, c.vCapacities);
    for (int i = 0; i < l.GetCount(); ++i)
      ASSERT_EQ(*(int *)l.GetItemAddress(i), i) << "element moved wrongly while growing";
  }
}

TEST(OzmGrowingList, InlineStorageFirstThenAlignedHeap)
{
  OzmGrowingList_tc<double, int, 4> l("ldValues");
  l.Append(0.5);
  EXPECT_EQ(l.GetCapacity(), 4);
  EXPECT_TRUE(IsInside(l.GetFirst(), &l, sizeof l)) << "first elements need no heap";
  EXPECT_EQ((uintptr_t)l.GetFirst() % 16, 0u);
  for (int i = 1; i < 4; ++i)
    l.Append(i + 0.5);
  EXPECT_TRUE(IsInside(l.GetLast(), &l, sizeof l));
  l.Append(4.5);
  EXPECT_EQ(l.GetCapacity(), 68);
  EXPECT_FALSE(IsInside(l.GetFirst(), &l, sizeof l));
  EXPECT_EQ((uintptr_t)l.GetFirst() % 16, 0u);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(l[i], i + 0.5);
  EXPECT_EQ(l.GetElementSize(), 8);
  EXPECT_STREQ(l.GetDebugName(), "ldValues");
}

TEST(OzmGrowingList, ReserveAndImplicitGrowth)
{
  OzmGrowingList_tc<int, int, 4> l;
  l.Reserve(0);
  EXPECT_EQ(l.GetChangeCounter(), 0);
  l.Reserve(3);
  EXPECT_EQ(l.GetCapacity(), 3);
  EXPECT_EQ(l.GetChangeCounter(), 0) << "staying inline is no change";
  l.Reserve(7);
  EXPECT_EQ(l.GetCapacity(), 10) << "Reserve adds exactly what is asked";
  EXPECT_EQ(l.GetChangeCounter(), 1);
  l.EnsureCapacity(5);
  EXPECT_EQ(l.GetCapacity(), 10);
  l.EnsureCapacity(100);
  EXPECT_EQ(l.GetCapacity(), 100) << "a known final size is reserved exactly";

  OzmGrowingList_tc<int, int, 4> lFull;
  Fill(lFull, {1, 2, 3, 4});
  lFull.AddRange(3);
  EXPECT_EQ(lFull.GetCapacity(), 68) << "small additions grow by the growth rule";
  lFull.AddRange(1000);
  EXPECT_EQ(lFull.GetCount(), 1007);
  EXPECT_EQ(lFull.GetCapacity(), 1007) << "a large addition takes exactly what it needs";
  EXPECT_EQ(Values(lFull)[3], 4);
}

// One million single appends through the interface must not reallocate each time.
TEST(OzmGrowingList, SingleAppendsThroughInterfaceGrowGeometrically)
{
  OzmGrowingList_tc<int, int, 0> l("ln");
  ICollectionOzmSubObj *p = &l;
  int nReallocations = 0, nLastCapacity = 0;
  for (int i = 0; i < 1000000; ++i) {
    if (i & 1) {
      *(int *)p->EnsureRange(i, 1) = i;
      p->MarkChanged();
    } else {
      p->Insert(i, 1);
      *(int *)p->GetItemAddress(i) = i;
    }
    nReallocations += p->GetCapacity() != nLastCapacity;
    nLastCapacity = p->GetCapacity();
  }
  EXPECT_LT(nReallocations, 60);
  EXPECT_EQ(l[999999], 999999);
}

template <typename T> class OzmGrowingListOrder : public ::testing::Test
{
protected:
  void SetUp() override { Tracked_c::s_nLive = Tracked_c::s_nMisuse = 0; }
  void TearDown() override
  {
    EXPECT_EQ(Tracked_c::s_nLive, 0) << "every element is destroyed once";
    EXPECT_EQ(Tracked_c::s_nMisuse, 0) << "no dead or unconstructed element is touched";
  }
};
using ElementTypes = ::testing::Types<int, Tracked_c>;
TYPED_TEST_SUITE(OzmGrowingListOrder, ElementTypes);

TYPED_TEST(OzmGrowingListOrder, InsertRemoveAndReorderKeepTheirPromises)
{
  constexpr bool isClass = std::is_same_v<TypeParam, Tracked_c>;
  struct Case
  {
    const char *szName;
    std::initializer_list<int> lStart;
    void (*pDo)(OzmGrowingList_tc<TypeParam, int, 4> &);
    std::vector<int> vExpected; // -1: a new element (checked for class types only)
  };
  const Case lCases[] = {
      {"InsertRange(2, 0)", {1, 2, 3}, [](auto &l) { l.InsertRange(2, 0); }, {-1, -1, 1, 2, 3}},
      {"Insert(0, 2)", {1, 2, 3}, [](auto &l) { l.Insert(0, 2); }, {-1, -1, 1, 2, 3}},
      {"InsertRange(2, 2) across the end",
       {1, 2, 3},
       [](auto &l) { l.InsertRange(2, 2); },
       {1, 2, -1, -1, 3}},
      {"InsertRange(3, 1) moving to the heap",
       {1, 2, 3, 4},
       [](auto &l) { l.InsertRange(3, 1); },
       {1, -1, -1, -1, 2, 3, 4}},
      {"InsertRange(1, 3) at the end", {1, 2, 3}, [](auto &l) { l.InsertRange(1, 3); }, {1, 2, 3, -1}},
      {"RemoveAtUnordered(0)", {1, 2, 3}, [](auto &l) { l.RemoveAtUnordered(0); }, {3, 2}},
      {"RemoveAtUnordered(last)", {1, 2, 3}, [](auto &l) { l.RemoveAtUnordered(2); }, {1, 2}},
      {"RemoveAt(0)", {1, 2, 3}, [](auto &l) { l.RemoveAt(0); }, {2, 3}},
      {"RemoveRange(1, 2)", {1, 2, 3, 4}, [](auto &l) { l.RemoveRange(1, 2); }, {1, 4}},
      {"PlaceItemFirst(2)", {1, 2, 3, 4}, [](auto &l) { l.PlaceItemFirst(2); }, {3, 1, 2, 4}},
      {"PlaceItemFirst(pointer)",
       {1, 2, 3, 4},
       [](auto &l) { l.PlaceItemFirst((const TypeParam *)&l[2]); },
       {3, 1, 2, 4}},
      {"AddNewFirst", {1, 2}, [](auto &l) { l.AddNewFirst(); }, {-1, 1, 2}},
      {"Remove(2)", {1, 2, 3, 4}, [](auto &l) { l.Remove(TypeParam(2)); }, {1, 4, 3}},
      {"Append of an own element while full", {1, 2, 3, 4}, [](auto &l) { l.Append(l[1]); }, {1, 2, 3, 4, 2}},
      {"RemoveAll", {1, 2, 3}, [](auto &l) { l.RemoveAll(); }, {}},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    OzmGrowingList_tc<TypeParam, int, 4> l("lcOrder");
    Fill(l, c.lStart);
    const int nCounter = l.GetChangeCounter();
    c.pDo(l);
    std::vector<int> vGot = Values(l);
    ASSERT_EQ(vGot.size(), c.vExpected.size());
    for (size_t i = 0; i < vGot.size(); ++i) {
      if (c.vExpected[i] != -1 || isClass) {
        EXPECT_EQ(vGot[i], c.vExpected[i]) << "at " << i;
      }
    }
    EXPECT_NE(l.GetChangeCounter(), nCounter);
    EXPECT_EQ(l.GetNumItems(), (int)c.vExpected.size());
  }
}

TYPED_TEST(OzmGrowingListOrder, ClearAssignAndCopy)
{
  OzmGrowingList_tc<TypeParam, int, 4> l("lcSource");
  EXPECT_EQ(l.GetFirst(), nullptr);
  EXPECT_EQ(l.GetLast(), nullptr);
  l.Clear();
  EXPECT_EQ(l.GetChangeCounter(), 0) << "clearing an empty list changes nothing";

  for (int i = 0; i < 70; ++i)
    l.Append(TypeParam(i));
  EXPECT_EQ(ValueOf(*l.GetLast()), 69);
  int nCounter = l.GetChangeCounter();
  l.Assign(l);
  EXPECT_EQ(l.GetChangeCounter(), nCounter) << "assignment from itself does nothing";

  l.SetReadOnly(true);
  l.SetAllowResize(false);
  l.SetContext(1, &nCounter);
  OzmGrowingList_tc<TypeParam, int, 4> lCopy(l);
  EXPECT_EQ(Values(lCopy), Values(l));
  EXPECT_STREQ(lCopy.GetDebugName(), "lcSource");
  EXPECT_TRUE(lCopy.IsReadOnly());
  EXPECT_FALSE(lCopy.IsAllowResize());
  EXPECT_EQ(lCopy.GetContext(1), &nCounter);
  EXPECT_FALSE(lCopy.IsExternallyChanged());

  OzmGrowingList_tc<TypeParam, int, 4> lOther("lcOther");
  lOther.Append(TypeParam(7));
  lOther = l;
  EXPECT_EQ(Values(lOther), Values(l));
  EXPECT_STREQ(lOther.GetDebugName(), "lcOther") << "assignment copies elements, not parameters";

  nCounter = l.GetChangeCounter();
  l.Clear();
  EXPECT_NE(l.GetChangeCounter(), nCounter);
  EXPECT_EQ(l.GetCapacity(), 0) << "the heap buffer is freed";
  l.Append(TypeParam(1));
  EXPECT_EQ(l.GetCapacity(), 4);
  EXPECT_TRUE(IsInside(l.GetFirst(), &l, sizeof l)) << "back in the inline storage";
}

TYPED_TEST(OzmGrowingListOrder, FindOrAppendAndAppendList)
{
  OzmGrowingList_tc<TypeParam, int, 0> l;
  EXPECT_EQ(l.FindOrAppend(TypeParam(5)), 0);
  EXPECT_EQ(l.FindOrAppend(TypeParam(6)), 1);
  EXPECT_EQ(l.FindOrAppend(TypeParam(5)), 0);
  l.AppendList((const OzmGrowingList_tc<TypeParam, int, 4> *)nullptr);
  l.AppendList(&l);
  EXPECT_EQ(Values(l), (std::vector<int>{5, 6, 5, 6})) << "appending a list to itself doubles it once";
  OzmGrowingList_tc<TypeParam, int, 4> lSmall;
  lSmall.Append(TypeParam(9));
  l.AppendList(&lSmall);
  EXPECT_EQ(Values(l), (std::vector<int>{5, 6, 5, 6, 9}));
}

TEST(OzmGrowingList, EnsureRangeOpensWriteAndMarkChangedClosesIt)
{
  OzmGrowingList_tc<int, int, 4> l;
  int *p = (int *)l.EnsureRange(5, 2);
  EXPECT_EQ(l.GetCount(), 7);
  EXPECT_EQ(p, &l[5]);
  EXPECT_TRUE(l.IsWriteOpen());
  const int nCounter = l.GetChangeCounter();
  l.MarkChanged();
  EXPECT_FALSE(l.IsWriteOpen());
  EXPECT_EQ(l.GetChangeCounter(), nCounter + 1);
  l.EnsureRange(0, 3);
  EXPECT_EQ(l.GetCount(), 7) << "an existing range is not lengthened";
}

// Elements with default member values are built where the list opens new slots.
TEST(OzmGrowingList, DefaultConstructedSlotsAndElementHook)
{
  struct Point_s
  {
    double rX = 1.5, rY = -2.0;
  };
  static int s_nHooked;
  s_nHooked = 0;
  OzmGrowingList_tc<Point_s, int, 4> l;
  l.SetElementHook([](OzmGrowingListBase_c *, void *p) {
    ++s_nHooked;
    static_cast<Point_s *>(p)->rY = 7.0;
  });
  l.Append(Point_s{3.0, 4.0});
  EXPECT_EQ(s_nHooked, 0) << "Append copies and does not call the hook";
  Point_s *pNew = l.AddNew();
  EXPECT_EQ(s_nHooked, 1);
  EXPECT_EQ(pNew->rX, 1.5);
  EXPECT_EQ(pNew->rY, 7.0);
  l.InsertRange(2, 0); // two slots past the old end receive moved elements, two open the gap
  EXPECT_EQ(s_nHooked, 5);
  EXPECT_EQ(l[0].rX, 1.5);
  EXPECT_EQ(l[2].rX, 3.0);
  EXPECT_EQ(l[2].rY, 4.0);
  l.Reserve(100); // moves 4 elements to the heap: the hook sees each new slot before the copy
  EXPECT_EQ(s_nHooked, 9);
  EXPECT_EQ(l[2].rY, 4.0);
}

TEST(OzmGrowingList, ReachedThroughTheCollectionInterfaces)
{
  OzmGrowingList_tc<int64_t, int, 4> l("ln64");
  ICollectionBaseOzmSubObj *pBase = &l;
  EXPECT_TRUE(pBase->IsCollection(nullptr));
  ICollectionOzmSubObj *p = pBase->Collection();
  ASSERT_EQ(p, static_cast<ICollectionOzmSubObj *>(&l));
  EXPECT_EQ(pBase->PODCollection(), nullptr);
  EXPECT_EQ(pBase->Map(), nullptr);
  EXPECT_EQ(pBase->ByReferenceCollection(), nullptr);
  EXPECT_EQ(pBase->OzmObjList(), nullptr);
  EXPECT_FALSE(pBase->IsSparse());
  EXPECT_FALSE(p->IsReadOnly());
  EXPECT_TRUE(p->IsAllowResize());
  ASSERT_EQ(p->GetElementSize(), 8);

  // A batch as the proxy layer writes it: one range, one change mark, then the flag.
  char *pWrite = (char *)p->EnsureRange(0, 3);
  for (int i = 0; i < 3; ++i)
    *(int64_t *)(pWrite + i * p->GetElementSize()) = 10 * (i + 1);
  p->MarkChanged();
  pBase->SetExternallyChanged(true);
  EXPECT_TRUE(l.IsExternallyChanged());
  p->Insert(1, 1);
  *(int64_t *)p->GetItemAddress(1) = 15;
  p->RemoveRange(0, 1);
  EXPECT_EQ(p->GetCount(), 3);
  EXPECT_EQ(*(int64_t *)p->GetItemAddress(0), 15);
  EXPECT_EQ(*(int64_t *)p->GetItemAddress(2), 30);
  p->EnsureCapacity(200);
  EXPECT_EQ(p->GetCapacity(), 200);
  p->Clear();
  EXPECT_EQ(p->GetCount(), 0);
  EXPECT_EQ(p->GetCapacity(), 0);

  l.SetAllowResize(false);
  EXPECT_FALSE(p->IsAllowResize());
  auto *pHeapList = new OzmGrowingList_tc<Tracked_c, int, 1>("lcHeap");
  pHeapList->Append(Tracked_c(1));
  pHeapList->Append(Tracked_c(2));
  delete static_cast<IOzmSubObj *>(pHeapList); // through the virtual destructor
  EXPECT_EQ(Tracked_c::s_nLive, 0);
}

// The proxy library calls these by table position: a moved declaration breaks it silently.
TEST(OzmGrowingList, InterfaceTableOrder)
{
  using L = OzmGrowingList_tc<int, int, 4>;
  using Sparse = ISparsePODCollectionOzmSubObj;
  // Table rows as the engine counts them (the destructor is row 0 and takes two slots here).
  struct Row
  {
    const char *szName;
    int nSlot, nRow;
  };
  const Row lRows[] = {
      {"IsCollection", SlotOf(&IOzmSubObj::IsCollection), 1},
      {"SetExternallyChanged", SlotOf(&ICollectionBaseOzmSubObj::SetExternallyChanged), 2},
      {"IsExternallyChanged", SlotOf(&ICollectionBaseOzmSubObj::IsExternallyChanged), 3},
      {"Collection", SlotOf(&ICollectionBaseOzmSubObj::Collection), 4},
      {"PODCollection", SlotOf(&ICollectionBaseOzmSubObj::PODCollection), 5},
      {"Map", SlotOf(&ICollectionBaseOzmSubObj::Map), 6},
      {"ByReferenceCollection", SlotOf(&ICollectionBaseOzmSubObj::ByReferenceCollection), 7},
      {"OzmObjList", SlotOf(&ICollectionBaseOzmSubObj::OzmObjList), 8},
      {"IsSparse", SlotOf(&ICollectionBaseOzmSubObj::IsSparse), 9},
      {"GetCount", SlotOf(&ICollectionOzmSubObj::GetCount), 10},
      {"GetCapacity", SlotOf(&ICollectionOzmSubObj::GetCapacity), 11},
      {"GetItemAddress", SlotOf(&ICollectionOzmSubObj::GetItemAddress), 12},
      {"EnsureRange", SlotOf(&ICollectionOzmSubObj::EnsureRange), 13},
      {"MarkChanged", SlotOf(&ICollectionOzmSubObj::MarkChanged), 14},
      {"Clear", SlotOf(&ICollectionOzmSubObj::Clear), 15},
      {"RemoveRange", SlotOf(&ICollectionOzmSubObj::RemoveRange), 16},
      {"Insert", SlotOf(&ICollectionOzmSubObj::Insert), 17},
      {"EnsureCapacity", SlotOf(&ICollectionOzmSubObj::EnsureCapacity), 18},
      {"GetElementSize", SlotOf(&ICollectionOzmSubObj::GetElementSize), 19},
      {"IsReadOnly", SlotOf(&ICollectionOzmSubObj::IsReadOnly), 20},
      {"IsAllowResize", SlotOf(&ICollectionOzmSubObj::IsAllowResize), 21},
      {"list Reserve", SlotOf(&L::Reserve), 22},
      {"list AddRange", SlotOf(&L::AddRange), 23},
      {"list InsertRange", SlotOf(&L::InsertRange), 24},
      {"list AddNewFirst", SlotOf(&L::AddNewFirst), 25},
      {"list Append", SlotOf(static_cast<int *(L::*)(const int &)>(&L::Append)), 26},
      {"list Append, second", SlotOf(static_cast<int *(L::*)(int &)>(&L::Append)), 27},
      {"list AddNew", SlotOf(&L::AddNew), 28},
      {"list GetItemAddressUntyped", SlotOf(&L::GetItemAddressUntyped), 29},
      {"list GetFirst", SlotOf(&L::GetFirst), 30},
      {"list GetLast", SlotOf(&L::GetLast), 31},
      {"list PlaceItemFirst(pointer)", SlotOf(static_cast<void (L::*)(const int *)>(&L::PlaceItemFirst)), 32},
      {"list PlaceItemFirst(index)", SlotOf(static_cast<void (L::*)(int)>(&L::PlaceItemFirst)), 33},
      {"list RemoveAtUnordered", SlotOf(&L::RemoveAtUnordered), 34},
      {"list RemoveAt", SlotOf(&L::RemoveAt), 35},
      {"list RemoveAll", SlotOf(&L::RemoveAll), 36},
      {"list GetNumItems", SlotOf(&L::GetNumItems), 37},
      {"POD GetCount", SlotOf(&IPODCollectionOzmSubObj::GetCount), 10},
      {"POD GetCapacity", SlotOf(&IPODCollectionOzmSubObj::GetCapacity), 11},
      {"POD Clear", SlotOf(&IPODCollectionOzmSubObj::Clear), 12},
      {"POD Erase", SlotOf(&IPODCollectionOzmSubObj::Erase), 13},
      {"POD Insert", SlotOf(&IPODCollectionOzmSubObj::Insert), 14},
      {"POD SetCapacity", SlotOf(&IPODCollectionOzmSubObj::SetCapacity), 15},
      {"POD GetItemSize", SlotOf(&IPODCollectionOzmSubObj::GetItemSize), 16},
      {"POD SetItems", SlotOf(&IPODCollectionOzmSubObj::SetItems), 17},
      {"POD SetBLOB", SlotOf(static_cast<void (Sparse::*)(const ProxyBLOB *)>(&Sparse::SetBLOB)), 18},
      {"POD GetItems", SlotOf(&IPODCollectionOzmSubObj::GetItems), 19},
      {"POD IsReadOnly", SlotOf(&IPODCollectionOzmSubObj::IsReadOnly), 20},
      {"POD IsAllowResize", SlotOf(&IPODCollectionOzmSubObj::IsAllowResize), 21},
      {"POD LogicalSize", SlotOf(&IPODCollectionOzmSubObj::LogicalSize), 22},
      {"POD LogicalCapacity", SlotOf(&IPODCollectionOzmSubObj::LogicalCapacity), 23},
      {"POD GetWriteLock", SlotOf(&IPODCollectionOzmSubObj::GetWriteLock), 24},
      {"POD GetReadLock", SlotOf(&IPODCollectionOzmSubObj::GetReadLock), 25},
      {"POD Unlock", SlotOf(&IPODCollectionOzmSubObj::Unlock), 26},
      {"POD CompositePODCollection", SlotOf(&IPODCollectionOzmSubObj::CompositePODCollection), 27},
      {"POD SparsePODCollection", SlotOf(&IPODCollectionOzmSubObj::SparsePODCollection), 28},
      {"sparse SetBLOB, second", SlotOf(static_cast<void (Sparse::*)(ProxyBLOB *)>(&Sparse::SetBLOB)), 29},
      {"sparse SetItemsDirect", SlotOf(&Sparse::SetItemsDirect), 30},
      {"sparse GetItemsDirect", SlotOf(&Sparse::GetItemsDirect), 31},
      {"Destroy", SlotOf(&IDestructible::Destroy), 1},
      {"IIntArray Size", SlotOf(&IIntArray::Size), 2},
      {"IIntArray Data", SlotOf(&IIntArray::Data), 3},
      {"IIntArray SetData", SlotOf(&IIntArray::SetData), 4},
      {"IIntArray IsReadOnly", SlotOf(&IIntArray::IsReadOnly), 5},
  };
  for (const Row &r : lRows)
    EXPECT_EQ(r.nSlot, r.nRow + 1) << r.szName;
}

TEST(OzmGrowingList, MissingItemsAreFatal)
{
  OzmGrowingList_tc<int, int, 4> l;
  Fill(l, {1, 2, 3});
  int nForeign = 2;
  try {
    l.PlaceItemFirst((const int *)&nForeign);
    FAIL() << "no fatal error";
  } catch (const FatalException &e) {
    EXPECT_NE(strstr(e.GetText(), "Error occured at 3_collections\\OzmGrowingList:"), nullptr) << e.GetText();
    EXPECT_NE(strstr(e.GetText(), "PlaceItemFirst() - item not registered"), nullptr) << e.GetText();
  }
  try {
    l.Remove(9);
    FAIL() << "no fatal error";
  } catch (const FatalException &e) {
    EXPECT_NE(strstr(e.GetText(), "Item not registered!"), nullptr) << e.GetText();
  }
  EXPECT_EQ(Values(l), (std::vector<int>{1, 2, 3}));
}

TEST(OzmGrowingList, StaticN32ListIsOneEmptyList)
{
  const auto &l = OzmGrowingListBase_c::GetStaticN32List();
  using L = OzmGrowingList_tc<int, int, 4>;
  EXPECT_EQ(&l, &L::GetStaticN32List());
  EXPECT_EQ(l.GetCount(), 0);
  EXPECT_EQ(l.GetElementSize(), 4);
  EXPECT_STREQ(l.GetDebugName(), "ln32");
}

// Range-for and the span see exactly the items, in the inline storage and after the move to the heap.
TEST(OzmGrowingList, RangeForAndSpanSeeTheItems)
{
  OzmGrowingList_tc<int, int32_t, 4> l("OzmGrowingListTest::lRange");
  EXPECT_EQ(l.begin(), l.end());
  for (int nCount : {3, 100}) {
    while (l.GetCount() < nCount) l.Append(l.GetCount() * 7);
    std::vector<int> vSeen;
    for (int &n : l) vSeen.push_back(n);
    EXPECT_EQ(vSeen, Values(l));
    const auto &rConst = l;
    const std::span<const int> oView = rConst.AsSpan();
    EXPECT_EQ(oView.data(), l.GetData());
    EXPECT_EQ((int)oView.size(), nCount);
    for (int &n : l.AsSpan()) n += 1;
    EXPECT_EQ(rConst.begin()[nCount - 1], (nCount - 1) * 7 + 1);
    for (int &n : l) n -= 1;
  }
}
