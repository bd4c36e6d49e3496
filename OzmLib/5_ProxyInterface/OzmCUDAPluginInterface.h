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

  // Copies between host and device memory of the current device. The asynchronous ones have finished once
  // the stream is synchronised.
  virtual void MemcpyHostToDeviceAsync(void *pDevice, const void *pHost, size_t nSize,
                                       OzmCUDAStream_t pStream) = 0;
  virtual void MemcpyDeviceToHostAsync(void *pHost, const void *pDevice, size_t nSize,
                                       OzmCUDAStream_t pStream) = 0;
  virtual void MemcpyDeviceToHost(void *pHost, const void *pDevice, size_t nSize) = 0;
  virtual void StreamSynchronize(OzmCUDAStream_t pStream) = 0; // returns when the stream's work is done

  // Data block kernels, queued on the stream. Pitches, strides and offsets count elements.
  // Fills the margin of an x-fastest block (allocated sizes beyond the sizes) with copies of its edge
  // elements: rows first, then the rows beyond size y, then the slices beyond size z.
  virtual void DataBlockExtendEdges(void *pDevice, int32_t nElementSize, int32_t nSizeX, int32_t nSizeY,
                                    int32_t nSizeZ, int32_t nAllocatedX, int32_t nAllocatedY,
                                    int32_t nAllocatedZ, OzmCUDAStream_t pStream) = 0;
  // Element (a, b, c, d) of the box: destination + sum of index x destination stride, likewise the source.
  virtual void DataBlockCopyBox(void *pDestination, const void *pSource, int32_t nElementSize,
                                const int32_t anDestinationStrides[4], const int32_t anSourceStrides[4],
                                const int32_t anCounts[4], OzmCUDAStream_t pStream) = 0;
  // Fills a box outside the valid extent of a one-component block (modes: 0 zero, 1 clamp, 2 mirror);
  // pDevice is the box's first element, anStart its coordinates, anValidSize the valid extent from 0.
  virtual void DataBlockFillBorder(void *pDevice, int32_t nElementSize, int32_t eMode,
                                   const int32_t anPitch[4], const int32_t anStart[4],
                                   const int32_t anCount[4], const int32_t anValidSize[4],
                                   OzmCUDAStream_t pStream) = 0;
  // Converts nCount contiguous samples between data block formats over the value range (minimum, maximum),
  // as the engine's CPU conversion does.
  virtual void DataBlockConvert(void *pDestination, const void *pSource, int32_t eDestinationFormat,
                                int32_t eSourceFormat, const float *pValueRange, bool isUseNoValue,
                                float rDestinationNoValue, float rSourceNoValue, int64_t nCount,
                                OzmCUDAStream_t pStream) = 0;
  // Clamps float samples into [minimum, maximum]; NaN becomes the maximum. The second form leaves samples
  // equal to the no-value alone.
  virtual void DataBlockClamp(float *pDevice, float rMinimum, float rMaximum, int32_t nDimensionality,
                              int64_t nCount, const int32_t anPitch[4], OzmCUDAStream_t pStream) = 0;
  virtual void DataBlockClampKeepingNoValue(float *pDevice, float rMinimum, float rMaximum, float rNoValue,
                                            int32_t nDimensionality, int64_t nCount, const int32_t anPitch[4],
                                            OzmCUDAStream_t pStream) = 0;
  // Whether a float sample inside the sizes lies outside [minimum, maximum] (NaN does); waits for the
  // stream. The second form skips samples equal to the no-value.
  virtual bool DataBlockHasValuesOutsideRange(const float *pDevice, float rMinimum, float rMaximum,
                                              int32_t nDimensionality, const int32_t anSize[4],
                                              const int32_t anPitch[4], OzmCUDAStream_t pStream) = 0;
  virtual bool DataBlockHasValuesOutsideRangeIgnoringNoValue(const float *pDevice, float rMinimum,
                                                             float rMaximum, float rNoValue,
                                                             int32_t nDimensionality, const int32_t anSize[4],
                                                             const int32_t anPitch[4],
                                                             OzmCUDAStream_t pStream) = 0;
  // One reduction step of a min/max volume of nValueSize-byte values (1: U8, 2: U16, 4: R32) of anSize
  // inputs at anPitch: output entry (x, y, z) covers the anFactor[0] x anFactor[1] x anFactor[2] inputs
  // from (x, y, z) x anFactor (factors 1 or 2; sizes divisible by them); outputs are stored x-fastest,
  // without gaps. With a null flag input the inputs are samples: excluded ones (isExcludeAtOrBelow: code 0,
  // floats at or below rValue; otherwise the top code, floats equal to rValue) take no part and set the
  // entry's flag to all ones; otherwise minima, maxima and flags come from the three inputs.
  virtual void DataBlockMinMaxReduce(void *pMinimum, void *pMaximum, void *pFlags, const void *pMinimumInput,
                                     const void *pMaximumInput, const void *pFlagInput, int32_t nValueSize,
                                     float rValue, bool isExcludeAtOrBelow, const int32_t anSize[3],
                                     const int32_t anPitch[3], const int32_t anFactor[3],
                                     OzmCUDAStream_t pStream) = 0;

protected:
  ~OzmCUDAInterface() = default; // the plug-in's factory destroys the object
};
