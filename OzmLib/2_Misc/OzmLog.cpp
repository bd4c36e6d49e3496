#include "2_Misc/OzmLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmLogStream.h"
#include "2_OzmVFS/OzmMutex.h"

namespace {

std::atomic<bool> g_isEnabled{false};
const bool g_isBreakOnError = true;

// Per-thread pause flag: null (never set) or any non-null value for "paused". Kept for the process.
OzmTLS &PauseSlot()
{
  static OzmTLS *s_pSlot = new OzmTLS("OzmLog_cIsPauseTLS");
  return *s_pSlot;
}

int StreamLevelOf(int nLevel)
{
  switch (nLevel) {
  case 4:
    return 0;
  case 5:
    return 1;
  case 2:
  case 3:
    return 2;
  default:
    return 3;
  }
}

// The platform's debugger channel: the standard error stream, only while a debugger is attached.
void DebuggerOutput(const char *szText)
{
  if (OzmDebug_IsDebuggerPresent()) fputs(szText, stderr);
}

void BreakOnError(int nLevel)
{
  if (nLevel == 4 && g_isBreakOnError && OzmDebug_AreChecksEnabled() && OzmDebug_IsDebuggerPresent())
    OzmDebug_Break();
}

} // namespace

void OzmLog_c::Message(int nLevel, const char *szSource, const char *szFormat, ...)
{
  if (IsPaused()) return;
  // Texts longer than the buffer are cut; a cut text still ends with a line break so that the next
  // message starts a line of its own.
  char szText[20000];
  va_list args;
  va_start(args, szFormat);
  int nLength = vsnprintf(szText, sizeof szText, szFormat, args);
  va_end(args);
  if (nLength < 0)
    szText[0] = 0;
  else if ((size_t)nLength >= sizeof szText)
    szText[sizeof szText - 2] = '\n';
  Output(nLevel, szSource, szText);
  BreakOnError(nLevel);
}

void OzmLog_c::MessageText(int nLevel, const char *szSource, const char *szText)
{
  if (IsPaused()) return;
  Output(nLevel, szSource, szText);
  BreakOnError(nLevel);
}

bool OzmLog_c::IsPaused()
{
  return PauseSlot().Get() != nullptr;
}

void OzmLog_c::SetPaused(bool isPaused)
{
  PauseSlot().Set(isPaused ? (void *)1 : nullptr);
}

void OzmLog_c::Output(int nLevel, const char *szSource, const char *szText)
{
  if (!g_isEnabled.load(std::memory_order_relaxed)) return;
  if (!szSource) szSource = "";
  if (!szText) szText = "";

  // Sent before the stream lock is taken.
  if (nLevel == 4 || nLevel == 5) {
    DebuggerOutput(szText);
  } else {
    // "<source>: <text>", only when it fits the 512-byte buffer with room to spare.
    const size_t nSource = strlen(szSource), nText = strlen(szText);
    if (nSource + nText < 500) {
      char szDebugText[512];
      memcpy(szDebugText, szSource, nSource);
      memcpy(szDebugText + nSource, ": ", 2);
      memcpy(szDebugText + nSource + 2, szText, nText + 1);
      DebuggerOutput(szDebugText);
    }
  }

  OzmLogStream_Lock();
  OzmLogStreamLine_c *pLine = OzmLogStream_BeginLine(StreamLevelOf(nLevel));
  pLine->Append("  ", 2);
  pLine->Append(szSource);
  pLine->Append(": ", 2);
  pLine->Append(szText);
  OzmLogStream_WriteLine(pLine);
  OzmLogStream_Unlock();
}

void OzmLog_Enable()
{
  g_isEnabled.store(true, std::memory_order_relaxed);
}
void OzmLog_Disable()
{
  g_isEnabled.store(false, std::memory_order_relaxed);
}
bool OzmLog_IsEnabled()
{
  return g_isEnabled.load(std::memory_order_relaxed);
}
