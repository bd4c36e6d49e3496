#include "0_BasicTypes/OzmWorkspace.h"

#include <atomic>
#include <cstddef>
#include <cstring>

#include "0_BasicTypes/ConfigObjTypes/OzmConfigGUI.h"
#include "0_BasicTypes/KavraHooks.h"
#include "0_BasicTypes/OzmObjStoreTextSeam.h"
#include "0_BasicTypes/OzmProxyThread.h"
#include "0_BasicTypes/OzmRootObj.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmSystem.h"
#include "2_OzmVFS/OzmMutex.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmFileNameSubObj.h"
#include "4_ObjectModel/OzmObjCategory.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmQuestionBox.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "4_ObjectModel/OzmSubObjTypeContext.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

static const char *const c_szSource = "0_BasicTypes\\OzmWorkspace";

namespace {

constexpr int64_t c_nFramesPerSecond = 120;
constexpr int64_t c_nRebaseAfterFrames = 600;
constexpr int32_t c_nMaxFramesPerStep = 100;
constexpr int64_t c_nStartedAfterFrames = 500;

OzmTLS &WorkspaceSlot()
{
  static OzmTLS s_oSlot("OzmWorkspace_cOzmTLS");
  return s_oSlot;
}

OzmWorkspaceHooks_s g_oHooks;
OzmWorkspaceClock_s g_oClock;
OzmWorkspace_c::CreateNewCallback_t g_pfnCreateNew = nullptr;
std::atomic<int32_t> g_isStarted{0};

uint16_t g_uWriteWorkspaceEvent = 0;
uint16_t g_uAfterReloadEvent = 0;
uint16_t g_uAfterSaveEvent = 0;
uint16_t g_uReservedTypeID = 0;
uint16_t g_uOutputFilenameTypeID = 0;
uint16_t g_uSelectedNodeListTypeID = 0;

OzmSubObjTypeContextObjRef_c g_oSceneObjContext(0, 1);
OzmSubObjTypeContextObjRef_c g_oViewContextContext(0, 1);

// The context of "WriteWorkspace": the output text (the event has no context type of its own).
class OzmECWriteWorkspace_c : public OzmEC_c
{
public:
  OzmString_c *pText = nullptr;
};

// The context of the two after-events, which carry nothing.
class OzmECWorkspaceNotice_c : public OzmEC_c
{
};

int64_t NowMilliseconds()
{
  return g_oClock.pfnGetMilliseconds ? g_oClock.pfnGetMilliseconds() : (int64_t)OzmTime_GetMilliseconds();
}

int64_t NowTicks()
{
  return g_oClock.pfnGetPerformanceCounter ? g_oClock.pfnGetPerformanceCounter()
                                           : (int64_t)OzmTime_GetPerformanceCounter();
}

int64_t TicksPerSecond()
{
  const int64_t n = g_oClock.pfnGetPerformanceFrequency ? g_oClock.pfnGetPerformanceFrequency()
                                                        : (int64_t)OZMTIME_PERFORMANCE_FREQUENCY;
  return n > 0 ? n : (int64_t)OZMTIME_PERFORMANCE_FREQUENCY;
}

void NotifyMenuChange()
{
  KAVRA_HOOK(g_oHooks, pfnNotifyMenuChange, c_szSource)();
}

void RequestScreenRefresh()
{
  KAVRA_HOOK(g_oHooks, pfnRequestScreenRefresh, c_szSource)();
}

void SendNotice(OzmObj_c *pObj, uint16_t uEvent)
{
  OzmECWorkspaceNotice_c oContext;
  OzmObj_TriggerEvent(pObj, uEvent, &oContext, 1);
}

// Sample names are plain names: no folder parts, so the path stays inside the samples folder.
bool BuildSamplePath(OzmString_c *pPath, const char *szName, const char *szExtension)
{
  const char *szHome = OzmFile_GetOzmHome();
  if (!szHome || !*szHome || !szName || !*szName) return false;
  const OzmString_c cName(szName);
  if (cName.Contains("/") || cName.Contains("\\") || cName.Contains("..")) {
    OzmLog_c::Message(5, "Kavra", "Refused sample name \"%s\": it is not a plain name", szName);
    return false;
  }
  pPath->Assign(szHome);
  pPath->Add("/Doc/Samples/");
  pPath->Add(szName);
  pPath->Add(szExtension);
  return true;
}

// The name of the member of the parent that holds the object; empty in the parent's own child list.
void GetHoldingMemberName(OzmObj_c *pObj, OzmString_c *pName)
{
  pName->Clear();
  OzmObj_c *pParent = pObj->GetParentObj();
  OzmStrongObjRefContainer_c *pContainer = pObj->GetContainerList();
  if (!pParent || !pContainer || pContainer == &pParent->GetChildren()) return;
  for (int32_t i = 0; i < pParent->GetObjRefContainerCount(); ++i)
    if (pParent->GetObjRefContainer(i) == pContainer) {
      if (const OzmSubObjType_c *pDescriptor = pParent->GetObjRefContainerDescriptor(i))
        pName->Assign(pDescriptor->GetInternalName());
      return;
    }
}

void OnWriteWorkspace(OzmObj_c *pObj, OzmEC_c *pContext)
{
  OzmString_c *pText = static_cast<OzmECWriteWorkspace_c *>(pContext)->pText;
  if (!pText) return;
  const OzmObjType_c *pType = OzmObjType_GetObjType(pObj->GetOzmObjType());
  OzmString_c cMember;
  GetHoldingMemberName(pObj, &cMember);
  pText->Add("CreateObj(\"");
  pText->Add(pType ? pType->GetName() : "");
  pText->Add("\", \"");
  pText->Add(cMember);
  pText->Add("\", ");
  pText->Add(OzmObj_GetOzmObjID(pObj));
  pText->Add(")\n{\n");
  OzmObjStoreTextSeam_WriteSubObjects(pObj, pText);
  // Children by id: a handler may change the tree while the text is written.
  OzmGrowingList_tc<int64_t> loChildren("WriteWorkspace children");
  for (int32_t i = 0; i < pObj->GetObjRefContainerCount(); ++i) {
    const OzmStrongObjRefContainer_c *pContainer = pObj->GetObjRefContainer(i);
    for (int32_t j = 0; pContainer && j < pContainer->GetNumObjs(); ++j)
      if (OzmObj_c *pChild = pContainer->GetObjAt(j)) loChildren.Append(OzmObj_GetOzmObjID(pChild));
  }
  for (int32_t i = 0; i < loChildren.GetCount(); ++i)
    if (OzmObj_c *pChild = OzmObj_GetOzmObjByID(loChildren[i]))
      OzmObj_TriggerEvent(pChild, g_uWriteWorkspaceEvent, pContext, 0);
  pText->Add("}\n");
}

void DoNothing(OzmObj_c *, OzmEC_c *) {}

void OnEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  OzmWorkspace_c *p = static_cast<OzmWorkspace_c *>(pObj);
  p->isWaitingSynchronously = 0;
  p->cQueryStartTime = OZMWORKSPACE_TIME_UNSET;
  p->cQueryEndTime = OZMWORKSPACE_TIME_UNSET;
  p->oQueryRootObject = -1;
  p->oQueryObject = -1;
  p->isQueryIncludeEnabled = 1;
  p->isQueryIncludeDisabled = 1;
  p->isQueryFollowIncludes = 1;
  p->isTriggerQuery = 0;
  p->nTimeBaseMs = -1;
  p->nTimeBaseTicks = -1;
  p->nFramesRun = 0;
  p->nFramesAtBase = 0;
  p->isUsePerformanceCounters = 1;
  p->isReloadRequested = 0;
  p->isUnsavedChanges = 0;
  p->isSave = 0;
  p->isEnableStartedFlag = 0;
  // A workspace takes the slot only while the thread has none (closed before a load): one that a script
  // or file makes beside the open workspace stays a plain object.
  if (!WorkspaceSlot().Get()) WorkspaceSlot().Set(p);
  p->lpcScenes.SetOwner(p);
  NotifyMenuChange();
  RequestScreenRefresh();
}

void OnBeginDelete(OzmObj_c *, OzmEC_c *)
{
  RequestScreenRefresh();
}

void OnEndDelete(OzmObj_c *pObj, OzmEC_c *)
{
  if (WorkspaceSlot().Get() == pObj) WorkspaceSlot().Set(nullptr);
}

void OnUpdateInternalData(OzmObj_c *pObj, OzmEC_c *)
{
  OzmWorkspace_c *p = static_cast<OzmWorkspace_c *>(pObj);
  p->RunViewInstanceQueryIfDue();
  if (p->isSave) {
    p->isSave = 0;
    p->SaveWorkspace(false);
  }
  const uint16_t uLibrary = OzmObjType_FindIDByName("OzmProjectLibrary", 1);
  if (uLibrary && !OzmObj_FindChildOfType(p, uLibrary, true)) OzmObj_Create(p, uLibrary);
}

void OnUpdateInternalDataWhileEditMode(OzmObj_c *pObj, OzmEC_c *)
{
  static_cast<OzmWorkspace_c *>(pObj)->RunViewInstanceQueryIfDue();
}

void OnGetWantedFileSelectorProperties(void *, uint16_t, OzmEC_c *pContext)
{
  auto *p = static_cast<OzmECGetWantedFileSelectorProperties_c *>(pContext);
  p->AddFilter("*.ovw", "OzmViewer Workspace (*.ovw)");
  p->AddFilter("*.*", "All files (*.*)");
  p->cTitle = "Select workspace file";
  p->cDefaultPattern = "ovw";
  p->isInput = 0;
}

void AddMember(const char *szValueType, int32_t nOffset, const char *szName, const char *szDisplayName,
               const char *szDescription, int32_t nFlags, const char *szCategory,
               OzmSubObjTypeContext_c *pContext = nullptr)
{
  OzmObjType_AddSubObj("OzmWorkspace", szValueType, nOffset, szName, szDisplayName, szDescription, nFlags,
                       szCategory, pContext, nullptr);
}

// Walks one object's child lists (only the named one when a name is given).
void QueryWalk(OzmWorkspace_c *pWorkspace, OzmObj_c *pObj, const char *szContainer, int32_t nDepth)
{
  if (nDepth > 4096) return; // trees are never this deep; a cycle cannot hang the query
  for (int32_t i = 0; i < pObj->GetObjRefContainerCount(); ++i) {
    if (szContainer && *szContainer) {
      const OzmSubObjType_c *pDescriptor = pObj->GetObjRefContainerDescriptor(i);
      const char *szName = pDescriptor ? pDescriptor->GetInternalName() : (i == 0 ? "lpcChildren" : "");
      if (!OzmSubObjType_IsSameName(szName, szContainer)) continue; // "lpcOther" names "Other" too
    }
    const OzmStrongObjRefContainer_c *pContainer = pObj->GetObjRefContainer(i);
    for (int32_t j = 0; pContainer && j < pContainer->GetNumObjs(); ++j) {
      OzmObj_c *pChild = pContainer->GetObjAt(j);
      if (!pChild) continue;
      const bool isViewContext =
          KAVRA_HOOK(g_oHooks, pfnAddViewInstanceToQuery, c_szSource)(pChild, pWorkspace);
      if (!isViewContext) QueryWalk(pWorkspace, pChild, nullptr, nDepth + 1);
    }
  }
}

} // namespace

// --- The workspace ---------------------------------------------------------------------------------------

OzmWorkspace_c::OzmWorkspace_c()
{
  lpcScenes.SetOwner(this);
}

OzmWorkspace_c *OzmWorkspace_c::GetInstance()
{
  return static_cast<OzmWorkspace_c *>(WorkspaceSlot().Get());
}

int32_t OzmWorkspace_c::IsWaitingSynchronously()
{
  const OzmWorkspace_c *p = GetInstance();
  return p ? p->isWaitingSynchronously : 0;
}

void OzmWorkspace_c::SetWaitingSynchronously(int32_t isWaiting)
{
  if (OzmWorkspace_c *p = GetInstance()) p->isWaitingSynchronously = isWaiting;
}

void OzmWorkspace_c::SetCreateNewCallback(CreateNewCallback_t pfnCallback)
{
  g_pfnCreateNew = pfnCallback;
}

void OzmWorkspace_c::SetUnsavedChanges(int32_t isChanged)
{
  if (isUnsavedChanges == isChanged) return;
  NotifyMenuChange(); // listeners still read the old value
  isUnsavedChanges = isChanged;
}

void OzmWorkspace_c::RunFrameStep()
{
  if (KAVRA_HOOK(g_oHooks, pfnIsModalActive, c_szSource)()) return;
  if (nRunningRunHandler != 0) {
    // Entered from inside a Run handler: the frame in progress finishes first.
    KAVRA_HOOK(g_oHooks, pfnHandleInbox, c_szSource)();
    return;
  }
  OzmObj_Hold(this);
  const int32_t nFrames = RunFrameLoop();
  if (!OzmObj_Unhold(this)) return; // deleted by a handler of the frames
  if (nFrames == 0) {
    KAVRA_HOOK(g_oHooks, pfnProcessPendingMessages, c_szSource)();
    return;
  }
  if (isCreateNew && g_pfnCreateNew) {
    // Acted on once; the callback usually replaces this workspace.
    isCreateNew = 0;
    g_pfnCreateNew();
    return;
  }
  if (isReloadRequested) {
    cLoadFromFile = cFileName;
    isReloadRequested = 0;
  }
  if (!cLoadFromFile.GetTextOrNull()) return;
  const OzmString_c cPath(cLoadFromFile.GetNonNullBuffer());
  cLoadFromFile.Clear();
  LoadWorkspaceFile(cPath.GetNonNullBuffer()); // this workspace is gone afterwards
}

int32_t OzmWorkspace_c::RunFrameLoop()
{
  const bool isTicks = isUsePerformanceCounters != 0;
  int64_t &rBase = isTicks ? nTimeBaseTicks : nTimeBaseMs;
  if (isTicks) nPerformanceFrequency = TicksPerSecond();
  int32_t i = 0;
  for (;;) {
    const int64_t nNow = isTicks ? NowTicks() : NowMilliseconds();
    if (rBase == -1) {
      rBase = nNow;
      nFramesRun = 0;
      nFramesAtBase = 0;
    }
    if (nNow < rBase) {
      rBase = nNow;
      nFramesAtBase = nFramesRun;
    }
    // The whole part of elapsed milliseconds x 0.12, in exact integers.
    const int64_t nElapsedFrames =
        isTicks ? (int64_t)((__int128)(nNow - rBase) * c_nFramesPerSecond / nPerformanceFrequency)
                : (int64_t)((__int128)(nNow - rBase) * c_nFramesPerSecond / 1000);
    int64_t nTarget = nFramesAtBase + nElapsedFrames;
    if (nFramesRun == 0 && nElapsedFrames == nFramesAtBase) nTarget = 1; // the first step runs a frame
    if (nTarget - nFramesRun > c_nRebaseAfterFrames) {
      // Too far behind to catch up: start counting afresh from now.
      rBase = nNow;
      nFramesAtBase = nFramesRun;
      RunOneFrame(i + 1);
      return i + 1;
    }
    if (nFramesRun >= nTarget || i >= c_nMaxFramesPerStep) return i;
    ++i;
    RunOneFrame(i);
    if (uFlags & OZMOBJ_DELETING) return i;
  }
}

void OzmWorkspace_c::RunOneFrame(int32_t nFrame)
{
  OzmConfigGUI_AdvanceAnimation();
  if (nFrame == 1) KAVRA_HOOK(g_oHooks, pfnFirstFrameCacheSteps, c_szSource)();
  // The whole frame counts as inside the Run handlers, so that a frame step entered from any of them
  // does not start frames of its own.
  ++nRunningRunHandler;
  OzmECRun_c oRun;
  OzmEC_c::TriggerOnTarget(&oRun, this, 1);
  ++nFramesRun;
  if (OzmRootObj_c *pRoot = OzmRootObj_c::GetInstance()) pRoot->RunObjects(nFrame);
  --nRunningRunHandler;
  KAVRA_HOOK(g_oHooks, pfnRunQueuedTests, c_szSource)();
  OzmQueuedEvents_Flush();
}

void OzmWorkspace_RunCB(OzmObj_c *pObj, OzmEC_c *)
{
  if (!OzmObj_IsInMainThread()) OZM_ERROR(c_szSource, "OzmWorkspace_RunCB(): Called outside main thread");
  OzmWorkspace_c *p = static_cast<OzmWorkspace_c *>(pObj);
  ++p->nRunningRunHandler;
  if (!g_isStarted.load() && p->isEnableStartedFlag && p->nFramesRun > c_nStartedAfterFrames)
    g_isStarted.store(1);
  --p->nRunningRunHandler;
}

int32_t OzmWorkspace_IsStarted()
{
  return g_isStarted.load();
}

// --- Files ---------------------------------------------------------------------------------------------

void OzmWorkspace_c::WriteWorkspaceText(OzmString_c *pText)
{
  pText->Clear();
  OzmECWriteWorkspace_c oContext;
  oContext.pText = pText;
  OzmObj_TriggerEvent(this, g_uWriteWorkspaceEvent, &oContext, 0);
}

bool OzmWorkspace_c::SaveWorkspace(bool isSaveAs)
{
  if (!cFileName.GetTextOrNull() || isSaveAs) {
    OzmString_c cChosen;
    const auto pfnChoose = KAVRA_HOOK(g_oHooks, pfnChooseSaveFileName, c_szSource);
    if (pfnChoose("Save workspace", cFileName.GetNonNullBuffer(), &cChosen) && cChosen.GetTextOrNull())
      cFileName = cChosen;
    else if (isSaveAs || !cFileName.GetTextOrNull())
      return false;
  }
  if (!OzmObjStoreTextSeam_IsWriterInstalled()) {
    OzmLog_c::Message(4, "Kavra", "Cannot save workspace \"%s\": no object-store text writer is installed",
                      cFileName.GetNonNullBuffer());
    return false;
  }
  const int32_t isWaiting = isWaitingSynchronously;
  isWaitingSynchronously = 0;
  const OzmString_c cPath(cFileName.GetNonNullBuffer());
  KAVRA_HOOK(g_oHooks, pfnAddRecentWorkspace, c_szSource)(cPath.GetNonNullBuffer());
  OzmObj_Hold(this);
  OzmString_c cText;
  WriteWorkspaceText(&cText);
  // The file holds the text with its terminating zero.
  const int64_t nLength = (int64_t)strlen(cText.GetNonNullBuffer()) + 1;
  OzmFile_c oFile(cPath.GetNonNullBuffer(), OzmFile_c::eModeWrite);
  const bool isWritten = oFile.IsOpen() && oFile.Write(cText.GetNonNullBuffer(), nLength) == nLength;
  oFile.Close();
  if (!isWritten)
    OzmLog_c::Message(4, "Kavra", "Could not write workspace file \"%s\"", cPath.GetNonNullBuffer());
  const bool isAlive = OzmObj_Unhold(this);
  if (isAlive) {
    if (isWritten) SendNotice(this, g_uAfterSaveEvent);
    isWaitingSynchronously = isWaiting;
  }
  return isWritten;
}

int32_t OzmWorkspace_c::CloseWorkspace()
{
  OzmWorkspace_c *p = GetInstance();
  if (!p) return 1;
  const bool isUnsaved = KAVRA_HOOK(g_oHooks, pfnHasUnsavedChanges, c_szSource)();
  if (isUnsaved) {
    const int64_t nAnswer =
        OzmQuestionBox_Show("You have made changes to the workspace. Save before closing?", "Close workspace",
                            3, eOzmWorkspaceAnswerNo);
    if (nAnswer == eOzmWorkspaceAnswerCancel) return 0;
    // A save that wrote nothing keeps the workspace: closing would lose the changes.
    if (nAnswer == eOzmWorkspaceAnswerYes && !p->SaveWorkspace(false)) return 0;
  }
  if ((p = GetInstance()) != nullptr) OzmObj_DeleteOzmObj(p, 1);
  return GetInstance() ? 0 : 1;
}

bool OzmWorkspace_c::LoadWorkspaceFile(const char *szPath)
{
  if (!szPath || !OzmFile_IsFile(szPath)) return false;
  if (!CloseWorkspace()) return false;
  OzmString_c cText;
  {
    OzmFile_c oFile(szPath, OzmFile_c::eModeRead);
    if (!oFile.IsOpen() || !cText.ReadFile(oFile)) {
      OzmLog_c::Message(4, "Kavra", "Could not read workspace file \"%s\"", szPath);
      return false;
    }
  }
  OzmGrowingList_tc<int64_t> loNewlyCreated("loNewlyCreated");
  const bool isRead = OzmObjStoreTextSeam_ParseText(nullptr, cText.GetNonNullBuffer(), true, &loNewlyCreated);
  if (!isRead)
    OzmLog_c::Message(4, "Kavra", "Could not read workspace file \"%s\" as object-store text", szPath);
  OzmWorkspace_c *p = GetInstance();
  if (!p) return false;
  p->cFileName = szPath;
  SendNotice(p, g_uAfterReloadEvent);
  if ((p = GetInstance()) == nullptr) return false;
  OzmECUpdateInternalData_c oUpdate;
  OzmObj_UpdateInternalData(p, &oUpdate);
  if ((p = GetInstance()) == nullptr) return false;
  if (const uint16_t uStack = OzmObjType_FindIDByName("OzmCommandStack", 1)) OzmObj_Create(p, uStack);
  KAVRA_HOOK(g_oHooks, pfnAddRecentWorkspace, c_szSource)(szPath);
  NotifyMenuChange();
  RequestScreenRefresh();
  return isRead;
}

bool OzmWorkspace_c::LoadSampleWorkspace(const char *szName)
{
  OzmString_c cPath;
  return BuildSamplePath(&cPath, szName, ".ovw") && LoadWorkspaceFile(cPath.GetNonNullBuffer());
}

bool OzmWorkspace_c::SetFileNameFromProject(const char *szName)
{
  OzmString_c cPath;
  if (!BuildSamplePath(&cPath, szName, ".ovp")) return false;
  return KAVRA_HOOK(g_oHooks, pfnSetSceneFileName, c_szSource)(this, cPath.GetNonNullBuffer());
}

// --- View-instance query -------------------------------------------------------------------------------

void OzmWorkspace_c::RunViewInstanceQueryIfDue()
{
  if (isTriggerQuery) RunViewInstanceQuery();
}

void OzmWorkspace_c::RunViewInstanceQuery()
{
  if (cQueryStartTime != OZMWORKSPACE_TIME_UNSET && cQueryEndTime != OZMWORKSPACE_TIME_UNSET &&
      cQueryEndTime < cQueryStartTime) {
    cErrorMessage = "View instance query has negative range (start time > end time)";
    return;
  }
  loResponseViewInstances.RemoveAll();
  isTriggerQuery = 0;
  if (OzmObj_c *pRoot = OzmObj_GetOzmObjByID(oQueryRootObject))
    QueryWalk(this, pRoot, cQueryContainerName.GetTextOrNull(), 0);
  cQueryStartTime = OZMWORKSPACE_TIME_UNSET;
  cQueryEndTime = OZMWORKSPACE_TIME_UNSET;
  oQueryRootObject = -1;
  oQueryObject = -1;
  isQueryIncludeEnabled = 1;
  isQueryIncludeDisabled = 1;
  isQueryFollowIncludes = 1;
  const OzmSubObjType_c *pMember = OzmObjType_FindSubObj(GetOzmObjType(), "oResponseViewInstances");
  OnCollectionChanged(&loResponseViewInstances, pMember, 1);
}

// --- Registration ----------------------------------------------------------------------------------------

void OzmWorkspace_SetClock(const OzmWorkspaceClock_s &rClock)
{
  g_oClock = rClock;
}

void OzmWorkspace_SetHooks(const OzmWorkspaceHooks_s &rHooks)
{
  g_oHooks = rHooks;
}

const OzmWorkspaceHooks_s &OzmWorkspace_GetHooks()
{
  return g_oHooks;
}

uint16_t OzmWorkspace_GetWriteWorkspaceEvent()
{
  return g_uWriteWorkspaceEvent;
}

uint16_t OzmWorkspace_GetUpdateInternalDataAfterReloadEvent()
{
  return g_uAfterReloadEvent;
}

uint16_t OzmWorkspace_GetUpdateInternalDataAfterSaveEvent()
{
  return g_uAfterSaveEvent;
}

void OzmWorkspace_RegisterTypes()
{
  // Id 444: reserved, taken here so that every later id comes out as the fixed table has it.
  const int32_t nSystemOnly = OzmObjModel_GetSystemOnlyCategory();
  g_uReservedTypeID =
      OzmObjType_Register("OzmReservedType444", "OzmSubObject", 0, "OzmReservedType444", "OzmReservedType444",
                          "", nSystemOnly >= 0 ? "SystemOnly" : "", nullptr);

  const uint16_t uWorkspace = OzmObj_RegisterClass<OzmWorkspace_c, OzmWorkspaceBase_t>(
      "OzmWorkspace", "OzmNamedObject", "Workspace", "Workspaces",
      "There's always one active workspace object when OzmViewer is running, and this object holds both 3D "
      "information (in the form of one or more Scene objects) as well as the user interface state (i.e. the "
      "number and placement of windows and views).",
      nullptr);
  OzmObjModel_RegisterOzmSubObjCategory("Animation", "Animation", "These parameters control object animation",
                                        7);
  g_uOutputFilenameTypeID = OzmObjType_Register(
      "OzmOutputFilenameWorkspace", "OzmOutputFileName", (uint32_t)sizeof(OzmString_c), "Workspace file name",
      "Workspace file names", "Name of current workspace", nullptr, nullptr);
  g_uSelectedNodeListTypeID =
      OzmObjType_Register("OzmSelectedNodeGrowingList", "OzmGrowingList", 0, "Selected node list",
                          "Selected node lists", "List of all selected nodes", nullptr, nullptr);
  g_uWriteWorkspaceEvent = OzmEventType_RegisterWithBaseContext("WriteWorkspace");
  g_uAfterReloadEvent = OzmEventType_RegisterWithBaseContext("UpdateInternalDataAfterReload");
  g_uAfterSaveEvent = OzmEventType_RegisterWithBaseContext("UpdateInternalDataAfterSave");

  g_oSceneObjContext.uRequiredObjType = OzmObjType_FindIDByName("OzmSceneObject", 1);
  g_oViewContextContext.uRequiredObjType = OzmObjType_FindIDByName("OzmViewContext", 1);
  OzmSubObjTypeContext_c *pSceneObj = g_oSceneObjContext.uRequiredObjType ? &g_oSceneObjContext : nullptr;
  OzmSubObjTypeContext_c *pViewContext =
      g_oViewContextContext.uRequiredObjType ? &g_oViewContextContext : nullptr;
  typedef OzmWorkspace_c W;
  AddMember("ActionBOOL", (int32_t)offsetof(W, isSave), "isSave", "Save workspace",
            "This action can be invoked to save the workspace to its current file name", 0, "Actions");
  AddMember("ActionBOOL", (int32_t)offsetof(W, isCreateNew), "isCreateNew", "Create new workspace",
            "This action can be invoked to create a new workspace", 0, "Actions");
  AddMember("BOOL", (int32_t)offsetof(W, isEmpty), "isEmpty", "Empty",
            "Whether this is an empty (dummy) workspace", OZMSUBOBJ_SYSTEM, nullptr);
  AddMember("OzmOutputFilenameWorkspace", (int32_t)offsetof(W, cFileName), "cFileName", "File name",
            "This property defines which file to save this workspace to", 0, "Parameters");
  AddMember("OzmString", (int32_t)offsetof(W, cLoadFromFile), "cLoadFromFile", "Load workspace from file",
            "This property allows you to enter a filename to load a workspace from", 0, "Parameters");
  AddMember("OzmObjRef", (int32_t)offsetof(W, oGUIRectFullscreen), "oGUIRectFullscreen", "Fullscreen window",
            "Which window to force to fullscreen (if any)", OZMSUBOBJ_SYSTEM, nullptr);
  AddMember("OzmObjRef", (int32_t)offsetof(W, oQueryRootObject), "oQueryRootObject", "Start object (query)",
            "This property specifies which object to query from", 0, "Bookkeeping", pSceneObj);
  AddMember("OzmString", (int32_t)offsetof(W, cQueryContainerName), "cQueryContainerName",
            "Container name (query)",
            "When non-empty, this property limits which container to look in when performing a view instance "
            "query",
            0, "Bookkeeping");
  AddMember("OzmGeologicDateTime", (int32_t)offsetof(W, cQueryStartTime), "cQueryStartTime",
            "Start time (query)", "This property specifies the query start time (if any)", 0, "Bookkeeping");
  AddMember("OzmGeologicDateTime", (int32_t)offsetof(W, cQueryEndTime), "cQueryEndTime", "End time (query)",
            "This property specifies the query end time (if any)", 0, "Bookkeeping");
  AddMember("OzmObjRef", (int32_t)offsetof(W, oQueryObject), "oQueryObject", "Target object (query)",
            "This property specifies which target object to query for (if any)", 0, "Bookkeeping", pSceneObj);
  AddMember("BOOL", (int32_t)offsetof(W, isQueryIncludeEnabled), "isQueryIncludeEnabled",
            "Include enabled items (query)",
            "This property specifies whether to include enabled view contexts in the query result", 0,
            "Bookkeeping");
  AddMember("BOOL", (int32_t)offsetof(W, isQueryIncludeDisabled), "isQueryIncludeDisabled",
            "Include disabled items (query)",
            "This property specifies whether to include disabled view contexts in the query result", 0,
            "Bookkeeping");
  AddMember("BOOL", (int32_t)offsetof(W, isQueryFollowIncludes), "isQueryFollowIncludes",
            "Follow includes (query)",
            "This property specifies whether to follow weak references into included view contexts during "
            "querying",
            0, "Bookkeeping");
  AddMember("BOOL", (int32_t)offsetof(W, isUsePerformanceCounters), "isUsePerformanceCounters",
            "Use hi-res throttling timers on Win32",
            "Set to true to use hardware performance counters for timing and throttling on a Win32 platform. "
            "Setting is disregarded on other platforms.",
            0, "Behavior");
  AddMember("ActionBOOL", (int32_t)offsetof(W, isTriggerQuery), "isTriggerQuery", "Trigger query",
            "This method triggers a view instance query", 0, "Bookkeeping");
  AddMember("OzmObjRefGrowingList", (int32_t)offsetof(W, loResponseViewInstances), "oResponseViewInstances",
            "View contexts (response)",
            "This is a list of the found view contexts given the filtering criteria", 0, "Bookkeeping",
            pViewContext);
  OzmObjType_AddSubObjAlias("OzmWorkspace", "cFileName", "cFilename");

  OzmObjType_SetEventHandlerByID(uWorkspace, OzmECEndCreate_c::GetEventType(), &OnEndCreate);
  OzmObjType_SetEventHandlerByID(uWorkspace, OzmECBeginDelete_c::GetEventType(), &OnBeginDelete);
  OzmObjType_SetEventHandlerByID(uWorkspace, OzmECEndDelete_c::GetEventType(), &OnEndDelete);
  OzmObjType_SetEventHandlerByID(uWorkspace, OzmECRun_c::GetEventType(), &OzmWorkspace_RunCB);
  OzmObjType_SetEventHandlerByID(uWorkspace, OzmECUpdateInternalData_c::GetEventType(),
                                 &OnUpdateInternalData);
  OzmObjType_SetEventHandlerByID(uWorkspace, OzmECUpdateInternalDataWhileEditMode_c::GetEventType(),
                                 &OnUpdateInternalDataWhileEditMode);
  OzmObjType_SetEventHandlerByID(OzmObjType_GetRootTypeID(), g_uWriteWorkspaceEvent, &OnWriteWorkspace);
  OzmObjType_SetEventHandlerByID(OzmObjType_GetRootTypeID(), g_uAfterReloadEvent, &DoNothing);
  if (const uint16_t uProfileItem = OzmObjType_FindIDByName("OzmProfileItemObj", 1))
    OzmObjType_SetEventHandlerByID(uProfileItem, g_uWriteWorkspaceEvent, nullptr);
  if (const uint16_t uSelector = OzmECGetWantedFileSelectorProperties_c::GetEventType())
    OzmObjType_SetTypeEventHandlerByID(g_uOutputFilenameTypeID, uSelector,
                                       &OnGetWantedFileSelectorProperties);
}

void OzmWorkspace_UnregisterTypes()
{
  OzmEventType_Unregister(&g_uAfterSaveEvent);
  OzmEventType_Unregister(&g_uAfterReloadEvent);
  OzmEventType_Unregister(&g_uWriteWorkspaceEvent);
  const char *aszTypes[] = {"OzmSelectedNodeGrowingList", "OzmOutputFilenameWorkspace", "OzmWorkspace",
                            "OzmReservedType444"};
  for (const char *szType : aszTypes)
    if (OzmObj_FindRegisteredTypeID(szType)) OzmObjType_UnregisterByName(szType, 1);
  g_uSelectedNodeListTypeID = g_uOutputFilenameTypeID = g_uReservedTypeID = 0;
}
