#pragma once
// Offscreen colour and depth images of the render layers: reference-counted holders of one render-target
// texture each, taken from and given back to the pool of one engine GL context (the GPU index). They are
// plain objects, made, handed around and released on the thread that renders; the count is not atomic.

#include <cstdint>

struct OzmRenderTarget_s;

class OzmOffscreenBuffer_c
{
public:
  OzmOffscreenBuffer_c(const OzmOffscreenBuffer_c &) = delete;
  OzmOffscreenBuffer_c &operator=(const OzmOffscreenBuffer_c &) = delete;

  // A new buffer starts at count 0 and its first holder retains it.
  static void Retain(OzmOffscreenBuffer_c *pBuffer) { ++pBuffer->m_nReferences; }
  // Null does nothing; the last holder (count 1, or 0 for a buffer never retained) destroys the buffer.
  static void Release(OzmOffscreenBuffer_c *pBuffer);

  void ClearValid() { m_isValid = 0; }
  void SetValid() { m_isValid = 1; }
  // Retags the buffer; the texture stays in the pool it came from.
  void SetGPU(int32_t iGPU)
  {
    if (m_iGPU != iGPU) m_iGPU = iGPU;
  }

  int32_t GetWidth() const { return m_nWidth; }
  int32_t GetHeight() const { return m_nHeight; }
  int32_t IsValid() const { return m_isValid; }
  int32_t GetReferenceCount() const { return m_nReferences; }
  int32_t GetGPU() const { return m_iGPU; }

protected:
  OzmOffscreenBuffer_c() = default;
  virtual ~OzmOffscreenBuffer_c() = default;

  // Takes a render target of the format from the GPU's pool (null when the size is 0 by 0, the GPU has no
  // pool or the pool is full).
  OzmRenderTarget_s *AcquireTexture(uint32_t eInternalFormat, const int32_t *pnExactSize);
  void GiveBackTexture(OzmRenderTarget_s *&rpTarget);

  int32_t m_nWidth = 0, m_nHeight = 0;
  int32_t m_isValid = 0;
  int32_t m_nReferences = 0;
  int32_t m_iGPU = 0;
};

class OzmColorBuffer_c final : public OzmOffscreenBuffer_c
{
public:
  // Bits per channel 8, 16 or 32 (others are fatal). With the exact-size flag the pooled texture has the
  // buffer's own size, else it may be larger.
  OzmColorBuffer_c(const int32_t anSize[2], int32_t nBits, int32_t iGPU, int32_t isExactSize);
  static uint32_t GetInternalFormat(int32_t nBits); // fatal for other bit counts

  OzmRenderTarget_s *GetTarget() const { return m_pTarget; }
  int32_t IsCleared() const { return m_isCleared; }
  void SetCleared(int32_t isCleared) { m_isCleared = isCleared; }
  int32_t GetBits() const { return m_nBits; }
  int32_t IsExactSize() const { return m_isExactSize; }

private:
  ~OzmColorBuffer_c() override;

  OzmRenderTarget_s *m_pTarget = nullptr;
  int32_t m_isCleared = 0;
  int32_t m_nBits = 0;
  int32_t m_isExactSize = 0;
};

class OzmDepthBuffer_c final : public OzmOffscreenBuffer_c
{
public:
  // Depth bits 16, 24 or 32, with or without stencil (16 with stencil and other counts are fatal). The
  // texture is made with the allocation size, which may exceed the image size.
  OzmDepthBuffer_c(const int32_t anSize[2], int32_t nDepthBits, bool hasStencil, int32_t iGPU,
                   const int32_t anAllocationSize[2]);
  static uint32_t GetInternalFormat(int32_t nDepthBits, bool hasStencil); // fatal for unsupported ones

  OzmRenderTarget_s *GetTarget() const { return m_pTarget; }
  int32_t IsCleared() const { return m_isCleared; }
  void SetCleared(int32_t isCleared) { m_isCleared = isCleared; }
  int32_t GetDepthBits() const { return m_nDepthBits; }
  bool HasStencil() const { return m_hasStencil != 0; }
  const int32_t *GetAllocationSize() const { return m_anAllocationSize; }

private:
  ~OzmDepthBuffer_c() override;

  OzmRenderTarget_s *m_pTarget = nullptr;
  int32_t m_isCleared = 0;
  int32_t m_anAllocationSize[2] = {};
  int32_t m_nDepthBits = 0;
  uint8_t m_hasStencil = 0;
};
