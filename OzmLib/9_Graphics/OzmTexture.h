#pragma once
// CPU-side textures. A texture is a packed block of texels of one element type in one of four layouts,
// with filtering and wrapping fixed at creation. It is the source of a GPU texture, which the display
// makes on first use through hooks it installs at start (no hooks: no GPU); it samples on the CPU as
// the GPU would; and it answers coverage questions about its alpha channel from run tables.
//
// Textures are shared by reference count through one process-wide table and can be found again by
// the identity of the data they were made from. The table and the read-back cache are guarded by the
// mutex "OzmTexture"; one texture object is used by one thread at a time.
//
// Texel layout: x fastest, then rows, then layers, no gaps. A four-channel texel holds blue, green,
// red, alpha; a one-channel texel one element.

#include <cstdint>

class OzmTexture_c;

enum OzmTextureFormat_e : int32_t
{
  eOzmTextureFormat1D = 0,      // four channels
  eOzmTextureFormat1DAlpha = 1, // one channel
  eOzmTextureFormat2D = 2,      // four channels
  eOzmTextureFormat2DAlpha = 3, // one channel
};

enum OzmTextureElement_e : int32_t
{
  eOzmTextureElementU8 = 0,
  eOzmTextureElementU16 = 1,
  eOzmTextureElementR32 = 2,
};

// Results of OzmTexture_c::GetTransparencyClass.
enum OzmTextureTransparency_e : int32_t
{
  eOzmTextureTransparencyUnknown = 0, // not yet computed (the cached value only)
  eOzmTextureOpaque = 1,
  eOzmTextureTranslucent = 2,
  eOzmTextureCutOut = 3,
};

// Results of the coverage queries.
enum OzmTextureCoverage_e : int32_t
{
  eOzmTextureCoverageTransparent = 0,
  eOzmTextureCoverageMixed = 1,
  eOzmTextureCoverageVisible = 2,
};

// GPU hooks. The upload hook gets the texture and its own texels and hands its GPU texture name
// holder to the texture (SetGPUTexture); the delete hook frees it and sets the pointer to null; the
// read-back hook returns a new buffer from OzmMem_MallocFn (16-byte aligned) of width x height x depth
// texels in the layout above, which the read-back cache then owns, or null.
typedef void (*OzmTextureUploadHook_t)(OzmTexture_c *pTexture, const void *pTexels);
typedef void (*OzmTextureDeleteHook_t)(OzmTexture_c *pTexture);
typedef void *(*OzmTextureReadBackHook_t)(OzmTexture_c *pTexture);

class OzmTexture_c
{
public:
  // A new texture of the OzmTexture_tc instance for the element type and flags, holding a copy of the
  // source texels, with one reference in the shared table. Without source texels the texture has none
  // of its own: its GPU texture, made by the upload hook, holds them. The source rows
  // lie nRowPitch texels apart and its layers nLayerPitch texels apart. pnAllocatedSize: the GPU
  // storage size (three values) when it differs from the texture's size, else null. An element type
  // or format out of range is fatal; a negative size, or one whose bytes do not fit 64 bits, gives null.
  static OzmTexture_c *Create(int32_t nWidth, int32_t nHeight, int32_t nDepth, int32_t nRowPitch,
                              int32_t nLayerPitch, const void *pTexels, int32_t nMipmaps, int32_t eFormat,
                              int32_t eElementType, int32_t nFilter, int32_t nWrap,
                              const int32_t *pnAllocatedSize);
  // Enters the texture into the table when it is not there and counts one more reference.
  static void AddRef(OzmTexture_c *pTexture);
  // 1 while the texture is still referenced, 0 when this call destroyed it (or it is no longer in the
  // table because the table was shut down; such a texture is left alone).
  static int32_t Release(OzmTexture_c *pTexture);

  virtual void BuildCoverageRuns() {} // both run tables; four-channel layouts only

protected:
  virtual ~OzmTexture_c(); // through Release only

public:
  // Red, green, blue, alpha into prOut[4]; the base class writes zeros.
  virtual void Sample1D(float *prOut, float rU);
  virtual void Sample2D(float *prOut, float rU, float rV);

  // The GPU texture name holder; uploads first through the hook when there is none.
  uint32_t *GetData();
  // The own texels; else the read-back cache's copy of the GPU texture; else null. A read-back copy
  // stays valid until five other textures have been read back or the texture dies.
  void *GetPixels();
  void SetGPUTexture(uint32_t *puGPUTexture) { m_puGPUTexture = puGPUTexture; }
  // On the active unit: enables the GPU texture's target and binds it (uploading first), filters nearest
  // when the texture is unfiltered or nearest is forced, else linear; wrap repeat or clamp to edge. Nothing
  // without a GPU texture.
  void Bind(bool isForceNearest);

  // 1 opaque, 2 translucent (also one-channel layouts and textures without texels), 3 cut-out.
  int32_t GetTransparencyClass();
  // Coverage of the inclusive texel rectangle of the first layer, and of the inclusive span of texels
  // numbered row by row; 0 all transparent, 1 mixed, 2 all visible. Bounds outside the texture, a
  // one-channel layout or missing texels give 1.
  int32_t ClassifyRect(int32_t nX0, int32_t nX1, int32_t nY0, int32_t nY1);
  int32_t ClassifySpan(int32_t nFirst, int32_t nLast);
  // 1 when the texel's alpha (the element of a one-channel texel) is not 0; 0 outside the texture or
  // without texels; 1 for an unknown element type.
  int32_t IsTexelVisible(int32_t nX, int32_t nY);

  int32_t GetWidth() const { return m_nWidth; }
  int32_t GetHeight() const { return m_nHeight; }
  int32_t GetDepth() const { return m_nDepth; }
  int32_t GetAllocatedWidth() const { return m_nAllocatedWidth; }
  int32_t GetAllocatedHeight() const { return m_nAllocatedHeight; }
  int32_t GetAllocatedDepth() const { return m_nAllocatedDepth; }
  int32_t GetFilter() const { return m_nFilter; }
  int32_t GetWrap() const { return m_nWrap; }
  int32_t GetMipmaps() const { return m_nMipmaps; }
  int32_t GetFormat() const { return m_eFormat; }
  int32_t GetElementType() const { return m_eElementType; }
  int32_t GetChannelCount() const { return m_eFormat == 1 || m_eFormat == 3 ? 1 : 4; }
  int32_t GetBytesPerTexel() const;
  int32_t GetTableIndex() const { return m_nTableIndex; }
  uint32_t *GetGPUTexture() const { return m_puGPUTexture; }
  int32_t GetGPUTarget() const { return m_nGPUTarget; }
  void SetGPUTarget(int32_t nTarget) { m_nGPUTarget = nTarget; }
  const void *GetShareKey() const { return m_pShareKey; }
  void SetShareKey(const void *pKey); // under "OzmTexture": other threads search the keys
  const uint16_t *GetHorizontalRuns() const { return m_puHorizontalRuns; }
  const uint16_t *GetVerticalRuns() const { return m_puVerticalRuns; }

protected:
  OzmTexture_c(int32_t nWidth, int32_t nHeight, int32_t nDepth, int32_t nMipmaps, int32_t eFormat,
               int32_t eElementType, int32_t nFilter, int32_t nWrap, const int32_t *pnAllocatedSize);
  OzmTexture_c(const OzmTexture_c &) = delete;
  OzmTexture_c &operator=(const OzmTexture_c &) = delete;

  const void *EnsureRuns(); // texels of a four-channel texture with its run tables built; else null

  int32_t m_nTransparencyClass = 0;
  void *m_pTexels = nullptr;          // owned, may be null when only the GPU holds the texels
  uint32_t *m_puGPUTexture = nullptr; // owned by the GPU side
  int32_t m_nFilter;                  // 1 linear, 0 nearest
  int32_t m_nWrap;                    // 1 repeat, 0 clamp to edge
  int32_t m_nTableIndex = -1;         // slot in the shared table; guarded by "OzmTexture"
  int32_t m_nWidth, m_nHeight, m_nDepth;
  int32_t m_nAllocatedWidth, m_nAllocatedHeight, m_nAllocatedDepth;
  uint16_t *m_puHorizontalRuns = nullptr; // per texel of the first layer: following texels of its class
  uint16_t *m_puVerticalRuns = nullptr;
  int32_t m_nMipmaps;
  int32_t m_eFormat;
  int32_t m_eElementType;
  int32_t m_nGPUTarget = -1;
  const void *m_pShareKey = nullptr;

  friend struct OzmTextureAccess_s;
};

// The 12 concrete textures: element type (unsigned char, unsigned short, float) x linear filtering x
// repeat wrapping. They differ in how they read, normalise and address texels.
template <typename ELEMENT, int LINEAR, int REPEAT> class OzmTexture_tc final : public OzmTexture_c
{
public:
  OzmTexture_tc(int32_t nWidth, int32_t nHeight, int32_t nDepth, int32_t nMipmaps, int32_t eFormat,
                int32_t eElementType, const int32_t *pnAllocatedSize)
      : OzmTexture_c(nWidth, nHeight, nDepth, nMipmaps, eFormat, eElementType, LINEAR, REPEAT,
                     pnAllocatedSize)
  {}

  void BuildCoverageRuns() override;
  void Sample1D(float *prOut, float rU) override;
  void Sample2D(float *prOut, float rU, float rV) override;

protected:
  ~OzmTexture_tc() override = default;
};

extern template class OzmTexture_tc<unsigned char, 0, 0>;
extern template class OzmTexture_tc<unsigned char, 0, 1>;
extern template class OzmTexture_tc<unsigned char, 1, 0>;
extern template class OzmTexture_tc<unsigned char, 1, 1>;
extern template class OzmTexture_tc<unsigned short, 0, 0>;
extern template class OzmTexture_tc<unsigned short, 0, 1>;
extern template class OzmTexture_tc<unsigned short, 1, 0>;
extern template class OzmTexture_tc<unsigned short, 1, 1>;
extern template class OzmTexture_tc<float, 0, 0>;
extern template class OzmTexture_tc<float, 0, 1>;
extern template class OzmTexture_tc<float, 1, 0>;
extern template class OzmTexture_tc<float, 1, 1>;

// The texture in the table whose share key is the key, with one more reference; null when none is (or
// for a null key).
OzmTexture_c *OzmTexture_FindShared(const void *pKey);

// The read-back cache's buffer of the texture's GPU texels (the hook is asked on a miss); null without
// a read-back hook or GPU texture.
void *OzmTexture_ReadBack(OzmTexture_c *pTexture);

// Installs the three hooks (each may be null, which skips its step). The display that owns the GPU context
// installs them once it exists; until then the foundation start-up installs the no-GPU hooks below. While
// the hooks are required, a null one is fatal.
void OzmTexture_SetGPUHooks(OzmTextureUploadHook_t pfnUpload, OzmTextureDeleteHook_t pfnDelete,
                            OzmTextureReadBackHook_t pfnReadBack);
// The hooks while no display owns a GPU context: nothing is uploaded (GetData answers null), there is no
// GPU texture to delete and nothing to read back. Whether they are the ones installed.
void OzmTexture_InstallNoGPUHooks();
bool OzmTexture_HasNoGPUHooks();
// The foundation requires the hooks once its start-up is done (fatal when one is missing then) and lets go
// of them at the start of its shut-down.
void OzmTexture_RequireGPUHooks(bool isRequired);

// Start-up and shut-down of the base library. Shut-down frees the read-back buffers and the table;
// textures still in it are left to their holders and drop out of the table.
void OzmTexture_InitTable();
void OzmTexture_ShutDown();

// Number of textures in the shared table, and the one at a slot (null outside); for diagnostics.
int32_t OzmTexture_GetTableCount();
OzmTexture_c *OzmTexture_GetTableEntry(int32_t nIndex);
int32_t OzmTexture_GetTableReferences(int32_t nIndex);
