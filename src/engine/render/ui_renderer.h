#pragma once
// Draws a frame's UI batch (ui_batcher.h) with OpenGL 3.3 on the render thread, over what the
// frame holds: the whole batch in one upload, then one draw a run of vertices that share a
// texture. Plain colours need no texture, so they never break a run.
#include <memory>
#include <string>

#include <epoxy/gl.h>

#include "engine/core/math.h"
#include "engine/render/gpu_textures.h"
#include "engine/render/ui_batcher.h"

namespace qf::render {

class UiRenderer {
 public:
  // Needs a current GL 3.3 core context. Null, with `error` set, when the shader fails.
  static std::unique_ptr<UiRenderer> Create(std::string& error);
  ~UiRenderer();

  // For a screen of `screen` pixels.
  void Draw(const UiBatch& batch, Vec2 screen);
  GpuTextures& textures() { return textures_; }

 private:
  UiRenderer() = default;

  GpuTextures textures_;
  GLuint program_ = 0, vao_ = 0, vbo_ = 0;
  GLint screenUniform_ = -1;
};

}  // namespace qf::render
