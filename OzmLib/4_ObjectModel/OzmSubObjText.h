#pragma once
// Text and binary forms of values. Every value kind writes and reads its values through its "WriteASCII"
// and "ReadASCII" handlers; the object text writer and parser call them member by member with the write
// and read contexts below, and compound kinds reach them component by component.
//
// The text forms are locale-independent: integers in decimal, reals as "%.100g" on 17 significant
// digits, enumerators by name or number, strings quoted inside object texts. With the binary flag the
// values are raw bytes in the machine's order (strings and BLOBs with a 32-bit count in front).
//
// Readers never trust the input: a number text that is not a number, a count larger than what follows,
// or an address the engine did not hand out is refused. A refused value keeps what it held, and the
// refusal goes to the calling thread's error text (level 3), which the operation that ran the handlers
// turns into an "INVALIDARGUMENT" exception context. Binary reads are bounded by the end of the input,
// which the read context must carry; without it they are refused.
//
// Handlers run on the thread that writes or reads the object; nothing here takes a lock.

#include <cstdint>

#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmObjModelEC.h"

class OzmObj_c;
class OzmSubObjType_c;

// The write and read contexts of the value texts are the "WriteASCII" and "ReadASCII" contexts themselves;
// the names remain for the value handlers.
typedef OzmECWriteASCII_c OzmECTextWriter_c;
typedef OzmECReadASCII_c OzmECTextReader_c;

// The contexts a handler was called with; null when the context is of another class.
OzmECTextWriter_c *OzmSubObjText_AsWriter(OzmEC_c *pContext);
OzmECTextReader_c *OzmSubObjText_AsReader(OzmEC_c *pContext);

// One value through its kind's handler, the context's sub-object fields set for the call. Read answers
// false when a handler refused the input.
void OzmSubObjText_Write(OzmECTextWriter_c *pWriter, void *pValue, uint16_t uValueType, OzmObj_c *pOwner,
                         const OzmSubObjType_c *pDescriptor);
bool OzmSubObjText_Read(OzmECTextReader_c *pReader, void *pValue, uint16_t uValueType, OzmObj_c *pOwner,
                        const OzmSubObjType_c *pDescriptor);

// Refusals: adds "<what> for <member>: <detail>" to the thread's error text at level 3 and counts it.
void OzmSubObjText_Refuse(const OzmEC_c *pContext, const char *szWhat, const char *pDetail, int64_t nLength);
int64_t OzmSubObjText_GetRefusalCount(); // of the calling thread, since it started

// --- Helpers of the handlers -------------------------------------------------------------------------

// Two blanks per depth level when indent is set and neither compact nor current value atomic.
void OzmSubObjText_Indent(OzmECTextWriter_c *pWriter);

// Numeric tokens are copied into a buffer of this size; a longer token is refused.
constexpr int64_t OZMSUBOBJTEXT_NUMBER_BUFFER = 256;
// The next token into the buffer; false (after a refusal naming szWhat) when there is none or it does not
// fit. The cursor is behind the token either way.
bool OzmSubObjText_NextNumberToken(OzmECTextReader_c *pReader, char *pBuffer, const char *szWhat);

// Binary reads: nSize bytes from the cursor, which moves past them; false (refused) when fewer remain. A
// refused read moves the cursor to the end of the input, since nothing after it can be trusted.
bool OzmSubObjText_ReadBytes(OzmECTextReader_c *pReader, void *pDestination, int64_t nSize);
// The bytes that remain of the input; -1 when its end is unknown.
int64_t OzmSubObjText_GetRemaining(const OzmECTextReader_c *pReader);

// Number texts. Leading white space and one sign are allowed, then at least one decimal digit; nothing
// but white space may follow. False for anything else (the output is then left alone).
// 32-bit signed: saturates at -2147483648 and 2147483647.
bool OzmSubObjText_ParseInt32(const char *szText, int32_t *pValue);
// 32-bit unsigned: saturates at 4294967295; a minus sign negates modulo 2^32 (so -1 gives 4294967295).
bool OzmSubObjText_ParseUInt32(const char *szText, uint32_t *pValue);
bool OzmSubObjText_ParseInt64(const char *szText, int64_t *pValue);   // saturating
bool OzmSubObjText_ParseUInt64(const char *szText, uint64_t *pValue); // as the 32-bit form, modulo 2^64
// Decimal reals with fraction and exponent, and "inf", "infinity" and "nan" in any case.
bool OzmSubObjText_ParseDouble(const char *szText, double *pValue);

// Number texts appended: decimal; reals as "%.100g" without unnecessary zeroes (1 for 1.0, 0.5, 1e20 as
// twenty-one digits, 1.0000000000000001e-005).
void OzmSubObjText_AddReal(OzmString_c *pOut, double dValue);
