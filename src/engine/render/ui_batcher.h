#pragma once
// The canvases of a frame as one batch of triangles, built on the main thread: every placement of
// the layout in order (later on top), each object's Image (colour, sprite, fill), RawImage and
// Text, widgets tinted for what the pointer does to them, the menu keys' focus and the focused
// input field outlined (the field with a caret after its text). The render thread draws the
// batch (UiRenderer) with one upload and a draw a run of vertices that share a texture.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/font.h"
#include "engine/render/texture_uploads.h"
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

struct UiBatch {
  struct Vertex {
    Vec2 position;  // screen pixels, y up
    Vec2 uv;        // -1: a plain colour, whatever texture is bound
    Vec4 color;
  };
  // Vertices drawn with one texture; plain colours join the run they fall in.
  struct Run {
    TextureRef texture;
    uint32_t first = 0, count = 0;
  };
  std::vector<Vertex> vertices;
  std::vector<Run> runs;
};

class UiBatcher {
 public:
  // Null, with `error` set, when the font does not load.
  static std::unique_ptr<UiBatcher> Create(const std::string& fontPath, TextureNames& textures, std::string& error);

  UiBatch Build(const std::vector<ui::Placement>& placements, const WidgetStates& states);

 private:
  using Vertex = UiBatch::Vertex;
  explicit UiBatcher(TextureNames& textures) : textures_(textures) {}
  void AddObject(const ui::Placement& placement, const WidgetStates& states);
  void AddImage(const ui::Placement& placement, const ui::Image& image, Vec4 color);
  void AddRawImage(const ui::Placement& placement, const ui::RawImage& raw, Vec4 color);
  void AddText(const ui::Placement& placement, const ui::Text& text);
  void AddOutline(const ui::Placement& placement, Vec4 color, float pixels);
  // Triangles in the unit square of the placement's rectangle (texture corners alike).
  void AddUnitTriangles(const ui::Placement& placement, const std::vector<Vec2>& points, TextureRef texture, Vec4 color);
  void Add(const Vertex& vertex, TextureRef texture);
  TextureRef PictureOrPlain(const std::string& name);

  std::unique_ptr<Font> font_;
  TextureNames& textures_;
  UiBatch batch_;
  bool atlasGrew_ = false;
};

}  // namespace qf::render
