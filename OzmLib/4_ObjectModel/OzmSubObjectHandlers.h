#pragma once
// The default value handlers of the base value kind "OzmSubObject": member-wise or byte-wise copy,
// compare and hash, index evaluation and the member description; and the id copy of "OzmObjType" and
// "OzmEventType" values. Installed by the object-model start-up.

#include <cstdint>

class OzmEC_c;

void OzmSubObject_OnCopySubObject(void *pValue, uint16_t uType, OzmEC_c *pContext);
void OzmSubObject_OnCompareSubObject(void *pValue, uint16_t uType, OzmEC_c *pContext);
void OzmSubObject_OnCalculateHash(void *pValue, uint16_t uType, OzmEC_c *pContext);
void OzmSubObject_OnEvaluateSubObjIndex(void *pValue, uint16_t uType, OzmEC_c *pContext);
void OzmSubObject_OnGetOzmSubObjTypeDescription(void *pValue, uint16_t uType, OzmEC_c *pContext);
void OzmSubObject_OnCopyTypeID(void *pValue, uint16_t uType, OzmEC_c *pContext);

void OzmSubObject_InstallDefaultHandlers();
