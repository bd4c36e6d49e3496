#pragma once
// The named object: a scene object with a name, the base of almost every engine type. The name is for users
// only; object relationships go through object ids. Instantiated directly, a named object is a free-text
// comment attached anywhere in the scene tree. The proxy library finds objects by name through the
// sub-object id of the name (type "OzmNamedObject", member index 4), so the registration order of the
// members before it is fixed.

#include <cstdint>

#include "2_SceneObjects/OzmSceneObj.h"
#include "3_Collections/OzmString.h"

class OzmNamedObj_c : public OzmObj_tc<OzmNamedObj_c, OzmSceneObj_c>
{
public:
  OzmNamedObj_c() = default;
  OzmNamedObj_c(const OzmNamedObj_c &rOther) : OzmObj_tc<OzmNamedObj_c, OzmSceneObj_c>(rOther) {}
  ~OzmNamedObj_c() override;

  // The object's name (the scene-object and object-base answer is the type's display name).
  void GetTypeDisplayName(OzmString_c *pText) const override;
  // A null or empty text gives an empty name.
  void SetName(const char *szName) override;

  const OzmString_c &GetName() const { return cName; }

  OzmString_c cName; // registered "cName", published "Name"
};

// The member index of the name in the type's member list.
constexpr int32_t OZMNAMEDOBJ_NAME_SUBOBJ_INDEX = 4;

uint16_t OzmNamedObj_GetTypeID(); // "OzmNamedObject", 0 while not registered

// Engine module start and stop, right after the scene-object type's registration and unregistration: the
// object category "MiscObjects", the type with its name member, the member aliases "Comment" and
// "CommentText", the published event "NotifyChange" and the "EndCreate" handler that names a new object
// after its type.
void OzmNamedObj_RegisterType();
void OzmNamedObj_UnregisterType();
