#pragma once
// The engine's OpenGL display: one process-wide object that owns the engine GL contexts (engine context 0
// on a GLX P-buffer sharing objects with the application's context), keeps a state per engine context
// (render-target pool, built-in programs, the common uniform block and the matrices feeding it), lets
// other subsystems attach per-context data through GPU-context factories, makes, releases and reads back
// the GL textures of OzmTexture_c, and probes the driver once at start-up.
//
// Everything here runs on the main thread inside the engine GL context scope; nothing is locked except
// the queue of GL deletions that other threads ask for (run on the display's thread).

#include "linux/9_Graphics/Linux_OzmDisplayOGL.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class OzmTexture_c;

// Display interface: destructor, then nine operations in this order.
class OzmDisplay_c
{
public:
  virtual ~OzmDisplay_c() = default;
  virtual void CreateTexture(OzmTexture_c *pTexture, const void *pPixels) = 0;
  virtual void ReleaseTexture(OzmTexture_c *pTexture) = 0;
  virtual void AddImageRegion(const int32_t anRect[4], const void *pPixels) = 0;
  virtual void SetDefault3DState() = 0;
  virtual void SetPreserveRegions(int32_t isPreserve) = 0;
  virtual bool BeginFrame(const int32_t anRect[4], OzmGLDC_s oDC) = 0;
  virtual bool ReleaseContext() = 0;
  virtual void EndFrame(void (*pfnCallback)(), bool isSwap, OzmGLDC_s oDC) = 0;
  virtual void DrawImage(int32_t nX0, int32_t nY0, int32_t nX1, int32_t nY1, const void *pPixels,
                         const float arColor[3], int32_t eBlendMode) = 0;
};

// One light as the fixed-function state holds it (position w = 0: directional).
struct OzmLightInfo_c
{
  float arAmbient[4];
  float arDiffuse[4];
  float arSpecular[4];
  double adPosition[4];
  float arSpotDirection[3];
  float rSpotExponent;
  float rSpotCutoff;
  float rConstantAttenuation;
  float rLinearAttenuation;
  float rQuadraticAttenuation;
};

// The common uniform block (std140, binding point 0). N is declared in GLSL as vec4, vec4, float, so the
// block is 1632 bytes although N ends at 1620.
struct OzmGLUniformBlock_s
{
  uint8_t aLights[1024];
  float arLightModelAmbient[4];
  uint8_t aMaterial[192];
  float arClipPlanes[6][4];
  float arP[16];
  float arMV[16];
  float arMVP[16];
  float arMVI[16];
  float arN[9];
  float arPad[3];
};
static_assert(offsetof(OzmGLUniformBlock_s, arLightModelAmbient) == 1024);
static_assert(offsetof(OzmGLUniformBlock_s, aMaterial) == 1040);
static_assert(offsetof(OzmGLUniformBlock_s, arClipPlanes) == 1232);
static_assert(offsetof(OzmGLUniformBlock_s, arP) == 1328);
static_assert(offsetof(OzmGLUniformBlock_s, arMV) == 1392);
static_assert(offsetof(OzmGLUniformBlock_s, arMVP) == 1456);
static_assert(offsetof(OzmGLUniformBlock_s, arMVI) == 1520);
static_assert(offsetof(OzmGLUniformBlock_s, arN) == 1584);
static_assert(sizeof(OzmGLUniformBlock_s) == 1632);

// A pooled render-target texture.
struct OzmRenderTarget_s
{
  uint32_t uTexture = 0;
  uint32_t uContext = 0;
  int32_t nWidth = 0;
  int32_t nHeight = 0;
  uint32_t eInternalFormat = 0;
  int32_t nLevels = 0;
  bool isInUse = false;
};

class OzmDisplayOGL_c : public OzmDisplay_c
{
public:
  static constexpr int32_t c_nMaxContexts = 8;
  static constexpr int32_t c_nMaxRenderTargets = 2048;
  static constexpr int32_t c_nQueries = 512;
  static constexpr int32_t c_nMaxImageRegions = 128;
  static constexpr int32_t c_nMaxDeferredDeletions = 16000;

  enum BuiltinProgram_e
  {
    eDepthPeeling,
    eWhite,
    eDepthOverlay,
    eDepthOnlyOverlay,
    eDepthOnlyCompareZOverlay,
    eOverlay,
    eOverlayInsideCircle,
    eTextureCopy,
    ePlainColor,
    eFlatSurfaceDepthPeeling,
    eSmoothSurfaceDepthPeeling,
    eBuiltinProgramCount
  };

  // Per engine GL context. The matrix part: M1 is the projection P, the composed matrix the model-view
  // MV (origin translation, then M3, then M2); derived: MVP = MV x P, MVI, the normal matrix N (elements
  // 0, 4, 8, 1, 5, 9, 2, 6, 10 of MVI) and the winding sign of MV. Matrices are 4 x 4 doubles in storage
  // order; points are row vectors (p x M).
  class ContextState_c
  {
  public:
    ContextState_c() = default;
    ContextState_c(const ContextState_c &) = delete;
    ContextState_c &operator=(const ContextState_c &) = delete;
    // Frees the pool records still held; their GL names went with the context (DestroyContextState
    // deletes them while it exists).
    ~ContextState_c()
    {
      for (int32_t i = 0; i < nRenderTargets; ++i)
        delete apRenderTargets[i];
    }

    OzmRenderTarget_s *apRenderTargets[c_nMaxRenderTargets] = {}; // owned
    int32_t nRenderTargets = 0;
    bool isBuiltinPrograms = false;
    uint32_t auQueries[c_nQueries] = {};
    bool aisQueryFlags[c_nQueries] = {};
    uint32_t auPrograms[eBuiltinProgramCount] = {};
    uint32_t uTexture2D = 0;
    uint32_t uFramebuffer = 0;
    int32_t iContext = 0;
    uint32_t uUniformBuffer = 0;
    OzmGLUniformBlock_s oUniforms = {};

    bool isTransformValid = false;
    bool isDerivedValid = false;
    double adM1[16] = {};
    double adM2[16] = {};
    double adM3[16] = {};
    double adOrigin[3] = {};
    double adComposed[16] = {};
    double adComposedM1[16] = {};
    double adInverse[16] = {};
    double adNormal[9] = {};
    double dDeterminant = 1;
    int32_t nWindingSign = 1;
    float arComposed[16] = {};
    float arComposedM1[16] = {};
    int64_t nDerivedUpdates = 0; // how often the derived transforms were recomputed
  };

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

  // Runs display creation on the application's context current on the calling thread.
  OzmDisplayOGL_c();
  ~OzmDisplayOGL_c() override;
  OzmDisplayOGL_c(const OzmDisplayOGL_c &) = delete;
  OzmDisplayOGL_c &operator=(const OzmDisplayOGL_c &) = delete;

  static OzmDisplayOGL_c *GetInstance();
  static void SetInstance(OzmDisplayOGL_c *pDisplay);
  // The error text of start-up (null when OpenGL started correctly).
  const char *GetErrorText() const { return m_szError; }

  // Host without a window of its own (tests, batch runs): opens the X display, makes a small P-buffer
  // context current as the application's context, creates the display and leaves engine context 0
  // current on the calling thread. False with the reason when there is no X server or start-up failed;
  // a display that exists is kept (true).
  static bool CreateOnPBuffer(std::string &rError);
  // Deletes the display made by CreateOnPBuffer and the host context.
  static void Destroy();
  // The application context of CreateOnPBuffer (null without one).
  static GLXContext GetHostContext();
  static OzmGLDC_s GetHostDC();

  // Start-up.
  static const char *InitializeOpenGL();
  static int32_t IsOpenGLInitialized();
  static void SetOpenGLInitialized(int32_t isInitialized);
  static int32_t GetMaxTextureSize();
  static int32_t IsYDerivativeFlipped();
  static int32_t GetGPUMemoryMB();
  static int32_t GetPhysicalGPUMemory() { return GetGPUMemoryMB(); }
  static int32_t DetectYDerivativeFlipped();
  // GLEW has one function table per process here: the tables are shims that only record the selection.
  static void *GetGLEWContext(int32_t iContext);
  static void SetThreadGLEWContext(void *pTable);
  static void *GetThreadGLEWContext();

  // Contexts and factories.
  static OzmGPUContextFactoryBase_c *RegisterGPUContextFactory(std::unique_ptr<OzmGPUContextFactoryBase_c> p);
  static void InitializeContext(int32_t iContext);
  static void ReleaseAllContexts();
  // The state of a context index (0 to 7), created on first use; null for another index.
  static ContextState_c *GetContextState(int32_t iContext);
  static void BindContextFramebuffer(ContextState_c &rState);
  static void AttachDepthAndColor(ContextState_c &rState, uint32_t uDepth, uint32_t uColor0,
                                  uint32_t uColor1);
  static void AttachDepthStencilAndColor(ContextState_c &rState, uint32_t uDepthStencil, uint32_t uColor0,
                                         uint32_t uColor1);
  static void AttachColorTargets(uint32_t uColor0, uint32_t uColor1);

  // Uniform block.
  static void BindUniformBlock(ContextState_c &rState);
  static void UploadUniformBlock(ContextState_c &rState);
  static void UploadUniformBlockHead(ContextState_c &rState);
  static void UploadUniformBlockLights(ContextState_c &rState);
  static void UploadClipPlanes(ContextState_c &rState, int32_t nPlanes);
  static void UpdateMatrixUniforms(ContextState_c &rState);
  static void UpdateDerivedTransforms(ContextState_c &rState);
  // Stores M1, M2, M3 and the origin and recomputes MV and the derived transforms, unless all of them
  // equal the stored ones; the matrices go to the uniform block (and to GL when it has a buffer).
  static void SetTransforms(ContextState_c &rState, const double adM1[16], const double adM2[16],
                            const double adM3[16], const double adOrigin[3]);

  // Fixed-function utilities.
  static void SetDefaultGLState();
  static void ApplyPixelTransferDefaults();
  static void CaptureFixedFunctionLights(std::vector<OzmLightInfo_c> &rLights, float arAmbient[4]);

  // Render-target pool. Acquire answers null when the pool is full of records in use (logged).
  static OzmRenderTarget_s *AcquireRenderTarget(ContextState_c &rState, const int32_t anSize[2],
                                                uint32_t eInternalFormat, const int32_t *pnExactSize,
                                                int32_t nLevels);
  static void ReleaseRenderTarget(ContextState_c &rState, OzmRenderTarget_s *pTarget);
  static void PurgeRenderTargets(ContextState_c &rState);
  static void DeleteRenderTargets(ContextState_c &rState);
  static uint32_t GetRenderTargetTexture(OzmRenderTarget_s *pTarget);

  // Textures of OzmTexture_c (the hooks installed at module start-up forward here).
  static void *ReadBackTexture(OzmTexture_c *pTexture);
  static void InstallTextureHooks();
  static int32_t GetDeferredDeletionCount();

  // Display interface.
  void CreateTexture(OzmTexture_c *pTexture, const void *pPixels) override;
  void ReleaseTexture(OzmTexture_c *pTexture) override;
  void AddImageRegion(const int32_t anRect[4], const void *pPixels) override;
  void SetDefault3DState() override;
  void SetPreserveRegions(int32_t isPreserve) override { m_isPreserveRegions = isPreserve; }
  bool BeginFrame(const int32_t anRect[4], OzmGLDC_s oDC) override;
  bool ReleaseContext() override;
  void EndFrame(void (*pfnCallback)(), bool isSwap, OzmGLDC_s oDC) override;
  void DrawImage(int32_t nX0, int32_t nY0, int32_t nX1, int32_t nY1, const void *pPixels,
                 const float arColor[3], int32_t eBlendMode) override;
  void SwapBuffers(OzmGLDC_s oDC);
  void BeginPixelMode(const int32_t anRect[4]);
  int32_t GetImageRegionCount() const { return m_nRegions; }

  // GL deletions asked for by any thread: immediate on the display's thread, else queued (dropped when
  // there is no display: its objects went with its context).
  static bool IsGLThread();
  static void DeleteTexture(uint32_t uTexture);
  static void DeleteProgram(uint32_t uProgram);
  static void DeleteFramebuffer(uint32_t uFramebuffer);
  // On the display's thread: performs the queued deletions. Elsewhere nothing. Returns how many ran.
  static int32_t ProcessPendingDeletions();
  static int32_t GetPendingDeletionCount();

private:
  struct ImageRegion_s
  {
    int32_t isEnabled;
    int32_t nX0, nY0, nX1, nY1;
    const void *pPixels;
  };

  static ContextState_c *CreateContextState(int32_t iContext);
  static void DestroyContextState(ContextState_c &rState);
  static void CreateBuiltinPrograms(ContextState_c &rState);
  static void DeleteBuiltinPrograms(ContextState_c &rState);
  static void FlushDeferredDeletions();
  void DrawImageRegions(bool isIntoBack);
  void CopyImageRegions(bool isToBack);

  int32_t m_anFrame[4] = {};
  int32_t m_isPixelMode = 0;
  int32_t m_isPreserveRegions = 0;
  ImageRegion_s m_aoRegions[c_nMaxImageRegions] = {};
  int32_t m_nRegions = 0;
  const char *m_szError = nullptr;
};

// The engine GL context scope in the standard pattern: entered on the main thread while OpenGL is
// initialised and the display exists; IsUsable() false when context 0 could not be made current.
class OzmGLContextScope_c
{
public:
  OzmGLContextScope_c();
  ~OzmGLContextScope_c();
  OzmGLContextScope_c(const OzmGLContextScope_c &) = delete;
  OzmGLContextScope_c &operator=(const OzmGLContextScope_c &) = delete;
  bool IsUsable() const { return m_isUsable; }

private:
  bool m_isUsable = false;
  bool m_isEntered = false;
};

struct OzmGLViewRecord_s
{
  double adProjection[16];
  int32_t anViewport[4];
};
bool OzmGL_Project(const OzmGLViewRecord_s &rView, double adWindow[3], const double adObject[3],
                   const double adModel[16]);
bool OzmGL_UnProject(const OzmGLViewRecord_s &rView, double adObject[3], const double adWindow[3],
                     const double adModel[16]);
// A frame of three axes and an origin, with what drawing in it needs: the inverse of the axis matrix
// (rows X, Y, Z), the origin expressed in the frame and negated, and the handedness.
struct OzmGLViewFrame_s
{
  double adX[4], adY[4], adZ[4], adOrigin[4];
  double adInverse[9]; // row by row
  double adNegatedOrigin[3];
  bool isRightHanded;
};
// adFrame: X, Y, Z and the origin, four doubles each. A singular axis matrix gives infinities or NaNs.
void OzmGL_SetViewFrame(OzmGLViewFrame_s &rFrame, const double adFrame[16]);
// In place: adjugate over determinant (row by row).
void OzmGL_Invert3x3(double adMatrix[9]);
void OzmGL_ComposeMatrix(double adOut[16], const float arTranslation[3], const float arMatrix3x3[9]);
void OzmGL_ExtractFrustumPlanes(double aadPlanes[6][4], const double adMatrix[16]);
void OzmGL_ExtractFrustumPlanes(double aadPlanes[6][4], const float arMatrix[16]);
void OzmGL_ExtractNormalizedFrustumPlanes(double aadPlanes[6][4], const float arMatrix[16]);
