#include "OzmFoundation.h"

#include <atomic>
#include <memory>

#include "2_Misc/OzmAlias.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmLogStream.h"
#include "2_Misc/OzmMemRecycler.h"
#include "2_Misc/OzmProcessing.h"
#include "2_OzmVFS/OzmVFSCacheThread.h"
#include "2_OzmVFS/OzmVFSGenericThread.h"
#include "2_OzmVFS/OzmVFSInit.h"
#include "2_OzmVFS/OzmWorkgroupInfo.h"
#include "3_Collections/OzmBLOBData.h"
#include "4_ObjectModel/OzmBaseLibraryTypes.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmJobIDList.h"
#include "4_ObjectModel/OzmObjThreadHooks.h"
#include "4_ObjectModel/OzmObjTypeTable.h"
#include "4_ObjectModel/OzmWorkgroupTopology.h"
#include "9_Graphics/OzmBmp.h"
#include "9_Graphics/OzmBmpStock.h"
#include "9_Graphics/OzmTexture.h"

#define OZM_SOURCE "OzmFoundation"

// The seams of OzmLib. A layer calls a higher one only through one of these tables of function pointers,
// which the higher side installs; once the start-up is done every one of them is required, so that a
// missing entry is a fatal internal check (at the requirement and at any later install) rather than a
// silently skipped step. Outside the foundation's life (a layer's own unit tests) they may be absent.
//
//   seam (declared in)                      lower side -> higher side       installed by
//   OzmVFSGenericThreadHooks_s              2_OzmVFS thread framework ->    OzmObjThreadHooks_Install
//     (2_OzmVFS/OzmVFSGenericThread.h)      object model: object tables,    (4_ObjectModel), step 6 here
//                                           relay tables, inbox, worker,
//                                           spare and workgroup objects,
//                                           asynchronous hand-over,
//                                           thread-deleted notifications,
//                                           the application text of a
//                                           thread path
//   OzmVFSCacheThreadHooks_s                2_OzmVFS cache threads ->       the data caches (above OzmLib);
//     (2_OzmVFS/OzmVFSCacheThread.h)        the data caches                 until they exist the no-cache
//                                                                           hooks, installed in step 6 here
//   OzmBmpObjHooks_s                        9_Graphics bitmap value ->      OzmBmpTypes_Register
//   (9_Graphics),
//     (9_Graphics/OzmBmp.h)                 bitmap objects ("OzmBmpObj")    the bitmap types' step of step 7
//   OzmTexture_SetGPUHooks                  9_Graphics textures ->          the OpenGL display (above
//     (9_Graphics/OzmTexture.h)             the display's GPU context       OzmLib); until it exists the
//                                                                           no-GPU hooks, step 7 here
//
// Files of one layer call each other directly (the path aliases, the proxy subscriptions' interest, the
// event relay, the object-reference member context, the sub-object change context). No hook is left inside
// a layer.
// The callbacks the engine and its clients install (OzmDebug_SetFatalErrorCallback,
// OzmObj_SetObjDeletedCallback, OzmQuestionBox_SetCallback, the test runner's rendering callbacks, the
// workgroup topology objects' thread-termination and computer-update hooks) are the engine's: the engine
// module (Kavra/0_BasicTypes/KavraModule.cpp) lists them with every other hook.

namespace {

// Written by the thread that starts and stops the foundation; read by anyone.
std::atomic<OzmVFSState_e> g_eState{eOzmVFSState_Down};
std::atomic<OzmBmp_c *> g_pStartupBitmap{nullptr};

// Type-id ranges of the base library's registration steps, by the start-up step that runs them.
constexpr int32_t c_nFirstObjModelType = 28;
constexpr int32_t c_nLastProfileType = 31; // event types and profile objects come before the user info
constexpr int32_t c_nLastObjModelType = 308;
constexpr int32_t c_nFirstWorkgroupType = 309;
constexpr int32_t c_nLastWorkgroupType = 318;
constexpr int32_t c_nFirstFurtherType = 319;
constexpr int32_t c_nLastFurtherType = 330;

// The start-up bitmap for the span of the start-up: published for OzmVFS_GetStartupBitmap, unpublished
// before it is deleted, also when a fatal check ends the start-up on the way.
class StartupBitmap_c
{
public:
  explicit StartupBitmap_c(OzmBmp_c *pBitmap) : m_pBitmap(pBitmap)
  {
    g_pStartupBitmap.store(pBitmap, std::memory_order_release);
  }
  ~StartupBitmap_c() { Release(); }
  StartupBitmap_c(const StartupBitmap_c &) = delete;
  StartupBitmap_c &operator=(const StartupBitmap_c &) = delete;

  void Release()
  {
    g_pStartupBitmap.store(nullptr, std::memory_order_release);
    m_pBitmap.reset();
  }

private:
  std::unique_ptr<OzmBmp_c> m_pBitmap;
};

// Every seam required (each call is fatal when an entry is missing), or none.
void RequireSeams(bool isRequired)
{
  OzmVFSGenericThread_RequireHooks(isRequired);
  OzmVFSCacheThread_RequireHooks(isRequired);
  OzmBmp_RequireObjHooks(isRequired);
  OzmTexture_RequireGPUHooks(isRequired);
}

} // namespace

void OzmVFS_Init(const char *szUserName, const char *szUserGroup)
{
  OzmVFSState_e eDown = eOzmVFSState_Down;
  if (!g_eState.compare_exchange_strong(eDown, eOzmVFSState_Starting))
    OZM_ERROR(OZM_SOURCE, "%s", "The foundation is started already");

  // 1. Base services. The log needs the debug lock and is open before anything else may report.
  OzmDebug_Init();
  OzmLog_Enable();
  OzmLogStream_Init(OzmLogStream_GetLogFileName());
  if (!OzmDebug_InstallCrashHandlers())
    OzmLog_c::Message(5, "OzmLib", "%s", "Not every crash handler could be installed\n");
  OzmMemRecycler_c::Enable();
  OzmFile_Init();
  // The file layer's unit tests register with the test runner here, once it exists.
  OzmProcessing_c::Init();

  // 2 and 3. BLOB data, then the start-up bitmap: a bitmap is BLOB data, and one made before the BLOB
  // start-up would leave the memory figure short by its size once it is deleted (the start-up zeroes it).
  OzmBLOBData_c::Init();
  StartupBitmap_c oStartupBitmap(OzmBmp_CreateIconAtlas());
  OzmVFS_NetworkStart();
  OzmAlias_Init();
  OzmJobIDList_c::GetGlobal();
  OzmObjTypeTable_Init(); // with the sub-object categories

  // 4. The object model's registrations, with the workgroup's user information after the profile objects.
  OzmObjModel_RegisterBaseLibraryTypeRange(c_nFirstObjModelType, c_nLastProfileType);
  OzmWorkgroupInfo_SetUser(szUserName, szUserGroup);
  OzmObjModel_RegisterBaseLibraryTypeRange(c_nLastProfileType + 1, c_nLastObjModelType);
  OzmEC_RegisterProperties(); // targets and relay level of every event context, now that their kinds exist

  // 5. The workgroup types (with the thread inbox) and the subscription contexts.
  OzmObjModel_RegisterBaseLibraryTypeRange(c_nFirstWorkgroupType, c_nLastWorkgroupType);

  // 6. From here on objects can be made: the calling thread owns them. The object layer's part of every
  // generic thread (object and relay tables, inbox, workgroup objects) is installed first, and the cache
  // threads run without data caches until these exist.
  OzmObjThreadHooks_Install();
  OzmVFSCacheThread_InstallNoCacheHooks();
  OzmWorkgroupTopology_AdoptMainThread();

  // 7. Further registrations: test runner, bitmap types, workgroup topology object, readout type, bitmap
  // list. They form one registration step for now, so the stock bitmaps and the texture table, which
  // belong right after the bitmap types, follow the whole step. Textures live without a GPU until a
  // display installs its hooks.
  OzmObjModel_RegisterBaseLibraryTypeRange(c_nFirstFurtherType, c_nLastFurtherType);
  // The test runner's unit tests register here, once it exists.
  OzmBmp_CreateStockBitmaps();
  OzmTexture_InitTable();
  OzmTexture_InstallNoGPUHooks();

  // 8. The start-up bitmap is only for the start-up; every seam is in place from here on.
  oStartupBitmap.Release();
  RequireSeams(true);

  g_eState.store(eOzmVFSState_Running, std::memory_order_release);
}

void OzmVFS_DeInit()
{
  OzmVFSState_e eRunning = eOzmVFSState_Running;
  if (!g_eState.compare_exchange_strong(eRunning, eOzmVFSState_ShuttingDown)) return;
  RequireSeams(false); // the steps below take them out again

  // 1. What the further registrations made goes first: the texture table, the stock bitmaps (their objects
  // need the bitmap types), then the types of the step. Profile objects and event types go with the
  // object model's registrations below.
  OzmTexture_ShutDown();
  if (OzmTexture_HasNoGPUHooks()) OzmTexture_SetGPUHooks(nullptr, nullptr, nullptr);
  OzmBmp_DeleteStockBitmaps();
  OzmObjModel_UnregisterBaseLibraryTypeRange(c_nFirstFurtherType, c_nLastFurtherType);

  // 2. Every engine thread, the main thread last; then the object layer's part of generic threads.
  OzmWorkgroupTopology_ReleaseThreads();
  OzmObjThreadHooks_Uninstall();
  if (OzmVFSCacheThread_HasNoCacheHooks()) OzmVFSCacheThread_SetHooks(nullptr);

  // 3 and 4. The workgroup types, the object model's registrations and the registry itself.
  OzmObjModel_UnregisterBaseLibraryTypeRange(c_nFirstWorkgroupType, c_nLastWorkgroupType);
  OzmObjModel_UnregisterBaseLibraryTypeRange(c_nFirstObjModelType, c_nLastObjModelType);
  OzmObjTypeTable_DeInit();
  OzmWorkgroupInfo_FreeUser();

  // 5. Base services in the opposite order of their start; the log and the debug lock last.
  OzmAlias_DeInit();
  OzmVFS_NetworkStop();
  // Blocks that outlive the foundation are brought back into memory: no swap file stays behind, and none
  // has to be read back once the file layer is down. The budget goes back to none, as at load.
  OzmBLOBData_c::SetMemoryLimit(0);
  OzmBLOBData_c::SwapInAll();
  OzmBLOBData_c::DeInit();
  OzmProcessing_c::DeInit();
  OzmFile_DeInit();
  OzmMemRecycler_c::Disable();
  OzmDebug_RemoveCrashHandlers();
  OzmLogStream_DeInit();
  OzmLog_Disable();
  OzmDebug_DeInit();

  g_eState.store(eOzmVFSState_Down, std::memory_order_release);
}

OzmBmp_c *OzmVFS_GetStartupBitmap()
{
  return g_pStartupBitmap.load(std::memory_order_acquire);
}

OzmVFSState_e OzmVFS_GetState()
{
  return g_eState.load(std::memory_order_acquire);
}
