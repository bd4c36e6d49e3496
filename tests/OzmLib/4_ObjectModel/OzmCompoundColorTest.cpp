// Compound and colour members: creation values, component names, copies of objects, and the colour
// arithmetic that renderers and clients call.

#include "OzmListKindsTestSupport.h"

class OzmCompoundColorTest : public OzmListKindsTest_c
{
protected:
  void SetUp() override
  {
    OzmListKindsTest_c::SetUp();
    uHolder = RegisterListHolder();
  }
  uint16_t uHolder = 0;
};

TEST_F(OzmCompoundColorTest, NewMembersHoldTheirCreationValues)
{
  ListHolder_c *pHolder = CreateHolder(uHolder);
  const OzmR64x9_s oIdentity = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  EXPECT_EQ(memcmp(&pHolder->cRotation, &oIdentity, sizeof(oIdentity)), 0);
  const OzmR32x16_s oZeros = {};
  EXPECT_EQ(memcmp(&pHolder->cMatrix, &oZeros, sizeof(oZeros)), 0) << "no creation handler, no default";
  EXPECT_EQ(pHolder->cArea.cMin.rX, 0.0f);
  EXPECT_EQ(pHolder->cArea.cMax.rX, 1.0f);
  EXPECT_EQ(pHolder->cArea.cMax.rY, 1.0f);
  EXPECT_EQ(pHolder->cRange.nMin, 0);
  EXPECT_EQ(pHolder->cRange.nMax, 0);
  EXPECT_EQ(OzmRGBAColor_GetARGB32(&pHolder->cColor), 0xFFFFFFFFu) << "its registered default";
  EXPECT_EQ(pHolder->lcPoints.GetCount(), 0) << "the empty default list";
  EXPECT_EQ(pHolder->cSlot.GetFirst(), nullptr);

  // Asking an integer range for "rMin" gives its "nMin".
  pHolder->cRange.nMin = 7;
  const OzmSubObjType_c *pMin = nullptr;
  void *pField = OzmObjType_FindSubObjOfValue(&pHolder->cRange, Kind("N32Range"), "rMin", &pMin);
  EXPECT_EQ(pField, &pHolder->cRange.nMin);
  EXPECT_EQ(*static_cast<int32_t *>(pField), 7);
  OzmObj_DeleteOzmObj(pHolder, 0);
}

// A member-wise copy of an object takes the full ids along, never the objects of its containers.
TEST_F(OzmCompoundColorTest, CopiesTakeFullIdsButNotStrongReferences)
{
  ListHolder_c *pFrom = CreateHolder(uHolder);
  ListHolder_c *pTo = CreateHolder(uHolder);
  OzmObj_c *pChild = OzmObj_Create(nullptr, OzmObjType_GetRootTypeID(), {.isNotify = false});
  pFrom->cSlot.InsertFirst(pChild);
  pFrom->gTarget.Set(77, pChild->oSelf);
  pFrom->cColor = {300, -1, 128, 0};
  CopyMember(pTo, pFrom, Member(pFrom, "gTarget"));
  CopyMember(pTo, pFrom, Member(pFrom, "cSlot"));
  CopyMember(pTo, pFrom, Member(pFrom, "cColor"));
  EXPECT_EQ(pTo->gTarget.nThreadID, 77);
  EXPECT_EQ(pTo->gTarget.nObjID, pChild->oSelf);
  EXPECT_EQ(pTo->cSlot.GetFirst(), nullptr);
  EXPECT_EQ(pFrom->cSlot.GetFirst(), pChild);
  EXPECT_NE(CompareMember(pTo, pFrom, Member(pFrom, "cSlot")), 0);
  // Colour components are not clamped: they are copied and written as they are.
  EXPECT_EQ(pTo->cColor.nR, 300);
  const std::string sText = WriteText(&pTo->cColor, Kind("OzmRGBAColor"), TextMode::Compact);
  EXPECT_EQ(sText, "300,-1,128,0");
  OzmObj_DeleteOzmObj(pTo, 0);
  OzmObj_DeleteOzmObj(pFrom, 0);
}

TEST_F(OzmCompoundColorTest, RealComponentsCompareByTheirBytes)
{
  const uint16_t uKind = Kind("R64x3");
  OzmR64x3_s oA = {1, 0.0, 2}, oB = {1, -0.0, 2};
  OzmR32x2_s oPoint = {0, 0};
  EXPECT_NE(Compare(&oA, &oB, uKind), 0);
  EXPECT_NE(Hash(&oA, uKind), Hash(&oB, uKind));
  oB.rY = 0.0;
  EXPECT_EQ(Compare(&oA, &oB, uKind), 0);
  OzmR32x2_Set(&oPoint, 1.5f, -2.0f);
  EXPECT_EQ(oPoint.rX, 1.5f);
  EXPECT_EQ(oPoint.rY, -2.0f);
}

TEST(OzmColor, PackingAndArithmetic)
{
  OzmRGBColor_s oRGB = {255, 128, 0};
  EXPECT_EQ(OzmRGBColor_GetRGB24(&oRGB), 0xFF8000u);
  OzmRGBColor_SetFromRGB24(&oRGB, 0x123456);
  EXPECT_EQ(oRGB.nR, 0x12);
  EXPECT_EQ(oRGB.nB, 0x56);
  OzmRGBAColor_s oRGBA = {};
  OzmRGBAColor_SetFromARGB32(&oRGBA, 0x80FF0000u);
  EXPECT_EQ(oRGBA.nR, 255);
  EXPECT_EQ(oRGBA.nG, 0);
  EXPECT_EQ(oRGBA.nA, 128);
  EXPECT_EQ(OzmRGBAColor_GetARGB32(&oRGBA), 0x80FF0000u);

  OzmRGBColor_s oBlack = {0, 0, 0};
  const OzmRGBColor_s oWhite = {255, 255, 255};
  OzmRGBColor_BlendTowards(&oBlack, &oWhite, 255);
  EXPECT_EQ(oBlack.nR, 254) << "the weight divides by 256";
  OzmRGBColor_s oWide = {-5, 300, 7};
  OzmRGBColor_Clamp(&oWide);
  EXPECT_EQ(oWide.nR, 0);
  EXPECT_EQ(oWide.nG, 255);
  EXPECT_EQ(oWide.nB, 7);

  const OzmRGBAColor_s oZero = {0, 0, 0, 0}, oOne = {1, 1, 1, 1};
  OzmRGBAColor_s oLerp = {};
  OzmRGBAColor_Lerp255(&oLerp, &oZero, &oOne, 255);
  EXPECT_EQ(OzmRGBAColor_GetARGB32(&oLerp), 0x01010101u) << "the division truncates towards zero";
  OzmRGBAColor_Lerp255(&oLerp, &oOne, &oZero, 0);
  EXPECT_EQ(OzmRGBAColor_GetARGB32(&oLerp), 0u) << "weight 0 gives b";

  OzmRGBAColor_s oSum = {10, 20, 30, 40};
  OzmRGBAColor_Add(&oSum, &oOne);
  OzmRGBAColor_DivideBy(&oSum, 1);
  EXPECT_EQ(oSum.nR, 11);
  OzmRGBAColor_DivideBy(&oSum, 0);
  EXPECT_EQ(oSum.nR, 11);
  OzmRGBAColor_DivideBy(&oSum, 2);
  EXPECT_EQ(oSum.nR, 5);
  EXPECT_EQ(oSum.nA, 20);

  // Compositing.
  OzmRGBAColor_s oDest = {10, 20, 30, 100};
  const OzmRGBAColor_s oOpaque = {200, 100, 50, 255}, oClear = {1, 2, 3, 0};
  OzmRGBAColor_BlendOver(&oDest, &oClear);
  EXPECT_EQ(OzmRGBAColor_GetARGB32(&oDest), 0x640A141Eu) << "a transparent source changes nothing";
  OzmRGBAColor_BlendOver(&oDest, &oOpaque);
  EXPECT_EQ(OzmRGBAColor_GetARGB32(&oDest), 0xFFC86432u) << "an opaque source replaces";
  OzmRGBAColor_s oEmpty = {9, 9, 9, 0};
  const OzmRGBAColor_s oHalf = {100, 100, 100, 128};
  OzmRGBAColor_BlendOver(&oEmpty, &oHalf);
  EXPECT_EQ(OzmRGBAColor_GetARGB32(&oEmpty), 0x80646464u) << "over nothing the source is taken whole";
  OzmRGBAColor_s oMix = {0, 0, 0, 255};
  OzmRGBAColor_BlendOver(&oMix, &oHalf);
  EXPECT_EQ(oMix.nR, (128 * 100 + 127) / 255);
  EXPECT_EQ(oMix.nA, 128 + (127 * 255 + 127) / 255);

  EXPECT_EQ(OzmColor_SwapRedBlue(0x11223344u), 0x11443322u);
  EXPECT_EQ(OzmColor_SwapRedBlue(OzmColor_SwapRedBlue(0xA1B2C3D4u)), 0xA1B2C3D4u);
  EXPECT_EQ(OzmColor_LerpARGB32(0x00000000u, 0xFF804020u, 0.5f), 0x7F402010u);
  EXPECT_EQ(OzmColor_LerpARGB32(0x10203040u, 0xFF804020u, 0.0f), 0x10203040u);
  EXPECT_EQ(OzmColor_BilinearARGB32(0x11111111u, 0, 0, 0, 0.0, 0.0), 0x11111111u);
  EXPECT_EQ(OzmColor_BilinearARGB32(0x00000000u, 0x00FF0000u, 0x000000FFu, 0x00FFFFFFu, 1.0, 1.0),
            0x00FFFFFFu);
  EXPECT_EQ(OzmColor_BilinearARGB32(0x00000000u, 0x00FF0000u, 0x000000FFu, 0x00FFFFFFu, 0.5, 0.5),
            0x007F3F7Fu);
}

TEST(OzmColor, HSVConversions)
{
  struct Case
  {
    int32_t nR, nG, nB, nH, nS, nV;
  };
  const Case lCases[] = {
      {255, 0, 0, 0, 255, 255},     {0, 255, 0, 120, 255, 255}, {0, 0, 255, 240, 255, 255},
      {128, 128, 128, 0, 0, 128},   {0, 0, 0, 0, 0, 0},         {255, 255, 0, 60, 255, 255},
      {255, 0, 255, 300, 255, 255}, {100, 50, 50, 0, 127, 100},
  };
  for (const Case &c : lCases) {
    SCOPED_TRACE(std::to_string(c.nR) + "," + std::to_string(c.nG) + "," + std::to_string(c.nB));
    const OzmRGBColor_s oColor = {c.nR, c.nG, c.nB};
    int32_t nH = -1, nS = -1, nV = -1;
    OzmRGBColor_GetHSV(&oColor, &nH, &nS, &nV);
    EXPECT_EQ(nH, c.nH);
    EXPECT_EQ(nS, c.nS);
    EXPECT_EQ(nV, c.nV);
    OzmColor_RGBToHSV(c.nR, c.nG, c.nB, &nH, &nS, &nV);
    EXPECT_EQ(nH, c.nH);
  }
  struct Back
  {
    int32_t nH, nS, nV, nR, nG, nB;
  };
  const Back lBack[] = {
      {360, 255, 255, 255, 0, 0}, {0, 255, 255, 255, 0, 0},    {120, 255, 255, 0, 255, 0},
      {240, 255, 255, 0, 0, 255}, {60, 255, 255, 255, 255, 0}, {0, 0, 128, 128, 128, 128},
      {-30, 255, 255, 0, 0, 0},   {-90, 255, 255, 0, 0, 0},    {330, 255, 255, 255, 0, 127},
  };
  for (const Back &c : lBack) {
    SCOPED_TRACE(c.nH);
    OzmRGBColor_s oColor = {};
    OzmRGBColor_SetFromHSV(&oColor, c.nH, c.nS, c.nV);
    EXPECT_EQ(oColor.nR, c.nR);
    EXPECT_EQ(oColor.nG, c.nG);
    EXPECT_EQ(oColor.nB, c.nB);
  }
}
