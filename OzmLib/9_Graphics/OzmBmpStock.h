#pragma once
// The library's 36 stock icons: named bitmaps (so also published by id) cut from the base library's
// 512 x 256 icon atlas, which is drawn at start-up and dropped once the icons are cut. They give the
// built-in types their explorer icons; other subsystems take icons from the same table.
//
// The table is made and deleted by the base library's start-up and shut-down on one thread; in
// between it is only read.

#include <cstdint>

class OzmBmp_c;

constexpr int32_t OZMBMP_STOCK_COUNT = 36;
constexpr int32_t OZMBMP_STOCK_SAME = 36; // as alternative index: the same icon again
constexpr int32_t OZMBMP_ATLAS_WIDTH = 512;
constexpr int32_t OZMBMP_ATLAS_HEIGHT = 256;

enum OzmBmpStock_e : int32_t
{
  eOzmBmpWorkgroup = 0,
  eOzmBmpComputerGUI = 1,
  eOzmBmpComputerGUIUnavailable = 2,
  eOzmBmpComputerNoGUI = 3,
  eOzmBmpComputerNoGUIUnavailable = 4,
  eOzmBmpApp = 5,
  eOzmBmpThread = 6,
  eOzmBmpThreadInbox = 7,
  eOzmBmpSharedFoldersNormal = 8,
  eOzmBmpSharedFoldersOpen = 9,
  eOzmBmpFolderNormal = 10,
  eOzmBmpFolderOpen = 11,
  eOzmBmpFile = 12,
  eOzmBmpCheckYes = 13,
  eOzmBmpCheckNo = 14,
  eOzmBmpRadioYes = 15,
  eOzmBmpRadioNo = 16,
  eOzmBmpColor = 17,
  eOzmBmpColorWithAlpha = 18,
  eOzmBmpString = 19,
  eOzmBmpN32 = 20,
  eOzmBmpR32 = 21,
  eOzmBmpEnum = 22,
  eOzmBmpObjContainerNormal = 23,
  eOzmBmpObjContainerOpen = 24,
  eOzmBmpSubObjContainerNormal = 25,
  eOzmBmpSubObjContainerOpen = 26,
  eOzmBmpButtonDownEnabled = 27,
  eOzmBmpButtonDownDisabled = 28,
  eOzmBmpConfig = 29,
  eOzmBmpCreateThread = 30,
  eOzmBmpDeleteThread = 31,
  eOzmBmpTerminateApplication = 32,
  eOzmBmpLaunchApplication = 33,
  eOzmBmpWorkspace = 34,
  eOzmBmpScene = 35,
};

// One stock icon: its name and its rectangle in the atlas (x, y from the top, width, height).
struct OzmBmpStockInfo_s
{
  const char *szName;
  int32_t nX, nY, nWidth, nHeight;
};
const OzmBmpStockInfo_s *OzmBmp_GetStockInfo(int32_t nIndex); // null outside 0 to 35

// The atlas: key-coloured background with the icons drawn in their rectangles. The caller owns it.
OzmBmp_c *OzmBmp_CreateIconAtlas();

// Builds the table (again, when it exists) and deletes it; the icons' objects live in the object
// table of the calling thread.
void OzmBmp_CreateStockBitmaps();
void OzmBmp_DeleteStockBitmaps();
OzmBmp_c *OzmBmp_GetStockBitmap(int32_t nIndex); // owned by the table; null outside 0 to 35 or before

// The icon pair a type gets from stock indexes: the icon, and the alternative or, for
// OZMBMP_STOCK_SAME, the icon again. False (outputs null) for an index out of range.
bool OzmBmp_GetStockIconPair(int32_t nIndex, int32_t nAlternative, OzmBmp_c **ppIcon,
                             OzmBmp_c **ppSecondIcon);

// The icons of the built-in types, set on the types once the table exists. A null type name stands
// for the registry's top type (the end of every base-type chain).
struct OzmBmpBuiltInIcon_s
{
  const char *szTypeName;
  int32_t nIcon;
  int32_t nSecondIcon;
};
const OzmBmpBuiltInIcon_s *OzmBmp_GetBuiltInIcons(int32_t *pnCount);

// Boolean members that show a stock icon through their boolean type context (texts empty).
struct OzmBmpBoolMemberIcon_s
{
  const char *szTypeName;
  const char *szMemberName;
  int32_t nIcon;
};
const OzmBmpBoolMemberIcon_s *OzmBmp_GetBoolMemberIcons(int32_t *pnCount);
