#pragma once
// The value kind "OzmIntArray": an array of 32-bit integers in one BLOB (OzmIntArray), shared on copy.
// Its one member "Data" is the BLOB; copies assign from the source array.

#include <cstdint>

// The step of id 169, after "OzmBLOBGrowingList": the kind, its member and its handlers. "OzmBLOB" must be
// registered. The reverse unregisters the kind.
void OzmIntArraySubObj_RegisterType();
void OzmIntArraySubObj_UnregisterType();
uint16_t OzmIntArray_GetTypeID(); // 0 while not registered
