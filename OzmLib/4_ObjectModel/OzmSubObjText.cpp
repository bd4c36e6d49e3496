#include "4_ObjectModel/OzmSubObjText.h"

#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <typeinfo>

#include "4_ObjectModel/OzmEvent.h"
#include "4_ObjectModel/OzmObjStoreToken.h"
#include "4_ObjectModel/OzmObjType.h"
#include "4_ObjectModel/OzmReusableEC.h"
#include "4_ObjectModel/OzmSubObjType.h"

namespace {

thread_local int64_t t_nRefusals = 0;

inline bool IsSpace(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

// A decimal integer text: white space, one sign, digits, white space. The magnitude saturates.
struct Decimal_s
{
  bool isNegative = false;
  bool isOverflow = false;
  uint64_t uMagnitude = 0;
};

bool ScanDecimal(const char *szText, Decimal_s &rOut)
{
  if (!szText) return false;
  const char *p = szText;
  while (IsSpace(*p))
    ++p;
  if (*p == '-' || *p == '+') rOut.isNegative = *p++ == '-';
  if (!IsDigit(*p)) return false;
  for (; IsDigit(*p); ++p) {
    const uint64_t uDigit = (uint64_t)(*p - '0');
    // m * 10 + d > 18446744073709551615
    if (rOut.uMagnitude > 1844674407370955161ull || (rOut.uMagnitude == 1844674407370955161ull && uDigit > 5))
      rOut.isOverflow = true;
    else if (!rOut.isOverflow)
      rOut.uMagnitude = rOut.uMagnitude * 10 + uDigit;
  }
  while (IsSpace(*p))
    ++p;
  return *p == 0;
}

locale_t CLocale()
{
  static const locale_t s_hLocale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
  return s_hLocale;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Contexts

// Every value of a text asks for its context: the exact class is recognised first, derived ones the
// long way.
OzmECTextWriter_c *OzmSubObjText_AsWriter(OzmEC_c *pContext)
{
  if (!pContext) return nullptr;
  if (typeid(*pContext) == typeid(OzmECWriteASCII_c)) return static_cast<OzmECWriteASCII_c *>(pContext);
  return dynamic_cast<OzmECTextWriter_c *>(pContext);
}

OzmECTextReader_c *OzmSubObjText_AsReader(OzmEC_c *pContext)
{
  if (!pContext) return nullptr;
  if (typeid(*pContext) == typeid(OzmECReadASCII_c)) return static_cast<OzmECReadASCII_c *>(pContext);
  return dynamic_cast<OzmECTextReader_c *>(pContext);
}

void OzmSubObjText_Write(OzmECTextWriter_c *pWriter, void *pValue, uint16_t uValueType, OzmObj_c *pOwner,
                         const OzmSubObjType_c *pDescriptor)
{
  if (!pWriter || !pValue) return;
  OzmObj_TriggerSubObjEvent(pValue, uValueType, pOwner, pDescriptor, OzmECWriteASCII_c::GetEventType(),
                            pWriter);
}

bool OzmSubObjText_Read(OzmECTextReader_c *pReader, void *pValue, uint16_t uValueType, OzmObj_c *pOwner,
                        const OzmSubObjType_c *pDescriptor)
{
  if (!pReader || !pValue) return false;
  const int64_t nBefore = t_nRefusals;
  OzmObj_TriggerSubObjEvent(pValue, uValueType, pOwner, pDescriptor, OzmECReadASCII_c::GetEventType(),
                            pReader);
  return t_nRefusals == nBefore;
}

void OzmSubObjText_Refuse(const OzmEC_c *pContext, const char *szWhat, const char *pDetail, int64_t nLength)
{
  ++t_nRefusals;
  OzmString_c cText(szWhat ? szWhat : "Refused value text");
  const OzmSubObjType_c *pMember = pContext ? pContext->PropertyDescriptor : nullptr;
  if (pMember) {
    cText.Add(" for ");
    cText.Add(pMember->GetInternalName());
  }
  if (pDetail && nLength > 0) {
    // Enough of the input to recognise it, never all of a long one.
    cText.Add(": ");
    cText.Add(pDetail, (int)(nLength < 64 ? nLength : 64));
    if (nLength > 64) cText.Add("...");
  }
  OzmObj_AddErrorMessage(3, cText.GetNonNullBuffer());
}

int64_t OzmSubObjText_GetRefusalCount()
{
  return t_nRefusals;
}

// ---------------------------------------------------------------------------------------------------
// Helpers

void OzmSubObjText_Indent(OzmECTextWriter_c *pWriter)
{
  if (!pWriter || !pWriter->isIndent || pWriter->isCompact || pWriter->isCurrentValueAtomic) return;
  static const char s_acBlanks[] = "                                                                ";
  for (int64_t nLeft = 2 * (int64_t)pWriter->nIndentationDepth; nLeft > 0; nLeft -= 64)
    pWriter->pcOutput->Add(s_acBlanks, (int)(nLeft < 64 ? nLeft : 64));
}

bool OzmSubObjText_NextNumberToken(OzmECTextReader_c *pReader, char *pBuffer, const char *szWhat)
{
  pBuffer[0] = 0;
  const char *pStart = pReader->ppCursor ? *pReader->ppCursor : nullptr;
  const int64_t nLength =
      OzmObjStore_CopyNextToken(pBuffer, pReader->ppCursor, OZMSUBOBJTEXT_NUMBER_BUFFER - 1);
  if (nLength < 0) {
    OzmSubObjText_Refuse(pReader, szWhat, "(no value)", 10);
    return false;
  }
  if (nLength > OZMSUBOBJTEXT_NUMBER_BUFFER - 2) {
    const char *pToken = pStart;
    while (IsSpace(*pToken))
      ++pToken;
    OzmSubObjText_Refuse(pReader, szWhat, pToken, nLength);
    return false;
  }
  return true;
}

int64_t OzmSubObjText_GetRemaining(const OzmECTextReader_c *pReader)
{
  if (!pReader || !pReader->ppCursor || !*pReader->ppCursor || !pReader->pInputEnd) return -1;
  const int64_t nRemaining = pReader->pInputEnd - *pReader->ppCursor;
  return nRemaining > 0 ? nRemaining : 0;
}

bool OzmSubObjText_ReadBytes(OzmECTextReader_c *pReader, void *pDestination, int64_t nSize)
{
  const int64_t nRemaining = OzmSubObjText_GetRemaining(pReader);
  if (nSize < 0 || nRemaining < nSize) {
    OzmSubObjText_Refuse(pReader,
                         nRemaining < 0 ? "Binary value without a known input end" : "Truncated binary value",
                         nullptr, 0);
    if (nRemaining >= 0) *pReader->ppCursor = pReader->pInputEnd;
    return false;
  }
  if (nSize > 0) memcpy(pDestination, *pReader->ppCursor, (size_t)nSize);
  *pReader->ppCursor += nSize;
  return true;
}

// ---------------------------------------------------------------------------------------------------
// Number texts

bool OzmSubObjText_ParseInt32(const char *szText, int32_t *pValue)
{
  Decimal_s o;
  if (!ScanDecimal(szText, o)) return false;
  if (o.isNegative)
    *pValue = o.isOverflow || o.uMagnitude > 2147483648ull ? INT32_MIN : (int32_t)(0 - (int64_t)o.uMagnitude);
  else
    *pValue = o.isOverflow || o.uMagnitude > 2147483647ull ? INT32_MAX : (int32_t)o.uMagnitude;
  return true;
}

bool OzmSubObjText_ParseUInt32(const char *szText, uint32_t *pValue)
{
  Decimal_s o;
  if (!ScanDecimal(szText, o)) return false;
  if (o.isOverflow || o.uMagnitude > UINT32_MAX)
    *pValue = UINT32_MAX;
  else
    *pValue = o.isNegative ? (uint32_t)(0 - (uint32_t)o.uMagnitude) : (uint32_t)o.uMagnitude;
  return true;
}

bool OzmSubObjText_ParseInt64(const char *szText, int64_t *pValue)
{
  Decimal_s o;
  if (!ScanDecimal(szText, o)) return false;
  if (o.isNegative)
    *pValue = o.isOverflow || o.uMagnitude > 9223372036854775808ull ? INT64_MIN : (int64_t)(0 - o.uMagnitude);
  else
    *pValue = o.isOverflow || o.uMagnitude > (uint64_t)INT64_MAX ? INT64_MAX : (int64_t)o.uMagnitude;
  return true;
}

bool OzmSubObjText_ParseUInt64(const char *szText, uint64_t *pValue)
{
  Decimal_s o;
  if (!ScanDecimal(szText, o)) return false;
  if (o.isOverflow)
    *pValue = UINT64_MAX;
  else
    *pValue = o.isNegative ? 0 - o.uMagnitude : o.uMagnitude;
  return true;
}

namespace {

// Short decimals are exact without the runtime's conversion: a mantissa of at most 15 digits and a power
// of ten up to 1e22 are both exact doubles, so one multiplication or division rounds once, as the
// conversion does. False when the text is not that simple.
bool ParseShortDecimal(const char *p, double *pValue)
{
  static const double c_arPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  while (IsSpace(*p))
    ++p;
  const bool isNegative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  uint64_t uMantissa = 0;
  int32_t nDigits = 0, nExponent = 0;
  bool isAnyDigit = false;
  for (; IsDigit(*p); ++p) {
    isAnyDigit = true;
    if (uMantissa == 0 && *p == '0') continue; // leading zeros do not count
    if (++nDigits > 15) return false;
    uMantissa = uMantissa * 10 + (uint64_t)(*p - '0');
  }
  if (*p == '.')
    for (++p; IsDigit(*p); ++p) {
      isAnyDigit = true;
      --nExponent;
      if (uMantissa == 0 && *p == '0') continue;
      if (++nDigits > 15) return false;
      uMantissa = uMantissa * 10 + (uint64_t)(*p - '0');
    }
  if (!isAnyDigit) return false;
  if (*p == 'e' || *p == 'E') {
    ++p;
    const bool isNegativeExponent = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (!IsDigit(*p)) return false;
    int32_t nWritten = 0;
    for (; IsDigit(*p); ++p) {
      if (nWritten > 1000) return false;
      nWritten = nWritten * 10 + (*p - '0');
    }
    nExponent += isNegativeExponent ? -nWritten : nWritten;
  }
  while (IsSpace(*p))
    ++p;
  if (*p != 0) return false;
  double dValue = (double)uMantissa;
  if (uMantissa != 0) {
    if (nExponent < -22 || nExponent > 22) return false;
    dValue = nExponent >= 0 ? dValue * c_arPowers[nExponent] : dValue / c_arPowers[-nExponent];
  }
  *pValue = isNegative ? -dValue : dValue;
  return true;
}

} // namespace

bool OzmSubObjText_ParseDouble(const char *szText, double *pValue)
{
  if (!szText) return false;
  if (ParseShortDecimal(szText, pValue)) return true;
  const char *p = szText;
  while (IsSpace(*p))
    ++p;
  const char *pNumber = p + (*p == '-' || *p == '+' ? 1 : 0);
  // Decimal only: the hexadecimal forms of the runtime's conversion are no number text of ours.
  if (pNumber[0] == '0' && (pNumber[1] == 'x' || pNumber[1] == 'X')) return false;
  if (!IsDigit(*pNumber) && *pNumber != '.' && *pNumber != 'i' && *pNumber != 'I' && *pNumber != 'n' &&
      *pNumber != 'N')
    return false;
  char *pEnd = nullptr;
  const locale_t hLocale = CLocale();
  const double dValue = hLocale ? strtod_l(p, &pEnd, hLocale) : strtod(p, &pEnd);
  if (!pEnd || pEnd == p) return false;
  // "nan(...)" carries a payload text that no writer of ours produces.
  for (const char *q = p; q < pEnd; ++q)
    if (*q == '(') return false;
  while (IsSpace(*pEnd))
    ++pEnd;
  if (*pEnd != 0) return false;
  *pValue = dValue;
  return true;
}

void OzmSubObjText_AddReal(OzmString_c *pOut, double dValue)
{
  // "%.100g" leaves no zeros to remove: the number goes straight to the output, and only a text that
  // would change takes the long way.
  const int64_t nStart = pOut->GetSize();
  pOut->Add(dValue, -1);
  const char *pText = pOut->GetNonNullBuffer() + nStart;
  const char *pPoint = strchr(pText, '.');
  if (!pPoint) return;
  const char *pRunEnd = pPoint + 1, *pKeep = pPoint + 2;
  for (; *pRunEnd != 0 && (signed char)*pRunEnd <= '9'; ++pRunEnd)
    if (*pRunEnd >= '1' && *pRunEnd <= '9' && pRunEnd + 1 > pKeep) pKeep = pRunEnd + 1;
  if (pKeep >= pRunEnd) return;
  pOut->SetLength((int)nStart);
  OzmString_c cNumber;
  cNumber.Add(dValue, -1);
  cNumber.RemoveUnnecessaryZeroes();
  pOut->Add(cNumber);
}
