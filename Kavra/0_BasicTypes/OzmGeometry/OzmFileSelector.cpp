#include "0_BasicTypes/OzmGeometry/OzmFileSelector.h"

#include <atomic>
#include <cstring>
#include <new>

// Process-wide: installed by the embedding application before engine commands run.
static OzmFileSelectorDialogHook_t g_pHook = nullptr;
static void *g_pHookUser = nullptr;
static std::atomic<int32_t> g_nDialogDepth{0};

template <size_t N> static void CopyCut(char (&szField)[N], const char *szText)
{
  size_t nLength = szText ? strnlen(szText, N - 1) : 0;
  if (nLength) std::memcpy(szField, szText, nLength);
  szField[nLength] = 0;
}

OzmFileSelector_c::~OzmFileSelector_c() = default; // the names go with their slots

void OzmFileSelector_c::AddFile(const char *szName)
{
  if (m_nFileCount >= c_nMaxFiles || !szName) return;
  size_t nLength = std::strlen(szName);
  std::unique_ptr<char[]> szCopy(new (std::nothrow) char[nLength + 1]);
  if (!szCopy) return;
  std::memcpy(szCopy.get(), szName, nLength + 1);
  m_apszFile[m_nFileCount++] = std::move(szCopy);
}

void OzmFileSelector_c::AddFilter(const char *szPattern, const char *szDescription)
{
  if (m_nFilterCount >= c_nMaxFilters) return;
  CopyCut(m_aszPattern[m_nFilterCount], szPattern);
  CopyCut(m_aszDescription[m_nFilterCount], szDescription);
  m_nFilterCount++;
}

int64_t OzmFileSelector_c::Show(const char *szTitle, int32_t nOption1, int32_t nOption2, int32_t nOption3,
                                const char *szDefaultExtension, const char *szInitialName)
{
  m_szTitle = szTitle;
  m_nOption1 = nOption1;
  m_nOption2 = nOption2;
  m_nOption3 = nOption3;
  m_szDefaultExtension = szDefaultExtension;
  m_szInitialName = szInitialName;
  OzmFileSelectorDialogHook_t pHook = g_pHook;
  if (!pHook) return 0;
  g_nDialogDepth.fetch_add(1, std::memory_order_relaxed);
  int64_t nResult = pHook(this, g_pHookUser, nOption1, nOption2);
  g_nDialogDepth.fetch_sub(1, std::memory_order_relaxed);
  return nResult;
}

void OzmFileSelector_SetDialogHook(OzmFileSelectorDialogHook_t pHook, void *pUser)
{
  g_pHook = pHook;
  g_pHookUser = pUser;
}

int32_t OzmFileSelector_GetDialogDepth()
{
  return g_nDialogDepth.load(std::memory_order_relaxed);
}
