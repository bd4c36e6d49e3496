#include "0_BasicTypes/OzmDataBlock/OzmGLSL.h"

#include "2_Misc/OzmDebug.h"
#include "2_Misc/OzmFile.h"
#include "2_Misc/OzmLog.h"

#include <GL/glew.h>

#include <cstdio>
#include <memory>

#define OZMGLSL_SRC "0_BasicTypes\\OzmDataBlock"

namespace {

struct FileCloser_s
{
  void operator()(FILE *p) const { fclose(p); }
};

// Compiles one stage; 0 (with the log written) when it fails.
GLuint CompileStage(GLenum eStage, const std::vector<std::string> &lSources)
{
  std::vector<const GLchar *> lTexts;
  for (const std::string &s : lSources)
    lTexts.push_back(s.c_str());
  const GLuint uShader = glCreateShader(eStage);
  glShaderSource(uShader, (GLsizei)lTexts.size(), lTexts.data(), nullptr);
  glCompileShader(uShader);
  GLint nStatus = 0;
  glGetShaderiv(uShader, GL_COMPILE_STATUS, &nStatus);
  if (nStatus) return uShader;
  char szLog[2048] = {};
  glGetShaderInfoLog(uShader, sizeof szLog, nullptr, szLog);
  OzmLog_c::Message(4, "OzmLib", "GLSL compile error:\n%s\n", szLog);
  glDeleteShader(uShader);
  return 0;
}

} // namespace

std::string OzmGLSLShaderSource_c::LoadShaderFile(const char *szFileName)
{
  char szFolder[kOzmFile_PathRoom];
  if (!OzmFile_FindSupportFolder("shaders", szFolder, sizeof szFolder, true))
    OZM_ERROR(OZMGLSL_SRC, "Unable to locate shaders directory");
  const std::string sPath = std::string(szFolder) + "/" + szFileName;
  std::unique_ptr<FILE, FileCloser_s> pFile(fopen(sPath.c_str(), "rb"));
  if (!pFile) OZM_ERROR(OZMGLSL_SRC, "Unable to load shader: %s", szFileName);
  std::string sText;
  char aBuffer[4096];
  for (size_t n; (n = fread(aBuffer, 1, sizeof aBuffer, pFile.get())) > 0;)
    sText.append(aBuffer, n);
  return sText;
}

uint32_t OzmGLSL_BuildProgram(const std::vector<std::string> &lVertexSources,
                              const std::vector<std::string> &lFragmentSources,
                              OzmGLSLAttributeCallback_t pfnAttributes)
{
  const GLuint uVertex = CompileStage(GL_VERTEX_SHADER, lVertexSources);
  const GLuint uFragment = CompileStage(GL_FRAGMENT_SHADER, lFragmentSources);
  GLuint uProgram = 0;
  if (uVertex && uFragment) {
    uProgram = glCreateProgram();
    glAttachShader(uProgram, uVertex);
    glAttachShader(uProgram, uFragment);
    if (pfnAttributes) pfnAttributes(uProgram);
    glLinkProgram(uProgram);
    GLint nStatus = 0;
    glGetProgramiv(uProgram, GL_LINK_STATUS, &nStatus);
    if (!nStatus) {
      char szLog[2048] = {};
      glGetProgramInfoLog(uProgram, sizeof szLog, nullptr, szLog);
      OzmLog_c::Message(4, "OzmLib", "GLSL link error:\n%s\n", szLog);
      glDeleteProgram(uProgram);
      uProgram = 0;
    }
  }
  // Deleting attached shaders only flags them; they go with the program.
  if (uVertex) glDeleteShader(uVertex);
  if (uFragment) glDeleteShader(uFragment);
  return uProgram;
}
