#pragma once
// The exception of every fatal error of the engine. It crosses library boundaries (the proxy
// library and the plug-ins catch it), so it is exported with default visibility and stays a
// plain fixed-size record without base class or virtual operations, copied by value.

#define OZM_EXPORT __attribute__((visibility("default")))

namespace Ozm::KavraLib {

class OZM_EXPORT FatalException
{
public:
  static constexpr int kTextSize = 16384;

  explicit FatalException(const char *szReport); // copies at most kTextSize - 1 characters

  const char *GetText() const { return szText; }

  char szText[kTextSize]; // NUL-terminated report
};
static_assert(sizeof(FatalException) == FatalException::kTextSize);

} // namespace Ozm::KavraLib
