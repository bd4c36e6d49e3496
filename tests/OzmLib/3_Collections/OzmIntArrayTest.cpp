#include "3_Collections/OzmIntArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "5_ProxyInterface/OzmCollectionInterfaces.h"
#include "common/OzmTestSupport.h"

using Ozm::KavraLib::IIntArray;

namespace {

std::vector<int32_t> Values(const IIntArray &r)
{
  return r.Data() ? std::vector<int32_t>(r.Data(), r.Data() + r.Size()) : std::vector<int32_t>();
}

// Another side's implementation of the interface.
class PlainIntArray_c : public IIntArray
{
public:
  explicit PlainIntArray_c(std::vector<int32_t> v) : m_v(std::move(v)) {}
  void Destroy() override { delete this; }
  int64_t Size() const override { return (int64_t)m_v.size(); }
  const int32_t *Data() const override { return m_v.empty() ? nullptr : m_v.data(); }
  void SetData(int64_t nCount, const int32_t *pnValues) override { m_v.assign(pnValues, pnValues + nCount); }
  bool IsReadOnly() const override { return false; }

private:
  std::vector<int32_t> m_v;
};

} // namespace

TEST(OzmIntArray, SetDataCopiesExactlyOrEmpties)
{
  const int32_t aValues[] = {7, -1, 65536, INT32_MIN, 3};
  struct Case
  {
    const char *szName;
    int64_t nCount;
    const int32_t *pnValues;
    std::vector<int32_t> vExpected;
  };
  const Case lCases[] = {
      {"zero count, values ignored", 0, (const int32_t *)(uintptr_t)0x10, {}},
      {"negative count empties", -3, aValues, {}},
      {"one", 1, aValues, {7}},
      {"five", 5, aValues, {7, -1, 65536, INT32_MIN, 3}},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    OzmIntArray a(2, aValues);
    IIntArray *p = &a; // as the proxy library writes it
    p->SetData(c.nCount, c.pnValues);
    EXPECT_EQ(p->Size(), (int64_t)c.vExpected.size());
    EXPECT_EQ(Values(*p), c.vExpected);
    EXPECT_EQ(a.GetBLOB().GetAllocatedSize(), (int64_t)(4 * c.vExpected.size())) << "exactly 4 bytes each";
    if (c.vExpected.empty()) {
      EXPECT_EQ(p->Data(), nullptr);
    }
    EXPECT_FALSE(p->IsReadOnly());
  }
}

TEST(OzmIntArray, CopiesShareAndAssignmentsCopy)
{
  const int32_t aValues[] = {1, 2, 3, 4};
  OzmIntArray a(4, aValues);
  OzmIntArray b(a);
  EXPECT_EQ(b.GetBLOB().GetData(), a.GetBLOB().GetData()) << "a copy shares the block";
  b.SetData(2, aValues + 2);
  EXPECT_EQ(Values(a), (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(Values(b), (std::vector<int32_t>{3, 4}));

  a.Assign(a); // reads from a shared copy of its own block
  EXPECT_EQ(Values(a), (std::vector<int32_t>{1, 2, 3, 4}));
  a.Assign(b);
  EXPECT_EQ(Values(a), (std::vector<int32_t>{3, 4}));
  EXPECT_NE(a.GetBLOB().GetData(), b.GetBLOB().GetData());
  a.Assign(OzmIntArray());
  EXPECT_EQ(a.GetCount(), 0);
  EXPECT_EQ(a.GetData(), nullptr);

  // Another implementation of the interface, in both directions.
  IIntArray *pForeign = new PlainIntArray_c({9, 8, 7});
  OzmIntArray c(*pForeign);
  EXPECT_EQ(Values(c), (std::vector<int32_t>{9, 8, 7}));
  pForeign->Destroy();
  IIntArray *pOwn = new OzmIntArray(c);
  EXPECT_EQ(Values(*pOwn), (std::vector<int32_t>{9, 8, 7}));
  pOwn->Destroy();
  c = b;
  EXPECT_EQ(c.GetBLOB().GetData(), b.GetBLOB().GetData());
}
