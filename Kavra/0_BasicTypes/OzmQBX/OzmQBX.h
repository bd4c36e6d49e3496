#pragma once
// The volume data store object: the abstract engine object ("OzmQBX") that stands for one volume of up to
// six dimensions with one or more channels, produced chunk by chunk on request, cached in memory and
// optionally in a cache file, at several levels of detail. Every concrete volume (import, combine, filter,
// spread, subset, threshold, resample and the others) is a kind of OzmQBX_c and supplies its data through a
// request factory; OzmQBX_c owns what they share: the registered type with its properties, the input
// connections to up to eight other volumes, the layout built from its layout parameters, sealing, caching,
// prefetching, statistics and the compression preview.
//
// The virtual operations keep their slots: the proxy library and the volume kinds of other modules call and
// override them by position. Their fuller bodies (update cycle, plug-ins, layer production, cache files,
// chunk writing, prefetching, requests, invalidation) come with their own parts; here each has the least
// body that creation, deletion and the layout need.
//
// An object lives on the engine thread that made it; its handlers and operations run there. Data is
// produced on the cache threads, which reach the object only through events.

#include "0_BasicTypes/OzmDataFlowObject.h"
#include "0_BasicTypes/OzmInputChannelDescriptor.h"
#include "0_BasicTypes/OzmQBX/OzmVCL.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheStandIn.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"
#include "1_CubeData/OzmVC.h"
#include "3_Collections/OzmBLOB.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmCompoundSubObj.h"
#include "4_ObjectModel/OzmFullObjID.h"
#include "4_ObjectModel/OzmStrongObjRef.h"

#include <cstdint>
#include <memory>
#include <set>

namespace Ozm::KavraLib {
class PluginFactory;
}

// "OzmQBXStatisticsMode".
enum OzmQBXStatisticsMode_e : int32_t
{
  eOzmQBXStatisticsModeNone = 0,
  eOzmQBXStatisticsModeMinMaxValues = 1,
  eOzmQBXStatisticsModeMinMaxValuesExcludingValueRangeMinAndLess = 2,
  eOzmQBXStatisticsModeHistogram = 3,
};

// "OzmQBXPrefetchMode".
enum OzmQBXPrefetchMode_e : int32_t
{
  eOzmQBXPrefetchModeOff = 0,
  eOzmQBXPrefetchModeOnce = 1,
  eOzmQBXPrefetchModeAlways = 2,
};

// "OzmCompressionPreviewMode".
enum OzmCompressionPreviewMode_e : int32_t
{
  eOzmCompressionPreviewModeNone = 0,
  eOzmCompressionPreviewModeCompressed = 1,
  eOzmCompressionPreviewModeDelta = 2,
};

// "OzmQBXMultithreadingMode".
enum OzmQBXMultithreadingMode_e : int32_t
{
  eOzmQBXMultithreadingModeThreadPerProcessor = 0,
  eOzmQBXMultithreadingModeForceMultithreadingWhenRemapping = 1,
  eOzmQBXMultithreadingModeForceMultithreadingAlways = 2,
};

// "OzmQBXCachePolicy".
enum OzmQBXCachePolicy_e : int32_t
{
  eOzmQBXCachePolicyNormal = 0,
  eOzmQBXCachePolicyTimeoutImmediately = 1,
};

constexpr int32_t OZMQBX_MAX_INPUTS = 8;

class OzmQBX_c : public OzmObj_tc<OzmQBX_c, OzmDataFlowObject_c>, public OzmVolumeDataLayoutUser_c
{
public:
  OzmQBX_c();
  ~OzmQBX_c() override;

  // --- Operations of the bases, in their slots --------------------------------------------------------
  // A plug-in parameter changed while the object was in edit mode: apply the parameters and refresh.
  void OnExitingEditMode() override;
  // Enters access mode on the inputs first; refuses ("INVALIDARGUMENT") when inputs are missing.
  IOzmObj *OnEnterAccessMode(bool isRecursive, OzmObjEnteredList_t *pEntered) override;
  void OnExitAccessMode() override;
  void DropSubscriptions() override;
  void RefreshSubscriptions() override;
  // "Name (caching not enabled)", "Name (fully cached on disk, sealed)", "Name (50.0% cached on disk)" ...
  void GetTypeDisplayName(OzmString_c *pText) const override;
  void SetName(const char *szName) override;
  // One volume input, "DerivedFromInputChannels": the inputs follow the input channel descriptor lists.
  const OzmInputDescriptors_c *GetInputDescriptors() const override;
  OzmDataFlowInputBlock_c *GetInputs() override { return &cInputBlock; }

  // --- Operations of OzmQBX_c, in their order ---------------------------------------------------------
  virtual bool IsReadyToProduce();
  virtual OzmStrongObjRefContainer_c *GetPluginParameterList();
  // The custom layer's index in the layout, found or made; -1 when the volume has no layout or the
  // arrangement is refused (the arguments may come from clients).
  virtual int32_t CreateLayer(const OzmVolumeDataLayout_c::CustomLayer_s &rLayer);
  virtual bool CanForwardChannel(OzmVolumeDataLayout_c *pInputLayout, int32_t nChannel);
  virtual void UpdatePrefetchStatus();
  virtual bool CanProduceLODs();
  virtual void RefreshInputs();
  virtual std::unique_ptr<OzmVolumeDataRequestFactory_c> CreateRequestFactory();
  virtual std::unique_ptr<OzmVolumeDataRequest_c> CreateRequest(int32_t nProcessingUnit);
  virtual OzmDimensionGroup_e GetFullSizeDimensionGroup();
  virtual void CreateLayers();
  virtual bool ValidateInputs();
  virtual void ClassifyLayers(const OzmVolumeDataLayerDescriptor *pDescriptor, bool isFlag);
  virtual void ClassifyLayer(OzmVolumeDataLayer_c *pLayer, bool *pIsPrefetch);
  virtual int32_t Get2DBrickSizeFactor();
  virtual bool UseGrowingCacheFile();
  virtual Ozm::KavraLib::PluginFactory *GetPluginFactory();
  virtual bool ApplyPluginParameters();
  virtual void InvalidateRegion(const int32_t anMin[6], const int32_t anMax[6],
                                const uint64_t *pContentsHash);
  virtual void InvalidateData(const uint64_t *pContentsHash, bool isAllLayers);
  virtual bool OnInputRegionInvalidated(int32_t nInput, const int32_t anMin[6], const int32_t anMax[6],
                                        const uint64_t *pContentsHash);
  virtual bool RebuildLayoutFromInputs();
  virtual OzmDimensionGroup_e GetDefaultDimensionGroup();
  virtual std::unique_ptr<OzmProcessorAssignment_c> CreateProcessorAssignment();
  // The arrangement of layer nLayerIndex (group, offsets, sizes, bricks, LOD, extra margins).
  virtual bool PrepareLayer(int32_t nLayerIndex, const OzmVolumeDataLayerDescriptor &rArrangement,
                            bool isUseLayoutMargins);

  // --- Layout-user operations ---------------------------------------------------------------------------
  void OnLayoutRegistered(OzmVolumeDataLayout_c *pLayout) override;
  void OnLayoutRemoved(OzmVolumeDataLayout_c *pLayout) override;
  void OnLayoutDestroyed(OzmVolumeDataLayout_c *pLayout) override;
  void OnProduceStatusChanged(OzmVolumeDataLayout_c *pLayout) override;
  void OnMetadataChanged(OzmVolumeDataLayout_c *pLayout) override;
  void OnRegionInvalidated(OzmVolumeDataLayout_c *pLayout, const int32_t anMin[6], const int32_t anMax[6],
                           uint64_t uHash) override;
  void OnDataInvalidated(OzmVolumeDataLayout_c *pLayout, uint64_t uHash) override;

  // The first input whose volume's layout is this one (0 when none); its "auInputQBXContentsHash" takes the
  // layout's contents hash.
  int32_t FindInputIndex(OzmVolumeDataLayout_c *pLayout);
  OzmVolumeDataLayout_c *GetLayout() const { return m_pLayout; }
  // The volume's layout, replacing (and withdrawing) the previous one; null withdraws.
  void SetLayout(OzmVolumeDataLayout_c *pLayout);
  bool IsReady() const { return m_isReady != 0; }
  uint64_t GetProcessingUnitMask() const { return m_uProcessingUnitMask; }
  int32_t GetLODSource(int32_t nLayer) const { return m_anLODSource[nLayer]; }

  // --- Published members, in their registration order (the registration takes the offsets) ----------
  int32_t isSealed = 0;
  int32_t isSaveCacheData = 0;
  int32_t isDeleteCacheData = 0;
  OzmDataFlowInputBlock_c cInputBlock; // "nInputQBXCount", "acInputQBXConnection", "acInputQBXDefaultChannel"
  uint64_t auInputQBXContentsHash[OZMQBX_MAX_INPUTS] = {};
  uint64_t uInputDataHash = 0;
  OzmInputChannelDescriptorList_t alcInputChannelDescriptor[OZMQBX_MAX_INPUTS];
  OzmString_c cCacheFileName;
  int32_t isCopyFileWhenCacheFileNameChanges = 0;
  int32_t ePrefetchMode = eOzmQBXPrefetchModeOff;
  int32_t isUseHighMemoryPrefetching = 0;
  int32_t eStatisticsMode = eOzmQBXStatisticsModeNone;
  int32_t eMultiThreadingMode = eOzmQBXMultithreadingModeThreadPerProcessor;
  int32_t eCachePolicy = eOzmQBXCachePolicyNormal;
  OzmString_c cPrefetchStatus;
  OzmString_c cLayerStatusPrefetchStatus;
  float rLayerStatusPrefetchComplete = 0;
  float rCachedOnDiskFactor = 0;
  OzmString_c cLastFileError;
  OzmStrongObjRefList_c lpcQBXMetadataList;
  OzmFullObjID_g gCopyLayoutFrom;
  OzmFullObjID_g gCopyLayoutTo;
  OzmVCL_c cVCL;
  int32_t isOverrideLODGeneration = 0;
  int32_t eCompressionMethod = eOzmCompressionMethodWavelet;
  float rCompressionTolerance = 25;
  int32_t nPreviewBytesCompressed = 0;
  int32_t nPreviewBytesUncompressed = 0;
  float rCompressionPreviewRatio = 0;
  double rPSNR = 0;
  double rAverageErrorPercentage = 0;
  double rMaxErrorPercentage = 0;
  double rStandardDeviationPercentage = 0;
  int32_t ClearPreviewCompressionStats = 0;
  int32_t eCompressionPreviewMode = eOzmCompressionPreviewModeNone;
  OzmR32Range_s cActualValueRange = {0, 0};
  int32_t nHistogramBucketCount = 256;
  OzmBLOB_c cHistogramBLOB;
  int32_t isRequestAllNonEmptyVolumeSubsets = 0;
  float rRequestAllNonEmptyVolumeSubsetsProgress = 0;
  int32_t eRequestAllNonEmptyVolumeSubsetsLODLevelMax = OZMLODLEVELS_MAX;
  // By dimension group value 0 to 40; the single dimensions 0 to 5 carry no property.
  int32_t aisCache[OZMDIMENSIONGROUP_2D3D_COUNT] = {};
  int32_t aeProduceStatus[OZMDIMENSIONGROUP_2D3D_COUNT] = {};

  // Registration: the input channel descriptor types, the categories, "OzmQBX" with its enumerators, value
  // types, properties and handlers. Unregistration removes them in the fixed order.
  static void RegisterTypes();
  static void UnregisterTypes();

private:
  static void EndCreateCB(OzmObj_c *pObj, OzmEC_c *pContext);
  static void PrepareDeleteCB(OzmObj_c *pObj, OzmEC_c *pContext);
  static void BeginDeleteCB(OzmObj_c *pObj, OzmEC_c *pContext);
  // The update cycle's refresh from the inputs; its body comes with the update cycle.
  void RefreshFromInputs(bool isForceChange);
  void ReleaseLayout();

  // Internal state.
  uint8_t m_isSaveGuard = 0;
  uint8_t m_isLayoutGuard = 0;
  uint8_t m_isPluginQueryGuard = 0;
  uint8_t m_isCacheReopenPending = 0;
  uint8_t m_isCachedGroupsChanged = 0;
  uint8_t m_isMetadataChanged = 0;
  int32_t m_nNonEmptyRequestsInFlight = 0;
  int32_t m_isInputsValid = 0;
  uint8_t m_isReady = 1;
  uint64_t m_uLastContentsHash = 0;
  int32_t m_isLastLODOverride = 0;
  int32_t m_isParametersChangedInEditMode = 0;
  OzmVolumeDataLayout_c *m_pLayout = nullptr; // registered under this object's id, withdrawn with it
  OzmString_c m_cAdoptedCacheFileName;
  OzmString_c m_cCurrentCacheFileName;
  int32_t m_anLODSource[OzmVolumeDataLayout_c::c_nMaxLayers];
  struct Previous_s
  {
    int32_t eStatisticsMode = 0;
    int32_t eMultiThreadingMode = 0;
    int32_t eCachePolicy = 0;
    int32_t eCompressionMethod = eOzmCompressionMethodWavelet;
    float rEffectiveTolerance = 25;
    int32_t eCompressionPreviewMode = 0;
    int32_t isUseHighMemoryPrefetching = 0;
    int32_t isSealed = 0;
    int64_t oLODPlugin = -1;
    int32_t aisCache[OZMDIMENSIONGROUP_2D3D_COUNT] = {};
  } m_oPrevious;
  double m_adCompressionAccumulators[5] = {};
  int32_t m_isActualRangeValid = 0;
  std::set<int64_t> m_sPendingInputDataRequests;
  uint64_t m_auHashes[3] = {}; // layout parameters, dimensions, input channel descriptors
  uint64_t m_uProcessingUnitMask = 1;
  int64_t m_oLODPlugin = -1;
};

uint16_t OzmQBX_GetTypeID(); // "OzmQBX", 0 while not registered
