#include "1_AtomicTypes/OzmUnicodeConvert.h"

namespace {

constexpr uint32_t c_uReplacement = 0xFFFD;
constexpr uint32_t c_uMaxUTF16 = 0x10FFFF;

inline bool IsHighSurrogate(uint32_t u)
{
  return u >= 0xD800 && u <= 0xDBFF;
}

inline bool IsLowSurrogate(uint32_t u)
{
  return u >= 0xDC00 && u <= 0xDFFF;
}

// Bytes of the sequence that a lead byte starts, the obsolete 5- and 6-byte forms included.
inline int SequenceLength(uint8_t uLead)
{
  if (uLead < 0xC0) return 1;
  if (uLead < 0xE0) return 2;
  if (uLead < 0xF0) return 3;
  if (uLead < 0xF8) return 4;
  if (uLead < 0xFC) return 5;
  return 6;
}

// Rejects stray trail bytes, overlong forms, encoded surrogates and values above U+10FFFF.
bool IsLegalSequence(const uint8_t *p, int nLength)
{
  uint8_t uLead = p[0];
  if (nLength > 4 || (uLead >= 0x80 && uLead < 0xC2) || uLead > 0xF4) return false;
  for (int i = 1; i < nLength; ++i)
    if (p[i] < 0x80 || p[i] > 0xBF) return false;
  if (nLength < 2) return true;
  switch (uLead) {
  case 0xE0:
    return p[1] >= 0xA0;
  case 0xED:
    return p[1] <= 0x9F;
  case 0xF0:
    return p[1] >= 0x90;
  case 0xF4:
    return p[1] <= 0x8F;
  default:
    return true;
  }
}

inline uint32_t DecodeSequence(const uint8_t *p, int nLength)
{
  switch (nLength) {
  case 1:
    return p[0];
  case 2:
    return ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
  case 3:
    return ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
  default:
    return ((p[0] & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
  }
}

inline int EncodedLength(uint32_t u)
{
  return u < 0x80 ? 1 : u < 0x800 ? 2 : u < 0x10000 ? 3 : 4;
}

inline void EncodeUTF8(uint8_t *p, uint32_t u, int nLength)
{
  switch (nLength) {
  case 1:
    p[0] = (uint8_t)u;
    break;
  case 2:
    p[0] = (uint8_t)(0xC0 | (u >> 6));
    p[1] = (uint8_t)(0x80 | (u & 0x3F));
    break;
  case 3:
    p[0] = (uint8_t)(0xE0 | (u >> 12));
    p[1] = (uint8_t)(0x80 | ((u >> 6) & 0x3F));
    p[2] = (uint8_t)(0x80 | (u & 0x3F));
    break;
  default:
    p[0] = (uint8_t)(0xF0 | (u >> 18));
    p[1] = (uint8_t)(0x80 | ((u >> 12) & 0x3F));
    p[2] = (uint8_t)(0x80 | ((u >> 6) & 0x3F));
    p[3] = (uint8_t)(0x80 | (u & 0x3F));
    break;
  }
}

// Windows-1252 code points of the bytes 0x80-0x9F; the rest of the code page is Latin-1.
constexpr uint16_t c_lCP1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

OzmUnicodeResult_e OzmUnicode_ConvertUTF8ToUTF16(const char **ppSource, const char *pSourceEnd,
                                                 char16_t **ppTarget, char16_t *pTargetEnd, int32_t isLenient)
{
  const uint8_t *pSource = (const uint8_t *)*ppSource;
  const uint8_t *pEnd = (const uint8_t *)pSourceEnd;
  char16_t *pTarget = *ppTarget;
  const bool isCounting = pTarget == nullptr;
  int64_t nUnits = 0; // counted units in the counting pass
  OzmUnicodeResult_e eResult = eOzmUnicode_Done;

  while (pSource < pEnd) {
    int nLength = SequenceLength(*pSource);
    if (nLength > pEnd - pSource) {
      eResult = eOzmUnicode_SourceExhausted;
      break;
    }
    if (!IsLegalSequence(pSource, nLength)) {
      eResult = eOzmUnicode_SourceIllegal;
      break;
    }
    uint32_t u = DecodeSequence(pSource, nLength);
    if (!isCounting && pTarget >= pTargetEnd) {
      eResult = eOzmUnicode_TargetExhausted;
      break;
    }
    if (u <= 0xFFFF || u > c_uMaxUTF16) {
      if ((u >= 0xD800 && u <= 0xDFFF) || u > c_uMaxUTF16) {
        if (!isLenient) {
          eResult = eOzmUnicode_SourceIllegal;
          break;
        }
        u = c_uReplacement;
      }
      if (isCounting)
        ++nUnits;
      else
        *pTarget++ = (char16_t)u;
    } else {
      if (isCounting) {
        nUnits += 2;
      } else {
        if (pTargetEnd - pTarget < 2) {
          eResult = eOzmUnicode_TargetExhausted;
          break;
        }
        u -= 0x10000;
        *pTarget++ = (char16_t)(0xD800 + (u >> 10));
        *pTarget++ = (char16_t)(0xDC00 + (u & 0x3FF));
      }
    }
    pSource += nLength;
  }

  *ppSource = (const char *)pSource;
  *ppTarget = isCounting ? (char16_t *)(uintptr_t)(nUnits * 2) : pTarget;
  return eResult;
}

OzmUnicodeResult_e OzmUnicode_ConvertUTF16ToUTF8(const char16_t **ppSource, const char16_t *pSourceEnd,
                                                 char **ppTarget, char *pTargetEnd, int32_t isLenient)
{
  const char16_t *pSource = *ppSource;
  uint8_t *pTarget = (uint8_t *)*ppTarget;
  const uint8_t *pEnd = (const uint8_t *)pTargetEnd;
  const bool isCounting = pTarget == nullptr;
  int64_t nBytes = 0;
  OzmUnicodeResult_e eResult = eOzmUnicode_Done;

  while (pSource < pSourceEnd) {
    uint32_t u = *pSource;
    int nUnits = 1;
    if (IsHighSurrogate(u)) {
      if (pSource + 1 >= pSourceEnd) {
        eResult = eOzmUnicode_SourceExhausted;
        break;
      }
      uint32_t uLow = pSource[1];
      if (IsLowSurrogate(uLow)) {
        u = ((u - 0xD800) << 10) + (uLow - 0xDC00) + 0x10000;
        nUnits = 2;
      } else if (!isLenient) {
        eResult = eOzmUnicode_SourceIllegal;
        break;
      }
    } else if (IsLowSurrogate(u) && !isLenient) {
      eResult = eOzmUnicode_SourceIllegal;
      break;
    }
    int nLength = EncodedLength(u);
    if (isCounting) {
      nBytes += nLength;
    } else {
      if (pEnd - pTarget < nLength) {
        eResult = eOzmUnicode_TargetExhausted;
        break;
      }
      EncodeUTF8(pTarget, u, nLength);
      pTarget += nLength;
    }
    pSource += nUnits;
  }

  *ppSource = pSource;
  *ppTarget = isCounting ? (char *)(uintptr_t)nBytes : (char *)pTarget;
  return eResult;
}

int64_t OzmUnicode_CP1252ToUTF8(char *pTarget, const char *pSource, int64_t nSourceLength)
{
  uint8_t *pOut = (uint8_t *)pTarget;
  int64_t nBytes = 0;
  for (int64_t i = 0; i < nSourceLength; ++i) {
    uint8_t uByte = (uint8_t)pSource[i];
    uint32_t u = (uByte >= 0x80 && uByte < 0xA0) ? c_lCP1252High[uByte - 0x80] : uByte;
    int nLength = EncodedLength(u);
    if (pOut) EncodeUTF8(pOut + nBytes, u, nLength);
    nBytes += nLength;
  }
  return nBytes;
}
