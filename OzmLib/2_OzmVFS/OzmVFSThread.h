#pragma once
// The engine thread base: a platform thread with a 63-bit engine thread id, its context mutex and
// condition, and a last-error record. Also the thread layer's process-wide services: per-thread
// clean-ups, the record of the first worker-thread failure, and a sleep.
//
// Lifetime: the creator builds an OzmVFSThreadContext (which outlives the thread; engine-made
// contexts go to the registry's context list), constructs the thread, Start()s it and usually
// waits with WaitUntilRunning. The thread runs OnThreadStart, then Run until a stop is requested,
// then OnThreadStop, and deletes its own object on its own thread, which runs its clean-ups.

#include <cstdint>

#include "2_OzmVFS/OzmMutex.h"
#include "2_OzmVFS/OzmThread.h"

// Last error of a thread, socket or network address. Nothing throws: the owner reads the record.
class OzmVFSThreadErrorHelper_c
{
public:
  OzmVFSThreadErrorHelper_c() = default;
  virtual ~OzmVFSThreadErrorHelper_c();
  OzmVFSThreadErrorHelper_c(const OzmVFSThreadErrorHelper_c &) = delete;
  OzmVFSThreadErrorHelper_c &operator=(const OzmVFSThreadErrorHelper_c &) = delete;

  // Keeps the code and the text "<context>:<code>: <socket error text>", the context being "(NULL)"
  // when null; the text is at most the context's length plus 70 characters.
  void SetError(const char *szContext, int32_t nCode);
  int32_t GetErrorCode() const { return m_nErrorCode; }
  const char *GetErrorText() const { return m_szErrorText; } // null when none
  bool HasError() const { return m_szErrorText != nullptr; }

private:
  int32_t m_nErrorCode = 0;
  char *m_szErrorText = nullptr; // engine heap, owned
};

// The platform context of an engine thread with the mutex and condition it owns.
class OzmVFSThreadContext : public ozm::ThreadContext
{
public:
  explicit OzmVFSThreadContext(const char *szMutexName) : oMutex(szMutexName), oCondition(oMutex)
  {
    pMutex = &oMutex;
    pCondition = &oCondition;
  }

  OzmMutex oMutex;
  OzmCondition_c oCondition;
};

class OzmVFSThread_c : public ozm::Thread, public OzmVFSThreadErrorHelper_c
{
public:
  // Not started. An id of 0 gives a random id below 2^63.
  OzmVFSThread_c(OzmVFSThreadContext *pContext, uint64_t uThreadID);
  // Runs the calling thread's clean-ups when this object is the calling thread's own (started or
  // adopted on it); an object deleted elsewhere, one that never ran, runs nobody's.
  ~OzmVFSThread_c() override;

  void ThreadEntry() override; // names the thread for an attached debugger, then OnThreadStart
  void ThreadStep() override;  // one Run
  void ThreadExit() override;  // OnThreadStop

  virtual void OnThreadStart() {}
  virtual void Run() = 0; // must return within its own time-outs, or a stop never completes
  virtual void OnThreadStop() {}
  // The loop is left after the current step; the context hook runs and its waiters wake.
  virtual void RequestStop();
  virtual const char *GetName() { return "VFS thread"; }

  // Enables OpenMP's dynamic team sizing on the calling thread, then starts the platform thread.
  // False when the platform refused: the object never runs and stays with the caller.
  bool Start();
  // Waits, in steps of at most 1000 ms, until the thread runs. Returns early (false) when the
  // thread already ended or was never started, instead of waiting for ever.
  static bool WaitUntilRunning(OzmVFSThreadContext *pContext);
  static void Sleep(int32_t nMilliseconds); // negative counts as 0

  // SetError, then RequestStop.
  void FailAndStop(const char *szContext, int32_t nCode);

  uint64_t GetThreadID() const { return m_uThreadID; }
  OzmMutex *GetContextMutex() const { return m_pContextMutex; }
  OzmCondition_c *GetContextCondition() const { return m_pContextCondition; }

protected:
  // Binds the clean-ups to the calling thread; ThreadEntry does it, and so does the message thread's
  // OnThreadStart, which adopted threads run on the adopting thread.
  void MarkCurrentThreadAsOwn();

private:
  uint64_t m_uThreadID;
  OzmMutex *m_pContextMutex;
  OzmCondition_c *m_pContextCondition;
  uint32_t m_uOwnSystemThreadID = 0; // the thread whose clean-ups the destructor runs
};

// Per-thread clean-ups, run in registration order when the thread's engine object is destroyed
// (or by OzmVFSThread_RunCleanups). Clean-ups pushed while they run are run as well.
typedef void (*OzmVFSThread_CleanupFn_t)(void *pArgument);
void OzmVFSThread_PushCleanup(void *pArgument, OzmVFSThread_CleanupFn_t pfnCleanup);
void OzmVFSThread_RunCleanups();

// The first failure of a worker thread, read by the client's checking step. The first text recorded
// stays: the flag is set (with release order) only after the text is complete, so readers on other
// threads never see a text that is still being written or replaced.
void OzmVFSThread_SetWorkerFailure(const char *szText);
bool OzmVFSThread_HasWorkerFailure();
const char *OzmVFSThread_GetWorkerFailure(); // null while none; "" when recorded without a text
