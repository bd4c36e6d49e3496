#pragma once
// Folders, environment and file primitives of the engine. Folder texts use '/' as separator and hold
// at most 260 characters.

#include <cstddef>

// Copies the variable's value into the buffer; an unset variable gives an empty text. A value
// longer than nSize - 1 leaves the buffer as the caller prepared it.
char *OzmEnv_GetVariable(const char *szName, char *pBuffer, size_t nSize);
void OzmEnv_SetVariable(const char *szName, const char *szValue); // a null value removes the variable

// Home and work folder are found on the first call and kept for the process. A folder variable longer
// than 260 characters is ignored (with a warning) rather than cut into another path.
const char *OzmFile_GetOzmHome();    // KAVRA3_HOME, else the folder of the engine library
const char *OzmFile_GetWorkFolder(); // KAVRA3_WORK, else the application-data folder + "/Ozm"
// The folder of the engine library, with a build-output folder (x64/Release ...) collapsed.
const char *OzmFile_GetOzmHomeNative();
bool OzmFile_IsAbsolutePath(const char *szPath); // '/' or '\\' first, or any ':'

// Removes a "Debug" or "Release" folder that follows an "x64" or "x86" folder (any case), in place.
void OzmFile_CollapseBuildFolder(char *szFolder);
