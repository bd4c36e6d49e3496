#pragma once
// The scene: a separate 3D world in the workspace's scene list. It owns projects, keeps the bounding box of
// everything in them, opens a project file when its file-name member is set, manages the serialization
// sessions of what it holds, and is the root that full object ids and scene edits of its objects refer to.
//
// Scenes belong to the thread that created them; no locks.

#include "2_SceneObjects/OzmNamedObj.h"
#include "2_SceneObjects/OzmSceneObj.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmStrongObjRef.h"

#include <cstdint>

class OzmBmp_c;

class OzmScene_c : public OzmObj_tc<OzmScene_c, OzmNamedObj_c>
{
public:
  OzmScene_c();
  OzmScene_c(const OzmScene_c &rOther);
  ~OzmScene_c() override;

  static uint16_t GetObjTypeID() { return GetStaticOzmObjType(); }

  // The event goes to the scene itself first, then on up the parents.
  void BubbleEventToParent(OzmObj_c *pOrigin, OzmEC_c *pContext) override;
  // (calling thread, own id): objects inside the scene report it as their root.
  void GetRootFullObjID(OzmFullObjID_g *pOut) const override;
  bool IsFullObjIDRoot() const override { return true; }
  int32_t GetBoundingBoxChildLists(OzmStrongObjRefContainer_c **ppLists, int32_t nCapacity) override;

  OzmStrongObjRefList_c &GetPrimaryChildList() { return lpcProjects; }

  // The union of the projects' boxes, recomputed while not valid; a scene without content reports six zeros
  // and false.
  bool GetGlobalBoundingBox(OzmBoundingBox_s *pBox);
  void InvalidateGlobalBoundingBox() { isBoundingBoxValid = 0; }
  // Creates a project in the projects list and lets it load the file; the file goes into the recent project
  // list, and menus and screens are asked to refresh. The new project (null when it could not be made).
  OzmObj_c *OpenProjectFile(const char *szFileName);

  // The fields, in their order. Member registrations take their offsets from here.
  OzmStrongObjRefList_c lpcProjects;
  OzmString_c cOpenPrjFileName;
  OzmBoundingBox_s cGlobalBoundingBox = {{0, 0, 0}, {0, 0, 0}};
  int32_t isBoundingBoxValid = 0; // not published
  int32_t isInUpdate = 0;         // not published: the UpdateInternalData handler runs
};

// The nearest ancestor of the object (or the object itself) that is a scene; null when none.
OzmScene_c *OzmScene_Find(OzmObj_c *pObj);
bool OzmScene_IsScene(const OzmObj_c *pObj);

// The checked set of a bounding-box member with notification (the box twin of the scene object's
// SetInt32SubObjWithNotify): an equal box answers true; with isNotify the update runs, and with isCheck an
// error text it leaves restores the old box (logged) and answers false.
bool OzmScene_SetBoundingBoxWithNotify(OzmSceneObj_c *pObj, const OzmSubObjType_c *pDescriptor,
                                       OzmBoundingBox_s *pMember, const OzmBoundingBox_s &rNewBox,
                                       bool isNotify, bool isCheck);

// Loading a project file into a new project. The project subsystem provides it; until then nothing is
// loaded (the project stays empty). Null removes it.
typedef bool (*OzmSceneOpenProjectFile_t)(OzmObj_c *pProject, const char *szFileName);
void OzmScene_SetOpenProjectFileHook(OzmSceneOpenProjectFile_t pfnOpen);

// The event "NotifyChildGlobalBBChanged": the scene's box is recomputed at once.
uint16_t OzmScene_GetNotifyChildGlobalBBChangedEvent();

// The engine module's registration step: "R32SliderPixelWeight", "OzmScene" with its members, events and
// icons, and the workspace's scene list; and its reverse.
void OzmScene_RegisterTypes(const OzmBmp_c *pIconAtlas);
void OzmScene_UnregisterTypes();
