#include "3_Collections/OzmBLOB.h"

#include <gtest/gtest.h>

#include "common/OzmShareOnCopyFixture.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "3_Collections/OzmBLOBData.h"
#include "5_ProxyInterface/OzmFatalException.h"
#include "5_ProxyInterface/OzmProxyBLOB.h"
#include "common/OzmTestSupport.h"

using Ozm::KavraLib::ProxyBLOB;

namespace {

// nCount bytes nFirst, nFirst + 1, ... in exactly nCount allocated bytes.
OzmBLOB_c Counting(int nFirst, int nCount)
{
  OzmBLOB_c oBLOB("OzmBLOBTest::Counting", (int64_t)nCount);
  uint8_t *puBuffer = (uint8_t *)oBLOB.LockBuffer();
  for (int i = 0; i < nCount; ++i)
    puBuffer[i] = (uint8_t)(nFirst + i);
  oBLOB.UnlockBufferAndSetSize();
  return oBLOB;
}

std::vector<uint8_t> Bytes(const OzmBLOB_c &rBLOB)
{
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  const uint8_t *puBuffer = (const uint8_t *)rBLOB.GetPinnedBuffer(lcPins);
  return std::vector<uint8_t>(puBuffer, puBuffer + rBLOB.GetSize());
}

std::vector<uint8_t> Sequence(int nFirst, int nCount)
{
  std::vector<uint8_t> v;
  for (int i = 0; i < nCount; ++i)
    v.push_back((uint8_t)(nFirst + i));
  return v;
}

std::string FatalText(const std::function<void()> &fnCall)
{
  try {
    fnCall();
  } catch (const Ozm::KavraLib::FatalException &e) {
    return e.GetText();
  }
  return "";
}

// The cases of the BLOB self test, run once with block sharing off and once with it on.
class OzmBLOBSelfTest : public OzmTest::ShareOnCopyFixture
{
};

} // namespace

TEST_P(OzmBLOBSelfTest, NewBLOBHasABufferAndNoUsedBytes)
{
  OzmBLOB_c oBLOB("OzmBLOBTest", (int64_t)32);
  EXPECT_NE(oBLOB.GetBuffer(), nullptr);
  EXPECT_EQ(oBLOB.GetAllocatedSize(), 32);
  EXPECT_EQ(oBLOB.GetSize(), 0);
  EXPECT_TRUE(oBLOB.IsEmpty());
}

TEST_P(OzmBLOBSelfTest, CopiesShareOrCopyAndWritesSeparateThem)
{
  OzmBLOB_c oFirst = Counting(0, 32);
  OzmBLOB_c oCopy(oFirst);
  EXPECT_EQ(oCopy.GetBuffer() == oFirst.GetBuffer(), GetParam());
  EXPECT_EQ(oCopy.GetAllocatedSize(), 32);
  EXPECT_EQ(oCopy.GetSize(), 32);
  EXPECT_TRUE(oCopy == oFirst);

  const uint8_t u255 = 255;
  oCopy.Add(&u255, 1);
  EXPECT_EQ(oCopy.GetSize(), 33);
  EXPECT_NE(oCopy.GetBuffer(), oFirst.GetBuffer());
  EXPECT_TRUE(oCopy != oFirst);
  oCopy.SetSize(32);
  EXPECT_TRUE(oCopy == oFirst);

  OzmBLOB_c oSecond(oFirst);
  ((uint8_t *)oSecond.LockBuffer())[17] = 99;
  oSecond.UnlockBuffer();
  EXPECT_TRUE(oSecond != oFirst);
  EXPECT_EQ(Bytes(oFirst), Sequence(0, 32)) << "the first BLOB is untouched";

  OzmBLOB_c &rSame = oFirst;
  oFirst = rSame;
  EXPECT_EQ(Bytes(oFirst), Sequence(0, 32)) << "self-assignment";
}

TEST_P(OzmBLOBSelfTest, AppendJoinsBytesWithAndWithoutGrowing)
{
  for (bool isRoomy : {false, true}) {
    SCOPED_TRACE(isRoomy ? "64 bytes allocated" : "must grow");
    OzmBLOB_c oBLOB;
    if (isRoomy) {
      oBLOB.Allocate(64);
      oBLOB.Add(Sequence(0, 32).data(), 32);
    } else {
      oBLOB = Counting(0, 32);
    }
    oBLOB.Append(Counting(32, 32));
    EXPECT_EQ(Bytes(oBLOB), Sequence(0, 64));
  }
  OzmBLOB_c oEmpty;
  oEmpty.Append(Counting(5, 3));
  EXPECT_EQ(Bytes(oEmpty), Sequence(5, 3)) << "an empty BLOB takes the other's bytes";
}

TEST_P(OzmBLOBSelfTest, AddingOwnBytesRepeatsThem)
{
  for (bool isRoomy : {false, true}) {
    SCOPED_TRACE(isRoomy ? "in place" : "must grow");
    OzmBLOB_c oBLOB;
    oBLOB.Allocate(isRoomy ? 64 : 32);
    oBLOB.Add(Sequence(0, 32).data(), 32);
    oBLOB.Add(oBLOB.GetBuffer(), 32);
    std::vector<uint8_t> vExpected = Sequence(0, 32);
    vExpected.insert(vExpected.end(), vExpected.begin(), vExpected.end());
    EXPECT_EQ(Bytes(oBLOB), vExpected);
  }
  OzmBLOB_c oBLOB = Counting(0, 16);
  std::vector<uint8_t> vExpected = Sequence(0, 16);
  for (int nLength : {15, 30, 7, 9, 60, 119}) { // each within the used bytes behind offset 1
    const uint8_t *puOwn = (const uint8_t *)oBLOB.GetBuffer() + 1;
    vExpected.insert(vExpected.end(), vExpected.begin() + 1, vExpected.begin() + 1 + nLength);
    oBLOB.Add(puOwn, nLength);
  }
  EXPECT_EQ(oBLOB.GetSize(), 256);
  EXPECT_EQ(Bytes(oBLOB), vExpected);
}

TEST_P(OzmBLOBSelfTest, SetSizeZeroEmptiesUnlessLocked)
{
  OzmBLOB_c oUnlocked = Counting(0, 32);
  oUnlocked.SetSize(0);
  EXPECT_EQ(oUnlocked.GetAllocatedSize(), 0);

  OzmBLOB_c oLocked = Counting(0, 32);
  oLocked.LockBuffer();
  oLocked.SetSize(0);
  EXPECT_EQ(oLocked.GetAllocatedSize(), 32);
  EXPECT_EQ(oLocked.GetSize(), 0);
  oLocked.UnlockBuffer();
}

TEST_P(OzmBLOBSelfTest, ResizeKeepsLeadingBytes)
{
  OzmBLOB_c oSmaller = Counting(0, 32);
  OzmBLOB_c oShared(oSmaller);
  oSmaller.Resize(10);
  EXPECT_EQ(oSmaller.GetAllocatedSize(), 10);
  EXPECT_EQ(Bytes(oSmaller), Sequence(0, 10));
  EXPECT_EQ(Bytes(oShared), Sequence(0, 32)) << "the other handle keeps its bytes";

  OzmBLOB_c oLarger = Counting(0, 32);
  oLarger.SetSize(20);
  oLarger.Resize(100);
  EXPECT_EQ(oLarger.GetAllocatedSize(), 100);
  EXPECT_EQ(Bytes(oLarger), Sequence(0, 20));
}

INSTANTIATE_TEST_SUITE_P(Sharing, OzmBLOBSelfTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &i) { return i.param ? "On" : "Off"; });

TEST(OzmBLOB, GrowthPolicy)
{
  struct Case
  {
    int64_t nSize;
    bool isExact;
    int64_t nExpected;
  };
  const Case lCases[] = {{33, false, 128}, {100, false, 202}, {33, true, 33}, {0, false, 128}};
  OzmBLOB_c oBLOB;
  for (const Case &c : lCases) {
    oBLOB.SetExactSize(c.isExact);
    EXPECT_EQ(oBLOB.GetAllocationSizeFor(c.nSize), c.nExpected) << c.nSize << (c.isExact ? " exact" : "");
  }
  OzmBLOB_c oCopy(oBLOB);
  EXPECT_FALSE(oCopy.IsExactSize()) << "copied by Assign";
}

TEST(OzmBLOB, MisuseEndsInTheFatalPath)
{
  struct Case
  {
    const char *szName;
    std::function<void()> fnCall;
    const char *szExpected;
  };
  const Case lCases[] = {
      {"zero size", [] { OzmBLOB_c oBLOB("test", (int64_t)0); },
       "Use Clear() instead of allocating 0 bytes."},
      {"Allocate(0)", [] { OzmBLOB_c().Allocate(0); }, "nAllocatedSize > 0"},
      {"Add from null", [] { OzmBLOB_c().Add(nullptr, 4); }, "puBuffer"},
      {"ZeroBuffer on an empty BLOB", [] { OzmBLOB_c().ZeroBuffer(); },
       "You're trying to clear an empty buffer."},
      {"Swap with null", [] { OzmBLOB_c().Swap(nullptr); }, "pcOzmBLOB"},
      {"Swap with itself",
       [] {
         OzmBLOB_c oBLOB;
         oBLOB.Swap(&oBLOB);
       },
       "pcOzmBLOB != this"},
      {"minimum length 0", [] { OzmBLOB_c::SetMinimumLength(0); }, "(N32)nLengthMin > 0"},
      {"SetSize beyond the allocation", [] { Counting(0, 8).SetSize(9); },
       "nSize >= 0 && nSize <= _nAllocatedSize"},
      {"SetSize on an empty BLOB", [] { OzmBLOB_c().SetSize(4); }, "Allocate it first."},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    EXPECT_NE(FatalText(c.fnCall).find(c.szExpected), std::string::npos) << FatalText(c.fnCall);
  }
  EXPECT_EQ(OzmBLOB_c::GetMinimumLength(), 64);
}

TEST(OzmBLOB, CallerBuffersAreNeverWrittenAndFreedOnce)
{
  uint8_t auCaller[16];
  for (int i = 0; i < 16; ++i)
    auCaller[i] = (uint8_t)i;
  OzmBLOB_c oOver("OzmBLOBTest", (const void *)auCaller, 16);
  OzmBLOB_c oShared(oOver);
  ((uint8_t *)oOver.LockBuffer())[0] = 99;
  oOver.UnlockBuffer();
  EXPECT_EQ(auCaller[0], 0) << "the write went into a copy";
  EXPECT_EQ(Bytes(oOver)[0], 99);
  EXPECT_EQ(oShared.GetBuffer(), auCaller);
  oShared.WrapBuffer(auCaller + 4, 4);
  EXPECT_EQ(Bytes(oShared), Sequence(4, 4));
  EXPECT_EQ(OzmBLOB_c::IsEmpty(nullptr), true);

  static int s_nFreed;
  s_nFreed = 0;
  int64_t nBase = OzmBLOBData_c::GetBytesInMemory();
  void *pOwned = OzmBLOBData_c::AllocateBuffer(40);
  {
    OzmBLOB_c *pBLOB = new OzmBLOB_c("OzmBLOBTest", pOwned, 40, [](void *p) {
      ++s_nFreed;
      OzmBLOBData_c::FreeBuffer(p);
    });
    EXPECT_EQ(OzmBLOBData_c::GetBytesInMemory(), nBase + 40);
    OzmBLOB_c oCopy(*pBLOB);
    pBLOB->Release();
    EXPECT_EQ(s_nFreed, 0) << "still shared";
  }
  EXPECT_EQ(s_nFreed, 1);
  EXPECT_EQ(OzmBLOBData_c::GetBytesInMemory(), nBase);

  OzmBLOB_c oAdopter;
  oAdopter.AdoptBuffer(OzmBLOBData_c::AllocateBuffer(8192), 8192);
  EXPECT_EQ(oAdopter.GetSize(), 8192);
  EXPECT_EQ(oAdopter.GetData()->GetSwapListIndex(), -1) << "adopted buffers stay out of the swap list";
}

TEST(OzmBLOB, LoadFromDefersTheBytesToTheFirstAccess)
{
  struct Loader : OzmBLOBDataLoader_c
  {
    bool LoadBuffer(void *pBuffer, uint64_t nSize) override
    {
      memset(pBuffer, 0x5A, nSize);
      return true;
    }
    uint64_t GetSize() override { return 20; }
  };
  int64_t nDeferred = OzmBLOBData_c::GetBytesDeferred();
  OzmBLOB_c oBLOB("OzmBLOBTest", eOzmBLOBManaged);
  oBLOB.LoadFrom(new Loader);
  EXPECT_EQ(oBLOB.GetSize(), 20);
  EXPECT_EQ(OzmBLOBData_c::GetBytesDeferred(), nDeferred + 20);
  EXPECT_EQ(Bytes(oBLOB), std::vector<uint8_t>(20, 0x5A));
  EXPECT_EQ(OzmBLOBData_c::GetBytesDeferred(), nDeferred);
}

TEST(OzmBLOB, WritesAndFillsGoThroughTheLock)
{
  OzmBLOB_c oBLOB = Counting(0, 8);
  OzmBLOB_c oShared(oBLOB);
  oBLOB.SetSingleU16(0x0102);
  EXPECT_EQ(Bytes(oBLOB), (std::vector<uint8_t>{2, 1, 2, 1, 2, 1, 2, 1}));
  oBLOB.SetSingleU32(0x0A0B0C0D);
  EXPECT_EQ(Bytes(oBLOB), (std::vector<uint8_t>{13, 12, 11, 10, 13, 12, 11, 10}));
  oBLOB.SetSingleU8(7);
  EXPECT_EQ(Bytes(oBLOB), std::vector<uint8_t>(8, 7));
  EXPECT_EQ(Bytes(oShared), Sequence(0, 8)) << "copy on write";
  EXPECT_FALSE(oBLOB.GetData()->IsWriteLocked());

  uint8_t *puTail = (uint8_t *)oShared.LockForAppend(4);
  memcpy(puTail, "\x08\x09\x0A\x0B", 4);
  oShared.SetSize(12);
  oShared.UnlockBuffer();
  EXPECT_EQ(Bytes(oShared), Sequence(0, 12));

  oBLOB.ZeroBuffer();
  EXPECT_EQ(oBLOB.GetSize(), 0);
  EXPECT_EQ(oBLOB.GetAllocatedSize(), 8);
  EXPECT_EQ(((const uint8_t *)oBLOB.GetBuffer())[7], 0);

  OzmBLOB_c oOther = Counting(0, 12);
  EXPECT_EQ(oOther.GetHash(), oShared.GetHash());
  EXPECT_EQ(OzmBLOB_c().GetHash(), 0u);
}

namespace {
// A read-only implementation of the interface that is not an engine BLOB.
class ForeignProxyBLOB : public ProxyBLOB
{
public:
  void Release() override { delete this; }
  ProxyBLOB &Assign(const ProxyBLOB &) override { return *this; }
  void Clear() override {}
  void Resize(int64_t) override {}
  int64_t GetAllocatedSize() const override { return 3; }
  const void *GetBuffer() const override { return "xyz"; }
  void *LockBuffer() override { return nullptr; }
  void UnlockBufferAndSetSize() override {}
  void CopyFrom(const void *) override {}
  bool GetFormat(int32_t &eElementType, int32_t &nComponentCount) const override
  {
    eElementType = 8;
    nComponentCount = 1;
    return true;
  }
};
} // namespace

// The proxy library and the plug-ins see engine BLOBs only through the interface.
TEST(OzmBLOB, WorksThroughTheProxyBLOBInterface)
{
  ProxyBLOB *pBLOB = new OzmBLOB_c("OzmBLOBFactory_c", eOzmBLOBManaged);
  EXPECT_EQ(pBLOB->GetAllocatedSize(), 0);
  EXPECT_EQ(pBLOB->GetBuffer(), nullptr);
  EXPECT_EQ(pBLOB->LockBuffer(), nullptr);
  pBLOB->UnlockBufferAndSetSize();

  pBLOB->Resize(100);
  EXPECT_EQ(pBLOB->GetAllocatedSize(), 100);
  uint8_t *puBuffer = (uint8_t *)pBLOB->LockBuffer();
  for (int i = 0; i < 100; ++i)
    puBuffer[i] = (uint8_t)i;
  pBLOB->UnlockBufferAndSetSize();
  EXPECT_EQ(memcmp(pBLOB->GetBuffer(), Sequence(0, 100).data(), 100), 0);

  ProxyBLOB *pClone = new OzmBLOB_c(*static_cast<OzmBLOB_c *>(pBLOB), eOzmBLOBUnmanaged);
  ProxyBLOB *pOther = new OzmBLOB_c();
  EXPECT_EQ(&pOther->Assign(*pBLOB), pOther);
  EXPECT_EQ(pOther->GetBuffer(), pBLOB->GetBuffer()) << "shared";
  pOther->CopyFrom(Sequence(50, 100).data());
  pOther->CopyFrom(nullptr);
  EXPECT_EQ(memcmp(pOther->GetBuffer(), Sequence(50, 100).data(), 100), 0);
  EXPECT_EQ(memcmp(pBLOB->GetBuffer(), Sequence(0, 100).data(), 100), 0) << "copy on write";

  pBLOB->Resize(40);
  EXPECT_EQ(pBLOB->GetAllocatedSize(), 40);
  EXPECT_EQ(memcmp(pBLOB->GetBuffer(), Sequence(0, 40).data(), 40), 0);
  EXPECT_EQ(pClone->GetAllocatedSize(), 100);

  int32_t eType = -1, nComponents = -1;
  EXPECT_FALSE(pBLOB->GetFormat(eType, nComponents));
  EXPECT_EQ(eType, 0);
  EXPECT_EQ(nComponents, 1);

  ProxyBLOB *pForeign = new ForeignProxyBLOB;
  pOther->Assign(*pForeign);
  EXPECT_EQ(pOther->GetAllocatedSize(), 3);
  EXPECT_EQ(memcmp(pOther->GetBuffer(), "xyz", 3), 0) << "a foreign BLOB's bytes are copied";

  pBLOB->Clear();
  EXPECT_EQ(pBLOB->GetAllocatedSize(), 0);
  for (ProxyBLOB *p : {pBLOB, pClone, pOther, pForeign})
    p->Release();
}

namespace {
// Keeps swapped-out bytes in memory; always called under "OzmBLOBData_c".
struct MemorySwapper : OzmBLOBDataSwapper_c
{
  struct Loader : OzmBLOBDataLoader_c
  {
    Loader(const void *pBuffer, uint64_t nSize)
        : vBytes((const uint8_t *)pBuffer, (const uint8_t *)pBuffer + nSize)
    {}
    bool LoadBuffer(void *pBuffer, uint64_t) override
    {
      memcpy(pBuffer, vBytes.data(), vBytes.size());
      return true;
    }
    uint64_t GetSize() override { return vBytes.size(); }
    std::vector<uint8_t> vBytes;
  };
  OzmBLOBDataLoader_c *WriteSwapFile(const OzmBLOBData_c *, const void *pBuffer, uint64_t nSize) override
  {
    ++nWrites;
    return new Loader(pBuffer, nSize);
  }
  void SetDefaultSwapFolder() override {}
  int nWrites = 0;
};

bool StartsWithPattern(const OzmBLOB_c &rBLOB, uint8_t uSeed, int64_t nCount)
{
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  const uint8_t *puBuffer = (const uint8_t *)rBLOB.GetPinnedBuffer(lcPins);
  for (int64_t i = 0; i < nCount; ++i)
    if (puBuffer[i] != (uint8_t)(uSeed + i)) return false;
  return true;
}
} // namespace

// Eight threads share the same BLOBs and write their copies while the budget swaps blocks in and
// out underneath them.
TEST(OzmBLOBStress, EightThreadsShareAndWriteCopies)
{
  OzmBLOBData_c::Init();
  MemorySwapper oSwapper;
  OzmBLOBData_c::SetSwapper(&oSwapper);
  const int64_t lnSizes[] = {16, 100, 4000, 5000, 9000, 20000, 64, 70000};
  const int kMasters = 8, kThreads = 8, kRounds = 100;
  std::vector<OzmBLOB_c> lMasters;
  int64_t nTotal = 0;
  for (int i = 0; i < kMasters; ++i) {
    OzmBLOB_c oMaster("OzmBLOBTest::Master", lnSizes[i]);
    uint8_t *puBuffer = (uint8_t *)oMaster.LockBuffer();
    for (int64_t j = 0; j < lnSizes[i]; ++j)
      puBuffer[j] = (uint8_t)(i * 16 + j);
    oMaster.UnlockBufferAndSetSize();
    lMasters.push_back(oMaster);
    nTotal += lnSizes[i];
  }
  int64_t nBase = OzmBLOBData_c::GetBytesInMemory() - nTotal;
  OzmBLOBData_c::SetMemoryLimit(nBase + nTotal / 2); // keeps the swap list busy

  std::vector<int> lnFailures(kThreads, 0);
  std::vector<std::thread> lThreads;
  for (int t = 0; t < kThreads; ++t)
    lThreads.emplace_back([&, t] {
      int &nFailures = lnFailures[t];
      for (int k = 0; k < kRounds; ++k) {
        int i = (t + k) % kMasters;
        int64_t nSize = lnSizes[i];
        OzmBLOB_c oShared(lMasters[i]);
        OzmBLOB_c oMine;
        oMine = oShared;
        nFailures += !(oMine == lMasters[i]);
        uint8_t *puBuffer = (uint8_t *)oMine.LockBuffer(); // copy on write
        puBuffer[0] = (uint8_t)(200 + t);
        oMine.UnlockBuffer();
        const uint8_t uByte = (uint8_t)t;
        oMine.Add(&uByte, 1);
        nFailures += oMine.GetSize() != nSize + 1;
        nFailures += !StartsWithPattern(oShared, (uint8_t)(i * 16), nSize);
        if (k % 3 == 0) oMine.Resize(nSize / 2 + 1);
        nFailures += Bytes(oMine)[0] != (uint8_t)(200 + t);
        OzmBLOB_c oPrivate("OzmBLOBTest::Private", (int64_t)6000);
        oPrivate.CopyFrom(Sequence(t, 6000).data()); // copies the whole allocation
        nFailures += !StartsWithPattern(oPrivate, (uint8_t)t, 6000);
      }
    });
  for (std::thread &oThread : lThreads)
    oThread.join();

  for (int t = 0; t < kThreads; ++t)
    EXPECT_EQ(lnFailures[t], 0) << "thread " << t;
  for (int i = 0; i < kMasters; ++i)
    EXPECT_TRUE(StartsWithPattern(lMasters[i], (uint8_t)(i * 16), lnSizes[i])) << "master " << i;
  EXPECT_GT(oSwapper.nWrites, 0) << "the budget took part";
  EXPECT_EQ(OzmBLOBData_c::GetBytesInMemory() + OzmBLOBData_c::GetBytesSwappedOut(), nBase + nTotal);
  lMasters.clear();
  EXPECT_EQ(OzmBLOBData_c::GetBytesInMemory(), nBase);
  EXPECT_EQ(OzmBLOBData_c::GetBytesSwappedOut(), 0);
  EXPECT_EQ(OzmBLOBData_c::GetSwapListCount(), 0);
  OzmBLOBData_c::SetMemoryLimit(0);
  OzmBLOBData_c::SetSwapper(nullptr);
  OzmBLOBData_c::DeInit();
}
