// The threading layer: the recursive lock record, the ProxyMutex registry and the thread-static slots.
#include "ProxyThreading.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Ozm::ProxyLib;

TEST(ProxyThreading, LockRecordFollowsTheRecursionDepth)
{
  proxy::MutexRecord o("test");
  o.Lock("here", 12);
  o.Lock("there", 34);
  o.Unlock();
  EXPECT_TRUE(o.IsLockedByCurrentThread());
  EXPECT_EQ(o.nLockCount, 1);
  EXPECT_STREQ(o.szLastLockFile, "there");
  EXPECT_EQ(o.nLastLockLine, 34);
  bool isOtherOwner = true;
  std::thread([&] { isOtherOwner = o.IsLockedByCurrentThread(); }).join();
  EXPECT_FALSE(isOtherOwner);
  o.Unlock();
  EXPECT_FALSE(o.IsLockedByCurrentThread());
  EXPECT_EQ(o.nOwnerThreadID, 0);
}

TEST(ProxyThreading, RegistriesAreEmptiedByTheFinalRelease)
{
  ProxyMutexHolder *pSlotId = SlotIdMutexHolder();
  DestroyAllProxyMutexes();
  CreateProxyMutex(pSlotId);
  EXPECT_NE(*pSlotId, nullptr);
  ProxyMutexHolder pOther = nullptr;
  CreateProxyMutex(&pOther);
  EXPECT_EQ(ProxyMutexCount(), 2);
  {
    ProxyMutexLock oLock(&pOther);
    EXPECT_TRUE(pOther->oRecord.IsLockedByCurrentThread());
  }
  DestroyProxyMutex(&pOther);
  EXPECT_EQ(pOther, nullptr);
  EXPECT_EQ(ProxyMutexCount(), 1);
  DestroyAllProxyMutexes();
  EXPECT_EQ(ProxyMutexCount(), 0);
  EXPECT_EQ(*pSlotId, nullptr) << "the slot-ID holder is cleared";
  DestroyAllProxyMutexes(); // an empty registry: nothing but the clearing
  EXPECT_EQ(*pSlotId, nullptr);

  struct Variable final : ThreadStaticVariableBase
  {
  } oVariable;
  EXPECT_EQ(oVariable.GetSlot(false), nullptr);
  EXPECT_EQ(ThreadStaticSlotCount(), 0) << "asking without creating registers nothing";
  proxy::TLS *pSlot = oVariable.GetSlot(true);
  ASSERT_NE(pSlot, nullptr);
  int n = 5;
  pSlot->Set(&n);
  void *pOtherThread = &n;
  std::thread([&] { pOtherThread = pSlot->Get(); }).join();
  EXPECT_EQ(pSlot->Get(), &n);
  EXPECT_EQ(pOtherThread, nullptr) << "each thread has its own value";
  EXPECT_EQ(ThreadStaticSlotCount(), 1);
  FreeAllThreadStaticSlots();
  EXPECT_EQ(ThreadStaticSlotCount(), 0);
  EXPECT_EQ(oVariable.GetSlot(false), nullptr);
}
