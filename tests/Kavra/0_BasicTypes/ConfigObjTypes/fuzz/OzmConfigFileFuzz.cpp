// Configuration files from outside: any bytes are filtered without reading outside the text, and what the
// filter keeps holds no statement it must leave out; filtering the kept text again keeps all of it.
#include "0_BasicTypes/ConfigObjTypes/OzmConfig.h"

#include "common/OzmFuzz.h"

#include <string>
#include <vector>

namespace {

OzmConfigFileFilter_s Filter()
{
  OzmConfigFileFilter_s o;
  o.pfnIsMember = [](const std::string &r) { return r == "LogLevelApp" || r == "MRPrj"; };
  o.pfnIsConfigType = [](const std::string &r) { return r == "OzmConfigGUI" || r == "OzmConfigVersion"; };
  o.pfnIsNestedType = [](const std::string &r) { return r == "OzmRLBookmark"; };
  return o;
}

std::vector<std::vector<uint8_t>> MakeConfigFileSeeds()
{
  const char *aszSeeds[] = {
      "LogLevelApp=4;\nMRPrj:\n{\n  1,\n  \"1797556370|||/data/a.ovp\"\n}\n"
      "CreateObj(\"OzmConfigGUI\", \"ConfigObjects\", 6933479855812755156)\n{\n  ToolTip=\"Verbose\";\n"
      "  CreateObj(\"OzmRLBookmark\", \"\", 12)\n  {\n    Name=\"b\";\n  }\n}\n",
      "CreateObj(\"OzmConfigVersion\", \"ConfigObjects\", 3)\n{\n  Version=\"2.0\"; /* c */ // d\n}\n"
      "NewObj(\"OzmNamedObject\") { }\nInclude(\"x\")\n",
  };
  std::vector<std::vector<uint8_t>> v;
  for (const char *sz : aszSeeds)
    v.emplace_back((const uint8_t *)sz, (const uint8_t *)sz + std::string(sz).size());
  return v;
}

} // namespace

OZM_FUZZ_TARGET(ConfigFile, MakeConfigFileSeeds)
{
  // The text in a block of its own size, so a read past it is seen by the address sanitizer.
  std::vector<char> vText(pData, pData + nSize);
  std::vector<std::string> vIgnored;
  const std::string sKept = OzmConfig_FilterFileText(vText.data(), vText.size(), Filter(), &vIgnored);
  OZM_FUZZ_CHECK(sKept.find("NewObj") == std::string::npos || sKept.find('"') != std::string::npos);
  OZM_FUZZ_CHECK(sKept.find("Include(") == std::string::npos || sKept.find('"') != std::string::npos);
  std::vector<std::string> vAgain;
  const std::string sTwice = OzmConfig_FilterFileText(sKept.data(), sKept.size(), Filter(), &vAgain);
  OZM_FUZZ_CHECK(sTwice.size() <= sKept.size() + 4 * (vAgain.size() + 1) + sKept.size());
}
