#pragma once
// The process-wide table of asynchronous jobs (volume, property and shape data requests handed
// between worker, cache and client threads). A job is a 64-bit id with a state, a progress value
// and the cancel flags that the code doing the work polls. Ids are never reused. A finished job is
// reported once: the first reader of "finished" removes it, later readers see "gone".

#include <cstdint>
#include <map>

#include "2_OzmVFS/OzmMutex.h"

class OzmJobIDList_c
{
public:
  enum
  {
    eStateUntracked = 0, // nobody waits for it
    eStateRunning = 1,
    eStateFinished = 2,
    eStateGone = 3 // only an argument and a result
  };

  static OzmJobIDList_c *GetGlobal(); // created on the first call, destroyed at process exit

  OzmJobIDList_c();
  ~OzmJobIDList_c();
  OzmJobIDList_c(const OzmJobIDList_c &) = delete;
  OzmJobIDList_c &operator=(const OzmJobIDList_c &) = delete;

  // A running job when tracked, else an untracked one; room for nCancelFlagCapacity flags.
  int64_t CreateJob(bool isTracked, int16_t nCancelFlagCapacity);
  // The byte is set to 1 when the job is cancelled. An unknown id gets an untracked entry. With a
  // capacity below 2 the job keeps only the last flag.
  void AddCancelFlag(int64_t nJob, uint8_t *pFlag);
  // Withdraws a flag given to AddCancelFlag, before the byte goes away: a later Cancel leaves it alone.
  // The job's other flags stay; an unknown job or flag is ignored.
  void RemoveCancelFlag(int64_t nJob, uint8_t *pFlag);
  // Sets every flag of a known job; an untracked job is then forgotten.
  void Cancel(int64_t nJob);
  // A tracked job given 0, 1 or 2 takes that state with progress 1.0 and its waiters wake; state 3,
  // or any state for an untracked job, forgets it.
  void SetState(int64_t nJob, int32_t eState);
  void SetProgress(int64_t nJob, float rProgress);
  // 3 for an unknown id; 2 once for a finished job, which is forgotten; else 0 or 1.
  int32_t GetState(int64_t nJob);
  bool IsFinished(int64_t nJob);
  bool IsUnknown(int64_t nJob);
  // Waits while the job runs, at most uTimeoutMs in all, and answers the last state seen: 2 finished
  // (the job is forgotten), 3 gone, 1 still running at the time-out, 0 untracked. The caller must
  // not hold the mutex.
  int32_t Wait(int64_t nJob, uint32_t uTimeoutMs);
  float GetProgress(int64_t nJob); // 0.0 for an unknown id

  OzmMutex oMutex;           // "OzmJobIDList_c": guards everything below
  OzmCondition_c oCondition; // waiters for finished jobs

private:
  struct Job_s
  {
    Job_s() = default;
    Job_s(const Job_s &) = delete;
    Job_s &operator=(const Job_s &) = delete;
    ~Job_s();

    int32_t eState = eStateUntracked;
    int16_t nCancelFlagCapacity = 0;
    int16_t nCancelFlagCount = 0;
    float rProgress = 0.0f;
    union
    {
      uint8_t *pFlag = nullptr; // capacity below 2
      uint8_t **ppFlags;        // capacity 2 or more, OzmMem block
    };
  };
  typedef std::map<int64_t, Job_s> JobMap_t;

  int32_t GetStateLocked(JobMap_t::iterator it);

  int64_t m_nNextJob = 1;
  JobMap_t m_lJobs;
};
