#include "0_BasicTypes/OzmPlugin.h"

#include "0_BasicTypes/OzmDataBlock/OzmDataBlockFactory.h"
#include "0_BasicTypes/OzmInputDescriptors.h"
#include "0_BasicTypes/OzmRootObj.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "4_ObjectModel/OzmSubObjTypeContext.h"
#include "5_ProxyInterface/OzmDataFlowPluginInterfaces.h"
#include "5_ProxyInterface/OzmPluginInterfaces.h"

#include <cstdio>
#include <cstring>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

using Ozm::KavraLib::DataFlowObjectPlugin;
using Ozm::KavraLib::PluginFactory;

namespace {

constexpr int32_t c_nMainUnit = 8;

// The plug-in's three description operations as the descriptor lists read them; the records have the
// same layout on both sides.
class InstanceDescriptors_c final : public OzmInputDescriptorPlugin_c
{
public:
  explicit InstanceDescriptors_c(DataFlowObjectPlugin *pInstance) : m_pInstance(pInstance) {}
  void GetInputQBXDescriptor(OzmPluginInputQBXDescriptor_s *pRecord, int32_t nIndex) override
  {
    static_assert(sizeof(*pRecord) == sizeof(Ozm::KavraLib::InputQBXDescriptor));
    Ozm::KavraLib::InputQBXDescriptor o = {};
    m_pInstance->GetInputQBXDescriptor(&o, nIndex);
    memcpy(pRecord, &o, sizeof o);
  }
  void GetInputShapeDescriptor(OzmPluginInputShapeDescriptor_s *pRecord, int32_t nIndex) override
  {
    static_assert(sizeof(*pRecord) == sizeof(Ozm::KavraLib::InputShapeDescriptor));
    Ozm::KavraLib::InputShapeDescriptor o = {};
    m_pInstance->GetInputShapeDescriptor(&o, nIndex);
    memcpy(pRecord, &o, sizeof o);
  }
  void GetInputPropertyDescriptor(OzmPluginInputPropertyDescriptor_s *pRecord, int32_t nIndex) override
  {
    static_assert(sizeof(*pRecord) == sizeof(Ozm::KavraLib::InputPropertyDescriptor));
    Ozm::KavraLib::InputPropertyDescriptor o = {};
    m_pInstance->GetInputPropertyDescriptor(&o, nIndex);
    memcpy(pRecord, &o, sizeof o);
  }

private:
  DataFlowObjectPlugin *m_pInstance;
};

// Kinds whose instances are data-flow plug-ins; the level-of-detail and GPU plug-ins are not.
bool IsDataFlowKind(const PluginFactory *pFactory)
{
  if (!pFactory->szKind) return false;
  if (strcmp(pFactory->szKind, "QBXLODPlugin") == 0) return false;
  return !pFactory->szInternalName || strcmp(pFactory->szInternalName, "CUDA_PLUGIN") != 0;
}

const char *Text(const char *sz)
{
  return sz ? sz : "";
}

} // namespace

OzmPlugin_c::OzmPlugin_c() = default;

OzmPlugin_c::~OzmPlugin_c() = default;

const OzmInputDescriptors_c *OzmPlugin_c::GetInputDescriptors()
{
  if (m_pInputDescriptors) return m_pInputDescriptors.get();
  if (!m_pFactory || !IsDataFlowKind(m_pFactory)) return nullptr;
  void *pInstance = m_pFactory->CreatePlugin(OzmDataBlockFactory_c::GetInstance(c_nMainUnit));
  if (!pInstance) return nullptr;
  auto pDescriptors = std::make_unique<OzmInputDescriptors_c>();
  InstanceDescriptors_c oAdapter(static_cast<DataFlowObjectPlugin *>(pInstance));
  pDescriptors->BuildFromPlugin(&oAdapter);
  m_pFactory->DestroyPlugin(pInstance);
  m_pInputDescriptors = std::move(pDescriptors);
  return m_pInputDescriptors.get();
}

namespace {
OzmSubObjTypeContextObjRef_c &ObjRefContext()
{
  // Made once and kept until the process ends; the type id is taken when the type exists.
  static OzmSubObjTypeContextObjRef_c *s_pContext = new OzmSubObjTypeContextObjRef_c(0, 1);
  return *s_pContext;
}
} // namespace

OzmSubObjTypeContext_c *OzmPlugin_c::GetObjRefSubObjType()
{
  OzmSubObjTypeContextObjRef_c &r = ObjRefContext();
  if (!r.uRequiredObjType) r.uRequiredObjType = OzmPlugin_GetTypeID();
  return &r;
}

void OzmPlugin_c::EndCreateCB(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = dynamic_cast<OzmPlugin_c *>(pObj);
  if (!p) return;
  p->m_pFactory = nullptr;
  p->m_pInputDescriptors.reset();
}

void OzmPlugin_c::BeginDeleteCB(OzmObj_c *pObj, OzmEC_c *)
{
  if (auto *p = dynamic_cast<OzmPlugin_c *>(pObj)) p->m_pInputDescriptors.reset();
}

void OzmPlugin_c::RegisterType()
{
  const uint16_t uType = OzmObj_RegisterClass<OzmPlugin_c, OzmNamedObj_c>(
      "OzmPlugin", "OzmNamedObject", "Plugin", "Plugins",
      "There is one plugin object per plugin loaded, this allows the plugins to be enumerated using the "
      "proxyinterface.",
      "ProxyLib");
  OzmObjType_GetObjType(uType)->SetChangeParent(
      OzmObjType_GetObjType(OzmObjType_FindIDByName("OzmNamedObject", 0))->GetChangeParent());
  struct Member_s
  {
    size_t nOffset;
    const char *szName;
    const char *szDisplay;
    int32_t nFlags;
    const char *szDescription;
  };
  typedef OzmPlugin_c P;
  const Member_s aMembers[] = {
      {offsetof(P, cInternalName), "cInternalName", "InternalName", 0,
       "Unique name of plugin type to prevent loading several versions of a shared object from multiple "
       "places."},
      {offsetof(P, cDescription), "cDescription", "Description", 1, "Description of this plugin type."},
      {offsetof(P, cPluginType), "cPluginType", "PluginType", 1, "The class of this plugin"},
      {offsetof(P, cCreatedBy), "cCreatedBy", "Created by", 1, "Who created this plugin"},
      {offsetof(P, cCreatedTime), "cCreatedTime", "Created time", 1,
       "When this plugin was created (i.e. last compiled)"},
      {offsetof(P, cFilename), "cFilename", "Filename", 1, "Which file this plugin was loaded from"},
  };
  for (const Member_s &r : aMembers)
    OzmObjType_AddSubObj("OzmPlugin", "OzmString", (int32_t)r.nOffset, r.szName, r.szDisplay, r.szDescription,
                         r.nFlags, "Parameters", nullptr, nullptr);
  OzmObjType_AddSubObjAlias("OzmPlugin", "cName", "cVisibleName");
  OzmObjType_SetEventHandlerByID(uType, OzmECEndCreate_c::GetEventType(), &EndCreateCB);
  OzmObjType_SetEventHandlerByID(uType, OzmECBeginDelete_c::GetEventType(), &BeginDeleteCB);
}

void OzmPlugin_c::UnregisterType()
{
  uint16_t *pSlot = GetStaticOzmObjTypeSlot();
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 1);
  *pSlot = 0;
  ObjRefContext().uRequiredObjType = 0;
}

uint16_t OzmPlugin_GetTypeID()
{
  return OzmPlugin_c::GetStaticOzmObjType();
}

// --- The registry's hooks ----------------------------------------------------------------------------------

void OzmPlugin_CreateObject(PluginFactory *pFactory, int64_t nObjectID, const char *szFileName)
{
  OzmRootObj_c *pRoot = OzmRootObj_c::GetInstance();
  if (!pRoot || !pFactory || !OzmPlugin_GetTypeID()) return;
  auto *p = dynamic_cast<OzmPlugin_c *>(OzmObj_Create(
      pRoot, OzmPlugin_GetTypeID(), {.pContainer = &pRoot->lpcPlugins, .nObjectID = nObjectID}));
  if (!p) return;
  p->SetFactory(pFactory);
  p->cPluginType.Assign(Text(pFactory->szKind));
  p->cInternalName.Assign(Text(pFactory->szInternalName));
  p->cDescription.Assign(Text(pFactory->szDescription));
  p->cFilename.Assign(Text(szFileName));
  p->SetName(Text(pFactory->szDisplayName));
}

void OzmPlugin_DeleteObject(int64_t nObjectID)
{
  if (auto *p = dynamic_cast<OzmPlugin_c *>(OzmObj_GetOzmObjByID(nObjectID))) OzmObj_DeleteOzmObj(p, 1);
}

bool OzmPlugin_GetFirstObject(int64_t *pnObjectID, char *szName, size_t nSize)
{
  OzmRootObj_c *pRoot = OzmRootObj_c::GetInstance();
  for (int32_t i = 0; pRoot && i < pRoot->lpcPlugins.GetNumObjs(); ++i) {
    auto *p = dynamic_cast<OzmPlugin_c *>(pRoot->lpcPlugins.GetObjAt(i));
    if (!p) continue;
    if (pnObjectID) *pnObjectID = OzmObj_GetOzmObjID(p);
    if (szName && nSize) snprintf(szName, nSize, "%s", p->GetName().GetNonNullBuffer());
    return true;
  }
  return false;
}

PluginFactory *OzmPlugin_GetFactory(int64_t nObjectID)
{
  if (nObjectID == -1) return nullptr;
  auto *p = dynamic_cast<OzmPlugin_c *>(OzmObj_GetOzmObjByID(nObjectID));
  return p ? p->GetFactory() : nullptr;
}
