/*
 * Turns two GLSL sources into a linked GL program, stopping at the first stage that fails and
 * deleting the GL objects made so far, so a caller given 0 has nothing to free. It needs a current
 * GL context.
 */
#include "engine/render/shader.h"

#include <algorithm>
#include <vector>

namespace qf::render {
namespace {

std::string InfoLog(GLuint object, bool isProgram) {
  GLint length = 0;
  isProgram ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length) : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  // GL counts the closing null in the length and reports 0 for no log; one zeroed char at least
  // keeps data() a valid empty string.
  std::vector<char> log(size_t(std::max(length, 1)), '\0');
  isProgram ? glGetProgramInfoLog(object, length, nullptr, log.data())
            : glGetShaderInfoLog(object, length, nullptr, log.data());
  return log.data();
}

GLuint Compile(GLenum stage, const char* source, std::string& error) {
  GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + InfoLog(shader, false);
  glDeleteShader(shader);
  return 0;
}

}  // namespace

// On success `error` is left as it came, so test the returned name.
GLuint LinkProgram(const char* vertexSource, const char* fragmentSource, std::string& error) {
  GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource, error);
  if (!vertex) return 0;
  GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
  if (!fragment) {
    glDeleteShader(vertex);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // Attached shaders are only marked here; GL frees them when the program is deleted, so both
  // outcomes below are covered.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok) return program;
  error = "shader program: " + InfoLog(program, true);
  glDeleteProgram(program);
  return 0;
}

}  // namespace qf::render
