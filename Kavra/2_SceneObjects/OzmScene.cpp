#include "2_SceneObjects/OzmScene.h"

#include "0_BasicTypes/ConfigObjTypes/OzmConfig.h"
#include "0_BasicTypes/OzmCommandStack.h"
#include "0_BasicTypes/OzmRootObj.h"
#include "0_BasicTypes/OzmWorkspace.h"
#include "2_Misc/OzmLog.h"
#include "2_SceneObjects/OzmSceneObjInfo.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjCategory.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmSliderObjTypeContext.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "4_ObjectModel/OzmSubObjTypeContext.h"
#include "9_Graphics/OzmBmp.h"

#include <cstddef>
#include <cstring>
#include <memory>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

// The projects list takes projects. The project type registers after the scene: each new scene looks it up
// (no project can go into a scene before one exists).
OzmSubObjTypeContextObjRef_c g_oProjectsContext(0, 1);
OzmSubObjTypeContextObjRef_c g_oScenesContext(0, 1);
OzmSliderObjTypeContext_c g_oPixelWeightSlider(0, 10, 0, OZMSLIDER_STYLE_PLAIN, 0, 0);
std::unique_ptr<OzmBmp_c> g_pIconSmallEnabled;
std::unique_ptr<OzmBmp_c> g_pIconSmallDisabled;
std::unique_ptr<OzmBmp_c> g_pIconLarge;
uint16_t g_uNotifyChildGlobalBBChanged = 0;
bool g_isOwnBBEvent = false; // the event was registered here
OzmSceneOpenProjectFile_t g_pfnOpenProjectFile = nullptr;

bool IsEqualBox(const OzmBoundingBox_s &a, const OzmBoundingBox_s &b)
{
  return memcmp(&a, &b, sizeof(a)) == 0;
}

bool IsDeleting(const OzmObj_c *pObj)
{
  return (pObj->uFlags & OZMOBJ_DELETING) != 0;
}

void OnEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  auto *pScene = dynamic_cast<OzmScene_c *>(pObj);
  if (!pScene) return;
  pScene->isBoundingBoxValid = 0;
  OzmBoundingBox_SetEmpty(&pScene->cGlobalBoundingBox);
  pScene->lpcProjects.SetOwner(pScene);
  pScene->isInUpdate = 0;
  g_oProjectsContext.uRequiredObjType = OzmObjType_FindIDByName("OzmProject", 1);
  pScene->AssignDefaultName();
  OzmRootObj_c::AddRunObj(pScene);
}

void OnBeginDelete(OzmObj_c *pObj, OzmEC_c *)
{
  OzmRootObj_c::RemoveRunObj(pObj);
}

void OnUpdateInternalData(OzmObj_c *pObj, OzmEC_c *)
{
  auto *pScene = dynamic_cast<OzmScene_c *>(pObj);
  if (!pScene || pScene->isInUpdate) return;
  pScene->isInUpdate = 1;
  OzmObjHoldScope_c oHold(pScene);
  if (pScene->cOpenPrjFileName.GetNonNullBuffer()[0]) {
    const OzmString_c cFileName(pScene->cOpenPrjFileName);
    pScene->cOpenPrjFileName.Clear(); // a name that fails is not tried again
    pScene->OpenProjectFile(cFileName.GetNonNullBuffer());
  }
  if (IsDeleting(pScene)) return;
  pScene->isInUpdate = 0;
  OzmBoundingBox_s oBox;
  pScene->GetGlobalBoundingBox(&oBox);
}

void OnNotifyChildGlobalBBChanged(OzmObj_c *pObj, OzmEC_c *)
{
  auto *pScene = dynamic_cast<OzmScene_c *>(pObj);
  if (!pScene) return;
  pScene->InvalidateGlobalBoundingBox();
  OzmBoundingBox_s oBox;
  pScene->GetGlobalBoundingBox(&oBox);
}

void OnGetSceneObjInfo(OzmObj_c *pObj, OzmEC_c *pContext)
{
  OzmObj_CallBaseEventHandler(pObj, OzmScene_c::GetObjTypeID(), OzmSceneObj_GetSceneObjInfoEventID(),
                              pContext);
  auto *pScene = dynamic_cast<OzmScene_c *>(pObj);
  auto *pInfo = dynamic_cast<OzmECGetSceneObjInfo_c *>(pContext);
  if (!pScene || !pInfo) return;
  pInfo->cText = pScene->GetName();
  pInfo->pIconEmpty = g_pIconSmallEnabled.get();
  pInfo->pIconClosed = g_pIconSmallEnabled.get();
  pInfo->pIconOpen = g_pIconSmallEnabled.get();
}

void DoNothing(OzmObj_c *, OzmEC_c *) {}

void PublishEvent(OzmObjType_c *pType, const char *szEvent, const char *szDescription)
{
  const uint16_t uEvent = OzmEventType_FindIDByName(szEvent, 1);
  if (!uEvent) return;
  OzmPublishedEvent_c oEvent;
  oEvent.uEventType = uEvent;
  oEvent.sDescription.Assign(szDescription);
  pType->AddPublishedEvent(oEvent);
}

void SetHandlerIfEvent(uint16_t uType, const char *szEvent, OzmObjEventHandler_t pfnHandler)
{
  if (const uint16_t uEvent = OzmEventType_FindIDByName(szEvent, 1))
    OzmObjType_SetEventHandlerByID(uType, uEvent, pfnHandler);
}

bool HasSubObjCategory(const char *szName)
{
  for (int32_t i = 0; i < OzmObjModel_GetOzmSubObjCategoryCount(); ++i)
    if (strcmp(OzmObjModel_GetOzmSubObjCategory(i)->szInternalName, szName) == 0) return true;
  return false;
}

} // namespace

OzmScene_c::OzmScene_c()
{
  lpcProjects.SetOwner(this);
}

OzmScene_c::OzmScene_c(const OzmScene_c &rOther)
    : OzmObj_tc<OzmScene_c, OzmNamedObj_c>(rOther), cOpenPrjFileName(rOther.cOpenPrjFileName),
      cGlobalBoundingBox(rOther.cGlobalBoundingBox)
{
  lpcProjects.SetOwner(this);
}

OzmScene_c::~OzmScene_c() = default;

void OzmScene_c::BubbleEventToParent(OzmObj_c *pOrigin, OzmEC_c *pContext)
{
  ForwardEventToSelf(pOrigin, pContext);
  if (OzmObj_c *pParentObj = GetParentObj()) pParentObj->BubbleEventToParent(pOrigin, pContext);
}

void OzmScene_c::GetRootFullObjID(OzmFullObjID_g *pOut) const
{
  pOut->Set(OzmObj_GetCurrentThreadID(), oSelf);
}

int32_t OzmScene_c::GetBoundingBoxChildLists(OzmStrongObjRefContainer_c **ppLists, int32_t nCapacity)
{
  if (!ppLists || nCapacity < 1) return 0;
  ppLists[0] = &lpcProjects;
  return 1;
}

bool OzmScene_c::GetGlobalBoundingBox(OzmBoundingBox_s *pBox)
{
  if (!isBoundingBoxValid) {
    OzmBoundingBox_s oBox;
    OzmBoundingBox_SetEmpty(&oBox);
    GetHierarchyBoundingBox(&oBox);
    const OzmObjType_c *pType = OzmObjType_GetObjType(GetObjTypeID());
    const OzmSubObjType_c *pMember =
        pType ? dynamic_cast<const OzmSubObjType_c *>(pType->FindProperty("cGlobalBoundingBox")) : nullptr;
    if (!OzmBoundingBox_IsEmpty(oBox)) {
      isBoundingBoxValid = 1;
      OzmScene_SetBoundingBoxWithNotify(this, pMember, &cGlobalBoundingBox, oBox, true, false);
    } else {
      memset(&cGlobalBoundingBox, 0, sizeof(cGlobalBoundingBox));
    }
  }
  if (pBox) *pBox = cGlobalBoundingBox;
  return isBoundingBoxValid != 0;
}

OzmObj_c *OzmScene_c::OpenProjectFile(const char *szFileName)
{
  const uint16_t uProject = OzmObjType_FindIDByName("OzmProject", 1);
  OzmObj_c *pProject = uProject ? OzmObj_Create(this, uProject, {.pContainer = &lpcProjects}) : nullptr;
  if (pProject && g_pfnOpenProjectFile) {
    OzmObjHoldScope_c oHold(pProject);
    g_pfnOpenProjectFile(pProject, szFileName);
    if (!oHold.Unhold()) pProject = nullptr;
  }
  OzmConfig_c::AddRecentProject(szFileName);
  OzmCommandStack_NotifyMenuChange();
  OzmCommandStack_RequestScreenRefresh();
  return pProject;
}

OzmScene_c *OzmScene_Find(OzmObj_c *pObj)
{
  for (OzmObj_c *p = pObj; p; p = p->GetParentObj())
    if (auto *pScene = dynamic_cast<OzmScene_c *>(p)) return pScene;
  return nullptr;
}

bool OzmScene_IsScene(const OzmObj_c *pObj)
{
  return dynamic_cast<const OzmScene_c *>(pObj) != nullptr;
}

bool OzmScene_SetBoundingBoxWithNotify(OzmSceneObj_c *pObj, const OzmSubObjType_c *pDescriptor,
                                       OzmBoundingBox_s *pMember, const OzmBoundingBox_s &rNewBox,
                                       bool isNotify, bool isCheck)
{
  if (!pObj || !pMember) return false;
  if (IsEqualBox(*pMember, rNewBox)) return true;
  const OzmBoundingBox_s oOld = *pMember;
  *pMember = rNewBox;
  OzmObjHoldScope_c oHold(pObj);
  if (isNotify) {
    if (isCheck) OzmObj_ClearErrorMessage();
    if (pObj->GetEditModeCounter())
      OzmObj_UpdateInternalDataWhileEditMode(pObj);
    else {
      OzmReusableEC_tc<OzmECUpdateInternalData_c> oContext;
      OzmObj_UpdateInternalData(pObj, oContext.Get());
    }
    if (IsDeleting(pObj)) return false;
    if (isCheck)
      if (const char *szError = OzmObj_GetErrorMessage()) {
        *pMember = oOld;
        OzmLog_c::Message(4, "Kavra", "%s\n", szError);
        return false;
      }
  }
  if (pDescriptor && !(pDescriptor->GetFlags() & OZMSUBOBJ_NOT_MODIFYING)) pObj->SetModified(true);
  if (pObj->GetEditModeCounter())
    pObj->SetChangedDuringEditMode(true);
  else {
    OzmObj_NotifyChange(pObj, 1);
    if (!IsDeleting(pObj)) pObj->ReportSubObjChanged(pDescriptor, pMember, &oOld);
  }
  return true;
}

void OzmScene_SetOpenProjectFileHook(OzmSceneOpenProjectFile_t pfnOpen)
{
  g_pfnOpenProjectFile = pfnOpen;
}

uint16_t OzmScene_GetNotifyChildGlobalBBChangedEvent()
{
  return g_uNotifyChildGlobalBBChanged;
}

void OzmScene_RegisterTypes(const OzmBmp_c *pIconAtlas)
{
  typedef OzmScene_c S;
  OzmObjType_Register("R32SliderPixelWeight", "R32Slider", 4, "R32SliderPixelWeight", "", "", "",
                      &g_oPixelWeightSlider);

  const uint16_t uType = OzmObj_RegisterClass<OzmScene_c, OzmNamedObj_c>(
      "OzmScene", "OzmNamedObject", "Scene", "Scenes",
      "This object is a 3D scene. Think of it as a separate 3D world, into which you can place any number of "
      "projects, each containing any number of objects.",
      "Containers");
  OzmObjType_c *pType = OzmObjType_GetObjType(uType);
  pType->SetChangeParent(OzmObjType_GetObjType(OzmNamedObj_GetTypeID())->GetChangeParent() ? 1 : 0);
  for (int32_t i = 0; i < pType->GetImplementedInterfaceCount(); ++i) {
    const OzmObjTypeImplementedInterface_c oOld = pType->GetImplementedInterfaceRecord(i);
    if (!(oOld.sInterfaceName == "IStandAloneSerializableObject")) continue;
    OzmObjTypeImplementedInterface_c oNew;
    oNew.sInterfaceName.Assign("ISerializableSessionManager");
    oNew.sFamily.Assign("ISerializable");
    pType->UpdateImplementedInterface(oOld, oNew);
    break;
  }
  PublishEvent(pType, "SerializeObject", "Raised when an object is serialized.");
  PublishEvent(pType, "DeSerializeObject", "Raised when an object is deserialized.");
  PublishEvent(pType, "SerializationProgress", "Raised to report serialization progress.");
  PublishEvent(pType, "DeSerializationProgress", "Raised to report deserialization progress.");
  PublishEvent(pType, "DeSerializationError", "Raised when an error is encountered during deserialization.");
  PublishEvent(pType, "SerializationFileWillBeDeleted", "Raised when a serialization file will be deleted.");

  OzmObjType_AddSubObj("OzmScene", "OzmStrongObjRefGrowingList", (int32_t)offsetof(S, lpcProjects),
                       "lpcProjects", "Projects",
                       "This parameter is a list containing the project objects owned by this scene", 296,
                       "Bookkeeping", &g_oProjectsContext, nullptr);
  if (!HasSubObjCategory("GlobalScale"))
    OzmObjModel_RegisterOzmSubObjCategory(
        "GlobalScale", "Global scales",
        "These settings determine the 3D size of various object types in the scene", 16);
  OzmObjType_AddSubObj(
      "OzmScene", "OzmString", (int32_t)offsetof(S, cOpenPrjFileName), "cOpenPrjFileName",
      "Open project filename",
      "Setting this parameter to point to a valid project file on disk will cause that project "
      "to be loaded into this scene.",
      0, "Behavior", nullptr, nullptr);
  OzmObjType_AddSubObj(
      "OzmScene", "OzmBoundingBox", (int32_t)offsetof(S, cGlobalBoundingBox), "cGlobalBoundingBox",
      "Global bounding box",
      "This read-only parameter is reflects the bounding box of the scene, i.e. the minimum and "
      "maximum position occupied by any 3D objects",
      1, "Statistics", nullptr, nullptr);

  g_uNotifyChildGlobalBBChanged = OzmEventType_FindIDByName("NotifyChildGlobalBBChanged", 1);
  if (!g_uNotifyChildGlobalBBChanged) {
    g_uNotifyChildGlobalBBChanged = OzmEventType_RegisterWithBaseContext("NotifyChildGlobalBBChanged");
    g_isOwnBBEvent = true;
  }
  OzmObjType_SetEventHandlerByID(uType, OzmECEndCreate_c::GetEventType(), &OnEndCreate);
  OzmObjType_SetEventHandlerByID(uType, OzmECBeginDelete_c::GetEventType(), &OnBeginDelete);
  if (const uint16_t uInfo = OzmSceneObj_GetSceneObjInfoEventID())
    OzmObjType_SetEventHandlerByID(uType, uInfo, &OnGetSceneObjInfo);
  OzmObjType_SetEventHandlerByID(uType, OzmECUpdateInternalData_c::GetEventType(), &OnUpdateInternalData);
  OzmObjType_SetEventHandlerByID(uType, OzmECNotifyThreadDeleted_c::GetEventType(), &DoNothing);
  SetHandlerIfEvent(uType, "BeginFindOzmSubObjNameValueStatus", &DoNothing);
  OzmObjType_SetEventHandlerByID(uType, g_uNotifyChildGlobalBBChanged, &OnNotifyChildGlobalBBChanged);

  const OzmBmp_c oNoAtlas;
  const OzmBmp_c &rAtlas = pIconAtlas ? *pIconAtlas : oNoAtlas;
  g_pIconSmallEnabled =
      std::make_unique<OzmBmp_c>(rAtlas, 256, 0, 16, 16, "OZMSCENE_BMP_NORMAL_SMALL_ENABLED");
  g_pIconSmallDisabled =
      std::make_unique<OzmBmp_c>(rAtlas, 256, 16, 16, 16, "OZMSCENE_BMP_NORMAL_SMALL_DISABLED");
  g_pIconLarge = std::make_unique<OzmBmp_c>(rAtlas, 32, 16, 32, 32, "OZMSCENE_BMP_NORMAL_LARGE");
  if (OzmBmp_c *pStock = OzmSceneObj_GetStockIcon(35)) pType->SetIcons(pStock, nullptr);

  g_oScenesContext.uRequiredObjType = uType;
  OzmObjType_AddSubObj("OzmWorkspace", "OzmStrongObjRefGrowingList",
                       (int32_t)offsetof(OzmWorkspace_c, lpcScenes), "lpcScenes", "Scenes",
                       "This parameter is a list containing the scenes owned by this workspace", 296,
                       "Bookkeeping", &g_oScenesContext, nullptr);

  PublishEvent(pType, "GenericMessage", "Raised when receiving a message.");
  PublishEvent(pType, "ResolveIDConflict",
               "Raised when a ScopedID conflict occurs as a result of posting objects.");
  PublishEvent(pType, "ObjectsPosted", "Raised after objects have been posted.");
}

void OzmScene_UnregisterTypes()
{
  uint16_t *pSlot = OzmScene_c::GetStaticOzmObjTypeSlot();
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 0);
  *pSlot = 0;
  uint16_t uSlider = OzmObjType_FindIDByName("R32SliderPixelWeight", 1);
  if (uSlider) OzmObjType_Unregister(&uSlider, 0);
  if (g_isOwnBBEvent && g_uNotifyChildGlobalBBChanged)
    OzmEventType_Unregister(&g_uNotifyChildGlobalBBChanged);
  g_uNotifyChildGlobalBBChanged = 0;
  g_isOwnBBEvent = false;
  g_oScenesContext.uRequiredObjType = 0;
  g_oProjectsContext.uRequiredObjType = 0;
  g_pIconSmallEnabled.reset();
  g_pIconSmallDisabled.reset();
  g_pIconLarge.reset();
  g_pfnOpenProjectFile = nullptr;
}
