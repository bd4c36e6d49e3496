#include "2_SceneObjects/OzmSceneObj.h"

#include <atomic>
#include <cstddef>

#include "0_BasicTypes/KavraLibStartupFlags.h"
#include "0_BasicTypes/OzmRootObj.h"
#include "2_Misc/OzmFileSystemAR.h"
#include "2_Misc/OzmLog.h"
#include "2_SceneObjects/OzmSceneObjInfo.h"
#include "4_ObjectModel/OzmAtomicSubObj.h"
#include "4_ObjectModel/OzmECException.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObjCategory.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmStrongObjRef.h"
#include "4_ObjectModel/OzmSubObjType.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

uint16_t g_uBoundingBoxTypeID = 0;
std::atomic<int32_t> g_nDefaultNameCounter{1};
thread_local int32_t t_isFindUniqueName = 0; // OzmSceneObj_cOzmTLSFindUniqueName
thread_local int32_t t_nResolveDepth = 0;

// Reference chains and hierarchies are followed this deep at most: a cycle of references or of
// containers ends there instead of in a stack overflow.
constexpr int32_t c_nMaxResolveDepth = 64;
constexpr int32_t c_nMaxHierarchyDepth = 256;

bool IsDeleting(const OzmObj_c *pObj)
{
  return (pObj->uFlags & OZMOBJ_DELETING) != 0;
}

// --- Set with notify ---------------------------------------------------------------------------------

template <typename VALUE> struct PlainValue_s
{
  static bool IsEqual(const VALUE &a, const VALUE &b) { return a == b; }
};
template <> struct PlainValue_s<OzmString_c>
{
  static bool IsEqual(const OzmString_c &a, const OzmString_c &b) { return a.IsEqual(b, false); }
};

template <typename VALUE>
bool SetWithNotify(OzmSceneObj_c *pObj, const OzmSubObjType_c *pDescriptor, VALUE *pMember,
                   const VALUE &rNewValue, bool isNotify, bool isCheck)
{
  if (!pMember) return false;
  if (PlainValue_s<VALUE>::IsEqual(*pMember, rNewValue)) return true;
  const VALUE oOld(*pMember);
  *pMember = rNewValue;

  // Handlers may delete the object: its memory is held until the end, and nothing is touched once it is
  // being deleted.
  OzmObj_Hold(pObj);
  if (isNotify) {
    if (isCheck) OzmObj_ClearErrorMessage();
    if (pObj->GetEditModeCounter())
      OzmObj_UpdateInternalDataWhileEditMode(pObj);
    else {
      OzmReusableEC_tc<OzmECUpdateInternalData_c> oContext;
      OzmObj_UpdateInternalData(pObj, oContext.Get());
    }
    if (IsDeleting(pObj)) {
      OzmObj_Unhold(pObj);
      return false;
    }
    if (isCheck) {
      if (const char *szError = OzmObj_GetErrorMessage()) {
        *pMember = oOld;
        OzmLog_c::Message(4, "Kavra", "%s\n", szError);
        OzmObj_Unhold(pObj);
        return false;
      }
    }
  }
  if (pDescriptor && !(pDescriptor->GetFlags() & OZMSUBOBJ_NOT_MODIFYING)) pObj->SetModified(true);
  if (pObj->GetEditModeCounter())
    pObj->SetChangedDuringEditMode(true);
  else {
    OzmObj_NotifyChange(pObj, 1);
    if (!IsDeleting(pObj)) pObj->ReportSubObjChanged(pDescriptor, pMember, &oOld);
  }
  OzmObj_Unhold(pObj);
  return true;
}

// --- Handlers of "OzmSceneObject" --------------------------------------------------------------------

void OnEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  OzmSceneObj_c *pScene = OzmSceneObj_Cast(pObj);
  if (!pScene) return;
  pScene->isSystemOnly = 0;
  pScene->isInRunListMemo = 0;
  pScene->SetSavedInline(true);
}

void OnBeginDelete(OzmObj_c *pObj, OzmEC_c *)
{
  const OzmSceneObj_c *pScene = OzmSceneObj_Cast(pObj);
  if (!pScene) return;
  const OzmSerializationInfo_c &rInfo = pScene->GetSerializationInfo();
  if (rInfo.cSerializationName.IsEmpty()) return;
  // The archive stored beside the object's file is read afresh by whoever opens it next.
  OzmString_c cPath(rInfo.cSerializationDirectory);
  if (!cPath.IsEmpty()) cPath.Add("/");
  cPath.Add(rInfo.cSerializationName);
  cPath.Add(".oar");
  OzmFileSystemAR_c::GetGlobal()->DropClosedArchive(cPath.GetNonNullBuffer());
}

void OnEvaluateProxy(OzmObj_c *, OzmEC_c *pContext)
{
  if (auto *pEvaluate = dynamic_cast<OzmECEvaluateProxy_c *>(pContext))
    pEvaluate->nAnswer = pEvaluate->uTypeID != OzmSceneObj_GetTypeID() ? 1 : 0;
}

void OnEvaluateProxyAlways(OzmObj_c *, OzmEC_c *pContext)
{
  if (auto *pEvaluate = dynamic_cast<OzmECEvaluateProxy_c *>(pContext)) pEvaluate->nAnswer = 1;
}

void DoNothing(OzmObj_c *, OzmEC_c *) {}

void SetHandlerIfEventExists(uint16_t uType, const char *szEvent, OzmObjEventHandler_t pHandler)
{
  if (const uint16_t uEvent = OzmEventType_FindIDByName(szEvent, 1))
    OzmObjType_SetEventHandlerByID(uType, uEvent, pHandler);
}

OzmECException_c *NotAvailable(bool isLoad)
{
  return isLoad ? OzmECException_c::CreateDeserialization("Loading scene objects is not available", -1)
                : OzmECException_c::CreateSerialization("Saving scene objects is not available");
}

OzmSceneObjPersistenceHooks_s g_oPersistence = {}; // written at engine start and stop only

} // namespace

void OzmSceneObj_SetPersistenceHooks(const OzmSceneObjPersistenceHooks_s *pHooks)
{
  g_oPersistence = pHooks ? *pHooks : OzmSceneObjPersistenceHooks_s{};
}

// --- Bounding boxes ------------------------------------------------------------------------------------

void OzmBoundingBox_SetEmpty(OzmBoundingBox_s *pBox)
{
  for (int i = 0; i < 3; ++i) {
    pBox->aMin[i] = 1;
    pBox->aMax[i] = 0;
  }
}

bool OzmBoundingBox_IsEmpty(const OzmBoundingBox_s &rBox)
{
  return rBox.aMin[0] > rBox.aMax[0] || rBox.aMin[1] > rBox.aMax[1] || rBox.aMin[2] > rBox.aMax[2];
}

void OzmBoundingBox_Unite(OzmBoundingBox_s *pBox, const OzmBoundingBox_s &rOther)
{
  for (int i = 0; i < 3; ++i) {
    if (rOther.aMin[i] < pBox->aMin[i]) pBox->aMin[i] = rOther.aMin[i];
    if (rOther.aMax[i] > pBox->aMax[i]) pBox->aMax[i] = rOther.aMax[i];
  }
}

// --- OzmSerializationInfo_c ---------------------------------------------------------------------------

OzmSerializationInfo_c::~OzmSerializationInfo_c() = default;

// --- OzmSceneObj_c ------------------------------------------------------------------------------------

OzmSceneObj_c::~OzmSceneObj_c() = default;

void OzmSceneObj_c::DropSubscriptions()
{
  OzmObj_c::DropSubscriptions();
  const bool isRunObj = OzmRootObj_c::IsRunObj(this);
  isInRunListMemo = isRunObj ? 1 : 0;
  if (isRunObj) OzmRootObj_c::RemoveRunObj(this);
}

void OzmSceneObj_c::RefreshSubscriptions()
{
  if (isInRunListMemo) OzmRootObj_c::AddRunObj(this);
  OzmObj_c::RefreshSubscriptions();
}

// Saving and loading come with the object files; until then there is nothing to plan or write.
bool OzmSceneObj_c::RequestSerializationInfo(void *)
{
  return false;
}

int32_t OzmSceneObj_c::Serialize(void *)
{
  return 0;
}

void OzmSceneObj_c::SetSerializationPath(const OzmString_c *pPath)
{
  if (!pPath) return;
  OzmString_c::GetDirectory(cSerializationInfo.cSerializationDirectory, *pPath);
  OzmString_c::GetFileNameWithoutExtension(cSerializationInfo.cSerializationName, *pPath);
}

void OzmSceneObj_c::SetPersisted(bool isSavedInline)
{
  cSerializationInfo.isSavedInline = isSavedInline ? 1 : 0;
}

void OzmSceneObj_c::SetInlineChildren(bool isInlineChildren)
{
  cSerializationInfo.isInlineChildren = isInlineChildren ? 1 : 0;
}

int32_t OzmSceneObj_c::IsUserVisible() const
{
  if (GetOzmObjType() == OzmSceneObj_GetTypeID()) return 0;
  if (*KavraLib_GetStartupFlags() & KAVRALIB_STARTUP_SYSTEM_OBJECTS_VISIBLE) return 1;
  return isSystemOnly == 0 ? 1 : 0;
}

OzmEC_c *OzmSceneObj_c::SaveToDirectory(const char *szDirectory, bool isWriteAll, bool isAsCopy,
                                        bool isForceMembers)
{
  if (!g_oPersistence.pfnSaveToDirectory) return NotAvailable(false);
  return g_oPersistence.pfnSaveToDirectory(this, szDirectory, isWriteAll, isAsCopy, isForceMembers);
}

OzmEC_c *OzmSceneObj_c::SaveToDirectoryDefault(const char *szDirectory, bool isForceMembers)
{
  return SaveToDirectory(szDirectory, true, true, isForceMembers);
}

OzmEC_c *OzmSceneObj_c::Save()
{
  if (!g_oPersistence.pfnSave) return NotAvailable(false);
  return g_oPersistence.pfnSave(this);
}

OzmEC_c *OzmSceneObj_c::Reload()
{
  return ReloadWithMode(false);
}

OzmEC_c *OzmSceneObj_c::ReloadWithMode(bool isUseSearchDirectories)
{
  if (!g_oPersistence.pfnReload) return NotAvailable(true);
  return g_oPersistence.pfnReload(this, isUseSearchDirectories);
}

OzmObj_c *OzmSceneObj_c::LoadIntoContainer(OzmStrongObjRefContainer_c *pContainer, const char *szPath,
                                           bool isBulkData, bool isImport, bool isPurgeTemporaries)
{
  if (!g_oPersistence.pfnLoadIntoContainer) return NotAvailable(true);
  return g_oPersistence.pfnLoadIntoContainer(this, pContainer, szPath, isBulkData, isImport, isPurgeTemporaries);
}

OzmObj_c *OzmSceneObj_c::LoadFromPath(const char *szPath)
{
  if (!g_oPersistence.pfnLoadFromPath) return NotAvailable(true);
  return g_oPersistence.pfnLoadFromPath(this, szPath);
}

OzmEC_c *OzmSceneObj_c::ReloadOrSearch()
{
  return ReloadWithMode(true);
}

OzmEC_c *OzmSceneObj_c::QuerySerializationDirectory(const char *)
{
  return NotAvailable(true);
}

bool OzmSceneObj_c::IsSavedInlineByParent() const
{
  const OzmSceneObj_c *pParentScene = OzmSceneObj_Cast(GetParentObj());
  return pParentScene ? pParentScene->IsSavedInlineByParent() : true;
}

void OzmSceneObj_c::GetSceneObjInfo(OzmSceneObjInfo_c *pInfo)
{
  if (!pInfo) return;
  OzmECGetSceneObjInfo_c oContext(1);
  OzmObj_Hold(this);
  OzmObj_TriggerEvent(this, OzmSceneObj_GetSceneObjInfoEventID(), &oContext, 1);
  OzmObj_Unhold(this); // the answer is in the context, whatever became of the object
  if (oContext.pIconClosed) pInfo->cIcon = *oContext.pIconClosed;
  if (oContext.pIconOverlay) pInfo->cIcon.Overlay(oContext.pIconOverlay);
  pInfo->cText.Add(oContext.cText);
}

int32_t OzmSceneObj_c::ForEachChildHook(void *pA, void *pB, void *pC)
{
  // By id: a hook may delete children.
  const int32_t nCount = GetChildCount();
  OzmGrowingList_tc<int64_t> lChildren("OzmSceneObj_c::ForEachChildHook");
  for (int32_t i = 0; i < nCount; ++i)
    if (OzmObj_c *pChild = GetChildObj(i)) lChildren.Append(pChild->GetOzmObjID());
  int32_t nResult = 0;
  for (int32_t i = 0; i < lChildren.GetCount(); ++i)
    if (OzmSceneObj_c *pChild = OzmSceneObj_Cast(OzmObj_GetOzmObjByID(lChildren[i])))
      nResult = pChild->ForEachChildHook(pA, pB, pC);
  return nResult;
}

void OzmSceneObj_c::ResolveReference(int64_t *pObjID)
{
  if (!pObjID) return;
  OzmObj_c *pTarget = *pObjID != -1 ? OzmObj_GetOzmObjByID(*pObjID) : nullptr;
  if (!pTarget) {
    *pObjID = -1;
    return;
  }
  OzmSceneObj_c *pTargetScene = OzmSceneObj_Cast(pTarget);
  // An object resolves to itself; so does a live object of another kind.
  if (pTarget == this || !pTargetScene) return;
  if (t_nResolveDepth >= c_nMaxResolveDepth) {
    *pObjID = -1; // a cycle of references resolves to nothing
    return;
  }
  ++t_nResolveDepth;
  pTargetScene->ResolveReference(pObjID);
  --t_nResolveDepth;
}

int32_t OzmSceneObj_c::GetLocalBoundingBox(OzmBoundingBox_s *pBox)
{
  OzmBoundingBox_SetEmpty(pBox);
  return 0;
}

int32_t OzmSceneObj_c::GetBoundingBoxChildLists(OzmStrongObjRefContainer_c **, int32_t)
{
  return 0;
}

// The name made from the persistent id belongs to the object files.
void OzmSceneObj_c::GetDefaultSerializationName(OzmString_c *pName)
{
  if (pName) pName->Clear();
}

bool OzmSceneObj_c::SetInt32SubObjWithNotify(const OzmSubObjType_c *pDescriptor, int32_t *pMember,
                                             int32_t nNewValue, bool isNotify, bool isCheck)
{
  return SetWithNotify(this, pDescriptor, pMember, nNewValue, isNotify, isCheck);
}

bool OzmSceneObj_c::SetInt64SubObjWithNotify(const OzmSubObjType_c *pDescriptor, int64_t *pMember,
                                             int64_t nNewValue, bool isNotify, bool isCheck)
{
  return SetWithNotify(this, pDescriptor, pMember, nNewValue, isNotify, isCheck);
}

bool OzmSceneObj_c::SetStringSubObjWithNotify(const OzmSubObjType_c *pDescriptor, OzmString_c *pMember,
                                              const OzmString_c &rNewValue, bool isNotify, bool isCheck)
{
  return SetWithNotify(this, pDescriptor, pMember, rNewValue, isNotify, isCheck);
}

bool OzmSceneObj_c::SetStringSubObjWithNotify(const OzmSubObjType_c *pDescriptor, OzmString_c *pMember,
                                              const char *szNewValue, bool isNotify, bool isCheck)
{
  const OzmString_c cNewValue(szNewValue); // null: empty
  return SetWithNotify(this, pDescriptor, pMember, cNewValue, isNotify, isCheck);
}

void OzmSceneObj_c::AssignDefaultName()
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(GetOzmObjType());
  const char *szTypeName = pType ? pType->GetDisplayName() : "";
  OzmString_c cName;
  if (!t_isFindUniqueName) {
    cName.Assign(szTypeName);
    cName.Add(" #");
    cName.Add(g_nDefaultNameCounter.fetch_add(1, std::memory_order_relaxed));
    SetName(cName.GetNonNullBuffer());
    return;
  }
  if (*KavraLib_GetStartupFlags() & KAVRALIB_STARTUP_NO_UNIQUE_NAMES) return;

  OzmString_c cBase;
  GetTypeDisplayName(&cBase);
  const bool isOwnName = !cBase.IsEmpty();
  if (!isOwnName) cBase.Assign(szTypeName);
  OzmObj_c *pScope = FindNamingScope(this);
  const uint16_t uType = GetOzmObjType();
  OzmString_c cOther;
  for (int32_t i = 1; i <= 999; ++i) {
    cName = cBase;
    if (i >= 2) {
      cName.Add(isOwnName ? " (" : " #");
      cName.Add(i);
      if (isOwnName) cName.Add(")");
    }
    bool isRejected = false;
    const int32_t nCount = OzmObj_GetObjCountOfExactType(uType);
    for (int32_t j = 0; j < nCount && !isRejected; ++j) {
      OzmObj_c *pOther = OzmObj_GetObjOfExactType(uType, j);
      if (!pOther || pOther == this) continue;
      pOther->GetTypeDisplayName(&cOther);
      isRejected = !cOther.IsEmpty() && cOther.StartsWith(cName, false) && FindNamingScope(pOther) == pScope;
    }
    if (!isRejected) {
      SetName(cName.GetNonNullBuffer());
      return;
    }
  }
}

OzmObj_c *OzmSceneObj_c::FindNamingScope(OzmObj_c *pObj)
{
  for (OzmObj_c *p = pObj; p; p = p->GetParentObj())
    if (const OzmSceneObj_c *pScene = OzmSceneObj_Cast(p))
      if (pScene->IsNamingScope()) return p;
  return nullptr;
}

void OzmSceneObj_c::SetFindUniqueNameFlag(int32_t isFindUniqueName)
{
  t_isFindUniqueName = isFindUniqueName;
}

int32_t OzmSceneObj_c::GetFindUniqueNameFlag()
{
  return t_isFindUniqueName;
}

bool OzmSceneObj_c::GetHierarchyBoundingBox(OzmBoundingBox_s *pBox)
{
  if (!pBox) return false;
  return GetHierarchyBoundingBoxAtDepth(pBox, 0);
}

bool OzmSceneObj_c::GetHierarchyBoundingBoxAtDepth(OzmBoundingBox_s *pBox, int32_t nDepth)
{
  bool isDefined = GetLocalBoundingBox(pBox) != 0;
  if (!isDefined) OzmBoundingBox_SetEmpty(pBox);
  if (nDepth >= c_nMaxHierarchyDepth) return isDefined;
  OzmStrongObjRefContainer_c *apLists[OZMSCENEOBJ_MAX_BOUNDING_BOX_LISTS] = {};
  int32_t nLists = GetBoundingBoxChildLists(apLists, OZMSCENEOBJ_MAX_BOUNDING_BOX_LISTS);
  if (nLists > OZMSCENEOBJ_MAX_BOUNDING_BOX_LISTS) nLists = OZMSCENEOBJ_MAX_BOUNDING_BOX_LISTS;
  OzmBoundingBox_s oChild;
  for (int32_t i = 0; i < nLists; ++i) {
    const OzmStrongObjRefContainer_c *pList = apLists[i];
    if (!pList) continue;
    for (int32_t j = 0; j < pList->GetNumObjs(); ++j) {
      OzmSceneObj_c *pChild = OzmSceneObj_Cast(pList->GetObjAt(j));
      if (!pChild || !pChild->GetHierarchyBoundingBoxAtDepth(&oChild, nDepth + 1)) continue;
      if (isDefined)
        OzmBoundingBox_Unite(pBox, oChild);
      else
        *pBox = oChild;
      isDefined = true;
    }
  }
  return isDefined;
}

// --- Module functions -----------------------------------------------------------------------------------

OzmSceneObj_c *OzmSceneObj_Cast(OzmObj_c *pObj)
{
  return dynamic_cast<OzmSceneObj_c *>(pObj);
}

const OzmSceneObj_c *OzmSceneObj_Cast(const OzmObj_c *pObj)
{
  return dynamic_cast<const OzmSceneObj_c *>(pObj);
}

uint16_t OzmSceneObj_GetTypeID()
{
  return OzmSceneObj_c::GetStaticOzmObjType();
}

uint16_t OzmBoundingBox_GetTypeID()
{
  return g_uBoundingBoxTypeID;
}

void OzmSceneObj_ModuleStart()
{
  OzmSceneObj_c::SetFindUniqueNameFlag(1);
}

void OzmSceneObj_RegisterType(const OzmBmp_c *pIconAtlas)
{
  const uint16_t uType = OzmObj_RegisterClass<OzmSceneObj_c, OzmObj_c>(
      "OzmSceneObject", "OzmObj", "Scene object", "Scene objects",
      "This is the base class for all objects that can be placed in the scene tree", "Abstract");
  // Scripts, workspace and configuration files create scene objects (properties, shapes, volumes and
  // commands among them), never the object model's own objects.
  if (OzmObjType_c *pType = OzmObjType_GetObjType(uType)) pType->SetTextCreatableBase(true);
  OzmObjType_AddSubObj("OzmSceneObject", "BOOL",
                       (int32_t)(offsetof(OzmSceneObj_c, cSerializationInfo) +
                                 offsetof(OzmSerializationInfo_c, isInlineChildren)),
                       "isInlineChildren", "InlineChildren", "InlineChildren", OZMSUBOBJ_SYSTEM, "Parameters",
                       nullptr, nullptr);
  OzmObjType_AddSubObj("OzmSceneObject", "BOOL", (int32_t)offsetof(OzmSceneObj_c, isSystemOnly),
                       "isSystemOnly", "System only", "System only", OZMSUBOBJ_SYSTEM, "System", nullptr,
                       OzmObjModel_GetDefaultFalse());

  OzmObjModel_RegisterOzmSubObjCategory("Appearance", "Appearance",
                                        "These parameters determines the appearance of the object", 20);
  OzmObjModel_RegisterOzmSubObjCategory("GUIAppearance", "GUI appearance",
                                        "These subobjects determine the appearance of the object in the user "
                                        "interface",
                                        0);
  OzmObjModel_RegisterOzmSubObjCategory("3DAppearance", "3D appearance",
                                        "These subobjects control the appearance of the object in 3D", 0);

  g_uBoundingBoxTypeID = OzmObjType_Register(
      "OzmBoundingBox", "OzmSubObject", (uint32_t)sizeof(OzmBoundingBox_s), "Bounding box", "Bounding boxes",
      "This is an axis-aligned bounding box in an object's local coordinates", "", nullptr);
  OzmObjType_AddSubObj("OzmBoundingBox", "R64x3", (int32_t)offsetof(OzmBoundingBox_s, aMin), "cMin", "Min",
                       "Minimum (X, Y, Z) coordinate of axis-aligned bounding box", OZMSUBOBJ_READONLY,
                       "SubObjData", nullptr, nullptr);
  OzmObjType_AddSubObj("OzmBoundingBox", "R64x3", (int32_t)offsetof(OzmBoundingBox_s, aMax), "cMax", "Max",
                       "Maximum (X, Y, Z) coordinate of axis-aligned bounding box", OZMSUBOBJ_READONLY,
                       "SubObjData", nullptr, nullptr);

  OzmSceneObjInfo_RegisterEvents(uType);
  OzmSceneObjInfo_CreateStockIcons(pIconAtlas);

  OzmObjType_SetEventHandlerByID(uType, OzmECUpdateInternalData_c::GetEventType(), &DoNothing);
  OzmObjType_SetEventHandlerByID(uType, OzmECEndCreate_c::GetEventType(), &OnEndCreate);
  OzmObjType_SetEventHandlerByID(uType, OzmECBeginDelete_c::GetEventType(), &OnBeginDelete);
  OzmObjType_SetEventHandlerByID(uType, OzmECEvaluateProxy_c::GetEventType(), &OnEvaluateProxy);
  SetHandlerIfEventExists(uType, "SerializeObject", &DoNothing);
  SetHandlerIfEventExists(uType, "SerializeObjectInternal", &DoNothing);
  OzmObjType_SetEventHandlerByID(OzmEC_c::GetStaticOzmObjType(), OzmECEvaluateProxy_c::GetEventType(),
                                 &OnEvaluateProxyAlways);
  if (const uint16_t uProfile = OzmObjType_FindIDByName("OzmProfileObj", 1))
    OzmObjType_SetEventHandlerByID(uProfile, OzmECEvaluateProxy_c::GetEventType(), &OnEvaluateProxyAlways);
}

void OzmSceneObj_UnregisterType()
{
  if (g_uBoundingBoxTypeID && OzmObjType_GetObjType(g_uBoundingBoxTypeID))
    OzmObjType_Unregister(&g_uBoundingBoxTypeID, 0);
  g_uBoundingBoxTypeID = 0;
  OzmSceneObjInfo_UnregisterEvents();
  OzmSceneObjInfo_DeleteStockIcons();
  uint16_t *pSlot = OzmSceneObj_c::GetStaticOzmObjTypeSlot();
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 0);
  *pSlot = 0;
}
