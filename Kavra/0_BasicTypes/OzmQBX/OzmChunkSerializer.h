#pragma once
// Serialized chunks: one data block of one to three dimensions as a byte string, raw, run-length coded,
// zlib-compressed or wavelet-compressed. Methods 0, 2 and 3 write a 24-byte header (dimensionality, sizes x,
// y, z, format, component count; 32-bit little-endian) before the packed samples; method 1 is the wavelet
// codec's stream alone. The form does not record the method: a reader passes the one it was written with.
//
// Reading never trusts the bytes: a header outside the accepted values, a payload shorter than the block, a
// run-length or zlib stream that does not decode to exactly the block's bytes, or a refused wavelet stream
// give null. Nothing is shared: calls on different threads run side by side (the wavelet codec's working
// memory is per processing unit, see OzmWaveletBlock.h).

#include "0_BasicTypes/OzmDataBlock/OzmDataBlock.h"

#include <cstdint>
#include <memory>

class OzmBLOB_c;

enum OzmCompressionMethod : int32_t
{
  eOzmCompressionNone = 0,
  eOzmCompressionWavelet = 1, // lossy
  eOzmCompressionRLE = 2,
  eOzmCompressionZip = 3,
};

class OzmSerializedDataBlockHeader_c
{
public:
  int32_t nDimensionality = 0;
  int32_t nSizeX = 0, nSizeY = 0, nSizeZ = 0;
  int32_t eFormat = 0;
  int32_t nComponents = 0;

  void Set(OzmDataBlock_c *pBlock);
  bool IsValid() const; // dimensionality 1-3, sizes at most 512 (unsigned), format 0-6, components 1, 2, 4
  // A block of the header's shape, memory kind 1 (texture rounding) when padded, else 0. A dimensionality
  // outside 1 to 3 is fatal: callers check IsValid first.
  std::unique_ptr<OzmDataBlock_c> CreateDataBlock(bool isPadded) const;
};
static_assert(sizeof(OzmSerializedDataBlockHeader_c) == 24);

// What the wavelet method and the final format conversion need of the channel.
struct OzmChunkCodingSettings_s
{
  float rTolerance = 1.0f;        // wavelet: 1/255 of the value range per unit
  float arValueRange[2] = {0, 1}; // minimum, maximum
  bool isUseNoValue = false;
  float rNoValue = 0.0f;
  int32_t eBypassMode = 0; // bit 0 bypasses wavelet compression, bit 1 decompression
};

class OzmChunkSerializer_c
{
public:
  // Replaces rOutput by the serialized block. Returns 0; -1 when the wavelet codec cannot take the block
  // (see OzmWavelet_IsCodable) or run-length coding refuses it; rOutput is then unchanged, as it is for an
  // unknown method (which returns 0).
  static int64_t Serialize(OzmDataBlock_c *pBlock, OzmBLOB_c &rOutput, int32_t eMethod,
                           const OzmChunkCodingSettings_s &rSettings);
  // A new block in eFormat (converted over the value range when stored in another format), or null.
  static std::unique_ptr<OzmDataBlock_c> DeSerialize(const OzmBLOB_c &rInput, int32_t eFormat,
                                                     int32_t eMethod, bool isPadded,
                                                     const OzmChunkCodingSettings_s &rSettings);
  // The block's valid samples without its allocation's padding, rows along x, then y, z outermost.
  static void PackDataBlock(OzmDataBlock_c *pBlock, void *pDestination);
  static void UnpackDataBlock(const void *pSource, OzmDataBlock_c *pBlock);
  // The unit of run-length coding: the element size when it is 1, 2, 4 or 8, else per component.
  static int32_t RunLengthUnit(Ozm::KavraLib::DataBlock::Format eFormat, int32_t nComponents);
};
