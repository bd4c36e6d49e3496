#include "4_ObjectModel/OzmRegionProfiler.h"

#include <cstdio>

#include "2_OzmVFS/OzmVFSTime.h"
#include "3_Collections/OzmString.h"

namespace {

OzmProfiler *g_pProfiler = nullptr;
OzmProfilerClock_t g_pClock = nullptr;

int64_t Now()
{
  return g_pClock ? g_pClock() : OzmTime_NowUTC();
}

void ResetNode(OzmProfileNode_c *pNode, int64_t nNow)
{
  pNode->nTotalMilliseconds = 0;
  pNode->nRunCount = 0;
  if (pNode->nActiveDepth > 0) pNode->nStartMilliseconds = nNow;
  for (int32_t i = 0; i < pNode->lcChildren.GetCount(); ++i)
    ResetNode(pNode->lcChildren[i], nNow);
}

void ForgetInNode(OzmProfileNode_c *pNode, const OzmProfileRegion_c *pRegion)
{
  if (pNode->pRegion == pRegion) pNode->pRegion = nullptr;
  for (int32_t i = 0; i < pNode->lcChildren.GetCount(); ++i)
    ForgetInNode(pNode->lcChildren[i], pRegion);
}

void FormatNode(OzmString_c *pText, const OzmProfileNode_c *pNode, const OzmString_c &rIndent)
{
  int64_t nPercent = 100;
  if (pNode->pParent && pNode->pParent->nTotalMilliseconds != 0)
    nPercent = pNode->nTotalMilliseconds * 100 / pNode->pParent->nTotalMilliseconds;
  const int64_t nAverage =
      pNode->nRunCount > 0 ? pNode->nTotalMilliseconds / pNode->nRunCount : (int64_t)pNode->nRunCount;
  pText->Add(rIndent);
  pText->Add(pNode->pRegion ? pNode->pRegion->szLabel : "");
  pText->Add("[");
  pText->Add(nPercent);
  pText->Add("%] ");
  pText->Add(pNode->nTotalMilliseconds);
  pText->Add(" ms, #");
  pText->Add(pNode->nRunCount);
  pText->Add(", ");
  pText->Add(nAverage);
  pText->Add(" ms/run\n");
  OzmString_c cIndent(rIndent);
  cIndent.Add("  ");
  for (int32_t i = 0; i < pNode->lcChildren.GetCount(); ++i)
    FormatNode(pText, pNode->lcChildren[i], cIndent);
}

} // namespace

OzmProfileRegion_c::OzmProfileRegion_c(const char *szSourceText, int32_t nLineNumber, const char *szLabelText,
                                       bool isRegister)
    : szSource(szSourceText ? szSourceText : ""), nLine(nLineNumber), szLabel(szLabelText ? szLabelText : "")
{
  if (isRegister) OzmProfiler_GetConsole()->AddRegion(this);
}

OzmProfileRegion_c::~OzmProfileRegion_c()
{
  if (g_pProfiler) g_pProfiler->ForgetRegion(this);
}

OzmProfileNode_c::~OzmProfileNode_c()
{
  for (int32_t i = 0; i < lcChildren.GetCount(); ++i)
    delete lcChildren[i];
}

OzmProfiler::OzmProfiler() : m_oRootRegion("", 0, "Profile", false), m_oRoot(&m_oRootRegion, nullptr)
{
  m_pCurrent = &m_oRoot;
}

OzmProfiler::~OzmProfiler()
{
  // The records outlive the profiler; only the root's is its own.
  m_oRoot.pRegion = nullptr;
}

void OzmProfiler::AddRegion(OzmProfileRegion_c *pRegion)
{
  m_lcRegions.Append(pRegion);
}

void OzmProfiler::ForgetRegion(OzmProfileRegion_c *pRegion)
{
  for (int32_t i = m_lcRegions.GetCount(); i-- > 0;)
    if (m_lcRegions[i] == pRegion) m_lcRegions.RemoveAt(i);
  if (pRegion != &m_oRootRegion) ForgetInNode(&m_oRoot, pRegion);
}

void OzmProfiler::Enter(OzmProfileRegion_c *pRegion)
{
  if (!pRegion) return;
  if (m_pCurrent->pRegion != pRegion) {
    OzmProfileNode_c *pNode = nullptr;
    for (int32_t i = 0; i < m_pCurrent->lcChildren.GetCount() && !pNode; ++i)
      if (m_pCurrent->lcChildren[i]->pRegion == pRegion) pNode = m_pCurrent->lcChildren[i];
    if (!pNode) {
      pNode = new OzmProfileNode_c(pRegion, m_pCurrent);
      m_pCurrent->lcChildren.Append(pNode);
    }
    m_pCurrent = pNode;
  }
  if (m_pCurrent->nActiveDepth == 0) m_pCurrent->nStartMilliseconds = Now();
  ++m_pCurrent->nActiveDepth;
  ++m_pCurrent->nRunCount;
  ++pRegion->nCallCount;
}

void OzmProfiler::Leave()
{
  OzmProfileNode_c *pNode = m_pCurrent;
  if (pNode->nActiveDepth <= 0) return;
  if (--pNode->nActiveDepth == 0) {
    const int64_t nNow = Now();
    const int64_t nElapsed = nNow - pNode->nStartMilliseconds;
    pNode->nTotalMilliseconds += nElapsed;
    if (pNode->pRegion) pNode->pRegion->nTotalMilliseconds += nElapsed;
    pNode->nStartMilliseconds = nNow;
    m_pCurrent = pNode->pParent ? pNode->pParent : &m_oRoot;
  }
}

void OzmProfiler::Format(OzmString_c *pText)
{
  m_oRootRegion.nCallCount = 1;
  m_oRootRegion.nTotalMilliseconds = 0;
  m_oRoot.nRunCount = 0;
  m_oRoot.nTotalMilliseconds = 0;
  for (int32_t i = 0; i < m_oRoot.lcChildren.GetCount(); ++i)
    m_oRoot.nTotalMilliseconds += m_oRoot.lcChildren[i]->nTotalMilliseconds;

  pText->Clear();
  FormatNode(pText, &m_oRoot, OzmString_c());
  pText->Add("################\n");
  for (int32_t i = 0; i < m_lcRegions.GetCount(); ++i) {
    const OzmProfileRegion_c *pRegion = m_lcRegions[i];
    const int64_t nAverage = pRegion->nCallCount > 0 ? pRegion->nTotalMilliseconds / pRegion->nCallCount
                                                     : pRegion->nTotalMilliseconds;
    pText->Add(pRegion->szSource);
    pText->Add(":");
    pText->Add(pRegion->nLine);
    pText->Add(":");
    pText->Add(pRegion->szLabel);
    pText->Add(": ");
    pText->Add(pRegion->nTotalMilliseconds);
    pText->Add(" ms, #");
    pText->Add(pRegion->nCallCount);
    pText->Add(", ");
    pText->Add(nAverage);
    pText->Add(" ms/#\n");
  }
}

void OzmProfiler::Print()
{
  OzmString_c cText;
  Format(&cText);
  fwrite(cText.GetNonNullBuffer(), 1, (size_t)cText.GetSize(), stdout);
  fflush(stdout);
}

void OzmProfiler::Reset()
{
  ResetNode(&m_oRoot, Now());
}

OzmProfiler *OzmProfiler_GetConsole()
{
  if (!g_pProfiler) g_pProfiler = new OzmProfiler();
  return g_pProfiler;
}

void OzmProfiler_Enter(OzmProfileRegion_c *pRegion)
{
  OzmProfiler_GetConsole()->Enter(pRegion);
}

void OzmProfiler_Leave()
{
  OzmProfiler_GetConsole()->Leave();
}

void OzmProfiler_Destroy()
{
  OzmProfiler *pProfiler = g_pProfiler;
  g_pProfiler = nullptr;
  delete pProfiler;
}

OzmProfilerClock_t OzmProfiler_SetClock(OzmProfilerClock_t pClock)
{
  const OzmProfilerClock_t pOld = g_pClock;
  g_pClock = pClock;
  return pOld;
}
