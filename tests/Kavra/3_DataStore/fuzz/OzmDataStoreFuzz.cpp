// Container files from outside: whatever the bytes, opening one read-only, walking every stored file,
// revision and chunk with their metadata, then making it writable, writing, deleting, renaming and
// committing, never reaches a fatal check or a sanitizer report. What a successful commit wrote into a
// new revision reads back the same from the reopened file.
#include "3_DataStore/OzmDataStore.h"

#include "common/OzmFuzz.h"
#include "common/OzmTestSupport.h"

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kNewest = OzmDataStore_c::kNewestRevision;
// Mutated counts can be huge; a walk this deep covers every structure of the seeds and stays quick.
constexpr int32_t kMaxFiles = 8, kMaxRevisions = 6, kMaxChunks = 40;

std::string FuzzPath(const char *szName)
{
  return OzmTest::WorkFolder() + "/fuzz-" + std::to_string(getpid()) + "-" + szName;
}

std::string ChunkText(int32_t c)
{
  return "fuzz chunk " + std::to_string(c) + std::string(3 + 11 * c, (char)('k' + c));
}

std::vector<uint8_t> TakeFile(const std::string &sPath)
{
  const std::string s = OzmTest::ReadFile(sPath);
  unlink(sPath.c_str());
  return std::vector<uint8_t>(s.begin(), s.end());
}

void WriteChunk(OzmDataStoreFileDescriptor_c *pcFile, int32_t c, const std::string &s, uint8_t uMetadata)
{
  std::vector<uint8_t> vMetadata(pcFile->GetChunkMetadataSize(), uMetadata);
  const uint8_t *p = (const uint8_t *)s.data();
  pcFile->Write(c, p, (int64_t)s.size(), vMetadata.data(), nullptr);
}

// Small containers the engine writes: empty; two files with revisions, chunk and file metadata and
// pages only partly written; one with a file of file metadata only, a dropped older revision and a
// renamed file.
std::vector<std::vector<uint8_t>> MakeContainerSeeds()
{
  std::vector<std::vector<uint8_t>> vSeeds;
  const std::string sPath = FuzzPath("seed.ocs");
  {
    OzmDataStore_c cStore(4);
    cStore.CreateContainer(sPath.c_str(), true);
    cStore.CloseContainer();
    vSeeds.push_back(TakeFile(sPath));
  }
  {
    OzmDataStore_c cStore(4);
    cStore.CreateContainer(sPath.c_str(), true);
    for (int32_t r = 0; r < 2; ++r) {
      OzmDataStoreFileHandle_t pcFile(cStore.NewFile("a", 8, 7, 3, 0x54534554, 4));
      for (int32_t c = r; c < 7; c += 1 + r)
        WriteChunk(pcFile.get(), c, ChunkText(c), (uint8_t)(10 * r + c));
      const int64_t nMetadata = 1000 + r;
      pcFile->SetMetadata(&nMetadata);
      cStore.Commit(0);
    }
    OzmDataStoreFileHandle_t pcFile(cStore.NewFile("bb", 0, 2, 1, 0, 0));
    WriteChunk(pcFile.get(), 1, "bee", 0);
    cStore.Commit(0);
    pcFile.reset();
    cStore.CloseContainer();
    vSeeds.push_back(TakeFile(sPath));
  }
  {
    OzmDataStore_c cStore(4);
    cStore.CreateContainer(sPath.c_str(), true);
    OzmDataStoreFileHandle_t pcFile(cStore.NewFile("layer", 12, 40, 16, 0x20584251, 8));
    const int32_t anMetadata[3] = {1, 2, 3};
    pcFile->SetMetadata(anMetadata);
    cStore.Commit(0);
    pcFile.reset();
    for (int32_t r = 0; r < 3; ++r) {
      pcFile.reset(cStore.NewFile("old", 0, 3, 2, 0, 2));
      WriteChunk(pcFile.get(), r, ChunkText(r), (uint8_t)r);
      cStore.Commit(0);
      pcFile.reset();
    }
    cStore.DeleteFile("old", OzmDataStore_c::eDeleteOlderRevisions);
    pcFile.reset(cStore.NewFile("x", 0, 1, 1, 0, 0));
    WriteChunk(pcFile.get(), 0, "renamed", 0);
    cStore.Commit(0);
    pcFile.reset();
    cStore.RenameFile("x", "renamed/file");
    cStore.Commit(0);
    cStore.CloseContainer();
    vSeeds.push_back(TakeFile(sPath));
  }
  return vSeeds;
}

// Every read the container offers, on every file, revision and chunk within the bounds above.
void ReadEverything(OzmDataStore_c &rStore)
{
  for (OzmDataStoreFileIterator_c it = rStore.BeginFileIteration(nullptr); !it.IsAtEnd(); it.Next())
    (void)it.GetEntry().nRevision;
  const int32_t nFiles = rStore.GetFileCount();
  for (int32_t i = 0; i < nFiles && i < kMaxFiles; ++i) {
    OzmString_c sName;
    OzmDataStoreFileEntry_s sEntry;
    OzmDataStoreN32List_t lRevisions, lCounts;
    rStore.GetFileInfo(i, &sEntry, &sName, &lRevisions, &lCounts);
    const char *szName = sName.GetNonNullBuffer();
    OzmBLOB_c cBLOB;
    rStore.BulkReadMetadata(szName, kNewest, &lCounts, &cBLOB);
    for (int32_t k = 0; k < lRevisions.GetCount() && k < kMaxRevisions; ++k) {
      rStore.BulkReadMetadata(szName, lRevisions[k], nullptr, &cBLOB);
      OzmDataStoreFileHandle_t pcFile(rStore.OpenFile(szName, k == 0 ? kNewest : lRevisions[k]));
      if (!pcFile) continue;
      std::vector<uint8_t> vMetadata(pcFile->GetFileMetadataSize());
      pcFile->GetMetadata(vMetadata.data());
      vMetadata.assign(16 + pcFile->GetChunkMetadataSize(), 0);
      std::vector<uint8_t> vChunk(4096);
      for (int32_t c = 0; c < pcFile->GetChunkCount() && c < kMaxChunks; ++c) {
        int64_t nPosition = -1;
        pcFile->ReadInternal(c, cBLOB, &nPosition, vMetadata.data());
        int64_t nOffset;
        int32_t nLength;
        pcFile->PrepareRead(c, nOffset, nLength, vMetadata.data(), true);
        uint8_t *p = vChunk.data();
        int64_t nRemaining = (int64_t)vChunk.size();
        pcFile->Read(c, p, nRemaining, vMetadata.data());
      }
    }
  }
}

} // namespace

OZM_FUZZ_TARGET(DataStoreContainer, MakeContainerSeeds)
{
  const std::string sPath = FuzzPath("input.ocs");
  OzmTest::WriteFile(sPath, std::string((const char *)pData, nSize));
  bool isCommitted = false;
  {
    OzmDataStore_c cStore(2);
    if (cStore.OpenContainer(sPath.c_str())) {
      ReadEverything(cStore);
      if (cStore.EnableWriting()) {
        // A new file, a new revision of the first file (its layout is the file's), a rewrite through the
        // newest revision of the second, then dropping revisions and renaming. Names of the driver's
        // own are left alone: a second writable descriptor on one file is a caller's fault.
        OzmString_c sFirst("fuzz/none"), sSecond("fuzz/none");
        cStore.GetFileEntry(0, nullptr, &sFirst);
        cStore.GetFileEntry(1, nullptr, &sSecond);
        if (sFirst.StartsWith("fuzz/")) sFirst = "fuzz/none";
        if (sSecond.StartsWith("fuzz/")) sSecond = "fuzz/none";
        {
          OzmDataStoreFileHandle_t pcNew(cStore.NewFile("fuzz/new", 8, 5, 2, 0, 4));
          OzmDataStoreFileHandle_t pcFirst(
              sFirst == "fuzz/none" ? nullptr : cStore.NewFile(sFirst.GetNonNullBuffer(), 8, 3, 2, 0, 4));
          OzmDataStoreFileHandle_t pcSecond(cStore.OpenFile(sSecond.GetNonNullBuffer(), kNewest));
          for (int32_t c = 0; pcNew && c < 5; ++c) // none once the input used up its revision numbers
            WriteChunk(pcNew.get(), c, ChunkText(c), (uint8_t)c);
          if (pcFirst) WriteChunk(pcFirst.get(), 2, ChunkText(2), 2);
          if (pcSecond && pcSecond->GetChunkCount() > 0) WriteChunk(pcSecond.get(), 0, ChunkText(0), 0);
          isCommitted = cStore.Commit(0) && pcNew;
        }
        cStore.DeleteFile(sSecond.GetNonNullBuffer(), OzmDataStore_c::eDeleteNewestRevision);
        cStore.DeleteFile(sFirst.GetNonNullBuffer(), OzmDataStore_c::eDeleteOlderRevisions);
        cStore.RenameFile(sFirst.GetNonNullBuffer(), "fuzz/renamed");
        isCommitted = cStore.Commit(0) && isCommitted;
      }
      cStore.CloseContainer();
    }
  }
  // What the engine wrote over the input is input again.
  {
    OzmDataStore_c cStore(2);
    if (cStore.OpenContainer(sPath.c_str())) {
      ReadEverything(cStore);
      if (isCommitted) {
        OzmDataStoreFileHandle_t pcNew(cStore.OpenFile("fuzz/new", kNewest));
        OZM_FUZZ_CHECK(pcNew != nullptr);
        OzmBLOB_c cBLOB;
        for (int32_t c = 0; c < 5; ++c) {
          int64_t nPosition = -1;
          OZM_FUZZ_CHECK(pcNew->ReadInternal(c, cBLOB, &nPosition));
          OZM_FUZZ_CHECK(std::string((const char *)cBLOB.GetBuffer(), (size_t)cBLOB.GetSize()) ==
                         ChunkText(c));
        }
      }
      cStore.CloseContainer();
    } else {
      OZM_FUZZ_CHECK(!isCommitted);
    }
  }
  unlink(sPath.c_str());
}
