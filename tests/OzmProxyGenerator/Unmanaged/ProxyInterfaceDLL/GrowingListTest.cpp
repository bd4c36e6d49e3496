// Proxy collections over engine collection interfaces held by test doubles: the index and count table, the
// refusal order and texts, the one notification of nested changes, a failing inner change, the BLOB size
// rule, the sparse list, and lists of compound values carried at the engine's own offsets.
#include "GrowingList.h"

#include "5_ProxyInterface/OzmObjectInterfaces.h"
#include "5_ProxyInterface/OzmProxyBLOB.h"
#include "EngineValue.h"
#include "PODGrowingList.h"
#include "ProxyTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace Ozm::ProxyLib;
using Ozm::KavraLib::IPropertyDescriptor;
using Ozm::KavraLib::ProxyBLOB;
using ProxyTest::Main;
using ProxyTest::MessageOf;

namespace {

// Packed storage as an engine POD list keeps it.
class FakePODList : public Ozm::KavraLib::ISparsePODCollectionOzmSubObj
{
public:
  explicit FakePODList(int32_t nItemSize) : m_nItemSize(nItemSize) {}
  void SetExternallyChanged(bool isChanged) override
  {
    if (isChanged) ++nChangedMarks;
  }
  bool IsExternallyChanged() const override { return nChangedMarks > 0; }
  int64_t GetCount() const override { return (int64_t)m_lBytes.size() / m_nItemSize; }
  int64_t GetCapacity() const override { return GetCount(); }
  void Clear() override { m_lBytes.clear(); }
  void Erase(int64_t i, int64_t n) override
  {
    m_lBytes.erase(m_lBytes.begin() + i * m_nItemSize, m_lBytes.begin() + (i + n) * m_nItemSize);
  }
  void Insert(int64_t i, int64_t n) override
  {
    m_lBytes.insert(m_lBytes.begin() + i * m_nItemSize, (size_t)(n * m_nItemSize), 0);
  }
  void SetCapacity(int64_t) override {}
  int32_t GetItemSize() const override { return m_nItemSize; }
  void SetItems(int64_t i, int64_t n, const void *p) override
  {
    ++nEngineCalls;
    if (isFailWrites) throw InvalidOperationException("engine refused");
    if (n) memcpy(&m_lBytes[(size_t)(i * m_nItemSize)], p, (size_t)(n * m_nItemSize));
  }
  void SetBLOB(const ProxyBLOB *pBLOB) override
  {
    m_lBytes.assign(static_cast<const char *>(pBLOB->GetBuffer()),
                    static_cast<const char *>(pBLOB->GetBuffer()) + pBLOB->GetAllocatedSize());
  }
  void GetItems(void *p, int64_t i, int64_t n) override
  {
    ++nEngineCalls;
    if (onEngineCall) onEngineCall();
    if (n) memcpy(p, &m_lBytes[(size_t)(i * m_nItemSize)], (size_t)(n * m_nItemSize));
  }
  bool IsReadOnly() const override { return isReadOnly; }
  bool IsAllowResize() const override { return isAllowResize; }
  // The sparse form, when asked: two logical elements per stored one.
  int64_t LogicalSize() const override { return isSparse ? 2 * GetCount() : GetCount(); }
  ISparsePODCollectionOzmSubObj *SparsePODCollection() override { return isSparse ? this : nullptr; }
  void SetBLOB(ProxyBLOB *pBLOB) override { SetBLOB(static_cast<const ProxyBLOB *>(pBLOB)); }
  void SetItemsDirect(int64_t i, int64_t n, const void *p) override { SetItems(i, n, p); }
  void GetItemsDirect(void *p, int64_t i, int64_t n) override { GetItems(p, i, n); }

  std::function<void()> onEngineCall;
  int nChangedMarks = 0;
  int nEngineCalls = 0;
  bool isReadOnly = false;
  bool isAllowResize = true;
  bool isFailWrites = false;
  bool isSparse = false;

private:
  int32_t m_nItemSize;
  std::vector<char> m_lBytes;
};

// Elements addressed in place, as an engine element collection keeps them.
class FakeElementList : public Ozm::KavraLib::ICollectionOzmSubObj
{
public:
  explicit FakeElementList(int32_t nElementSize) : m_nElementSize(nElementSize) {}
  void SetExternallyChanged(bool isChanged) override
  {
    if (isChanged) ++nChangedMarks;
  }
  bool IsExternallyChanged() const override { return nChangedMarks > 0; }
  int32_t GetCount() const override { return (int32_t)(m_lBytes.size() / (size_t)m_nElementSize); }
  int32_t GetCapacity() const override { return GetCount(); }
  void *GetItemAddress(int32_t i) override { return &m_lBytes[(size_t)i * (size_t)m_nElementSize]; }
  void *EnsureRange(int32_t i, int32_t n) override
  {
    if (GetCount() < i + n) m_lBytes.resize((size_t)(i + n) * (size_t)m_nElementSize, 0);
    return GetItemAddress(i);
  }
  void MarkChanged() override { ++nMarkChanged; }
  void Clear() override { m_lBytes.clear(); }
  void RemoveRange(int32_t i, int32_t n) override
  {
    m_lBytes.erase(m_lBytes.begin() + (long)i * m_nElementSize,
                   m_lBytes.begin() + (long)(i + n) * m_nElementSize);
  }
  void Insert(int32_t i, int32_t n) override
  {
    m_lBytes.insert(m_lBytes.begin() + (long)i * m_nElementSize, (size_t)n * (size_t)m_nElementSize, 0);
  }
  void EnsureCapacity(int32_t) override {}
  int32_t GetElementSize() const override { return m_nElementSize; }
  bool IsReadOnly() const override { return false; }

  int nChangedMarks = 0;
  int nMarkChanged = 0;

private:
  int32_t m_nElementSize;
  std::vector<char> m_lBytes;
};

// A member descriptor with chosen flags, for collections that never hand it to the engine.
class FakeDescriptor final : public IPropertyDescriptor
{
public:
  explicit FakeDescriptor(uint32_t nFlags) : m_nFlags(nFlags) {}
  const char *GetName() const override { return "Values"; }
  const Ozm::KavraLib::IObjectTypeDescriptor *GetObjectType() const override { return nullptr; }
  int64_t GetOffset() const override { return 0; }
  uint32_t GetFlags() const override { return m_nFlags; }
  const char *GetDescription() const override { return ""; }
  const Ozm::KavraLib::IObjectTypeDescriptor *GetElementObjectType() const override { return nullptr; }
  const Ozm::KavraLib::IObjectTypeDescriptor *GetContainedObjectType() const override { return nullptr; }
  int32_t GetConstructorPriority() const override { return -1; }
  bool IsCollection() const override { return true; }

private:
  uint32_t m_nFlags;
};

std::string ParameterOf(const std::function<void()> &f, std::string *pType = nullptr)
{
  try {
    f();
  } catch (const ArgumentOutOfRangeException &e) {
    if (pType) *pType = "ArgumentOutOfRangeException";
    return e.sParameterName.c_str();
  } catch (const ArgumentException &e) {
    if (pType) *pType = "ArgumentException";
    return e.sParameterName.c_str();
  }
  ADD_FAILURE() << "no argument exception";
  return std::string();
}

const char *const c_szReadOnly = "Attempting to modify read-only collection";
const char *const c_szFixedSize = "Attempting to resize fixed-size collection";

} // namespace

TEST(GrowingListTest, IndexAndCountTable)
{
  struct Case_s
  {
    int32_t nIndex;
    uint64_t nCount;
    const char *szType; // "" when it passes
    const char *szParameter;
  } aCases[] = {
      {-1, 0, "", ""},
      {-1, 1, "ArgumentOutOfRangeException", "index"},
      {5, 1, "ArgumentException", "index"},
      {3, 3, "ArgumentException", "count"},
      {2, 3, "", ""},
      {0, 5, "", ""},
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(std::to_string(c.nIndex) + "," + std::to_string(c.nCount));
    if (!*c.szType) {
      EXPECT_NO_THROW(CollectionBase::VerifyIndexAndCount(5, c.nIndex, c.nCount, "index", "count"));
      continue;
    }
    std::string sType;
    EXPECT_EQ(
        ParameterOf([&] { CollectionBase::VerifyIndexAndCount(5, c.nIndex, c.nCount, "index", "count"); },
                    &sType),
        c.szParameter);
    EXPECT_EQ(sType, c.szType);
  }
  std::string sType;
  EXPECT_EQ(ParameterOf([&] { CollectionBase::VerifyIndexAndCount(0, 0, 1, "index", ""); }, &sType), "index");
  EXPECT_EQ(sType, "ArgumentException");
}

TEST(GrowingListTest, ElementOperationsOnAPlainList)
{
  Main();
  FakePODList oEngine(sizeof(int32_t));
  PODGrowingList<int32_t> l(&oEngine, nullptr, nullptr, false);
  EXPECT_EQ(l.Count(), 0);
  EXPECT_EQ(ParameterOf([&] { l.Item(0); }), "index");
  EXPECT_EQ(ParameterOf([&] { l.Item(-1); }), "index");
  l.Add(10);
  l.Insert(1, 30); // at Count: appends
  l.Insert(1, 20);
  EXPECT_EQ(ParameterOf([&] { l.Insert(4, 1); }), "index");
  const int32_t a[2] = {40, 50};
  l.AddRange(a, 2);
  ASSERT_EQ(l.Count(), 5);
  int32_t aOut[5] = {};
  l.CopyTo(aOut, 0, 5);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(aOut[i], 10 * (i + 1));
  l.RemoveAt(0);
  EXPECT_EQ(l[0], 20);
  EXPECT_EQ(l.GetAt(3), 50);
  l.Set(3, 55);
  EXPECT_EQ(l.Item(3), 55);
  // Count 0 makes no index test and one engine call for zero elements.
  const int nCalls = oEngine.nEngineCalls;
  l.CopyTo(aOut, 99, 0);
  l.CopyFrom(-4, a, 0);
  EXPECT_EQ(oEngine.nEngineCalls, nCalls + 2);
  l.Create(2);
  EXPECT_EQ(l.Count(), 6);
  l.Clear();
  EXPECT_EQ(l.Count(), 0);
}

TEST(GrowingListTest, RefusalsComeBeforeIndexTestsAndGuards)
{
  Main();
  FakePODList oEngine(sizeof(int32_t));
  oEngine.isReadOnly = true;
  PODGrowingList<int32_t> l(&oEngine, nullptr, nullptr, false);
  EXPECT_TRUE(l.IsReadOnly());
  EXPECT_EQ(MessageOf([&] { l.SetItem(7, 1); }), c_szReadOnly);
  EXPECT_EQ(MessageOf([&] { l.RemoveAt(-3); }), c_szFixedSize);
  EXPECT_EQ(MessageOf([&] { l.Add(1); }), c_szFixedSize);
  EXPECT_EQ(MessageOf([&] { l.Clear(); }), c_szFixedSize);

  FakePODList oFixed(sizeof(int32_t));
  oFixed.isAllowResize = false;
  PODGrowingList<int32_t> f(&oFixed, nullptr, nullptr, false);
  EXPECT_EQ(MessageOf([&] { f.Create(0); }), c_szFixedSize);
  EXPECT_EQ(MessageOf([&] { f.Insert(0, 1); }), c_szFixedSize);
  EXPECT_EQ(oFixed.nEngineCalls, 0);

  EXPECT_EQ(MessageOf([&] { PODGrowingList<int32_t> n(nullptr, nullptr, nullptr, false); }),
            std::string(ArgumentNullException("pICollectionBase").Message().c_str()));
}

// With the engine object and descriptor of a real member, the change bracket asks the engine and
// notifies once per outermost change.
TEST(GrowingListTest, NestedChangesNotifyOnceAndAFailedChangeNever)
{
  ProxyObject *pOwner = ProxyTest::NewObject("OzmProfileObj");
  const IPropertyDescriptor *pMember =
      pOwner->GetOzmObj()->GetObjTypeDescriptor()->FindProperty("UpdateChildListInterval");
  ASSERT_NE(pMember, nullptr);
  FakePODList oEngine(sizeof(int32_t));
  PODGrowingList<int32_t> l(&oEngine, pOwner->GetOzmObj(), pMember, false);
  l.Add(1); // Add holds SetItem inside its own change
  EXPECT_EQ(oEngine.nChangedMarks, 1);
  l.Insert(0, 2);
  EXPECT_EQ(oEngine.nChangedMarks, 2);
  EXPECT_EQ(l.ChangeDepth(), 0);

  oEngine.isFailWrites = true;
  EXPECT_EQ(MessageOf([&] { l.Add(3); }), "engine refused");
  EXPECT_EQ(oEngine.nChangedMarks, 2);
  EXPECT_EQ(l.ChangeDepth(), 0);
  oEngine.isFailWrites = false;
  l.SetItem(0, 4);
  EXPECT_EQ(oEngine.nChangedMarks, 3);
  pOwner->Delete();
}

// Reads enter the owner's access mode only when the member's descriptor asks for it.
TEST(GrowingListTest, ReadsEnterAccessModeWhenTheDescriptorAsks)
{
  ProxyObject *pOwner = ProxyTest::NewObject("OzmProfileObj");
  auto isInAccessMode = [&] {
    Ozm::KavraLib::IOzmObj *pRefusal = pOwner->GetOzmObj()->ValidatePost(true);
    if (!pRefusal) return false;
    pRefusal->Release();
    return true;
  };
  for (uint32_t nFlags : {0u, kCollectionAccessModeFlag}) {
    SCOPED_TRACE(nFlags);
    const FakeDescriptor oDescriptor(nFlags);
    FakePODList oEngine(sizeof(int32_t));
    oEngine.Insert(0, 2);
    PODGrowingList<int32_t> l(&oEngine, pOwner->GetOzmObj(), &oDescriptor, false);
    bool isSeen = false;
    oEngine.onEngineCall = [&] { isSeen = isInAccessMode(); };
    l.Item(1);
    EXPECT_EQ(isSeen, nFlags != 0);
    int32_t a[2];
    isSeen = false;
    l.CopyTo(a, 0, 2);
    EXPECT_EQ(isSeen, nFlags != 0);
    EXPECT_FALSE(isInAccessMode());
  }
  pOwner->Delete();
}

TEST(GrowingListTest, WithoutADescriptorNothingIsNotified)
{
  Main();
  FakePODList oEngine(sizeof(double));
  PODGrowingList<double> l(&oEngine, nullptr, nullptr, false);
  l.Add(1.5);
  l.SetItem(0, 2.5);
  EXPECT_EQ(oEngine.nChangedMarks, 0);
}

TEST(GrowingListTest, BLOBSizeRule)
{
  Main();
  FakePODList oFixed(sizeof(int32_t));
  oFixed.Insert(0, 2);
  oFixed.isAllowResize = false;
  PODGrowingList<int32_t> f(&oFixed, nullptr, nullptr, false);
  const int32_t a[3] = {1, 2, 3};
  const BLOB oThree(a, sizeof a, true);
  EXPECT_EQ(MessageOf([&] { f.CopyFromBLOB(oThree); }),
            "BLOB size in bytes must be equal to element size * element count, or the collection must be "
            "resizable");
  const BLOB oTwo(a, 2 * sizeof(int32_t), true);
  f.CopyFromBLOB(oTwo);
  EXPECT_EQ(f.Item(1), 2);

  FakePODList oResizable(sizeof(int32_t));
  PODGrowingList<int32_t> r(&oResizable, nullptr, nullptr, false);
  r.CopyFromBLOB(oThree);
  EXPECT_EQ(r.Count(), 3);
  EXPECT_EQ(r.Item(2), 3);
}

TEST(GrowingListTest, SparseListCountsLogicallyAndWritesStoredElements)
{
  Main();
  FakePODList oEngine(sizeof(int64_t));
  oEngine.isSparse = true;
  oEngine.Insert(0, 2);
  SparsePODGrowingList<int64_t> l(&oEngine, nullptr, nullptr, false);
  EXPECT_EQ(l.Count(), 4);
  const int64_t a[3] = {7, 8, 9};
  EXPECT_EQ(MessageOf([&] { l.CopyFromBLOB(BLOB(a, sizeof a, true)); }),
            "BLOB size in bytes must be equal to element size * sparse element count");
  l.CopyFromBLOB(BLOB(a, 2 * sizeof(int64_t), true));
  l.CopyFromDirect(1, a + 2, 1);
  int64_t aOut[2] = {};
  l.CopyToDirect(aOut, 0, 2);
  EXPECT_EQ(aOut[0], 7);
  EXPECT_EQ(aOut[1], 9);
  EXPECT_EQ(ParameterOf([&] { l.CopyFromDirect(2, a, 1); }), "index");
}

// Compound elements through their converters at the engine's offsets of "OzmRGBColor".
TEST(GrowingListTest, CompoundElementsUseTheirConverters)
{
  const Ozm::KavraLib::IObjectTypeDescriptor *pType = Main()->FindEngineType("OzmRGBColor");
  ASSERT_NE(pType, nullptr);
  FakeElementList oEngine((int32_t)pType->GetObjectSize());
  GrowingList<Ozm::Util::RGBColor> l(&oEngine, nullptr, nullptr, EngineValue::ReadRGBColor,
                                     EngineValue::WriteRGBColor, false);
  l.Add({1, 2, 3});
  const Ozm::Util::RGBColor a[2] = {{4, 5, 6}, {7, 8, 300}};
  l.AddRange(a, 2);
  l.Insert(0, {9, 9, 9});
  ASSERT_EQ(l.Count(), 4);
  Ozm::Util::RGBColor aOut[4];
  l.CopyTo(aOut, 0, 4);
  EXPECT_EQ(aOut[0].R, 9);
  EXPECT_EQ(aOut[1].G, 2);
  EXPECT_EQ(aOut[3].B, 300);
  EXPECT_EQ(oEngine.nMarkChanged, 3); // one per SetItem, CopyFrom and Insert
  l.RemoveAt(0);
  EXPECT_EQ(l[0].B, 3);
  EXPECT_EQ(ParameterOf([&] { l.SetItem(3, {}); }), "index");
  l.Create(5); // does nothing on a list of compound elements
  EXPECT_EQ(l.Count(), 3);

  // An element type the engine does not register is refused naming the field.
  FakeElementList oHandles(64);
  GrowingList<ColorHandle> h(&oHandles, nullptr, nullptr, EngineValue::ReadColorHandle,
                             EngineValue::WriteColorHandle, false);
  EXPECT_EQ(MessageOf([&] { h.Add(ColorHandle()); }),
            "Field not supported by the engine: OzmColorHandle.Position");
  EXPECT_EQ(
      MessageOf([&] { GrowingList<ColorHandle> n(&oHandles, nullptr, nullptr, nullptr, nullptr, false); }),
      std::string(ArgumentNullException("getter").Message().c_str()));
}

TEST(GrowingListTest, CompositeShapeListsWaitForTheEngine)
{
  GTEST_SKIP() << "waits for the engine's shape element lists (polyline closed bit, SetItem rewrite)";
}
