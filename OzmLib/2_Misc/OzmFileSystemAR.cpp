#include "2_Misc/OzmFileSystemAR.h"

#include "1_AtomicTypes/OzmASCII.h"
#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmFileAR.h"
#include "2_Misc/OzmFileSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#define OZMFILESYSTEMAR_SRC "2_Misc\\OzmFileSystemAR"
#define OZM_LOCK(m) OzmScopedLock OZM_LOCK_NAME(__LINE__)(m, OZMFILESYSTEMAR_SRC, __LINE__)
#define OZM_LOCK_NAME(n) OZM_LOCK_NAME2(n)
#define OZM_LOCK_NAME2(n) oLock##n

namespace {

// A path split into its archive path and the path inside the archive (hash 0: the archive itself).
struct ARPath_s
{
  explicit ARPath_s(const char *szPath)
  {
    szArchive[0] = szInner[0] = 0;
    const int32_t nArchive = OzmFileSystem_GetArchivePathLength(szPath);
    if (nArchive <= 0 || (size_t)nArchive >= sizeof szArchive) return;
    memcpy(szArchive, szPath, (size_t)nArchive);
    szArchive[nArchive] = 0;
    const char *szRest = szPath + nArchive;
    while (*szRest == '/')
      ++szRest;
    size_t nInner = strlen(szRest);
    while (nInner > 0 && szRest[nInner - 1] == '/')
      --nInner;
    if (nInner >= sizeof szInner) return;
    memcpy(szInner, szRest, nInner);
    szInner[nInner] = 0;
    uHash = nInner ? OzmASCII_Hash64NoCase(szInner) : 0;
    isValid = true;
  }
  char szArchive[kOzmFile_PathRoom];
  char szInner[kOzmFile_PathRoom];
  uint64_t uHash = 0;
  bool isValid = false;
};

} // namespace

OzmFileSystemAR_c *OzmFileSystemAR_c::GetGlobal()
{
  // Never destroyed: files may still be given back while the process ends.
  static OzmFileSystemAR_c *s_pGlobal = new OzmFileSystemAR_c();
  return s_pGlobal;
}

void OzmFileSystemAR_Init()
{
  OZM_LOCK(OzmFileSystem_GetMutex());
  OzmFileSystem_c::GetGlobal()->SetArchiveFileSystem(OzmFileSystemAR_c::GetGlobal());
}

// Archive look-up (oMutex held)
// ------------------------------------------------------------------------------

OzmAR_c *OzmFileSystemAR_c::Find(const char *szArchivePath, bool *pisFromKept)
{
  if (pisFromKept) *pisFromKept = false;
  for (const std::unique_ptr<OzmAR_c> &pArchive : m_lpOpen)
    if (pArchive->HasName(szArchivePath)) return pArchive.get();
  for (auto it = m_lpKept.begin(); it != m_lpKept.end(); ++it) {
    if (!(*it)->HasName(szArchivePath)) continue;
    m_lpOpen.push_back(std::move(*it));
    m_lpKept.erase(it);
    if (pisFromKept) *pisFromKept = true;
    return m_lpOpen.back().get();
  }
  return nullptr;
}

bool OzmFileSystemAR_c::IsInList(const char *szArchivePath)
{
  for (const std::unique_ptr<OzmAR_c> &pArchive : m_lpOpen)
    if (pArchive->HasName(szArchivePath)) return true;
  for (const std::unique_ptr<OzmAR_c> &pArchive : m_lpKept)
    if (pArchive->HasName(szArchivePath)) return true;
  return false;
}

OzmAR_c *OzmFileSystemAR_c::Make(const char *szArchivePath)
{
  // An archive that is refused, or whose opening stops with a fatal error, writes nothing as it goes.
  auto pArchive = std::make_unique<OzmAR_c>(szArchivePath);
  {
    OZM_LOCK(pArchive->oMutex);
    if (!pArchive->Open()) return nullptr;
  }
  m_lpOpen.push_back(std::move(pArchive));
  return m_lpOpen.back().get();
}

OzmAR_c *OzmFileSystemAR_c::OpenArchive(const char *szArchivePath, bool isCreate, bool *pisFromKept)
{
  OZM_LOCK(oMutex);
  if (OzmAR_c *pArchive = Find(szArchivePath, pisFromKept)) return pArchive;
  if (!isCreate && !OzmFile_IsFile(szArchivePath)) return nullptr;
  return Make(szArchivePath);
}

// Holds an archive for one operation; one that was not open before is released afterwards.
OzmAR_c *OzmFileSystemAR_c::Reference(const char *szArchivePath, bool &isWasOpen)
{
  bool isFromKept = false;
  OzmAR_c *pArchive = Find(szArchivePath, &isFromKept);
  isWasOpen = pArchive && !isFromKept;
  if (!pArchive) {
    if (!OzmFile_IsFile(szArchivePath) || !(pArchive = Make(szArchivePath))) return nullptr;
    pArchive->isKeepCached = false;
  }
  ++pArchive->nHolds;
  return pArchive;
}

void OzmFileSystemAR_c::Unreference(OzmAR_c *pArchive, bool isWasOpen)
{
  if (--pArchive->nHolds > 0) return;
  if (!isWasOpen || pArchive->isReleasePending) ReleaseIfUnused(pArchive);
}

template <typename R, typename F>
R OzmFileSystemAR_c::WithHeldArchive(const char *szArchivePath, R nFail, F fn)
{
  bool isWasOpen = false;
  OzmAR_c *pArchive = Reference(szArchivePath, isWasOpen);
  if (!pArchive) return nFail;
  R nResult;
  {
    OZM_LOCK(pArchive->oMutex);
    nResult = fn(pArchive);
  }
  Unreference(pArchive, isWasOpen);
  return nResult;
}

void OzmFileSystemAR_c::ReleaseIfUnused(OzmAR_c *pArchive)
{
  if (!pArchive->isAutoRelease || pArchive->nSessions > 0) return;
  {
    OZM_LOCK(pArchive->oMutex);
    if (pArchive->GetOpenFileCount() > 0) return;
  }
  if (pArchive->nHolds > 0) {
    pArchive->isReleasePending = true; // a walk still uses it
    return;
  }
  ReleaseArchive(pArchive);
}

void OzmFileSystemAR_c::ReleaseArchive(OzmAR_c *pArchive)
{
  OZM_LOCK(oMutex);
  auto it = std::find_if(m_lpOpen.begin(), m_lpOpen.end(),
                         [pArchive](const std::unique_ptr<OzmAR_c> &p) { return p.get() == pArchive; });
  if (it == m_lpOpen.end()) return;
  {
    OZM_LOCK(pArchive->oMutex);
    pArchive->Flush();
  }
  std::unique_ptr<OzmAR_c> pReleased = std::move(*it);
  m_lpOpen.erase(it);
  pArchive->isReleasePending = false;
  if (!pArchive->isKeepCached) return; // destroyed here
  if ((int32_t)m_lpKept.size() == c_nMaxKept) m_lpKept.erase(m_lpKept.begin());
  m_lpKept.push_back(std::move(pReleased));
}

// Destroys the open or kept object of an archive that is about to be deleted or renamed on disk; false when
// files, sessions or walks still use it.
bool OzmFileSystemAR_c::Drop(const char *szArchivePath)
{
  for (const std::unique_ptr<OzmAR_c> &pOpen : m_lpOpen) {
    OzmAR_c *pArchive = pOpen.get();
    if (!pArchive->HasName(szArchivePath)) continue;
    {
      OZM_LOCK(pArchive->oMutex);
      if (pArchive->GetOpenFileCount() > 0 || pArchive->nSessions > 0 || pArchive->nHolds > 0) return false;
    }
    pArchive->isKeepCached = false;
    ReleaseArchive(pArchive);
    return true;
  }
  DropClosedArchive(szArchivePath);
  return true;
}

// File-system operations --------------------------------------------------------------------------------

OzmFileInterface_c *OzmFileSystemAR_c::Open(const char *szPath, uint32_t uFlags, uint32_t uBits)
{
  ARPath_s oPath(szPath);
  if (!oPath.isValid) return nullptr;
  OZM_LOCK(oMutex);
  OzmAR_c *pArchive = OpenArchive(oPath.szArchive, (uFlags & eOzmFile_Create) != 0, nullptr);
  if (!pArchive) return nullptr;
  OZM_LOCK(pArchive->oMutex);
  return pArchive->OpenFile(oPath.szInner, uFlags, uBits, oPath.uHash, 0);
}

void OzmFileSystemAR_c::Release(OzmFileInterface_c *pFile)
{
  if (!pFile) return;
  OzmFileAR_c *pARFile = static_cast<OzmFileAR_c *>(pFile);
  OZM_LOCK(oMutex);
  OzmAR_c *pArchive = pARFile->pArchive;
  {
    OZM_LOCK(pArchive->oMutex);
    if (--pARFile->nHolders > 0) return; // another holder still uses the object
    delete pARFile;
  }
  ReleaseIfUnused(pArchive);
}

OzmFileInterface_c *OzmFileSystemAR_c::GetFile(const char *szPath)
{
  ARPath_s oPath(szPath);
  if (!oPath.isValid || !oPath.uHash) return nullptr;
  OZM_LOCK(oMutex);
  OzmAR_c *pArchive = OpenArchive(oPath.szArchive, false, nullptr);
  if (!pArchive) return nullptr;
  OZM_LOCK(pArchive->oMutex);
  return pArchive->FindFile(oPath.szInner, oPath.uHash);
}

bool OzmFileSystemAR_c::SetPermissions(const char *szPath, uint32_t uBits)
{
  ARPath_s oPath(szPath);
  if (!oPath.isValid || !oPath.uHash) return false;
  OZM_LOCK(oMutex);
  OzmAR_c *pArchive = OpenArchive(oPath.szArchive, false, nullptr);
  if (!pArchive) return false;
  OZM_LOCK(pArchive->oMutex);
  return pArchive->SetPermissions(oPath.uHash, uBits);
}

bool OzmFileSystemAR_c::Exists(const char *szPath)
{
  ARPath_s oPath(szPath);
  if (!oPath.isValid) return false;
  OZM_LOCK(oMutex);
  // The archive itself: its file need not be read for that.
  if (!oPath.uHash) return IsInList(oPath.szArchive) || OzmFile_IsFile(oPath.szArchive);
  return WithHeldArchive(oPath.szArchive, false,
                         [&](OzmAR_c *pArchive) { return pArchive->IsKnown(oPath.uHash); });
}

bool OzmFileSystemAR_c::Delete(const char *szPath)
{
  ARPath_s oPath(szPath);
  if (!oPath.isValid) return false;
  OZM_LOCK(oMutex);
  if (oPath.uHash) {
    OzmAR_c *pArchive = OpenArchive(oPath.szArchive, false, nullptr);
    if (!pArchive) return false;
    OZM_LOCK(pArchive->oMutex);
    return pArchive->DeleteFile(oPath.uHash);
  }
  return Drop(oPath.szArchive) && OzmFile_DeleteFileDirect(oPath.szArchive) == 0;
}

int32_t OzmFileSystemAR_c::Rename(const char *szOldPath, const char *szNewPath)
{
  ARPath_s oOld(szOldPath), oNew(szNewPath);
  if (!oOld.isValid) return -1;
  OZM_LOCK(oMutex);
  if (!oOld.uHash) {
    // The archive file itself; a target that is a known archive must not stay cached either.
    if (!Drop(oOld.szArchive)) return -1;
    if (oNew.isValid && !oNew.uHash && !Drop(oNew.szArchive)) return -1;
    return OzmFile_MoveFile(oOld.szArchive, szNewPath) == 0 ? 0 : -1;
  }
  if (!oNew.isValid || !oNew.uHash || strcasecmp(oOld.szArchive, oNew.szArchive) != 0) return -1;
  return WithHeldArchive(oOld.szArchive, (int32_t)-1, [&](OzmAR_c *pArchive) {
    return pArchive->Rename(oOld.uHash, oNew.szInner, oNew.uHash);
  });
}

bool OzmFileSystemAR_c::CreateFolder(const char *szPath)
{
  ARPath_s oPath(szPath);
  if (!oPath.isValid) return false;
  OZM_LOCK(oMutex);
  OzmAR_c *pArchive = OpenArchive(oPath.szArchive, true, nullptr);
  if (!pArchive) return false;
  if (!oPath.uHash) return true;
  OZM_LOCK(pArchive->oMutex);
  return pArchive->CreateFolder(oPath.szInner, oPath.uHash);
}

bool OzmFileSystemAR_c::RemoveFolder(const char *szPath)
{
  ARPath_s oPath(szPath);
  if (!oPath.isValid || !oPath.uHash) return false;
  OZM_LOCK(oMutex);
  OzmAR_c *pArchive = OpenArchive(oPath.szArchive, false, nullptr);
  if (!pArchive) return false;
  OZM_LOCK(pArchive->oMutex);
  return pArchive->RemoveFolder(oPath.uHash);
}

bool OzmFileSystemAR_c::IsFolder(const char *szPath)
{
  ARPath_s oPath(szPath);
  if (!oPath.isValid || !oPath.uHash) return false;
  OZM_LOCK(oMutex);
  OzmAR_c *pArchive = OpenArchive(oPath.szArchive, false, nullptr);
  if (!pArchive) return false;
  OZM_LOCK(pArchive->oMutex);
  return pArchive->IsFolder(oPath.uHash);
}

bool OzmFileSystemAR_c::Claims(const char *szPath, uint32_t, uint32_t)
{
  return OzmFileSystem_GetArchivePathLength(szPath) > 0;
}

bool OzmFileSystemAR_c::Flush()
{
  OZM_LOCK(oMutex);
  for (const std::unique_ptr<OzmAR_c> &pArchive : m_lpOpen) {
    OZM_LOCK(pArchive->oMutex);
    pArchive->Flush();
  }
  return true;
}

void OzmFileSystemAR_c::ForEachFile(const char *szFolder, const char *szSuffix,
                                    OzmFileSystem_FileCB_t pfnFile, OzmFileSystem_FolderCB_t pfnFolder,
                                    void *pUserData, bool)
{
  ARPath_s oPath(szFolder);
  if (!oPath.isValid) return;
  OZM_LOCK(oMutex);
  WithHeldArchive(oPath.szArchive, false, [&](OzmAR_c *pArchive) {
    pArchive->ForEach(szFolder, szSuffix, pfnFile, pfnFolder, pUserData);
    return true;
  });
}

void OzmFileSystemAR_c::CloseAll()
{
  OZM_LOCK(oMutex);
  for (int32_t i = (int32_t)m_lpOpen.size() - 1; i >= 0; --i) {
    OzmAR_c *pArchive = m_lpOpen[i].get();
    {
      OZM_LOCK(pArchive->oMutex);
      pArchive->Flush();
      // Destroying it would leave its holders with dangling file objects.
      if (pArchive->GetOpenFileCount() > 0 || pArchive->nSessions > 0 || pArchive->nHolds > 0) continue;
    }
    m_lpOpen.erase(m_lpOpen.begin() + i);
  }
  while (!m_lpKept.empty())
    m_lpKept.pop_back();
}

void OzmFileSystemAR_c::DropClosedArchive(const char *szArchivePath)
{
  OZM_LOCK(oMutex);
  for (auto it = m_lpKept.begin(); it != m_lpKept.end(); ++it) {
    if (!(*it)->HasName(szArchivePath)) continue;
    m_lpKept.erase(it);
    return;
  }
}

int32_t OzmFileSystemAR_c::GetKeptCount()
{
  OZM_LOCK(oMutex);
  return (int32_t)m_lpKept.size();
}

int32_t OzmFileSystemAR_c::GetOpenCount()
{
  OZM_LOCK(oMutex);
  return (int32_t)m_lpOpen.size();
}

// OzmARSession ---------------------------------------------------------------------------------------------

bool OzmARSession::Open(const char *szPath, bool isCreate)
{
  Close();
  char szNormal[kOzmFile_PathRoom];
  if (!szPath || !OzmFile_NormalizePath(szNormal, szPath, sizeof szNormal)) return false;
  ARPath_s oPath(szNormal);
  if (!oPath.isValid || oPath.uHash) return false;
  OzmFileSystemAR_c *pSystem = OzmFileSystemAR_c::GetGlobal();
  OZM_LOCK(pSystem->oMutex);
  bool isFromKept = false;
  OzmAR_c *pOpened = pSystem->OpenArchive(oPath.szArchive, isCreate, &isFromKept);
  if (!pOpened) return false;
  pOpened->isAutoRelease = false; // it stays open while files come and go
  pOpened->isKeepCached = isFromKept;
  ++pOpened->nSessions;
  pArchive = pOpened;
  return true;
}

void OzmARSession::Close()
{
  if (!pArchive) return;
  OzmAR_c *pClosing = pArchive;
  pArchive = nullptr;
  OzmFileSystemAR_c *pSystem = OzmFileSystemAR_c::GetGlobal();
  char szPath[kOzmFile_PathRoom];
  {
    OZM_LOCK(pSystem->oMutex);
    if (--pClosing->nSessions > 0) return;
    pClosing->isAutoRelease = true;
    bool isDelete = false;
    {
      OZM_LOCK(pClosing->oMutex);
      isDelete = isDeleteWhenEmpty && pClosing->IsEmpty();
    }
    if (!isDelete) {
      if (pClosing->GetOpenFileCount() == 0 && pClosing->nHolds == 0) pSystem->ReleaseArchive(pClosing);
      return;
    }
    snprintf(szPath, sizeof szPath, "%s", pClosing->GetPath());
  }
  // Through the file layer, which takes its own locks first: it releases the archive and deletes the file.
  OzmFile_DeleteFile(szPath, false);
}
