#pragma once
// Event delegates: the call target that an object hands to the object that relays events to it. A
// delegate is owned by the object it is given to and deleted with it; the member form calls a method of
// its target, which must outlive the delegate (its owner deletes the relaying object first).

#include <type_traits>

class OzmEC_c;

template <typename SENDER, typename CONTEXT> class OzmEventDelegateBase_c
{
public:
  virtual ~OzmEventDelegateBase_c() = default;
  // The sender, the context and the extra argument of the handler that relays the event.
  virtual void Call(SENDER *pSender, CONTEXT *pContext, void *pExtra) = 0;
};

// Calls (target->*method)(sender, context, extra). A context of another class than the method takes is
// passed over.
template <typename TARGET, typename SENDER, typename CONTEXT>
class OzmEventDelegateMember_c final : public OzmEventDelegateBase_c<SENDER, OzmEC_c>
{
public:
  typedef void (TARGET::*Method_t)(SENDER *pSender, CONTEXT *pContext, void *pExtra);

  OzmEventDelegateMember_c(TARGET *pTarget, Method_t pMethod) : m_pTarget(pTarget), m_pMethod(pMethod) {}

  void Call(SENDER *pSender, OzmEC_c *pContext, void *pExtra) override
  {
    if constexpr (std::is_same_v<CONTEXT, OzmEC_c>) {
      (m_pTarget->*m_pMethod)(pSender, pContext, pExtra);
    } else {
      if (CONTEXT *pTyped = dynamic_cast<CONTEXT *>(pContext))
        (m_pTarget->*m_pMethod)(pSender, pTyped, pExtra);
    }
  }
  TARGET *GetTarget() const { return m_pTarget; }

private:
  TARGET *m_pTarget;
  Method_t m_pMethod;
};
