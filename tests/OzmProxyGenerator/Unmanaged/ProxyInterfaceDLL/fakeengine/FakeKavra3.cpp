// A stand-in engine library for the loader's tests: the two bare-name exports of the engine with a chosen
// build number, or one of them missing. Its enumerator serves no interface.
#include "5_ProxyInterface/OzmComponentInterfaces.h"

#include <cstdint>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

class FakeEnumerator final : public Ozm::KavraLib::OzmInterfaceEnumerator
{
public:
  void *GetInterface(const char *) override { return nullptr; }
} g_oEnumerator;

} // namespace

FAKE_EXPORT int32_t GetBuildNumber()
{
#if defined(FAKE_ENGINE_Build703)
  return 703;
#else
  return 704;
#endif
}

#if !defined(FAKE_ENGINE_MissingExport)
FAKE_EXPORT Ozm::KavraLib::OzmInterfaceEnumerator *GetOzmInterfaceEnumerator()
{
  return &g_oEnumerator;
}
#endif
