#include "3_Collections/OzmPolyline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Ozm::KavraLib;

namespace {

std::vector<int32_t> Values(const int32_t *p, int64_t n)
{
  return p ? std::vector<int32_t>(p, p + n) : std::vector<int32_t>();
}

// The proxy library's side of the polyline interface.
class ProxyPolyline_c : public IExtendedPolyline
{
public:
  void Destroy() override { delete this; }
  int64_t Size() const override { return (int64_t)m_v.size(); }
  const int32_t *Data() const override { return m_v.empty() ? nullptr : m_v.data(); }
  void SetData(int64_t n, const int32_t *p) override { m_v.assign(p, p + n); }
  bool IsReadOnly() const override { return true; }
  const char *Label() const override { return m_s.c_str(); }
  void SetLabel(const char *sz) override { m_s = sz ? sz : ""; }
  bool IsClosed() const override { return m_isClosed; }
  void SetIsClosed(bool is) override { m_isClosed = is; }

private:
  std::vector<int32_t> m_v;
  std::string m_s;
  bool m_isClosed = false;
};

} // namespace

TEST(OzmPolyline, NewValueIsEmptyOpenAndUnlabeled)
{
  IExtendedPolyline *pPolyline = new OzmPolyline_c;
  EXPECT_EQ(pPolyline->Size(), 0);
  EXPECT_EQ(pPolyline->Data(), nullptr);
  ASSERT_NE(pPolyline->Label(), nullptr);
  EXPECT_STREQ(pPolyline->Label(), "");
  EXPECT_FALSE(pPolyline->IsClosed());
  EXPECT_FALSE(pPolyline->IsReadOnly());
  pPolyline->Destroy();
}

TEST(OzmPolyline, SettersThroughTheInterface)
{
  OzmPolyline_c cPolyline;
  IExtendedPolyline *p = &cPolyline;
  const int32_t aValues[] = {4, 8, 15, 16, 23, 42};
  p->SetData(6, aValues);
  EXPECT_NE(p->Data(), aValues) << "copied, not borrowed";
  EXPECT_EQ(Values(p->Data(), p->Size()), std::vector<int32_t>(aValues, aValues + 6));
  p->SetData(3, p->Data() + 2); // from its own array
  EXPECT_EQ(Values(p->Data(), p->Size()), (std::vector<int32_t>{15, 16, 23}));
  p->SetData(0, aValues);
  EXPECT_EQ(p->Size(), 0);
  EXPECT_EQ(p->Data(), nullptr);

  p->SetLabel("Fault A");
  EXPECT_STREQ(p->Label(), "Fault A");
  p->SetLabel(p->Label() + 6); // from its own text
  EXPECT_STREQ(p->Label(), "A");
  p->SetLabel(nullptr);
  EXPECT_STREQ(p->Label(), "");
  p->SetIsClosed(true);
  EXPECT_TRUE(p->IsClosed());
}

TEST(OzmPolyline, CopiesAreDeepAndReadThroughTheInterface)
{
  ProxyPolyline_c cProxy;
  const int32_t aValues[] = {1, 2, 3};
  cProxy.SetData(3, aValues);
  cProxy.SetLabel("Top");
  cProxy.SetIsClosed(true);

  OzmPolyline_c cCopy(cProxy);
  EXPECT_EQ(Values(cCopy.Data(), cCopy.Size()), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_STREQ(cCopy.Label(), "Top");
  EXPECT_TRUE(cCopy.IsClosed());
  EXPECT_FALSE(cCopy.IsReadOnly()) << "the engine's value is writable whatever the source";

  OzmPolyline_c cSecond(cCopy);
  cCopy.SetData(1, aValues);
  cCopy.SetLabel("Base");
  EXPECT_EQ(cSecond.Size(), 3);
  EXPECT_STREQ(cSecond.Label(), "Top");

  cSecond = cCopy;
  EXPECT_EQ(Values(cSecond.Data(), cSecond.Size()), (std::vector<int32_t>{1}));
  EXPECT_STREQ(cSecond.Label(), "Base");
  cSecond = cSecond;
  EXPECT_EQ(cSecond.Size(), 1);

  // The proxy side copies from the engine's value through the interface, too.
  ProxyPolyline_c cBack;
  const IExtendedPolyline &r = cSecond;
  cBack.SetData(r.Size(), r.Data());
  cBack.SetLabel(r.Label());
  EXPECT_STREQ(cBack.Label(), "Base");

  OzmLabeledPolyline_OnCopySubObject(&cCopy, &cSecond);
  EXPECT_STREQ(cCopy.Label(), "Base");
}
