#pragma once
// SEG-Y files written by the tests: a textual header, a binary header with the sample interval, sample
// count, format code and revision, and traces whose headers carry inline (189), crossline (193),
// coordinate scale (71), X (73), Y (77) and start time (109) at the standard places.

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace OzmQBXTest {

struct SegyTrace_s
{
  int32_t nInline = 0;
  int32_t nCrossline = 0;
  int32_t nX = 0;
  int32_t nY = 0;
  int16_t nScale = 0;
  int16_t nStartTime = 0;
  std::vector<double> vSamples; // in the file's format (integers stored as they are)
};

struct SegySpec_s
{
  int32_t nFormat = 1;
  int32_t nEndianness = 0; // 0 big, 1 little
  int32_t nSamples = 4;
  static constexpr int32_t c_nAsSamples = INT32_MIN;
  int32_t nHeaderSamples = c_nAsSamples; // written into the binary header
  int32_t nTraceSamples = c_nAsSamples;  // written into every trace header (bytes 115-116)
  int16_t nSampleInterval = 4000;
  uint16_t uRevision = 0x0100;
  bool isEbcdic = true;
};

// The IBM single-precision word of a float (truncating what does not fit).
inline uint32_t IeeeToIbm(float r)
{
  if (r == 0.0f) return 0;
  const uint32_t uSign = std::signbit(r) ? 0x80000000u : 0;
  int nExponent;
  const double rFraction = std::frexp(std::fabs((double)r), &nExponent); // [0.5, 1) x 2^e
  const int nHex = (nExponent + 3 + 256) / 4 - 64;                       // ceil(e / 4)
  const double rIbm = rFraction * std::ldexp(1.0, nExponent - 4 * nHex); // [1/16, 1)
  return uSign | (uint32_t)(nHex + 64) << 24 | (uint32_t)(rIbm * 16777216.0);
}

// The IBM word as a value, the textbook way (a shift per bit), to compare the importer's conversion with.
inline float IbmToIeeeByShifts(uint32_t w)
{
  if (w == 0) return 0.0f;
  uint32_t m = w & 0x00FFFFFFu;
  if (m == 0) return 0.0f;
  int e = 4 * (int)((w >> 24) & 0x7F) - 130;
  while (!(m & 0x00800000u)) {
    m <<= 1;
    --e;
  }
  uint32_t u;
  if (e >= 255)
    u = (w & 0x80000000u) | 0x7F7FFFFFu;
  else if (e >= 1)
    u = (w & 0x80000000u) | (uint32_t)e << 23 | (m & 0x7FFFFFu);
  else
    u = 0;
  float r;
  memcpy(&r, &u, 4);
  return r;
}

class SegyWriter_c
{
public:
  explicit SegyWriter_c(const SegySpec_s &rSpecArg) : rSpec(rSpecArg) {}

  std::string Write(const std::vector<SegyTrace_s> &lTraces) const
  {
    std::string s(3600, '\0');
    for (int i = 0; i < 3200; ++i)
      s[i] = (char)(rSpec.isEbcdic ? 0x40 : 0x20);
    const char *szText = "C 1 WRITTEN BY THE IMPORT TESTS";
    for (size_t i = 0; szText[i]; ++i)
      s[i] = rSpec.isEbcdic ? ToEbcdic(szText[i]) : szText[i];
    Put16(s, 3200 + 16, rSpec.nSampleInterval);
    Put16(s, 3200 + 20,
          rSpec.nHeaderSamples != SegySpec_s::c_nAsSamples ? rSpec.nHeaderSamples : rSpec.nSamples);
    Put16(s, 3200 + 24, rSpec.nFormat);
    Put16(s, 3200 + 300, rSpec.uRevision);
    const int nBytes = BytesPerSample();
    for (const SegyTrace_s &r : lTraces) {
      std::string t(240 + nBytes * rSpec.nSamples, '\0');
      Put16(t, 70, r.nScale);
      Put32(t, 72, r.nX);
      Put32(t, 76, r.nY);
      Put16(t, 108, r.nStartTime);
      Put16(t, 114, rSpec.nTraceSamples != SegySpec_s::c_nAsSamples ? rSpec.nTraceSamples : rSpec.nSamples);
      Put32(t, 188, r.nInline);
      Put32(t, 192, r.nCrossline);
      for (int i = 0; i < rSpec.nSamples; ++i)
        PutSample(t, 240 + nBytes * i, i < (int)r.vSamples.size() ? r.vSamples[i] : 0.0);
      s += t;
    }
    return s;
  }

  int BytesPerSample() const
  {
    return rSpec.nFormat == 8 || rSpec.nFormat == 256   ? 1
           : rSpec.nFormat == 3 || rSpec.nFormat == 257 ? 2
                                                        : 4;
  }

private:
  static char ToEbcdic(char c)
  {
    if (c == ' ') return (char)0x40;
    if (c >= '0' && c <= '9') return (char)(0xF0 + c - '0');
    if (c >= 'A' && c <= 'I') return (char)(0xC1 + c - 'A');
    if (c >= 'J' && c <= 'R') return (char)(0xD1 + c - 'J');
    if (c >= 'S' && c <= 'Z') return (char)(0xE2 + c - 'S');
    return (char)0x4B;
  }
  void PutBytes(std::string &s, size_t n, uint64_t u, int nBytes) const
  {
    for (int i = 0; i < nBytes; ++i) {
      const int nShift = rSpec.nEndianness == 1 ? 8 * i : 8 * (nBytes - 1 - i);
      s[n + i] = (char)(u >> nShift);
    }
  }
  void Put16(std::string &s, size_t n, int32_t v) const { PutBytes(s, n, (uint16_t)v, 2); }
  void Put32(std::string &s, size_t n, int32_t v) const { PutBytes(s, n, (uint32_t)v, 4); }
  void PutSample(std::string &s, size_t n, double r) const
  {
    switch (rSpec.nFormat) {
    case 1:
      PutBytes(s, n, IeeeToIbm((float)r), 4);
      break;
    case 2:
      PutBytes(s, n, (uint32_t)(int32_t)r, 4);
      break;
    case 258:
      PutBytes(s, n, (uint32_t)r, 4);
      break;
    case 3:
    case 257:
      PutBytes(s, n, (uint16_t)(int32_t)r, 2);
      break;
    case 8:
    case 256:
      PutBytes(s, n, (uint8_t)(int32_t)r, 1);
      break;
    default: {
      const float f = (float)r;
      uint32_t u;
      memcpy(&u, &f, 4);
      PutBytes(s, n, u, 4);
      break;
    }
    }
  }

  const SegySpec_s &rSpec;
};

// A regular cube: nInlines inlines from nFirstInline by nInlineStep, each of nCrosslines crosslines from
// nFirstCrossline by nCrosslineStep; sample k of a trace is 2 inline + crossline / 4 + k / 8, exact in IBM
// and IEEE floats. X and Y follow inline and crossline.
inline std::vector<SegyTrace_s> RegularTraces(int32_t nInlines, int32_t nCrosslines, int32_t nSamples,
                                              int32_t nFirstInline = 1, int32_t nFirstCrossline = 10,
                                              int32_t nInlineStep = 1, int32_t nCrosslineStep = 1)
{
  std::vector<SegyTrace_s> l;
  for (int32_t i = 0; i < nInlines; ++i)
    for (int32_t j = 0; j < nCrosslines; ++j) {
      SegyTrace_s o;
      o.nInline = nFirstInline + i * nInlineStep;
      o.nCrossline = nFirstCrossline + j * nCrosslineStep;
      o.nX = 1000 + 25 * o.nInline;
      o.nY = 2000 + 12 * o.nCrossline;
      for (int32_t k = 0; k < nSamples; ++k)
        o.vSamples.push_back(o.nInline * 2 + o.nCrossline * 0.25 + k * 0.125);
      l.push_back(o);
    }
  return l;
}

} // namespace OzmQBXTest
