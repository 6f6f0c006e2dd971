/*
 * Draws GUI calls as ImGui widgets inside one full-screen window that BeginPass opens and EndPass
 * closes, so every control call belongs between those two. Controls are placed by absolute screen
 * position, each worked out from its own rectangle and matrix. While a pass runs, buttons and
 * blocks note whether the pointer is on them, and EndPass publishes the result for
 * pointerOverGui().
 */
#include "engine/render/imgui_painter.h"

#include <algorithm>
#include <string>

#include <imgui.h>

#include "engine/render/imgui_frame.h"

namespace qf::render {
namespace {

ImVec2 Apply(const gui::Matrix& m, float x, float y) {
  glm::vec3 p = m * glm::vec3(x, y, 1.0f);
  return {p.x, p.y};
}

// The screen box around a rectangle under the GUI transform.
void Box(const gui::Drawn& d, ImVec2& min, ImVec2& size) {
  // A 100 by 50 rectangle at the origin, turned 90 degrees to corners (0,0), (0,100), (-50,100)
  // and (-50,0), gives min (-50,0) and size 50 by 100.
  const gui::Rect& r = d.rect;
  ImVec2 corners[4] = {Apply(d.matrix, r.x, r.y), Apply(d.matrix, r.x + r.width, r.y),
                       Apply(d.matrix, r.x + r.width, r.y + r.height), Apply(d.matrix, r.x, r.y + r.height)};
  ImVec2 max = corners[0];
  min = corners[0];
  for (const ImVec2& c : corners) {
    min = {std::min(min.x, c.x), std::min(min.y, c.y)};
    max = {std::max(max.x, c.x), std::max(max.y, c.y)};
  }
  size = {max.x - min.x, max.y - min.y};
}

}  // namespace

void ImGuiPainter::BeginPass(Vec2 screen) {
  // Numbering restarts each pass, so the same sequence of calls gives the same ids and ImGui can
  // follow a press across frames.
  nextId_ = 0;
  overGuiNow_ = false;
  ImGui::SetNextWindowPos({0, 0});
  ImGui::SetNextWindowSize({screen.x, screen.y});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::Begin("##gui", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing |
                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove);
}

void ImGuiPainter::EndPass() {
  ImGui::End();
  ImGui::PopStyleVar(2);
  overGui_ = overGuiNow_;
}

bool ImGuiPainter::Button(const gui::Drawn& button) {
  ImVec2 at, size;
  Box(button, at, size);
  ImGui::SetCursorScreenPos(at);
  // A font size of 16 scales the baked 32 by 0.5; sizes below 1 count as 1.
  ImGui::SetWindowFontScale(float(std::max(button.fontSize, 1)) / kBaseFontSize);
  std::string id = button.text + "##" + std::to_string(nextId_++);
  bool pressed = ImGui::Button(id.c_str(), size);
  if (ImGui::IsItemHovered() || ImGui::IsItemActive()) overGuiNow_ = true;
  return pressed;
}

void ImGuiPainter::Label(const gui::Drawn& label) {
  ImVec2 at, size;
  Box(label, at, size);
  ImGui::SetCursorScreenPos(at);
  ImGui::SetWindowFontScale(float(std::max(label.fontSize, 1)) / kBaseFontSize);
  // ImGui takes the wrap position relative to the window, which equals the screen position because
  // the window sits at (0,0).
  ImGui::PushTextWrapPos(at.x + size.x);
  ImGui::TextUnformatted(label.text.c_str());
  ImGui::PopTextWrapPos();
}

void ImGuiPainter::Block(const gui::Drawn& area) {
  ImVec2 at, size;
  Box(area, at, size);
  // ImGui asserts on an invisible button with a zero side.
  if (size.x <= 0 || size.y <= 0) return;
  ImGui::SetCursorScreenPos(at);
  // Submitted after the buttons over it, which keep the hover they claimed first.
  ImGui::InvisibleButton(("##block" + std::to_string(nextId_++)).c_str(), size);
  if (ImGui::IsItemHovered() || ImGui::IsItemActive()) overGuiNow_ = true;
}

void ImGuiPainter::Texture(const gui::Drawn& texture) {
  int id = textures_.Use(texture.text);
  if (!id) return;
  const gui::Rect& r = texture.rect;
  ImGui::GetWindowDrawList()->AddImageQuad(
      ImGuiFrame::PictureTexture(id), Apply(texture.matrix, r.x, r.y),
      Apply(texture.matrix, r.x + r.width, r.y), Apply(texture.matrix, r.x + r.width, r.y + r.height),
      Apply(texture.matrix, r.x, r.y + r.height));
}

}  // namespace qf::render
