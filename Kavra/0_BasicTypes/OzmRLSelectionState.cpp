#include "0_BasicTypes/OzmRLSelectionState.h"

#include <cstddef>
#include <new>

#include "0_BasicTypes/OzmRLClipboard.h"
#include "4_ObjectModel/OzmGrowingListSubObj.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

// The whole record: the settled mark and the locator's context numbers are not registered.
void OnCopySubObject(void *pValue, uint16_t, OzmEC_c *pContext)
{
  const auto *pCopy = static_cast<const OzmECCopySubObj_c *>(pContext);
  if (!pCopy) return;
  if (pCopy->isConstruct) new (pValue) OzmRLSelectionState_c();
  auto *pState = static_cast<OzmRLSelectionState_c *>(pValue);
  if (pCopy->pSource == pValue) return;
  if (pCopy->pSource)
    *pState = *static_cast<const OzmRLSelectionState_c *>(pCopy->pSource);
  else
    *pState = OzmRLSelectionState_c();
}

} // namespace

void OzmRLSelectionStateGrowingList_c::Add(const OzmRL_c &rRL)
{
  for (int32_t i = 0; i < GetCount(); ++i)
    if ((*this)[i].cOzmRL.IsEqual(rRL, false)) {
      ++(*this)[i].nTimesSelected;
      CountChanges(1);
      return;
    }
  OzmRLSelectionState_c *pState = AddNew();
  pState->cOzmRL = rRL;
  pState->isSettled = 0;
  pState->nTimesSelected = 1;
}

void OzmRLSelectionStateGrowingList_c::Remove(const OzmRL_c &rRL)
{
  for (int32_t i = 0; i < GetCount(); ++i)
    if ((*this)[i].cOzmRL.IsEqual(rRL, false)) {
      CountChanges(1);
      if (--(*this)[i].nTimesSelected == 0) RemoveAtUnordered(i);
      return;
    }
}

bool OzmRLSelectionStateGrowingList_c::Contains(const OzmRL_c &rRL) const
{
  for (int32_t i = 0; i < GetCount(); ++i)
    if ((*this)[i].cOzmRL.IsEqual(rRL, false)) return true;
  return false;
}

bool OzmRLSelectionStateGrowingList_c::ContainsObject(int64_t nObjID) const
{
  OzmRL_c cPlain;
  cPlain.Set(-1, nObjID, 0);
  return Contains(cPlain);
}

void OzmRLSelectionStateGrowingList_c::Select(const OzmRL_c &rRL, bool isAddToSelection, bool isKeepSelected)
{
  if (GetCount() == 1 && (*this)[0].cOzmRL.IsEqual(rRL, true)) return;
  const bool isContained = Contains(rRL);
  if (isContained && !isKeepSelected && GetCount() == 1) return;
  if (!(isContained && isKeepSelected)) {
    if (isAddToSelection) {
      if (isContained)
        Remove(rRL);
      else
        Add(rRL);
    } else {
      Clear();
      Add(rRL);
    }
  }
  if (OzmObj_c *pOwner = gOwner.GetLocalObj()) OzmObj_NotifyChange(pOwner, 1);
  MarkAllSettled();
}

void OzmRLSelectionStateGrowingList_c::MarkAllSettled()
{
  for (int32_t i = 0; i < GetCount(); ++i)
    (*this)[i].isSettled = 1;
}

void OzmRLSelectionStateGrowingList_c::CopyTo(OzmRLSelectionStateGrowingList_c *pOther) const
{
  if (pOther == this) return;
  pOther->Clear();
  for (int32_t i = 0; i < GetCount(); ++i)
    pOther->Append((*this)[i]);
}

void OzmRLSelectionStateGrowingList_c::CopyToClipboard() const
{
  if (GetCount() == 0) return;
  OzmRLClipboard_c &rClipboard = OzmRLClipboard_c::Get();
  rClipboard.Clear(0);
  for (int32_t i = 0; i < GetCount(); ++i) {
    OzmRL_c cRL = (*this)[i].cOzmRL;
    cRL.ResolveLocalThread();
    rClipboard.Append(cRL);
  }
  rClipboard.HandToHost();
}

uint64_t OzmRLSelectionStateGrowingList_c::Hash() const
{
  uint64_t uHash = 234322134ull;
  for (int32_t i = 0; i < GetCount(); ++i)
    uHash += (*this)[i].cOzmRL.Hash() * 4324324ull + ((uint64_t)(i + 1) * 342432ull + 781121ull);
  return uHash;
}

void OzmRLSelectionState_RegisterTypes()
{
  const uint16_t uState =
      OzmObjType_Register("OzmRLSelectionState", "OzmSubObject", (uint32_t)sizeof(OzmRLSelectionState_c),
                          "OzmRL selection state", "OzmRL selection states",
                          "This is an objects which contains the state of a OzmRL selection", "", nullptr);
  OzmObjType_SetTypeEventHandlerByID(uState, OzmECCopySubObj_c::GetEventType(), &OnCopySubObject);
  OzmObjType_SetTypeEventHandlerByID(uState, OzmECEndCreate_c::GetEventType(), &OzmRL_OnEndCreate);
  OzmRL_c::RegisterProperties("OzmRLSelectionState", (int32_t)offsetof(OzmRLSelectionState_c, cOzmRL),
                              "OzmObjRef", "Behavior", "Object", nullptr);
  OzmObjType_AddSubObj("OzmRLSelectionState", "N32", (int32_t)offsetof(OzmRLSelectionState_c, nTimesSelected),
                       "nTimesSelected", "nTimesSelected", "nTimesSelected", 0, "Behavior", nullptr, nullptr);
  OzmGrowingList_RegisterValueListKind("OzmRLSelectionStateGrowingList", "OzmGrowingList",
                                       "OzmRL selection list", "OzmRL selection lists",
                                       "List of selected OzmRLs", "OzmRLSelectionState");
}

void OzmRLSelectionState_UnregisterTypes()
{
  const char *aszTypes[] = {"OzmRLSelectionStateGrowingList", "OzmRLSelectionState"};
  for (const char *szType : aszTypes)
    if (OzmObj_FindRegisteredTypeID(szType)) OzmObjType_UnregisterByName(szType, 0);
}

uint16_t OzmRLSelectionState_GetTypeID()
{
  return OzmObj_FindRegisteredTypeID("OzmRLSelectionState");
}

uint16_t OzmRLSelectionStateGrowingList_GetTypeID()
{
  return OzmObj_FindRegisteredTypeID("OzmRLSelectionStateGrowingList");
}
