#include "4_ObjectModel/OzmStrongObjRef.h"

#include <cstddef>

#include "2_Misc/OzmDebug.h"
#include "2_OzmVFS/OzmVFSMessageThread.h"
#include "4_ObjectModel/OzmECEditMode.h"
#include "4_ObjectModel/OzmECGetOzmSubObjInterface.h"
#include "4_ObjectModel/OzmECObjModel.h"
#include "4_ObjectModel/OzmECStrongObjRefList.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmMessageBox.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjCategory.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmObjTypeTable.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "4_ObjectModel/OzmSubObjTypeContext.h"

// Member offsets of engine classes: single inheritance without virtual bases, laid out predictably.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

// Keeps the memory of the owner (and so of its containers) while handlers run that may delete it.
class OwnerHold_c
{
public:
  explicit OwnerHold_c(OzmObj_c *pOwner)
      : m_pOwner(pOwner), m_isWasDeleting(pOwner && (pOwner->uFlags & OZMOBJ_DELETING))
  {
    if (m_pOwner) OzmObj_Hold(m_pOwner);
  }
  ~OwnerHold_c()
  {
    if (m_pOwner) OzmObj_Unhold(m_pOwner);
  }
  OwnerHold_c(const OwnerHold_c &) = delete;
  OwnerHold_c &operator=(const OwnerHold_c &) = delete;
  // Deleted by a handler since the hold began.
  bool IsOwnerDeleted() const { return m_pOwner && (m_pOwner->uFlags & OZMOBJ_DELETING) && !m_isWasDeleting; }

private:
  OzmObj_c *m_pOwner;
  bool m_isWasDeleting;
};

// The objects of a container at one moment, each kept in memory while handlers run on them; an object
// that a handler deleted meanwhile is passed over.
class HeldSnapshot_c
{
public:
  explicit HeldSnapshot_c(const OzmStrongObjRefContainer_c *pContainer)
  {
    for (int32_t i = 0; i < pContainer->GetNumObjs(); ++i) {
      OzmObj_c *pObj = pContainer->GetObjAt(i);
      OzmObj_Hold(pObj);
      m_lcObjs.Append(pObj);
      m_lcWasDeleting.Append((pObj->uFlags & OZMOBJ_DELETING) ? 1 : 0);
    }
  }
  ~HeldSnapshot_c()
  {
    for (int32_t i = 0; i < m_lcObjs.GetCount(); ++i)
      OzmObj_Unhold(m_lcObjs[i]);
  }
  HeldSnapshot_c(const HeldSnapshot_c &) = delete;
  HeldSnapshot_c &operator=(const HeldSnapshot_c &) = delete;
  int32_t GetCount() const { return m_lcObjs.GetCount(); }
  OzmObj_c *Get(int32_t i) const // null once a handler deleted it
  {
    OzmObj_c *pObj = m_lcObjs[i];
    return (pObj->uFlags & OZMOBJ_DELETING) && !m_lcWasDeleting[i] ? nullptr : pObj;
  }

private:
  OzmGrowingList_tc<OzmObj_c *, int32_t, 8> m_lcObjs{"HeldSnapshot_c"};
  OzmGrowingList_tc<uint8_t, int32_t, 8> m_lcWasDeleting{"HeldSnapshot_c deleting"};
};

void DoNothing(void *, uint16_t, OzmEC_c *) {}

OzmStrongObjRefContainer_c *AsContainer(void *pValue)
{
  return static_cast<OzmStrongObjRefContainer_c *>(pValue);
}

void OnKindEndCreate(void *pValue, uint16_t, OzmEC_c *)
{
  AsContainer(pValue)->ReleaseAll();
}

void OnKindValidate(void *pValue, uint16_t, OzmEC_c *)
{
  if (OzmObj_c *pHeld = AsContainer(pValue)->GetFirst()) pHeld->OnBeforeStructureAccess();
}

// The container's own bytes (its table of operations, its links) say nothing about the value.
void OnKindCompare(void *pValue, uint16_t, OzmEC_c *pContext)
{
  auto *pCompare = static_cast<OzmECCompareSubObj_c *>(pContext);
  if (!pCompare) return;
  pCompare->nResult = 0;
  const auto *pOther = static_cast<const OzmStrongObjRefContainer_c *>(pCompare->pOther);
  if (pOther && pOther->GetFirst() != AsContainer(pValue)->GetFirst()) pCompare->nResult = 1;
}

void OnListEvaluateSubObjIndex(void *, uint16_t, OzmEC_c *pContext)
{
  auto *pEvaluate = static_cast<OzmECEvaluateSubObjIndex_c *>(pContext);
  if (!pEvaluate) return;
  pEvaluate->pResult = nullptr;
  pEvaluate->uResultType = OzmStrongObjRef_GetTypeID();
}

void OnListGetInterface(void *pValue, uint16_t, OzmEC_c *pContext)
{
  if (pContext)
    static_cast<OzmECGetOzmSubObjInterface_c *>(pContext)->pInterface =
        static_cast<Ozm::KavraLib::IOzmObjList *>(AsContainer(pValue));
}

void OnGetListItemObjType(void *, uint16_t, OzmEC_c *pContext)
{
  if (pContext) static_cast<OzmECGetListItemObjType_c *>(pContext)->uResult = OzmStrongObjRef_GetTypeID();
}

} // namespace

void OzmStrongObjRef_AddRef(OzmObj_c *pObj)
{
  pObj->AddRef();
}

void OzmStrongObjRef_Release(OzmObj_c *pObj)
{
  pObj->Release();
}

// ---------------------------------------------------------------------------------------------------
// OzmStrongObjRefContainer_c: the interface

Ozm::KavraLib::IOzmObj *OzmStrongObjRefContainer_c::GetObj(int32_t nIndex) const
{
  return GetObjAt(nIndex);
}

Ozm::KavraLib::IOzmObj *OzmStrongObjRefContainer_c::GetOwner() const
{
  return m_pOwner;
}

void OzmStrongObjRefContainer_c::InsertObj(int32_t nIndex, Ozm::KavraLib::IOzmObj *pObj)
{
  if (!pObj) return;
  OzmObjModel_MarkSceneChanged();
  OzmObj_ChangeParent(static_cast<OzmObj_c *>(pObj), m_pOwner, false, 1, this, nIndex);
}

void OzmStrongObjRefContainer_c::DeleteObjAt(int32_t nIndex)
{
  OzmObj_c *pObj = GetAt(nIndex);
  if (!pObj) return;
  OzmObjModel_MarkSceneChanged();
  DeleteObj(pObj);
}

int32_t OzmStrongObjRefContainer_c::IndexOf(const Ozm::KavraLib::IOzmObj *pObj) const
{
  const OzmObj_c *p = static_cast<const OzmObj_c *>(pObj);
  return p && p->pContainer == this ? p->nContainerIndex : -1;
}

void OzmStrongObjRefContainer_c::DeleteObj(Ozm::KavraLib::IOzmObj *pObj)
{
  if (!pObj) return;
  OzmObjModel_MarkSceneChanged();
  pObj->Delete();
}

// The type of the objects the container takes: its member's required type, else the object base.
const Ozm::KavraLib::IObjectTypeDescriptor *OzmStrongObjRefContainer_c::ObjectType() const
{
  const OzmSubObjType_c *pDescriptor = GetDescriptor();
  const auto *pObjRef =
      pDescriptor ? dynamic_cast<const OzmSubObjTypeContextObjRef_c *>(pDescriptor->GetTypeContext())
                  : nullptr;
  if (pObjRef)
    if (const OzmObjType_c *pType = OzmObjType_GetObjType(pObjRef->uRequiredObjType)) return pType;
  return OzmObjType_GetObjType(OzmObj_FindRegisteredTypeID("OzmObj"));
}

// ---------------------------------------------------------------------------------------------------
// Edit mode

void OzmStrongObjRefContainer_c::EnterEditMode()
{
  OwnerHold_c oOwner(m_pOwner);
  ++m_nEditModeCounter;
  {
    const HeldSnapshot_c oObjs(this);
    for (int32_t i = 0; i < oObjs.GetCount(); ++i)
      if (OzmObj_c *pObj = oObjs.Get(i)) pObj->EnterEditMode();
  }
  if (m_nEditModeCounter == 1 && m_pOwner && !oOwner.IsOwnerDeleted()) {
    OzmReusableEC_tc<OzmECEnteringEditMode_c> oContext;
    oContext->SetPropertyDescriptor(GetDescriptor());
    OzmEC_c::TriggerOnTarget(oContext.Get(), m_pOwner, 1);
  }
}

Ozm::KavraLib::IOzmObj *OzmStrongObjRefContainer_c::ExitEditMode()
{
  // An exit without an entry would leave the depth below 0.
  if (m_nEditModeCounter <= 0) return nullptr;
  --m_nEditModeCounter;
  if (GetNumObjs() == 0) return nullptr;
  OwnerHold_c oOwner(m_pOwner);
  const HeldSnapshot_c oObjs(this);
  if (m_nEditModeCounter == 0 && m_pOwner) {
    OzmReusableEC_tc<OzmECExitingEditMode_c> oContext;
    oContext->SetPropertyDescriptor(GetDescriptor());
    for (int32_t i = 0; i < oObjs.GetCount(); ++i)
      if (OzmObj_c *pObj = oObjs.Get(i))
        if (pObj->isChangedDuringEditMode) oContext->AddChangedObject(pObj->oSelf);
    OzmEC_c::TriggerOnTarget(oContext.Get(), m_pOwner, 1);
  }
  // Every answer is an exception context; the last one is handed on, the others released.
  Ozm::KavraLib::IOzmObj *pLast = nullptr;
  for (int32_t i = 0; i < oObjs.GetCount(); ++i)
    if (OzmObj_c *pObj = oObjs.Get(i))
      if (Ozm::KavraLib::IOzmObj *pAnswer = pObj->ExitEditMode()) {
        if (pLast) pLast->Release();
        pLast = pAnswer;
      }
  return pLast;
}

// ---------------------------------------------------------------------------------------------------
// Notifications

// Most owners are not subscribed: the check stays small, the dispatch is out of line.
bool OzmStrongObjRefContainer_c::RaiseListEvent(uint16_t uEventType, uint16_t uContextType, OzmObj_c *pObj)
{
  if (!m_pOwner || !uEventType || !uContextType || OzmVFS_IsShuttingDown() ||
      !m_pOwner->IsSubscribedToEvent(uEventType))
    return true;
  return DispatchListEvent(uContextType, pObj);
}

[[gnu::noinline]] bool OzmStrongObjRefContainer_c::DispatchListEvent(uint16_t uContextType, OzmObj_c *pObj)
{
  if (!OzmObjType_GetObjType(uContextType)) return true;
  const bool isWasDeleting = (pObj->uFlags & OZMOBJ_DELETING) != 0;
  OzmObj_Hold(pObj);
  OzmObj_c *pMade = OzmObj_Create(nullptr, uContextType);
  if (auto *pContext = static_cast<OzmECStrongObjRefList_c *>(pMade)) {
    pContext->AddRef();
    pContext->Set(GetDescriptor(), pObj->oSelf);
    pContext->gCurrentTarget.Set(-1, m_pOwner->oSelf);
    if (pContext->gNonPropagatedTarget.nObjID == -1)
      pContext->gNonPropagatedTarget = pContext->gCurrentTarget;
    OzmMessageBox_GetManager()->Dispatch(pContext);
    pContext->Release();
  }
  const bool isGone = !isWasDeleting && (pObj->uFlags & OZMOBJ_DELETING);
  OzmObj_Unhold(pObj);
  return !isGone;
}

bool OzmStrongObjRefContainer_c::OnObjAdding(OzmObj_c *pObj)
{
  if (m_nEditModeCounter == 0 && !RaiseListEvent(OzmECOzmObjWillBeAdded_c::GetEventType(),
                                                 OzmECOzmObjWillBeAdded_c::GetStaticOzmObjType(), pObj))
    return false;
  pObj->OnAddingToContainer(this, pObj);
  return true;
}

void OzmStrongObjRefContainer_c::OnObjAdded(OzmObj_c *pObj)
{
  if (m_nEditModeCounter == 0 &&
      !RaiseListEvent(OzmECOzmObjAdded_c::GetEventType(), OzmECOzmObjAdded_c::GetStaticOzmObjType(), pObj))
    return;
  pObj->OnAddedToContainer(this, pObj);
}

void OzmStrongObjRefContainer_c::OnObjRemoving(OzmObj_c *pObj)
{
  if (pObj->isBeingRemoved) return;
  pObj->isBeingRemoved = 1;
  if (m_nEditModeCounter == 0 && !RaiseListEvent(OzmECOzmObjWillBeRemoved_c::GetEventType(),
                                                 OzmECOzmObjWillBeRemoved_c::GetStaticOzmObjType(), pObj))
    return;
  pObj->OnRemovingFromContainer(this, pObj);
}

void OzmStrongObjRefContainer_c::OnObjRemoved(OzmObj_c *pObj)
{
  pObj->isBeingRemoved = 0;
  if (m_nEditModeCounter == 0 && !RaiseListEvent(OzmECOzmObjRemoved_c::GetEventType(),
                                                 OzmECOzmObjRemoved_c::GetStaticOzmObjType(), pObj))
    return;
  pObj->OnRemovedFromContainer(this, pObj);
}

void OzmStrongObjRefContainer_c::NotifyRemoval(OzmObj_c *pObj)
{
  if (!pObj || m_nEditModeCounter != 0) return;
  OwnerHold_c oOwner(m_pOwner);
  if (RaiseListEvent(OzmECOzmObjWillBeRemoved_c::GetEventType(),
                     OzmECOzmObjWillBeRemoved_c::GetStaticOzmObjType(), pObj))
    RaiseListEvent(OzmECOzmObjRemoved_c::GetEventType(), OzmECOzmObjRemoved_c::GetStaticOzmObjType(), pObj);
}

void OzmStrongObjRefContainer_c::RemoveObj(OzmObj_c *pObj)
{
  BeginRemoveObj(pObj);
  EndRemoveObj(pObj);
}

// ---------------------------------------------------------------------------------------------------
// Engine side

OzmObj_c *OzmStrongObjRefContainer_c::GetLast() const
{
  const int32_t nCount = GetNumObjs();
  if (nCount <= 0) return nullptr;
  OzmObj_c *pObj = GetObjAt(nCount - 1);
  pObj->OnBeforeStructureAccess();
  return pObj;
}

int32_t OzmStrongObjRefContainer_c::FindObj(const OzmObj_c *pObj) const
{
  for (int32_t i = 0; pObj && i < GetNumObjs(); ++i)
    if (GetObjAt(i) == pObj) return i;
  return -1;
}

int32_t OzmStrongObjRefContainer_c::PositionOf(const OzmObj_c *pObj) const
{
  if (!pObj) return -1;
  const int32_t nIndex = pObj->nContainerIndex;
  if (pObj->pContainer == this && nIndex >= 0 && nIndex < GetNumObjs() && GetObjAt(nIndex) == pObj)
    return nIndex;
  // A back link that went stale (an element stored without one) must not remove another object.
  return FindObj(pObj);
}

const OzmSubObjType_c *OzmStrongObjRefContainer_c::GetDescriptor() const
{
  if (!m_pOwner) return nullptr;
  bool isContainer = false;
  const OzmSubObjType_c *pDescriptor = m_pOwner->GetObjRefContainerDescriptorAt(this, &isContainer);
  return isContainer ? pDescriptor : m_pOwner->GetOzmSubObjTypeFromPtr(this);
}

void OzmStrongObjRefContainer_c::MarkOwnerModified()
{
  const OzmSubObjType_c *pDescriptor = GetDescriptor();
  if (pDescriptor && !(pDescriptor->GetFlags() & OZMSUBOBJ_NOT_MODIFYING)) m_pOwner->SetModified(true);
}

bool OzmStrongObjRefContainer_c::AcceptsType(uint16_t uTypeID, const OzmSubObjType_c *pDescriptor) const
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(uTypeID);
  if (!pType || pType->IsAbstract()) return false;
  // A member without an object-reference context takes any object.
  const auto *pObjRef =
      pDescriptor ? dynamic_cast<const OzmSubObjTypeContextObjRef_c *>(pDescriptor->GetTypeContext())
                  : nullptr;
  if (!pObjRef) return true;
  return pObjRef->isAllowDerived ? OzmObjType_IsKindOf(uTypeID, pObjRef->uRequiredObjType)
                                 : uTypeID == pObjRef->uRequiredObjType;
}

void OzmStrongObjRefContainer_c::ForgetObj(OzmObj_c *pObj)
{
  if (pObj->pContainer != this) return;
  pObj->pContainer = nullptr;
  pObj->nContainerIndex = -1;
  if (pObj->pParent == m_pOwner) pObj->pParent = nullptr;
}

void OzmStrongObjRefContainer_c::DropAllSilently()
{
  while (const int32_t nCount = GetNumObjs()) {
    OzmObj_c *pObj = TakeObj(nCount - 1);
    if (!pObj) continue;
    ForgetObj(pObj);
    pObj->Release();
  }
}

void OzmStrongObjRefContainer_c::ReleaseObjAt(int32_t nIndex)
{
  OzmObj_c *pObj = TakeObj(nIndex);
  if (!pObj) return;
  ForgetObj(pObj);
  pObj->Release();
}

void OzmStrongObjRefContainer_c::DropDestroyedObj(OzmObj_c *pObj)
{
  const int32_t nIndex = PositionOf(pObj);
  if (nIndex >= 0) TakeObj(nIndex);
  ForgetObj(pObj);
}

// ---------------------------------------------------------------------------------------------------
// OzmStrongObjRefList_c

OzmStrongObjRefList_c::OzmStrongObjRefList_c() = default;

OzmStrongObjRefList_c::OzmStrongObjRefList_c(OzmObj_c *pOwner)
{
  SetOwner(pOwner);
}

OzmStrongObjRefList_c::~OzmStrongObjRefList_c()
{
  DropAllSilently();
}

void OzmStrongObjRefList_c::ReleaseAll()
{
  DropAllSilently();
  m_lcItems.Clear();
}

OzmObj_c *OzmStrongObjRefList_c::TakeObj(int32_t nIndex)
{
  OzmObj_c *pObj = m_lcItems[nIndex].Detach();
  m_lcItems.RemoveRange(nIndex, 1);
  for (int32_t i = nIndex; i < m_lcItems.GetCount(); ++i)
    if (OzmObj_c *pItem = m_lcItems[i].Get(); pItem && pItem->pContainer == this) pItem->nContainerIndex = i;
  return pObj;
}

bool OzmStrongObjRefList_c::RenumberItems()
{
  bool isChanged = false;
  for (int32_t i = 0; i < m_lcItems.GetCount(); ++i) {
    OzmObj_c *pItem = m_lcItems[i].Get();
    if (!pItem) continue;
    if (pItem->nContainerIndex != i || pItem->pContainer != this) {
      pItem->nContainerIndex = i;
      pItem->pContainer = this;
      isChanged = true;
    }
  }
  return isChanged;
}

void OzmStrongObjRefList_c::InsertFirst(OzmObj_c *pObj)
{
  if (!pObj) return;
  OwnerHold_c oOwner(m_pOwner);
  if (!OnObjAdding(pObj) || oOwner.IsOwnerDeleted()) return;
  m_lcItems.AddNewFirst()->Set(pObj);
  pObj->nContainerIndex = 0;
  pObj->pContainer = this;
  for (int32_t i = 1; i < m_lcItems.GetCount(); ++i)
    if (OzmObj_c *pItem = m_lcItems[i].Get()) pItem->nContainerIndex = i;
  OnObjAdded(pObj);
}

void OzmStrongObjRefList_c::Append(OzmObj_c *pObj)
{
  if (!pObj) return;
  OwnerHold_c oOwner(m_pOwner);
  if (!OnObjAdding(pObj) || oOwner.IsOwnerDeleted()) return;
  m_lcItems.AddNew()->Set(pObj);
  pObj->pContainer = this;
  pObj->nContainerIndex = m_lcItems.GetCount() - 1;
  OnObjAdded(pObj);
}

void OzmStrongObjRefList_c::InsertAt(int32_t nIndex, OzmObj_c *pObj)
{
  if (!pObj || nIndex < 0 || nIndex > m_lcItems.GetCount()) return;
  OwnerHold_c oOwner(m_pOwner);
  if (!OnObjAdding(pObj) || oOwner.IsOwnerDeleted()) return;
  // A handler of the adding event may have changed the list.
  if (nIndex > m_lcItems.GetCount()) nIndex = m_lcItems.GetCount();
  MarkOwnerModified();
  m_lcItems.InsertRange(1, nIndex);
  m_lcItems[nIndex].Set(pObj);
  RenumberItems();
  pObj->OnBeforeStructureAccess();
  OnObjAdded(pObj);
}

void OzmStrongObjRefList_c::BeginRemoveObj(OzmObj_c *pObj)
{
  if (!pObj) return;
  pObj->OnBeforeStructureAccess();
  if (PositionOf(pObj) < 0) return;
  OwnerHold_c oOwner(m_pOwner);
  OnObjRemoving(pObj);
}

void OzmStrongObjRefList_c::EndRemoveObj(OzmObj_c *pObj)
{
  if (!pObj) return;
  pObj->OnBeforeStructureAccess();
  const int32_t nIndex = PositionOf(pObj);
  if (nIndex < 0) return;
  OwnerHold_c oOwner(m_pOwner);
  // Held while the list's reference goes: a caller that holds none must not see it destroyed here.
  OzmObj_Hold(pObj);
  MarkOwnerModified();
  TakeObj(nIndex)->Release();
  OnObjRemoved(pObj);
  OzmObj_Unhold(pObj);
}

void OzmStrongObjRefList_c::SwapItems(int32_t nA, int32_t nB)
{
  OzmStrongObjRef_tc<OzmObj_c> oTemp(m_lcItems[nA]);
  m_lcItems[nA] = m_lcItems[nB];
  m_lcItems[nB] = oTemp;
  m_lcItems.MarkChanged();
}

void OzmStrongObjRefList_c::SwapObjs(int32_t nA, int32_t nB)
{
  OzmObj_c *pA = m_lcItems[nA].Get(), *pB = m_lcItems[nB].Get();
  SwapItems(nA, nB);
  if (pA && pA->pContainer == this) pA->nContainerIndex = nB;
  if (pB && pB->pContainer == this) pB->nContainerIndex = nA;
  if (pA) pA->OnBeforeStructureAccess();
  if (pB) pB->OnBeforeStructureAccess();
  MarkOwnerModified();
}

void OzmStrongObjRefList_c::SetAt(int32_t nIndex, OzmObj_c *pObj)
{
  MarkOwnerModified();
  m_lcItems[nIndex].Set(pObj);
}

bool OzmStrongObjRefList_c::SortItems(CompareFn_t pCompare, void *pContext, int32_t nMaxRounds)
{
  if (!pCompare) return false;
  if (nMaxRounds < 1) nMaxRounds = 0x40000000;
  for (int32_t nRound = 0; nRound < nMaxRounds; ++nRound) {
    const int32_t nCount = m_lcItems.GetCount();
    if (nCount < 2) return true;
    bool isSwapped = false;
    for (int32_t k = nCount - 1; k >= 1; --k)
      if (pCompare(&m_lcItems[k - 1], &m_lcItems[k], pContext) > 0) {
        SwapItems(k - 1, k);
        isSwapped = true;
      }
    if (!isSwapped) return true;
    m_lcItems.MarkChanged();
    isSwapped = false;
    for (int32_t k = 0; k <= nCount - 2; ++k)
      if (pCompare(&m_lcItems[k], &m_lcItems[k + 1], pContext) > 0) {
        SwapItems(k, k + 1);
        isSwapped = true;
      }
    if (!isSwapped) return true;
    m_lcItems.MarkChanged();
  }
  return false;
}

bool OzmStrongObjRefList_c::Sort(CompareFn_t pCompare, void *pContext)
{
  m_pCompare = pCompare;
  SortItems(m_pCompare, pContext, 0);
  MarkOwnerModified();
  RenumberItems();
  return true;
}

// ---------------------------------------------------------------------------------------------------
// OzmStrongObjRefSingleton_c

OzmStrongObjRefSingleton_c::~OzmStrongObjRefSingleton_c()
{
  DropAllSilently();
}

void OzmStrongObjRefSingleton_c::ReleaseAll()
{
  DropAllSilently();
}

OzmObj_c *OzmStrongObjRefSingleton_c::TakeObj(int32_t)
{
  OzmObj_c *pObj = m_pHeld;
  m_pHeld = nullptr;
  return pObj;
}

void OzmStrongObjRefSingleton_c::Store(OzmObj_c *pObj)
{
  pObj->AddRef();
  m_pHeld = pObj;
}

void OzmStrongObjRefSingleton_c::FixHeldPosition()
{
  if (!m_pHeld) return;
  m_pHeld->nContainerIndex = 0;
  m_pHeld->pContainer = this;
}

void OzmStrongObjRefSingleton_c::InsertFirst(OzmObj_c *pObj)
{
  if (!pObj) return;
  OwnerHold_c oOwner(m_pOwner);
  if (!OnObjAdding(pObj) || oOwner.IsOwnerDeleted()) return;
  if (m_pHeld) ReleaseAll();
  MarkOwnerModified();
  Store(pObj);
  FixHeldPosition();
  OnObjAdded(pObj);
}

void OzmStrongObjRefSingleton_c::InsertAt(int32_t nIndex, OzmObj_c *pObj)
{
  if (!pObj || nIndex != 0 || m_pHeld) return;
  OwnerHold_c oOwner(m_pOwner);
  if (!OnObjAdding(pObj) || oOwner.IsOwnerDeleted() || m_pHeld) return;
  MarkOwnerModified();
  Store(pObj);
  FixHeldPosition();
  OnObjAdded(pObj);
}

void OzmStrongObjRefSingleton_c::BeginRemoveObj(OzmObj_c *pObj)
{
  if (!pObj || pObj != m_pHeld) return;
  OwnerHold_c oOwner(m_pOwner);
  OnObjRemoving(pObj);
}

void OzmStrongObjRefSingleton_c::EndRemoveObj(OzmObj_c *pObj)
{
  if (!pObj || pObj != m_pHeld) return;
  OwnerHold_c oOwner(m_pOwner);
  OzmObj_Hold(pObj);
  MarkOwnerModified();
  TakeObj(0)->Release();
  OnObjRemoved(pObj);
  OzmObj_Unhold(pObj);
}

// ---------------------------------------------------------------------------------------------------
// Registration

uint16_t OzmStrongObjRef_GetTypeID()
{
  return OzmObj_FindRegisteredTypeID("OzmStrongObjRef");
}

uint16_t OzmStrongObjRefGrowingList_GetTypeID()
{
  return OzmObj_FindRegisteredTypeID("OzmStrongObjRefGrowingList");
}

bool OzmStrongObjRef_IsContainerType(uint16_t uValueTypeID)
{
  const uint16_t uSingle = OzmStrongObjRef_GetTypeID(), uList = OzmStrongObjRefGrowingList_GetTypeID();
  return (uSingle && OzmObjType_IsKindOf(uValueTypeID, uSingle)) ||
         (uList && OzmObjType_IsKindOf(uValueTypeID, uList));
}

uint16_t OzmStrongObjRef_RegisterTypes(OzmSubObjTypeContext_c *pChildrenContext)
{
  if (!OzmObj_FindRegisteredTypeID("OzmGrowingList")) return 0;
  const uint16_t uList =
      OzmObjType_Register("OzmStrongObjRefGrowingList", "OzmGrowingList", 0, "Strong object reference list",
                          "Strong object reference lists", "List of strong object references", "", nullptr);
  if (const uint16_t uEvent = OzmEventType_FindIDByName("GetListItemObjType", 1))
    OzmObjType_SetTypeEventHandlerByID(uList, uEvent, &OnGetListItemObjType);
  // The objects of a container are copied and written as children, never as a value.
  OzmObjType_SetTypeEventHandlerByID(uList, OzmECCopySubObj_c::GetEventType(), &DoNothing);
  if (OzmECReadASCII_c::GetEventType())
    OzmObjType_SetTypeEventHandlerByID(uList, OzmECReadASCII_c::GetEventType(), &DoNothing);
  if (OzmECWriteASCII_c::GetEventType())
    OzmObjType_SetTypeEventHandlerByID(uList, OzmECWriteASCII_c::GetEventType(), &DoNothing);
  // The value is a container, not a growing list: the list kind's own value handlers must not reach it.
  const uint16_t aCut[] = {OzmECEndCreate_c::GetEventType(), OzmECBeginDelete_c::GetEventType(),
                           OzmECCompareSubObj_c::GetEventType(), OzmECCalculateHash_c::GetEventType(),
                           OzmECSubObjFunctionCall_c::GetEventType()};
  for (const uint16_t uEvent : aCut)
    if (uEvent) OzmObjType_SetTypeEventHandlerByID(uList, uEvent, nullptr);
  OzmObjType_SetTypeEventHandlerByID(uList, OzmECEvaluateSubObjIndex_c::GetEventType(),
                                     &OnListEvaluateSubObjIndex);
  if (const uint16_t uEvent = OzmECGetOzmSubObjInterface_c::GetEventType())
    OzmObjType_SetTypeEventHandlerByID(uList, uEvent, &OnListGetInterface);

  OzmObjType_AddSubObj("OzmObj", "OzmStrongObjRefGrowingList", (int32_t)offsetof(OzmObj_c, lpcChildren),
                       "lpcChildren", "Children",
                       "This parameter is a list containing the children of this object", 280, "Bookkeeping",
                       pChildrenContext, nullptr);
  OzmObjType_AddSubObjAlias("OzmObj", "lpcChildren", "Child");
  return uList;
}

uint16_t OzmStrongObjRef_RegisterKind()
{
  const uint16_t uKind =
      OzmObjType_Register("OzmStrongObjRef", "OzmSubObject", 8, "Strong object reference",
                          "Strong object references", "Strong object reference", "", nullptr);
  struct Row_s
  {
    uint16_t uEvent;
    OzmSubObjEventHandler_t pHandler;
  };
  const Row_s aRows[] = {
      {OzmECEndCreate_c::GetEventType(), &OnKindEndCreate},
      {OzmECReadASCII_c::GetEventType(), &DoNothing},
      {OzmECWriteASCII_c::GetEventType(), &DoNothing},
      {OzmECCopySubObj_c::GetEventType(), &DoNothing},
      {OzmECValidate_c::GetEventType(), &OnKindValidate},
      {OzmECCompareSubObj_c::GetEventType(), &OnKindCompare},
      {OzmECCalculateHash_c::GetEventType(), &DoNothing},
  };
  for (const Row_s &r : aRows)
    if (r.uEvent) OzmObjType_SetTypeEventHandlerByID(uKind, r.uEvent, r.pHandler);
  return uKind;
}

void OzmStrongObjRef_UnregisterKind()
{
  if (OzmStrongObjRef_GetTypeID()) OzmObjType_UnregisterByName("OzmStrongObjRef", 0);
}

void OzmStrongObjRef_UnregisterTypes()
{
  if (const uint16_t uList = OzmStrongObjRefGrowingList_GetTypeID())
    if (OzmObjType_GetObjType(uList)) OzmObjType_UnregisterByName("OzmStrongObjRefGrowingList", 0);
}
