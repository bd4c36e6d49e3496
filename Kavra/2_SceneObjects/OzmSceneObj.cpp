#include "2_SceneObjects/OzmSceneObj.h"

// First cut: the layout and the operations' defaults; the behaviour follows.

OzmSerializationInfo_c::~OzmSerializationInfo_c() = default;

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

OzmSceneObj_c::~OzmSceneObj_c() = default;
void OzmSceneObj_c::DropSubscriptions()
{
  OzmObj_c::DropSubscriptions();
}
void OzmSceneObj_c::RefreshSubscriptions()
{
  OzmObj_c::RefreshSubscriptions();
}
bool OzmSceneObj_c::RequestSerializationInfo(void *)
{
  return false;
}
int32_t OzmSceneObj_c::Serialize(void *)
{
  return 0;
}
void OzmSceneObj_c::SetSerializationPath(const OzmString_c *) {}
void OzmSceneObj_c::SetPersisted(bool is)
{
  cSerializationInfo.isSavedInline = is ? 1 : 0;
}
void OzmSceneObj_c::SetInlineChildren(bool is)
{
  cSerializationInfo.isInlineChildren = is ? 1 : 0;
}
int32_t OzmSceneObj_c::IsUserVisible() const
{
  return isSystemOnly ? 0 : 1;
}
OzmEC_c *OzmSceneObj_c::SaveToDirectory(const char *, bool, bool, bool)
{
  return nullptr;
}
OzmEC_c *OzmSceneObj_c::SaveToDirectoryDefault(const char *, bool)
{
  return nullptr;
}
OzmEC_c *OzmSceneObj_c::Save()
{
  return nullptr;
}
OzmEC_c *OzmSceneObj_c::Reload()
{
  return nullptr;
}
OzmEC_c *OzmSceneObj_c::ReloadWithMode(bool)
{
  return nullptr;
}
OzmObj_c *OzmSceneObj_c::LoadIntoContainer(OzmStrongObjRefContainer_c *, const char *, bool, bool, bool)
{
  return nullptr;
}
OzmObj_c *OzmSceneObj_c::LoadFromPath(const char *)
{
  return nullptr;
}
OzmEC_c *OzmSceneObj_c::ReloadOrSearch()
{
  return nullptr;
}
OzmEC_c *OzmSceneObj_c::QuerySerializationDirectory(const char *)
{
  return nullptr;
}
bool OzmSceneObj_c::IsSavedInlineByParent() const
{
  return true;
}
void OzmSceneObj_c::GetSceneObjInfo(OzmSceneObjInfo_c *) {}
int32_t OzmSceneObj_c::ForEachChildHook(void *, void *, void *)
{
  return 0;
}
void OzmSceneObj_c::ResolveReference(int64_t *pObjID)
{
  *pObjID = -1;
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
void OzmSceneObj_c::GetDefaultSerializationName(OzmString_c *pName)
{
  pName->Clear();
}
bool OzmSceneObj_c::SetInt32SubObjWithNotify(const OzmSubObjType_c *, int32_t *p, int32_t n, bool, bool)
{
  if (p) *p = n;
  return p != nullptr;
}
bool OzmSceneObj_c::SetInt64SubObjWithNotify(const OzmSubObjType_c *, int64_t *p, int64_t n, bool, bool)
{
  if (p) *p = n;
  return p != nullptr;
}
bool OzmSceneObj_c::SetStringSubObjWithNotify(const OzmSubObjType_c *, OzmString_c *p, const OzmString_c &r,
                                              bool, bool)
{
  if (p) *p = r;
  return p != nullptr;
}
bool OzmSceneObj_c::SetStringSubObjWithNotify(const OzmSubObjType_c *, OzmString_c *p, const char *sz, bool,
                                              bool)
{
  if (p) p->Assign(sz);
  return p != nullptr;
}
void OzmSceneObj_c::AssignDefaultName() {}
OzmObj_c *OzmSceneObj_c::FindNamingScope(OzmObj_c *)
{
  return nullptr;
}
static thread_local int32_t t_isFindUniqueName = 0;
void OzmSceneObj_c::SetFindUniqueNameFlag(int32_t is)
{
  t_isFindUniqueName = is;
}
int32_t OzmSceneObj_c::GetFindUniqueNameFlag()
{
  return t_isFindUniqueName;
}
bool OzmSceneObj_c::GetHierarchyBoundingBox(OzmBoundingBox_s *pBox)
{
  return GetHierarchyBoundingBoxAtDepth(pBox, 0);
}
bool OzmSceneObj_c::GetHierarchyBoundingBoxAtDepth(OzmBoundingBox_s *pBox, int32_t)
{
  return GetLocalBoundingBox(pBox) != 0;
}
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
  return 0;
}
void OzmSceneObj_SetRunListHooks(const OzmSceneObjRunListHooks_s *) {}
void OzmSceneObj_ModuleStart()
{
  OzmSceneObj_c::SetFindUniqueNameFlag(1);
}
void OzmSceneObj_RegisterType(const OzmBmp_c *) {}
void OzmSceneObj_UnregisterType() {}
