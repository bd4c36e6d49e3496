#pragma once
// The wavelet codec of volume bricks (one to three dimensions, at most 512 samples per axis) on 32-bit
// float buffers: a separable (13,7) interpolating lifting transform, then an embedded bit-plane coder over
// coefficient trees whose roots are coded on word boundaries behind an offset table, so that four threads
// code and decode the trees side by side. Streams of version 669 are written; 666 to 669 are read.
//
// Stream (little-endian 32-bit words): six header words (version, total size, size x, y, z,
// dimensionality); version 669 only: the no-value section (0xFFFFFFFF, or N, the no-value and N bytes of
// run-length-coded mask padded to a word); then the step q, the top threshold T = q 2^k (k <= 23) and the
// coded trees. A total size of 24 means every coefficient is zero, 32 a bypassed compression.
//
// Loss: every coded coefficient comes back within q/2 and an uncoded one (at most q) as 0; after the inverse
// transform a sample stays within 1.5 q of its input (q = tolerance x range / 255, unless 24 planes could
// not reach down to it: the stream's q is then larger).
//
// Decoding never trusts the stream: it gets the stream's length, and every table entry, run and code is
// checked against it and against the brick; a damaged stream is refused, never read past its end.
//
// Working memory is kept per processing unit (units 0 to 7 own one slot each; every thread without a unit
// has its own, thread-local slot), so calls on different units or on threads without a unit may run at
// the same time; at most one call runs per unit. Inside a call, OpenMP regions of up to four threads run
// only at nesting depth 0: a codec call made inside a parallel region works on its calling thread alone.

#include <cstdint>

constexpr uint32_t c_uOzmWaveletVersion = 669;
constexpr int32_t c_nOzmWaveletMaxSize = 512;
constexpr int32_t c_nOzmWaveletMaxLevels = 10;
constexpr uint32_t c_uOzmWaveletZeroSize = 24;   // header alone: every coefficient zero
constexpr uint32_t c_uOzmWaveletBypassSize = 32; // compression bypassed
constexpr uint32_t c_uOzmWaveletNoMask = 0xFFFFFFFFu;

struct OzmWaveletHeader_s
{
  uint32_t uVersion;
  uint32_t uTotalSize; // bytes of the whole stream
  uint32_t uSizeX;
  uint32_t uSizeY;
  uint32_t uSizeZ;
  uint32_t uDimensionality;
};
static_assert(sizeof(OzmWaveletHeader_s) == 24);

// The level plan: sizes S0 (the effective size) to Sn and split flags F0 to F(n-1) (bit 0 x, 1 y, 2 z).
struct OzmWaveletLevels_s
{
  int32_t nLevels = 0;
  int32_t aanSize[c_nOzmWaveletMaxLevels + 1][3] = {};
  int32_t anSplit[c_nOzmWaveletMaxLevels] = {};
};

// Versions 667 to 669 halve split axes rounding up; 666 balances the axes and rounds down. Returns n.
int32_t OzmWavelet_PlanTransformLevels(OzmWaveletLevels_s &rLevels, int32_t nX, int32_t nY, int32_t nZ,
                                       uint32_t uVersion);

// The effective size of one axis in version 666 streams: the padded size + 1, limited to the allocation.
int32_t OzmWavelet_LegacyEffectiveSize(int32_t nSize, int32_t nAllocated);

// One line of nCount contiguous floats, in place: low values first, then details. pTemp holds nCount floats.
void OzmWavelet_ForwardLine(float *pLine, int32_t nCount, float *pTemp);
void OzmWavelet_InverseLine(float *pLine, int32_t nCount, float *pTemp);

// A float brick: sample (x, y, z) at pSamples[x + y nPitchY + z nPitchZ]; the allocation (anAllocated)
// bounds the pitches.
struct OzmWaveletBrick_s
{
  float *pSamples = nullptr;
  int32_t anSize[3] = {1, 1, 1};
  int32_t anAllocated[3] = {1, 1, 1};
  int32_t nDimensionality = 1;
};

struct OzmWaveletEncodeOptions_s
{
  float rStep = 1.0f;        // q: the reconstruction step of the finest plane
  bool isUseNoValue = false; // samples equal to rNoValue are recorded in the mask and coded as 0
  float rNoValue = 0.0f;
};

// Quantisation step from a tolerance in 1/255 of the value range (made finite first; returns whether
// it had to be clamped to +-1e30).
bool OzmWavelet_MakeRangeFinite(float &rMinimum, float &rMaximum);
float OzmWavelet_StepOf(float rTolerance, float rMinimum, float rMaximum);
// Bound of the legal sample range: samples beyond +-L are clamped before coding. Empty or inverted ranges
// give 1e30, so that only non-finite samples are touched.
float OzmWavelet_LegalBound(float rMinimum, float rMaximum);
// Clamps the brick's samples to [-L, L] (NaN to L), skipping no-value samples; returns whether any changed.
bool OzmWavelet_ClampBrick(const OzmWaveletBrick_s &rBrick, float rBound, bool isUseNoValue, float rNoValue);

// Encodes the brick (its samples are consumed: no-values zeroed and transformed in place) as a version 669
// stream into pOutput. A step that is not positive and finite is replaced by the finest step the stream
// can express (2^-23 of the largest coefficient). Returns the stream's size, or -1 when the brick is
// not codable (sizes outside 1..512, dimensionality outside 1..3) or the stream does not fit nCapacity.
int64_t OzmWavelet_EncodeFloats(void *pOutput, int64_t nCapacity, const OzmWaveletBrick_s &rBrick,
                                const OzmWaveletEncodeOptions_s &rOptions);

// Writes the 32-byte stream of a bypassed compression (the last 8 bytes zero). Returns 32, or -1.
int64_t OzmWavelet_EncodeBypass(void *pOutput, int64_t nCapacity, int32_t nX, int32_t nY, int32_t nZ,
                                int32_t nDimensionality);

// Reads and checks the header: version 666 to 669, dimensionality 1 to 3, sizes 1 to 512 (1 beyond the
// dimensionality), total size between 24 and nLength.
bool OzmWavelet_ReadHeader(const void *pStream, int64_t nLength, OzmWaveletHeader_s &rHeader);

// Decodes a stream into the brick (its sizes must be the stream's; the whole allocation is overwritten).
// Reports the no-value when the stream carries a no-value section. A bypassed (32-byte) stream decodes as
// zeros. Returns false for a refused or damaged stream; the brick's samples are then undefined.
bool OzmWavelet_DecodeFloats(const void *pStream, int64_t nLength, const OzmWaveletBrick_s &rBrick,
                             bool &rIsNoValue, float &rNoValue);

// No-value mask run-length codes: bit 0 the bit value, bits 1-2 the code length - 1, bits 3-7 and further
// bytes the run length. Encode returns the byte count (pOutput may be null to count), Decode false on a
// damaged code list (a run of 0, a run past the mask, codes left over or missing).
int64_t OzmWavelet_EncodeMaskRuns(const uint32_t *pMask, int64_t nWords, uint8_t *pOutput);
bool OzmWavelet_DecodeMaskRuns(const uint8_t *pCodes, int64_t nBytes, uint32_t *pMask, int64_t nWords);

// Roots and coarse coefficients of a plan (for tests and the fuzz driver's seeds).
int64_t OzmWavelet_CountRoots(const OzmWaveletLevels_s &rLevels);
int64_t OzmWavelet_CountCoarse(const OzmWaveletLevels_s &rLevels, uint32_t uVersion);

// Process-wide cap of the OpenMP threads per region (1 to 4, default 4), for measurements.
void OzmWavelet_SetThreadCount(int32_t nThreads);

// Frees the scratch of units 0 to 7 and the calling thread's own slot (engine shutdown).
void OzmWavelet_FreeScratch();
