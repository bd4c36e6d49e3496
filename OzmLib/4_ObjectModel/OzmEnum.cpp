#include "4_ObjectModel/OzmEnum.h"

#include <cstring>

#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmEventType.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjStoreToken.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmSubObjText.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "4_ObjectModel/OzmSubObjTypeContext.h"

// Member offsets of engine classes: single inheritance without virtual bases, laid out predictably.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

uint16_t g_uGetOzmStringEnumListEvent = 0;
uint16_t g_uEnumValueTypeID = 0;
uint16_t g_uLogGroupTypeID = 0;

OzmECGetEnumList_c *AsGetEnumList(OzmEC_c *pContext)
{
  return static_cast<OzmECGetEnumList_c *>(pContext);
}

bool IsNonEmptyIcon(const OzmBmp_c *pIcon)
{
  return pIcon && !pIcon->IsEmpty();
}

// The text is cut to the buffer, terminator included.
void StoreDescription(OzmECGetOzmSubObjTypeDescription_c *pContext, const char *szText, size_t nLength)
{
  const size_t nMax = (size_t)OzmECGetOzmSubObjTypeDescription_c::c_nBufferSize - 1;
  if (nLength > nMax) nLength = nMax;
  memcpy(pContext->aText, szText, nLength);
  pContext->aText[nLength] = 0;
}

const char *PropertyDescription(const OzmEC_c *pContext)
{
  return pContext->PropertyDescriptor ? pContext->PropertyDescriptor->GetDescription() : "";
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Static lists

OzmEnumValueListOzmObjTypeContext_c *OzmEnum_GetBOOLContext()
{
  static OzmEnumValueListOzmObjTypeContext_c s_oContext;
  static const bool s_isBuilt = [] {
    s_oContext.cValueList.isRenderAsWideButtons = 1;
    s_oContext.AddEnumValue(nullptr, 1, "Yes", "TRUE", "", 0, nullptr);
    s_oContext.AddEnumValue(nullptr, 0, "No", "FALSE", "", 0, nullptr);
    return true;
  }();
  (void)s_isBuilt;
  return &s_oContext;
}

OzmEnumValueListOzmObjTypeContext_c *OzmEnum_GetActionBOOLContext()
{
  static OzmEnumValueListOzmObjTypeContext_c s_oContext;
  static const bool s_isBuilt = [] {
    s_oContext.cValueList.isRenderAsWideButtons = 1;
    s_oContext.AddEnumValue(nullptr, 1, "Execute!", "TRUE", "", 0, nullptr);
    return true;
  }();
  (void)s_isBuilt;
  return &s_oContext;
}

OzmEnumValueListOzmObjTypeContext_c *OzmLogGroup_GetContext()
{
  static OzmEnumValueListOzmObjTypeContext_c s_oContext;
  static const bool s_isBuilt = [] {
    // Warning is listed before Error; the values are the log levels.
    s_oContext.AddEnumValue(nullptr, 0, "Debug1", "", "Application logging", 0, nullptr);
    s_oContext.AddEnumValue(nullptr, 1, "Debug2", "", "Verbose application logging", 0, nullptr);
    s_oContext.AddEnumValue(nullptr, 2, "App1", "", "Normal application logging", 0, nullptr);
    s_oContext.AddEnumValue(nullptr, 3, "App2", "", "Verbose application logging", 0, nullptr);
    s_oContext.AddEnumValue(nullptr, 5, "Warning", "", "Warning messages", 0, nullptr);
    s_oContext.AddEnumValue(nullptr, 4, "Error", "", "Error messages", 0, nullptr);
    return true;
  }();
  (void)s_isBuilt;
  return &s_oContext;
}

uint16_t OzmLogGroup_GetTypeID()
{
  return g_uLogGroupTypeID;
}

uint16_t OzmEnumValue_GetTypeID()
{
  return g_uEnumValueTypeID;
}

OzmEnumValueList_c *OzmEnum_GetTypeValueList(uint16_t uTypeID)
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(uTypeID);
  if (!pType) return nullptr;
  // A kind may carry another context class (a slider range ...): that is no value list.
  auto *pContext = dynamic_cast<OzmEnumValueListOzmObjTypeContext_c *>(pType->GetObjTypeContext());
  return pContext ? &pContext->cValueList : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Contexts

void OzmECEvaluateOzmEnumItem_c::RegisterProperties()
{
  OzmObjType_AddSubObj(GetTypeName(), "BOOL", (int32_t)offsetof(OzmECEvaluateOzmEnumItem_c, isValid),
                       "isValid", "Valid",
                       "This property specifies if the enumerator item is valid for the given context", 0,
                       "Parameters", nullptr, nullptr);
  OzmObjType_AddSubObj(GetTypeName(), "N64", (int32_t)offsetof(OzmECEvaluateOzmEnumItem_c, iInternalValue),
                       "iInternalValue", "Value",
                       "This property specifies the integer value of the enumerator item", 0, "Parameters",
                       nullptr, nullptr);
}

OzmEnumValueList_c *OzmEnum_RequestEnumList(OzmECGetEnumList_c *pContext, void *pValue, uint16_t uValueType,
                                            OzmObj_c *pOwner, const OzmSubObjType_c *pDescriptor)
{
  if (!pContext) return nullptr;
  pContext->pEnumValueList = nullptr;
  pContext->pcSubObjOwner = pOwner;
  pContext->PropertyDescriptor = pDescriptor;
  OzmObj_TriggerSubObjEvent(pValue, uValueType, pOwner, pDescriptor, OzmECGetEnumList_c::GetEventType(),
                            pContext);
  return pContext->pEnumValueList;
}

void OzmEnum_FilterValueList(const OzmEnumValueList_c &rSource, OzmObj_c *pObj, OzmEnumValueList_c *pOut)
{
  if (!pOut || pOut == &rSource) return;
  pOut->Clear();
  pOut->isBitmapsAvailable = rSource.isBitmapsAvailable;
  pOut->isRenderAsWideButtons = rSource.isRenderAsWideButtons;
  for (int32_t i = 0; i < rSource.GetCount(); ++i) {
    const OzmEnumValue_c &rValue = rSource.lcOzmEnumValue[i];
    if (pObj) {
      OzmECEvaluateOzmEnumItem_c oEvaluate;
      oEvaluate.isValid = 1;
      oEvaluate.iInternalValue = rValue.iInternalValue;
      OzmEC_c::TriggerOnTarget(&oEvaluate, pObj, 1);
      if (!oEvaluate.isValid) continue;
    }
    pOut->lcOzmEnumValue.Append(rValue);
  }
}

// ---------------------------------------------------------------------------------------------------
// Handlers

void OzmEnum_OnGetEnumList(void *, uint16_t uValueType, OzmEC_c *pContext)
{
  if (!pContext) return;
  AsGetEnumList(pContext)->pEnumValueList = OzmEnum_GetTypeValueList(uValueType);
}

void OzmBOOL_OnGetEnumList(void *, uint16_t, OzmEC_c *pContext)
{
  if (!pContext) return;
  OzmECGetEnumList_c *pAsk = AsGetEnumList(pContext);
  const OzmSubObjTypeContextBOOL_c *pBool =
      pAsk->PropertyDescriptor
          ? dynamic_cast<const OzmSubObjTypeContextBOOL_c *>(pAsk->PropertyDescriptor->GetTypeContext())
          : nullptr;
  if (!pBool) {
    pAsk->pEnumValueList = &OzmEnum_GetBOOLContext()->cValueList;
    return;
  }
  OzmEnumValueList_c &rOwn = pAsk->cOwnEnumValueList;
  rOwn.Clear();
  rOwn.isBitmapsAvailable = IsNonEmptyIcon(pBool->pIcon) ? 1 : 0;
  rOwn.isRenderAsWideButtons = 1;
  OzmEnumValueListOzmObjTypeContext_c::AddEnumValue(&rOwn, pBool->pIcon, 1, pBool->szVisibleTrue,
                                                    pBool->szInternalTrue, pBool->szDescriptionTrue, 0,
                                                    nullptr);
  OzmEnumValueListOzmObjTypeContext_c::AddEnumValue(&rOwn, nullptr, 0, pBool->szVisibleFalse,
                                                    pBool->szInternalFalse, pBool->szDescriptionFalse, 0,
                                                    nullptr);
  pAsk->pEnumValueList = &rOwn;
}

void OzmActionBOOL_OnGetEnumList(void *, uint16_t, OzmEC_c *pContext)
{
  if (!pContext) return;
  OzmECGetEnumList_c *pAsk = AsGetEnumList(pContext);
  // Without a member there is no name to show: the type's own list answers.
  if (!pAsk->PropertyDescriptor) {
    pAsk->pEnumValueList = &OzmEnum_GetActionBOOLContext()->cValueList;
    return;
  }
  const auto *pBool =
      dynamic_cast<const OzmSubObjTypeContextBOOL_c *>(pAsk->PropertyDescriptor->GetTypeContext());
  OzmBmp_c *pIcon = pBool ? pBool->pIcon : nullptr;
  OzmEnumValueList_c &rOwn = pAsk->cOwnEnumValueList;
  rOwn.Clear();
  rOwn.isBitmapsAvailable = IsNonEmptyIcon(pIcon) ? 1 : 0;
  rOwn.isRenderAsWideButtons = 1;
  OzmEnumValueListOzmObjTypeContext_c::AddEnumValue(
      &rOwn, pIcon, 1, pAsk->PropertyDescriptor->GetDisplayName(), "EXECUTE", "", 0, nullptr);
  pAsk->pEnumValueList = &rOwn;
}

void OzmBOOL_OnGetOzmSubObjTypeDescription(void *, uint16_t, OzmEC_c *pContext)
{
  if (!pContext) return;
  const char *szDescription = PropertyDescription(pContext);
  StoreDescription(static_cast<OzmECGetOzmSubObjTypeDescription_c *>(pContext), szDescription,
                   strlen(szDescription));
}

void OzmEnum_OnGetOzmSubObjTypeDescription(void *pValue, uint16_t uValueType, OzmEC_c *pContext)
{
  if (!pContext) return;
  auto *pDescribe = static_cast<OzmECGetOzmSubObjTypeDescription_c *>(pContext);
  OzmString_c cText(PropertyDescription(pContext));
  OzmReusableEC_tc<OzmECGetEnumList_c> oAsk;
  const OzmEnumValueList_c *pList = OzmEnum_RequestEnumList(
      oAsk.Get(), pValue, uValueType, pContext->pcSubObjOwner, pContext->PropertyDescriptor);
  const int32_t nCount = pList ? pList->GetCount() : 0;
  if (nCount == 0) {
    StoreDescription(pDescribe, cText.GetNonNullBuffer(), (size_t)cText.GetSize());
    return;
  }
  const bool isHTML = pDescribe->isHTML != 0;
  cText.Add(isHTML ? ". Choose between the following values:<br><br>" : ". Choose between ");
  for (int32_t i = 0; i < nCount; ++i) {
    const OzmEnumValue_c &rValue = pList->lcOzmEnumValue[i];
    cText.Add(rValue.cVisibleValue);
    if (isHTML) {
      if (rValue.cInternalValueString.GetSize()) {
        cText.Add(" (API name: ");
        cText.Add(rValue.cInternalValueString);
        cText.Add(")");
      }
      if (rValue.cDescription.GetSize()) {
        cText.Add(" - ");
        cText.Add(rValue.cDescription);
      }
      cText.Add("<br>");
      continue;
    }
    if (rValue.cDescription.GetSize()) {
      cText.Add(" (");
      cText.Add(rValue.cDescription);
      cText.Add(")");
    }
    if (i < nCount - 2)
      cText.Add(", ");
    else if (i == nCount - 2)
      cText.Add(" and ");
  }
  cText.CollapseDotsAndSpaces();
  StoreDescription(pDescribe, cText.GetNonNullBuffer(), (size_t)cText.GetSize());
}

// ---------------------------------------------------------------------------------------------------
// Text forms

namespace {

constexpr const char *c_szMalformedEnum = "Malformed enumerator value";

template <typename STORED> void WriteEnum(void *pValue, uint16_t uValueType, OzmEC_c *pContext)
{
  OzmECTextWriter_c *pWriter = OzmSubObjText_AsWriter(pContext);
  if (!pWriter) return;
  STORED nValue;
  memcpy(&nValue, pValue, sizeof(STORED));
  OzmString_c *pOut = pWriter->pcOutput;
  if (pWriter->isCompact) {
    if (pWriter->isBinary)
      pOut->Add(static_cast<const char *>(pValue), (int)sizeof(STORED));
    else
      pOut->Add(nValue);
    return;
  }
  OzmSubObjText_Indent(pWriter);
  if (pWriter->isNested || pWriter->isOmit) {
    OzmReusableEC_tc<OzmECGetEnumList_c> oAsk;
    const OzmEnumValueList_c *pList =
        OzmECGetEnumList_c::GetEventType()
            ? OzmEnum_RequestEnumList(oAsk.Get(), pValue, uValueType, pContext->pcSubObjOwner,
                                      pContext->PropertyDescriptor)
            : nullptr;
    const OzmEnumValue_c *pFound = pList ? pList->FindByInternalValue((int64_t)nValue) : nullptr;
    if (pFound && !pFound->cInternalValueString.IsEmpty()) {
      const OzmString_c &rName = pFound->cInternalValueString;
      if (pWriter->isNested)
        OzmString_AppendQuoted(pOut, rName.GetNonNullBuffer(), rName.GetSize());
      else
        pOut->Add(rName);
      return;
    }
  }
  pOut->Add(nValue);
}

template <typename STORED> void ReadEnum(void *pValue, uint16_t uValueType, OzmEC_c *pContext)
{
  OzmECTextReader_c *pReader = OzmSubObjText_AsReader(pContext);
  if (!pReader) return;
  if (pReader->isCompact && pReader->isBinary) {
    STORED nValue;
    if (OzmSubObjText_ReadBytes(pReader, &nValue, (int64_t)sizeof(STORED)))
      memcpy(pValue, &nValue, sizeof(STORED));
    return;
  }
  char acToken[OZMSUBOBJTEXT_NUMBER_BUFFER];
  if (!OzmSubObjText_NextNumberToken(pReader, acToken, c_szMalformedEnum)) return;
  if (!pReader->isCompact) OzmObjStore_StripQuotes(acToken);
  const bool isNumber = pReader->isCompact || (acToken[0] >= '0' && acToken[0] <= '9');
  STORED nValue;
  if (isNumber) {
    // Compact 32-bit texts are 32-bit numbers; named texts parse 64 bits and keep the low 32 of them.
    bool isParsed = false;
    int64_t n64 = 0;
    if constexpr (sizeof(STORED) == 4) {
      int32_t n32 = 0;
      if (pReader->isCompact) {
        isParsed = OzmSubObjText_ParseInt32(acToken, &n32);
        n64 = n32;
      } else {
        isParsed = OzmSubObjText_ParseInt64(acToken, &n64);
      }
    } else {
      isParsed = OzmSubObjText_ParseInt64(acToken, &n64);
    }
    nValue = (STORED)n64;
    if (!isParsed) {
      OzmSubObjText_Refuse(pReader, c_szMalformedEnum, acToken, (int64_t)strlen(acToken));
      return;
    }
    memcpy(pValue, &nValue, sizeof(STORED));
    return;
  }
  // By name; a name that the list does not know leaves the value alone.
  if (!OzmECGetEnumList_c::GetEventType()) return;
  OzmReusableEC_tc<OzmECGetEnumList_c> oAsk;
  const OzmEnumValueList_c *pList = OzmEnum_RequestEnumList(
      oAsk.Get(), pValue, uValueType, pContext->pcSubObjOwner, pContext->PropertyDescriptor);
  const int32_t nIndex =
      OzmEnumValueListOzmObjTypeContext_c::FindEnumValueIndex(pList, acToken, -1, true, true);
  const OzmEnumValue_c *pFound = nIndex >= 0 ? pList->GetValue(nIndex) : nullptr;
  if (!pFound) return;
  nValue = (STORED)pFound->iInternalValue;
  memcpy(pValue, &nValue, sizeof(STORED));
}

} // namespace

void OzmEnum_OnWriteASCII32(void *pValue, uint16_t uValueType, OzmEC_c *pContext)
{
  WriteEnum<int32_t>(pValue, uValueType, pContext);
}

void OzmEnum_OnWriteASCII64(void *pValue, uint16_t uValueType, OzmEC_c *pContext)
{
  WriteEnum<int64_t>(pValue, uValueType, pContext);
}

void OzmEnum_OnReadASCII32(void *pValue, uint16_t uValueType, OzmEC_c *pContext)
{
  ReadEnum<int32_t>(pValue, uValueType, pContext);
}

void OzmEnum_OnReadASCII64(void *pValue, uint16_t uValueType, OzmEC_c *pContext)
{
  ReadEnum<int64_t>(pValue, uValueType, pContext);
}

// ---------------------------------------------------------------------------------------------------
// Member helpers

void OzmEnum_AddEnumListSubObjects(const char *szTypeName, int32_t nOffset)
{
  OzmObjType_AddSubObj(szTypeName, "OzmEnumValueGrowingList",
                       nOffset + (int32_t)offsetof(OzmEnumValueList_c, lcOzmEnumValue), "lcEnumValue",
                       "lcEnumValue", "lcEnumValue", 0, "Behavior", nullptr, nullptr);
  OzmObjType_AddSubObj(szTypeName, "BOOL",
                       nOffset + (int32_t)offsetof(OzmEnumValueList_c, isRenderAsWideButtons),
                       "isRenderAsWideButtons", "isRenderAsWideButtons", "isRenderAsWideButtons", 0,
                       "Behavior", nullptr, nullptr);
  OzmObjType_AddSubObj(
      szTypeName, "BOOL", nOffset + (int32_t)offsetof(OzmEnumValueList_c, isBitmapsAvailable),
      "isBitmapsAvailable", "isBitmapsAvailable", "isBitmapsAvailable", 0, "Behavior", nullptr, nullptr);
}

bool OzmEnum_AssignInternalValueString(OzmString_c *pString, uint16_t uTypeID, int32_t nValue)
{
  if (!pString) return false;
  pString->Clear();
  const OzmEnumValueList_c *pList = OzmEnum_GetTypeValueList(uTypeID);
  const OzmEnumValue_c *pValue = pList ? pList->FindByInternalValue((int64_t)nValue) : nullptr;
  if (!pValue) return false;
  *pString = pValue->cInternalValueString;
  return true;
}

bool OzmEnum_AssignInternalValueStringByTypeName(OzmString_c *pString, const char *szTypeName, int32_t nValue)
{
  if (!pString) return false;
  pString->Clear();
  const uint16_t uTypeID = szTypeName ? OzmObjType_FindIDByName(szTypeName, 1) : 0;
  if (!uTypeID) return false;
  return OzmEnum_AssignInternalValueString(pString, uTypeID, nValue);
}

// ---------------------------------------------------------------------------------------------------
// Registration

void OzmEnum_RegisterTypes()
{
  OzmECEvaluateOzmEnumItem_c::RegisterClass("EvaluateOzmEnumItem", "", "ProxyLib");

  g_uEnumValueTypeID =
      OzmObjType_Register("OzmEnumValue", "OzmSubObject", (uint32_t)sizeof(OzmEnumValue_c), "OzmEnumValue",
                          "Ozm enumerator value", "Ozm enumerator values", "", nullptr);
  struct Member_s
  {
    const char *szKind;
    int32_t nOffset;
    const char *szName;
    const char *szText;
  };
  const Member_s aMembers[] = {
      {"I64", (int32_t)offsetof(OzmEnumValue_c, iInternalValue), "iInternalValue", "iInternalValue"},
      {"I64", (int32_t)offsetof(OzmEnumValue_c, iInternalValueHigh), "iInternalValueHigh",
       "iInternalValueHigh"},
      {"OzmString", (int32_t)offsetof(OzmEnumValue_c, cVisibleValue), "cVisibleValue", "cVisibleValue"},
      {"OzmString", (int32_t)offsetof(OzmEnumValue_c, cInternalValueString), "cInternalValueString",
       "cInternalValue"},
      {"OzmString", (int32_t)offsetof(OzmEnumValue_c, cDescription), "cDescription", "cDescription"},
  };
  for (const Member_s &r : aMembers)
    OzmObjType_AddSubObjByIDs(g_uEnumValueTypeID, OzmObjType_FindIDByName(r.szKind, 0), r.nOffset, r.szName,
                              r.szText, r.szText, 0, "Data", nullptr, nullptr);

  OzmECGetEnumList_c::RegisterWithBaseContext("GetEnumList");
  g_uGetOzmStringEnumListEvent = OzmEventType_RegisterWithBaseContext("GetOzmStringEnumList");

  // The calling thread's reusable "GetEnumList" contexts are made on first use.
  const uint16_t uGetEnumList = OzmECGetEnumList_c::GetEventType();
  OzmObjType_SetTypeEventHandlerByTypeNameAndID("OzmEnum32", uGetEnumList, &OzmEnum_OnGetEnumList);
  OzmObjType_SetTypeEventHandlerByTypeNameAndID("OzmEnum64", uGetEnumList, &OzmEnum_OnGetEnumList);
  OzmObjType_SetTypeEventHandlerByTypeNameAndID("BOOL", uGetEnumList, &OzmBOOL_OnGetEnumList);
  OzmObjType_SetTypeEventHandlerByTypeNameAndID("ActionBOOL", uGetEnumList, &OzmActionBOOL_OnGetEnumList);

  OzmObjType_GetObjType(OzmObjType_FindIDByName("BOOL", 0))->SetObjTypeContext(OzmEnum_GetBOOLContext());
  OzmObjType_GetObjType(OzmObjType_FindIDByName("ActionBOOL", 0))
      ->SetObjTypeContext(OzmEnum_GetActionBOOLContext());

  g_uLogGroupTypeID =
      OzmObjType_Register("OzmLogGroup", "OzmEnum32", 4, "Log group enumerator", "Log group enumerators",
                          "This enumerator lists the available log groups", "", OzmLogGroup_GetContext());
}

void OzmEnum_UnregisterTypes()
{
  OzmObjType_UnregisterByName("OzmLogGroup", 0);
  g_uLogGroupTypeID = 0;
  OzmECGetEnumList_c::UnregisterClass();
  if (g_uGetOzmStringEnumListEvent && OzmEventType_GetRecord(g_uGetOzmStringEnumListEvent))
    OzmEventType_Unregister(&g_uGetOzmStringEnumListEvent);
  g_uGetOzmStringEnumListEvent = 0;
  OzmObjType_UnregisterByName("OzmEnumValue", 0);
  g_uEnumValueTypeID = 0;
  OzmECEvaluateOzmEnumItem_c::UnregisterClass();
}
