// The selection list: counted adds and removes, equality without threads, the select operation's
// replace/toggle/keep rules with their owner notifications, settling, copies and the hash; the two types at
// their fixed ids.

#include "Kavra/0_BasicTypes/OzmRLTestSupport.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

#include "0_BasicTypes/OzmRLClipboard.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmGrowingListSubObj.h"
#include "4_ObjectModel/OzmObjList.h"

#include <string>
#include <vector>

using OzmRLTest::MakeRL;

namespace {

int32_t g_nNotified = 0;

void CountNotify(OzmObj_c *, OzmEC_c *)
{
  ++g_nNotified;
}

class OzmRLSelectionStateTest : public OzmRLFixture
{
protected:
  void SetUp() override
  {
    OzmRLFixture::SetUp();
    g_nNotified = 0;
    // The owner: any object whose "NotifyChange" the test counts.
    OzmObjType_SetEventHandlerByID(OzmObjRL_c::GetObjTypeID(), OzmECNotifyChange_c::GetEventType(),
                                   &CountNotify);
    OzmObj_c *pOwner = Create(OzmObjRL_c::GetObjTypeID());
    lcSelection.gOwner.Set(-1, OzmObj_GetOzmObjID(pOwner));
    g_nNotified = 0;
  }

  OzmRLSelectionStateGrowingList_c lcSelection;
};

TEST_F(OzmRLSelectionStateTest, TypesSitAtTheirFixedIds)
{
  EXPECT_EQ(OzmRLSelectionState_GetTypeID(), 372);
  EXPECT_EQ(OzmRLSelectionStateGrowingList_GetTypeID(), 373);
  EXPECT_EQ(OzmObjRL_c::GetObjTypeID(), 374);
  EXPECT_EQ(OzmGrowingList_AskItemType(373, nullptr, nullptr), 372);
  const OzmObjType_c *pState = Type("OzmRLSelectionState");
  EXPECT_STREQ(pState->GetDisplayName(), "OzmRL selection state");
  ASSERT_EQ(pState->GetSubObjCount(), 5);
  const char *aszNames[] = {"Thread", "Obj", "OzmRLContext", "OzmRLObjType", "TimesSelected"};
  for (int32_t i = 0; i < 5; ++i)
    EXPECT_STREQ(pState->GetSubObj(i)->GetInternalName(), aszNames[i]);
  EXPECT_EQ(pState->GetSubObj(4)->GetOffset(), (int64_t)offsetof(OzmRLSelectionState_c, nTimesSelected));
  EXPECT_STREQ(Type("OzmObjRL")->GetSubObj(Type("OzmObjRL")->GetSubObjCount() - 1)->GetInternalName(),
               "OzmRL");
  lcSelection.Add(MakeRL(5, 1));
  EXPECT_EQ(lcSelection.GetCapacity(), 4) << "four entries inline";
}

TEST_F(OzmRLSelectionStateTest, AddAndRemoveCountPerLocatorWhateverTheThread)
{
  const OzmRL_c cA = MakeRL(5, 42), cAOtherThread = MakeRL(6, 42), cB = MakeRL(5, 43);
  lcSelection.Add(cA);
  lcSelection.Add(cAOtherThread);
  lcSelection.Add(cB);
  ASSERT_EQ(lcSelection.GetCount(), 2);
  EXPECT_EQ(lcSelection[0].nTimesSelected, 2u);
  EXPECT_EQ(lcSelection[0].isSettled, 0);
  EXPECT_TRUE(lcSelection.Contains(cAOtherThread));
  EXPECT_TRUE(lcSelection.ContainsObject(43));
  EXPECT_FALSE(lcSelection.ContainsObject(44));

  lcSelection.Remove(cAOtherThread);
  ASSERT_EQ(lcSelection.GetCount(), 2);
  EXPECT_EQ(lcSelection[0].nTimesSelected, 1u);
  lcSelection.Remove(cA);
  ASSERT_EQ(lcSelection.GetCount(), 1) << "at 0 the entry goes";
  EXPECT_EQ(lcSelection[0].cOzmRL, cB) << "the last entry took its place";
  lcSelection.Remove(cA); // not there: nothing
  EXPECT_EQ(lcSelection.GetCount(), 1);
  EXPECT_EQ(g_nNotified, 0) << "only Select notifies";
}

TEST_F(OzmRLSelectionStateTest, SelectReplacesTogglesOrKeeps)
{
  const OzmRL_c cA = MakeRL(5, 1), cB = MakeRL(5, 2), cC = MakeRL(5, 3);
  struct Case
  {
    const char *szName;
    std::vector<OzmRL_c> vBefore;
    OzmRL_c cSelect;
    bool isAdd, isKeep;
    std::vector<OzmRL_c> vAfter;
    int32_t nNotified;
  };
  const Case lCases[] = {
      {"the only entry again", {cA}, cA, false, false, {cA}, 0},
      {"the only entry from another thread, plain", {cA}, MakeRL(6, 1), false, false, {cA}, 0},
      {"the only entry from another thread, kept", {cA}, MakeRL(6, 1), false, true, {cA}, 1},
      {"replace", {cA, cB}, cC, false, false, {cC}, 1},
      {"replace by a selected one", {cA, cB}, cB, false, false, {cB}, 1},
      {"add", {cA}, cB, true, false, {cA, cB}, 1},
      {"toggle off", {cA, cB, cC}, cA, true, false, {cC, cB}, 1},
      {"keep", {cA, cB}, cA, true, true, {cA, cB}, 1},
      {"into an empty selection", {}, cA, false, false, {cA}, 1},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    lcSelection.Clear();
    for (const OzmRL_c &r : c.vBefore)
      lcSelection.Add(r);
    g_nNotified = 0;
    lcSelection.Select(c.cSelect, c.isAdd, c.isKeep);
    EXPECT_EQ(g_nNotified, c.nNotified);
    ASSERT_EQ(lcSelection.GetCount(), (int32_t)c.vAfter.size());
    for (int32_t i = 0; i < lcSelection.GetCount(); ++i) {
      EXPECT_TRUE(lcSelection[i].cOzmRL.IsEqual(c.vAfter[i], false)) << i;
      EXPECT_EQ(lcSelection[i].nTimesSelected, 1u) << i;
      if (c.nNotified) {
        EXPECT_EQ(lcSelection[i].isSettled, 1) << i;
      }
    }
  }
}

TEST_F(OzmRLSelectionStateTest, HashAndCopy)
{
  EXPECT_EQ(lcSelection.Hash(), 234322134u);
  const OzmRL_c cA = MakeRL(5, 1, "x"), cB = MakeRL(5, 2);
  lcSelection.Add(cA);
  lcSelection.Add(cB);
  EXPECT_EQ(lcSelection.Hash(), 234322134u + cA.Hash() * 4324324u + (342432u + 781121u) +
                                    cB.Hash() * 4324324u + (2u * 342432u + 781121u));

  OzmRLSelectionStateGrowingList_c lcOther;
  lcOther.Add(cB);
  lcSelection.CopyTo(&lcOther);
  ASSERT_EQ(lcOther.GetCount(), 2);
  EXPECT_EQ(lcOther.Hash(), lcSelection.Hash());
  lcSelection.Clear();
  EXPECT_EQ(lcSelection.Hash(), 234322134u);
}

// The selection replaces the locator clipboard, threads resolved to the calling thread, and the host gets
// its text while the clipboard reports busy; an empty selection leaves the clipboard alone.
std::vector<std::string> g_vHanded;
bool g_isBusyInCallback = false;

void TakeClipboardText(const char *szText)
{
  g_vHanded.push_back(szText);
  g_isBusyInCallback = OzmRLClipboard_c::IsBusy();
}

TEST_F(OzmRLSelectionStateTest, CopyToClipboardHandsTheResolvedLocatorsToTheHost)
{
  g_vHanded.clear();
  OzmRLClipboard_c::SetHostCallback(&TakeClipboardText);
  OzmRLClipboard_c &rClipboard = OzmRLClipboard_c::Get();
  rClipboard.Clear(0);
  rClipboard.Append(MakeRL(9, 9));

  lcSelection.CopyToClipboard(); // empty: nothing happens
  EXPECT_TRUE(g_vHanded.empty());
  ASSERT_EQ(rClipboard.GetCount(), 1);

  lcSelection.Add(MakeRL(-1, 42, "cName"));
  lcSelection.Add(MakeRL(7, 43));
  lcSelection.CopyToClipboard();
  ASSERT_EQ(rClipboard.GetCount(), 2) << "the old content went";
  EXPECT_EQ(rClipboard[0].oThread, OzmObj_GetCurrentThreadID());
  EXPECT_EQ(rClipboard[0].oObj, 42);
  EXPECT_EQ(rClipboard[1].oThread, 7);
  ASSERT_EQ(g_vHanded.size(), 1u);
  OzmString_c cExpected;
  rClipboard.GetText(&cExpected);
  EXPECT_EQ(g_vHanded[0], cExpected.GetNonNullBuffer());
  EXPECT_NE(g_vHanded[0].find("\n7:43"), std::string::npos) << g_vHanded[0];
  EXPECT_TRUE(g_isBusyInCallback);
  EXPECT_FALSE(OzmRLClipboard_c::IsBusy());
  OzmRLClipboard_c::SetHostCallback(nullptr);
  rClipboard.Clear(0);
}

} // namespace
