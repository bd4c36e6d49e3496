#pragma once
// The weak-reference object list: an engine object whose only content is a list of object ids, through which
// the client interface passes sets of objects to and from the engine (the search operations of the
// object-model interface fill one). Holding ids, it keeps nothing alive: the id of an object that has gone
// stays in the list and simply no longer resolves. Used on its owner's thread only.

#include <cstdint>

#include "3_Collections/OzmGrowingList.h"
#include "4_ObjectModel/OzmObj.h"

class OzmWeakReferenceListObj_c : public OzmObj_tc<OzmWeakReferenceListObj_c>
{
public:
  OzmWeakReferenceListObj_c() = default;
  OzmWeakReferenceListObj_c(const OzmWeakReferenceListObj_c &rOther)
      : OzmObj_tc<OzmWeakReferenceListObj_c>(rOther)
  {}
  ~OzmWeakReferenceListObj_c() override;

  // Position of the first entry with the object's id; -1 for a null object or an absent id.
  int32_t IndexOf(const OzmObj_c *pObj) const;
  bool Contains(const OzmObj_c *pObj) const { return IndexOf(pObj) != -1; }
  // Appends the object's id (duplicates allowed) and returns it; a null object adds nothing (-1).
  int64_t Add(const OzmObj_c *pObj);
  // Removes the first entry with the object's id, keeping the order of the others. Answers false in every
  // case, as the client interface expects.
  bool Remove(const OzmObj_c *pObj);

  OzmGrowingList_tc<int64_t> Objects{"OzmObjList"}; // registered "Objects"
};

uint16_t OzmWeakReferenceListObj_GetTypeID(); // 0 while not registered

// Engine module start and stop. The start registers "OzmWeakReferenceListObj" (base "OzmObj", category
// "ProxyLib") with its member "Objects" (kind "OzmObjRefGrowingList", which must be registered).
void OzmWeakReferenceListObj_RegisterType();
void OzmWeakReferenceListObj_UnregisterType();
