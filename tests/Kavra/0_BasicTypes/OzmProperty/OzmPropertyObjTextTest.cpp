// Properties read from object text (command scripts, workspace files): the format fields and the part count
// come straight from the text, so what the record's arrays, the kind's format or a sane part count cannot
// hold is refused with an error and put back, never written past an array or registered part by part.

#include "0_BasicTypes/OzmProperty/OzmProperty.h"

#include "0_BasicTypes/KavraModule.h"
#include "0_BasicTypes/OzmObjStoreTextSeam.h"
#include "0_BasicTypes/OzmPropertyBase.h"
#include "0_BasicTypes/OzmShape/OzmShapeDataCache.h"
#include "2_Misc/OzmLog.h"
#include "4_ObjectModel/OzmObj.h"
#include "4_ObjectModel/OzmObjFactory.h"
#include "4_ObjectModel/OzmObjList.h"
#include "4_ObjectModel/OzmReusableEC.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int64_t kID = 7000;

class OzmPropertyObjTextTest : public testing::Test
{
protected:
  void SetUp() override
  {
    KavraModule_c::Start(0, "user", "group");
    OzmLog_c::SetPaused(true);
    OzmObj_ClearErrorMessage();
  }
  void TearDown() override
  {
    if (OzmObj_c *p = OzmObj_GetOzmObjByID(kID)) OzmObj_DeleteOzmObj(p, 1);
    OzmObj_ClearErrorMessage();
    OzmLog_c::SetPaused(false);
    KavraModule_c::Stop();
  }

  // The property the text "CreateObj(type, "", kID) { body }" made, or null.
  static OzmProperty_c *Read(const std::string &sType, const std::string &sBody)
  {
    const std::string sText =
        "CreateObj(\"" + sType + "\", \"\", " + std::to_string(kID) + ") { " + sBody + " }";
    OzmGrowingList_tc<int64_t> lNew("test");
    OzmObjStoreTextSeam_ParseText(nullptr, sText.c_str(), true, &lNew);
    return OzmProperty_Cast(OzmObj_GetOzmObjByID(kID));
  }
  static std::string Error()
  {
    const char *sz = OzmObj_GetErrorMessage();
    return sz ? sz : "";
  }
};

} // namespace

TEST_F(OzmPropertyObjTextTest, FormatBeyondTheArraysOrTheKindIsPutBackWithAnError)
{
  struct Case
  {
    const char *szType;
    const char *szBody;
    int32_t nComponents; // after the text
    int32_t eType;
    bool isRefused;
  };
  // Kinds made from text have no class of their own: the record keeps its default format (one component of
  // the first type) unless the text gives one the record can hold.
  const Case lCases[] = {
      {"OzmLongScalarProperty", "VectorCount = 5;", 1, eOzmPropertyTypeUInt8, true},
      {"OzmLongScalarProperty", "VectorCount = 1000000;", 1, eOzmPropertyTypeUInt8, true},
      {"OzmDoubleVector3Property", "VectorCount = -1;", 1, eOzmPropertyTypeUInt8, true},
      {"OzmFloatVector2Property", "VectorCount = 0;", 1, eOzmPropertyTypeUInt8, true},
      {"OzmIntScalarProperty", "PropertyType = 1000;", 1, eOzmPropertyTypeUInt8, true},
      {"OzmScalarProperty", "PropertyType = -3; VectorCount = 7;", 1, eOzmPropertyTypeUInt8, true},
      {"OzmScalarProperty", "VectorCount = 4; PropertyType = 9;", 4, eOzmPropertyTypeDouble, false},
      {"OzmIntScalarProperty", "VectorCount = 1;", 1, eOzmPropertyTypeUInt8, false},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(std::string(c.szType) + " { " + c.szBody + " }");
    OzmObj_ClearErrorMessage();
    OzmProperty_c *p = Read(c.szType, c.szBody);
    ASSERT_NE(p, nullptr);
    const OzmPropertyData_c &r = p->GetPropertyData();
    EXPECT_EQ(r.GetComponentCount(), c.nComponents);
    EXPECT_EQ(r.GetType(), c.eType);
    EXPECT_EQ(Error().find("format") != std::string::npos, c.isRefused) << Error();
    // The ranges of every component the record holds are readable and were not overwritten.
    for (int32_t i = 0; i < r.GetComponentCount(); ++i)
      EXPECT_LE(r.GetActualMin(i), r.GetActualMax(i));
    OzmObj_DeleteOzmObj(p, 1);
  }
}

TEST_F(OzmPropertyObjTextTest, PartCountAboveTheLimitIsRefusedWithAnError)
{
  struct Case
  {
    const char *szBody;
    int32_t nParts; // after the text
    bool isRefused;
  };
  const Case lCases[] = {
      {"PartCount = 2000000000;", 1, true}, {"PartCount = 2147483647;", 1, true},
      {"PartCount = 65537;", 1, true},      {"PartCount = 3;", 3, false},
      {"PartCount = 0;", 0, false},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(c.szBody);
    OzmObj_ClearErrorMessage();
    OzmProperty_c *p = Read("OzmScalarProperty", c.szBody);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->nPartCount, c.nParts);
    EXPECT_EQ(p->GetAnnouncedPartCount(), c.nParts);
    EXPECT_EQ(Error().find("part count") != std::string::npos, c.isRefused) << Error();
    // A cache entry per part that is there, none beyond.
    if (c.nParts > 0) {
      EXPECT_NE(OzmShapeDataCache_c::GetInstance()->FindEntry(p, c.nParts - 1), nullptr);
    }
    EXPECT_EQ(OzmShapeDataCache_c::GetInstance()->FindEntry(p, c.nParts), nullptr);
    OzmObj_DeleteOzmObj(p, 1);
  }
}
