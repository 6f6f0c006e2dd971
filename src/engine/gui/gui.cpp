#include "engine/gui/gui.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/ui/canvas.h"

namespace qf::gui {
namespace {

// A pass is known by its world and that world's frame number: the OnGUI hooks of one frame all
// see the same number, and between frames the number is that of the frame just finished.
struct PassId {
  const World* world = nullptr;
  int64_t frame = -1;
  bool operator==(const PassId&) const = default;
};

PassId CurrentPass() {
  if (!World::Exists()) return {nullptr, 0};
  World& world = World::Current();
  return {&world, world.clock.frameCount()};
}

struct PendingPress {
  std::string label;
  PassId pass;  // the pass whose button answers
};

struct State {
  PassId recorded;
  std::vector<Drawn> pass;
  std::vector<PendingPress> presses;
  Style buttonStyle;
  Matrix matrix{1.0f};
  Painter* painter = nullptr;
  Vec2 windowSize{0.0f};
  PassId keysHeldIn;
};

State& state() {
  static State s;
  return s;
}

// The first call of a frame starts its pass: the record and the transform begin afresh. A
// transform set before the pass's first drawing counts for it.
State& PassState() {
  State& s = state();
  PassId now = CurrentPass();
  if (!(s.recorded == now)) {
    s.recorded = now;
    s.pass.clear();
    s.matrix = Matrix(1.0f);
  }
  return s;
}

Drawn& Record(Drawn::Kind kind, Rect rect, std::string_view text, int fontSize) {
  State& s = PassState();
  return s.pass.emplace_back(Drawn{kind, rect, std::string(text), fontSize, s.matrix});
}

bool TakePress(std::string_view label) {
  auto& presses = state().presses;
  PassId now = CurrentPass();
  std::erase_if(presses, [&](const PendingPress& p) { return p.pass.world != now.world || p.pass.frame < now.frame; });
  auto it = std::find_if(presses.begin(), presses.end(),
                         [&](const PendingPress& p) { return p.pass == now && p.label == label; });
  if (it == presses.end()) return false;
  presses.erase(it);
  return true;
}

// A label as a driver command would write it: line breaks as backslash-n.
std::string Quoted(std::string_view label) {
  std::string out = "\"";
  for (char c : label) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out + "\"";
}

}  // namespace

Style& ButtonStyle() { return state().buttonStyle; }
void SetButtonFontSize(int pixels) { state().buttonStyle.fontSize = pixels; }

bool Button(Rect rect, std::string_view label) {
  const Drawn& drawn = Record(Drawn::Kind::Button, rect, label, state().buttonStyle.fontSize);
  bool clicked = state().painter && state().painter->Button(drawn);
  bool asked = TakePress(label);
  return clicked || asked;
}

void Label(Rect rect, std::string_view text, int fontSize) {
  const Drawn& drawn = Record(Drawn::Kind::Label, rect, text, fontSize);
  if (state().painter) state().painter->Label(drawn);
}

void HoldKeys() { state().keysHeldIn = CurrentPass(); }

// Held by the pass of the frame before (read in this frame's updates) or by this frame's own.
bool KeysHeld() {
  const PassId& held = state().keysHeldIn;
  PassId now = CurrentPass();
  return held.world && held.world == now.world && now.frame - held.frame <= 1;
}

void BlockPointer(Rect rect) {
  if (!state().painter) return;
  Drawn area;
  area.rect = rect;
  area.matrix = GetMatrix();
  state().painter->Block(area);
}

void DrawTexture(Rect rect, std::string_view textureName) {
  const Drawn& drawn = Record(Drawn::Kind::Texture, rect, textureName, kDefaultFontSize);
  if (state().painter) state().painter->Texture(drawn);
}

const Matrix& GetMatrix() { return PassState().matrix; }
void SetMatrix(const Matrix& matrix) { PassState().matrix = matrix; }

void RotateAroundPivot(float degrees, Vec2 pivot) {
  // y points down, so the usual rotation turns clockwise on the screen.
  float radians = glm::radians(degrees);
  float c = std::cos(radians), s = std::sin(radians);
  Matrix toOrigin(1.0f), rotate(1.0f), back(1.0f);
  toOrigin[2] = glm::vec3(-pivot, 1.0f);
  rotate[0] = glm::vec3(c, s, 0.0f);
  rotate[1] = glm::vec3(-s, c, 0.0f);
  back[2] = glm::vec3(pivot, 1.0f);
  Matrix& matrix = PassState().matrix;
  matrix = back * rotate * toOrigin * matrix;
}

Vec2 ScreenSize() {
  if (state().windowSize.x > 0) return state().windowSize;
  Vec2 uiScreen = ui::ScreenSize();
  if (uiScreen.x > 0 && uiScreen.y > 0) return uiScreen;
  return {1280.0f, 720.0f};
}

const std::vector<Drawn>& LastPass() {
  static const std::vector<Drawn> none;
  return state().recorded == CurrentPass() ? state().pass : none;
}

std::vector<std::string> LastButtons() {
  std::vector<std::string> labels;
  for (const Drawn& d : LastPass())
    if (d.kind == Drawn::Kind::Button) labels.push_back(d.text);
  return labels;
}

std::optional<std::string> Press(std::string_view label) {
  std::vector<std::string> labels = LastButtons();
  if (std::find(labels.begin(), labels.end(), label) == labels.end()) {
    std::string error = "no button " + Quoted(label) + " in the last GUI pass; buttons drawn:";
    if (labels.empty()) error += " none";
    for (size_t i = 0; i < labels.size(); ++i) error += (i ? ", " : " ") + Quoted(labels[i]);
    return error;
  }
  PassId next = CurrentPass();
  next.frame += 1;
  state().presses.push_back({std::string(label), next});
  return std::nullopt;
}

void Reset() {
  Painter* painter = state().painter;
  Vec2 windowSize = state().windowSize;
  state() = State{};
  state().painter = painter;
  state().windowSize = windowSize;
}

void SetPainter(Painter* painter) { state().painter = painter; }
void SetWindowSize(Vec2 pixels) { state().windowSize = pixels; }

}  // namespace qf::gui
