// A plug-in library of the plug-in host tests. Built once per contract case; the case is chosen by the
// definitions: OZM_TEST_NAME, OZM_TEST_TAG, OZM_TEST_VERSION, OZM_TEST_HAS_INIT, OZM_TEST_HAS_DEINIT and
// OZM_TEST_THROWS (init registers its factory and then throws).

#include <stdexcept>

#include "5_ProxyInterface/OzmPluginInterfaces.h"
#include "OzmTestInterfaceEnumerator.h"

namespace {

using Ozm::KavraLib::PluginParameterDescriptor;

class TestFactory_c final : public Ozm::KavraLib::PluginFactory
{
public:
  TestFactory_c()
      : PluginFactory("TestPlugin", OZM_TEST_NAME, OZM_TEST_NAME " display", "A plugin of the tests")
  {
    uTag = OZM_TEST_TAG;
    uVersion = OZM_TEST_VERSION;
  }
  void *CreatePlugin(void *pContext) override { return new int(7); }
  void DestroyPlugin(void *pInstance) override { delete (int *)pInstance; }
  PluginParameterDescriptor *GetParameterDescriptor(PluginParameterDescriptor *pOut, int32_t nIndex) override
  {
    return pOut;
  }
};

TestFactory_c g_oFactory;

[[maybe_unused]] Ozm::KavraLib::PluginRegistry *Registry(Ozm::KavraLib::OzmInterfaceEnumerator *pEnumerator)
{
  auto *pTest = reinterpret_cast<OzmTestInterfaceEnumerator *>(pEnumerator);
  return static_cast<Ozm::KavraLib::PluginRegistry *>(pTest->GetInterface("PluginRegistry"));
}

} // namespace

#if OZM_TEST_HAS_INIT
OZM_PLUGIN_EXPORT void OzmPlugin_Init(Ozm::KavraLib::OzmInterfaceEnumerator *pEnumerator)
{
  Registry(pEnumerator)->RegisterPluginFactory(&g_oFactory);
  if (OZM_TEST_THROWS) throw std::runtime_error("init failed");
}
#endif

#if OZM_TEST_HAS_DEINIT
OZM_PLUGIN_EXPORT void OzmPlugin_DeInit(Ozm::KavraLib::OzmInterfaceEnumerator *pEnumerator)
{
  Registry(pEnumerator)->UnregisterPluginFactory(&g_oFactory);
}
#endif
