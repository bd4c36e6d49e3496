#pragma once
// The command line of a stand-alone engine host: environment variables, remote hosts for the cluster
// network, a command text with path-alias substitutions, tests to run and actions to execute, and a usage
// text. The parsed options live in one process-wide record (empty at load); parsing runs on one thread
// before the engine starts.
//
// The arguments are outside input: a malformed option prints its message and parsing stops with false;
// nothing is read outside an argument.

#include "3_Collections/OzmString.h"

#include <cstdint>
#include <string>
#include <vector>

struct KavraCommandLineHost_s
{
  OzmString_c cHostName;
  int32_t nPort = 0; // 0 when none was given
};

struct KavraParsedOptions_s
{
  OzmString_c cCommandText;                   // "-p", extended by "-i" files
  const char *szTestReportFile = nullptr;     // "-t": the argument itself
  std::vector<OzmString_c> vTests;            // "-r"
  std::vector<OzmString_c> vActions;          // arguments that begin with "OzmAction"
  std::vector<KavraCommandLineHost_s> vHosts; // "-a"
  // No console or log-to-console service exists in the base runtime: the values are kept here.
  int32_t nConsoleMode = -1;   // "-c" 0, "-d" 1, -1 when neither was given
  bool isLogToConsole = false; // "-l"
};

// Run mode: 0, 1 after "-t" or "-r" (run tests), 2 after "-o" (output sample code).
int32_t KavraLib_GetRunMode();

// True when parsing finished; false after an error (its text is printed with a line end) or after "-h".
bool KavraLib_ParseCommandLine(int nArgumentCount, const char *const *pszArguments);
void KavraLib_PrintUsage(const char *szProgramName);
KavraParsedOptions_s *KavraLib_GetParsedOptions();
// Empties the record and the run mode (tests).
void KavraLib_ResetParsedOptions();
// At the engine start: registers each "-a" host as a network access point and empties the host list.
void OzmNetwork_AddHostsFromCommandLine();
