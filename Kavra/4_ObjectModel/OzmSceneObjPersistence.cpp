#include "4_ObjectModel/OzmSceneObjPersistence.h"

#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmFileSystemAR.h"
#include "2_SceneObjects/OzmSceneObj.h"
#include "3_Collections/OzmGrowingList.h"
#include "4_ObjectModel/OzmECException.h"
#include "4_ObjectModel/OzmECObjModel.h"
#include "4_ObjectModel/OzmECSerialization.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjSerialization.h"
#include "4_ObjectModel/OzmStrongObjRef.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string TrimSeparator(const char *szDirectory)
{
  std::string s = szDirectory ? szDirectory : "";
  for (char &c : s)
    if (c == '\\') c = '/';
  if (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string NameOf(OzmSceneObj_c *pObj)
{
  OzmString_c cName(pObj->GetSerializationInfo().cSerializationName);
  if (cName.IsEmpty()) pObj->GetDefaultSerializationName(&cName);
  if (cName.IsEmpty()) OzmObj_MakeFileNameFromID(pObj, &cName);
  return cName.GetNonNullBuffer();
}

// Creates the missing folders of the path, shallowest first; the ones made are added to the list.
bool CreateFolders(const std::string &sDirectory, std::vector<std::string> *pCreated)
{
  std::vector<std::string> vMissing;
  for (std::string s = sDirectory; !s.empty() && !OzmFile_IsFolder(s.c_str());) {
    vMissing.push_back(s);
    const size_t n = s.find_last_of('/');
    if (n == std::string::npos || n == 0) break;
    s.resize(n);
  }
  for (auto it = vMissing.rbegin(); it != vMissing.rend(); ++it) {
    if (OzmFile_CreateFolderDirect(it->c_str()) != 0 && !OzmFile_IsFolder(it->c_str())) return false;
    pCreated->push_back(*it);
  }
  return true;
}

// Removes the folders this save made, deepest first, as long as they are empty.
void RemoveCreatedFolders(const std::vector<std::string> &vCreated)
{
  for (auto it = vCreated.rbegin(); it != vCreated.rend(); ++it)
    OzmFile_RemoveFolderDirect(it->c_str());
}

// The default answer of scene objects to "RequestSerializationInfo", for the object the context asks about:
// a container's children go into a sub-directory named after the member; the object itself is stored under
// its serialization name, inline for the kinds that keep their children in their own file.
void AnswerSerializationInfo(OzmObj_c *pObj, OzmEC_c *pEC)
{
  auto *pContext = static_cast<OzmECRequestSerializationInfo_c *>(pEC);
  if (!pObj || !pContext || pContext->pcSubObjOwner != pObj) return;
  if (pContext->PropertyDescriptor) {
    pContext->cSubDirectory.Assign(pContext->PropertyDescriptor->GetNameWithoutPrefix());
    return;
  }
  pContext->cFileName.Assign(NameOf(static_cast<OzmSceneObj_c *>(pObj)).c_str());
  pContext->cSubDirectory.Clear();
  static const char *const c_aInlineKinds[] = {"OzmRenderLayer", "OzmRenderStateTree", "OzmVMProgram",
                                               "OzmViewContext", "OzmSerializableProfileObj"};
  for (const char *szKind : c_aInlineKinds) {
    const uint16_t uKind = OzmObj_FindRegisteredTypeID(szKind);
    if (uKind && OzmObj_IsKindOf(pObj, uKind)) pContext->isInline = 1;
  }
}

// The files a save wrote (final or temporary paths) and the folders it made, for a roll-back.
struct SaveRecord_s
{
  std::vector<std::string> vCreated;
  std::vector<std::string> vWritten;
};

OzmEC_c *CreatePlannedFolders(OzmObjSerializationSaver_c &rSaver, SaveRecord_s &rRecord)
{
  for (int32_t i = 0; i < rSaver.GetDirectoryCount(); ++i) {
    const OzmSerializationDirEntry_s &rEntry = rSaver.GetDirectory(i);
    if (rEntry.isInline || rEntry.sPath.empty()) continue;
    if (!CreateFolders(rEntry.sPath, &rRecord.vCreated))
      return OzmECException_c::CreateSerialization(
          ("Failed to create serialization directory: " + rEntry.sPath).c_str());
  }
  return nullptr;
}

// Writes every planned file (to path + ".new" with temporaries, else path + ".osf").
OzmEC_c *WritePlannedFiles(OzmObjSerializationSaver_c &rSaver, bool isWriteAll, bool isCopy, bool isClear,
                           SaveRecord_s &rRecord)
{
  const char *szExtension = rSaver.aFlags[4] ? ".new" : ".osf";
  for (int32_t i = 0; i < rSaver.GetFileCount(); ++i) {
    OzmSerializationFileEntry_s &rEntry = rSaver.GetFile(i);
    if (rEntry.isInline) continue;
    const std::string sPath = rEntry.sPath + szExtension;
    OzmEC_c *pResult = nullptr;
    if (!rEntry.pContainer) {
      OzmObj_c *pObj = OzmObj_GetOzmObjByID(rEntry.nObjID);
      if (!pObj || (!isCopy && !isClear && rEntry.isReadOnly)) continue;
      if (!isWriteAll && !rSaver.NeedsWriting(pObj)) continue;
      rRecord.vWritten.push_back(sPath);
      pResult = rSaver.WriteObjectFile(pObj, sPath.c_str());
    } else {
      OzmObj_c *pOwner = rEntry.pContainer->GetOwnerObj();
      rRecord.vWritten.push_back(sPath);
      pResult = rSaver.WriteContainerFile(rEntry.pContainer, sPath.c_str());
      if (!pResult) rSaver.ReportProgress(pOwner, &pResult);
    }
    if (pResult) return pResult;
    rEntry.isWritten = true;
  }
  return nullptr;
}

// Replaces each written file by its temporary; an unchanged file keeps its contents and time.
OzmEC_c *ReplaceTemporaries(OzmObjSerializationSaver_c &rSaver, bool isWriteAll)
{
  for (int32_t i = 0; i < rSaver.GetFileCount(); ++i) {
    const OzmSerializationFileEntry_s &rEntry = rSaver.GetFile(i);
    if (rEntry.isInline || !rEntry.isWritten) continue;
    const std::string sNew = rEntry.sPath + ".new", sTarget = rEntry.sPath + ".osf";
    if (!isWriteAll && OzmObjSerialization_IsSameFile(sNew.c_str(), sTarget.c_str())) {
      if (OzmFile_DeleteFileDirect(sNew.c_str()) != 0)
        return OzmECException_c::CreateSerialization(
            ("Failed to delete temporary serialization file '" + sNew + "'").c_str());
      continue;
    }
    if (OzmFile_MoveFile(sNew.c_str(), sTarget.c_str()) != 0)
      return OzmECException_c::CreateSerialization(
          ("Failed to rename serialization file '" + sNew + "' as '" + sTarget + "'").c_str());
  }
  return nullptr;
}

// Gives the written objects their paths and clears their modified marks.
void RecordPaths(OzmObjSerializationSaver_c &rSaver)
{
  for (int32_t i = 0; i < rSaver.GetFileCount(); ++i) {
    const OzmSerializationFileEntry_s &rEntry = rSaver.GetFile(i);
    if (rEntry.pContainer) continue;
    auto *pObj = dynamic_cast<OzmSceneObj_c *>(OzmObj_GetOzmObjByID(rEntry.nObjID));
    if (!pObj || (!rEntry.isWritten && !rEntry.isInline)) continue;
    OzmSerializationInfo_c &rInfo = pObj->GetSerializationInfo();
    // The archive beside the old file is read afresh by whoever opens it next.
    if (!rInfo.isSavedInline && !rInfo.cSerializationDirectory.IsEmpty() &&
        !rInfo.cSerializationName.IsEmpty())
      OzmFileSystemAR_c::GetGlobal()->DropClosedArchive(
          (std::string(rInfo.cSerializationDirectory.GetNonNullBuffer()) + "/" +
           rInfo.cSerializationName.GetNonNullBuffer() + ".oar")
              .c_str());
    const size_t n = rEntry.sPath.find_last_of('/');
    rInfo.cSerializationName.Assign(n == std::string::npos ? rEntry.sPath.c_str()
                                                           : rEntry.sPath.c_str() + n + 1);
    if (!rEntry.isInline && n != std::string::npos)
      rInfo.cSerializationDirectory.Assign(rEntry.sPath.substr(0, n).c_str());
    rInfo.isSavedInline = rEntry.isInline ? 1 : 0;
  }
  for (int32_t i = 0; i < rSaver.GetWrittenCount(); ++i)
    if (OzmObj_c *pObj = OzmObj_GetOzmObjByID(rSaver.GetWrittenID(i))) pObj->SetModified(false);
}

// Removes what a cancelled or failed save wrote: its files, then the folders it made when they are empty.
void RollBack(const SaveRecord_s &rRecord)
{
  for (const std::string &sFile : rRecord.vWritten)
    OzmFile_DeleteFileDirect(sFile.c_str());
  RemoveCreatedFolders(rRecord.vCreated);
}

// The common body of SaveToDirectory and Save: plan, write, replace the temporaries, record the paths.
OzmEC_c *SaveHierarchy(OzmSceneObj_c *pObj, OzmObjSerializationSaver_c &rSaver, const std::string &sDirectory,
                       const std::string &sTopPath, bool isInline, bool isForce, bool isClear,
                       SaveRecord_s &rRecord)
{
  const bool isWriteAll = rSaver.aFlags[1], isCopy = rSaver.aFlags[2];
  if (isClear)
    pObj->GetSerializationInfo().lcSearchDirectories.RemoveRange(
        0, pObj->GetSerializationInfo().lcSearchDirectories.GetCount());
  rSaver.AddDirectoryEntry(sDirectory.c_str(), pObj, nullptr, false);
  rSaver.AddFileEntry(sTopPath.c_str(), pObj, nullptr, false);
  rSaver.PlanObject(pObj, sDirectory.c_str(), isInline, isForce);
  if (OzmEC_c *pResult = CreatePlannedFolders(rSaver, rRecord)) return pResult;
  if (OzmEC_c *pResult = WritePlannedFiles(rSaver, isWriteAll, isCopy, isClear, rRecord)) return pResult;
  if (rSaver.aFlags[4])
    if (OzmEC_c *pResult = ReplaceTemporaries(rSaver, isWriteAll)) return pResult;
  if (!isCopy) RecordPaths(rSaver);
  rSaver.SetCompleted();
  return nullptr;
}

OzmEC_c *SaveToDirectory(OzmSceneObj_c *pObj, const char *szDirectory, bool isWriteAll, bool isAsCopy,
                         bool isForce)
{
  const std::string sDirectory = TrimSeparator(szDirectory);
  if (sDirectory.empty()) return OzmECException_c::CreateArgumentNull("szDirectory");
  const bool isExisting = OzmFile_IsFolder(sDirectory.c_str());
  OzmECRequestSerializationInfo_c oAsk;
  oAsk.ResetForReuse();
  oAsk.pcSubObjOwner = pObj;
  OzmObjSerialization_AskSerializationInfo(pObj, &oAsk);
  std::string sName = oAsk.cFileName.GetNonNullBuffer();
  if (!OzmObjSerialization_IsPlainFileName(sName.c_str())) {
    OzmString_c cName;
    OzmObj_MakeFileNameFromID(pObj, &cName);
    sName = cName.GetNonNullBuffer();
  }
  const bool isInline = oAsk.isInline != 0;
  const std::string sTopPath = sDirectory + "/" + sName;
  if (isExisting && OzmFile_IsFile((sTopPath + ".osf").c_str()))
    return OzmECException_c::CreateSerialization(
        "File with same name as object's serialization name already exists in serialization directory.");
  OzmObjSerializationSaver_c cSaver(true, 1000);
  cSaver.aFlags[1] = true;
  cSaver.aFlags[2] = isAsCopy;
  cSaver.aFlags[4] = false;
  SaveRecord_s oRecord;
  if (!CreateFolders(sDirectory, &oRecord.vCreated)) {
    RemoveCreatedFolders(oRecord.vCreated);
    return OzmECException_c::CreateSerialization(
        ("Failed to create serialization directory: " + sDirectory).c_str());
  }
  OzmEC_c *pResult =
      SaveHierarchy(pObj, cSaver, sDirectory, sTopPath, isInline, isForce, isWriteAll, oRecord);
  // Nothing but what this save wrote is removed: foreign files and folders stay. A failed save leaves the
  // object's path as it was.
  if (pResult) {
    RollBack(oRecord);
    return pResult;
  }
  if (!isAsCopy) {
    pObj->GetSerializationInfo().cSerializationDirectory.Assign(sDirectory.c_str());
    pObj->GetSerializationInfo().isInlineChildren = isInline ? 1 : 0;
  }
  return nullptr;
}

OzmEC_c *Save(OzmSceneObj_c *pObj)
{
  if (!pObj->IsPersistentInTree())
    return OzmECException_c::CreateSerialization("Cannot save an object with IsPersisted false.");
  const OzmSerializationInfo_c &rInfo = pObj->GetSerializationInfo();
  if (rInfo.cSerializationDirectory.IsEmpty() || rInfo.cSerializationName.IsEmpty())
    return OzmECException_c::CreateSerialization("Serialization path has not been set");
  const std::string sDirectory = rInfo.cSerializationDirectory.GetNonNullBuffer();
  const std::string sTopPath = sDirectory + "/" + rInfo.cSerializationName.GetNonNullBuffer();
  OzmObjSerializationSaver_c cSaver(true, 1000);
  cSaver.aFlags[4] = true;
  SaveRecord_s oRecord;
  OzmEC_c *pResult =
      SaveHierarchy(pObj, cSaver, sDirectory, sTopPath, rInfo.isInlineChildren != 0, true, false, oRecord);
  // Temporaries that were not moved into place go; replaced files stay replaced.
  if (pResult) {
    for (const std::string &sFile : oRecord.vWritten)
      if (OzmFile_IsFile(sFile.c_str())) OzmFile_DeleteFileDirect(sFile.c_str());
    RemoveCreatedFolders(oRecord.vCreated);
  }
  return pResult;
}

OzmStrongObjRefContainer_c *ContainerOf(OzmObj_c *pObj)
{
  return static_cast<OzmStrongObjRefContainer_c *>(pObj ? pObj->GetContainer() : nullptr);
}

// Search mode: the object's children as they would lie under each search directory are loaded read-only.
OzmEC_c *SearchDirectories(OzmSceneObj_c *pObj, OzmObjSerialization_c &rLoader)
{
  const int64_t nObjID = pObj->GetOzmObjID();
  const auto &rSearch = pObj->GetSerializationInfo().lcSearchDirectories;
  std::vector<std::string> vSearch;
  for (int32_t i = 0; i < rSearch.GetCount(); ++i)
    vSearch.push_back(TrimSeparator(rSearch[i].GetNonNullBuffer()));
  for (const std::string &sSearch : vSearch) {
    if (sSearch.empty() || OzmObj_GetOzmObjByID(nObjID) != pObj) continue;
    OzmObjSerializationSaver_c cPlan(false, 1000);
    cPlan.aFlags[3] = true;
    cPlan.PlanObject(pObj, sSearch.c_str(), false, true);
    for (int32_t i = 0; i < cPlan.GetDirectoryCount(); ++i) {
      const OzmSerializationDirEntry_s &rEntry = cPlan.GetDirectory(i);
      if (rEntry.isInline || !rEntry.pContainer || !OzmFile_IsFolder(rEntry.sPath.c_str())) continue;
      if (OzmEC_c *pResult = rLoader.CollectFiles(rEntry.pContainer, rEntry.sPath.c_str(), true, true))
        return pResult;
    }
    for (int32_t i = 0; i < cPlan.GetFileCount(); ++i) {
      const OzmSerializationFileEntry_s &rEntry = cPlan.GetFile(i);
      OzmObj_c *pFileObj = OzmObj_GetOzmObjByID(rEntry.nObjID);
      OzmStrongObjRefContainer_c *pContainer = rEntry.pContainer ? rEntry.pContainer : ContainerOf(pFileObj);
      const std::string sPath = rEntry.sPath + ".osf";
      if (!pContainer || !OzmFile_IsFile(sPath.c_str())) continue;
      const size_t n = sPath.find_last_of('/');
      OzmObjSerialization_AdjustParseDepth(1);
      OzmEC_c *pResult =
          rLoader.LoadXMLFile(pContainer, sPath.substr(0, n).c_str(), sPath.c_str(), true, true);
      OzmObjSerialization_AdjustParseDepth(-1);
      if (pResult) return pResult;
    }
  }
  return nullptr;
}

OzmEC_c *Reload(OzmSceneObj_c *pObj, bool isUseSearchDirectories)
{
  const OzmSerializationInfo_c &rInfo = pObj->GetSerializationInfo();
  const bool isPathSet = !rInfo.cSerializationDirectory.IsEmpty() && !rInfo.cSerializationName.IsEmpty();
  if (!isUseSearchDirectories && !isPathSet)
    return OzmECException_c::CreateDeserialization("Serialization path has not been set",
                                                   pObj->GetOzmObjID());
  const std::string sDirectory = rInfo.cSerializationDirectory.GetNonNullBuffer();
  OzmObjSerialization_c cLoader(1000, sDirectory.c_str(), pObj);
  cLoader.isReplace = !isUseSearchDirectories;
  cLoader.isReload = isUseSearchDirectories;
  OzmEC_c *pResult = nullptr;
  if (!sDirectory.empty()) {
    const std::string sPath = sDirectory + "/" + rInfo.cSerializationName.GetNonNullBuffer() + ".osf";
    OzmObjSerialization_AdjustParseDepth(1);
    pResult = cLoader.LoadXMLFile(ContainerOf(pObj), sDirectory.c_str(), sPath.c_str(), false, false);
    OzmObjSerialization_AdjustParseDepth(-1);
  } else {
    pResult = SearchDirectories(pObj, cLoader);
  }
  return pResult ? pResult : cLoader.Finish();
}

bool EndsWith(const std::string &s, const char *szEnd)
{
  const size_t n = strlen(szEnd);
  return s.size() >= n && s.compare(s.size() - n, n, szEnd) == 0;
}

// Plans the object's hierarchy as it would be saved under the directory (every container, no progress).
void PlanUnder(OzmObj_c *pObj, const std::string &sDirectory, OzmObjSerializationSaver_c &rSaver)
{
  OzmECRequestSerializationInfo_c oAsk;
  oAsk.ResetForReuse();
  oAsk.pcSubObjOwner = pObj;
  OzmObjSerialization_AskSerializationInfo(pObj, &oAsk);
  std::string sName = oAsk.cFileName.GetNonNullBuffer();
  if (!OzmObjSerialization_IsPlainFileName(sName.c_str())) {
    OzmString_c cName;
    OzmObj_MakeFileNameFromID(pObj, &cName);
    sName = cName.GetNonNullBuffer();
  }
  rSaver.AddDirectoryEntry(sDirectory.c_str(), pObj, nullptr, false);
  rSaver.AddFileEntry((sDirectory + "/" + sName).c_str(), pObj, nullptr, false);
  rSaver.PlanObject(pObj, sDirectory.c_str(), oAsk.isInline != 0, true);
}

bool IsObjectFileText(const std::string &sPath)
{
  char aHead[5] = {};
  FILE *pFile = fopen(sPath.c_str(), "rb");
  if (!pFile) return false;
  const size_t n = fread(aHead, 1, sizeof(aHead), pFile);
  fclose(pFile);
  return n == sizeof(aHead) && memcmp(aHead, "<?xml", 5) == 0;
}

// Removes the temporaries an interrupted save left beside the loaded hierarchy's files: only a planned
// file's ".new" that holds object-file text, never other files that happen to end in ".new".
OzmEC_c *PurgeTemporaries(OzmObj_c *pObj, const std::string &sDirectory, OzmObjSerialization_c &rLoader)
{
  OzmObjSerializationSaver_c cPlan(false, 1000);
  PlanUnder(pObj, sDirectory, cPlan);
  for (int32_t i = 0; i < cPlan.GetFileCount(); ++i) {
    const OzmSerializationFileEntry_s &rEntry = cPlan.GetFile(i);
    if (rEntry.isInline) continue;
    const std::string sNew = rEntry.sPath + ".new";
    if (!OzmFile_IsFile(sNew.c_str()) || !IsObjectFileText(sNew)) continue;
    if (OzmFile_DeleteFileDirect(sNew.c_str()) != 0)
      if (OzmEC_c *pResult = rLoader.ReportError(
              "", "", ("Failed to delete temporary serialization file '" + sNew + "'").c_str(), nullptr,
              false, false))
        return pResult;
  }
  return nullptr;
}

// Reports sub-directories of the planned directories that hold object files no planned parent owns.
OzmEC_c *CheckOrphans(OzmObj_c *pObj, const std::string &sDirectory, OzmObjSerialization_c &rLoader)
{
  OzmObjSerializationSaver_c cPlan(false, 1000);
  PlanUnder(pObj, sDirectory, cPlan);
  std::vector<std::string> vPlanned;
  for (int32_t i = 0; i < cPlan.GetDirectoryCount(); ++i)
    vPlanned.push_back(cPlan.GetDirectory(i).sPath);
  for (int32_t i = 0; i < cPlan.GetDirectoryCount(); ++i) {
    const OzmSerializationDirEntry_s &rEntry = cPlan.GetDirectory(i);
    if (rEntry.isInline) continue;
    OzmGrowingList_tc<OzmString_c> lFolders{"CheckOrphans folders"};
    OzmFile_ListFolders(lFolders, rEntry.sPath.c_str(), nullptr, false, true);
    for (int32_t j = 0; j < lFolders.GetCount(); ++j) {
      const std::string sSub = lFolders[j].GetNonNullBuffer();
      if (std::find(vPlanned.begin(), vPlanned.end(), sSub) != vPlanned.end()) continue;
      OzmGrowingList_tc<OzmString_c> lFiles{"CheckOrphans files"};
      OzmFile_ListFiles(lFiles, sSub.c_str(), "*.osf", false, true);
      if (lFiles.GetCount() == 0) continue;
      if (OzmEC_c *pResult = rLoader.ReportError(
              "", "", ("Parent missing for serialization files found in directory: " + sSub).c_str(), nullptr,
              false, false))
        return pResult;
    }
  }
  return nullptr;
}

OzmObj_c *LoadPath(OzmObj_c *pRoot, OzmStrongObjRefContainer_c *pContainer, const char *szPath, bool isImport,
                   bool isPurge)
{
  const std::string sPath = TrimSeparator(szPath);
  if (sPath.empty()) return OzmECException_c::CreateArgumentNull("szPath");
  const bool isFile = OzmFile_IsFile(sPath.c_str());
  if (!isFile && !OzmFile_IsFolder(sPath.c_str()))
    return OzmECException_c::CreateDeserialization(("Path '" + sPath + "' does not exist").c_str(), -1);
  if (isFile && !EndsWith(sPath, ".osf"))
    return OzmECException_c::CreateDeserialization(
        ("File '" + sPath + "' is not an object file: the extension .osf is expected").c_str(), -1);
  std::string sDirectory = sPath;
  if (isFile) {
    const size_t n = sPath.find_last_of('/');
    sDirectory = n == std::string::npos ? "." : sPath.substr(0, n);
  }
  OzmObjSerialization_c cLoader(1000, sDirectory.c_str(), pRoot);
  cLoader.isImport = isImport;
  OzmObjSerialization_AdjustParseDepth(1);
  OzmEC_c *pResult = isFile ? cLoader.LoadXMLFile(pContainer, sDirectory.c_str(), sPath.c_str(), false, false)
                            : cLoader.CollectFiles(pContainer, sPath.c_str(), false, false);
  OzmObjSerialization_AdjustParseDepth(-1);
  if (!pResult) pResult = cLoader.Finish();
  if (pResult) return pResult;
  OzmObj_c *pFirst = OzmObj_GetOzmObjByID(cLoader.GetFirstTopLevelID());
  if (!pFirst) return nullptr;
  const int64_t nFirst = pFirst->GetOzmObjID();
  if (isPurge)
    if (OzmEC_c *pError = PurgeTemporaries(pFirst, sDirectory, cLoader)) return pError;
  if (OzmObj_GetOzmObjByID(nFirst) != pFirst) return nullptr;
  if (OzmEC_c *pError = CheckOrphans(pFirst, sDirectory, cLoader)) return pError;
  return OzmObj_GetOzmObjByID(nFirst);
}

OzmObj_c *LoadIntoContainer(OzmSceneObj_c *, OzmStrongObjRefContainer_c *pContainer, const char *szPath, bool,
                            bool, bool isPurge)
{
  if (!pContainer) return OzmECException_c::CreateArgumentNull("pContainer");
  // Without a serialization root the objects are never imported.
  return LoadPath(pContainer->GetOwnerObj(), pContainer, szPath, false, isPurge);
}

OzmObj_c *LoadFromPath(OzmSceneObj_c *pObj, const char *szPath)
{
  return LoadPath(pObj, nullptr, szPath, true, false);
}

} // namespace

void OzmSceneObjPersistence_Install()
{
  if (const uint16_t uSceneObj = OzmObj_FindRegisteredTypeID("OzmSceneObject"))
    OzmObjType_SetEventHandlerByID(uSceneObj, OzmECRequestSerializationInfo_c::GetEventType(),
                                   &AnswerSerializationInfo);
  const OzmSceneObjPersistenceHooks_s oHooks = {&SaveToDirectory, &Save, &Reload, &LoadIntoContainer,
                                                &LoadFromPath};
  OzmSceneObj_SetPersistenceHooks(&oHooks);
}

void OzmSceneObjPersistence_Uninstall()
{
  OzmSceneObj_SetPersistenceHooks(nullptr);
}

OzmEC_c *OzmSceneObjPersistence_QuerySerializationDirectory(OzmSceneObj_c *pObj, const char *szPath)
{
  if (!pObj) return OzmECException_c::CreateArgumentNull("pObj");
  const std::string sDirectory = TrimSeparator(szPath);
  if (sDirectory.empty()) return OzmECException_c::CreateArgumentNull("szPath");
  // Without a serialization root (projects) the object's own hierarchy is planned.
  OzmObjSerializationSaver_c cPlan(false, 1000);
  PlanUnder(pObj, sDirectory, cPlan);
  const OzmSerializationFileEntry_s *pEntry = cPlan.FindObjectEntry(pObj);
  auto *pMessage = static_cast<OzmECGenericMessage_c *>(
      OzmObj_Create(nullptr, OzmECGenericMessage_c::GetStaticOzmObjType()));
  if (pEntry) {
    const size_t n = pEntry->sPath.find_last_of('/');
    pMessage->cMessage.Assign(n == std::string::npos ? "" : pEntry->sPath.substr(0, n).c_str());
  }
  return pMessage;
}
