#include "ImportSEGYPlugin.h"

#include "SegySampleFormat.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using namespace Ozm::KavraLib;
using namespace OzmQBXImport;
using OzmSegy::HeaderLayout;
using OzmSegy::InlineSegment;

namespace {

constexpr const char *c_szSurvey = "SurveyCoordinateSystem";

// The names of the layout inputs in the order of HeaderLayout's fields (location, width).
constexpr const char *c_aszLayoutNames[HeaderLayout::FIELD_COUNT][2] = {
    {"InlineByteLocation", "InlineFieldWidth"},
    {"CrosslineByteLocation", "CrosslineFieldWidth"},
    {"CoordinateScaleByteLocation", "CoordinateScaleFieldWidth"},
    {"XCoordinateByteLocation", "XCoordinateFieldWidth"},
    {"YCoordinateByteLocation", "YCoordinateFieldWidth"},
    {"StartTimeByteLocation", "StartTimeFieldWidth"}};

// A BLOB of the library's factory, given back when the owner goes.
struct BLOBDeleter_s
{
  void operator()(ProxyBLOB *p) const { GetBLOBFactory()->DeleteBLOB(p); }
};
typedef std::unique_ptr<ProxyBLOB, BLOBDeleter_s> BLOB_t;

BLOB_t CreateBLOB()
{
  ProxyBLOBFactory *pFactory = GetBLOBFactory();
  return BLOB_t(pFactory ? pFactory->CreateEmptyBLOB() : nullptr);
}

int32_t ClampToInt32(int64_t n)
{
  return (int32_t)std::clamp<int64_t>(n, std::numeric_limits<int32_t>::min(),
                                      std::numeric_limits<int32_t>::max());
}

bool IsSameFloat(float a, float b)
{
  return a == b; // a NaN is never the same
}

constexpr PluginParameterDescriptor EndiannessRow()
{
  PluginParameterDescriptor o = IntRow("Endianness", "Endianness", 0, "0=Big Endian, 1=Little Endian");
  o.rValueMax = 1.0;
  return o;
}

} // namespace

const PluginParameterDescriptor ImportSEGYPlugin::c_aParameterTable[c_nParameterRowCount + 1] = {
    StringRow("Filename", "Filename", ""),
    IntRow("InlineByteLocation", "Inline byte location", 189),
    IntRow("InlineFieldWidth", "Inline field width", 4),
    IntRow("CrosslineByteLocation", "Crossline byte location", 193),
    IntRow("CrosslineFieldWidth", "Crossline field width", 4),
    IntRow("CoordinateScaleByteLocation", "Coordinate scale byte location", 71),
    IntRow("CoordinateScaleFieldWidth", "Coordinate scale field width", 2),
    IntRow("XCoordinateByteLocation", "X-Coordinate byte location", 73),
    IntRow("XCoordinateFieldWidth", "X-Coordinate field width", 4),
    IntRow("YCoordinateByteLocation", "Y-Coordinate byte location", 77),
    IntRow("YCoordinateFieldWidth", "Y-Coordinate field width", 4),
    IntRow("StartTimeByteLocation", "Start time byte location", 109),
    IntRow("StartTimeFieldWidth", "Start time field width", 2),
    IntRow("FormatCodeOverride", "Format code override", 0),
    FloatRow("IntegerScale", "Integer scale", 1.0f),
    FloatRow("IntegerOffset", "Integer offset", 0.0f),
    IntRow("Is2D", "Interpret as 2D line", 0),
    StringRow("ErrorString", "Error string", ""),
    StringRow("TextualFileHeader", "Textual file header", ""),
    IntRow("SampleInterval", "Sample interval (microseconds)", 0),
    IntRow("TracesInFile", "Traces in file", 0),
    IntRow("NumSamples", "Number of samples per trace", 0),
    IntRow("DataSampleFormatCode", "Data sample format code", 0),
    BLOBRow("InlineSegmentInfo", "Inline segment info"),
    DoubleVector2Row("Origin", "Origin of survey coordinate system"),
    DoubleVector2Row("InlineSpacing", "Inline spacing"),
    DoubleVector2Row("CrosslineSpacing", "Crossline spacing"),
    DoubleRow("StartTime", "StartTime", 0.0),
    FloatRow("ValueRangeMin", "Value range min", 0.0f),
    FloatRow("ValueRangeMax", "Value range max", 1.0f),
    EndiannessRow(),
    EndRow(),
};

PluginFactory &ImportSEGYPlugin::GetFactory()
{
  static PluginFactoryTemplate<ImportSEGYPlugin> s_oFactory("QBXImportPlugin", "IMPORT_SEGY", "Import SEG-Y",
                                                            "This plugin imports SEG-Y files");
  return s_oFactory;
}

PluginFactory *OzmQBXSEGY_Attach(OzmInterfaceEnumerator *pEnumerator)
{
  if (pEnumerator)
    SetBLOBFactory(static_cast<ProxyBLOBFactory *>(pEnumerator->GetInterface(kInterfaceBLOBFactory)));
  return &ImportSEGYPlugin::GetFactory();
}

bool ImportSEGYPlugin::CopyInputBlock(ProxyBLOB *pTarget, const char *szCategory, const char *szName,
                                      const ProxyBLOB *pSource)
{
  return MergeElementBlock(pTarget, pSource);
}

// --- Parameters -------------------------------------------------------------------------------------------

void ImportSEGYPlugin::ReadParameterValues(AccessQBXPluginParameterInterface *pAccess)
{
  OzmSegy::SegyPluginState &r = oState;
  const char *szFileName = pAccess->GetString("Filename");
  r.sFileName = szFileName ? szFileName : "";
  for (int32_t i = 0; i < HeaderLayout::FIELD_COUNT; ++i) {
    r.oLayout.anLocation[i] = pAccess->GetInt(c_aszLayoutNames[i][0]);
    r.oLayout.anWidth[i] = pAccess->GetInt(c_aszLayoutNames[i][1]);
  }
  r.oLayout.nFormatCodeOverride = pAccess->GetInt("FormatCodeOverride");
  r.rIntegerScale = pAccess->GetFloat("IntegerScale");
  r.rIntegerOffset = pAccess->GetFloat("IntegerOffset");
  r.is2D = pAccess->GetInt("Is2D") != 0;
  OzmSegy::RestoreTextualHeader(pAccess->GetString("TextualFileHeader"), r.acTextualHeader.data());
  r.nSampleInterval = pAccess->GetInt("SampleInterval");
  r.nTraceCount = pAccess->GetInt("TracesInFile");
  r.nSamplesPerTrace = pAccess->GetInt("NumSamples");
  r.nFormatCode = pAccess->GetInt("DataSampleFormatCode");
  r.lSegments.clear();
  if (const ProxyBLOB *pSegments = pAccess->GetBLOB("InlineSegmentInfo")) {
    const int64_t nCount = pSegments->GetAllocatedSize() / (int64_t)sizeof(InlineSegment);
    if (nCount > 0 && pSegments->GetBuffer()) {
      r.lSegments.resize((size_t)std::min<int64_t>(nCount, OzmSegy::c_nMaxSegments + 2));
      memcpy(r.lSegments.data(), pSegments->GetBuffer(), r.lSegments.size() * sizeof(InlineSegment));
    }
  }
  auto Pair = [&](const char *szName, double *pr) {
    const double *p = pAccess->GetDoubleVector2(szName);
    pr[0] = p ? p[0] : 0.0;
    pr[1] = p ? p[1] : 0.0;
  };
  Pair("Origin", r.arOrigin);
  Pair("InlineSpacing", r.arInlineSpacing);
  Pair("CrosslineSpacing", r.arCrosslineSpacing);
  r.rStartTime = pAccess->GetDouble("StartTime");
  r.rValueRangeMin = pAccess->GetFloat("ValueRangeMin");
  r.rValueRangeMax = pAccess->GetFloat("ValueRangeMax");
  r.oLayout.nEndianness = pAccess->GetInt("Endianness");
  // A stored scan that the file could not have produced is dropped: the next update scans again.
  const bool isValid = r.IsRestoredScanValid();
  if (isValid) r.ComputeGridExtent();
  if (!isValid || (!r.lSegments.empty() && !r.IsGridHoldable())) r.ResetScan();
  if (!r.lSegments.empty() && !r.is2D) PublishSurveyMetadata(pAccess);
}

void ImportSEGYPlugin::ReadParameters(AccessQBXPluginParameterInterface *pAccess)
{
  if (!pAccess) return;
  try {
    ReadParameterValues(pAccess);
    oState.ComputeGridExtent();
    oState.sLastFileName = oState.sFileName;
    oState.uLastParameterHash = OzmSegy::ParameterHash(oState.oLayout);
    oState.rAppliedScale = oState.rIntegerScale;
    oState.rAppliedOffset = oState.rIntegerOffset;
  } catch (...) {
    oState.ResetScan();
  }
}

void ImportSEGYPlugin::UpdateState(AccessQBXPluginParameterInterface *pAccess)
{
  OzmSegy::SegyPluginState &r = oState;
  ReadParameterValues(pAccess);
  r.sError.clear();
  if (r.sFileName != r.sLastFileName) {
    r.sLastFileName = r.sFileName;
    r.CloseFile();
    r.OpenFile();
    r.ResetScan();
  }
  const uint64_t uHash = OzmSegy::ParameterHash(r.oLayout);
  if (uHash != r.uLastParameterHash) {
    r.uLastParameterHash = uHash;
    r.ResetScan();
  }
  const int32_t nEndianness = r.oLayout.nEndianness;
  if (r.nTraceCount == 0 && r.OpenFile() && r.ReadTextualHeader() && r.ReadBinaryFileHeader(nEndianness))
    r.ComputeTraceCount();
  if (r.nTraceCount != 0 && r.lSegments.empty()) {
    if ((r.oLayout.nFormatCodeOverride == 0 && r.nFormatCode == 0) ||
        !OzmSegy::IsSupportedFormat(r.EffectiveFormatCode())) {
      r.sError = "Unsupported data sample format";
    } else if (r.OpenFile() && r.BuildInlineSegments()) {
      r.ComputeGridExtent();
      if (!r.IsGridHoldable()) {
        r.lSegments.clear();
        r.sError = "File is not sorted or the specified header format is wrong";
        return;
      }
      r.is2D = r.nInlineMin == r.nInlineMax;
      r.ComputeSurveyGeometry();
      if (!r.is2D) PublishSurveyMetadata(pAccess);
      if (r.ComputeValueRange(nEndianness)) {
        r.rAppliedScale = r.rIntegerScale;
        r.rAppliedOffset = r.rIntegerOffset;
      }
    }
  }
  if (!IsSameFloat(r.rIntegerScale, r.rAppliedScale) || !IsSameFloat(r.rIntegerOffset, r.rAppliedOffset)) {
    r.rAppliedScale = r.rIntegerScale;
    r.rAppliedOffset = r.rIntegerOffset;
    const int32_t nCode = r.EffectiveFormatCode();
    if (!r.lSegments.empty() &&
        (nCode == 2 || nCode == 3 || nCode == 8 || nCode == 256 || nCode == 257 || nCode == 258))
      r.ComputeValueRange(nEndianness);
  }
}

int32_t ImportSEGYPlugin::Update(AccessQBXPluginParameterInterface *pAccess)
{
  if (!pAccess) return 1;
  try {
    UpdateState(pAccess);
  } catch (...) {
    oState.ResetScan();
    oState.sError = "Out of memory";
  }
  oState.CloseFile();
  try {
    PublishOutputs(pAccess);
  } catch (...) {
  }
  return 1;
}

void ImportSEGYPlugin::PublishOutputs(AccessQBXPluginParameterInterface *pAccess)
{
  const OzmSegy::SegyPluginState &r = oState;
  pAccess->SetString(r.sError.c_str(), "ErrorString");
  pAccess->SetString(r.acTextualHeader.data(), "TextualFileHeader");
  pAccess->SetInt(r.nSampleInterval, "SampleInterval");
  pAccess->SetInt(ClampToInt32(r.nTraceCount), "TracesInFile");
  pAccess->SetInt(r.nSamplesPerTrace, "NumSamples");
  pAccess->SetInt(r.nFormatCode, "DataSampleFormatCode");
  pAccess->SetInt(r.is2D ? 1 : 0, "Is2D");
  if (BLOB_t pSegments = CreateBLOB()) {
    if (!r.lSegments.empty()) {
      pSegments->Resize((int64_t)(r.lSegments.size() * sizeof(InlineSegment)));
      pSegments->CopyFrom(r.lSegments.data());
    }
    pAccess->SetBLOB(pSegments.get(), "InlineSegmentInfo");
  }
  pAccess->SetDoubleVector2(r.arOrigin, "Origin");
  pAccess->SetDoubleVector2(r.arInlineSpacing, "InlineSpacing");
  pAccess->SetDoubleVector2(r.arCrosslineSpacing, "CrosslineSpacing");
  pAccess->SetDouble(r.rStartTime, "StartTime");
  pAccess->SetFloat(r.rValueRangeMin, "ValueRangeMin");
  pAccess->SetFloat(r.rValueRangeMax, "ValueRangeMax");
}

void ImportSEGYPlugin::PublishSurveyMetadata(AccessQBXPluginParameterInterface *pAccess)
{
  const OzmSegy::SegyPluginState &r = oState;
  pAccess->SetMetadataDoubleVector2(c_szSurvey, "Origin", r.arOrigin);
  pAccess->SetMetadataDoubleVector2(c_szSurvey, "InlineSpacing", r.arInlineSpacing);
  pAccess->SetMetadataDoubleVector2(c_szSurvey, "CrosslineSpacing", r.arCrosslineSpacing);
  BLOB_t pBLOB = CreateBLOB();
  if (!pBLOB) return;
  if (!r.lSegments.empty()) {
    pBLOB->Resize((int64_t)r.lSegments.size() * 12);
    if (uint8_t *p = static_cast<uint8_t *>(pBLOB->LockBuffer())) {
      for (const InlineSegment &rSegment : r.lSegments) {
        const int32_t anEntry[3] = {rSegment.nInline, rSegment.nFirst, rSegment.nLast};
        memcpy(p, anEntry, 12);
        p += 12;
      }
    }
    pBLOB->UnlockBufferAndSetSize();
  }
  pAccess->SetMetadataBLOB(c_szSurvey, "InlineSegments", pBLOB.get());
}

// --- Description ------------------------------------------------------------------------------------------

int32_t ImportSEGYPlugin::GetDimensionality(AccessQBXPluginParameterInterface *pAccess)
{
  return oState.lSegments.empty() ? 0 : oState.is2D ? 2 : 3;
}

AxisDescriptor *ImportSEGYPlugin::GetAxisDescriptor(AxisDescriptor *pOut, int32_t nDimension,
                                                    AccessQBXPluginParameterInterface *pAccess)
{
  if (!pOut) return pOut;
  const OzmSegy::SegyPluginState &r = oState;
  *pOut = AxisDescriptor{1, 0, "", "", 0.0f, 1.0f};
  switch (nDimension) {
  case 0:
    *pOut = {r.nSamplesPerTrace,
             0,
             "Time",
             "ms",
             (float)r.rStartTime,
             (float)r.nSampleInterval / 1000.0f * (float)(r.nSamplesPerTrace - 1) + (float)r.rStartTime};
    break;
  case 1:
    *pOut = {ClampToInt32(((int64_t)r.nCrosslineMax - r.nCrosslineMin) / r.nCrosslineStep + 1),
             0,
             "Crossline",
             "",
             (float)r.nCrosslineMin,
             (float)r.nCrosslineMax};
    break;
  case 2:
    *pOut = {ClampToInt32(((int64_t)r.nInlineMax - r.nInlineMin) / r.nInlineStep + 1),
             0,
             "Inline",
             "",
             (float)r.nInlineMin,
             (float)r.nInlineMax};
    break;
  default:
    break;
  }
  return pOut;
}

ChannelDescriptor *ImportSEGYPlugin::GetChannelDescriptor(ChannelDescriptor *pOut,
                                                          AccessQBXPluginParameterInterface *pAccess,
                                                          int32_t nChannel)
{
  if (!pOut) return pOut;
  *pOut = ChannelDescriptor{};
  pOut->eFormat = OzmSegy::ElementFormat(oState.EffectiveFormatCode());
  pOut->nComponents = 1;
  pOut->szName = "Amplitude";
  pOut->szUnit = "";
  pOut->rValueRangeMin = oState.rValueRangeMin;
  pOut->rValueRangeMax = oState.rValueRangeMax;
  pOut->nMappedValueCount = 1;
  return pOut;
}

// --- Bricks -----------------------------------------------------------------------------------------------

void ImportSEGYPlugin::ProduceBrick(VolumeDataCacheItem *const *ppItems, int32_t nItemCount,
                                    PluginContext *pContext)
{
  if (!pContext) return;
  if (!ppItems || nItemCount < 1 || !ppItems[0]) {
    pContext->ReportStatus(2, c_szBlockMismatch);
    return;
  }
  try {
    Produce(ppItems[0], pContext);
  } catch (...) {
    pContext->ReportStatus(2, "Out of memory");
  }
}

void ImportSEGYPlugin::Produce(VolumeDataCacheItem *pItem, PluginContext *pContext)
{
  OzmSegy::SegyPluginState &r = oState;
  if (!r.OpenFile()) {
    pContext->ReportStatus(2, "Couldn't open file");
    return;
  }
  const int32_t nCode = r.EffectiveFormatCode();
  const int64_t anVolume[6] = {r.GridSize(0), r.GridSize(1), r.GridSize(2), 1, 1, 1};
  BrickPlacement oPlace;
  if (!OzmSegy::IsSupportedFormat(nCode) || !PlaceBrick(pItem->GetChunk(), pItem->CreateDataBlock(),
                                                        OzmSegy::ElementFormat(nCode), anVolume, oPlace)) {
    pContext->ReportStatus(2, c_szBlockMismatch);
    return;
  }
  // A 2D line also delivers each trace's position and start time, merged into the volume's metadata.
  ProxyBLOB *pPositions = nullptr, *pTimes = nullptr;
  const int32_t nTraces = oPlace.anEnd[1] - oPlace.anMin[1];
  std::vector<double> vPositions, vTimes;
  if (r.is2D) {
    pPositions = pContext->GetMetadataBLOB("TraceCoordinates", "TracePositions");
    pTimes = pContext->GetMetadataBLOB("TraceCoordinates", "TraceStartTimes");
    vPositions.resize(2 * (size_t)nTraces);
    vTimes.resize((size_t)nTraces);
  }
  const OzmSegy::RegionStatus eStatus =
      r.ReadRegion(oPlace.anMin, oPlace.anEnd, oPlace.pData, oPlace.anPitch[1], oPlace.anPitch[2],
                   r.is2D ? vPositions.data() : nullptr, r.is2D ? vTimes.data() : nullptr);
  auto Deliver = [](ProxyBLOB *pBLOB, int32_t nFirst, int32_t nCount, const std::vector<double> &v) {
    if (!pBLOB) return;
    pBLOB->Resize(8 + 8 * (int64_t)v.size());
    if (uint8_t *p = static_cast<uint8_t *>(pBLOB->LockBuffer())) {
      const int32_t anHeader[2] = {nFirst, nCount};
      memcpy(p, anHeader, 8);
      if (!v.empty()) memcpy(p + 8, v.data(), v.size() * 8);
    }
    pBLOB->UnlockBufferAndSetSize();
  };
  if (r.is2D) {
    Deliver(pPositions, 2 * oPlace.anMin[1], 2 * nTraces, vPositions);
    Deliver(pTimes, oPlace.anMin[1], nTraces, vTimes);
  }
  if (eStatus == OzmSegy::RegionStatus::OPEN_FAILED) pContext->ReportStatus(2, "Couldn't open file");
  if (eStatus == OzmSegy::RegionStatus::READ_ERROR) pContext->ReportStatus(2, "Read error");
}
