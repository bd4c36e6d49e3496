#pragma once
// STAND-IN for the engine's OpenGL display until the render views exist: the process-wide display object
// is null until a host (today: a test) makes one on a GLX P-buffer of the X server named by DISPLAY. It
// owns one engine GL context (index 0), current on the thread that made it: the GL thread. It keeps the
// GL-context factories (per-context data of other subsystems), a display state per context index with
// the transforms used for drawing, and the queue of GL deletions asked for by other threads: GL objects
// are deleted only on the GL thread, which drains the queue.

#include <cstdint>
#include <memory>
#include <string>

class OzmDisplayOGL_c
{
public:
  static constexpr int32_t c_nMaxContexts = 8;

  // The display, or null while none was made.
  static OzmDisplayOGL_c *GetInstance();
  static bool IsOpenGLInitialized();
  // The display's physical GPU memory in megabytes, as measured (0: not measured).
  static int32_t GetPhysicalGPUMemory() { return 0; }

  // Makes the display on a P-buffer and makes its context current on the calling thread, then creates the
  // per-context data of every registered factory. False with the reason when there is no X server, no
  // suitable configuration or GLEW fails; a display that already exists is kept (true).
  static bool CreateOnPBuffer(std::string &rError);
  // Destroys the per-context data (on the GL thread, which must be the calling thread), drains the
  // deletion queue and releases context, P-buffer and X connection.
  static void Destroy();

  // Per-context data of another subsystem: slot 1 creates that of a context index, slot 2 destroys it.
  class OzmGPUContextFactoryBase_c
  {
  public:
    virtual ~OzmGPUContextFactoryBase_c() = default;
    virtual void CreateContextData(int32_t iContext) = 0;
    virtual void DestroyContextData(int32_t iContext) = 0;
  };
  template <class Data_t> class GPUContextFactory_tc : public OzmGPUContextFactoryBase_c
  {
  public:
    void CreateContextData(int32_t iContext) override { m_apData[iContext] = std::make_unique<Data_t>(); }
    void DestroyContextData(int32_t iContext) override { m_apData[iContext].reset(); }
    Data_t *Get(int32_t iContext) const { return m_apData[iContext].get(); }

  private:
    std::unique_ptr<Data_t> m_apData[c_nMaxContexts];
  };
  // Takes the factory and calls its slot 1 for every context that exists. Returns the factory.
  static OzmGPUContextFactoryBase_c *
  RegisterGPUContextFactory(std::unique_ptr<OzmGPUContextFactoryBase_c> pFactory);

  // True on the thread where the display's context is current.
  static bool IsGLThread();
  // GL deletions: immediate on the GL thread, queued on any other (dropped when there is no display:
  // its objects went with its context).
  static void DeleteTexture(uint32_t uTexture);
  static void DeleteProgram(uint32_t uProgram);
  static void DeleteFramebuffer(uint32_t uFramebuffer);
  // On the GL thread: performs the queued deletions. Elsewhere nothing. Returns how many ran.
  static int32_t ProcessPendingDeletions();
  static int32_t GetPendingDeletionCount();

  // Display state of a context: the transforms used for drawing in it. Matrices are 4 x 4 doubles, row by
  // row; points are row vectors (p x M).
  struct ContextState_s
  {
    bool isTransformValid = false;
    bool isDerivedValid = false;
    double adM1[16] = {};
    double adM2[16] = {};
    double adM3[16] = {};
    double adOrigin[3] = {};
    double adComposed[16] = {};
    // Derived: composed x M1, its inverse, the normal matrix (inverse transpose of the composed 3 x 3),
    // the winding sign of the composed 3 x 3 and float copies.
    double adComposedM1[16] = {};
    double adInverse[16] = {};
    double adNormal[9] = {};
    int32_t nWindingSign = 1;
    float arComposed[16] = {};
    float arComposedM1[16] = {};
    int64_t nDerivedUpdates = 0; // how often the derived transforms were recomputed
  };
  // The state of a context index (0 to 7), created on first use; null for another index.
  static ContextState_s *GetContextState(int32_t iContext);
  static void UpdateDerivedTransforms(ContextState_s &rState);
  // Stores M1, M2, M3 and the origin and recomputes the composed matrix (origin translation, then M3,
  // then M2) and the derived transforms, unless all of them equal the stored ones and both flags are set.
  static void SetTransforms(ContextState_s &rState, const double adM1[16], const double adM2[16],
                            const double adM3[16], const double adOrigin[3]);

private:
  OzmDisplayOGL_c() = default;
};
