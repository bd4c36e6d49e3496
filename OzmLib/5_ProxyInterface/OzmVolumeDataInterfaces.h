#pragma once
// The volume data interfaces the engine hands to plug-ins and to other engine components: the read access to
// a layout (the metadata reads come first, the base table; the destructor of the layout access follows
// them), the chunk that names one brick of one layer, and the cache item through which a producer fills a
// chunk. Plug-ins call these operations only by their position in the table of virtual operations, so the
// declaration order below is a binary contract: append, never insert or reorder. The records are read field
// by field on both sides; their layouts are fixed.

#include "5_ProxyInterface/OzmDataBlockInterfaces.h"
#include "5_ProxyInterface/OzmProxyBLOB.h"

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the volume records are read as they lie");
static_assert(sizeof(void *) == 8, "the volume records hold 64-bit pointers");

namespace Ozm::Util {

// A regular grid in space: the XYZ position of IJK (0, 0, 0) and the XYZ step of one unit along I, J, K.
struct IJKGridDefinition
{
  double cOrigin[3];
  double cIUnitStep[3];
  double cJUnitStep[3];
  double cKUnitStep[3];
};
static_assert(sizeof(IJKGridDefinition) == 96);

} // namespace Ozm::Util

namespace Ozm::KavraLib {

// Metadata values by kind; absent entries read as zeros.
struct IntVector2
{
  int32_t a[2];
};
struct IntVector3
{
  int32_t a[3];
};
struct IntVector4
{
  int32_t a[4];
};
struct FloatVector2
{
  float a[2];
};
struct FloatVector3
{
  float a[3];
};
struct FloatVector4
{
  float a[4];
};
struct DoubleVector2
{
  double a[2];
};
struct DoubleVector3
{
  double a[3];
};
struct DoubleVector4
{
  double a[4];
};
static_assert(sizeof(IntVector3) == 12 && sizeof(FloatVector4) == 16 && sizeof(DoubleVector3) == 24);

// One channel of a layout. The texts stay valid while the layout and the channel's strings are unchanged.
struct ChannelDescriptor
{
  static constexpr int32_t FLAG_DISCRETE = 1;
  static constexpr int32_t FLAG_NO_LOSSY_COMPRESSION = 2;
  static constexpr int32_t FLAG_NOT_RENDERABLE = 4;

  int32_t eFormat;     // voxel format 0 to 6
  int32_t nComponents; // 1, 2 or 4
  const char *szName;
  const char *szUnit;
  float rValueRangeMin;
  float rValueRangeMax;
  int32_t eMapping; // 0 unmapped, 1 trace mapping
  int32_t nMappedValueCount;
  int32_t uFlags;
  uint8_t isUseNoValue;
  uint8_t aPadding[3];
  float rNoValue; // 0 unless isUseNoValue is set
  int32_t nReserved;
};
static_assert(sizeof(ChannelDescriptor) == 56);
static_assert(offsetof(ChannelDescriptor, szName) == 8);
static_assert(offsetof(ChannelDescriptor, rValueRangeMin) == 24);
static_assert(offsetof(ChannelDescriptor, eMapping) == 32);
static_assert(offsetof(ChannelDescriptor, nMappedValueCount) == 36);
static_assert(offsetof(ChannelDescriptor, uFlags) == 40);
static_assert(offsetof(ChannelDescriptor, isUseNoValue) == 44);
static_assert(offsetof(ChannelDescriptor, rNoValue) == 48);

// One dimension of a layout.
struct AxisDescriptor
{
  int32_t nSampleCount;
  int32_t nReserved;
  const char *szName;
  const char *szUnit;
  float rCoordinateMin;
  float rCoordinateMax;
};
static_assert(sizeof(AxisDescriptor) == 32);
static_assert(offsetof(AxisDescriptor, szName) == 8);
static_assert(offsetof(AxisDescriptor, rCoordinateMin) == 24);

// The metadata items of a volume, by kind, category and name (compared exactly).
class QBXMetadataReadAccess
{
public:
  virtual bool IsMetadataIntAvailable(const char *szCategory, const char *szName) const = 0;
  virtual bool IsMetadataIntVector2Available(const char *szCategory, const char *szName) const = 0;
  virtual bool IsMetadataIntVector3Available(const char *szCategory, const char *szName) const = 0;
  virtual bool IsMetadataIntVector4Available(const char *szCategory, const char *szName) const = 0;
  virtual bool IsMetadataFloatAvailable(const char *szCategory, const char *szName) const = 0;
  virtual bool IsMetadataFloatVector2Available(const char *szCategory, const char *szName) const = 0;
  virtual bool IsMetadataFloatVector3Available(const char *szCategory, const char *szName) const = 0;
  virtual bool IsMetadataFloatVector4Available(const char *szCategory, const char *szName) const = 0;
  virtual bool IsMetadataDoubleAvailable(const char *szCategory, const char *szName) const = 0;
  virtual bool IsMetadataDoubleVector2Available(const char *szCategory, const char *szName) const = 0;
  virtual bool IsMetadataDoubleVector3Available(const char *szCategory, const char *szName) const = 0;
  virtual bool IsMetadataDoubleVector4Available(const char *szCategory, const char *szName) const = 0;
  virtual bool IsMetadataStringAvailable(const char *szCategory, const char *szName) const = 0;
  virtual bool IsMetadataBLOBAvailable(const char *szCategory, const char *szName) const = 0;
  virtual int32_t GetMetadataInt(const char *szCategory, const char *szName) const = 0;
  virtual IntVector2 GetMetadataIntVector2(const char *szCategory, const char *szName) const = 0;
  virtual IntVector3 GetMetadataIntVector3(const char *szCategory, const char *szName) const = 0;
  virtual IntVector4 GetMetadataIntVector4(const char *szCategory, const char *szName) const = 0;
  virtual float GetMetadataFloat(const char *szCategory, const char *szName) const = 0;
  virtual FloatVector2 GetMetadataFloatVector2(const char *szCategory, const char *szName) const = 0;
  virtual FloatVector3 GetMetadataFloatVector3(const char *szCategory, const char *szName) const = 0;
  virtual FloatVector4 GetMetadataFloatVector4(const char *szCategory, const char *szName) const = 0;
  virtual double GetMetadataDouble(const char *szCategory, const char *szName) const = 0;
  virtual DoubleVector2 GetMetadataDoubleVector2(const char *szCategory, const char *szName) const = 0;
  virtual DoubleVector3 GetMetadataDoubleVector3(const char *szCategory, const char *szName) const = 0;
  virtual DoubleVector4 GetMetadataDoubleVector4(const char *szCategory, const char *szName) const = 0;
  virtual const char *GetMetadataString(const char *szCategory, const char *szName) const = 0; // "" absent
  virtual const ProxyBLOB *GetMetadataBLOB(const char *szCategory, const char *szName) const = 0;

protected:
  ~QBXMetadataReadAccess() = default;
};

// How a volume's data is cut into channels and dimensions. Channel and dimension arguments are indices.
class VolumeDataLayout : public QBXMetadataReadAccess
{
public:
  virtual ~VolumeDataLayout() {}
  virtual int32_t GetDimensionality() const = 0;
  virtual int32_t GetChannelCount() const = 0;
  virtual bool IsChannelAvailable(const char *szName) const = 0; // true for an empty name
  virtual int32_t GetChannelIndex(const char *szName) const = 0; // 0 for an empty or unknown name
  virtual ChannelDescriptor GetChannelDescriptor(int32_t nChannel) const = 0;
  virtual AxisDescriptor GetAxisDescriptor(int32_t nDimension) const = 0;
  virtual int32_t GetChannelFormat(int32_t nChannel) const = 0;
  virtual int32_t GetChannelComponentCount(int32_t nChannel) const = 0;
  virtual const char *GetChannelName(int32_t nChannel) const = 0;
  virtual const char *GetChannelUnit(int32_t nChannel) const = 0;
  virtual float GetChannelValueRangeMin(int32_t nChannel) const = 0;
  virtual float GetChannelValueRangeMax(int32_t nChannel) const = 0;
  virtual bool IsChannelDiscrete(int32_t nChannel) const = 0;
  virtual bool IsChannelRenderable(int32_t nChannel) const = 0;
  virtual bool IsChannelAllowingLossyCompression(int32_t nChannel) const = 0;
  virtual int32_t GetChannelMapping(int32_t nChannel) const = 0; // 0 unmapped, 1 trace mapping
  virtual int32_t GetDimensionNumSamples(int32_t nDimension) const = 0;
  virtual const char *GetDimensionName(int32_t nDimension) const = 0;
  virtual const char *GetDimensionUnit(int32_t nDimension) const = 0;
  virtual float GetDimensionMin(int32_t nDimension) const = 0;
  virtual float GetDimensionMax(int32_t nDimension) const = 0;
  virtual Ozm::Util::IJKGridDefinition GetIJKGridDefinition() const = 0;
  virtual bool IsChannelUseNoValue(int32_t nChannel) const = 0;
  virtual float GetChannelNoValue(int32_t nChannel) const = 0;
};

// One chunk of one layer of a layout.
class VolumeDataChunk
{
public:
  virtual ~VolumeDataChunk() {}
  virtual VolumeDataLayout *GetLayout() const = 0; // null without a layout
  virtual int32_t GetChannel() const = 0;
  virtual int32_t GetDimensionality() const = 0;     // dimensions along which the chunks vary
  virtual int32_t GetDimension(int32_t i) const = 0; // the i-th of them, increasing
  virtual void GetMinMax(int32_t anMin[6], int32_t anMax[6]) const = 0; // voxels, with margins
  virtual void GetMinMaxExcludingMargin(int32_t anMin[6], int32_t anMax[6]) const = 0;
  virtual int32_t GetLOD() const = 0;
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
