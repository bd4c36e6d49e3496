// OzmString_c: numbers, sizes, times, dates, addresses and identifiers to text and back. Nothing here
// depends on the process locale: real numbers are formatted from the shortest-exact digits of
// std::to_chars and parsed under a "C" locale object of their own.

#include "3_Collections/OzmString.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <locale.h>

#include "1_AtomicTypes/OzmASCII.h"
#include "2_Misc/OzmRandom.h"

namespace {

inline bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

// ---------------------------------------------------------------------------------------------------
// Real numbers as the engine's files and shader sources expect them: the value is first reduced to 17
// significant digits (correctly rounded); a shorter precision rounds those digits half away from zero;
// digits beyond the 17th print as '0'; exponents have a sign and at least three digits.

constexpr int kSignificantDigits = 17;
constexpr int kNumberTextSize = 512; // "%.100g" and "%.9f" of any double fit

struct OzmDecimalDigits_s
{
  char acDigit[kSignificantDigits + 1];
  int nCount;    // digits that count; the ones after them are 0
  int nExponent; // decimal exponent of the first digit
};

void GetDigits(double dValue, OzmDecimalDigits_s &rDigits)
{
  char acText[64];
  std::to_chars_result oResult =
      std::to_chars(acText, acText + sizeof(acText), std::fabs(dValue), std::chars_format::scientific, 16);
  *oResult.ptr = 0;
  // "d.dddddddddddddddde+XX"
  rDigits.acDigit[0] = acText[0];
  memcpy(rDigits.acDigit + 1, acText + 2, kSignificantDigits - 1);
  rDigits.acDigit[kSignificantDigits] = 0;
  rDigits.nCount = kSignificantDigits;
  const char *pExponent = acText + kSignificantDigits + 2; // behind the 'e'
  int nExponent = 0;
  for (const char *p = pExponent + 1; *p; ++p)
    nExponent = nExponent * 10 + (*p - '0');
  rDigits.nExponent = *pExponent == '-' ? -nExponent : nExponent;
}

// Keeps nKeep significant digits, rounding half up on the next one.
void RoundDigits(OzmDecimalDigits_s &rDigits, int nKeep)
{
  if (nKeep >= kSignificantDigits || nKeep >= rDigits.nCount) return;
  if (nKeep < 0) {
    rDigits.nCount = 0;
    return;
  }
  bool isUp = rDigits.acDigit[nKeep] >= '5';
  rDigits.nCount = nKeep;
  if (!isUp) return;
  int i = nKeep - 1;
  while (i >= 0 && rDigits.acDigit[i] == '9')
    rDigits.acDigit[i--] = '0';
  if (i >= 0) {
    ++rDigits.acDigit[i];
    return;
  }
  // All nines (or nothing kept): the value becomes the next power of ten.
  rDigits.acDigit[0] = '1';
  if (nKeep == 0) rDigits.nCount = 1;
  ++rDigits.nExponent;
}

// The digit with the place value 10^nPlace.
inline char DigitAt(const OzmDecimalDigits_s &rDigits, int nPlace)
{
  int i = rDigits.nExponent - nPlace;
  return i >= 0 && i < rDigits.nCount ? rDigits.acDigit[i] : '0';
}

// Returns true (and the text) for infinities and NaNs.
bool FormatSpecial(char *pOut, int &rLength, double dValue)
{
  if (std::isfinite(dValue)) return false;
  const char *szText =
      std::isnan(dValue) ? (std::signbit(dValue) ? "-nan" : "nan") : (dValue < 0 ? "-inf" : "inf");
  rLength = (int)strlen(szText);
  memcpy(pOut, szText, rLength);
  return true;
}

// Plain digits from the place 10^nHighest down to 10^-nDecimals, a '.' before the fraction.
int WritePlaces(char *pOut, const OzmDecimalDigits_s &rDigits, int nHighest, int nDecimals)
{
  int n = 0;
  if (nHighest < 0) nHighest = 0;
  for (int nPlace = nHighest; nPlace >= 0; --nPlace)
    pOut[n++] = DigitAt(rDigits, nPlace);
  if (nDecimals > 0) {
    pOut[n++] = '.';
    for (int nPlace = -1; nPlace >= -nDecimals; --nPlace)
      pOut[n++] = DigitAt(rDigits, nPlace);
  }
  return n;
}

int StripTrailingZeroes(char *pOut, int n)
{
  if (!memchr(pOut, '.', n)) return n;
  while (pOut[n - 1] == '0')
    --n;
  if (pOut[n - 1] == '.') --n;
  return n;
}

// "%.<nDecimals>f"
int FormatFixed(char *pOut, double dValue, int nDecimals)
{
  int n = 0;
  if (FormatSpecial(pOut, n, dValue)) return n;
  if (std::signbit(dValue)) pOut[n++] = '-';
  OzmDecimalDigits_s oDigits;
  GetDigits(dValue, oDigits);
  RoundDigits(oDigits, oDigits.nExponent + nDecimals + 1);
  return n + WritePlaces(pOut + n, oDigits, oDigits.nExponent, nDecimals);
}

// "%.<nPrecision>g"
int FormatGeneral(char *pOut, double dValue, int nPrecision)
{
  int n = 0;
  if (FormatSpecial(pOut, n, dValue)) return n;
  if (std::signbit(dValue)) pOut[n++] = '-';
  if (dValue == 0) {
    pOut[n++] = '0';
    return n;
  }
  if (nPrecision <= 0) nPrecision = 1;
  OzmDecimalDigits_s oDigits;
  GetDigits(dValue, oDigits);
  RoundDigits(oDigits, nPrecision);
  int nExponent = oDigits.nExponent;
  if (nExponent >= -4 && nExponent < nPrecision) {
    int nLength = WritePlaces(pOut + n, oDigits, nExponent, nPrecision - 1 - nExponent);
    return n + StripTrailingZeroes(pOut + n, nLength);
  }
  // d.ddd, then e+XXX
  int nStart = n;
  pOut[n++] = oDigits.acDigit[0];
  pOut[n++] = '.';
  for (int i = 1; i < nPrecision; ++i)
    pOut[n++] = i < oDigits.nCount ? oDigits.acDigit[i] : '0';
  n = nStart + StripTrailingZeroes(pOut + nStart, n - nStart);
  pOut[n++] = 'e';
  pOut[n++] = nExponent < 0 ? '-' : '+';
  int nAbs = nExponent < 0 ? -nExponent : nExponent;
  pOut[n++] = (char)('0' + nAbs / 100);
  pOut[n++] = (char)('0' + nAbs / 10 % 10);
  pOut[n++] = (char)('0' + nAbs % 10);
  return n;
}

int FormatReal(char *pOut, double dValue, int nDecimals)
{
  return nDecimals >= 0 && nDecimals <= 9 ? FormatFixed(pOut, dValue, nDecimals)
                                          : FormatGeneral(pOut, dValue, 100);
}

// ---------------------------------------------------------------------------------------------------
// Parsing

locale_t GetCLocale()
{
  static const locale_t s_hLocale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
  return s_hLocale;
}

double ParseDouble(const char *szText)
{
  locale_t hLocale = GetCLocale();
  return hLocale ? strtod_l(szText, nullptr, hLocale) : strtod(szText, nullptr);
}

// The same for a part of a text that is not terminated.
double ParseDoubleSpan(const char *pText, int64_t nLength)
{
  if (nLength <= 0) return 0;
  char acText[128];
  if (nLength < (int64_t)sizeof(acText)) {
    memcpy(acText, pText, nLength);
    acText[nLength] = 0;
    return ParseDouble(acText);
  }
  OzmString_c oText(pText, (int)nLength);
  return ParseDouble(oText.GetNonNullBuffer());
}

// Optional '-' at the start, then digits, within the span.
int64_t ParseInt64Span(const char *pText, int64_t nLength)
{
  int64_t i = 0;
  bool isNegative = nLength > 0 && pText[0] == '-';
  if (isNegative) ++i;
  uint64_t uValue = 0; // wraps instead of overflowing
  for (; i < nLength && IsDigit(pText[i]); ++i)
    uValue = uValue * 10 + (uint64_t)(pText[i] - '0');
  return (int64_t)(isNegative ? 0 - uValue : uValue);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Numbers to text, appended

void OzmString_c::AddNumberText(const char *pText, int64_t nLength)
{
  if (nLength > 0) Add(pText, (int)nLength);
}

void OzmString_c::Add(int nValue)
{
  char acText[24];
  AddNumberText(acText, OzmASCII_Int64ToString(acText, nValue));
}

void OzmString_c::Add(unsigned int uValue)
{
  char acText[24];
  AddNumberText(acText, OzmASCII_UInt64ToString(acText, uValue));
}

void OzmString_c::Add(unsigned char uValue)
{
  Add((int)uValue);
}

void OzmString_c::Add(unsigned short uValue)
{
  Add((int)uValue);
}

void OzmString_c::Add(int64_t nValue)
{
  char acText[24];
  AddNumberText(acText, OzmASCII_Int64ToString(acText, nValue));
}

void OzmString_c::Add(uint64_t uValue)
{
  char acText[24];
  AddNumberText(acText, OzmASCII_UInt64ToString(acText, uValue));
}

void OzmString_c::AddZeroPadded(int nValue, int nWidth)
{
  char acText[24];
  int nLength = OzmASCII_Int64ToString(acText, nValue);
  static const char s_acZeroes[] = "0000000000000000";
  for (int nMissing = nWidth - nLength; nMissing > 0; nMissing -= 16)
    Add(s_acZeroes, nMissing < 16 ? nMissing : 16);
  AddNumberText(acText, nLength);
}

void OzmString_c::Add(float fValue, int nDecimals)
{
  Add((double)fValue, nDecimals);
}

void OzmString_c::Add(double dValue, int nDecimals)
{
  char acText[kNumberTextSize];
  AddNumberText(acText, FormatReal(acText, dValue, nDecimals));
}

void OzmString_c::AddPointer(const void *p)
{
  char acText[16];
  OzmASCII_WriteHex(acText, (uint64_t)(uintptr_t)p, 16);
  AddNumberText(acText, 16);
}

void OzmString_c::AddHex(uint64_t uValue, int nCount)
{
  static const char s_acZeroes[] = "0000000000000000";
  while (nCount > 16) { // digits above bit 63
    int nZeroes = nCount - 16 < 16 ? nCount - 16 : 16;
    Add(s_acZeroes, nZeroes);
    nCount -= nZeroes;
  }
  if (nCount <= 0) return;
  char acText[16];
  OzmASCII_WriteHex(acText, uValue, nCount);
  AddNumberText(acText, nCount);
}

void OzmString_c::AddHex32(int nValue)
{
  AddHex((uint32_t)nValue, 8);
}

void OzmString_c::AddHex8(unsigned char uValue)
{
  AddHex(uValue, 2);
}

void OzmString_c::AddLetters(int nValue)
{
  if (nValue < 0) return;
  char acText[16];
  int n = (int)sizeof(acText);
  do {
    acText[--n] = (char)('A' + nValue % 26);
    nValue /= 26;
  } while (nValue);
  AddNumberText(acText + n, (int)sizeof(acText) - n);
}

// ---------------------------------------------------------------------------------------------------
// Numbers to text, replacing the text

void OzmString_c::SetInt(int nValue)
{
  Clear();
  Add(nValue);
}

void OzmString_c::SetInt64(int64_t nValue)
{
  Clear();
  Add(nValue);
}

void OzmString_c::SetFloat(float fValue)
{
  Clear();
  Add((double)fValue, 100);
}

void OzmString_c::SetIntList(const int *pValues, int nCount)
{
  Clear();
  for (int i = 0; pValues && i < nCount; ++i) {
    if (i) Add(",", 1);
    Add(pValues[i]);
  }
}

void OzmString_c::SetInt64List(const int64_t *pValues, int nCount)
{
  Clear();
  for (int i = 0; pValues && i < nCount; ++i) {
    if (i) Add(",", 1);
    Add(pValues[i]);
  }
}

// ---------------------------------------------------------------------------------------------------
// Floating literals

void OzmString_c::AddFloatingLiteral(double dValue, int nDigits)
{
  Add(dValue, 100);
  LimitSignificantDigits(nDigits);
  if (CountCharacter('e') == 0 && CountCharacter('E') == 0 && CountCharacter('.') == 0) Add(".0", 2);
}

void OzmString_c::AddFloatingLiteral(float fValue, int nDigits)
{
  AddFloatingLiteral((double)fValue, nDigits);
  Add("f", 1);
}

void OzmString_c::LimitSignificantDigits(int nCount)
{
  if (IsEmpty()) return;
  if (Find(nullptr, "e-", true)) {
    Assign("0", 1);
    return;
  }
  if (CountCharacter('e') || CountCharacter('E')) return;
  const char *pText = GetNonNullBuffer();
  int64_t nSize = GetSize();
  int nDigits = 0;
  bool isFraction = false;
  for (int64_t i = 0; i < nSize; ++i) {
    if (pText[i] == '.') {
      if (nDigits >= nCount) {
        TruncateAt(i, "OzmString_c::LimitSignificantDigits");
        return;
      }
      isFraction = true;
    } else if (IsDigit(pText[i])) {
      if (isFraction && nDigits >= nCount) {
        TruncateAt(i, "OzmString_c::LimitSignificantDigits");
        return;
      }
      ++nDigits;
    }
  }
}

void OzmString_c::RemoveUnnecessaryZeroes()
{
  const char *pText = GetNonNullBuffer();
  const char *pPoint = strchr(pText, '.');
  if (!pPoint) return;
  int64_t nPoint = pPoint - pText, nRunEnd = nPoint + 1, nKeep = nPoint + 2;
  for (; pText[nRunEnd] != 0 && (signed char)pText[nRunEnd] <= '9'; ++nRunEnd)
    if (pText[nRunEnd] >= '1' && pText[nRunEnd] <= '9' && nRunEnd + 1 > nKeep) nKeep = nRunEnd + 1;
  if (nKeep >= nRunEnd) return;
  char *pBuffer = LockBuffer("OzmString_c::RemoveUnnecessaryZeroes");
  int64_t nSize = GetSize();
  memmove(pBuffer + nKeep, pBuffer + nRunEnd, nSize - nRunEnd);
  EndEdit(pBuffer, nSize - (nRunEnd - nKeep));
}

void OzmString_c::RoundToTwoDecimals()
{
  if (IsEmpty()) return;
  float fValue = (float)ParseDouble(GetNonNullBuffer());
  Clear();
  Add((double)fValue, 2);
}

// ---------------------------------------------------------------------------------------------------
// Sizes, counts, times, dates and addresses

void OzmString_c::SetByteSize(int64_t nBytes)
{
  Clear();
  if (nBytes <= 1023) {
    Add(nBytes);
    Add(nBytes == 1 ? " byte" : " bytes");
    return;
  }
  const char *szUnit;
  double dValue;
  if (nBytes <= 1048575) {
    dValue = (double)nBytes / 1024.0;
    szUnit = " KB";
  } else if (nBytes >= ((int64_t)1 << 30)) {
    dValue = (double)nBytes / 1073741824.0;
    szUnit = " GB";
  } else {
    dValue = (double)nBytes / 1048576.0;
    szUnit = " MB";
  }
  Add(dValue, 100);
  LimitSignificantDigits(3);
  Add(szUnit);
}

void OzmString_c::SetVoxelCount(int64_t nCount)
{
  Clear();
  if (nCount <= 999) {
    Add(nCount);
    Add(nCount == 1 ? " voxel" : " voxels");
    return;
  }
  const char *szUnit;
  double dValue;
  if (nCount <= 999999) {
    dValue = (double)nCount / 1e3;
    szUnit = " KV";
  } else if (nCount <= 999999999) {
    dValue = (double)nCount / 1e6;
    szUnit = " MV";
  } else if (nCount <= 999999999999) {
    dValue = (double)nCount / 1e9;
    szUnit = " GV";
  } else {
    dValue = (double)nCount / 1e12;
    szUnit = " TV";
  }
  Add(dValue, 100);
  LimitSignificantDigits(4);
  Add(szUnit);
}

void OzmString_c::SetDuration(int64_t nMilliseconds, int nDecimals, bool isShowHours, bool isShowMinutes,
                              bool isShowUnit)
{
  Clear();
  int64_t nDays = nMilliseconds / 86400000, nTotalHours = nMilliseconds / 3600000;
  int64_t nTotalMinutes = nMilliseconds / 60000;
  int64_t nSeconds = nMilliseconds / 1000 - nTotalMinutes * 60;
  bool isWritten = false, isHoursWritten = false;
  if (nDays != 0) {
    Add(nDays);
    Add("d, ");
    isWritten = true;
  }
  int64_t nHours = nTotalHours - 24 * nDays;
  if (nHours != 0 || nDays != 0 || isShowHours) {
    Add(nHours);
    Add(":");
    isWritten = isHoursWritten = true;
  }
  int64_t nMinutes = nTotalMinutes - 60 * nTotalHours;
  if (nMinutes != 0 || isHoursWritten || isShowMinutes) {
    if (isHoursWritten && nMinutes < 10) Add("0");
    Add(nMinutes);
    Add(":");
    isWritten = true;
  }
  if (nSeconds < 10 && isWritten) Add("0");
  Add(nSeconds);
  if (nDecimals > 0) {
    Add(".");
    int nPart = (int)(nMilliseconds % 1000);
    const int anDigits[3] = {nPart / 100, nPart / 10 % 10, nPart % 10};
    for (int i = 0; i < nDecimals; ++i)
      Add(i < 3 ? anDigits[i] : 0);
  }
  if (!isWritten && nDecimals == 0 && isShowUnit) Add(nSeconds == 1 ? " second" : " seconds");
}

void OzmString_c::SetDate(int nMonth0, int nDay0, int nYear, bool isFourDigitYear)
{
  Clear();
  const int anParts[2] = {nMonth0 + 1, nDay0 + 1};
  for (int nPart : anParts) {
    if (nPart < 10) Add("0", 1);
    Add(nPart);
    Add("/", 1);
  }
  if (isFourDigitYear) {
    Add(nYear < 1000 ? nYear + 1000 : nYear);
    return;
  }
  if (nYear % 100 < 10) Add("0", 1);
  Add(nYear % 100);
}

void OzmString_c::SetIPv4(unsigned int uAddress)
{
  Clear();
  for (int nShift = 24; nShift >= 0; nShift -= 8) {
    Add((int)((uAddress >> nShift) & 0xFF));
    if (nShift) Add(".", 1);
  }
}

void OzmString_c::AssignFormattedTime(int64_t nTime, const char *szFormat)
{
  Clear();
  if (!szFormat) return;
  time_t nSeconds = (time_t)nTime;
  struct tm oLocal;
  if (!localtime_r(&nSeconds, &oLocal)) return;
  char acText[64];
  size_t nLength = strftime(acText, sizeof(acText), szFormat, &oLocal);
  if (nLength > 0) Assign(acText, (int)nLength);
}

// ---------------------------------------------------------------------------------------------------
// Identifiers and generated words

void OzmString_c::AssignGUID(uint64_t uSeed)
{
  static const char s_szDigits[] = "0123456789ABCDEF";
  char acText[] = "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
  uint64_t uState = uSeed;
  for (uint64_t i = 0; acText[i]; ++i) {
    if (acText[i] != 'x') continue;
    acText[i] = s_szDigits[uState & 0xF];
    uState ^= uState >> 17;
    uState = (uState + 75894356546ull) * (i + 5);
  }
  Assign(acText, (int)sizeof(acText) - 1);
}

void OzmString_c::AssignRandomWord(int nMinLength, int nMaxLength)
{
  static const char s_szVowels[] = "aaaaeeeeiiiioouy";
  static const char s_szConsonants[] = "bbcdddffgghjkkkllllmmmnnnpppqrrrssstttvvwxz";
  int64_t nLength = nMinLength;
  if (nMinLength < nMaxLength) nLength += OzmRandom_Rand() % ((int64_t)nMaxLength - nMinLength);
  Clear();
  if (nLength <= 0) return;
  bool isVowel = (OzmRandom_Rand() & 1) != 0;
  char *pBuffer = Reserve((int)nLength);
  for (int64_t i = 0; i < nLength; ++i) {
    const char *szLetters = isVowel ? s_szVowels : s_szConsonants;
    int nLetters = isVowel ? (int)sizeof(s_szVowels) - 1 : (int)sizeof(s_szConsonants) - 1;
    char c = szLetters[OzmRandom_Rand() % nLetters];
    pBuffer[i] = i == 0 ? OzmASCII_ToUpperChar(c) : c;
    isVowel = !isVowel;
  }
  SetSize(nLength);
  UnlockBuffer();
}

// ---------------------------------------------------------------------------------------------------
// Text to numbers

int OzmString_c::ToInt() const
{
  const char *p = GetNonNullBuffer();
  while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
    ++p;
  bool isNegative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  int64_t nValue = 0;
  for (; IsDigit(*p); ++p)
    if (nValue <= 2147483648) nValue = nValue * 10 + (*p - '0');
  if (isNegative) nValue = -nValue;
  if (nValue > 2147483647) return 2147483647;
  if (nValue < -2147483647 - 1) return -2147483647 - 1;
  return (int)nValue;
}

int64_t OzmString_c::ToInt64() const
{
  return OzmASCII_ParseInt64(GetNonNullBuffer());
}

double OzmString_c::ToDouble() const
{
  return IsEmpty() ? 0 : ParseDouble(GetNonNullBuffer());
}

float OzmString_c::ToFloat() const
{
  return (float)ToDouble();
}

float OzmString_c::ToFloatLoose() const
{
  const char *pText = GetNonNullBuffer();
  double dValue = 0, dScale = 1;
  bool isFraction = false, isNegative = false;
  for (int64_t i = 0, n = GetSize(); i < n; ++i) {
    char c = pText[i];
    if (IsDigit(c)) {
      if (isFraction) {
        dScale /= 10;
        dValue += (c - '0') * dScale;
      } else {
        dValue = dValue * 10 + (c - '0');
      }
    } else if (c == '.') {
      isFraction = true;
    } else if (c == '-') {
      isNegative = !isNegative;
    }
  }
  return (float)(isNegative ? -dValue : dValue);
}

uint64_t OzmString_c::ParseDecimalAt(int nPosition, int nCount) const
{
  int64_t nSize = GetSize();
  if (nPosition < 0 || nPosition >= nSize) return 0;
  const char *pText = GetNonNullBuffer() + nPosition;
  int64_t nLimit = nSize - nPosition;
  if (nCount > 0 && nCount < nLimit) nLimit = nCount;
  uint64_t uValue = 0;
  for (int64_t i = 0; i < nLimit && IsDigit(pText[i]); ++i)
    uValue = uValue * 10 + (uint64_t)(pText[i] - '0');
  return uValue;
}

uint32_t OzmString_c::ToIPv4() const
{
  if (IsEmpty()) return 0;
  const char *p = GetNonNullBuffer();
  uint32_t uAddress = 0;
  for (int nField = 0; nField < 4; ++nField) {
    while (*p == ' ')
      ++p;
    if (!IsDigit(*p)) return 0;
    uint32_t uField = 0;
    for (; IsDigit(*p); ++p) {
      uField = uField * 10 + (uint32_t)(*p - '0');
      if (uField > 255) return 0;
    }
    uAddress = (uAddress << 8) | uField;
    if (*p) ++p; // one separator byte, whatever it is
  }
  return uAddress;
}

namespace {

template <typename TYPE> int ParseCommaList(const char *pText, int64_t nSize, TYPE *pValues, int nMax)
{
  if (nSize == 0 || !pValues || nMax <= 0) return 0;
  int nStored = 0;
  TYPE uValue = 0;
  for (int64_t i = 0; i <= nSize; ++i) {
    char c = i < nSize ? pText[i] : 0;
    if (IsDigit(c)) {
      uValue = (TYPE)(uValue * 10 + (TYPE)(c - '0'));
    } else if (c == ',' || i == nSize) {
      if (nStored < nMax) pValues[nStored++] = uValue;
      uValue = 0;
    }
  }
  return nStored;
}

} // namespace

int OzmString_c::ParseUIntList(unsigned int *pValues, int nMax) const
{
  return ParseCommaList(GetNonNullBuffer(), GetSize(), pValues, nMax);
}

int OzmString_c::ParseUInt64List(uint64_t *pValues, int nMax) const
{
  return ParseCommaList(GetNonNullBuffer(), GetSize(), pValues, nMax);
}

int OzmString_c::ParseInt64List(int64_t *pValues, int nMax) const
{
  const char *pText = GetNonNullBuffer();
  int nIndex = 0, nCount = 0;
  int64_t nNext = 0, nStart, nEnd;
  while (pValues && NextPart(pText, GetSize(), nMax, ' ', nIndex, nNext, nStart, nEnd)) {
    if (nNext < 0 && nStart == nEnd) break; // a last empty part does not count
    pValues[nCount++] = ParseInt64Span(pText + nStart, nEnd - nStart);
  }
  return nCount;
}

int OzmString_c::ParseFloatList(float *pValues, int nMax) const
{
  const char *pText = GetNonNullBuffer();
  int nIndex = 0, nCount = 0;
  int64_t nNext = 0, nStart, nEnd;
  while (pValues && NextPart(pText, GetSize(), nMax, ' ', nIndex, nNext, nStart, nEnd)) {
    if (nNext < 0 && nStart == nEnd) break;
    pValues[nCount++] = (float)ParseDoubleSpan(pText + nStart, nEnd - nStart);
  }
  return nCount;
}

int OzmString_c::ParseDoubleList(double *pValues, int nMax) const
{
  const char *pText = GetNonNullBuffer();
  int nIndex = 0, nCount = 0;
  int64_t nNext = 0, nStart, nEnd;
  while (pValues && NextPart(pText, GetSize(), nMax, ' ', nIndex, nNext, nStart, nEnd)) {
    if (nNext < 0 && nStart == nEnd) break;
    pValues[nCount++] = ParseDoubleSpan(pText + nStart, nEnd - nStart);
  }
  return nCount;
}

bool OzmString_c::IsNumeric() const
{
  if (IsEmpty()) return false;
  const char *pText = GetNonNullBuffer();
  for (int64_t i = 0, n = GetSize(); i < n; ++i)
    if (!IsDigit(pText[i]) && pText[i] != '.') return false;
  return true;
}

int OzmString_c::HexDigitAt(int nPosition) const
{
  if (nPosition < 0 || nPosition >= GetSize()) return 0;
  char c = GetNonNullBuffer()[nPosition];
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

int OzmString_c::CountCharacter(char c) const
{
  const char *pText = GetNonNullBuffer();
  int nCount = 0;
  for (int64_t i = 0, n = GetSize(); i < n; ++i)
    nCount += pText[i] == c;
  return nCount;
}
