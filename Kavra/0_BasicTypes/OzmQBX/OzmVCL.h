#pragma once
// The volume layout parameters: one value record (OzmVCL_c) that describes a volume data store's chunk
// size and margins, levels of detail, dimensions, primary channel, further channels and available axis
// mappings. The store builds its volume data layout from it and compares its hashes to decide whether a
// new layout is needed.
//
// Values reported by a data source are held twice: a "system" member with the last reported value and the
// visible member that users may override. A reported value replaces the visible one only when it differs
// from the last reported one (or the merge is forced), so an override survives unchanged reports.
//
// Chunks: full = 2^eFullVCSize voxels including both margins, brick = full - negative - positive margin
// (128 - 8 = 120 by default). Cube counts follow the layer's chunk arithmetic: n = (size - negative -
// positive - 1) / brick + 1, at least 1, so that the count here is the count of chunks the layout makes. A
// brick below 1 (margins as large as the chunk) makes no chunks: the counts are 0 and HasInvalidBrick says
// why, so nothing divides by it.
//
// A record belongs to its owner object and is used on the owner's thread.

#include "1_CubeData/OzmAxisMapping.h"
#include "1_CubeData/OzmVC.h"
#include "3_Collections/OzmGrowingList.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmCompoundSubObj.h"

#include <cstdint>

class OzmNamedObj_c;

// One dimension of a volume (registered sub-object type "OzmDimension").
class OzmDimension
{
public:
  // Name "X" ... "V" by index, size 100, coordinates and cube count 0, other texts empty.
  void SetDefaults(int32_t nDimension);
  // Mixes the name, the unit and the coordinate range.
  uint64_t Hash() const;

  OzmString_c cName;
  OzmString_c cSystemName;
  OzmString_c cUnit;
  OzmString_c cSystemUnit;
  int32_t nSize = 100;
  OzmR32Range_s cCoordinate = {0, 0};
  OzmR32Range_s cSystemCoordinate = {0, 0};
  int32_t nCubeCount = 0;

  // "OzmDimension", then "OzmVolumeDataChannelDescriptor" and its list type (ids 346 to 348).
  static void RegisterType();
  static void UnregisterTypes();
};

// One data channel of a volume (registered sub-object type "OzmVolumeDataChannelDescriptor").
class OzmVolumeDataChannelDescriptor_c
{
public:
  // The trace mapping's identifier in "oChannelMapping"; -1 there means unmapped.
  static constexpr int64_t c_nNoChannelMapping = -1;

  // "isDiscrete" set, or format 1-bit, U32 or U64.
  bool IsDiscrete() const;
  // "isAllowLossyCompression" and "isRenderable" set, not discrete, and format not R64.
  bool IsAllowingLossyCompression() const;
  // 1, 2 or 4 from "eComponents"; fatal "Illegal components" otherwise.
  int32_t GetComponentCount() const;
  // Takes a data source's report (the system rule, or everything when forced).
  void UpdateFrom(const OzmVolumeDataChannelDescriptor_c &rSource, bool isForce);
  // Mixes format, components, name, unit, value range and mapped value count.
  uint64_t Hash() const;

  int32_t eFormat = -1; // OzmVCVoxelFormat_e
  int32_t eComponents = 0;
  OzmString_c cName;
  OzmString_c cSystemName;
  OzmString_c cUnit;
  OzmString_c cSystemUnit;
  OzmR32Range_s cValueRange = {0, 0};
  OzmR32Range_s cSystemValueRange = {0, 0};
  int32_t isDiscrete = 0;
  int32_t isRenderable = 1;
  int32_t isAllowLossyCompression = 1;
  int64_t oChannelMapping = c_nNoChannelMapping;
  int32_t nMappedValues = 1;
  int32_t isUseNoValue = 0;
  int32_t isSystemUseNoValue = 0;
  float rNoValue = 0;
  float rSystemNoValue = 0;
};

typedef OzmGrowingList_tc<OzmVolumeDataChannelDescriptor_c, int32_t, 4> OzmVolumeDataChannelDescriptorList_t;

// The layout parameters.
class OzmVCL_c
{
public:
  OzmVCL_c();
  OzmVCL_c(const OzmVCL_c &) = delete;
  OzmVCL_c &operator=(const OzmVCL_c &) = delete;

  // The defaults of every member, the owner remembered (may be null: the merges then store directly).
  void SetDefaults(OzmNamedObj_c *pOwner);

  int32_t GetDimensionCount() const; // "eDimensions" when 1 to 6, else 0
  int32_t GetFullChunkSize() const;  // 2^"eFullVCSize"
  int32_t GetBrickSize() const;      // full - negative - positive margin
  bool HasInvalidBrick() const { return GetBrickSize() < 1; }
  int32_t GetLODCount() const { return eLODLevels + 1; }

  // "nCubeCount" of the dimensions below the count, and "nTotalVoxelCount" (64-bit, saturating).
  void UpdateCubeCounts();
  // Chunks along d (1 at or beyond the dimension count), and their product; 0 with an invalid brick.
  int32_t GetCubeCount(int32_t nDimension) const;
  int64_t GetTotalCubeCount() const;
  // The stored extent of cube i (end exclusive): i x brick - negative, i x brick + full - negative.
  int32_t GetCubeFirstVoxel(int32_t i) const;
  int32_t GetCubeEndVoxel(int32_t i) const;
  bool HasInvalidDimension() const; // a size below 1 among the dimensions in use
  // Sizes clamped to 1 .. 1000000; an empty value range widened by 1, the 1-bit format's range (0, 1).
  void Validate();
  // The flag of axis mapping i when its last dimension is below the dimension count.
  bool IsAxisMappingAvailable(OzmAxisMappingIndex_e eIndex) const;
  // *pSize = "nSize" of d; the voxel at the relative position along d, -1 when d belongs to the mapping or
  // the size is not positive.
  int32_t GetFixedVoxelIndex(int32_t nDimension, const float arRelativePosition[6],
                             OzmAxisMappingIndex_e eAxisMapping, int32_t *pSize) const;

  void CopyFrom(const OzmVCL_c &rOther);
  // Takes the layout members (and the value ranges); answers whether the hashes differed before.
  bool Assign(const OzmVCL_c &rOther, bool isWithValues);
  bool IsHashEqual(const OzmVCL_c &rOther, bool isWithValues) const;
  uint64_t GetLayoutHash() const;     // 63 bits
  uint64_t GetFullLayoutHash() const; // with the value range and the no value in use
  uint64_t GetDimensionsHash() const; // names, units, coordinate ranges

  // The system rule onto the record's own members.
  void MergePrimaryChannel(const OzmVolumeDataChannelDescriptor_c &rSource, bool isWithFormat, bool isForce);
  void MergeDimension(int32_t nDimension, const OzmDimension &rSource, bool isForce);
  void SetSystemValueName(const char *szText);
  void SetSystemValueUnit(const char *szText);
  void SetSystemValueRange(const OzmR32Range_s &rRange);
  void SetSystemUseNoValue(int32_t isUseNoValue);
  void SetSystemNoValue(float rValue);

  // The record's properties on an owner type whose objects hold the record at nOffset (internal names
  // as the members). r is 0 or 1 (read-only); the categories in the order statistics, layout, dimensions,
  // dimension groups, data format, LOD. The availability flags are named after the axis mapping table,
  // which must be built.
  static void RegisterProperties(const char *szTypeName, int32_t nOffset, int32_t r, bool isWithFormat,
                                 const char *szStatistics, const char *szLayout, const char *szDimensions,
                                 const char *szDimensionGroups, const char *szDataFormat, const char *szLOD);

  int32_t nNegativeMargin = 0;
  int32_t nPositiveMargin = 0;
  int32_t eFullVCSize = 0; // OzmVCSize_e
  int32_t eLODLevels = 0;  // LOD count - 1
  int32_t isForceFullResolutionDimension = 0;
  int32_t iFullResolutionDimension = -1;
  int32_t isCreate2DLODs = 0;
  int32_t eDimensions = 3;      // OzmDimensionality_e
  int32_t eVoxelFormat = 0;     // OzmVCVoxelFormat_e
  int32_t eVoxelComponents = 0; // OzmVCVoxelComponents_e
  int32_t isDiscreteData = 0;
  OzmDimension acDimension[6];
  OzmString_c cValueName;
  OzmString_c cSystemValueName;
  OzmString_c cValueUnit;
  OzmString_c cSystemValueUnit;
  OzmR32Range_s cValueRange = {0, 1};
  OzmR32Range_s cSystemValueRange = {0, 1};
  int32_t isUseNoValue = 0;
  int32_t isSystemUseNoValue = 0;
  float rNoValue = 0;
  float rSystemNoValue = 0;
  OzmVolumeDataChannelDescriptorList_t lcVolumeDataChannelDescriptor{
      "OzmVCL_c::_lcOzmVolumeDataChannelDescriptor"};
  uint64_t uContentsHash = 0;
  int32_t aisAxisMappingAvailable[kOzmAxisMapping_Count] = {};
  int64_t nTotalVoxelCount = 0;
  OzmNamedObj_c *pOwner = nullptr; // not a property
};

// The cube count of a dimension of nSize voxels with the given chunk size and margins, by the rule of
// OzmVCL_c::GetCubeCount.
int32_t OzmVCL_GetCubeCount(int32_t nSize, OzmVCSize_e eSize, int32_t nNegativeMargin,
                            int32_t nPositiveMargin);

uint16_t OzmVolumeDataChannelDescriptor_GetTypeID(); // 0 while not registered
