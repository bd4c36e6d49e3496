#pragma once
// Folders, environment, paths and file primitives of the engine, and the file handle OzmFile_c. Paths
// are UTF-8 with '/' as separator ('\\' is accepted); folder texts hold at most 260 characters. The
// primitives work on the disk directly, hold no lock and report failures only by their results; engine
// code reaches files through the entry functions of OzmFileInterface, which lock and normalise.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "2_Misc/OzmFileInterface.h"

class OzmString_c;
template <typename TYPE, typename INDEX_TYPE, int STATIC_ITEM> class OzmGrowingList_tc;

// Copies the variable's value into the buffer; an unset variable gives an empty text. A value
// longer than nSize - 1 leaves the buffer as the caller prepared it.
char *OzmEnv_GetVariable(const char *szName, char *pBuffer, size_t nSize);
void OzmEnv_SetVariable(const char *szName, const char *szValue); // a null value removes the variable

// Home and work folder are found on the first call and kept for the process. A folder variable longer
// than 260 characters is ignored (with a warning) rather than cut into another path.
const char *OzmFile_GetOzmHome();    // KAVRA3_HOME, else the folder of the engine library
const char *OzmFile_GetWorkFolder(); // KAVRA3_WORK, else the application-data folder + "/Ozm"
// The folder of the engine library, with a build-output folder (x64/Release ...) collapsed.
const char *OzmFile_GetOzmHomeNative();
bool OzmFile_IsAbsolutePath(const char *szPath); // '/' or '\\' first, or any ':'

// Removes a "Debug" or "Release" folder that follows an "x64" or "x86" folder (any case), in place.
void OzmFile_CollapseBuildFolder(char *szFolder);

// Folders ---------------------------------------------------------------------------------------------

// Takes the folder (normalised) when it exists; otherwise keeps the old one and returns false.
bool OzmFile_SetCacheFolder(const char *szFolder);
// Copies the cache folder (empty until set): at most min(nSize, 261) - 1 characters, terminated.
void OzmFile_GetCacheFolder(char *pBuffer, size_t nSize);
// $TMPDIR (when absolute) or "/tmp/", ending with '/'. Returns its length; 0 and an empty text when
// it does not fit in nSize - 1 characters (a cut folder would be another folder).
size_t OzmFile_GetTempPath(char *pBuffer, size_t nSize);
// Walks up from the home folder (the unshortened program folder when KAVRA3_HOME was not set) and
// tests <folder>/kavra3_0resources/<name> (when asked) and <folder>/<name> at each level. The found
// folder goes to szPath (nSize bytes).
bool OzmFile_FindSupportFolder(const char *szName, char *szPath, size_t nSize, bool isWithResources);

// Paths -----------------------------------------------------------------------------------------------

// Room of the file layer's paths, terminator included: paths reaching the file systems have at most
// 259 characters.
constexpr size_t kOzmFile_PathRoom = 260;

// Splits the path, with every '\\' made '/' and trailing separators removed, at its last '/': the folder
// is what precedes it, the name what follows; a path without '/' is all name. True when the name is
// not empty.
bool OzmFile_SplitPath(OzmString_c &rFolder, OzmString_c &rName, const char *szPath);

// Leading blanks dropped, a leading "\\\\" kept, every '\\' made '/', then the path aliases expanded
// (OzmAlias_ExpandPath). True when the result fits in nSize bytes with its terminator; szDestination is
// only written then. A path that does not fit, before or after the expansion, is refused: it is never cut
// into another path. So is a path whose expansion fails.
bool OzmFile_NormalizePath(char *szDestination, const char *szSource, size_t nSize);

// File primitives -------------------------------------------------------------------------------------

// Piece sizes of the stream reads and writes (256 KiB at load); 0 or less means 0x80000000.
void OzmFile_SetBlockSizes(int64_t nReadSize, int64_t nWriteSize);

// Mode "r" for reading; "r+" for writing or reading and writing, "w+" with eOzmFile_Truncate; "b" with
// eOzmFile_Binary. A missing file is created only with eOzmFile_Create. The bits do not change the open.
FILE *OzmFile_OpenStream(const char *szPath, uint32_t uFlags, uint32_t uBits);
// Bytes transferred, or -1 when a piece does not transfer completely (reading past the end) or without
// a stream.
int64_t OzmFile_ReadStream(FILE *pStream, void *pBuffer, int64_t nLength);
int64_t OzmFile_WriteStream(FILE *pStream, const void *pData, int64_t nLength);

// 0 on success, -1 on failure.
int32_t OzmFile_DeleteFileDirect(const char *szPath);
int32_t OzmFile_MoveFile(const char *szOldPath, const char *szNewPath); // replaces, written through
int32_t OzmFile_CreateFolderDirect(const char *szPath);                 // one level
int32_t OzmFile_RemoveFolderDirect(const char *szPath);                 // an empty folder
// Bit 1 readable, bit 2 writable, for the owner; clearing writable makes the file read-only for all.
int32_t OzmFile_SetPermissionsDirect(const char *szPath, uint32_t uBits);

bool OzmFile_IsFile(const char *szPath);     // exists and is not a folder
bool OzmFile_IsFolder(const char *szPath);   // exists and is a folder
bool OzmFile_IsReadOnly(const char *szPath); // an existing file that its owner may not write

// The direct file system's walk: sub-folders (but "." and "..") go to the folder callback and, when
// recursive, are walked through OzmFileSystem_ForEachFile; files whose name ends with the suffix (ASCII
// case ignored) go to the file callback. Entries come in byte order of their names.
void OzmFile_ForEachFileDirect(const char *szFolder, const char *szSuffix, OzmFileSystem_FileCB_t pfnFile,
                               OzmFileSystem_FolderCB_t pfnFolder, void *pUserData, bool isRecursive);

// The engine's walk. A file is reported when its name, from its first '.' on, matches the mask
// character by character (ASCII case ignored) over the mask's length, a '*' in the mask accepting the
// rest: ".so" accepts a.so and a.so.1, "*" every name with a '.'; names without '.' never match.
typedef void (*OzmFile_FileCB_t)(const char *szPath, void *pUserData);
typedef void (*OzmFile_FolderCB_t)(const char *szPath, const char *szMask, void *pUserData);
void OzmFile_ForEachFile(const char *szFolder, const char *szMask, OzmFile_FileCB_t pfnFile,
                         OzmFile_FolderCB_t pfnFolder, void *pUserData, bool isRecursive);

// The full paths of the files (or of the sub-folders) that OzmFile_ForEachFile finds with the mask "*"
// (so files whose names hold a '.'), into rList, which is emptied first. With a pattern, only paths
// that the wildcard pattern ('*', '?') matches over their whole length are kept, ASCII case ignored
// unless isCaseSensitive; an empty or null pattern keeps every path.
void OzmFile_ListFiles(OzmGrowingList_tc<OzmString_c, int32_t, 0> &rList, const char *szFolder,
                       const char *szPattern, bool isRecursive, bool isCaseSensitive);
void OzmFile_ListFolders(OzmGrowingList_tc<OzmString_c, int32_t, 0> &rList, const char *szFolder,
                         const char *szPattern, bool isRecursive, bool isCaseSensitive);

// Creates the folder and its missing parents; true when it exists afterwards.
bool OzmFile_MakeFolders(const char *szPath);

// Through the file systems. With isUnderHome the home folder and '/' go in front of the path.
bool OzmFile_DeleteFile(const char *szPath, bool isUnderHome);
// Deletes the files matching the mask and the sub-folders (same mask), then removes the folder.
bool OzmFile_DeleteFolder(const char *szPath, const char *szMask, bool isUnderHome);

void OzmFile_Init();
void OzmFile_DeInit();

// OzmFile_c ----------------------------------------------------------------------------------------------

// The engine's file handle: one file opened through the file systems in one of four modes. Belongs to
// one thread at a time.
class OzmFile_c
{
public:
  enum
  {
    eModeClosed = 0,
    eModeRead = 1,      // open flags 0x41, bits 1
    eModeWrite = 2,     // a new file: 0x74, bits 3
    eModeReadWrite = 3, // an existing or new file: 0x54, bits 3
    eModeAppend = 4,    // 0x5C, bits 3
  };
  enum
  {
    eSeekBegin = 0,
    eSeekCurrent = 1,
    eSeekEnd = 2,
  };

  OzmFile_c() = default;
  OzmFile_c(const char *szPath, int32_t eOpenMode, int32_t nOwnerFlag = 0, bool isUnderHome = false);
  // Folder and name joined with '/' unless the folder is empty or ends with a separator; no name opens
  // nothing.
  OzmFile_c(const char *szFolder, const char *szName, int32_t eOpenMode, int32_t nOwnerFlag,
            bool isUnderHome);
  ~OzmFile_c();
  OzmFile_c(const OzmFile_c &) = delete;
  OzmFile_c &operator=(const OzmFile_c &) = delete;

  bool Open(const char *szPath, int32_t eOpenMode, bool isUnderHome = false); // closes a file held
  void Close();

  int64_t Read(void *pBuffer, int64_t nLength);      // -1 when closed
  int64_t Write(const void *pData, int64_t nLength); // 0 unless writable and nLength > 0
  int64_t Seek(int64_t nOffset, int32_t eAnchor);    // the new position, -1 when closed
  int64_t Tell();
  int64_t GetSize(); // -1 when closed
  bool Flush();
  const char *GetName(); // empty when closed
  bool IsOpen();

  static int32_t GetOpenCount(); // OzmFile_c objects open in the process

  OzmFileInterface_c *pFile = nullptr;
  int32_t eMode = eModeClosed;
  int32_t nFlag = 0; // kept for the owner
};
