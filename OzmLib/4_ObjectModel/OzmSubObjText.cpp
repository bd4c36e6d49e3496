#include "4_ObjectModel/OzmSubObjText.h"

#include <cstdlib>
#include <cstring>
#include <locale.h>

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
    if (rOut.uMagnitude > (UINT64_MAX - uDigit) / 10)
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

OzmECTextWriter_c *OzmSubObjText_AsWriter(OzmEC_c *pContext)
{
  return dynamic_cast<OzmECTextWriter_c *>(pContext);
}

OzmECTextReader_c *OzmSubObjText_AsReader(OzmEC_c *pContext)
{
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

bool OzmSubObjText_ParseDouble(const char *szText, double *pValue)
{
  if (!szText) return false;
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
  OzmString_c cNumber;
  cNumber.Add(dValue, -1);
  cNumber.RemoveUnnecessaryZeroes();
  pOut->Add(cNumber);
}
