/*
 * Draws a batch with one shader program, one vertex array and one buffer that is refilled on each
 * call. Create fixes the vertex layout, and Draw then only uploads, sets its blend state and walks
 * the runs in order. Both, and the destructor, need the GL context current on the calling thread.
 */
#include "engine/render/ui_renderer.h"

#include <cstddef>

#include "engine/render/shader.h"

namespace qf::render {
namespace {

// Pixels become clip space: x 480 on a screen 1920 wide gives 480 / 1920 * 2 - 1 = -0.5. Both
// spaces have y up, so nothing is flipped.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
uniform vec2 screen;
out vec2 fragUv;
out vec4 fragColor;
void main() {
  gl_Position = vec4(position / screen * 2.0 - 1.0, 0.0, 1.0);
  fragUv = uv;
  fragColor = color;
}
)";

// A plain colour (its corners at -1) reads no texture; a texture's edge may come out a hair below 0.
const char* kFragmentShader = R"(#version 330 core
in vec2 fragUv;
in vec4 fragColor;
uniform sampler2D picture;
out vec4 outColor;
void main() { outColor = fragUv.x < -0.5 ? fragColor : texture(picture, fragUv) * fragColor; }
)";

}  // namespace

std::unique_ptr<UiRenderer> UiRenderer::Create(std::string& error) {
  std::unique_ptr<UiRenderer> r(new UiRenderer());
  r->program_ = LinkProgram(kVertexShader, kFragmentShader, error);
  if (!r->program_) return nullptr;
  r->screenUniform_ = glGetUniformLocation(r->program_, "screen");
  // glUniform1i writes to the program in use, hence the bind; unit 0 is the one Draw activates.
  glUseProgram(r->program_);
  glUniform1i(glGetUniformLocation(r->program_, "picture"), 0);
  glUseProgram(0);
  glGenVertexArrays(1, &r->vao_);
  glGenBuffers(1, &r->vbo_);
  glBindVertexArray(r->vao_);
  // Must be bound before the glVertexAttribPointer calls, which store the current buffer in the
  // vertex array.
  glBindBuffer(GL_ARRAY_BUFFER, r->vbo_);
  using Vertex = UiBatch::Vertex;
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
  glBindVertexArray(0);
  return r;
}

UiRenderer::~UiRenderer() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
}

void UiRenderer::Draw(const UiBatch& batch, Vec2 screen) {
  if (batch.vertices.empty()) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so an opaque target stays opaque: 0.5 over 1 gives 0.5 + 1 * 0.5 =
  // 1, where the colour factors would leave 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_);
  glUniform2f(screenUniform_, screen.x, screen.y);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(batch.vertices.size() * sizeof(UiBatch::Vertex)), batch.vertices.data(),
               GL_STREAM_DRAW);
  // Starts at 0, so the first textured run binds its own texture whatever was bound before.
  GLuint bound = 0;
  for (const UiBatch::Run& run : batch.runs) {
    GLuint texture = textures_.Get(run.texture);
    if (texture && texture != bound) glBindTexture(GL_TEXTURE_2D, bound = texture);
    glDrawArrays(GL_TRIANGLES, GLint(run.first), GLsizei(run.count));
  }
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace qf::render
