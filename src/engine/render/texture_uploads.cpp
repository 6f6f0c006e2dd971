/*
 * Turns picture names into lasting ids and gathers what the render thread still lacks. While a
 * frame is built, a picture is queued as soon as its version differs from the one last queued, and
 * atlases are only noted; Take then copies the grown atlases and hands over the whole list.
 */
#include "engine/render/texture_uploads.h"

#include <algorithm>
#include <utility>

namespace qf::render {

int TextureNames::Use(std::string_view name) {
  if (name.empty()) return 0;
  const ui::Textures::Entry* entry = ui::Textures::Sprite(name);
  auto it = pictures_.find(name);
  if (!entry || entry->picture.width <= 0 || entry->picture.height <= 0) {
    // Queued as gone once only: version 0 keeps later calls from repeating it, while the slot
    // keeps its id.
    if (it != pictures_.end() && it->second.version != 0) {
      pending_.pictures.push_back({it->second.id, nullptr});
      it->second.version = 0;
    }
    return 0;
  }
  if (it == pictures_.end()) it = pictures_.emplace(std::string(name), Slot{nextId_++, 0}).first;
  if (it->second.version != entry->version) {
    pending_.pictures.push_back({it->second.id, std::make_shared<const ui::Picture>(entry->picture)});
    it->second.version = entry->version;
  }
  return it->second.id;
}

void TextureNames::UseAtlas(const GlyphAtlas& atlas) {
  if (std::find(atlasesUsed_.begin(), atlasesUsed_.end(), &atlas) == atlasesUsed_.end()) atlasesUsed_.push_back(&atlas);
}

TextureUploads TextureNames::Take() {
  for (const GlyphAtlas* atlas : atlasesUsed_) {
    // A size seen for the first time is copied even at revision 0.
    auto [it, added] = atlasRevisions_.emplace(atlas->pixelSize, 0);
    if (!added && it->second == atlas->revision) continue;
    pending_.atlases.push_back({atlas->pixelSize, std::make_shared<const GlyphAtlas>(*atlas)});
    it->second = atlas->revision;
  }
  atlasesUsed_.clear();
  return std::exchange(pending_, {});
}

}  // namespace qf::render
