// The SEG-Y importer as the engine drives it, through the built library: parameters in, outputs and
// metadata back, bricks filled from sample files whose expected values python3-segyio wrote.
#include "OzmQBXImportTestHost.h"
#include "OzmSegyTestFile.h"
#include "common/OzmTestSupport.h"

#include <gtest/gtest.h>
#include <limits.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace OzmQBXTest;

namespace {

std::string SegyPath(const std::string &sName)
{
  return OzmTest::DataPath(("segyio/" + sName).c_str());
}

template <typename T> std::vector<T> Expected(const char *szName)
{
  const std::string s = OzmTest::ReadFile(SegyPath(std::string("expected/") + szName));
  std::vector<T> v(s.size() / sizeof(T));
  memcpy(v.data(), s.data(), v.size() * sizeof(T));
  return v;
}

std::string WriteTemp(const char *szName, const std::string &sBytes)
{
  const std::string sPath = OzmTest::MakeTempFolder("segy") + "/" + szName;
  OzmTest::WriteFile(sPath, sBytes);
  return sPath;
}

std::unique_ptr<Import_s> Open(const std::string &sPath, int32_t nEndianness = 0,
                               const std::function<void(Parameters_c &)> &fnSet = {})
{
  auto p = std::make_unique<Import_s>(SEGYFactory());
  p->oParameters.SetText("Filename", sPath);
  p->oParameters.Set("Endianness", nEndianness);
  if (fnSet) fnSet(p->oParameters);
  EXPECT_EQ(p->Update(), 1);
  return p;
}

// A whole volume read back as one brick of dimensions 0 to 2 (0 and 1 for a 2D line).
struct Cube_s
{
  int32_t an[3] = {1, 1, 1};
  std::vector<double> v;
  double At(int32_t k, int32_t x, int32_t i) const { return v[((size_t)i * an[1] + x) * an[0] + k]; }
};

Cube_s ProduceAll(Import_s &r, Context_c &rContext, QBXImportPlugin *pUnit = nullptr)
{
  Cube_s o;
  const int32_t nDimensions = r.Dimensionality();
  CacheItem_c oItem;
  oItem.eFormat = r.Channel().eFormat;
  for (int32_t d = 0; d < nDimensions; ++d) {
    o.an[d] = r.Axis(d).nSampleCount;
    oItem.oChunk.lDimensions.push_back(d);
    oItem.oChunk.anEnd[d] = o.an[d];
  }
  r.Produce(oItem, rContext, pUnit);
  if (!oItem.pBlock) return o;
  for (int32_t i = 0; i < o.an[2]; ++i)
    for (int32_t x = 0; x < o.an[1]; ++x)
      for (int32_t k = 0; k < o.an[0]; ++k)
        o.v.push_back(oItem.At(k, x, i));
  return o;
}

// --- Sample files -----------------------------------------------------------------------------------------

TEST(OzmQBXImportSEGY, ReadsIbmCubesInBothByteOrders)
{
  struct Case
  {
    const char *szFile;
    int32_t nEndianness;
    const char *szExpected;
    int32_t nSamples, nCrosslines, nInlines, nFirstCrossline;
    float rTimeMax;
  };
  const Case aCases[] = {{"small.sgy", 0, "small.f32", 50, 5, 5, 20, 196.0f},
                         {"small-lsb.sgy", 1, "small.f32", 50, 5, 5, 20, 196.0f},
                         {"tiny.sgy", 0, "tiny.f32", 4, 2, 3, 20, 3.0f}};
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.szFile);
    auto p = Open(SegyPath(c.szFile), c.nEndianness);
    Parameters_c &r = p->oParameters;
    EXPECT_EQ(r.Text("ErrorString"), "");
    EXPECT_EQ(r.Int("DataSampleFormatCode"), 1);
    EXPECT_EQ(r.Int("TracesInFile"), c.nCrosslines * c.nInlines);
    ASSERT_EQ(p->Dimensionality(), 3);
    const AxisDescriptor oTime = p->Axis(0), oCrossline = p->Axis(1), oInline = p->Axis(2);
    EXPECT_EQ(oTime.nSampleCount, c.nSamples);
    EXPECT_STREQ(oTime.szName, "Time");
    EXPECT_STREQ(oTime.szUnit, "ms");
    EXPECT_EQ(oTime.rCoordinateMin, 0.0f);
    EXPECT_EQ(oTime.rCoordinateMax, c.rTimeMax);
    EXPECT_EQ(oCrossline.nSampleCount, c.nCrosslines);
    EXPECT_STREQ(oCrossline.szName, "Crossline");
    EXPECT_EQ(oCrossline.rCoordinateMin, (float)c.nFirstCrossline);
    EXPECT_EQ(oInline.nSampleCount, c.nInlines);
    EXPECT_STREQ(oInline.szName, "Inline");
    EXPECT_EQ(oInline.rCoordinateMin, 1.0f);
    const ChannelDescriptor oChannel = p->Channel();
    EXPECT_EQ(oChannel.eFormat, DataBlock::FORMAT_R32);
    EXPECT_STREQ(oChannel.szName, "Amplitude");

    const std::vector<float> vExpected = Expected<float>(c.szExpected);
    ASSERT_EQ(vExpected.size(), (size_t)c.nSamples * c.nCrosslines * c.nInlines);
    // The value range comes from the middle inline.
    const int32_t nMiddle = c.nInlines / 2;
    const auto itFirst = vExpected.begin() + (size_t)nMiddle * c.nCrosslines * c.nSamples;
    const auto oMinMax = std::minmax_element(itFirst, itFirst + c.nCrosslines * c.nSamples);
    EXPECT_EQ(oChannel.rValueRangeMin, *oMinMax.first);
    EXPECT_EQ(oChannel.rValueRangeMax, *oMinMax.second);

    // A processing unit's instance starts from the stored outputs and fills the same samples.
    Context_c oContext;
    const Cube_s oCube = ProduceAll(*p, oContext, p->Unit());
    EXPECT_TRUE(oContext.lStatus.empty());
    ASSERT_EQ(oCube.v.size(), vExpected.size());
    for (size_t i = 0; i < vExpected.size(); ++i)
      ASSERT_EQ(oCube.v[i], vExpected[i]) << "sample " << i;
  }
}

// Formats 1, 2, 3, 5 and 8 in both byte orders: floats for 1, 2 and 5, codes with the sign bit turned for 3
// and 8. The unsigned codes 10, 11 and 16 of later revisions are refused until the override names the
// importer's own codes 258, 257 and 256 for them.
TEST(OzmQBXImportSEGY, ReadsEverySampleFormatInBothByteOrders)
{
  const std::vector<int16_t> vF3 = Expected<int16_t>("f3.i16");
  const std::vector<int8_t> vF3Low = Expected<int8_t>("f3-format8.i8");
  ASSERT_EQ(vF3.size(), 23u * 18 * 75);
  struct Case
  {
    const char *szFile;
    int32_t nOverride;
    int32_t eFormat;
    std::function<double(size_t)> fnExpected;
    float rRangeMin, rRangeMax; // NaN: the middle inline's range
  };
  const float c_rMiddle = std::numeric_limits<float>::quiet_NaN();
  auto Float = [&](size_t i) { return (double)vF3[i]; };
  const Case aCases[] = {
      {"Format1", 0, DataBlock::FORMAT_R32, Float, c_rMiddle, c_rMiddle},
      {"Format2", 0, DataBlock::FORMAT_R32, Float, c_rMiddle, c_rMiddle},
      {"Format3", 0, DataBlock::FORMAT_U16, [&](size_t i) { return vF3[i] + 32768.0; }, -32768.0f, 32767.0f},
      {"Format5", 0, DataBlock::FORMAT_R32, Float, c_rMiddle, c_rMiddle},
      {"Format8", 0, DataBlock::FORMAT_U8, [&](size_t i) { return vF3Low[i] + 128.0; }, -128.0f, 127.0f},
      {"Format10", 258, DataBlock::FORMAT_R32,
       [&](size_t i) { return (double)(float)(uint32_t)(int32_t)vF3[i]; }, c_rMiddle, c_rMiddle},
      {"Format11", 257, DataBlock::FORMAT_U16, [&](size_t i) { return (double)(uint16_t)vF3[i]; }, 0.0f,
       65535.0f},
      {"Format16", 256, DataBlock::FORMAT_U8, [&](size_t i) { return (double)(uint8_t)vF3Low[i]; }, 0.0f,
       255.0f},
  };
  // Format 3 big-endian is f3.sgy itself; f3-lsb.sgy is a second little-endian copy with another revision.
  std::vector<std::tuple<const Case *, int32_t, std::string>> lFiles;
  for (const Case &c : aCases)
    for (int32_t nEndianness : {0, 1}) {
      const std::string sFile = std::string(c.szFile) + (nEndianness ? "lsb.sgy" : "msb.sgy");
      lFiles.emplace_back(&c, nEndianness, sFile == "Format3msb.sgy" ? "f3.sgy" : "multiformats/" + sFile);
      if (sFile == "Format3lsb.sgy") lFiles.emplace_back(&c, nEndianness, "f3-lsb.sgy");
    }
  for (const auto &[pCase, nEndianness, sFile] : lFiles) {
    const Case &c = *pCase;
    SCOPED_TRACE(sFile);
    auto p = Open(SegyPath(sFile), nEndianness);
    if (c.nOverride) {
      EXPECT_EQ(p->oParameters.Text("ErrorString"), "Unsupported data sample format");
      EXPECT_EQ(p->oParameters.Int("DataSampleFormatCode"), 0);
      EXPECT_EQ(p->Dimensionality(), 0);
      p->oParameters.Set("FormatCodeOverride", c.nOverride);
      p->Update();
    }
    EXPECT_EQ(p->oParameters.Text("ErrorString"), "");
    ASSERT_EQ(p->Dimensionality(), 3);
    EXPECT_EQ(p->Axis(1).nSampleCount, 18);
    EXPECT_EQ(p->Axis(2).nSampleCount, 23);
    const ChannelDescriptor oChannel = p->Channel();
    EXPECT_EQ(oChannel.eFormat, c.eFormat);
    if (std::isnan(c.rRangeMin)) {
      double rMin = INFINITY, rMax = -INFINITY;
      for (size_t i = 11 * 18 * 75; i < 12 * 18 * 75; ++i) {
        rMin = std::min(rMin, c.fnExpected(i));
        rMax = std::max(rMax, c.fnExpected(i));
      }
      EXPECT_EQ(oChannel.rValueRangeMin, (float)rMin);
      EXPECT_EQ(oChannel.rValueRangeMax, (float)rMax);
    } else {
      EXPECT_EQ(oChannel.rValueRangeMin, c.rRangeMin);
      EXPECT_EQ(oChannel.rValueRangeMax, c.rRangeMax);
    }
    Context_c oContext;
    const Cube_s oCube = ProduceAll(*p, oContext);
    EXPECT_TRUE(oContext.lStatus.empty());
    ASSERT_EQ(oCube.v.size(), vF3.size());
    for (size_t i = 0; i < vF3.size(); ++i)
      ASSERT_EQ(oCube.v[i], c.fnExpected(i)) << "sample " << i;
  }
}

// Scale and offset reach one- and two-byte codes through the value range only; four-byte integers are
// scaled sample by sample and their range read again; IBM floats ignore them.
TEST(OzmQBXImportSEGY, IntegerScaleAndOffset)
{
  auto p3 = Open(SegyPath("f3.sgy"));
  p3->oParameters.SetReal("IntegerScale", 0.5f);
  p3->oParameters.SetReal("IntegerOffset", 10.0f);
  p3->Update();
  EXPECT_EQ(p3->Channel().rValueRangeMin, -32768.0f * 0.5f + 10.0f);
  EXPECT_EQ(p3->Channel().rValueRangeMax, 32767.0f * 0.5f + 10.0f);

  auto p2 = Open(SegyPath("multiformats/Format2msb.sgy"));
  const float rMin = p2->Channel().rValueRangeMin, rMax = p2->Channel().rValueRangeMax;
  p2->oParameters.SetReal("IntegerScale", 2.0f);
  p2->oParameters.SetReal("IntegerOffset", 1.0f);
  p2->Update();
  EXPECT_EQ(p2->Channel().rValueRangeMin, rMin * 2.0f + 1.0f);
  EXPECT_EQ(p2->Channel().rValueRangeMax, rMax * 2.0f + 1.0f);
  Context_c oContext;
  const Cube_s oCube = ProduceAll(*p2, oContext);
  const std::vector<int16_t> vF3 = Expected<int16_t>("f3.i16");
  for (size_t i = 0; i < vF3.size(); i += 97)
    ASSERT_EQ(oCube.v[i], (float)vF3[i] * 2.0f + 1.0f);

  auto p1 = Open(SegyPath("small.sgy"));
  const float rSmallMin = p1->Channel().rValueRangeMin;
  p1->oParameters.SetReal("IntegerScale", 3.0f);
  p1->Update();
  EXPECT_EQ(p1->Channel().rValueRangeMin, rSmallMin);
}

// What the headers say beyond the samples: the textual header (ASCII and EBCDIC, with an embedded zero
// byte), the start time, and a single-trace file as a 2D line.
TEST(OzmQBXImportSEGY, HeadersAndStartTime)
{
  auto pSmall = Open(SegyPath("small.sgy"));
  const std::string sText = pSmall->oParameters.Text("TextualFileHeader");
  ASSERT_EQ(sText.size(), 40u * 81);
  EXPECT_EQ(sText.substr(0, 3), "C 1");
  for (int i = 0; i < 40; ++i)
    EXPECT_EQ(sText[81 * i + 80], '\n');

  // The zero byte (in place of a space) ends its line, whose rest reads as spaces: the text is small.sgy's,
  // all 40 lines of it.
  auto pNull = Open(SegyPath("text-embed-null.sgy"));
  EXPECT_EQ(pNull->oParameters.Text("TextualFileHeader"), sText);
  EXPECT_EQ(pNull->Dimensionality(), 3);

  // One trace: a 2D line with the start time of its header (the delay scalar elsewhere is not applied).
  auto pDelay = Open(SegyPath("delay-scalar.sgy"));
  EXPECT_EQ(pDelay->oParameters.Text("TextualFileHeader").substr(0, 1), "C");
  EXPECT_EQ(pDelay->oParameters.Int("Is2D"), 1);
  ASSERT_EQ(pDelay->Dimensionality(), 2);
  EXPECT_EQ(pDelay->Axis(0).rCoordinateMin, 10000.0f);
  EXPECT_EQ(pDelay->Axis(0).rCoordinateMax, 11000.0f);
  EXPECT_EQ(pDelay->Axis(1).rCoordinateMin, 1883.0f);
  EXPECT_EQ(pDelay->oParameters.Double("StartTime"), 10000.0);
  Context_c oContext;
  const Cube_s oCube = ProduceAll(*pDelay, oContext);
  const std::vector<float> vExpected = Expected<float>("delay-scalar.f32");
  ASSERT_EQ(oCube.v.size(), vExpected.size());
  for (size_t i = 0; i < vExpected.size(); ++i)
    EXPECT_EQ(oCube.v[i], vExpected[i]);
}

// The survey geometry places every trace: Origin + inline x InlineSpacing + crossline x CrosslineSpacing
// is its X and Y, for an unrotated survey and one rotated by 45 degrees. The published metadata agree.
TEST(OzmQBXImportSEGY, SurveyGeometryPlacesEveryTrace)
{
  for (const char *szFile : {"normal-small", "acute-small"}) {
    SCOPED_TRACE(szFile);
    // These files keep the positions in the CDP fields.
    auto p = Open(SegyPath(std::string(szFile) + ".sgy"), 0, [](Parameters_c &r) {
      r.Set("XCoordinateByteLocation", 181);
      r.Set("YCoordinateByteLocation", 185);
    });
    Parameters_c &r = p->oParameters;
    const double *pO = r.Pair("Origin"), *pI = r.Pair("InlineSpacing"), *pX = r.Pair("CrosslineSpacing");
    std::ifstream oLines(SegyPath(std::string("expected/") + szFile + ".xy"));
    int nTraces = 0;
    for (double il, xl, x, y; oLines >> il >> xl >> x >> y; ++nTraces) {
      EXPECT_NEAR(pO[0] + il * pI[0] + xl * pX[0], x, 1e-9) << il << " " << xl;
      EXPECT_NEAR(pO[1] + il * pI[1] + xl * pX[1], y, 1e-9) << il << " " << xl;
    }
    EXPECT_EQ(nTraces, 25);
    const auto &mVectors = r.mMetadataVectors;
    ASSERT_EQ(mVectors.count({"SurveyCoordinateSystem", "Origin"}), 1u);
    EXPECT_EQ(mVectors.at({"SurveyCoordinateSystem", "InlineSpacing"}), std::vector<double>({pI[0], pI[1]}));
    const std::vector<uint8_t> &vSegments = r.mMetadataBLOBs.at({"SurveyCoordinateSystem", "InlineSegments"});
    ASSERT_EQ(vSegments.size(), 5u * 12);
    int32_t anEntry[3];
    memcpy(anEntry, vSegments.data() + 12, 12);
    EXPECT_EQ(anEntry[0], 2);
    EXPECT_EQ(anEntry[1], 20);
    EXPECT_EQ(anEntry[2], 24);
  }
}

// --- Files the importer cannot take -----------------------------------------------------------------------

// Pre-stack, unstructured, truncated, empty and extended-header files, in both byte orders: each ends in one
// clear error and no volume, never a crash. A wrong byte order mostly reads as a file without traces.
TEST(OzmQBXImportSEGY, OddFilesGiveClearErrors)
{
  const char *szNotSorted = "File is not sorted or the specified header format is wrong";
  const char *szNoTraces = "No traces in file";
  const char *szNoCount = "Unable to determine number of samples per trace";
  struct Case
  {
    const char *szFile;
    const char *szBigEndian, *szLittleEndian; // the error of each reading
  };
  const Case aCases[] = {
      {"small-ps.sgy", szNotSorted, szNotSorted},
      {"1x1.sgy", szNotSorted, szNoTraces},
      {"shot-gather.sgy", szNotSorted, szNotSorted},
      {"viking_small.segy", szNotSorted, szNotSorted},
      {"broken.sgy", szNotSorted, szNotSorted},
      {"text.sgy", szNoTraces, szNoTraces},
      {"long.sgy", szNoCount, szNotSorted}, // a revision 0 file whose count reads negative
      {"stanzas-known-count.sgy", szNotSorted, szNotSorted},
      {"stanzas-unknown-count.sgy", szNotSorted, szNotSorted},
      {"increment.sgy", szNotSorted, szNoTraces},
      {"increment-lsb.sgy", szNoTraces, szNotSorted},
      {"decrement.sgy", szNoCount, szNoCount},
      {"decrement-lsb.sgy", szNoCount, szNoCount},
      {"small.sgy", "", szNoTraces},
      {"small-lsb.sgy", szNoTraces, ""},
  };
  std::vector<std::string> lFiles;
  for (const Case &c : aCases)
    lFiles.push_back(c.szFile);
  for (const auto &rEntry : std::filesystem::directory_iterator(SegyPath("")))
    if (rEntry.path().filename().string().rfind("mapping-", 0) == 0)
      lFiles.push_back(rEntry.path().filename());
  for (const std::string &sFile : lFiles) {
    for (int32_t nEndianness : {0, 1}) {
      SCOPED_TRACE(sFile + (nEndianness ? " little-endian" : " big-endian"));
      auto p = Open(SegyPath(sFile), nEndianness);
      const std::string sError = p->oParameters.Text("ErrorString");
      const Case *pCase = nullptr;
      for (const Case &c : aCases)
        if (sFile == c.szFile) pCase = &c;
      if (pCase) {
        EXPECT_EQ(sError, nEndianness ? pCase->szLittleEndian : pCase->szBigEndian);
      } else {
        EXPECT_TRUE(sError == szNotSorted || sError == szNoTraces) << sError; // the extended-header files
      }
      EXPECT_EQ(p->Dimensionality(), sError.empty() ? 3 : 0);
    }
  }
}

// Truncated files and files with flipped bytes in the binary header fields, the first trace headers and the
// samples: each gives a volume or one of the importer's errors, and its bricks are produced without harm.
TEST(OzmQBXImportSEGY, DamagedFilesGiveErrorsNotCrashes)
{
  const std::string sSmall = OzmTest::ReadFile(SegyPath("small.sgy"));
  const std::set<std::string> oKnown = {"",
                                        "Unable to read binary file header",
                                        "Unable to read textual file header",
                                        "Unable to determine number of samples per trace",
                                        "No traces in file",
                                        "File is not sorted or the specified header format is wrong",
                                        "Unsupported data sample format"};
  std::vector<std::pair<std::string, std::string>> lFiles;
  for (size_t n : {0, 1, 3199, 3200, 3599, 3600, 3601, 3840, 4039, 4040, 3600 + 440 * 12 + 17, 14599})
    lFiles.emplace_back("truncated at " + std::to_string(n), sSmall.substr(0, n));
  const size_t anPosition[] = {3216,
                               3217,
                               3220,
                               3221,
                               3224,
                               3225,
                               3500,
                               3600 + 70,
                               3600 + 114,
                               3600 + 188,
                               3600 + 191,
                               3600 + 192,
                               3600 + 195,
                               3600 + 440 * 7 + 195,
                               3600 + 440 * 24 + 188,
                               3600 + 440 * 3 + 240,
                               14599};
  for (size_t n : anPosition)
    for (uint8_t uFlip : {0xFF, 0x80, 0x01}) {
      std::string s = sSmall;
      s[n] = (char)(s[n] ^ uFlip);
      lFiles.emplace_back("byte " + std::to_string(n) + " ^ " + std::to_string(uFlip), s);
    }
  for (const auto &[sName, sBytes] : lFiles) {
    SCOPED_TRACE(sName);
    auto p = Open(WriteTemp("damaged.sgy", sBytes));
    const std::string sError = p->oParameters.Text("ErrorString");
    EXPECT_TRUE(oKnown.count(sError) || sError.rfind("Unable to read trace ", 0) == 0) << sError;
    if (p->Dimensionality() == 0) continue;
    EXPECT_EQ(sError, "");
    Context_c oContext;
    ProduceAll(*p, oContext, p->Unit());
    EXPECT_TRUE(oContext.Error().empty() || oContext.Error() == "Read error") << oContext.Error();
  }
}

// A damaged stored scan (the outputs read back from the parameters) is not used: the volume shows no data
// until the next update scans the file again. A segment with a step of 0 would divide by zero, one that
// lies outside the file would be read from there.
TEST(OzmQBXImportSEGY, DamagedStoredScansAreScannedAgain)
{
  auto pGood = Open(SegyPath("small.sgy"));
  struct Case
  {
    const char *szName;
    std::function<void(Parameters_c &)> fnDamage;
  };
  auto Segment = [](Parameters_c &r, int n) {
    return reinterpret_cast<int32_t *>(r.Bytes("InlineSegmentInfo").data() + 72 * n);
  };
  const Case aCases[] = {
      {"step 0", [&](Parameters_c &r) { Segment(r, 1)[2] = 0; }},
      {"negative step", [&](Parameters_c &r) { Segment(r, 0)[2] = -1; }},
      {"first after last", [&](Parameters_c &r) { Segment(r, 2)[4] = 30; }},
      {"offset inside a trace", [&](Parameters_c &r) { *reinterpret_cast<int64_t *>(Segment(r, 3)) += 4; }},
      {"offset before the traces", [&](Parameters_c &r) { *reinterpret_cast<int64_t *>(Segment(r, 0)) = 0; }},
      {"beyond the last trace", [&](Parameters_c &r) { Segment(r, 4)[5] = 40; }},
      {"out of order", [&](Parameters_c &r) { Segment(r, 1)[3] = 9; }},
      {"no samples", [&](Parameters_c &r) { r.Set("NumSamples", 0); }},
      {"negative samples", [&](Parameters_c &r) { r.Set("NumSamples", -5536); }},
      {"unknown format", [&](Parameters_c &r) { r.Set("DataSampleFormatCode", 4); }},
      {"negative trace count", [&](Parameters_c &r) { r.Set("TracesInFile", -3); }},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.szName);
    Import_s oRestored(SEGYFactory());
    oRestored.oParameters.mValues = pGood->oParameters.mValues;
    c.fnDamage(oRestored.oParameters);
    QBXImportPlugin *pUnit = oRestored.Unit();
    EXPECT_EQ(pUnit->GetDimensionality(&oRestored.oParameters), 0);
    Context_c oContext;
    CacheItem_c oItem;
    oItem.oChunk.lDimensions = {0, 1, 2};
    oItem.oChunk.anEnd[0] = 50, oItem.oChunk.anEnd[1] = 5, oItem.oChunk.anEnd[2] = 5;
    oRestored.Produce(oItem, oContext, pUnit);
    EXPECT_EQ(oContext.Error(), "Data block does not match the chunk");
    oRestored.pPlugin->ReadParameters(&oRestored.oParameters);
    oRestored.Update();
    EXPECT_EQ(oRestored.oParameters.Text("ErrorString"), "");
    EXPECT_EQ(oRestored.Dimensionality(), 3) << "scanned again";
    EXPECT_EQ(oRestored.oParameters.Bytes("InlineSegmentInfo"),
              pGood->oParameters.Bytes("InlineSegmentInfo"));
  }
}

// Samples per trace are read unsigned from revision 2 on; a count of 0 comes from the first trace header;
// a count that stays 0 or negative is refused on every path.
TEST(OzmQBXImportSEGY, SamplesPerTraceMustBePositive)
{
  struct Case
  {
    const char *szName;
    uint16_t uRevision;
    int32_t nHeaderSamples, nTraceSamples, nSamples;
    const char *szError;
  };
  const Case aCases[] = {
      {"revision 2, 40000 samples", 0x0200, 40000, 40000, 40000, ""},
      {"revision 1, 40000 samples", 0x0100, 40000, 40000, 40000,
       "Unable to determine number of samples per trace"},
      {"count from the trace header", 0x0100, 0, 6, 6, ""},
      {"no count anywhere", 0x0100, 0, 0, 6, "Unable to determine number of samples per trace"},
      {"negative trace header count", 0x0100, 0, -3, 6, "Unable to determine number of samples per trace"},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.szName);
    SegySpec_s oSpec;
    oSpec.uRevision = c.uRevision;
    oSpec.nSamples = c.nSamples;
    oSpec.nHeaderSamples = c.nHeaderSamples;
    oSpec.nTraceSamples = c.nTraceSamples;
    const std::string sPath =
        WriteTemp("count.sgy", SegyWriter_c(oSpec).Write(RegularTraces(2, 3, c.nSamples)));
    auto p = Open(sPath);
    EXPECT_EQ(p->oParameters.Text("ErrorString"), c.szError);
    EXPECT_EQ(p->Dimensionality(), *c.szError ? 0 : 3);
    if (!*c.szError) {
      EXPECT_EQ(p->Axis(0).nSampleCount, c.nSamples);
    }
  }
}

// --- Update and restore -----------------------------------------------------------------------------------

// A single inline is a 2D line: no survey metadata, and each brick delivers its traces' positions and start
// times, which the main instance merges into the stored value. Setting "Is2D" on a 3D file shows 2
// dimensions without a new scan; a new scan sets the flag from the file again.
TEST(OzmQBXImportSEGY, TwoDimensionalLines)
{
  SegySpec_s oSpec;
  std::vector<SegyTrace_s> lTraces = RegularTraces(1, 6, 4, 7, 100);
  for (size_t i = 0; i < lTraces.size(); ++i)
    lTraces[i].nScale = -10, lTraces[i].nStartTime = (int16_t)(20 + i);
  auto p = Open(WriteTemp("line.sgy", SegyWriter_c(oSpec).Write(lTraces)));
  EXPECT_EQ(p->oParameters.Int("Is2D"), 1);
  ASSERT_EQ(p->Dimensionality(), 2);
  EXPECT_STREQ(p->Axis(1).szName, "Crossline");
  EXPECT_TRUE(p->oParameters.mMetadataVectors.empty());
  EXPECT_TRUE(p->oParameters.mMetadataBLOBs.empty());

  Context_c oContext;
  CacheItem_c oItem;
  oItem.oChunk.lDimensions = {0, 1};
  oItem.oChunk.anMin[1] = 2, oItem.oChunk.anEnd[0] = 4, oItem.oChunk.anEnd[1] = 5;
  p->Produce(oItem, oContext, p->Unit());
  EXPECT_TRUE(oContext.lStatus.empty());
  EXPECT_EQ(oItem.At(1, 0), lTraces[2].vSamples[1]);
  TestBLOB_c *pPositions = oContext.mMetadata.at({"TraceCoordinates", "TracePositions"}).get();
  TestBLOB_c *pTimes = oContext.mMetadata.at({"TraceCoordinates", "TraceStartTimes"}).get();
  ASSERT_EQ(pPositions->GetAllocatedSize(), 8 + 16 * 3);
  ASSERT_EQ(pTimes->GetAllocatedSize(), 8 + 8 * 3);
  const int32_t *pnHeader = reinterpret_cast<const int32_t *>(pPositions->GetBuffer());
  EXPECT_EQ(pnHeader[0], 4);
  EXPECT_EQ(pnHeader[1], 6);
  const double *prPositions = reinterpret_cast<const double *>(pPositions->vBytes.data() + 8);
  EXPECT_DOUBLE_EQ(prPositions[0], lTraces[2].nX / 10.0);
  EXPECT_DOUBLE_EQ(prPositions[5], lTraces[4].nY / 10.0);
  EXPECT_EQ(reinterpret_cast<const double *>(pTimes->vBytes.data() + 8)[1], 23.0);
  TestBLOB_c oStored;
  EXPECT_TRUE(p->pPlugin->CopyInputBlock(&oStored, "TraceCoordinates", "TracePositions", pPositions));
  EXPECT_EQ(oStored.GetAllocatedSize(), 10 * 8);

  auto pCube = Open(SegyPath("small.sgy"));
  pCube->oParameters.Set("Is2D", 1);
  pCube->Update();
  EXPECT_EQ(pCube->Dimensionality(), 2);
  pCube->oParameters.Set("StartTimeByteLocation", 111);
  pCube->Update();
  EXPECT_EQ(pCube->Dimensionality(), 3);
  EXPECT_EQ(pCube->oParameters.Int("Is2D"), 0);
}

// File names: a missing file, a name longer than any path, and a Windows-1252 name of a file stored under
// its UTF-8 name.
TEST(OzmQBXImportSEGY, FileNames)
{
  auto pMissing = Open(OzmTest::WorkFolder() + "/none.sgy");
  EXPECT_EQ(pMissing->oParameters.Text("ErrorString"),
            "Could not open file '" + OzmTest::WorkFolder() + "/none.sgy'");
  const std::string sLong = "/" + std::string(PATH_MAX + 10, 'a');
  auto pLong = Open(sLong);
  EXPECT_EQ(pLong->oParameters.Text("ErrorString"), "Could not open file '" + sLong + "'");
  EXPECT_EQ(pLong->Dimensionality(), 0);
  const std::string sFolder = OzmTest::MakeTempFolder("names");
  std::filesystem::copy_file(SegyPath("tiny.sgy"), sFolder + "/caf\xC3\xA9.sgy");
  auto pLatin = Open(sFolder + "/caf\xE9.sgy");
  EXPECT_EQ(pLatin->oParameters.Text("ErrorString"), "");
  EXPECT_EQ(pLatin->Dimensionality(), 3);
  auto pEmpty = Open("");
  EXPECT_EQ(pEmpty->oParameters.Text("ErrorString"), "");
  EXPECT_EQ(pEmpty->Dimensionality(), 0);
}

// --- Bricks -----------------------------------------------------------------------------------------------

// Any dimension group whose block holds the chunk: time-slices and time-inline sections land at the right
// elements; traces missing from the grid are zeros, without a status.
TEST(OzmQBXImportSEGY, BricksOfEveryDimensionGroup)
{
  std::vector<SegyTrace_s> lTraces = RegularTraces(4, 5, 6, 1, 10);
  lTraces.erase(lTraces.begin() + 7); // inline 2, crossline 12
  SegySpec_s oSpec;
  oSpec.nSamples = 6;
  auto p = Open(WriteTemp("gap.sgy", SegyWriter_c(oSpec).Write(lTraces)));
  ASSERT_EQ(p->Dimensionality(), 3);
  auto Sample = [](int32_t il, int32_t xl, int32_t k) { return il * 2 + xl * 0.25 + k * 0.125; };
  struct Case
  {
    std::vector<int32_t> lDimensions;
    int32_t anMin[3], anEnd[3];
  };
  const Case aCases[] = {{{0, 1, 2}, {0, 0, 0}, {6, 5, 4}},
                         {{1, 2}, {3, 1, 0}, {4, 5, 4}},
                         {{0, 2}, {1, 2, 0}, {5, 3, 4}},
                         {{0, 1}, {2, 0, 1}, {6, 5, 2}},
                         {{2}, {5, 4, 0}, {6, 5, 4}}};
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.lDimensions.size() * 10 + c.lDimensions[0]);
    CacheItem_c oItem;
    oItem.oChunk.lDimensions = c.lDimensions;
    memcpy(oItem.oChunk.anMin, c.anMin, sizeof c.anMin);
    memcpy(oItem.oChunk.anEnd, c.anEnd, sizeof c.anEnd);
    Context_c oContext;
    p->Produce(oItem, oContext);
    ASSERT_TRUE(oContext.lStatus.empty()) << oContext.Error();
    for (int32_t i = c.anMin[2]; i < c.anEnd[2]; ++i)
      for (int32_t x = c.anMin[1]; x < c.anEnd[1]; ++x)
        for (int32_t k = c.anMin[0]; k < c.anEnd[0]; ++k) {
          int32_t anBlock[3] = {}, nAxis = 0;
          const int32_t anIndex[3] = {k - c.anMin[0], x - c.anMin[1], i - c.anMin[2]};
          for (int32_t v : c.lDimensions)
            anBlock[nAxis++] = anIndex[v];
          const double rExpected = (i == 1 && x == 2) ? 0.0 : Sample(1 + i, 10 + x, k);
          ASSERT_EQ(oItem.At(anBlock[0], anBlock[1], anBlock[2]), rExpected) << k << " " << x << " " << i;
        }
  }
}

// Segments whose crossline step differs from the grid's put each trace at its own crossline: inline 1 runs
// by 1, inline 2 by 2 and inline 3 by 3, so the grid steps by 1 and every other crossline of inline 2 is
// missing.
TEST(OzmQBXImportSEGY, TracesLandAtTheirCrosslines)
{
  std::vector<SegyTrace_s> lTraces;
  for (int32_t il = 1; il <= 3; ++il)
    for (int32_t xl = 10; xl <= 22; xl += il) {
      SegyTrace_s o;
      o.nInline = il, o.nCrossline = xl, o.vSamples = {(double)il, (double)xl};
      lTraces.push_back(o);
    }
  SegySpec_s oSpec;
  oSpec.nSamples = 2;
  auto p = Open(WriteTemp("steps.sgy", SegyWriter_c(oSpec).Write(lTraces)));
  ASSERT_EQ(p->Dimensionality(), 3);
  ASSERT_EQ(p->Axis(1).nSampleCount, 13);
  Context_c oContext;
  const Cube_s oCube = ProduceAll(*p, oContext);
  for (int32_t i = 0; i < 3; ++i)
    for (int32_t x = 0; x < 13; ++x) {
      const bool isPresent = x % (i + 1) == 0;
      EXPECT_EQ(oCube.At(1, x, i), isPresent ? 10.0 + x : 0.0)
          << "inline " << i + 1 << " crossline " << 10 + x;
    }
}

// A brick the block cannot hold as asked is refused with a status at level 2, and the block keeps what it
// held; a file that lost traces since the scan reports a read error.
TEST(OzmQBXImportSEGY, BricksThatDoNotFitAreRefused)
{
  auto p = Open(SegyPath("small.sgy"));
  struct Case
  {
    const char *szName;
    std::function<void(CacheItem_c &)> fnSet;
  };
  const Case aCases[] = {
      {"level of detail 1", [](CacheItem_c &r) { r.oChunk.nLOD = 1; }},
      {"block too small", [](CacheItem_c &r) { r.anBlockSize[1] = 4; }},
      {"other element format", [](CacheItem_c &r) { r.eFormat = DataBlock::FORMAT_U8; }},
      {"beyond the last crossline", [](CacheItem_c &r) { r.oChunk.anEnd[1] = 6; }},
      {"negative start", [](CacheItem_c &r) { r.oChunk.anMin[0] = -1; }},
      {"empty range", [](CacheItem_c &r) { r.oChunk.anMin[2] = 3, r.oChunk.anEnd[2] = 3; }},
      {"dimension 3 spans two", [](CacheItem_c &r) { r.oChunk.anEnd[3] = 2; }},
      {"dimensions out of order",
       [](CacheItem_c &r) {
         r.oChunk.lDimensions = {1, 0, 2};
       }},
      {"a dimension twice",
       [](CacheItem_c &r) {
         r.oChunk.lDimensions = {0, 0, 2};
       }},
      {"dimension 6",
       [](CacheItem_c &r) {
         r.oChunk.lDimensions = {0, 1, 6};
       }},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.szName);
    CacheItem_c oItem;
    oItem.oChunk.lDimensions = {0, 1, 2};
    oItem.oChunk.anEnd[0] = 50, oItem.oChunk.anEnd[1] = 5, oItem.oChunk.anEnd[2] = 5;
    c.fnSet(oItem);
    Context_c oContext;
    p->Produce(oItem, oContext);
    EXPECT_EQ(oContext.Error(), "Data block does not match the chunk");
    if (oItem.pBlock) {
      EXPECT_TRUE(oItem.IsUntouched());
    }
  }

  const std::string sPath = WriteTemp("shrinks.sgy", OzmTest::ReadFile(SegyPath("small.sgy")));
  auto pShrinks = Open(sPath);
  std::filesystem::resize_file(sPath, 3600 + 12 * 440);
  Context_c oContext;
  const Cube_s oCube = ProduceAll(*pShrinks, oContext, pShrinks->Unit());
  EXPECT_EQ(oContext.Error(), "Read error");
  std::filesystem::remove(sPath);
  Context_c oMissing;
  ProduceAll(*pShrinks, oMissing, pShrinks->Unit());
  EXPECT_EQ(oMissing.Error(), "Couldn't open file");
}

} // namespace
