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
#include "5_ProxyInterface/OzmVolumeDataInterfaces.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>

namespace Ozm::KavraLib {
class PluginFactory;
class QBXPlugin;
class QBXLODPlugin;
class VolumeDataCacheItem;
} // namespace Ozm::KavraLib
class OzmVolumeDataChunk_c;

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

// What a plug-in reports for one channel of an input it reads.
struct OzmPluginInputChannelDescriptor_s
{
  int32_t nInput;
  const char *szName;
  const char *szUnit;
  int32_t uFlags; // bit 0 read, bit 1 forwarded, bit 2 optional
  int32_t eFormat;
  int32_t nComponents; // 1, 2 or 4
  int32_t eMapping;    // 0 direct, 1 trace
  uint8_t isReplaceNoValue;
  float rNoValue;
};

// An origin and three axis vectors (inline, crossline, vertical), x, y and z each.
struct OzmQBXSurveyTransform_s
{
  double adOrigin[3];
  double adInline[3];
  double adCrossline[3];
  double adVertical[3];
};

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

  // --- Update cycle and sealed state ------------------------------------------------------------------
  static void UpdateInternalDataCB(OzmObj_c *pObj, OzmEC_c *pContext);
  // Re-reads inputs, hashes and the sealed state; keeps, patches or rebuilds the layout.
  void RefreshFromInputs(bool isForceChange);
  void UpdateVolumeDataLayout(bool isParametersChanged, bool isRecheckPlugins);
  uint64_t CalculateInputChannelHash();
  void InstallRequestFactories();
  // "gCopyLayoutTo": the layout parameters go to that volume, which then updates. "gCopyLayoutFrom": that
  // volume is asked to copy its parameters here. One-shot: the reference is cleared. Volumes of the calling
  // thread only (the scene edit that would carry the copy to another thread does not exist yet).
  void CopyLayoutTo();
  void CopyLayoutFrom();

  // --- Plug-in instances -------------------------------------------------------------------------------
  // Unit 0 to 7, 8 the main instance; none while sealed, for a unit not in use, or without a factory.
  Ozm::KavraLib::QBXPlugin *GetPluginInstance(int32_t nUnit);
  // The level-of-detail plug-in's instance of the unit: none while sealed, without a reference, for a
  // plug-in of another kind, or for a unit not in use.
  Ozm::KavraLib::QBXLODPlugin *GetLODPluginInstance(int32_t nUnit);
  void ReleasePluginInstances();
  // The main instance's dimensions, channels and axes into the layout parameters. A report that breaks
  // the descriptor contract is refused (logged and added to the error messages): false, nothing applied.
  bool ApplyPluginDescriptors(Ozm::KavraLib::QBXPlugin *pInstance);
  void CreatePluginParameters(Ozm::KavraLib::PluginFactory *pFactory);
  // Brick production on a cache thread with unit nUnit's instance, excluded from the engine thread's
  // updates and releases of that instance. False when the unit has no instance.
  bool ProduceBrick(int32_t nUnit, Ozm::KavraLib::VolumeDataCacheItem *const *ppItems, int32_t nItemCount,
                    void *pPluginContext);
  int32_t GetPluginChannelCount() const { return m_nPluginChannelCount; }

  // --- Invalidation, produce status and data-flow inputs ----------------------------------------------
  void InvalidateLayout();
  void SetContentsHash(const uint64_t *pHash); // 0: a new unique value
  bool UpdateProduceStatus();
  void UpdateInputs();
  void UpdateReadyState();
  bool AreDataInputsAvailable();
  bool IsInputsValid() const { return m_isInputsValid != 0; }

  // --- Chunk writing and statistics --------------------------------------------------------------------
  // Queues the chunk's new data, copies the changed region into the margins of its neighbours, announces
  // the region and waits until at most four writes are pending. Region min and max all zero: no region.
  void WriteChunkData(const OzmVolumeDataChunk_c &rChunk, const OzmBLOB_c &rData, const int32_t anMin[6],
                      const int32_t anMax[6], const int64_t *pSkipChunks, int32_t nSkipCount);
  // The chunk's stored data and its pitches (along the chunk's dimensions); false when the store has none.
  bool ReadChunkData(const OzmVolumeDataChunk_c &rChunk, OzmBLOB_c *pData, int32_t anPitch[6]);
  void InstallStatisticsPostProcessor();
  void InstallCompressionPreviewPostProcessor();
  void MarkMetadataChanged();
  // Lists the descriptor for its input and, when the input's layout carries the channel as described, adds
  // it to the channel list. A report that breaks the contract (input, mapping or components out of range)
  // is refused, logged and added to the error messages: false, nothing listed.
  bool AddInputChannelFromPlugin(OzmQBXChannelList *pList, const OzmPluginInputChannelDescriptor_s &rReport,
                                 int32_t nPluginChannel);
  // The forwarded entries become this volume's channels 1, 2 ... after the primary; an entry whose channel
  // cannot be forwarded leaves the list.
  void AddForwardedChannels(OzmQBXChannelList *pList);
  // Name and unit equal, the dimension's first coordinate on the axis's grid, the same step.
  bool IsAxisCompatible(int32_t nDimension, const Ozm::KavraLib::AxisDescriptor &rAxis) const;
  // The dimension's coordinate range lies within the axis's range (in either direction).
  bool IsAxisRangeInside(int32_t nDimension, const Ozm::KavraLib::AxisDescriptor &rAxis) const;
  // From the "SurveyCoordinateSystem" metadata and the "Inline", "Crossline" and time or depth dimensions.
  OzmQBXSurveyTransform_s GetSurveyTransform() const;
  // The common range of the inputs' axes of that name and unit; count 1 and range 0 to 0 without one.
  Ozm::KavraLib::AxisDescriptor GetAxisDescriptorFromInputs(const char *szName, const char *szUnit);
  void SetupLayerSource(OzmVolumeDataLayer_c *pLayer);
  void ClassifyAllLayers(bool isPrefetch);
  static void QBXStatisticsCB(OzmObj_c *pObj, OzmEC_c *pContext);
  static void QBXCompressionStatisticsCB(OzmObj_c *pObj, OzmEC_c *pContext);
  static void NotifyVolumeDataLayoutRegionInvalidatedCB(OzmObj_c *pObj, OzmEC_c *pContext);
  static void PluginParametersChangedCB(OzmObj_c *pObj, OzmEC_c *pContext);
  static void MergeQBXMetadataCB(OzmObj_c *pObj, OzmEC_c *pContext);
  static void NotifyVolumeDataLayerFullyCachedCB(OzmObj_c *pObj, OzmEC_c *pContext);
  // The data-flow inputs' events.
  static void NotifyInputDataChangedCB(OzmObj_c *pObj, OzmEC_c *pContext);
  static void DeliverPropertyDataCB(OzmObj_c *pObj, OzmEC_c *pContext);
  static void RelayContentsHashChangedCB(OzmObj_c *pObj, OzmEC_c *pContext);
  static void RelayInputsDefinedChangedCB(OzmObj_c *pObj, OzmEC_c *pContext);
  static void RelayBeginDeleteCB(OzmObj_c *pObj, OzmEC_c *pContext);
  static void DeliverShapeDataCB(OzmObj_c *pObj, OzmEC_c *pContext);
  // A change of the memory configuration: the processing-unit mask and the cache keep time follow it.
  static void RelayNotifyChangeCB(OzmObj_c *pObj, OzmEC_c *pContext);
  // The memory configuration's processing-unit mask (unit 0 alone without the object).
  static uint64_t GetConfiguredProcessingUnitMask();
  // The layout's cache keep time: 0 for "TimeoutImmediately", else the memory configuration's timeout.
  int32_t GetCacheKeepTime() const;

  // --- Non-empty chunk run -------------------------------------------------------------------------------
  // Per frame: the non-empty run's step; the run ends when its progress reaches exactly 1.
  static void RunCB(OzmObj_c *pObj, OzmEC_c *pContext);
  // Requests every chunk of the default three-dimensional group up to the chosen LOD that is not constant
  // zero, a bounded number at a time.
  void StepNonEmptyRequests();
  bool IsNonEmptyRunActive() const { return m_isNonEmptyRunning != 0; }
  // The store's own subset deliveries: a non-empty subset answers one pending non-empty request.
  static void DeliverVolumeSubsetCB(OzmObj_c *pObj, OzmEC_c *pContext);
  // A reference context that admits volume data stores only.
  static OzmSubObjTypeContext_c *GetStoreReferenceContext();
  // Binds the handlers of the events registered after the type (the event registration step calls it).
  static void RegisterPluginAndStatisticsHandlers();
  OzmVolumeDataLayout_c *GetLayout() const { return m_pLayout; }
  // The volume's layout, replacing (and withdrawing) the previous one; null withdraws.
  void SetLayout(OzmVolumeDataLayout_c *pLayout);
  bool IsReady() const { return m_isReady != 0; }
  uint64_t GetProcessingUnitMask() const { return m_uProcessingUnitMask; }
  int32_t GetLODSource(int32_t nLayer) const { return m_anLODSource[nLayer]; }
  // By layer index the layer the level-of-detail plug-in reads from (-1 for none).
  const int32_t *GetLODSourceTable() const { return m_anLODSource; }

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
  int64_t nPreviewBytesCompressed = 0; // 64-bit: the sums pass 2 GiB on large volumes
  int64_t nPreviewBytesUncompressed = 0;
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
  // The level-of-detail plug-in: an "OzmPlugin" object id, -1 for none. The kinds that offer one publish
  // it ("QBXLODPlugin"); a change takes effect at the next update.
  int64_t oQBXLODPlugin = -1;

  // Registration: the input channel descriptor types, the categories, "OzmQBX" with its enumerators, value
  // types, properties and handlers. Unregistration removes them in the fixed order.
  static void RegisterTypes();
  static void UnregisterTypes();

private:
  static void EndCreateCB(OzmObj_c *pObj, OzmEC_c *pContext);
  static void PrepareDeleteCB(OzmObj_c *pObj, OzmEC_c *pContext);
  static void BeginDeleteCB(OzmObj_c *pObj, OzmEC_c *pContext);
  void ReleaseLayout();
  // "Name: text" into the error messages (level 1).
  void AddError(const char *szText);
  void LogReportedStatistics();
  // Whether the larger cache limit holds one chunk of the LOD 0 source in every channel, with 32 MB to
  // spare (the layers are classified for prefetching while the size is taken).
  bool HasCacheForHighMemoryPrefetch();
  void SetFloatWithChange(float *pMember, float rValue);
  void SetDoubleWithChange(double *pMember, double rValue);
  void SetInt64WithChange(int64_t *pMember, int64_t nValue);

  // Internal state.
  uint8_t m_isSaveGuard = 0;
  uint8_t m_isLayoutGuard = 0;
  uint8_t m_isPluginQueryGuard = 0;
  uint8_t m_isCacheReopenPending = 0;
  uint8_t m_isCachedGroupsChanged = 0;
  uint8_t m_isMetadataChanged = 0;
  int32_t m_nNonEmptyRequestsInFlight = 0;
  uint8_t m_isNonEmptyRunning = 0;
  int32_t m_nNonEmptyLOD = 0;
  int64_t m_nNonEmptyChunk = 0;
  uint8_t m_isMemorySubscribed = 0;
  uint8_t m_isLODFactoryInstalled = 0; // the layout holds a factory that points at the LOD instances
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
  // Plug-in instances: units 0 to 7 and the main instance 8, with the factory that made them. A unit's
  // mutex is held while a cache thread produces with its instance and while the engine thread updates or
  // releases it.
  Ozm::KavraLib::QBXPlugin *m_apPlugin[9] = {};
  Ozm::KavraLib::PluginFactory *m_pPluginFactory = nullptr;
  // The level-of-detail plug-in's instances and factory, released with the others.
  Ozm::KavraLib::QBXLODPlugin *m_apLODPlugin[9] = {};
  Ozm::KavraLib::PluginFactory *m_pLODPluginFactory = nullptr;
  std::mutex m_aoPluginMutex[9];
  int32_t m_nPluginChannelCount = 0;
  int64_t m_nCompressionVoxels = 0;
  int64_t m_anSubscribed[OZMQBX_MAX_INPUTS] = {-1, -1, -1, -1, -1, -1, -1, -1}; // inputs listened to

  void NotifyPluginDataInvalidated(Ozm::KavraLib::QBXPlugin *pInstance);
};

// The sums of the compression-preview reports and the figures made from them.
struct OzmQBXCompressionSums_s
{
  int64_t nBytesUncompressed = 0;
  int64_t nBytesCompressed = 0;
  double rAbsolute = 0;  // sum of absolute differences
  double rDeviation = 0; // sum of deviations
  double rSquared = 0;   // sum of squared differences
  double rLargest = 0;   // largest error
  double rVoxels = 0;
};
struct OzmQBXCompressionFigures_s
{
  float rRatio = 0;
  double rPSNR = 0; // +infinity without error
  double rAverageErrorPercentage = 0;
  double rMaxErrorPercentage = 0;
  double rStandardDeviationPercentage = 0;
};
// Ratio, PSNR (peak r x r for R32 data, else 1, r the value range) and the error percentages of r; never
// NaN.
OzmQBXCompressionFigures_s OzmQBX_ComputeCompressionFigures(const OzmQBXCompressionSums_s &rSums,
                                                            int32_t eVoxelFormat,
                                                            const OzmR32Range_s &rValueRange);
// Adds the counts of a histogram into another, bucket by bucket.
void OzmQBX_MergeHistogram(uint64_t *pTo, const uint64_t *pAdd, int64_t nBuckets);

uint16_t OzmQBX_GetTypeID(); // "OzmQBX", 0 while not registered
