#pragma once
// STAND-IN for the GLSL services of the render views until they exist: shader files of the engine's
// "shaders" support folder (found walking up from the home folder) and the program builder.

#include <cstdint>
#include <string>
#include <vector>

class OzmGLSLShaderSource_c
{
public:
  // The text of a shader file of the "shaders" folder. A missing folder ("Unable to locate shaders
  // directory") or file ("Unable to load shader: %s") is fatal: the files ship with the engine.
  static std::string LoadShaderFile(const char *szFileName);
};

// Binds attribute locations of the program before it is linked.
typedef void (*OzmGLSLAttributeCallback_t)(uint32_t uProgram);

// Compiles the vertex and fragment sources, links them (after the callback, when given) and deletes the
// shader objects. The program name, or 0 when a stage does not compile or the program does not link (the
// log goes to the engine log).
uint32_t OzmGLSL_BuildProgram(const std::vector<std::string> &lVertexSources,
                              const std::vector<std::string> &lFragmentSources,
                              OzmGLSLAttributeCallback_t pfnAttributes);
