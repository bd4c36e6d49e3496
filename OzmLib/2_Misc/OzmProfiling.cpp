#include "2_Misc/OzmProfiling.h"

#include <cstring>

#include "2_Misc/OzmDebug.h"

namespace {

const char *const g_szSource = "2_Misc\\OzmProfiling";

// Written while the profile types register, before anyone reads it.
uint32_t g_aColors[kOzmProfiler_ColorCount] = {};

// Appends szAdd to the text of length nLength, cut to the capacity; returns the new length.
size_t AppendCut(char *szText, size_t nLength, size_t nCapacity, const char *szAdd)
{
  size_t nAdd = strlen(szAdd);
  if (nAdd > nCapacity - 1 - nLength) nAdd = nCapacity - 1 - nLength;
  memcpy(szText + nLength, szAdd, nAdd);
  szText[nLength + nAdd] = 0;
  return nLength + nAdd;
}

} // namespace

OzmProfiler_c *OzmProfiler_Get()
{
  return nullptr;
}

int64_t OzmProfiler_GetTime()
{
  return 0;
}

int64_t OzmProfiler_GetTimeOf(const OzmProfilerEntry_c *)
{
  return 0;
}

void OzmProfiler_SetColor(int nIndex, int nRed, int nGreen, int nBlue)
{
  OZM_ASSERT(nIndex >= 0 && nIndex < kOzmProfiler_ColorCount, g_szSource);
  OZM_ASSERT(nRed >= 0 && nRed <= 255 && nGreen >= 0 && nGreen <= 255 && nBlue >= 0 && nBlue <= 255,
             g_szSource);
  g_aColors[nIndex] = ((uint32_t)nRed << 16) | ((uint32_t)nGreen << 8) | (uint32_t)nBlue;
}

uint32_t OzmProfiler_GetColor(int nIndex)
{
  OZM_ASSERT(nIndex >= 0 && nIndex < kOzmProfiler_ColorCount, g_szSource);
  return g_aColors[nIndex];
}

void OzmProfiler_MarkColorsSet()
{
  g_aColors[kOzmProfiler_ColorCount - 1] = 1;
}

void OzmProfiler_Reset(OzmProfiler_c *) {}

void OzmProfiler_BeginStep() {}

void OzmProfiler_EndStep() {}

int32_t OzmProfiler_GetEntryCount(OzmProfiler_c *)
{
  return 0;
}

int64_t OzmProfiler_GetSample(OzmProfiler_c *, int32_t, int32_t)
{
  return 0;
}

void OzmProfiler_Select(OzmProfiler_c *, int32_t) {}

void OzmProfiler_Submit(OzmProfiler_c *, int32_t) {}

uint32_t OzmProfiler_GetCursor(const OzmProfiler_c *pProfiler)
{
  return pProfiler->uCursor;
}

void OzmProfiler_SetCursor(OzmProfiler_c *pProfiler, uint32_t uValue)
{
  pProfiler->uCursor = uValue;
}

bool OzmProfiler_RunPendingCallback(OzmProfiler_c *pProfiler)
{
  OzmProfiler_Callback_t pfnCallback = pProfiler->pfnPendingCallback;
  if (!pProfiler->isPendingValid || !pfnCallback) return false;
  pProfiler->pfnPendingCallback = nullptr; // cleared first: the callback may set the next one
  pfnCallback(pProfiler);
  return true;
}

bool OzmProfiler_HasEntry(const OzmProfiler_c *pProfiler)
{
  int nCount = pProfiler->nRingCount;
  if (nCount > OzmProfiler_c::kRingSize) nCount = OzmProfiler_c::kRingSize;
  for (int i = 0; i < nCount; ++i) {
    const OzmProfilerRecord_s &rRecord = pProfiler->aRing[i];
    if (rRecord.pOwner == pProfiler->pCurrentOwner && rRecord.uID == pProfiler->uCurrentID) return true;
  }
  return false;
}

bool OzmProfiler_FormatEntryName(const OzmProfilerNameSource_c *, char *szText, size_t nCapacity,
                                 const OzmProfilerEntry_c *pEntry)
{
  OZM_ASSERT(szText && nCapacity > 0 && pEntry, g_szSource);
  const char *szName = pEntry->szName ? pEntry->szName : "";
  const char *szDetail = pEntry->szDetail ? pEntry->szDetail : "";
  size_t nLength = AppendCut(szText, 0, nCapacity, szName);
  // Compared with the whole name, not the possibly cut text.
  if (!strstr(szName, szDetail)) AppendCut(szText, nLength, nCapacity, szDetail);
  return true;
}

const OzmProfilerNameSource_c *OzmProfiler_GetNameSource()
{
  return nullptr;
}

void OzmProfiler_Release(OzmProfilerEntry_c *) {}
