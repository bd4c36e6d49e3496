#include "0_BasicTypes/OzmRLClipboard.h"

#include <atomic>

namespace {

std::atomic<OzmRLClipboardHostCallback_t> g_pfnHost{nullptr};
std::atomic<int32_t> g_nBusy{0};

} // namespace

OzmRLClipboard_c &OzmRLClipboard_c::Get()
{
  static OzmRLClipboard_c s_oClipboard;
  return s_oClipboard;
}

void OzmRLClipboard_c::Clear(int32_t)
{
  m_lcOzmRL.Clear();
}

void OzmRLClipboard_c::Append(const OzmRL_c &rRL)
{
  m_lcOzmRL.Append(rRL);
}

void OzmRLClipboard_c::GetText(OzmString_c *pText) const
{
  pText->Clear();
  OzmString_c cLine;
  for (int32_t i = 0; i < m_lcOzmRL.GetCount(); ++i) {
    m_lcOzmRL[i].ToText(&cLine);
    if (i > 0) pText->Add("\n");
    pText->Add(cLine);
  }
}

void OzmRLClipboard_c::HandToHost()
{
  const OzmRLClipboardHostCallback_t pfnHost = g_pfnHost.load();
  if (!pfnHost) return;
  OzmString_c cText;
  GetText(&cText);
  ++g_nBusy;
  pfnHost(cText.GetNonNullBuffer());
  --g_nBusy;
}

void OzmRLClipboard_c::SetHostCallback(OzmRLClipboardHostCallback_t pfnCallback)
{
  g_pfnHost = pfnCallback;
}

bool OzmRLClipboard_c::IsBusy()
{
  return g_nBusy.load() != 0;
}
