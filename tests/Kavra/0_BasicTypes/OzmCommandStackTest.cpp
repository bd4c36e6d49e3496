// The command history: its description, the unsaved-changes question and mark-saved, the menu-change
// listeners (counted pairs, removal by moving the last one, the bounded table) and the deferred refresh.
#include "0_BasicTypes/OzmCommandStack.h"

#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmCommandObj.h"
#include "0_BasicTypes/OzmWorkspace.h"
#include "2_SceneObjects/OzmNamedObj.h"
#include "2_SceneObjects/OzmSceneObjInfo.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "5_ProxyInterface/OzmFatalException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<intptr_t> &Calls()
{
  static std::vector<intptr_t> s_v;
  return s_v;
}
void Listen(void *pContext)
{
  Calls().push_back((intptr_t)pContext);
}
void ListenToo(void *pContext)
{
  Calls().push_back(1000 + (intptr_t)pContext);
}

class OzmCommandStackTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    Calls().clear();
    KavraModule_c::Start(0x80, "user", "group");
    m_pWorkspace = OzmObj_Create(nullptr, OzmObjType_FindIDByName("OzmWorkspace", 0));
    m_pStack = OzmObj_Create(m_pWorkspace, OzmCommandStack_c::GetObjTypeID());
  }
  void TearDown() override
  {
    while (OzmCommandStack_GetListenerCount() > 0) {
      // Leave the process-wide table empty for the next test.
      OzmCommandStack_RemoveNotifyMenuChange(&Listen, (void *)1);
    }
    OzmObj_DeleteOzmObj(m_pWorkspace, 1);
    KavraModule_c::Stop();
  }
  OzmCommand_c *AddCommand()
  {
    return static_cast<OzmCommand_c *>(OzmObj_Create(m_pStack, OzmCommand_c::GetObjTypeID()));
  }

  OzmObj_c *m_pWorkspace = nullptr;
  OzmObj_c *m_pStack = nullptr;
};

TEST_F(OzmCommandStackTest, DescribesItsCommandsAndIsTheCurrentHistory)
{
  EXPECT_EQ(OzmCommandStack_c::GetObjTypeID(), 448);
  EXPECT_EQ(OzmCommandStack_c::GetCurrent(), m_pStack);
  auto Text = [&] {
    OzmECGetSceneObjInfo_c o;
    OzmObj_TriggerEvent(m_pStack, OzmSceneObj_GetSceneObjInfoEventID(), &o, 0);
    return std::string(o.cText.GetNonNullBuffer());
  };
  EXPECT_EQ(Text(), "Command history (empty)");
  AddCommand();
  EXPECT_EQ(Text(), "Command history (1 command)");
  AddCommand();
  OzmObj_Create(m_pStack, OzmNamedObj_GetTypeID());
  EXPECT_EQ(Text(), "Command history (2 commands)");
}

TEST_F(OzmCommandStackTest, ExecutedCommandsAreUnsavedUntilMarkedSaved)
{
  OzmCommand_c *p = AddCommand();
  EXPECT_EQ(OzmCommandStack_HasUnsavedChanges(), 0) << "a new command is no change";
  p->isExecuted = 1;
  EXPECT_EQ(OzmCommandStack_HasUnsavedChanges(), 1);
  OzmCommandStack_AddNotifyMenuChange(&Listen, (void *)1);
  OzmCommandStack_MarkSaved();
  EXPECT_EQ(OzmCommandStack_HasUnsavedChanges(), 0);
  EXPECT_EQ(Calls().size(), 1u) << "mark saved notifies menu change";
  static_cast<OzmWorkspace_c *>(m_pWorkspace)->isEmpty = 1;
  p->isEnabled = 0;
  EXPECT_EQ(OzmCommandStack_HasUnsavedChanges(), 0) << "the empty workspace has none";
}

TEST_F(OzmCommandStackTest, ListenersAreCountedPairsInTableOrder)
{
  OzmCommandStack_AddNotifyMenuChange(&Listen, (void *)1);
  OzmCommandStack_AddNotifyMenuChange(&Listen, (void *)1);
  OzmCommandStack_RemoveNotifyMenuChange(&Listen, (void *)1);
  EXPECT_EQ(OzmCommandStack_GetListenerCount(), 1) << "added twice, removed once";
  OzmCommandStack_AddNotifyMenuChange(&ListenToo, (void *)2);
  OzmCommandStack_AddNotifyMenuChange(&ListenToo, (void *)3);
  OzmCommandStack_RemoveNotifyMenuChange(&Listen, (void *)1); // the third moves into the first place
  OzmCommandStack_NotifyMenuChange();
  EXPECT_EQ(Calls(), (std::vector<intptr_t>{1003, 1002}));
  OzmCommandStack_RemoveNotifyMenuChange(&ListenToo, (void *)2);
  OzmCommandStack_RemoveNotifyMenuChange(&ListenToo, (void *)3);
  EXPECT_EQ(OzmCommandStack_GetListenerCount(), 0);

  Calls().clear();
  OzmCommandStack_AddNotifyMenuChange(&Listen, (void *)1);
  OzmCommandStack_RequestDeferredMenuRefresh();
  OzmCommandStack_RequestDeferredMenuRefresh();
  OzmCommandStack_FlushDeferredMenuRefreshUnless(1);
  EXPECT_TRUE(Calls().empty());
  OzmCommandStack_FlushDeferredMenuRefresh();
  OzmCommandStack_FlushDeferredMenuRefresh();
  EXPECT_EQ(Calls().size(), 1u);
}

// A 65th listener used to be written past the table.
TEST_F(OzmCommandStackTest, TheListenerTableIsBounded)
{
  for (intptr_t i = 0; i < OZMCOMMANDSTACK_MAX_LISTENERS; ++i)
    ASSERT_TRUE(OzmCommandStack_AddNotifyMenuChange(&ListenToo, (void *)i));
  OzmObj_ClearErrorMessage();
  EXPECT_FALSE(OzmCommandStack_AddNotifyMenuChange(&ListenToo, (void *)99));
  ASSERT_NE(OzmObj_GetErrorMessage(), nullptr);
  EXPECT_NE(std::string(OzmObj_GetErrorMessage()).find("is full"), std::string::npos);
  EXPECT_EQ(OzmCommandStack_GetListenerCount(), OZMCOMMANDSTACK_MAX_LISTENERS);
  EXPECT_TRUE(OzmCommandStack_AddNotifyMenuChange(&ListenToo, (void *)5)) << "a known pair still counts";
  OzmCommandStack_RemoveNotifyMenuChange(&ListenToo, (void *)5);
  OzmCommandStack_NotifyMenuChange();
  EXPECT_EQ(Calls().size(), (size_t)OZMCOMMANDSTACK_MAX_LISTENERS);
  for (intptr_t i = 0; i < OZMCOMMANDSTACK_MAX_LISTENERS; ++i)
    OzmCommandStack_RemoveNotifyMenuChange(&ListenToo, (void *)i);
}

TEST_F(OzmCommandStackTest, RemovingAnUnknownListenerIsFatal)
{
  EXPECT_THROW(OzmCommandStack_RemoveNotifyMenuChange(&Listen, (void *)77), Ozm::KavraLib::FatalException);
}

} // namespace
