#include "1_AtomicTypes/OzmASCII.h"

#include <cstring>

namespace {

inline unsigned char LowerByte(unsigned char c)
{
  return (c >= 'A' && c <= 'Z') ? (unsigned char)(c - 'A' + 'a') : c;
}

inline bool IsDigit(unsigned char c)
{
  return c >= '0' && c <= '9';
}

// Hexadecimal digit value, or -1.
inline int HexValue(unsigned char c)
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Equal for nLength bytes with A-Z taken as a-z.
bool IsEqualNoCaseN(const unsigned char *pA, const unsigned char *pB, size_t nLength)
{
  for (size_t i = 0; i < nLength; ++i)
    if (LowerByte(pA[i]) != LowerByte(pB[i])) return false;
  return true;
}

// Yields the normalised form of a text one byte at a time, so the comparison needs no buffers and
// has no length limit: digit runs after the first character are preceded by the '0's that pad them to
// a multiple of 9 digits.
class NormalizedReader_c
{
public:
  explicit NormalizedReader_c(const char *szText)
      : m_pStart((const unsigned char *)szText), m_pNext((const unsigned char *)szText)
  {}

  unsigned char Next()
  {
    if (m_nPad > 0) {
      --m_nPad;
      return '0';
    }
    unsigned char c = *m_pNext;
    if (!IsDigit(c)) {
      m_isInRun = false;
      if (c == 0) return 0;
    } else if (!m_isInRun) {
      m_isInRun = true;
      if (m_pNext != m_pStart) {
        int64_t nRun = 0;
        while (IsDigit(m_pNext[nRun]))
          ++nRun;
        m_nPad = (int)((9 - nRun % 9) % 9);
        if (m_nPad > 0) {
          --m_nPad;
          return '0';
        }
      }
    }
    ++m_pNext;
    return c;
  }

private:
  const unsigned char *m_pStart;
  const unsigned char *m_pNext;
  int m_nPad = 0;
  bool m_isInRun = false;
};

} // namespace

int32_t OzmASCII_IsEqual(const char *szA, const char *szB)
{
  return strcmp(szA, szB) == 0;
}

int32_t OzmASCII_IsEqualNoCase(const char *szA, const char *szB)
{
  const unsigned char *pA = (const unsigned char *)szA, *pB = (const unsigned char *)szB;
  for (;; ++pA, ++pB) {
    if (LowerByte(*pA) != LowerByte(*pB)) return 0;
    if (*pA == 0) return 1;
  }
}

int32_t OzmASCII_StartsWith(const char *szText, const char *szPrefix)
{
  return strncmp(szText, szPrefix, strlen(szPrefix)) == 0;
}

int32_t OzmASCII_StartsWithNoCase(const char *szText, const char *szPrefix)
{
  size_t nPrefix = strlen(szPrefix);
  if (strnlen(szText, nPrefix) < nPrefix) return 0;
  return IsEqualNoCaseN((const unsigned char *)szText, (const unsigned char *)szPrefix, nPrefix);
}

int32_t OzmASCII_EndsWith(const char *szText, const char *szSuffix)
{
  size_t nText = strlen(szText), nSuffix = strlen(szSuffix);
  return nText >= nSuffix && memcmp(szText + nText - nSuffix, szSuffix, nSuffix) == 0;
}

int32_t OzmASCII_EndsWithNoCase(const char *szText, const char *szSuffix)
{
  size_t nText = strlen(szText), nSuffix = strlen(szSuffix);
  return nText >= nSuffix && IsEqualNoCaseN((const unsigned char *)szText + nText - nSuffix,
                                            (const unsigned char *)szSuffix, nSuffix);
}

void OzmASCII_ToUpper(char *szText)
{
  if (!szText) return;
  for (; *szText; ++szText)
    *szText = OzmASCII_ToUpperChar(*szText);
}

void OzmASCII_ToLower(char *szText)
{
  if (!szText) return;
  for (; *szText; ++szText)
    *szText = OzmASCII_ToLowerChar(*szText);
}

int64_t OzmASCII_ParseInt64(const char *szText)
{
  const unsigned char *p = (const unsigned char *)szText;
  bool isNegative = *p == '-';
  if (isNegative) ++p;
  uint64_t uValue = 0; // unsigned: overlong inputs wrap instead of overflowing
  for (; IsDigit(*p); ++p)
    uValue = uValue * 10 + (*p - '0');
  return (int64_t)(isNegative ? 0 - uValue : uValue);
}

int32_t OzmASCII_ParseInt(const char *szText, const char **pszNext, int32_t isSkipToDigit)
{
  if (!szText) {
    if (pszNext) *pszNext = nullptr;
    return 0;
  }
  const char *p = szText;
  uint32_t uValue = 0;
  bool isNegative = false;
  for (;; ++p) {
    unsigned char c = (unsigned char)*p;
    if (c == '-')
      isNegative = !isNegative;
    else if (IsDigit(c))
      uValue = uValue * 10 + (c - '0');
    else
      break;
  }
  if (pszNext) {
    if (*p != 0 && isSkipToDigit) {
      while (*p && !IsDigit((unsigned char)*p))
        ++p;
      *pszNext = *p ? p : nullptr;
    } else {
      *pszNext = p;
    }
  }
  return (int32_t)(isNegative ? 0 - uValue : uValue);
}

uint32_t OzmASCII_ParseHexN(const char *szText, int32_t nCount)
{
  uint32_t uValue = 0;
  for (int32_t i = 0; i < nCount; ++i) {
    int nDigit = HexValue((unsigned char)szText[i]);
    if (nDigit < 0) return uValue << 4;
    uValue = (uValue << 4) | (uint32_t)nDigit;
  }
  return uValue;
}

uint64_t OzmASCII_ParseHex64(const char *szText, int32_t nCount)
{
  uint64_t uValue = 0;
  bool isEnded = false;
  for (int32_t i = 0; i < nCount; ++i) {
    isEnded = isEnded || szText[i] == 0;
    int nDigit = isEnded ? 0 : HexValue((unsigned char)szText[i]);
    uValue = (uValue << 4) | (uint64_t)(nDigit < 0 ? 0 : nDigit);
  }
  return uValue;
}

int32_t OzmASCII_UInt64ToString(char *pBuffer, uint64_t uValue)
{
  char lDigits[20];
  int32_t nDigits = 0;
  do {
    lDigits[nDigits++] = (char)('0' + uValue % 10);
    uValue /= 10;
  } while (uValue);
  for (int32_t i = 0; i < nDigits; ++i)
    pBuffer[i] = lDigits[nDigits - 1 - i];
  pBuffer[nDigits] = 0;
  return nDigits;
}

int32_t OzmASCII_Int64ToString(char *pBuffer, int64_t nValue)
{
  if (nValue >= 0) return OzmASCII_UInt64ToString(pBuffer, (uint64_t)nValue);
  pBuffer[0] = '-';
  return 1 + OzmASCII_UInt64ToString(pBuffer + 1, 0 - (uint64_t)nValue);
}

void OzmASCII_WriteHex(char *pBuffer, uint64_t uValue, int32_t nCount)
{
  static const char s_szDigits[] = "0123456789abcdef";
  for (int32_t i = 0; i < nCount; ++i) {
    int32_t nShift = 4 * (nCount - 1 - i);
    pBuffer[i] = nShift < 64 ? s_szDigits[(uValue >> nShift) & 0xF] : '0';
  }
}

const char *OzmASCII_Find(const char *szText, const char *szPattern, int32_t isIgnoreCase)
{
  if (!isIgnoreCase) return strstr(szText, szPattern);
  const unsigned char *pPattern = (const unsigned char *)szPattern;
  if (*pPattern == 0) return szText;
  unsigned char cFirst = LowerByte(*pPattern);
  for (const unsigned char *p = (const unsigned char *)szText; *p; ++p) {
    if (LowerByte(*p) != cFirst) continue;
    size_t i = 1;
    while (pPattern[i] && LowerByte(p[i]) == LowerByte(pPattern[i]))
      ++i;
    if (pPattern[i] == 0) return (const char *)p;
  }
  return nullptr;
}

int32_t OzmASCII_CompareNoCaseNormalized(const char *szA, const char *szB)
{
  NormalizedReader_c oA(szA), oB(szB);
  for (;;) {
    int nA = LowerByte(oA.Next()), nB = LowerByte(oB.Next());
    if (nA != nB) return nA - nB;
    if (nA == 0) return 0;
  }
}

uint64_t OzmASCII_Hash64(const char *szText)
{
  if (!szText) return 0;
  uint64_t a = 0x78F1239A0BCDE456ull, b = 0xB256D09F3C78AE41ull, c = 0x9ABD23015EF6784Cull, uSum = 0;
  for (const signed char *p = (const signed char *)szText; *p; ++p) {
    uint64_t x = (uint64_t)(int64_t)*p; // bytes 0x80-0xFF count as negative
    uint64_t d = b;
    b = (b + 0x09C761BDE345A28Full) ^ 0x5DEF340178ABC629ull;
    uSum += x * a;
    a = (a + c) ^ 0xA37D4EF12589BC60ull;
    c = (c + d * a) ^ (uint64_t)((int64_t)a >> 23);
  }
  return uSum & 0x7FFFFFFFFFFFFFFFull;
}

uint64_t OzmASCII_Hash64NoCase(const char *szText)
{
  if (!szText) return 0;
  uint64_t a = 0x9ABD23015EF6784Cull, b = 0x78F1239A0BCDE456ull, c = 0xB256D09F3C78AE41ull, uSum = 0;
  for (const char *p = szText; *p; ++p) {
    const uint64_t v = (uint64_t)(int64_t)(signed char)OzmASCII_ToLowerChar(*p);
    uSum += v * b;
    const uint64_t uNextB = (b + a) ^ 0xA37D4EF12589BC60ull;
    a = (a + c * uNextB) ^ (uint64_t)((int64_t)uNextB >> 23);
    c = (c + 0x09C761BDE345A28Full) ^ 0x5DEF340178ABC629ull;
    b = uNextB;
  }
  return uSum & 0x7FFFFFFFFFFFFFFFull;
}
