// Provisional folder lookup: KAVRA3_HOME and KAVRA3_WORK, else the current folder.
#include "2_Misc/OzmFile.h"

#include <cstdlib>
#include <cstring>

char *OzmEnv_GetVariable(const char *szName, char *pBuffer, size_t nSize)
{
  const char *szValue = getenv(szName);
  if (!szValue) { if (nSize) pBuffer[0] = 0; return pBuffer; }
  if (strlen(szValue) < nSize) strcpy(pBuffer, szValue);
  return pBuffer;
}
void OzmEnv_SetVariable(const char *szName, const char *szValue) { setenv(szName, szValue, 1); }
const char *OzmFile_GetOzmHome() { static char s[261]; OzmEnv_GetVariable("KAVRA3_HOME", s, sizeof s); if (!*s) strcpy(s, "."); return s; }
const char *OzmFile_GetWorkFolder() { static char s[261]; OzmEnv_GetVariable("KAVRA3_WORK", s, sizeof s); if (!*s) strcpy(s, "."); return s; }
bool OzmFile_IsAbsolutePath(const char *szPath) { return szPath[0] == '/' || szPath[0] == '\\' || strchr(szPath, ':'); }
