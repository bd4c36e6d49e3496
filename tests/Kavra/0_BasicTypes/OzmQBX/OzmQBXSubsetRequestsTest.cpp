#include "0_BasicTypes/OzmQBX/OzmQBXSubsetRequests.h"

#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"
#include "4_ObjectModel/OzmJobIDList.h"
#include "OzmVolumeDataTestDoubles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#ifdef _OPENMP
#include <omp.h>
#endif

using Ozm::KavraLib::DataBlock;
using namespace OzmVolumeDataTest;

namespace {

// The analytic volume: an integer code per LOD 0 voxel, fitting every format (1-bit: one bit of it).
uint64_t Code(const int32_t p[3])
{
  return (uint64_t)(p[0] * 7 + p[1] * 13 + p[2] * 29 + 3) % 251;
}
uint64_t CodeIn(int32_t eFormat, const int32_t p[3])
{
  return eFormat == 0 ? (Code(p) % 3 == 0 ? 1 : 0) : Code(p);
}

void Put(void *pBuffer, int32_t eFormat, int64_t i, uint64_t v)
{
  switch (eFormat) {
  case 0: {
    uint8_t &b = ((uint8_t *)pBuffer)[i / 8];
    b = (uint8_t)(v ? b | (1u << (i % 8)) : b & ~(1u << (i % 8)));
    break;
  }
  case 1:
    ((uint8_t *)pBuffer)[i] = (uint8_t)v;
    break;
  case 2:
    ((uint16_t *)pBuffer)[i] = (uint16_t)v;
    break;
  case 3:
    ((float *)pBuffer)[i] = (float)v;
    break;
  case 4:
    ((uint32_t *)pBuffer)[i] = (uint32_t)v;
    break;
  case 5:
    ((double *)pBuffer)[i] = (double)v;
    break;
  default:
    ((uint64_t *)pBuffer)[i] = v;
    break;
  }
}
uint64_t Get(const void *pBuffer, int32_t eFormat, int64_t i)
{
  switch (eFormat) {
  case 0:
    return (((const uint8_t *)pBuffer)[i / 8] >> (i % 8)) & 1;
  case 1:
    return ((const uint8_t *)pBuffer)[i];
  case 2:
    return ((const uint16_t *)pBuffer)[i];
  case 3:
    return (uint64_t)((const float *)pBuffer)[i];
  case 4:
    return ((const uint32_t *)pBuffer)[i];
  case 5:
    return (uint64_t)((const double *)pBuffer)[i];
  default:
    return ((const uint64_t *)pBuffer)[i];
  }
}

// A three-dimensional layer cut into chunks of nChunk voxels at its LOD with a margin of nMargin voxels;
// each chunk's block holds the analytic codes, margins included.
struct Layer_s
{
  LayoutDouble_c oLayout;
  std::vector<std::unique_ptr<ChunkDouble_c>> vChunks;
  std::vector<std::unique_ptr<OzmDataBlock_c>> vBlocks;
  std::vector<std::unique_ptr<CacheItemDouble_c>> vItems;

  Layer_s(int32_t eFormat, const int32_t anVolume[3], int32_t nChunk, int32_t nMargin, int32_t nLOD,
          int32_t iFull, int32_t nComponents = 1)
  {
    int32_t anStep[3];
    for (int d = 0; d < 3; ++d)
      anStep[d] = d == iFull ? nChunk : nChunk << nLOD;
    for (int32_t z = 0; z < anVolume[2]; z += anStep[2])
      for (int32_t y = 0; y < anVolume[1]; y += anStep[1])
        for (int32_t x = 0; x < anVolume[0]; x += anStep[0]) {
          auto pChunk = std::make_unique<ChunkDouble_c>();
          pChunk->pLayout = &oLayout;
          pChunk->nLOD = nLOD;
          const int32_t anAt[3] = {x, y, z};
          int32_t anCells[3];
          for (int d = 0; d < 3; ++d) {
            const int32_t s = d == iFull ? 0 : nLOD;
            pChunk->anMinNoMargin[d] = anAt[d];
            pChunk->anMaxNoMargin[d] = std::min(anAt[d] + anStep[d], anVolume[d]);
            pChunk->anMin[d] = anAt[d] - (nMargin << s);
            pChunk->anMax[d] = pChunk->anMaxNoMargin[d] + (nMargin << s);
            anCells[d] = (pChunk->anMax[d] - pChunk->anMin[d] + (1 << s) - 1) >> s;
          }
          auto pBlock = OzmDataBlock_c::Create3D((DataBlock::Format)eFormat, nComponents, anCells[0],
                                                 anCells[1], anCells[2], DataBlock::MEMORY_CPU);
          int32_t anPitch[4];
          pBlock->GetPitch(anPitch[0], anPitch[1], anPitch[2], anPitch[3]);
          void *pData = pBlock->GetWriteBuffer(pBlock->GetFormat());
          const int32_t nBitScale = eFormat == 0 ? 8 : 1;
          for (int32_t k = 0; k < anCells[2]; ++k)
            for (int32_t j = 0; j < anCells[1]; ++j)
              for (int32_t i = 0; i < anCells[0]; ++i) {
                const int32_t anIndex[3] = {i, j, k};
                int32_t p[3];
                for (int d = 0; d < 3; ++d)
                  p[d] = pChunk->anMin[d] + (anIndex[d] << (d == iFull ? 0 : nLOD));
                Put(pData, eFormat,
                    i + (int64_t)j * anPitch[1] * nBitScale + (int64_t)k * anPitch[2] * nBitScale,
                    CodeIn(eFormat, p));
              }
          auto pItem = std::make_unique<CacheItemDouble_c>();
          pItem->pChunk = pChunk.get();
          pItem->pBlock = pBlock.get();
          vChunks.push_back(std::move(pChunk));
          vBlocks.push_back(std::move(pBlock));
          vItems.push_back(std::move(pItem));
        }
  }
};

struct Case_s
{
  int32_t eFormat;
  int32_t nLOD;
  int32_t iFull;
  int32_t anMin[3];
  int32_t anMax[3];
};

std::vector<Ozm::KavraLib::VolumeDataCacheItem *> Overlapping(Layer_s &rLayer, const int32_t anMin[6],
                                                              const int32_t anMax[6])
{
  std::vector<Ozm::KavraLib::VolumeDataCacheItem *> v;
  for (auto &pItem : rLayer.vItems) {
    bool isOverlap = true;
    for (int d = 0; d < 3; ++d)
      isOverlap = isOverlap && pItem->pChunk->anMinNoMargin[d] < anMax[d] &&
                  pItem->pChunk->anMaxNoMargin[d] > anMin[d];
    if (isOverlap) v.push_back(pItem.get());
  }
  return v;
}

// Runs one subset on the job path into rOut: the overlapping chunks split into two requests (two processing
// units), the first processed in two partial runs. With isCancelSecond the second request is cancelled
// before anything runs. Returns the job's final state.
int32_t RunSubset(Layer_s &rLayer, const Case_s &c, std::vector<uint8_t> &rOut, bool isCancelSecond = false)
{
  int32_t anMin[6] = {c.anMin[0], c.anMin[1], c.anMin[2], 0, 0, 0};
  int32_t anMax[6] = {c.anMax[0], c.anMax[1], c.anMax[2], 1, 1, 1};
  int32_t anSize[6];
  OzmQBXSubset_GetSizeThisLOD(anMin, anMax, c.nLOD, c.iFull, anSize);
  // The requester's memory is not cleared by the request: it starts with every bit set here.
  rOut.assign((size_t)OzmQBXSubset_GetByteLength(anSize, c.eFormat), 0xff);
  auto v = Overlapping(rLayer, anMin, anMax);
  OzmJobIDList_c *pJobs = OzmJobIDList_c::GetGlobal();
  const int64_t nJob = pJobs->CreateJob(true, 2);
  auto *pShared = new OzmQBXDeliverVolumeSubsetRequest_c::SharedData_c(
      nJob, OzmFullObjID_g(), 0, (int32_t)v.size(), rOut.data(), anMin, anMax, c.nLOD, c.eFormat, false,
      false, 0.0f, c.iFull);
  const int32_t n = (int32_t)v.size(), nFirst = n / 2, nHalf = nFirst / 2;
  auto pFirst = std::make_unique<OzmQBXDeliverVolumeSubsetRequest_c>(pShared, nFirst);
  auto pSecond = std::make_unique<OzmQBXDeliverVolumeSubsetRequest_c>(pShared, n - nFirst);
  if (isCancelSecond) pSecond->Cancel();
  pFirst->ProcessItems(v.data(), nHalf);
  pFirst->ProcessItems(v.data() + nHalf, nFirst - nHalf);
  pSecond->ProcessItems(v.data() + nFirst, n - nFirst);
  const float rProgress = pJobs->GetProgress(nJob); // a job ended as cancelled is forgotten: 0
  const int32_t eState = pJobs->GetState(nJob);
  if (eState == 2) {
    EXPECT_FLOAT_EQ(rProgress, 1.0f);
  }
  return eState;
}

// The expected subset from direct evaluation; -1 where isCovered is false (never).
uint64_t Expected(const Case_s &c, const int32_t anSize[6], int64_t i)
{
  int32_t p[3];
  for (int d = 0; d < 3; ++d) {
    const int32_t nCell = (int32_t)(i % anSize[d]);
    i /= anSize[d];
    p[d] = c.anMin[d] + (nCell << (d == c.iFull ? 0 : c.nLOD));
  }
  return CodeIn(c.eFormat, p);
}

const int32_t c_anVolume[3] = {37, 21, 18};

} // namespace

TEST(OzmQBXSubsetRequest, SizesAndLengths)
{
  struct
  {
    int32_t nLOD, iFull, eFormat;
    int32_t nExpectedSize0, nExpectedSize1;
    int64_t nLength;
  } const a[] = {
      {2, 1, 3, 3, 10, 3 * 10 * 4}, // 0..10 decimated at LOD 2 is 3 cells; full resolution stays 10
      {0, -1, 0, 10, 10, 13},       // 100 bits take 13 bytes
      {1, -1, 6, 5, 5, 5 * 5 * 8},
  };
  for (const auto &t : a) {
    const int32_t anMin[6] = {0, 0, 0, 0, 0, 0}, anMax[6] = {10, 10, 1, 1, 1, 1};
    int32_t anSize[6];
    OzmQBXSubset_GetSizeThisLOD(anMin, anMax, t.nLOD, t.iFull, anSize);
    EXPECT_EQ(anSize[0], t.nExpectedSize0);
    EXPECT_EQ(anSize[1], t.nExpectedSize1);
    EXPECT_EQ(anSize[5], 1);
    EXPECT_EQ(OzmQBXSubset_GetByteLength(anSize, t.eFormat), t.nLength);
  }
  // A requester's LOD out of range counts as 0 instead of shifting by it.
  const int32_t anMin[6] = {0, 0, 0, 0, 0, 0}, anMax[6] = {10, 10, 1, 1, 1, 1};
  int32_t anSize[6];
  OzmQBXSubset_GetSizeThisLOD(anMin, anMax, -1, -1, anSize);
  EXPECT_EQ(anSize[0], 10);
  const int32_t anHuge[6] = {1 << 16, 1 << 16, 1, 1, 1, 1};
  EXPECT_EQ(OzmQBXSubset_GetByteLength(anHuge, 1), -1);
  EXPECT_EQ(OzmQBXSubset_GetByteLength(anHuge, 7), -1);
}

// Regions across chunk edges, in every format, at LOD 0 and at LOD 1 with a full-resolution dimension:
// the box holds exactly the directly evaluated codes, and the job ends done.
TEST(OzmQBXSubsetRequest, RegionsAcrossChunkEdgesInEveryFormat)
{
  const Case_s aCases[] = {
      {0, 0, -1, {3, 2, 1}, {30, 19, 17}}, {1, 0, -1, {5, 0, 3}, {37, 21, 12}},
      {2, 0, -1, {9, 7, 8}, {10, 8, 9}},   {3, 1, 2, {2, 4, 3}, {36, 20, 17}},
      {4, 1, 0, {0, 2, 2}, {35, 14, 18}},  {5, 0, -1, {7, 1, 0}, {25, 20, 18}},
      {6, 1, -1, {4, 6, 2}, {30, 20, 16}}, {0, 1, 1, {2, 0, 4}, {37, 21, 15}},
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(testing::Message() << "format " << c.eFormat << " LOD " << c.nLOD << " full " << c.iFull);
    Layer_s oLayer(c.eFormat, c_anVolume, 8, 2, c.nLOD, c.iFull);
    std::vector<uint8_t> vOut;
    EXPECT_EQ(RunSubset(oLayer, c, vOut), 2);
    int32_t anMin[6] = {c.anMin[0], c.anMin[1], c.anMin[2], 0, 0, 0};
    int32_t anMax[6] = {c.anMax[0], c.anMax[1], c.anMax[2], 1, 1, 1};
    int32_t anSize[6];
    OzmQBXSubset_GetSizeThisLOD(anMin, anMax, c.nLOD, c.iFull, anSize);
    const int64_t nCells = (int64_t)anSize[0] * anSize[1] * anSize[2];
    int64_t nWrong = 0;
    for (int64_t i = 0; i < nCells; ++i)
      nWrong += Get(vOut.data(), c.eFormat, i) != Expected(c, anSize, i);
    EXPECT_EQ(nWrong, 0);
  }
}

// 1-bit chunks only a few bits wide share destination bytes: copied by several threads at once, no bit is
// lost.
TEST(OzmQBXSubsetRequest, OneBitChunksSharingBytesOnSeveralThreads)
{
#ifdef _OPENMP
  const int nThreads = omp_get_max_threads();
  omp_set_num_threads(8);
#endif
  const int32_t anVolume[3] = {61, 9, 5};
  Layer_s oLayer(0, anVolume, 3, 1, 0, -1);
  for (int nRound = 0; nRound < 5; ++nRound) {
    const Case_s c = {0, 0, -1, {1, 0, 0}, {60, 9, 5}};
    std::vector<uint8_t> vOut;
    ASSERT_EQ(RunSubset(oLayer, c, vOut), 2);
    int32_t anSize[6] = {59, 9, 5, 1, 1, 1};
    int64_t nWrong = 0;
    for (int64_t i = 0; i < 59 * 9 * 5; ++i)
      nWrong += Get(vOut.data(), 0, i) != Expected(c, anSize, i);
    ASSERT_EQ(nWrong, 0) << "round " << nRound;
  }
#ifdef _OPENMP
  omp_set_num_threads(nThreads);
#endif
}

// Cancelling one request ends the whole subset as cancelled: the other skips its copy and the job reports
// state 3; a block the copy refuses (more than one component) ends it the same way instead of stopping
// the process.
TEST(OzmQBXSubsetRequest, CancelAndRefusedBlockEndTheJobAsCancelled)
{
  const Case_s c = {1, 0, -1, {0, 0, 0}, {37, 21, 18}};
  {
    Layer_s oLayer(1, c_anVolume, 8, 1, 0, -1);
    std::vector<uint8_t> vOut;
    EXPECT_EQ(RunSubset(oLayer, c, vOut, true), 3);
    EXPECT_EQ(vOut.front(), 0xff); // the first request skipped its copy
  }
  {
    Layer_s oLayer(1, c_anVolume, 8, 1, 0, -1, 2);
    std::vector<uint8_t> vOut;
    EXPECT_EQ(RunSubset(oLayer, c, vOut), 3);
  }
}

// A record without requester memory allocates its own buffer once, zero-filled; the request asks the
// cache for the subset's format and replacement value.
TEST(OzmQBXSubsetRequest, OwnBufferAndCacheQueries)
{
  const int32_t anMin[6] = {0, 0, 0, 0, 0, 0}, anMax[6] = {4, 4, 4, 1, 1, 1};
  const int64_t nJob = OzmJobIDList_c::GetGlobal()->CreateJob(true, 2);
  auto *pShared = new OzmQBXDeliverVolumeSubsetRequest_c::SharedData_c(
      nJob, OzmFullObjID_g(), 7, 1, nullptr, anMin, anMax, 0, 2, true, true, -5.5f, -1);
  auto pRequest = std::make_unique<OzmQBXDeliverVolumeSubsetRequest_c>(pShared, 1);
  uint8_t *p = pShared->AllocBuffer(false);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(pShared->AllocBuffer(false), p);
  EXPECT_EQ(pShared->nLength, 4 * 4 * 4 * 2);
  EXPECT_EQ(std::vector<uint8_t>(p, p + pShared->nLength), std::vector<uint8_t>(128, 0));
  EXPECT_EQ(pRequest->GetRequiredVoxelFormat(0), 2);
  EXPECT_TRUE(pRequest->IsReplaceNoValue(0));
  uint8_t au[16];
  pRequest->GetReplaceNoValue(0, au);
  float r;
  std::memcpy(&r, au, 4);
  EXPECT_EQ(r, -5.5f);
  EXPECT_TRUE(pRequest->CanExecutePartially());
  EXPECT_TRUE(pRequest->ManagesJobState());
  pRequest->Cancel(); // the last release reports the job and destroys the record
  EXPECT_EQ(pRequest->pShared, nullptr);
  EXPECT_EQ(OzmJobIDList_c::GetGlobal()->GetState(nJob), 3);
  pRequest->Cancel(); // nothing left to release
}
