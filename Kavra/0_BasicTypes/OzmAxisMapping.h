#pragma once
// The process-wide axis mapping table: every choice of one, two or three of a volume's six dimensions,
// in a fixed order, so that an axis mapping is also a small index and an internal name. Indices 0 to 19
// are the triples, 20 to 34 the pairs, 35 to 40 the single dimensions, each group in lexicographic
// order with ascending digits. The engine module builds it once at start; afterwards it is only read.

#include <cstdint>

struct OzmAxisMapping
{
  int32_t anDimension[3];  // ascending; -1 for the places not used
  int32_t nDimensionCount; // 1 to 3
  int32_t nLastDimension;  // the highest dimension used
  char szName[32];         // "AxisMapping_" and the digits, e.g. "AxisMapping_012"
  char szDisplayName[32];  // the digits joined by '/', e.g. "0/1/2"
};
static_assert(sizeof(OzmAxisMapping) == 84);

constexpr int32_t kOzmAxisMapping_Count = 41;

// Fills the table; nothing when it is filled already.
void OzmAxisMapping_BuildTable();
// The entry, or null outside 0 to 40 and before the table is built.
const OzmAxisMapping *OzmAxisMapping_GetByIndex(int32_t nIndex);
// The index of a table entry; -1 for anything that is not one.
int32_t OzmAxisMapping_GetIndex(const OzmAxisMapping *pEntry);
// The first entry whose internal name equals the text exactly, or null.
const OzmAxisMapping *OzmAxisMapping_FindByName(const char *szName);
// True when the dimension is one of the entry's dimensions.
bool OzmAxisMapping_UsesDimension(const OzmAxisMapping *pEntry, int32_t nDimension);
