// The engine module: counted start and stop with the fixed type ids, and the run-time start and stop.
#include "0_BasicTypes/KavraModule.h"

#include "0_BasicTypes/ConfigObjTypes/OzmConfigGUI.h"
#include "0_BasicTypes/OzmObjStoreTextSeam.h"
#include "0_BasicTypes/OzmProxyThread.h"
#include "0_BasicTypes/OzmIntersection.h"
#include "0_BasicTypes/OzmRootObj.h"
#include "0_BasicTypes/OzmWorkspace.h"
#include "2_OzmVFS/OzmVFSCacheThread.h"
#include "2_OzmVFS/OzmVFSGenericThread.h"
#include "2_SceneObjects/OzmNamedObj.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmECException.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmObjTypeTable.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "common/OzmRegistryDump.h"
#include "common/OzmTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(KavraModuleTest, NestedStartsKeepTheFixedTypeIdsUntilTheLastStop)
{
  KavraModule_c::Start(0, "user", "group");
  KavraModule_c::Start(0, "user", "group");
  EXPECT_EQ(KavraModule_c::GetStartCount(), 2);
  EXPECT_EQ(KavraModule_c::GetBuildNumber(), KAVRA_BUILD_NUMBER);
  EXPECT_EQ(KAVRA_BUILD_NUMBER, 704);
  EXPECT_NE(KavraModule_c::GetIconBitmaps(), nullptr);

  const std::vector<std::string> vNames = OzmTest::EngineTypeNames();
  ASSERT_EQ(vNames.size(), 458u);
  for (uint16_t u = 0; u <= 457; ++u) {
    if (u == 444) continue; // the reserved id: any placeholder
    const OzmObjType_c *pType = OzmObjType_GetObjType(u);
    ASSERT_NE(pType, nullptr) << u;
    EXPECT_EQ(pType->GetName(), vNames[u]) << "id " << u;
  }
  ASSERT_NE(OzmObjType_GetObjType(444), nullptr);
  EXPECT_STREQ(OzmObjType_GetObjType(458)->GetName(), "OzmVMType");

  // The proxy library finds objects by name through this sub-object id.
  const OzmSubObjType_c *pName = OzmObjType_GetSubObjBySubObjID(0x1600004);
  ASSERT_NE(pName, nullptr);
  EXPECT_STREQ(pName->GetInternalName(), "Name");

  KavraModule_c::Stop();
  EXPECT_FALSE(KavraModule_c::IsShuttingDown());
  EXPECT_NE(OzmObjType_GetObjType(352), nullptr) << "one start is still open";
  EXPECT_NE(KavraModule_c::GetIconBitmaps(), nullptr) << "the icons stay while a start is open";
  KavraModule_c::Stop();
  EXPECT_TRUE(KavraModule_c::IsShuttingDown());
  EXPECT_EQ(OzmObjModel_GetRegistry(), nullptr);
  EXPECT_EQ(KavraModule_c::GetIconBitmaps(), nullptr);
}

TEST(KavraModuleTest, RuntimeStartsTheCacheThreadsAndStopsOnce)
{
  KavraModule_c::Start(0, "user", "group");
  Kavra_StartRuntime();
  EXPECT_NE(OzmVFSCacheThread_c::GetThread(0), nullptr);
  EXPECT_NE(OzmVFSCacheThread_c::GetThread(7), nullptr);
  Kavra_StopRuntime();
  EXPECT_EQ(OzmVFSCacheThread_c::GetThread(0), nullptr);
  Kavra_StopRuntime(); // nothing the second time
  KavraModule_c::Stop();
  EXPECT_EQ(OzmObjModel_GetRegistry(), nullptr);
}

// The module start installs the object model's own text reader and writer for scripts and workspaces.
TEST(KavraModuleTest, StartInstallsTheObjectStoreTextReaderAndWriter)
{
  KavraModule_c::Start(0, "user", "group");
  ASSERT_TRUE(OzmObjStoreTextSeam_IsReaderInstalled());
  ASSERT_TRUE(OzmObjStoreTextSeam_IsWriterInstalled());
  OzmGrowingList_tc<int64_t> loNew("new");
  EXPECT_TRUE(OzmObjStoreTextSeam_ParseText(
      nullptr, "// a comment\nCreateObj(\"OzmNamedObject\", \"\", 7000)\n{\n  Name = \"Wells\";\n}\n",
      true, &loNew));
  EXPECT_EQ(loNew.GetCount(), 0) << "a finished parse empties its list";
  OzmObj_c *pObj = OzmObj_GetOzmObjByID(7000);
  ASSERT_NE(pObj, nullptr);
  OzmString_c cText;
  EXPECT_TRUE(OzmObjStoreTextSeam_WriteSubObjects(pObj, &cText));
  EXPECT_NE(std::string(cText.GetNonNullBuffer()).find("\"Wells\""), std::string::npos) << cText.GetNonNullBuffer();
  OzmObj_DeleteOzmObj(pObj, 1);
  KavraModule_c::Stop();
  EXPECT_FALSE(OzmObjStoreTextSeam_IsReaderInstalled());
}

// The start makes the thread's root object; scene objects keep their run-list place through it while
// their subscriptions are dropped and refreshed.
TEST(KavraModuleTest, SceneObjectsUseTheRootObjectsRunList)
{
  KavraModule_c::Start(0, "user", "group");
  ASSERT_NE(OzmRootObj_c::GetInstance(), nullptr);
  OzmObj_c *pObj = OzmObj_Create(nullptr, OzmObjType_FindIDByName("OzmNamedObject", 1));
  ASSERT_NE(pObj, nullptr);
  OzmRootObj_c::AddRunObj(pObj);
  ASSERT_TRUE(OzmRootObj_c::IsRunObj(pObj));
  pObj->DropSubscriptions();
  EXPECT_FALSE(OzmRootObj_c::IsRunObj(pObj));
  pObj->RefreshSubscriptions();
  EXPECT_TRUE(OzmRootObj_c::IsRunObj(pObj));
  OzmObj_DeleteOzmObj(pObj, 1);
  KavraModule_c::Stop();
  EXPECT_EQ(OzmRootObj_c::GetInstance(), nullptr);
}

int64_t g_nTestMs = 0;
int64_t TestMilliseconds()
{
  return g_nTestMs;
}
int64_t TestTicks()
{
  return g_nTestMs * 1000; // microseconds
}
int64_t TestFrequency()
{
  return 1000000;
}

// Each frame of the workspace advances the user-interface configuration's animation clock and flushes the
// controller events held back until then.
TEST(KavraModuleTest, FramesAdvanceTheAnimationClockAndFlushHeldBackEvents)
{
  KavraModule_c::Start(0, "user", "group");
  OzmWorkspaceClock_s oClock;
  oClock.pfnGetMilliseconds = &TestMilliseconds;
  oClock.pfnGetPerformanceCounter = &TestTicks;
  oClock.pfnGetPerformanceFrequency = &TestFrequency;
  OzmWorkspace_SetClock(oClock);
  OzmQueuedEvents_SetClock(&TestMilliseconds);
  OzmQueuedEvents_Enable();
  auto Create = [](const char *szType) { return OzmObj_Create(nullptr, OzmObjType_FindIDByName(szType, 0)); };
  auto *pWorkspace = static_cast<OzmWorkspace_c *>(Create("OzmWorkspace"));
  auto *pGUI = static_cast<OzmConfigGUI_c *>(Create("OzmConfigGUI"));
  ASSERT_NE(pWorkspace, nullptr);
  ASSERT_NE(pGUI, nullptr);
  pGUI->cSettings.rAnimSpeed = 2.0f;
  OzmObj_c *pTarget = Create("OzmNamedObject");
  OzmEC_c *pEvent = OzmECException_c::Create("e", -1);

  g_nTestMs = 1000;
  EXPECT_FALSE(OzmQueuedEvents_Throttle(pTarget, 5, pEvent, 10));
  EXPECT_TRUE(OzmQueuedEvents_Throttle(pTarget, 5, pEvent, 10)) << "held back";
  g_nTestMs = 1010;
  pWorkspace->RunFrameStep();
  EXPECT_EQ(pWorkspace->GetFramesRun(), 1);
  EXPECT_NEAR(pGUI->rAnimationPhase, 0.1f, 1e-5f) << "speed x 6 / 120 per frame";
  EXPECT_EQ(OzmQueuedEvents_GetCount(), 0) << "the due copy went with the frame";

  g_nTestMs = 1110;
  pWorkspace->RunFrameStep();
  EXPECT_EQ(pWorkspace->GetFramesRun(), 12) << "12 frames are due after 100 ms";
  EXPECT_NEAR(pGUI->rAnimationPhase, 1.2f, 1e-4f);

  OzmQueuedEvents_DisableAndClear();
  OzmQueuedEvents_SetClock(nullptr);
  OzmWorkspace_SetClock(OzmWorkspaceClock_s());
  for (OzmObj_c *p : {(OzmObj_c *)pEvent, pTarget, (OzmObj_c *)pGUI, (OzmObj_c *)pWorkspace})
    OzmObj_DeleteOzmObj(p, 1);
  KavraModule_c::Stop();
}

} // namespace

// Everything the engine registers up to the VM types: names, bases, categories, members, events.
TEST(KavraModuleTest, EngineRegistryMatchesGoldenDump)
{
  KavraModule_c::Start(0, "user", "group");
  OzmTest::ExpectRegistryMatchesGolden("registry/EngineStartup.txt");
  KavraModule_c::Stop();
}

// The volume hit of an intersection: its members lie on the engine's record, in their published order. The
// volume box member at the record's start is the volume box module's to register.
TEST(KavraModuleTest, VolumeIntersectionMembersLieOnTheRecord)
{
  KavraModule_c::Start(0, "user", "group");
  typedef OzmVolumeIntersection_s V;
  const struct
  {
    const char *szName;
    size_t nOffset;
    const char *szValueType;
  } aMembers[] = {
      {"VoxelPosition0", offsetof(V, rVoxelPosition), "R32"},
      {"VoxelPosition5", offsetof(V, rVoxelPosition) + 5 * sizeof(float), "R32"},
      {"VoxelPos3D", offsetof(V, cVoxelPos3D), "R32x3"},
      {"Normal", offsetof(V, cNormal), "R32x3"},
      {"LOD", offsetof(V, iLOD), "I32"},
      {"VoxelFormat", offsetof(V, eVoxelFormat), "OzmVCVoxelFormat"},
      {"Value", offsetof(V, rValue), "R32"},
      {"ReadoutType", offsetof(V, eReadoutType), "OzmReadoutType"},
  };
  const OzmObjType_c *pType = OzmObjType_GetObjType(OzmObjType_FindIDByName("OzmVolumeIntersection", 0));
  ASSERT_NE(pType, nullptr);
  EXPECT_EQ(pType->GetObjectSize(), sizeof(V));
  EXPECT_EQ(pType->GetPropertyCount(), 12);
  for (const auto &r : aMembers) {
    SCOPED_TRACE(r.szName);
    const Ozm::KavraLib::IPropertyDescriptor *pMember = pType->FindProperty(r.szName);
    ASSERT_NE(pMember, nullptr);
    EXPECT_EQ(pMember->GetOffset(), (int64_t)r.nOffset);
    EXPECT_STREQ(pMember->GetObjectType()->GetName(), r.szValueType);
  }
  EXPECT_EQ(pType->GetProperty(0), pType->FindProperty("VoxelPosition0"));
  KavraModule_c::Stop();
}

// Every type's objects hold what its members say they hold. An object is made by the "Alloc" handler that
// its type inherits (the class of the nearest type that installed one); a type registered below a base must
// lay the base's members out where the base does. So no inherited member may lie outside the made object or
// on one of the type's own members: reading a value into it would write over them.
TEST(KavraModuleTest, InheritedMembersLieInsideTheMadeObjectAndApartFromOwnMembers)
{
  KavraModule_c::Start(0, "user", "group");
  const uint16_t uAlloc = OzmECAlloc_c::GetEventType();
  // The size of what the type's "Alloc" handler makes; a value type's own size.
  auto MadeSize = [uAlloc](const OzmObjType_c *pType) -> int64_t {
    const OzmObjEventHandler_t pAlloc = OzmObjType_GetEventHandler(pType->GetTypeID(), uAlloc);
    if (!pAlloc) return pType->GetObjectSize();
    const OzmObjType_c *pMaker = pType;
    while (const OzmObjType_c *pBase = OzmObjType_GetObjType(pMaker->GetBaseTypeID())) {
      if (pBase == pMaker || OzmObjType_GetEventHandler(pBase->GetTypeID(), uAlloc) != pAlloc) break;
      pMaker = pBase;
    }
    return pMaker->GetObjectSize();
  };
  auto Extent = [](const OzmSubObjType_c *p) -> int64_t {
    const OzmObjType_c *pValue = OzmObjType_GetObjType(p->GetTypeID());
    const int64_t nSize = pValue ? (int64_t)pValue->GetObjectSize() : 0;
    return nSize > 0 ? nSize : 1; // kinds registered without a size occupy their offset at least
  };
  // None known: the explorer's two-way contexts, once stand-ins whose "Alloc" made a plain OzmEC_c, are
  // real classes now.
  const std::set<std::string> lKnown = {};
  std::set<std::string> lFound;
  for (int32_t i = 0; i < OzmObjType_GetCount(); ++i) {
    const OzmObjType_c *pType = OzmObjType_GetObjType((uint16_t)i);
    if (!pType || pType->GetBaseTypeID() == pType->GetTypeID()) continue;
    const OzmObjType_c *pBase = OzmObjType_GetObjType(pType->GetBaseTypeID());
    if (!pBase) continue;
    const int64_t nSize = MadeSize(pType);
    const int32_t nInherited = std::min(pBase->GetSubObjCount(), pType->GetSubObjCount());
    std::ostringstream o;
    for (int32_t m = 0; m < nInherited; ++m) {
      const OzmSubObjType_c *pMember = pType->GetSubObj(m);
      const int64_t nBegin = pMember->GetOffset(), nEnd = nBegin + Extent(pMember);
      if (nSize > 0 && (nBegin < 0 || nEnd > nSize))
        o << " inherited " << pMember->GetInternalName() << " [" << nBegin << "," << nEnd
          << ") outside the made object of " << nSize << " bytes;";
      for (int32_t k = nInherited; k < pType->GetSubObjCount(); ++k) {
        const OzmSubObjType_c *pOwn = pType->GetSubObj(k);
        const int64_t nOwnBegin = pOwn->GetOffset(), nOwnEnd = nOwnBegin + Extent(pOwn);
        if (nBegin < nOwnEnd && nOwnBegin < nEnd)
          o << " inherited " << pMember->GetInternalName() << " [" << nBegin << "," << nEnd << ") on own "
            << pOwn->GetInternalName() << " [" << nOwnBegin << "," << nOwnEnd << ");";
      }
    }
    if (o.str().empty()) continue;
    lFound.insert(pType->GetName());
    if (!lKnown.count(pType->GetName())) ADD_FAILURE() << i << " " << pType->GetName() << ":" << o.str();
  }
  EXPECT_EQ(lFound, lKnown);
  KavraModule_c::Stop();
}

namespace {

// An engine thread that makes a named object as soon as it runs, and keeps it until it stops.
std::atomic<int64_t> g_nHeldObjID{-1};
std::atomic<int32_t> g_nHeldDeletions{0};
std::atomic<int32_t> g_nHeldDeletionsWithoutType{0};

class HolderThread_c : public OzmVFSGenericThread_c
{
public:
  using OzmVFSGenericThread_c::OzmVFSGenericThread_c;
  void OnThreadStart() override
  {
    OzmVFSGenericThread_c::OnThreadStart();
    if (OzmObj_c *p = OzmObj_Create(nullptr, OzmNamedObj_GetTypeID())) g_nHeldObjID = p->GetOzmObjID();
  }
};

void RecordHeldDeletion(int64_t nObjID)
{
  if (nObjID != g_nHeldObjID.load()) return;
  ++g_nHeldDeletions;
  if (!OzmNamedObj_GetTypeID()) ++g_nHeldDeletionsWithoutType;
}

} // namespace

// The stop ends every engine thread but the main thread while the engine types are still registered: the
// objects those threads hold go with them, none outlives its type.
TEST(KavraModuleTest, StopEndsTheOtherEngineThreadsWhileTheirObjectsTypesExist)
{
  KavraModule_c::Start(0, "user", "group");
  g_nHeldObjID = -1;
  g_nHeldDeletions = 0;
  g_nHeldDeletionsWithoutType = 0;
  OzmVFSThreadContext oContext("KavraModuleTest holder");
  ASSERT_TRUE((new HolderThread_c(&oContext, 4711))->Start());
  ASSERT_TRUE(OzmVFSThread_c::WaitUntilRunning(&oContext));
  ASSERT_NE(g_nHeldObjID.load(), -1) << "made in the thread's start";
  const OzmObjDeletedCallback_t pOld = OzmObj_SetObjDeletedCallback(&RecordHeldDeletion);

  KavraModule_c::Stop();
  oContext.Join();
  OzmObj_SetObjDeletedCallback(pOld);
  EXPECT_EQ(g_nHeldDeletions.load(), 1);
  EXPECT_EQ(g_nHeldDeletionsWithoutType.load(), 0);
}
