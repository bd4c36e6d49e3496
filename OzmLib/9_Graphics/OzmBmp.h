#pragma once
// The engine's small picture type for icons and swatches: 32-bit pixels 0xAARRGGBB in a typed BLOB,
// rows stored bottom-up (storage row 0 is the picture's bottom row), 0xFF00FF the transparent key.
// Operations that take a y coordinate count it from the top; operations that walk all rows work in
// storage order.
//
// A bitmap can instead refer to a shared one: it names an "OzmBmpObj" object by id, and every read
// goes to that object's bitmap. A bitmap given a name publishes itself as such an object whose id is
// the hash of the name. The bitmap itself is a value (the object model keeps icons in it); the object
// work is the bitmap objects', which install it as hooks with the type "OzmBmpObj"
// (9_Graphics/OzmBmpTypes.h). Before they do (early in the foundation start-up, and in unit tests) nothing
// is published and no reference resolves; once the start-up is done they are required.
//
// Derived pictures (the disabled look, scaled copies) are cached in the bitmap they come from and
// dropped by any change to it. No lock guards a bitmap: it belongs to one thread at a time.

#include <cstdint>

#include "3_Collections/OzmTypedBLOB.h"

class OzmBmp_c;
class OzmBmpCaches_c;

constexpr uint32_t OZMBMP_KEY = 0xFF00FF; // transparent key colour

// The object layer's side of published bitmaps.
struct OzmBmpObjHooks_s
{
  // Creates the "OzmBmpObj" object with exactly this id and no parent, pointing at the bitmap. False
  // when there is none to create (no object table, or the id is taken): the bitmap stays unpublished.
  bool (*pfnCreate)(int64_t nObjID, OzmBmp_c *pBmp);
  // Deletes that object when it is still the one of this bitmap.
  void (*pfnDelete)(int64_t nObjID, OzmBmp_c *pBmp);
  // The bitmap of the object with this id in the calling thread's object table, or null.
  OzmBmp_c *(*pfnFind)(int64_t nObjID);
};
// Installs the hooks (copied); null removes them. While they are required, removing them or leaving an
// entry out is fatal.
void OzmBmp_SetObjHooks(const OzmBmpObjHooks_s *pHooks);
// The foundation requires the hooks once its start-up is done (fatal when one is missing then) and lets go
// of them at the start of its shut-down.
void OzmBmp_RequireObjHooks(bool isRequired);

// The object id of a name: never below 1000000, the same in every process.
int64_t OzmBmp_HashName(const char *szName);

struct OzmBmpSize_s // the layout of an N32x2 value
{
  int32_t nX;
  int32_t nY;
};
static_assert(sizeof(OzmBmpSize_s) == 8);

class OzmBmp_c
{
public:
  // Larger pictures are refused (the bitmap stays empty); sizes may come from files and clients.
  static constexpr int64_t kMaxPixels = (int64_t)1 << 28;

  OzmBmp_c();
  OzmBmp_c(const OzmBmp_c &rSource); // as operator=
  // Every pixel set to the fill colour; a name publishes.
  OzmBmp_c(int32_t nWidth, int32_t nHeight, int32_t nFillColor, const char *szName);
  // A copy of nWidth x nHeight pixels in storage order (null pixels: empty); a name publishes.
  OzmBmp_c(const void *pPixels, int32_t nWidth, int32_t nHeight, const char *szName);
  // A copy of the source's rectangle whose top-left corner is (nX, nY) counted from the source's top;
  // the source is resolved first. Pixels outside the source read as the key. A name publishes.
  OzmBmp_c(const OzmBmp_c &rSource, int32_t nX, int32_t nY, int32_t nWidth, int32_t nHeight,
           const char *szName);
  ~OzmBmp_c();

  // Nothing for itself; else Clear, then: a published source makes this a reference to its object,
  // a reference source a reference to the same object, any other source shares its pixels.
  OzmBmp_c &operator=(const OzmBmp_c &rSource);
  OzmBmp_c &operator=(const OzmBmp_c *pSource); // null: Clear only
  void AssignAndOverlay(const OzmBmp_c *pSource, const OzmBmp_c *pOverlay);

  // Publishes the bitmap under a non-empty name (an earlier own object is deleted first).
  void Publish(const char *szName);
  void Clear();                                  // empty, no reference, no own object, no caches
  void SetSize(int32_t nWidth, int32_t nHeight); // Clear, then pixels of undefined value
  // Draws every non-key pixel of the other bitmap over the pixel at the same storage position.
  void Overlay(const OzmBmp_c *pOther);
  void SetPixel(int32_t nX, int32_t nY, uint32_t uColor); // y from the top; outside: nothing
  // A colour swatch: black border, the colour blended over a checkerboard in the lower half, the
  // plain colour above. Components are taken in 0 to 255.
  void MakeSwatch(int32_t nRed, int32_t nGreen, int32_t nBlue, int32_t nAlpha, int32_t nWidth,
                  int32_t nHeight);
  // Fills this bitmap (its own size) from the source pixels: bilinear, with 3 x 3 supersampling when
  // shrinking; key pixels count as the background and a pixel that sees only keys stays the key.
  void ResampleFrom(const uint32_t *puPixels, int32_t nWidth, int32_t nHeight, int32_t nPitch,
                    uint32_t uBackground);

  // The end of the reference chain: this bitmap without reference, or the bitmap of the referred
  // object; a reference whose object is gone resolves to the referring bitmap.
  OzmBmp_c *Resolve();
  const OzmBmp_c *Resolve() const;
  int32_t GetWidth() const;
  int32_t GetHeight() const;
  int32_t GetPitch() const;
  void GetSize(int32_t *pnWidth, int32_t *pnHeight) const;
  bool IsEmpty() const;

  // This bitmap's own pixels (not resolved): read them, or write them between LockPixels and
  // UnlockPixels (copy on write; the derived caches are dropped). Null when there are none, or when
  // the pixel block does not cover the size and pitch.
  const uint32_t *GetPixels() const;
  uint32_t *LockPixels();
  void UnlockPixels();

  // Derived pictures of the resolved bitmap, owned by its cache and valid until it next changes.
  OzmBmp_c *GetDisabledBmp(const OzmBmp_c *pOverlay);
  // Null for an empty bitmap or a size outside 1 to kMaxPixels; the bitmap itself for its own size.
  OzmBmp_c *GetScaledBmp(int32_t nWidth, int32_t nHeight, uint32_t uBackground);

  int64_t GetOwnObjID() const { return m_nOwnObjID; }

  // Published members.
  int64_t oBmpObj = -1; // the referred bitmap object; -1: none
  OzmTypedBLOB_tc<eOzmBLOBFormatU32, 1> cBLOB;
  OzmBmpSize_s cSize = {0, 0};

private:
  friend class OzmBmpCaches_c;

  void DropCaches();
  // Pixels for writing after a reference has been turned into a copy of what it refers to; the block
  // is locked when the result is not null.
  uint32_t *LockOwnPixels();
  uint32_t *AllocatePixels(int32_t nWidth, int32_t nHeight); // after Clear; locked
  OzmBmpCaches_c *Caches();

  int64_t m_nOwnObjID = -1; // the object this bitmap published; -1: none
  int32_t m_nUseCounter = 0;
  OzmBmpCaches_c *m_pCaches = nullptr;

public:
  int32_t nPitch = 0; // row length in pixels
};
// The value type is registered with 96 bytes; a bitmap must fit them.
static_assert(sizeof(OzmBmp_c) <= 96);
