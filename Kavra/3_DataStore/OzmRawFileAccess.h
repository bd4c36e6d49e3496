#pragma once
// The data-store container's handle on its operating-system file: open, length, positioned
// whole-range reads and writes, flush and close. Every failure is logged and left as a bracketed
// "[operation:code]" record in the error text; short transfers count as failures. Positioned
// transfers may run from several threads on one open handle; Open and Close must not overlap them.

#include <cstdint>

#include "3_Collections/OzmString.h"

// Fault seam for tests: called before every read, write and flush with the operation's name
// ("ReadFile", "WriteFile", "FlushFileBuffers"). Returning false makes the operation fail as an
// I/O error would. Null (the default) lets everything through.
typedef bool (*RawFileAccess_FaultHook_t)(const char *szOperation, int64_t nOffset, uint32_t uBytes);

class RawFileAccess_c
{
public:
  RawFileAccess_c() = default;
  ~RawFileAccess_c(); // closes a handle still open, quietly
  RawFileAccess_c(const RawFileAccess_c &) = delete;
  RawFileAccess_c &operator=(const RawFileAccess_c &) = delete;

  // The file's length when an existing file was opened, 0 when one was created, -1 on failure.
  // Creating without overwrite fails on an existing file; with it the file is emptied.
  int64_t Open(const char *szPath, bool isCreate, bool isOverwrite, bool isWritable);
  bool Close(); // the handle and the path are gone afterwards even when this fails
  bool ReadSync(void *pBuffer, int64_t nOffset, uint32_t uBytes);
  bool WriteSync(const void *pBuffer, int64_t nOffset, uint32_t uBytes);
  bool Flush();

  bool IsOpen() const { return m_hFile >= 0; }
  bool IsWritable() const { return m_isWritable; }
  const OzmString_c &GetPath() const { return m_sPath; }
  const OzmString_c &GetErrorText() const { return m_sErrorText; }

  static void SetFaultHook(RawFileAccess_FaultHook_t pfnHook);

private:
  void ReportError(const char *szOperation, int nCode);

  int m_hFile = -1;
  bool m_isWritable = false;
  OzmString_c m_sPath;      // UTF-8, as given to Open
  OzmString_c m_sErrorText; // appended, never cleared
};
