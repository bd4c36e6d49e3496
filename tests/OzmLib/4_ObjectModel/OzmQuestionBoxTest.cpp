#include "4_ObjectModel/OzmQuestionBox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Asked
{
  std::string sText, sCaption;
  uint32_t uStyle = 0;
  int32_t nDefault = 0;
  int32_t nShowingInside = 0;
  int64_t nAnswer = 0;
};

int64_t Ask(void *pUserData, const char *szText, const char *szCaption, uint32_t uStyle,
            int32_t nDefaultAnswer)
{
  Asked &r = *static_cast<Asked *>(pUserData);
  r.sText = szText;
  r.sCaption = szCaption;
  r.uStyle = uStyle;
  r.nDefault = nDefaultAnswer;
  r.nShowingInside = OzmQuestionBox_GetShowingCount();
  return r.nAnswer;
}

int64_t Throw(void *, const char *, const char *, uint32_t, int32_t)
{
  throw 1;
}

} // namespace

TEST(OzmQuestionBox, AsksTheRegisteredCallback)
{
  EXPECT_EQ(OzmQuestionBox_Show("Save?", "Close workspace", 3, 2), 2) << "without a callback: the default";
  EXPECT_EQ(OzmQuestionBox_GetShowingCount(), 0);

  Asked oAsked;
  oAsked.nAnswer = (int64_t)1 << 40;
  OzmQuestionBox_SetCallback(&Ask, &oAsked);
  EXPECT_EQ(OzmQuestionBox_Show("You have made changes to the workspace. Save before closing?",
                                "Close workspace", 3, 2),
            (int64_t)1 << 40);
  EXPECT_EQ(oAsked.sText, "You have made changes to the workspace. Save before closing?");
  EXPECT_EQ(oAsked.sCaption, "Close workspace");
  EXPECT_EQ(oAsked.uStyle, 3u);
  EXPECT_EQ(oAsked.nDefault, 2);
  EXPECT_EQ(oAsked.nShowingInside, 1) << "counted while the question is shown";
  EXPECT_EQ(OzmQuestionBox_GetShowingCount(), 0);

  // A later registration replaces the first, user data included; a throwing host leaves the count right.
  Asked oOther;
  oOther.nAnswer = 7;
  OzmQuestionBox_SetCallback(&Ask, &oOther);
  EXPECT_EQ(OzmQuestionBox_Show("a", "b", 0, 0), 7);
  EXPECT_EQ(oAsked.sText, "You have made changes to the workspace. Save before closing?");
  OzmQuestionBox_SetCallback(&Throw, nullptr);
  EXPECT_ANY_THROW(OzmQuestionBox_Show("a", "b", 0, 0));
  EXPECT_EQ(OzmQuestionBox_GetShowingCount(), 0);
  OzmQuestionBox_SetCallback(nullptr, nullptr);
}
