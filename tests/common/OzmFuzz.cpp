#include "common/OzmFuzz.h"

#include "5_ProxyInterface/OzmFatalException.h"

#ifndef KAVRA3_LIBFUZZER
#include <gtest/gtest.h>
#endif

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// A finding of OZM_FUZZ_CHECK on the seeded path: unwinds to the runner, which reports the mutation.
struct CheckFailed_s
{
  std::string sWhat;
};

// A generator of our own, so that the mutation sequence never changes between runs and machines.
class Random_c
{
public:
  explicit Random_c(uint64_t uSeed) : m_uState(uSeed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
  uint32_t Next()
  {
    m_uState = m_uState * 6364136223846793005ull + 1442695040888963407ull;
    return (uint32_t)(m_uState >> 33);
  }
  size_t Below(size_t n) { return n ? (size_t)(((uint64_t)Next() << 31 ^ Next()) % n) : 0; }

private:
  uint64_t m_uState;
};

// Values that sit on the edges parsers check: sizes, counts, offsets and signs.
constexpr uint32_t c_auInteresting[] = {0,          1,          2,          7,          0x7F,       0x80,
                                        0xFF,       0x100,      0x7FFF,     0x8000,     0xFFFF,     0x10000,
                                        0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE, 0x40000000, 4096};

void Mutate(std::vector<uint8_t> &v, const std::vector<std::vector<uint8_t>> &vSeeds, Random_c &r)
{
  switch (r.Below(v.empty() ? 3 : 9)) {
  case 0: { // insert a few random bytes
    const size_t nAt = r.Below(v.size() + 1), nCount = 1 + r.Below(8);
    std::vector<uint8_t> vNew(nCount);
    for (uint8_t &b : vNew)
      b = (uint8_t)r.Next();
    v.insert(v.begin() + (ptrdiff_t)nAt, vNew.begin(), vNew.end());
    break;
  }
  case 1: { // splice in a piece of another seed
    const std::vector<uint8_t> &vOther = vSeeds[r.Below(vSeeds.size())];
    if (vOther.empty()) break;
    const size_t nFrom = r.Below(vOther.size()), nCount = 1 + r.Below(vOther.size() - nFrom);
    const size_t nAt = r.Below(v.size() + 1);
    v.insert(v.begin() + (ptrdiff_t)nAt, vOther.begin() + (ptrdiff_t)nFrom,
             vOther.begin() + (ptrdiff_t)(nFrom + nCount));
    break;
  }
  case 2: // append a run of one byte
    v.insert(v.end(), 1 + r.Below(64), (uint8_t)r.Next());
    break;
  case 3: // flip one bit
    v[r.Below(v.size())] ^= (uint8_t)(1u << r.Below(8));
    break;
  case 4: // one random byte
    v[r.Below(v.size())] = (uint8_t)r.Next();
    break;
  case 5: { // an interesting 8-, 16- or 32-bit value, little- or big-endian
    const uint32_t uValue = c_auInteresting[r.Below(std::size(c_auInteresting))];
    const size_t nWidth = (size_t)1 << r.Below(3);
    if (v.size() < nWidth) break;
    const size_t nAt = r.Below(v.size() - nWidth + 1);
    const bool isBig = r.Below(2);
    for (size_t i = 0; i < nWidth; i++)
      v[nAt + (isBig ? nWidth - 1 - i : i)] = (uint8_t)(uValue >> (8 * i));
    break;
  }
  case 6: // cut the input short
    v.resize(r.Below(v.size()));
    break;
  case 7: { // remove a range
    const size_t nAt = r.Below(v.size()), nCount = 1 + r.Below(std::min<size_t>(v.size() - nAt, 256));
    v.erase(v.begin() + (ptrdiff_t)nAt, v.begin() + (ptrdiff_t)(nAt + nCount));
    break;
  }
  default: { // copy a range over another place of the input
    const size_t nFrom = r.Below(v.size()), nTo = r.Below(v.size());
    const size_t nCount = 1 + r.Below(std::min(v.size() - std::max(nFrom, nTo), (size_t)64));
    std::memmove(v.data() + nTo, v.data() + nFrom, nCount);
    break;
  }
  }
}

#ifndef KAVRA3_LIBFUZZER
int64_t EnvironmentNumber(const char *szName, int64_t nDefault)
{
  const char *sz = getenv(szName);
  return sz && *sz ? strtoll(sz, nullptr, 10) : nDefault;
}

std::string Head(const std::vector<uint8_t> &v)
{
  std::string s;
  char sz[4];
  for (size_t i = 0; i < v.size() && i < 48; i++) {
    snprintf(sz, sizeof sz, "%02X", v[i]);
    s += sz;
  }
  return s + (v.size() > 48 ? "..." : "");
}
#endif

} // namespace

namespace OzmFuzz {

std::vector<uint8_t> Mutation(const std::vector<std::vector<uint8_t>> &vSeeds, int64_t nIndex)
{
  if (vSeeds.empty()) return {};
  Random_c r((uint64_t)nIndex);
  std::vector<uint8_t> v = vSeeds[r.Below(vSeeds.size())];
  // The first runs give every seed once as it is; then one to four mutations each.
  if (nIndex < (int64_t)vSeeds.size()) return vSeeds[(size_t)nIndex];
  const size_t nSteps = 1 + r.Below(4);
  for (size_t i = 0; i < nSteps; i++)
    Mutate(v, vSeeds, r);
  return v;
}

[[noreturn]] void Fail(const char *szWhat, const char *szFile, int nLine)
{
  std::string s = std::string(szFile) + ":" + std::to_string(nLine) + ": " + szWhat;
#ifdef KAVRA3_LIBFUZZER
  fprintf(stderr, "fuzz check failed: %s\n", s.c_str());
  abort();
#else
  throw CheckFailed_s{s};
#endif
}

void RunOne(OzmFuzzBody_t pfnBody, const uint8_t *pData, size_t nSize)
{
  try {
    pfnBody(pData, nSize);
  } catch (const Ozm::KavraLib::FatalException &e) {
    fprintf(stderr, "fatal check reached:\n%s\n", e.GetText());
    abort();
  }
}

void WriteSeedsFromEnvironment(OzmFuzzSeeds_t pfnSeeds)
{
  const char *szFolder = getenv("OZM_FUZZ_SEED_DIR");
  if (!szFolder || !*szFolder) return;
  const std::vector<std::vector<uint8_t>> vSeeds = pfnSeeds();
  for (size_t i = 0; i < vSeeds.size(); i++) {
    const std::string sPath = std::string(szFolder) + "/seed" + std::to_string(i);
    if (FILE *p = fopen(sPath.c_str(), "wb")) {
      fwrite(vSeeds[i].data(), 1, vSeeds[i].size(), p);
      fclose(p);
    }
  }
}

#ifndef KAVRA3_LIBFUZZER
int64_t RunSeeded(const char *szName, OzmFuzzBody_t pfnBody, OzmFuzzSeeds_t pfnSeeds,
                  int64_t nDefaultIterations)
{
  const std::vector<std::vector<uint8_t>> vSeeds = pfnSeeds();
  EXPECT_FALSE(vSeeds.empty()) << "a fuzz target needs at least one seed";
  if (vSeeds.empty()) return 0;
  const int64_t nOnly = EnvironmentNumber("KAVRA3_FUZZ_ONLY", -1);
  const int64_t nIterations = EnvironmentNumber("KAVRA3_FUZZ_ITERATIONS", nDefaultIterations);
  int64_t nRuns = 0, nFindings = 0;
  for (int64_t n = nOnly >= 0 ? nOnly : 0; n < (nOnly >= 0 ? nOnly + 1 : nIterations); n++) {
    const std::vector<uint8_t> vInput = Mutation(vSeeds, n);
    std::string sFinding;
    try {
      pfnBody(vInput.data(), vInput.size());
    } catch (const Ozm::KavraLib::FatalException &e) {
      sFinding = std::string("fatal check reached: ") + e.GetText();
    } catch (const CheckFailed_s &e) {
      sFinding = "check failed: " + e.sWhat;
    }
    nRuns++;
    if (!sFinding.empty() && ++nFindings <= 5)
      ADD_FAILURE() << szName << " mutation " << n << " (KAVRA3_FUZZ_ONLY=" << n << " replays it), "
                    << vInput.size() << " bytes " << Head(vInput) << ":\n"
                    << sFinding;
  }
  printf("fuzz %s: %" PRId64 " runs, %" PRId64 " findings\n", szName, nRuns, nFindings);
  ::testing::Test::RecordProperty("FuzzRuns", std::to_string(nRuns));
  return nRuns;
}
#endif

} // namespace OzmFuzz
