#include "2_OzmVFS/OzmMutex.h"

#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "linux/OzmLinuxThreads.h"

namespace {

uint32_t QueueLength(OzmCondition_c &oCondition)
{
  return static_cast<ozm::LinuxConditionEmulator *>(oCondition.pImpl)->CountWaiters();
}

// Bounded, so that a broken lock fails the test instead of hanging it.
template <typename Predicate> bool Eventually(Predicate fnIsTrue)
{
  auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fnIsTrue()) {
    if (std::chrono::steady_clock::now() > tEnd) return false;
    std::this_thread::yield();
  }
  return true;
}

void WaitForQueueLength(OzmCondition_c &oCondition, uint32_t uLength)
{
  ASSERT_TRUE(Eventually([&] { return QueueLength(oCondition) == uLength; })) << "waiters never queued";
}

uint32_t OwnerOf(OzmMutex &oMutex)
{
  return __atomic_load_n(&oMutex.uOwnerThread, __ATOMIC_RELAXED);
}

} // namespace

TEST(OzmMutex, RecursiveLockKeepsOwnerCountAndSite)
{
  OzmMutex oMutex("test");
  const uint32_t uMe = ozm::GetCurrentThreadID();
  EXPECT_EQ(uMe, (uint32_t)gettid());
  EXPECT_FALSE(oMutex.IsLockedByCurrentThread());

  oMutex.Lock("first.cpp", 10);
  oMutex.Lock("second.cpp", 20);
  EXPECT_EQ(oMutex.nRecursion, 2);
  EXPECT_EQ(oMutex.uOwnerThread, uMe);
  EXPECT_STREQ(oMutex.szFile, "second.cpp");
  EXPECT_EQ(oMutex.nLine, 20);
  std::thread([&] {
    EXPECT_NE(ozm::GetCurrentThreadID(), uMe);
    EXPECT_FALSE(oMutex.IsLockedByCurrentThread());
  }).join();

  oMutex.Unlock();
  EXPECT_TRUE(oMutex.IsLockedByCurrentThread());
  EXPECT_EQ(oMutex.nRecursion, 1);
  oMutex.Unlock();
  EXPECT_FALSE(oMutex.IsLockedByCurrentThread());
  EXPECT_EQ(oMutex.nRecursion, 0);
  EXPECT_EQ(oMutex.uOwnerThread, 0u);
  EXPECT_STREQ(oMutex.szFile, "second.cpp") << "the last site stays for the debugger";

  // Free again: another thread takes it.
  std::thread([&] {
    oMutex.Lock("other.cpp", 30);
    EXPECT_TRUE(oMutex.IsLockedByCurrentThread());
    oMutex.Unlock();
  }).join();
}

// Contenders spin a little before they sleep; the lock must still exclude, count the owner's recursion,
// and ignore an unlock by a thread that does not hold it.
TEST(OzmMutex, ContendedRecursiveLockExcludes)
{
  OzmMutex oMutex("test");
  int64_t nInside = 0, nTotal = 0; // under oMutex
  std::atomic<bool> isTooMany{false};
  std::vector<std::thread> lThreads;
  for (int t = 0; t < 4; ++t)
    lThreads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        OzmScopedLock oOuter(oMutex, __FILE__, __LINE__);
        OzmScopedLock oInner(oMutex, __FILE__, __LINE__);
        if (++nInside != 1) isTooMany = true;
        ++nTotal;
        --nInside;
        if (i % 1000 == 0) std::this_thread::yield(); // a holder that takes its time
      }
    });
  for (std::thread &rThread : lThreads)
    rThread.join();
  EXPECT_FALSE(isTooMany.load());
  EXPECT_EQ(nTotal, 4 * 20000);

  oMutex.Lock(__FILE__, __LINE__);
  std::thread([&] { oMutex.pPlatform->Unlock(); }).join(); // not the holder: nothing changes
  std::atomic<bool> isTaken{false};
  std::thread oOther([&] {
    oMutex.Lock(__FILE__, __LINE__);
    isTaken = true;
    oMutex.Unlock();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(isTaken.load()) << "still held by this thread";
  oMutex.Unlock();
  oOther.join();
  EXPECT_TRUE(isTaken.load());
}

TEST(OzmMutex, ScopedLockReleasesOnceAfterEarlyUnlock)
{
  OzmMutex oMutex("test");
  {
    OzmScopedLock oOuter(oMutex, "outer.cpp", 1);
    {
      OzmScopedLock oInner(oMutex, "inner.cpp", 2);
      EXPECT_EQ(oMutex.nRecursion, 2);
      oInner.Unlock();
      EXPECT_EQ(oMutex.nRecursion, 1);
    }
    EXPECT_EQ(oMutex.nRecursion, 1) << "the destructor of an unlocked guard does nothing";
  }
  EXPECT_EQ(oMutex.nRecursion, 0);
  EXPECT_EQ(oMutex.uOwnerThread, 0u);
}

TEST(OzmCondition, WakesWaitersFirstInFirstOut)
{
  constexpr int nWaiters = 4;
  OzmMutex oMutex("test");
  OzmCondition_c oCondition(oMutex);
  std::vector<int> lWakeOrder; // guarded by oMutex
  std::vector<std::thread> lThreads;

  // Each waiter is started only when the one before it sits in the queue.
  for (int i = 0; i < nWaiters; ++i) {
    lThreads.emplace_back([&, i] {
      OzmScopedLock oLock(oMutex, "waiter.cpp", 100 + i);
      oCondition.Wait();
      lWakeOrder.push_back(i);
      EXPECT_TRUE(oMutex.IsLockedByCurrentThread());
      EXPECT_EQ(oMutex.nRecursion, 1);
      EXPECT_EQ(oMutex.nLine, 100 + i) << "Wait puts the waiter's site back";
    });
    WaitForQueueLength(oCondition, i + 1);
  }

  for (int i = 0; i < nWaiters; ++i) {
    {
      OzmScopedLock oLock(oMutex, "signaller.cpp", 1);
      oCondition.Signal();
    }
    EXPECT_EQ(QueueLength(oCondition), (uint32_t)(nWaiters - i - 1)) << "one signal wakes one waiter";
    EXPECT_TRUE(Eventually([&] {
      OzmScopedLock oLock(oMutex, "signaller.cpp", 2);
      return (int)lWakeOrder.size() == i + 1;
    }));
  }
  for (std::thread &oThread : lThreads)
    oThread.join();
  EXPECT_EQ(lWakeOrder, (std::vector<int>{0, 1, 2, 3}));
}

TEST(OzmCondition, SignalWithoutWaiterIsLostAndTimedWaitTimesOut)
{
  OzmMutex oMutex("test");
  OzmCondition_c oCondition(oMutex);
  oCondition.Signal();
  oCondition.Broadcast();

  OzmScopedLock oLock(oMutex, "site.cpp", 7);
  EXPECT_FALSE(oCondition.TimedWait(0)) << "returns at once, nothing was stored";
  EXPECT_EQ(QueueLength(oCondition), 0u);
  EXPECT_FALSE(oCondition.TimedWait(15));
  EXPECT_EQ(QueueLength(oCondition), 0u);
  EXPECT_EQ(oMutex.nRecursion, 1);
  EXPECT_EQ(oMutex.uOwnerThread, ozm::GetCurrentThreadID());
  EXPECT_STREQ(oMutex.szFile, "site.cpp");
  EXPECT_EQ(oMutex.nLine, 7);
}

TEST(OzmCondition, TimedWaitWokenReturnsTrueAndRestoresTheMutex)
{
  OzmMutex oMutex("test");
  OzmCondition_c oCondition(oMutex);
  bool isWoken = false;
  std::thread oWaiter([&] {
    OzmScopedLock oLock(oMutex, "waiter.cpp", 5);
    isWoken = oCondition.TimedWait(60000);
    EXPECT_EQ(oMutex.uOwnerThread, ozm::GetCurrentThreadID());
    EXPECT_STREQ(oMutex.szFile, "waiter.cpp");
    EXPECT_EQ(oMutex.nLine, 5);
    EXPECT_EQ(oMutex.nRecursion, 1);
  });
  WaitForQueueLength(oCondition, 1);
  {
    // The waiter let the mutex go exactly once: it is free for us.
    OzmScopedLock oLock(oMutex, "signaller.cpp", 9);
    EXPECT_EQ(oMutex.nRecursion, 1);
    oCondition.Signal();
  }
  oWaiter.join();
  EXPECT_TRUE(isWoken);
  EXPECT_EQ(oMutex.uOwnerThread, 0u);
}

// A waiter that holds the mutex recursively lets go of every level while it sleeps (otherwise the
// signaller could never take the mutex) and gets the same depth back when it wakes.
TEST(OzmCondition, WaitReleasesEveryRecursionLevel)
{
  for (bool isTimed : {false, true}) {
    OzmMutex oMutex("test");
    OzmCondition_c oCondition(oMutex);
    std::atomic<bool> isWoken{false};
    std::thread oWaiter([&] {
      OzmScopedLock oOuter(oMutex, "outer.cpp", 1);
      OzmScopedLock oMiddle(oMutex, "middle.cpp", 2);
      OzmScopedLock oInner(oMutex, "inner.cpp", 3);
      if (isTimed)
        EXPECT_TRUE(oCondition.TimedWait(60000));
      else
        oCondition.Wait();
      EXPECT_EQ(oMutex.nRecursion, 3);
      EXPECT_STREQ(oMutex.szFile, "inner.cpp");
      EXPECT_TRUE(oMutex.IsLockedByCurrentThread());
      isWoken = true;
    });
    WaitForQueueLength(oCondition, 1);
    {
      OzmScopedLock oLock(oMutex, "signaller.cpp", 9); // would hang if a level were still held
      EXPECT_EQ(oMutex.nRecursion, 1);
      oCondition.Signal();
    }
    oWaiter.join();
    EXPECT_TRUE(isWoken);
    EXPECT_EQ(oMutex.nRecursion, 0);
    EXPECT_EQ(oMutex.uOwnerThread, 0u);
  }
}

// A signal that lands between a time-out and the waiter's look at the queue is consumed by that
// waiter; left behind, it would end the thread's next wait at once. Holding the internal lock keeps
// the timed-out waiter from looking until the signal has gone out.
TEST(OzmCondition, TimeOutRacingASignalConsumesIt)
{
  OzmMutex oMutex("test");
  OzmCondition_c oCondition(oMutex);
  ozm::LinuxConditionEmulator *pEmulator = static_cast<ozm::LinuxConditionEmulator *>(oCondition.pImpl);
  bool isWoken = false, isWokenAgain = true;
  std::thread oWaiter([&] {
    OzmScopedLock oLock(oMutex, "waiter.cpp", 1);
    isWoken = oCondition.TimedWait(20);
    isWokenAgain = oCondition.TimedWait(0);
  });
  WaitForQueueLength(oCondition, 1);
  {
    OzmScopedLock oInternal(pEmulator->oInternal, __FILE__, __LINE__);
    usleep(80000); // the waiter times out meanwhile and blocks on the internal lock
    oCondition.Signal();
  }
  oWaiter.join();
  EXPECT_TRUE(isWoken);
  EXPECT_FALSE(isWokenAgain) << "the signal's post was left behind";
  EXPECT_EQ(QueueLength(oCondition), 0u);
}

TEST(OzmCondition, HookReplacesSignalAndRunsBeforeBroadcast)
{
  static std::atomic<int> s_nHookCalls{0};
  s_nHookCalls = 0;
  OzmMutex oMutex("test");
  OzmCondition_c oCondition(oMutex);
  oCondition.SetHook([](void *) { ++s_nHookCalls; });

  std::atomic<int> nWoken{0};
  std::vector<std::thread> lWaiters;
  for (int i = 0; i < 2; ++i)
    lWaiters.emplace_back([&] {
      OzmScopedLock oLock(oMutex, "waiter.cpp", 1);
      oCondition.Wait();
      ++nWoken;
    });
  WaitForQueueLength(oCondition, 2);

  oCondition.Signal();
  EXPECT_EQ(s_nHookCalls, 1);
  EXPECT_EQ(QueueLength(oCondition), 2u) << "Signal with a hook wakes nobody";
  EXPECT_EQ(nWoken, 0);

  oCondition.Broadcast();
  EXPECT_EQ(s_nHookCalls, 2);
  for (std::thread &oThread : lWaiters)
    oThread.join();
  EXPECT_EQ(nWoken, 2);
  EXPECT_EQ(QueueLength(oCondition), 0u);
}

// One waiter per thread, reused by every wait; the registry learns when its thread has ended.
TEST(OzmCondition, WaiterRecordBelongsToItsThreadUntilTheThreadEnds)
{
  ozm::LinuxWaiter *pMine = ozm::LinuxWaiter::OfCurrentThread();
  EXPECT_EQ(ozm::LinuxWaiter::OfCurrentThread(), pMine);
  ozm::LinuxWaiter *pOther = nullptr;
  std::thread([&] {
    pOther = ozm::LinuxWaiter::OfCurrentThread();
    EXPECT_FALSE(pOther->isThreadEnded);
  }).join();
  EXPECT_NE(pOther, pMine);
  EXPECT_TRUE(pOther->isThreadEnded);
  EXPECT_FALSE(pMine->isThreadEnded);
}

TEST(OzmMutexRW, WriterWaitsForTheReaderInside)
{
  OzmMutexRW oLock("test");
  oLock.LockRead(__FILE__, __LINE__);
  std::atomic<bool> isWriting{false};
  std::thread oWriter([&] {
    oLock.LockWrite(__FILE__, __LINE__);
    isWriting = true;
    oLock.UnlockWrite();
  });
  // The writer holds the gate and polls the state condition while our read lasts.
  WaitForQueueLength(oLock.oStateCondition, 1);
  EXPECT_FALSE(isWriting);
  EXPECT_NE(OwnerOf(oLock.oGate), 0u);
  oLock.UnlockRead();
  oWriter.join();
  EXPECT_TRUE(isWriting);
  EXPECT_EQ(oLock.nReaders, 0);
  EXPECT_EQ(oLock.nWriters, 0);
  EXPECT_EQ(OwnerOf(oLock.oGate), 0u);
}

TEST(OzmMutexRW, ReaderWaitsForUnlockWriteAndReadersShare)
{
  OzmMutexRW oLock("test");
  oLock.LockWrite(__FILE__, __LINE__);
  EXPECT_EQ(oLock.nWriters, 1);
  std::atomic<int> nStage{0};
  std::thread oReader([&] {
    nStage = 1;
    oLock.LockRead(__FILE__, __LINE__);
    nStage = 2;
    oLock.UnlockRead();
  });
  ASSERT_TRUE(Eventually([&] { return nStage != 0; }));
  usleep(20000); // room for a faulty gate to let the reader through
  EXPECT_EQ(nStage, 1);
  oLock.UnlockWrite();
  oReader.join();
  EXPECT_EQ(nStage, 2);

  oLock.LockRead(__FILE__, __LINE__);
  std::thread([&] {
    oLock.LockRead(__FILE__, __LINE__);
    EXPECT_EQ(oLock.nReaders, 2);
    oLock.UnlockRead();
  }).join();
  oLock.UnlockRead();
  EXPECT_EQ(oLock.nReaders, 0);
}

// Plain data written by writers and read by readers: any overlap shows up as a torn pair here and
// as a race under the thread sanitizer.
TEST(OzmMutexRW, WritersExcludeEveryone)
{
  OzmMutexRW oLock("test");
  int64_t lPair[2] = {0, 0};
  std::vector<std::thread> lThreads;
  for (int t = 0; t < 2; ++t)
    lThreads.emplace_back([&] {
      for (int i = 0; i < 20; ++i) {
        oLock.LockWrite(__FILE__, __LINE__);
        ++lPair[0];
        std::this_thread::yield();
        ++lPair[1];
        oLock.UnlockWrite();
      }
    });
  for (int t = 0; t < 2; ++t)
    lThreads.emplace_back([&] {
      for (int i = 0; i < 50; ++i) {
        oLock.LockRead(__FILE__, __LINE__);
        EXPECT_EQ(lPair[0], lPair[1]);
        oLock.UnlockRead();
      }
    });
  for (std::thread &oThread : lThreads)
    oThread.join();
  EXPECT_EQ(lPair[0], 40);
  EXPECT_EQ(lPair[1], 40);
}

TEST(OzmTLS, SlotsArePerThreadAndPerSlot)
{
  OzmTLS oFirst("first"), oSecond("second");
  int a = 0, b = 0;
  EXPECT_EQ(oFirst.Get(), nullptr);
  oFirst.Set(&a);
  oSecond.Set(&b);
  std::thread([&] {
    EXPECT_EQ(oFirst.Get(), nullptr);
    oFirst.Set(&b);
    EXPECT_EQ(oFirst.Get(), &b);
    EXPECT_EQ(oSecond.Get(), nullptr);
  }).join();
  EXPECT_EQ(oFirst.Get(), &a);
  EXPECT_EQ(oSecond.Get(), &b);
}

TEST(OzmTime, GetTimeMsCountsUTCMillisecondsModulo32Bits)
{
  struct Case
  {
    int nYear, nMonth, nDay, nHour, nMinute, nSecond, nMillisecond;
  };
  const Case lCases[] = {
      {1970, 1, 1, 0, 0, 0, 0},       {1972, 2, 29, 1, 2, 3, 4},      {1999, 12, 31, 23, 59, 59, 999},
      {2000, 2, 29, 12, 34, 56, 789}, {2000, 3, 1, 0, 0, 0, 1},       {2023, 3, 1, 8, 0, 0, 0},
      {2024, 2, 29, 23, 59, 59, 999}, {2024, 12, 31, 10, 20, 30, 40}, {2099, 7, 15, 6, 6, 6, 6}};
  for (const Case &c : lCases) {
    tm oCalendar{};
    oCalendar.tm_year = c.nYear - 1900;
    oCalendar.tm_mon = c.nMonth - 1;
    oCalendar.tm_mday = c.nDay;
    oCalendar.tm_hour = c.nHour;
    oCalendar.tm_min = c.nMinute;
    oCalendar.tm_sec = c.nSecond;
    uint32_t uExpected = (uint32_t)((uint64_t)timegm(&oCalendar) * 1000 + c.nMillisecond);
    EXPECT_EQ(ozm::TimeMsFromUTC(c.nYear, c.nMonth, c.nDay, c.nHour, c.nMinute, c.nSecond, c.nMillisecond),
              uExpected)
        << c.nYear << "-" << c.nMonth << "-" << c.nDay;
  }

  auto EpochMs = [] {
    timespec oNow;
    clock_gettime(CLOCK_REALTIME, &oNow);
    return (uint32_t)((uint64_t)oNow.tv_sec * 1000 + oNow.tv_nsec / 1000000);
  };
  uint32_t uBefore = EpochMs();
  uint32_t uNow = ozm::GetTimeMs();
  uint32_t uAfter = EpochMs();
  EXPECT_LE(uNow - uBefore, uAfter - uBefore);
}
