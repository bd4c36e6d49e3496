// SEP history files from outside: whatever the text, the parser gives a record with every axis at least one
// sample long, and the value range read with that record from the same bytes taken as the binary file (any
// sizes, formats and byte orders) never reaches a sanitizer report.
#include "QBXImportSEP/SepHistory.h"

#include "QBXImportSEP/ImportSEPPlugin.h"
#include "common/OzmFuzz.h"
#include "common/OzmTestSupport.h"

#include <unistd.h>

#include <string>
#include <vector>

namespace {

std::string FuzzPath(const char *szName)
{
  return OzmTest::WorkFolder() + "/fuzz-" + std::to_string(getpid()) + "-" + szName;
}

std::vector<uint8_t> Text(const std::string &s)
{
  return std::vector<uint8_t>(s.begin(), s.end());
}

// Histories as SEPlib and Madagascar programs write them: sections, tabs, quotes, overrides, and data after
// the history's end.
std::vector<std::vector<uint8_t>> MakeHistorySeeds()
{
  std::vector<std::vector<uint8_t>> v;
  v.push_back(
      Text("Spike:   bob@host   Sat Feb  6 13:40:15 2021\n\t\tsets next: in=\"./vel.H@\"\n\t\tn1=4\n\t\t"
           "n2=3\n\t\to1=0 d1=0.004 label1=\"sec\"\n\t\tesize=4\n\t\tdata_format=\"xdr_float\"\n"));
  v.push_back(Text("\tdata_format=\"native_float\"\n\tesize=4\n\tin=\"x\"\n    n1=8\n    d1=0.5\n    o1=-1\n"
                   "    label1=\"Depth\"\n    n2=2 n3=2 n4=1\n"));
  v.push_back(
      Text("prog: a\nn1=2 n2=2 in=first data_format=xdr_byte esize=2\nprog2: b\n\t\tFrom history: n1=3\n"
           "# comment n9=1\n\x0C\x0C\x04@,\xCC\xCD n1=99"));
  return v;
}

} // namespace

OZM_FUZZ_TARGET(SepHistory, MakeHistorySeeds)
{
  const std::string sText((const char *)pData, nSize);
  const OzmSep::SepHeaderRecord oRecord = OzmSep::ParseSepHistory(sText);
  for (int32_t i = 0; i < OzmSep::c_nAxes; ++i)
    OZM_FUZZ_CHECK(oRecord.an[i] >= 1);

  // The bytes are also the binary file of the record they describe.
  const std::string sPath = FuzzPath("input.H");
  OzmTest::WriteFile(sPath, sText);
  ImportSEPPlugin oPlugin(nullptr);
  oPlugin.oRecord = OzmSep::ReadSepHistory(sPath);
  oPlugin.oRecord.sBinaryPath = sPath;
  if (oPlugin.SampleFormat() < 0) oPlugin.oRecord.sDataFormat = nSize % 2 ? "xdr_byte" : "native_float";
  oPlugin.isSwapEndianness = nSize % 3 == 0;
  float rMin, rMax;
  oPlugin.ComputeSepValueRange(rMin, rMax);
  oPlugin.GetDimensionality(nullptr);
  unlink(sPath.c_str());
}
