#pragma once
// The engine's 8-bit text string (UTF-8 where it meets wide text). It is a BLOB whose block holds the
// text and a zero terminator: copies share the block and a write copies it first. A second BLOB caches
// the UTF-16 form for wide-character calls; every change of the text drops it. Text blocks are
// unmanaged, so they never take part in the BLOB memory budget or swapping.
//
// Invariant: a string with a used size n > 0 has at least n + 1 allocated bytes and a zero at byte n.
// A string without a block, or with used size 0, is empty.
//
// Numbers are formatted and parsed independently of the process locale. Real numbers are written the
// way the engine's stored files and generated shader sources expect: at most 17 significant digits
// (later digits print as zeros), halves rounded away from zero on those digits, exponents with at
// least three digits ("1e-009").
//
// A string object belongs to one thread at a time; blocks shared by strings of several threads are
// guarded by the BLOB layer's reference counts.

#include <cstdint>

#include "3_Collections/OzmBLOB.h"

class OzmBasicString_c;
class OzmFile_c;
class OzmInlineString128;

class OzmString_c : public OzmBLOB_c
{
public:
  OzmString_c();
  explicit OzmString_c(int nLength); // empty, with a block for nLength characters; nLength > 0
  OzmString_c(const OzmString_c &rOther);
  OzmString_c(const char *szText, int nLength = 0); // as Assign
  explicit OzmString_c(const OzmBasicString_c &rOther);
  explicit OzmString_c(const char16_t *szText); // converted to UTF-8
  ~OzmString_c() override;

  // Overrides of the BLOB's operations: every change drops the UTF-16 copy.
  void Clear() override;
  void UnlockBuffer() override;
  int64_t GetAllocationSizeFor(int64_t nSize) const override;
  ProxyBLOB &Assign(const ProxyBLOB &rOther) override;

  // ---------------------------------------------------------------------------------------------
  // Assignment: every form releases the previous block.
  OzmString_c &operator=(const OzmString_c &rOther); // shares the block, takes the exact-size flag
  OzmString_c &operator=(const OzmString_c *pOther); // null: Clear
  OzmString_c &operator=(const char *szText)
  {
    Assign(szText);
    return *this;
  }
  OzmString_c &operator=(const OzmBasicString_c &rOther);

  // nLength 0: up to the terminator. Null, empty or a negative length clear. A part of the string's
  // own text may be assigned.
  void Assign(const char *szText, int nLength = 0);
  void Assign(const OzmString_c &rOther, int nLength); // at most nLength characters, exact block
  void AssignRange(const char *pBegin, const char *pEnd);
  void AssignSubstring(const OzmString_c &rOther, int nStart, int nEnd); // nEnd excluded; may be *this
  void Assign(const char16_t *szText, int nLength);                      // nLength 0: up to the terminator
  void Assign(const char16_t *szText) { Assign(szText, 0); }

  // ---------------------------------------------------------------------------------------------
  // Appending.
  void Add(const char *szText, int nLength);
  void Add(const char *szText); // the whole terminated text; null adds nothing
  void Add(const OzmString_c &rOther);
  void Add(const OzmInlineString128 &rText);
  void Add(char) = delete; // would print the character code: use Add(&c, 1)
  void AddLowerCase(const OzmString_c &rOther);
  void Prepend(const OzmString_c &rOther);
  void Prepend(const char *szText);
  // Write pointer at the end of the text with room for nLength bytes and a terminator; the caller
  // writes, sets the size (SetSize) and unlocks (UnlockBuffer).
  char *Reserve(int nLength);

  // ---------------------------------------------------------------------------------------------
  // Length and characters.
  void SetSize(int64_t nSize);               // the BLOB's SetSize, then the terminator at nSize
  void SetLength(int nLength);               // shortens; 0 clears
  uint8_t GetCharacter(int nPosition) const; // 0 outside the text
  void SetCharacter(int nPosition, char c);  // nothing outside the text
  int64_t GetOffsetOf(const char *p) const;
  using OzmBLOB_c::LockBuffer;
  char *LockBuffer(const char *szAllocationName) { return (char *)OzmBLOB_c::LockBuffer(szAllocationName); }

  const char *GetNonNullBuffer() const; // "" when empty
  const char *GetTextOrNull() const;    // null when empty

  // ---------------------------------------------------------------------------------------------
  // Comparison. Case-insensitive forms fold only a-z and A-Z.
  bool IsEqual(const OzmString_c &rOther, bool isIgnoreCase = false) const;
  bool IsEqual(const char *szText, bool isIgnoreCase = false) const; // null equals an empty string
  bool IsEqualN(const OzmString_c &rOther, int nLength, bool isIgnoreCase = false) const;
  bool IsEqualN(const char *szText, int nLength, bool isIgnoreCase = false) const;
  bool operator==(const OzmString_c &rOther) const { return IsEqual(rOther, false); }
  bool operator!=(const OzmString_c &rOther) const { return !IsEqual(rOther, false); }
  bool operator==(const char *szText) const { return IsEqual(szText, false); }
  bool operator!=(const char *szText) const { return !IsEqual(szText, false); }
  int Compare(const OzmString_c &rOther) const; // -1, 0, 1 by unsigned bytes; empty first
  bool MatchesAt(const OzmString_c &rOther, int nPosition, bool isIgnoreCase = false) const;
  bool StartsWith(const OzmString_c &rOther, bool isIgnoreCase = false) const;
  bool StartsWith(const char *szText) const; // case-sensitive; true for null
  bool EndsWith(const OzmString_c &rOther, bool isIgnoreCase = false) const;
  bool EndsWith(const char *szText, bool isIgnoreCase = false) const;
  // The suffix "htmp" of temporary files (ASCII case ignored when testing for it); true when the text
  // changed: added unless already there, removed only when there.
  bool AddTempSuffix();
  bool RemoveTempSuffix();

  // The UTF-16 form, built on first use and kept until the text changes; never null.
  const char16_t *GetNonNullBufferW() const;

  // ---------------------------------------------------------------------------------------------
  // Numbers to text, appended.
  void Add(int nValue);
  void Add(unsigned int uValue);
  void Add(unsigned char uValue);
  void Add(unsigned short uValue);
  void Add(int64_t nValue);
  void Add(uint64_t uValue);
  void AddZeroPadded(int nValue, int nWidth);
  void Add(float fValue, int nDecimals);  // 0 to 9: "%.<n>f", else "%.100g"
  void Add(double dValue, int nDecimals); // the same
  void AddPointer(const void *p);         // 16 lower-case hexadecimal digits
  void AddHex(uint64_t uValue, int nCount);
  void AddHex32(int nValue);
  void AddHex8(unsigned char uValue);
  void AddLetters(int nValue); // base 26 in the letters A-Z; negative values add nothing

  // Numbers to text, replacing the text.
  void SetInt(int nValue);
  void SetInt64(int64_t nValue);
  void SetFloat(float fValue);
  void SetIntList(const int *pValues, int nCount);
  void SetInt64List(const int64_t *pValues, int nCount);

  // Literals of generated shader sources.
  void AddFloatingLiteral(double dValue, int nDigits);
  void AddFloatingLiteral(float fValue, int nDigits); // with the suffix "f"
  void LimitSignificantDigits(int nCount);
  void RemoveUnnecessaryZeroes();
  void RoundToTwoDecimals();

  // Sizes, counts, times, dates and addresses, replacing the text.
  void SetByteSize(int64_t nBytes);
  void SetVoxelCount(int64_t nCount);
  void SetDuration(int64_t nMilliseconds, int nDecimals, bool isShowHours, bool isShowMinutes,
                   bool isShowUnit);
  void SetDate(int nMonth0, int nDay0, int nYear, bool isFourDigitYear);
  void SetIPv4(unsigned int uAddress);
  void AssignFormattedTime(int64_t nTime, const char *szFormat); // local time, strftime; at most 63 bytes

  // Identifiers and generated words.
  void AssignGUID(uint64_t uSeed);
  void AssignRandomWord(int nMinLength, int nMaxLength);

  // Text to numbers; an empty string gives 0 or no values. Real numbers always use '.'.
  int ToInt() const;          // blanks and a sign accepted; clamped to the int range
  int64_t ToInt64() const;    // optional '-' at the start, then digits
  double ToDouble() const;    // the "C" locale's text-to-double conversion
  float ToFloat() const;      // ToDouble narrowed
  float ToFloatLoose() const; // every digit counts, '.' starts the fraction, each '-' flips the sign
  uint64_t ParseDecimalAt(int nPosition, int nCount) const; // at most nCount digits (<= 0: all)
  uint32_t ToIPv4() const;                                  // 0 when the text is no address
  int ParseUIntList(unsigned int *pValues, int nMax) const; // comma-separated; other bytes ignored
  int ParseUInt64List(uint64_t *pValues, int nMax) const;
  int ParseInt64List(int64_t *pValues, int nMax) const; // blank-separated
  int ParseFloatList(float *pValues, int nMax) const;
  int ParseDoubleList(double *pValues, int nMax) const;
  bool IsNumeric() const; // not empty, only digits and '.'
  int HexDigitAt(int nPosition) const;
  int CountCharacter(char c) const;

  // ---------------------------------------------------------------------------------------------
  // Searching; positions count bytes from 0.
  bool Find(int *pPosition, const char *szText, bool isIgnoreCase = false) const;
  bool Contains(const OzmString_c &rText, bool isIgnoreCase = false) const;
  bool Contains(const char *szText, bool isIgnoreCase = false) const;
  bool ContainsAnyToken(const OzmString_c &rList, bool isIgnoreCase, char cSeparator) const;
  static bool HasCommonToken(const OzmString_c &rA, const OzmString_c &rB, bool isIgnoreCase,
                             char cSeparator);
  int FindCharacter(int nStart, char c) const;                // the length when there is none
  int FindSubstring(int nStart, const char *szPattern) const; // the length when there is none
  const char *FindLastCharacter(char c, char cStop) const;    // null when cStop or the start comes first

  // Replacing.
  int Replace(char cFrom, char cTo);
  int Replace(const char *pFind, int nFindLength, const char *pWith, int nWithLength);
  int ReplaceBetweenMarkers(const OzmString_c &rBegin, const OzmString_c &rEnd, const OzmString_c &rContent);
  int ReplaceBetweenMarkers(const char *szBegin, const char *szEnd, const char *szContent);
  // "/N" in the replacement is group N of the match, "\c" the byte c; nFlag non-zero ignores case.
  bool ReplaceRegExp(const char *szPattern, const char *szReplacement, int nFlag);

  // Removing and cutting.
  void Remove(char c);
  void RemoveWhitespace(); // every byte below 32 read as signed: controls and bytes from 128 up
  void Trim(char cLeading, char cTrailing); // 0: that end stays
  void TrimLeft(char c) { Trim(c, 0); }
  void TrimRight(char c) { Trim(0, c); }
  void RemoveLowerCasePrefix();
  void TruncateEverythingFromFirst(char c, bool isIgnoreCase = false);
  void TruncateEverythingFromFirst(const char *szText, bool isIgnoreCase = false);
  void TruncateEverythingFromLast(char c, bool isIgnoreCase = false);
  void TruncateEverythingFromLast(const char *szText, bool isIgnoreCase = false);
  void TruncateEverythingUpToAndIncludingFirst(char c, bool isIgnoreCase = false);
  void TruncateEverythingUpToAndIncludingFirst(const char *szText, bool isIgnoreCase = false);
  void TruncateEverythingUpToAndIncludingLast(char c, bool isIgnoreCase = false);
  void TruncateEverythingUpToAndIncludingLast(const char *szText, bool isIgnoreCase = false);
  void LimitLength(int nLength);
  void EnsureTrailingCharacter(char c);
  void ExtractFirstLine(OzmString_c &rLine);
  char AssignUpToClosingParenthesis(const char *szText); // the byte where copying stopped
  void RemoveComments();

  // Collapsing and layout.
  void CollapseDotsAndSpaces();
  void CollapseSpaces();
  void RemoveBlanksBeforeLineBreaks();
  void WordWrap(int nWidth);
  void Reverse();
  void ToUpper();
  void ToLower();

  // Splitting and tokens.
  int Split(OzmString_c *pParts, int nMax, char cSeparator) const;
  int ReadToken(int nStart, OzmString_c &rOut, char cSeparator, char cSkip) const;

  // Paths.
  void ConvertBackslashes();
  static void GetDirectory(OzmString_c &rOut, const OzmString_c &rPath);
  static void GetFileName(OzmString_c &rOut, const OzmString_c &rPath);
  static void GetFileNameWithoutExtension(OzmString_c &rOut, const OzmString_c &rPath);
  void RemoveExtension();

  // ---------------------------------------------------------------------------------------------
  // Text files, through OzmFile_c (isPrefixHome puts the home folder in front of the path). In memory a
  // line ends with "\n", on disk with "\r\n". Reading replaces the text; on failure (no file, a short
  // read, a size no string can hold) the string is empty and the result false.
  bool ReadTextFile(const char *szPath, bool isPrefixHome);
  bool ReadTextFile(OzmFile_c &rFile);                  // all of an open file
  bool ReadTextFile(OzmFile_c &rFile, int64_t nLength); // nLength bytes from the current position
  bool ReadFile(OzmFile_c &rFile);                      // all of it, line ends as they are
  // Writes the text with every "\n" as "\r\n" (a "\r\n" in memory becomes "\r\r\n"). True when the file
  // was opened and every byte written.
  bool WriteTextFile(const char *szPath, bool isPrefixHome) const;
  bool WriteTextFile(const OzmString_c &rPath, bool isPrefixHome) const;
  // Leaves a file that already holds this text (line ends read as above) untouched, keeping its time.
  bool WriteTextFileIfChanged(const char *szPath, bool isPrefixHome) const;
  bool WriteTextFileIfChanged(const OzmString_c &rPath, bool isPrefixHome) const;

private:
  void DropWide() { m_oBLOBW.Clear(); }
  // A new block of nBlockSize bytes holding the nA bytes at pA, the nB bytes at pB and a terminator
  // replaces the current one, which lives until the copy is done: the bytes may be this string's own.
  void AssignNewBlock(const char *pA, int64_t nA, const char *pB, int64_t nB, int64_t nBlockSize);
  void TakeBlockOf(const OzmString_c &rOther); // shares the other's text, keeps the exact-size flag
  void AddNumberText(const char *pText, int64_t nLength);
  bool ReadBytes(OzmFile_c &rFile, int64_t nLength, bool isTextFile);         // from the current position
  void TruncateAt(int64_t nLength, const char *szAllocationName);             // keeps [0, nLength)
  void KeepRange(int64_t nStart, int64_t nEnd, const char *szAllocationName); // in place
  void EndEdit(char *pBuffer, int64_t nLength);                               // size, terminator, unlock
  int ReplaceText(const char *szFind, const char *szWith);
  int64_t FindLast(const char *szText, bool isIgnoreCase) const; // -1 when there is none
  // The parts of Split one after another: rIndex and rNext start at 0; false after the last part,
  // which is the one that leaves rNext at -1.
  static bool NextPart(const char *pText, int64_t nLength, int nMax, char cSeparator, int &rIndex,
                       int64_t &rNext, int64_t &rStart, int64_t &rEnd);

  mutable OzmBLOB_c m_oBLOBW; // UTF-16 copy with its terminator, or empty
};

// The string class's self test: 3 on success; 2 on failure, with the failure text, " (", the source
// position and ")" appended to the zero-terminated text in pResult (kept within nResultCapacity bytes).
int32_t OzmString_RunUnitTest(char *pResult, int64_t nResultCapacity);
