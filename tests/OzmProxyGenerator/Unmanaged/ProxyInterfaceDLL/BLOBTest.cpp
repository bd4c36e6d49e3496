// The proxy BLOB over the real engine's BLOB factory: handles, sharing, and the lock rules.
#include "BLOB.h"

#include "ProxyException.h"
#include "ProxyTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Ozm::ProxyLib;
using ProxyTest::Main;

namespace {

std::string LockedDetail(const std::function<void()> &f)
{
  try {
    f();
  } catch (const ObjectLockedException &e) {
    return e.sDetail.c_str();
  }
  ADD_FAILURE() << "no ObjectLockedException";
  return std::string();
}

} // namespace

TEST(BLOBTest, HandlesAndSizes)
{
  Main();
  BLOB oEmpty;
  EXPECT_EQ(oEmpty.EngineBLOB(), nullptr);
  EXPECT_EQ(oEmpty.Size(), 0);
  EXPECT_EQ(oEmpty.Data(), nullptr);
  BLOB oZero(int64_t(0));
  EXPECT_NE(oZero.EngineBLOB(), nullptr);
  EXPECT_EQ(oZero.AllocatedSize(), 0);
  BLOB oSized(int64_t(16));
  EXPECT_EQ(oSized.Size(), 16);
  oEmpty.ReAlloc(3);
  EXPECT_EQ(oEmpty.Size(), 3);
}

TEST(BLOBTest, CopiesShareUntilOneSideWrites)
{
  Main();
  const char ac[4] = {1, 2, 3, 4};
  BLOB a(ac, 4, true);
  BLOB b(a);
  EXPECT_NE(a.EngineBLOB(), b.EngineBLOB());
  ASSERT_EQ(b.Size(), 4);
  EXPECT_EQ(memcmp(b.Data(), ac, 4), 0);
  static_cast<char *>(b.LockBuffer())[0] = 7;
  b.UnlockBuffer();
  EXPECT_EQ(static_cast<const char *>(a.Data())[0], 1);
  EXPECT_EQ(static_cast<const char *>(b.Data())[0], 7);
  a = a;
  EXPECT_EQ(a.Size(), 4);
  a = b;
  EXPECT_EQ(static_cast<const char *>(a.Data())[0], 7);
}

TEST(BLOBTest, ReferencedCallerMemoryIsSharedByClones)
{
  Main();
  char ac[3] = {5, 6, 7};
  BLOB a(ac, 3, false);
  BLOB b(a);
  EXPECT_EQ(memcmp(a.Data(), ac, 3), 0);
  EXPECT_EQ(memcmp(b.Data(), ac, 3), 0);
}

TEST(BLOBTest, LockRules)
{
  Main();
  BLOB oEmpty;
  EXPECT_EQ(oEmpty.LockBuffer(), nullptr);
  EXPECT_FALSE(oEmpty.IsLocked());
  oEmpty.UnlockBuffer();

  BLOB a(int64_t(8));
  ASSERT_NE(a.LockBuffer(), nullptr);
  EXPECT_EQ(LockedDetail([&] { a.LockBuffer(); }), "BLOB::LockBuffer() - Recursive locks not allowed.");
  EXPECT_EQ(LockedDetail([&] { BLOB c(a); }), "BLOB::BLOB() - Attempting to assign from locked buffer.");
  BLOB d;
  d = a; // assigning from a locked BLOB is allowed
  EXPECT_EQ(d.Size(), 8);
  EXPECT_EQ(LockedDetail([&] { a.Clear(); }), "BLOB::Clear() - Attempting to clear locked buffer.");
  EXPECT_TRUE(a.IsLocked());
  EXPECT_EQ(a.Size(), 8);
  EXPECT_EQ(LockedDetail([&] { a = d; }), "BLOB::Clear() - Attempting to clear locked buffer.");
  a.UnlockBuffer();
  a.Clear();
  EXPECT_EQ(a.EngineBLOB(), nullptr);

  BLOB e(int64_t(4));
  e.LockBuffer(); // destroyed while locked: the handle goes back without an error
}

TEST(BLOBTest, CopyDataKeepsOrReplacesTheHandle)
{
  Main();
  BLOB a(int64_t(4));
  Ozm::KavraLib::ProxyBLOB *pFirst = a.EngineBLOB();
  const char ac[6] = {1, 2, 3, 4, 5, 6};
  a.CopyData(ac, 4);
  EXPECT_EQ(a.EngineBLOB(), pFirst);
  EXPECT_EQ(memcmp(a.Data(), ac, 4), 0);
  a.CopyData(ac, 6);
  EXPECT_EQ(a.Size(), 6);
  EXPECT_EQ(memcmp(a.Data(), ac, 6), 0);
  BLOB oEmpty;
  oEmpty.CopyData(ac, 0);
  EXPECT_EQ(oEmpty.EngineBLOB(), nullptr);
  oEmpty.CopyData(ac); // no handle: nothing
  EXPECT_EQ(oEmpty.EngineBLOB(), nullptr);
}
