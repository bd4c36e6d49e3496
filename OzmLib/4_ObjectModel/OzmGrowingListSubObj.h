#pragma once
// Growing-list members: the kinds under which list members are registered and the handlers through
// which the object model treats every list alike (text form, copy, comparison, hash, element addressing,
// the functions a client calls on a list member by name, and the question which kind its items have).
//
// A list member is an OzmGrowingList_tc of some element class inside its owner; the handlers reach it
// through OzmGrowingListBase_c only, and reach its elements through the item kind's handlers. A value
// made in raw memory (the copies an event context keeps of a member) is an OzmGrowingListValue_c, whose
// elements are made and released by the item kind's handlers too.
//
// Element addressing ("Points[3]") outside the list answers no address; counts read from a text are
// checked against the input that follows before anything is allocated.
//
// Registration runs during start-up on the initialising thread; the handlers run on the thread that owns
// the object.

#include <cstdint>

#include "3_Collections/OzmGrowingList.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmObjModelEC.h"
#include "4_ObjectModel/OzmObjType.h"

class OzmObj_c;
class OzmSubObjType_c;

// --- Values in raw memory --------------------------------------------------------------------------------

// A list whose elements are values of a registered kind, each made, copied and released through the
// kind's handlers. Elements move by their bytes when the storage grows (every value kind can be moved so).
class OzmGrowingListValue_c : public OzmGrowingListBase_c
{
public:
  explicit OzmGrowingListValue_c(uint16_t uItemType, const char *szDebugName = "OzmGrowingListValue_c");
  ~OzmGrowingListValue_c() override;
  OzmGrowingListValue_c(const OzmGrowingListValue_c &) = delete;
  OzmGrowingListValue_c &operator=(const OzmGrowingListValue_c &) = delete;

  void Clear() override;
  void RemoveRange(int32_t nIndex, int32_t nCount) override;
  void Reserve(int32_t nCount) override;
  void InsertRange(int32_t nCount, int32_t nIndex) override;

  uint16_t GetItemType() const { return m_uItemType; }

private:
  uint16_t m_uItemType;
};

// One value of a kind in raw memory: made (handles constructed, components first, then "EndCreate" as an
// object member gets it) and released ("BeginDelete" on the value and on its components).
void OzmSubObjValue_Construct(void *pValue, uint16_t uKind);
void OzmSubObjValue_Destroy(void *pValue, uint16_t uKind);
// "EndCreate" on a value whose handles exist already: its components first, then the value itself.
void OzmSubObjValue_EndCreate(void *pValue, uint16_t uKind, OzmObj_c *pOwner);

// The type context of a list kind that names the kind of its items (the BLOB-backed lists keep it in
// their type record). The name is not copied.
class OzmListItemObjTypeContext_c : public OzmObjTypeContext_c
{
public:
  explicit OzmListItemObjTypeContext_c(const char *szItem = nullptr) : szItemKind(szItem) {}
  const char *szItemKind;
};

// --- Kinds -------------------------------------------------------------------------------------------

// The list step (ids 155 to 166): "OzmGrowingListBase", "OzmGrowingListPOD", "OzmGrowingListByRef", the
// four by-reference lists, "OzmGrowingListPolygon", "OzmGrowingList" with the handlers every list shares,
// then "OzmObjRefGrowingList", "OzmFullObjIDGrowingList" and "OzmEnumValueGrowingList" with their item
// kinds. Registers the event "GetListItemObjType" first when it is not registered yet. The reverse removes
// them in the opposite order.
void OzmGrowingListSubObj_RegisterTypes();
void OzmGrowingListSubObj_UnregisterTypes();

// Ids of the kinds; 0 while they are not registered.
uint16_t OzmGrowingListBase_GetTypeID();
uint16_t OzmGrowingListPOD_GetTypeID();
uint16_t OzmGrowingListByRef_GetTypeID();
uint16_t OzmGrowingList_GetTypeID();
uint16_t OzmObjRefGrowingList_GetTypeID();
uint16_t OzmFullObjIDGrowingList_GetTypeID();
uint16_t OzmEnumValueGrowingList_GetTypeID();
uint16_t OzmECGetListItemObjType_GetEventType();

// A list kind whose items are values of one kind: registered under "OzmGrowingList" (or the given base)
// with size 0, no category and no type context, answering "GetListItemObjType" with the id of the item
// kind, looked up by name when asked. Kinds derived from it answer the same.
uint16_t OzmGrowingList_RegisterValueListKind(const char *szName, const char *szBaseName,
                                              const char *szDisplayName, const char *szPluralDisplayName,
                                              const char *szDescription, const char *szItemKind);

// The kind of the items of a list member, 0 when none is found: the item kind named by a BLOB-backed list
// kind, else the answer to "GetListItemObjType", else the object type an object-reference context names.
uint16_t OzmGrowingList_GetListItemObjType(const OzmSubObjType_c *pDescriptor);
// The answer to "GetListItemObjType" for a value of the kind (owner and descriptor may be null).
uint16_t OzmGrowingList_AskItemType(uint16_t uListKind, OzmObj_c *pOwner, const OzmSubObjType_c *pDescriptor);

// --- Functions of list members --------------------------------------------------------------------------

// Called with an argument it ignores, the list, another it ignores and the call context, whose parameter
// text is the argument and whose result text and changed mark the function sets.
typedef void (*OzmSubObjFunction_t)(void *pIgnored, void *pSubObj, void *pIgnoredToo,
                                    OzmECSubObjFunctionCall_c *pCall);

// One function a sub-object offers. The display pattern, description, types, names, defaults and flags are
// for the client that lists the functions; the command that runs one only finds it by name.
struct OzmSubObjFunctionEntry_s
{
  const char *szName;
  const char *szDisplayPattern; // "<SubObj/>" stands for the member's name
  OzmSubObjFunction_t pImplementation;
  const char *szDescription;
  const char *szResultType; // null: no result
  const char *aszArgumentTypes[4];
  const char *aszArgumentNames[4];
  const char *aszArgumentDefaults[4];
  int32_t nArgumentCount;
  uint8_t aFlags[4]; // 1: a list function; 2: lock or unlock; 3: 0; 4: "GetCount"
};

// The call context with the list of the functions the member offers, which its kind's "SubObjFunctionCall"
// handler fills.
class OzmECSubObjFunctionList_c : public OzmECSubObjFunctionCall_c
{
public:
  const OzmSubObjFunctionEntry_s *Find(const char *szName) const; // null when not offered
  OzmGrowingList_tc<OzmSubObjFunctionEntry_s> lcFunctions{"OzmECSubObjFunctionCall_c functions"};
  // Set by the handler that offers the functions: what they work on besides the member itself.
  uint16_t uItemType = 0;
  OzmObj_c *pFunctionOwner = nullptr;
  const OzmSubObjType_c *pFunctionDescriptor = nullptr;
};

// Runs a function of a member by name, as the sub-object function command does: false when the member
// offers none of that name. The result text goes to pResult (when given); when the function marks the
// member changed, the owner's change handling runs. pIsChanged (when given) receives the mark.
bool OzmSubObjFunction_Call(void *pSubObj, uint16_t uValueType, OzmObj_c *pOwner,
                            const OzmSubObjType_c *pDescriptor, const char *szName, const char *szArgument,
                            OzmString_c *pResult, int32_t *pIsChanged);

// The decimal value of the next token (at most 254 of its characters; 0 when it is not a number).
void OzmObjStore_ReadIntToken(int32_t *pValue, const char **ppCursor);

// Handlers of "OzmGrowingList" (inherited by every list kind derived from it). A null context does nothing.
void OzmGrowingList_OnWriteASCII(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
void OzmGrowingList_OnReadASCII(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
void OzmGrowingList_OnCopySubObject(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
void OzmGrowingList_OnCompareSubObject(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
void OzmGrowingList_OnCalculateHash(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
void OzmGrowingList_OnEvaluateSubObjIndex(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
void OzmGrowingList_OnSubObjFunctionCall(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
