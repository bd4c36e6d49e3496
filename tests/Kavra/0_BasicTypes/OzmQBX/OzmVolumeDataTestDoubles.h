#pragma once
// Interface doubles of a layout, a chunk and a cache item, for the kernels that read what a request
// describes of one chunk: plain fields the test sets, no cache behind them.

#include "5_ProxyInterface/OzmVolumeDataInterfaces.h"

#include <cstdint>

namespace OzmVolumeDataTest {

class LayoutDouble_c final : public Ozm::KavraLib::VolumeDataLayout
{
public:
  int32_t nDimensionality = 3;
  int32_t anSamples[6] = {1, 1, 1, 1, 1, 1};
  float arMin[6] = {}, arMax[6] = {};
  Ozm::KavraLib::ChannelDescriptor oChannel{};

#define OZM_DOUBLE_METADATA(Kind, Type)                                                                      \
  bool IsMetadata##Kind##Available(const char *, const char *) const override                                \
  {                                                                                                          \
    return false;                                                                                            \
  }                                                                                                          \
  Type GetMetadata##Kind(const char *, const char *) const override                                          \
  {                                                                                                          \
    return Type{};                                                                                           \
  }
  OZM_DOUBLE_METADATA(Int, int32_t)
  OZM_DOUBLE_METADATA(IntVector2, Ozm::KavraLib::IntVector2)
  OZM_DOUBLE_METADATA(IntVector3, Ozm::KavraLib::IntVector3)
  OZM_DOUBLE_METADATA(IntVector4, Ozm::KavraLib::IntVector4)
  OZM_DOUBLE_METADATA(Float, float)
  OZM_DOUBLE_METADATA(FloatVector2, Ozm::KavraLib::FloatVector2)
  OZM_DOUBLE_METADATA(FloatVector3, Ozm::KavraLib::FloatVector3)
  OZM_DOUBLE_METADATA(FloatVector4, Ozm::KavraLib::FloatVector4)
  OZM_DOUBLE_METADATA(Double, double)
  OZM_DOUBLE_METADATA(DoubleVector2, Ozm::KavraLib::DoubleVector2)
  OZM_DOUBLE_METADATA(DoubleVector3, Ozm::KavraLib::DoubleVector3)
  OZM_DOUBLE_METADATA(DoubleVector4, Ozm::KavraLib::DoubleVector4)
#undef OZM_DOUBLE_METADATA
  bool IsMetadataStringAvailable(const char *, const char *) const override
  {
    return false;
  }
  bool IsMetadataBLOBAvailable(const char *, const char *) const override
  {
    return false;
  }
  const char *GetMetadataString(const char *, const char *) const override
  {
    return "";
  }
  const Ozm::KavraLib::ProxyBLOB *GetMetadataBLOB(const char *, const char *) const override
  {
    return nullptr;
  }

  int32_t GetDimensionality() const override
  {
    return nDimensionality;
  }
  int32_t GetChannelCount() const override
  {
    return 1;
  }
  bool IsChannelAvailable(const char *) const override
  {
    return true;
  }
  int32_t GetChannelIndex(const char *) const override
  {
    return 0;
  }
  Ozm::KavraLib::ChannelDescriptor GetChannelDescriptor(int32_t) const override
  {
    return oChannel;
  }
  Ozm::KavraLib::AxisDescriptor GetAxisDescriptor(int32_t d) const override
  {
    return {anSamples[d], 0, "", "", arMin[d], arMax[d]};
  }
  int32_t GetChannelFormat(int32_t) const override
  {
    return oChannel.eFormat;
  }
  int32_t GetChannelComponentCount(int32_t) const override
  {
    return 1;
  }
  const char *GetChannelName(int32_t) const override
  {
    return "";
  }
  const char *GetChannelUnit(int32_t) const override
  {
    return "";
  }
  float GetChannelValueRangeMin(int32_t) const override
  {
    return oChannel.rValueRangeMin;
  }
  float GetChannelValueRangeMax(int32_t) const override
  {
    return oChannel.rValueRangeMax;
  }
  bool IsChannelDiscrete(int32_t) const override
  {
    return false;
  }
  bool IsChannelRenderable(int32_t) const override
  {
    return true;
  }
  bool IsChannelAllowingLossyCompression(int32_t) const override
  {
    return true;
  }
  int32_t GetChannelMapping(int32_t) const override
  {
    return 0;
  }
  int32_t GetDimensionNumSamples(int32_t d) const override
  {
    return anSamples[d];
  }
  const char *GetDimensionName(int32_t) const override
  {
    return "";
  }
  const char *GetDimensionUnit(int32_t) const override
  {
    return "";
  }
  float GetDimensionMin(int32_t d) const override
  {
    return arMin[d];
  }
  float GetDimensionMax(int32_t d) const override
  {
    return arMax[d];
  }
  Ozm::Util::IJKGridDefinition GetIJKGridDefinition() const override
  {
    return {};
  }
  bool IsChannelUseNoValue(int32_t) const override
  {
    return oChannel.isUseNoValue != 0;
  }
  float GetChannelNoValue(int32_t) const override
  {
    return oChannel.rNoValue;
  }
};

class ChunkDouble_c final : public Ozm::KavraLib::VolumeDataChunk
{
public:
  LayoutDouble_c *pLayout = nullptr;
  int32_t anGroup[6] = {0, 1, 2, -1, -1, -1};
  int32_t nGroupDimensions = 3;
  int32_t anMin[6] = {}, anMax[6] = {1, 1, 1, 1, 1, 1};
  int32_t anMinNoMargin[6] = {}, anMaxNoMargin[6] = {1, 1, 1, 1, 1, 1};
  int32_t nLOD = 0;

  Ozm::KavraLib::VolumeDataLayout *GetLayout() const override { return pLayout; }
  int32_t GetChannel() const override { return 0; }
  int32_t GetDimensionality() const override { return nGroupDimensions; }
  int32_t GetDimension(int32_t i) const override { return anGroup[i]; }
  void GetMinMax(int32_t anOutMin[6], int32_t anOutMax[6]) const override
  {
    for (int d = 0; d < 6; ++d)
      anOutMin[d] = anMin[d], anOutMax[d] = anMax[d];
  }
  void GetMinMaxExcludingMargin(int32_t anOutMin[6], int32_t anOutMax[6]) const override
  {
    for (int d = 0; d < 6; ++d)
      anOutMin[d] = anMinNoMargin[d], anOutMax[d] = anMaxNoMargin[d];
  }
  int32_t GetLOD() const override { return nLOD; }
};

class CacheItemDouble_c final : public Ozm::KavraLib::VolumeDataCacheItem
{
public:
  ChunkDouble_c *pChunk = nullptr;
  Ozm::KavraLib::DataBlock *pBlock = nullptr;

  Ozm::KavraLib::DataBlock *GetDataBlock() override { return pBlock; }
  Ozm::KavraLib::VolumeDataChunk *GetChunk() override { return pChunk; }
  Ozm::KavraLib::DataBlock *GetDataBlockForWrite() override { return pBlock; }
  void SetConstant(double) override {}
  void CopyFrom(Ozm::KavraLib::VolumeDataCacheItem *) override {}
  bool IsConstant() override { return false; }
  double GetConstantValue() override { return 0.0; }
  Ozm::KavraLib::DataBlock *CreateDataBlock() override { return pBlock; }
  void SetPriorityFactors(const float[8]) override {}
  float GetPriorityFactor(int32_t) override { return 1.0f; }
  Ozm::KavraLib::VolumeDataChunk *GetChildChunk(int32_t) override { return nullptr; }
};

} // namespace OzmVolumeDataTest
