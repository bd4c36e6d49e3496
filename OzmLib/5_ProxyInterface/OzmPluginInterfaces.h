#pragma once
// What a plug-in library and the engine share: the factory record that the library registers, the
// registry interface "PluginRegistry" it registers with, and the two entry points it exports. The
// library links nothing of the engine; the record is read field by field and every interface is called
// by its position in the table of virtual operations, so the layouts and the declaration order below
// are a binary contract: append, never insert or reorder.

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the factory record is read as it lies");
static_assert(sizeof(void *) == 8, "the factory record holds 64-bit pointers");

namespace Ozm::KavraLib {

class OzmInterfaceEnumerator;     // hands out the engine's interfaces by name
struct PluginParameterDescriptor; // one row of a plug-in's parameter table

constexpr uint32_t kPluginFactoryTag = 0x4F5A4D21;     // "OZM!", the first character most significant
constexpr uint32_t kPluginFactoryVersion = 0x00010144; // major 1, minor 0x144: the only one accepted

// One static object per plug-in kind, owned by its library. The table pointer comes first, then the
// header the registry checks, then four zero-terminated texts that must outlive the registration.
class PluginFactory
{
public:
  virtual ~PluginFactory() {}
  // The context depends on the kind (a data-block factory, a plug-in context). Instances are destroyed
  // only through the factory that made them.
  virtual void *CreatePlugin(void *pContext) = 0;
  virtual void DestroyPlugin(void *pInstance) = 0;
  // Copies row nIndex of the parameter table into *pOut and returns pOut; the row of type 15 ends it.
  virtual PluginParameterDescriptor *GetParameterDescriptor(PluginParameterDescriptor *pOut,
                                                            int32_t nIndex) = 0;

  uint32_t uTag = kPluginFactoryTag;
  uint32_t uVersion = kPluginFactoryVersion;
  const char *szKind = nullptr;         // "QBXImportPlugin", "QBXFilterPlugin", ...
  const char *szInternalName = nullptr; // unique among all plug-ins
  const char *szDisplayName = nullptr;
  const char *szDescription = nullptr;

protected:
  PluginFactory() = default;
  PluginFactory(const char *szKindArg, const char *szInternalNameArg, const char *szDisplayNameArg,
                const char *szDescriptionArg)
      : szKind(szKindArg), szInternalName(szInternalNameArg), szDisplayName(szDisplayNameArg),
        szDescription(szDescriptionArg)
  {}
};

// The interface "PluginRegistry". Registration checks the factory's header; a factory whose internal
// name is already registered, or that is null, is ignored. The registry never owns the factories.
class PluginRegistry
{
public:
  virtual ~PluginRegistry() {}
  virtual void RegisterPluginFactory(PluginFactory *pFactory) = 0;
  virtual void UnregisterPluginFactory(PluginFactory *pFactory) = 0;
  virtual PluginFactory *FindPluginFactory(const char *szInternalName) = 0; // exact, case-sensitive
  virtual int32_t GetPluginFactoryCount() = 0;
  virtual PluginFactory *GetPluginFactory(int32_t nIndex) = 0; // null outside 0 .. count - 1
  virtual uint32_t GetVersion() = 0;                           // kPluginFactoryVersion
};

// The factory record's fields sit where the registry reads them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(PluginFactory) == 48);
static_assert(offsetof(PluginFactory, uTag) == 8);
static_assert(offsetof(PluginFactory, uVersion) == 12);
static_assert(offsetof(PluginFactory, szKind) == 16);
static_assert(offsetof(PluginFactory, szInternalName) == 24);
static_assert(offsetof(PluginFactory, szDisplayName) == 32);
static_assert(offsetof(PluginFactory, szDescription) == 40);
#pragma GCC diagnostic pop

} // namespace Ozm::KavraLib

// The two entry points of a plug-in library, exported under these bare names. Init registers the
// library's factories with "PluginRegistry", DeInit unregisters them; both get the interface enumerator.
#define OZM_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

extern "C" {
typedef void (*OzmPlugin_Init_t)(Ozm::KavraLib::OzmInterfaceEnumerator *pEnumerator);
typedef void (*OzmPlugin_DeInit_t)(Ozm::KavraLib::OzmInterfaceEnumerator *pEnumerator);
}
