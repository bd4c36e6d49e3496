#pragma once
// Reusable event contexts and the per-thread error text.
//
// Lifecycle and edit-mode operations raise an event for almost every object they touch, so every thread
// keeps, per context class, a stack of contexts that it reuses instead of creating one each time:
// acquiring takes the context at the stack top (constructing one when the stack is that short),
// releasing resets the context's per-use fields and lowers the top. Acquire and release are paired on
// every path, so the top is the nesting depth of that event in the thread and the same context serves
// every operation at the same depth. The contexts are built by their constructors (OZMOBJ_UNMANAGED):
// nothing deletes them but the teardown of the thread's object space.
//
// Handlers report problems by adding to the calling thread's error text; the operation that ran them
// turns a non-empty text into an exception context.
//
// Everything here is thread-local; nothing takes a lock.

#include <cstdint>

#include "2_Misc/OzmDebug.h"
#include "3_Collections/OzmGrowingList.h"

class OzmEC_c;

class OzmReusableECGuard_c
{
public:
  // The per-thread lists of slots to release: stacks of contexts of one class, and single contexts.
  typedef void (*ReleaseFn_t)();
  static void RegisterStackTLS(ReleaseFn_t pRelease);
  static void RegisterECTLS(ReleaseFn_t pRelease);
  // Deletes every context of the calling thread's stacks and single slots; the thread's object space
  // teardown calls it after its objects are gone.
  static void ReleaseThreadSlots();
};

// The base fields every release resets: the non-propagated target, and the handled mark, so that a
// handler that stopped one event does not silence the next use of the same context.
void OzmReusableEC_ResetBase(OzmEC_c *pContext);

// The stack of one context class EC. EC provides ResetForReuse() for the fields of its own.
template <typename EC> class OzmECStackThreadGuard_tc
{
public:
  static EC *Acquire()
  {
    Stack_s &rStack = t_oStack;
    if (!rStack.pList) {
      rStack.pList = new OzmGrowingList_tc<EC *>("OzmECStackThreadGuard_tc GetOzmTLSOzmECStack()");
      OzmReusableECGuard_c::RegisterStackTLS(&ReleaseThreadStack);
    }
    if (rStack.nTop == rStack.pList->GetCount()) {
      EC *pNew = new EC();
      rStack.pList->Append(pNew);
    }
    return (*rStack.pList)[rStack.nTop++];
  }
  static void Release(EC *pContext)
  {
    Stack_s &rStack = t_oStack;
    OZM_ASSERT(rStack.nTop > 0 && (*rStack.pList)[rStack.nTop - 1] == pContext,
               "4_ObjectModel\\OzmReusableEC");
    pContext->ResetForReuse();
    OzmReusableEC_ResetBase(pContext);
    --rStack.nTop;
  }
  static int32_t GetStackTop() { return t_oStack.nTop; }
  static int32_t GetStackLength() { return t_oStack.pList ? t_oStack.pList->GetCount() : 0; }
  static EC *GetStackEntry(int32_t nIndex) { return (*t_oStack.pList)[nIndex]; }

private:
  struct Stack_s
  {
    OzmGrowingList_tc<EC *> *pList = nullptr;
    int32_t nTop = 0;
  };
  static void ReleaseThreadStack()
  {
    Stack_s &rStack = t_oStack;
    if (!rStack.pList) return;
    for (int32_t i = rStack.pList->GetCount(); i-- > 0;)
      delete (*rStack.pList)[i];
    delete rStack.pList;
    rStack.pList = nullptr;
    rStack.nTop = 0;
  }
  static inline thread_local Stack_s t_oStack;
};

// Acquires on construction and releases on destruction, so the pair holds when a handler throws.
template <typename EC> class OzmReusableEC_tc
{
public:
  OzmReusableEC_tc() : m_pContext(OzmECStackThreadGuard_tc<EC>::Acquire()) {}
  ~OzmReusableEC_tc() { OzmECStackThreadGuard_tc<EC>::Release(m_pContext); }
  OzmReusableEC_tc(const OzmReusableEC_tc &) = delete;
  OzmReusableEC_tc &operator=(const OzmReusableEC_tc &) = delete;
  EC *Get() const { return m_pContext; }
  EC *operator->() const { return m_pContext; }

private:
  EC *m_pContext;
};

// The per-thread error text.
void OzmObj_ClearErrorMessage();
// Appends the text on a new line unless the accumulated text contains it already; a second message
// sets the level to 2.
void OzmObj_AddErrorMessage(int32_t nLevel, const char *szText);
inline void OzmObj_AddErrorMessageString(const char *szText)
{
  OzmObj_AddErrorMessage(1, szText);
}
const char *OzmObj_GetErrorMessage(); // null when empty
int32_t OzmObj_GetErrorLevel();

// Per-thread suspension of sub-object change delivery (a nesting counter).
void OzmObj_SuspendSubObjChanged(int32_t nDelta);
int32_t OzmObj_GetSubObjChangedSuspension();
