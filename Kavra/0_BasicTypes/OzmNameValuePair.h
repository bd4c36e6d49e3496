#pragma once
// One row of the explorer's property table: the name of a property (or of a category heading), its value
// as text, the values it may take, icons, and the link back to the object and the member it shows, so
// that an edit of the row can be sent back as a change of that member. Rows travel in lists
// ("OzmNameValuePairGrowingList") inside explorer deliveries.
//
// A row belongs to the thread that holds it.

#include "3_Collections/OzmGrowingList.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmEnumValue.h"
#include "4_ObjectModel/OzmFullObjID.h"
#include "9_Graphics/OzmBmp.h"

#include <cstdint>

class OzmObj_c;

// The key of a row: context text, link full id, target full id, target type.
struct OzmNameValuePairKey_s
{
  OzmString_c cContext;
  OzmFullObjID_g gLink;
  OzmFullObjID_g gTarget;
  int32_t eObjTypeTarget = 0;
};

// The values the row may take come first: the row is a value list (members "lcEnumValue",
// "isRenderAsWideButtons", "isBitmapsAvailable").
class OzmNameValuePair_c : public OzmEnumValueList_c
{
public:
  // Link and target cleared; for an object the link is its root full id, the target its full id (calling
  // thread) and the target type its type.
  void SetLinkFromObject(const OzmObj_c *pObj);
  // A category heading: context and visible name, the category value type, no value, enabled, children,
  // folder icons, no parent, link and target from the object.
  void InitAsHeading(const char *szContextName, const char *szVisibleName, const OzmObj_c *pObj);

  void GetContext(OzmString_c *pContext) const { pContext->Assign(cOzmRLContext.GetNonNullBuffer()); }
  void SetContext(const char *szContext) { cOzmRLContext.Assign(szContext ? szContext : ""); }
  int32_t GetIndent() const { return nIndent; }
  void SetIndent(int32_t nNewIndent) { nIndent = nNewIndent; }
  void SetSortPriority(int32_t nPriority) { iSortPriority = nPriority; }

  OzmFullObjID_g GetLink() const { return OzmFullObjID_g(oLinkObjThread, oLinkObj); }
  // The context must be equal (case-sensitive); a full comparison also asks for equal link ids (threads
  // too), equal target object ids and equal target types.
  bool Matches(const OzmNameValuePairKey_s &rKey, bool isFullCompare) const;

  int32_t iEnumValueActive = -1; // index of the current value in the list, -1 none
  OzmString_c cVisibleName;
  OzmString_c cInternalValue; // the value in its text form
  OzmString_c cVisibleValue;  // the value as shown; empty shows the internal value
  OzmString_c cToolTip;
  uint16_t eObjTypeValue = 0;
  int32_t isAnyChildren = 0;
  uint32_t nAutoReloadTime = 0;
  OzmString_c cOzmRLContext; // the member's path: name, optionally 0xA8 and a kind word
  int64_t oLinkObjThread = -1;
  int64_t oLinkObj = -1; // with the thread: the object edits of the row go to
  OzmFullObjID_g gTarget;
  uint16_t eObjTypeTarget = 0;
  int32_t iNameValuePairParentThisRL = -1; // index of the parent row in the same list
  int32_t isEnabled = 1;
  OzmBmp_c cNameHeadingIconNormal;
  OzmBmp_c cNameHeadingIconOpen;
  int32_t nIndent = -1;
  int32_t isAnyValue = 1; // 0: a heading without values
  int32_t isSetUsingCustomEvent = 0;
  int32_t iSortPriority = 0;
};

class OzmNameValuePairGrowingList_c : public OzmGrowingList_tc<OzmNameValuePair_c>
{
public:
  OzmNameValuePairGrowingList_c() : OzmGrowingList_tc<OzmNameValuePair_c>("_lcOzmNameValuePair") {}

  // Only the first 1024 rows take part. Rows with values split their visible name at cSplit into at most
  // 6 parts (the last keeps the rest); a row whose first part no other such row shares drops its last
  // part when it has more than one; every row's visible name becomes its parts joined with cJoin (empty
  // for a row without values).
  void ShortenVisibleNames(char cSplit, char cJoin);
  // Appends a row for a member value of the owner: the context (and so the visible name, which takes the
  // context) with every '^' replaced by the number in decimal; target and link from the owner; the value
  // type and parent index as given; the value's text form (no quoting, no indentation) as the internal
  // value.
  OzmNameValuePair_c *AddForSubObject(OzmObj_c *pOwner, const char *szContext, const char *szVisibleName,
                                      int32_t nNumber, void *pValue, uint16_t uValueType, int32_t iParent);
};

// The key of an object: empty context, link its root full id, target its full id, its type.
OzmNameValuePairKey_s OzmNameValuePair_KeyOfObject(const OzmObj_c *pObj);

// The engine module's registration step of the fixed ids 358 and 359: "OzmNameValuePair" and
// "OzmNameValuePairGrowingList". "OzmEnumValueGrowingList", "OzmBmp", "OzmFullObjID" must be registered.
// The reverse removes both.
void OzmNameValuePair_RegisterTypes();
void OzmNameValuePair_UnregisterTypes();
uint16_t OzmNameValuePair_GetTypeID();
uint16_t OzmNameValuePairGrowingList_GetTypeID();
// The value type of category headings, 0 while not registered.
uint16_t OzmSubObjCategory_GetTypeID();
