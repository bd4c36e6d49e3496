#include "9_Graphics/OzmBmp.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A stand-in for the object table: published bitmaps by id.
std::map<int64_t, OzmBmp_c *> g_mObjects;
std::vector<std::string> g_vObjectCalls;

bool CreateObj(int64_t nID, OzmBmp_c *pBmp)
{
  g_mObjects[nID] = pBmp;
  g_vObjectCalls.push_back("create " + std::to_string(nID));
  return true;
}
void DeleteObj(int64_t nID, OzmBmp_c *)
{
  g_mObjects.erase(nID);
  g_vObjectCalls.push_back("delete " + std::to_string(nID));
}
OzmBmp_c *FindObj(int64_t nID)
{
  auto it = g_mObjects.find(nID);
  return it == g_mObjects.end() ? nullptr : it->second;
}

class OzmBmpObjects : public ::testing::Test
{
protected:
  void SetUp() override
  {
    const OzmBmpObjHooks_s oHooks = {CreateObj, DeleteObj, FindObj};
    OzmBmp_SetObjHooks(&oHooks);
  }
  void TearDown() override
  {
    OzmBmp_SetObjHooks(nullptr);
    g_mObjects.clear();
    g_vObjectCalls.clear();
  }
};

// Pixel at (x, y from the top) of the resolved bitmap.
uint32_t At(const OzmBmp_c &r, int32_t x, int32_t y)
{
  const OzmBmp_c *p = r.Resolve();
  return p->GetPixels()[(int64_t)(p->cSize.nY - 1 - y) * p->nPitch + x];
}

// A bitmap whose pixel at (x, y from the top) is 0x010000 * y + x.
OzmBmp_c Numbered(int32_t nWidth, int32_t nHeight)
{
  std::vector<uint32_t> v((size_t)(nWidth * nHeight));
  for (int32_t y = 0; y < nHeight; ++y)
    for (int32_t x = 0; x < nWidth; ++x)
      v[(size_t)((nHeight - 1 - y) * nWidth + x)] = 0x010000u * (uint32_t)y + (uint32_t)x;
  return OzmBmp_c(v.data(), nWidth, nHeight, nullptr);
}

} // namespace

TEST(OzmBmp, NameHashIsFixedAndNeverBelowTheObjectIDs)
{
  EXPECT_EQ(OzmBmp_HashName("OZMLIBBMP_FILE"), 311331260);
  EXPECT_EQ(OzmBmp_HashName("a"), 1370455836);
  EXPECT_EQ(OzmBmp_HashName("OZMLIBBMP_OZMOBJWORKGROUP"), 2970472747);
  EXPECT_EQ(OzmBmp_HashName(std::string(200, 'x').c_str()), 3137377649) << "only the first 128 bytes count";
  EXPECT_EQ(OzmBmp_HashName(""), 1000000);
  EXPECT_EQ(OzmBmp_HashName(nullptr), 1000000);
  for (int i = 0; i < 2000; ++i) {
    const std::string s = "icon" + std::to_string(i);
    ASSERT_GE(OzmBmp_HashName(s.c_str()), 1000000);
    ASSERT_EQ(OzmBmp_HashName(s.c_str()), OzmBmp_HashName(s.c_str()));
  }
}

TEST(OzmBmp, ConstructionAndRowsFromTheTop)
{
  OzmBmp_c oFill(3, 2, 0x123456, nullptr);
  EXPECT_EQ(oFill.GetWidth() * 10 + oFill.GetHeight(), 32);
  EXPECT_EQ(oFill.GetPitch(), 3);
  EXPECT_EQ(oFill.cBLOB.GetSize(), 24);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(oFill.GetPixels()[i], 0x123456u);
  int32_t w, h;
  oFill.GetSize(&w, &h);
  EXPECT_EQ(w * 10 + h, 32);
  int32_t aFormat[2];
  oFill.cBLOB.GetFormat(&aFormat[0], &aFormat[1]);
  EXPECT_EQ(aFormat[0] * 10 + aFormat[1], 21) << "unsigned 32-bit, one component";

  // Storage row 0 is the bottom row.
  OzmBmp_c oNumbered = Numbered(4, 3);
  EXPECT_EQ(oNumbered.GetPixels()[0], 0x020000u);
  EXPECT_EQ(At(oNumbered, 3, 0), 0x000003u);

  // A rectangle counted from the top; what lies outside the source reads as the key.
  OzmBmp_c oCut(oNumbered, 1, 1, 2, 2, nullptr);
  EXPECT_EQ(At(oCut, 0, 0), 0x010001u);
  EXPECT_EQ(At(oCut, 1, 1), 0x020002u);
  OzmBmp_c oEdge(oNumbered, 3, 2, 2, 2, nullptr);
  EXPECT_EQ(At(oEdge, 0, 0), 0x020003u);
  EXPECT_EQ(At(oEdge, 1, 0), OZMBMP_KEY);
  EXPECT_EQ(At(oEdge, 0, 1), OZMBMP_KEY);
  OzmBmp_c oOutside(oNumbered, -100, 50, 2, 2, nullptr);
  EXPECT_EQ(At(oOutside, 1, 1), OZMBMP_KEY);

  // Sizes from outside are checked.
  struct Case
  {
    const char *szName;
    OzmBmp_c o;
  };
  const uint32_t aPixel[1] = {7};
  const Case lCases[] = {
      {"negative width", OzmBmp_c(-3, 2, 0, nullptr)},
      {"too many pixels", OzmBmp_c(1 << 15, 1 << 15, 0, nullptr)},
      {"null pixels", OzmBmp_c(nullptr, 4, 4, nullptr)},
      {"negative pixel size", OzmBmp_c(aPixel, 1, -1, nullptr)},
      {"negative rectangle", OzmBmp_c(oNumbered, 0, 0, -2, 2, nullptr)},
  };
  for (const Case &c : lCases) {
    EXPECT_TRUE(c.o.IsEmpty()) << c.szName;
    EXPECT_EQ(c.o.cBLOB.GetSize(), 0) << c.szName;
  }
  OzmBmp_c oEmpty;
  EXPECT_TRUE(oEmpty.IsEmpty());
  EXPECT_EQ(oEmpty.GetPixels(), nullptr);
  EXPECT_EQ(oEmpty.LockPixels(), nullptr);
}

TEST(OzmBmp, PixelBlockMustCoverTheSize)
{
  // Size, pitch and block are published members a client can set apart.
  OzmBmp_c o(4, 4, 0x111111, nullptr);
  o.cSize = {8, 8};
  EXPECT_EQ(o.GetPixels(), nullptr);
  EXPECT_EQ(o.LockPixels(), nullptr);
  o.SetPixel(7, 7, 1); // ignored
  OzmBmp_c oCut(o, 0, 0, 2, 2, nullptr);
  EXPECT_EQ(At(oCut, 0, 0), OZMBMP_KEY);
  EXPECT_NE(o.GetDisabledBmp(nullptr), nullptr);
  EXPECT_NE(o.GetScaledBmp(2, 2, 0), nullptr);
  o.cSize = {4, 4};
  o.nPitch = 2;
  EXPECT_EQ(o.GetPixels(), nullptr) << "pitch below the width";
  o.nPitch = 4;
  OzmBmp_c oOther(2, 2, 0x222222, nullptr);
  o.Overlay(&oOther);
  EXPECT_EQ(At(o, 0, 3), 0x222222u) << "bottom-left: storage rows line up";
  EXPECT_EQ(At(o, 0, 0), 0x111111u) << "outside the smaller overlay";
}

TEST(OzmBmp, SetPixelOverlayAndCopyOnWrite)
{
  OzmBmp_c o(3, 3, 0, nullptr);
  o.SetPixel(0, 0, 0xAB);
  EXPECT_EQ(o.GetPixels()[6], 0xABu) << "top row is storage row 2";
  o.SetPixel(-1, 0, 1);
  o.SetPixel(3, 0, 1);
  o.SetPixel(0, 3, 1);

  OzmBmp_c oCopy = o;
  EXPECT_EQ(oCopy.cBLOB.GetData(), o.cBLOB.GetData()) << "copies share the pixels";
  oCopy.SetPixel(1, 1, 0xCD);
  EXPECT_EQ(At(o, 1, 1), 0u) << "the first write copies";
  EXPECT_EQ(At(oCopy, 1, 1), 0xCDu);

  OzmBmp_c oOverlay(3, 3, (int32_t)OZMBMP_KEY, nullptr);
  oOverlay.SetPixel(2, 2, 0x77);
  oCopy.Overlay(&oOverlay);
  EXPECT_EQ(At(oCopy, 2, 2), 0x77u);
  EXPECT_EQ(At(oCopy, 1, 1), 0xCDu) << "key pixels are skipped";
  EXPECT_EQ(At(oCopy, 0, 0), 0xABu);

  oCopy.AssignAndOverlay(&o, &oOverlay);
  EXPECT_EQ(At(oCopy, 2, 2), 0x77u);
  EXPECT_EQ(At(oCopy, 1, 1), 0u);

  oCopy = nullptr;
  EXPECT_TRUE(oCopy.IsEmpty());
  o = o;
  EXPECT_EQ(At(o, 0, 0), 0xABu);
}

TEST(OzmBmp, Swatches)
{
  OzmBmp_c o;
  o.MakeSwatch(10, 20, 30, 255, 16, 16);
  for (int i = 1; i < 15; ++i)
    for (int j = 1; j < 15; ++j)
      ASSERT_EQ(o.GetPixels()[i * 16 + j], 0x0A141Eu) << i << "," << j;
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(o.GetPixels()[k], 0u);
    EXPECT_EQ(o.GetPixels()[15 * 16 + k], 0u);
    EXPECT_EQ(o.GetPixels()[k * 16], 0u);
    EXPECT_EQ(o.GetPixels()[k * 16 + 15], 0u);
  }

  o.MakeSwatch(10, 20, 30, 0, 16, 16);
  EXPECT_EQ(o.GetPixels()[1 * 16 + 1], 0x808080u) << "(1 ^ 1) & 4 == 0";
  EXPECT_EQ(o.GetPixels()[1 * 16 + 5], 0xFFFFFFu);
  EXPECT_EQ(o.GetPixels()[5 * 16 + 5], 0x808080u);
  EXPECT_EQ(o.GetPixels()[4 * 16 + 1], 0xFFFFFFu);
  EXPECT_EQ(o.GetPixels()[8 * 16 + 5], 0x0A141Eu) << "upper half: plain colour";

  o.MakeSwatch(200, 0, 100, 100, 8, 8);
  // Row 1, column 5: bit 2 of 1 ^ 5 set, g = 255 x 155.
  EXPECT_EQ(o.GetPixels()[1 * 8 + 5], ((255u * 155 + 200 * 100) / 255) << 16 | ((255u * 155) / 255) << 8 |
                                          (255u * 155 + 100 * 100) / 255);
  o.MakeSwatch(999, -5, 0, 255, 4, 4);
  EXPECT_EQ(o.GetPixels()[2 * 4 + 1], 0xFF0000u) << "components taken in 0 to 255";
}

TEST(OzmBmp, DisabledLook)
{
  const uint32_t aPixels[4] = {0xFFFFFF, 0x000000, OZMBMP_KEY, 0x00FF00};
  OzmBmp_c o(aPixels, 2, 2, nullptr);
  OzmBmp_c *pDisabled = o.GetDisabledBmp(nullptr);
  ASSERT_NE(pDisabled, nullptr);
  const uint32_t uGreen = ((4 * 255) / 7) * 192 / 256 + 64;
  EXPECT_EQ(std::vector<uint32_t>(pDisabled->GetPixels(), pDisabled->GetPixels() + 4),
            (std::vector<uint32_t>{0xFFFFFF, 0x404040, OZMBMP_KEY, uGreen * 0x010101}));
  EXPECT_EQ(o.GetDisabledBmp(nullptr), pDisabled) << "cached";

  const uint32_t aOverlay[4] = {OZMBMP_KEY, 0xFFFFFF, OZMBMP_KEY, OZMBMP_KEY};
  OzmBmp_c oOverlay(aOverlay, 2, 2, nullptr);
  OzmBmp_c *pWithOverlay = o.GetDisabledBmp(&oOverlay);
  EXPECT_NE(pWithOverlay, pDisabled);
  EXPECT_EQ(pWithOverlay->GetPixels()[1], 0xFFFFFFu) << "the overlay drawn first";
  EXPECT_EQ(pWithOverlay->GetPixels()[0], 0xFFFFFFu);
  EXPECT_EQ(o.GetDisabledBmp(nullptr), pDisabled);

  // A change drops every derived picture; the next one shows the change.
  o.SetPixel(0, 1, 0x000000);
  EXPECT_EQ(o.GetDisabledBmp(nullptr)->GetPixels()[0], 0x404040u);
  o.LockPixels()[0] = 0xFFFFFF;
  o.UnlockPixels();
  EXPECT_EQ(o.GetDisabledBmp(nullptr)->GetPixels()[0], 0xFFFFFFu);

  // Assigning one of its own derived pictures to the bitmap is safe.
  o = *o.GetDisabledBmp(nullptr);
  EXPECT_EQ(o.GetPixels()[1], 0x404040u);
  o.Overlay(o.GetDisabledBmp(nullptr));
  EXPECT_EQ(o.GetPixels()[1], 0x707070u) << "grey of 0x404040";
}

TEST(OzmBmp, ScaledCopies)
{
  OzmBmp_c oKey(48, 48, (int32_t)OZMBMP_KEY, nullptr);
  EXPECT_EQ(oKey.GetScaledBmp(48, 48, 0), &oKey);
  OzmBmp_c *pSmall = oKey.GetScaledBmp(16, 16, 0x123456);
  ASSERT_NE(pSmall, nullptr);
  for (int i = 0; i < 256; ++i)
    ASSERT_EQ(pSmall->GetPixels()[i], OZMBMP_KEY);
  EXPECT_EQ(OzmBmp_c().GetScaledBmp(4, 4, 0), nullptr);
  EXPECT_EQ(oKey.GetScaledBmp(-4, 4, 0), nullptr);
  EXPECT_EQ(oKey.GetScaledBmp(1 << 20, 1 << 20, 0), nullptr);

  // Bilinear byte by byte, truncated, the last column repeated.
  const uint32_t aRamp[2] = {0x000000, 0x20FF10};
  OzmBmp_c oRamp(aRamp, 2, 1, nullptr);
  OzmBmp_c *pRamp = oRamp.GetScaledBmp(4, 1, 0);
  EXPECT_EQ(std::vector<uint32_t>(pRamp->GetPixels(), pRamp->GetPixels() + 4),
            (std::vector<uint32_t>{0x000000, 0x107F08, 0x20FF10, 0x20FF10}));

  // Enlarging a uniform picture keeps it uniform; shrinking averages in the background next to keys.
  OzmBmp_c oRed(4, 4, 0xC00000, nullptr);
  OzmBmp_c *pBig = oRed.GetScaledBmp(9, 7, 0);
  for (int i = 0; i < 63; ++i)
    ASSERT_EQ(pBig->GetPixels()[i], 0xC00000u);
  OzmBmp_c oHalf(8, 8, 0xC00000, nullptr);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 4; ++x)
      oHalf.SetPixel(x, y, OZMBMP_KEY);
  OzmBmp_c *pShrunk = oHalf.GetScaledBmp(4, 4, 0x0000F0);
  const uint32_t uEdge = pShrunk->GetPixels()[1], uInside = pShrunk->GetPixels()[3];
  EXPECT_EQ(pShrunk->GetPixels()[0], OZMBMP_KEY) << "sees only keys";
  EXPECT_TRUE((uEdge & 0xFF) > 0 && (uEdge >> 16) > 0) << std::hex << uEdge;
  EXPECT_EQ(uInside, 0xC00000u);
  EXPECT_EQ(oHalf.GetScaledBmp(4, 4, 0x0000F0), pShrunk);
  EXPECT_NE(oHalf.GetScaledBmp(4, 4, 0x00F000), pShrunk) << "the background is part of the key";
}

TEST(OzmBmp, ScaledCacheEvictsTheLeastRecentlyReturned)
{
  OzmBmp_c o(48, 48, 0x404040, nullptr);
  // Each cached picture gets a mark; a rebuilt one has none.
  auto Get = [&](int n) { return o.GetScaledBmp(n, n, 0); };
  auto IsMarked = [](OzmBmp_c *p) { return p->GetPixels()[0] == 0xABCDEFu; };
  auto Mark = [](OzmBmp_c *p) {
    p->LockPixels()[0] = 0xABCDEF;
    p->UnlockPixels();
  };
  for (int n = 1; n <= 32; ++n)
    Mark(Get(n));
  EXPECT_TRUE(IsMarked(Get(1))) << "hit, and now the most recent";
  OzmBmp_c *p33 = Get(33);
  EXPECT_FALSE(IsMarked(p33));
  Mark(p33);
  for (int n = 3; n <= 33; ++n)
    EXPECT_TRUE(IsMarked(Get(n))) << n << " survived";
  EXPECT_TRUE(IsMarked(Get(1)));
  EXPECT_FALSE(IsMarked(Get(2))) << "size 2 was the least recently returned";
}

TEST_F(OzmBmpObjects, PublishedBitmapsAndReferences)
{
  OzmBmp_c *pIcon = new OzmBmp_c(2, 2, 0x334455, "MY_ICON");
  const int64_t nID = OzmBmp_HashName("MY_ICON");
  EXPECT_EQ(pIcon->GetOwnObjID(), nID);
  EXPECT_EQ(FindObj(nID), pIcon);

  OzmBmp_c oRef = *pIcon;
  EXPECT_EQ(oRef.oBmpObj, nID) << "a reference, not a second owner";
  EXPECT_EQ(oRef.cBLOB.GetSize(), 0);
  EXPECT_EQ(oRef.GetWidth(), 2);
  EXPECT_EQ(oRef.Resolve(), pIcon);
  EXPECT_EQ(At(oRef, 1, 1), 0x334455u);
  OzmBmp_c oRefOfRef;
  oRefOfRef = oRef;
  EXPECT_EQ(oRefOfRef.oBmpObj, nID);
  EXPECT_EQ(oRefOfRef.GetDisabledBmp(nullptr), pIcon->GetDisabledBmp(nullptr))
      << "cached at the resolved one";

  // A change to a reference lands in a copy of the referred pixels.
  OzmBmp_c oEdited = *pIcon;
  oEdited.SetPixel(0, 0, 0x010203);
  EXPECT_EQ(oEdited.oBmpObj, -1);
  EXPECT_EQ(At(oEdited, 0, 0), 0x010203u);
  EXPECT_EQ(At(oEdited, 1, 1), 0x334455u);
  EXPECT_EQ(At(*pIcon, 0, 0), 0x334455u);

  delete pIcon;
  EXPECT_EQ(g_vObjectCalls,
            (std::vector<std::string>{"create " + std::to_string(nID), "delete " + std::to_string(nID)}));
  EXPECT_TRUE(oRef.IsEmpty()) << "the object is gone: the reference reads as itself";
  EXPECT_EQ(oRef.Resolve(), &oRef);

  // A bitmap that refers to its own object ends the chain instead of looping.
  OzmBmp_c oLoop(1, 1, 5, "LOOP");
  oLoop.oBmpObj = OzmBmp_HashName("LOOP");
  EXPECT_EQ(oLoop.Resolve(), &oLoop);
  OzmBmp_c oA(1, 1, 1, "A"), oB(1, 1, 2, "B");
  oA.oBmpObj = oB.GetOwnObjID();
  oB.oBmpObj = oA.GetOwnObjID();
  EXPECT_NE(oA.Resolve(), nullptr);
  oA.oBmpObj = oB.oBmpObj = -1;

  // Clearing a published bitmap deletes its object.
  oLoop.Clear();
  EXPECT_EQ(FindObj(OzmBmp_HashName("LOOP")), nullptr);
  EXPECT_EQ(oLoop.GetOwnObjID(), -1);
}

TEST(OzmBmp, WithoutAnObjectLayerNamesPublishNothing)
{
  OzmBmp_c oIcon(2, 2, 0x10, "NOBODY");
  EXPECT_EQ(oIcon.GetOwnObjID(), -1);
  OzmBmp_c oCopy = oIcon;
  EXPECT_EQ(oCopy.oBmpObj, -1);
  EXPECT_EQ(At(oCopy, 0, 0), 0x10u) << "a plain copy";
}
