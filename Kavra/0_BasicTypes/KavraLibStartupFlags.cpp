#include "0_BasicTypes/KavraLibStartupFlags.h"

namespace {
int32_t g_nStartupFlags = KAVRALIB_DEFAULT_STARTUP_FLAGS;
}

int32_t *KavraLib_GetStartupFlags()
{
  return &g_nStartupFlags;
}

void KavraLib_SetStartupFlags(int32_t nFlags)
{
  g_nStartupFlags = (nFlags == 0 || nFlags == 1) ? KAVRALIB_DEFAULT_STARTUP_FLAGS : nFlags;
}
