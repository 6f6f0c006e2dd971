#pragma once
// Draws the canvases with OpenGL 3.3: every placement of the layout in order (later on top),
// each object's Image (colour, sprite, fill), RawImage and Text, widgets tinted for what the
// pointer does to them, the menu keys' focus and the focused input field outlined (the field with
// a caret after its text).
#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "engine/core/math.h"
#include "engine/render/font.h"
#include "engine/render/gpu_textures.h"
#include "engine/ui/controls.h"
#include "engine/ui/layout.h"

namespace qf::render {

// What the pointer is doing to the widgets.
struct WidgetStates {
  const ui::Selectable* hovered = nullptr;  // under the mouse
  const ui::Selectable* pressed = nullptr;  // holding the press
  const ui::Selectable* keyFocused = nullptr;  // the menu keys' focus (menu_focus.h)
};

// The colour multiplier of a widget's own graphic: disabled over pressed over highlighted
// (under the mouse, the menu keys' focus or the focused input field) over normal.
Vec4 WidgetTint(const ui::Selectable& widget, const WidgetStates& states);

class UiRenderer {
 public:
  // Needs a current GL 3.3 core context. Null, with `error` set, when the shader or font fails.
  static std::unique_ptr<UiRenderer> Create(const std::string& fontPath, std::string& error);
  ~UiRenderer();

  // Draws over what the frame holds, for a screen of `screen` pixels.
  void Draw(const std::vector<ui::Placement>& placements, Vec2 screen, const WidgetStates& states);
  GpuTextures& textures() { return *textures_; }

 private:
  struct Vertex {
    Vec2 position;  // screen pixels, y up
    Vec2 uv;
    Vec4 color;
  };
  UiRenderer() = default;
  void DrawObject(const ui::Placement& placement, const WidgetStates& states);
  void DrawImage(const ui::Placement& placement, const ui::Image& image, Vec4 color);
  void DrawRawImage(const ui::Placement& placement, const ui::RawImage& raw, Vec4 color);
  void DrawText(const ui::Placement& placement, const ui::Text& text);
  void DrawOutline(const ui::Placement& placement, Vec4 color, float pixels);
  // Triangles in the unit square of the placement's rectangle (texture corners alike).
  void AddUnitTriangles(const ui::Placement& placement, const std::vector<Vec2>& points, GLuint texture, Vec4 color);
  void Add(const Vertex& vertex, GLuint texture);
  void Flush();

  std::unique_ptr<Font> font_;
  std::unique_ptr<GpuTextures> textures_;
  GLuint program_ = 0, vao_ = 0, vbo_ = 0;
  GLint screenUniform_ = -1;
  std::vector<Vertex> batch_;
  GLuint batchTexture_ = 0;
};

}  // namespace qf::render
