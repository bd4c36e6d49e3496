#pragma once
// Commands: the dispatch of command texts (the class of the executable commands that the command history
// keeps is in OzmCommandObj.h). A command text is a built-in keyword, a registered action, or a short
// script that is translated into object-store text ("NewObj" blocks), read into temporary command objects
// and executed. A table of script aliases expands alias calls in scripts and describes them as HTML or
// plain text.
//
// Commands run on the calling client thread; the alias table, the nesting count and the script flag are
// process-wide and unlocked.

#include <cstdint>

class OzmString_c;

// Runs one command text. The result and the error text are the caller's; either may be null. The keywords
// "SuspendNotifications" and "ResumeNotifications" suspend and resume the deferred updates
// (OzmProxyThread.h).
void OzmCommand_Dispatch(const char *szCommand, OzmString_c *pResult, OzmString_c *pError);

// Translates a script into object-store text (below). Returns the number of assignment statements
// ("target.member = value"), which become blocks of the set-value command "OzmCommandSetValue".
int32_t OzmCommand_TranslateScript(const char *szScript, OzmString_c *pOutput);

// The alias table. Kinds of parameters: 0 "String", 1 "ObjID", 2 "Integer32". An unknown alias name is a
// fatal error; deleting moves the last entry into the freed place.
constexpr int32_t OZMCOMMAND_MAX_ALIAS_PARAMETERS = 32;
enum : int32_t
{
  eOzmCommandParameterString = 0,
  eOzmCommandParameterObjID = 1,
  eOzmCommandParameterInteger32 = 2,
};
void OzmCommand_AddAlias(const char *szName, const char *szTemplate, const char *szReturnValue,
                         const char *szDescription);
void OzmCommand_AddAliasParameter(const char *szAlias, const char *szName, const char *szDefault,
                                  int32_t eKind, const char *szDescription);
void OzmCommand_DeleteAlias(const char *szName);
int32_t OzmCommand_GetAliasCount();

// Help texts of the aliases.
bool OzmCommand_WriteHtmlHelp(const char *szFileName); // with its terminating zero; false when not written
void OzmCommand_GetHtmlHelp(OzmString_c *pText);
void OzmCommand_ListCommands(OzmString_c *pText);
void OzmCommand_DescribeCommand(OzmString_c *pText, const char *szName);

// Execution state.
bool OzmCommand_IsIdle();
void OzmCommand_ChangeNesting(int32_t isLeave); // 0 adds one, 1 removes one
void OzmCommand_SetScriptExecuting(int32_t isExecuting);
int32_t OzmCommand_IsScriptExecuting();

// The engine module's registration step (id 443, after "OzmLogicalCombineOp"): the category "Commands", the
// event "ExecuteCommand" and the type "OzmCommand" with its handlers. The clean-up step removes them.
void OzmCommand_RegisterTypes();
void OzmCommand_UnregisterTypes();
uint16_t OzmCommand_GetExecuteCommandEvent();
