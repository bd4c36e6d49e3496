#pragma once
// The string value kind "OzmString": a property of this kind is an OzmString_c handle inside the object,
// whose text lives in a shared, reference-counted block. Its handlers construct (with the construct flag
// of a copy), release, copy, compare and hash the text rather than the handle's bytes, and write and read
// it: quoted inside object texts, as it is otherwise, or as a 32-bit count and the bytes in binary form.
//
// Handlers run on the thread that owns the object; blocks shared between handles are reference counted by
// the string layer.

#include <cstdint>

class OzmEC_c;
class OzmString_c;

// The string step: the first value step of the base library's start-up, right before the atomic step
// (OzmAtomicSubObj_RegisterTypes). Registers "OzmString" and its handlers; the reverse unregisters it.
void OzmStringSubObj_RegisterTypes();
void OzmStringSubObj_UnregisterTypes();
uint16_t OzmString_GetTypeID(); // 0 outside the step's lifetime

// One static empty string for code that must return a string reference and has none. It is built on
// first use without a lock, so the first use belongs to the single-threaded start-up (the string step
// makes it).
const OzmString_c &OzmString_GetEmptyString();

// Handlers of "OzmString" (inherited by the file-name kinds). A null context does nothing.
void OzmString_OnBeginDelete(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
void OzmString_OnCopySubObject(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
void OzmString_OnCompareSubObject(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
void OzmString_OnCalculateHash(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
void OzmString_OnWriteASCII(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
void OzmString_OnReadASCII(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
