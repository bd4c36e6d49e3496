// The reference-counted proxy list that every find-all returns.
#include "ProxyObjectList.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Ozm::ProxyLib;

TEST(ProxyObjectList, CountsReferencesAndKeepsOrder)
{
  ProxyObjectListBase *p = ProxyObjectListBase::CreateProxyObjectList();
  auto *pImpl = static_cast<ProxyObjectListBaseImpl *>(p);
  EXPECT_EQ(p->Count(), 0);
  EXPECT_EQ(pImpl->ReferenceCount(), 1u);
  EXPECT_EQ(p->Begin(), nullptr);
  EXPECT_EQ(p->End(), nullptr);

  auto *a = reinterpret_cast<ProxyObject *>(0x10), *b = reinterpret_cast<ProxyObject *>(0x20);
  p->Add(a);
  p->Add(b);
  p->Add(a);
  p->Remove(a);
  ASSERT_EQ(p->Count(), 2);
  EXPECT_EQ(p->Get(0), b) << "only the first occurrence goes";
  EXPECT_EQ(p->Get(1), a);
  p->Insert(p->Begin(), a);
  EXPECT_EQ(p->Get(0), a);
  try {
    p->Get(3);
    ADD_FAILURE() << "out of range accepted";
  } catch (const std::out_of_range &e) {
    EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
  }
  {
    p->AddReference();
    ProxyObjectList<ProxyObject> oTyped(p);
    ProxyObjectList<ProxyObject> oCopy(oTyped);
    EXPECT_EQ(pImpl->ReferenceCount(), 3u);
    EXPECT_EQ(oCopy[0], a);
  }
  EXPECT_EQ(pImpl->ReferenceCount(), 1u);
  p->AddReference();
  p->AddReference();
  EXPECT_EQ(p->Release(), 2u);
  EXPECT_EQ(p->Release(), 1u);
  EXPECT_EQ(p->Release(), 0u);
}
