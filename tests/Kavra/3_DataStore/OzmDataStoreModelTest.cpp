// A random walk over the container's operations, checked step by step against a plain in-memory model
// of what the container must hold, and against the last committed state whenever the container is
// closed without a commit and opened again.
#include "3_DataStore/OzmDataStore.h"

#include "OzmDataStoreTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

using namespace OzmDataStoreTest;

namespace {

constexpr int32_t kNewest = OzmDataStore_c::kNewestRevision;

struct Revision_s
{
  int32_t nNumber = 0;
  std::vector<std::string> vChunks;
  std::vector<uint32_t> vMetadata;
  uint64_t uFileMetadata = 0;
};

struct File_s
{
  int32_t nEntriesPerPage = 1;
  std::vector<Revision_s> vRevisions; // newest first
};

typedef std::map<std::string, File_s> Model_t;

class ModelWalk_c
{
public:
  explicit ModelWalk_c(uint32_t uSeed) : m_cRandom(uSeed), m_sPath(Path("model.ocs")) {}

  void Run(int nSteps)
  {
    ASSERT_TRUE(m_cStore.CreateContainer(m_sPath.c_str(), true));
    for (int nStep = 0; nStep < nSteps && !::testing::Test::HasFatalFailure(); ++nStep) {
      SCOPED_TRACE("step " + std::to_string(nStep));
      Step();
    }
    if (::testing::Test::HasFatalFailure()) return;
    CloseWriter(true);
    Reopen();
    EXPECT_TRUE(m_cStore.CloseContainer());
  }

private:
  int Random(int nMin, int nMax) { return std::uniform_int_distribution<int>(nMin, nMax)(m_cRandom); }

  std::string RandomBytes()
  {
    int nLength = Random(0, 9) == 0 ? Random(1000, 4000) : Random(0, 60);
    std::string s(nLength, '\0');
    for (char &c : s)
      c = (char)Random(0, 255);
    return s;
  }

  std::string PickName()
  {
    static const char *s_aszNames[] = {"a", "b", "b/c", "dd", "e", ""};
    return s_aszNames[Random(0, 5)];
  }

  // A file the writer does not touch, with a committed record.
  const File_s *FreeFile(std::string *psName)
  {
    std::string sName = PickName();
    auto it = m_mModel.find(sName);
    if (it == m_mModel.end() || (m_pcWriter && m_sWriterFile == sName)) return nullptr;
    *psName = sName;
    return &it->second;
  }

  void Step()
  {
    const int nOp = Random(0, 99);
    if (nOp < 10)
      NewRevision();
    else if (nOp < 14)
      EditNewest();
    else if (nOp < 44)
      WriteChunk();
    else if (nOp < 48)
      SetFileMetadata();
    else if (nOp < 58)
      Commit();
    else if (nOp < 64)
      CloseWriter(true);
    else if (nOp < 80)
      CheckRevision();
    else if (nOp < 84)
      Delete();
    else if (nOp < 88)
      Rename();
    else if (nOp < 92)
      CheckInfo();
    else if (nOp < 95)
      Reopen();
    else
      CheckBulkMetadata();
  }

  void NewRevision()
  {
    if (m_pcWriter) return;
    std::string sName = PickName();
    File_s &rFile = m_mModel[sName];
    const bool isNew = rFile.vRevisions.empty();
    if (isNew) rFile.nEntriesPerPage = Random(1, 5);
    const int32_t nChunks = Random(1, 20);
    m_pcWriter = m_cStore.NewFile(sName.c_str(), 8, nChunks, rFile.nEntriesPerPage, 0, 4);
    ASSERT_NE(m_pcWriter, nullptr);
    Revision_s sRevision;
    sRevision.nNumber = isNew ? 0 : m_mCounter[sName] + 1;
    m_mCounter[sName] = sRevision.nNumber;
    ASSERT_EQ(m_pcWriter->GetRevision(), sRevision.nNumber);
    sRevision.vChunks.resize(nChunks);
    sRevision.vMetadata.resize(nChunks);
    // Something is always written, so that the revision reaches the file at the next commit.
    sRevision.uFileMetadata = m_cRandom();
    m_pcWriter->SetMetadata(&sRevision.uFileMetadata);
    rFile.vRevisions.insert(rFile.vRevisions.begin(), sRevision);
    m_sWriterFile = sName;
    m_isWriterNew = true;
  }

  void EditNewest()
  {
    if (m_pcWriter) return;
    std::string sName;
    if (!FreeFile(&sName)) return;
    m_pcWriter = m_cStore.OpenFile(sName.c_str(), kNewest);
    ASSERT_NE(m_pcWriter, nullptr);
    ASSERT_TRUE(m_pcWriter->IsWritable());
    m_sWriterFile = sName;
    m_isWriterNew = false;
  }

  Revision_s &WriterRevision() { return m_mModel[m_sWriterFile].vRevisions.front(); }

  void WriteChunk()
  {
    if (!m_pcWriter) return;
    Revision_s &rRevision = WriterRevision();
    const int32_t c = Random(0, (int)rRevision.vChunks.size() - 1);
    std::string sBytes = RandomBytes();
    uint32_t uMetadata = m_cRandom(), uOld = 0;
    if (Random(0, 3) == 0) {
      OzmBLOB_c cBLOB;
      if (!sBytes.empty()) cBLOB.Add(sBytes.data(), (int64_t)sBytes.size());
      ASSERT_TRUE(m_pcWriter->WriteInternal(c, &cBLOB, nullptr, -1, &uMetadata, &uOld));
    } else {
      const uint8_t *p = (const uint8_t *)sBytes.data();
      ASSERT_TRUE(m_pcWriter->Write(c, p, (int64_t)sBytes.size(), &uMetadata, &uOld));
    }
    EXPECT_EQ(uOld, rRevision.vMetadata[c]);
    rRevision.vChunks[c] = sBytes;
    rRevision.vMetadata[c] = uMetadata;
    if (Random(0, 4) == 0) CheckDescriptor(m_pcWriter, rRevision);
  }

  void SetFileMetadata()
  {
    if (!m_pcWriter) return;
    uint64_t uMetadata = m_cRandom();
    m_pcWriter->SetMetadata(&uMetadata);
    WriterRevision().uFileMetadata = uMetadata;
  }

  void Commit()
  {
    ASSERT_TRUE(m_cStore.Commit(Random(0, 1)));
    m_mDisk = m_mModel;
    m_mDiskCounter = m_mCounter;
    m_isWriterNew = false; // its revision's record is consistent now
  }

  void CloseWriter(bool isCommit)
  {
    if (!m_pcWriter) return;
    if (isCommit) Commit();
    m_cStore.CloseFile(m_pcWriter);
    m_pcWriter = nullptr;
  }

  void CheckDescriptor(OzmDataStoreFileDescriptor_c *pcFile, const Revision_s &rRevision)
  {
    ASSERT_EQ(pcFile->GetChunkCount(), (int32_t)rRevision.vChunks.size());
    ASSERT_EQ(pcFile->GetRevision(), rRevision.nNumber);
    uint64_t uFileMetadata = 0;
    pcFile->GetMetadata(&uFileMetadata);
    EXPECT_EQ(uFileMetadata, rRevision.uFileMetadata);
    for (int32_t c = 0; c < (int32_t)rRevision.vChunks.size(); ++c) {
      int64_t nOffset;
      int32_t nLength;
      uint32_t uMetadata = 0;
      ASSERT_TRUE(pcFile->PrepareRead(c, nOffset, nLength, &uMetadata, false));
      EXPECT_EQ(uMetadata, rRevision.vMetadata[c]) << "chunk " << c;
      EXPECT_EQ(ReadChunk(pcFile, c), rRevision.vChunks[c]) << "chunk " << c;
    }
  }

  void CheckRevision()
  {
    std::string sName;
    const File_s *pFile = FreeFile(&sName);
    if (!pFile && m_pcWriter && !m_isWriterNew && Random(0, 1)) {
      // Older revisions of the file being edited open read-only next to it.
      const File_s &rFile = m_mModel[m_sWriterFile];
      if (rFile.vRevisions.size() < 2) return;
      const Revision_s &rRevision = rFile.vRevisions[Random(1, (int)rFile.vRevisions.size() - 1)];
      OzmDataStoreFileDescriptor_c *pcFile = m_cStore.OpenFile(m_sWriterFile.c_str(), rRevision.nNumber);
      ASSERT_NE(pcFile, nullptr);
      EXPECT_FALSE(pcFile->IsWritable());
      CheckDescriptor(pcFile, rRevision);
      m_cStore.CloseFile(pcFile);
      return;
    }
    if (!pFile) return;
    const bool isNewest = Random(0, 1) == 0;
    const Revision_s &rRevision =
        pFile->vRevisions[isNewest ? 0 : Random(0, (int)pFile->vRevisions.size() - 1)];
    OzmDataStoreFileDescriptor_c *pcFile =
        m_cStore.OpenFile(sName.c_str(), isNewest ? kNewest : rRevision.nNumber);
    ASSERT_NE(pcFile, nullptr) << sName << " revision " << rRevision.nNumber;
    CheckDescriptor(pcFile, rRevision);
    m_cStore.CloseFile(pcFile);
  }

  void CheckInfo()
  {
    std::vector<std::string> vNames;
    for (auto &rItem : m_mModel)
      vNames.push_back(rItem.first);
    ASSERT_EQ(m_cStore.GetFileCount(), (int32_t)vNames.size());
    for (int32_t i = 0; i < (int32_t)vNames.size(); ++i) {
      if (m_pcWriter && m_isWriterNew && vNames[i] == m_sWriterFile) continue;
      OzmDataStoreN32List_t lRevisions, lCounts;
      OzmString_c sName;
      ASSERT_TRUE(m_cStore.GetFileInfo(i, nullptr, &sName, &lRevisions, &lCounts));
      EXPECT_EQ(std::string(sName.GetNonNullBuffer()), vNames[i]);
      const File_s &rFile = m_mModel[vNames[i]];
      ASSERT_EQ(lRevisions.GetCount(), (int32_t)rFile.vRevisions.size()) << vNames[i];
      for (int32_t r = 0; r < lRevisions.GetCount(); ++r) {
        EXPECT_EQ(lRevisions[r], rFile.vRevisions[r].nNumber);
        EXPECT_EQ(lCounts[r], (int32_t)rFile.vRevisions[r].vChunks.size());
      }
    }
  }

  void CheckBulkMetadata()
  {
    std::string sName;
    const File_s *pFile = FreeFile(&sName);
    if (!pFile) return;
    OzmDataStoreN32List_t lCounts;
    OzmBLOB_c cBLOB;
    ASSERT_TRUE(m_cStore.BulkReadMetadata(sName.c_str(), kNewest, &lCounts, &cBLOB));
    ASSERT_EQ(lCounts.GetCount(), (int32_t)pFile->vRevisions.size());
    const uint8_t *p = (const uint8_t *)cBLOB.GetBuffer();
    for (const Revision_s &rRevision : pFile->vRevisions) {
      for (size_t c = 0; c < rRevision.vChunks.size(); ++c, p += 20) {
        int32_t nLength;
        uint32_t uMetadata;
        memcpy(&nLength, p + 8, 4);
        memcpy(&uMetadata, p + 16, 4);
        EXPECT_EQ(nLength, (int32_t)rRevision.vChunks[c].size());
        EXPECT_EQ(uMetadata, rRevision.vMetadata[c]);
      }
    }
    EXPECT_EQ(p, (const uint8_t *)cBLOB.GetBuffer() + cBLOB.GetSize());
  }

  void Delete()
  {
    std::string sName;
    if (!FreeFile(&sName)) return;
    File_s &rFile = m_mModel[sName];
    const int32_t eAction = Random(0, 2);
    ASSERT_TRUE(m_cStore.DeleteFile(sName.c_str(), eAction));
    if (eAction == OzmDataStore_c::eDeleteOlderRevisions) {
      rFile.vRevisions.resize(1);
    } else if (eAction == OzmDataStore_c::eDeleteNewestRevision && rFile.vRevisions.size() > 1) {
      rFile.vRevisions.erase(rFile.vRevisions.begin());
      m_mCounter[sName] = rFile.vRevisions.front().nNumber;
    } else {
      m_mModel.erase(sName);
      m_mCounter.erase(sName);
    }
  }

  void Rename()
  {
    std::string sOld, sNew = PickName();
    if (!FreeFile(&sOld) || (m_pcWriter && m_sWriterFile == sNew)) return;
    ASSERT_TRUE(m_cStore.RenameFile(sOld.c_str(), sNew.c_str()));
    if (sOld == sNew) return;
    m_mModel[sNew] = m_mModel[sOld];
    m_mCounter[sNew] = m_mCounter[sOld];
    m_mModel.erase(sOld);
    m_mCounter.erase(sOld);
  }

  // Closed without a commit: everything since the last commit is gone, and the file must hold exactly
  // the last committed state.
  void Reopen()
  {
    m_pcWriter = nullptr; // the container closes it
    ASSERT_TRUE(m_cStore.CloseContainer());
    m_mModel = m_mDisk;
    m_mCounter = m_mDiskCounter;
    ASSERT_TRUE(m_cStore.OpenContainer(m_sPath.c_str())) << m_cStore.GetErrorText().GetNonNullBuffer();
    for (auto &rItem : m_mModel) {
      for (const Revision_s &rRevision : rItem.second.vRevisions) {
        OzmDataStoreFileDescriptor_c *pcFile = m_cStore.OpenFile(rItem.first.c_str(), rRevision.nNumber);
        ASSERT_NE(pcFile, nullptr) << rItem.first << " revision " << rRevision.nNumber;
        CheckDescriptor(pcFile, rRevision);
        m_cStore.CloseFile(pcFile);
      }
    }
    ASSERT_TRUE(m_cStore.EnableWriting()) << m_cStore.GetErrorText().GetNonNullBuffer();
  }

  std::mt19937 m_cRandom;
  std::string m_sPath;
  OzmDataStore_c m_cStore{2};
  Model_t m_mModel, m_mDisk;
  std::map<std::string, int32_t> m_mCounter, m_mDiskCounter; // each record's revision counter
  OzmDataStoreFileDescriptor_c *m_pcWriter = nullptr;
  std::string m_sWriterFile;
  bool m_isWriterNew = false; // a new revision not committed yet: its file is not opened by number
};

} // namespace

TEST(OzmDataStoreModel, RandomOperationsMatchTheModel)
{
  for (uint32_t uSeed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(uSeed));
    ModelWalk_c cWalk(uSeed);
    cWalk.Run(500);
  }
}
