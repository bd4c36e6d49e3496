#pragma once
// Enumerators of the object model: the events through which readers get the value list of a member
// ("GetEnumList") and through which an object filters the values offered for it ("EvaluateOzmEnumItem"),
// the value record "OzmEnumValue", the lists of BOOL and ActionBOOL and the enumerator "OzmLogGroup".
//
// Every subsystem that defines an enumerator fills a static OzmEnumValueListOzmObjTypeContext_c once
// (AddEnumValue, in the order the values are to be listed) and registers its type with base "OzmEnum32"
// (4 bytes) or "OzmEnum64" (8 bytes) and that context. The "GetEnumList" handlers of "OzmEnum32" and
// "OzmEnum64" answer with that list; BOOL and ActionBOOL build theirs from the member's context.
//
// The handlers write only into the asking context, which belongs to the calling thread.

#include <cstdint>

#include "4_ObjectModel/OzmEC.h"
#include "4_ObjectModel/OzmEnumValue.h"

class OzmString_c;
class OzmSubObjType_c;

// The context of "GetEnumList" (contexts of the base type "OzmEC"). PropertyDescriptor and pcSubObjOwner
// name the member asked about; either may be null (a question about the type alone).
class OzmECGetEnumList_c : public OzmEC_tc<OzmECGetEnumList_c>
{
public:
  // The answer stays valid as long as this context and the static lists live.
  void ResetForReuse()
  {
    pEnumValueList = nullptr;
    cOwnEnumValueList.Clear();
    pcSubObjOwner = nullptr;
    PropertyDescriptor = nullptr;
  }

  OzmEnumValueList_c *pEnumValueList = nullptr; // the answer: a static list or cOwnEnumValueList; null: none
  OzmEnumValueList_c cOwnEnumValueList;         // built by a handler for this one question
};

// The context of "EvaluateOzmEnumItem": a handler of the object's type clears isValid to leave the value
// out of the list offered for that object.
class OzmECEvaluateOzmEnumItem_c : public OzmEC_tc<OzmECEvaluateOzmEnumItem_c>
{
public:
  static void RegisterProperties();

  int32_t isValid = 1;
  int64_t iInternalValue = 0;
};

// Registration of the enumerator types and events, in this order: "EvaluateOzmEnumItem" with its context
// type and members, "OzmEnumValue" and its members, the events "GetEnumList" and "GetOzmStringEnumList",
// the "GetEnumList" handlers, the lists of BOOL and ActionBOOL as their type contexts, "OzmLogGroup". The
// value kinds (atomic step) and "OzmString" must exist. Unregistration in reverse, not recursive.
void OzmEnum_RegisterTypes();
void OzmEnum_UnregisterTypes();

// Triggers "GetEnumList" on a member with the context and returns the answer (null: no named values). The
// context is pointed at the owner and descriptor for the call; the caller resets or discards it.
OzmEnumValueList_c *OzmEnum_RequestEnumList(OzmECGetEnumList_c *pContext, void *pValue, uint16_t uValueType,
                                            OzmObj_c *pOwner, const OzmSubObjType_c *pDescriptor);

// The values of the list that the object accepts: one "EvaluateOzmEnumItem" per value, triggered on the
// object with relay notification; a value whose isValid a handler cleared is left out. The output list is
// replaced (flags copied); a null object accepts every value.
void OzmEnum_FilterValueList(const OzmEnumValueList_c &rSource, OzmObj_c *pObj, OzmEnumValueList_c *pOut);

// Registers on a type three members over a value-list block at nOffset: "lcEnumValue" (the list, of kind
// "OzmEnumValueGrowingList", which must be registered), "isRenderAsWideButtons" and "isBitmapsAvailable".
void OzmEnum_AddEnumListSubObjects(const char *szTypeName, int32_t nOffset);

// The string becomes the internal value string of the value of the type's list with this internal value
// (compared as 64-bit numbers, the argument sign-extended); false, with an empty string, when the type is
// not registered, has no value list or no such value.
bool OzmEnum_AssignInternalValueString(OzmString_c *pString, uint16_t uTypeID, int32_t nValue);
bool OzmEnum_AssignInternalValueStringByTypeName(OzmString_c *pString, const char *szTypeName,
                                                 int32_t nValue);

// The value list of a type's context, or null when its context is none or no value list.
OzmEnumValueList_c *OzmEnum_GetTypeValueList(uint16_t uTypeID);

// Static contexts, built on first use.
OzmEnumValueListOzmObjTypeContext_c *OzmEnum_GetBOOLContext();
OzmEnumValueListOzmObjTypeContext_c *OzmEnum_GetActionBOOLContext();
OzmEnumValueListOzmObjTypeContext_c *OzmLogGroup_GetContext();
uint16_t OzmLogGroup_GetTypeID();
uint16_t OzmEnumValue_GetTypeID();

// Handlers. "GetEnumList": of "OzmEnum32" and "OzmEnum64" (the list of the value type's context), of BOOL
// and of ActionBOOL. "GetOzmSubObjTypeDescription": of "OzmEnum32" (the member's description followed by
// its values) and of BOOL (the member's description alone). A null context does nothing.
void OzmEnum_OnGetEnumList(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
void OzmBOOL_OnGetEnumList(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
void OzmActionBOOL_OnGetEnumList(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
void OzmEnum_OnGetOzmSubObjTypeDescription(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
void OzmBOOL_OnGetOzmSubObjTypeDescription(void *pValue, uint16_t uValueType, OzmEC_c *pContext);

// Text forms of 32- and 64-bit enumerators ("WriteASCII" and "ReadASCII" of "OzmEnum32" and "OzmEnum64",
// inherited by BOOL, ActionBOOL and every enumerator kind). Compact texts carry numbers (raw bytes when
// binary); other texts carry the value's internal name (quoted when nested, bare with omit) when the
// member's list has one, else the number. Reading takes a number (a token that starts with a digit) or
// looks the token up by visible name, internal name and aliases, exactly; an unknown name leaves the value
// as it was, a malformed number is refused.
void OzmEnum_OnWriteASCII32(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
void OzmEnum_OnWriteASCII64(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
void OzmEnum_OnReadASCII32(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
void OzmEnum_OnReadASCII64(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
