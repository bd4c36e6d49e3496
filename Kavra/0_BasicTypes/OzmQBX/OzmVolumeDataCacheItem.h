#pragma once
// The engine's side of a cache item: the operations that the level-1 cache, its requests and the chunk
// post-processors use beyond the interface that plug-ins see. Level-1 items and the temporary converted
// views implement them; the level-1 state rules are here too, as the readers apply them.

#include "5_ProxyInterface/OzmVolumeDataInterfaces.h"

#include <cstdint>

class OzmDataBlock_c;
class OzmVolumeDataChunk_c;
class OzmLevel1CacheItem_c;
class OzmMinMaxCubeBase_c;

// States of a level-1 item.
enum OzmLevel1CacheItemState_e : int32_t
{
  eOzmLevel1NoData = 0,    // no data, takes no LOD writes from its children
  eOzmLevel1NeedsData = 1, // needs data, also while being produced
  eOzmLevel1Changed = 2,   // valid in the channel's format, changed since the level-2 cache stored it
  eOzmLevel1Clean = 3,     // valid in the channel's format, identical to the level-2 copy
  eOzmLevel1HeldAsU8 = 4,  // valid, held in U8 instead of the channel's format
  eOzmLevel1HeldAsU16 = 5, // valid, held in U16
  eOzmLevel1HeldAsR32 = 6, // valid, held in R32
};

// Whether an item in this state serves a reader of voxel format eFormat (-1: the channel's own format):
// states 2 and 3 serve everyone; a data held in U8, U16 or R32 serves readers of that format or a coarser
// one; nothing else serves anyone.
inline bool OzmLevel1CacheItem_ServesReader(int32_t eState, int32_t eFormat)
{
  switch (eState) {
  case eOzmLevel1Changed:
  case eOzmLevel1Clean:
    return true;
  case eOzmLevel1HeldAsU8:
    return eFormat >= 0 && eFormat < 2;
  case eOzmLevel1HeldAsU16:
    return eFormat >= 0 && eFormat < 3;
  case eOzmLevel1HeldAsR32:
    return eFormat >= 0 && eFormat < 4;
  default:
    return false;
  }
}

// Only valid data in the channel's format is written into the parent, and only changed data goes back to
// the level-2 cache.
inline bool OzmLevel1CacheItem_WritesToLOD(int32_t eState)
{
  return eState == eOzmLevel1Changed || eState == eOzmLevel1Clean;
}
inline bool OzmLevel1CacheItem_NeedsWriteBack(int32_t eState)
{
  return eState == eOzmLevel1Changed;
}

// Content hashes: a constant chunk's hash carries 0x01010101 in its high half and the value's float bits
// in its low half.
constexpr uint64_t c_uOzmConstantHashTag = 0x0101010100000000ull;
inline bool OzmVolumeDataHash_IsConstant(uint64_t uHash)
{
  return uHash - c_uOzmConstantHashTag <= 0xffffffffull;
}
uint64_t OzmVolumeDataHash_OfConstant(float rValue);
float OzmVolumeDataHash_ConstantValue(uint64_t uHash); // for a constant hash

class OzmVolumeDataCacheItem_c : public Ozm::KavraLib::VolumeDataCacheItem
{
public:
  virtual uint64_t GetDataHash() = 0;
  virtual OzmDataBlock_c *CreateDataBlockWithHash(uint64_t *pHash) = 0;
  virtual void AdoptDataBlock(OzmDataBlock_c *pBlock) = 0; // the item takes the block over
  virtual OzmMinMaxCubeBase_c *GetMinMaxHierarchy() = 0;
  virtual void GetMinMax(float arMinMax[2]) = 0;
  virtual bool ContainsNoValue() = 0;
  virtual bool IsAllNoValue() = 0;
  virtual OzmDataBlock_c *GetCurrentDataBlock() = 0;
  virtual void GetMinMaxAboveRangeMin(float arMinMax[2]) = 0;
  virtual bool ContainsRangeMinOrLess() = 0;
  virtual bool IsAllRangeMinOrLess() = 0;
  virtual uint32_t GetTimestamp() = 0;
  virtual bool AreChildrenZero() = 0;
  virtual OzmLevel1CacheItem_c *GetParent() = 0;
  virtual OzmLevel1CacheItem_c *GetParentItem() = 0; // the same as GetParent
  virtual int32_t GetChildItems(OzmLevel1CacheItem_c *apChildren[8]) = 0;
  virtual void WriteToLOD() = 0;
};

// Hashes of a chunk's block shape (sizes along the dimensions of its group, at its LOD), salted by the
// layer kind, and the key of a constant-filled block of the chunk: equal constants in equal shapes and
// formats share one record.
uint64_t OzmVolumeDataChunk_GetShapeHash(const OzmVolumeDataChunk_c &rChunk);
uint64_t OzmVolumeDataChunk_GetSaltedShapeHash(const OzmVolumeDataChunk_c &rChunk);
uint64_t OzmVolumeDataChunk_GetConstantDataHash(const OzmVolumeDataChunk_c &rChunk, float rValue,
                                                int32_t eFormat);
