#pragma once
// Byte-wise functions on zero-terminated 8-bit texts. Only the ASCII letters A-Z and a-z have a case;
// every other byte is compared as it is. Truth values are 32-bit integers 1/0. Arguments are not
// checked: texts are non-null unless a function says otherwise.

#include <cstdint>

int32_t OzmASCII_IsEqual(const char *szA, const char *szB);
int32_t OzmASCII_IsEqualNoCase(const char *szA, const char *szB);
int32_t OzmASCII_StartsWith(const char *szText, const char *szPrefix); // an empty prefix always matches
int32_t OzmASCII_StartsWithNoCase(const char *szText, const char *szPrefix);
int32_t OzmASCII_EndsWith(const char *szText, const char *szSuffix);
int32_t OzmASCII_EndsWithNoCase(const char *szText, const char *szSuffix);

// In place; a null text is ignored.
void OzmASCII_ToUpper(char *szText);
void OzmASCII_ToLower(char *szText);

inline char OzmASCII_ToUpperChar(char c)
{
  return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
}

inline char OzmASCII_ToLowerChar(char c)
{
  return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

// Optional leading '-', then decimal digits up to the first other character; 0 without digits.
int64_t OzmASCII_ParseInt64(const char *szText);

// Reads while the characters are '-' (each one flips the sign) or digits, in 32-bit arithmetic
// (wrapping). A null text gives 0 and a null *pszNext. With pszNext: when the parse stopped before the
// terminator and isSkipToDigit is set, *pszNext is the next digit after the stop or null when the text
// ends first; otherwise it is where the parse stopped.
int32_t OzmASCII_ParseInt(const char *szText, const char **pszNext, int32_t isSkipToDigit);

// Exactly nCount hexadecimal digits; the first other character counts as a final 0 digit and ends it.
uint32_t OzmASCII_ParseHexN(const char *szText, int32_t nCount);

// nCount characters; those that are not hexadecimal digits count as 0. Reading stops at the
// terminator, and the positions after it count as 0 digits as well.
uint64_t OzmASCII_ParseHex64(const char *szText, int32_t nCount);

// Decimal with terminator; the buffer holds at least 21 bytes. Return the number of characters.
int32_t OzmASCII_Int64ToString(char *pBuffer, int64_t nValue);
int32_t OzmASCII_UInt64ToString(char *pBuffer, uint64_t uValue);

// The nCount lowest hexadecimal digits of uValue, most significant first, lower case, no terminator.
void OzmASCII_WriteHex(char *pBuffer, uint64_t uValue, int32_t nCount);

// First occurrence of szPattern in szText, or null; an empty pattern matches at the start.
const char *OzmASCII_Find(const char *szText, const char *szPattern, int32_t isIgnoreCase);

// Case-blind ordering in which embedded numbers sort by value: every digit run that follows another
// character is compared as if left-padded with '0' to a multiple of 9 digits (a2 < a10), while a digit
// run at the very start of a text is not padded (10a < 9a). Returns <0, 0 or >0.
int32_t OzmASCII_CompareNoCaseNormalized(const char *szA, const char *szB);

// 63-bit name hash (bit 63 always clear), the key of names in the engine's look-up tables;
// 0 for a null or empty text. Stored in files and derived ids: never change it.
uint64_t OzmASCII_Hash64(const char *szText);

// The same hash with 'A' to 'Z' folded to lower case first: the key of paths inside archives, written
// into archive files. 0 for a null or empty text. Never change it.
uint64_t OzmASCII_Hash64NoCase(const char *szText);
