#pragma once
// The threads configuration ("OzmConfigThreads"): the size of the event thread's worker pool and the
// switches of the message-passing thread framework, with the engine's maximum and current thread counts.
// Its "UpdateInternalData" handler pushes changed settings into the thread framework and keeps the
// engine-wide limit of 30 threads.
//
// Main thread, no locks; the live thread count is read without one.

#include "0_BasicTypes/ConfigObjTypes/OzmConfigObj.h"

#include <cstdint>

constexpr int32_t OZMCONFIGTHREADS_MAX_THREADS = 30;

struct OzmConfigThreadsSettings_s
{
  int32_t nWorkerThreadCount = 4;
  int32_t nMaxThreadCount = OZMCONFIGTHREADS_MAX_THREADS;
  int32_t nCurrentThreadCount = 0;
  int32_t isAllowAsyncEventHandlers = 1;
  int32_t isAllowAsyncFileIO = 1;
  int32_t isAllowPassByReference = 1;
  int32_t isForceThreadWakeupAfterPosts = 1;
  int32_t nSleepTimeout = 1000;
  int32_t nFlushEventsWhichCanWaitMax = 30;
  int32_t isAllowFastEventPassing = 1;
  int32_t nProgressReportTimeout = 1000;
};

class OzmConfigThreads_c : public OzmObj_tc<OzmConfigThreads_c, OzmConfigObj_c>
{
public:
  OzmConfigThreads_c() = default;
  OzmConfigThreads_c(const OzmConfigThreads_c &rOther);
  ~OzmConfigThreads_c() override;

  static OzmConfigThreads_c *GetInstance();
  static uint16_t GetObjTypeID() { return GetStaticOzmObjType(); }
  // The applied progress report time-out in milliseconds (1000 until the first application).
  static int32_t GetProgressReportTimeout();
  // The engine's live thread count, into CurrentThreadCount and its applied copy.
  void RefreshCurrentThreadCount();

  OzmConfigThreadsSettings_s cSettings;
  OzmConfigThreadsSettings_s cApplied; // the values last applied; worker count 0 after creation
};

// The live thread count the limits are checked against: the engine's by default (tests put their own).
void OzmConfigThreads_SetThreadCounter(int32_t (*pfnGetLiveThreadCount)());

// The engine module's registration step of the fixed id 432, and its reverse.
void OzmConfigThreads_RegisterType();
void OzmConfigThreads_UnregisterType();
