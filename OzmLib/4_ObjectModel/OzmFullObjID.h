#pragma once
// The name of an object across threads: the object space (thread) id followed by the object id. -1 in
// either half means none; a thread id of -1 also stands for the calling thread. Registered as the value
// type "OzmFullObjID", so the layout is fixed.

#include <cstdint>

class OzmObj_c;

struct OzmFullObjID_g
{
  int64_t nThreadID = -1;
  int64_t nObjID = -1;

  OzmFullObjID_g() = default;
  OzmFullObjID_g(int64_t nThread, int64_t nObject) : nThreadID(nThread), nObjID(nObject) {}

  void InitFromIDs(int64_t nThread, int64_t nObject) { Set(nThread, nObject); }
  void Set(int64_t nThread, int64_t nObject)
  {
    nThreadID = nThread;
    nObjID = nObject;
  }
  void InitLocal(int64_t nObject) { Set(-1, nObject); }
  // (calling thread, the object's id), or (-1, -1) for null.
  void InitFromObj(const OzmObj_c *pObj) { SetFromObj(pObj); }
  void SetFromObj(const OzmObj_c *pObj);
  void InitFromPtr(const OzmFullObjID_g *pOther) { AssignFromPtr(pOther); }
  void AssignFromPtr(const OzmFullObjID_g *pOther)
  {
    if (pOther)
      *this = *pOther;
    else
      Clear();
  }
  void Clear() { Set(-1, -1); }
  bool IsNull() const { return nObjID == -1; }
  void ResolveLocalThread(); // a thread id of -1 becomes the calling thread's
  // Equal object ids and, with isCompareThreads, equal threads once -1 is resolved on both sides.
  bool IsEqual(const OzmFullObjID_g &rOther, bool isCompareThreads) const;
  uint64_t Hash() const;
  // The object in the calling thread's table when the thread half is -1 or the calling thread.
  OzmObj_c *GetLocalObj() const;
  // The object half equals the object's id and the thread half is -1.
  bool IsObj(const OzmObj_c *pObj) const;
};
static_assert(sizeof(OzmFullObjID_g) == 16);

// The full-id step (ids 135 and 136), after the time step: "OzmFullObjIDBase", "OzmFullObjID" with its copy
// handler and its components "oThread" (OzmThreadRef) and "oObj" (OzmObjRef). The reverse unregisters
// "OzmFullObjID", then "OzmFullObjIDBase".
void OzmFullObjID_RegisterTypes();
void OzmFullObjID_UnregisterTypes();
uint16_t OzmFullObjID_GetTypeID(); // 0 while not registered

// Object halves equal and the threads the same (OzmObj_IsSameThread).
bool operator==(const OzmFullObjID_g &rA, const OzmFullObjID_g &rB);
inline bool operator!=(const OzmFullObjID_g &rA, const OzmFullObjID_g &rB)
{
  return !(rA == rB);
}
