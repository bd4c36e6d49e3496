#pragma once
// The atomic value kinds: bit fields, signed and unsigned integers, enumerators, booleans, object and
// thread references, object ids, 32- and 64-bit reals and the slider and wheel variants with the type
// contexts that carry their ranges. A kind is a registered type derived from "OzmSubObject" whose size is
// the width of the stored value; its handlers of "EndCreate", "CopySubObject", "Validate",
// "CalculateHash", "GetOzmSubObjTypeDescription", "WriteASCII" and "ReadASCII" decide how values are
// created, copied, repaired, hashed, described and written as text (OzmSubObjText.h). Kinds without a compare or hash handler of their own use the generic ones of
// "OzmSubObject": reals compare and hash by their bytes, so 0.0 and -0.0 differ.
//
// Type ids are handed out in registration order, so the three steps run in this order, each right after
// the previous value step of the base library's start-up: the string step (OzmStringSubObj.h), the atomic
// step (B8 ... OzmObjID), the R32 step, the R64 step. Registration runs on the initialising thread; afterwards the ids and default cells
// are read-only.

#include <cstdint>

// Registration steps and their reverse (by name, not recursive).
// B8 to U64, N64AsByteString, N64AsVoxelCount, OzmEnum32, OzmEnum64, OzmObjRef, OzmThreadRef, BOOL,
// ActionBOOL, OzmSystemEnum32, N32Slider and its 25 ranges, their handlers, OzmObjID, and the member
// "oSelf" of "OzmObj".
void OzmAtomicSubObj_RegisterTypes();
void OzmAtomicSubObj_UnregisterTypes();
// R32, R32Slider and its 30 ranges, the six R32 wheels.
void OzmAtomicSubObj_RegisterR32Types();
void OzmAtomicSubObj_UnregisterR32Types();
// R64, R64Wheel.
void OzmAtomicSubObj_RegisterR64Types();
void OzmAtomicSubObj_UnregisterR64Types();

// Kind ids kept by the steps; 0 before registration and after unregistration.
uint16_t OzmI8_GetTypeID();
uint16_t OzmI16_GetTypeID();
uint16_t OzmI32_GetTypeID();
uint16_t OzmI64_GetTypeID();
uint16_t OzmN8_GetTypeID();
uint16_t OzmN16_GetTypeID();
uint16_t OzmN32_GetTypeID();
uint16_t OzmN64_GetTypeID();
uint16_t OzmEnum32_GetTypeID();
uint16_t OzmEnum64_GetTypeID();
uint16_t OzmObjRef_GetTypeID();
uint16_t OzmThreadRef_GetTypeID();
uint16_t OzmObjID_GetTypeID();
uint16_t OzmBOOL_GetTypeID();
uint16_t OzmActionBOOL_GetTypeID();
uint16_t OzmR32_GetTypeID();
uint16_t OzmR64_GetTypeID();

// Constant default-value cells for member registrations.
const int32_t *OzmObjModel_GetDefaultTrue();    // 1
const int32_t *OzmObjModel_GetDefaultN32One();  // 1
const int32_t *OzmObjModel_GetDefaultFalse();   // 0
const int32_t *OzmObjModel_GetDefaultN32();     // 0
const int32_t *OzmObjModel_GetDefaultI32Zero(); // 0
const int32_t *OzmObjModel_GetDefaultU32();     // 0
const uint64_t *OzmObjModel_GetDefaultU64();    // 0

// The built-in test of the object-id scrambling (group "OzmInteger", name "ObfuscateTest"): 3 when every
// round trip holds; 2 on failure, with the failure text, " (", the source position and ")" appended to
// the zero-terminated text in pResult (kept within nResultCapacity bytes).
int32_t OzmInteger_RunObfuscateTest(char *pResult, int64_t nResultCapacity);
