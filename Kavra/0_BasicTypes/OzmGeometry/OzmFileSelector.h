#pragma once
// Lets engine commands ask for file names without the engine owning a user interface: a command fills a
// selector with file-type filters and calls Show, which hands the selector to the process-wide dialog
// hook that an embedding application installs. The hook presents its dialog and reports each chosen
// name through AddFile. Without a hook, Show returns 0 and no name is chosen.
//
// Limits: 32 filters (patterns under 32 bytes, descriptions under 128, longer ones are cut), 4096 names;
// filters and names beyond them are dropped.

#include <cstdint>
#include <memory>

class OzmFileSelector_c;
typedef int64_t (*OzmFileSelectorDialogHook_t)(OzmFileSelector_c *pSelector, void *pUser, int32_t nOption1,
                                               int32_t nOption2);

class OzmFileSelector_c
{
public:
  static constexpr int32_t c_nMaxFilters = 32;
  static constexpr int32_t c_nMaxFiles = 4096;

  OzmFileSelector_c() = default;
  OzmFileSelector_c(const OzmFileSelector_c &) = delete;
  OzmFileSelector_c &operator=(const OzmFileSelector_c &) = delete;
  virtual ~OzmFileSelector_c();
  // Stores a copy of the name.
  virtual void AddFile(const char *szName);

  void AddFilter(const char *szPattern, const char *szDescription);
  int64_t Show(const char *szTitle, int32_t nOption1, int32_t nOption2, int32_t nOption3,
               const char *szDefaultExtension, const char *szInitialName);

  int32_t GetFilterCount() const { return m_nFilterCount; }
  const char *GetFilterPattern(int32_t i) const { return m_aszPattern[i]; }
  const char *GetFilterDescription(int32_t i) const { return m_aszDescription[i]; }
  int32_t GetFileCount() const { return m_nFileCount; }
  const char *GetFile(int32_t i) const { return m_apszFile[i].get(); }
  const char *GetTitle() const { return m_szTitle; }
  const char *GetDefaultExtension() const { return m_szDefaultExtension; }
  const char *GetInitialName() const { return m_szInitialName; }
  int32_t GetOption1() const { return m_nOption1; }
  int32_t GetOption2() const { return m_nOption2; }
  int32_t GetOption3() const { return m_nOption3; }

private:
  char m_aszPattern[c_nMaxFilters][32] = {};
  char m_aszDescription[c_nMaxFilters][128] = {};
  int32_t m_nFilterCount = 0;
  std::unique_ptr<char[]> m_apszFile[c_nMaxFiles];
  int32_t m_nFileCount = 0;
  int32_t m_nOption2 = 0;
  int32_t m_nOption3 = 0;
  int32_t m_nOption1 = 0;
  const char *m_szTitle = nullptr; // borrowed, like the two below
  const char *m_szDefaultExtension = nullptr;
  const char *m_szInitialName = nullptr;
};

void OzmFileSelector_SetDialogHook(OzmFileSelectorDialogHook_t pHook, void *pUser);
// The number of Show calls in progress.
int32_t OzmFileSelector_GetDialogDepth();
