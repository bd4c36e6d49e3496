#pragma once
// The bind-all registry: every proxy class and every engine compound value type, bound by name while the
// first proxy interface starts, unbound when the process state is disposed of. Both tables are empty
// until the generated classes and value types fill them.

namespace Ozm::ProxyLib {

class ProxyInterfaceImpl;

void BindAllProxyTypes(ProxyInterfaceImpl *pInterface);
void UnbindAllProxyTypes();
void BindAllValueTypes(ProxyInterfaceImpl *pInterface);
void UnbindAllValueTypes();

} // namespace Ozm::ProxyLib
