#include "9_Graphics/OzmBmpStock.h"

#include <cmath>

#include "9_Graphics/OzmBmp.h"

namespace {

const OzmBmpStockInfo_s kStock[OZMBMP_STOCK_COUNT] = {
    {"OZMLIBBMP_OZMOBJWORKGROUP", 144, 96, 48, 48},
    {"OZMLIBBMP_OZMOBJCOMPUTER_GUI", 288, 96, 48, 48},
    {"OZMLIBBMP_OZMOBJCOMPUTER_GUI_UNAVAILABLE", 336, 96, 48, 48},
    {"OZMLIBBMP_OZMOBJCOMPUTER_NOGUI", 384, 96, 48, 48},
    {"OZMLIBBMP_OZMOBJCOMPUTER_NOGUI_UNAVAILABLE", 432, 96, 48, 48},
    {"OZMLIBBMP_OZMOBJAPP", 96, 48, 48, 48},
    {"OZMLIBBMP_OZMOBJTHREAD", 240, 0, 48, 48},
    {"OZMLIBBMP_OZMOBJTHREADINBOX", 192, 96, 48, 48},
    {"OZMLIBBMP_OZMOBJSHAREDFOLDERS_NORMAL", 144, 48, 48, 48},
    {"OZMLIBBMP_OZMOBJSHAREDFOLDERS_OPEN", 192, 48, 48, 48},
    {"OZMLIBBMP_FOLDER_NORMAL", 144, 0, 48, 48},
    {"OZMLIBBMP_FOLDER_OPEN", 192, 0, 48, 48},
    {"OZMLIBBMP_FILE", 0, 96, 48, 48},
    {"OZMLIBBMP_CHECK_YES", 16, 64, 16, 16},
    {"OZMLIBBMP_CHECK_NO", 0, 64, 16, 16},
    {"OZMLIBBMP_RADIO_YES", 48, 64, 16, 16},
    {"OZMLIBBMP_RADIO_NO", 32, 64, 16, 16},
    {"OZMLIBBMP_OZMCOLOR", 0, 80, 16, 16},
    {"OZMLIBBMP_OZMCOLORWITHALPHA", 16, 80, 16, 16},
    {"OZMLIBBMP_OZMSTRING", 32, 80, 16, 16},
    {"OZMLIBBMP_N32", 48, 80, 16, 16},
    {"OZMLIBBMP_R32", 64, 80, 16, 16},
    {"OZMLIBBMP_OZMENUM", 80, 80, 16, 16},
    {"OZMLIBBMP_OBJCONTAINERNORMAL", 144, 144, 48, 48},
    {"OZMLIBBMP_OBJCONTAINEROPEN", 192, 144, 48, 48},
    {"OZMLIBBMP_SUBOBJCONTAINERNORMAL", 144, 192, 48, 48},
    {"OZMLIBBMP_SUBOBJCONTAINEROPEN", 192, 192, 48, 48},
    {"OZMLIBBMP_BUTTONDOWN_ENABLED", 32, 0, 16, 16},
    {"OZMLIBBMP_BUTTONDOWN_DISABLED", 32, 16, 16, 16},
    {"OZMLIBBMP_CONFIG", 240, 48, 48, 48},
    {"OZMLIBBMP_CREATETHREAD", 288, 48, 48, 48},
    {"OZMLIBBMP_DELETETHREAD", 336, 48, 48, 48},
    {"OZMLIBBMP_TERMINATEAPPLICATION", 96, 96, 48, 48},
    {"OZMLIBBMP_LAUNCHAPPLICATION", 96, 144, 48, 48},
    {"OZMLIBBMP_OZMWORKSPACE", 48, 144, 48, 48},
    {"OZMLIBBMP_OZMSCENE", 0, 144, 48, 48},
};

const OzmBmpBuiltInIcon_s kBuiltInIcons[] = {
    {nullptr, eOzmBmpFolderNormal, eOzmBmpFolderOpen},
    {"OzmObj", eOzmBmpFolderNormal, eOzmBmpFolderOpen},
    {"OzmObjWorkgroup", eOzmBmpWorkgroup, eOzmBmpWorkgroup},
    {"OzmObjComputer", eOzmBmpComputerNoGUI, eOzmBmpComputerNoGUI},
    {"OzmObjApp", eOzmBmpApp, eOzmBmpApp},
    {"OzmObjThread", eOzmBmpThread, eOzmBmpThread},
    {"OzmObjThreadInbox", eOzmBmpThreadInbox, eOzmBmpThreadInbox},
    {"OzmObjSharedFolders", eOzmBmpSharedFoldersOpen, eOzmBmpSharedFoldersOpen},
    {"OzmObjSharedFolder", eOzmBmpFolderOpen, eOzmBmpFolderOpen},
    {"OzmRGBColor", eOzmBmpColor, eOzmBmpColor},
    {"OzmRGBAColor", eOzmBmpColorWithAlpha, eOzmBmpColorWithAlpha},
    {"N8", eOzmBmpN32, eOzmBmpN32},
    {"N16", eOzmBmpN32, eOzmBmpN32},
    {"N32", eOzmBmpN32, eOzmBmpN32},
    {"N64", eOzmBmpN32, eOzmBmpN32},
    {"I8", eOzmBmpN32, eOzmBmpN32},
    {"I16", eOzmBmpN32, eOzmBmpN32},
    {"I32", eOzmBmpN32, eOzmBmpN32},
    {"I64", eOzmBmpN32, eOzmBmpN32},
    {"U8", eOzmBmpN32, eOzmBmpN32},
    {"U16", eOzmBmpN32, eOzmBmpN32},
    {"U32", eOzmBmpN32, eOzmBmpN32},
    {"U64", eOzmBmpN32, eOzmBmpN32},
    {"B8", eOzmBmpN32, eOzmBmpN32},
    {"B16", eOzmBmpN32, eOzmBmpN32},
    {"B32", eOzmBmpN32, eOzmBmpN32},
    {"B64", eOzmBmpN32, eOzmBmpN32},
    {"R32", eOzmBmpR32, eOzmBmpR32},
    {"R64", eOzmBmpR32, eOzmBmpR32},
    {"OzmString", eOzmBmpString, eOzmBmpString},
    {"OzmEnum32", eOzmBmpEnum, eOzmBmpEnum},
    {"OzmEnum64", eOzmBmpEnum, eOzmBmpEnum},
    {"OzmObjRef", eOzmBmpEnum, eOzmBmpEnum},
};

const OzmBmpBoolMemberIcon_s kBoolMemberIcons[] = {
    {"OzmObjComputer", "isLaunchApplication", eOzmBmpLaunchApplication},
    {"OzmObjApp", "isCreateThread", eOzmBmpCreateThread},
    {"OzmObjApp", "isTerminateApplication", eOzmBmpTerminateApplication},
    {"OzmObjThread", "isTerminateThread", eOzmBmpDeleteThread},
};

OzmBmp_c *g_apStock[OZMBMP_STOCK_COUNT] = {};

// ---------------------------------------------------------------------------------------------------
// Artwork: simple shapes drawn into one icon rectangle at a time, in coordinates from the icon's
// top-left corner; nothing leaves the rectangle.

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kDark = 0x303030, kGrey = 0x909090;
constexpr uint32_t kLight = 0xD8D8D8, kYellow = 0xF0C850, kPaleYellow = 0xF8E098, kBlue = 0x3070D0;
constexpr uint32_t kSky = 0x90C0F0, kRed = 0xD03020, kGreen = 0x30A040, kBrown = 0xA07040, kTan = 0xD8B080;

class Canvas
{
public:
  Canvas(uint32_t *puPixels, const OzmBmpStockInfo_s &rInfo) : m_puPixels(puPixels), m_rInfo(rInfo) {}

  int Size() const { return m_rInfo.nWidth; }
  void Put(int x, int y, uint32_t u)
  {
    if (x < 0 || y < 0 || x >= m_rInfo.nWidth || y >= m_rInfo.nHeight) return;
    const int nRow = OZMBMP_ATLAS_HEIGHT - 1 - (m_rInfo.nY + y); // storage rows run bottom-up
    m_puPixels[nRow * OZMBMP_ATLAS_WIDTH + m_rInfo.nX + x] = u;
  }
  void Fill(int x0, int y0, int x1, int y1, uint32_t u)
  {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        Put(x, y, u);
  }
  void Box(int x0, int y0, int x1, int y1, uint32_t uFill, uint32_t uEdge)
  {
    Fill(x0, y0, x1, y1, uEdge);
    Fill(x0 + 1, y0 + 1, x1 - 1, y1 - 1, uFill);
  }
  void Disk(float cx, float cy, float r, uint32_t u)
  {
    for (int y = (int)(cy - r) - 1; y <= (int)(cy + r) + 1; ++y)
      for (int x = (int)(cx - r) - 1; x <= (int)(cx + r) + 1; ++x)
        if ((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy) <= r * r) Put(x, y, u);
  }
  void Line(float x0, float y0, float x1, float y1, float rWidth, uint32_t u)
  {
    const int n = 1 + (int)(std::fabs(x1 - x0) + std::fabs(y1 - y0));
    for (int i = 0; i <= n; ++i)
      Disk(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n, rWidth / 2, u);
  }
  void Triangle(float ax, float ay, float bx, float by, float cx, float cy, uint32_t u)
  {
    auto Edge = [](float px, float py, float qx, float qy, float x, float y) {
      return (qx - px) * (y - py) - (qy - py) * (x - px);
    };
    for (int y = 0; y < m_rInfo.nHeight; ++y)
      for (int x = 0; x < m_rInfo.nWidth; ++x) {
        const float fx = x + 0.5f, fy = y + 0.5f;
        const float e0 = Edge(ax, ay, bx, by, fx, fy), e1 = Edge(bx, by, cx, cy, fx, fy);
        const float e2 = Edge(cx, cy, ax, ay, fx, fy);
        if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0)) Put(x, y, u);
      }
  }

private:
  uint32_t *m_puPixels;
  const OzmBmpStockInfo_s &m_rInfo;
};

void DrawFolder(Canvas &c, bool isOpen, bool isShared)
{
  c.Box(4, 10, 20, 16, kYellow, kBrown); // tab
  c.Box(4, 14, 43, 40, kYellow, kBrown);
  if (isOpen) c.Triangle(10, 22, 46, 22, 40, 40, kPaleYellow);
  if (isShared) {
    c.Disk(36, 36, 8, kBlue);
    c.Disk(36, 36, 4, kSky);
  }
}

void DrawMonitor(Canvas &c, int x, int y, int nSize, uint32_t uScreen)
{
  c.Box(x, y, x + nSize - 1, y + nSize * 3 / 4 - 1, uScreen, kDark);
  c.Fill(x + nSize / 2 - 2, y + nSize * 3 / 4, x + nSize / 2 + 1, y + nSize * 3 / 4 + 2, kDark);
  c.Fill(x + nSize / 4, y + nSize * 3 / 4 + 3, x + nSize * 3 / 4, y + nSize * 3 / 4 + 4, kDark);
}

void DrawCross(Canvas &c)
{
  c.Line(8, 8, 40, 40, 5, kRed);
  c.Line(40, 8, 8, 40, 5, kRed);
}

void DrawThread(Canvas &c, uint32_t uColor)
{
  for (int i = 0; i < 40; ++i)
    c.Disk(24 + 10 * std::sin(i * 0.35f), 4 + i, 2.5f, uColor);
}

void DrawBox3D(Canvas &c, int nInset, bool isOpen, uint32_t uFront)
{
  const int s = c.Size();
  c.Box(nInset, s / 3, s - 1 - nInset, s - 1 - nInset, uFront, kDark);
  if (isOpen)
    c.Triangle(nInset, s / 3, s - 1 - nInset, s / 3, s / 2, nInset, kTan);
  else
    c.Box(nInset, s / 3 - 6, s - 1 - nInset, s / 3, kTan, kDark);
}

void DrawIcon(Canvas &c, int32_t nIndex)
{
  switch (nIndex) {
  case eOzmBmpWorkgroup:
    DrawMonitor(c, 2, 4, 18, kSky);
    DrawMonitor(c, 28, 4, 18, kSky);
    DrawMonitor(c, 15, 26, 18, kSky);
    c.Line(20, 12, 28, 12, 2, kDark);
    break;
  case eOzmBmpComputerGUI:
    DrawMonitor(c, 4, 6, 40, kSky);
    break;
  case eOzmBmpComputerGUIUnavailable:
    DrawMonitor(c, 4, 6, 40, kLight);
    DrawCross(c);
    break;
  case eOzmBmpComputerNoGUI:
    c.Box(12, 4, 36, 44, kGrey, kDark);
    c.Fill(16, 10, 32, 12, kDark);
    c.Disk(24, 36, 3, kGreen);
    break;
  case eOzmBmpComputerNoGUIUnavailable:
    c.Box(12, 4, 36, 44, kLight, kDark);
    DrawCross(c);
    break;
  case eOzmBmpApp:
    c.Box(4, 6, 43, 41, kWhite, kDark);
    c.Fill(5, 7, 42, 13, kBlue);
    break;
  case eOzmBmpThread:
    DrawThread(c, kBlue);
    break;
  case eOzmBmpThreadInbox:
    c.Box(4, 18, 43, 40, kTan, kBrown);
    c.Triangle(4, 18, 43, 18, 24, 32, kPaleYellow);
    c.Line(18, 4, 18, 14, 3, kBlue);
    c.Triangle(12, 12, 24, 12, 18, 18, kBlue);
    break;
  case eOzmBmpSharedFoldersNormal:
    DrawFolder(c, false, true);
    break;
  case eOzmBmpSharedFoldersOpen:
    DrawFolder(c, true, true);
    break;
  case eOzmBmpFolderNormal:
    DrawFolder(c, false, false);
    break;
  case eOzmBmpFolderOpen:
    DrawFolder(c, true, false);
    break;
  case eOzmBmpFile:
    c.Box(8, 4, 39, 43, kWhite, kDark);
    c.Triangle(30, 4, 39, 4, 39, 13, kLight);
    for (int y = 14; y <= 36; y += 6)
      c.Fill(13, y, 33, y + 1, kGrey);
    break;
  case eOzmBmpCheckYes:
  case eOzmBmpCheckNo:
    c.Box(1, 1, 14, 14, kWhite, kDark);
    if (nIndex == eOzmBmpCheckYes) {
      c.Line(4, 8, 7, 11, 2, kBlack);
      c.Line(7, 11, 12, 4, 2, kBlack);
    }
    break;
  case eOzmBmpRadioYes:
  case eOzmBmpRadioNo:
    c.Disk(8, 8, 7, kDark);
    c.Disk(8, 8, 6, kWhite);
    if (nIndex == eOzmBmpRadioYes) c.Disk(8, 8, 3, kBlack);
    break;
  case eOzmBmpColor:
  case eOzmBmpColorWithAlpha:
    c.Fill(1, 1, 7, 7, kRed);
    c.Fill(8, 1, 14, 7, kGreen);
    c.Fill(1, 8, 7, 14, kBlue);
    c.Fill(8, 8, 14, 14, kYellow);
    if (nIndex == eOzmBmpColorWithAlpha)
      for (int y = 8; y <= 14; ++y)
        for (int x = 8; x <= 14; ++x)
          c.Put(x, y, ((x ^ y) & 2) ? kWhite : kGrey);
    break;
  case eOzmBmpString:
    c.Fill(1, 4, 14, 5, kDark);
    c.Fill(1, 8, 10, 9, kDark);
    c.Fill(1, 12, 12, 13, kDark);
    break;
  case eOzmBmpN32:
    c.Fill(4, 1, 5, 14, kBlue);
    c.Fill(10, 1, 11, 14, kBlue);
    c.Fill(1, 4, 14, 5, kBlue);
    c.Fill(1, 10, 14, 11, kBlue);
    break;
  case eOzmBmpR32:
    c.Fill(2, 2, 3, 13, kGreen);
    c.Fill(6, 12, 7, 13, kGreen);
    c.Box(9, 2, 14, 13, kWhite, kGreen);
    break;
  case eOzmBmpEnum:
    for (int y = 2; y <= 12; y += 5) {
      c.Fill(1, y, 3, y + 2, kRed);
      c.Fill(5, y + 1, 14, y + 1, kDark);
    }
    break;
  case eOzmBmpObjContainerNormal:
    DrawBox3D(c, 4, false, kBrown);
    break;
  case eOzmBmpObjContainerOpen:
    DrawBox3D(c, 4, true, kBrown);
    break;
  case eOzmBmpSubObjContainerNormal:
    DrawBox3D(c, 10, false, kGrey);
    break;
  case eOzmBmpSubObjContainerOpen:
    DrawBox3D(c, 10, true, kGrey);
    break;
  case eOzmBmpButtonDownEnabled:
    c.Triangle(2, 4, 14, 4, 8, 12, kBlack);
    break;
  case eOzmBmpButtonDownDisabled:
    c.Triangle(2, 4, 14, 4, 8, 12, kGrey);
    break;
  case eOzmBmpConfig:
    for (int i = 0; i < 8; ++i)
      c.Line(24, 24, 24 + 19 * std::cos(i * 0.785f), 24 + 19 * std::sin(i * 0.785f), 6, kGrey);
    c.Disk(24, 24, 14, kGrey);
    c.Disk(24, 24, 6, kWhite);
    break;
  case eOzmBmpCreateThread:
  case eOzmBmpDeleteThread:
    DrawThread(c, kBlue);
    c.Disk(36, 36, 10, nIndex == eOzmBmpCreateThread ? kGreen : kRed);
    c.Fill(30, 35, 42, 37, kWhite);
    if (nIndex == eOzmBmpCreateThread) c.Fill(35, 30, 37, 42, kWhite);
    break;
  case eOzmBmpTerminateApplication:
    c.Disk(24, 24, 20, kRed);
    c.Fill(12, 21, 35, 26, kWhite);
    break;
  case eOzmBmpLaunchApplication:
    c.Triangle(12, 6, 12, 42, 42, 24, kGreen);
    break;
  case eOzmBmpWorkspace:
    c.Box(2, 4, 45, 43, kLight, kDark);
    c.Box(6, 10, 22, 24, kWhite, kBlue);
    c.Box(26, 10, 41, 38, kWhite, kBlue);
    c.Box(6, 28, 22, 38, kWhite, kBlue);
    break;
  case eOzmBmpScene:
    c.Fill(2, 2, 45, 45, kSky);
    c.Triangle(2, 45, 18, 14, 34, 45, kGreen);
    c.Triangle(20, 45, 34, 22, 45, 45, kBrown);
    c.Disk(38, 10, 5, kYellow);
    break;
  default:
    break;
  }
}

} // namespace

const OzmBmpStockInfo_s *OzmBmp_GetStockInfo(int32_t nIndex)
{
  return nIndex >= 0 && nIndex < OZMBMP_STOCK_COUNT ? &kStock[nIndex] : nullptr;
}

OzmBmp_c *OzmBmp_CreateIconAtlas()
{
  OzmBmp_c *pAtlas = new OzmBmp_c(OZMBMP_ATLAS_WIDTH, OZMBMP_ATLAS_HEIGHT, (int32_t)OZMBMP_KEY, nullptr);
  uint32_t *puPixels = pAtlas->LockPixels();
  for (int32_t i = 0; i < OZMBMP_STOCK_COUNT; ++i) {
    Canvas oCanvas(puPixels, kStock[i]);
    DrawIcon(oCanvas, i);
  }
  pAtlas->UnlockPixels();
  return pAtlas;
}

void OzmBmp_CreateStockBitmaps()
{
  OzmBmp_DeleteStockBitmaps();
  OzmBmp_c *pAtlas = OzmBmp_CreateIconAtlas();
  for (int32_t i = 0; i < OZMBMP_STOCK_COUNT; ++i) {
    const OzmBmpStockInfo_s &r = kStock[i];
    g_apStock[i] = new OzmBmp_c(*pAtlas, r.nX, r.nY, r.nWidth, r.nHeight, r.szName);
  }
  delete pAtlas;
}

void OzmBmp_DeleteStockBitmaps()
{
  for (OzmBmp_c *&pBmp : g_apStock) {
    delete pBmp;
    pBmp = nullptr;
  }
}

OzmBmp_c *OzmBmp_GetStockBitmap(int32_t nIndex)
{
  return nIndex >= 0 && nIndex < OZMBMP_STOCK_COUNT ? g_apStock[nIndex] : nullptr;
}

bool OzmBmp_GetStockIconPair(int32_t nIndex, int32_t nAlternative, OzmBmp_c **ppIcon, OzmBmp_c **ppSecondIcon)
{
  *ppIcon = *ppSecondIcon = nullptr;
  if (nIndex < 0 || nIndex >= OZMBMP_STOCK_COUNT || nAlternative < 0 || nAlternative > OZMBMP_STOCK_SAME)
    return false;
  *ppIcon = g_apStock[nIndex];
  *ppSecondIcon = nAlternative == OZMBMP_STOCK_SAME ? g_apStock[nIndex] : g_apStock[nAlternative];
  return true;
}

const OzmBmpBuiltInIcon_s *OzmBmp_GetBuiltInIcons(int32_t *pnCount)
{
  *pnCount = (int32_t)(sizeof kBuiltInIcons / sizeof kBuiltInIcons[0]);
  return kBuiltInIcons;
}

const OzmBmpBoolMemberIcon_s *OzmBmp_GetBoolMemberIcons(int32_t *pnCount)
{
  *pnCount = (int32_t)(sizeof kBoolMemberIcons / sizeof kBoolMemberIcons[0]);
  return kBoolMemberIcons;
}
