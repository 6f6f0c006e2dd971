#pragma once
// GL textures for the window, on the render thread: the pictures by the ids TextureNames gave
// them and the font atlases by pixel size, uploaded from what each frame hands over.
#include <map>

#include <epoxy/gl.h>

#include "engine/render/texture_uploads.h"

namespace qf::render {

class GpuTextures {
 public:
  GpuTextures() = default;
  ~GpuTextures();
  GpuTextures(const GpuTextures&) = delete;
  GpuTextures& operator=(const GpuTextures&) = delete;

  void Apply(const TextureUploads& uploads);
  // The texture to bind; 0 for a plain colour or one never uploaded.
  GLuint Get(TextureRef texture) const;

 private:
  std::map<int, GLuint> pictures_;  // by id
  std::map<int, GLuint> atlases_;   // by pixel size
};

}  // namespace qf::render
