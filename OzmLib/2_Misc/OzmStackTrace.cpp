#include "2_Misc/OzmStackTrace.h"

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmLog.h"

#include <backtrace.h>
#include <cxxabi.h>
#include <dlfcn.h>
#include <unwind.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

const char *const g_lHeadlines[26] = {
    "Something sinister happed at",
    "An unfortunate program event took place at",
    "Guru meditation at",
    "The application undertook a less than desirable action at",
    "Program operation took a turn for the worse at",
    "Despite all good intentions, the program came to a halt at",
    "As it happened, the program reached its logical conclusion at",
    "Due to a CPU/neutrino interaction, the program has terminated at",
    "Unrecoverable bad program karma at",
    "The program decided to call it quits at",
    "Paranormal program behavior detected at",
    "HAL 9000 says: \"I'm sorry Dave, I'm afraid I can't do that.\" at",
    "WOPR says: \"Hello Joshua, let's play a quick game of Global Thermonuclear War instead.\" at",
    "Catastrophic failure at",
    "Due to the fundamental incompatibility between General Relativity and Quantum Mechanics, the program "
    "gave "
    "up at",
    "The program has discovered a remarkable proof that P!=NP which this dialog is too small to contain at",
    "Application did not make glorious benefit for action at",
    "Premium error at",
    "Surprising behavior at",
    "My powers can only be used for good, hence the stop at",
    "Nooo... mooore.... execute... energy.... at",
    "The application was met with mixed execution success at",
    "The application ran out of white smoke at",
    "The CPU started dreaming of electric sheep at",
    "The program proved itself to be halting at",
    "The application is solving P versus NP at",
};

constexpr int kMaxCaptureFrames = 256;
constexpr int64_t kLineRoom = 608; // room a frame line needs before it is written
constexpr int kMaxFileChars = 511;

char g_szSymbolSearchPath[4096];
bool g_isErrorFileWritten = false; // guarded by the debug lock

void IgnoreError(void *, const char *, int) {}

// The reader of symbols and line tables of every loaded module; made once, never freed.
backtrace_state *SymbolState()
{
  static backtrace_state *s_pState = backtrace_create_state(nullptr, 1, IgnoreError, nullptr);
  return s_pState;
}

void CopyCut(char *pOut, size_t nSize, const char *szText, size_t nMaxChars)
{
  size_t n = std::min(strnlen(szText, nMaxChars), nSize - 1);
  memcpy(pOut, szText, n);
  pOut[n] = 0;
}

struct LineLookup_s
{
  const char *szFunction = nullptr;
  const char *szFile = nullptr;
  int nLine = 0;
  bool isFound = false;
};

// Answers come from the innermost inlined function outwards; the last one names the function of
// the frame itself and the line in it, which is what a frame line shows.
int OnLine(void *pData, uintptr_t, const char *szFile, int nLine, const char *szFunction)
{
  LineLookup_s *p = (LineLookup_s *)pData;
  if (!szFunction && !szFile) return 0;
  p->szFunction = szFunction;
  p->szFile = szFile;
  p->nLine = nLine;
  p->isFound = true;
  return 0;
}

struct SymbolLookup_s
{
  const char *szName = nullptr;
  uintptr_t uStart = 0;
};

void OnSymbol(void *pData, uintptr_t, const char *szName, uintptr_t uStart, uintptr_t)
{
  SymbolLookup_s *p = (SymbolLookup_s *)pData;
  p->szName = szName;
  p->uStart = uStart;
}

struct UnwindWalk_s
{
  void **pFrames;
  int64_t nSkip;
  int64_t nRoom;
  int64_t nTaken;
};

// The first call is for the caller of _Unwind_Backtrace, as with glibc's backtrace().
_Unwind_Reason_Code OnUnwindFrame(_Unwind_Context *pContext, void *pData)
{
  UnwindWalk_s *p = (UnwindWalk_s *)pData;
  uintptr_t uPc = _Unwind_GetIP(pContext);
  if (uPc == 0) return _URC_END_OF_STACK;
  if (p->nSkip > 0) {
    --p->nSkip;
    return _URC_NO_REASON;
  }
  p->pFrames[p->nTaken++] = (void *)uPc;
  return p->nTaken >= p->nRoom ? _URC_END_OF_STACK : _URC_NO_REASON;
}

struct SimpleWalk_s
{
  void **pFrames;
  int64_t nRoom;
  int64_t nTaken;
};

int OnSimpleFrame(void *pData, uintptr_t uPc)
{
  SimpleWalk_s *p = (SimpleWalk_s *)pData;
  if (uPc == 0 || uPc == UINTPTR_MAX) return 1;
  p->pFrames[p->nTaken++] = (void *)uPc;
  return p->nTaken >= p->nRoom;
}

void SetName(OzmStackFrame_s *pFrame, const char *szMangled)
{
  int nStatus = 0;
  char *szDemangled = abi::__cxa_demangle(szMangled, nullptr, nullptr, &nStatus);
  OzmStackTrace_ShortenName(nStatus == 0 && szDemangled ? szDemangled : szMangled, pFrame->szSymbol,
                            sizeof pFrame->szSymbol);
  free(szDemangled);
}

bool StartsWith(const char *szText, const char *szPrefix)
{
  return !strncmp(szText, szPrefix, strlen(szPrefix));
}

bool EndsWithOperator(const char *szBegin, const char *szEnd)
{
  if (szEnd - szBegin < 8 || strncmp(szEnd - 8, "operator", 8)) return false;
  return szEnd - szBegin == 8 || !(isalnum((unsigned char)szEnd[-9]) || szEnd[-9] == '_');
}

} // namespace

void OzmStackTrace_ShortenName(const char *szName, char *pOut, int64_t nSize)
{
  if (nSize <= 0) return;
  // Angle brackets and braces hide the '(' of template arguments and lambda names; "operator()"
  // and "(anonymous namespace)" are parts of the name.
  const char *p = szName;
  int nDepth = 0;
  for (; *p; ++p) {
    if (EndsWithOperator(szName, p)) {
      if (p[0] == '(' && p[1] == ')') {
        ++p;
        continue;
      }
      if (strchr("<>-", *p)) { // operator<, <<, <=, <=>, >, >>, >=, ->
        while (p[1] && strchr("<>=", p[1]))
          ++p;
        continue;
      }
    }
    if (*p == '(' && nDepth == 0) {
      if (!StartsWith(p, "(anonymous namespace)")) break;
      p += strlen("(anonymous namespace)") - 1;
    } else if (*p == '<' || *p == '{') {
      ++nDepth;
    } else if ((*p == '>' || *p == '}') && nDepth > 0) {
      --nDepth;
    }
  }
  size_t n = std::min<size_t>(p - szName, nSize - 1);
  memcpy(pOut, szName, n);
  pOut[n] = 0;
}

__attribute__((noinline)) bool OzmStackTrace_c::Capture()
{
  int64_t nRoom = std::min<int64_t>(GetCapacity() - nCount, kMaxCaptureFrames);
  if (nRoom <= 0) return true;
  int64_t nSkipped = std::max<int64_t>(nSkip, 0);

  // The unwinder behind glibc's backtrace(), called directly: no wrapper frame to account for
  // (sanitizers wrap backtrace()) and nothing loaded lazily inside a signal handler.
  UnwindWalk_s oWalk{GetFrames() + nCount, nSkipped, nRoom, 0};
  _Unwind_Backtrace(OnUnwindFrame, &oWalk);
  if (oWalk.nTaken > 0 || oWalk.nSkip == 0) {
    nCount += oWalk.nTaken;
    return true;
  }

  // Fallback walker: the symbol reader's own unwinder.
  backtrace_state *pState = SymbolState();
  if (!pState) return false;
  SimpleWalk_s oSimple{GetFrames() + nCount, nRoom, 0};
  backtrace_simple(pState, (int)std::min<int64_t>(nSkipped, INT_MAX), OnSimpleFrame, IgnoreError, &oSimple);
  nCount += oSimple.nTaken;
  return true;
}

bool OzmStackTrace_c::ResolveFrame(int64_t nIndex, OzmStackFrame_s *pFrame) const
{
  backtrace_state *pState = SymbolState();
  if (nIndex < 0 || nIndex >= GetCount()) return false;

  uintptr_t uAddress = (uintptr_t)GetFrames()[nIndex];
  pFrame->uAddress = uAddress;
  pFrame->nLine = 0;
  pFrame->uSymbolDisplacement = 0;
  pFrame->uLineDisplacement = 0;
  pFrame->szFile[0] = 0;
  strcpy(pFrame->szSymbol, "<Unknown Module>");

  Dl_info oModule;
  if (!dladdr((void *)uAddress, &oModule) || !oModule.dli_fname) {
    pFrame->uAddress = 0;
    return true;
  }

  // Return addresses point behind the call; look up the call instruction itself.
  bool isReturnAddress = !(nIndex == 0 && isFirstFrameFaulting);
  uintptr_t uLookup = isReturnAddress && uAddress > 0 ? uAddress - 1 : uAddress;
  LineLookup_s oLine;
  SymbolLookup_s oSymbol;
  if (pState) {
    backtrace_pcinfo(pState, uLookup, OnLine, IgnoreError, &oLine);
    backtrace_syminfo(pState, uLookup, OnSymbol, IgnoreError, &oSymbol);
  }
  if (!oSymbol.szName && oModule.dli_sname) {
    oSymbol.szName = oModule.dli_sname;
    oSymbol.uStart = (uintptr_t)oModule.dli_saddr;
  }
  const char *szName = oLine.szFunction ? oLine.szFunction : oSymbol.szName;
  if (!szName) return true;

  SetName(pFrame, szName);
  if (oSymbol.szName && oSymbol.uStart <= uAddress)
    pFrame->uSymbolDisplacement = (uint32_t)std::min<uintptr_t>(uAddress - oSymbol.uStart, UINT32_MAX);
  if (oLine.isFound && oLine.szFile && *oLine.szFile) {
    CopyCut(pFrame->szFile, sizeof pFrame->szFile, oLine.szFile, kMaxFileChars);
    pFrame->nLine = oLine.nLine;
  }
  return true;
}

void OzmStackTrace_c::Format(char *pBuffer, int64_t nSize, const char *szIndent) const
{
  if (!pBuffer || nSize <= 0) return;
  int64_t nLength = strnlen(pBuffer, nSize);
  if (nLength >= nSize) return; // not a terminated text: leave it alone
  if (!szIndent) szIndent = "";

  OzmStackFrame_s oFrame;
  for (int64_t i = 0; ResolveFrame(i, &oFrame); ++i) {
    int64_t nLeft = nSize - nLength;
    if (nLeft < kLineRoom) break;
    int n = oFrame.szFile[0]
                ? snprintf(pBuffer + nLength, nLeft, "%s0x%016llX : %s(), %s line %d\n", szIndent,
                           (unsigned long long)oFrame.uAddress, oFrame.szSymbol, oFrame.szFile, oFrame.nLine)
                : snprintf(pBuffer + nLength, nLeft, "%s0x%016llX : %s()\n", szIndent,
                           (unsigned long long)oFrame.uAddress, oFrame.szSymbol);
    if (n < 0) break;
    nLength += std::min<int64_t>(n, nLeft - 1);
  }
}

const char *OzmStackTrace_GetHeadline(int64_t nSeconds)
{
  int64_t nIndex = nSeconds % 26;
  return g_lHeadlines[nIndex < 0 ? nIndex + 26 : nIndex];
}

void OzmStackTrace_SetSymbolSearchPath(const char *szPath)
{
  CopyCut(g_szSymbolSearchPath, sizeof g_szSymbolSearchPath, szPath ? szPath : "",
          sizeof g_szSymbolSearchPath);
}

const char *OzmStackTrace_GetSymbolSearchPath()
{
  return g_szSymbolSearchPath;
}

void OzmStackTrace_Prepare()
{
  OzmStackTrace_tc<4, 0> oTrace;
  oTrace.Capture(); // the unwinder reads its tables once
  SymbolState();
}

void OzmDebug_DumpStack(const OzmStackTrace_c &oTrace, const char *szReason)
{
  OzmDebug_DumpStackAt(oTrace, szReason, (int64_t)time(nullptr));
}

void OzmDebug_DumpStackAt(const OzmStackTrace_c &oTrace, const char *szReason, int64_t nSeconds)
{
  char *pFatal = OzmDebug_GetFatalTextBuffer();
  const int64_t nSize = Ozm::KavraLib::FatalException::kTextSize;

  char szTime[64] = "(Unknown date/time)";
  time_t nTime = (time_t)nSeconds;
  char szCalendar[64];
  if (ctime_r(&nTime, szCalendar)) {
    szCalendar[strcspn(szCalendar, "\n")] = 0;
    CopyCut(szTime, sizeof szTime, szCalendar, sizeof szTime);
  }

  int64_t nLength = strnlen(pFatal, nSize - 1);
  pFatal[nLength] = 0;
  snprintf(pFatal + nLength, nSize - nLength, "%s %s.\nBuild %d @ %s\n%s\nCall stack:\n",
           OzmStackTrace_GetHeadline(nSeconds), szTime, OzmDebug_GetBuildNumber(),
           OzmStackTrace_GetBuildStamp(), szReason ? szReason : "");
  oTrace.Format(pFatal, nSize, "    ");

  if (g_isErrorFileWritten) return;
  g_isErrorFileWritten = true;

  const char *szFolder = OzmDebug_GetErrorFileFolder();
  char szPath[PATH_MAX + 16];
  size_t nFolder = strlen(szFolder);
  if (nFolder == 0)
    snprintf(szPath, sizeof szPath, "OzmError.txt");
  else
    snprintf(szPath, sizeof szPath, "%s%sOzmError.txt", szFolder, szFolder[nFolder - 1] == '/' ? "" : "/");

  OzmLog_c::Message(2, "OzmLib", "OzmDebug_DumpStack: Dumping stack to file '%s'\n", szPath);
  FILE *pFile = fopen(szPath, "we");
  FILE *pOut = pFile ? pFile : stderr;
  fwrite(pFatal, 1, strlen(pFatal), pOut);
  if (pFile)
    fclose(pFile);
  else
    fflush(stderr);
}
