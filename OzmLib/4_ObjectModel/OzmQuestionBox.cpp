#include "4_ObjectModel/OzmQuestionBox.h"

#include <atomic>

namespace {

std::atomic<OzmQuestionBox_Callback_t> g_pfnCallback{nullptr};
std::atomic<void *> g_pUserData{nullptr};
std::atomic<int32_t> g_nShowing{0};

// Leaves the count right when the callback throws (a fatal error inside the host's dialog).
struct ShowingScope
{
  ShowingScope() { g_nShowing.fetch_add(1, std::memory_order_acq_rel); }
  ~ShowingScope() { g_nShowing.fetch_sub(1, std::memory_order_acq_rel); }
};

} // namespace

void OzmQuestionBox_SetCallback(OzmQuestionBox_Callback_t pfnCallback, void *pUserData)
{
  g_pUserData.store(pUserData, std::memory_order_release);
  g_pfnCallback.store(pfnCallback, std::memory_order_release);
}

int64_t OzmQuestionBox_Show(const char *szText, const char *szCaption, uint32_t uStyle,
                            int32_t nDefaultAnswer)
{
  ShowingScope oScope;
  const OzmQuestionBox_Callback_t pfnCallback = g_pfnCallback.load(std::memory_order_acquire);
  if (!pfnCallback) return nDefaultAnswer;
  return pfnCallback(g_pUserData.load(std::memory_order_acquire), szText, szCaption, uStyle, nDefaultAnswer);
}

int32_t OzmQuestionBox_GetShowingCount()
{
  return g_nShowing.load(std::memory_order_acquire);
}
