#include "3_Collections/OzmString.h"

#include <climits>
#include <cstring>

#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmMem.h"

namespace {

// A string's length and its terminator must fit its int lengths; larger files are refused before
// anything is allocated.
constexpr int64_t kMaxFileSize = INT_MAX - 1;

// Writes are gathered into pieces of this size.
constexpr int64_t kStageSize = 1 << 16;

// Every "\r\n" made "\n" in place, left to right as a replace would find them; returns the new length.
int64_t CollapseLineEnds(char *pText, int64_t nLength)
{
  const char *pEnd = pText + nLength;
  const char *p = (const char *)memchr(pText, '\r', (size_t)nLength);
  if (!p) return nLength;
  char *pOut = pText + (p - pText);
  while (p < pEnd) { // p is at a '\r'
    if (p + 1 < pEnd && p[1] == '\n') ++p;
    const char *pNext = (const char *)memchr(p + 1, '\r', (size_t)(pEnd - p - 1));
    const char *pStop = pNext ? pNext : pEnd;
    memmove(pOut, p, (size_t)(pStop - p));
    pOut += pStop - p;
    p = pStop;
  }
  return pOut - pText;
}

// The text with every "\n" written as "\r\n"; false when a write does not complete.
bool WriteWithLineEnds(OzmFile_c &rFile, const char *pText, int64_t nLength)
{
  if (nLength <= 0) return true;
  char *pStage = (char *)OzmMem_MallocFn(kStageSize);
  int64_t nStaged = 0;
  bool isWritten = true;
  auto WriteStaged = [&]() {
    if (nStaged > 0 && isWritten) isWritten = rFile.Write(pStage, nStaged) == nStaged;
    nStaged = 0;
  };
  for (const char *p = pText, *pEnd = pText + nLength; p < pEnd && isWritten;) {
    const char *pLineFeed = (const char *)memchr(p, '\n', (size_t)(pEnd - p));
    const int64_t nPart = (pLineFeed ? pLineFeed : pEnd) - p;
    if (nStaged + nPart + 2 > kStageSize) WriteStaged();
    if (nPart + 2 > kStageSize) { // a long line goes out directly
      isWritten = isWritten && rFile.Write(p, nPart) == nPart;
    } else {
      memcpy(pStage + nStaged, p, (size_t)nPart);
      nStaged += nPart;
    }
    if (!pLineFeed) break;
    pStage[nStaged++] = '\r';
    pStage[nStaged++] = '\n';
    p = pLineFeed + 1;
  }
  WriteStaged();
  OzmMem_FreeFn(pStage);
  return isWritten;
}

} // namespace

bool OzmString_c::ReadBytes(OzmFile_c &rFile, int64_t nLength, bool isTextFile)
{
  Clear();
  if (nLength < 0 || nLength > kMaxFileSize) return false;
  if (nLength == 0) return true;
  char *pBuffer = Reserve((int)nLength); // on an empty string: one block of nLength + 1 bytes
  if (rFile.Read(pBuffer, nLength) != nLength) {
    UnlockBuffer();
    Clear();
    return false;
  }
  EndEdit(pBuffer, isTextFile ? CollapseLineEnds(pBuffer, nLength) : nLength);
  return true;
}

bool OzmString_c::ReadTextFile(const char *szPath, bool isPrefixHome)
{
  OzmFile_c oFile(szPath, OzmFile_c::eModeRead, 0, isPrefixHome);
  if (!oFile.IsOpen()) {
    Clear();
    return false;
  }
  return ReadTextFile(oFile);
}

bool OzmString_c::ReadTextFile(OzmFile_c &rFile)
{
  if (!rFile.IsOpen() || rFile.Seek(0, OzmFile_c::eSeekBegin) != 0) {
    Clear();
    return false;
  }
  return ReadBytes(rFile, rFile.GetSize(), true);
}

bool OzmString_c::ReadTextFile(OzmFile_c &rFile, int64_t nLength)
{
  // The count is checked against what the file holds before anything is allocated.
  const int64_t nPosition = rFile.IsOpen() ? rFile.Tell() : -1;
  const int64_t nSize = nPosition >= 0 ? rFile.GetSize() : -1;
  if (nSize < 0 || nLength < 0 || nLength > nSize - nPosition) {
    Clear();
    return false;
  }
  return ReadBytes(rFile, nLength, true);
}

bool OzmString_c::ReadFile(OzmFile_c &rFile)
{
  if (!rFile.IsOpen() || rFile.Seek(0, OzmFile_c::eSeekBegin) != 0) {
    Clear();
    return false;
  }
  return ReadBytes(rFile, rFile.GetSize(), false);
}

bool OzmString_c::WriteTextFile(const char *szPath, bool isPrefixHome) const
{
  OzmFile_c oFile(szPath, OzmFile_c::eModeWrite, 0, isPrefixHome);
  if (!oFile.IsOpen()) return false;
  // A write that does not complete (a full disk) is reported, not taken as success.
  const bool isWritten = WriteWithLineEnds(oFile, GetNonNullBuffer(), GetSize());
  return oFile.Flush() && isWritten;
}

bool OzmString_c::WriteTextFile(const OzmString_c &rPath, bool isPrefixHome) const
{
  return WriteTextFile(rPath.GetNonNullBuffer(), isPrefixHome);
}

bool OzmString_c::WriteTextFileIfChanged(const char *szPath, bool isPrefixHome) const
{
  {
    OzmFile_c oFile(szPath, OzmFile_c::eModeRead, 0, isPrefixHome);
    const int64_t nLength = GetSize();
    const int64_t nFileSize = oFile.IsOpen() ? oFile.GetSize() : -1;
    // Only a file of n to 2n bytes can read back as a text of n bytes; others are not read.
    if (nFileSize >= nLength && nFileSize <= 2 * nLength) {
      OzmString_c oOld;
      if (oOld.ReadTextFile(oFile) && oOld.GetSize() == nLength &&
          (nLength == 0 || memcmp(oOld.GetNonNullBuffer(), GetNonNullBuffer(), (size_t)nLength) == 0))
        return true;
    }
  }
  return WriteTextFile(szPath, isPrefixHome);
}

bool OzmString_c::WriteTextFileIfChanged(const OzmString_c &rPath, bool isPrefixHome) const
{
  return WriteTextFileIfChanged(rPath.GetNonNullBuffer(), isPrefixHome);
}
