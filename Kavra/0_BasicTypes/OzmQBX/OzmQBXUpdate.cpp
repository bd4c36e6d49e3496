// The update cycle of a volume data store: the "UpdateInternalData" handler, the refresh from the inputs
// that keeps, patches or rebuilds the layout, the layout build with the layers' production set-up, the
// sealed rules, and the invalidation, produce-status and ready-state operations the cycle calls.
#include "0_BasicTypes/ConfigObjTypes/OzmConfigMemoryManagement.h"
#include "0_BasicTypes/OzmProperty/OzmPropertyDataEvents.h"
#include "0_BasicTypes/OzmQBX/OzmQBX.h"
#include "0_BasicTypes/OzmQBX/OzmQBXEvents.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunk.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLODRequestFactory.h"
#include "0_BasicTypes/OzmShape/OzmShapeDataCache.h"
#include "2_Misc/OzmLog.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "5_ProxyInterface/OzmLODPluginInterfaces.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

OzmQBX_c *InputQBX(OzmDataFlowInputBlock_c &rBlock, int32_t i)
{
  const int64_t *pID = rBlock.GetInputQBXReference(i);
  return pID && *pID != -1 ? dynamic_cast<OzmQBX_c *>(OzmObj_GetOzmObjByID(*pID)) : nullptr;
}

float EffectiveTolerance(const OzmQBX_c *p)
{
  return p->eCompressionMethod == eOzmCompressionMethodWavelet || p->eCompressionPreviewMode != 0
             ? p->rCompressionTolerance
             : 0.0f;
}

bool IsSameFloat(float a, float b)
{
  return a == b; // NaN counts as changed
}

// The primary channel made from the layout parameters.
OzmVolumeDataChannelDescriptor_c PrimaryChannel(const OzmVCL_c &r)
{
  OzmVolumeDataChannelDescriptor_c o;
  o.eFormat = r.eVoxelFormat;
  o.eComponents = r.eVoxelComponents;
  o.cName = r.cValueName;
  o.cSystemName = r.cSystemValueName;
  o.cUnit = r.cValueUnit;
  o.cSystemUnit = r.cSystemValueUnit;
  o.cValueRange = r.cValueRange;
  o.cSystemValueRange = r.cSystemValueRange;
  o.isDiscrete = r.isDiscreteData;
  o.isUseNoValue = r.isUseNoValue;
  o.isSystemUseNoValue = r.isSystemUseNoValue;
  o.rNoValue = r.rNoValue;
  o.rSystemNoValue = r.rSystemNoValue;
  return o;
}

constexpr uint64_t c_uHashSeed = 0xFF51AFD7ED558CCDull;
uint64_t HashStep(uint64_t h, uint64_t k)
{
  return std::rotl(h ^ k, 27) * 5 + 0x52DCE729;
}

} // namespace

void OzmQBX_c::AddError(const char *szText)
{
  OzmString_c cLine(cName);
  cLine.Add(": ");
  cLine.Add(szText);
  OzmObj_AddErrorMessage(1, cLine.GetNonNullBuffer());
}

// --- "UpdateInternalData" ----------------------------------------------------------------------------------

void OzmQBX_c::UpdateInternalDataCB(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = dynamic_cast<OzmQBX_c *>(pObj);
  if (!p) return;
  p->m_isCacheReopenPending = p->m_isCachedGroupsChanged = 0;
  if (p->eCompressionPreviewMode != 0 && p->ePrefetchMode != eOzmQBXPrefetchModeOff)
    return p->AddError("Cannot prefetch and be in compression preview mode at the same time");
  if (p->cVCL.eVoxelFormat == OZMVOXELFORMAT_1BIT && p->cVCL.isUseNoValue)
    return p->AddError("Cannot use NoValue with 1-bit data channels");
  if (p->oQBXLODPlugin != p->m_oPrevious.oLODPlugin) {
    if (p->m_pLayout && p->isSealed)
      return p->AddError("LOD Plugin was changed while the QBX was in a sealed state");
    p->m_oPrevious.oLODPlugin = p->oQBXLODPlugin;
    p->InvalidateLayout();
    p->ReleasePluginInstances();
  }
  if (!p->m_cAdoptedCacheFileName.IsEmpty()) {
    p->m_cCurrentCacheFileName.Assign(p->m_cAdoptedCacheFileName);
    p->cCacheFileName.Assign(p->m_cAdoptedCacheFileName);
    p->m_cAdoptedCacheFileName.Clear();
    p->m_isCacheReopenPending = 1;
    p->m_oPrevious.eCompressionMethod = p->eCompressionMethod;
    p->m_oPrevious.rEffectiveTolerance = EffectiveTolerance(p);
  }
  if (p->cVCL.uContentsHash == 0) p->cVCL.uContentsHash = OzmVolumeDataLayout_GetUniqueHash();
  if (!(p->rCompressionTolerance >= 0.01f)) p->rCompressionTolerance = 0.01f;
  if (p->gCopyLayoutTo.nObjID != -1) p->CopyLayoutTo();
  if (p->gCopyLayoutFrom.nObjID != -1) p->CopyLayoutFrom();
  auto fnClearPreview = [p] {
    p->nPreviewBytesCompressed = p->nPreviewBytesUncompressed = 0;
    p->rCompressionPreviewRatio = 0;
    p->rPSNR = p->rMaxErrorPercentage = p->rAverageErrorPercentage = p->rStandardDeviationPercentage = 0;
    for (double &d : p->m_adCompressionAccumulators)
      d = 0;
    p->m_nCompressionVoxels = 0;
    p->ClearPreviewCompressionStats = 0;
  };
  if (p->ClearPreviewCompressionStats == 1) fnClearPreview();
  if (p->eStatisticsMode != p->m_oPrevious.eStatisticsMode) {
    p->m_oPrevious.eStatisticsMode = p->eStatisticsMode;
    p->InstallStatisticsPostProcessor();
  }
  if (p->eMultiThreadingMode != p->m_oPrevious.eMultiThreadingMode) {
    p->m_oPrevious.eMultiThreadingMode = p->eMultiThreadingMode;
    if (p->ePrefetchMode != eOzmQBXPrefetchModeOff)
      return p->AddError("Cannot change multithreading mode while prefetching");
    p->InstallRequestFactories();
  }
  if (p->eCachePolicy != p->m_oPrevious.eCachePolicy) {
    p->m_oPrevious.eCachePolicy = p->eCachePolicy;
    if (p->m_pLayout) p->m_pLayout->SetCacheKeepTime(p->GetCacheKeepTime());
  }
  const float rTolerance = EffectiveTolerance(p);
  if (p->eCompressionMethod != p->m_oPrevious.eCompressionMethod ||
      !IsSameFloat(rTolerance, p->m_oPrevious.rEffectiveTolerance) ||
      p->eCompressionPreviewMode != p->m_oPrevious.eCompressionPreviewMode) {
    p->m_oPrevious.eCompressionMethod = p->eCompressionMethod;
    p->m_oPrevious.rEffectiveTolerance = rTolerance;
    p->m_oPrevious.eCompressionPreviewMode = p->eCompressionPreviewMode;
    fnClearPreview();
    p->InstallCompressionPreviewPostProcessor();
    if (p->m_pLayout) OzmVolumeDataCacheImpl_c::GetInstance()->RemoveLayout(p->m_pLayout, true);
  }
  if (strcmp(p->cCacheFileName.GetNonNullBuffer(), p->m_cCurrentCacheFileName.GetNonNullBuffer()) != 0) {
    // The cache file itself comes with the cache files; the name is taken over.
    p->isCopyFileWhenCacheFileNameChanges = 0;
    if (p->m_pLayout) OzmVolumeDataCacheImpl_c::GetInstance()->WriteBack(p->m_pLayout, true);
    p->m_cCurrentCacheFileName.Assign(p->cCacheFileName);
  }
  if (p->isSealed != p->m_oPrevious.isSealed) {
    p->m_oPrevious.isSealed = p->isSealed;
    if (!p->isSealed) {
      bool isDiffered = false;
      for (int32_t i = 0; i < OZMQBX_MAX_INPUTS; ++i) {
        if (p->alcInputChannelDescriptor[i].GetCount() == 0) continue;
        OzmQBX_c *pInput = InputQBX(p->cInputBlock, i);
        const uint64_t uHash = pInput && pInput->GetLayout() ? pInput->GetLayout()->GetContentsHash() : 0;
        if (uHash != p->auInputQBXContentsHash[i]) isDiffered = true;
        p->auInputQBXContentsHash[i] = uHash;
      }
      if (isDiffered) {
        const uint64_t uZero = 0;
        p->InvalidateData(&uZero, false);
      }
    }
  }
  if (p->isSaveCacheData == 1) p->isSaveCacheData = 0;
  if (p->isDeleteCacheData) {
    p->isDeleteCacheData = 0;
    if (!p->isSealed)
      p->SetStringSubObjWithNotify(p->GetOzmSubObjTypeFromPtr(&p->cPrefetchStatus), &p->cPrefetchStatus, "",
                                   false, false);
  }
  if (p->isRequestAllNonEmptyVolumeSubsets && !p->m_isNonEmptyRunning) {
    p->SetFloatWithChange(&p->rRequestAllNonEmptyVolumeSubsetsProgress, 0.0f);
    p->m_isNonEmptyRunning = 1;
    p->m_nNonEmptyLOD = 0;
    p->m_nNonEmptyChunk = 0;
  }
  if (p->isUseHighMemoryPrefetching != p->m_oPrevious.isUseHighMemoryPrefetching) {
    // Prefetching itself comes with the cache files; there is no prefetch state to reset yet.
    p->m_oPrevious.isUseHighMemoryPrefetching = p->isUseHighMemoryPrefetching;
    if (p->isUseHighMemoryPrefetching && p->m_pLayout && !p->HasCacheForHighMemoryPrefetch())
      return p->AddError("High Memory Prefetch Mode enabled with insufficient cache settings.");
  }
  p->UpdateInputs();
}

// --- Refresh from the inputs
// --------------------------------------------------------------------------------

void OzmQBX_c::RefreshFromInputs(bool isForce)
{
  bool isAllSatisfied = true, isInvalidate = false, isRecheck = false;
  for (OzmInputChannelDescriptorList_t &r : alcInputChannelDescriptor)
    r.Clear();
  RefreshInputs();

  int32_t nCount = 0;
  for (int32_t i = 0; i < OZMQBX_MAX_INPUTS; ++i) {
    int64_t *pID = cInputBlock.GetInputQBXReference(i);
    const int64_t nID = pID ? *pID : -1;
    if (isSealed || alcInputChannelDescriptor[i].GetCount() == 0) {
      if (m_anSubscribed[i] != -1) OzmVolumeDataLayout_c::RemoveUser(m_anSubscribed[i], this);
      m_anSubscribed[i] = -1;
      continue;
    }
    OzmQBX_c *pInput = InputQBX(cInputBlock, i);
    OzmVolumeDataLayout_c *pLayout = pInput ? pInput->GetLayout() : nullptr;
    if (nID != m_anSubscribed[i]) {
      if (m_anSubscribed[i] != -1) OzmVolumeDataLayout_c::RemoveUser(m_anSubscribed[i], this);
      m_anSubscribed[i] = nID;
      if (nID != -1) OzmVolumeDataLayout_c::AddUser(nID, this);
      if (!isBeingRemoved) isForce = true;
      if (pLayout && pLayout->GetContentsHash() != auInputQBXContentsHash[i]) {
        auInputQBXContentsHash[i] = pLayout->GetContentsHash();
        if (ApplyPluginParameters()) isForce = true;
        isInvalidate = true;
      }
    }
    nCount = i + 1;
    for (int32_t k = 0; k < alcInputChannelDescriptor[i].GetCount(); ++k) {
      const bool isSatisfied = (alcInputChannelDescriptor[i][k].isOptional && nID == -1) || pLayout;
      if (!isSatisfied) {
        isAllSatisfied = false;
        break;
      }
    }
  }
  cInputBlock.SetInputQBXCount(nCount);

  if (AreDataInputsAvailable() && isAllSatisfied && !isSealed) {
    if (RebuildLayoutFromInputs()) isInvalidate = true;
    cVCL.Validate();
    const int32_t isValid = ValidateInputs() ? 1 : 0;
    if (isValid != m_isInputsValid) isForce = isRecheck = true;
    m_isInputsValid = isValid;
  } else
    m_isInputsValid = 0;

  if (m_uLastContentsHash == 0) m_uLastContentsHash = cVCL.uContentsHash;
  if (cVCL.uContentsHash != m_uLastContentsHash) {
    m_uLastContentsHash = cVCL.uContentsHash;
    isForce = true;
  }
  const uint64_t uParameters = cVCL.GetFullLayoutHash(), uDimensions = cVCL.GetDimensionsHash();
  if (m_auHashes[0] == 0) m_auHashes[0] = uParameters;
  if (m_auHashes[1] == 0) m_auHashes[1] = uDimensions;
  if (m_isInputsValid) {
    const uint64_t uChannels = CalculateInputChannelHash();
    if (m_auHashes[2] == 0) m_auHashes[2] = uChannels;
    if (uChannels != m_auHashes[2]) {
      m_auHashes[2] = uChannels;
      isInvalidate = true;
    }
  }
  const bool isParametersChanged = uParameters != m_auHashes[0];
  if (isSealed && isParametersChanged)
    return AddError("QBX layout was changed while the QBX was in a sealed state");

  if (isInvalidate && !isParametersChanged) {
    const uint64_t uZero = 0;
    InvalidateData(&uZero, false);
  }
  if (isParametersChanged) {
    cActualValueRange = {0, 0};
    m_isActualRangeValid = 0;
    if (m_pLayout) m_pLayout->SetValueRangeOverride(-1, {0, 1});
    cHistogramBLOB.Clear();
  }

  bool isRebuilt = false;
  if (isForce || isParametersChanged || !m_pLayout || isOverrideLODGeneration != m_isLastLODOverride) {
    const bool isHadLayout = m_pLayout != nullptr;
    UpdateVolumeDataLayout(isParametersChanged, isRecheck);
    isRebuilt = isHadLayout || m_pLayout;
    cVCL.UpdateCubeCounts();
  } else {
    bool isNotify = false;
    if (m_isMetadataChanged) {
      m_pLayout->SetMetadata(&lpcQBXMetadataList);
      m_isMetadataChanged = 0;
      isNotify = true;
    }
    if (uDimensions != m_auHashes[1]) {
      for (int32_t d = 0; d < cVCL.GetDimensionCount(); ++d) {
        m_pLayout->SetDimensionName(d, cVCL.acDimension[d].cName.GetNonNullBuffer());
        m_pLayout->SetDimensionUnit(d, cVCL.acDimension[d].cUnit.GetNonNullBuffer());
        m_pLayout->SetDimensionCoordinateRange(d, cVCL.acDimension[d].cCoordinate);
      }
      m_auHashes[1] = uDimensions;
      isNotify = true;
    }
    if (strcmp(m_pLayout->GetChannelName(0), cVCL.cValueName.GetNonNullBuffer()) != 0 ||
        strcmp(m_pLayout->GetChannelUnit(0), cVCL.cValueUnit.GetNonNullBuffer()) != 0) {
      m_pLayout->UpdateChannelDescriptor(0, PrimaryChannel(cVCL));
      m_pLayout->NotifyUsersMetadataChanged();
    } else if (isNotify)
      m_pLayout->NotifyUsersMetadataChanged();
  }
  if (m_isCacheReopenPending) UpdateProduceStatus();
  if (m_isCachedGroupsChanged) UpdatePrefetchStatus();
  if (isRebuilt) {
    OzmECNotifyQBXLayoutChanged_c oNotice;
    OzmEC_c::TriggerOnTarget(&oNotice, this, 1);
  }
}

uint64_t OzmQBX_c::CalculateInputChannelHash()
{
  uint64_t h = c_uHashSeed;
  for (int32_t i = 0; i < OZMQBX_MAX_INPUTS; ++i) {
    OzmQBX_c *pInput = InputQBX(cInputBlock, i);
    OzmVolumeDataLayout_c *pLayout = pInput ? pInput->GetLayout() : nullptr;
    if (!pLayout) continue;
    for (int32_t k = 0; k < alcInputChannelDescriptor[i].GetCount(); ++k) {
      const OzmString_c &rName = alcInputChannelDescriptor[i][k].cName;
      const char *szName = rName.IsEmpty() ? cInputBlock.acInputQBXDefaultChannel[i].GetNonNullBuffer()
                                           : rName.GetNonNullBuffer();
      if (*szName && !pLayout->IsChannelAvailable(szName)) continue;
      h = HashStep(h, pLayout->GetChannel(pLayout->GetChannelIndex(szName)).Hash());
    }
  }
  return h;
}

// --- Layout copies
// -------------------------------------------------------------------------------------------

namespace {

// The volume of a full id in the calling thread; volumes of other threads are not reached.
OzmQBX_c *LocalQBX(const OzmFullObjID_g &g)
{
  if (g.nObjID == -1 || (g.nThreadID != -1 && g.nThreadID != OzmObj_GetCurrentThreadID())) return nullptr;
  return dynamic_cast<OzmQBX_c *>(OzmObj_GetOzmObjByID(g.nObjID));
}

void RunUpdate(OzmObj_c *pObj)
{
  OzmECUpdateInternalData_c oContext;
  OzmEC_c::TriggerOnTarget(&oContext, pObj, 1);
}

} // namespace

void OzmQBX_c::CopyLayoutTo()
{
  OzmQBX_c *pTarget = LocalQBX(gCopyLayoutTo);
  gCopyLayoutTo.Clear();
  if (!pTarget || pTarget == this) return;
  // The layout parameters as one edit of the target, applied at once; the target's update follows.
  OzmVCL_c &r = pTarget->cVCL;
  r.eFullVCSize = cVCL.eFullVCSize;
  r.eLODLevels = cVCL.eLODLevels;
  r.isCreate2DLODs = cVCL.isCreate2DLODs;
  r.eVoxelFormat = cVCL.eVoxelFormat;
  r.eVoxelComponents = cVCL.eVoxelComponents;
  r.eDimensions = cVCL.eDimensions;
  r.cValueRange = cVCL.cValueRange;
  r.nNegativeMargin = cVCL.nNegativeMargin;
  r.nPositiveMargin = cVCL.nPositiveMargin;
  r.isDiscreteData = cVCL.isDiscreteData;
  for (int32_t d = 0; d < cVCL.GetDimensionCount() && d < 6; ++d) {
    r.acDimension[d].cName.Assign(cVCL.acDimension[d].cName);
    r.acDimension[d].cUnit.Assign(cVCL.acDimension[d].cUnit);
    r.acDimension[d].nSize = cVCL.acDimension[d].nSize;
    r.acDimension[d].cCoordinate = cVCL.acDimension[d].cCoordinate;
    r.acDimension[d].nCubeCount = cVCL.acDimension[d].nCubeCount;
  }
  RunUpdate(pTarget);
}

void OzmQBX_c::CopyLayoutFrom()
{
  OzmQBX_c *pSource = LocalQBX(gCopyLayoutFrom);
  gCopyLayoutFrom.Clear();
  if (!pSource || pSource == this) return;
  // The source copies its parameters here in its update.
  pSource->gCopyLayoutTo = OzmFullObjID_g(-1, GetOzmObjID());
  RunUpdate(pSource);
}

// --- Layout build
// -------------------------------------------------------------------------------------------

void OzmQBX_c::UpdateVolumeDataLayout(bool isParametersChanged, bool isRecheckPlugins)
{
  if (m_isLayoutGuard) return;
  m_isLayoutGuard = 1;
  m_auHashes[0] = cVCL.GetFullLayoutHash();
  m_auHashes[1] = cVCL.GetDimensionsHash();
  m_isLastLODOverride = isOverrideLODGeneration;
  if (isParametersChanged)
    InvalidateLayout();
  else if (m_pLayout)
    ReleaseLayout();
  if (isRecheckPlugins) {
    ReleasePluginInstances();
    GetPluginInstance(8);
  }
  const int32_t n = cVCL.GetDimensionCount();
  if (n < 2 || (cCacheFileName.IsEmpty() && !m_isInputsValid) || cVCL.HasInvalidBrick()) {
    m_isLayoutGuard = 0;
    UpdateProduceStatus();
    return;
  }
  OzmVolumeDataChannelDescriptorList_t lcChannels("OzmQBX_c::UpdateVolumeDataLayout");
  *lcChannels.AddNew() = PrimaryChannel(cVCL);
  for (int32_t k = 0; k < cVCL.lcVolumeDataChannelDescriptor.GetCount(); ++k)
    *lcChannels.AddNew() = cVCL.lcVolumeDataChannelDescriptor[k];
  OzmVolumeDataLayout_c::Setup_s o;
  o.gStoreID = OzmFullObjID_g(-1, GetOzmObjID());
  o.nDimensionCount = n;
  for (int32_t d = 0; d < n; ++d)
    o.anDimensionSize[d] = cVCL.acDimension[d].nSize;
  o.nNegativeMargin = cVCL.nNegativeMargin;
  o.nPositiveMargin = cVCL.nPositiveMargin;
  o.pChannels = &lcChannels;
  o.nOverrideChannel = eStatisticsMode != eOzmQBXStatisticsModeNone ? 0 : -1;
  o.cOverrideValueRange = cActualValueRange;
  o.uContentsHash = cVCL.uContentsHash;
  o.eCompressionMethod = (OzmCompressionMethod_e)eCompressionMethod;
  o.rCompressionTolerance = EffectiveTolerance(this);
  o.iFullResolutionDimension = cVCL.iFullResolutionDimension;
  m_pLayout = OzmVolumeDataLayout_c::Create(o);
  for (int32_t d = 0; d < n; ++d) {
    m_pLayout->SetDimensionName(d, cVCL.acDimension[d].cName.GetNonNullBuffer());
    m_pLayout->SetDimensionUnit(d, cVCL.acDimension[d].cUnit.GetNonNullBuffer());
    m_pLayout->SetDimensionCoordinateRange(d, cVCL.acDimension[d].cCoordinate);
  }
  for (int32_t g = 0; g < OZMDIMENSIONGROUP_2D3D_COUNT; ++g) {
    const OzmDimensionGroup_e eGroup = OzmDimensionGroup_FromValue(g);
    const int32_t nMembers = OzmDimensionGroup_GetDimensionCount(eGroup);
    if (nMembers < 2 || OzmDimensionGroup_GetDimension(eGroup, nMembers - 1) >= n) continue;
    const int32_t nBrick = cVCL.GetBrickSize() * (nMembers == 2 ? Get2DBrickSizeFactor() : 1);
    const int32_t nLODs = nMembers == 3 || cVCL.isCreate2DLODs ? cVCL.GetLODCount() : 1;
    m_pLayout->BuildLODLayers(eGroup, nBrick, nLODs);
  }
  if (m_isInputsValid) CreateLayers();
  for (int32_t g = 0; g < OZMDIMENSIONGROUP_2D3D_COUNT; ++g)
    for (OzmVolumeDataLayer_c *pLayer = m_pLayout->FindLayer(OzmDimensionGroup_FromValue(g), 0);
         pLayer && pLayer->GetKind() != eOzmVolumeDataLayerKindExtraLOD; pLayer = pLayer->GetCoarser())
      SetupLayerSource(pLayer);
  ClassifyAllLayers(false);
  m_pLayout->SetCacheKeepTime(GetCacheKeepTime());
  if (UpdateProduceStatus()) {
    m_pLayout->SetMetadata(&lpcQBXMetadataList);
    InstallStatisticsPostProcessor();
    InstallCompressionPreviewPostProcessor();
    InstallRequestFactories();
    OzmVolumeDataLayout_c::Register(m_pLayout);
  } else {
    OzmVolumeDataLayout_c *p = m_pLayout;
    m_pLayout = nullptr;
    OzmObj_DeleteOzmObj(p, 1);
  }
  m_isMetadataChanged = 0;
  m_isLayoutGuard = 0;
}

void OzmQBX_c::InstallRequestFactories()
{
  if (!m_pLayout) return;
  // The layout keeps no processor assignment yet: the kind's assignment is made by whoever routes requests.
  std::unique_ptr<OzmVolumeDataRequestFactory_c> pLOD;
  if (oQBXLODPlugin != -1) pLOD = std::make_unique<OzmVolumeDataLODRequestFactory_c>(this);
  m_isLODFactoryInstalled = pLOD != nullptr;
  m_pLayout->SetRequestFactories(CreateRequestFactory(), nullptr, std::move(pLOD));
}

// --- Layer production
// ---------------------------------------------------------------------------------------

void OzmQBX_c::SetupLayerSource(OzmVolumeDataLayer_c *pLayer)
{
  if (!m_isInputsValid) return pLayer->SetProduceStatus(eOzmQBXProduceStatusUnavailable, 0.0f);
  if (pLayer->nLOD == 0 || (!isOverrideLODGeneration && CanProduceLODs())) {
    const OzmDimensionGroup_e eFull = GetFullSizeDimensionGroup();
    if (eFull != OzmDimensionGroup_e::None) {
      OzmVolumeDataLayout_c::CustomLayer_s o;
      o.eGroup = pLayer->eChunkDimensionGroup;
      o.nLOD = pLayer->nLOD;
      bool isExpand = false;
      for (int32_t d = 0; d < 6; ++d) {
        o.anOffset[d] = pLayer->anVoxelOffset[d];
        o.anSize[d] = pLayer->anDimensionSize[d];
        o.anBrick[d] = pLayer->anBrickSize[d];
        o.anExtraBefore[d] = pLayer->anExtraMarginBefore[d];
        o.anExtraAfter[d] = pLayer->anExtraMarginAfter[d];
        o.anBorderBefore[d] = pLayer->anBorderBefore[d];
        o.anBorderAfter[d] = pLayer->anBorderAfter[d];
        if (!OzmDimensionGroup_ContainsDimension(eFull, d)) continue;
        if (!OzmDimensionGroup_ContainsDimension(pLayer->eDimensionGroup, d))
          return pLayer->SetProduceStatus(eOzmQBXProduceStatusUnavailable, 0.0f);
        const int32_t nSamples = m_pLayout->GetDimensionNumSamples(d);
        isExpand |= pLayer->anVoxelOffset[d] > 0 || pLayer->anDimensionSize[d] < nSamples ||
                    pLayer->anBrickSize[d] < nSamples;
        o.anOffset[d] = 0;
        o.anSize[d] = o.anBrick[d] = nSamples;
      }
      if (isExpand) {
        pLayer->SetProduceStatus(eOzmQBXProduceStatusUnavailable, 0.0f);
        o.isBorder = pLayer->isBorder;
        o.isUseLayoutMargins = pLayer->GetKind() != eOzmVolumeDataLayerKindCustom;
        CreateLayer(o);
        return;
      }
    }
    PrepareLayer(pLayer->GetIndex(), *pLayer, pLayer->GetKind() != eOzmVolumeDataLayerKindCustom);
    ClassifyLayer(pLayer, nullptr);
    return;
  }
  // Produced by the level-of-detail plug-in from a layer one level finer.
  pLayer->SetProduceStatus(eOzmQBXProduceStatusUnavailable, 0.0f);
  Ozm::KavraLib::QBXLODPlugin *pLOD = GetLODPluginInstance(8);
  if (!pLOD) return;
  const bool isBorder = pLOD->IsBorderWanted();
  const bool isUseLayoutMargins = pLayer->GetKind() != eOzmVolumeDataLayerKindCustom;
  OzmVolumeDataLayout_c::CustomLayer_s o;
  o.eGroup = pLayer->eDimensionGroup;
  o.nLOD = pLayer->nLOD - 1;
  o.isBorder = isBorder;
  o.isUseLayoutMargins = isUseLayoutMargins;
  int32_t anFull[2], nFull = 0;
  const int32_t nDimensions = std::min(m_pLayout->GetDimensionality(), 6);
  for (int32_t j = 0; j < nDimensions; ++j) {
    o.anSize[j] = pLayer->anDimensionSize[j];
    if (pLOD->IsFullSizeDimension(j)) {
      if (nFull == 2) {
        // A plug-in breaking its contract: the layer stays unavailable.
        OzmLog_c::Message(2, "Kavra",
                          "LOD plugin of QBX %s: You cannot have more than 2 fullsize dimensions!\n",
                          cName.GetNonNullBuffer());
        AddError("You cannot have more than 2 fullsize dimensions!");
        return;
      }
      anFull[nFull++] = j;
      o.anOffset[j] = 0;
      o.anSize[j] = o.anBrick[j] = m_pLayout->GetDimensionNumSamples(j);
    } else {
      const bool isDecimated = OzmDimensionGroup_ContainsDimension(pLayer->eDimensionGroup, j) &&
                               j != m_pLayout->GetFullResolutionDimension();
      const int32_t f = isDecimated ? 1 << (pLayer->nLOD - 1) : 1;
      const int32_t nMargin = std::max(0, pLOD->GetMargin(j));
      o.anOffset[j] = pLayer->anVoxelOffset[j];
      o.anBrick[j] = std::max(1, pLayer->anBrickSize[j] / f);
      o.anExtraBefore[j] = pLayer->anExtraMarginBefore[j] + f * nMargin;
      o.anExtraAfter[j] = pLayer->anExtraMarginAfter[j] + f * nMargin;
    }
    if (isBorder) {
      o.anBorderBefore[j] = o.anExtraBefore[j];
      o.anBorderAfter[j] = o.anExtraAfter[j];
    }
  }
  m_anLODSource[pLayer->GetIndex()] = CreateLayer(o);
  if (!nFull) return;
  OzmVolumeDataLayout_c::CustomLayer_s w;
  w.eGroup = pLayer->eDimensionGroup;
  w.nLOD = pLayer->nLOD;
  w.isBorder = pLayer->isBorder;
  w.isUseLayoutMargins = isUseLayoutMargins;
  for (int32_t d = 0; d < 6; ++d) {
    w.anOffset[d] = pLayer->anVoxelOffset[d];
    w.anSize[d] = pLayer->anDimensionSize[d];
    w.anBrick[d] = pLayer->anBrickSize[d];
    w.anExtraBefore[d] = pLayer->anExtraMarginBefore[d];
    w.anExtraAfter[d] = pLayer->anExtraMarginAfter[d];
    w.anBorderBefore[d] = pLayer->anBorderBefore[d];
    w.anBorderAfter[d] = pLayer->anBorderAfter[d];
  }
  bool isWidened = false;
  for (int32_t k = 0; k < nFull; ++k)
    if (w.anBrick[anFull[k]] < w.anSize[anFull[k]]) {
      w.anBrick[anFull[k]] = w.anSize[anFull[k]];
      isWidened = true;
    }
  if (!isWidened) return;
  const int32_t nWide = CreateLayer(w);
  if (OzmVolumeDataLayer_c *pWide = m_pLayout->GetLayer(nWide)) {
    pWide->SetProduceStatus(eOzmQBXProduceStatusUnavailable, 1.0f);
    pWide->SetRemapCandidate(true);
  }
}

void OzmQBX_c::ClassifyAllLayers(bool isPrefetch)
{
  if (!m_pLayout) return;
  const bool isCanProduceLODs = CanProduceLODs();
  const OzmDimensionGroup_e eFull = GetFullSizeDimensionGroup();
  for (int32_t i = 0; i < OzmVolumeDataLayout_c::c_nMaxLayers; ++i) {
    OzmVolumeDataLayer_c *pLayer = m_pLayout->GetLayer(i);
    if (!pLayer || pLayer->GetKind() == eOzmVolumeDataLayerKindExtraLOD || pLayer->GetChannel() != 0)
      continue;
    if (!m_isInputsValid) {
      pLayer->SetProduceStatus(eOzmQBXProduceStatusUnavailable, 0.0f);
      continue;
    }
    if (pLayer->nLOD > 0 && (isOverrideLODGeneration || !isCanProduceLODs)) {
      pLayer->SetProduceStatus(eOzmQBXProduceStatusUnavailable, pLayer->IsRemapCandidate() ? 1.0f : 0.0f);
      continue;
    }
    bool isWhole = true;
    for (int32_t d = 0; d < 6 && eFull != OzmDimensionGroup_e::None; ++d)
      if (OzmDimensionGroup_ContainsDimension(eFull, d)) {
        const int32_t nSamples = m_pLayout->GetDimensionNumSamples(d);
        isWhole &= pLayer->anVoxelOffset[d] == 0 && pLayer->anDimensionSize[d] >= nSamples &&
                   pLayer->anBrickSize[d] >= nSamples;
      }
    if (!isWhole) {
      pLayer->SetProduceStatus(eOzmQBXProduceStatusUnavailable, 0.0f);
      continue;
    }
    ClassifyLayers(pLayer, isPrefetch);
  }
}

// --- Invalidation and produce status ----------------------------------------------------------------------

void OzmQBX_c::InvalidateLayout()
{
  if (!m_pLayout) return;
  const uint64_t uZero = 0;
  SetContentsHash(&uZero);
  OzmVolumeDataLayout_c *p = m_pLayout;
  m_pLayout = nullptr;
  if (p->IsRegistered())
    OzmVolumeDataLayout_c::Destroy(p);
  else
    OzmObj_DeleteOzmObj(p, 1);
}

void OzmQBX_c::SetContentsHash(const uint64_t *pHash)
{
  const uint64_t v = pHash && *pHash ? *pHash : OzmVolumeDataLayout_GetUniqueHash();
  SetInt64WithChange(reinterpret_cast<int64_t *>(&cVCL.uContentsHash), (int64_t)v);
  m_uLastContentsHash = v;
  if (m_pLayout) m_pLayout->SetContentsHash(v);
}

void OzmQBX_c::InvalidateData(const uint64_t *pHash, bool isAllLayers)
{
  cActualValueRange = {0, 0};
  m_isActualRangeValid = 0;
  if (m_pLayout) m_pLayout->SetValueRangeOverride(-1, {0, 1});
  cHistogramBLOB.Clear();
  SetContentsHash(pHash);
  if (!m_pLayout) return;
  m_pLayout->InvalidateRemapInfo();
  OzmVolumeDataCacheImpl_c::GetInstance()->ForgetChunks(m_pLayout, isAllLayers);
  m_pLayout->NotifyUsersDataInvalidated(cVCL.uContentsHash);
  if (Ozm::KavraLib::QBXPlugin *pMain = GetPluginInstance(8)) NotifyPluginDataInvalidated(pMain);
  InstallRequestFactories();
}

void OzmQBX_c::InvalidateRegion(const int32_t anMin[6], const int32_t anMax[6], const uint64_t *pHash)
{
  // A notice that carries the current hash was seen already: this ends loops between connected volumes.
  if (pHash && *pHash == cVCL.uContentsHash) return;
  uint64_t v = OzmVolumeDataLayout_GetUniqueHash();
  while (pHash && v == *pHash)
    v = OzmVolumeDataLayout_GetUniqueHash();
  SetInt64WithChange(reinterpret_cast<int64_t *>(&cVCL.uContentsHash), (int64_t)v);
  m_uLastContentsHash = v;
  if (!m_pLayout) return;
  m_pLayout->SetContentsHash(v);
  OzmVolumeDataCacheImpl_c::GetInstance()->InvalidateRegion(m_pLayout, anMin, anMax);
  m_pLayout->NotifyUsersRegionInvalidated(anMin, anMax, pHash ? *pHash : 0);
}

bool OzmQBX_c::UpdateProduceStatus()
{
  bool isAny = false, isChanged = false;
  for (int32_t g = 0; g < OZMDIMENSIONGROUP_2D3D_COUNT; ++g) {
    OzmVolumeDataLayer_c *pLayer =
        m_pLayout ? m_pLayout->FindLayer(OzmDimensionGroup_FromValue(g), 0) : nullptr;
    const int32_t e = pLayer ? (int32_t)pLayer->GetProduceStatus() : 0;
    isAny |= e != 0;
    if (aeProduceStatus[g] != e) {
      isChanged = true;
      SetInt32SubObjWithNotify(GetOzmSubObjTypeFromPtr(&aeProduceStatus[g]), &aeProduceStatus[g], e, false,
                               false);
    }
  }
  if (isChanged && m_pLayout && m_pLayout->IsRegistered()) m_pLayout->NotifyUsersProduceStatusChanged();
  return isAny;
}

void OzmQBX_c::UpdateInputs()
{
  cInputBlock.cInputs.UpdateConnections(false);
  const uint64_t uHash = cInputBlock.cInputs.CalculateInputsHash();
  SetInt64WithChange(reinterpret_cast<int64_t *>(&uInputDataHash), (int64_t)uHash);
  if (IsReadyToProduce()) UpdateReadyState();
}

namespace {

// The inputs that configure a volume: property inputs first, then shape inputs, each with its connection.
template <typename FN> bool ForEachConfiguringInput(OzmDataFlowInputs_c &rInputs, FN fn)
{
  for (int32_t i = 0; i < (int32_t)rInputs.lpcPropertyConnections.size(); ++i) {
    const OzmPropertyConnection_c *p = rInputs.lpcPropertyConnections[i].get();
    if (p->GetDescriptor().isRequiresMetadataForConfiguration && !fn(*p, p->GetDescriptor())) return false;
  }
  for (int32_t i = 0; i < (int32_t)rInputs.lpcShapeConnections.size(); ++i) {
    const OzmShapeConnection_c *p = rInputs.lpcShapeConnections[i].get();
    if (p->GetDescriptor().isRequiresMetadataForConfiguration && !fn(*p, p->GetDescriptor())) return false;
  }
  return true;
}

// A request for the connected object's data is out and not answered.
bool IsWaitingForData(const OzmPropertyBaseConnection_c &r)
{
  return r.GetPendingRequestHash() != 0;
}

// The connection holds the connected object's current data.
bool HasFoundValue(const OzmPropertyBaseConnection_c &r)
{
  return r.GetCurrentHash() != 0 && r.GetDeliveredHash() == r.GetCurrentHash();
}

} // namespace

void OzmQBX_c::UpdateReadyState()
{
  const bool isReady = ForEachConfiguringInput(
      cInputBlock.cInputs, [](const OzmPropertyBaseConnection_c &r, const OzmInputDescriptor_c &rDescriptor) {
        if (!rDescriptor.isOptionalInput && (r.GetConnectedID() == -1 || !r.GetConnectedObject()))
          return false;
        return !IsWaitingForData(r);
      });
  if (!isReady) {
    m_isReady = 0;
    return;
  }
  if (m_isReady) return;
  m_isReady = 1;
  UpdateVolumeDataLayout(false, true);
  RefreshFromInputs(false);
}

bool OzmQBX_c::AreDataInputsAvailable()
{
  if (!cInputBlock.cInputs.CheckInputsDefined(false, nullptr)) return false;
  return ForEachConfiguringInput(cInputBlock.cInputs,
                                 [](const OzmPropertyBaseConnection_c &r, const OzmInputDescriptor_c &) {
                                   return !r.GetConnectedObject() || HasFoundValue(r);
                                 });
}

// --- Memory configuration ----------------------------------------------------------------------------------

uint64_t OzmQBX_c::GetConfiguredProcessingUnitMask()
{
  const OzmConfigMemoryManagement_c *p = OzmConfigMemoryManagement_c::GetInstance();
  return p ? OzmConfigMemoryManagement_c::GetProcessingUnitMask(p->cSettings) : 1;
}

int32_t OzmQBX_c::GetCacheKeepTime() const
{
  if (eCachePolicy == eOzmQBXCachePolicyTimeoutImmediately) return 0;
  const OzmConfigMemoryManagement_c *p = OzmConfigMemoryManagement_c::GetInstance();
  if (!p) return 3000;
  return (int32_t)std::clamp<int64_t>((int64_t)p->cSettings.nProcessingGPUCacheTimeout * 1000, 0, INT32_MAX);
}

bool OzmQBX_c::HasCacheForHighMemoryPrefetch()
{
  ClassifyAllLayers(true);
  // One chunk of the default group's LOD 0 source, in every channel.
  int64_t nBytes = 0;
  OzmVolumeDataLayer_c *pLayer = m_pLayout->FindLayer(GetDefaultDimensionGroup(), 0);
  if (pLayer && pLayer->GetRemapSourceLayer()) pLayer = pLayer->GetRemapSourceLayer();
  for (; pLayer; pLayer = pLayer->GetNext()) {
    int64_t n = 1;
    for (int32_t d = 0; d < 6; ++d)
      n *= pLayer->anBrickSize[d];
    switch (pLayer->GetFormat()) {
    case OZMVOXELFORMAT_1BIT:
      n /= 8;
      break;
    case OZMVOXELFORMAT_U8:
      break;
    case OZMVOXELFORMAT_U16:
      n *= 2;
      break;
    case OZMVOXELFORMAT_R32:
    case OZMVOXELFORMAT_U32:
      n *= 4;
      break;
    default:
      n *= 8;
      break;
    }
    const int32_t nComponents = pLayer->GetComponentCount();
    if (nComponents == 2 || nComponents == 4) n *= nComponents;
    nBytes += n;
  }
  ClassifyAllLayers(false);
  const OzmConfigMemoryManagement_c *p = OzmConfigMemoryManagement_c::GetInstance();
  if (!p) return true;
  const int64_t nMax = std::max(p->cSettings.nProcessingGPUCacheMax, p->cSettings.nProcessingCPUCacheMax);
  return nMax >= nBytes / 1048576 + 32;
}

void OzmQBX_c::RelayNotifyChangeCB(OzmObj_c *pObj, OzmEC_c *pContext)
{
  auto *p = dynamic_cast<OzmQBX_c *>(pObj);
  const OzmConfigMemoryManagement_c *pConfig = OzmConfigMemoryManagement_c::GetInstance();
  if (!p || !pContext || !pConfig) return;
  // Only the memory configuration's own changes.
  const int64_t nFrom = pContext->gNonPropagatedTarget.nObjID != -1 ? pContext->gNonPropagatedTarget.nObjID
                                                                    : pContext->gOriginalTarget.nObjID;
  if (nFrom != pConfig->GetOzmObjID()) return;
  const uint64_t uMask = GetConfiguredProcessingUnitMask();
  if (uMask != p->m_uProcessingUnitMask) {
    p->m_uProcessingUnitMask = uMask;
    p->InstallRequestFactories();
  }
  if (p->m_pLayout) p->m_pLayout->SetCacheKeepTime(p->GetCacheKeepTime());
}

// --- Events of the data-flow inputs
// --------------------------------------------------------------------------

void OzmQBX_c::NotifyInputDataChangedCB(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = dynamic_cast<OzmQBX_c *>(pObj);
  if (!p) return;
  // The inputs send this notice only outside object text parsing (OzmDataFlowInputs_c::UpdateConnections).
  if (p->cInputBlock.cInputs.CalculateInputsHash() == p->uInputDataHash) return;
  const uint64_t uZero = 0;
  p->InvalidateData(&uZero, false);
  p->ApplyPluginParameters();
  p->UpdateInputs();
  p->RefreshFromInputs(true);
}

void OzmQBX_c::DeliverPropertyDataCB(OzmObj_c *pObj, OzmEC_c *pContext)
{
  auto *p = dynamic_cast<OzmQBX_c *>(pObj);
  auto *pEvent = dynamic_cast<OzmECDeliverPropertyData_c *>(pContext);
  if (!p || !pEvent) return;
  p->cInputBlock.cInputs.ForwardEventToPropertyConnections(pEvent);
  p->UpdateInputs();
}

void OzmQBX_c::DeliverShapeDataCB(OzmObj_c *pObj, OzmEC_c *pContext)
{
  auto *p = dynamic_cast<OzmQBX_c *>(pObj);
  auto *pEvent = dynamic_cast<OzmECDeliverShapeData_c *>(pContext);
  if (!p || !pEvent) return;
  p->cInputBlock.cInputs.ForwardEventToShapeConnections(pEvent->uContentsHash, pEvent->gFrom, pEvent->iPart,
                                                        &pEvent->cShapeData);
  p->UpdateInputs();
}

void OzmQBX_c::RelayContentsHashChangedCB(OzmObj_c *pObj, OzmEC_c *)
{
  if (auto *p = dynamic_cast<OzmQBX_c *>(pObj)) p->UpdateInputs();
}

void OzmQBX_c::RelayInputsDefinedChangedCB(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = dynamic_cast<OzmQBX_c *>(pObj);
  if (!p) return;
  p->UpdateInputs();
  p->RefreshFromInputs(false);
}

void OzmQBX_c::RelayBeginDeleteCB(OzmObj_c *pObj, OzmEC_c *pContext)
{
  if (auto *p = dynamic_cast<OzmQBX_c *>(pObj)) p->cInputBlock.cInputs.HandleObjectDeleted(pContext);
}

void OzmQBX_c::NotifyVolumeDataLayerFullyCachedCB(OzmObj_c *pObj, OzmEC_c *)
{
  if (auto *p = dynamic_cast<OzmQBX_c *>(pObj)) p->UpdateProduceStatus();
}

// --- Change handling of the internal setters ------------------------------------------------------------

void OzmQBX_c::SetInt64WithChange(int64_t *pMember, int64_t nValue)
{
  SetInt64SubObjWithNotify(GetOzmSubObjTypeFromPtr(pMember), pMember, nValue, false, false);
}

void OzmQBX_c::SetFloatWithChange(float *pMember, float rValue)
{
  int32_t nBits;
  memcpy(&nBits, &rValue, 4);
  int32_t *pBits = reinterpret_cast<int32_t *>(pMember);
  if (*pMember == rValue) return;
  // Through the 32-bit setter: the stored bits differ whenever the values differ (NaN always does).
  if (*pBits == nBits) *pBits ^= 1;
  SetInt32SubObjWithNotify(GetOzmSubObjTypeFromPtr(pMember), pBits, nBits, false, false);
}

void OzmQBX_c::SetDoubleWithChange(double *pMember, double rValue)
{
  int64_t nBits;
  memcpy(&nBits, &rValue, 8);
  int64_t *pBits = reinterpret_cast<int64_t *>(pMember);
  if (*pMember == rValue) return;
  if (*pBits == nBits) *pBits ^= 1;
  SetInt64SubObjWithNotify(GetOzmSubObjTypeFromPtr(pMember), pBits, nBits, false, false);
}
