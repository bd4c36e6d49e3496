// Compiler and matcher of the engine's patterns. Matching walks runs of single-character elements in
// a loop and recurses only at repetitions, whose number a pattern may not exceed. Once a match gets
// expensive, the result of each repetition at each text position is remembered (it depends on nothing
// else while no groups are recorded), which keeps patterns like a*a*a*...b polynomial; a step budget
// ends whatever is still too slow, and a repetition whose element stops consuming ends at once.
#include "2_Misc/OzmRegExp.h"

#include <climits>
#include <cstring>

#include "2_Misc/OzmMem.h"

namespace OzmRegExp {

namespace {

constexpr int64_t kMaxMemoEntries = 1 << 20;
constexpr int32_t kMemoUnknown = -2;

inline char ToUpper(char c)
{
  return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c;
}

// A chain under construction. The last element can be taken out again for a quantifier.
class ChainBuilder
{
public:
  ~ChainBuilder() { delete m_pHead; }

  void Append(REBase *pElement)
  {
    *m_ppTailLink = pElement;
    m_ppLastLink = m_ppTailLink;
    m_ppTailLink = &pElement->pNext;
  }
  bool IsEmpty() const { return !m_pHead; }
  REBase *Last() const { return m_ppLastLink ? *m_ppLastLink : nullptr; }
  // Wraps the last element in a repetition; false when there is none or there are too many.
  bool RepeatLast(int32_t nMin, int32_t nMax)
  {
    if (!m_ppLastLink || ++m_nRepetitions > kMaxRepetitions) return false;
    REBase *pLast = *m_ppLastLink; // its next link is null: it is the last one
    auto *pRepeat = new RESubExpression(pLast, nMin, nMax, m_nRepetitions - 1);
    *m_ppLastLink = pRepeat;
    m_ppTailLink = &pRepeat->pNext;
    return true;
  }
  REBase *Release()
  {
    REBase *p = m_pHead;
    m_pHead = nullptr;
    return p;
  }

private:
  REBase *m_pHead = nullptr;
  REBase **m_ppTailLink = &m_pHead;
  REBase **m_ppLastLink = nullptr;
  int m_nRepetitions = 0;
};

RECharClass *MakeClass(bool isPositive, const char *szSet)
{
  auto *pClass = new RECharClass(isPositive);
  for (; *szSet; ++szSet)
    pClass->Add((unsigned char)*szSet);
  return pClass;
}

RECharClass *MakeRangeClass(const char *szRanges) // pairs of first and last character
{
  auto *pClass = new RECharClass(true);
  for (; szRanges[0] && szRanges[1]; szRanges += 2)
    for (int c = (unsigned char)szRanges[0]; c <= (unsigned char)szRanges[1]; ++c)
      pClass->Add((unsigned char)c);
  return pClass;
}

// One character of a class, with its escapes; -1 at the end of the pattern.
int ReadClassChar(const char *&p)
{
  char c = *p;
  if (!c) return -1;
  ++p;
  if (c != '\\') return (unsigned char)c;
  c = *p;
  if (!c) return -1; // a lone backslash at the end
  ++p;
  switch (c) {
  case 'n':
    return '\n';
  case 'r':
    return '\r';
  case 't':
    return '\t';
  default:
    return (unsigned char)c;
  }
}

// Reads a class after its "["; null for an invalid one (unterminated, bad range).
RECharClass *ParseClass(const char *&p)
{
  const bool isNegated = *p == '^';
  if (isNegated) ++p;
  auto *pClass = new RECharClass(!isNegated);
  int nPrevious = -1;
  for (;;) {
    if (*p == ']') {
      ++p;
      return pClass;
    }
    if (*p == '-') {
      ++p;
      const int nLast = *p == ']' ? -1 : ReadClassChar(p);
      if (nPrevious < 0 || nLast < 0 || nLast < nPrevious) {
        delete pClass;
        return nullptr;
      }
      for (int c = nPrevious + 1; c <= nLast; ++c)
        pClass->Add((unsigned char)c);
      nPrevious = nLast;
      continue;
    }
    const int c = ReadClassChar(p);
    if (c < 0) {
      delete pClass;
      return nullptr;
    }
    pClass->Add((unsigned char)c);
    nPrevious = c;
  }
}

void RecordCapture(REState &oState, int32_t nGroup, bool isEnd, const char *p)
{
  if (!oState.pCaptures) return;
  RECapture &rCapture = oState.pCaptures->At(nGroup);
  (isEnd ? rCapture.nEnd : rCapture.nStart) = (int32_t)(p - oState.pTextStart);
}

int32_t MatchChain(REState &oState, REBase *pElement, const char *p);

int32_t CountRepetitions(const REBase *p)
{
  int32_t n = 0;
  for (; p; p = p->pNext)
    if (p->eKind == kRESubExpression) {
      const auto *pRepeat = static_cast<const RESubExpression *>(p);
      const int32_t nInner = CountRepetitions(pRepeat->pElement);
      n = pRepeat->nIndex + 1 > n ? pRepeat->nIndex + 1 : n;
      n = nInner > n ? nInner : n;
    }
  return n;
}

// The remembered result of a repetition at p, or null when results are not remembered (yet).
int32_t *MemoSlot(REState &oState, const RESubExpression *pRepeat, const char *p)
{
  if (!oState.pMemo && !oState.isMemoTried &&
      oState.nStepsGiven - oState.nStepsLeft >= oState.nMemoAfterSteps) {
    oState.isMemoTried = true;
    const int64_t nColumns = oState.pTextEnd - oState.pTextStart + 1;
    const int64_t nEntries = (int64_t)CountRepetitions(oState.pChain) * nColumns;
    if (nEntries > 0 && nEntries <= kMaxMemoEntries) {
      oState.pMemo = static_cast<int32_t *>(OzmMem_MallocFn(sizeof(int32_t) * (size_t)nEntries));
      for (int64_t i = 0; i < nEntries; ++i)
        oState.pMemo[i] = kMemoUnknown;
    }
  }
  if (!oState.pMemo || pRepeat->nIndex < 0) return nullptr;
  const int64_t nColumns = oState.pTextEnd - oState.pTextStart + 1;
  return oState.pMemo + pRepeat->nIndex * nColumns + (p - oState.pTextStart);
}

// Greedy repetition followed by the rest of the chain: the longest total over all allowed counts.
// The rest is tried without recording groups; when groups are recorded, the rest is matched once more
// at the last count whose rest matched. Every successful run of the rest writes the same groups, so
// that last run decides them.
int32_t MatchRepetition(REState &oState, RESubExpression *pRepeat, const char *p)
{
  RECaptureList *pCaptures = oState.pCaptures;
  int32_t *pMemo = pCaptures ? nullptr : MemoSlot(oState, pRepeat, p);
  if (pMemo && *pMemo != kMemoUnknown) return *pMemo;

  REBase *pRest = pRepeat->pNext;
  const int64_t nLongestPossible = oState.pTextEnd - p;
  int32_t nBest = -1, nConsumed = 0, k = 0, nLastRestAt = -1;
  bool isStalled = false;
  for (;;) {
    if (k >= pRepeat->nMin) {
      int32_t nRest = 0;
      if (pRest) {
        oState.pCaptures = nullptr;
        nRest = MatchChain(oState, pRest, p + nConsumed);
        oState.pCaptures = pCaptures;
        if (oState.isAborted) return -1;
      }
      if (nRest >= 0) {
        nLastRestAt = nConsumed;
        if (nConsumed + nRest > nBest) nBest = nConsumed + nRest;
      }
      if (nBest == nLongestPossible && !pCaptures) break; // no count can give more
    }
    if (isStalled || k == pRepeat->nMax) break;
    const int32_t nElement = MatchChain(oState, pRepeat->pElement, p + nConsumed);
    if (oState.isAborted) return -1;
    if (nElement < 0) break;
    ++k;
    // Every further match of the element would be the same empty one here (k now covers any
    // minimum): one more try of the rest covers all counts, and the loop ends instead of spinning.
    if (nElement == 0) isStalled = true;
    nConsumed += nElement;
  }
  if (pCaptures && pRest && nLastRestAt >= 0) {
    MatchChain(oState, pRest, p + nLastRestAt);
    if (oState.isAborted) return -1;
  }
  if (pMemo) *pMemo = nBest;
  return nBest;
}

// Length matched by the chain from p, or -1.
int32_t MatchChain(REState &oState, REBase *pElement, const char *p)
{
  const char *pStart = p;
  for (; pElement; pElement = pElement->pNext) {
    if (--oState.nStepsLeft < 0) {
      oState.isAborted = true;
      return -1;
    }
    switch (pElement->eKind) {
    case kREChar: {
      const char c = *p, cPattern = static_cast<REChar *>(pElement)->c;
      if (!c || (c != cPattern && !(oState.isIgnoreCase && ToUpper(c) == ToUpper(cPattern)))) return -1;
      ++p;
      break;
    }
    case kREAnyChar:
      if (!*p) return -1;
      ++p;
      break;
    case kRECharClass: {
      const auto *pClass = static_cast<RECharClass *>(pElement);
      const unsigned char c = (unsigned char)*p;
      if (!c || pClass->Contains(c) != pClass->isPositive) return -1;
      ++p;
      break;
    }
    case kRESubBegin:
      RecordCapture(oState, static_cast<RESubBegin *>(pElement)->nGroup, false, p);
      break;
    case kRESubEnd:
      RecordCapture(oState, static_cast<RESubEnd *>(pElement)->nGroup, true, p);
      break;
    case kRESubExpression: {
      const int32_t nRest = MatchRepetition(oState, static_cast<RESubExpression *>(pElement), p);
      return nRest < 0 ? -1 : (int32_t)(p - pStart) + nRest;
    }
    }
  }
  return (int32_t)(p - pStart);
}

bool Prepare(REState &oState, REBase *pChain, const char *szText)
{
  const size_t nLength = strlen(szText);
  if (nLength > INT32_MAX) return false; // lengths and positions are 32-bit
  oState.pTextStart = szText;
  oState.pTextEnd = szText + nLength;
  oState.pChain = pChain;
  oState.nStepsGiven = oState.nStepsLeft = kMaxMatchSteps + kStepsPerCharacter * (int64_t)nLength;
  return true;
}

} // namespace

REState::~REState()
{
  OzmMem_FreeFn(pMemo);
}

RECaptureList::~RECaptureList()
{
  OzmMem_FreeFn(m_pItems);
}

RECapture &RECaptureList::At(int32_t nGroup)
{
  if (nGroup >= m_nCapacity) {
    const int32_t nCapacity = nGroup + 1 > m_nCapacity * 2 ? nGroup + 1 : m_nCapacity * 2;
    m_pItems = static_cast<RECapture *>(OzmMem_ReAllocFn(m_pItems, sizeof(RECapture) * (size_t)nCapacity));
    m_nCapacity = nCapacity;
  }
  for (; m_nCount <= nGroup; ++m_nCount)
    m_pItems[m_nCount] = RECapture{0, 0};
  return m_pItems[nGroup];
}

// Unlinks the rest of the chain first, so long chains are freed without deep recursion.
REBase::~REBase()
{
  REBase *p = pNext;
  pNext = nullptr;
  while (p) {
    REBase *pAfter = p->pNext;
    p->pNext = nullptr;
    delete p;
    p = pAfter;
  }
}

RESubExpression::~RESubExpression()
{
  delete pElement;
}

bool REBase::Match(REState &oState, const char *pPosition)
{
  if (!oState.pTextEnd && !Prepare(oState, this, pPosition)) {
    oState.nLength = 0;
    return false;
  }
  int32_t nLength = MatchChain(oState, this, pPosition);
  if (oState.isAborted) nLength = -1;
  oState.nLength = nLength < 0 ? 0 : nLength;
  return nLength >= 0;
}

REBase *Compile(const char *szPattern)
{
  if (!szPattern || !*szPattern) return nullptr;
  ChainBuilder oChain;
  // Open groups; there cannot be more than pattern characters.
  int32_t *pOpen = static_cast<int32_t *>(OzmMem_MallocFn(sizeof(int32_t) * strlen(szPattern)));
  int32_t nOpen = 0, nNextGroup = 0;
  bool isValid = true;
  for (const char *p = szPattern; *p && isValid;) {
    const char c = *p++;
    switch (c) {
    case '(':
      pOpen[nOpen++] = nNextGroup;
      oChain.Append(new RESubBegin(nNextGroup++));
      break;
    case ')':
      if (!nOpen)
        isValid = false;
      else
        oChain.Append(new RESubEnd(pOpen[--nOpen]));
      break;
    case '*':
      isValid = oChain.RepeatLast(0, kUnlimited);
      break;
    case '+':
      isValid = oChain.RepeatLast(1, kUnlimited);
      break;
    case '?':
      isValid = oChain.RepeatLast(0, 1);
      break;
    case '.':
      oChain.Append(new REAnyChar());
      break;
    case '[':
      if (RECharClass *pClass = ParseClass(p))
        oChain.Append(pClass);
      else
        isValid = false;
      break;
    case '\\': {
      const char cEscaped = *p;
      if (!cEscaped) {
        isValid = false; // a lone backslash at the end
        break;
      }
      ++p;
      switch (cEscaped) {
      case 'S':
        oChain.Append(MakeClass(false, " \t\r\n"));
        break;
      case 's':
        oChain.Append(MakeClass(true, " \t\r\n"));
        break;
      case 'i': // an identifier
        oChain.Append(MakeRangeClass("__azAZ"));
        oChain.Append(MakeRangeClass("__azAZ09"));
        isValid = oChain.RepeatLast(0, kUnlimited);
        break;
      case 'n':
        oChain.Append(new REChar('\n'));
        break;
      case 'r':
        oChain.Append(new REChar('\r'));
        break;
      case 't':
        oChain.Append(new REChar('\t'));
        break;
      default:
        oChain.Append(new REChar(cEscaped));
        break;
      }
      break;
    }
    default:
      oChain.Append(new REChar(c));
      break;
    }
  }
  OzmMem_FreeFn(pOpen);
  if (!isValid || nOpen) return nullptr;
  return oChain.Release();
}

REBase *CompileWildcard(const char *szPattern)
{
  if (!szPattern || !*szPattern) return nullptr;
  ChainBuilder oChain;
  for (const char *p = szPattern; *p; ++p) {
    if (*p == '*') {
      REBase *pLast = oChain.Last();
      if (pLast && pLast->eKind == kRESubExpression) continue; // "**" matches what "*" matches
      oChain.Append(new REAnyChar());
      if (!oChain.RepeatLast(0, kUnlimited)) return nullptr;
    } else if (*p == '?') {
      oChain.Append(new REAnyChar());
    } else {
      oChain.Append(new REChar(*p));
    }
  }
  return oChain.Release();
}

bool SearchCompiled(int32_t *pLength, int32_t *pPosition, REBase *pChain, const char *szText,
                    bool isIgnoreCase, RECaptureList *pCaptures)
{
  if (pLength) *pLength = 0;
  if (pPosition) *pPosition = -1;
  REState oState;
  if (!pChain || !szText || !Prepare(oState, pChain, szText)) return false;
  oState.isIgnoreCase = isIgnoreCase;
  oState.pCaptures = pCaptures;
  for (const char *p = szText; p < oState.pTextEnd && !oState.isAborted; ++p)
    if (pChain->Match(oState, p)) {
      if (pLength) *pLength = oState.nLength;
      if (pPosition) *pPosition = (int32_t)(p - szText);
      return true;
    }
  return false;
}

bool Search(int32_t *pLength, int32_t *pPosition, const char *szPattern, const char *szText,
            bool isIgnoreCase, RECaptureList *pCaptures)
{
  REBase *pChain = Compile(szPattern);
  const bool isFound = SearchCompiled(pLength, pPosition, pChain, szText, isIgnoreCase, pCaptures);
  delete pChain;
  return isFound;
}

namespace {

bool MatchCompiled(int32_t *pLength, REBase *pChain, const char *szText, bool isIgnoreCase,
                   RECaptureList *pCaptures)
{
  if (pLength) *pLength = 0;
  REState oState;
  bool isMatched = false;
  if (pChain && szText && Prepare(oState, pChain, szText)) {
    oState.isIgnoreCase = isIgnoreCase;
    oState.pCaptures = pCaptures;
    isMatched = pChain->Match(oState, szText);
    if (isMatched && pLength) *pLength = oState.nLength;
  }
  delete pChain;
  return isMatched;
}

} // namespace

bool MatchPrefix(int32_t *pLength, const char *szPattern, const char *szText, bool isIgnoreCase,
                 RECaptureList *pCaptures)
{
  return MatchCompiled(pLength, Compile(szPattern), szText, isIgnoreCase, pCaptures);
}

bool MatchWildcard(int32_t *pLength, const char *szPattern, const char *szText, bool isIgnoreCase)
{
  return MatchCompiled(pLength, CompileWildcard(szPattern), szText, isIgnoreCase, nullptr);
}

} // namespace OzmRegExp
