#pragma once
// The selection of the user interface: a list of resource locators, each with the number of times it was
// added and not yet removed, and a settled mark that tells the entries added by the selection operation in
// progress from the older ones. The workspace keeps one in "lcOzmRLSelectionState" and is notified after
// each selection change.
//
// Equal below means equal as locators without comparing thread ids. The list belongs to its owner's
// thread.

#include <cstdint>

#include "0_BasicTypes/OzmQBX/OzmRL.h"
#include "3_Collections/OzmGrowingList.h"
#include "4_ObjectModel/OzmFullObjID.h"

class OzmRLSelectionState_c
{
public:
  OzmRL_c cOzmRL;
  int32_t isSettled = 0; // not registered; 0 while the selection operation that added it runs
  uint32_t nTimesSelected = 0;
};

class OzmRLSelectionStateGrowingList_c : public OzmGrowingList_tc<OzmRLSelectionState_c, int32_t, 4>
{
public:
  OzmRLSelectionStateGrowingList_c()
      : OzmGrowingList_tc<OzmRLSelectionState_c, int32_t, 4>("_lcOzmRLSelectionState")
  {}

  // An equal entry counts once more; else a copy is appended, counted once, not settled.
  void Add(const OzmRL_c &rRL);
  // The first equal entry counts once less and goes at 0 (the last entry takes its place).
  void Remove(const OzmRL_c &rRL);
  bool Contains(const OzmRL_c &rRL) const;
  bool ContainsObject(int64_t nObjID) const; // a plain locator of the calling thread's object
  // Replace, add, toggle or keep (see the workspace's select); then notifies the owner and settles every
  // entry. A selection that would not change sends no notification.
  void Select(const OzmRL_c &rRL, bool isAddToSelection, bool isKeepSelected);
  void MarkAllSettled();
  void CopyTo(OzmRLSelectionStateGrowingList_c *pOther) const;
  uint64_t Hash() const; // 234322134 for an empty list
  // A non-empty list replaces the engine's locator clipboard (threads resolved to the calling thread),
  // which then hands its text to the host.
  void CopyToClipboard() const;

  OzmFullObjID_g gOwner; // notified after each selection change
};

// The engine module's registration step of the fixed ids 372 and 373: "OzmRLSelectionState" and
// "OzmRLSelectionStateGrowingList". "OzmRL" must be registered. The reverse removes both.
void OzmRLSelectionState_RegisterTypes();
void OzmRLSelectionState_UnregisterTypes();
uint16_t OzmRLSelectionState_GetTypeID();
uint16_t OzmRLSelectionStateGrowingList_GetTypeID();
