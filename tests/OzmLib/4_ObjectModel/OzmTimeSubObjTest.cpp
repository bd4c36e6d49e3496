#include "OzmValueTextTestSupport.h"

#include "2_OzmVFS/OzmVFSTime.h"

TEST_F(OzmValueTextTest_c, TimeKindsRegisterAsInteger)
{
  RegisterAllValueKinds();
  const OzmObjType_c *pTime = Registered("OzmTime");
  ASSERT_NE(pTime, nullptr);
  EXPECT_EQ(pTime->GetTypeID(), OzmTime_GetTypeID());
  EXPECT_EQ(pTime->GetBaseTypeID(), Kind("N64"));
  EXPECT_EQ(pTime->GetObjectSize(), 8u);
  EXPECT_STREQ(pTime->GetDisplayName(), "Time");
  EXPECT_STREQ(pTime->GetPluralDisplayName(), "Time property");
  EXPECT_STREQ(pTime->GetDescription(), "Time property");

  // A new time starts at the beginning of year 0 and is written as its count of milliseconds.
  RawValue_s oValue;
  memset(oValue.a, 0x77, 8);
  OzmECEndCreate_c oCreate;
  OzmObj_TriggerSubObjEvent(oValue.a, OzmTime_GetTypeID(), nullptr, nullptr, OzmECEndCreate_c::GetEventType(),
                            &oCreate);
  EXPECT_EQ(WriteText(oValue.a, OzmTime_GetTypeID(), TextMode::Nested), "0");
  const int64_t nEpoch = OzmDateTime(1970, 0, 0, 0, 0, 0, 0).ToMilliseconds();
  EXPECT_EQ(nEpoch, OZMTIME_UNIX_EPOCH);
  memcpy(oValue.a, &nEpoch, 8);
  EXPECT_EQ(WriteText(oValue.a, OzmTime_GetTypeID(), TextMode::Nested), "62167219200000");

  for (const char *szName : {"OzmGeologicDateTime", "OzmGeologicTimeSpan"}) {
    SCOPED_TRACE(szName);
    const OzmObjType_c *pType = Registered(szName);
    ASSERT_NE(pType, nullptr);
    EXPECT_EQ(pType->GetBaseTypeID(), OZMOBJTYPE_SUBOBJECT);
    EXPECT_EQ(pType->GetObjectSize(), 8u);
    ASSERT_EQ(pType->GetSubObjCount(), 1);
    const OzmSubObjType_c *pTicks = pType->GetSubObj(0);
    EXPECT_STREQ(pTicks->GetInternalName(), "Time");
    EXPECT_STREQ(pTicks->GetDisplayName(), "Time");
    EXPECT_STREQ(pTicks->GetDescription(), "Time component");
    EXPECT_EQ(pTicks->GetTypeID(), Kind("I64"));
    EXPECT_EQ(pTicks->GetOffset(), 0);
    EXPECT_EQ(pTicks->GetFlags(), 0u);
  }
  EXPECT_EQ(Kind("OzmGeologicDateTime") + 1, Kind("OzmGeologicTimeSpan"));
  EXPECT_STREQ(Registered("OzmGeologicTimeSpan")->GetPluralDisplayName(), "Geologic time span");

  OzmGeologicTime_UnregisterTypes();
  OzmTimeSubObj_UnregisterTypes();
  EXPECT_EQ(Registered("OzmTime"), nullptr);
  EXPECT_EQ(Registered("OzmGeologicDateTime"), nullptr);
  EXPECT_EQ(Registered("OzmGeologicTimeSpan"), nullptr);
  EXPECT_EQ(OzmTime_GetTypeID(), 0);
}

TEST(OzmTimeSubObj, BuiltInTestPassesOverTheCalendar)
{
  char acResult[128] = "";
  EXPECT_EQ(OzmTime_RunTest(acResult, sizeof(acResult)), 3);
  EXPECT_STREQ(acResult, "");
  // Year 0 and 2000 are leap years, 1900 is not.
  EXPECT_EQ(OzmDateTime(1, 0, 0, 0, 0, 0, 0).ToMilliseconds(), 366 * OZMTIME_MS_PER_DAY);
  EXPECT_EQ(OzmDateTime(1900, 2, 0, 0, 0, 0, 0).ToMilliseconds() -
                OzmDateTime(1900, 1, 0, 0, 0, 0, 0).ToMilliseconds(),
            28 * OZMTIME_MS_PER_DAY);
  EXPECT_EQ(OzmDateTime(2000, 2, 0, 0, 0, 0, 0).ToMilliseconds() -
                OzmDateTime(2000, 1, 0, 0, 0, 0, 0).ToMilliseconds(),
            29 * OZMTIME_MS_PER_DAY);
  const OzmDateTime oEpoch(OZMTIME_UNIX_EPOCH);
  EXPECT_EQ(oEpoch.nYear, 1970);
  EXPECT_EQ(oEpoch.nMonth, 0);
  EXPECT_EQ(oEpoch.nDay, 0);
  EXPECT_EQ(oEpoch.nHour + oEpoch.nMinute + oEpoch.nSecond + oEpoch.nMillisecond, 0);
}
