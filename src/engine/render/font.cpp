#include "engine/render/font.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include <stb/stb_truetype.h>

namespace qf::render {
namespace {

// Latin-1: ASCII and the Western European letters.
constexpr int kFirstChar = 32;
constexpr int kCharCount = 256 - kFirstChar;

std::vector<int> DecodeUtf8(std::string_view text) {
  std::vector<int> out;
  for (size_t i = 0; i < text.size();) {
    auto byte = static_cast<unsigned char>(text[i]);
    int length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) {  // a stray byte reads as itself
      out.push_back(byte);
      ++i;
      continue;
    }
    int code = length == 1 ? byte : byte & (0x7F >> length);
    for (int k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(code);
    i += length;
  }
  return out;
}

int GlyphIndex(int code) {
  if (code >= kFirstChar && code < kFirstChar + kCharCount) return code - kFirstChar;
  return '?' - kFirstChar;
}

}  // namespace

struct Font::Baked {
  GlyphAtlas atlas;
  stbtt_packedchar chars[kCharCount];
  float ascent = 0, lineHeight = 0;
};

std::unique_ptr<Font> Font::Load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the font " + path;
    return nullptr;
  }
  std::unique_ptr<Font> font(new Font());
  font->file_.assign(std::istreambuf_iterator<char>(in), {});
  stbtt_fontinfo info;
  if (font->file_.empty() || !stbtt_InitFont(&info, font->file_.data(), stbtt_GetFontOffsetForIndex(font->file_.data(), 0))) {
    error = path + " is not a TrueType font";
    return nullptr;
  }
  return font;
}

Font::~Font() = default;

int Font::ClampSize(int pixelSize) { return std::clamp(pixelSize, 4, 256); }

Font::Baked& Font::BakedFor(int pixelSize) {
  pixelSize = ClampSize(pixelSize);
  auto& slot = sizes_[pixelSize];
  if (slot) return *slot;
  slot = std::make_unique<Baked>();
  Baked& baked = *slot;
  baked.atlas.pixelSize = pixelSize;
  // The smallest square atlas the range fits in.
  for (int side = 128;; side *= 2) {
    baked.atlas.width = baked.atlas.height = side;
    baked.atlas.coverage.assign(size_t(side) * side, 0);
    stbtt_pack_context pack;
    stbtt_PackBegin(&pack, baked.atlas.coverage.data(), side, side, 0, 1, nullptr);
    bool fits = stbtt_PackFontRange(&pack, file_.data(), 0, float(pixelSize), kFirstChar, kCharCount, baked.chars);
    stbtt_PackEnd(&pack);
    if (fits || side >= 4096) break;
  }
  stbtt_fontinfo info;
  stbtt_InitFont(&info, file_.data(), stbtt_GetFontOffsetForIndex(file_.data(), 0));
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
  float scale = stbtt_ScaleForPixelHeight(&info, float(pixelSize));
  baked.ascent = ascent * scale;
  baked.lineHeight = (ascent - descent + lineGap) * scale;
  return baked;
}

const GlyphAtlas& Font::AtlasFor(int pixelSize) { return BakedFor(pixelSize).atlas; }

std::vector<GlyphQuad> Font::Layout(std::string_view text, int pixelSize, Vec2 box, ui::TextAnchor alignment) {
  Baked& baked = BakedFor(pixelSize);
  auto advance = [&](int code) { return baked.chars[GlyphIndex(code)].xadvance; };
  auto width = [&](const std::vector<int>& line) {
    float w = 0;
    for (int code : line) w += advance(code);
    return w;
  };

  // Lines: paragraphs split at "\n", each wrapped word by word at the box's width.
  std::vector<std::vector<int>> lines(1);
  std::vector<int> word;
  auto placeWord = [&] {
    auto& line = lines.back();
    if (box.x > 0 && !line.empty() && width(line) + width(word) > box.x) {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      lines.emplace_back();
    }
    lines.back().insert(lines.back().end(), word.begin(), word.end());
    word.clear();
  };
  for (int code : DecodeUtf8(text)) {
    if (code == '\n') {
      placeWord();
      lines.emplace_back();
    } else {
      word.push_back(code);
      if (code == ' ') placeWord();
    }
  }
  placeWord();

  int column = int(alignment) % 3, row = int(alignment) / 3;  // left/centre/right, upper/middle/lower
  float blockHeight = baked.lineHeight * float(lines.size());
  float top = row == 0 ? 0 : row == 1 ? (box.y - blockHeight) / 2 : box.y - blockHeight;
  std::vector<GlyphQuad> quads;
  for (size_t i = 0; i < lines.size(); ++i) {
    float lineWidth = width(lines[i]);
    float x = column == 0 ? 0 : column == 1 ? (box.x - lineWidth) / 2 : box.x - lineWidth;
    float y = top + baked.ascent + baked.lineHeight * float(i);
    for (int code : lines[i]) {
      stbtt_aligned_quad q;
      stbtt_GetPackedQuad(baked.chars, baked.atlas.width, baked.atlas.height, GlyphIndex(code), &x, &y, &q, 0);
      if (q.x1 > q.x0) quads.push_back({{q.x0, q.y0}, {q.x1, q.y1}, {q.s0, q.t0}, {q.s1, q.t1}});
    }
  }
  return quads;
}

}  // namespace qf::render
