#pragma once
// Posting objects by reference between the threads of this process: the delivering and receiving sides
// of OzmObj_PostObject. The sending thread has taken the objects out of its tables (OzmObjFactory.h);
// for another thread their post goes into a parcel, parked in the process-wide list of parcels in
// flight, and only a small local object record travels in the thread message: the marker, this process's
// token and the parcel's id (the post id of its first record). Posts that follow to the same thread join
// the parcel while its message is still on its way, so a burst of posts costs one message; a post joins
// only while the thread has sent no other message since, so nothing overtakes what was sent before it.
// The receiving thread takes the parcel out of the in-flight list by its id, seals it and receives its
// posts in order: it adopts the objects into the target container, resolving id collisions with a
// "ResolveIDConflict" context; an event context is queued in the receiving thread's inbox instead.
//
// Pointers never come out of a message: a record that does not carry this process's token, that names
// a parcel not in flight or one meant for another thread, or that arrived over the network is refused
// with a log line. Objects whose post cannot be received (the target object is gone, the message was
// dropped) are deleted rather than left behind: on the receiving thread, or by the next thread that
// flushes its inbox when the message was dropped elsewhere.
//
// The in-flight list is guarded by the mutex "OzmObjPost_InFlight"; a parcel is filled by its sending
// thread and sealed by the thread that takes it out of the list, without a lock; everything else belongs
// to the thread that runs it.

#include <cstdint>

#include "4_ObjectModel/OzmObjCloneMap.h"

class OzmObj_c;
struct OzmObjPostRecord_s;

// The payload of a post by reference (a NUL follows it in the message).
struct OzmObjPostMessage_s
{
  uint64_t uMarker;       // kOzmVFSGenericThread_LocalObjectMarker
  uint64_t uProcessToken; // OzmObjPost_GetProcessToken()
  int64_t nPostID;
  int64_t nSourceThreadID;
};
static_assert(sizeof(OzmObjPostMessage_s) == 32);

// Posts one parcel carries at most.
constexpr uint32_t OZMOBJPOST_PARCEL_CAPACITY = 256;

// A random value drawn once per process.
uint64_t OzmObjPost_GetProcessToken();

// The delivery of OzmObj_PostObject: receives the record at once for the calling thread, else adds it
// to the parcel on its way to the target thread or sends a new parcel. Takes the record.
void OzmObjPost_Deliver(OzmObjPostRecord_s *pRecord);
// Whether a thread of this process has the id (the calling thread always does).
bool OzmObjPost_IsThread(int64_t nThreadID);
// The receiving side of a message (uLength bytes, a trailing NUL allowed), on the target thread: every
// post of the parcel, in order. False (logged) when the record is refused or its parcel is not in flight,
// and false when a post could not be received (its objects are deleted then).
bool OzmObjPost_TakeMessage(const uint8_t *pPayload, uint32_t uLength);
// Whether data starts with the marker of a local object record.
bool OzmPostedObjs_IsPostedObjs(const void *pData, uint32_t uLength);

// Adopts the objects of a record in the calling thread; false (nothing adopted) when the target object
// is not found. The caller still owns the record and the objects that were not adopted.
bool OzmPostedObjs_Receive(OzmObjPostRecord_s *pRecord);
// Deletes the objects a record still carries (a post that was not received) and the record.
void OzmObjPost_FreeRecord(OzmObjPostRecord_s *pRecord);
// The same, leaving the record itself to its owner.
void OzmObjPost_FreeRecordContents(OzmObjPostRecord_s *pRecord);

// Posts whose messages were dropped before they were received: their objects are deleted on the calling
// thread (which needs an object table). Cheap when there are none.
void OzmObjPost_FreeOrphans();
int32_t OzmObjPost_GetInFlightCount(); // posts parked, orphans included

// Resolves an id of a posted object that is taken in the receiving thread: raises "ResolveIDConflict" on
// the target object (and its ancestors) and follows the method it ends with.
class PostLocalOzmObjIDCollisionHandler_c : public OzmObjIDCollisionHandler_c
{
public:
  explicit PostLocalOzmObjIDCollisionHandler_c(OzmObj_c *pTarget) : m_pTarget(pTarget) {}
  int64_t Resolve(OzmObj_c *pObj, int64_t nCollidingID) override;
  bool IsDiscarded(int64_t nID) const override;
  const OzmGrowingList_tc<int64_t> &GetLeftovers() const { return m_loLeftovers; }

private:
  OzmObj_c *m_pTarget;
  OzmGrowingList_tc<int64_t> m_loLeftovers{"PostLocalOzmObjIDCollisionHandler_c"};
};
