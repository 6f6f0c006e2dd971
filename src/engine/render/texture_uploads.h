#pragma once
// The pictures and glyph atlases a frame draws with, as the main thread hands them to the render
// thread. Pictures get an id by name, kept for the window's life; a frame carries a copy of each
// picture whose version the render thread has not had yet (downloads, video frames, portraits) and
// of each atlas that grew, so nothing the render thread reads changes under it.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/font.h"
#include "engine/ui/textures.h"

namespace qf::render {

// What a run of vertices is drawn with: a plain colour, a picture by id or a size's atlas.
struct TextureRef {
  enum class Kind : uint8_t { Plain, Picture, Atlas };
  Kind kind = Kind::Plain;
  int key = 0;  // the picture's id, the atlas's pixel size
  bool operator==(const TextureRef&) const = default;
};

struct TextureUploads {
  struct Picture {
    int id;
    std::shared_ptr<const ui::Picture> picture;  // null: gone, its texture is dropped
  };
  struct Atlas {
    int pixelSize;
    std::shared_ptr<const GlyphAtlas> atlas;
  };
  std::vector<Picture> pictures;
  std::vector<Atlas> atlases;
};

// On the main thread: the ids of picture names and what changed since the last uploads.
class TextureNames {
 public:
  // The picture or sprite named so (ui::Textures), 0 when there is none.
  int Use(std::string_view name);
  // An atlas the frame draws with; copied into the uploads when it grew since.
  void UseAtlas(const GlyphAtlas& atlas);
  // What the render thread needs before it draws the frame; starts the next frame's list.
  TextureUploads Take();

 private:
  struct Slot {
    int id = 0;
    uint64_t version = 0;  // the one handed over; 0 for none
  };
  std::map<std::string, Slot, std::less<>> pictures_;
  std::map<int, int> atlasRevisions_;  // handed over, by pixel size
  std::vector<const GlyphAtlas*> atlasesUsed_;
  TextureUploads pending_;
  int nextId_ = 1;
};

}  // namespace qf::render
