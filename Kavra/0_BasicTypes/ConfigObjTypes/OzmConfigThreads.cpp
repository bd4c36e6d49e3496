#include "0_BasicTypes/ConfigObjTypes/OzmConfigThreads.h"

#include "2_OzmVFS/OzmVFSEventThread.h"
#include "2_OzmVFS/OzmVFSGenericThread.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmSubObjType.h"

#include <cstddef>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

OzmConfigThreads_c *g_pInstance = nullptr;
int32_t g_nAppliedProgressTimeout = 1000;
const OzmConfigThreadsSettings_s c_oDefaults;

int32_t EngineLiveThreadCount()
{
  return OzmVFSGenericThread_c::GetLiveCount();
}
int32_t (*g_pfnLiveThreadCount)() = &EngineLiveThreadCount;

bool IsSameApplied(const OzmConfigThreadsSettings_s &s, const OzmConfigThreadsSettings_s &a)
{
  return s.nWorkerThreadCount == a.nWorkerThreadCount && s.isAllowAsyncFileIO == a.isAllowAsyncFileIO &&
         s.isAllowAsyncEventHandlers == a.isAllowAsyncEventHandlers &&
         s.isAllowPassByReference == a.isAllowPassByReference && s.nSleepTimeout == a.nSleepTimeout &&
         s.nFlushEventsWhichCanWaitMax == a.nFlushEventsWhichCanWaitMax &&
         s.isForceThreadWakeupAfterPosts == a.isForceThreadWakeupAfterPosts &&
         s.nProgressReportTimeout == a.nProgressReportTimeout &&
         s.isAllowFastEventPassing == a.isAllowFastEventPassing;
}

void OnEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = static_cast<OzmConfigThreads_c *>(pObj);
  g_pInstance = p;
  p->cSettings = c_oDefaults;
  p->cSettings.nCurrentThreadCount = g_pfnLiveThreadCount();
  p->cApplied = p->cSettings;
  p->cApplied.nWorkerThreadCount = 0;
}

void OnBeginDelete(OzmObj_c *pObj, OzmEC_c *)
{
  if (g_pInstance == pObj) g_pInstance = nullptr;
}

void OnUpdateInternalData(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = static_cast<OzmConfigThreads_c *>(pObj);
  OzmConfigThreadsSettings_s &s = p->cSettings;
  p->RefreshCurrentThreadCount();
  if (IsSameApplied(s, p->cApplied)) return;
  // The thread framework keeps its sleep time-out; pass-by-reference, asynchronous handlers, fast passing,
  // the flush limit and forced wake-ups have no switch in it: they are remembered only.
  OzmVFSGenericThread_c::SetSleepTimeout(s.nSleepTimeout > 0 ? (uint32_t)s.nSleepTimeout : 0u);
  if (s.nWorkerThreadCount != p->cApplied.nWorkerThreadCount) {
    const int32_t nIncrease = s.nWorkerThreadCount - p->cApplied.nWorkerThreadCount;
    if ((nIncrease > 0 ? nIncrease : 0) > OZMCONFIGTHREADS_MAX_THREADS - g_pfnLiveThreadCount()) {
      OzmObj_AddErrorMessage(1,
                             "Attempting to increase worker thread count to a value that will result in more "
                             "threads created than the maximum allowed thread count.");
      return;
    }
    if (s.nWorkerThreadCount < 1) {
      OzmObj_AddErrorMessage(
          1, "Attempting to decrease worker thread count to less than 1, which is the minimum "
             "number of worker threads allowed.");
      return;
    }
    p->cApplied.nWorkerThreadCount = s.nWorkerThreadCount;
    OzmVFSEventThreadManager_c::SetWorkerCount(s.nWorkerThreadCount);
    // Before the pool is started only the target is recorded.
    if (OzmVFSEventThreadManager_c::IsEnabled()) OzmVFSEventThreadManager_c::Get().EnsureWorkersAllocated();
  }
  p->cApplied = s;
  g_nAppliedProgressTimeout = s.nProgressReportTimeout;
}

struct Row_s
{
  const char *szValueType;
  size_t nOffset;
  const char *szName, *szDisplayName;
  int32_t nFlags;
  const char *szDescription;
};

} // namespace

OzmConfigThreads_c::OzmConfigThreads_c(const OzmConfigThreads_c &rOther)
    : OzmObj_tc<OzmConfigThreads_c, OzmConfigObj_c>(rOther), cSettings(rOther.cSettings),
      cApplied(rOther.cApplied)
{}

OzmConfigThreads_c::~OzmConfigThreads_c()
{
  if (g_pInstance == this) g_pInstance = nullptr;
}

OzmConfigThreads_c *OzmConfigThreads_c::GetInstance()
{
  return g_pInstance;
}

int32_t OzmConfigThreads_c::GetProgressReportTimeout()
{
  return g_nAppliedProgressTimeout;
}

void OzmConfigThreads_c::RefreshCurrentThreadCount()
{
  cSettings.nCurrentThreadCount = cApplied.nCurrentThreadCount = g_pfnLiveThreadCount();
}

void OzmConfigThreads_SetThreadCounter(int32_t (*pfnGetLiveThreadCount)())
{
  g_pfnLiveThreadCount = pfnGetLiveThreadCount ? pfnGetLiveThreadCount : &EngineLiveThreadCount;
}

void OzmConfigThreads_RegisterType()
{
  const uint16_t uType = OzmObj_RegisterClass<OzmConfigThreads_c, OzmConfigObj_c>(
      "OzmConfigThreads", "OzmConfigObject", "Thread settings", "Thread settings", "Thread settings",
      OzmConfigObj_IsObjCategoryRegistered("Config") ? "Config" : "");
  OzmObjType_GetObjType(uType)->SetSingleton(1);
  typedef OzmConfigThreadsSettings_s S;
  const Row_s aRows[] = {
      {"N32Slider1_10", offsetof(S, nWorkerThreadCount), "nWorkerThreadCount", "Worker thread count", 0,
       "This property defines number of worker threads that can execute asynchronous event handlers. It "
       "cannot be "
       "set to a value less than 1 or greater than the number that would make CurrentThreadCount equal to "
       "MaxThreadCount. Changes to this value block until the appropriate number of threads are started or "
       "stopped."},
      {"N32", offsetof(S, nMaxThreadCount), "nMaxThreadCount", "Maximum thread count", 1,
       "The maximum number of threads that talk to the engine, internal ones and the client's proxy API "
       "threads "
       "alike"},
      {"N32", offsetof(S, nCurrentThreadCount), "nCurrentThreadCount", "Current thread count", 1,
       "The current number of threads that talk to the engine, internal ones and the client's proxy API "
       "threads "
       "alike"},
      {"BOOL", offsetof(S, isAllowAsyncEventHandlers), "isAllowAsyncEventHandlers",
       "Allow non-blocking event handlers", 0, "This property allows event handlers to run asynchronously"},
      {"BOOL", offsetof(S, isAllowAsyncFileIO), "isAllowAsyncFileIO", "Allow non-blocking file I/O", 0,
       "When this parameter is checked, non-blocking (i.e. asynchronous) file reads and writes are allowed. "
       "While "
       "turning this off will in most cases cause somewhat poorer performance, it might be useful in certain "
       "troubleshooting situations."},
      {"BOOL", offsetof(S, isAllowPassByReference), "isAllowPassByReference", "Allow pass-by-reference", 0,
       "This property determines whether pass-by-reference thread communication should be allowed or not"},
      {"BOOL", offsetof(S, isForceThreadWakeupAfterPosts), "isForceThreadWakeupAfterPosts",
       "Force thread wakeups", 0,
       "This property can be set to force thread wakeups immediately after each posted event (events are "
       "normally "
       "queued)"},
      {"N32", offsetof(S, nSleepTimeout), "nSleepTimeout", "Sleep timeout", 0,
       "Threads are normally woken up whenever they receive a signal from another thread - or, "
       "alternatively, when "
       "a timeout period has elapsed. This parameter determines the duration of that period"},
      {"N32", offsetof(S, nFlushEventsWhichCanWaitMax), "nFlushEventsWhichCanWaitMax",
       "Flush events which can wait (max)", 0,
       "This parameter controls the max number of non-critical events which are flush per run event of the "
       "component"},
      {"BOOL", offsetof(S, isAllowFastEventPassing), "isAllowFastEventPassing", "Allow fast event passing", 0,
       "This property controls whether fast intra-process event passing between threads is allowed "
       "(default)."},
      {"N32", offsetof(S, nProgressReportTimeout), "nProgressReportTimeout", "Progress report timeout", 0,
       "For algorithms which report progress during operations, this parameter reports the minimum time (in "
       "milliseconds) between updates"},
  };
  for (const Row_s &r : aRows)
    OzmObjType_AddSubObj("OzmConfigThreads", r.szValueType,
                         (int32_t)(offsetof(OzmConfigThreads_c, cSettings) + r.nOffset), r.szName,
                         r.szDisplayName, r.szDescription, r.nFlags, "Parameters", nullptr,
                         (const char *)&c_oDefaults + r.nOffset);
  OzmObjType_AddSubObjAlias("OzmConfigThreads", "nWorkerThreadCount", "nWorkerThreads");
  OzmObjType_SetEventHandlerByID(uType, OzmECEndCreate_c::GetEventType(), &OnEndCreate);
  OzmObjType_SetEventHandlerByID(uType, OzmECBeginDelete_c::GetEventType(), &OnBeginDelete);
  OzmObjType_SetEventHandlerByID(uType, OzmECUpdateInternalData_c::GetEventType(), &OnUpdateInternalData);
}

void OzmConfigThreads_UnregisterType()
{
  uint16_t *pSlot = OzmConfigThreads_c::GetStaticOzmObjTypeSlot();
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 0);
  *pSlot = 0;
  g_nAppliedProgressTimeout = 1000;
}
