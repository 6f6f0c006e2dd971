#include "engine/render/gpu_textures.h"

#include "engine/ui/textures.h"

namespace qf::render {
namespace {

GLuint NewTexture() {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  return id;
}

void UploadRgba(GLuint id, const ui::Picture& picture) {
  glBindTexture(GL_TEXTURE_2D, id);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.width, picture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               picture.rgba.data());
}

}  // namespace

GpuTextures::GpuTextures() {
  white_ = NewTexture();
  const uint8_t texel[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
}

GpuTextures::~GpuTextures() {
  glDeleteTextures(1, &white_);
  for (auto& [name, slot] : pictures_) glDeleteTextures(1, &slot.id);
  for (auto& [size, slot] : atlases_) glDeleteTextures(1, &slot.id);
}

GLuint GpuTextures::Picture(std::string_view name) {
  const ui::Textures::Entry* entry = name.empty() ? nullptr : ui::Textures::Sprite(name);
  auto it = pictures_.find(name);
  if (!entry || entry->picture.width <= 0 || entry->picture.height <= 0) {
    if (it != pictures_.end()) {
      glDeleteTextures(1, &it->second.id);
      pictures_.erase(it);
    }
    return 0;
  }
  if (it == pictures_.end()) it = pictures_.emplace(std::string(name), Slot{NewTexture(), 0}).first;
  if (it->second.version != entry->version) {
    UploadRgba(it->second.id, entry->picture);
    it->second.version = entry->version;
  }
  return it->second.id;
}

GLuint GpuTextures::Atlas(const GlyphAtlas& atlas) {
  auto [it, added] = atlases_.emplace(atlas.pixelSize, Slot{});
  Slot& slot = it->second;
  if (added) {
    slot.id = NewTexture();
    // Coverage is the alpha of white: the text's colour tints it like any other texture.
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  }
  if (added || slot.version != uint64_t(atlas.revision)) {
    glBindTexture(GL_TEXTURE_2D, slot.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width, atlas.height, 0, GL_RED, GL_UNSIGNED_BYTE, atlas.coverage.data());
    slot.version = uint64_t(atlas.revision);
  }
  return slot.id;
}

}  // namespace qf::render
