#include "2_SceneObjects/OzmSerializableProfileObj.h"

#include "0_BasicTypes/OzmRootObj.h"
#include "4_ObjectModel/OzmAtomicSubObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmProfileObj.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "4_ObjectModel/OzmSubObjTypeContext.h"

#include <cstddef>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

OzmSubObjTypeContextObjRef_c g_oItemsContext(0, 1);
const int64_t c_nZero64 = 0;

void DoNothing(OzmObj_c *, OzmEC_c *) {}

// Default values; the object then moves into the profile list of its thread's root object (appended).
void OnProfileEndCreate(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = static_cast<OzmSerializableProfileObj_c *>(pObj);
  p->lpcProfileItems.SetOwner(p);
  p->cThreadProfileInfo.Clear();
  p->isReset = 0;
  p->isShowRemaining = 1;
  p->nProfileItem = 0;
  p->nUpdateThreadStateInterval = 0;
  p->nUpdateChildListInterval = 0;
  p->isShowMostUniqueState = 0;
  p->isProfileEnabled = 0;
  p->nBytesAllocatedAtProfilingStart = 0;
  p->nMaxBytesAllocatedAtProfilingStart = 0;
  p->nBytesAllocatedAtProfilingEnd = 0;
  p->nMaxBytesAllocatedAtProfilingEnd = 0;
  p->isBeginProfiling = 0;
  p->isEndProfiling = 0;
  p->isPauseProfiling = 0;
  p->isResumeProfiling = 0;
  OzmRootObj_c *pRoot = OzmRootObj_c::GetInstance();
  if (pRoot && (p->GetParentObj() != pRoot || p->GetContainerList() != &pRoot->lpcProfileObjects))
    OzmObj_ChangeParent(p, pRoot, false, 0, &pRoot->lpcProfileObjects, -1);
}

// The actions would drive the profiler and, on ending, rebuild the items; without region data they only
// clear themselves.
void OnProfileUpdateInternalData(OzmObj_c *pObj, OzmEC_c *)
{
  auto *p = static_cast<OzmSerializableProfileObj_c *>(pObj);
  p->isBeginProfiling = 0;
  p->isEndProfiling = 0;
  p->isPauseProfiling = 0;
  p->isResumeProfiling = 0;
}

// The arguments of OzmObjType_AddSubObj after the owner, one row per member, added in table order.
struct Row_s
{
  const char *szValueType;
  int32_t nOffset;
  const char *szInternalName;
  const char *szDisplayName;
  const char *szDescription;
  int32_t nFlags;
  const char *szCategory;
  OzmSubObjTypeContext_c *pContext;
  const void *pDefaultValue;
};

template <size_t N> void AddRows(const char *szType, const Row_s (&aRows)[N])
{
  for (const Row_s &r : aRows)
    OzmObjType_AddSubObj(szType, r.szValueType, r.nOffset, r.szInternalName, r.szDisplayName, r.szDescription,
                         r.nFlags, r.szCategory, r.pContext, r.pDefaultValue);
}

void Unregister(uint16_t *pSlot)
{
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 0);
  *pSlot = 0;
}

void RegisterItem()
{
  const char *szType = "OzmSerializableProfileItem";
  const uint16_t uType = OzmObj_RegisterClass<OzmSerializableProfileItem_c, OzmSceneObj_c>(
      szType, "OzmSceneObject", "Profile item", "Profile items",
      "This is a single log item produced by the application", "");
  typedef OzmSerializableProfileItem_c I;
  const char *szRunCountGlobal =
      "This read-only parameter shows the total number of times that the region has "
      "been executed, independently of context";
  const Row_s aMembers[] = {
      {"OzmProfileRegionString", (int32_t)offsetof(I, cName), "cName", "Name",
       "This read-only parameter contains the name of the code region", 0, "Behavior", nullptr, nullptr},
      {"R32Slider0_100", (int32_t)offsetof(I, rRelativePercentage), "rRelativePercentage", "Relative",
       "This read-only parameter shows the relative percentage used in this region, as compared to the time "
       "spent in the surrounding region",
       0, "Behavior", nullptr, nullptr},
      {"R32Slider0_100", (int32_t)offsetof(I, rAbsolutePercentageLocal), "rAbsolutePercentageLocal",
       "Absolute (local)",
       "This read-only parameter shows the absolute percentage used in this region in this context", 0,
       "Behavior", nullptr, nullptr},
      {"R32Slider0_100", (int32_t)offsetof(I, rAbsolutePercentageGlobal), "rAbsolutePercentageGlobal",
       "Absolute (global)",
       "This read-only parameter shows the absolute percentage used in this region, independently of context",
       0, "Behavior", nullptr, nullptr},
      {"N64", (int32_t)offsetof(I, nTotalMicrosecondsLocal), "nTotalMicrosecondsLocal", "Ms (local)",
       "This read-only parameter shows the total number of microseconds spent in this region in this context",
       0, "Behavior", nullptr, nullptr},
      {"N64", (int32_t)offsetof(I, nTotalMicrosecondsGlobal), "nTotalMicrosecondsGlobal", "Ms (global)",
       "This read-only parameter shows the total number of microseconds spent in this region, independently "
       "of context",
       0, "Behavior", nullptr, nullptr},
      {"N32", (int32_t)offsetof(I, nRunCountLocal), "nRunCountLocal", "Run count (local)",
       "This read-only parameter shows the total number of times that the region has been executed in this "
       "context",
       0, "Behavior", nullptr, nullptr},
      {"N32", (int32_t)offsetof(I, nRunCountGlobal), "nRunCountGlobal", "Run count (global)",
       szRunCountGlobal, 0, "Behavior", nullptr, nullptr},
      {"R32", (int32_t)offsetof(I, rMicrosecondsPerCall), "rMicrosecondsPerCall", "Ms/run",
       "This read-only parameter shows the average number of microseconds spent per call to the region", 0,
       "Behavior", nullptr, nullptr},
      {"N32", (int32_t)offsetof(I, nIndent), "nIndent", "nIndent", "nIndent", 8, "Behavior", nullptr,
       nullptr},
      {"BOOL", (int32_t)offsetof(I, isAnyChildren), "isAnyChildren", "isAnyChildren", "isAnyChildren", 8,
       "Behavior", nullptr, nullptr},
      {"OzmString", (int32_t)offsetof(I, cFilename), "cFilename", "Filename",
       "Profile region source file name", 1, "Behavior", nullptr, nullptr},
      {"N32", (int32_t)offsetof(I, nLinenumber), "nLinenumber", "File line number", szRunCountGlobal, 1,
       "Behavior", nullptr, nullptr},
  };
  AddRows(szType, aMembers);
  OzmObjType_SetEventHandlerByID(uType, OzmECEndCreate_c::GetEventType(), &DoNothing);
}

void RegisterProfile()
{
  const char *szType = "OzmSerializableProfileObj";
  const uint16_t uType = OzmObj_RegisterClass<OzmSerializableProfileObj_c, OzmNamedObj_c>(
      szType, "OzmNamedObject", "Profile", "Profile objects",
      "This is an object which contains all the internal log entries produced by the application",
      "ProxyLib");
  OzmObjType_c *pType = OzmObjType_GetObjType(uType);
  pType->SetSingleton(1);
  OzmObjTypeImplementedInterface_c oOld, oNew;
  oOld.sInterfaceName.Assign("IStandAloneSerializableObject");
  oOld.sFamily.Assign("ISerializable");
  oNew.sInterfaceName.Assign("ISerializableSession");
  oNew.sFamily.Assign("ISerializable");
  pType->UpdateImplementedInterface(oOld, oNew);
  g_oItemsContext.uRequiredObjType = OzmSerializableProfileItem_c::GetStaticOzmObjType();
  typedef OzmSerializableProfileObj_c P;
  const int32_t *pFalse = OzmObjModel_GetDefaultFalse();
  const Row_s aMembers[] = {
      {"OzmStrongObjRefGrowingList", (int32_t)offsetof(P, lpcProfileItems), "lpcProfileItems", "ProfileItems",
       "This parameter is a list containing profile items", 0x129, "Bookkeeping", &g_oItemsContext, nullptr},
      {"OzmThreadProfileInfoString", (int32_t)offsetof(P, cThreadProfileInfo), "cThreadProfileInfo",
       "Profile info", "This read-only parameter contains profiling info.", 1, "Behavior", nullptr, nullptr},
      {"ActionBOOL", (int32_t)offsetof(P, isReset), "isReset", "Reset",
       "This action can be invoked to reset all profiling data", 0, "Actions", nullptr, pFalse},
      {"BOOL", (int32_t)offsetof(P, isShowRemaining), "isShowRemaining", "Show remaining",
       "This property controls whether remaining (i.e. unaccounted) time is listed or not.", 0, "Behavior",
       nullptr, OzmObjModel_GetDefaultTrue()},
      {"N32", (int32_t)offsetof(P, nProfileItem), "nProfileItem", "Profile items",
       "This read-only parameter contains the number of profile regions currently registered", 1, "Behavior",
       nullptr, OzmObjModel_GetDefaultN32()},
      {"N32", (int32_t)offsetof(P, nUpdateThreadStateInterval), "nUpdateThreadStateInterval",
       "Refresh thread state interval",
       "This property contains a time (in milliseconds) at which the contents of the thread profile state "
       "should be automatically refreshed",
       0, "Behavior", nullptr, OzmObjModel_GetDefaultN32()},
      {"N32", (int32_t)offsetof(P, nUpdateChildListInterval), "nUpdateChildListInterval",
       "Profile tree update interval",
       "This property contains a time (in milliseconds) at which the hierarchical contents of the profile "
       "tree should be automatically updated",
       0, "Behavior", nullptr, OzmObjModel_GetDefaultN32()},
      {"BOOL", (int32_t)offsetof(P, isShowMostUniqueState), "isShowMostUniqueState", "Show most unique state",
       "This property whether to show the most unique thread state (when checked) or the last set state "
       "(when "
       "not checked).",
       0, "Behavior", nullptr, pFalse},
      {"BOOL", (int32_t)offsetof(P, isProfileEnabled), "isProfileEnabled", "Profiling enabled",
       "This read-only parameter describes whether profiling is compiled into the Kavra executable code or "
       "not.",
       1, "Behavior", nullptr, pFalse},
      {"N64", (int32_t)offsetof(P, nBytesAllocatedAtProfilingStart), "nBytesAllocatedAtProfilingStart",
       "Number of bytes allocated at profiling start", "Number of bytes allocated at profiling start", 0,
       "Behavior", nullptr, &c_nZero64},
      {"N64", (int32_t)offsetof(P, nMaxBytesAllocatedAtProfilingStart), "nMaxBytesAllocatedAtProfilingStart",
       "Max number of bytes allocated at profiling start", "Max number of bytes allocated at profiling start",
       0, "Behavior", nullptr, &c_nZero64},
      {"N64", (int32_t)offsetof(P, nBytesAllocatedAtProfilingEnd), "nBytesAllocatedAtProfilingEnd",
       "Number of bytes allocated at profiling End", "Number of bytes allocated at profiling End", 0,
       "Behavior", nullptr, &c_nZero64},
      {"N64", (int32_t)offsetof(P, nMaxBytesAllocatedAtProfilingEnd), "nMaxBytesAllocatedAtProfilingEnd",
       "Max number of bytes allocated at profiling End", "Max number of bytes allocated at profiling End", 0,
       "Behavior", nullptr, &c_nZero64},
      {"ActionBOOL", (int32_t)offsetof(P, isBeginProfiling), "isBeginProfiling", "Begin Profiling",
       "Start profiling, discarding all previously recorded data", 0, "Actions", nullptr, pFalse},
      {"ActionBOOL", (int32_t)offsetof(P, isEndProfiling), "isEndProfiling", "End Profiling",
       "Stop collecting profiling data", 0, "Actions", nullptr, pFalse},
      {"ActionBOOL", (int32_t)offsetof(P, isPauseProfiling), "isPauseProfiling", "Pause Profiling",
       "Pause collection of profiling data", 0, "Actions", nullptr, pFalse},
      {"ActionBOOL", (int32_t)offsetof(P, isResumeProfiling), "isResumeProfiling", "Resume Profiling",
       "Resume collection of profiling data", 0, "Actions", nullptr, pFalse},
  };
  AddRows(szType, aMembers);
  OzmObjType_SetEventHandlerByID(uType, OzmECEndCreate_c::GetEventType(), &OnProfileEndCreate);
  OzmObjType_SetEventHandlerByID(uType, OzmECUpdateInternalData_c::GetEventType(),
                                 &OnProfileUpdateInternalData);
}

} // namespace

OzmSerializableProfileItem_c::OzmSerializableProfileItem_c(const OzmSerializableProfileItem_c &rOther)
    : OzmObj_tc<OzmSerializableProfileItem_c, OzmSceneObj_c>(rOther), cName(rOther.cName),
      rRelativePercentage(rOther.rRelativePercentage),
      rAbsolutePercentageLocal(rOther.rAbsolutePercentageLocal),
      rAbsolutePercentageGlobal(rOther.rAbsolutePercentageGlobal),
      nTotalMicrosecondsLocal(rOther.nTotalMicrosecondsLocal),
      nTotalMicrosecondsGlobal(rOther.nTotalMicrosecondsGlobal), nRunCountLocal(rOther.nRunCountLocal),
      nRunCountGlobal(rOther.nRunCountGlobal), rMicrosecondsPerCall(rOther.rMicrosecondsPerCall),
      nIndent(rOther.nIndent), isAnyChildren(rOther.isAnyChildren), cFilename(rOther.cFilename),
      nLinenumber(rOther.nLinenumber)
{}

OzmSerializableProfileItem_c::~OzmSerializableProfileItem_c() = default;

// Items are not copied: a copy starts with an empty list of its own.
OzmSerializableProfileObj_c::OzmSerializableProfileObj_c(const OzmSerializableProfileObj_c &rOther)
    : OzmObj_tc<OzmSerializableProfileObj_c, OzmNamedObj_c>(rOther),
      cThreadProfileInfo(rOther.cThreadProfileInfo), isReset(rOther.isReset),
      isShowRemaining(rOther.isShowRemaining), nProfileItem(rOther.nProfileItem),
      nUpdateThreadStateInterval(rOther.nUpdateThreadStateInterval),
      nUpdateChildListInterval(rOther.nUpdateChildListInterval),
      isShowMostUniqueState(rOther.isShowMostUniqueState), isProfileEnabled(rOther.isProfileEnabled),
      nBytesAllocatedAtProfilingStart(rOther.nBytesAllocatedAtProfilingStart),
      nMaxBytesAllocatedAtProfilingStart(rOther.nMaxBytesAllocatedAtProfilingStart),
      nBytesAllocatedAtProfilingEnd(rOther.nBytesAllocatedAtProfilingEnd),
      nMaxBytesAllocatedAtProfilingEnd(rOther.nMaxBytesAllocatedAtProfilingEnd)
{
  lpcProfileItems.SetOwner(this);
}

OzmSerializableProfileObj_c::~OzmSerializableProfileObj_c() = default;

OzmSerializableProfileObj_c *OzmSerializableProfileObj_c::GetInstance()
{
  OzmRootObj_c *pRoot = OzmRootObj_c::GetInstance();
  const uint16_t uType = GetStaticOzmObjType();
  if (!pRoot || !uType) return nullptr;
  OzmObj_c *pFirst = pRoot->lpcProfileObjects.GetCount() > 0 ? pRoot->lpcProfileObjects.GetObjAt(0) : nullptr;
  if (!pFirst) pFirst = OzmObj_Create(pRoot, uType, {.pContainer = &pRoot->lpcProfileObjects});
  return dynamic_cast<OzmSerializableProfileObj_c *>(pFirst);
}

void OzmSerializableProfileObj_c::GetTypeDisplayName(OzmString_c *pText) const
{
  OzmProfile_DisplayName(nProfileItem, pText);
}

void OzmSerializableProfileObj_c::GetDefaultSerializationName(OzmString_c *pName)
{
  if (!pName) return;
  if (cName.GetNonNullBuffer()[0])
    *pName = cName;
  else
    OzmNamedObj_c::GetDefaultSerializationName(pName);
}

void OzmSerializableProfile_RegisterTypes()
{
  RegisterItem();
  RegisterProfile();
}

void OzmSerializableProfile_UnregisterTypes()
{
  Unregister(OzmSerializableProfileObj_c::GetStaticOzmObjTypeSlot());
  Unregister(OzmSerializableProfileItem_c::GetStaticOzmObjTypeSlot());
}
