#include "2_SceneObjects/OzmSceneObjInfo.h"

#include <cinttypes>
#include <memory>

#include "2_SceneObjects/OzmSceneObj.h"
#include "4_ObjectModel/OzmECObjModel.h"
#include "4_ObjectModel/OzmEnum.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjText.h"
#include "4_ObjectModel/OzmSubObjType.h"

namespace {

struct StockIcon_s
{
  const char *szName;
  int32_t nX, nY;
};

#define OZMSCENEOBJ_STOCK_ICON_ROW(NAME, X, Y) {"OZMSCENEOBJ_BMP_" #NAME, X, Y},
const StockIcon_s c_aStockIcons[OZMSCENEOBJ_STOCK_ICON_COUNT] = {
    OZMSCENEOBJ_STOCK_ICONS(OZMSCENEOBJ_STOCK_ICON_ROW)};
#undef OZMSCENEOBJ_STOCK_ICON_ROW

std::unique_ptr<OzmBmp_c> g_apStockIcons[OZMSCENEOBJ_STOCK_ICON_COUNT];

OzmBmp_c *Icon(int32_t nIndex)
{
  return g_apStockIcons[nIndex].get();
}

// Index of the enabled form when enabled, else of the disabled one.
OzmBmp_c *IconFor(const OzmECGetSceneObjInfo_c *pInfo, int32_t nEnabled, int32_t nDisabled)
{
  return Icon(pInfo->isEnabled ? nEnabled : nDisabled);
}

void SetAllIcons(OzmECGetSceneObjInfo_c *pInfo, OzmBmp_c *pIcon)
{
  pInfo->pIconEmpty = pInfo->pIconClosed = pInfo->pIconOpen = pIcon;
}

// The contexts come from callers of any kind; only ours carry the fields.
OzmECGetSceneObjInfo_c *AsInfo(OzmEC_c *pContext)
{
  return dynamic_cast<OzmECGetSceneObjInfo_c *>(pContext);
}

OzmECWriteVerboseASCII_c *AsVerbose(OzmEC_c *pContext)
{
  return dynamic_cast<OzmECWriteVerboseASCII_c *>(pContext);
}

void AddIndent(OzmString_c *pText, int32_t nLevel)
{
  for (int32_t i = 0; i < nLevel; ++i)
    pText->Add("  ", 2);
}

bool HasMembers(uint16_t uType)
{
  const OzmObjType_c *pType = OzmObjType_GetObjType(uType);
  return pType && pType->GetSubObjCount() > 0;
}

// The element count of a list value: a growing list or an object-reference container, whose interface
// sits at the start of the value.
int32_t ListCount(void *pValue)
{
  auto *pList = static_cast<Ozm::KavraLib::ICollectionBaseOzmSubObj *>(pValue);
  if (Ozm::KavraLib::ICollectionOzmSubObj *pCollection = pList->Collection()) return pCollection->GetCount();
  if (Ozm::KavraLib::IOzmObjList *pObjList = pList->OzmObjList()) return pObjList->GetCount();
  return 0;
}

// --- "GetSceneObjInfo" -----------------------------------------------------------------------------

void OnSceneObjInfo(OzmObj_c *pObj, OzmEC_c *pContext)
{
  OzmECGetSceneObjInfo_c *pInfo = AsInfo(pContext);
  if (!pInfo || !pObj) return;
  pObj->GetTypeDisplayName(&pInfo->cText);
  pInfo->pIconEmpty = IconFor(pInfo, OZMSCENEOBJ_BMP_EMPTY, OZMSCENEOBJ_BMP_EMPTY_DISABLED);
  pInfo->pIconClosed =
      IconFor(pInfo, OZMSCENEOBJ_BMP_NONEMPTY_CLOSED, OZMSCENEOBJ_BMP_NONEMPTY_CLOSED_DISABLED);
  pInfo->pIconOpen = IconFor(pInfo, OZMSCENEOBJ_BMP_NONEMPTY_OPEN, OZMSCENEOBJ_BMP_NONEMPTY_OPEN_DISABLED);
}

template <int32_t ENABLED, int32_t DISABLED> void OnValueInfo(void *, uint16_t, OzmEC_c *pContext)
{
  OzmECGetSceneObjInfo_c *pInfo = AsInfo(pContext);
  if (!pInfo) return;
  SetAllIcons(pInfo, IconFor(pInfo, ENABLED, DISABLED));
  pInfo->isValue = 1;
}

void OnBOOLInfo(void *pValue, uint16_t, OzmEC_c *pContext)
{
  OzmECGetSceneObjInfo_c *pInfo = AsInfo(pContext);
  if (!pInfo) return;
  const bool isTrue = !pValue || *static_cast<const int32_t *>(pValue) != 0;
  SetAllIcons(pInfo,
              isTrue
                  ? IconFor(pInfo, OZMSCENEOBJ_BMP_BOOL_TRUE_ENABLED, OZMSCENEOBJ_BMP_BOOL_TRUE_DISABLED)
                  : IconFor(pInfo, OZMSCENEOBJ_BMP_BOOL_FALSE_ENABLED, OZMSCENEOBJ_BMP_BOOL_FALSE_DISABLED));
  pInfo->isValue = 1;
}

void OnObjTypeInfo(void *, uint16_t, OzmEC_c *pContext)
{
  if (OzmECGetSceneObjInfo_c *pInfo = AsInfo(pContext)) pInfo->isValue = 1;
}

void OnGrowingListInfo(void *pValue, uint16_t, OzmEC_c *pContext)
{
  OzmECGetSceneObjInfo_c *pInfo = AsInfo(pContext);
  if (!pInfo) return;
  if (pValue) {
    const int32_t nCount = ListCount(pValue);
    pInfo->cText.Add(" (");
    if (nCount == 0)
      pInfo->cText.Add("Empty");
    else if (nCount == 1)
      pInfo->cText.Add("1 item");
    else {
      pInfo->cText.Add(nCount);
      pInfo->cText.Add(" items");
    }
    pInfo->cText.Add(")");
  }
  SetAllIcons(pInfo,
              IconFor(pInfo, OZMSCENEOBJ_BMP_GROWINGLIST_ENABLED, OZMSCENEOBJ_BMP_GROWINGLIST_DISABLED));
  pInfo->isList = 1;
}

// --- "WriteVerboseASCII" -----------------------------------------------------------------------------

void OnCompoundVerbose(void *pValue, uint16_t uType, OzmEC_c *pContext)
{
  OzmECWriteVerboseASCII_c *pVerbose = AsVerbose(pContext);
  if (!pVerbose || !pValue) return;
  OzmObj_c *pOwner = pVerbose->pcSubObjOwner;
  const OzmObjType_c *pType = OzmObjType_GetObjType(uType);
  if (!pType || pType->GetSubObjCount() == 0) {
    // A value without members writes its plain text.
    OzmECTextWriter_c oWriter;
    oWriter.nIndentationDepth = pVerbose->nIndentLevel;
    oWriter.isCurrentValueAtomic = pVerbose->isInline ? 1 : 0;
    OzmSubObjText_Write(&oWriter, pValue, uType, pOwner, pVerbose->PropertyDescriptor);
    pVerbose->cText.Add(oWriter.cText);
    return;
  }
  int32_t isInline = pVerbose->isInline;
  for (int32_t i = 0; i < pType->GetSubObjCount(); ++i) {
    const OzmSubObjType_c *pMember = pType->GetSubObj(i);
    void *pMemberValue = static_cast<char *>(pValue) + pMember->GetOffset();
    const uint16_t uMemberType = pMember->GetTypeID();
    if (!isInline) AddIndent(&pVerbose->cText, pVerbose->nIndentLevel);
    pVerbose->cText.Add(pMember->GetDisplayName());
    OzmECIsAtomic_c oAtomic;
    oAtomic.isAtomic = HasMembers(uMemberType) ? 0 : 1;
    OzmObj_TriggerSubObjEvent(pMemberValue, uMemberType, pOwner, pMember, OzmECIsAtomic_c::GetEventType(),
                              &oAtomic);
    isInline = oAtomic.isAtomic ? 1 : 0;
    pVerbose->cText.Add(isInline ? "=" : ":\n");
    OzmString_c cMemberText;
    OzmSceneObj_WriteVerboseText(&cMemberText, pMemberValue, uMemberType, pOwner, pMember,
                                 pVerbose->nIndentLevel + 1, isInline);
    pVerbose->cText.Add(cMemberText);
    if (!pVerbose->cText.EndsWith("\n")) pVerbose->cText.Add("\n");
    isInline = 0;
  }
}

void OnBOOLVerbose(void *pValue, uint16_t, OzmEC_c *pContext)
{
  OzmECWriteVerboseASCII_c *pVerbose = AsVerbose(pContext);
  if (!pVerbose || !pValue) return;
  pVerbose->cText.Assign(*static_cast<const int32_t *>(pValue) ? "Yes" : "No");
}

void OnR32Verbose(void *pValue, uint16_t, OzmEC_c *pContext)
{
  OzmECWriteVerboseASCII_c *pVerbose = AsVerbose(pContext);
  if (!pVerbose || !pValue) return;
  pVerbose->cText.Clear();
  pVerbose->cText.Add(*static_cast<const float *>(pValue), 6);
}

template <typename VALUE> void OnEnumVerbose(void *pValue, uint16_t uType, OzmEC_c *pContext)
{
  OzmECWriteVerboseASCII_c *pVerbose = AsVerbose(pContext);
  if (!pVerbose || !pValue) return;
  if (!pVerbose->isInline) AddIndent(&pVerbose->cText, pVerbose->nIndentLevel);
  OzmECGetEnumList_c oList;
  const OzmEnumValueList_c *pList =
      OzmEnum_RequestEnumList(&oList, pValue, uType, pVerbose->pcSubObjOwner, pVerbose->PropertyDescriptor);
  const OzmEnumValue_c *pEntry =
      pList ? pList->FindByInternalValue((int64_t) * static_cast<const VALUE *>(pValue)) : nullptr;
  pVerbose->cText.Add(pEntry ? pEntry->cVisibleValue.GetNonNullBuffer() : "0");
}

void OnGrowingListVerbose(void *pValue, uint16_t uType, OzmEC_c *pContext)
{
  OzmECWriteVerboseASCII_c *pVerbose = AsVerbose(pContext);
  if (!pVerbose || !pValue) return;
  const int32_t nCount = ListCount(pValue);
  OzmECGetListItemObjType_c oItem;
  OzmObj_TriggerSubObjEvent(pValue, uType, pVerbose->pcSubObjOwner, pVerbose->PropertyDescriptor,
                            OzmECGetListItemObjType_c::GetEventType(), &oItem);
  const OzmObjType_c *pItemType = oItem.uResult ? OzmObjType_GetObjType(oItem.uResult) : nullptr;
  pVerbose->cText.Clear();
  pVerbose->cText.Add(nCount);
  pVerbose->cText.Add(" ");
  if (pItemType)
    pVerbose->cText.Add(nCount == 1 ? pItemType->GetDisplayName() : pItemType->GetPluralDisplayName());
  pVerbose->cText.Add("\n");
}

void OnByteSizeVerbose(void *pValue, uint16_t, OzmEC_c *pContext)
{
  OzmECWriteVerboseASCII_c *pVerbose = AsVerbose(pContext);
  if (pVerbose && pValue) pVerbose->cText.SetByteSize(*static_cast<const int64_t *>(pValue));
}

void OnVoxelCountVerbose(void *pValue, uint16_t, OzmEC_c *pContext)
{
  OzmECWriteVerboseASCII_c *pVerbose = AsVerbose(pContext);
  if (pVerbose && pValue) pVerbose->cText.SetVoxelCount(*static_cast<const int64_t *>(pValue));
}

// Value types registered by other steps may be missing (a reduced start-up): they are left out.
void SetValueHandler(const char *szType, uint16_t uEvent, OzmSubObjEventHandler_t pHandler)
{
  if (const uint16_t uType = OzmObjType_FindIDByName(szType, 1))
    OzmObjType_SetTypeEventHandlerByID(uType, uEvent, pHandler);
}

} // namespace

OzmBmp_c *OzmSceneObj_GetStockIcon(int32_t nIndex)
{
  return nIndex >= 0 && nIndex < OZMSCENEOBJ_STOCK_ICON_COUNT ? g_apStockIcons[nIndex].get() : nullptr;
}

const char *OzmSceneObj_GetStockIconName(int32_t nIndex)
{
  return nIndex >= 0 && nIndex < OZMSCENEOBJ_STOCK_ICON_COUNT ? c_aStockIcons[nIndex].szName : nullptr;
}

uint16_t OzmSceneObj_GetSceneObjInfoEventID()
{
  return OzmECGetSceneObjInfo_c::GetEventType();
}

uint16_t OzmSceneObj_GetWriteVerboseASCIIEventID()
{
  return OzmECWriteVerboseASCII_c::GetEventType();
}

void OzmSceneObj_WriteVerboseText(OzmString_c *pText, void *pValue, uint16_t uValueType, OzmObj_c *pOwner,
                                  const OzmSubObjType_c *pDescriptor, int32_t nIndentLevel, int32_t isInline)
{
  OzmECWriteVerboseASCII_c oContext;
  oContext.nIndentLevel = nIndentLevel;
  oContext.isInline = isInline;
  OzmObj_TriggerSubObjEvent(pValue, uValueType, pOwner, pDescriptor, OzmECWriteVerboseASCII_c::GetEventType(),
                            &oContext);
  pText->Add(oContext.cText);
}

void OzmSceneObjInfo_RegisterEvents(uint16_t uSceneObjType)
{
  OzmECGetSceneObjInfo_c::RegisterWithBaseContext("GetSceneObjInfo");
  OzmECWriteVerboseASCII_c::RegisterWithBaseContext("WriteVerboseASCII");
  const uint16_t uInfo = OzmECGetSceneObjInfo_c::GetEventType();
  const uint16_t uVerbose = OzmECWriteVerboseASCII_c::GetEventType();

  OzmObjType_SetEventHandlerByID(uSceneObjType, uInfo, &OnSceneObjInfo);
  static const char *const c_aIntegerKinds[] = {"N8", "N16", "N32", "N64", "U8", "U16", "U32", "U64",
                                                "I8", "I16", "I32", "I64", "B8", "B16", "B32", "B64"};
  for (const char *szKind : c_aIntegerKinds)
    SetValueHandler(szKind, uInfo, &OnValueInfo<OZMSCENEOBJ_BMP_INT_ENABLED, OZMSCENEOBJ_BMP_INT_DISABLED>);
  SetValueHandler("BOOL", uInfo, &OnBOOLInfo);
  SetValueHandler("R32", uInfo, &OnValueInfo<OZMSCENEOBJ_BMP_REAL_ENABLED, OZMSCENEOBJ_BMP_REAL_DISABLED>);
  SetValueHandler("OzmString", uInfo,
                  &OnValueInfo<OZMSCENEOBJ_BMP_OZMSTRING_ENABLED, OZMSCENEOBJ_BMP_OZMSTRING_DISABLED>);
  for (const char *szKind : {"OzmEnum32", "OzmEnum64"})
    SetValueHandler(szKind, uInfo, &OnValueInfo<OZMSCENEOBJ_BMP_ENUM_ENABLED, OZMSCENEOBJ_BMP_ENUM_DISABLED>);
  SetValueHandler("OzmRGBColor", uInfo,
                  &OnValueInfo<OZMSCENEOBJ_BMP_COLOR_ENABLED, OZMSCENEOBJ_BMP_COLOR_DISABLED>);
  SetValueHandler(
      "OzmRGBAColor", uInfo,
      &OnValueInfo<OZMSCENEOBJ_BMP_COLORWITHALPHA_ENABLED, OZMSCENEOBJ_BMP_COLORWITHALPHA_DISABLED>);
  SetValueHandler("OzmObjType", uInfo, &OnObjTypeInfo);
  SetValueHandler("OzmGrowingList", uInfo, &OnGrowingListInfo);

  SetValueHandler("OzmSubObject", uVerbose, &OnCompoundVerbose);
  SetValueHandler("BOOL", uVerbose, &OnBOOLVerbose);
  SetValueHandler("R32", uVerbose, &OnR32Verbose);
  SetValueHandler("OzmEnum32", uVerbose, &OnEnumVerbose<int32_t>);
  SetValueHandler("OzmEnum64", uVerbose, &OnEnumVerbose<int64_t>);
  SetValueHandler("OzmGrowingList", uVerbose, &OnGrowingListVerbose);
  SetValueHandler("N64AsByteString", uVerbose, &OnByteSizeVerbose);
  SetValueHandler("N64AsVoxelCount", uVerbose, &OnVoxelCountVerbose);
}

void OzmSceneObjInfo_CreateStockIcons(const OzmBmp_c *pIconAtlas)
{
  // Every icon is an object of its own, also where two share a cell. Cells outside the atlas (or all of
  // them, without one) read as the key colour.
  const OzmBmp_c oNoAtlas;
  const OzmBmp_c &rAtlas = pIconAtlas ? *pIconAtlas : oNoAtlas;
  OzmSceneObjInfo_DeleteStockIcons();
  for (int32_t i = 0; i < OZMSCENEOBJ_STOCK_ICON_COUNT; ++i)
    g_apStockIcons[i] = std::make_unique<OzmBmp_c>(rAtlas, c_aStockIcons[i].nX, c_aStockIcons[i].nY,
                                                   OZMSCENEOBJ_STOCK_ICON_SIZE, OZMSCENEOBJ_STOCK_ICON_SIZE,
                                                   c_aStockIcons[i].szName);
}

void OzmSceneObjInfo_UnregisterEvents()
{
  OzmECWriteVerboseASCII_c::UnregisterClass();
  OzmECGetSceneObjInfo_c::UnregisterClass();
}

void OzmSceneObjInfo_DeleteStockIcons()
{
  for (std::unique_ptr<OzmBmp_c> &rpIcon : g_apStockIcons)
    rpIcon.reset();
}
