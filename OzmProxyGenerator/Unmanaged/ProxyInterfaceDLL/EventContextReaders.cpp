#include "EventContextReaders.h"

#include "5_ProxyInterface/OzmKavraLibInterfaces.h"
#include "ProxyInterface.h"

using Ozm::KavraLib::IPropertyDescriptor;

namespace Ozm::ProxyLib {

namespace {

// Written while the first interface binds, read without a lock afterwards.
struct Members_s
{
  const IPropertyDescriptor *pPropertyDescriptor = nullptr;
  const IPropertyDescriptor *pNonPropagatedTarget = nullptr;
  const IPropertyDescriptor *pOriginalTarget = nullptr;
  const IPropertyDescriptor *pCurrentTarget = nullptr;
  const IPropertyDescriptor *pCausedProxyLibError = nullptr;
  const IPropertyDescriptor *pCause = nullptr;
  const IPropertyDescriptor *pOffendingObject = nullptr;
  const IPropertyDescriptor *pPostObjectsID = nullptr;
  const IPropertyDescriptor *pNewValuePtr = nullptr;
  const IPropertyDescriptor *pOldValuePtr = nullptr;
  const IPropertyDescriptor *pObj = nullptr;
  const IPropertyDescriptor *pObjectChanged = nullptr;
} g_oMembers;

const IPropertyDescriptor *Find(ProxyInterface *pInterface, const char *szType, const char *szMember)
{
  const Ozm::KavraLib::IObjectTypeDescriptor *pType = pInterface->FindEngineType(szType);
  return pType ? pType->FindProperty(szMember) : nullptr;
}

// The member's address in the context's engine object, or null when unbound.
template <typename T> T *At(ProxyObject *pContext, const IPropertyDescriptor *pMember)
{
  pContext->EnsureValid();
  if (!pMember) return nullptr;
  return reinterpret_cast<T *>(reinterpret_cast<char *>(pContext->GetOzmObj()) + pMember->GetOffset());
}

template <typename T> T Read(ProxyObject *pContext, const IPropertyDescriptor *pMember, T oDefault)
{
  const T *p = At<T>(pContext, pMember);
  return p ? *p : oDefault;
}

// The engine's full object ID: thread, then object.
struct FullID_s
{
  int64_t nThreadID;
  int64_t nObjID;
};

} // namespace

void BindEventContextReaders()
{
  ProxyInterface *p = ProxyInterface::Instance();
  g_oMembers.pPropertyDescriptor = Find(p, "OzmEC", "PropertyDescriptor");
  g_oMembers.pNonPropagatedTarget = Find(p, "OzmEC", "NonPropagatedTarget");
  g_oMembers.pOriginalTarget = Find(p, "OzmEC", "OriginalTarget");
  g_oMembers.pCurrentTarget = Find(p, "OzmEC", "CurrentTarget");
  g_oMembers.pCausedProxyLibError = Find(p, "OzmEC", "CausedProxyLibError");
  g_oMembers.pCause = Find(p, "OzmECException", "Cause");
  g_oMembers.pOffendingObject = Find(p, "OzmECException", "OffendingObject");
  g_oMembers.pPostObjectsID = Find(p, "OzmECObjectsPosted", "PostObjectsID");
  g_oMembers.pNewValuePtr = Find(p, "OzmECSubObjChanged", "NewValuePtr");
  g_oMembers.pOldValuePtr = Find(p, "OzmECSubObjChanged", "OldValuePtr");
  g_oMembers.pObj = Find(p, "OzmECOzmObjAdded", "Obj");
  g_oMembers.pObjectChanged = Find(p, "OzmECNotifyChangeInChild", "ObjectChanged");
}

void UnbindEventContextReaders()
{
  g_oMembers = Members_s();
}

const IPropertyDescriptor *EventContext::PropertyDescriptor(ProxyObject *pContext)
{
  return Read<const IPropertyDescriptor *>(pContext, g_oMembers.pPropertyDescriptor, nullptr);
}

FullObjectHandle EventContext::NonPropagatedTarget(ProxyObject *pContext)
{
  const FullID_s o = Read<FullID_s>(pContext, g_oMembers.pNonPropagatedTarget, FullID_s{-1, -1});
  return FullObjectHandle(o.nObjID, o.nThreadID);
}

FullObjectHandle EventContext::OriginalTarget(ProxyObject *pContext)
{
  const FullID_s o = Read<FullID_s>(pContext, g_oMembers.pOriginalTarget, FullID_s{-1, -1});
  return FullObjectHandle(o.nObjID, o.nThreadID);
}

void EventContext::SetOriginalTarget(ProxyObject *pContext, const FullObjectHandle &rTarget)
{
  if (FullID_s *p = At<FullID_s>(pContext, g_oMembers.pOriginalTarget))
    *p = FullID_s{rTarget.nThreadID, rTarget.nScopedID};
}

void EventContext::SetCurrentTarget(ProxyObject *pContext, const FullObjectHandle &rTarget)
{
  if (FullID_s *p = At<FullID_s>(pContext, g_oMembers.pCurrentTarget))
    *p = FullID_s{rTarget.nThreadID, rTarget.nScopedID};
}

void EventContext::SetCausedProxyLibError(ProxyObject *pContext, bool isCaused)
{
  if (int32_t *p = At<int32_t>(pContext, g_oMembers.pCausedProxyLibError)) *p = isCaused ? 1 : 0;
}

bool EventContext::CausedProxyLibError(ProxyObject *pContext)
{
  return Read<int32_t>(pContext, g_oMembers.pCausedProxyLibError, 0) != 0;
}

std::string ExceptionEventContext::Cause(ProxyObject *pContext)
{
  // The engine's string members are reached only through its string accessor.
  const void *pField = At<const void>(pContext, g_oMembers.pCause);
  const Ozm::KavraLib::IOzmString *pStrings = ProxyInterface::Instance()->GetStringService();
  if (!pField || !pStrings) return std::string();
  return std::string(pStrings->GetText(pField));
}

int64_t ExceptionEventContext::OffendingObject(ProxyObject *pContext)
{
  return Read<int64_t>(pContext, g_oMembers.pOffendingObject, -1);
}

int64_t ObjectsPostedEventContext::PostObjectsID(ProxyObject *pContext)
{
  return Read<int64_t>(pContext, g_oMembers.pPostObjectsID, -1);
}

const void *SubObjectChangedEventContext::NewValuePtr(ProxyObject *pContext)
{
  return Read<const void *>(pContext, g_oMembers.pNewValuePtr, nullptr);
}

const void *SubObjectChangedEventContext::OldValuePtr(ProxyObject *pContext)
{
  return Read<const void *>(pContext, g_oMembers.pOldValuePtr, nullptr);
}

int64_t ObjectEventContext::Obj(ProxyObject *pContext)
{
  return Read<int64_t>(pContext, g_oMembers.pObj, -1);
}

int64_t ObjectEventContext::ObjectChanged(ProxyObject *pContext)
{
  return Read<int64_t>(pContext, g_oMembers.pObjectChanged, -1);
}

} // namespace Ozm::ProxyLib
