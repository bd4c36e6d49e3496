// The .oar format as other tools see it: archives written by the engine are decoded here from their bytes
// with the layout spelled out below (not with the engine's records), and archives written by hand here are
// read by the engine.
#include "2_Misc/OzmFileAR.h"

#include "OzmArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "1_AtomicTypes/OzmASCII.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmFileInterface.h"
#include "2_Misc/OzmFileSystemAR.h"
#include "5_ProxyInterface/OzmFatalException.h"
#include "common/OzmTestSupport.h"

using Ozm::KavraLib::FatalException;

namespace {

// The path hash written out from its definition: case folded, bytes signed, top bit cleared.
uint64_t PathHash(const std::string &s)
{
  uint64_t a = 0x9abd23015ef6784cull, b = 0x78f1239a0bcde456ull, c = 0xb256d09f3c78ae41ull, sum = 0;
  for (char ch : s) {
    if (ch >= 'A' && ch <= 'Z') ch = (char)(ch - 'A' + 'a');
    const int64_t v = (signed char)ch;
    sum += (uint64_t)v * b;
    const uint64_t b2 = (b + a) ^ 0xa37d4ef12589bc60ull;
    a = (a + c * b2) ^ (uint64_t)((int64_t)b2 >> 23);
    c = (c + 0x9c761bde345a28full) ^ 0x5def340178abc629ull;
    b = b2;
  }
  return sum & 0x7fffffffffffffffull;
}

uint64_t U(const std::string &s, size_t at, int nWidth)
{
  uint64_t u = 0;
  for (int i = nWidth - 1; i >= 0; --i)
    u = (u << 8) | (uint8_t)s.at(at + i);
  return u;
}
int64_t I64(const std::string &s, size_t at)
{
  return (int64_t)U(s, at, 8);
}
int16_t I16(const std::string &s, size_t at)
{
  return (int16_t)U(s, at, 2);
}
int32_t I32(const std::string &s, size_t at)
{
  return (int32_t)U(s, at, 4);
}

void Put(std::string &s, size_t at, uint64_t u, int nWidth)
{
  if (s.size() < at + nWidth) s.resize(at + nWidth, '\0');
  for (int i = 0; i < nWidth; ++i)
    s[at + i] = (char)(u >> (8 * i));
}

struct Loc_t
{
  int nSegment;
  int64_t nPosition;
  bool operator==(const Loc_t &) const = default;
};

struct Entry_t
{
  uint32_t uFlags;
  int64_t nPosition, nAllocated, nUsed;
  uint64_t uHash;
  int nSegment; // of the index block holding it: where the data lies
};

struct Record_t
{
  uint64_t uHash, uParent;
  int32_t nKind, nPermissions;
  std::string sName;
};

// An archive decoded from its files: 424-byte index blocks (24-byte header, 10 entries of 40 bytes) from
// position 0, 664-byte name blocks (10 records of 64 bytes) from position 424 of segment 0.
struct Decoded_t
{
  std::vector<std::string> lSegments;
  std::vector<Loc_t> lIndexBlocks, lNameBlocks;
  std::vector<Entry_t> lEntries; // chain order
  std::vector<Record_t> lRecords;

  const Entry_t *Find(uint64_t uHash) const
  {
    for (const Entry_t &e : lEntries)
      if (e.uFlags && e.uHash == uHash) return &e;
    return nullptr;
  }
  const Entry_t *Find(const std::string &sName) const { return Find(PathHash(sName)); }
  std::string Data(const Entry_t &e) const { return lSegments.at(e.nSegment).substr(e.nPosition, e.nUsed); }
  std::map<std::string, std::string> Files() const // name -> content
  {
    std::map<std::string, std::string> m;
    for (const Record_t &r : lRecords)
      if (r.nKind == 1) m[r.sName] = Find(r.uHash) ? Data(*Find(r.uHash)) : "(no entry)";
    return m;
  }
};

Loc_t Header(const std::string &s, size_t at, Loc_t *pNext)
{
  *pNext = {I16(s, at + 2), I64(s, at + 16)};
  return {I16(s, at), I64(s, at + 8)};
}

Decoded_t Decode(const std::string &sArchive)
{
  Decoded_t d;
  d.lSegments.push_back(OzmTest::ReadFile(sArchive));
  for (int i = 1; i < 1000; ++i) {
    char szSuffix[16];
    snprintf(szSuffix, sizeof szSuffix, ".%03d", i);
    if (!std::filesystem::exists(sArchive + szSuffix)) break;
    d.lSegments.push_back(OzmTest::ReadFile(sArchive + szSuffix));
  }
  Loc_t oAt{0, 0}, oNext;
  for (int k = 0; k < 100000; ++k) {
    const std::string &s = d.lSegments.at(oAt.nSegment);
    EXPECT_EQ(Header(s, oAt.nPosition, &oNext), oAt) << "index block " << k << " names its own place";
    d.lIndexBlocks.push_back(oAt);
    for (int e = 0; e < 10; ++e) {
      const size_t at = oAt.nPosition + 24 + 40 * e;
      d.lEntries.push_back({(uint32_t)U(s, at, 4), I64(s, at + 8), I64(s, at + 16), I64(s, at + 24),
                            U(s, at + 32, 8), oAt.nSegment});
    }
    if (oNext == oAt) break;
    oAt = oNext;
  }
  oAt = {0, 424};
  for (int k = 0; k < 100000; ++k) {
    const std::string &s = d.lSegments.at(oAt.nSegment);
    EXPECT_EQ(Header(s, oAt.nPosition, &oNext), oAt) << "name block " << k << " names its own place";
    d.lNameBlocks.push_back(oAt);
    for (int r = 0; r < 10; ++r) {
      const size_t at = oAt.nPosition + 24 + 64 * r;
      d.lRecords.push_back({U(s, at, 8), U(s, at + 8, 8), I32(s, at + 16), I32(s, at + 20),
                            std::string(s.c_str() + at + 24, strnlen(s.c_str() + at + 24, 40))});
    }
    if (oNext == oAt) break;
    oAt = oNext;
  }
  return d;
}

// The invariants every sound archive keeps.
void ExpectSound(const Decoded_t &d)
{
  // Regions follow each other in chain order.
  int64_t nEnd = 0;
  for (size_t i = 0; i < d.lEntries.size(); ++i) {
    const Entry_t &e = d.lEntries[i];
    if (!e.nAllocated && !e.nPosition) continue; // never used
    EXPECT_EQ(e.nPosition, nEnd) << "entry " << i;
    nEnd = e.nPosition + e.nAllocated;
    if (e.uFlags & 1) {
      EXPECT_LE(e.nUsed, e.nAllocated) << "entry " << i;
    }
  }
  EXPECT_LE(nEnd, (int64_t)d.lSegments[0].size());
  for (size_t k = 0; k < d.lIndexBlocks.size(); ++k) {
    const Entry_t *e = d.Find("xxxOzmFileIndex." + std::to_string(k));
    ASSERT_NE(e, nullptr) << "index block " << k;
    EXPECT_EQ(e->uFlags, 0xCu);
    EXPECT_EQ(e->nPosition, d.lIndexBlocks[k].nPosition);
  }
  for (size_t k = 0; k < d.lNameBlocks.size(); ++k) {
    const Entry_t *e = d.Find("xxxOzmMetaIndex." + std::to_string(k));
    ASSERT_NE(e, nullptr) << "name block " << k;
    EXPECT_TRUE(e->uFlags & 0x10);
    EXPECT_EQ(e->nPosition, d.lNameBlocks[k].nPosition);
    EXPECT_EQ(e->nUsed, 664);
  }
  // Records are packed and each names an entry of its kind; parents are known folders or 0.
  bool isFreeSeen = false;
  for (const Record_t &r : d.lRecords) {
    if (r.nKind == 0) {
      isFreeSeen = true;
      continue;
    }
    EXPECT_FALSE(isFreeSeen) << "records are packed: " << r.sName;
    EXPECT_EQ(r.uHash, PathHash(r.sName)) << r.sName;
    const Entry_t *e = d.Find(r.uHash);
    ASSERT_NE(e, nullptr) << r.sName;
    EXPECT_EQ(e->uFlags & 3, (uint32_t)r.nKind) << r.sName;
    const size_t nSlash = r.sName.rfind('/');
    if (r.uParent) {
      EXPECT_EQ(r.uParent, PathHash(r.sName.substr(0, nSlash))) << r.sName;
    }
  }
}

std::string ReadAll(const std::string &sPath)
{
  OzmFileInterface_c *pFile = OzmFileSystem_Open(sPath.c_str(), 0x41, 1);
  if (!pFile) return "(none)";
  std::string s((size_t)pFile->GetSize(), '\0');
  const int64_t nRead = pFile->Read(s.data(), (int64_t)s.size());
  pFile->Release();
  return nRead == (int64_t)s.size() ? s : "(short)";
}

void WriteAll(const std::string &sPath, const std::string &sData, uint32_t uFlags = 0x74)
{
  OzmFileInterface_c *pFile = OzmFileSystem_Open(sPath.c_str(), uFlags, 3);
  ASSERT_NE(pFile, nullptr) << sPath;
  EXPECT_EQ(pFile->Write(sData.data(), (int64_t)sData.size()), (int64_t)sData.size());
  pFile->Release();
}

class OzmAR : public testing::Test
{
protected:
  void SetUp() override { OzmDebug_SetErrorFileFolder(m_sFolder.c_str()); }
  // Everything written through, and no archive object kept that could hide later changes on disk.
  Decoded_t Snapshot(const std::string &sArchive)
  {
    OzmFileSystem_Flush();
    return Decode(sArchive);
  }
  OzmArchiveTest::RegisteredScope m_oScope;
  std::string m_sFolder = OzmArchiveTest::UniqueFolder("ar");
};

// What opening a damaged archive gives: the engine object's refusal, and whether a fatal check was reached.
struct Refusal_t
{
  bool isOpened = false;
  std::string sRefusal, sFatal;
};

Refusal_t OpenDirectly(const std::string &sArchive)
{
  Refusal_t r;
  try {
    OzmAR_c oArchive(sArchive.c_str());
    OzmScopedLock oLock(oArchive.oMutex, __FILE__, __LINE__);
    r.isOpened = oArchive.Open();
    r.sRefusal = oArchive.GetRefusal();
  } catch (const FatalException &e) {
    r.sFatal = e.GetText();
  }
  return r;
}

} // namespace

TEST(OzmARHash, FoldsCaseAndFollowsItsDefinition)
{
  const char *lTexts[] = {"", "a", "Data/Part1.BIN", "xxxOzmMetaIndex.0", "\xC3\xA9t\xC3\xA9/\xFF", "p1.oar"};
  for (const char *sz : lTexts) {
    SCOPED_TRACE(sz);
    EXPECT_EQ(OzmASCII_Hash64NoCase(sz), PathHash(sz));
    std::string sLower = sz;
    for (char &c : sLower)
      c = OzmASCII_ToLowerChar(c);
    EXPECT_EQ(OzmASCII_Hash64NoCase(sz), OzmASCII_Hash64(sLower.c_str())) << "the case-blind form of Hash64";
  }
  EXPECT_EQ(OzmASCII_Hash64NoCase(nullptr), 0u);
  EXPECT_EQ(OzmASCII_Hash64NoCase("DATA/X.bin"), OzmASCII_Hash64NoCase("data/x.BIN"));
  EXPECT_NE(OzmASCII_Hash64NoCase("ab"), OzmASCII_Hash64NoCase("ba"));
}

TEST_F(OzmAR, NewArchiveHasIndexAtZeroAndNamesAt424)
{
  const std::string sArchive = m_sFolder + "/p1.oar";
  ASSERT_TRUE(OzmFileSystem_CreateFolder(sArchive.c_str())) << "makes the archive";
  EXPECT_EQ(std::filesystem::file_size(sArchive), 1088u);
  const Decoded_t d = Decode(sArchive);
  ASSERT_EQ(d.lIndexBlocks.size(), 1u);
  ASSERT_EQ(d.lNameBlocks.size(), 1u);
  EXPECT_EQ(d.lNameBlocks[0], (Loc_t{0, 424}));
  const std::string &s = d.lSegments[0];
  EXPECT_EQ(I32(s, 4), 0) << "reserved";
  struct Expected
  {
    uint32_t uFlags;
    int64_t nPosition, nAllocated, nUsed;
    std::string sHashOf;
  };
  const Expected lExpected[] = {{0xC, 0, 424, 424, "xxxOzmFileIndex.0"},
                                {0x14, 424, 664, 664, "xxxOzmMetaIndex.0"},
                                {0x6, 1088, 0, 0, "p1.oar"}};
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const Entry_t &e = d.lEntries[i];
    const Expected x = i < 3 ? lExpected[i] : Expected{0, 0, 0, 0, ""};
    EXPECT_EQ(e.uFlags, x.uFlags);
    EXPECT_EQ(e.nPosition, x.nPosition);
    EXPECT_EQ(e.nAllocated, x.nAllocated);
    EXPECT_EQ(e.nUsed, x.nUsed);
    EXPECT_EQ(e.uHash, i < 3 ? PathHash(x.sHashOf) : 0u);
  }
  const Record_t &r = d.lRecords[0];
  EXPECT_EQ(r.sName, "p1.oar");
  EXPECT_EQ(r.uHash, PathHash("p1.oar"));
  EXPECT_EQ(r.uParent, 0u);
  EXPECT_EQ(r.nKind, 2);
  EXPECT_EQ(r.nPermissions, 3);
  for (int i = 1; i < 10; ++i)
    EXPECT_EQ(d.lRecords[i].nKind, 0);
  ExpectSound(d);
}

TEST_F(OzmAR, EngineArchiveDecodesIndependently)
{
  const std::string sArchive = m_sFolder + "/big.oar";
  std::map<std::string, std::string> mExpected;
  ASSERT_TRUE(OzmFileSystem_CreateFolder((sArchive + "/data").c_str()));
  ASSERT_TRUE(OzmFileSystem_CreateFolder((sArchive + "/data/deep").c_str()));
  for (int i = 0; i < 40; ++i) {
    const std::string sName = (i % 3   ? "data/"
                               : i % 2 ? "data/deep/"
                                       : "") +
                              std::string("F") + std::to_string(i) + ".bin";
    const std::string sData(size_t(i * 37 % 700 + 1), (char)('a' + i % 26));
    WriteAll(sArchive + "/" + sName, sData);
    mExpected[sName] = sData;
  }
  // Deletes, renames and growth behind a successor leave holes that later files reuse.
  for (int i = 0; i < 40; i += 7) {
    const std::string sName = (i % 3   ? "data/"
                               : i % 2 ? "data/deep/"
                                       : "") +
                              std::string("F") + std::to_string(i) + ".bin";
    ASSERT_TRUE(OzmFileSystem_Delete((sArchive + "/" + sName).c_str())) << sName;
    mExpected.erase(sName);
  }
  ASSERT_EQ(OzmFileSystem_Rename((sArchive + "/data/F1.bin").c_str(),
                                 (sArchive + "/data/deep/renamed.bin").c_str()),
            0);
  mExpected["data/deep/renamed.bin"] = mExpected["data/F1.bin"];
  mExpected.erase("data/F1.bin");
  WriteAll(sArchive + "/data/F2.bin", std::string(900, 'G'), 0x5C);
  mExpected["data/F2.bin"] += std::string(900, 'G');
  WriteAll(sArchive + "/late.txt", "late");
  mExpected["late.txt"] = "late";

  const Decoded_t d = Snapshot(sArchive);
  EXPECT_GE(d.lIndexBlocks.size(), 5u);
  EXPECT_GE(d.lNameBlocks.size(), 4u);
  ExpectSound(d);
  EXPECT_EQ(d.Files(), mExpected);
  const Entry_t *pDeep = d.Find("data/deep");
  ASSERT_NE(pDeep, nullptr);
  for (const Record_t &r : d.lRecords)
    if (r.sName.rfind("data/deep/", 0) == 0) {
      EXPECT_EQ(r.uParent, PathHash("data/deep")) << r.sName;
    }
  // The engine reads its own archive afresh the same way.
  OzmFileSystemAR_c::GetGlobal()->CloseAll();
  for (const auto &[sName, sData] : mExpected)
    EXPECT_EQ(ReadAll(sArchive + "/" + sName), sData) << sName;
}

TEST_F(OzmAR, FreedRegionsAreReusedAndMerged)
{
  const std::string sArchive = m_sFolder + "/free.oar";
  for (const char *sz : {"a", "b", "c", "d"})
    WriteAll(sArchive + "/" + sz, std::string(300, *sz));
  const Decoded_t d0 = Snapshot(sArchive);
  const int64_t nB = d0.Find("b")->nPosition, nEnd = (int64_t)d0.lSegments[0].size();
  EXPECT_EQ(d0.Find("c")->nPosition, nB + 300);

  // Equal size: the freed region is taken again.
  ASSERT_TRUE(OzmFileSystem_Delete((sArchive + "/b").c_str()));
  WriteAll(sArchive + "/e", std::string(300, 'e'));
  Decoded_t d = Snapshot(sArchive);
  EXPECT_EQ(d.Find("e")->nPosition, nB);
  EXPECT_EQ((int64_t)d.lSegments[0].size(), nEnd) << "the archive did not grow";

  // Two neighbouring holes merge: 550 bytes fit where 300 + 300 were.
  ASSERT_TRUE(OzmFileSystem_Delete((sArchive + "/e").c_str()));
  ASSERT_TRUE(OzmFileSystem_Delete((sArchive + "/c").c_str()));
  d = Snapshot(sArchive);
  int nFree = 0;
  for (const Entry_t &e : d.lEntries)
    if (!e.uFlags && e.nAllocated) {
      ++nFree;
      EXPECT_EQ(e.nPosition, nB);
      EXPECT_EQ(e.nAllocated, 600);
    }
  EXPECT_EQ(nFree, 1);
  WriteAll(sArchive + "/f", std::string(550, 'f'));
  d = Snapshot(sArchive);
  EXPECT_EQ(d.Find("f")->nPosition, nB);
  EXPECT_EQ(d.Find("f")->nAllocated, 600) << "50 spare bytes stay with the file";
  EXPECT_EQ((int64_t)d.lSegments[0].size(), nEnd);
  ExpectSound(d);

  // 100 spare bytes or more go to a free entry right after the file.
  ASSERT_TRUE(OzmFileSystem_Delete((sArchive + "/f").c_str()));
  WriteAll(sArchive + "/g", std::string(20, 'g'));
  d = Snapshot(sArchive);
  EXPECT_EQ(d.Find("g")->nPosition, nB);
  EXPECT_EQ(d.Find("g")->nAllocated, 20);
  bool isSpareFound = false;
  for (const Entry_t &e : d.lEntries)
    isSpareFound |= !e.uFlags && e.nPosition == nB + 20 && e.nAllocated == 580;
  EXPECT_TRUE(isSpareFound);
  ExpectSound(d);
  EXPECT_EQ(ReadAll(sArchive + "/d"), std::string(300, 'd'));
}

TEST_F(OzmAR, WritesGrowInPlaceAtTheEndAndMoveBehindASuccessor)
{
  const std::string sArchive = m_sFolder + "/grow.oar";
  WriteAll(sArchive + "/first", std::string(50, '1'));
  OzmFileInterface_c *pLast = OzmFileSystem_Open((sArchive + "/last").c_str(), 0x74, 3);
  ASSERT_NE(pLast, nullptr);
  ASSERT_EQ(pLast->Write("0123456789", 10), 10);
  Decoded_t d = Snapshot(sArchive);
  const int64_t nLast = d.Find("last")->nPosition;
  EXPECT_EQ(d.Find("last")->nUsed, 10);
  EXPECT_EQ(d.Find("last")->nAllocated, 100);
  EXPECT_EQ((int64_t)d.lSegments[0].size(), nLast + 100) << "100 bytes reserved on disk";
  ASSERT_EQ(pLast->Write("abcdefghij", 10), 10);
  d = Snapshot(sArchive);
  EXPECT_EQ(d.Find("last")->nPosition, nLast) << "the last file grows in place";
  EXPECT_EQ(d.Find("last")->nUsed, 20);
  EXPECT_EQ(d.Find("last")->nAllocated, 110);
  pLast->Release();

  // "first" has a successor: growing moves it and keeps its bytes; its old place becomes free.
  const int64_t nFirst = d.Find("first")->nPosition;
  WriteAll(sArchive + "/first", std::string(200, '2'), 0x5C);
  d = Snapshot(sArchive);
  EXPECT_GT(d.Find("first")->nPosition, nLast);
  EXPECT_EQ(d.Data(*d.Find("first")), std::string(50, '1') + std::string(200, '2'));
  bool isOldFree = false;
  for (const Entry_t &e : d.lEntries)
    isOldFree |= !e.uFlags && e.nPosition == nFirst && e.nAllocated == 100;
  EXPECT_TRUE(isOldFree);
  EXPECT_EQ(d.Data(*d.Find("last")), "0123456789abcdefghij");
  ExpectSound(d);

  // Overwriting near the end of a file that must move keeps its length (no bytes are lost). "hole" takes the
  // free region, so "tail" follows "mid".
  WriteAll(sArchive + "/mid", std::string(500, 'm'));
  WriteAll(sArchive + "/hole", "h");
  WriteAll(sArchive + "/tail", "t");
  const int64_t nTail = Snapshot(sArchive).Find("tail")->nPosition;
  OzmFileInterface_c *pMid = OzmFileSystem_Open((sArchive + "/mid").c_str(), 0x54, 3);
  ASSERT_NE(pMid, nullptr);
  ASSERT_EQ(pMid->Seek(450, eOzmFileSeek_Begin), 450);
  ASSERT_EQ(pMid->Write("XXXXXXXXXX", 10), 10);
  EXPECT_EQ(pMid->GetSize(), 500);
  pMid->Release();
  EXPECT_EQ(ReadAll(sArchive + "/mid"), std::string(450, 'm') + "XXXXXXXXXX" + std::string(40, 'm'));
  d = Snapshot(sArchive);
  EXPECT_GT(d.Find("mid")->nPosition, nTail) << "moved behind its successor";
  ExpectSound(d);
}

TEST_F(OzmAR, RemovingANameMovesTheLastRecordIntoItsPlace)
{
  const std::string sArchive = m_sFolder + "/names.oar";
  for (int i = 0; i < 13; ++i)
    WriteAll(sArchive + "/n" + std::to_string(i), std::to_string(i));
  Decoded_t d = Snapshot(sArchive);
  int nPlaceOf3 = -1;
  for (size_t r = 0; r < d.lRecords.size(); ++r)
    if (d.lRecords[r].sName == "n3") nPlaceOf3 = (int)r;
  ASSERT_GE(nPlaceOf3, 0);
  ASSERT_TRUE(OzmFileSystem_Delete((sArchive + "/N3").c_str())) << "names ignore case";
  d = Snapshot(sArchive);
  EXPECT_EQ(d.lRecords[nPlaceOf3].sName, "n12");
  ExpectSound(d);
  OzmFileSystemAR_c::GetGlobal()->CloseAll();
  EXPECT_EQ(ReadAll(sArchive + "/n12"), "12");
  EXPECT_EQ(ReadAll(sArchive + "/n11"), "11");
  EXPECT_FALSE(OzmFileSystem_Exists((sArchive + "/n3").c_str()));
}

TEST_F(OzmAR, HandWrittenSegmentedArchiveIsRead)
{
  // Index block 0 in the archive file leads to index block 1 at position 0 of "f.oar.001".
  const std::string sArchive = m_sFolder + "/f.oar";
  std::string s0(1088, '\0'), s1(424, '\0');
  auto Entry = [](std::string &s, int64_t nBlock, int nSlot, uint32_t uFlags, int nSegment, int64_t nPosition,
                  int64_t nAllocated, int64_t nUsed, const std::string &sHashOf) {
    const size_t at = nBlock + 24 + 40 * nSlot;
    Put(s, at, uFlags, 4);
    Put(s, at + 4, (uint64_t)nSegment, 2);
    Put(s, at + 8, nPosition, 8);
    Put(s, at + 16, nAllocated, 8);
    Put(s, at + 24, nUsed, 8);
    Put(s, at + 32, PathHash(sHashOf), 8);
  };
  auto Header = [](std::string &s, int64_t at, int nSegment, int64_t nPosition, int nNext,
                   int64_t nNextPosition) {
    Put(s, at, (uint64_t)nSegment, 2);
    Put(s, at + 2, (uint64_t)nNext, 2);
    Put(s, at + 8, nPosition, 8);
    Put(s, at + 16, nNextPosition, 8);
  };
  auto Record = [](std::string &s, int nSlot, int nKind, const std::string &sName,
                   const std::string &sParent) {
    const size_t at = 424 + 24 + 64 * nSlot;
    Put(s, at, PathHash(sName), 8);
    Put(s, at + 8, sParent.empty() ? 0 : PathHash(sParent), 8);
    Put(s, at + 16, (uint64_t)nKind, 4);
    Put(s, at + 20, 3, 4);
    memcpy(&s[at + 24], sName.c_str(), sName.size());
  };
  Header(s0, 0, 0, 0, 1, 0);
  Entry(s0, 0, 0, 0xC, 0, 0, 424, 424, "xxxOzmFileIndex.0");
  Entry(s0, 0, 1, 0x14, 0, 424, 664, 664, "xxxOzmMetaIndex.0");
  Entry(s0, 0, 2, 0x6, 0, 1088, 0, 0, "f.oar");
  Entry(s0, 0, 3, 0x5, 0, 1088, 5, 5, "a.txt");
  Header(s0, 424, 0, 424, 0, 424);
  Record(s0, 0, 2, "f.oar", "");
  Record(s0, 1, 1, "a.txt", "");
  Record(s0, 2, 2, "seg", "");
  Record(s0, 3, 1, "seg/b.bin", "seg");
  s0 += "hello";
  Header(s1, 0, 1, 0, 1, 0);
  Entry(s1, 0, 0, 0xC, 1, 0, 424, 424, "xxxOzmFileIndex.1");
  Entry(s1, 0, 1, 0x5, 1, 424, 6, 6, "seg/b.bin");
  Entry(s1, 0, 2, 0x6, 1, 430, 0, 0, "seg");
  s1 += "world!";
  OzmTest::WriteFile(sArchive, s0);
  OzmTest::WriteFile(sArchive + ".001", s1);

  EXPECT_EQ(ReadAll(sArchive + "/a.txt"), "hello");
  EXPECT_EQ(ReadAll(sArchive + "/SEG/b.bin"), "world!");
  EXPECT_TRUE(OzmFileSystem_IsFolder((sArchive + "/seg").c_str()));
  WriteAll(sArchive + "/new.txt", "xyz");
  OzmFileSystemAR_c::GetGlobal()->CloseAll();
  EXPECT_EQ(ReadAll(sArchive + "/new.txt"), "xyz");
  EXPECT_EQ(ReadAll(sArchive + "/seg/b.bin"), "world!");
  EXPECT_EQ(
      Snapshot(sArchive).Files(),
      (std::map<std::string, std::string>{{"a.txt", "hello"}, {"new.txt", "xyz"}, {"seg/b.bin", "world!"}}));

  // A segment cut anywhere loses its index block or a region: the archive is refused, and left as it is.
  OzmFileSystemAR_c::GetGlobal()->CloseAll();
  const std::string sSegment0 = OzmTest::ReadFile(sArchive), sSegment1 = OzmTest::ReadFile(sArchive + ".001");
  for (size_t n = 0; n < sSegment1.size(); ++n) {
    SCOPED_TRACE(n);
    std::filesystem::remove(sArchive + ".001"); // a new file: truncating one makes the system write it first
    OzmTest::WriteFile(sArchive + ".001", sSegment1.substr(0, n));
    const Refusal_t r = OpenDirectly(sArchive);
    EXPECT_EQ(r.sFatal, "");
    EXPECT_FALSE(r.isOpened);
    EXPECT_EQ(r.sRefusal, "Corrupt file, index corrupt");
    EXPECT_EQ(ReadAll(sArchive + "/a.txt"), "(none)");
    EXPECT_EQ(OzmTest::ReadFile(sArchive), sSegment0);
    EXPECT_EQ(OzmTest::ReadFile(sArchive + ".001"), sSegment1.substr(0, n));
  }
}

TEST_F(OzmAR, DamagedIndexOrNameBlocksAreRefused)
{
  struct Case
  {
    const char *szName;
    void (*pfnDamage)(std::string &s0, const Decoded_t &d);
    const char *szRefusal;
  };
  // Block 1 is the second index block of an archive with 12 files.
  const Case lCases[] = {
      {"chain returns to block 0",
       [](std::string &s, const Decoded_t &d) { Put(s, d.lIndexBlocks[1].nPosition + 16, 0, 8); },
       "Corrupt .oar-file. Next indexblock refers to an invalid (or already used) file-position [0]"},
      {"next block past the end", [](std::string &s, const Decoded_t &) { Put(s, 16, (uint64_t)1 << 40, 8); },
       "Corrupt file, index corrupt"},
      {"negative next position", [](std::string &s, const Decoded_t &) { Put(s, 16, (uint64_t)-424, 8); },
       "Corrupt file, index corrupt"},
      {"block names another place",
       [](std::string &s, const Decoded_t &d) { Put(s, d.lIndexBlocks[1].nPosition + 8, 8, 8); },
       "Corrupt file, index corrupt"},
      {"next segment out of range", [](std::string &s, const Decoded_t &) { Put(s, 2, 5000, 2); },
       "Corrupt file, index corrupt"},
      {"negative next segment", [](std::string &s, const Decoded_t &) { Put(s, 2, (uint64_t)-1, 2); },
       "Corrupt file, index corrupt"},
      {"missing segment file", [](std::string &s, const Decoded_t &) { Put(s, 2, 1, 2); },
       "Unable to open file"},
      {"negative allocation",
       [](std::string &s, const Decoded_t &) { Put(s, 24 + 40 * 4 + 16, (uint64_t)-5, 8); },
       "Corrupt file, index corrupt"},
      {"negative position",
       [](std::string &s, const Decoded_t &) { Put(s, 24 + 40 * 4 + 8, (uint64_t)-5, 8); },
       "Corrupt file, index corrupt"},
      {"region past the end of the file",
       [](std::string &s, const Decoded_t &) { Put(s, 24 + 40 * 4 + 16, (uint64_t)1 << 40, 8); },
       "Corrupt file, index corrupt"},
      {"region ending one byte past the file",
       [](std::string &s, const Decoded_t &) {
         Put(s, 24 + 40 * 4 + 8, s.size() - (size_t)I64(s, 24 + 40 * 4 + 16) + 1, 8);
       },
       "Corrupt file, index corrupt"},
      {"file longer than its region",
       [](std::string &s, const Decoded_t &) { Put(s, 24 + 40 * 4 + 24, 1 << 20, 8); },
       "Corrupt file, index corrupt"},
      {"first entry is not the index", [](std::string &s, const Decoded_t &) { Put(s, 24, 0, 4); },
       "Corrupt file, index corrupt"},
      {"cut inside the last region", [](std::string &s, const Decoded_t &) { s.pop_back(); },
       "Corrupt file, index corrupt"},
      {"cut inside the second index block",
       [](std::string &s, const Decoded_t &d) { s.resize(d.lIndexBlocks[1].nPosition + 100); },
       "Corrupt file, index corrupt"},
      {"name block without entry", [](std::string &s, const Decoded_t &) { Put(s, 24 + 40 + 32, 0, 8); },
       "Meta index not found!"},
      {"name chain leaves the name blocks", [](std::string &s, const Decoded_t &) { Put(s, 424 + 16, 0, 8); },
       "Meta index not found!"},
      {"name block names another place", [](std::string &s, const Decoded_t &) { Put(s, 424 + 8, 0, 8); },
       "Meta index not found!"},
  };
  int n = 0;
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    const std::string sArchive = m_sFolder + "/d" + std::to_string(n++) + ".oar";
    for (int i = 0; i < 12; ++i)
      WriteAll(sArchive + "/f" + std::to_string(i), "data" + std::to_string(i));
    OzmFileSystemAR_c::GetGlobal()->CloseAll();
    Decoded_t d = Decode(sArchive);
    ASSERT_GE(d.lIndexBlocks.size(), 2u);
    ASSERT_GE(d.lNameBlocks.size(), 2u);
    std::string s0 = d.lSegments[0];
    c.pfnDamage(s0, d);
    OzmTest::WriteFile(sArchive, s0);

    const Refusal_t r = OpenDirectly(sArchive);
    EXPECT_EQ(r.sFatal, "");
    EXPECT_FALSE(r.isOpened);
    EXPECT_EQ(r.sRefusal, c.szRefusal);
    // Through the file layer the refused archive is a missing one: no file, no folder, nothing made.
    std::string sFatal;
    try {
      EXPECT_EQ(OzmFileSystem_Open((sArchive + "/f1").c_str(), 0x41, 1), nullptr);
      EXPECT_EQ(OzmFileSystem_Open((sArchive + "/new").c_str(), 0x74, 3), nullptr);
      EXPECT_EQ(OzmFileSystem_GetFile((sArchive + "/f1").c_str()), nullptr);
      EXPECT_FALSE(OzmFileSystem_Exists((sArchive + "/f1").c_str()));
      EXPECT_FALSE(OzmFileSystem_CreateFolder((sArchive + "/dir").c_str()));
      EXPECT_EQ(OzmFileSystem_Rename((sArchive + "/f1").c_str(), (sArchive + "/f2").c_str()), -1);
      int nWalked = 0;
      OzmFileSystem_ForEachFile(
          sArchive.c_str(), "", [](const char *, void *, void *p) { ++*(int *)p; }, nullptr, &nWalked, true);
      EXPECT_EQ(nWalked, 0);
      OzmARSession oSession;
      EXPECT_FALSE(oSession.Open(sArchive.c_str(), true));
    } catch (const FatalException &e) {
      sFatal = e.GetText();
    }
    EXPECT_EQ(sFatal, "");
    EXPECT_EQ(OzmFileSystemAR_c::GetGlobal()->GetOpenCount(), 0) << "nothing half-open stays behind";
    EXPECT_EQ(OzmFileSystemAR_c::GetGlobal()->GetKeptCount(), 0);
    EXPECT_EQ(OzmTest::ReadFile(sArchive), s0) << "nothing written";
  }
}

TEST_F(OzmAR, RandomDamageNeverReachesAFatalCheck)
{
  // Fields of index and name blocks overwritten with random values: every use of the archive either works
  // or fails as for a missing archive or file; nothing reads or writes out of bounds (run under the
  // sanitizers).
  const std::string sSound = m_sFolder + "/sound.oar";
  for (int i = 0; i < 25; ++i)
    WriteAll(sSound + "/d" + std::to_string(i % 3) + "/f" + std::to_string(i), std::string(i * 13 + 1, 'x'));
  OzmFileSystemAR_c::GetGlobal()->CloseAll();
  const Decoded_t d = Decode(sSound);
  std::vector<int64_t> lBlocks;
  for (const Loc_t &l : d.lIndexBlocks)
    lBlocks.push_back(l.nPosition);
  for (const Loc_t &l : d.lNameBlocks)
    lBlocks.push_back(l.nPosition);
  std::mt19937 oRandom(7);
  int nRefused = 0;
  for (int n = 0; n < 150; ++n) {
    std::string s = d.lSegments[0];
    for (int k = 0; k < 1 + (int)(oRandom() % 3); ++k) {
      const int64_t nBlock = lBlocks[oRandom() % lBlocks.size()];
      const int nWidth = 1 << (oRandom() % 4);
      const uint64_t lValues[] = {
          0, 1, (uint64_t)-1, 424, 1088, oRandom(), ((uint64_t)oRandom() << 32) | oRandom()};
      Put(s, (size_t)(nBlock + oRandom() % 424) & ~(size_t)(nWidth - 1), lValues[oRandom() % 7], nWidth);
    }
    const std::string sArchive = m_sFolder + "/r" + std::to_string(n) + ".oar";
    OzmTest::WriteFile(sArchive, s);
    const Refusal_t r = OpenDirectly(sArchive);
    ASSERT_EQ(r.sFatal, "") << "round " << n;
    nRefused += !r.isOpened;
    // Sizes read from damaged entries are not trusted here either: reads go into a small buffer.
    auto Touch = [](const std::string &sPath, uint32_t uFlags, const std::string &sData) {
      OzmFileInterface_c *pFile = OzmFileSystem_Open(sPath.c_str(), uFlags, 3);
      if (!pFile) return;
      char lBuffer[4096];
      pFile->Read(lBuffer, std::min<int64_t>(pFile->GetSize(), (int64_t)sizeof lBuffer));
      pFile->Write(sData.data(), (int64_t)sData.size());
      pFile->Release();
    };
    std::string sFatal;
    try {
      int nWalked = 0;
      OzmFileSystem_ForEachFile(
          sArchive.c_str(), "", [](const char *, void *, void *p) { ++*(int *)p; }, nullptr, &nWalked, true);
      for (int i = 0; i < 25; ++i)
        Touch(sArchive + "/d" + std::to_string(i % 3) + "/f" + std::to_string(i), 0x41, "");
      Touch(sArchive + "/d1/f4", 0x5C, std::string(700, 'y'));
      Touch(sArchive + "/new", 0x74, "new");
      OzmFileSystem_Delete((sArchive + "/d0/f3").c_str());
      OzmFileSystem_Rename((sArchive + "/d2/f5").c_str(), (sArchive + "/d0/f5").c_str());
      OzmFileSystemAR_c::GetGlobal()->CloseAll();
      Touch(sArchive + "/new", 0x41, "");
    } catch (const FatalException &e) {
      sFatal = e.GetText();
    }
    ASSERT_EQ(sFatal, "") << "round " << n;
    OzmFileSystemAR_c::GetGlobal()->CloseAll();
  }
  EXPECT_GT(nRefused, 0);
  EXPECT_LT(nRefused, 150);
}
