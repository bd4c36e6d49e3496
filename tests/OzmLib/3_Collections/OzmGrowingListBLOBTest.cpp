#include "3_Collections/OzmGrowingListBLOB.h"

#include <gtest/gtest.h>

#include "common/OzmVTableSlot.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "3_Collections/OzmBLOB.h"
#include "3_Collections/OzmBLOBData.h"
#include "5_ProxyInterface/OzmCollectionInterfaces.h"
#include "5_ProxyInterface/OzmFatalException.h"
#include "common/OzmTestSupport.h"

using namespace Ozm::KavraLib;

namespace {

using Bytes = std::vector<uint8_t>;

// Every element as the interface hands it out: nItemSize bytes each (one byte per bit for bit lists).
Bytes Items(IPODCollectionOzmSubObj *p)
{
  Bytes v((size_t)(p->GetCount() * p->GetItemSize()));
  p->GetItems(v.data(), 0, p->GetCount());
  return v;
}

std::string FatalText(const std::function<void()> &fnCall)
{
  try {
    fnCall();
  } catch (const FatalException &e) {
    return e.GetText();
  }
  return "";
}

// Counts the hooks and optionally maps even logical indexes to storage i / 2 (odd ones have none).
class HookedList_c : public OzmGrowingListBLOB_c
{
public:
  explicit HookedList_c(bool isSparse = false) : m_isSparse(isSparse) {}
  void BeforeAccess() override { ++nBeforeAccess; }
  void OnSizeChanged() override { ++nSizeChanged; }
  void OnDataChanged() override { ++nDataChanged; }
  int64_t MapIndex(int64_t nIndex) const override
  {
    return !m_isSparse ? nIndex : nIndex % 2 ? -1 : nIndex / 2;
  }
  bool IsIdentityMapping() const override { return !m_isSparse; }
  void FillDefault(void *pOut, int64_t nCount) override
  {
    memset(pOut, 0xEE, (size_t)(nCount * GetItemSize()));
  }

  int nBeforeAccess = 0, nSizeChanged = 0, nDataChanged = 0;

private:
  bool m_isSparse;
};

using OzmTest::SlotOf;

struct Format_s
{
  const char *szName;
  int nUnits, nUnitBits;
};
const Format_s kFormats[] = {{"BOOL", 1, 1}, {"BOOLx3", 3, 1}, {"U8", 1, 8},
                             {"U8x3", 3, 8}, {"N32", 4, 8},    {"R64x2", 16, 8}};

} // namespace

TEST(OzmGrowingListBLOB, CountSizesAndPacking)
{
  struct Case
  {
    const char *szName;
    int nUnits, nUnitBits;
    int64_t nCapacity, nCount;
    int64_t nBits, nUsedBytes, nReportedCapacity;
  };
  const Case lCases[] = {
      {"U8x3 fills 30 bytes", 3, 8, 10, 10, 240, 30, 10},
      {"BOOL rounds up to 2 bytes", 1, 1, 10, 10, 10, 2, 16},
      {"BOOLx3 rounds up to 4 bytes", 3, 1, 10, 10, 30, 4, 10},
      {"N32 below its capacity", 4, 8, 100, 7, 224, 28, 100},
      {"empty list", 2, 8, 5, 0, 0, 0, 5},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    OzmGrowingListBLOB_c l;
    l.SetElementSize(c.nUnits, c.nUnitBits);
    l.SetCapacity(c.nCapacity);
    l.SetCount(c.nCount);
    EXPECT_EQ(l.GetSizeInBits(), c.nBits);
    EXPECT_EQ(l.GetBLOB().GetSize(), c.nUsedBytes);
    EXPECT_EQ(l.GetCount(), c.nCount);
    EXPECT_EQ(l.GetCapacity(), c.nReportedCapacity);
  }

  // Bits pack from bit 0 of byte 0 upward; capacity growth zeroed the bits behind them.
  OzmGrowingListBLOB_c l;
  l.SetElementSize(1, 1);
  l.SetCapacity(10);
  l.SetCount(10);
  const uint8_t aValues[] = {1, 0, 1};
  l.SetItems(0, 3, aValues);
  const uint8_t *puData = (const uint8_t *)l.GetReadLock(0, 10);
  EXPECT_EQ(puData[0], 0x05);
  EXPECT_EQ(puData[1], 0x00);
  l.Unlock();

  EXPECT_EQ(OzmGrowingListBLOB_c().GetCount(), 0) << "no element size: no elements, no division by 0";
}

TEST(OzmGrowingListBLOB, InsertGrowsByAQuarterAndEraseClosesTheGap)
{
  OzmGrowingListBLOB_c l;
  l.SetElementSize(4, 8);
  l.SetCapacity(4);
  l.SetCount(4);
  const int32_t aOld[] = {10, 11, 12, 13};
  l.SetItems(0, 4, aOld);
  IPODCollectionOzmSubObj *p = &l;
  p->Insert(0, 2);
  EXPECT_EQ(p->GetCapacity(), 7);
  ASSERT_EQ(p->GetCount(), 6);
  int32_t aGot[6];
  p->GetItems(aGot, 0, 6);
  EXPECT_EQ(Bytes((uint8_t *)(aGot + 2), (uint8_t *)(aGot + 6)),
            Bytes((uint8_t *)aOld, (uint8_t *)(aOld + 4)));

  OzmGrowingListBLOB_c e;
  e.SetElementSize(1, 8);
  p = &e;
  p->Insert(0, 4); // an empty list grows exactly
  EXPECT_EQ(p->GetCapacity(), 4);

  // Erase (1, 2) of [a, b, c, d] gives [a, d], for byte and for bit elements.
  for (const Format_s &f : {Format_s{"U16", 2, 8}, Format_s{"BOOLx3", 3, 1}}) {
    SCOPED_TRACE(f.szName);
    OzmGrowingListBLOB_c m;
    m.SetElementSize(f.nUnits, f.nUnitBits);
    p = &m;
    p->Insert(0, 4);
    Bytes v(4 * f.nUnits);
    for (size_t i = 0; i < v.size(); ++i)
      v[i] = f.nUnitBits == 1 ? (uint8_t)((i * 5 + 1) % 3 == 0) : (uint8_t)(0xA0 + i);
    p->SetItems(0, 4, v.data());
    p->Erase(1, 2);
    Bytes vExpected(v.begin(), v.begin() + f.nUnits);
    vExpected.insert(vExpected.end(), v.end() - f.nUnits, v.end());
    EXPECT_EQ(Items(p), vExpected);
  }
}

// Random inserts, erases and writes against a plain model, for bit lists (across byte boundaries)
// and byte lists; shared copies taken on the way must keep their values.
TEST(OzmGrowingListBLOB, AgreesWithAModelThroughTheInterface)
{
  for (const Format_s &f : kFormats) {
    SCOPED_TRACE(f.szName);
    std::mt19937 rng(1234);
    auto Random = [&](int64_t nLow, int64_t nHigh) {
      return std::uniform_int_distribution<int64_t>(nLow, nHigh)(rng);
    };
    const bool isBits = f.nUnitBits == 1;
    auto RandomValues = [&](int64_t nCount) {
      Bytes v((size_t)(nCount * f.nUnits));
      for (uint8_t &u : v)
        u = isBits ? (uint8_t)Random(0, 1) : (uint8_t)Random(0, 255);
      return v;
    };
    OzmGrowingListBLOB_c l("OzmGrowingListBLOBTest::Model");
    l.SetElementSize(f.nUnits, f.nUnitBits);
    IPODCollectionOzmSubObj *p = &l;
    Bytes vModel, vSnapshotModel;
    OzmGrowingListBLOB_c cSnapshot;
    const size_t nUnits = (size_t)f.nUnits;
    for (int nStep = 0; nStep < 400; ++nStep) {
      const int64_t nCount = p->GetCount();
      const int64_t nOp = Random(0, 9);
      if (nOp < 4 || nCount == 0) {
        const int64_t nIndex = Random(0, nCount), n = Random(1, 13);
        p->Insert(nIndex, n);
        const Bytes v = RandomValues(n);
        p->SetItems(nIndex, n, v.data()); // a fresh gap holds whatever was there
        vModel.insert(vModel.begin() + nIndex * nUnits, v.begin(), v.end());
      } else if (nOp < 7) {
        const int64_t nIndex = Random(0, nCount - 1), n = Random(1, nCount - nIndex);
        p->Erase(nIndex, n);
        vModel.erase(vModel.begin() + nIndex * nUnits, vModel.begin() + (nIndex + n) * nUnits);
      } else if (nOp < 9) {
        const int64_t nIndex = Random(0, nCount - 1), n = Random(1, nCount - nIndex);
        const Bytes v = RandomValues(n);
        p->SetItems(nIndex, n, v.data());
        std::copy(v.begin(), v.end(), vModel.begin() + nIndex * nUnits);
      } else {
        p->SetCapacity(Random(0, 1) ? (nCount + 1) / 2 : nCount + Random(0, 40)); // below the count: nothing
      }
      if (nStep == 150) {
        cSnapshot = l;
        vSnapshotModel = vModel;
      }
      ASSERT_EQ(p->GetCount() * f.nUnits, (int64_t)vModel.size()) << "step " << nStep;
      ASSERT_GE(p->GetCapacity(), p->GetCount());
      ASSERT_EQ(Items(p), vModel) << "step " << nStep;
    }
    // The stored bytes are the packed model.
    const uint8_t *puData = (const uint8_t *)p->GetReadLock(0, p->GetCount());
    for (size_t i = 0; i < vModel.size(); ++i)
      ASSERT_EQ(isBits ? (uint8_t)OzmGrowingListBool_c::TestBit(puData, (int64_t)i) : puData[i], vModel[i]);
    p->Unlock();
    EXPECT_EQ(Items(&cSnapshot), vSnapshotModel) << "a shared copy saw the later writes";
  }
}

TEST(OzmGrowingListBLOB, LocksPinWriteAndEnd)
{
  HookedList_c l;
  l.SetElementSize(2, 8);
  IPODCollectionOzmSubObj *p = &l;
  p->Insert(0, 8);
  const uint16_t aValues[] = {1, 2, 3, 4, 5, 6, 7, 8};
  p->SetItems(0, 8, aValues);

  EXPECT_EQ(p->GetReadLock(-1, 1), nullptr);
  EXPECT_EQ(p->GetWriteLock(-1, 1), nullptr);

  // A read lock pins the block until Unlock.
  const uint16_t *puRead = (const uint16_t *)p->GetReadLock(2, 3);
  ASSERT_NE(puRead, nullptr);
  EXPECT_EQ(puRead[0], 3);
  EXPECT_EQ(l.GetReadLockCount(), 1);
  EXPECT_EQ(l.GetBLOB().GetData()->GetPinCount(), 1u);
  EXPECT_FALSE(l.IsWriteLocked());
  p->Unlock();
  EXPECT_EQ(l.GetReadLockCount(), 0);
  EXPECT_EQ(l.GetBLOB().GetData()->GetPinCount(), 0u);

  // A write lock on a shared block writes a copy; Unlock ends the write and reports the change.
  OzmGrowingListBLOB_c cShared;
  cShared = l;
  ASSERT_EQ(cShared.GetBLOB().GetData(), l.GetBLOB().GetData());
  const int nDataBefore = l.nDataChanged;
  uint16_t *puWrite = (uint16_t *)p->GetWriteLock(6, 1);
  ASSERT_NE(puWrite, nullptr);
  EXPECT_TRUE(l.IsWriteLocked());
  EXPECT_TRUE(l.GetBLOB().GetData()->IsWriteLocked());
  *puWrite = 70;
  p->Unlock();
  EXPECT_FALSE(l.IsWriteLocked());
  EXPECT_FALSE(l.GetBLOB().GetData()->IsWriteLocked());
  EXPECT_EQ(l.nDataChanged, nDataBefore + 1);
  uint16_t aGot[8], aShared[8];
  p->GetItems(aGot, 0, 8);
  cShared.GetItems(aShared, 0, 8);
  EXPECT_EQ(aGot[6], 70);
  EXPECT_EQ(aShared[6], 7);
  EXPECT_GT(l.nBeforeAccess, 0);

  // Bit elements lend a pointer only where an element starts on a byte.
  OzmGrowingListBLOB_c b;
  b.SetElementSize(3, 1);
  b.Insert(0, 16);
  EXPECT_EQ(b.GetReadLock(1, 1), nullptr);
  const uint8_t *puBase = (const uint8_t *)b.GetReadLock(0, 16);
  EXPECT_EQ((const uint8_t *)b.GetReadLock(8, 1), puBase + 3);
  b.Unlock();
  EXPECT_EQ(b.GetReadLockCount(), 0);
}

TEST(OzmGrowingListBLOB, IndexMappingSkipsAndFillsElementsWithoutStorage)
{
  for (const Format_s &f : {Format_s{"N16", 2, 8}, Format_s{"BOOLx2", 2, 1}}) {
    SCOPED_TRACE(f.szName);
    HookedList_c l(true);
    l.SetElementSize(f.nUnits, f.nUnitBits);
    l.SetCapacity(3);
    l.SetCount(3); // three stored elements behind six logical ones
    ISparsePODCollectionOzmSubObj *p = l.SparsePODCollection();
    ASSERT_NE(p, nullptr);
    const bool isBits = f.nUnitBits == 1;
    Bytes vLogical(12);
    for (size_t i = 0; i < vLogical.size(); ++i)
      vLogical[i] = isBits ? (uint8_t)(i % 3 != 1) : (uint8_t)(0x10 + i);
    p->SetItems(0, 6, vLogical.data());

    Bytes vStored(6), vExpected;
    p->GetItemsDirect(vStored.data(), 0, 3);
    for (int e = 0; e < 6; e += 2)
      for (int b = 0; b < 2; ++b)
        vExpected.push_back(vLogical[size_t(e * 2 + b)]);
    EXPECT_EQ(vStored, vExpected);

    Bytes vRead(12);
    p->GetItems(vRead.data(), 0, 6);
    for (int e = 0; e < 6; ++e)
      for (int b = 0; b < 2; ++b)
        EXPECT_EQ(vRead[e * 2 + b], e % 2 ? 0xEE : vLogical[e * 2 + b]) << "element " << e;

    const uint8_t aOne[] = {1, 1};
    p->SetItemsDirect(1, 1, aOne);
    p->GetItems(vRead.data(), 2, 1);
    EXPECT_EQ(vRead[0], 1);
    EXPECT_EQ(vRead[1], 1);
  }
}

TEST(OzmGrowingListBLOB, CapacityClearAndSharing)
{
  HookedList_c l;
  l.SetElementSize(4, 8);
  IPODCollectionOzmSubObj *p = &l;
  p->Insert(0, 10);
  const int64_t nCapacity = p->GetCapacity();
  p->SetCapacity(5); // below the count
  p->SetCapacity(-5);
  EXPECT_EQ(p->GetCapacity(), nCapacity);
  EXPECT_EQ(p->GetCount(), 10);
  p->Insert(3, 0);
  p->Insert(3, -2);
  p->Erase(3, -1);
  EXPECT_EQ(p->GetCount(), 10);

  // Shrinking to a capacity above the count keeps the count and the values.
  const int32_t aValues[] = {1, 2, 3};
  p->SetItems(7, 3, aValues);
  p->SetCapacity(200);
  p->SetCapacity(12);
  EXPECT_EQ(p->GetCapacity(), 12);
  EXPECT_EQ(l.GetBLOB().GetSize(), 40);
  int32_t aGot[3];
  p->GetItems(aGot, 7, 3);
  EXPECT_EQ(aGot[2], 3);

  // A count of 0 keeps the allocation; SetCapacity (0) drops data and elements; so does Clear.
  l.SetCount(0);
  EXPECT_EQ(p->GetCapacity(), 12);
  l.SetCount(2);
  p->SetCapacity(0);
  EXPECT_EQ(p->GetCount(), 0);
  EXPECT_EQ(l.GetBLOB().GetData(), nullptr);
  p->Insert(0, 3);
  const int nSizeBefore = l.nSizeChanged;
  p->Clear();
  EXPECT_EQ(p->GetCount(), 0);
  EXPECT_EQ(p->GetCapacity(), 0);
  EXPECT_EQ(l.nSizeChanged, nSizeBefore + 1);

  // SetBLOB shares the block: the count follows its size, and a write separates the two.
  OzmBLOB_c cBLOB("OzmGrowingListBLOBTest::SetBLOB", (int64_t)16);
  memset(cBLOB.LockBuffer(), 7, 16);
  cBLOB.UnlockBufferAndSetSize();
  p->SetBLOB(&cBLOB);
  EXPECT_EQ(l.GetBLOB().GetData(), cBLOB.GetData());
  EXPECT_EQ(l.GetSizeInBits(), 128);
  EXPECT_EQ(p->GetCount(), 4);
  p->SetItems(0, 1, aValues);
  EXPECT_NE(l.GetBLOB().GetData(), cBLOB.GetData());
  EXPECT_EQ(((const uint8_t *)cBLOB.GetBuffer())[0], 7);
  p->SetBLOB(static_cast<const ProxyBLOB *>(nullptr));
  p->SparsePODCollection()->SetBLOB(static_cast<ProxyBLOB *>(&cBLOB)); // the second entry
  EXPECT_EQ(l.GetBLOB().GetData(), cBLOB.GetData());
  EXPECT_EQ(p->GetCount(), 4);
}

TEST(OzmGrowingListBLOB, DataIsMemoryManaged)
{
  OzmGrowingListBLOB_c l;
  l.SetElementSize(4, 8);
  l.SetCapacity(2000); // over the swap threshold
  EXPECT_GE(l.GetBLOB().GetData()->GetSwapListIndex(), 0);
  const int64_t nBefore = OzmBLOBData_c::GetBytesInMemory();
  l.SetCount(2000);
  l.GetReadLock(0, 1); // the buffer exists from the first access on
  l.Unlock();
  EXPECT_EQ(OzmBLOBData_c::GetBytesInMemory(), nBefore + 8000);
}

TEST(OzmGrowingListBLOB, ReachedThroughTheInterfaces)
{
  auto *pList = new OzmGrowingListBLOB_c("OzmGrowingListBLOBTest::Interface");
  pList->SetElementSize(8, 8);
  ICollectionBaseOzmSubObj *pBase = pList;
  EXPECT_TRUE(pBase->IsCollection(nullptr));
  EXPECT_EQ(pBase->Collection(), nullptr);
  EXPECT_EQ(pBase->Map(), nullptr);
  EXPECT_EQ(pBase->ByReferenceCollection(), nullptr);
  EXPECT_EQ(pBase->OzmObjList(), nullptr);
  EXPECT_FALSE(pBase->IsSparse());
  IPODCollectionOzmSubObj *p = pBase->PODCollection();
  ASSERT_EQ(p, static_cast<IPODCollectionOzmSubObj *>(pList));
  EXPECT_EQ(p->SparsePODCollection(), static_cast<ISparsePODCollectionOzmSubObj *>(pList));
  EXPECT_EQ(p->CompositePODCollection(), nullptr);
  EXPECT_EQ(p->GetItemSize(), 8);
  EXPECT_FALSE(p->IsReadOnly());
  EXPECT_TRUE(p->IsAllowResize());
  pList->SetReadOnly(true);
  pList->SetAllowResize(false);
  EXPECT_TRUE(p->IsReadOnly());
  EXPECT_FALSE(p->IsAllowResize());

  // A batch as the proxy layer makes it, closed by the flag.
  const double aValues[] = {1.5, 2.5, 3.5};
  p->Insert(0, 3);
  p->SetItems(0, 3, aValues);
  pBase->SetExternallyChanged(true);
  EXPECT_TRUE(pList->IsExternallyChanged());
  EXPECT_EQ(p->LogicalSize(), 3);
  EXPECT_EQ(p->LogicalCapacity(), p->GetCapacity());
  p->GetReadLock(0, 3); // a lock still held when the list goes: the pin is released first
  delete static_cast<IOzmSubObj *>(pList);

  // The class's own operations follow the sparse interface in this order.
  using L = OzmGrowingListBool_c;
  struct Row
  {
    const char *szName;
    int nSlot, nRow;
  };
  const Row lRows[] = {
      {"BeforeAccess", SlotOf(&L::BeforeAccess), 32},
      {"FillDefault", SlotOf(&L::FillDefault), 33},
      {"GetReadLockCount", SlotOf(&L::GetReadLockCount), 34},
      {"IsWriteLocked", SlotOf(&L::IsWriteLocked), 35},
      {"OnSizeChanged", SlotOf(&L::OnSizeChanged), 36},
      {"OnDataChanged", SlotOf(&L::OnDataChanged), 37},
      {"MapIndex", SlotOf(&L::MapIndex), 38},
      {"IsIdentityMapping", SlotOf(&L::IsIdentityMapping), 39},
  };
  for (const Row &r : lRows)
    EXPECT_EQ(r.nSlot, r.nRow + 1) << r.szName;
}

TEST(OzmGrowingListBLOB, ImpossibleSizesAreFatalBeforeAnyAllocation)
{
  OzmGrowingListBLOB_c l;
  l.SetElementSize(4, 8);
  l.SetCapacity(4);
  std::string s = FatalText([&] { l.SetCount(5); });
  EXPECT_NE(s.find("Assertion failed at 3_Collections\\OzmGrowingListBLOB:"), std::string::npos) << s;
  s = FatalText([&] { l.SetCapacity(INT64_MAX / 2); });
  EXPECT_NE(s.find("Out of memory at 3_Collections\\OzmGrowingListBLOB:"), std::string::npos) << s;
  s = FatalText([&] { l.Insert(0, INT64_MAX); });
  EXPECT_NE(s.find("Out of memory"), std::string::npos) << s;
  s = FatalText([&] { l.SetElementSize(1, 16); });
  EXPECT_NE(s.find("Units are bytes or bits"), std::string::npos) << s;
  EXPECT_EQ(l.GetCount(), 0);
  EXPECT_EQ(l.GetCapacity(), 4);
}

TEST(OzmGrowingListBLOB, FormatTableOfTheRegisteredKinds)
{
  const auto &a = g_aOzmGrowingListBLOBFormats;
  EXPECT_STREQ(a[0].szFormat, "BOOL");
  EXPECT_STREQ(a[4].szFormat, "U8");
  EXPECT_STREQ(a[kOzmGrowingListBLOBFormatCount - 1].szFormat, "R64x4");
  for (const OzmGrowingListBLOBFormat_s &f : a) {
    SCOPED_TRACE(f.szFormat);
    const std::string sName = f.szFormat;
    const int nComponents = sName.find('x') == std::string::npos ? 1 : sName.back() - '0';
    const int nUnit = sName.rfind("BOOL", 0) == 0 ? 1 : atoi(sName.c_str() + 1) / 8;
    EXPECT_EQ(f.nItemSize, nComponents * nUnit);
    EXPECT_EQ(f.nComponentBits, sName.rfind("BOOL", 0) == 0 ? 1 : 8);
  }
}
