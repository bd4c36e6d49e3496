// What a plug-in library reports to a volume data store (its parameter rows, dimensions, channel and axis
// descriptors, full-resolution dimension and update answers) is outside input: any report ends in
// parameters and a layout, or in a refused report with an error message, never in a fatal check.
#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmPluginParameter.h"
#include "0_BasicTypes/OzmQBX/OzmQBX.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "5_ProxyInterface/OzmDataFlowPluginInterfaces.h"
#include "Kavra/0_BasicTypes/OzmQBX/OzmQBXPluginKindTestSupport.h"
#include "common/OzmFuzz.h"

#include <cstring>
#include <memory>

using namespace Ozm::KavraLib;

namespace {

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

const char *const c_aszNames[] = {nullptr, "", "Size", "Gain", "Size", "Name", "Amplitude", "Time"};
const char *Name(uint8_t u)
{
  return c_aszNames[u % 8];
}

// The report of one input, read once; the fake plug-in answers from it.
struct Report_s
{
  PluginParameterDescriptor aRows[6] = {};
  int32_t nRows = 0;
  int32_t nDimensions = 0;
  int32_t nChannels = 0;
  ChannelDescriptor aChannels[4] = {};
  AxisDescriptor aAxes[6] = {};
  int32_t nFullResolution = -1;
  int32_t nUpdateAnswer = 0;
  int32_t anRegion[12] = {};
};
Report_s g_oReport;

class FuzzPlugin_c final : public QBXImportPlugin
{
public:
  InputQBXDescriptor *GetInputQBXDescriptor(InputQBXDescriptor *p, int32_t) override { return &(*p = {}); }
  InputShapeDescriptor *GetInputShapeDescriptor(InputShapeDescriptor *p, int32_t) override
  {
    return &(*p = {});
  }
  InputPropertyDescriptor *GetInputPropertyDescriptor(InputPropertyDescriptor *p, int32_t) override
  {
    return &(*p = {});
  }
  bool CopyInputBlock(ProxyBLOB *, const char *, const char *, const ProxyBLOB *) override { return false; }
  void ReadParameters(AccessQBXPluginParameterInterface *pAccess) override { pAccess->GetString("Name"); }
  int32_t Update(AccessQBXPluginParameterInterface *pAccess) override
  {
    pAccess->SetInt(g_oReport.nUpdateAnswer, "Size");
    pAccess->SetString("x", "Name");
    return g_oReport.nUpdateAnswer;
  }
  void OnDataInvalidated(AccessQBXPluginParameterInterface *) override {}
  int32_t GetDimensionality(AccessQBXPluginParameterInterface *) override { return g_oReport.nDimensions; }
  AxisDescriptor *GetAxisDescriptor(AxisDescriptor *p, int32_t d,
                                    AccessQBXPluginParameterInterface *) override
  {
    *p = d >= 0 && d < 6 ? g_oReport.aAxes[d] : AxisDescriptor{};
    return p;
  }
  int32_t GetChannelCount(AccessQBXPluginParameterInterface *) override { return g_oReport.nChannels; }
  ChannelDescriptor *GetChannelDescriptor(ChannelDescriptor *p, AccessQBXPluginParameterInterface *,
                                          int32_t n) override
  {
    *p = g_oReport.aChannels[n & 3];
    return p;
  }
  void BeginProcessingUnit(int32_t) override {}
  void EndProcessingUnit(int32_t) override {}
  void GetChangedRegion(int32_t anMin[6], int32_t anMax[6]) override
  {
    memcpy(anMin, g_oReport.anRegion, 24);
    memcpy(anMax, g_oReport.anRegion + 6, 24);
  }
  int32_t GetFullResolutionDimension() override { return g_oReport.nFullResolution; }
  void ProduceBrick(VolumeDataCacheItem *const *, int32_t, PluginContext *) override {}
  int32_t GetPreferredDimensionsND(AccessQBXPluginParameterInterface *) override { return 20; }
};

class FuzzFactory_c final : public PluginFactory
{
public:
  FuzzFactory_c() : PluginFactory("QBXImportPlugin", "FuzzImport", "Fuzz import", "") {}
  void *CreatePlugin(void *) override { return static_cast<QBXImportPlugin *>(new FuzzPlugin_c); }
  void DestroyPlugin(void *p) override
  {
    delete static_cast<FuzzPlugin_c *>(static_cast<QBXImportPlugin *>(p));
  }
  PluginParameterDescriptor *GetParameterDescriptor(PluginParameterDescriptor *p, int32_t n) override
  {
    if (n >= 0 && n < g_oReport.nRows)
      *p = g_oReport.aRows[n];
    else {
      *p = {};
      p->eType = PARAMETER_END;
    }
    return p;
  }
};
FuzzFactory_c g_oFactory;

// The engine, started on first use and stopped when the test that used it ends (under libFuzzer it stays).
class Engine_c
{
public:
  static void Use()
  {
    std::unique_ptr<Engine_c> &rp = Instance();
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
    rp.reset(new Engine_c);
  }
  ~Engine_c()
  {
    OzmQBXTest::TestPluginQBX_c::Unregister();
    KavraModule_c::Stop();
  }
  Engine_c(const Engine_c &) = delete;
  Engine_c &operator=(const Engine_c &) = delete;

private:
  Engine_c()
  {
    KavraModule_c::Start(0, "user", "group");
    OzmQBXTest::TestPluginQBX_c::Register(&g_oFactory);
  }
  static std::unique_ptr<Engine_c> &Instance()
  {
    static std::unique_ptr<Engine_c> s_p;
    return s_p;
  }
};

struct Writer_s
{
  template <typename T> Writer_s &Put(T v)
  {
    const uint8_t *p = reinterpret_cast<const uint8_t *>(&v);
    vBytes.insert(vBytes.end(), p, p + sizeof(T));
    return *this;
  }
  std::vector<uint8_t> vBytes;
};

// A seed: rows of an Int, a Float and a String, a report of d dimensions and c channels.
std::vector<uint8_t> Seed(uint8_t nDimensions, uint8_t nChannels, int32_t nSize, int8_t nFullResolution)
{
  Writer_s w;
  w.Put<uint8_t>(3);
  const int32_t aeTypes[3] = {PARAMETER_INT, PARAMETER_FLOAT, PARAMETER_STRING};
  for (int32_t i = 0; i < 3; ++i)
    w.Put(aeTypes[i])
        .Put<uint8_t>((uint8_t)(2 + i))
        .Put<uint32_t>(i == 1 ? 0x400 : 0)
        .Put(1.0)
        .Put(9.0)
        .Put(0.5)
        .Put<int32_t>(7);
  w.Put(nDimensions).Put(nChannels);
  for (int32_t j = 0; j < 4; ++j)
    w.Put<uint8_t>(OZMVOXELFORMAT_R32)
        .Put<uint8_t>(1)
        .Put<uint8_t>(j ? 1 : 0)
        .Put<int32_t>(j ? 4 : 1)
        .Put<uint8_t>(j ? 4 : 0)
        .Put<uint8_t>(0)
        .Put<uint8_t>(6)
        .Put(-1.0f)
        .Put(1.0f);
  for (int32_t d = 0; d < 6; ++d)
    w.Put(nSize).Put<uint8_t>(7).Put(0.0f).Put((float)nSize);
  w.Put(nFullResolution).Put<int8_t>(1);
  return w.vBytes;
}

std::vector<std::vector<uint8_t>> MakeReportSeeds()
{
  return {Seed(3, 1, 40, -1), Seed(3, 3, 20, 0), Seed(2, 2, 300, -1), Seed(4, 1, 9, 2), Seed(0, 1, 5, -1)};
}

} // namespace

OZM_FUZZ_TARGET(PluginReport, MakeReportSeeds)
{
  Engine_c::Use();
  Reader_c r(pData, nSize);
  Report_s o;
  o.nRows = r.Get<uint8_t>() % 7;
  for (int32_t i = 0; i < o.nRows; ++i) {
    PluginParameterDescriptor &rRow = o.aRows[i];
    rRow.eType = r.Get<int32_t>();
    rRow.szName = Name(r.Get<uint8_t>());
    rRow.szDisplayName = Name(r.Get<uint8_t>() >> 3);
    rRow.szDescription = nullptr;
    rRow.uFlags = r.Get<uint32_t>();
    rRow.rValueMin = r.Get<double>();
    rRow.rValueMax = r.Get<double>();
    rRow.rValueStep = r.Get<double>();
    if (rRow.eType == PARAMETER_STRING)
      rRow.oDefault.szString = Name(r.Get<uint8_t>());
    else
      rRow.oDefault.anInt[0] = r.Get<int32_t>();
  }
  o.nDimensions = r.Get<int8_t>();
  o.nChannels = r.Get<int8_t>();
  for (ChannelDescriptor &c : o.aChannels) {
    c.eFormat = r.Get<int8_t>();
    c.nComponents = r.Get<int8_t>();
    c.eMapping = r.Get<int8_t>();
    c.nMappedValueCount = r.Get<int32_t>();
    c.uFlags = r.Get<uint8_t>();
    c.isUseNoValue = r.Get<uint8_t>() & 1;
    c.szName = Name(r.Get<uint8_t>());
    c.rValueRangeMin = r.Get<float>();
    c.rValueRangeMax = r.Get<float>();
  }
  for (AxisDescriptor &a : o.aAxes) {
    a.nSampleCount = r.Get<int32_t>() % 5000; // the layer arithmetic of large sizes has its own driver
    a.szName = Name(r.Get<uint8_t>());
    a.szUnit = Name(r.Get<uint8_t>() >> 3);
    a.rCoordinateMin = r.Get<float>();
    a.rCoordinateMax = r.Get<float>();
  }
  o.nFullResolution = r.Get<int8_t>();
  o.nUpdateAnswer = r.Get<int8_t>();
  for (int32_t &n : o.anRegion)
    n = r.Get<int16_t>();
  g_oReport = o;

  OzmQBXTest::TestPluginQBX_c *p = OzmQBXTest::TestPluginQBX_c::Create();
  OZM_FUZZ_CHECK(p != nullptr);
  p->CreatePluginParameters(&g_oFactory);
  p->Update();
  OZM_FUZZ_CHECK(p->cVCL.eDimensions >= 0 && p->cVCL.eDimensions <= 6);
  if (OzmPluginParameter_c *pSize = OzmPluginParameter_FindByName(&p->lpcPluginParameters, "Size")) {
    pSize->oValue.nInt ^= 1;
    OzmECUpdateInternalData_c oContext;
    OzmEC_c::TriggerOnTarget(&oContext, pSize, 1);
  }
  p->RefreshFromInputs(true);
  if (OzmVolumeDataLayout_c *pLayout = p->GetLayout())
    OZM_FUZZ_CHECK(pLayout->GetDimensionality() == p->cVCL.GetDimensionCount());
  OzmObj_DeleteOzmObj(p, 1);
  OzmObj_ClearErrorMessage();
}
