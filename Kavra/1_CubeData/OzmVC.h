#pragma once
// The voxel-cube vocabulary that layouts, layers, channels, requests, caches and plug-ins share: cube
// sizes, level-of-detail settings, voxel formats and component counts, compression and readout methods,
// dimension counts, and dimension groups (a small number naming one non-empty subset of the six
// dimensions 0 to 5).
//
// Three numberings look alike and are not interchangeable, so each has a type of its own and crossing
// from one to another is an explicit function:
// - OzmDimensionGroup_e, 0 to 62 (63: none): the subsets by size, each size in lexicographic order of
//   their members (singles 0-5, pairs 6-20, triples 21-40, quadruples 41-55, quintuples 56-61, all six 62);
// - OzmDimensionsND_e, 0 to 34: the published enumerator of the triples (0-19) and the pairs (20-34);
// - OzmAxisMappingIndex_e (OzmAxisMapping.h), 0 to 40: triples, pairs, then the single dimensions.
//
// All operations are pure and may be called from any thread. OzmVC_RegisterTypes runs once at engine
// start, before the types that use these enumerators; OzmVC_UnregisterTypes at shutdown.

#include <cstdint>

// "OzmVCSize": the base-2 logarithm of a cube's edge length in voxels.
enum OzmVCSize_e : int32_t
{
  OZMVCSIZE_32 = 5,
  OZMVCSIZE_64 = 6,
  OZMVCSIZE_128 = 7,
  OZMVCSIZE_256 = 8,
  OZMVCSIZE_512 = 9,
  OZMVCSIZE_1024 = 10,
  OZMVCSIZE_2048 = 11,
  OZMVCSIZE_4096 = 12,
  OZMVCSIZE_8192 = 13,
  OZMVCSIZE_16384 = 14,
  OZMVCSIZE_32768 = 15,
};

// "OzmLODGroupSize": the base-2 logarithm of a level-of-detail group size.
enum OzmLODGroupSize_e : int32_t
{
  OZMLODGROUPSIZE_1 = 0,
  OZMLODGROUPSIZE_2 = 1,
  OZMLODGROUPSIZE_4 = 2,
  OZMLODGROUPSIZE_8 = 3,
};

// "OzmVCVoxelFormat", numbered like the data block formats.
enum OzmVCVoxelFormat_e : int32_t
{
  OZMVOXELFORMAT_1BIT = 0,
  OZMVOXELFORMAT_U8 = 1,
  OZMVOXELFORMAT_U16 = 2,
  OZMVOXELFORMAT_R32 = 3,
  OZMVOXELFORMAT_U32 = 4,
  OZMVOXELFORMAT_R64 = 5,
  OZMVOXELFORMAT_U64 = 6,
};
constexpr int32_t OZMVOXELFORMAT_COUNT = 7;

// "OzmVCVoxelComponents": 1, 2 or 4 components (there is no three-component value).
enum OzmVCVoxelComponents_e : int32_t
{
  OZMVOXELCOMPONENTS_1 = 0,
  OZMVOXELCOMPONENTS_2 = 1,
  OZMVOXELCOMPONENTS_4 = 2,
};

// "OzmLODMethod".
enum OzmLODMethod_e : int32_t
{
  eOzmLODMethodEvenSampling = 0,
  eOzmLODMethodMonteCarloSampling = 1,
  eOzmLODMethodAveraged = 2,
  eOzmLODMethodFiltered = 3,
};

// "OzmCompressionMethod".
enum OzmCompressionMethod_e : int32_t
{
  eOzmCompressionMethodNone = 0,
  eOzmCompressionMethodWavelet = 1,
  eOzmCompressionMethodRLE = 2,
  eOzmCompressionMethodZip = 3,
};

// "OzmReadoutMethod" (its value list starts with Linear: values are listed in the order they are added).
enum OzmReadoutMethod_e : int32_t
{
  eOzmReadoutMethodCubic = 0,
  eOzmReadoutMethodLinear = 1,
  eOzmReadoutMethodDiscrete = 2,
  eOzmReadoutMethodAngular = 3,
};

// "OzmDimensionality": the number of dimensions.
enum OzmDimensionality_e : int32_t
{
  OZMDIMENSION_1 = 1,
  OZMDIMENSION_2 = 2,
  OZMDIMENSION_3 = 3,
  OZMDIMENSION_4 = 4,
  OZMDIMENSION_5 = 5,
  OZMDIMENSION_6 = 6,
};

// The number of levels of detail of "OzmLODLevels" (0 "(None)" to 12).
constexpr int32_t OZMLODLEVELS_MAX = 12;

// Dimension groups: the member digits follow the underscore.
enum class OzmDimensionGroup_e : int32_t
{
  Dimensions_0 = 0,
  Dimensions_1,
  Dimensions_2,
  Dimensions_3,
  Dimensions_4,
  Dimensions_5,
  Dimensions_01 = 6,
  Dimensions_02,
  Dimensions_03,
  Dimensions_04,
  Dimensions_05,
  Dimensions_12,
  Dimensions_13,
  Dimensions_14,
  Dimensions_15,
  Dimensions_23,
  Dimensions_24,
  Dimensions_25,
  Dimensions_34,
  Dimensions_35,
  Dimensions_45,
  Dimensions_012 = 21,
  Dimensions_013,
  Dimensions_014,
  Dimensions_015,
  Dimensions_023,
  Dimensions_024,
  Dimensions_025,
  Dimensions_034,
  Dimensions_035,
  Dimensions_045,
  Dimensions_123,
  Dimensions_124,
  Dimensions_125,
  Dimensions_134,
  Dimensions_135,
  Dimensions_145,
  Dimensions_234,
  Dimensions_235,
  Dimensions_245,
  Dimensions_345,
  Dimensions_0123 = 41,
  Dimensions_0124,
  Dimensions_0125,
  Dimensions_0134,
  Dimensions_0135,
  Dimensions_0145,
  Dimensions_0234,
  Dimensions_0235,
  Dimensions_0245,
  Dimensions_0345,
  Dimensions_1234,
  Dimensions_1235,
  Dimensions_1245,
  Dimensions_1345,
  Dimensions_2345,
  Dimensions_01234 = 56,
  Dimensions_01235,
  Dimensions_01245,
  Dimensions_01345,
  Dimensions_02345,
  Dimensions_12345,
  Dimensions_012345 = 62,
  None = 63,
};
constexpr int32_t OZMDIMENSIONGROUP_COUNT = 63;        // 0 to 62
constexpr int32_t OZMDIMENSIONGROUP_FIRST_PAIR = 6;    // pairs 6 to 20
constexpr int32_t OZMDIMENSIONGROUP_FIRST_TRIPLE = 21; // triples 21 to 40
constexpr int32_t OZMDIMENSIONGROUP_2D3D_COUNT = 41;   // the groups of one to three dimensions

// The published "OzmDimensionsND" values: triples first, then pairs.
enum class OzmDimensionsND_e : int32_t
{
  DimensionGroup012 = 0,
  DimensionGroup013,
  DimensionGroup014,
  DimensionGroup015,
  DimensionGroup023,
  DimensionGroup024,
  DimensionGroup025,
  DimensionGroup034,
  DimensionGroup035,
  DimensionGroup045,
  DimensionGroup123,
  DimensionGroup124,
  DimensionGroup125,
  DimensionGroup134,
  DimensionGroup135,
  DimensionGroup145,
  DimensionGroup234,
  DimensionGroup235,
  DimensionGroup245,
  DimensionGroup345,
  DimensionGroup01 = 20,
  DimensionGroup02,
  DimensionGroup03,
  DimensionGroup04,
  DimensionGroup05,
  DimensionGroup12,
  DimensionGroup13,
  DimensionGroup14,
  DimensionGroup15,
  DimensionGroup23,
  DimensionGroup24,
  DimensionGroup25,
  DimensionGroup34,
  DimensionGroup35,
  DimensionGroup45,
};
constexpr int32_t OZMDIMENSIONSND_COUNT = 35;

// --- Dimension groups ------------------------------------------------------------------------------------

// Bit d set for each member dimension d; 0 for 63 and for any value outside 0 to 62.
uint32_t OzmDimensionGroup_GetMask(OzmDimensionGroup_e eGroup);
// The group of exactly the dimensions of the mask (bits 0 to 5); None for 0 and for higher bits.
OzmDimensionGroup_e OzmDimensionGroup_FromMask(uint32_t uMask);
// The group of a stored number: None outside 0 to 62.
inline OzmDimensionGroup_e OzmDimensionGroup_FromValue(int32_t nValue)
{
  return nValue >= 0 && nValue < OZMDIMENSIONGROUP_COUNT ? (OzmDimensionGroup_e)nValue
                                                         : OzmDimensionGroup_e::None;
}
inline int32_t OzmDimensionGroup_ToValue(OzmDimensionGroup_e eGroup)
{
  return (int32_t)eGroup;
}

// 1 to 6; 0 for None and any other invalid value.
int32_t OzmDimensionGroup_GetDimensionCount(OzmDimensionGroup_e eGroup);
// False for an invalid group or a dimension outside 0 to 5.
bool OzmDimensionGroup_ContainsDimension(OzmDimensionGroup_e eGroup, int32_t nDimension);
// The n-th member in increasing order (from 0); -1 for n outside the members or an invalid group.
int32_t OzmDimensionGroup_GetDimension(OzmDimensionGroup_e eGroup, int32_t n);

// The group whose members are exactly the given dimensions, in strictly increasing order; trailing -1
// arguments stand for fewer dimensions. None for anything else (not increasing, outside 0 to 5, a -1
// followed by a dimension).
OzmDimensionGroup_e OzmDimensionGroup_FromDimensions1(int32_t d0);
OzmDimensionGroup_e OzmDimensionGroup_FromDimensions2(int32_t d0, int32_t d1);
OzmDimensionGroup_e OzmDimensionGroup_FromDimensions3(int32_t d0, int32_t d1, int32_t d2);
OzmDimensionGroup_e OzmDimensionGroup_FromDimensions4(int32_t d0, int32_t d1, int32_t d2, int32_t d3);
OzmDimensionGroup_e OzmDimensionGroup_FromDimensions5(int32_t d0, int32_t d1, int32_t d2, int32_t d3,
                                                      int32_t d4);
OzmDimensionGroup_e OzmDimensionGroup_FromDimensions6(int32_t d0, int32_t d1, int32_t d2, int32_t d3,
                                                      int32_t d4, int32_t d5);

// True when a equals b, or one has exactly one member more than the other and contains all of its members
// (None counts as having no members).
bool OzmDimensionGroup_IsSameOrExtendedByOne(OzmDimensionGroup_e eA, OzmDimensionGroup_e eB);
// The group of the dimensions of a or b; None when neither has a member.
OzmDimensionGroup_e OzmDimensionGroup_Union(OzmDimensionGroup_e eA, OzmDimensionGroup_e eB);

// OzmDimensionsND 0-19 are the groups 21-40, 20-34 the groups 6-20. Fatal outside those ranges
// ("Illegal dimensions ND", "Illegal dimensiongroup").
OzmDimensionGroup_e OzmDimensionsND_ToDimensionGroup(OzmDimensionsND_e eValue);
OzmDimensionsND_e OzmDimensionGroup_ToDimensionsND(OzmDimensionGroup_e eGroup);

// "Dimensions_" and the member digits ("Dimensions_0245"), and the digits joined by '/' ("0/2/4/5");
// an empty text outside 0 to 62.
const char *OzmDimensionGroup_GetName(OzmDimensionGroup_e eGroup);
const char *OzmDimensionGroup_GetDisplayText(OzmDimensionGroup_e eGroup);

// --- Voxel formats and sizes -----------------------------------------------------------------------------

// Bytes per component (the 1-bit format reports 1); fatal "Unknown voxel format" outside 0 to 6.
int32_t OzmVC_GetVoxelFormatByteSize(OzmVCVoxelFormat_e eFormat);
// "8-bit integer" ... and "U8" ...; fatal "Illegal format" outside 0 to 6.
const char *OzmVC_GetVoxelFormatName(OzmVCVoxelFormat_e eFormat);
const char *OzmVC_GetVoxelFormatShortName(OzmVCVoxelFormat_e eFormat);
// 0, 1, 2 <-> 1, 2, 4 components; fatal "Illegal components" for anything else.
int32_t OzmVC_GetComponentCount(OzmVCVoxelComponents_e eComponents);
OzmVCVoxelComponents_e OzmVC_GetComponentsEnum(int32_t nComponentCount);
// 2 to the power of the value.
int32_t OzmVCSize_GetSize(OzmVCSize_e eSize);
int32_t OzmLODGroupSize_GetSize(OzmLODGroupSize_e eSize);
// "X", "Y", "Z", "T", "U", "V"; an empty text outside 0 to 5.
const char *OzmVC_GetAxisName(int32_t nDimension);
// A static 0 that registrations of interpolation-mode members pass as their default value.
const int32_t *OzmInterpolationMode_GetDefaultValue();

// --- Registration ----------------------------------------------------------------------------------------

// The ten enumerators in their fixed order, then the N-D value types (OzmNDBox.h); ids 331 to 345 of the
// engine start. The stored value lists are filled on the first registration and kept until process exit.
void OzmVC_RegisterTypes();
void OzmVC_UnregisterTypes();
