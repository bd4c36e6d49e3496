// Provisional log front: writes to the standard error stream while enabled.
#include "2_Misc/OzmLog.h"

#include <cstdarg>
#include <cstdio>

namespace {
bool g_isEnabled = false;
thread_local bool t_isPaused = false;
} // namespace

void OzmLog_c::Message(int nLevel, const char *szSource, const char *szFormat, ...)
{
  if (t_isPaused) return;
  char szText[20000];
  va_list args;
  va_start(args, szFormat);
  vsnprintf(szText, sizeof szText, szFormat, args);
  va_end(args);
  Output(nLevel, szSource, szText);
}
void OzmLog_c::MessageText(int nLevel, const char *szSource, const char *szText)
{
  if (!t_isPaused) Output(nLevel, szSource, szText);
}
bool OzmLog_c::IsPaused() { return t_isPaused; }
void OzmLog_c::SetPaused(bool isPaused) { t_isPaused = isPaused; }
void OzmLog_c::Output(int, const char *szSource, const char *szText)
{
  if (g_isEnabled) fprintf(stderr, "%s: %s", szSource, szText);
}
void OzmLog_Enable() { g_isEnabled = true; }
void OzmLog_Disable() { g_isEnabled = false; }
bool OzmLog_IsEnabled() { return g_isEnabled; }
