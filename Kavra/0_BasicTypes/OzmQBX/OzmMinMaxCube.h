#pragma once
// Min/max cubes: the sample values of one data block summarised as a pyramid of value ranges, so that
// questions about a box of the block (which part holds values a filter accepts, the value range in it,
// whether excluded samples may lie in it) are answered without touching the samples.
//
// Boxes are six floats in voxel units of the block: minimum x, y, z, then maximum x, y, z; a box is empty
// when a minimum is not below its maximum. Level L (from 2 up to the top level) has max(size >> L, 1)
// entries per axis, x fastest; an entry of level L covers min(2^L, size) voxels per axis, so level 2
// summarises bricks of 4 x 4 x 4 voxels. Every allocated size must be a power of two or 3 for this layout
// to cover the block; CreateForDataBlock refuses other blocks (null and a logged error).
//
// Excluded samples: with uses-NoValue the NoValue code (255, 65535) or float samples equal to the NoValue;
// without it code 0 or float samples at or below the value range minimum. They take no part in an entry's
// range and set its flag. The ignore flag of the queries leaves them out (1) or counts them as samples of
// value NoValue (0).
//
// A cube is built once and only read afterwards: any number of threads may query it.

#include "0_BasicTypes/OzmValueRangeClassifier.h"

#include <cstdint>
#include <memory>

class OzmDataBlock_c;

class OzmMinMaxCubeBase_c
{
public:
  virtual ~OzmMinMaxCubeBase_c() = default;
  // The part of the box covered by bricks whose value interval the classifier accepts (possibly empty).
  virtual void GetClassifiedBounds(float arResult[6], const OzmValueRangeClassifier &rClassifier,
                                   const float arBox[6], int32_t isIgnore) const = 0;
  // For height data: x and y reduced to where valid data lies, z to the normalised value range (0 to 1)
  // of the data in the box, widened by the margins' bounds.
  virtual void GetValueBounds(float arResult[6], const OzmValueRangeClassifier &rMargins,
                              const float arBox[6], int32_t isIgnore) const = 0;
  // (min, max); min above max when the box holds no value.
  virtual void GetValueRange(float arRange[2], const float arBox[6], int32_t isIgnore) const = 0;
  virtual bool HasNoValue(const float arBox[6]) const = 0;
  virtual void GetSize(int32_t anSize[3]) const = 0;
};

// A new cube of the block (formats 1-bit, U8, U16 and R32; others are fatal "Unhandled dataformat"), or
// null when an allocated size is neither a power of two nor 3.
std::unique_ptr<OzmMinMaxCubeBase_c> OzmMinMaxCube_CreateForDataBlock(OzmDataBlock_c *pBlock,
                                                                      const float *pValueRange, float rNoValue,
                                                                      bool isUseNoValue);

// Whether a block of these allocated sizes can have a cube.
bool OzmMinMaxCube_IsCubeableSize(const int32_t anSize[3]);

template <typename Sample_t, typename Flag_t, int isUseNoValue, int nBaseLevel>
class OzmMinMaxCube_tc final : public OzmMinMaxCubeBase_c
{
public:
  OzmMinMaxCube_tc() = default;
  ~OzmMinMaxCube_tc() override;
  OzmMinMaxCube_tc(const OzmMinMaxCube_tc &) = delete;
  OzmMinMaxCube_tc &operator=(const OzmMinMaxCube_tc &) = delete;

  void Build(OzmDataBlock_c *pBlock, const float *pValueRange, float rNoValue);

  void GetClassifiedBounds(float arResult[6], const OzmValueRangeClassifier &rClassifier,
                           const float arBox[6], int32_t isIgnore) const override;
  void GetValueBounds(float arResult[6], const OzmValueRangeClassifier &rMargins, const float arBox[6],
                      int32_t isIgnore) const override;
  void GetValueRange(float arRange[2], const float arBox[6], int32_t isIgnore) const override;
  bool HasNoValue(const float arBox[6]) const override;
  void GetSize(int32_t anSize[3]) const override;

  int32_t GetTopLevel() const { return nTopLevel; }
  int64_t GetLevelOffset(int32_t nLevel) const;
  int64_t GetEntryCount() const { return GetLevelOffset(nTopLevel + 1); }

  Sample_t *pMaxima = nullptr; // start of the one buffer the cube owns
  Sample_t *pMinima = nullptr;
  Flag_t *pFlags = nullptr;
  int32_t nSizeX = 0, nSizeY = 0, nSizeZ = 0;
  int32_t nTopLevel = nBaseLevel;
  float rValueRangeMin = 0, rValueRangeMax = 0;
  float rNoValue = 0;

private:
  static constexpr int32_t c_nMaxLevels = 33;
  int64_t m_anLevelOffset[c_nMaxLevels] = {}; // by level, filled at the build
  struct Box_s;
  struct Walk_s;
  float ToValue(Sample_t v) const;
  int32_t Count(int32_t nSize, int32_t nLevel) const;
  int64_t EntryIndex(int32_t nLevel, const int32_t anEntry[3]) const;
  bool EntryBox(int32_t nLevel, const int32_t anEntry[3], Box_s &rBox) const;
  bool StartEntry(const float arBox[6], Box_s &rQuery, int32_t &nLevel, int32_t anEntry[3]) const;
  void RangeStep(int32_t nLevel, const int32_t anEntry[3], const Box_s &rQuery, Sample_t &rMin,
                 Sample_t &rMax, bool &isAny) const;
  bool NoValueStep(int32_t nLevel, const int32_t anEntry[3], const Box_s &rQuery) const;
  void ClassifyStep(int32_t nLevel, const int32_t anEntry[3], const Box_s &rQuery,
                    const OzmValueRangeClassifier &rClassifier, int32_t isIgnore, Box_s &rAccumulator) const;
};

class OzmMinMaxCube1Bit_c final : public OzmMinMaxCubeBase_c
{
public:
  void Build(OzmDataBlock_c *pBlock);

  void GetClassifiedBounds(float arResult[6], const OzmValueRangeClassifier &rClassifier,
                           const float arBox[6], int32_t isIgnore) const override;
  void GetValueBounds(float arResult[6], const OzmValueRangeClassifier &rMargins, const float arBox[6],
                      int32_t isIgnore) const override;
  void GetValueRange(float arRange[2], const float arBox[6], int32_t isIgnore) const override;
  bool HasNoValue(const float[6]) const override { return false; }
  void GetSize(int32_t anSize[3]) const override;

  int32_t anZeros[6] = {}; // integer box of the voxels whose bit is 0 (half-open)
  int32_t anOnes[6] = {};  // of the voxels whose bit is 1
  int32_t nSizeX = 0, nSizeY = 0, nSizeZ = 0;
};
