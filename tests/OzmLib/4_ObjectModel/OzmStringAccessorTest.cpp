// The string accessor reads and writes the engine string at a member's address, as a client does.
#include "4_ObjectModel/OzmStringAccessor.h"

#include "3_Collections/OzmString.h"
#include "5_ProxyInterface/OzmStringInterfaces.h"

#include <gtest/gtest.h>

#include <string>

using Ozm::KavraLib::IOzmString;

TEST(OzmStringAccessor, WritesAndReadsTheFieldInPlace)
{
  const IOzmString *p = OzmString_GetAccessor();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p, OzmString_GetAccessor()) << "one accessor for the process";
  EXPECT_FALSE(p->IsCollection(nullptr));

  struct Case_s
  {
    const char *szName;
    const char *szStart; // the field's text before the write
    const char *szText;
    int32_t nLength;
    const char *szExpected;
  };
  const Case_s aCases[] = {
      {"length 0 reads up to the terminator", "", "Seismic", 0, "Seismic"},
      {"a length takes that many bytes", "", "Seismic", 4, "Seis"},
      {"a longer text replaces a shorter one", "abc", "abcdefghijklmnopqrstuvwxyz", 0,
       "abcdefghijklmnopqrstuvwxyz"},
      {"null clears", "old", nullptr, 0, ""},
      {"an empty text clears", "old", "", 0, ""},
      {"a negative length clears", "old", "new", -3, ""},
      {"UTF-8 passes unchanged", "", "d\xC3\xA9j\xC3\xA0", 0, "d\xC3\xA9j\xC3\xA0"},
  };
  for (const Case_s &c : aCases) {
    SCOPED_TRACE(c.szName);
    OzmString_c cField(c.szStart);
    p->SetText(&cField, c.szText, c.nLength);
    EXPECT_STREQ(p->GetText(&cField), c.szExpected);
    EXPECT_STREQ(cField.GetNonNullBuffer(), c.szExpected) << "the write reaches the engine string";
    EXPECT_EQ(p->DataSize(&cField), (int32_t)std::string(c.szExpected).size());
    EXPECT_EQ(p->Data(&cField), p->GetText(&cField));
  }
}

TEST(OzmStringAccessor, AtomicAndWideFormsMatchTheTextForm)
{
  const IOzmString *p = OzmString_GetAccessor();
  OzmString_c cField;
  EXPECT_STREQ(p->GetText(&cField), "") << "an empty string reads as \"\", never null";
  EXPECT_EQ(p->GetTextW(&cField)[0], u'\0');

  p->SetData(&cField, "Inline", 3);
  EXPECT_STREQ(p->GetText(&cField), "Inl");

  p->SetTextW(&cField, u"d\u00E9j\u00E0", 0);
  EXPECT_STREQ(p->GetText(&cField), "d\xC3\xA9j\xC3\xA0") << "wide text is stored as the engine's 8-bit text";
  EXPECT_EQ(std::u16string(p->GetTextW(&cField)), u"d\u00E9j\u00E0");
  p->SetTextW(&cField, nullptr, 0);
  EXPECT_STREQ(p->GetText(&cField), "");
}
