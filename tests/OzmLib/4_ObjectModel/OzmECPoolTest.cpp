// Context blocks: contexts made on one thread and deleted on another come back to the pool, every block
// is accounted for once the threads have ended, and later contexts reuse the kept blocks.

#include "OzmObjModelTestSupport.h"

#include <thread>
#include <vector>

#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmObjModelEC.h"

namespace {

class PoolMediumEC_c : public OzmEC_c
{
public:
  char aPayload[600] = {};
};

class PoolHugeEC_c : public OzmEC_c // beyond the pooled sizes
{
public:
  char aPayload[4000] = {};
};

// n contexts of three sizes made on one thread, deleted on the same or another, both threads ended.
void MakeAndDelete(int32_t n, bool isOtherThread)
{
  std::vector<OzmEC_c *> lpContexts;
  std::thread oMaker([&] {
    for (int32_t i = 0; i < n; ++i) {
      OzmEC_c *p = i % 3 == 0   ? new OzmECRun_c
                   : i % 3 == 1 ? (OzmEC_c *)new PoolMediumEC_c
                                : new PoolHugeEC_c;
      p->nRelayLevel = i;
      lpContexts.push_back(p);
    }
    if (!isOtherThread)
      for (OzmEC_c *p : lpContexts)
        delete p;
  });
  oMaker.join();
  if (!isOtherThread) return;
  std::thread oDeleter([&] {
    for (int32_t i = 0; i < n; ++i) {
      EXPECT_EQ(lpContexts[i]->nRelayLevel, i);
      delete lpContexts[i];
    }
  });
  oDeleter.join();
}

} // namespace

TEST_F(OzmObjModelTest, ContextBlocksComeBackWhenTheirThreadsEnd)
{
  struct Case
  {
    int32_t nCount;
    bool isOtherThread;
  };
  const Case aCases[] = {{1, true}, {100, false}, {500, true}, {3000, true}};
  for (const Case &c : aCases) {
    SCOPED_TRACE(testing::Message() << c.nCount << (c.isOtherThread ? " across threads" : " on one thread"));
    const OzmECPoolStats_s oBefore = OzmEC_GetPoolStats();
    MakeAndDelete(c.nCount, c.isOtherThread);
    const OzmECPoolStats_s oAfter = OzmEC_GetPoolStats();
    // No block stays with an ended thread: what the heap gave is in the shared pool now.
    EXPECT_EQ(oAfter.nHeld - oBefore.nHeld, oAfter.nShared - oBefore.nShared);
    EXPECT_EQ(oAfter.nThisThread, oBefore.nThisThread);
    // The same again takes nothing more from the heap.
    MakeAndDelete(c.nCount, c.isOtherThread);
    const OzmECPoolStats_s oAgain = OzmEC_GetPoolStats();
    EXPECT_EQ(oAgain.nHeld, oAfter.nHeld);
    EXPECT_EQ(oAgain.nShared, oAfter.nShared);
  }
}
