#pragma once
// The window's 3D pass: the arena seen from the current camera (Camera::current()), every solid
// of CollectScene lit by one sun and a sky-coloured ambient, over a sky. With no live camera it
// draws nothing, so screens without an arena (the menus) keep their plain backdrop.
#include <memory>
#include <string>

#include <epoxy/gl.h>

#include "engine/core/math.h"

namespace qf {
class Camera;
}

namespace qf::render {

class ScenePassRenderer {
 public:
  // Null, with `error` set, when the shaders do not build.
  static std::unique_ptr<ScenePassRenderer> Create(std::string& error);
  ~ScenePassRenderer();
  ScenePassRenderer(const ScenePassRenderer&) = delete;
  ScenePassRenderer& operator=(const ScenePassRenderer&) = delete;

  void Draw(Vec2 viewport);

  // The camera's projection times its view, for a viewport of that aspect.
  static glm::mat4 ViewProjection(const Camera& camera, float aspect);

 private:
  ScenePassRenderer() = default;
  struct Mesh {
    GLuint vao = 0, vbo = 0;
    GLsizei count = 0;
  };
  static Mesh Upload(const std::vector<float>& vertices);

  GLuint program_ = 0;
  GLint viewProjection_ = -1, model_ = -1, normalMatrix_ = -1, color_ = -1;
  Mesh cube_, sphere_;
};

}  // namespace qf::render
