// The two exports of an import plug-in library, compiled into each library; OZM_QBX_IMPORT_ATTACH names the
// library's attach function, which keeps the interfaces it needs and answers its factory record.
#include "5_ProxyInterface/OzmComponentInterfaces.h"
#include "5_ProxyInterface/OzmPluginInterfaces.h"
#include "OzmQBXImportFrame.h"

#ifndef OZM_QBX_IMPORT_ATTACH
#error "OZM_QBX_IMPORT_ATTACH names the library's attach function"
#endif

namespace {

Ozm::KavraLib::PluginRegistry *Registry(Ozm::KavraLib::OzmInterfaceEnumerator *pEnumerator)
{
  return pEnumerator ? static_cast<Ozm::KavraLib::PluginRegistry *>(
                           pEnumerator->GetInterface(Ozm::KavraLib::kInterfacePluginRegistry))
                     : nullptr;
}

} // namespace

OZM_PLUGIN_EXPORT void OzmPlugin_Init(Ozm::KavraLib::OzmInterfaceEnumerator *pEnumerator)
{
  Ozm::KavraLib::PluginRegistry *pRegistry = Registry(pEnumerator);
  Ozm::KavraLib::PluginFactory *pFactory = OZM_QBX_IMPORT_ATTACH(pEnumerator);
  if (pRegistry && pFactory) pRegistry->RegisterPluginFactory(pFactory);
}

OZM_PLUGIN_EXPORT void OzmPlugin_DeInit(Ozm::KavraLib::OzmInterfaceEnumerator *pEnumerator)
{
  Ozm::KavraLib::PluginRegistry *pRegistry = Registry(pEnumerator);
  Ozm::KavraLib::PluginFactory *pFactory = OZM_QBX_IMPORT_ATTACH(nullptr);
  if (pRegistry && pFactory) pRegistry->UnregisterPluginFactory(pFactory);
}
