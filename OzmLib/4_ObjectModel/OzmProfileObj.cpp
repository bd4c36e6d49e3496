#include "4_ObjectModel/OzmProfileObj.h"

#include <cstddef>

#include "2_Misc/OzmProfiling.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

void DoNothing(OzmObj_c *, OzmEC_c *) {}

void OnProfileEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  auto *pProfile = static_cast<OzmProfileObj_c *>(pObj);
  pProfile->isReset = 0;
  pProfile->nProfileItem = 0;
  pProfile->isProfileEnabled = 0;
  pProfile->isShowRemaining = 1;
  pProfile->isShowMostUniqueState = 0;
  pProfile->cThreadProfileInfo.Clear();
  pProfile->nUpdateThreadStateInterval = 0;
  pProfile->nUpdateChildListInterval = 0;
}

// Hands a pending reset to the profiler; without one the action stays as the client set it.
void OnProfileUpdateInternalData(OzmObj_c *pObj, OzmEC_c *)
{
  auto *pProfile = static_cast<OzmProfileObj_c *>(pObj);
  OzmProfiler_c *pProfiler = OzmProfiler_Get();
  if (!pProfiler || !pProfile->isReset) return;
  OzmProfiler_Reset(pProfiler);
  pProfile->isReset = 0;
}

void OnItemEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  auto *pItem = static_cast<OzmProfileItemObj_c *>(pObj);
  pItem->nIndent = 0;
  pItem->isAnyChildren = 0;
  pItem->isSeen = 0;
  pItem->isSelected = 0;
  pItem->isMatched = 0;
}

void AddMember(const char *szType, const char *szKind, size_t nOffset, const char *szName,
               const char *szDisplayName, int32_t nFlags, const char *szCategory, const char *szDescription)
{
  OzmObjType_AddSubObj(szType, szKind, (int32_t)nOffset, szName, szDisplayName, szDescription, nFlags,
                       szCategory, nullptr, nullptr);
}

void UnregisterIfPresent(const char *szName)
{
  const uint16_t uType = OzmObjType_FindIDByName(szName, 1);
  if (uType && OzmObjType_GetObjType(uType)) OzmObjType_UnregisterByName(szName, 0);
}

} // namespace

void OzmProfile_DisplayName(int32_t nItems, OzmString_c *pText)
{
  pText->Assign("Profile (");
  if (nItems == 0)
    pText->Add("Empty");
  else if (nItems == 1)
    pText->Add("1 entry");
  else {
    pText->Add(nItems);
    pText->Add(" entries");
  }
  pText->Add(")");
}

void OzmProfileObj_c::GetTypeDisplayName(OzmString_c *pText) const
{
  OzmProfile_DisplayName(nProfileItem, pText);
}

void OzmProfileObj_c::RefreshTree()
{
  nProfileItem = 0;
  const uint16_t uItem = OzmProfileItemObj_c::GetStaticOzmObjType();
  for (OzmObj_c *pChild = GetFirstChild(); pChild; pChild = pChild->GetNextSibling())
    if (uItem && OzmObj_IsKindOf(pChild, uItem)) static_cast<OzmProfileItemObj_c *>(pChild)->isSeen = 0;
  // Without a profile tree there is nothing to bring in.
}

void OzmProfileObj_c::RefreshThreadState()
{
  cThreadProfileInfo.Clear();
}

void OzmProfileObj_RegisterType()
{
  const uint16_t uType = OzmObj_RegisterClass<OzmProfileObj_c, OzmObj_c>(
      "OzmProfileObj", "OzmObj", "Profile", "Profile objects",
      "This is an object which contains all the internal log entries produced by the application",
      "ProxyLib");
  OzmObjType_SetEventHandlerByID(uType, OzmECEndCreate_c::GetEventType(), &OnProfileEndCreate);
  OzmObjType_SetEventHandlerByID(uType, OzmECBeginDelete_c::GetEventType(), &DoNothing);
  OzmObjType_SetEventHandlerByID(uType, OzmECUpdateInternalData_c::GetEventType(),
                                 &OnProfileUpdateInternalData);
}

void OzmProfileItemObj_RegisterType()
{
  const uint16_t uType = OzmObj_RegisterClass<OzmProfileItemObj_c, OzmObj_c>(
      "OzmProfileItemObj", "OzmObj", "Profile item", "Profile items",
      "This is a single log item produced by the application", "");
  OzmObjType_SetEventHandlerByID(uType, OzmECEndCreate_c::GetEventType(), &OnItemEndCreate);
  OzmObjType_SetEventHandlerByID(uType, OzmECUpdateInternalData_c::GetEventType(), &DoNothing);
}

void OzmProfileItemObj_RegisterSubObjects()
{
  OzmObjType_Register("OzmProfileRegionString", "OzmString", (uint32_t)sizeof(OzmString_c),
                      "Profile region name", "Profile region names",
                      "This object type contains the name of a profile region", "", nullptr);
  const char *szType = "OzmProfileItemObj";
  typedef OzmProfileItemObj_c Item_c;
  AddMember(szType, "OzmProfileRegionString", offsetof(Item_c, cName), "cName", "Name", 0, "Behavior",
            "This read-only parameter contains the name of the code region");
  AddMember(szType, "R32Slider0_100", offsetof(Item_c, rRelativePercentage), "rRelativePercentage",
            "Relative", 0, "Behavior",
            "This read-only parameter shows the relative percentage used in this region, as compared to the "
            "time spent in the surrounding region");
  AddMember(szType, "R32Slider0_100", offsetof(Item_c, rAbsolutePercentageLocal), "rAbsolutePercentageLocal",
            "Absolute (local)", 0, "Behavior",
            "This read-only parameter shows the absolute percentage used in this region in this context");
  AddMember(szType, "R32Slider0_100", offsetof(Item_c, rAbsolutePercentageGlobal),
            "rAbsolutePercentageGlobal", "Absolute (global)", 0, "Behavior",
            "This read-only parameter shows the absolute percentage used in this region, independently of "
            "context");
  AddMember(szType, "N32", offsetof(Item_c, nTotalMillisecondsLocal), "nTotalMillisecondsLocal", "Ms (local)",
            0, "Behavior",
            "This read-only parameter shows the total number of milliseconds spent in this region in this "
            "context");
  AddMember(szType, "N32", offsetof(Item_c, nTotalMillisecondsGlobal), "nTotalMillisecondsGlobal",
            "Ms (global)", 0, "Behavior",
            "This read-only parameter shows the total number of milliseconds spent in this region, "
            "independently of context");
  AddMember(szType, "N32", offsetof(Item_c, nRunCountLocal), "nRunCountLocal", "Run count (local)", 0,
            "Behavior",
            "This read-only parameter shows the total number of times that the region has been executed in "
            "this context");
  AddMember(szType, "N32", offsetof(Item_c, nRunCountGlobal), "nRunCountGlobal", "Run count (global)", 0,
            "Behavior",
            "This read-only parameter shows the total number of times that the region has been executed, "
            "independently of context");
  AddMember(szType, "R32", offsetof(Item_c, rMillisecondsPerCall), "rMillisecondsPerCall", "Ms/run", 0,
            "Behavior",
            "This read-only parameter shows the average number of milliseconds spent per call to the region");
  AddMember(szType, "N32", offsetof(Item_c, nIndent), "nIndent", "nIndent", 8, "Behavior", "nIndent");
  AddMember(szType, "BOOL", offsetof(Item_c, isAnyChildren), "isAnyChildren", "isAnyChildren", 8, "Behavior",
            "isAnyChildren");
}

void OzmProfileObj_RegisterSubObjects()
{
  OzmObjType_Register("OzmThreadProfileInfoString", "OzmString", (uint32_t)sizeof(OzmString_c),
                      "Profile info string", "Profile info strings", "Password string", "", nullptr);
  const char *szType = "OzmProfileObj";
  typedef OzmProfileObj_c Profile_c;
  AddMember(szType, "OzmThreadProfileInfoString", offsetof(Profile_c, cThreadProfileInfo),
            "cThreadProfileInfo", "Profile info", 1, "Behavior",
            "This read-only parameter contains profiling info.");
  AddMember(szType, "ActionBOOL", offsetof(Profile_c, isReset), "isReset", "Reset", 0, "Actions",
            "This action can be invoked to reset all profiling data");
  AddMember(szType, "BOOL", offsetof(Profile_c, isShowRemaining), "isShowRemaining", "Show remaining", 0,
            "Behavior", "This property controls whether remaining (i.e. unaccounted) time is listed or not.");
  AddMember(szType, "N32", offsetof(Profile_c, nProfileItem), "nProfileItem", "Profile items", 1, "Behavior",
            "This read-only parameter contains the number of profile regions currently registered");
  AddMember(szType, "N32", offsetof(Profile_c, nUpdateThreadStateInterval), "nUpdateThreadStateInterval",
            "Refresh thread state interval", 0, "Behavior",
            "This property contains a time (in milliseconds) at which the contents of the thread profile "
            "state should be automatically refreshed");
  AddMember(szType, "N32", offsetof(Profile_c, nUpdateChildListInterval), "nUpdateChildListInterval",
            "Profile tree update interval", 0, "Behavior",
            "This property contains a time (in milliseconds) at which the hierarchical contents of the "
            "profile tree should be automatically updated");
  AddMember(szType, "BOOL", offsetof(Profile_c, isShowMostUniqueState), "isShowMostUniqueState",
            "Show most unique state", 0, "Behavior",
            "This property whether to show the most unique thread state (when checked) or the last set state "
            "(when not checked).");
  AddMember(szType, "BOOL", offsetof(Profile_c, isProfileEnabled), "isProfileEnabled", "Profiling enabled", 1,
            "Behavior",
            "This read-only parameter describes whether profiling is compiled into the Kavra executable code "
            "or not.");
}

void OzmProfileObj_UnregisterType()
{
  UnregisterIfPresent("OzmThreadProfileInfoString");
  UnregisterIfPresent("OzmProfileObj");
  *OzmObj_tc<OzmProfileObj_c, OzmObj_c>::GetStaticOzmObjTypeSlot() = 0;
}

void OzmProfileItemObj_UnregisterType()
{
  UnregisterIfPresent("OzmProfileItemObj");
  UnregisterIfPresent("OzmProfileRegionString");
  *OzmObj_tc<OzmProfileItemObj_c, OzmObj_c>::GetStaticOzmObjTypeSlot() = 0;
}
