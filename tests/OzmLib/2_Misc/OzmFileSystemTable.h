#pragma once
// One table of file operations run through the file layer's entry functions on a "file-system root":
// a folder on disk, a folder served through the cached flag, or an archive. Each file system that can
// hold the root instantiates the suite:
//   INSTANTIATE_TEST_SUITE_P(Archive, OzmFileSystemTable, testing::Values(OzmFileSystemRoot_s{...}),
//                            OzmFileSystemRootName);

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

struct OzmFileSystemRoot_s
{
  const char *szName;
  std::string (*pfnMakeRoot)(); // a fresh, empty root for one test
  uint32_t uExtraFlags;         // added to every open
  bool isWalkAlwaysDeep;        // walks report every depth whatever the recursive flag says
};

class OzmFileSystemTable : public testing::TestWithParam<OzmFileSystemRoot_s>
{
};

inline std::string OzmFileSystemRootName(const testing::TestParamInfo<OzmFileSystemRoot_s> &oInfo)
{
  return oInfo.param.szName;
}
