/*
 * Carries a frame's picture and atlas changes into GL textures and finds them again for drawing.
 * Apply makes, refills or deletes the entries of two maps, and Get only reads those maps. Apply
 * and the destructor call GL, so the context that owns the textures must be current for both.
 */
#include "engine/render/gpu_textures.h"

namespace qf::render {
namespace {

// The texture kept under `key`, made on first use.
GLuint Texture(std::map<int, GLuint>& textures, int key) {
  auto [it, added] = textures.emplace(key, 0);
  if (!added) return it->second;
  glGenTextures(1, &it->second);
  glBindTexture(GL_TEXTURE_2D, it->second);
  // There are no mipmaps, and GL's default minifying filter would treat the texture as incomplete
  // without them.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return it->second;
}

}  // namespace

GpuTextures::~GpuTextures() {
  for (auto& [id, texture] : pictures_) glDeleteTextures(1, &texture);
  for (auto& [size, texture] : atlases_) glDeleteTextures(1, &texture);
}

void GpuTextures::Apply(const TextureUploads& uploads) {
  // Rows are read as tightly packed; the default alignment of 4 expects padding after a
  // single-channel row whose width is not a multiple of four.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (const auto& [id, picture] : uploads.pictures) {
    // A null picture means it is gone; an id that was never uploaded is passed over.
    if (!picture) {
      if (auto it = pictures_.find(id); it != pictures_.end()) {
        glDeleteTextures(1, &it->second);
        pictures_.erase(it);
      }
      continue;
    }
    glBindTexture(GL_TEXTURE_2D, Texture(pictures_, id));
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture->width, picture->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 picture->rgba.data());
  }
  for (const auto& [size, atlas] : uploads.atlases) {
    // Must be asked before Texture() inserts the entry, or the swizzle would never be set.
    bool added = !atlases_.contains(size);
    glBindTexture(GL_TEXTURE_2D, Texture(atlases_, size));
    if (added) {
      // Coverage is the alpha of white: the text's colour tints it like any other texture.
      const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
      glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas->width, atlas->height, 0, GL_RED, GL_UNSIGNED_BYTE, atlas->coverage.data());
  }
}

GLuint GpuTextures::Get(TextureRef texture) const {
  const std::map<int, GLuint>* textures = nullptr;
  switch (texture.kind) {
    case TextureRef::Kind::Plain: return 0;
    case TextureRef::Kind::Picture: textures = &pictures_; break;
    case TextureRef::Kind::Atlas: textures = &atlases_; break;
  }
  auto it = textures->find(texture.key);
  return it == textures->end() ? 0 : it->second;
}

}  // namespace qf::render
