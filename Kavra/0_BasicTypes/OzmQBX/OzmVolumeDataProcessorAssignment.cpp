#include "0_BasicTypes/OzmQBX/OzmVolumeDataProcessorAssignment.h"

#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunk.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayer.h"
#include "2_Misc/OzmDebug.h"

namespace {
const char *const c_szSource = "0_BasicTypes/OzmQBX/OzmVolumeDataCache";
}

OzmDefaultProcessorAssignment_c::OzmDefaultProcessorAssignment_c(uint64_t uMask)
{
  for (int32_t i = 0; i < 8; ++i)
    if (uMask & (1ull << i)) anUnits[nUnitCount++] = i;
  if (nUnitCount == 0)
    OZM_ERROR(c_szSource, "A processor assignment needs at least one enabled processing unit");
}

int32_t OzmDefaultProcessorAssignment_c::GetProcessingUnit(const OzmVolumeDataChunk_c &rChunk) const
{
  int64_t c = rChunk.nChunkIndex;
  const OzmVolumeDataLayer_c *pLayer = rChunk.pLayer;
  OzmVolumeDataLayer_c *pS =
      pLayer->GetPrimary() ? pLayer->GetPrimary() : const_cast<OzmVolumeDataLayer_c *>(pLayer);
  if (const OzmVolumeDataChannelMapping_c *pMapping = pLayer->GetChannelMapping())
    c = pMapping->GetFirstPrimaryChunkIndex(pS, c);
  const OzmVolumeDataLayer_c *pR = pS->GetRemapSourceLayer();
  int64_t d;
  if (!pR || pR == pS) {
    d = rChunk.nChunkIndex;
  } else {
    // The chunk's cell in a grid as coarse as the larger chunks of the layer and its remap source.
    int32_t anN[6], anQ[6], anP[6];
    pS->ChunkIndexToPosition(c, anP);
    for (int32_t k = 0; k < 6; ++k) {
      const int32_t b = pS->anBrickSize[k] > pR->anBrickSize[k] ? pS->anBrickSize[k] : pR->anBrickSize[k];
      anN[k] = (pS->anDimensionSize[k] + b - 1) / b;
      anQ[k] = anP[k] * anN[k] / pS->anChunkCount[k];
    }
    d = anQ[5];
    for (int32_t k = 4; k >= 0; --k)
      d = anQ[k] + (int64_t)anN[k] * d;
  }
  int64_t i = d % nUnitCount;
  if (i < 0) i += nUnitCount;
  return anUnits[i];
}
