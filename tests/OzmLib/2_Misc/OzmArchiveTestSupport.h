#pragma once
// Archive tests share one process with each other and with the other file tests: every test works below a
// folder no earlier test used, and leaves no archive object (open or kept) and no registration it made
// behind.

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "2_Misc/OzmFileInterface.h"
#include "2_Misc/OzmFileSystem.h"
#include "2_Misc/OzmFileSystemAR.h"
#include "2_Misc/OzmLog.h"
#include "2_OzmVFS/OzmMutex.h"
#include "common/OzmTestSupport.h"

namespace OzmArchiveTest {

// A fresh empty folder below the work folder, named after szName and a number new to the process.
inline std::string UniqueFolder(const char *szName)
{
  static std::atomic<int> s_nNext{0};
  return OzmTest::MakeTempFolder((std::string(szName) + "-" + std::to_string(s_nNext++)).c_str());
}

// Registers the archive file system (and the cached one with isWithCache) for the life of the object.
// At its end every archive object goes (an archive whose files are still held stays, and with isChecked
// fails the test when it is more than were open at the start), and a file system that was not registered
// before is unregistered again.
class RegisteredScope
{
public:
  explicit RegisteredScope(bool isWithCache = false, bool isChecked = true)
      : m_nOpenBefore(OzmFileSystemAR_c::GetGlobal()->GetOpenCount()), m_isChecked(isChecked)
  {
    OzmFileSystem_c *pDispatch = OzmFileSystem_c::GetGlobal();
    m_isArchiveBefore = pDispatch->GetArchiveFileSystem() != nullptr;
    m_isCacheBefore = pDispatch->GetCacheFileSystem() != nullptr;
    if (isWithCache)
      OzmFileSystem_Init();
    else
      OzmFileSystemAR_Init();
  }
  ~RegisteredScope()
  {
    OzmFileSystemAR_c *pArchives = OzmFileSystemAR_c::GetGlobal();
    pArchives->CloseAll();
    if (m_isChecked) {
      EXPECT_LE(pArchives->GetOpenCount(), m_nOpenBefore) << "a file of an archive is still held";
    }
    OzmFileSystem_c *pDispatch = OzmFileSystem_c::GetGlobal();
    if (!m_isCacheBefore && pDispatch->GetCacheFileSystem()) pDispatch->GetCacheFileSystem()->CloseAll();
    OzmScopedLock oLock(OzmFileSystem_GetMutex(), __FILE__, __LINE__);
    if (!m_isArchiveBefore) pDispatch->SetArchiveFileSystem(nullptr);
    if (!m_isCacheBefore) pDispatch->SetCacheFileSystem(nullptr, nullptr);
  }
  RegisteredScope(const RegisteredScope &) = delete;
  RegisteredScope &operator=(const RegisteredScope &) = delete;

private:
  const int32_t m_nOpenBefore;
  const bool m_isChecked;
  bool m_isArchiveBefore = false, m_isCacheBefore = false;
};

// Pauses this thread's logging for the life of the object: damage tests refuse thousands of archives, and
// each refusal is logged as an error.
class QuietLog
{
public:
  QuietLog() : m_isBefore(OzmLog_c::IsPaused()) { OzmLog_c::SetPaused(true); }
  ~QuietLog() { OzmLog_c::SetPaused(m_isBefore); }
  QuietLog(const QuietLog &) = delete;
  QuietLog &operator=(const QuietLog &) = delete;

private:
  const bool m_isBefore;
};

} // namespace OzmArchiveTest
