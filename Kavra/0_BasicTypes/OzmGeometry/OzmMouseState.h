#pragma once
// The mouse-state value: positions, wheel, buttons and modifier keys as the viewer last saw them. The
// event contexts publish every member but the last two, which hold the viewer's own bookkeeping.

#include <cstdint>

struct OzmMouseState
{
  int32_t cPosition[2];
  int32_t cScreenPosition[2];
  int32_t cLastPosition[2];
  int32_t cDragStartPosition[2];
  int32_t cWindowArea[4];
  float rWheel;
  int32_t isLButtonDown, isMButtonDown, isRButtonDown;
  int32_t isLHasButtonBeenDown, isMHasButtonBeenDown, isRHasButtonBeenDown;
  int32_t isCtrlDown, isShiftDown;
  int64_t nPrivateStamp;
  int32_t nPrivateFlags;
};

// Sets every member to zero; returns the same record.
OzmMouseState &OzmMouseState_Clear(OzmMouseState &rState);
