#include "1_CubeData/OzmAxisMapping.h"

#include "2_Misc/OzmDebug.h"

#include <cstring>

namespace {

constexpr const char *c_szSource = "1_CubeData\\OzmAxisMapping";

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

const OzmAxisMapping *OzmAxisMapping_GetByIndex(OzmAxisMappingIndex_e eIndex)
{
  const int32_t nIndex = (int32_t)eIndex;
  return nIndex >= 0 && nIndex < g_nCount ? &g_aTable[nIndex] : nullptr;
}

OzmAxisMappingIndex_e OzmAxisMapping_GetIndex(const OzmAxisMapping *pEntry)
{
  for (int32_t i = 0; i < g_nCount; ++i)
    if (pEntry == &g_aTable[i]) return (OzmAxisMappingIndex_e)i;
  return OzmAxisMappingIndex_e::None;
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

OzmAxisMappingIndex_e OzmAxisMapping_FindByDimensions(int32_t a, int32_t b, int32_t c)
{
  for (int32_t i = 0; i < g_nCount; ++i) {
    const OzmAxisMapping &r = g_aTable[i];
    if (r.anDimension[0] == a && r.anDimension[1] == b && r.anDimension[2] == c)
      return (OzmAxisMappingIndex_e)i;
  }
  return OzmAxisMappingIndex_e::None;
}

void OzmAxisMapping_Validate(int32_t a, int32_t b, int32_t c)
{
  if (OzmAxisMapping_FindByDimensions(a, b, c) == OzmAxisMappingIndex_e::None)
    OZM_ERROR(c_szSource, "Illegal input dimensions");
}

// --- OzmAxisMappedPosition -------------------------------------------------------------------------------

bool OzmAxisMappedPosition::IsFixedDimension(int32_t d) const
{
  const OzmAxisMapping *p = OzmAxisMapping_GetByIndex((OzmAxisMappingIndex_e)eAxisMapping);
  return !p || !OzmAxisMapping_UsesDimension(p, d);
}

int32_t OzmAxisMappedPosition::GetDimension(int32_t i) const
{
  const OzmAxisMapping *p = OzmAxisMapping_GetByIndex((OzmAxisMappingIndex_e)eAxisMapping);
  const int32_t nCount = p ? p->nDimensionCount : 0;
  if (i >= 0 && i < nCount) return p->anDimension[i];
  for (int32_t d = 0; d < 3; ++d)
    if (!p || !OzmAxisMapping_UsesDimension(p, d)) return d;
  return 0;
}

bool OzmAxisMappedPosition::IsEqual(const OzmAxisMappedPosition &rOther) const
{
  if (eAxisMapping != rOther.eAxisMapping) return false;
  for (int32_t d = 0; d < 6; ++d)
    if (IsFixedDimension(d) && !(arRelativePosition[d] == rOther.arRelativePosition[d])) return false;
  return true;
}

uint64_t OzmAxisMappedPosition::Hash(int32_t nDimensionCount, bool isWithPositions) const
{
  uint64_t h = (uint64_t)(int64_t)eAxisMapping * 895435465ull;
  if (!isWithPositions) return h;
  for (int32_t i = 0; i < nDimensionCount && i < 6; ++i) {
    h = h * 6548953454ull + 7594366543ull;
    if (IsFixedDimension(i)) {
      uint32_t uBits;
      memcpy(&uBits, &arRelativePosition[i], sizeof uBits);
      h += uBits;
    }
  }
  return h;
}
