#include "2_Misc/OzmFileSystemDirect.h"

#include <cstring>
#include <strings.h>

#include "2_Misc/OzmFile.h"

// OzmFileDirect_c ----------------------------------------------------------------------------------------

OzmFileDirect_c::OzmFileDirect_c(const char *szPath) : OzmFileInterface_c(OzmFileSystemDirect_c::GetGlobal())
{
  // A path that does not fit stays empty rather than cut into another path; it never opens.
  size_t nLength = szPath ? strlen(szPath) : 0;
  if (nLength >= sizeof this->szPath) nLength = 0;
  memcpy(this->szPath, szPath ? szPath : "", nLength);
  this->szPath[nLength] = 0;
}

OzmFileDirect_c::~OzmFileDirect_c()
{
  Close();
}

bool OzmFileDirect_c::Open(uint32_t uFlags, uint32_t uBits)
{
  Close();
  pStream = OzmFile_OpenStream(szPath, uFlags, uBits);
  if (!pStream) return false;
  uOpenFlags = uFlags;
  uPermissions = uBits;
  m_eLast = eLastNone;
  nSize = fseeko(pStream, 0, SEEK_END) == 0 ? (int64_t)ftello(pStream) : -1;
  nPosition = nSize;
  if (!(uFlags & eOzmFile_Append)) nPosition = fseeko(pStream, 0, SEEK_SET) == 0 ? 0 : -1;
  return true;
}

void OzmFileDirect_c::Close()
{
  if (!pStream) return;
  fclose(pStream);
  pStream = nullptr;
}

int64_t OzmFileDirect_c::Seek(int64_t nOffset, int32_t nAnchor)
{
  if (!pStream) return -1;
  int nWhence = SEEK_SET;
  if (nAnchor == eOzmFileSeek_Current)
    nWhence = SEEK_CUR;
  else if (nAnchor == eOzmFileSeek_End)
    nWhence = SEEK_END;
  if (fseeko(pStream, (off_t)nOffset, nWhence) != 0) return -1; // the position stays
  m_eLast = eLastNone;
  nPosition = (int64_t)ftello(pStream);
  return nPosition;
}

bool OzmFileDirect_c::PrepareFor(int eDirection)
{
  if (m_eLast != eLastNone && m_eLast != eDirection && fseeko(pStream, 0, SEEK_CUR) != 0) return false;
  m_eLast = eDirection;
  return true;
}

int64_t OzmFileDirect_c::Read(void *pBuffer, int64_t nCount)
{
  if (!pStream || !PrepareFor(eLastRead)) return -1;
  int64_t nRead = OzmFile_ReadStream(pStream, pBuffer, nCount);
  if (nRead < 0) {
    // A short read has moved the stream: put it back where the position says.
    if (nPosition >= 0) fseeko(pStream, (off_t)nPosition, SEEK_SET);
    m_eLast = eLastNone;
    return -1;
  }
  nPosition += nRead;
  return nRead;
}

int64_t OzmFileDirect_c::Write(const void *pData, int64_t nCount)
{
  if (!pStream || !PrepareFor(eLastWrite)) return -1;
  if (OzmFile_WriteStream(pStream, pData, nCount) < 0) {
    if (nPosition >= 0) fseeko(pStream, (off_t)nPosition, SEEK_SET);
    m_eLast = eLastNone;
    return -1;
  }
  nPosition += nCount;
  if (nPosition > nSize) nSize = nPosition;
  return nCount;
}

bool OzmFileDirect_c::Delete()
{
  Close();
  return OzmFile_DeleteFileDirect(szPath) == 0;
}

bool OzmFileDirect_c::SetPermissions(uint32_t uBits)
{
  return OzmFile_SetPermissionsDirect(szPath, uBits) == 0;
}

bool OzmFileDirect_c::Flush()
{
  return pStream && fflush(pStream) == 0;
}

bool OzmFileDirect_c::HasName(const char *szName)
{
  return szName && strcasecmp(szPath, szName) == 0;
}

// OzmFileSystemDirect_c ----------------------------------------------------------------------------------

OzmFileSystemDirect_c *OzmFileSystemDirect_c::GetGlobal()
{
  // Never destroyed: files may still be given back while the process ends.
  static OzmFileSystemDirect_c *s_pGlobal = new OzmFileSystemDirect_c();
  return s_pGlobal;
}

OzmFileInterface_c *OzmFileSystemDirect_c::Open(const char *szPath, uint32_t uFlags, uint32_t uBits)
{
  OzmFileDirect_c *pFile = new OzmFileDirect_c(szPath);
  pFile->Open(uFlags, uBits);
  return pFile;
}

OzmFileInterface_c *OzmFileSystemDirect_c::GetFile(const char *szPath)
{
  return OzmFile_IsFile(szPath) ? new OzmFileDirect_c(szPath) : nullptr;
}

bool OzmFileSystemDirect_c::SetPermissions(const char *szPath, uint32_t uBits)
{
  return OzmFile_SetPermissionsDirect(szPath, uBits) == 0;
}

bool OzmFileSystemDirect_c::Exists(const char *szPath)
{
  return OzmFile_IsFile(szPath);
}

bool OzmFileSystemDirect_c::Delete(const char *szPath)
{
  return OzmFile_DeleteFileDirect(szPath) == 0;
}

int32_t OzmFileSystemDirect_c::Rename(const char *szOldPath, const char *szNewPath)
{
  return OzmFile_MoveFile(szOldPath, szNewPath);
}

bool OzmFileSystemDirect_c::CreateFolder(const char *szPath)
{
  return OzmFile_CreateFolderDirect(szPath) == 0;
}

bool OzmFileSystemDirect_c::RemoveFolder(const char *szPath)
{
  return OzmFile_RemoveFolderDirect(szPath) == 0;
}

bool OzmFileSystemDirect_c::IsFolder(const char *szPath)
{
  return OzmFile_IsFolder(szPath);
}

void OzmFileSystemDirect_c::ForEachFile(const char *szFolder, const char *szSuffix,
                                        OzmFileSystem_FileCB_t pfnFile, OzmFileSystem_FolderCB_t pfnFolder,
                                        void *pUserData, bool isRecursive)
{
  OzmFile_ForEachFileDirect(szFolder, szSuffix, pfnFile, pfnFolder, pUserData, isRecursive);
}
