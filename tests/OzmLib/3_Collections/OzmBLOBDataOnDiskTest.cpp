#include "3_Collections/OzmBLOBDataOnDisk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "3_Collections/OzmBLOB.h"
#include "5_ProxyInterface/OzmFatalException.h"
#include "common/OzmTestSupport.h"

namespace {

std::string Pattern(size_t nSize, uint8_t uSeed)
{
  std::string s(nSize, 0);
  for (size_t i = 0; i < nSize; ++i)
    s[i] = (char)(uint8_t)(uSeed + i * 3);
  return s;
}

std::string Contents(const OzmBLOB_c &rcBLOB)
{
  OzmBLOBDataPinList lcPins(__FILE__, __LINE__);
  const char *p = (const char *)rcBLOB.GetPinnedBuffer(lcPins);
  return std::string(p, (size_t)rcBLOB.GetSize());
}

// Counts the reads of the file.
struct CountingLoader : OzmBLOBDataOnDisk_c
{
  CountingLoader(const std::string &sPath, int64_t nPosition, int64_t nSize, int *pnReads)
      : OzmBLOBDataOnDisk_c(sPath.c_str(), nPosition, nSize), pnReads(pnReads)
  {}
  bool LoadBuffer(void *pBuffer, uint64_t nSize) override
  {
    ++*pnReads;
    return OzmBLOBDataOnDisk_c::LoadBuffer(pBuffer, nSize);
  }
  int *pnReads;
};

class OzmBLOBDataOnDisk : public ::testing::Test
{
protected:
  void SetUp() override
  {
    OzmBLOBData_c::Init();
    m_sPath = OzmTest::MakeTempFolder("ondisk") + "/data.bin";
    OzmTest::WriteFile(m_sPath, Pattern(10000, 1));
  }
  void TearDown() override { OzmBLOBData_c::DeInit(); }
  std::string m_sPath;
};

} // namespace

TEST_F(OzmBLOBDataOnDisk, DeferredRegionLoadsOnFirstAccessOnly)
{
  int nReads = 0;
  OzmBLOB_c cBLOB;
  cBLOB.LoadFrom(new CountingLoader(m_sPath, 100, 5000, &nReads));
  EXPECT_EQ(cBLOB.GetSize(), 5000);
  EXPECT_EQ(OzmBLOBData_c::GetBytesDeferred(), 5000);
  EXPECT_EQ(nReads, 0);

  // The file is read at the first access, not before: what it holds then is what arrives.
  OzmTest::WriteFile(m_sPath, Pattern(10000, 9));
  EXPECT_EQ(Contents(cBLOB), Pattern(10000, 9).substr(100, 5000));
  EXPECT_EQ(OzmBLOBData_c::GetBytesDeferred(), 0);
  OzmTest::WriteFile(m_sPath, Pattern(10000, 1));
  EXPECT_EQ(Contents(cBLOB), Pattern(10000, 9).substr(100, 5000));
  EXPECT_EQ(nReads, 1);

  // Dropped before any access: never read, the deferred bytes are given back.
  OzmBLOB_c cUnread;
  cUnread.LoadFrom(new CountingLoader(m_sPath, 0, 300, &nReads));
  EXPECT_EQ(OzmBLOBData_c::GetBytesDeferred(), 300);
  cUnread.Clear();
  EXPECT_EQ(OzmBLOBData_c::GetBytesDeferred(), 0);
  EXPECT_EQ(nReads, 1);
}

TEST_F(OzmBLOBDataOnDisk, RegionsFromOutsideAreCheckedAgainstTheFile)
{
  struct Case
  {
    const char *szName;
    std::string sPath;
    int64_t nPosition, nSize;
    bool isTaken;
  };
  const Case lCases[] = {
      {"inside", m_sPath, 100, 5000, true},
      {"up to the end", m_sPath, 9000, 1000, true},
      {"empty at the end", m_sPath, 10000, 0, true},
      {"one byte too many", m_sPath, 9000, 1001, false},
      {"beyond the end", m_sPath, 10001, 0, false},
      {"size that wraps", m_sPath, 1, INT64_MAX, false},
      {"negative position", m_sPath, -1, 10, false},
      {"negative size", m_sPath, 0, -1, false},
      {"missing file", m_sPath + ".none", 0, 1, false},
      {"path over 260", "/" + std::string(300, 'a'), 0, 1, false},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    std::unique_ptr<OzmBLOBDataOnDisk_c> pLoader(
        OzmBLOBDataOnDisk_c::CreateForRegion(c.sPath.c_str(), c.nPosition, c.nSize));
    ASSERT_EQ(pLoader != nullptr, c.isTaken);
    if (!pLoader) continue;
    std::vector<char> vBuffer((size_t)c.nSize + 1, 'x');
    EXPECT_TRUE(pLoader->LoadBuffer(vBuffer.data(), (uint64_t)c.nSize));
    EXPECT_EQ(std::string(vBuffer.data(), (size_t)c.nSize), Pattern(10000, 1).substr(c.nPosition, c.nSize));
    EXPECT_EQ(vBuffer.back(), 'x') << "nothing written past the region";
  }
}

TEST_F(OzmBLOBDataOnDisk, FailedLoadsZeroTheBufferAndEndTheFirstAccess)
{
  const std::string sLong = "/" + std::string(299, 'b');
  struct Case
  {
    const char *szName;
    std::string sPath;
    int64_t nPosition, nSize;
    uint64_t nRoom;
  };
  const Case lCases[] = {
      {"missing file", m_sPath + ".none", 0, 100, 100},
      {"file shorter than the region", m_sPath, 9950, 100, 100},
      {"region larger than the buffer", m_sPath, 0, 100, 50},
      {"path cut at 260", sLong, 0, 100, 100},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szName);
    OzmBLOBDataOnDisk_c oLoader(c.sPath.c_str(), c.nPosition, c.nSize);
    EXPECT_EQ(std::string(oLoader.GetPath()).size(), std::min<size_t>(c.sPath.size(), 260));
    std::vector<char> vBuffer(c.nRoom + 1, 'x');
    EXPECT_FALSE(oLoader.LoadBuffer(vBuffer.data(), c.nRoom));
    EXPECT_EQ(std::string(vBuffer.data(), c.nRoom), std::string(c.nRoom, 0));
    EXPECT_EQ(vBuffer.back(), 'x');
  }

  // A mapped block whose file shrank under it cannot deliver its bytes: the first access ends in the
  // fatal path instead of handing out zeros.
  OzmBLOB_c cBLOB;
  cBLOB.LoadFrom(new OzmBLOBDataOnDisk_c(m_sPath.c_str(), 9950, 100));
  std::string sText;
  try {
    Contents(cBLOB);
  } catch (const Ozm::KavraLib::FatalException &e) {
    sText = e.GetText();
  }
  EXPECT_NE(sText.find("InitNewBuffer failed"), std::string::npos) << sText;
}
