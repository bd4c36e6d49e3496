#include "0_BasicTypes/OzmQBX/OzmAccessQBXPluginParameterInterface.h"

#include "0_BasicTypes/OzmQBX/OzmQBX.h"
#include "0_BasicTypes/OzmQBXMetadata.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"

using namespace Ozm::KavraLib;

namespace {

OzmQBX_c *InputQBX(OzmQBX_c *pQBX, int32_t i)
{
  const int64_t *pID = i >= 0 && i < OZMQBX_MAX_INPUTS ? pQBX->cInputBlock.GetInputQBXReference(i) : nullptr;
  return pID && *pID != -1 ? dynamic_cast<OzmQBX_c *>(OzmObj_GetOzmObjByID(*pID)) : nullptr;
}

} // namespace

OzmAccessQBXPluginParameterInterface_c::OzmAccessQBXPluginParameterInterface_c(OzmQBX_c *pQBX)
    : OzmAccessPluginParameterInterface_tc(pQBX->GetPluginParameterList(), &pQBX->cInputBlock.cInputs),
      m_pQBX(pQBX)
{}

bool OzmAccessQBXPluginParameterInterface_c::Changed(bool isChanged)
{
  if (isChanged) m_pQBX->MarkMetadataChanged();
  return isChanged;
}

bool OzmAccessQBXPluginParameterInterface_c::Vector(int32_t eKind, const char *szCategory, const char *szName,
                                                    const void *pValues)
{
  if (!pValues) return false;
  return Changed(
      OzmQBXMetadata_c::SetMetadataVector(&m_pQBX->lpcQBXMetadataList, eKind, szCategory, szName, pValues));
}

bool OzmAccessQBXPluginParameterInterface_c::SetMetadataInt(const char *szCategory, const char *szName,
                                                            int32_t n)
{
  return Changed(OzmQBXMetadata_c::SetMetadataInt(&m_pQBX->lpcQBXMetadataList, szCategory, szName, n));
}
bool OzmAccessQBXPluginParameterInterface_c::SetMetadataIntVector2(const char *c, const char *n,
                                                                   const int32_t *p)
{
  return Vector(1, c, n, p);
}
bool OzmAccessQBXPluginParameterInterface_c::SetMetadataIntVector3(const char *c, const char *n,
                                                                   const int32_t *p)
{
  return Vector(2, c, n, p);
}
bool OzmAccessQBXPluginParameterInterface_c::SetMetadataIntVector4(const char *c, const char *n,
                                                                   const int32_t *p)
{
  return Vector(3, c, n, p);
}
bool OzmAccessQBXPluginParameterInterface_c::SetMetadataFloat(const char *szCategory, const char *szName,
                                                              float r)
{
  return Changed(OzmQBXMetadata_c::SetMetadataFloat(&m_pQBX->lpcQBXMetadataList, szCategory, szName, r));
}
bool OzmAccessQBXPluginParameterInterface_c::SetMetadataFloatVector2(const char *c, const char *n,
                                                                     const float *p)
{
  return Vector(5, c, n, p);
}
bool OzmAccessQBXPluginParameterInterface_c::SetMetadataFloatVector3(const char *c, const char *n,
                                                                     const float *p)
{
  return Vector(6, c, n, p);
}
bool OzmAccessQBXPluginParameterInterface_c::SetMetadataFloatVector4(const char *c, const char *n,
                                                                     const float *p)
{
  return Vector(7, c, n, p);
}
bool OzmAccessQBXPluginParameterInterface_c::SetMetadataDouble(const char *szCategory, const char *szName,
                                                               double r)
{
  return Changed(OzmQBXMetadata_c::SetMetadataDouble(&m_pQBX->lpcQBXMetadataList, szCategory, szName, r));
}
bool OzmAccessQBXPluginParameterInterface_c::SetMetadataDoubleVector2(const char *c, const char *n,
                                                                      const double *p)
{
  return Vector(9, c, n, p);
}
bool OzmAccessQBXPluginParameterInterface_c::SetMetadataDoubleVector3(const char *c, const char *n,
                                                                      const double *p)
{
  return Vector(10, c, n, p);
}
bool OzmAccessQBXPluginParameterInterface_c::SetMetadataDoubleVector4(const char *c, const char *n,
                                                                      const double *p)
{
  return Vector(11, c, n, p);
}
bool OzmAccessQBXPluginParameterInterface_c::SetMetadataString(const char *szCategory, const char *szName,
                                                               const char *szValue)
{
  return Changed(
      OzmQBXMetadata_c::SetMetadataString(&m_pQBX->lpcQBXMetadataList, szCategory, szName, szValue));
}
bool OzmAccessQBXPluginParameterInterface_c::SetMetadataBLOB(const char *szCategory, const char *szName,
                                                             const ProxyBLOB *pValue)
{
  if (!pValue) return false;
  const OzmBLOB_c cCopy("OzmAccessQBXPluginParameterInterface_c::SetMetadataBLOB", pValue->GetBuffer(),
                        pValue->GetAllocatedSize());
  return Changed(OzmQBXMetadata_c::SetMetadataBLOB(&m_pQBX->lpcQBXMetadataList, szCategory, szName, &cCopy));
}
bool OzmAccessQBXPluginParameterInterface_c::CopyMetadata(const char *szCategory,
                                                          VolumeDataLayout *pInputLayout)
{
  for (int32_t i = 0; pInputLayout && i < OZMQBX_MAX_INPUTS; ++i) {
    OzmQBX_c *pInput = InputQBX(m_pQBX, i);
    if (pInput && pInput->GetLayout() && pInput->GetLayout()->GetAccess() == pInputLayout)
      return Changed(OzmQBXMetadata_c::CopyMetadata(&m_pQBX->lpcQBXMetadataList,
                                                    &pInput->GetLayout()->GetMetadataList(), szCategory));
  }
  return false;
}
bool OzmAccessQBXPluginParameterInterface_c::RemoveMetadataCategory(const char *szCategory)
{
  return Changed(OzmQBXMetadata_c::RemoveMetadata(&m_pQBX->lpcQBXMetadataList, szCategory, nullptr));
}
bool OzmAccessQBXPluginParameterInterface_c::RemoveMetadata(const char *szCategory, const char *szName)
{
  return Changed(OzmQBXMetadata_c::RemoveMetadata(&m_pQBX->lpcQBXMetadataList, szCategory, szName));
}
VolumeDataLayout *OzmAccessQBXPluginParameterInterface_c::GetInputVolumeDataLayout(int32_t nInput)
{
  OzmQBX_c *pInput = InputQBX(m_pQBX, nInput);
  return pInput && pInput->GetLayout() ? pInput->GetLayout()->GetAccess() : nullptr;
}
AxisDescriptor OzmAccessQBXPluginParameterInterface_c::GetCommonInputAxis(const char *szName,
                                                                          const char *szUnit)
{
  return m_pQBX->GetAxisDescriptorFromInputs(szName, szUnit);
}
ChannelDescriptor OzmAccessQBXPluginParameterInterface_c::GetInputChannelDescriptor(int32_t nInput)
{
  VolumeDataLayout *pLayout = GetInputVolumeDataLayout(nInput);
  if (pLayout && pLayout->GetChannelCount() > 0) return pLayout->GetChannelDescriptor(0);
  ChannelDescriptor o{};
  o.eFormat = -1, o.nComponents = 1, o.nMappedValueCount = 1;
  return o;
}
