#pragma once
// UTF-8 <-> UTF-16 helpers for the places where engine text (always UTF-8, paths included) meets wide
// text: size queries, conversion into caller buffers, a temporary UTF-16 copy of a UTF-8 text and an
// owned UTF-8 copy of a UTF-16 text. All conversions are strict: malformed input or a full target fails.

#include <cstdint>

// Size in bytes of the UTF-16 form of nLength UTF-8 bytes; 0 when they cannot be converted.
int64_t OzmUnicode_UTF8ToUTF16Size(const char *pText, int64_t nLength);
// Size in bytes of the UTF-8 form of nLength UTF-16 units; 0 when they cannot be converted.
int64_t OzmUnicode_UTF16ToUTF8Size(const char16_t *pText, int64_t nLength);

// Convert exactly the given input (no terminator is added) into a target of nTargetSize bytes; false
// when the input is malformed or does not fit. Nothing is written past the target.
bool OzmUnicode_UTF8ToUTF16(char16_t *pTarget, int64_t nTargetSize, const char *pText, int64_t nLength);
bool OzmUnicode_UTF16ToUTF8(char *pTarget, int64_t nTargetSize, const char16_t *pText, int64_t nLength);

// Temporary UTF-16 copy of a zero-terminated UTF-8 text, for one wide-character call. A text that is
// not valid UTF-8 is read as Windows-1252 instead, so that any byte string still names something.
class OzmUnicodeWideString
{
public:
  explicit OzmUnicodeWideString(const char *szText);
  ~OzmUnicodeWideString();
  OzmUnicodeWideString(const OzmUnicodeWideString &) = delete;
  OzmUnicodeWideString &operator=(const OzmUnicodeWideString &) = delete;

  const char16_t *GetBuffer() const { return m_pBuffer ? m_pBuffer : u""; } // never null
  int64_t GetSize() const { return m_nSize; } // bytes with the terminator; 0 when there is no buffer

private:
  char16_t *m_pBuffer = nullptr; // from OzmMem_MallocFn
  int64_t m_nSize = 0;
};

// Owns the UTF-8 text that OzmUnicode_WideToUTF8 makes.
class OzmUnicodeUTF8String
{
public:
  OzmUnicodeUTF8String() = default;
  ~OzmUnicodeUTF8String();
  OzmUnicodeUTF8String(const OzmUnicodeUTF8String &) = delete;
  OzmUnicodeUTF8String &operator=(const OzmUnicodeUTF8String &) = delete;

  const char *GetBuffer() const { return m_pText; } // null until filled
  void Reset(char *pText);                          // takes ownership; frees the previous text

private:
  char *m_pText = nullptr; // from OzmMem_MallocFn
};

// Zero-terminated UTF-8 copy of a zero-terminated UTF-16 text into the holder. A text that cannot be
// converted (an unpaired surrogate) and a null text give an empty text.
void OzmUnicode_WideToUTF8(OzmUnicodeUTF8String &oHolder, const char16_t *szText);

// The module's self test: 3 on success; 2 on failure, with the failure text, " (", the source position
// and ")" appended to the zero-terminated text in pResult (kept within nResultCapacity bytes).
int32_t OzmUnicode_RunUnitTest(char *pResult, int64_t nResultCapacity);
