#include "4_ObjectModel/OzmGrowingListSubObj.h"

#include <climits>
#include <cstring>
#include <new>

#include "2_Misc/OzmDebug.h"
#include "4_ObjectModel/OzmAtomicSubObj.h"
#include "4_ObjectModel/OzmECGetOzmSubObjInterface.h"
#include "4_ObjectModel/OzmECObjModel.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjStoreToken.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmObjTypeTable.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmSubObjText.h"
#include "4_ObjectModel/OzmSubObjectHandlers.h"
#include "4_ObjectModel/OzmSubObjType.h"

static const char *const c_szSource = "4_ObjectModel\\OzmGrowingListSubObj";

namespace {

// Values nest (a list of compounds holding strings ...), but never this deep.
constexpr int32_t c_nMaxValueNesting = 32;

const OzmObjType_c *KindOf(uint16_t uKind)
{
  return uKind ? OzmObjType_GetObjType(uKind) : nullptr;
}

int32_t KindSize(uint16_t uKind)
{
  const OzmObjType_c *pType = KindOf(uKind);
  return pType ? (int32_t)pType->GetObjectSize() : 0;
}

OzmGrowingListBase_c *AsList(void *pValue)
{
  return static_cast<OzmGrowingListBase_c *>(pValue);
}

void *Element(OzmGrowingListBase_c *pList, int32_t nIndex)
{
  return pList->GetItemAddress(nIndex);
}

// --- Item kinds of the value lists ----------------------------------------------------------------------

// The item kind each list kind names, by the list kind's id. An entry counts only while the id still
// belongs to the type that made it (a registry started again hands the ids out afresh).
struct ItemKindEntry_s
{
  const char *szListKind;
  const char *szItemKind;
};
ItemKindEntry_s g_aItemKinds[OZMOBJTYPE_CAPACITY] = {};

const char *ItemKindNameOf(uint16_t uListKind)
{
  const uint16_t *pBases = OzmObjType_GetBaseIDArray();
  for (int32_t nDepth = 0; uListKind && nDepth < 64; ++nDepth) {
    const ItemKindEntry_s &r = g_aItemKinds[uListKind];
    const OzmObjType_c *pType = OzmObjType_GetObjType(uListKind);
    if (r.szItemKind && pType && strcmp(pType->GetName(), r.szListKind) == 0) return r.szItemKind;
    uListKind = pBases ? pBases[uListKind] : 0;
  }
  return nullptr;
}

void OnGetListItemObjTypeFromTable(void *, uint16_t uValueType, OzmEC_c *pContext)
{
  if (!pContext) return;
  const char *szItem = ItemKindNameOf(uValueType);
  if (!szItem) return;
  // The object-reference kind answers through its own accessor; the others by name when asked.
  const uint16_t uItem =
      strcmp(szItem, "OzmObjRef") == 0 ? OzmObjRef_GetTypeID() : OzmObjType_GetIDByName(szItem, 1);
  static_cast<OzmECGetListItemObjType_c *>(pContext)->uResult = uItem;
}

void SetItemKind(uint16_t uListKind, const char *szListKind, const char *szItemKind)
{
  if (!uListKind) return;
  g_aItemKinds[uListKind] = {szListKind, szItemKind};
  if (const uint16_t uEvent = OzmECGetListItemObjType_GetEventType())
    OzmObjType_SetTypeEventHandlerByID(uListKind, uEvent, &OnGetListItemObjTypeFromTable);
}

uint16_t ItemKindOfValue(uint16_t uListKind, const OzmEC_c *pContext)
{
  return OzmGrowingList_AskItemType(uListKind, pContext ? pContext->pcSubObjOwner : nullptr,
                                    pContext ? pContext->PropertyDescriptor : nullptr);
}

// A list whose elements are not values of its item kind would be read and written past its elements: a
// registration fault.
bool HasItems(const OzmGrowingListBase_c *pList, uint16_t uItem)
{
  if (!uItem || !KindOf(uItem)) return false;
  if (KindSize(uItem) != pList->GetElementSize())
    OZM_ERROR(c_szSource, "List \"%s\" holds elements of %d bytes, but its item kind %s has %d",
              pList->GetDebugName(), pList->GetElementSize(), KindOf(uItem)->GetName(), KindSize(uItem));
  return true;
}

// --- Elements -------------------------------------------------------------------------------------------

void ConstructHandles(void *pValue, uint16_t uKind, int32_t nDepth)
{
  const OzmObjType_c *pType = KindOf(uKind);
  if (!pType) return;
  if (nDepth > c_nMaxValueNesting)
    OZM_ERROR(c_szSource, "Value of kind %s nested too deep", pType->GetName());
  // A kind with a copy of its own makes its values itself; the generic copy leaves that to the components.
  const bool isOwnCopy = OzmObjType_GetTypeEventHandler(uKind, OzmECCopySubObj_c::GetEventType()) !=
                         &OzmSubObject_OnCopySubObject;
  if (!isOwnCopy && pType->GetSubObjCount() > 0) {
    for (int32_t i = 0; i < pType->GetSubObjCount(); ++i) {
      const OzmSubObjType_c *pMember = pType->GetSubObj(i);
      ConstructHandles((char *)pValue + pMember->GetOffset(), pMember->GetTypeID(), nDepth + 1);
    }
    return;
  }
  // Kinds with handles (strings, BLOBs, lists) make them on a copy into raw memory; a copy without
  // source leaves them empty.
  OzmReusableEC_tc<OzmECCopySubObj_c> oCopy;
  oCopy->isConstruct = 1;
  oCopy->pSource = nullptr;
  OzmObj_TriggerSubObjEvent(pValue, uKind, nullptr, nullptr, OzmECCopySubObj_c::GetEventType(), oCopy.Get());
}

void EndCreateTree(void *pValue, uint16_t uKind, OzmObj_c *pOwner, OzmECEndCreate_c *pContext, int32_t nDepth)
{
  const OzmObjType_c *pType = KindOf(uKind);
  if (!pType) return;
  if (nDepth > c_nMaxValueNesting)
    OZM_ERROR(c_szSource, "Value of kind %s nested too deep", pType->GetName());
  for (int32_t i = 0; i < pType->GetSubObjCount(); ++i) {
    const OzmSubObjType_c *pMember = pType->GetSubObj(i);
    EndCreateTree((char *)pValue + pMember->GetOffset(), pMember->GetTypeID(), pOwner, pContext, nDepth + 1);
  }
  OzmObj_TriggerSubObjEvent(pValue, uKind, pOwner, nullptr, OzmECEndCreate_c::GetEventType(), pContext);
}

void DestroyTree(void *pValue, uint16_t uKind, int32_t nDepth)
{
  const OzmObjType_c *pType = KindOf(uKind);
  if (!pType) return;
  if (nDepth > c_nMaxValueNesting)
    OZM_ERROR(c_szSource, "Value of kind %s nested too deep", pType->GetName());
  OzmReusableEC_tc<OzmECBeginDelete_c> oDelete;
  OzmObj_TriggerSubObjEvent(pValue, uKind, nullptr, nullptr, OzmECBeginDelete_c::GetEventType(),
                            oDelete.Get());
  for (int32_t i = 0; i < pType->GetSubObjCount(); ++i) {
    const OzmSubObjType_c *pMember = pType->GetSubObj(i);
    DestroyTree((char *)pValue + pMember->GetOffset(), pMember->GetTypeID(), nDepth + 1);
  }
}

// Appends n elements holding their kind's creation values; the index of the first.
int32_t AppendDefaults(OzmGrowingListBase_c *pList, int32_t nCount, uint16_t uItem, OzmObj_c *pOwner)
{
  const int32_t nFirst = pList->GetCount();
  pList->InsertRange(nCount, nFirst);
  // Values in raw memory are made complete by the list itself; class elements have their handles, plain
  // ones nothing yet.
  if (!dynamic_cast<OzmGrowingListValue_c *>(pList))
    for (int32_t i = nFirst; i < nFirst + nCount; ++i)
      OzmSubObjValue_EndCreate(Element(pList, i), uItem, pOwner);
  return nFirst;
}

// --- Text --------------------------------------------------------------------------------------------

// The rest of a statement: up to ";" at the outer level, or up to the "}" that closes the block it stands
// in (left for the block), or a whole block it opens.
void SkipStatement(const char **ppCursor)
{
  int32_t nDepth = 0;
  OzmObjStoreToken oToken;
  for (;;) {
    const char *pBefore = *ppCursor;
    if (!OzmObjStore_NextToken(&oToken, ppCursor)) return;
    if (oToken.IsChar('{')) {
      ++nDepth;
    } else if (oToken.IsChar(';')) {
      if (nDepth == 0) return;
    } else if (oToken.IsChar('}')) {
      if (nDepth == 0) {
        *ppCursor = pBefore;
        return;
      }
      if (--nDepth == 0) return;
    }
  }
}

bool NextTokenIsChar(const char **ppCursor, char c)
{
  OzmObjStoreToken oToken;
  return OzmObjStore_NextToken(&oToken, ppCursor) && oToken.IsChar(c);
}

// What is left of the input for counts read from it: its known end, else its terminator.
int64_t RemainingInput(const OzmECTextReader_c *pReader)
{
  const int64_t nRemaining = OzmSubObjText_GetRemaining(pReader);
  if (nRemaining >= 0 || pReader->isBinary) return nRemaining;
  return (int64_t)strlen(*pReader->ppCursor);
}

// Every element takes at least one byte of the input (a digit, a separator, a byte of its binary form),
// so a count larger than what is left cannot be true.
bool IsCountPlausible(const OzmECTextReader_c *pReader, int64_t nCount)
{
  if (nCount <= 0) return true;
  const int64_t nRemaining = RemainingInput(pReader);
  return nRemaining >= 0 && nCount <= nRemaining;
}

void RefuseCount(OzmECTextReader_c *pReader, int64_t nCount)
{
  char aText[32];
  const int nLength = snprintf(aText, sizeof(aText), "%lld", (long long)nCount);
  OzmSubObjText_Refuse(pReader, "List count larger than its text", aText, nLength);
}

void ReadCompact(OzmGrowingListBase_c *pList, uint16_t uValueType, OzmECTextReader_c *pReader)
{
  int32_t nCount = 0;
  if (pReader->isBinary) {
    if (!OzmSubObjText_ReadBytes(pReader, &nCount, (int64_t)sizeof(nCount))) return;
  } else {
    char aToken[OZMSUBOBJTEXT_NUMBER_BUFFER];
    if (!OzmSubObjText_NextNumberToken(pReader, aToken, "Malformed list count")) return;
    if (!OzmSubObjText_ParseInt32(aToken, &nCount)) {
      OzmSubObjText_Refuse(pReader, "Malformed list count", aToken, (int64_t)strlen(aToken));
      return;
    }
  }
  const uint16_t uItem = ItemKindOfValue(uValueType, pReader);
  if (nCount > 0 && !HasItems(pList, uItem)) {
    OzmSubObjText_Refuse(pReader, "List of items without a registered kind", nullptr, 0);
    return;
  }
  if (!IsCountPlausible(pReader, nCount)) {
    RefuseCount(pReader, nCount);
    return;
  }
  pList->Clear();
  if (nCount == 0) return;
  const char *&rCursor = *pReader->ppCursor;
  if (!pReader->isBinary && *rCursor) ++rCursor; // the comma
  if (nCount < 0) return;
  AppendDefaults(pList, nCount, uItem, pReader->pcSubObjOwner);
  for (int32_t i = 0; i < nCount; ++i) {
    if (i > 0 && !pReader->isBinary && *rCursor) ++rCursor;
    // A refused element ends the read: what follows it cannot be placed.
    if (!OzmSubObjText_Read(pReader, Element(pList, i), uItem, pReader->pcSubObjOwner,
                            pReader->PropertyDescriptor))
      return;
  }
}

void ReadPlain(OzmGrowingListBase_c *pList, uint16_t uValueType, OzmECTextReader_c *pReader)
{
  const char **ppCursor = pReader->ppCursor;
  OzmObjStoreToken oToken;
  if (!OzmObjStore_NextToken(&oToken, ppCursor)) {
    SkipStatement(ppCursor);
    return;
  }
  const bool isBraced = oToken.IsChar('{');
  if (isBraced && !OzmObjStore_NextToken(&oToken, ppCursor)) {
    SkipStatement(ppCursor);
    return;
  }
  char aCount[OZMSUBOBJTEXT_NUMBER_BUFFER];
  int32_t nCount = 0;
  if (!oToken.CopyText(aCount, sizeof(aCount), false) || !OzmSubObjText_ParseInt32(aCount, &nCount)) {
    OzmSubObjText_Refuse(pReader, "Malformed list count", oToken.pStart, oToken.GetLength());
    SkipStatement(ppCursor);
    return;
  }
  const uint16_t uItem = ItemKindOfValue(uValueType, pReader);
  if (nCount > 0 && !HasItems(pList, uItem)) {
    OzmSubObjText_Refuse(pReader, "List of items without a registered kind", nullptr, 0);
    SkipStatement(ppCursor);
    return;
  }
  if (!IsCountPlausible(pReader, nCount)) {
    RefuseCount(pReader, nCount);
    SkipStatement(ppCursor);
    return;
  }
  pList->Clear();
  if (nCount > 0) {
    AppendDefaults(pList, nCount, uItem, pReader->pcSubObjOwner);
    for (int32_t i = 0; i < nCount; ++i) {
      // A list that breaks off keeps all its elements: those read so far, the others as created.
      if (!NextTokenIsChar(ppCursor, ',')) {
        SkipStatement(ppCursor);
        return;
      }
      OzmSubObjText_Read(pReader, Element(pList, i), uItem, pReader->pcSubObjOwner,
                         pReader->PropertyDescriptor);
    }
  }
  if (isBraced && !NextTokenIsChar(ppCursor, '}')) SkipStatement(ppCursor);
}

// --- Functions -----------------------------------------------------------------------------------------

OzmECSubObjFunctionList_c *AsFunctionList(OzmECSubObjFunctionCall_c *pCall)
{
  return dynamic_cast<OzmECSubObjFunctionList_c *>(pCall);
}

uint16_t FunctionItem(OzmECSubObjFunctionCall_c *pCall)
{
  const OzmECSubObjFunctionList_c *pList = AsFunctionList(pCall);
  return pList ? pList->uItemType : 0;
}

// The argument as an index or count; false when there is none or it is no number.
bool ArgumentValue(const OzmECSubObjFunctionCall_c *pCall, int32_t *pValue)
{
  if (pCall->cParameters.GetSize() == 0) return false;
  return OzmSubObjText_ParseInt32(pCall->cParameters.GetNonNullBuffer(), pValue);
}

void FnClear(void *, void *pSubObj, void *, OzmECSubObjFunctionCall_c *pCall)
{
  AsList(pSubObj)->Clear();
  pCall->cResult = "0";
  pCall->isChanged = 1;
}

void DeleteAt(void *pSubObj, OzmECSubObjFunctionCall_c *pCall, bool isKeepOrder)
{
  OzmGrowingListBase_c *pList = AsList(pSubObj);
  int32_t nIndex = 0;
  if (!ArgumentValue(pCall, &nIndex) || nIndex < 0 || nIndex >= pList->GetCount()) return;
  const int32_t nLast = pList->GetCount() - 1;
  if (!isKeepOrder && nIndex != nLast) {
    const uint16_t uItem = FunctionItem(pCall);
    if (!HasItems(pList, uItem)) return;
    OzmReusableEC_tc<OzmECCopySubObj_c> oCopy;
    oCopy->pSource = Element(pList, nLast);
    OzmObj_TriggerSubObjEvent(Element(pList, nIndex), uItem, nullptr, nullptr,
                              OzmECCopySubObj_c::GetEventType(), oCopy.Get());
    pList->RemoveRange(nLast, 1);
  } else {
    pList->RemoveRange(nIndex, 1);
  }
  pCall->isChanged = 1;
}

void FnDelete(void *, void *pSubObj, void *, OzmECSubObjFunctionCall_c *pCall)
{
  DeleteAt(pSubObj, pCall, false);
}

void FnDeleteMaintainSortOrder(void *, void *pSubObj, void *, OzmECSubObjFunctionCall_c *pCall)
{
  DeleteAt(pSubObj, pCall, true);
}

void FnGetCount(void *, void *pSubObj, void *, OzmECSubObjFunctionCall_c *pCall)
{
  pCall->cResult.SetInt64(AsList(pSubObj)->GetCount());
  pCall->isChanged = 0;
}

void FnAdd(void *, void *pSubObj, void *, OzmECSubObjFunctionCall_c *pCall)
{
  OzmGrowingListBase_c *pList = AsList(pSubObj);
  int32_t nCount = 1;
  if (pCall->cParameters.GetSize() != 0 && !ArgumentValue(pCall, &nCount)) return;
  if (nCount <= 0) return;
  const uint16_t uItem = FunctionItem(pCall);
  if (!HasItems(pList, uItem)) return;
  // The count comes from a client: a list cannot hold more than 2^31 - 1 elements.
  if ((int64_t)pList->GetCount() + nCount > INT32_MAX) {
    OzmObj_AddErrorMessage(3, "Add: the list cannot hold that many elements");
    return;
  }
  const OzmECSubObjFunctionList_c *pFunctions = AsFunctionList(pCall);
  const int32_t nFirst =
      AppendDefaults(pList, nCount, uItem, pFunctions ? pFunctions->pFunctionOwner : nullptr);
  pCall->cResult.SetInt64(nFirst);
  pCall->isChanged = 1;
}

void FnLock(void *, void *pSubObj, void *, OzmECSubObjFunctionCall_c *pCall)
{
  OzmGrowingListBase_c *pList = AsList(pSubObj);
  const int64_t nAddress = pList->GetCount() > 0 ? (int64_t)(intptr_t)Element(pList, 0) : 0;
  pCall->cResult.SetInt64(nAddress);
  pCall->isChanged = 0;
}

void FnUnlock(void *, void *, void *, OzmECSubObjFunctionCall_c *pCall)
{
  pCall->cResult.Clear();
  pCall->isChanged = 0;
}

const OzmSubObjFunctionEntry_s c_aListFunctions[] = {
    {"Clear", "Clear<SubObj/>List", &FnClear, "Clear list.", nullptr, {}, {}, {}, 0, {1, 0, 0, 0}},
    {"Delete",
     "Delete",
     &FnDelete,
     "Delete element N from list. The order of the elements is NOT preserved.",
     nullptr,
     {"int"},
     {"item"},
     {"0"},
     1,
     {1, 0, 0, 0}},
    {"DeleteMaintainSortOrder",
     "DeleteMaintainSortOrder",
     &FnDeleteMaintainSortOrder,
     "Delete element N from list while preserving the order of the remaining elements.",
     nullptr,
     {"int"},
     {"item"},
     {"0"},
     1,
     {1, 0, 0, 0}},
    {"GetCount",
     "Get<SubObj/>Count",
     &FnGetCount,
     "Get number of elements in list.",
     "int",
     {},
     {},
     {},
     0,
     {1, 0, 0, 1}},
    {"Add",
     "Add",
     &FnAdd,
     "Add N elements to list and return index to first element added.",
     "int",
     {"int"},
     {"count"},
     {"1"},
     1,
     {1, 0, 0, 0}},
    {"Lock",
     "Lock",
     &FnLock,
     "Lock the list and obtain a writable pointer to the first allocated element in the list.",
     "__int64",
     {},
     {},
     {},
     0,
     {1, 1, 0, 0}},
    {"Unlock",
     "Unlock",
     &FnUnlock,
     "Unlock the list and commit its elements.",
     nullptr,
     {},
     {},
     {},
     0,
     {1, 1, 0, 0}},
};

// --- Handlers without a public name -----------------------------------------------------------------------

void OnEndCreateNothing(void *, uint16_t, OzmEC_c *) {}

void OnIsAtomic(void *, uint16_t, OzmEC_c *pContext)
{
  if (pContext) static_cast<OzmECIsAtomic_c *>(pContext)->isAtomic = 0;
}

void OnBeginDelete(void *pValue, uint16_t, OzmEC_c *pContext)
{
  if (pContext) AsList(pValue)->Clear();
}

void OnGetInterface(void *pValue, uint16_t, OzmEC_c *pContext)
{
  if (pContext)
    static_cast<OzmECGetOzmSubObjInterface_c *>(pContext)->pInterface =
        static_cast<Ozm::KavraLib::ICollectionOzmSubObj *>(AsList(pValue));
}

// --- Registration
// -------------------------------------------------------------------------------------------

struct Kind_s
{
  const char *szName;
  const char *szBase;
  const char *szDisplayName;
  const char *szPluralDisplayName;
  const char *szDescription;
  const char *szItemKind; // null: the kind names none
};

const Kind_s c_aKinds[] = {
    {"OzmGrowingListBase", "OzmSubObject", "Growing list base", "Growing list bases",
     "Implements Ozm::KavraLib::ICollectionOzmSubObj", nullptr},
    {"OzmGrowingListPOD", "OzmSubObject", "Growing list of plain-old-data", "Growing lists of plain-old-data",
     "Implements Ozm::KavraLib::IPODCollectionOzmSubObj", nullptr},
    {"OzmGrowingListByRef", "OzmSubObject", "Growing list of marshal-by-reference objects.",
     "Growing lists of marshal-by-reference objects",
     "Implements Ozm::KavraLib::IByReferenceCollectionOzmSubObj", nullptr},
    {"OzmGrowingListIntArray", "OzmGrowingListByRef", "Growing list of IntArray", "Growing lists of IntArray",
     "Implements Ozm::KavraLib::IByReferenceCollectionOzmSubObj, but with Ozm::KavraLib::IIntArray pointer "
     "elements",
     "OzmIntArray"},
    {"OzmGrowingListLabeledPolyline", "OzmGrowingListByRef", "Growing list of labeled Polylines",
     "Growing lists of labeled Polylines",
     "Implements Ozm::KavraLib::IByReferenceCollectionOzmSubObj, but with Ozm::KavraLib::IExtendedPolyline "
     "pointer elements",
     "OzmLabeledPolyline"},
    {"OzmGrowingListSplineCurve", "OzmGrowingListByRef", "Growing list of spline curves",
     "Growing lists of spline curves",
     "Implements Ozm::KavraLib::IByReferenceCollectionOzmSubObj, but with Ozm::KavraLib::OzmSplineCurve "
     "pointer_c elements",
     nullptr},
    {"OzmGrowingListSplineSurface", "OzmGrowingListByRef", "Growing list of spline surfaces",
     "Growing lists of spline surfaces",
     "Implements Ozm::KavraLib::IByReferenceCollectionOzmSubObj, but with Ozm::KavraLib::OzmSplineSurface_c "
     "pointer elements",
     nullptr},
    {"OzmGrowingListPolygon", "OzmGrowingListByRef", "Growing list of Polygon", "Growing lists of Polygon",
     "Implements Ozm::KavraLib::IByReferenceCollectionOzmSubObj, but with Ozm::KavraLib::IPolygon pointer "
     "elements",
     "OzmPolygon"},
    {"OzmGrowingList", "OzmGrowingListBase", "Growing list", "Growing lists",
     "Object that handles a variable sized list of objects", nullptr},
    {"OzmObjRefGrowingList", "OzmGrowingList", "OzmObjRefGrowingList", "OzmObjRefGrowingLists",
     "OzmObjRefGrowingList", "OzmObjRef"},
    {"OzmFullObjIDGrowingList", "OzmGrowingList", "OzmFullObjIDGrowingList", "OzmFullObjIDGrowingLists",
     "OzmFullObjIDGrowingList", "OzmFullObjID"},
    {"OzmEnumValueGrowingList", "OzmGrowingList", "OzmEnumValueGrowingList",
     "Ozm enumerator value growing list", "Ozm enumerator value growing lists", "OzmEnumValue"},
};

void SetListHandlers(uint16_t uList)
{
  struct Row_s
  {
    uint16_t uEvent;
    OzmSubObjEventHandler_t pHandler;
  };
  const Row_s aRows[] = {
      {OzmECEndCreate_c::GetEventType(), &OnEndCreateNothing},
      {OzmECWriteASCII_c::GetEventType(), &OzmGrowingList_OnWriteASCII},
      {OzmECReadASCII_c::GetEventType(), &OzmGrowingList_OnReadASCII},
      {OzmECIsAtomic_c::GetEventType(), &OnIsAtomic},
      {OzmECCalculateHash_c::GetEventType(), &OzmGrowingList_OnCalculateHash},
      {OzmECEvaluateSubObjIndex_c::GetEventType(), &OzmGrowingList_OnEvaluateSubObjIndex},
      {OzmECCompareSubObj_c::GetEventType(), &OzmGrowingList_OnCompareSubObject},
      {OzmECCopySubObj_c::GetEventType(), &OzmGrowingList_OnCopySubObject},
      {OzmECSubObjFunctionCall_c::GetEventType(), &OzmGrowingList_OnSubObjFunctionCall},
      {OzmECGetOzmSubObjInterface_c::GetEventType(), &OnGetInterface},
      {OzmECBeginDelete_c::GetEventType(), &OnBeginDelete},
  };
  for (const Row_s &r : aRows)
    if (r.uEvent) OzmObjType_SetTypeEventHandlerByID(uList, r.uEvent, r.pHandler);
}

void UnregisterIfPresent(const char *szName)
{
  if (OzmObj_FindRegisteredTypeID(szName)) OzmObjType_UnregisterByName(szName, 0);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Values in raw memory

void OzmSubObjValue_Construct(void *pValue, uint16_t uKind)
{
  const OzmObjType_c *pType = KindOf(uKind);
  if (!pType || !pValue) return;
  memset(pValue, 0, pType->GetObjectSize());
  ConstructHandles(pValue, uKind, 0);
  OzmSubObjValue_EndCreate(pValue, uKind, nullptr);
}

void OzmSubObjValue_Destroy(void *pValue, uint16_t uKind)
{
  if (pValue) DestroyTree(pValue, uKind, 0);
}

void OzmSubObjValue_EndCreate(void *pValue, uint16_t uKind, OzmObj_c *pOwner)
{
  if (!pValue) return;
  OzmReusableEC_tc<OzmECEndCreate_c> oEndCreate;
  EndCreateTree(pValue, uKind, pOwner, oEndCreate.Get(), 0);
}

OzmGrowingListValue_c::OzmGrowingListValue_c(uint16_t uItemType, const char *szDebugName)
    : OzmGrowingListBase_c(KindSize(uItemType) > 0 ? KindSize(uItemType) : 1, 0, szDebugName),
      m_uItemType(uItemType)
{}

OzmGrowingListValue_c::~OzmGrowingListValue_c()
{
  OzmGrowingListValue_c::Clear();
}

void OzmGrowingListValue_c::Clear()
{
  if (m_nCount) CountChanges(1);
  for (int32_t i = m_nCount - 1; i >= 0; --i)
    OzmSubObjValue_Destroy(ItemAddress(i), m_uItemType);
  RemoveAllImpl(nullptr);
  FreeStorage();
}

void OzmGrowingListValue_c::RemoveRange(int32_t nIndex, int32_t nCount)
{
  if (nCount <= 0) return;
  OZM_ASSERT(nIndex >= 0 && (int64_t)nIndex + nCount <= m_nCount, c_szSource);
  for (int32_t i = nIndex; i < nIndex + nCount; ++i)
    OzmSubObjValue_Destroy(ItemAddress(i), m_uItemType);
  RemoveRangeImpl(nIndex, nCount, nullptr);
}

void OzmGrowingListValue_c::Reserve(int32_t nCount)
{
  ReserveImpl(nCount, nullptr);
}

void OzmGrowingListValue_c::InsertRange(int32_t nCount, int32_t nIndex)
{
  if (nCount <= 0) return;
  OZM_ASSERT(nIndex >= 0 && nIndex <= m_nCount, c_szSource);
  InsertRangeImpl(nCount, nIndex, nullptr);
  // The gap holds the bytes of the elements that moved up: every slot is made afresh.
  for (int32_t i = nIndex; i < nIndex + nCount; ++i)
    OzmSubObjValue_Construct(ItemAddress(i), m_uItemType);
}

// ---------------------------------------------------------------------------------------------------
// Handlers

void OzmGrowingList_OnWriteASCII(void *pValue, uint16_t uValueType, OzmEC_c *pContext)
{
  OzmECTextWriter_c *pWriter = OzmSubObjText_AsWriter(pContext);
  if (!pWriter) return;
  OzmGrowingListBase_c *pList = AsList(pValue);
  const uint16_t uItem = ItemKindOfValue(uValueType, pWriter);
  // Elements that cannot be written are not announced either.
  const int32_t nCount = HasItems(pList, uItem) ? pList->GetCount() : 0;
  OzmString_c *pOut = pWriter->pcOutput;
  const bool isCompact = pWriter->isCompact != 0, isBinary = pWriter->isBinary != 0;
  if (!isCompact) OzmSubObjText_Indent(pWriter);
  if (isBinary)
    pOut->Add(reinterpret_cast<const char *>(&nCount), (int)sizeof(nCount));
  else
    pOut->Add(nCount);
  if (nCount != 0 && !isBinary) pOut->Add(",");
  if (!isCompact) pOut->Add("\n");
  if (nCount == 0) return;

  OzmECIsAtomic_c oAtomic;
  oAtomic.isAtomic = KindOf(uItem)->GetSubObjCount() == 0 ? 1 : 0;
  OzmObj_TriggerSubObjEvent(Element(pList, 0), uItem, pWriter->pcSubObjOwner, pWriter->PropertyDescriptor,
                            OzmECIsAtomic_c::GetEventType(), &oAtomic);
  const bool isAtomic = oAtomic.isAtomic != 0;
  OzmObj_c *pOwner = pWriter->pcSubObjOwner;
  const OzmSubObjType_c *pDescriptor = pWriter->PropertyDescriptor;
  for (int32_t i = 0; i < nCount; ++i) {
    if (i > 0 && isCompact && !isBinary) pOut->Add(",");
    if (!isCompact && !isAtomic) {
      OzmSubObjText_Indent(pWriter);
      pOut->Add("{\n");
      ++pWriter->nIndentationDepth;
    }
    OzmSubObjText_Write(pWriter, Element(pList, i), uItem, pOwner, pDescriptor);
    if (!isCompact && !isAtomic) {
      --pWriter->nIndentationDepth;
      OzmSubObjText_Indent(pWriter);
      pOut->Add("}");
    }
    if (!isCompact) {
      if (i != nCount - 1) pOut->Add(",");
      pOut->Add("\n");
    }
  }
}

void OzmGrowingList_OnReadASCII(void *pValue, uint16_t uValueType, OzmEC_c *pContext)
{
  OzmECTextReader_c *pReader = OzmSubObjText_AsReader(pContext);
  if (!pReader || !pReader->ppCursor || !*pReader->ppCursor) return;
  if (pReader->isCompact)
    ReadCompact(AsList(pValue), uValueType, pReader);
  else
    ReadPlain(AsList(pValue), uValueType, pReader);
}

void OzmGrowingList_OnCopySubObject(void *pValue, uint16_t uValueType, OzmEC_c *pContext)
{
  auto *pCopy = static_cast<OzmECCopySubObj_c *>(pContext);
  if (!pCopy) return;
  const uint16_t uItem = ItemKindOfValue(uValueType, pContext);
  // Raw memory (the copies a change context keeps) gets a list of its own kind's items first.
  if (pCopy->isConstruct) new (pValue) OzmGrowingListValue_c(uItem);
  const auto *pSource = static_cast<const OzmGrowingListBase_c *>(pCopy->pSource);
  if (!pSource || pSource == pValue) return;
  OzmGrowingListBase_c *pList = AsList(pValue);
  const int32_t nCount = pSource->GetCount();
  pList->Clear();
  if (nCount == 0 || !HasItems(pList, uItem) || !HasItems(pSource, uItem)) return;
  pList->EnsureCapacity(nCount);
  OzmReusableEC_tc<OzmECCopySubObj_c> oElement;
  auto *pFrom = const_cast<OzmGrowingListBase_c *>(pSource);
  for (int32_t i = 0; i < nCount; ++i) {
    AppendDefaults(pList, 1, uItem, pContext->pcSubObjOwner);
    oElement->pSource = Element(pFrom, i);
    OzmObj_TriggerSubObjEvent(Element(pList, i), uItem, pContext->pcSubObjOwner, pContext->PropertyDescriptor,
                              OzmECCopySubObj_c::GetEventType(), oElement.Get());
  }
}

void OzmGrowingList_OnCompareSubObject(void *pValue, uint16_t uValueType, OzmEC_c *pContext)
{
  auto *pCompare = static_cast<OzmECCompareSubObj_c *>(pContext);
  if (!pCompare) return;
  pCompare->nResult = 0;
  const auto *pOther = static_cast<const OzmGrowingListBase_c *>(pCompare->pOther);
  OzmGrowingListBase_c *pList = AsList(pValue);
  if (!pOther) return;
  if (pOther->GetCount() != pList->GetCount()) {
    pCompare->nResult = 1;
    return;
  }
  if (pOther == pList || pList->GetCount() == 0) return;
  const uint16_t uItem = ItemKindOfValue(uValueType, pContext);
  if (!HasItems(pList, uItem) || !HasItems(pOther, uItem)) return;
  auto *pOtherList = const_cast<OzmGrowingListBase_c *>(pOther);
  OzmReusableEC_tc<OzmECCompareSubObj_c> oElement;
  for (int32_t i = 0; i < pList->GetCount(); ++i) {
    oElement->nResult = 0;
    oElement->pOther = Element(pOtherList, i);
    OzmObj_TriggerSubObjEvent(Element(pList, i), uItem, pContext->pcSubObjOwner, pContext->PropertyDescriptor,
                              OzmECCompareSubObj_c::GetEventType(), oElement.Get());
    if (oElement->nResult != 0) {
      pCompare->nResult = oElement->nResult;
      return;
    }
  }
}

void OzmGrowingList_OnCalculateHash(void *pValue, uint16_t uValueType, OzmEC_c *pContext)
{
  if (!pContext) return;
  OzmGrowingListBase_c *pList = AsList(pValue);
  const uint16_t uItem = ItemKindOfValue(uValueType, pContext);
  if (pList->GetCount() == 0 || !HasItems(pList, uItem)) return;
  OzmObj_c *pOwner = pContext->pcSubObjOwner;
  const OzmSubObjType_c *pDescriptor = pContext->PropertyDescriptor;
  for (int32_t i = 0; i < pList->GetCount(); ++i)
    OzmObj_TriggerSubObjEvent(Element(pList, i), uItem, pOwner, pDescriptor,
                              OzmECCalculateHash_c::GetEventType(), pContext);
}

void OzmGrowingList_OnEvaluateSubObjIndex(void *pValue, uint16_t uValueType, OzmEC_c *pContext)
{
  auto *pEvaluate = static_cast<OzmECEvaluateSubObjIndex_c *>(pContext);
  if (!pEvaluate) return;
  OzmGrowingListBase_c *pList = AsList(pValue);
  const uint16_t uItem = ItemKindOfValue(uValueType, pContext);
  pEvaluate->uResultType = uItem;
  const int32_t nIndex = pEvaluate->nIndex;
  pEvaluate->pResult = nIndex >= 0 && nIndex < pList->GetCount() ? Element(pList, nIndex) : nullptr;
}

void OzmGrowingList_OnSubObjFunctionCall(void *, uint16_t uValueType, OzmEC_c *pContext)
{
  auto *pCall = dynamic_cast<OzmECSubObjFunctionList_c *>(pContext);
  if (!pCall) return;
  pCall->uItemType = ItemKindOfValue(uValueType, pContext);
  pCall->pFunctionOwner = pContext->pcSubObjOwner;
  pCall->pFunctionDescriptor = pContext->PropertyDescriptor;
  for (const OzmSubObjFunctionEntry_s &r : c_aListFunctions)
    pCall->lcFunctions.Append(r);
}

// ---------------------------------------------------------------------------------------------------
// Functions

const OzmSubObjFunctionEntry_s *OzmECSubObjFunctionList_c::Find(const char *szName) const
{
  for (int32_t i = 0; szName && i < lcFunctions.GetCount(); ++i)
    if (strcmp(lcFunctions[i].szName, szName) == 0) return &lcFunctions[i];
  return nullptr;
}

bool OzmSubObjFunction_Call(void *pSubObj, uint16_t uValueType, OzmObj_c *pOwner,
                            const OzmSubObjType_c *pDescriptor, const char *szName, const char *szArgument,
                            OzmString_c *pResult, int32_t *pIsChanged)
{
  const uint16_t uEvent = OzmECSubObjFunctionCall_c::GetEventType();
  if (!uEvent || !pSubObj || !szName) return false;
  OzmECSubObjFunctionList_c oCall;
  oCall.cFunctionName = szName;
  oCall.cParameters = szArgument ? szArgument : "";
  OzmObj_TriggerSubObjEvent(pSubObj, uValueType, pOwner, pDescriptor, uEvent, &oCall);
  const OzmSubObjFunctionEntry_s *pEntry = oCall.Find(szName);
  if (!pEntry || !pEntry->pImplementation) return false;
  pEntry->pImplementation(nullptr, pSubObj, nullptr, &oCall);
  if (pResult) *pResult = oCall.cResult;
  if (pIsChanged) *pIsChanged = oCall.isChanged;
  if (oCall.isChanged && pOwner) pOwner->OnCollectionChanged(pSubObj, pDescriptor, 1);
  return true;
}

void OzmObjStore_ReadIntToken(int32_t *pValue, const char **ppCursor)
{
  char aToken[255];
  OzmObjStore_CopyNextToken(aToken, ppCursor, (int64_t)sizeof(aToken));
  const OzmString_c cToken(aToken);
  *pValue = cToken.ToInt();
}

// ---------------------------------------------------------------------------------------------------
// Item kinds

uint16_t OzmGrowingList_AskItemType(uint16_t uListKind, OzmObj_c *pOwner, const OzmSubObjType_c *pDescriptor)
{
  const uint16_t uEvent = OzmECGetListItemObjType_GetEventType();
  if (!uEvent || !KindOf(uListKind)) return 0;
  OzmECGetListItemObjType_c oAsk;
  OzmObj_TriggerSubObjEvent(nullptr, uListKind, pOwner, pDescriptor, uEvent, &oAsk);
  return oAsk.uResult;
}

uint16_t OzmGrowingList_GetListItemObjType(const OzmSubObjType_c *pDescriptor)
{
  if (!pDescriptor) return 0;
  const uint16_t uKind = pDescriptor->GetTypeID();
  // BLOB-backed lists name their item kind in their type context.
  const uint16_t uBLOBList = OzmObj_FindRegisteredTypeID("OzmGrowingListBLOB");
  if (uBLOBList && OzmObjType_IsKindOf(uKind, uBLOBList)) {
    const auto *pNamed =
        dynamic_cast<const OzmListItemObjTypeContext_c *>(KindOf(uKind)->GetObjTypeContext());
    if (pNamed && pNamed->szItemKind) {
      if (const uint16_t uItem = OzmObj_FindRegisteredTypeID(pNamed->szItemKind)) return uItem;
    }
  }
  const uint16_t uItem = OzmGrowingList_AskItemType(uKind, nullptr, pDescriptor);
  if (uItem) return uItem;
  const OzmSubObjTypeContext_c *pContext = pDescriptor->GetTypeContext();
  return pContext ? pContext->GetRequiredObjType() : 0;
}

uint16_t OzmGrowingList_RegisterValueListKind(const char *szName, const char *szBaseName,
                                              const char *szDisplayName, const char *szPluralDisplayName,
                                              const char *szDescription, const char *szItemKind)
{
  const uint16_t uKind = OzmObjType_Register(szName, szBaseName ? szBaseName : "OzmGrowingList", 0,
                                             szDisplayName, szPluralDisplayName, szDescription, "", nullptr);
  if (szItemKind) SetItemKind(uKind, szName, szItemKind);
  return uKind;
}

// ---------------------------------------------------------------------------------------------------
// Registration

void OzmGrowingListSubObj_RegisterTypes()
{
  if (!OzmECGetListItemObjType_GetEventType()) OzmECGetListItemObjType_RegisterClass();
  for (const Kind_s &r : c_aKinds) {
    const uint16_t uKind = OzmObjType_Register(r.szName, r.szBase, 0, r.szDisplayName, r.szPluralDisplayName,
                                               r.szDescription, "", nullptr);
    if (strcmp(r.szName, "OzmGrowingList") == 0) SetListHandlers(uKind);
    if (r.szItemKind) SetItemKind(uKind, r.szName, r.szItemKind);
  }
}

void OzmGrowingListSubObj_UnregisterTypes()
{
  for (size_t i = sizeof(c_aKinds) / sizeof(c_aKinds[0]); i-- > 0;)
    UnregisterIfPresent(c_aKinds[i].szName);
}

uint16_t OzmGrowingListBase_GetTypeID()
{
  return OzmObj_FindRegisteredTypeID("OzmGrowingListBase");
}
uint16_t OzmGrowingListPOD_GetTypeID()
{
  return OzmObj_FindRegisteredTypeID("OzmGrowingListPOD");
}
uint16_t OzmGrowingListByRef_GetTypeID()
{
  return OzmObj_FindRegisteredTypeID("OzmGrowingListByRef");
}
uint16_t OzmGrowingList_GetTypeID()
{
  return OzmObj_FindRegisteredTypeID("OzmGrowingList");
}
uint16_t OzmObjRefGrowingList_GetTypeID()
{
  return OzmObj_FindRegisteredTypeID("OzmObjRefGrowingList");
}
uint16_t OzmFullObjIDGrowingList_GetTypeID()
{
  return OzmObj_FindRegisteredTypeID("OzmFullObjIDGrowingList");
}
uint16_t OzmEnumValueGrowingList_GetTypeID()
{
  return OzmObj_FindRegisteredTypeID("OzmEnumValueGrowingList");
}
uint16_t OzmECGetListItemObjType_GetEventType()
{
  // By name: the class's own id outlives a registry that was shut down.
  return OzmObjModel_IsAlive() ? OzmEventType_FindIDByName("GetListItemObjType", 1) : 0;
}
