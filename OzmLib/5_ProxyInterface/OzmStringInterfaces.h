#pragma once
// The string accessor shared by the engine and the proxy library: one static, stateless object for the
// whole process that reads and writes the engine string (OzmString_c) found at a member's address. The
// operations are called by position after those of IAtomicOzmSubObj: append, never insert or reorder.

#include "5_ProxyInterface/OzmValueInterfaces.h"

#include <cstdint>

namespace Ozm::KavraLib {

// IAtomicOzmSubObj on a string: Data is the text, DataSize its length in characters, SetData(field, text,
// length) sets the text as SetText does.
class IOzmString : public IAtomicOzmSubObj
{
public:
  // The field's text, owned by the engine string; "" when it holds none, never null.
  virtual const char *GetText(const void *pField) const = 0;
  // The UTF-16 form of the text, owned by the engine string; never null.
  virtual const char16_t *GetTextW(const void *pField) const = 0;
  // Copies nLength bytes of the text into the field (0: up to the terminator); null or "" clears it.
  virtual void SetText(void *pField, const char *szText, int32_t nLength) const = 0;
  // The same from UTF-16 text (nLength in units), stored as the engine's 8-bit text.
  virtual void SetTextW(void *pField, const char16_t *wszText, int32_t nLength) const = 0;
};

} // namespace Ozm::KavraLib
