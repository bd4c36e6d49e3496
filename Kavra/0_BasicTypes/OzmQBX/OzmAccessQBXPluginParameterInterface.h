#pragma once
// The access interface a volume data store hands its plug-in for one call: the common parameter operations
// over the store's parameter list, the store's metadata (a change marks the metadata for the layout), and
// the layouts, common axes and channels of the store's volume inputs.

#include "0_BasicTypes/OzmAccessPluginParameterInterface.h"
#include "5_ProxyInterface/OzmPluginParameterInterfaces.h"

class OzmQBX_c;

class OzmAccessQBXPluginParameterInterface_c final
    : public OzmAccessPluginParameterInterface_tc<Ozm::KavraLib::AccessQBXPluginParameterInterface>
{
public:
  explicit OzmAccessQBXPluginParameterInterface_c(OzmQBX_c *pQBX);

  bool SetMetadataInt(const char *szCategory, const char *szName, int32_t nValue) override;
  bool SetMetadataIntVector2(const char *szCategory, const char *szName, const int32_t *pnValue) override;
  bool SetMetadataIntVector3(const char *szCategory, const char *szName, const int32_t *pnValue) override;
  bool SetMetadataIntVector4(const char *szCategory, const char *szName, const int32_t *pnValue) override;
  bool SetMetadataFloat(const char *szCategory, const char *szName, float rValue) override;
  bool SetMetadataFloatVector2(const char *szCategory, const char *szName, const float *prValue) override;
  bool SetMetadataFloatVector3(const char *szCategory, const char *szName, const float *prValue) override;
  bool SetMetadataFloatVector4(const char *szCategory, const char *szName, const float *prValue) override;
  bool SetMetadataDouble(const char *szCategory, const char *szName, double rValue) override;
  bool SetMetadataDoubleVector2(const char *szCategory, const char *szName, const double *prValue) override;
  bool SetMetadataDoubleVector3(const char *szCategory, const char *szName, const double *prValue) override;
  bool SetMetadataDoubleVector4(const char *szCategory, const char *szName, const double *prValue) override;
  bool SetMetadataString(const char *szCategory, const char *szName, const char *szValue) override;
  bool SetMetadataBLOB(const char *szCategory, const char *szName,
                       const Ozm::KavraLib::ProxyBLOB *pValue) override;
  bool CopyMetadata(const char *szCategory, Ozm::KavraLib::VolumeDataLayout *pInputLayout) override;
  bool RemoveMetadataCategory(const char *szCategory) override;
  bool RemoveMetadata(const char *szCategory, const char *szName) override;
  Ozm::KavraLib::VolumeDataLayout *GetInputVolumeDataLayout(int32_t nInput) override;
  Ozm::KavraLib::AxisDescriptor GetCommonInputAxis(const char *szName, const char *szUnit) override;
  Ozm::KavraLib::ChannelDescriptor GetInputChannelDescriptor(int32_t nInput) override;

private:
  bool Vector(int32_t eKind, const char *szCategory, const char *szName, const void *pValues);
  bool Changed(bool isChanged);

  OzmQBX_c *m_pQBX;
};
