#include "engine/render/scene_pass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/figure_portrait.h"
#include "engine/render/render_thread.h"
#include "engine/render/scene_shapes.h"
#include "engine/render/shader.h"
#include "engine/render/solid_meshes.h"
#include "engine/ui/textures.h"

namespace qf::render {
namespace {

const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 color;
uniform mat4 viewProjection;
out vec4 shade;
void main() {
  gl_Position = viewProjection * vec4(position, 1.0);
  shade = color;
}
)";

const char* kLitFragment = R"(#version 330 core
in vec4 shade;
out vec4 outColor;
void main() { outColor = shade; }
)";

// The casters' outlines, already pressed onto the street, darkened.
const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
uniform mat4 viewProjection;
void main() { gl_Position = viewProjection * vec4(position, 1.0); }
)";

// What the sun's light adds on the street (see Light) taken off again.
const char* kShadowFragment = R"(#version 330 core
out vec4 outColor;
void main() { outColor = vec4(0.0, 0.0, 0.0, 0.45); }
)";

const Vec3 kSky{0.52f, 0.68f, 0.86f};

// Nothing stands below the street, so what lies flat on it (the ground, the street, its lines)
// casts no shadow anywhere.
constexpr float kStreetTop = 0.06f;
// A round solid this many pixels across or more gets the fine mesh, below it the coarse one; a
// rounded box below the next figure is drawn as a plain box, a sphere only below the one after
// (a boxy head shows sooner than a boxy arm); one smaller than the last is not drawn at all.
constexpr float kFineFromPixels = 80;
constexpr float kRoundedBoxFromPixels = 16;
constexpr float kSphereFromPixels = 6;
constexpr float kSmallestPixels = 1.5f;

const Vec3 kToSun = glm::normalize(Vec3(0.45f, 0.8f, -0.35f));
// Shadows lie just above the street's markings.
constexpr float kShadowHeight = 0.036f;

// Where a point's shadow falls: along the sun's rays onto the shadows' plane, as (x, z).
Vec2 Pressed(Vec3 point) {
  Vec3 onPlane = point - kToSun * ((point.y - kShadowHeight) / kToSun.y);
  return {onPlane.x, onPlane.z};
}

// The convex outline of `points` (Andrew's monotone chain), counter-clockwise in (x, z); the
// points are reordered.
std::vector<Vec2> ConvexOutline(std::vector<Vec2>& points) {
  std::sort(points.begin(), points.end(), [](Vec2 a, Vec2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  auto turn = [](Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
  std::vector<Vec2> outline(2 * points.size());
  size_t k = 0;
  for (size_t i = 0; i < points.size(); ++i) {  // the lower half
    while (k >= 2 && turn(outline[k - 2], outline[k - 1], points[i]) <= 0) --k;
    outline[k++] = points[i];
  }
  for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {  // the upper half
    while (k >= lower && turn(outline[k - 2], outline[k - 1], points[i]) <= 0) --k;
    outline[k++] = points[i];
  }
  outline.resize(k > 1 ? k - 1 : k);  // the last point is the first again
  return outline;
}

// Lit per vertex: under a directional light a flat face is one shade, and a rounded part has
// vertices enough; the pixels then only pass a colour on, which is what llvmpipe does fastest.
uint32_t Light(Vec4 color, Vec3 normal) {
  float sky = 0.5f + 0.5f * normal.y;  // a hemisphere: lighter from above
  float light = 0.28f + 0.22f * sky + 0.65f * std::max(glm::dot(normal, kToSun), 0.0f);
  auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
  return byte(color.r * light) | byte(color.g * light) << 8 | byte(color.b * light) << 16 | byte(color.a) << 24;
}

// The highest point of a unit solid under `model`.
float Top(const glm::mat4& model) {
  return model[3].y + 0.5f * (std::abs(model[0].y) + std::abs(model[1].y) + std::abs(model[2].y));
}

// A rounded box along y whose rounding takes its whole width and depth.
bool IsCapsule(const Solid& solid) {
  float width = glm::length(Vec3(solid.model[0])), depth = glm::length(Vec3(solid.model[2]));
  return std::abs(width - depth) <= 1e-3f * width && solid.rounding >= 0.4999f * width &&
         glm::length(Vec3(solid.model[1])) >= width;
}

}  // namespace

ScenePassRenderer::Detail ScenePassRenderer::Coarsest(Detail detail) {
  switch (detail) {
    case kSphere:
    case kCoarseSphere: return kCoarseSphere;
    case kCapsule:
    case kCoarseCapsule: return kCoarseCapsule;
    default: return kCube;
  }
}

ScenePassRenderer::Detail ScenePassRenderer::DetailFor(const Solid& solid, float pixels) {
  bool fine = pixels >= kFineFromPixels;
  switch (solid.mesh) {
    case Solid::Mesh::Cube: return kCube;
    case Solid::Mesh::Sphere: return pixels < kSphereFromPixels ? kCube : fine ? kSphere : kCoarseSphere;
    case Solid::Mesh::RoundedBox: break;
  }
  if (pixels < kRoundedBoxFromPixels) return kCube;
  if (IsCapsule(solid)) return fine ? kCapsule : kCoarseCapsule;
  return fine ? kRoundedBox : kCoarseRoundedBox;
}

namespace {

float Largest(const glm::mat4& model) {
  return std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
}

}  // namespace

std::unique_ptr<ScenePassRenderer> ScenePassRenderer::Create(std::string& error) {
  std::unique_ptr<ScenePassRenderer> r(new ScenePassRenderer());
  r->meshes_[kCube] = CubeMesh();
  r->meshes_[kSphere] = SphereMesh(2);
  r->meshes_[kCoarseSphere] = SphereMesh(1);
  r->meshes_[kRoundedBox] = RoundedBoxMesh(2);
  r->meshes_[kCoarseRoundedBox] = RoundedBoxMesh(1);
  r->meshes_[kCapsule] = CapsuleMesh(12, 3);
  r->meshes_[kCoarseCapsule] = CapsuleMesh(6, 2);
  bool built = false;
  OnRenderThread([&] {
    r->litProgram_ = LinkProgram(kLitVertex, kLitFragment, error);
    if (r->litProgram_) r->shadowProgram_ = LinkProgram(kShadowVertex, kShadowFragment, error);
    if (!r->shadowProgram_) return;
    r->litViewProjection_ = glGetUniformLocation(r->litProgram_, "viewProjection");
    r->shadowViewProjection_ = glGetUniformLocation(r->shadowProgram_, "viewProjection");
    glGenVertexArrays(1, &r->vao_);
    glGenBuffers(1, &r->vertexBuffer_);
    glGenBuffers(1, &r->indexBuffer_);
    glBindVertexArray(r->vao_);
    glBindBuffer(GL_ARRAY_BUFFER, r->vertexBuffer_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r->indexBuffer_);
    glBindVertexArray(0);
    built = true;
  });
  return built ? std::move(r) : nullptr;
}

ScenePassRenderer::~ScenePassRenderer() {
  OnRenderThread([this] {
    glDeleteBuffers(1, &vertexBuffer_);
    glDeleteBuffers(1, &indexBuffer_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(litProgram_);
    glDeleteProgram(shadowProgram_);
  });
}

glm::mat4 ScenePassRenderer::ViewProjection(const Camera& camera, float aspect) {
  const Transform& t = camera.gameObject()->transform;
  glm::mat4 pose = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
  // The game's frame looks down +z with x to the right; GL's looks down -z.
  glm::mat4 view = glm::scale(glm::mat4(1.0f), {1, 1, -1}) * glm::inverse(pose);
  glm::mat4 projection = glm::perspective(glm::radians(camera.VerticalFieldOfView(aspect)), aspect, camera.nearClip, camera.farClip);
  return projection * view;
}

namespace {

// A rounded box drawn as a box is drawn unrounded: the box's faces meet only so.
Placement PlacementOf(const Solid& solid, bool asBox) { return PlacementFor(solid.model, asBox ? 0 : solid.rounding); }

Vec3 Position(const Placement& at, const float* vertex) {
  return at.origin + at.toCorner * Vec3(vertex[0], vertex[1], vertex[2]) + at.toOffset * Vec3(vertex[3], vertex[4], vertex[5]);
}

}  // namespace

void ScenePassRenderer::Place(const Solid& solid, Detail detail, Vec3 eye) {
  const Placement at = PlacementOf(solid, detail == kCube);
  const MeshData& mesh = meshes_[detail];
  auto base = uint32_t(vertices_.size());
  for (size_t i = 0; i + 5 < mesh.vertices.size(); i += 6) {
    Vec3 offset(mesh.vertices[i + 3], mesh.vertices[i + 4], mesh.vertices[i + 5]);
    vertices_.push_back({Position(at, &mesh.vertices[i]), Light(solid.color, glm::normalize(at.toNormal * offset))});
  }
  // Only the triangles turned to the eye: the driver then shades and sets up no more than shows
  // (every solid is closed, so the far side is hidden behind the near one).
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    uint32_t a = base + mesh.indices[t], b = base + mesh.indices[t + 1], c = base + mesh.indices[t + 2];
    Vec3 corner = vertices_[a].position;
    if (glm::dot(glm::cross(vertices_[b].position - corner, vertices_[c].position - corner), eye - corner) > 0)
      indices_.insert(indices_.end(), {a, b, c});
  }
}

void ScenePassRenderer::PlaceShadow(const Solid& solid, Detail detail) {
  const Placement at = PlacementOf(solid, detail == kCube);
  const MeshData& mesh = meshes_[detail];
  shadowPoints_.clear();
  for (size_t i = 0; i + 5 < mesh.vertices.size(); i += 6) shadowPoints_.push_back(Pressed(Position(at, &mesh.vertices[i])));
  std::vector<Vec2> outline = ConvexOutline(shadowPoints_);
  if (outline.size() < 3) return;
  auto base = uint32_t(vertices_.size());
  for (Vec2 p : outline) vertices_.push_back({{p.x, kShadowHeight, p.y}, 0});
  for (uint32_t i = 1; i + 1 < outline.size(); ++i) indices_.insert(indices_.end(), {base, base + i, base + i + 1});
}

ScenePassRenderer::Ranges ScenePassRenderer::Stage(const std::vector<Solid>& solids, const View& view) {
  struct Key {
    int group;  // 0 casts a shadow, 1 opaque, 2 translucent
    float distance;
    Detail detail;
    const Solid* solid;
  };
  std::vector<Key> keys;
  keys.reserve(solids.size());
  for (const Solid& s : solids) {
    int group = s.color.a < 1 ? 2 : s.castsShadow && Top(s.model) > kStreetTop ? 0 : 1;
    float distance = glm::length(Vec3(s.model[3]) - view.eye);
    float pixels = Largest(s.model) * view.pixelsPerMetre / std::max(distance, 1e-3f);
    if (pixels < kSmallestPixels) continue;
    Detail detail = DetailFor(s, pixels);
    keys.push_back({group, group == 2 ? 0 : distance, detail, &s});
  }
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    return a.group != b.group ? a.group < b.group : a.distance < b.distance;
  });
  vertices_.clear();
  indices_.clear();
  Ranges ranges;
  for (const Key& key : keys) {
    Place(*key.solid, key.detail, view.eye);
    if (key.group <= 1) ranges.opaque = GLsizei(indices_.size());
  }
  ranges.translucent = GLsizei(indices_.size());
  // Every solid is convex, so its shadow is the outline of its coarsest mesh pressed flat: one
  // polygon that covers each shadowed pixel once.
  for (const Key& key : keys)
    if (key.group == 0) PlaceShadow(*key.solid, Coarsest(key.detail));
  ranges.shadows = GLsizei(indices_.size());
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(Vertex)), vertices_.data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices_.size() * sizeof(uint32_t)), indices_.data(), GL_STREAM_DRAW);
  return ranges;
}

void ScenePassRenderer::DrawRange(GLsizei from, GLsizei to) {
  if (to > from)
    glDrawElements(GL_TRIANGLES, to - from, GL_UNSIGNED_INT, reinterpret_cast<void*>(size_t(from) * sizeof(uint32_t)));
}

void ScenePassRenderer::Render(const std::vector<Solid>& solids, const View& view) {
  glBindVertexArray(vao_);
  Ranges ranges = Stage(solids, view);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // the camera's frame is mirrored against GL's (see ViewProjection)
  glDisable(GL_BLEND);
  glUseProgram(litProgram_);
  glUniformMatrix4fv(litViewProjection_, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
  DrawRange(0, ranges.opaque);

  // Where shadows overlap the stencil lets only the first darken the street.
  glDisable(GL_CULL_FACE);  // an outline is flat: either way round it covers its pixels once
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_EQUAL, 0, 0xff);
  glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
  glUseProgram(shadowProgram_);
  glUniformMatrix4fv(shadowViewProjection_, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
  DrawRange(ranges.translucent, ranges.shadows);
  glDisable(GL_STENCIL_TEST);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);

  glUseProgram(litProgram_);
  DrawRange(ranges.opaque, ranges.translucent);
  glUseProgram(0);
  glBindVertexArray(0);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
}

ui::Picture ScenePassRenderer::Portrait(const FigurePortrait& portrait) {
  const int width = std::max(int(portrait.texels.x), 1), height = std::max(int(portrait.texels.y), 1);
  // The figure turned to face the viewer, who stands back far enough to see it whole.
  const Figure& figure = *portrait.figure();
  std::vector<Solid> solids;
  glm::mat4 root = glm::rotate(glm::mat4(1.0f), glm::radians(180 + portrait.turn), {0, 1, 0});
  AddFigure(figure, CurrentPose(figure), root, solids);
  constexpr float kFieldOfView = 30;
  float tall = 1.95f * figure.height, aspect = float(width) / float(height);
  float away = tall / 2 / std::tan(glm::radians(kFieldOfView / 2)) * 1.12f;
  Vec3 eye(0, tall * 0.47f, -away);
  glm::mat4 view = glm::scale(glm::mat4(1.0f), {1, 1, -1}) * glm::translate(glm::mat4(1.0f), -eye);
  glm::mat4 projection = glm::perspective(glm::radians(kFieldOfView), aspect, 0.1f, 2 * away);
  constexpr float kLookedAtClosely = 1e9f;  // the finest meshes throughout
  ui::Picture picture;
  OnRenderThread([&] { picture = Photograph(solids, {projection * view, eye, kLookedAtClosely}, width, height); });
  // GL's rows run from the bottom, the picture's from the top; the smoothed edges hold colour
  // times coverage, which the picture keeps apart.
  size_t stride = size_t(width) * 4;
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(picture.rgba.begin() + top * stride, picture.rgba.begin() + (top + 1) * stride,
                     picture.rgba.begin() + bottom * stride);
  for (size_t i = 0; i < picture.rgba.size(); i += 4) {
    uint8_t alpha = picture.rgba[i + 3];
    if (alpha == 0) continue;
    for (size_t c = i; c < i + 3; ++c) picture.rgba[c] = uint8_t(std::min(255, picture.rgba[c] * 255 / alpha));
  }
  return picture;
}

ui::Picture ScenePassRenderer::Photograph(const std::vector<Solid>& solids, const View& view, int width, int height) {
  GLuint buffers[3], framebuffers[2];
  glGenRenderbuffers(3, buffers);
  glGenFramebuffers(2, framebuffers);
  glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_DEPTH24_STENCIL8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, buffers[2]);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[0]);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[1]);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[2]);

  glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[0]);
  glViewport(0, 0, width, height);
  glClearColor(0, 0, 0, 0);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  Render(solids, view);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[0]);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[1]);
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);

  ui::Picture picture{width, height, std::vector<uint8_t>(size_t(width) * height * 4)};
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[1]);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(2, framebuffers);
  glDeleteRenderbuffers(3, buffers);
  return picture;
}

void ScenePassRenderer::DrawPortraits() {
  for (FigurePortrait* portrait : FigurePortrait::live()) {
    if (portrait->drawn() || !portrait->figure() || portrait->texture.empty()) continue;
    ui::Textures::Put(portrait->texture, Portrait(*portrait));
    portrait->MarkDrawn();
  }
}

std::function<void()> ScenePassRenderer::Draw(Vec2 viewport) {
  DrawPortraits();
  Camera* camera = Camera::current();
  if (!camera) return nullptr;
  float aspect = viewport.x / std::max(viewport.y, 1.0f);
  float halfAngle = glm::radians(camera->VerticalFieldOfView(aspect)) / 2;
  Vec3 eye = camera->gameObject()->transform.position();
  View view{ViewProjection(*camera, aspect), eye, viewport.y / 2 / std::tan(halfAngle)};
  return [this, solids = CollectScene(eye), view, viewport] {
    glViewport(0, 0, GLsizei(viewport.x), GLsizei(viewport.y));
    glClearColor(kSky.r, kSky.g, kSky.b, 1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    Render(solids, view);
  };
}

}  // namespace qf::render
