#pragma once
// The window's 3D pass: the arena seen from the current camera (Camera::current()), every solid
// of CollectScene lit by one sun and a sky-coloured ambient, over a sky, with the shadows the
// sun casts on the street. With no live camera it draws no arena, so screens without one (the
// menus) keep their plain backdrop. Before the arena it draws the figures that sit for a
// portrait (FigurePortrait) into their pictures.
//
// The main thread collects the frame's solids (Draw); the render thread places, lights and draws
// them (the drawing Draw answers). The GL work of creating, destroying and portraits runs on the
// render thread too (OnRenderThread), the main thread waiting.
//
// The frame's solids are lit per vertex on the CPU into one vertex buffer, uploaded once and drawn
// with a call for the opaque, one for the shadows and one for the translucent (llvmpipe runs its
// vertex stage once per instance of an instanced draw, which costs more than placing the vertices
// ourselves); closed solids show their front faces only; a solid small on screen takes a coarser
// mesh.
// Shadows are each caster flattened along the sun's rays onto the street and darkened once
// through the stencil (a depth map from the sun costs llvmpipe more per pixel than the whole
// lit scene, see render.md).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "engine/core/math.h"
#include "engine/render/scene_geometry.h"
#include "engine/render/solid_meshes.h"

namespace qf {
class Camera;
}

namespace qf::ui {
struct Picture;
}

namespace qf::render {

class FigurePortrait;

class ScenePassRenderer {
 public:
  // Null, with `error` set, when the shaders do not build.
  static std::unique_ptr<ScenePassRenderer> Create(std::string& error);
  ~ScenePassRenderer();
  ScenePassRenderer(const ScenePassRenderer&) = delete;
  ScenePassRenderer& operator=(const ScenePassRenderer&) = delete;

  // Collects the frame for a viewport of that many pixels and answers its drawing, for the render
  // thread; none without a live camera.
  std::function<void()> Draw(Vec2 viewport);

  // The camera's projection times its view, for a viewport of that aspect.
  static glm::mat4 ViewProjection(const Camera& camera, float aspect);

  // How the solids of one view are seen: from where, and how many pixels a metre one metre
  // away covers (for the meshes' detail).
  struct View {
    glm::mat4 viewProjection;
    Vec3 eye;
    float pixelsPerMetre;
  };
  // Draws `solids` and their shadows into the bound framebuffer, its colour, depth and stencil
  // cleared, with the viewport set. On the render thread.
  void Render(const std::vector<Solid>& solids, const View& view);

 private:
  ScenePassRenderer() = default;
  enum Detail { kCube, kSphere, kCoarseSphere, kRoundedBox, kCoarseRoundedBox, kCapsule, kCoarseCapsule, kDetails };
  struct Vertex {
    Vec3 position;  // world
    uint32_t color;  // lit, RGBA8
  };
  // Where the frame's index buffer changes from one kind of solid to the next: the opaque
  // solids from 0, the translucent from `opaque`, the casters' shadows from `translucent`.
  struct Ranges {
    GLsizei opaque = 0, translucent = 0, shadows = 0;
  };
  // The mesh a solid takes when it covers `pixels` across on screen.
  static Detail DetailFor(const Solid& solid, float pixels);
  static Detail Coarsest(Detail detail);
  // Places and lights the solids into the vertex and index buffers: the opaque ones nearest
  // first (hidden pixels fail the depth test early), the translucent in their order, then the
  // casters' shadows.
  Ranges Stage(const std::vector<Solid>& solids, const View& view);
  // The solid's triangles turned to `eye`, lit.
  void Place(const Solid& solid, Detail detail, Vec3 eye);
  // The solid's shadow on the street: the outline of its mesh pressed along the sun's rays.
  void PlaceShadow(const Solid& solid, Detail detail);
  void DrawRange(GLsizei from, GLsizei to);
  void DrawPortraits();
  // The figure alone into a picture, offscreen, smoothed over four samples a pixel.
  ui::Picture Portrait(const FigurePortrait& portrait);
  // The solids seen so into a picture of that size, on the render thread.
  ui::Picture Photograph(const std::vector<Solid>& solids, const View& view, int width, int height);

  GLuint litProgram_ = 0, shadowProgram_ = 0;
  GLint litViewProjection_ = -1, shadowViewProjection_ = -1;
  MeshData meshes_[kDetails];
  GLuint vao_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
  std::vector<Vertex> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<Vec2> shadowPoints_;
};

}  // namespace qf::render
