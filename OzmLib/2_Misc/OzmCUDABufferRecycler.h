#pragma once
// Device buffers of one processing unit. The last ten released buffers stay in a ring, so that a request of
// exactly the same size gets one back without a device call; a buffer leaves the ring (and its memory goes
// back to the slab allocator) only after the device work recorded in its completion event is ordered
// before any later use. A flush with the stop flag ends recycling for good: from then on releases free at
// once and allocations go straight to the device.
//
// One recycler per unit 0 to 7, reached only by threads bound to that unit. oMutex guards the ring, the
// stop flag and the slab allocator for Release, Flush and Allocate.

#include <cstdint>

#include "2_Misc/OzmCUDASlabAllocator.h"
#include "2_OzmVFS/OzmMutex.h"
#include "5_ProxyInterface/OzmCUDAPluginInterface.h"

// A device buffer with the completion event of the last device work that used it. Passed by value; an
// empty entry is all zero.
struct OzmCUDABuffer
{
  OzmCUDAEvent_t pEvent = nullptr;
  void *pDevice = nullptr;
  int64_t nSize = 0; // as requested

  bool IsEmpty() const { return !pEvent && !pDevice; }
  // Records the buffer's completion event on the stream (creating the event on first use).
  void RecordUse(OzmCUDAStream_t pStream);
  // Makes later work on the stream wait for the recorded use, then forgets the event.
  void WaitForUse(OzmCUDAStream_t pStream);
};

class OzmCUDABufferRecycler_c
{
public:
  static constexpr int32_t c_nRingSize = 10;
  static constexpr int64_t c_nMaxRecycledSize = 8 * 1024 * 1024;

  OzmCUDABufferRecycler_c();
  OzmCUDABufferRecycler_c(const OzmCUDABufferRecycler_c &) = delete;
  OzmCUDABufferRecycler_c &operator=(const OzmCUDABufferRecycler_c &) = delete;

  // A ring entry of exactly nSize bytes (the first one), else new slab memory; {none, null, 0} when the
  // device has no memory left.
  OzmCUDABuffer Allocate(int64_t nSize);
  void Release(const OzmCUDABuffer &rBuffer);
  // While recycling runs: releases every ring entry, gives back the empty slabs and stops recycling
  // when isStop is set. After a stop it does nothing.
  void Flush(bool isStop);

  bool IsRecyclingStopped() const { return m_isStopRecycling; }
  int32_t GetRingIndex() const { return m_iRingIndex; }
  const OzmCUDABuffer &GetRingEntry(int32_t i) const { return m_aRing[i]; }
  OzmCUDASlabAllocator_c &GetSlabAllocator() { return m_oSlabAllocator; }

  OzmMutex oMutex; // "OzmCUDABufferRecycler_c::_cOzmMutex"

private:
  void ReleaseEntry(const OzmCUDABuffer &rBuffer);

  OzmCUDABuffer m_aRing[c_nRingSize];
  int32_t m_iRingIndex = 0; // the slot the next release goes to
  bool m_isStopRecycling = false;
  OzmCUDASlabAllocator_c m_oSlabAllocator;
};
