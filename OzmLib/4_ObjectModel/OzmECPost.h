#pragma once
// Posting and sending event contexts. Sending triggers at once when the target lives in the calling
// thread and posts otherwise; posting always queues. A post takes one of three routes: the calling
// thread's inbox (local), the context object itself handed to a thread of this process by reference
// (while fast event passing is on and the context qualifies), or the context written as object text and
// sent as a thread message, which the target thread parses into its inbox.
//
// Ownership: a context made by the object factory whose keep count is 0 is deleted once it is posted,
// sent or delivered; a context built by its caller (OZMOBJ_UNMANAGED) always stays with the caller, and
// when it is queued for its own thread a clone is queued instead. On the reference route the context
// object itself moves to the target thread: the caller must not touch it afterwards.
//
// Everything runs on the calling thread; only the text block or the posted-objects record crosses to
// the other thread, inside the thread message.

#include <cstdint>

#include "4_ObjectModel/OzmFullObjID.h"

class OzmEC_c;
class OzmECWriteASCII_c;

// Sets the current target (and the non-propagated one while unset) to (thread, object), then posts.
int32_t OzmEvent_PostTo(int64_t nThreadID, int64_t nObjID, uint16_t uEventType, OzmEC_c *pContext,
                        int32_t isAllowLocal, const void *pReplyTo);
// 1 when queued or sent; 0 when posting is refused (shutting down, no inbox for a local post) or the
// message was not sent. A factory-made context with keep count 0 is gone afterwards in every case.
int32_t OzmEvent_Post(int64_t nThreadID, int64_t nObjID, uint16_t uEventType, OzmEC_c *pContext,
                      int32_t isAllowLocal, const void *pReplyTo);
// Triggers at once on an object of the calling thread (thread -1 or the calling thread's id), else posts.
// Always 1 for the calling thread, found or not.
int32_t OzmEvent_Send(int64_t nThreadID, int64_t nObjID, uint16_t uEventType, OzmEC_c *pContext);
int32_t OzmFullObjID_PostEvent(const OzmFullObjID_g &gTarget, uint16_t uEventType, OzmEC_c *pContext,
                               int32_t isAllowLocal, const void *pReplyTo);
int32_t OzmFullObjID_SendEvent(const OzmFullObjID_g &gTarget, uint16_t uEventType, OzmEC_c *pContext);

// The text route alone: the context written as object text and sent to the thread; the context stays
// with the caller whatever it is. The relay posts copies to subscribers of other threads this way.
int32_t OzmEvent_PostAsText(int64_t nThreadID, int64_t nObjID, uint16_t uEventType, OzmEC_c *pContext,
                            const void *pReplyTo);
// The text a post to the thread carries, appended to the writer's output: the header lines when text
// headers are on, then the context with its children in its "CreateObj" envelope.
void OzmEvent_WritePostText(OzmEC_c *pContext, OzmECWriteASCII_c *pWriter, int64_t nThreadID);

// Whether posting disposes of the context: made by the factory and not kept.
bool OzmEC_IsDisposable(const OzmEC_c *pContext);
// Deletes a disposable context; anything else is left alone.
void OzmEC_DisposeIfUnkept(OzmEC_c *pContext);
