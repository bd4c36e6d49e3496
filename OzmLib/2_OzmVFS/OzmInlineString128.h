#pragma once
// A text value that keeps texts of up to 127 characters in an inline buffer and only longer ones on the
// heap (the XML serializer's records are made of it), and the comment stripper used by the string type
// and the event-context text parser.

#include <cstdint>

class OzmInlineString128
{
public:
  static constexpr uint64_t c_uInlineSize = 128;

  OzmInlineString128(const char *szText = nullptr); // null gives an empty text
  OzmInlineString128(const OzmInlineString128 &oOther);
  ~OzmInlineString128();

  OzmInlineString128 &operator=(const OzmInlineString128 &oOther);
  OzmInlineString128 &operator=(const char *szText); // null empties the value and frees the heap buffer

  // Takes uLength characters of szText; a length of 0 takes the text up to its terminator. A heap buffer
  // that is large enough is reused.
  void Assign(const char *szText, uint64_t uLength);

  const char *GetText() const { return m_pHeap ? m_pHeap : m_uLength ? m_sInline : ""; }
  uint64_t GetLength() const { return m_uLength; }
  uint64_t GetHeapCapacity() const { return m_pHeap ? m_uHeapCapacity : 0; }
  bool IsOnHeap() const { return m_pHeap != nullptr; }

private:
  void FreeHeap();

  char m_sInline[c_uInlineSize];
  char *m_pHeap = nullptr;
  uint64_t m_uLength = 0;
  uint64_t m_uHeapCapacity = 0; // characters, the terminator not counted
};

// Removes "//" line comments and "/*" "*/" block comments in place, outside double-quoted strings (a quote
// after a backslash neither opens nor closes one). Line breaks that end line comments stay. The text only
// shrinks; null and empty texts are left alone.
void OzmText_StripComments(char *szText);
