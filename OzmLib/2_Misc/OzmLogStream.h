#pragma once
// The log stream: the log file, its lock and one line buffer per stream level (0 error, 1 warning,
// 2 info, 3 debug). A line is built and written while the lock is held, so lines of different threads
// never interleave, and every line is flushed at once. Until OzmLogStream_Init opens a file, and after
// OzmLogStream_DeInit, lines go to the standard output.

#include <cstddef>
#include <cstdint>

// The text of one line being built. Emptied by OzmLogStream_WriteLine / OzmLogStream_EndLine.
class OzmLogStreamLine_c
{
public:
  OzmLogStreamLine_c() = default;
  ~OzmLogStreamLine_c();
  OzmLogStreamLine_c(const OzmLogStreamLine_c &) = delete;
  OzmLogStreamLine_c &operator=(const OzmLogStreamLine_c &) = delete;

  void Append(const char *szText); // null appends nothing
  void Append(const char *pText, size_t nLength);
  void AppendInt64(int64_t nValue);   // "%lld"
  void AppendUInt64(uint64_t uValue); // "%llu"
  void Clear() { m_nLength = 0; }

  const char *GetText() const { return m_pText ? m_pText : ""; }
  size_t GetLength() const { return m_nLength; }

private:
  char *m_pText = nullptr; // zero-terminated once anything was appended
  size_t m_nLength = 0;
  size_t m_nCapacity = 0;
};

// KAVRA3_LOGFILE, or "Kavra3.log" when it is unset, empty or longer than 260 characters. Read once.
const char *OzmLogStream_GetLogFileName();

// Opens the log file and writes its header. A relative name lands in the work folder. A null name
// keeps the standard output and writes no header; a file that cannot be opened keeps the stream in use.
// Kavra_LogModeAppend (first character present and not '0') appends instead of truncating.
void OzmLogStream_Init(const char *szFileName);
void OzmLogStream_DeInit();

// The stream lock ("OzmLogStream"); recursive. Hold it from OzmLogStream_BeginLine to the write.
void OzmLogStream_Lock();
void OzmLogStream_Unlock();

// Returns the level's line buffer with the local time stamp and "[<level name>] " appended.
// Levels above 3 are written as "Debug".
OzmLogStreamLine_c *OzmLogStream_BeginLine(int nStreamLevel);
// Writes the buffer's text to the stream, flushes it and empties the buffer.
void OzmLogStream_WriteLine(OzmLogStreamLine_c *pLine);
// Appends "\n", then as OzmLogStream_WriteLine.
void OzmLogStream_EndLine(OzmLogStreamLine_c *pLine);

// The path of the log file ("Kavra3.log" before OzmLogStream_Init).
const char *OzmLogStream_GetFilePath();
