#pragma once
// The SEG-Y importer (factory "IMPORT_SEGY", display name "Import SEG-Y"): a SEG-Y file as a volume with the
// dimensions "Time", "Crossline" and "Inline" ("Time" and "Crossline" for a single-inline 2D line) and one
// channel "Amplitude". Its outputs, written back into the parameters, are its persistent state: a stored
// import reopens without scanning the file.
//
// Parameter operations report errors in the "ErrorString" output; brick production reports through the
// context's status at level 2 ("Couldn't open file", "Read error", and "Data block does not match the chunk"
// for a request the data block cannot hold as asked).

#include "../OzmQBXImportFrame.h"
#include "SegyPluginState.h"

#include <cstdint>

class ImportSEGYPlugin final : public OzmQBXImport::ImportPluginBase
{
public:
  static constexpr int32_t c_nParameterRowCount = 31;
  static const Ozm::KavraLib::PluginParameterDescriptor c_aParameterTable[c_nParameterRowCount + 1];
  static Ozm::KavraLib::PluginFactory &GetFactory();

  explicit ImportSEGYPlugin(void *pContextArg) : ImportPluginBase(pContextArg) {}

  bool CopyInputBlock(Ozm::KavraLib::ProxyBLOB *pTarget, const char *szCategory, const char *szName,
                      const Ozm::KavraLib::ProxyBLOB *pSource) override;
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

  OzmSegy::SegyPluginState oState;

private:
  void ReadParameterValues(Ozm::KavraLib::AccessQBXPluginParameterInterface *pAccess);
  void UpdateState(Ozm::KavraLib::AccessQBXPluginParameterInterface *pAccess);
  void PublishOutputs(Ozm::KavraLib::AccessQBXPluginParameterInterface *pAccess);
  void PublishSurveyMetadata(Ozm::KavraLib::AccessQBXPluginParameterInterface *pAccess);
  void Produce(Ozm::KavraLib::VolumeDataCacheItem *pItem, PluginContext *pContext);
};
