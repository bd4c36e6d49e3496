#pragma once
// The default value handlers of the base value kind "OzmSubObject": member-wise or byte-wise copy,
// compare and hash, index evaluation and the member description; and the id copy of "OzmObjType" and
// "OzmEventType" values with their text forms. Installed by the object-model start-up.

#include <cstdint>

class OzmEC_c;

void OzmSubObject_OnCopySubObject(void *pValue, uint16_t uType, OzmEC_c *pContext);
void OzmSubObject_OnCompareSubObject(void *pValue, uint16_t uType, OzmEC_c *pContext);
void OzmSubObject_OnCalculateHash(void *pValue, uint16_t uType, OzmEC_c *pContext);
void OzmSubObject_OnEvaluateSubObjIndex(void *pValue, uint16_t uType, OzmEC_c *pContext);
void OzmSubObject_OnGetOzmSubObjTypeDescription(void *pValue, uint16_t uType, OzmEC_c *pContext);
void OzmSubObject_OnCopyTypeID(void *pValue, uint16_t uType, OzmEC_c *pContext);
// Type and event-type ids as text: the name (a type name in quotes when the writer quotes values, an event
// name always in quotes), "(Unknown OzmObjType)" or "(Unknown EventType)" for 0 or a free id; read back
// from the next quoted text, the first id with exactly that name, else 0.
void OzmSubObject_OnWriteObjTypeID(void *pValue, uint16_t uType, OzmEC_c *pContext);
void OzmSubObject_OnWriteEventTypeID(void *pValue, uint16_t uType, OzmEC_c *pContext);
void OzmSubObject_OnReadObjTypeID(void *pValue, uint16_t uType, OzmEC_c *pContext);
void OzmSubObject_OnReadEventTypeID(void *pValue, uint16_t uType, OzmEC_c *pContext);

void OzmSubObject_InstallDefaultHandlers();
