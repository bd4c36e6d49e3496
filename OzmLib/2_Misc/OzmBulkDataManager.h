#pragma once
// Six state lists of large cached data items (volume cache blocks, GPU copies of property data)
// with byte and item totals per state. Owners pin items while they use them, let them age by a
// stamp and cut a state down to a limit by asking the items' users to give them up. The manager
// decides only list membership and order; what a state means belongs to the owners.
//
// No operation locks: the owners hold oMutex (or their own lock) around every call, including the
// users' releases that the trimming calls make.

#include <cstdint>

#include "2_OzmVFS/OzmMutex.h"

class OzmBulkDataItem_c;

// Holder of an item. ReleaseItem gives the item up and must take it out of its state (usually by
// OzmBulkDataManager_c::Evict).
class OzmBulkDataUser_c
{
public:
  virtual void ReleaseItem(OzmBulkDataItem_c *pItem) = 0;

protected:
  ~OzmBulkDataUser_c() = default;
};

struct OzmBulkDataUserNode_s
{
  OzmBulkDataUserNode_s *pNext;
  OzmBulkDataUser_c *pUser;
};

class OzmBulkDataItem_c
{
public:
  virtual ~OzmBulkDataItem_c() = default;
  virtual bool CanDowngrade() { return false; }

  OzmBulkDataItem_c *pPrev = nullptr; // neighbours in the state list
  OzmBulkDataItem_c *pNext = nullptr;
  int64_t nSize = 0;  // bytes
  int32_t eState = 0; // 0 to 5; kept after Evict
  int32_t nPinCount = 0;
  int32_t nKeep = 0;   // non-zero: leaving the pinned state or ageing goes to 3 or 4
  uint32_t uStamp = 0; // orders states 1 and 2
  OzmBulkDataUserNode_s *pUsers = nullptr;
  bool isListed = false; // between AddToList and Evict
};

class OzmBulkDataManager_c
{
public:
  static constexpr int kStateCount = 6;
  static constexpr int kStatePinned = 5;

  OzmBulkDataManager_c();
  OzmBulkDataManager_c(const OzmBulkDataManager_c &) = delete;
  OzmBulkDataManager_c &operator=(const OzmBulkDataManager_c &) = delete;

  // Appends a new item to state 0 and gives it the current stamp.
  void AddToList(OzmBulkDataItem_c *pItem);
  // States 0 and 5 append, 3 and 4 insert at the front, 1 and 2 keep stamp order (ties: oldest
  // first).
  void Move(OzmBulkDataItem_c *pItem, int eState);
  // Takes the item out of its list; a pinned item is a fatal error. Evicting an item that is out
  // already does nothing, so that several users of one item may each evict it.
  void Evict(OzmBulkDataItem_c *pItem);
  void Pin(OzmBulkDataItem_c *pItem);
  void Unpin(OzmBulkDataItem_c *pItem);      // the last unpin places the item
  void UpdateList(OzmBulkDataItem_c *pItem); // places an unpinned item
  // A new stamp ages states 2 and 1: their unpinned items not newer than the stamp go to 0, 3 or 4.
  void SetStamp(uint32_t uStamp);
  // Trims state nCategory (0 to 4): with both limits non-zero to nByteLimit bytes (when not
  // negative) and then to nCountLimit items (when not negative); with either zero to no items.
  void LimitSize(int nCategory, int64_t nByteLimit, int64_t nCountLimit);
  // Trims state nCategory (0 to 4) to nByteLimit bytes, first downgrading items that can be.
  void LimitSizeWithDowngrade(int nCategory, int64_t nByteLimit);

  uint32_t GetStamp() const { return m_uStamp; }
  int64_t GetByteTotal(int eState) const { return m_aBytes[eState]; }
  int64_t GetItemCount(int eState) const { return m_aCounts[eState]; }
  OzmBulkDataItem_c *GetFirst(int eState) const { return m_aLists[eState].pFirst; }
  OzmBulkDataItem_c *GetLast(int eState) const { return m_aLists[eState].pLast; }

  OzmMutex oMutex; // "OzmBulkDataManager_c"; taken by the owners, never by the manager

private:
  struct List_s
  {
    OzmBulkDataItem_c *pLast;
    OzmBulkDataItem_c *pFirst;
  };

  void Link(OzmBulkDataItem_c *pItem, int eState);
  void Unlink(OzmBulkDataItem_c *pItem);
  void Place(OzmBulkDataItem_c *pItem);
  void Age(int eState);
  bool ReleaseFirst(int eState);
  bool TrimBytes(int eState, int64_t nByteLimit);
  bool TrimCount(int eState, int64_t nCountLimit);

  uint32_t m_uStamp = 0;
  List_s m_aLists[kStateCount] = {};
  int64_t m_aBytes[kStateCount] = {};
  int64_t m_aCounts[kStateCount] = {};
};
