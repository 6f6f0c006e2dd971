#include "engine/render/ui_batcher.h"

#include <cmath>

#include "engine/render/fill_geometry.h"

namespace qf::render {
namespace {

// Unity's default colour block, the highlight made a little stronger to be seen on flat colours.
const Vec4 kNormal{1.0f};
const Vec4 kHighlighted{0.88f, 0.88f, 0.88f, 1.0f};
const Vec4 kPressed{0.7f, 0.7f, 0.7f, 1.0f};
const Vec4 kDisabled{0.78f, 0.78f, 0.78f, 0.5f};
const Vec4 kFocusOutline{1.0f, 0.75f, 0.1f, 1.0f};
const Vec2 kPlainUv{-1.0f};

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

std::unique_ptr<UiBatcher> UiBatcher::Create(const std::string& fontPath, TextureNames& textures, std::string& error) {
  std::unique_ptr<UiBatcher> b(new UiBatcher(textures));
  b->font_ = Font::Load({fontPath, kCjkFontPath}, error);
  if (!b->font_) return nullptr;
  return b;
}

UiBatch UiBatcher::Build(const std::vector<ui::Placement>& placements, const WidgetStates& states) {
  // Text laid out before an atlas grew has its corners in the smaller atlas: once every glyph is
  // in, the frame is built again (the second time nothing grows).
  for (int pass = 0; pass < 2; ++pass) {
    batch_ = {};
    atlasGrew_ = false;
    for (const ui::Placement& placement : placements) AddObject(placement, states);
    if (!atlasGrew_) break;
  }
  return std::move(batch_);
}

void UiBatcher::AddObject(const ui::Placement& placement, const WidgetStates& states) {
  GameObject& object = *placement.object;
  auto* widget = object.GetComponent<ui::Selectable>();
  Vec4 tint = widget && widget->isActiveAndEnabled() ? WidgetTint(*widget, states) : kNormal;
  if (auto* image = object.GetComponent<ui::Image>(); image && image->isActiveAndEnabled())
    AddImage(placement, *image, image->color * tint);
  if (auto* raw = object.GetComponent<ui::RawImage>(); raw && raw->isActiveAndEnabled())
    AddRawImage(placement, *raw, raw->color * tint);
  if (auto* text = object.GetComponent<ui::Text>(); text && text->isActiveAndEnabled()) AddText(placement, *text);
  auto* field = dynamic_cast<ui::InputField*>(widget);
  if ((field && field->isFocused()) || (widget && widget == states.keyFocused)) AddOutline(placement, kFocusOutline, 3);
}

TextureRef UiBatcher::PictureOrPlain(const std::string& name) {
  int id = textures_.Use(name);  // a picture that is gone draws as its plain colour
  return id ? TextureRef{TextureRef::Kind::Picture, id} : TextureRef{};
}

void UiBatcher::AddImage(const ui::Placement& placement, const ui::Image& image, Vec4 color) {
  AddUnitTriangles(placement, FillTriangles(image.fillMethod, image.fillAmount), PictureOrPlain(image.sprite), color);
}

void UiBatcher::AddRawImage(const ui::Placement& placement, const ui::RawImage& raw, Vec4 color) {
  AddUnitTriangles(placement, FillTriangles(ui::Image::FillMethod::Horizontal, 1), PictureOrPlain(raw.texture), color);
}

void UiBatcher::AddText(const ui::Placement& placement, const ui::Text& text) {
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
  if (glyphs.height != heightBefore) atlasGrew_ = true;
  textures_.UseAtlas(glyphs);
  const TextureRef atlas{TextureRef::Kind::Atlas, glyphs.pixelSize};
  // Box pixels (y down from the top-left) into the placement's space (y up).
  auto at = [&](Vec2 boxPixel, Vec2 uv, TextureRef texture) {
    Vec2 local(r.min.x + boxPixel.x / scale, r.max.y - boxPixel.y / scale);
    Add({placement.ToScreen(local), uv, text.color}, texture);
  };
  auto quad = [&](const GlyphQuad& q, TextureRef texture) {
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
    quad({top, top + Vec2(Font::CaretWidth(pixels), laid.lineHeight), kPlainUv, kPlainUv}, TextureRef{});
  }
}

void UiBatcher::AddOutline(const ui::Placement& placement, Vec4 color, float pixels) {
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
  AddUnitTriangles(placement, frame, TextureRef{}, color);
}

void UiBatcher::AddUnitTriangles(const ui::Placement& placement, const std::vector<Vec2>& points, TextureRef texture,
                                 Vec4 color) {
  const ui::Rect& r = placement.rect;
  bool plain = texture.kind == TextureRef::Kind::Plain;
  for (Vec2 p : points) Add({placement.ToScreen(r.min + p * r.size()), plain ? kPlainUv : Vec2(p.x, 1 - p.y), color}, texture);
}

void UiBatcher::Add(const Vertex& vertex, TextureRef texture) {
  auto& runs = batch_.runs;
  bool plain = texture.kind == TextureRef::Kind::Plain;
  if (runs.empty() || !(plain || runs.back().texture == texture || runs.back().texture.kind == TextureRef::Kind::Plain))
    runs.push_back({texture, uint32_t(batch_.vertices.size()), 0});
  else if (!plain)
    runs.back().texture = texture;  // a run of plain colours takes the first texture that comes
  ++runs.back().count;
  batch_.vertices.push_back(vertex);
}

}  // namespace qf::render
