#include "2_Misc/OzmRefCount.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "5_ProxyInterface/OzmFatalException.h"

namespace {

std::atomic<int> g_nDeleted{0};

class Counted_c : public OzmRefCountNew_c
{
public:
  ~Counted_c() override { g_nDeleted.fetch_add(1); }
};

} // namespace

TEST(OzmRefCount, LastReleaseDeletes)
{
  g_nDeleted = 0;
  Counted_c *pObject = new Counted_c;
  EXPECT_EQ(pObject->nRefCount.load(), 0);
  EXPECT_EQ(pObject->pOwner, nullptr);
  pObject->nRefCount++; // the creator's reference, as holders add them
  pObject->AddRef();
  pObject->Release();
  EXPECT_EQ(g_nDeleted.load(), 0);
  pObject->Release();
  EXPECT_EQ(g_nDeleted.load(), 1);
}

TEST(OzmRefCount, ReleasingTooOftenIsFatal)
{
  g_nDeleted = 0;
  Counted_c oObject; // never reaches a count of zero by a release, so it is never deleted
  EXPECT_THROW(oObject.Release(), Ozm::KavraLib::FatalException);
  EXPECT_EQ(g_nDeleted.load(), 0);
  oObject.nRefCount = 0;
}

TEST(OzmRefCount, ThreadsReleaseExactlyOnce)
{
  g_nDeleted = 0;
  const int nThreads = 8, nObjects = 20000;
  std::vector<Counted_c *> vObjects(nObjects);
  for (Counted_c *&p : vObjects) {
    p = new Counted_c;
    p->nRefCount = nThreads; // one reference per thread
  }
  std::atomic<int> nReady{0};
  std::vector<std::thread> vThreads;
  for (int t = 0; t < nThreads; ++t)
    vThreads.emplace_back([&] {
      nReady.fetch_add(1);
      while (nReady.load() < nThreads)
        std::this_thread::yield(); // start together
      for (Counted_c *p : vObjects) {
        p->AddRef();
        p->Release();
        p->Release();
      }
    });
  for (std::thread &oThread : vThreads)
    oThread.join();
  EXPECT_EQ(g_nDeleted.load(), nObjects);
}
