#include "SegyPluginState.h"

#include "SegySampleFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using OzmQBXImport::Format;

namespace OzmSegy {

namespace {

// EBCDIC to ASCII: the traditional table of dd conv=ascii with nine rows changed (0x4A '[', 0x4F '!',
// 0x5A ']', 0x5F '^', 0x6A '|', 0x9A 0xCB, 0xA1 '~', 0xAD 0xD5, 0xBD 0xE5); it stays one to one.
constexpr uint8_t c_auEbcdicToAscii[256] = {
    0x00, 0x01, 0x02, 0x03, 0x9C, 0x09, 0x86, 0x7F, 0x97, 0x8D, 0x8E, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, // 0x00
    0x10, 0x11, 0x12, 0x13, 0x9D, 0x85, 0x08, 0x87, 0x18, 0x19, 0x92, 0x8F, 0x1C, 0x1D, 0x1E, 0x1F, // 0x10
    0x80, 0x81, 0x82, 0x83, 0x84, 0x0A, 0x17, 0x1B, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x05, 0x06, 0x07, // 0x20
    0x90, 0x91, 0x16, 0x93, 0x94, 0x95, 0x96, 0x04, 0x98, 0x99, 0x9A, 0x9B, 0x14, 0x15, 0x9E, 0x1A, // 0x30
    0x20, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0x5B, 0x2E, 0x3C, 0x28, 0x2B, 0x21, // 0x40
    0x26, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB0, 0xB1, 0x5D, 0x24, 0x2A, 0x29, 0x3B, 0x5E, // 0x50
    0x2D, 0x2F, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0x7C, 0x2C, 0x25, 0x5F, 0x3E, 0x3F, // 0x60
    0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xC1, 0xC2, 0x60, 0x3A, 0x23, 0x40, 0x27, 0x3D, 0x22, // 0x70
    0xC3, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, // 0x80
    0xCA, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x72, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xD0, // 0x90
    0xD1, 0x7E, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, // 0xA0
    0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, // 0xB0
    0x7B, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, // 0xC0
    0x7D, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0xEE, 0xEF, 0xF0, 0xF1, 0xF2, 0xF3, // 0xD0
    0x5C, 0x9F, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, // 0xE0
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF, // 0xF0
};

constexpr uint64_t c_auLayoutWeight[14] = {54378654098ull, 76578686541ull, 76554643092ull, 98464765128ull,
                                           45676587998ull, 32426547893ull, 87686523453ull, 98734514321ull,
                                           85094355765ull, 43278546532ull, 32678543095ull, 74325436567ull,
                                           38795437851ull, 89665434613ull};

int32_t Read16(const uint8_t *p, int32_t nEndianness, bool isUnsigned)
{
  const uint16_t u =
      nEndianness == c_nLittleEndian ? (uint16_t)(p[0] | p[1] << 8) : (uint16_t)(p[0] << 8 | p[1]);
  return isUnsigned ? (int32_t)u : (int32_t)(int16_t)u;
}

int32_t Read32(const uint8_t *p, int32_t nEndianness)
{
  const uint32_t u = nEndianness == c_nLittleEndian
                         ? (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24
                         : (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | (uint32_t)p[3];
  return (int32_t)u;
}

// A header whose binary revision is 2 (2.0, 2.1): its sample counts are unsigned.
bool IsRevision2(const uint8_t *pBinaryHeader, int32_t nEndianness)
{
  return (Read16(pBinaryHeader + 300, nEndianness, true) >> 8) == 2;
}

} // namespace

// --- Free helpers -----------------------------------------------------------------------------------------

uint64_t ParameterHash(const HeaderLayout &rLayout)
{
  int32_t anInput[14];
  for (int32_t i = 0; i < HeaderLayout::FIELD_COUNT; ++i) {
    anInput[2 * i] = rLayout.anLocation[i];
    anInput[2 * i + 1] = rLayout.anWidth[i];
  }
  anInput[12] = rLayout.nFormatCodeOverride;
  anInput[13] = rLayout.nEndianness;
  uint64_t uHash = 89543545612ull;
  for (int32_t i = 0; i < 14; ++i)
    uHash += (uint64_t)(int64_t)anInput[i] * c_auLayoutWeight[i];
  return uHash;
}

int32_t HeaderField(const uint8_t *pHeader, int32_t nLocation, int32_t nWidth, int32_t nEndianness)
{
  const int32_t nBytes = nWidth == 2 ? 2 : 4;
  if (nLocation < 1 || nLocation > c_nTraceHeaderSize - nBytes + 1) return 0;
  const uint8_t *p = pHeader + nLocation - 1;
  return nBytes == 2 ? Read16(p, nEndianness, false) : Read32(p, nEndianness);
}

double CoordinateFactor(int32_t nScale)
{
  return nScale > 0 ? (double)nScale : nScale < 0 ? 1.0 / -(double)nScale : 1.0;
}

void DecodeTextualHeader(const uint8_t *pHeader, char *szText)
{
  int32_t nEbcdicSpaces = 0, nAsciiSpaces = 0;
  for (int64_t i = 0; i < c_nTextualHeaderSize; ++i) {
    nEbcdicSpaces += pHeader[i] == 0x40;
    nAsciiSpaces += pHeader[i] == 0x20;
  }
  const bool isEbcdic = nEbcdicSpaces > nAsciiSpaces;
  char *pOut = szText;
  for (int32_t nLine = 0; nLine < c_nTextLines; ++nLine) {
    const uint8_t *pLine = pHeader + nLine * c_nTextLineLength;
    bool isEnded = false;
    for (int32_t i = 0; i < c_nTextLineLength; ++i) {
      const uint8_t c = isEbcdic ? c_auEbcdicToAscii[pLine[i]] : pLine[i];
      isEnded = isEnded || c == 0;
      *pOut++ = isEnded ? ' ' : (char)c;
    }
    *pOut++ = '\n';
  }
  *pOut = '\0';
}

void RestoreTextualHeader(const char *szStored, char *szText)
{
  const char *p = szStored ? szStored : "";
  char *pOut = szText;
  for (int32_t nLine = 0; nLine < c_nTextLines; ++nLine) {
    int32_t n = 0;
    while (n < c_nTextLineLength && *p && *p != '\r' && *p != '\n')
      pOut[n++] = *p++;
    memset(pOut + n, ' ', (size_t)(c_nTextLineLength - n));
    pOut[c_nTextLineLength] = '\n';
    pOut += c_nTextLineLength + 1;
    while (*p == '\r' || *p == '\n')
      ++p;
  }
  *pOut = '\0';
}

// --- State ------------------------------------------------------------------------------------------------

SegyPluginState::SegyPluginState()
{
  uLastParameterHash = ParameterHash(oLayout);
}

int32_t SegyPluginState::EffectiveFormatCode() const
{
  return oLayout.nFormatCodeOverride != 0 ? oLayout.nFormatCodeOverride : nFormatCode;
}

int32_t SegyPluginState::BytesPerSample() const
{
  return OzmSegy::BytesPerSample(EffectiveFormatCode());
}

int64_t SegyPluginState::TraceSize() const
{
  return c_nTraceHeaderSize + (int64_t)BytesPerSample() * std::max<int64_t>(nSamplesPerTrace, 0);
}

bool SegyPluginState::OpenFile()
{
  if (oFile.IsOpen()) return true;
  if (sFileName.empty()) return false;
  if (oFile.Open(sFileName)) return true;
  sError = Format("Could not open file '%s'", sFileName.c_str());
  return false;
}

void SegyPluginState::CloseFile()
{
  oFile.Close();
}

bool SegyPluginState::ReadTextualHeader()
{
  uint8_t aHeader[c_nTextualHeaderSize];
  if (!oFile.ReadAt(0, aHeader, c_nTextualHeaderSize)) {
    sError = "Unable to read textual file header";
    return false;
  }
  DecodeTextualHeader(aHeader, acTextualHeader.data());
  return true;
}

bool SegyPluginState::ReadBinaryFileHeader(int32_t nEndianness)
{
  nSampleInterval = 0;
  nTraceCount = 0;
  nSamplesPerTrace = 0;
  nFormatCode = 0;
  uint8_t aHeader[c_nBinaryHeaderSize];
  if (!oFile.ReadAt(c_nTextualHeaderSize, aHeader, c_nBinaryHeaderSize)) {
    sError = "Unable to read binary file header";
    return false;
  }
  const bool isUnsignedCount = IsRevision2(aHeader, nEndianness);
  nSampleInterval = Read16(aHeader + 16, nEndianness, false);
  const int32_t nCode = Read16(aHeader + 24, nEndianness, false);
  nFormatCode = IsSupportedFormat(nCode) ? nCode : 0;
  int32_t nSamples = Read16(aHeader + 20, nEndianness, isUnsignedCount);
  if (nSamples == 0) {
    uint8_t aTrace[c_nTraceHeaderSize];
    ++nTraceHeaderReads;
    if (!oFile.ReadAt(c_nFirstTraceOffset, aTrace, c_nTraceHeaderSize)) {
      sError = "Unable to read trace 0 header";
      return false;
    }
    nSamples = Read16(aTrace + 114, nEndianness, isUnsignedCount);
  }
  if (nSamples <= 0) {
    sError = "Unable to determine number of samples per trace";
    return false;
  }
  nSamplesPerTrace = nSamples;
  return true;
}

bool SegyPluginState::ComputeTraceCount()
{
  nTraceCount = 0;
  const int64_t nSize = oFile.Size();
  if (nSamplesPerTrace > 0 && nSize > c_nFirstTraceOffset)
    nTraceCount = (nSize - c_nFirstTraceOffset) / TraceSize();
  if (nTraceCount > 0) return true;
  sError = "No traces in file";
  return false;
}

bool SegyPluginState::ReadTraceHeader(int64_t nTrace, uint8_t *pHeader)
{
  ++nTraceHeaderReads;
  if (nTrace >= 0 && nTrace < nTraceCount &&
      oFile.ReadAt(c_nFirstTraceOffset + nTrace * TraceSize(), pHeader, c_nTraceHeaderSize))
    return true;
  sError = Format("Unable to read trace %lld header", (long long)nTrace);
  return false;
}

bool SegyPluginState::ReadTraceValues(int64_t nTrace, TraceValues_s &rValues)
{
  uint8_t aHeader[c_nTraceHeaderSize];
  if (!ReadTraceHeader(nTrace, aHeader)) return false;
  const int32_t *pnLocation = oLayout.anLocation, *pnWidth = oLayout.anWidth;
  const int32_t nOrder = oLayout.nEndianness;
  auto Field = [&](int32_t nField) {
    return HeaderField(aHeader, pnLocation[nField], pnWidth[nField], nOrder);
  };
  rValues.nInline = pnLocation[HeaderLayout::FIELD_INLINE] < 0 ? 1 : Field(HeaderLayout::FIELD_INLINE);
  rValues.nCrossline = pnLocation[HeaderLayout::FIELD_CROSSLINE] < 0 ? (int32_t)(nTrace + 1)
                                                                     : Field(HeaderLayout::FIELD_CROSSLINE);
  const double rFactor = CoordinateFactor(Field(HeaderLayout::FIELD_COORDINATE_SCALE));
  rValues.rX = Field(HeaderLayout::FIELD_X) * rFactor;
  rValues.rY = Field(HeaderLayout::FIELD_Y) * rFactor;
  rValues.rTime = Field(HeaderLayout::FIELD_START_TIME);
  return true;
}

bool SegyPluginState::FailScan(const std::string &sMessage)
{
  lSegments.clear();
  nCachedSegment = -1;
  if (!sMessage.empty()) sError = sMessage;
  return false;
}

bool SegyPluginState::BuildInlineSegments()
{
  static const char *const s_szNotSorted = "File is not sorted or the specified header format is wrong";
  lSegments.clear();
  nCachedSegment = -1;
  if (nTraceCount < 1) return FailScan("No traces in file");
  if (nSamplesPerTrace < 1) return FailScan("Unable to determine number of samples per trace");

  TraceValues_s oTrace;
  if (!ReadTraceValues(0, oTrace)) return FailScan("");
  const int64_t nTraceSize = TraceSize();
  auto Append = [&](int64_t nTrace, int32_t nStep) {
    lSegments.push_back({c_nFirstTraceOffset + nTrace * nTraceSize, nStep, oTrace.nInline, oTrace.nCrossline,
                         oTrace.nCrossline, oTrace.rX, oTrace.rY, oTrace.rTime, 0, 0, 0});
  };
  Append(0, 1);
  // The last accepted trace G, its crossline c and its position values.
  int64_t nAccepted = 0;
  int64_t nC = oTrace.nCrossline;
  TraceValues_s oAccepted = oTrace;
  int32_t nMode = 1;
  int64_t nStride = 1, nNext = 1;
  auto Accept = [&](int64_t nTrace) {
    nAccepted = nTrace;
    nC = oTrace.nCrossline;
    oAccepted = oTrace;
  };
  auto Close = [&](InlineSegment &rSegment) {
    rSegment.nLast = (int32_t)nC;
    rSegment.rLastX = oAccepted.rX;
    rSegment.rLastY = oAccepted.rY;
    rSegment.rLastTime = oAccepted.rTime;
  };
  auto ClampStride = [&]() {
    if (nStride > 1 && nNext + nStride >= nTraceCount) {
      nStride = nTraceCount - nNext - 1;
      if (nStride == 0) nStride = 1;
    }
  };
  // A regular file needs about two reads per inline; far more reads than traces means the headers lead the
  // search in circles.
  const int64_t nMaxReads = 8 * nTraceCount + 1024;
  for (int64_t nReads = 0; nNext < nTraceCount; ++nReads) {
    if (nReads > nMaxReads) return FailScan(s_szNotSorted);
    if (!ReadTraceValues(nNext, oTrace)) return FailScan("");
    const int64_t nD = nNext - nAccepted;
    InlineSegment &rSegment = lSegments.back();
    const bool isSameInline = oTrace.nInline == rSegment.nInline;
    if (nD > 0 && isSameInline && oTrace.nCrossline <= nC) return FailScan(s_szNotSorted);
    // A segment of one accepted trace learns its step from the next trace of its inline.
    if (rSegment.nFirst == nC && nStride == 1 && isSameInline && nD > 0) {
      const int64_t nStep = oTrace.nCrossline - nC;
      if (nStep > INT32_MAX) return FailScan(s_szNotSorted);
      rSegment.nStep = (int32_t)nStep;
    }
    const bool isMatch = isSameInline && nC + nD * (int64_t)rSegment.nStep == oTrace.nCrossline;
    if (isMatch) {
      if (nMode == 0) {
        nMode = 1;
        nStride = 1;
      } else if (nMode == 1) {
        if (nStride < 0) {
          nMode = 2;
          nStride = -(nStride / 2);
        } else {
          nStride = 2 * nStride;
        }
      } else {
        nStride = std::abs(nStride) / 2;
      }
      if (nStride == 0) nStride = 1;
      Accept(nNext);
      ClampStride();
    } else if (nStride == 1) {
      // Trace d starts a new segment; the closed one's length guesses the next one's.
      Close(rSegment);
      if ((int64_t)lSegments.size() > c_nMaxSegments) return FailScan(s_szNotSorted);
      nStride = std::max<int64_t>(1, (nC - rSegment.nFirst) / rSegment.nStep);
      nMode = 0;
      Append(nNext, rSegment.nStep);
      Accept(nNext);
      ClampStride();
    } else {
      // The prediction failed at a stride: turn back and close in on the boundary.
      if (nMode == 0) {
        nMode = 1;
        nStride = -1;
      } else if (nMode == 1) {
        if (nStride > 0) {
          nMode = 2;
          nStride = -(nStride / 2);
        } else if (nNext + 2 * nStride > nAccepted) {
          nStride = 2 * nStride;
        } else {
          nNext = nAccepted - 2 * nStride;
          nMode = 2;
        }
      } else {
        nStride = -(std::abs(nStride) / 2);
      }
      if (nStride == 0) nStride = -1;
    }
    nNext += nStride;
  }
  Close(lSegments.back());
  std::sort(lSegments.begin(), lSegments.end(), [](const InlineSegment &a, const InlineSegment &b) {
    return a.nInline != b.nInline ? a.nInline < b.nInline : a.nFirst < b.nFirst;
  });
  // An inline that comes back later in the file must not hold a crossline twice.
  for (size_t i = 1; i < lSegments.size(); ++i)
    if (lSegments[i].nInline == lSegments[i - 1].nInline && lSegments[i].nFirst <= lSegments[i - 1].nLast)
      return FailScan(s_szNotSorted);
  return true;
}

const InlineSegment *SegyPluginState::FindSegment(int32_t nInline, int32_t nCrossline)
{
  auto Contains = [&](const InlineSegment &r) {
    return r.nInline == nInline && r.nFirst <= nCrossline && nCrossline <= r.nLast;
  };
  if (nCachedSegment >= 0 && nCachedSegment < (int64_t)lSegments.size() &&
      Contains(lSegments[nCachedSegment]))
    return &lSegments[nCachedSegment];
  int64_t nLo = 0, nHi = (int64_t)lSegments.size() - 1;
  while (nLo <= nHi) {
    const int64_t nMid = (nLo + nHi) / 2;
    const InlineSegment &r = lSegments[nMid];
    nCachedSegment = nMid;
    if (r.nInline < nInline || (r.nInline == nInline && r.nLast < nCrossline)) {
      nLo = nMid + 1;
    } else if (nInline < r.nInline || (nInline == r.nInline && nCrossline < r.nFirst)) {
      nHi = nMid - 1;
    } else {
      break;
    }
  }
  return nCachedSegment >= 0 && nCachedSegment < (int64_t)lSegments.size() &&
                 Contains(lSegments[nCachedSegment])
             ? &lSegments[nCachedSegment]
             : nullptr;
}

int64_t SegyPluginState::TraceOffset(int32_t nInline, int32_t nCrossline)
{
  const InlineSegment *p = FindSegment(nInline, nCrossline);
  if (!p) return 0;
  return p->nOffset + (((int64_t)nCrossline - p->nFirst) / p->nStep) * TraceSize();
}

void SegyPluginState::ComputeGridExtent()
{
  if (lSegments.empty()) return;
  nInlineMin = nInlineMax = lSegments[0].nInline;
  nCrosslineMin = lSegments[0].nFirst;
  nCrosslineMax = lSegments[0].nLast;
  nCrosslineStep = lSegments[0].nStep;
  int64_t nStep = 10000;
  for (size_t i = 0; i < lSegments.size(); ++i) {
    const InlineSegment &r = lSegments[i];
    nInlineMin = std::min(nInlineMin, r.nInline);
    nInlineMax = std::max(nInlineMax, r.nInline);
    nCrosslineMin = std::min({nCrosslineMin, r.nFirst, r.nLast});
    nCrosslineMax = std::max({nCrosslineMax, r.nFirst, r.nLast});
    nCrosslineStep = std::min(nCrosslineStep, r.nStep);
    if (i > 0) {
      const int64_t nDifference = (int64_t)r.nInline - lSegments[i - 1].nInline;
      if (nDifference > 0 && nDifference < nStep) nStep = nDifference;
    }
  }
  nInlineStep = (int32_t)nStep;
  rStartTime = lSegments[0].rFirstTime;
}

void SegyPluginState::ComputeSurveyGeometry()
{
  if (lSegments.empty()) return;
  double arSum[2] = {0, 0};
  int64_t nSpans = 0;
  for (const InlineSegment &r : lSegments) {
    if (r.nLast == r.nFirst) continue;
    const double rSpan = (double)r.nLast - (double)r.nFirst;
    arSum[0] += (r.rLastX - r.rFirstX) / rSpan;
    arSum[1] += (r.rLastY - r.rFirstY) / rSpan;
    ++nSpans;
  }
  arCrosslineSpacing[0] = nSpans ? arSum[0] / nSpans : 0.0;
  arCrosslineSpacing[1] = nSpans ? arSum[1] / nSpans : 1.0;
  const double *pCS = arCrosslineSpacing;
  if (lSegments.front().nInline == lSegments.back().nInline) {
    arInlineSpacing[0] = pCS[1];
    arInlineSpacing[1] = -pCS[0];
  } else {
    auto Span = [](const InlineSegment &r) { return std::abs((int64_t)r.nLast - r.nFirst); };
    size_t nR = 0;
    for (size_t i = 1; i < lSegments.size() && lSegments[i].nInline == lSegments[0].nInline; ++i)
      if (Span(lSegments[i]) > Span(lSegments[nR])) nR = i;
    size_t nT = lSegments.size() - 1;
    for (size_t i = nT; i-- > 0 && lSegments[i].nInline == lSegments.back().nInline;)
      if (Span(lSegments[i]) > Span(lSegments[nT])) nT = i;
    const InlineSegment &rR = lSegments[nR], &rT = lSegments[nT];
    const double rQ = (double)rT.nInline - (double)rR.nInline;
    arInlineSpacing[0] = ((rT.rFirstX - rT.nFirst * pCS[0]) - (rR.rFirstX - rR.nFirst * pCS[0])) / rQ;
    arInlineSpacing[1] = ((rT.rFirstY - rT.nFirst * pCS[1]) - (rR.rFirstY - rR.nFirst * pCS[1])) / rQ;
  }
  const InlineSegment &rFirst = lSegments.front();
  arOrigin[0] = rFirst.rFirstX - rFirst.nInline * arInlineSpacing[0] - rFirst.nFirst * pCS[0];
  arOrigin[1] = rFirst.rFirstY - rFirst.nInline * arInlineSpacing[1] - rFirst.nFirst * pCS[1];
  rStartTime = rFirst.rFirstTime;
}

bool SegyPluginState::ReadTraceData(int32_t nInline, int32_t nCrossline, float *pDestination,
                                    int32_t nEndianness)
{
  const int64_t nCount = std::max<int64_t>(nSamplesPerTrace, 0);
  const int64_t nOffset = TraceOffset(nInline, nCrossline);
  std::fill(pDestination, pDestination + nCount, 0.0f);
  if (nOffset == 0) return true;
  const int32_t nCode = EffectiveFormatCode();
  const int64_t nTrace = (nOffset - c_nFirstTraceOffset) / TraceSize();
  const int64_t nBytes = nCount * BytesPerSample();
  if (BytesPerSample() != 4 || !OpenFile()) return false;
  if (nReadBufferSize < nBytes) {
    pReadBuffer.reset(new uint8_t[(size_t)nBytes]);
    nReadBufferSize = nBytes;
  }
  if (!oFile.ReadAt(nOffset + c_nTraceHeaderSize, pReadBuffer.get(), nBytes)) {
    sError = Format("Unable to read trace %lld data", (long long)nTrace);
    return false;
  }
  for (int64_t i = 0; i < nCount; ++i)
    pDestination[i] =
        SampleValue(nCode, nEndianness, pReadBuffer.get() + 4 * i, rIntegerScale, rIntegerOffset);
  return true;
}

bool SegyPluginState::ComputeValueRange(int32_t nEndianness)
{
  const int32_t nCode = EffectiveFormatCode();
  const float rScale = rIntegerScale, rOffset = rIntegerOffset;
  switch (nCode) {
  case 8:
    rValueRangeMin = rOffset - rScale * 128.0f;
    rValueRangeMax = rScale * 127.0f + rOffset;
    return true;
  case 256:
    rValueRangeMin = rScale * 0.0f + rOffset;
    rValueRangeMax = rScale * 255.0f + rOffset;
    return true;
  case 3:
    rValueRangeMin = rOffset - rScale * 32768.0f;
    rValueRangeMax = rScale * 32767.0f + rOffset;
    return true;
  case 257:
    rValueRangeMin = rScale * 0.0f + rOffset;
    rValueRangeMax = rScale * 65535.0f + rOffset;
    return true;
  default:
    break;
  }
  if (lSegments.empty() || !IsSupportedFormat(nCode)) return false;
  // The inline with the most crossline steps, the middle one among equals.
  const int64_t nMiddle = (int64_t)lSegments.size() / 2;
  auto Steps = [](const InlineSegment &r) { return std::abs((int64_t)r.nLast - r.nFirst) / r.nStep; };
  int64_t nChosen = 0;
  for (int64_t i = 1; i < (int64_t)lSegments.size(); ++i) {
    const int64_t nSteps = Steps(lSegments[i]), nBest = Steps(lSegments[nChosen]);
    if (nSteps > nBest || (nSteps == nBest && std::abs(i - nMiddle) < std::abs(nChosen - nMiddle)))
      nChosen = i;
  }
  const InlineSegment oChosen = lSegments[nChosen];
  std::vector<float> vTrace((size_t)std::max<int64_t>(nSamplesPerTrace, 0));
  bool isFirst = true;
  float rMin = 0.0f, rMax = 0.0f;
  for (int64_t nX = oChosen.nFirst; nX <= oChosen.nLast; nX += oChosen.nStep) {
    if (!ReadTraceData(oChosen.nInline, (int32_t)nX, vTrace.data(), nEndianness)) return false;
    for (float r : vTrace) {
      if (isFirst) {
        if (std::isnan(r)) continue; // a NaN never starts the range
        rMin = rMax = r;
        isFirst = false;
      }
      if (rMin > r) rMin = r;
      if (r > rMax) rMax = r;
    }
  }
  if (isFirst) return false; // nothing but NaN
  rValueRangeMin = rMin;
  rValueRangeMax = rMax;
  return true;
}

void SegyPluginState::ResetScan()
{
  acTextualHeader.fill(0);
  nSampleInterval = 0;
  nTraceCount = 0;
  nSamplesPerTrace = 0;
  nFormatCode = 0;
  lSegments.clear();
  nCachedSegment = -1;
}

bool SegyPluginState::IsRestoredScanValid() const
{
  if (nTraceCount < 0 || (nFormatCode != 0 && !IsSupportedFormat(nFormatCode))) return false;
  if (nTraceCount == 0) return lSegments.empty();
  if (nSamplesPerTrace < 1 || nSamplesPerTrace > c_nMaxSamplesPerTrace) return false;
  if (lSegments.empty()) return true;
  if (!IsSupportedFormat(EffectiveFormatCode()) || (int64_t)lSegments.size() > c_nMaxSegments + 1)
    return false;
  const int64_t nTraceSize = TraceSize();
  for (size_t i = 0; i < lSegments.size(); ++i) {
    const InlineSegment &r = lSegments[i];
    if (r.nStep < 1 || r.nFirst > r.nLast || ((int64_t)r.nLast - r.nFirst) % r.nStep != 0) return false;
    if (r.nOffset < c_nFirstTraceOffset || (r.nOffset - c_nFirstTraceOffset) % nTraceSize != 0) return false;
    const int64_t nFirstTrace = (r.nOffset - c_nFirstTraceOffset) / nTraceSize;
    if (nFirstTrace + ((int64_t)r.nLast - r.nFirst) / r.nStep >= nTraceCount) return false;
    if (i > 0) {
      const InlineSegment &rPrevious = lSegments[i - 1];
      if (rPrevious.nInline > r.nInline || (rPrevious.nInline == r.nInline && rPrevious.nLast >= r.nFirst))
        return false;
    }
  }
  return true;
}

int64_t SegyPluginState::GridSize(int32_t nDimension) const
{
  if (lSegments.empty()) return 0;
  switch (nDimension) {
  case 0:
    return nSamplesPerTrace;
  case 1:
    return ((int64_t)nCrosslineMax - nCrosslineMin) / nCrosslineStep + 1;
  case 2:
    return is2D ? 1 : ((int64_t)nInlineMax - nInlineMin) / nInlineStep + 1;
  default:
    return 1;
  }
}

bool SegyPluginState::IsGridHoldable() const
{
  return ((int64_t)nCrosslineMax - nCrosslineMin) / nCrosslineStep < c_nMaxGridLines &&
         ((int64_t)nInlineMax - nInlineMin) / nInlineStep < c_nMaxGridLines;
}

RegionStatus SegyPluginState::ReadRegion(const int32_t anMin[3], const int32_t anEnd[3], void *pDestination,
                                         int64_t nPitch1, int64_t nPitch2, double *prPositions,
                                         double *prStartTimes)
{
  if (!OpenFile()) return RegionStatus::OPEN_FAILED;
  const int32_t nCode = EffectiveFormatCode();
  const SampleConverter_t pfnConvert = SelectConverter(nCode, oLayout.nEndianness);
  const int64_t nB = BytesPerSample();
  const int64_t nTraceSize = TraceSize();
  const int64_t nSampleBytes = ((int64_t)anEnd[0] - anMin[0]) * nB;
  const int64_t nCrosslines = (int64_t)anEnd[1] - anMin[1];
  uint8_t *pBase = static_cast<uint8_t *>(pDestination);
  if (prPositions) std::fill(prPositions, prPositions + 2 * nCrosslines, 0.0);
  if (prStartTimes) std::fill(prStartTimes, prStartTimes + nCrosslines, 0.0);
  if (!pfnConvert || nCrosslines <= 0 || anEnd[2] <= anMin[2]) return RegionStatus::OK;
  // Runs of neighbouring traces are read in one piece, at most this many bytes at a time.
  const int64_t nMaxRun = std::max<int64_t>(1, std::min<int64_t>(nCrosslines, (64 << 20) / nTraceSize));
  if (nReadBufferSize < nMaxRun * nTraceSize) {
    pReadBuffer.reset(new uint8_t[(size_t)(nMaxRun * nTraceSize)]);
    nReadBufferSize = nMaxRun * nTraceSize;
  }
  const int32_t nOrder = oLayout.nEndianness;
  for (int64_t j2 = anMin[2]; j2 < anEnd[2]; ++j2) {
    const int64_t nInline64 = (int64_t)nInlineMin + j2 * nInlineStep;
    uint8_t *pRow = pBase + (j2 - anMin[2]) * nPitch2 * nB;
    if (nInline64 < INT32_MIN || nInline64 > INT32_MAX) {
      for (int64_t k = 0; k < nCrosslines; ++k)
        memset(pRow + k * nPitch1 * nB, 0, (size_t)nSampleBytes);
      continue;
    }
    const int32_t nInline = (int32_t)nInline64;
    for (int64_t j1 = anMin[1]; j1 < anEnd[1];) {
      const int64_t nX = (int64_t)nCrosslineMin + j1 * nCrosslineStep;
      const InlineSegment *pSegment =
          nX >= INT32_MIN && nX <= INT32_MAX ? FindSegment(nInline, (int32_t)nX) : nullptr;
      if (!pSegment) {
        memset(pRow + (j1 - anMin[1]) * nPitch1 * nB, 0, (size_t)nSampleBytes);
        ++j1;
        continue;
      }
      const InlineSegment oSegment = *pSegment;
      // Grid crosslines j1 .. nLastGrid lie within the segment. Its step is a multiple of no grid step but
      // never below it, so a span of grid crosslines holds at most as many of its traces.
      const int64_t nLastGrid =
          std::min<int64_t>(anEnd[1] - 1, ((int64_t)oSegment.nLast - nCrosslineMin) / nCrosslineStep);
      for (int64_t ja = j1, jb; ja <= nLastGrid; ja = jb + 1) {
        jb = std::min<int64_t>(nLastGrid, ja + nMaxRun - 1);
        const int64_t nXa = (int64_t)nCrosslineMin + ja * nCrosslineStep - oSegment.nFirst;
        const int64_t nXb = (int64_t)nCrosslineMin + jb * nCrosslineStep - oSegment.nFirst;
        const int64_t nKa = (nXa + oSegment.nStep - 1) / oSegment.nStep, nKb = nXb / oSegment.nStep;
        if (nKb >= nKa && !oFile.ReadAt(oSegment.nOffset + nKa * nTraceSize, pReadBuffer.get(),
                                        (nKb - nKa + 1) * nTraceSize)) {
          for (int64_t j = ja; j <= nLastGrid; ++j)
            memset(pRow + (j - anMin[1]) * nPitch1 * nB, 0, (size_t)nSampleBytes);
          return RegionStatus::READ_ERROR;
        }
        for (int64_t j = ja; j <= jb; ++j) {
          uint8_t *pTraceOut = pRow + (j - anMin[1]) * nPitch1 * nB;
          const int64_t nOffsetX = (int64_t)nCrosslineMin + j * nCrosslineStep - oSegment.nFirst;
          if (nOffsetX % oSegment.nStep != 0) {
            memset(pTraceOut, 0, (size_t)nSampleBytes); // no trace of the segment lies on this crossline
            continue;
          }
          const uint8_t *pTrace = pReadBuffer.get() + (nOffsetX / oSegment.nStep - nKa) * nTraceSize;
          if (prPositions) {
            const HeaderLayout &r = oLayout;
            const double rFactor =
                CoordinateFactor(HeaderField(pTrace, r.anLocation[HeaderLayout::FIELD_COORDINATE_SCALE],
                                             r.anWidth[HeaderLayout::FIELD_COORDINATE_SCALE], nOrder));
            prPositions[2 * (j - anMin[1])] = HeaderField(pTrace, r.anLocation[HeaderLayout::FIELD_X],
                                                          r.anWidth[HeaderLayout::FIELD_X], nOrder) *
                                              rFactor;
            prPositions[2 * (j - anMin[1]) + 1] = HeaderField(pTrace, r.anLocation[HeaderLayout::FIELD_Y],
                                                              r.anWidth[HeaderLayout::FIELD_Y], nOrder) *
                                                  rFactor;
          }
          if (prStartTimes)
            prStartTimes[j - anMin[1]] =
                HeaderField(pTrace, oLayout.anLocation[HeaderLayout::FIELD_START_TIME],
                            oLayout.anWidth[HeaderLayout::FIELD_START_TIME], nOrder);
          pfnConvert(pTraceOut, pTrace + c_nTraceHeaderSize, anMin[0], anEnd[0], rIntegerScale,
                     rIntegerOffset);
        }
      }
      j1 = nLastGrid + 1;
    }
  }
  return RegionStatus::OK;
}

} // namespace OzmSegy
