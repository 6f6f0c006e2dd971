#pragma once
// The immediate-mode GUI on screen: the calls of a pass become Dear ImGui widgets in one
// transparent window over the whole screen. ImGui has no transform of its own, so a turned
// picture is drawn as a turned quad, and buttons and labels take the box around their turned
// rectangle. Pictures go into ImGui's draw lists by their TextureNames id (imgui_frame.h).
#include "engine/core/math.h"
#include "engine/gui/gui.h"
#include "engine/render/texture_uploads.h"

namespace qf::render {

class ImGuiPainter : public gui::Painter {
 public:
  static constexpr float kBaseFontSize = 32;  // the size the font is baked at; others scale it

  explicit ImGuiPainter(TextureNames& textures) : textures_(textures) {}

  // Between ImGui::NewFrame and ImGui::Render.
  void BeginPass(Vec2 screen);
  void EndPass();
  // A GUI button was under the pointer or held in the last pass: clicks there are the GUI's.
  bool pointerOverGui() const { return overGui_; }

  bool Button(const gui::Drawn& button) override;
  void Label(const gui::Drawn& label) override;
  void Texture(const gui::Drawn& texture) override;
  void Block(const gui::Drawn& area) override;

 private:
  TextureNames& textures_;
  int nextId_ = 0;  // labels may repeat; each control gets an id of its own
  bool overGui_ = false;
  bool overGuiNow_ = false;
};

}  // namespace qf::render
