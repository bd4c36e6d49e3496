#include "2_Misc/OzmUnicode.h"

#include <cstdio>
#include <cstring>

#include "1_AtomicTypes/OzmUnicodeConvert.h"
#include "2_Misc/OzmMem.h"

namespace {

int64_t WideLength(const char16_t *szText)
{
  int64_t n = 0;
  while (szText[n])
    ++n;
  return n;
}

// Converts into a new buffer of the measured size plus a terminator; null when it cannot be converted.
char16_t *MakeWide(const char *pText, int64_t nLength, int64_t *pnSize)
{
  int64_t nSize = OzmUnicode_UTF8ToUTF16Size(pText, nLength);
  if (nSize <= 0) return nullptr;
  char16_t *pBuffer = (char16_t *)OzmMem_MallocFn(nSize + 2);
  if (!OzmUnicode_UTF8ToUTF16(pBuffer, nSize, pText, nLength)) {
    OzmMem_FreeFn(pBuffer);
    return nullptr;
  }
  pBuffer[nSize / 2] = 0;
  *pnSize = nSize + 2;
  return pBuffer;
}

} // namespace

int64_t OzmUnicode_UTF8ToUTF16Size(const char *pText, int64_t nLength)
{
  if (!pText || nLength <= 0) return 0;
  const char *pSource = pText;
  char16_t *pCount = nullptr;
  if (OzmUnicode_ConvertUTF8ToUTF16(&pSource, pText + nLength, &pCount, nullptr, 0) != eOzmUnicode_Done)
    return 0;
  return (int64_t)(uintptr_t)pCount;
}

int64_t OzmUnicode_UTF16ToUTF8Size(const char16_t *pText, int64_t nLength)
{
  if (!pText || nLength <= 0) return 0;
  const char16_t *pSource = pText;
  char *pCount = nullptr;
  if (OzmUnicode_ConvertUTF16ToUTF8(&pSource, pText + nLength, &pCount, nullptr, 0) != eOzmUnicode_Done)
    return 0;
  return (int64_t)(uintptr_t)pCount;
}

bool OzmUnicode_UTF8ToUTF16(char16_t *pTarget, int64_t nTargetSize, const char *pText, int64_t nLength)
{
  if (nLength <= 0) return nLength == 0;
  if (!pTarget || !pText || nTargetSize < 2) return false;
  const char *pSource = pText;
  return OzmUnicode_ConvertUTF8ToUTF16(&pSource, pText + nLength, &pTarget, pTarget + nTargetSize / 2, 0) ==
         eOzmUnicode_Done;
}

bool OzmUnicode_UTF16ToUTF8(char *pTarget, int64_t nTargetSize, const char16_t *pText, int64_t nLength)
{
  if (nLength <= 0) return nLength == 0;
  if (!pTarget || !pText || nTargetSize < 1) return false;
  const char16_t *pSource = pText;
  return OzmUnicode_ConvertUTF16ToUTF8(&pSource, pText + nLength, &pTarget, pTarget + nTargetSize, 0) ==
         eOzmUnicode_Done;
}

OzmUnicodeWideString::OzmUnicodeWideString(const char *szText)
{
  if (!szText || !*szText) return;
  int64_t nLength = (int64_t)strlen(szText);
  m_pBuffer = MakeWide(szText, nLength, &m_nSize);
  if (m_pBuffer) return;
  // Not UTF-8: take the bytes as Windows-1252, which always gives valid UTF-8.
  int64_t nExpanded = OzmUnicode_CP1252ToUTF8(nullptr, szText, nLength);
  char *pExpanded = (char *)OzmMem_MallocFn(nExpanded);
  OzmUnicode_CP1252ToUTF8(pExpanded, szText, nLength);
  m_pBuffer = MakeWide(pExpanded, nExpanded, &m_nSize);
  OzmMem_FreeFn(pExpanded);
}

OzmUnicodeWideString::~OzmUnicodeWideString()
{
  if (m_pBuffer) OzmMem_FreeFn(m_pBuffer);
}

OzmUnicodeUTF8String::~OzmUnicodeUTF8String()
{
  Reset(nullptr);
}

void OzmUnicodeUTF8String::Reset(char *pText)
{
  if (m_pText) OzmMem_FreeFn(m_pText);
  m_pText = pText;
}

void OzmUnicode_WideToUTF8(OzmUnicodeUTF8String &oHolder, const char16_t *szText)
{
  int64_t nLength = szText ? WideLength(szText) : 0;
  int64_t nSize = OzmUnicode_UTF16ToUTF8Size(szText, nLength);
  char *pText = (char *)OzmMem_MallocFn(nSize + 1);
  if (nSize > 0 && !OzmUnicode_UTF16ToUTF8(pText, nSize, szText, nLength)) nSize = 0;
  pText[nSize] = 0;
  oHolder.Reset(pText);
}

namespace {

void AppendFailure(char *pResult, int64_t nResultCapacity, const char *szMessage, int nLine)
{
  if (!pResult || nResultCapacity <= 0) return;
  int64_t nUsed = (int64_t)strnlen(pResult, nResultCapacity - 1);
  snprintf(pResult + nUsed, nResultCapacity - nUsed, "%s (%s:%d)", szMessage, "2_Misc\\OzmUnicode", nLine);
}

} // namespace

int32_t OzmUnicode_RunUnitTest(char *pResult, int64_t nResultCapacity)
{
  static const char16_t s_szTest[] = u"Blåmann, BLÅMANN! I kjøleskapet hjemme er det ØL! Ædda-bædda!";
  const int64_t nTestUnits = (int64_t)(sizeof(s_szTest) / sizeof(s_szTest[0])); // terminator included

  char lUTF8[1024];
  memset(lUTF8, '*', sizeof(lUTF8));
  OzmUnicode_UTF16ToUTF8(lUTF8, sizeof(lUTF8), s_szTest, nTestUnits);
  lUTF8[sizeof(lUTF8) - 1] = 0;
  const int64_t nUTF8Length = (int64_t)strlen(lUTF8);

  char16_t lBack[1024];
  for (char16_t &c : lBack)
    c = u'*';
  lBack[1023] = 0;
  OzmUnicode_UTF8ToUTF16(lBack, sizeof(lBack), lUTF8, nUTF8Length + 1);
  lBack[1023] = 0;

  if (memcmp(lBack, s_szTest, sizeof(s_szTest)) != 0) {
    AppendFailure(pResult, nResultCapacity,
                  "Convert back to UTF16 and see if the result is the same as what we started with",
                  __LINE__);
    return 2;
  }
  if (OzmUnicode_UTF16ToUTF8Size(s_szTest, nTestUnits) != nUTF8Length + 1) {
    AppendFailure(
        pResult, nResultCapacity,
        "Test computation of buffer size in UTF16 to UTF8 conversion by passing NULL ptrs to destination "
        "buffer",
        __LINE__);
    return 2;
  }
  int64_t nWideSize = OzmUnicode_UTF8ToUTF16Size(lUTF8, nUTF8Length + 1);
  if (nWideSize <= 1 || nWideSize / 2 != WideLength(lBack) + 1) {
    AppendFailure(
        pResult, nResultCapacity,
        "Test computation of buffer size in UTF8 to UTF16 conversion by passing NULL ptrs to destination "
        "buffer",
        __LINE__);
    return 2;
  }
  return 3;
}
