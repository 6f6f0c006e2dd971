#include "engine/render/ui_renderer.h"

#include <cmath>

#include "engine/render/fill_geometry.h"
#include "engine/render/shader.h"

namespace qf::render {
namespace {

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

const char* kFragmentShader = R"(#version 330 core
in vec2 fragUv;
in vec4 fragColor;
uniform sampler2D picture;
out vec4 outColor;
void main() { outColor = texture(picture, fragUv) * fragColor; }
)";

// Unity's default colour block, the highlight made a little stronger to be seen on flat colours.
const Vec4 kNormal{1.0f};
const Vec4 kHighlighted{0.88f, 0.88f, 0.88f, 1.0f};
const Vec4 kPressed{0.7f, 0.7f, 0.7f, 1.0f};
const Vec4 kDisabled{0.78f, 0.78f, 0.78f, 0.5f};
const Vec4 kFocusOutline{1.0f, 0.75f, 0.1f, 1.0f};

// Screen pixels per unit of the placement's own space.
float PixelScale(const ui::Placement& placement) { return glm::length(Vec3(placement.toScreen[0])); }

}  // namespace

Vec4 WidgetTint(const ui::Selectable& widget, const WidgetStates& states) {
  if (!widget.IsInteractable()) return kDisabled;
  if (&widget == states.pressed) return kPressed;
  auto* field = dynamic_cast<const ui::InputField*>(&widget);
  bool focused = field && field->isFocused();
  if (&widget == states.hovered || &widget == states.keyFocused || focused) return kHighlighted;
  return kNormal;
}

std::unique_ptr<UiRenderer> UiRenderer::Create(const std::string& fontPath, std::string& error) {
  std::unique_ptr<UiRenderer> r(new UiRenderer());
  r->font_ = Font::Load({fontPath, kCjkFontPath}, error);
  if (!r->font_) return nullptr;
  r->program_ = LinkProgram(kVertexShader, kFragmentShader, error);
  if (!r->program_) return nullptr;
  r->screenUniform_ = glGetUniformLocation(r->program_, "screen");
  r->textures_ = std::make_unique<GpuTextures>();
  glGenVertexArrays(1, &r->vao_);
  glGenBuffers(1, &r->vbo_);
  glBindVertexArray(r->vao_);
  glBindBuffer(GL_ARRAY_BUFFER, r->vbo_);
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
  textures_.reset();
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
}

void UiRenderer::Draw(const std::vector<ui::Placement>& placements, Vec2 screen, const WidgetStates& states) {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_);
  glUniform2f(screenUniform_, screen.x, screen.y);
  glUniform1i(glGetUniformLocation(program_, "picture"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  for (const ui::Placement& placement : placements) DrawObject(placement, states);
  Flush();
  glBindVertexArray(0);
  glUseProgram(0);
}

void UiRenderer::DrawObject(const ui::Placement& placement, const WidgetStates& states) {
  GameObject& object = *placement.object;
  auto* widget = object.GetComponent<ui::Selectable>();
  Vec4 tint = widget && widget->isActiveAndEnabled() ? WidgetTint(*widget, states) : kNormal;
  if (auto* image = object.GetComponent<ui::Image>(); image && image->isActiveAndEnabled())
    DrawImage(placement, *image, image->color * tint);
  if (auto* raw = object.GetComponent<ui::RawImage>(); raw && raw->isActiveAndEnabled())
    DrawRawImage(placement, *raw, raw->color * tint);
  if (auto* text = object.GetComponent<ui::Text>(); text && text->isActiveAndEnabled()) DrawText(placement, *text);
  auto* field = dynamic_cast<ui::InputField*>(widget);
  if ((field && field->isFocused()) || (widget && widget == states.keyFocused)) DrawOutline(placement, kFocusOutline, 3);
}

void UiRenderer::DrawImage(const ui::Placement& placement, const ui::Image& image, Vec4 color) {
  GLuint texture = textures_->Picture(image.sprite);
  AddUnitTriangles(placement, FillTriangles(image.fillMethod, image.fillAmount), texture ? texture : textures_->white(),
                   color);
}

void UiRenderer::DrawRawImage(const ui::Placement& placement, const ui::RawImage& raw, Vec4 color) {
  GLuint texture = textures_->Picture(raw.texture);
  AddUnitTriangles(placement, FillTriangles(ui::Image::FillMethod::Horizontal, 1),
                   texture ? texture : textures_->white(), color);
}

void UiRenderer::DrawText(const ui::Placement& placement, const ui::Text& text) {
  ui::InputField* field = ui::Keyboard::focused();
  bool caret = field && field->textComponent.get() == &text;
  if ((text.text.empty() && !caret) || text.fontSize <= 0) return;
  // Rasterised at the size it shows on screen, so glyphs stay sharp under a scaled canvas.
  float scale = PixelScale(placement);
  if (scale <= 0) return;
  int pixels = Font::ClampSize(int(std::lround(float(text.fontSize) * scale)));
  const ui::Rect& r = placement.rect;
  const GlyphAtlas& glyphs = font_->AtlasFor(pixels);
  int heightBefore = glyphs.height;
  TextLayout laid = font_->Layout(text.text, pixels, r.size() * scale, text.alignment, text.overflow, caret);
  // Text batched before was cut from the atlas as it was: it draws before the atlas grows.
  if (glyphs.height != heightBefore) Flush();
  GLuint atlas = textures_->Atlas(glyphs);
  // Box pixels (y down from the top-left) into the placement's space (y up).
  auto at = [&](Vec2 boxPixel, Vec2 uv, GLuint texture) {
    Vec2 local(r.min.x + boxPixel.x / scale, r.max.y - boxPixel.y / scale);
    Add({placement.ToScreen(local), uv, text.color}, texture);
  };
  auto quad = [&](const GlyphQuad& q, GLuint texture) {
    at(q.min, q.uvMin, texture);
    at({q.max.x, q.min.y}, {q.uvMax.x, q.uvMin.y}, texture);
    at(q.max, q.uvMax, texture);
    at(q.min, q.uvMin, texture);
    at(q.max, q.uvMax, texture);
    at({q.min.x, q.max.y}, {q.uvMin.x, q.uvMax.y}, texture);
  };
  for (const GlyphQuad& q : laid.quads) quad(q, atlas);
  if (caret) {
    // A bar after the last character, the height of the line.
    Vec2 top = laid.caret + Vec2(Font::kCaretGap, 0);
    quad({top, top + Vec2(Font::CaretWidth(pixels), laid.lineHeight), Vec2(0), Vec2(1)}, textures_->white());
  }
}

void UiRenderer::DrawOutline(const ui::Placement& placement, Vec4 color, float pixels) {
  float scale = PixelScale(placement);
  Vec2 size = placement.rect.size();
  if (scale <= 0 || size.x <= 0 || size.y <= 0) return;
  Vec2 t(pixels / scale / size.x, pixels / scale / size.y);  // the line's width in unit-square terms
  std::vector<Vec2> frame;
  auto band = [&](Vec2 a, Vec2 b) { frame.insert(frame.end(), {a, {b.x, a.y}, b, a, b, {a.x, b.y}}); };
  band({0, 0}, {1, t.y});
  band({0, 1 - t.y}, {1, 1});
  band({0, t.y}, {t.x, 1 - t.y});
  band({1 - t.x, t.y}, {1, 1 - t.y});
  AddUnitTriangles(placement, frame, textures_->white(), color);
}

void UiRenderer::AddUnitTriangles(const ui::Placement& placement, const std::vector<Vec2>& points, GLuint texture,
                                  Vec4 color) {
  const ui::Rect& r = placement.rect;
  for (Vec2 p : points) Add({placement.ToScreen(r.min + p * r.size()), {p.x, 1 - p.y}, color}, texture);
}

void UiRenderer::Add(const Vertex& vertex, GLuint texture) {
  if (texture != batchTexture_) {
    Flush();
    batchTexture_ = texture;
  }
  batch_.push_back(vertex);
}

void UiRenderer::Flush() {
  if (batch_.empty()) return;
  glBindTexture(GL_TEXTURE_2D, batchTexture_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(batch_.size() * sizeof(Vertex)), batch_.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(batch_.size()));
  batch_.clear();
}

}  // namespace qf::render
