#pragma once
// The SEP importer (factory "IMPORT_SEP", display name "Import SEPv1.0"): a SEP data set, a history file plus
// a raw binary file of one-byte, two-byte or four-byte float samples in either byte order, as a volume of up
// to six dimensions with one channel. The history is read when "Filename" changes; its values become the
// parameters, which the user may then change. A relative binary path ("in") is taken relative to the
// history file's folder.
//
// Parameter operations report nothing (an unreadable data set shows as dimensionality 0, a value range of 0
// to 0 or an element format of -1); brick production reports at level 2 and leaves the chunk the constant
// 0.0. The binary file is opened anew for each use and closed afterwards.

#include "../OzmQBXImportFrame.h"
#include "SepHistory.h"

#include <cstdint>
#include <string>

class ImportSEPPlugin final : public OzmQBXImport::ImportPluginBase
{
public:
  static constexpr int32_t c_nParameterRowCount = 31;
  static const Ozm::KavraLib::PluginParameterDescriptor c_aParameterTable[c_nParameterRowCount + 1];
  static Ozm::KavraLib::PluginFactory &GetFactory();

  explicit ImportSEPPlugin(void *pContextArg) : ImportPluginBase(pContextArg) {}

  bool CopyInputBlock(Ozm::KavraLib::ProxyBLOB *pTarget, const char *szCategory, const char *szName,
                      const Ozm::KavraLib::ProxyBLOB *pSource) override
  {
    return false;
  }
  void ReadParameters(Ozm::KavraLib::AccessQBXPluginParameterInterface *pAccess) override;
  int32_t Update(Ozm::KavraLib::AccessQBXPluginParameterInterface *pAccess) override;
  int32_t GetDimensionality(Ozm::KavraLib::AccessQBXPluginParameterInterface *pAccess) override;
  Ozm::KavraLib::AxisDescriptor *
  GetAxisDescriptor(Ozm::KavraLib::AxisDescriptor *pOut, int32_t nDimension,
                    Ozm::KavraLib::AccessQBXPluginParameterInterface *pAccess) override;
  Ozm::KavraLib::ChannelDescriptor *
  GetChannelDescriptor(Ozm::KavraLib::ChannelDescriptor *pOut,
                       Ozm::KavraLib::AccessQBXPluginParameterInterface *pAccess, int32_t nChannel) override;
  void ProduceBrick(Ozm::KavraLib::VolumeDataCacheItem *const *ppItems, int32_t nItemCount,
                    PluginContext *pContext) override;

  // The element format of the data set: 3 (R32) for "xdr_float" and "native_float", 1 (U8) and 2 (U16) for
  // "xdr_byte" with an element size of 1 or 2, -1 for anything else.
  int32_t SampleFormat() const;
  std::string BinaryFilePath() const;
  // From lines of the binary file at Chebyshev nodes of axes 3 and 4; 0 and 0 when nothing can be read.
  void ComputeSepValueRange(float &rMin, float &rMax) const;

  OzmSep::SepHeaderRecord oRecord;
  bool isSwapEndianness = false;
  float rValueRangeMin = 0.0f;
  float rValueRangeMax = 1.0f;

private:
  void ReadAllParameters(Ozm::KavraLib::AccessQBXPluginParameterInterface *pAccess);
  void PublishAll(Ozm::KavraLib::AccessQBXPluginParameterInterface *pAccess);
  void TakeHistory(Ozm::KavraLib::AccessQBXPluginParameterInterface *pAccess, const std::string &sPath);
  void Produce(Ozm::KavraLib::VolumeDataCacheItem *pItem, PluginContext *pContext);
};
