#include "linux/OzmLinuxDebug.h"

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmStackTrace.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};
constexpr int kCrashSignalCount = sizeof kCrashSignals / sizeof kCrashSignals[0];
// The handler logs and resolves symbols: far more than SIGSTKSZ.
constexpr size_t kAltStackSize = 512 * 1024;

// Touched only by the installing thread (the foundation's start-up and shut-down).
struct sigaction g_lPreviousActions[kCrashSignalCount];
bool g_isInstalled = false;
void *g_pAltStack = nullptr;
stack_t g_oPreviousAltStack;

thread_local int t_nHandlerFrames = 0;

// Reports through the filter, then lets the default action end the process: the pending
// re-raised signal, or the faulting instruction run again.
__attribute__((noinline)) void CrashSignalHandler(int nSignal, siginfo_t *pInfo, void *)
{
  int nSavedErrno = errno;
  uint32_t uCode = OzmLinuxDebug_SignalToCode(nSignal, pInfo ? pInfo->si_code : 0);
  t_nHandlerFrames = 2;
  OzmDebug_InterceptAndContinueFilter(uCode);
  t_nHandlerFrames = 0;

  struct sigaction oDefault;
  memset(&oDefault, 0, sizeof oDefault);
  oDefault.sa_handler = SIG_DFL;
  sigemptyset(&oDefault.sa_mask);
  sigaction(nSignal, &oDefault, nullptr);
  errno = nSavedErrno;
  raise(nSignal);
}

} // namespace

uint32_t OzmLinuxDebug_SignalToCode(int nSignal, int nSignalCode)
{
  switch (nSignal) {
  case SIGSEGV:
    return 0xC0000005; // access violation
  case SIGBUS:
    return 0x80000002; // data misalignment
  case SIGTRAP:
    return 0x80000004; // single step
  case SIGILL:
    return nSignalCode == ILL_PRVOPC ? 0xC0000096 : 0xC000001D; // privileged / illegal instruction
  case SIGFPE:
    switch (nSignalCode) {
    case FPE_INTDIV:
      return 0xC0000094;
    case FPE_INTOVF:
      return 0xC0000095;
    case FPE_FLTDIV:
      return 0xC000008E;
    case FPE_FLTOVF:
      return 0xC0000091;
    case FPE_FLTUND:
      return 0xC0000093;
    case FPE_FLTRES:
      return 0xC000008F;
    case FPE_FLTSUB:
      return 0xC000008C;
    default:
      return 0xC0000090; // float invalid operation
    }
  default:
    return 0;
  }
}

int OzmLinuxDebug_GetHandlerFrames()
{
  return t_nHandlerFrames;
}

bool OzmDebug_IsDebuggerPresent()
{
  // Plain system calls: also used on the crash path.
  int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char szStatus[4096];
  size_t nLength = 0;
  while (nLength < sizeof szStatus - 1) {
    ssize_t n = read(fd, szStatus + nLength, sizeof szStatus - 1 - nLength);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    nLength += (size_t)n;
  }
  close(fd);
  szStatus[nLength] = 0;

  const char *p = strstr(szStatus, "TracerPid:");
  if (!p) return false;
  p += strlen("TracerPid:");
  while (*p == ' ' || *p == '\t')
    ++p;
  return *p >= '1' && *p <= '9';
}

void OzmDebug_Break()
{
  raise(SIGTRAP);
}

bool OzmDebug_InstallCrashHandlers()
{
  if (g_isInstalled) return true;
  OzmStackTrace_Prepare(); // no first-time loading inside a handler

  void *pStack = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pStack != MAP_FAILED) {
    stack_t oStack;
    oStack.ss_sp = pStack;
    oStack.ss_size = kAltStackSize;
    oStack.ss_flags = 0;
    if (sigaltstack(&oStack, &g_oPreviousAltStack) == 0)
      g_pAltStack = pStack;
    else
      munmap(pStack, kAltStackSize);
  }

  bool isComplete = true;
  for (int i = 0; i < kCrashSignalCount; ++i) {
    struct sigaction oAction;
    memset(&oAction, 0, sizeof oAction);
    oAction.sa_sigaction = CrashSignalHandler;
    oAction.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&oAction.sa_mask);
    if (sigaction(kCrashSignals[i], &oAction, &g_lPreviousActions[i]) != 0) {
      isComplete = false;
      g_lPreviousActions[i].sa_handler = SIG_DFL;
      sigemptyset(&g_lPreviousActions[i].sa_mask);
      g_lPreviousActions[i].sa_flags = 0;
    }
  }
  g_isInstalled = true;
  return isComplete;
}

void OzmDebug_RemoveCrashHandlers()
{
  if (!g_isInstalled) return;
  for (int i = 0; i < kCrashSignalCount; ++i)
    sigaction(kCrashSignals[i], &g_lPreviousActions[i], nullptr);
  if (g_pAltStack) {
    sigaltstack(&g_oPreviousAltStack, nullptr);
    munmap(g_pAltStack, kAltStackSize);
    g_pAltStack = nullptr;
  }
  g_isInstalled = false;
}
