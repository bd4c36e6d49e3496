#pragma once
// The boot configuration: the few settings the thread and network layer needs before any engine
// object exists. Keys come from "Kavra3Boot.cfg" in the work folder (lines of key = value, '#' starts
// a comment, '.' in a key reads as '_'), an environment variable of a key's name overrides the file,
// and without a file the keys come from the environment and generated ids.
//
// Keys are "Kavra_<name>" (global) or "Kavra_<n>_<name>" for application instance n (0 to 9). Once
// the communication thread has set the instance number, a look-up tries the instance's key first.
//
// The file is outside input: a line that can not be read as a key and a value, an over-long line, and
// a value that is not a number for a numeric key are skipped with a warning in the log, and so are new keys
// once the table holds kOzmBootConfig_MaxEntries (the default file has about a hundred).

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr int32_t kOzmBootConfig_MaxLine = 511;     // characters a line, line break excluded
constexpr int32_t kOzmBootConfig_MaxEntries = 4096; // distinct keys; further new keys are skipped

// Builds the table (again: an earlier table is dropped). Called once by the engine's start-up, before
// any reader; texts answered by OzmBootConfig_Find stay valid until the next load.
void OzmBootConfig_Load();
// The same from the lines of a stream of the caller's; a null stream counts as a missing file.
void OzmBootConfig_LoadStream(FILE *pStream);

// The instance's key, or the global key, or null. Before an instance number is set only global keys.
const char *OzmBootConfig_Find(const char *szName);
// The value of the leading decimal digits of OzmBootConfig_Find; 0 when absent, when the value does
// not start with a digit (there is no sign) or when it does not fit 63 bits.
int64_t OzmBootConfig_FindInt(const char *szName);

void OzmBootConfig_SetInstance(int32_t nInstance); // -1 until the communication thread sets it
int32_t OzmBootConfig_GetInstance();

// "Kavra_<name>" for a negative instance, else "Kavra_<n>_<name>". False (and an empty text when
// there is room for it) when the key does not fit.
bool OzmBootConfig_FormatKey(char *szBuffer, size_t nSize, const char *szName, int32_t nInstance);
// The work folder, '/', "Kavra3Boot.cfg". False when it does not fit.
bool OzmBootConfig_GetFilePath(char *szBuffer, size_t nSize);
// A default file: the global keys and, for each instance, fresh random ids.
void OzmBootConfig_WriteDefault(FILE *pStream);
