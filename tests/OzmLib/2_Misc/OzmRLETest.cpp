#include "2_Misc/OzmRLE.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "2_Misc/OzmDebug.h"

namespace {

typedef std::vector<uint8_t> Bytes;

Bytes Encode(const Bytes &vInput, int nElementSize)
{
  Bytes vOut(vInput.size() * 2 + 12);
  const int64_t n =
      OzmRLE_Encode(vOut.data(), (int64_t)vOut.size(), vInput.data(), (int64_t)vInput.size(), nElementSize);
  EXPECT_GE(n, 12);
  vOut.resize(n < 0 ? 0 : n);
  return vOut;
}

Bytes Runs(const Bytes &vEncoded)
{
  return Bytes(vEncoded.begin() + 12, vEncoded.end());
}

int32_t HeaderField(const Bytes &vEncoded, int i)
{
  int32_t n;
  memcpy(&n, vEncoded.data() + 4 * i, 4);
  return n;
}

// Decodes into a buffer of exactly nCapacity bytes followed by guard bytes that must stay untouched.
int64_t DecodeGuarded(const Bytes &vEncoded, int64_t nCapacity, Bytes *pOut = nullptr)
{
  Bytes vOut(nCapacity + 64, 0xCD);
  const int64_t n = OzmRLE_Decode(vOut.data(), nCapacity, vEncoded.data(), (int64_t)vEncoded.size());
  for (size_t i = nCapacity; i < vOut.size(); ++i)
    if (vOut[i] != 0xCD) {
      ADD_FAILURE() << "write past the output at " << i;
      break;
    }
  if (pOut) pOut->assign(vOut.begin(), vOut.begin() + nCapacity);
  return n;
}

Bytes Elements16(std::initializer_list<uint16_t> l)
{
  Bytes v(l.size() * 2);
  memcpy(v.data(), std::data(l), v.size());
  return v;
}

} // namespace

TEST(OzmRLE, EncodesTheDocumentedRuns)
{
  struct Case
  {
    const char *szName;
    Bytes vInput;
    int nElementSize;
    Bytes vRuns;
  };
  Bytes v20000(40000);
  for (size_t i = 0; i < v20000.size(); i += 2)
    v20000[i] = 0x34, v20000[i + 1] = 0x12;
  const Case lCases[] = {
      {"100 zero bytes", Bytes(100, 0), 1, {0x80 | 35, 1, 0}},
      {"bytes 1 2 3", {1, 2, 3}, 1, {0x42, 1, 2, 3}},
      {"20000 equal 2-byte elements", v20000, 2, {0xBF, 0xFF, 0x34, 0x12, 0x80 | 31, 56, 0x34, 0x12}},
      {"bytes 1 2 2 3: one literal", {1, 2, 2, 3}, 1, {0x43, 1, 2, 2, 3}},
      {"2-byte 1 2 2 3: literal, repeat, literal",
       Elements16({1, 2, 2, 3}),
       2,
       {0x40, 1, 0, 0x01, 2, 0, 0x40, 3, 0}},
      {"single element", {9}, 1, {0x40, 9}},
      {"single 8-byte element", {1, 2, 3, 4, 5, 6, 7, 8}, 8, {0x40, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"three equal bytes end a literal", {1, 2, 3, 3, 3}, 1, {0x41, 1, 2, 0x02, 3}},
      {"a trailing pair stays literal", {1, 2, 2}, 1, {0x42, 1, 2, 2}},
      {"a leading pair is a repeat", {5, 5, 6}, 1, {0x01, 5, 0x40, 6}},
      {"63 equal bytes: one header byte", Bytes(63, 7), 1, {62, 7}},
      {"64 equal bytes: two header bytes", Bytes(64, 7), 1, {0x80 | 63, 0, 7}},
      {"4-byte pair ends a literal",
       {1, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0},
       4,
       {0x40, 1, 0, 0, 0, 0x01, 2, 0, 0, 0}},
      {"empty", {}, 4, {}},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    const Bytes vEncoded = Encode(c.vInput, c.nElementSize);
    ASSERT_GE(vEncoded.size(), 12u);
    EXPECT_EQ(HeaderField(vEncoded, 0), (int32_t)vEncoded.size());
    EXPECT_EQ(HeaderField(vEncoded, 1), (int32_t)c.vInput.size());
    EXPECT_EQ(HeaderField(vEncoded, 2), c.nElementSize);
    EXPECT_EQ(Runs(vEncoded), c.vRuns);
  }
}

TEST(OzmRLE, RoundTripsExactly)
{
  std::mt19937 oRandom(7);
  auto Random = [&](size_t n, int nValues) {
    Bytes v(n);
    for (auto &b : v)
      b = (uint8_t)(oRandom() % nValues);
    return v;
  };
  Bytes vAlternating(50000), vSparse(200000, 0), vMixed;
  for (size_t i = 0; i < vAlternating.size(); ++i)
    vAlternating[i] = (uint8_t)(i & 1);
  for (size_t i = 0; i < vSparse.size(); i += 997)
    vSparse[i] = (uint8_t)i;
  for (int nBlock = 0; nBlock < 300; ++nBlock) { // runs and literals of every length around the limits
    const size_t n = oRandom() % 40 + (nBlock % 7 == 0 ? 16380 : 0);
    const Bytes vPart = nBlock & 1 ? Bytes(n, (uint8_t)nBlock) : Random(n, 256);
    vMixed.insert(vMixed.end(), vPart.begin(), vPart.end());
  }
  vMixed.resize(vMixed.size() / 8 * 8);
  struct Case
  {
    const char *szName;
    Bytes vInput;
  };
  const Case lCases[] = {
      {"empty", {}},
      {"one long run", Bytes(100000, 7)},
      {"alternating", vAlternating},
      {"random", Random(65536, 256)},
      {"random over few values", Random(65536, 3)},
      {"sparse", vSparse},
      {"mixed runs and literals", vMixed},
      {"runs at the 16384 limit", Bytes(16384 * 8 * 3, 1)},
  };
  for (const Case &c : lCases)
    for (int nElementSize : {1, 2, 4, 8}) {
      if (c.vInput.size() % nElementSize) continue;
      SCOPED_TRACE(std::string(c.szName) + ", element size " + std::to_string(nElementSize));
      const Bytes vEncoded = Encode(c.vInput, nElementSize);
      EXPECT_LE(vEncoded.size(), c.vInput.size() * 2 + 12);
      Bytes vBack;
      ASSERT_EQ(DecodeGuarded(vEncoded, (int64_t)c.vInput.size(), &vBack), (int64_t)c.vInput.size());
      EXPECT_TRUE(vBack == c.vInput);
    }
}

TEST(OzmRLE, RefusesDamagedStreams)
{
  Bytes vInput(3000);
  for (size_t i = 0; i < vInput.size(); ++i)
    vInput[i] = (uint8_t)(i % 50 < 20 ? 0 : i * 7);
  const Bytes vGood = Encode(vInput, 2);
  const int64_t nSize = (int64_t)vInput.size();
  ASSERT_EQ(DecodeGuarded(vGood, nSize), nSize);

  auto WithField = [&](int i, int32_t n) {
    Bytes v = vGood;
    memcpy(v.data() + 4 * i, &n, 4);
    return v;
  };
  struct Case
  {
    const char *szName;
    Bytes vEncoded;
    int64_t nCapacity;
  };
  const Case lCases[] = {
      {"shorter than a header", Bytes(vGood.begin(), vGood.begin() + 11), nSize},
      {"stream size beyond the buffer", WithField(0, (int32_t)vGood.size() + 1), nSize},
      {"stream size below the header", WithField(0, 11), nSize},
      {"stream size cuts the runs", WithField(0, (int32_t)vGood.size() - 1), nSize},
      {"element size 3", WithField(2, 3), nSize},
      {"element size 0", WithField(2, 0), nSize},
      {"negative decoded size", WithField(1, -2), nSize},
      {"decoded size not whole elements", WithField(1, (int32_t)nSize - 1), nSize},
      {"decoded size beyond the output", vGood, nSize - 2},
      {"runs past the decoded size", WithField(1, (int32_t)nSize - 2), nSize},
      {"runs end before the decoded size", WithField(1, (int32_t)nSize + 2), nSize + 2},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    EXPECT_EQ(DecodeGuarded(c.vEncoded, c.nCapacity), -1);
  }
  for (size_t n = 0; n < vGood.size(); ++n) { // every truncation, header kept consistent with the buffer
    Bytes vCut(vGood.begin(), vGood.begin() + n);
    if (n >= 12) {
      const int32_t nCut = (int32_t)n;
      memcpy(vCut.data(), &nCut, 4);
    }
    ASSERT_EQ(DecodeGuarded(vCut, nSize), -1) << "truncated to " << n;
  }
}

TEST(OzmRLE, RandomDamageNeverWritesOutside)
{
  std::mt19937 oRandom(11);
  Bytes vInput(4096);
  for (size_t i = 0; i < vInput.size(); ++i)
    vInput[i] = (uint8_t)((i / 37) % 3 ? i / 37 : oRandom());
  for (int nElementSize : {1, 2, 4, 8}) {
    const Bytes vGood = Encode(vInput, nElementSize);
    for (int nTrial = 0; nTrial < 2000; ++nTrial) {
      Bytes v = vGood;
      for (int k = 0; k < 3; ++k)
        v[12 + oRandom() % (v.size() - 12)] = (uint8_t)oRandom();
      const int64_t nCapacity = (int64_t)vInput.size() - (nTrial % 2) * nElementSize * 5;
      const int64_t n = DecodeGuarded(v, nCapacity);
      ASSERT_TRUE(n == -1 || n == (int64_t)vInput.size()) << n;
    }
  }
}

TEST(OzmRLE, EncodeChecksItsArguments)
{
  const Bytes vInput(1000, 3);
  Bytes vOut(64, 0xCD);
  EXPECT_EQ(OzmRLE_Encode(vOut.data(), 14, vInput.data(), 1000, 1), -1) << "header and a run do not fit";
  EXPECT_EQ(vOut[14], 0xCD);
  EXPECT_EQ(OzmRLE_Encode(vOut.data(), 11, vInput.data(), 0, 1), -1) << "no room for the header";
  EXPECT_EQ(OzmRLE_Encode(vOut.data(), 64, vInput.data(), 10, 4), -1) << "partial element";
  EXPECT_EQ(OzmRLE_Encode(vOut.data(), 64, vInput.data(), 1000, 1), 15);
  try {
    OzmRLE_Encode(vOut.data(), 64, vInput.data(), 12, 3);
    ADD_FAILURE() << "element size 3 accepted";
  } catch (const Ozm::KavraLib::FatalException &e) {
    EXPECT_NE(strstr(e.GetText(), "Unsupported element size for RLE compression"), nullptr);
    EXPECT_NE(strstr(e.GetText(), "2_Misc\\OzmRLE"), nullptr);
  }
}
