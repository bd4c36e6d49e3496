// The priority registry: merging sources into one falling stream, replay of unchanged walks, rebuilds on
// change, the end at priority 0, removal, and walks racing with registration.
#include "0_BasicTypes/OzmQBX/OzmVolumeDataPriority.h"

#include "../OzmDataBlock/OzmDataBlockTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// A fixed list of priorities; each candidate's chunk index is its position in the list plus a base.
class ListSource_c : public OzmVolumeDataPriority_c
{
public:
  ListSource_c(std::vector<float> vPriorities, int64_t nBase)
      : vPriority(std::move(vPriorities)), nFirst(nBase)
  {}
  float GetFirst(OzmPrioritizedVolumeDataChunk_c &rChunk, int32_t &nState) override
  {
    ++nCalls;
    nAt = 0;
    return Fill(rChunk, nState);
  }
  float GetNext(OzmPrioritizedVolumeDataChunk_c &rChunk, int32_t &nState) override
  {
    ++nCalls;
    ++nAt;
    return Fill(rChunk, nState);
  }
  int32_t GetChangeCount() override { return nChangeCount; }
  bool IsRequired() override { return isRequired; }

  float Fill(OzmPrioritizedVolumeDataChunk_c &rChunk, int32_t &nState)
  {
    rChunk.nChunkIndex = nFirst + nAt;
    nState = (int32_t)nAt;
    return nAt < (int64_t)vPriority.size() ? vPriority[nAt] : 0.0f;
  }

  std::vector<float> vPriority;
  int64_t nFirst;
  int64_t nAt = 0;
  std::atomic<int32_t> nCalls{0};
  int32_t nChangeCount = -1;
  bool isRequired = false;
};

std::vector<float> Stream(OzmVolumeDataPriorityRegistry_c &r, std::vector<int64_t> *pChunks = nullptr)
{
  std::vector<float> v;
  for (const OzmPrioritizedVolumeDataChunk_c *p = r.First(); p; p = r.Next()) {
    v.push_back(p->rPriority);
    if (pChunks) pChunks->push_back(p->nChunkIndex);
  }
  return v;
}

TEST(OzmVolumeDataPriorityTest, MergesSourcesInFallingOrder)
{
  OzmVolumeDataPriorityRegistry_c r;
  EXPECT_EQ(r.First(), nullptr);
  struct Case_s
  {
    std::vector<std::vector<float>> vvSources;
    std::vector<float> vExpected;
  };
  const Case_s aCases[] = {
      {{{5, 3}, {4, 1}}, {5, 4, 3, 1}},
      {{{0, 9}, {2}}, {2}}, // a first candidate of 0 contributes nothing
      {{{9, 8, 7, 6, 5}, {8.5f, 1}, {10, 2}, {3}}, {10, 9, 8.5f, 8, 7, 6, 5, 3, 2, 1}},
      {{{4, 4, 4}, {4, 2}}, {4, 4, 4, 4, 2}},
  };
  for (const Case_s &c : aCases) {
    OzmVolumeDataPriorityRegistry_c oRegistry;
    std::vector<std::unique_ptr<ListSource_c>> vSources;
    for (size_t i = 0; i < c.vvSources.size(); ++i) {
      vSources.push_back(std::make_unique<ListSource_c>(c.vvSources[i], 100 * (int64_t)i));
      oRegistry.Register(vSources.back().get());
    }
    EXPECT_EQ(Stream(oRegistry), c.vExpected);
  }
}

// Equal priorities never swap: within one source the order of its list is kept.
TEST(OzmVolumeDataPriorityTest, EqualPrioritiesKeepTheirOrder)
{
  OzmVolumeDataPriorityRegistry_c r;
  ListSource_c a({3, 3, 3, 3}, 0);
  r.Register(&a);
  std::vector<int64_t> v;
  Stream(r, &v);
  EXPECT_EQ(v, (std::vector<int64_t>{0, 1, 2, 3}));
}

// An unchanged walk replays from the handed-out list without asking the sources; a walk that stops early
// continues the merge next time; a changed source rebuilds everything.
TEST(OzmVolumeDataPriorityTest, ReplaysUntilASourceChanges)
{
  OzmVolumeDataPriorityRegistry_c r;
  ListSource_c a({5, 3}, 0), b({4, 1}, 10);
  a.isRequired = true;
  r.Register(&a);
  r.Register(&b);
  const OzmPrioritizedVolumeDataChunk_c *p = r.First();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->rPriority, 5);
  EXPECT_EQ(p->isRequired, 1);
  EXPECT_EQ(Stream(r), (std::vector<float>{5, 4, 3, 1})) << "the change counts seen at registration are -1";
  const int32_t nCalls = a.nCalls + b.nCalls;
  EXPECT_EQ(Stream(r), (std::vector<float>{5, 4, 3, 1}));
  EXPECT_EQ(a.nCalls + b.nCalls, nCalls) << "replayed";

  b.nChangeCount = 7;
  b.vPriority = {6};
  const int32_t nChanges = r.GetChangeCount();
  EXPECT_EQ(Stream(r), (std::vector<float>{6, 5, 3}));
  EXPECT_EQ(r.GetChangeCount(), nChanges + 1);

  r.Unregister(&b);
  EXPECT_EQ(Stream(r), (std::vector<float>{5, 3}));
  EXPECT_NE(OzmDataBlockTest::FatalText([&] { r.Unregister(&b); }).find("has not been registered"),
            std::string::npos);
}

// Registrations and removals from other threads while walks run: every walk sees a consistent stream.
TEST(OzmVolumeDataPriorityTest, WalksAndRegistrationsDoNotRace)
{
  OzmVolumeDataPriorityRegistry_c r;
  ListSource_c oFixed({9, 8, 7}, 0);
  r.Register(&oFixed);
  std::atomic<bool> isDone{false};
  std::thread oChanger([&] {
    std::vector<std::unique_ptr<ListSource_c>> v;
    for (int32_t i = 0; i < 200; ++i) {
      v.push_back(std::make_unique<ListSource_c>(std::vector<float>{5, 4}, 1000 + 10 * i));
      r.Register(v.back().get());
      if (i % 2) r.Unregister(v[i - 1].get());
    }
    for (int32_t i = 1; i < 200; i += 2)
      r.Unregister(v[i].get());
    isDone = true;
  });
  int32_t nWalks = 0;
  while (!isDone || nWalks < 10) {
    float rLast = 1e9f;
    int32_t nCount = 0;
    r.Walk([&](const OzmPrioritizedVolumeDataChunk_c &c) {
      EXPECT_LE(c.rPriority, rLast);
      rLast = c.rPriority;
      ++nCount;
      return true;
    });
    EXPECT_GE(nCount, 3);
    ++nWalks;
  }
  oChanger.join();
}

} // namespace
