#pragma once
// Loaders that fill a block from a file: a region of a data file read at the block's first access,
// and the swap file of a swapped-out block, which belongs to its loader.

#include <cstddef>
#include <cstdint>

#include "3_Collections/OzmBLOBData.h"

// nSize bytes at nPosition of a file. The file is opened only when the bytes are wanted.
class OzmBLOBDataOnDisk_c : public OzmBLOBDataLoader_c
{
public:
  static constexpr size_t kMaxPathLength = 260;

  // A path longer than 260 characters keeps its first 260 but never opens: cut, it would name
  // another file.
  OzmBLOBDataOnDisk_c(const char *szPath, int64_t nPosition, int64_t nSize);
  // The loader for a region of a file from outside, or null when the file does not open or does not
  // hold nSize bytes at nPosition: positions and sizes taken from files are checked here, before a
  // block is sized after them.
  static OzmBLOBDataOnDisk_c *CreateForRegion(const char *szPath, int64_t nPosition, int64_t nSize);

  // Reads the loader's own size from its position; nSize is the room in pBuffer.
  bool LoadBuffer(void *pBuffer, uint64_t nSize) override;
  uint64_t GetSize() override { return (uint64_t)m_nSize; }

  const char *GetPath() const { return m_szPath; }
  int64_t GetPosition() const { return m_nPosition; }

protected:
  char m_szPath[kMaxPathLength + 1];
  int64_t m_nPosition;
  int64_t m_nSize;
  bool m_isPathCut;
};

// A file that belongs to the loader: deleting the loader deletes the file. Only the process that made
// the loader deletes it; a forked child that inherited it leaves the parent's file alone.
class OzmTemporaryBLOBDataOnDisk_c : public OzmBLOBDataOnDisk_c
{
public:
  OzmTemporaryBLOBDataOnDisk_c(const char *szPath, int64_t nPosition, int64_t nSize);
  ~OzmTemporaryBLOBDataOnDisk_c() override;

private:
  int32_t m_nOwnerProcess;
};
