#include "0_BasicTypes/KavraCommandLine.h"

#include "0_BasicTypes/ConfigObjTypes/OzmConfigNetwork.h"
#include "2_Misc/OzmAlias.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

KavraParsedOptions_s g_oOptions;
int32_t g_nRunMode = 0;

const char *const c_aszUsage[] = {
    "OzmActionX           Execute OzmActionX",
    "-a hostname[:port]   Try to connect to remote host:port for cluster environment",
    "-i ovp-file          Include ovp-file in project",
    "-p text-string       Execute text-string as ozm-object commands",
    "-e environment=value Override and set environmentvariables as commandoptions",
    "-l console           Log to console",
    "-c                   Console mode",
    "-t outputfile        Run tests and write report to outputfile",
    "-r testname          Run specified test",
    "-o                   Output sample code",
    "key=value            Perform key=value substitution on text-string from -p option",
};

bool Fail(const char *szText)
{
  printf("%s\n", szText);
  return false;
}

bool IsOptionLetter(char c)
{
  return c != 0 && strchr("acdehiloprt", c) != nullptr;
}

// A decimal port after the colon; digits only, at most 65535 (anything else is refused).
bool ParsePort(const char *sz, int32_t *pnPort)
{
  if (!*sz) return false;
  int64_t n = 0;
  for (const char *p = sz; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    n = n * 10 + (*p - '0');
    if (n > 65535) return false;
  }
  *pnPort = (int32_t)n;
  return true;
}

bool ReadWholeFile(const char *szPath, std::string *pText)
{
  FILE *pFile = fopen(szPath, "rb");
  if (!pFile) return false;
  char aBuffer[65536];
  size_t n;
  while ((n = fread(aBuffer, 1, sizeof(aBuffer), pFile)) > 0)
    pText->append(aBuffer, n);
  const bool isError = ferror(pFile) != 0;
  fclose(pFile);
  return !isError;
}

} // namespace

int32_t KavraLib_GetRunMode()
{
  return g_nRunMode;
}

KavraParsedOptions_s *KavraLib_GetParsedOptions()
{
  return &g_oOptions;
}

void KavraLib_ResetParsedOptions()
{
  g_oOptions = KavraParsedOptions_s();
  g_nRunMode = 0;
}

void KavraLib_PrintUsage(const char *szProgramName)
{
  printf("Usage: %s -aiph \n", szProgramName ? szProgramName : "");
  printf("OPTIONS: \n");
  for (const char *sz : c_aszUsage)
    printf("%s\n", sz);
}

bool KavraLib_ParseCommandLine(int nArgumentCount, const char *const *pszArguments)
{
  if (!pszArguments) nArgumentCount = 0;
  for (int i = 0; i < nArgumentCount; ++i) {
    const char *szArgument = pszArguments[i];
    if (!szArgument) continue;
    // The value of an option: the next argument, consumed; null when there is none.
    auto TakeValue = [&]() -> const char * { return i + 1 < nArgumentCount ? pszArguments[++i] : nullptr; };
    if (szArgument[0] == '-' && szArgument[1] != 0) {
      char cOption = 0;
      for (const char *p = szArgument + 1; *p && !cOption; ++p)
        if (IsOptionLetter(*p)) cOption = *p;
      switch (cOption) {
      case 'a': {
        const char *szValue = TakeValue();
        if (!szValue || !*szValue) return Fail("-a requires hostname[:port] argument");
        KavraCommandLineHost_s oHost;
        const char *pColon = strchr(szValue, ':');
        if (pColon) {
          if (pColon == szValue || !ParsePort(pColon + 1, &oHost.nPort))
            return Fail("-a requires hostname[:port] argument");
          oHost.cHostName = OzmString_c(szValue, (int)(pColon - szValue));
        } else
          oHost.cHostName = szValue;
        g_oOptions.vHosts.push_back(oHost);
        break;
      }
      case 'c':
        g_oOptions.nConsoleMode = 0;
        break;
      case 'd':
        TakeValue(); // consumed and not used
        g_oOptions.nConsoleMode = 1;
        break;
      case 'e': {
        const char *szValue = TakeValue();
        const char *pEqual = szValue ? strchr(szValue, '=') : nullptr;
        if (!pEqual || pEqual == szValue) return Fail("-e requires environment=value argument");
        const std::string sName(szValue, (size_t)(pEqual - szValue));
        setenv(sName.c_str(), pEqual + 1, 1);
        break;
      }
      case 'h':
        KavraLib_PrintUsage(pszArguments[0] ? pszArguments[0] : "");
        return false;
      case 'i': {
        const char *szValue = TakeValue();
        if (!szValue || !*szValue) return Fail("-i requires inputfilename");
        std::string sText;
        if (!ReadWholeFile(szValue, &sText)) {
          printf("Unable to read from inputfile: %s\n", szValue);
          return false;
        }
        g_oOptions.cCommandText.Add(OzmString_c(sText.c_str()));
        break;
      }
      case 'l': {
        const char *szValue = TakeValue();
        if (!szValue || !*szValue) return Fail("-l requires a device");
        g_oOptions.isLogToConsole = true;
        break;
      }
      case 'o':
        g_nRunMode = 2;
        break;
      case 'p': {
        const char *szValue = TakeValue();
        if (!szValue || !*szValue) return Fail("-p requires addition text-string argument");
        g_oOptions.cCommandText = szValue;
        break;
      }
      case 'r': {
        const char *szValue = TakeValue();
        if (!szValue || !*szValue) return Fail("-r requires test name");
        g_oOptions.vTests.push_back(OzmString_c(szValue));
        g_nRunMode = 1;
        break;
      }
      case 't': {
        const char *szValue = TakeValue();
        if (!szValue || !*szValue) return Fail("-t requires outputfilename");
        g_oOptions.szTestReportFile = szValue;
        g_nRunMode = 1;
        break;
      }
      default:
        break; // no option letter: ignored
      }
      continue;
    }
    if (strncmp(szArgument, "OzmAction", 9) == 0) {
      g_oOptions.vActions.push_back(OzmString_c(szArgument));
      continue;
    }
    if (const char *pEqual = strchr(szArgument, '=')) {
      OzmAlias_Set(OzmString_c(szArgument, (int)(pEqual - szArgument)), OzmString_c(pEqual + 1));
      continue;
    }
  }
  if (g_oOptions.cCommandText.GetNonNullBuffer()[0]) OzmAlias_Expand(g_oOptions.cCommandText);
  return true;
}

void OzmNetwork_AddHostsFromCommandLine()
{
  std::vector<KavraCommandLineHost_s> vHosts;
  vHosts.swap(KavraLib_GetParsedOptions()->vHosts);
  for (const KavraCommandLineHost_s &r : vHosts) {
    OzmConfigNetworkAddress_s o;
    o.sHost = r.cHostName.GetNonNullBuffer();
    o.nPort = r.nPort;
    o.isNumeric = !o.sHost.empty() && o.sHost.find_first_not_of("0123456789.") == std::string::npos;
    if (!o.sHost.empty()) OzmConfigNetwork_AddAccessPoint(o);
  }
}
