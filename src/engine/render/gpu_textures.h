#pragma once
// GL textures for the window: the pictures of ui::Textures by name (uploaded again when a
// picture's version changes, dropped when it is gone), the font atlases, and a white texel for
// plain colours.
#include <map>
#include <string>
#include <string_view>

#include <epoxy/gl.h>

#include "engine/render/font.h"

namespace qf::render {

class GpuTextures {
 public:
  GpuTextures();
  ~GpuTextures();
  GpuTextures(const GpuTextures&) = delete;
  GpuTextures& operator=(const GpuTextures&) = delete;

  // A stored picture or a sprite by name; 0 when there is none.
  GLuint Picture(std::string_view name);
  GLuint Atlas(const GlyphAtlas& atlas);
  GLuint white() const { return white_; }

 private:
  struct Slot {
    GLuint id = 0;
    uint64_t version = 0;
  };
  std::map<std::string, Slot, std::less<>> pictures_;
  std::map<int, Slot> atlases_;  // by pixel size, uploaded again when glyphs were added
  GLuint white_ = 0;
};

}  // namespace qf::render
