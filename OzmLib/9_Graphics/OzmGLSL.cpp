#include "9_Graphics/OzmGLSL.h"

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmLog.h"

#include <GL/glew.h>

#include <cstdio>
#include <vector>

#define OZMGLSL_SRC "9_Graphics\\OzmGLSLShaderSource"

namespace {

char g_szShadersFolder[kOzmFile_PathRoom];
bool g_isShadersFolderNotSearched = true;

} // namespace

OzmGLSLShaderSource_c::~OzmGLSLShaderSource_c() = default;

void OzmGLSLShaderSource_c::Clear()
{
  OzmString_c::Clear();
  nIndentation = 0;
}

bool OzmGLSLShaderSource_c::LoadShaderFile(const char *szFileName)
{
  if (g_isShadersFolderNotSearched) {
    g_isShadersFolderNotSearched = false;
    if (!OzmFile_FindSupportFolder("shaders", g_szShadersFolder, sizeof g_szShadersFolder, true))
      OzmDebug_CheckFailed(OZM_KIND_ERROR, OZMGLSL_SRC, 302, "", "Unable to locate shaders directory");
  }
  char szPath[2 * kOzmFile_PathRoom];
  snprintf(szPath, sizeof szPath, "%s/%s", g_szShadersFolder, szFileName);
  if (!ReadTextFile(szPath, false))
    OzmDebug_CheckFailed(OZM_KIND_ERROR, OZMGLSL_SRC, 314, "",
                         OzmDebug_FormatMessage("Unable to load shader: %s", szPath));
  return true;
}

void OzmGLSL_ForgetShadersFolder()
{
  g_isShadersFolderNotSearched = true;
  g_szShadersFolder[0] = 0;
}

OzmString_c OzmGLSL_GetInfoLog(uint32_t uObject)
{
  char szLog[1024] = {};
  glGetInfoLogARB(uObject, sizeof szLog, nullptr, szLog);
  return OzmString_c(szLog);
}

uint32_t OzmGLSL_CompileShader(uint32_t eShaderType, int32_t nCount, const char *const *aszSources)
{
  const GLhandleARB uShader = glCreateShaderObjectARB(eShaderType);
  if (!uShader) return 0;
  glShaderSourceARB(uShader, nCount, (const GLcharARB **)aszSources, nullptr);
  glCompileShaderARB(uShader);
  GLint nStatus = 0;
  glGetObjectParameterivARB(uShader, GL_OBJECT_COMPILE_STATUS_ARB, &nStatus);
  if (nStatus) return uShader;
  OzmString_c sText("The following shader failed to compile:\n--->8---\n");
  for (int32_t i = 0; i < nCount; ++i) {
    if (nCount > 1) {
      char szLine[64];
      snprintf(szLine, sizeof szLine, "str %d/%d:\n", i, nCount);
      sText.Add(szLine);
    }
    sText.Add(aszSources[i]);
  }
  sText.Add("\n--->8---\ninfo-log:\n--->8---\n");
  sText.Add(OzmGLSL_GetInfoLog(uShader));
  sText.Add("\n--->8---\n");
  OzmLog_c::MessageText(4, "OpenGL", sText.GetNonNullBuffer());
  return uShader;
}

bool OzmGLSL_CheckLinkStatus(uint32_t uProgram)
{
  glLinkProgramARB(uProgram);
  GLint nStatus = 0;
  glGetObjectParameterivARB(uProgram, GL_OBJECT_LINK_STATUS_ARB, &nStatus);
  const OzmString_c sLog = OzmGLSL_GetInfoLog(uProgram);
  if (!nStatus || sLog.Contains("software")) {
    OzmLog_c::MessageText(4, "OpenGL", sLog.GetNonNullBuffer());
    return false;
  }
  if (!sLog.IsEmpty() && sLog.Contains("warning", true))
    OzmLog_c::Message(5, "OpenGL", "The program produced the following warnings:\n--->8---\n%s\n--->8---\n",
                      sLog.GetNonNullBuffer());
  return true;
}

uint32_t OzmGLSL_LinkProgram(const uint32_t *auShaders, int32_t nShaders, OzmGLSLBindCallback_t pfnBind)
{
  const GLhandleARB uProgram = glCreateProgramObjectARB();
  for (int32_t i = 0; i < nShaders; ++i)
    glAttachObjectARB(uProgram, auShaders[i]);
  if (pfnBind) pfnBind(uProgram);
  if (OzmGLSL_CheckLinkStatus(uProgram)) return uProgram;
  glDeleteObjectARB(uProgram);
  return 0;
}

namespace {

uint32_t BuildStages(const uint32_t *aeTypes, const int32_t *anCounts, const char *const *const *aaszSources,
                     int32_t nStages, OzmGLSLBindCallback_t pfnBind)
{
  uint32_t auShaders[4] = {};
  bool isAll = true;
  for (int32_t i = 0; i < nStages; ++i) {
    auShaders[i] = OzmGLSL_CompileShader(aeTypes[i], anCounts[i], aaszSources[i]);
    isAll = isAll && auShaders[i] != 0;
  }
  const uint32_t uProgram = isAll ? OzmGLSL_LinkProgram(auShaders, nStages, pfnBind) : 0;
  for (int32_t i = 0; i < nStages; ++i)
    if (auShaders[i]) glDeleteObjectARB(auShaders[i]);
  return uProgram;
}

} // namespace

uint32_t OzmGLSL_BuildProgram(int32_t nVertexCount, const char *const *aszVertex, int32_t nFragmentCount,
                              const char *const *aszFragment, OzmGLSLBindCallback_t pfnBind)
{
  const uint32_t aeTypes[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
  const int32_t anCounts[2] = {nVertexCount, nFragmentCount};
  const char *const *aaszSources[2] = {aszVertex, aszFragment};
  return BuildStages(aeTypes, anCounts, aaszSources, 2, pfnBind);
}

uint32_t OzmGLSL_BuildTessellationProgram(int32_t nVertexCount, const char *const *aszVertex,
                                          int32_t nControlCount, const char *const *aszControl,
                                          int32_t nEvaluationCount, const char *const *aszEvaluation,
                                          int32_t nFragmentCount, const char *const *aszFragment,
                                          OzmGLSLBindCallback_t pfnBind)
{
  const uint32_t aeTypes[4] = {GL_VERTEX_SHADER, GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER,
                               GL_FRAGMENT_SHADER};
  const int32_t anCounts[4] = {nVertexCount, nControlCount, nEvaluationCount, nFragmentCount};
  const char *const *aaszSources[4] = {aszVertex, aszControl, aszEvaluation, aszFragment};
  return BuildStages(aeTypes, anCounts, aaszSources, 4, pfnBind);
}

uint32_t OzmGLSL_BuildProgramFromFiles(const char *szVertexFile, const char *szFragmentFile)
{
  OzmGLSLShaderSource_c oVertex, oFragment;
  oVertex.LoadShaderFile(szVertexFile);
  oFragment.LoadShaderFile(szFragmentFile);
  const char *szVertex = oVertex.GetNonNullBuffer();
  const char *szFragment = oFragment.GetNonNullBuffer();
  return OzmGLSL_BuildProgram(1, &szVertex, 1, &szFragment, nullptr);
}
