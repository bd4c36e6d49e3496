#include "4_ObjectModel/OzmObjStoreToken.h"

#include <cstring>

#include "3_Collections/OzmString.h"

namespace {

// Character classes of the tokenizer, one table lookup per character.
enum : uint8_t
{
  c_uBlank = 1,
  c_uDigit = 2,
  c_uSingle = 4, // a token of its own
  c_uWord = 8,   // continues a word
};

struct CharClasses_s
{
  uint8_t a[256];
  constexpr CharClasses_s() : a()
  {
    for (const char c : {' ', '\t', '\n', '\v', '\f', '\r'})
      a[(uint8_t)c] |= c_uBlank;
    for (int c = '0'; c <= '9'; ++c)
      a[c] |= c_uDigit | c_uWord;
    for (int c = 'a'; c <= 'z'; ++c)
      a[c] |= c_uWord;
    for (int c = 'A'; c <= 'Z'; ++c)
      a[c] |= c_uWord;
    for (const char c : {'.', '[', ']', '_'})
      a[(uint8_t)c] |= c_uWord;
    for (const char c : {'!', '#', '%', '&', '(', ')', ',', '.', '/', ';', '=', '{', '|', '}'})
      a[(uint8_t)c] |= c_uSingle;
  }
};
constexpr CharClasses_s c_oClasses;

inline bool IsBlank(char c)
{
  return c_oClasses.a[(uint8_t)c] & c_uBlank;
}

inline bool IsDigit(char c)
{
  return c_oClasses.a[(uint8_t)c] & c_uDigit;
}

inline bool IsSingleCharToken(char c)
{
  return c_oClasses.a[(uint8_t)c] & c_uSingle;
}

inline bool IsWordChar(char c)
{
  return c_oClasses.a[(uint8_t)c] & c_uWord;
}

// Digits, a fraction when a digit follows the point, an exponent only when it is complete.
const char *ScanNumber(const char *p)
{
  while (IsDigit(*p))
    ++p;
  if (p[0] == '.' && IsDigit(p[1])) {
    p += 2;
    while (IsDigit(*p))
      ++p;
  }
  if (*p == 'e' || *p == 'E') {
    const char *q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (IsDigit(*q)) {
      while (IsDigit(*q))
        ++q;
      p = q;
    }
  }
  return p;
}

// The end of the quoted string that starts at p, or null when the text ends inside it.
const char *ScanQuoted(const char *p)
{
  for (++p;; ++p) {
    if (*p == 0) return nullptr;
    if (*p == '"') return p + 1;
    if (*p == '\\') {
      if (p[1] == 0) return nullptr;
      ++p;
    }
  }
}

} // namespace

bool OzmObjStoreToken::IsWord(const char *szWord) const
{
  if (!pStart || !szWord) return false;
  const size_t nLength = strlen(szWord);
  return (size_t)GetLength() == nLength && memcmp(pStart, szWord, nLength) == 0;
}

bool OzmObjStoreToken::CopyText(char *pBuffer, int64_t nCapacity, bool isUnquote) const
{
  if (!pBuffer || nCapacity <= 0) return false;
  const int64_t nLength = GetLength();
  // Only a token's first character can be a quote or a backslash: the others are copied as they stand.
  if (!isUnquote || nLength == 0 || (*pStart != '"' && *pStart != '\\')) {
    const int64_t nCopy = nLength < nCapacity - 1 ? nLength : nCapacity - 1;
    if (nCopy > 0) memcpy(pBuffer, pStart, (size_t)nCopy);
    pBuffer[nCopy] = 0;
    return nCopy == nLength;
  }
  int64_t nOut = 0;
  for (const char *p = pStart; p && p < pEnd; ++p) {
    char c = *p;
    if (isUnquote) {
      if (c == '"') continue;
      if (c == '\\' && p + 1 < pEnd) c = *++p;
    }
    if (nOut == nCapacity - 1) {
      pBuffer[nOut] = 0;
      return false;
    }
    pBuffer[nOut++] = c;
  }
  pBuffer[nOut] = 0;
  return true;
}

bool OzmObjStore_NextToken(OzmObjStoreToken *pToken, const char **ppCursor)
{
  const char *p = ppCursor ? *ppCursor : nullptr;
  if (!p || !*p) {
    if (pToken) *pToken = OzmObjStoreToken();
    return false;
  }
  while (IsBlank(*p))
    ++p;
  const char c = *p;
  const char *pEnd = p + 1;
  if (c == 0) {
    pEnd = nullptr;
  } else if (IsSingleCharToken(c)) {
    // one character
  } else if (c == '"') {
    pEnd = ScanQuoted(p);
  } else if (c == '-' && p[1] == '>') {
    pEnd = p + 2;
  } else if (c == '+' || c == '-') {
    if (IsDigit(p[1])) pEnd = ScanNumber(p + 1);
  } else if (IsDigit(c)) {
    pEnd = ScanNumber(p);
  } else if (c == ':') {
    if (p[1] == ':') pEnd = p + 2;
  } else {
    while (IsWordChar(*pEnd))
      ++pEnd;
  }
  if (!pEnd) {
    // Nothing to read, or a quoted string the text ends in: the cursor stays.
    if (pToken) *pToken = OzmObjStoreToken();
    return false;
  }
  if (pToken) {
    pToken->pStart = p;
    pToken->pEnd = pEnd;
  }
  *ppCursor = pEnd;
  return true;
}

bool OzmObjStore_NextTokenIsChar(OzmObjStoreToken *pToken, const char **ppCursor, char c)
{
  OzmObjStoreToken oToken;
  const bool isFound = OzmObjStore_NextToken(&oToken, ppCursor);
  if (pToken) *pToken = oToken;
  return isFound && oToken.IsChar(c);
}

bool OzmObjStore_NextTokenIs(OzmObjStoreToken *pToken, const char **ppCursor, const char *szWord)
{
  OzmObjStoreToken oToken;
  const bool isFound = OzmObjStore_NextToken(&oToken, ppCursor);
  if (pToken) *pToken = oToken;
  return isFound && oToken.IsWord(szWord);
}

void OzmObjStore_SkipStatement(const char **ppCursor)
{
  int64_t nDepth = 0;
  OzmObjStoreToken oToken;
  for (;;) {
    if (!OzmObjStore_NextToken(&oToken, ppCursor)) return;
    if (oToken.GetLength() != 1) continue;
    switch (*oToken.pStart) {
    case '{':
      ++nDepth;
      break;
    case ';':
      if (nDepth == 0) return;
      break;
    case '}':
      if (nDepth == 0) {
        *ppCursor = oToken.pStart; // the enclosing block's own brace
        return;
      }
      if (--nDepth == 0) return;
      break;
    default:
      break;
    }
  }
}

void OzmObjStore_SkipBlock(const char **ppCursor)
{
  int64_t nDepth = 1;
  OzmObjStoreToken oToken;
  while (nDepth > 0 && OzmObjStore_NextToken(&oToken, ppCursor))
    if (oToken.IsChar('{'))
      ++nDepth;
    else if (oToken.IsChar('}'))
      --nDepth;
}

void OzmObjStore_ReadHeaderWords(OzmObjStoreHeader_s *pHeader, const char **ppCursor)
{
  if (!pHeader || !ppCursor || !*ppCursor) return;
  enum State_e
  {
    eBetween,
    eSlash,
    eLineComment,
    eBlockComment,
    eBlockStar,
  };
  const char *p = *ppCursor;
  const char *pResume = p;
  State_e eState = eBetween;
  for (;;) {
    const char c = *p;
    switch (eState) {
    case eBetween:
      if (c == ' ' || c == '\t' || c == '\n') {
        ++p;
        continue;
      }
      if (c == '/') {
        eState = eSlash;
        ++p;
        continue;
      }
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        const char *pWord = p;
        while ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z'))
          ++p;
        if (*p != ' ' && *p != '\t' && *p != '\n' && *p != 0) goto done;
        const size_t nLength = (size_t)(p - pWord);
        if (nLength == 13 && memcmp(pWord, "NONCOMPATIBLE", 13) == 0)
          pHeader->isNonCompatible = true;
        else if (nLength == 6 && memcmp(pWord, "BINARY", 6) == 0)
          pHeader->isBinary = true;
        else
          goto done;
        pResume = p;
        continue;
      }
      goto done; // the end, a carriage return or anything else
    case eSlash:
      if (c == '/')
        eState = eLineComment;
      else if (c == '*')
        eState = eBlockComment;
      else
        goto done;
      ++p;
      continue;
    case eLineComment:
      if (c == 0) goto done;
      if (c == '\n') eState = eBetween;
      ++p;
      continue;
    case eBlockComment:
      if (c == 0) goto done;
      if (c == '*') eState = eBlockStar;
      ++p;
      continue;
    case eBlockStar:
      // A star followed by anything but a slash, a second star included, is part of the comment.
      if (c == 0) goto done;
      eState = c == '/' ? eBetween : eBlockComment;
      ++p;
      continue;
    }
  }
done:
  *ppCursor = pResume;
}

int64_t OzmObjStore_CopyNextToken(char *pBuffer, const char **ppCursor, int64_t nCapacity)
{
  if (pBuffer && nCapacity > 0) pBuffer[0] = 0;
  OzmObjStoreToken oToken;
  if (!OzmObjStore_NextToken(&oToken, ppCursor)) return -1;
  oToken.CopyText(pBuffer, nCapacity, false);
  return oToken.GetLength();
}

void OzmObjStore_StripQuotes(char *szText)
{
  if (!szText) return;
  const size_t nLength = strlen(szText);
  if (nLength < 2 || szText[0] != '"' || szText[nLength - 1] != '"') return;
  memmove(szText, szText + 1, nLength - 2);
  szText[nLength - 2] = 0;
}

void OzmString_AppendQuoted(OzmString_c *pOut, const char *pText, int64_t nLength)
{
  if (!pOut) return;
  pOut->Add("\"", 1);
  const char *pRun = pText;
  const char *pTextEnd = pText ? pText + nLength : nullptr;
  for (const char *p = pText; p && p < pTextEnd; ++p) {
    if (*p != '"' && *p != '\\') continue;
    if (p > pRun) pOut->Add(pRun, (int)(p - pRun));
    pOut->Add("\\", 1);
    pRun = p; // the escaped character starts the next run
  }
  if (pRun && pTextEnd > pRun) pOut->Add(pRun, (int)(pTextEnd - pRun));
  pOut->Add("\"", 1);
}

void OzmString_AppendUnquoted(OzmString_c *pOut, const char *pText, int64_t nLength)
{
  if (!pOut || !pText || nLength <= 0) return;
  const char *pTextEnd = pText + nLength;
  const char *p = pText + 1; // behind the opening quote
  const char *pRun = p;
  for (; p < pTextEnd && *p != '"'; ++p) {
    if (*p != '\\') continue;
    if (p > pRun) pOut->Add(pRun, (int)(p - pRun));
    if (p + 1 >= pTextEnd) return; // a backslash at the very end ends the copy
    pRun = ++p;                    // the character after it is taken as it is
  }
  if (p > pRun) pOut->Add(pRun, (int)(p - pRun));
}

void OzmString_AppendToken(OzmString_c *pOut, const OzmObjStoreToken &rToken, bool isUnquote)
{
  if (!pOut || rToken.GetLength() <= 0) return;
  if (isUnquote && rToken.IsQuoted())
    OzmString_AppendUnquoted(pOut, rToken.pStart, rToken.GetLength());
  else
    pOut->Add(rToken.pStart, (int)rToken.GetLength());
}

void OzmString_ReadLine(OzmString_c *pLine, const char **ppCursor)
{
  if (!ppCursor || !*ppCursor) {
    if (pLine) pLine->Clear();
    return;
  }
  const char *p = *ppCursor;
  const char *pStart = p;
  while (*p != 0 && *p != '\r' && *p != '\n')
    ++p;
  if (pLine) {
    if (p > pStart)
      pLine->Assign(pStart, (int)(p - pStart));
    else
      pLine->Clear();
  }
  if (*p == '\r') {
    ++p;
    if (*p == '\n') {
      ++p;
      if (*p == '\n') {
        ++p;
        if (*p == '\r') ++p;
      }
    }
  } else if (*p == '\n') {
    ++p;
    if (*p == '\r') ++p;
  }
  *ppCursor = p;
}
