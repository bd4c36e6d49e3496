// The point weld table, the file selector and the combine expression nodes.
#include "0_BasicTypes/OzmGeometry/OzmCombineExpressionNode.h"
#include "0_BasicTypes/OzmGeometry/OzmFileSelector.h"
#include "0_BasicTypes/OzmGeometry/OzmPointWeldTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

TEST(OzmPointWeldTable, WeldsWithinTheDistance)
{
  OzmPointWeldTable_c cTable;
  cTable.Create(40000);
  double a[3] = {1.25, 2.5, -3}, b[3] = {1.25, 2.5, -3};
  EXPECT_EQ(cTable.FindOrAdd(a, 1e-12), 0);
  EXPECT_EQ(cTable.FindOrAdd(b, 1e-12), 0);
  EXPECT_EQ(b[2], -3);
  // 1e-7 apart in x: welded when both round into the same bucket.
  double c[3] = {1.25 + 1e-7, 2.5, -3};
  ASSERT_EQ(cTable.HashPoint((float)c[0], (float)c[1], (float)c[2]), cTable.HashPoint(1.25f, 2.5f, -3.f));
  EXPECT_EQ(cTable.FindOrAdd(c, 1e-12), 0);
  EXPECT_EQ(c[0], 1.25); // overwritten with the stored point
  double d[3] = {1.25 + 1e-5, 2.5, -3};
  EXPECT_EQ(cTable.FindOrAdd(d, 1e-12), 1);
  // Indices above 32767 are found again like any other.
  for (int32_t i = 2; i < 33000; i++) {
    double p[3] = {(double)i, 0.5, 0.25};
    ASSERT_EQ(cTable.FindOrAdd(p, 1e-12), i);
  }
  double e[3] = {32999, 0.5, 0.25};
  EXPECT_EQ(cTable.FindOrAdd(e, 1e-12), 32999);
  cTable.Reset();
  EXPECT_EQ(cTable.FindOrAdd(d, 1e-12), 0);
  cTable.Release();
  EXPECT_EQ(cTable.GetCount(), 0);
  EXPECT_EQ(OzmCellHash(1, 0, 0), 9854354 % 4096);
  EXPECT_EQ(OzmCellHash(-1, 0, 0), -(9854354 % 4096));
  EXPECT_EQ(OzmCellHash(1000, 1000, 1000), (int32_t)((9854354u + 9089543u + 8954321u) * 1000u) % 4096);
}

namespace {

struct HookLog_s
{
  int nCalls = 0;
  int32_t nDepthInside = 0;
  int32_t nNestedDepth = 0;
  bool isNested = false;
};

int64_t AddTwoNames(OzmFileSelector_c *pSelector, void *pUser, int32_t nOption1, int32_t nOption2)
{
  auto *pLog = (HookLog_s *)pUser;
  pLog->nCalls++;
  pLog->nDepthInside = OzmFileSelector_GetDialogDepth();
  if (pLog->isNested) {
    pLog->isNested = false;
    OzmFileSelector_c cInner;
    cInner.Show("inner", 0, 0, 0, "txt", nullptr);
    pLog->nNestedDepth = pLog->nDepthInside;
  }
  EXPECT_STREQ(pSelector->GetTitle(), pLog->nCalls == 1 ? "Save workspace" : pSelector->GetTitle());
  pSelector->AddFile("/tmp/first.kws");
  pSelector->AddFile("/tmp/second.kws");
  return 7 + nOption1 + nOption2;
}

int64_t AddNothing(OzmFileSelector_c *, void *, int32_t, int32_t)
{
  return 0;
}

} // namespace

TEST(OzmFileSelector, HookChoosesNames)
{
  {
    OzmFileSelector_c cSelector;
    EXPECT_EQ(cSelector.Show("t", 0, 0, 0, "kws", nullptr), 0); // no hook: nothing chosen
    EXPECT_EQ(cSelector.GetFileCount(), 0);
  }
  HookLog_s cLog;
  OzmFileSelector_SetDialogHook(AddTwoNames, &cLog);
  {
    OzmFileSelector_c cSelector;
    cSelector.AddFilter("*.kws", "Workspaces (*.kws)");
    cSelector.AddFilter("*.*", "All files (*.*)");
    std::string sLong(200, 'x');
    cSelector.AddFilter(sLong.c_str(), sLong.c_str()); // cut to the field
    EXPECT_EQ(cSelector.GetFilterCount(), 3);
    EXPECT_EQ(std::strlen(cSelector.GetFilterPattern(2)), 31u);
    EXPECT_EQ(std::strlen(cSelector.GetFilterDescription(2)), 127u);
    EXPECT_EQ(OzmFileSelector_GetDialogDepth(), 0);
    EXPECT_EQ(cSelector.Show("Save workspace", 1, 2, 3, "kws", "old.kws"), 10);
    EXPECT_EQ(OzmFileSelector_GetDialogDepth(), 0);
    EXPECT_EQ(cLog.nDepthInside, 1);
    ASSERT_EQ(cSelector.GetFileCount(), 2);
    EXPECT_STREQ(cSelector.GetFile(0), "/tmp/first.kws");
    EXPECT_STREQ(cSelector.GetFile(1), "/tmp/second.kws");
    EXPECT_STREQ(cSelector.GetInitialName(), "old.kws");
    EXPECT_EQ(cSelector.GetOption3(), 3);
  }
  cLog.isNested = true;
  {
    OzmFileSelector_c cSelector;
    cSelector.Show("outer", 0, 0, 0, "kws", nullptr);
    EXPECT_EQ(cLog.nNestedDepth, 2);
  }
  OzmFileSelector_SetDialogHook(AddNothing, nullptr);
  {
    OzmFileSelector_c cSelector;
    cSelector.Show("t", 0, 0, 0, "kws", nullptr);
    EXPECT_EQ(cSelector.GetFileCount(), 0);
  }
  OzmFileSelector_SetDialogHook(nullptr, nullptr);
}

TEST(OzmCombineExpressionNode, NodesOwnTheirOperands)
{
  std::unique_ptr<OzmCombineExpressionNode_c> pMin(OzmCombineExpressionNode_c::CreateMin(
      OzmCombineExpressionNode_c::CreateInputC(), OzmCombineExpressionNode_c::CreateConstant(2.5)));
  ASSERT_TRUE(pMin);
  EXPECT_EQ(pMin->GetKind(), 17);
  EXPECT_EQ(pMin->GetChild(0)->GetKind(), 3); // the first operand stays first
  EXPECT_EQ(pMin->GetChild(1)->GetValue(), 2.5);
  EXPECT_EQ(pMin->GetChild(2), nullptr);
  EXPECT_EQ(pMin->GetMessage(), nullptr);
  struct Case
  {
    OzmCombineExpressionNode_c *(*pCreate)();
    int32_t nKind;
  };
  const Case aCases[] = {{OzmCombineExpressionNode_c::CreateInputA, 1},
                         {OzmCombineExpressionNode_c::CreateInputD, 4},
                         {OzmCombineExpressionNode_c::CreateNoValueOfA, 5},
                         {OzmCombineExpressionNode_c::CreateNoValueOfD, 8},
                         {OzmCombineExpressionNode_c::CreateNoValue, 9}};
  for (const Case &c : aCases) {
    std::unique_ptr<OzmCombineExpressionNode_c> p(c.pCreate());
    EXPECT_EQ(p->GetKind(), c.nKind);
  }
  OzmCombineExpressionParser_c cParser;
  EXPECT_EQ(cParser.GetHighestInput(), 0);
  cParser.SetRoot(std::unique_ptr<OzmCombineExpressionNode_c>(OzmCombineExpressionNode_c::CreateConditional(
      OzmCombineExpressionNode_c::CreateNoValueOfB(), pMin.release(),
      OzmCombineExpressionNode_c::CreateInputA())));
  EXPECT_EQ(cParser.GetRoot()->GetKind(), 27);
  EXPECT_EQ(cParser.GetHighestInput(), 3);
}
