#include "2_SceneObjects/OzmGUIIntersection.h"

#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"

#include <cstddef>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

int64_t g_nInstanceID = -1;
int64_t g_nInstanceThreadID = 0;

void OnEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  if (auto *p = dynamic_cast<OzmGUIIntersection_c *>(pObj))
    p->cIntersection.Reset(eOzmIntersectionNotPerformed);
}

} // namespace

OzmGUIIntersection_c::~OzmGUIIntersection_c() = default;

OzmGUIIntersection_c *OzmGUIIntersection_c::GetInstance()
{
  if (g_nInstanceID == -1 || OzmObj_GetCurrentThreadID() != g_nInstanceThreadID) return nullptr;
  return dynamic_cast<OzmGUIIntersection_c *>(OzmObj_GetOzmObjByID(g_nInstanceID));
}

void OzmGUIIntersection_c::SetIntersection(const OzmIntersection_c &rNew)
{
  cIntersection = rNew;
  OzmObj_NotifyChange(this, 1);
}

void OzmGUIIntersection_Register()
{
  const uint16_t uType = OzmObj_RegisterClass<OzmGUIIntersection_c, OzmSceneObj_c>(
      "OzmGUIIntersection", "OzmSceneObject", "GUI intersection", "GUI intersection objects",
      "This object contains the active 2D/3D GUI intersection in the application", "MiscObjects");
  OzmObjType_GetObjType(uType)->SetChangeParent(
      OzmObjType_GetObjType(OzmSceneObj_GetTypeID())->GetChangeParent() ? 1 : 0);
  OzmIntersection_c::RegisterMembers("OzmGUIIntersection",
                                     (int32_t)offsetof(OzmGUIIntersection_c, cIntersection), 1);
  OzmObjType_SetEventHandlerByID(uType, OzmECEndCreate_c::GetEventType(), &OnEndCreate);
  g_nInstanceID = -1;
  if (!OzmObj_HasObjTable()) return;
  if (OzmObj_c *p = OzmObj_Create(nullptr, uType)) {
    g_nInstanceID = OzmObj_GetOzmObjID(p);
    g_nInstanceThreadID = OzmObj_GetCurrentThreadID();
  }
}

void OzmGUIIntersection_Unregister()
{
  if (OzmGUIIntersection_c *p = OzmGUIIntersection_c::GetInstance()) OzmObj_DeleteOzmObj(p, 0);
  g_nInstanceID = -1;
  uint16_t *pSlot = OzmGUIIntersection_c::GetStaticOzmObjTypeSlot();
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 0);
  *pSlot = 0;
}
