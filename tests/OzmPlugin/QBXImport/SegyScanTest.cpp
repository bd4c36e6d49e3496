// The SEG-Y importer's parts, called directly: the adaptive inline scan and its header reads, the lookup of
// traces, the sample conversions of every format and byte order, the IBM float conversion, the value range
// rules, the textual header, the layout hash and when an update scans again.
#include "OzmQBXImportTestHost.h"
#include "OzmSegyTestFile.h"
#include "QBXImportSEGY/ImportSEGYPlugin.h"
#include "QBXImportSEGY/SegyPluginState.h"
#include "QBXImportSEGY/SegySampleFormat.h"
#include "common/OzmTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace OzmQBXTest;
using namespace OzmSegy;

namespace {

// A file written by the test, its headers read: ready for the scan.
struct Scan_s
{
  explicit Scan_s(const std::vector<SegyTrace_s> &lTraces, const SegySpec_s &rSpec = SegySpec_s(),
                  const HeaderLayout &rLayout = HeaderLayout())
  {
    sPath = OzmTest::MakeTempFolder("scan") + "/file.sgy";
    OzmTest::WriteFile(sPath, SegyWriter_c(rSpec).Write(lTraces));
    o.sFileName = sPath;
    o.oLayout = rLayout;
    o.oLayout.nEndianness = rSpec.nEndianness;
    EXPECT_TRUE(o.OpenFile());
    EXPECT_TRUE(o.ReadTextualHeader());
    EXPECT_TRUE(o.ReadBinaryFileHeader(rSpec.nEndianness));
    EXPECT_TRUE(o.ComputeTraceCount());
    o.nTraceHeaderReads = 0;
  }
  std::string sPath;
  SegyPluginState o;
};

// The segments a scan must find: runs of one inline with one crossline step, sorted by inline.
std::vector<InlineSegment> ExpectedSegments(const std::vector<SegyTrace_s> &lTraces, int64_t nTraceSize)
{
  std::vector<InlineSegment> l;
  for (size_t i = 0; i < lTraces.size(); ++i) {
    const SegyTrace_s &r = lTraces[i];
    InlineSegment *p = l.empty() ? nullptr : &l.back();
    const bool isSameRun =
        p && p->nInline == r.nInline &&
        (p->nFirst == p->nLast ? r.nCrossline > p->nLast : r.nCrossline - p->nLast == p->nStep);
    if (isSameRun) {
      if (p->nFirst == p->nLast) p->nStep = r.nCrossline - p->nLast;
      p->nLast = r.nCrossline;
    } else {
      InlineSegment o{};
      o.nOffset = 3600 + (int64_t)i * nTraceSize;
      o.nStep = p ? p->nStep : 1;
      o.nInline = r.nInline;
      o.nFirst = o.nLast = r.nCrossline;
      l.push_back(o);
    }
  }
  std::stable_sort(l.begin(), l.end(), [](const InlineSegment &a, const InlineSegment &b) {
    return a.nInline != b.nInline ? a.nInline < b.nInline : a.nFirst < b.nFirst;
  });
  return l;
}

void ExpectSegments(const std::vector<InlineSegment> &lActual, const std::vector<InlineSegment> &lExpected)
{
  ASSERT_EQ(lActual.size(), lExpected.size());
  for (size_t i = 0; i < lActual.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lActual[i].nInline, lExpected[i].nInline);
    EXPECT_EQ(lActual[i].nFirst, lExpected[i].nFirst);
    EXPECT_EQ(lActual[i].nLast, lExpected[i].nLast);
    EXPECT_EQ(lActual[i].nOffset, lExpected[i].nOffset);
    if (lActual[i].nFirst != lActual[i].nLast) {
      EXPECT_EQ(lActual[i].nStep, lExpected[i].nStep);
    }
  }
}

// --- The scan ---------------------------------------------------------------------------------------------

// 200 inlines of 500 traces: after the first inline about two header reads per inline.
TEST(OzmQBXImportSEGYScan, RegularFilesNeedFewHeaderReads)
{
  SegySpec_s oSpec;
  oSpec.nSamples = 1;
  const std::vector<SegyTrace_s> lTraces = RegularTraces(200, 500, 1);
  Scan_s oScan(lTraces, oSpec);
  ASSERT_TRUE(oScan.o.BuildInlineSegments()) << oScan.o.sError;
  ExpectSegments(oScan.o.lSegments, ExpectedSegments(lTraces, 244));
  EXPECT_GE(oScan.o.nTraceHeaderReads, 400);
  EXPECT_LE(oScan.o.nTraceHeaderReads, 430);
  RecordProperty("TraceHeaderReads", (int)oScan.o.nTraceHeaderReads);
}

// Files the test writes: each scan finds exactly the runs of the file, or refuses a file that is not sorted.
TEST(OzmQBXImportSEGYScan, FindsTheRunsOfEveryFile)
{
  auto Inlines = [](std::vector<int32_t> lLengths, int32_t nStep = 1) {
    std::vector<SegyTrace_s> l;
    for (size_t i = 0; i < lLengths.size(); ++i)
      for (int32_t j = 0; j < lLengths[i]; ++j) {
        SegyTrace_s o;
        o.nInline = 100 + 2 * (int32_t)i;
        o.nCrossline = 7 + j * nStep;
        l.push_back(o);
      }
    return l;
  };
  struct Case
  {
    const char *szName;
    std::vector<SegyTrace_s> lTraces;
    const char *szError;
    int64_t nMaxReads;
  };
  std::vector<Case> lCases = {
      {"unequal inlines", Inlines({500, 300, 700, 10, 1, 250, 2, 2, 64}), "", 200},
      {"crossline step 3", Inlines({40, 41, 39}, 3), "", 60},
      {"a single trace", Inlines({1}), "", 1},
      {"one inline", Inlines({77}), "", 20},
  };
  {
    std::vector<SegyTrace_s> l = Inlines({20, 20});
    l.insert(l.begin() + 5, l[4]);
    lCases.push_back(
        {"a repeated trace", l, "File is not sorted or the specified header format is wrong", 0});
  }
  {
    // The scan sees a disorder among the traces it reads (here the first two of an inline); one between
    // traces it strides over stays unseen, since the scan trusts the sort order.
    std::vector<SegyTrace_s> l = Inlines({20, 20});
    std::swap(l[20], l[21]);
    lCases.push_back(
        {"crosslines going down", l, "File is not sorted or the specified header format is wrong", 0});
  }
  {
    // An inline that comes back later may not repeat a crossline: which trace would the grid show?
    std::vector<SegyTrace_s> l = Inlines({6, 6});
    const std::vector<SegyTrace_s> lAgain = Inlines({4});
    l.insert(l.end(), lAgain.begin(), lAgain.end());
    lCases.push_back({"an inline twice", l, "File is not sorted or the specified header format is wrong", 0});
  }
  {
    // Two runs of different step within one inline, and inlines in falling order.
    std::vector<SegyTrace_s> l = Inlines({9});
    for (int32_t j = 0; j < 6; ++j) {
      SegyTrace_s o;
      o.nInline = 100, o.nCrossline = 30 + 5 * j;
      l.push_back(o);
    }
    for (int32_t j = 0; j < 8; ++j) {
      SegyTrace_s o;
      o.nInline = 90, o.nCrossline = 1 + j;
      l.push_back(o);
    }
    lCases.push_back({"steps change, inlines fall", l, "", 40});
  }
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    SegySpec_s oSpec;
    oSpec.nSamples = 2;
    Scan_s oScan(c.lTraces, oSpec);
    const bool isScanned = oScan.o.BuildInlineSegments();
    EXPECT_EQ(isScanned, !*c.szError);
    EXPECT_EQ(oScan.o.sError, c.szError);
    if (!isScanned) {
      EXPECT_TRUE(oScan.o.lSegments.empty());
      continue;
    }
    EXPECT_LE(oScan.o.nTraceHeaderReads, c.nMaxReads);
    ExpectSegments(oScan.o.lSegments, ExpectedSegments(c.lTraces, 248));
    // Every trace is found where it lies, and a crossline between two steps maps to the trace before it.
    for (size_t i = 0; i < c.lTraces.size(); ++i) {
      const SegyTrace_s &r = c.lTraces[i];
      ASSERT_EQ(oScan.o.TraceOffset(r.nInline, r.nCrossline), 3600 + 248 * (int64_t)i) << i;
    }
    const InlineSegment &rFirst = oScan.o.lSegments.front();
    if (rFirst.nStep > 1 && rFirst.nLast > rFirst.nFirst) {
      EXPECT_EQ(oScan.o.TraceOffset(rFirst.nInline, rFirst.nFirst + 1), rFirst.nOffset);
    }
    EXPECT_EQ(oScan.o.TraceOffset(rFirst.nInline, rFirst.nFirst - 1), 0);
    EXPECT_EQ(oScan.o.TraceOffset(rFirst.nInline + 1, rFirst.nFirst), 0);
  }
}

// Without inline and crossline numbers (locations -1) a file reads as one line of consecutive crosslines;
// a single trace has the unit spacings.
TEST(OzmQBXImportSEGYScan, NumberlessFilesAndSingleTraces)
{
  HeaderLayout oLayout;
  oLayout.anLocation[HeaderLayout::FIELD_INLINE] = -1;
  oLayout.anLocation[HeaderLayout::FIELD_CROSSLINE] = -1;
  Scan_s oLine(RegularTraces(3, 4, 4), SegySpec_s(), oLayout);
  ASSERT_TRUE(oLine.o.BuildInlineSegments());
  ASSERT_EQ(oLine.o.lSegments.size(), 1u);
  EXPECT_EQ(oLine.o.lSegments[0].nInline, 1);
  EXPECT_EQ(oLine.o.lSegments[0].nFirst, 1);
  EXPECT_EQ(oLine.o.lSegments[0].nLast, 12);
  EXPECT_EQ(oLine.o.lSegments[0].nStep, 1);

  std::vector<SegyTrace_s> lOne = RegularTraces(1, 1, 4, 5, 9);
  Scan_s oSingle(lOne);
  ASSERT_TRUE(oSingle.o.BuildInlineSegments());
  oSingle.o.ComputeGridExtent();
  oSingle.o.ComputeSurveyGeometry();
  ASSERT_EQ(oSingle.o.lSegments.size(), 1u);
  EXPECT_EQ(oSingle.o.lSegments[0].nFirst, oSingle.o.lSegments[0].nLast);
  EXPECT_EQ(oSingle.o.lSegments[0].nStep, 1);
  EXPECT_EQ(oSingle.o.arCrosslineSpacing[0], 0.0);
  EXPECT_EQ(oSingle.o.arCrosslineSpacing[1], 1.0);
  EXPECT_EQ(oSingle.o.arInlineSpacing[0], 1.0);
  EXPECT_EQ(oSingle.o.arInlineSpacing[1], 0.0);
  EXPECT_EQ(oSingle.o.nInlineStep, 10000);
  EXPECT_EQ(oSingle.o.GridSize(1), 1);
}

// --- Samples ----------------------------------------------------------------------------------------------

TEST(OzmQBXImportSEGYSamples, IbmFloatsConvertExactly)
{
  EXPECT_EQ(IbmToIeee(0xC276A000u), -118.625f);
  EXPECT_EQ(IbmToIeee(IeeeToIbm(-118.625f)), -118.625f);
  for (uint32_t uExponent = 0; uExponent < 256; ++uExponent) {
    const float r = IbmToIeee(uExponent << 24); // fraction 0, either sign
    EXPECT_EQ(r, 0.0f);
    EXPECT_FALSE(std::signbit(r));
  }
  // 16^63 x 0.99 lies above the float range: the largest finite float of its sign.
  const uint32_t uLarge = 0x7F000000u | (uint32_t)(0.99 * 16777216.0);
  EXPECT_EQ(IbmToIeee(uLarge), std::numeric_limits<float>::max());
  EXPECT_EQ(IbmToIeee(uLarge | 0x80000000u), -std::numeric_limits<float>::max());
  EXPECT_EQ(IbmToIeee(0x00100000u), 0.0f) << "16^-64 / 16 lies below the normal floats";
  // Every exponent with fractions of every width, against the textbook shift loop.
  std::mt19937 oRandom(7);
  for (int i = 0; i < 1 << 21; ++i) {
    uint32_t w = oRandom();
    w = (w & 0xFF000000u) | ((w & 0x00FFFFFFu) >> (i % 24));
    const float a = IbmToIeee(w), b = IbmToIeeeByShifts(w);
    ASSERT_EQ(memcmp(&a, &b, 4), 0) << std::hex << w;
  }
  // The run conversion (four lanes at a time, then one by one) gives the same, in either byte order.
  std::vector<uint32_t> vWords(1 << 16);
  for (size_t i = 0; i < vWords.size(); ++i)
    vWords[i] = ((uint32_t)oRandom() & 0xFF000000u) | ((uint32_t)oRandom() & 0x00FFFFFFu) >> (i % 25);
  vWords[3] = 0x7FFFFFFF, vWords[4] = 0xFF000001, vWords[5] = 0x80000000, vWords[6] = 0;
  std::vector<uint32_t> vBigEndian(vWords.size());
  for (size_t i = 0; i < vWords.size(); ++i)
    vBigEndian[i] = __builtin_bswap32(vWords[i]);
  std::vector<float> vLittle(vWords.size() + 1, 7.0f), vBig(vWords.size() + 1, 7.0f);
  ConvertIbmFloat<true>(vLittle.data(), reinterpret_cast<const uint8_t *>(vWords.data()), 3,
                        (int32_t)vWords.size());
  ConvertIbmFloat<false>(vBig.data(), reinterpret_cast<const uint8_t *>(vBigEndian.data()), 3,
                         (int32_t)vWords.size());
  for (size_t i = 3; i < vWords.size(); ++i) {
    const float r = IbmToIeeeByShifts(vWords[i]);
    ASSERT_EQ(memcmp(&vLittle[i - 3], &r, 4), 0) << i;
    ASSERT_EQ(memcmp(&vBig[i - 3], &r, 4), 0) << i;
  }
  EXPECT_EQ(vLittle[vWords.size() - 3], 7.0f) << "nothing written past the run";
}

// Every code and byte order converts the samples first to end - 1 of a trace into consecutive elements.
TEST(OzmQBXImportSEGYSamples, EveryCodeInBothByteOrders)
{
  struct Case
  {
    int32_t nCode;
    std::vector<double> vFile;    // sample values in the file
    std::vector<double> vElement; // what the elements hold (codes as numbers, floats as values)
  };
  const Case aCases[] = {
      {1, {-118.625, 0.5, 3.0e5, -1.0, 7.25}, {-118.625, 0.5, 3.0e5, -1.0, 7.25}},
      {2,
       {-7, 0, 2147483647, -2147483648.0, 12},
       {-7 * 0.5 + 1, 1, 2147483647.0f * 0.5f + 1, -1073741824 + 1, 7}},
      {3, {-32768, -1, 0, 32767, 5}, {0, 32767, 32768, 65535, 32773}},
      {5, {1.5, -2.25, 1e30, -0.0, 3}, {1.5, -2.25, 1e30, -0.0, 3}},
      {8, {-128, -1, 0, 127, 9}, {0, 127, 128, 255, 137}},
      {256, {0, 1, 128, 255, 77}, {0, 1, 128, 255, 77}},
      {257, {0, 1, 32768, 65535, 4}, {0, 1, 32768, 65535, 4}},
      {258,
       {0, 1, 4294967295.0, 2147483648.0, 6},
       {1, 1.5, 4294967295.0f * 0.5f + 1, 2147483648.0f * 0.5f + 1, 4}},
  };
  for (const Case &c : aCases) {
    for (int32_t nEndianness : {0, 1}) {
      SCOPED_TRACE(std::to_string(c.nCode) + (nEndianness ? " little" : " big"));
      SegySpec_s oSpec;
      oSpec.nFormat = c.nCode, oSpec.nEndianness = nEndianness, oSpec.nSamples = (int32_t)c.vFile.size();
      SegyTrace_s oTrace;
      oTrace.vSamples = c.vFile;
      const std::string s = SegyWriter_c(oSpec).Write({oTrace});
      const uint8_t *pData = reinterpret_cast<const uint8_t *>(s.data()) + 3600 + 240;
      const SampleConverter_t pfn = SelectConverter(c.nCode, nEndianness);
      ASSERT_NE(pfn, nullptr);
      uint8_t aOut[64];
      memset(aOut, 0xEE, sizeof aOut);
      pfn(aOut, pData, 1, 4, 0.5f, 1.0f);
      const int32_t nElement = ElementFormat(c.nCode) == 1 ? 1 : ElementFormat(c.nCode) == 2 ? 2 : 4;
      for (int32_t i = 0; i < 3; ++i) {
        double r;
        if (nElement == 1)
          r = aOut[i];
        else if (nElement == 2)
          r = *reinterpret_cast<uint16_t *>(aOut + 2 * i);
        else
          r = *reinterpret_cast<float *>(aOut + 4 * i);
        const double rExpected =
            c.nCode == 1 || c.nCode == 5 || nElement < 4 ? c.vElement[i + 1] : (float)c.vElement[i + 1];
        EXPECT_EQ(r, (float)rExpected) << "sample " << i + 1;
      }
      EXPECT_EQ(aOut[3 * nElement], 0xEE) << "nothing beyond the end";
      memset(aOut, 0xEE, sizeof aOut);
      pfn(aOut, pData, 3, 3, 1.0f, 0.0f);
      EXPECT_EQ(aOut[0], 0xEE) << "an empty range writes nothing";
    }
  }
  EXPECT_EQ(SelectConverter(4, 0), nullptr);
  EXPECT_EQ(SelectConverter(0, 1), nullptr);
}

// The value range: computed for one- and two-byte codes, read from the file for the others (NaN samples
// never start it and never win).
TEST(OzmQBXImportSEGYSamples, ValueRanges)
{
  SegyPluginState o;
  o.rIntegerScale = 1.0f, o.rIntegerOffset = 0.0f;
  o.oLayout.nFormatCodeOverride = 8;
  ASSERT_TRUE(o.ComputeValueRange(0));
  EXPECT_EQ(o.rValueRangeMin, -128.0f);
  EXPECT_EQ(o.rValueRangeMax, 127.0f);
  o.rIntegerScale = 0.5f, o.rIntegerOffset = 10.0f;
  o.oLayout.nFormatCodeOverride = 3;
  ASSERT_TRUE(o.ComputeValueRange(0));
  EXPECT_EQ(o.rValueRangeMin, -32768 * 0.5f + 10.0f);
  EXPECT_EQ(o.rValueRangeMax, 32767 * 0.5f + 10.0f);
  o.oLayout.nFormatCodeOverride = 257;
  ASSERT_TRUE(o.ComputeValueRange(0));
  EXPECT_EQ(o.rValueRangeMax, 65535 * 0.5f + 10.0f);
  o.oLayout.nFormatCodeOverride = 1;
  EXPECT_FALSE(o.ComputeValueRange(0)) << "no segments";

  struct Case
  {
    const char *szName;
    int32_t nCode, nEndianness;
    std::vector<double> vSamples;
    float rMin, rMax;
  };
  const double c_rNaN = std::numeric_limits<double>::quiet_NaN();
  const Case aCases[] = {
      {"unsigned 32-bit, little-endian", 258, 1, {4294967295.0, 3}, 3.0f, 4294967295.0f},
      {"NaN after the first", 5, 0, {2.5, c_rNaN, c_rNaN}, 2.5f, 2.5f},
      {"NaN first", 5, 0, {c_rNaN, -1, 4}, -1.0f, 4.0f},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.szName);
    SegySpec_s oSpec;
    oSpec.nFormat = c.nCode, oSpec.nEndianness = c.nEndianness, oSpec.nSamples = (int32_t)c.vSamples.size();
    std::vector<SegyTrace_s> lTraces = RegularTraces(1, 2, 0);
    for (SegyTrace_s &r : lTraces)
      r.vSamples = c.vSamples;
    Scan_s oScan(lTraces, oSpec);
    ASSERT_TRUE(oScan.o.BuildInlineSegments());
    ASSERT_TRUE(oScan.o.ComputeValueRange(c.nEndianness));
    EXPECT_EQ(oScan.o.rValueRangeMin, c.rMin);
    EXPECT_EQ(oScan.o.rValueRangeMax, c.rMax);
  }
}

// --- Headers ----------------------------------------------------------------------------------------------

TEST(OzmQBXImportSEGYHeaders, TextualHeaders)
{
  // As many EBCDIC spaces as ASCII spaces: ASCII, copied unchanged.
  uint8_t aHeader[3200];
  for (int i = 0; i < 3200; ++i)
    aHeader[i] = i % 2 ? 0x40 : 0x20;
  char szText[c_nTextSize];
  DecodeTextualHeader(aHeader, szText);
  EXPECT_EQ(szText[0], ' ');
  EXPECT_EQ(szText[1], '@');
  EXPECT_EQ(strlen(szText), 40u * 81);

  // EBCDIC: the traditional table but for its nine changed rows; a zero byte ends its line.
  memset(aHeader, 0x40, sizeof aHeader);
  const uint8_t aEbcdic[] = {0x4A, 0x4F, 0x5A, 0x5F, 0x6A, 0x9A, 0xA1, 0xAD, 0xBD, 0xC1, 0xF0, 0x00, 0xC1};
  memcpy(aHeader, aEbcdic, sizeof aEbcdic);
  memcpy(aHeader + 80, "\xC8\xC9", 2);
  DecodeTextualHeader(aHeader, szText);
  EXPECT_EQ(std::string(szText, 11), "[!]^|\xCB~\xD5\xE5"
                                     "A0");
  EXPECT_EQ(std::string(szText + 11, 70), std::string(69, ' ') + "\n") << "after the zero byte";
  EXPECT_EQ(std::string(szText + 81, 2), "HI");

  // A stored text cut back into 40 lines of 80 characters.
  RestoreTextualHeader("abc", szText);
  EXPECT_EQ(std::string(szText, 81), "abc" + std::string(77, ' ') + "\n");
  for (int i = 1; i < 40; ++i)
    EXPECT_EQ(std::string(szText + 81 * i, 81), std::string(80, ' ') + "\n");
  RestoreTextualHeader((std::string(85, 'x') + "\r\n\r\ny").c_str(), szText);
  EXPECT_EQ(std::string(szText, 81), std::string(80, 'x') + "\n");
  EXPECT_EQ(std::string(szText + 81, 6), "xxxxx ");
  EXPECT_EQ(szText[162], 'y');
}

TEST(OzmQBXImportSEGYHeaders, LayoutHashAndFields)
{
  HeaderLayout oLayout;
  EXPECT_EQ(ParameterHash(oLayout), 0x2a2f367af43dull);
  const int32_t anLocation[6] = {-1, -1, INT32_MIN, INT32_MAX, 0, 0};
  const int32_t anWidth[6] = {2, 2, 4, 4, 0, 0};
  memcpy(oLayout.anLocation, anLocation, sizeof anLocation);
  memcpy(oLayout.anWidth, anWidth, sizeof anWidth);
  oLayout.nFormatCodeOverride = 258;
  oLayout.nEndianness = 1;
  EXPECT_EQ(ParameterHash(oLayout), 0xe3fe690c71265916ull);

  uint8_t aHeader[240] = {};
  aHeader[188] = 0x80, aHeader[189] = 0x01, aHeader[238] = 0x12, aHeader[239] = 0x34;
  EXPECT_EQ(HeaderField(aHeader, 189, 4, 0), (int32_t)0x80010000);
  EXPECT_EQ(HeaderField(aHeader, 189, 2, 0), -32767);
  EXPECT_EQ(HeaderField(aHeader, 189, 2, 1), 0x0180);
  EXPECT_EQ(HeaderField(aHeader, 239, 2, 0), 0x1234) << "the last field that fits";
  EXPECT_EQ(HeaderField(aHeader, 238, 4, 0), 0) << "a field past the header reads 0";
  EXPECT_EQ(HeaderField(aHeader, 0, 4, 0), 0);
  EXPECT_EQ(HeaderField(aHeader, -5, 2, 0), 0);
  EXPECT_EQ(CoordinateFactor(INT32_MIN), 1.0 / 2147483648.0);
  EXPECT_EQ(CoordinateFactor(0), 1.0);
  EXPECT_EQ(CoordinateFactor(-10), 0.1);
}

// An update rescans only after the file name or a layout input changes; the same name does nothing.
TEST(OzmQBXImportSEGYHeaders, UpdatesScanOnlyWhatChanged)
{
  OzmQBXImport::SetBLOBFactory(&BLOBFactory());
  Parameters_c oParameters(ImportSEGYPlugin::GetFactory());
  ImportSEGYPlugin oPlugin(nullptr);
  oPlugin.ReadParameters(&oParameters);
  oParameters.SetText("Filename", OzmTest::DataPath("segyio/small.sgy"));
  oPlugin.Update(&oParameters);
  ASSERT_EQ(oPlugin.GetDimensionality(&oParameters), 3);
  const int64_t nReads = oPlugin.oState.nTraceHeaderReads;
  EXPECT_GT(nReads, 0);
  oPlugin.Update(&oParameters);
  oParameters.SetText("Filename", OzmTest::DataPath("segyio/small.sgy"));
  oPlugin.Update(&oParameters);
  EXPECT_EQ(oPlugin.oState.nTraceHeaderReads, nReads) << "nothing changed";
  oParameters.Set("Endianness", 1);
  oPlugin.Update(&oParameters);
  EXPECT_EQ(oPlugin.GetDimensionality(&oParameters), 0);
  EXPECT_EQ(oParameters.Text("ErrorString"), "No traces in file");
  oParameters.Set("Endianness", 0);
  oParameters.Set("XCoordinateFieldWidth", 2);
  oPlugin.Update(&oParameters);
  EXPECT_EQ(oPlugin.GetDimensionality(&oParameters), 3);
  EXPECT_GT(oPlugin.oState.nTraceHeaderReads, nReads) << "scanned again";
  EXPECT_EQ(BLOBFactory().nLive, 0) << "every BLOB given back";
}

} // namespace
