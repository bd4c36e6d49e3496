// SEG-Y files from outside: whatever the bytes, reading the file headers in either byte order, the inline
// scan, the grid, the geometry, the value range and a region of samples never reach a sanitizer report, and
// every refusal comes with its message. A stored scan damaged by the input is either refused by the check
// of restored scans or read without harm.
#include "../OzmSegyTestFile.h"
#include "QBXImportSEGY/SegyPluginState.h"
#include "QBXImportSEGY/SegySampleFormat.h"
#include "common/OzmFuzz.h"
#include "common/OzmTestSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace OzmSegy;

std::string FuzzPath(const char *szName)
{
  return OzmTest::WorkFolder() + "/fuzz-" + std::to_string(getpid()) + "-" + szName;
}

std::vector<uint8_t> Seed(const OzmQBXTest::SegySpec_s &rSpec, const std::vector<OzmQBXTest::SegyTrace_s> &l)
{
  const std::string s = OzmQBXTest::SegyWriter_c(rSpec).Write(l);
  return std::vector<uint8_t>(s.begin(), s.end());
}

// Small files of each kind the scan meets: a big-endian IBM cube, a little-endian int16 cube with an inline
// of its own length, bytes in a 2D line, and a single trace.
std::vector<std::vector<uint8_t>> MakeSegySeeds()
{
  std::vector<std::vector<uint8_t>> v;
  OzmQBXTest::SegySpec_s oSpec;
  v.push_back(Seed(oSpec, OzmQBXTest::RegularTraces(3, 4, 4)));
  oSpec.nFormat = 3, oSpec.nEndianness = 1, oSpec.nSamples = 5;
  std::vector<OzmQBXTest::SegyTrace_s> l = OzmQBXTest::RegularTraces(2, 3, 5);
  const std::vector<OzmQBXTest::SegyTrace_s> lLong = OzmQBXTest::RegularTraces(1, 7, 5, 3);
  l.insert(l.end(), lLong.begin(), lLong.end());
  v.push_back(Seed(oSpec, l));
  oSpec.nFormat = 8, oSpec.nEndianness = 0, oSpec.nSamples = 3;
  v.push_back(Seed(oSpec, OzmQBXTest::RegularTraces(1, 6, 3)));
  oSpec.nFormat = 5, oSpec.nSamples = 2;
  v.push_back(Seed(oSpec, OzmQBXTest::RegularTraces(1, 1, 2)));
  return v;
}

bool IsKnownMessage(const std::string &s)
{
  static const char *const s_aszPrefix[] = {"Unable to read textual file header",
                                            "Unable to read binary file header",
                                            "Unable to determine number of samples per trace",
                                            "Unable to read trace ",
                                            "No traces in file",
                                            "File is not sorted or the specified header format is wrong",
                                            "Could not open file '"};
  for (const char *sz : s_aszPrefix)
    if (s.rfind(sz, 0) == 0) return true;
  return false;
}

// Reads the grid's corner into a guarded buffer.
void ReadCorner(SegyPluginState &r)
{
  const int32_t anMin[3] = {0, 0, 0};
  const int32_t anEnd[3] = {(int32_t)std::min<int64_t>(r.GridSize(0), 64),
                            (int32_t)std::min<int64_t>(r.GridSize(1), 8),
                            (int32_t)std::min<int64_t>(r.GridSize(2), 8)};
  if (anEnd[0] < 1 || anEnd[1] < 1 || anEnd[2] < 1) return;
  const int64_t nElements = (int64_t)anEnd[0] * anEnd[1] * anEnd[2], nBytes = nElements * 4;
  std::vector<uint8_t> v((size_t)nBytes + 64, 0xA5);
  std::vector<double> vPositions(2 * anEnd[1]), vTimes(anEnd[1]);
  r.ReadRegion(anMin, anEnd, v.data() + 32, anEnd[0], (int64_t)anEnd[0] * anEnd[1], vPositions.data(),
               vTimes.data());
  for (int i = 0; i < 32; ++i)
    OZM_FUZZ_CHECK(v[i] == 0xA5 && v[32 + nBytes + i] == 0xA5);
}

} // namespace

OZM_FUZZ_TARGET(SegyFile, MakeSegySeeds)
{
  const std::string sPath = FuzzPath("input.sgy");
  OzmTest::WriteFile(sPath, std::string((const char *)pData, nSize));
  for (int32_t nOrder : {c_nBigEndian, c_nLittleEndian}) {
    SegyPluginState o;
    o.sFileName = sPath;
    o.oLayout.nEndianness = nOrder;
    if (!o.OpenFile() || !o.ReadTextualHeader() || !o.ReadBinaryFileHeader(nOrder) ||
        !o.ComputeTraceCount()) {
      OZM_FUZZ_CHECK(IsKnownMessage(o.sError));
      continue;
    }
    OZM_FUZZ_CHECK(o.nSamplesPerTrace > 0 && o.nTraceCount > 0);
    if (!IsSupportedFormat(o.EffectiveFormatCode())) o.oLayout.nFormatCodeOverride = 1;
    if (!o.BuildInlineSegments()) {
      OZM_FUZZ_CHECK(IsKnownMessage(o.sError) && o.lSegments.empty());
      continue;
    }
    o.ComputeGridExtent();
    o.ComputeSurveyGeometry();
    OZM_FUZZ_CHECK(o.IsRestoredScanValid()); // a scan's own result passes the check of restored scans
    if (!o.IsGridHoldable()) continue;
    o.ComputeValueRange(nOrder);
    ReadCorner(o);

    // The same scan read back with its segments changed by the input's bytes.
    SegyPluginState oRestored;
    oRestored.sFileName = sPath;
    oRestored.oLayout = o.oLayout;
    oRestored.nTraceCount = o.nTraceCount;
    oRestored.nSamplesPerTrace = o.nSamplesPerTrace;
    oRestored.nFormatCode = o.nFormatCode;
    oRestored.lSegments = o.lSegments;
    uint8_t *pSegments = reinterpret_cast<uint8_t *>(oRestored.lSegments.data());
    const size_t nSegmentBytes = oRestored.lSegments.size() * sizeof(InlineSegment);
    for (size_t i = 0; i < nSegmentBytes && nSize > 0; i += 1 + pData[i % nSize] % 13)
      pSegments[i] ^= pData[(i * 7) % nSize];
    if (!oRestored.IsRestoredScanValid()) continue;
    oRestored.ComputeGridExtent();
    if (oRestored.IsGridHoldable()) ReadCorner(oRestored);
  }
  unlink(sPath.c_str());
}
