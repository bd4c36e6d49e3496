#pragma once
// Shared by the registry tests: a fixture that starts the object model for each test and stops it
// afterwards, and the text of the fatal error that a call ends in.

#include <gtest/gtest.h>

#include <string>

#include "4_ObjectModel/OzmObjTypeTable.h"
#include "5_ProxyInterface/OzmFatalException.h"

class OzmObjModelTest : public testing::Test
{
protected:
  void SetUp() override { OzmObjTypeTable_Init(); }
  void TearDown() override
  {
    if (OzmObjModel_GetRegistry()) OzmObjTypeTable_DeInit();
  }

  // A value type and an object type with a base, as registration functions make them.
  static uint16_t Value(const char *szName, uint32_t uSize = 4)
  {
    return OzmObjType_Register(szName, "OzmSubObject", uSize, szName, szName, "", nullptr, nullptr);
  }
  static uint16_t Type(const char *szName, const char *szBase = "OzmObj", const char *szCategory = nullptr)
  {
    return OzmObjType_Register(szName, szBase, 64, szName, szName, "", szCategory, nullptr);
  }
  static void Member(uint16_t uOwner, uint16_t uValue, int32_t nOffset, const char *szName,
                     int32_t nFlags = 0, const char *szCategory = "Parameters")
  {
    OzmObjType_AddSubObjByIDs(uOwner, uValue, nOffset, szName, szName, "", nFlags, szCategory, nullptr,
                              nullptr);
  }
};

// The report of the fatal error that fn ends in, or a marker when it returns.
template <typename FN> std::string FatalText(FN fn)
{
  try {
    fn();
  } catch (const Ozm::KavraLib::FatalException &e) {
    return e.GetText();
  }
  return "(returned without a fatal error)";
}
