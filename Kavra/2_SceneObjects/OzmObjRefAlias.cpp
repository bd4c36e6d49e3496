#include "2_SceneObjects/OzmObjRefAlias.h"

#include "1_AtomicTypes/OzmASCII.h"
#include "2_Misc/OzmDebug.h"
#include "2_SceneObjects/OzmSceneObjInfo.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjType.h"

#include <vector>

namespace {

const char c_szSource[] = "2_SceneObjects/OzmObjRefAlias";

std::vector<OzmObjRefAlias_c *> &Aliases()
{
  static std::vector<OzmObjRefAlias_c *> s_v;
  return s_v;
}

std::vector<OzmObjRefNamedAlias_s> &Named()
{
  static std::vector<OzmObjRefNamedAlias_s> s_v;
  return s_v;
}

void OnGetSceneObjInfo(OzmObj_c *pObj, OzmEC_c *pEC)
{
  auto *pInfo = dynamic_cast<OzmECGetSceneObjInfo_c *>(pEC);
  if (pInfo && pObj) pObj->GetTypeDisplayName(&pInfo->cText);
}

} // namespace

OzmObjRefAlias_c::OzmObjRefAlias_c(const OzmObjRefAlias_c &rOther)
    : OzmObj_tc<OzmObjRefAlias_c, OzmSceneObj_c>(rOther), cDisplayText(rOther.cDisplayText),
      cName(rOther.cName), cSecondText(rOther.cSecondText)
{}

OzmObjRefAlias_c::~OzmObjRefAlias_c() = default;

void OzmObjRefAlias_c::GetTypeDisplayName(OzmString_c *pText) const
{
  *pText = cDisplayText;
}

int64_t OzmObjRef_CreateOzmObjRefAlias(const char *szName, const char *szDisplayText,
                                       const char *szSecondText)
{
  const uint16_t uType = OzmObjRefAlias_c::GetStaticOzmObjType();
  const int64_t nID = (int64_t)OzmASCII_Hash64(szName);
  if (!uType || nID == 0 || (int32_t)Aliases().size() >= OZMOBJREFALIAS_MAX_OBJECTS ||
      OzmObj_GetOzmObjByID(nID))
    return -1;
  auto *p =
      static_cast<OzmObjRefAlias_c *>(OzmObj_Create(nullptr, uType, {.nObjectID = nID, .isNotify = false}));
  if (!p) return -1;
  p->cName.Assign(szName);
  p->cDisplayText.Assign(szDisplayText);
  p->cSecondText.Assign(szSecondText);
  Aliases().push_back(p);
  return nID;
}

void OzmObjRef_DeleteOzmObjRefAlias(int64_t nObjID)
{
  std::vector<OzmObjRefAlias_c *> &v = Aliases();
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i]->GetOzmObjID() == nObjID) {
      OzmObjRefAlias_c *p = v[i];
      v[i] = v.back();
      v.pop_back();
      OzmObj_DeleteOzmObj(p, 0);
      return;
    }
  OZM_ERROR(c_szSource, "OzmObjRef_DeleteOzmObjRefAlias(): illegal input");
}

int32_t OzmObjRef_GetOzmObjRefAliasCount()
{
  return (int32_t)Aliases().size();
}

OzmObjRefAlias_c *OzmObjRef_GetOzmObjRefAlias(int32_t nIndex)
{
  return nIndex >= 0 && nIndex < (int32_t)Aliases().size() ? Aliases()[(size_t)nIndex] : nullptr;
}

bool OzmObjRef_AddNamedAlias(const OzmObj_c *pObj, const char *szName, const char *szSecondText)
{
  if (!pObj || (int32_t)Named().size() >= OZMOBJREFALIAS_MAX_NAMED) return false;
  OzmObjRefNamedAlias_s &r = Named().emplace_back();
  r.nObjID = pObj->GetOzmObjID();
  r.cName.Assign(szName);
  r.cSecondText.Assign(szSecondText);
  return true;
}

int32_t OzmObjRef_GetNamedAliasCount()
{
  return (int32_t)Named().size();
}

const OzmObjRefNamedAlias_s *OzmObjRef_GetNamedAlias(int32_t nIndex)
{
  return nIndex >= 0 && nIndex < (int32_t)Named().size() ? &Named()[(size_t)nIndex] : nullptr;
}

const OzmObjRefNamedAlias_s *OzmObjRef_FindNamedAliasByID(int64_t nObjID)
{
  for (const OzmObjRefNamedAlias_s &r : Named())
    if (r.nObjID == nObjID) return &r;
  return nullptr;
}

const OzmObjRefNamedAlias_s *OzmObjRef_FindNamedAliasByName(const char *szName)
{
  if (!szName) return nullptr;
  for (const OzmObjRefNamedAlias_s &r : Named())
    if (r.cName.IsEqual(szName)) return &r;
  return nullptr;
}

void OzmObjRefAlias_RegisterType()
{
  const uint16_t uType = OzmObj_RegisterClass<OzmObjRefAlias_c, OzmSceneObj_c>(
      "OzmObjReferenceAlias", "OzmSceneObject", "Object reference alias", "Object reference aliases",
      "Object reference aliases", "");
  if (const uint16_t uEvent = OzmSceneObj_GetSceneObjInfoEventID())
    OzmObjType_SetEventHandlerByID(uType, uEvent, &OnGetSceneObjInfo);
}

void OzmObjRefAlias_UnregisterType()
{
  while (!Aliases().empty()) {
    OzmObjRefAlias_c *p = Aliases().back();
    Aliases().pop_back();
    OzmObj_DeleteOzmObj(p, 0);
  }
  Named().clear();
  uint16_t *pSlot = OzmObjRefAlias_c::GetStaticOzmObjTypeSlot();
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 0);
  *pSlot = 0;
}

void OzmObjRefAlias_RegisterListEvent()
{
  OzmECListOzmObjRefAliases_c::RegisterClass("ListOzmObjRefAliases", "");
}

void OzmObjRefAlias_UnregisterListEvent()
{
  OzmECListOzmObjRefAliases_c::UnregisterClass();
}
