#pragma once
// The GUI intersection: the one object that holds the active 2D/3D intersection of the application, the
// result of the last pick or hover trace through a view. Objects that depend on what is under the pointer
// subscribe to its change notification. It is created with its type at engine start on the initialising
// thread, without a parent, and deleted at engine stop.

#include "0_BasicTypes/OzmIntersection.h"
#include "2_SceneObjects/OzmSceneObj.h"

#include <cstdint>

class OzmGUIIntersection_c : public OzmObj_tc<OzmGUIIntersection_c, OzmSceneObj_c>
{
public:
  OzmGUIIntersection_c() = default;
  ~OzmGUIIntersection_c() override;

  static OzmGUIIntersection_c *GetInstance(); // null before registration and after clean-up
  static uint16_t GetObjTypeID() { return GetStaticOzmObjType(); }

  // Takes the new result and announces the change.
  void SetIntersection(const OzmIntersection_c &rNew);

  OzmIntersection_c cIntersection; // its members are published on the type, read-only
};

// The engine module's registration step of the fixed id 419 (the type, then the single object) and its
// reverse (the object, then the type).
void OzmGUIIntersection_Register();
void OzmGUIIntersection_Unregister();
