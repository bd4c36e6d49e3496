// POSIX form of the container's raw file: pread/pwrite never share a file position between callers.
// The records keep the operation names of the original layer; the codes are errno values, and a
// transfer that stops short without an error records EIO.
#include "3_DataStore/OzmRawFileAccess.h"

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmLog.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char *kSource = "3_DataStore\\Win_OzmDataStore";

std::atomic<RawFileAccess_FaultHook_t> g_pfnFaultHook{nullptr};

bool IsAllowed(const char *szOperation, int64_t nOffset, uint32_t uBytes)
{
  RawFileAccess_FaultHook_t pfnHook = g_pfnFaultHook.load(std::memory_order_acquire);
  return !pfnHook || pfnHook(szOperation, nOffset, uBytes);
}

} // namespace

void RawFileAccess_c::SetFaultHook(RawFileAccess_FaultHook_t pfnHook)
{
  g_pfnFaultHook.store(pfnHook, std::memory_order_release);
}

RawFileAccess_c::~RawFileAccess_c()
{
  if (m_hFile >= 0) ::close(m_hFile);
}

void RawFileAccess_c::ReportError(const char *szOperation, int nCode)
{
  OzmLog_c::Message(4, "Kavra", "RawFileAccess_c: I/O error on %s; code=%u\n", szOperation, (unsigned)nCode);
  m_sErrorText.Add("[");
  m_sErrorText.Add(szOperation);
  m_sErrorText.Add(":");
  m_sErrorText.Add((unsigned int)nCode);
  m_sErrorText.Add("]");
}

int64_t RawFileAccess_c::Open(const char *szPath, bool isCreate, bool isOverwrite, bool isWritable)
{
  if (m_hFile >= 0) OZM_ERROR(kSource, "RawFileAccess_c::Open: file already open");
  int nFlags = (isWritable ? O_RDWR : O_RDONLY) | O_CLOEXEC;
  if (isCreate) nFlags |= O_CREAT | (isOverwrite ? O_TRUNC : O_EXCL);
  int hFile = ::open(szPath ? szPath : "", nFlags, 0666);
  if (hFile < 0) {
    ReportError("CreateFile", errno);
    return -1;
  }
  struct stat sInfo;
  if (fstat(hFile, &sInfo) != 0) {
    int nCode = errno;
    ::close(hFile);
    ReportError(isCreate ? "CreateFile" : "GetFileSizeEx", nCode);
    return -1;
  }
  // A folder opens on this system, and root writes files without write permission: refuse both as
  // the original layer does.
  int nRefusal = S_ISDIR(sInfo.st_mode) ? EISDIR : (isWritable && !(sInfo.st_mode & S_IWUSR)) ? EACCES : 0;
  if (nRefusal) {
    ::close(hFile);
    ReportError("CreateFile", nRefusal);
    return -1;
  }
  m_hFile = hFile;
  m_isWritable = isWritable;
  m_sPath.Assign(szPath);
  return isCreate ? 0 : (int64_t)sInfo.st_size;
}

bool RawFileAccess_c::Close()
{
  if (m_hFile < 0) {
    m_sPath.Clear();
    return true;
  }
  int nResult = ::close(m_hFile);
  int nCode = errno;
  m_hFile = -1;
  m_isWritable = false;
  m_sPath.Clear();
  if (nResult != 0) {
    ReportError("CloseHandle", nCode);
    return false;
  }
  return true;
}

bool RawFileAccess_c::ReadSync(void *pBuffer, int64_t nOffset, uint32_t uBytes)
{
  if (!IsAllowed("ReadFile", nOffset, uBytes)) {
    ReportError("ReadFile", EIO);
    return false;
  }
  uint8_t *puTarget = (uint8_t *)pBuffer;
  uint64_t uDone = 0;
  while (uDone < uBytes) {
    ssize_t nRead = ::pread(m_hFile, puTarget + uDone, uBytes - uDone, (off_t)(nOffset + (int64_t)uDone));
    if (nRead < 0 && errno == EINTR) continue;
    if (nRead <= 0) {
      ReportError("ReadFile", nRead < 0 ? errno : EIO);
      return false;
    }
    uDone += (uint64_t)nRead;
  }
  return true;
}

bool RawFileAccess_c::WriteSync(const void *pBuffer, int64_t nOffset, uint32_t uBytes)
{
  if (!m_isWritable) OZM_ERROR(kSource, "RawFileAccess_c::WriteSync: file not writeable");
  if (!IsAllowed("WriteFile", nOffset, uBytes)) {
    ReportError("WriteFile", EIO);
    return false;
  }
  const uint8_t *puSource = (const uint8_t *)pBuffer;
  uint64_t uDone = 0;
  while (uDone < uBytes) {
    ssize_t nWritten = ::pwrite(m_hFile, puSource + uDone, uBytes - uDone, (off_t)(nOffset + (int64_t)uDone));
    if (nWritten < 0 && errno == EINTR) continue;
    if (nWritten <= 0) {
      ReportError("WriteFile", nWritten < 0 ? errno : EIO);
      return false;
    }
    uDone += (uint64_t)nWritten;
  }
  return true;
}

bool RawFileAccess_c::Flush()
{
  if (!m_isWritable) OZM_ERROR(kSource, "RawFileAccess_c::Flush: file not writeable");
  if (!IsAllowed("FlushFileBuffers", 0, 0)) {
    ReportError("FlushFileBuffers", EIO);
    return false;
  }
  if (::fsync(m_hFile) != 0) {
    ReportError("FlushFileBuffers", errno);
    return false;
  }
  return true;
}
