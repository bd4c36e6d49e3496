#pragma once
// The volume data interfaces shared by the engine and the plug-ins: the layout of a volume data store with
// its metadata reads, the chunk that names one brick of one layer, and the cache item through which a
// producer fills a chunk. Plug-ins call these operations only by their position in the table of virtual
// operations, so the declaration order below (overloads included) is a binary contract: append, never insert
// or reorder. The records are read field by field on both sides; their layouts are fixed.
//
// Dimensions are numbered 0 to 5; a chunk's range is given per dimension as the first index and the end
// index (one past the last). Vector values cross as pointers to their components.

#include "5_ProxyInterface/OzmDataBlockInterfaces.h"
#include "5_ProxyInterface/OzmProxyBLOB.h"

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the volume records are read as they lie");
static_assert(sizeof(void *) == 8, "the volume records hold 64-bit pointers");

namespace Ozm::Util {

// A regular grid in space: the position of voxel (i, j, k) is origin + i I + j J + k K.
struct IJKGridDefinition
{
  double arOrigin[3];
  double arIStep[3];
  double arJStep[3];
  double arKStep[3];
};
static_assert(sizeof(IJKGridDefinition) == 96);

} // namespace Ozm::Util

namespace Ozm::KavraLib {

// One data channel of a volume as a layout or a plug-in reports it.
struct ChannelDescriptor
{
  int32_t eFormat;         // DataBlock::Format, -1 for none
  int32_t nComponentCount; // 1, 2 or 4
  const char *szName;      // never null in a descriptor that is handed on
  const char *szUnit;
  float rValueRangeMin;
  float rValueRangeMax;
  int32_t eMapping;          // 0 direct, 1 one value per trace
  int32_t nMappedValueCount; // 1 for a direct channel
  int32_t uFlags;            // the ChannelFlag bits
  uint8_t isUseNoValue;
  uint8_t aPadding[3];
  float rNoValue;
  int32_t nReserved;

  enum ChannelFlag : int32_t
  {
    FLAG_DISCRETE = 1,
    FLAG_NO_LOSSY_COMPRESSION = 2,
    FLAG_NOT_RENDERABLE = 4,
  };
};
static_assert(sizeof(ChannelDescriptor) == 56);
static_assert(offsetof(ChannelDescriptor, szName) == 8);
static_assert(offsetof(ChannelDescriptor, rValueRangeMin) == 24);
static_assert(offsetof(ChannelDescriptor, eMapping) == 32);
static_assert(offsetof(ChannelDescriptor, nMappedValueCount) == 36);
static_assert(offsetof(ChannelDescriptor, uFlags) == 40);
static_assert(offsetof(ChannelDescriptor, isUseNoValue) == 44);
static_assert(offsetof(ChannelDescriptor, rNoValue) == 48);

// One axis of a volume: its sample count and the coordinates of its first and last sample.
struct AxisDescriptor
{
  int32_t nSampleCount;
  int32_t nReserved;
  const char *szName; // never null in a descriptor that is handed on
  const char *szUnit;
  float rCoordinateMin;
  float rCoordinateMax;
};
static_assert(sizeof(AxisDescriptor) == 32);
static_assert(offsetof(AxisDescriptor, szName) == 8);
static_assert(offsetof(AxisDescriptor, rCoordinateMin) == 24);

class VolumeDataLayout;
class VolumeDataCacheItem;

// Reads of a volume's metadata entries, each named by a category and a name (compared exactly). A getter
// of an absent entry answers zero (every component), the empty text for a string and null for a BLOB.
// The answers point into the metadata and stay valid while it is unchanged.
class QBXMetadataReadAccess
{
public:
  virtual bool IsMetadataIntAvailable(const char *szCategory, const char *szName) = 0;
  virtual bool IsMetadataIntVector2Available(const char *szCategory, const char *szName) = 0;
  virtual bool IsMetadataIntVector3Available(const char *szCategory, const char *szName) = 0;
  virtual bool IsMetadataIntVector4Available(const char *szCategory, const char *szName) = 0;
  virtual bool IsMetadataFloatAvailable(const char *szCategory, const char *szName) = 0;
  virtual bool IsMetadataFloatVector2Available(const char *szCategory, const char *szName) = 0;
  virtual bool IsMetadataFloatVector3Available(const char *szCategory, const char *szName) = 0;
  virtual bool IsMetadataFloatVector4Available(const char *szCategory, const char *szName) = 0;
  virtual bool IsMetadataDoubleAvailable(const char *szCategory, const char *szName) = 0;
  virtual bool IsMetadataDoubleVector2Available(const char *szCategory, const char *szName) = 0;
  virtual bool IsMetadataDoubleVector3Available(const char *szCategory, const char *szName) = 0;
  virtual bool IsMetadataDoubleVector4Available(const char *szCategory, const char *szName) = 0;
  virtual bool IsMetadataStringAvailable(const char *szCategory, const char *szName) = 0;
  virtual bool IsMetadataBLOBAvailable(const char *szCategory, const char *szName) = 0;
  virtual int32_t GetMetadataInt(const char *szCategory, const char *szName) = 0;
  virtual const int32_t *GetMetadataIntVector2(const char *szCategory, const char *szName) = 0;
  virtual const int32_t *GetMetadataIntVector3(const char *szCategory, const char *szName) = 0;
  virtual const int32_t *GetMetadataIntVector4(const char *szCategory, const char *szName) = 0;
  virtual float GetMetadataFloat(const char *szCategory, const char *szName) = 0;
  virtual const float *GetMetadataFloatVector2(const char *szCategory, const char *szName) = 0;
  virtual const float *GetMetadataFloatVector3(const char *szCategory, const char *szName) = 0;
  virtual const float *GetMetadataFloatVector4(const char *szCategory, const char *szName) = 0;
  virtual double GetMetadataDouble(const char *szCategory, const char *szName) = 0;
  virtual const double *GetMetadataDoubleVector2(const char *szCategory, const char *szName) = 0;
  virtual const double *GetMetadataDoubleVector3(const char *szCategory, const char *szName) = 0;
  virtual const double *GetMetadataDoubleVector4(const char *szCategory, const char *szName) = 0;
  virtual const char *GetMetadataString(const char *szCategory, const char *szName) = 0;
  virtual const ProxyBLOB *GetMetadataBLOB(const char *szCategory, const char *szName) = 0;

protected:
  ~QBXMetadataReadAccess() = default; // the layout owns its metadata; nobody deletes through this table
};

// How the data of one volume data store is cut into layers and chunks, as everyone outside the store reads
// it. Channel and dimension arguments are indices.
class VolumeDataLayout : public QBXMetadataReadAccess
{
public:
  virtual ~VolumeDataLayout() {}
  virtual int32_t GetDimensionality() = 0;
  virtual int32_t GetChannelCount() = 0;
  virtual bool IsChannelAvailable(const char *szName) = 0; // true for the empty name
  virtual int32_t GetChannelIndex(const char *szName) = 0; // 0 for the empty name and for unknown names
  virtual ChannelDescriptor GetChannelDescriptor(int32_t nChannel) = 0;
  virtual AxisDescriptor GetAxisDescriptor(int32_t nDimension) = 0;
  virtual int32_t GetChannelFormat(int32_t nChannel) = 0;
  virtual int32_t GetChannelComponentCount(int32_t nChannel) = 0;
  virtual const char *GetChannelName(int32_t nChannel) = 0;
  virtual const char *GetChannelUnit(int32_t nChannel) = 0;
  virtual float GetChannelValueRangeMin(int32_t nChannel) = 0;
  virtual float GetChannelValueRangeMax(int32_t nChannel) = 0;
  virtual bool IsChannelDiscrete(int32_t nChannel) = 0;
  virtual bool IsChannelRenderable(int32_t nChannel) = 0;
  virtual bool IsChannelAllowingLossyCompression(int32_t nChannel) = 0;
  virtual int32_t GetChannelMapping(int32_t nChannel) = 0; // 0 direct, 1 one value per trace
  virtual int32_t GetDimensionNumSamples(int32_t nDimension) = 0;
  virtual const char *GetDimensionName(int32_t nDimension) = 0;
  virtual const char *GetDimensionUnit(int32_t nDimension) = 0;
  virtual float GetDimensionMin(int32_t nDimension) = 0;
  virtual float GetDimensionMax(int32_t nDimension) = 0;
  virtual Ozm::Util::IJKGridDefinition GetIJKGridDefinition() = 0;
  virtual bool IsChannelUseNoValue(int32_t nChannel) = 0;
  virtual float GetChannelNoValue(int32_t nChannel) = 0;
};

// One brick of one layer (one channel of one dimension group at one level of detail). Its data block holds
// the group's dimensions in ascending order: block dimension k is volume dimension GetDimension(k).
class VolumeDataChunk
{
public:
  virtual ~VolumeDataChunk() {}
  virtual VolumeDataLayout *GetLayout() = 0; // null when the layer has no layout
  virtual int32_t GetChannel() = 0;
  virtual int32_t GetDimensionality() = 0; // dimensions in the group, 1 to 4
  virtual int32_t
  GetDimension(int32_t nIndex) = 0; // volume dimension of block dimension nIndex, -1 past the last
  // The chunk's voxel range in all six dimensions at full resolution, margins included, clamped to the
  // dimension sizes; the end is exclusive.
  virtual void GetMinMax(int32_t anMin[6], int32_t anEnd[6]) = 0;
  virtual void GetMinMaxExcludingMargin(int32_t anMin[6], int32_t anEnd[6]) = 0;
  virtual int32_t GetLOD() = 0; // 0 is full resolution; level n keeps every 2^n-th voxel
};

// The cache's holder of one chunk's data. A producer takes the block it fills from CreateDataBlock (sized
// and formatted for the chunk), or marks the whole chunk as one value with SetConstant.
class VolumeDataCacheItem
{
public:
  virtual ~VolumeDataCacheItem() {}
  virtual DataBlock *GetDataBlock() = 0; // the current data, null without any
  virtual VolumeDataChunk *GetChunk() = 0;
  virtual DataBlock *GetDataBlockForWrite() = 0; // the current data as a private copy to change
  virtual void SetConstant(double rValue) = 0;
  virtual void CopyFrom(VolumeDataCacheItem *pSource) = 0;
  virtual bool IsConstant() = 0;
  virtual double GetConstantValue() = 0;
  virtual DataBlock *CreateDataBlock() = 0; // a block of the chunk's shape in the channel's format
  virtual void SetPriorityFactors(const float arFactor[8]) = 0; // one per processing unit 0 to 7
  virtual float GetPriorityFactor(int32_t nUnit) = 0;
  virtual VolumeDataChunk *GetChildChunk(int32_t nIndex) = 0; // 0 to 7, null where the finer layer has none
};

} // namespace Ozm::KavraLib
