// The SEP importer: the history parser's rules, the sample data sets, and the plug-in as the engine drives
// it through the built library (parameters, value range, bricks of up to six dimensions).
#include "OzmQBXImportTestHost.h"
#include "QBXImportSEP/SepHistory.h"
#include "common/OzmTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace OzmQBXTest;
using namespace OzmSep;

namespace {

std::string SepPath(const std::string &sName)
{
  return OzmTest::DataPath(("sep/" + sName).c_str());
}

// A data set written by the test: the history and, unless empty, the binary file "data.H@" beside it.
std::string WriteDataSet(const std::string &sHistory, const std::string &sBinary)
{
  const std::string sFolder = OzmTest::MakeTempFolder("sep");
  OzmTest::WriteFile(sFolder + "/data.H", sHistory);
  if (!sBinary.empty()) OzmTest::WriteFile(sFolder + "/data.H@", sBinary);
  return sFolder + "/data.H";
}

template <typename T> std::string Bytes(const std::vector<T> &v, bool isBigEndian = false)
{
  std::string s(v.size() * sizeof(T), '\0');
  memcpy(s.data(), v.data(), s.size());
  if (isBigEndian)
    for (size_t i = 0; i < s.size(); i += sizeof(T))
      std::reverse(s.begin() + i, s.begin() + i + sizeof(T));
  return s;
}

std::unique_ptr<Import_s> Open(const std::string &sPath)
{
  auto p = std::make_unique<Import_s>(SEPFactory());
  p->oParameters.SetText("Filename", sPath);
  EXPECT_EQ(p->Update(), 1);
  return p;
}

// Produces the chunk of the given dimensions and range.
std::unique_ptr<CacheItem_c> Produce(Import_s &r, Context_c &rContext, std::vector<int32_t> lDimensions,
                                     std::vector<int32_t> lMin, std::vector<int32_t> lEnd, int32_t eFormat)
{
  auto p = std::make_unique<CacheItem_c>();
  p->eFormat = eFormat;
  p->oChunk.lDimensions = lDimensions;
  for (size_t v = 0; v < lMin.size(); ++v)
    p->oChunk.anMin[v] = lMin[v], p->oChunk.anEnd[v] = lEnd[v];
  r.Produce(*p, rContext);
  return p;
}

// --- The history ------------------------------------------------------------------------------------------

TEST(OzmQBXImportSEPHistory, LinesAndSections)
{
  struct Case
  {
    const char *szName;
    std::string sLine;
    SepKeyTable oExpected;
  };
  const Case aCases[] = {
      {"two pairs", "n1=100 n2=200", {{"n1", "100"}, {"n2", "200"}}},
      {"a quoted text with a space", "label1=\"two words\" n1=3", {{"label1", "two words"}, {"n1", "3"}}},
      {"a tab stays in the value", "d1=0.004\to1=0", {{"d1", "0.004\to1=0"}}},
      {"key after a tab", "\t\tesize=4", {{"esize", "4"}}},
      {"a tab after the last space stays in the key", "a \tn1=5", {{"\tn1", "5"}}},
      {"an '=' inside quotes", "title=\"a=b\" x=1", {{"title", "a=b"}, {"x", "1"}}},
      {"an unclosed quote ends the line", "label2=\"open n3=4", {{"label2", "open n3=4"}}},
      {"the rest starts at the closing quote", "a=\"x\"b=1", {{"a", "x"}, {"\"b", "1"}}},
      {"an empty key and value", "= n1= ", {{"", ""}, {"n1", ""}}},
      {"from history", "\t\tFrom history: n2=676", {{"n2", "676"}}},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.szName);
    SepKeyTable o;
    ParseHistoryLine(c.sLine, o);
    EXPECT_EQ(o, c.oExpected);
  }
  EXPECT_TRUE(IsSectionHeader("Spike:   bob@host Sat Feb  6 2021"));
  EXPECT_TRUE(IsSectionHeader("/bob/bin/spike.x: bob@kana"));
  EXPECT_FALSE(IsSectionHeader("\t\tsets next: in=\"x\""));
  EXPECT_FALSE(IsSectionHeader(" Spike: x"));
  EXPECT_FALSE(IsSectionHeader("Spike:"));
}

TEST(OzmQBXImportSEPHistory, RecordsFromHistories)
{
  // Only the last section counts; a repeated key keeps its last value; sizes that are not positive are 1.
  const SepHeaderRecord a = ParseSepHistory("prog: one\nn1=5 n2=6 n3=7 in=first\nprog: two\nin=second\n");
  EXPECT_EQ(a.sBinaryPath, "second");
  EXPECT_EQ(a.an[0], 1);
  EXPECT_EQ(a.an[2], 1);
  const SepHeaderRecord b = ParseSepHistory("n2=0 n3=-5 n1=4 n1=9 esize=2abc o1=abc d1= 1.5e2 label1=\"t\"\n"
                                            "no pair here\no2=-.25 n4=99999999999 n5=+3\n");
  EXPECT_EQ(b.an[0], 9);
  EXPECT_EQ(b.an[1], 1);
  EXPECT_EQ(b.an[2], 1);
  EXPECT_EQ(b.an[3], 2147483647);
  EXPECT_EQ(b.an[4], 3);
  EXPECT_EQ(b.nElementSize, 2);
  EXPECT_EQ(b.ao[0], 0.0);
  EXPECT_EQ(b.ad[0], 0.0) << "the value ends at the space";
  EXPECT_EQ(b.ao[1], -0.25);
  EXPECT_EQ(b.asLabel[0], "t");
  EXPECT_EQ(ParseSepHistory("").nElementSize, -1);
  EXPECT_EQ(TextToDouble(" -1.5e-3x"), -1.5e-3);
  EXPECT_EQ(TextToDouble("nan"), 0.0);
  EXPECT_EQ(TextToDouble("+"), 0.0);
  EXPECT_EQ(TextToInt(" \t-12 "), -12);
  EXPECT_EQ(TextToInt("-99999999999"), -2147483647 - 1);

  // Sample histories: vel.H, seis.rsf (tabs and spaces), the long scaled.H, and sepjunk1.H, whose data follow
  // its history in the same file.
  const SepHeaderRecord oVel = ReadSepHistory(SepPath("vel.H"));
  EXPECT_EQ(oVel.sHistoryPath, SepPath("vel.H"));
  EXPECT_EQ(oVel.sBinaryPath, "./vel.H@");
  EXPECT_EQ(oVel.sDataFormat, "xdr_float");
  EXPECT_EQ(oVel.nElementSize, 4);
  EXPECT_EQ(oVel.an[0], 100);
  EXPECT_EQ(oVel.an[1], 100);
  EXPECT_EQ(oVel.ad[0], 0.004);
  EXPECT_EQ(oVel.asLabel[1], "km");
  const SepHeaderRecord oSeis = ReadSepHistory(SepPath("seis.rsf"));
  EXPECT_EQ(oSeis.sDataFormat, "native_float");
  EXPECT_EQ(oSeis.an[0], 401);
  EXPECT_EQ(oSeis.an[1], 357);
  EXPECT_EQ(oSeis.ao[0], 0.6);
  EXPECT_EQ(oSeis.asLabel[0], "Depth");
  const SepHeaderRecord oScaled = ReadSepHistory(SepPath("scaled.H"));
  EXPECT_EQ(oScaled.sBinaryPath, "/home/patrick/seismic/data/seplib-data/scaled.H@");
  EXPECT_EQ(oScaled.sDataFormat, "xdr_float");
  EXPECT_EQ(oScaled.an[0], 1) << "the sizes lie in earlier sections";
  const SepHeaderRecord oJunk = ReadSepHistory(SepPath("sepjunk1.H"));
  EXPECT_EQ(oJunk.sBinaryPath, "stdin");
  EXPECT_EQ(oJunk.sDataFormat, "xdr_float");
  EXPECT_EQ(oJunk.nElementSize, -1);
  EXPECT_EQ(oJunk.an[0], 1);
  const SepHeaderRecord oMissing = ReadSepHistory(OzmTest::WorkFolder() + "/none.H");
  EXPECT_EQ(oMissing.sHistoryPath, OzmTest::WorkFolder() + "/none.H");
  EXPECT_EQ(oMissing.an[5], 1);
}

// Data stored in the history's own file follow the bytes 0x0C 0x0C 0x04: they are not read as history.
TEST(OzmQBXImportSEPHistory, DataAfterTheHistoryAreNotHistory)
{
  std::string sFile = "prog: a\nn1=3 in=x\n";
  sFile += std::string("\x0C\x0C\x04", 3) + "n1=77 n2=9\n";
  const SepHeaderRecord o = ReadSepHistory(WriteDataSet(sFile, ""));
  EXPECT_EQ(o.an[0], 3);
  EXPECT_EQ(o.an[1], 1);
}

// --- The sample data sets ---------------------------------------------------------------------------------

// vel.H: big-endian floats, every one 1.0; its binary lies beside the history, named "./vel.H@".
TEST(OzmQBXImportSEP, BigEndianFloatsBesideTheHistory)
{
  auto p = Open(SepPath("vel.H"));
  Parameters_c &r = p->oParameters;
  EXPECT_EQ(r.Text("in"), "./vel.H@");
  EXPECT_EQ(r.Text("data_format"), "xdr_float");
  EXPECT_EQ(r.Int("esize"), 4);
  EXPECT_EQ(r.Int("n1"), 100);
  EXPECT_EQ(r.Text("label1"), "sec");
  EXPECT_TRUE(r.mValues.at("switch_endianness").isBool);
  ASSERT_EQ(p->Dimensionality(), 2);
  const AxisDescriptor o = p->Axis(0);
  EXPECT_EQ(o.nSampleCount, 100);
  EXPECT_STREQ(o.szName, "sec");
  EXPECT_EQ(o.rCoordinateMax, (float)(99 * 0.004));
  const ChannelDescriptor oChannel = p->Channel();
  EXPECT_EQ(oChannel.eFormat, DataBlock::FORMAT_R32);
  EXPECT_STREQ(oChannel.szName, "1");
  EXPECT_EQ(oChannel.rValueRangeMin, 1.0f);
  EXPECT_EQ(oChannel.rValueRangeMax, 1.0f);
  Context_c oContext;
  auto pItem = Produce(*p, oContext, {0, 1}, {10, 20}, {100, 40}, DataBlock::FORMAT_R32);
  EXPECT_TRUE(oContext.lStatus.empty()) << oContext.Error();
  EXPECT_EQ(pItem->At(0, 0), 1.0);
  EXPECT_EQ(pItem->At(89, 19), 1.0);

  // Reading the words without turning them gives the tiny numbers a careless reader sees.
  r.mValues.at("switch_endianness").isBool = false;
  p->Update();
  EXPECT_LT(p->Channel().rValueRangeMax, 1e-40f);
}

// seis.rsf: native little-endian floats, 401 x 357; the value range covers the whole plane (one plane of
// axes 3 and 4); every sample lands where the file has it.
TEST(OzmQBXImportSEP, NativeFloatSection)
{
  auto p = Open(SepPath("seis.rsf"));
  EXPECT_FALSE(p->oParameters.mValues.at("switch_endianness").isBool);
  ASSERT_EQ(p->Dimensionality(), 2);
  const std::string sRaw = OzmTest::ReadFile(SepPath("seis.rsf@"));
  ASSERT_EQ(sRaw.size(), 401u * 357 * 4);
  const float *pRaw = reinterpret_cast<const float *>(sRaw.data());
  const auto oMinMax = std::minmax_element(pRaw, pRaw + 401 * 357);
  EXPECT_EQ(p->Channel().rValueRangeMin, *oMinMax.first);
  EXPECT_EQ(p->Channel().rValueRangeMax, *oMinMax.second);
  EXPECT_NEAR(*oMinMax.first, -4.674, 1e-3);
  Context_c oContext;
  auto pItem = Produce(*p, oContext, {0, 1}, {0, 0}, {401, 357}, DataBlock::FORMAT_R32);
  ASSERT_TRUE(oContext.lStatus.empty()) << oContext.Error();
  for (int32_t i2 = 0; i2 < 357; ++i2)
    for (int32_t i1 = 0; i1 < 401; ++i1)
      ASSERT_EQ(pItem->At(i1, i2), pRaw[i1 + 401 * i2]) << i1 << " " << i2;
}

// sepjunk1.H keeps its data after its history and names them "stdin" in its last section, which also gives
// no sizes: a data set of no dimensions, with the range 0 to 0.
TEST(OzmQBXImportSEP, HistoryWithItsDataAppended)
{
  auto p = Open(SepPath("sepjunk1.H"));
  EXPECT_EQ(p->oParameters.Text("in"), "stdin");
  EXPECT_EQ(p->Dimensionality(), 0);
  EXPECT_EQ(p->Channel().rValueRangeMin, 0.0f);
  EXPECT_EQ(p->Channel().rValueRangeMax, 0.0f);
}

// --- The plug-in ------------------------------------------------------------------------------------------

// One-byte and two-byte elements in either byte order, and the data formats it cannot read.
TEST(OzmQBXImportSEP, ElementFormats)
{
  struct Case
  {
    const char *szName;
    const char *szFormat;
    int32_t nElementSize;
    std::string sBinary;
    int32_t eFormat;
    double rFirst, rMin, rMax;
  };
  const Case aCases[] = {
      {"bytes", "xdr_byte", 1, Bytes<uint8_t>({7, 200, 3, 9}), DataBlock::FORMAT_U8, 7, 3, 200},
      {"big-endian shorts", "xdr_byte", 2, Bytes<uint16_t>({300, 2, 65535, 9}, true), DataBlock::FORMAT_U16,
       300, 2, 65535},
      {"all negative floats", "native_float", 4, Bytes<float>({-3, -2.5f, -8, -1}), DataBlock::FORMAT_R32, -3,
       -8, -1},
      {"bytes of four", "xdr_byte", 4, Bytes<float>({1, 2, 3, 4}), -1, 0, 0, 0},
      {"unknown format", "xdr_double", 8, Bytes<double>({1, 2}), -1, 0, 0, 0},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.szName);
    auto p = Open(WriteDataSet(std::string("n1=2 n2=2 in=data.H@ data_format=") + c.szFormat +
                                   " esize=" + std::to_string(c.nElementSize) + "\n",
                               c.sBinary));
    EXPECT_EQ(p->Channel().eFormat, c.eFormat);
    EXPECT_EQ(p->Channel().rValueRangeMin, (float)c.rMin);
    EXPECT_EQ(p->Channel().rValueRangeMax, (float)c.rMax);
    Context_c oContext;
    auto pItem =
        Produce(*p, oContext, {0, 1}, {0, 0}, {2, 2}, c.eFormat < 0 ? DataBlock::FORMAT_R32 : c.eFormat);
    if (c.eFormat < 0) {
      EXPECT_EQ(oContext.Error(), "It is not possible to handle this dataformat");
      EXPECT_TRUE(pItem->isConstant);
      EXPECT_EQ(pItem->rConstant, 0.0);
    } else {
      EXPECT_TRUE(oContext.lStatus.empty()) << oContext.Error();
      EXPECT_EQ(pItem->At(0, 0), c.rFirst);
      EXPECT_FALSE(pItem->isConstant);
    }
  }
}

// The value range reads the planes of axes 1 and 2 at up to ten Chebyshev nodes of axis 3 (for 100:
// 99, 94, 85, 72, 57, 42, 27, 14, 5, 0): an extreme plane between the nodes stays out of it.
TEST(OzmQBXImportSEP, ValueRangeFromChebyshevPlanes)
{
  std::vector<float> v;
  for (int32_t i3 = 0; i3 < 100; ++i3)
    for (int32_t n = 0; n < 2 * 3; ++n)
      v.push_back(i3 == 50 ? -1000.0f : i3 == 93 ? 1000.0f : (float)i3);
  const std::string sPath =
      WriteDataSet("n1=2 n2=3 n3=100 in=data.H@ data_format=native_float esize=4\n", Bytes(v));
  auto p = Open(sPath);
  EXPECT_EQ(p->Dimensionality(), 3);
  EXPECT_EQ(p->Channel().rValueRangeMin, 0.0f);
  EXPECT_EQ(p->Channel().rValueRangeMax, 99.0f);

  // Changing a label changes the axis name and leaves the range; changing the element size reads it again.
  std::filesystem::remove(sPath + "@");
  p->oParameters.SetText("label1", "Depth");
  p->Update();
  EXPECT_STREQ(p->Axis(0).szName, "Depth");
  EXPECT_EQ(p->Channel().rValueRangeMax, 99.0f);
  p->oParameters.Set("esize", 2);
  p->Update();
  EXPECT_EQ(p->Channel().rValueRangeMax, 0.0f) << "the binary file is gone";
  EXPECT_EQ(p->Dimensionality(), 0);
}

// Bricks of a five-dimensional data set read every axis of the address, for any dimension group.
TEST(OzmQBXImportSEP, BricksOfManyDimensions)
{
  const int32_t an[6] = {3, 2, 2, 2, 3, 2};
  std::vector<float> v;
  for (int32_t i = 0; i < 3 * 2 * 2 * 2 * 3 * 2; ++i)
    v.push_back((float)i);
  auto p =
      Open(WriteDataSet("n1=3 n2=2 n3=2 n4=2 n5=3 n6=2 in=data.H@ data_format=native_float\n", Bytes(v)));
  EXPECT_EQ(p->Dimensionality(), 6);
  auto Index = [&](const int32_t *pi) {
    int64_t n = 0;
    for (int32_t k = 5; k >= 0; --k)
      n = n * an[k] + pi[k];
    return (double)n;
  };
  struct Case
  {
    std::vector<int32_t> lDimensions, lMin, lEnd;
  };
  const Case aCases[] = {{{0, 1}, {0, 0, 1, 1, 2, 1}, {3, 2, 2, 2, 3, 2}},
                         {{0, 2, 4}, {1, 1, 0, 0, 0, 1}, {3, 2, 2, 1, 3, 2}},
                         {{0, 1, 2, 3}, {0, 0, 0, 0, 1, 1}, {3, 2, 2, 2, 2, 2}},
                         {{1, 5}, {2, 0, 1, 0, 2, 0}, {3, 2, 2, 1, 3, 2}}};
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.lDimensions.size() * 10 + c.lDimensions.back());
    Context_c oContext;
    auto pItem = Produce(*p, oContext, c.lDimensions, c.lMin, c.lEnd, DataBlock::FORMAT_R32);
    ASSERT_TRUE(oContext.lStatus.empty()) << oContext.Error();
    int32_t ai[6];
    std::function<void(int32_t)> Walk = [&](int32_t d) {
      if (d == 6) {
        int32_t anBlock[4] = {}, k = 0;
        for (int32_t v : c.lDimensions)
          anBlock[k++] = ai[v] - c.lMin[v];
        ASSERT_EQ(pItem->At(anBlock[0], anBlock[1], anBlock[2], anBlock[3]), Index(ai));
        return;
      }
      for (ai[d] = c.lMin[d]; ai[d] < c.lEnd[d]; ++ai[d])
        Walk(d + 1);
    };
    Walk(0);
  }
}

// Requests the importer cannot fill leave the chunk the constant 0 with an error status.
TEST(OzmQBXImportSEP, BricksThatCannotBeFilled)
{
  const std::string sPath = WriteDataSet("n1=4 n2=3 n3=2 in=data.H@ data_format=native_float\n",
                                         Bytes(std::vector<float>(24, 2.0f)));
  auto p = Open(sPath);
  struct Case
  {
    const char *szName;
    std::function<void(CacheItem_c &)> fnSet;
    const char *szError;
  };
  const char *szMismatch = "Data block does not match the chunk";
  const Case aCases[] = {
      {"level of detail 1", [](CacheItem_c &r) { r.oChunk.nLOD = 1; }, szMismatch},
      {"a dimension the block does not hold spans two", [](CacheItem_c &r) { r.oChunk.anEnd[2] = 2; },
       szMismatch},
      {"beyond the data set", [](CacheItem_c &r) { r.oChunk.anEnd[1] = 4; }, szMismatch},
      {"another element format", [](CacheItem_c &r) { r.eFormat = DataBlock::FORMAT_U16; }, szMismatch},
      {"a block format it cannot take", [](CacheItem_c &r) { r.eFormat = DataBlock::FORMAT_U32; },
       "It is not possible to handle this dataformat"},
  };
  for (const Case &c : aCases) {
    SCOPED_TRACE(c.szName);
    CacheItem_c oItem;
    oItem.oChunk.lDimensions = {0, 1};
    oItem.oChunk.anEnd[0] = 4, oItem.oChunk.anEnd[1] = 3;
    c.fnSet(oItem);
    Context_c oContext;
    p->Produce(oItem, oContext);
    EXPECT_EQ(oContext.Error(), c.szError);
    EXPECT_TRUE(oItem.isConstant);
  }
  // A binary file shorter than its history says, and one that is gone.
  std::filesystem::resize_file(sPath + "@", 40);
  Context_c oShort;
  auto pShort = Produce(*p, oShort, {0, 1}, {0, 0, 1}, {4, 3, 2}, DataBlock::FORMAT_R32);
  EXPECT_EQ(oShort.Error(), "Trouble reading binary file data");
  EXPECT_TRUE(pShort->isConstant);
  std::filesystem::remove(sPath + "@");
  Context_c oGone;
  auto pGone = Produce(*p, oGone, {0, 1}, {0, 0}, {4, 3}, DataBlock::FORMAT_R32);
  EXPECT_EQ(oGone.Error(), "Could not open binary input file.");
  EXPECT_TRUE(pGone->isConstant);
}

// Restored parameters: a stored import whose history was never read reads it now; user sizes that are not
// positive count as 1; an instance made from stored parameters produces like the main one.
TEST(OzmQBXImportSEP, RestoredParameters)
{
  Import_s oImport(SEPFactory());
  oImport.oParameters.SetText("Filename", SepPath("vel.H"));
  oImport.pPlugin->ReadParameters(&oImport.oParameters);
  EXPECT_EQ(oImport.oParameters.Text("in"), "./vel.H@");
  EXPECT_EQ(oImport.Dimensionality(), 2);
  oImport.oParameters.Set("n2", -4);
  oImport.Update();
  EXPECT_EQ(oImport.Axis(1).nSampleCount, 1);
  EXPECT_EQ(oImport.Dimensionality(), 1);
  QBXImportPlugin *pUnit = oImport.Unit();
  EXPECT_EQ(pUnit->GetDimensionality(&oImport.oParameters), 1);
  CacheItem_c oItem;
  oItem.oChunk.lDimensions = {0};
  oItem.oChunk.anEnd[0] = 100;
  Context_c oContext;
  oImport.Produce(oItem, oContext, pUnit);
  EXPECT_TRUE(oContext.lStatus.empty()) << oContext.Error();
  EXPECT_EQ(oItem.At(99), 1.0);
}

} // namespace
