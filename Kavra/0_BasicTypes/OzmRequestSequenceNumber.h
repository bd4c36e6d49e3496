#pragma once
// Request sequence numbers tag the cache work that one operation causes. A thread opens a scope
// around the operation; its outermost scope draws a new process-wide number, nested scopes share
// it, and everything created meanwhile records the thread's current number. Every Enter is matched
// by a Leave, also when an exception leaves the scope.

#include <cstdint>

class OzmMutex;

// Kept by the caller, usually on its stack.
struct OzmRequestSequenceNumberScope_s
{
  int32_t nDepth = -1;   // the thread's depth at entry
  int64_t nRestore = -1; // the thread's number after the outermost Leave
};

constexpr int64_t kOzmRequestSequenceNumber_None = -1;

// Creates the mutex if needed and clears the calling thread's number.
void OzmRequestSequenceNumber_Init();
int64_t OzmRequestSequenceNumber_Next(); // 1, 2, 3 ... process-wide
void OzmRequestSequenceNumber_Enter(OzmRequestSequenceNumberScope_s &rScope);
// The outermost scope makes nNumber the current number (a new one for -1) and leaves it behind;
// nested scopes ignore it.
void OzmRequestSequenceNumber_EnterWithValue(OzmRequestSequenceNumberScope_s &rScope, int64_t nNumber);
void OzmRequestSequenceNumber_Leave(OzmRequestSequenceNumberScope_s &rScope);
int64_t OzmRequestSequenceNumber_GetCurrent(); // -1 when none
inline int64_t OzmRequestSequenceNumber_None()
{
  return kOzmRequestSequenceNumber_None;
}
OzmMutex &OzmRequestSequenceNumber_GetMutex(); // "GetSequenceNumberMutex", created on first use
