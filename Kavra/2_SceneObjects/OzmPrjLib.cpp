#include "2_SceneObjects/OzmPrjLib.h"

#include "0_BasicTypes/OzmObjStoreTextSeam.h"
#include "0_BasicTypes/OzmWorkspace.h"
#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmLog.h"
#include "2_SceneObjects/OzmSceneObjInfo.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "9_Graphics/OzmBmp.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

OzmPrjLib_c *g_pInstance = nullptr; // the library of the thread that made it (the main thread)
OzmPrjLibProjectLoader_t g_pfnLoader = nullptr;
std::unique_ptr<OzmBmp_c> g_apIcons[3]; // closed, open, refresh
constexpr int32_t c_nMaxVMProgramsExamined = 256;

void OnEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = dynamic_cast<OzmPrjLib_c *>(pObj);
  if (!p) return;
  p->lpcLibraryChildren.SetOwner(p);
  g_pInstance = p;
}

void OnBeginDelete(OzmObj_c *pObj, OzmEC_c *)
{
  if (g_pInstance == pObj) g_pInstance = nullptr;
}

void OnGetSceneObjInfo(OzmObj_c *pObj, OzmEC_c *pContext)
{
  auto *pInfo = dynamic_cast<OzmECGetSceneObjInfo_c *>(pContext);
  if (!pInfo) return;
  pObj->GetTypeDisplayName(&pInfo->cText);
  pInfo->pIconEmpty = g_apIcons[0].get();
  pInfo->pIconClosed = g_apIcons[0].get();
  pInfo->pIconOpen = g_apIcons[1].get();
}

void DoNothing(OzmObj_c *, OzmEC_c *) {}

bool IsProjectFile(const std::string &s)
{
  return s.size() > 4 && strcasecmp(s.c_str() + s.size() - 4, ".ovp") == 0;
}

// Reads the project text into the new project: the unique-name rule is off and logging paused meanwhile.
void ParseProject(OzmObj_c *pProject, const char *szText)
{
  const int32_t isUnique = OzmSceneObj_c::GetFindUniqueNameFlag();
  const bool isPaused = OzmLog_c::IsPaused();
  OzmSceneObj_c::SetFindUniqueNameFlag(0);
  OzmLog_c::SetPaused(true);
  OzmObjStoreTextSeam_ParseText(pProject, szText, true, nullptr);
  OzmLog_c::SetPaused(isPaused);
  OzmSceneObj_c::SetFindUniqueNameFlag(isUnique);
}

int64_t FindVMProgram(const OzmObj_c *pObj, uint16_t uProgramType, const char *szName, int32_t *pnExamined)
{
  for (int32_t nList = 0; nList < pObj->GetObjRefContainerCount(); ++nList) {
    const OzmStrongObjRefContainer_c *pList = pObj->GetObjRefContainer(nList);
    for (int32_t i = 0; pList && i < pList->GetCount(); ++i) {
      const OzmObj_c *pChild = pList->GetAt(i);
      if (!pChild || (pChild->uFlags & OZMOBJ_DELETING)) continue;
      if (OzmObj_IsKindOf(pChild, uProgramType)) {
        if (++*pnExamined > c_nMaxVMProgramsExamined) return -1;
        const OzmSubObjType_c *pName = OzmObjType_FindSubObj(pChild->GetOzmObjType(), "cInternalName");
        if (pName && OzmObjType_IsKindOf(pName->GetTypeID(), OzmObjType_FindIDByName("OzmString", 1))) {
          const auto *pText = reinterpret_cast<const OzmString_c *>(reinterpret_cast<const char *>(pChild) +
                                                                    pName->GetOffset());
          if (strcmp(pText->GetNonNullBuffer(), szName) == 0) return OzmObj_GetOzmObjID(pChild);
        }
      }
      const int64_t nFound = FindVMProgram(pChild, uProgramType, szName, pnExamined);
      if (nFound != -1 || *pnExamined > c_nMaxVMProgramsExamined) return nFound;
    }
  }
  return -1;
}

} // namespace

OzmPrjLib_c::OzmPrjLib_c()
{
  lpcLibraryChildren.SetOwner(this);
}

OzmPrjLib_c::~OzmPrjLib_c()
{
  if (g_pInstance == this) g_pInstance = nullptr;
}

OzmPrjLib_c *OzmPrjLib_c::GetInstance()
{
  return g_pInstance;
}

OzmPrjLib_c *OzmPrjLib_c::CreateAndLoad(OzmObj_c *pParent)
{
  auto *p = dynamic_cast<OzmPrjLib_c *>(OzmObj_Create(pParent, GetObjTypeID()));
  if (p) p->Load();
  return p;
}

void OzmPrjLib_c::GetTypeDisplayName(OzmString_c *pText) const
{
  pText->Assign("Project library");
}

std::vector<std::string> OzmPrjLib_c::GetFolders()
{
  std::vector<std::string> vFolders;
  char aPath[kOzmFile_PathRoom] = {};
  if (OzmFile_FindSupportFolder("PrjLib", aPath, sizeof(aPath), true))
    vFolders.emplace_back(aPath);
  else
    OzmLog_c::Message(5, "Kavra", "No support folder found for %s\n", "PrjLib");
  if (const char *szWork = OzmFile_GetWorkFolder(); szWork && *szWork) {
    const std::string sUser = std::string(szWork) + "/PrjLib";
    if (OzmFile_IsFolder(sUser.c_str()) &&
        std::find(vFolders.begin(), vFolders.end(), sUser) == vFolders.end())
      vFolders.push_back(sUser);
  }
  return vFolders;
}

bool OzmPrjLib_c::Load()
{
  return LoadFolders(GetFolders());
}

bool OzmPrjLib_c::LoadFolders(const std::vector<std::string> &vFolders)
{
  ReleaseAllChildren();
  for (int32_t i = 0; i < nPathCount; ++i)
    acPaths[i].Clear();
  nPathCount = 0;

  std::vector<std::string> vPaths;
  for (const std::string &sFolder : vFolders) {
    OzmGrowingList_tc<OzmString_c, int32_t, 0> lcFiles("PrjLib files");
    OzmFile_ListFiles(lcFiles, sFolder.c_str(), "*.ovp", true, false);
    for (int32_t i = 0; i < lcFiles.GetCount(); ++i) {
      const std::string sPath = lcFiles[i].GetNonNullBuffer();
      if (!IsProjectFile(sPath)) continue;
      const bool isKnown = std::any_of(vPaths.begin(), vPaths.end(), [&](const std::string &s) {
        return strcasecmp(s.c_str(), sPath.c_str()) == 0;
      });
      if (!isKnown) vPaths.push_back(sPath);
    }
  }
  std::sort(vPaths.begin(), vPaths.end(), [](const std::string &a, const std::string &b) {
    return strcmp(a.c_str(), b.c_str()) < 0; // unsigned bytes
  });
  const bool isComplete = vPaths.size() <= (size_t)OZMPRJLIB_MAX_FILES;
  if (!isComplete) {
    OzmLog_c::Message(2, "Kavra", "Project library: %d project files found, only the first %d are loaded\n",
                      (int)vPaths.size(), (int)OZMPRJLIB_MAX_FILES);
    OzmObj_AddErrorMessage(2, "Project library: too many project files; the rest were not loaded");
    vPaths.resize(OZMPRJLIB_MAX_FILES);
  }
  for (const std::string &sPath : vPaths)
    acPaths[nPathCount++].Assign(sPath.c_str());

  OzmObjHoldScope_c oHold(this);
  for (int32_t i = 0; i < nPathCount; ++i) {
    OzmString_c cText;
    if (!cText.ReadTextFile(acPaths[i].GetNonNullBuffer(), false) || !cText.GetNonNullBuffer()[0]) continue;
    if (!g_pfnLoader) continue;
    OzmObj_c *pProject = g_pfnLoader(this, cText.GetNonNullBuffer(), acPaths[i].GetNonNullBuffer());
    if (pProject) ParseProject(pProject, cText.GetNonNullBuffer());
    if (uFlags & OZMOBJ_DELETING) break;
  }
  return isComplete;
}

int64_t OzmPrjLib_c::FindVMProgramID(const char *szInternalName) const
{
  const uint16_t uProgram = OzmObjType_FindIDByName("OzmVMProgram", 1);
  if (!szInternalName || !uProgram) return -1;
  int32_t nExamined = 0;
  return FindVMProgram(this, uProgram, szInternalName, &nExamined);
}

void OzmPrjLib_SetProjectLoader(OzmPrjLibProjectLoader_t pfnLoader)
{
  g_pfnLoader = pfnLoader;
}

void OzmPrjLib_RegisterType(const OzmBmp_c *pIconAtlas)
{
  const OzmBmp_c oNoAtlas;
  const OzmBmp_c &rAtlas = pIconAtlas ? *pIconAtlas : oNoAtlas;
  const char *const aszNames[3] = {"OZMPRJLIB_BMP_NORMAL_CLOSED", "OZMPRJLIB_BMP_NORMAL_OPEN",
                                   "OZMPRJLIB_BMP_REFRESH"};
  for (int32_t i = 0; i < 3; ++i)
    g_apIcons[i] = std::make_unique<OzmBmp_c>(rAtlas, 320 + 16 * i, 16, 16, 16, aszNames[i]);
  const uint16_t uType = OzmObj_RegisterClass<OzmPrjLib_c, OzmContainer_c>(
      "OzmProjectLibrary", "OzmContainer", "Project library", "Project libraries",
      "This is a project library which holds all the projects that are automatically loaded when the "
      "application starts",
      "ProxyLib");
  OzmObjType_c *pType = OzmObjType_GetObjType(uType);
  pType->SetSingleton(1);
  pType->SetChangeParent(OzmObjType_GetObjType(OzmContainer_c::GetObjTypeID())->GetChangeParent() ? 1 : 0);
  OzmObjType_AddAlias("OzmProjectLibrary", "OzmPrjLib");
  OzmObjType_SetEventHandlerByID(uType, OzmECEndCreate_c::GetEventType(), &OnEndCreate);
  OzmObjType_SetEventHandlerByID(uType, OzmECBeginDelete_c::GetEventType(), &OnBeginDelete);
  if (const uint16_t uInfo = OzmSceneObj_GetSceneObjInfoEventID())
    OzmObjType_SetEventHandlerByID(uType, uInfo, &OnGetSceneObjInfo);
  if (const uint16_t uWrite = OzmWorkspace_GetWriteWorkspaceEvent())
    OzmObjType_SetEventHandlerByID(uType, uWrite, &DoNothing);
}

void OzmPrjLib_UnregisterType()
{
  uint16_t *pSlot = OzmPrjLib_c::GetStaticOzmObjTypeSlot();
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 0);
  *pSlot = 0;
  for (std::unique_ptr<OzmBmp_c> &rp : g_apIcons)
    rp.reset();
  g_pfnLoader = nullptr;
  g_pInstance = nullptr;
}
