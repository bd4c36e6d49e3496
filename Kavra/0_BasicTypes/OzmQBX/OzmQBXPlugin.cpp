// The plug-in instances of a volume data store: the main instance that reports dimensions, channels and
// axes, one instance per processing unit that produces bricks on the cache threads, the plug-in's
// parameters as engine objects, and the access interface handed to the plug-in for each call.
//
// A plug-in library is outside input: a report that breaks the descriptor contract is refused with a
// logged error and an error message of the volume, and nothing of it is applied.
#include "0_BasicTypes/OzmDataBlock/OzmDataBlockFactory.h"
#include "0_BasicTypes/OzmPlugin.h"
#include "0_BasicTypes/OzmPluginParameter.h"
#include "0_BasicTypes/OzmQBX/OzmAccessQBXPluginParameterInterface.h"
#include "0_BasicTypes/OzmQBX/OzmQBX.h"
#include "0_BasicTypes/OzmQBX/OzmQBXEvents.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunk.h"
#include "0_BasicTypes/OzmQBXMetadata.h"
#include "0_BasicTypes/OzmQBXMetadataLookup.h"
#include "2_Misc/OzmLog.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "5_ProxyInterface/OzmDataFlowPluginInterfaces.h"
#include "5_ProxyInterface/OzmLODPluginInterfaces.h"

#include <cmath>
#include <cstdio>
#include <cstring>

using namespace Ozm::KavraLib;

namespace {

OzmQBX_c *InputQBX(OzmDataFlowInputBlock_c &rBlock, int32_t i)
{
  const int64_t *pID = rBlock.GetInputQBXReference(i);
  return pID && *pID != -1 ? dynamic_cast<OzmQBX_c *>(OzmObj_GetOzmObjByID(*pID)) : nullptr;
}

int32_t ComponentsEnum(int32_t nComponents)
{
  return nComponents == 4 ? 2 : nComponents == 2 ? 1 : 0;
}

// The reason a channel report is refused, or null.
const char *CheckChannel(const ChannelDescriptor &r, int32_t j)
{
  const bool isNotRenderable = (r.uFlags & ChannelDescriptor::FLAG_NOT_RENDERABLE) != 0;
  if (j == 0 && isNotRenderable) return "The primary channel must be renderable";
  if (j == 0 && r.eMapping != 0) return "The primary channel must be direct mapped";
  if (j != 0 && r.eMapping != 0 && !isNotRenderable)
    return "A channel which is not direct mapped must be flagged as NOT_RENDERABLE";
  if (!r.szName) return "Channel Descriptor has not been been initialized";
  if (r.eFormat < OZMVOXELFORMAT_1BIT || r.eFormat > OZMVOXELFORMAT_U64) return "Unknown voxel format";
  if (r.nComponents != 1 && r.nComponents != 2 && r.nComponents != 4) return "Unknown components";
  if (r.eFormat == OZMVOXELFORMAT_1BIT && r.isUseNoValue) return "1-bit channels cannot use no value";
  if (r.eMapping == 0 && r.nMappedValueCount != 1) return "Direct mapped channels must have 1 mapped value";
  if (r.eMapping != 0 && r.eMapping != 1) return "Unknown channel mapping";
  if (r.eMapping == 1 && r.nMappedValueCount < 1) return "Trace mapped channels must have a mapped value";
  return nullptr;
}

} // namespace

// --- Instances
// ----------------------------------------------------------------------------------------------

QBXPlugin *OzmQBX_c::GetPluginInstance(int32_t nUnit)
{
  if (isSealed || nUnit < 0 || nUnit > 8) return nullptr;
  if (m_apPlugin[nUnit]) return m_apPlugin[nUnit];
  if (nUnit != 8 && eMultiThreadingMode != eOzmQBXMultithreadingModeForceMultithreadingAlways &&
      !(m_uProcessingUnitMask >> nUnit & 1))
    return nullptr;
  PluginFactory *pFactory = GetPluginFactory();
  if (!pFactory) return nullptr;
  if (m_pPluginFactory && m_pPluginFactory != pFactory) ReleasePluginInstances();
  m_pPluginFactory = pFactory;
  auto *pInstance =
      static_cast<QBXPlugin *>(pFactory->CreatePlugin(OzmDataBlockFactory_c::GetInstance(nUnit)));
  if (!pInstance) return nullptr;
  {
    const std::lock_guard<std::mutex> oLock(m_aoPluginMutex[nUnit]);
    m_apPlugin[nUnit] = pInstance;
  }
  OzmAccessQBXPluginParameterInterface_c oAccess(this);
  pInstance->ReadParameters(&oAccess);
  return pInstance;
}

QBXLODPlugin *OzmQBX_c::GetLODPluginInstance(int32_t nUnit)
{
  if (isSealed || nUnit < 0 || nUnit > 8) return nullptr;
  if (m_apLODPlugin[nUnit]) return m_apLODPlugin[nUnit];
  if (nUnit != 8 && eMultiThreadingMode != eOzmQBXMultithreadingModeForceMultithreadingAlways &&
      !(m_uProcessingUnitMask >> nUnit & 1))
    return nullptr;
  PluginFactory *pFactory = OzmPlugin_GetFactory(oQBXLODPlugin);
  if (!pFactory || !pFactory->szKind || strcmp(pFactory->szKind, "QBXLODPlugin") != 0) return nullptr;
  if (m_pLODPluginFactory && m_pLODPluginFactory != pFactory) ReleasePluginInstances();
  m_pLODPluginFactory = pFactory;
  auto *pInstance =
      static_cast<QBXLODPlugin *>(pFactory->CreatePlugin(OzmDataBlockFactory_c::GetInstance(nUnit)));
  if (!pInstance) return nullptr;
  const std::lock_guard<std::mutex> oLock(m_aoPluginMutex[nUnit]);
  m_apLODPlugin[nUnit] = pInstance;
  return pInstance;
}

void OzmQBX_c::ReleasePluginInstances()
{
  // The instance being queried is the main one (or a unit's): none may go while its descriptors are read.
  if (m_isPluginQueryGuard && (m_apPlugin[8] || m_apPlugin[0])) {
    OzmLog_c::Message(
        2, "Kavra",
        "Re-entrant method calls on QBX is impossible because the plugin instance being queried "
        "is getting deleted\n");
    return;
  }
  // The layout's level-of-detail factory points at the instances: it goes first.
  if (m_isLODFactoryInstalled && m_pLayout)
    m_pLayout->SetRequestFactories(CreateRequestFactory(), nullptr, nullptr);
  m_isLODFactoryInstalled = 0;
  for (int32_t i = 0; i < 9; ++i) {
    QBXPlugin *p;
    {
      // A cache thread producing with this unit finishes first.
      const std::lock_guard<std::mutex> oLock(m_aoPluginMutex[i]);
      p = m_apPlugin[i];
      m_apPlugin[i] = nullptr;
    }
    if (p && m_pPluginFactory) m_pPluginFactory->DestroyPlugin(p);
    QBXLODPlugin *pLOD;
    {
      const std::lock_guard<std::mutex> oLock(m_aoPluginMutex[i]);
      pLOD = m_apLODPlugin[i];
      m_apLODPlugin[i] = nullptr;
    }
    if (pLOD && m_pLODPluginFactory) m_pLODPluginFactory->DestroyPlugin(pLOD);
  }
  m_pPluginFactory = nullptr;
  m_pLODPluginFactory = nullptr;
}

bool OzmQBX_c::ProduceBrick(int32_t nUnit, VolumeDataCacheItem *const *ppItems, int32_t nItemCount,
                            void *pPluginContext)
{
  if (nUnit < 0 || nUnit > 8) return false;
  const std::lock_guard<std::mutex> oLock(m_aoPluginMutex[nUnit]);
  QBXPlugin *p = m_apPlugin[nUnit];
  if (!p) return false;
  p->ProduceBrick(ppItems, nItemCount, static_cast<QBXPlugin::PluginContext *>(pPluginContext));
  return true;
}

void OzmQBX_c::NotifyPluginDataInvalidated(QBXPlugin *pInstance)
{
  OzmAccessQBXPluginParameterInterface_c oAccess(this);
  const std::lock_guard<std::mutex> oLock(m_aoPluginMutex[8]);
  pInstance->OnDataInvalidated(&oAccess);
}

// --- Descriptors
// --------------------------------------------------------------------------------------------

bool OzmQBX_c::ApplyPluginDescriptors(QBXPlugin *pInstance)
{
  if (!pInstance) return true;
  const uint8_t isPreviousGuard = m_isPluginQueryGuard;
  m_isPluginQueryGuard = 1;
  OzmAccessQBXPluginParameterInterface_c oAccess(this);
  const int32_t d = pInstance->GetDimensionality(&oAccess);
  const int32_t c = pInstance->GetChannelCount(&oAccess);

  // Every report is read and checked before anything is applied.
  const char *szBreach = nullptr;
  if (d < 0 || d > 6)
    szBreach = "Dimensionality must be 0 to 6";
  else if (c < 0 || c > OzmVolumeDataLayout_c::c_nMaxLayers)
    szBreach = "Channel count out of range";
  std::unique_ptr<ChannelDescriptor[]> pChannels(new ChannelDescriptor[d && c && !szBreach ? c : 1]());
  AxisDescriptor aAxes[6] = {};
  if (!szBreach && d && c)
    for (int32_t j = 0; j < c && !szBreach; ++j) {
      pInstance->GetChannelDescriptor(&pChannels[j], &oAccess, j);
      szBreach = CheckChannel(pChannels[j], j);
    }
  for (int32_t i = 0; !szBreach && i < d; ++i) {
    pInstance->GetAxisDescriptor(&aAxes[i], i, &oAccess);
    if (!aAxes[i].szName)
      szBreach = "Axis Descriptor has not been initialized";
    else if (aAxes[i].nSampleCount < 1)
      szBreach = "Axis Descriptor has no samples";
  }
  const int32_t f = szBreach ? -1 : pInstance->GetFullResolutionDimension();
  if (!szBreach && (f < -1 || f > 5)) szBreach = "Full resolution dimension must be a valid dimension or -1";
  m_isPluginQueryGuard = isPreviousGuard;
  if (szBreach) {
    OzmLog_c::Message(2, "Kavra", "Plugin %s: %s; its descriptors are refused\n",
                      m_pPluginFactory && m_pPluginFactory->szInternalName ? m_pPluginFactory->szInternalName
                                                                           : "",
                      szBreach);
    AddError(szBreach);
    return false;
  }

  m_nPluginChannelCount = c;
  const int32_t eDimensions = d && c ? d : 0;
  SetInt32SubObjWithNotify(GetOzmSubObjTypeFromPtr(&cVCL.eDimensions), &cVCL.eDimensions, eDimensions, false,
                           false);
  if (d && c) {
    const ChannelDescriptor &r0 = pChannels[0];
    cVCL.SetSystemValueRange({r0.rValueRangeMin, r0.rValueRangeMax});
    cVCL.eVoxelFormat = r0.eFormat;
    cVCL.eVoxelComponents = ComponentsEnum(r0.nComponents);
    cVCL.SetSystemValueName(r0.szName);
    cVCL.SetSystemValueUnit(r0.szUnit ? r0.szUnit : "");
    cVCL.isDiscreteData = (r0.uFlags & ChannelDescriptor::FLAG_DISCRETE) || r0.eFormat == OZMVOXELFORMAT_1BIT;
    cVCL.SetSystemUseNoValue(r0.isUseNoValue);
    cVCL.SetSystemNoValue(r0.rNoValue);
    OzmVolumeDataChannelDescriptorList_t &rList = cVCL.lcVolumeDataChannelDescriptor;
    for (int32_t j = 1; j < c; ++j) {
      const ChannelDescriptor &r = pChannels[j];
      OzmVolumeDataChannelDescriptor_c o;
      o.eFormat = r.eFormat;
      o.eComponents = ComponentsEnum(r.nComponents);
      o.cName.Assign(r.szName);
      o.cSystemName.Assign(r.szName);
      o.cUnit.Assign(r.szUnit);
      o.cSystemUnit.Assign(r.szUnit);
      o.cValueRange = o.cSystemValueRange = {r.rValueRangeMin, r.rValueRangeMax};
      const bool isBit = r.eFormat == OZMVOXELFORMAT_1BIT;
      o.isDiscrete = (r.uFlags & ChannelDescriptor::FLAG_DISCRETE) || isBit;
      o.isRenderable = !(r.uFlags & ChannelDescriptor::FLAG_NOT_RENDERABLE);
      o.isAllowLossyCompression =
          !(r.uFlags & (ChannelDescriptor::FLAG_DISCRETE | ChannelDescriptor::FLAG_NO_LOSSY_COMPRESSION)) &&
          !isBit;
      o.oChannelMapping = r.eMapping == 1 ? OzmTraceVolumeDataChannelMapping_c::c_nIdentifier
                                          : OzmVolumeDataChannelDescriptor_c::c_nNoChannelMapping;
      o.nMappedValues = r.nMappedValueCount;
      o.isUseNoValue = o.isSystemUseNoValue = r.isUseNoValue;
      o.rNoValue = o.rSystemNoValue = r.rNoValue;
      if (j - 1 < rList.GetCount())
        rList[j - 1].UpdateFrom(o, false);
      else
        *rList.AddNew() = o;
    }
    while (rList.GetCount() > c - 1)
      rList.RemoveRange(rList.GetCount() - 1, 1);
  }
  for (int32_t i = 0; i < d; ++i) {
    OzmDimension o;
    o.SetDefaults(i);
    o.cName.Assign(aAxes[i].szName);
    o.cSystemName.Assign(aAxes[i].szName);
    o.cUnit.Assign(aAxes[i].szUnit);
    o.cSystemUnit.Assign(aAxes[i].szUnit);
    o.nSize = aAxes[i].nSampleCount;
    o.cCoordinate = o.cSystemCoordinate = {aAxes[i].rCoordinateMin, aAxes[i].rCoordinateMax};
    o.nCubeCount = 0;
    cVCL.MergeDimension(i, o, false);
  }
  cVCL.iFullResolutionDimension = f;
  cVCL.isForceFullResolutionDimension = f != -1;
  cVCL.Validate();
  return true;
}

void OzmQBX_c::CreatePluginParameters(PluginFactory *pFactory)
{
  OzmPluginParameter_CreateAllFromFactory(pFactory, GetPluginParameterList());
}

bool OzmQBX_c::ApplyPluginParameters()
{
  QBXPlugin *pMain = m_apPlugin[8];
  if (!pMain) return false;
  OzmAccessQBXPluginParameterInterface_c oAccess(this);
  int32_t eResult;
  int32_t anMin[6] = {}, anMax[6] = {1, 1, 1, 1, 1, 1};
  {
    const std::lock_guard<std::mutex> oLock(m_aoPluginMutex[8]);
    eResult = pMain->Update(&oAccess);
    if (eResult == 2) pMain->GetChangedRegion(anMin, anMax);
  }
  const uint64_t uZero = 0;
  if (eResult == 1)
    InvalidateData(&uZero, false);
  else if (eResult == 2)
    InvalidateRegion(anMin, anMax, &uZero);
  for (int32_t i = 0; i < 8; ++i) {
    // The unit's brick production is excluded while its instance takes the new parameters.
    const std::lock_guard<std::mutex> oLock(m_aoPluginMutex[i]);
    if (m_apPlugin[i]) m_apPlugin[i]->Update(&oAccess);
  }
  return false;
}

// --- Inputs -----------------------------------------------------------------------------------------------

bool OzmQBX_c::ValidateInputs()
{
  for (int32_t i = 0; i < OZMQBX_MAX_INPUTS; ++i) {
    OzmQBX_c *pInput = InputQBX(cInputBlock, i);
    OzmVolumeDataLayout_c *pLayout = pInput ? pInput->GetLayout() : nullptr;
    for (int32_t k = 0; k < alcInputChannelDescriptor[i].GetCount(); ++k) {
      const OzmInputChannelDescriptor_c &r = alcInputChannelDescriptor[i][k];
      if (r.isOptional) continue;
      if (!pLayout) return false;
      const char *szName = r.cName.IsEmpty() ? cInputBlock.acInputQBXDefaultChannel[i].GetNonNullBuffer()
                                             : r.cName.GetNonNullBuffer();
      const char *szSelf = cName.GetNonNullBuffer();
      if (*szName && !pLayout->IsChannelAvailable(szName)) {
        OzmLog_c::Message(2, "Kavra", "The input%dQBX of QBX %s does not contain the required channel %s.\n",
                          i, szSelf, szName);
        return false;
      }
      const int32_t nChannel = pLayout->GetChannelIndex(szName);
      const int32_t nComponents = r.eComponents == 2 ? 4 : r.eComponents == 1 ? 2 : 1;
      if (nComponents != pLayout->GetChannelComponentCount(nChannel)) {
        OzmLog_c::Message(
            2, "Kavra",
            "The input%dQBX of QBX %s does not have the expected number of components for channel %s.\n", i,
            szSelf, szName);
        return false;
      }
      if (pLayout->GetChannel(nChannel).oChannelMapping != r.oChannelMapping) {
        OzmLog_c::Message(2, "Kavra",
                          "The input%dQBX of QBX %s does not have the expected mapping for channel %s.\n", i,
                          szSelf, szName);
        return false;
      }
      if (r.isForwarded && !CanForwardChannel(pLayout, nChannel)) {
        OzmLog_c::Message(2, "Kavra", "QBX %s cannot forward channel %s from input%dQBX.\n", szSelf, szName,
                          i);
        return false;
      }
    }
  }
  return true;
}

bool OzmQBX_c::AddInputChannelFromPlugin(OzmQBXChannelList *pList, const OzmPluginInputChannelDescriptor_s &r,
                                         int32_t nPluginChannel)
{
  const char *szBreach = nullptr;
  if (r.nInput < 0 || r.nInput >= OZMQBX_MAX_INPUTS)
    szBreach = "Input index out of range";
  else if (r.eMapping != 0 && r.eMapping != 1)
    szBreach = "Unknown channel mapping";
  else if (r.nComponents != 1 && r.nComponents != 2 && r.nComponents != 4)
    szBreach = "Unknown components";
  if (szBreach) {
    OzmLog_c::Message(2, "Kavra", "Plugin input channel descriptor of QBX %s refused: %s\n",
                      cName.GetNonNullBuffer(), szBreach);
    AddError(szBreach);
    return false;
  }
  OzmInputChannelDescriptor_c *pNew = alcInputChannelDescriptor[r.nInput].AddNew();
  pNew->eFormat = r.eFormat;
  pNew->eComponents = ComponentsEnum(r.nComponents);
  pNew->cName.Assign(r.szName ? r.szName : "");
  pNew->cUnit.Assign(r.szUnit ? r.szUnit : "");
  pNew->isRead = r.uFlags & 1;
  pNew->isForwarded = r.uFlags >> 1 & 1;
  pNew->isOptional = r.uFlags >> 2 & 1;
  pNew->isReplaceNoValue = r.isReplaceNoValue ? 1 : 0;
  pNew->rNoValue = r.rNoValue;
  pNew->oChannelMapping = r.eMapping == 1 ? OzmTraceVolumeDataChannelMapping_c::c_nIdentifier
                                          : OzmVolumeDataChannelDescriptor_c::c_nNoChannelMapping;
  OzmQBX_c *pInput = InputQBX(cInputBlock, r.nInput);
  OzmVolumeDataLayout_c *pLayout = pInput ? pInput->GetLayout() : nullptr;
  const char *szChannel = pNew->cName.IsEmpty()
                              ? cInputBlock.acInputQBXDefaultChannel[r.nInput].GetNonNullBuffer()
                              : pNew->cName.GetNonNullBuffer();
  if (!pLayout || !pLayout->IsChannelAvailable(szChannel)) return true;
  const int32_t nChannel = pLayout->GetChannelIndex(szChannel);
  if (pLayout->GetChannelComponentCount(nChannel) != r.nComponents ||
      pLayout->GetChannel(nChannel).oChannelMapping != pNew->oChannelMapping)
    return true;
  if (pList) pList->AddFromDescriptor(r.nInput, nPluginChannel, *pNew, szChannel);
  return true;
}

void OzmQBX_c::AddForwardedChannels(OzmQBXChannelList *pList)
{
  OzmVolumeDataChannelDescriptorList_t &rChannels = cVCL.lcVolumeDataChannelDescriptor;
  for (int32_t i = pList->GetReadCount(); i < pList->GetReadCount() + pList->GetForwardedCount();) {
    OzmQBXChannelList::Entry_s &r = pList->GetEntry(i);
    OzmQBX_c *pInput = r.nInputIndex >= 0 && r.nInputIndex < OZMQBX_MAX_INPUTS
                           ? InputQBX(cInputBlock, r.nInputIndex)
                           : nullptr;
    OzmVolumeDataLayout_c *pLayout = pInput ? pInput->GetLayout() : nullptr;
    const int32_t nChannel = pLayout ? pLayout->GetChannelIndex(r.cName.GetNonNullBuffer()) : -1;
    if (!pLayout || !CanForwardChannel(pLayout, nChannel)) {
      pList->RemoveEntry(i); // the next entry takes its place
      continue;
    }
    r.nOutputChannel = rChannels.GetCount() + 1;
    *rChannels.AddNew() = pLayout->GetChannel(nChannel);
    ++i;
  }
}

bool OzmQBX_c::IsAxisCompatible(int32_t d, const AxisDescriptor &rAxis) const
{
  if (d < 0 || d >= 6 || !rAxis.szName || !rAxis.szUnit) return false;
  const OzmDimension &r = cVCL.acDimension[d];
  if (strcmp(rAxis.szName, r.cName.GetNonNullBuffer()) != 0 ||
      strcmp(rAxis.szUnit, r.cUnit.GetNonNullBuffer()) != 0)
    return false;
  const int32_t n = rAxis.nSampleCount;
  const double a0 = rAxis.rCoordinateMin, a1 = rAxis.rCoordinateMax;
  const double c0 = r.cCoordinate.rMin, c1 = r.cCoordinate.rMax;
  double s = n >= 2 ? (a1 - a0) / (n - 1) : 0.0;
  if (n >= 2 && s != 0) { // a NaN step counts as not 0
    const double x = (c0 - a0) / s;
    if (!(std::fabs(x - std::floor(x)) <= 1e-6)) return false;
  } else {
    s = 0;
    if (c0 != a0 || c1 != a1 || r.nSize != n) return false;
  }
  if (r.nSize > 1) {
    const double t = (c1 - c0) / (r.nSize - 1);
    if (!(t >= s - 1e-6 && t <= s + 1e-6)) return false;
  }
  return true;
}

bool OzmQBX_c::IsAxisRangeInside(int32_t d, const AxisDescriptor &rAxis) const
{
  if (d < 0 || d >= 6) return false;
  const float c0 = cVCL.acDimension[d].cCoordinate.rMin, c1 = cVCL.acDimension[d].cCoordinate.rMax;
  const float a0 = rAxis.rCoordinateMin, a1 = rAxis.rCoordinateMax;
  return c0 <= c1 ? a0 <= c0 && c1 <= a1 : a0 >= c0 && a1 <= c1;
}

OzmQBXSurveyTransform_s OzmQBX_c::GetSurveyTransform() const
{
  double adOrigin[2] = {}, adInline[2] = {}, adCrossline[2] = {};
  const char *szCategory = "SurveyCoordinateSystem";
  const int32_t eKind = eOzmQBXMetadataType_DoubleVector2;
  OzmQBXMetadata_c::GetMetadataVector(&lpcQBXMetadataList, eKind, szCategory, "Origin", adOrigin);
  OzmQBXMetadata_c::GetMetadataVector(&lpcQBXMetadataList, eKind, szCategory, "InlineSpacing", adInline);
  OzmQBXMetadata_c::GetMetadataVector(&lpcQBXMetadataList, eKind, szCategory, "CrosslineSpacing",
                                      adCrossline);
  OzmQBXSurveyTransform_s o = {{adOrigin[0], adOrigin[1], 0},
                               {adInline[0], adInline[1], 0},
                               {adCrossline[0], adCrossline[1], 0},
                               {0, 0, -1}};
  if (adInline[0] == 0 && adInline[1] == 0) o.adInline[0] = 1;
  if (adCrossline[0] == 0 && adCrossline[1] == 0) o.adCrossline[1] = 1;
  for (int32_t i = 0; i < cVCL.eDimensions && i < 6; ++i) {
    const OzmDimension &r = cVCL.acDimension[i];
    const char *szName = r.cName.GetNonNullBuffer();
    double *pAxis =
        strcmp(szName, "Inline") == 0      ? o.adInline
        : strcmp(szName, "Crossline") == 0 ? o.adCrossline
        : strcmp(szName, "Time") == 0 || strcmp(szName, "Depth") == 0 || strcmp(szName, "Sample") == 0
            ? o.adVertical
            : nullptr;
    if (!pAxis) continue;
    const double t = r.cCoordinate.rMin;
    for (int32_t k = 0; k < 3; ++k)
      o.adOrigin[k] += t * pAxis[k];
    if (r.nSize >= 2) {
      const double u = (r.cCoordinate.rMax - t) / (r.nSize - 1);
      for (int32_t k = 0; k < 3; ++k)
        pAxis[k] *= u;
    }
  }
  return o;
}

AxisDescriptor OzmQBX_c::GetAxisDescriptorFromInputs(const char *szName, const char *szUnit)
{
  bool isFound = false;
  float a = 0, b = 0, s = 0;
  int32_t n = 0;
  for (int32_t i = 0; i < OZMQBX_MAX_INPUTS && szName && szUnit; ++i) {
    OzmQBX_c *pInput = InputQBX(cInputBlock, i);
    OzmVolumeDataLayout_c *pLayout = pInput ? pInput->GetLayout() : nullptr;
    for (int32_t d = 0; pLayout && d < pLayout->GetDimensionality(); ++d) {
      if (strcmp(pLayout->GetDimensionName(d), szName) != 0 ||
          strcmp(pLayout->GetDimensionUnit(d), szUnit) != 0)
        continue;
      const float rMin = pLayout->GetDimensionMin(d), rMax = pLayout->GetDimensionMax(d);
      if (!isFound) {
        isFound = true;
        a = rMin, b = rMax, n = pLayout->GetDimensionNumSamples(d);
        s = n >= 2 ? (b - a) / (float)(n - 1) : 0.0f;
        continue;
      }
      if (s == 0) continue;
      const int32_t g = (int32_t)std::floor((rMin - a) / s + 0.5f),
                    h = (int32_t)std::floor((b - rMax) / s + 0.5f);
      if (g > 0) a = rMin, n -= g;
      if (h > 0) b = rMax, n -= h;
    }
  }
  if (isFound && n > 0) return {n, 0, szName, szUnit, a, b};
  return {1, 0, szName, szUnit, 0.0f, 0.0f};
}

// --- Handlers
// ------------------------------------------------------------------------------------------------

void OzmQBX_c::PluginParametersChangedCB(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = dynamic_cast<OzmQBX_c *>(pObj);
  if (!p) return;
  if (p->isSealed) return p->AddError("Plugin parameter was changed while the QBX was in a sealed state");
  if (p->GetEditModeCounter()) {
    p->m_isParametersChangedInEditMode = 1;
    return;
  }
  p->RefreshFromInputs(p->ApplyPluginParameters());
}

void OzmQBX_c::MergeQBXMetadataCB(OzmObj_c *pObj, OzmEC_c *pContext)
{
  auto *p = dynamic_cast<OzmQBX_c *>(pObj);
  auto *pEvent = dynamic_cast<OzmECMergeQBXMetadata_c *>(pContext);
  if (!p || !pEvent || !p->m_pLayout || !p->m_apPlugin[8]) return;
  if (pEvent->oVolumeDataLayout != p->m_pLayout->GetOzmObjID()) return;
  if (pEvent->Type == 13) {
    OzmQBXMetadata_c *pEntry = OzmQBXMetadata_c::FindOrCreateMetadata(
        &p->lpcQBXMetadataList, 13, pEvent->cCategory.GetNonNullBuffer(), pEvent->cName.GetNonNullBuffer());
    const std::lock_guard<std::mutex> oLock(p->m_aoPluginMutex[8]);
    p->m_apPlugin[8]->CopyInputBlock(&pEntry->cValue.cBLOB, pEvent->cCategory.GetNonNullBuffer(),
                                     pEvent->cName.GetNonNullBuffer(), &pEvent->cValueBLOB);
  }
  p->m_pLayout->SetMetadata(&p->lpcQBXMetadataList);
  if (p->m_isMetadataChanged) {
    p->m_pLayout->NotifyUsersMetadataChanged();
    p->m_isMetadataChanged = 0;
  }
}

void OzmQBX_c::MarkMetadataChanged()
{
  m_isMetadataChanged = 1;
}
