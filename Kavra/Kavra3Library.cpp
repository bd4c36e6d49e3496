// Anchor of the shared engine library. The library's entry points are defined here: the only functions
// the library exports.
#include "0_BasicTypes/KavraLib.h"

#define KAVRA_EXPORT __attribute__((visibility("default")))

namespace Ozm::KavraLib {

KAVRA_EXPORT APIResult Init(uint32_t uFlags);
KAVRA_EXPORT APIResult DeInit();
KAVRA_EXPORT const char *GetLastError();

APIResult Init(uint32_t uFlags)
{
  return KavraLib_Init(uFlags);
}

APIResult DeInit()
{
  return KavraLib_DeInit();
}

const char *GetLastError()
{
  return KavraLib_GetLastError();
}

} // namespace Ozm::KavraLib

extern "C" KAVRA_EXPORT Ozm::KavraLib::OzmInterfaceEnumerator *GetOzmInterfaceEnumerator()
{
  return KavraLib_GetInterfaceEnumerator();
}

extern "C" KAVRA_EXPORT int32_t GetBuildNumber()
{
  return KavraLib_GetBuildNumber();
}
