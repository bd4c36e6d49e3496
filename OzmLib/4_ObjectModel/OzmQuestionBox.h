#pragma once
// The engine has no user interface of its own; the few operations that must ask the user before they go
// on (closing a workspace with unsaved changes) ask through one callback that the hosting application
// registers. Style numbers and answers are agreed between the engine and the host.
//
// The callback is registered before the first question; the count of questions in progress is atomic,
// so asking from several threads keeps it exact.

#include <cstdint>

typedef int64_t (*OzmQuestionBox_Callback_t)(void *pUserData, const char *szText, const char *szCaption,
                                             uint32_t uStyle, int32_t nDefaultAnswer);

// Stores both; a later call replaces them. A null callback removes the hook.
void OzmQuestionBox_SetCallback(OzmQuestionBox_Callback_t pfnCallback, void *pUserData);

// Asks the registered callback and answers what it answers; without a callback the default answer.
int64_t OzmQuestionBox_Show(const char *szText, const char *szCaption, uint32_t uStyle,
                            int32_t nDefaultAnswer);

// Non-zero while a question is being shown.
int32_t OzmQuestionBox_GetShowingCount();
