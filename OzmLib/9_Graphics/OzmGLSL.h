#pragma once
// GLSL program building and the shader files of the engine's "shaders" support folder. Compile and link
// failures (and "software" links) go to the log with the sources between "--->8---" marks. Runs inside
// the engine GL context scope.

#include "3_Collections/OzmString.h"

#include <cstdint>

// Engine text with an indentation level for generated GLSL.
class OzmGLSLShaderSource_c : public OzmString_c
{
public:
  OzmGLSLShaderSource_c() = default;
  ~OzmGLSLShaderSource_c() override;
  void Clear() override; // also resets the indentation

  // Replaces the text by the named file of the "shaders" folder (searched once per process, walking up
  // from the home folder). A missing folder or file is fatal: the files ship with the engine.
  bool LoadShaderFile(const char *szFileName);

  int32_t nIndentation = 0;
};

// Binds attribute locations of the program before it is linked.
typedef void (*OzmGLSLBindCallback_t)(uint32_t uProgram);

// One stage; the name is answered whether or not it compiled (a failure is logged).
uint32_t OzmGLSL_CompileShader(uint32_t eShaderType, int32_t nCount, const char *const *aszSources);
// Vertex and fragment stages, linked when both names are non-zero; shader objects are deleted. The
// program, or 0.
uint32_t OzmGLSL_BuildProgram(int32_t nVertexCount, const char *const *aszVertex, int32_t nFragmentCount,
                              const char *const *aszFragment, OzmGLSLBindCallback_t pfnBind);
uint32_t OzmGLSL_BuildTessellationProgram(int32_t nVertexCount, const char *const *aszVertex,
                                          int32_t nControlCount, const char *const *aszControl,
                                          int32_t nEvaluationCount, const char *const *aszEvaluation,
                                          int32_t nFragmentCount, const char *const *aszFragment,
                                          OzmGLSLBindCallback_t pfnBind);
// Attaches the shaders in order (0 ends the list; two or four of them), calls the bind callback, links.
uint32_t OzmGLSL_LinkProgram(const uint32_t *auShaders, int32_t nShaders, OzmGLSLBindCallback_t pfnBind);
// Links and checks: false when the link fails or its log mentions "software" (logged); a log with
// "warning" in any case is logged at level 5.
bool OzmGLSL_CheckLinkStatus(uint32_t uProgram);
OzmString_c OzmGLSL_GetInfoLog(uint32_t uObject);
// Builds a program from two files of the shaders folder.
uint32_t OzmGLSL_BuildProgramFromFiles(const char *szVertexFile, const char *szFragmentFile);
// For tests: forgets the shaders folder found so far.
void OzmGLSL_ForgetShadersFolder();
