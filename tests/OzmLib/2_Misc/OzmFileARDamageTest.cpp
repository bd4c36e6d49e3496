// Archive files are outside input: a damaged archive is refused (the file layer then sees no archive) or
// serves what it holds, and no damage reaches a fatal check or a read or write outside the files (run under
// the address sanitizer as well). The archives are written by the engine, then cut and damaged here.
#include "2_Misc/OzmFileAR.h"

#include "OzmArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "1_AtomicTypes/OzmASCII.h"
#include "2_Misc/OzmFileInterface.h"
#include "2_Misc/OzmFileSystemAR.h"
#include "5_ProxyInterface/OzmFatalException.h"
#include "common/OzmTestSupport.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using Ozm::KavraLib::FatalException;

namespace {

void WriteAll(const std::string &sPath, const std::string &sData, uint32_t uFlags = 0x74)
{
  OzmFileInterface_c *pFile = OzmFileSystem_Open(sPath.c_str(), uFlags, 3);
  ASSERT_NE(pFile, nullptr) << sPath;
  EXPECT_EQ(pFile->Write(sData.data(), (int64_t)sData.size()), (int64_t)sData.size());
  pFile->Release();
}

// A new file each time: truncating one that holds unwritten data makes the file system write it first.
void Replace(const std::string &sPath, const std::string &sBytes)
{
  std::filesystem::remove(sPath);
  OzmTest::WriteFile(sPath, sBytes);
}

struct Sound_s
{
  const char *szName;
  std::string sBytes;
  int nFiles;
};

// Two archives as the engine writes them. "small": three files and a folder in one index and one name
// block. "grown": 15 files in folders over three index and two name blocks, with a file moved behind its
// successor, a deleted one (free regions) and a renamed one.
const std::vector<Sound_s> &SoundArchives()
{
  static std::vector<Sound_s> s_lArchives;
  if (!s_lArchives.empty()) return s_lArchives;
  const std::string sFolder = OzmArchiveTest::UniqueFolder("ar-sound");
  {
    const std::string s = sFolder + "/small.oar";
    EXPECT_TRUE(OzmFileSystem_CreateFolder((s + "/dir").c_str()));
    WriteAll(s + "/a.txt", "alpha");
    WriteAll(s + "/dir/b.bin", std::string(300, 'b'));
    WriteAll(s + "/c", "");
    s_lArchives.push_back({"small", s, 3});
  }
  {
    const std::string s = sFolder + "/grown.oar";
    EXPECT_TRUE(OzmFileSystem_CreateFolder((s + "/d0").c_str()));
    EXPECT_TRUE(OzmFileSystem_CreateFolder((s + "/d0/d1").c_str()));
    for (int i = 0; i < 16; ++i)
      WriteAll(s + (i % 2 ? "/d0/f" : "/d0/d1/f") + std::to_string(i),
               std::string(i * 47 % 500 + 1, 'a' + i));
    WriteAll(s + "/d0/f1", std::string(700, 'G'), 0x5C); // moves behind its successor
    EXPECT_TRUE(OzmFileSystem_Delete((s + "/d0/d1/f4").c_str()));
    EXPECT_EQ(OzmFileSystem_Rename((s + "/d0/f3").c_str(), (s + "/d0/d1/renamed").c_str()), 0);
    s_lArchives.push_back({"grown", s, 15});
  }
  OzmFileSystemAR_c::GetGlobal()->CloseAll();
  for (Sound_s &a : s_lArchives)
    a.sBytes = OzmTest::ReadFile(a.sBytes);
  return s_lArchives;
}

struct Outcome_s
{
  bool isOpened = false;
  std::string sRefusal;
  int nFiles = 0; // reported by the walk
  int nRead = 0;  // of them, read whole
  std::string sFatal;
};

// Opens the archive as the engine object (to learn the outcome), then reads everything through the file
// layer: the walk, every file it reports (read whole in small pieces, then again from near its end), and
// the file names of the sound archive. With isWriting the archive is then changed and read once more.
Outcome_s Exercise(const std::string &sArchive, bool isWriting)
{
  Outcome_s o;
  try {
    {
      OzmAR_c oArchive(sArchive.c_str());
      OzmScopedLock oLock(oArchive.oMutex, __FILE__, __LINE__);
      o.isOpened = oArchive.Open();
      o.sRefusal = oArchive.GetRefusal();
    }
    if (!o.isOpened) {
      // The file layer sees no archive.
      OzmFileInterface_c *pFile = OzmFileSystem_Open((sArchive + "/a.txt").c_str(), 0x41, 1);
      EXPECT_EQ(pFile, nullptr);
      if (pFile) pFile->Release();
      OzmFileSystem_ForEachFile(
          sArchive.c_str(), "", [](const char *, void *, void *p) { ++*static_cast<int *>(p); }, nullptr,
          &o.nFiles, true);
      return o;
    }
    for (int nPass = 0; nPass < (isWriting ? 2 : 1); ++nPass) {
      std::vector<std::string> lFiles;
      OzmFileSystem_ForEachFile(
          sArchive.c_str(), "",
          [](const char *szPath, void *, void *p) {
            static_cast<std::vector<std::string> *>(p)->push_back(szPath);
          },
          nullptr, &lFiles, true);
      if (nPass == 0) o.nFiles = (int)lFiles.size();
      for (const char *sz : {"/a.txt", "/dir/b.bin", "/d0/f1", "/d0/d1/f2", "/d0/d1/renamed"})
        lFiles.push_back(sArchive + sz);
      for (const std::string &sPath : lFiles) {
        OzmFileInterface_c *pFile = OzmFileSystem_Open(sPath.c_str(), 0x41, 1);
        if (!pFile) continue;
        EXPECT_TRUE(OzmFileSystem_Exists(sPath.c_str())) << sPath;
        const int64_t nSize = pFile->GetSize();
        char lBuffer[256];
        int64_t nTotal = 0;
        for (int64_t n; (n = pFile->Read(lBuffer, (int64_t)sizeof lBuffer)) > 0;)
          nTotal += n;
        EXPECT_LE(nTotal, nSize) << sPath;
        if (nPass == 0 && nTotal == nSize && &sPath - lFiles.data() < o.nFiles) ++o.nRead;
        pFile->Seek(-3, eOzmFileSeek_End);
        EXPECT_LE(pFile->Read(lBuffer, (int64_t)sizeof lBuffer), 3);
        pFile->Release();
      }
      if (!isWriting || nPass == 1) break;
      // Changes that move and merge regions and add blocks, then everything read afresh.
      const std::string sMore(300, 'm');
      auto Append = [&](const std::string &sPath, uint32_t uFlags, int64_t nCount) {
        OzmFileInterface_c *pFile = OzmFileSystem_Open(sPath.c_str(), uFlags, 3);
        if (!pFile) return;
        EXPECT_TRUE(pFile->Write(sMore.data(), nCount) == nCount) << sPath;
        pFile->Release();
      };
      for (int i = 0; i < 12; ++i)
        Append(sArchive + "/new" + std::to_string(i), 0x74, 3);
      for (size_t i = 0; i < lFiles.size(); i += 2)
        Append(lFiles[i], 0x5C, (int64_t)sMore.size());
      for (size_t i = 1; i < lFiles.size(); i += 3)
        OzmFileSystem_Delete(lFiles[i].c_str());
      OzmFileSystem_CreateFolder((sArchive + "/made/later").c_str());
      OzmFileSystemAR_c::GetGlobal()->CloseAll();
    }
  } catch (const FatalException &e) {
    o.sFatal = e.GetText();
  }
  OzmFileSystemAR_c::GetGlobal()->CloseAll();
  return o;
}

// Makes a file read-only for this process, also for root (who writes past permission bits): immutable where
// the file system allows it, else without write permission. Undone at the end of the scope.
class ReadOnlyScope
{
public:
  explicit ReadOnlyScope(const std::string &sPath) : m_sPath(sPath)
  {
    m_isImmutable = SetImmutable(true);
    if (!m_isImmutable) chmod(sPath.c_str(), 0444);
    const int fd = open(sPath.c_str(), O_RDWR | O_CLOEXEC);
    m_isReadOnly = fd < 0;
    if (fd >= 0) close(fd);
  }
  ~ReadOnlyScope()
  {
    if (m_isImmutable) SetImmutable(false);
    chmod(m_sPath.c_str(), 0644);
  }
  ReadOnlyScope(const ReadOnlyScope &) = delete;
  ReadOnlyScope &operator=(const ReadOnlyScope &) = delete;
  bool IsReadOnly() const { return m_isReadOnly; }

private:
  bool SetImmutable(bool isImmutable)
  {
    const int fd = open(m_sPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int nFlags = 0;
    bool isDone = ioctl(fd, FS_IOC_GETFLAGS, &nFlags) == 0;
    if (isDone) {
      nFlags = isImmutable ? nFlags | FS_IMMUTABLE_FL : nFlags & ~FS_IMMUTABLE_FL;
      isDone = ioctl(fd, FS_IOC_SETFLAGS, &nFlags) == 0;
    }
    close(fd);
    return isDone;
  }
  const std::string m_sPath;
  bool m_isImmutable = false, m_isReadOnly = false;
};

class OzmARDamage : public testing::Test
{
protected:
  OzmArchiveTest::RegisteredScope m_oScope;
  OzmArchiveTest::QuietLog m_oQuiet;
  std::string m_sFolder = OzmArchiveTest::UniqueFolder("ar-damage");
};

} // namespace

TEST_F(OzmARDamage, SoundArchivesReadWhole)
{
  for (const Sound_s &a : SoundArchives()) {
    SCOPED_TRACE(a.szName);
    const std::string sPath = m_sFolder + "/" + a.szName + ".oar";
    Replace(sPath, a.sBytes);
    const Outcome_s o = Exercise(sPath, true);
    EXPECT_EQ(o.sFatal, "");
    EXPECT_TRUE(o.isOpened) << o.sRefusal;
    EXPECT_EQ(o.nFiles, a.nFiles);
    EXPECT_EQ(o.nRead, a.nFiles);
  }
}

// Every region of an engine-written archive ends inside segment 0 and the last one at its end, so every cut
// loses a block or a region: the archive is refused and the file left as it was. An empty file is a new
// archive, as a missing one is.
TEST_F(OzmARDamage, EveryCutIsRefused)
{
  for (const Sound_s &a : SoundArchives()) {
    SCOPED_TRACE(a.szName);
    const std::string sPath = m_sFolder + "/cut-" + a.szName + ".oar";
    for (size_t n = 0; n < a.sBytes.size(); ++n) {
      const std::string sCut = a.sBytes.substr(0, n);
      Replace(sPath, sCut);
      const Outcome_s o = Exercise(sPath, false);
      ASSERT_EQ(o.sFatal, "") << "cut at " << n;
      if (n == 0) {
        EXPECT_TRUE(o.isOpened) << "an empty file becomes a new archive";
        EXPECT_EQ(o.nFiles, 0);
        continue;
      }
      ASSERT_FALSE(o.isOpened) << "cut at " << n;
      EXPECT_EQ(o.sRefusal, n < 424 ? "Not an archive" : "Corrupt file, index corrupt") << "cut at " << n;
      EXPECT_EQ(o.nFiles, 0);
      ASSERT_EQ(OzmTest::ReadFile(sPath), sCut) << "cut at " << n << ": a refused archive is never written";
    }
  }
}

// Every byte of the index and name blocks changed in turn, then seeded damage of a few bytes anywhere:
// whatever the bytes, no fatal check is reached; an archive that opens is read whole, changed and read
// again.
TEST_F(OzmARDamage, DamagedBytesNeverReachAFatalCheck)
{
  std::mt19937 oRandom(20240611);
  for (const Sound_s &a : SoundArchives()) {
    SCOPED_TRACE(a.szName);
    const std::string sPath = m_sFolder + "/bytes-" + a.szName + ".oar";
    int nOpened = 0, nRefused = 0;
    auto Try = [&](const std::string &s, const char *szWhat, size_t nWhich) {
      Replace(sPath, s);
      const Outcome_s o = Exercise(sPath, nWhich % 4 == 0);
      EXPECT_EQ(o.sFatal, "") << szWhat << " " << nWhich;
      (o.isOpened ? nOpened : nRefused)++;
      return o.sFatal.empty();
    };
    // The blocks of a sound archive: index block 0, name block 0, and the later ones where its entries say.
    std::vector<size_t> lBlockBytes;
    for (size_t at = 0; at < 1088; ++at)
      lBlockBytes.push_back(at);
    for (size_t e = 0; e < 30 && 24 + 40 * e + 40 <= a.sBytes.size(); ++e) {
      uint32_t uFlags;
      int64_t nPosition;
      memcpy(&uFlags, &a.sBytes[24 + 40 * e], 4);
      memcpy(&nPosition, &a.sBytes[24 + 40 * e + 8], 8);
      if ((uFlags & 0x18) && nPosition >= 1088)
        for (size_t at = (size_t)nPosition; at < (size_t)nPosition + ((uFlags & 0x8) ? 424 : 664); ++at)
          lBlockBytes.push_back(at);
    }
    for (size_t at : lBlockBytes) {
      if (at >= a.sBytes.size()) continue;
      std::string s = a.sBytes;
      s[at] = (char)(s[at] ^ (at % 3 == 0 ? 0xFF : 0x80 >> (at % 8)));
      if (!Try(s, "byte", at)) return;
    }
    for (size_t nRound = 0; nRound < 400; ++nRound) {
      std::string s = a.sBytes;
      const int nBytes = std::uniform_int_distribution<int>(1, 8)(oRandom);
      for (int i = 0; i < nBytes; ++i) {
        const size_t at = std::uniform_int_distribution<size_t>(0, s.size() - 1)(oRandom);
        s[at] = (char)(nRound % 2 ? oRandom() : s[at] ^ (1 << (oRandom() % 8)));
      }
      if (!Try(s, "round", nRound)) return;
    }
    EXPECT_GT(nOpened, 0);
    EXPECT_GT(nRefused, 0);
  }
}

// A read-only archive (also one whose entries would be trimmed when a file is given back) is only read:
// opening for a change and changing operations fail as they do for a read-only file, and nothing reaches
// the fatal path of a failed index write.
TEST_F(OzmARDamage, ReadOnlyArchivesAreOnlyRead)
{
  const std::string sArchive = m_sFolder + "/read-only.oar";
  WriteAll(sArchive + "/a.txt", "alpha");
  WriteAll(sArchive + "/spare", std::string(400, 's'));
  ASSERT_TRUE(OzmFileSystem_CreateFolder((sArchive + "/dir").c_str()));
  OzmFileSystemAR_c::GetGlobal()->CloseAll();
  // "spare" keeps 10 of its 400 bytes: given back, a writable archive would trim its entry.
  std::string s = OzmTest::ReadFile(sArchive);
  const uint64_t uSpare = OzmASCII_Hash64NoCase("spare");
  bool isFound = false;
  for (size_t at = 24; at + 40 <= 424; at += 40)
    if (memcmp(&s[at + 32], &uSpare, 8) == 0) {
      const int64_t nUsed = 10;
      memcpy(&s[at + 24], &nUsed, 8);
      isFound = true;
    }
  ASSERT_TRUE(isFound);
  Replace(sArchive, s);

  ReadOnlyScope oReadOnly(sArchive);
  if (!oReadOnly.IsReadOnly()) GTEST_SKIP() << "this file system lets the process write any file";
  std::string sFatal;
  try {
    char lBuffer[16] = {};
    OzmFileInterface_c *pFile = OzmFileSystem_Open((sArchive + "/spare").c_str(), 0x41, 1);
    ASSERT_NE(pFile, nullptr);
    EXPECT_EQ(pFile->Read(lBuffer, (int64_t)sizeof lBuffer), 10);
    EXPECT_EQ(pFile->Write("x", 1), -1);
    pFile->Release();
    pFile = OzmFileSystem_GetFile((sArchive + "/a.txt").c_str());
    ASSERT_NE(pFile, nullptr);
    EXPECT_FALSE(pFile->Open(0x54, 3));
    EXPECT_FALSE(pFile->Open(0x61, 1)) << "truncating";
    EXPECT_TRUE(pFile->Open(0x41, 1));
    EXPECT_EQ(pFile->Read(lBuffer, (int64_t)sizeof lBuffer), 5);
    pFile->Release();
    for (uint32_t uFlags : {0x54u, 0x74u, 0x58u, 0x61u})
      EXPECT_EQ(OzmFileSystem_Open((sArchive + "/a.txt").c_str(), uFlags, 3), nullptr) << uFlags;
    EXPECT_EQ(OzmFileSystem_Open((sArchive + "/new").c_str(), 0x74, 3), nullptr);
    EXPECT_FALSE(OzmFileSystem_Delete((sArchive + "/a.txt").c_str()));
    EXPECT_EQ(OzmFileSystem_Rename((sArchive + "/a.txt").c_str(), (sArchive + "/b.txt").c_str()), -1);
    EXPECT_FALSE(OzmFileSystem_CreateFolder((sArchive + "/other").c_str()));
    EXPECT_TRUE(OzmFileSystem_CreateFolder((sArchive + "/dir").c_str())) << "the folder is there";
    EXPECT_FALSE(OzmFileSystem_RemoveFolder((sArchive + "/dir").c_str()));
    EXPECT_FALSE(OzmFileSystem_SetPermissions((sArchive + "/a.txt").c_str(), 1));
    EXPECT_TRUE(OzmFileSystem_Exists((sArchive + "/a.txt").c_str()));
    OzmFileSystemAR_c::GetGlobal()->CloseAll();
  } catch (const FatalException &e) {
    sFatal = e.GetText();
  }
  EXPECT_EQ(sFatal, "");
  EXPECT_EQ(OzmTest::ReadFile(sArchive), s);
}
