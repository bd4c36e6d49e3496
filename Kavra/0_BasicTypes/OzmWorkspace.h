#pragma once
// The workspace: the main thread's top-level application object. It holds the scenes and the user-interface
// state, is saved to and loaded from workspace files (".ovw", object-store text), answers view-instance
// queries, and drives the engine's frame loop: each frame step sends "Run" at 120 frames per second,
// catching up on missed frames (at most 100 per step, a rebase after more than 600 missed frames). A frame
// advances the user-interface configuration's animation clock (OzmConfigGUI_AdvanceAnimation), sends "Run",
// runs the root object's Run pass and flushes the throttled controller events (OzmQueuedEvents_Flush).
//
// Main thread only; the thread-local slot holds the workspace between "EndCreate" and "EndDelete".

#include "2_SceneObjects/OzmNamedObj.h"
#include "3_Collections/OzmGrowingList.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmStrongObjRef.h"

#include <cstdint>

// The workspace is a named object: its type is registered under "OzmNamedObject", whose members (the name
// among them) its objects carry where the named object has them.
typedef OzmNamedObj_c OzmWorkspaceBase_t;

// The value the query times hold while unset (the geologic "not a date").
constexpr int64_t OZMWORKSPACE_TIME_UNSET = 9223372036854775806ll;

// The answers of the close question (button set Yes, No, Cancel).
enum : int32_t
{
  eOzmWorkspaceAnswerCancel = 2,
  eOzmWorkspaceAnswerYes = 6,
  eOzmWorkspaceAnswerNo = 7,
};

class OzmWorkspace_c : public OzmObj_tc<OzmWorkspace_c, OzmWorkspaceBase_t>
{
public:
  OzmWorkspace_c();

  static OzmWorkspace_c *GetInstance(); // the calling thread's workspace, or null
  static uint16_t GetObjTypeID() { return GetStaticOzmObjType(); }

  // One frame step of the main thread (called by the client's processing step).
  void RunFrameStep();
  // The frame loop alone: the number of frames it ran.
  int32_t RunFrameLoop();

  static int32_t IsWaitingSynchronously();
  static void SetWaitingSynchronously(int32_t isWaiting);
  typedef void (*CreateNewCallback_t)();
  static void SetCreateNewCallback(CreateNewCallback_t pfnCallback);

  // Closes the current workspace when it can, then reads the file as object-store text at top level. False
  // when the file is missing, the close was cancelled or the text could not be read.
  static bool LoadWorkspaceFile(const char *szPath);
  static bool LoadSampleWorkspace(const char *szName); // home + "/Doc/Samples/" + name + ".ovw"
  // Home + "/Doc/Samples/" + name + ".ovp" as the first scene's file name; false when it cannot be given.
  bool SetFileNameFromProject(const char *szName);
  // Writes the workspace to "cFileName" (asking for a name when it is empty or isSaveAs is set). False when
  // nothing was written.
  bool SaveWorkspace(bool isSaveAs);
  // 1 when there is no workspace afterwards, 0 when the user cancelled.
  static int32_t CloseWorkspace();

  // The workspace as object-store text, as "WriteWorkspace" writes it.
  void WriteWorkspaceText(OzmString_c *pText);

  // Runs the view-instance query now when "isTriggerQuery" is set.
  void RunViewInstanceQueryIfDue();

  int32_t IsUnsavedChanges() const { return isUnsavedChanges; }
  // Nothing when unchanged; else menu change is notified before the value is stored.
  void SetUnsavedChanges(int32_t isChanged);
  void RequestReload() { isReloadRequested = 1; }
  int64_t GetFramesRun() const { return nFramesRun; }
  void SetStartedFlagEnabled(int32_t isEnabled) { isEnableStartedFlag = isEnabled; }
  const OzmString_c &GetErrorMessage() const { return cErrorMessage; }

  // Published members, in registration order.
  int32_t isSave = 0;
  int32_t isCreateNew = 0;
  int32_t isEmpty = 0;
  OzmString_c cFileName;
  OzmString_c cLoadFromFile;
  int64_t oGUIRectFullscreen = -1;
  int64_t oQueryRootObject = -1;
  OzmString_c cQueryContainerName;
  int64_t cQueryStartTime = OZMWORKSPACE_TIME_UNSET; // "OzmGeologicDateTime"
  int64_t cQueryEndTime = OZMWORKSPACE_TIME_UNSET;
  int64_t oQueryObject = -1;
  int32_t isQueryIncludeEnabled = 1;
  int32_t isQueryIncludeDisabled = 1;
  int32_t isQueryFollowIncludes = 1;
  int32_t isUsePerformanceCounters = 1;
  int32_t isTriggerQuery = 0;
  OzmGrowingList_tc<int64_t> loResponseViewInstances{"OzmWorkspace_c::loResponseViewInstances"};

  // Not published.
  int32_t isWaitingSynchronously = 0;
  int32_t isUnsavedChanges = 0;
  int32_t isReloadRequested = 0;
  int64_t nTimeBaseMs = -1;
  int64_t nTimeBaseTicks = -1;
  int64_t nFramesRun = 0;
  int64_t nFramesAtBase = 0;
  int64_t nPerformanceFrequency = 0;
  int32_t nRunningRunHandler = 0;
  int32_t isEnableStartedFlag = 0;
  OzmGrowingList_tc<int64_t> loSelectedNodes{"OzmWorkspace_c::loSelectedNodes"};
  OzmStrongObjRefList_c lpcScenes; // published by the scene type's registration
  OzmString_c cErrorMessage;

private:
  void RunOneFrame(int32_t nFrame);
  void RunViewInstanceQuery();
};

// "Run" on the workspace; fatal outside the main thread.
void OzmWorkspace_RunCB(OzmObj_c *pObj, OzmEC_c *pContext);
// Set by the Run handler once more than 500 frames have run with the workspace's enabling flag set.
int32_t OzmWorkspace_IsStarted();

// The clocks of the frame loop; tests install their own. A null entry takes the engine's clock.
struct OzmWorkspaceClock_s
{
  int64_t (*pfnGetMilliseconds)() = nullptr;
  int64_t (*pfnGetPerformanceCounter)() = nullptr;
  int64_t (*pfnGetPerformanceFrequency)() = nullptr;
};
void OzmWorkspace_SetClock(const OzmWorkspaceClock_s &rClock);

// What the workspace needs of subsystems built elsewhere. Installed by the engine start
// (KavraModule_InstallHooks); a missing entry is fatal. Until their owners exist the fallbacks do nothing,
// answer false, and take the workspace's own unsaved-changes flag for the command history's answer.
struct OzmWorkspaceHooks_s
{
  bool (*pfnIsModalActive)() = nullptr; // clipboard hand-over or file dialog open: the step waits
  void (*pfnHandleInbox)() = nullptr;   // the message thread handles its inbox
  void (*pfnProcessPendingMessages)() = nullptr;
  void (*pfnFirstFrameCacheSteps)() = nullptr; // virtual texture cache, then volume data cache
  void (*pfnRunQueuedTests)() = nullptr;       // runs them and notifies the test runner when any ran
  void (*pfnNotifyMenuChange)() = nullptr;
  void (*pfnRequestScreenRefresh)() = nullptr;
  bool (*pfnHasUnsavedChanges)() = nullptr; // the command history's question
  void (*pfnAddRecentWorkspace)(const char *szPath) = nullptr;
  // The save dialog: the first chosen name into pName; false when none was chosen.
  bool (*pfnChooseSaveFileName)(const char *szTitle, const char *szCurrent, OzmString_c *pName) = nullptr;
  // A view context adds itself to the workspace's response when the query admits it. Answers whether
  // the object is a view context (the walk then does not go into it).
  bool (*pfnAddViewInstanceToQuery)(OzmObj_c *pObj, OzmWorkspace_c *pWorkspace) = nullptr;
  // Gives the first scene the project file name through the named object's set-with-notify.
  bool (*pfnSetSceneFileName)(OzmWorkspace_c *pWorkspace, const char *szPath) = nullptr;
};
void OzmWorkspace_SetHooks(const OzmWorkspaceHooks_s &rHooks);
const OzmWorkspaceHooks_s &OzmWorkspace_GetHooks();

// The engine module's registration step, ids 444 to 447 after "OzmCommand": the reserved id, "OzmWorkspace",
// "OzmOutputFilenameWorkspace" and "OzmSelectedNodeGrowingList"; the category "Animation"; the events
// "WriteWorkspace", "UpdateInternalDataAfterReload" and "UpdateInternalDataAfterSave"; the handlers.
void OzmWorkspace_RegisterTypes();
void OzmWorkspace_UnregisterTypes();
uint16_t OzmWorkspace_GetWriteWorkspaceEvent();
uint16_t OzmWorkspace_GetUpdateInternalDataAfterReloadEvent();
uint16_t OzmWorkspace_GetUpdateInternalDataAfterSaveEvent();
