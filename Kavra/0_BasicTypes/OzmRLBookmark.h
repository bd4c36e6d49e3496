#pragma once
// Bookmarks of the object explorer: a named list of resource locators that remembers a place in the tree.
// Bookmarks live as children of the user-interface configuration object; the explorer shows each by its
// own name. The same registration makes the explorer's view-mode enumerator "OzmRLContextNoBars" and the
// fourteen icons of its view modes and favourites, cut from the engine's icon bitmap set.
//
// Registration runs at engine start and stop on the initialising thread, which also owns the bookmarks.

#include <cstdint>

#include "0_BasicTypes/OzmQBX/OzmRL.h"
#include "2_SceneObjects/OzmSceneObj.h"
#include "3_Collections/OzmGrowingList.h"
#include "3_Collections/OzmString.h"

class OzmBmp_c;

// The icons: 48 x 48 cells of the icon bitmap set, all in the row that starts at y = 256.
enum OzmRLBookmarkIcon_e : int32_t
{
  eOzmRLBookmarkIconShowToolbar = 0,
  eOzmRLBookmarkIconShowAddress = 1,
  eOzmRLBookmarkIconShowObjTree = 2,
  eOzmRLBookmarkIconShowStatusbar = 3,
  eOzmRLBookmarkIconLockRightPane = 4,
  eOzmRLBookmarkIconShowScrollbars = 5,
  eOzmRLBookmarkIconFlipXY = 6,
  eOzmRLBookmarkIconOverlayObjects = 7,
  eOzmRLBookmarkIconChildDetails = 8,
  eOzmRLBookmarkIconChildThumbnails = 9,
  eOzmRLBookmarkIconObjProperties = 10,
  eOzmRLBookmarkIconObjCustom = 11,
  eOzmRLBookmarkIconFavorite = 12,
  eOzmRLBookmarkIconBuiltinFavorite = 13,
};
constexpr int32_t OZMRLBOOKMARK_ICON_COUNT = 14;
constexpr int32_t OZMRLBOOKMARK_ICON_SIZE = 48;
constexpr int32_t OZMRLBOOKMARK_ICON_ROW = 256;

// One icon's name and column in the icon bitmap set.
struct OzmRLBookmarkIconInfo_s
{
  const char *szName;
  int32_t nX;
};
const OzmRLBookmarkIconInfo_s *OzmRLBookmark_GetIconInfo(int32_t nIndex); // null outside 0 to 13

// The values of "OzmRLContextNoBars".
enum : int32_t
{
  eOzmRLChildDetails = 1,
  eOzmRLChildThumbnails = 2,
  eOzmRLProperties = 3,
  eOzmRLCustom = 4,
  eOzmRLToolbar = 5,
  eOzmRLStatusbar = 6,
};

class OzmRLBookmark_c : public OzmObj_tc<OzmRLBookmark_c, OzmSceneObj_c>
{
public:
  OzmRLBookmark_c() = default;
  OzmRLBookmark_c(const OzmRLBookmark_c &rOther);
  ~OzmRLBookmark_c() override;

  // The bookmark's own name, so the explorer lists bookmarks by name.
  void GetTypeDisplayName(OzmString_c *pText) const override;

  // "OzmRLContextNoBars", then "OzmRLBookmark" with its members, handlers and icon; the icons are cut from
  // the bitmap set given (the module's; null: empty icons). "OzmRLGrowingList", "OzmSceneObject" and the
  // enumerator base must be registered.
  static void RegisterType(const OzmBmp_c *pIconBitmaps);
  // Deletes the calling thread's bookmarks, unregisters both types and deletes the icons.
  static void UnregisterType();
  static uint16_t GetTypeID();
  static OzmBmp_c *GetIcon(int32_t nIndex); // null outside 0 to 13 and while not registered

  // Among the first 1024 bookmarks below the user-interface configuration, the first whose list equals the
  // given one element by element; null when there is none or no configuration object.
  static OzmRLBookmark_c *Find(const OzmRLGrowingList_t &rList);
  // A new bookmark under the user-interface configuration with a copy of the list; null without one.
  static OzmRLBookmark_c *Create(const OzmRLGrowingList_t &rList);

  OzmString_c cName;                      // registered "cName"
  OzmRLGrowingList_t lcOzmRL{"_lcOzmRL"}; // registered "lcOzmRL"
};

uint16_t OzmRLContextNoBars_GetTypeID(); // 0 while not registered
