// The action registry: look-up, removal order, the callbacks' gating, the disabled icon, the redraw
// hash, and the bounded table.

#include "3_DataStore/OzmAction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "9_Graphics/OzmBmp.h"

namespace {

// What the callbacks saw, one letter and the argument per call.
std::vector<std::string> &Calls()
{
  static std::vector<std::string> s_v;
  return s_v;
}

void Disable(OzmAction *pAction, int64_t nArgument)
{
  Calls().push_back("S" + std::to_string(nArgument));
  pAction->isEnabled = 0;
}

void Hide(OzmAction *pAction, int64_t nArgument)
{
  Calls().push_back("S" + std::to_string(nArgument));
  pAction->isVisible = 0;
}

void Keep(OzmAction *, int64_t nArgument)
{
  Calls().push_back("S" + std::to_string(nArgument));
}

void DoRun(OzmAction *, int64_t nArgument)
{
  Calls().push_back("R" + std::to_string(nArgument));
}

void Select(OzmAction *, int64_t nArgument, int64_t nArgument2)
{
  Calls().push_back("L" + std::to_string(nArgument) + "," + std::to_string(nArgument2));
}

OzmAction *Make(const char *szName, OzmActionStateFn_t pfnState = nullptr, OzmActionRunFn_t pfnRun = nullptr,
                OzmActionSelectFn_t pfnSelect = nullptr, OzmBmp_c *pIcon = nullptr,
                OzmBmp_c *pSecond = nullptr)
{
  return OzmAction_Create(szName, "Text", "Tip", "Status", "Key", pIcon, pSecond, pfnState, pfnRun, nullptr,
                          nullptr, nullptr, 0, pfnSelect);
}

class OzmActionTest : public testing::Test
{
protected:
  void SetUp() override { Calls().clear(); }
  void TearDown() override
  {
    while (OzmAction_GetCount() > 0)
      OzmAction_Delete(OzmAction_Get(0));
  }
};

} // namespace

TEST_F(OzmActionTest, RegistryFindsAndRemoves)
{
  OzmAction *pA = Make("OzmActionA"), *pB = Make("OzmActionB"), *pC = Make("OzmActionC");
  EXPECT_EQ(OzmAction_GetCount(), 3);
  EXPECT_EQ(OzmAction_Find("OzmActionB"), pB);
  EXPECT_EQ(OzmAction_Find("ozmactionb"), nullptr) << "names compare exactly";
  EXPECT_EQ(OzmAction_Find("OzmActionX"), nullptr);
  EXPECT_EQ(OzmAction_Find(""), nullptr);
  EXPECT_EQ(OzmAction_Find(nullptr), nullptr);
  EXPECT_EQ(OzmAction_Get(3), nullptr);
  EXPECT_EQ(OzmAction_Get(-1), nullptr);
  EXPECT_EQ(pB->nSerial, pA->nSerial + 1);
  EXPECT_EQ(pC->nSerial, pA->nSerial + 2);
  EXPECT_STREQ(pA->acTexts[3].GetNonNullBuffer(), "Key");

  OzmAction_Delete(pA);
  OzmAction_Delete(nullptr);
  EXPECT_EQ(OzmAction_GetCount(), 2);
  EXPECT_EQ(OzmAction_Get(0), pC) << "the last one moves into the freed place";
  EXPECT_EQ(OzmAction_Get(1), pB);
  EXPECT_EQ(OzmAction_Find("OzmActionA"), nullptr);
}

TEST_F(OzmActionTest, CallbacksGateEachOther)
{
  OzmAction *pPlain = Make("Plain", nullptr, &DoRun, &Select);
  EXPECT_EQ(OzmAction_Update(pPlain, -1), 1);
  OzmAction_Run(pPlain, 4);
  OzmAction_Select(pPlain, 5, 6);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"R4", "L5,6"}));

  Calls().clear();
  OzmAction *pNoRun = Make("NoRun", &Keep);
  OzmAction_Run(pNoRun, 1);
  EXPECT_TRUE(Calls().empty()) << "without a run callback not even the state callback runs";
  EXPECT_EQ(OzmAction_Update(pNoRun, 2), 1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"S2"}));

  Calls().clear();
  OzmAction *pDisabled = Make("Disabled", &Disable, &DoRun, &Select);
  EXPECT_EQ(OzmAction_Update(pDisabled, -1), 0);
  OzmAction_Run(pDisabled, 3);
  OzmAction_Select(pDisabled, 7, 8);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"S-1", "S3", "S7", "L7,8"})) << "disabled still selects";

  Calls().clear();
  OzmAction *pHidden = Make("Hidden", &Hide, &DoRun, &Select);
  OzmAction_Select(pHidden, 1, 2);
  OzmAction_Run(pHidden, 3);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"S1", "S3", "R3"})) << "hidden does not select";
}

TEST_F(OzmActionTest, DisabledIconIsTheCombinationAndOutlivesIconChanges)
{
  OzmBmp_c oIcon(2, 2, 0xFF2080C0, nullptr);
  const uint32_t aBadge[4] = {OZMBMP_KEY, 0xFFFFFF, OZMBMP_KEY, OZMBMP_KEY};
  OzmBmp_c oBadge(aBadge, 2, 2, nullptr);
  OzmAction *pEnabled = Make("Enabled", &Keep, nullptr, nullptr, &oIcon, &oBadge);
  OzmAction *pDisabled = Make("Disabled", &Disable, nullptr, nullptr, &oIcon, &oBadge);
  OzmAction *pNoIcon = Make("NoIcon", &Disable);

  EXPECT_EQ(OzmAction_GetIcon(pEnabled, 0), &oIcon);
  EXPECT_EQ(OzmAction_GetIcon(pNoIcon, 0), nullptr);
  OzmBmp_c *pCombined = OzmAction_GetIcon(pDisabled, 0);
  ASSERT_NE(pCombined, nullptr);
  ASSERT_NE(pCombined, &oIcon);
  const OzmBmp_c *pExpected = oIcon.GetDisabledBmp(&oBadge);
  ASSERT_EQ(pCombined->GetWidth(), 2);
  const std::vector<uint32_t> vCombined(pCombined->GetPixels(), pCombined->GetPixels() + 4);
  EXPECT_EQ(vCombined, std::vector<uint32_t>(pExpected->GetPixels(), pExpected->GetPixels() + 4));
  EXPECT_EQ(vCombined[1], 0xFFFFFFu) << "the second bitmap drawn over the icon";

  // The icon's own cache goes with its next change; the action's combination stays usable.
  oIcon.SetPixel(0, 0, 0x000000);
  OzmBmp_c *pAfter = OzmAction_GetIcon(pDisabled, 0);
  EXPECT_EQ(std::vector<uint32_t>(pAfter->GetPixels(), pAfter->GetPixels() + 4), vCombined);
}

TEST_F(OzmActionTest, HashFollowsStateTextsAndSerial)
{
  OzmAction *pA = Make("A");
  OzmAction *pB = Make("B");
  const uint64_t uExpected = 1ull * 5439843544ull + 0ull * 5436375131ull +
                             (uint64_t)OzmString_c("Text").GetHash() * 4326543874ull +
                             (uint64_t)OzmString_c("Key").GetHash() * 7315435312ull +
                             (uint64_t)pA->nSerial * 6546547938ull + 854354654ull;
  EXPECT_EQ(OzmAction_GetHash(pA), uExpected);
  EXPECT_EQ(OzmAction_GetHash(pB) - OzmAction_GetHash(pA), 6546547938ull) << "the serial tells actions apart";
  const uint64_t uBefore = OzmAction_GetHash(pA);
  pA->isEnabled = 0;
  pA->nStateWord = -1;
  EXPECT_EQ(OzmAction_GetHash(pA), uBefore - 5439843544ull - 5436375131ull) << "wrap-around arithmetic";
  pA->nStateWord2 = 9; // not part of the hash
  pA->isVisible = 0;
  EXPECT_EQ(OzmAction_GetHash(pA), uBefore - 5439843544ull - 5436375131ull);
}

TEST_F(OzmActionTest, TableIsBoundedAndRefusesOneTooMany)
{
  std::vector<OzmAction *> vActions;
  for (int32_t i = 0; i < kOzmAction_MaxCount; ++i) {
    vActions.push_back(Make(("Action" + std::to_string(i)).c_str()));
    ASSERT_NE(vActions.back(), nullptr) << i;
  }
  EXPECT_EQ(Make("OneTooMany"), nullptr);
  EXPECT_EQ(OzmAction_GetCount(), kOzmAction_MaxCount);
  EXPECT_EQ(OzmAction_Find("OneTooMany"), nullptr);
  EXPECT_EQ(OzmAction_Get(kOzmAction_MaxCount - 1), vActions.back()) << "the table is left as it was";
  EXPECT_EQ(OzmAction_Find("Action0"), vActions.front());

  OzmAction_Delete(vActions[10]);
  OzmAction *pLate = Make("Late");
  ASSERT_NE(pLate, nullptr) << "a freed place can be used again";
  EXPECT_EQ(OzmAction_Get(kOzmAction_MaxCount - 1), pLate);
  EXPECT_EQ(OzmAction_Get(10), vActions.back());
}
