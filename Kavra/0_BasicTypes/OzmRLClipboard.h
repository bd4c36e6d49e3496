#pragma once
// The engine's clipboard list of resource locators: filled by a copy (the selection's CopyToClipboard)
// and handed to the host as text through the host's callback. Until the property-data infrastructure
// brings its own list this is the least that list needs: clear, append, hand over, and a busy flag that
// the workspace's frame step reads while the host's callback runs.
//
// The list is process-wide and used on the main thread.

#include "0_BasicTypes/OzmQBX/OzmRL.h"

#include <cstdint>

// The host's callback: the text form of the list (one locator per line, OzmRL_c::ToText).
typedef void (*OzmRLClipboardHostCallback_t)(const char *szText);

class OzmRLClipboard_c
{
public:
  static OzmRLClipboard_c &Get();

  void Clear(int32_t nMode); // every mode empties the list
  void Append(const OzmRL_c &rRL);
  int32_t GetCount() const { return m_lcOzmRL.GetCount(); }
  const OzmRL_c &operator[](int32_t i) const { return m_lcOzmRL[i]; }
  // Hands the text form to the host's callback (nothing without one); the busy flag is set meanwhile.
  void HandToHost();
  void GetText(OzmString_c *pText) const;

  static void SetHostCallback(OzmRLClipboardHostCallback_t pfnCallback);
  static bool IsBusy();

private:
  OzmRLGrowingList_t m_lcOzmRL{"_lcOzmRLClipboard"};
};
