#include "5_ProxyInterface/OzmFatalException.h"

#include <cstring>

namespace Ozm::KavraLib {

FatalException::FatalException(const char *szReport)
{
  size_t n = szReport ? strnlen(szReport, kTextSize - 1) : 0;
  if (n) memcpy(szText, szReport, n);
  szText[n] = 0;
}

} // namespace Ozm::KavraLib
