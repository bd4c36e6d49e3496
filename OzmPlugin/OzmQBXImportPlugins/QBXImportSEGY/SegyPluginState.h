#pragma once
// What an ImportSEGYPlugin object knows about its SEG-Y file: the layout inputs, the textual and binary file
// headers, the inline segments (runs of traces of one inline with a constant crossline step) found by an
// adaptive scan that reads few trace headers, the grid extent and survey geometry derived from them, the
// value range, and the reading of a region of the grid into a brick.
//
// File layout: a 3200-byte textual header, a 400-byte binary header, then traces of a 240-byte header and N
// samples of B bytes each, all of one length. Every failure writes its message into sError and makes the
// step answer false; nothing here trusts the file: counts, offsets and header fields are checked before use,
// and a restored scan (the outputs read back from the parameters) is checked before it is used.
//
// Not thread-safe: each processing unit has its own plug-in object and so its own state.

#include "../OzmQBXImportFrame.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OzmSegy {

constexpr int64_t c_nTextualHeaderSize = 3200;
constexpr int64_t c_nBinaryHeaderSize = 400;
constexpr int64_t c_nFirstTraceOffset = 3600;
constexpr int64_t c_nTraceHeaderSize = 240;
constexpr int32_t c_nTextLines = 40;
constexpr int32_t c_nTextLineLength = 80;
constexpr int32_t c_nTextSize =
    c_nTextLines * (c_nTextLineLength + 1) + 1; // lines with line feeds, and a zero
constexpr int32_t c_nMaxSegments = 10000;       // more means the file is not what the layout says
constexpr int32_t c_nMaxSamplesPerTrace = 65535;
constexpr int64_t c_nMaxGridLines = 1000000; // the most samples a volume dimension holds

// A run of traces of one inline with a constant crossline step. The layout is persistent: the parameter
// "InlineSegmentInfo" stores the segments one after another.
struct InlineSegment
{
  int64_t nOffset; // of the first trace's header
  int32_t nStep;   // crossline number increase from one trace to the next
  int32_t nInline;
  int32_t nFirst; // crossline numbers
  int32_t nLast;
  double rFirstX, rFirstY, rFirstTime;
  double rLastX, rLastY, rLastTime;
};
static_assert(sizeof(InlineSegment) == 72);

// Where the six trace header values lie: the 1-based byte location of the field's first byte within the
// 240-byte header and its width (2 reads a signed 16-bit field, any other width a signed 32-bit one), with
// the format code override and the byte order: the 14 layout inputs.
struct HeaderLayout
{
  enum Field_e
  {
    FIELD_INLINE,
    FIELD_CROSSLINE,
    FIELD_COORDINATE_SCALE,
    FIELD_X,
    FIELD_Y,
    FIELD_START_TIME,
    FIELD_COUNT
  };
  int32_t anLocation[FIELD_COUNT] = {189, 193, 71, 73, 77, 109};
  int32_t anWidth[FIELD_COUNT] = {4, 4, 2, 4, 4, 2};
  int32_t nFormatCodeOverride = 0;
  int32_t nEndianness = 0; // 0 big-endian, 1 little-endian
};

// The wrapping 64-bit weighted sum of the 14 layout inputs: a changed sum means the scan must be redone.
uint64_t ParameterHash(const HeaderLayout &rLayout);

// A signed field of the trace header: 0 for a location below 1 and for a field that does not lie within the
// header.
int32_t HeaderField(const uint8_t *pHeader, int32_t nLocation, int32_t nWidth, int32_t nEndianness);

// The multiplier of a coordinate scale: s > 0 multiplies, s < 0 divides by -s, 0 leaves the value.
double CoordinateFactor(int32_t nScale);

// The 3200 bytes as text: EBCDIC when it has more EBCDIC spaces (0x40) than ASCII spaces (0x20), then 40
// lines of 80 characters, each ended by a line feed, and a terminating zero. A line ends at its first zero
// byte; the rest of it is filled with spaces, so the text stays one string.
void DecodeTextualHeader(const uint8_t *pHeader, char *szText);
// A stored text cut back into the 40 lines of 80 characters (text written by DecodeTextualHeader reads back
// unchanged); missing lines are spaces.
void RestoreTextualHeader(const char *szStored, char *szText);

enum class RegionStatus
{
  OK,
  OPEN_FAILED, // "Couldn't open file"
  READ_ERROR,  // "Read error"; the rest of the region's run was zero-filled
};

class SegyPluginState
{
public:
  SegyPluginState();

  // --- Inputs ---
  HeaderLayout oLayout;
  std::string sFileName;
  float rIntegerScale = 1.0f;
  float rIntegerOffset = 0.0f;
  bool is2D = false;

  // --- Outputs and the state behind them ---
  std::string sError;
  std::array<char, c_nTextSize> acTextualHeader{}; // zero-terminated
  int32_t nSampleInterval = 0;
  int64_t nTraceCount = 0;
  int32_t nSamplesPerTrace = 0;
  int32_t nFormatCode = 0;              // of the binary header, 0 when not one the importer reads
  std::vector<InlineSegment> lSegments; // sorted by inline, then first crossline
  double arOrigin[2] = {0, 0};
  double arInlineSpacing[2] = {0, 0};
  double arCrosslineSpacing[2] = {0, 0};
  double rStartTime = 0.0;
  float rValueRangeMin = 0.0f;
  float rValueRangeMax = 1.0f;

  // --- Derived and bookkeeping ---
  int32_t nInlineMin = 0, nInlineMax = 0, nInlineStep = 1;
  int32_t nCrosslineMin = 0, nCrosslineMax = 0, nCrosslineStep = 1;
  std::string sLastFileName;
  uint64_t uLastParameterHash = 0;
  float rAppliedScale = 1.0f;
  float rAppliedOffset = 0.0f;
  int64_t nTraceHeaderReads = 0; // every trace header read, for the scan's cost

  int32_t EffectiveFormatCode() const;
  int32_t BytesPerSample() const;
  int64_t TraceSize() const; // 240 + B x N

  // False (silently) for an empty name; an open file is kept.
  bool OpenFile();
  void CloseFile();
  bool IsFileOpen() const { return oFile.IsOpen(); }

  bool ReadTextualHeader();
  // Sample interval, samples per trace and format code. The count must come out positive: a count of 0 is
  // taken from the first trace header; a revision 2 file reads both counts unsigned.
  bool ReadBinaryFileHeader(int32_t nEndianness);
  bool ReadTraceHeader(int64_t nTrace, uint8_t *pHeader);
  // The trace count from the file size; "No traces in file" when it is 0.
  bool ComputeTraceCount();
  bool BuildInlineSegments();
  const InlineSegment *FindSegment(int32_t nInline, int32_t nCrossline);
  int64_t TraceOffset(int32_t nInline, int32_t nCrossline); // 0 when no segment holds the trace
  void ComputeGridExtent();
  void ComputeSurveyGeometry();
  bool ReadTraceData(int32_t nInline, int32_t nCrossline, float *pDestination, int32_t nEndianness);
  bool ComputeValueRange(int32_t nEndianness);

  // Forgets the textual header, the binary header values, the trace count and the segments.
  void ResetScan();
  // Whether the scan state read back from the parameters is one the scan could have made for its headers:
  // a supported sample format, a sample count in range, and segments that are sorted, do not overlap, have
  // positive steps and whole trace counts, and lie on trace boundaries within the trace count.
  bool IsRestoredScanValid() const;

  // Grid size along dimension 0 (samples), 1 (crosslines) or 2 (inlines; 1 in 2D mode).
  int64_t GridSize(int32_t nDimension) const;
  // False when the grid extent has more crosslines or inlines than a volume dimension holds: numbers that
  // far apart come from a header layout or byte order that does not fit the file.
  bool IsGridHoldable() const;

  // Reads samples anMin[0] to anEnd[0] - 1 of the traces at grid crossline indices anMin[1] to anEnd[1] - 1
  // and grid inline indices anMin[2] to anEnd[2] - 1 (the caller checked the ranges against GridSize) into
  // the elements of pDestination: trace (j1, j2) starts at (j1 - anMin[1]) x nPitch1 + (j2 - anMin[2]) x
  // nPitch2 elements. Missing traces become zero bytes. With prPositions and prStartTimes (2D mode) the X and
  // Y and the start time of each trace go to entry j1 - anMin[1] (zero for a missing trace).
  RegionStatus ReadRegion(const int32_t anMin[3], const int32_t anEnd[3], void *pDestination, int64_t nPitch1,
                          int64_t nPitch2, double *prPositions, double *prStartTimes);

private:
  struct TraceValues_s
  {
    int32_t nInline, nCrossline;
    double rX, rY, rTime;
  };
  bool ReadTraceValues(int64_t nTrace, TraceValues_s &rValues);
  bool FailScan(const std::string &sMessage);

  OzmQBXImport::InputFile oFile;
  int64_t nCachedSegment = -1; // index of the last segment FindSegment probed
  std::unique_ptr<uint8_t[]> pReadBuffer;
  int64_t nReadBufferSize = 0;
};

} // namespace OzmSegy
