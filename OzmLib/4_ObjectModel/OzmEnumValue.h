#pragma once
// Enumerator values and their lists. An enumerator keeps its named values in a value list held by its
// type context (OzmEnumValueListOzmObjTypeContext_c); lists that depend on the member or the object are
// built on demand by the "GetEnumList" handlers. The order of a list is the order shown to users and
// searched by name; values need not be ascending.
//
// The static lists of the enumerators are filled once during type registration and only read afterwards,
// from any thread.

#include <cstdint>

#include "3_Collections/OzmGrowingList.h"
#include "3_Collections/OzmString.h"
#include "4_ObjectModel/OzmObjType.h"
#include "9_Graphics/OzmBmp.h"

class OzmEnumValue_c
{
public:
  OzmEnumValue_c() = default;
  OzmEnumValue_c(const OzmEnumValue_c &) = default;
  OzmEnumValue_c &operator=(const OzmEnumValue_c &) = default;

  // Aliases equal in count and in order, and every other field equal; icons compare by their size and
  // pixels (or by the bitmap object they both refer to).
  bool operator==(const OzmEnumValue_c &rOther) const;
  bool operator!=(const OzmEnumValue_c &rOther) const { return !(*this == rOther); }

  int64_t iInternalValue = 0; // a 32-bit enumerator uses the low 32 bits
  int64_t iInternalValueHigh = 0;
  OzmString_c cVisibleValue;
  OzmString_c cInternalValueString; // the name used by the text forms and as a look-up key
  OzmString_c cDescription;
  OzmGrowingList_tc<OzmString_c> lcInternalValueAlias{"_lcInternalValueAlias"};
  OzmBmp_c cBmp;
  int32_t nFlags = 0; // interpreted by the user of the list
};

class OzmEnumValueList_c
{
public:
  int32_t GetCount() const { return lcOzmEnumValue.GetCount(); }
  const OzmEnumValue_c *GetValue(int32_t nIndex) const; // null outside the list
  // The first value with this internal value, or null.
  const OzmEnumValue_c *FindByInternalValue(int64_t iValue) const;
  void Clear(); // the values and both flags

  OzmGrowingList_tc<OzmEnumValue_c> lcOzmEnumValue{"lcOzmEnumValue"};
  int32_t isBitmapsAvailable = 0;    // the values carry icons worth showing
  int32_t isRenderAsWideButtons = 0; // shown as a row of wide buttons rather than a drop-down list
};

class OzmEnumValueListOzmObjTypeContext_c : public OzmObjTypeContext_c
{
public:
  // Appends one value: null texts give empty strings, a null icon leaves the icon empty; a non-empty
  // aliases text is split at ',' into at most 128 aliases (the last one takes the rest, parts are not
  // trimmed and may be empty).
  static void AddEnumValue(OzmEnumValueList_c *pList, OzmBmp_c *pIcon, int64_t iInternalValue,
                           const char *szVisibleValue, const char *szInternalValueString,
                           const char *szDescription, int32_t nFlags, const char *szAliases);
  void AddEnumValue(OzmBmp_c *pIcon, int64_t iInternalValue, const char *szVisibleValue,
                    const char *szInternalValueString, const char *szDescription, int32_t nFlags,
                    const char *szAliases)
  {
    AddEnumValue(&cValueList, pIcon, iInternalValue, szVisibleValue, szInternalValueString, szDescription,
                 nFlags, szAliases);
  }
  // The position of the first value whose visible value (with isMatchVisible), internal value string or
  // one of its aliases (with isMatchInternal) equals the name exactly; else nDefault. A null name equals
  // an empty text; a null list has no values.
  static int32_t FindEnumValueIndex(const OzmEnumValueList_c *pList, const char *szName, int32_t nDefault,
                                    bool isMatchVisible, bool isMatchInternal);

  OzmEnumValueList_c cValueList;
  int32_t isFlagsEnum = 0; // no list of the engine sets it
};

static constexpr int32_t OZMENUM_MAX_ALIASES = 128;
