#include "9_Graphics/OzmBmpTypes.h"

#include <new>

#include "4_ObjectModel/OzmEnumValue.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmGrowingListSubObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "4_ObjectModel/OzmSubObjTypeContext.h"
#include "9_Graphics/OzmBmp.h"
#include "9_Graphics/OzmReadoutType.h"

namespace {

const OzmBmpTypeInfo_s kBmpType = {"OzmBmp", "OzmSubObject", 96, "Bmp", "Bmps", "Bmp", ""};
const OzmBmpTypeInfo_s kBmpObjType = {"OzmBmpObj", "OzmObj",  (int32_t)sizeof(OzmBmpObj_c),
                                      "BmpObj",    "BmpObjs", "BmpObj is a container for the subobj Bmp",
                                      ""};
const OzmBmpTypeInfo_s kBmpGrowingListType = {"OzmBmpGrowingList", "OzmGrowingList",  0, "String list",
                                              "String lists",      "List of strings", ""};

// Registered with 96 bytes: values in raw memory (list items, event copies) take that much room.
static_assert(sizeof(OzmBmp_c) <= 96);

uint16_t g_uBmpTypeID = 0;

// The required type of "oBmpObj" is "OzmBmp"'s id of the current registration.
OzmSubObjTypeContextObjRef_c &BmpObjRefContext()
{
  static OzmSubObjTypeContextObjRef_c s_oContext(0, 0);
  return s_oContext;
}

// Byte offset of a member, taken from a live object: the classes are not standard-layout.
template <typename OWNER, typename MEMBER> int32_t OffsetOf(const OWNER &rOwner, const MEMBER &rMember)
{
  return (int32_t)((const char *)&rMember - (const char *)&rOwner);
}

void AddMember(const OzmBmpMemberInfo_s &r, OzmSubObjTypeContext_c *pContext)
{
  OzmObjType_AddSubObjByIDs(OzmObjType_FindIDByName(r.szOwnerType, 0),
                            OzmObjType_FindIDByName(r.szTypeName, 0), r.nOffset, r.szInternalName,
                            r.szDisplayName, r.szDescription, r.nFlags, r.szCategory, pContext, nullptr);
}

OzmBmp_c *AsBmp(void *pValue)
{
  return static_cast<OzmBmp_c *>(pValue);
}

// --- "OzmBmpObj" and the bitmaps' object hooks -----------------------------------------------------

void ClearBitmapPointer(OzmObj_c *pObj, OzmEC_c *)
{
  static_cast<OzmBmpObj_c *>(pObj)->pcBmp = nullptr;
}

void DoNothing(OzmObj_c *, OzmEC_c *) {}

OzmBmpObj_c *FindBmpObj(int64_t nObjID)
{
  const uint16_t uType = OzmBmpObj_GetTypeID();
  OzmObj_c *pObj = uType ? OzmObj_GetOzmObjByID(nObjID) : nullptr;
  return pObj && pObj->GetOzmObjType() == uType ? static_cast<OzmBmpObj_c *>(pObj) : nullptr;
}

// Two objects can not share an id: a name that is taken (on this thread) publishes nothing, so a
// bitmap never deletes an object that is not its own.
bool CreateBmpObj(int64_t nObjID, OzmBmp_c *pBmp)
{
  const uint16_t uType = OzmBmpObj_GetTypeID();
  if (!uType || !OzmObj_HasObjTable() || OzmObj_GetOzmObjByID(nObjID)) return false;
  OzmObj_c *pObj = OzmObj_Create(nullptr, uType, {.nObjectID = nObjID, .isNotify = false});
  if (!pObj) return false;
  if (pObj->GetOzmObjID() != nObjID) {
    OzmObj_DeleteOzmObj(pObj, 0);
    return false;
  }
  static_cast<OzmBmpObj_c *>(pObj)->pcBmp = pBmp;
  return true;
}

void DeleteBmpObj(int64_t nObjID, OzmBmp_c *pBmp)
{
  OzmBmpObj_c *pObj = FindBmpObj(nObjID);
  if (pObj && pObj->pcBmp == pBmp) OzmObj_DeleteOzmObj(pObj, 0);
}

} // namespace

const OzmBmpTypeInfo_s &OzmBmp_GetTypeInfo()
{
  return kBmpType;
}

const OzmBmpTypeInfo_s &OzmBmpObj_GetTypeInfo()
{
  return kBmpObjType;
}

const OzmBmpTypeInfo_s &OzmBmpGrowingList_GetTypeInfo()
{
  return kBmpGrowingListType;
}

const OzmBmpMemberInfo_s *OzmBmp_GetMembers(int32_t *pnCount)
{
  static const OzmBmpMemberInfo_s *s_pMembers = [] {
    static OzmBmpMemberInfo_s s_aMembers[4];
    const OzmBmp_c oBmp;
    s_aMembers[0] = {"OzmBmp",       "oBmpObj",      "OzmObjRef", OffsetOf(oBmp, oBmp.oBmpObj),
                     "OzmBmpObj id", "OzmBmpObj ID", 0,           "Data"};
    s_aMembers[1] = {"OzmBmp",      "cBLOB",       "OzmBLOB", OffsetOf(oBmp, oBmp.cBLOB),
                     "Bitmap data", "Bitmap data", 0,         "Data"};
    s_aMembers[2] = {"OzmBmp",
                     "cSize",
                     "N32x2",
                     OffsetOf(oBmp, oBmp.cSize),
                     "Bitmap size",
                     "Bitmap size, width and height",
                     0,
                     "Data"};
    s_aMembers[3] = {"OzmBmp",       "nPitch",       "N32", OffsetOf(oBmp, oBmp.nPitch),
                     "Bitmap pitch", "Bitmap pitch", 0,     "Data"};
    return s_aMembers;
  }();
  *pnCount = 4;
  return s_pMembers;
}

const OzmBmpMemberInfo_s &OzmBmp_GetEnumValueIconMember()
{
  static const OzmBmpMemberInfo_s s_oMember = [] {
    const OzmEnumValue_c oValue;
    return OzmBmpMemberInfo_s{"OzmEnumValue", "cBmp", "OzmBmp", OffsetOf(oValue, oValue.cBmp),
                              "cBmp",         "cBmp", 8,        "Data"};
  }();
  return s_oMember;
}

// --- Handlers -------------------------------------------------------------------------------------------

void OzmBmp_OnBeginDelete(void *pValue, uint16_t, OzmEC_c *pContext)
{
  if (pContext) AsBmp(pValue)->Clear();
}

void OzmBmp_OnCopySubObject(void *pValue, uint16_t, OzmEC_c *pContext)
{
  auto *pCopy = static_cast<OzmECCopySubObj_c *>(pContext);
  if (!pCopy) return;
  if (pCopy->isConstruct) new (pValue) OzmBmp_c();
  // Clearing a bitmap copied onto itself would lose it.
  if (pCopy->pSource == pValue) return;
  OzmBmp_c *pDestination = AsBmp(pValue);
  pDestination->Clear();
  *pDestination = static_cast<const OzmBmp_c *>(pCopy->pSource);
}

// Pixels, references and run-time state say nothing stable about a bitmap member's value.
void OzmBmp_OnCalculateHash(void *, uint16_t, OzmEC_c *) {}

// --- Registration ---------------------------------------------------------------------------------------

void OzmBmp_RegisterTypes()
{
  const OzmBmpTypeInfo_s &r = kBmpType;
  g_uBmpTypeID = OzmObjType_Register(r.szName, r.szBaseName, (uint32_t)r.nSize, r.szDisplayName,
                                     r.szPluralDisplayName, r.szDescription, r.szCategory, nullptr);
  BmpObjRefContext().uRequiredObjType = g_uBmpTypeID;
  int32_t nMembers = 0;
  const OzmBmpMemberInfo_s *pMembers = OzmBmp_GetMembers(&nMembers);
  for (int32_t i = 0; i < nMembers; ++i)
    AddMember(pMembers[i], i == 0 ? &BmpObjRefContext() : nullptr);

  struct Row_s
  {
    uint16_t uEvent;
    OzmSubObjEventHandler_t pHandler;
  };
  const Row_s aRows[] = {
      {OzmECBeginDelete_c::GetEventType(), &OzmBmp_OnBeginDelete},
      {OzmECCopySubObj_c::GetEventType(), &OzmBmp_OnCopySubObject},
      {OzmECCalculateHash_c::GetEventType(), &OzmBmp_OnCalculateHash},
  };
  for (const Row_s &rRow : aRows)
    OzmObjType_SetTypeEventHandlerByID(g_uBmpTypeID, rRow.uEvent, rRow.pHandler);

  // The enumerator value keeps its icon member across a re-registration of the bitmap type.
  const OzmBmpMemberInfo_s &rIcon = OzmBmp_GetEnumValueIconMember();
  const uint16_t uEnumValue = OzmObj_FindRegisteredTypeID(rIcon.szOwnerType);
  if (uEnumValue && !OzmObjType_FindSubObj(uEnumValue, rIcon.szInternalName)) AddMember(rIcon, nullptr);
}

void OzmBmp_UnregisterTypes()
{
  if (OzmObj_FindRegisteredTypeID(kBmpType.szName)) OzmObjType_UnregisterByName(kBmpType.szName, 0);
  g_uBmpTypeID = 0;
}

uint16_t OzmBmp_GetTypeID()
{
  return g_uBmpTypeID && OzmObjType_GetObjType(g_uBmpTypeID) ? g_uBmpTypeID : 0;
}

void OzmBmpObj_RegisterType()
{
  const OzmBmpTypeInfo_s &r = kBmpObjType;
  const uint16_t uType = OzmObj_RegisterClass<OzmBmpObj_c, OzmObj_c>(
      r.szName, r.szBaseName, r.szDisplayName, r.szPluralDisplayName, r.szDescription, r.szCategory);
  OzmObjType_SetEventHandlerByID(uType, OzmECEndCreate_c::GetEventType(), &ClearBitmapPointer);
  OzmObjType_SetEventHandlerByID(uType, OzmECBeginDelete_c::GetEventType(), &ClearBitmapPointer);
  OzmObjType_SetEventHandlerByID(uType, OzmECUpdateInternalData_c::GetEventType(), &DoNothing);
  const OzmBmpObjHooks_s oHooks = {&CreateBmpObj, &DeleteBmpObj, &OzmBmpObj_FindBitmap};
  OzmBmp_SetObjHooks(&oHooks);
}

void OzmBmpObj_UnregisterType()
{
  OzmBmp_SetObjHooks(nullptr);
  uint16_t *pSlot = OzmBmpObj_c::GetStaticOzmObjTypeSlot();
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) OzmObjType_Unregister(pSlot, 0);
  *pSlot = 0;
}

uint16_t OzmBmpObj_GetTypeID()
{
  const uint16_t uType = OzmBmpObj_c::GetStaticOzmObjType();
  return uType && OzmObjType_GetObjType(uType) ? uType : 0;
}

OzmBmp_c *OzmBmpObj_FindBitmap(int64_t nObjID)
{
  OzmBmpObj_c *pObj = FindBmpObj(nObjID);
  return pObj ? pObj->pcBmp : nullptr;
}

void OzmBmpGrowingList_RegisterType()
{
  const OzmBmpTypeInfo_s &r = kBmpGrowingListType;
  OzmGrowingList_RegisterValueListKind(r.szName, r.szBaseName, r.szDisplayName, r.szPluralDisplayName,
                                       r.szDescription, kBmpType.szName);
}

void OzmBmpGrowingList_UnregisterType()
{
  const char *szName = kBmpGrowingListType.szName;
  if (OzmObj_FindRegisteredTypeID(szName)) OzmObjType_UnregisterByName(szName, 0);
}

void OzmBmpTypes_Register()
{
  OzmBmp_RegisterTypes();
  OzmBmpObj_RegisterType();
}

void OzmBmpTypes_Unregister()
{
  OzmBmpObj_UnregisterType();
  OzmBmp_UnregisterTypes();
}

void OzmBmpTypes_RegisterReadoutAndList()
{
  OzmReadoutType_RegisterType();
  OzmBmpGrowingList_RegisterType();
}

void OzmBmpTypes_UnregisterReadoutAndList()
{
  OzmBmpGrowingList_UnregisterType();
  OzmReadoutType_UnregisterType();
}
