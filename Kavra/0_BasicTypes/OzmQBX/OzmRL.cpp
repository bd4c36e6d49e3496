#include "0_BasicTypes/OzmQBX/OzmRL.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "1_AtomicTypes/OzmASCII.h"
#include "4_ObjectModel/OzmEnumValue.h"
#include "4_ObjectModel/OzmGrowingListSubObj.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

OzmEnumValueListOzmObjTypeContext_c g_oTypeEnumContext;

struct KindRow_s
{
  int32_t eValue;
  const char *szInternal;
  const char *szVisible;
  const char *szDescription;
};

const KindRow_s c_aKinds[] = {
    {eOzmRLTypeNone, "OZMRL_TYPE_NONE", "(None)", "No resource specified"},
    {eOzmRLTypeObj, "OZMRL_TYPE_OZMOBJ", "Object", "Object reference"},
    {eOzmRLTypeSubObjCategory, "OZMRL_TYPE_OZMSUBOBJCATEGORY", "Subobject category",
     "Subobject category reference"},
    {eOzmRLTypeSubObj, "OZMRL_TYPE_OZMSUBOBJ", "Subobject", "Subobject reference"},
};

// The marker of the context's last segment: its position, or -1 when that segment has none.
int32_t FindKindMarker(const char *szContext, int32_t nLength)
{
  int32_t nSegment = 0;
  for (int32_t i = nLength - 1; i >= 0; --i)
    if (szContext[i] == '/') {
      nSegment = i + 1;
      break;
    }
  for (int32_t i = nLength - 1; i >= nSegment; --i)
    if (szContext[i] == OZMRL_KIND_MARKER) return i;
  return -1;
}

int32_t KindOfWord(const char *szWord)
{
  if (strcmp(szWord, "OzmSubObjCategory") == 0) return eOzmRLTypeSubObjCategory;
  if (strcmp(szWord, "OzmSubObject") == 0) return eOzmRLTypeSubObj;
  return eOzmRLTypeObj;
}

// The name part of the context (its length) and the kind.
int32_t SplitContext(const OzmString_c &rContext, int32_t *pnNameLength)
{
  const char *sz = rContext.GetNonNullBuffer();
  const int32_t nLength = (int32_t)strlen(sz);
  const int32_t nMarker = FindKindMarker(sz, nLength);
  *pnNameLength = nMarker < 0 ? nLength : nMarker;
  return nMarker < 0 ? eOzmRLTypeObj : KindOfWord(sz + nMarker + 1);
}

} // namespace

OzmRL_c::OzmRL_c(int64_t nLocalObjID)
{
  if (const OzmObj_c *pObj = OzmObj_GetOzmObjByID(nLocalObjID)) SetObject(pObj);
}

OzmRL_c::OzmRL_c(const OzmFullObjID_g &rID, int32_t eObjType)
    : oThread(rID.nThreadID), oObj(rID.nObjID), eOzmRLObjType(eObjType)
{}

OzmRL_c::OzmRL_c(const OzmObj_c *pObj)
{
  SetObject(pObj);
}

void OzmRL_c::Clear()
{
  oThread = oObj = -1;
  cOzmRLContext.Clear();
  eOzmRLObjType = 0;
  nContextNumber1 = nContextNumber2 = 0;
}

void OzmRL_c::SetObject(const OzmObj_c *pObj)
{
  if (!pObj) {
    Clear();
    return;
  }
  oThread = OzmObj_GetCurrentThreadID();
  oObj = pObj->GetOzmObjID();
  eOzmRLObjType = pObj->GetOzmObjType();
}

void OzmRL_c::Set(int64_t nThreadID, int64_t nObjID, int32_t eObjType)
{
  oThread = nThreadID;
  oObj = nObjID;
  eOzmRLObjType = eObjType;
}

void OzmRL_c::Set(const OzmFullObjID_g &rID, int32_t eObjType)
{
  Set(rID.nThreadID, rID.nObjID, eObjType);
}

void OzmRL_c::SetSubObject(int64_t nThreadID, int64_t nObjID, const char *szSubObjName)
{
  oThread = nThreadID;
  oObj = nObjID;
  cOzmRLContext.Assign(szSubObjName);
  cOzmRLContext.Add(&OZMRL_KIND_MARKER, 1);
  cOzmRLContext.Add("OzmSubObject");
}

void OzmRL_c::SetSubObjectByNumber(int64_t nThreadID, int64_t nObjID, int32_t nSubObjNumber)
{
  const OzmObj_c *pObj = OzmObj_GetOzmObjByID(nObjID);
  const OzmObjType_c *pType = pObj ? OzmObjType_GetObjType(pObj->GetOzmObjType()) : nullptr;
  const OzmSubObjType_c *pMember = pType ? pType->GetSubObj(nSubObjNumber) : nullptr;
  if (!pMember) {
    Clear();
    return;
  }
  SetSubObject(nThreadID, nObjID, pMember->GetInternalName());
}

void OzmRL_c::SetIdFromObject(const OzmObj_c *pObj)
{
  if (pObj) {
    oThread = OzmObj_GetCurrentThreadID();
    oObj = pObj->GetOzmObjID();
  } else {
    oThread = oObj = -1;
  }
}

int32_t OzmRL_c::GetKind() const
{
  int32_t nNameLength = 0;
  return SplitContext(cOzmRLContext, &nNameLength);
}

void OzmRL_c::GetContextName(OzmString_c *pName) const
{
  GetContextNameAndKind(pName);
}

int32_t OzmRL_c::GetContextNameAndKind(OzmString_c *pName) const
{
  int32_t nNameLength = 0;
  const int32_t eKind = SplitContext(cOzmRLContext, &nNameLength);
  if (nNameLength > 0)
    pName->Assign(cOzmRLContext.GetNonNullBuffer(), nNameLength);
  else
    pName->Clear();
  return eKind;
}

void OzmRL_c::GetContextNameAndObject(int64_t *pObjID, OzmString_c *pName) const
{
  *pObjID = oObj;
  GetContextNameAndKind(pName);
}

int32_t OzmRL_c::ResolveObjectType()
{
  eOzmRLObjType = 0;
  const int32_t eKind = GetKind();
  if (eKind == eOzmRLTypeSubObjCategory || eKind == eOzmRLTypeSubObj) return eKind;
  if (const OzmObj_c *pObj = OzmObj_GetOzmObjByID(oObj)) eOzmRLObjType = pObj->GetOzmObjType();
  return eOzmRLObjType;
}

OzmObj_c *OzmRL_c::GetLocalObject() const
{
  const int32_t eKind = GetKind();
  if (eKind == eOzmRLTypeSubObjCategory || eKind == eOzmRLTypeSubObj) return nullptr;
  return OzmObj_GetOzmObjByID(oObj);
}

void OzmRL_c::ResolveLocalThread()
{
  if (oThread == -1) oThread = OzmObj_GetCurrentThreadID();
}

bool OzmRL_c::IsEqual(const OzmRL_c &rOther, bool isCompareThreads) const
{
  if (!GetFullID().IsEqual(rOther.GetFullID(), isCompareThreads)) return false;
  if (nContextNumber1 != rOther.nContextNumber1 || nContextNumber2 != rOther.nContextNumber2) return false;
  int32_t nLength = 0, nOtherLength = 0;
  if (SplitContext(cOzmRLContext, &nLength) != SplitContext(rOther.cOzmRLContext, &nOtherLength))
    return false;
  return nLength == nOtherLength && memcmp(cOzmRLContext.GetNonNullBuffer(),
                                           rOther.cOzmRLContext.GetNonNullBuffer(), (size_t)nLength) == 0;
}

uint64_t OzmRL_c::Hash() const
{
  return OzmASCII_Hash64(cOzmRLContext.GetNonNullBuffer()) * 348794543ull + GetFullID().Hash() * 894354355ull;
}

void OzmRL_c::ToText(OzmString_c *pText) const
{
  pText->Clear();
  if (oThread == -1) {
    pText->Add("(Current thread):");
  } else {
    pText->Add(oThread);
    pText->Add(":");
  }
  pText->Add(oObj);
  pText->Add(" (\"");
  pText->Add(cOzmRLContext);
  pText->Add("\")");
}

// --- Registration --------------------------------------------------------------------------------------

void OzmRL_OnCopySubObject(void *pValue, uint16_t, OzmEC_c *pContext)
{
  const auto *pCopy = static_cast<const OzmECCopySubObj_c *>(pContext);
  if (!pCopy) return;
  if (pCopy->isConstruct) new (pValue) OzmRL_c();
  OzmRL_c *pRL = static_cast<OzmRL_c *>(pValue);
  if (pCopy->pSource == pValue) return;
  if (pCopy->pSource)
    *pRL = *static_cast<const OzmRL_c *>(pCopy->pSource);
  else
    pRL->Clear();
}

// Member creation makes the ids 0; a new locator names nothing.
void OzmRL_OnEndCreate(void *pValue, uint16_t, OzmEC_c *)
{
  OzmRL_c *pRL = static_cast<OzmRL_c *>(pValue);
  pRL->oThread = pRL->oObj = -1;
}

void OzmRL_c::RegisterProperties(const char *szTypeName, int32_t nOffset, const char *szObjRefType,
                                 const char *szCategory, const char *szObjDisplayName,
                                 OzmSubObjTypeContext_c *pObjContext)
{
  OzmObjType_AddSubObj(szTypeName, "OzmThreadRef", nOffset + (int32_t)offsetof(OzmRL_c, oThread), "oThread",
                       "Thread", "This property contains the ID of the thread who owns the target object",
                       OZMSUBOBJ_NOT_LISTED, szCategory, nullptr, nullptr);
  OzmObjType_AddSubObj(szTypeName, szObjRefType, nOffset + (int32_t)offsetof(OzmRL_c, oObj), "oObj",
                       szObjDisplayName, "This property contains the ID of the target object", 0, szCategory,
                       pObjContext, nullptr);
  OzmObjType_AddSubObj(szTypeName, "OzmString", nOffset + (int32_t)offsetof(OzmRL_c, cOzmRLContext),
                       "cOzmRLContext", "Context string",
                       "This property is a string which serves as a specifier for the resource locator. When "
                       "referring to a file, for instance, this string contains the filename while the "
                       "thread/object ID contains a reference to the file I/O object which can be used to "
                       "access the file.",
                       OZMSUBOBJ_SYSTEM, szCategory, nullptr, nullptr);
  OzmObjType_AddSubObj(szTypeName, "OzmObjType", nOffset + (int32_t)offsetof(OzmRL_c, eOzmRLObjType),
                       "eOzmRLObjType", "Object type",
                       "When the OzmRL points to an object, this parameter contains the object type",
                       OZMSUBOBJ_SYSTEM, szCategory, nullptr, nullptr);
}

uint16_t OzmRL_c::RegisterType(const char *szName, const char *szObjRefType, const char *szDisplayName,
                               const char *szPluralDisplayName, const char *szDescription,
                               OzmObjTypeContext_c *pTypeContext, OzmSubObjTypeContext_c *pObjContext)
{
  const uint16_t uID = OzmObjType_Register(szName, "OzmSubObject", (uint32_t)sizeof(OzmRL_c), szDisplayName,
                                           szPluralDisplayName, szDescription, "", pTypeContext);
  OzmObjType_SetTypeEventHandlerByID(uID, OzmECCopySubObj_c::GetEventType(), &OzmRL_OnCopySubObject);
  OzmObjType_SetTypeEventHandlerByID(uID, OzmECEndCreate_c::GetEventType(), &OzmRL_OnEndCreate);
  RegisterProperties(szName, 0, szObjRefType, "Data", "Object", pObjContext);
  return uID;
}

void OzmRL_c::RegisterTypes()
{
  g_oTypeEnumContext.cValueList.Clear();
  for (const KindRow_s &r : c_aKinds)
    g_oTypeEnumContext.AddEnumValue(nullptr, r.eValue, r.szVisible, r.szInternal, r.szDescription, 0,
                                    nullptr);
  OzmObjType_Register("OzmRLType", "OzmSystemEnum32", 4, "Resource locator type enumerator",
                      "Resource locator type enumerators",
                      "This enumerator contains the available types of resource locators", "",
                      &g_oTypeEnumContext);

  const uint16_t uRL = OzmObjType_Register(
      "OzmRL", "OzmSubObject", (uint32_t)sizeof(OzmRL_c), "Ozm resource locator", "Ozm resource locators",
      "This is a resource locator, i.e. an combination of an object ID and an optional context string/number "
      "that further specifies the resource link",
      "", nullptr);
  OzmObjType_SetTypeEventHandlerByID(uRL, OzmECCopySubObj_c::GetEventType(), &OzmRL_OnCopySubObject);
  OzmObjType_SetTypeEventHandlerByID(uRL, OzmECEndCreate_c::GetEventType(), &OzmRL_OnEndCreate);
  RegisterProperties("OzmRL", 0, "OzmObjRef", "Behavior", "Object", nullptr);

  OzmGrowingList_RegisterValueListKind("OzmRLGrowingList", "OzmGrowingList", "Node ID list", "Node ID lists",
                                       "List of node IDs", "OzmRL");
}

void OzmRL_c::UnregisterTypes()
{
  const char *aszTypes[] = {"OzmRLGrowingList", "OzmRL", "OzmRLType"};
  for (const char *szType : aszTypes)
    if (OzmObj_FindRegisteredTypeID(szType)) OzmObjType_UnregisterByName(szType, 0);
}

uint16_t OzmRL_c::GetTypeID()
{
  return OzmObj_FindRegisteredTypeID("OzmRL");
}

uint16_t OzmRLType_GetTypeID()
{
  return OzmObj_FindRegisteredTypeID("OzmRLType");
}

uint16_t OzmRLGrowingList_GetTypeID()
{
  return OzmObj_FindRegisteredTypeID("OzmRLGrowingList");
}
