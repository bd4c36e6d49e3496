#pragma once
// Message boxes hold event contexts back instead of letting them be delivered at once. An operation that
// would otherwise produce a storm of notifications, or notifications about half-built state (reading an
// object file, detaching objects to post them, adopting posted objects, a suspension of sub-object
// change delivery), opens a box for the context types it wants to hold back. Producers hand every such
// notification to the calling thread's manager (Dispatch): the newest box that accepts it keeps it, and
// when no box does, it is delivered at once. At its end the operation either delivers what the box
// collected, in arrival order, or discards it.
//
// Every thread has its own manager, made on first use and deleted when the thread ends; the manager and
// its boxes belong to that thread and take no locks.

#include <cstdint>

#include "3_Collections/OzmGrowingList.h"

namespace Ozm::KavraLib {

class IOzmObj;

// The message-box interfaces handed to the proxy library. Their operations are called by position: the
// order below is part of the binary contract (the box's destructor comes last).
class IMessageBox
{
public:
  typedef bool (*FilterFn_t)(IOzmObj *pItem, void *pUser);

  // Takes a reference on an accepted object and appends it; false for null or a type it does not accept.
  virtual bool Post(IOzmObj *pObj) = 0;
  virtual int32_t GetCount() const = 0;
  virtual IOzmObj *GetItem(int32_t nIndex) const = 0; // the caller keeps the index below the count
  virtual void Remove(IOzmObj *pObj) = 0;             // released undelivered; nothing when absent
  virtual void Flush() = 0;                           // delivers every item in arrival order
  virtual int32_t AddRef() = 0;
  virtual int32_t Release() = 0; // the last release destroys the box through the thread's manager
  virtual int32_t GetRefCount() const = 0;
  // Keeps the items the predicate answers true for, in order; releases the others undelivered.
  virtual void Filter(FilterFn_t pPredicate, void *pUser) = 0;
  virtual ~IMessageBox() = default; // releases the items undelivered
};

class IMessageBoxManager
{
public:
  virtual ~IMessageBoxManager() = default;
  // The newest box that takes the object keeps it; when none does, it is delivered at once.
  virtual void Dispatch(IOzmObj *pObj) = 0;
  virtual IMessageBox *CreateMessageBox(const char *const *pTypeNames) = 0; // null-terminated, may be null
  virtual IMessageBox *CreateMessageBoxForType(const char *szTypeName) = 0;
  virtual void DestroyMessageBox(IMessageBox *pBox) = 0; // nothing for a box of another manager
};

} // namespace Ozm::KavraLib

class OzmMessageBox_c : public Ozm::KavraLib::IMessageBox
{
public:
  // Registered names are accepted (with their derived types); unknown names are skipped. No names at all
  // accepts every object; names of which none is registered accept nothing.
  explicit OzmMessageBox_c(const char *const *pTypeNames);
  ~OzmMessageBox_c() override;
  OzmMessageBox_c(const OzmMessageBox_c &) = delete;
  OzmMessageBox_c &operator=(const OzmMessageBox_c &) = delete;

  bool Post(Ozm::KavraLib::IOzmObj *pObj) override;
  int32_t GetCount() const override { return m_lcItems.GetCount(); }
  Ozm::KavraLib::IOzmObj *GetItem(int32_t nIndex) const override { return m_lcItems[nIndex]; }
  void Remove(Ozm::KavraLib::IOzmObj *pObj) override;
  void Flush() override;
  int32_t AddRef() override { return ++m_nRefCount; }
  int32_t Release() override;
  int32_t GetRefCount() const override { return m_nRefCount; }
  void Filter(FilterFn_t pPredicate, void *pUser) override;

  // Fatal for a name that is not registered.
  virtual void AddAcceptedType(const char *szTypeName);

  bool Accepts(uint16_t uTypeID) const;

private:
  OzmGrowingList_tc<uint16_t, int32_t, 4> m_lcAcceptedTypes{"OzmMessageBox_c accepted types"};
  OzmGrowingList_tc<Ozm::KavraLib::IOzmObj *> m_lcItems{"OzmMessageBox_c items"};
  int32_t m_nRefCount = 1;
  bool m_isAcceptNone = false; // names were given, none of them registered
};

class OzmMessageBoxManager_c : public Ozm::KavraLib::IMessageBoxManager
{
public:
  OzmMessageBoxManager_c() = default;
  // Boxes still open are destroyed with their items undelivered.
  ~OzmMessageBoxManager_c() override;
  OzmMessageBoxManager_c(const OzmMessageBoxManager_c &) = delete;
  OzmMessageBoxManager_c &operator=(const OzmMessageBoxManager_c &) = delete;

  void Dispatch(Ozm::KavraLib::IOzmObj *pObj) override;
  Ozm::KavraLib::IMessageBox *CreateMessageBox(const char *const *pTypeNames) override;
  Ozm::KavraLib::IMessageBox *CreateMessageBoxForType(const char *szTypeName) override;
  void DestroyMessageBox(Ozm::KavraLib::IMessageBox *pBox) override;

  int32_t GetBoxCount() const { return m_lcBoxes.GetCount(); }

private:
  OzmGrowingList_tc<OzmMessageBox_c *> m_lcBoxes{"OzmMessageBoxManager_c boxes"};
};

// The calling thread's manager, made on first use.
OzmMessageBoxManager_c *OzmMessageBox_GetManager();

// Holds back the contexts of one or two types while it lives; at its end delivers them (isDeliver) or
// discards them. Runs on the thread that made it.
class OzmMessageBoxScope
{
public:
  OzmMessageBoxScope(int32_t isDeliver, const char *szTypeName, const char *szSecondTypeName = nullptr);
  ~OzmMessageBoxScope();
  OzmMessageBoxScope(const OzmMessageBoxScope &) = delete;
  OzmMessageBoxScope &operator=(const OzmMessageBoxScope &) = delete;
  OzmMessageBox_c *GetBox() const { return m_pBox; }

private:
  int32_t m_isDeliver;
  OzmMessageBox_c *m_pBox = nullptr;
};

// Suspension of sub-object change delivery in the calling thread: the nesting count of
// OzmObj_SuspendSubObjChanged, with a box that holds the "OzmECSubObjChanged" contexts while the count is
// 1 or more and delivers them when it drops below 1.
void OzmMessageBox_SuspendSubObjChanged(int32_t nDelta);
