#include "BindAll.h"

#include "EngineValue.h"

#include <cstddef>

namespace Ozm::ProxyLib {

namespace {

typedef void (*Bind_t)(ProxyInterfaceImpl *pInterface);
typedef void (*Unbind_t)();

struct Binding_s
{
  Bind_t pfnBind;
  Unbind_t pfnUnbind;
};

// In bind order. The proxy classes come with the generated classes.
constexpr Binding_s c_aProxyTypes[] = {{nullptr, nullptr}};
#define OZM_VALUE_BINDING(NAME, ENGINE, STRUCT) {EngineValue::Bind##NAME, EngineValue::Unbind##NAME},
constexpr Binding_s c_aValueTypes[] = {OZM_ENGINE_VALUE_TYPES(OZM_VALUE_BINDING)};
#undef OZM_VALUE_BINDING

template <size_t N> void BindTable(const Binding_s (&aTable)[N], ProxyInterfaceImpl *pInterface)
{
  for (const Binding_s &r : aTable)
    if (r.pfnBind) r.pfnBind(pInterface);
}

template <size_t N> void UnbindTable(const Binding_s (&aTable)[N])
{
  for (const Binding_s &r : aTable)
    if (r.pfnUnbind) r.pfnUnbind();
}

} // namespace

void BindAllProxyTypes(ProxyInterfaceImpl *pInterface)
{
  BindTable(c_aProxyTypes, pInterface);
}

void UnbindAllProxyTypes()
{
  UnbindTable(c_aProxyTypes);
}

void BindAllValueTypes(ProxyInterfaceImpl *pInterface)
{
  BindTable(c_aValueTypes, pInterface);
}

void UnbindAllValueTypes()
{
  UnbindTable(c_aValueTypes);
}

} // namespace Ozm::ProxyLib
