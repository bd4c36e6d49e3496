#pragma once
// The parser and loader of the object text (the writer is OzmObjStore.h). A text is a list of statements
// applied to a target object:
//   Name = value;  Name: { ... }        a member of the target, read by its kind's "ReadASCII" handler
//   CreateObj("Type", "Container", id) { body }   a new child in the named object-reference member
//   NewObj("Type") { body }             a new child with a fresh id
//   Include("path")                     another text file, read below the engine's home folder
// The header words "NONCOMPATIBLE" and "BINARY" select the positional layout written for posting: the
// values of a body in member order, separated by one character unless they are raw bytes.
//
// All objects of a text are created and filled first; when the top-level parse ends, each new object
// receives "UpdateInternalData" and "NotifyChange", parents before children.
//
// Which types a text may create: command scripts, workspace and configuration files make objects only of
// the types below a base the engine marked as text-creatable (OzmObjType_c::SetTextCreatableBase; the
// engine marks the scene object, which covers properties, shapes, volumes and commands). The object
// model's own types (threads, inboxes, computers, applications, workgroups, shared folders, the root, the
// test runner ...) and event contexts are refused with an error. Event text, which other threads and
// instances post into an inbox (OzmObjStore_EventTextScope_c), makes event contexts too.
//
// Input is never trusted: names and arguments are cut to 255 characters, unknown types and malformed
// statements are passed over (an error for that object only), binary values are bounded by the end of
// the text, an id is never given to two objects of a thread, bodies nest at most
// OZMOBJSTORE_MAX_NESTING deep, and include paths stay below the home folder.
//
// A parse runs on the thread that owns the target and creates objects in that thread's object space;
// the parse counter is per thread; nothing takes a lock.

#include <cstdint>

#include "3_Collections/OzmGrowingList.h"

class OzmEC_c;
class OzmECException_c;
class OzmECUpdateInternalData_c;
class OzmObj_c;

// Object bodies and included files nest at most this deep; deeper statements are passed over.
constexpr int32_t OZMOBJSTORE_MAX_NESTING = 200;

// Reads a whole text into the target (or, with a null target, a text of "CreateObj", "NewObj" and
// "Include" statements only). The header words choose the layout; the plain layout has its comments
// removed in place first when isStripComments is set. nLength is the length of the text (a terminator
// must follow it; -1: up to the terminator, which binary texts cannot use). At level 0 the list is
// emptied first and receives the ids of the objects that top-level statements create; a null list takes
// one of the parse's own.
void OzmObjStore_ParseText(OzmObj_c *pTarget, char *pText, const char *szPath, bool isStripComments,
                           int32_t nLevel, bool isMerge, bool isCarrySubscriptions,
                           OzmECUpdateInternalData_c *pUpdate, OzmGrowingList_tc<int64_t> *plNewlyCreated,
                           int64_t nLength = -1);
// The two layouts on a cursor. pInputEnd is the end of the text (null: up to the terminator).
void OzmObjStore_ParseTextPlain(OzmObj_c *pTarget, const char **ppCursor, const char *szPath, int32_t nLevel,
                                bool isMerge, bool isCarrySubscriptions, OzmECUpdateInternalData_c *pUpdate,
                                OzmGrowingList_tc<int64_t> *plNewlyCreated, const char *pInputEnd = nullptr);
void OzmObjStore_ParseTextWithHeaders(OzmObj_c *pTarget, const char **ppCursor, const char *szPath,
                                      int32_t nLevel, bool isMerge, bool isCompact, bool isBinary,
                                      bool isCarrySubscriptions, OzmECUpdateInternalData_c *pUpdate,
                                      OzmGrowingList_tc<int64_t> *plNewlyCreated,
                                      const char *pInputEnd = nullptr);

// Creates one object below the parent from a text that starts with a "CreateObj" statement. Null on
// success; else an exception context that the caller owns: "OBJECTALREADYEXISTS" when the text's id is
// taken, "DESERIALIZATION" when nothing could be created.
OzmECException_c *OzmObjStore_CreateObjFromText(OzmObj_c *pParent, const char *szText, const char *szFilePath,
                                                bool isCarrySubscriptions);

// Whether the calling thread is inside a parse.
bool OzmObjStore_IsParseStringInProgress();

// While one lives, the calling thread's parses read event text: event contexts may be created as well.
class OzmObjStore_EventTextScope_c
{
public:
  OzmObjStore_EventTextScope_c();
  ~OzmObjStore_EventTextScope_c();
  OzmObjStore_EventTextScope_c(const OzmObjStore_EventTextScope_c &) = delete;
  OzmObjStore_EventTextScope_c &operator=(const OzmObjStore_EventTextScope_c &) = delete;
};

// Every entry equal to the old id becomes the new id; nothing for equal ids or a null list.
void OzmObjStore_ReplaceIDInList(int64_t nNewID, int64_t nOldID, OzmGrowingList_tc<int64_t> *pList);

// Default "ReadASCII" handlers: of "OzmObj" (an object body up to its closing brace) and of "OzmSubObject"
// (the members of a compound value, by name or by position).
void OzmObjStore_OnObjReadASCII(OzmObj_c *pObj, OzmEC_c *pContext);
void OzmObjStore_OnSubObjReadASCII(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
