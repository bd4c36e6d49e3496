#pragma once
// Low-level converters between UTF-8 and UTF-16 (the Unicode consortium's reference rules) and the
// Windows-1252 to UTF-8 expansion. The engine's wrappers in 2_Misc/OzmUnicode stand on them.

#include <cstdint>

enum OzmUnicodeResult_e : int32_t
{
  eOzmUnicode_Done = 0,
  eOzmUnicode_SourceExhausted = 1, // an incomplete sequence at the end of the source
  eOzmUnicode_TargetExhausted = 2,
  eOzmUnicode_SourceIllegal = 3,
};

// Both convert as far as possible and advance *ppSource and *ppTarget past what was converted; on
// every result but eOzmUnicode_Done *ppSource is left at the start of the sequence that was not
// converted. Nothing is ever written at or past pTargetEnd.
// Counting pass: when *ppTarget is null nothing is written, pTargetEnd is ignored and *ppTarget ends
// as the number of bytes the conversion needs, stored in the pointer (read it back through uintptr_t).
// Lenient mode turns surrogate code points and values above U+10FFFF from UTF-8 into U+FFFD and
// writes unpaired UTF-16 surrogates as they are; strict mode reports them as illegal.
OzmUnicodeResult_e OzmUnicode_ConvertUTF8ToUTF16(const char **ppSource, const char *pSourceEnd,
                                                 char16_t **ppTarget, char16_t *pTargetEnd,
                                                 int32_t isLenient);
OzmUnicodeResult_e OzmUnicode_ConvertUTF16ToUTF8(const char16_t **ppSource, const char16_t *pSourceEnd,
                                                 char **ppTarget, char *pTargetEnd, int32_t isLenient);

// Number of UTF-8 bytes of the source read as Windows-1252 text; with a target (sized by a first call
// without one) it also writes them, without terminator. The five bytes that Windows-1252 leaves
// undefined become the code points of the same value.
int64_t OzmUnicode_CP1252ToUTF8(char *pTarget, const char *pSource, int64_t nSourceLength);
