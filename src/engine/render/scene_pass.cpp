#include "engine/render/scene_pass.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/scene_geometry.h"
#include "engine/render/shader.h"

namespace qf::render {
namespace {

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
uniform mat4 viewProjection;
uniform mat4 model;
uniform mat3 normalMatrix;
out vec3 worldNormal;
void main() {
  gl_Position = viewProjection * model * vec4(position, 1.0);
  worldNormal = normalMatrix * normal;
}
)";

const char* kFragmentShader = R"(#version 330 core
in vec3 worldNormal;
uniform vec4 color;
out vec4 outColor;
const vec3 sun = normalize(vec3(0.45, 0.8, -0.35));
void main() {
  vec3 n = normalize(worldNormal);
  float diffuse = max(dot(n, sun), 0.0);
  float sky = 0.5 + 0.5 * n.y;  // a hemisphere: lighter from above
  vec3 lit = color.rgb * (0.28 + 0.22 * sky + 0.65 * diffuse);
  outColor = vec4(lit, color.a);
}
)";

const Vec3 kSky{0.52f, 0.68f, 0.86f};

// Position and normal per vertex, 36 vertices of a unit cube centred on the origin.
std::vector<float> CubeVertices() {
  std::vector<float> v;
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (Vec3 n : normals) {
    Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    Vec3 w = glm::cross(n, u);
    Vec3 c = n * 0.5f;
    Vec3 corners[4] = {c - u * 0.5f - w * 0.5f, c + u * 0.5f - w * 0.5f, c + u * 0.5f + w * 0.5f, c - u * 0.5f + w * 0.5f};
    for (int i : {0, 1, 2, 0, 2, 3}) v.insert(v.end(), {corners[i].x, corners[i].y, corners[i].z, n.x, n.y, n.z});
  }
  return v;
}

// A UV sphere of diameter 1.
std::vector<float> SphereVertices(int rings = 12, int segments = 18) {
  constexpr float kPi = 3.14159265f;
  auto point = [&](int r, int s) {
    float theta = kPi * float(r) / float(rings), phi = 2 * kPi * float(s) / float(segments);
    return Vec3(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
  };
  std::vector<float> v;
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      Vec3 quad[4] = {point(r, s), point(r + 1, s), point(r + 1, s + 1), point(r, s + 1)};
      for (int i : {0, 1, 2, 0, 2, 3}) {
        Vec3 n = quad[i], p = quad[i] * 0.5f;
        v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
      }
    }
  return v;
}

}  // namespace

std::unique_ptr<ScenePassRenderer> ScenePassRenderer::Create(std::string& error) {
  std::unique_ptr<ScenePassRenderer> r(new ScenePassRenderer());
  r->program_ = LinkProgram(kVertexShader, kFragmentShader, error);
  if (!r->program_) return nullptr;
  r->viewProjection_ = glGetUniformLocation(r->program_, "viewProjection");
  r->model_ = glGetUniformLocation(r->program_, "model");
  r->normalMatrix_ = glGetUniformLocation(r->program_, "normalMatrix");
  r->color_ = glGetUniformLocation(r->program_, "color");
  r->cube_ = Upload(CubeVertices());
  r->sphere_ = Upload(SphereVertices());
  return r;
}

ScenePassRenderer::~ScenePassRenderer() {
  for (Mesh* mesh : {&cube_, &sphere_}) {
    if (mesh->vbo) glDeleteBuffers(1, &mesh->vbo);
    if (mesh->vao) glDeleteVertexArrays(1, &mesh->vao);
  }
  if (program_) glDeleteProgram(program_);
}

ScenePassRenderer::Mesh ScenePassRenderer::Upload(const std::vector<float>& vertices) {
  Mesh mesh;
  mesh.count = GLsizei(vertices.size() / 6);
  glGenVertexArrays(1, &mesh.vao);
  glGenBuffers(1, &mesh.vbo);
  glBindVertexArray(mesh.vao);
  glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
  glBindVertexArray(0);
  return mesh;
}

glm::mat4 ScenePassRenderer::ViewProjection(const Camera& camera, float aspect) {
  const Transform& t = camera.gameObject()->transform;
  glm::mat4 pose = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
  // The game's frame looks down +z with x to the right; GL's looks down -z.
  glm::mat4 view = glm::scale(glm::mat4(1.0f), {1, 1, -1}) * glm::inverse(pose);
  glm::mat4 projection = glm::perspective(glm::radians(camera.VerticalFieldOfView(aspect)), aspect, camera.nearClip, camera.farClip);
  return projection * view;
}

void ScenePassRenderer::Draw(Vec2 viewport) {
  Camera* camera = Camera::current();
  if (!camera) return;
  glViewport(0, 0, GLsizei(viewport.x), GLsizei(viewport.y));
  glClearColor(kSky.r, kSky.g, kSky.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_CULL_FACE);  // the game's frame is mirrored against GL's: both windings show
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_);
  glm::mat4 viewProjection = ViewProjection(*camera, viewport.x / std::max(viewport.y, 1.0f));
  glUniformMatrix4fv(viewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
  for (const Solid& solid : CollectScene(camera->gameObject()->transform.position())) {
    const Mesh& mesh = solid.mesh == Solid::Mesh::Cube ? cube_ : sphere_;
    glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(solid.model)));
    glUniformMatrix4fv(model_, 1, GL_FALSE, glm::value_ptr(solid.model));
    glUniformMatrix3fv(normalMatrix_, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glUniform4fv(color_, 1, glm::value_ptr(solid.color));
    glBindVertexArray(mesh.vao);
    glDrawArrays(GL_TRIANGLES, 0, mesh.count);
  }
  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_DEPTH_TEST);
}

}  // namespace qf::render
