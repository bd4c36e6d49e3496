#pragma once
// Small helpers of the container tests: chunk I/O in std types, fatal-text capture and raw access to
// the records of a container file.

#include "3_DataStore/OzmDataStore.h"
#include "5_ProxyInterface/OzmFatalException.h"

#include "common/OzmTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace OzmDataStoreTest {

inline std::string Path(const char *szName)
{
  return OzmTest::WorkFolder() + "/" + szName;
}

inline std::string FatalText(const std::function<void()> &fnCall)
{
  try {
    fnCall();
  } catch (const Ozm::KavraLib::FatalException &e) {
    return e.GetText();
  }
  return "";
}

inline constexpr uint32_t Tag(const char (&s)[5])
{
  return (uint32_t)(uint8_t)s[0] | (uint32_t)(uint8_t)s[1] << 8 | (uint32_t)(uint8_t)s[2] << 16 |
         (uint32_t)(uint8_t)s[3] << 24;
}

// Writes the bytes of s as chunk c with a 32-bit metadata value (M = 4).
inline bool WriteChunk(OzmDataStoreFileDescriptor_c *pcFile, int32_t c, const std::string &s,
                       uint32_t uMetadata)
{
  const uint8_t *p = (const uint8_t *)s.data();
  return pcFile->Write(c, p, (int64_t)s.size(), &uMetadata, nullptr);
}

// The chunk's bytes; "<fail>" when the read fails.
inline std::string ReadChunk(OzmDataStoreFileDescriptor_c *pcFile, int32_t c, uint32_t *pMetadata = nullptr)
{
  OzmBLOB_c cBLOB;
  std::vector<uint8_t> vMetadata(pcFile->GetChunkMetadataSize() + 4, 0xEE); // room for any M
  int64_t nPosition = -1;
  if (!pcFile->ReadInternal(c, cBLOB, &nPosition, vMetadata.data())) return "<fail>";
  if (pMetadata) memcpy(pMetadata, vMetadata.data(), 4);
  return cBLOB.IsEmpty() ? std::string()
                         : std::string((const char *)cBLOB.GetBuffer(), (size_t)cBLOB.GetSize());
}

template <typename T> T Get(const std::string &s, int64_t nOffset)
{
  T v;
  memcpy(&v, s.data() + nOffset, sizeof v);
  return v;
}

template <typename T> void Put(std::string &s, int64_t nOffset, T v)
{
  memcpy(s.data() + nOffset, &v, sizeof v);
}

// Record positions of a committed container image, as the format lays them out.
struct Layout_s
{
  int64_t nTable = 0;     // file table
  int64_t nEntrySize = 0; // 32 + N
  int32_t nEntries = 0;
  int64_t EntryAt(int32_t i) const { return nTable + i * nEntrySize; }
};

inline Layout_s LayoutOf(const std::string &s)
{
  Layout_s l;
  l.nTable = Get<int64_t>(s, 16);
  l.nEntries = Get<int32_t>(s, 24);
  l.nEntrySize = 32 + Get<int32_t>(s, 28);
  return l;
}

} // namespace OzmDataStoreTest
