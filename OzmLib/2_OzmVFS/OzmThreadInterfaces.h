#pragma once
// The platform layer under the engine's threads and locks: one abstract class per facility, each
// implemented once per platform (linux/OzmLinuxThreads.h), and the error its calls throw.

#include <cstdint>

namespace ozm {

// Thrown by value when a semaphore, thread-local slot or condition call of the platform fails.
class ThreadException
{
public:
  explicit ThreadException(int32_t nCode) : nErrorCode(nCode) {}

  int32_t nErrorCode; // errno of the failed call
};

class MutexInterface
{
public:
  virtual ~MutexInterface() = default;
  virtual void Lock() = 0; // blocks; the holder may lock again and unlocks as often
  virtual void Unlock() = 0;
};

class SemaphoreInterface
{
public:
  virtual ~SemaphoreInterface() = default;
  virtual void Wait() = 0; // no time limit
  virtual void Post() = 0; // releases one unit
};

class TLSInterface
{
public:
  virtual ~TLSInterface() = default;
  virtual void Set(void *pValue) = 0;
  virtual void *Get() const = 0; // null for a thread that never set it
};

class MutexConditionInterface
{
public:
  virtual ~MutexConditionInterface() = default;
  virtual void Signal() = 0;
  virtual void Broadcast() = 0;
  virtual void Wait() = 0;
  virtual bool TimedWait(uint32_t uMilliseconds) = 0; // false on time-out
};

class ThreadInterface
{
public:
  virtual ~ThreadInterface() = default;
  virtual bool Start() = 0;
  virtual void RequestStop() = 0;
  virtual bool IsRunning() const = 0;
  virtual bool IsCurrentThread() const = 0;
  virtual bool Join() = 0;
};

} // namespace ozm
