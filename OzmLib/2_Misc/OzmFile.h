#pragma once
// Folders, environment and file primitives of the engine.

#include <cstddef>

// Copies the variable's value into the buffer; an unset variable gives an empty text. A value
// longer than nSize - 1 leaves the buffer as the caller prepared it.
char *OzmEnv_GetVariable(const char *szName, char *pBuffer, size_t nSize);
void OzmEnv_SetVariable(const char *szName, const char *szValue);

const char *OzmFile_GetOzmHome();    // KAVRA3_HOME, else the folder of the engine library
const char *OzmFile_GetWorkFolder(); // KAVRA3_WORK, else the application-data folder + "/Ozm"
bool OzmFile_IsAbsolutePath(const char *szPath);
