#pragma once
// Stack traces for the fatal path: return addresses of the calling thread, resolved to function,
// source file and line, and the crash dump that goes into the fatal report and, once per process,
// into the error file "OzmError.txt".

#include <cstdint>

// One resolved frame, built on the fly for each printed line.
struct OzmStackFrame_s
{
  uint64_t uAddress;            // 0 when no loaded module holds the address
  int32_t nLine;                // 0 without source line
  uint32_t uSymbolDisplacement; // bytes from the symbol's start
  uint32_t uLineDisplacement;   // not known on this platform: 0
  char szSymbol[64];            // "<Unknown Module>" when no symbol is found
  char szFile[576];             // empty when no line is found; at most 511 characters
};

class OzmStackTrace_c
{
public:
  virtual int32_t GetCapacity() const = 0;
  virtual void **GetFrames() = 0;
  virtual void *const *GetFrames() const = 0;
  virtual ~OzmStackTrace_c() = default;
  virtual int64_t GetCount() const { return nCount; }

  // Appends the calling thread's return addresses, without the nSkip innermost frames (the first
  // of which is Capture itself). False when no walker could read the stack.
  bool Capture();
  // False when nIndex is not below the frame count.
  bool ResolveFrame(int64_t nIndex, OzmStackFrame_s *pFrame) const;
  // Appends one line per frame to the NUL-terminated text in pBuffer while at least 608 of the
  // nSize bytes are left.
  void Format(char *pBuffer, int64_t nSize, const char *szIndent) const;

  int64_t nCount = 0;
  int64_t nSkip = 0;
  bool isFirstFrameFaulting = false; // frame 0 is an interrupted instruction, not a return address
};

template <int32_t Capacity, int64_t Skip> class OzmStackTrace_tc : public OzmStackTrace_c
{
public:
  OzmStackTrace_tc() { nSkip = Skip; }
  int32_t GetCapacity() const override { return Capacity; }
  void **GetFrames() override { return lFrames; }
  void *const *GetFrames() const override { return lFrames; }

  void *lFrames[Capacity];
};

// Appends the dump (headline, time, build, reason, frames) to the fatal text of OzmDebug and
// writes the error file the first time. The caller holds the debug lock.
void OzmDebug_DumpStack(const OzmStackTrace_c &oTrace, const char *szReason);
// The same at a given time in seconds since 1970.
void OzmDebug_DumpStackAt(const OzmStackTrace_c &oTrace, const char *szReason, int64_t nSeconds);

// Headline phrase of a dump made at the given seconds since 1970.
const char *OzmStackTrace_GetHeadline(int64_t nSeconds);
// Compile date and time of the engine, such as "Nov 30 2015 14:41:25".
const char *OzmStackTrace_GetBuildStamp();

// Extra folders with debug information (at most 4095 characters; null empties). Kept for the
// configuration; the symbol reader here finds the debug information of every module by itself.
void OzmStackTrace_SetSymbolSearchPath(const char *szPath);
const char *OzmStackTrace_GetSymbolSearchPath();

// Readies the symbol reader ahead of a crash, so that a signal handler does not start it.
void OzmStackTrace_Prepare();

// Short form of a demangled function name: parameters dropped (cut at the '(' that opens them),
// then cut to nSize - 1 characters.
void OzmStackTrace_ShortenName(const char *szName, char *pOut, int64_t nSize);
