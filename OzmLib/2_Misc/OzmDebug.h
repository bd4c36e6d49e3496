#pragma once
// The engine's one error policy: an internal check that fails ends in
// OzmDebug_TerminateApplication, which reports once per process (stack dump, log, callback)
// and throws Ozm::KavraLib::FatalException. One-shot assertions are only logged.

#include <cstdint>

#include "5_ProxyInterface/OzmFatalException.h"

// Kinds passed by the check sites.
#define OZM_KIND_ASSERTION "Assertion failed"
#define OZM_KIND_ERROR "Error occured"
#define OZM_KIND_OUT_OF_MEMORY "Out of memory"
#define OZM_KIND_ONE_SHOT "One-shot assertion failed"

// Builds the report, dumps the stack on the first fatal error of the process and throws.
[[noreturn]] void OzmDebug_TerminateApplication(const char *szKind, const char *szFile, int nLine,
                                                const char *szExpression, const char *szMessage);

// Formats into a per-thread buffer of 1024 bytes (longer texts are cut).
const char *OzmDebug_FormatMessage(const char *szFormat, ...) __attribute__((format(printf, 1, 2)));

// Non-fatal report: logged (level 5, "Assertion") only while the debug checks are on.
void OzmDebug_ReportAssertion(const char *szKind, const char *szFile, int nLine, const char *szExpression);

bool OzmDebug_IsDebuggerPresent();
void OzmDebug_Break(); // breakpoint trap; only called while a debugger is attached

// Debug-checks switch: off at load, set once by the engine's initialisation.
void OzmDebug_SetChecksEnabled(bool isEnabled);
bool OzmDebug_AreChecksEnabled();

// Processor-exception filter. Takes the exception code (Windows numbering: signals are mapped to
// it by the platform layer) and always answers 0, "continue the search".
int OzmDebug_InterceptAndContinueFilter(uint32_t uExceptionCode);

// Crash signals (SEGV, BUS, FPE, ILL, TRAP) go through the filter above, then kill the process
// with the default action. Installed by the foundation's start-up and removed by its shut-down on
// the same thread, which also gets the alternate signal stack (a crash of another thread reports
// on that thread's own stack). Returns false when a handler could not be installed.
bool OzmDebug_InstallCrashHandlers();
void OzmDebug_RemoveCrashHandlers();

// Create and destroy the debug lock; before Init and after DeInit the fatal path runs unlocked.
void OzmDebug_Init();
void OzmDebug_DeInit();

void OzmDebug_SetBuildNumber(int32_t nBuild);
int32_t OzmDebug_GetBuildNumber();

typedef void (*OzmDebug_FatalErrorCallback_t)(const char *szReport);
void OzmDebug_SetFatalErrorCallback(OzmDebug_FatalErrorCallback_t pCallback);
OzmDebug_FatalErrorCallback_t OzmDebug_GetFatalErrorCallback();

// Folder of the error file "OzmError.txt"; empty means the current folder. A folder longer than
// the platform's path limit is refused and the previous one stays.
void OzmDebug_SetErrorFileFolder(const char *szFolder);
const char *OzmDebug_GetErrorFileFolder();

// The current fatal report text (FatalException::kTextSize bytes, NUL-terminated) and whether a
// report with stack dump has been made and not yet cleared by an uninteresting exception. The
// writable buffer is for the stack dump, which runs under the debug lock.
const char *OzmDebug_GetFatalText();
char *OzmDebug_GetFatalTextBuffer();
bool OzmDebug_IsReported();

// Check-site helper: breaks into an attached debugger when the checks are on, then terminates.
// Inlined, so that the check site is the first frame of the stack dump.
[[noreturn]] __attribute__((always_inline)) inline void OzmDebug_CheckFailed(const char *szKind,
                                                                             const char *szFile, int nLine,
                                                                             const char *szExpression,
                                                                             const char *szMessage)
{
  if (OzmDebug_AreChecksEnabled() && OzmDebug_IsDebuggerPresent()) OzmDebug_Break();
  OzmDebug_TerminateApplication(szKind, szFile, nLine, szExpression, szMessage);
}

// One-shot site helper, called on a site's first failure only.
void OzmDebug_OneShotFailed(const char *szFile, int nLine, const char *szExpression);

// Fatal check with an expression and no message.
#define OZM_ASSERT(cond, file)                                                                               \
  do {                                                                                                       \
    if (!(cond)) [[unlikely]]                                                                                \
      OzmDebug_CheckFailed(OZM_KIND_ASSERTION, file, __LINE__, #cond, "");                                   \
  } while (0)

// Fatal check with an expression and a formatted message.
#define OZM_ASSERT_MSG(cond, file, ...)                                                                      \
  do {                                                                                                       \
    if (!(cond)) [[unlikely]]                                                                                \
      OzmDebug_CheckFailed(OZM_KIND_ASSERTION, file, __LINE__, #cond, OzmDebug_FormatMessage(__VA_ARGS__));  \
  } while (0)

// A state that must not happen: kind "Error occured", empty expression.
#define OZM_ERROR(file, ...)                                                                                 \
  OzmDebug_CheckFailed(OZM_KIND_ERROR, file, __LINE__, "", OzmDebug_FormatMessage(__VA_ARGS__))

// Non-fatal check: only its first failure is reported.
#define OZM_ASSERT_ONCE(cond, file)                                                                          \
  do {                                                                                                       \
    if (!(cond)) [[unlikely]] {                                                                              \
      static bool s_isFailed = false;                                                                        \
      if (!__atomic_exchange_n(&s_isFailed, true, __ATOMIC_RELAXED))                                         \
        OzmDebug_OneShotFailed(file, __LINE__, #cond);                                                       \
    }                                                                                                        \
  } while (0)
