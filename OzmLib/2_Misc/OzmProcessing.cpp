#include "2_Misc/OzmProcessing.h"

#include <atomic>
#include <cstring>

#include "2_Misc/OzmBulkDataManager.h"
#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmLog.h"
#include "2_Misc/OzmMem.h"
#include "2_OzmVFS/OzmMutex.h"

#define OZMPROCESSING_SRC "2_Misc\\OzmProcessing"

namespace {

constexpr int32_t c_nMaxDevices = OzmCUDAInterface::c_nMaxDevices;
constexpr uint32_t c_uBoundFlag = 0x8000;

// Written by InitCUDA before the cache threads run, read without locks afterwards.
struct CUDAState_s
{
  OzmCUDAInterface *pInterface = nullptr;
  bool isSupported = false;
  int32_t nUnitCount = 0;
  int32_t aDevice[c_nMaxDevices] = {};
  int64_t aMemory[c_nMaxDevices] = {};
  int32_t aCores[c_nMaxDevices] = {};
  int32_t nTextureAlignment = 0;
  int32_t aStreamCounter[c_nMaxDevices] = {}; // by device number; under the stream mutex
};

CUDAState_s g_oCUDA;
OzmProcessingPluginDestroyer_t g_pPluginDestroyer = nullptr;

// Configuration switches, changed at any time by the memory-management configuration.
std::atomic<bool> g_isCUDADisabled{false};
std::atomic<bool> g_isRegisterErrorChecks{true};
std::atomic<int32_t> g_nStreamsPerDevice{OzmProcessing_c::c_nMaxStreamsPerDevice};

OzmBulkDataManager_c *g_apBulkDataManagers[OzmProcessing_c::c_nUnitCount + 1] = {};

// "OzmProcessing_cProcessingUnitTLS": 0 in a new thread; the unit XOR 0x8000 once the thread is bound.
thread_local uint32_t g_uProcessingUnitTLS = 0;

// Live until the process ends: buffers may still be handed back while static objects are torn down.
OzmCUDABufferRecycler_c *Recyclers()
{
  static OzmCUDABufferRecycler_c *s_pRecyclers = new OzmCUDABufferRecycler_c[OzmProcessing_c::c_nUnitCount];
  return s_pRecyclers;
}

// Built at load, as every unit may need its recycler from its first allocation on.
[[maybe_unused]] OzmCUDABufferRecycler_c *const g_pRecyclersAtLoad = Recyclers();

bool IsExternalCUDAContext()
{
  char szValue[256];
  szValue[0] = 1; // a value too long for the buffer leaves it untouched, and is not empty either
  OzmEnv_GetVariable("KAVRA3_EXTERNAL_CUDA_CONTEXT", szValue, sizeof szValue);
  return szValue[0] != 0;
}

bool OwnsDevice(int32_t nUnit)
{
  return nUnit >= 0 && nUnit < g_oCUDA.nUnitCount;
}

void ErrorCallback(const OzmCUDAError_s &rError)
{
  OzmLog_c::Message(
      4, "OzmProcessing",
      "CUDA Error when calling %s (%s:%d), returned CUDA Error Code: %d, CUDA Error Message: %s\n",
      rError.szFunction ? rError.szFunction : "", rError.szFile ? rError.szFile : "", rError.nLine,
      rError.nErrorCode, rError.szMessage ? rError.szMessage : "");
}

struct StreamCheck_s
{
  char *szVolumeName;
  char *szPluginName;
  char *szFile;
  int32_t nLine;
};

char *CopyText(const char *szText)
{
  if (!szText) szText = "";
  const size_t nLength = strlen(szText);
  char *szCopy = (char *)OzmMem_MallocFn(nLength + 1);
  memcpy(szCopy, szText, nLength + 1);
  return szCopy;
}

void StreamCheck(OzmCUDAStream_t, int32_t nErrorCode, void *pUserData)
{
  StreamCheck_s *pCheck = (StreamCheck_s *)pUserData;
  if (nErrorCode)
    OzmLog_c::Message(4, "OzmProcessing",
                      "CUDA launch from QBX %s, Plugin: %s, returned CUDA Error Code: %d.\n",
                      pCheck->szVolumeName, pCheck->szPluginName, nErrorCode);
  OzmMem_FreeFn(pCheck->szVolumeName);
  OzmMem_FreeFn(pCheck->szPluginName);
  OzmMem_FreeFn(pCheck->szFile);
  OzmMem_FreeFn(pCheck);
}

// The recycler of the calling thread's unit for handing memory back; such calls are valid only on a thread
// whose unit owns a device (disabling CUDA later does not orphan what was allocated before).
OzmCUDABufferRecycler_c &ReleasingRecycler(const char *szWhat)
{
  const int32_t nUnit = OzmProcessing_c::GetCurrentProcessingUnit();
  if (nUnit >= OzmProcessing_c::c_nUnitCount || !OwnsDevice(nUnit))
    OZM_ERROR(OZMPROCESSING_SRC, "Trying to %s in a thread where no CUDA device is set", szWhat);
  return Recyclers()[nUnit];
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Life cycle

void OzmProcessing_c::Init()
{
  GetStreamMutex();
  g_nStreamsPerDevice = c_nMaxStreamsPerDevice;
  for (OzmBulkDataManager_c *&rpManager : g_apBulkDataManagers)
    if (!rpManager) rpManager = new OzmBulkDataManager_c;
}

void OzmProcessing_c::DeInit()
{
  for (OzmBulkDataManager_c *&rpManager : g_apBulkDataManagers) {
    delete rpManager;
    rpManager = nullptr;
  }
}

void OzmProcessing_c::InitCUDA(OzmCUDAInterface *pInterface)
{
  OZM_ASSERT(pInterface, OZMPROCESSING_SRC);
  CUDAState_s &r = g_oCUDA;
  r.pInterface = pInterface;

  int32_t aNumbers[c_nMaxDevices] = {}, aAlignment[c_nMaxDevices] = {}, aCores[c_nMaxDevices] = {};
  int32_t aReserved[c_nMaxDevices] = {};
  int64_t aMemory[c_nMaxDevices] = {};
  int32_t nUnsupported = 0, nDriverVersion = 0, nRuntimeVersion = 0;
  int32_t nSupported = pInterface->GetDevices(aNumbers, aMemory, aAlignment, aCores, aReserved, nUnsupported);
  pInterface->GetDriverVersion(nDriverVersion);
  pInterface->GetRuntimeVersion(nRuntimeVersion);
  if (nSupported < 0) nSupported = 0;
  if (nSupported > c_nMaxDevices) nSupported = c_nMaxDevices; // the arrays hold eight

  if (nSupported > 0) {
    OzmLog_c::Message(2, "OzmLib", "CUDA is supported. Driver version: %d, runtime version: %d \n",
                      nDriverVersion, nRuntimeVersion);
    OzmLog_c::Message(2, "OzmLib", "Found %d supported devices:\n", nSupported);
    for (int32_t i = 0; i < nSupported; ++i)
      OzmLog_c::Message(2, "OzmLib", "CUDA device %d: %d MB total global memory, %d texture alignment\n", i,
                        (int32_t)(aMemory[i] >> 20), aAlignment[i]);
  }
  if (nUnsupported > 0)
    OzmLog_c::Message(2, "OzmLib",
                      "Found %d unsupported CUDA devices with compute capability less than 2.0\n",
                      nUnsupported);

  pInterface->SetErrorCallback(&ErrorCallback);
  for (int32_t &rCounter : r.aStreamCounter)
    rCounter = -1;
  const bool isExternalContext = IsExternalCUDAContext();

  r.nUnitCount = 0;
  for (int32_t i = 0; i < nSupported; ++i) {
    const int32_t nDevice = aNumbers[i];
    // Stream counters are kept by device number, so only numbers 0 to 7 can serve a unit.
    if (nDevice >= 0 && nDevice < c_nMaxDevices && pInterface->InitDevice(nDevice, isExternalContext)) {
      r.aDevice[r.nUnitCount] = nDevice;
      r.aMemory[r.nUnitCount] = aMemory[i];
      r.aCores[r.nUnitCount] = aCores[i];
      ++r.nUnitCount;
      r.aStreamCounter[nDevice] = 0;
    } else {
      OzmLog_c::Message(4, "Kavra", "Failed to initialize CUDA device %d\n", nDevice);
    }
  }
  r.isSupported = nSupported > 0;
  r.nTextureAlignment = nSupported > 0 ? aAlignment[0] : 0;
}

void OzmProcessing_c::ReleaseCUDAPlugin()
{
  if (!g_oCUDA.pInterface) return;
  if (!g_pPluginDestroyer || !g_pPluginDestroyer("CUDA_PLUGIN", g_oCUDA.pInterface))
    OZM_ERROR(OZMPROCESSING_SRC, "Should have found plugin, since it was loaded");
  g_oCUDA.pInterface = nullptr;
}

void OzmProcessing_c::SetPluginDestroyer(OzmProcessingPluginDestroyer_t pDestroyer)
{
  g_pPluginDestroyer = pDestroyer;
}

OzmCUDAInterface *OzmProcessing_c::GetCUDAInterface()
{
  return g_oCUDA.pInterface;
}

// ---------------------------------------------------------------------------------------------------------------
// Settings and the unit-to-device table

bool OzmProcessing_c::IsCUDAAvailable()
{
  return g_oCUDA.isSupported && !g_isCUDADisabled.load(std::memory_order_relaxed);
}

void OzmProcessing_c::SetCUDADisabled(bool isDisabled)
{
  g_isCUDADisabled.store(isDisabled, std::memory_order_relaxed);
}

void OzmProcessing_c::SetRegisterErrorChecks(bool isRegister)
{
  g_isRegisterErrorChecks.store(isRegister, std::memory_order_relaxed);
}

void OzmProcessing_c::SetStreamsPerDevice(int32_t nStreams)
{
  if (nStreams > c_nMaxStreamsPerDevice) nStreams = c_nMaxStreamsPerDevice;
  if (nStreams < 1) nStreams = 1; // the rotation divides by it
  g_nStreamsPerDevice.store(nStreams, std::memory_order_relaxed);
}

bool OzmProcessing_c::IsCUDADisabled()
{
  return g_isCUDADisabled.load(std::memory_order_relaxed);
}

int32_t OzmProcessing_c::GetStreamsPerDevice()
{
  return g_nStreamsPerDevice.load(std::memory_order_relaxed);
}

int32_t OzmProcessing_c::GetCUDAUnitCount()
{
  return g_oCUDA.nUnitCount;
}

int32_t OzmProcessing_c::GetCUDADeviceIndex(int32_t nUnit)
{
  if (IsCUDADisabled() || !OwnsDevice(nUnit)) return -1;
  return g_oCUDA.aDevice[nUnit];
}

// Ignores the switch and the unit count; only units outside the table answer -1.
int32_t OzmProcessing_c::GetCUDADeviceIndexUnchecked(int32_t nUnit)
{
  return nUnit >= 0 && nUnit < c_nMaxDevices ? g_oCUDA.aDevice[nUnit] : -1;
}

int64_t OzmProcessing_c::GetCUDAMemory(int32_t nUnit)
{
  if (IsCUDADisabled() || !OwnsDevice(nUnit)) return 0;
  return g_oCUDA.aMemory[nUnit];
}

int32_t OzmProcessing_c::GetCUDACores(int32_t nUnit)
{
  if (IsCUDADisabled() || !OwnsDevice(nUnit)) return 0;
  return g_oCUDA.aCores[nUnit];
}

int32_t OzmProcessing_c::GetCUDATextureAlignment()
{
  return g_oCUDA.nTextureAlignment;
}

OzmBulkDataManager_c *OzmProcessing_c::GetBulkDataManager(int32_t nUnit)
{
  OZM_ASSERT(nUnit >= 0 && nUnit <= c_nMainUnit, OZMPROCESSING_SRC);
  return g_apBulkDataManagers[nUnit];
}

// ---------------------------------------------------------------------------------------------------------------
// Units and threads

void OzmProcessing_c::BindThreadToUnit(int32_t nUnit)
{
  OZM_ASSERT(nUnit >= 0 && nUnit <= c_nMainUnit, OZMPROCESSING_SRC);
  g_uProcessingUnitTLS = (uint32_t)nUnit ^ c_uBoundFlag;
  // Also while CUDA is disabled: the switch may be turned back on.
  if (OwnsDevice(nUnit) && g_oCUDA.pInterface) g_oCUDA.pInterface->SetDevice(g_oCUDA.aDevice[nUnit]);
}

int32_t OzmProcessing_c::GetCurrentProcessingUnit()
{
  const uint32_t uValue = g_uProcessingUnitTLS;
  return uValue & c_uBoundFlag ? (int32_t)(uValue ^ c_uBoundFlag) : c_nMainUnit;
}

int32_t OzmProcessing_c::GetCurrentCUDADevice()
{
  return GetCUDADeviceIndex(GetCurrentProcessingUnit());
}

void OzmProcessing_c::ReleaseUnit(int32_t nUnit, bool isStopRecycling)
{
  OZM_ASSERT(nUnit >= 0 && nUnit <= c_nMainUnit, OZMPROCESSING_SRC);
  if (OzmBulkDataManager_c *pManager = g_apBulkDataManagers[nUnit]) {
    OzmScopedLock oLock(pManager->oMutex, OZMPROCESSING_SRC, __LINE__);
    for (int32_t eState = 0; eState <= 4; ++eState)
      pManager->LimitSize(eState, 0, 0);
  }
  if (g_oCUDA.pInterface) g_oCUDA.pInterface->ReleaseUnit(nUnit);
  if (nUnit < c_nUnitCount) Recyclers()[nUnit].Flush(isStopRecycling);
  if (!IsCUDADisabled() && OwnsDevice(nUnit) && g_oCUDA.pInterface && !IsExternalCUDAContext())
    g_oCUDA.pInterface->ResetDevice();
}

// ---------------------------------------------------------------------------------------------------------------
// Streams, OpenGL devices, peer access, error checks

OzmMutex &OzmProcessing_c::GetStreamMutex()
{
  static OzmMutex *s_pMutex = new OzmMutex("GetCUDAStreamMutex"); // never destroyed
  return *s_pMutex;
}

int32_t OzmProcessing_c::NextCUDAStreamIndex(int32_t nUnit)
{
  const int32_t nDevice = GetCUDADeviceIndex(nUnit);
  if (nDevice < 0) return -1;
  OzmScopedLock oLock(GetStreamMutex(), OZMPROCESSING_SRC, __LINE__);
  int32_t &rCounter = g_oCUDA.aStreamCounter[nDevice];
  rCounter = (rCounter + 1) % GetStreamsPerDevice();
  return rCounter;
}

OzmCUDAStream_t OzmProcessing_c::GetNextCUDAStream(int32_t nUnit)
{
  const int32_t nIndex = NextCUDAStreamIndex(nUnit);
  if (nIndex < 0 || !g_oCUDA.pInterface) return nullptr;
  return g_oCUDA.pInterface->GetStream(nUnit, nIndex);
}

int32_t OzmProcessing_c::GetCUDAStreamIndex(OzmCUDAStream_t pStream, int32_t nUnit)
{
  if (!pStream || !g_oCUDA.pInterface) return -1;
  return g_oCUDA.pInterface->GetStreamIndex(nUnit, pStream);
}

int32_t OzmProcessing_c::FindGLDevice()
{
  OzmCUDAInterface *pCUDA = g_oCUDA.pInterface;
  if (!pCUDA) return -1;
  int32_t aGLDevices[c_nMaxDevices] = {};
  int32_t nGLCount = 0;
  pCUDA->GetGLDevices(nGLCount, aGLDevices, c_nMaxDevices);
  if (nGLCount > c_nMaxDevices) nGLCount = c_nMaxDevices;
  for (int32_t nUnit = 0; nUnit < c_nUnitCount; ++nUnit) {
    const int32_t nDevice = GetCUDADeviceIndex(nUnit);
    if (nDevice < 0) continue;
    for (int32_t i = 0; i < nGLCount; ++i)
      if (aGLDevices[i] == nDevice) return nDevice;
  }
  return -1;
}

void OzmProcessing_c::EnablePeerAccessTo(int32_t nDevice)
{
  OzmCUDAInterface *pCUDA = g_oCUDA.pInterface;
  if (!pCUDA) return;
  int32_t nCurrent = -1;
  pCUDA->GetDevice(nCurrent);
  for (int32_t nUnit = 0; nUnit < g_oCUDA.nUnitCount; ++nUnit) {
    const int32_t nPeer = g_oCUDA.aDevice[nUnit];
    if (nPeer != nDevice && pCUDA->CanAccessPeer(nPeer, nDevice)) {
      pCUDA->SetDevice(nPeer);
      pCUDA->EnablePeerAccess(nDevice);
    }
  }
  pCUDA->SetDevice(nCurrent);
}

void OzmProcessing_c::RegisterStreamErrorChecks(const OzmCUDAStream_t *pStreams, int32_t nStreamCount,
                                                const char *szVolumeName, const char *szPluginName,
                                                const char *szFile, int32_t nLine)
{
  OzmCUDAInterface *pCUDA = g_oCUDA.pInterface;
  if (!g_isRegisterErrorChecks.load(std::memory_order_relaxed) || !pCUDA || !pCUDA->IsErrorCheckAvailable())
    return;
  const int32_t nChecks = nStreamCount > 0 ? nStreamCount : 1;
  for (int32_t i = 0; i < nChecks; ++i) {
    StreamCheck_s *pCheck = (StreamCheck_s *)OzmMem_MallocFn(sizeof(StreamCheck_s));
    pCheck->szVolumeName = CopyText(szVolumeName);
    pCheck->szPluginName = CopyText(szPluginName);
    pCheck->szFile = CopyText(szFile);
    pCheck->nLine = nLine;
    pCUDA->AddStreamCallback(nStreamCount > 0 ? pStreams[i] : nullptr, &StreamCheck, pCheck, 0);
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Device buffers of the calling thread's unit

OzmCUDABufferRecycler_c *OzmProcessing_c::GetCUDABufferRecycler(int32_t nUnit)
{
  return nUnit >= 0 && nUnit < c_nUnitCount ? &Recyclers()[nUnit] : nullptr;
}

OzmCUDABuffer OzmProcessing_c::AllocateCUDABuffer(int64_t nSize)
{
  const int32_t nUnit = GetCurrentProcessingUnit();
  if (GetCUDADeviceIndex(nUnit) < 0 || nUnit >= c_nUnitCount)
    OZM_ERROR(OZMPROCESSING_SRC, "Trying to allocate a CUDA buffer in a thread where no CUDA device is set");
  return Recyclers()[nUnit].Allocate(nSize);
}

void OzmProcessing_c::ReleaseCUDABuffer(const OzmCUDABuffer &rBuffer)
{
  if (rBuffer.IsEmpty()) return;
  ReleasingRecycler("release a CUDA buffer").Release(rBuffer);
}

void OzmProcessing_c::FreeCUDAMemory(void *pDevice)
{
  if (!pDevice) return;
  OzmCUDABufferRecycler_c &rRecycler = ReleasingRecycler("free CUDA memory");
  if (g_oCUDA.pInterface) g_oCUDA.pInterface->FlushBeforeFree();
  rRecycler.GetSlabAllocator().Free(pDevice);
}

void OzmProcessing_c::FlushCurrentUnit(bool isStop)
{
  const int32_t nUnit = GetCurrentProcessingUnit();
  if (GetCUDADeviceIndex(nUnit) >= 0 && nUnit < c_nUnitCount) Recyclers()[nUnit].Flush(isStop);
}
