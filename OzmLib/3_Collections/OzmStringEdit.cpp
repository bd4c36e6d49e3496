// OzmString_c: searching, replacing, cutting, collapsing, splitting and path operations. Every write goes
// through the string's own write access, which copies a shared block first, and ends with its unlock,
// which drops the UTF-16 copy.

#include "3_Collections/OzmString.h"

#include <cstring>

#include "1_AtomicTypes/OzmASCII.h"
#include "2_Misc/OzmRegExp.h"
#include "2_OzmVFS/OzmInlineString128.h"

namespace {

constexpr int kMaxTokens = 1024;

inline bool IsAlphaNumeric(char c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

inline bool IsWhitespace(char c)
{
  return (signed char)c < 32;
}

inline bool IsSameCharacter(char a, char b, bool isIgnoreCase)
{
  return isIgnoreCase ? OzmASCII_ToUpperChar(a) == OzmASCII_ToUpperChar(b) : a == b;
}

// Two spans equal once their whitespace bytes are left out.
bool IsEqualWithoutWhitespace(const char *pA, int64_t nA, const char *pB, int64_t nB)
{
  int64_t i = 0, j = 0;
  for (;;) {
    while (i < nA && IsWhitespace(pA[i]))
      ++i;
    while (j < nB && IsWhitespace(pB[j]))
      ++j;
    if (i == nA || j == nB) return i == nA && j == nB;
    if (pA[i++] != pB[j++]) return false;
  }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Splitting

bool OzmString_c::NextPart(const char *pText, int64_t nLength, int nMax, char cSeparator, int &rIndex,
                           int64_t &rNext, int64_t &rStart, int64_t &rEnd)
{
  if (rNext < 0 || rIndex >= nMax) return false;
  int64_t nEnd = rNext;
  if (rIndex == nMax - 1) {
    nEnd = nLength; // the last part keeps the rest, separators included
  } else {
    const void *pSeparator = memchr(pText + rNext, cSeparator, nLength - rNext);
    nEnd = pSeparator ? (const char *)pSeparator - pText : nLength;
  }
  rStart = rNext;
  rEnd = nEnd;
  rNext = nEnd < nLength ? nEnd + 1 : -1;
  ++rIndex;
  return true;
}

int OzmString_c::Split(OzmString_c *pParts, int nMax, char cSeparator) const
{
  if (!pParts || nMax <= 0) return 0;
  OzmString_c oSource(*this); // the parts may include this string
  for (int i = 0; i < nMax; ++i)
    pParts[i].Clear();
  const char *pText = oSource.GetNonNullBuffer();
  int nIndex = 0, nCount = 0;
  int64_t nNext = 0, nStart, nEnd;
  while (NextPart(pText, oSource.GetSize(), nMax, cSeparator, nIndex, nNext, nStart, nEnd)) {
    pParts[nIndex - 1].AssignSubstring(oSource, (int)nStart, (int)nEnd);
    nCount = nIndex;
    if (nNext < 0 && nStart == nEnd) --nCount; // a last part that stayed empty
  }
  return nCount;
}

int OzmString_c::ReadToken(int nStart, OzmString_c &rOut, char cSeparator, char cSkip) const
{
  OzmString_c oSource(*this); // rOut may be this string
  const char *pText = oSource.GetNonNullBuffer();
  int64_t nSize = oSource.GetSize();
  if (nStart < 0) nStart = 0;
  if (nStart >= nSize) {
    rOut.Clear();
    return (int)nSize;
  }
  int64_t nBegin = nStart;
  if (cSkip)
    while (nBegin < nSize && pText[nBegin] == cSkip)
      ++nBegin;
  const void *pSeparator = memchr(pText + nStart, cSeparator, nSize - nStart);
  int64_t nEnd = pSeparator ? (const char *)pSeparator - pText : nSize;
  if (nBegin >= nEnd)
    rOut.Clear();
  else
    rOut.Assign(pText + nBegin, (int)(nEnd - nBegin));
  if (pSeparator) return (int)nEnd;
  return (int)(rOut.IsEmpty() ? nSize : nSize - 1);
}

// ---------------------------------------------------------------------------------------------------
// Searching

bool OzmString_c::Find(int *pPosition, const char *szText, bool isIgnoreCase) const
{
  if (!m_pData || !szText) return false;
  const char *pText = GetNonNullBuffer();
  const char *pFound = OzmASCII_Find(pText, szText, isIgnoreCase);
  if (!pFound) return false;
  if (pPosition) *pPosition = (int)(pFound - pText);
  return true;
}

bool OzmString_c::Contains(const OzmString_c &rText, bool isIgnoreCase) const
{
  return Find(nullptr, rText.GetNonNullBuffer(), isIgnoreCase);
}

bool OzmString_c::Contains(const char *szText, bool isIgnoreCase) const
{
  return Find(nullptr, szText, isIgnoreCase);
}

bool OzmString_c::ContainsAnyToken(const OzmString_c &rList, bool isIgnoreCase, char cSeparator) const
{
  const char *pList = rList.GetNonNullBuffer();
  int nIndex = 0;
  int64_t nNext = 0, nStart, nEnd;
  while (NextPart(pList, rList.GetSize(), kMaxTokens, cSeparator, nIndex, nNext, nStart, nEnd)) {
    if (nStart == nEnd) continue;
    OzmString_c oToken(pList + nStart, (int)(nEnd - nStart));
    if (Contains(oToken, isIgnoreCase)) return true;
  }
  return false;
}

bool OzmString_c::HasCommonToken(const OzmString_c &rA, const OzmString_c &rB, bool isIgnoreCase,
                                 char cSeparator)
{
  OzmString_c oA(rA), oB(rB);
  if (isIgnoreCase) {
    oA.ToUpper();
    oB.ToUpper();
  }
  const char *pA = oA.GetNonNullBuffer(), *pB = oB.GetNonNullBuffer();
  int nIndexA = 0;
  int64_t nNextA = 0, nStartA, nEndA;
  while (NextPart(pA, oA.GetSize(), kMaxTokens, cSeparator, nIndexA, nNextA, nStartA, nEndA)) {
    if (nNextA < 0 && nStartA == nEndA) break; // a last part that stayed empty is no token
    int nIndexB = 0;
    int64_t nNextB = 0, nStartB, nEndB;
    while (NextPart(pB, oB.GetSize(), kMaxTokens, cSeparator, nIndexB, nNextB, nStartB, nEndB)) {
      if (nNextB < 0 && nStartB == nEndB) break;
      if (IsEqualWithoutWhitespace(pA + nStartA, nEndA - nStartA, pB + nStartB, nEndB - nStartB)) return true;
    }
  }
  return false;
}

int OzmString_c::FindCharacter(int nStart, char c) const
{
  int64_t nSize = GetSize();
  if (nStart < 0) nStart = 0;
  if (nStart >= nSize) return (int)nSize;
  const char *pText = GetNonNullBuffer();
  const void *pFound = memchr(pText + nStart, c, nSize - nStart);
  return (int)(pFound ? (const char *)pFound - pText : nSize);
}

int OzmString_c::FindSubstring(int nStart, const char *szPattern) const
{
  int64_t nSize = GetSize();
  if (nStart < 0) nStart = 0;
  if (!szPattern || nStart > nSize) return (int)nSize;
  const char *pText = GetNonNullBuffer();
  const char *pFound = OzmASCII_Find(pText + nStart, szPattern, 0);
  return (int)(pFound ? pFound - pText : nSize);
}

const char *OzmString_c::FindLastCharacter(char c, char cStop) const
{
  const char *pText = GetNonNullBuffer();
  for (int64_t i = GetSize() - 1; i >= 0; --i) {
    if (pText[i] == c) return pText + i;
    if (pText[i] == cStop) return nullptr;
  }
  return nullptr;
}

int64_t OzmString_c::FindLast(const char *szText, bool isIgnoreCase) const
{
  if (!szText || !*szText || IsEmpty()) return -1;
  const char *pText = GetNonNullBuffer();
  int64_t nLast = -1;
  // Occurrences may overlap: the next search starts one byte behind the previous find.
  for (const char *p = pText; (p = OzmASCII_Find(p, szText, isIgnoreCase)) != nullptr; ++p)
    nLast = p - pText;
  return nLast;
}

// ---------------------------------------------------------------------------------------------------
// Replacing

int OzmString_c::Replace(char cFrom, char cTo)
{
  int nCount = CountCharacter(cFrom);
  if (nCount == 0 || cFrom == cTo) return nCount;
  char *pBuffer = LockBuffer("OzmString_c::Replace");
  for (int64_t i = 0, n = GetSize(); i < n; ++i)
    if (pBuffer[i] == cFrom) pBuffer[i] = cTo;
  UnlockBuffer();
  return nCount;
}

int OzmString_c::Replace(const char *pFind, int nFindLength, const char *pWith, int nWithLength)
{
  int64_t nSize = GetSize();
  if (!pFind || nFindLength <= 0 || nFindLength > nSize) return 0;
  if (!pWith || nWithLength < 0) nWithLength = 0;
  const char *pText = GetNonNullBuffer();
  const char cFirst = pFind[0];
  int nCount = 0;
  for (int64_t i = 0; i + nFindLength <= nSize;) {
    const char *pCandidate = (const char *)memchr(pText + i, cFirst, nSize - nFindLength + 1 - i);
    if (!pCandidate) break;
    i = pCandidate - pText;
    if (memcmp(pCandidate, pFind, nFindLength) == 0) {
      ++nCount;
      i += nFindLength;
    } else {
      ++i;
    }
  }
  if (nCount == 0) return 0;
  int64_t nNewSize = nSize + (int64_t)nCount * (nWithLength - nFindLength);
  if (nNewSize <= 0) {
    Clear();
    return nCount;
  }
  // The old block (maybe holding pFind or pWith) lives until the new text is complete.
  OzmBLOBData_c *pOld = DetachData();
  NewBlock(GetAllocationSizeFor(nNewSize + 2));
  char *pOut = (char *)m_pData->LockBuffer();
  int64_t nOut = 0, nCopied = 0;
  for (int64_t i = 0, nLeft = nCount; nLeft > 0;) {
    const char *pCandidate = (const char *)memchr(pText + i, cFirst, nSize - nFindLength + 1 - i);
    i = pCandidate - pText;
    if (memcmp(pCandidate, pFind, nFindLength) != 0) {
      ++i;
      continue;
    }
    memcpy(pOut + nOut, pText + nCopied, i - nCopied);
    nOut += i - nCopied;
    memcpy(pOut + nOut, pWith, nWithLength);
    nOut += nWithLength;
    i += nFindLength;
    nCopied = i;
    --nLeft;
  }
  memcpy(pOut + nOut, pText + nCopied, nSize - nCopied);
  nOut += nSize - nCopied;
  pOut[nOut] = 0;
  m_pData->SetSize(nOut);
  m_pData->UnlockBuffer();
  pOld->Release();
  DropWide();
  return nCount;
}

int OzmString_c::ReplaceText(const char *szFind, const char *szWith)
{
  return Replace(szFind, (int)strlen(szFind), szWith, (int)strlen(szWith));
}

int OzmString_c::ReplaceBetweenMarkers(const OzmString_c &rBegin, const OzmString_c &rEnd,
                                       const OzmString_c &rContent)
{
  int nBegin = 0, nEnd = 0;
  if (!Find(&nBegin, rBegin.GetNonNullBuffer(), false) || !Find(&nEnd, rEnd.GetNonNullBuffer(), false))
    return 0;
  int nSpanStart = nEnd < nBegin ? nEnd : nBegin;
  OzmString_c oSpan;
  oSpan.AssignSubstring(*this, nSpanStart, nEnd + (int)rEnd.GetSize());
  OzmString_c oWith(rBegin);
  oWith.Add(rContent);
  oWith.Add(rEnd);
  return Replace(oSpan.GetNonNullBuffer(), (int)oSpan.GetSize(), oWith.GetNonNullBuffer(),
                 (int)oWith.GetSize());
}

int OzmString_c::ReplaceBetweenMarkers(const char *szBegin, const char *szEnd, const char *szContent)
{
  return ReplaceBetweenMarkers(OzmString_c(szBegin), OzmString_c(szEnd), OzmString_c(szContent));
}

bool OzmString_c::ReplaceRegExp(const char *szPattern, const char *szReplacement, int nFlag)
{
  if (IsEmpty() || !szPattern) return false;
  OzmRegExp::REBase *pChain = OzmRegExp::Compile(szPattern);
  if (!pChain) return false;
  const char *szWith = szReplacement ? szReplacement : "";
  OzmRegExp::RECaptureList lCaptures;
  bool isReplaced = false;
  for (int64_t nSearch = 0; nSearch < GetSize();) {
    const char *pText = GetNonNullBuffer();
    int64_t nSize = GetSize();
    int32_t nLength = 0, nPosition = -1;
    lCaptures.Clear();
    if (!OzmRegExp::SearchCompiled(&nLength, &nPosition, pChain, pText + nSearch, nFlag != 0, &lCaptures))
      break;
    int64_t nMatch = nSearch + nPosition;
    OzmString_c oNew;
    oNew.Add(pText, (int)nMatch);
    int64_t nInserted = oNew.GetSize();
    for (const char *p = szWith; *p; ++p) {
      if (p[0] == '/' && p[1] >= '0' && p[1] <= '9') {
        int32_t nGroup = *++p - '0';
        if (nGroup < lCaptures.GetCount()) {
          const OzmRegExp::RECapture &rGroup = lCaptures[nGroup];
          if (rGroup.nStart >= 0 && rGroup.nStart < rGroup.nEnd && nSearch + rGroup.nEnd <= nSize)
            oNew.Add(pText + nSearch + rGroup.nStart, rGroup.nEnd - rGroup.nStart);
        }
      } else if (p[0] == '\\') {
        if (!p[1]) break;
        oNew.Add(++p, 1);
      } else {
        oNew.Add(p, 1);
      }
    }
    nInserted = oNew.GetSize() - nInserted;
    oNew.Add(pText + nMatch + nLength, (int)(nSize - nMatch - nLength));
    TakeBlockOf(oNew);
    isReplaced = true;
    nSearch = nMatch + nInserted;
    if (nLength == 0) ++nSearch; // an empty match would be found at the same place for ever
  }
  delete pChain;
  return isReplaced;
}

// ---------------------------------------------------------------------------------------------------
// Removing and cutting

void OzmString_c::Remove(char c)
{
  if (CountCharacter(c) == 0) return;
  char *pBuffer = LockBuffer("OzmString_c::Remove");
  int64_t nOut = 0;
  for (int64_t i = 0, n = GetSize(); i < n; ++i)
    if (pBuffer[i] != c) pBuffer[nOut++] = pBuffer[i];
  EndEdit(pBuffer, nOut);
}

void OzmString_c::RemoveWhitespace()
{
  const char *pText = GetNonNullBuffer();
  int64_t nSize = GetSize(), i = 0;
  while (i < nSize && !IsWhitespace(pText[i]))
    ++i;
  if (i == nSize) return;
  char *pBuffer = LockBuffer("OzmString_c::RemoveWhitespace");
  int64_t nOut = i;
  for (; i < nSize; ++i)
    if (!IsWhitespace(pBuffer[i])) pBuffer[nOut++] = pBuffer[i];
  EndEdit(pBuffer, nOut);
}

void OzmString_c::Trim(char cLeading, char cTrailing)
{
  const char *pText = GetNonNullBuffer();
  int64_t nStart = 0, nEnd = GetSize();
  if (cLeading)
    while (nStart < nEnd && pText[nStart] == cLeading)
      ++nStart;
  if (cTrailing)
    while (nEnd > nStart && pText[nEnd - 1] == cTrailing)
      --nEnd;
  KeepRange(nStart, nEnd, "OzmString_c::Trim");
}

// Dropping the run of the first letter while it is lower case drops every leading lower-case letter.
void OzmString_c::RemoveLowerCasePrefix()
{
  const char *pText = GetNonNullBuffer();
  int64_t nStart = 0, nSize = GetSize();
  while (nStart < nSize && pText[nStart] >= 'a' && pText[nStart] <= 'z')
    ++nStart;
  KeepRange(nStart, nSize, "OzmString_c::RemoveLowerCasePrefix");
}

void OzmString_c::TruncateEverythingFromFirst(char c, bool isIgnoreCase)
{
  const char *pText = GetNonNullBuffer();
  for (int64_t i = 0, n = GetSize(); i < n; ++i)
    if (IsSameCharacter(pText[i], c, isIgnoreCase)) {
      TruncateAt(i, "OzmString_c::TruncateEverythingFromFirst");
      return;
    }
}

void OzmString_c::TruncateEverythingFromFirst(const char *szText, bool isIgnoreCase)
{
  if (!szText || !*szText || IsEmpty()) return;
  const char *pText = GetNonNullBuffer();
  if (const char *pFound = OzmASCII_Find(pText, szText, isIgnoreCase))
    TruncateAt(pFound - pText, "OzmString_c::TruncateEverythingFromFirst");
}

void OzmString_c::TruncateEverythingFromLast(char c, bool isIgnoreCase)
{
  const char *pText = GetNonNullBuffer();
  for (int64_t i = GetSize() - 1; i >= 0; --i)
    if (IsSameCharacter(pText[i], c, isIgnoreCase)) {
      TruncateAt(i, "OzmString_c::TruncateEverythingFromLast");
      return;
    }
}

void OzmString_c::TruncateEverythingFromLast(const char *szText, bool isIgnoreCase)
{
  int64_t nLast = FindLast(szText, isIgnoreCase);
  if (nLast >= 0) TruncateAt(nLast, "OzmString_c::TruncateEverythingFromLast");
}

void OzmString_c::TruncateEverythingUpToAndIncludingFirst(char c, bool isIgnoreCase)
{
  const char *pText = GetNonNullBuffer();
  for (int64_t i = 0, n = GetSize(); i < n; ++i)
    if (IsSameCharacter(pText[i], c, isIgnoreCase)) {
      KeepRange(i + 1, n, "OzmString_c::TruncateEverythingUpToAndIncludingFirst");
      return;
    }
}

void OzmString_c::TruncateEverythingUpToAndIncludingFirst(const char *szText, bool isIgnoreCase)
{
  if (!szText || !*szText || IsEmpty()) return;
  const char *pText = GetNonNullBuffer();
  if (const char *pFound = OzmASCII_Find(pText, szText, isIgnoreCase))
    KeepRange(pFound - pText + (int64_t)strlen(szText), GetSize(),
              "OzmString_c::TruncateEverythingUpToAndIncludingFirst");
}

void OzmString_c::TruncateEverythingUpToAndIncludingLast(char c, bool isIgnoreCase)
{
  const char *pText = GetNonNullBuffer();
  int64_t nSize = GetSize();
  for (int64_t i = nSize - 1; i >= 0; --i)
    if (IsSameCharacter(pText[i], c, isIgnoreCase)) {
      KeepRange(i + 1, nSize, "OzmString_c::TruncateEverythingUpToAndIncludingLast");
      return;
    }
}

void OzmString_c::TruncateEverythingUpToAndIncludingLast(const char *szText, bool isIgnoreCase)
{
  int64_t nLast = FindLast(szText, isIgnoreCase);
  if (nLast >= 0)
    KeepRange(nLast + (int64_t)strlen(szText), GetSize(),
              "OzmString_c::TruncateEverythingUpToAndIncludingLast");
}

void OzmString_c::LimitLength(int nLength)
{
  int64_t nSize = GetSize();
  if (nSize < nLength) return;
  const char *pText = GetNonNullBuffer();
  int64_t nCut = 0;
  for (int64_t i = (nLength > 3 ? nLength - 3 : 0) - 1; i >= 0; --i)
    if (!IsAlphaNumeric(pText[i])) {
      nCut = i;
      break;
    }
  OzmString_c oShort;
  oShort.Add(pText, (int)nCut);
  oShort.Add("...", 3);
  TakeBlockOf(oShort);
}

void OzmString_c::EnsureTrailingCharacter(char c)
{
  const char *pText = GetNonNullBuffer();
  int64_t nEnd = GetSize();
  while (nEnd > 0 && pText[nEnd - 1] == ' ')
    --nEnd;
  TruncateAt(nEnd, "OzmString_c::EnsureTrailingCharacter");
  if (nEnd > 0 && GetNonNullBuffer()[nEnd - 1] != c) Add(&c, 1);
}

void OzmString_c::ExtractFirstLine(OzmString_c &rLine)
{
  OzmString_c oSource(*this); // rLine may be this string
  const char *pText = oSource.GetNonNullBuffer();
  int64_t nSize = oSource.GetSize(), nLineEnd = 0;
  while (nLineEnd < nSize && pText[nLineEnd] != '\n' && pText[nLineEnd] != '\r')
    ++nLineEnd;
  int64_t nRest = nLineEnd;
  while (nRest < nSize && (pText[nRest] == '\n' || pText[nRest] == '\r'))
    ++nRest;
  AssignSubstring(oSource, (int)nRest, (int)nSize); // empty without a line break
  rLine.AssignSubstring(oSource, 0, (int)nLineEnd);
}

char OzmString_c::AssignUpToClosingParenthesis(const char *szText)
{
  Clear();
  if (!szText) return 0;
  int nDepth = 1;
  const char *p = szText;
  for (; *p; ++p) {
    if (*p == '(') ++nDepth;
    if (*p == ')' && --nDepth == 0) break;
  }
  AssignRange(szText, p);
  return *p;
}

void OzmString_c::RemoveComments()
{
  if (IsEmpty()) return;
  char *pBuffer = LockBuffer("OzmString_c::RemoveComments");
  OzmText_StripComments(pBuffer);
  EndEdit(pBuffer, (int64_t)strnlen(pBuffer, GetSize()));
}

// ---------------------------------------------------------------------------------------------------
// Collapsing and layout

void OzmString_c::CollapseDotsAndSpaces()
{
  static const char s_szEllipsis[] = "\x7C\xA7\x7C\xA7"; // keeps "..." out of the collapsing
  if (IsEmpty()) return;
  ReplaceText("...", s_szEllipsis);
  for (int64_t nBefore = -1; nBefore != GetSize();) {
    nBefore = GetSize();
    ReplaceText("..", ".");
    ReplaceText(". .", ".");
    ReplaceText(".  .", ".");
    ReplaceText("  ", " ");
  }
  ReplaceText(s_szEllipsis, "...");
  TrimRight(' ');
}

void OzmString_c::CollapseSpaces()
{
  if (IsEmpty()) return;
  for (int64_t nBefore = -1; nBefore != GetSize();) {
    nBefore = GetSize();
    ReplaceText("    ", " ");
    ReplaceText("  ", " ");
  }
  TrimRight(' ');
}

void OzmString_c::RemoveBlanksBeforeLineBreaks()
{
  if (IsEmpty()) return;
  for (int64_t nBefore = -1; nBefore != GetSize();) {
    nBefore = GetSize();
    ReplaceText("          \n", "\n");
    ReplaceText("\t\t\t\t\t\t\t\t\t\t\n", "\n");
  }
  for (int64_t nBefore = -1; nBefore != GetSize();) {
    nBefore = GetSize();
    ReplaceText(" \n", "\n");
    ReplaceText("\t\n", "\n");
  }
}

void OzmString_c::WordWrap(int nWidth)
{
  if (IsEmpty()) return;
  OzmString_c oSource(*this), oOut;
  const char *pText = oSource.GetNonNullBuffer();
  int64_t nSize = oSource.GetSize(), nLine = 0;
  bool isFirst = true;
  for (int64_t i = 0; i < nSize;) {
    while (i < nSize && pText[i] == ' ')
      ++i;
    int64_t nWord = i;
    while (i < nSize && pText[i] != ' ')
      ++i;
    if (i == nWord) break;
    if (nLine + (i - nWord) > nWidth) {
      oOut.Add("\n", 1);
      nLine = 0;
    } else if (!isFirst) {
      oOut.Add(" ", 1);
      ++nLine;
    }
    oOut.Add(pText + nWord, (int)(i - nWord));
    nLine += i - nWord;
    isFirst = false;
  }
  TakeBlockOf(oOut);
}

void OzmString_c::Reverse()
{
  int64_t nSize = GetSize();
  if (nSize < 2) return;
  char *pBuffer = LockBuffer("OzmString_c::Reverse");
  for (int64_t i = 0, j = nSize - 1; i < j; ++i, --j) {
    char c = pBuffer[i];
    pBuffer[i] = pBuffer[j];
    pBuffer[j] = c;
  }
  UnlockBuffer();
}

void OzmString_c::ToUpper()
{
  if (IsEmpty()) return;
  OzmASCII_ToUpper(LockBuffer("OzmString_c::ToUpper"));
  UnlockBuffer();
}

void OzmString_c::ToLower()
{
  if (IsEmpty()) return;
  OzmASCII_ToLower(LockBuffer("OzmString_c::ToLower"));
  UnlockBuffer();
}

// ---------------------------------------------------------------------------------------------------
// Paths

void OzmString_c::ConvertBackslashes()
{
  Replace('\\', '/');
}

void OzmString_c::GetDirectory(OzmString_c &rOut, const OzmString_c &rPath)
{
  OzmString_c oPath(rPath);
  oPath.Replace('\\', '/');
  const char *pSlash = oPath.FindLastCharacter('/', 0);
  oPath.TruncateAt(pSlash ? pSlash - oPath.GetNonNullBuffer() : 0, "OzmString_c::GetDirectory");
  rOut = oPath;
}

void OzmString_c::GetFileName(OzmString_c &rOut, const OzmString_c &rPath)
{
  OzmString_c oName(rPath);
  oName.TruncateEverythingUpToAndIncludingLast('/');
  oName.TruncateEverythingUpToAndIncludingLast('\\');
  rOut = oName;
}

void OzmString_c::GetFileNameWithoutExtension(OzmString_c &rOut, const OzmString_c &rPath)
{
  OzmString_c oName;
  GetFileName(oName, rPath);
  oName.TruncateEverythingFromLast('.');
  rOut = oName;
}

void OzmString_c::RemoveExtension()
{
  const char *pText = GetNonNullBuffer();
  for (int64_t i = GetSize() - 1; i >= 0; --i) {
    if (pText[i] == '/' || pText[i] == '\\') return;
    if (pText[i] == '.') {
      TruncateAt(i, "OzmString_c::RemoveExtension");
      return;
    }
  }
}
