#pragma once
// Member contexts of the atomic kinds: the object type that an object-reference member requires, and the
// texts and icon with which a BOOL or ActionBOOL member shows its values. They are given to the member
// registration and live as long as the registry uses them (statics of the registering code).

#include <cstdint>

#include "4_ObjectModel/OzmSubObjType.h"

class OzmBmp_c;

// What an object-reference member may point at.
class OzmSubObjTypeContextObjRef_c : public OzmSubObjTypeContext_c
{
public:
  OzmSubObjTypeContextObjRef_c(uint16_t uRequiredType, int32_t isAllowDerivedTypes)
      : uRequiredObjType(uRequiredType), isAllowDerived(isAllowDerivedTypes)
  {}

  // True for the required type itself and, when derived types are admitted, for every kind of it. A
  // type id that is not registered (0 among them) is never admitted.
  bool Admits(uint16_t uTypeID) const;
  uint16_t GetRequiredObjType() const override { return uRequiredObjType; }

  uint16_t uRequiredObjType;
  int32_t isAllowDerived;
};

// The context that admits any object: the root type "OzmObj" and every type derived from it. Built on
// first use (the object model must be running then) and kept until the process ends.
OzmSubObjTypeContextObjRef_c *OzmObjModel_GetAnyObjRefContext();

// The values a BOOL or ActionBOOL member shows instead of "Yes" and "No". The texts are not copied.
class OzmSubObjTypeContextBOOL_c : public OzmSubObjTypeContext_c
{
public:
  OzmSubObjTypeContextBOOL_c(OzmBmp_c *pIconTrue, const char *szVisibleTrueText,
                             const char *szVisibleFalseText, const char *szInternalTrueText,
                             const char *szInternalFalseText, const char *szDescriptionTrueText,
                             const char *szDescriptionFalseText)
      : pIcon(pIconTrue), szVisibleTrue(szVisibleTrueText), szVisibleFalse(szVisibleFalseText),
        szInternalTrue(szInternalTrueText), szInternalFalse(szInternalFalseText),
        szDescriptionTrue(szDescriptionTrueText), szDescriptionFalse(szDescriptionFalseText)
  {}

  OzmBmp_c *pIcon; // may be null
  const char *szVisibleTrue;
  const char *szVisibleFalse;
  const char *szInternalTrue;
  const char *szInternalFalse;
  const char *szDescriptionTrue;
  const char *szDescriptionFalse;
};
