#pragma once
// The process-wide axis mapping table: every choice of one, two or three of a volume's six dimensions,
// in a fixed order, so that an axis mapping is also a small index and an internal name. Indices 0 to 19
// are the triples, 20 to 34 the pairs, 35 to 40 the single dimensions, each group in lexicographic
// order with ascending digits. The engine module builds it once at start; afterwards it is only read.
//
// An axis mapping index is not a dimension group (OzmVC.h): the two orders differ, so the index has a type
// of its own.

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

// Table indices, named like the entries.
enum class OzmAxisMappingIndex_e : int32_t
{
  None = -1,
  AxisMapping_012 = 0,
  AxisMapping_013,
  AxisMapping_014,
  AxisMapping_015,
  AxisMapping_023,
  AxisMapping_024,
  AxisMapping_025,
  AxisMapping_034,
  AxisMapping_035,
  AxisMapping_045,
  AxisMapping_123,
  AxisMapping_124,
  AxisMapping_125,
  AxisMapping_134,
  AxisMapping_135,
  AxisMapping_145,
  AxisMapping_234,
  AxisMapping_235,
  AxisMapping_245,
  AxisMapping_345,
  AxisMapping_01 = 20,
  AxisMapping_02,
  AxisMapping_03,
  AxisMapping_04,
  AxisMapping_05,
  AxisMapping_12,
  AxisMapping_13,
  AxisMapping_14,
  AxisMapping_15,
  AxisMapping_23,
  AxisMapping_24,
  AxisMapping_25,
  AxisMapping_34,
  AxisMapping_35,
  AxisMapping_45,
  AxisMapping_0 = 35,
  AxisMapping_1,
  AxisMapping_2,
  AxisMapping_3,
  AxisMapping_4,
  AxisMapping_5,
};

// Fills the table; nothing when it is filled already.
void OzmAxisMapping_BuildTable();
// The entry, or null outside 0 to 40 and before the table is built.
const OzmAxisMapping *OzmAxisMapping_GetByIndex(OzmAxisMappingIndex_e eIndex);
// The index of a table entry; None for anything that is not one.
OzmAxisMappingIndex_e OzmAxisMapping_GetIndex(const OzmAxisMapping *pEntry);
// The first entry whose internal name equals the text exactly, or null.
const OzmAxisMapping *OzmAxisMapping_FindByName(const char *szName);
// True when the dimension is one of the entry's dimensions.
bool OzmAxisMapping_UsesDimension(const OzmAxisMapping *pEntry, int32_t nDimension);
// The index of the entry with exactly these dimensions (b and c -1 when not used); None when there is none.
OzmAxisMappingIndex_e OzmAxisMapping_FindByDimensions(int32_t a, int32_t b, int32_t c);
// Fatal "Illegal input dimensions" when no entry has exactly these dimensions.
void OzmAxisMapping_Validate(int32_t a, int32_t b, int32_t c);

// A position along the dimensions that an axis mapping holds fixed: relative positions 0 to 1 per
// dimension (only those outside the mapping matter) and the mapping's table index.
struct OzmAxisMappedPosition
{
  float arRelativePosition[6];
  int32_t eAxisMapping; // an OzmAxisMappingIndex_e value

  // True when d is not one of the mapping's dimensions.
  bool IsFixedDimension(int32_t d) const;
  // The mapping's i-th dimension for 0 <= i < its count; else the first of 0, 1, 2 not in the mapping (0
  // when all three are).
  int32_t GetDimension(int32_t i) const;
  // Same mapping and equal positions along every fixed dimension (a NaN is unequal).
  bool IsEqual(const OzmAxisMappedPosition &rOther) const;
  // Mapping index x 895435465, then with positions per i below n: h x 6548953454 + 7594366543, plus the
  // bits of the relative position when i is a fixed dimension; modulo 2^64.
  uint64_t Hash(int32_t nDimensionCount, bool isWithPositions) const;
};
static_assert(sizeof(OzmAxisMappedPosition) == 28);
