// The boot configuration file (outside input, read before any engine object exists): whatever its lines,
// loading keeps to its buffers, and every value it keeps is usable: no control character but the tab,
// no longer than a line, a number for the numeric keys.
#include "2_OzmVFS/OzmBootConfig.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/OzmFuzz.h"

namespace {

std::vector<std::vector<uint8_t>> MakeBootConfigSeeds()
{
  char *pText = nullptr;
  size_t nSize = 0;
  FILE *pStream = open_memstream(&pText, &nSize);
  OzmBootConfig_WriteDefault(pStream);
  fclose(pStream);
  const std::string sDefault(pText, nSize);
  free(pText);
  // The default file, and its keys of instance 0 alone (small, so that mutations reach every byte).
  const std::string sShort = sDefault.substr(0, sDefault.find("# Instance 1"));
  const std::vector<uint8_t> vDefault(sDefault.begin(), sDefault.end()), vShort(sShort.begin(), sShort.end());
  // A file past the key limit, with repeated keys around it (short keys, so that it stays small).
  std::string sMany = sShort;
  for (int32_t i = 0; i < kOzmBootConfig_MaxEntries + 8; ++i)
    sMany += "K" + std::to_string(i % 2 ? i : kOzmBootConfig_MaxEntries - i) + "=" + std::to_string(i) + "\n";
  sMany += sShort;
  const std::vector<uint8_t> vMany(sMany.begin(), sMany.end());
  return {vDefault, vShort, vMany};
}

bool IsUsableValue(const char *szValue)
{
  const size_t nLength = strlen(szValue);
  if (nLength > (size_t)kOzmBootConfig_MaxLine) return false;
  for (size_t i = 0; i < nLength; ++i)
    if ((unsigned char)szValue[i] < 0x20 && szValue[i] != '\t') return false;
  return true;
}

} // namespace

OZM_FUZZ_TARGET(BootConfig, MakeBootConfigSeeds)
{
  // An empty memory stream can not be opened: it reads as an empty file.
  static const uint8_t s_uEmpty = 0;
  FILE *pStream = fmemopen(const_cast<uint8_t *>(nSize ? pData : &s_uEmpty), nSize ? nSize : 1, "r");
  OZM_FUZZ_CHECK(pStream);
  OzmBootConfig_LoadStream(pStream);
  fclose(pStream);

  const int32_t nInstanceBefore = OzmBootConfig_GetInstance();
  static const char *const s_aszNames[] = {"EnableNetworking", "SocketTimeout", "AppID",
                                           "NetworkID",        "MainThreadID",  "CacheThreadID",
                                           "FileThreadID",     "BindDevices",   "ImageCompositeThreadID"};
  for (int32_t nInstance = -1; nInstance <= 9; ++nInstance) {
    OzmBootConfig_SetInstance(nInstance);
    for (const char *szName : s_aszNames) {
      if (const char *szValue = OzmBootConfig_Find(szName)) OZM_FUZZ_CHECK(IsUsableValue(szValue));
      OZM_FUZZ_CHECK(OzmBootConfig_FindInt(szName) >= 0);
    }
  }
  // Instance 0 always has an application id.
  OzmBootConfig_SetInstance(0);
  OZM_FUZZ_CHECK(OzmBootConfig_Find("AppID") != nullptr);
  OzmBootConfig_SetInstance(nInstanceBefore);
  // Back to the table of a process without a boot file, for the tests that follow in this process.
  OzmBootConfig_LoadStream(nullptr);
}
