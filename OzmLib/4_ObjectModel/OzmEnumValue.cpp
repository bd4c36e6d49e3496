#include "4_ObjectModel/OzmEnumValue.h"

#include <cstring>

namespace {

bool IsSameIcon(const OzmBmp_c &rA, const OzmBmp_c &rB)
{
  const OzmBmp_c *pA = rA.Resolve();
  const OzmBmp_c *pB = rB.Resolve();
  if (pA == pB) return true;
  const bool isEmptyA = pA->IsEmpty(), isEmptyB = pB->IsEmpty();
  if (isEmptyA || isEmptyB) return isEmptyA == isEmptyB;
  const int32_t nWidth = pA->GetWidth(), nHeight = pA->GetHeight();
  if (nWidth != pB->GetWidth() || nHeight != pB->GetHeight()) return false;
  const uint32_t *puA = pA->GetPixels();
  const uint32_t *puB = pB->GetPixels();
  if (!puA || !puB) return puA == puB;
  const int64_t nPitchA = pA->GetPitch(), nPitchB = pB->GetPitch();
  for (int32_t y = 0; y < nHeight; ++y)
    if (memcmp(puA + y * nPitchA, puB + y * nPitchB, (size_t)nWidth * sizeof(uint32_t)) != 0) return false;
  return true;
}

} // namespace

bool OzmEnumValue_c::operator==(const OzmEnumValue_c &rOther) const
{
  const int32_t nAliases = lcInternalValueAlias.GetCount();
  if (nAliases != rOther.lcInternalValueAlias.GetCount()) return false;
  for (int32_t i = 0; i < nAliases; ++i)
    if (lcInternalValueAlias[i] != rOther.lcInternalValueAlias[i]) return false;
  return iInternalValue == rOther.iInternalValue && iInternalValueHigh == rOther.iInternalValueHigh &&
         cVisibleValue == rOther.cVisibleValue && cInternalValueString == rOther.cInternalValueString &&
         cDescription == rOther.cDescription && nFlags == rOther.nFlags && IsSameIcon(cBmp, rOther.cBmp);
}

const OzmEnumValue_c *OzmEnumValueList_c::GetValue(int32_t nIndex) const
{
  return nIndex >= 0 && nIndex < lcOzmEnumValue.GetCount() ? &lcOzmEnumValue[nIndex] : nullptr;
}

const OzmEnumValue_c *OzmEnumValueList_c::FindByInternalValue(int64_t iValue) const
{
  for (int32_t i = 0; i < lcOzmEnumValue.GetCount(); ++i)
    if (lcOzmEnumValue[i].iInternalValue == iValue) return &lcOzmEnumValue[i];
  return nullptr;
}

void OzmEnumValueList_c::Clear()
{
  lcOzmEnumValue.Clear();
  isBitmapsAvailable = 0;
  isRenderAsWideButtons = 0;
}

void OzmEnumValueListOzmObjTypeContext_c::AddEnumValue(OzmEnumValueList_c *pList, OzmBmp_c *pIcon,
                                                       int64_t iInternalValue, const char *szVisibleValue,
                                                       const char *szInternalValueString,
                                                       const char *szDescription, int32_t nFlags,
                                                       const char *szAliases)
{
  if (!pList) return;
  OzmEnumValue_c *pValue = pList->lcOzmEnumValue.AddNew();
  pValue->iInternalValue = iInternalValue;
  pValue->cVisibleValue.Assign(szVisibleValue);
  pValue->cInternalValueString.Assign(szInternalValueString);
  pValue->cDescription.Assign(szDescription);
  pValue->nFlags = nFlags;
  pValue->cBmp = pIcon;
  if (!szAliases || !*szAliases) return;
  OzmString_c cAliases(szAliases);
  OzmString_c aParts[OZMENUM_MAX_ALIASES];
  const int nParts = cAliases.Split(aParts, OZMENUM_MAX_ALIASES, ',');
  for (int i = 0; i < nParts; ++i)
    pValue->lcInternalValueAlias.Append(aParts[i]);
}

int32_t OzmEnumValueListOzmObjTypeContext_c::FindEnumValueIndex(const OzmEnumValueList_c *pList,
                                                                const char *szName, int32_t nDefault,
                                                                bool isMatchVisible, bool isMatchInternal)
{
  if (!pList) return nDefault;
  for (int32_t i = 0; i < pList->lcOzmEnumValue.GetCount(); ++i) {
    const OzmEnumValue_c &rValue = pList->lcOzmEnumValue[i];
    if (isMatchVisible && rValue.cVisibleValue.IsEqual(szName)) return i;
    if (!isMatchInternal) continue;
    if (rValue.cInternalValueString.IsEqual(szName)) return i;
    for (int32_t j = 0; j < rValue.lcInternalValueAlias.GetCount(); ++j)
      if (rValue.lcInternalValueAlias[j].IsEqual(szName)) return i;
  }
  return nDefault;
}
