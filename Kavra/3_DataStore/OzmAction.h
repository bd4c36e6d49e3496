#pragma once
// The process-wide registry of named actions: commands that a user interface can show (name, texts,
// icon) and run through callbacks that whoever registers them supplies. The command dispatch finds an
// action by name and runs it; user-interface items ask it for its state and icon and fold its state
// into their redraw hash. The engine registers no action itself.
//
// The table holds at most kOzmAction_MaxCount actions in registration order; a registration beyond
// that is refused. No lock: actions are created, found and run on the engine's main thread.

#include <cstdint>
#include <memory>

#include "3_Collections/OzmString.h"

class OzmBmp_c;
struct OzmAction;

constexpr int32_t kOzmAction_MaxCount = 256;

// The state callback refreshes the state words before use.
typedef void (*OzmActionStateFn_t)(OzmAction *pAction, int64_t nArgument);
typedef void (*OzmActionRunFn_t)(OzmAction *pAction, int64_t nArgument);
typedef void (*OzmActionSelectFn_t)(OzmAction *pAction, int64_t nArgument, int64_t nArgument2);

// A plain record, no virtual operations.
struct OzmAction
{
  OzmString_c cName;                  // the look-up key
  OzmString_c acTexts[4];             // the display texts given at creation
  OzmBmp_c *pcIcon = nullptr;         // the caller's; null: no icon
  OzmBmp_c *pcSecondBmp = nullptr;    // the caller's
  std::unique_ptr<OzmBmp_c> pcDisabledIcon; // the icon combined with the second bitmap; null without an icon
  int32_t nStateWord = 0;
  int32_t nStateWord2 = 1;
  int32_t isEnabled = 1;
  int32_t isVisible = 1;
  int64_t nSerial = 0; // process-wide creation counter
  OzmActionStateFn_t pfnState = nullptr;
  OzmActionRunFn_t pfnRun = nullptr;
  OzmActionSelectFn_t pfnSelect = nullptr;
  void *apUserData[3] = {nullptr, nullptr, nullptr};
  int64_t nUserData = 0;
};

// Registers a new action; null (and a log line) when the table is full. The texts are copied; the
// bitmaps stay the caller's.
OzmAction *OzmAction_Create(const char *szName, const char *szText1, const char *szText2, const char *szText3,
                            const char *szText4, OzmBmp_c *pIcon, OzmBmp_c *pSecondBmp,
                            OzmActionStateFn_t pfnState, OzmActionRunFn_t pfnRun, void *pUserData0,
                            void *pUserData1, void *pUserData2, int64_t nUserData,
                            OzmActionSelectFn_t pfnSelect);
// Unregisters (the last action moves into its place) and frees; null, and an action not in the table,
// are ignored.
void OzmAction_Delete(OzmAction *pAction);

// The first action whose name equals the text exactly; null for a null or empty name or when none does.
OzmAction *OzmAction_Find(const char *szName);
int32_t OzmAction_GetCount();
OzmAction *OzmAction_Get(int32_t nIndex); // null outside 0 to count - 1

// The enabled word after the state callback ran; 1 without a state callback.
int32_t OzmAction_Update(OzmAction *pAction, int64_t nArgument);
// Nothing without a run callback; else the state callback first, and only an enabled action runs.
void OzmAction_Run(OzmAction *pAction, int64_t nArgument);
// The state callback, then the select callback when the action is visible.
void OzmAction_Select(OzmAction *pAction, int64_t nArgument, int64_t nArgument2);
// After the state callback: the icon when enabled, else its disabled look (null without an icon).
OzmBmp_c *OzmAction_GetIcon(OzmAction *pAction, int64_t nArgument);
// The state that decides whether an item showing the action is redrawn.
uint64_t OzmAction_GetHash(const OzmAction *pAction);
