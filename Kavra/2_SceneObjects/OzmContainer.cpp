#include "2_SceneObjects/OzmContainer.h"

#include "2_SceneObjects/OzmSceneObjInfo.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObjCategory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "9_Graphics/OzmBmp.h"

#include <cstddef>
#include <memory>
#include <string>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

struct ListName_s
{
  const char *szName;
  const char *szDisplayName;
};

const ListName_s c_aLists[OZMCONTAINER_LIST_COUNT] = {
    {"lpcMovableObjects", "3D objects"},
    {"lpcQBXs", "Volume data sources"},
    {"lpcQBWs", "Volume data exporters"},
    {"lpcSEGYHeaderFormats", "SEGY header formats"},
    {"lpcTransferFunctions", "Transfer functions"},
    {"lpcTransferFunction1Ds", "Transfer functions (1D)"},
    {"lpcTransferFunction2Ds", "Transfer functions (2D)"},
    {"lpcTransferFunction3Ds", "Transfer functions (3D)"},
    {"lpcMaterials", "Materials"},
    {"lpcControllers", "Controller objects"},
    {"lpcProperties", "Property objects"},
    {"lpcShapes", "Shape objects"},
    {"lpcVolumeVMPrograms", "Volume VM programs"},
    {"lpcSurfaceVMPrograms", "Surface VM programs"},
    {"lpcVolumeRenderStates", "Volume render states"},
    {"lpcSurfaceRenderStates", "Surface render states"},
    {"lpcRenderStateTrees", "Render state trees"},
    {"lpcRenderLayers", "Render layers"},
    {"lpcCodeSamples", "Code samples"},
    {"lpcViewContexts", "ViewContexts"},
    {"lpcObjectMasks", "Object masks"},
    {"lpcSubObjectBinders", "Sub-object binders"},
    {"lpcViewers", "Viewer objects"},
    {"lpcTestObjects", "TestObjects"},
    {"lcRenderParameters", "Render parameters"},
    {"lpcSeismicLineContainers", "Seismic line containers"},
};

const char *const c_aszAliases[] = {
    "OzmPrjRSTContainer",
    "OzmPrjMeshContainer",
    "OzmPrjShaderContainer",
    "OzmPrjMaterialContainer",
    "OzmPrjRSContainer",
    "OzmPrjRSContainerVolumeStates",
    "OzmPrjRSContainerSurfaceStates",
    "OzmPrjVMProgramContainer",
    "OzmPrjVMProgramContainerSurfaceShaders",
    "OzmPrjVMProgramContainerVolumeShaders",
    "OzmPrjQBXContainer",
    "OzmPrjObjContainer",
    "OzmVMVariableContainer",
    "OzmVMLocalVariableContainer",
    "OzmVMCommandContainer",
};

std::unique_ptr<OzmBmp_c> g_pIconOpen;
std::unique_ptr<OzmBmp_c> g_pIconClosed;
OzmContainerRestoreQBX_t g_pfnRestoreQBX = nullptr;

void OnEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  auto *pContainer = dynamic_cast<OzmContainer_c *>(pObj);
  if (!pContainer) return;
  for (OzmStrongObjRefList_c &rList : pContainer->alpcLists)
    rList.SetOwner(pContainer);
  pContainer->cRestoreQBXFileName.Clear();
  pContainer->isSealRestoredQBX = 0;
  pContainer->isRestoreBusy = 0;
  pContainer->oRestoredQBXOrException = -1;
}

void OnUpdateInternalData(OzmObj_c *pObj, OzmEC_c *)
{
  if (auto *pContainer = dynamic_cast<OzmContainer_c *>(pObj))
    OzmContainer_RestoreQBXIfRequested(pContainer, &pContainer->GetList(eOzmContainerQBXs));
}

void OnGetSceneObjInfo(OzmObj_c *pObj, OzmEC_c *pContext)
{
  OzmObj_CallBaseEventHandler(pObj, OzmContainer_c::GetObjTypeID(), OzmSceneObj_GetSceneObjInfoEventID(),
                              pContext);
  auto *pContainer = dynamic_cast<OzmContainer_c *>(pObj);
  auto *pInfo = dynamic_cast<OzmECGetSceneObjInfo_c *>(pContext);
  if (!pContainer || !pInfo) return;
  pInfo->cText = pContainer->GetName();
  pInfo->pIconEmpty = g_pIconClosed.get();
  pInfo->pIconClosed = g_pIconClosed.get();
  pInfo->pIconOpen = g_pIconOpen.get();
}

} // namespace

const char *OzmContainer_GetListName(int32_t nList)
{
  return nList >= 0 && nList < OZMCONTAINER_LIST_COUNT ? c_aLists[nList].szName : nullptr;
}

const char *OzmContainer_GetListDisplayName(int32_t nList)
{
  return nList >= 0 && nList < OZMCONTAINER_LIST_COUNT ? c_aLists[nList].szDisplayName : nullptr;
}

OzmContainer_c::OzmContainer_c()
{
  for (OzmStrongObjRefList_c &rList : alpcLists)
    rList.SetOwner(this);
}

OzmContainer_c::OzmContainer_c(const OzmContainer_c &rOther)
    : OzmObj_tc<OzmContainer_c, OzmNamedObj_c>(rOther), cRestoreQBXFileName(rOther.cRestoreQBXFileName),
      oRestoredQBXOrException(rOther.oRestoredQBXOrException), isSealRestoredQBX(rOther.isSealRestoredQBX)
{
  for (OzmStrongObjRefList_c &rList : alpcLists)
    rList.SetOwner(this);
}

OzmContainer_c::~OzmContainer_c() = default;

OzmBmp_c *OzmContainer_c::GetIcon(int32_t nIndex)
{
  return nIndex == 0 ? g_pIconOpen.get() : nIndex == 1 ? g_pIconClosed.get() : nullptr;
}

void OzmContainer_SetRestoreQBXHook(OzmContainerRestoreQBX_t pfnRestore)
{
  g_pfnRestoreQBX = pfnRestore;
}

void OzmContainer_RestoreQBXIfRequested(OzmContainer_c *pContainer, OzmStrongObjRefContainer_c *pList)
{
  if (!pContainer || !pContainer->cRestoreQBXFileName.GetNonNullBuffer()[0] || pContainer->isRestoreBusy)
    return;
  const bool isSeal = pContainer->isSealRestoredQBX != 0;
  pContainer->isSealRestoredQBX = 0;
  pContainer->isRestoreBusy = 1;
  const OzmString_c cFileName(pContainer->cRestoreQBXFileName);
  OzmObjHoldScope_c oHold(pContainer);
  OzmObj_c *pResult =
      g_pfnRestoreQBX ? g_pfnRestoreQBX(pContainer, pList, cFileName.GetNonNullBuffer(), isSeal) : nullptr;
  pContainer->oRestoredQBXOrException = pResult ? OzmObj_GetOzmObjID(pResult) : -1;
  pContainer->cRestoreQBXFileName.Clear();
  pContainer->isRestoreBusy = 0;
}

void OzmContainer_RegisterRestoreMembers(const char *szTypeName, const char *szWord)
{
  typedef OzmContainer_c C;
  std::string sDescription =
      "Entering the name of an existing volume data source file into this property will create a QBX object "
      "in the <ReplaceMe> and set the RestoredQBX object reference to the restored QBX.";
  const std::string sMark = "<ReplaceMe>";
  const std::string sWord = szWord ? szWord : "";
  for (size_t n = sDescription.find(sMark); n != std::string::npos;
       n = sDescription.find(sMark, n + sWord.size()))
    sDescription.replace(n, sMark.size(), sWord);
  OzmObjType_AddSubObj(szTypeName, "OzmInputFileNameExistingQBX", (int32_t)offsetof(C, cRestoreQBXFileName),
                       "cRestoreQBXFileName", "Restore QBX file name", sDescription.c_str(), 0xe02, "Private",
                       nullptr, nullptr);
  OzmObjType_AddSubObj(szTypeName, "OzmObjRef", (int32_t)offsetof(C, oRestoredQBXOrException),
                       "oRestoredQBXOrException", "Restored QBX",
                       "This property defines a reference to a the QBX which was last restored using the "
                       "RestoreQBXFromFileName property on the container or to an exception object if the "
                       "operation failed.",
                       0xe01, "Private", nullptr, nullptr);
  OzmObjType_AddSubObj(szTypeName, "BOOL", (int32_t)offsetof(C, isSealRestoredQBX), "isSealRestoredQBX",
                       "Seal restored QBX",
                       "This property can be set to seal a QBX when it is restored using the "
                       "RestoreQBXFromFileName property on the container.",
                       0xe02, "Private", nullptr, nullptr);
}

void OzmContainer_PublishChildList(int32_t nList, const char *szDescription, OzmSubObjTypeContext_c *pContext)
{
  if (nList < 0 || nList >= OZMCONTAINER_LIST_COUNT) return;
  const int32_t nOffset =
      (int32_t)(offsetof(OzmContainer_c, alpcLists) + (size_t)nList * sizeof(OzmStrongObjRefList_c));
  OzmObjType_AddSubObj("OzmContainer", "OzmStrongObjRefGrowingList", nOffset, c_aLists[nList].szName,
                       c_aLists[nList].szDisplayName, szDescription ? szDescription : "", 296,
                       nList == eOzmContainerRenderParameters ? "Behavior" : "Bookkeeping", pContext,
                       nullptr);
  if (nList == eOzmContainerRenderParameters)
    OzmObjType_AddSubObjAlias("OzmContainer", c_aLists[nList].szName, "lcRenderSettings");
}

void OzmContainer_RegisterType(const OzmBmp_c *pIconAtlas)
{
  const OzmBmp_c oNoAtlas;
  const OzmBmp_c &rAtlas = pIconAtlas ? *pIconAtlas : oNoAtlas;
  g_pIconClosed = std::make_unique<OzmBmp_c>(rAtlas, 320, 0, 16, 16, "OZMCONTAINER_BMP_NORMAL_CLOSED");
  g_pIconOpen = std::make_unique<OzmBmp_c>(rAtlas, 336, 0, 16, 16, "OZMCONTAINER_BMP_NORMAL_OPEN");
  OzmObjModel_RegisterOzmObjCategory("Containers", "Container objects", "");
  const uint16_t uType = OzmObj_RegisterClass<OzmContainer_c, OzmNamedObj_c>(
      "OzmContainer", "OzmNamedObject", "Container", "Containers",
      "This is an object which can be used to hold (i.e. be the parent of) any kind of Kavra object.",
      "Containers");
  OzmObjType_GetObjType(uType)->SetChangeParent(
      OzmObjType_GetObjType(OzmNamedObj_GetTypeID())->GetChangeParent() ? 1 : 0);
  for (const char *szAlias : c_aszAliases)
    OzmObjType_AddAlias("OzmContainer", szAlias);
  OzmObjType_SetEventHandlerByID(uType, OzmECUpdateInternalData_c::GetEventType(), &OnUpdateInternalData);
  OzmObjType_SetEventHandlerByID(uType, OzmECEndCreate_c::GetEventType(), &OnEndCreate);
  if (const uint16_t uInfo = OzmSceneObj_GetSceneObjInfoEventID())
    OzmObjType_SetEventHandlerByID(uType, uInfo, &OnGetSceneObjInfo);
}

void OzmContainer_UnregisterType()
{
  uint16_t *pSlot = OzmContainer_c::GetStaticOzmObjTypeSlot();
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 0);
  *pSlot = 0;
  g_pIconOpen.reset();
  g_pIconClosed.reset();
  g_pfnRestoreQBX = nullptr;
}
