#include "2_Misc/OzmModuleManager.h"

#include <cstring>

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmMem.h"
#include "2_OzmVFS/OzmVFSMessageThread.h"

#define OZMMODULEMANAGER_SRC "2_Misc\\OzmModuleManager"

namespace {

// Never destroyed: records are static objects of other files whose destructors may run after this
// file's, and they still leave the manager's lists.
union GlobalManager_u
{
  constexpr GlobalManager_u() : oManager() {}
  ~GlobalManager_u() {}
  OzmModuleManager_c oManager;
};
constinit GlobalManager_u g_uGlobal;

// The modules still to be ordered; freed on every way out, the fatal ones included.
struct PendingList_s
{
  explicit PendingList_s(int32_t nCapacity)
      : ppModules((OzmStaticModuleInfo_c **)OzmMem_MallocFn(sizeof(void *) * (nCapacity ? nCapacity : 1)))
  {}
  ~PendingList_s() { OzmMem_FreeFn(ppModules); }
  PendingList_s(const PendingList_s &) = delete;
  PendingList_s &operator=(const PendingList_s &) = delete;

  bool Contains(const char *szName) const
  {
    for (int32_t i = 0; i < nCount; ++i)
      if (strcmp(ppModules[i]->szName, szName) == 0) return true;
    return false;
  }
  void RemoveAt(int32_t nIndex)
  {
    memmove(ppModules + nIndex, ppModules + nIndex + 1, sizeof(void *) * (nCount - nIndex - 1));
    --nCount;
  }

  OzmStaticModuleInfo_c **ppModules;
  int32_t nCount = 0;
};

} // namespace

// OzmStaticModuleInfo_c ----------------------------------------------------------------------------------

OzmStaticModuleInfo_c::OzmStaticModuleInfo_c(const char *szNameArg) : szName(szNameArg)
{
  OzmModuleManager_c::GetGlobal().RegisterModule(this);
}

OzmStaticModuleInfo_c::OzmStaticModuleInfo_c(const char *szNameArg, OzmModuleManager_c &rManager)
    : szName(szNameArg)
{
  rManager.RegisterModule(this);
}

OzmStaticModuleInfo_c::~OzmStaticModuleInfo_c()
{
  if (isInitialized) {
    OzmLog_c::Message(4, szName, "Module %s was not deinitialized before it was unloaded.\n", szName);
    if (!OzmVFS_IsShuttingDown()) {
      OzmLog_c::Message(4, szName, "OzmLib not shut down.\n");
      OzmVFS_SetShuttingDown();
    }
  }
  // A record that goes away must not stay reachable from the lists.
  if (pManager) pManager->Forget(this);
}

int32_t OzmStaticModuleInfo_c::GetDependencyCount()
{
  return 0;
}

const char *OzmStaticModuleInfo_c::GetDependencyName(int32_t nIndex)
{
  return nullptr;
}

void OzmStaticModuleInfo_c::Init(uint32_t uFlags, const char *szArg1, const char *szArg2)
{
  isInitialized = true;
}

void OzmStaticModuleInfo_c::DeInit()
{
  isInitialized = false;
}

bool OzmStaticModuleInfo_c::IsInitialized()
{
  return isInitialized;
}

// OzmModuleManager_c -------------------------------------------------------------------------------------

OzmModuleManager_c::~OzmModuleManager_c()
{
  for (OzmStaticModuleInfo_c *p = m_pFirst; p; p = p->pNext)
    p->pManager = nullptr;
  OzmMem_FreeFn(m_ppOrdered);
}

OzmModuleManager_c &OzmModuleManager_c::GetGlobal()
{
  return g_uGlobal.oManager;
}

void OzmModuleManager_c::RegisterModule(OzmStaticModuleInfo_c *pModule)
{
  OZM_ASSERT(pModule && pModule->szName, OZMMODULEMANAGER_SRC);
  for (OzmStaticModuleInfo_c *p = m_pFirst; p; p = p->pNext)
    if (p == pModule) OZM_ERROR(OZMMODULEMANAGER_SRC, "You cannot register the same module twice!");
  pModule->pNext = m_pFirst;
  pModule->pManager = this;
  m_pFirst = pModule;
  OzmLog_c::Message(2, pModule->szName, "Module %s registered\n", pModule->szName);
}

void OzmModuleManager_c::InitModules(uint32_t uFlags, const char *szArg1, const char *szArg2)
{
  int32_t nRegistered = 0;
  for (OzmStaticModuleInfo_c *p = m_pFirst; p; p = p->pNext)
    ++nRegistered;
  PendingList_s oPending(nRegistered);
  for (OzmStaticModuleInfo_c *p = m_pFirst; p; p = p->pNext)
    oPending.ppModules[oPending.nCount++] = p;

  // Built afresh, so that a second start-up does not order (and initialise) every module twice.
  m_nOrderedCount = 0;
  auto IsOrdered = [this](const char *szName) {
    for (int32_t i = 0; i < m_nOrderedCount; ++i)
      if (strcmp(m_ppOrdered[i]->szName, szName) == 0) return true;
    return false;
  };
  auto IsReady = [&](OzmStaticModuleInfo_c *pModule) {
    const int32_t nDependencies = pModule->GetDependencyCount();
    for (int32_t i = 0; i < nDependencies; ++i) {
      const char *szDependency = pModule->GetDependencyName(i);
      if (!szDependency) szDependency = "";
      if (IsOrdered(szDependency)) continue;
      const bool isOptional = szDependency[0] == '*';
      const char *szBare = isOptional ? szDependency + 1 : szDependency;
      if (oPending.Contains(szBare)) return false;
      if (!isOptional)
        OZM_ERROR(OZMMODULEMANAGER_SRC, "Module '%s' is dependent upon nonexistent module '%s'.",
                  pModule->szName, szDependency);
    }
    return true;
  };

  while (oPending.nCount > 0) {
    int32_t nReady = -1;
    for (int32_t i = 0; i < oPending.nCount && nReady < 0; ++i)
      if (IsReady(oPending.ppModules[i])) nReady = i;
    if (nReady < 0) OZM_ERROR(OZMMODULEMANAGER_SRC, "Unresolved dependencies in module list.");
    AppendOrdered(oPending.ppModules[nReady]);
    oPending.RemoveAt(nReady);
  }

  for (int32_t i = 0; i < m_nOrderedCount; ++i)
    m_ppOrdered[i]->Init(uFlags, szArg1, szArg2);
}

void OzmModuleManager_c::DeInitModules()
{
  for (int32_t i = m_nOrderedCount - 1; i >= 0; --i)
    m_ppOrdered[i]->DeInit();
}

void OzmModuleManager_c::Forget(OzmStaticModuleInfo_c *pModule)
{
  for (OzmStaticModuleInfo_c **pp = &m_pFirst; *pp; pp = &(*pp)->pNext) {
    if (*pp == pModule) {
      *pp = pModule->pNext;
      break;
    }
  }
  pModule->pNext = nullptr;
  pModule->pManager = nullptr;
  for (int32_t i = 0; i < m_nOrderedCount; ++i) {
    if (m_ppOrdered[i] == pModule) {
      memmove(m_ppOrdered + i, m_ppOrdered + i + 1, sizeof(void *) * (m_nOrderedCount - i - 1));
      --m_nOrderedCount;
      break;
    }
  }
}

OzmStaticModuleInfo_c *OzmModuleManager_c::GetOrderedModule(int32_t nIndex) const
{
  return nIndex >= 0 && nIndex < m_nOrderedCount ? m_ppOrdered[nIndex] : nullptr;
}

void OzmModuleManager_c::AppendOrdered(OzmStaticModuleInfo_c *pModule)
{
  if (m_nOrderedCount == m_nOrderedCapacity) {
    const int64_t nCapacity = OzmMem_GrowCapacity(m_nOrderedCapacity, m_nOrderedCount, 1);
    m_ppOrdered = (OzmStaticModuleInfo_c **)OzmMem_ReAllocFn(m_ppOrdered, sizeof(void *) * nCapacity);
    m_nOrderedCapacity = (int32_t)nCapacity;
  }
  m_ppOrdered[m_nOrderedCount++] = pModule;
}

// Entry functions ----------------------------------------------------------------------------------------

void OzmModuleManager_RegisterModule(OzmStaticModuleInfo_c *pModule)
{
  OzmModuleManager_c::GetGlobal().RegisterModule(pModule);
}

void OzmModuleManager_InitModules(uint32_t uFlags, const char *szArg1, const char *szArg2)
{
  OzmModuleManager_c::GetGlobal().InitModules(uFlags, szArg1, szArg2);
}

void OzmModuleManager_DeInitModules()
{
  OzmModuleManager_c::GetGlobal().DeInitModules();
}
