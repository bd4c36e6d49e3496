#include "3_Collections/OzmBLOBSwapFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmFileSystem.h"
#include "2_Misc/OzmLog.h"
#include "2_OzmVFS/OzmMutex.h"
#include "3_Collections/OzmBLOBDataOnDisk.h"

namespace {

const char *const kSource = "3_Collections\\OzmBLOBSwapFile";

const size_t kFolderSize = 261;   // 260 characters and the terminator
const size_t kRawPathSize = 1024; // room to see that a path is too long

// A folder of this user that nobody else may enter: made 0700 when missing, tightened to 0700 when
// it is ours, refused when it is a link, no folder or someone else's.
bool MakePrivateFolder(const char *szFolder)
{
  OzmScopedLock oLock(OzmFileSystem_GetMutex(), kSource, __LINE__);
  if (mkdir(szFolder, 0700) != 0 && errno != EEXIST) return false;
  int fd = open(szFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat oStat;
  bool isPrivate = fstat(fd, &oStat) == 0 && S_ISDIR(oStat.st_mode) && oStat.st_uid == geteuid();
  if (isPrivate && (oStat.st_mode & 077)) isPrivate = fchmod(fd, 0700) == 0;
  close(fd);
  return isPrivate;
}

bool WriteAll(int fd, const void *pData, uint64_t nSize)
{
  const uint8_t *pu = (const uint8_t *)pData;
  while (nSize > 0) {
    size_t nPiece = nSize < (1u << 30) ? (size_t)nSize : (size_t)1 << 30;
    ssize_t nWritten = write(fd, pu, nPiece);
    if (nWritten < 0 && errno == EINTR) continue;
    if (nWritten <= 0) return false;
    pu += nWritten;
    nSize -= (uint64_t)nWritten;
  }
  return true;
}

} // namespace

OzmBLOBSwapFile_c *OzmBLOBSwapFile_c::GetSwapper()
{
  static OzmBLOBSwapFile_c *s_pSwapper = new OzmBLOBSwapFile_c();
  return s_pSwapper;
}

bool OzmBLOBSwapFile_c::GetSwapFilePath(const void *pBlock, char *szPath, size_t nSize)
{
  char szFolder[kFolderSize], szRaw[kRawPathSize];
  OzmFile_GetCacheFolder(szFolder, sizeof szFolder);
  snprintf(szRaw, sizeof szRaw, "%s/BLOBData-%p.swp", szFolder, pBlock);
  if (!szFolder[0]) return false; // never the root folder
  // Swap files lie on the disk itself: one inside an archive would be written and read back by
  // different file systems.
  return OzmFile_NormalizePath(szPath, szRaw, nSize < kOzmFile_PathRoom ? nSize : kOzmFile_PathRoom) &&
         OzmFileSystem_GetArchivePathLength(szPath) == 0;
}

OzmBLOBDataLoader_c *OzmBLOBSwapFile_c::WriteSwapFile(const OzmBLOBData_c *pBlock, const void *pBuffer,
                                                      uint64_t nSize)
{
  char szPath[kOzmFile_PathRoom];
  if (!GetSwapFilePath(pBlock, szPath, sizeof szPath)) {
    char szFolder[kFolderSize];
    OzmFile_GetCacheFolder(szFolder, sizeof szFolder);
    OzmLog_c::Message(5, "OzmBLOBData", "File open failed. Keeping data in memory: %s/BLOBData-%p.swp",
                      szFolder, (const void *)pBlock);
    return nullptr;
  }
  int fd;
  {
    // Exclusive: a name that exists belongs to someone else (another process, a crashed run) and is
    // never overwritten.
    OzmScopedLock oLock(OzmFileSystem_GetMutex(), kSource, __LINE__);
    fd = open(szPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  }
  if (fd < 0) {
    OzmLog_c::Message(5, "OzmBLOBData", "File open failed. Keeping data in memory: %s", szPath);
    return nullptr;
  }
  const bool isWritten = WriteAll(fd, pBuffer, nSize);
  if (close(fd) != 0 || !isWritten) {
    // A full disk keeps the block in memory; the file is ours, so it goes.
    {
      OzmScopedLock oLock(OzmFileSystem_GetMutex(), kSource, __LINE__);
      unlink(szPath);
    }
    OzmLog_c::Message(5, "OzmBLOBData",
                      "Unable to write to opened file on swap out: %s. Keeping data in memory", szPath);
    return nullptr;
  }
  return new OzmTemporaryBLOBDataOnDisk_c(szPath, 0, (int64_t)nSize);
}

bool OzmBLOBSwapFile_c::MakeDefaultSwapFolder(char *szFolder, size_t nSize)
{
  char szTemp[kOzmFile_PathRoom], szRaw[kRawPathSize];
  if (!szFolder || nSize == 0 || !OzmFile_GetTempPath(szTemp, sizeof szTemp)) return false;
  const size_t nRoom = nSize < kOzmFile_PathRoom ? nSize : kOzmFile_PathRoom;
  for (int i = 0; i < 2; ++i) {
    if (i == 0)
      snprintf(szRaw, sizeof szRaw, "%sOzmSwap", szTemp);
    else
      snprintf(szRaw, sizeof szRaw, "%sOzmSwap-%u", szTemp, (unsigned)geteuid());
    if (OzmFile_NormalizePath(szFolder, szRaw, nRoom) && MakePrivateFolder(szFolder)) return true;
  }
  szFolder[0] = 0;
  return false;
}

void OzmBLOBSwapFile_c::SetDefaultSwapFolder()
{
  char szFolder[kFolderSize];
  if (MakeDefaultSwapFolder(szFolder, sizeof szFolder))
    OzmFile_SetCacheFolder(szFolder);
  else
    OzmLog_c::Message(5, "OzmBLOBData",
                      "No private swap folder in the temporary folder. Cache folder kept\n");
}
