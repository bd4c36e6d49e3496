#pragma once
// Resource locators: values that name a thing in the engine by full object id, optionally narrowed by a
// context text to a sub-object, a sub-object category or a file. The explorer, menus, drag-and-drop and
// selections exchange locators instead of pointers, so that a locator can travel between threads and
// outlive what it names.
//
// The context is a text of "/"-separated segments; the last segment may end with a kind marker, the byte
// 0xA8 followed by a kind word ("OzmObj", "OzmSubObjCategory", "OzmSubObject"). A marker in an earlier
// segment is part of the name.
//
// Registration runs at engine start on the initialising thread; a locator belongs to the thread that holds
// it (object look-ups go to the calling thread's table).

#include <cstdint>

#include "3_Collections/OzmGrowingList.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmFullObjID.h"

class OzmEC_c;
class OzmObj_c;
class OzmObjTypeContext_c;
class OzmSubObjTypeContext_c;

// The kinds of locators (the values of "OzmRLType").
enum OzmRLType_e : int32_t
{
  eOzmRLTypeNone = 0,
  eOzmRLTypeObj = 1,
  eOzmRLTypeSubObjCategory = 2,
  eOzmRLTypeSubObj = 3,
};

// The byte that starts a kind marker.
constexpr char OZMRL_KIND_MARKER = (char)0xA8;

class OzmRL_c
{
public:
  OzmRL_c() = default;
  explicit OzmRL_c(int64_t nLocalObjID); // the object of that id in the calling thread, else none
  OzmRL_c(const OzmFullObjID_g &rID, int32_t eObjType);
  explicit OzmRL_c(const OzmObj_c *pObj);
  OzmRL_c(const OzmRL_c &) = default;
  OzmRL_c &operator=(const OzmRL_c &) = default;

  void Clear(); // ids (-1, -1), empty context, type 0, context numbers 0
  // Thread = the calling thread, the object's id and registered type; the context stays. Null clears.
  void SetObject(const OzmObj_c *pObj);
  void Set(int64_t nThreadID, int64_t nObjID, int32_t eObjType); // the context stays
  void Set(const OzmFullObjID_g &rID, int32_t eObjType);
  // The id and the context name, 0xA8, "OzmSubObject".
  void SetSubObject(int64_t nThreadID, int64_t nObjID, const char *szSubObjName);
  // The member at that index of the type of the object of that id in the calling thread; else Clear.
  void SetSubObjectByNumber(int64_t nThreadID, int64_t nObjID, int32_t nSubObjNumber);
  void SetIdFromObject(const OzmObj_c *pObj); // (-1, -1) for null; context and type stay

  int32_t GetKind() const; // 1, 2 or 3
  void GetContextName(OzmString_c *pName) const;
  int32_t GetContextNameAndKind(OzmString_c *pName) const;
  void GetContextNameAndObject(int64_t *pObjID, OzmString_c *pName) const;
  // The stored type becomes 0; 2 and 3 for category and sub-object locators; else the type of the object
  // in the calling thread (stored) or 0.
  int32_t ResolveObjectType();
  int64_t GetObjectID() const { return oObj; }
  int32_t GetObjectType() const { return eOzmRLObjType; }
  OzmFullObjID_g GetFullID() const { return OzmFullObjID_g(oThread, oObj); }
  // Null for category and sub-object locators; else the object in the calling thread, or null.
  OzmObj_c *GetLocalObject() const;
  bool IsNull() const { return oObj == -1; }
  void ResolveLocalThread(); // -1 becomes the calling thread

  // Object ids equal (threads too when asked, -1 being the calling thread), kinds equal, context names
  // equal (case-sensitive), context numbers equal.
  bool IsEqual(const OzmRL_c &rOther, bool isCompareThreads) const;
  bool operator==(const OzmRL_c &rOther) const { return IsEqual(rOther, true); }
  bool operator!=(const OzmRL_c &rOther) const { return !IsEqual(rOther, true); }
  uint64_t Hash() const;
  // "(Current thread):" or "<thread>:", the object id, then ' ("<context>")'; replaces the text.
  void ToText(OzmString_c *pText) const;

  // Registration: "OzmRLType", "OzmRL" and "OzmRLGrowingList" in this order (fixed ids 360 to 362). The
  // reverse removes the three.
  static void RegisterTypes();
  static void UnregisterTypes();
  // Registers the four published members of a locator at nOffset of the type.
  static void RegisterProperties(const char *szTypeName, int32_t nOffset, const char *szObjRefType,
                                 const char *szCategory, const char *szObjDisplayName,
                                 OzmSubObjTypeContext_c *pObjContext);
  // A further locator kind over "OzmSubObject" with the locator's layout; its members in "Data".
  static uint16_t RegisterType(const char *szName, const char *szObjRefType, const char *szDisplayName,
                               const char *szPluralDisplayName, const char *szDescription,
                               OzmObjTypeContext_c *pTypeContext, OzmSubObjTypeContext_c *pObjContext);
  static uint16_t GetTypeID(); // "OzmRL", 0 while not registered

  // Fields, in their order; registered as "oThread", "oObj", "cOzmRLContext", "eOzmRLObjType".
  int64_t oThread = -1;
  int64_t oObj = -1;
  OzmString_c cOzmRLContext;
  int32_t eOzmRLObjType = 0;
  int32_t nContextNumber1 = 0; // not registered
  int32_t nContextNumber2 = 0;
};

typedef OzmGrowingList_tc<OzmRL_c> OzmRLGrowingList_t;

uint16_t OzmRLType_GetTypeID();        // "OzmRLType", 0 while not registered
uint16_t OzmRLGrowingList_GetTypeID(); // "OzmRLGrowingList", 0 while not registered

// The "CopySubObject" handler of every locator kind: the whole value, the unregistered context numbers
// too. A copy into raw memory makes the value first; a copy without source gives an empty locator.
void OzmRL_OnCopySubObject(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
// The "EndCreate" handler of every locator kind (and of values that start with a locator): the member
// creation zeroes the components, and a new locator names nothing (ids -1).
void OzmRL_OnEndCreate(void *pValue, uint16_t uValueType, OzmEC_c *pContext);
