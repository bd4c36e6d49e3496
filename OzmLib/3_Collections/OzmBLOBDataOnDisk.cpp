#include "3_Collections/OzmBLOBDataOnDisk.h"

#include <unistd.h>

#include <cstring>

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmLog.h"

namespace {

const char *const kSource = "3_Collections\\OzmBLOBDataOnDisk";

} // namespace

OzmBLOBDataOnDisk_c::OzmBLOBDataOnDisk_c(const char *szPath, int64_t nPosition, int64_t nSize)
    : m_nPosition(nPosition), m_nSize(nSize)
{
  OZM_ASSERT(nPosition >= 0 && nSize >= 0, kSource);
  if (!szPath) szPath = "";
  size_t nLength = strlen(szPath);
  m_isPathCut = nLength > kMaxPathLength;
  if (m_isPathCut) nLength = kMaxPathLength;
  memcpy(m_szPath, szPath, nLength);
  m_szPath[nLength] = 0;
}

OzmBLOBDataOnDisk_c *OzmBLOBDataOnDisk_c::CreateForRegion(const char *szPath, int64_t nPosition,
                                                          int64_t nSize)
{
  if (!szPath || strlen(szPath) > kMaxPathLength || nPosition < 0 || nSize < 0) return nullptr;
  OzmFile_c oFile(szPath, OzmFile_c::eModeRead);
  if (!oFile.IsOpen()) return nullptr;
  const int64_t nFileSize = oFile.GetSize();
  if (nFileSize < 0 || nPosition > nFileSize || nSize > nFileSize - nPosition) {
    OzmLog_c::Message(5, "OzmBLOBData", "File %s holds %lld bytes, not %lld bytes at %lld\n", oFile.GetName(),
                      (long long)nFileSize, (long long)nSize, (long long)nPosition);
    return nullptr;
  }
  return new OzmBLOBDataOnDisk_c(szPath, nPosition, nSize);
}

bool OzmBLOBDataOnDisk_c::LoadBuffer(void *pBuffer, uint64_t nSize)
{
  bool isOk = false;
  OzmFile_c oFile;
  if (m_isPathCut || !oFile.Open(m_szPath, OzmFile_c::eModeRead)) {
    OzmLog_c::Message(5, "OzmBLOBData", "Unable to open file for swap in: %s", m_szPath);
  } else if (oFile.Seek(m_nPosition, OzmFile_c::eSeekBegin) != m_nPosition) {
    OzmLog_c::Message(5, "OzmBLOBData",
                      "OzmBLOBDataOnDisk_c::LoadBuffer: Unable to seek to position: %s:%lld", oFile.GetName(),
                      (long long)m_nPosition);
  } else if ((uint64_t)m_nSize > nSize || (m_nSize > 0 && oFile.Read(pBuffer, m_nSize) != m_nSize)) {
    // More than the buffer holds counts as a failed read: the bytes cannot be delivered.
    OzmLog_c::Message(5, "OzmBLOBData", "OzmBLOBDataOnDisk_c::LoadBuffer: File %s. Unable to read %lld bytes",
                      oFile.GetName(), (long long)m_nSize);
  } else {
    isOk = true;
  }
  oFile.Close();
  if (!isOk) memset(pBuffer, 0, (uint64_t)m_nSize < nSize ? (size_t)m_nSize : (size_t)nSize);
  return isOk;
}

OzmTemporaryBLOBDataOnDisk_c::OzmTemporaryBLOBDataOnDisk_c(const char *szPath, int64_t nPosition,
                                                           int64_t nSize)
    : OzmBLOBDataOnDisk_c(szPath, nPosition, nSize), m_nOwnerProcess((int32_t)getpid())
{}

OzmTemporaryBLOBDataOnDisk_c::~OzmTemporaryBLOBDataOnDisk_c()
{
  if (m_nOwnerProcess == (int32_t)getpid() && !m_isPathCut) OzmFile_DeleteFile(m_szPath, false);
}
