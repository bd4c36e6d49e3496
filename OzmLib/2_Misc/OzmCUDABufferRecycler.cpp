#include "2_Misc/OzmCUDABufferRecycler.h"

#include "2_Misc/OzmProcessing.h"

#define OZMCUDARECYCLER_SRC "2_Misc\\OzmProcessing"

// ---------------------------------------------------------------------------------------------------------------
// OzmCUDABuffer

void OzmCUDABuffer::RecordUse(OzmCUDAStream_t pStream)
{
  OzmCUDAInterface *pCUDA = OzmProcessing_c::GetCUDAInterface();
  if (!pCUDA) return;
  if (!pEvent) pCUDA->CreateEvent(pEvent, OzmCUDAInterface::c_uEventFlagsDisableTiming);
  pCUDA->RecordEvent(pEvent, pStream);
}

void OzmCUDABuffer::WaitForUse(OzmCUDAStream_t pStream)
{
  if (!pEvent) return;
  if (OzmCUDAInterface *pCUDA = OzmProcessing_c::GetCUDAInterface()) {
    if (!pCUDA->QueryEvent(pEvent)) pCUDA->StreamWaitEvent(pStream, pEvent, 0);
    pCUDA->DestroyEvent(pEvent);
  }
  pEvent = nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// OzmCUDABufferRecycler_c

OzmCUDABufferRecycler_c::OzmCUDABufferRecycler_c() : oMutex("OzmCUDABufferRecycler_c::_cOzmMutex") {}

OzmCUDABuffer OzmCUDABufferRecycler_c::Allocate(int64_t nSize)
{
  OzmScopedLock oLock(oMutex, OZMCUDARECYCLER_SRC, __LINE__);
  for (OzmCUDABuffer &rEntry : m_aRing)
    if (rEntry.pDevice && rEntry.nSize == nSize) {
      const OzmCUDABuffer oBuffer = rEntry;
      rEntry = OzmCUDABuffer();
      return oBuffer;
    }
  OzmCUDABuffer oBuffer;
  oBuffer.pDevice = m_oSlabAllocator.Allocate(nSize, m_isStopRecycling);
  if (oBuffer.pDevice) oBuffer.nSize = nSize;
  return oBuffer;
}

void OzmCUDABufferRecycler_c::Release(const OzmCUDABuffer &rBuffer)
{
  if (rBuffer.IsEmpty()) return; // a failed allocation holds nothing
  OzmScopedLock oLock(oMutex, OZMCUDARECYCLER_SRC, __LINE__);
  if (rBuffer.nSize > c_nMaxRecycledSize || m_isStopRecycling) {
    ReleaseEntry(rBuffer);
    return;
  }
  const OzmCUDABuffer oOut = m_aRing[m_iRingIndex];
  m_aRing[m_iRingIndex] = rBuffer;
  m_iRingIndex = (m_iRingIndex + 1) % c_nRingSize;
  if (!oOut.IsEmpty()) ReleaseEntry(oOut);
}

void OzmCUDABufferRecycler_c::Flush(bool isStop)
{
  OzmScopedLock oLock(oMutex, OZMCUDARECYCLER_SRC, __LINE__);
  if (m_isStopRecycling) return;
  m_isStopRecycling = isStop;
  for (OzmCUDABuffer &rEntry : m_aRing) {
    if (!rEntry.IsEmpty()) ReleaseEntry(rEntry);
    rEntry = OzmCUDABuffer();
  }
  m_oSlabAllocator.EmptySlabAllocator();
}

// The memory may be reused at once: work queued later on the default stream waits for the event, and the
// calling thread never blocks on the device.
void OzmCUDABufferRecycler_c::ReleaseEntry(const OzmCUDABuffer &rBuffer)
{
  if (rBuffer.pEvent)
    if (OzmCUDAInterface *pCUDA = OzmProcessing_c::GetCUDAInterface()) {
      if (!pCUDA->QueryEvent(rBuffer.pEvent)) pCUDA->StreamWaitEvent(nullptr, rBuffer.pEvent, 0);
      pCUDA->DestroyEvent(rBuffer.pEvent);
    }
  if (rBuffer.pDevice) m_oSlabAllocator.Free(rBuffer.pDevice);
}
