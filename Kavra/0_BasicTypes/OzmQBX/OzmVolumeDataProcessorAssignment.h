#pragma once
// Which processing unit (0 to 7) owns a chunk: the unit whose level-1 cache produces it; every other cache
// gets the chunk from there. The default assignment deals chunks out in turn to the units enabled in a
// mask (chunks of one cell of the grid shared with the remap source go to one unit); the single assignment
// puts everything on unit 0. Assignments are immutable and answer from any thread.

#include <cstdint>

class OzmVolumeDataChunk_c;

class OzmVolumeDataProcessorAssignment_c
{
public:
  virtual ~OzmVolumeDataProcessorAssignment_c() = default;
  virtual int32_t GetProcessingUnit(const OzmVolumeDataChunk_c &rChunk) const = 0;
};

class OzmDefaultProcessorAssignment_c : public OzmVolumeDataProcessorAssignment_c
{
public:
  // Bits 0 to 7 enable units 0 to 7; higher bits are ignored. A mask without any of them has no unit to
  // answer with and is a fatal error.
  explicit OzmDefaultProcessorAssignment_c(uint64_t uMask);
  int32_t GetProcessingUnit(const OzmVolumeDataChunk_c &rChunk) const override;

  int32_t nUnitCount = 0;
  int32_t anUnits[8] = {};
};

class OzmSingleProcessorAssignment_c : public OzmVolumeDataProcessorAssignment_c
{
public:
  int32_t GetProcessingUnit(const OzmVolumeDataChunk_c &) const override { return 0; }
};

// The name the layout and the stores use.
using OzmProcessorAssignment_c = OzmVolumeDataProcessorAssignment_c;
