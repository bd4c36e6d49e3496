#pragma once
// Creation and deletion of objects with their lifecycle events, in the order every engine class relies
// on. Create: the type's "Alloc" handler constructs; "EndCreate" on the members; registered defaults
// copied; "EndCreate" on all handler levels, base first; "NewChild" on the parent; "NotifyChangeParent";
// "UpdateInternalData" on all levels; "NotifyChange". Delete: "NotifyChange"; "PrepareDelete"; children
// deleted, or detached when something else holds them; "BeginDelete" on all levels, most derived first;
// removal from the parent and "DeleteChild" on it; "EndDelete" on all levels, most derived first;
// destruction.
//
// This is the minimal factory that dispatch and the object table are built and tested with: it does not
// yet carry edit-mode depths into new children, container removal announcements, subscriptions,
// message boxes or change-in-child notifications. The full object factory takes its place.

#include <cstdint>

#include "3_Collections/OzmGrowingList.h"

class OzmObj_c;
class OzmObjChildList_c;

// Never returns null. A null container means the parent's child list; nObjectID -1 keeps the id the
// constructor reserved; entries of pIDList equal to that id are rewritten to nObjectID.
OzmObj_c *OzmObj_CreateOzmObj(OzmObj_c *pParent, OzmObjChildList_c *pContainer, uint16_t uTypeID,
                              void *pCreationArg, int32_t isRunUpdate, int64_t nObjectID, int32_t isNotify,
                              OzmGrowingList_tc<int64_t> *pIDList, int64_t nCloneSourceID);
// Nothing for null, for an object already being deleted, or for one in dispatch. Returns 0.
int32_t OzmObj_DeleteOzmObj(OzmObj_c *pObj, int32_t isNotify);
void OzmObj_DeleteOzmObjByID(int64_t nObjID, int32_t isNotify);

// Touches the stamps, triggers "NotifyChange" on all levels (base first) with the relay as notify says.
void OzmObj_NotifyChange(OzmObj_c *pObj, int32_t isNotify);
