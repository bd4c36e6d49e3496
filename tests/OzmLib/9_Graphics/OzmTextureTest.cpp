#include "9_Graphics/OzmTexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "2_Misc/OzmMem.h"
#include "5_ProxyInterface/OzmFatalException.h"

using Ozm::KavraLib::FatalException;

namespace {

// A stand-in for the display: GPU textures are numbered holders whose texels live in a map.
struct FakeGPU
{
  std::vector<std::string> vCalls;
  std::map<uint32_t, std::vector<uint8_t>> mTexels;
  uint32_t uNextName = 1;
  int nReadBacks = 0;
};
FakeGPU *g_pGPU = nullptr;

int64_t TextureBytes(OzmTexture_c *p)
{
  return (int64_t)p->GetWidth() * p->GetHeight() * p->GetDepth() * p->GetBytesPerTexel();
}

void Upload(OzmTexture_c *p, const void *pTexels)
{
  uint32_t *puName = (uint32_t *)OzmMem_MallocFn(sizeof(uint32_t));
  *puName = g_pGPU->uNextName++;
  std::vector<uint8_t> &v = g_pGPU->mTexels[*puName];
  v.assign((size_t)TextureBytes(p), 0);
  if (pTexels)
    memcpy(v.data(), pTexels, v.size());
  else
    for (size_t i = 0; i < v.size(); ++i)
      v[i] = (uint8_t)(*puName * 16 + i); // what the GPU rendered
  p->SetGPUTexture(puName);
  g_pGPU->vCalls.push_back("upload " + std::to_string(*puName));
}

void Delete(OzmTexture_c *p)
{
  g_pGPU->vCalls.push_back("delete " + std::to_string(*p->GetGPUTexture()));
  g_pGPU->mTexels.erase(*p->GetGPUTexture());
  OzmMem_FreeFn(p->GetGPUTexture());
  p->SetGPUTexture(nullptr);
}

void *ReadBack(OzmTexture_c *p)
{
  ++g_pGPU->nReadBacks;
  g_pGPU->vCalls.push_back("read " + std::to_string(*p->GetGPUTexture()));
  const std::vector<uint8_t> &v = g_pGPU->mTexels.at(*p->GetGPUTexture());
  void *pCopy = OzmMem_MallocFn(v.size());
  memcpy(pCopy, v.data(), v.size());
  return pCopy;
}

class OzmTextureGPU : public ::testing::Test
{
protected:
  void SetUp() override
  {
    g_pGPU = &m_oGPU;
    OzmTexture_InitTable();
    OzmTexture_SetGPUHooks(Upload, Delete, ReadBack);
  }
  void TearDown() override
  {
    OzmTexture_SetGPUHooks(nullptr, nullptr, nullptr);
    OzmTexture_ShutDown();
    g_pGPU = nullptr;
  }
  FakeGPU m_oGPU;
};

// 8-bit four-channel texture from (blue, green, red, alpha) texels.
OzmTexture_c *MakeRGBA8(int32_t nWidth, int32_t nHeight, const std::vector<uint8_t> &vTexels,
                        int32_t nFilter = 0, int32_t nWrap = 0)
{
  return OzmTexture_c::Create(nWidth, nHeight, 1, nWidth, nWidth * nHeight, vTexels.data(), 0,
                              nHeight > 1 ? eOzmTextureFormat2D : eOzmTextureFormat1D, eOzmTextureElementU8,
                              nFilter, nWrap, nullptr);
}

std::vector<uint8_t> WithAlphas(const std::vector<uint8_t> &vAlphas)
{
  std::vector<uint8_t> v(vAlphas.size() * 4, 200);
  for (size_t i = 0; i < vAlphas.size(); ++i)
    v[i * 4 + 3] = vAlphas[i];
  return v;
}

std::string FatalText(std::function<void()> fn)
{
  try {
    fn();
  } catch (const FatalException &e) {
    return e.GetText();
  }
  return "no fatal error";
}

} // namespace

TEST(OzmTexture, RefusesUnknownLayoutsAndBadSizes)
{
  const uint8_t aTexels[64] = {};
  std::string s = FatalText([&] { OzmTexture_c::Create(2, 2, 1, 2, 4, aTexels, 0, 2, 3, 0, 0, nullptr); });
  EXPECT_NE(s.find("Texture size not implemented"), std::string::npos) << s;
  EXPECT_NE(s.find("9_Graphics\\OzmTexture"), std::string::npos) << s;
  EXPECT_NE(s.find("Error occured"), std::string::npos) << s;
  s = FatalText([&] { OzmTexture_c::Create(2, 2, 1, 2, 4, aTexels, 0, 4, 0, 0, 0, nullptr); });
  EXPECT_NE(s.find("Texture format not implemented"), std::string::npos) << s;

  EXPECT_EQ(OzmTexture_c::Create(-1, 2, 1, 2, 4, aTexels, 0, 2, 0, 0, 0, nullptr), nullptr);
  EXPECT_EQ(OzmTexture_c::Create(2, 2, -3, 2, 4, aTexels, 0, 2, 0, 0, 0, nullptr), nullptr);
  EXPECT_EQ(OzmTexture_c::Create(INT32_MAX, INT32_MAX, INT32_MAX, 0, 0, aTexels, 0, 2, 2, 0, 0, nullptr),
            nullptr)
      << "a byte size past 64 bits";
  EXPECT_EQ(OzmTexture_GetTableCount(), 0);
}

TEST(OzmTexture, CreationCopiesWithPitchesAndPicksTheInstance)
{
  // Two layers of 3 x 2 one-channel 16-bit texels inside a source of rows of 5 and layers of 16.
  std::vector<uint16_t> vSource(32);
  for (size_t i = 0; i < vSource.size(); ++i)
    vSource[i] = (uint16_t)(1000 + i);
  const int32_t aAllocated[3] = {4, 4, 2};
  OzmTexture_c *p = OzmTexture_c::Create(3, 2, 2, 5, 16, vSource.data(), 1, eOzmTextureFormat2DAlpha,
                                         eOzmTextureElementU16, 1, 0, aAllocated);
  ASSERT_NE(p, nullptr);
  const uint16_t *pTexels = (const uint16_t *)p->GetPixels();
  const std::vector<uint16_t> vPacked(pTexels, pTexels + 12);
  EXPECT_EQ(vPacked,
            (std::vector<uint16_t>{1000, 1001, 1002, 1005, 1006, 1007, 1016, 1017, 1018, 1021, 1022, 1023}));
  EXPECT_EQ((uintptr_t)pTexels % 16, 0u);
  EXPECT_NE((dynamic_cast<OzmTexture_tc<unsigned short, 1, 0> *>(p)), nullptr);
  EXPECT_EQ(p->GetFilter(), 1);
  EXPECT_EQ(p->GetWrap(), 0);
  EXPECT_EQ(p->GetMipmaps(), 1);
  EXPECT_EQ(p->GetBytesPerTexel(), 2);
  EXPECT_EQ(p->GetAllocatedWidth() * 100 + p->GetAllocatedHeight() * 10 + p->GetAllocatedDepth(), 442);
  EXPECT_EQ(p->GetGPUTarget(), -1);
  EXPECT_EQ(p->GetGPUTexture(), nullptr);
  EXPECT_EQ(p->GetData(), nullptr) << "no hooks: no GPU";
  EXPECT_EQ(p->GetTableIndex(), 0);
  EXPECT_EQ(OzmTexture_GetTableReferences(0), 1);
  EXPECT_EQ(OzmTexture_c::Release(p), 0);

  // Every flag combination maps to its own instance.
  const uint8_t aTexel[4] = {1, 2, 3, 4};
  for (int f = 0; f < 2; ++f)
    for (int w = 0; w < 2; ++w) {
      OzmTexture_c *q =
          OzmTexture_c::Create(1, 1, 1, 1, 1, aTexel, 0, 0, eOzmTextureElementU8, f, w, nullptr);
      EXPECT_EQ(q->GetFilter() * 2 + q->GetWrap(), f * 2 + w);
      const bool isRight = (f == 0 && w == 0 && dynamic_cast<OzmTexture_tc<unsigned char, 0, 0> *>(q)) ||
                           (f == 0 && w == 1 && dynamic_cast<OzmTexture_tc<unsigned char, 0, 1> *>(q)) ||
                           (f == 1 && w == 0 && dynamic_cast<OzmTexture_tc<unsigned char, 1, 0> *>(q)) ||
                           (f == 1 && w == 1 && dynamic_cast<OzmTexture_tc<unsigned char, 1, 1> *>(q));
      EXPECT_TRUE(isRight) << f << w;
      OzmTexture_c::Release(q);
    }
}

TEST(OzmTexture, SharedTableCountsMovesAndFinds)
{
  int aKeys[3];
  std::vector<OzmTexture_c *> v;
  for (int i = 0; i < 3; ++i) {
    v.push_back(MakeRGBA8(1, 1, {0, 0, 0, 255}));
    v.back()->SetShareKey(&aKeys[i]);
    EXPECT_EQ(v.back()->GetTableIndex(), i);
  }
  EXPECT_EQ(OzmTexture_FindShared(&aKeys[0]), v[0]);
  EXPECT_EQ(OzmTexture_GetTableReferences(0), 2);
  EXPECT_EQ(OzmTexture_FindShared(nullptr), nullptr);
  EXPECT_EQ(OzmTexture_FindShared(&v), nullptr);

  EXPECT_EQ(OzmTexture_c::Release(v[0]), 1) << "still held by the finder";
  EXPECT_EQ(OzmTexture_c::Release(v[0]), 0);
  EXPECT_EQ(OzmTexture_GetTableCount(), 2);
  EXPECT_EQ(OzmTexture_GetTableEntry(0), v[2]) << "the last entry moved into the freed slot";
  EXPECT_EQ(v[2]->GetTableIndex(), 0);
  EXPECT_EQ(OzmTexture_FindShared(&aKeys[2]), v[2]);
  OzmTexture_c::AddRef(v[1]);
  EXPECT_EQ(OzmTexture_GetTableReferences(1), 2);
  EXPECT_EQ(OzmTexture_c::Release(v[2]), 1);
  EXPECT_EQ(OzmTexture_c::Release(v[2]), 0);
  EXPECT_EQ(OzmTexture_c::Release(v[1]), 1);
  EXPECT_EQ(OzmTexture_c::Release(v[1]), 0);
  EXPECT_EQ(OzmTexture_GetTableCount(), 0);
  EXPECT_EQ(OzmTexture_c::Release(nullptr), 0);

  // Past the first 64 slots the table grows and keeps every entry.
  v.clear();
  for (int i = 0; i < 150; ++i)
    v.push_back(MakeRGBA8(1, 1, {0, 0, 0, (uint8_t)i}));
  EXPECT_EQ(OzmTexture_GetTableCount(), 150);
  for (int i = 0; i < 150; ++i)
    ASSERT_EQ(OzmTexture_GetTableEntry(v[i]->GetTableIndex()), v[i]);
  for (int i = 0; i < 150; i += 2)
    OzmTexture_c::Release(v[i]);
  for (int i = 1; i < 150; i += 2)
    ASSERT_EQ(OzmTexture_GetTableEntry(v[i]->GetTableIndex()), v[i]);
  for (int i = 1; i < 150; i += 2)
    OzmTexture_c::Release(v[i]);
  EXPECT_EQ(OzmTexture_GetTableCount(), 0);
}

TEST(OzmTexture, TableIsSafeAcrossThreads)
{
  static int s_aKeys[4];
  std::vector<std::thread> vThreads;
  for (int t = 0; t < 4; ++t)
    vThreads.emplace_back([t] {
      const uint8_t aTexel[4] = {0, 0, 0, 255};
      for (int i = 0; i < 300; ++i) {
        OzmTexture_c *p = OzmTexture_c::Create(1, 1, 1, 1, 1, aTexel, 0, 0, 0, 0, 0, nullptr);
        p->SetShareKey(&s_aKeys[t]);
        OzmTexture_c *q = OzmTexture_FindShared(&s_aKeys[t]);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->GetShareKey(), &s_aKeys[t]);
        OzmTexture_c::Release(q);
        OzmTexture_c::Release(p);
      }
    });
  for (std::thread &o : vThreads)
    o.join();
  EXPECT_EQ(OzmTexture_GetTableCount(), 0);
}

TEST(OzmTexture, ShutDownDropsLeftoverTextures)
{
  OzmTexture_c *p = MakeRGBA8(1, 1, {1, 2, 3, 4});
  OzmTexture_ShutDown();
  EXPECT_EQ(p->GetTableIndex(), -1);
  EXPECT_EQ(OzmTexture_GetTableCount(), 0);
  EXPECT_EQ(OzmTexture_c::Release(p), 0) << "a texture that outlived the table is left alone";
  OzmTexture_c::AddRef(p); // enters a fresh table
  EXPECT_EQ(p->GetTableIndex(), 0);
  EXPECT_EQ(OzmTexture_c::Release(p), 0);
  OzmTexture_ShutDown();
}

TEST_F(OzmTextureGPU, UploadsOnceAndDeletesWithTheTexture)
{
  OzmTexture_c *p = MakeRGBA8(2, 1, {1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_TRUE(m_oGPU.vCalls.empty()) << "upload is lazy";
  uint32_t *puName = p->GetData();
  ASSERT_NE(puName, nullptr);
  EXPECT_EQ(p->GetData(), puName);
  EXPECT_EQ(m_oGPU.mTexels[*puName], (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(p->GetPixels(), p->GetPixels()) << "own texels, no read-back";
  OzmTexture_c::Release(p);
  EXPECT_EQ(m_oGPU.vCalls, (std::vector<std::string>{"upload 1", "delete 1"}));
  EXPECT_EQ(m_oGPU.nReadBacks, 0);

  OzmTexture_c *q = MakeRGBA8(1, 1, {1, 2, 3, 4});
  OzmTexture_c::Release(q);
  EXPECT_EQ(m_oGPU.vCalls.size(), 2u) << "a texture never uploaded is not deleted on the GPU";
}

TEST_F(OzmTextureGPU, ReadBackCacheKeepsFiveMostRecent)
{
  std::vector<OzmTexture_c *> v;
  for (int i = 0; i < 6; ++i) {
    v.push_back(OzmTexture_c::Create(2, 2, 1, 2, 4, nullptr, 0, eOzmTextureFormat2D, eOzmTextureElementU8, 0,
                                     0, nullptr));
    EXPECT_EQ(v.back()->GetPixels(), nullptr) << "no GPU texture yet";
    v.back()->GetData();
  }
  const uint8_t *p0 = (const uint8_t *)v[0]->GetPixels();
  ASSERT_NE(p0, nullptr);
  EXPECT_EQ(p0[5], 1 * 16 + 5) << "the GPU's texels";
  EXPECT_EQ(v[0]->GetPixels(), p0);
  EXPECT_EQ(m_oGPU.nReadBacks, 1) << "a hit does not read again";
  for (int i = 1; i < 6; ++i)
    v[i]->GetPixels();
  EXPECT_EQ(m_oGPU.nReadBacks, 6);
  v[5]->GetPixels();
  v[1]->GetPixels();
  EXPECT_EQ(m_oGPU.nReadBacks, 6) << "the five most recent are cached";
  v[0]->GetPixels();
  EXPECT_EQ(m_oGPU.nReadBacks, 7) << "the first one was evicted";

  // Coverage queries work on read-back texels too.
  EXPECT_EQ(v[2]->GetTransparencyClass(), eOzmTextureTranslucent);

  // A dying GPU-only texture takes its cache entry along; a new texture reusing the name reads again.
  const int nBefore = m_oGPU.nReadBacks;
  OzmTexture_c::Release(v[0]);
  v.erase(v.begin());
  m_oGPU.uNextName = 1;
  OzmTexture_c *pNew = OzmTexture_c::Create(2, 2, 1, 2, 4, nullptr, 0, 2, 0, 0, 0, nullptr);
  pNew->GetData();
  EXPECT_EQ(*pNew->GetGPUTexture(), 1u);
  pNew->GetPixels();
  EXPECT_EQ(m_oGPU.nReadBacks, nBefore + 1);
  v.push_back(pNew);
  for (OzmTexture_c *p : v)
    OzmTexture_c::Release(p);
  EXPECT_TRUE(m_oGPU.mTexels.empty()) << "every GPU texture deleted";
}

TEST(OzmTexture, CoverageRunsAndSpans)
{
  OzmTexture_c *p = MakeRGBA8(4, 1, WithAlphas({0, 0, 255, 255}));
  EXPECT_EQ(p->ClassifySpan(0, 1), eOzmTextureCoverageTransparent);
  EXPECT_EQ(p->ClassifySpan(2, 3), eOzmTextureCoverageVisible);
  EXPECT_EQ(p->ClassifySpan(1, 2), eOzmTextureCoverageMixed);
  EXPECT_EQ(std::vector<uint16_t>(p->GetHorizontalRuns(), p->GetHorizontalRuns() + 4),
            (std::vector<uint16_t>{1, 0, 1, 0}));
  EXPECT_EQ(std::vector<uint16_t>(p->GetVerticalRuns(), p->GetVerticalRuns() + 4),
            (std::vector<uint16_t>{0, 0, 0, 0}));
  EXPECT_EQ(p->ClassifySpan(3, 4), eOzmTextureCoverageMixed) << "past the end";
  EXPECT_EQ(p->ClassifySpan(2, 1), eOzmTextureCoverageMixed) << "reversed";
  EXPECT_EQ(p->ClassifyRect(0, 1, 0, 0), eOzmTextureCoverageTransparent);
  EXPECT_EQ(p->ClassifyRect(0, 1, 0, 1), eOzmTextureCoverageMixed) << "row 1 does not exist";
  EXPECT_EQ(p->IsTexelVisible(2, 0), 1);
  EXPECT_EQ(p->IsTexelVisible(1, 0), 0);
  EXPECT_EQ(p->IsTexelVisible(4, 0), 0);
  OzmTexture_c::Release(p);

  // One-channel layouts have no runs: every question answers "mixed".
  const uint8_t aAlpha[4] = {0, 0, 0, 0};
  p = OzmTexture_c::Create(4, 1, 1, 4, 4, aAlpha, 0, eOzmTextureFormat1DAlpha, 0, 0, 0, nullptr);
  EXPECT_EQ(p->ClassifySpan(0, 1), eOzmTextureCoverageMixed);
  EXPECT_EQ(p->ClassifyRect(0, 1, 0, 0), eOzmTextureCoverageMixed);
  OzmTexture_c::Release(p);
}

TEST(OzmTexture, ClassifyMatchesABruteForceScan)
{
  std::mt19937 oRandom(7);
  for (int nRound = 0; nRound < 60; ++nRound) {
    const int32_t w = 1 + (int32_t)(oRandom() % 9), h = 1 + (int32_t)(oRandom() % 7);
    const bool isFloat = nRound % 2;
    // Mostly uniform rows, some with one odd texel, some noise: long uniform spans and near misses.
    std::vector<float> vAlpha((size_t)(w * h));
    const float rMain = nRound % 3 ? 0.5f : 0.0f;
    for (int32_t y = 0; y < h; ++y) {
      const uint32_t uKind = oRandom() % 4, uOdd = oRandom() % (uint32_t)w;
      for (int32_t x = 0; x < w; ++x) {
        bool isOther = uKind == 1 ? (uint32_t)x == uOdd : uKind == 2 ? oRandom() % 2 : false;
        vAlpha[(size_t)(y * w + x)] = isOther ? 0.5f - rMain : rMain;
      }
    }
    OzmTexture_c *p;
    if (isFloat) {
      std::vector<float> v((size_t)(w * h * 4), 0.25f);
      for (size_t i = 0; i < vAlpha.size(); ++i)
        v[i * 4 + 3] = vAlpha[i];
      p = OzmTexture_c::Create(w, h, 1, w, w * h, v.data(), 0, 2, eOzmTextureElementR32, 1, 1, nullptr);
    } else {
      std::vector<uint8_t> v((size_t)(w * h * 4), 9);
      for (size_t i = 0; i < vAlpha.size(); ++i)
        v[i * 4 + 3] = vAlpha[i] != 0 ? 77 : 0;
      p = OzmTexture_c::Create(w, h, 1, w, w * h, v.data(), 0, 2, eOzmTextureElementU8, 0, 0, nullptr);
    }
    auto Expect = [&](auto fnVisible) {
      bool isAny = false, isAll = true;
      for (int32_t i = 0; i < w * h; ++i)
        if (fnVisible(i % w, i / w)) {
          bool b = vAlpha[(size_t)i] != 0;
          isAny |= b;
          isAll &= b;
        }
      return isAll ? 2 : isAny ? 1 : 0;
    };
    for (int32_t x0 = 0; x0 < w; ++x0)
      for (int32_t x1 = x0; x1 < w; ++x1)
        for (int32_t y0 = 0; y0 < h; ++y0)
          for (int32_t y1 = y0; y1 < h; ++y1)
            ASSERT_EQ(p->ClassifyRect(x0, x1, y0, y1),
                      Expect([&](int x, int y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }))
                << w << "x" << h << " rect " << x0 << ".." << x1 << ", " << y0 << ".." << y1;
    for (int32_t a = 0; a < w * h; ++a)
      for (int32_t b = a; b < w * h; ++b)
        ASSERT_EQ(p->ClassifySpan(a, b),
                  Expect([&](int x, int y) { return y * w + x >= a && y * w + x <= b; }))
            << w << "x" << h << " span " << a << ".." << b;
    OzmTexture_c::Release(p);
  }
}

TEST(OzmTexture, TransparencyClasses)
{
  struct Case
  {
    const char *szName;
    std::vector<uint8_t> vAlphas;
    int32_t nClass;
  };
  const Case lCases[] = {
      {"opaque", {255, 255, 255, 255}, eOzmTextureOpaque},
      {"one cut texel", {255, 0, 255, 255}, eOzmTextureCutOut},
      {"one translucent texel", {255, 255, 128, 255}, eOzmTextureTranslucent},
      {"cut, then translucent", {0, 1, 255, 0}, eOzmTextureTranslucent},
  };
  for (const Case &c : lCases) {
    OzmTexture_c *p = MakeRGBA8(2, 2, WithAlphas(c.vAlphas));
    EXPECT_EQ(p->GetTransparencyClass(), c.nClass) << c.szName;
    ((uint8_t *)p->GetPixels())[3] = 100;
    EXPECT_EQ(p->GetTransparencyClass(), c.nClass) << c.szName << ": cached";
    OzmTexture_c::Release(p);
  }
  const uint8_t aAlpha[4] = {255, 255, 255, 255};
  OzmTexture_c *p =
      OzmTexture_c::Create(2, 2, 1, 2, 4, aAlpha, 0, eOzmTextureFormat2DAlpha, 0, 0, 0, nullptr);
  EXPECT_EQ(p->GetTransparencyClass(), eOzmTextureTranslucent) << "one channel";
  OzmTexture_c::Release(p);
  p = OzmTexture_c::Create(2, 2, 1, 2, 4, nullptr, 0, eOzmTextureFormat2D, 0, 0, 0, nullptr);
  EXPECT_EQ(p->GetTransparencyClass(), eOzmTextureTranslucent) << "no texels";
  OzmTexture_c::Release(p);

  const uint16_t aWide[8] = {1, 2, 3, 65535, 1, 2, 3, 0};
  p = OzmTexture_c::Create(2, 1, 1, 2, 2, aWide, 0, eOzmTextureFormat1D, eOzmTextureElementU16, 0, 0,
                           nullptr);
  EXPECT_EQ(p->GetTransparencyClass(), eOzmTextureCutOut);
  OzmTexture_c::Release(p);
}

TEST(OzmTexture, SamplesAsTheGPUWould)
{
  // Texels (blue, green, red, alpha): texel i has red 40 i, green 10, blue 255 - 40 i, alpha 255.
  std::vector<uint8_t> v(16);
  for (int i = 0; i < 4; ++i) {
    v[4 * i] = (uint8_t)(255 - 40 * i);
    v[4 * i + 1] = 10;
    v[4 * i + 2] = (uint8_t)(40 * i);
    v[4 * i + 3] = 255;
  }
  auto Sample = [&](int32_t nFilter, int32_t nWrap, float rU) {
    OzmTexture_c *p = MakeRGBA8(4, 1, v, nFilter, nWrap);
    float a[4];
    p->Sample1D(a, rU);
    OzmTexture_c::Release(p);
    return std::vector<float>(a, a + 4);
  };
  auto Texel = [](int i) {
    return std::vector<float>{40 * i / 255.0f, 10 / 255.0f, (255 - 40 * i) / 255.0f, 1.0f};
  };
  auto Near = [](const std::vector<float> &a, const std::vector<float> &b) {
    for (int c = 0; c < 4; ++c)
      if (std::fabs(a[c] - b[c]) > 1e-5f) return false;
    return true;
  };
  std::vector<float> vHalf(4);
  for (int c = 0; c < 4; ++c)
    vHalf[c] = (Texel(3)[c] + Texel(0)[c]) / 2;
  EXPECT_TRUE(Near(Sample(1, 1, 0.0f), vHalf)) << "linear repeat wraps to texel 3";
  EXPECT_TRUE(Near(Sample(1, 0, 0.0f), Texel(0))) << "linear clamp";
  EXPECT_TRUE(Near(Sample(1, 0, 0.375f), Texel(1))) << "texel centre";
  EXPECT_TRUE(Near(Sample(0, 1, 1.0f), Texel(0))) << "nearest repeat";
  EXPECT_TRUE(Near(Sample(0, 0, 1.0f), Texel(3))) << "nearest clamp";
  EXPECT_TRUE(Near(Sample(0, 1, -0.1f), Texel(0))) << "truncation toward zero, then wrap";
  EXPECT_TRUE(Near(Sample(0, 0, 0.6f), Texel(2)));
  for (float r : {NAN, INFINITY, -INFINITY, 1e30f, -1e30f}) {
    std::vector<float> a = Sample(1, 1, r); // must stay in the texture
    (void)a;
    a = Sample(0, 0, r);
    EXPECT_TRUE(Near(a, Texel(0)) || Near(a, Texel(3))) << r;
  }

  // 2D: bilinear in the middle of four 16-bit one-channel texels, and a float four-channel texel.
  const uint16_t aGrey[4] = {0, 65535, 65535, 0};
  OzmTexture_c *p = OzmTexture_c::Create(2, 2, 1, 2, 4, aGrey, 0, eOzmTextureFormat2DAlpha, 1, 1, 0, nullptr);
  float a[4];
  p->Sample2D(a, 0.5f, 0.5f);
  EXPECT_TRUE(Near(std::vector<float>(a, a + 4), {0.5f, 0.5f, 0.5f, 0.5f}));
  p->Sample2D(a, 0.75f, 0.25f);
  EXPECT_TRUE(Near(std::vector<float>(a, a + 4), {1.0f, 1.0f, 1.0f, 1.0f})) << "texel (1, 0)";
  OzmTexture_c::Release(p);
  const float aRGBA[8] = {0.1f, 0.2f, 0.3f, 0.4f, 2.0f, 3.0f, 4.0f, 5.0f};
  p = OzmTexture_c::Create(1, 2, 1, 1, 2, aRGBA, 0, eOzmTextureFormat2D, eOzmTextureElementR32, 0, 0,
                           nullptr);
  p->Sample2D(a, 0.0f, 0.9f);
  EXPECT_TRUE(Near(std::vector<float>(a, a + 4), {4.0f, 3.0f, 2.0f, 5.0f}))
      << "stored floats, red from element 2";
  OzmTexture_c::Release(p);
}
