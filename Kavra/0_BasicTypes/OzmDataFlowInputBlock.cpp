#include "0_BasicTypes/OzmDataFlowInputBlock.h"

namespace {

int32_t ClampCount(int32_t nCount)
{
  if (nCount < 0) return 0;
  return nCount < OZMDATAFLOW_MAX_INPUTS ? nCount : OZMDATAFLOW_MAX_INPUTS;
}

void Unset(int64_t *pIDs)
{
  for (int32_t i = 0; i < OZMDATAFLOW_MAX_INPUTS; ++i)
    pIDs[i] = -1;
}

bool Push(const int64_t *pReferences, int64_t *pConnected, int32_t nCount, bool isForce)
{
  bool isChanged = false;
  for (int32_t i = 0; i < nCount; ++i)
    if (isForce || pConnected[i] != pReferences[i]) {
      isChanged = isChanged || pConnected[i] != pReferences[i];
      pConnected[i] = pReferences[i];
    }
  return isChanged;
}

} // namespace

OzmDataFlowInputs_c::OzmDataFlowInputs_c()
{
  Unset(aoInputShape);
  Unset(aoInputProperty);
  Unset(aoConnectedShape);
  Unset(aoConnectedProperty);
}

void OzmDataFlowInputs_c::Initialize(OzmObj_c *pNewOwner, const OzmInputShapeDescriptorList_t &rShapes,
                                     const OzmInputPropertyDescriptorList_t &rProperties)
{
  pOwner = pNewOwner;
  nShapeInputCount = ClampCount(rShapes.GetCount());
  nPropertyInputCount = ClampCount(rProperties.GetCount());
  Unset(aoInputShape);
  Unset(aoInputProperty);
  Unset(aoConnectedShape);
  Unset(aoConnectedProperty);
}

bool OzmDataFlowInputs_c::UpdateConnections(bool isForce)
{
  const bool isShapeChanged = Push(aoInputShape, aoConnectedShape, nShapeInputCount, isForce);
  const bool isPropertyChanged = Push(aoInputProperty, aoConnectedProperty, nPropertyInputCount, isForce);
  return isShapeChanged || isPropertyChanged;
}

int64_t OzmDataFlowInputs_c::GetConnectedShape(int32_t nIndex) const
{
  return nIndex >= 0 && nIndex < nShapeInputCount ? aoConnectedShape[nIndex] : -1;
}

int64_t OzmDataFlowInputs_c::GetConnectedProperty(int32_t nIndex) const
{
  return nIndex >= 0 && nIndex < nPropertyInputCount ? aoConnectedProperty[nIndex] : -1;
}

OzmDataFlowInputBlock_c::OzmDataFlowInputBlock_c()
{
  Unset(aoInputQBX);
}

void OzmDataFlowInputBlock_c::Initialize(OzmObj_c *pOwner, const OzmInputDescriptors_c &rDescriptors)
{
  SetInputQBXCount(rDescriptors.IsQBXDerivedMode() ? 0 : rDescriptors.lcInputQBXDescriptors.GetCount());
  cInputs.Initialize(pOwner, rDescriptors.lcInputShapeDescriptors, rDescriptors.lcInputPropertyDescriptors);
}

void OzmDataFlowInputBlock_c::SetInputQBXCount(int32_t nCount)
{
  nInputQBXCount = ClampCount(nCount);
}

int64_t *OzmDataFlowInputBlock_c::GetInputQBXReference(int32_t nIndex)
{
  return nIndex >= 0 && nIndex < OZMDATAFLOW_MAX_INPUTS ? &aoInputQBX[nIndex] : nullptr;
}
