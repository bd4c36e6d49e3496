#include "4_ObjectModel/OzmSceneObjPersistence.h"

#include "2_Misc/OzmFile.h"
#include "2_SceneObjects/OzmSceneObj.h"
#include "4_ObjectModel/OzmECException.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjSerialization.h"
#include "4_ObjectModel/OzmStrongObjRef.h"

#include <dirent.h>

#include <algorithm>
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

OzmEC_c *SaveToDirectory(OzmSceneObj_c *pObj, const char *szDirectory, bool, bool isAsCopy, bool)
{
  const std::string sDirectory = TrimSeparator(szDirectory);
  if (sDirectory.empty()) return OzmECException_c::CreateArgumentNull("szDirectory");
  const bool isExisting = OzmFile_IsFolder(sDirectory.c_str());
  const std::string sName = NameOf(pObj);
  const std::string sPath = sDirectory + "/" + sName + ".osf";
  if (isExisting && OzmFile_IsFile(sPath.c_str()))
    return OzmECException_c::CreateSerialization(
        "File with same name as object's serialization name already exists in serialization directory.");
  std::vector<std::string> vCreated;
  if (!CreateFolders(sDirectory, &vCreated)) {
    RemoveCreatedFolders(vCreated);
    return OzmECException_c::CreateSerialization(
        ("Failed to create serialization directory: " + sDirectory).c_str());
  }
  if (OzmEC_c *pResult = OzmObjSerialization_SaveObjectFile(pObj, sPath.c_str())) {
    RemoveCreatedFolders(vCreated);
    return pResult;
  }
  if (!isAsCopy) {
    OzmSerializationInfo_c &rInfo = pObj->GetSerializationInfo();
    rInfo.cSerializationDirectory.Assign(sDirectory.c_str());
    rInfo.cSerializationName.Assign(sName.c_str());
    rInfo.isInlineChildren = 1;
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
  const std::string sPath = std::string(rInfo.cSerializationDirectory.GetNonNullBuffer()) + "/" +
                            rInfo.cSerializationName.GetNonNullBuffer() + ".osf";
  return OzmObjSerialization_SaveObjectFile(pObj, sPath.c_str());
}

OzmStrongObjRefContainer_c *ContainerOf(OzmObj_c *pObj)
{
  return static_cast<OzmStrongObjRefContainer_c *>(pObj ? pObj->GetContainer() : nullptr);
}

OzmEC_c *Reload(OzmSceneObj_c *pObj, bool isUseSearchDirectories)
{
  const OzmSerializationInfo_c &rInfo = pObj->GetSerializationInfo();
  if (rInfo.cSerializationDirectory.IsEmpty() || rInfo.cSerializationName.IsEmpty())
    return OzmECException_c::CreateDeserialization("Serialization path has not been set",
                                                   pObj->GetOzmObjID());
  const std::string sDirectory = rInfo.cSerializationDirectory.GetNonNullBuffer();
  const std::string sPath = sDirectory + "/" + rInfo.cSerializationName.GetNonNullBuffer() + ".osf";
  OzmObjSerialization_c cLoader(1000, sDirectory.c_str(), pObj);
  cLoader.isReplace = !isUseSearchDirectories;
  cLoader.isReload = isUseSearchDirectories;
  OzmObjSerialization_AdjustParseDepth(1);
  OzmEC_c *pResult = cLoader.LoadXMLFile(ContainerOf(pObj), sDirectory.c_str(), sPath.c_str(), false, false);
  OzmObjSerialization_AdjustParseDepth(-1);
  return pResult ? pResult : cLoader.Finish();
}

bool EndsWith(const std::string &s, const char *szEnd)
{
  const size_t n = strlen(szEnd);
  return s.size() >= n && s.compare(s.size() - n, n, szEnd) == 0;
}

OzmObj_c *LoadPath(OzmObj_c *pRoot, OzmStrongObjRefContainer_c *pContainer, const char *szPath, bool isImport)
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
  std::vector<std::string> vFiles;
  if (isFile) {
    const size_t n = sPath.find_last_of('/');
    sDirectory = n == std::string::npos ? "." : sPath.substr(0, n);
    vFiles.push_back(sPath);
  } else if (DIR *pDir = opendir(sPath.c_str())) {
    while (dirent *pEntry = readdir(pDir)) {
      const std::string sFile = sPath + "/" + pEntry->d_name;
      if (EndsWith(pEntry->d_name, ".osf") && OzmFile_IsFile(sFile.c_str())) vFiles.push_back(sFile);
    }
    closedir(pDir);
    std::sort(vFiles.begin(), vFiles.end());
  }
  OzmObjSerialization_c cLoader(1000, sDirectory.c_str(), pRoot);
  cLoader.isImport = isImport;
  OzmEC_c *pResult = nullptr;
  if (vFiles.empty())
    pResult = cLoader.ReportError(
        "", "",
        ("Empty directories not allowed; no serialization files found in directory: " + sPath).c_str(),
        nullptr, false, false);
  OzmObjSerialization_AdjustParseDepth(1);
  for (size_t i = 0; i < vFiles.size() && !pResult; ++i)
    pResult = cLoader.LoadXMLFile(pContainer, sDirectory.c_str(), vFiles[i].c_str(), false, false);
  OzmObjSerialization_AdjustParseDepth(-1);
  if (!pResult) pResult = cLoader.Finish();
  if (pResult) return pResult;
  return OzmObj_GetOzmObjByID(cLoader.GetFirstTopLevelID());
}

OzmObj_c *LoadIntoContainer(OzmSceneObj_c *, OzmStrongObjRefContainer_c *pContainer, const char *szPath, bool,
                            bool, bool)
{
  if (!pContainer) return OzmECException_c::CreateArgumentNull("pContainer");
  // Without a serialization root the objects are never imported.
  return LoadPath(pContainer->GetOwnerObj(), pContainer, szPath, false);
}

OzmObj_c *LoadFromPath(OzmSceneObj_c *pObj, const char *szPath)
{
  return LoadPath(pObj, nullptr, szPath, true);
}

} // namespace

void OzmSceneObjPersistence_Install()
{
  const OzmSceneObjPersistenceHooks_s oHooks = {&SaveToDirectory, &Save, &Reload, &LoadIntoContainer,
                                                &LoadFromPath};
  OzmSceneObj_SetPersistenceHooks(&oHooks);
}

void OzmSceneObjPersistence_Uninstall()
{
  OzmSceneObj_SetPersistenceHooks(nullptr);
}
