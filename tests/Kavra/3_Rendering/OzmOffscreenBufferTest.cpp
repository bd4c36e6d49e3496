// Offscreen colour and depth buffers: formats by bit count, fatal bit counts, the reference count, and
// the pool records they take and give back (records need no GL until their texture is asked for).
#include "3_Rendering/OzmOffscreenBuffer.h"

#include "5_ProxyInterface/OzmFatalException.h"
#include "9_Graphics/OzmDisplayOGL.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

typedef OzmDisplayOGL_c D;

// A context index of its own: the pool starts empty in this process.
constexpr int32_t c_iGPU = 6;

std::string FatalText(const std::function<void()> &fnCall)
{
  try {
    fnCall();
  } catch (const Ozm::KavraLib::FatalException &e) {
    return e.GetText();
  }
  return "";
}

int32_t RecordsInUse()
{
  const D::ContextState_c &r = *D::GetContextState(c_iGPU);
  int32_t n = 0;
  for (int32_t i = 0; i < r.nRenderTargets; ++i)
    n += r.apRenderTargets[i]->isInUse ? 1 : 0;
  return n;
}

TEST(OzmOffscreenBuffer, FormatsByBitCountAndStencil)
{
  EXPECT_EQ(OzmColorBuffer_c::GetInternalFormat(8), (uint32_t)GL_SRGB8_ALPHA8);
  EXPECT_EQ(OzmColorBuffer_c::GetInternalFormat(16), (uint32_t)GL_RGBA16F);
  EXPECT_EQ(OzmColorBuffer_c::GetInternalFormat(32), (uint32_t)GL_RGBA32F);
  struct Row_s
  {
    int32_t nBits;
    bool hasStencil;
    uint32_t eFormat;
  };
  const Row_s aRows[] = {
      {16, false, GL_DEPTH_COMPONENT16},  {24, false, GL_DEPTH_COMPONENT24},
      {32, false, GL_DEPTH_COMPONENT32F}, {24, true, GL_DEPTH24_STENCIL8},
      {32, true, GL_DEPTH32F_STENCIL8},
  };
  for (const Row_s &r : aRows)
    EXPECT_EQ(OzmDepthBuffer_c::GetInternalFormat(r.nBits, r.hasStencil), r.eFormat)
        << r.nBits << " bits, stencil " << r.hasStencil;

  // The buffers take records of those formats: a colour buffer with 16 bits gets RGBA16F.
  const int32_t anSize[2] = {40, 30};
  auto *pColor = new OzmColorBuffer_c(anSize, 16, c_iGPU, 0);
  ASSERT_NE(pColor->GetTarget(), nullptr);
  EXPECT_EQ(pColor->GetTarget()->eInternalFormat, (uint32_t)GL_RGBA16F);
  EXPECT_EQ(pColor->GetTarget()->nLevels, 1);
  const int32_t anAllocation[2] = {64, 64};
  auto *pDepth = new OzmDepthBuffer_c(anSize, 16, false, c_iGPU, anAllocation);
  ASSERT_NE(pDepth->GetTarget(), nullptr);
  EXPECT_EQ(pDepth->GetTarget()->eInternalFormat, (uint32_t)GL_DEPTH_COMPONENT16);
  EXPECT_EQ(pDepth->GetTarget()->nWidth, 64); // made with the allocation size
  EXPECT_EQ(pDepth->GetTarget()->nHeight, 64);
  EXPECT_EQ(pDepth->GetWidth(), 40);
  OzmOffscreenBuffer_c::Retain(pColor);
  OzmOffscreenBuffer_c::Retain(pDepth);
  OzmOffscreenBuffer_c::Release(pColor);
  OzmOffscreenBuffer_c::Release(pDepth);
  EXPECT_EQ(RecordsInUse(), 0);
}

TEST(OzmOffscreenBuffer, UnsupportedBitCountsAreFatal)
{
  const int32_t anSize[2] = {8, 8};
  struct Case_s
  {
    std::function<void()> fnMake;
    const char *szMessage;
  };
  const Case_s aCases[] = {
      {[&] { new OzmColorBuffer_c(anSize, 12, c_iGPU, 0); }, "Unsupported color buffer depth"},
      {[&] { new OzmDepthBuffer_c(anSize, 16, true, c_iGPU, anSize); },
       "Unsupported depth-stencil buffer depth"},
      {[&] { new OzmDepthBuffer_c(anSize, 8, false, c_iGPU, anSize); }, "Unsupported depth buffer depth"},
  };
  for (const Case_s &c : aCases) {
    const std::string s = FatalText(c.fnMake);
    EXPECT_NE(s.find(c.szMessage), std::string::npos) << s;
  }
  EXPECT_EQ(RecordsInUse(), 0);
}

TEST(OzmOffscreenBuffer, ReleaseDestroysAtTheLastHolderAndABufferNobodyRetained)
{
  const int32_t anSize[2] = {16, 16};
  // Count 2: the buffer lives on with count 1, its texture still taken.
  auto *p = new OzmColorBuffer_c(anSize, 8, c_iGPU, 1);
  OzmOffscreenBuffer_c::Retain(p);
  OzmOffscreenBuffer_c::Retain(p);
  OzmOffscreenBuffer_c::Release(p);
  EXPECT_EQ(p->GetReferenceCount(), 1);
  EXPECT_EQ(RecordsInUse(), 1);
  // Count 1: destroyed, the texture goes back to the pool.
  OzmOffscreenBuffer_c::Release(p);
  EXPECT_EQ(RecordsInUse(), 0);
  // Count 0 (never retained): destroyed as well, not left at -1 holding its texture.
  p = new OzmColorBuffer_c(anSize, 8, c_iGPU, 1);
  EXPECT_EQ(RecordsInUse(), 1);
  OzmOffscreenBuffer_c::Release(p);
  EXPECT_EQ(RecordsInUse(), 0);
  OzmOffscreenBuffer_c::Release(nullptr);
}

TEST(OzmOffscreenBuffer, EmptyBuffersHoldNoTextureAndTexturesAreReused)
{
  const D::ContextState_c &rState = *D::GetContextState(c_iGPU);
  const int32_t nRecords = rState.nRenderTargets;
  const int32_t anEmpty[2] = {0, 600};
  auto *pEmpty = new OzmColorBuffer_c(anEmpty, 12, c_iGPU, 0); // no texture: the bit count is not checked
  EXPECT_EQ(pEmpty->GetTarget(), nullptr);
  OzmOffscreenBuffer_c::Release(pEmpty);
  EXPECT_EQ(rState.nRenderTargets, nRecords);

  const int32_t anSize[2] = {800, 600};
  auto *pFirst = new OzmColorBuffer_c(anSize, 8, c_iGPU, 0);
  OzmRenderTarget_s *pRecord = pFirst->GetTarget();
  ASSERT_NE(pRecord, nullptr);
  OzmOffscreenBuffer_c::Release(pFirst);
  auto *pSecond = new OzmColorBuffer_c(anSize, 8, c_iGPU, 0);
  EXPECT_EQ(pSecond->GetTarget(), pRecord);
  // Retagging changes the GPU index only.
  pSecond->SetGPU(c_iGPU + 1);
  EXPECT_EQ(pSecond->GetGPU(), c_iGPU + 1);
  EXPECT_EQ(pSecond->GetTarget(), pRecord);
  pSecond->SetGPU(c_iGPU);
  OzmOffscreenBuffer_c::Release(pSecond);
  EXPECT_EQ(RecordsInUse(), 0);
}

} // namespace
