#include "2_OzmVFS/OzmBootConfig.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmMem.h"
#include "2_Misc/OzmSystem.h"
#include "2_OzmVFS/OzmMutex.h"

#define OZM_SOURCE "2_OzmVFS\\OzmBootConfig"

namespace {

const char *const g_szFileName = "Kavra3Boot.cfg";
constexpr size_t kKeySize = 512;

// Names whose values the engine reads as numbers.
const char *const g_lszNumericNames[] = {"EnableNetworking", "SocketTimeout",         "AppID",
                                         "NetworkID",        "MainThreadID",          "CacheThreadID",
                                         "FileThreadID",     "ImageCompositeThreadID"};

struct Entry_s
{
  char *szKey;
  char *szValue;
};

// The boot table: entries sorted by key (byte order), except while a load appends (g_isLoading) and
// sorts once at its end. Guarded by TableMutex.
Entry_s *g_pEntries = nullptr;
int32_t g_nCount = 0;
int32_t g_nCapacity = 0;
bool g_isLoading = false;
bool g_isFullReported = false; // the load has logged that the table is full
std::atomic<int32_t> g_nInstance{-1};

OzmMutex &TableMutex()
{
  static OzmMutex *s_pMutex = new OzmMutex("OzmBootConfig");
  return *s_pMutex;
}

char *CopyText(const char *szText)
{
  const size_t nLength = strlen(szText);
  char *szCopy = static_cast<char *>(OzmMem_MallocFn(nLength + 1));
  memcpy(szCopy, szText, nLength + 1);
  return szCopy;
}

// Index of the key, or -(insertion index) - 1.
int32_t Search(const char *szKey)
{
  int32_t nLow = 0, nHigh = g_nCount - 1;
  while (nLow <= nHigh) {
    const int32_t nMiddle = (nLow + nHigh) / 2;
    const int nOrder = strcmp(g_pEntries[nMiddle].szKey, szKey);
    if (nOrder == 0) return nMiddle;
    if (nOrder < 0)
      nLow = nMiddle + 1;
    else
      nHigh = nMiddle - 1;
  }
  return -nLow - 1;
}

void Append(const char *szKey, const char *szValue)
{
  if (g_nCount == g_nCapacity) {
    g_nCapacity = g_nCapacity ? g_nCapacity * 2 : 32;
    g_pEntries =
        static_cast<Entry_s *>(OzmMem_ReAllocFn(g_pEntries, sizeof(Entry_s) * (uint64_t)g_nCapacity));
  }
  g_pEntries[g_nCount++] = {CopyText(szKey), CopyText(szValue)};
}

// Sorts the entries by key; of equal keys the one stored last stays.
void SortAndMerge()
{
  std::stable_sort(g_pEntries, g_pEntries + g_nCount,
                   [](const Entry_s &a, const Entry_s &b) { return strcmp(a.szKey, b.szKey) < 0; });
  int32_t nKept = 0;
  for (int32_t i = 0; i < g_nCount; ++i) {
    if (i + 1 < g_nCount && strcmp(g_pEntries[i].szKey, g_pEntries[i + 1].szKey) == 0) {
      OzmMem_FreeFn(g_pEntries[i].szKey);
      OzmMem_FreeFn(g_pEntries[i].szValue);
      continue;
    }
    g_pEntries[nKept++] = g_pEntries[i];
  }
  g_nCount = nKept;
}

// False when the table holds nLimit keys and not this one. A load appends, and sorts once when it ends or
// the table is full; after that a key is found by binary search and a new one inserted in place (at most
// kOzmBootConfig_MaxEntries move).
bool Store(const char *szKey, const char *szValue, int32_t nLimit = kOzmBootConfig_MaxEntries)
{
  if (g_isLoading) {
    if (g_nCount < kOzmBootConfig_MaxEntries) {
      Append(szKey, szValue);
      return true;
    }
    SortAndMerge();
    g_isLoading = false;
  }
  const int32_t nIndex = Search(szKey);
  if (nIndex >= 0) {
    OzmMem_FreeFn(g_pEntries[nIndex].szValue);
    g_pEntries[nIndex].szValue = CopyText(szValue);
    return true;
  }
  if (g_nCount >= nLimit) return false;
  const int32_t nAt = -nIndex - 1;
  Append(szKey, szValue);
  const Entry_s oNew = g_pEntries[g_nCount - 1];
  memmove(g_pEntries + nAt + 1, g_pEntries + nAt, sizeof(Entry_s) * (size_t)(g_nCount - 1 - nAt));
  g_pEntries[nAt] = oNew;
  return true;
}

const char *Lookup(const char *szKey)
{
  const int32_t nIndex = Search(szKey);
  return nIndex >= 0 ? g_pEntries[nIndex].szValue : nullptr;
}

void ClearTable()
{
  for (int32_t i = 0; i < g_nCount; ++i) {
    OzmMem_FreeFn(g_pEntries[i].szKey);
    OzmMem_FreeFn(g_pEntries[i].szValue);
  }
  g_nCount = 0;
}

// The leading decimal digits; false when there are none or they do not fit 63 bits.
bool ParseLeadingDecimal(const char *szText, int64_t *pnValue)
{
  if (!szText || *szText < '0' || *szText > '9') return false;
  uint64_t uValue = 0;
  for (; *szText >= '0' && *szText <= '9'; ++szText) {
    const uint64_t uDigit = (uint64_t)(*szText - '0');
    if (uValue > ((uint64_t)INT64_MAX - uDigit) / 10) return false;
    uValue = uValue * 10 + uDigit;
  }
  *pnValue = (int64_t)uValue;
  return true;
}

// The name part of "Kavra_<name>" or "Kavra_<digits>_<name>"; the key itself when it has neither form.
const char *NameOfKey(const char *szKey)
{
  if (strncmp(szKey, "Kavra_", 6) != 0) return szKey;
  const char *szName = szKey + 6;
  const char *szDigits = szName;
  while (*szDigits >= '0' && *szDigits <= '9')
    ++szDigits;
  if (szDigits != szName && *szDigits == '_') return szDigits + 1;
  return szName;
}

bool IsNumericKey(const char *szKey)
{
  const char *szName = NameOfKey(szKey);
  for (const char *szNumeric : g_lszNumericNames)
    if (strcmp(szName, szNumeric) == 0) return true;
  return false;
}

// Null when the value can be stored under the key, else why not.
const char *CheckValue(const char *szKey, const char *szValue)
{
  for (const char *p = szValue; *p; ++p)
    if ((unsigned char)*p < 0x20 && *p != '\t') return "holds a control character";
  int64_t nValue;
  if (IsNumericKey(szKey) && !ParseLeadingDecimal(szValue, &nValue))
    return "is not a number that fits 63 bits";
  return nullptr;
}

// The environment variable of the key's name when it is set and not empty; null otherwise. A value
// that is too long or unusable for the key is reported and not taken.
const char *EnvironmentValue(const char *szKey, char *szBuffer, size_t nSize)
{
  szBuffer[0] = 0;
  OzmEnv_GetVariable(szKey, szBuffer, nSize);
  if (!szBuffer[0]) {
    const char *szRaw = getenv(szKey);
    if (szRaw && *szRaw)
      OzmLog_c::Message(5, "OzmLib", "%s: environment value of %s is longer than %d characters, ignored\n",
                        g_szFileName, szKey, kOzmBootConfig_MaxLine);
    return nullptr;
  }
  if (const char *szWhy = CheckValue(szKey, szBuffer)) {
    OzmLog_c::Message(5, "OzmLib", "%s: environment value of %s %s, ignored\n", g_szFileName, szKey, szWhy);
    return nullptr;
  }
  return szBuffer;
}

inline bool IsBlank(char c)
{
  return c == ' ' || c == '\t';
}

// Trims blanks at both ends, in place.
char *Trim(char *szText)
{
  while (IsBlank(*szText))
    ++szText;
  size_t nLength = strlen(szText);
  while (nLength && IsBlank(szText[nLength - 1]))
    szText[--nLength] = 0;
  return szText;
}

void StoreRandomID(const char *szKey)
{
  char szValue[32];
  snprintf(szValue, sizeof(szValue), "%lld", (long long)(OzmVFS_GenerateRandomID() & ~(1ull << 63)));
  // A generated id always finds room, even in a table that the file filled.
  Store(szKey, szValue, kOzmBootConfig_MaxEntries + 1);
}

void ParseLine(char *szLine, int32_t nLine)
{
  if (char *szComment = strchr(szLine, '#')) *szComment = 0;
  char *szEqual = strchr(szLine, '=');
  if (!szEqual) {
    if (*Trim(szLine))
      OzmLog_c::Message(5, "OzmLib", "%s: line %d has no '=', skipped\n", g_szFileName, (int)nLine);
    return;
  }
  *szEqual = 0;
  char *szKey = Trim(szLine);
  const char *szValue = Trim(szEqual + 1);
  if (!*szKey) {
    OzmLog_c::Message(5, "OzmLib", "%s: line %d has no key, skipped\n", g_szFileName, (int)nLine);
    return;
  }
  for (char *p = szKey; *p; ++p)
    if (*p == '.') *p = '_';

  char szEnvironment[kOzmBootConfig_MaxLine + 1];
  const char *szOverride = EnvironmentValue(szKey, szEnvironment, sizeof(szEnvironment));
  if (!szOverride) {
    if (const char *szWhy = CheckValue(szKey, szValue)) {
      OzmLog_c::Message(5, "OzmLib", "%s: line %d: value of %s %s, skipped\n", g_szFileName, (int)nLine,
                        szKey, szWhy);
      return;
    }
  }
  if (!Store(szKey, szOverride ? szOverride : szValue) && !g_isFullReported) {
    g_isFullReported = true;
    OzmLog_c::Message(4, "OzmLib", "%s: line %d: more than %d keys, new keys from here on are skipped\n",
                      g_szFileName, (int)nLine, kOzmBootConfig_MaxEntries);
  }
}

void ParseFile(FILE *pFile)
{
  // One more than the longest line, its line break and the terminator.
  char szLine[kOzmBootConfig_MaxLine + 3];
  int32_t nLine = 0;
  while (fgets(szLine, sizeof(szLine), pFile)) {
    ++nLine;
    size_t nLength = strlen(szLine);
    const bool isComplete = nLength && szLine[nLength - 1] == '\n';
    if (!isComplete && !feof(pFile)) {
      // Over-long: the rest of the line is read and the whole line skipped.
      int c;
      while ((c = fgetc(pFile)) != EOF && c != '\n') {
      }
      OzmLog_c::Message(5, "OzmLib", "%s: line %d is longer than %d characters, skipped\n", g_szFileName,
                        (int)nLine, kOzmBootConfig_MaxLine);
      continue;
    }
    while (nLength && (szLine[nLength - 1] == '\n' || szLine[nLength - 1] == '\r'))
      szLine[--nLength] = 0;
    if (nLength > (size_t)kOzmBootConfig_MaxLine) {
      OzmLog_c::Message(5, "OzmLib", "%s: line %d is longer than %d characters, skipped\n", g_szFileName,
                        (int)nLine, kOzmBootConfig_MaxLine);
      continue;
    }
    ParseLine(szLine, nLine);
  }
}

void FillFromEnvironment()
{
  char szEnvironment[kOzmBootConfig_MaxLine + 1];
  for (const char *szKey : {"Kavra_EnableNetworking", "Kavra_NetworkID", "Kavra_BindDevices"})
    if (const char *szValue = EnvironmentValue(szKey, szEnvironment, sizeof(szEnvironment)))
      Store(szKey, szValue);

  char szKey[kKeySize];
  for (int32_t n = 0; n <= 9; ++n) {
    for (const char *szName : {"AppID", "MainThreadID", "FileThreadID"}) {
      OzmBootConfig_FormatKey(szKey, sizeof(szKey), szName, n);
      if (const char *szValue = EnvironmentValue(szKey, szEnvironment, sizeof(szEnvironment)))
        Store(szKey, szValue);
      else
        StoreRandomID(szKey);
    }
  }
}

} // namespace

void OzmBootConfig_Load()
{
  char szPath[kKeySize];
  FILE *pFile = OzmBootConfig_GetFilePath(szPath, sizeof(szPath)) ? fopen(szPath, "r") : nullptr;
  OzmBootConfig_LoadStream(pFile);
  if (pFile) fclose(pFile);
}

void OzmBootConfig_LoadStream(FILE *pStream)
{
  OzmScopedLock oLock(TableMutex(), OZM_SOURCE, __LINE__);
  ClearTable();
  g_isLoading = true;
  g_isFullReported = false;
  if (pStream)
    ParseFile(pStream);
  else
    FillFromEnvironment();
  if (g_isLoading) SortAndMerge();
  g_isLoading = false;

  // Instance 0 always gets an application id. One given for it already (file or environment) is kept;
  // only without any, or with 0, a fresh one is made.
  int64_t nAppID = 0;
  const char *szInstance0 = Lookup("Kavra_0_AppID");
  if ((!ParseLeadingDecimal(Lookup("Kavra_AppID"), &nAppID) || nAppID == 0) &&
      (!ParseLeadingDecimal(szInstance0, &nAppID) || nAppID == 0))
    StoreRandomID("Kavra_0_AppID");
}

const char *OzmBootConfig_Find(const char *szName)
{
  if (!szName) return nullptr;
  char szKey[kKeySize];
  OzmScopedLock oLock(TableMutex(), OZM_SOURCE, __LINE__);
  const int32_t nInstance = g_nInstance.load(std::memory_order_relaxed);
  if (nInstance >= 0 && OzmBootConfig_FormatKey(szKey, sizeof(szKey), szName, nInstance))
    if (const char *szValue = Lookup(szKey)) return szValue;
  if (!OzmBootConfig_FormatKey(szKey, sizeof(szKey), szName, -1)) return nullptr;
  return Lookup(szKey);
}

int64_t OzmBootConfig_FindInt(const char *szName)
{
  int64_t nValue = 0;
  return ParseLeadingDecimal(OzmBootConfig_Find(szName), &nValue) ? nValue : 0;
}

void OzmBootConfig_SetInstance(int32_t nInstance)
{
  g_nInstance.store(nInstance, std::memory_order_relaxed);
}

int32_t OzmBootConfig_GetInstance()
{
  return g_nInstance.load(std::memory_order_relaxed);
}

bool OzmBootConfig_FormatKey(char *szBuffer, size_t nSize, const char *szName, int32_t nInstance)
{
  if (!szBuffer || !nSize) return false;
  const int nLength = nInstance < 0 ? snprintf(szBuffer, nSize, "Kavra%c%s", '_', szName ? szName : "")
                                    : snprintf(szBuffer, nSize, "Kavra%c%d%c%s", '_', (int)nInstance, '_',
                                               szName ? szName : "");
  if (nLength < 0 || (size_t)nLength >= nSize) {
    szBuffer[0] = 0;
    return false;
  }
  return true;
}

bool OzmBootConfig_GetFilePath(char *szBuffer, size_t nSize)
{
  if (!szBuffer || !nSize) return false;
  const int nLength = snprintf(szBuffer, nSize, "%s/%s", OzmFile_GetWorkFolder(), g_szFileName);
  if (nLength < 0 || (size_t)nLength >= nSize) {
    szBuffer[0] = 0;
    return false;
  }
  return true;
}

void OzmBootConfig_WriteDefault(FILE *pStream)
{
  static const char *const s_lszHead[] = {"################################################################",
                                          "#",
                                          "# Kavra default boot config file",
                                          "#",
                                          "# Format: Kavra[.instance-number].[key] = [value]",
                                          "#   [.instance-number] is optional",
                                          "#",
                                          "",
                                          "# -------A complete list of the available options would be nice!",
                                          "",
                                          "#",
                                          "# Fallback resources:",
                                          "#"};
  for (const char *szLine : s_lszHead)
    fprintf(pStream, "%s\n", szLine);

  char szKey[kKeySize];
  for (const char *szName : {"EnableNetworking", "NetworkID"}) {
    OzmBootConfig_FormatKey(szKey, sizeof(szKey), szName, -1);
    fprintf(pStream, "%s=0\n", szKey);
  }
  fprintf(pStream, "\n");

  for (int32_t n = 0; n <= 9; ++n) {
    fprintf(pStream, "#\n# Instance %d configuration: \n#\n", (int)n);
    for (const char *szName : {"AppID", "MainThreadID", "FileThreadID", "ImageCompositeThreadID"}) {
      OzmBootConfig_FormatKey(szKey, sizeof(szKey), szName, n);
      fprintf(pStream, "%s=%lld\n", szKey, (long long)(OzmVFS_GenerateRandomID() & ~(1ull << 63)));
    }
    fprintf(pStream, "\n");
  }
  fprintf(pStream, "\n");
}
