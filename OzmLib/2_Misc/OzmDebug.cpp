// Provisional fatal path: formats the report and throws. The full report (stack dump, error file,
// callback) replaces it.
#include "2_Misc/OzmDebug.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
bool g_isChecksEnabled = false;
int32_t g_nBuild = 0;
OzmDebug_FatalErrorCallback_t g_pCallback = nullptr;
char g_szErrorFolder[261];
} // namespace

void OzmDebug_TerminateApplication(const char *szKind, const char *szFile, int nLine, const char *szExpression,
                                   const char *szMessage)
{
  static thread_local char s_szText[16384];
  int n = snprintf(s_szText, sizeof s_szText, "%s at %s:%d:\n", szKind, szFile, nLine);
  if (szMessage && *szMessage)
    n += snprintf(s_szText + n, sizeof s_szText - n, "\n  %s", szMessage);
  if (szExpression && *szExpression)
    n += snprintf(s_szText + n, sizeof s_szText - n, "\n  %s", szExpression);
  snprintf(s_szText + n, sizeof s_szText - n, "\n");
  throw Ozm::KavraLib::FatalException(s_szText);
}

const char *OzmDebug_FormatMessage(const char *szFormat, ...)
{
  static thread_local char s_szBuffer[1024];
  va_list args;
  va_start(args, szFormat);
  vsnprintf(s_szBuffer, sizeof s_szBuffer, szFormat, args);
  va_end(args);
  return s_szBuffer;
}

void OzmDebug_ReportAssertion(const char *, const char *, int, const char *) {}
bool OzmDebug_IsDebuggerPresent() { return false; }
void OzmDebug_Break() {}
void OzmDebug_SetChecksEnabled(bool isEnabled) { g_isChecksEnabled = isEnabled; }
bool OzmDebug_AreChecksEnabled() { return g_isChecksEnabled; }
int OzmDebug_InterceptAndContinueFilter(uint32_t) { return 0; }
void OzmDebug_Init() {}
void OzmDebug_DeInit() {}
void OzmDebug_SetBuildNumber(int32_t nBuild) { g_nBuild = nBuild; }
int32_t OzmDebug_GetBuildNumber() { return g_nBuild; }
void OzmDebug_SetFatalErrorCallback(OzmDebug_FatalErrorCallback_t pCallback) { g_pCallback = pCallback; }
OzmDebug_FatalErrorCallback_t OzmDebug_GetFatalErrorCallback() { return g_pCallback; }
void OzmDebug_SetErrorFileFolder(const char *szFolder) { snprintf(g_szErrorFolder, sizeof g_szErrorFolder, "%s", szFolder); }
const char *OzmDebug_GetErrorFileFolder() { return g_szErrorFolder; }

void OzmDebug_CheckFailed(const char *szKind, const char *szFile, int nLine, const char *szExpression,
                          const char *szMessage)
{
  OzmDebug_TerminateApplication(szKind, szFile, nLine, szExpression, szMessage);
}

void OzmDebug_OneShotFailed(const char *szFile, int nLine, const char *szExpression)
{
  OzmDebug_ReportAssertion(OZM_KIND_ONE_SHOT, szFile, nLine, szExpression);
}
