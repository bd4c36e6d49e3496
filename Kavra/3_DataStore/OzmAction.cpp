#include "3_DataStore/OzmAction.h"

#include <memory>

#include "2_Misc/OzmLog.h"
#include "9_Graphics/OzmBmp.h"

namespace {

std::unique_ptr<OzmAction> g_apActions[kOzmAction_MaxCount];
int32_t g_nCount = 0;
int64_t g_nNextSerial = 0;

} // namespace

OzmAction *OzmAction_Create(const char *szName, const char *szText1, const char *szText2, const char *szText3,
                            const char *szText4, OzmBmp_c *pIcon, OzmBmp_c *pSecondBmp,
                            OzmActionStateFn_t pfnState, OzmActionRunFn_t pfnRun, void *pUserData0,
                            void *pUserData1, void *pUserData2, int64_t nUserData,
                            OzmActionSelectFn_t pfnSelect)
{
  if (g_nCount >= kOzmAction_MaxCount) {
    OzmLog_c::Message(4, "Kavra", "OzmAction_Create(): table full (%d actions), \"%s\" is not registered\n",
                      kOzmAction_MaxCount, szName ? szName : "");
    return nullptr;
  }
  auto pAction = std::make_unique<OzmAction>();
  pAction->cName.Assign(szName);
  pAction->acTexts[0].Assign(szText1);
  pAction->acTexts[1].Assign(szText2);
  pAction->acTexts[2].Assign(szText3);
  pAction->acTexts[3].Assign(szText4);
  pAction->pcIcon = pIcon;
  pAction->pcSecondBmp = pSecondBmp;
  // A copy of the combination: the bitmap's own cached one goes with the icon's next change.
  if (pIcon) pAction->pcDisabledIcon = std::make_unique<OzmBmp_c>(*pIcon->GetDisabledBmp(pSecondBmp));
  pAction->nSerial = g_nNextSerial++;
  pAction->pfnState = pfnState;
  pAction->pfnRun = pfnRun;
  pAction->pfnSelect = pfnSelect;
  pAction->apUserData[0] = pUserData0;
  pAction->apUserData[1] = pUserData1;
  pAction->apUserData[2] = pUserData2;
  pAction->nUserData = nUserData;
  g_apActions[g_nCount] = std::move(pAction);
  return g_apActions[g_nCount++].get();
}

void OzmAction_Delete(OzmAction *pAction)
{
  if (!pAction) return;
  for (int32_t i = 0; i < g_nCount; ++i) {
    if (g_apActions[i].get() != pAction) continue;
    const std::unique_ptr<OzmAction> pOwned = std::move(g_apActions[i]);
    g_apActions[i] = std::move(g_apActions[--g_nCount]);
    return;
  }
}

OzmAction *OzmAction_Find(const char *szName)
{
  if (!szName || !*szName) return nullptr;
  for (int32_t i = 0; i < g_nCount; ++i)
    if (g_apActions[i]->cName == szName) return g_apActions[i].get();
  return nullptr;
}

int32_t OzmAction_GetCount()
{
  return g_nCount;
}

OzmAction *OzmAction_Get(int32_t nIndex)
{
  return nIndex >= 0 && nIndex < g_nCount ? g_apActions[nIndex].get() : nullptr;
}

int32_t OzmAction_Update(OzmAction *pAction, int64_t nArgument)
{
  if (!pAction->pfnState) return 1;
  pAction->pfnState(pAction, nArgument);
  return pAction->isEnabled;
}

void OzmAction_Run(OzmAction *pAction, int64_t nArgument)
{
  if (!pAction->pfnRun) return;
  if (pAction->pfnState) {
    pAction->pfnState(pAction, nArgument);
    if (pAction->isEnabled == 0) return;
  }
  pAction->pfnRun(pAction, nArgument);
}

void OzmAction_Select(OzmAction *pAction, int64_t nArgument, int64_t nArgument2)
{
  if (pAction->pfnState) pAction->pfnState(pAction, nArgument);
  if (pAction->pfnSelect && pAction->isVisible != 0) pAction->pfnSelect(pAction, nArgument, nArgument2);
}

OzmBmp_c *OzmAction_GetIcon(OzmAction *pAction, int64_t nArgument)
{
  if (pAction->pfnState) pAction->pfnState(pAction, nArgument);
  return pAction->isEnabled ? pAction->pcIcon : pAction->pcDisabledIcon.get();
}

uint64_t OzmAction_GetHash(const OzmAction *pAction)
{
  // Wrap-around arithmetic on purpose: signed words enter with their two's-complement value.
  return (uint64_t)(int64_t)pAction->isEnabled * 5439843544ull +
         (uint64_t)(int64_t)pAction->nStateWord * 5436375131ull +
         (uint64_t)pAction->acTexts[0].GetHash() * 4326543874ull +
         (uint64_t)pAction->acTexts[3].GetHash() * 7315435312ull +
         (uint64_t)pAction->nSerial * 6546547938ull + 854354654ull;
}
