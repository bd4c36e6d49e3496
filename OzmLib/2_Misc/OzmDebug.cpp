#include "2_Misc/OzmDebug.h"

#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmStackTrace.h"
#include "linux/OzmLinuxDebug.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kFatalTextSize = Ozm::KavraLib::FatalException::kTextSize;

// Written at initialisation, read without the lock.
bool g_isChecksEnabled = false;
int32_t g_nBuildNumber = 0;
OzmDebug_FatalErrorCallback_t g_pfnFatalErrorCallback = nullptr;
char g_szErrorFileFolder[PATH_MAX];

// Guarded by the debug lock (once it exists).
char g_szFatalText[kFatalTextSize];
bool g_isFirstFatalDone = false;
bool g_isReported = false;

pthread_mutex_t g_oDebugLock;
std::atomic<bool> g_isDebugLockCreated{false};

// Takes the debug lock for a scope when it exists; re-entrant for its holder.
class OzmDebugLockScope_c
{
public:
  OzmDebugLockScope_c() : m_isHeld(g_isDebugLockCreated.load(std::memory_order_acquire))
  {
    if (m_isHeld) pthread_mutex_lock(&g_oDebugLock);
  }
  ~OzmDebugLockScope_c()
  {
    if (m_isHeld) pthread_mutex_unlock(&g_oDebugLock);
  }
  OzmDebugLockScope_c(const OzmDebugLockScope_c &) = delete;
  OzmDebugLockScope_c &operator=(const OzmDebugLockScope_c &) = delete;

private:
  bool m_isHeld;
};

// Appends szText to the NUL-terminated text of nLength characters, cutting at the buffer's end.
size_t Append(char *pBuffer, size_t nSize, size_t nLength, const char *szText)
{
  size_t n = strnlen(szText, nSize - 1 - nLength);
  memcpy(pBuffer + nLength, szText, n);
  pBuffer[nLength + n] = 0;
  return nLength + n;
}

const char *OrEmpty(const char *szText)
{
  return szText ? szText : "";
}

bool IsInterceptedCode(uint32_t uCode)
{
  switch (uCode) {
  case 0x80000001: // guard page
  case 0x80000002: // data misalignment
  case 0x80000004: // single step
  case 0xC0000005: // access violation
  case 0xC000008C: // array bounds exceeded
  case 0xC000008D: // float denormal operand
  case 0xC000008E: // float divide by zero
  case 0xC000008F: // float inexact result
  case 0xC0000094: // integer divide by zero
  case 0xC00000FD: // stack overflow
    return true;
  default:
    return false;
  }
}

} // namespace

__attribute__((noinline)) void OzmDebug_TerminateApplication(const char *szKind, const char *szFile,
                                                             int nLine, const char *szExpression,
                                                             const char *szMessage)
{
  OzmDebugLockScope_c oLock;

  char szText[kFatalTextSize];
  snprintf(szText, sizeof szText, "%s at %s:%d:\n", OrEmpty(szKind), OrEmpty(szFile), nLine);
  size_t nLength = strlen(szText);
  if (szMessage && *szMessage) {
    nLength = Append(szText, sizeof szText, nLength, "\n  ");
    nLength = Append(szText, sizeof szText, nLength, szMessage);
  }
  if (szExpression && *szExpression) {
    nLength = Append(szText, sizeof szText, nLength, "\n  ");
    nLength = Append(szText, sizeof szText, nLength, szExpression);
  }
  Append(szText, sizeof szText, nLength, "\n");

  if (g_isFirstFatalDone) {
    memcpy(g_szFatalText, szText, strlen(szText) + 1);
  } else {
    g_isFirstFatalDone = true;
    g_szFatalText[0] = 0;
    OzmStackTrace_tc<128, 2> oTrace; // skips Capture and this function
    oTrace.Capture();
    OzmDebug_DumpStack(oTrace, szText);
    OzmLog_c::MessageText(4, "Assertion", g_szFatalText);
    if (g_pfnFatalErrorCallback) g_pfnFatalErrorCallback(g_szFatalText);
    g_isReported = true;
  }

  OzmLog_c::MessageText(2, "OzmLib", "OzmDebug_TerminateApplication: Throwing OzmFatalException\n");
  throw Ozm::KavraLib::FatalException(g_szFatalText);
}

const char *OzmDebug_FormatMessage(const char *szFormat, ...)
{
  // Per thread: check sites of several threads may format at once.
  static thread_local char s_szBuffer[1024];
  va_list args;
  va_start(args, szFormat);
  if (vsnprintf(s_szBuffer, sizeof s_szBuffer, szFormat, args) < 0) s_szBuffer[0] = 0;
  va_end(args);
  return s_szBuffer;
}

void OzmDebug_ReportAssertion(const char *szKind, const char *szFile, int nLine, const char *szExpression)
{
  if (!g_isChecksEnabled) return;
  OzmLog_c::Message(5, "Assertion", "%s at %s:%d: %s\n", OrEmpty(szKind), OrEmpty(szFile), nLine,
                    szExpression ? szExpression : "[UNKNOWN]");
}

__attribute__((noinline)) int OzmDebug_InterceptAndContinueFilter(uint32_t uExceptionCode)
{
  OzmDebugLockScope_c oLock;
  OzmLog_c::Message(2, "OzmLib", "OzmDebug_InterceptAndContinueFilter called on thread %lu\r\n",
                    (unsigned long)gettid());

  const char *szNote;
  if (!IsInterceptedCode(uExceptionCode)) {
    g_isReported = false;
    szNote = "OzmDebug_InterceptAndContinueFilter. Exception not to be intercepted. Returning "
             "EXCEPTION_CONTINUE_SEARCH\r\n";
  } else if (g_isReported) {
    szNote = "OzmDebug_InterceptAndContinueFilter. Exception already interpreted. Returning "
             "EXCEPTION_CONTINUE_SEARCH\r\n";
  } else {
    try {
      // Skips Capture, this function and, inside a signal handler, the handler's own frames, so
      // that the dump starts at the failing code.
      OzmStackTrace_tc<128, 2> oTrace;
      int nHandlerFrames = OzmLinuxDebug_GetHandlerFrames();
      oTrace.nSkip += nHandlerFrames;
      oTrace.isFirstFrameFaulting = nHandlerFrames > 0;
      oTrace.Capture();
      g_szFatalText[0] = 0;
      OzmDebug_DumpStack(oTrace, "OzmDebug_InterceptAndContinueFilter");
      OzmLog_c::MessageText(4, "OzmDebug_InterceptAndContinueFilter", g_szFatalText);
    } catch (...) {
    }
    if (g_pfnFatalErrorCallback) g_pfnFatalErrorCallback(g_szFatalText);
    g_isReported = true;
    szNote = "OzmDebug_InterceptAndContinueFilter: EXCEPTION_CONTINUE_SEARCH\r\n";
  }
  OzmLog_c::MessageText(2, "OzmLib", szNote);
  return 0;
}

void OzmDebug_Init()
{
  if (g_isDebugLockCreated.load()) return;
  pthread_mutexattr_t oAttributes;
  pthread_mutexattr_init(&oAttributes);
  pthread_mutexattr_settype(&oAttributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&g_oDebugLock, &oAttributes);
  pthread_mutexattr_destroy(&oAttributes);
  g_isDebugLockCreated.store(true, std::memory_order_release);
}

void OzmDebug_DeInit()
{
  if (!g_isDebugLockCreated.exchange(false)) return;
  pthread_mutex_destroy(&g_oDebugLock);
}

void OzmDebug_SetChecksEnabled(bool isEnabled)
{
  g_isChecksEnabled = isEnabled;
}
bool OzmDebug_AreChecksEnabled()
{
  return g_isChecksEnabled;
}

void OzmDebug_SetBuildNumber(int32_t nBuild)
{
  g_nBuildNumber = nBuild;
}
int32_t OzmDebug_GetBuildNumber()
{
  return g_nBuildNumber;
}

void OzmDebug_SetFatalErrorCallback(OzmDebug_FatalErrorCallback_t pCallback)
{
  g_pfnFatalErrorCallback = pCallback;
}
OzmDebug_FatalErrorCallback_t OzmDebug_GetFatalErrorCallback()
{
  return g_pfnFatalErrorCallback;
}

void OzmDebug_SetErrorFileFolder(const char *szFolder)
{
  szFolder = OrEmpty(szFolder);
  size_t n = strlen(szFolder);
  if (n >= sizeof g_szErrorFileFolder) return; // a cut folder would name another place
  memcpy(g_szErrorFileFolder, szFolder, n + 1);
}
const char *OzmDebug_GetErrorFileFolder()
{
  return g_szErrorFileFolder;
}

const char *OzmDebug_GetFatalText()
{
  return g_szFatalText;
}
char *OzmDebug_GetFatalTextBuffer()
{
  return g_szFatalText;
}
bool OzmDebug_IsReported()
{
  return g_isReported;
}

void OzmDebug_OneShotFailed(const char *szFile, int nLine, const char *szExpression)
{
  if (g_isChecksEnabled && OzmDebug_IsDebuggerPresent()) OzmDebug_Break();
  OzmDebug_ReportAssertion(OZM_KIND_ONE_SHOT, szFile, nLine, szExpression);
}
