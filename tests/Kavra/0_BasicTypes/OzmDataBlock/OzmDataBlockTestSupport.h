#pragma once
// Helpers of the data block tests: fatal-error capture, running a body on a thread of a processing unit,
// and element access by coordinates.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmProcessing.h"
#include "common/OzmTestSupport.h"

namespace OzmDataBlockTest {

// The fatal report of a call, or "no fatal error".
template <typename Call_t> std::string FatalText(Call_t fnCall)
{
  OzmDebug_SetErrorFileFolder(OzmTest::MakeTempFolder("datablock-fatal").c_str());
  try {
    fnCall();
  } catch (const Ozm::KavraLib::FatalException &e) {
    return e.GetText();
  }
  return "no fatal error";
}

// Runs the body on a new thread bound to the processing unit; failures inside count for the test.
template <typename Call_t> void OnUnit(int32_t nUnit, Call_t fnCall)
{
  std::thread([&] {
    OzmProcessing_c::BindThreadToUnit(nUnit);
    fnCall();
  }).join();
}

// Element (x, y, z, w) of a CPU-resident block, of type T (component c).
template <typename T>
T &At(OzmDataBlock_c &r, int64_t x, int64_t y = 0, int64_t z = 0, int64_t w = 0, int c = 0)
{
  T *p = (T *)r.AccessCPU(false, false);
  return p[(x + y * r.GetPitch64(1) + z * r.GetPitch64(2) + w * r.GetPitch64(3)) * r.GetComponentCount() + c];
}

// Fills the sizes (not the margin) of a block with a pattern of its coordinates.
template <typename T, typename Value_t> void Fill(OzmDataBlock_c &r, Value_t fnValue)
{
  r.GetWriteBuffer(r.GetFormat());
  for (int64_t w = 0; w < r.GetSize64(3); ++w)
    for (int64_t z = 0; z < r.GetSize64(2); ++z)
      for (int64_t y = 0; y < r.GetSize64(1); ++y)
        for (int64_t x = 0; x < r.GetSize64(0); ++x)
          for (int c = 0; c < r.GetComponentCount(); ++c)
            At<T>(r, x, y, z, w, c) = (T)fnValue(x, y, z, w, c);
}

inline bool BitAt(OzmDataBlock_c &r, int64_t nBit, int64_t y = 0, int64_t z = 0)
{
  const uint8_t *p = (const uint8_t *)r.AccessCPU(false, false) + y * r.GetPitch64(1) + z * r.GetPitch64(2);
  return (p[nBit >> 3] >> (nBit & 7)) & 1;
}

} // namespace OzmDataBlockTest
