#include "0_BasicTypes/OzmQBX/OzmVolumeDataLODRequestFactory.h"

#include "0_BasicTypes/OzmQBX/OzmQBX.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunk.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"

OzmVolumeDataLODRequestFactory_c::OzmVolumeDataLODRequestFactory_c(OzmQBX_c *pStore)
    : pLayout(pStore->GetLayout()), pnSourceLayer(pStore->GetLODSourceTable())
{
  // A unit whose instance comes from a replaced plug-in factory releases every instance: the second pass
  // takes the instances that stand afterwards.
  for (int32_t i = 0; i < 8; ++i)
    pStore->GetLODPluginInstance(i);
  for (int32_t i = 0; i < 8; ++i)
    apInstance[i] = pStore->GetLODPluginInstance(i);
}

std::unique_ptr<OzmVolumeDataRequest_c>
OzmVolumeDataLODRequestFactory_c::CreateRequest(const OzmVolumeDataChunkList_t &rWrite,
                                                OzmVolumeDataChunkList_t &rRead, int32_t nUnit)
{
  if (rWrite.GetCount() == 0 || nUnit < 0 || nUnit >= 8 || !pLayout) return nullptr;
  const OzmVolumeDataChunk_c &rCoarse = rWrite[0];
  auto *pLayer = const_cast<OzmVolumeDataLayer_c *>(rCoarse.GetLayer());
  if (!pLayer) return nullptr;
  OzmVolumeDataLayer_c *pKey = pLayer->GetRemapSourceLayer() ? pLayer->GetRemapSourceLayer() : pLayer;
  const int32_t nIndex = pKey->GetIndex();
  if (nIndex < 0 || nIndex >= OzmVolumeDataLayout_c::c_nMaxLayers) return nullptr;
  OzmVolumeDataLayer_c *pSource = pLayout->GetLayer(pnSourceLayer[nIndex]);
  while (pSource && pSource->GetChannel() != pLayer->GetChannel())
    pSource = pSource->GetNext();
  if (!pSource) return nullptr;
  int32_t anMin[6], anMax[6];
  rCoarse.GetMinMax(anMin, anMax);
  pSource->GetChunksInRegion(anMin, anMax, &rRead, true);
  return std::make_unique<OzmPluginLODGenerationRequest_c>(apInstance[nUnit]);
}
