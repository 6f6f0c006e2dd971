#pragma once
// Compiling and linking a GL program from vertex and fragment sources.
#include <string>

#include <epoxy/gl.h>

namespace qf::render {

// 0, with `error` holding the driver's log, when a stage does not compile or the program not link.
GLuint LinkProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

}  // namespace qf::render
