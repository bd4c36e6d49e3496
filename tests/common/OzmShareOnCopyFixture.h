#pragma once
// Runs a parameterised test once with BLOB block sharing off and once with it on, restoring the
// process-wide setting afterwards.

#include <gtest/gtest.h>

#include "3_Collections/OzmBLOB.h"

namespace OzmTest {

class ShareOnCopyFixture : public ::testing::TestWithParam<bool>
{
protected:
  void SetUp() override
  {
    m_isShareOnCopy = OzmBLOB_c::IsShareOnCopy();
    OzmBLOB_c::SetShareOnCopy(GetParam());
  }
  void TearDown() override { OzmBLOB_c::SetShareOnCopy(m_isShareOnCopy); }

private:
  bool m_isShareOnCopy = true;
};

} // namespace OzmTest
