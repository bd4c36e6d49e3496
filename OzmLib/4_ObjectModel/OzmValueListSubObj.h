#pragma once
// List kinds whose items are values of one kind (numbers, vectors, strings, BLOBs): each is registered
// under "OzmGrowingList", whose handlers it shares, with size 0 and a "GetListItemObjType" answer naming its
// item kind. Every step below runs at its own place in the start-up, after the list step and after the
// step of its item kind; each reverse unregisters its kinds by name.

// "OzmBLOBGrowingList" (id 168), right after the BLOB step.
void OzmValueList_RegisterBLOBList();
void OzmValueList_UnregisterBLOBList();
// "OzmStringGrowingList" (id 176), after the file-name step; it also adds the member
// "lcInternalValueStringAliases" (the value's alias list) to "OzmEnumValue".
void OzmValueList_RegisterStringList();
void OzmValueList_UnregisterStringList();
// "N32GrowingList", "N64GrowingList", "I32GrowingList", "I64GrowingList" (ids 177 to 180), and the members
// "oNewParent" and "oOldParent" of "OzmECNotifyChangeParent".
void OzmValueList_RegisterIntegerLists();
void OzmValueList_UnregisterIntegerLists();
void OzmValueList_RegisterR32List(); // "OzmR32GrowingList" (id 181)
void OzmValueList_UnregisterR32List();
void OzmValueList_RegisterR64List(); // "OzmR64GrowingList" (id 182)
void OzmValueList_UnregisterR64List();
// The vector-list steps, after the colour steps: "OzmR32x3GrowingList" and "OzmN32x3GrowingList" (ids 286,
// 287), then "OzmR64x4GrowingList" (288), "OzmR64x3GrowingList" (289), "OzmR64x2GrowingList" (290) and
// "OzmR32x2GrowingList" (291), one step each.
void OzmValueList_RegisterR32x3N32x3Lists();
void OzmValueList_UnregisterR32x3N32x3Lists();
void OzmValueList_RegisterR64x4List();
void OzmValueList_UnregisterR64x4List();
void OzmValueList_RegisterR64x3List();
void OzmValueList_UnregisterR64x3List();
void OzmValueList_RegisterR64x2List();
void OzmValueList_UnregisterR64x2List();
void OzmValueList_RegisterR32x2List();
void OzmValueList_UnregisterR32x2List();
