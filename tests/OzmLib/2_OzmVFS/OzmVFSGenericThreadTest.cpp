// Generic and main threads: the per-thread state a generic thread builds and tears down around its life, the
// object layer's hooks in their order, message handling (ping, local object records, event text), the
// release of queued events, and the adoption and release of the main thread.

#include "2_OzmVFS/OzmVFSGenericThread.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "2_OzmVFS/OzmBootConfig.h"
#include "2_OzmVFS/OzmVFSMainThread.h"
#include "2_OzmVFS/OzmVFSPacket.h"
#include "2_OzmVFS/OzmVFSThreadManager.h"
#include "2_OzmVFS/OzmWorkgroupInfo.h"
#include "3_Collections/OzmBLOBData.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjThreadHooks.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmObjTypeTable.h"
#include "OzmVFSTestThreads.h"
#include "common/OzmTestSupport.h"

using namespace OzmVFSTest;

namespace {

constexpr int64_t c_nThreadObjID = 2000001;

// What the hooks saw, in order, from whichever thread ran them.
struct Journal_s
{
  std::mutex oMutex;
  std::vector<std::string> vEvents;
  std::vector<std::string> vTexts;
  std::vector<uint64_t> vRecords; // second 8 bytes of each local object record

  void Add(const std::string &s)
  {
    std::lock_guard<std::mutex> oLock(oMutex);
    vEvents.push_back(s);
  }
  std::vector<std::string> Events()
  {
    std::lock_guard<std::mutex> oLock(oMutex);
    return vEvents;
  }
};
Journal_s *g_pJournal = nullptr;

uint16_t PlainType()
{
  return OzmObjType_GetIDByName("OzmObj", 0);
}

// The object layer's tables, with stand-ins for the workgroup objects and the thread inbox: a workgroup
// object (id 1000001) with a thread object below it, made in the calling thread's table.
OzmVFSGenericThreadHooks_s MakeHooks()
{
  OzmVFSGenericThreadHooks_s oHooks{};
  OzmObjThreadHooks_FillTables(&oHooks);
  oHooks.pfnCreateRelayTable = [] {
    g_pJournal->Add(std::string("relay+ table=") + (OzmObj_HasObjTable() ? "1" : "0") +
                    " info=" + (OzmWorkgroupInfo_Get() ? "1" : "0"));
  };
  oHooks.pfnReleaseRelayTable = [] {
    g_pJournal->Add(std::string("relay- workgroup=") +
                    (OzmObj_GetOzmObjByID(kOzmVFSGenericThread_WorkgroupObjID) ? "1" : "0") +
                    " info=" + (OzmWorkgroupInfo_Get() ? "1" : "0"));
  };
  oHooks.pfnRefreshWorkgroupObjects = [] {
    g_pJournal->Add("refresh");
    if (OzmObj_GetOzmObjByID(kOzmVFSGenericThread_WorkgroupObjID)) return;
    OzmObj_c *pWorkgroup =
        OzmObj_Create(nullptr, PlainType(), {.nObjectID = kOzmVFSGenericThread_WorkgroupObjID});
    OzmObj_Create(pWorkgroup, PlainType(), {.nObjectID = c_nThreadObjID});
  };
  oHooks.pfnFindThreadObject = [](uint64_t) -> OzmObj_c * {
    g_pJournal->Add("find");
    return OzmObj_GetOzmObjByID(c_nThreadObjID);
  };
  oHooks.pfnCreateInbox = [](OzmVFSGenericThread_c *pThread, OzmObj_c *pThreadObj) -> OzmObj_c * {
    g_pJournal->Add(std::string("inbox ") + pThread->GetName());
    return OzmObj_Create(pThreadObj, PlainType(), {.nObjectID = kOzmVFSGenericThread_InboxObjID});
  };
  oHooks.pfnQueueText = [](OzmObj_c *pInbox, const char *szText, uint32_t uLength) {
    std::lock_guard<std::mutex> oLock(g_pJournal->oMutex);
    g_pJournal->vTexts.push_back(std::string(szText) + (pInbox->GetOzmObjID() == 1000004 ? "" : "?") + "/" +
                                 std::to_string(uLength));
  };
  oHooks.pfnTakeLocalObject = [](const uint8_t *pRecord, uint32_t uLength) {
    std::lock_guard<std::mutex> oLock(g_pJournal->oMutex);
    uint64_t u = 0;
    if (uLength >= 16) memcpy(&u, pRecord + 8, 8);
    g_pJournal->vRecords.push_back(u);
  };
  return oHooks;
}
const OzmVFSGenericThreadHooks_s c_oHooks = MakeHooks();

class OzmVFSGenericThreadTest : public testing::Test
{
protected:
  void SetUp() override
  {
    OzmObjModel_Init();
    g_pJournal = &oJournal;
  }
  void TearDown() override
  {
    OzmVFSMainThread_c::Release();
    OzmVFSThreadManager_c::Get().StopThreadsAtLevel(0);
    EXPECT_TRUE(WaitFor([] { return OzmVFSGenericThread_c::GetLiveCount() == 0; }));
    OzmVFSGenericThread_RequireHooks(false);
    OzmVFSGenericThread_SetHooks(nullptr);
    OzmVFS_SetCommThread(nullptr);
    g_pJournal = nullptr;
    OzmObjTypeTable_DeInit();
  }

  // A started generic thread on a context that the test keeps.
  OzmVFSGenericThread_c *StartGeneric(OzmVFSThreadContext &rContext, uint64_t uThreadID = 0)
  {
    OzmVFSGenericThread_c *pThread = new OzmVFSGenericThread_c(&rContext, uThreadID);
    EXPECT_TRUE(pThread->Start());
    EXPECT_TRUE(OzmVFSThread_c::WaitUntilRunning(&rContext));
    return pThread;
  }
  static void StopAndJoin(OzmVFSGenericThread_c *pThread, OzmVFSThreadContext &rContext)
  {
    OzmVFSThreadManager_c &rRegistry = OzmVFSThreadManager_c::Get();
    {
      OzmScopedLock oLock(rRegistry.GetMutex(), __FILE__, __LINE__);
      rRegistry.RequestThreadStop(pThread);
    }
    EXPECT_TRUE(rContext.Join());
  }

  Journal_s oJournal;
};

// The boot file with one line, or none for an empty line.
void WriteBootFile(const std::string &sLine)
{
  const std::string sPath = OzmTest::WorkFolder() + "/Kavra3Boot.cfg";
  if (sLine.empty())
    remove(sPath.c_str());
  else
    OzmTest::WriteFile(sPath, sLine + "\n");
}

OzmBLOBData_c *NewPayload(const void *pBytes, uint64_t nSize)
{
  OzmBLOBData_c *pBlock = new OzmBLOBData_c("OzmVFSGenericThreadTest::NewPayload", 1, nSize + 1);
  uint8_t *pBuffer = static_cast<uint8_t *>(pBlock->LockBuffer());
  memcpy(pBuffer, pBytes, nSize);
  pBuffer[nSize] = 0;
  pBlock->SetSize((int64_t)nSize);
  pBlock->UnlockBuffer();
  return pBlock;
}

} // namespace

TEST_F(OzmVFSGenericThreadTest, StartBuildsThePerThreadStateInOrderAndStopTearsItDown)
{
  OzmVFSGenericThread_SetHooks(&c_oHooks);
  const int32_t nLiveBefore = OzmVFSGenericThread_c::GetLiveCount();
  OzmVFSThreadContext oContext("OzmVFSGenericThreadTest");
  OzmVFSGenericThread_c *pThread = StartGeneric(oContext, 4711);
  EXPECT_EQ(OzmVFSGenericThread_c::GetLiveCount(), nLiveBefore + 1);
  {
    OzmVFSThreadManager_c &rRegistry = OzmVFSThreadManager_c::Get();
    OzmScopedLock oLock(rRegistry.GetMutex(), __FILE__, __LINE__);
    EXPECT_EQ(rRegistry.FindThread(4711), pThread);
  }
  // Made on the thread, in its own table: the inbox and the spare object hang below the thread object.
  ASSERT_NE(pThread->GetInboxObject(), nullptr);
  ASSERT_NE(pThread->GetSpareObject(), nullptr);
  EXPECT_EQ(pThread->GetInboxObject()->GetOzmObjID(), kOzmVFSGenericThread_InboxObjID);
  EXPECT_EQ(pThread->GetSpareObject()->GetOzmObjID(), kOzmVFSGenericThread_SpareObjID);
  EXPECT_EQ(pThread->GetSpareObject()->GetParentObj(), pThread->GetInboxObject()->GetParentObj());
  EXPECT_EQ(pThread->GetSpareObject()->GetParentObj()->GetOzmObjID(), c_nThreadObjID);
  EXPECT_FALSE(OzmObj_HasObjTable()) << "the test's thread has no table of its own";

  // A topology change refreshes the workgroup objects on the thread's next message pass.
  auto nRefreshes = [&] {
    const std::vector<std::string> v = oJournal.Events();
    return std::count(v.begin(), v.end(), std::string("refresh"));
  };
  OzmVFSThreadManager_c::Get().RequestTopologyRefresh(nullptr);
  OzmVFSThreadManager_c::Get().PostMessage(NewMessage(pThread->GetThreadID()), true, nullptr);
  EXPECT_TRUE(WaitFor([&] { return nRefreshes() == 2; }));

  StopAndJoin(pThread, oContext);
  // The object goes right after the thread ended.
  EXPECT_TRUE(WaitFor([&] { return OzmVFSGenericThread_c::GetLiveCount() == nLiveBefore; }));
  EXPECT_EQ(oJournal.Events(),
            (std::vector<std::string>{"relay+ table=1 info=1", "refresh", "find", "inbox VFS thread", "refresh",
                                      "relay- workgroup=0 info=1"}));
}

TEST_F(OzmVFSGenericThreadTest, WithoutHooksAThreadStillRunsAndDrainsItsMessages)
{
  OzmVFSThreadContext oContext("OzmVFSGenericThreadTest");
  OzmVFSGenericThread_c *pThread = StartGeneric(oContext);
  EXPECT_EQ(pThread->GetInboxObject(), nullptr);
  const int64_t nAlive = g_nWrappersAlive;
  for (int i = 0; i < 3; ++i)
    OzmVFSThreadManager_c::Get().PostMessage(NewMessage(pThread->GetThreadID()), true, nullptr);
  EXPECT_TRUE(WaitFor([&] { return g_nWrappersAlive == nAlive; })) << "handled and released";
  StopAndJoin(pThread, oContext);
  EXPECT_TRUE(oJournal.Events().empty());
}

TEST_F(OzmVFSGenericThreadTest, PingsAreAnsweredAndPayloadsGoToTheRelayOrTheInbox)
{
  OzmVFSGenericThread_SetHooks(&c_oHooks);
  // A stand-in communication thread that keeps the headers it gets.
  OzmVFSThreadContext oCommContext("OzmVFSGenericThreadTest::Comm");
  Probe_s oCommProbe;
  std::mutex oPongMutex;
  std::vector<OzmVFSPacket> vPongs;
  oCommProbe.fnHandle = [&](OzmVFSPacketWrapper_c *pMessage) {
    {
      std::lock_guard<std::mutex> oLock(oPongMutex);
      vPongs.push_back(pMessage->_oHeader);
    }
    pMessage->Release();
  };
  TestThread_c *pComm = StartThread(oCommContext, oCommProbe);
  OzmVFS_SetCommThread(pComm);

  OzmVFSThreadContext oContext("OzmVFSGenericThreadTest");
  OzmVFSGenericThread_c *pThread = StartGeneric(oContext, 9001);

  OzmVFSPacketWrapper_c *pPing = NewMessage(9001, 0);
  pPing->_oHeader._uSubType = eOzmVFSSubType_PingRequest;
  pPing->_oHeader._nOzmAppID = 555;
  pPing->_oHeader._nResultOzmAppID = 556;
  pPing->_oHeader._nResultOzmThreadID = 557;
  pPing->_oHeader._nArg0 = 123456;
  OzmVFSThreadManager_c::Get().PostMessage(pPing, true, nullptr);

  const uint64_t aRecord[2] = {kOzmVFSGenericThread_LocalObjectMarker, 0xABCDEF};
  const char szText[] = "OzmECSomething { }";
  struct Case_s
  {
    const char *szName;
    const void *pBytes;
    uint64_t nSize;
  } const lCases[] = {
      {"local object record", aRecord, sizeof(aRecord)},
      {"event text", szText, strlen(szText)},
      {"empty payload", "", 0},
  };
  for (const Case_s &c : lCases) {
    SCOPED_TRACE(c.szName);
    OzmBLOBData_c *pPayload = NewPayload(c.pBytes, c.nSize);
    EXPECT_TRUE(OzmVFS_SendMessage(9001, 0, pPayload, nullptr));
    pPayload->Release();
  }

  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard<std::mutex> oLock(oPongMutex);
    std::lock_guard<std::mutex> oJournalLock(oJournal.oMutex);
    return vPongs.size() == 1 && oJournal.vRecords.size() == 1 && oJournal.vTexts.size() == 1;
  }));
  StopAndJoin(pThread, oContext);
  {
    OzmVFSThreadManager_c &rRegistry = OzmVFSThreadManager_c::Get();
    OzmScopedLock oLock(rRegistry.GetMutex(), __FILE__, __LINE__);
    rRegistry.RequestThreadStop(pComm);
  }
  EXPECT_TRUE(oCommContext.Join());

  const OzmVFSPacket &rPong = vPongs[0];
  EXPECT_EQ(rPong._uPacketType, eOzmVFSPacket_System);
  EXPECT_EQ(rPong._uSubType, eOzmVFSSubType_PingAnswer);
  EXPECT_EQ(rPong._nTargetOzmAppID, 555);
  EXPECT_EQ(rPong._nTargetOzmThreadID, 100);
  EXPECT_EQ(rPong._nTargetOzmObjID, 0);
  EXPECT_EQ(rPong._nResultOzmAppID, 0);
  EXPECT_EQ(rPong._nResultOzmThreadID, 0);
  EXPECT_EQ(rPong._nArg0, 123456);
  EXPECT_EQ(oJournal.vRecords, std::vector<uint64_t>{0xABCDEF});
  EXPECT_EQ(oJournal.vTexts,
            std::vector<std::string>{std::string(szText) + "/" + std::to_string(sizeof(szText))});
}

TEST_F(OzmVFSGenericThreadTest, MainThreadIsAdoptedWithItsIdAndReleasedWithEveryOtherThread)
{
  OzmVFSGenericThread_SetHooks(&c_oHooks);
  struct Case_s
  {
    const char *szMainThreadID; // null: absent
    uint64_t uExpected;         // 0: random
  } const lCases[] = {{nullptr, 0}, {"0", 0}, {"77", 77}};
  uint64_t uPreviousRandom = 0;
  for (const Case_s &c : lCases) {
    SCOPED_TRACE(c.szMainThreadID ? c.szMainThreadID : "absent");
    WriteBootFile(c.szMainThreadID ? std::string("Kavra_MainThreadID = ") + c.szMainThreadID : "");
    OzmBootConfig_Load();

    OzmVFSMainThread_c *pMain = OzmVFSMainThread_c::Adopt();
    ASSERT_EQ(OzmVFSMainThread_c::Get(), pMain);
    if (c.uExpected) {
      EXPECT_EQ(pMain->GetThreadID(), c.uExpected);
    } else {
      EXPECT_NE(pMain->GetThreadID(), 0u);
      EXPECT_NE(pMain->GetThreadID(), uPreviousRandom);
      uPreviousRandom = pMain->GetThreadID();
    }
    EXPECT_STREQ(pMain->GetName(), "Main thread");
    EXPECT_EQ(pMain->GetStopLevel(), 0);
    EXPECT_EQ(OzmVFSThreadManager_c::Get().FindCurrentThread(), pMain) << "the calling thread is adopted";
    EXPECT_EQ(OzmObj_GetMainThreadID(), (int64_t)pMain->GetThreadID());
    EXPECT_EQ(OzmObj_IsInMainThread(), 1);
    ASSERT_NE(pMain->GetInboxObject(), nullptr) << "the generic start ran here";
    EXPECT_EQ(OzmObj_GetOzmObjByID(kOzmVFSGenericThread_InboxObjID), pMain->GetInboxObject());

    // Queued events (children of the inbox object) are dropped without running.
    for (int i = 0; i < 3; ++i)
      OzmObj_Create(pMain->GetInboxObject(), PlainType());
    pMain->ReleasePendingEvents();
    EXPECT_EQ(pMain->GetInboxObject()->GetChildCount(), 0);

    // Another generic thread is still running when the main thread goes: the release stops it.
    OzmVFSThreadContext oContext("OzmVFSGenericThreadTest");
    StartGeneric(oContext);
    OzmVFSMainThread_c::Release();
    EXPECT_TRUE(oContext.Join());
    EXPECT_EQ(OzmVFSMainThread_c::Get(), nullptr);
    EXPECT_EQ(OzmVFSThreadManager_c::Get().FindCurrentThread(), nullptr);
    EXPECT_EQ(OzmVFSThreadManager_c::Get().CountThreadsAtLevel(0), 0);
    EXPECT_FALSE(OzmObj_HasObjTable());
    EXPECT_EQ(OzmWorkgroupInfo_Get(), nullptr);
  }
}

// Once the foundation requires the object layer's table, a missing entry is fatal: at the requirement and at
// any later install, which leaves the installed table as it was. Without the requirement a partial table
// (or none) is taken as it is.
TEST_F(OzmVFSGenericThreadTest, ARequiredTableMustBeComplete)
{
  OzmVFSGenericThreadHooks_s oFull = c_oHooks;
  oFull.pfnFlushInbox = [](int32_t) {};
  oFull.pfnGetAppText = [](int64_t, OzmString_c &) { return false; };
  ASSERT_TRUE(OzmVFSGenericThread_IsComplete(oFull));
  EXPECT_FALSE(OzmVFSGenericThread_IsComplete(c_oHooks));

  OzmVFSGenericThread_SetHooks(&c_oHooks);
  EXPECT_THROW(OzmVFSGenericThread_RequireHooks(true), Ozm::KavraLib::FatalException);
  OzmVFSGenericThread_SetHooks(&oFull);
  OzmVFSGenericThread_RequireHooks(true);

  OzmVFSGenericThreadHooks_s oNoTable = oFull, oNoAppText = oFull, oNoFlush = oFull;
  oNoTable.pfnCreateObjectTable = nullptr;
  oNoAppText.pfnGetAppText = nullptr;
  oNoFlush.pfnFlushInbox = nullptr;
  struct Case_s
  {
    const char *szName;
    const OzmVFSGenericThreadHooks_s *pHooks;
  } const lCases[] = {
      {"none", nullptr},
      {"no object table", &oNoTable},
      {"no application text", &oNoAppText},
      {"no inbox flush", &oNoFlush},
  };
  for (const Case_s &c : lCases) {
    SCOPED_TRACE(c.szName);
    EXPECT_THROW(OzmVFSGenericThread_SetHooks(c.pHooks), Ozm::KavraLib::FatalException);
    EXPECT_EQ(OzmVFSGenericThread_GetHooks().pfnCreateObjectTable, oFull.pfnCreateObjectTable);
    EXPECT_EQ(OzmVFSGenericThread_GetHooks().pfnGetAppText, oFull.pfnGetAppText);
    EXPECT_EQ(OzmVFSGenericThread_GetHooks().pfnFlushInbox, oFull.pfnFlushInbox);
  }

  OzmVFSGenericThread_RequireHooks(false);
  OzmVFSGenericThread_SetHooks(&oNoTable);
  EXPECT_EQ(OzmVFSGenericThread_GetHooks().pfnCreateObjectTable, nullptr);
}
