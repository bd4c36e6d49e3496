#pragma once
// Path aliases: names such as "@KAVRA3_HOME@" that stand for other texts, in one process-wide table
// ordered by name (unsigned bytes, case-sensitive). Expanding a text replaces every alias by its value,
// pass after pass, until a pass replaces nothing; values may therefore name other aliases. Every path
// that the file layer normalises is expanded (OzmAlias_ExpandPath); while the table is empty (before
// OzmAlias_Init, after OzmAlias_DeInit) a path stays as it is.
//
// Expansion is bounded: a table whose aliases name each other in a cycle would replace something in
// every pass, and nested values may grow without end. More productive passes than the table has
// aliases, or a text growing past the limit below, end the expansion with a failure; the text is then
// left as it was, and a path is refused rather than used half expanded or cut to length.
//
// Every operation may be called from any thread; the table is guarded by the mutex
// "OzmAlias_StringMap", the innermost lock of the engine: nothing else is locked while it is held.

#include <cstdint>

class OzmString_c;

// How many bytes an expansion may add to a text.
constexpr int64_t kOzmAlias_MaxGrowth = 1 << 20;

// Inserts the alias or replaces its value. Nothing changes when the value is already the same, or when
// the alias is unknown and the value empty. An empty name is ignored: it could never be replaced.
void OzmAlias_Set(const OzmString_c &rName, const OzmString_c &rValue);
// True and the value copied out when the alias is known; false and rValue untouched otherwise.
bool OzmAlias_Get(const OzmString_c &rName, OzmString_c &rValue);

// Replaces aliases in place. A text without '@' is not looked at further. False when the expansion does
// not end or grows past the limit (logged); the text is then unchanged.
bool OzmAlias_Expand(OzmString_c &rText);

// The file layer's path expansion: expands the terminated text in the buffer, which holds nCapacity
// characters besides the terminator. A path that expands to nCapacity characters or more, or whose
// expansion fails, is refused: the buffer is left empty, which the normaliser does not accept. A path
// without aliases is left untouched.
void OzmAlias_ExpandPath(char *szPath, int32_t nCapacity);

// Defines "@KAVRA3_HOME@" and "@KAVRA3_WORK@" from the home and work folders. DeInit empties the table.
void OzmAlias_Init();
void OzmAlias_DeInit();
