#include "2_Misc/OzmAlias.h"

#include <climits>
#include <cstring>
#include <utility>

#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmMem.h"
#include "2_OzmVFS/OzmMutex.h"
#include "3_Collections/OzmString.h"

#define OZMALIAS_SRC "2_Misc\\OzmAlias"

namespace {

// A byte text on the engine heap, always terminated. The table and the expansion keep their texts in
// these rather than in strings: string blocks take the BLOB mutex, which must never be taken under the
// alias mutex (the path expansion runs under the file-system and BLOB mutexes).
class AliasText_c
{
public:
  AliasText_c() = default;
  AliasText_c(const char *pText, int64_t nLength) { Assign(pText, nLength); }
  ~AliasText_c() { OzmMem_FreeFn(m_pText); }
  AliasText_c(const AliasText_c &) = delete;
  AliasText_c &operator=(const AliasText_c &) = delete;

  void Assign(const char *pText, int64_t nLength)
  {
    char *pBuffer = Prepare(nLength);
    if (nLength > 0) memcpy(pBuffer, pText, (size_t)nLength);
  }
  // Room for nLength bytes, which the caller writes; the terminator is set.
  char *Prepare(int64_t nLength)
  {
    if (!m_pText || m_nCapacity < nLength + 1) {
      OzmMem_FreeFn(m_pText);
      m_nCapacity = nLength + 1;
      m_pText = (char *)OzmMem_MallocFn((uint64_t)m_nCapacity);
    }
    m_nLength = nLength;
    m_pText[nLength] = 0;
    return m_pText;
  }
  void Swap(AliasText_c &rOther)
  {
    std::swap(m_pText, rOther.m_pText);
    std::swap(m_nLength, rOther.m_nLength);
    std::swap(m_nCapacity, rOther.m_nCapacity);
  }
  bool IsEqual(const char *pText, int64_t nLength) const
  {
    return m_nLength == nLength && (nLength == 0 || memcmp(m_pText, pText, (size_t)nLength) == 0);
  }
  const char *Get() const { return m_pText ? m_pText : ""; }
  int64_t GetLength() const { return m_nLength; }

private:
  char *m_pText = nullptr;
  int64_t m_nLength = 0;
  int64_t m_nCapacity = 0;
};

struct Alias_s
{
  AliasText_c oName; // not empty, no zero byte
  AliasText_c oValue;
};

OzmMutex &TheMutex()
{
  // Never destroyed: paths may be normalised while the process ends.
  static OzmMutex *s_pMutex = new OzmMutex("OzmAlias_StringMap");
  return *s_pMutex;
}

#define OZM_LOCK_ALIASES() OzmScopedLock oAliasLock(TheMutex(), OZMALIAS_SRC, __LINE__)

// The table, ascending by name in unsigned byte order; guarded by the mutex.
Alias_s **g_ppAliases = nullptr;
int32_t g_nAliases = 0;
int32_t g_nCapacity = 0;

// Under the mutex: the index of the name, or of the place it would take, and whether it is there.
int32_t FindAlias(const char *szName, bool &rIsFound)
{
  int32_t nLow = 0, nHigh = g_nAliases;
  while (nLow < nHigh) {
    int32_t nMiddle = nLow + (nHigh - nLow) / 2;
    int nOrder = strcmp(g_ppAliases[nMiddle]->oName.Get(), szName); // unsigned bytes
    if (nOrder == 0) {
      rIsFound = true;
      return nMiddle;
    }
    if (nOrder < 0)
      nLow = nMiddle + 1;
    else
      nHigh = nMiddle;
  }
  rIsFound = false;
  return nLow;
}

// Replaces every occurrence of the name, left to right without overlaps. Returns how many were
// replaced, or -1 (text unchanged) when the result would be longer than nMaxLength.
int64_t ReplaceAll(AliasText_c &rText, AliasText_c &rScratch, const Alias_s &rAlias, int64_t nMaxLength)
{
  const char *pText = rText.Get();
  const int64_t nLength = rText.GetLength();
  const char *pName = rAlias.oName.Get();
  const int64_t nName = rAlias.oName.GetLength();
  if (nName > nLength) return 0;
  const char *pEnd = pText + nLength;
  int64_t nCount = 0;
  for (const char *p = pText; (p = (const char *)memmem(p, pEnd - p, pName, nName)) != nullptr; p += nName)
    ++nCount;
  if (nCount == 0) return 0;
  const int64_t nValue = rAlias.oValue.GetLength();
  const int64_t nNewLength = nLength + nCount * (nValue - nName);
  if (nNewLength > nMaxLength) return -1;
  char *pOut = rScratch.Prepare(nNewLength);
  for (const char *p = pText;;) {
    const char *pFound = (const char *)memmem(p, pEnd - p, pName, nName);
    const int64_t nKeep = (pFound ? pFound : pEnd) - p;
    memcpy(pOut, p, (size_t)nKeep);
    pOut += nKeep;
    if (!pFound) break;
    memcpy(pOut, rAlias.oValue.Get(), (size_t)nValue);
    pOut += nValue;
    p = pFound + nName;
  }
  rText.Swap(rScratch);
  return nCount;
}

enum Expansion_e
{
  eExpandUnchanged,
  eExpandChanged,
  eExpandEndless,
  eExpandTooLong,
};

// Under the mutex: passes over the table until one replaces nothing.
Expansion_e ExpandLocked(AliasText_c &rText, int64_t nMaxLength)
{
  AliasText_c oScratch;
  Expansion_e eResult = eExpandUnchanged;
  for (int32_t nPasses = 0;;) {
    if (g_nAliases == 0 || !memchr(rText.Get(), '@', (size_t)rText.GetLength())) return eResult;
    int32_t nReplacing = 0;
    for (int32_t i = 0; i < g_nAliases; ++i) {
      int64_t nCount = ReplaceAll(rText, oScratch, *g_ppAliases[i], nMaxLength);
      if (nCount < 0) return eExpandTooLong;
      if (nCount > 0) ++nReplacing;
    }
    if (nReplacing == 0) return eResult;
    eResult = eExpandChanged;
    // A pass replaces every alias that was in the text when it began, so without a cycle the text
    // holds no alias after as many passes as there are aliases.
    if (++nPasses > g_nAliases) return eExpandEndless;
  }
}

Expansion_e Expand(AliasText_c &rText)
{
  const int64_t nMaxLength = rText.GetLength() + kOzmAlias_MaxGrowth;
  OZM_LOCK_ALIASES();
  return ExpandLocked(rText, nMaxLength < INT_MAX - 1 ? nMaxLength : INT_MAX - 1);
}

void ReportFailure(Expansion_e eResult, const char *szText)
{
  if (eResult == eExpandEndless)
    OzmLog_c::Message(5, "OzmAlias", "Aliases in \"%.200s\" expand without end (an alias names itself)\n",
                      szText);
  else
    OzmLog_c::Message(5, "OzmAlias", "Aliases in \"%.200s\" expand past the length limit\n", szText);
}

// The text of a string up to its first zero byte.
int64_t TextLength(const OzmString_c &rText)
{
  return (int64_t)strnlen(rText.GetNonNullBuffer(), (size_t)rText.GetSize());
}

} // namespace

void OzmAlias_Set(const OzmString_c &rName, const OzmString_c &rValue)
{
  // The string buffers are read before locking (a first read may take the BLOB mutex).
  const char *szName = rName.GetNonNullBuffer();
  const int64_t nName = TextLength(rName);
  const char *pValue = rValue.GetNonNullBuffer();
  const int64_t nValue = TextLength(rValue);
  if (nName == 0) return;

  OZM_LOCK_ALIASES();
  bool isFound = false;
  const int32_t nIndex = FindAlias(szName, isFound);
  if (isFound) {
    if (!g_ppAliases[nIndex]->oValue.IsEqual(pValue, nValue))
      g_ppAliases[nIndex]->oValue.Assign(pValue, nValue);
    return;
  }
  if (nValue == 0) return;
  if (g_nAliases == g_nCapacity) {
    g_nCapacity = g_nCapacity ? g_nCapacity * 2 : 16;
    g_ppAliases = (Alias_s **)OzmMem_ReAllocFn(g_ppAliases, sizeof(Alias_s *) * (size_t)g_nCapacity);
  }
  Alias_s *pAlias = new Alias_s;
  pAlias->oName.Assign(szName, nName);
  pAlias->oValue.Assign(pValue, nValue);
  memmove(g_ppAliases + nIndex + 1, g_ppAliases + nIndex, sizeof(Alias_s *) * (size_t)(g_nAliases - nIndex));
  g_ppAliases[nIndex] = pAlias;
  ++g_nAliases;
}

bool OzmAlias_Get(const OzmString_c &rName, OzmString_c &rValue)
{
  const char *szName = rName.GetNonNullBuffer();
  if (TextLength(rName) == 0) return false;
  AliasText_c oValue;
  {
    OZM_LOCK_ALIASES();
    bool isFound = false;
    const int32_t nIndex = FindAlias(szName, isFound);
    if (!isFound) return false;
    oValue.Assign(g_ppAliases[nIndex]->oValue.Get(), g_ppAliases[nIndex]->oValue.GetLength());
  }
  rValue.Assign(oValue.Get(), (int)oValue.GetLength());
  return true;
}

bool OzmAlias_Expand(OzmString_c &rText)
{
  const int64_t nLength = rText.GetSize();
  if (nLength == 0 || !memchr(rText.GetNonNullBuffer(), '@', (size_t)nLength)) return true;
  AliasText_c oText(rText.GetNonNullBuffer(), nLength);
  const Expansion_e eResult = Expand(oText);
  if (eResult == eExpandChanged) {
    rText.Assign(oText.Get(), (int)oText.GetLength()); // length 0 clears
    return true;
  }
  if (eResult == eExpandUnchanged) return true;
  ReportFailure(eResult, rText.GetNonNullBuffer());
  return false;
}

void OzmAlias_ExpandPath(char *szPath, int32_t nCapacity)
{
  if (!szPath || !strchr(szPath, '@')) return;
  AliasText_c oText(szPath, (int64_t)strlen(szPath));
  const Expansion_e eResult = Expand(oText);
  if (eResult == eExpandUnchanged) return;
  // A path that does not fit is refused, never cut: a shortened path would name another file. So is
  // one that a value with a zero byte would cut.
  const int64_t nLength = oText.GetLength();
  if (eResult == eExpandChanged && nLength < nCapacity && !memchr(oText.Get(), 0, (size_t)nLength)) {
    memcpy(szPath, oText.Get(), (size_t)nLength + 1);
    return;
  }
  if (eResult != eExpandChanged) ReportFailure(eResult, szPath);
  szPath[0] = 0;
}

void OzmAlias_Init()
{
  // The folders are found before the table is locked: the first request may log and create folders.
  const char *szHome = OzmFile_GetOzmHome();
  const char *szWork = OzmFile_GetWorkFolder();
  if (szHome && *szHome) OzmAlias_Set(OzmString_c("@KAVRA3_HOME@"), OzmString_c(szHome));
  if (szWork && *szWork) OzmAlias_Set(OzmString_c("@KAVRA3_WORK@"), OzmString_c(szWork));
}

void OzmAlias_DeInit()
{
  OZM_LOCK_ALIASES();
  for (int32_t i = 0; i < g_nAliases; ++i)
    delete g_ppAliases[i];
  OzmMem_FreeFn(g_ppAliases);
  g_ppAliases = nullptr;
  g_nAliases = g_nCapacity = 0;
}
