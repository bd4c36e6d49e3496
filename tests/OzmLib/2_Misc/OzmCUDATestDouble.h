#pragma once
// A "CUDA_PLUGIN" interface object on host memory for the tests: devices are a configurable table,
// device memory is heap memory, events finish when the test says so, streams are tagged handles and
// stream callbacks run when the test completes them. Every call the engine makes is recorded. Thread-safe.
// Copies between host and device are plain copies; the data block kernels are only recorded (a derived
// double runs them).

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "5_ProxyInterface/OzmCUDAPluginInterface.h"

class OzmCUDATestDouble : public OzmCUDAInterface
{
public:
  struct Device_s
  {
    int32_t nNumber;
    int64_t nMemory;
    int32_t nAlignment;
    int32_t nCores;
    bool isInitOK = true;
  };

  struct Event_s
  {
    uint32_t uFlags = 0;
    bool isFinished = false;
    int32_t nRecords = 0;
    OzmCUDAStream_t pLastStream = nullptr;
  };

  struct StreamCallback_s
  {
    OzmCUDAStream_t pStream;
    OzmCUDAStreamCallback_t pCallback;
    void *pUserData;
  };

  OzmCUDATestDouble() = default;
  virtual ~OzmCUDATestDouble()
  {
    for (auto &rBlock : m_mLive)
      std::free(rBlock.first);
    for (Event_s *pEvent : m_lEvents)
      delete pEvent;
  }

  // Configuration, set before InitCUDA.
  std::vector<Device_s> lDevices;
  int32_t nUnsupported = 0;
  int32_t nDriverVersion = 12040, nRuntimeVersion = 12030;
  bool isErrorCheckAvailable = true;
  std::vector<int32_t> lGLDevices;
  std::set<std::pair<int32_t, int32_t>> lPeerPairs; // (device, peer) that CanAccessPeer accepts
  bool isMallocFailing = false;

  static OzmCUDAStream_t Stream(int32_t nUnit, int32_t nIndex)
  {
    return (OzmCUDAStream_t)(uintptr_t)(0x10000 + nUnit * 0x100 + nIndex * 8);
  }
  static Event_s *EventOf(OzmCUDAEvent_t pEvent) { return (Event_s *)pEvent; }

  // OzmCUDAInterface
  void SetErrorCallback(OzmCUDAErrorCallback_t pCallback) override
  {
    std::lock_guard oLock(m_oMutex);
    pErrorCallback = pCallback;
    Note("SetErrorCallback");
  }
  void ReleaseUnit(int32_t nUnit) override
  {
    std::lock_guard oLock(m_oMutex);
    Note("ReleaseUnit " + std::to_string(nUnit));
  }
  int32_t GetDevices(int32_t *pNumbers, int64_t *pMemory, int32_t *pAlignment, int32_t *pCores,
                     int32_t *pReserved, int32_t &nUnsupportedCount) override
  {
    std::lock_guard oLock(m_oMutex);
    int32_t n = 0;
    for (const Device_s &d : lDevices) {
      if (n == c_nMaxDevices) break;
      pNumbers[n] = d.nNumber;
      pMemory[n] = d.nMemory;
      pAlignment[n] = d.nAlignment;
      pCores[n] = d.nCores;
      pReserved[n] = 0;
      ++n;
    }
    nUnsupportedCount = nUnsupported;
    return n;
  }
  bool InitDevice(int32_t nDevice, bool isExternalContext) override
  {
    std::lock_guard oLock(m_oMutex);
    Note("InitDevice " + std::to_string(nDevice) + (isExternalContext ? " external" : ""));
    for (const Device_s &d : lDevices)
      if (d.nNumber == nDevice) return d.isInitOK;
    return false;
  }
  void GetGLDevices(int32_t &nCount, int32_t *pDevices, int32_t nCapacity) override
  {
    std::lock_guard oLock(m_oMutex);
    nCount = 0;
    for (int32_t nDevice : lGLDevices)
      if (nCount < nCapacity) pDevices[nCount++] = nDevice;
  }
  void GetDriverVersion(int32_t &nVersion) override { nVersion = nDriverVersion; }
  void GetRuntimeVersion(int32_t &nVersion) override { nVersion = nRuntimeVersion; }
  void SetDevice(int32_t nDevice) override
  {
    s_nCurrentDevice = nDevice;
    std::lock_guard oLock(m_oMutex);
    Note("SetDevice " + std::to_string(nDevice));
  }
  void GetDevice(int32_t &nDevice) override { nDevice = s_nCurrentDevice; }
  void ResetDevice() override
  {
    std::lock_guard oLock(m_oMutex);
    Note("ResetDevice " + std::to_string(s_nCurrentDevice));
  }
  void *Malloc(size_t nSize) override
  {
    std::lock_guard oLock(m_oMutex);
    ++nMallocs;
    lMallocSizes.push_back((int64_t)nSize);
    if (isMallocFailing || nSize == 0) return nullptr;
    void *p = std::malloc(nSize); // never touched: large blocks cost address space only
    m_mLive[p] = nSize;
    return p;
  }
  void Free(void *pDevice) override
  {
    std::lock_guard oLock(m_oMutex);
    ++nFrees;
    auto it = m_mLive.find(pDevice);
    if (it == m_mLive.end()) {
      lForeignFrees.push_back(pDevice);
      return;
    }
    std::free(pDevice);
    m_mLive.erase(it);
  }
  bool CanAccessPeer(int32_t nDevice, int32_t nPeer) override
  {
    std::lock_guard oLock(m_oMutex);
    return lPeerPairs.count({nDevice, nPeer}) != 0;
  }
  void EnablePeerAccess(int32_t nPeer) override
  {
    std::lock_guard oLock(m_oMutex);
    Note("EnablePeerAccess " + std::to_string(s_nCurrentDevice) + "->" + std::to_string(nPeer));
  }
  void CreateEvent(OzmCUDAEvent_t &pEvent, uint32_t uFlags) override
  {
    std::lock_guard oLock(m_oMutex);
    Event_s *p = new Event_s;
    p->uFlags = uFlags;
    m_lEvents.insert(p);
    pEvent = (OzmCUDAEvent_t)p;
  }
  void DestroyEvent(OzmCUDAEvent_t pEvent) override
  {
    std::lock_guard oLock(m_oMutex);
    Event_s *p = EventOf(pEvent);
    if (!m_lEvents.erase(p)) {
      ++nBadEventCalls;
      return;
    }
    lCalls.push_back("DestroyEvent");
    delete p;
  }
  bool QueryEvent(OzmCUDAEvent_t pEvent) override
  {
    std::lock_guard oLock(m_oMutex);
    if (!m_lEvents.count(EventOf(pEvent))) ++nBadEventCalls;
    return EventOf(pEvent)->isFinished;
  }
  void RecordEvent(OzmCUDAEvent_t pEvent, OzmCUDAStream_t pStream) override
  {
    std::lock_guard oLock(m_oMutex);
    if (!m_lEvents.count(EventOf(pEvent))) ++nBadEventCalls;
    Event_s *p = EventOf(pEvent);
    ++p->nRecords;
    p->pLastStream = pStream;
    p->isFinished = false;
  }
  void StreamWaitEvent(OzmCUDAStream_t pStream, OzmCUDAEvent_t pEvent, uint32_t uFlags) override
  {
    std::lock_guard oLock(m_oMutex);
    if (!m_lEvents.count(EventOf(pEvent))) ++nBadEventCalls;
    lStreamWaits.push_back({pStream, pEvent});
    lCalls.push_back("StreamWaitEvent " + std::to_string(uFlags));
  }
  bool IsErrorCheckAvailable() override { return isErrorCheckAvailable; }
  void AddStreamCallback(OzmCUDAStream_t pStream, OzmCUDAStreamCallback_t pCallback, void *pUserData,
                         uint32_t uFlags) override
  {
    std::lock_guard oLock(m_oMutex);
    if (uFlags) ++nBadEventCalls;
    lStreamCallbacks.push_back({pStream, pCallback, pUserData});
  }
  void FlushBeforeFree() override
  {
    std::lock_guard oLock(m_oMutex);
    lCalls.push_back("FlushBeforeFree");
  }
  OzmCUDAStream_t GetStream(int32_t nUnit, int32_t nIndex) override { return Stream(nUnit, nIndex); }
  int32_t GetStreamIndex(int32_t nUnit, OzmCUDAStream_t pStream) override
  {
    const intptr_t nOffset = (intptr_t)pStream - (intptr_t)Stream(nUnit, 0);
    return nOffset >= 0 && nOffset < 4 * 8 && nOffset % 8 == 0 ? (int32_t)(nOffset / 8) : -1;
  }

  void MemcpyHostToDeviceAsync(void *pDevice, const void *pHost, size_t nSize, OzmCUDAStream_t) override
  {
    std::memcpy(pDevice, pHost, nSize);
    Record("MemcpyHostToDeviceAsync");
  }
  void MemcpyDeviceToHostAsync(void *pHost, const void *pDevice, size_t nSize, OzmCUDAStream_t) override
  {
    std::memcpy(pHost, pDevice, nSize);
    Record("MemcpyDeviceToHostAsync");
  }
  void MemcpyDeviceToHost(void *pHost, const void *pDevice, size_t nSize) override
  {
    std::memcpy(pHost, pDevice, nSize);
    Record("MemcpyDeviceToHost");
  }
  void StreamSynchronize(OzmCUDAStream_t) override { Record("StreamSynchronize"); }
  void DataBlockExtendEdges(void *, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                            OzmCUDAStream_t) override
  {
    Record("DataBlockExtendEdges");
  }
  void DataBlockCopyBox(void *, const void *, int32_t, const int32_t[4], const int32_t[4], const int32_t[4],
                        OzmCUDAStream_t) override
  {
    Record("DataBlockCopyBox");
  }
  void DataBlockFillBorder(void *, int32_t, int32_t, const int32_t[4], const int32_t[4], const int32_t[4],
                           const int32_t[4], OzmCUDAStream_t) override
  {
    Record("DataBlockFillBorder");
  }
  void DataBlockConvert(void *, const void *, int32_t, int32_t, const float *, bool, float, float, int64_t,
                        OzmCUDAStream_t) override
  {
    Record("DataBlockConvert");
  }
  void DataBlockClamp(float *, float, float, int32_t, int64_t, const int32_t[4], OzmCUDAStream_t) override
  {
    Record("DataBlockClamp");
  }
  void DataBlockClampKeepingNoValue(float *, float, float, float, int32_t, int64_t, const int32_t[4],
                                    OzmCUDAStream_t) override
  {
    Record("DataBlockClampKeepingNoValue");
  }
  bool DataBlockHasValuesOutsideRange(const float *, float, float, int32_t, const int32_t[4],
                                      const int32_t[4], OzmCUDAStream_t) override
  {
    Record("DataBlockHasValuesOutsideRange");
    return false;
  }
  bool DataBlockHasValuesOutsideRangeIgnoringNoValue(const float *, float, float, float, int32_t,
                                                     const int32_t[4], const int32_t[4],
                                                     OzmCUDAStream_t) override
  {
    Record("DataBlockHasValuesOutsideRangeIgnoringNoValue");
    return false;
  }
  void DataBlockMinMaxReduce(void *, void *, void *, const void *, const void *, const void *, int32_t, float,
                             bool, const int32_t[3], const int32_t[3], const int32_t[3],
                             OzmCUDAStream_t) override
  {
    Record("DataBlockMinMaxReduce");
  }

  // Test controls and records.
  void RunStreamCallbacks(int32_t nErrorCode)
  {
    std::vector<StreamCallback_s> lRun;
    {
      std::lock_guard oLock(m_oMutex);
      lRun.swap(lStreamCallbacks);
    }
    for (const StreamCallback_s &c : lRun)
      c.pCallback(c.pStream, nErrorCode, c.pUserData);
  }
  void FinishAllEvents()
  {
    std::lock_guard oLock(m_oMutex);
    for (Event_s *p : m_lEvents)
      p->isFinished = true;
  }
  size_t GetLiveBlockCount()
  {
    std::lock_guard oLock(m_oMutex);
    return m_mLive.size();
  }
  size_t GetLiveEventCount()
  {
    std::lock_guard oLock(m_oMutex);
    return m_lEvents.size();
  }
  int32_t GetMallocCount()
  {
    std::lock_guard oLock(m_oMutex);
    return nMallocs;
  }
  int32_t GetFreeCount()
  {
    std::lock_guard oLock(m_oMutex);
    return nFrees;
  }
  // The recorded calls since the last take, and forgets them.
  std::vector<std::string> TakeCalls()
  {
    std::lock_guard oLock(m_oMutex);
    std::vector<std::string> l;
    l.swap(lCalls);
    return l;
  }

  OzmCUDAErrorCallback_t pErrorCallback = nullptr;
  int32_t nMallocs = 0, nFrees = 0, nBadEventCalls = 0;
  std::vector<int64_t> lMallocSizes;
  std::vector<void *> lForeignFrees;
  std::vector<std::pair<OzmCUDAStream_t, OzmCUDAEvent_t>> lStreamWaits;
  std::vector<StreamCallback_s> lStreamCallbacks;
  std::vector<std::string> lCalls;

protected:
  void Record(const std::string &sCall)
  {
    std::lock_guard oLock(m_oMutex);
    Note(sCall);
  }

private:
  void Note(const std::string &sCall) { lCalls.push_back(sCall); }

  static inline thread_local int32_t s_nCurrentDevice = 0;
  std::mutex m_oMutex;
  std::map<void *, size_t> m_mLive;
  std::set<Event_s *> m_lEvents;
};
