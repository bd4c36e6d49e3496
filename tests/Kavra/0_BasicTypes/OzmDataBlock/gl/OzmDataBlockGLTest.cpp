// Data blocks in OpenGL textures on a real display (Mesa under Xvfb): round trips of every texture format,
// the GL formats chosen, the texture recycler (size limit, eviction, lookup order, flush, deletions from
// other threads), the GL programs of the context and the direct texture upload of converting copies.
//
// Without DISPLAY the tests are skipped with a message, unless CI or KAVRA3_REQUIRE_GL is set: there
// (scripts/test runs the suite under xvfb-run) a missing display fails. A display that is named but
// cannot be made always fails.
#include "0_BasicTypes/OzmDataBlock/OzmDataBlockGL.h"

#include "../OzmDataBlockTestSupport.h"
#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"
#include "9_Graphics/OzmDisplayOGL.h"

#include <GL/glew.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using Ozm::KavraLib::DataBlock;
using OzmDataBlockTest::FatalText;
using testing::HasSubstr;

namespace {

class OzmDataBlockGLTest : public testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    OzmDataBlock_RegisterGPUContextFactory();
    if (!getenv("DISPLAY") || !*getenv("DISPLAY")) {
      s_sProblem = "DISPLAY is unset: run the GL tests under xvfb-run (scripts/test does)";
      s_isSkip = !getenv("CI") && !getenv("KAVRA3_REQUIRE_GL");
      return;
    }
    std::string sError;
    if (!OzmDisplayOGL_c::CreateOnPBuffer(sError)) s_sProblem = "no OpenGL display: " + sError;
  }
  static void TearDownTestSuite() { OzmDisplayOGL_c::Destroy(); }

  void SetUp() override
  {
    if (s_sProblem.empty()) {
      Recycler().Flush(false); // every test starts with an empty ring
      return;
    }
    if (s_isSkip) GTEST_SKIP() << s_sProblem;
    FAIL() << s_sProblem;
  }

  // The recycler of the data blocks (context 0); the recycler cases use one of their own.
  static OzmGLTextureRecycler_c &Recycler() { return OzmDataBlock_GetGPUContext(0)->oRecycler; }
  static bool IsInRing(OzmGLTextureRecycler_c &r, uint32_t uName)
  {
    for (int i = 0; i < OzmGLTextureRecycler_c::c_nSlots; ++i)
      if (r.GetSlot(i).uName == uName) return true;
    return false;
  }

  // A real 2D U8 texture of the width (bound once, so that GL knows it).
  static uint32_t MakeTexture(int32_t nWidth)
  {
    const uint32_t u = OzmDataBlock_CreateTexture2D(GL_TEXTURE_2D, 0, GL_LUMINANCE8, nWidth, 4, 0,
                                                    GL_LUMINANCE, GL_UNSIGNED_BYTE, nullptr, false);
    glBindTexture(GL_TEXTURE_2D, 0);
    return u;
  }
  static OzmGLTextureDescription_s Describe(uint32_t uName, int32_t nWidth)
  {
    OzmGLTextureDescription_s o;
    o.uName = uName;
    o.ePixelType = GL_UNSIGNED_BYTE;
    o.eInternalFormat = GL_LUMINANCE8;
    o.nWidth = nWidth;
    o.nHeight = 4;
    o.nDepth = 1;
    o.nDimensionality = 2;
    return o;
  }

  static inline std::string s_sProblem;
  static inline bool s_isSkip = false;
};

struct FormatCase_s
{
  DataBlock::Format eFormat;
  int32_t nComponents;
  uint32_t eInternalFormat;
  uint32_t ePixelFormat;
};

const FormatCase_s c_aoFormats[] = {
    {DataBlock::FORMAT_1BIT, 1, GL_LUMINANCE8, GL_LUMINANCE},
    {DataBlock::FORMAT_1BIT, 2, GL_LUMINANCE8, GL_LUMINANCE}, // packed bytes, components included
    {DataBlock::FORMAT_1BIT, 4, GL_LUMINANCE8, GL_LUMINANCE},
    {DataBlock::FORMAT_U8, 1, GL_LUMINANCE8, GL_LUMINANCE},
    {DataBlock::FORMAT_U8, 2, GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA},
    {DataBlock::FORMAT_U8, 4, GL_SRGB8_ALPHA8, GL_BGRA},
    {DataBlock::FORMAT_U16, 1, GL_LUMINANCE16, GL_LUMINANCE},
    {DataBlock::FORMAT_U16, 2, GL_LUMINANCE16_ALPHA16, GL_LUMINANCE_ALPHA},
    {DataBlock::FORMAT_U16, 4, GL_RGBA16, GL_BGRA},
    {DataBlock::FORMAT_R32, 1, GL_LUMINANCE32F_ARB, GL_LUMINANCE},
    {DataBlock::FORMAT_R32, 2, GL_LUMINANCE_ALPHA32F_ARB, GL_LUMINANCE_ALPHA},
    {DataBlock::FORMAT_R32, 4, GL_RGBA32F, GL_BGRA},
};

// Fills the whole allocated area with distinct values (normal floats for R32: no NaN, no denormal).
void FillBytes(OzmDataBlock_c &r)
{
  uint8_t *p = (uint8_t *)r.GetWriteBuffer(r.GetFormat());
  if (r.GetFormat() == DataBlock::FORMAT_R32) {
    for (int64_t i = 0; i < r.GetAllocatedByteSize() / 4; ++i)
      ((float *)p)[i] = 0.25f * (float)i - 7.0f;
    return;
  }
  for (int64_t i = 0; i < r.GetAllocatedByteSize(); ++i)
    p[i] = (uint8_t)(i * 37 + 11);
}

} // namespace

TEST_F(OzmDataBlockGLTest, EveryTextureFormatRoundTripsThroughATexture)
{
  for (const FormatCase_s &c : c_aoFormats)
    for (int32_t nDimensionality = 1; nDimensionality <= 3; ++nDimensionality) {
      SCOPED_TRACE(testing::Message() << "format " << c.eFormat << ", " << c.nComponents << " components, "
                                      << nDimensionality << "D");
      const OzmGLFormats_s o = OzmDataBlock_GetGLFormats(c.eFormat, c.nComponents);
      EXPECT_EQ(o.uInternalFormat, c.eInternalFormat);
      EXPECT_EQ(o.uPixelFormat, c.ePixelFormat);
      std::unique_ptr<OzmDataBlock_c> pBlock =
          nDimensionality == 1
              ? OzmDataBlock_c::Create1D(c.eFormat, c.nComponents, 13, DataBlock::MEMORY_GL_TEXTURE)
          : nDimensionality == 2
              ? OzmDataBlock_c::Create2D(c.eFormat, c.nComponents, 13, 6, DataBlock::MEMORY_GL_TEXTURE)
              : OzmDataBlock_c::Create3D(c.eFormat, c.nComponents, 13, 6, 5, DataBlock::MEMORY_GL_TEXTURE);
      FillBytes(*pBlock);
      // Edges are replicated before the upload; what comes back is that data byte for byte.
      pBlock->ExtendEdges();
      const uint8_t *pCPU = (const uint8_t *)pBlock->AccessCPU(false, false);
      const std::vector<uint8_t> lExpected(pCPU, pCPU + pBlock->GetAllocatedByteSize());
      const uint32_t uTexture = pBlock->GetReadGLTexture();
      ASSERT_NE(uTexture, 0u);
      EXPECT_EQ(pBlock->GetResidence(), DataBlock::MEMORY_GL_TEXTURE);
      const uint32_t eTarget = OzmDataBlock_GetGLTarget(nDimensionality);
      glBindTexture(eTarget, uTexture);
      GLint nInternal = 0, nWidth = 0;
      glGetTexLevelParameteriv(eTarget, 0, GL_TEXTURE_INTERNAL_FORMAT, &nInternal);
      glGetTexLevelParameteriv(eTarget, 0, GL_TEXTURE_WIDTH, &nWidth);
      glBindTexture(eTarget, 0);
      EXPECT_EQ((uint32_t)nInternal, c.eInternalFormat);
      EXPECT_EQ(nWidth, pBlock->GetAllocatedSize64(0));
      const uint8_t *pBack = (const uint8_t *)pBlock->AccessCPU(false, false);
      EXPECT_EQ(pBlock->GetResidence(), DataBlock::MEMORY_CPU);
      EXPECT_EQ(std::vector<uint8_t>(pBack, pBack + pBlock->GetAllocatedByteSize()), lExpected);
    }
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(OzmDataBlockGLTest, BlocksWithoutTextureFormatsAreRefusedClearly)
{
  const struct
  {
    DataBlock::Format eFormat;
    int32_t nComponents;
    int32_t nDimensionality;
    const char *szText;
  } aCases[] = {
      {DataBlock::FORMAT_U32, 1, 2, "No GL texture format for datablock format 4 with 1 components"},
      {DataBlock::FORMAT_R64, 1, 1, "No GL texture format for datablock format 5"},
      {DataBlock::FORMAT_U64, 2, 3, "No GL texture format for datablock format 6"},
      {DataBlock::FORMAT_U8, 1, 4, "A 4D datablock has no GL texture"},
  };
  for (const auto &c : aCases) {
    std::unique_ptr<OzmDataBlock_c> pBlock =
        c.nDimensionality == 4 ? OzmDataBlock_c::Create4D(c.eFormat, c.nComponents, 4, 4, 4, 2)
        : c.nDimensionality == 3
            ? OzmDataBlock_c::Create3D(c.eFormat, c.nComponents, 4, 4, 4, DataBlock::MEMORY_CPU)
        : c.nDimensionality == 2
            ? OzmDataBlock_c::Create2D(c.eFormat, c.nComponents, 4, 4, DataBlock::MEMORY_CPU)
            : OzmDataBlock_c::Create1D(c.eFormat, c.nComponents, 4, DataBlock::MEMORY_CPU);
    pBlock->GetWriteBuffer(c.eFormat);
    EXPECT_THAT(FatalText([&] { pBlock->GetReadGLTexture(); }), HasSubstr(c.szText));
    EXPECT_EQ(pBlock->GetResidence(), DataBlock::MEMORY_CPU) << "the data stays where it was";
  }
  const OzmGLFormats_s o = OzmDataBlock_GetGLFormats(DataBlock::FORMAT_U32, 2);
  EXPECT_EQ(o.uPixelFormat, (uint32_t)GL_LUMINANCE_ALPHA) << "only the pixel format is chosen";
  EXPECT_EQ(o.uInternalFormat, 0u);
  EXPECT_EQ(OzmDataBlock_GetGLFormats(DataBlock::FORMAT_U16, 3).uPixelType, (uint32_t)GL_UNSIGNED_SHORT);
  EXPECT_EQ(OzmDataBlock_GetGLFormats(DataBlock::FORMAT_U16, 3).uPixelFormat, 0u);
}

TEST_F(OzmDataBlockGLTest, TextureAccessNeedsTheGLThread)
{
  EXPECT_THAT(FatalText([] { OzmDataBlock_GetBoundTexture(GL_TEXTURE_CUBE_MAP); }),
              HasSubstr("Illegal GL texture dimension"));
  std::unique_ptr<OzmDataBlock_c> pBlock =
      OzmDataBlock_c::Create2D(DataBlock::FORMAT_U8, 1, 8, 8, DataBlock::MEMORY_GL_TEXTURE);
  std::string sText;
  std::thread([&] { sText = FatalText([&] { pBlock->GetReadGLTexture(); }); }).join();
  EXPECT_THAT(sText,
              HasSubstr("Trying to get a GL texture handle from a datablock while OpenGL is not active"));
}

TEST_F(OzmDataBlockGLTest, RecyclerKeepsUpToEightMebibytesAndDeletesLarger)
{
  OzmGLTextureRecycler_c oRecycler;
  const uint32_t uKept = MakeTexture(8), uLarge = MakeTexture(16);
  oRecycler.Recycle(Describe(uKept, 8), 0x800000);
  oRecycler.Recycle(Describe(uLarge, 16), 0x800001);
  EXPECT_EQ(oRecycler.GetSlot(0).uName, uKept);
  EXPECT_EQ(oRecycler.GetSlot(1).uName, 0u);
  EXPECT_TRUE(glIsTexture(uKept));
  EXPECT_FALSE(glIsTexture(uLarge)) << "deleted at once";
}

TEST_F(OzmDataBlockGLTest, EleventhReleasedTextureEvictsTheOldest)
{
  OzmGLTextureRecycler_c oRecycler;
  std::vector<uint32_t> lNames;
  for (int i = 0; i < 11; ++i) {
    lNames.push_back(MakeTexture(4 + i));
    oRecycler.Recycle(Describe(lNames.back(), 4 + i), 64);
  }
  EXPECT_FALSE(glIsTexture(lNames[0])) << "the oldest entry was evicted and deleted";
  EXPECT_EQ(oRecycler.GetSlot(0).uName, lNames[10]);
  for (int i = 1; i < 10; ++i)
    EXPECT_EQ(oRecycler.GetSlot(i).uName, lNames[i]);
  EXPECT_EQ(oRecycler.GetRingIndex(), 1);
  EXPECT_EQ(oRecycler.Take(GL_UNSIGNED_BYTE, GL_LUMINANCE8, 4, 4, 1, 2), 0u) << "gone with the eviction";
}

TEST_F(OzmDataBlockGLTest, TakeMatchesTheExactShapeAndPrefersTheLowerSlot)
{
  OzmGLTextureRecycler_c oRecycler;
  const uint32_t uFirst = MakeTexture(8), uSecond = MakeTexture(8);
  oRecycler.Recycle(Describe(uFirst, 8), 64);
  oRecycler.Recycle(Describe(uSecond, 8), 64);
  EXPECT_EQ(oRecycler.Take(GL_UNSIGNED_BYTE, GL_LUMINANCE8, 8, 4, 1, 3), 0u) << "dimensionality differs";
  EXPECT_EQ(oRecycler.Take(GL_UNSIGNED_BYTE, GL_LUMINANCE16, 8, 4, 1, 2), 0u) << "internal format differs";
  EXPECT_EQ(oRecycler.Take(GL_UNSIGNED_BYTE, GL_LUMINANCE8, 8, 4, 1, 2), uFirst);
  EXPECT_EQ(oRecycler.Take(GL_UNSIGNED_BYTE, GL_LUMINANCE8, 8, 4, 1, 2), uSecond);
  EXPECT_EQ(oRecycler.Take(GL_UNSIGNED_BYTE, GL_LUMINANCE8, 8, 4, 1, 2), 0u);
  glDeleteTextures(1, &uFirst);
  glDeleteTextures(1, &uSecond);
}

TEST_F(OzmDataBlockGLTest, FlushDeletesTheRingAndDisablingDeletesEveryLaterRelease)
{
  OzmGLTextureRecycler_c oRecycler;
  const uint32_t uKept = MakeTexture(8);
  oRecycler.Recycle(Describe(uKept, 8), 64);
  oRecycler.Flush(false);
  EXPECT_FALSE(glIsTexture(uKept));
  EXPECT_FALSE(oRecycler.IsDisabled());
  oRecycler.Flush(true);
  const uint32_t uLater = MakeTexture(8);
  oRecycler.Recycle(Describe(uLater, 8), 64);
  EXPECT_FALSE(glIsTexture(uLater));
  EXPECT_EQ(oRecycler.GetSlot(0).uName, 0u);
  // A disabled recycler stays disabled: a later flush does nothing.
  oRecycler.Flush(false);
  EXPECT_TRUE(oRecycler.IsDisabled());
}

TEST_F(OzmDataBlockGLTest, ReleasesOnOtherThreadsAreDeletedOnTheGLThread)
{
  OzmGLTextureRecycler_c oRecycler;
  const uint32_t uLarge = MakeTexture(32);
  std::thread([&] { oRecycler.Recycle(Describe(uLarge, 32), 0x1000000); }).join();
  EXPECT_TRUE(glIsTexture(uLarge)) << "no GL call off the GL thread";
  EXPECT_EQ(OzmDisplayOGL_c::GetPendingDeletionCount(), 1);
  EXPECT_EQ(OzmDisplayOGL_c::ProcessPendingDeletions(), 1);
  EXPECT_FALSE(glIsTexture(uLarge));

  // A texture block destroyed on another thread goes to the ring without a GL call.
  std::unique_ptr<OzmDataBlock_c> pBlock =
      OzmDataBlock_c::Create2D(DataBlock::FORMAT_U8, 1, 8, 8, DataBlock::MEMORY_GL_TEXTURE);
  const uint32_t uTexture = pBlock->GetWriteGLTexture();
  std::thread([&] { pBlock.reset(); }).join();
  EXPECT_TRUE(IsInRing(Recycler(), uTexture));
  EXPECT_EQ(OzmDisplayOGL_c::GetPendingDeletionCount(), 0);
}

TEST_F(OzmDataBlockGLTest, ReleasedBlockTexturesAreReusedByTheNextBlockOfTheSameShape)
{
  std::unique_ptr<OzmDataBlock_c> pFirst =
      OzmDataBlock_c::Create2D(DataBlock::FORMAT_R32, 1, 16, 16, DataBlock::MEMORY_GL_TEXTURE);
  FillBytes(*pFirst);
  const uint32_t uTexture = pFirst->GetReadGLTexture();
  pFirst.reset();
  EXPECT_TRUE(IsInRing(Recycler(), uTexture));
  std::unique_ptr<OzmDataBlock_c> pOther =
      OzmDataBlock_c::Create2D(DataBlock::FORMAT_U8, 1, 16, 16, DataBlock::MEMORY_GL_TEXTURE);
  EXPECT_NE(pOther->GetWriteGLTexture(), uTexture) << "another format is another shape";
  std::unique_ptr<OzmDataBlock_c> pSecond =
      OzmDataBlock_c::Create2D(DataBlock::FORMAT_R32, 1, 16, 16, DataBlock::MEMORY_GL_TEXTURE);
  EXPECT_EQ(pSecond->GetWriteGLTexture(), uTexture);
  EXPECT_FALSE(IsInRing(Recycler(), uTexture));
}

TEST_F(OzmDataBlockGLTest, ContextHoldsTheFramebufferAndTheTenProgramsWithTheirSampler)
{
  OzmDataBlockGPUContext_c *pContext = OzmDataBlock_GetGPUContext(0);
  ASSERT_NE(pContext, nullptr);
  EXPECT_TRUE(pContext->isInitialized);
  EXPECT_TRUE(glIsFramebuffer(pContext->uFramebuffer) || pContext->uFramebuffer != 0);
  for (int i = 0; i < OzmDataBlockGPUContext_c::eProgramCount; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(glIsProgram(pContext->auProgram[i]));
    const GLint nLocation = glGetUniformLocation(pContext->auProgram[i], "SampleTex");
    ASSERT_GE(nLocation, 0);
    GLint nUnit = -1;
    glGetUniformiv(pContext->auProgram[i], nLocation, &nUnit);
    EXPECT_EQ(nUnit, 0);
  }
  GLint nCurrent = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &nCurrent);
  EXPECT_EQ(nCurrent, 0);
}

TEST_F(OzmDataBlockGLTest, SameFormatConversionIntoATextureUploadsTheSourceAsItIs)
{
  std::unique_ptr<OzmDataBlock_c> pSource =
      OzmDataBlock_c::Create2D(DataBlock::FORMAT_U16, 1, 8, 8, DataBlock::MEMORY_GL_TEXTURE);
  FillBytes(*pSource);
  pSource->ExtendEdges();
  const float arRange[2] = {-1.0f, 1.0f};
  std::unique_ptr<OzmDataBlock_c> pTexture = OzmDataBlock_c::CreateForRequest(
      DataBlock::MEMORY_GL_TEXTURE, pSource.get(), DataBlock::FORMAT_U16, arRange, true, 0.0f, 0.0f);
  EXPECT_EQ(pTexture->GetResidence(), DataBlock::MEMORY_GL_TEXTURE);
  EXPECT_EQ(pSource->GetResidence(), DataBlock::MEMORY_CPU);
  EXPECT_TRUE(pTexture->AreEdgesValid());
  const uint16_t *pExpected = pSource->GetReadBufferU16();
  const uint16_t *pBack = pTexture->GetReadBufferU16();
  EXPECT_EQ(memcmp(pBack, pExpected, pSource->GetAllocatedByteSize()), 0);

  // A source of another allocated shape (CPU home, 5 x 5 against 8 x 8) is copied row by row, not uploaded
  // as it lies: its buffer is smaller than the texture.
  std::unique_ptr<OzmDataBlock_c> pSmall =
      OzmDataBlock_c::Create2D(DataBlock::FORMAT_U16, 1, 5, 5, DataBlock::MEMORY_CPU);
  OzmDataBlockTest::Fill<uint16_t>(*pSmall,
                                   [](int64_t x, int64_t y, int64_t, int64_t, int) { return 100 * y + x; });
  std::unique_ptr<OzmDataBlock_c> pPadded =
      OzmDataBlock_c::Create2D(DataBlock::FORMAT_U16, 1, 5, 5, DataBlock::MEMORY_GL_TEXTURE);
  pPadded->CopyFrom(DataBlock::MEMORY_GL_TEXTURE, pSmall.get(), arRange, false, 0.0f, 0.0f);
  EXPECT_EQ(pPadded->GetResidence(), DataBlock::MEMORY_GL_TEXTURE);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(OzmDataBlockTest::At<uint16_t>(*pPadded, x, y), 100 * y + x);

  // A converting copy into a texture converts on the CPU first and then uploads.
  std::unique_ptr<OzmDataBlock_c> pFloat = OzmDataBlock_c::CreateForRequest(
      DataBlock::MEMORY_GL_TEXTURE, pSource.get(), DataBlock::FORMAT_R32, arRange, false, 0.0f, 0.0f);
  EXPECT_EQ(pFloat->GetResidence(), DataBlock::MEMORY_GL_TEXTURE);
  EXPECT_FLOAT_EQ(pFloat->GetReadBufferR32()[0], -1.0f + 2.0f * pExpected[0] / 65535.0f);
}
