/*
 * Turns text into textured quads: bytes are decoded to code points, broken into lines, and placed
 * along a pen that moves by each glyph's advance. Layout takes the size's record from BakedFor and
 * each character from GlyphFor, which rasterises into that size's atlas the first time and answers
 * from a cache afterwards. Merely measuring a line can therefore grow the atlas and raise its
 * revision, so an atlas holds all that a layout needs only once Layout has returned.
 */
#include "engine/render/font.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include <stb/stb_truetype.h>

namespace qf::render {
namespace {

constexpr int kMissing = '?';
constexpr int kEllipsis = 0x2026;
constexpr int kPadding = 1;  // pixels between glyphs, so filtering never bleeds a neighbour in
constexpr int kMaxAtlasSide = 4096;

std::vector<int> DecodeUtf8(std::string_view text) {
  std::vector<int> out;
  for (size_t i = 0; i < text.size();) {
    auto byte = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the sequence length. A continuation byte in lead position
    // gives 0, and a sequence cut short by the end of the text is handled like it, so the reads
    // below stay in bounds.
    int length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) {  // a stray byte reads as itself
      out.push_back(byte);
      ++i;
      continue;
    }
    // The mask drops the length bits, then each further byte adds six: C3 A9 gives 3, then 3 * 64
    // + 0x29 = 0xE9.
    int code = length == 1 ? byte : byte & (0x7F >> length);
    for (int k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(code);
    i += length;
  }
  return out;
}

int PowerOfTwoAtLeast(int n) {
  int p = 1;
  while (p < n) p *= 2;
  return p;
}

}  // namespace

// stb_truetype's info points into the file's bytes instead of copying them, so the two must live
// equally long.
struct Font::Face {
  std::vector<uint8_t> file;
  stbtt_fontinfo info;
};

struct Font::Glyph {
  int x = 0, y = 0, width = 0, height = 0;  // in the atlas, pixels from its top-left
  float left = 0, top = 0;                  // the bitmap's corner from the pen on the baseline
  float advance = 0;
};

// One pixel size: its atlas, filled shelf by shelf from the top as glyphs are first used.
struct Font::Baked {
  GlyphAtlas atlas;
  std::unordered_map<int, Glyph> glyphs;
  int shelfX = 0, shelfY = 0, shelfHeight = 0;
  float ascent = 0, lineHeight = 0;
};

std::unique_ptr<Font> Font::Load(const std::vector<std::string>& faces, std::string& error) {
  std::unique_ptr<Font> font(new Font());
  for (size_t i = 0; i < faces.size(); ++i) {
    auto face = std::make_unique<Face>();
    std::ifstream in(faces[i], std::ios::binary);
    face->file.assign(std::istreambuf_iterator<char>(in), {});
    bool loaded = !face->file.empty() &&
                  stbtt_InitFont(&face->info, face->file.data(), stbtt_GetFontOffsetForIndex(face->file.data(), 0));
    if (loaded) font->faces_.push_back(std::move(face));
    else if (i == 0) {
      // The stream tests false when the file could not be opened; one that opened but is empty or
      // unparsable gets the first message.
      error = in ? faces[i] + " is not a TrueType font" : "cannot read the font " + faces[i];
      return nullptr;
    }
  }
  if (font->faces_.empty()) {
    error = "no font given";
    return nullptr;
  }
  return font;
}

// Defined here because the nested types are incomplete in the header and the unique_ptrs need them
// whole to delete them.
Font::~Font() = default;

int Font::ClampSize(int pixelSize) { return std::clamp(pixelSize, 4, 256); }

// Each size is set up once and held by pointer, so the returned reference stays good when other
// sizes are added.
Font::Baked& Font::BakedFor(int pixelSize) {
  pixelSize = ClampSize(pixelSize);
  auto& slot = sizes_[pixelSize];
  if (slot) return *slot;
  slot = std::make_unique<Baked>();
  Baked& baked = *slot;
  baked.atlas.pixelSize = pixelSize;
  // Wide enough for a row of sixteen glyphs; a quarter as tall to start, doubled when full.
  baked.atlas.width = std::clamp(PowerOfTwoAtLeast(pixelSize * 16), 256, kMaxAtlasSide);
  // At 20 pixels, 320 rounds up to a width of 512 and the height starts at 128; at 256 pixels they
  // are 4096 and 1024.
  baked.atlas.height = baked.atlas.width / 4;
  baked.atlas.coverage.assign(size_t(baked.atlas.width) * baked.atlas.height, 0);
  // The first face alone sets the ascent and line height, so glyphs from a fallback share its
  // baseline and leave the line spacing unchanged.
  const stbtt_fontinfo& main = faces_.front()->info;
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&main, &ascent, &descent, &lineGap);
  float scale = stbtt_ScaleForPixelHeight(&main, float(pixelSize));
  baked.ascent = ascent * scale;
  baked.lineHeight = (ascent - descent + lineGap) * scale;
  for (int code = 32; code < 127; ++code) GlyphFor(baked, code);  // the usual ones, packed together
  return baked;
}

const GlyphAtlas& Font::AtlasFor(int pixelSize) { return BakedFor(pixelSize).atlas; }

const Font::Glyph& Font::GlyphFor(Baked& baked, int code) {
  if (auto it = baked.glyphs.find(code); it != baked.glyphs.end()) return it->second;
  Glyph glyph;
  // A character that cannot be rasterised is cached with the glyph of "?", so the attempt is not
  // repeated. The test against kMissing ends the recursion when "?" itself fails.
  if (!Rasterise(baked, code, glyph) && code != kMissing) glyph = GlyphFor(baked, kMissing);
  return baked.glyphs[code] = glyph;
}

bool Font::Rasterise(Baked& baked, int code, Glyph& out) {
  // Glyph index 0 is how a font says it lacks the character, so the search moves on to the next
  // face.
  auto face = std::find_if(faces_.begin(), faces_.end(),
                           [&](const auto& f) { return stbtt_FindGlyphIndex(&f->info, code) != 0; });
  if (face == faces_.end()) return false;
  const stbtt_fontinfo& info = (*face)->info;
  // Faces differ in their design units, so the scale comes from the face that was found, not from
  // the first.
  float scale = stbtt_ScaleForPixelHeight(&info, float(baked.atlas.pixelSize));
  int advance = 0, bearing = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetCodepointHMetrics(&info, code, &advance, &bearing);
  stbtt_GetCodepointBitmapBox(&info, code, scale, scale, &x0, &y0, &x1, &y1);
  out = {0, 0, x1 - x0, y1 - y0, float(x0), float(y0), advance * scale};
  if (out.width <= 0 || out.height <= 0) return true;  // a space: an advance, nothing to draw
  GlyphAtlas& atlas = baked.atlas;
  if (out.width + kPadding > atlas.width) return false;
  // A shelf is as tall as its tallest glyph plus padding; the next one starts below that.
  if (baked.shelfX + out.width + kPadding > atlas.width) {  // the next shelf
    baked.shelfY += baked.shelfHeight;
    baked.shelfX = baked.shelfHeight = 0;
  }
  // Growing must come before the bitmap's address is taken below, since the resize can move the
  // coverage.
  while (baked.shelfY + out.height + kPadding > atlas.height) {
    if (atlas.height >= kMaxAtlasSide) return false;
    atlas.height *= 2;  // rows are from the top: the glyphs placed so far stay where they are
    atlas.coverage.resize(size_t(atlas.width) * atlas.height, 0);
  }
  out.x = baked.shelfX;
  out.y = baked.shelfY;
  // The atlas width is passed as the stride, so the glyph's rows land under one another in the
  // shared bitmap.
  stbtt_MakeCodepointBitmap(&info, &atlas.coverage[size_t(out.y) * atlas.width + out.x], out.width, out.height,
                            atlas.width, scale, scale, code);
  baked.shelfX += out.width + kPadding;
  baked.shelfHeight = std::max(baked.shelfHeight, out.height + kPadding);
  ++atlas.revision;
  return true;
}

// Breaks the text in one of three ways, then positions the lines with the same code. Empty text
// still gives one empty line, so the caret has a place. A box width of 0 or below turns off both
// cutting and wrapping.
TextLayout Font::Layout(std::string_view text, int pixelSize, Vec2 box, ui::TextAnchor alignment,
                        ui::TextOverflow overflow, bool keepEnd) {
  Baked& baked = BakedFor(pixelSize);
  auto advance = [&](int code) { return GlyphFor(baked, code).advance; };
  auto width = [&](const std::vector<int>& line) {
    float w = 0;
    for (int code : line) w += advance(code);
    return w;
  };

  std::vector<std::vector<int>> lines(1);
  if (keepEnd) {
    for (int code : DecodeUtf8(text)) lines[0].push_back(code == '\n' ? ' ' : code);
    auto& line = lines[0];
    // The caret and its gap are reserved first: a box 100 wide at size 32 leaves 100 - 1 - 2 = 97
    // for the text.
    const float room = box.x - kCaretGap - CaretWidth(pixelSize);
    float w = width(line);
    size_t cut = 0;
    while (box.x > 0 && cut < line.size() && w > room) w -= advance(line[cut++]);
    line.erase(line.begin(), line.begin() + std::ptrdiff_t(cut));
  } else if (overflow == ui::TextOverflow::Ellipsis) {
    // One line, cut at the last character that leaves room for the ellipsis.
    for (int code : DecodeUtf8(text)) lines[0].push_back(code == '\n' ? ' ' : code);
    auto& line = lines[0];
    if (box.x > 0 && width(line) > box.x) {
      // In a box narrower than the ellipsis the room is negative, so the line is emptied and the
      // ellipsis stands alone.
      float room = box.x - advance(kEllipsis);
      while (!line.empty() && width(line) > room) line.pop_back();
      while (!line.empty() && line.back() == ' ') line.pop_back();
      line.push_back(kEllipsis);
    }
  } else {
    // Paragraphs split at "\n", each wrapped word by word at the box's width.
    std::vector<int> word;
    // A word carries its trailing space, which counts towards the width tested. A word wider than
    // the box is not split: it goes whole onto a line of its own. Spaces at a wrapped line's end
    // are dropped, so they do not shift centred or right-aligned text.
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
    // The last word may have no space or newline after it to place it.
    placeWord();
  }

  // An alignment of 5 gives column 2 and row 1: right, middle.
  int column = int(alignment) % 3, row = int(alignment) / 3;  // left/centre/right, upper/middle/lower
  float blockHeight = baked.lineHeight * float(lines.size());
  // Three lines of 20 in a box 100 high start at 0, 20 or 40.
  float top = row == 0 ? 0 : row == 1 ? (box.y - blockHeight) / 2 : box.y - blockHeight;
  TextLayout out;
  out.lineHeight = baked.lineHeight;
  for (size_t i = 0; i < lines.size(); ++i) {
    float x = column == 0 ? 0 : column == 1 ? (box.x - width(lines[i])) / 2 : box.x - width(lines[i]);
    float lineTop = top + baked.lineHeight * float(i);
    float baseline = lineTop + baked.ascent;
    for (int code : lines[i]) {
      const Glyph& g = GlyphFor(baked, code);
      if (g.width > 0) {
        Vec2 at(x + g.left, baseline + g.top);
        out.quads.push_back({at, at + Vec2(g.width, g.height), Vec2(g.x, g.y), Vec2(g.x + g.width, g.y + g.height)});
      }
      x += g.advance;
    }
    // Overwritten on each pass, so the end of the last line is what remains.
    out.caret = {x, lineTop};
  }
  // Atlas pixels to its corners only now: a glyph added on the way may have made it taller.
  Vec2 atlasSize(float(baked.atlas.width), float(baked.atlas.height));
  for (GlyphQuad& q : out.quads) {
    q.uvMin /= atlasSize;
    q.uvMax /= atlasSize;
  }
  return out;
}

}  // namespace qf::render
