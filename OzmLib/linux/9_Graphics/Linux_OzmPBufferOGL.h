#pragma once
// GLX P-buffers carrying the engine's own OpenGL contexts. A "DC" is the pair of an X connection and a
// GLX drawable; a context made on a P-buffer shares its objects (textures, buffers, programs) with the
// context that was current when the P-buffer was made.

#include <cstdint>

// The X and GLX handle types, without the X headers (their macros, such as None and Bool, collide with
// other code). The same typedefs as Xlib.h and glx.h.
typedef struct _XDisplay Display;
typedef unsigned long XID;
typedef XID GLXDrawable;
typedef XID GLXPbuffer;
typedef struct __GLXcontextRec *GLXContext;

// What WGL calls a device context: the X connection and the drawable.
struct OzmGLDC_s
{
  Display *pDisplay = nullptr;
  GLXDrawable hDrawable = 0;
};

class OzmPBufferOGL_c
{
public:
  // Makes a square P-buffer (1024 halved down to 64 when large, else 64) and a context on it sharing
  // with the calling thread's current context. Without P-buffer support or a current context the object
  // stays invalid. No configuration or no P-buffer at all are fatal.
  explicit OzmPBufferOGL_c(bool isLarge);
  ~OzmPBufferOGL_c() = default;
  OzmPBufferOGL_c(const OzmPBufferOGL_c &) = delete;
  OzmPBufferOGL_c &operator=(const OzmPBufferOGL_c &) = delete;

  // Makes the P-buffer's context current on the calling thread (an invalid one makes none current).
  bool MakeCurrent();
  // Destroys context and P-buffer while valid and OpenGL is initialised.
  void Release();

  OzmGLDC_s GetDC() const { return m_oDC; }
  GLXContext GetContext() const { return m_hContext; }
  bool IsValid() const { return m_isValid; }
  int32_t GetWidth() const { return m_nWidth; }
  int32_t GetHeight() const { return m_nHeight; }

  // The largest side tried by large P-buffers (1024); tests lower it to see the halving.
  static void SetLargestSide(int32_t nSide);

private:
  OzmGLDC_s m_oDC;
  GLXContext m_hContext = nullptr;
  GLXPbuffer m_hPBuffer = 0;
  bool m_isValid = false;
  int32_t m_nReserved = 0;
  int32_t m_nWidth = 0;
  int32_t m_nHeight = 0;
};

// Whether P-buffers are supported (GLX 1.3 or later on the current connection); sets the support flag.
void OzmPBufferOGL_LoadEntryPoints();
bool OzmPBufferOGL_IsSupported();
// A P-buffer context of the given side that shares with nothing, for a host without a window of its own
// (it stands for the application's context). False when the connection offers no suitable configuration.
bool OzmPBufferOGL_CreateHostContext(Display *pX, int32_t nSide, GLXPbuffer &rPBuffer, GLXContext &rContext);
// Whether the engine's OpenGL is initialised (the display sets it; P-buffers are released only then).
void OzmPBufferOGL_SetOpenGLInitializedQuery(int (*pfnQuery)());
