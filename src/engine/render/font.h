#pragma once
// Text for the window: TrueType faces rasterised with stb_truetype into one single-channel atlas
// per pixel size, and text laid out into glyph quads inside a box. The first face draws what it
// has; a character it lacks comes from the first fallback face that has it (CJK from WenQuanYi).
// Glyphs are added to the atlas on first use; `revision` tells the renderer to upload it again.
// No GL here: the renderer uploads the atlases.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/graphics.h"

namespace qf::render {

inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kCjkFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

struct GlyphAtlas {
  int pixelSize = 0;
  int width = 0, height = 0;
  std::vector<uint8_t> coverage;  // width * height, rows from the top
  int revision = 0;               // grows with every glyph added
};

// A glyph's place in pixels from the box's top-left corner (y down) and its atlas corners.
struct GlyphQuad {
  Vec2 min, max;
  Vec2 uvMin, uvMax;
};

struct TextLayout {
  std::vector<GlyphQuad> quads;
  Vec2 caret;  // where the next character would stand: x, and the line's top (y down)
  float lineHeight = 0;
};

class Font {
 public:
  // The faces in order of preference; the first must load, a fallback that is missing or no font
  // is left out. Null, with `error` set, when the first does not load.
  static std::unique_ptr<Font> Load(const std::vector<std::string>& faces, std::string& error);
  ~Font();

  // Sizes are clamped to 4..256 pixels.
  const GlyphAtlas& AtlasFor(int pixelSize);
  static int ClampSize(int pixelSize);

  // `text` (UTF-8; "\n" breaks lines, words wrap at the box's width when it is above 0) aligned
  // inside a box of `box` pixels; with Ellipsis, one line cut with "…" to fit the box's width.
  // With `keepEnd` (a field being typed in), one line whose start is cut instead, so its end and
  // the caret after it stay inside the box. Characters no face has show as "?".
  TextLayout Layout(std::string_view text, int pixelSize, Vec2 box, ui::TextAnchor alignment,
                    ui::TextOverflow overflow = ui::TextOverflow::Wrap, bool keepEnd = false);
  // The width of a text field's caret at a size, and the gap before it.
  static float CaretWidth(int pixelSize) { return std::max(2.0f, float(pixelSize) / 16); }
  static constexpr float kCaretGap = 1;

 private:
  struct Face;
  struct Glyph;
  struct Baked;
  Font() = default;
  Baked& BakedFor(int pixelSize);
  const Glyph& GlyphFor(Baked& baked, int code);
  bool Rasterise(Baked& baked, int code, Glyph& out);

  std::vector<std::unique_ptr<Face>> faces_;
  std::map<int, std::unique_ptr<Baked>> sizes_;
};

}  // namespace qf::render
