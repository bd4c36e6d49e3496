#pragma once
// The level-of-detail request factory of a volume with a level-of-detail plug-in: for a coarse chunk the
// level-1 cache must produce, it lists the finer chunks the plug-in reads and makes the request that runs
// the plug-in instance of the processing unit. The factory lives in the volume's layout; the instances and
// the table of source layers belong to the volume, which drops the factory before it releases them.

#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheStandIn.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayer.h"

#include <cstdint>
#include <memory>

namespace Ozm::KavraLib {
class QBXLODPlugin;
}
class OzmQBX_c;
class OzmVolumeDataLayout_c;

// Runs the level-of-detail plug-in instance of one processing unit.
class OzmPluginLODGenerationRequest_c : public OzmVolumeDataRequest_c
{
public:
  explicit OzmPluginLODGenerationRequest_c(Ozm::KavraLib::QBXLODPlugin *pPlugin) : pInstance(pPlugin) {}
  Ozm::KavraLib::QBXLODPlugin *pInstance;
};

class OzmVolumeDataLODRequestFactory_c : public OzmVolumeDataRequestFactory_c
{
public:
  // Takes the volume's layout and source table, and the volume's instance of every processing unit it
  // produces on (made now when missing); a sealed volume gives none.
  explicit OzmVolumeDataLODRequestFactory_c(OzmQBX_c *pStore);

  // The request for the coarse chunk rWrite[0]: the chunks of its source layer (in the write chunk's
  // channel) that cover its region are appended to rRead. Null, with nothing appended, when the write
  // list is empty, the unit is not 0 to 7, or the layer has no source layer.
  std::unique_ptr<OzmVolumeDataRequest_c> CreateRequest(const OzmVolumeDataChunkList_t &rWrite,
                                                        OzmVolumeDataChunkList_t &rRead, int32_t nUnit);

  OzmVolumeDataLayout_c *pLayout;
  Ozm::KavraLib::QBXLODPlugin *apInstance[8] = {};
  const int32_t *pnSourceLayer; // by layer index, -1 for none
};
