#pragma once
// The volume data layout: how the data of one volume data store is cut into chunks. It holds the store's
// dimensions (up to six), its channels and its layers, where one layer is one channel at one level of
// detail in one chunk arrangement (normally one dimension group of two or three dimensions). Caches,
// stores, readout kernels, renderers, data sources and plug-ins address volume data through a layout, its
// layers and chunk indices.
//
// A layout is an engine object ("OzmVolumeDataLayout") made by its store, a child of the thread's root
// object, and published in the process-wide registry under the store's full object id. Users (other volumes,
// caches) subscribe to a store id and are told when a layout is registered, withdrawn or changed.
//
// Layers live in a table of 1024 slots; a layout that would need more refuses the new layer instead of
// writing past the table (the operations that build layers report it).
//
// Concurrency:
// - The registry (records, layouts, user lists) is guarded by its own mutex: cache threads look layouts up
//   while the engine thread registers them. Users are called outside that mutex, on a copy of the list.
// - While a layout is registered, every structural change runs under the volume data cache's lock, taken
//   once per outermost change (LockForChange / UnlockAfterChange).
// - Pending counts: "OzmVolumeDataLayout_c::StaticGetPendingRequestCountMutex()"; remap sources:
//   "OzmVolumeDataLayout_c::StaticGetRemapInfoMutex()"; unique hashes: "GetUniqueHash". Lock order: the
//   registry mutex is never held while another of these is taken.
// Everything else belongs to the store's thread.

#include "0_BasicTypes/OzmQBX/OzmVCL.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataCacheStandIn.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayer.h"
#include "1_CubeData/OzmNDBox.h"
#include "1_CubeData/OzmVC.h"
#include "3_Collections/OzmBLOB.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmFullObjID.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmStrongObjRef.h"
#include "5_ProxyInterface/OzmVolumeDataInterfaces.h"

#include <cstdint>
#include <memory>

class OzmMutex;
class OzmVolumeDataChannelMapping_c;
class OzmVolumeDataChunk_c;
class OzmVolumeDataLayout_c;

// A listener of the layouts of one store id. The first three operations must be given; the others do
// nothing by default.
class OzmVolumeDataLayoutUser_c
{
public:
  virtual ~OzmVolumeDataLayoutUser_c();
  virtual void OnLayoutRegistered(OzmVolumeDataLayout_c *pLayout) = 0;
  virtual void OnLayoutRemoved(OzmVolumeDataLayout_c *pLayout) = 0;
  virtual void OnLayoutDestroyed(OzmVolumeDataLayout_c *pLayout) = 0;
  virtual void OnProduceStatusChanged(OzmVolumeDataLayout_c *) {}
  virtual void OnMetadataChanged(OzmVolumeDataLayout_c *) {}
  virtual void OnRegionInvalidated(OzmVolumeDataLayout_c *, const int32_t[6], const int32_t[6], uint64_t) {}
  virtual void OnDataInvalidated(OzmVolumeDataLayout_c *, uint64_t) {}
  virtual void OnChunkCached(OzmVolumeDataLayout_c *, const OzmVolumeDataChunk_c &) {}
  virtual void OnChunkReleased(OzmVolumeDataLayout_c *, const OzmVolumeDataChunk_c &) {}
};

// The channel and axis records of the layout's read access.
using OzmVolumeDataLayoutChannelDescriptor_s = Ozm::KavraLib::ChannelDescriptor;
using OzmVolumeDataLayoutAxisDescriptor_s = Ozm::KavraLib::AxisDescriptor;

// The layout's read access as plug-ins and engine components get it: every operation forwards to the
// layout's own operation of the same name.
class OzmVolumeDataLayoutAccess_c final : public Ozm::KavraLib::VolumeDataLayout
{
public:
  explicit OzmVolumeDataLayoutAccess_c(const OzmVolumeDataLayout_c *pLayout) : m_pLayout(pLayout) {}
  OzmVolumeDataLayoutAccess_c(const OzmVolumeDataLayoutAccess_c &) = delete;
  OzmVolumeDataLayoutAccess_c &operator=(const OzmVolumeDataLayoutAccess_c &) = delete;

  bool IsMetadataIntAvailable(const char *szCategory, const char *szName) const override;
  bool IsMetadataIntVector2Available(const char *szCategory, const char *szName) const override;
  bool IsMetadataIntVector3Available(const char *szCategory, const char *szName) const override;
  bool IsMetadataIntVector4Available(const char *szCategory, const char *szName) const override;
  bool IsMetadataFloatAvailable(const char *szCategory, const char *szName) const override;
  bool IsMetadataFloatVector2Available(const char *szCategory, const char *szName) const override;
  bool IsMetadataFloatVector3Available(const char *szCategory, const char *szName) const override;
  bool IsMetadataFloatVector4Available(const char *szCategory, const char *szName) const override;
  bool IsMetadataDoubleAvailable(const char *szCategory, const char *szName) const override;
  bool IsMetadataDoubleVector2Available(const char *szCategory, const char *szName) const override;
  bool IsMetadataDoubleVector3Available(const char *szCategory, const char *szName) const override;
  bool IsMetadataDoubleVector4Available(const char *szCategory, const char *szName) const override;
  bool IsMetadataStringAvailable(const char *szCategory, const char *szName) const override;
  bool IsMetadataBLOBAvailable(const char *szCategory, const char *szName) const override;
  int32_t GetMetadataInt(const char *szCategory, const char *szName) const override;
  Ozm::KavraLib::IntVector2 GetMetadataIntVector2(const char *szCategory, const char *szName) const override;
  Ozm::KavraLib::IntVector3 GetMetadataIntVector3(const char *szCategory, const char *szName) const override;
  Ozm::KavraLib::IntVector4 GetMetadataIntVector4(const char *szCategory, const char *szName) const override;
  float GetMetadataFloat(const char *szCategory, const char *szName) const override;
  Ozm::KavraLib::FloatVector2 GetMetadataFloatVector2(const char *szCategory,
                                                      const char *szName) const override;
  Ozm::KavraLib::FloatVector3 GetMetadataFloatVector3(const char *szCategory,
                                                      const char *szName) const override;
  Ozm::KavraLib::FloatVector4 GetMetadataFloatVector4(const char *szCategory,
                                                      const char *szName) const override;
  double GetMetadataDouble(const char *szCategory, const char *szName) const override;
  Ozm::KavraLib::DoubleVector2 GetMetadataDoubleVector2(const char *szCategory,
                                                        const char *szName) const override;
  Ozm::KavraLib::DoubleVector3 GetMetadataDoubleVector3(const char *szCategory,
                                                        const char *szName) const override;
  Ozm::KavraLib::DoubleVector4 GetMetadataDoubleVector4(const char *szCategory,
                                                        const char *szName) const override;
  const char *GetMetadataString(const char *szCategory, const char *szName) const override;
  const OzmBLOB_c *GetMetadataBLOB(const char *szCategory, const char *szName) const override;

  int32_t GetDimensionality() const override;
  int32_t GetChannelCount() const override;
  bool IsChannelAvailable(const char *szName) const override;
  int32_t GetChannelIndex(const char *szName) const override;
  Ozm::KavraLib::ChannelDescriptor GetChannelDescriptor(int32_t nChannel) const override;
  Ozm::KavraLib::AxisDescriptor GetAxisDescriptor(int32_t nDimension) const override;
  int32_t GetChannelFormat(int32_t nChannel) const override;
  int32_t GetChannelComponentCount(int32_t nChannel) const override;
  const char *GetChannelName(int32_t nChannel) const override;
  const char *GetChannelUnit(int32_t nChannel) const override;
  float GetChannelValueRangeMin(int32_t nChannel) const override;
  float GetChannelValueRangeMax(int32_t nChannel) const override;
  bool IsChannelDiscrete(int32_t nChannel) const override;
  bool IsChannelRenderable(int32_t nChannel) const override;
  bool IsChannelAllowingLossyCompression(int32_t nChannel) const override;
  int32_t GetChannelMapping(int32_t nChannel) const override;
  int32_t GetDimensionNumSamples(int32_t nDimension) const override;
  const char *GetDimensionName(int32_t nDimension) const override;
  const char *GetDimensionUnit(int32_t nDimension) const override;
  float GetDimensionMin(int32_t nDimension) const override;
  float GetDimensionMax(int32_t nDimension) const override;
  Ozm::Util::IJKGridDefinition GetIJKGridDefinition() const override;
  bool IsChannelUseNoValue(int32_t nChannel) const override;
  float GetChannelNoValue(int32_t nChannel) const override;

private:
  template <typename VECTOR>
  VECTOR GetVector(int32_t eType, const char *szCategory, const char *szName) const;

  const OzmVolumeDataLayout_c *m_pLayout;
};

class OzmVolumeDataLayout_c : public OzmObj_tc<OzmVolumeDataLayout_c>
{
public:
  static constexpr int32_t c_nMaxLayers = 1024;
  static constexpr int32_t c_nGroupTableSize = OZMDIMENSIONGROUP_2D3D_COUNT; // groups 0 to 40

  OzmVolumeDataLayout_c();
  ~OzmVolumeDataLayout_c() override;
  bool IsReadOnly() const override { return m_isReadOnly; }

  // --- Creation and set-up (the store's thread) --------------------------------------------------------
  struct Setup_s
  {
    OzmFullObjID_g gStoreID;
    int32_t nDimensionCount = 3;
    int32_t anDimensionSize[6] = {1, 1, 1, 1, 1, 1};
    int32_t nNegativeMargin = 0;
    int32_t nPositiveMargin = 0;
    const OzmVolumeDataChannelDescriptorList_t *pChannels = nullptr;
    int32_t nOverrideChannel = -1;
    OzmR32Range_s cOverrideValueRange = {0, 0};
    uint64_t uContentsHash = 0;
    OzmCompressionMethod_e eCompressionMethod = eOzmCompressionMethodNone;
    float rCompressionTolerance = 0;
    int32_t iFullResolutionDimension = -1;
  };
  // A new layout object, a child of the calling thread's root object, initialised (not registered).
  static OzmVolumeDataLayout_c *Create(const Setup_s &rSetup);
  void Initialize(const Setup_s &rSetup);

  void SetDimensionName(int32_t d, const char *szName);
  void SetDimensionUnit(int32_t d, const char *szUnit);
  void SetDimensionCoordinateRange(int32_t d, const OzmR32Range_s &rRange);
  // Merges into channel i with the forced merge of the channel descriptors.
  void UpdateChannelDescriptor(int32_t nChannel, const OzmVolumeDataChannelDescriptor_c &rDescriptor);
  void SetHistogramPostProcessor(std::unique_ptr<OzmVolumeDataPostProcessor_c> pProcessor);
  void SetCompressionPreviewPostProcessor(std::unique_ptr<OzmVolumeDataPostProcessor_c> pProcessor);
  void SetRequestFactories(std::unique_ptr<OzmVolumeDataRequestFactory_c> pFactory,
                           std::unique_ptr<OzmVolumeDataRequestFactory_c> pSecondFactory,
                           std::unique_ptr<OzmVolumeDataRequestFactory_c> pLODFactory);
  void SetValueRangeOverride(int32_t nChannel, const OzmR32Range_s &rRange);
  void SetCacheKeepTime(int32_t nMilliseconds) { m_nCacheKeepTime = nMilliseconds; }
  void SetContentsHash(uint64_t uHash) { m_uContentsHash = uHash; }
  // Called by the cache (under its lock for registered layouts).
  void SetStoreInfo(OzmCompressionMethod_e eMethod, float rTolerance, OzmVolumeDataStore_c *pStore,
                    bool isReadOnly);
  // Empties the metadata list and copies every item of the given list into it; whether anything changed.
  bool SetMetadata(const OzmStrongObjRefContainer_c *pMetadata);

  // The standard pyramid of one group: LODs 0 .. c-1 (kind 0, Normal) of every renderable channel, further
  // LODs (kind 3) until every decimated dimension fits one chunk, LOD 0 only (kind 1) for the others. False,
  // with nothing built, when the brick is below 1 or the layer table cannot hold the pyramid.
  bool BuildLODLayers(OzmDimensionGroup_e eGroup, int32_t nBrickSize, int32_t nLODCount);
  // m LODs of custom layers (found or built) for the virtual texture cache: bricks of the group's dimensions
  // in order, extra margins e0 / e1 scaled by the LOD. False (ppOut untouched beyond the LODs found) when
  // a brick is below 1 or the table is full.
  bool FindOrCreateLODChain(OzmDimensionGroup_e eGroup, const int32_t *pBricks, int32_t nExtraBefore,
                            int32_t nExtraAfter, int32_t nLODCount, OzmVolumeDataLayer_c **ppOut,
                            int32_t nChannel);
  // A custom layer's channel-0 layer, found or built; null when the arrangement makes no chunks (a brick
  // below 1 ...), the layout has no channels, or the table is full. The arguments may come from clients.
  struct CustomLayer_s
  {
    OzmDimensionGroup_e eGroup = OzmDimensionGroup_e::None;
    int32_t anOffset[6] = {};
    int32_t anSize[6] = {1, 1, 1, 1, 1, 1};
    int32_t anBrick[6] = {1, 1, 1, 1, 1, 1};
    int32_t nLOD = 0;
    int32_t anExtraBefore[6] = {};
    int32_t anExtraAfter[6] = {};
    int32_t isBorder = 0;
    int32_t anBorderBefore[6] = {};
    int32_t anBorderAfter[6] = {};
    bool isUseLayoutMargins = false;
  };
  OzmVolumeDataLayer_c *FindOrCreateLayer(const CustomLayer_s &rLayer);

  // --- Lookup ----------------------------------------------------------------------------------------------
  OzmVolumeDataLayer_c *FindLayer(OzmDimensionGroup_e eGroup, int32_t nChannel) const;
  OzmVolumeDataLayer_c *FindLastLODLayer(OzmDimensionGroup_e eGroup, int32_t nChannel) const;
  OzmVolumeDataLayer_c *GetLayer(int32_t i) const; // null outside the table
  int32_t GetLayerCount() const { return m_nLayerCount; }
  int32_t GetStoredLayerCount() const { return m_nStoredLayerCount; }
  const OzmR32Range_s &GetDimensionCoordinateRange(int32_t d) const { return m_acCoordinateRange[d]; }
  // Null for an unmapped channel, the trace mapping for its identifier; fatal "Unknown channel mapping" for
  // any other identifier.
  const OzmVolumeDataChannelMapping_c *GetChannelMapping(int32_t nChannel) const;
  const OzmR32Range_s *GetChannelValueRangeAddress(int32_t nChannel) const;
  int32_t GetChannelMappedValueCount(int32_t nChannel) const;
  const OzmVolumeDataChannelDescriptor_c &GetChannel(int32_t nChannel) const
  {
    return m_lcChannels[nChannel];
  }
  const OzmFullObjID_g &GetKey() const { return m_gKey; }
  uint64_t GetContentsHash() const { return m_uContentsHash; }
  bool IsRegistered() const { return m_isRegistered; }
  OzmCompressionMethod_e GetCompressionMethod() const { return m_eCompressionMethod; }
  float GetCompressionTolerance() const { return m_rCompressionTolerance; }
  OzmVolumeDataStore_c *GetStore() const { return m_pStore; }
  int32_t GetFullResolutionDimension() const { return m_iFullResolutionDimension; }
  int32_t GetNegativeMargin() const { return m_nNegativeMargin; }
  int32_t GetPositiveMargin() const { return m_nPositiveMargin; }
  int32_t GetCacheKeepTime() const { return m_nCacheKeepTime; }
  int32_t GetOverrideChannel() const { return m_nOverrideChannel; }
  const OzmStrongObjRefList_c &GetMetadataList() const { return m_lpcMetadata; }
  OzmVolumeDataPostProcessor_c *GetHistogramPostProcessor() const { return m_pHistogram.get(); }
  OzmVolumeDataRequestFactory_c *GetRequestFactory() const { return m_pRequestFactory.get(); }
  OzmVolumeDataRequestFactory_c *GetLODRequestFactory() const { return m_pLODRequestFactory.get(); }
  // Which processing unit owns each chunk: unit 0 for every chunk until an assignment is set (set-up only).
  void SetProcessorAssignment(std::unique_ptr<OzmVolumeDataProcessorAssignment_c> pAssignment)
  {
    m_pProcessorAssignment = std::move(pAssignment);
  }
  const OzmVolumeDataProcessorAssignment_c &GetProcessorAssignment() const;

  // --- The read access of plug-ins and engine components (in the order of that interface) -------------
  // The interface itself, valid as long as the layout.
  Ozm::KavraLib::VolumeDataLayout *GetAccess() const { return &m_oAccess; }
  bool IsMetadataAvailable(int32_t eType, const char *szCategory, const char *szName) const; // types 0-13
  int32_t GetMetadataInt(const char *szCategory, const char *szName) const;
  float GetMetadataFloat(const char *szCategory, const char *szName) const;
  double GetMetadataDouble(const char *szCategory, const char *szName) const;
  const char *GetMetadataString(const char *szCategory, const char *szName) const;
  const OzmBLOB_c *GetMetadataBLOB(const char *szCategory, const char *szName) const;
  // Vector types 1-3, 5-7, 9-11: components into pValues (zeros when absent).
  void GetMetadataVector(int32_t eType, const char *szCategory, const char *szName, void *pValues) const;
  int32_t GetDimensionality() const { return m_nDimensionCount; }
  int32_t GetChannelCount() const { return m_lcChannels.GetCount(); }
  bool IsChannelAvailable(const char *szName) const; // true for an empty name
  int32_t GetChannelIndex(const char *szName) const; // 0 for an empty or unknown name
  OzmVolumeDataLayoutChannelDescriptor_s GetChannelDescriptor(int32_t nChannel) const;
  OzmVolumeDataLayoutAxisDescriptor_s GetAxisDescriptor(int32_t d) const;
  OzmVCVoxelFormat_e GetChannelFormat(int32_t nChannel) const;
  int32_t GetChannelComponentCount(int32_t nChannel) const;
  const char *GetChannelName(int32_t nChannel) const;
  const char *GetChannelUnit(int32_t nChannel) const;
  float GetChannelValueRangeMin(int32_t nChannel) const;
  float GetChannelValueRangeMax(int32_t nChannel) const;
  bool IsChannelDiscrete(int32_t nChannel) const;
  bool IsChannelRenderable(int32_t nChannel) const;
  bool IsChannelAllowingLossyCompression(int32_t nChannel) const;
  int32_t GetChannelMappingKind(int32_t nChannel) const; // 0 unmapped, 1 trace mapping
  int32_t GetDimensionNumSamples(int32_t d) const { return m_anDimensionSize[d]; }
  const char *GetDimensionName(int32_t d) const { return m_acDimensionName[d].GetNonNullBuffer(); }
  const char *GetDimensionUnit(int32_t d) const { return m_acDimensionUnit[d].GetNonNullBuffer(); }
  float GetDimensionMin(int32_t d) const { return m_acCoordinateRange[d].rMin; }
  float GetDimensionMax(int32_t d) const { return m_acCoordinateRange[d].rMax; }
  OzmIJKGridDefinition GetIJKGridDefinition() const;
  bool IsChannelUseNoValue(int32_t nChannel) const;
  float GetChannelNoValue(int32_t nChannel) const;

  // --- Changes of a registered layout ----------------------------------------------------------------
  void LockForChange(const char *szFile, int nLine);
  void UnlockAfterChange();
  // Clears every layer's remap source under the remap-info mutex.
  void InvalidateRemapInfo();

  // --- Registry and users (any thread) -----------------------------------------------------------------
  static void Register(OzmVolumeDataLayout_c *pLayout);
  // Withdraws the layout (fatal when it is not the registered layout of its key), tells the users, deletes
  // the owned objects and the layout object.
  static void Unregister(OzmVolumeDataLayout_c *pLayout);
  static void Destroy(OzmVolumeDataLayout_c *pLayout);
  static OzmVolumeDataLayout_c *FindRegistered(const OzmFullObjID_g &rStoreID);
  static void AddUser(int64_t nStoreObjID, OzmVolumeDataLayoutUser_c *pUser);
  static void RemoveUser(int64_t nStoreObjID, OzmVolumeDataLayoutUser_c *pUser);
  // How many users a store id has (the thread half -1 for the calling thread).
  static int32_t GetUserCount(const OzmFullObjID_g &rStoreID);
  void NotifyUsersProduceStatusChanged();
  void NotifyUsersMetadataChanged();
  void NotifyUsersRegionInvalidated(const int32_t anMin[6], const int32_t anMax[6], uint64_t uHash);
  void NotifyUsersDataInvalidated(uint64_t uHash);
  static void NotifyUsersChunkCached(const OzmVolumeDataChunk_c &rChunk);
  static void NotifyUsersChunkReleased(const OzmVolumeDataChunk_c &rChunk);
  // The engine's final de-initialisation: every registered layout leaves the cache.
  static void RemoveAllFromCache();

  // --- Pending requests (any thread) ---------------------------------------------------------------------
  int32_t AddPendingWriteCount(int32_t nDelta);
  int32_t AddPendingPrefetchCount(int32_t nSlot, int32_t nDelta); // slots 0 to 7
  int32_t AddPendingSubsetCount(int32_t nDelta);
  // Steps the engine (or the cache) until at most n writes are pending.
  void WaitForPendingWrites(int32_t n);

  static OzmMutex &StaticGetRemapInfoMutex();
  static OzmMutex &StaticGetPendingRequestCountMutex();

  // Engine start: "OzmVolumeDataLayout" with its handlers and the root object's list of layouts. Stop: the
  // type, and the registry's records.
  static void RegisterType();
  static void UnregisterType();

private:
  friend class OzmVolumeDataLayer_c;
  // The next layer of the table; null when the table is full. Runs under the change lock when registered.
  OzmVolumeDataLayer_c *AddLayer(const OzmVolumeDataLayerDescriptor &rDescriptor, int32_t nChannel,
                                 OzmVolumeDataLayer_c *pPrimary, OzmVolumeDataLayer_c *pFiner,
                                 OzmVolumeDataLayerKind_e eKind,
                                 const OzmVolumeDataChannelMapping_c *pMapping);
  void DeleteLayers();
  void ReleaseOwnedObjects();
  static void Withdraw(OzmVolumeDataLayout_c *pLayout, bool isDestroy);
  static void OnEndCreate(OzmObj_c *pObj, OzmEC_c *pContext);
  static void OnBeginDelete(OzmObj_c *pObj, OzmEC_c *pContext);

  OzmFullObjID_g m_gKey;
  bool m_isRegistered = false;
  bool m_isReadOnly = false;
  int32_t m_nChangeNesting = 0;
  uint64_t m_uContentsHash = 0;
  std::unique_ptr<OzmVolumeDataPostProcessor_c> m_pHistogram;
  std::unique_ptr<OzmVolumeDataPostProcessor_c> m_pCompressionPreview;
  std::unique_ptr<OzmVolumeDataRequestFactory_c> m_pRequestFactory;
  std::unique_ptr<OzmVolumeDataRequestFactory_c> m_pSecondRequestFactory;
  std::unique_ptr<OzmVolumeDataRequestFactory_c> m_pLODRequestFactory;
  std::unique_ptr<OzmVolumeDataProcessorAssignment_c> m_pProcessorAssignment;
  int32_t m_nPendingWriteCount = 0; // guarded by the pending-request mutex
  int32_t m_anPendingPrefetchCount[8] = {};
  int32_t m_nPendingSubsetCount = 0;
  int32_t m_nDimensionCount = 0;
  int32_t m_nNegativeMargin = 0;
  int32_t m_nPositiveMargin = 0;
  int32_t m_nLayerCount = 0;
  int32_t m_nStoredLayerCount = 0;
  std::unique_ptr<OzmVolumeDataLayer_c> m_apLayer[c_nMaxLayers];
  OzmVolumeDataChannelDescriptorList_t m_lcChannels{
      "OzmVolumeDataLayout_c::_lcOzmVolumeDataChannelDescriptor"};
  int32_t m_nOverrideChannel = -1;
  OzmR32Range_s m_cOverrideValueRange = {0, 0};
  OzmVolumeDataLayer_c *m_apHead[c_nGroupTableSize] = {};
  OzmVolumeDataLayer_c *m_apTail[c_nGroupTableSize] = {};
  OzmCompressionMethod_e m_eCompressionMethod = eOzmCompressionMethodNone;
  float m_rCompressionTolerance = 0;
  OzmVolumeDataStore_c *m_pStore = nullptr;
  int32_t m_anDimensionSize[6] = {1, 1, 1, 1, 1, 1};
  OzmString_c m_acDimensionName[6];
  OzmString_c m_acDimensionUnit[6];
  OzmR32Range_s m_acCoordinateRange[6] = {};
  OzmStrongObjRefList_c m_lpcMetadata;
  int32_t m_iFullResolutionDimension = -1;
  int32_t m_nCacheKeepTime = 3000;
  mutable OzmVolumeDataLayoutAccess_c m_oAccess{this};
};

// A new 64-bit identity for a volume's data: two Mersenne-twister generators (high and low half) under the
// mutex "GetUniqueHash".
uint64_t OzmVolumeDataLayout_GetUniqueHash();
uint16_t OzmVolumeDataLayout_GetTypeID(); // 0 while not registered
