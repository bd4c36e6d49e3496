#include "2_OzmVFS/OzmVFSInit.h"

#include <atomic>

#include "2_Misc/OzmAlias.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmLogStream.h"
#include "2_Misc/OzmMemRecycler.h"
#include "2_Misc/OzmProcessing.h"
#include "2_OzmVFS/OzmBootConfig.h"
#include "2_OzmVFS/OzmVFSCommThread.h"
#include "2_OzmVFS/OzmVFSMainThread.h"
#include "2_OzmVFS/OzmVFSMessageThread.h"
#include "2_OzmVFS/OzmVFSNetwork.h"
#include "2_OzmVFS/OzmVFSSocket.h"
#include "2_OzmVFS/OzmVFSThreadManager.h"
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

#define OZM_SOURCE "2_OzmVFS\\OzmVFSInit"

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
  g_pStartupBitmap.store(OzmBmp_CreateIconAtlas(), std::memory_order_release);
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
  // generic thread (relay table, inbox, workgroup objects) is installed first.
  OzmObjThreadHooks_Install();
  OzmWorkgroupTopology_AdoptMainThread();

  // 7. Further registrations: test runner, bitmap types, workgroup topology object, readout type, bitmap
  // list. They form one registration step for now, so the stock bitmaps and the texture table, which
  // belong right after the bitmap types, follow the whole step.
  OzmObjModel_RegisterBaseLibraryTypeRange(c_nFirstFurtherType, c_nLastFurtherType);
  // The test runner's unit tests register here, once it exists.
  OzmBmp_CreateStockBitmaps();
  OzmTexture_InitTable();

  // 8. The start-up bitmap is only for the start-up.
  delete g_pStartupBitmap.exchange(nullptr, std::memory_order_acq_rel);

  g_eState.store(eOzmVFSState_Running, std::memory_order_release);
}

void OzmVFS_DeInit()
{
  OzmVFSState_e eRunning = eOzmVFSState_Running;
  if (!g_eState.compare_exchange_strong(eRunning, eOzmVFSState_ShuttingDown)) return;

  // 1. What the further registrations made goes first: the texture table, the stock bitmaps (their objects
  // need the bitmap types), then the types of the step. Profile objects and event types go with the
  // object model's registrations below.
  OzmTexture_ShutDown();
  OzmBmp_DeleteStockBitmaps();
  OzmObjModel_UnregisterBaseLibraryTypeRange(c_nFirstFurtherType, c_nLastFurtherType);

  // 2. Every engine thread, the main thread last; then the object layer's part of generic threads.
  OzmWorkgroupTopology_ReleaseThreads();
  OzmObjThreadHooks_Uninstall();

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

void OzmVFS_NetworkStart()
{
  OzmBootConfig_Load();
  if (!OzmVFSNetwork_Startup()) OzmLog_c::Message(4, "OzmLib", "%s", "Unable to start the socket library\n");
  OzmVFSCommThread_Create();
}

void OzmVFS_NetworkStop()
{
  OzmVFS_FreeRouteTable();
  OzmVFSNetwork_c::Shutdown(); // the localhost node with its tree, then the pending connects
  OzmVFSNetwork_Cleanup();
  // The next communication thread looks for its port slot afresh, reading global keys until it has one.
  OzmBootConfig_SetInstance(-1);
}

OzmBmp_c *OzmVFS_GetStartupBitmap()
{
  return g_pStartupBitmap.load(std::memory_order_acquire);
}

OzmVFSState_e OzmVFS_GetState()
{
  return g_eState.load(std::memory_order_acquire);
}
