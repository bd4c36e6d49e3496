#include "4_ObjectModel/OzmMessageBox.h"

#include "2_Misc/OzmDebug.h"
#include "2_OzmVFS/OzmVFSThread.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"

static const char *const c_szSource = "4_ObjectModel\\OzmMessageBox";

namespace {

// Trivially destructible, so the clean-ups may read it however late they run on the thread.
thread_local OzmMessageBoxManager_c *t_pManager = nullptr;
thread_local OzmMessageBox_c *t_pSuspendBox = nullptr;

void DeleteManager(void *)
{
  OzmMessageBoxManager_c *pManager = t_pManager;
  t_pManager = nullptr;
  t_pSuspendBox = nullptr;
  delete pManager;
}

// Threads that are not engine threads run no clean-ups: their manager goes with the thread's storage.
struct ManagerGuard_s
{
  ~ManagerGuard_s() { DeleteManager(nullptr); }
};
thread_local ManagerGuard_s t_oGuard;

void Deliver(Ozm::KavraLib::IOzmObj *pItem)
{
  if (OzmEC_c *pContext = dynamic_cast<OzmEC_c *>(static_cast<OzmObj_c *>(pItem)))
    OzmEC_c::Retrigger(pContext, 1);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// OzmMessageBox_c

OzmMessageBox_c::OzmMessageBox_c(const char *const *pTypeNames)
{
  if (!pTypeNames) return;
  bool isAnyName = false;
  for (const char *const *p = pTypeNames; *p; ++p) {
    isAnyName = true;
    if (const uint16_t uType = OzmObj_FindRegisteredTypeID(*p)) m_lcAcceptedTypes.Append(uType);
  }
  // A box meant for types that are not registered must not turn into one that takes everything.
  m_isAcceptNone = isAnyName && m_lcAcceptedTypes.GetCount() == 0;
}

OzmMessageBox_c::~OzmMessageBox_c()
{
  // Taken out first: releasing may run handlers that come back to this box.
  while (const int32_t nCount = m_lcItems.GetCount()) {
    Ozm::KavraLib::IOzmObj *pItem = m_lcItems[nCount - 1];
    m_lcItems.RemoveAt(nCount - 1);
    pItem->Release();
  }
}

bool OzmMessageBox_c::Accepts(uint16_t uTypeID) const
{
  if (m_isAcceptNone) return false;
  const int32_t nCount = m_lcAcceptedTypes.GetCount();
  if (nCount == 0) return true;
  for (int32_t i = 0; i < nCount; ++i)
    if (OzmObjType_IsKindOf(uTypeID, m_lcAcceptedTypes[i])) return true;
  return false;
}

bool OzmMessageBox_c::Post(Ozm::KavraLib::IOzmObj *pObj)
{
  if (!pObj || !Accepts(static_cast<OzmObj_c *>(pObj)->GetOzmObjType())) return false;
  pObj->AddRef();
  m_lcItems.Append(pObj);
  return true;
}

void OzmMessageBox_c::Remove(Ozm::KavraLib::IOzmObj *pObj)
{
  for (int32_t i = 0; i < m_lcItems.GetCount(); ++i)
    if (m_lcItems[i] == pObj) {
      m_lcItems.RemoveAt(i);
      pObj->Release();
      return;
    }
}

void OzmMessageBox_c::Flush()
{
  // Each round takes what the box holds: handlers may post more (delivered in the next round), remove or
  // filter, without disturbing the items in flight.
  while (m_lcItems.GetCount()) {
    OzmGrowingList_tc<Ozm::KavraLib::IOzmObj *, int32_t, 16> lcRound("OzmMessageBox_c::Flush");
    lcRound.AppendList(&m_lcItems);
    m_lcItems.RemoveAll();
    for (int32_t i = 0; i < lcRound.GetCount(); ++i) {
      Deliver(lcRound[i]);
      lcRound[i]->Release();
    }
  }
}

int32_t OzmMessageBox_c::Release()
{
  if (m_nRefCount <= 1) {
    m_nRefCount = 0;
    OzmMessageBox_GetManager()->DestroyMessageBox(this);
    return 0;
  }
  return --m_nRefCount;
}

void OzmMessageBox_c::Filter(FilterFn_t pPredicate, void *pUser)
{
  OzmGrowingList_tc<Ozm::KavraLib::IOzmObj *, int32_t, 16> lcDropped("OzmMessageBox_c::Filter");
  int32_t nKept = 0;
  for (int32_t i = 0; i < m_lcItems.GetCount(); ++i) {
    Ozm::KavraLib::IOzmObj *pItem = m_lcItems[i];
    if (pPredicate(pItem, pUser))
      m_lcItems[nKept++] = pItem;
    else
      lcDropped.Append(pItem);
  }
  m_lcItems.RemoveRange(nKept, m_lcItems.GetCount() - nKept);
  for (int32_t i = 0; i < lcDropped.GetCount(); ++i)
    lcDropped[i]->Release();
}

void OzmMessageBox_c::AddAcceptedType(const char *szTypeName)
{
  m_lcAcceptedTypes.Append(OzmObjType_FindIDByName(szTypeName, 0));
  m_isAcceptNone = false;
}

// ---------------------------------------------------------------------------------------------------
// OzmMessageBoxManager_c

OzmMessageBoxManager_c::~OzmMessageBoxManager_c()
{
  while (const int32_t nCount = m_lcBoxes.GetCount()) {
    OzmMessageBox_c *pBox = m_lcBoxes[nCount - 1];
    m_lcBoxes.RemoveAt(nCount - 1);
    delete pBox;
  }
}

void OzmMessageBoxManager_c::Dispatch(Ozm::KavraLib::IOzmObj *pObj)
{
  if (!pObj) return;
  for (int32_t i = m_lcBoxes.GetCount(); i-- > 0;)
    if (m_lcBoxes[i]->Post(pObj)) return;
  Deliver(pObj);
}

Ozm::KavraLib::IMessageBox *OzmMessageBoxManager_c::CreateMessageBox(const char *const *pTypeNames)
{
  OzmMessageBox_c *pBox = new OzmMessageBox_c(pTypeNames);
  m_lcBoxes.Append(pBox);
  return pBox;
}

Ozm::KavraLib::IMessageBox *OzmMessageBoxManager_c::CreateMessageBoxForType(const char *szTypeName)
{
  const char *const aNames[] = {szTypeName, nullptr};
  return CreateMessageBox(aNames);
}

void OzmMessageBoxManager_c::DestroyMessageBox(Ozm::KavraLib::IMessageBox *pBox)
{
  for (int32_t i = 0; i < m_lcBoxes.GetCount(); ++i)
    if (m_lcBoxes[i] == pBox) {
      m_lcBoxes.RemoveAt(i);
      if (pBox == t_pSuspendBox) t_pSuspendBox = nullptr;
      delete static_cast<OzmMessageBox_c *>(pBox);
      return;
    }
}

OzmMessageBoxManager_c *OzmMessageBox_GetManager()
{
  OzmMessageBoxManager_c *pManager = t_pManager;
  if (pManager) [[likely]]
    return pManager;
  pManager = new OzmMessageBoxManager_c;
  t_pManager = pManager;
  (void)&t_oGuard; // makes the guard of this thread
  OzmVFSThread_PushCleanup(nullptr, &DeleteManager);
  return pManager;
}

// ---------------------------------------------------------------------------------------------------
// OzmMessageBoxScope

OzmMessageBoxScope::OzmMessageBoxScope(int32_t isDeliver, const char *szTypeName,
                                       const char *szSecondTypeName)
    : m_isDeliver(isDeliver)
{
  OzmMessageBoxManager_c *pManager = OzmMessageBox_GetManager();
  if (szTypeName) m_pBox = static_cast<OzmMessageBox_c *>(pManager->CreateMessageBoxForType(szTypeName));
  if (szSecondTypeName) {
    if (m_pBox) {
      // The second type widens the box only when it is registered, as the first did.
      if (OzmObj_FindRegisteredTypeID(szSecondTypeName)) m_pBox->AddAcceptedType(szSecondTypeName);
    } else
      m_pBox = static_cast<OzmMessageBox_c *>(pManager->CreateMessageBoxForType(szSecondTypeName));
  }
}

OzmMessageBoxScope::~OzmMessageBoxScope()
{
  if (!m_pBox) return;
  if (m_isDeliver == 1) m_pBox->Flush();
  OzmMessageBox_GetManager()->DestroyMessageBox(m_pBox);
  m_pBox = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Suspension of sub-object change delivery

void OzmMessageBox_SuspendSubObjChanged(int32_t nDelta)
{
  const int32_t nBefore = OzmObj_GetSubObjChangedSuspension();
  OzmObj_SuspendSubObjChanged(nDelta);
  const int32_t nAfter = OzmObj_GetSubObjChangedSuspension();
  if (nBefore < 1 && nAfter >= 1 && !t_pSuspendBox)
    t_pSuspendBox = static_cast<OzmMessageBox_c *>(
        OzmMessageBox_GetManager()->CreateMessageBoxForType("OzmECSubObjChanged"));
  else if (nBefore >= 1 && nAfter < 1 && t_pSuspendBox) {
    OzmMessageBox_c *pBox = t_pSuspendBox;
    pBox->Flush();
    t_pSuspendBox = nullptr;
    OzmMessageBox_GetManager()->DestroyMessageBox(pBox);
  }
}
