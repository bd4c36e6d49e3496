#pragma once
// Message threads and messages for the thread-layer tests. A started thread deletes itself, so what
// it observes goes to a probe that the test owns; the test owns the context too and joins it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "2_OzmVFS/OzmVFSMessageThread.h"
#include "2_OzmVFS/OzmVFSPacket.h"
#include "2_OzmVFS/OzmVFSThreadManager.h"

namespace OzmVFSTest {

// Messages alive (made and not yet released).
inline std::atomic<int64_t> g_nWrappersAlive{0};

class CountedWrapper_c : public OzmVFSPacketWrapper_c
{
public:
  CountedWrapper_c(const OzmVFSPacket &rHeader) : OzmVFSPacketWrapper_c(rHeader, nullptr)
  {
    ++g_nWrappersAlive;
  }
  ~CountedWrapper_c() override { --g_nWrappersAlive; }
};

// A system packet for (thread, object), with its one reference.
inline OzmVFSPacketWrapper_c *NewMessage(uint64_t uThreadID, int64_t nObjID = 0)
{
  OzmVFSPacket oHeader;
  oHeader._uProtocol = kOzmVFSPacket_Protocol;
  oHeader._uPacketType = eOzmVFSPacket_System;
  oHeader._uPacketSize = kOzmVFSPacket_HeaderSize;
  oHeader._nTargetOzmThreadID = (int64_t)uThreadID;
  oHeader._nTargetOzmObjID = nObjID;
  OzmVFSPacketWrapper_c *pMessage = new CountedWrapper_c(oHeader);
  pMessage->AddRef();
  return pMessage;
}

// Waits (bounded) until the condition holds.
inline bool WaitFor(const std::function<bool()> &fnDone, int nSeconds = 20)
{
  const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds);
  while (!fnDone()) {
    if (std::chrono::steady_clock::now() > tEnd) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

struct Probe_s
{
  std::function<void(OzmVFSPacketWrapper_c *)> fnHandle; // runs on the thread; default: release
  std::atomic<int64_t> nHandled{0};
  std::atomic<int32_t> nSteps{0};
  std::atomic<int32_t> nTopologyChanges{0};
  std::atomic<int32_t> nAdded{0};
  std::atomic<int32_t> nRemoved{0};
  std::atomic<bool> isDraining{true};
};

class TestThread_c : public OzmVFSMessageThread_c
{
public:
  TestThread_c(OzmVFSThreadContext *pContext, Probe_s *pProbeArg, uint64_t uThreadID = 0,
               int32_t nLevelArg = 2, int32_t nKindArg = 0, uint32_t uWaitArg = 1000)
      : OzmVFSMessageThread_c(pContext, uThreadID), pProbe(pProbeArg), nLevel(nLevelArg), nKind(nKindArg),
        uWait(uWaitArg)
  {}

  void Run() override
  {
    if (pProbe->isDraining) ProcessMessages();
    ++pProbe->nSteps;
    WaitForWork(uWait);
  }
  void HandleMessage(OzmVFSPacketWrapper_c *pMessage) override
  {
    if (pProbe->fnHandle)
      pProbe->fnHandle(pMessage);
    else
      pMessage->Release();
    ++pProbe->nHandled;
  }
  int32_t GetStopLevel() override { return nLevel; }
  int32_t GetThreadKind() override { return nKind; }
  void OnThreadAdded(OzmVFSMessageThread_c *) override { ++pProbe->nAdded; }
  void OnThreadRemoved(OzmVFSMessageThread_c *) override { ++pProbe->nRemoved; }
  void OnTopologyChanged() override { ++pProbe->nTopologyChanges; }

  Probe_s *pProbe;
  int32_t nLevel;
  int32_t nKind;
  uint32_t uWait;
};

// A started, registered thread; the caller keeps the context and the probe until JoinAll.
inline TestThread_c *StartThread(OzmVFSThreadContext &rContext, Probe_s &rProbe, uint64_t uThreadID = 0,
                                 int32_t nLevel = 2, int32_t nKind = 0, uint32_t uWait = 1000)
{
  TestThread_c *pThread = new TestThread_c(&rContext, &rProbe, uThreadID, nLevel, nKind, uWait);
  EXPECT_TRUE(pThread->Start());
  EXPECT_TRUE(OzmVFSThread_c::WaitUntilRunning(&rContext));
  return pThread;
}

} // namespace OzmVFSTest
