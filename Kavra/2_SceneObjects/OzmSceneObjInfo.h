#pragma once
// Tree information and verbose text of scene objects and values, for object browsers: "GetSceneObjInfo"
// asks an object or a value for its node text and icons, "WriteVerboseASCII" asks a value for an indented
// text of its members. Both events are carried by contexts of the base type "OzmEC" (no context type of
// their own). The stock icons are 16 x 16 cells of the engine's icon atlas.
//
// The icon table is made and deleted with the scene-object type (module start and stop, initialising
// thread) and only read in between. Contexts belong to the thread that raises them.

#include <cstdint>

#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmEC.h"
#include "9_Graphics/OzmBmp.h"

// What an object browser shows of an object: its node text and icon.
class OzmSceneObjInfo_c
{
public:
  OzmString_c cText;
  OzmBmp_c cIcon;
};

class OzmECGetSceneObjInfo_c : public OzmEC_tc<OzmECGetSceneObjInfo_c>
{
public:
  explicit OzmECGetSceneObjInfo_c(int32_t isEnabledNode = 1) : isEnabled(isEnabledNode) {}

  int32_t isEnabled;               // in: the node is shown enabled
  OzmString_c cText;               // out: node text
  OzmBmp_c *pIconEmpty = nullptr;  // out: node without children
  OzmBmp_c *pIconClosed = nullptr; // out: node with children, collapsed
  OzmBmp_c *pIconOpen = nullptr;   // out: node with children, expanded
  int64_t nReserved1 = 0;
  OzmBmp_c *pIconOverlay = nullptr; // out: drawn over the node icon (0xff00ff is transparent)
  int64_t nReserved2 = 0;
  int32_t isValue = 0; // out: a value (leaf node)
  int32_t isList = 0;  // out: a list
};

class OzmECWriteVerboseASCII_c : public OzmEC_tc<OzmECWriteVerboseASCII_c>
{
public:
  OzmString_c cText;        // out
  int32_t nIndentLevel = 0; // in: two blanks per level
  int32_t isInline = 0;     // in: the value continues the current line, so nothing is indented
};

// The stock icons: name suffix (after "OZMSCENEOBJ_BMP_") and the cell's top-left corner in the atlas.
#define OZMSCENEOBJ_STOCK_ICONS(X)                                                                           \
  X(EMPTY, 96, 0)                                                                                            \
  X(NONEMPTY_OPEN, 112, 0)                                                                                   \
  X(NONEMPTY_CLOSED, 96, 0)                                                                                  \
  X(EMPTY_DISABLED, 96, 16)                                                                                  \
  X(NONEMPTY_OPEN_DISABLED, 112, 16)                                                                         \
  X(NONEMPTY_CLOSED_DISABLED, 96, 16)                                                                        \
  X(OZMSTRING_ENABLED, 128, 0)                                                                               \
  X(OZMSTRING_DISABLED, 128, 16)                                                                             \
  X(INT_ENABLED, 144, 0)                                                                                     \
  X(INT_DISABLED, 144, 16)                                                                                   \
  X(REAL_ENABLED, 160, 0)                                                                                    \
  X(REAL_DISABLED, 160, 16)                                                                                  \
  X(BOOL_TRUE_ENABLED, 192, 0)                                                                               \
  X(BOOL_FALSE_ENABLED, 176, 0)                                                                              \
  X(BOOL_TRUE_DISABLED, 192, 16)                                                                             \
  X(BOOL_FALSE_DISABLED, 176, 16)                                                                            \
  X(ENUM_ENABLED, 208, 0)                                                                                    \
  X(ENUM_DISABLED, 208, 16)                                                                                  \
  X(COLOR_ENABLED, 288, 0)                                                                                   \
  X(COLOR_DISABLED, 288, 16)                                                                                 \
  X(COLORWITHALPHA_ENABLED, 656, 48)                                                                         \
  X(COLORWITHALPHA_DISABLED, 656, 64)                                                                        \
  X(OVERLAY_DELETE_ENABLED, 384, 0)                                                                          \
  X(OVERLAY_DELETE_DISABLED, 384, 16)                                                                        \
  X(OVERLAY_CUT_ENABLED, 800, 48)                                                                            \
  X(OVERLAY_CUT_DISABLED, 800, 64)                                                                           \
  X(OVERLAY_PASTE_ENABLED, 816, 48)                                                                          \
  X(OVERLAY_PASTE_DISABLED, 816, 64)                                                                         \
  X(OVERLAY_SETPARENT_ENABLED, 352, 48)                                                                      \
  X(OVERLAY_SETPARENT_DISABLED, 352, 64)                                                                     \
  X(OVERLAY_SETSIBLING_ENABLED, 832, 48)                                                                     \
  X(OVERLAY_SETSIBLING_DISABLED, 832, 64)                                                                    \
  X(OVERLAY_NEW_ENABLED, 400, 0)                                                                             \
  X(OVERLAY_NEW_DISABLED, 400, 16)                                                                           \
  X(OVERLAY_PROPERTIES_ENABLED, 416, 0)                                                                      \
  X(OVERLAY_PROPERTIES_DISABLED, 416, 16)                                                                    \
  X(OVERLAY_MOVEX_ENABLED, 672, 48)                                                                          \
  X(OVERLAY_MOVEX_DISABLED, 672, 64)                                                                         \
  X(OVERLAY_MOVEY_ENABLED, 688, 48)                                                                          \
  X(OVERLAY_MOVEY_DISABLED, 688, 64)                                                                         \
  X(OVERLAY_ROTATE_ENABLED, 432, 0)                                                                          \
  X(OVERLAY_ROTATE_DISABLED, 432, 16)                                                                        \
  X(OVERLAY_MOVE_ENABLED, 448, 0)                                                                            \
  X(OVERLAY_MOVE_DISABLED, 448, 16)                                                                          \
  X(OVERLAY_CHECKED_ENABLED, 464, 0)                                                                         \
  X(OVERLAY_CHECKED_DISABLED, 464, 16)                                                                       \
  X(OVERLAY_SHORTCUT_ENABLED, 480, 0)                                                                        \
  X(OVERLAY_SHORTCUT_DISABLED, 480, 16)                                                                      \
  X(OVERLAY_OBJTYPE_ENABLED, 496, 0)                                                                         \
  X(OVERLAY_OBJTYPE_DISABLED, 496, 16)                                                                       \
  X(OVERLAY_COPY_ENABLED, 704, 48)                                                                           \
  X(OVERLAY_COPY_DISABLED, 704, 64)                                                                          \
  X(INFO_ENABLED, 544, 0)                                                                                    \
  X(INFO_DISABLED, 544, 16)                                                                                  \
  X(ERROR_ENABLED, 576, 0)                                                                                   \
  X(ERROR_DISABLED, 576, 16)                                                                                 \
  X(KEYFRAME_ENABLED, 560, 0)                                                                                \
  X(KEYFRAME_DISABLED, 560, 16)                                                                              \
  X(SAVE_ENABLED, 768, 48)                                                                                   \
  X(SAVE_DISABLED, 768, 64)                                                                                  \
  X(SAVEALL_ENABLED, 784, 48)                                                                                \
  X(SAVEALL_DISABLED, 784, 64)                                                                               \
  X(BUTTONDOWN_ENABLED, 640, 0)                                                                              \
  X(BUTTONDOWN_DISABLED, 640, 16)                                                                            \
  X(OVERLAY_FLOAT_ENABLED, 656, 0)                                                                           \
  X(OVERLAY_FLOAT_DISABLED, 656, 16)                                                                         \
  X(OPTIONS_ENABLED, 672, 0)                                                                                 \
  X(OPTIONS_DISABLED, 672, 16)                                                                               \
  X(STATISTICS, 1008, 0)                                                                                     \
  X(GROWINGLIST_ENABLED, 48, 48)                                                                             \
  X(GROWINGLIST_DISABLED, 48, 64)                                                                            \
  X(OVERLAY_LOCKED_ENABLED, 64, 48)                                                                          \
  X(OVERLAY_LOCKED_DISABLED, 64, 64)                                                                         \
  X(MODE_NOINTERACTION_ENABLED, 448, 144)                                                                    \
  X(MODE_NOINTERACTION_DISABLED, 448, 160)                                                                   \
  X(MODE_PAINT_ENABLED, 304, 144)                                                                            \
  X(MODE_PAINT_DISABLED, 304, 160)                                                                           \
  X(MODE_ERASE_ENABLED, 320, 144)                                                                            \
  X(MODE_ERASE_DISABLED, 320, 160)                                                                           \
  X(MODE_BLUR_ENABLED, 336, 144)                                                                             \
  X(MODE_BLUR_DISABLED, 336, 160)                                                                            \
  X(MODE_COLORPICKER_ENABLED, 352, 144)                                                                      \
  X(MODE_COLORPICKER_DISABLED, 352, 160)                                                                     \
  X(MODE_CONNECT_ENABLED, 464, 144)                                                                          \
  X(MODE_CONNECT_DISABLED, 464, 160)                                                                         \
  X(MODE_PAINTPROBEADD_ENABLED, 512, 144)                                                                    \
  X(MODE_PAINTPROBEADD_DISABLED, 512, 144)                                                                   \
  X(MODE_PAINTPROBESUB_ENABLED, 528, 144)                                                                    \
  X(MODE_PAINTPROBESUB_DISABLED, 528, 144)                                                                   \
  X(MANIPULATIONMODE_MOVE_ENABLED, 448, 0)                                                                   \
  X(MANIPULATIONMODE_MOVE_DISABLED, 448, 16)                                                                 \
  X(MANIPULATIONMODE_SCALE_ENABLED, 928, 0)                                                                  \
  X(MANIPULATIONMODE_SCALE_DISABLED, 928, 16)                                                                \
  X(MANIPULATIONMODE_ROTATE_ENABLED, 432, 0)                                                                 \
  X(MANIPULATIONMODE_ROTATE_DISABLED, 432, 16)                                                               \
  X(MANIPULATIONMODE_CONNECT_ENABLED, 464, 144)                                                              \
  X(MANIPULATIONMODE_CONNECT_DISABLED, 464, 144)                                                             \
  X(OVERLAY_EXCLAMATION_WHITE_ENABLED, 672, 112)                                                             \
  X(OVERLAY_EXCLAMATION_WHITE_DISABLED, 672, 128)                                                            \
  X(OVERLAY_EXCLAMATION_YELLOW_ENABLED, 688, 112)                                                            \
  X(OVERLAY_EXCLAMATION_YELLOW_DISABLED, 688, 128)                                                           \
  X(OVERLAY_EXCLAMATION_RED_ENABLED, 704, 112)                                                               \
  X(OVERLAY_EXCLAMATION_RED_DISABLED, 704, 128)                                                              \
  X(OVERLAY_QUESTIONMARK_ENABLED, 720, 112)                                                                  \
  X(OVERLAY_QUESTIONMARK_DISABLED, 720, 128)                                                                 \
  X(NETWORK_CLOSED, 864, 112)                                                                                \
  X(NETWORK_OPEN, 864, 128)                                                                                  \
  X(APP_GUI_CLOSED, 880, 112)                                                                                \
  X(APP_GUI_OPEN, 880, 128)                                                                                  \
  X(APP_NOGUI_CLOSED, 896, 112)                                                                              \
  X(APP_NOGUI_OPEN, 896, 128)                                                                                \
  X(THREAD_CLOSED, 912, 112)                                                                                 \
  X(THREAD_OPEN, 912, 128)                                                                                   \
  X(THREAD_INBOX_CLOSED, 928, 112)                                                                           \
  X(THREAD_INBOX_OPEN, 928, 128)

enum OzmSceneObjStockIcon_e : int32_t
{
#define OZMSCENEOBJ_STOCK_ICON_ENUM(NAME, X, Y) OZMSCENEOBJ_BMP_##NAME,
  OZMSCENEOBJ_STOCK_ICONS(OZMSCENEOBJ_STOCK_ICON_ENUM)
#undef OZMSCENEOBJ_STOCK_ICON_ENUM
      OZMSCENEOBJ_STOCK_ICON_COUNT
};
static_assert(OZMSCENEOBJ_STOCK_ICON_COUNT == 115);
constexpr int32_t OZMSCENEOBJ_STOCK_ICON_SIZE = 16;

// The icon of an index; null outside the table or while the scene-object type is not registered.
OzmBmp_c *OzmSceneObj_GetStockIcon(int32_t nIndex);
// Its registered bitmap name ("OZMSCENEOBJ_BMP_..."); null outside the table.
const char *OzmSceneObj_GetStockIconName(int32_t nIndex);

// The ids of the two events; 0 while not registered.
uint16_t OzmSceneObj_GetSceneObjInfoEventID();
uint16_t OzmSceneObj_GetWriteVerboseASCIIEventID();

// The verbose text of a value (its "WriteVerboseASCII" answer) at an indent level.
void OzmSceneObj_WriteVerboseText(OzmString_c *pText, void *pValue, uint16_t uValueType, OzmObj_c *pOwner,
                                  const OzmSubObjType_c *pDescriptor, int32_t nIndentLevel, int32_t isInline);

// Parts of the scene-object registration: the two events with the handlers of the scene-object type and
// the value types; the stock icons cut from the atlas (again, when they exist; without an atlas they are
// key-coloured); and their removal.
void OzmSceneObjInfo_RegisterEvents(uint16_t uSceneObjType);
void OzmSceneObjInfo_UnregisterEvents();
void OzmSceneObjInfo_CreateStockIcons(const OzmBmp_c *pIconAtlas);
void OzmSceneObjInfo_DeleteStockIcons();
