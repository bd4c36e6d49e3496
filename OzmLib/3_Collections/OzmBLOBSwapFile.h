#pragma once
// Swap files of the BLOB memory budget: "<cache folder>/BLOBData-<block address>.swp" holds the whole
// allocation of one swapped-out block, no header. A swap file is created exclusively and readable by
// its user only, so a process never writes into a file that another process (a forked child, another
// instance) still needs; when the name is taken the block stays in memory. The default folder is
// private to the user as well.
//
// Locking: called with "OzmBLOBData_c" held; path operations take "OzmFileSystem" after it.

#include <cstddef>
#include <cstdint>

#include "3_Collections/OzmBLOBData.h"

class OzmBLOBSwapFile_c : public OzmBLOBDataSwapper_c
{
public:
  OzmBLOBDataLoader_c *WriteSwapFile(const OzmBLOBData_c *pBlock, const void *pBuffer,
                                     uint64_t nSize) override;
  // Makes the default swap folder the cache folder; keeps the old one when none can be made.
  void SetDefaultSwapFolder() override;

  static OzmBLOBSwapFile_c *GetSwapper(); // the process's one instance, never destroyed

  // The swap-file path of a block in the current cache folder; false when no cache folder is set or
  // the path does not fit in nSize bytes (at most 260).
  static bool GetSwapFilePath(const void *pBlock, char *szPath, size_t nSize);
  // The temporary folder + "OzmSwap", created when missing and kept private to the user (0700, owned
  // by the user); when that name belongs to another user or is no folder, "OzmSwap-<user id>" beside
  // it. False when neither can be used.
  static bool MakeDefaultSwapFolder(char *szFolder, size_t nSize);
};
