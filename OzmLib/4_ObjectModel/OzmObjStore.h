#pragma once
// The writer of the object text: objects with their members and children, posted event contexts and
// single values. Each object opens with its "CreateObj" line and a body in braces; the body lists the
// members as "Name=value;" (atomic values) or "Name:" and a block (values with members of their own),
// then the saved children, each with its own "CreateObj" line and body. The header words "NONCOMPATIBLE"
// and "BINARY" switch to the positional layout (values in member order, separated by commas unless they
// are raw bytes) that posting between threads uses.
//
// The values themselves are written by the "WriteASCII" handlers of their kinds; the handlers here are
// the defaults of "OzmObj" (an object body) and "OzmSubObject" (the members of a compound value).
//
// The writer runs on the thread that owns the objects and takes no locks. The save-default switch is a
// plain process-wide value.

#include <cstdint>

class OzmEC_c;
class OzmECWriteASCII_c;
class OzmObj_c;
class OzmString_c;

// The body of the object: its members and, with isWithChildren, its saved children; with isWithEnvelope
// enclosed by its "CreateObj" line (naming the container) and braces.
void OzmObjStore_WriteObj(OzmObj_c *pObj, OzmECWriteASCII_c *pWriter, bool isWithChildren,
                          bool isWithEnvelope, const char *szContainerName);
// The members of a compound value; the owner is the one the sub-object trigger recorded in the context.
void OzmObjStore_WriteSubObj(void *pValue, uint16_t uValueType, OzmECWriteASCII_c *pWriter);

// CreateObj("<type>", "<container>", <id>) and a line feed; the names are written as they are.
void OzmString_AddCreateObjLine(OzmString_c *pOut, const OzmObj_c *pObj, const char *szContainerName);

// The text of the object with its children as a file holds it (indented, defaults left out, file names
// relative to the file's folder), appended to the result and ended by a carriage return and a line feed;
// nothing when the object writes nothing.
void OzmObjStore_WriteObjText(OzmString_c *pResult, const char *szFilePath, OzmObj_c *pObj,
                              const char *szContainerName, bool isWithEnvelope);

// Replaces the string by the text of one value (no owner object): not nested, not indented.
void OzmString_SetToSubObjText(OzmString_c *pOut, void *pValue, uint16_t uValueType, int32_t nOption,
                               int32_t isOmit);

// Whether files keep members that hold their registered default (off at start).
void OzmObjStore_SetSaveDefaultSubObjects(bool isSave);
bool OzmObjStore_GetSaveDefaultSubObjects();

// Default "WriteASCII" handlers: of "OzmObj" (the body with children, no envelope) and of "OzmSubObject"
// (a compound value).
void OzmObjStore_OnObjWriteASCII(OzmObj_c *pObj, OzmEC_c *pContext);
void OzmObjStore_OnSubObjWriteASCII(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
