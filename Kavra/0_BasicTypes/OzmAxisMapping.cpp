#include "0_BasicTypes/OzmAxisMapping.h"

#include <cstring>

namespace {

OzmAxisMapping g_aTable[kOzmAxisMapping_Count];
int32_t g_nCount = 0;

void Add(int32_t a, int32_t b, int32_t c)
{
  OzmAxisMapping &r = g_aTable[g_nCount++];
  r.anDimension[0] = a;
  r.anDimension[1] = b;
  r.anDimension[2] = c;
  r.nDimensionCount = c >= 0 ? 3 : b >= 0 ? 2 : 1;
  r.nLastDimension = r.anDimension[r.nDimensionCount - 1];
  memset(r.szName, 0, sizeof r.szName);
  memset(r.szDisplayName, 0, sizeof r.szDisplayName);
  strcpy(r.szName, "AxisMapping_");
  char *pName = r.szName + strlen(r.szName);
  char *pDisplay = r.szDisplayName;
  for (int32_t i = 0; i < r.nDimensionCount; ++i) {
    const char cDigit = (char)('0' + r.anDimension[i]);
    *pName++ = cDigit;
    if (i > 0) *pDisplay++ = '/';
    *pDisplay++ = cDigit;
  }
}

} // namespace

void OzmAxisMapping_BuildTable()
{
  if (g_nCount == kOzmAxisMapping_Count) return;
  g_nCount = 0;
  for (int32_t i = 0; i < 6; ++i)
    for (int32_t j = i + 1; j < 6; ++j)
      for (int32_t k = j + 1; k < 6; ++k)
        Add(i, j, k);
  for (int32_t i = 0; i < 6; ++i)
    for (int32_t j = i + 1; j < 6; ++j)
      Add(i, j, -1);
  for (int32_t i = 0; i < 6; ++i)
    Add(i, -1, -1);
}

const OzmAxisMapping *OzmAxisMapping_GetByIndex(int32_t nIndex)
{
  return nIndex >= 0 && nIndex < g_nCount ? &g_aTable[nIndex] : nullptr;
}

int32_t OzmAxisMapping_GetIndex(const OzmAxisMapping *pEntry)
{
  for (int32_t i = 0; i < g_nCount; ++i)
    if (pEntry == &g_aTable[i]) return i;
  return -1;
}

const OzmAxisMapping *OzmAxisMapping_FindByName(const char *szName)
{
  if (!szName) return nullptr;
  for (int32_t i = 0; i < g_nCount; ++i)
    if (strcmp(g_aTable[i].szName, szName) == 0) return &g_aTable[i];
  return nullptr;
}

bool OzmAxisMapping_UsesDimension(const OzmAxisMapping *pEntry, int32_t nDimension)
{
  for (int32_t i = 0; i < pEntry->nDimensionCount && i < 3; ++i)
    if (pEntry->anDimension[i] == nDimension) return true;
  return false;
}
