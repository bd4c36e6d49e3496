#pragma once
// Tokens of the object text form, and the quoting of string values within it. A token points into the
// text it was read from and owns nothing. Reading advances the caller's cursor past what it consumed and
// leaves it where it was when there is nothing to read.
//
// Token kinds, decided by the first character after white space: one of ! # % & ( ) , . / ; = { | } alone;
// a quoted string up to the next unescaped double quote (quotes included, a backslash takes the next
// character literally); "->"; a number (an optional sign directly followed by digits, an optional
// fraction when a digit follows the point, an optional complete exponent); "::" or ":"; any other
// character starts a word that goes on over ASCII letters, digits, '.', '[', ']' and '_'.
//
// Everything here works on the caller's text only; nothing takes a lock.

#include <cstdint>

class OzmString_c;

struct OzmObjStoreToken
{
  const char *pStart = nullptr; // first character
  const char *pEnd = nullptr;   // one past the last

  int64_t GetLength() const { return pStart ? pEnd - pStart : 0; }
  bool IsChar(char c) const { return GetLength() == 1 && *pStart == c; }
  bool IsWord(const char *szWord) const; // equal, case-sensitive
  bool IsQuoted() const { return GetLength() > 0 && *pStart == '"'; }
  // Copies the token (unquoted with isUnquote) into a buffer of nCapacity bytes, always terminated;
  // false when it had to be cut to the first nCapacity - 1 characters.
  bool CopyText(char *pBuffer, int64_t nCapacity, bool isUnquote) const;
};

// True and the token when one is found, the cursor then behind it. False at the end of the text or on
// a quoted string that the text ends in; the cursor is then unchanged.
bool OzmObjStore_NextToken(OzmObjStoreToken *pToken, const char **ppCursor);

// Reads the next token and tells whether it is exactly the one character, or exactly the word (case
// matters); the token is consumed either way and handed out when pToken is not null.
bool OzmObjStore_NextTokenIsChar(OzmObjStoreToken *pToken, const char **ppCursor, char c);
bool OzmObjStore_NextTokenIs(OzmObjStoreToken *pToken, const char **ppCursor, const char *szWord);

// Skips the rest of a statement: up to a ';' outside braces (consumed), or up to the '}' that closes the
// block the statement opened (consumed), or up to a '}' of the enclosing block (left for it), or the end.
void OzmObjStore_SkipStatement(const char **ppCursor);
// Skips to the '}' that closes a block whose '{' has just been read (consumed), or to the end.
void OzmObjStore_SkipBlock(const char **ppCursor);

// The header words of an object text: "NONCOMPATIBLE" (members by position) and "BINARY" (raw values),
// each a run of letters at the very start of the text, before anything but blanks, tabs, line feeds and
// comments, and ended by a blank, tab, line feed or the end. Each word found sets its flag (flags are
// never cleared), and the cursor moves behind the last word found; otherwise it stays.
struct OzmObjStoreHeader_s
{
  bool isNonCompatible = false;
  bool isBinary = false;
};
void OzmObjStore_ReadHeaderWords(OzmObjStoreHeader_s *pHeader, const char **ppCursor);

// Copies the next token as it stands (quotes included) into a buffer of nCapacity bytes, cut to
// nCapacity - 1 characters and always terminated; an empty text when there is no token. Returns the
// token's full length (-1 when there is none), so that a caller can tell a cut token.
int64_t OzmObjStore_CopyNextToken(char *pBuffer, const char **ppCursor, int64_t nCapacity);

// Removes one pair of enclosing double quotes in place from a text of at least two characters that
// begins and ends with one.
void OzmObjStore_StripQuotes(char *szText);

// A double quote, the text with a backslash before every double quote and every backslash, a double
// quote.
void OzmString_AppendQuoted(OzmString_c *pOut, const char *pText, int64_t nLength);
// The content of a quoted token (pText at its opening quote, nLength its length): the characters up to
// the closing quote or the end, a backslash taking the next character literally; a backslash at the
// very end ends the copy.
void OzmString_AppendUnquoted(OzmString_c *pOut, const char *pText, int64_t nLength);
// A quoted token unquoted when asked, any other token as it stands.
void OzmString_AppendToken(OzmString_c *pOut, const OzmObjStoreToken &rToken, bool isUnquote);

// Replaces the line by the characters up to the next terminator, carriage return or line feed and moves
// the cursor behind the line end: CR, LF, CR LF and LF CR each end one line; CR LF LF (and a CR after it)
// also passes over the empty line that follows. At the terminator the cursor stays.
void OzmString_ReadLine(OzmString_c *pLine, const char **ppCursor);
