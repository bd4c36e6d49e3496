#pragma once
// The eight cache threads, one for each processing unit 0 to 7. Cache thread i binds itself to unit i and
// spends its life on the unit's share of the data caches: whenever no command is pending it runs the unit's
// cache step; when another thread needs every cache thread to do something at a defined moment, it posts a
// command to each and waits until each has run it.
//
// The data caches install what the threads run (OzmVFSCacheThread_SetHooks): the step without a command and
// the commands 2 to 7. Until they do, a step does nothing and waits the idle time, and commands complete
// without work: the foundation start-up installs the no-cache hooks for that time, and from then on the
// hooks are required. Command 1 never does anything: a broadcast of it only tells that every thread has
// passed the start of a step.
//
// Locks: a thread's command mutex is held only to copy its slot in or out, never while a command runs. The
// thread table is written by StartAll before the threads are used and cleared by RequestStop; readers take
// no lock. Broadcasts must not overlap the stop of the cache threads.

#include <atomic>
#include <cstdint>

#include "2_OzmVFS/OzmVFSGenericThread.h"

// One command argument: 16 opaque bytes, copied in and out as they are.
struct OzmVFSCacheCommandArg_s
{
  uint64_t au[2];
};
static_assert(sizeof(OzmVFSCacheCommandArg_s) == 16);

constexpr int32_t kOzmVFSCacheThread_ArgCount = 5;

// The command slot that every cache thread has.
class OzmVFSCacheThreadBase_c : public OzmVFSGenericThread_c
{
public:
  OzmVFSCacheThreadBase_c(OzmVFSThreadContext *pContext, uint64_t uThreadID);
  ~OzmVFSCacheThreadBase_c() override = default;

protected:
  friend class OzmVFSCacheThread_c;

  OzmMutex m_oCommandMutex;
  OzmCondition_c m_oCommandCondition; // bound to the command mutex; broadcast when a command completes
  std::atomic<int32_t> m_nCommand{0}; // pending command, 0 when none; written under the command mutex
  OzmVFSCacheCommandArg_s m_aArgs[kOzmVFSCacheThread_ArgCount] = {};
};

// What the data caches run on a cache thread, for its unit.
struct OzmVFSCacheThreadHooks_s
{
  // One step without a pending command; answers whether it did anything.
  bool (*pfnIdleStep)(int32_t nUnit);
  // Command 2 to 7 with its arguments.
  void (*pfnRunCommand)(int32_t nUnit, int32_t nCommand, const OzmVFSCacheCommandArg_s *pArgs);
};

// Installs the hooks (copied); null removes them (a missing entry's step is skipped). Set while no cache
// thread runs. While the hooks are required, removing them or leaving an entry out is fatal.
void OzmVFSCacheThread_SetHooks(const OzmVFSCacheThreadHooks_s *pHooks);
// The hooks while there are no data caches: the step does nothing (and the thread waits the idle time),
// commands complete without work. Whether they are the ones installed.
void OzmVFSCacheThread_InstallNoCacheHooks();
bool OzmVFSCacheThread_HasNoCacheHooks();
// The foundation requires the hooks once its start-up is done (fatal when one is missing then) and lets go
// of them at the start of its shut-down.
void OzmVFSCacheThread_RequireHooks(bool isRequired);

class OzmVFSCacheThread_c : public OzmVFSCacheThreadBase_c
{
public:
  static constexpr int32_t kThreadCount = 8;
  static constexpr int32_t kFirstCommand = 1;
  static constexpr int32_t kLastCommand = 7;

  OzmVFSCacheThread_c(OzmVFSThreadContext *pContext, uint64_t uThreadID, int32_t nUnit);

  void OnThreadStart() override; // the generic start, then binds the thread to its unit
  // Runs a pending command, or one idle step; after a step that did nothing waits the idle time, which a
  // posted command cuts short.
  void Run() override;
  void OnThreadStop() override; // releases the unit (ending its buffer recycling), then the generic stop
  void RequestStop() override;  // clears the table entry first
  const char *GetName() override { return m_szName; }
  int32_t GetStopLevel() override { return 2; }

  int32_t GetUnit() const { return m_nUnit; }

  // Creates and starts the eight threads in unit order, each running before the next is made. Thread ids
  // are the boot value "CacheThreadID" + unit, or random when it is 0 or absent. The threads must not
  // already run.
  static void StartAll();
  static OzmVFSCacheThread_c *
  GetThread(int32_t nUnit); // null outside 0 to 7, before start-up and after a stop

  // Stores the command and its arguments and wakes the thread. Does not wait and does not check that the
  // slot was free: the sender makes sure a command is complete before it posts the next.
  static void PostCommand(OzmVFSCacheThread_c *pThread, int32_t nCommand,
                          const OzmVFSCacheCommandArg_s *pArgs);
  // Waits while a command is pending.
  static void WaitForCommand(OzmVFSCacheThread_c *pThread);
  // The pending command (0 when none) and its arguments; called by the thread itself.
  static int32_t GetCommand(OzmVFSCacheThread_c *pThread, OzmVFSCacheCommandArg_s *pArgs);
  // Clears the pending command and wakes every waiter.
  static void CompleteCommand(OzmVFSCacheThread_c *pThread);
  // One command to every cache thread, then the wait for each in unit order. Broadcasts are serialised.
  static void BroadcastCommand(int32_t nCommand, const OzmVFSCacheCommandArg_s *pArgs);

  // Length of the wait after a step that did nothing; 1 ms at start.
  static void SetIdleTime(uint32_t uMilliseconds);
  static uint32_t GetIdleTime();

private:
  char m_szName[100];
  int32_t m_nUnit;
};
