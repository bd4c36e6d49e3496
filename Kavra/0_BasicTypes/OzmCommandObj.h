#pragma once
// The base of the executable commands that the command history keeps, and the context of
// "ExecuteCommand". Apart from OzmCommand.h (the dispatch of command texts) because a command is a scene
// object: only the code that makes or runs command objects needs the scene-object layer.

#include <cstdint>

#include "0_BasicTypes/OzmCommand.h"
#include "2_SceneObjects/OzmSceneObj.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmObj.h"

typedef OzmSceneObj_c OzmCommandBase_t;

// Where a command writes its answer: the result and the error text (either may be null).
struct OzmCommandOutput_s
{
  OzmString_c *pcResult = nullptr;
  OzmString_c *pcError = nullptr;
};

class OzmCommand_c : public OzmObj_tc<OzmCommand_c, OzmCommandBase_t>
{
public:
  OzmCommand_c() = default;

  static uint16_t GetObjTypeID() { return GetStaticOzmObjType(); }

  // --- Operations of OzmCommand_c, in their order ------------------------------------------------------
  virtual void CommandHook1() {}
  virtual void CommandHook2() {}
  // Every concrete command overrides it; the base is a fatal error.
  virtual void Execute(int32_t isNotifyMenuNow, OzmCommandOutput_s *pOutput, int32_t isNotifyByID);
  virtual int32_t IsEquivalent(const OzmCommand_c *) const { return 0; }

  OzmString_c cText;
  int32_t isExecuted = 0;
  int32_t isEnabled = 1;
  int32_t isSavedExecuted = 0; // at the last mark-saved of the command history
  int32_t isSavedEnabled = 1;
  int32_t isDeleteAfterExecution = 0;
};

// The context of "ExecuteCommand" (the event has no context type of its own).
class OzmECExecuteCommand_c : public OzmEC_c
{
public:
  OzmString_c *pcResult = nullptr;
  OzmString_c *pcError = nullptr;
};
