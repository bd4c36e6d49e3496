#pragma once
// Readers of the event-context members the core needs, bound by name when the process state starts and
// read at the bound offsets of the context's engine object. The generated event-context classes take
// their place; each reader first checks that the context proxy is valid.

#include "ProxyObject.h"

#include <cstdint>
#include <string>

namespace Ozm::ProxyLib {

// Binds every member below (a member the engine lacks stays unbound and reads as its default).
void BindEventContextReaders();
void UnbindEventContextReaders();

struct OZM_PROXY_EXPORT EventContext
{
  static const Ozm::KavraLib::IPropertyDescriptor *PropertyDescriptor(ProxyObject *pContext);
  static FullObjectHandle NonPropagatedTarget(ProxyObject *pContext);
  static FullObjectHandle OriginalTarget(ProxyObject *pContext);
  static void SetOriginalTarget(ProxyObject *pContext, const FullObjectHandle &rTarget);
  // The engine delivers a posted context to its current target: a context the client triggers gets it too.
  static void SetCurrentTarget(ProxyObject *pContext, const FullObjectHandle &rTarget);
  static void SetCausedProxyLibError(ProxyObject *pContext, bool isCaused);
  static bool CausedProxyLibError(ProxyObject *pContext);
};

struct OZM_PROXY_EXPORT ExceptionEventContext
{
  // The cause text ("KEYWORD:text"). Empty while the engine hands out no string accessor.
  static std::string Cause(ProxyObject *pContext);
  static int64_t OffendingObject(ProxyObject *pContext);
};

struct OZM_PROXY_EXPORT ObjectsPostedEventContext
{
  static int64_t PostObjectsID(ProxyObject *pContext);
};

struct OZM_PROXY_EXPORT SubObjectChangedEventContext
{
  static const void *NewValuePtr(ProxyObject *pContext);
  static const void *OldValuePtr(ProxyObject *pContext);
};

// "Obj" of the object added/adding/removed/removing contexts, "ObjectChanged" of a change in a child: the
// scoped ID of the object concerned, -1 for none.
struct OZM_PROXY_EXPORT ObjectEventContext
{
  static int64_t Obj(ProxyObject *pContext);
  static int64_t ObjectChanged(ProxyObject *pContext);
};

} // namespace Ozm::ProxyLib
