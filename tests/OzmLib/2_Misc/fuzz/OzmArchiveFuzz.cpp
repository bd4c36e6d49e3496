// Archive files from outside (.oar): the input is opened as an archive through the file layer and every file
// its walk reports is read. Whatever the bytes, no fatal check is reached, nothing is read or written outside
// the files, a read never returns more than the file's size, and the archive object goes away afterwards.
#include "2_Misc/OzmFileAR.h"
#include "2_Misc/OzmFileInterface.h"
#include "2_Misc/OzmFileSystem.h"
#include "2_Misc/OzmFileSystemAR.h"
#include "2_Misc/OzmLog.h"
#include "2_OzmVFS/OzmMutex.h"
#include "common/OzmFuzz.h"
#ifndef KAVRA3_LIBFUZZER
#include "common/OzmTestSupport.h"
#endif

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A folder of this process for the archive files: below the test work folder, or the temporary folder for
// libFuzzer.
const std::string &FuzzFolder()
{
  static const std::string s_sFolder = [] {
#ifdef KAVRA3_LIBFUZZER
    const char *szTmp = getenv("TMPDIR");
    std::string sTemplate = std::string(szTmp && *szTmp ? szTmp : "/tmp") + "/arfuzz.XXXXXX";
#else
    std::string sTemplate = OzmTest::WorkFolder() + "/arfuzz.XXXXXX";
#endif
    if (!mkdtemp(sTemplate.data())) abort();
    atexit([] { rmdir(FuzzFolder().c_str()); });
    return sTemplate;
  }();
  return s_sFolder;
}

bool WriteBytes(const std::string &sPath, const void *pData, size_t nSize)
{
  FILE *pFile = fopen(sPath.c_str(), "wb");
  if (!pFile) return false;
  const bool isWritten = fwrite(pData, 1, nSize, pFile) == nSize;
  return fclose(pFile) == 0 && isWritten;
}

std::vector<uint8_t> ReadBytes(const std::string &sPath)
{
  std::vector<uint8_t> v;
  FILE *pFile = fopen(sPath.c_str(), "rb");
  if (!pFile) return v;
  uint8_t lBuffer[4096];
  for (size_t n; (n = fread(lBuffer, 1, sizeof lBuffer, pFile)) > 0;)
    v.insert(v.end(), lBuffer, lBuffer + n);
  fclose(pFile);
  return v;
}

// Registers the archive file system for one run; one that was not registered before is unregistered again.
struct Registration_s
{
  Registration_s() : isBefore(OzmFileSystem_c::GetGlobal()->GetArchiveFileSystem() != nullptr)
  {
    OzmFileSystemAR_Init();
  }
  ~Registration_s()
  {
    if (isBefore) return;
    OzmScopedLock oLock(OzmFileSystem_GetMutex(), __FILE__, __LINE__);
    OzmFileSystem_c::GetGlobal()->SetArchiveFileSystem(nullptr);
  }
  const bool isBefore;
};

void Write(const std::string &sPath, size_t nSize, char c)
{
  OzmFileInterface_c *pFile = OzmFileSystem_Open(sPath.c_str(), 0x74, 3);
  if (!pFile) return; // a seed less
  const std::string sData(nSize, c);
  pFile->Write(sData.data(), (int64_t)sData.size());
  pFile->Release();
}

// Archives as the engine writes them: a few files; then files in folders whose entries and names cross into
// second index and name blocks, with a file that moved behind its successor and a deleted one.
std::vector<std::vector<uint8_t>> MakeArchiveSeeds()
{
  Registration_s oRegistration;
  std::vector<std::vector<uint8_t>> vSeeds;
  const std::string sSmall = FuzzFolder() + "/seed-small.oar", sLarge = FuzzFolder() + "/seed-large.oar";
  Write(sSmall + "/a.txt", 5, 'a');
  Write(sSmall + "/dir/b.bin", 150, 'b');
  OzmFileSystem_CreateFolder((sLarge + "/d").c_str());
  for (int i = 0; i < 12; ++i)
    Write(sLarge + (i % 2 ? "/d/f" : "/f") + std::to_string(i), (size_t)(i * 61 % 400 + 1), (char)('a' + i));
  OzmFileInterface_c *pGrown = OzmFileSystem_Open((sLarge + "/f0").c_str(), 0x5C, 3);
  if (pGrown) {
    pGrown->Write("grown behind its successor", 26);
    pGrown->Release();
  }
  OzmFileSystem_Delete((sLarge + "/d/f5").c_str());
  for (const std::string &sArchive : {sSmall, sLarge}) {
    OzmFileSystem_Flush();
    vSeeds.push_back(ReadBytes(sArchive));
    OzmFileSystem_Delete(sArchive.c_str());
  }
  return vSeeds;
}

// Refusals are logged as errors: a run of thousands of damaged inputs keeps them out of the log.
struct LogPause_s
{
  LogPause_s() : isBefore(OzmLog_c::IsPaused()) { OzmLog_c::SetPaused(true); }
  ~LogPause_s() { OzmLog_c::SetPaused(isBefore); }
  const bool isBefore;
};

void CountFile(const char *szPath, void *, void *pUser)
{
  static_cast<std::vector<std::string> *>(pUser)->push_back(szPath);
}

} // namespace

OZM_FUZZ_TARGET(Archive, MakeArchiveSeeds)
{
  Registration_s oRegistration;
  const LogPause_s oQuiet; // a refusal per run is expected
  OzmFileSystemAR_c *pArchives = OzmFileSystemAR_c::GetGlobal();
  const int32_t nOpenBefore = pArchives->GetOpenCount(), nKeptBefore = pArchives->GetKeptCount();
  const std::string sArchive = FuzzFolder() + "/input.oar";
  OZM_FUZZ_CHECK(WriteBytes(sArchive, pData, nSize));
  std::vector<std::string> lFiles;
  OzmFileSystem_ForEachFile(sArchive.c_str(), "", CountFile, nullptr, &lFiles, true);
  lFiles.push_back(sArchive + "/a.txt");
  for (const std::string &sPath : lFiles) {
    OzmFileInterface_c *pFile = OzmFileSystem_Open(sPath.c_str(), 0x41, 1);
    if (!pFile) continue;
    const int64_t nSize = pFile->GetSize();
    char lBuffer[512];
    int64_t nTotal = 0;
    for (int64_t n; (n = pFile->Read(lBuffer, (int64_t)sizeof lBuffer)) > 0;)
      nTotal += n;
    OZM_FUZZ_CHECK(nSize >= 0 && nTotal <= nSize);
    OZM_FUZZ_CHECK(pFile->Seek(-1, eOzmFileSeek_End) == (nSize > 0 ? nSize - 1 : 0));
    pFile->Release();
  }
  // Deleting the archive through the file layer also destroys its object (open, or kept for reuse), so that
  // the next input is read afresh.
  OZM_FUZZ_CHECK(OzmFileSystem_Delete(sArchive.c_str()));
  OZM_FUZZ_CHECK(pArchives->GetOpenCount() == nOpenBefore);
  OZM_FUZZ_CHECK(pArchives->GetKeptCount() <= nKeptBefore);
}
