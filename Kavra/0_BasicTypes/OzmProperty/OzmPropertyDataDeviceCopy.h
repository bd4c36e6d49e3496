#pragma once
// Device copies of property data: per 64-bit content key and per processing unit, one copy of a property
// data record's values in the unit's device memory. A copy is made once, shared by every user of the key on
// that unit, pinned while in use, and afterwards left to the unit's bulk data manager, which evicts it under
// memory pressure once its keep-alive time (10 s after the last release) has passed. Plug-in producers that
// compute on a device ask for their input parts this way and release the copies when they are done.
//
// One process-wide manager. Its mutex ("OzmCUDAPropertyDataManager_c::_cOzmMutex") guards the table and
// the unit slots; the unit's bulk data manager mutex guards that manager's lists. Lock order: the manager
// mutex first, then the unit's.

#include <cstdint>
#include <memory>

#include "2_Misc/OzmBulkDataManager.h"
#include "2_OzmVFS/OzmMutex.h"

class OzmPropertyData_c;

// A device allocation of the processing layer.
struct OzmPropertyDataDeviceAllocation_s
{
  void *pHandle = nullptr;
  void *pDevice = nullptr;
  int64_t nSize = 0;
};

// Device memory of a unit: allocate (false when the device has no memory left), upload, free. Installed by
// the engine start (KavraModule_InstallHooks); a missing entry is fatal. Until the CUDA layer exists the
// fallbacks allocate nothing (so a request is fatal), upload and free nothing.
struct OzmPropertyDataDeviceMemory_s
{
  bool (*pfnAllocate)(int32_t nUnit, int64_t nSize, OzmPropertyDataDeviceAllocation_s *pAllocation) = nullptr;
  void (*pfnCopyToDevice)(int32_t nUnit, const OzmPropertyDataDeviceAllocation_s &rAllocation,
                          const void *pSource, int64_t nSize) = nullptr;
  void (*pfnFree)(int32_t nUnit, const OzmPropertyDataDeviceAllocation_s &rAllocation) = nullptr;
};

class OzmCUDAPropertyDataManager_c;

class OzmCUDAPropertyData_c : public OzmBulkDataItem_c
{
public:
  struct UserNode_s
  {
    OzmBulkDataUserNode_s oLink; // the bulk data manager's view of the user
    UserNode_s *pPrev = nullptr;
    UserNode_s *pNext = nullptr;
    OzmCUDAPropertyData_c *pData = nullptr;
    void *pItem = nullptr; // the manager item
  };

  void *GetDevicePointer() const { return oAllocation.pDevice; }
  uint32_t GetKeepAliveDeadline() const { return uStamp; } // milliseconds, as the manager's stamps
  int32_t GetPinCount() const { return nPinCount; }

  UserNode_s *pFirstUser = nullptr;
  UserNode_s *pLastUser = nullptr;
  OzmPropertyDataDeviceAllocation_s oAllocation;
};

class OzmCUDAPropertyDataManager_c
{
public:
  static constexpr int32_t c_nBucketCount = 1024;
  static constexpr uint32_t c_uKeepAliveMs = 10000;
  static constexpr int32_t c_nUnitSlots = 9; // units 0 to 7 and the main unit

  static OzmCUDAPropertyDataManager_c *GetInstance(); // made on first use, destroyed at exit
  static void SetDeviceMemory(const OzmPropertyDataDeviceMemory_s &rMemory);

  // The copy of the calling thread's unit, made and uploaded when missing; pinned for the caller.
  OzmCUDAPropertyData_c *GetDeviceCopy(const OzmPropertyData_c &rData, uint64_t uKey);
  // One use ends: the keep-alive deadline moves to 10 s from now and the copy is unpinned.
  void ReleaseDeviceCopy(OzmCUDAPropertyData_c *pCopy);
  int32_t GetItemCount() const { return m_nItemCount; }

  OzmCUDAPropertyDataManager_c();
  ~OzmCUDAPropertyDataManager_c();
  OzmCUDAPropertyDataManager_c(const OzmCUDAPropertyDataManager_c &) = delete;
  OzmCUDAPropertyDataManager_c &operator=(const OzmCUDAPropertyDataManager_c &) = delete;

  class ManagerItem_c;

private:
  friend class ManagerItem_c;
  void OnEvicted(ManagerItem_c *pItem, OzmCUDAPropertyData_c *pCopy);
  std::unique_ptr<ManagerItem_c> *Bucket(uint64_t uKey);

  OzmMutex m_cOzmMutex;
  std::unique_ptr<ManagerItem_c> m_apBuckets[c_nBucketCount]; // each owns its chain
  int32_t m_nItemCount = 0;
};
