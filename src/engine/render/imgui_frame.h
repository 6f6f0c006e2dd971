#pragma once
// A copy of what Dear ImGui drew in a frame (its draw lists after ImGui::Render), for the render
// thread, which draws it with ImGui's GL backend while the main thread runs the next frame's GUI.
// Our pictures go in by their TextureNames id, told apart from GL textures (ImGui's font) by a
// mark, and become the render thread's GL textures only there.
#include <memory>
#include <vector>

#include <imgui.h>

namespace qf::render {

class GpuTextures;

class ImGuiFrame {
 public:
  // The texture id ImGui draws a picture of that id with.
  static ImTextureID PictureTexture(int id);
  // Of the last ImGui::Render; empty when there is none.
  static ImGuiFrame Copy();
  void Render(const GpuTextures& textures);

 private:
  struct Free {
    void operator()(ImDrawList* list) const { IM_DELETE(list); }
  };
  std::vector<std::unique_ptr<ImDrawList, Free>> lists_;
  ImDrawData data_;  // pointing into lists_ once drawn
};

}  // namespace qf::render
