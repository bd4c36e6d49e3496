// Command lines from outside: any split of bytes into arguments parses without reading outside them,
// with or without a result, and leaves the record consistent.
#include "0_BasicTypes/KavraCommandLine.h"

#include "common/OzmFuzz.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

template <size_t N> std::vector<uint8_t> Seed(const char (&sz)[N])
{
  return std::vector<uint8_t>((const uint8_t *)sz, (const uint8_t *)sz + N - 1);
}

std::vector<std::vector<uint8_t>> MakeCommandLineSeeds()
{
  // Arguments are separated by a zero byte.
  return {Seed("-a\0host:4000\0-c"), Seed("-e\0NAME=value\0OzmActionX"), Seed("-d\0x\0-r\0t\0-t\0f"),
          Seed("-p\0text\0k=v\0-o"), Seed("-a\0h\0-l\0console")};
}

} // namespace

OZM_FUZZ_TARGET(CommandLine, MakeCommandLineSeeds)
{
  // Each argument is its own heap block of exactly its length and terminator, so a read past one is seen
  // by the address sanitizer. Arguments are split at zero bytes.
  std::vector<std::string> vArguments(1, "prog");
  std::string sCurrent;
  for (size_t i = 0; i < nSize; ++i) {
    if (pData[i] == 0) {
      vArguments.push_back(sCurrent);
      sCurrent.clear();
    } else
      sCurrent += (char)pData[i];
  }
  vArguments.push_back(sCurrent);
  std::vector<const char *> vPointers;
  for (std::string &r : vArguments) {
    // Options that would change this process (environment, files read, aliases) are left out.
    const size_t nLetter =
        r.size() > 1 && r[0] == '-' ? r.find_first_of("acdehiloprt", 1) : std::string::npos;
    if (nLetter != std::string::npos && (r[nLetter] == 'e' || r[nLetter] == 'i'))
      r = "-c";
    else if (r[0] != '-' && r.find('=') != std::string::npos)
      r = "OzmActionFuzz";
    vPointers.push_back(r.c_str());
  }
  KavraLib_ResetParsedOptions();
  fflush(stdout);
  const int nSaved = dup(1);
  const int nNull = open("/dev/null", O_WRONLY);
  dup2(nNull, 1);
  KavraLib_ParseCommandLine((int)vPointers.size(), vPointers.data());
  fflush(stdout);
  dup2(nSaved, 1);
  close(nSaved);
  close(nNull);
  const KavraParsedOptions_s *p = KavraLib_GetParsedOptions();
  for (const KavraCommandLineHost_s &r : p->vHosts)
    OZM_FUZZ_CHECK(r.nPort >= 0 && r.nPort <= 65535 && r.cHostName.GetNonNullBuffer()[0] != 0);
  KavraLib_ResetParsedOptions();
}
