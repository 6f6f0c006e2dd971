/*
 * Clones ImGui's draw lists so they outlive the GUI frame that made them, then swaps marked
 * picture ids for GL textures just before drawing.
 */
#include "engine/render/imgui_frame.h"

#include <cstdint>

#include <imgui_impl_opengl3.h>

#include "engine/render/gpu_textures.h"

namespace qf::render {
namespace {

// Far above any GL texture name.
constexpr intptr_t kPictureMark = intptr_t(1) << 40;

}  // namespace

ImTextureID ImGuiFrame::PictureTexture(int id) { return reinterpret_cast<ImTextureID>(kPictureMark | intptr_t(id)); }

ImGuiFrame ImGuiFrame::Copy() {
  ImGuiFrame frame;
  ImDrawData* data = ImGui::GetDrawData();
  if (!data || !data->Valid) return frame;
  frame.data_ = *data;
  for (int i = 0; i < data->CmdListsCount; ++i) frame.lists_.emplace_back(data->CmdLists[i]->CloneOutput());
  // The copied pointer still refers to ImGui's own array, which the next GUI frame reuses.
  frame.data_.CmdLists = nullptr;
  return frame;
}

void ImGuiFrame::Render(const GpuTextures& textures) {
  if (lists_.empty()) return;
  std::vector<ImDrawList*> lists;
  for (auto& list : lists_) {
    for (ImDrawCmd& command : list->CmdBuffer) {
      auto id = reinterpret_cast<intptr_t>(command.TextureId);
      // Mark | 5 becomes the GL texture of picture 5, or 0 when it has none; unmarked ids pass
      // through.
      if (id & kPictureMark)
        command.TextureId = reinterpret_cast<ImTextureID>(intptr_t(textures.Get({TextureRef::Kind::Picture, int(id & ~kPictureMark)})));
    }
    lists.push_back(list.get());
  }
  data_.CmdLists = lists.data();
  data_.CmdListsCount = int(lists.size());
  ImGui_ImplOpenGL3_RenderDrawData(&data_);
  // The array is local to this call, so no pointer to it may remain.
  data_.CmdLists = nullptr;
}

}  // namespace qf::render
