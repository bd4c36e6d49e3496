#include "3_Collections/OzmTypedBLOB.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>

#include "5_ProxyInterface/OzmProxyBLOB.h"
#include "common/OzmTestSupport.h"

using Ozm::KavraLib::ProxyBLOB;

TEST(OzmTypedBLOB, ReportsItsFixedFormatThroughTheInterface)
{
  struct Case
  {
    const char *szName;
    std::function<ProxyBLOB *()> fnMake;
    int32_t eFormat, nComponents;
    bool isTyped;
  };
  const Case lCases[] = {
      {"pixels", [] { return new OzmTypedBLOB_tc<2, 1>(); }, 2, 1, true},
      {"histogram bins", [] { return new OzmTypedBLOB_tc<7, 1>("OzmTypedBLOBTest", (int64_t)64); }, 7, 1,
       true},
      {"float triples", [] { return new OzmTypedBLOB_tc<eOzmBLOBFormatR32, 3>(); }, 8, 3, true},
      {"bits", [] { return new OzmTypedBLOB_tc<eOzmBLOBFormatBit, 1>(); }, 10, 1, true},
      {"plain bytes", [] { return new OzmBLOB_c(); }, 0, 1, false},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    ProxyBLOB *p = c.fnMake();
    int32_t eFormat = -1, nComponents = -1;
    EXPECT_EQ(p->GetFormat(eFormat, nComponents), c.isTyped);
    EXPECT_EQ(eFormat, c.eFormat);
    EXPECT_EQ(nComponents, c.nComponents);
    p->Release();
  }
  const OzmTypedBLOB_tc<2, 1> cPixels;
  EXPECT_TRUE(cPixels.GetFormat(nullptr, nullptr));
  int32_t nComponents = 0;
  EXPECT_TRUE(cPixels.GetFormat(nullptr, &nComponents));
  EXPECT_EQ(nComponents, 1);
}

TEST(OzmTypedBLOB, IsAPlainBLOBOtherwise)
{
  OzmTypedBLOB_tc<7, 1> a("OzmTypedBLOBTest::Bins", (int64_t)(4 * sizeof(int64_t)));
  const int64_t aBins[] = {1, 2, 3, -4};
  a.CopyFrom(aBins);
  EXPECT_EQ(a.GetSize(), 32);
  OzmTypedBLOB_tc<7, 1> b(a);
  EXPECT_EQ(b.GetData(), a.GetData()) << "copies share the block";
  OzmBLOB_c &rPlain = b;
  rPlain.SetSize(16);
  EXPECT_NE(b.GetData(), a.GetData());
  EXPECT_EQ(a.GetSize(), 32);
  EXPECT_EQ(memcmp(b.GetBuffer(), aBins, 16), 0);
  int32_t eFormat = 0, nComponents = 0;
  EXPECT_TRUE(static_cast<const ProxyBLOB &>(b).GetFormat(eFormat, nComponents));
  EXPECT_EQ(eFormat, 7);
}
