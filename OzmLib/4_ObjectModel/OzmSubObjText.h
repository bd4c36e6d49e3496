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

#include "3_Collections/OzmGrowingList.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmObjModelEC.h"

class OzmObj_c;
class OzmSubObjType_c;

// The write context of the value texts: the members of "WriteASCII" contexts, in their order.
class OzmECTextWriter_c : public OzmECWriteASCII_c
{
public:
  OzmECTextWriter_c(); // only the own text buffer as output; the user sets the rest
  OzmECTextWriter_c(int32_t isNested, int32_t isIndent, int32_t nFirstOption, int32_t nSecondOption,
                    int32_t isOmit);
  OzmECTextWriter_c(const OzmECTextWriter_c &) = delete;
  OzmECTextWriter_c &operator=(const OzmECTextWriter_c &) = delete;

  OzmString_c cText;                  // own text buffer
  OzmString_c *pcOutput = &cText;     // every writer appends here
  const char *szBaseFolder = nullptr; // folder of the file being written; file names are made relative to it
  uint8_t isNested = 0; // a member or child is being written: strings quoted, enumerators by name
  uint8_t isIndent = 0;
  uint8_t uReserved1 = 0;
  uint8_t isCompact = 0;         // positional layout: enumerators as numbers, no indentation
  uint8_t isBinary = 0;          // raw bytes
  uint8_t isPassByReference = 0; // the target is a thread of this process: BLOB blocks may go by reference
  uint8_t uFirstOption = 0;
  uint8_t uReserved2 = 0;
  uint8_t isOmit = 0; // enumerators by their internal name without quotes
  uint8_t isCurrentValueAtomic = 0;
  int32_t nIndentationDepth = 0;
  void *pMappingObj = nullptr;
  int32_t nSecondOption = 0;
};

// The read context of the value texts: the members of "ReadASCII" contexts, in their order.
class OzmECTextReader_c : public OzmECReadASCII_c
{
public:
  explicit OzmECTextReader_c(int32_t isConstructor = 0);
  OzmECTextReader_c(const OzmECTextReader_c &) = delete;
  OzmECTextReader_c &operator=(const OzmECTextReader_c &) = delete;

  // Points the cursor at a text of nLength bytes (a terminator must follow them) and sets its end.
  void SetInput(const char **ppNewCursor, int64_t nLength);

  const char **ppCursor = nullptr; // the caller's read position; readers move it past what they took
  const char *szPath = nullptr;    // path of the text; file names read relative to its folder
  int32_t nNestingLevel = 0;
  uint8_t isConstructor = 0; // a string value takes one token (else the whole rest of the text)
  uint8_t isIDExists = 0;    // set by the object-id reader when it kept an object's id
  uint8_t isMergeExistingIDs = 0;
  uint8_t isCompact = 0; // positional layout: enumerators are plain numbers
  uint8_t isBinary = 0;
  uint8_t isCarrySubscriptions = 1;
  uint8_t uReserved = 0;
  OzmGrowingList_tc<int64_t> *plNewlyCreatedIDs = nullptr;
  // One past the last byte of the input; null when unknown (text forms stop at the terminator, binary
  // reads are refused).
  const char *pInputEnd = nullptr;
};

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
