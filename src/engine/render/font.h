#pragma once
// Text for the window: a TrueType font rasterised with stb_truetype into one single-channel atlas
// per pixel size (baked on first use), and text laid out into glyph quads inside a box. No GL
// here: the renderer uploads the atlases.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/graphics.h"

namespace qf::render {

inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct GlyphAtlas {
  int pixelSize = 0;
  int width = 0, height = 0;
  std::vector<uint8_t> coverage;  // width * height, rows from the top
};

// A glyph's place in pixels from the box's top-left corner (y down) and its atlas corners.
struct GlyphQuad {
  Vec2 min, max;
  Vec2 uvMin, uvMax;
};

class Font {
 public:
  // Null, with `error` set, when the file is missing or no font.
  static std::unique_ptr<Font> Load(const std::string& path, std::string& error);
  ~Font();

  // Sizes are clamped to 4..256 pixels.
  const GlyphAtlas& AtlasFor(int pixelSize);
  static int ClampSize(int pixelSize);

  // `text` (UTF-8; "\n" breaks lines, words wrap at the box's width when it is above 0) aligned
  // inside a box of `box` pixels. Characters the font lacks show as "?".
  std::vector<GlyphQuad> Layout(std::string_view text, int pixelSize, Vec2 box, ui::TextAnchor alignment);

 private:
  struct Baked;
  Font() = default;
  Baked& BakedFor(int pixelSize);

  std::vector<uint8_t> file_;
  std::map<int, std::unique_ptr<Baked>> sizes_;
};

}  // namespace qf::render
