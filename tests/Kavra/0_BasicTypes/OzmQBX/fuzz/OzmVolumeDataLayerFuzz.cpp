// Chunk arrangements from outside (custom layers that clients ask for, channel descriptors that plug-ins
// report): a layout builds only arrangements it can number, and every chunk operation on them stays inside
// the layer (no division by zero, no overflow, no index outside the layer).
#include "0_BasicTypes/OzmQBX/OzmVolumeDataChunk.h"
#include "0_BasicTypes/OzmQBX/OzmVolumeDataLayout.h"
#include "4_ObjectModel/OzmObjTypeTable.h"
#include "common/OzmFuzz.h"

#include <cstring>
#include <memory>

namespace {

// Values in the order the body reads them; zeros once the input is used up.
class Reader_c
{
public:
  Reader_c(const uint8_t *pData, size_t nSize) : m_pData(pData), m_nSize(nSize) {}
  template <typename T> T Get()
  {
    T v{};
    if (m_nOffset + sizeof(T) <= m_nSize) memcpy(&v, m_pData + m_nOffset, sizeof(T));
    m_nOffset += sizeof(T);
    return v;
  }

private:
  const uint8_t *m_pData;
  size_t m_nSize;
  size_t m_nOffset = 0;
};

class Writer_c
{
public:
  template <typename T> Writer_c &Put(T v)
  {
    const uint8_t *p = reinterpret_cast<const uint8_t *>(&v);
    vBytes.insert(vBytes.end(), p, p + sizeof(T));
    return *this;
  }
  std::vector<uint8_t> vBytes;
};

// A seed: the layout (dimensions, margins, channels), a custom layer, a pyramid and a region.
std::vector<uint8_t> Seed(int32_t nSize, int32_t nBrick, int32_t nMargin, uint8_t uGroup, uint8_t uMapped)
{
  Writer_c w;
  w.Put<uint8_t>(2).Put(nSize).Put(nSize).Put(nSize / 2).Put(1).Put(1).Put(1).Put(nMargin).Put(nMargin);
  w.Put<uint8_t>(1).Put<int8_t>(-1);
  w.Put<uint8_t>(3).Put<uint8_t>(1).Put<uint8_t>(uMapped).Put(4); // channel 0
  w.Put<uint8_t>(1).Put<uint8_t>(1).Put<uint8_t>(0).Put(1);       // channel 1
  w.Put(uGroup);
  for (int32_t d = 0; d < 6; ++d)
    w.Put(0).Put(d < 3 ? nSize : 1).Put(d < 3 ? nBrick : 1).Put(0).Put(0).Put(0).Put(0);
  w.Put(0).Put<uint8_t>(0).Put<uint8_t>(1);
  w.Put<uint8_t>(21).Put(nBrick).Put<uint8_t>(3);
  for (int32_t d = 0; d < 6; ++d)
    w.Put(d * 7).Put(d < 3 ? nSize - d : 1);
  for (int32_t i = 0; i < 12; ++i)
    w.Put<int64_t>(i * 977).Put<int32_t>(i * 31 - 5).Put<float>(i * 13.5f);
  return w.vBytes;
}

std::vector<std::vector<uint8_t>> MakeLayerSeeds()
{
  return {Seed(100, 56, 4, 0, 0), Seed(300, 120, 4, 21, 0), Seed(1000, 64, 0, 21, 1), Seed(7, 1, 2, 6, 1),
          Seed(5000, 3, 4, 35, 0)};
}

void ExerciseLayer(const OzmVolumeDataLayer_c *p, const OzmVolumeDataLayer_c *pOther, Reader_c &r)
{
  const int64_t nTotal = p->nTotalChunkCount;
  OZM_FUZZ_CHECK(nTotal > 0);
  for (int32_t k = 0; k < 4; ++k) {
    const int64_t nRaw = r.Get<int64_t>();
    const int64_t i = k == 0 ? 0 : k == 1 ? nTotal - 1 : (int64_t)((uint64_t)nRaw % (uint64_t)nTotal);
    int32_t c[6], anMin[6], anMax[6];
    p->ChunkIndexToPosition(i, c);
    OZM_FUZZ_CHECK(p->ChunkPositionToIndex(c) == i);
    p->GetChunkMinMax(i, true, anMin, anMax);
    p->GetChunkMinMax(i, false, anMin, anMax);
    int32_t nBits = 0;
    const int64_t nParent = p->GetParentChunkIndex(i, p, &nBits);
    OZM_FUZZ_CHECK(nParent >= 0 && nParent < nTotal);
    int64_t anChild[8];
    p->GetChildChunkIndices(i, p, anChild);
    for (int64_t n : anChild)
      OZM_FUZZ_CHECK(n == -1 || (n >= 0 && n < nTotal));
    const int32_t nVoxel = r.Get<int32_t>();
    for (int32_t d = 0; d < 6; ++d) {
      const int32_t nCoordinate = p->VoxelToChunkCoordinate(nVoxel, d);
      OZM_FUZZ_CHECK(nCoordinate >= 0 && nCoordinate < p->anChunkCount[d]);
    }
    float arPosition[6];
    for (float &rPosition : arPosition)
      rPosition = r.Get<float>();
    const int64_t nAt = p->GetChunkIndexAtPosition(arPosition);
    OZM_FUZZ_CHECK(nAt >= 0 && nAt < nTotal);
  }
  int32_t anMin[6], anMax[6];
  for (int32_t d = 0; d < 6; ++d) {
    anMin[d] = r.Get<int32_t>();
    anMax[d] = r.Get<int32_t>();
  }
  const OzmVolumeDataChunkRange_c oRange(p, anMin, anMax);
  OZM_FUZZ_CHECK(oRange.GetCount() >= 0 && oRange.GetCount() <= nTotal);
  if (oRange.GetCount() <= 4096) {
    OzmVolumeDataChunkList_t lcChunks;
    OZM_FUZZ_CHECK(oRange.AppendChunks(&lcChunks, false));
    OZM_FUZZ_CHECK(lcChunks.GetCount() == oRange.GetCount());
    for (const OzmVolumeDataChunk_c &rChunk : lcChunks) {
      OZM_FUZZ_CHECK(rChunk.nChunkIndex >= 0 && rChunk.nChunkIndex < nTotal);
      OZM_FUZZ_CHECK(oRange.Contains(rChunk));
    }
  }
  const OzmVolumeDataChunkRange_c oFromChunk(p, OzmVolumeDataChunk_c(pOther, pOther->nTotalChunkCount - 1));
  OZM_FUZZ_CHECK(oFromChunk.GetCount() >= 0 && oFromChunk.GetCount() <= nTotal);
  p->GetVoxelCount(true);
  p->GetVoxelCount(false);
  p->GetFormatHashSeed(-1);
  p->MapChunkIndex(0);
}

} // namespace

namespace {

// The object model (object ids come from it) when none is running: started on first use and given back
// when the test that used it ends, so that the inputs of one run share it (under libFuzzer it stays to
// the end of the process).
class ObjectModel_c
{
public:
  static void Use()
  {
    std::unique_ptr<ObjectModel_c> &rp = Instance();
    if (rp) return;
#ifndef KAVRA3_LIBFUZZER
    static bool s_isListening = false;
    if (!s_isListening) {
      s_isListening = true;
      struct StopAtTestEnd_c : testing::EmptyTestEventListener
      {
        void OnTestEnd(const testing::TestInfo &) override { Instance().reset(); }
      };
      testing::UnitTest::GetInstance()->listeners().Append(new StopAtTestEnd_c);
    }
#endif
    rp.reset(new ObjectModel_c);
  }
  ~ObjectModel_c()
  {
    if (m_isOwn) OzmObjTypeTable_DeInit();
  }
  ObjectModel_c(const ObjectModel_c &) = delete;
  ObjectModel_c &operator=(const ObjectModel_c &) = delete;

private:
  ObjectModel_c() : m_isOwn(OzmObjModel_GetRegistry() == nullptr)
  {
    if (m_isOwn) OzmObjTypeTable_Init();
  }
  static std::unique_ptr<ObjectModel_c> &Instance()
  {
    static std::unique_ptr<ObjectModel_c> s_p;
    return s_p;
  }

  bool m_isOwn;
};

} // namespace

OZM_FUZZ_TARGET(VolumeDataLayer, MakeLayerSeeds)
{
  ObjectModel_c::Use();
  Reader_c r(pData, nSize);
  OzmVolumeDataLayout_c::Setup_s oSetup;
  oSetup.gStoreID = OzmFullObjID_g(1, 1);
  oSetup.nDimensionCount = 1 + r.Get<uint8_t>() % 6;
  for (int32_t &n : oSetup.anDimensionSize)
    n = r.Get<int32_t>();
  oSetup.nNegativeMargin = r.Get<int32_t>();
  oSetup.nPositiveMargin = r.Get<int32_t>();
  OzmVolumeDataChannelDescriptorList_t lcChannels;
  const int32_t nChannels = 1 + r.Get<uint8_t>() % 3;
  oSetup.iFullResolutionDimension = r.Get<int8_t>();
  for (int32_t k = 0; k < nChannels; ++k) {
    OzmVolumeDataChannelDescriptor_c *p = lcChannels.AddNew();
    p->eFormat = r.Get<uint8_t>() % OZMVOXELFORMAT_COUNT;
    p->isRenderable = r.Get<uint8_t>() & 1;
    p->oChannelMapping = (r.Get<uint8_t>() & 1) ? OzmTraceVolumeDataChannelMapping_c::c_nIdentifier : -1;
    p->nMappedValues = r.Get<int32_t>();
  }
  oSetup.pChannels = &lcChannels;
  // Engine code makes the layout object directly here: no object model is needed for the arithmetic.
  OzmVolumeDataLayout_c oLayout;
  oLayout.Initialize(oSetup);

  OzmVolumeDataLayout_c::CustomLayer_s oCustom;
  oCustom.eGroup = (OzmDimensionGroup_e)(r.Get<uint8_t>() % 64);
  for (int32_t d = 0; d < 6; ++d) {
    oCustom.anOffset[d] = r.Get<int32_t>();
    oCustom.anSize[d] = r.Get<int32_t>();
    oCustom.anBrick[d] = r.Get<int32_t>();
    oCustom.anExtraBefore[d] = r.Get<int32_t>();
    oCustom.anExtraAfter[d] = r.Get<int32_t>();
    oCustom.anBorderBefore[d] = r.Get<int32_t>();
    oCustom.anBorderAfter[d] = r.Get<int32_t>();
  }
  oCustom.nLOD = r.Get<int32_t>();
  oCustom.isBorder = r.Get<uint8_t>() & 1;
  oCustom.isUseLayoutMargins = r.Get<uint8_t>() & 1;
  oLayout.FindOrCreateLayer(oCustom);
  const OzmDimensionGroup_e ePyramid = (OzmDimensionGroup_e)(r.Get<uint8_t>() % OZMDIMENSIONGROUP_2D3D_COUNT);
  const int32_t nBrick = r.Get<int32_t>();
  oLayout.BuildLODLayers(ePyramid, nBrick, r.Get<uint8_t>() % 14);
  OZM_FUZZ_CHECK(oLayout.GetLayerCount() <= OzmVolumeDataLayout_c::c_nMaxLayers);

  // A few layers of what was built, the first one against each.
  const int32_t nLayers = oLayout.GetLayerCount();
  for (int32_t i = 0; i < nLayers && i < 6; ++i)
    ExerciseLayer(oLayout.GetLayer(i), oLayout.GetLayer(0), r);
  if (nLayers > 0) oLayout.GetLayer(nLayers - 1)->GetProduceStatus();
}
