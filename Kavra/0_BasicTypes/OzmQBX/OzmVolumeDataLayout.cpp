#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"

#include "0_BasicTypes/OzmMersenneTwister.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunk.h"
#include "0_BasicTypes/OzmQBXMetadata.h"
#include "0_BasicTypes/OzmRootObj.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmSystem.h"
#include "2_OzmVFS/OzmMutex.h"
#include "2_OzmVFS/OzmVFSThread.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "4_ObjectModel/OzmSubObjTypeContext.h"

#include <climits>
#include <cstddef>
#include <cstring>
#include <vector>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

constexpr const char *c_szSource = "0_BasicTypes\\OzmQBX\\OzmVolumeDataLayout";

// --- Registry --------------------------------------------------------------------------------------------

typedef OzmGrowingList_tc<OzmVolumeDataLayoutUser_c *, int32_t, 16> UserList_t;

// One store id: its registered layout (null while none is) and the users of its layouts.
struct Record_s
{
  OzmFullObjID_g gKey;
  OzmVolumeDataLayout_c *pLayout = nullptr;
  UserList_t lcUsers{"OzmRegisteredVolumeDataLayout_c::_lcUsers"};
  std::unique_ptr<Record_s> pNext; // the bucket's chain
};

// The process-wide table of records, 8192 buckets keyed by the store's full id. Every access holds the
// registry mutex: the engine thread registers layouts while cache threads look them up. Records are made on
// first lookup and live until Clear.
class Registry_c
{
public:
  static Registry_c &Get()
  {
    static Registry_c *s_pRegistry = new Registry_c(); // never destroyed: cache threads may outlive statics
    return *s_pRegistry;
  }

  OzmMutex &Mutex() { return m_oMutex; }

  // Under the mutex.
  Record_s *FindOrInsert(const OzmFullObjID_g &rKey)
  {
    std::unique_ptr<Record_s> *pSlot = &m_vBuckets[rKey.Hash() & (m_vBuckets.size() - 1)];
    for (; *pSlot; pSlot = &(*pSlot)->pNext)
      if ((*pSlot)->gKey.nObjID == rKey.nObjID && (*pSlot)->gKey.nThreadID == rKey.nThreadID)
        return pSlot->get();
    *pSlot = std::make_unique<Record_s>();
    (*pSlot)->gKey = rKey;
    return pSlot->get();
  }

  // Under the mutex: every record that holds a layout.
  template <typename FN> void ForEachLayout(FN fn)
  {
    for (std::unique_ptr<Record_s> &rHead : m_vBuckets)
      for (Record_s *p = rHead.get(); p; p = p->pNext.get())
        if (p->pLayout) fn(p->pLayout);
  }

  void Clear()
  {
    OzmScopedLock oLock(m_oMutex, __FILE__, __LINE__);
    for (std::unique_ptr<Record_s> &rHead : m_vBuckets) {
      // Unlink the chain first so that a long chain is not freed recursively.
      std::unique_ptr<Record_s> p = std::move(rHead);
      while (p)
        p = std::move(p->pNext);
    }
  }

private:
  Registry_c() : m_vBuckets(OzmMath_NextPowerOfTwo(8192)) {}

  OzmMutex m_oMutex{"OzmVolumeDataLayoutRegistry_c"};
  std::vector<std::unique_ptr<Record_s>> m_vBuckets;
};

OzmFullObjID_g ResolvedKey(const OzmFullObjID_g &rID)
{
  OzmFullObjID_g g = rID;
  g.ResolveLocalThread();
  return g;
}

// The users of a key, copied under the registry mutex; the calls run outside it.
std::vector<OzmVolumeDataLayoutUser_c *> UsersOf(const OzmFullObjID_g &rKey)
{
  Registry_c &r = Registry_c::Get();
  OzmScopedLock oLock(r.Mutex(), __FILE__, __LINE__);
  const Record_s *p = r.FindOrInsert(ResolvedKey(rKey));
  return std::vector<OzmVolumeDataLayoutUser_c *>(p->lcUsers.begin(), p->lcUsers.end());
}

// --- Helpers ---------------------------------------------------------------------------------------------

OzmSubObjTypeContextObjRef_c g_oLayoutListContext(0, 1);

// n << nShift kept within int32 (a brick or margin of a coarse level of detail).
int32_t ScaledBrick(int32_t n, int32_t nShift)
{
  if (n <= 0) return n;
  const int64_t nScaled = nShift >= 31 ? INT64_MAX : (int64_t)n << nShift;
  return nScaled > INT32_MAX ? INT32_MAX : (int32_t)nScaled;
}

// More than one chunk along a dimension of the chunk group other than the full-resolution dimension.
bool HasMoreThanOneChunk(const OzmVolumeDataLayerDescriptor &r)
{
  for (int32_t d = 0; d < 6; ++d)
    if (d != r.iFullResolutionDimension && OzmDimensionGroup_ContainsDimension(r.eChunkDimensionGroup, d) &&
        r.anChunkCount[d] > 1)
      return true;
  return false;
}

bool IsAllZero(const int32_t an[6])
{
  for (int32_t d = 0; d < 6; ++d)
    if (an[d]) return false;
  return true;
}

bool IsValidIndex(int32_t n, int32_t nCount)
{
  return n >= 0 && n < nCount;
}

} // namespace

OzmVolumeDataLayoutUser_c::~OzmVolumeDataLayoutUser_c() = default;

// --- Object ----------------------------------------------------------------------------------------------

OzmVolumeDataLayout_c::OzmVolumeDataLayout_c() = default;

OzmVolumeDataLayout_c::~OzmVolumeDataLayout_c()
{
  DeleteLayers();
}

void OzmVolumeDataLayout_c::OnEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = static_cast<OzmVolumeDataLayout_c *>(pObj);
  p->m_lpcMetadata.SetOwner(p);
}

void OzmVolumeDataLayout_c::OnBeginDelete(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = static_cast<OzmVolumeDataLayout_c *>(pObj);
  p->DeleteLayers();
  // The metadata list is no published member, so the object's own teardown does not reach its items.
  p->m_lpcMetadata.ReleaseAll();
}

void OzmVolumeDataLayout_c::DeleteLayers()
{
  for (int32_t i = 0; i < c_nMaxLayers; ++i)
    m_apLayer[i].reset();
  memset(m_apHead, 0, sizeof m_apHead);
  memset(m_apTail, 0, sizeof m_apTail);
}

OzmVolumeDataLayout_c *OzmVolumeDataLayout_c::Create(const Setup_s &rSetup)
{
  OzmRootObj_c *pRoot = OzmRootObj_c::GetInstance();
  OzmObjCreate_s oHow;
  if (pRoot) oHow.pContainer = &pRoot->lpcBookkeeping3; // published as "lpcVolumeDataLayouts"
  auto *pLayout =
      static_cast<OzmVolumeDataLayout_c *>(OzmObj_Create(pRoot, OzmVolumeDataLayout_GetTypeID(), oHow));
  OZM_ASSERT_MSG(pLayout, c_szSource, "The volume data layout could not be created");
  Setup_s oSetup = rSetup;
  oSetup.gStoreID.ResolveLocalThread();
  pLayout->Initialize(oSetup);
  return pLayout;
}

void OzmVolumeDataLayout_c::Initialize(const Setup_s &rSetup)
{
  m_gKey = rSetup.gStoreID;
  m_isRegistered = false;
  m_uContentsHash = rSetup.uContentsHash;
  ReleaseOwnedObjects();
  m_nPendingWriteCount = 0;
  memset(m_anPendingPrefetchCount, 0, sizeof m_anPendingPrefetchCount);
  m_nPendingSubsetCount = 0;
  m_nDimensionCount = rSetup.nDimensionCount;
  m_nNegativeMargin = rSetup.nNegativeMargin;
  m_nPositiveMargin = rSetup.nPositiveMargin;
  DeleteLayers();
  m_nLayerCount = 0;
  m_nStoredLayerCount = 0;
  m_pStore = nullptr;
  m_eCompressionMethod = rSetup.eCompressionMethod;
  m_rCompressionTolerance = rSetup.rCompressionTolerance;
  if (rSetup.pChannels)
    m_lcChannels.Assign(*rSetup.pChannels);
  else
    m_lcChannels.Clear();
  m_nOverrideChannel = rSetup.nOverrideChannel;
  m_cOverrideValueRange = rSetup.cOverrideValueRange;
  m_nCacheKeepTime = 3000;
  m_iFullResolutionDimension = rSetup.iFullResolutionDimension;
  for (int32_t d = 0; d < 6; ++d)
    m_anDimensionSize[d] = d < m_nDimensionCount ? rSetup.anDimensionSize[d] : 1;
}

void OzmVolumeDataLayout_c::ReleaseOwnedObjects()
{
  m_pHistogram.reset();
  m_pCompressionPreview.reset();
  m_pRequestFactory.reset();
  m_pSecondRequestFactory.reset();
  m_pLODRequestFactory.reset();
  m_pProcessorAssignment.reset();
}

void OzmVolumeDataLayout_c::SetDimensionName(int32_t d, const char *szName)
{
  if (!IsValidIndex(d, 6)) return;
  LockForChange(__FILE__, __LINE__);
  m_acDimensionName[d].Assign(szName ? szName : "");
  UnlockAfterChange();
}

void OzmVolumeDataLayout_c::SetDimensionUnit(int32_t d, const char *szUnit)
{
  if (!IsValidIndex(d, 6)) return;
  LockForChange(__FILE__, __LINE__);
  m_acDimensionUnit[d].Assign(szUnit ? szUnit : "");
  UnlockAfterChange();
}

void OzmVolumeDataLayout_c::SetDimensionCoordinateRange(int32_t d, const OzmR32Range_s &rRange)
{
  if (!IsValidIndex(d, 6)) return;
  LockForChange(__FILE__, __LINE__);
  m_acCoordinateRange[d] = rRange;
  UnlockAfterChange();
}

void OzmVolumeDataLayout_c::UpdateChannelDescriptor(int32_t nChannel,
                                                    const OzmVolumeDataChannelDescriptor_c &r)
{
  if (!IsValidIndex(nChannel, m_lcChannels.GetCount())) return;
  LockForChange(__FILE__, __LINE__);
  m_lcChannels[nChannel].UpdateFrom(r, true);
  UnlockAfterChange();
}

void OzmVolumeDataLayout_c::SetHistogramPostProcessor(std::unique_ptr<OzmVolumeDataPostProcessor_c> p)
{
  LockForChange(__FILE__, __LINE__);
  m_pHistogram = std::move(p);
  UnlockAfterChange();
}

void OzmVolumeDataLayout_c::SetCompressionPreviewPostProcessor(
    std::unique_ptr<OzmVolumeDataPostProcessor_c> p)
{
  LockForChange(__FILE__, __LINE__);
  m_pCompressionPreview = std::move(p);
  UnlockAfterChange();
}

const OzmVolumeDataProcessorAssignment_c &OzmVolumeDataLayout_c::GetProcessorAssignment() const
{
  static const OzmSingleProcessorAssignment_c s_oSingle;
  if (m_pProcessorAssignment) return *m_pProcessorAssignment;
  return s_oSingle;
}

void OzmVolumeDataLayout_c::SetRequestFactories(std::unique_ptr<OzmVolumeDataRequestFactory_c> pFactory,
                                                std::unique_ptr<OzmVolumeDataRequestFactory_c> pSecondFactory,
                                                std::unique_ptr<OzmVolumeDataRequestFactory_c> pLODFactory)
{
  LockForChange(__FILE__, __LINE__);
  m_pRequestFactory = std::move(pFactory);
  m_pSecondRequestFactory = std::move(pSecondFactory);
  m_pLODRequestFactory = std::move(pLODFactory);
  UnlockAfterChange();
}

void OzmVolumeDataLayout_c::SetValueRangeOverride(int32_t nChannel, const OzmR32Range_s &rRange)
{
  m_nOverrideChannel = nChannel;
  m_cOverrideValueRange = rRange;
}

void OzmVolumeDataLayout_c::SetStoreInfo(OzmCompressionMethod_e eMethod, float rTolerance,
                                         OzmVolumeDataStore_c *pStore, bool isReadOnly)
{
  m_eCompressionMethod = eMethod;
  m_rCompressionTolerance = rTolerance;
  m_pStore = pStore;
  m_isReadOnly = isReadOnly;
}

bool OzmVolumeDataLayout_c::SetMetadata(const OzmStrongObjRefContainer_c *pMetadata)
{
  OzmQBXMetadata_c::RemoveMetadata(&m_lpcMetadata, nullptr, nullptr);
  return OzmQBXMetadata_c::CopyMetadata(&m_lpcMetadata, pMetadata, nullptr);
}

// --- Layers ----------------------------------------------------------------------------------------------

OzmVolumeDataLayer_c *OzmVolumeDataLayout_c::AddLayer(const OzmVolumeDataLayerDescriptor &rDescriptor,
                                                      int32_t nChannel, OzmVolumeDataLayer_c *pPrimary,
                                                      OzmVolumeDataLayer_c *pFiner,
                                                      OzmVolumeDataLayerKind_e eKind,
                                                      const OzmVolumeDataChannelMapping_c *pMapping)
{
  if (m_nLayerCount >= c_nMaxLayers) return nullptr;
  const int32_t nIndex = m_nLayerCount++;
  m_apLayer[nIndex] = std::make_unique<OzmVolumeDataLayer_c>(rDescriptor, this, nIndex, nChannel, pPrimary,
                                                             pFiner, eKind, pMapping);
  return m_apLayer[nIndex].get();
}

bool OzmVolumeDataLayout_c::BuildLODLayers(OzmDimensionGroup_e eGroup, int32_t nBrickSize, int32_t nLODCount)
{
  const int32_t nGroup = (int32_t)eGroup;
  if (nBrickSize < 1 || !IsValidIndex(nGroup, c_nGroupTableSize)) return false;
  const int32_t nChannels = m_lcChannels.GetCount();
  const uint32_t uGroupMask = OzmDimensionGroup_GetMask(eGroup);

  // One pass to count and check every layer, one to build them: a pyramid is built whole or not at all.
  for (int32_t nPass = 0; nPass < 2; ++nPass) {
    std::vector<OzmVolumeDataLayer_c *> vFiner(nChannels, nullptr);
    int32_t nLayers = 0;
    bool isMore = true;
    for (int32_t nLOD = 0; isMore; ++nLOD) {
      isMore = nLOD < nLODCount - 1;
      const int32_t nLayersBefore = nLayers;
      OzmVolumeDataLayerDescriptor oTemplate;
      oTemplate.eDimensionGroup = eGroup;
      oTemplate.nLOD = nLOD;
      oTemplate.iFullResolutionDimension = m_iFullResolutionDimension;
      for (int32_t d = 0; d < 6; ++d) {
        if ((uGroupMask >> d) & 1)
          oTemplate.anBrickSize[d] =
              d == m_iFullResolutionDimension ? nBrickSize : ScaledBrick(nBrickSize, nLOD);
        oTemplate.anDimensionSize[d] = m_anDimensionSize[d];
      }
      oTemplate.nNegativeMargin = m_nNegativeMargin;
      oTemplate.nPositiveMargin = m_nPositiveMargin;
      OzmVolumeDataLayer_c *pPrimary = nullptr;
      for (int32_t k = 0; k < nChannels; ++k) {
        OzmVolumeDataLayerKind_e eKind;
        if (IsChannelRenderable(k))
          eKind = nLOD < nLODCount ? eOzmVolumeDataLayerKindStandard : eOzmVolumeDataLayerKindExtraLOD;
        else if (nLOD > 0)
          continue;
        else
          eKind = eOzmVolumeDataLayerKindNoLOD;
        const OzmVolumeDataChannelMapping_c *pMapping = GetChannelMapping(k);
        const OzmVolumeDataLayerDescriptor oDescriptor(oTemplate, pMapping, GetChannelMappedValueCount(k));
        if (!oDescriptor.IsValid()) return false;
        if (HasMoreThanOneChunk(oDescriptor)) isMore = true;
        ++nLayers;
        if (nPass == 0) continue;
        OzmVolumeDataLayer_c *pLayer = AddLayer(oDescriptor, k, pPrimary, vFiner[k], eKind, pMapping);
        if (!pPrimary) pPrimary = pLayer;
        vFiner[k] = pLayer;
      }
      if (nLayers == nLayersBefore) break; // no channel has layers at this level or beyond
      // The pass that counts stops where the table would overflow: an arrangement whose chunk count never
      // falls to one (margins as large as the volume) would otherwise ask for levels without end.
      if (nPass == 0 && m_nLayerCount + nLayers > c_nMaxLayers) return false;
      if (nPass == 0) continue;
      if (pPrimary) {
        m_apTail[nGroup] = pPrimary;
        if (nLOD == 0) m_apHead[nGroup] = pPrimary;
        if (nLOD < nLODCount) pPrimary->SetProduceStatus(eOzmQBXProduceStatusNormal, 0);
      }
    }
  }
  return true;
}

bool OzmVolumeDataLayout_c::FindOrCreateLODChain(OzmDimensionGroup_e eGroup, const int32_t *pBricks,
                                                 int32_t nExtraBefore, int32_t nExtraAfter, int32_t nLODCount,
                                                 OzmVolumeDataLayer_c **ppOut, int32_t nChannel)
{
  const int32_t nChannels = m_lcChannels.GetCount();
  if (!IsValidIndex(nChannel, nChannels) || !pBricks || nLODCount < 0) return false;
  LockForChange(__FILE__, __LINE__);
  bool isDone = true;
  std::vector<OzmVolumeDataLayer_c *> vBuilt(nChannels, nullptr);
  for (int32_t nLOD = 0; nLOD < nLODCount && isDone; ++nLOD) {
    OzmVolumeDataLayerDescriptor oTemplate;
    oTemplate.eDimensionGroup = eGroup;
    oTemplate.nLOD = nLOD;
    oTemplate.iFullResolutionDimension = m_iFullResolutionDimension;
    oTemplate.isBorder = 1;
    int32_t i = 0;
    for (int32_t d = 0; d < 6; ++d) {
      oTemplate.anDimensionSize[d] = m_anDimensionSize[d];
      if (!OzmDimensionGroup_ContainsDimension(eGroup, d)) continue;
      const int32_t nShift = d == m_iFullResolutionDimension ? 0 : nLOD;
      oTemplate.anBrickSize[d] = ScaledBrick(pBricks[i++], nShift);
      oTemplate.anExtraMarginBefore[d] = oTemplate.anBorderBefore[d] = ScaledBrick(nExtraBefore, nShift);
      oTemplate.anExtraMarginAfter[d] = oTemplate.anBorderAfter[d] = ScaledBrick(nExtraAfter, nShift);
    }
    if (!oTemplate.ComputeDerived()) {
      isDone = false;
      break;
    }
    OzmVolumeDataLayer_c *pFound = nullptr;
    for (int32_t n = 0; n < m_nLayerCount && !pFound; ++n) {
      OzmVolumeDataLayer_c *p = m_apLayer[n].get();
      if (p && p->GetChannel() == nChannel && (p->GetPrimary() ? *p->GetPrimary() : *p).IsEqual(oTemplate))
        pFound = p;
    }
    if (pFound) {
      ppOut[nLOD] = pFound;
      std::fill(vBuilt.begin(), vBuilt.end(), nullptr);
      continue;
    }
    std::vector<OzmVolumeDataLayerDescriptor> vDescriptors;
    for (int32_t k = 0; k < nChannels; ++k) {
      vDescriptors.emplace_back(oTemplate, GetChannelMapping(k), GetChannelMappedValueCount(k));
      if (!vDescriptors.back().IsValid()) isDone = false;
    }
    if (!isDone || m_nLayerCount + nChannels > c_nMaxLayers) {
      isDone = false;
      break;
    }
    OzmVolumeDataLayer_c *pPrimary = nullptr;
    for (int32_t k = 0; k < nChannels; ++k) {
      OzmVolumeDataLayer_c *p = AddLayer(vDescriptors[k], k, pPrimary, vBuilt[k],
                                         eOzmVolumeDataLayerKindCustom, GetChannelMapping(k));
      if (!pPrimary) pPrimary = p;
      vBuilt[k] = p;
    }
    ppOut[nLOD] = vBuilt[nChannel];
  }
  UnlockAfterChange();
  return isDone;
}

OzmVolumeDataLayer_c *OzmVolumeDataLayout_c::FindOrCreateLayer(const CustomLayer_s &r)
{
  OzmVolumeDataLayerDescriptor oTemplate;
  oTemplate.eDimensionGroup = r.eGroup;
  oTemplate.nLOD = r.nLOD;
  oTemplate.iFullResolutionDimension = m_iFullResolutionDimension;
  memcpy(oTemplate.anVoxelOffset, r.anOffset, sizeof r.anOffset);
  memcpy(oTemplate.anDimensionSize, r.anSize, sizeof r.anSize);
  memcpy(oTemplate.anBrickSize, r.anBrick, sizeof r.anBrick);
  memcpy(oTemplate.anExtraMarginBefore, r.anExtraBefore, sizeof r.anExtraBefore);
  memcpy(oTemplate.anExtraMarginAfter, r.anExtraAfter, sizeof r.anExtraAfter);
  memcpy(oTemplate.anBorderBefore, r.anBorderBefore, sizeof r.anBorderBefore);
  memcpy(oTemplate.anBorderAfter, r.anBorderAfter, sizeof r.anBorderAfter);
  oTemplate.isBorder = r.isBorder && !(IsAllZero(r.anBorderBefore) && IsAllZero(r.anBorderAfter)) ? 1 : 0;
  oTemplate.nNegativeMargin = r.isUseLayoutMargins ? m_nNegativeMargin : 0;
  oTemplate.nPositiveMargin = r.isUseLayoutMargins ? m_nPositiveMargin : 0;
  if (!oTemplate.ComputeDerived()) return nullptr;

  for (int32_t n = 0; n < m_nLayerCount; ++n) {
    OzmVolumeDataLayer_c *p = m_apLayer[n].get();
    if (p && p->GetChannel() == 0 && p->IsEqual(oTemplate)) return p;
  }
  const int32_t nChannels = m_lcChannels.GetCount();
  if (nChannels == 0 || m_nLayerCount + nChannels > c_nMaxLayers) return nullptr;
  std::vector<OzmVolumeDataLayerDescriptor> vDescriptors;
  for (int32_t k = 0; k < nChannels; ++k) {
    vDescriptors.emplace_back(oTemplate, GetChannelMapping(k), GetChannelMappedValueCount(k));
    if (!vDescriptors.back().IsValid()) return nullptr;
  }
  LockForChange(__FILE__, __LINE__);
  OzmVolumeDataLayer_c *pPrimary = nullptr;
  for (int32_t k = 0; k < nChannels; ++k) {
    OzmVolumeDataLayer_c *p =
        AddLayer(vDescriptors[k], k, pPrimary, nullptr,
                 r.isUseLayoutMargins ? eOzmVolumeDataLayerKindNoLOD : eOzmVolumeDataLayerKindCustom,
                 GetChannelMapping(k));
    if (!pPrimary) pPrimary = p;
  }
  UnlockAfterChange();
  return pPrimary;
}

// --- Lookup ----------------------------------------------------------------------------------------------

OzmVolumeDataLayer_c *OzmVolumeDataLayout_c::FindLayer(OzmDimensionGroup_e eGroup, int32_t nChannel) const
{
  const int32_t nGroup = (int32_t)eGroup;
  if (!IsValidIndex(nGroup, c_nGroupTableSize) || nChannel < 0) return nullptr;
  OzmVolumeDataLayer_c *p = m_apHead[nGroup];
  for (int32_t k = 0; k < nChannel && p; ++k)
    p = p->GetNext();
  return p;
}

OzmVolumeDataLayer_c *OzmVolumeDataLayout_c::FindLastLODLayer(OzmDimensionGroup_e eGroup,
                                                              int32_t nChannel) const
{
  const int32_t nGroup = (int32_t)eGroup;
  if (!IsValidIndex(nGroup, c_nGroupTableSize) || nChannel < 0) return nullptr;
  OzmVolumeDataLayer_c *p = m_apTail[nGroup];
  for (int32_t k = 0; k < nChannel && p; ++k)
    p = p->GetNext();
  return p;
}

OzmVolumeDataLayer_c *OzmVolumeDataLayout_c::GetLayer(int32_t i) const
{
  return IsValidIndex(i, c_nMaxLayers) ? m_apLayer[i].get() : nullptr;
}

const OzmVolumeDataChannelMapping_c *OzmVolumeDataLayout_c::GetChannelMapping(int32_t nChannel) const
{
  const int64_t nID = m_lcChannels[nChannel].oChannelMapping;
  if (nID == OzmVolumeDataChannelDescriptor_c::c_nNoChannelMapping) return nullptr;
  if (nID == OzmTraceVolumeDataChannelMapping_c::c_nIdentifier)
    return OzmTraceVolumeDataChannelMapping_c::GetInstance();
  OZM_ERROR(c_szSource, "Unknown channel mapping");
}

const OzmR32Range_s *OzmVolumeDataLayout_c::GetChannelValueRangeAddress(int32_t nChannel) const
{
  return nChannel == m_nOverrideChannel ? &m_cOverrideValueRange : &m_lcChannels[nChannel].cValueRange;
}

int32_t OzmVolumeDataLayout_c::GetChannelMappedValueCount(int32_t nChannel) const
{
  return m_lcChannels[nChannel].nMappedValues;
}

// --- Read access -----------------------------------------------------------------------------------------

bool OzmVolumeDataLayout_c::IsMetadataAvailable(int32_t eType, const char *szCategory,
                                                const char *szName) const
{
  return OzmQBXMetadata_c::FindMetadata(&m_lpcMetadata, eType, szCategory, szName) != nullptr;
}

int32_t OzmVolumeDataLayout_c::GetMetadataInt(const char *szCategory, const char *szName) const
{
  return OzmQBXMetadata_c::GetMetadataInt(&m_lpcMetadata, szCategory, szName);
}

float OzmVolumeDataLayout_c::GetMetadataFloat(const char *szCategory, const char *szName) const
{
  return OzmQBXMetadata_c::GetMetadataFloat(&m_lpcMetadata, szCategory, szName);
}

double OzmVolumeDataLayout_c::GetMetadataDouble(const char *szCategory, const char *szName) const
{
  return OzmQBXMetadata_c::GetMetadataDouble(&m_lpcMetadata, szCategory, szName);
}

const char *OzmVolumeDataLayout_c::GetMetadataString(const char *szCategory, const char *szName) const
{
  return OzmQBXMetadata_c::GetMetadataString(&m_lpcMetadata, szCategory, szName);
}

const OzmBLOB_c *OzmVolumeDataLayout_c::GetMetadataBLOB(const char *szCategory, const char *szName) const
{
  return OzmQBXMetadata_c::GetMetadataBLOB(&m_lpcMetadata, szCategory, szName);
}

void OzmVolumeDataLayout_c::GetMetadataVector(int32_t eType, const char *szCategory, const char *szName,
                                              void *pValues) const
{
  OzmQBXMetadata_c::GetMetadataVector(&m_lpcMetadata, eType, szCategory, szName, pValues);
}

bool OzmVolumeDataLayout_c::IsChannelAvailable(const char *szName) const
{
  if (!szName || !*szName) return true;
  for (const OzmVolumeDataChannelDescriptor_c &r : m_lcChannels)
    if (r.cName.IsEqual(szName, false)) return true;
  return false;
}

int32_t OzmVolumeDataLayout_c::GetChannelIndex(const char *szName) const
{
  if (!szName || !*szName) return 0;
  for (int32_t i = 0; i < m_lcChannels.GetCount(); ++i)
    if (m_lcChannels[i].cName.IsEqual(szName, false)) return i;
  return 0;
}

OzmVolumeDataLayoutChannelDescriptor_s OzmVolumeDataLayout_c::GetChannelDescriptor(int32_t nChannel) const
{
  const OzmVolumeDataChannelDescriptor_c &r = m_lcChannels[nChannel];
  OzmVolumeDataLayoutChannelDescriptor_s o;
  o.eFormat = r.eFormat;
  o.nComponents = GetChannelComponentCount(nChannel);
  o.szName = r.cName.GetNonNullBuffer();
  o.szUnit = r.cUnit.GetNonNullBuffer();
  o.rValueRangeMin = r.cValueRange.rMin;
  o.rValueRangeMax = r.cValueRange.rMax;
  o.eMapping = GetChannelMappingKind(nChannel);
  o.nMappedValueCount = r.nMappedValues;
  o.uFlags = (IsChannelDiscrete(nChannel) ? 1 : 0) | (IsChannelAllowingLossyCompression(nChannel) ? 0 : 2) |
             (r.isRenderable ? 0 : 4);
  o.isUseNoValue = r.isUseNoValue ? 1 : 0;
  o.rNoValue = r.isUseNoValue ? r.rNoValue : 0.0f;
  return o;
}

OzmVolumeDataLayoutAxisDescriptor_s OzmVolumeDataLayout_c::GetAxisDescriptor(int32_t d) const
{
  return {GetDimensionNumSamples(d), 0, GetDimensionName(d), GetDimensionUnit(d), GetDimensionMin(d),
          GetDimensionMax(d)};
}

OzmVCVoxelFormat_e OzmVolumeDataLayout_c::GetChannelFormat(int32_t nChannel) const
{
  return (OzmVCVoxelFormat_e)m_lcChannels[nChannel].eFormat;
}

int32_t OzmVolumeDataLayout_c::GetChannelComponentCount(int32_t nChannel) const
{
  return m_lcChannels[nChannel].GetComponentCount();
}

const char *OzmVolumeDataLayout_c::GetChannelName(int32_t nChannel) const
{
  return m_lcChannels[nChannel].cName.GetNonNullBuffer();
}

const char *OzmVolumeDataLayout_c::GetChannelUnit(int32_t nChannel) const
{
  return m_lcChannels[nChannel].cUnit.GetNonNullBuffer();
}

float OzmVolumeDataLayout_c::GetChannelValueRangeMin(int32_t nChannel) const
{
  return m_lcChannels[nChannel].cValueRange.rMin;
}

float OzmVolumeDataLayout_c::GetChannelValueRangeMax(int32_t nChannel) const
{
  return m_lcChannels[nChannel].cValueRange.rMax;
}

bool OzmVolumeDataLayout_c::IsChannelDiscrete(int32_t nChannel) const
{
  return m_lcChannels[nChannel].IsDiscrete();
}

bool OzmVolumeDataLayout_c::IsChannelRenderable(int32_t nChannel) const
{
  return m_lcChannels[nChannel].isRenderable != 0;
}

bool OzmVolumeDataLayout_c::IsChannelAllowingLossyCompression(int32_t nChannel) const
{
  return m_lcChannels[nChannel].IsAllowingLossyCompression();
}

int32_t OzmVolumeDataLayout_c::GetChannelMappingKind(int32_t nChannel) const
{
  return GetChannelMapping(nChannel) ? 1 : 0;
}

OzmIJKGridDefinition OzmVolumeDataLayout_c::GetIJKGridDefinition() const
{
  // Stand-in until the volume data sources compute it from the survey metadata: the grid of no layout,
  // origin 0 and unit steps.
  return {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
}

bool OzmVolumeDataLayout_c::IsChannelUseNoValue(int32_t nChannel) const
{
  return m_lcChannels[nChannel].isUseNoValue != 0;
}

float OzmVolumeDataLayout_c::GetChannelNoValue(int32_t nChannel) const
{
  return m_lcChannels[nChannel].rNoValue;
}

// --- Changes ---------------------------------------------------------------------------------------------

void OzmVolumeDataLayout_c::LockForChange(const char *szFile, int nLine)
{
  if (!m_isRegistered) return;
  if (m_nChangeNesting++ == 0) OzmVolumeDataCacheImpl_c::GetInstance()->Lock(szFile, nLine);
}

void OzmVolumeDataLayout_c::UnlockAfterChange()
{
  if (!m_isRegistered || m_nChangeNesting <= 0) return;
  if (--m_nChangeNesting == 0) OzmVolumeDataCacheImpl_c::GetInstance()->Unlock();
}

void OzmVolumeDataLayout_c::InvalidateRemapInfo()
{
  OzmScopedLock oLock(StaticGetRemapInfoMutex(), __FILE__, __LINE__);
  for (int32_t i = 0; i < m_nLayerCount; ++i)
    if (m_apLayer[i]) m_apLayer[i]->m_pRemapCache = nullptr;
}

// --- Registry and users ----------------------------------------------------------------------------------

void OzmVolumeDataLayout_c::Register(OzmVolumeDataLayout_c *pLayout)
{
  Registry_c &r = Registry_c::Get();
  {
    OzmScopedLock oLock(r.Mutex(), __FILE__, __LINE__);
    Record_s *pRecord = r.FindOrInsert(ResolvedKey(pLayout->m_gKey));
    pLayout->m_isRegistered = true;
    pLayout->m_nChangeNesting = 0;
    pRecord->pLayout = pLayout;
  }
  for (OzmVolumeDataLayoutUser_c *pUser : UsersOf(pLayout->m_gKey))
    pUser->OnLayoutRegistered(pLayout);
}

void OzmVolumeDataLayout_c::Withdraw(OzmVolumeDataLayout_c *pLayout, bool isDestroy)
{
  Registry_c &r = Registry_c::Get();
  {
    OzmScopedLock oLock(r.Mutex(), __FILE__, __LINE__);
    const Record_s *pRecord = r.FindOrInsert(ResolvedKey(pLayout->m_gKey));
    if (pRecord->pLayout != pLayout)
      OZM_ERROR(c_szSource, isDestroy ? "Trying to destroy a layout which isn't registered"
                                      : "Trying to remove a layout which isn't registered");
  }
  // The cache waits for the layout's pending writes: outside the registry mutex, which its threads take.
  if (isDestroy)
    OzmVolumeDataCacheImpl_c::GetInstance()->DestroyLayout(pLayout);
  else
    OzmVolumeDataCacheImpl_c::GetInstance()->RemoveLayout(pLayout, true);
  {
    OzmScopedLock oLock(r.Mutex(), __FILE__, __LINE__);
    r.FindOrInsert(ResolvedKey(pLayout->m_gKey))->pLayout = nullptr;
  }
  for (OzmVolumeDataLayoutUser_c *pUser : UsersOf(pLayout->m_gKey)) {
    if (isDestroy)
      pUser->OnLayoutDestroyed(pLayout);
    else
      pUser->OnLayoutRemoved(pLayout);
  }
  pLayout->ReleaseOwnedObjects();
  OzmObj_DeleteOzmObj(pLayout, 1);
}

void OzmVolumeDataLayout_c::Unregister(OzmVolumeDataLayout_c *pLayout)
{
  Withdraw(pLayout, false);
}

void OzmVolumeDataLayout_c::Destroy(OzmVolumeDataLayout_c *pLayout)
{
  Withdraw(pLayout, true);
}

OzmVolumeDataLayout_c *OzmVolumeDataLayout_c::FindRegistered(const OzmFullObjID_g &rStoreID)
{
  if (rStoreID.IsNull()) return nullptr;
  Registry_c &r = Registry_c::Get();
  OzmScopedLock oLock(r.Mutex(), __FILE__, __LINE__);
  return r.FindOrInsert(ResolvedKey(rStoreID))->pLayout;
}

void OzmVolumeDataLayout_c::AddUser(int64_t nStoreObjID, OzmVolumeDataLayoutUser_c *pUser)
{
  if (nStoreObjID == -1 || !pUser) return;
  Registry_c &r = Registry_c::Get();
  OzmScopedLock oLock(r.Mutex(), __FILE__, __LINE__);
  r.FindOrInsert(ResolvedKey(OzmFullObjID_g(-1, nStoreObjID)))->lcUsers.Append(pUser);
}

void OzmVolumeDataLayout_c::RemoveUser(int64_t nStoreObjID, OzmVolumeDataLayoutUser_c *pUser)
{
  if (nStoreObjID == -1) return;
  Registry_c &r = Registry_c::Get();
  OzmScopedLock oLock(r.Mutex(), __FILE__, __LINE__);
  r.FindOrInsert(ResolvedKey(OzmFullObjID_g(-1, nStoreObjID)))->lcUsers.Remove(pUser);
}

int32_t OzmVolumeDataLayout_c::GetUserCount(const OzmFullObjID_g &rStoreID)
{
  Registry_c &r = Registry_c::Get();
  OzmScopedLock oLock(r.Mutex(), __FILE__, __LINE__);
  return r.FindOrInsert(ResolvedKey(rStoreID))->lcUsers.GetCount();
}

void OzmVolumeDataLayout_c::NotifyUsersProduceStatusChanged()
{
  for (OzmVolumeDataLayoutUser_c *pUser : UsersOf(m_gKey))
    pUser->OnProduceStatusChanged(this);
}

void OzmVolumeDataLayout_c::NotifyUsersMetadataChanged()
{
  for (OzmVolumeDataLayoutUser_c *pUser : UsersOf(m_gKey))
    pUser->OnMetadataChanged(this);
}

void OzmVolumeDataLayout_c::NotifyUsersRegionInvalidated(const int32_t anMin[6], const int32_t anMax[6],
                                                         uint64_t uHash)
{
  for (OzmVolumeDataLayoutUser_c *pUser : UsersOf(m_gKey))
    pUser->OnRegionInvalidated(this, anMin, anMax, uHash);
}

void OzmVolumeDataLayout_c::NotifyUsersDataInvalidated(uint64_t uHash)
{
  for (OzmVolumeDataLayoutUser_c *pUser : UsersOf(m_gKey))
    pUser->OnDataInvalidated(this, uHash);
}

void OzmVolumeDataLayout_c::NotifyUsersChunkCached(const OzmVolumeDataChunk_c &rChunk)
{
  OzmVolumeDataLayout_c *pLayout = FindRegistered(rChunk.gLayoutKey);
  for (OzmVolumeDataLayoutUser_c *pUser : UsersOf(rChunk.gLayoutKey))
    pUser->OnChunkCached(pLayout, rChunk);
}

void OzmVolumeDataLayout_c::NotifyUsersChunkReleased(const OzmVolumeDataChunk_c &rChunk)
{
  OzmVolumeDataLayout_c *pLayout = FindRegistered(rChunk.gLayoutKey);
  for (OzmVolumeDataLayoutUser_c *pUser : UsersOf(rChunk.gLayoutKey))
    pUser->OnChunkReleased(pLayout, rChunk);
}

void OzmVolumeDataLayout_c::RemoveAllFromCache()
{
  std::vector<OzmVolumeDataLayout_c *> vLayouts;
  {
    Registry_c &r = Registry_c::Get();
    OzmScopedLock oLock(r.Mutex(), __FILE__, __LINE__);
    r.ForEachLayout([&](OzmVolumeDataLayout_c *p) { vLayouts.push_back(p); });
  }
  for (OzmVolumeDataLayout_c *p : vLayouts)
    OzmVolumeDataCacheImpl_c::GetInstance()->RemoveLayout(p, true);
}

// --- Pending requests ------------------------------------------------------------------------------------

OzmMutex &OzmVolumeDataLayout_c::StaticGetRemapInfoMutex()
{
  static OzmMutex *s_pMutex = new OzmMutex("OzmVolumeDataLayout_c::StaticGetRemapInfoMutex()");
  return *s_pMutex;
}

OzmMutex &OzmVolumeDataLayout_c::StaticGetPendingRequestCountMutex()
{
  static OzmMutex *s_pMutex = new OzmMutex("OzmVolumeDataLayout_c::StaticGetPendingRequestCountMutex()");
  return *s_pMutex;
}

int32_t OzmVolumeDataLayout_c::AddPendingWriteCount(int32_t nDelta)
{
  OzmScopedLock oLock(StaticGetPendingRequestCountMutex(), __FILE__, __LINE__);
  return m_nPendingWriteCount += nDelta;
}

int32_t OzmVolumeDataLayout_c::AddPendingPrefetchCount(int32_t nSlot, int32_t nDelta)
{
  OZM_ASSERT_MSG(IsValidIndex(nSlot, 8), c_szSource, "Prefetch slot %d", nSlot);
  OzmScopedLock oLock(StaticGetPendingRequestCountMutex(), __FILE__, __LINE__);
  return m_anPendingPrefetchCount[nSlot] += nDelta;
}

int32_t OzmVolumeDataLayout_c::AddPendingSubsetCount(int32_t nDelta)
{
  OzmScopedLock oLock(StaticGetPendingRequestCountMutex(), __FILE__, __LINE__);
  return m_nPendingSubsetCount += nDelta;
}

void OzmVolumeDataLayout_c::WaitForPendingWrites(int32_t n)
{
  while (AddPendingWriteCount(0) > n) {
    if (OzmRootObj_c *pRoot = OzmRootObj_c::GetInstance())
      pRoot->RunObjects(1);
    else
      OzmVolumeDataCacheImpl_c::GetInstance()->ProcessPendingWork();
    OzmVFSThread_c::Sleep(0);
  }
}

// --- Registration ----------------------------------------------------------------------------------------

void OzmVolumeDataLayout_c::RegisterType()
{
  const uint16_t uType = OzmObj_RegisterClass<OzmVolumeDataLayout_c, OzmObj_c>(
      "OzmVolumeDataLayout", "OzmObj", "OzmVolumeDataLayout", "OzmVolumeDataLayouts",
      "Every available volume data source that is able to produce data creates a volume data layout.",
      "SystemOnly");
  OzmObjType_SetEventHandlerByID(uType, OzmECEndCreate_c::GetEventType(), &OnEndCreate);
  OzmObjType_SetEventHandlerByID(uType, OzmECBeginDelete_c::GetEventType(), &OnBeginDelete);
  g_oLayoutListContext.uRequiredObjType = uType;
  OzmObjType_AddSubObj("OzmRootObject", "OzmStrongObjRefGrowingList",
                       (int32_t)offsetof(OzmRootObj_c, lpcBookkeeping3), "lpcVolumeDataLayouts",
                       "VolumeDataLayouts", "This is a list containing all available volume data layouts",
                       0x108, "Bookkeeping", &g_oLayoutListContext, nullptr);
  StaticGetRemapInfoMutex();
  StaticGetPendingRequestCountMutex();
}

void OzmVolumeDataLayout_c::UnregisterType()
{
  Registry_c::Get().Clear();
  uint16_t *pSlot = GetStaticOzmObjTypeSlot();
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 0);
  *pSlot = 0;
  g_oLayoutListContext.uRequiredObjType = 0;
}

uint16_t OzmVolumeDataLayout_GetTypeID()
{
  return OzmVolumeDataLayout_c::GetStaticOzmObjType();
}

uint64_t OzmVolumeDataLayout_GetUniqueHash()
{
  static OzmMutex *s_pMutex = new OzmMutex("GetUniqueHash");
  OzmScopedLock oLock(*s_pMutex, __FILE__, __LINE__);
  static OzmMersenneTwister_c s_oHigh, s_oLow;
  static bool s_isReseeded = false;
  if (!s_isReseeded) {
    s_oHigh.Reseed();
    s_oLow.Reseed();
    s_isReseeded = true;
  }
  const uint64_t uHigh = s_oHigh.NextUInt32();
  return uHigh << 32 | s_oLow.NextUInt32();
}

// --- The read access handed out ------------------------------------------------------------------------
// Channel and dimension indices come from plug-ins: one outside the layout reads as nothing (0, "", false)
// instead of reaching past the lists.

namespace {

const char *const c_szNothing = "";

} // namespace

#define OZM_LAYOUT_ACCESS_AVAILABLE(Kind)                                                                    \
  bool OzmVolumeDataLayoutAccess_c::IsMetadata##Kind##Available(const char *szCategory, const char *szName)  \
      const                                                                                                  \
  {                                                                                                          \
    return m_pLayout->IsMetadataAvailable(eOzmQBXMetadataType_##Kind, szCategory, szName);                   \
  }
OZM_LAYOUT_ACCESS_AVAILABLE(Int)
OZM_LAYOUT_ACCESS_AVAILABLE(IntVector2)
OZM_LAYOUT_ACCESS_AVAILABLE(IntVector3)
OZM_LAYOUT_ACCESS_AVAILABLE(IntVector4)
OZM_LAYOUT_ACCESS_AVAILABLE(Float)
OZM_LAYOUT_ACCESS_AVAILABLE(FloatVector2)
OZM_LAYOUT_ACCESS_AVAILABLE(FloatVector3)
OZM_LAYOUT_ACCESS_AVAILABLE(FloatVector4)
OZM_LAYOUT_ACCESS_AVAILABLE(Double)
OZM_LAYOUT_ACCESS_AVAILABLE(DoubleVector2)
OZM_LAYOUT_ACCESS_AVAILABLE(DoubleVector3)
OZM_LAYOUT_ACCESS_AVAILABLE(DoubleVector4)
OZM_LAYOUT_ACCESS_AVAILABLE(String)
OZM_LAYOUT_ACCESS_AVAILABLE(BLOB)
#undef OZM_LAYOUT_ACCESS_AVAILABLE

template <typename VECTOR>
VECTOR OzmVolumeDataLayoutAccess_c::GetVector(int32_t eType, const char *szCategory, const char *szName) const
{
  VECTOR v{};
  m_pLayout->GetMetadataVector(eType, szCategory, szName, v.a);
  return v;
}

#define OZM_LAYOUT_ACCESS_VECTOR(Kind)                                                                       \
  Ozm::KavraLib::Kind OzmVolumeDataLayoutAccess_c::GetMetadata##Kind(const char *szCategory,                 \
                                                                     const char *szName) const               \
  {                                                                                                          \
    return GetVector<Ozm::KavraLib::Kind>(eOzmQBXMetadataType_##Kind, szCategory, szName);                   \
  }
OZM_LAYOUT_ACCESS_VECTOR(IntVector2)
OZM_LAYOUT_ACCESS_VECTOR(IntVector3)
OZM_LAYOUT_ACCESS_VECTOR(IntVector4)
OZM_LAYOUT_ACCESS_VECTOR(FloatVector2)
OZM_LAYOUT_ACCESS_VECTOR(FloatVector3)
OZM_LAYOUT_ACCESS_VECTOR(FloatVector4)
OZM_LAYOUT_ACCESS_VECTOR(DoubleVector2)
OZM_LAYOUT_ACCESS_VECTOR(DoubleVector3)
OZM_LAYOUT_ACCESS_VECTOR(DoubleVector4)
#undef OZM_LAYOUT_ACCESS_VECTOR

int32_t OzmVolumeDataLayoutAccess_c::GetMetadataInt(const char *szCategory, const char *szName) const
{
  return m_pLayout->GetMetadataInt(szCategory, szName);
}

float OzmVolumeDataLayoutAccess_c::GetMetadataFloat(const char *szCategory, const char *szName) const
{
  return m_pLayout->GetMetadataFloat(szCategory, szName);
}

double OzmVolumeDataLayoutAccess_c::GetMetadataDouble(const char *szCategory, const char *szName) const
{
  return m_pLayout->GetMetadataDouble(szCategory, szName);
}

const char *OzmVolumeDataLayoutAccess_c::GetMetadataString(const char *szCategory, const char *szName) const
{
  return m_pLayout->GetMetadataString(szCategory, szName);
}

const OzmBLOB_c *OzmVolumeDataLayoutAccess_c::GetMetadataBLOB(const char *szCategory,
                                                              const char *szName) const
{
  return m_pLayout->GetMetadataBLOB(szCategory, szName);
}

int32_t OzmVolumeDataLayoutAccess_c::GetDimensionality() const
{
  return m_pLayout->GetDimensionality();
}

int32_t OzmVolumeDataLayoutAccess_c::GetChannelCount() const
{
  return m_pLayout->GetChannelCount();
}

bool OzmVolumeDataLayoutAccess_c::IsChannelAvailable(const char *szName) const
{
  return m_pLayout->IsChannelAvailable(szName);
}

int32_t OzmVolumeDataLayoutAccess_c::GetChannelIndex(const char *szName) const
{
  return m_pLayout->GetChannelIndex(szName);
}

#define OZM_LAYOUT_ACCESS_CHANNEL(Type, Operation, Nothing)                                                  \
  Type OzmVolumeDataLayoutAccess_c::Operation(int32_t nChannel) const                                        \
  {                                                                                                          \
    return IsValidIndex(nChannel, m_pLayout->GetChannelCount()) ? (Type)m_pLayout->Operation(nChannel)       \
                                                                : Nothing;                                   \
  }
OZM_LAYOUT_ACCESS_CHANNEL(Ozm::KavraLib::ChannelDescriptor, GetChannelDescriptor,
                          (Ozm::KavraLib::ChannelDescriptor{0, 0, c_szNothing, c_szNothing, 0, 0, 0, 0, 0, 0,
                                                            {}, 0, 0}))
OZM_LAYOUT_ACCESS_CHANNEL(int32_t, GetChannelFormat, 0)
OZM_LAYOUT_ACCESS_CHANNEL(int32_t, GetChannelComponentCount, 0)
OZM_LAYOUT_ACCESS_CHANNEL(const char *, GetChannelName, c_szNothing)
OZM_LAYOUT_ACCESS_CHANNEL(const char *, GetChannelUnit, c_szNothing)
OZM_LAYOUT_ACCESS_CHANNEL(float, GetChannelValueRangeMin, 0.0f)
OZM_LAYOUT_ACCESS_CHANNEL(float, GetChannelValueRangeMax, 0.0f)
OZM_LAYOUT_ACCESS_CHANNEL(bool, IsChannelDiscrete, false)
OZM_LAYOUT_ACCESS_CHANNEL(bool, IsChannelRenderable, false)
OZM_LAYOUT_ACCESS_CHANNEL(bool, IsChannelAllowingLossyCompression, false)
OZM_LAYOUT_ACCESS_CHANNEL(bool, IsChannelUseNoValue, false)
OZM_LAYOUT_ACCESS_CHANNEL(float, GetChannelNoValue, 0.0f)
#undef OZM_LAYOUT_ACCESS_CHANNEL

int32_t OzmVolumeDataLayoutAccess_c::GetChannelMapping(int32_t nChannel) const
{
  return IsValidIndex(nChannel, m_pLayout->GetChannelCount()) ? m_pLayout->GetChannelMappingKind(nChannel)
                                                              : 0;
}

#define OZM_LAYOUT_ACCESS_DIMENSION(Type, Operation, Nothing)                                                \
  Type OzmVolumeDataLayoutAccess_c::Operation(int32_t nDimension) const                                      \
  {                                                                                                          \
    return IsValidIndex(nDimension, 6) ? m_pLayout->Operation(nDimension) : Nothing;                         \
  }
OZM_LAYOUT_ACCESS_DIMENSION(Ozm::KavraLib::AxisDescriptor, GetAxisDescriptor,
                            (Ozm::KavraLib::AxisDescriptor{0, 0, c_szNothing, c_szNothing, 0, 0}))
OZM_LAYOUT_ACCESS_DIMENSION(int32_t, GetDimensionNumSamples, 0)
OZM_LAYOUT_ACCESS_DIMENSION(const char *, GetDimensionName, c_szNothing)
OZM_LAYOUT_ACCESS_DIMENSION(const char *, GetDimensionUnit, c_szNothing)
OZM_LAYOUT_ACCESS_DIMENSION(float, GetDimensionMin, 0.0f)
OZM_LAYOUT_ACCESS_DIMENSION(float, GetDimensionMax, 0.0f)
#undef OZM_LAYOUT_ACCESS_DIMENSION

Ozm::Util::IJKGridDefinition OzmVolumeDataLayoutAccess_c::GetIJKGridDefinition() const
{
  const OzmIJKGridDefinition o = m_pLayout->GetIJKGridDefinition();
  Ozm::Util::IJKGridDefinition r;
  static_assert(sizeof r == sizeof o);
  memcpy(&r, &o, sizeof r);
  return r;
}
