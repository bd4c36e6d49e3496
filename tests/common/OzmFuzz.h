#pragma once
// Fuzz drivers for the parsers of outside input. A driver is one function over a byte buffer plus a
// function that makes its seed inputs (valid files the engine itself wrote, small packets ...):
//
//   std::vector<std::vector<uint8_t>> MakeArchiveSeeds();
//   OZM_FUZZ_TARGET(Archive, MakeArchiveSeeds)
//   {
//     ... open pData/nSize as an archive; any outcome but a crash or a fatal check is fine ...
//   }
//
// In the test programs the macro makes the test OzmFuzz.<Name>, which runs a fixed number of seeded
// mutations of the seeds (every run the same sequence; KAVRA3_FUZZ_ITERATIONS changes the count,
// KAVRA3_FUZZ_ONLY=<n> replays mutation n alone). Built with KAVRA3_LIBFUZZER defined (scripts/fuzz) the same
// file is a libFuzzer program instead, fuzz_<file name without "Fuzz.cpp">; OZM_FUZZ_SEED_DIR then names a
// folder that receives the seeds. So a driver file holds one target, and uses only the engine, this header
// and the test helpers of tests/common (the libFuzzer program has no other test sources, nor a test main).
//
// A finding is a crash (the sanitizers report it), a fatal check (the engine's FatalException escaping the
// body) or a failed OZM_FUZZ_CHECK.

#include <cstddef>
#include <cstdint>
#include <vector>

using OzmFuzzBody_t = void (*)(const uint8_t *pData, size_t nSize);
using OzmFuzzSeeds_t = std::vector<std::vector<uint8_t>> (*)();

namespace OzmFuzz {

// Runs the body over nDefaultIterations mutated seeds (or KAVRA3_FUZZ_ITERATIONS); reports findings as test
// failures. Returns the number of runs.
int64_t RunSeeded(const char *szName, OzmFuzzBody_t pfnBody, OzmFuzzSeeds_t pfnSeeds,
                  int64_t nDefaultIterations);

// One run of the body over one input, as libFuzzer calls it: a finding aborts the process.
void RunOne(OzmFuzzBody_t pfnBody, const uint8_t *pData, size_t nSize);

// Writes the seeds as files into the folder named by OZM_FUZZ_SEED_DIR, when it is set.
void WriteSeedsFromEnvironment(OzmFuzzSeeds_t pfnSeeds);

// A property of the outcome that must hold for every input.
[[noreturn]] void Fail(const char *szWhat, const char *szFile, int nLine);

// The mutation n of the seeds, as RunSeeded makes it (for drivers that want to look at one).
std::vector<uint8_t> Mutation(const std::vector<std::vector<uint8_t>> &vSeeds, int64_t nIndex);

} // namespace OzmFuzz

#define OZM_FUZZ_CHECK(cond)                                                                                 \
  do {                                                                                                       \
    if (!(cond)) OzmFuzz::Fail(#cond, __FILE__, __LINE__);                                                   \
  } while (0)

#ifdef KAVRA3_LIBFUZZER
#define OZM_FUZZ_TARGET_ITERATIONS(Name, SeedsFn, nIterations)                                               \
  static void OzmFuzzBody_##Name(const uint8_t *pData, size_t nSize);                                        \
  extern "C" int LLVMFuzzerInitialize(int *, char ***)                                                       \
  {                                                                                                          \
    OzmFuzz::WriteSeedsFromEnvironment(&SeedsFn);                                                            \
    return 0;                                                                                                \
  }                                                                                                          \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)                                  \
  {                                                                                                          \
    OzmFuzz::RunOne(&OzmFuzzBody_##Name, pData, nSize);                                                      \
    return 0;                                                                                                \
  }                                                                                                          \
  static void OzmFuzzBody_##Name(const uint8_t *pData, size_t nSize)
#else
#include <gtest/gtest.h>
#define OZM_FUZZ_TARGET_ITERATIONS(Name, SeedsFn, nIterations)                                               \
  static void OzmFuzzBody_##Name(const uint8_t *pData, size_t nSize);                                        \
  TEST(OzmFuzz, Name)                                                                                        \
  {                                                                                                          \
    OzmFuzz::RunSeeded(#Name, &OzmFuzzBody_##Name, &SeedsFn, nIterations);                                   \
  }                                                                                                          \
  static void OzmFuzzBody_##Name(const uint8_t *pData, size_t nSize)
#endif

#define OZM_FUZZ_TARGET(Name, SeedsFn) OZM_FUZZ_TARGET_ITERATIONS(Name, SeedsFn, 3000)
