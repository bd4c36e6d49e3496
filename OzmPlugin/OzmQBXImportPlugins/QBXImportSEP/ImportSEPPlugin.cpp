#include "ImportSEPPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

using namespace Ozm::KavraLib;
using namespace OzmQBXImport;
using OzmSep::c_nAxes;

namespace {

// Position of a sample of the binary file: axis 1 fastest, every axis entering the address.
int64_t ElementIndex(const int32_t *pnSize, int64_t nFirst, const int64_t *pnLine)
{
  // Sizes are below 2^31, so a step from a value below the limit stays far inside 128 bits.
  const __int128 nLimit = std::numeric_limits<int64_t>::max() / 8;
  __int128 nIndex = 0;
  for (int32_t i = c_nAxes - 1; i >= 1; --i) {
    nIndex = nIndex * pnSize[i] + pnLine[i - 1];
    if (nIndex > nLimit) return -1;
  }
  nIndex = nIndex * pnSize[0] + nFirst;
  return nIndex > nLimit ? -1 : (int64_t)nIndex;
}

// Reads nCount elements of nElementSize bytes from element nFirst of the line at the indices of axes 2 to 6;
// swaps the bytes of each element when asked.
bool ReadLine(const InputFile &rFile, void *pDestination, int64_t nCount, int64_t nFirst,
              const int64_t *pnLine, const int32_t *pnSize, int32_t nElementSize, bool isSwap)
{
  const int64_t nIndex = ElementIndex(pnSize, nFirst, pnLine);
  if (nIndex < 0 || !rFile.ReadAt(nIndex * nElementSize, pDestination, nCount * nElementSize)) return false;
  uint8_t *p = static_cast<uint8_t *>(pDestination);
  if (isSwap && nElementSize == 2) {
    for (int64_t i = 0; i < nCount; ++i)
      std::swap(p[2 * i], p[2 * i + 1]);
  } else if (isSwap && nElementSize == 4) {
    for (int64_t i = 0; i < nCount; ++i) {
      uint32_t u;
      memcpy(&u, p + 4 * i, 4);
      u = __builtin_bswap32(u);
      memcpy(p + 4 * i, &u, 4);
    }
  }
  return true;
}

void ReportReadFailure()
{
  fprintf(stderr, "Exception when reading data-line from SEP-file\n%s\n", "short read or read error");
}

// Up to ten Chebyshev nodes of the interval from 0 to n, as sample positions.
std::vector<int64_t> ChebyshevPositions(int32_t n)
{
  const int32_t k = std::min(n, 10);
  std::vector<int64_t> v;
  for (int32_t j = 1; j <= k; ++j)
    v.push_back(
        (int64_t)std::floor(n / 2.0 * std::cos((2.0 * j - 1.0) / (2.0 * k) * std::numbers::pi) + n / 2.0));
  return v;
}

template <typename T> void Extend(const T *p, int64_t n, double &rMin, double &rMax)
{
  for (int64_t i = 0; i < n; ++i) {
    if (rMin > p[i]) rMin = p[i];
    if (p[i] > rMax) rMax = p[i];
  }
}

constexpr const char *c_szDataFormat = "It is not possible to handle this dataformat";

} // namespace

#define OZM_SEP_AXIS_ROWS(i, ordinal)                                                                        \
  IntRow("n" #i, "n" #i, 1, "Size along the " ordinal " dimension"),                                         \
      DoubleRow("o" #i, "o" #i, 0.0, "Origin of the " ordinal " dimension"),                                 \
      DoubleRow("d" #i, "d" #i, 0.0, "Steplength of the " ordinal " dimension"),                             \
      StringRow("label" #i, "label" #i, "", "Label of the " ordinal " dimension")

const PluginParameterDescriptor ImportSEPPlugin::c_aParameterTable[c_nParameterRowCount + 1] = {
    StringRow("Filename", "Filename", "", "Filename of history file"),
    StringRow("in", "in", "", "Filename of binary file"),
    StringRow("data_format", "data_format", "", "Data format in file (xdr_float, xdr_byte)"),
    IntRow("esize", "esize", -1, "Element size in bytes in binary stream (1 or 2 for bytes, 4 for floats)"),
    BoolRow("switch_endianness", "switch_endianness", true, "Switch the endianness of the binary data"),
    FloatRow("ValueRangeMin", "Value range min", 0.0f),
    FloatRow("ValueRangeMax", "Value range max", 1.0f),
    OZM_SEP_AXIS_ROWS(1, "first"),
    OZM_SEP_AXIS_ROWS(2, "second"),
    OZM_SEP_AXIS_ROWS(3, "third"),
    OZM_SEP_AXIS_ROWS(4, "fourth"),
    OZM_SEP_AXIS_ROWS(5, "fifth"),
    OZM_SEP_AXIS_ROWS(6, "sixth"),
    EndRow(),
};

#undef OZM_SEP_AXIS_ROWS

PluginFactory &ImportSEPPlugin::GetFactory()
{
  static PluginFactoryTemplate<ImportSEPPlugin> s_oFactory("QBXImportPlugin", "IMPORT_SEP", "Import SEPv1.0",
                                                           "This plugin imports SEP files (non-3D version)");
  return s_oFactory;
}

PluginFactory *OzmQBXImportSEP_Attach(OzmInterfaceEnumerator *pEnumerator)
{
  return &ImportSEPPlugin::GetFactory();
}

// --- State ------------------------------------------------------------------------------------------------

int32_t ImportSEPPlugin::SampleFormat() const
{
  const std::string &s = oRecord.sDataFormat;
  if (s == "xdr_float" || s == "native_float") return DataBlock::FORMAT_R32;
  if (s == "xdr_byte" && oRecord.nElementSize == 1) return DataBlock::FORMAT_U8;
  if (s == "xdr_byte" && oRecord.nElementSize == 2) return DataBlock::FORMAT_U16;
  return -1;
}

std::string ImportSEPPlugin::BinaryFilePath() const
{
  const std::string &sIn = oRecord.sBinaryPath;
  if (sIn.empty() || sIn[0] == '/') return sIn;
  const size_t nSlash = oRecord.sHistoryPath.rfind('/');
  return nSlash == std::string::npos ? sIn : oRecord.sHistoryPath.substr(0, nSlash + 1) + sIn;
}

void ImportSEPPlugin::ComputeSepValueRange(float &rMin, float &rMax) const
{
  rMin = rMax = 0.0f;
  const int32_t eFormat = SampleFormat();
  if (eFormat < 0) return;
  InputFile oFile;
  if (!oFile.Open(BinaryFilePath())) return;
  const int32_t nElementSize = eFormat == DataBlock::FORMAT_R32 ? 4 : eFormat;
  const int32_t *pnSize = oRecord.an;
  const int64_t nFileElements = std::max<int64_t>(oFile.Size(), 0) / nElementSize;
  if (pnSize[0] > nFileElements) return; // no line fits
  std::vector<uint8_t> vLine((size_t)pnSize[0] * nElementSize);
  double rRunningMin = eFormat == DataBlock::FORMAT_R32   ? std::numeric_limits<float>::max()
                       : eFormat == DataBlock::FORMAT_U16 ? 65535.0
                                                          : 255.0;
  double rRunningMax = eFormat == DataBlock::FORMAT_R32 ? std::numeric_limits<float>::lowest() : 0.0;
  bool isAnyLine = false, isReported = false;
  for (int64_t nP : ChebyshevPositions(pnSize[3])) {
    for (int64_t nQ : ChebyshevPositions(pnSize[2])) {
      for (int64_t i2 = 0; i2 < pnSize[1]; ++i2) {
        const int64_t anLine[5] = {i2, nQ, nP, 0, 0};
        const int64_t nIndex = ElementIndex(pnSize, 0, anLine);
        if (nIndex < 0 || nIndex + pnSize[0] > nFileElements) break; // every later line lies further out
        if (!ReadLine(oFile, vLine.data(), pnSize[0], 0, anLine, pnSize, nElementSize, isSwapEndianness)) {
          if (!isReported) ReportReadFailure();
          isReported = true;
          continue;
        }
        isAnyLine = true;
        if (eFormat == DataBlock::FORMAT_U8) {
          Extend(vLine.data(), pnSize[0], rRunningMin, rRunningMax);
        } else if (eFormat == DataBlock::FORMAT_U16) {
          Extend(reinterpret_cast<const uint16_t *>(vLine.data()), pnSize[0], rRunningMin, rRunningMax);
        } else {
          Extend(reinterpret_cast<const float *>(vLine.data()), pnSize[0], rRunningMin, rRunningMax);
        }
      }
    }
  }
  if (!isAnyLine) return;
  rMin = (float)rRunningMin;
  rMax = (float)rRunningMax;
}

// --- Parameters -------------------------------------------------------------------------------------------

void ImportSEPPlugin::ReadAllParameters(AccessQBXPluginParameterInterface *pAccess)
{
  auto Text = [&](const char *szName) {
    const char *sz = pAccess->GetString(szName);
    return std::string(sz ? sz : "");
  };
  oRecord.sHistoryPath = Text("Filename");
  oRecord.sBinaryPath = Text("in");
  oRecord.sDataFormat = Text("data_format");
  oRecord.nElementSize = pAccess->GetInt("esize");
  char szName[16];
  for (int32_t i = 0; i < c_nAxes; ++i) {
    snprintf(szName, sizeof szName, "n%d", i + 1);
    oRecord.an[i] = std::max(pAccess->GetInt(szName), 1); // an axis holds at least one sample
    snprintf(szName, sizeof szName, "o%d", i + 1);
    oRecord.ao[i] = pAccess->GetDouble(szName);
    snprintf(szName, sizeof szName, "d%d", i + 1);
    oRecord.ad[i] = pAccess->GetDouble(szName);
    snprintf(szName, sizeof szName, "label%d", i + 1);
    oRecord.asLabel[i] = Text(szName);
  }
  isSwapEndianness = pAccess->GetBool("switch_endianness");
  rValueRangeMin = pAccess->GetFloat("ValueRangeMin");
  rValueRangeMax = pAccess->GetFloat("ValueRangeMax");
}

void ImportSEPPlugin::PublishAll(AccessQBXPluginParameterInterface *pAccess)
{
  pAccess->SetBool(isSwapEndianness, "switch_endianness");
  pAccess->SetFloat(rValueRangeMin, "ValueRangeMin");
  pAccess->SetFloat(rValueRangeMax, "ValueRangeMax");
  pAccess->SetString(oRecord.sBinaryPath.c_str(), "in");
  pAccess->SetInt(oRecord.nElementSize, "esize");
  pAccess->SetString(oRecord.sDataFormat.c_str(), "data_format");
  char szName[16];
  for (int32_t i = 0; i < c_nAxes; ++i) {
    snprintf(szName, sizeof szName, "n%d", i + 1);
    pAccess->SetInt(oRecord.an[i], szName);
    snprintf(szName, sizeof szName, "o%d", i + 1);
    pAccess->SetDouble(oRecord.ao[i], szName);
    snprintf(szName, sizeof szName, "d%d", i + 1);
    pAccess->SetDouble(oRecord.ad[i], szName);
    snprintf(szName, sizeof szName, "label%d", i + 1);
    pAccess->SetString(oRecord.asLabel[i].c_str(), szName);
  }
}

void ImportSEPPlugin::TakeHistory(AccessQBXPluginParameterInterface *pAccess, const std::string &sPath)
{
  oRecord = OzmSep::ReadSepHistory(sPath);
  isSwapEndianness = oRecord.sDataFormat.compare(0, 3, "xdr") == 0;
  ComputeSepValueRange(rValueRangeMin, rValueRangeMax);
  PublishAll(pAccess);
}

void ImportSEPPlugin::ReadParameters(AccessQBXPluginParameterInterface *pAccess)
{
  if (!pAccess) return;
  try {
    ReadAllParameters(pAccess);
    if (!oRecord.sHistoryPath.empty() && oRecord.sBinaryPath.empty())
      TakeHistory(pAccess, oRecord.sHistoryPath);
  } catch (...) {
    oRecord = OzmSep::SepHeaderRecord();
  }
}

int32_t ImportSEPPlugin::Update(AccessQBXPluginParameterInterface *pAccess)
{
  if (!pAccess) return 1;
  try {
    const char *szFileName = pAccess->GetString("Filename");
    const std::string sFileName = szFileName ? szFileName : "";
    if (sFileName != oRecord.sHistoryPath) {
      TakeHistory(pAccess, sFileName);
      return 1;
    }
    const std::string sFormat = oRecord.sDataFormat, sBinary = oRecord.sBinaryPath;
    const int32_t nElementSize = oRecord.nElementSize;
    const bool isSwap = isSwapEndianness;
    ReadAllParameters(pAccess);
    if (sFormat != oRecord.sDataFormat || sBinary != oRecord.sBinaryPath ||
        nElementSize != oRecord.nElementSize || isSwap != isSwapEndianness) {
      ComputeSepValueRange(rValueRangeMin, rValueRangeMax);
      pAccess->SetFloat(rValueRangeMin, "ValueRangeMin");
      pAccess->SetFloat(rValueRangeMax, "ValueRangeMax");
    }
  } catch (...) {
    oRecord = OzmSep::SepHeaderRecord();
  }
  return 1;
}

// --- Description ------------------------------------------------------------------------------------------

int32_t ImportSEPPlugin::GetDimensionality(AccessQBXPluginParameterInterface *pAccess)
{
  InputFile oFile;
  if (!oFile.Open(BinaryFilePath())) return 0;
  int32_t nDimensions = 0;
  for (int32_t i = 0; i < c_nAxes; ++i)
    if (oRecord.an[i] != 1) nDimensions = i + 1;
  return nDimensions;
}

AxisDescriptor *ImportSEPPlugin::GetAxisDescriptor(AxisDescriptor *pOut, int32_t nDimension,
                                                   AccessQBXPluginParameterInterface *pAccess)
{
  if (!pOut) return pOut;
  *pOut = AxisDescriptor{1, 0, "", "", 0.0f, 1.0f};
  if (nDimension >= 0 && nDimension < c_nAxes) {
    const int32_t n = oRecord.an[nDimension];
    *pOut = {n,
             0,
             oRecord.asLabel[nDimension].c_str(),
             "",
             (float)oRecord.ao[nDimension],
             (float)((n - 1) * oRecord.ad[nDimension] + oRecord.ao[nDimension])};
  }
  return pOut;
}

ChannelDescriptor *ImportSEPPlugin::GetChannelDescriptor(ChannelDescriptor *pOut,
                                                         AccessQBXPluginParameterInterface *pAccess,
                                                         int32_t nChannel)
{
  if (!pOut) return pOut;
  *pOut = ChannelDescriptor{};
  pOut->eFormat = SampleFormat();
  pOut->nComponents = 1;
  pOut->szName = "1";
  pOut->szUnit = "";
  pOut->rValueRangeMin = rValueRangeMin;
  pOut->rValueRangeMax = rValueRangeMax;
  pOut->nMappedValueCount = 1;
  return pOut;
}

// --- Bricks -----------------------------------------------------------------------------------------------

void ImportSEPPlugin::ProduceBrick(VolumeDataCacheItem *const *ppItems, int32_t nItemCount,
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
    ppItems[0]->SetConstant(0.0);
  }
}

void ImportSEPPlugin::Produce(VolumeDataCacheItem *pItem, PluginContext *pContext)
{
  auto Fail = [&](const char *szMessage) {
    pContext->ReportStatus(2, szMessage);
    pItem->SetConstant(0.0);
  };
  InputFile oFile;
  if (!oFile.Open(BinaryFilePath())) return Fail("Could not open binary input file.");
  DataBlock *pBlock = pItem->CreateDataBlock();
  const int32_t eBlockFormat = pBlock ? pBlock->GetFormat() : -1;
  if (eBlockFormat < DataBlock::FORMAT_U8 || eBlockFormat > DataBlock::FORMAT_R32)
    return Fail(c_szDataFormat);
  const int32_t eFormat = SampleFormat();
  if (eFormat < 0) return Fail(c_szDataFormat);
  int64_t anVolume[c_nAxes];
  for (int32_t i = 0; i < c_nAxes; ++i)
    anVolume[i] = oRecord.an[i];
  BrickPlacement oPlace;
  if (!PlaceBrick(pItem->GetChunk(), pBlock, eFormat, anVolume, oPlace)) return Fail(c_szBlockMismatch);
  const int32_t nElementSize = eFormat == DataBlock::FORMAT_R32 ? 4 : eFormat;
  const int64_t nCount = (int64_t)oPlace.anEnd[0] - oPlace.anMin[0];
  uint8_t *pBase = static_cast<uint8_t *>(oPlace.pData);
  const int32_t *pnMin = oPlace.anMin, *pnEnd = oPlace.anEnd;
  // Every line of the chunk along axis 1, one seek and read each.
  int64_t anLine[5];
  for (anLine[4] = pnMin[5]; anLine[4] < pnEnd[5]; ++anLine[4])
    for (anLine[3] = pnMin[4]; anLine[3] < pnEnd[4]; ++anLine[3])
      for (anLine[2] = pnMin[3]; anLine[2] < pnEnd[3]; ++anLine[2])
        for (anLine[1] = pnMin[2]; anLine[1] < pnEnd[2]; ++anLine[1])
          for (anLine[0] = pnMin[1]; anLine[0] < pnEnd[1]; ++anLine[0]) {
            int64_t nElement = 0;
            for (int32_t v = 1; v < c_nAxes; ++v)
              nElement += (anLine[v - 1] - pnMin[v]) * oPlace.anPitch[v];
            if (!ReadLine(oFile, pBase + nElement * nElementSize, nCount, pnMin[0], anLine, oRecord.an,
                          nElementSize, isSwapEndianness)) {
              ReportReadFailure();
              return Fail("Trouble reading binary file data");
            }
          }
}
