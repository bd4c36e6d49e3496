#pragma once
// The string accessor of the string value kind: one static, stateless Ozm::KavraLib::IOzmString for the
// process, which reads and writes the OzmString_c at a member's address. The engine hands it to clients
// through ProxyConnectionInterface::GetStringAccessor. Each call runs on the thread that owns the string.

namespace Ozm::KavraLib {
class IOzmString;
}

Ozm::KavraLib::IOzmString *OzmString_GetAccessor();
