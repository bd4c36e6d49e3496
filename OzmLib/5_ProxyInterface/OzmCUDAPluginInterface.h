#pragma once
// The interface object of the optional CUDA plug-in ("CUDA_PLUGIN"). The plug-in's factory creates it and
// destroys it; the engine holds it only while the plug-in is loaded and reaches every device, stream and
// event through it. Handles are opaque to the engine. The table of operations is a binary contract with
// the plug-in: append, never insert or reorder.

#include <cstddef>
#include <cstdint>

typedef struct OzmCUDAEventHandle_s *OzmCUDAEvent_t;   // null: no event
typedef struct OzmCUDAStreamHandle_s *OzmCUDAStream_t; // null: the device's default stream

// What the plug-in reports when a CUDA call fails. The texts stay valid only during the callback.
struct OzmCUDAError_s
{
  const char *szFile;
  int32_t nLine;
  int32_t nErrorCode;
  const char *szFunction; // the failing call
  const char *szMessage;
};

typedef void (*OzmCUDAErrorCallback_t)(const OzmCUDAError_s &rError);
// Runs once the work queued on the stream before it has finished; nErrorCode is the stream's error code.
typedef void (*OzmCUDAStreamCallback_t)(OzmCUDAStream_t pStream, int32_t nErrorCode, void *pUserData);

class OzmCUDAInterface
{
public:
  static constexpr int c_nMaxDevices = 8;
  static constexpr uint32_t c_uEventFlagsDisableTiming = 2;

  virtual void SetErrorCallback(OzmCUDAErrorCallback_t pCallback) = 0;
  virtual void ReleaseUnit(int32_t nUnit) = 0; // drops what the plug-in holds for a processing unit
  // Fills up to eight entries per array for the devices of compute capability 2.0 or higher and returns
  // their count; devices below it are only counted.
  virtual int32_t GetDevices(int32_t *pDeviceNumbers, int64_t *pTotalMemory, int32_t *pTextureAlignment,
                             int32_t *pCoreCounts, int32_t *pReserved, int32_t &nUnsupportedCount) = 0;
  virtual bool InitDevice(int32_t nDevice, bool isExternalContext) = 0;
  // The devices that drive the current OpenGL context.
  virtual void GetGLDevices(int32_t &nCount, int32_t *pDevices, int32_t nCapacity) = 0;
  virtual void GetDriverVersion(int32_t &nVersion) = 0;
  virtual void GetRuntimeVersion(int32_t &nVersion) = 0;
  virtual void SetDevice(int32_t nDevice) = 0; // of the calling thread
  virtual void GetDevice(int32_t &nDevice) = 0;
  virtual void ResetDevice() = 0;         // tears down the calling thread's device context
  virtual void *Malloc(size_t nSize) = 0; // device memory of the current device; null on failure
  virtual void Free(void *pDevice) = 0;
  virtual bool CanAccessPeer(int32_t nDevice, int32_t nPeer) = 0;
  virtual void EnablePeerAccess(int32_t nPeer) = 0; // from the current device
  virtual void CreateEvent(OzmCUDAEvent_t &pEvent, uint32_t uFlags) = 0;
  virtual void DestroyEvent(OzmCUDAEvent_t pEvent) = 0;
  virtual bool QueryEvent(OzmCUDAEvent_t pEvent) = 0; // true when the recorded work has finished
  virtual void RecordEvent(OzmCUDAEvent_t pEvent, OzmCUDAStream_t pStream) = 0;
  // Later work on the stream waits for the event; the calling thread does not.
  virtual void StreamWaitEvent(OzmCUDAStream_t pStream, OzmCUDAEvent_t pEvent, uint32_t uFlags) = 0;
  virtual bool IsErrorCheckAvailable() = 0; // stream callbacks can be registered
  virtual void AddStreamCallback(OzmCUDAStream_t pStream, OzmCUDAStreamCallback_t pCallback, void *pUserData,
                                 uint32_t uFlags) = 0;
  virtual void FlushBeforeFree() = 0; // before device memory is freed outside the buffer recycling
  virtual OzmCUDAStream_t GetStream(int32_t nUnit, int32_t nStreamIndex) = 0;
  virtual int32_t GetStreamIndex(int32_t nUnit, OzmCUDAStream_t pStream) = 0;

protected:
  ~OzmCUDAInterface() = default; // the plug-in's factory destroys the object
};
