#pragma once
// The byte-block value kind "OzmBLOB": a property of this kind is an OzmBLOB_c handle inside the object,
// whose bytes live in a shared, reference-counted block. Its handlers construct (with the construct flag
// of a copy), release, copy and hash the contents; two values compare equal when they share one block
// (equal bytes in different blocks compare as different).
//
// Text forms: "N:<count>:<hex digits>" (binary: 'N', a 32-bit count, the bytes), or, between threads of
// this process when passing by reference is allowed, "R:<block address>" (binary: 'R', 8 address bytes):
// the text then keeps a reference on the block so that it outlives the text. A reader adopts only
// addresses of blocks that a writer of this process handed out and that are still alive; the writers keep
// a reference on each such block until it is adopted and dropped again or the step is undone. Handle
// addresses ("P:") are refused.
//
// The table of blocks handed out by reference is shared by all threads and guarded by its own mutex
// ("OzmBLOBSubObj passed blocks"), taken before the BLOB layer's mutex.

#include <cstdint>

class OzmBLOBData_c;
class OzmEC_c;

// The BLOB step: after the strong-reference and value-interface steps (id 167). Registers "OzmBLOB" and
// its handlers; its list kind "OzmBLOBGrowingList" must follow it directly. The reverse unregisters it and
// gives up the references of the blocks handed out by reference.
void OzmBLOBSubObj_RegisterTypes();
void OzmBLOBSubObj_UnregisterTypes();
uint16_t OzmBLOB_GetTypeID(); // 0 outside the step's lifetime

// Blocks handed out by reference and still held for a reader (for tests and diagnostics).
int32_t OzmBLOBSubObj_GetPassedBlockCount();
// Gives up the references of the blocks that nothing but the table holds any more.
void OzmBLOBSubObj_SweepPassedBlocks();

// Handlers of "OzmBLOB". A null context does nothing.
void OzmBLOB_OnBeginDelete(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
void OzmBLOB_OnCopySubObject(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
void OzmBLOB_OnCompareSubObject(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
void OzmBLOB_OnCalculateHash(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
void OzmBLOB_OnWriteASCII(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
void OzmBLOB_OnReadASCII(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
