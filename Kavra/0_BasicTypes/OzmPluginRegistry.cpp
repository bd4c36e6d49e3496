#include "0_BasicTypes/OzmPluginRegistry.h"

#include <cstdio>
#include <cstring>

#include "0_BasicTypes/KavraHooks.h"
#include "1_AtomicTypes/OzmASCII.h"
#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmMem.h"
#include "2_Misc/OzmProcessing.h"

#define OZMPLUGINREGISTRY_SRC "0_BasicTypes\\OzmPluginRegistry"
#define OZM_LOCK_REGISTRY() OzmScopedLock oRegistryLock(m_oMutex, OZMPLUGINREGISTRY_SRC, __LINE__)

using Ozm::KavraLib::PluginFactory;

namespace {

const char *const c_szCUDAPlugin = "CUDA_PLUGIN";

const char *TextOrEmpty(const char *szText)
{
  return szText ? szText : "";
}

// The processing units hand the CUDA instance back through the factory that made it.
bool DestroyCUDAInstance(const char *szInternalName, OzmCUDAInterface *pInstance)
{
  PluginFactory *pFactory = OzmPluginRegistry_c::GetInstance().FindPluginFactory(szInternalName);
  if (!pFactory) return false;
  pFactory->DestroyPlugin(pInstance);
  return true;
}

// The factory's CreatePlugin answers the plug-in's OzmCUDAInterface object for the data-block factory of
// unit 0; the processing units keep it and report its devices, which decide the units' configuration.
void SetUpCUDA(PluginFactory *pFactory, const OzmPluginRegistryHooks_s &rHooks)
{
  void *pContext = KAVRA_HOOK(rHooks, pfnGetDataBlockFactory, OZMPLUGINREGISTRY_SRC)(0);
  void *pInstance = pFactory->CreatePlugin(pContext);
  if (pInstance) {
    OzmProcessing_c::SetPluginDestroyer(&DestroyCUDAInstance);
    OzmProcessing_c::InitCUDA(static_cast<OzmCUDAInterface *>(pInstance));
  } else {
    OzmLog_c::Message(4, "Kavra", "The CUDA plugin did not create its instance\n");
  }

  int64_t anMemory[OzmPluginCUDASelection_s::c_nUnits];
  int32_t anCores[OzmPluginCUDASelection_s::c_nUnits];
  for (int32_t i = 0; i < OzmPluginCUDASelection_s::c_nUnits; ++i) {
    anMemory[i] = OzmProcessing_c::GetCUDAMemory(i);
    anCores[i] = OzmProcessing_c::GetCUDACores(i);
  }
  OzmPluginCUDASelection_s oSelection;
  OzmPluginRegistry_SelectCUDADevices(pInstance && OzmProcessing_c::IsCUDAAvailable(), anMemory, anCores,
                                      oSelection);
  KAVRA_HOOK(rHooks, pfnApplyCUDASelection, OZMPLUGINREGISTRY_SRC)(oSelection);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------

OzmPluginRegistry_c &OzmPluginRegistry_c::GetInstance()
{
  static OzmPluginRegistry_c s_oRegistry;
  return s_oRegistry;
}

OzmPluginRegistry_c::OzmPluginRegistry_c() = default;

OzmPluginRegistry_c::~OzmPluginRegistry_c()
{
  OzmMem_FreeFn(m_ppFactories);
}

void OzmPluginRegistry_c::RegisterPluginFactory(PluginFactory *pFactory)
{
  if (!pFactory) return;
  char szMessage[256];
  char szFileName[c_nMaxFileName];
  OzmPluginRegistryHooks_s oHooks;
  const char *szError = nullptr;
  {
    OZM_LOCK_REGISTRY();
    // The first registration of an internal name wins: a second copy of a plug-in is ignored silently.
    if (pFactory->szInternalName) {
      for (int32_t i = 0; i < m_nCount; ++i)
        if (strcmp(m_ppFactories[i]->szInternalName, pFactory->szInternalName) == 0) return;
    }
    szError = OzmPluginRegistry_CheckHeader(pFactory, szMessage, sizeof szMessage);
    if (!szError) {
      if (m_nCount == m_nCapacity) {
        const int64_t nCapacity = OzmMem_GrowCapacity(m_nCapacity, m_nCount, 1);
        m_ppFactories = (PluginFactory **)OzmMem_ReAllocFn(m_ppFactories, sizeof(void *) * nCapacity);
        m_nCapacity = (int32_t)nCapacity;
      }
      m_ppFactories[m_nCount++] = pFactory;
    }
    memcpy(szFileName, m_szLoadingFileName, sizeof szFileName);
    oHooks = m_oHooks;
  }

  if (szError) {
    KAVRA_HOOK(oHooks, pfnReportLoadError, OZMPLUGINREGISTRY_SRC)(pFactory, szError);
    OzmLog_c::Message(4, "Kavra",
                      "Plugin load error\n\tPlugin Name: %s\n\tPlugin Internal Name: %s\n\tPlugin File Name: "
                      "%s\n\tErrorMessage: %s\n",
                      TextOrEmpty(pFactory->szDisplayName), TextOrEmpty(pFactory->szInternalName), szFileName,
                      szError);
    return;
  }

  OzmLog_c::Message(2, "Kavra", "Loaded plugin: %s\n", pFactory->szDisplayName);
  const auto pfnCreate = KAVRA_HOOK(oHooks, pfnCreatePluginObject, OZMPLUGINREGISTRY_SRC);
  pfnCreate(pFactory, OzmPluginRegistry_GetObjectID(pFactory), szFileName);
  if (strcmp(pFactory->szInternalName, c_szCUDAPlugin) == 0) SetUpCUDA(pFactory, oHooks);
}

void OzmPluginRegistry_c::UnregisterPluginFactory(PluginFactory *pFactory)
{
  if (!pFactory) return;
  OzmPluginRegistryHooks_s oHooks;
  {
    OZM_LOCK_REGISTRY();
    int32_t nIndex = 0;
    while (nIndex < m_nCount && m_ppFactories[nIndex] != pFactory)
      ++nIndex;
    // A factory that was never accepted (a refused header, or a second copy under a registered name) has
    // no object of its own: the object of its name belongs to the registered one.
    if (nIndex == m_nCount) return;
    memmove(m_ppFactories + nIndex, m_ppFactories + nIndex + 1, sizeof(void *) * (m_nCount - nIndex - 1));
    --m_nCount;
    oHooks = m_oHooks;
  }
  KAVRA_HOOK(oHooks, pfnDeletePluginObject, OZMPLUGINREGISTRY_SRC)(OzmPluginRegistry_GetObjectID(pFactory));
}

PluginFactory *OzmPluginRegistry_c::FindPluginFactory(const char *szInternalName)
{
  if (!szInternalName) return nullptr;
  OZM_LOCK_REGISTRY();
  for (int32_t i = 0; i < m_nCount; ++i)
    if (strcmp(m_ppFactories[i]->szInternalName, szInternalName) == 0) return m_ppFactories[i];
  return nullptr;
}

int32_t OzmPluginRegistry_c::GetPluginFactoryCount()
{
  OZM_LOCK_REGISTRY();
  return m_nCount;
}

PluginFactory *OzmPluginRegistry_c::GetPluginFactory(int32_t nIndex)
{
  OZM_LOCK_REGISTRY();
  return nIndex >= 0 && nIndex < m_nCount ? m_ppFactories[nIndex] : nullptr;
}

uint32_t OzmPluginRegistry_c::GetVersion()
{
  return Ozm::KavraLib::kPluginFactoryVersion;
}

void OzmPluginRegistry_c::SetLoadingFileName(const char *szFileName)
{
  OZM_LOCK_REGISTRY();
  snprintf(m_szLoadingFileName, sizeof m_szLoadingFileName, "%s", TextOrEmpty(szFileName));
}

void OzmPluginRegistry_c::GetLoadingFileName(char *szFileName, size_t nSize)
{
  if (!szFileName || !nSize) return;
  OZM_LOCK_REGISTRY();
  snprintf(szFileName, nSize, "%s", m_szLoadingFileName);
}

void OzmPluginRegistry_c::SetHooks(const OzmPluginRegistryHooks_s *pHooks)
{
  OZM_LOCK_REGISTRY();
  m_oHooks = pHooks ? *pHooks : OzmPluginRegistryHooks_s{};
}

void OzmPluginRegistry_c::GetHooks(OzmPluginRegistryHooks_s &rHooks)
{
  OZM_LOCK_REGISTRY();
  rHooks = m_oHooks;
}

bool OzmPluginRegistry_c::IsRegistered(PluginFactory *pFactory)
{
  OZM_LOCK_REGISTRY();
  for (int32_t i = 0; i < m_nCount; ++i)
    if (m_ppFactories[i] == pFactory) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------------------------

const char *OzmPluginRegistry_CheckHeader(const PluginFactory *pFactory, char *szMessage, size_t nSize)
{
  // Every text of the record is read later (lookups, objects, log), so a record without them is as
  // broken as one without the tag.
  if (pFactory->uTag != Ozm::KavraLib::kPluginFactoryTag || !pFactory->szKind || !pFactory->szInternalName ||
      !pFactory->szDisplayName || !pFactory->szDescription)
    return "Plugin factory header invalid";
  if (pFactory->uVersion == Ozm::KavraLib::kPluginFactoryVersion) return nullptr;
  const uint32_t uOurs = Ozm::KavraLib::kPluginFactoryVersion;
  snprintf(szMessage, nSize,
           "Plugin factory version mismatch: Plugin version is %x.%x and Kavra version is %x.%x",
           (unsigned)((int32_t)pFactory->uVersion >> 16), pFactory->uVersion & 0xFFFF,
           (unsigned)((int32_t)uOurs >> 16), uOurs & 0xFFFF);
  return szMessage;
}

void OzmPluginRegistry_SelectCUDADevices(bool isCUDAAvailable, const int64_t *pnMemory,
                                         const int32_t *pnCores, OzmPluginCUDASelection_s &rSelection)
{
  rSelection = OzmPluginCUDASelection_s{};
  if (!isCUDAAvailable) {
    for (int32_t i = 0; i < 3; ++i)
      rSelection.aisEnableProcessingThread[i] = true;
    OzmLog_c::Message(2, "Kavra", "CUDA is not supported.\n");
    return;
  }
  rSelection.isDeviceInfoSet = true;
  uint64_t uLargestMemory = 0;
  int32_t nLargestCores = 0;
  for (int32_t i = 0; i < OzmPluginCUDASelection_s::c_nUnits; ++i) {
    rSelection.anPhysicalCUDAMemory[i] = (int32_t)(pnMemory[i] >> 20);
    rSelection.anCUDACores[i] = pnCores[i];
    if ((uint64_t)pnMemory[i] > uLargestMemory) uLargestMemory = (uint64_t)pnMemory[i];
    if (pnCores[i] > nLargestCores) nLargestCores = pnCores[i];
  }
  uint64_t uMemoryThreshold = uLargestMemory * 6 / 10;
  if (uMemoryThreshold > 0x76C00000ULL) uMemoryThreshold = 0x76C00000ULL;
  const int32_t nCoreThreshold = (int32_t)((int64_t)nLargestCores * 6 / 10);
  for (int32_t i = 0; i < OzmPluginCUDASelection_s::c_nUnits; ++i) {
    if ((uint64_t)pnMemory[i] < uMemoryThreshold || pnCores[i] < nCoreThreshold) continue;
    rSelection.aisEnableProcessingThread[i] = true;
    if (pnCores[i] >= 400) {
      rSelection.aisEnableGPUWaveletCompression[i] = true;
      OzmLog_c::Message(2, "Kavra", "CUDA device %d: will use Wavelet compression/decompression\n", i);
    }
  }
}

int64_t OzmPluginRegistry_GetObjectID(const PluginFactory *pFactory)
{
  return (int64_t)OzmASCII_Hash64(pFactory->szInternalName);
}
