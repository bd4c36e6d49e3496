#include "4_ObjectModel/OzmJobIDList.h"

#include <chrono>

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmMem.h"

namespace {

const char *const g_szSource = "4_ObjectModel\\OzmJobIDList";

} // namespace

OzmJobIDList_c::Job_s::~Job_s()
{
  if (nCancelFlagCapacity >= 2) OzmMem_FreeFn(ppFlags);
}

OzmJobIDList_c *OzmJobIDList_c::GetGlobal()
{
  static OzmJobIDList_c s_oGlobal;
  return &s_oGlobal;
}

OzmJobIDList_c::OzmJobIDList_c() : oMutex("OzmJobIDList_c"), oCondition(oMutex) {}

OzmJobIDList_c::~OzmJobIDList_c() {}

int64_t OzmJobIDList_c::CreateJob(bool isTracked, int16_t nCancelFlagCapacity)
{
  OzmScopedLock oLock(oMutex, g_szSource, __LINE__);
  int64_t nJob = m_nNextJob++;
  // AddCancelFlag may have made an entry for an id not handed out yet: start afresh.
  m_lJobs.erase(nJob);
  Job_s &rJob = m_lJobs.try_emplace(nJob).first->second;
  rJob.eState = isTracked ? eStateRunning : eStateUntracked;
  rJob.nCancelFlagCapacity = nCancelFlagCapacity;
  if (nCancelFlagCapacity >= 2) {
    rJob.ppFlags = (uint8_t **)OzmMem_MallocFn(sizeof(uint8_t *) * (uint64_t)nCancelFlagCapacity);
  }
  return nJob;
}

void OzmJobIDList_c::AddCancelFlag(int64_t nJob, uint8_t *pFlag)
{
  OzmScopedLock oLock(oMutex, g_szSource, __LINE__);
  Job_s &rJob = m_lJobs.try_emplace(nJob).first->second;
  if (rJob.nCancelFlagCapacity < 2) {
    rJob.pFlag = pFlag;
    rJob.nCancelFlagCount = 1;
    return;
  }
  if (rJob.nCancelFlagCount == rJob.nCancelFlagCapacity) {
    // More flags than the job was created with room for: grow rather than lose a cancel.
    if (rJob.nCancelFlagCapacity == INT16_MAX) {
      OZM_ASSERT_ONCE(rJob.nCancelFlagCapacity < INT16_MAX, g_szSource);
      return;
    }
    int32_t nNewCapacity = rJob.nCancelFlagCapacity * 2;
    if (nNewCapacity > INT16_MAX) nNewCapacity = INT16_MAX;
    rJob.ppFlags = (uint8_t **)OzmMem_ReAllocFn(rJob.ppFlags, sizeof(uint8_t *) * (uint64_t)nNewCapacity);
    rJob.nCancelFlagCapacity = (int16_t)nNewCapacity;
  }
  rJob.ppFlags[rJob.nCancelFlagCount++] = pFlag;
}

void OzmJobIDList_c::RemoveCancelFlag(int64_t nJob, uint8_t *pFlag)
{
  OzmScopedLock oLock(oMutex, g_szSource, __LINE__);
  auto it = m_lJobs.find(nJob);
  if (it == m_lJobs.end()) return;
  Job_s &rJob = it->second;
  if (rJob.nCancelFlagCapacity < 2) {
    if (rJob.pFlag == pFlag) {
      rJob.pFlag = nullptr;
      rJob.nCancelFlagCount = 0;
    }
    return;
  }
  for (int i = 0; i < rJob.nCancelFlagCount; ++i) {
    if (rJob.ppFlags[i] != pFlag) continue;
    for (int j = i + 1; j < rJob.nCancelFlagCount; ++j)
      rJob.ppFlags[j - 1] = rJob.ppFlags[j];
    --rJob.nCancelFlagCount;
    return;
  }
}

void OzmJobIDList_c::Cancel(int64_t nJob)
{
  OzmScopedLock oLock(oMutex, g_szSource, __LINE__);
  auto it = m_lJobs.find(nJob);
  if (it == m_lJobs.end()) return;
  Job_s &rJob = it->second;
  // The workers poll their flags without the lock.
  if (rJob.nCancelFlagCapacity < 2) {
    if (rJob.pFlag) __atomic_store_n(rJob.pFlag, (uint8_t)1, __ATOMIC_RELEASE);
  } else {
    for (int i = 0; i < rJob.nCancelFlagCount; ++i)
      __atomic_store_n(rJob.ppFlags[i], (uint8_t)1, __ATOMIC_RELEASE);
  }
  if (rJob.eState == eStateUntracked) m_lJobs.erase(it);
}

void OzmJobIDList_c::SetState(int64_t nJob, int32_t eState)
{
  OzmScopedLock oLock(oMutex, g_szSource, __LINE__);
  auto it = m_lJobs.find(nJob);
  if (it == m_lJobs.end()) return;
  if (eState != eStateGone && it->second.eState != eStateUntracked) {
    it->second.eState = eState;
    it->second.rProgress = 1.0f;
  } else {
    m_lJobs.erase(it);
  }
  // Also on removal, so that a waiter sees "gone" now rather than at its time-out.
  oCondition.Broadcast();
}

void OzmJobIDList_c::SetProgress(int64_t nJob, float rProgress)
{
  OzmScopedLock oLock(oMutex, g_szSource, __LINE__);
  auto it = m_lJobs.find(nJob);
  if (it != m_lJobs.end()) it->second.rProgress = rProgress;
}

int32_t OzmJobIDList_c::GetStateLocked(JobMap_t::iterator it)
{
  if (it == m_lJobs.end()) return eStateGone;
  int32_t eState = it->second.eState;
  if (eState == eStateFinished) m_lJobs.erase(it);
  return eState;
}

int32_t OzmJobIDList_c::GetState(int64_t nJob)
{
  OzmScopedLock oLock(oMutex, g_szSource, __LINE__);
  return GetStateLocked(m_lJobs.find(nJob));
}

bool OzmJobIDList_c::IsFinished(int64_t nJob)
{
  return GetState(nJob) == eStateFinished;
}

bool OzmJobIDList_c::IsUnknown(int64_t nJob)
{
  return GetState(nJob) == eStateGone;
}

int32_t OzmJobIDList_c::Wait(int64_t nJob, uint32_t uTimeoutMs)
{
  typedef std::chrono::steady_clock Clock_t;
  OzmScopedLock oLock(oMutex, g_szSource, __LINE__);
  int32_t eState = GetStateLocked(m_lJobs.find(nJob));
  // Every SetState wakes all waiters, so the time-out counts from the start, not per wake.
  const Clock_t::time_point tStart = Clock_t::now();
  while (eState == eStateRunning) {
    uint64_t uElapsed =
        (uint64_t)std::chrono::duration_cast<std::chrono::milliseconds>(Clock_t::now() - tStart).count();
    if (uElapsed >= uTimeoutMs) break;
    bool isWoken = oCondition.TimedWait(uTimeoutMs - (uint32_t)uElapsed);
    eState = GetStateLocked(m_lJobs.find(nJob));
    if (!isWoken) break;
  }
  return eState;
}

float OzmJobIDList_c::GetProgress(int64_t nJob)
{
  OzmScopedLock oLock(oMutex, g_szSource, __LINE__);
  auto it = m_lJobs.find(nJob);
  return it == m_lJobs.end() ? 0.0f : it->second.rProgress;
}
