#include "3_Collections/OzmBLOBData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "5_ProxyInterface/OzmFatalException.h"
#include "common/OzmTestSupport.h"

namespace {

struct BlockReleaser
{
  void operator()(OzmBLOBData_c *pBlock) const { pBlock->Release(); }
};
using BlockPtr = std::unique_ptr<OzmBLOBData_c, BlockReleaser>;

// Managed (flag 0) or unmanaged block of nSize bytes, registered like the handle layer does.
BlockPtr NewBlock(uint64_t nSize, int32_t nUnmanaged = 0)
{
  OzmBLOBData_c *pBlock = new OzmBLOBData_c("OzmBLOBDataTest::NewBlock", nUnmanaged, nSize);
  pBlock->RegisterManaged();
  return BlockPtr(pBlock);
}

// Writes seed, seed + 1, ... over the whole allocation and makes it all used.
void Fill(OzmBLOBData_c *pBlock, uint8_t uSeed)
{
  uint8_t *puBuffer = (uint8_t *)pBlock->LockBuffer();
  for (uint64_t i = 0; i < pBlock->GetAllocatedSize(); ++i)
    puBuffer[i] = (uint8_t)(uSeed + i);
  pBlock->SetSize((int64_t)pBlock->GetAllocatedSize());
  pBlock->UnlockBuffer();
}

bool HasPattern(OzmBLOBData_c *pBlock, uint8_t uSeed)
{
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  const uint8_t *puBuffer = (const uint8_t *)pBlock->GetPinnedBuffer(lcPins);
  for (uint64_t i = 0; i < pBlock->GetAllocatedSize(); ++i)
    if (puBuffer[i] != (uint8_t)(uSeed + i)) return false;
  return true;
}

// A pinned read: refreshes the block's stamp and leaves it swappable.
void Touch(OzmBLOBData_c *pBlock)
{
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  pBlock->GetPinnedBuffer(lcPins);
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

// Keeps swapped-out bytes in memory and counts what happens to them.
struct MemorySwapper : OzmBLOBDataSwapper_c
{
  struct Loader : OzmBLOBDataLoader_c
  {
    Loader(MemorySwapper *pOwner, const void *pBuffer, uint64_t nSize)
        : pOwner(pOwner), vBytes((const uint8_t *)pBuffer, (const uint8_t *)pBuffer + nSize)
    {
      ++pOwner->nLive;
    }
    ~Loader() override { --pOwner->nLive; }
    bool LoadBuffer(void *pBuffer, uint64_t) override
    {
      ++pOwner->nReads;
      memcpy(pBuffer, vBytes.data(), vBytes.size());
      return true;
    }
    uint64_t GetSize() override { return vBytes.size(); }

    MemorySwapper *pOwner;
    std::vector<uint8_t> vBytes;
  };

  OzmBLOBDataLoader_c *WriteSwapFile(const OzmBLOBData_c *, const void *pBuffer, uint64_t nSize) override
  {
    ++nWrites;
    return isFailing ? nullptr : new Loader(this, pBuffer, nSize);
  }
  void SetDefaultSwapFolder() override { ++nFolderCalls; }

  bool isFailing = false;
  int nWrites = 0, nReads = 0, nLive = 0, nFolderCalls = 0;
};

// A deferred loader that fills with a pattern, or fails.
struct PatternLoader : OzmBLOBDataLoader_c
{
  PatternLoader(uint64_t nSize, bool isOk) : nSize(nSize), isOk(isOk) {}
  bool LoadBuffer(void *pBuffer, uint64_t) override
  {
    for (uint64_t i = 0; i < nSize; ++i)
      ((uint8_t *)pBuffer)[i] = isOk ? (uint8_t)(7 + i) : 0;
    return isOk;
  }
  uint64_t GetSize() override { return nSize; }
  uint64_t nSize;
  bool isOk;
};

class OzmBLOBDataBudget : public ::testing::Test
{
protected:
  void SetUp() override
  {
    OzmBLOBData_c::Init();
    OzmBLOBData_c::SetSwapper(&m_oSwapper);
  }
  void TearDown() override
  {
    OzmBLOBData_c::SetMemoryLimit(0);
    OzmBLOBData_c::SetSwapper(nullptr);
    OzmBLOBData_c::DeInit();
  }
  MemorySwapper m_oSwapper;
};

} // namespace

TEST(OzmBLOBData, MisuseEndsInTheFatalPath)
{
  struct Case
  {
    const char *szName;
    std::function<void()> fnCall;
    const char *szExpected;
  };
  const Case lCases[] = {
      {"default constructor", [] { (void)new OzmBLOBData_c(); },
       "Don't use this constructor, guard against STL or anyone else using/creating it."},
      {"zero size", [] { NewBlock(0); }, "nAllocatedSize > 0"},
      {"SetSize beyond the allocation", [] { NewBlock(32)->SetSize(33); },
       "You can't use SetSize() to expand the size.  Use the copy and expand constructor instead."},
      {"SetSize beyond the allocation of a filled block",
       [] {
         BlockPtr pBlock = NewBlock(16);
         Fill(pBlock.get(), 0);
         pBlock->SetSize(17);
       },
       "nSize >= 0 && nSize <= _nAllocatedSize"},
      {"SetSize on a foreign buffer",
       [] {
         char acBuffer[8] = {};
         BlockPtr(new OzmBLOBData_c("test", acBuffer, sizeof acBuffer))->SetSize(4);
       },
       "You are not the owner of the data."},
      {"CopyFrom into a foreign buffer",
       [] {
         char acBuffer[8] = {};
         BlockPtr pSource = NewBlock(8);
         BlockPtr(new OzmBLOBData_c("test", acBuffer, sizeof acBuffer))->CopyFrom(pSource.get());
       },
       "_pfDeAllocator"},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    std::string sText = FatalText(c.fnCall);
    EXPECT_NE(sText.find("3_Collections\\OzmBLOBData"), std::string::npos) << sText;
    EXPECT_NE(sText.find(c.szExpected), std::string::npos) << sText;
  }
}

TEST(OzmBLOBData, OnlyManagedBlocksAbove4096BytesAreListed)
{
  struct Case
  {
    uint64_t nSize;
    int32_t nUnmanaged;
    bool isListed;
  };
  const Case lCases[] = {{32, 0, false}, {4096, 0, false}, {4097, 0, true}, {100000, 1, false}};
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.nSize);
    BlockPtr pBlock = NewBlock(c.nSize, c.nUnmanaged);
    EXPECT_EQ(pBlock->GetSize(), 0u);
    EXPECT_EQ(pBlock->GetAllocatedSize(), c.nSize);
    EXPECT_EQ(pBlock->GetSwapListIndex() >= 0, c.isListed);
    EXPECT_EQ(pBlock->GetStamp() >= 2, c.nUnmanaged == 0);
  }
  EXPECT_EQ(OzmBLOBData_c::GetSwapListCount(), 0) << "released blocks leave the list";
}

TEST(OzmBLOBData, StampsCountUpAndWrapToTwo)
{
  OzmBLOBData_c::SetStampCounter(2);
  EXPECT_EQ(NewBlock(8)->GetStamp(), 3u);
  OzmBLOBData_c::SetStampCounter(UINT64_MAX);
  EXPECT_EQ(NewBlock(8)->GetStamp(), 2u);
  EXPECT_EQ(NewBlock(8)->GetStamp(), 3u);
  EXPECT_EQ(NewBlock(8, 1)->GetStamp(), 0u) << "unmanaged";
}

TEST(OzmBLOBData, LazyBufferStartsAsEmptyText)
{
  BlockPtr pBlock = NewBlock(64);
  int64_t nBefore = OzmBLOBData_c::GetBytesInMemory();
  const char *szText = (const char *)pBlock->GetBuffer();
  ASSERT_NE(szText, nullptr);
  EXPECT_EQ(szText[0], 0);
  EXPECT_EQ(((uintptr_t)szText) & 15, 0u) << "16-byte aligned";
  EXPECT_EQ(OzmBLOBData_c::GetBytesInMemory(), nBefore + 64) << "counted at the first access";
}

TEST(OzmBLOBData, CompareLooksAtUsedBytes)
{
  BlockPtr pA = NewBlock(32), pB = NewBlock(32);
  Fill(pA.get(), 0);
  Fill(pB.get(), 0);
  EXPECT_TRUE(pA->Compare(pB.get()));
  ((uint8_t *)pB->LockBuffer())[13] = 0;
  pB->UnlockBuffer();
  EXPECT_FALSE(pA->Compare(pB.get()));
  pA->SetSize(13);
  pB->SetSize(13);
  EXPECT_TRUE(pA->Compare(pB.get()));
  pB->SetSize(12);
  EXPECT_FALSE(pA->Compare(pB.get()));
  EXPECT_TRUE(pB->Compare(pB.get()));
}

TEST(OzmBLOBData, CopiesKeepTextAndTerminator)
{
  const char szText[] = "the quick brown fox jumps over "; // 31 characters and the zero
  BlockPtr pSource = NewBlock(32);
  memcpy(pSource->LockBuffer(), szText, 32);
  pSource->SetSize(31);
  pSource->UnlockBuffer();

  auto expectText = [&](OzmBLOBData_c *pCopy, uint64_t nAllocated) {
    EXPECT_NE(pCopy->GetBuffer(), pSource->GetBuffer());
    EXPECT_EQ(pCopy->GetSize(), 31u);
    EXPECT_EQ(pCopy->GetAllocatedSize(), nAllocated);
    EXPECT_TRUE(pCopy->Compare(pSource.get()));
    EXPECT_STREQ((const char *)pCopy->GetBuffer(), szText) << "the terminator travels too";
  };
  {
    SCOPED_TRACE("copy constructor");
    BlockPtr pCopy(new OzmBLOBData_c("test", 0, pSource.get()));
    expectText(pCopy.get(), 32);
  }
  {
    SCOPED_TRACE("CopyFrom into a 1-byte block");
    BlockPtr pCopy = NewBlock(1);
    pCopy->CopyFrom(pSource.get());
    expectText(pCopy.get(), 32);
  }
  {
    SCOPED_TRACE("copy with a new size");
    BlockPtr pCopy(new OzmBLOBData_c("test", 0, pSource.get(), 37));
    expectText(pCopy.get(), 37);
    EXPECT_EQ(((const char *)pCopy->GetBuffer())[31], 0);
  }
}

TEST(OzmBLOBData, OverlapsAndContainsTables)
{
  const int64_t N = 64;
  BlockPtr pBlock = NewBlock(N);
  Fill(pBlock.get(), 0);
  pBlock->SetSize(16);
  const uint8_t *p = (const uint8_t *)pBlock->GetBuffer();
  // Addresses around the buffer are only compared, never touched.
  auto at = [p](int64_t nOffset) { return (const void *)((uintptr_t)p + nOffset); };
  struct Case
  {
    int64_t nOffset, nLength;
    bool isExpected;
  };
  const Case lOverlaps[] = {{0, N, true},       {7, N, true},   {-7, N, true}, {7, 5, true},
                            {-7, N + 14, true}, {-7, 7, false}, {N, 5, false}};
  for (const Case &c : lOverlaps)
    EXPECT_EQ(pBlock->Overlaps(at(c.nOffset), c.nLength), c.isExpected) << c.nOffset << "," << c.nLength;
  const Case lContains[] = {{0, 16, true},   {0, 15, true},      {1, 15, true},  {3, 5, true}, {1, 16, false},
                            {-1, 16, false}, {-1, N + 1, false}, {-7, 7, false}, {N, 5, false}};
  for (const Case &c : lContains)
    EXPECT_EQ(pBlock->Contains(at(c.nOffset), c.nLength), c.isExpected) << c.nOffset << "," << c.nLength;
  pBlock->SetSize(0);
  EXPECT_FALSE(pBlock->Contains(p, 1)) << "nothing used";
}

TEST(OzmBLOBData, PinListsUnpinAndPinnedDestructionIsFatal)
{
  BlockPtr pBlock = NewBlock(8);
  {
    OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
    for (int i = 0; i < 6; ++i) // beyond the inline slots
      pBlock->GetPinnedBuffer(lcPins);
    EXPECT_EQ(pBlock->GetPinCount(), 6u);
    EXPECT_EQ(lcPins.GetCount(), 6);
  }
  EXPECT_EQ(pBlock->GetPinCount(), 0u);

  OzmBLOBData_c *pRaw = pBlock.release();
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  pRaw->GetPinnedBuffer(lcPins);
  std::string sText = FatalText([pRaw] { pRaw->Release(); });
  EXPECT_NE(sText.find("Error: Pinned OzmBLOBDataPin being destructed."), std::string::npos) << sText;
  // The process would end here; the test frees the block itself.
  lcPins.UnpinAll();
  pRaw->AddRef();
  pRaw->Release();
}

TEST(OzmBLOBData, DependentsLiveAsLongAsTheirOwner)
{
  BlockPtr pOwner = NewBlock(8);
  OzmBLOBData_c *pDependent = NewBlock(8).release();
  pOwner->AddDependent(pDependent);
  EXPECT_TRUE(pOwner->HasDependent(pDependent));
  EXPECT_EQ(pDependent->GetRefCount(), 2);
  {
    BlockPtr pCopy(new OzmBLOBData_c("test", 0, pOwner.get()));
    EXPECT_TRUE(pCopy->HasDependent(pDependent)) << "copies keep them too";
    EXPECT_EQ(pDependent->GetRefCount(), 3);
  }
  pDependent->Release();
  EXPECT_EQ(pDependent->GetRefCount(), 1) << "held by the owner only";
  pOwner->ReleaseDependents();
  EXPECT_FALSE(pOwner->HasDependent(pDependent));
}

TEST_F(OzmBLOBDataBudget, DeferredLoaderRunsAtFirstAccess)
{
  int64_t nDeferred = OzmBLOBData_c::GetBytesDeferred();
  BlockPtr pBlock = NewBlock(100);
  pBlock->SetLoader(new PatternLoader(100, true));
  EXPECT_EQ(OzmBLOBData_c::GetBytesDeferred(), nDeferred + 100);
  const uint8_t *puBuffer = (const uint8_t *)pBlock->GetBuffer();
  EXPECT_EQ(puBuffer[0], 7);
  EXPECT_EQ(puBuffer[99], (uint8_t)(7 + 99));
  EXPECT_EQ(OzmBLOBData_c::GetBytesDeferred(), nDeferred);

  BlockPtr pUnread = NewBlock(50);
  pUnread->SetLoader(new PatternLoader(50, true));
  pUnread.reset();
  EXPECT_EQ(OzmBLOBData_c::GetBytesDeferred(), nDeferred) << "released before it ran";

  BlockPtr pBroken = NewBlock(10);
  pBroken->SetLoader(new PatternLoader(10, false));
  EXPECT_NE(FatalText([&] { pBroken->GetBuffer(); }).find("InitNewBuffer failed"), std::string::npos);
}

TEST_F(OzmBLOBDataBudget, SwapOutPicksLeastRecentlyUsedEligibleBlocks)
{
  const uint64_t N = 8192;
  BlockPtr pOld = NewBlock(N), pPinned = NewBlock(N), pLocked = NewBlock(N), pRead = NewBlock(N),
           pSmall = NewBlock(4096), pUnmanaged = NewBlock(N, 1), pNew = NewBlock(N);
  uint8_t auForeign[N];
  BlockPtr pForeign(new OzmBLOBData_c("test", auForeign, N)); // not owned, never listed
  for (OzmBLOBData_c *p :
       {pOld.get(), pPinned.get(), pLocked.get(), pRead.get(), pSmall.get(), pUnmanaged.get(), pNew.get()})
    Fill(p, 1);
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  pPinned->GetPinnedBuffer(lcPins);
  pLocked->LockBuffer();
  pRead->GetBuffer(); // handed out unpinned: stays in memory for good
  pOld->Pin();        // a pin does not change the order: pOld is still older than pNew
  pOld->Unpin();

  int64_t nInMemory = OzmBLOBData_c::GetBytesInMemory();
  OzmBLOBData_c::SwapOutUntil(nInMemory - 1);
  EXPECT_TRUE(pOld->IsSwappedOut()) << "least recently used goes first";
  EXPECT_FALSE(pNew->IsSwappedOut());

  OzmBLOBData_c::SwapOutUntil(0);
  EXPECT_TRUE(pNew->IsSwappedOut());
  for (OzmBLOBData_c *p :
       {pPinned.get(), pLocked.get(), pRead.get(), pSmall.get(), pUnmanaged.get(), pForeign.get()})
    EXPECT_FALSE(p->IsSwappedOut());
  EXPECT_EQ(OzmBLOBData_c::GetBytesInMemory(), nInMemory - 2 * (int64_t)N);
  EXPECT_EQ(OzmBLOBData_c::GetBytesSwappedOut(), 2 * (int64_t)N);
  EXPECT_EQ(pRead->GetSwapListIndex(), -1) << "compacted away";

  int nWrites = m_oSwapper.nWrites;
  OzmBLOBData_c::SwapOutUntil((uint64_t)OzmBLOBData_c::GetBytesInMemory());
  EXPECT_EQ(m_oSwapper.nWrites, nWrites) << "at the target already";
  pLocked->UnlockBuffer();
}

TEST_F(OzmBLOBDataBudget, SwappedBlocksComeBackWholeOrGoWithoutReading)
{
  const uint64_t N = 5000;
  BlockPtr pBlock = NewBlock(N), pOther = NewBlock(N);
  Fill(pBlock.get(), 3);
  Fill(pOther.get(), 5);
  pBlock->SetSize(10); // the bytes beyond the used size travel too
  OzmBLOBData_c::SwapOutUntil(0);
  ASSERT_TRUE(pBlock->IsSwappedOut());
  ASSERT_TRUE(pOther->IsSwappedOut());
  EXPECT_EQ(m_oSwapper.nLive, 2);

  EXPECT_TRUE(HasPattern(pBlock.get(), 3)) << "read back at the next access";
  EXPECT_FALSE(pBlock->IsSwappedOut());
  EXPECT_EQ(m_oSwapper.nLive, 1) << "the swap copy is gone";
  EXPECT_EQ(OzmBLOBData_c::GetBytesSwappedOut(), (int64_t)N);

  int nReads = m_oSwapper.nReads;
  int64_t nInMemory = OzmBLOBData_c::GetBytesInMemory();
  pOther.reset();
  EXPECT_EQ(m_oSwapper.nReads, nReads) << "released without reading";
  EXPECT_EQ(m_oSwapper.nLive, 0);
  EXPECT_EQ(OzmBLOBData_c::GetBytesSwappedOut(), 0);
  EXPECT_EQ(OzmBLOBData_c::GetBytesInMemory(), nInMemory);
}

TEST_F(OzmBLOBDataBudget, LimitMakesRoomBeforeAllocating)
{
  const uint64_t N = 8192, L = 4 * N;
  std::vector<BlockPtr> lBlocks;
  int64_t nBase = OzmBLOBData_c::GetBytesInMemory();
  for (int i = 0; i < 4; ++i) {
    lBlocks.push_back(NewBlock(N));
    Fill(lBlocks.back().get(), (uint8_t)i);
  }
  OzmBLOBData_c::SetMemoryLimit(nBase + L);
  EXPECT_EQ(OzmBLOBData_c::GetBytesSwappedOut(), 0) << "at the limit, not above";

  BlockPtr pNext = NewBlock(N);
  Touch(pNext.get());
  EXPECT_LE(OzmBLOBData_c::GetBytesInMemory(), nBase + (int64_t)L);
  EXPECT_TRUE(lBlocks[0]->IsSwappedOut()) << "oldest first";
  EXPECT_FALSE(lBlocks[1]->IsSwappedOut());

  BlockPtr pHuge = NewBlock(nBase + L); // n >= limit: everything eligible goes
  Touch(pHuge.get());
  for (const BlockPtr &p : lBlocks)
    EXPECT_TRUE(p->IsSwappedOut());
  EXPECT_TRUE(pNext->IsSwappedOut());

  OzmBLOBData_c::SetMemoryLimit(0);
  OzmBLOBData_c::SwapInAll();
  EXPECT_EQ(OzmBLOBData_c::GetBytesSwappedOut(), 0);
  for (size_t i = 0; i < lBlocks.size(); ++i)
    EXPECT_TRUE(HasPattern(lBlocks[i].get(), (uint8_t)i));
}

TEST_F(OzmBLOBDataBudget, NothingLeavesMemoryWithoutSwapperOrWhenWritesFail)
{
  BlockPtr pBlock = NewBlock(8192);
  Fill(pBlock.get(), 0);
  OzmBLOBData_c::SetSwapper(nullptr);
  OzmBLOBData_c::SwapOutUntil(0);
  OzmBLOBData_c::SetDefaultSwapFolder();
  EXPECT_FALSE(pBlock->IsSwappedOut());
  EXPECT_EQ(m_oSwapper.nFolderCalls, 0);

  OzmBLOBData_c::SetSwapper(&m_oSwapper);
  OzmBLOBData_c::SetDefaultSwapFolder();
  EXPECT_EQ(m_oSwapper.nFolderCalls, 1);
  m_oSwapper.isFailing = true;
  OzmBLOBData_c::SwapOutUntil(0);
  EXPECT_EQ(m_oSwapper.nWrites, 11) << "gives up after eleven failures in a row";
  EXPECT_FALSE(pBlock->IsSwappedOut());
  EXPECT_TRUE(HasPattern(pBlock.get(), 0));
}

namespace {
std::vector<OzmBLOBDataMemoryStats_s> g_lStats;
void RecordStats(const OzmBLOBDataMemoryStats_s *pStats)
{
  g_lStats.push_back(*pStats);
}
void OtherCallback(const OzmBLOBDataMemoryStats_s *) {}
} // namespace

TEST_F(OzmBLOBDataBudget, MemoryCallbackSeesEveryCounterChange)
{
  g_lStats.clear();
  OzmBLOBData_c::RegisterMemoryCallback(RecordStats);
  EXPECT_NE(FatalText([] {
              OzmBLOBData_c::RegisterMemoryCallback(OtherCallback);
            }).find("Callback already registered, can only handle one."),
            std::string::npos);
  int64_t nBase = OzmBLOBData_c::GetBytesInMemory();
  {
    BlockPtr pBlock = NewBlock(5000);
    Fill(pBlock.get(), 0);
    ASSERT_EQ(g_lStats.size(), 1u);
    EXPECT_EQ(g_lStats.back().nBytesInMemory, nBase + 5000);
    OzmBLOBData_c::SwapOutUntil(0);
    ASSERT_EQ(g_lStats.size(), 3u) << "one notice per counter";
    EXPECT_EQ(g_lStats.back().nBytesInMemory, nBase);
    EXPECT_EQ(g_lStats.back().nBytesSwappedOut, 5000);
    BlockPtr pDeferred = NewBlock(300);
    pDeferred->SetLoader(new PatternLoader(300, true));
    EXPECT_EQ(g_lStats.back().nBytesDeferred, 300);
  }
  EXPECT_EQ(g_lStats.back().nBytesInMemory, nBase);
  EXPECT_EQ(g_lStats.back().nBytesSwappedOut, 0);
  EXPECT_EQ(g_lStats.back().nBytesDeferred, 0);
}

TEST_F(OzmBLOBDataBudget, DeInitFreesAListThatStillHoldsBlocks)
{
  BlockPtr pBlock = NewBlock(8192);
  EXPECT_EQ(OzmBLOBData_c::GetSwapListCount(), 1);
  OzmBLOBData_c::DeInit();
  EXPECT_EQ(OzmBLOBData_c::GetSwapListCount(), 0);
  EXPECT_EQ(pBlock->GetSwapListIndex(), -1);
  BlockPtr pLater = NewBlock(8192); // a new list; the old block must not disturb it
  pBlock.reset();
  EXPECT_EQ(OzmBLOBData_c::GetSwapListCount(), 1);
  EXPECT_EQ(pLater->GetSwapListIndex(), 0);
}
