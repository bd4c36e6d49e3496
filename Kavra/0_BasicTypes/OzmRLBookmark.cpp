#include "0_BasicTypes/OzmRLBookmark.h"

#include <cstddef>
#include <memory>

#include "0_BasicTypes/ConfigObjTypes/OzmConfigGUI.h"
#include "4_ObjectModel/OzmEnumValue.h"
#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmSubObjType.h"
#include "9_Graphics/OzmBmp.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

constexpr int32_t c_nMaxFound = 1024;

const OzmRLBookmarkIconInfo_s c_aIcons[OZMRLBOOKMARK_ICON_COUNT] = {
    {"OZMRLBOOKMARK_BMP_SHOWTOOLBAR", 336},   {"OZMRLBOOKMARK_BMP_SHOWADDRESS", 384},
    {"OZMRLBOOKMARK_BMP_SHOWOBJTREE", 432},   {"OZMRLBOOKMARK_BMP_SHOWSTATUSBAR", 288},
    {"OZMRLBOOKMARK_BMP_LOCKRIGHTPANE", 240}, {"OZMRLBOOKMARK_BMP_SHOWSCROLLBARS", 192},
    {"OZMRLBOOKMARK_BMP_FLIPXY", 480},        {"OZMRLBOOKMARK_BMP_OVERLAYOBJECTS", 720},
    {"OZMRLBOOKMARK_BMP_CHILD_DETAILS", 0},   {"OZMRLBOOKMARK_BMP_CHILD_THUMBNAILS", 48},
    {"OZMRLBOOKMARK_BMP_OBJ_PROPERTIES", 96}, {"OZMRLBOOKMARK_BMP_OBJ_CUSTOM", 144},
    {"OZMRLBOOKMARK_BMP_FAVORITE", 624},      {"OZMRLBOOKMARK_BMP_BUILTIN_FAVORITE", 672},
};

struct ViewModeRow_s
{
  int32_t eValue;
  const char *szVisible;
  const char *szInternal;
  int32_t nIcon;
};

// In registration order.
const ViewModeRow_s c_aViewModes[] = {
    {eOzmRLProperties, "Properties", "OZMRL_PROPERTIES", eOzmRLBookmarkIconObjProperties},
    {eOzmRLCustom, "Custom", "OZMRL_CUSTOM", eOzmRLBookmarkIconObjCustom},
    {eOzmRLChildDetails, "Details", "OZMRLCHILD_DETAILS", eOzmRLBookmarkIconChildDetails},
    {eOzmRLChildThumbnails, "Thumbnails", "OZMRLCHILD_THUMBNAILS", eOzmRLBookmarkIconChildThumbnails},
    {eOzmRLToolbar, "Toolbar", "TOOLBAR", eOzmRLBookmarkIconShowToolbar},
    {eOzmRLStatusbar, "Statusbar", "STATUSBAR", eOzmRLBookmarkIconShowStatusbar},
};

std::unique_ptr<OzmBmp_c> g_apIcons[OZMRLBOOKMARK_ICON_COUNT];
OzmEnumValueListOzmObjTypeContext_c g_oViewModeContext;
uint16_t g_uViewModeTypeID = 0;

void DoNothing(OzmObj_c *, OzmEC_c *) {}

bool IsSameList(const OzmRLGrowingList_t &rA, const OzmRLGrowingList_t &rB)
{
  if (rA.GetCount() != rB.GetCount()) return false;
  for (int32_t i = 0; i < rA.GetCount(); ++i)
    if (rA[i] != rB[i]) return false;
  return true;
}

void DeleteIcons()
{
  for (std::unique_ptr<OzmBmp_c> &rpIcon : g_apIcons)
    rpIcon.reset();
}

} // namespace

const OzmRLBookmarkIconInfo_s *OzmRLBookmark_GetIconInfo(int32_t nIndex)
{
  return nIndex >= 0 && nIndex < OZMRLBOOKMARK_ICON_COUNT ? &c_aIcons[nIndex] : nullptr;
}

OzmRLBookmark_c::OzmRLBookmark_c(const OzmRLBookmark_c &rOther)
    : OzmObj_tc<OzmRLBookmark_c, OzmSceneObj_c>(rOther), cName(rOther.cName), lcOzmRL(rOther.lcOzmRL)
{}

OzmRLBookmark_c::~OzmRLBookmark_c() = default;

void OzmRLBookmark_c::GetTypeDisplayName(OzmString_c *pText) const
{
  *pText = cName;
}

void OzmRLBookmark_c::RegisterType(const OzmBmp_c *pIconBitmaps)
{
  // Cells outside the bitmap set (or all of them, without one) read as the key colour.
  const OzmBmp_c oNoBitmaps;
  const OzmBmp_c &rBitmaps = pIconBitmaps ? *pIconBitmaps : oNoBitmaps;
  DeleteIcons();
  for (int32_t i = 0; i < OZMRLBOOKMARK_ICON_COUNT; ++i)
    g_apIcons[i] =
        std::make_unique<OzmBmp_c>(rBitmaps, c_aIcons[i].nX, OZMRLBOOKMARK_ICON_ROW, OZMRLBOOKMARK_ICON_SIZE,
                                   OZMRLBOOKMARK_ICON_SIZE, c_aIcons[i].szName);

  g_oViewModeContext.cValueList.Clear();
  for (const ViewModeRow_s &r : c_aViewModes)
    g_oViewModeContext.AddEnumValue(g_apIcons[r.nIcon].get(), r.eValue, r.szVisible, r.szInternal, "", 0,
                                    nullptr);
  g_uViewModeTypeID = OzmObjType_Register(
      "OzmRLContextNoBars", "OzmSystemEnum32", 4, "OzmRL type enumerator", "OzmRL type enumerators",
      "This enumerator lists the different view modes available in the Explorer windows.", nullptr,
      &g_oViewModeContext);

  const uint16_t uType = OzmObj_RegisterClass<OzmRLBookmark_c, OzmSceneObj_c>(
      "OzmRLBookmark", "OzmSceneObject", "OzmRLBookmark", "OzmRLBookmarks",
      "This object type is a OzmRLBookmark", nullptr);
  OzmObjType_AddSubObj("OzmRLBookmark", "OzmString", (int32_t)offsetof(OzmRLBookmark_c, cName), "cName",
                       "Name", "This property defines the name of the bookmark", 0, "GUIAppearance", nullptr,
                       nullptr);
  OzmObjType_AddSubObj("OzmRLBookmark", "OzmRLGrowingList", (int32_t)offsetof(OzmRLBookmark_c, lcOzmRL),
                       "lcOzmRL", "OzmRL list", "This property is a list of OzmRLs", 0, "Data", nullptr,
                       nullptr);
  OzmObjType_SetEventHandlerByID(uType, OzmECEndCreate_c::GetEventType(), &DoNothing);
  OzmObjType_SetEventHandlerByID(uType, OzmECUpdateInternalData_c::GetEventType(), &DoNothing);
  OzmObjType_GetObjType(uType)->SetIcons(g_apIcons[eOzmRLBookmarkIconFavorite].get(), nullptr);
}

void OzmRLBookmark_c::UnregisterType()
{
  uint16_t *pSlot = GetStaticOzmObjTypeSlot();
  if (*pSlot && OzmObjType_GetObjType(*pSlot)) {
    OzmObj_DeleteAllOfType(*pSlot, true);
    OzmObjType_Unregister(pSlot, 0);
  }
  *pSlot = 0;
  if (g_uViewModeTypeID && OzmObjType_GetObjType(g_uViewModeTypeID))
    OzmObjType_Unregister(&g_uViewModeTypeID, 0);
  g_uViewModeTypeID = 0;
  // The enumerator values share the icons' pixels or refer to their objects: they go first.
  g_oViewModeContext.cValueList.Clear();
  DeleteIcons();
}

uint16_t OzmRLBookmark_c::GetTypeID()
{
  return GetStaticOzmObjType();
}

OzmBmp_c *OzmRLBookmark_c::GetIcon(int32_t nIndex)
{
  return nIndex >= 0 && nIndex < OZMRLBOOKMARK_ICON_COUNT ? g_apIcons[nIndex].get() : nullptr;
}

OzmRLBookmark_c *OzmRLBookmark_c::Find(const OzmRLGrowingList_t &rList)
{
  OzmConfigGUI_c *pGUI = OzmConfigGUI_c::GetInstance();
  const uint16_t uType = GetTypeID();
  if (!pGUI || !uType) return nullptr;
  OzmObj_c *apFound[c_nMaxFound];
  const int32_t nFound = OzmObj_FindDescendantsOfType(pGUI, uType, apFound, c_nMaxFound, true, false, false);
  for (int32_t i = 0; i < nFound; ++i) {
    auto *pBookmark = dynamic_cast<OzmRLBookmark_c *>(apFound[i]);
    if (pBookmark && IsSameList(pBookmark->lcOzmRL, rList)) return pBookmark;
  }
  return nullptr;
}

OzmRLBookmark_c *OzmRLBookmark_c::Create(const OzmRLGrowingList_t &rList)
{
  OzmConfigGUI_c *pGUI = OzmConfigGUI_c::GetInstance();
  const uint16_t uType = GetTypeID();
  if (!pGUI || !uType) return nullptr;
  auto *pBookmark = dynamic_cast<OzmRLBookmark_c *>(OzmObj_Create(pGUI, uType));
  if (pBookmark) pBookmark->lcOzmRL = rList;
  return pBookmark;
}

uint16_t OzmRLContextNoBars_GetTypeID()
{
  return g_uViewModeTypeID;
}
