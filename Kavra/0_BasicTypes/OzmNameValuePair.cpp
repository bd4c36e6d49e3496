#include "0_BasicTypes/OzmNameValuePair.h"

#include "4_ObjectModel/OzmEnum.h"
#include "4_ObjectModel/OzmGrowingListSubObj.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjText.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "9_Graphics/OzmBmpStock.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

constexpr int32_t c_nShortenedRows = 1024;
constexpr int32_t c_nNameParts = 6;
constexpr int32_t c_nStockFolderNormal = 10;
constexpr int32_t c_nStockFolderOpen = 11;

// The whole record, icons and value list too.
void OnCopySubObject(void *pValue, uint16_t, OzmEC_c *pContext)
{
  const auto *pCopy = static_cast<const OzmECCopySubObj_c *>(pContext);
  if (!pCopy) return;
  if (pCopy->isConstruct) new (pValue) OzmNameValuePair_c();
  auto *pPair = static_cast<OzmNameValuePair_c *>(pValue);
  if (pCopy->pSource == pValue) return;
  if (pCopy->pSource)
    *pPair = *static_cast<const OzmNameValuePair_c *>(pCopy->pSource);
  else
    *pPair = OzmNameValuePair_c();
}

// The member creation zeroes the components: a new row has no indentation.
void OnEndCreate(void *pValue, uint16_t, OzmEC_c *)
{
  if (pValue) static_cast<OzmNameValuePair_c *>(pValue)->nIndent = -1;
}

void FullIDOf(const OzmObj_c *pObj, OzmFullObjID_g *pID)
{
  *pID = OzmFullObjID_g(OzmObj_GetCurrentThreadID(), pObj->GetOzmObjID());
}

// The text with every '^' replaced by the number in decimal.
void ReplaceCarets(const char *szText, int32_t nNumber, OzmString_c *pOut)
{
  pOut->Clear();
  for (const char *p = szText ? szText : ""; *p; ++p)
    if (*p == '^')
      pOut->Add((int)nNumber);
    else
      pOut->Add(p, 1);
}

} // namespace

void OzmNameValuePair_c::SetLinkFromObject(const OzmObj_c *pObj)
{
  oLinkObjThread = -1;
  oLinkObj = -1;
  gTarget = OzmFullObjID_g();
  eObjTypeTarget = 0;
  if (!pObj) return;
  OzmFullObjID_g gRoot;
  pObj->GetRootFullObjID(&gRoot);
  oLinkObjThread = gRoot.nThreadID;
  oLinkObj = gRoot.nObjID;
  FullIDOf(pObj, &gTarget);
  eObjTypeTarget = pObj->GetOzmObjType();
}

void OzmNameValuePair_c::InitAsHeading(const char *szContextName, const char *szVisibleName,
                                       const OzmObj_c *pObj)
{
  SetContext(szContextName);
  cVisibleName.Assign(szVisibleName ? szVisibleName : "");
  eObjTypeValue = OzmSubObjCategory_GetTypeID();
  isAnyValue = 0;
  isEnabled = 1;
  cNameHeadingIconNormal = OzmBmp_GetStockBitmap(c_nStockFolderNormal);
  cNameHeadingIconOpen = OzmBmp_GetStockBitmap(c_nStockFolderOpen);
  iNameValuePairParentThisRL = -1;
  isAnyChildren = 1;
  SetLinkFromObject(pObj);
}

bool OzmNameValuePair_c::Matches(const OzmNameValuePairKey_s &rKey, bool isFullCompare) const
{
  if (std::strcmp(cOzmRLContext.GetNonNullBuffer(), rKey.cContext.GetNonNullBuffer()) != 0) return false;
  if (!isFullCompare) return true;
  return oLinkObjThread == rKey.gLink.nThreadID && oLinkObj == rKey.gLink.nObjID &&
         gTarget.nObjID == rKey.gTarget.nObjID && (int32_t)eObjTypeTarget == rKey.eObjTypeTarget;
}

void OzmNameValuePairGrowingList_c::ShortenVisibleNames(char cSplit, char cJoin)
{
  const int32_t nRows = GetCount() < c_nShortenedRows ? GetCount() : c_nShortenedRows;
  struct Parts_s
  {
    OzmString_c aPart[c_nNameParts];
    int nCount = 0;
  };
  std::vector<Parts_s> lParts((size_t)nRows);
  for (int32_t i = 0; i < nRows; ++i)
    if ((*this)[i].isAnyValue)
      lParts[i].nCount = (*this)[i].cVisibleName.Split(lParts[i].aPart, c_nNameParts, cSplit);
  for (int32_t i = 0; i < nRows; ++i) {
    Parts_s &r = lParts[i];
    if (r.nCount <= 0) continue;
    int32_t nSharing = 0;
    for (int32_t j = 0; j < nRows; ++j)
      if (lParts[j].nCount > 0 &&
          std::strcmp(lParts[j].aPart[0].GetNonNullBuffer(), r.aPart[0].GetNonNullBuffer()) == 0)
        ++nSharing;
    if (nSharing == 1 && r.nCount > 1) --r.nCount;
  }
  for (int32_t i = 0; i < nRows; ++i) {
    const Parts_s &r = lParts[i];
    OzmString_c &rName = (*this)[i].cVisibleName;
    rName.Clear();
    for (int n = 0; n < r.nCount; ++n) {
      if (n > 0) rName.Add(&cJoin, 1);
      rName.Add(r.aPart[n]);
    }
  }
}

OzmNameValuePair_c *OzmNameValuePairGrowingList_c::AddForSubObject(OzmObj_c *pOwner, const char *szContext,
                                                                   const char *szVisibleName, int32_t nNumber,
                                                                   void *pValue, uint16_t uValueType,
                                                                   int32_t iParent)
{
  OzmNameValuePair_c *pRow = AddNew();
  ReplaceCarets(szVisibleName, nNumber, &pRow->cVisibleName);
  ReplaceCarets(szContext, nNumber, &pRow->cOzmRLContext);
  pRow->cVisibleName.Assign(pRow->cOzmRLContext.GetNonNullBuffer());
  pRow->SetLinkFromObject(pOwner);
  pRow->iNameValuePairParentThisRL = iParent;
  pRow->eObjTypeValue = uValueType;
  if (pValue) {
    OzmECWriteASCII_c oWriter;
    OzmSubObjText_Write(&oWriter, pValue, uValueType, pOwner, nullptr);
    pRow->cInternalValue.Assign(oWriter.cText.GetNonNullBuffer());
  }
  return pRow;
}

OzmNameValuePairKey_s OzmNameValuePair_KeyOfObject(const OzmObj_c *pObj)
{
  OzmNameValuePairKey_s oKey;
  if (!pObj) return oKey;
  pObj->GetRootFullObjID(&oKey.gLink);
  FullIDOf(pObj, &oKey.gTarget);
  oKey.eObjTypeTarget = pObj->GetOzmObjType();
  return oKey;
}

void OzmNameValuePair_RegisterTypes()
{
  using P = OzmNameValuePair_c;
  const uint16_t uPair = OzmObjType_Register(
      "OzmNameValuePair", "OzmSubObject", (uint32_t)sizeof(OzmNameValuePair_c), "Name/value pair",
      "Name/value pairs", "This subobject is a name/object pair", "", nullptr);
  OzmObjType_SetTypeEventHandlerByID(uPair, OzmECCopySubObj_c::GetEventType(), &OnCopySubObject);
  OzmObjType_SetTypeEventHandlerByID(uPair, OzmECEndCreate_c::GetEventType(), &OnEndCreate);
  static const int32_t c_nMinusOne = -1, c_nOne = 1;
  static const int64_t c_nNoObj = -1;
  static const OzmFullObjID_g c_gNone;
  const char *szVisible = "This property contains the 'name' part of the name/value pair";
  const OzmSubObjRegistration_s aMembers[] = {
      {"I32", (int32_t)offsetof(P, iEnumValueActive), "iEnumValueActive", "iEnumValueActive", 0, "Data",
       &c_nMinusOne, nullptr, nullptr},
      {"BOOL", (int32_t)offsetof(P, isSetUsingCustomEvent), "isSetUsingCustomEvent", "isSetUsingCustomEvent",
       0, "Data", nullptr, nullptr, nullptr},
      {"OzmString", (int32_t)offsetof(P, cVisibleName), "cVisibleName", "Visible name", 0, "Data", nullptr,
       nullptr, szVisible},
      {"OzmString", (int32_t)offsetof(P, cInternalValue), "cInternalValue", "cInternalValue", 0, "Data",
       nullptr, nullptr, nullptr},
      {"OzmString", (int32_t)offsetof(P, cVisibleValue), "cVisibleValue", "cVisibleValue", 0, "Data", nullptr,
       nullptr, nullptr},
      {"OzmString", (int32_t)offsetof(P, cToolTip), "cToolTip", "Tooltip", 0, "Data", nullptr, nullptr,
       "This property contains the text to show above the name/value pair"},
      {"OzmBmp", (int32_t)offsetof(P, cNameHeadingIconNormal), "cNameHeadingIconNormal", "Icon (normal)", 8,
       "Data", nullptr, nullptr, nullptr},
      {"OzmBmp", (int32_t)offsetof(P, cNameHeadingIconOpen), "cNameHeadingIconOpen", "Icon (open)", 8, "Data",
       nullptr, nullptr, nullptr},
      {"OzmObjType", (int32_t)offsetof(P, eObjTypeValue), "eObjTypeValue", "Value type", 0, "Data", nullptr,
       nullptr, "This property contains the object type of the value the name/value pair"},
      {"BOOL", (int32_t)offsetof(P, isEnabled), "isEnabled", "Enabled", 0, "Data", &c_nOne, nullptr,
       "This property shows whether the name/value pair is enabled or not"},
      {"BOOL", (int32_t)offsetof(P, isAnyChildren), "isAnyChildren", "Any children", 0, "Data", nullptr,
       nullptr, "This property reflects whether this item has any (potentially non-opened) children or not"},
      {"BOOL", (int32_t)offsetof(P, isAnyValue), "isAnyValue", "Any values", 0, "Data", &c_nOne, nullptr,
       "This property describes whether this parameter has any other values or not (i.e.: when no values are "
       "present, this is simply a heading)"},
      {"OzmString", (int32_t)offsetof(P, cOzmRLContext), "cOzmRLContext", "Internal name", 0, "Data", nullptr,
       nullptr, szVisible},
      {"OzmObjRef", (int32_t)offsetof(P, oLinkObjThread), "oLinkObjThread", "cOzmFullObjIDLinkObjThread", 0,
       "Parameters", &c_nNoObj, nullptr, nullptr},
      {"OzmObjRef", (int32_t)offsetof(P, oLinkObj), "oLinkObj", "cOzmFullObjIDLinkObjThread", 0, "Parameters",
       &c_nNoObj, nullptr, nullptr},
      {"OzmFullObjID", (int32_t)offsetof(P, gTarget), "gTarget", "gOzmObjTarget", 0, "Parameters", &c_gNone,
       nullptr, nullptr},
      {"OzmObjType", (int32_t)offsetof(P, eObjTypeTarget), "eObjTypeTarget", "eOzmObjTypeTarget", 0,
       "Parameters", nullptr, nullptr, nullptr},
      {"I32", (int32_t)offsetof(P, iNameValuePairParentThisRL), "iNameValuePairParentThisRL",
       "iNameValuePairParentThisRL", 0, "Data", &c_nMinusOne, nullptr, nullptr},
      {"I32", (int32_t)offsetof(P, iSortPriority), "iSortPriority", "iSortPriority", 0, "Data", nullptr,
       nullptr, nullptr},
      {"N32", (int32_t)offsetof(P, nIndent), "nIndent", "nIndent", 8, "Data", &c_nMinusOne, nullptr, nullptr},
      {"N32", (int32_t)offsetof(P, nAutoReloadTime), "nAutoReloadTime", "nAutoReloadTime", 8, "Data", nullptr,
       nullptr, nullptr},
  };
  OzmObjType_AddSubObjs("OzmNameValuePair", aMembers, (int32_t)(sizeof(aMembers) / sizeof(aMembers[0])));
  OzmEnum_AddEnumListSubObjects("OzmNameValuePair", 0);
  OzmGrowingList_RegisterValueListKind("OzmNameValuePairGrowingList", "OzmGrowingList",
                                       "Name/value pair list", "Name/value pair lists",
                                       "List of all name/value pairs in an object", "OzmNameValuePair");
}

void OzmNameValuePair_UnregisterTypes()
{
  const char *aszTypes[] = {"OzmNameValuePairGrowingList", "OzmNameValuePair"};
  for (const char *szType : aszTypes)
    if (OzmObj_FindRegisteredTypeID(szType)) OzmObjType_UnregisterByName(szType, 0);
}

uint16_t OzmNameValuePair_GetTypeID()
{
  return OzmObj_FindRegisteredTypeID("OzmNameValuePair");
}

uint16_t OzmNameValuePairGrowingList_GetTypeID()
{
  return OzmObj_FindRegisteredTypeID("OzmNameValuePairGrowingList");
}

uint16_t OzmSubObjCategory_GetTypeID()
{
  return OzmObj_FindRegisteredTypeID("OzmSubObjCategory");
}
