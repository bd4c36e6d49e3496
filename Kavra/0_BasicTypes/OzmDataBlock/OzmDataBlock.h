#pragma once
// The engine's typed buffer of one to four dimensions (bricks, chunks, slices, textures). A block keeps
// its samples in CPU memory, in CUDA device memory of its processing unit, or (later) in an OpenGL
// texture, and moves them on access: whoever asks for a CPU pointer or a device pointer gets the data
// there. Storage is created lazily on the first access and moved, never duplicated.
//
// Sizes: allocated sizes pad the sizes (x of a 1-bit block counts the bytes of a packed row; blocks whose
// home is a texture round x, y and z up to powers of two, at least 4). Pitches are (1, ax, ax ay,
// ax ay az) elements. The margin (allocated area beyond the sizes) holds copies of the edge elements while
// the edges are valid: write accesses mark them stale, read accesses replicate them first.
//
// Every block belongs to the processing unit of the thread that created it and is entered in that
// unit's table (OzmDataBlockUnitTable.h), which pin scopes and GPU memory defragmentation walk. Device
// addresses handed out inside a pin scope stay valid until the scope closes. Nothing here is locked: a
// block and its unit's table are used by one thread at a time, the one working for the unit. Device work
// is ordered per block through its stream and the buffer's completion event.
//
// Failures are fatal internal checks. Sizes are computed in 64 bits; a block's allocated area is at most
// 0x7fffffff bytes, so every pitch and element offset handed out fits a signed 32-bit integer.

#include <cstdint>
#include <memory>

#include "2_Misc/OzmCUDABufferRecycler.h"
#include "5_ProxyInterface/OzmDataBlockInterfaces.h"

class OzmDataBlockUnitTable;

struct OzmDataBlockHeapDeleter_s
{
  void operator()(void *p) const;
};

class OzmDataBlock_c final : public Ozm::KavraLib::DataBlock
{
public:
  static constexpr int64_t c_nMaxAllocatedByteSize = 0x7fffffff;

  // Constructors: a 4D block lives in CPU memory; the others take the memory kind whose rounding their
  // allocated sizes follow. Sizes beyond the dimensionality are 1.
  static std::unique_ptr<OzmDataBlock_c> Create4D(Format eFormat, int32_t nComponents, int32_t nX, int32_t nY,
                                                  int32_t nZ, int32_t nW);
  static std::unique_ptr<OzmDataBlock_c> Create3D(Format eFormat, int32_t nComponents, int32_t nX, int32_t nY,
                                                  int32_t nZ, int32_t eHome);
  static std::unique_ptr<OzmDataBlock_c> Create2D(Format eFormat, int32_t nComponents, int32_t nX, int32_t nY,
                                                  int32_t eHome);
  static std::unique_ptr<OzmDataBlock_c> Create1D(Format eFormat, int32_t nComponents, int32_t nX,
                                                  int32_t eHome);
  // A converted copy of pSource (its dimensionality, home kind, components and sizes) in eTargetFormat,
  // ending in the source's memory kind, or in eTargetMemory in the second form.
  static std::unique_ptr<OzmDataBlock_c> CreateForRequest(OzmDataBlock_c *pSource, Format eTargetFormat,
                                                          const float *pValueRange, bool isUseNoValue,
                                                          float rSourceNoValue, float rDestinationNoValue);
  static std::unique_ptr<OzmDataBlock_c> CreateForRequest(int32_t eTargetMemory, OzmDataBlock_c *pSource,
                                                          Format eTargetFormat, const float *pValueRange,
                                                          bool isUseNoValue, float rSourceNoValue,
                                                          float rDestinationNoValue);
  ~OzmDataBlock_c() override;
  OzmDataBlock_c(const OzmDataBlock_c &) = delete;
  OzmDataBlock_c &operator=(const OzmDataBlock_c &) = delete;

  // Ozm::KavraLib::DataBlock
  Format GetFormat() override { return m_eFormat; }
  int32_t GetComponentCount() override { return m_nComponents; }
  int32_t GetDimensionality() override { return m_nDimensionality; }
  void GetSize(int32_t &nX, int32_t &nY, int32_t &nZ, int32_t &nW) override;
  void GetSize(int32_t &nX, int32_t &nY, int32_t &nZ) override;
  void GetSize(int32_t &nX, int32_t &nY) override;
  void GetSize(int32_t &nX) override;
  void GetAllocatedSize(int32_t &nX, int32_t &nY, int32_t &nZ, int32_t &nW) override;
  void GetAllocatedSize(int32_t &nX, int32_t &nY, int32_t &nZ) override;
  void GetAllocatedSize(int32_t &nX, int32_t &nY) override;
  void GetAllocatedSize(int32_t &nX) override;
  void GetPitch(int32_t &nX, int32_t &nY, int32_t &nZ, int32_t &nW) override;
  void GetPitch(int32_t &nX, int32_t &nY, int32_t &nZ) override;
  void GetPitch(int32_t &nX, int32_t &nY) override;
  void GetPitch(int32_t &nX) override;
  void *GetWriteBuffer(Format eFormat) override;
  uint8_t *GetWriteBuffer1Bit() override;
  uint8_t *GetWriteBufferU8() override;
  uint16_t *GetWriteBufferU16() override;
  float *GetWriteBufferR32() override;
  uint32_t *GetWriteBufferU32() override;
  double *GetWriteBufferR64() override;
  uint64_t *GetWriteBufferU64() override;
  void *GetWriteCUDABuffer(Format eFormat, OzmCUDAStream_t pStream) override;
  uint8_t *GetWriteCUDABuffer1Bit(OzmCUDAStream_t pStream) override;
  uint8_t *GetWriteCUDABufferU8(OzmCUDAStream_t pStream) override;
  uint16_t *GetWriteCUDABufferU16(OzmCUDAStream_t pStream) override;
  float *GetWriteCUDABufferR32(OzmCUDAStream_t pStream) override;
  uint32_t *GetWriteCUDABufferU32(OzmCUDAStream_t pStream) override;
  double *GetWriteCUDABufferR64(OzmCUDAStream_t pStream) override;
  uint64_t *GetWriteCUDABufferU64(OzmCUDAStream_t pStream) override;
  const void *GetReadBuffer(Format eFormat) override;
  const uint8_t *GetReadBuffer1Bit() override;
  const uint8_t *GetReadBufferU8() override;
  const uint16_t *GetReadBufferU16() override;
  const float *GetReadBufferR32() override;
  const uint32_t *GetReadBufferU32() override;
  const double *GetReadBufferR64() override;
  const uint64_t *GetReadBufferU64() override;
  const void *GetReadCUDABuffer(Format eFormat, OzmCUDAStream_t pStream) override;
  const uint8_t *GetReadCUDABuffer1Bit(OzmCUDAStream_t pStream) override;
  const uint8_t *GetReadCUDABufferU8(OzmCUDAStream_t pStream) override;
  const uint16_t *GetReadCUDABufferU16(OzmCUDAStream_t pStream) override;
  const float *GetReadCUDABufferR32(OzmCUDAStream_t pStream) override;
  const uint32_t *GetReadCUDABufferU32(OzmCUDAStream_t pStream) override;
  const double *GetReadCUDABufferR64(OzmCUDAStream_t pStream) override;
  const uint64_t *GetReadCUDABufferU64(OzmCUDAStream_t pStream) override;
  void Unpin() override;

  // Texture names; without an active OpenGL display these are fatal.
  virtual uint32_t GetWriteGLTexture();
  virtual OzmCUDAStream_t GetCUDAStream() { return m_pStream; } // of the last CUDA access; null for none
  virtual uint32_t GetReadGLTexture();

  // Sizes in bytes: of one element (1 for 1-bit), of the valid data, of the allocated area.
  int32_t GetElementSize() const;
  int64_t GetByteSize() const;
  int64_t GetAllocatedByteSize() const;
  static int32_t GetElementSizeOf(Format eFormat, int32_t nComponents); // "Illegal format" outside 0..6

  int32_t GetResidence() const { return m_eResidence; }
  int32_t GetHomeKind() const { return m_eHome; }
  bool IsPinned() const { return m_isPinned; }
  bool AreEdgesValid() const { return m_isEdgesValid; }
  OzmDataBlockUnitTable *GetUnitTable() const { return m_pTable; }
  int64_t GetAllocatedSize64(int i) const { return m_anAllocatedSize[i]; }
  int64_t GetSize64(int i) const { return m_anSize[i]; }
  int64_t GetPitch64(int i) const { return m_anPitch[i]; }
  void *GetCUDADeviceAddress() const { return m_oCUDA.pDevice; } // null unless resident on the device

  // The accesses behind the buffer slots. With isExtend false no edge work is done.
  void *AccessCPU(bool isExtend, bool isMarkStale);
  void *AccessCUDA(bool isExtend, bool isMarkStale, OzmCUDAStream_t pStream);
  uint32_t AccessGLTexture(bool isExtend, bool isMarkStale);
  void MoveTo(int32_t eTarget);
  void Allocate(int32_t eKind);
  void Release();
  void ExtendEdges(); // fills the margin with copies of the edge elements where the data lives

  // Pin scope of the calling thread's unit: blocks touched by device accesses stay pinned (and are not
  // moved by defragmentation) until the outermost scope closes.
  static void PushDeferredRelease();
  static void PopDeferredRelease();
  // Moves a block between units: Detach takes it out of its table, Attach enters it in the calling
  // thread's unit's table.
  static void Detach(OzmDataBlock_c *pBlock);
  static void Attach(OzmDataBlock_c *pBlock);

  // Converting copies (same sizes required): this block receives pSource converted to its own format and
  // ends in eTargetMemory.
  void CopyFrom(int32_t eTargetMemory, OzmDataBlock_c *pSource, const float *pValueRange, bool isUseNoValue,
                float rSourceNoValue, float rDestinationNoValue);
  void ConvertFrom(int32_t eTargetMemory, OzmDataBlock_c *pSource, Format eTargetFormat,
                   const float *pValueRange, bool isUseNoValue, float rSourceNoValue,
                   float rDestinationNoValue);
  // Raw copy of a 4D box between blocks of the same element size whose dimensions map onto volume
  // dimensions differently: starts and counts are indexed by volume dimension (0 to 5), maps name the
  // volume dimension of each block dimension (-1: none). Iterates over the map of the block with fewer
  // dimensions. Leaves the destination's edges stale.
  static void CopyBox(OzmDataBlock_c *pDestination, OzmDataBlock_c *pSource,
                      const int32_t anDestinationStart[6], const int32_t anSourceStart[6],
                      const int32_t anCount[6], const int32_t anDestinationMap[4],
                      const int32_t anSourceMap[4]);
  // Fills the destination box at (x, y, z) of count elements from the source region at (x, y, z) at half
  // resolution; eFullResolutionDimension (0, 1, 2) is not halved, any other value halves all three.
  static void DownsampleFrom(OzmDataBlock_c *pDestination, OzmDataBlock_c *pSource, int32_t nDestinationX,
                             int32_t nDestinationY, int32_t nDestinationZ, int32_t nCountX, int32_t nCountY,
                             int32_t nCountZ, int32_t nSourceX, int32_t nSourceY, int32_t nSourceZ,
                             int32_t eFullResolutionDimension);
  // Fills the parts of the block outside the volume (mode 0 zero, 1 clamp, 2 mirror); the block covers
  // volume positions from anVolumeStart[map[i]] along block dimension i of a volume of anVolumeSize.
  // Clamped and mirrored elements come from the block's own data inside the volume.
  static void cudaFixupBorder(OzmDataBlock_c *pBlock, int32_t eMode, const int32_t anVolumeStart[6],
                              const int32_t anVolumeSize[6], const int32_t anDimensionMap[4]);

  // Value operations. The range (minimum, maximum) maps U8 and U16 codes to values; GetValueRange and
  // GetValueRangeExcluding take it in their outputs and overwrite it with the range found.
  void GetValueRange(float &rMinimum, float &rMaximum);
  bool GetValueRangeExcluding(float &rMinimum, float &rMaximum, float rNoValue);
  bool GetValueRangeAboveMinimum(float *pRange);
  void Clamp(const float *pRange); // R32 only; NaN becomes the maximum
  void ClampKeepingNoValue(const float *pRange, float rNoValue);
  bool HasValuesOutsideRange(const float *pRange, int32_t eMemory); // R32 only; -1: where the data is
  bool HasValuesOutsideRangeIgnoringNoValue(const float *pRange, int32_t eMemory, float rNoValue);
  // Error statistics of A against B (U8, U16 as normalised codes, R32 as values): the sum of absolute
  // differences, their maximum and the sum of squared deviations from their mean; returns the sum of
  // squared differences.
  static double ComputeDifferenceStatistics(double &rSumAbsolute, double &rMaximumAbsolute,
                                            double &rSumSquaredDeviation, OzmDataBlock_c *pA,
                                            OzmDataBlock_c *pB);
  void SubtractFrom(OzmDataBlock_c *pOther); // this := this - other, U8 and U16 offset to mid-code
  // Min/max pyramid over bricks of the allocated area (OzmDataBlockMinMax.h) into caller arrays of
  // OzmDataBlock_MinMaxCubeEntryCount entries; U8, U16 and R32 blocks only.
  void BuildMinMaxCube(void *pMinimum, void *pMaximum, void *pFlags, float rValue, bool isExcludeAtOrBelow,
                       const int32_t anBrick[3]);

private:
  friend class OzmDataBlockUnitTable;

  OzmDataBlock_c(int32_t nDimensionality, int32_t eHome, Format eFormat, int32_t nComponents, int32_t nX,
                 int32_t nY, int32_t nZ, int32_t nW);
  void Init(int32_t nDimensionality, int32_t eHome, Format eFormat, int32_t nComponents, int32_t nX,
            int32_t nY, int32_t nZ, int32_t nW);
  static void RequireOpenGL(); // fatal while the engine has no active OpenGL display
  void Pin();
  int64_t GetAllocatedElementCount() const; // elements of the allocated area (packed bytes for 1-bit)
  void ExtendEdgesOnCPU(bool isExtendX, bool isExtendY, bool isExtendZ);

  int32_t m_eResidence = MEMORY_NONE;
  OzmDataBlockUnitTable *m_pTable = nullptr;
  int32_t m_iTableIndex = -1; // position in the unit table's block list
  int32_t m_eHome = MEMORY_CPU;
  Format m_eFormat = FORMAT_U8;
  int32_t m_nComponents = 1;
  std::unique_ptr<uint8_t, OzmDataBlockHeapDeleter_s> m_pCPU; // set exactly while resident in CPU memory
  OzmCUDABuffer m_oCUDA;                                      // device memory while resident there
  uint32_t m_uTexture = 0;
  int32_t m_nDimensionality = 1;
  int64_t m_anSize[4] = {};
  int64_t m_anAllocatedSize[4] = {};
  int64_t m_anPitch[4] = {};
  bool m_isPinned = false;
  OzmDataBlock_c *m_pNextPinned = nullptr;
  OzmDataBlock_c *m_pPreviousPinned = nullptr;
  bool m_isEdgesValid = false;
  OzmCUDAStream_t m_pStream = nullptr;
};
