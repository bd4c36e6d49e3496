#pragma once
// The per-thread object table. Every engine thread that runs objects owns one: the objects of the
// thread are found by id only through it (OzmObj_GetOzmObjByID), it lists every factory-made object of
// the thread, and keeps lists of the objects of one exact type, or of one type with its derived types,
// built when first asked for. Only its own thread touches it, so nothing here takes a lock; the table
// is reached through a thread-local pointer.
//
// The id hash chains objects through OzmObj_c::pNextInThreadTable. It starts with 262144 buckets and
// doubles whenever an insertion finds as many entries as buckets; it never shrinks.

#include <cstdint>

class OzmObj_c;
class OzmSubObjType_c;

// A growable array of object pointers in no meaningful order (removal swaps with the last entry).
class OzmObjListSpecificType_c
{
public:
  OzmObjListSpecificType_c() = default;
  ~OzmObjListSpecificType_c();
  OzmObjListSpecificType_c(const OzmObjListSpecificType_c &) = delete;
  OzmObjListSpecificType_c &operator=(const OzmObjListSpecificType_c &) = delete;

  // Grows to 32, then to (capacity + 1) x 125 / 100 entries.
  void AddOzmObj(OzmObj_c *pObj);
  // Swap-removes the object; fatal when it is not in the list.
  void RemoveOzmObj(OzmObj_c *pObj);
  uint32_t GetCount() const { return m_uCount; }
  uint32_t GetCapacity() const { return m_uCapacity; }
  OzmObj_c *GetAt(uint32_t uIndex) const { return m_ppItems[uIndex]; } // caller keeps uIndex < count
  OzmObj_c **GetItems() const { return m_ppItems; }
  void RemoveLast() { --m_uCount; }

private:
  uint32_t m_uCapacity = 0;
  uint32_t m_uCount = 0;
  OzmObj_c **m_ppItems = nullptr;
};

// Thread start and stop. Creating a second table on a thread is fatal. Destroying deletes every object
// still listed (through the deletion of its topmost ancestor), frees the thread's reusable event
// contexts, then the table.
void OzmObjList_CreateThreadTable(int64_t nThreadID);
void OzmObjList_DestroyThreadTable();

// Look-ups on the calling thread's table.
OzmObj_c *OzmObj_GetOzmObjByID(int64_t nObjID); // null for ids <= 0 and on threads without a table
int64_t OzmObj_GetCurrentThreadID();            // 0 without a table
bool OzmObj_HasObjTable();
bool OzmObj_IsLocalThreadID(int64_t nThreadID);
int32_t OzmObj_IsSameThread(int64_t nThreadA, int64_t nThreadB);
int64_t OzmObj_GetMainThreadID(); // -1 until the main object space is set up
void OzmObj_SetMainThreadID(int64_t nThreadID);
int32_t OzmObj_IsInMainThread();
int32_t OzmObj_GetThreadObjCount();
OzmObj_c *OzmObj_GetThreadObj(int32_t nIndex); // the caller keeps the index below the count
int32_t OzmObj_GetObjCountOfExactType(uint16_t uTypeID);
OzmObj_c *OzmObj_GetObjOfExactType(uint16_t uTypeID, int32_t nIndex);
int32_t OzmObj_GetObjCountOfKind(uint16_t uTypeID);
OzmObj_c *OzmObj_GetObjOfKind(uint16_t uTypeID, int32_t nIndex);
OzmObj_c *OzmObj_GetFirstObjOfKind(uint16_t uTypeID);

// Maintenance, called by the object code. Without a table on the calling thread they do nothing.
void OzmObjList_InsertID(OzmObj_c *pObj);
void OzmObjList_RemoveID(OzmObj_c *pObj); // an object that is not in the hash is left alone
void OzmObjList_AddObj(OzmObj_c *pObj);
void OzmObjList_RemoveObj(OzmObj_c *pObj);

// The calling thread's count of removals from its id hash (a deleted object, a changed id). Code that
// holds an object pointer across handler calls looks the object up again only when the count changed.
// The address stays valid for the life of the thread.
const uint64_t *OzmObjList_GetRemovalCounter();

// Id hash figures of the calling thread's table (0 without one).
uint32_t OzmObjList_GetIDHashBucketCount();
uint32_t OzmObjList_GetIDHashEntryCount();

// The object of the calling thread whose registered size covers the address (searched from the newest
// list entry), and the offset of the address in it; fatal "SubObj owner not found!" when none does.
OzmObj_c *OzmObjList_FindOwnerOfAddress(const void *pAddress, int64_t *pOffset);
// The owner, offset and member of an address; inside a compound member the member of the compound,
// with the compound's address, type id and descriptor. The last four outputs may be null.
void OzmObjList_FindOzmSubObjOwner(const void *pAddress, uint16_t uExpectedMemberType, OzmObj_c **ppOwner,
                                   int64_t *pOffset, const OzmSubObjType_c **ppSubObj, void **ppCompound,
                                   uint16_t *pCompoundType, const OzmSubObjType_c **ppCompoundSubObj);
